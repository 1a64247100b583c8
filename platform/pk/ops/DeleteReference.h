// The bare OCCT algorithms behind face deletion and sewing, on the shapes the bridge makes of bodies
// but without the store: what those operations' own time is compared with in benchmarks. Only the
// algorithm is timed. Plain declarations.
#pragma once

#include <vector>

#include "pk/api/pk_types.h"
#include "pk/ops/OpsReference.h"

namespace kivu::pk::ops {

// OCCT's defeaturing of the faces (of one body), as PK_FACE_delete runs it when it heals.
BareOcctRun BareDeleteFaces(PK_BODY_t body, const std::vector<PK_FACE_t>& faces);
// OCCT's sewing of the sheets with the gap, as PK_BODY_sew_bodies runs it.
BareOcctRun BareSew(const std::vector<PK_BODY_t>& sheets, double gap);

}  // namespace kivu::pk::ops
