#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Chamfil/Recognise/CflCurveLoops.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MilFixtures.h"
#include "pk/api/pk.h"

namespace {

// A segment over the part of a line curve between the two points (kernel lines are unbounded).
CurveSegment* LineSegment(double x0, double y0, double x1, double y1) {
    const QVPosition a(x0, y0, 0), b(x1, y1, 0);
    const QVCurve line = TheModelOps().CreateLine(a, b);
    double ta = 0.0, tb = 0.0;
    line.GetParam(a, ta);
    line.GetParam(b, tb);
    return new CurveSegment(line.GetTag(), ta, tb);
}

TEST(CurveLoops, CircleThroughThreePoints) {
    QVPosition centre;
    QVUnitVector normal;
    double radius = 0.0;
    EXPECT_EQ(CircleThroughThreePoints(QVPosition(0, 0, 0), QVPosition(1, 0, 0), QVPosition(3, 0, 0), centre,
                                       normal, radius),
              0);
    ASSERT_EQ(CircleThroughThreePoints(QVPosition(3, 0, 0), QVPosition(1, 2, 0), QVPosition(-1, 0, 0), centre,
                                       normal, radius),
              1);
    EXPECT_NEAR((centre - QVPosition(1, 0, 0)).len(), 0.0, 1e-12);
    EXPECT_NEAR(radius, 2.0, 1e-12);
    EXPECT_NEAR(std::fabs(normal.z()), 1.0, 1e-12);
}

class CurveLoopSheets : public ::testing::Test {
protected:
    void SetUp() override { miltest::StartKernel(); }
};

TEST_F(CurveLoopSheets, SegmentsAreClassifiedByTheirCurves) {
    const std::unique_ptr<CurveSegment> line(LineSegment(0, 0, 4, 0));
    EXPECT_EQ(line->valid, 1);
    EXPECT_EQ(line->isLine, 1);
    EXPECT_NEAR((line->end - QVPosition(4, 0, 0)).len(), 0.0, 1e-9);
    // A whole circle is an arc without sampling.
    const CurveSegment circle(
        TheModelOps().CreateCircle(QVPosition(0, 0, 0), QVUnitVector(0, 0, 1), 2.0).GetTag());
    EXPECT_EQ(circle.valid, 1);
    EXPECT_EQ(circle.isArc, 1);
    EXPECT_EQ(circle.kind, 1);
    // No curve: not valid.
    EXPECT_EQ(CurveSegment(0).valid, 0);
}

TEST_F(CurveLoopSheets, LinesThatMissOrRunBackwardsAreMadeToMeet) {
    // A 4 x 3 rectangle whose sides stop short of or overshoot the corners, the third drawn the
    // wrong way round (it ends where the second ends), and a diagonal sliver across the corner
    // (0, 3) that shrinks to a point there.
    std::vector<CurveSegment*> segments = {
        LineSegment(0.1, 0, 3.9, 0),          LineSegment(4, -0.1, 4, 3),  LineSegment(0, 3, 4, 3),
        LineSegment(0.05, 3.05, -0.05, 2.95), LineSegment(0, 2.9, 0, 0.2),
    };
    for (const CurveSegment* s : segments)
        ASSERT_EQ(s->valid, 1);
    CurveLoop open;
    open.SetSegments({}, 1);
    EXPECT_TRUE(open.MakeSheet(QVUnitVector(0, 0, 1)).IsNull());

    CurveLoop loop;
    loop.SetSegments(segments, 0);
    ASSERT_EQ(loop.Close(), 1);
    const QVPosition corners[] = {QVPosition(0, 0, 0), QVPosition(4, 0, 0), QVPosition(4, 3, 0),
                                  QVPosition(0, 3, 0)};
    ASSERT_EQ(loop.GetSegments().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR((loop.GetSegments()[i]->start - corners[i]).len(), 0.0, 1e-9) << i;
        EXPECT_NEAR((loop.GetSegments()[i]->end - corners[(i + 1) % 4]).len(), 0.0, 1e-9) << i;
    }
    // Not marked closed: no sheet.
    EXPECT_TRUE(loop.MakeSheet(QVUnitVector(0, 0, 1)).IsNull());
    CurveLoop closed;
    std::vector<CurveSegment*> again = {LineSegment(0, 0, 4, 0), LineSegment(4, 0, 4, 3),
                                        LineSegment(4, 3, 0, 3), LineSegment(0, 3, 0, 0)};
    closed.SetSegments(again, 1);
    ASSERT_EQ(closed.Close(), 1);
    const QVBody sheet = closed.MakeSheet(QVUnitVector(0, 0, 1));
    ASSERT_FALSE(sheet.IsNull());
    EXPECT_EQ(miltest::FacesOf(sheet.GetTag()).size(), 1u);
}

} // namespace
