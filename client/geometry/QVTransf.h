// Rigid motions with a scale: a transform maps a position p to (p·M)·s + t and a vector v to
// (v·M)·s; a unit vector u is mapped to u·M only (no scale, no renormalisation). The product A * B
// of two transforms means A followed by B.
//
// The rotate, reflect and shear flags record how a transform was built. They combine under
// composition and decide whether the inverse exists (a sheared transform has none); they take no
// part in applying a transform.
#pragma once

#include <cstdio>

#include "geometry/QVMatrix.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class QVTransf {
public:
    // The identity: M = I, t = 0, s = 1, all flags 0.
    QVTransf();
    QVTransf(const QVMatrix& affine, const QVVector& translation, double scale, int rotate, int reflect,
             int shear);
    QVTransf(const QVTransf&) = default;
    QVTransf& operator=(const QVTransf&) = default;

    // Exact comparison of s, t and M (a NaN anywhere makes them differ); the flags are not compared.
    int operator==(const QVTransf& other) const;
    int operator!=(const QVTransf& other) const;
    // This transform becomes this followed by other.
    QVTransf& operator*=(const QVTransf& other);

    QVMatrix affine() const { return m_affine; }
    QVVector translation() const { return m_translation; }
    // The scaling part s (a factor, not a matrix).
    double GetScalingMatrix() const { return m_scale; }
    int rotate() const { return m_rotate; }
    int reflect() const { return m_reflect; }
    int shear() const { return m_shear; }

    const QVMatrix& get_affine_part() const { return m_affine; }
    const QVVector& get_translation_part() const { return m_translation; }
    const double& get_scaling_part() const { return m_scale; }
    int get_rotate_flag() const { return m_rotate; }
    int get_reflect_flag() const { return m_reflect; }
    int get_shear_flag() const { return m_shear; }

    // Setters do not adjust the other parts or flags.
    void set_affine_part(const QVMatrix& m);
    void set_translation_part(const QVVector& t) { m_translation = t; }
    void set_scaling_part(const double& s) { m_scale = s; }
    void set_rotate_flag(const int& f) { m_rotate = f; }
    void set_reflect_flag(const int& f) { m_reflect = f; }
    void set_shear_flag(const int& f) { m_shear = f; }

    // The identity for a sheared transform; otherwise M' = Mᵀ, t' = (−t·Mᵀ)/s, s' = 1/s, same flags.
    QVTransf inverse() const;

    // Writes the title verbatim and the affine, translation and scaling parts; nothing for a null
    // stream.
    void debug(const char* title, FILE* stream) const;

private:
    QVMatrix m_affine;
    QVVector m_translation;
    double m_scale;
    int m_rotate;
    int m_reflect;
    int m_shear;
};

// ---------------------------------------------------------------------------------------------
// Builders.
// ---------------------------------------------------------------------------------------------

QVTransf GetScaleTransf(double s);
// Non-uniform scale: M = diag(a, b, c)/n, s = n = |(a, b, c)|, shear flag set.
QVTransf GetScaleTransf(double a, double b, double c);
// Rotation about the axis through the origin; rotate flag set unless the angle is exactly 0.
QVTransf GetRotateTransf(double angle, const QVVector& axis);
// Rotation about the axis through point: p ↦ (p − point)·M + point.
QVTransf GetRotateTransf(double angle, const QVPosition& point, const QVUnitVector& axis);
// Reflection in the plane through the origin normal to the vector.
QVTransf GetReflectTransf(const QVVector& normal);
// Reflection in the plane through point with the given normal.
QVTransf GetReflectTransf(const QVPosition& point, const QVUnitVector& normal);
QVTransf GetTranslateTransf(const QVVector& v);
// The frame with origin and axes a, w = normalise(b − (b % a)·a), a × w: local (x, y, z) maps to
// origin + x·a + y·w + z·(a × w).
QVTransf GetCoordinateTransf(const QVPosition& origin, const QVUnitVector& a, const QVUnitVector& b);
// A transform from its six parts, as stored.
QVTransf GetRestoreTransf(const QVMatrix& affine, const QVVector& translation, double scale, int rotate,
                          int reflect, int shear);
// The rigid motion that takes the plane through P with unit normal n onto the plane z = 0: P goes
// to the origin and n to (0, 0, 1).
QVTransf get_transform_to_xy_plane(const QVUnitVector& n, const QVPosition& P);

// ---------------------------------------------------------------------------------------------
// Applying and composing.
// ---------------------------------------------------------------------------------------------

QVPosition operator*(const QVPosition& p, const QVTransf& t);
// A null transform leaves p unchanged.
QVPosition operator*(const QVPosition& p, const QVTransf* t);
QVVector operator*(const QVVector& v, const QVTransf& t);
// A null transform leaves v unchanged.
QVVector operator*(const QVVector& v, const QVTransf* t);
// u·M, without scale and without renormalising.
QVUnitVector operator*(const QVUnitVector& u, const QVTransf& t);
// a followed by b.
QVTransf operator*(const QVTransf& a, const QVTransf& b);
// a followed by *b; a copy of a for a null pointer.
QVTransf operator*(const QVTransf& a, const QVTransf* b);

// ---------------------------------------------------------------------------------------------
// Alignment: each fills the forward transform T and its inverse Tinv.
// ---------------------------------------------------------------------------------------------

// T moves P1 onto P2 and turns d1 onto d2 about an axis through P2. With flip = 1 opposite
// directions are turned by a half turn; with flip = 0 they stay opposite.
void AlignVectors(const QVPosition& P1, const QVUnitVector& d1, const QVPosition& P2, const QVUnitVector& d2,
                  QVTransf& T, QVTransf& Tinv, int flip);
// Leave T and Tinv untouched when d is already ±z and P lies on the z axis; otherwise align
// (P, d) with (origin, QVZAxis).
void AlignVectorToZAxis(const QVPosition& P, const QVUnitVector& d, QVTransf& T, QVTransf& Tinv);
void AlignVectorToXAxis(const QVPosition& P, const QVUnitVector& d, QVTransf& T, QVTransf& Tinv);
void AlignVectorToYAxis(const QVPosition& P, const QVUnitVector& d, QVTransf& T, QVTransf& Tinv);
