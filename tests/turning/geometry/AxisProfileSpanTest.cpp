// A span of the axis profile grows at its nearer end and tells the points that lie on it: a span on a
// line holds its ends, one on a circle keeps a continuous interval across the circle's seam and does
// not hold its ends, and a span without a curve neither grows nor holds anything.
#include <gtest/gtest.h>

#include <cmath>

#include "KernelFixtures.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "turning/callback/QVFeatureFaceSet.h"
#include "turning/geometry/AxisProfileSpan.h"

namespace {

TEST(AxisProfileSpan, ALineSpanGrowsAtItsNearerEndAndHoldsItsEnds) {
    mdltest::StartKernel();
    QVModelOps ops;
    AxisProfileSpan span;
    EXPECT_EQ(span.GetCurveKind(), 8);
    EXPECT_EQ(span.Extend(QVPosition(1, 0, 0)), 0);
    EXPECT_EQ(span.Contains(QVPosition(0, 0, 0)), 0);
    QVCurve line = ops.CreateLine(QVPosition(0, 0, 0), QVPosition(10, 0, 0));
    ASSERT_NE(line.GetTag(), 0);
    span.SetCurve(line);
    EXPECT_EQ(span.GetCurveKind(), 0);
    span.start = QVPosition(2, 0, 0);
    span.end = QVPosition(4, 0, 0);
    span.interval = QVInterval(2, 4);
    EXPECT_EQ(span.Extend(QVPosition(6, 0, 0)), 1);
    EXPECT_NEAR(span.end.x(), 6, 1e-12);
    EXPECT_NEAR(span.interval.high(), 6, 1e-9);
    EXPECT_EQ(span.Extend(QVPosition(1, 0, 0)), 1);
    EXPECT_NEAR(span.start.x(), 1, 1e-12);
    EXPECT_NEAR(span.interval.low(), 1, 1e-9);
    // Equally far from both ends: the low end moves.
    span.start = QVPosition(2, 0, 0);
    span.end = QVPosition(4, 0, 0);
    span.Extend(QVPosition(3, 0, 0));
    EXPECT_NEAR(span.start.x(), 3, 1e-12);
    EXPECT_NEAR(span.end.x(), 4, 1e-12);
    EXPECT_EQ(span.Contains(QVPosition(3, 0, 0)), 1);
    EXPECT_EQ(span.Contains(QVPosition(4, 0, 0)), 1);
    EXPECT_EQ(span.Contains(QVPosition(5, 0, 0)), 0);
    span.DeleteCurve();
    EXPECT_EQ(span.GetCurveKind(), 8);
    EXPECT_EQ(span.Contains(QVPosition(3, 0, 0)), 0);
}

TEST(AxisProfileSpan, ACircularSpanRunsOnAcrossTheSeamAndLeavesOutItsEnds) {
    mdltest::StartKernel();
    QVModelOps ops;
    QVCurve circle = ops.CreateCircle(QVPosition(0, 0, 0), QVUnitVector(0, 0, 1), 5.0);
    ASSERT_NE(circle.GetTag(), 0);
    auto at = [](double t) { return QVPosition(5 * std::cos(t), 5 * std::sin(t), 0); };
    double t0 = 0.0, t1 = 0.0;
    ASSERT_TRUE(GetCurveParamAt(circle, at(5.5), &t0));
    ASSERT_TRUE(GetCurveParamAt(circle, at(0.3), &t1));
    const double turn = 6.28318530717958;
    AxisProfileSpan span;
    span.SetCurve(circle);
    EXPECT_EQ(span.GetCurveKind(), 1);
    // A span across the seam: its interval runs on past a whole turn.
    span.start = at(5.5);
    span.end = at(0.3);
    span.interval = QVInterval(t0, t1 + turn);
    ASSERT_EQ(span.Extend(at(0.4)), 1);
    EXPECT_NEAR(span.interval.high(), t1 + turn + 0.1, 1e-6);
    EXPECT_NEAR(span.end.distance(at(0.4)), 0.0, 1e-12);
    EXPECT_EQ(span.Contains(at(0.2)), 1);  // just after the seam, moved a turn on
    EXPECT_EQ(span.Contains(at(0.4)), 0);  // an end is not inside
    EXPECT_EQ(span.Contains(at(3.0)), 0);
    ASSERT_EQ(span.Extend(at(5.2)), 1);
    EXPECT_NEAR(span.interval.low(), t0 - 0.3, 1e-6);
    span.DeleteCurve();
}

TEST(QVFeatureFaceSet, KeepsEachFaceOnceAndReplacesOneListAtATime) {
    AQVList<int> faces, other;
    for (int t : {7, 3, 7, 9}) faces.Append(t);
    other.Append(4);
    QVFeatureFaceSet set(faces, other, 2);
    ASSERT_EQ(set.GetFaces().GetCount(), 3);
    EXPECT_EQ(set.GetFaces()[0], 7);
    EXPECT_EQ(set.GetFaces()[2], 9);
    EXPECT_EQ(set.GetKind(), 2);
    set.SetFaces(AQVList<int>());
    EXPECT_EQ(set.GetFaces().GetCount(), 0);
    EXPECT_EQ(set.GetOtherFaces().GetCount(), 1);
}

}  // namespace
