// Pocket parts made with OCCT for the pocket model tests: a block with a pocket whose walls and
// floor are rounded (its tool a box with every edge but the top ones filleted), a block with a
// sharp pocket whose rim is chamfered, and a block with a filleted step ending in a vertex fillet. Each is brought into the kernel session through the bridge,
// on request with every face converted to NURBS.
#pragma once

#include <vector>

class TopoDS_Shape;

namespace pockettest {

// The shape brought into the kernel session through the bridge (with nurbs every face converted to
// NURBS first, with mergeFaces faces on one surface merged); its body, or 0 when the bridge refused it.
int ToBody(const TopoDS_Shape& shape, bool nurbs, bool mergeFaces = true);

// The block [0, 20] x [0, 20] x [0, 10] with the pocket [5, 15]^2 x [5, 10] cut from its top.
struct PocketPart {
    int body = 0;
    int top = 0;             // the block's top face (z = 10), the pocket's rim as its inner loop
    int floor = 0;           // the planar floor (z = 5)
    std::vector<int> walls;  // the four planar walls
    std::vector<int> blends; // the rounded or chamfered faces
    std::vector<int> faces;  // every face, in the body's order
};

// Vertical wall corners and floor edges rounded with radius 1.5 (concave fillets, with vertex
// blends at the floor corners).
PocketPart MakeFilletedPocket(bool nurbs = false);
// The sharp pocket with its four rim edges chamfered by 1 (45 degrees, convex).
PocketPart MakeChamferedRimPocket();
// A plate [0, 10 n + 4] x [0, 14] x [0, 10] with n pockets [10 i + 4, 10 i + 10] x [2, 12] x [5, 10]
// cut from its top in a row, their wall corners and floor edges rounded with `fillet` (0: sharp).
int MakePocketPlate(int pockets, double fillet, bool nurbs = false);
// The step [0, 15] x [0, 8] down to z = 5 in the block [0, 20]^2 x [0, 10], open through x = 0 and
// y = 0, its two floor edges and the upright edge between its walls rounded with radius 1: each
// floor fillet ends in the vertex fillet at the floor's corner (14, 7, 5), where the three fillets
// meet. Its body, or 0.
int MakeStepEndingInVertexFillet(bool nurbs = false);
// A washer (radii 5 and 10, z from 0 to 2, axis z) made of two halves joined at x = 0: its top and
// bottom faces are each two coplanar half rings and its walls two half cylinders each.
int MakeSplitWasher();

// How many bodies the kernel session holds, -1 when it cannot tell: tests compare it before and
// after a step to show the step leaves no body of its own behind.
int KernelBodyCount();

} // namespace pockettest
