// Face set completion on a pocket whose floor is cut into three strips: unclaimed strips next to a
// floor join the floor set of the pocket that reaches them first.
#include <gtest/gtest.h>

#include <vector>

#include "GroupingFixtures.h"
#include "ProcessFixtures.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "grouping/CMfgFeatureGrouper.h"

namespace {

using processtest::Items;
using processtest::List;

class FaceSetCompletion : public ::testing::Test {
protected:
    void SetUp() override {
        part = groupingtest::MakeStripFloorPocket();
        ASSERT_EQ(part.strips.size(), 3u);
        ASSERT_EQ(part.walls.size(), 4u);
    }
    void TearDown() override {
        for (CMfgFeature* f : owned)
            if (CMfgFeature::IsLiveFeature(f)) delete f;
    }
    CMfgPocketFeature* Pocket(std::initializer_list<int> floors, const std::vector<int>& walls) {
        auto* p = new CMfgPocketFeature;
        p->SetCategory(2);
        p->SetCEFs(List(floors));
        AQVList<int> w;
        for (int f : walls) w.Append(f);
        p->SetCSFs(w);
        owned.push_back(p);
        return p;
    }
    static std::vector<int> Floors(CMfgMillingFeature* m) {
        AQVList<int> l;
        m->GetCEFs(l);
        return Items(l);
    }

    groupingtest::StripFloorPocket part;
    std::vector<CMfgFeature*> owned;
};

TEST_F(FaceSetCompletion, AnUnclaimedStripJoinsOnePocketOnly) {
    const int left = part.strips[0], middle = part.strips[1], right = part.strips[2];
    CMfgPocketFeature* first = Pocket({left}, part.walls);
    CMfgPocketFeature* second = Pocket({right}, {});
    CMfgPtrList features;
    features.AddTail(first);
    features.AddTail(second);
    CMfgFeatureGrouper grouper;
    grouper.CompleteMillingFaceSets(features);
    EXPECT_EQ(Floors(first), (std::vector<int>{left, middle}));
    EXPECT_EQ(Floors(second), (std::vector<int>{right}));
    // Without SSF faces or islands the bottom faces follow the floors.
    AQVList<int> bottom;
    first->GetFaceIds5(bottom);
    EXPECT_EQ(Items(bottom), (std::vector<int>{left, middle}));
}

TEST_F(FaceSetCompletion, ClaimedAndReservedFacesAreNotTaken) {
    const int left = part.strips[0], middle = part.strips[1], right = part.strips[2];
    struct Case {
        const char* name;
        int claimedByOther;  // the middle strip is a wall of another feature
        int reserved;        // the middle strip is in the pocket's further set
    } cases[] = {{"claimed by another feature", 1, 0}, {"in the pocket's further set", 0, 1}};
    for (const Case& c : cases) {
        CMfgPocketFeature* pocket = Pocket({left}, part.walls);
        if (c.reserved) pocket->SetFaceIds6(List({middle}));
        CMfgPtrList features;
        features.AddTail(pocket);
        if (c.claimedByOther) features.AddTail(Pocket({}, {middle}));
        CMfgFeatureGrouper grouper;
        grouper.CompleteMillingFaceSets(features);
        // The strip beyond it is still reached along the walls.
        EXPECT_EQ(Floors(pocket), (std::vector<int>{left, right})) << c.name;
    }
}

}  // namespace
