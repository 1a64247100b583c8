// Imprints, surface replacement inside a roll-back mark, and outline sheets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pnt.hxx>

#include "MIL/para/MDL/QVModelOps.h"
#include "ModelOpsFixtures.h"
#include "geometry/QVTolerance.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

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

namespace {

// A square sheet [x0,x1] x [y0,y1] in the plane z = 0 facing +z, made with OCCT; on a B-surface
// (as real exports carry planes) when `nurbs`. Its body lies in `partition` (0: the current one).
int SquareSheet(double x0, double y0, double x1, double y1, bool nurbs, int partition = 0) {
    BRepBuilderAPI_MakePolygon polygon(gp_Pnt(x0, y0, 0), gp_Pnt(x1, y0, 0), gp_Pnt(x1, y1, 0), gp_Pnt(x0, y1, 0),
                                       Standard_True);
    TopoDS_Shape face = BRepBuilderAPI_MakeFace(polygon.Wire(), Standard_True).Face();
    if (nurbs) face = BRepBuilderAPI_NurbsConvert(face, Standard_True).Shape();
    kivu::pk::bridge::FromShapeOptions options;
    options.partition = partition;
    kivu::pk::store::Tag body = 0;
    const kivu::pk::bridge::Status made =
        kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), face, options, body);
    EXPECT_TRUE(made.ok()) << made.message;
    return static_cast<int>(body);
}

int EdgeCount(int body) { return static_cast<int>(opstest::EdgesOf(body).size()); }
int FaceCount(int body) { return static_cast<int>(opstest::FacesOf(body).size()); }

void DeleteBodies(std::vector<int> bodies) {
    for (int& b : bodies) {
        PK_ENTITY_t gone = b;
        PK_ENTITY_delete(1, &gone);
    }
}

}  // namespace

// A bottom sheet that already holds one imprinted outline, [2,8] x [2,8] on [0,20] x [0,20], and
// tool sheets lying on it. Imprinted both ways, a tool of another partition is refused whenever the
// bottom sheet's edges lie on it (on its outline or inside it); the question asked beforehand gives
// that answer without changing either body, and is no for a tool of the target's partition. The
// imprint on the target only splits the target as the imprint both ways does.
TEST(ModelOpsImprint, RefusalAcrossPartitionsIsKnownBeforehandAndTargetOnlyImprintsTheSame) {
    opstest::StartKernel();
    QVModelOps ops;
    PK_PARTITION_t other = 0;
    ASSERT_EQ(PK_PARTITION_create_empty(&other), PK_ERROR_no_errors);
    struct Case {
        const char* name;
        double x0, y0, x1, y1;
        bool refused;  // imprinted both ways from another partition
    } cases[] = {
        {"on the imprinted outline", 2, 2, 8, 8, true},
        {"sharing one edge with it", 8, 2, 12, 8, true},
        {"round it", 1, 1, 9, 9, true},
        {"inside it, touching nothing", 4, 4, 6, 6, false},
        {"away from every edge", 12, 12, 16, 16, false},
    };
    for (bool nurbs : {false, true}) {
        for (const Case& c : cases) {
            for (bool apart : {true, false}) {
                SCOPED_TRACE(std::string(nurbs ? "B-surface, " : "plane, ") + c.name +
                             (apart ? ", other partition" : ", same partition"));
                auto bottomSheet = [&]() {
                    const int bottom = SquareSheet(0, 0, 20, 20, nurbs);
                    const int loop = SquareSheet(2, 2, 8, 8, nurbs);
                    QVTagList e1, e2, f1, f2;
                    EXPECT_EQ(ops.ImprintFacesOnTargets(ListOf(opstest::FacesOf(bottom)),
                                                        ListOf(opstest::FacesOf(loop)), e1, e2, f1, f2),
                              1);
                    EXPECT_EQ(e1.GetCount(), 4);
                    EXPECT_EQ(e2.GetCount(), 0);
                    DeleteBodies({loop});
                    return bottom;
                };
                const int bottom = bottomSheet();
                const int tool = SquareSheet(c.x0, c.y0, c.x1, c.y1, nurbs, apart ? other : 0);
                ASSERT_EQ(FaceCount(bottom), 2);
                const QVTagList targets = ListOf(opstest::FacesOf(bottom));
                const QVTagList tools = ListOf(opstest::FacesOf(tool));

                const int asked = ops.IsImprintRefusedAcrossPartitions(targets, tools);
                EXPECT_EQ(asked, apart && c.refused ? 1 : 0);
                EXPECT_EQ(FaceCount(bottom), 2);
                EXPECT_EQ(EdgeCount(bottom), 8);
                EXPECT_EQ(FaceCount(tool), 1);
                EXPECT_EQ(EdgeCount(tool), 4);

                // Both ways on the one pair, the target alone on a second pair of the same shapes.
                QVTagList both, bothTool, bothFaces, bothToolFaces;
                const int imprinted = ops.ImprintFaces(targets, tools, both, bothTool, bothFaces, bothToolFaces);
                EXPECT_EQ(imprinted, asked ? 0 : 1);
                const int again = bottomSheet();
                const int toolAgain = SquareSheet(c.x0, c.y0, c.x1, c.y1, nurbs, apart ? other : 0);
                QVTagList one, oneTool, oneFaces, oneToolFaces;
                ASSERT_EQ(ops.ImprintFacesOnTargets(ListOf(opstest::FacesOf(again)),
                                                    ListOf(opstest::FacesOf(toolAgain)), one, oneTool, oneFaces,
                                                    oneToolFaces),
                          1);
                EXPECT_EQ(oneTool.GetCount(), 0);
                EXPECT_EQ(EdgeCount(toolAgain), 4);
                if (imprinted) {
                    EXPECT_EQ(one.GetCount(), both.GetCount());
                    EXPECT_EQ(oneFaces.GetCount(), bothFaces.GetCount());
                    EXPECT_EQ(FaceCount(again), FaceCount(bottom));
                    EXPECT_EQ(EdgeCount(again), EdgeCount(bottom));
                    EXPECT_NEAR(opstest::Amount(again), 400.0, 1e-6);
                } else {
                    EXPECT_EQ(FaceCount(bottom), 2);
                    EXPECT_EQ(EdgeCount(bottom), 8);
                }
                DeleteBodies({bottom, tool, again, toolAgain});
            }
        }
    }
    PK_PARTITION_delete_o_t options;
    PK_PARTITION_delete_o_m(options);
    options.delete_non_empty = PK_LOGICAL_true;
    PK_PARTITION_delete(other, &options);
}
