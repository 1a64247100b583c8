// Faces of revolution through their profile: the normal flips along a torus tube that crosses its
// crown and never along a cylinder or the outer half of a tube; the profile curve runs across the
// circles, in the XZ half plane about the Z axis; the coedges of a band lie at the two ends of its
// profile.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "KernelFixtures.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "TurnedFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/geometry/FaceProfileCurves.h"

namespace {

const double kPi = std::numbers::pi;
const QVPosition kOrigin(0, 0, 0);
const QVUnitVector kZ(0, 0, 1);

// The face of the body whose surface is a torus (the only curved face of the fixtures here).
QVFace CurvedFace(int body) {
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i) {
        int kind = 7, approximated = 0;
        QVPosition p;
        QVUnitVector a;
        double f = 0.0, s = 0.0;
        GetFaceSurfaceData(QVFace(faces[i]), kind, approximated, p, a, f, s);
        if (kind != 0) return QVFace(faces[i]);
    }
    return QVFace();
}

TEST(FaceProfileCurves, TheNormalFlipsOnlyWhereTheTubeCrossesItsCrown) {
    struct Case {
        const char* name;
        double from, to;
        int flips;
    };
    const Case cases[] = {
        {"inner half", 0.5 * kPi, 1.5 * kPi, 0},
        {"outer half", -0.5 * kPi, 0.5 * kPi, 0},
        {"over the crown", 0.25 * kPi, 0.75 * kPi, 1},
    };
    for (const Case& c : cases) {
        const int body = turntest::MakeTorusAboutZ(10.0, 2.0, c.from, c.to);
        ASSERT_NE(body, 0) << c.name;
        const QVFace face = CurvedFace(body);
        ASSERT_NE(face.GetTag(), 0) << c.name;
        EXPECT_EQ(FaceNormalFlipsAboutAxis(face, &kOrigin, &kZ), c.flips) << c.name;
        EXPECT_EQ(FaceNormalFlipsAboutAxis(face, nullptr, nullptr), c.flips) << c.name << " about its own axis";
        turntest::DeleteBody(body);
    }
    // A cylinder's normal is radial everywhere: it has no sign and never flips.
    const int shaft = turntest::MakeFixtureBody(turntest::Fixtures()[7], false);
    QVTagList faces;
    QVBody(shaft).GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i) EXPECT_EQ(FaceNormalFlipsAboutAxis(QVFace(faces[i]), &kOrigin, &kZ), 0);
    turntest::DeleteBody(shaft);
}

TEST(FaceProfileCurves, TheProfileRunsAcrossTheCirclesInTheXZHalfPlane) {
    const int body = turntest::MakeTorusAboutZ(10.0, 2.0, -0.5 * kPi, 0.5 * kPi);
    const QVFace face = CurvedFace(body);
    QVCurve profile;
    QVInterval range;
    int k = -1;
    ASSERT_EQ(GetFaceProfileCurve(face, kOrigin, kZ, profile, &range, k), 1);
    EXPECT_TRUE(k == 0 || k == 1);
    // The curve is the tube's circle at positive x, and its interval spans the face: from the
    // bottom of the outer half to its top.
    const QVPosition a = EvalCurveAt(profile, range.low()), b = EvalCurveAt(profile, range.high());
    for (const QVPosition& p : {a, b, EvalCurveAt(profile, 0.5 * (range.low() + range.high()))}) {
        EXPECT_NEAR(p.y(), 0.0, 1e-6);
        EXPECT_GT(p.x(), 0.0);
        EXPECT_NEAR(std::hypot(p.x() - 10.0, p.z()), 2.0, 1e-6);
    }
    EXPECT_NEAR(std::fabs(a.z() - b.z()), 4.0, 1e-6);
    EXPECT_NEAR(EvalCurveAt(profile, 0.5 * (range.low() + range.high())).x(), 12.0, 1e-6);
    int closed = 0;
    double period = 0.0;
    EXPECT_EQ(GetClosedCurvePeriod(profile, closed, period), 1);
    EXPECT_EQ(closed, 1);
    EXPECT_NEAR(period, 2.0 * kPi, 1e-9);
    DeleteCurveEntity(profile);
    EXPECT_EQ(GetFaceProfileCurve(face, kOrigin, kZ, profile, nullptr, k), 0);
    turntest::DeleteBody(body);
}

TEST(FaceProfileCurves, ABandsEndCoEdgesLieOnItsTwoCircles) {
    const int body = turntest::MakeTorusAboutZ(10.0, 2.0, -0.5 * kPi, 0.5 * kPi);
    const QVFace face = CurvedFace(body);
    QVTagList low, high;
    ASSERT_EQ(GetProfileEndCoEdges(face, low, high), 1);
    auto heights = [](const QVTagList& coedges, double& z) {
        for (int i = 0; i < coedges.GetCount(); ++i) z = QVCoEdge(coedges[i]).GetMidPos().z();
        return coedges.GetCount();
    };
    double zl = 0.0, zh = 0.0;
    EXPECT_GE(heights(low, zl), 1);
    EXPECT_GE(heights(high, zh), 1);
    EXPECT_NEAR(std::fabs(zl - zh), 4.0, 1e-6);
    // A plane is no face of revolution for these questions.
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i)
        if (QVFace(faces[i]).GetTag() != face.GetTag()) {
            EXPECT_EQ(GetProfileEndCoEdges(QVFace(faces[i]), low, high), 0);
        }
    EXPECT_EQ(low.GetCount(), 0);
    turntest::DeleteBody(body);
}

}  // namespace
