// Swept shapes made with OCCT for the sweep tests: a block with a straight slot, a block with an
// L-shaped channel (a line, an arc and a line), a bent tube and a straight bar; each face set is
// found by its geometry so that the B-surface copies are picked the same way.
#pragma once

#include <functional>
#include <vector>

#include "containers/AQVList.h"

namespace sweeptest {

// A 40 x 20 x 10 block (x in [0, 40], y in [0, 20], z in [0, 10]) with a slot along x through
// both ends: walls at y = 7 and y = 13, floor at z = 6.
int MakeSlotBlock();
// The slot block with walls drafted outward: the floor at z = 6 spans y in [8, 12], the walls
// run out to y = 6 and y = 14 at z = 11.
int MakeTaperedSlotBlock();
// A 60 x 60 x 10 block with a channel 6 wide and 4 deep sunk from its top along the path (-1, 15)
// to (30, 15), a quarter circle about (30, 30) to (45, 30), and on to (45, 61).
int MakeChannelBlock();
// The channel block's slot with closed ends: sunk 4 deep from the top along (5, 15) to (30, 15), a
// quarter circle about (30, 30) to (45, 30), and on to (45, 50); its end walls lie at x = 5 and y = 50.
int MakeBentSlotBlock();
// A solid rod of radius 2 bent along (0, 0, 0) to (20, 0, 0), a quarter circle about (20, 10, 0)
// to (30, 10, 0), and on to (30, 30, 0): two cylinders, a torus and two planar caps.
int MakeBentTube();
// A 40 x 20 x 4 plate (x in [0, 40], y in [0, 20], z in [0, 4]) with a half-cylinder boss of
// radius 3 on its top along x from 5 to 35, its axis at y = 10, z = 4.
int MakeBossPlate();
// The boss plate with its faces and edges converted to B-surfaces and B-curves by OCCT before the
// store takes it, as a STEP file's B-surface copy reads: each half disc's straight side stays in the
// two pieces OCCT makes it of, where the store would join two pieces of one line.
int MakeBossPlateOnBSurfaces();
// A bar 30 x 4 x 6 along x (x in [0, 30], y in [-2, 2], z in [0, 6]).
int MakeBar();

// The bar drafted along x: its end at x = 0 is 4 x 6 (y in [-2, 2], z in [0, 6]), its end at
// x = 30 is 3 x 5 about the same axis (y in [-1.5, 1.5], z in [0.5, 5.5]).
int MakeTaperedBar();
// The faces of the body, in kernel order.
std::vector<int> Faces(int body);
// The faces whose centre of area passes the test.
AQVList<int> FacesWhere(int body, const std::function<bool(double x, double y, double z)>& test);
// The planar faces; the faces that are no planes.
AQVList<int> PlanarFaces(int body);
AQVList<int> CurvedFaces(int body);
// The number of bodies in the session.
int BodyCount();

}  // namespace sweeptest
