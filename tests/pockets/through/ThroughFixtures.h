// Parts with through openings and corner cuts made with OCCT for the through and corner-through
// recognizer tests, each on request with every face converted to a B-surface.
#pragma once

#include <vector>

#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

namespace throughtest {

struct Part {
    int body = 0;
    std::vector<int> faces;
};

enum class Shape {
    SquareHole,     // the plate [0, 20]^2 x [0, 5] with the through hole [7, 13] x [6, 14]
    FilletedHole,   // the same hole with its four top edges rounded with radius 1
    Lens,           // the plate with a through hole shaped as the common part of the discs of radius 5
                    // about (7, 10) and (13, 10): two cylindrical walls meeting at two edges
    Obround,        // the plate with a through slot: [6, 14] x [8, 12] with round ends of radius 2
    SplitObround,   // the same slot with each round end split in two faces at its far point, (4, 10)
                    // and (16, 10), on both forms
    BlindRecess,    // the plate with the blind recess [7, 13] x [6, 14] down to z = 2
    BlindHole,      // the plate with a blind hole of radius 2 about (10, 10) down to z = 2
    Tube,           // a tube of radii 7 and 10 along z from 0 to 30 with a radial hole of radius 2
                    // along x at z = 15 through its wall at x > 0
    CornerNotch,    // the block [0, 20]^2 x [0, 10] with the corner [15, 20]^2 cut away through it
    FilletedNotch,  // the same notch with the edge between its walls rounded with radius 1.5
    SteppedNotch,   // the notch over a rebate [0, 15] x [15, 20] x [0, 3] under its wall x = 15
    QuarterRound,   // the block with the corner cut by the cylinder of radius 5 about (20, 20) along z
    SplitNotches,   // the plate made of two boxes meeting at x = 10 (top and bottom each two coplanar
                    // faces) with two triangular through holes whose third side lies on x = 10: the
                    // triangles (10, 2), (7, 5), (10, 8) and (10, 12), (7, 15), (10, 18)
    ThroughAndBlind, // the plate [0, 40] x [0, 20] x [0, 5] with the through hole [5, 15] x [5, 15]
                     // and the blind pocket [25, 35] x [5, 15] down to z = 2
    ChamferExit,     // the block with its edge x = 20, z = 10 chamfered 4 by 4 and the passage
                     // [8, 12] x [7, 9] (in y and z) along x from the face x = 0 out through the chamfer
    SteppedSlots     // the block [0, 40]^2 x [0, 20] with the slot [10, 20] x [0, 25] down to z = 10
                     // opening into the deeper slot [0, 20] x [25, 32] down to z = 5: the shallow
                     // slot's wall x = 20 and the deeper slot's end wall x = 20 meet on one plane
};

Part MakePart(Shape shape, bool bsurfaces);

// The face of the part whose surface is a plane with this outward normal and whose box holds
// the position (0 when none).
int PlanarFace(const Part& part, const QVVector& normal, const QVPosition& inside);
// The faces of the part whose box holds the position (faces that pass through it).
std::vector<int> FacesThrough(const Part& part, const QVPosition& inside);

// The faces of the part whose box lies inside the box [lo, hi].
std::vector<int> FacesInside(const Part& part, const QVPosition& lo, const QVPosition& hi);

} // namespace throughtest
