// The sections road of the turn profile generator with the angular sweep on: turned fixtures (a
// stepped shaft, a shaft with a groove, a bored bushing, a filleted shoulder) with a radial boss
// that no revolved section holds, analytic and on B-surfaces. The sweep's turned body leaves the
// boss's corners out between its angles; the refinement turns those pieces over the angles they
// span and their corners, so that the envelope is the exact turned envelope: it holds every point
// of the part's faces, its profile is one closed loop, and its volume is the profile's revolved
// volume with the ring the boss sweeps. The steps it runs on: the angles a piece is sectioned at
// and the ranking of pieces by volume.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include "EnvelopeChecks.h"
#include "KernelFixtures.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "TurnedFixtures.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/BudgetSetting.h"
#include "pk/store/Store.h"
#include "turning/generator/TqvTurnProfileGenerator.h"

namespace sectionroad {

double SectionRoadVolume(const QVBody& body) {
    double v = 0.0;
    body.GetVolume(v);
    return v;
}

const turntest::Fixture& FixtureNamed(const std::string& name) {
    for (const turntest::Fixture& f : turntest::Fixtures())
        if (f.name == name) return f;
    ADD_FAILURE() << "no fixture " << name;
    return turntest::Fixtures().front();
}

// The fixture's solid (about the Z axis) with a boss 4 by 4 over z in [14, 18] reaching from inside
// its radius-10 diameter out to x = 14; with bsurface, both on B-surfaces before they are fused
// (OCCT's conversion of the fused solid gives up on the fillet's edges).
int FixtureWithBoss(const turntest::Fixture& fixture, bool bsurface) {
    const int body = turntest::MakeFixtureBody(fixture, bsurface);
    if (body == 0) return 0;
    namespace bridge = kivu::pk::bridge;
    bridge::ShapeMap map;
    if (!bridge::BodyToShape(kivu::pk::store::TheSession(), body, map).ok()) return 0;
    TopoDS_Shape boss = BRepPrimAPI_MakeBox(gp_Pnt(9, -2, 14), gp_Pnt(14, 2, 18)).Shape();
    if (bsurface) boss = BRepBuilderAPI_NurbsConvert(boss, Standard_True).Shape();
    const TopoDS_Shape fused = BRepAlgoAPI_Fuse(map.shape, boss).Shape();
    turntest::DeleteBody(body);
    kivu::pk::store::Tag out = 0;
    return bridge::ShapeToBody(kivu::pk::store::TheSession(), fused, bridge::FromShapeOptions(), out).ok()
               ? static_cast<int>(out)
               : 0;
}

// A fixture and whether the sections road gives its envelope, analytic and on B-surfaces. The
// images of the boss's flat sides start the sweep, so that its first turned body holds the boss and
// no subtraction has to meet the filleted shoulder's fillet on the turned body's own torus.
struct BossedCase {
    std::string name;
    bool analyticBySections;
    bool bsurfaceBySections;
};

void PrintTo(const BossedCase& c, std::ostream* os) { *os << c.name; }

class SectionRoad : public ::testing::TestWithParam<BossedCase> {};

TEST_P(SectionRoad, TheRefinedSweepGivesTheExactEnvelope) {
    const BossedCase& bossed = GetParam();
    const turntest::Fixture& fixture = FixtureNamed(bossed.name);
    const int analytic = FixtureWithBoss(fixture, false);
    ASSERT_NE(analytic, 0);
    // The boss sweeps a ring from radius 10 out to its corners at sqrt(14^2 + 2^2) over 4.
    const double exact = turntest::ProfileRevolvedVolume(fixture) + std::numbers::pi * 100.0 * 4.0;
    for (const bool bsurface : {false, true}) {
        SCOPED_TRACE(bsurface ? "B-surfaces" : "analytic");
        const int body = bsurface ? FixtureWithBoss(fixture, true) : analytic;
        ASSERT_NE(body, 0);
        const int before = CountSessionParts();
        const long fired = kivu::pk::ops::OperationBudgetsFired();
        QVBody sheet, turned;
        double outside = 0.0;
        bool bySections = false;
        {
            TqvTurnProfileGenerator generator;
            generator.SetSectionSweep(1);
            // The road asked of each case is the geometry's, not the machine's: the sweep's time limit
            // (which a slow or sanitized run can reach) has a test of its own below.
            generator.SetSectionSweepSeconds(3600.0);
            ASSERT_EQ(generator.Generate(QVBody(body), sheet, turned, QVUnitVector(0, 0, 1), QVPosition()), 1);
            bySections = bsurface ? bossed.bsurfaceBySections : bossed.analyticBySections;
            EXPECT_EQ(generator.GetRoad() == TqvTurnProfileGenerator::kSectionRoad, bySections);
            const auto& loop = generator.GetHalfProfile();
            ASSERT_GE(loop.size(), 3u);
            for (std::size_t i = 0; i < loop.size(); ++i)
                EXPECT_LT(loop[i].end.distance(loop[(i + 1) % loop.size()].start), 1e-9) << "segment " << i;
            EXPECT_NEAR(2.0 * std::numbers::pi * HalfProfileSweptVolumeFactor(loop), SectionRoadVolume(turned), 1e-6 * exact);
            outside = turntest::FarthestNodeOutside(analytic, loop, generator.GetAlignment(), 1e-3);
        }
        EXPECT_EQ(CountSessionParts(), before + 2);  // the two outputs, nothing else
        EXPECT_EQ(kivu::pk::ops::OperationBudgetsFired(), fired);
        // Every point of the part's faces lies in the envelope (to the mesh's deflection), and the
        // envelope is no larger than the part turned: the sections never reach past the part.
        EXPECT_LE(outside, 1e-3 + 1e-6);
        if (bySections) {
            EXPECT_NEAR(SectionRoadVolume(turned), exact, 1e-5 * exact);
        } else {
            EXPECT_GE(SectionRoadVolume(turned), exact * (1.0 - 1e-6));
        }
        turntest::DeleteBody(sheet.GetTag());
        turntest::DeleteBody(turned.GetTag());
        if (body != analytic) turntest::DeleteBody(body);
    }
    turntest::DeleteBody(analytic);
}

INSTANTIATE_TEST_SUITE_P(Bossed, SectionRoad,
                         ::testing::Values(BossedCase{"StepShaft", true, true}, BossedCase{"OringGroove", true, true},
                                           BossedCase{"BoredBushing", true, true},
                                           BossedCase{"FilletedShoulder", true, true}),
                         [](const auto& info) { return info.param.name; });

QVBody PieceBox(double y0, double y1, double z0, double z1) {
    mdltest::StartKernel();
    QVModelOps ops;
    return ops.CreateBlockBodyFromBox(QVUnitVector(0, 0, 1), QVBox(QVInterval(0, 1), QVInterval(y0, y1), QVInterval(z0, z1)));
}

// A piece is sectioned over the angles its box spans about the X axis, in steps by the span, with
// the angles of its corners farthest out a hair inside them; a box about the axis over half a
// turn, whose two canvas halves cover all round.
TEST(SectionAngles, SpanTheBoxWithItsCornersFarthestOut) {
    constexpr double deg = std::numbers::pi / 180.0;
    struct Case {
        double y0, y1, z0, z1;
        double low, high;  // the span, in degrees
        double step;       // degrees
    };
    const double a = std::atan2(2, 9) / deg, b = std::atan2(2, 4) / deg, c = std::atan2(2, 3) / deg;
    const std::vector<Case> cases{
        {9, 14, -2, 2, -a, a, 0.8},              // a boss on +Y
        {-14, -9, -2, 2, 180 - a, 180 + a, 0.8},  // the same across the -Y half
        {4, 14, -2, 2, -b, b, 1.0},
        {3, 14, -2, 2, -c, c, 1.5},
        {1, 2, 5, 6, std::atan2(5, 2) / deg, std::atan2(6, 1) / deg, 0.8},  // a small piece up the +Z side
        {-3, 3, -3, 3, 0, 180, 2.5},                                          // about the axis
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low);
        const QVBody box = PieceBox(c.y0, c.y1, c.z0, c.z1);
        std::vector<double> angles;
        ASSERT_EQ(TqvTurnProfileGenerator::ComputeSectionAngles(box, angles), 1);
        const int steps = static_cast<int>(std::ceil((c.high - c.low) / c.step - 1e-9));
        ASSERT_GE(static_cast<int>(angles.size()), steps);
        // (The box of a block holds its tolerance: its corners' angles are the block's within 1e-7.)
        EXPECT_NEAR(angles[0], (c.low + 0.2) * deg, 1e-7);
        EXPECT_NEAR(angles[1] - angles[0], (c.step - 0.2) * deg, 1e-9);
        EXPECT_NEAR(angles[static_cast<std::size_t>(steps - 1)], c.low * deg + (steps - 1) * c.step * deg - 0.2 * deg, 1e-7);
        // The corners farthest out: each within a hair of a corner's angle (or its opposite).
        for (std::size_t i = static_cast<std::size_t>(steps); i < angles.size(); ++i) {
            double nearest = 1e300;
            for (const double y : {c.y0, c.y1})
                for (const double z : {c.z0, c.z1}) {
                    const double d = std::remainder(angles[i] - std::atan2(z, y), std::numbers::pi);
                    nearest = std::min(nearest, std::fabs(d));
                }
            EXPECT_LT(nearest, 1e-6 + 1e-7);
        }
        turntest::DeleteBody(box.GetTag());
    }
    // A body seen under one direction from the axis spans nothing.
    std::vector<double> none;
    EXPECT_EQ(TqvTurnProfileGenerator::ComputeSectionAngles(QVBody(), none), 0);
}

// Pieces above the floor are kept largest first, the later of two equal ones first; the others
// leave the list.
TEST(PieceRanking, KeepsThePiecesAboveTheFloorLargestFirst) {
    const QVBody a = PieceBox(0, 1, 0, 1), b = PieceBox(0, 2, 0, 2), c = PieceBox(0, 1, 0, 4), tiny = PieceBox(0, 0.01, 0, 0.01);
    QVTagList bodies;
    for (const QVBody& x : {a, b, c, tiny}) bodies.push(x.GetTag());
    bodies.push(0);
    TqvTurnProfileGenerator::SortBodiesByVolume(bodies, 0.5);
    ASSERT_EQ(bodies.GetCount(), 3);
    EXPECT_EQ(bodies[0], c.GetTag());  // 4, as large as b and later
    EXPECT_EQ(bodies[1], b.GetTag());
    EXPECT_EQ(bodies[2], a.GetTag());
    for (const QVBody& x : {a, b, c, tiny}) turntest::DeleteBody(x.GetTag());
}

}  // namespace sectionroad

namespace sectionroad {

// A sweep out of time collects nothing: the envelope of the bossed shaft comes from its faces, and
// still holds it.
TEST(SectionRoadTime, ASweepOutOfTimeLeavesTheEnvelopeToThePartsFaces) {
    const turntest::RoadFixture& bossed = turntest::RoadFixtures().back();
    ASSERT_EQ(bossed.name, "ShaftWithRadialBoss");
    const int body = bossed.make();
    ASSERT_NE(body, 0);
    const int before = CountSessionParts();
    QVBody sheet, turned;
    {
        TqvTurnProfileGenerator generator;
        generator.SetSectionSweep(1);
        generator.SetSectionSweepSeconds(0.0);
        ASSERT_EQ(generator.Generate(QVBody(body), sheet, turned, QVUnitVector(0, 0, 1), QVPosition()), 1);
        EXPECT_NE(generator.GetRoad(), TqvTurnProfileGenerator::kSectionRoad);
    }
    EXPECT_EQ(CountSessionParts(), before + 2);
    EXPECT_GE(SectionRoadVolume(turned), bossed.envelopeVolume * (1.0 - 1e-6));
    turntest::DeleteBody(sheet.GetTag());
    turntest::DeleteBody(turned.GetTag());
    turntest::DeleteBody(body);
}

}  // namespace sectionroad

namespace sectionroad {

// With the sweep on, parts whose outline is not made of faces of revolution (a hexagonal flange,
// teeth, a block about a hole, a block under a cone) get an envelope that holds them whichever road
// gives it: a sweep's turned body that falls short of the part's corners between its angles, by
// slivers below the piece floor, does not pass for the envelope.
class SweptOutline : public ::testing::TestWithParam<turntest::OutlineFixture> {};

TEST_P(SweptOutline, TheEnvelopeHoldsThePart) {
    const turntest::OutlineFixture& fixture = GetParam();
    const int body = fixture.make();
    ASSERT_NE(body, 0);
    const int before = CountSessionParts();
    QVBody sheet, turned;
    {
        TqvTurnProfileGenerator generator;
        generator.SetSectionSweep(1);
        ASSERT_EQ(generator.Generate(QVBody(body), sheet, turned, QVUnitVector(0, 0, 1), QVPosition()), 1);
        std::printf("%s with the sweep: road %d\n", fixture.name.c_str(), generator.GetRoad());
    }
    EXPECT_EQ(CountSessionParts(), before + 2);
    const double part = SectionRoadVolume(QVBody(body));
    EXPECT_GE(SectionRoadVolume(turned), fixture.envelopeVolume * (1.0 - 1e-6));
    EXPECT_NEAR(turntest::CommonVolume(body, turned.GetTag()), part, 1e-6 * part);
    turntest::DeleteBody(sheet.GetTag());
    turntest::DeleteBody(turned.GetTag());
    turntest::DeleteBody(body);
}

INSTANTIATE_TEST_SUITE_P(Outline, SweptOutline, ::testing::ValuesIn(turntest::OutlineFixtures()),
                         [](const auto& info) { return info.param.name; });

}  // namespace sectionroad
