// Scaling of feature lists: every feature ends up scaled exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureScaling.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "MIL/para/MDL/MILBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/MilFixtures.h"
#include "geometry/QVPosition.h"

namespace {

// A feature with one stored length, multiplied by the scale factor as the model's classes do.
class LengthFeature : public CMfgFeature {
public:
    explicit LengthFeature(int type) : m_type(type) {}
    int GetType() override { return m_type; }
    void GetFaces(AQVList<int>&) override {}
    void ScaleParameters() override { length *= GetScaleFactor(); }
    double length = 10.0;

private:
    int m_type;
};

}  // namespace

TEST(FeatureScalingTest, ChainSuccessorsAreScaledOnceWhateverTheirPath) {
    // A pocket heading a chain of two successors; the middle one is also listed on its own.
    auto* pocket = new LengthFeature(4);
    auto* middle = new LengthFeature(4);
    auto* last = new LengthFeature(6);
    pocket->SetNextFeature(middle);
    middle->SetNextFeature(last);
    auto* hole = new LengthFeature(1);

    CMfgPtrList list;
    list.AddTail(pocket);
    list.AddTail(nullptr);
    list.AddTail(middle);
    list.AddTail(hole);

    ScaleFeatures(list, 1.00005);  // within QV_RESABS of 1: nothing
    EXPECT_EQ(pocket->length, 10.0);
    EXPECT_EQ(hole->GetScaleFactor(), 1.0);

    ScaleFeatures(list, 2.0);
    EXPECT_EQ(pocket->length, 20.0);
    EXPECT_EQ(middle->length, 20.0);
    EXPECT_EQ(last->length, 20.0);
    EXPECT_EQ(hole->length, 20.0);
    EXPECT_EQ(last->GetScaleFactor(), 2.0);

    ScaleFeatures(list, 0.00001);  // within QV_RESABS of 0: nothing
    EXPECT_EQ(hole->length, 20.0);

    CMfgFeature* single = hole;
    ScaleFeature(&single, 3.0);
    EXPECT_EQ(hole->length, 60.0);
    CMfgFeature* none = nullptr;
    ScaleFeature(&none, 3.0);

    ScaleIslandsAndSuccessors(pocket, 0.5);
    EXPECT_EQ(pocket->length, 20.0);  // the feature itself is left alone
    EXPECT_EQ(middle->length, 10.0);
    EXPECT_EQ(last->length, 10.0);

    delete pocket;  // owns its chain
    delete hole;
}

namespace {

// A sheet of the prism's side face, analytic or as its B-surface twin (a sheet of its own).
int SideSheet(bool bsurface, int side) {
    if (bsurface) return miltest::MakePlaneTwin();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const int sheet = QVFace(block.sides[side]).CreateSheetBody().GetTag();
    MILBody(block.body).DeleteBody();
    return sheet;
}

// A milling feature of the type with two sheets of its own and a depth.
template <class Feature>
Feature* WithSheets(bool bsurface, int side, double depth) {
    auto* feature = new Feature;
    feature->SetTopProfileSheet(SideSheet(bsurface, side));
    feature->SetBottomProfileSheet(SideSheet(bsurface, (side + 1) % 4));
    feature->SetMaxDepth(depth);
    return feature;
}

struct Measure {
    double depth;
    QVPosition top, bottom;
};

Measure MeasureOf(CMfgMillingFeature* f) {
    Measure m{f->GetMaxDepth(), QVPosition(), QVPosition()};
    f->GetTopProfilePosition(m.top);
    f->GetBottomProfilePosition(m.bottom);
    return m;
}

void ExpectScaled(const Measure& before, CMfgMillingFeature* f, double factor, const char* what) {
    const Measure after = MeasureOf(f);
    auto near = [](double expected, double actual) {
        return std::fabs(actual - expected) <= 1e-12 * std::max(1.0, std::fabs(expected));
    };
    EXPECT_TRUE(near(before.depth * factor, after.depth)) << what << " depth " << after.depth;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(near(before.top.get_coords()[i] * factor, after.top.get_coords()[i])) << what << " top " << i;
        EXPECT_TRUE(near(before.bottom.get_coords()[i] * factor, after.bottom.get_coords()[i])) << what << " bottom " << i;
    }
}

}  // namespace

// A pocket with an island (which has an island of its own) heads a chain of a slot; a boss heads a
// chain that runs back into itself and is also listed behind it. Scaling by 2 and by 0.5 scales
// every depth and profile position once, analytic sheets and B-surface sheets alike; ScaleFeature
// on the pocket alone takes its islands and its successor with it.
TEST(FeatureScalingTest, PocketIslandsAndChainsAreScaledOnce) {
    miltest::StartKernel();
    const char* names[] = {"pocket", "island", "inner island", "slot", "boss", "looped successor"};
    for (bool bsurface : {false, true}) {
        for (double factor : {2.0, 0.5}) {
            for (int whole : {1, 0}) {
                auto* pocket = WithSheets<CMfgPocketFeature>(bsurface, 0, 7.0);
                auto* island = WithSheets<CMfgBossFeature>(bsurface, 1, 3.0);
                auto* inner = WithSheets<CMfgPocketFeature>(bsurface, 2, 1.5);
                auto* slot = WithSheets<CMfgSlotFeature>(bsurface, 3, 2.5);
                auto* boss = WithSheets<CMfgBossFeature>(bsurface, 0, 4.0);
                auto* second = WithSheets<CMfgBossFeature>(bsurface, 1, 5.0);
                ASSERT_EQ(pocket->AddIsland(island), 1);
                ASSERT_EQ(island->AddIsland(inner), 1);
                pocket->SetNextFeature(slot);
                boss->SetNextFeature(second);
                second->SetNextFeature(boss);  // a chain that loops
                CMfgMillingFeature* all[] = {pocket, island, inner, slot, boss, second};
                std::vector<Measure> before;
                for (CMfgMillingFeature* f : all) before.push_back(MeasureOf(f));

                if (whole) {
                    CMfgPtrList list;
                    for (CMfgFeature* f : std::initializer_list<CMfgFeature*>{pocket, island, boss, second})
                        list.AddTail(f);
                    ScaleFeatures(list, factor);
                } else {
                    CMfgFeature* head = pocket;
                    ScaleFeature(&head, factor);
                }
                for (int i = 0; i < 6; ++i) {
                    const double expected = whole || i < 4 ? factor : 1.0;
                    ExpectScaled(before[i], all[i], expected, names[i]);
                    EXPECT_EQ(all[i]->GetScaleFactor(), expected) << names[i];
                }

                second->SetNextFeature(nullptr);  // the loop would delete the boss twice
                delete boss;
                delete pocket;  // owns the slot; the islands are only listed
                delete island;
                delete inner;
            }
        }
    }
}

#include "featuremodel/QVObject.h"

TEST(QVObjectTest, ValueListIsMadeOnceOnFirstUse) {
    QVObject unused;
    EXPECT_EQ(unused.HasValueList(), 0);

    QVObject object;
    QVValueList* list = object.GetValueList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(object.GetValueList(), list);
    EXPECT_EQ(list->SetLongValue("ChainDegree", 3), 1);
    std::int64_t degree = 0;
    EXPECT_EQ(object.GetValueList()->GetLongValue("ChainDegree", &degree), 1);
    EXPECT_EQ(degree, 3);
}
