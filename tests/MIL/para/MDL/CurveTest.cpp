// The curve wrapper: kinds, defining data, evaluation, measure, closest point and parameters, and
// derived curves.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "KernelFixtures.h"
#include "MilFixtures.h"
#include "MIL/para/MDL/MDL.h"
#include "pk/api/pk.h"

namespace {

using namespace mdltest;

void ExpectSame(const QVVector& a, const QVVector& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
    EXPECT_NEAR(a.z(), b.z(), tol);
}

int EllipseOf(int body) {
    for (int e : EdgesOf(body))
        if (EdgeCurveClass(e) == PK_CLASS_ellipse) return MDLEdge(e).GetCurve().GetValue().GetTag();
    return 0;
}

int IntersectionCurveOf(int body) {
    for (int e : EdgesOf(body))
        if (EdgeCurveClass(e) == PK_CLASS_icurve) return MDLEdge(e).GetCurve().GetValue().GetTag();
    return 0;
}

TEST(MDLCurveType, KernelClassesAndTrimmedCurvesByTheirBasis) {
    const int part = ReceiveBody("xt/asme97-han-part2/part.xmt_txt");
    const int line = MakeLine(QVPosition(0, 0, 0), QVVector(1, 0, 0));
    const int circle = MakeCircle(QVPosition(0, 0, 0), QVVector(0, 0, 1), 2.0);
    const int ellipse = EllipseOf(part);
    const int intersection = IntersectionCurveOf(part);
    ASSERT_NE(ellipse, 0);
    ASSERT_NE(intersection, 0);
    const int bcurve = MDLCurve(circle).MakeBCurve(0.0, 1.0).GetTag();
    ASSERT_NE(bcurve, 0);

    struct Case {
        int curve;
        int type;
    } cases[] = {
        {line, MIL_CURVE_LINE},
        {circle, MIL_CURVE_CIRCLE},
        {ellipse, MIL_CURVE_ELLIPSE},
        {intersection, MIL_CURVE_INTERSECTION},
        {bcurve, MIL_CURVE_BCURVE},
        {MakeTrimmed(line, 0.0, 1.0), MIL_CURVE_LINE},
        {MakeTrimmed(circle, 0.0, 1.0), MIL_CURVE_CIRCLE},
        {MakeTrimmed(bcurve, 0.2, 0.8), MIL_CURVE_BCURVE},
        {MakeTrimmed(intersection, 0.002, 0.004), MIL_CURVE_TRIMMED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        int type = -1;
        const MILResult<int> typed = MDLCurve(c.curve).GetType(type);
        EXPECT_EQ(typed.GetStatus(), MIL_OK);
        EXPECT_EQ(type, c.type);
    }
}

TEST(MDLCurveData, LinesCirclesAndEllipses) {
    const int line = MakeLine(QVPosition(1, 2, 3), QVVector(0, 1, 0));
    const int circle = MakeCircle(QVPosition(1, 0, 0), QVVector(0, 0, 1), 2.0);

    QVPosition point(9, 9, 9), centre;
    QVVector direction(9, 9, 9), axis;
    double radius = 0.0;
    ASSERT_EQ(MDLCurve(line).GetLineParams(point, direction).GetValue(), 1);
    EXPECT_EQ(point, QVPosition(1, 2, 3));
    EXPECT_EQ(direction, QVVector(0, 1, 0));

    // Not a line: status 3 and the outputs untouched.
    point = QVPosition(9, 9, 9);
    const MILResult<int> notLine = MDLCurve(circle).GetLineParams(point, direction);
    EXPECT_EQ(notLine.GetStatus(), MIL_NOT_APPLICABLE);
    EXPECT_EQ(point, QVPosition(9, 9, 9));

    ASSERT_EQ(MDLCurve(circle).GetCircleParams(centre, axis, radius).GetValue(), 1);
    EXPECT_EQ(centre, QVPosition(1, 0, 0));
    EXPECT_EQ(axis, QVVector(0, 0, 1));
    EXPECT_DOUBLE_EQ(radius, 2.0);

    // Trimmed lines and circles answer with the data of their basis.
    point = QVPosition(9, 9, 9);
    ASSERT_EQ(MDLCurve(MakeTrimmed(line, 0.0, 1.0)).GetLineParams(point, direction).GetValue(), 1);
    EXPECT_EQ(point, QVPosition(1, 2, 3));
    EXPECT_EQ(direction, QVVector(0, 1, 0));
    radius = 0.0;
    const int arc = MakeTrimmed(circle, 0.5, 2.0);
    ASSERT_EQ(MDLCurve(arc).GetCircleParams(centre, axis, radius).GetValue(), 1);
    EXPECT_DOUBLE_EQ(radius, 2.0);

    // A circle too small to count: value 0, status 0, outputs written.
    const int tiny = MakeCircle(QVPosition(5, 0, 0), QVVector(0, 0, 1), 1e-9);
    if (tiny) {
        const MILResult<int> small = MDLCurve(tiny).GetCircleParams(centre, axis, radius);
        EXPECT_EQ(small.GetStatus(), MIL_OK);
        EXPECT_EQ(small.GetValue(), 0);
        EXPECT_EQ(centre, QVPosition(5, 0, 0));
    }

    const int part = ReceiveBody("xt/asme97-han-part2/part.xmt_txt");
    const int ellipse = EllipseOf(part);
    PK_ELLIPSE_sf_t sf;
    PK_ELLIPSE_ask(ellipse, &sf);
    double r1 = 0.0, r2 = 0.0;
    QVVector d1, d2;
    ASSERT_EQ(MDLCurve(ellipse).GetEllipseParams(centre, r1, d1, r2, d2).GetValue(), 1);
    EXPECT_EQ(r1, sf.R1);
    EXPECT_EQ(r2, sf.R2);
    const QVVector kernelAxis(sf.basis_set.axis.coord);
    const QVVector kernelRef(sf.basis_set.ref_direction.coord);
    ExpectSame(d1, kernelRef);
    ExpectSame(d2, kernelAxis * kernelRef);
}

TEST(MDLCurveMeasure, LengthClosestPointAndParameters) {
    const MDLCurve line(MakeLine(QVPosition(0, 0, 0), QVVector(1, 0, 0)));
    const MILResult<double> none = line.GetLength(3.0, 3.0);
    EXPECT_EQ(none.GetStatus(), MIL_OK);
    EXPECT_EQ(none.GetValue(), 0.0);
    EXPECT_NEAR(line.GetLength(2.0, 1.0).GetValue(), 1.0, 1e-12);

    const QVPosition off(2, 1, 0);
    QVPosition closest;
    double t = -1.0;
    ASSERT_EQ(line.GetClosestPoint(off, closest, &t).GetValue(), 1);
    EXPECT_EQ(closest, QVPosition(2, 0, 0));
    EXPECT_NEAR(t, 2.0, 1e-12);
    double param = -1.0;
    const MILResult<int> offCurve = line.GetParam(off, param);
    EXPECT_EQ(offCurve.GetStatus(), MIL_OK);
    EXPECT_EQ(offCurve.GetValue(), 0);
    EXPECT_EQ(param, -1.0);
    ASSERT_EQ(line.GetParam(QVPosition(4, 0, 0), param).GetValue(), 1);
    EXPECT_NEAR(param, 4.0, 1e-12);
}

TEST(MDLCurveEvaluation, GlobalModeThreeNegatesTangentsAndFirstDerivativesOnly) {
    const MDLCurve circle(MakeCircle(QVPosition(0, 0, 0), QVVector(0, 0, 1), 2.0));
    QVPosition forwardPoint, reversedPoint;
    QVUnitVector forwardTangent, reversedTangent;
    QVVector forward[3], reversed[3];
    {
        OrientationModeGuard mode(1);
        ASSERT_EQ(circle.EvalAtParam(0.7, forwardPoint, forwardTangent).GetValue(), 1);
        QVPosition p;
        ASSERT_EQ(circle.EvalDerivatives(0.7, 2, p, forward, nullptr).GetValue(), 1);
    }
    {
        OrientationModeGuard mode(0);
        ASSERT_EQ(circle.EvalAtParam(0.7, reversedPoint, reversedTangent).GetValue(), 1);
        QVPosition p;
        QVVector tangent;
        ASSERT_EQ(circle.EvalDerivatives(0.7, 2, p, reversed, &tangent).GetValue(), 1);
        ExpectSame(tangent, -forwardTangent);
    }
    EXPECT_EQ(forwardPoint, reversedPoint);
    EXPECT_NEAR(forwardTangent.len(), 1.0, 1e-12);
    ExpectSame(reversedTangent, -forwardTangent);
    ExpectSame(reversed[0], forward[0]);
    ExpectSame(reversed[1], -forward[1]);
    ExpectSame(reversed[2], forward[2]);
    EXPECT_NEAR(forward[1].len(), 2.0, 1e-9);  // |dP/dt| of a circle of radius 2
}

TEST(MDLCurveDerived, CopiesReversedTrimmedBCurvesAndTransformedCurves) {
    MDLCurve circle(MakeCircle(QVPosition(0, 0, 0), QVVector(0, 0, 1), 2.0));

    const MDLCurve reversed = circle.Reverse().GetValue();
    ASSERT_FALSE(reversed.IsNull());
    EXPECT_NE(reversed, circle);
    QVPosition p;
    QVUnitVector along, back;
    circle.EvalAtParam(0.0, p, along);
    double t = 0.0;
    ASSERT_EQ(reversed.GetParam(p, t).GetValue(), 1);
    reversed.EvalAtParam(t, p, back);
    ExpectSame(back, -along);

    EXPECT_TRUE(circle.MakeBCurve(2.0, 1.0).IsNull());
    const MDLCurve bcurve = circle.MakeBCurve(0.0, 1.5);
    int* header = nullptr;
    double* knots = nullptr;
    double* vertices = nullptr;
    ASSERT_EQ(bcurve.GetBCurveData(header, knots, vertices).GetValue(), 1);
    PK_BCURVE_sf_t sf;
    PK_BCURVE_ask(bcurve.GetTag(), &sf);
    EXPECT_EQ(header[0], sf.vertex_dim);
    EXPECT_EQ(header[1], sf.degree + 1);
    EXPECT_EQ(header[2], sf.n_vertices);
    int k = 0;
    for (int i = 0; i < sf.n_knots; ++i)
        for (int m = 0; m < sf.knot_mult[i]; ++m) EXPECT_EQ(knots[k++], sf.knot[i]);
    EXPECT_EQ(k, sf.n_vertices + sf.degree + 1);
    EXPECT_EQ(vertices[sf.n_vertices * sf.vertex_dim - 1], sf.vertex[sf.n_vertices * sf.vertex_dim - 1]);
    PK_MEMORY_free(sf.vertex);
    PK_MEMORY_free(sf.knot);
    PK_MEMORY_free(sf.knot_mult);
    delete[] header;
    delete[] knots;
    delete[] vertices;

    // The part between two positions on the curve, in increasing parameter order.
    const QVPosition a(0, 2, 0), b(2, 0, 0);
    const MDLCurve arc = circle.MakeTrimmedCurve(&a, &b);
    ASSERT_FALSE(arc.IsNull());
    int type = -1;
    arc.GetType(type);
    EXPECT_EQ(type, MIL_CURVE_CIRCLE);
    EXPECT_NEAR(arc.GetLength(0.0, M_PI / 2).GetValue(), M_PI, 1e-6);
    EXPECT_TRUE(circle.MakeTrimmedCurve(&a, nullptr).IsNull());
    const QVPosition off(5, 5, 5);
    EXPECT_TRUE(circle.MakeTrimmedCurve(&a, &off).IsNull());

    // The moved curve is the one entity the transform leaves: the kernel transform it built is gone.
    const int first = miltest::NextTag();
    const MDLCurve moved = circle.Transform(GetTranslateTransf(QVVector(0, 0, 3))).GetValue();
    EXPECT_EQ(miltest::LiveEntitiesSince(first),
              (std::vector<std::pair<int, int>>{{moved.GetTag(), PK_CLASS_circle}}));
    QVPosition centre;
    QVVector axis;
    double radius = 0.0;
    ASSERT_EQ(moved.GetCircleParams(centre, axis, radius).GetValue(), 1);
    EXPECT_EQ(centre, QVPosition(0, 0, 3));

    AQV_Lin_List points;
    ASSERT_EQ(circle.OutputVectors(points, nullptr).GetValue(), 1);
    ASSERT_GT(points.num_entry(), 4);
    for (int i = 0; i < points.num_entry(); ++i) {
        QVPosition* q = static_cast<QVPosition*>(points[i]);
        EXPECT_NEAR(q->distance(QVPosition(0, 0, 0)), 2.0, 1e-9);
        delete q;
    }

    const MDLCurve copy = circle.Copy().GetValue();
    ASSERT_FALSE(copy.IsNull());
    EXPECT_NE(copy, circle);
    // A curve that nothing else uses can be deleted; the handle becomes null.
    MDLCurve lone(MakeCircle(QVPosition(0, 0, 0), QVVector(0, 0, 1), 1.0));
    const int loneTag = lone.GetTag();
    ASSERT_EQ(lone.DeleteCurve().GetValue(), 1);
    EXPECT_TRUE(lone.IsNull());
    FailureRecorder recorder;
    MDLCurve stale(loneTag);
    EXPECT_EQ(stale.DeleteCurve().GetStatus(), MIL_NOT_AN_ENTITY);
    EXPECT_EQ(recorder.LastMessage(), "Not an Entity");
}

TEST(MDLCurveParam, PeriodicityAndRange) {
    const MDLCurve circle(MakeCircle(QVPosition(0, 0, 0), QVVector(0, 0, 1), 1.0));
    const MDLCurve line(MakeLine(QVPosition(0, 0, 0), QVVector(1, 0, 0)));
    EXPECT_EQ(circle.IsPeriodic().GetValue(), 1);
    EXPECT_EQ(line.IsPeriodic().GetValue(), 0);
    double low = 0.0, high = 0.0;
    int closedBound = -1, notPeriodic = -1;
    ASSERT_EQ(circle.GetParamRange(low, high, closedBound, notPeriodic).GetValue(), 1);
    EXPECT_LE(low, high);
    EXPECT_NEAR(high - low, 2.0 * M_PI, 1e-9);
    EXPECT_EQ(notPeriodic, 0);
    ASSERT_EQ(line.GetParamRange(low, high, closedBound, notPeriodic).GetValue(), 1);
    EXPECT_EQ(notPeriodic, 1);
}

}  // namespace
