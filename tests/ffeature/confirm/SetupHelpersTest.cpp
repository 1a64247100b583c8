// The face-set helpers of the set-ups on machined blocks.
#include <gtest/gtest.h>

#include "ConfirmSupport.h"
#include "ffeature/confirm/SetupHelpers.h"

namespace {

using cftest::AsSet;
using cftest::Classified;
using cftest::Switches;

using cftest::InnerLoop;

// A round wall closes on itself and is the only neighbour along the loop, which gives 1; a square
// opening has four walls along its loop, which gives 0. A null loop also gives 0.
TEST(SetupHelpers, ALoopBoundedByOneClosedFace) {
    Switches s;
    for (const auto& v : cftest::kVariants) {
        Classified blind(cftest::MakeVariant(cftest::BlindRoundHole, v));
        EXPECT_EQ(loop_has_single_partner(blind.At(20, 20, 10)->m_loops), 1) << v.name;
        Classified through(cftest::MakeVariant(cftest::ThroughRoundHole, v));
        // On the top face the opening is an inner loop, while on a blind hole's floor the wall
        // runs along the first loop.
        EXPECT_EQ(loop_has_single_partner(InnerLoop(through.At(20, 20, 20))), 1) << v.name;
        Classified pocket(cftest::MakeVariant(cftest::BlindPocket, v));
        EXPECT_EQ(loop_has_single_partner(pocket.At(20, 20, 10)->m_loops), 0) << v.name;
        EXPECT_EQ(loop_has_single_partner(InnerLoop(pocket.At(20, 20, 20))), 0) << v.name;
    }
    EXPECT_EQ(loop_has_single_partner(nullptr), 0);
}

TEST(SetupHelpers, WallsCapsAndTheirConvexities) {
    Switches s;
    for (const auto& v : cftest::kVariants) {
        Classified part(cftest::MakeVariant(cftest::BlindPocket, v));
        // The block spans 40 by 40 by 20 and the pocket runs from 10 to 30 in x and y, down to z =
        // 10. The point for the top face lies in the opening, in the middle of the face's extent.
        AQV_FACE* floor = part.At(20, 20, 10);
        AQV_FACE* top = part.At(20, 20, 20);
        AQV_Lin_List walls, caps, sides;
        EXPECT_EQ(collect_wall_faces(floor, walls), 1);
        EXPECT_EQ(AsSet(walls), part.AtAll({{20, 10, 15}, {30, 20, 15}, {20, 30, 15}, {10, 20, 15}})) << v.name;
        collect_side_faces(floor, sides);
        EXPECT_EQ(sides.num_entry(), 0) << v.name;
        // The caps are reached through the walls, so the wall list has to be filled first.
        EXPECT_EQ(collect_cap_faces(walls, floor, caps), 1) << v.name;
        EXPECT_EQ(AsSet(caps), (std::set<AQV_FACE*>{top})) << v.name;
        EXPECT_EQ(caps_meet_walls_alike(caps, walls), 1) << v.name;
        // The results in this group read 0 for concave shared edges, 1 for convex ones and 2 when
        // the faces share no edge.
        EXPECT_EQ(common_partner_convexity_resolved(floor, walls, 1), 0) << v.name << ": concave floor edges";
        EXPECT_EQ(common_partner_convexity_resolved(top, walls, 1), 1) << v.name << ": convex rim";
        EXPECT_EQ(common_partner_convexity(floor, caps, 0), 2) << v.name << ": the floor does not meet the top";
        // The top and the block's bottom are neither adjacent nor on one surface.
        AQV_Lin_List apart;
        apart.push(top);
        apart.push(part.At(20, 20, 0));
        EXPECT_EQ(caps_meet_walls_alike(apart, walls), 0) << v.name;
        AQV_Lin_List none;
        EXPECT_EQ(caps_meet_walls_alike(none, walls), 0);
        EXPECT_EQ(collect_cap_faces(none, floor, caps), 0);
        // A face that is no clue face has no walls.
        AQV_Lin_List noWalls;
        // The return value is not looked at here; the rule under test is that the list stays
        // empty.
        collect_wall_faces(top, noWalls);
        EXPECT_EQ(noWalls.num_entry(), 0) << v.name;
    }
}

TEST(SetupHelpers, RingCheckNeedsItsSwitchAndLeavesTheListsAlone) {
    Switches s;
    Classified part(cftest::BlindPocket());
    AQV_Lin_List walls, caps;
    collect_wall_faces(part.At(20, 20, 10), walls);
    collect_cap_faces(walls, part.At(20, 20, 10), caps);
    // With the controls as Switches leaves them the check answers 0, and the counts below must
    // still be the 4 walls and 1 cap that were collected.
    EXPECT_EQ(multi_chain_csf_check(walls, caps), 0);
    EXPECT_EQ(walls.num_entry(), 4);
    EXPECT_EQ(caps.num_entry(), 1);
}

// The switches add up through the test, so the order of the steps matters. Turning a preference on
// closes the types it governs, and the switch of a single type then opens that type again.
TEST(SetupHelpers, PreferenceGates) {
    Switches s;
    EXPECT_EQ(volume_type_allowed(0), 1);
    EXPECT_EQ(blind_allowed(), 1);
    EXPECT_EQ(double_blind_allowed(), 0);
    s.Set(AQV_CTRL_FeatureVolumeTypePreference, 1);
    EXPECT_EQ(volume_type_allowed(0), 0);
    EXPECT_EQ(volume_type_allowed(1), 0);
    EXPECT_EQ(volume_type_allowed(2), 1);
    s.Set(AQV_CTRL_DepressionType, 1);
    EXPECT_EQ(volume_type_allowed(0), 1);
    s.Set(AQV_CTRL_FeatureTypePreference, 1);
    // The general feature preference alone does not close round holes; the hole preference has to
    // be on as well, as the next step shows.
    EXPECT_EQ(round_holes_allowed(), 1);
    s.Set(AQV_CTRL_HoleFeatureTypePreference, 1);
    EXPECT_EQ(round_holes_allowed(), 0);
    EXPECT_EQ(hole_pockets_allowed(), 0);
    s.Set(AQV_CTRL_HoleRoundFeatureType, 1);
    EXPECT_EQ(round_holes_allowed(), 1);
}

}  // namespace
