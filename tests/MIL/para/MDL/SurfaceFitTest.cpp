// Analytic surface fitting over B-surface twins of planes, cylinders, cones, spheres and tori, and
// the rejection of a general B-surface.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "MIL/para/MDL/CSimGeomCache.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILSurfaceFit.h"
#include "MIL/para/MDL/SimGeomFit.h"
#include "MilFixtures.h"
#include "geometry/SimGeomCache.h"

namespace {

// The tolerance and compare mode are set through free functions and so outlive a single test.
// Setting both before and after each test keeps the results independent of the order in which the
// tests run.
class SurfaceFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSimGeomFitTolerance(0.001, 0);
        SetSimGeomCompareMode(1);
    }
    // Runs even when an ASSERT has ended the test early, so a test stopped in compare mode 0 does
    // not hand that mode on.
    void TearDown() override {
        SetSimGeomFitTolerance(0.001, 0);
        SetSimGeomCompareMode(1);
    }
};

// Subtracts from p its projection onto the line through the origin along axis; the length of what
// remains is the distance. For p = (3, 4, 7) and the z axis the projection is (0, 0, 7) and the
// result 5.
double AxisDistance(const QVPosition& p, const QVUnitVector& axis) { return (p - p.project(QVPosition(), axis)).len(); }

}  // namespace

TEST_F(SurfaceFitTest, DispatcherNamesEveryTwinAndRejectsAGeneralPatch) {
    struct Case {
        const char* name;
        int face;
        int code;
    } cases[] = {
        {"plane", miltest::MakePlaneTwin(), SIMGEOM_FIT_PLANE},
        {"cylinder", miltest::MakeCylinderTwin(3.0, 5.0), SIMGEOM_FIT_CYLINDER},
        {"cone", miltest::MakeConeTwin(2.0, 4.0, 3.0), SIMGEOM_FIT_CONE},
        {"sphere", miltest::MakeSphereTwin(4.0), SIMGEOM_FIT_SPHERE},
        {"torus", miltest::MakeTorusTwin(6.0, 1.5), SIMGEOM_FIT_TORUS},
        {"bumpy", miltest::MakeBumpyTwin(), SIMGEOM_FIT_NONE},
    };
    for (const Case& c : cases) {
        // The code must be the same with and without the face box.
        for (int useFaceBox : {0, 1}) {
            // The record pointer goes in aimed at a stack object, which shows that the call
            // replaces whatever the caller had there, also when no shape fits.
            CSimGeomSphericalSurface stale(QVPosition(), 1.0, 1);
            CSimGeomSurface* record = &stale;
            EXPECT_EQ(FitSimplifiedSurface(MILFace(c.face), 1, &record, useFaceBox), c.code) << c.name;
            // Must be an ASSERT: if the pointer still held the stack object, the delete below
            // would be undefined behaviour.
            ASSERT_NE(record, &stale) << c.name;
            if (c.code == SIMGEOM_FIT_NONE) {
                EXPECT_EQ(record, nullptr) << c.name;
            } else {
                ASSERT_NE(record, nullptr) << c.name;
                // Surface types and fit codes have to agree in value for the five shapes, as the
                // one is compared directly with the other.
                EXPECT_EQ(record->GetType(), c.code) << c.name;
            }
            // The caller owns the fitted record. After a rejection the pointer is null and the
            // delete does nothing.
            delete record;
        }
        // Without the object only the code comes back.
        CSimGeomSurface* record = nullptr;
        EXPECT_EQ(FitSimplifiedSurface(MILFace(c.face), 0, &record, 0), c.code) << c.name;
        EXPECT_EQ(record, nullptr);
    }
    // A default face gives no fit, even with the object requested and no place to put it.
    EXPECT_EQ(FitSimplifiedSurface(MILFace(), 1, nullptr, 0), SIMGEOM_FIT_NONE);
}

TEST_F(SurfaceFitTest, FittedParametersMatchTheTwins) {
    {
        QVPosition position;
        QVUnitVector normal;
        ASSERT_EQ(FitPlaneToFace(MILFace(miltest::MakePlaneTwin()), position, normal, 0), 1);
        // Any point of the plane is a valid answer, so the point is put into the twin's equation z
        // = 1 + 0.3x + 0.2y instead of being compared with a fixed one.
        EXPECT_NEAR(position.z(), 1.0 + 0.3 * position.x() + 0.2 * position.y(), 1e-9);
        // The normal follows from the slopes 0.3 and 0.2; abs accepts either sense.
        EXPECT_EQ(std::abs(parallel(normal, normalise(QVVector(-0.3, -0.2, 1.0)))), 1);
    }
    {
        QVPosition axisPoint;
        QVVector radiusVector;
        QVUnitVector axis;
        // Starts at a value that is neither 0 nor 1, so the check below also proves that the flag
        // was written.
        int convex = -1;
        ASSERT_EQ(FitCylinderToFace(MILFace(miltest::MakeCylinderTwin(3.0, 5.0)), axisPoint, radiusVector, axis,
                                    convex, 1),
                  1);
        EXPECT_NEAR(radiusVector.len(), 3.0, 1e-6);
        EXPECT_EQ(std::abs(parallel(axis, QVVector(0, 0, 1))), 1);
        // The fit may choose any height along the axis, so only the distance from the z axis is
        // checked.
        EXPECT_NEAR(AxisDistance(axisPoint, QVUnitVector(0, 0, 1)), 0.0, 1e-6);
        EXPECT_EQ(convex, 1);
    }
    {
        // Radius 2 at z = 0, 4 at z = 3: the apex lies at z = -3, the half-angle is atan(2/3).
        QVPosition axisPoint;
        QVVector radiusVector;
        QVUnitVector axis;
        double sine = 0.0, cosine = 0.0;
        int convex = -1;
        ASSERT_EQ(FitConeToFace(MILFace(miltest::MakeConeTwin(2.0, 4.0, 3.0)), axisPoint, radiusVector, axis, sine,
                                cosine, convex, 0),
                  1);
        // Sine and cosine are checked together through the angle they give, about 33.7 degrees
        // here.
        EXPECT_NEAR(std::atan2(sine, cosine), std::atan(2.0 / 3.0), 1e-6);
        EXPECT_TRUE(axis == QVVector(0, 0, 1)) << "the axis points away from the apex";
        EXPECT_NEAR(AxisDistance(axisPoint, QVUnitVector(0, 0, 1)), 0.0, 1e-6);
        const double z = axisPoint.z();
        // The radius vector belongs to the height of the returned axis point: length 2 at z = 0, 3
        // at z = 1.5, 4 at z = 3.
        EXPECT_NEAR(radiusVector.len(), 2.0 + 2.0 * z / 3.0, 1e-6);
        EXPECT_EQ(convex, 1);
    }
    {
        QVPosition centre;
        double radius = 0.0;
        int convex = -1;
        ASSERT_EQ(FitSphereToFace(MILFace(miltest::MakeSphereTwin(4.0)), centre, radius, convex, 0), 1);
        EXPECT_NEAR(centre.distance(QVPosition()), 0.0, 1e-6);
        EXPECT_NEAR(radius, 4.0, 1e-6);
        EXPECT_EQ(convex, 1);
    }
    {
        QVPosition centre;
        QVUnitVector axis;
        double major = 0.0, minor = 0.0;
        int convex = -1;
        ASSERT_EQ(FitTorusToFace(MILFace(miltest::MakeTorusTwin(6.0, 1.5)), centre, axis, major, minor, convex, 0),
                  1);
        EXPECT_NEAR(centre.distance(QVPosition()), 0.0, 1e-4);
        EXPECT_EQ(std::abs(parallel(axis, QVVector(0, 0, 1))), 1);
        EXPECT_NEAR(major, 6.0, 1e-4);
        EXPECT_NEAR(minor, 1.5, 1e-6);
        EXPECT_EQ(convex, 1);
    }
}

TEST_F(SurfaceFitTest, LimitsOnRadiusAndCurvature) {
    // Spheres up to the radius limit of 1000 are taken.
    QVPosition centre;
    double radius = 0.0;
    int convex = 0;
    // 999 and 1000.5 bracket the limit from both sides.
    EXPECT_EQ(FitSphereToFace(MILFace(miltest::MakeSphereTwin(999.0)), centre, radius, convex, 0), 1);
    EXPECT_EQ(FitSphereToFace(MILFace(miltest::MakeSphereTwin(1000.5)), centre, radius, convex, 0), 0);
    // A cylinder whose principal curvatures both stay below 0.01 counts as locally flat.
    QVPosition axisPoint;
    QVVector radiusVector;
    QVUnitVector axis;
    // Curvature around the axis is 1/50 = 0.02, above the bound, so the fit succeeds. With radius
    // 150 below it is about 0.0067, and along the axis it is zero, so the face is refused.
    EXPECT_EQ(FitCylinderToFace(MILFace(miltest::MakeCylinderTwin(50.0, 5.0)), axisPoint, radiusVector, axis,
                                convex, 0),
              1);
    EXPECT_EQ(FitCylinderToFace(MILFace(miltest::MakeCylinderTwin(150.0, 5.0)), axisPoint, radiusVector, axis,
                                convex, 0),
              0);
}

TEST_F(SurfaceFitTest, SingleTestsRejectTheOtherShapes) {
    // The cone test leaves cylinders to the cylinder test and planes to the plane test; the
    // cylinder test refuses flat and spherical faces.
    const MILFace cylinder(miltest::MakeCylinderTwin(3.0, 5.0));
    const MILFace plane(miltest::MakePlaneTwin());
    const MILFace sphere(miltest::MakeSphereTwin(4.0));
    // The outputs are shared by all the calls below because only the return codes matter here.
    QVPosition p;
    QVVector rv;
    QVUnitVector a;
    double s = 0, c = 0;
    int flag = 0;
    EXPECT_EQ(FitConeToFace(cylinder, p, rv, a, s, c, flag, 0), 0);
    EXPECT_EQ(FitConeToFace(plane, p, rv, a, s, c, flag, 0), 0);
    EXPECT_EQ(FitCylinderToFace(plane, p, rv, a, flag, 0), 0);
    EXPECT_EQ(FitCylinderToFace(sphere, p, rv, a, flag, 0), 0);
    double r = 0;
    EXPECT_EQ(FitSphereToFace(cylinder, p, r, flag, 0), 0);
    QVParBox box;
    // A face number that is expected to name no face must yield 0.
    EXPECT_EQ(GetFaceUVRange(MILFace(987654321), box), 0);
}

// The plane test turns curved faces away after a few samples; what it answers is what fitting a
// plane to the whole 10 x 10 grid of the surface's box answers, from clearly curved patches down
// to bumps far inside the angular tolerance, in both compare modes.
TEST_F(SurfaceFitTest, PlaneTestAnswersAsTheWholeGrid) {
    for (int mode : {0, 1}) {
        SetSimGeomCompareMode(mode);
        // The last amplitude, zero, is the exactly flat case.
        for (double amplitude : {1.0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-8, 1e-10, 1e-12, 0.0}) {
            SCOPED_TRACE(amplitude);
            const MILFace face(miltest::MakeWavyPlaneTwin(amplitude));
            const MILSurface surface = face.GetSurface();
            QVParBox box;
            ASSERT_EQ(surface.GetUVRange(box).GetValue(), 1);
            const double u0 = box.u_range().low(), u1 = box.u_range().high();
            const double v0 = box.v_range().low(), v1 = box.v_range().high();
            QVPosition grid[100];
            int n = 0;
            // Dividing by 9 puts samples on both ends of each range: i = 0 gives u0 and i = 9
            // gives u1. The two loops fill exactly the 100 places of the array, u running fastest.
            for (int j = 0; j <= 9; ++j)
                for (int i = 0; i <= 9; ++i) {
                    QVUnitVector normal;
                    // A failed evaluation ends the test, so an incomplete grid is never compared.
                    ASSERT_EQ(surface.Evaluate(u0 + i * (u1 - u0) / 9.0, v0 + j * (v1 - v0) / 9.0, grid[n++], normal)
                                  .GetStatus(),
                              MIL_OK);
                }
            QVPosition point, position;
            QVUnitVector fitted, normal;
            // Only the two answers are compared, not the fitted planes. No amplitude has a fixed
            // expected answer, so the test holds wherever the tolerance draws the line, as long as
            // both sides draw it alike.
            EXPECT_EQ(FitPlaneToFace(face, position, normal, 0), FitPlaneToPoints(grid, n, point, fitted));
        }
    }
}
