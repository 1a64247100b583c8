/*
 * Checks planar intersection of segments, circles and arcs, along with the root, angle, on-line
 * and area helpers, against tables of worked cases. Points travel as x, y pairs of doubles, and
 * the intersection routines return a code for the kind of contact and deliver the points and their
 * count separately. In those codes 0 is a miss, 1 a crossing, 2 a contact at an end, 3 a tangency
 * or coincidence and 4 one shape inside a circle, while segment pairs add 5 for overlap, 6 for
 * lines that cross beyond the segments and 7 for parallels. Some misses leave the count unwritten,
 * so the code has to be read first. A global switch, restored by a guard, changes how a shared arc
 * end is classified.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/QVPlanarIntersect.h"
#include "geometry/QVTolerance.h"

namespace {

// The address of x is passed on as a two-double array, so y must stay directly behind x with
// nothing in between.
struct Pt {
    double x, y;
};

// Puts the trivial-intersection switch back after a test.
class TrivialSwitchGuard {
public:
    // The switch is shared by the whole process. It is saved before the test changes it, and the
    // destructor restores it even when a failed ASSERT leaves the test early, so later tests start
    // from the same setting.
    TrivialSwitchGuard() : m_saved(GetInt2dTrivialIntersection()) {}
    ~TrivialSwitchGuard() { SetInt2dTrivialIntersection(m_saved); }

private:
    int m_saved;
};

void ExpectPoints(const double* got, int count, const std::vector<Pt>& expected, const std::string& what,
                  double tol = 1e-9) {
    // The ASSERT returns from this helper only, which keeps the loop from reading past the
    // expected points when the count is wrong. The calling test goes on.
    ASSERT_EQ(count, static_cast<int>(expected.size())) << what;
    for (int i = 0; i < count; ++i) {
        // Points are compared position by position, so the order in which a routine delivers them
        // is part of the check.
        EXPECT_NEAR(got[2 * i], expected[i].x, tol) << what << " point " << i;
        EXPECT_NEAR(got[2 * i + 1], expected[i].y, tol) << what << " point " << i;
    }
}

TEST(PlanarIntersect, SegmentAgainstSegment) {
    struct Case {
        const char* what;
        Pt a1, a2, b1, b2;
        int code;
        std::vector<Pt> points;
    };
    // Kept ends are listed with those of A before those of B, so the overlap of [0, 3] and [1, 5]
    // gives (3, 0) and then (1, 0). Code 6 still delivers the crossing of the extended lines, so a
    // count above zero does not prove that the segments touch. A zero-length segment gives 0 even
    // when its point lies on the other segment.
    const Case cases[] = {
        {"collinear, one shared end", {0, 0}, {1, 0}, {1, 0}, {2, 0}, 2, {{1, 0}}},
        {"collinear overlap", {0, 0}, {3, 0}, {1, 0}, {5, 0}, 5, {{3, 0}, {1, 0}}},
        {"collinear, one inside the other", {0, 0}, {4, 0}, {1, 0}, {2, 0}, 5, {{1, 0}, {2, 0}}},
        {"collinear apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, 0, {}},
        {"parallel distinct", {0, 0}, {1, 0}, {0, 1}, {1, 1}, 7, {}},
        {"crossing at a shared end", {0, 0}, {1, 1}, {1, 1}, {2, 0}, 2, {{1, 1}}},
        {"T-junction", {0, 0}, {1, 0}, {1, -1}, {1, 1}, 1, {{1, 0}}},
        {"lines cross outside", {0, 0}, {1, 0}, {2, -1}, {2, 1}, 6, {{2, 0}}},
        {"proper crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, 1, {{1, 1}}},
        {"degenerate segment", {0, 0}, {0, 0}, {0, 0}, {1, 0}, 0, {}},
    };
    for (const Case& c : cases) {
        double points[4] = {};
        // A count of -1 can never match a table entry, so a call that fails to write it is
        // noticed.
        int count = -1;
        EXPECT_EQ(LineLineXn(&c.a1.x, &c.a2.x, &c.b1.x, &c.b2.x, count, points), c.code) << c.what;
        ExpectPoints(points, count, c.points, c.what);
    }
}

TEST(PlanarIntersect, CollinearSegmentsNeverWritePastTwoPoints) {
    // Diagonal segments 0.99e-4 apart, B starting 0.49e-4 before A: a1, b1 and b2 each lie on both
    // segments within the tolerance bands, and a1 and b1 differ by more than QV_RESABS in y. Three
    // distinct kept ends do not fit the two-point array.
    const double s = std::sqrt(0.5), L = 0.5, h = 0.99e-4, back = 0.49e-4;
    // (s, s) is the unit vector along the diagonal and (-s, s) the one across it. B therefore
    // starts at -back along and h across, and ends at 0.8 * L along with the same offset.
    const double a1[2] = {0, 0}, a2[2] = {L * s, L * s};
    const double b1[2] = {-back * s - h * s, -back * s + h * s};
    const double b2[2] = {0.8 * L * s - h * s, 0.8 * L * s + h * s};
    // The array has room for a third point, whose slot is preset to 7, 7. Writing one point too
    // many would change those values without leaving the array.
    double points[6] = {0, 0, 0, 0, 7, 7};
    int count = -1;
    // With three distinct ends the call answers 0 and no points, instead of choosing two of them.
    EXPECT_EQ(LineLineXn(a1, a2, b1, b2, count, points), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(points[4], 7);
    EXPECT_EQ(points[5], 7);
}

TEST(PlanarIntersect, SegmentAgainstCircle) {
    struct Case {
        const char* what;
        Pt p1, p2;
        int code;
        std::vector<Pt> points;
    };
    // The circle has radius 1 about the origin. The chord runs from right to left, so x = 0.8 is
    // met first. Of the two crossings of a line, only those within the segment are kept: starting
    // at the centre leaves one, and starting at x = 2 and moving away leaves none, with the count
    // set to 0.
    const Case cases[] = {
        {"tangent inside the span", {-2, 1}, {2, 1}, 3, {{0, 1}}},
        {"ends on the circle from outside", {-3, 0}, {-1, 0}, 2, {{-1, 0}}},
        {"wholly inside", {-0.5, 0}, {0.5, 0}, 4, {}},
        {"chord, points in parameter order", {2, 0.6}, {-2, 0.6}, 1, {{0.8, 0.6}, {-0.8, 0.6}}},
        {"starts inside", {0, 0}, {2, 0}, 1, {{1, 0}}},
        {"both crossings before the segment", {2, 0}, {3, 0}, 0, {}},
    };
    const double centre[2] = {0, 0};
    for (const Case& c : cases) {
        double points[4] = {};
        int count = -1;
        EXPECT_EQ(LineCircleXn(&c.p1.x, &c.p2.x, centre, 1.0, count, points), c.code) << c.what;
        ExpectPoints(points, count, c.points, c.what);
    }

    // A miss does not write the count.
    const double p1[2] = {-2, 1.5}, p2[2] = {2, 1.5};
    double points[4] = {};
    int count = -1;
    // The line passes at 1.5, beyond the radius. This miss leaves the count alone, unlike a line
    // that crosses the circle outside the segment, which sets it to 0.
    EXPECT_EQ(LineCircleXn(p1, p2, centre, 1.0, count, points), 0);
    EXPECT_EQ(count, -1);
}

TEST(PlanarIntersect, EarlierSegmentCircleFormReportsAnEndTouchAsACrossing) {
    const double centre[2] = {0, 0};
    double points[4] = {};
    int count = 0;
    const double p1[2] = {-3, 0}, p2[2] = {-1, 0};
    // LineCircleXn gives 2 for this same segment, so the two forms agree on the point but their
    // codes are not interchangeable.
    EXPECT_EQ(LineCircleXnOld(p1, p2, centre, 1.0, count, points), 1);
    ExpectPoints(points, count, {{-1, 0}}, "end touch");

    const double q1[2] = {2, 0.6}, q2[2] = {-2, 0.6};
    count = 0;
    EXPECT_EQ(LineCircleXnOld(q1, q2, centre, 1.0, count, points), 1);
    ExpectPoints(points, count, {{0.8, 0.6}, {-0.8, 0.6}}, "chord");

    const double t1[2] = {-2, 1}, t2[2] = {2, 1};
    count = 0;
    EXPECT_EQ(LineCircleXnOld(t1, t2, centre, 1.0, count, points), 3);
    ExpectPoints(points, count, {{0, 1}}, "tangent");

    const double i1[2] = {-0.5, 0}, i2[2] = {0.5, 0};
    count = 0;
    EXPECT_EQ(LineCircleXnOld(i1, i2, centre, 1.0, count, points), 4);
}

TEST(PlanarIntersect, CircleAgainstCircle) {
    struct Case {
        const char* what;
        Pt c1;
        double r1;
        Pt c2;
        double r2;
        // Passed as the last argument. The tables use 1 to have an internal tangency found by the
        // crossing computation.
        int flag;
        int code;
        std::vector<Pt> points;
    };
    // Half the common chord of two unit circles whose centres are 1 apart: sqrt(1 - 0.25).
    const double h = std::sqrt(0.75);
    // Code 3 covers both tangent and identical circles, and only the count tells them apart: one
    // point or none. Radii 1 and 2 at distance 3 touch from outside at (1, 0), and radii 3 and 1
    // at distance 2 touch from inside at (3, 0).
    const Case cases[] = {
        {"same circle", {0, 0}, 1, {0, 0}, 1, 0, 3, {}},
        {"same circle, internal tangency through the crossing", {0, 0}, 1, {0, 0}, 1, 1, 3, {}},
        {"crossing equal circles", {0, 0}, 1, {1, 0}, 1, 0, 1, {{0.5, h}, {0.5, -h}}},
        {"external tangency", {0, 0}, 1, {3, 0}, 2, 0, 3, {{1, 0}}},
        {"internal tangency", {0, 0}, 3, {2, 0}, 1, 0, 3, {{3, 0}}},
        {"internal tangency by the crossing computation", {0, 0}, 3, {2, 0}, 1, 1, 3, {{3, 0}}},
    };
    for (const Case& c : cases) {
        double points[4] = {};
        int count = -1;
        EXPECT_EQ(CircleCircleXn(&c.c1.x, &c.c2.x, c.r1, c.r2, count, points, c.flag), c.code) << c.what;
        // Near a tangency a crossing computation takes the square root of a value close to zero,
        // where an error of 1e-16 grows to 1e-8, so the limit is wider than the default 1e-9.
        ExpectPoints(points, count, c.points, c.what, 1e-7);
    }

    // Inside and apart: the count is not written.
    const double o[2] = {0, 0}, near[2] = {0.5, 0}, far[2] = {5, 0};
    double points[4] = {};
    int count = -1;
    // At distance 0.5 the small circle reaches out to 1.5, well within radius 3. In the next call
    // the distance 5 exceeds the sum of the radii, 2.
    EXPECT_EQ(CircleCircleXn(o, near, 3.0, 1.0, count, points, 0), 4);
    EXPECT_EQ(CircleCircleXn(o, far, 1.0, 1.0, count, points, 0), 0);
    EXPECT_EQ(count, -1);
}

TEST(PlanarIntersect, EarlierCircleFormFindsTheSameCrossings) {
    struct Case {
        Pt c1;
        double r1;
        Pt c2;
        double r2;
    };
    // An acute and an obtuse crossing angle at the smaller circle's centre.
    const Case cases[] = {{{0, 0}, 1, {1, 0}, 1}, {{0, 0}, 1, {0.5, 0}, 1.2}, {{2, 1}, 1.5, {0, 2}, 2}};
    for (const Case& c : cases) {
        double now[4] = {}, old[4] = {};
        int nNow = 0, nOld = 0;
        // Both calls must report a crossing before the points are compared, otherwise the arrays
        // would still hold zeros.
        ASSERT_EQ(CircleCircleXn(&c.c1.x, &c.c2.x, c.r1, c.r2, nNow, now, 0), 1);
        ASSERT_EQ(CircleCircleXnOld(&c.c1.x, &c.c2.x, c.r1, c.r2, nOld, old, 0), 1);
        ASSERT_EQ(nOld, 2);
        // Both points lie on both circles, and the two forms agree as sets.
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(std::hypot(old[2 * i] - c.c1.x, old[2 * i + 1] - c.c1.y), c.r1, 1e-9);
            EXPECT_NEAR(std::hypot(old[2 * i] - c.c2.x, old[2 * i + 1] - c.c2.y), c.r2, 1e-9);
        }
        // The earlier form may deliver the points in the other order. Comparing one point is
        // enough here, since crossing circles share exactly two and the earlier points were just
        // checked against both circles.
        const bool same = std::hypot(now[0] - old[0], now[1] - old[1]) < 1e-9;
        const bool swapped = std::hypot(now[0] - old[2], now[1] - old[3]) < 1e-9;
        EXPECT_TRUE(same || swapped);
    }
}

TEST(PlanarIntersect, PointOnArc) {
    const double c[2] = {0, 0}, start[2] = {1, 0}, end[2] = {0, 1};
    const double s = std::sqrt(0.5);
    const double mid[2] = {s, s}, below[2] = {0, -1};
    // Scaling both coordinates keeps the point at 45 degrees, inside the arc's angular range, so
    // only the distance from the centre can rule it out.
    const double offRadius[2] = {s * (1 + 2 * QV_RESNOR), s * (1 + 2 * QV_RESNOR)};
    // Counter-clockwise quarter from (1, 0) to (0, 1).
    EXPECT_EQ(TestPointOnArc(mid, start, end, c, 0), 1);
    // The ends belong to the arc in either sense of rotation, as the clockwise checks further down
    // repeat.
    EXPECT_EQ(TestPointOnArc(start, start, end, c, 0), 1);
    EXPECT_EQ(TestPointOnArc(end, start, end, c, 0), 1);
    EXPECT_EQ(TestPointOnArc(below, start, end, c, 0), 0);
    EXPECT_EQ(TestPointOnArc(offRadius, start, end, c, 0), 0);
    // Clockwise from (1, 0) to (0, 1): the three-quarter arc through (0, -1).
    EXPECT_EQ(TestPointOnArc(below, start, end, c, 1), 1);
    EXPECT_EQ(TestPointOnArc(mid, start, end, c, 1), 0);
    EXPECT_EQ(TestPointOnArc(start, start, end, c, 1), 1);
    EXPECT_EQ(TestPointOnArc(end, start, end, c, 1), 1);
}

TEST(PlanarIntersect, Atan3UsesTheStoredFullTurn) {
    // Negative zero must stay near 0 and not be wrapped to a full turn.
    EXPECT_NEAR(atan3(-0.0, 1.0), 0.0, 1e-15);
    // The expected value uses the shortened constant on purpose of exactness: a more precise 2 pi
    // would differ by about 6e-15, more than this comparison allows at that size.
    EXPECT_DOUBLE_EQ(atan3(-1.0, 0.0), 6.28318530717958 - std::atan2(1.0, 0.0));
    EXPECT_DOUBLE_EQ(atan3(0.0, -1.0), std::atan2(0.0, -1.0));
}

TEST(PlanarIntersect, SegmentAndArcs) {
    TrivialSwitchGuard guard;
    const double c[2] = {0, 0}, start[2] = {1, 0}, end[2] = {0, 1};
    double points[4] = {};
    int count = 0;

    // The chord at y = 0.6 crosses the circle twice, the quarter arc once.
    const double p1[2] = {-2, 0.6}, p2[2] = {2, 0.6};
    // The line meets the circle at x = 0.8 and x = -0.8. The arc test drops one of them, and the
    // kept point goes into the first slot whichever of the two it is.
    EXPECT_EQ(LineArcXn(p1, p2, start, end, c, 0, count, points), 1);
    ExpectPoints(points, count, {{0.8, 0.6}}, "chord against quarter arc");
    EXPECT_EQ(LineArcXn(p1, p2, start, end, c, 1, count, points), 1);
    ExpectPoints(points, count, {{-0.8, 0.6}}, "chord against three-quarter arc");
    const double q1[2] = {-2, -0.6}, q2[2] = {-1, -0.6};
    count = -1;
    // The segment stops at x = -1, short of the circle at x = -0.8. Here the count is set to 0 on
    // a miss.
    EXPECT_EQ(LineArcXn(q1, q2, start, end, c, 0, count, points), 0);
    EXPECT_EQ(count, 0);

    // An arc lying on the circle gives its two ends; a crossing circle its points on the arc.
    const double same[2] = {0, 0};
    EXPECT_EQ(ArcCircleXn(start, end, c, same, 1.0, 0, count, points), 3);
    ExpectPoints(points, count, {{1, 0}, {0, 1}}, "arc on the circle");
    const double other[2] = {1, 1};
    // The circles cross at (1, 0) and (0, 1), exactly the ends of the arc, and both are kept.
    EXPECT_EQ(ArcCircleXn(start, end, c, other, 1.0, 0, count, points), 1);
    EXPECT_EQ(count, 2);
    const double away[2] = {-1, -1};
    // These circles do cross, at (-1, 0) and (0, -1), but neither point lies on the quarter arc.
    EXPECT_EQ(ArcCircleXn(start, end, c, away, 1.0, 0, count, points), 0);

    // Two arcs of one circle overlapping from 45 to 90 degrees.
    const double s = std::sqrt(0.5);
    const double b1[2] = {s, s}, b2[2] = {-1, 0};
    // The first arc spans 0 to 90 degrees and the second 45 to 180. The shared stretch is given by
    // the end of the first arc, followed by the start of the second.
    EXPECT_EQ(ArcArcXn(start, end, c, b1, b2, c, 0, 0, count, points, 0), 3);
    ExpectPoints(points, count, {{0, 1}, {s, s}}, "overlapping arcs");
}

TEST(PlanarIntersect, TrivialIntersectionSwitchDecidesSharedEnds) {
    TrivialSwitchGuard guard;
    // The switch is expected to be on at the start, which holds only if every test that changes it
    // puts it back.
    EXPECT_EQ(GetInt2dTrivialIntersection(), 1);
    // Two arcs of circles that touch at the shared end (0, 1).
    const double ac[2] = {0, 0}, a1[2] = {1, 0}, a2[2] = {0, 1};
    const double bc[2] = {0, 2}, b1[2] = {0, 1}, b2[2] = {1, 2};
    double points[4] = {};
    int count = 0;
    // With the switch on, the common end is reported as such, code 2. With it off, the same point
    // comes back as a tangency of the two circles, code 3, so a caller has to know the setting to
    // interpret the code.
    EXPECT_EQ(ArcArcXn(a1, a2, ac, b1, b2, bc, 0, 0, count, points, 0), 2);
    ExpectPoints(points, count, {{0, 1}}, "switch on");

    SetInt2dTrivialIntersection(0);
    EXPECT_EQ(GetInt2dTrivialIntersection(), 0);
    count = 0;
    EXPECT_EQ(ArcArcXn(a1, a2, ac, b1, b2, bc, 0, 0, count, points, 0), 3);
    ExpectPoints(points, count, {{0, 1}}, "switch off");
}

TEST(PlanarIntersect, QuadraticRoots) {
    struct Case {
        double a, b, c;
        int result;
        double r0, r1;
    };
    // The result is 1 for two distinct roots and 2 for a double root, which fills both places.
    // Distinct roots come with the larger first: x * x - 3x + 2 gives 2 and then 1.
    const Case cases[] = {
        {1, -3, 2, 1, 2, 1},
        {1, 2, 1, 2, -1, -1},
        {2, 0, -8, 1, 2, -2},
        {1, -5, 0, 1, 5, 0},
        // A discriminant of -8e-5: below zero, within the tolerance band: a double root.
        {1, 2, 1.00002, 2, -1, -1},
    };
    for (const Case& c : cases) {
        double r[2] = {99, 99};
        int count = -1;
        EXPECT_EQ(roots(c.a, c.b, c.c, r, count), c.result) << c.a << " " << c.b << " " << c.c;
        EXPECT_NEAR(r[0], c.r0, 1e-9);
        EXPECT_NEAR(r[1], c.r1, 1e-9);
    }

    double r[2] = {99, 99};
    int count = -1;
    // No real root, and no equation at all when a and b are both zero, give the same answer, and
    // both write a count of 0.
    EXPECT_EQ(roots(1, 0, 1, r, count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(roots(0, 0, 1, r, count), 0);
    EXPECT_EQ(count, 0);
    // A linear equation: its root is left in the first place, the answer stays "none".
    count = -1;
    EXPECT_EQ(roots(0, 2, -4, r, count), 0);
    // Result and count differ here, so a caller that may pass a = 0 must read the count to notice
    // the root of 2x - 4 = 0.
    EXPECT_EQ(count, 1);
    EXPECT_DOUBLE_EQ(r[0], 2);
}

TEST(PlanarIntersect, IsOnLine) {
    // The first four arguments are the ends and the last two the point. The ends may come in
    // either order.
    EXPECT_EQ(IsOnLine(0, 0, 10, 0, 5, 0), 1);
    EXPECT_EQ(IsOnLine(10, 0, 0, 0, 5, 0), 1);
    EXPECT_EQ(IsOnLine(0, 0, 10, 0, 20, 0), 0);  // outside the widened range
    EXPECT_EQ(IsOnLine(0, 0, 10, 0, 5, 3), 0);
}

TEST(PlanarIntersect, SignedAreaOfPolygon) {
    const QVPosition square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // The sign follows the normal: corners that run counter-clockwise when seen from its tip give
    // a positive area.
    EXPECT_DOUBLE_EQ(GetSignedAreaOfPolygon(4, square, QVZAxis), 1.0);
    EXPECT_DOUBLE_EQ(GetSignedAreaOfPolygon(4, square, -QVZAxis), -1.0);
    // Fewer than three corners or a null array give an area of 0.
    EXPECT_DOUBLE_EQ(GetSignedAreaOfPolygon(2, square, QVZAxis), 0.0);
    EXPECT_DOUBLE_EQ(GetSignedAreaOfPolygon(4, nullptr, QVZAxis), 0.0);
    // Away from the origin and in another plane the area is the same.
    const QVPosition lifted[4] = {{10, 10, 5}, {12, 10, 5}, {12, 13, 5}, {10, 13, 5}};
    EXPECT_NEAR(GetSignedAreaOfPolygon(4, lifted, QVZAxis), 6.0, 1e-12);
    // A right triangle in the plane y = 3 with legs 2 and 4, so its area is 4. Going from z
    // towards x turns counter-clockwise about +Y, which makes it positive.
    const QVPosition wall[3] = {{0, 3, 0}, {0, 3, 2}, {4, 3, 0}};
    EXPECT_NEAR(GetSignedAreaOfPolygon(3, wall, QVYAxis), 4.0, 1e-12);
}

}  // namespace
