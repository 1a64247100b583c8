// Parts with one machining feature each, made with OCCT and brought into the kernel session, each
// on request as a copy whose faces are all B-surfaces. A part comes with the part it was made
// from (the same part without the feature) and the faces of the feature.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace solidtest {

struct FeaturePart {
    std::string name;
    int body = 0;                // the part with the feature
    int base = 0;                // the part without it
    std::vector<int> feature;    // the feature's faces on body
};

enum class Feature {
    BlindPocket,
    ThroughSlot,
    Boss,
    FilletedPocket,
    Step,
    HoleThroughFillet,
    BlindHole,       // a flat-bottomed drill from the top, radius 3, depth 8, at (20, 15)
    ThroughHole,     // a drill through the block, radius 3, at (20, 15)
    TaperedPocket,   // a pocket whose four walls lean out by kTaperDegrees from its floor at z = 12
    RoundGroove,     // a half-round groove of radius 5 along y, its axis in the top face at x = 20
};

// The lean of the walls of the tapered pocket from the vertical.
inline constexpr double kTaperDegrees = 10.0;

FeaturePart MakeFeaturePart(Feature feature, bool bsurface);
// A drill through the block of the hole-through-fillet part that crosses the line where the
// fillet meets the top: its upper rim runs over both faces.
FeaturePart MakeHoleAcrossFilletEdge(bool bsurface);
// A block whose feature is its four sides: removing them would leave two pieces.
FeaturePart MakeSplittingPart();
// A plate [0, 200] x [0, 120] x [0, 20] with six pockets [20 + 60i, 50 + 60i] x [15 + 60j, 45 + 60j]
// from z = 12 up (i 0 to 2, j 0 to 1); the feature is the pocket i = 1, j = 0: the part without it
// keeps the other five.
FeaturePart MakePocketAmongPockets(bool bsurface);
// A blind round hole of radius 5 about (20, 15) from z = 10 up through the block [0, 40] x [0, 30] x
// [0, 20], drilled as two halves (x below and above 20): its wall is two half cylinders on one
// surface and its floor two half discs.
FeaturePart MakeHoleOfTwoHalves(bool bsurface);
// A blind pocket whose feature is its floor alone, which no surface around the opening closes.
FeaturePart MakeFloorOnly(bool bsurface);

// Openings whose closing needs surfaces that continue along curves.
enum class CurvedOpening {
    RoundBossOnCylinder,   // a round boss on the crown of a bar: its footprint lies inside the bar's face
    PocketAcrossCylinder,  // a slot through a cylindrical crown: the end faces must close along arcs
    FilletRing,            // the ring of a rounding between a round boss and its plate
};
FeaturePart MakeCurvedOpening(CurvedOpening kind, bool bsurface);

// A through drill under a counterbore, a chain of two features: body the part, base the two
// stacked cylinders it lost (the chain's solid), feature the faces of the drill and counterbore.
FeaturePart MakeCounterboredHole(bool bsurface);
// The faces of the body whose boxes (low x, y, z, high x, y, z) the picker takes.
std::vector<int> FacesWhere(int body, const std::function<bool(double, double, double, double, double, double)>& pick);

// The body's faces, its volume, and whether it passes the kernel's check.
std::set<int> FaceSet(int body);
double VolumeOf(int body);
int IsValid(int body);

}  // namespace solidtest
