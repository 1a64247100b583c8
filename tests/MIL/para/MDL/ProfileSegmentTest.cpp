// Profile segments over kernel curves: types, lengths, intermediate points across a seam, ends,
// reversal, copies and profile deletion.
#include <gtest/gtest.h>

#include <cmath>

#include "MIL/para/MDL/QVProfileSegment.h"
#include "MilFixtures.h"
#include "pk/api/pk.h"

namespace {

// A kernel line through `from` towards `to`. The points must differ, since the direction is
// divided by their distance.
int MakeLine(const double from[3], const double to[3]) {
    miltest::StartKernel();
    PK_LINE_sf_t sf;
    sf.basis_set.location.coord[0] = from[0];
    sf.basis_set.location.coord[1] = from[1];
    sf.basis_set.location.coord[2] = from[2];
    const double d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // The kernel wants a unit axis: from (0, 0, 0) to (3, 4, 0) the distance is 5 and the axis
    // (0.6, 0.8, 0).
    for (int i = 0; i < 3; ++i) sf.basis_set.axis.coord[i] = d[i] / n;
    PK_LINE_t line = PK_ENTITY_null;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
    return line;
}

// The unit circle about +z through (1, 0, 0), parameter t at (cos t, sin t, 0).
int MakeUnitCircle() {
    miltest::StartKernel();
    PK_CIRCLE_sf_t sf;
    sf.basis_set.location = {{0, 0, 0}};
    sf.basis_set.axis = {{0, 0, 1}};
    // Fixes where parameter 0, and with it the seam, lies; the seam test depends on it being (1,
    // 0, 0).
    sf.basis_set.ref_direction = {{1, 0, 0}};
    sf.radius = 1.0;
    PK_CIRCLE_t circle = PK_ENTITY_null;
    EXPECT_EQ(PK_CIRCLE_create(&sf, &circle), PK_ERROR_no_errors);
    return circle;
}

// Tells whether a tag still names a kernel entity, which is how the ownership test sees that a
// destructor deleted something.
int IsEntity(int tag) {
    PK_LOGICAL_t is = PK_LOGICAL_false;
    PK_ENTITY_is(tag, &is);
    return is ? 1 : 0;
}

}  // namespace

TEST(ProfileSegmentTest, DefaultSegmentHasNoCurve) {
    QVProfileSegment segment;
    EXPECT_EQ(segment.GetCurveType(), CURVE_TYPE_OTHER);
    // With no curve the length is -1, which cannot be mistaken for a measured one.
    EXPECT_DOUBLE_EQ(segment.GetSegmentLength(), -1.0);
    double p[3] = {9, 9, 9};
    // The query still answers 1 and overwrites the nines with zeros, so its return value does not
    // show that a curve is there.
    EXPECT_EQ(segment.GetIntermediatePos(p), 1);
    EXPECT_EQ(p[0], 0.0);
    EXPECT_EQ(p[2], 0.0);
    EXPECT_EQ(segment.AreConnected(&segment), 0);
    EXPECT_EQ(segment.AreConnected(nullptr), 0);
}

TEST(ProfileSegmentTest, LineSegmentMeasuresAndConnects) {
    const double a[3] = {0, 0, 0}, b[3] = {3, 4, 0}, c[3] = {3, 4, 7};
    const int line = MakeLine(a, b);
    QVProfileSegment segment(line, a, b, 0);
    EXPECT_NE(segment.GetCurve(), line) << "the segment keeps its own copy";
    EXPECT_EQ(segment.GetCurveType(), CURVE_TYPE_LINE);
    EXPECT_DOUBLE_EQ(segment.GetSegmentLength(), 5.0);
    EXPECT_EQ(segment.IsFullCircle(), 0);
    // Changes only the recorded type. The curve underneath stays a line, and the midpoint below is
    // still the line's (1.5, 2).
    segment.SetCurveType(CURVE_TYPE_CIRCLE);
    EXPECT_EQ(segment.GetCurveType(), CURVE_TYPE_CIRCLE);

    // Stored mid points are used only when set as intermediate positions.
    double p[3];
    const double stored[3] = {7, 7, 7};
    segment.SetMidPos(stored);
    segment.GetIntermediatePos(p);
    EXPECT_NEAR(p[0], 1.5, 1e-9);
    EXPECT_NEAR(p[1], 2.0, 1e-9);
    segment.SetIntermediatePos(stored);
    segment.GetIntermediatePos(p);
    EXPECT_EQ(p[0], 7.0);

    const int second = MakeLine(b, c);
    QVProfileSegment next(second, b, c, CURVE_CONVEXITY_CONVEX);
    EXPECT_EQ(next.GetCurveConvexity(), CURVE_CONVEXITY_CONVEX);
    // The segments share the point b, the end of one and the start of the other; the answer must
    // not depend on which is asked.
    EXPECT_EQ(segment.AreConnected(&next), 1);
    EXPECT_EQ(next.AreConnected(&segment), 1);

    // Reversal with and without the ends.
    next.ReverseProfileCurve(1);
    next.GetStartPos(p);
    EXPECT_EQ(p[2], 0.0);
    next.ReverseProfileCurve(0);
    next.GetStartPos(p);
    EXPECT_EQ(p[2], 7.0);
    EXPECT_DOUBLE_EQ(next.GetSegmentLength(), 7.0);
}

TEST(ProfileSegmentTest, CircleSegmentsAcrossTheSeam) {
    const int circle = MakeUnitCircle();
    // From 6.0 to 1.0 radians the arc passes 2 pi, about 6.283. The sample is the seam itself and
    // not the middle of the arc, which would be near 0.358.
    const double s6[3] = {std::cos(6.0), std::sin(6.0), 0}, e1[3] = {std::cos(1.0), std::sin(1.0), 0};
    QVProfileSegment crossing(circle, s6, e1, 0);
    EXPECT_EQ(crossing.GetCurveType(), CURVE_TYPE_CIRCLE);
    double p[3];
    crossing.GetIntermediatePos(p);
    EXPECT_NEAR(p[0], 1.0, 1e-9) << "a segment across the seam is sampled at parameter 0";
    EXPECT_NEAR(p[1], 0.0, 1e-9);
    const double half[3] = {std::cos(0.5), std::sin(0.5), 0};
    const double start0[3] = {1, 0, 0};
    QVProfileSegment fromSeam(circle, start0, e1, 0);
    fromSeam.GetIntermediatePos(p);
    EXPECT_NEAR(p[0], half[0], 1e-9);
    // One radian on a circle of radius 1 has length 1.
    EXPECT_NEAR(fromSeam.GetSegmentLength(), 1.0, 1e-9);

    // Equal ends on a circle mean a whole turn; the same ends on a line, below, do not.
    QVProfileSegment full(circle, start0, start0, 0);
    EXPECT_EQ(full.IsFullCircle(), 1);
    const int line = MakeLine(start0, e1);
    QVProfileSegment closedLine(line, start0, start0, 0);
    EXPECT_EQ(closedLine.IsFullCircle(), 0);
}

TEST(ProfileSegmentTest, CopiesOwnTheirCurveAndWireAndProfilesAreFreed) {
    const double a[3] = {0, 0, 0}, b[3] = {2, 0, 0};
    const int line = MakeLine(a, b);
    auto* source = new QVProfileSegment(line, a, b, 1);
    ASSERT_NE(source->GetWireBody(), 0);
    // Kept outside the block so that the tags can be looked up after the copy is destroyed.
    int copyCurve = 0, copyWire = 0;
    {
        QVProfileSegment copy(*source);
        copyCurve = copy.GetCurve();
        copyWire = copy.GetWireBody();
        EXPECT_NE(copyCurve, source->GetCurve());
        EXPECT_NE(copyWire, source->GetWireBody());
        QVProfileSegment& same = copy;  // self-assignment through an alias, as the compiler accepts it
        // An assignment that freed its own curve before copying would lose it here; the curve's
        // tag has to stay the same.
        copy = same;
        EXPECT_EQ(copy.GetCurve(), copyCurve);
    }
    EXPECT_EQ(IsEntity(copyCurve), 0);
    EXPECT_EQ(IsEntity(copyWire), 0);
    EXPECT_EQ(IsEntity(source->GetCurve()), 1);
    EXPECT_EQ(IsEntity(source->GetWireBody()), 1);

    // Read before the deletion, because the segment is gone afterwards.
    const int ownCurve = source->GetCurve();
    auto* profile = new AQVList<QVProfileSegment*>();
    profile->Add(source);
    profile->Add(nullptr);
    // Frees the list and the segments in it, passes over the null entry and sets the caller's
    // pointer to null, which makes the second call harmless.
    DeleteQVProfile(profile);
    EXPECT_EQ(profile, nullptr);
    EXPECT_EQ(IsEntity(ownCurve), 0);
    DeleteQVProfile(profile);
}
