// Blocks with blind pockets made with OCCT for the pocket pipeline tests, brought into the kernel
// session through the bridge, on request with every face converted to a B-surface.
#pragma once

#include <vector>

namespace pipelinetest {

// One blind pocket of the part: its walls and its floor.
struct BlindPocketFaces {
    std::vector<int> walls;
    int floor = 0;
};

struct BlindPocketPart {
    int body = 0;
    int top = 0;                          // the block's top face (z = 10)
    std::vector<BlindPocketFaces> pockets; // in the order the maker names them
    std::vector<int> faces;               // every face, in the body's order
};

// The block [0, 20] x [0, 20] x [0, 10] with the pocket [5, 15]^2 x [5, 10] cut from its top
// (volume 500).
BlindPocketPart MakeBlindPocketBlock(bool bsurfaces);
// The same block with a pocket [4, 16]^2 x [6, 10] (volume 576) and a second pocket
// [8, 12]^2 x [3, 6] (volume 48) sunk into the first one's floor.
BlindPocketPart MakeNestedPocketBlock(bool bsurfaces);

// The blind pocket block with a hole of radius 1.5 along z through (17, 17).
int MakeDrilledPocketBlock(bool bsurfaces);

// A block [0, 20]^2 x [0, 10] with the boss [5, 15]^2 x [10, 14] on its top (volume 400), and the
// boss's four sides and top.
BlindPocketPart MakeBossBlock(bool bsurfaces);

// A cylinder of radius 5 along z from z = 0, cut by the plane z = 10 + x / 2: the dihedral angle
// along the elliptic rim between the slanted top and the side runs from about 63 to 117 degrees.
int MakeSlantedCylinder();

// The number of parts in the session.
int PartCount();

// The body's volume; -1 when it cannot be had.
double VolumeOf(int body);

} // namespace pipelinetest
