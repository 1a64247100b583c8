// Stacked slots and islands merged into their pocket: the outlines of two features united into
// one bottom profile sheet of the upper one.
#include <gtest/gtest.h>

#include <vector>

#include "GroupingFixtures.h"
#include "ProcessFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "pk/api/pk.h"

namespace {

using groupingtest::RectSheet;
using groupingtest::RectTopFace;
using processtest::List;

class StackedSlots : public ::testing::Test {
protected:
    void TearDown() override {
        for (CMfgFeature* f : owned)
            if (CMfgFeature::IsLiveFeature(f)) delete f;
        PK_PARTITION_delete_o_t options;
        PK_PARTITION_delete_o_m(options);
        options.delete_non_empty = PK_LOGICAL_true;
        for (PK_PARTITION_t p : partitions) PK_PARTITION_delete(p, &options);
    }
    // A blind slot along +z: floor and top outlines [x0, x1] x [-2, 2] at the given heights, its
    // floor face that outline at the floor height.
    CMfgSlotFeature* Slot(double x0, double x1, double floor, double top, double dz = 1.0) {
        auto* s = new CMfgSlotFeature;
        owned.push_back(s);
        s->SetCategory(2);
        s->SetEndType(1);
        s->SetDraftType(1);
        s->SetSubType(0);
        const double axis[3] = {0, 0, dz};
        s->SetAxis(axis);
        s->SetBottomProfileSheet(RectSheet(x0, x1, -2, 2, floor));
        s->SetTopProfileSheet(RectSheet(x0, x1, -2, 2, top));
        s->SetCEFs(List({RectTopFace(x0, x1, -2, 2, floor)}));
        return s;
    }
    static double Width(int sheet) {
        const QVBox box = QVBody(sheet).GetBox();
        return box.high().x() - box.low().x();
    }
    static PK_PARTITION_t PartitionOf(int body) {
        PK_PARTITION_t p = 0;
        return PK_ENTITY_ask_partition(body, &p) == PK_ERROR_no_errors ? p : 0;
    }
    // Both profile sheets of the feature moved into a new partition of their own, as the sheets of a
    // feature mapped during a recognition run's working partition are while the others stay outside.
    void MoveSheetsAway(CMfgMillingFeature* f) {
        PK_PARTITION_t other = 0;
        ASSERT_EQ(PK_PARTITION_create_empty(&other), PK_ERROR_no_errors);
        partitions.push_back(other);
        for (int sheet : {f->GetBottomProfileSheet(), f->GetTopProfileSheet()}) {
            ASSERT_EQ(PK_BODY_change_partition(sheet, other), PK_ERROR_no_errors);
            ASSERT_EQ(PartitionOf(sheet), other);
        }
    }
    std::vector<CMfgFeature*> owned;
    std::vector<PK_PARTITION_t> partitions;
};

TEST_F(StackedSlots, AChildBesideTheFloorWidensTheParentsOutline) {
    CMfgSlotFeature* X = Slot(-2, 2, 7, 10);
    CMfgSlotFeature* Y = Slot(2, 4, 5, 7);
    Y->AddParentFeature(X, 2);
    X->AddChildFeature(Y);
    CMfgPtrList features;
    features.AddTail(X);
    features.AddTail(Y);
    CMfgFeatureGrouper grouper;
    grouper.MergeStackedSlots(features);
    EXPECT_NEAR(Width(X->GetBottomProfileSheet()), 6.0, 1e-6);
    EXPECT_NEAR(Width(X->GetTopProfileSheet()), 6.0, 1e-6);
    const QVBox top = QVBody(X->GetTopProfileSheet()).GetBox();
    EXPECT_NEAR(top.low().z(), 10.0, 1e-6);
    const QVBox bottom = QVBody(X->GetBottomProfileSheet()).GetBox();
    EXPECT_NEAR(bottom.low().z(), 7.0, 1e-6);
    EXPECT_NEAR(Width(Y->GetBottomProfileSheet()), 2.0, 1e-6);  // the child keeps its own
    EXPECT_EQ(features.GetCount(), 2);
}

TEST_F(StackedSlots, SlotsThatDoNotStackKeepTheirOutlines) {
    struct Case {
        const char* name;
        double childX0, childX1;
        double childDirection;
        int subType, draftType;
    } cases[] = {
        {"pointing opposite ways", 2, 4, -1.0, 0, 1},
        {"the child's top lies over the parent's floor", -1, 1, 1.0, 0, 1},
        {"a parent of another sub-type", 2, 4, 1.0, 1, 1},
        {"a parent without uniform draft", 2, 4, 1.0, 0, 0},
    };
    for (const Case& c : cases) {
        CMfgSlotFeature* X = Slot(-2, 2, 7, 10);
        X->SetSubType(c.subType);
        X->SetDraftType(c.draftType);
        CMfgSlotFeature* Y = Slot(c.childX0, c.childX1, 5, 7, c.childDirection);
        Y->AddParentFeature(X, 2);
        X->AddChildFeature(Y);
        const int before = X->GetBottomProfileSheet();
        CMfgPtrList features;
        features.AddTail(X);
        CMfgFeatureGrouper grouper;
        grouper.MergeStackedSlots(features);
        EXPECT_EQ(X->GetBottomProfileSheet(), before) << c.name;
        EXPECT_NEAR(Width(X->GetBottomProfileSheet()), 4.0, 1e-6) << c.name;
    }
}

TEST_F(StackedSlots, AnIslandsOutlineJoinsItsPocketsFloor) {
    CMfgSlotFeature* P = Slot(-2, 2, 7, 10);
    CMfgSlotFeature* S = Slot(2, 4, 7, 9);
    // The island's end face is the pocket's floor.
    AQVList<int> floor;
    P->GetCEFs(floor);
    S->SetSEFs(floor);
    CMfgFeatureGrouper grouper;
    EXPECT_EQ(grouper.CanMergeIslandProfile(P, S), 1);
    EXPECT_EQ(grouper.MergeProfileWithIsland(P, S), 1);
    EXPECT_NEAR(Width(P->GetBottomProfileSheet()), 6.0, 1e-6);

    CMfgSlotFeature* lone = Slot(-2, 2, 7, 10);
    CMfgSlotFeature* over = Slot(-1, 1, 7, 9);  // its outline lies on the pocket's floor
    over->SetSEFs(floor);
    EXPECT_EQ(grouper.MergeProfileWithIsland(lone, over), 0);
    EXPECT_NEAR(Width(lone->GetBottomProfileSheet()), 4.0, 1e-6);
}

// The upper feature's outline and the other's lie in different partitions, as when one feature was
// mapped on the working copy and the other inside a run's working partition: the outlines are united
// all the same, and the new outline lives where the upper feature's old one did.
TEST_F(StackedSlots, OutlinesOfAnotherPartitionAreUnitedInThePartitionOfTheUpperOne) {
    const struct {
        const char* name;
        bool island;
    } cases[] = {{"a stacked child", false}, {"an island on the floor", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgSlotFeature* X = Slot(-2, 2, 7, 10);
        CMfgSlotFeature* Y = c.island ? Slot(2, 4, 7, 9) : Slot(2, 4, 5, 7);
        const PK_PARTITION_t home = PartitionOf(X->GetBottomProfileSheet());
        ASSERT_NE(home, 0);
        MoveSheetsAway(Y);
        const PK_PARTITION_t away = PartitionOf(Y->GetBottomProfileSheet());
        CMfgFeatureGrouper grouper;
        if (c.island) {
            AQVList<int> floor;
            X->GetCEFs(floor);
            Y->SetSEFs(floor);
            EXPECT_EQ(grouper.MergeProfileWithIsland(X, Y), 1);
        } else {
            Y->AddParentFeature(X, 2);
            X->AddChildFeature(Y);
            CMfgPtrList features;
            features.AddTail(X);
            features.AddTail(Y);
            grouper.MergeStackedSlots(features);
        }
        EXPECT_NEAR(Width(X->GetBottomProfileSheet()), 6.0, 1e-6);
        EXPECT_NEAR(Width(X->GetTopProfileSheet()), 6.0, 1e-6);
        EXPECT_EQ(PartitionOf(X->GetBottomProfileSheet()), home);
        EXPECT_EQ(PartitionOf(X->GetTopProfileSheet()), home);
        // The other feature's sheets stay where they were.
        EXPECT_EQ(PartitionOf(Y->GetBottomProfileSheet()), away);
        EXPECT_EQ(PartitionOf(Y->GetTopProfileSheet()), away);
        EXPECT_NEAR(Width(Y->GetBottomProfileSheet()), 2.0, 1e-6);
    }
}

}  // namespace
