// The grouper's re-mapping passes with a test mapper: the pockets it offers the mapper, and how a
// mapped replacement takes the old feature's place.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GroupingFixtures.h"
#include "ProcessFixtures.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "grouping/CMfgFeatureGrouper.h"

namespace {

using groupingtest::ListOf;
using groupingtest::TestMapper;
using processtest::List;

// Tests the replacement of pockets by C-axis features, with a mapper whose answers the test
// scripts. AnswerWithCAxisFeatures() installs the answer, which reads offered, walls and floors
// when the mapper is called, so a test must set these before it runs the pass. The features handed
// out are kept in made for the checks and in owned for the clean-up.
class CAxisRegrouping : public ::testing::Test {
protected:
    void TearDown() override {
        // The pass deletes replaced pockets and matches it does not keep, so owned can hold
        // pointers to features that are gone. The live check has to come before the delete.
        for (CMfgFeature* f : owned)
            if (CMfgFeature::IsLiveFeature(f)) delete f;
    }
    // Makes a pocket with one floor face and no parents, children or islands; tests add those
    // relations themselves.
    CMfgPocketFeature* Pocket(int floor, const std::vector<int>& walls) {
        auto* p = new CMfgPocketFeature;
        p->SetCategory(2);
        p->SetCEFs(List({floor}));
        p->SetCSFs(ListOf(walls));
        owned.push_back(p);
        return p;
    }
    // The mapper answers with C-axis features on the faces it was given.
    void AnswerWithCAxisFeatures(int count) {
        // count is captured by value because the function runs later, from within the pass. The
        // fixture is captured by pointer, so changes to walls and floors up to that moment take
        // effect.
        mapper.maker = [this, count](const AQVList<int>& faces, CMfgPtrList& out, int) {
            for (int i = 0; i < count; ++i) {
                auto* c = new CMfgCAxisFeature(2);
                c->SetCategory(2);
                // Taking the fixture's walls lets a test answer with faces that differ from those
                // of the pocket. offered is dereferenced here and must not be null.
                c->SetCSFs(offered->GetType() == 4 ? walls : faces);
                c->SetCEFs(floors);
                out.AddTail(c);
                made.push_back(c);
                owned.push_back(c);
            }
            return count > 0 ? 1 : 0;
        };
    }

    CMfgRecognitionOptions options;
    TestMapper mapper;
    std::vector<CMfgFeature*> owned, made;
    CMfgFeature* offered = nullptr;
    AQVList<int> walls, floors;
};

// A wall counts as radial when its plane contains the axis of the floor's cylinder; being parallel
// to that axis is not enough. A planar floor has no such axis, so its walls fail too.
TEST_F(CAxisRegrouping, OnlyWallsInPlanesThroughTheFloorAxisAreRadial) {
    struct Case {
        const char* name;
        int part;  // 0 radial cut, 1 walls off the axis, 2 planar floor
        int radial;
    } cases[] = {{"radial walls", 0, 1}, {"walls parallel to the axis but off it", 1, 0}, {"planar floor", 2, 0}};
    for (const Case& c : cases) {
        int floor = 0;
        std::vector<int> wallFaces;
        if (c.part == 2) {
            const groupingtest::BlockPocket part = groupingtest::MakeBlockPocket();
            floor = part.floor;
            wallFaces = part.walls;
        } else {
            // The case number is passed on as the variant of the part: 0 cuts radial walls, 1
            // walls that miss the axis.
            const groupingtest::CylinderPocket part = groupingtest::MakeCylinderPocket(c.part);
            floor = part.floor;
            wallFaces = part.walls;
        }
        ASSERT_NE(floor, 0) << c.name;
        ASSERT_GE(wallFaces.size(), 2u) << c.name;
        CMfgFeatureGrouper grouper(&options);
        EXPECT_EQ(grouper.AreWallsRadial(List({floor}), ListOf(wallFaces)), c.radial) << c.name;
        // The pocket has neither children nor islands, so the answer for the whole feature depends
        // on the same geometry as the line above.
        EXPECT_EQ(grouper.IsCAxisCandidate(Pocket(floor, wallFaces)), c.radial) << c.name;
    }
}

TEST_F(CAxisRegrouping, TheCAxisFeatureTakesThePocketsPlace) {
    const groupingtest::CylinderPocket part = groupingtest::MakeCylinderPocket(0);
    CMfgPocketFeature* pocket = Pocket(part.floor, part.walls);
    auto* parent = new CMfgPocketFeature;
    auto* other = new CMfgPocketFeature;
    owned.push_back(parent);
    owned.push_back(other);
    // The relations are entered on both sides, as the replacement has to take over both: its own
    // link to the parent and the parent's link to it, and likewise for the interacting feature.
    pocket->AddParentFeature(parent, 2);
    parent->AddChildFeature(pocket);
    pocket->AddInteractingFeature(other);
    other->AddInteractingFeature(pocket);
    offered = pocket;
    walls = ListOf(part.walls);
    floors = List({part.floor});
    // Two matches are offered to show that the first is used and the second is deleted.
    AnswerWithCAxisFeatures(2);

    CMfgPtrList features;
    features.AddTail(pocket);
    features.AddTail(other);
    CMfgFeatureGrouper grouper(&options);
    grouper.SetMapper(&mapper);
    grouper.RegroupCAxisPockets(part.body, features, 0);
    EXPECT_TRUE(mapper.calls.empty());  // the switch is off

    grouper.RegroupCAxisPockets(part.body, features, 1);
    ASSERT_EQ(mapper.calls.size(), 1u);  // the other pocket has no faces to be radial on
    ASSERT_EQ(made.size(), 2u);
    // The pocket is gone after the pass, so from here on its pointer may only be passed to the
    // live check and never dereferenced.
    EXPECT_FALSE(CMfgFeature::IsLiveFeature(pocket));
    EXPECT_FALSE(CMfgFeature::IsLiveFeature(made[1]));  // the second match is not kept
    CMfgFeature* R = made[0];
    ASSERT_EQ(features.GetCount(), 2);
    // The list was pocket, other and is now other, R: the old entry is removed and the new one
    // appended, so positions shift.
    EXPECT_EQ(features.GetAt(features.FindIndex(1)), R);  // the replacement goes last
    int code = -1;
    EXPECT_TRUE(R->GetParentRelation(parent, code));
    EXPECT_EQ(code, 2);
    CMfgPtrList children, members;
    parent->GetChildFeatures(children);
    EXPECT_TRUE(children.Find(R));
    // A count of 1 shows that the old pocket's entry was removed and not just joined by R. The
    // interacting list below is checked in the same way.
    EXPECT_EQ(children.GetCount(), 1);
    other->GetInteractingFeatures(members);
    EXPECT_TRUE(members.Find(R));
    EXPECT_EQ(members.GetCount(), 1);
}

// A planar floor, a child, an island or missing options rule a pocket out before mapping, hence 0
// mapper calls. With other faces the mapper is asked once and its answer is thrown away. In all
// five cases the pocket stays alive and remains the only entry of the list.
TEST_F(CAxisRegrouping, PocketsThatCannotBeCAxisFeaturesStay) {
    struct Case {
        const char* name;
        int planarFloor, withChild, withIsland, sameFaces, withOptions;
        size_t mapperCalls;
    } cases[] = {
        {"planar floor", 1, 0, 0, 1, 1, 0},        {"a child", 0, 1, 0, 1, 1, 0},
        {"an island", 0, 0, 1, 1, 1, 0},           {"other faces mapped", 0, 0, 0, 0, 1, 1},
        {"a grouper without options", 0, 0, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // One fixture serves all the cases, so calls and made start empty in each round. owned
        // keeps growing, as TearDown still needs the earlier features.
        mapper.calls.clear();
        made.clear();
        int floor = 0, body = 0;
        std::vector<int> wallFaces;
        if (c.planarFloor) {
            const groupingtest::BlockPocket part = groupingtest::MakeBlockPocket();
            floor = part.floor, body = part.body, wallFaces = part.walls;
        } else {
            const groupingtest::CylinderPocket part = groupingtest::MakeCylinderPocket(0);
            floor = part.floor, body = part.body, wallFaces = part.walls;
        }
        CMfgPocketFeature* pocket = Pocket(floor, wallFaces);
        if (c.withChild) {
            auto* child = new CMfgPocketFeature;
            owned.push_back(child);
            child->AddParentFeature(pocket, 2);
            pocket->AddChildFeature(child);
        }
        if (c.withIsland) {
            auto* island = new CMfgBossFeature;
            island->SetCategory(4);  // listed, not owned
            owned.push_back(island);
            pocket->AddIsland(island);
        }
        offered = pocket;
        walls = ListOf(wallFaces);
        // Adds a number that is not among the pocket's faces, so the walls of the answer no longer
        // match those of the pocket.
        if (!c.sameFaces) walls.Append(floor + 100000);
        floors = List({floor});
        AnswerWithCAxisFeatures(1);
        CMfgPtrList features;
        features.AddTail(pocket);
        CMfgFeatureGrouper grouper(c.withOptions ? &options : nullptr);
        grouper.SetMapper(&mapper);
        grouper.RegroupCAxisPockets(body, features, 1);
        EXPECT_TRUE(CMfgFeature::IsLiveFeature(pocket)) << c.name;
        ASSERT_EQ(features.GetCount(), 1) << c.name;
        EXPECT_EQ(features.GetAt(features.GetHeadPosition()), pocket) << c.name;
        // Where the mapper was not called, made is empty and this checks nothing; in the case with
        // other faces it shows that the rejected answer was deleted.
        for (CMfgFeature* m : made) EXPECT_FALSE(CMfgFeature::IsLiveFeature(m)) << c.name;
        EXPECT_EQ(mapper.calls.size(), c.mapperCalls)
            << c.name;
    }
}

}  // namespace
