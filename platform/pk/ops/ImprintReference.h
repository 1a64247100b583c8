// The bare OCCT algorithm behind the face imprint, for benchmarks: OCCT's general-fuse splitter of the
// target's shape along the tool's edges, on the shapes the bridge makes of the two bodies (converted
// before the clock starts; the bodies are unchanged). Plain declarations.
#pragma once

#include "pk/api/pk_types.h"
#include "pk/ops/OpsReference.h"

namespace kivu::pk::ops {

BareOcctRun BareImprint(PK_BODY_t target, PK_BODY_t tool);

}  // namespace kivu::pk::ops
