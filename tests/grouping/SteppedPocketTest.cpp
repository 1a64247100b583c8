// Stepped pockets with a test mapper: the parent's outline and depth move into its deepest step,
// the ledge the mapper makes takes the parent's place, and a merge that fails changes nothing.
#include <gtest/gtest.h>

#include <vector>

#include "GroupingFixtures.h"
#include "ProcessFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "grouping/CMfgFeatureGrouper.h"

namespace {

using groupingtest::RectSheet;
using groupingtest::RectTopFace;
using groupingtest::TestMapper;
using processtest::Items;
using processtest::List;

// Each test builds a parent pocket and its steps from flat rectangular sheets, runs the grouper
// once over them and reads the features back. The mapper's answer is a single ledge pocket steered
// by ledgeMapped and ledgeX0, so a test that needs other values sets them before Run.
class SteppedPockets : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda holds this, not copies, so ledgeMapped and ledgeX0 are read when the grouper
        // calls the mapper and may change between two runs of one test. Returning 0 with the
        // output list untouched means that nothing was mapped.
        mapper.maker = [this](const AQVList<int>&, CMfgPtrList& out, int) {
            if (!ledgeMapped) return 0;
            auto* l = new CMfgPocketFeature;
            l->SetCategory(2);
            // The ledge's outline at the step's floor level, 4 wide from ledgeX0 (beside the step
            // by default).
            l->SetBottomProfileSheet(RectSheet(ledgeX0, ledgeX0 + 4, -3, 3, 5));
            // By default the ledge spans x in [-3, 1] and touches a step over [1, 3] along x = 1.
            // That shared edge lets the two outlines unite into one that is 6 wide.
            l->SetTopProfileSheet(RectSheet(ledgeX0, ledgeX0 + 4, -3, 3, 8));
            // This wall belongs to neither the parent nor a step, so a merged step that lists 801
            // to 803 shows that its walls came from the parent and not from the ledge.
            l->SetCSFs(List({901}));
            ledges.push_back(l);
            out.AddTail(l);
            return 1;
        };
    }
    void TearDown() override {
        // A run deletes the features it merges away while their pointers stay in these vectors, so
        // a delete without the check would free them a second time.
        for (CMfgFeature* f : owned)
            if (CMfgFeature::IsLiveFeature(f)) delete f;
        for (CMfgFeature* f : ledges)
            if (CMfgFeature::IsLiveFeature(f)) delete f;
    }
    // The upper pocket: 6 x 6, floor at 8 over x in [-3, 1], top at 10, depth 2.
    CMfgPocketFeature* Parent() {
        auto* p = Milling<CMfgPocketFeature>(-3, 3, 8, 10, 2.0);
        // The floor face stops at x = 1 although the outline runs on to 3; the gap from 1 to 3 is
        // where the steps go down.
        p->SetCEFs(List({RectTopFace(-3, 1, -3, 3, 8)}));
        // The end face lies at the parent's top. A merged step takes it over, and without it the
        // merge fails, as the failure test shows.
        p->SetSEFs(List({RectTopFace(-3, 3, -3, 3, 10)}));
        p->SetCSFs(List({801, 802, 803}));
        return p;
    }
    // A step of the parent: x in [x0, x1], floor at 5, top at 8, depth 3.
    CMfgPocketFeature* Step(CMfgFeature* parent, double x0, double x1, int endType = 1) {
        // The step's top is the parent's floor level, 8, so the two depths add up: 3 for the step
        // and 2 for the parent give 5 after a merge.
        auto* t = Milling<CMfgPocketFeature>(x0, x1, 5, 8, 3.0);
        t->SetEndType(endType);
        t->SetCEFs(List({RectTopFace(x0, x1, -3, 3, 5)}));
        // The three face lists have different tags so that a test can tell them apart afterwards:
        // in a merge 811 is replaced by the parent's walls, while 812 and 813 disappear.
        t->SetCSFs(List({811}));
        t->SetSSFs(List({812}));
        t->SetVSFs(List({813}));
        // The link is entered on both features, with relation code 2 on the child's side. A failed
        // merge must leave this relation in place.
        t->AddParentFeature(parent, 2);
        parent->AddChildFeature(t);
        return t;
    }
    // Builds a blind feature along +z whose outlines are 6 deep in y. The depth is not computed
    // from the heights, so a caller must pass top minus floor itself, as in 10 - 8 = 2. The
    // feature is entered in owned at once, which leaves its deletion to TearDown.
    template <class T>
    T* Milling(double x0, double x1, double floor, double top, double depth) {
        auto* f = new T;
        owned.push_back(f);
        f->SetCategory(2);
        // End type 1 is blind; tests that need a through feature set 3.
        f->SetEndType(1);
        f->SetMaxDepth(depth);
        const double axis[3] = {0, 0, 1};
        f->SetAxis(axis);
        f->SetBottomProfileSheet(RectSheet(x0, x1, -3, 3, floor));
        f->SetTopProfileSheet(RectSheet(x0, x1, -3, 3, top));
        return f;
    }
    static double Width(int sheet) {
        const QVBox box = QVBody(sheet).GetBox();
        return box.high().x() - box.low().x();
    }
    // The sheets are flat and level, so the low corner of the box gives their height.
    static double Height(int sheet) { return QVBody(sheet).GetBox().low().z(); }
    // Copied in list order, so a comparison with a vector also checks the order and any
    // duplicates.
    static std::vector<int> Walls(CMfgMillingFeature* m) {
        AQVList<int> l;
        m->GetCSFs(l);
        return Items(l);
    }
    // A fresh grouper is used for each run, so nothing carries over from an earlier case but the
    // mapper's records. The list is edited in place: merged features leave it and a ledge may
    // enter it.
    void Run(CMfgPtrList& features) {
        CMfgFeatureGrouper grouper;
        grouper.SetMapper(&mapper);
        grouper.RemapSteppedPockets(1, features, options);
    }

    CMfgRecognitionOptions options;
    TestMapper mapper;
    std::vector<CMfgFeature*> owned, ledges;
    int ledgeMapped = 1;
    double ledgeX0 = -3;
};

TEST_F(SteppedPockets, OneBlindStepTakesTheParentsOutlineAndDepth) {
    CMfgPocketFeature* P = Parent();
    CMfgPocketFeature* T = Step(P, 1, 3);
    CMfgPtrList features;
    features.AddTail(P);
    features.AddTail(T);
    Run(features);

    // One stepped parent means one request to the mapper. The assertions here stop the test early
    // because ledges[0] is read below.
    ASSERT_EQ(mapper.calls.size(), 1u);
    ASSERT_FALSE(CMfgFeature::IsLiveFeature(P));
    ASSERT_EQ(ledges.size(), 1u);
    CMfgFeature* L = ledges[0];
    // The parent leaves the list and the ledge enters it: 2 - 1 + 1 = 2.
    EXPECT_EQ(features.GetCount(), 2);
    EXPECT_TRUE(features.Find(T));
    EXPECT_TRUE(features.Find(L));
    // The depth now runs from the parent's top at 10 to the step's floor at 5.
    EXPECT_DOUBLE_EQ(T->GetMaxDepth(), 5.0);
    EXPECT_EQ(Walls(T), (std::vector<int>{801, 802, 803}));
    AQVList<int> ssf, vsf;
    T->GetSSFs(ssf);
    T->GetVSFs(vsf);
    EXPECT_EQ(ssf.GetCount(), 0);
    EXPECT_EQ(vsf.GetCount(), 0);
    // One outline over the ledge and the step, at the step's floor and at the parent's top.
    EXPECT_NEAR(Width(T->GetBottomProfileSheet()), 6.0, 1e-6);
    EXPECT_NEAR(Height(T->GetBottomProfileSheet()), 5.0, 1e-6);
    EXPECT_NEAR(Width(T->GetTopProfileSheet()), 6.0, 1e-6);
    EXPECT_NEAR(Height(T->GetTopProfileSheet()), 10.0, 1e-6);
    CMfgPtrList parents;
    // The ledge takes the parent's place in the list but does not become a parent of the step.
    EXPECT_EQ(T->GetParentFeatures(parents), 0);
}

TEST_F(SteppedPockets, AThroughStepHoldsTheLedgeAsItsIsland) {
    CMfgPocketFeature* P = Parent();
    CMfgPocketFeature* T = Step(P, 1, 3, 3);
    AQVList<int> pFloor, pEnd;
    P->GetCEFs(pFloor);
    P->GetSEFs(pEnd);
    const int opening = RectTopFace(1, 3, -3, 3, 0);  // where the step leaves the part
    // A through step has two end faces, the parent's floor in which it opens and the face where it
    // leaves the part. The merge must exchange the first and keep the second.
    T->SetSEFs(List({pFloor[0], opening}));
    CMfgPtrList features;
    features.AddTail(P);
    features.AddTail(T);
    Run(features);
    ASSERT_EQ(ledges.size(), 1u);
    ASSERT_EQ(mapper.throughFlags, (std::vector<int>{1}));
    CMfgFeature* L = ledges[0];
    EXPECT_FALSE(CMfgFeature::IsLiveFeature(P));
    // Here the ledge is reached through the step's island list and not through the feature list,
    // so just the step remains.
    EXPECT_EQ(features.GetCount(), 1);
    EXPECT_FALSE(features.Find(L));
    CMfgPtrList islands;
    T->GetIslandList(islands);
    EXPECT_TRUE(islands.Find(L));
    int code = -1;
    EXPECT_TRUE(L->GetParentRelation(T, code));
    // An island's relation to its pocket has code 0, unlike the code 2 of a stacked child.
    EXPECT_EQ(code, 0);
    AQVList<int> sef;
    T->GetSEFs(sef);
    // The parent's floor is gone, the opening stays, and the parent's own end face follows it.
    EXPECT_EQ(Items(sef), (std::vector<int>{opening, pEnd[0]}));
}

TEST_F(SteppedPockets, AFailedMergeLeavesEveryFeatureAsItWas) {
    struct Case {
        const char* name;
        int parentWithoutEnd;  // the merged step would have no end face
        // With -30 the ledge spans [-30, -26], which leaves a gap of 27 to the step at x = 1.
        double ledgeX0;        // a ledge far from the step: the outlines cannot be united
    } cases[] = {{"no end face to measure along", 1, -3}, {"outlines that do not meet", 0, -30}};
    for (const Case& c : cases) {
        // Both records are emptied so that the checks below see this case alone.
        ledges.clear();
        mapper.calls.clear();
        ledgeX0 = c.ledgeX0;
        CMfgPocketFeature* P = Parent();
        if (c.parentWithoutEnd) P->SetSEFs(AQVList<int>());
        CMfgPocketFeature* T = Step(P, 1, 3);
        // The sheet tags are compared, not the sizes: a failed merge must leave the very same
        // sheets on the step, not equal copies.
        const int bottom = T->GetBottomProfileSheet(), top = T->GetTopProfileSheet();
        CMfgPtrList features;
        features.AddTail(P);
        features.AddTail(T);
        Run(features);
        EXPECT_EQ(mapper.calls.size(), 1u) << c.name;
        EXPECT_TRUE(CMfgFeature::IsLiveFeature(P)) << c.name;
        EXPECT_EQ(features.GetCount(), 2) << c.name;
        // A ledge that was mapped before the merge failed is deleted again and does not stay
        // behind in the list.
        for (CMfgFeature* L : ledges) EXPECT_FALSE(CMfgFeature::IsLiveFeature(L)) << c.name;
        EXPECT_DOUBLE_EQ(T->GetMaxDepth(), 3.0) << c.name;
        EXPECT_EQ(Walls(T), (std::vector<int>{811})) << c.name;
        AQVList<int> ssf, sef;
        T->GetSSFs(ssf);
        T->GetSEFs(sef);
        EXPECT_EQ(Items(ssf), (std::vector<int>{812})) << c.name;
        EXPECT_EQ(sef.GetCount(), 0) << c.name;
        EXPECT_EQ(T->GetBottomProfileSheet(), bottom) << c.name;
        EXPECT_EQ(T->GetTopProfileSheet(), top) << c.name;
        int code = -1;
        EXPECT_TRUE(T->GetParentRelation(P, code)) << c.name;
    }
}

TEST_F(SteppedPockets, TwoStepsOfEqualDepthBecomeOne) {
    CMfgPocketFeature* P = Parent();
    // Both steps have their floor at 5 and meet along x = 2. The one listed first survives and
    // takes over the other.
    CMfgPocketFeature* A = Step(P, 1, 2);
    CMfgPocketFeature* B = Step(P, 2, 3);
    ledgeX0 = -3;
    CMfgPtrList features;
    features.AddTail(P);
    features.AddTail(A);
    features.AddTail(B);
    // The floor is read before the run, because B no longer exists after it.
    AQVList<int> bFloor;
    B->GetCEFs(bFloor);
    Run(features);
    ASSERT_EQ(ledges.size(), 1u);
    EXPECT_FALSE(CMfgFeature::IsLiveFeature(P));
    EXPECT_FALSE(CMfgFeature::IsLiveFeature(B));
    EXPECT_EQ(features.GetCount(), 2);
    EXPECT_TRUE(features.Find(A));
    AQVList<int> floors;
    A->GetCEFs(floors);
    EXPECT_TRUE(floors.Find(bFloor[0]));
    EXPECT_EQ(floors.GetCount(), 2);
    // The ledge over [-3, 1] and the steps over [1, 2] and [2, 3] give one outline from -3 to 3.
    EXPECT_NEAR(Width(A->GetBottomProfileSheet()), 6.0, 1e-6);
    EXPECT_DOUBLE_EQ(A->GetMaxDepth(), 5.0);
}

TEST_F(SteppedPockets, ParentsThatAreNotSteppedStay) {
    struct Case {
        const char* name;
        // Each row sets a single flag, so a failing case points at one condition.
        int notBlind, withIsland, withParent, holeChild, twoParents, stepWithChild, noMapping;
        // With 0 calls the parent is turned down before the mapper is asked; 1 means that it
        // qualified and the mapping gave nothing.
        size_t calls;
    } cases[] = {
        {"a through parent", 1, 0, 0, 0, 0, 0, 0, 0}, {"a parent with an island", 0, 1, 0, 0, 0, 0, 0, 0},
        {"a parent with a parent", 0, 0, 1, 0, 0, 0, 0, 0}, {"a step that is a hole", 0, 0, 0, 1, 0, 0, 0, 0},
        {"a step with two parents", 0, 0, 0, 0, 1, 0, 0, 0}, {"a step with a child", 0, 0, 0, 0, 0, 1, 0, 0},
        {"the mapper finds nothing", 0, 0, 0, 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        mapper.calls.clear();
        ledges.clear();
        ledgeMapped = c.noMapping ? 0 : 1;
        CMfgPocketFeature* P = Parent();
        if (c.notBlind) P->SetEndType(3);
        CMfgPtrList features;
        features.AddTail(P);
        if (c.withIsland) {
            auto* island = new CMfgBossFeature;
            island->SetCategory(4);
            owned.push_back(island);
            P->AddIsland(island);
        }
        if (c.withParent) {
            auto* above = Milling<CMfgPocketFeature>(-3, 3, 10, 12, 2.0);
            P->AddParentFeature(above, 2);
            above->AddChildFeature(P);
        }
        if (c.holeChild) {
            // The hole is a child beside the ordinary step added below, so one child of the wrong
            // kind is enough to keep the parent as it is.
            auto* hole = new CMfgHoleChain;
            owned.push_back(hole);
            hole->AddParentFeature(P, 2);
            P->AddChildFeature(hole);
        }
        CMfgPocketFeature* T = Step(P, 1, 3);
        features.AddTail(T);
        if (c.twoParents) {
            // The second parent stands apart at x in [5, 6]; the relation alone rules the step
            // out, whatever the geometry.
            auto* other = Milling<CMfgPocketFeature>(5, 6, 8, 10, 2.0);
            T->AddParentFeature(other, 2);
            other->AddChildFeature(T);
        }
        if (c.stepWithChild) {
            auto* below = Milling<CMfgPocketFeature>(1, 2, 3, 5, 2.0);
            below->AddParentFeature(T, 2);
            T->AddChildFeature(below);
        }
        Run(features);
        EXPECT_TRUE(CMfgFeature::IsLiveFeature(P)) << c.name;
        // An unchanged depth of 3 shows that the step did not take the parent's 2 on top.
        EXPECT_DOUBLE_EQ(T->GetMaxDepth(), 3.0) << c.name;
        EXPECT_EQ(mapper.calls.size(), c.calls) << c.name;
    }
}

}  // namespace
