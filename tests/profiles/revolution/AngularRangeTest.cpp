// The angle about an axis that faces of revolution and sectors cover, from their boundary loops.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "ProcessFixtures.h"
#include "RevolutionFixtures.h"
#include "profiles/revolution/AngularRange.h"

namespace {

using processtest::List;

// Table-driven checks of three functions that work on the angle about an axis.
// MeasureLoopAngularRange gets faces, a centre and an axis, and gives back a status, the angle and
// the start, end and middle points. AcceptLoopAngularRange is checked for its status and angle
// alone, and ComputeAngularRangeMiddle runs on plain points without any body. Outputs start from
// values no correct result has, so one that is left unwritten shows up.
constexpr double kRangeTestPi = std::numbers::pi;

// 1 when the point's projection onto the plane z = 0 is (x, y) within 1e-6.
bool AtXY(const QVPosition& p, double x, double y) { return std::fabs(p.x() - x) < 1e-6 && std::fabs(p.y() - y) < 1e-6; }

struct RangeCase {
    const char* name;
    AQVList<int> faces;
    QVPosition centre;
    double angle;
    // The expected start, end and middle in the plane of the axis point; no check when unset.
    bool ends;
    // Absolute coordinates, not offsets from the centre: (px, py) is the start, (qx, qy) the end
    // and (rx, ry) the middle.
    double px = 0, py = 0, qx = 0, qy = 0, rx = 0, ry = 0;
};

TEST(LoopAngularRange, MeasuresSectorsAndFullTurns) {
    mdltest::StartKernel();
    const int quarter = revtest::MakeQuarterCylinder();
    const int half = revtest::MakeHalfCylinder();
    const int split = revtest::MakeSplitCylinder();
    const int cone = revtest::MakeCone();
    const QVPosition qc = revtest::kQuarterCentre, hc = revtest::kHalfCentre;
    // The middle of a quarter arc of radius 2 lies at 45 degrees, so both its offsets from the
    // centre are 2 * cos(45) = sqrt(2).
    const double s = std::sqrt(2.0);
    const RangeCase cases[] = {
        {"quarter cylinder", List({revtest::CurvedFacesOf(quarter)[0]}), qc, kRangeTestPi / 2, true, qc.x() + 2, 0, qc.x(), 2,
         qc.x() + s, s},
        // The cap's loop runs through the axis: its lines' inner points take part.
        {"quarter cap", List({processtest::FaceWithNormal(quarter, 0, 0, 1)}), qc, kRangeTestPi / 2, true, qc.x() + 2, 0, qc.x(),
         2, qc.x() + s, s},
        {"half cylinder", List({revtest::CurvedFacesOf(half)[0]}), hc, kRangeTestPi, true, hc.x() + 2, 0, hc.x() - 2, 0, hc.x(),
         2},
        {"split cylinder band", List({revtest::CurvedFacesOf(split)[0]}), QVPosition(0, 0, 0), 2 * kRangeTestPi, false},
        {"cone band of two rings", List({revtest::CurvedFacesOf(cone)[0]}), QVPosition(40, 0, 0), 2 * kRangeTestPi, false},
    };
    for (const RangeCase& c : cases) {
        double angle = -1.0;
        const QVPosition unset(-99, -99, -99);
        QVPosition p = unset, q = unset, r = unset;
        EXPECT_EQ(MeasureLoopAngularRange(c.faces, angle, c.centre, QVVector(0, 0, 1), p, q, r), 1) << c.name;
        EXPECT_NEAR(angle, c.angle, 1e-6) << c.name;
        // The full-turn rows stop here: only their status and angle are checked.
        if (!c.ends) continue;
        EXPECT_TRUE(AtXY(p, c.px, c.py)) << c.name << " start " << p.x() << " " << p.y();
        EXPECT_TRUE(AtXY(q, c.qx, c.qy)) << c.name << " end " << q.x() << " " << q.y();
        EXPECT_TRUE(AtXY(r, c.rx, c.ry)) << c.name << " middle " << r.x() << " " << r.y();
        EXPECT_NEAR(r.z(), c.centre.z(), 1e-9) << c.name;
    }
}

TEST(LoopAngularRange, EmptySetOrNullAxisGivesNothing) {
    const int quarter = revtest::MakeQuarterCylinder();
    const QVPosition unset(-99, -99, -99);
    QVPosition p = unset, q = unset, r = unset;
    // A non-zero start value proves that the failing call writes 0; it is set again before the
    // second call for the same reason.
    double angle = 5.0;
    EXPECT_EQ(MeasureLoopAngularRange(AQVList<int>(), angle, revtest::kQuarterCentre, QVVector(0, 0, 1), p, q, r), 0);
    EXPECT_EQ(angle, 0.0);
    angle = 5.0;
    EXPECT_EQ(MeasureLoopAngularRange(List({revtest::CurvedFacesOf(quarter)[0]}), angle, revtest::kQuarterCentre,
                                      QVVector(0, 0, 0), p, q, r),
              0);
    EXPECT_EQ(angle, 0.0);
    // The points are not reset between the two calls, so this one check covers both failures.
    EXPECT_TRUE(p == unset && q == unset && r == unset);
}

TEST(LoopAngularRange, AcceptsOnlyRangesThatTheLoopsSettle) {
    mdltest::StartKernel();
    const int quarter = revtest::MakeQuarterCylinder();
    const int cone = revtest::MakeCone();
    struct Case {
        const char* name;
        AQVList<int> faces;
        QVPosition centre;
        int accepted;
        double angle;
    };
    const Case cases[] = {
        {"one loop", List({revtest::CurvedFacesOf(quarter)[0]}), revtest::kQuarterCentre, 1, kRangeTestPi / 2},
        {"two loops, full turn", List({revtest::CurvedFacesOf(cone)[0]}), QVPosition(40, 0, 0), 1, 2 * kRangeTestPi},
        {"empty", AQVList<int>(), QVPosition(0, 0, 0), 0, 0.0},
    };
    for (const Case& c : cases) {
        double angle = -1.0;
        EXPECT_EQ(AcceptLoopAngularRange(c.faces, c.centre, QVVector(0, 0, 1), angle), c.accepted) << c.name;
        EXPECT_NEAR(angle, c.angle, 1e-6) << c.name;
    }
}

// The range runs counter-clockwise about +z from start to end, and the ends are exchanged when
// they come in the other order. For three quarters from (1, 0) to (0, -1) the middle is at 270 / 2
// = 135 degrees, which is (-sqrt(0.5), sqrt(0.5)). A half turn fits both orders, so the incoming r
// decides: (0, -1) is reached counter-clockwise only from (-1, 0), hence the swap.
TEST(RangeMiddle, TurnsFromTheStartTowardsTheEnd) {
    struct Case {
        const char* name;
        double angle;
        QVPosition p, q, r;
        bool swapped;
        double rx, ry;
    };
    const Case cases[] = {
        {"quarter counter-clockwise", kRangeTestPi / 2, {1, 0, 0}, {0, 1, 0}, {}, false, std::sqrt(0.5), std::sqrt(0.5)},
        {"quarter clockwise", kRangeTestPi / 2, {0, 1, 0}, {1, 0, 0}, {}, true, std::sqrt(0.5), std::sqrt(0.5)},
        {"three quarters", 3 * kRangeTestPi / 2, {1, 0, 0}, {0, -1, 0}, {}, false, -std::sqrt(0.5), std::sqrt(0.5)},
        {"half turn by the inner point", kRangeTestPi, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, true, 0, -1},
    };
    for (const Case& c : cases) {
        // The call changes the points in place, so it works on copies and the case keeps the
        // originals for the comparison.
        QVPosition p = c.p, q = c.q, r = c.r;
        ComputeAngularRangeMiddle(c.angle, QVPosition(0, 0, 0), QVVector(0, 0, 1), p, q, r);
        EXPECT_TRUE(c.swapped ? (p == c.q && q == c.p) : (p == c.p && q == c.q)) << c.name;
        EXPECT_TRUE(AtXY(r, c.rx, c.ry)) << c.name << " " << r.x() << " " << r.y();
    }
}

}  // namespace
