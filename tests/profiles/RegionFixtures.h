// Bodies with a hole and a pocket for the region tests, beside the block and cylinder of the
// process fixtures.
#pragma once

#include <vector>

#include "containers/AQVList.h"

namespace regiontest {

// The 10 x 10 x 10 block of the process fixtures (x, y in [-5, 5], z in [0, 10]) with a through
// hole of radius 2 along the z axis.
int MakeBlockWithHole();
// Cuts a through hole (radius 2 unless given) along the z axis into the body (between z = -1 and
// 11); the body that remains.
int CutHole(int body, double radius = 2.0);
// The same block with a 4 x 4 pocket, 5 deep, sunk from the top face about the z axis.
int MakeBlockWithPocket();
// The block less its quarter x > 0, y > 0: its top and bottom faces are L-shaped.
int MakeLBlock();
// A sheet of three triangles without geometry that share one edge (three fins on it).
struct NonManifoldSheet {
    int body = 0;
    std::vector<int> faces;
    int edge = 0;
};
NonManifoldSheet MakeNonManifoldSheet();
// A 4 x 4 x 4 block beside the others (base centre (30, 0, 0)) whose top face's normal is tilted by
// the angle (degrees) from +z.
int MakeTiltedBlock(double degrees);
// The 10 x 10 x 10 block with its top edge at y = 5 chamfered at 45 degrees.
int MakeChamferedBlock();
// The 10 x 10 x 10 block with its vertical edge at x = y = 5 rounded with radius 1.
int MakeRoundedCornerBlock();
// The block with its top face split along y = 0 by an imprinted line; with a pocket first, of
// 2 x 2 and 2 deep about the z axis, which the line crosses (the top then splits into two pieces
// that share the line's two stretches beside the pocket).
int MakeSplitTop(int withPocket);
// The block with a 10 x 2 x 3 rib along x on its top (y in [-1, 1], z in [10, 13]): the top splits
// into two faces beside the rib, and the sides at x = +-5 take the rib's ends (T-shaped faces).
int MakeRibbedBlock();
// A copy of the body whose faces and edges all lie on B-surfaces and B-curves (the body is kept).
int NurbsCopyOf(int body);
// A solid sphere of radius 3 about the origin: one face without loops.
int MakeSphere();
// The faces of the body that are no planes (the hole's wall).
std::vector<int> CurvedFaces(int body);
// The planar face with the given outward normal whose box reaches the height z.
int PlaneAtHeight(int body, double nz, double z);
// The co-edges of the face's loops, in loop order.
AQVList<int> CoEdgesOf(int face);
// Deletes the body through the kernel.
void DeleteBody(int body);

}  // namespace regiontest
