// Surface types of faces of revolution and the sweep angle of arcs about an axis.
#include <gtest/gtest.h>

#include <numbers>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "NurbsFaceFixtures.h"
#include "RevolutionFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/revolution/RevolutionGeometry.h"

namespace {

constexpr double kGeomTestPi = std::numbers::pi;

TEST(ArcSweepAngle, MeasuresTheArcThroughItsMiddle) {
    struct Case {
        const char* name;
        QVPosition start, end, middle;
        QVPosition axisPoint;
        QVVector axis;
        double angle;
    };
    const QVVector z(0, 0, 1);
    const Case cases[] = {
        {"full circle", {1, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 0}, z, 2 * kGeomTestPi},
        {"half circle", {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 0}, z, kGeomTestPi},
        {"quarter", {1, 0, 0}, {0, 1, 0}, {0.7, 0.7, 0}, {0, 0, 0}, z, kGeomTestPi / 2},
        {"three quarters", {1, 0, 0}, {0, -1, 0}, {-1, 0, 0}, {0, 0, 0}, z, 3 * kGeomTestPi / 2},
        // The arc turns the other way round; only the middle tells which arc is meant.
        {"quarter clockwise", {0, 1, 0}, {1, 0, 0}, {0.7, 0.7, 0}, {0, 0, 0}, z, kGeomTestPi / 2},
        // A helix-like arc: the points are measured in the plane normal to the axis.
        {"points at several heights", {3, 0, 5}, {2, 1, -2}, {3, 1, 7}, {2, 0, 1}, z, kGeomTestPi / 2},
        {"axis along x", {4, 0, 2}, {4, 2, 0}, {4, 1.5, 1.5}, {1, 0, 0}, QVVector(1, 0, 0), kGeomTestPi / 2},
        {"start on the axis", {0, 0, 3}, {1, 0, 0}, {0.7, 0.7, 0}, {0, 0, 0}, z, 0.0},
        {"end on the axis", {1, 0, 0}, {0, 0, -2}, {0.7, 0.7, 0}, {0, 0, 0}, z, 0.0},
    };
    for (const Case& c : cases) {
        QVPosition middle = c.middle;
        EXPECT_NEAR(GetArcSweepAngle(c.start, c.end, middle, c.axisPoint, c.axis), c.angle, 1e-9) << c.name;
    }
}

TEST(ArcSweepAngle, HandsBackTheMiddleInThePlaneOfTheAxisPoint) {
    QVPosition middle(0.0, 3.0, 8.0);
    GetArcSweepAngle(QVPosition(3, 0, 1), QVPosition(-3, 0, 1), middle, QVPosition(0, 0, 2), QVVector(0, 0, 1));
    EXPECT_TRUE(middle == QVPosition(0.0, 3.0, 2.0));
}

// Every arc of the quarter cylinder about its axis sweeps a quarter turn, whichever way its
// co-edge runs.
TEST(ArcSweepAngle, QuarterCylinderArcsSweepAQuarterTurn) {
    const int body = revtest::MakeQuarterCylinder();
    ASSERT_NE(body, 0);
    int arcs = 0;
    for (int face : mdltest::FacesOf(body)) {
        QVTagList fins;
        GetFaceAllLoopEdges(QVFace(face), &fins);
        for (int i = 0; i < fins.num_entry(); ++i) {
            const QVCoEdge fin(fins[i]);
            if (fin.GetSimpleCurveKind(nullptr, nullptr) != 1) continue;
            QVPosition middle = fin.GetMidPos();
            EXPECT_NEAR(GetArcSweepAngle(GetCoEdgeStartPos(fin), GetCoEdgeEndPos(fin), middle, revtest::kQuarterCentre,
                                         QVVector(0, 0, 1)),
                        kGeomTestPi / 2, 1e-7);
            ++arcs;
        }
    }
    // Two arcs, each seen from the curved face and from its cap.
    EXPECT_EQ(arcs, 4);
}

TEST(ResolvedSurfaceType, GivesTheAnalyticTypeOfEachFace) {
    mdltest::StartKernel();
    struct Case {
        const char* name;
        std::vector<int> faces;
        int type;
    };
    const int split = revtest::MakeSplitCylinder();
    const int quarter = revtest::MakeQuarterCylinder();
    const int cone = revtest::MakeCone();
    const int torus = revtest::MakeTorusSegment();
    const Case cases[] = {
        {"split cylinder halves", revtest::CurvedFacesOf(split), 1},
        {"split cylinder caps", revtest::PlanarFacesOf(split), 0},
        {"quarter cylinder side", revtest::CurvedFacesOf(quarter), 1},
        {"quarter cylinder planes", revtest::PlanarFacesOf(quarter), 0},
        {"cone", revtest::CurvedFacesOf(cone), 1},
        {"torus segment", revtest::CurvedFacesOf(torus), 3},
        // B-surfaces are typed by the simplified geometry they fit.
        {"B-surface cylinder", {miltest::MakeNurbsCylinderFace(2.0)}, 1},
        {"B-surface torus", {miltest::MakeNurbsTorusFace(3.0, 1.0)}, 3},
        {"no face", {0}, 7},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.faces.empty()) << c.name;
        for (int face : c.faces) EXPECT_EQ(GetResolvedSurfaceType(face), c.type) << c.name;
    }
    EXPECT_EQ(revtest::CurvedFacesOf(split).size(), 2u);
    EXPECT_EQ(revtest::CurvedFacesOf(torus).size(), 1u);
}

}  // namespace
