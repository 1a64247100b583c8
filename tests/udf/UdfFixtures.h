// Parts for the recognizer tests, made with OCCT (also as B-surface copies): plates with dovetail
// slots running through them along y.
#pragma once

#include <vector>

namespace udftest {

// One slot: centre x, half-width of its floor, depth, and the lean of each wall from the vertical
// (degrees; a positive lean narrows the slot towards the top).
struct Slot {
    double x = 0;
    double halfWidth = 6;
    double depth = 8;
    double leftLean = 15;
    double rightLean = 15;
};

struct SlotPlate {
    int body = 0;
    // Per slot: the left wall, the floor and the right wall.
    std::vector<std::vector<int>> slots;
    // The rounds between floors and walls, when asked for.
    std::vector<int> fillets;
};

// The plate [0, length] x [0, 30] x [0, 20] with the slots cut from its top.
// With floorFillet > 0 the edges between each floor and its walls are rounded with that radius.
SlotPlate MakeSlotPlate(double length, const std::vector<Slot>& slots, bool bsurfaces, double floorFillet = 0);
// Three identical slots at x = 15, 45 and 75 on a plate 90 long.
SlotPlate MakeThreeSlotPlate(bool bsurfaces, double floorFillet = 0);

// The plate [0, 90] x [0, 30] x [0, 20] with three identical blind pockets 12 x 12 x 6 cut from its
// top, centred at x = 15, 45 and 75, y = 15; per pocket (in `slots`) its floor and its four walls.
SlotPlate MakeThreePocketPlate(bool bsurfaces);
constexpr double kPocketVolume = 12.0 * 12.0 * 6.0;

}  // namespace udftest
