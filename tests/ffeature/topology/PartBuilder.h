// Small solids for the recognition-body tests, built straight into the kernel's store: blocks
// with a through slot, a blind pocket, a pocket with an island, a slot with filleted floor corners
// and a counterbored hole. Each records the face tags the tests look at.
#pragma once

#include <vector>

namespace topotest {

struct Part {
    int body = 0;
    std::vector<int> faces;  // in building order
};

// The block [0, 10] x [0, 10] x [0, 4] with a slot [4, 6] x [0, 10] x [2, 4] through it along y.
// faces: 0 bottom, 1 left top, 2 right top, 3 slot floor, 4 slot wall at x = 4, 5 slot wall at x = 6,
// then the outer sides and the two end faces.
Part MakeThroughSlot();
// The block [0, 10]^2 x [0, 4] with the pocket [3, 7]^2 x [2, 4]: faces 0 top (with the pocket's
// rim as inner loop), 1 pocket floor, 2-5 pocket walls, 6 bottom, 7-10 outer sides.
Part MakeBlindPocket();
// The block [0, 12]^2 x [0, 4] with the pocket [2, 10]^2 x [1, 4] round the island [5, 7]^2 that
// rises to z = 3: faces 0 top, 1 pocket floor (with the island's foot as inner loop), 2-5 pocket
// walls, 6 island top, 7-10 island walls, 11 bottom, 12-15 outer sides.
Part MakePocketWithIsland();
// The through slot with both floor corners rounded (radius 1): faces 0 bottom, 1 left top,
// 2 right top, 3 slot floor, 4 wall at x = 3, 5 wall at x = 7, 6 fillet at x = 3, 7 fillet at
// x = 7, 8 left side, 9 right side, 10 and 11 the end faces.
Part MakeFilletedSlot();
// The block [-5, 5]^2 x [0, 6] with a hole of radius 1 through it and a counterbore of radius 2
// and depth 2 from the top: faces 0 top, 1 counterbore wall, 2 step, 3 hole wall, 4 bottom, 5-8 sides.
Part MakeCounterbore();

// The block [0, 10]^2 x [0, 4] whose top face (face 0) has no surface: 1 bottom, 2-5 sides.
Part MakeBlockWithBareTop();

}  // namespace topotest
