// The grouping steps of an automatic recognition in their order, on features that name the faces
// of a block with a pocket whose floor is cut into strips: a hole through the pocket's floor and a
// boss standing on it.
#include <gtest/gtest.h>

#include <vector>

#include "GroupingFixtures.h"
#include "ProcessFixtures.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "featuremodel/QVHoleRecords.h"
#include "grouping/CMfgFeatureGrouper.h"

namespace {

using processtest::List;

std::vector<int> SeenEvents;

int RecordEvent(CMfgProgressRecord* record) {
    SeenEvents.push_back(record->GetEvent());
    return 1;
}

TEST(GroupingSequence, TheStepsOfARecognitionRelateTheFeaturesOnce) {
    SeenEvents.clear();
    aqv_set_progress_callback(RecordEvent);
    const groupingtest::StripFloorPocket part = groupingtest::MakeStripFloorPocket();
    ASSERT_EQ(part.strips.size(), 3u);
    const int left = part.strips[0], middle = part.strips[1], right = part.strips[2];

    auto* pocket = new CMfgPocketFeature;
    pocket->SetCategory(2);
    pocket->SetEndType(1);
    pocket->SetCEFs(List({left}));
    pocket->SetCSFs(groupingtest::ListOf(part.walls));
    // A boss standing on the middle strip and a hole opening into the right strip.
    auto* boss = new CMfgBossFeature;
    boss->SetCategory(2);
    boss->SetCSFs(List({-1}));
    boss->SetSEFs(List({middle}));
    auto* hole = new CMfgHoleChain;
    hole->SetCategory(0);
    auto* segment = new CMfgHoleFeature;
    auto* record = new QVHoleFeature;
    record->faces = List({-2});
    record->end1Faces = List({right});
    segment->SetHoleFeature(record);
    segment->SetParentChain(hole);
    CMfgPtrList segments;
    segments.AddTail(segment);
    hole->AddHoleFeatures(segments);

    CMfgPtrList features;
    features.AddTail(pocket);
    features.AddTail(boss);
    features.AddTail(hole);
    CMfgRecognitionOptions options;
    groupingtest::TestMapper mapper;
    CMfgFeatureGrouper grouper(&options);
    grouper.SetMapper(&mapper);

    grouper.CompleteMillingFaceSets(features);
    AQVList<int> floors;
    pocket->GetCEFs(floors);
    // The floor strips that the boss and the hole only end on join the pocket's floor.
    EXPECT_EQ(floors.GetCount(), 3);
    EXPECT_TRUE(floors.Find(middle) && floors.Find(right));

    for (int round = 0; round < 2; ++round) {
        SeenEvents.clear();
        grouper.Run(features);
        ASSERT_FALSE(SeenEvents.empty());
        EXPECT_EQ(SeenEvents.front(), 18);
        EXPECT_EQ(SeenEvents.back(), 20);
        for (int f : processtest::Faces(part.body)) EXPECT_EQ(grouper.GetFaceInteractionCount(f), 0);
        grouper.RegroupCAxisPockets(part.body, features, 1);
        grouper.RemapSteppedPockets(part.body, features, options);
    }
    EXPECT_TRUE(mapper.calls.empty());  // a planar pocket without steps is mapped again by nothing
    CMfgPtrList islands;
    pocket->GetIslandList(islands);
    EXPECT_TRUE(islands.Find(boss));
    EXPECT_FALSE(features.Find(boss));  // held by its pocket now
    EXPECT_EQ(features.GetCount(), 2);
    // The hole opens into the pocket's floor: the pocket is its parent, once, by its floor code.
    CMfgPtrList parents;
    EXPECT_EQ(hole->GetParentFeatures(parents), 1);
    int code = -1;
    EXPECT_TRUE(hole->GetParentRelation(pocket, code));
    EXPECT_EQ(code, 2);
    aqv_set_progress_callback(nullptr);
    delete hole;
    delete pocket;
}

}  // namespace
