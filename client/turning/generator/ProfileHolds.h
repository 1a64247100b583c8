// Whether a half profile about the X axis holds a body: the test that keeps the outline of a part's
// faces of revolution as its envelope only when nothing of the part reaches past it.
#pragma once

#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "turning/generator/HalfProfile.h"

// 1 when the loop holds the body's image in the half plane, as far as samples tell: the points
// along every edge and an interior point of every face, turned into the half plane, lie in the loop
// or on it.
int HalfProfileHoldsBody(const QVBody& body, const std::vector<HalfProfileSegment>& loop, double tolerance);
