// Parts made with OCCT for the template tests: a plate with three identical dovetail slots run
// through it along y, brought into the kernel session analytic or with every face a B-surface.
#pragma once

#include <vector>

namespace udftest {

struct DovetailPlate {
    int body = 0;
    // The faces of each slot: its floor, then its two inclined walls from left to right.
    std::vector<std::vector<int>> slots;
    std::vector<int> faces;  // every face, in the body's order
};

// The plate [0, 60] x [0, 30] x [0, 10]; slots centred at x = 10, 30 and 50, 4 wide at the top and
// 6 wide at their floor (z = 6).
DovetailPlate MakeDovetailPlate(bool bsurfaces);

// The block [0, 40] x [0, 30] x [0, 10] with the pocket [10, 30] x [10, 20] x [6, 10] cut from its
// top; its top face (the pocket's rim its inner loop), or 0, and the pocket's floor and four walls.
struct PocketPlate {
    int body = 0;
    int top = 0;
    std::vector<int> pocket;
};
PocketPlate MakePocketPlate(bool bsurfaces);

std::vector<int> FacesOf(int body);
std::vector<int> EdgesOf(int body);

}  // namespace udftest
