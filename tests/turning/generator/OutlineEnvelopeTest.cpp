// The turn profile generator on parts whose outline is not made of faces of revolution (a hexagonal
// flange, teeth, a block about a hole, a block under a cone), analytic and on B-surfaces: a closed
// half profile whose turned envelope holds the part and comes within a small margin of the exact
// envelope.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVPlane.h"
#include "TurnedFixtures.h"
#include "pk/ops/BudgetSetting.h"
#include "turning/generator/TqvTurnProfileGenerator.h"

namespace {

using turntest::OutlineFixture;

double Volume(const QVBody& body) {
    double v = 0.0;
    body.GetVolume(v);
    return v;
}

class OutlineEnvelope : public ::testing::TestWithParam<OutlineFixture> {};

TEST_P(OutlineEnvelope, HoldsThePartWithinAMargin) {
    const OutlineFixture& fixture = GetParam();
    const int analytic = fixture.make();
    ASSERT_NE(analytic, 0);
    for (const bool bsurface : {false, true}) {
        SCOPED_TRACE(bsurface ? "B-surfaces" : "analytic");
        const int body = bsurface ? turntest::BSurfaceCopyOf(analytic) : analytic;
        ASSERT_NE(body, 0);
        const int before = CountSessionParts();
        QVBody sheet, turned;
        const long fired = kivu::pk::ops::OperationBudgetsFired();
        {
            TqvTurnProfileGenerator generator;
            ASSERT_EQ(generator.Generate(QVBody(body), sheet, turned, QVUnitVector(0, 0, 1), QVPosition(0, 0, 0)), 1);
            const auto& loop = generator.GetHalfProfile();
            // One closed loop: each segment starts where the previous one ends, and the sheet has
            // one edge per segment.
            for (std::size_t i = 0; i < loop.size(); ++i)
                EXPECT_LT(loop[i].end.distance(loop[(i + 1) % loop.size()].start), 1e-9);
            AQVList<QVProfileSegment*> segments;
            GetSheetProfileSegments(sheet, segments);
            EXPECT_EQ(segments.GetCount(), static_cast<int>(loop.size()));
            DeleteQVProfile(segments);
            const double pappus = 2.0 * std::numbers::pi * HalfProfileSweptVolumeFactor(loop);
            EXPECT_NEAR(pappus, Volume(turned), 1e-6 * pappus);
        }
        EXPECT_EQ(CountSessionParts(), before + 2);  // the two outputs, nothing else
        EXPECT_EQ(kivu::pk::ops::OperationBudgetsFired(), fired);  // every kernel operation within its budget
        const double envelope = Volume(turned);
        EXPECT_GE(envelope, fixture.envelopeVolume * (1.0 - 1e-9));
        EXPECT_LE(envelope, fixture.envelopeVolume * (1.0 + 2e-3)) << envelope << " " << fixture.envelopeVolume;
        // The envelope holds the part: the analytic twin, whose booleans with the envelope are
        // exact, lies inside.
        const double part = Volume(QVBody(analytic));
        EXPECT_NEAR(turntest::CommonVolume(analytic, turned.GetTag()), part, 1e-6 * part);
        turntest::DeleteBody(sheet.GetTag());
        turntest::DeleteBody(turned.GetTag());
        if (bsurface) turntest::DeleteBody(body);
    }
    turntest::DeleteBody(analytic);
}

INSTANTIATE_TEST_SUITE_P(Outline, OutlineEnvelope, ::testing::ValuesIn(turntest::OutlineFixtures()),
                         [](const auto& info) { return info.param.name; });

}  // namespace

namespace {

// About axes that are not the part's own (beside the part, across it, slanted) the envelope still
// holds the part.
TEST(OutlineEnvelopeAxes, AnyAxisGivesAnEnvelopeThatHoldsThePart) {
    const int body = turntest::OutlineFixtures().front().make();
    ASSERT_NE(body, 0);
    const double part = Volume(QVBody(body));
    const struct {
        const char* name;
        QVUnitVector direction;
        QVPosition point;
    } axes[] = {
        {"beside the part", QVUnitVector(0, 0, 1), QVPosition(40, 0, 0)},
        {"across the part", QVUnitVector(1, 0, 0), QVPosition(0, 0, 15)},
        {"slanted", QVUnitVector(1, 1, 3), QVPosition(1, -2, 0)},
    };
    for (const auto& axis : axes) {
        SCOPED_TRACE(axis.name);
        const int before = CountSessionParts();
        QVBody sheet, turned;
        {
            TqvTurnProfileGenerator generator;
            ASSERT_EQ(generator.Generate(QVBody(body), sheet, turned, axis.direction, axis.point), 1);
        }
        EXPECT_EQ(CountSessionParts(), before + 2);
        EXPECT_GE(Volume(turned), part);
        EXPECT_NEAR(turntest::CommonVolume(body, turned.GetTag()), part, 1e-6 * part);
        turntest::DeleteBody(sheet.GetTag());
        turntest::DeleteBody(turned.GetTag());
    }
    turntest::DeleteBody(body);
}

}  // namespace
