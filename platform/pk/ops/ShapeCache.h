// The OCCT shapes of recently used bodies, so that repeated questions about one body (containment,
// picks, mass properties, faceting, checks) convert it once. A cached shape is used while the body's
// records, attributes aside (which the shape does not show), are those it was made from
// (store::ShapeSnapshot: at once while the store's shape revision holds, else by comparing the records).
// A body that cannot be converted keeps its failure the same way. Internal to the kernel layer.
#pragma once

#include <memory>

#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

namespace kivu::pk::ops {

// The shape of the body, converted now or taken from the cache; null with the bridge's status when the
// body cannot be converted. The map stays valid until the next call (callers that mesh the shape clean
// it first: it may carry facets from an earlier call).
const bridge::ShapeMap* BodyShape(const store::Session& s, store::Tag body, bridge::Status& status);

// The same, shared: the map stays valid while the caller holds it, whatever the cache does meanwhile.
std::shared_ptr<const bridge::ShapeMap> SharedBodyShape(const store::Session& s, store::Tag body,
                                                        bridge::Status& status);

// Drops the cache's entry holding `map`, if any: the shapes of a guarded call given up on them
// (pk/ops/GuardedCall.h) are left to that call, and the body is converted anew when next asked for.
void ForgetBodyShape(const std::shared_ptr<const bridge::ShapeMap>& map);

}  // namespace kivu::pk::ops
