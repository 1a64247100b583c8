// The MIL curve and edge layers and the QV co-edge queries: what the curve layer adds to the
// kernel's answers, the typing of free-form edges through the simplified-geometry cache, and the
// pairwise co-edge tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/CoEdgeExtremes.h"
#include "MIL/para/MDL/CSimGeomCache.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILCurve.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MilFixtures.h"
#include "NurbsFaceFixtures.h"
#include "geometry/QVTolerance.h"
#include "pk/api/pk.h"


namespace {

std::string CacheText(int edge) {
    char* text = GetEdgeSimGeomText(MILEntity(edge));
    std::string s = text ? text : "<none>";
    delete[] text;
    return s;
}

// The edge of a wire body made of the curve over [t0, t1].
int WireEdge(int curve, double t0, double t1) {
    PK_INTERVAL_t interval;
    interval.value[0] = t0;
    interval.value[1] = t1;
    PK_BODY_t body = PK_ENTITY_null;
    EXPECT_EQ(PK_CURVE_make_wire_body(curve, interval, &body), PK_ERROR_no_errors);
    const std::vector<int> edges = miltest::EdgesOf(body);
    return edges.empty() ? 0 : edges.front();
}

int MakeEllipse(double r1, double r2) {
    miltest::StartKernel();
    PK_ELLIPSE_sf_t sf;
    sf.basis_set.location = {{0, 0, 0}};
    sf.basis_set.axis = {{0, 0, 1}};
    sf.basis_set.ref_direction = {{1, 0, 0}};
    sf.R1 = r1;
    sf.R2 = r2;
    PK_ELLIPSE_t ellipse = PK_ENTITY_null;
    EXPECT_EQ(PK_ELLIPSE_create(&sf, &ellipse), PK_ERROR_no_errors);
    return ellipse;
}

int AsBCurve(int curve, double t0, double t1) {
    PK_INTERVAL_t interval;
    interval.value[0] = t0;
    interval.value[1] = t1;
    PK_BCURVE_t bcurve = PK_ENTITY_null;
    EXPECT_EQ(PK_CURVE_make_bcurve(curve, interval, PK_LOGICAL_false, PK_LOGICAL_false, 0.0, &bcurve, nullptr),
              PK_ERROR_no_errors);
    return bcurve;
}

// The edges of the cylinder twin's sheet: its two arcs and its two straight sides, all B-curves.
struct TwinEdges {
    std::vector<int> arcs, lines;
};

TwinEdges CylinderTwinEdges() {
    TwinEdges out;
    const int face = miltest::MakeCylinderTwin(3.0, 5.0);
    PK_BODY_t body = PK_ENTITY_null;
    PK_FACE_ask_body(face, &body);
    for (int edge : miltest::EdgesOf(body)) {
        QVPosition s, e;
        MILEdge(edge).GetStartEndParamsPos(nullptr, nullptr, &s, &e);
        (std::fabs(s.z() - e.z()) < 1e-9 ? out.arcs : out.lines).push_back(edge);
    }
    return out;
}

}  // namespace

TEST(MilCurveLayerTest, CurveLayerDropsStatusesAndTestsPoints) {
    const int line = mdltest::MakeLine(QVPosition(0, 0, 0), QVVector(1, 0, 0));
    QVPosition centre(5, 5, 5);
    QVVector axis;
    double radius = 0.0;
    const MILResult<int> mil = MILCurve(line).GetCircleParams(centre, axis, radius);
    EXPECT_EQ(mil.GetStatus(), MIL_OK);
    EXPECT_EQ(mil.GetValue(), 0);
    EXPECT_EQ(MILCurve(line).MDLCurve::GetCircleParams(centre, axis, radius).GetStatus(), MIL_KERNEL_FAILED);

    EXPECT_EQ(MILCurve(line).IsPointOnCurve(QVPosition(3, 0, 0)).GetValue(), 1);
    EXPECT_EQ(MILCurve(line).IsPointOnCurve(QVPosition(3, 2 * QV_RESABS, 0)).GetValue(), 0);

    MILCurve out(line);
    const MILResult<int> moved = MILCurve(mdltest::kDeadTag).Transform(QVTransf(), out);
    EXPECT_EQ(moved.GetValue(), 1);
    EXPECT_TRUE(out.IsNull());

    double low = 1, high = 2;
    int f1 = 3, f2 = 4;
    const MILResult<int> range = MILCurve(mdltest::kDeadTag).GetParamRange(low, high, f1, f2);
    EXPECT_EQ(range.GetStatus(), MIL_OK);
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 0.0);
    EXPECT_EQ(f1, 0);
    EXPECT_EQ(f2, 0);
}

TEST(MilCurveLayerTest, KernelLinesAndCirclesAreNotCached) {
    const miltest::Prism prism = miltest::MakeFilletedBlock();
    int type = -1;
    const MILResult<int> line = MILEdge(prism.lateralEdges[0]).GetCurveType(type, 1);
    EXPECT_EQ(type, MIL_CURVE_LINE);
    EXPECT_EQ(line.GetValue(), 0);
    const MILResult<int> arc = MILEdge(prism.bottomEdges[2]).GetCurveType(type, 0);
    EXPECT_EQ(type, MIL_CURVE_CIRCLE);
    EXPECT_EQ(arc.GetValue(), 0);
    EXPECT_EQ(CacheText(prism.lateralEdges[0]), "<none>");
    EXPECT_EQ(CacheText(prism.bottomEdges[2]), "<none>");

    // A circular edge answers no line, with its outputs untouched.
    QVPosition point(7, 7, 7);
    QVVector direction(1, 1, 1);
    EXPECT_EQ(MILEdge(prism.bottomEdges[2]).GetLineParams(point, direction).GetStatus(), MIL_NOT_APPLICABLE);
    EXPECT_TRUE(point == QVPosition(7, 7, 7));
    EXPECT_EQ(QVEdge(prism.lateralEdges[0]).GetLineParams(point, direction), 1);
    EXPECT_TRUE(direction == QVVector(0, 1, 0));

    // Positions of a dead edge come back as the origin with the entity status.
    const MILResult<QVPosition> start = MILEdge(mdltest::kDeadTag).GetStartPos();
    EXPECT_EQ(start.GetStatus(), MIL_NOT_AN_ENTITY);
    EXPECT_TRUE(start.GetValue() == QVPosition());
    EXPECT_EQ(MILEdge().IsAcceptable().GetValue(), 1);
    EXPECT_EQ(MILEdge().IsExcluded(), 0);
    EXPECT_EQ(MILEdge().GetCurveType(type, 1).GetStatus(), MIL_NOT_AN_ENTITY);
}

TEST(MilCurveLayerTest, FreeFormEdgesAreTypedOnceThroughTheCache) {
    const TwinEdges twin = CylinderTwinEdges();
    ASSERT_EQ(twin.arcs.size(), 2u);
    ASSERT_EQ(twin.lines.size(), 2u);
    int kernelType = -1;
    MILEdge(twin.arcs[0]).GetCurve().GetType(kernelType);
    ASSERT_EQ(kernelType, MIL_CURVE_BCURVE);

    const MILEdge arc(twin.arcs[0]);
    int type = -1;
    EXPECT_EQ(arc.GetCurveType(type, 1).GetValue(), 1);
    EXPECT_EQ(type, MIL_CURVE_CIRCLE);
    EXPECT_EQ(CacheText(twin.arcs[0]).substr(0, 2), "2 ");
    QVPosition centre;
    QVVector axis;
    double radius = 0.0;
    ASSERT_EQ(arc.GetCircleParams(centre, axis, radius).GetValue(), 1);
    EXPECT_NEAR(radius, 3.0, 1e-6);
    EXPECT_NEAR(std::hypot(centre.x(), centre.y()), 0.0, 1e-6);
    EXPECT_EQ(std::abs(parallel(axis, QVVector(0, 0, 1))), 1);

    // Later calls read the cache: a changed entry changes the answer.
    DeleteEdgeSimGeomText(MILEntity(twin.arcs[0]));
    SetEdgeSimGeomText("1 0 0 0 1 0 0", MILEntity(twin.arcs[0]));
    EXPECT_EQ(arc.GetCurveType(type, 1).GetValue(), 1);
    EXPECT_EQ(type, MIL_CURVE_LINE);
    QVPosition point;
    QVVector direction;
    ASSERT_EQ(arc.GetLineParams(point, direction).GetValue(), 1);
    EXPECT_TRUE(direction == QVVector(1, 0, 0));

    EXPECT_EQ(MILEdge(twin.lines[0]).GetCurveType(type, 1).GetValue(), 1);
    EXPECT_EQ(type, MIL_CURVE_LINE);

    // A curve that fits nothing keeps its kernel type, and "0" is cached.
    const int bumpy = miltest::MakeBumpyTwin();
    PK_BODY_t body = PK_ENTITY_null;
    PK_FACE_ask_body(bumpy, &body);
    int unfit = 0;
    for (int edge : miltest::EdgesOf(body)) {
        if (MILEdge(edge).GetCurveType(type, 1).GetValue() == 0 && type == MIL_CURVE_BCURVE) {
            ++unfit;
            EXPECT_EQ(CacheText(edge), "0");
            EXPECT_EQ(MILEdge(edge).GetCurveType(type, 1).GetValue(), 0);
            EXPECT_EQ(type, MIL_CURVE_BCURVE);
        }
    }
    EXPECT_GT(unfit, 0);
}

TEST(MilCurveLayerTest, EllipsesStandUnlessAskedToFit) {
    const double pi = 3.14159265358979323846;
    const int oval = WireEdge(MakeEllipse(3.0, 2.0), 0.0, pi);
    int type = -1;
    EXPECT_EQ(MILEdge(oval).GetCurveType(type, 1).GetValue(), 0);
    EXPECT_EQ(type, MIL_CURVE_ELLIPSE);
    EXPECT_EQ(MILEdge(oval).GetCurveType(type, 0).GetValue(), 0);
    EXPECT_EQ(type, MIL_CURVE_ELLIPSE);
    QVPosition centre;
    QVVector d1, d2;
    double r1 = 0, r2 = 0;
    ASSERT_EQ(MILEdge(oval).GetEllipseParams(centre, r1, d1, r2, d2).GetValue(), 1);
    EXPECT_NEAR(r1, 3.0, 1e-9);

    const int round = WireEdge(MakeEllipse(2.0, 2.0), 0.0, pi);
    EXPECT_EQ(MILEdge(round).GetCurveType(type, 0).GetValue(), 1);
    EXPECT_EQ(type, MIL_CURVE_CIRCLE);

    // A B-curve on an ellipse is no ellipse edge.
    const int spline = WireEdge(AsBCurve(MakeEllipse(3.0, 2.0), 0.0, pi), 0.0, 1.0);
    EXPECT_EQ(MILEdge(spline).GetEllipseParams(centre, r1, d1, r2, d2).GetStatus(), MIL_NOT_APPLICABLE);
}

TEST(MilCurveLayerTest, QVCoEdgeCurveQueries) {
    const TwinEdges twin = CylinderTwinEdges();
    const int fin = miltest::FinsOf(twin.arcs[1]).front();
    const QVCoEdge coedge(fin);
    QVPosition centre(9, 9, 9);
    double radius = -1.0;
    // The curve query reports the kernel's B-curve, the cached circle the fitted one.
    EXPECT_EQ(coedge.GetCurveCircleParams(&centre, &radius), MIL_CURVE_BCURVE);
    EXPECT_TRUE(centre == QVPosition(9, 9, 9));
    EXPECT_EQ(coedge.GetCircleParams(&centre, &radius), MIL_CURVE_CIRCLE);
    EXPECT_NEAR(radius, 3.0, 1e-6);
    QVVector radiusVector;
    EXPECT_EQ(coedge.GetSimpleCurveKind(nullptr, &radiusVector), MIL_CURVE_CIRCLE);
    EXPECT_NEAR(radiusVector.len(), 3.0, 1e-6);
    EXPECT_EQ(QVCoEdge(miltest::FinsOf(twin.lines[0]).front()).GetSimpleCurveKind(nullptr, nullptr), MIL_CURVE_LINE);
    EXPECT_NEAR(coedge.GetLength(), 3.0 * 3.14159265358979323846 / 2.0, 1e-6);
    EXPECT_EQ(QVCoEdge().GetCircleParams(nullptr, nullptr), MIL_CURVE_OTHER);
    EXPECT_EQ(QVCoEdge().GetLength(), 0.0);
}

TEST(MilCurveLayerTest, PairwiseCoEdgeTests) {
    const miltest::Prism prism = miltest::MakeFilletedBlock();
    // Partners run between the same points in opposite directions.
    const std::vector<int> fins = miltest::FinsOf(prism.bottomEdges[1]);
    ASSERT_EQ(fins.size(), 2u);
    EXPECT_EQ(QVCoEdge(fins[0]).IsReverseOf(QVCoEdge(fins[1])), 1);
    EXPECT_EQ(QVCoEdge(fins[0]).IsReverseOf(QVCoEdge(fins[0])), 0);

    // In the cap the line meets the fillet's arc smoothly and the next line at a kink; the arc's
    // partner runs the other way and still counts as tangent.
    const QVCoEdge line(miltest::FinOf(prism.bottomEdges[1], prism.cap0));
    const QVCoEdge arc(miltest::FinOf(prism.bottomEdges[2], prism.cap0));
    const QVCoEdge arcPartner(miltest::FinOf(prism.bottomEdges[2], prism.sides[2]));
    const QVCoEdge corner(miltest::FinOf(prism.bottomEdges[0], prism.cap0));
    EXPECT_EQ(line.IsTangentTo(arc), 1);
    EXPECT_EQ(line.IsTangentTo(arcPartner), 1);
    EXPECT_EQ(line.IsTangentTo(corner), 0);

    int skip = 1;
    EXPECT_EQ(line.MILCoEdge::IsInSameLoop(line, &skip).GetValue(), 0);
    EXPECT_EQ(line.IsInSameLoop(arc, 0), 1);
    EXPECT_EQ(line.IsInSameLoop(arcPartner, 0), 0);

    // Extremes of a straight co-edge along its own direction and across it.
    QVPosition start, end, high, low;
    line.GetStartEndParamsPos(nullptr, nullptr, &start, &end);
    ASSERT_EQ(line.GetExtremePoints(normalise(end - start), high, low).GetValue(), 1);
    EXPECT_TRUE(high == end);
    EXPECT_TRUE(low == start);
    ASSERT_EQ(line.GetExtremePoints(QVUnitVector(0, 1, 0), high, low).GetValue(), 1);
    EXPECT_TRUE(high == start);
    EXPECT_TRUE(low == start);
}

TEST(MilCurveLayerTest, ExtremesOfAnArcFollowEachCoEdgesOwnSense) {
    // The fillet's quarter circle in the cap and on the fillet face: the same points run in
    // opposite senses. Along the bisector the arc's middle is highest and both ends lie equally
    // low (the first one met is kept); along the chord the coedge's own end is highest.
    const miltest::Prism prism = miltest::MakeFilletedBlock();
    const QVCoEdge inCap(miltest::FinOf(prism.bottomEdges[2], prism.cap0));
    const QVCoEdge onFillet(miltest::FinOf(prism.bottomEdges[2], prism.sides[2]));
    QVPosition centre;
    double radius = 0.0;
    ASSERT_EQ(inCap.GetCircleParams(&centre, &radius), 1);
    ASSERT_NEAR(radius, 2.0, 1e-9);
    const QVPosition apex = inCap.GetMidPos();
    const QVUnitVector bisector = normalise(apex - centre);
    for (const QVCoEdge& c : {inCap, onFillet}) {
        QVPosition start, end;
        ASSERT_EQ(c.GetStartEndParamsPos(nullptr, nullptr, &start, &end).GetValue(), 1);
        ASSERT_GT(start.distance(end), 1.0);
        struct Case {
            const char* name;
            QVUnitVector direction;
            QVPosition high, low;
        };
        const Case cases[] = {
            {"bisector", bisector, apex, start},
            {"chord", normalise(end - start), end, start},
            {"against the chord", normalise(start - end), start, end},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(k.name);
            QVPosition high, low;
            ASSERT_EQ(c.GetExtremePoints(k.direction, high, low).GetValue(), 1);
            EXPECT_LT(high.distance(k.high), 1e-9);
            EXPECT_LT(low.distance(k.low), 1e-9);
        }
        // One sampling for all three directions gives each its own extremes.
        const QVUnitVector directions[3] = {cases[0].direction, cases[1].direction, cases[2].direction};
        QVPosition highs[3], lows[3];
        ASSERT_EQ(GetCoEdgeExtremePoints(c, 3, directions, highs, lows).GetValue(), 1);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(cases[k].name);
            EXPECT_LT(highs[k].distance(cases[k].high), 1e-9);
            EXPECT_LT(lows[k].distance(cases[k].low), 1e-9);
        }
    }
    // Both senses reach the same apex.
    QVPosition a, b, unused;
    ASSERT_EQ(inCap.GetExtremePoints(bisector, a, unused).GetValue(), 1);
    ASSERT_EQ(onFillet.GetExtremePoints(bisector, b, unused).GetValue(), 1);
    EXPECT_LT(a.distance(b), 1e-9);
}

TEST(MilCurveLayerTest, CoEdgeTangentsRunAlongTheCoEdgeWhereItStopsWithNoSpeed) {
    // A traced side stops at its end with no speed: each coedge's start and end tangents are still
    // its direction inside those ends, on the traced side as on the lines (every side is straight, so
    // a point a hundredth of the way in gives that direction).
    const int body = miltest::MakeTracedSideSheet();
    ASSERT_NE(body, 0);
    const std::vector<int> edges = miltest::EdgesOf(body);
    ASSERT_EQ(edges.size(), 3u);
    for (int edge : edges) {
        for (int fin : miltest::FinsOf(edge)) {
            SCOPED_TRACE("edge " + std::to_string(edge));
            const MILCoEdge coedge(fin);
            double t0 = 0.0, t1 = 0.0;
            QVPosition start, end;
            ASSERT_EQ(coedge.GetStartEndParamsPos(&t0, &t1, &start, &end).GetStatus(), MIL_OK);
            const MILResult<QVPosition> afterStart = coedge.GetPosAtParam(t0 + 0.01 * (t1 - t0));
            const MILResult<QVPosition> beforeEnd = coedge.GetPosAtParam(t1 - 0.01 * (t1 - t0));
            const MILResult<QVUnitVector> startTangent = coedge.GetStartTangent();
            const MILResult<QVUnitVector> endTangent = coedge.GetEndTangent();
            ASSERT_EQ(startTangent.GetStatus(), MIL_OK);
            ASSERT_EQ(endTangent.GetStatus(), MIL_OK);
            EXPECT_GT(startTangent.GetValue() % normalise(afterStart.GetValue() - start), 1.0 - 1e-6);
            EXPECT_GT(endTangent.GetValue() % normalise(end - beforeEnd.GetValue()), 1.0 - 1e-6);
        }
    }
}
