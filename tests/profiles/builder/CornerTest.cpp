// Corner coedges of wall faces, side tests against planar faces, and corners between faces.
#include <gtest/gtest.h>

#include <cmath>

#include "BuilderFixtures.h"
#include "KernelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "modelutil/TopologyAccessors.h"
#include "process/ProcessFixtures.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

// The horizontal edge of the face at height z.
int EdgeAtHeight(int face, double z) {
    QVTagList edges;
    QVFace(face).GetEdges(edges);
    for (int i = 0; i < edges.num_entry(); ++i) {
        QVPosition a, b;
        GetEdgeEndPoints(QVEdge(edges[i]), &a, &b);
        // Both ends must be at z, which rules out the vertical edges: they have one end there at
        // most. The first match wins.
        if (std::fabs(a.z() - z) < 1e-6 && std::fabs(b.z() - z) < 1e-6) return edges[i];
    }
    return 0;
}

// Finds a face whose box has no extent in x and lies at x, that is, a flat face square to the x
// axis. The answer is 0 when there is none.
int FaceWithBoxX(int body, double x) {
    for (int face : processtest::Faces(body)) {
        const QVBox box = QVFace(face).GetBox();
        if (std::fabs(box.low().x() - x) < 1e-6 && std::fabs(box.high().x() - x) < 1e-6) return face;
    }
    return 0;
}

// The step is a twentieth of the diagonal of the face's box, with an upper limit on curved faces.
// The shared edge of two neighbouring walls is then used to tell concave corners from short
// blends.
TEST(CornerCoEdges, SampleStepsFollowTheFaceSize) {
    mdltest::StartKernel();
    const int body = buildertest::MakeRoundedPocket();
    const std::vector<int> walls = buildertest::WallLoop(body);
    ASSERT_EQ(walls.size(), 8u);
    const ProfileBuilder builder;
    // A null face has no size, and its step is 0.
    EXPECT_EQ(builder.FaceSampleStep(QVFace()), 0.0);
    for (int face : walls) {
        const QVFace f(face);
        const QVBox box = f.GetBox();
        const double diagonal = box.low().distance(box.high()) / 20.0;
        // Corner cylinders of radius 1 are capped at a tenth of their radius.
        const double expected = f.GetPlaneNormal().len() > 0.5 ? diagonal : std::fmin(diagonal, 0.1);
        // A corner round has a 1 x 1 x 5 box with a diagonal of about 5.2. A twentieth is 0.26, so
        // the limit of 0.1 applies. A flat wall 6 long and 5 high gets about 0.39, without a
        // limit.
        EXPECT_NEAR(builder.FaceSampleStep(f), expected, 1e-9);
    }
    // A long concave corner edge is no short blend.
    const QVCoEdge corner = GetSharedEdges(QVFace(walls[0]), QVFace(walls[1]))[0];
    // The edge runs from the floor at z = 5 to the top at z = 10. It is concave, but at a length
    // of 5 it does not pass as short.
    EXPECT_EQ(builder.IsConcaveCoEdge(corner), 1);
    EXPECT_EQ(builder.IsShortConcaveTangentChain(corner), 0);
    buildertest::DeleteBody(body);
}

TEST(CornerCoEdges, EdgesAreTestedAgainstAPlaneFace) {
    mdltest::StartKernel();
    const int body = buildertest::MakeRectPocket();
    int pocketFloor = 0;
    for (int face : processtest::Faces(body)) {
        const QVBox box = QVFace(face).GetBox();
        // The block's top also faces +z, so the height of 5 is needed to single out the pocket's
        // floor.
        if (QVFace(face).GetPlaneNormal().z() > 0.5 && std::fabs(box.high().z() - 5.0) < 1e-6) pocketFloor = face;
    }
    ASSERT_NE(pocketFloor, 0);
    const int outer = FaceWithBoxX(body, 10.0);
    ASSERT_NE(outer, 0);
    // The outer side at x = 10 spans the block's full height, so its lower edge lies below the
    // floor's plane at z = 5 and its upper edge above it.
    const int bottom = EdgeAtHeight(outer, 0.0), top = EdgeAtHeight(outer, 10.0);
    const ProfileBuilder builder;
    // Values for the last argument, which is passed by address. The table uses the cleared one,
    // and the guard is tried with the other.
    const int clear = 0, set = 1;
    struct Case {
        const char* name;
        int q;
        int r;
        // Behind means on the side away from the floor's +z normal. With q at z = 0 the answer is
        // 1 even when r is at z = 10. With both at z = 10 it is 0.
        int behind;
    };
    const Case cases[] = {
        {"on both sides", bottom, top, 1},
        {"both above", top, top, 0},
        {"both below", bottom, bottom, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(builder.IsEdgeBehindPlaneFace(QVFace(outer), QVEdge(c.q), QVEdge(c.r), QVFace(pocketFloor), &clear),
                  c.behind)
            << c.name;
    // A pocket wall's lower edge follows a concave corner: the guard answers 0.
    const int wall = buildertest::WallLoop(body)[0];
    const int wallBottom = EdgeAtHeight(wall, 5.0), wallTop = EdgeAtHeight(wall, 10.0);
    EXPECT_EQ(builder.IsEdgeBehindPlaneFace(QVFace(wall), QVEdge(wallBottom), QVEdge(wallTop), QVFace(pocketFloor),
                                            &set),
              0);
    buildertest::DeleteBody(body);
}

// The choice depends on how many coedges each side lists. An empty side gives a null coedge, and
// two sides with several entries give their first ones. One entry against several is settled by
// walking round the loop.
TEST(CornerCoEdges, CornerPairsAreChosenByListSizes) {
    mdltest::StartKernel();
    const int block = processtest::Block(0.0, 0.0, 0.0, 2.0, 2.0, 2.0);
    const int top = processtest::FaceWithNormal(block, 0, 0, 1);
    QVTagList loop;
    QVFace(top).GetCoEdges(loop);
    ASSERT_EQ(loop.num_entry(), 4);
    const int c0 = loop[0], c1 = loop[1], c2 = loop[2], c3 = loop[3];
    // Builds tag lists in place so that each case can hold its own.
    auto list = [](std::initializer_list<int> tags) {
        QVTagList out;
        for (int t : tags) out.push(t);
        return out;
    };
    struct Case {
        const char* name;
        QVTagList a;
        QVTagList b;
        int outA;
        int outB;
    };
    const Case cases[] = {
        {"none", list({}), list({}), 0, 0},
        {"only a", list({c0, c1}), list({}), c0, 0},
        {"only b", list({}), list({c2}), 0, c2},
        {"one each", list({c0}), list({c2}), c0, c2},
        {"more a", list({c0, c1}), list({c2, c3}), c0, c2},
    };
    const ProfileBuilder builder;
    for (const Case& c : cases) {
        // Both outputs start with a tag of 99, so an expected 0 proves that the call cleared the
        // output and did not merely leave it alone.
        QVCoEdge a(99), b(99);
        builder.ChooseCornerCoEdges(c.a, c.b, a, b, nullptr);
        EXPECT_EQ(a.GetTag(), c.outA) << c.name;
        EXPECT_EQ(b.GetTag(), c.outB) << c.name;
    }
    // One in a, several in b: the listed coedge met first walking round the loop from a's.
    QVCoEdge a, b;
    builder.ChooseCornerCoEdges(list({c0}), list({c3, c2}), a, b, nullptr);
    // The test does not fix which of the two is met first. It asks that the choice be one of them
    // and agree with the walk made directly below.
    EXPECT_TRUE(b.GetTag() == c2 || b.GetTag() == c3);
    const QVCoEdge walked = builder.FindListedCoEdgeAroundLoop(list({c3, c2}), QVCoEdge(c0), nullptr);
    EXPECT_EQ(b.GetTag(), walked.GetTag());
    // Coedges of another loop are never met: b falls back to its first entry.
    const int bottom = processtest::FaceWithNormal(block, 0, 0, -1);
    QVTagList other;
    QVFace(bottom).GetCoEdges(other);
    // The walk from c0 stays on the top face's loop, while both candidates lie on the bottom face.
    builder.ChooseCornerCoEdges(list({c0}), list({other[1], other[2]}), a, b, nullptr);
    EXPECT_EQ(b.GetTag(), other[1]);
    // Only c itself listed: the walk comes back to it.
    EXPECT_EQ(builder.FindListedCoEdgeAroundLoop(list({c0}), QVCoEdge(c0), nullptr).GetTag(), c0);
    buildertest::DeleteBody(block);
}

TEST(CornerCoEdges, OnlyCoEdgesOfTheRecordsEndEdgeAreKept) {
    mdltest::StartKernel();
    const int block = processtest::Block(0.0, 0.0, 0.0, 2.0, 2.0, 2.0);
    const int top = processtest::FaceWithNormal(block, 0, 0, 1);
    QVTagList loop;
    QVFace(top).GetCoEdges(loop);
    const QVCoEdge end(loop[1]);
    // The record ends at the edge of loop[1], and that edge decides which coedges stay.
    ProfileEdgeRecord record(top, QVPosition(), end.GetEdge().GetTag());
    QVTagList coedges;
    coedges.push(loop[0]);
    // The partner lies on the neighbouring face but on the same edge, so it must be kept. The test
    // is by edge, not by face.
    coedges.push(GetPartnerCoEdge(end).GetTag());
    coedges.push(loop[1]);
    const ProfileBuilder builder;
    builder.KeepCoEdgesOfEndEdge(&record, coedges);
    // Of three entries loop[0] goes, since it lies on another edge. The list is changed in place
    // and keeps its order, so loop[1] moves from index 2 to 1.
    ASSERT_EQ(coedges.num_entry(), 2);
    EXPECT_EQ(coedges[1], loop[1]);
    // A record without an end edge leaves the list alone.
    ProfileEdgeRecord points(top, QVPosition(), QVPosition());
    QVTagList two;
    two.push(loop[0]);
    two.push(loop[2]);
    builder.KeepCoEdgesOfEndEdge(&points, two);
    EXPECT_EQ(two.num_entry(), 2);
    buildertest::DeleteBody(block);
}

// A corner needs faces that meet at an angle. Tangent neighbours and parallel walls answer 0.
TEST(CornerCoEdges, TangentAndParallelFacesFormNoCorner) {
    mdltest::StartKernel();
    const int rounded = buildertest::MakeRoundedPocket();
    const int rect = buildertest::MakeRectPocket();
    const std::vector<int> r = buildertest::WallLoop(rounded);
    const std::vector<int> q = buildertest::WallLoop(rect);
    // The cases below index into both loops, so the wall counts are asserted before the table is
    // built.
    ASSERT_EQ(r.size(), 8u);
    ASSERT_EQ(q.size(), 4u);
    struct Case {
        const char* name;
        int a;
        int b;
        int corner;
    };
    // In the rounded pocket flat walls and rounds alternate, so neighbours in the loop are
    // tangent. The last case pairs faces three places apart that share no edge and still expects
    // 1, so a common edge is not required.
    const Case cases[] = {
        {"wall and its corner round", r[0], r[1], 0},
        {"corner round and its wall", r[1], r[2], 0},
        {"perpendicular walls", q[0], q[1], 1},
        {"opposite walls", q[0], q[2], 0},
        {"walls apart", r[0], r[3], 1},
    };
    const ProfileBuilder builder;
    for (const Case& c : cases) EXPECT_EQ(builder.FacesFormCorner(QVFace(c.a), QVFace(c.b)), c.corner) << c.name;
    buildertest::DeleteBody(rounded);
    buildertest::DeleteBody(rect);
}

// The walls are passed as the complete loop with an empty first list, and every wall must end up
// with a record: 4 for the rectangular pocket and 8 for the rounded one.
TEST(CornerCoEdges, ACompletedFaceLoopBoundsEveryWall) {
    mdltest::StartKernel();
    for (int (*make)() : {buildertest::MakeRectPocket, buildertest::MakeRoundedPocket}) {
        const int body = make();
        const std::vector<int> walls = buildertest::WallLoop(body);
        AQVList<int> loop;
        for (int face : walls) loop.Add(face);
        const ProfileBuilder builder;
        AQV_Lin_List records;
        builder.CompleteFaceLoopRecords(AQVList<int>(), loop, records);
        EXPECT_EQ(records.num_entry(), static_cast<int>(walls.size()));
        // The matching count alone could hide one wall recorded twice and another missing, so each
        // wall is looked up as well.
        for (int face : walls) EXPECT_NE(FindRecordOfFace(QVFace(face), records), nullptr);
        // The records were allocated by the builder for the caller, who has to free them for each
        // pocket.
        ProfileBuilder::DeleteSectionRecords(records);
        buildertest::DeleteBody(body);
    }
}

}  // namespace
