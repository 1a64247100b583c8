// Small parts for the parameterizer tests: planar outlines as the caps of prisms, a plate with a
// hole, and milling features filled by hand from the faces of small solids.
#pragma once

#include <vector>

#include "../MIL/para/MDL/MilFixtures.h"

class CflGeom;

namespace paramtest {

// A blend geometry of the recognizer's kinds (1 constant, 2 variable with x, y, z, r per sample,
// 3 vertex fillet, 4 chamfer width and two angles) whose angle type is the one given (1 concave,
// 2 convex): the sign of the radii or angles carries it.
CflGeom* MakeBlendGeom(int kind, int angleType, const std::vector<double>& values);


// The cap at y = 0 of a solid prism over the profile (see MilFixtures.h).
int PrismCap(const std::vector<miltest::ProfileSpan>& profile);
// The top face (normal +z) of a 10 x 6 x 2 plate with a hole of radius 1 through its middle.
int PlateWithHoleTop();

}  // namespace paramtest

namespace paramtest {

// A 20 x 10 x 20 block (x, y, z) with a 10 x 10 pocket of depth 4 cut in from its y = 0 side; the
// pocket's four vertical corners are rounded with radius 2 when asked. The faces by role.
struct BlindPocketPart {
    int body = 0;
    int floor = 0;             // the pocket's floor, at y = 4
    int top = 0;               // the block's face at y = 0 that the pocket opens in
    std::vector<int> walls;    // the planar pocket walls
    std::vector<int> corners;  // the cylindrical corner faces (rounded pockets)
};
BlindPocketPart MakeBlindPocket(bool roundedCorners);
// The sharp-cornered pocket with its four walls drafted by the angle (degrees) about the floor's
// plane, so that the pocket widens toward its opening; 0 in body when the draft failed.
BlindPocketPart MakeDraftedPocket(double degrees);

// A shaft of radius 10 along y (y from 0 to 10) with a sector pocket cut into it: its floor is the
// coaxial cylinder of radius 6, its side walls the planes through the axis at 15 and 75 degrees
// (in x, z, from x toward z), its end walls the planes y = 3 and y = 7.
struct ShaftPocketPart {
    int body = 0;
    int floor = 0;
    std::vector<int> sideWalls;
    std::vector<int> endWalls;
};
ShaftPocketPart MakeShaftSectorPocket();

// A 30 x 30 x 2 plate (z from -2 to 0) with a 10 x 4 x 10 boss standing on it (x and z from 10
// to 20, y from 10 to 14); the boss's x = 20 side leans outward by the given angle in degrees.
// The plate's top face holds the boss's foot as its one inner loop.
struct PlateWithBoss {
    int body = 0;
    int plateTop = 0;     // normal +z, one inner loop
    int plateBottom = 0;  // normal -z
    std::vector<int> bossWalls;  // the boss's four side faces
};
PlateWithBoss MakePlateWithBoss(double leanDegrees);

}  // namespace paramtest
