// The turn profile generator on the real turned parts, as read and as B-surface copies: about the
// axis that most of a part's faces of revolution share, every solid gives a half profile whose
// Pappus volume is its envelope's, and the envelope holds the part.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "MIL/para/MDL/QVPlane.h"
#include "TurnedFixtures.h"
#include "turning/generator/TqvTurnProfileGenerator.h"

namespace {

class TurnedPartProfile : public ::testing::TestWithParam<std::string> {};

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
            double pappus = 0.0, envelope = 0.0, volume = 0.0;
            {
                TqvTurnProfileGenerator generator;
                ASSERT_EQ(generator.Generate(QVBody(part), sheet, turned, axis, point), 1);
                pappus = 2.0 * std::numbers::pi * HalfProfileSweptVolumeFactor(generator.GetHalfProfile());
            }
            turned.GetVolume(envelope);
            QVBody(body).GetVolume(volume);
            EXPECT_NEAR(pappus, envelope, 1e-6 * envelope);
            EXPECT_GE(envelope, volume * (1.0 - 1e-6));
            EXPECT_EQ(CountSessionParts(), before + 2);
            // The part as read lies in the envelope.
            const double common = turntest::CommonVolume(body, turned.GetTag());
            EXPECT_NEAR(common, volume, 1e-5 * volume);
            std::printf("%s body %d%s: envelope %.6g of part %.6g, common %.6g\n", GetParam().c_str(), body,
                        part == body ? "" : " (B-surfaces)", envelope, volume, common);
            turntest::DeleteBody(sheet.GetTag());
            turntest::DeleteBody(turned.GetTag());
        }
        turntest::DeleteBody(copy);
    }
}

INSTANTIATE_TEST_SUITE_P(Shared, TurnedPartProfile, ::testing::ValuesIn(turntest::TurnedPartFiles()),
                         [](const auto& info) {
                             std::string name = info.param.substr(info.param.find('/') + 1);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
