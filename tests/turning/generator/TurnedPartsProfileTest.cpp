// The turn profile generator on the real turned parts: about the axis that most of a part's faces
// of revolution share, a part either gives a half profile whose Pappus volume is its envelope's and
// at least its own, or no result and nothing left behind.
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

TEST_P(TurnedPartProfile, GivesAnEnvelopeOrNothing) {
    for (int body : turntest::ReceiveStepParts(GetParam())) {
        QVPosition point;
        QVUnitVector axis;
        if (!turntest::MainTurningAxis(body, point, axis)) continue;
        const int before = CountSessionParts();
        QVBody sheet, turned;
        int made = 0;
        double pappus = 0.0, envelope = 0.0, part = 0.0;
        {
            TqvTurnProfileGenerator generator;
            made = generator.Generate(QVBody(body), sheet, turned, axis, point);
            if (made) {
                pappus = 2.0 * std::numbers::pi * HalfProfileSweptVolumeFactor(generator.GetHalfProfile());
                turned.GetVolume(envelope);
                QVBody(body).GetVolume(part);
            }
        }
        if (made) {
            EXPECT_NEAR(pappus, envelope, 1e-6 * envelope);
            EXPECT_GE(envelope, part * (1.0 - 1e-6));
            EXPECT_EQ(CountSessionParts(), before + 2);
            turntest::DeleteBody(sheet.GetTag());
            turntest::DeleteBody(turned.GetTag());
        } else {
            EXPECT_EQ(sheet.GetTag(), 0);
            EXPECT_EQ(turned.GetTag(), 0);
            EXPECT_EQ(CountSessionParts(), before);
        }
        std::printf("%s body %d: %s, envelope %.6g of part %.6g\n", GetParam().c_str(), body,
                    made ? "profile" : "no profile", envelope, part);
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
