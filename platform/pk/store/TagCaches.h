// Caches keyed by entity tags. Each holds, per tag, what it found about an entity and checks before
// every use that the entity is still as it was; entries of entities that are gone are never asked
// for again (tags are not reused) but stay until the cache reaches its bound. A cache registers the
// function that empties it, and the kernel empties them all when nothing they could describe is left:
// when the session holds no part any more and when it stops.
#pragma once

namespace kivu::pk::store {

// Adds forget to the functions ForgetTagCaches calls, for the life of the registration. A cache makes
// its registration a static after its own, so that the registration ends first at exit and the cache
// is never emptied once it is gone (parts may still be deleted while the statics end).
class TagCacheRegistration {
 public:
  explicit TagCacheRegistration(void (*forget)());
  ~TagCacheRegistration();
  TagCacheRegistration(const TagCacheRegistration&) = delete;
  TagCacheRegistration& operator=(const TagCacheRegistration&) = delete;

 private:
  void (*forget_)();
};

// Empties every registered cache.
void ForgetTagCaches();

}  // namespace kivu::pk::store
