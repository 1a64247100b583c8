// The turn profile generator on the real turned parts, as read and as B-surface copies: about the
// axis that most of a part's faces of revolution share, every solid gives a half profile whose
// Pappus volume is its envelope's, and the envelope holds the part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "MIL/para/MDL/QVPlane.h"
#include "EnvelopeChecks.h"
#include "TurnedFixtures.h"
#include "pk/ops/BudgetSetting.h"
#include "turning/generator/TqvTurnProfileGenerator.h"

namespace {

using turntest::FarthestNodeOutside;

class TurnedPartProfile : public ::testing::TestWithParam<std::string> {};
class SweptTurnedPartProfile : public ::testing::TestWithParam<std::string> {};

TEST_P(TurnedPartProfile, GivesAnEnvelopeThatHoldsThePart) {
    for (int body : turntest::ReceiveStepParts(GetParam())) {
        QVPosition point;
        QVUnitVector axis;
        if (!turntest::MainTurningAxis(body, point, axis)) continue;
        const int copy = turntest::BSurfaceCopyOf(body);
        for (const int part : {body, copy}) {
            SCOPED_TRACE(part == body ? "as read" : "B-surfaces");
            ASSERT_NE(part, 0);
            const int before = CountSessionParts();
            QVBody sheet, turned;
            const long fired = kivu::pk::ops::OperationBudgetsFired();
            double pappus = 0.0, envelope = 0.0, volume = 0.0, outside = 0.0;
            int road = 0;
            const QVBox box = QVBody(body).GetBox();
            const double size = (box.high() - box.low()).len();
            {
                TqvTurnProfileGenerator generator;
                ASSERT_EQ(generator.Generate(QVBody(part), sheet, turned, axis, point), 1);
                road = generator.GetRoad();
                pappus = 2.0 * std::numbers::pi * HalfProfileSweptVolumeFactor(generator.GetHalfProfile());
                outside = FarthestNodeOutside(body, generator.GetHalfProfile(), generator.GetAlignment(), 1e-4 * size);
            }
            turned.GetVolume(envelope);
            EXPECT_EQ(kivu::pk::ops::OperationBudgetsFired(), fired);  // every kernel operation within its budget
            QVBody(body).GetVolume(volume);
            EXPECT_NEAR(pappus, envelope, 1e-6 * envelope);
            EXPECT_GE(envelope, volume * (1.0 - 1e-6));
            EXPECT_EQ(CountSessionParts(), before + 2);
            // The part as read lies in the envelope: every node of its fine mesh, to within the
            // mesh's deflection and the part's own tolerance (an edge of a read part may stray
            // from its faces by its tolerance, and the mesh runs along the edge).
            EXPECT_LE(outside, 1e-4 * size + turntest::LargestTolerance(body));
            std::printf("%s body %d%s: envelope %.6g of part %.6g by road %d, farthest node outside %.3g of size %.3g\n",
                        GetParam().c_str(), body, part == body ? "" : " (B-surfaces)", envelope, volume, road, outside,
                        size);
            turntest::DeleteBody(sheet.GetTag());
            turntest::DeleteBody(turned.GetTag());
        }
        turntest::DeleteBody(copy);
    }
}

// With the angular sweep, started from the images of the part's flat side faces, the envelope of
// each real part still holds it (the sweep's time kept short: past it the part's faces give the
// envelope, which the test above checks on its own; the threaded lead nut is not swept at all).
TEST_P(SweptTurnedPartProfile, TheSweptEnvelopeHoldsThePart) {
    for (int body : turntest::ReceiveStepParts(GetParam())) {
        QVPosition point;
        QVUnitVector axis;
        if (!turntest::MainTurningAxis(body, point, axis)) continue;
        const int before = CountSessionParts();
        const long fired = kivu::pk::ops::OperationBudgetsFired();
        const QVBox box = QVBody(body).GetBox();
        const double size = (box.high() - box.low()).len();
        QVBody sheet, turned;
        double pappus = 0.0, envelope = 0.0, volume = 0.0, outside = 0.0;
        {
            TqvTurnProfileGenerator generator;
            generator.SetSectionSweep(1);
            generator.SetSectionSweepSeconds(20.0);
            ASSERT_EQ(generator.Generate(QVBody(body), sheet, turned, axis, point), 1);
            pappus = 2.0 * std::numbers::pi * HalfProfileSweptVolumeFactor(generator.GetHalfProfile());
            outside = FarthestNodeOutside(body, generator.GetHalfProfile(), generator.GetAlignment(), 1e-4 * size);
            std::printf("%s body %d with the sweep: road %d\n", GetParam().c_str(), body, generator.GetRoad());
        }
        turned.GetVolume(envelope);
        QVBody(body).GetVolume(volume);
        EXPECT_EQ(kivu::pk::ops::OperationBudgetsFired(), fired);
        EXPECT_NEAR(pappus, envelope, 1e-6 * envelope);
        EXPECT_GE(envelope, volume * (1.0 - 1e-6));
        EXPECT_LE(outside, 1e-4 * size + turntest::LargestTolerance(body));
        EXPECT_EQ(CountSessionParts(), before + 2);
        turntest::DeleteBody(sheet.GetTag());
        turntest::DeleteBody(turned.GetTag());
    }
}

std::string PartTestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param.substr(info.param.find('/') + 1);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Shared, TurnedPartProfile, ::testing::ValuesIn(turntest::TurnedPartFiles()), PartTestName);
INSTANTIATE_TEST_SUITE_P(Shared, SweptTurnedPartProfile, ::testing::ValuesIn(turntest::TurnedPartFiles()), PartTestName);

}  // namespace
