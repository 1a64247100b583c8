// Small parts for the parameterizer tests: planar outlines as the caps of prisms, a plate with a
// hole, and milling features filled by hand from the faces of small solids.
#pragma once

#include <vector>

#include "../MIL/para/MDL/MilFixtures.h"

namespace paramtest {

// The cap at y = 0 of a solid prism over the profile (see MilFixtures.h).
int PrismCap(const std::vector<miltest::ProfileSpan>& profile);
// The top face (normal +z) of a 10 x 6 x 2 plate with a hole of radius 1 through its middle.
int PlateWithHoleTop();

}  // namespace paramtest
