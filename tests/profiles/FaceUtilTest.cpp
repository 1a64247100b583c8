/*
 * Runs QVFaceUtil against small Parasolid bodies and checks both its answers and how long those
 * answers may be kept. The cached getters take a face tag, and free functions clear, store and
 * copy the caches, so that state lives outside the util object and is shared between tests. The
 * first two tests fill the caches and then either clear them or change the body under the tags.
 * The last two check pure geometry: how a face lies against a direction, and which faces are
 * gathered from seed faces. Each body has to stay alive while its tags are queried, except where a
 * dead tag is the point of the check.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ProcessFixtures.h"
#include "KernelFixtures.h"
#include "RegionFixtures.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "profiles/QVFaceUtil.h"

using processtest::FaceWithNormal;
using processtest::Items;
using processtest::List;

namespace {

// Clears all three caches before and after each test, because a fresh util does not bring fresh
// caches and a later body may get tags that an earlier test has already used.
class FaceUtil : public ::testing::Test {
protected:
    void SetUp() override { ClearAll(); }
    void TearDown() override { ClearAll(); }
    static void ClearAll() {
        aqv_clear_face_property_cache();
        aqv_clear_entity_list_cache();
        aqv_clear_entity_map_cache();
    }
    QVFaceUtil util;
};

// Sorts a copy, so two lists can be compared as sets of faces while the original order stays
// available for checks such as which face comes first.
std::vector<int> Sorted(const AQVList<int>& list) {
    std::vector<int> v = Items(list);
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(FaceUtil, CachedAnswersAreKeptUntilTheCachesAreCleared) {
    const int cylinder = processtest::MakeCylinder();
    const int top = FaceWithNormal(cylinder, 0, 0, 1);
    const int side = regiontest::CurvedFaces(cylinder)[0];
    ASSERT_TRUE(top && side);

    const QVUnitVector normal = util.GetFacePlaneNormalCached(top);
    EXPECT_NEAR(normal.z(), 1.0, 1e-12);
    // A curved face has no single plane normal, and the zero-length vector is how the getter says
    // so.
    EXPECT_EQ(util.GetFacePlaneNormalCached(side).len(), 0.0);
    const QVPosition inside = util.GetFaceInnerPointCached(top);
    EXPECT_NEAR(inside.z(), 10.0, 1e-9);
    // 25.0 is 5 squared, so the point must lie less than 5 from the z axis, strictly inside the
    // rim of the top face.
    EXPECT_LT(inside.x() * inside.x() + inside.y() * inside.y(), 25.0);
    EXPECT_EQ(util.GetFaceKindCached(side), 1);
    EXPECT_EQ(util.GetFaceSimplifiedTypeCached(top), 0);
    const QVTagList* coedges = nullptr;
    // The side face is bounded by two circular edges, one at each end, which gives the count of 2.
    EXPECT_EQ(util.GetFaceCoEdgesCached(side, coedges), 2);
    const QVTagList* again = nullptr;
    EXPECT_EQ(util.GetFaceCoEdgesCached(side, again), 2);
    EXPECT_EQ(again, coedges);  // the cached list itself
    AQVOrderedMap<int, QVPosition> points;
    points.SetAt(top, inside);
    aqv_store_entity_map_cache(points);
    AQVOrderedMap<int, QVPosition> copy;
    aqv_copy_entity_map_cache(copy);
    EXPECT_EQ(copy.GetCount(), 1);

    aqv_clear_entity_list_cache();
    // Clearing the list cache ends the use of the earlier pointer, so coedges is set again by this
    // call before anything could read through it.
    EXPECT_EQ(util.GetFaceCoEdgesCached(side, coedges), 2);
    aqv_clear_face_property_cache();
    EXPECT_NEAR(util.GetFacePlaneNormalCached(top).z(), 1.0, 1e-12);
    aqv_clear_entity_map_cache();
    // The map still holds the one entry copied earlier, so a count of 0 shows that copying an
    // empty cache also empties the destination.
    aqv_copy_entity_map_cache(copy);
    EXPECT_EQ(copy.GetCount(), 0);
    regiontest::DeleteBody(cylinder);
}

// The caches are keyed by face tag, and a tag stops naming the face it was asked about when the
// body changes: the face is deleted, its tag is handed to another face after a roll-back, or an
// operation keeps the tag on a face it changes. None of these may be answered from the cache.
TEST_F(FaceUtil, CachedAnswersFollowTheBodyTheyDescribe) {
    {
        SCOPED_TRACE("a deleted face");
        const int cylinder = processtest::MakeCylinder();
        const int top = FaceWithNormal(cylinder, 0, 0, 1);
        const int side = regiontest::CurvedFaces(cylinder)[0];
        EXPECT_NEAR(util.GetFacePlaneNormalCached(top).z(), 1.0, 1e-12);
        EXPECT_EQ(util.GetFaceKindCached(side), 1);
        const QVTagList* coedges = nullptr;
        EXPECT_EQ(util.GetFaceCoEdgesCached(side, coedges), 2);
        AQVOrderedMap<int, QVPosition> points;
        points.SetAt(top, util.GetFaceInnerPointCached(top));
        aqv_store_entity_map_cache(points);

        regiontest::DeleteBody(cylinder);
        mdltest::FailureRecorder quiet;
        // A deleted face gives the same zero-length normal as a curved one, so the normal alone
        // cannot tell the two apart; the kind can, being 5 here against 1 for the live side face.
        EXPECT_EQ(util.GetFacePlaneNormalCached(top).len(), 0.0);
        EXPECT_EQ(util.GetFaceKindCached(side), 5);
        EXPECT_EQ(util.GetFaceCoEdgesCached(side, coedges), 0);
        AQVOrderedMap<int, QVPosition> copy;
        aqv_copy_entity_map_cache(copy);
        EXPECT_EQ(copy.GetCount(), 0);
    }
    {
        SCOPED_TRACE("tags handed to other faces after a roll-back");
        PK_PARTITION_t partition = 0;
        ASSERT_EQ(PK_SESSION_ask_curr_partition(&partition), PK_ERROR_no_errors);
        // The mark has to be made before the first block, so that going back to it removes that
        // block and frees its tags for reuse.
        PK_PMARK_t mark = 0;
        ASSERT_EQ(PK_PARTITION_make_pmark(partition, &mark), PK_ERROR_no_errors);
        const int first = processtest::MakeBlock();
        const std::vector<int> before = processtest::Faces(first);
        // The results are dropped on purpose: the calls only fill the caches for tags that are
        // about to change owner.
        for (int face : before) {
            util.GetFacePlaneNormalCached(face);
            util.GetFaceInnerPointCached(face);
        }
        ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
        const int block = processtest::Block(20.0, 0.0, 0.0, 4.0, 6.0, 8.0);
        int reused = 0;
        for (int face : processtest::Faces(block)) {
            if (std::find(before.begin(), before.end(), face) == before.end()) continue;
            ++reused;
            const QVPosition inside = util.GetFaceInnerPointCached(face);
            EXPECT_EQ(IsPointOnFace(QVFace(face), inside, 0), 1) << "face " << face;
            // The second block is 4 wide about x = 20, so its lowest x is 20 - 4 / 2 = 18, and
            // 17.9 leaves a small margin.
            EXPECT_GT(inside.x(), 17.9) << "face " << face;
            const QVUnitVector cached = util.GetFacePlaneNormalCached(face);
            EXPECT_NEAR((cached - QVFace(face).GetPlaneNormal()).len(), 0.0, 1e-12) << "face " << face;
        }
        // Without at least one reused tag the loop would check nothing and still pass.
        EXPECT_GT(reused, 0);
        PK_PMARK_delete(1, &mark, nullptr, nullptr);
        regiontest::DeleteBody(block);
    }
    {
        SCOPED_TRACE("a body moved under its tags");
        // A move keeps every tag and every loop: only the positions tell the face's answers apart,
        // and an answer asked again while nothing changed must not outlive the move.
        const int block = processtest::MakeBlock();
        const int top = FaceWithNormal(block, 0, 0, 1);
        const QVPosition inside = util.GetFaceInnerPointCached(top);
        EXPECT_EQ((util.GetFaceInnerPointCached(top) - inside).len(), 0.0);
        EXPECT_EQ(util.GetFaceKindCached(top), 0);
        ASSERT_EQ(QVBody(block).Transform(GetTranslateTransf(QVVector(0.0, 0.0, 5.0))).GetStatus(), MIL_OK);
        ASSERT_EQ(FaceWithNormal(block, 0, 0, 1), top);
        const QVPosition moved = util.GetFaceInnerPointCached(top);
        EXPECT_NEAR((moved - inside).len(), 5.0, 1e-9);
        // The whole shift is 5 and its z part is also 5, so the point cannot have drifted
        // sideways.
        EXPECT_NEAR(moved.z() - inside.z(), 5.0, 1e-9);
        EXPECT_EQ(IsPointOnFace(QVFace(top), moved, 0), 1);
        regiontest::DeleteBody(block);
    }
    {
        SCOPED_TRACE("a face changed under its tag");
        const int block = processtest::MakeBlock();
        const int top = FaceWithNormal(block, 0, 0, 1);
        EXPECT_EQ(util.GetFaceInnerLoopsCached(top).num_entry(), 0);
        const QVTagList* coedges = nullptr;
        EXPECT_EQ(util.GetFaceCoEdgesCached(top, coedges), 4);
        // Asked before the cut so that an answer for the unholed face is already there to go
        // stale.
        util.GetFaceInnerPointCached(top);
        const int holed = regiontest::CutHole(block);
        ASSERT_EQ(FaceWithNormal(holed, 0, 0, 1), top);  // the cut keeps the face's tag
        EXPECT_EQ(util.GetFaceInnerLoopsCached(top).num_entry(), 1);
        // The four outer edges remain and the hole adds one circular edge in its own loop, 4 + 1 =
        // 5.
        EXPECT_EQ(util.GetFaceCoEdgesCached(top, coedges), 5);
        const QVPosition inside = util.GetFaceInnerPointCached(top);
        EXPECT_EQ(IsPointOnFace(QVFace(top), inside, 0), 1);
        EXPECT_GT(inside.x() * inside.x() + inside.y() * inside.y(), 4.0);  // not in the hole
        regiontest::DeleteBody(holed);
    }
}

TEST_F(FaceUtil, FacesAgainstADirection) {
    const int block = processtest::MakeBlock();
    const int cylinder = processtest::MakeCylinder();
    const QVUnitVector down(0.0, 0.0, -1.0);
    // The expected values follow the normal's dot product with the direction: -1 for the top gives
    // result 1, 0 for the wall sets parallel, and +1 for the bottom gives neither.
    struct Case {
        const char* name;
        int face;
        int result;
        int parallel;
    } cases[] = {
        {"a plane facing against the direction", FaceWithNormal(block, 0, 0, 1), 1, 0},
        {"a wall along the direction", FaceWithNormal(block, 1, 0, 0), 0, 1},
        {"a plane facing along the direction", FaceWithNormal(block, 0, 0, -1), 0, 0},
        {"a cylinder about the direction", regiontest::CurvedFaces(cylinder)[0], 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int parallel = 0;
        EXPECT_EQ(util.ClassifyFaceAgainstDirection(c.face, down, parallel), c.result);
        EXPECT_EQ(parallel, c.parallel);
    }
    int parallel = 0;
    // Across the axis the normals vary: the one at (-1, 0, 0) has dot product -1 with the
    // direction, so part of the face is against it and the face is no longer parallel.
    EXPECT_EQ(util.ClassifyFaceAgainstDirection(regiontest::CurvedFaces(cylinder)[0], QVUnitVector(1, 0, 0), parallel), 1);
    EXPECT_EQ(parallel, 0);
}

TEST_F(FaceUtil, GrowingFromAPocketFloorTakesItsWallsAndStopsAtTheTop) {
    const int body = regiontest::MakeBlockWithPocket();
    const int floor = regiontest::PlaneAtHeight(body, 1.0, 5.0);
    const int top = regiontest::PlaneAtHeight(body, 1.0, 10.0);
    ASSERT_TRUE(floor && top);
    // Six outer faces, four pocket walls and the pocket floor make 11.
    ASSERT_EQ(processtest::Faces(body).size(), 11u);
    AQVList<int> walls;
    for (int f : processtest::Faces(body)) {
        const QVBox box = QVFace(f).GetBox();
        // Both kinds of wall have a normal with no z part; the height test keeps those rising from
        // the floor at z = 5 and drops the outer ones, which reach lower.
        if (QVFace(f).GetPlaneNormal().z() == 0.0 && box.low().z() > 4.0) walls.Append(f);
    }
    ASSERT_EQ(walls.GetCount(), 4);
    const QVUnitVector down(0.0, 0.0, -1.0);

    AQVList<int> grown;
    util.GrowFacesAlongDirection(floor, grown, down);
    AQVList<int> pocket(walls);
    pocket.Append(floor);
    EXPECT_EQ(Sorted(grown), Sorted(pocket));
    // The sorted comparison hides order, so this checks separately that the seed face comes first.
    EXPECT_EQ(grown[0], floor);

    // The enlarged box of the pocket also touches the top face around it, and nothing else.
    AQVList<int> collected;
    // The return value is not the number of faces collected: it is 2, while the list ends up with
    // six, the floor, four walls and the top.
    EXPECT_EQ(util.CollectFacesAlongDirection(body, List({floor, walls[0]}), collected, down), 2);
    pocket.Append(top);
    EXPECT_EQ(Sorted(collected), Sorted(pocket));

    // An empty list gives an empty box rather than one around the origin.
    EXPECT_EQ(util.FaceListBox(AQVList<int>()).empty(), 1);
    const QVBox box = util.FaceListBox(List({floor, top}));
    EXPECT_NEAR(box.low().z(), 5.0, 1e-6);
    EXPECT_NEAR(box.high().z(), 10.0, 1e-6);
}

}  // namespace
