// Further small parts for the recognizer's spherical and protrusion cases, made like the hole
// fixture parts (an OCCT solid brought into the kernel session through the bridge), in metres from
// millimetre dimensions, on the block [-20, 20] x [-15, 15] x [0, 20].
#pragma once

namespace hrtest {

enum class ExtraPart {
    SphericalDimple,  // a sphere of r 6 centred at z 24 cut from the top face: a cap 2 deep
    BallEndHole,      // an r 4 hole down to z 10 ending in a hemisphere of r 4 (deepest at z 6)
    PinInBlindHole,   // an r 4 blind hole with a flat bottom at z 8 and an r 1 pin standing 4 high on it
    SphereBelowPlane, // a sphere of r 3 centred at (5, 0, 12) cut into the pocket floor of a box
                      // pocket (x -10..10, z 12..20): an off-axis sphere under a plane
    HalfBoss,         // an r 5 cylinder 8 high on the top face, its axis on the side face x = 20, the
                      // half beyond x = 20 cut away: half a boss
    BlindHalfHole,    // an r 4 hole from the top down to a flat bottom at z 8, its axis on x = 20
    SlantedHalfHole,  // the same half hole ending on a plane through (20, 0, 8) inclined 30 degrees
                      // about Y
    // A teardrop hole as printed parts carry: an r 1.5 hole from the top down to a flat bottom at
    // z 8 whose wall wraps 270 degrees and runs on along smooth concave edges into two planes
    // (a 90-degree roof towards +y, its ridge at y 2.12).
    TeardropHole,
    // Bottom corners chamfered 1 x 1 (a cone between wall and floor, no blend):
    ChamferedBlindHole,  // an r 4 hole from the top down to a flat bottom at z 8
    PinInChamferedHole,  // the same with an r 1 pin standing 4 high on its bottom
    ChamferedRingGroove, // a ring groove 4 deep about Z (an O-ring seat): outer wall r 8, island r 4,
                         // floor at z 16, both floor corners chamfered
};

// The body tag (0 when a modelling step failed); with nurbs every face converted to a B-surface.
int MakeExtraPart(ExtraPart kind, bool nurbs = false);

}  // namespace hrtest
