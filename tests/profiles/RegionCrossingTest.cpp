// A curve started on a region's boundary and its crossing of the far side.
#include <gtest/gtest.h>

#include "MIL/para/MDL/QVCurve.h"
#include "ProcessFixtures.h"
#include "featuremodel/QVCurveUtil.h"
#include "pk/api/pk.h"
#include "profiles/QVRegion.h"

namespace {

QVCurve Line(const QVPosition& p, const QVVector& d) {
    PK_LINE_sf_t sf;
    sf.basis_set.location = {{p.x(), p.y(), p.z()}};
    sf.basis_set.axis = {{d.x(), d.y(), d.z()}};
    PK_LINE_t line = 0;
    EXPECT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
    return QVCurve(line);
}

}  // namespace

TEST(RegionCrossing, ACurveAcrossTheTopMeetsTheFarSide) {
    const int body = processtest::MakeBlock();  // x, y in [-5, 5], z in [0, 10]
    const int top = processtest::FaceWithNormal(body, 0, 0, 1);
    QVRegion region(processtest::List({top}), 0);
    QVCurveUtil util;
    const QVPosition onSouth(1, -5, 10);
    QVPosition start(7, 7, 7), crossing(7, 7, 7);
    ASSERT_EQ(util.FindOppositeCrossing(Line(onSouth, QVVector(0, 1, 0)), onSouth, &region, start, crossing), 1);
    EXPECT_EQ(start, onSouth);
    EXPECT_EQ(crossing, QVPosition(1, 5, 10));

    // Along the far side's direction the curve never meets it; a start off the boundary or no
    // region finds nothing. Outputs stay as they were.
    QVPosition s2(7, 7, 7), c2(7, 7, 7);
    EXPECT_EQ(util.FindOppositeCrossing(Line(QVPosition(0, -4, 10), QVVector(1, 0, 0)), QVPosition(0, -4, 10), &region,
                                        s2, c2),
              0);
    EXPECT_EQ(util.FindOppositeCrossing(Line(onSouth, QVVector(1, 0, 0)), onSouth, &region, s2, c2), 0);
    EXPECT_EQ(util.FindOppositeCrossing(Line(onSouth, QVVector(0, 1, 0)), onSouth, nullptr, s2, c2), 0);
    EXPECT_EQ(c2, QVPosition(7, 7, 7));
}
