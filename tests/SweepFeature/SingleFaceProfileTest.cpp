// The profile sheet of a single swept face, on an OCCT-built half-cylinder boss standing on a
// plate and its B-surface copy: the D-shaped end of the boss becomes the profile; faces without a
// neighbour pair on one surface, and points on no suitable edge, give none.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "SweepSectionFixtures.h"
#include "modelutil/TopologyAccessors.h"

using sectiontest::FaceWhere;
using sectiontest::Near;
using sectiontest::Part;

namespace {

class SingleFaceProfile : public sectiontest::PartTest {};

int BossFace(int body) {
    return FaceWhere(body, [](double x, double y, double z) { return Near(x, 20) && Near(y, 10) && z > 4.5; });
}

// The swept boss: the face's neighbours along its straight edges are the plate's top, its ends
// are half discs; the profile through the top of an end arc is the half disc.
TEST_P(SingleFaceProfile, SweptBoss) {
    const int body = Make(Part::Boss);
    ASSERT_NE(body, 0);
    const int boss = BossFace(body);
    ASSERT_NE(boss, 0);
    const int top = FaceWhere(body, [](double, double, double z) { return Near(z, 4); });
    WQCSweepRecognizer recognizer(nullptr);
    AQVList<int> pair;
    ASSERT_EQ(recognizer.CollectSameSurfaceNeighbourPair(QVFace(boss), pair), 1);
    ASSERT_EQ(pair.GetCount(), 2);
    EXPECT_EQ(pair[0], top);
    EXPECT_EQ(pair[1], top);

    const int before = sectiontest::BodyCount();
    const double pi = 3.14159265358979323846;
    for (const bool throughRegionQuery : {false, true}) {
        QVBody sheet;
        const QVPosition arcTop(5, 10, 7);
        AQVList<int> faces;
        faces.Append(boss);
        const int answer = throughRegionQuery
                               ? recognizer.GetProfileBody(faces, arcTop, QVVector(1, 0, 0), sheet)
                               : recognizer.GetSingleFaceProfileBody(QVFace(boss), arcTop, QVVector(1, 0, 0), sheet);
        ASSERT_EQ(answer, 1) << throughRegionQuery;
        ASSERT_FALSE(sheet.IsNull()) << throughRegionQuery;
        EXPECT_EQ(sheet.GetNumFaces(), 1);
        EXPECT_NEAR(sheet.GetSurfaceArea(), pi * 9.0 / 2.0, 1e-3);
        EXPECT_NEAR(std::fabs(sheet.GetFirstFace().GetPlaneNormal().x()), 1.0, 1e-9);
        EXPECT_NEAR(sheet.GetBox().mid().x(), 5.0, 1e-6);
        EXPECT_EQ(sectiontest::BodyCount(), before + 1);
        sheet.DeleteBody();
        EXPECT_EQ(sectiontest::BodyCount(), before);
    }
}

// No profile: a point on no edge, a point only on edges towards the pair, a face without a pair.
TEST_P(SingleFaceProfile, RefusedFacesAndPoints) {
    const int boss = BossFace(Make(Part::Boss));
    const int slot = Make(Part::ThroughSlot);
    ASSERT_NE(boss, 0);
    ASSERT_NE(slot, 0);
    const int floor = FaceWhere(slot, [](double, double y, double z) { return Near(z, 6) && y > 7 && y < 13; });
    WQCSweepRecognizer recognizer(nullptr);
    const int before = sectiontest::BodyCount();
    struct Case {
        const char* what;
        int face;
        QVPosition point;
    };
    const std::vector<Case> cases = {
        {"a point on no edge", boss, QVPosition(20, 10, 7)},
        {"a point on a straight edge towards the plate", boss, QVPosition(20, 7, 4)},
        {"a face whose neighbours lie on four planes", floor, QVPosition(0, 10, 6)},
    };
    for (const Case& c : cases) {
        QVBody sheet;
        EXPECT_EQ(recognizer.GetSingleFaceProfileBody(QVFace(c.face), c.point, QVVector(1, 0, 0), sheet), 0)
            << c.what;
        EXPECT_TRUE(sheet.IsNull()) << c.what;
        EXPECT_EQ(sectiontest::BodyCount(), before) << c.what;
    }
    AQVList<int> pair;
    EXPECT_EQ(recognizer.CollectSameSurfaceNeighbourPair(QVFace(floor), pair), 0);
    EXPECT_EQ(pair.GetCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, SingleFaceProfile, ::testing::Bool(), sectiontest::FormName);

}  // namespace
