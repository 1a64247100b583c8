// Parts and pockets of the profiler tests: the blind-pocket blocks of the blind recognizer tests,
// a slot with half-round end walls, and pocket features set up on them as the recognizers leave
// them (floor, walls, boundary edges, faces along the boundary), each part also as a B-surface
// copy.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "BlindFixtures.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace profilertest {

using blindtest::Part;
using blindtest::Shape;
using blindtest::kUp;

// The block [0, 30] x [0, 20] x [0, 10] with a slot down to z = 5: straight walls y = 6 and
// y = 14 from x = 10 to x = 20, and half-round end walls of radius 4 about (10, 10) and (20, 10).
Part MakeSlot(bool nurbs);

// The shaft of radius 10 along x over [0, 40] with a flat milled into its top: the floor z = 6 over
// [10, 30] between the lines y = -8 and y = 8 where it meets the shaft's cylinder, and the planar
// end walls x = 10 and x = 30.
Part MakeShaftFlat(bool nurbs);

// The faces across the outer loop of the face, each once, in loop order.
std::vector<int> OuterNeighbours(int face);
// The edges of the outer loop of the face, in loop order.
std::vector<int> OuterEdges(int face);

// A kind-1 pocket (axis -z) on the floor: list 4 the floor, list 1 and list 9 the faces across its
// outer loop in loop order, list 8 the corner edges where each of them meets the one before (the
// edges of the floor's outer loop when they meet only at points); its position is a point of the
// floor.
QVMcPocketFeature* FloorPocket(int floor, const QVPosition& onFloor);

} // namespace profilertest
