#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ProcessFixtures.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureInfo.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgTurnBlockFeature.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "process/MillTurnFeatureInfo.h"
#include "turning/MillTurnRefinement.h"

namespace {

TEST(MillTurnInfo, FeaturesAreRelatedToTheTurnAxis) {
    const double axis[3] = {0, 0, 1}, origin[3] = {0, 0, 0};
    struct Case {
        const char* name;
        double direction[3];
        double position[3];
        int boss;
        int relation;
        int bossOnAxis;
    } cases[] = {
        {"radial through the axis", {1, 0, 0}, {5, 0, 3}, 0, 2, 0},
        {"radial off centre", {1, 0, 0}, {5, 2, 3}, 0, 1, 0},
        {"face hole parallel to the axis", {0, 0, 1}, {3, 0, 0}, 0, 3, 0},
        {"centre hole", {0, 0, -1}, {0, 0, 4}, 0, 4, 0},
        {"boss turned about the axis", {0, 0, 1}, {0, 0, 2}, 1, 4, 1},
        {"oblique", {1, 0, 1}, {0, 0, 2}, 0, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CMfgFeature> f(c.boss ? static_cast<CMfgFeature*>(new CMfgBossFeature)
                                              : static_cast<CMfgFeature*>(new CMfgPocketFeature));
        CMfgPtrList parents;
        std::unique_ptr<CMfgMillTurnFeatureInfo> info(
            MakeMillTurnInfo(f.get(), c.direction, c.position, parents, axis, origin));
        EXPECT_EQ(info->GetAxisRelation(), c.relation);
        EXPECT_EQ(info->GetBossOnAxis(), c.bossOnAxis);
        EXPECT_EQ(info->GetParentKind(), 0);
    }
}

TEST(MillTurnInfo, ParentsAndThroughFeaturesFacingTheAxis) {
    const double axis[3] = {0, 0, 1}, origin[3] = {0, 0, 0};
    CMfgPocketFeature turned, milled;
    turned.SetCategory(5);
    CMfgPtrList parents;
    parents.AddTail(&milled);
    const double d[3] = {1, 0, 0}, p[3] = {5, 0, 0};
    std::unique_ptr<CMfgMillTurnFeatureInfo> info(MakeMillTurnInfo(nullptr, d, p, parents, axis, origin));
    EXPECT_EQ(info->GetParentKind(), 2);
    parents.AddTail(&turned);
    info.reset(MakeMillTurnInfo(nullptr, d, p, parents, axis, origin));
    EXPECT_EQ(info->GetParentKind(), 1);

    // A through slot across the shaft without profile sheets: both ends at the origin, so it is
    // not turned; it gets its record all the same.
    auto* slot = processtest::Milling<CMfgSlotFeature>({}, 0, 1, 0, 0);
    slot->SetEndType(3);
    AttachMillTurnInfo(slot, axis, origin);
    auto* record = dynamic_cast<CMfgMillTurnFeatureInfo*>(slot->GetFeatureInfo());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetAxisRelation(), 2);
    double direction[3];
    slot->GetDirection(direction);
    EXPECT_EQ(direction[0], 1.0);
    delete slot;
}

// Every feature that gets the record gets its set-up information with it: the axis relation is
// the mill direction and the parents' kind the mill location; a second attach replaces both.
TEST(MillTurnInfo, TheRecordGivesTheFeatureItsMillDirectionAndLocation) {
    const double axis[3] = {0, 0, 1}, origin[3] = {0, 0, 0};
    CMfgPocketFeature turned;
    turned.SetCategory(5);
    CMfgPocketFeature milled;
    struct Case {
        const char* name;
        double direction[3];
        CMfgFeature* parent;
        int millDirection;
        int millLocation;
    } cases[] = {
        {"face pocket on the axis under a turned feature", {0, 0, 1}, &turned, 4, 1},
        {"radial slot through the axis under a milled feature", {1, 0, 0}, &milled, 2, 2},
        {"oblique pocket without parents", {1, 0, 1}, nullptr, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgPocketFeature f;
        f.SetAxis(c.direction);
        if (c.parent) f.AddParentFeature(c.parent, 0);
        EXPECT_EQ(f.GetSetupInfo(), nullptr);
        AttachMillTurnInfo(&f, axis, origin);
        ASSERT_NE(f.GetSetupInfo(), nullptr);
        EXPECT_EQ(f.GetSetupInfo()->GetMillDirection(), c.millDirection);
        EXPECT_EQ(f.GetSetupInfo()->GetMillLocation(), c.millLocation);
        const double other[3] = {1, 2, 0};
        f.SetAxis(other);
        AttachMillTurnInfo(&f, axis, origin);
        EXPECT_EQ(f.GetSetupInfo()->GetMillDirection(), 2);  // across the axis, through it
        EXPECT_EQ(f.GetSetupInfo()->GetMillLocation(), c.millLocation);
    }
}

}  // namespace

namespace {

TEST(TurnBlocks, TurnedFeaturesAreGroupedPerLocationInTheFixedOrder) {
    auto turned = [](CMfgTurnFeature* f, int location) {
        f->SetCategory(5);
        f->SetFeatureLocation(location);
        return f;
    };
    auto* outer = turned(new CMfgExternalElement, 1);
    auto* inner = turned(new CMfgInternalElement, 2);
    auto* right = turned(new CMfgExternalElement, 8);
    auto* alsoOuter = turned(new CMfgExternalElement, 5);
    auto* stray = turned(new CMfgExternalElement, 9);
    auto* face = turned(new CMfgLeftFaceFeature, 7);
    auto* pocket = new CMfgPocketFeature;
    CMfgPtrList features;
    for (CMfgFeature* f : std::vector<CMfgFeature*>{pocket, right, outer, face, inner, stray, alsoOuter})
        features.AddTail(f);
    (void)stray;  // freed by the grouping
    GroupTurnFeaturesInBlocks(features);

    ASSERT_EQ(features.GetCount(), 5);
    auto blockAt = [&](int i) {
        return dynamic_cast<CMfgTurnBlockFeature*>(static_cast<CMfgFeature*>(features.GetAt(features.FindIndex(i))));
    };
    const int expectedLocations[3] = {1, 2, 8};
    const std::vector<std::vector<CMfgFeature*>> expectedMembers = {{outer, alsoOuter}, {inner}, {right}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CMfgTurnBlockFeature* block = blockAt(i);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->GetFeatureLocation(), expectedLocations[i]);
        CMfgPtrList members;
        block->GetMemberFeatures(members);
        std::vector<CMfgFeature*> got;
        for (CMfgPtrList::POSITION pos = members.GetHeadPosition(); pos;)
            got.push_back(static_cast<CMfgFeature*>(members.GetNext(pos)));
        EXPECT_EQ(got, expectedMembers[i]);
    }
    EXPECT_EQ(features.GetAt(features.FindIndex(3)), face);
    EXPECT_EQ(features.GetAt(features.FindIndex(4)), pocket);
    for (int i = 0; i < 3; ++i) delete blockAt(i);  // elements are only listed by their blocks
    for (CMfgFeature* f : std::vector<CMfgFeature*>{outer, inner, right, alsoOuter, face, pocket}) delete f;
}

}  // namespace
