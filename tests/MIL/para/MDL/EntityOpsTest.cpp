// Recognizer-level operations on loops, co-edges, vertices and surfaces, the kind mappings, the
// nearest point on geometry, axis placements and the silencing of the kernel's error handler.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEntityOps.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVSurface.h"
#include "MIL/para/MDL/QVVertex.h"
#include "MilFixtures.h"
#include "pk/api/pk.h"

namespace {

QVBody Block() {
    miltest::StartKernel();
    PK_AXIS2_sf_t frame;
    frame.location = {{0, 0, 0}};
    frame.axis = {{0, 0, 1}};
    frame.ref_direction = {{1, 0, 0}};
    PK_BODY_t body = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_block(2, 2, 2, &frame, &body), PK_ERROR_no_errors);
    return QVBody(body);
}

int g_calls = 0;
PK_ERROR_code_t CountingHandler(PK_ERROR_sf_t*) {
    ++g_calls;
    return 0;
}

PK_ERROR_handler_fn_t Registered() {
    PK_ERROR_frustrum_t callbacks{};
    PK_ERROR_ask_callbacks(&callbacks);
    return callbacks.handler_fn;
}

void Register(PK_ERROR_handler_fn_t handler) {
    PK_ERROR_frustrum_t callbacks{};
    callbacks.handler_fn = handler;
    PK_ERROR_register_callbacks(callbacks);
}

}  // namespace

TEST(EntityOpsTest, KindMappings) {
    const int surfaces[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {6, 4}, {7, 5}, {-1, 5}, {100, 5}};
    for (const auto& c : surfaces) EXPECT_EQ(ToSurfaceKind(c[0]), c[1]) << c[0];
    const int curves[][2] = {{0, 0}, {2, 2}, {7, 7}, {8, 8}, {-1, 8}, {42, 8}};
    for (const auto& c : curves) EXPECT_EQ(ToCurveKind(c[0]), c[1]) << c[0];
    miltest::StartKernel();
    EXPECT_EQ(QVSurface(0).GetType(), 5);
    EXPECT_EQ(QVSurface(mdltest::MakeCone(QVPosition(0, 0, 0), QVVector(0, 0, 1), 1.0, 0.3)).GetType(), 1);
}

TEST(EntityOpsTest, LoopsWalkTheirCoEdgesAndNeighbours) {
    const QVBody body = Block();
    const QVFace face = body.GetFirstFace();
    const QVLoop loop = face.GetOuterLoop();
    ASSERT_FALSE(loop.IsNull());
    EXPECT_EQ(loop.GetFace(), face);
    EXPECT_TRUE(loop.GetNext().IsNull());
    EXPECT_EQ(loop.GetNumEdges(), 4);
    QVTagList coedges;
    coedges.push(-1);
    EXPECT_EQ(loop.GetCoEdges(coedges), 4);
    int count = 0;
    QVCoEdge* array = loop.GetCoEdgeArray(count);
    ASSERT_EQ(count, 4);
    for (int i = 0; i < count; ++i) EXPECT_EQ(array[i].GetTag(), coedges[i + 1]);
    delete[] array;
    QVTagList faces;
    loop.GetAdjacentFaces(faces);
    loop.GetAdjacentFaces(faces);
    EXPECT_EQ(faces.num_entry(), 4);
    EXPECT_EQ(faces.find(face.GetTag()), 0);
    EXPECT_EQ(QVLoop().GetCoEdgeArray(count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(QVFace().GetOuterLoop().IsNull());

    const QVCoEdge first = loop.GetFirstCoEdge();
    QVPosition p;
    QVUnitVector tangent, normal;
    EXPECT_EQ(first.EvalAtParam(first.GetMidParam(), &p, &tangent, &normal), 1);
    EXPECT_TRUE((p - first.GetMidPos()).len() < 1e-9);
    EXPECT_NEAR(tangent.len(), 1.0, 1e-12);
    EXPECT_NEAR(normal % face.GetPlaneNormal(), 1.0, 1e-12);
    EXPECT_NEAR(face.GetDistanceTo(p + QVVector(normal) * 3.0), 3.0, 1e-9);
    EXPECT_EQ(QVCoEdge().EvalAtParam(0.0, &p, &tangent, &normal), 0);
    EXPECT_EQ(tangent.len(), 0.0);
    EXPECT_NEAR(first.GetEdge().GetLength(), 2.0, 1e-9);
}

TEST(EntityOpsTest, AVertexOfThreeEdgesHasThreeNeighbours) {
    const QVBody body = Block();
    QVTagList vertices;
    body.GetAllVertices(vertices);
    const QVVertex vertex(vertices[0]);
    QVTagList around;
    EXPECT_EQ(vertex.GetAdjacentVertices(around), 4);
    EXPECT_NE(around.find(vertex.GetTag()), -1);
    QVTagList edges;
    EXPECT_EQ(vertex.GetAllEdges(edges), 3);
    EXPECT_NE(vertex.GetIdentifier(), 0);
    EXPECT_EQ(QVVertex(0).GetIdentifier(), 0);
    EXPECT_EQ(vertex.GetEntity().GetTag(), vertex.GetTag());
}

TEST(EntityOpsTest, DerivativesOfAnyOrderFitTheirArray) {
    // A bumpy B-surface: derivatives of orders beyond any fixed array still come back whole.
    miltest::StartKernel();
    const QVSurface surface = QVFace(miltest::MakeBumpyTwin()).GetSurface();
    ASSERT_FALSE(surface.IsNull());
    EXPECT_EQ(surface.IsBSurface(), 1);
    const struct {
        int nu, nv;
    } orders[] = {{0, 0}, {1, 2}, {4, 4}, {5, 6}};
    for (const auto& o : orders) {
        const int n = (o.nu + 1) * (o.nv + 1);
        std::vector<double> values(3 * n + 3, 99.0);
        std::vector<QVVector> expected(n);
        QVPosition p, q;
        QVVector normal, expectedNormal;
        ASSERT_EQ(surface.EvalDerivatives(0.3, 0.6, o.nu, o.nv, p, values.data(), normal), 1) << o.nu << o.nv;
        ASSERT_EQ(surface.EvaluateDerivatives(0.3, 0.6, o.nu, o.nv, q, expected.data(), &expectedNormal).GetValue(), 1);
        for (int i = 0; i < n; ++i) {
            EXPECT_DOUBLE_EQ(values[3 * i], expected[i].x());
            EXPECT_DOUBLE_EQ(values[3 * i + 2], expected[i].z());
        }
        EXPECT_EQ(values[3 * n], 99.0);  // nothing written past the end
        EXPECT_NEAR(values[0], p.x(), 1e-12);
    }
    QVPosition p;
    QVVector normal;
    EXPECT_EQ(surface.EvalDerivatives(0.3, 0.6, -1, 0, p, nullptr, normal), 0);
    QVPosition at;
    QVUnitVector unit, du, dv;
    EXPECT_EQ(surface.EvalPositionAndNormal(QVParPosition(0.3, 0.6), at, unit), 1);
    EXPECT_EQ(surface.GetUnitDerivatives(0.3, 0.6, at, du, dv, unit), 1);
    EXPECT_NEAR(du.len(), 1.0, 1e-12);
    EXPECT_NEAR(dv.len(), 1.0, 1e-12);
    QVPosition untouched(5, 5, 5);
    EXPECT_EQ(QVSurface().EvalPositionAndNormal(QVParPosition(0, 0), untouched, unit), 0);
    EXPECT_EQ(untouched.x(), 5.0);
}

TEST(EntityOpsTest, IsoparamCurvesSameGeometryAndTheDefinitionAxis) {
    miltest::StartKernel();
    const QVSurface bsurf = QVFace(miltest::MakeBumpyTwin()).GetSurface();
    const QVSurface plane(mdltest::MakePlane(QVPosition(0, 0, 1), QVVector(0, 0, 2)));
    QVCurve curve(777);
    EXPECT_TRUE(plane.MakeIsoparamCurve(curve, 2, 0.5).IsNull());
    EXPECT_TRUE(curve.IsNull());
    for (const QVSurface& s : {bsurf, plane})
        for (int direction : {0, 1}) {
            EXPECT_FALSE(s.MakeIsoparamCurve(curve, direction, 0.5).IsNull());
            EXPECT_FALSE(curve.IsNull());
        }
    EXPECT_TRUE((plane.GetDefinitionAxis() - QVVector(0, 0, 1)).len() < 1e-12);
    EXPECT_EQ(plane.IsBSurface(), 0);
    EXPECT_EQ(plane.IsSameGeometry(plane.Copy()), 1);
    EXPECT_EQ(plane.IsSameGeometry(bsurf), 0);
    QVSurface copy = plane.Copy();
    EXPECT_EQ(copy.Delete(), 1);
    EXPECT_TRUE(copy.IsNull());
}

TEST(EntityOpsTest, ClosestPointsOnGeometryAndAxisPlacements) {
    miltest::StartKernel();
    const int plane = mdltest::MakePlane(QVPosition(0, 0, 1), QVVector(0, 0, 1));
    const int line = mdltest::MakeLine(QVPosition(0, 0, 0), QVVector(1, 0, 0));
    const struct {
        int entity;
        QVPosition position, nearest;
    } cases[] = {
        {plane, QVPosition(3, 4, 1), QVPosition(3, 4, 1)},
        {plane, QVPosition(3, 4, -6), QVPosition(3, 4, 1)},
        {line, QVPosition(2, 5, 0), QVPosition(2, 0, 0)},
    };
    for (const auto& c : cases) {
        QVPosition nearest;
        ASSERT_EQ(GetClosestPointOnGeometry(QVEntity(c.entity), c.position, nearest), 1);
        EXPECT_TRUE((nearest - c.nearest).len() < 1e-9);
    }
    const QVBody body = Block();
    QVPosition nearest;
    EXPECT_EQ(GetClosestPointOnGeometry(QVEntity(body.GetFirstFace().GetTag()), QVPosition(0, 0, 50), nearest), 1);
    EXPECT_EQ(GetClosestPointOnGeometry(QVEntity(0), QVPosition(), nearest), 0);

    PK_AXIS2_sf_t placement;
    EXPECT_EQ(MakeAxisPlacement(QVPosition(1, 2, 3), QVVector(), placement), 0);
    ASSERT_EQ(MakeAxisPlacement(QVPosition(1, 2, 3), QVVector(0, 0, 1), placement), 1);
    EXPECT_EQ(placement.location.coord[2], 3.0);
    const QVVector ref(placement.ref_direction.coord[0], placement.ref_direction.coord[1],
                       placement.ref_direction.coord[2]);
    EXPECT_NEAR(ref.len(), 1.0, 1e-12);
    EXPECT_NEAR(ref % QVVector(0, 0, 1), 0.0, 1e-12);
}

TEST(EntityOpsTest, SilencingKeepsTheFirstHandlerAndRestoringWithoutOneChangesNothing) {
    miltest::StartKernel();
    const PK_ERROR_handler_fn_t before = Registered();
    Register(&CountingHandler);
    // Nothing kept yet: the handler in force stays.
    EXPECT_EQ(RestoreKernelErrors(), 1);
    EXPECT_EQ(Registered(), &CountingHandler);

    EXPECT_EQ(SilenceKernelErrors(), 1);
    EXPECT_EQ(SilenceKernelErrors(), 1);
    EXPECT_EQ(Registered(), &NoOpKernelErrorHandler);
    g_calls = 0;
    PK_FACE_t face = 0;
    EXPECT_NE(PK_BODY_ask_first_face(424242, &face), PK_ERROR_no_errors);
    EXPECT_EQ(g_calls, 0);
    EXPECT_EQ(RestoreKernelErrors(), 1);
    EXPECT_EQ(Registered(), &CountingHandler);
    EXPECT_NE(PK_BODY_ask_first_face(424242, &face), PK_ERROR_no_errors);
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(RestoreKernelErrors(), 1);
    EXPECT_EQ(Registered(), &CountingHandler);
    Register(before);
}
