// End radii and radius ranges of faces about their axis, and sampled extents about an axis, on the
// B-surface twins (quarter turns about z), a fillet of the prism fixtures and the nut sample.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KernelFixtures.h"
#include "MIL/para/MDL/MILFace.h"
#include "MilFixtures.h"
#include "modelutil/FaceExtents.h"
#include "modelutil/FaceRadii.h"
#include "modelutil/FaceSurfaceParams.h"

namespace {
const double kRoot2 = std::sqrt(2.0);
}

TEST(FaceRadii, EndRadiiOfCylindersAndCones) {
    miltest::StartKernel();
    struct Case {
        const char* what;
        int face;
        double zLow, rLow, zHigh, rHigh;
    } cases[] = {
        {"cylinder twin", miltest::MakeCylinderTwin(3.0, 5.0), 0.0, 3.0, 5.0, 3.0},
        {"cone twin", miltest::MakeConeTwin(1.0, 3.0, 4.0), 0.0, 1.0, 4.0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVPosition a1, a2;
        double r1 = -1, r2 = -1;
        const MILResult<int> r = GetConicalFaceEndRadii(MILFace(c.face), a1, a2, r1, r2);
        ASSERT_EQ(r.GetStatus(), 0);
        ASSERT_EQ(r.GetValue(), 1);
        // Both ends lie on the z axis; which comes first follows the reported axis direction.
        EXPECT_NEAR(std::hypot(a1.x(), a1.y()), 0.0, 1e-3);
        if (a1.z() > a2.z()) {
            std::swap(a1, a2);
            std::swap(r1, r2);
        }
        EXPECT_NEAR(a1.z(), c.zLow, 1e-3);
        EXPECT_NEAR(r1, c.rLow, 1e-3);
        EXPECT_NEAR(a2.z(), c.zHigh, 1e-3);
        EXPECT_NEAR(r2, c.rHigh, 1e-3);
    }
    // The cone's range: smallest radius at the narrow end, largest at the wide end, on the face.
    const MILFace cone(miltest::MakeConeTwin(1.0, 3.0, 4.0));
    QVPosition small, large;
    double smallest = 0, largest = 0;
    ASSERT_EQ(GetConicalFaceRadiusRange(cone, small, smallest, large, largest).GetValue(), 1);
    EXPECT_NEAR(smallest, 1.0, 1e-3);
    EXPECT_NEAR(largest, 3.0, 1e-3);
    EXPECT_NEAR(small.z(), 0.0, 1e-3);
    EXPECT_NEAR(large.z(), 4.0, 1e-3);
    EXPECT_NEAR(GetDistanceToFace(cone, large).GetValue(), 0.0, 1e-3);

    // A face of another kind measures nothing.
    const miltest::Prism block = miltest::MakeBlockPrism();
    QVPosition a1, a2;
    double r1 = 0, r2 = 0;
    const MILResult<int> planar = GetConicalFaceEndRadii(MILFace(block.cap0), a1, a2, r1, r2);
    EXPECT_EQ(planar.GetStatus(), 0);
    EXPECT_EQ(planar.GetValue(), 0);
}

TEST(FaceRadii, SphericalEndsAndRangeAboutADirection) {
    miltest::StartKernel();
    // Latitudes -45 to +45 degrees of a sphere of radius 2 about the origin.
    const MILFace zone(miltest::MakeSphereTwin(2.0));
    QVPosition a1, a2;
    double r1 = 0, r2 = 0;
    ASSERT_EQ(GetSphericalFaceEndRadii(zone, QVVector(0, 0, 1), a1, a2, r1, r2).GetValue(), 1);
    EXPECT_NEAR(a1.z(), kRoot2, 1e-3);
    EXPECT_NEAR(a2.z(), -kRoot2, 1e-3);
    EXPECT_NEAR(r1, kRoot2, 1e-3);
    EXPECT_NEAR(r2, kRoot2, 1e-3);

    QVPosition small, large;
    double smallest = 0, largest = 0;
    ASSERT_EQ(GetSphericalFaceRadiusRange(zone, QVVector(0, 0, 1), small, smallest, large, largest).GetValue(), 1);
    EXPECT_NEAR(smallest, kRoot2, 1e-3);
    EXPECT_NEAR(largest, 2.0, 1e-3);  // the equator lies in the face
    EXPECT_NEAR(large.z(), 0.0, 1e-3);
}

TEST(FaceRadii, SampledRangesOfATorusAndTheirStartingValues) {
    miltest::StartKernel();
    // Major radius 10, minor 2, the tube from -45 to +45 degrees: radii from 10 + 2 cos 45 to 12.
    const MILFace torus(miltest::MakeTorusTwin(10.0, 2.0));
    QVPosition small, large;
    double smallest = 1e30, largest = -1e30;
    ASSERT_EQ(GetToroidalFaceRadiusRange(torus, small, smallest, large, largest, 21, 21).GetValue(), 1);
    EXPECT_NEAR(smallest, 10.0 + kRoot2, 1e-3);
    EXPECT_NEAR(largest, 12.0, 1e-3);

    // Counts of 1 or less measure nothing and keep the caller's values.
    double keepSmall = 5.0, keepLarge = 6.0;
    EXPECT_EQ(GetToroidalFaceRadiusRange(torus, small, keepSmall, large, keepLarge, 1, 10).GetValue(), 0);
    EXPECT_EQ(keepSmall, 5.0);
    EXPECT_EQ(keepLarge, 6.0);
    // A range carried over from an earlier face keeps its larger largest radius.
    double carriedSmall = 1e30, carriedLarge = 50.0;
    GetToroidalFaceRadiusRange(torus, small, carriedSmall, large, carriedLarge, 5, 5);
    EXPECT_EQ(carriedLarge, 50.0);
    // Huge counts are cut down to a grid that ends promptly.
    const int huge = std::numeric_limits<int>::max();
    double hugeSmall = 1e30, hugeLarge = -1e30;
    ASSERT_EQ(GetToroidalFaceRadiusRange(torus, small, hugeSmall, large, hugeLarge, huge, huge).GetValue(), 1);
    EXPECT_NEAR(hugeSmall, 10.0 + kRoot2, 1e-3);
    EXPECT_NEAR(hugeLarge, 12.0, 1e-3);
}

TEST(FaceExtents, LargestRadiusAboutAnAxisAndAlongSegments) {
    miltest::StartKernel();
    const MILFace cylinder(miltest::MakeCylinderTwin(3.0, 5.0));
    double largest = 0;
    QVInterval extent;
    ASSERT_EQ(GetMaxRadiusAboutAxis(cylinder, QVPosition(0, 0, 0), QVVector(0, 0, 1), largest, extent), 1);
    EXPECT_NEAR(largest, 3.0 + 1e-4, 1e-5);
    EXPECT_NEAR(extent.start_pt(), 0.0, 1e-3);
    EXPECT_NEAR(extent.end_pt(), 5.0, 1e-3);
    EXPECT_EQ(GetMaxRadiusAboutAxis(cylinder, QVPosition(0, 0, 0), QVVector(0, 0, 0), largest, extent), 0);
    EXPECT_EQ(GetMaxRadiusAboutAxis(MILFace(), QVPosition(0, 0, 0), QVVector(0, 0, 1), largest, extent), 0);

    // Along a segment: the steps are raised to 32; a segment beside no sample measures nothing.
    int steps = 4;
    double along = -1;
    ASSERT_EQ(GetMaxRadiusAboutSegment(cylinder, QVPosition(0, 0, 0), QVVector(0, 0, 1), QVPosition(0, 0, 1),
                                       QVPosition(0, 0, 4), 0, steps, along),
              1);
    EXPECT_EQ(steps, 32);
    EXPECT_NEAR(along, 3.0 + 1e-4, 1e-5);
    double missed = -7;
    EXPECT_EQ(GetMaxRadiusAboutSegment(cylinder, QVPosition(0, 0, 0), QVVector(0, 0, 1), QVPosition(0, 0, 10),
                                       QVPosition(0, 0, 20), 1, steps, missed),
              0);
    EXPECT_EQ(missed, -7);

    // A profile of two bins along the whole height; one bin is refused.
    double radii[2], positions[2];
    EXPECT_EQ(GetRadiusProfileAlongSegment(cylinder, QVPosition(0, 0, 0), QVVector(0, 0, 1), QVPosition(0, 0, 0),
                                           QVPosition(0, 0, 5), 0, 32, 2, radii, positions),
              1);
    EXPECT_NEAR(radii[0], 3.0, 1e-6);
    EXPECT_NEAR(radii[1], 3.0, 1e-6);
    EXPECT_LT(positions[0], 2.5 + 1e-9);
    EXPECT_GE(positions[1], 2.5 - 1e-9);
    EXPECT_EQ(GetRadiusProfileAlongSegment(cylinder, QVPosition(0, 0, 0), QVVector(0, 0, 1), QVPosition(0, 0, 0),
                                           QVPosition(0, 0, 5), 0, 32, 1, radii, positions),
              0);
}

TEST(FaceExtents, ParameterPolygonOfTheOuterLoop) {
    // The unit square.
    const double us[5] = {0, 1, 1, 0, 0};
    const double vs[5] = {0, 0, 1, 1, 0};
    struct Case {
        double u, v;
        int inside;
    } cases[] = {{0.5, 0.5, 1}, {1.5, 0.5, 0}, {-0.5, 0.5, 0}, {0.5, 1.5, 0}, {0.2, 0.9, 1}};
    for (const Case& c : cases) EXPECT_EQ(IsInsideUVPolygon(c.u, c.v, us, vs, 5), c.inside) << c.u << "," << c.v;
    EXPECT_EQ(IsInsideUVPolygon(9.0, 9.0, us, vs, 1), 1);
    EXPECT_EQ(IsInsideUVPolygon(9.0, 9.0, nullptr, nullptr, 5), 1);

    // A nut face's outer loop is one circle: 10 points and the closing one.
    mdltest::StartKernel();
    int annulus = 0;
    for (int f : mdltest::FacesOf(mdltest::ReceiveBody("xt/nut.x_t"))) {
        if (IsFacePlanar(MILFace(f)).GetValue() == 1) annulus = f;
    }
    ASSERT_NE(annulus, 0);
    double* pu = nullptr;
    double* pv = nullptr;
    int count = 0;
    GetOuterLoopUVPolygon(MILFace(annulus), pu, pv, count);
    EXPECT_EQ(count, 11);
    ASSERT_NE(pu, nullptr);
    EXPECT_EQ(pu[0], pu[count - 1]);
    EXPECT_EQ(pv[0], pv[count - 1]);
    delete[] pu;
    delete[] pv;

    // A square cap: four straight edges and the closing point.
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    GetOuterLoopUVPolygon(MILFace(block.cap1), pu, pv, count);
    EXPECT_EQ(count, 5);
    delete[] pu;
    delete[] pv;
}

TEST(FaceExtents, ZeroWidthParameterBoxesEndPromptly) {
    miltest::StartKernel();
    const MILFace cylinder(miltest::MakeCylinderTwin(3.0, 5.0));
    double uv[4] = {0, 0, 0, 0};
    ASSERT_EQ(cylinder.GetUVBounds(uv).GetStatus(), 0);
    const double u0 = uv[0], u1 = uv[1], v0 = uv[2], v1 = uv[3];
    struct Case {
        const char* what;
        double box[4];
        int steps;
    } cases[] = {
        {"no width in u", {u0, u0, v0, v1}, 8},
        {"no width in v", {u0, u1, v1, v1}, 8},
        {"a single point", {u1, u1, v0, v0}, 8},
        {"a single point, one step", {u1, u1, v0, v0}, 1},
    };
    const QVPosition origin(0, 0, 0);
    const QVVector z(0, 0, 1);
    const QVPosition bottom(0, 0, -1), top(0, 0, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every sample of the collapsed box lies on the cylinder: 3 from the axis.
        double tolerance = 1.0, largest = -1.0;
        RefineAxisDeviation(cylinder, c.box, c.steps, tolerance, origin, z, largest);
        EXPECT_NEAR(largest, 3.0, 1e-6);
        EXPECT_LE(tolerance, 1.0);
        double segmentTolerance = 1.0, alongside = -1.0;
        RefineSegmentDeviation(cylinder, c.box, c.steps, segmentTolerance, origin, z, bottom, top, nullptr, nullptr,
                               0, 0, alongside);
        EXPECT_NEAR(alongside, 3.0, 1e-6);
    }
    // No steps at all: nothing is measured.
    double tolerance = 1.0, largest = -1.0;
    const double flat[4] = {u0, u0, v0, v0};
    RefineAxisDeviation(cylinder, flat, 0, tolerance, origin, z, largest);
    EXPECT_EQ(largest, -1.0);
}

TEST(FaceExtents, HugeStepCountsAreCutDown) {
    miltest::StartKernel();
    const MILFace cylinder(miltest::MakeCylinderTwin(3.0, 5.0));
    const QVPosition origin(0, 0, 0), bottom(0, 0, 0), top(0, 0, 5);
    const QVVector z(0, 0, 1);
    // The largest int would keep an index walk over N + 1 samples running for ever.
    const int huge = std::numeric_limits<int>::max();
    int steps = huge;
    double largest = -1;
    ASSERT_EQ(GetMaxRadiusAboutSegment(cylinder, origin, z, bottom, top, 0, steps, largest), 1);
    EXPECT_EQ(steps, 256);
    EXPECT_NEAR(largest, 3.0, 1e-3);
    double radii[2], positions[2];
    EXPECT_EQ(GetRadiusProfileAlongSegment(cylinder, origin, z, bottom, top, 0, huge, 2, radii, positions), 1);
    EXPECT_NEAR(radii[0], 3.0, 1e-6);
    double uv[4] = {0, 0, 0, 0};
    ASSERT_EQ(cylinder.GetUVBounds(uv).GetStatus(), 0);
    double tolerance = 1.0, refined = -1.0;
    RefineAxisDeviation(cylinder, uv, huge, tolerance, origin, z, refined);
    EXPECT_NEAR(refined, 3.0, 1e-6);
}
