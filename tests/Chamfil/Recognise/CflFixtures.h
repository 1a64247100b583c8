// The kernel fixtures that the chamfer and fillet tests share: blends made by the kernel's own
// rounding and small list and session helpers.
#pragma once

#include <vector>

#include "MilFixtures.h"
#include "containers/AQVList.h"
#include "featuremodel/CflRecords.h"

namespace cfltest {

// The tags as a list, in order.
AQVList<int> FaceList(const std::vector<int>& tags);
// The first blend face of the blend.
int BlendFaceOf(const CflFeature* blend);
// The blend of the list on the face, or null.
CflFeature* BlendOn(const AQVList<CflFeature*>& blends, int face);
// The number of parts in the session.
int CountParts();
// Rounds the given edges with a constant radius, which must succeed; the new blend faces.
std::vector<int> RoundEdges(int body, const std::vector<int>& edgeTags, double radius);
// A square with rounded vertical corners (radius 2, sides 1, 3, 5, 7), 4 deep.
miltest::Prism MakeRoundedCornerPrism();

} // namespace cfltest
