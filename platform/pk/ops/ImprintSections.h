// How many section curves between target and tool the face imprints have worked out with OCCT since
// the program started: an imprint whose faces all lie in one plane needs none.
#pragma once

namespace kivu::pk::ops {

long ImprintSectionRuns();

}  // namespace kivu::pk::ops
