// Surface points with their derivatives and the curvature queries on them, on a plane, a cylinder
// and a sphere made in the kernel, and the deletion of surfaces by tag list.
#include <gtest/gtest.h>

#include <cmath>

#include "holes/SurfacePointEvaluation.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"

namespace {

constexpr double kRadius = 2.0;

// The frame sits at the origin with its axis along z and its reference direction along x, so
// surface parameters can be turned into coordinates by hand.
PK_AXIS2_sf_t Frame() {
    PK_AXIS2_sf_t frame;
    frame.location = {{0.0, 0.0, 0.0}};
    frame.axis = {{0.0, 0.0, 1.0}};
    frame.ref_direction = {{1.0, 0.0, 0.0}};
    return frame;
}

// Starts the session itself, as the other two makers do, so each test can run alone and in any
// order. The tag stays 0 if the creation fails, and the failed expectation reports it without
// ending the test.
int MakePlane() {
    EXPECT_TRUE(kivu::pk::EnsureSession().ok());
    PK_PLANE_sf_t sf;
    sf.basis_set = Frame();
    PK_PLANE_t plane = 0;
    EXPECT_EQ(PK_PLANE_create(&sf, &plane), PK_ERROR_no_errors);
    return plane;
}

int MakeCylinder() {
    EXPECT_TRUE(kivu::pk::EnsureSession().ok());
    PK_CYL_sf_t sf;
    sf.basis_set = Frame();
    sf.radius = kRadius;
    PK_CYL_t cyl = 0;
    EXPECT_EQ(PK_CYL_create(&sf, &cyl), PK_ERROR_no_errors);
    return cyl;
}

int MakeSphere() {
    EXPECT_TRUE(kivu::pk::EnsureSession().ok());
    PK_SPHERE_sf_t sf;
    sf.basis_set = Frame();
    sf.radius = kRadius;
    PK_SPHERE_t sphere = 0;
    EXPECT_EQ(PK_SPHERE_create(&sf, &sphere), PK_ERROR_no_errors);
    return sphere;
}

// Compares the length with a small bound, so rounding in the kernel's derivatives does not count
// as a non-zero vector.
int SurfaceVectorIsZero(const QVVector& v) { return v.len() < 1e-12 ? 1 : 0; }

// On a cylinder u is the angle and v the height, so the first derivatives have the lengths 2 (the
// radius) and 1. Without second derivatives the curvature functions answer 0, and the principal
// curvatures are not written at all.
TEST(SurfacePoint, OrderOneLeavesTheSecondDerivativesZero) {
    QVSurfacePoint point;
    EvaluateSurfacePoint(QVSurface(MakeCylinder()), 1, QVParPosition(0.3, 1.0), point);
    EXPECT_EQ(point.GetOrder(), 1);
    EXPECT_NEAR(point.GetSu().len(), kRadius, 1e-9);
    EXPECT_NEAR(point.GetSv().len(), 1.0, 1e-9);
    EXPECT_EQ(SurfaceVectorIsZero(point.GetSuu()), 1);
    EXPECT_EQ(SurfaceVectorIsZero(point.GetSvv()), 1);
    EXPECT_EQ(SurfaceVectorIsZero(point.GetSuv()), 1);
    EXPECT_EQ(GetGaussianCurvature(point), 0.0);
    EXPECT_EQ(GetMeanCurvature(point), 0.0);
    // Starts with 7 and 8 so that a write of any result, even zeros, would show.
    QVPrincipalCurvature untouched(7.0, QVUnitVector(1, 0, 0), 8.0, QVUnitVector(0, 1, 0));
    GetPrincipalCurvatures(point, untouched);
    EXPECT_EQ(untouched.GetCurvature1(), 7.0);
    EXPECT_EQ(untouched.GetCurvature2(), 8.0);
}

// Order 3 is not accepted: the evaluation returns without filling the record, and the order is
// still the -1 of a new one.
TEST(SurfacePoint, OrdersOtherThanOneAndTwoLeaveTheRecord) {
    QVSurfacePoint point;
    EvaluateSurfacePoint(QVSurface(MakeCylinder()), 3, QVParPosition(0.3, 1.0), point);
    EXPECT_EQ(point.GetOrder(), -1);
}

// In this frame the plane's parameters are its x and y coordinates, so (0.5, -1.5) comes back as
// the position. Order 2 is recorded although all second derivatives are zero.
TEST(SurfacePoint, APlaneHasNoSecondDerivativesAndNoCurvature) {
    QVSurfacePoint point;
    EvaluateSurfacePoint(QVSurface(MakePlane()), 2, QVParPosition(0.5, -1.5), point);
    EXPECT_EQ(point.GetOrder(), 2);
    EXPECT_NEAR(point.GetPosition().x(), 0.5, 1e-12);
    EXPECT_NEAR(point.GetPosition().y(), -1.5, 1e-12);
    EXPECT_EQ(SurfaceVectorIsZero(point.GetSuu()), 1);
    EXPECT_EQ(SurfaceVectorIsZero(point.GetSvv()), 1);
    EXPECT_EQ(SurfaceVectorIsZero(point.GetSuv()), 1);
    EXPECT_EQ(GetGaussianCurvature(point), 0.0);
    EXPECT_EQ(GetMeanCurvature(point), 0.0);
}

// With radius 2 the principal curvatures are 0 and 0.5, the flat one first. The Gaussian curvature
// is their product, 0, and the mean curvature is half their sum, 0.25.
TEST(SurfacePoint, CylinderCurvatures) {
    QVSurfacePoint point;
    EvaluateSurfacePoint(QVSurface(MakeCylinder()), 2, QVParPosition(0.7, 1.0), point);
    QVPrincipalCurvature k;
    GetPrincipalCurvatures(point, k);
    EXPECT_NEAR(k.GetCurvature1(), 0.0, 1e-9);
    EXPECT_NEAR(k.GetCurvature2(), 1.0 / kRadius, 1e-9);
    // Along the axis for the flat direction, round it for the curved one.
    EXPECT_NEAR(std::fabs(k.GetDirection1() % normalise(point.GetSv())), 1.0, 1e-9);
    // The operator % is the dot product here; for unit vectors its absolute value is 1 when they
    // are parallel. The sign is dropped because a principal direction may point either way.
    EXPECT_NEAR(std::fabs(k.GetDirection2() % normalise(point.GetSu())), 1.0, 1e-9);
    EXPECT_NEAR(GetGaussianCurvature(point), 0.0, 1e-12);
    EXPECT_NEAR(GetMeanCurvature(point), 0.5 / kRadius, 1e-9);
    // The first value belongs to the u direction and the second to v. The sign is opposite to that
    // of the principal curvatures: -0.5 here against +0.5 above.
    const std::pair<double, double> iso = GetIsoCurvatures(point);
    EXPECT_NEAR(iso.first, -1.0 / kRadius, 1e-9);
    EXPECT_NEAR(iso.second, 0.0, 1e-12);
}

// Both principal curvatures are 1/2, so the Gaussian curvature is 0.25 and the mean curvature 0.5.
// The directions are not compared, because on a sphere every tangent direction is a principal one.
TEST(SurfacePoint, SphereCurvatures) {
    QVSurfacePoint point;
    EvaluateSurfacePoint(QVSurface(MakeSphere()), 2, QVParPosition(0.4, 0.3), point);
    QVPrincipalCurvature k;
    GetPrincipalCurvatures(point, k);
    EXPECT_NEAR(k.GetCurvature1(), 1.0 / kRadius, 1e-9);
    EXPECT_NEAR(k.GetCurvature2(), 1.0 / kRadius, 1e-9);
    EXPECT_NEAR(GetGaussianCurvature(point), 1.0 / (kRadius * kRadius), 1e-9);
    EXPECT_NEAR(GetMeanCurvature(point), 1.0 / kRadius, 1e-9);
}

int SurfaceTagIsEntity(int tag) {
    PK_LOGICAL_t is = PK_LOGICAL_false;
    PK_ENTITY_is(tag, &is);
    return is ? 1 : 0;
}

// An empty list must be accepted too, so the function runs on one first. Afterwards both the list
// and the kernel are checked, since clearing the list alone would leave the surfaces alive.
TEST(SurfaceCleanUp, DeletesEverySurfaceAndEmptiesTheList) {
    QVTagList surfaces;
    DeleteSurfacesAndClear(surfaces);
    EXPECT_EQ(surfaces.num_entry(), 0);
    const int a = MakePlane(), b = MakeSphere();
    surfaces.push(a).push(b);
    DeleteSurfacesAndClear(surfaces);
    EXPECT_EQ(surfaces.num_entry(), 0);
    EXPECT_EQ(SurfaceTagIsEntity(a), 0);
    EXPECT_EQ(SurfaceTagIsEntity(b), 0);
}

}  // namespace
