// The radial extent of a face about an axis in any direction.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVModelOps.h"
#include "MilFixtures.h"
#include "ModelOpsFixtures.h"
#include "geometry/QVTolerance.h"
#include "pk/api/pk.h"

namespace {

// The cylindrical face of a solid cylinder.
int SideFace(int cylinder) {
    // The side is told apart by its FaceNormal, which equals a default QVVector, unlike that of
    // the flat end caps. When no face matches, the result is 0, which is no face tag.
    for (int face : opstest::FacesOf(cylinder))
        if (opstest::FaceNormal(face) == QVVector()) return face;
    return 0;
}

}  // namespace

TEST(ModelOpsRadial, ExtentAndRangeAboutAnyAxis) {
    opstest::StartKernel();
    QVModelOps ops;
    // The sum (1, 1, 1) is divided by its length, so distances along this axis are true lengths
    // and the expected range ends a plain 5.0 above its start.
    const QVVector slanted = QVVector(1, 1, 1) / std::sqrt(3.0);
    struct Case {
        const char* name;
        QVPosition base;
        QVVector axis;
        double low, high;  // the range along the axis direction
    } cases[] = {
        {"z axis", QVPosition(0, 0, 1), QVVector(0, 0, 1), 1.0, 6.0},
        {"x axis off the origin", QVPosition(2, 3, 4), QVVector(1, 0, 0), 2.0, 7.0},
        {"slanted axis", QVPosition(1, 1, 1), slanted, std::sqrt(3.0), std::sqrt(3.0) + 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Radius 3 and height 5, standing on the base point. The range is measured from the world
        // origin and not from the base: for the slanted case (1, 1, 1) projects onto the axis at 3
        // / sqrt(3) = sqrt(3), and the far end lies 5 further on.
        const int face = SideFace(opstest::Cylinder(c.base, c.axis, 3.0, 5.0));
        ASSERT_NE(face, 0);
        double largest = 0.0;
        QVInterval range;
        ASSERT_EQ(ops.GetFaceRadialExtent(QVFace(face), c.base, c.axis, largest, range), 1);
        // The extent comes back 0.0001 above the true radius of 3. The tolerance of 1e-6 is finer
        // than that margin, so dropping the margin fails here.
        EXPECT_NEAR(largest, 3.0001, 1e-6);
        EXPECT_NEAR(range.low(), c.low, 1e-6);
        EXPECT_NEAR(range.high(), c.high, 1e-6);
        // The same face about an axis given with another length and point on it.
        ASSERT_EQ(ops.GetFaceRadialExtent(QVFace(face), c.base - 2.0 * c.axis, 4.0 * c.axis, largest, range), 1);
        EXPECT_NEAR(largest, 3.0001, 1e-6);

        // A zero axis gives no direction to measure about. The call answers 0 and must leave its
        // outputs alone, which these start values make visible.
        double out = -7.0;
        QVInterval untouched(1.0, 2.0);
        EXPECT_EQ(ops.GetFaceRadialExtent(QVFace(face), c.base, QVVector(), out, untouched), 0);
        EXPECT_EQ(out, -7.0);
        EXPECT_EQ(untouched.low(), 1.0);
    }
}

TEST(ModelOpsRadial, FreeFormTwinsOfTurnedFaces) {
    opstest::StartKernel();
    QVModelOps ops;
    const QVPosition o(0, 0, 0);
    const QVVector z(0, 0, 1);
    // A quarter of a cylinder of radius 3 and a cone from radius 1 to 3, both on B-surfaces.
    const int cylinder = miltest::MakeCylinderTwin(3.0, 5.0);
    double largest = 0.0, smallest = 0.0;
    QVInterval range;
    ASSERT_EQ(ops.GetFaceRadialExtent(QVFace(cylinder), o, z, largest, range), 1);
    EXPECT_NEAR(largest, 3.0001, 1e-5);
    EXPECT_NEAR(range.low(), 0.0, 1e-6);
    EXPECT_NEAR(range.high(), 5.0, 1e-6);
    const int cone = miltest::MakeConeTwin(1.0, 3.0, 4.0);
    ASSERT_EQ(ops.GetFaceRadialExtent(QVFace(cone), o, z, largest, range), 1);
    // The tolerance is wider than for the cylinder, as the radius changes along the cone and the
    // largest one occurs only at its rim.
    EXPECT_NEAR(largest, 3.0001, 1e-4);
    // The radius grows from 1 to 3 over a height of 4, so by half a unit per unit of height.
    // Between heights 0 and 2 it runs from 1 to 2; the smallest and largest values expected below
    // are these two plus 0.0001.
    ASSERT_EQ(ops.GetFaceMinRadiusInSegment(QVFace(cone), o, z, QVPosition(0, 0, 0), QVPosition(0, 0, 2), 0, 32, smallest), 1);
    EXPECT_NEAR(smallest, 1.0001, 1e-3);
    ASSERT_EQ(ops.GetFaceMaxRadiusInSegment(QVFace(cone), o, z, QVPosition(0, 0, 0), QVPosition(0, 0, 2), 0, 32, largest), 1);
    EXPECT_NEAR(largest, 2.0001, 1e-2);
}

TEST(ModelOpsRadial, SegmentsAndProfiles) {
    opstest::StartKernel();
    QVModelOps ops;
    const int face = SideFace(opstest::Cylinder(QVPosition(0, 0, 0), QVVector(0, 0, 1), 3.0, 5.0));
    const QVPosition o(0, 0, 0);
    const QVVector z(0, 0, 1);
    double largest = 0.0, smallest = 0.0;
    // The segment from 1 to 4 lies within the face's height of 0 to 5. The radius is constant, so
    // the largest and the smallest must agree.
    ASSERT_EQ(ops.GetFaceMaxRadiusInSegment(QVFace(face), o, z, QVPosition(0, 0, 1), QVPosition(0, 0, 4), 0, 8, largest), 1);
    EXPECT_NEAR(largest, 3.0001, 1e-6);
    ASSERT_EQ(ops.GetFaceMinRadiusInSegment(QVFace(face), o, z, QVPosition(0, 0, 1), QVPosition(0, 0, 4), 0, 8, smallest), 1);
    EXPECT_NEAR(smallest, 3.0001, 1e-6);
    // A stretch of the axis the face does not reach.
    EXPECT_EQ(ops.GetFaceMaxRadiusInSegment(QVFace(face), o, z, QVPosition(0, 0, 10), QVPosition(0, 0, 12), 0, 8, largest), 0);
    EXPECT_EQ(ops.GetFaceMinRadiusInSegment(QVFace(face), o, z, QVPosition(0, 0, 10), QVPosition(0, 0, 12), 0, 8, smallest), 0);

    // Four bins over a length of 5 are 1.25 wide, so bin 2 must report an axial position between
    // 2.5 and 3.75. The radii carry no 0.0001 margin here, unlike the extents above.
    double radii[4], axial[4];
    ASSERT_EQ(ops.GetFaceRadialProfile(QVFace(face), o, z, QVPosition(0, 0, 0), QVPosition(0, 0, 5), 0, 32, 4, radii, axial), 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(radii[i], 3.0, 1e-6);
        EXPECT_GE(axial[i], 1.25 * i - 1e-9);
        EXPECT_LE(axial[i], 1.25 * (i + 1) + 1e-9);
    }
    // A profile of a single bin is refused, even though the face covers the whole segment.
    EXPECT_EQ(ops.GetFaceRadialProfile(QVFace(face), o, z, QVPosition(0, 0, 0), QVPosition(0, 0, 5), 0, 32, 1, radii, axial), 0);
    // Partly covered: the bins beyond the face stay empty.
    EXPECT_EQ(ops.GetFaceRadialProfile(QVFace(face), o, z, QVPosition(0, 0, 0), QVPosition(0, 0, 10), 0, 32, 4, radii, axial), 0);
}

TEST(ModelOpsRadial, RefinementOfAnEmptyBoxEnds) {
    opstest::StartKernel();
    QVModelOps ops;
    const int face = SideFace(opstest::Cylinder(QVPosition(0, 0, 0), QVVector(0, 0, 1), 3.0, 5.0));
    const int N = 32;
    // No real radius is negative, so -1.0 still standing after a call proves that nothing was
    // written.
    double margin = 0.0001, largest = -1.0;
    // No extent in u: no grid step, and the refinement returns at once.
    ops.RefineFaceMaxRadius(QVFace(face), 1.0, 1.0, 0.0, 5.0, &N, &margin, QVPosition(), QVVector(0, 0, 1), largest);
    EXPECT_EQ(largest, -1.0);
    // This box does have an extent, but a grid count of zero gives no step to walk it with; the
    // call must still return and leave the result as it was.
    const int zero = 0;
    ops.RefineFaceMaxRadius(QVFace(face), 0.0, 1.0, 0.0, 5.0, &zero, &margin, QVPosition(), QVVector(0, 0, 1), largest);
    EXPECT_EQ(largest, -1.0);
}

TEST(ModelOpsRadial, BoundaryPolygonInParameterSpace) {
    opstest::StartKernel();
    QVModelOps ops;
    // The top of a block: an outer loop of four lines, one point per coedge and the closing point.
    const int block = opstest::Block(QVPosition(0, 0, 0), QVPosition(6, 4, 2));
    // Among the block's outward normals the top alone has a positive z, so 0.5 parts it from the
    // sides at 0 and the bottom at -1.
    int top = 0;
    for (int f : opstest::FacesOf(block))
        if (opstest::FaceNormal(f).z() > 0.5) top = f;
    // The call allocates both arrays and the caller owns them, hence the delete[] at the end of
    // the test.
    double* us = nullptr;
    double* vs = nullptr;
    int count = 0;
    ops.GetFaceUVPolygon(QVFace(top), &us, &vs, count);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(us[4], us[0]);
    EXPECT_EQ(vs[4], vs[0]);
    // Inside and outside the square, in its own parameters.
    double centre[2], outside[2];
    // The polygon is in the parameters of the face's surface, so the test points must be mapped
    // through that same surface. On the 6 by 4 top, (3, 2) is the centre and (9, 2) lies 3 beyond
    // the edge at x = 6.
    PK_SURF_t s = 0;
    PK_FACE_ask_surf(top, &s);
    const QVSurface surface(s);
    ASSERT_EQ(surface.GetParam(QVPosition(3, 2, 2), centre), 1);
    ASSERT_EQ(surface.GetParam(QVPosition(9, 2, 2), outside), 1);
    EXPECT_EQ(ops.IsInsideUVPolygon(centre[0], centre[1], us, vs, &count), 1);
    EXPECT_EQ(ops.IsInsideUVPolygon(outside[0], outside[1], us, vs, &count), 0);
    // One point bounds no area, and then the answer is 1 even for the point just found to be
    // outside.
    const int one = 1;
    EXPECT_EQ(ops.IsInsideUVPolygon(outside[0], outside[1], us, vs, &one), 1);
    delete[] us;
    delete[] vs;
}
