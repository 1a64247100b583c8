// Solids with milled features for the generic milling face-set tests, made with OCCT and brought
// into the store through the bridge; each also as a copy whose faces and edges are B-splines.
#pragma once

#include <vector>

#include "containers/AQVList.h"

namespace millsettest {

struct PocketBlock {
    int body = 0;
    int floor = 0;
    int top = 0;
    // The four walls in the order -x, +x, -y, +y.
    std::vector<int> walls;
};
// The 10 x 10 x 10 block (x, y in [-5, 5], z in [0, 10]) with a 4 x 4 pocket sunk 5 deep from the
// top about the z axis; nurbs makes every face and edge a B-spline.
PocketBlock MakePocketBlock(bool nurbs);

struct BlindHoleBlock {
    int body = 0;
    int wall = 0;
    int floor = 0;
    int top = 0;
};
// The same block with a blind hole of radius 2, 5 deep from the top, about the z axis.
BlindHoleBlock MakeBlindHoleBlock(bool nurbs);

AQVList<int> ListOf(const std::vector<int>& tags);
std::vector<int> Sorted(const AQVList<int>& list);
std::vector<int> Sorted(std::vector<int> tags);

} // namespace millsettest
