// The hole recognizer over the fixture parts, in their analytic and NURBS copies: each segment with
// its axis, radius, half angle, depth, ends and end kinds, volume type, wrap angle and shape code.
#include <gtest/gtest.h>

#include <cmath>

#include "RecognizerTestSupport.h"

namespace {

using holefixtures::HoleFixture;
using hrtest::Segment;

constexpr double kPi = 3.14159265358979;

// One expected segment of a part whose holes run along Z (lengths in mm, angles in degrees).
struct ExpectedSegment {
    int shape;  // analytic shape code; the NURBS copy carries the approximated code (one more)
    double radius, halfAngle, depth;
    double highZ;
    int highType;  // end kind of the end at highZ
    double lowZ;
    int lowType;
    int lowBottomFaces, highBottomFaces;
    int partial;
    double axisX;
    double wrap = 0.0;  // degrees; 0 for the usual wrap: half a turn when partial, else a full turn
};

struct FixtureCase {
    HoleFixture kind;
    std::vector<ExpectedSegment> segments;
};

const double kDrillDepth = 4.0 / std::tan(59.0 * kPi / 180.0);  // drill point of r 4
const double kShoulder = 2.5 / std::tan(59.0 * kPi / 180.0);    // counterdrill cone from r 5 to r 2.5

std::vector<FixtureCase> Cases() {
    return {
        {HoleFixture::ThroughHole, {{1, 4, 0, 20, 20, 2, 0, 2, 0, 0, 0, 0}}},
        {HoleFixture::SplitThroughHole, {{1, 4, 0, 20, 20, 2, 0, 2, 0, 0, 0, 0}}},
        {HoleFixture::BlindFlat, {{1, 4, 0, 12, 20, 2, 8, 1, 1, 0, 0, 0}}},
        // The floor fillet is stepped over: the hole ends on the floor, and fillet and floor are
        // the bottom faces of that end.
        {HoleFixture::BlindFillet, {{1, 4, 0, 12, 20, 2, 8, 1, 2, 0, 0, 0}}},
        {HoleFixture::BlindDrillPoint,
         {{1, 4, 0, 12, 20, 2, 8, 1, 0, 0, 0, 0}, {3, 0, 59, kDrillDepth, 8, 1, 8 - kDrillDepth, 1, 0, 0, 0, 0}}},
        // A drill point in two halves meeting at the apex is one segment, as the wall in two halves is.
        {HoleFixture::SplitBlindDrillPoint,
         {{1, 4, 0, 12, 20, 2, 8, 1, 0, 0, 0, 0}, {3, 0, 59, kDrillDepth, 8, 1, 8 - kDrillDepth, 1, 0, 0, 0, 0}}},
        {HoleFixture::Counterbore, {{1, 5, 0, 5, 20, 2, 15, 1, 1, 0, 0, 0}, {1, 2.5, 0, 15, 15, 2, 0, 2, 0, 0, 0, 0}}},
        // The step's fillet joins the step as a bottom face of the bore, which reaches the step.
        {HoleFixture::FilletedCounterbore,
         {{1, 5, 0, 5, 20, 2, 15, 1, 2, 0, 0, 0}, {1, 2.5, 0, 15, 15, 2, 0, 2, 0, 0, 0, 0}}},
        {HoleFixture::Countersink60,
         {{3, 2.5, 30, 2.5 * std::sqrt(3.0), 20, 2, 20 - 2.5 * std::sqrt(3.0), 2, 0, 0, 0, 0},
          {1, 2.5, 0, 20 - 2.5 * std::sqrt(3.0), 20 - 2.5 * std::sqrt(3.0), 2, 0, 2, 0, 0, 0, 0}}},
        {HoleFixture::Countersink90,
         {{3, 2.5, 45, 2.5, 20, 2, 17.5, 2, 0, 0, 0, 0}, {1, 2.5, 0, 17.5, 17.5, 2, 0, 2, 0, 0, 0, 0}}},
        {HoleFixture::Counterdrill,
         {{1, 5, 0, 5, 20, 2, 15, 1, 0, 0, 0, 0},
          {3, 2.5, 59, kShoulder, 15, 1, 15 - kShoulder, 2, 0, 0, 0, 0},
          {1, 2.5, 0, 15 - kShoulder, 15 - kShoulder, 2, 0, 2, 0, 0, 0, 0}}},
        {HoleFixture::TaperThrough, {{3, 3, std::atan(2.0 / 20.0) * 180.0 / kPi, 20, 20, 2, 0, 2, 0, 0, 0, 0}}},
        {HoleFixture::TaperToApex, {{3, 0, std::atan(5.0 / 10.0) * 180.0 / kPi, 10, 20, 2, 10, 1, 0, 0, 0, 0}}},
        {HoleFixture::DoubleCounterbore,
         {{1, 5, 0, 4, 20, 2, 16, 1, 1, 0, 0, 0},
          {1, 5, 0, 4, 4, 1, 0, 2, 0, 1, 0, 0},
          {1, 2.5, 0, 12, 16, 2, 4, 2, 0, 0, 0, 0}}},
        {HoleFixture::BoreCrossSlot, {{1, 4, 0, 8, 20, 2, 12, 2, 0, 0, 0, 0}, {1, 4, 0, 8, 8, 2, 0, 2, 0, 0, 0, 0}}},
        {HoleFixture::UndercutGroove,
         {{1, 4, 0, 8, 20, 2, 12, 2, 0, 0, 0, 0},
          {1, 4, 0, 8, 8, 2, 0, 2, 0, 0, 0, 0},
          {1, 6, 0, 4, 12, 1, 8, 1, 1, 1, 0, 0}}},
        {HoleFixture::HoleUnderOverhang, {{1, 3, 0, 4, 6, 2, 2, 1, 1, 0, 0, -8}}},
        {HoleFixture::HalfHoleAtEdge, {{1, 4, 0, 20, 20, 2, 0, 2, 0, 0, 1, 20}}},
        {HoleFixture::CylindricalBoss, {}},
        // Holes whose walls break into a side slot keep more than half a turn; a wall split in two
        // faces is one segment, and so is the floor split with it (two bottom faces).
        {HoleFixture::SlotBreakout, {{1, 4, 0, 12, 20, 2, 8, 1, 1, 0, 1, 0, 270}}},
        {HoleFixture::SplitSlotBreakout, {{1, 4, 0, 12, 20, 2, 8, 1, 2, 0, 1, 0, 270}}},
        {HoleFixture::SlotBreakoutCounterbore,
         {{1, 5, 0, 5, 20, 2, 15, 1, 1, 0, 1, 0, 221.41}, {1, 2.5, 0, 7, 15, 2, 8, 1, 1, 0, 1, 0, 270}}},
        {HoleFixture::SplitSlotBreakoutCounterbore,
         {{1, 5, 0, 5, 20, 2, 15, 1, 2, 0, 1, 0, 221.41}, {1, 2.5, 0, 7, 15, 2, 8, 1, 2, 0, 1, 0, 270}}},
    };
}

// The actual segment of the expected one: same kind of surface, radius and upper end.
const Segment* Match(const std::vector<Segment>& actual, const ExpectedSegment& e, bool nurbs) {
    const int shape = nurbs ? e.shape + 1 : e.shape;
    for (const Segment& s : actual) {
        const double high = std::max(s.end1Z, s.end2Z);
        if (s.shape == shape && std::fabs(s.radius - e.radius) < 1e-3 && std::fabs(high - e.highZ) < 1e-3) return &s;
    }
    return nullptr;
}

class HoleRecognizerOnFixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(HoleRecognizerOnFixtures, EverySegmentWithItsAxisEndsAndShape) {
    const FixtureCase& c = GetParam();
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "nurbs" : "analytic");
        const std::vector<Segment> actual = hrtest::RecognizeFixture(c.kind, nurbs, HoleRecognizerOptions());
        SCOPED_TRACE(hrtest::Dump(actual));
        ASSERT_EQ(actual.size(), c.segments.size());
        for (const ExpectedSegment& e : c.segments) {
            const Segment* s = Match(actual, e, nurbs);
            ASSERT_NE(s, nullptr) << "segment r " << e.radius << " up to z " << e.highZ;
            EXPECT_EQ(s->volumeType, 1);
            EXPECT_NEAR(s->halfAngle, e.halfAngle, 1e-3);
            EXPECT_NEAR(s->depth, e.depth, 1e-3);
            // The axis is the Z line through the hole and points from end 2 towards end 1.
            EXPECT_NEAR(std::fabs(s->axis[2]), 1.0, 1e-9);
            EXPECT_GT((s->end1Z - s->end2Z) * s->axis[2], 0.0);
            EXPECT_NEAR(s->axisX, e.axisX, 1e-3);
            EXPECT_NEAR(s->axisY, 0.0, 1e-3);
            const bool end1High = s->end1Z > s->end2Z;
            EXPECT_NEAR(end1High ? s->end2Z : s->end1Z, e.lowZ, 1e-3);
            EXPECT_EQ(end1High ? s->end1Type : s->end2Type, e.highType);
            EXPECT_EQ(end1High ? s->end2Type : s->end1Type, e.lowType);
            EXPECT_EQ(end1High ? s->end2BottomFaces : s->end1BottomFaces, e.lowBottomFaces);
            EXPECT_EQ(end1High ? s->end1BottomFaces : s->end2BottomFaces, e.highBottomFaces);
            EXPECT_EQ(s->partial, e.partial);
            const double wrap = e.wrap > 0.0 ? e.wrap * kPi / 180.0 : e.partial ? kPi : 6.2831853071796;
            EXPECT_NEAR(s->wrap, wrap, 1e-3);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, HoleRecognizerOnFixtures, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FixtureCase>& info) {
                             return std::string(holefixtures::HoleFixtureName(info.param.kind));
                         });

TEST(HoleRecognizerOnFixtureDetails, ConeSegmentsCarryTheirEndRadiiAndTheSmallerAsRadius) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "nurbs" : "analytic");
        const std::vector<Segment> taper = hrtest::RecognizeFixture(HoleFixture::TaperThrough, nurbs, {});
        ASSERT_EQ(taper.size(), 1u);
        const Segment& s = taper[0];
        const bool end1High = s.end1Z > s.end2Z;
        EXPECT_NEAR(end1High ? s.end1Radius : s.end2Radius, 5.0, 1e-3);
        EXPECT_NEAR(end1High ? s.end2Radius : s.end1Radius, 3.0, 1e-3);
        EXPECT_NEAR(s.radius, 3.0, 1e-3);
        // A drill point ends in its apex: that end has no co-edges.
        const std::vector<Segment> drill = hrtest::RecognizeFixture(HoleFixture::BlindDrillPoint, nurbs, {});
        int apexEnds = 0;
        for (const Segment& d : drill)
            if (d.shape == (nurbs ? 4 : 3)) apexEnds += (d.end1CoEdges == 0) + (d.end2CoEdges == 0);
        EXPECT_EQ(apexEnds, 1);
    }
}

TEST(HoleRecognizerOnFixtureDetails, CrossHoleEndsOpenOnTheBore) {
    const std::vector<Segment> segments = hrtest::RecognizeFixture(HoleFixture::CrossHoleOnBore, false, {});
    ASSERT_EQ(segments.size(), 2u);
    const Segment* cross = hrtest::FindByRadius(segments, 2.0);
    ASSERT_NE(cross, nullptr);
    EXPECT_NEAR(std::fabs(cross->axis[0]), 1.0, 1e-9);
    EXPECT_EQ(cross->end1Type, 2);
    EXPECT_EQ(cross->end2Type, 2);
    // From the side face x = 20 to the deepest point of its saddle on the r 5 bore.
    EXPECT_NEAR(cross->depth, 20.0 - std::sqrt(25.0 - 4.0), 1e-3);
    const Segment* bore = hrtest::FindByRadius(segments, 5.0);
    ASSERT_NE(bore, nullptr);
    EXPECT_EQ(bore->end1Type, 2);
    EXPECT_EQ(bore->end2Type, 2);
}

}  // namespace

namespace {

TEST(HoleRecognizerOnFixtureDetails, EverySwitchOnStillGivesSoundSegments) {
    HoleRecognizerOptions options;
    options.SetRecognizeBoss(1);
    options.SetRecognizeHoleWithProtrusion(1);
    options.SetRecognizeSphericalHole(1);
    options.SetRecognizePartialHoleWithInteraction(1);
    options.SetRecognizePartialBoss(1);
    options.SetRecognizeMixedTypeHole(1);
    options.SetVertexPropagation(1);
    options.SetMergeDisconnectedHoles(1);
    for (HoleFixture kind : holefixtures::AllHoleFixtures())
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(std::string(holefixtures::HoleFixtureName(kind)) + (nurbs ? " nurbs" : ""));
            const std::vector<Segment> segments = hrtest::RecognizeFixture(kind, nurbs, options);
            EXPECT_FALSE(segments.empty());
            for (const Segment& s : segments) {
                EXPECT_GE(s.shape, 1);
                EXPECT_LE(s.shape, 8);
                EXPECT_GT(s.depth, 0.0);
                EXPECT_GT(s.wrap, 0.0);
                EXPECT_LE(s.wrap, 6.2831853071796 + 1e-12);
                EXPECT_NEAR(std::sqrt(s.axis[0] * s.axis[0] + s.axis[1] * s.axis[1] + s.axis[2] * s.axis[2]), 1.0, 1e-9);
                EXPECT_TRUE(s.end1Type >= 1 && s.end1Type <= 3);
                EXPECT_TRUE(s.end2Type >= 1 && s.end2Type <= 3);
            }
        }
}

}  // namespace
