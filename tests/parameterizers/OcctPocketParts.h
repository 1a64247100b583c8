// Pocket-like parts made with OCCT and brought into the kernel session through the bridge, each
// on request as a copy whose faces are all converted to NURBS (as real exports carry them). All
// are cut into the block [0, 40] x [0, 30] x [0, 20] from its top face z = 20; the faces are
// found by their boxes, so the NURBS copies give the same roles.
#pragma once

#include <vector>

namespace paramtest {

struct OcctPocket {
    int body = 0;
    int top = 0;                   // the block's face z = 20 that the pocket opens in
    std::vector<int> floors;       // the pocket's floors, deepest first
    std::vector<int> walls;        // its planar walls
    std::vector<int> corners;      // its vertical corner fillets
    std::vector<int> floorBlends;  // the blend faces between walls (and corners) and the floor
    std::vector<int> ends;         // a through slot's end faces (y = 0 and y = 30)
};

// The pocket [10, 30] x [8, 22] down to the floor z = 12, its vertical corners rounded with radius
// 3 and its floor edges with radius 1.
OcctPocket MakeFilletedPocket(bool nurbs);
// The same pocket with a sharp floor: only its vertical corners are rounded.
OcctPocket MakeRoundedCornerPocket(bool nurbs);
// The pocket [10, 30] x [8, 22] down to the floor z = 12 with sharp corners, whose side x = 30
// rounds into the floor with radius 6: floorBlends = {the fillet, from the floor's edge x = 24 up to
// z = 18}, walls = the planes x = 10, y = 8, y = 22 and the wall x = 30 above the fillet.
OcctPocket MakeFilletSidedPocket(bool nurbs);
// The slot [15, 25] through the block along y, down to the floor z = 10.
OcctPocket MakeThroughSlotPart(bool nurbs);
// The pocket [10, 30] x [8, 22] down to z = 14, and in its floor the pocket [15, 25] x [11, 19]
// down to z = 8: floors {z = 8, z = 14}, walls the four upper then the four lower ones.
OcctPocket MakeSteppedPocket(bool nurbs);
// A slot swept along the arc about the axis x = 20, y = -10 (along z): the ring between radii 20
// and 26 over the angles 60 to 120 degrees, down to the floor z = 14; walls the two cylinders
// (inner first), ends the two planar end faces.
OcctPocket MakeArcSlot(bool nurbs);

// A round post of radius 5 about (20, 15) standing on the block's top face up to z = 26: walls = {the
// post's cylinder, bounded by its two rims}, floors = {the block's top face}, top = the post's top.
OcctPocket MakeRoundPost(bool nurbs);

// A round post of radius 5 about (20, 15) that rises from the floor z = 15 of the ring groove between
// radii 5 and 8 around it up to z = 22, 2 above the block's top face: walls = {the post's cylinder,
// from z = 15 to z = 22}, floors = {the block's top face}, top = the post's top.
OcctPocket MakeRecessedPost(bool nurbs);

// A groove through the block along y whose floor is the arc about (x, z) = (20, 16) of radius 10
// from (14, 8) down to (20, 6) and up to (26, 8). Its left wall is the plane x = 14. The right wall
// is the plane x = 26 or, when `overhang`, the plane from (26, 8) back up to (18, 14) that leans over
// the floor, topped by the plane x = 18 to the opening. floors = {the arc}; walls = the left wall
// then the walls that meet the arc, then (overhang) the upper right wall.
OcctPocket MakeRoundBottomGroove(bool overhang, bool nurbs);

// A closed chamber [10, 30] x [5, 25] x [5, 10] inside the block around the core [17, 23] x
// [12, 18] that joins its floor to its ceiling, reached from the top through the neck [11, 15] x
// [6, 24]: the chamber undercuts the neck. Its y extent reaches down to y = `low` (5 centres the
// core). The core's foot edges are rounded with radius 1 when asked.
struct OcctClosedChamber {
    int body = 0;
    int floor = 0;                // z = 5, normal +z; its inner loop runs around the core
    int ceiling = 0;              // z = 10, normal -z; inner loops around the core and the neck
    std::vector<int> walls;       // the chamber's four outer walls
    std::vector<int> coreWalls;   // the core's four side faces
    std::vector<int> footBlends;  // the fillets around the core's foot
};
OcctClosedChamber MakeClosedChamber(bool footFillets, bool nurbs, double low = 5.0);

// A corner of a closed outline in the plane z = 0, reached from the corner before it (the last one
// for the first) along a line, or, when `arc` is set, along the arc about (cx, cy) counter-clockwise
// (`ccw`) or clockwise.
struct OutlineCorner {
    double x = 0.0, y = 0.0;
    bool arc = false;
    double cx = 0.0, cy = 0.0;
    bool ccw = true;
};
inline OutlineCorner To(double x, double y) { return {x, y}; }
inline OutlineCorner ArcTo(double x, double y, double cx, double cy, bool ccw) { return {x, y, true, cx, cy, ccw}; }

// The top face (z = 2) of the prism of height 2 over the outline, through which the prism over
// `hole` (when given) is cut; 0 when OCCT fails.
int MakeOutlinePrismTop(const std::vector<OutlineCorner>& outline, bool nurbs,
                        const std::vector<OutlineCorner>& hole = {});
// The face of a one-face sheet over the outline (z = 0); an outline of one arc is its whole circle.
// With `bcurves` every edge is a B-curve, as profile sheets built from the edges of free-form parts
// carry them: each arc or circle the rational B-curve of its circle; each line split one unit short
// of its end (at its middle when shorter than 2), its first piece of degree 1 and its second traced
// from a fillet (a rational quadratic that stops at the line's end with no speed). A bow bends
// the first line's first piece off its line by that much at its middle. 0 when OCCT fails.
int MakeOutlineSheetFace(const std::vector<OutlineCorner>& outline, bool bcurves, double bow = 0.0);

}  // namespace paramtest
