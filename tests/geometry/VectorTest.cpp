/*
 * Checks vectors, unit vectors and positions: their layout, arithmetic, comparison, angles and
 * projections. Many of the tests sit just inside and just outside a tolerance, so their inputs
 * show where null, equal, parallel or perpendicular begins and ends. Where a function reports
 * failure by returning 0, its outputs are preset to odd values to show that it left them alone. A
 * unit vector built from an existing vector keeps that vector's length, and several expected
 * values depend on this.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ToleranceGuard.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"

namespace {

// Compares within 1e-12 instead of using ==, whose much wider band would accept differences of
// nearly 1e-4.
void ExpectVector(const QVVector& v, double x, double y, double z, double tol = 1e-12) {
    EXPECT_NEAR(v.x(), x, tol);
    EXPECT_NEAR(v.y(), y, tol);
    EXPECT_NEAR(v.z(), z, tol);
}

void ExpectPosition(const QVPosition& p, double x, double y, double z, double tol = 1e-12) {
    EXPECT_NEAR(p.x(), x, tol);
    EXPECT_NEAR(p.y(), y, tol);
    EXPECT_NEAR(p.z(), z, tol);
}

TEST(QVVector, LayoutAndAccess) {
    // Each type must be exactly three doubles, without padding or a virtual table pointer.
    static_assert(sizeof(QVVector) == 3 * sizeof(double));
    static_assert(sizeof(QVUnitVector) == 3 * sizeof(double));
    static_assert(sizeof(QVPosition) == 3 * sizeof(double));
    double raw[3] = {1, 2, 3};
    QVVector v(raw);
    EXPECT_EQ(v.get_coords()[2], 3);
    // The index operator and component return references, so they can be assigned through. The sum
    // below is then 4 + 5 + 6 = 15.
    v[1] = 5;
    v.component(0) = 4;
    v.set_z(6);
    const QVVector& cv = v;
    EXPECT_EQ(cv.x() + cv.y() + cv.z(), 15);
    double out[3] = {0, 0, 0};
    // This overload copies into the caller's array, whereas the one without arguments gives access
    // to the coordinates.
    v.get_coords(out);
    EXPECT_EQ(out[1], 5);
    v.get_coords(static_cast<double*>(nullptr)); // nothing happens
    QVPosition p(raw);
    p.coordinate(2) = 9;
    EXPECT_EQ(p.get_coords()[2], 9);
    ExpectVector(QVXAxis, 1, 0, 0);
    ExpectVector(QVZAxis, 0, 0, 1);
    // The null unit vector has length zero, so code must not take length one for granted from the
    // type.
    ExpectVector(QVNullUnitVector, 0, 0, 0);
}

TEST(QVVector, Arithmetic) {
    QVVector a(1, 2, 3), b(4, 5, 6);
    ExpectVector(a + b, 5, 7, 9);
    ExpectVector(a - b, -3, -3, -3);
    // The % operator is the dot product, 4 + 10 + 18 = 32, and * between two vectors is the cross
    // product: (2*6-3*5, 3*4-1*6, 1*5-2*4).
    EXPECT_EQ(a % b, 32);
    ExpectVector(a * b, -3, 6, -3);
    ExpectVector(2.0 * a, 2, 4, 6);
    ExpectVector(a / 2.0, 0.5, 1, 1.5);
    ExpectVector(-a, -1, -2, -3);
    // Step by step: (5,7,9), then (4,5,6), then (8,10,12), then (2,2.5,3).
    QVVector c = a;
    c += b;
    c -= a;
    c *= 2;
    c /= 4;
    ExpectVector(c, 2, 2.5, 3);
    EXPECT_DOUBLE_EQ(QVVector(3, 0, 4).len(), 5);

    // The dot product of two unit vectors is clamped; with positions it is not.
    QVUnitVector u(QVVector(2, 0, 0));
    // u was built from a vector and still has length 2, so its raw dot product with itself is 4
    // and the clamp brings it to 1. With a position the result is 3*2 = 6, unclamped.
    EXPECT_EQ(u % u, 1.0);
    EXPECT_EQ(QVPosition(3, 0, 0) % u, 6.0);
    EXPECT_EQ(static_cast<const QVVector&>(u) % static_cast<const QVVector&>(u), 4.0);
}

TEST(QVVector, NormaliseAgainstTwoThresholds) {
    // The free normalise gives zero for a length of 5e-10 but still normalises 5e-5. The member
    // normalize already treats 5e-5 as null and needs something like 2e-4.
    ExpectVector(normalise(QVVector(0, 0, 5e-10)), 0, 0, 0);
    ExpectVector(normalise(QVVector(0, 0, 5e-5)), 0, 0, 1);
    ExpectVector(QVVector(0, 0, 5e-5).normalize(), 0, 0, 0);
    ExpectVector(QVVector(0, 0, 2e-4).normalize(), 0, 0, 1);
    // Built from three components or a raw array, a unit vector is normalised: (3,0,4)/5 gives
    // (0.6,0,0.8), and a length of 1e-10 gives zero.
    ExpectVector(QVUnitVector(3, 0, 4), 0.6, 0, 0.8);
    double raw[3] = {0, 1e-10, 0};
    ExpectVector(QVUnitVector(raw), 0, 0, 0);

    // Negation never renormalises.
    QVUnitVector fromComponents(3, 0, 4);
    EXPECT_DOUBLE_EQ((-fromComponents).len(), 1.0);
    // Built from a vector, it is not normalised, so its length of 5 is still there after negation.
    QVUnitVector copied(QVVector(3, 0, 4));
    EXPECT_DOUBLE_EQ((-copied).len(), 5.0);
}

TEST(QVVector, EqualityIsPerComponentBand) {
    ToleranceGuard guard;
    // The third case has a distance of about 1.56e-4, but each component differs by only 9e-5, so
    // it counts as equal. The fourth differs by exactly 1e-4 and does not.
    const struct {
        QVVector a, b;
        int equal;
    } cases[] = {
        {{1, 2, 3}, {1.00005, 2, 3}, 1},
        {{1, 2, 3}, {1.0002, 2, 3}, 0},
        {{0, 0, 0}, {9e-5, 9e-5, 9e-5}, 1}, // distance exceeds QV_RESABS, each component does not
        {{0, 0, 0}, {0, 0, 1e-4}, 0},       // the band is open
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, 1 - c.equal);
        QVPosition pa(c.a.x(), c.a.y(), c.a.z()), pb(c.b.x(), c.b.y(), c.b.z());
        EXPECT_EQ(pa == pb, c.equal);
        EXPECT_EQ(pa != pb, 1 - c.equal);
        // On positions && is overloaded to mean equality. Unlike the built-in operator it
        // evaluates both sides.
        EXPECT_EQ(pa && pb, c.equal);
    }
    // The band follows QV_RESABS.
    ComputeQVTolerances(25.4);
    // A difference of 0.002 was far outside the band in the table above. The tolerance call must
    // therefore come after the loop, whose cases rely on the earlier band.
    EXPECT_EQ(QVVector(1, 2, 3) == QVVector(1.002, 2, 3), 1);
}

TEST(QVVector, ParallelAndPerpendicular) {
    // Parallel is 1 for the same sense, -1 for the opposite sense and 0 for neither. A sideways
    // part of 5e-5 is tolerated and one of 2e-4 is not. A null vector is neither parallel nor
    // perpendicular to anything.
    const struct {
        QVVector a, b;
        int parallel, perpendicular;
    } cases[] = {
        {{1, 0, 0}, {-2, 0, 0}, -1, 0},
        {{1, 0, 0}, {1, 5e-5, 0}, 1, 0},
        {{1, 0, 0}, {1, 2e-4, 0}, 0, 0},
        {{1e-10, 0, 0}, {1, 0, 0}, 0, 0},
        {{1, 0, 0}, {0, 1, 0}, 0, 1},
        {{1, 0, 0}, {5e-5, 1, 0}, 0, 1},
        {{5e-5, 0, 0}, {0, 1, 0}, 0, 0}, // counts as null for the perpendicular test
        {{0, 0, 0}, {0, 0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parallel(c.a, c.b), c.parallel) << c.a.x() << " " << c.b.y();
        EXPECT_EQ(perpendicular(c.a, c.b), c.perpendicular) << c.a.x() << " " << c.b.y();
    }
    // The tolerance variants loosen only their own test.
    EXPECT_EQ(parallel(QVVector(1, 0, 0), QVVector(1, 2e-4, 0), 1e-3), 1);
    // The wider tolerance accepts the tilt but keeps the sign that tells the sense.
    EXPECT_EQ(parallel(QVVector(1, 0, 0), QVVector(-1, 2e-4, 0), 1e-3), -1);
    EXPECT_EQ(perpendicular(QVVector(1, 0, 0), QVVector(5e-4, 1, 0), 1e-3), 1);
    // The same pair fails without the extra argument, since its dot product of 5e-4 lies above the
    // default limit.
    EXPECT_EQ(perpendicular(QVVector(1, 0, 0), QVVector(5e-4, 1, 0)), 0);
}

TEST(QVVector, Angle) {
    // No angle can be -7, so finding it again after a call proves that the output was not written.
    double angle = -7;
    EXPECT_EQ(QVVector(1, 0, 0).angle(QVVector(0, 2, 0), angle, 0), 1);
    // The angle is in radians, and the length 2 of the second vector does not matter.
    EXPECT_DOUBLE_EQ(angle, std::atan2(1.0, 0.0));
    EXPECT_EQ(QVVector(1, 0, 0).angle(QVVector(-1, 0, 0), angle, 1), 1);
    EXPECT_EQ(angle, 3.141592653589793); // the arc tangent's pi, not QV_PI
    EXPECT_EQ(QVVector(1, 2, 3).angle(QVVector(1, 2, 3), angle, 0), 1);
    EXPECT_EQ(angle, 0.0);
    double flag0 = 0, flag1 = 0;
    QVVector(1, 1, 0).angle(QVVector(0, 1, 0), flag0, 0);
    QVVector(1, 1, 0).angle(QVVector(0, 1, 0), flag1, 1);
    // For this 45 degree pair the last argument makes no difference, down to the last bit.
    EXPECT_EQ(flag0, flag1);
    angle = -7;
    // A null vector on the left, or one of length 5e-5 on the right, makes the call return 0.
    EXPECT_EQ(QVVector(0, 0, 0).angle(QVVector(1, 0, 0), angle, 0), 0);
    EXPECT_EQ(QVVector(1, 0, 0).angle(QVVector(0, 0, 5e-5), angle, 0), 0);
    EXPECT_EQ(angle, -7);
}

TEST(QVVector, ComponentsAlongInclinedAxes) {
    double c1 = -1, c2 = -1;
    QVUnitVector diagonal(1, 1, 0);
    // Solves v = c1*a + c2*b for c1 and c2. (1,1,0) lies wholly along the diagonal, so c1 is 0 and
    // c2 is its length, the square root of 2.
    EXPECT_EQ(QVVector(1, 1, 0).GetComponentsAlongInclinedAxes(QVXAxis, diagonal, c1, c2), 1);
    EXPECT_NEAR(c1, 0.0, 1e-12);
    EXPECT_NEAR(c2, std::sqrt(2.0), 1e-12);
    EXPECT_EQ(QVVector(2, 3, 0).GetComponentsAlongInclinedAxes(QVXAxis, QVYAxis, c1, c2), 1);
    EXPECT_DOUBLE_EQ(c1, 2);
    EXPECT_DOUBLE_EQ(c2, 3);

    c1 = c2 = -1;
    // Refused are axes that are parallel, axes that are opposite, and a vector outside the plane
    // of the axes. The second vector lies along its axis and is refused all the same, because the
    // split would not be unique.
    EXPECT_EQ(QVVector(1, 1, 0).GetComponentsAlongInclinedAxes(QVXAxis, QVXAxis, c1, c2), 0);
    EXPECT_EQ(QVVector(1, 0, 0).GetComponentsAlongInclinedAxes(QVXAxis, -QVXAxis, c1, c2), 0);
    EXPECT_EQ(QVVector(0, 0, 1).GetComponentsAlongInclinedAxes(QVXAxis, QVYAxis, c1, c2), 0);
    EXPECT_EQ(c1, -1);
    EXPECT_EQ(c2, -1);
}

TEST(QVPosition, ArithmeticAndCrossProducts) {
    QVPosition a(1, 2, 3), b(4, 6, 8);
    // Subtracting two positions gives a vector, while adding a vector to a position gives a
    // position.
    ExpectVector(b - a, 3, 4, 5);
    ExpectPosition(a + b, 5, 8, 11);
    ExpectPosition(a + QVVector(1, 1, 1), 2, 3, 4);
    ExpectPosition(QVVector(1, 1, 1) + a, 2, 3, 4);
    ExpectPosition(a - QVVector(1, 1, 1), 0, 1, 2);
    ExpectPosition(a * 2.0, 2, 4, 6);
    ExpectPosition(a / 2.0, 0.5, 1, 1.5);
    ExpectPosition(-a, -1, -2, -3);
    // Step by step: (2,2,3), (2,3,3), (2,3,2), then doubled to (4,6,4).
    QVPosition c = a;
    c += QVVector(1, 0, 0);
    c += QVPosition(0, 1, 0);
    c -= QVVector(0, 0, 1);
    c *= 2;
    ExpectPosition(c, 4, 6, 4);
    EXPECT_DOUBLE_EQ(QVPosition(3, 0, 4).len(), 5);
    EXPECT_DOUBLE_EQ(a.distance(b), std::sqrt(50.0));
    // The parameter is not limited to 0..1: 2.0 runs on past the second point to (2,4,6), and 0.25
    // stops a quarter of the way.
    ExpectPosition(interpolate(2.0, QVPosition(0, 0, 0), QVPosition(1, 2, 3)), 2, 4, 6);
    ExpectPosition(interpolate(0.25, QVPosition(0, 0, 0), QVPosition(4, 0, 0)), 1, 0, 0);

    // p × u and u × p.
    ExpectPosition(QVPosition(1, 0, 0) * QVYAxis, 0, 0, 1);
    ExpectPosition(QVYAxis * QVPosition(1, 0, 0), 0, 0, -1);
    EXPECT_EQ(QVXAxis % QVPosition(7, 1, 1), 7);
    EXPECT_EQ(QVVector(0, 2, 0) % QVPosition(7, 1, 1), 2);
}

TEST(QVPosition, ToleranceTests) {
    // The corner is sqrt(3*0.36), about 1.039, from the origin, but only 0.6 away in each
    // coordinate. A tolerance of 1.0 therefore separates the distance tests from the
    // per-coordinate test ArePosSame.
    QVPosition origin, corner(0.6, 0.6, 0.6);
    EXPECT_EQ(origin.is_pos_within_tol(corner, 1.0), 0); // distance 1.039
    EXPECT_EQ(origin.ArePosSame(corner, 1.0), 1);
    EXPECT_EQ(POSEQ(origin, corner, 1.0), 0);
    EXPECT_EQ(origin.is_pos_within_tol(corner, 1.1), 1);
    EXPECT_EQ(POSEQ(origin, corner, 1.1), 1);
    // Exactly one tolerance apart: inside the per-coordinate bound, not strictly inside the sphere.
    EXPECT_EQ(origin.is_pos_within_tol(QVPosition(1, 0, 0), 1.0), 0);
    // A coordinate difference equal to the tolerance gives 0 here too, so ArePosSame needs each
    // difference to be strictly smaller.
    EXPECT_EQ(origin.ArePosSame(QVPosition(1, 0, 0), 1.0), 0);
}

TEST(QVPosition, ProjectionsAndIncidence) {
    QVPosition p(1, 2, 3);
    // The point drops onto the line along z, and the direction's length of 5 does not affect the
    // result.
    ExpectPosition(p.project(QVPosition(0, 0, 0), QVVector(0, 0, 5)), 0, 0, 3);
    // A direction of length 1e-10 counts as null, and the answer is then the line's own point.
    ExpectPosition(p.project(QVPosition(9, 9, 9), QVVector(0, 0, 1e-10)), 9, 9, 9);
    // This normal keeps its length of 2, and the point still lands on the plane z = 1.
    ExpectPosition(p.project_on_plane(QVPosition(0, 0, 1), QVUnitVector(QVVector(0, 0, 2))), 1, 2, 1);
    // With a null normal the point comes back unchanged. The line projection above answers with
    // the base point instead.
    ExpectPosition(p.project_on_plane(QVPosition(0, 0, 1), QVNullUnitVector), 1, 2, 3);

    EXPECT_EQ(QVPosition(0, 0, 7).is_on_line(QVZAxis, QVPosition()), 1);
    // A point 0.001 off the line fails by default and passes with tolerance 0.01. At a distance of
    // exactly 0.01 it fails again, so the limit is open.
    EXPECT_EQ(QVPosition(0, 0.001, 7).is_on_line(QVZAxis, QVPosition()), 0);
    EXPECT_EQ(QVPosition(0, 0.001, 7).is_on_line(QVZAxis, QVPosition(), 0.01), 1);
    EXPECT_EQ(QVPosition(0, 0.01, 7).is_on_line(QVZAxis, QVPosition(), 0.01), 0);
    EXPECT_EQ(QVPosition(5, 5, 0).is_on_plane(QVPosition(), QVZAxis), 1);
    EXPECT_EQ(QVPosition(5, 5, 0.1).is_on_plane(QVPosition(), QVZAxis), 0);

    // A zero direction answers 0 even for the point itself.
    QVPosition P(1, 1, 1);
    EXPECT_EQ(P.is_on_line(QVNullUnitVector, P), 0);
    // Not even a generous tolerance turns the answer for a null direction into 1.
    EXPECT_EQ(P.is_on_line(QVNullUnitVector, P, 1.0), 0);
    EXPECT_EQ(P.is_on_plane(P, QVNullUnitVector), 0);
}

TEST(QVPosition, HeapRemoval) {
    // The objects release themselves, so the test has no delete of its own and the pointers are
    // dead after the calls. A single object needs RemovePosition and an array RemovePositions,
    // since mixing the two forms of delete is undefined behaviour.
    QVPosition* single = new QVPosition(1, 2, 3);
    single->RemovePosition();
    QVPosition* many = new QVPosition[4];
    many->RemovePositions();
}

} // namespace
