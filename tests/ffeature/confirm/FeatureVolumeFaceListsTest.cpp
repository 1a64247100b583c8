// The face-list tests of the base-face choice on machined blocks, each also as its B-surface copy:
// planar floors on one normal line with walls along it, and the common taper of a set of walls.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ConfirmSupport.h"
#include "ffeature/confirm/FeatureVolumeFaceLists.h"

namespace {

using cftest::Classified;
using cftest::Switches;

using Points = std::vector<std::vector<double>>;

AQV_Lin_List Faces(const Classified& part, const Points& points) {
    AQV_Lin_List out;
    for (const auto& p : points) out.push(part.At(p[0], p[1], p[2]));
    return out;
}

TEST(FeatureVolumeFaceLists, FloorsOnOneNormalLineWithWallsAlongIt) {
    struct Case {
        const char* name;
        std::function<int()> make;
        Points floors, walls;
        int expected;
    };
    const Case cases[] = {
        {"round hole on its floor", cftest::BlindRoundHole, {{20, 20, 10}}, {{20, 20, 15}}, 1},
        {"floors facing each other", cftest::BlindRoundHole, {{20, 20, 10}, {20, 20, 0}}, {{20, 20, 15}}, 1},
        {"planar walls are not examined", cftest::BlindPocket, {{20, 20, 10}}, {{10, 20, 15}, {30, 20, 15}}, 1},
        {"tapered planar walls are not examined", cftest::DovetailSlot, {{20, 20, 10}}, {{13.5, 20, 15.5}}, 1},
        {"a wall across the floor normal", cftest::RoundGroove, {{20, 20, 0}}, {{20, 20, 17.5}}, 0},
        {"floors across each other", cftest::BlindRoundHole, {{20, 20, 10}, {0, 20, 10}}, {{20, 20, 15}}, 0},
        {"a curved floor", cftest::BlindRoundHole, {{20, 20, 10}, {20, 20, 15}}, {{20, 20, 15}}, 0},
        {"a floor listed twice", cftest::BlindRoundHole, {{20, 20, 10}, {20, 20, 10}}, {{20, 20, 15}}, 0},
        {"no floor", cftest::BlindRoundHole, {}, {{20, 20, 15}}, 0},
        {"no wall", cftest::BlindRoundHole, {{20, 20, 10}}, {}, 0},
    };
    for (const auto& v : cftest::kVariants) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + v.name);
            Switches s;
            Classified part(cftest::MakeVariant(c.make, v));
            AQV_Lin_List floors = Faces(part, c.floors), walls = Faces(part, c.walls);
            EXPECT_EQ(CheckWallsAlongFloorNormal(floors, walls), c.expected);
        }
    }
}

// A null entry is passed over in the walls, but a floor list with one is not whole.
TEST(FeatureVolumeFaceLists, NullEntries) {
    Switches s;
    Classified part(cftest::BlindRoundHole());
    AQV_Lin_List floors = Faces(part, {{20, 20, 10}}), walls = Faces(part, {{20, 20, 15}});
    walls.push(nullptr);
    EXPECT_EQ(CheckWallsAlongFloorNormal(floors, walls), 1);
    floors.push(nullptr);
    EXPECT_EQ(CheckWallsAlongFloorNormal(floors, walls), 0);
}

TEST(FeatureVolumeFaceLists, CommonWallTaper) {
    // The dovetail's walls lean 3 in 11 off the vertical, both the same way against the direction
    // out of the slot; the T slot's walls stand upright.
    const double lean = std::atan(3.0 / 11.0);
    struct Case {
        const char* name;
        std::function<int()> make;
        Points walls;
        int expected;
        double angle;
    };
    const Case cases[] = {
        {"dovetail walls", cftest::DovetailSlot, {{13.5, 20, 15.5}, {26.5, 20, 15.5}}, 1, -lean},
        {"one dovetail wall listed twice", cftest::DovetailSlot, {{13.5, 20, 15.5}, {13.5, 20, 15.5}}, 1, -lean},
        {"upright walls of a T slot", cftest::TSlot, {{17, 20, 17.5}, {23, 20, 17.5}, {12, 20, 11}, {28, 20, 11}}, 1, 0},
        {"a round hole's wall", cftest::BlindRoundHole, {{20, 20, 15}}, 1, 0},
        {"a wall and the floor", cftest::DovetailSlot, {{13.5, 20, 15.5}, {20, 20, 10}}, 0, 0},
        {"walls of different lean", cftest::DovetailSlot, {{13.5, 20, 15.5}, {5, 0, 10}}, 0, 0},
        {"no wall", cftest::DovetailSlot, {}, 0, 0},
    };
    for (const auto& v : cftest::kVariants) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + v.name);
            Switches s;
            Classified part(cftest::MakeVariant(c.make, v));
            AQV_Lin_List walls = Faces(part, c.walls);
            double angle = 7.0;
            EXPECT_EQ(GetCommonWallTaper(walls, QVVector(0, 0, 1), &angle), c.expected);
            if (c.expected)
                EXPECT_NEAR(angle, c.angle, 1e-9);
            else
                EXPECT_EQ(angle, 7.0) << "the angle is left alone";
        }
    }
}

}  // namespace
