// Small solids for the projection tests, made with the kernel's primitives and booleans, and their
// copies whose faces all lie on B-surfaces.
#pragma once

#include <functional>
#include <vector>

#include "containers/AQVList.h"

namespace gmtest {

// A block from (x0, y0, z0) to (x1, y1, z1).
int Block(double x0, double y0, double z0, double x1, double y1, double z1);
// A cylinder of the radius about the z axis through (x, y), from z0 to z1.
int Cylinder(double x, double y, double radius, double z0, double z1);
int Unite(int target, int tool);
int Subtract(int target, int tool);
// A copy of the body whose faces and edges all lie on B-surfaces and B-curves (the body is kept).
int NurbsCopyOf(int body);

// 100 x 60 x 10 with a step 50 x 60 x 10 on its left half (top faces at z = 20 and z = 10).
int SteppedBlock();
// 40 x 40 x 10 with a through hole of radius 5 at (20, 20).
int BlockWithHole();
// 40 x 20 x 10 with its top edge at x = 40 chamfered 5 x 5 (the slope from x = 35 up to x = 40).
int ChamferedBlock();
// A T: base 40 x 20 x 10, stem x in [15, 25] up to z = 20, a cap 40 x 20 from z = 20 to 25 over all.
int TeeBlock();

// 100 x 40 x 10 with three round bosses of radius 5 and height 10 at x = 20, 50 and 80 (y = 20):
// their tops lie at one depth and apart from each other.
int BossedPlate();

// Made with OCCT: 40 x 40 x 10 with a through hole of radius 5 at (20, 20) whose top rim is rounded
// by radius 1 (a torus band from radius 5 at z = 9 out to radius 6 at z = 10).
int RimRoundedHoleBlock();
// Made with OCCT: 40 x 40 x 10 with a through hole of radius 3 at (20, 20) countersunk from radius 3
// at z = 7 out to radius 6 at z = 10 (a cone band).
int CountersunkBlock();
// Made with OCCT: 60 x 40 x 20 with a pocket [10, 50] x [10, 30] from z = 10 up through the top,
// its floor edge along x at y = 10 rounded by radius 2 (a quarter band from the wall at z = 12 to
// the floor at y = 12).
int FloorFilletedPocketBlock();
// Made with OCCT: the solid cylinder of radius 3 and length 10 from the origin along the axis tilted
// by 60 degrees from z towards -y; its far disc faces up at 60 degrees.
int TiltedCylinder();
// Made with OCCT: the solid cone about the x axis from radius r1 at the origin to r2 at x = length
// (0: a point there).
int LyingCone(double r1, double r2, double length);
// Made with OCCT: a turned shaft about the z axis, radius 10 from z = 0 to 20 and radius 5 on to
// z = 40, each step the union of its halves on either side of the plane at 30 degrees about z
// (the rims of its cylinder each two arcs, meeting at 30 and 210 degrees).
int SteppedShaft();
// Made with OCCT: the prism from z = 0 to 5 over the circular sector about (x, y) of the radius,
// from the angle `from` anticlockwise through `sweep` (radians, below a full turn).
int Sector(double x, double y, double radius, double from, double sweep);
// Made with OCCT: the prism from z = 0 to 5 over the polygon that traces that sector's arc with
// `chords` chords, as an outline traced from facets does: its corners on the arc, or (outside 1)
// the chords touching the arc at their middles (the end corners then lie on the sector's straight
// sides beyond the arc, so that the polygon holds the sector).
int PolygonSector(double x, double y, double radius, double from, double sweep, int chords, int outside);
// A cap 40 x 40 from z = 20 to 25 on a stem x, y in [15, 25] from z = 10, on a base x, y in
// [10, 30] up to z = 10: seen from above the base's top lies well inside the cap's.
int CappedStem();
// The same with a round cap of radius 20 about (20, 20).
int RoundCappedStem();
// A base x, y in [5, 35] up to z = 10 under a stem x, y in [15, 25] up to z = 20, on which stand two
// caps y in [0, 40]: x in [0, 20 - gap / 2] up to z = 25 and x in [20 + gap / 2, 40] up to z = 26.
// Seen from above, without a gap the base's top lies within the two caps but within neither alone;
// with one it shows between them.
int TwoCapsOnStem(double gap);
// The capped stem with a hole of radius 2 through it at (20, 20).
int DrilledCappedStem();
// A plate 40 x 40 x 20 with a pocket x, y in [10, 30] down to z = 10 and a boss x, y in [18, 22]
// up to z = 15 on the pocket's floor: the boss's top lies inside the pocket's opening.
int PocketWithBoss();
// A block 40 x 40 x 20 with a round cavity of radius 10 about (20, 20) from z = 5 to 12, opened
// to the top by a hole of radius 5: seen from above the cavity's floor shows through the opening,
// its edge lying under the top face.
int UndercutHoleBlock();
// A block 40 x 40 x 20 with a box cavity x, y in [10, 30] from z = 5 to 12, opened to the top by a
// slit `width` wide about x = 20 (y in [15, 25]): seen from above the cavity's floor shows only
// through the slit, its edges all under the top face.
int SlitCavityBlock(double width);

// Made with OCCT: 40 x 40 x 10 with a round bar of radius 5 lying on its top along x, from x = 5 to
// 35, its axis at y = 20 in the top face (half of it stands out).
int SideBarBlock();
// The same at a thousandth of the size (0.04 x 0.04 x 0.01, the bar of radius 0.005 from x = 0.005
// to 0.035): seen from the side, the middle halves of the bar's outline edges lie 0.0075 from the
// edges its ends project to.
int SmallSideBarBlock();
// Made with OCCT: SideBarBlock with a wall 5 thick along its back (y in [0, 5]) standing up to
// z = 20, behind the bar seen along y; `notched`: with a notch x in [2, 38] down to z = 12 through
// it, so that the wall's back face, whose box still spans the bar's outline, leaves the bar's top
// outline edge (z = 15) clear.
int WalledSideBarBlock(bool notched);

// Made with OCCT: 40 x 40 x 20 with a square window x, y in [10, 30] through it, spanned by a round
// bar of radius 3 along x whose axis runs at y = 20, z = 10: seen from above, the bar shows inside
// the window, its outline edges enclosed by the top face.
int WindowBarBlock();

// Two levels that nearly agree, and a round boss: a block x in [0, 0.05], y in [0, 0.06] up to
// z = 0.01, beside it a block x in [0.05, 0.1], y in [0.01, 0.06] up to z = 0.01 + `rise` (a few
// tenths of a micrometre), and on the first a cylinder of radius 0.01 about (0.03, 0.03) up to
// z = 0.03. Seen along y the outline has an edge `rise` long at x = 0.05, and the boss's outline
// meets the first block's along z = 0.01.
int NearlyLevelBlocksWithBoss(double rise);

// A perforated plate `side` x `side` cells of 20 x 20, 6 high: at each cell's centre a through hole
// of radius 3 under a counterbore of radius 6 and depth 2 (flat levels at z = 6 and z = 4, each
// with a circle per hole).
int PerforatedPlate(int side);

// A knurled ring about the x axis: a cylinder of radius 10 from x = 0 to 24 with a bore of radius 4,
// and round its rim `grooves` V grooves along x (square prisms turned 45 degrees about their axes on
// the rim, their diagonals half the grooves' pitch). Seen along z, across the axis, the grooves'
// flanks fall on the rim's outline one over another, each partly hidden by its neighbours.
int KnurledRing(int grooves);

// The two forms every projection case runs in: the solid as made, and its B-surface copy.
struct Variant {
    const char* name;
    bool nurbs;
};
inline constexpr Variant kVariants[] = {{"analytic", false}, {"B-surface", true}};

// The solid `make` builds, in the variant's form (the analytic solid is deleted once copied).
int MakeVariant(const std::function<int()>& make, const Variant& v);

// The planar face whose outward normal is (nx, ny, nz) and whose box reaches the height z.
int PlaneFace(int body, double nx, double ny, double nz, double z);
// The faces that are no planes.
std::vector<int> CurvedFaces(int body);
// The summed area of the body's faces.
double AreaOf(int body);
// Every face of the body, as the projector takes them.
AQVList<int> AllFacesOf(int body);

// A solid of a test table and the function that makes it.
struct NamedSolid {
    const char* name;
    std::function<int()> make;
};

// A view of a test table: the projector's mode and the side of the plane, +1 above the body looking
// along +z, -1 below it looking along -z.
struct View {
    const char* name;
    int mode;
    double side;
};

// From above, and from below in the reverse mode.
inline constexpr View kAboveAndBelow[] = {{"from above", 0, 1.0}, {"from below, reverse mode", 1, -1.0}};

}  // namespace gmtest
