// The OCCT shapes of recently used bodies, so that repeated questions about one body (containment,
// picks, mass properties, faceting, checks) convert it once. A cached shape is used only while every
// record of the body is as it was when the shape was made. Internal to the kernel layer.
#pragma once

#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

namespace kivu::pk::ops {

// The shape of the body, converted now or taken from the cache; null with the bridge's status when the
// body cannot be converted. The map stays valid until the next call (callers that mesh the shape clean
// it first: it may carry facets from an earlier call).
const bridge::ShapeMap* BodyShape(const store::Session& s, store::Tag body, bridge::Status& status);

}  // namespace kivu::pk::ops
