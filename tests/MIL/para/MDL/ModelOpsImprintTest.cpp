// Imprints, surface replacement inside a roll-back mark, and outline sheets.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVModelOps.h"
#include "ModelOpsFixtures.h"
#include "geometry/QVTolerance.h"
#include "pk/api/pk.h"

namespace {

QVTagList ListOf(const std::vector<int>& tags) {
    QVTagList list;
    for (int t : tags) list.push(t);
    return list;
}

int FaceWithNormal(int body, const QVVector& n) {
    for (int face : opstest::FacesOf(body))
        if ((opstest::FaceNormal(face) - n).len() < 1e-9) return face;
    return 0;
}

int MarkCount(int body) {
    PK_PARTITION_t partition = 0;
    PK_ENTITY_ask_partition(body, &partition);
    int n = 0;
    PK_PMARK_t* marks = nullptr;
    PK_PARTITION_ask_pmarks(partition, &n, &marks);
    PK_MEMORY_free(marks);
    return n;
}

int Plane(const QVPosition& p, const QVVector& n) {
    QVModelOps ops;
    QVSurface plane;
    EXPECT_EQ(ops.CreatePlane(p, n, plane), 1);
    return plane.GetTag();
}

}  // namespace

TEST(ModelOpsImprint, ToolFacesSplitTheTargetAndListsAreAppended) {
    opstest::StartKernel();
    QVModelOps ops;
    const int target = opstest::Block(QVPosition(0, 0, 0), QVPosition(10, 10, 2));
    const int tool = opstest::Block(QVPosition(2, 2, 1), QVPosition(4, 4, 3));  // through the top face
    QVTagList first, second, third, fourth;
    first.push(123456789);  // what the list held before stays in front
    ASSERT_EQ(ops.ImprintFaces(ListOf(opstest::FacesOf(target)), ListOf(opstest::FacesOf(tool)), first, second, third,
                               fourth),
              1);
    EXPECT_EQ(first[0], 123456789);
    EXPECT_GE(first.GetCount(), 5);  // the four edges of the square footprint
    EXPECT_EQ(opstest::FacesOf(target).size(), 7u);
    EXPECT_NEAR(opstest::Amount(target), 200.0, 1e-6);
    QVTagList none;
    EXPECT_EQ(ops.ImprintFaces(none, ListOf(opstest::FacesOf(tool)), first, second, third, fourth), 0);
    EXPECT_EQ(ops.ImprintFaces(ListOf(opstest::FacesOf(target)), none, first, second, third, fourth), 0);

    // A body imprinted by a body through it.
    const int slab = opstest::Block(QVPosition(0, 0, 0), QVPosition(10, 10, 2));
    const int post = opstest::Block(QVPosition(2, 2, -1), QVPosition(4, 4, 3));
    QVTagList edges, b2, b3, b4;
    ASSERT_EQ(ops.ImprintBody(QVBody(slab), QVBody(post), edges, b2, b3, b4), 1);
    EXPECT_GE(edges.GetCount(), 8);  // the footprint on the top and on the bottom
    EXPECT_NEAR(opstest::Amount(slab), 200.0, 1e-6);
    EXPECT_EQ(ops.ImprintBody(QVBody(slab), QVBody(987654321), edges, b2, b3, b4), 0);

    // A curve on one face splits it.
    const int block = opstest::Block(QVPosition(0, 0, 0), QVPosition(10, 10, 2));
    const int top = FaceWithNormal(block, QVVector(0, 0, 1));
    const QVCurve circle = ops.CreateCircle(QVPosition(5, 5, 2), QVUnitVector(0, 0, 1), 2.0);
    EXPECT_EQ(ops.ImprintCurveOnFace(circle, QVFace(top)), 1);
    EXPECT_EQ(opstest::FacesOf(block).size(), 7u);
    EXPECT_EQ(ops.ImprintCurveOnFace(circle, QVFace(987654321)), 0);
}

TEST(ModelOpsReplace, SurfacesAreReplacedInsideAMarkThatGoesAway) {
    opstest::StartKernel();
    QVModelOps ops;
    PK_LOGICAL_t rollback = PK_LOGICAL_false;
    PK_SESSION_is_rollback_on(&rollback);
    ASSERT_TRUE(rollback);
    const int block = opstest::Block(QVPosition(0, 0, 0), QVPosition(10, 10, 2));
    const int top = FaceWithNormal(block, QVVector(0, 0, 1));
    const int marks = MarkCount(block);
    ASSERT_EQ(ops.ReplaceFaceSurface(QVFace(top), QVSurface(Plane(QVPosition(0, 0, 3), QVVector(0, 0, 1))), 1), 1);
    EXPECT_NEAR(opstest::Amount(block), 300.0, 1e-6);
    EXPECT_EQ(MarkCount(block), marks);

    // A plane across the body cannot bound it: the body is rolled back and the mark is gone.
    const size_t faces = opstest::FacesOf(block).size();
    EXPECT_EQ(ops.ReplaceFaceSurface(QVFace(top), QVSurface(Plane(QVPosition(5, 0, 0), QVVector(1, 0, 0))), 1), 0);
    EXPECT_NEAR(opstest::Amount(block), 300.0, 1e-6);
    EXPECT_EQ(opstest::FacesOf(block).size(), faces);
    EXPECT_EQ(MarkCount(block), marks);

    // Several faces in one call; an empty list asks nothing of the kernel.
    const int bottom = FaceWithNormal(block, QVVector(0, 0, -1));
    const int senses[2] = {1, 1};
    EXPECT_EQ(ops.ReplaceFaceSurfaces(ListOf({top, bottom}),
                                      ListOf({Plane(QVPosition(0, 0, 4), QVVector(0, 0, 1)),
                                              Plane(QVPosition(0, 0, -1), QVVector(0, 0, -1))}),
                                      senses),
              1);
    EXPECT_NEAR(opstest::Amount(block), 500.0, 1e-6);
    EXPECT_EQ(ops.ReplaceFaceSurfaces(QVTagList(), QVTagList(), senses), 0);
}

TEST(ModelOpsOutline, PlateWithAHoleGivesTheLargerSheetOuter) {
    opstest::StartKernel();
    QVModelOps ops;
    const int plate = opstest::PlateWithHole();
    ASSERT_NE(plate, 0);
    QVTagList outer, inner;
    inner.push(123456789);  // replaced by the call
    ASSERT_EQ(ops.MakeOutlineSheets(QVBody(plate), QVPosition(0, 0, 5), QVVector(0, 0, 2), outer, inner), 1);
    ASSERT_EQ(outer.GetCount(), 1);
    ASSERT_EQ(inner.GetCount(), 1);
    EXPECT_NEAR(opstest::Amount(outer[0]), 200.0, 0.5);
    EXPECT_NEAR(opstest::Amount(inner[0]), 4.0 * QV_PI, 0.1);
    for (int sheet : {outer[0], inner[0]}) EXPECT_GT(opstest::FaceNormal(opstest::FacesOf(sheet)[0]).z(), 0.99);

    // Seen from the side the plate is one rectangle.
    QVTagList side, rest;
    ASSERT_EQ(ops.MakeOutlineSheets(QVBody(plate), QVPosition(0, -5, 0), QVVector(0, 1, 0), side, rest), 1);
    ASSERT_EQ(side.GetCount(), 1);
    EXPECT_EQ(rest.GetCount(), 0);
    EXPECT_NEAR(opstest::Amount(side[0]), 40.0, 0.1);

    const int parts = opstest::PartCount();
    QVTagList a, b;
    EXPECT_EQ(ops.MakeOutlineSheets(QVBody(987654321), QVPosition(), QVVector(0, 0, 1), a, b), 0);
    EXPECT_EQ(a.GetCount() + b.GetCount(), 0);
    EXPECT_EQ(opstest::PartCount(), parts);
}

namespace {

// The body of an edge.
int BodyOfEdge(int edge) {
    PK_BODY_t body = PK_ENTITY_null;
    PK_EDGE_ask_body(edge, &body);
    return body;
}

}  // namespace

// A block imprinted with a block that crosses one of its corners: the body and the tool keep their
// edges; the new edges lie on the body's copy, which stays for the caller, and the tool's copy is
// gone. A tool that is no entity imprints nothing and leaves no copy.
TEST(ModelOpsImprint, BodyImprintWorksOnCopies) {
    opstest::StartKernel();
    const int block = opstest::Block(QVPosition(0, 0, 0), QVPosition(10, 10, 10));
    const int tool = opstest::Block(QVPosition(5, 5, 5), QVPosition(15, 15, 15));
    const size_t blockEdges = opstest::EdgesOf(block).size();
    const size_t toolEdges = opstest::EdgesOf(tool).size();
    struct Case {
        const char* name;
        bool qv;
    } cases[] = {{"recognizer-level handle", true}, {"kernel-layer handle", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int parts = opstest::PartCount();
        QVTagList edges;
        edges.push(-1);
        const int done = c.qv ? QVBody(block).ImprintBody(QVBody(tool), edges)
                              : MILBody(block).ImprintBody(MILBody(tool), edges).GetValue();
        ASSERT_EQ(done, 1);
        EXPECT_EQ(opstest::PartCount(), parts + 1);
        ASSERT_GT(edges.GetCount(), 1);
        EXPECT_EQ(edges[0], -1);
        const int copy = BodyOfEdge(edges[1]);
        EXPECT_NE(copy, block);
        EXPECT_NE(copy, tool);
        for (int i = 1; i < edges.GetCount(); ++i) EXPECT_EQ(BodyOfEdge(edges[i]), copy);
        EXPECT_GT(opstest::EdgesOf(copy).size(), blockEdges);
        EXPECT_EQ(opstest::EdgesOf(block).size(), blockEdges);
        EXPECT_EQ(opstest::EdgesOf(tool).size(), toolEdges);
        PK_ENTITY_t gone = copy;
        PK_ENTITY_delete(1, &gone);
    }
    const int parts = opstest::PartCount();
    QVTagList none;
    EXPECT_EQ(QVBody(block).ImprintBody(QVBody(987654321), none), 0);
    const MILResult<int> refused = MILBody(block).ImprintBody(MILBody(0), none);
    EXPECT_EQ(refused.GetValue(), 0);
    EXPECT_NE(refused.GetStatus(), 0);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(opstest::PartCount(), parts);
}
