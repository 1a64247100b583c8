/*
 * Checks 3x3 matrices and transforms that combine a matrix, a translation, one scale factor and
 * three flags. Positions and vectors stand to the left of the matrix or transform, so a product of
 * transforms applies its left factor first. The expect helpers compare coordinates within an
 * absolute tolerance, while EXPECT_EQ marks results that must be exact. The builder tests pin down
 * which part of a transform holds what, and the later tests on composition, inverses and alignment
 * rely on that split.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "geometry/QVMatrix.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"

namespace {

// Each coordinate is checked on its own with a non-fatal expectation, so one call can report up to
// three failures. A failure names the line in this helper, not the line of the caller.
void ExpectPosition(const QVPosition& p, double x, double y, double z, double tol = 1e-12) {
    EXPECT_NEAR(p.x(), x, tol);
    EXPECT_NEAR(p.y(), y, tol);
    EXPECT_NEAR(p.z(), z, tol);
}

void ExpectVector(const QVVector& v, double x, double y, double z, double tol = 1e-12) {
    EXPECT_NEAR(v.x(), x, tol);
    EXPECT_NEAR(v.y(), y, tol);
    EXPECT_NEAR(v.z(), z, tol);
}

// The flags are compared exactly and in the order rotate, reflect, shear, which is also the order
// in which GetRestoreTransf takes them.
void ExpectFlags(const QVTransf& t, int rotate, int reflect, int shear) {
    EXPECT_EQ(t.rotate(), rotate);
    EXPECT_EQ(t.reflect(), reflect);
    EXPECT_EQ(t.shear(), shear);
}

// The streamed indices show which element failed, since all nine share one source line.
void ExpectIdentityMatrix(const QVMatrix& m, double tol = 1e-12) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m.element(i, j), i == j ? 1.0 : 0.0, tol) << i << "," << j;
}

TEST(QVMatrix, ConstructionAndProducts) {
    // A default matrix is all zeros, not the identity. A default QVTransf differs, for its matrix
    // part starts as the identity.
    QVMatrix zero;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(zero.element(i, j), 0.0);

    // The three vectors become rows and the indices count from zero: element(1, 2) is the third
    // number of the second row, 6, and after transposing it sits at (2, 1).
    QVMatrix m(QVVector(1, 2, 3), QVVector(4, 5, 6), QVVector(7, 8, 10));
    EXPECT_EQ(m.element(1, 2), 6);
    EXPECT_EQ(m.transpose().element(2, 1), 6);
    // set_element hands back the value it stored. The next line restores the 1, because the
    // products below are worked out from the first matrix.
    EXPECT_EQ(m.set_element(0, 0, 2), 2);
    m.set_element(0, 0, 1);

    // Row form v·M and column form M·v.
    QVVector v(1, 1, 0);
    // The row form adds the first two rows, (1,2,3) + (4,5,6) = (5,7,9). The column form takes the
    // dot product of each row with v: 1+2, 4+5 and 7+8.
    ExpectVector(v * m, 5, 7, 9);
    ExpectVector(m * v, 3, 9, 15);
    ExpectPosition(QVPosition(1, 1, 0) * m, 5, 7, 9);
    ExpectPosition(m * QVPosition(1, 1, 0), 3, 9, 15);
    QVVector w = v;
    // The in-place product follows the row form, so w becomes w * m and not m * w.
    w *= m;
    ExpectVector(w, 5, 7, 9);
    QVPosition p(1, 1, 0);
    p *= m;
    ExpectPosition(p, 5, 7, 9);

    QVMatrix sq = m * m;
    // First row times first column: 1 + 8 + 21 = 30. The elements are small whole numbers, so
    // exact comparison holds.
    EXPECT_EQ(sq.element(0, 0), 1 * 1 + 2 * 4 + 3 * 7);
    QVMatrix acc = m;
    acc *= m;
    EXPECT_EQ(acc.element(2, 2), sq.element(2, 2));

    double data[3][3];
    m.GetData(data);
    EXPECT_EQ(data[2][2], 10);
    data[2][2] = -1;
    QVMatrix copy;
    copy.SetData(data);
    EXPECT_EQ(copy.element(2, 2), -1);
    // A null array is ignored in both directions. The -1 stored just before must survive both
    // calls.
    copy.SetData(nullptr);
    copy.GetData(nullptr);
    EXPECT_EQ(copy.element(2, 2), -1);
}

TEST(QVMatrix, Builders) {
    QVMatrix s = GetScalingMatrix(2, 3, 4);
    // The factors stand on the diagonal, so each component is multiplied by its own factor.
    ExpectVector(QVVector(1, 1, 1) * s, 2, 3, 4);
    EXPECT_EQ(GetScalingMatrix(5).element(1, 1), 5);
    EXPECT_EQ(GetScalingMatrix(5).element(0, 1), 0);

    // A quarter turn about z takes x to y (right-hand rule for row vectors).
    QVMatrix r = GetRotationMatrix(std::atan2(1.0, 0.0), QVVector(0, 0, 3));
    // The axis (0,0,3) has length 3, yet the turned vector still has length one: the axis gives a
    // direction only.
    ExpectVector(QVVector(1, 0, 0) * r, 0, 1, 0);
    ExpectVector(QVVector(0, 1, 0) * r, -1, 0, 0);
    QVMatrix rx = GetRotationMatrix(std::atan2(1.0, 0.0), QVXAxis);
    // The same turning sense about x takes y to z.
    ExpectVector(QVVector(0, 1, 0) * rx, 0, 0, 1);
    // A zero axis gives cos(angle)·I.
    QVMatrix degenerate = GetRotationMatrix(QV_PI, QVNullVector);
    // Exact comparison works because the expected value is computed by the same std::cos(QV_PI)
    // call and is not written as -1.
    EXPECT_EQ(degenerate.element(0, 0), std::cos(QV_PI));
    EXPECT_EQ(degenerate.element(0, 1), 0.0);

    QVMatrix f = GetReflectionMatrix(QVVector(0, 0, 2));
    // The reflection changes the sign of the part along the normal and keeps the rest. As with the
    // rotation axis, the normal's length of 2 has no effect.
    ExpectVector(QVVector(1, 2, 3) * f, 1, 2, -3);
    // A null normal names no mirror plane, and the result is then the identity.
    ExpectIdentityMatrix(GetReflectionMatrix(QVNullVector));
}

TEST(QVTransf, BuilderParts) {
    QVTransf id;
    ExpectIdentityMatrix(id.affine());
    ExpectVector(id.translation(), 0, 0, 0);
    // On a transform, GetScalingMatrix yields one number, the scale factor. The free function of
    // the same name builds a matrix.
    EXPECT_EQ(id.GetScalingMatrix(), 1.0);
    ExpectFlags(id, 0, 0, 0);

    // An equal scale in all directions lives in the scale factor alone, so none of the flags is
    // set.
    QVTransf s = GetScaleTransf(2.0);
    EXPECT_EQ(s.get_scaling_part(), 2.0);
    ExpectFlags(s, 0, 0, 0);

    // With separate factors, 2 goes to the scale part and the matrix diagonal holds what remains:
    // 2/2 = 1 and 0/2 = 0. The shear flag marks that the matrix is no longer a pure rotation or
    // reflection.
    QVTransf ns = GetScaleTransf(2, 0, 0);
    EXPECT_EQ(ns.get_affine_part().element(0, 0), 1.0);
    EXPECT_EQ(ns.get_affine_part().element(1, 1), 0.0);
    EXPECT_EQ(ns.get_scaling_part(), 2.0);
    ExpectFlags(ns, 0, 0, 1);

    // Only an angle of zero leaves the rotate flag clear. NaN is unequal to zero, so it counts as
    // a rotation.
    ExpectFlags(GetRotateTransf(0.0, QVZAxis), 0, 0, 0);
    ExpectFlags(GetRotateTransf(0.1, QVZAxis), 1, 0, 0);
    ExpectFlags(GetRotateTransf(std::nan(""), QVZAxis), 1, 0, 0);
    // A normal along z gives a diagonal matrix and only the reflect flag. The normal (1,1,0)
    // exchanges x and y with changed signs, and there the rotate flag is expected as well.
    ExpectFlags(GetReflectTransf(QVVector(0, 0, 2)), 0, 1, 0);
    ExpectFlags(GetReflectTransf(QVVector(1, 1, 0)), 1, 1, 0);
    ExpectFlags(GetReflectTransf(QVPosition(0, 0, 5), QVZAxis), 0, 1, 0);
    ExpectFlags(GetTranslateTransf(QVVector(1, 2, 3)), 0, 0, 0);
    // The rotate flag is set even though this frame has the standard x and y axes and sits at the
    // origin.
    ExpectFlags(GetCoordinateTransf(QVPosition(), QVXAxis, QVYAxis), 1, 0, 0);

    // Parts and flags are stored as given, without being matched against each other: this matrix
    // is a plain scaling by 3, yet the rotate and reflect flags read back as 1.
    QVTransf restored = GetRestoreTransf(GetScalingMatrix(3), QVVector(1, 2, 3), 0.5, 1, 1, 0);
    EXPECT_EQ(restored.get_affine_part().element(2, 2), 3);
    ExpectVector(restored.get_translation_part(), 1, 2, 3);
    EXPECT_EQ(restored.get_scaling_part(), 0.5);
    EXPECT_EQ(restored.get_rotate_flag(), 1);
    EXPECT_EQ(restored.get_reflect_flag(), 1);
    EXPECT_EQ(restored.get_shear_flag(), 0);

    // Setters touch only their part.
    QVTransf t;
    t.set_translation_part(QVVector(1, 0, 0));
    t.set_scaling_part(3.0);
    t.set_shear_flag(1);
    t.set_affine_part(GetScalingMatrix(2));
    // The order is matrix, scale, translation: (1,1,1) becomes (2,2,2), then (6,6,6), then
    // (7,6,6). The translation is not scaled.
    ExpectPosition(QVPosition(1, 1, 1) * t, 7, 6, 6);
    EXPECT_EQ(t.shear(), 1);
    EXPECT_EQ(t.rotate(), 0);
}

TEST(QVTransf, ApplyingToPositionsVectorsAndUnitVectors) {
    // A quarter turn about z, then scale 2, then a shift by 10 along x. The position (1,0,0) goes
    // to (0,1,0), (0,2,0) and at last (10,2,0).
    QVTransf t(GetRotationMatrix(std::atan2(1.0, 0.0), QVZAxis), QVVector(10, 0, 0), 2.0, 1, 0, 0);
    ExpectPosition(QVPosition(1, 0, 0) * t, 10, 2, 0);
    // A vector is a direction with a length, so it is turned and scaled but not shifted.
    ExpectVector(QVVector(1, 0, 0) * t, 0, 2, 0);
    QVUnitVector u = QVXAxis * t; // no scale
    ExpectVector(u, 0, 1, 0);
    ExpectPosition(QVPosition(1, 0, 0) * &t, 10, 2, 0);
    // A null transform pointer acts as the identity. The cast gives the null a type, so that the
    // pointer overload is chosen.
    ExpectPosition(QVPosition(1, 0, 0) * static_cast<const QVTransf*>(nullptr), 1, 0, 0);
    ExpectVector(QVVector(1, 0, 0) * static_cast<const QVTransf*>(nullptr), 1, 0, 0);

    QVPosition p(1, 0, 0);
    p *= t;
    ExpectPosition(p, 10, 2, 0);
    QVVector v(1, 0, 0);
    v *= t;
    ExpectVector(v, 0, 2, 0);
    // Works on a copy, since the in-place product would otherwise change the shared axis.
    QVUnitVector w = QVXAxis;
    w *= t;
    ExpectVector(w, 0, 1, 0);
}

TEST(QVTransf, PointBasedRotationAndReflection) {
    // Seen from the pivot (1,0,0) the point is (1,0,0). The quarter turn makes it (0,1,0), and
    // adding the pivot back gives (1,1,0).
    ExpectPosition(QVPosition(2, 0, 0) * GetRotateTransf(QV_PI_by_2, QVPosition(1, 0, 0), QVZAxis), 1, 1, 0, 1e-12);
    // The mirror plane is z = 5, so z = 3 lands at 2*5 - 3 = 7 while x and y stay.
    ExpectPosition(QVPosition(1, 2, 3) * GetReflectTransf(QVPosition(0, 0, 5), QVZAxis), 1, 2, 7);
}

TEST(QVTransf, CompositionIsFirstThenSecond) {
    // Seven transforms give 49 ordered pairs, each transform also being paired with itself.
    // GetScaleTransf(1, 2, 3) is the sheared one, which the inverse check below leaves out.
    const QVTransf builders[] = {
        GetRotateTransf(0.7, QVVector(1, 2, 3)),
        GetReflectTransf(QVPosition(1, -2, 0.5), QVUnitVector(1, 1, 1)),
        GetTranslateTransf(QVVector(3, -1, 2)),
        GetScaleTransf(1.5),
        GetScaleTransf(1, 2, 3),
        GetCoordinateTransf(QVPosition(1, 2, 3), QVUnitVector(0, 1, 1), QVUnitVector(1, 0, 0)),
        GetRotateTransf(-1.2, QVPosition(4, 0, 1), QVUnitVector(0, 1, 0)),
    };
    const QVPosition probe(0.3, -1.7, 2.2);
    const QVVector vprobe(1, -2, 0.5);
    for (const QVTransf& a : builders) {
        for (const QVTransf& b : builders) {
            // The combined and the stepwise path round differently, hence the wider tolerance of
            // 1e-9.
            QVPosition both = probe * (a * b);
            QVPosition stepwise = (probe * a) * b;
            ExpectPosition(both, stepwise.x(), stepwise.y(), stepwise.z(), 1e-9);
            // Vectors ignore the translation, so this checks matrix and scale separately from the
            // shift.
            QVVector vboth = vprobe * (a * b);
            QVVector vstep = (vprobe * a) * b;
            ExpectVector(vboth, vstep.x(), vstep.y(), vstep.z(), 1e-9);
            QVTransf acc = a;
            acc *= b;
            // Transform equality has no tolerance, so the in-place product must give exactly the
            // same numbers as the plain product.
            EXPECT_EQ(acc == a * b, 1);
        }
        // Unless sheared, a transform followed by its inverse maps points back.
        QVPosition back = (probe * a) * a.inverse();
        if (!a.shear())
            ExpectPosition(back, probe.x(), probe.y(), probe.z(), 1e-9);
        // Multiplying by a null pointer leaves the left transform exactly as it was.
        EXPECT_EQ(a * static_cast<const QVTransf*>(nullptr) == a, 1);
    }
    // Two reflections cancel, so the reflect flag falls back to 0. The rotate flag comes from the
    // second one, whose normal lies across two axes.
    QVTransf twoReflections = GetReflectTransf(QVVector(1, 0, 0)) * GetReflectTransf(QVVector(0, 1, 1));
    EXPECT_EQ(twoReflections.reflect(), 0);
    EXPECT_EQ(twoReflections.rotate(), 1);
}

TEST(QVTransf, Inverse) {
    // This matrix is singular, having zeros on its diagonal. The inverse of such a sheared
    // transform is expected to be the plain identity, with the shear flag cleared too.
    QVTransf ns = GetScaleTransf(2, 0, 0);
    QVTransf nsInv = ns.inverse();
    ExpectIdentityMatrix(nsInv.affine());
    ExpectVector(nsInv.translation(), 0, 0, 0);
    EXPECT_EQ(nsInv.GetScalingMatrix(), 1.0);
    ExpectFlags(nsInv, 0, 0, 0);

    EXPECT_EQ(GetScaleTransf(2.0).inverse().get_scaling_part(), 0.5);

    // The constructor takes the flags as given, so reflect can be 1 on a pure rotation. The
    // inverse carries both flags over.
    QVTransf t(GetRotationMatrix(0.4, QVYAxis), QVVector(1, 2, 3), 2.0, 1, 1, 0);
    QVTransf inv = t.inverse();
    ExpectFlags(inv, 1, 1, 0);
    EXPECT_EQ(inv.get_scaling_part(), 0.5);
    // Undoing p*A*s + t means subtracting t, multiplying by the transpose of A and dividing by s.
    // The transpose stands in for the inverse only because A is a rotation.
    QVVector expected = (-QVVector(1, 2, 3) * t.affine().transpose()) / 2.0;
    ExpectVector(inv.translation(), expected.x(), expected.y(), expected.z());
    ExpectPosition(QVPosition(5, 6, 7) * t * inv, 5, 6, 7, 1e-12);
}

TEST(QVTransf, CoordinateFrame) {
    QVTransf frame = GetCoordinateTransf(QVPosition(1, 2, 3), QVXAxis, QVYAxis);
    // Frame coordinates go in and outer coordinates come out: one step along the frame's x from
    // origin (1,2,3) is (2,2,3). The third axis is the cross product of the first two.
    ExpectPosition(QVPosition(1, 0, 0) * frame, 2, 2, 3);
    ExpectPosition(QVPosition(0, 0, 1) * frame, 1, 2, 4);
    // b need not be perpendicular to a: only its perpendicular part counts.
    QVTransf skew = GetCoordinateTransf(QVPosition(), QVXAxis, QVUnitVector(1, 1, 0));
    // From b = (1,1,0) only the part across a remains, brought to length one, so y maps to y.
    ExpectPosition(QVPosition(0, 1, 0) * skew, 0, 1, 0);
    ExpectPosition(QVPosition(0, 0, 1) * skew, 0, 0, 1);
    ExpectPosition(QVPosition(2, 2, 3) * frame.inverse(), 1, 0, 0);
    // A b parallel to a leaves the second and third rows zero.
    QVTransf flat = GetCoordinateTransf(QVPosition(), QVXAxis, QVXAxis);
    // With two zero rows just the x coordinate survives, and (1,1,1) collapses to (1,0,0).
    ExpectPosition(QVPosition(1, 1, 1) * flat, 1, 0, 0);
}

TEST(QVTransf, TransformToXYPlane) {
    // The normal already points along z, so no turn is made and the rotate flag stays clear.
    QVTransf id = get_transform_to_xy_plane(QVZAxis, QVPosition());
    ExpectIdentityMatrix(id.affine());
    ExpectVector(id.translation(), 0, 0, 0);
    ExpectFlags(id, 0, 0, 0);

    QVTransf fromX = get_transform_to_xy_plane(QVXAxis, QVPosition());
    ExpectVector(QVVector(1, 0, 0) * fromX.affine(), 0, 0, 1);
    EXPECT_EQ(fromX.rotate(), 1);

    // Includes the normal opposite to z, where the cross product with z vanishes and gives no
    // rotation axis.
    const QVUnitVector normals[] = {QVUnitVector(1, 2, 3), QVUnitVector(0, 0, -1), QVUnitVector(-1, 0.5, 0),
                                    QVUnitVector(0, 1, 0)};
    const QVPosition planePoint(1, -2, 4);
    for (const QVUnitVector& n : normals) {
        QVTransf t = get_transform_to_xy_plane(n, planePoint);
        ExpectVector(QVVector(n) * t.affine(), 0, 0, 1, 1e-12);
        // The plane point goes to the origin and every point of the plane lands on z = 0.
        ExpectPosition(planePoint * t, 0, 0, 0, 1e-12);
        // The cross product with n is perpendicular to n, so adding it to planePoint stays in the
        // plane.
        QVVector inPlane = n * QVVector(0.3, 0.7, -0.2);
        EXPECT_NEAR(((planePoint + inPlane) * t).z(), 0.0, 1e-12);
        // Two units along the normal must arrive at z = 2, so height above the plane keeps its
        // sign and size.
        EXPECT_NEAR(((planePoint + 2.0 * static_cast<const QVVector&>(n)) * t).z(), 2.0, 1e-12);
    }
}

TEST(QVTransf, Equality) {
    QVTransf a = GetTranslateTransf(QVVector(1, 2, 3));
    QVTransf b = a;
    b.set_rotate_flag(1);
    b.set_reflect_flag(1);
    EXPECT_EQ(a == b, 1); // flags are not compared
    EXPECT_EQ(a != b, 0);
    QVMatrix m = a.affine();
    // A change of 1e-15 in one element is enough to make the transforms unequal. The equality of
    // vectors and positions accepts a band instead.
    m.set_element(1, 2, 1e-15);
    b.set_affine_part(m);
    EXPECT_EQ(a == b, 0);
    EXPECT_EQ(a != b, 1);
    QVTransf c = a;
    c.set_scaling_part(std::nan(""));
    // NaN is unequal to itself, so a transform with a NaN scale is not even equal to itself.
    EXPECT_EQ(c == c, 0);
    QVTransf d = a;
    d.set_translation_part(QVVector(1, 2, 3 + 1e-15));
    EXPECT_EQ(a == d, 0);
}

TEST(QVTransf, AlignVectors) {
    // Both are outputs and are used again by the calls below, so each call must overwrite
    // everything the previous one left.
    QVTransf T, Tinv;
    AlignVectors(QVPosition(), QVXAxis, QVPosition(), QVYAxis, T, Tinv, 0);
    ExpectVector(QVVector(1, 0, 0) * T, 0, 1, 0);
    ExpectVector(T.translation(), 0, 0, 0);
    ExpectVector(QVVector(0, 1, 0) * Tinv, 1, 0, 0);

    // General case: P1 goes to P2 and d1 turns onto d2, whichever sense the first rotation took.
    const QVUnitVector from(1, 2, -1), to(-3, 1, 2);
    AlignVectors(QVPosition(1, 1, 1), from, QVPosition(4, -2, 0), to, T, Tinv, 0);
    ExpectPosition(QVPosition(1, 1, 1) * T, 4, -2, 0, 1e-12);
    ExpectVector(from * T, to.x(), to.y(), to.z(), 1e-12);
    ExpectPosition(QVPosition(4, -2, 0) * Tinv, 1, 1, 1, 1e-12);
    AlignVectors(QVPosition(), to, QVPosition(), from, T, Tinv, 0);
    ExpectVector(to * T, from.x(), from.y(), from.z(), 1e-12);

    // Opposite directions: flip 0 keeps the translation alone, flip 1 inverts through P2.
    AlignVectors(QVPosition(1, 0, 0), QVZAxis, QVPosition(0, 0, 2), -QVZAxis, T, Tinv, 0);
    ExpectIdentityMatrix(T.affine());
    // The shift is P2 - P1 = (0-1, 0-0, 2-0) = (-1,0,2).
    ExpectVector(T.translation(), -1, 0, 2);
    AlignVectors(QVPosition(1, 0, 0), QVZAxis, QVPosition(0, 0, 2), -QVZAxis, T, Tinv, 1);
    ExpectVector(QVZAxis * T, 0, 0, -1, 1e-12);
    ExpectPosition(QVPosition(1, 0, 0) * T, 0, 0, 2, 1e-12);
    EXPECT_EQ(T.rotate(), 1);
    EXPECT_EQ(T.reflect(), 0);
    ExpectPosition(QVPosition(0, 0, 2) * Tinv, 1, 0, 0, 1e-12);
}

TEST(QVTransf, AlignToAxes) {
    // A recognisable starting value shows whether a call wrote to its outputs.
    const QVTransf sentinel = GetTranslateTransf(QVVector(9, 9, 9));
    QVTransf T = sentinel, Tinv = sentinel;
    // The point lies on the z axis and the direction runs along it, though backwards. That counts
    // as aligned, and neither output is touched.
    AlignVectorToZAxis(QVPosition(0, 0, 5), -QVZAxis, T, Tinv);
    EXPECT_EQ(T == sentinel, 1);
    EXPECT_EQ(Tinv == sentinel, 1);

    // Here the direction fits but the point is off the axis, so a pure shift by -1 in x is
    // written.
    AlignVectorToZAxis(QVPosition(1, 0, 0), QVZAxis, T, Tinv);
    ExpectIdentityMatrix(T.affine());
    ExpectVector(T.translation(), -1, 0, 0);
    ExpectVector(Tinv.translation(), 1, 0, 0);

    T = Tinv = sentinel;
    AlignVectorToXAxis(QVPosition(0, 0, 7), QVXAxis, T, Tinv);
    ExpectVector(T.translation(), 0, 0, -7);

    T = Tinv = sentinel;
    AlignVectorToXAxis(QVPosition(4, 0, 0), QVXAxis, T, Tinv);
    EXPECT_EQ(T == sentinel, 1);
    // T still holds the sentinel, because the X call above left it alone. This second check
    // depends on that.
    AlignVectorToYAxis(QVPosition(0, -3, 0), QVYAxis, T, Tinv);
    EXPECT_EQ(T == sentinel, 1);

    AlignVectorToYAxis(QVPosition(1, 2, 3), QVXAxis, T, Tinv);
    ExpectVector(QVXAxis * T, 0, 1, 0, 1e-12);
    ExpectPosition(QVPosition(1, 2, 3) * T, 0, 0, 0, 1e-12);
}

// Lets debug write to a temporary file and returns what arrived there as a string.
std::string DebugText(const QVTransf& t, const char* title) {
    std::FILE* f = std::tmpfile();
    t.debug(title, f);
    // A stream must be flushed or repositioned between writing and reading. The rewind also goes
    // back to the start of the text.
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buf[256];
    size_t n;
    // Appends exactly the number of bytes read, so no terminating zero is needed and text longer
    // than the buffer is gathered in pieces.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    std::fclose(f);
    return text;
}

TEST(QVTransf, DebugOutput) {
    GetTranslateTransf(QVVector(1, 2, 3)).debug("x", nullptr); // nothing written, no crash
    QVTransf t(GetScalingMatrix(1, 2, 3), QVVector(4, 5, 6), 0.5, 1, 0, 0);
    // Numbers are printed with six decimals. The flags are not printed: rotate is 1 here and
    // appears nowhere in the text.
    std::string expected = "T %d\n"
                           "\n Affine part : \n"
                           "       1.000000        0.000000        0.000000\n"
                           "       0.000000        2.000000        0.000000\n"
                           "       0.000000        0.000000        3.000000\n"
                           "\n Translation part : \n"
                           "       4.000000        5.000000        6.000000\n"
                           "\n Scaling part : \n"
                           "       0.500000\n\n";
    EXPECT_EQ(DebugText(t, "T %d\n"), expected); // the title is never a format
}

} // namespace
