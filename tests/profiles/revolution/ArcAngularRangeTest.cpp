// The angle about an axis that face sets cover, measured on their coaxial arcs, and the span of
// points about an axis.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "ProcessFixtures.h"
#include "RevolutionFixtures.h"
#include "profiles/revolution/AngularRange.h"

namespace {

constexpr double kArcTestPi = std::numbers::pi;

AQVList<int> ArcListOf(const std::vector<int>& tags) {
    AQVList<int> list;
    for (int t : tags)
        list.Add(t);
    return list;
}

AQVList<int> FirstLoopFins(int face) {
    QVTagList fins;
    QVLoop(mdltest::LoopsOf(face).front()).GetCoEdges(fins);
    AQVList<int> list;
    for (int i = 0; i < fins.num_entry(); ++i)
        list.Add(fins[i]);
    return list;
}

QVPosition OnCircle(double degrees) {
    const double a = degrees * kArcTestPi / 180.0;
    return QVPosition(std::cos(a), std::sin(a), 0.0);
}

TEST(ArcAngularRange, HalfCylinderSpansItsHalfCircles) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-spline copy" : "analytic");
        const int body = nurbs ? revtest::MakeNurbsHalfCylinder() : revtest::MakeHalfCylinder();
        const std::vector<int> side = revtest::CurvedFacesOf(body);
        ASSERT_EQ(side.size(), 1u);
        const QVPosition c = revtest::kHalfCentre;
        double angle = -1.0;
        QVPosition p, q, r;
        ASSERT_EQ(MeasureArcAngularRange(ArcListOf(side), c, QVVector(0, 0, 1), angle, p, q, r), 1);
        EXPECT_NEAR(angle, kArcTestPi, 1e-6);
        // The ends lie half a turn apart in the plane of the axis point, the middle at the quarter.
        EXPECT_NEAR(p.z(), 0.0, 1e-9);
        EXPECT_NEAR(q.z(), 0.0, 1e-9);
        EXPECT_NEAR(p.distance(q), 4.0, 1e-6);
        EXPECT_NEAR(r.x(), c.x(), 1e-6);
        EXPECT_NEAR(r.y(), 2.0, 1e-6);
        EXPECT_NEAR(r.z(), 0.0, 1e-9);
    }
}

TEST(ArcAngularRange, FullTurnsAndRangesWithoutCoaxialArcs) {
    mdltest::StartKernel();
    const int cone = revtest::MakeCone();
    const int split = revtest::MakeSplitCylinder();
    const int quarter = revtest::MakeQuarterCylinder();
    const struct {
        const char* name;
        std::vector<int> faces;
        QVPosition axisPoint;
        double angle;
    } cases[] = {
        // Ring edges without vertices, each a chain of its own.
        {"cone band", revtest::CurvedFacesOf(cone), QVPosition(40, 0, 0), 2 * kArcTestPi},
        // Half circles joined at the split lines' vertices.
        {"split cylinder band", revtest::CurvedFacesOf(split), QVPosition(0, 0, 0), 2 * kArcTestPi},
        // About a parallel axis off the centre no circle is coaxial: the two rings' nearest and
        // farthest points lie on opposite sides and span half a turn.
        {"band about an offset axis", revtest::CurvedFacesOf(split), QVPosition(2, 0, 0), kArcTestPi},
        {"quarter cylinder", revtest::CurvedFacesOf(quarter), revtest::kQuarterCentre, kArcTestPi / 2},
        {"quarter cylinder about an offset axis", revtest::CurvedFacesOf(quarter), QVPosition(0, 0, 0), 0.0},
    };
    for (const auto& c : cases) {
        double angle = -1.0;
        QVPosition p, q, r;
        EXPECT_EQ(MeasureArcAngularRange(ArcListOf(c.faces), c.axisPoint, QVVector(0, 0, 1), angle, p, q, r),
                  1)
            << c.name;
        EXPECT_NEAR(angle, c.angle, 1e-6) << c.name;
    }
}

TEST(ArcAngularRange, DegenerateSetsEnd) {
    mdltest::StartKernel();
    const int sphere = revtest::MakeSphere();
    const int block = processtest::MakeBlock();
    double angle = -1.0;
    QVPosition p(1, 2, 3), q, r;
    EXPECT_EQ(MeasureArcAngularRange(AQVList<int>(), QVPosition(), QVVector(0, 0, 1), angle, p, q, r), 0);
    EXPECT_EQ(angle, 0.0);
    EXPECT_EQ(p, QVPosition(1, 2, 3));
    // A face without loops and faces of lines only give no angle.
    for (const std::vector<int>& faces : {mdltest::FacesOf(sphere), mdltest::FacesOf(block)}) {
        angle = -1.0;
        EXPECT_EQ(
            MeasureArcAngularRange(ArcListOf(faces), QVPosition(80, 0, 0), QVVector(0, 0, 1), angle, p, q, r),
            1);
        EXPECT_EQ(angle, 0.0);
    }
}

TEST(ArcAngularRange, RadialExtremesOfALoop) {
    mdltest::StartKernel();
    const int cone = revtest::MakeCone();
    const int quarter = revtest::MakeQuarterCylinder();
    // The cone's base ring about its axis: every sample has the same distance.
    const int base = processtest::FaceWithNormal(cone, 0, 0, -1);
    ASSERT_NE(base, 0);
    const AQVList<int> ring = FirstLoopFins(base);
    ASSERT_EQ(ring.GetCount(), 1);
    QVPosition farthest(9, 9, 9), nearest(9, 9, 9);
    EXPECT_EQ(GetLoopRadialExtremes(ring, QVPosition(40, 0, 0), QVVector(0, 0, 1), farthest, nearest), 1);
    EXPECT_EQ(farthest, nearest);
    EXPECT_NEAR(farthest.distance(QVPosition(40, 0, 0)), 3.0, 1e-6);

    // The quarter cylinder's base about the axis through its corner at (22, 0): the nearest point
    // is on that axis, the farthest the corner at (20, 2).
    const int floor = processtest::FaceWithNormal(quarter, 0, 0, -1);
    ASSERT_NE(floor, 0);
    farthest = nearest = QVPosition(7, 7, 7);
    EXPECT_EQ(GetLoopRadialExtremes(FirstLoopFins(floor), QVPosition(22, 0, 0), QVVector(0, 0, 1), farthest,
                                    nearest),
              1);
    EXPECT_NEAR(nearest.distance(QVPosition(22, 0, 0)), 0.0, 1e-6);
    EXPECT_NEAR(farthest.distance(QVPosition(22, 0, 0)), std::sqrt(8.0), 1e-6);

    farthest = nearest = QVPosition(7, 7, 7);
    EXPECT_EQ(GetLoopRadialExtremes(AQVList<int>(), QVPosition(), QVVector(0, 0, 1), farthest, nearest), 1);
    EXPECT_EQ(farthest, QVPosition(7, 7, 7));
}

TEST(ArcAngularRange, SpanOfPointsAboutTheAxis) {
    const struct {
        const char* name;
        std::vector<double> degrees;
        double span;
    } cases[] = {
        // Only clockwise points: the first stays the reference and the negative group spans.
        {"clockwise only", {0, -30, -60}, 60},
        {"counter-clockwise", {0, 40, 100}, 100},
        {"both sides of the first", {0, 50, -30}, 80},
        // Straight opposite: half a turn, though no point lies clockwise.
        {"opposite pair", {0, 180}, 180},
        {"reference beyond the first", {0, 90, -45}, 135},
    };
    for (const auto& c : cases) {
        std::vector<QVPosition> points;
        for (double d : c.degrees)
            points.push_back(OnCircle(d));
        double span = -1.0;
        ASSERT_EQ(GetPointsAngularSpan(static_cast<int>(points.size()), points.data(), QVPosition(),
                                       QVVector(0, 0, 1), span),
                  1)
            << c.name;
        EXPECT_NEAR(span, c.span * kArcTestPi / 180.0, 1e-9) << c.name;
    }
    const QVPosition onAxis[] = {OnCircle(0), QVPosition(0, 0, 5)};
    double span = -1.0;
    EXPECT_EQ(GetPointsAngularSpan(2, onAxis, QVPosition(), QVVector(0, 0, 1), span), 0);
    EXPECT_EQ(GetPointsAngularSpan(1, onAxis, QVPosition(), QVVector(0, 0, 1), span), 0);
    EXPECT_EQ(GetPointsAngularSpan(2, onAxis, QVPosition(), QVVector(0, 0, 0), span), 0);
    EXPECT_EQ(GetPointsAngularSpan(2, nullptr, QVPosition(), QVVector(0, 0, 1), span), 0);
    EXPECT_EQ(span, -1.0);
}

} // namespace
