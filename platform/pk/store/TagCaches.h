// Caches keyed by entity tags. Each holds, per tag, what it found about an entity and checks before
// every use that the entity is still as it was; entries of entities that are gone are never asked
// for again (tags are not reused) but stay until the cache reaches its bound. A cache registers the
// function that empties it, and the kernel empties them all when nothing they could describe is left:
// when the session holds no part any more and when it stops.
#pragma once

namespace kivu::pk::store {

// Adds forget to the functions ForgetTagCaches calls; returns true, so that a cache can register
// from the initializer of a static of its own.
bool RegisterTagCache(void (*forget)());

// Empties every registered cache.
void ForgetTagCaches();

}  // namespace kivu::pk::store
