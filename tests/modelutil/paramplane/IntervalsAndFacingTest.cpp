// Periodic interval steps, the facing test of two boundary polylines and the polyline measures and
// simplification, on values alone.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/QVTolerance.h"
#include "modelutil/paramplane/PeriodicIntervals.h"
#include "modelutil/paramplane/UVFacing.h"
#include "modelutil/paramplane/UVPolylineMeasures.h"

namespace {

const QVVector kUp(0.0, 0.0, 1.0);

// ASSERT_EQ returns only from this helper, so a non-finite range skips the two bound checks below
// while the calling test carries on with its next line.
void ExpectSteps(const QVInterval& steps, double low, double high) {
    ASSERT_EQ(steps.type(), INTERVAL_FINITE);
    EXPECT_DOUBLE_EQ(steps.low(), low);
    EXPECT_DOUBLE_EQ(steps.high(), high);
}

}  // namespace

TEST(PeriodicIntervals, DistancesShiftsAndStepCounts) {
    const QVInterval j(0.0, 1.0);
    // The sign is that of the move needed to reach the interval: a value below it gives a positive
    // result, and 3.0 gives -2.0. An offset of just QV_RESNOR is reported, not rounded to zero.
    EXPECT_DOUBLE_EQ(SignedDistanceToInterval(-QV_RESNOR, j), QV_RESNOR);
    EXPECT_DOUBLE_EQ(SignedDistanceToInterval(0.5, j), 0.0);
    EXPECT_DOUBLE_EQ(SignedDistanceToInterval(3.0, j), -2.0);
    // -2.5 carries the upper end 3.5 onto 1 and leaves [-0.5, 1]; matching the lower ends would
    // take only -2.
    EXPECT_DOUBLE_EQ(AlignIntervalShift(QVInterval(2.0, 3.5), j), -2.5);
    // Only lengths count, not positions: 6 / 2 = 3.
    EXPECT_DOUBLE_EQ(CountIntervalMultiples(QVInterval(0.0, 2.0), QVInterval(1.0, 7.0)), 3.0);

    // Touching already: one step down, one step up, or neither still touches.
    ExpectSteps(FindShiftSteps(QVInterval(0.2, 1.5), j, 1.0), -1.0, 0.0);
    // One step up gives [0.5, 1.5], which still touches J; one step down gives [-1.5, -0.5], which
    // does not.
    ExpectSteps(FindShiftSteps(QVInterval(-0.5, 0.5), j, 1.0), 0.0, 1.0);
    ExpectSteps(FindShiftSteps(QVInterval(0.2, 0.4), j, 3.0), 0.0, 0.0);
    // The period is J's length, 1. The result is wider than the set of touching shifts: +1 gives
    // [1.2, 1.4], clear of J, yet it bounds the range.
    ExpectSteps(FindPeriodShifts(QVInterval(0.2, 0.4), j), 0.0, 1.0);
    // Two and a half steps above: three steps down land, a fourth does not touch.
    ExpectSteps(FindShiftSteps(QVInterval(3.5, 3.8), j, 1.0), -3.0, 0.0);
    // Shift -3 lands on [0.5, 0.8] and -4 on [-0.5, -0.2], just past J. Unlike the step range
    // above, this one does not reach back to 0.
    ExpectSteps(FindPeriodShifts(QVInterval(3.5, 3.8), j), -4.0, -3.0);
    // A step that carries both ends across J.
    EXPECT_EQ(FindShiftSteps(QVInterval(1.5, 1.6), QVInterval(0.0, 0.1), 3.0).type(), INTERVAL_INFINITE);
    EXPECT_EQ(IntervalEndTouches(QVInterval(0.9, 2.0), j), 1);
    // An interval that covers J has neither end inside it, so this is no general overlap test.
    EXPECT_EQ(IntervalEndTouches(QVInterval(-1.0, 2.0), j), 0);
}

TEST(PeriodicIntervals, DegenerateStepsAndPeriodsEnd) {
    const QVInterval j(0.0, 1.0);
    // 1e-300 is positive, but subtracting it from 5.0 leaves 5.0 unchanged. NaN fails every
    // ordered comparison, so a plain "step <= 0" check would let it through.
    for (const double step : {0.0, -1.0, 1e-300, std::nan("")}) {
        SCOPED_TRACE(step);
        EXPECT_EQ(FindShiftSteps(QVInterval(5.0, 6.0), j, step).type(), INTERVAL_INFINITE);
    }
    EXPECT_EQ(FindPeriodShifts(QVInterval(5.0, 6.0), QVInterval(2.0, 2.0)).type(), INTERVAL_INFINITE);
    // Lengths that no count of the first makes: the nearest count instead of an endless loop.
    EXPECT_DOUBLE_EQ(CountIntervalMultiples(QVInterval(0.0, 2.0), QVInterval(0.0, 6.5)), 3.0);
    // A first interval of no length cannot divide the second; the count is then 1.
    EXPECT_DOUBLE_EQ(CountIntervalMultiples(QVInterval(1.0, 1.0), QVInterval(0.0, 6.5)), 1.0);
}

TEST(PeriodicIntervals, ShiftOntoSegment) {
    const QVPosition a(0, 0, 0), b(2, 0, 0);
    EXPECT_DOUBLE_EQ(SignedShiftOntoSegment(QVPosition(1, 0, 0), a, b), 0.0);
    EXPECT_DOUBLE_EQ(SignedShiftOntoSegment(QVPosition(-1, 0, 0), a, b), 1.0);
    EXPECT_DOUBLE_EQ(SignedShiftOntoSegment(QVPosition(5, 0, 0), a, b), -3.0);
    // Size decides and the sign is kept: the points need +1 and -3, so -3 is returned.
    EXPECT_DOUBLE_EQ(LargerShiftOntoSegment(QVPosition(-1, 0, 0), QVPosition(5, 0, 0), a, b), -3.0);
    // Equally far: the second point's shift.
    EXPECT_DOUBLE_EQ(LargerShiftOntoSegment(QVPosition(-1, 0, 0), QVPosition(3, 0, 0), a, b), -1.0);
}

TEST(UVFacing, StripsCrossingsAndPerpendiculars) {
    // The two sides of a strip traced counter-clockwise: material between them.
    const UVPolyline bottom{{0.0, 0.0}, {4.0, 0.0}}, top{{4.0, 1.0}, {0.0, 1.0}};
    // With kUp the material lies to the left of the running direction. Both sides now run towards
    // +u, so both have it above them: they still overlap but no longer face.
    const UVPolyline topReversed{{0.0, 1.0}, {4.0, 1.0}};
    struct Case {
        const char* what;
        UVPolyline k, q;
        int faces, overlap;
    } cases[] = {
        {"the two sides of a strip", top, bottom, 1, 1},
        {"one side reversed", topReversed, bottom, 0, 1},
        {"perpendicular", {{2.0, 0.5}, {2.0, 3.0}}, bottom, 0, 0},
        {"sharing an end only", {{4.0, 0.0}, {6.0, 1.0}}, bottom, 0, 0},
        {"no common extent", {{6.0, 1.0}, {5.0, 1.0}}, bottom, 0, 0},
        {"crossing", {{1.0, -1.0}, {3.0, 1.0}}, bottom, 1, 1},
        {"a single point", {{1.0, 1.0}}, bottom, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting at -1 shows that the overlap flag is written even for rows where the result is
        // 0.
        int overlap = -1;
        EXPECT_EQ(UVPolylinesFace(c.k, c.q, kUp, &overlap), c.faces);
        EXPECT_EQ(overlap, c.overlap);
    }
    // With the face reversed the material lies outside the strip.
    EXPECT_EQ(UVPolylinesFace(top, bottom, -kUp, nullptr), 0);
    // Collinear segments sharing the stretch from 1 to 2 do not count as crossing, nor do parallel
    // ones.
    EXPECT_EQ(SegmentsCrossUV(QVPosition(0, 0, 0), QVPosition(2, 0, 0), QVPosition(1, 0, 0), QVPosition(3, 0, 0)), 0);
    EXPECT_EQ(SegmentsCrossUV(QVPosition(0, 0, 0), QVPosition(2, 0, 0), QVPosition(0, 1, 0), QVPosition(2, 1, 0)), 0);
    EXPECT_EQ(SegmentsCrossUV(QVPosition(0, 0, 0), QVPosition(2, 0, 0), QVPosition(1, -1, 0), QVPosition(1, 1, 0)), 1);
}

TEST(UVPolylineMeasures, LengthsPointsAndSimplification) {
    const UVPolyline bent{{0.0, 0.0}, {3.0, 0.0}, {3.0, 4.0}};
    EXPECT_DOUBLE_EQ(GetUVPolylineLength(bent), 7.0);
    EXPECT_DOUBLE_EQ(GetUVPolylineLength(UVPolyline{{1.0, 1.0}}), 0.0);
    struct Case {
        double length;
        QVPosition point;
        double dy;
    } cases[] = {{3.0, QVPosition(3, 0, 0), 0.0}, {1.0, QVPosition(1, 0, 0), 0.0}, {5.0, QVPosition(3, 2, 0), 1.0}};
    // Length 3.0 falls exactly on the corner, where the direction is still that of the segment
    // ending there (dy 0). Length 5.0 goes 2 up the second segment, to (3, 2).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        QVPosition p;
        QVUnitVector d;
        GetUVPolylinePointAtLength(bent, c.length, p, d);
        EXPECT_NEAR(p.distance(c.point), 0.0, 1e-12);
        EXPECT_NEAR(d.y(), c.dy, 1e-12);
    }
    QVPosition untouched(9, 9, 9);
    QVUnitVector direction(1.0, 0.0, 0.0);
    // 8.0 exceeds the total length of 7, and the point keeps the caller's value.
    GetUVPolylinePointAtLength(bent, 8.0, untouched, direction);
    EXPECT_EQ(untouched, QVPosition(9, 9, 9));

    const double t = 0.1;
    const UVPolyline nearlyStraight{{0.0, 0.0}, {1.0, 0.05}, {2.0, 0.0}};
    // The middle point is 0.05 off the chord, below 0.1, so only the two ends remain.
    EXPECT_EQ(SimplifyUVPolyline(nearlyStraight, t).size(), 2u);
    // A point at exactly the tolerance counts as a deviation.
    const UVPolyline atTolerance{{0.0, 0.0}, {1.0, 0.125}, {2.0, 0.0}};
    // 0.125 is exact in binary, so this really tests equality with the tolerance.
    EXPECT_EQ(IsUVPolylineStraight(atTolerance, 0.125), 0);
    EXPECT_EQ(ThinUVPolyline(atTolerance, 0.125).size(), 3u);
    const UVPolyline closed{{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 0.0}};
    // First and last points coincide, so the chord between them has no direction to measure from;
    // the loop counts as bent and keeps all four points.
    EXPECT_EQ(IsUVPolylineStraight(closed, t), 0);
    EXPECT_EQ(ThinUVPolyline(closed, t).size(), 4u);
    // An L keeps its corner: the point before the deviation.
    const UVPolyline l{{0.0, 0.0}, {1.0, 0.0}, {2.0, 0.0}, {2.0, 1.0}, {2.0, 2.0}};
    // (1, 0) and (2, 1) lie on the two legs and are dropped. The corner (2, 0) is about 0.89 off
    // the chord from (0, 0) to (2, 1), far over 0.1.
    const UVPolyline thin = SimplifyUVPolyline(l, t);
    // Must stop the test on a wrong size, since thin[1] is indexed next.
    ASSERT_EQ(thin.size(), 3u);
    EXPECT_DOUBLE_EQ(thin[1].u(), 2.0);
    EXPECT_DOUBLE_EQ(thin[1].v(), 0.0);
    LoopUVMap loops;
    CoEdgeUVMap coedges;
    // This test starts no kernel; the tags of 1 serve only to build map keys.
    coedges.emplace(QVCoEdge(1), l);
    loops.emplace(QVLoop(1), coedges);
    // A negative tolerance switches simplification off, so all five points stay; with t the map
    // gives the same three points as the direct call.
    EXPECT_EQ(SimplifyLoopUVMap(loops, -1.0).begin()->second.begin()->second.size(), 5u);
    EXPECT_EQ(SimplifyLoopUVMap(loops, t).begin()->second.begin()->second.size(), 3u);
}
