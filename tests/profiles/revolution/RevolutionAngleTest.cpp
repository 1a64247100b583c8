// The angle through which face sets turn about their axis, and the arc that carries it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "ProcessFixtures.h"
#include "pk/api/pk.h"
#include "RevolutionFixtures.h"
#include "profiles/revolution/RevolutionAngle.h"

namespace {

using processtest::List;

constexpr double kTurnTestPi = std::numbers::pi;

AQVList<int> ListOf(const std::vector<int>& tags) {
    AQVList<int> list;
    for (int t : tags) list.Add(t);
    return list;
}

TEST(RevolutionAngle, TurnsOfCylinderPiecesAndBands) {
    mdltest::StartKernel();
    const int quarter = revtest::MakeQuarterCylinder();
    const int three = revtest::MakeSplitThreeQuarterCylinder();
    const int split = revtest::MakeSplitCylinder();
    const int cone = revtest::MakeCone();
    struct Case {
        const char* name;
        AQVList<int> faces;
        QVPosition centre;
        double angle;
    };
    const std::vector<int> threeFaces = revtest::CurvedFacesOf(three);
    ASSERT_EQ(threeFaces.size(), 3u);
    const Case cases[] = {
        {"quarter cylinder", ListOf(revtest::CurvedFacesOf(quarter)), revtest::kQuarterCentre, kTurnTestPi / 2},
        // Each quarter adds the other two: the face across its best arc is a cap.
        {"three quarters side by side", ListOf(threeFaces), revtest::kThreeQuarterCentre, 3 * kTurnTestPi / 2},
        {"two of the three quarters", ListOf({threeFaces[0], threeFaces[1]}), revtest::kThreeQuarterCentre, kTurnTestPi},
        {"split cylinder band", ListOf(revtest::CurvedFacesOf(split)), QVPosition(0, 0, 0), 2 * kTurnTestPi},
        {"cone band", ListOf(revtest::CurvedFacesOf(cone)), QVPosition(40, 0, 0), 2 * kTurnTestPi},
    };
    for (const Case& c : cases) {
        QVCoEdge arc;
        double angle = -1.0;
        EXPECT_EQ(GetFaceSetRevolutionAngle(c.faces, QVVector(0, 0, 1), c.centre, arc, angle), 1) << c.name;
        EXPECT_NEAR(angle, c.angle, 1e-6) << c.name;
        ASSERT_NE(arc.GetTag(), 0) << c.name;
        EXPECT_EQ(arc.GetFace().GetTag(), c.faces[0]) << c.name;
    }
}

TEST(RevolutionAngle, QuarterArcIsTheDefiningArc) {
    const int quarter = revtest::MakeQuarterCylinder();
    const std::vector<int> side = revtest::CurvedFacesOf(quarter);
    ASSERT_EQ(side.size(), 1u);
    QVCoEdge arc;
    double angle = 0.0;
    ASSERT_EQ(GetFaceSetRevolutionAngle(ListOf(side), QVVector(0, 0, 1), revtest::kQuarterCentre, arc, angle), 1);
    EXPECT_EQ(arc.GetCurveCircleParams(nullptr, nullptr), 1);
}

TEST(RevolutionAngle, FacesWithoutArcsOrTorusGiveNothing) {
    mdltest::StartKernel();
    const int block = processtest::MakeBlock();
    const int quarter = revtest::MakeQuarterCylinder();
    QVCoEdge arc(0);
    double angle = -1.0;
    // A face with lines only: the angle reads a full turn, the arc is untouched.
    EXPECT_EQ(GetFaceSetRevolutionAngle(List({processtest::FaceWithNormal(block, 0, 0, 1),
                                              revtest::CurvedFacesOf(quarter)[0]}),
                                        QVVector(0, 0, 1), QVPosition(0, 0, 0), arc, angle),
              0);
    EXPECT_NEAR(angle, 2 * kTurnTestPi, 1e-9);
    EXPECT_EQ(arc.GetTag(), 0);
    angle = -1.0;
    EXPECT_EQ(GetFaceSetRevolutionAngle(AQVList<int>(), QVVector(0, 0, 1), QVPosition(0, 0, 0), arc, angle), 0);
    EXPECT_NEAR(angle, 2 * kTurnTestPi, 1e-9);
}

int TurnPartCount() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    EXPECT_EQ(PK_SESSION_ask_parts(&n, &parts), PK_ERROR_no_errors);
    PK_MEMORY_free(parts);
    return n;
}

TEST(RevolutionAngle, LoneTorusIsMeasuredOnItsPlanePieces) {
    mdltest::StartKernel();
    const struct {
        const char* name;
        int body;
        QVPosition centre;
    } cases[] = {
        {"torus segment", revtest::MakeTorusSegment(), QVPosition(60, 0, 0)},
        {"torus segment, B-spline copy", revtest::MakeNurbsTorusSegment(), revtest::kNurbsTorusCentre},
    };
    for (const auto& c : cases) {
        const std::vector<int> side = revtest::CurvedFacesOf(c.body);
        ASSERT_EQ(side.size(), 1u) << c.name;
        const int before = TurnPartCount();
        QVCoEdge arc(0);
        double angle = -1.0;
        EXPECT_EQ(GetFaceSetRevolutionAngle(ListOf(side), QVVector(0, 0, 1), c.centre, arc, angle), 1) << c.name;
        EXPECT_NEAR(angle, kTurnTestPi / 3, 1e-6) << c.name;
        // The arc lies on a work body: it is not handed out, and no work body is left.
        EXPECT_EQ(arc.GetTag(), 0) << c.name;
        EXPECT_EQ(TurnPartCount(), before) << c.name;
    }
}

}  // namespace
