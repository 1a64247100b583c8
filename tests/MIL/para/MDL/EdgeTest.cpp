// The edge wrapper on edges of sample parts: ends and parameters in the edge's own direction,
// tangents, topology, containment and the edges without a curve or with one face.
#include <gtest/gtest.h>

#include <cmath>

#include "KernelFixtures.h"
#include "MIL/para/MDL/MDL.h"
#include "pk/api/pk.h"

namespace {

using namespace mdltest;

void ExpectSame(const QVPosition& a, const QVPosition& b) {
    EXPECT_NEAR(a.x(), b.x(), 1e-9);
    EXPECT_NEAR(a.y(), b.y(), 1e-9);
    EXPECT_NEAR(a.z(), b.z(), 1e-9);
}

void ExpectSame(const QVVector& a, const QVVector& b) {
    EXPECT_NEAR(a.x(), b.x(), 1e-9);
    EXPECT_NEAR(a.y(), b.y(), 1e-9);
    EXPECT_NEAR(a.z(), b.z(), 1e-9);
}

TEST(MDLEdgeDirection, EndsParametersAndTangentsFollowTheEdgeNotItsCurve) {
    const int body = ReceiveBody("xt/asme97-han-part2/part.xmt_txt");
    const std::vector<int> edges = EdgesOf(body);
    const int against = FirstOf(edges, [](int e) { return EdgeCurveClass(e) != 0 && !EdgeGeometry(e).sense; });
    const int along = FirstOf(edges, [](int e) { return EdgeCurveClass(e) != 0 && EdgeGeometry(e).sense; });
    ASSERT_NE(against, 0);
    ASSERT_NE(along, 0);

    for (const int tag : {against, along}) {
        SCOPED_TRACE(tag);
        const KernelGeometry kernel = EdgeGeometry(tag);
        const int first = kernel.sense ? 0 : 1;
        const MDLEdge edge(tag);
        EXPECT_EQ(edge.GetSense().GetValue(), kernel.sense ? 1 : 0);

        double record[8];
        ASSERT_EQ(edge.GetCurveParams(record).GetStatus(), MIL_OK);
        ExpectSame(QVPosition(record[0], record[1], record[2]), kernel.ends[first]);
        ExpectSame(QVPosition(record[3], record[4], record[5]), kernel.ends[1 - first]);
        EXPECT_EQ(record[6], kernel.interval[first]);
        EXPECT_EQ(record[7], kernel.interval[1 - first]);
        if (!kernel.sense) {
            EXPECT_GT(record[6], record[7]);
        }

        double t0 = 0.0, t1 = 0.0;
        QVPosition start, end;
        ASSERT_EQ(edge.GetStartEndParamsPos(&t0, &t1, &start, &end).GetValue(), 1);
        EXPECT_EQ(t0, record[6]);
        EXPECT_EQ(t1, record[7]);
        ExpectSame(start, QVPosition(record[0], record[1], record[2]));

        const double mid = 0.5 * (t0 + t1);
        QVPosition curvePoint;
        QVVector curveTangent;
        EvalCurve(kernel.curve, mid, curvePoint, curveTangent);
        QVPosition point;
        QVUnitVector tangent;
        ASSERT_EQ(edge.GetParamInfo(mid, &point, &tangent).GetValue(), 1);
        ExpectSame(point, curvePoint);
        ExpectSame(tangent, kernel.sense ? curveTangent : -curveTangent);
        EXPECT_EQ(edge.GetParamInfo(mid, nullptr, nullptr).GetValue(), 1);
    }
}

TEST(MDLEdgeTopology, AStraightEdgeOfAPlate) {
    const int body = ReceiveBody("xt/ring.x_t");
    const int tag = FirstOf(EdgesOf(body), [](int e) { return EdgeCurveClass(e) == PK_CLASS_line; });
    ASSERT_NE(tag, 0);
    const MDLEdge edge(tag);

    PK_VERTEX_t vertices[2];
    PK_EDGE_ask_vertices(tag, vertices);
    EXPECT_EQ(edge.GetStartVertex().GetValue().GetTag(), vertices[0]);
    EXPECT_EQ(edge.GetEndVertex().GetValue().GetTag(), vertices[1]);
    QVPosition start, end;
    edge.GetStartEndParamsPos(nullptr, nullptr, &start, &end);
    ExpectSame(start, MDLVertex(vertices[0]).GetPoint().GetValue());
    ExpectSame(end, MDLVertex(vertices[1]).GetPoint().GetValue());

    const MILResult<double> length = edge.GetLength();
    EXPECT_EQ(length.GetStatus(), MIL_OK);
    EXPECT_NEAR(length.GetValue(), start.distance(end), 1e-9);
    const QVBox box = edge.GetBox().GetValue();
    EXPECT_TRUE(box >> start);
    EXPECT_TRUE(box >> end);

    const QVPosition mid = interpolate(0.5, start, end);
    EXPECT_EQ(edge.IsOnEdge(mid).GetValue(), 1);
    EXPECT_EQ(edge.IsOnEdge(start).GetValue(), 1);  // a vertex of the edge
    const QVVector side = ((end - start) * QVVector(0.3, 0.5, 0.7)).normalize();
    const QVPosition off = mid + side * 0.001;
    const MILResult<int> offEdge = edge.IsOnEdge(off);
    EXPECT_EQ(offEdge.GetStatus(), MIL_OK);
    EXPECT_EQ(offEdge.GetValue(), 0);
    QVPosition closest;
    double t = -1.0;
    ASSERT_EQ(edge.GetClosestPointOn(off, closest, t).GetValue(), 1);
    ExpectSame(closest, mid);
    double t0 = 0.0, t1 = 0.0;
    edge.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr);
    EXPECT_NEAR(t, 0.5 * (t0 + t1), 1e-9);

    // Co-edges are appended after what the list held; the value counts the whole list.
    AqvLinkList<int> coedges;
    for (int held : {1, 2, 3}) coedges.push(held);
    const MILResult<int> all = edge.GetAllCoEdges(coedges);
    const std::vector<int> fins = FinsOf(tag);
    ASSERT_EQ(fins.size(), 2u);
    EXPECT_EQ(all.GetValue(), 5);
    EXPECT_EQ(coedges[3], fins[0]);
    EXPECT_EQ(coedges[4], fins[1]);
    EXPECT_EQ(edge.GetFirstCoEdge().GetValue().GetTag(), fins[0]);

    MDLFace first, second;
    ASSERT_EQ(edge.GetAdjFaces(first, second).GetValue(), 1);
    for (int i = 0; i < 2; ++i) {
        const MDLFace face = MDLCoEdge(fins[i]).GetLoop().GetValue().GetFace().GetValue();
        EXPECT_EQ(i == 0 ? first : second, face);
        EXPECT_EQ(edge.EdgeInFaceSense(face).GetValue(), FinIsPositive(fins[i]) ? 1 : 0);
    }
    const int unrelated = FirstOf(FacesOf(body), [&](int f) { return !(MDLFace(f) == first) && !(MDLFace(f) == second); });
    const MILResult<int> notInFace = edge.EdgeInFaceSense(MDLFace(unrelated));
    EXPECT_EQ(notInFace.GetStatus(), MIL_OK);
    EXPECT_EQ(notInFace.GetValue(), 0);
}

TEST(MDLEdgeTopology, ARingEdgeHasNoVertices) {
    const int body = ReceiveBody("xt/nut.x_t");
    const MDLEdge edge(EdgesOf(body).at(0));
    const MILResult<MDLVertex> start = edge.GetStartVertex();
    EXPECT_EQ(start.GetStatus(), MIL_OK);
    EXPECT_EQ(start.GetValue().IsNull(), 1);
    EXPECT_EQ(edge.GetEndVertex().GetValue().IsNull(), 1);
    const MDLCurve curve = edge.GetCurve().GetValue();
    EXPECT_EQ(ClassOf(curve.GetTag()), PK_CLASS_circle);
    EXPECT_EQ(edge.GetEdgeCurve().GetValue(), curve);
    QVPosition centre;
    QVVector axis;
    double radius = 0.0;
    curve.GetCircleParams(centre, axis, radius);
    EXPECT_NEAR(edge.GetLength().GetValue(), 2.0 * M_PI * radius, 1e-9);
}

TEST(MDLEdgeTopology, AnEdgeWithoutACurveTakesItsFinsGeometry) {
    const int body = ReceiveBody("xt/rci_std.x_t");
    const int tag = FirstOf(EdgesOf(body), [](int e) { return EdgeCurveClass(e) == 0; });
    ASSERT_NE(tag, 0);
    const MDLEdge edge(tag);
    const MILResult<MDLCurve> curve = edge.GetCurve();
    EXPECT_EQ(curve.GetStatus(), MIL_OK);
    EXPECT_EQ(curve.GetValue().IsNull(), 1);

    const int fin = FinsOf(tag).at(0);
    EXPECT_EQ(edge.GetSense().GetValue(), MDLCoEdge(fin).GetSense().GetValue());

    // The ends are those of the edge's vertices, not undefined values.
    QVPosition start, end;
    ASSERT_EQ(edge.GetStartEndParamsPos(nullptr, nullptr, &start, &end).GetStatus(), MIL_OK);
    PK_VERTEX_t vertices[2];
    PK_EDGE_ask_vertices(tag, vertices);
    EXPECT_LT(start.distance(MDLVertex(vertices[0]).GetPoint().GetValue()), 1e-6);
    EXPECT_LT(end.distance(MDLVertex(vertices[1]).GetPoint().GetValue()), 1e-6);

    FailureRecorder recorder;
    QVPosition position;
    EXPECT_EQ(edge.GetParamInfo(0.5, &position, nullptr).GetStatus(), MIL_NOT_AN_ENTITY);
    EXPECT_EQ(recorder.LastMessage(), "Not an Entity");

    // Its length is that of its fin's curve between the ends: no shorter than the chord, and
    // measured without a failure.
    recorder.Clear();
    const MILResult<double> length = edge.GetLength();
    EXPECT_EQ(length.GetStatus(), MIL_OK);
    EXPECT_GE(length.GetValue(), start.distance(end) - 1e-9);
    EXPECT_GT(length.GetValue(), 0.0);
    EXPECT_TRUE(recorder.Messages().empty());
}

TEST(MDLEdgeTopology, AnEdgeOfOneFace) {
    const int sheet = ReceiveBody("xt/Ansys_logo_2D.x_t");
    const int tag = EdgesOf(sheet).at(0);
    const MDLEdge edge(tag);
    MDLFace first, second(12345);
    ASSERT_EQ(edge.GetAdjFaces(first, second).GetValue(), 1);
    EXPECT_EQ(first.GetTag(), FacesOf(sheet).at(0));
    EXPECT_EQ(second.GetTag(), 12345);

    const MDLCoEdge fin(FinsOf(tag).at(0));
    const MILResult<MDLCoEdge> partner = fin.GetPartner();
    EXPECT_EQ(partner.GetStatus(), MIL_OK);
    EXPECT_EQ(partner.GetValue().IsNull(), 1);
    FailureRecorder recorder;
    const MILResult<MDLFace> across = fin.GetAdjacentFace();
    EXPECT_EQ(across.GetStatus(), MIL_NOT_AN_ENTITY);
    EXPECT_EQ(across.GetValue().IsNull(), 1);
}

}  // namespace
