// Structural members and extrusions made with OCCT for the structural-feature tests, brought into the
// kernel session through the bridge, on request with every face and edge made a B-surface or B-curve.
#pragma once

#include <vector>

namespace structtest {

// The number of parts of the session.
int LiveBodies();
// The volume of a body from its mass properties.
double VolumeOf(int body);

// Bars along z, 200 long. The rectangular bar is 10 x 20 (x in [0, 10], y in [0, 20]); the L
// profile has legs 20 long and 4 thick (x or y below 4).
enum class Bar { Rectangular, LProfile };
enum Machining : unsigned {
    kNone = 0,
    // The end at z = 200 cut at an angle: the end face runs from (y 0, z 200) to (y 20, z 190).
    kAngledEnd = 1u << 0,
    // A notch through the thickness from the top (rectangular: y in [15, 20], z in [90, 110]) or, on
    // the L profile, into the free edge of the horizontal leg (x in [14, 20], z in [90, 110]).
    kLockingNotch = 1u << 1,
    // Two notches like the locking notch near the ends (z in [10, 16] and [184, 190]).
    kEndSlots = 1u << 2,
    // A slot open at the end z = 0 through the thickness (x in [3, 7] or, on the L, y in [1, 3]),
    // 10 deep.
    kOpenEndSlot = 1u << 3,
    // A slot open at the end z = 200 through the height (rectangular bar: x in [3, 7], down to z = 185);
    // with the angled end it splits the end face in two.
    kFarEndSlot = 1u << 4,
};
int MakeBar(Bar bar, unsigned machining, bool nurbs);

// A double frustum along z: squares about (10, 10) of side 10 at z = 0 and z = 100 and of side 20 at
// z = 50, joined by planar faces. Only the section at z = 50 is its full profile.
int MakeDoubleFrustum(bool nurbs);

// A 5 degree tapered extrusion with an inner loop: the 30 x 30 base at z = 0 with a 10 x 10 hole at
// its centre, 10 high; the outer walls lean in and the hole walls lean out by the taper (every wall
// drafted as the sweep of the base face with its hole). With mismatchedHole the hole is straight.
struct TaperedExtrusion {
    int body = 0;
    int base = 0;  // the face at z = 0 (normal -z)
    int top = 0;   // the face at z = 10 (normal +z)
};
TaperedExtrusion MakeTaperedExtrusion(bool mismatchedHole, bool nurbs);
// The block [0, 20] x [0, 20] x [0, 10] with the blind pocket [5, 15]^2 x [5, 10] cut from its top.
struct PocketBlock {
    int body = 0;
    int floor = 0;   // z = 5, normal +z
    int top = 0;     // z = 10, the pocket's rim its inner loop
    int bottom = 0;  // z = 0, normal -z
};
PocketBlock MakePocketBlock(bool nurbs);
// A cylinder of radius 5 along z from 0 to 10, its faces listed: lateral first, then the two caps.
std::vector<int> MakeCylinderFaces(int& body, bool nurbs);

// The planar face whose outward normal is (nx, ny, nz) and whose inner point lies at the height along
// the normal (within 1e-6), and with `throughZ` or `throughX` given, whose box spans that z or x; 0
// when none.
int FaceWithNormalAt(int body, double nx, double ny, double nz, double height, const double* throughZ = nullptr,
                     const double* throughX = nullptr);

} // namespace structtest
