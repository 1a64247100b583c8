// Small solids for the profile builder tests: pockets and a slot sunk 5 deep into the top of a
// 20 x 20 x 10 block (x, y in [-10, 10], z in [0, 10]), and a stepped shaft about the z axis.
#pragma once

#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"

namespace buildertest {

// An 8 x 4 rectangular pocket about the z axis.
int MakeRectPocket();
// An 8 x 4 pocket whose vertical corners are rounded with radius 1.
int MakeRoundedPocket();
// An obround slot 6 long and 2 wide along x (straight sides 4 long, end radius 1).
int MakeObroundSlot();
// A shaft of radius 5 from z = 0 to 10 with a step of radius 3 from z = 10 to 16.
int MakeShaft();

// The wall faces of the pocket or slot (faces that are no horizontal planes and lie within
// |x| <= 4.5, |y| <= 2.5), in loop order counter-clockwise about +z.
std::vector<int> WallLoop(int body);
// One record per wall (face, edge shared with the previous wall, edge shared with the next).
void WallRecords(const std::vector<int>& walls, AQV_Lin_List& records);
// A 40 x 40 square sheet in the plane z = height.
QVBody SectionSheet(double height);
// A sheet in the plane y = 0 covering x in [0, 20], z in [-5, 25]: the half-plane through the z axis.
QVBody MeridianSheet();

// A segment on a new line between two points (the line itself is deleted).
QVProfileSegment* Line(const QVPosition& a, const QVPosition& b);
// A segment on a new circle about +z from start to end (arc in the circle's direction).
QVProfileSegment* Arc(const QVPosition& centre, double radius, const QVPosition& start, const QVPosition& end);
// A closed polygon of line segments through the points, in order.
AQVList<QVProfileSegment*>* Polygon(const std::vector<QVPosition>& points);

double SheetArea(const QVBody& sheet);
// 1 while the tag names a live kernel entity.
int IsLive(int tag);
void DeleteBody(int body);

}  // namespace buildertest
