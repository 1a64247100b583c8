// The shared face tests of pocket recognition: unobstructed planar faces, the hole test of face
// sets (also in a run, which keeps its answers) and the numbered preferred directions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "HoleFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "PocketTestSupport.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/PocketHoleCheck.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/McPocketRecognitionSettings.h"
#include "pockets/model/McPocketRunCache.h"

using holefixtures::HoleFixture;
using pockettest::Ints;

namespace {

// The planar face of the body whose plane faces +z at height z (0 when there is none).
int UpFacingPlaneAt(const McPocketRecognitionContext& context, int body, double z) {
    for (int f : holefixtures::HoleFixtureFaces(body)) {
        QVPosition p;
        QVUnitVector n;
        if (GetFaceSurfaceKind(QVFace(f)) != 0 || context.GetFacePlane(QVFace(f), p, n) != 0)
            continue;
        if (n.z() > 0.999 && std::fabs(p.z() - z) < 1e-9)
            return f;
    }
    return 0;
}

std::vector<int> FacesOfKind(int body, bool planar) {
    std::vector<int> faces;
    for (int f : holefixtures::HoleFixtureFaces(body))
        if ((GetFaceSurfaceKind(QVFace(f)) == 0) == planar)
            faces.push_back(f);
    return faces;
}

} // namespace

TEST(PocketFaceTests, APlanarFaceIsUnobstructedOnlyWhenNothingOfTheBodyLiesAboveIt) {
    McPocketRecognitionContext context;
    const int body = holefixtures::MakeHoleFixture(HoleFixture::HoleUnderOverhang, {false, 1.0});
    ASSERT_NE(body, 0);
    const int top = UpFacingPlaneAt(context, body, 20.0);
    const int recessFloor = UpFacingPlaneAt(context, body, 6.0);
    ASSERT_NE(top, 0);
    ASSERT_NE(recessFloor, 0);
    EXPECT_EQ(context.IsPlanarFaceUnobstructed(QVFace(top)), 1);
    EXPECT_EQ(context.IsPlanarFaceUnobstructed(QVFace(recessFloor)), 0);
    const std::vector<int> curved = FacesOfKind(body, false);
    ASSERT_FALSE(curved.empty());
    EXPECT_EQ(context.IsPlanarFaceUnobstructed(QVFace(curved[0])), 0);
}

namespace {

// The hole test of the two halves of a drilled hole (diameter 8), alone and with a plane, under hole
// settings that take it for a hole and that refuse it; each case asked `askings` times in turn.
void ExpectHoleAnswersOfSplitHole(int body, int askings) {
    const std::vector<int> halves = FacesOfKind(body, false);
    ASSERT_EQ(halves.size(), 2u);
    std::vector<int> withPlane = halves;
    withPlane.push_back(FacesOfKind(body, true)[0]);

    struct Case {
        int holeCheck;
        double limit;
        const std::vector<int>* faces;
        int expected;
    };
    // HoleCheck 1 with a zero limit sets no limit (a zero limit would let every hole pass as a
    // pocket); a limit under the hole's diameter of 8 refuses it.
    const Case cases[] = {
        {0, 20.0, &halves, 1}, {1, 0.0, &halves, 1},  {1, 1e-12, &halves, 1},
        {1, 4.0, &halves, 0},  {1, 20.0, &halves, 1}, {0, 0.0, &withPlane, 0},
    };
    for (int round = 0; round < askings; ++round)
        for (const Case& c : cases) {
            McPocketRecognitionSettings settings;
            settings.SetHoleCheck(c.holeCheck);
            settings.SetHoleUpperLimitDiameter(c.limit);
            EXPECT_EQ(IsHoleFaceSet(settings, Ints(*c.faces)), c.expected)
                << "HoleCheck " << c.holeCheck << " limit " << c.limit << " faces " << c.faces->size()
                << " round " << round;
        }
}

} // namespace

TEST(PocketFaceTests, TheHalvesOfADrilledHoleAreAHoleUnlessAPlaneIsAmongThem) {
    const int body = holefixtures::MakeHoleFixture(HoleFixture::SplitThroughHole, {false, 1.0});
    ASSERT_NE(body, 0);
    ExpectHoleAnswersOfSplitHole(body, 1);
}

// A run keeps the answers of the hole test for the part's faces: the same faces under other hole
// settings are answered afresh, and an answer asked again is the one given before.
TEST(PocketFaceTests, TheHoleTestInARunAnswersEachSettingOfTheSameFacesAsOutsideIt) {
    const int body = holefixtures::MakeHoleFixture(HoleFixture::SplitThroughHole, {false, 1.0});
    ASSERT_NE(body, 0);
    const McPocketRunCache::Scope run(body);
    ExpectHoleAnswersOfSplitHole(body, 2);
}

TEST(PocketFaceTests, PreferredDirectionsAreNormalizedAndNumberedFromOne) {
    McPocketRecognitionSettings settings;
    EXPECT_EQ(GetPreferredDirectionMap(settings).GetCount(), 0);
    const double directions[] = {0, 0, 2, 1, 1, 0};
    settings.SetPreferredDirections(2, directions);
    AQVOrderedMap<int, QVUnitVector> map = GetPreferredDirectionMap(settings);
    ASSERT_EQ(map.GetCount(), 2);
    QVUnitVector d;
    ASSERT_TRUE(map.Lookup(1, d));
    EXPECT_NEAR(d.z(), 1.0, 1e-12);
    ASSERT_TRUE(map.Lookup(2, d));
    EXPECT_NEAR(d.x(), std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(d.y(), std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(d.z(), 0.0, 1e-12);
}
