// The grouper's island passes that measure the part: island tops against ancestor bases, and
// floor offsets of islands that hang below an island. Features name the faces of one block.
#include <gtest/gtest.h>

#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "ProcessFixtures.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgShape.h"
#include "process/CMfgRecognitionOptions.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"

namespace {

using processtest::List;

// Drives the grouper's island passes on features that borrow the faces of one block. SetUp picks
// the block's top, bottom and +x side face; Feature<T>() then builds a milling feature with an
// axis and a depth and records it in owned, so a test only has to wire up faces, parents and
// islands. The block is 10 high, which the floor offsets expected below depend on.
class IslandNesting : public ::testing::Test {
protected:
    void SetUp() override {
        body = processtest::MakeBlock();
        top = processtest::FaceWithNormal(body, 0, 0, 1);
        bottom = processtest::FaceWithNormal(body, 0, 0, -1);
        side = processtest::FaceWithNormal(body, 1, 0, 0);
        ASSERT_TRUE(top && bottom && side);
        all = processtest::Faces(body);
    }
    // dz gives the direction along z: 1 points the feature up, -1 down. The feature is recorded
    // for TearDown, so tests leave its deletion to the fixture.
    template <class T>
    T* Feature(double dz, double depth) {
        T* f = new T;
        f->SetCategory(2);
        const double axis[3] = {0, 0, dz};
        f->SetAxis(axis);
        f->SetMaxDepth(depth);
        owned.push_back(f);
        return f;
    }
    void TearDown() override {
        // Runs backwards, so an island made after its holder goes before it. The live check keeps
        // a feature from being deleted a second time if a pass or another deletion has already
        // removed it.
        for (auto it = owned.rbegin(); it != owned.rend(); ++it)
            if (CMfgFeature::IsLiveFeature(*it)) delete *it;
    }
    static int IsIslandOf(CMfgMillingFeature* island, CMfgMillingFeature* holder) {
        CMfgPtrList islands;
        holder->GetIslandList(islands);
        return islands.Find(island) ? 1 : 0;
    }

    int body = 0, top = 0, bottom = 0, side = 0;
    std::vector<int> all;
    std::vector<CMfgFeature*> owned;
};

// Chain under test: ancestor (depth 10) > pocket (depth 2) > island pointing the other way. The
// island is adopted when it is deeper than its pocket, 5 against 2, and its top lies within the
// box of the ancestor's faces. With depth 1 the first condition fails, with only the top face
// listed the second one does.
TEST_F(IslandNesting, AnIslandBelowTheAncestorsBaseBecomesItsIsland) {
    struct Case {
        const char* name;
        double islandDepth;
        bool wholeBlock;  // the ancestor's faces box the island's top
        bool adopted;
    } cases[] = {
        {"inside and below", 5.0, true, true},
        {"shallower than its pocket", 1.0, true, false},
        {"outside the ancestor's faces", 5.0, false, false},
    };
    for (const Case& c : cases) {
        // The ancestor points up; its base is the top edge of its side face.
        auto* ancestor = Feature<CMfgPocketFeature>(1, 10.0);
        AQVList<int> faces;
        if (c.wholeBlock) {
            for (int f : all) faces.Append(f);
        } else {
            // The box of the top face alone is flat at the block's top, while the island's top
            // lies on the bottom face 10 below it.
            faces.Append(top);
        }
        ancestor->SetCSFs(faces);
        ancestor->SetFaceIds5(List({side}));
        auto* pocket = Feature<CMfgPocketFeature>(1, 2.0);
        pocket->AddParentFeature(ancestor, 2);
        ancestor->AddChildFeature(pocket);
        // The island points down; its top is on the block's bottom face.
        auto* island = Feature<CMfgBossFeature>(-1, c.islandDepth);
        island->SetFaceIds5(List({bottom}));
        // The island called sharing gets the same number below, which puts both on one floor. When
        // this island is adopted, the ancestor is expected to drop the other.
        island->SetCEFs(List({900}));
        pocket->AddIsland(island);
        island->AddParentFeature(pocket, 2);
        // An island of the ancestor on the same floor.
        auto* sharing = Feature<CMfgBossFeature>(1, 1.0);
        sharing->SetCEFs(List({900}));
        ancestor->AddIsland(sharing);
        sharing->AddParentFeature(ancestor, 1);

        CMfgPtrList features;
        // The islands are left out of the list: the pass has to reach them through the features
        // that hold them.
        features.AddTail(ancestor);
        features.AddTail(pocket);
        CMfgFeatureGrouper grouper;
        grouper.NestIslandParents(features);
        int code = -1;
        EXPECT_EQ(IsIslandOf(island, ancestor) == 1, c.adopted) << c.name;
        EXPECT_EQ(island->GetParentRelation(ancestor, code) == 1, c.adopted) << c.name;
        // code starts at -1, so the expected 0 shows that a lookup without a match writes to it as
        // well.
        EXPECT_EQ(code, c.adopted ? 2 : 0) << c.name;
        EXPECT_EQ(IsIslandOf(sharing, ancestor) == 0, c.adopted) << c.name;
        // Adoption adds a holder and does not move the island: its own pocket keeps it in all
        // three cases.
        EXPECT_EQ(IsIslandOf(island, pocket), 1) << c.name;
    }
}

// Nesting under test: outer > island > inner > hanging. The floors of inner and hanging are the
// block's top and bottom, 10 apart. The hanging island is linked to outer when it points against
// the pockets and that offset exceeds inner's depth: 10 > 1 links, 10 < 20 does not.
TEST_F(IslandNesting, OpposedDeeperIslandsGoToTheOuterPocket) {
    struct Case {
        const char* name;
        double innerDepth;
        double hangingDirection;
        bool linked;
    } cases[] = {
        {"floor farther than the depth", 1.0, -1, true},
        {"floor within the depth", 20.0, -1, false},
        {"pointing the same way", 1.0, 1, false},
    };
    for (const Case& c : cases) {
        auto* outer = Feature<CMfgPocketFeature>(1, 3.0);
        auto* island = Feature<CMfgBossFeature>(1, 3.0);
        outer->AddIsland(island);
        island->AddParentFeature(outer, 2);
        // A pocket in the island's top, with an island of its own hanging from the block's bottom.
        auto* inner = Feature<CMfgPocketFeature>(1, c.innerDepth);
        inner->SetCEFs(List({top}));
        island->AddChildFeature(inner);
        inner->AddParentFeature(island, 2);
        auto* hanging = Feature<CMfgBossFeature>(c.hangingDirection, 30.0);
        hanging->SetCEFs(List({bottom}));
        inner->AddIsland(hanging);
        hanging->AddParentFeature(inner, 2);

        CMfgPtrList features;
        // Only the outermost pocket is listed; the pass has to walk down through islands and
        // children to find the hanging one.
        features.AddTail(outer);
        CMfgFeatureGrouper grouper;
        // The offset is 10 in all three cases: hanging, with depth 30, is deeper than inner, so
        // the distance between the floors is measured and neither depth is returned.
        EXPECT_NEAR(grouper.GetFloorOffset(inner, hanging), c.innerDepth > 30.0 ? 30.0 : 10.0, 1e-9) << c.name;
        grouper.LinkOpposedIslands(features);
        EXPECT_EQ(IsIslandOf(hanging, outer) == 1, c.linked) << c.name;
        int code = -1;
        EXPECT_EQ(hanging->GetParentRelation(outer, code) == 1, c.linked) << c.name;
    }
}

// The order of the arguments matters. A distance between floors is measured only when the second
// feature is the deeper one and both have a floor; otherwise the second feature's depth comes
// back, and a null first feature gives 0.
TEST_F(IslandNesting, FloorOffsetFallsBackToTheDepth) {
    auto* deep = Feature<CMfgPocketFeature>(1, 8.0);
    auto* shallow = Feature<CMfgBossFeature>(1, 2.0);
    deep->SetCEFs(List({top}));
    shallow->SetCEFs(List({bottom}));
    CMfgFeatureGrouper grouper;
    EXPECT_EQ(grouper.GetFloorOffset(deep, shallow), 2.0);  // the first is the deeper one
    EXPECT_EQ(grouper.GetFloorOffset(nullptr, shallow), 0.0);
    auto* bare = Feature<CMfgPocketFeature>(1, 9.0);
    // The second feature is the deeper one here, 9 against 2, so it is the missing floor that
    // leads to its depth.
    EXPECT_EQ(grouper.GetFloorOffset(shallow, bare), 9.0);  // no floor
}

}  // namespace

namespace {

// A block of the given size whose base is centred at (x, y, z).
int Block(double size, double x, double y, double z) {
    // The kernel has to be running before the PK call below.
    mdltest::StartKernel();
    PK_AXIS2_sf_t basis{};
    basis.location = {x, y, z};
    basis.axis = {0.0, 0.0, 1.0};
    basis.ref_direction = {1.0, 0.0, 0.0};
    PK_BODY_t body = 0;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void. If the call fails, the test is marked as failed and goes on with the tag it has.
    EXPECT_EQ(PK_BODY_create_solid_block(size, size, size, &basis, &body), PK_ERROR_no_errors);
    return body;
}

// Up and Down pick a block's face by its outward normal: for Block(10, 0, 0, 0) they lie at z = 10
// and z = 0.
int Up(int body) { return processtest::FaceWithNormal(body, 0, 0, 1); }
int Down(int body) { return processtest::FaceWithNormal(body, 0, 0, -1); }

// A blind pocket or slot X from z = 10 to z = 20: floor and bottom profile on the top of one block,
// top profile on the top of the block above it.
class IslandCheck : public IslandNesting {
protected:
    // The two stacked blocks serve only as sources of faces: the lower one ends at z = 10, the
    // upper one at z = 20, which agrees with the depth of 10 given to the feature.
    template <class T>
    T* BlindFeature() {
        const int lower = Block(10, 0, 0, 0);
        const int upper = Block(10, 0, 0, 10);
        T* x = Feature<T>(1, 10.0);
        x->SetEndType(1);
        x->SetCEFs(List({Up(lower)}));
        x->SetBottomProfileSheet(CreateFaceSheetBody(QVFace(Up(lower))).GetTag());
        x->SetTopProfileSheet(CreateFaceSheetBody(QVFace(Up(upper))).GetTag());
        return x;
    }
    // A boss on a block of size 2 based at height z (x offset dx).
    CMfgBossFeature* Boss(double z, double dx = 0.0) {
        // With z = 12 the boss spans 12 to 14, inside the range of BlindFeature(); with z = 25 it
        // starts 5 above that feature's top. dx = 30 puts it at x = 29 to 31, clear of the blocks,
        // which end at x = 5.
        const int block = Block(2, dx, 0, z);
        auto* boss = Feature<CMfgBossFeature>(1, 2.0);
        AQVList<int> faces;
        for (int f : processtest::Faces(block)) faces.Append(f);
        boss->SetCSFs(faces);
        boss->SetCEFs(List({Down(block)}));
        boss->SetFaceIds5(List({Up(block)}));
        return boss;
    }
};

// Starting from an island inside the pocket, the cases change the draft type, the height and the
// kind of ancestor. At z = 25 the boss is above the top at 20: a pocket refuses it, while a slot
// of depth 10 still takes it, since its reach is ten depths.
TEST_F(IslandCheck, AnIslandInsideABlindAncestorBecomesItsIsland) {
    struct Case {
        const char* name;
        bool slot;
        double z;
        int draftType;
        bool adopted;
    } cases[] = {
        {"inside the pocket", false, 12.0, 1, true},
        {"island without draft type", false, 12.0, 0, false},
        {"above the pocket's top", false, 25.0, 1, false},
        {"above the slot's top, within ten depths", true, 25.0, 1, true},
    };
    for (const Case& c : cases) {
        // Slot and pocket pointers have no common type for the conditional operator, so one side
        // is cast to the base class and the other converts to it.
        CMfgMillingFeature* x = c.slot ? static_cast<CMfgMillingFeature*>(BlindFeature<CMfgSlotFeature>())
                                       : BlindFeature<CMfgPocketFeature>();
        auto* pocket = Feature<CMfgPocketFeature>(1, 2.0);
        pocket->AddParentFeature(x, 1);
        x->AddChildFeature(pocket);
        CMfgBossFeature* island = Boss(c.z);
        island->SetDraftType(c.draftType);
        pocket->AddIsland(island);
        island->AddParentFeature(pocket, 2);
        CMfgPtrList features;
        features.AddTail(x);
        features.AddTail(pocket);
        CMfgFeatureGrouper grouper;
        grouper.CheckIslandParents(features);
        EXPECT_EQ(IsIslandOf(island, x) == 1, c.adopted) << c.name;
        int code = -1;
        island->GetParentRelation(x, code);
        EXPECT_EQ(code, c.adopted ? 2 : 0) << c.name;
        // The check mode must not stay switched on after the pass has returned.
        EXPECT_EQ(grouper.IsIslandCheckMode(), 0);
    }
}

// Both bosses start as entries of the list without a parent. The one that is adopted is then held
// by the ancestor and leaves the list; the one beside it stays listed.
TEST_F(IslandCheck, AFreeBossInsideABlindAncestorLeavesTheList) {
    auto* x = BlindFeature<CMfgPocketFeature>();
    auto* pocket = Feature<CMfgPocketFeature>(1, 2.0);
    pocket->AddParentFeature(x, 2);
    x->AddChildFeature(pocket);
    CMfgBossFeature* inside = Boss(12.0);
    CMfgBossFeature* outside = Boss(12.0, 30.0);  // beside the ancestor
    CMfgPtrList features;
    for (CMfgFeature* f : std::vector<CMfgFeature*>{x, pocket, inside, outside}) features.AddTail(f);
    CMfgFeatureGrouper grouper;
    grouper.CheckIslandParents(features);
    EXPECT_EQ(IsIslandOf(inside, x), 1);
    EXPECT_FALSE(features.Find(inside));
    EXPECT_EQ(IsIslandOf(outside, x), 0);
    EXPECT_TRUE(features.Find(outside));
}

// The pass ends by measuring each open slot with islands from its floor to its far face again;
// other slots keep their depths.
TEST_F(IslandCheck, OpenSlotsWithIslandsAreMeasuredAgain) {
    // The tops of the two blocks lie at z = 10 and z = 26, so the measured depth is 16 in place of
    // the 3 the slot starts with.
    const int lower = Block(10, 0, 0, 0);
    const int upper = Block(10, 0, 0, 16);
    struct Case {
        const char* name;
        int openWithIslands;
        double depth;
    } cases[] = {{"open slot with islands", 1, 16.0}, {"other slot", 0, 3.0}};
    for (const Case& c : cases) {
        auto* slot = Feature<CMfgSlotFeature>(1, 3.0);
        // The flag alone selects the slot for measuring: no island is attached in either case.
        slot->SetOpenSlotWithIslands(c.openWithIslands);
        slot->SetCEFs(List({Up(lower)}));
        slot->SetFaceIds6(List({Up(upper)}));
        CMfgPtrList features;
        features.AddTail(slot);
        CMfgFeatureGrouper grouper;
        grouper.CheckIslandParents(features);
        EXPECT_NEAR(slot->GetMaxDepth(), c.depth, 1e-9) << c.name;
    }
}

// The second face supplies the plane and the direction. The face at z = 12 is above the upward
// plane at z = 10, and the face at z = 10 is above the downward plane at z = 12. Lying in the
// plane does not count as above.
TEST_F(IslandCheck, AboveThePlaneMeansAlongItsNormal) {
    const int lower = Block(10, 0, 0, 0);
    const int upper = Block(2, 0, 0, 12);
    CMfgFeatureGrouper grouper;
    EXPECT_EQ(grouper.IsAboveFacePlane(Down(upper), Up(lower)), 1);
    EXPECT_EQ(grouper.IsAboveFacePlane(Up(lower), Down(upper)), 1);  // that plane's normal points down
    EXPECT_EQ(grouper.IsAboveFacePlane(Down(lower), Up(lower)), 0);  // below
    EXPECT_EQ(grouper.IsAboveFacePlane(Up(lower), Up(lower)), 0);    // in the plane
}

}  // namespace

namespace {

TEST_F(IslandNesting, FaceSetCompletionFillsInMissingOutlineShapes) {
    auto* pocket = Feature<CMfgPocketFeature>(1, 2.0);
    // The feature stores the kernel tag of the sheet, so the sheet has to outlive the temporary
    // QVBody that made it.
    pocket->SetBottomProfileSheet(CreateFaceSheetBody(QVFace(top)).GetTag());
    auto* boss = Feature<CMfgBossFeature>(1, 2.0);
    boss->SetTopProfileSheet(CreateFaceSheetBody(QVFace(bottom)).GetTag());
    // The boss also has a top sheet, so a shape could be derived for it. Comparing pointers at the
    // end shows that the stored object itself was kept and not replaced by an equal one.
    CMfgShape* kept = new CMfgCircleShape(3.0);
    boss->SetTopShape(kept);
    CMfgPtrList features;
    features.AddTail(pocket);
    features.AddTail(boss);
    CMfgRecognitionOptions options;
    CMfgFeatureGrouper grouper(&options);
    grouper.CompleteMillingFaceSets(features);
    ASSERT_NE(pocket->GetBottomShape(), nullptr);
    EXPECT_EQ(pocket->GetBottomShape()->GetKind(), 1);  // the square sheet is a rectangle
    EXPECT_EQ(pocket->GetTopShape(), nullptr);          // no top sheet
    EXPECT_EQ(boss->GetTopShape(), kept);               // a stored shape stays
}

}  // namespace
