// Small machined blocks for the clue and set-up tests, made with OCCT, and their copies whose faces
// all lie on B-surfaces. Every block is 40 x 40 x 20 on the origin.
#pragma once

#include <functional>
#include <vector>

namespace cftest {

// A pocket [10, 30]^2 from z = 10 up through the top.
int BlindPocket();
// The block stepped down to z = 15 for y above 20, with the pocket [10, 30]^2 from z = 10 up
// through both levels.
int SteppedPocket();
// A slot x in [15, 25] from z = 10, open at y = 0 and ending at y = 30.
int BlindSlot();
// A corner notch [0, 15]^2 from z = 10: open on two sides.
int CornerSlot();
// A slot x in [15, 25] from z = 10 right through along y.
int ThroughSlot();
// A round groove of radius 5 along y whose axis lies in the top face at x = 20.
int RoundGroove();
// A square hole [10, 30]^2 right through along z.
int ThroughSquareHole();
// Two square holes [5, 15] x [10, 30] and [25, 35] x [10, 30] right through along z.
int TwoSquareHoles();
// A round hole of radius 5 about (20, 20) right through along z.
int ThroughRoundHole();
// A round hole of radius 5 about (20, 20) from z = 10 up through the top.
int BlindRoundHole();
// A round hole of radius 3 about (20, 20) right through, under a counterbore of radius 5 from z = 15.
int Counterbore();

// A plate 6 mm thick of cells 30 x 20 mm along x, `mm` the length of a millimetre (1e-3 for a plate
// in metres): the first `blind` cells hold a pocket 20 x 12 mm and 3 mm deep, and with `through` one
// more cell holds a pocket right through.
int PocketPlate(int blind, bool through, double mm);

// A ball of radius 5 about the origin (one spherical face).
int Ball();

// The block as made, or its B-surface copy (the analytic one is deleted once copied).
struct Variant {
    const char* name;
    bool nurbs;
};
inline constexpr Variant kVariants[] = {{"analytic", false}, {"B-surface", true}};
int MakeVariant(const std::function<int()>& make, const Variant& v);

// The face whose box centre is nearest the point.
int FaceNear(int body, double x, double y, double z);
// The number of faults the body check finds (-1 when it could not run).
int Faults(int body);
// The volume of a solid body.
double VolumeOf(int body);

}  // namespace cftest
