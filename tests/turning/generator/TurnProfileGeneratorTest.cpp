// The turn profile generator: the half profile of each turned fixture, segment by segment, and the
// turned envelope whose volume the profile gives by Pappus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVPlane.h"
#include "TurnedFixtures.h"
#include "turning/callback/TurnAttributes.h"
#include "turning/generator/TqvTurnProfileGenerator.h"
#include "turning/generator/TurnProfileEntry.h"

namespace {

using turntest::Fixture;

const double kAxis[3] = {0, 0, 1};
const double kOrigin[3] = {0, 0, 0};

double Volume(int body) {
    double v = 0.0;
    QVBody(body).GetVolume(v);
    return v;
}

bool Near(double a, double b, double relative) { return std::fabs(a - b) <= relative * std::max(1.0, std::fabs(b)); }

// The corners (r, z) of the generator's loop in the caller's frame, in loop order.
std::vector<std::pair<double, double>> Corners(const TqvTurnProfileGenerator& generator) {
    std::vector<std::pair<double, double>> out;
    const QVTransf back = generator.GetAlignment().inverse();
    for (const HalfProfileSegment& s : generator.GetHalfProfile()) {
        const QVPosition p = s.start * back;
        out.push_back({std::hypot(p.x(), p.y()), p.z()});
    }
    return out;
}

// 1 when the loop's corners are the profile's corners, starting anywhere and running either way.
bool SameCycle(const std::vector<std::pair<double, double>>& loop, const std::vector<turntest::ProfilePoint>& profile) {
    if (loop.size() != profile.size()) return false;
    const std::size_t n = loop.size();
    auto match = [](const std::pair<double, double>& a, const turntest::ProfilePoint& b) {
        return std::fabs(a.first - b.r) < 1e-6 && std::fabs(a.second - b.z) < 1e-6;
    };
    for (std::size_t offset = 0; offset < n; ++offset)
        for (int direction : {1, -1}) {
            bool all = true;
            for (std::size_t i = 0; i < n && all; ++i)
                all = match(loop[(offset + direction * static_cast<long>(i) + n * 2) % n], profile[i]);
            if (all) return true;
        }
    return false;
}

class FixtureProfile : public ::testing::TestWithParam<Fixture> {};

TEST_P(FixtureProfile, TheHalfProfileSweepsTheTurnedEnvelope) {
    const Fixture& fixture = GetParam();
    for (const bool bsurface : {false, true}) {
        SCOPED_TRACE(bsurface ? "B-surfaces" : "analytic");
        const int body = turntest::MakeFixtureBody(fixture, bsurface);
        ASSERT_NE(body, 0);
        QVBody sheet, turned;
        {
            TqvTurnProfileGenerator generator;
            ASSERT_EQ(generator.Generate(QVBody(body), sheet, turned, QVUnitVector(0, 0, 1), QVPosition(0, 0, 0)), 1);
            // The envelope comes from the part's sections (the revolved first section holds
            // each of these parts, the keyway's too).
            EXPECT_EQ(generator.GetRoad(), TqvTurnProfileGenerator::kSectionRoad);
            // The segments in order: one per corner of the profile, arcs where the profile has
            // them.
            EXPECT_TRUE(SameCycle(Corners(generator), fixture.profile));
            const auto& loop = generator.GetHalfProfile();
            const long arcs = std::count_if(loop.begin(), loop.end(), [](const auto& s) { return s.isArc; });
            EXPECT_EQ(arcs, std::count_if(fixture.profile.begin(), fixture.profile.end(),
                                          [](const auto& p) { return p.arc; }));
            AQVList<QVProfileSegment*> segments;
            GetSheetProfileSegments(sheet, segments);
            EXPECT_EQ(segments.GetCount(), static_cast<int>(loop.size()));
            DeleteQVProfile(segments);
            // Pappus: the profile's area moment times 2 pi is the envelope's volume.
            const double pappus = 2.0 * std::numbers::pi * HalfProfileSweptVolumeFactor(loop);
            EXPECT_TRUE(Near(pappus, Volume(turned.GetTag()), 1e-6)) << pappus << " " << Volume(turned.GetTag());
            EXPECT_TRUE(Near(pappus, turntest::ProfileRevolvedVolume(fixture), 1e-6));
            // The envelope holds the part; a part of revolution is its own envelope.
            const double part = Volume(body);
            if (fixture.crossHoleAndKeyway)
                EXPECT_GT(pappus, part * (1.0 + 1e-4));
            else
                EXPECT_TRUE(Near(pappus, part, 1e-6)) << pappus << " " << part;
        }
        // The outputs outlive the generator and are the caller's.
        EXPECT_NE(sheet.GetTypeCode(), 0);
        EXPECT_EQ(sheet.IsSheet(), 1);
        turntest::DeleteBody(sheet.GetTag());
        turntest::DeleteBody(turned.GetTag());
        turntest::DeleteBody(body);
    }
}

INSTANTIATE_TEST_SUITE_P(Turned, FixtureProfile, ::testing::ValuesIn(turntest::Fixtures()),
                         [](const auto& info) { return info.param.name; });

TEST(TurnProfileEntry, RefusesWhatItCannotTurnAndWritesNothing) {
    const TqvTurnProfileSettings settings;
    int sheet = -1, turned = -1;
    EXPECT_EQ(aqv_turn_generate_profile(0, kAxis, kOrigin, settings, &sheet, &turned).GetCode(), 1409);
    const int shaft = turntest::MakeFixtureBody(turntest::Fixtures().front(), false);
    int profile = 0, envelope = 0;
    ASSERT_EQ(aqv_turn_generate_profile(shaft, kAxis, kOrigin, settings, &profile, &envelope).GetCode(), 0);
    const int before = CountSessionParts();
    // A sheet is no part to turn; an axis without a direction turns nothing.
    EXPECT_EQ(aqv_turn_generate_profile(profile, kAxis, kOrigin, settings, &sheet, &turned).GetCode(), 1407);
    const double none[3] = {0, 0, 0};
    EXPECT_EQ(aqv_turn_generate_profile(shaft, none, kOrigin, settings, &sheet, &turned).GetCode(), 1406);
    EXPECT_EQ(CountSessionParts(), before);  // nothing left behind
    EXPECT_EQ(sheet, -1);
    EXPECT_EQ(turned, -1);
    for (int tag : {shaft, profile, envelope}) turntest::DeleteBody(tag);
}

TEST(TurnProfileEntry, MakesBothBodiesInTheCallersFrame) {
    const Fixture& bushing = turntest::Fixtures()[7];
    const int body = turntest::MakeFixtureBody(bushing, false);
    int sheet = 0, turned = 0;
    const double point[3] = {5e-9, 0, 0};
    ASSERT_EQ(aqv_turn_generate_profile(body, kAxis, point, TqvTurnProfileSettings(), &sheet, &turned).GetCode(), 0);
    EXPECT_TRUE(Near(Volume(turned), Volume(body), 1e-6));
    // The turned body overlaps the part exactly: same box.
    const QVBox a = QVBody(turned).GetBox(), b = QVBody(body).GetBox();
    EXPECT_NEAR(a.z_range().low(), b.z_range().low(), 1e-6);
    EXPECT_NEAR(a.z_range().high(), b.z_range().high(), 1e-6);
    EXPECT_NEAR(a.x_range().high(), b.x_range().high(), 1e-6);
    for (int tag : {sheet, turned, body}) turntest::DeleteBody(tag);
}

int g_stopAt = 0;
std::vector<int> g_codes;
int StopAt(TqvProfileProgress* progress) {
    g_codes.push_back(progress->code);
    return progress->code == g_stopAt ? 0 : 1;
}

// The stages of a run, in order: the hole removal (5, 10) only for a part with holes off the axis,
// 15, the revolved section's test (20), the first turned body (75 when the revolved section
// matched), 30, the outputs (92, 95, 98) and 100; a zero reply to any stage up to 90 but the
// revolved section's test, whose reply is not read, stops the run with nothing made and nothing
// left behind.
TEST(TurnProfileGenerator, AZeroProgressReplyStopsTheRunWithNothingMade) {
    SetTurnProfileProgressCallback(&StopAt);
    const std::vector<std::vector<int>> expected = {{15, 20, 75, 30, 92, 95, 98, 100},
                                                    {5, 10, 15, 20, 75, 30, 92, 95, 98, 100}};
    for (const int index : {0, 8}) {
        const Fixture& fixture = turntest::Fixtures()[static_cast<std::size_t>(index)];
        SCOPED_TRACE(fixture.name);
        const int body = turntest::MakeFixtureBody(fixture, false);
        g_stopAt = -1;
        g_codes.clear();
        {
            TqvTurnProfileGenerator generator;
            QVBody sheet, turned;
            ASSERT_EQ(generator.Generate(QVBody(body), sheet, turned, QVUnitVector(0, 0, 1), QVPosition()), 1);
            turntest::DeleteBody(sheet.GetTag());
            turntest::DeleteBody(turned.GetTag());
        }
        const std::vector<int> codes = g_codes;
        EXPECT_EQ(codes, expected[index == 0 ? 0 : 1]);
        for (const int code : codes) {
            if (code > 90 || code == 20) continue;
            g_stopAt = code;
            const int before = CountSessionParts();
            {
                TqvTurnProfileGenerator generator;
                QVBody sheet, turned;
                EXPECT_EQ(generator.Generate(QVBody(body), sheet, turned, QVUnitVector(0, 0, 1), QVPosition()), 0)
                    << code;
                EXPECT_EQ(sheet.GetTag(), 0);
                EXPECT_EQ(turned.GetTag(), 0);
            }
            EXPECT_EQ(CountSessionParts(), before) << code;
        }
        turntest::DeleteBody(body);
    }
    SetTurnProfileProgressCallback(nullptr);
    ReportTurnProfileProgress();
    EXPECT_EQ(GetTurnProfileGoOn(), 1);
}

TEST(TurnProfileGenerator, DebugBodiesLeaveWithTheirGenerator) {
    const Fixture& shaft = turntest::Fixtures().front();
    const int body = turntest::MakeFixtureBody(shaft, false);
    const int before = CountSessionParts();
    {
        TqvTurnProfileGenerator generator;
        TqvTurnProfileGenerator::AddDebugBody(QVBody());
        EXPECT_EQ(TqvTurnProfileGenerator::GetDebugBodyList().GetCount(), 0);
        TqvTurnProfileGenerator::AddDebugBody(QVBody(body));
        TqvTurnProfileGenerator::AddDebugBody(QVBody(body));
        TqvTurnProfileGenerator::AddNamedDebugBody(QVBody(body), "part");
        EXPECT_EQ(TqvTurnProfileGenerator::GetDebugBodyList().GetCount(), 2);  // two copies
        EXPECT_EQ(TqvTurnProfileGenerator::GetNamedDebugBodies().size(), 1u);
        EXPECT_EQ(CountSessionParts(), before + 3);
    }
    EXPECT_EQ(TqvTurnProfileGenerator::GetDebugBodyList().GetCount(), 0);
    EXPECT_TRUE(TqvTurnProfileGenerator::GetNamedDebugBodies().empty());
    EXPECT_EQ(CountSessionParts(), before);
    turntest::DeleteBody(body);
}

// A generator turns one part: a second run on it would take the first part's canvases for the
// second part's, so it is refused, and the first run's outputs and the second part stay as they are.
TEST(TurnProfileGenerator, ASecondRunOnOneGeneratorIsRefusedWithNothingMadeOrLost) {
    const int shaft = turntest::MakeFixtureBody(turntest::Fixtures().front(), false);
    const int other = turntest::MakeFixtureBody(turntest::Fixtures().back(), false);
    const double otherVolume = Volume(other);
    QVBody sheet, turned;
    {
        TqvTurnProfileGenerator generator;
        ASSERT_EQ(generator.Generate(QVBody(shaft), sheet, turned, QVUnitVector(0, 0, 1), QVPosition()), 1);
        const double volume = Volume(turned.GetTag());
        const int before = CountSessionParts();
        QVBody sheet2, turned2;
        EXPECT_EQ(generator.Generate(QVBody(other), sheet2, turned2, QVUnitVector(0, 0, 1), QVPosition()), 0);
        EXPECT_EQ(generator.PreparePart(QVBody(other), QVUnitVector(0, 0, 1), QVPosition()), 0);
        EXPECT_EQ(sheet2.GetTag(), 0);
        EXPECT_EQ(turned2.GetTag(), 0);
        EXPECT_EQ(CountSessionParts(), before);
        EXPECT_EQ(Volume(turned.GetTag()), volume);
    }
    EXPECT_EQ(Volume(other), otherVolume);
    for (const int body : {sheet.GetTag(), turned.GetTag(), shaft, other}) turntest::DeleteBody(body);
}

}  // namespace
