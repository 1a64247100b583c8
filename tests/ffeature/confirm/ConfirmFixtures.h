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
// Through slots along y from z = 8 or 10 up through the top: a T slot (neck x in [17, 23] down to
// z = 14, head x in [12, 28] from z = 8), a dovetail (x in [15, 25] at the top, [12, 28] at its
// floor z = 10), and the slot x in [15, 25] from z = 10 turned by 30 degrees about the block's
// vertical axis, running out through the faces y = 0 and y = 40.
int TSlot();
int DovetailSlot();
int AngledSlot();
// A full-turn groove of radii 8 and 12, 5 deep, in the top end face of a shaft of radius 20 and
// length 40 standing on (20, 20, 0).
int ShaftEndGroove();
// A full-turn groove of radii 10 and 14 about (20, 20), 5 deep, in the block's top face.
int PlateRingGroove();
// A slot along an arc of 120 degrees between the radii 10 and 14 about (20, 20), from z = bottom up
// through the top (right through the block for a bottom below 0).
int ArcSlot(double bottom);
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
// The same, integrated with a tolerance of 1e-13 instead of the kernel's 1e-9: at 1e-9 the
// volume of a part with curved B-surface faces is off by a few parts in 1e9, as much as the
// volumes compared with it may differ by.
double PreciseVolumeOf(int body);

}  // namespace cftest
