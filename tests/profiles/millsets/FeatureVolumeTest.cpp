// Feature volumes of generic milling face sets: the deletion of the feature's faces, the volume
// between the body before and after, and the roll-back of a rejected result.
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MillSetFixtures.h"
#include "ProcessFixtures.h"
#include "RegionFixtures.h"
#include "pk/api/pk.h"
#include "pk/ops/BudgetSetting.h"
#include "profiles/millsets/FeatureVolume.h"

namespace {

using millsettest::ListOf;

// What a body is made of: its faces and edges (tags in kernel order) and its volume.
struct BodyState {
    std::vector<int> faces, edges;
    double volume = 0.0;
    bool operator==(const BodyState& o) const {
        return faces == o.faces && edges == o.edges && std::abs(volume - o.volume) < 1e-6;
    }
};

BodyState StateOf(int body) {
    BodyState s;
    s.faces = mdltest::FacesOf(body);
    s.edges = mdltest::EdgesOf(body);
    QVBody(body).GetVolume(s.volume);
    return s;
}

double VolumeOf(int body) {
    double v = 0.0;
    QVBody(body).GetVolume(v);
    return v;
}

GenericMillFaceSet PocketRecord(const millsettest::PocketBlock& p, int reference) {
    GenericMillFaceSet record;
    record.SetFirstValue(reference);
    record.SetList2(ListOf({p.walls[0], p.walls[1], p.walls[2], p.walls[3]}));
    record.SetList6(ListOf({p.floor}));
    record.SetList5(ListOf({p.top}));
    return record;
}

TEST(FeatureVolume, PocketVolumeIsWhatTheDeletionAdds) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-spline copy" : "analytic");
        const int stock = processtest::Block(0, 0, 0, 10, 10, 10);
        const struct {
            const char* name;
            int reference;
            int restore;
            bool kept;
        } cases[] = {
            {"no check", 0, 0, true},
            {"inside the stock", stock, 1, true},
        };
        for (const auto& c : cases) {
            const millsettest::PocketBlock p = millsettest::MakePocketBlock(nurbs);
            QVBody body(p.body);
            int volume = 0;
            EXPECT_TRUE(
                MakeGenericMillFeatureVolume(body, PocketRecord(p, c.reference), 0, volume, c.restore))
                << c.name;
            EXPECT_NEAR(VolumeOf(body.GetTag()), 1000.0, 1e-3) << c.name;
            ASSERT_NE(volume, 0) << c.name;
            EXPECT_NEAR(VolumeOf(volume), 80.0, 1e-3) << c.name;
            QVBody(volume).DeleteBody();
        }
    }
}

TEST(FeatureVolume, RejectedVolumeLeavesTheBodyExactlyAsItWas) {
    const int far = processtest::Block(100, 0, 0, 1, 1, 1);
    const struct {
        const char* name;
        int reference;
        int sense;
    } cases[] = {
        {"no reference body", 0, 0},
        {"volume outside the reference", far, 0},
        // Deleting a pocket's faces takes nothing away: no volume to check.
        {"wrong sense gives no volume", far, 1},
    };
    for (const auto& c : cases) {
        const millsettest::PocketBlock p = millsettest::MakePocketBlock(false);
        const BodyState before = StateOf(p.body);
        QVBody body(p.body);
        int volume = 0;
        EXPECT_FALSE(MakeGenericMillFeatureVolume(body, PocketRecord(p, c.reference), c.sense, volume, 1))
            << c.name;
        EXPECT_EQ(body.GetTag(), p.body) << c.name;
        EXPECT_TRUE(StateOf(p.body) == before) << c.name;
        EXPECT_EQ(volume, 0) << c.name;
    }
    // Without the check a successful deletion stands even without a volume.
    const millsettest::PocketBlock p = millsettest::MakePocketBlock(false);
    QVBody body(p.body);
    int volume = 0;
    EXPECT_TRUE(MakeGenericMillFeatureVolume(body, PocketRecord(p, 0), 1, volume, 0));
    EXPECT_EQ(volume, 0);
    EXPECT_NEAR(VolumeOf(body.GetTag()), 1000.0, 1e-3);
}

TEST(FeatureVolume, FailedDeletionLeavesTheBodyAsItWas) {
    mdltest::StartKernel();
    const int block = processtest::MakeBlock();
    const int top = processtest::FaceWithNormal(block, 0, 0, 1);
    const millsettest::PocketBlock p = millsettest::MakePocketBlock(false);
    const int sphere = regiontest::MakeSphere();
    const millsettest::BlindHoleBlock hole = millsettest::MakeBlindHoleBlock(false);
    const struct {
        const char* name;
        int body;
        std::vector<int> faces;
    } cases[] = {
        {"face without loops", sphere, mdltest::FacesOf(sphere)},
        // The walls around the top run on upwards: nothing closes the body again.
        {"top face of a block", block, {top}},
        {"every face of the pocket block", p.body, mdltest::FacesOf(p.body)},
        {"no faces", block, {}},
    };
    for (const auto& c : cases) {
        const BodyState before = StateOf(c.body);
        GenericMillFaceSet record;
        record.SetList2(ListOf(c.faces));
        QVBody body(c.body);
        int volume = 0;
        EXPECT_FALSE(MakeGenericMillFeatureVolume(body, record, 1, volume, 0)) << c.name;
        EXPECT_TRUE(StateOf(c.body) == before) << c.name;
        EXPECT_EQ(volume, 0) << c.name;
    }
    // The floor of a blind hole, bounded by one closed edge: the wall runs on through the block,
    // and the slug below the floor is what the deletion takes away.
    {
        GenericMillFaceSet floor;
        floor.SetList2(ListOf({hole.floor}));
        QVBody holeBody(hole.body);
        int slug = 0;
        EXPECT_TRUE(MakeGenericMillFeatureVolume(holeBody, floor, 1, slug, 0));
        ASSERT_NE(slug, 0);
        EXPECT_NEAR(VolumeOf(slug), 20.0 * std::numbers::pi, 1e-3);
        EXPECT_NEAR(VolumeOf(holeBody.GetTag()), 1000.0 - 40.0 * std::numbers::pi, 1e-3);
        QVBody(slug).DeleteBody();
    }
    // A face at a non-manifold edge of a sheet: whether or not the deletion goes through, the
    // check against a missing reference body rejects it and the sheet stays as it was.
    const regiontest::NonManifoldSheet sheet = regiontest::MakeNonManifoldSheet();
    const BodyState before = StateOf(sheet.body);
    GenericMillFaceSet record;
    record.SetList2(ListOf({sheet.faces[0]}));
    QVBody body(sheet.body);
    int volume = 0;
    EXPECT_FALSE(MakeGenericMillFeatureVolume(body, record, 1, volume, 1));
    EXPECT_TRUE(StateOf(sheet.body) == before);
    EXPECT_EQ(volume, 0);
}

TEST(FeatureVolume, DifferenceOfTwoBodies) {
    mdltest::StartKernel();
    const int block = processtest::Block(0, 0, 0, 10, 10, 10);
    const int bar = processtest::Block(0, 0, -1, 2, 12, 12);
    const int small = processtest::Block(0, 0, 0, 10, 10, 5);
    const BodyState blockBefore = StateOf(block);

    int volume = 0;
    // Old minus new, and new minus old.
    ASSERT_EQ(BodyDifferenceVolume(&block, &small, 1, volume, nullptr), 1);
    EXPECT_NEAR(VolumeOf(volume), 500.0, 1e-3);
    QVBody(volume).DeleteBody();
    volume = 0;
    ASSERT_EQ(BodyDifferenceVolume(&small, &block, 0, volume, nullptr), 1);
    EXPECT_NEAR(VolumeOf(volume), 500.0, 1e-3);
    QVBody(volume).DeleteBody();

    // The bar through the middle leaves two pieces: no volume; the pieces go to the list or away.
    volume = 0;
    AqvLinkList<int> pieces;
    EXPECT_EQ(BodyDifferenceVolume(&block, &bar, 1, volume, &pieces), 0);
    EXPECT_EQ(volume, 0);
    ASSERT_EQ(pieces.num_entry(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(VolumeOf(pieces[i]), 400.0, 1e-3);
        QVBody(pieces[i]).DeleteBody();
    }
    EXPECT_EQ(BodyDifferenceVolume(&block, &bar, 1, volume, nullptr), 0);
    EXPECT_EQ(volume, 0);

    const int none = 0;
    EXPECT_EQ(BodyDifferenceVolume(&none, &block, 1, volume, nullptr), 0);
    EXPECT_EQ(BodyDifferenceVolume(&block, &small, 2, volume, nullptr), 0);
    EXPECT_TRUE(StateOf(block) == blockBefore);
    EXPECT_TRUE(MDLIsEntity(bar));

    EXPECT_EQ(BodyContainsBody(&block, &small), 1);
    EXPECT_EQ(BodyContainsBody(&small, &block), 0);
    EXPECT_EQ(BodyContainsBody(&none, &block), 0);
    EXPECT_EQ(BodyContainsBody(&block, &none), 0);
}

int PartCount() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    EXPECT_EQ(PK_SESSION_ask_parts(&n, &parts), PK_ERROR_no_errors);
    PK_MEMORY_free(parts);
    return n;
}

// The booleans of a feature volume cut off by a spent operation budget: the difference fails and the
// feature volume is rejected, every body stays as it was and no body is left behind; with the budget
// ample both go through.
TEST(FeatureVolume, BooleansCutOffByTheBudgetLeaveEveryBodyAsItWas) {
    mdltest::StartKernel();
    const int stock = processtest::Block(0, 0, 0, 10, 10, 10);
    const int block = processtest::Block(0, 0, 0, 10, 10, 10);
    const int small = processtest::Block(0, 0, 0, 10, 10, 5);
    const millsettest::PocketBlock p = millsettest::MakePocketBlock(false);
    const BodyState blockBefore = StateOf(block), smallBefore = StateOf(small), pocketBefore = StateOf(p.body);
    const int parts = PartCount();
    const long fired = kivu::pk::ops::OperationBudgetsFired();
    kivu::pk::ops::SetOperationBudgetLog([](const std::string&) {});
    int difference = 0, feature = 0;
    bool accepted = true;
    int done = -1;
    {
        kivu::pk::ops::ScopedOperationBudget spent(1e-9);
        done = BodyDifferenceVolume(&block, &small, 1, difference, nullptr);
        QVBody body(p.body);
        accepted = MakeGenericMillFeatureVolume(body, PocketRecord(p, stock), 0, feature, 1);
        EXPECT_EQ(body.GetTag(), p.body);
    }
    kivu::pk::ops::SetOperationBudgetLog({});
    EXPECT_GT(kivu::pk::ops::OperationBudgetsFired(), fired);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(difference, 0);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(feature, 0);
    EXPECT_TRUE(StateOf(block) == blockBefore);
    EXPECT_TRUE(StateOf(small) == smallBefore);
    EXPECT_TRUE(StateOf(p.body) == pocketBefore);
    EXPECT_EQ(QVBody(p.body).IsClean(), 1);
    EXPECT_EQ(PartCount(), parts);

    ASSERT_EQ(BodyDifferenceVolume(&block, &small, 1, difference, nullptr), 1);
    EXPECT_NEAR(VolumeOf(difference), 500.0, 1e-3);
    QVBody(difference).DeleteBody();
    QVBody body(p.body);
    EXPECT_TRUE(MakeGenericMillFeatureVolume(body, PocketRecord(p, stock), 0, feature, 1));
    ASSERT_NE(feature, 0);
    EXPECT_NEAR(VolumeOf(feature), 80.0, 1e-3);
    QVBody(feature).DeleteBody();
}

} // namespace
