// Co-edge predicates, collections, orderings and samples on the prism fixtures.
#include <gtest/gtest.h>

#include <cmath>

#include "KernelFixtures.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MilFixtures.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"

namespace {

QVCoEdge Fin(int edge, int face) { return QVCoEdge(miltest::FinOf(edge, face)); }

AQVList<int> Ints(std::initializer_list<int> tags) {
    AQVList<int> out;
    for (int t : tags) out.Add(t);
    return out;
}

double EdgeLength(int coedge) { return QVCoEdge(coedge).GetLength(); }

}  // namespace

TEST(CoEdgePredicates, OverlapCollinearConnectedPerpendicular) {
    miltest::StartKernel();
    const GeomUtil util;
    const miltest::Prism block = miltest::MakeBlockPrism();
    const miltest::Prism split = miltest::MakeSplitBlock();
    const miltest::Prism filleted = miltest::MakeFilletedBlock();
    const QVCoEdge a = Fin(block.bottomEdges[0], block.cap0);
    const QVCoEdge right = Fin(block.bottomEdges[1], block.cap0);
    const QVCoEdge top = Fin(block.bottomEdges[2], block.cap0);
    const QVCoEdge left = Fin(block.bottomEdges[3], block.cap0);
    // The split side's two bottom halves lie on one line and meet end to end.
    const QVCoEdge half1 = Fin(split.bottomEdges[0], split.cap0);
    const QVCoEdge half2 = Fin(split.bottomEdges[1], split.cap0);
    struct Case {
        const char* what;
        int answer, expected;
    } cases[] = {
        {"partners overlap", util.DoCoEdgesOverlap(a, GetPartnerCoEdge(a)), 1},
        {"halves end to end do not overlap", util.DoCoEdgesOverlap(half1, half2), 0},
        {"parallel sides do not overlap", util.DoCoEdgesOverlap(a, top), 0},
        {"halves on one line", util.AreCoEdgesCollinear(half1, half2), 1},
        {"parallel sides off the line", util.AreCoEdgesCollinear(a, top), 0},
        {"crossing sides", util.AreCoEdgesCollinear(a, right), 0},
        {"null", util.AreCoEdgesCollinear(a, QVCoEdge()), 0},
        {"a line and an arc", util.AreCoEdgesCollinear(a, Fin(filleted.bottomEdges[2], filleted.cap0)), 0},
        {"a loop is connected", AreCoEdgesConnected(Ints({a.GetTag(), right.GetTag(), top.GetTag()})), 1},
        {"two separate pairs are connected",
         AreCoEdgesConnected(Ints({a.GetTag(), right.GetTag(), top.GetTag(), left.GetTag()})), 1},
        {"opposite sides are not", AreCoEdgesConnected(Ints({a.GetTag(), top.GetTag()})), 0},
        {"one co-edge", AreCoEdgesConnected(Ints({a.GetTag()})), 1},
        {"right-angled cap", AllCoEdgesPerpendicular(Ints({a.GetTag(), right.GetTag(), top.GetTag()})), 1},
        {"empty", AllCoEdgesPerpendicular(AQVList<int>()), 1},
        {"a smooth convex fillet edge",
         AllCoEdgesPerpendicular(Ints({Fin(filleted.lateralEdges[2], filleted.sides[1]).GetTag()})), 0},
        {"exactly one of two partners runs along the curve",
         util.IsCoEdgeAlongCurve(a) + util.IsCoEdgeAlongCurve(GetPartnerCoEdge(a)), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.answer, c.expected) << c.what;

    // The inner corner of an L is concave at a right angle: perpendicular from the other side.
    const miltest::Prism l = miltest::MakeLBlock();
    EXPECT_EQ(AllCoEdgesPerpendicular(Ints({Fin(l.lateralEdges[3], l.sides[2]).GetTag()})), 1);
}

TEST(CoEdgePredicates, OrientedCurvesCollectionsAndOrders) {
    miltest::StartKernel();
    const GeomUtil util;
    const miltest::Prism filleted = miltest::MakeFilletedBlock();
    // Both co-edges of the fillet's bottom arc: the oriented copy runs the co-edge's way.
    for (int face : {filleted.sides[2], filleted.cap0}) {
        const QVCoEdge arc = Fin(filleted.bottomEdges[2], face);
        QVCurve copy;
        EXPECT_EQ(util.GetCoEdgeOrientedCurve(arc, copy), 1);
        ASSERT_TRUE(copy.IsValid());
        EXPECT_NE(copy.GetTag(), GetCurveOfEdge(arc.GetEdge()).GetTag());
        double t = 0.0;
        ASSERT_EQ(GetCurveParamAt(copy, GetCoEdgeStartPos(arc), &t), 1);
        QVUnitVector tangent;
        EvalCurveAt(copy, t, &tangent);
        EXPECT_GT(tangent % arc.GetStartTangent(), 0.999);
        DeleteCurveEntity(copy);
    }
    // Nothing to copy is no success.
    QVCurve none;
    EXPECT_EQ(util.GetCoEdgeOrientedCurve(QVCoEdge(), none), 0);
    EXPECT_TRUE(none.IsNull());
    {
        // Nor is an edge without a curve of its own (a tolerant edge of the sample part), and
        // finding that out reports no failure.
        const int body = mdltest::ReceiveBody("xt/rci_std.x_t");
        const int tag =
            mdltest::FirstOf(mdltest::EdgesOf(body), [](int e) { return mdltest::EdgeCurveClass(e) == 0; });
        ASSERT_NE(tag, 0);
        const mdltest::FailureRecorder recorder;
        for (int fin : mdltest::FinsOf(tag)) {
            QVCurve curve;
            EXPECT_EQ(util.GetCoEdgeOrientedCurve(QVCoEdge(fin), curve), 0);
            EXPECT_TRUE(curve.IsNull());
        }
        EXPECT_TRUE(recorder.Texts().empty()) << recorder.LastMessage();
    }

    const miltest::Prism l = miltest::MakeLBlock();
    AQVList<int> cap;
    for (int e : l.bottomEdges) cap.Add(Fin(e, l.cap0).GetTag());
    AQVList<int> partners, faces, across;
    EXPECT_EQ(util.CollectPartnerCoEdges(cap, partners), 6);
    util.CollectCoEdgeFaces(cap, faces);
    EXPECT_EQ(util.CollectCoEdgeAdjacentFaces(cap, across), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(faces[i], l.cap0);
        EXPECT_EQ(across[i], l.sides[i]);
        EXPECT_EQ(QVCoEdge(partners[i]).GetFace().GetTag(), l.sides[i]);
    }

    // Longest first: the L's sides are 10, 4, 6, 6, 4, 10 long.
    AQVList<int> byLength = cap;
    util.SortCoEdgesByLength(byLength);
    for (int i = 1; i < byLength.GetCount(); ++i) EXPECT_GE(EdgeLength(byLength[i - 1]) + 1e-9, EdgeLength(byLength[i]));
    EXPECT_NEAR(EdgeLength(byLength[0]), 10.0, 1e-9);

    // Along x by the edges' middles: the side x = 0 first, the side x = 10 last; a null tag drops.
    AQVList<int> along = cap;
    along.Add(0);
    util.SortCoEdgesAlongDirection(QVPosition(0, 0, 0), QVVector(1, 0, 0), along);
    ASSERT_EQ(along.GetCount(), 6);
    EXPECT_EQ(along[0], cap[5]);
    EXPECT_EQ(along[5], cap[1]);

    // Each edge counts once.
    EXPECT_NEAR(GetCoEdgesTotalLength(Ints({cap[0], partners[0], cap[1]})), 14.0, 1e-9);
    EXPECT_EQ(GetCoEdgesTotalLength(AQVList<int>()), 0.0);

    QVTagList smooth, mixed;
    mixed.push(Fin(filleted.lateralEdges[2], filleted.sides[1]).GetTag());
    mixed.push(Fin(filleted.lateralEdges[1], filleted.sides[1]).GetTag());
    util.CollectSmoothCoEdges(mixed, smooth);
    ASSERT_EQ(smooth.num_entry(), 1);
    EXPECT_EQ(smooth[0], mixed[0]);
}

TEST(CoEdgePredicates, SamplesProjectedOnAPlane) {
    miltest::StartKernel();
    const GeomUtil util;
    const miltest::Prism filleted = miltest::MakeFilletedBlock();
    const QVPosition origin(0, 0, 0);
    const QVUnitVector y(0, 1, 0);
    // A straight co-edge: its two ends, projected onto y = 0.
    const QVCoEdge line = Fin(filleted.topEdges[0], filleted.cap1);
    int count = 0;
    QVPosition* points = nullptr;
    util.SampleCoEdgeOnPlane(line, origin, y, count, points);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(points[0], GetCoEdgeStartPos(line).project_on_plane(origin, y));
    EXPECT_EQ(points[1], GetCoEdgeEndPos(line).project_on_plane(origin, y));
    delete[] points;
    // The arc of the fillet at y = 4: more than the two ends, all on the plane, ends first and last.
    const QVCoEdge arc = Fin(filleted.topEdges[2], filleted.cap1);
    util.SampleCoEdgeOnPlane(arc, origin, y, count, points);
    ASSERT_GT(count, 2);
    for (int i = 0; i < count; ++i) EXPECT_NEAR(points[i].y(), 0.0, 1e-9);
    EXPECT_EQ(points[count - 1], GetCoEdgeEndPos(arc).project_on_plane(origin, y));
    delete[] points;
}

TEST(CoEdgePredicates, ProfileSegmentsRunTheCoEdgesWay) {
    miltest::StartKernel();
    const GeomUtil util;
    const miltest::Prism filleted = miltest::MakeFilletedBlock();
    // The two co-edges of the fillet's bottom arc run opposite ways; each segment starts where its
    // co-edge starts and its curve leaves that point along the co-edge.
    for (int face : {filleted.sides[2], filleted.cap0}) {
        SCOPED_TRACE(face);
        const QVCoEdge arc = Fin(filleted.bottomEdges[2], face);
        QVProfileSegment* segment = util.MakeProfileSegmentFromCoEdge(arc);
        ASSERT_NE(segment, nullptr);
        double s[3], e[3];
        segment->GetStartPos(s);
        segment->GetEndPos(e);
        EXPECT_EQ(QVPosition(s[0], s[1], s[2]), GetCoEdgeStartPos(arc));
        EXPECT_EQ(QVPosition(e[0], e[1], e[2]), GetCoEdgeEndPos(arc));
        EXPECT_EQ(segment->GetCurveOrientation(), PROFILE_ORIENTED);
        const QVCurve curve(segment->GetCurve());
        EXPECT_NE(curve.GetTag(), GetCurveOfEdge(arc.GetEdge()).GetTag());  // the segment's own copy
        double t = 0.0;
        ASSERT_EQ(GetCurveParamAt(curve, GetCoEdgeStartPos(arc), &t), 1);
        QVUnitVector tangent;
        EvalCurveAt(curve, t, &tangent);
        EXPECT_GT(tangent % arc.GetStartTangent(), 0.999);
        delete segment;
    }

    // A run of the split bottom side: from the first half's start to the second half's end.
    const miltest::Prism split = miltest::MakeSplitBlock();
    const QVCoEdge first = Fin(split.bottomEdges[0], split.cap0);
    const QVCoEdge second = Fin(split.bottomEdges[1], split.cap0);
    const bool firstLeads = GetCoEdgeEndPos(first) == GetCoEdgeStartPos(second);
    const QVCoEdge head = firstLeads ? first : second;
    const QVCoEdge tail = firstLeads ? second : first;
    QVProfileSegment* run = util.MakeProfileSegmentFromCoEdges(Ints({head.GetTag(), tail.GetTag()}));
    ASSERT_NE(run, nullptr);
    double s[3], e[3];
    run->GetStartPos(s);
    run->GetEndPos(e);
    EXPECT_EQ(QVPosition(s[0], s[1], s[2]), GetCoEdgeStartPos(head));
    EXPECT_EQ(QVPosition(e[0], e[1], e[2]), GetCoEdgeEndPos(tail));
    EXPECT_NEAR(run->GetSegmentLength(), 10.0, 1e-9);
    delete run;

    EXPECT_EQ(util.MakeProfileSegmentFromCoEdges(Ints({head.GetTag()})), nullptr);
    EXPECT_EQ(util.MakeProfileSegmentFromCoEdges(AQVList<int>()), nullptr);
    EXPECT_EQ(util.MakeProfileSegmentFromCoEdge(QVCoEdge()), nullptr);
}
