// Recognized-feature fixtures for the shape descriptors: a block with a feature cut in from its
// y = 0 face, the feature's volume kept as its own body, and the face-set record that pairs each
// volume face with the part face lying on it (0 for the openings).
#pragma once

#include <vector>

class AQVFeatureFaceSet;

namespace descrtest {

struct CutFeature {
    int part = 0;   // the block with the feature cut
    int volume = 0; // the removed material (owned by the face set once it is made)
    // Volume faces by role, with the part face on each (0 where the feature opens).
    std::vector<int> walls, wallParts;
    std::vector<int> floors, floorParts; // the deepest floor first
    std::vector<int> cornerBlends, cornerBlendParts;
    std::vector<int> floorBlends, floorBlendParts;
    int top = 0;    // the opening at y = 0
    int bottom = 0; // the opening at the far side of a through feature
    bool through = false;
};

// A 20 x 10 x 20 block with a 10 x 10 pocket of depth 4 (x, z from 5 to 15): corners rounded with
// radius 2 and the floor edges with radius 1 when asked; all faces B-spline surfaces with nurbs.
CutFeature MakeBlindRectangularPocket(bool cornerFillets, bool floorFillets, bool nurbs = false);
// An obround slot 12 long (along x) and 6 wide through the block's depth of 10 (y from 0 to 10).
CutFeature MakeThroughObroundSlot();
// The sharp 10 x 10 pocket with its walls drafted by the angle (degrees), widening to the opening;
// all faces B-spline surfaces with nurbs.
CutFeature MakeDraftedPocket(double degrees, bool nurbs = false);
// An L-shaped pocket of depth 2 whose floor holds a smaller L-shaped pocket down to depth 5.
CutFeature MakeSteppedLPocket();

// The face set of the feature: first chain the walls (kind 0), corner blends (kind 0), floors (kind
// 1, the deepest first) and floor blends (kind 1); second chain the openings (kind 5 at y = 0 for a
// blind feature; kinds 4 and 5 for a through one); blend chain the blends (corner kind 0, floor
// kind 1). Depression of the kind given; the volume body passes to the face set.
AQVFeatureFaceSet* MakeFaceSet(const CutFeature& feature, int id, int kind = 1);

} // namespace descrtest

namespace descrtest {
// A solid box between the two corners.
int MakeBlock(double x0, double y0, double z0, double x1, double y1, double z1);
} // namespace descrtest
