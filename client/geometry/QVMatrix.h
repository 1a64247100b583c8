// 3×3 matrices in the row-vector convention: applying M to a vector v means v·M, with
// (v·M)_i = Σ_j v_j·M[j][i]. The column form M·v is offered as a separate operator.
#pragma once

#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class QVMatrix {
public:
    // The zero matrix (not the identity).
    QVMatrix();
    QVMatrix(const QVMatrix&) = default;
    // The three vectors become rows 0, 1 and 2.
    QVMatrix(const QVVector& row0, const QVVector& row1, const QVVector& row2);
    QVMatrix& operator=(const QVMatrix&) = default;

    // Row i, column j; indices are not range-checked.
    double element(int i, int j) const { return m_a[i][j]; }
    double set_element(int i, int j, double value) { return m_a[i][j] = value; }
    // Copy the nine elements out or in; nothing for a null pointer.
    void GetData(double data[3][3]) const;
    void SetData(const double data[3][3]);

    QVMatrix transpose() const;
    // This matrix becomes this·other.
    QVMatrix& operator*=(const QVMatrix& other);

private:
    void zero();

    double m_a[3][3];
};

// A·B.
QVMatrix operator*(const QVMatrix& a, const QVMatrix& b);
// Column form M·v: component i is Σ_j M[i][j]·v_j.
QVVector operator*(const QVMatrix& m, const QVVector& v);
QVPosition operator*(const QVMatrix& m, const QVPosition& p);
// Row form v·M.
QVVector operator*(const QVVector& v, const QVMatrix& m);
QVPosition operator*(const QVPosition& p, const QVMatrix& m);

// s on the diagonal.
QVMatrix GetScalingMatrix(double s);
// a, b, c on the diagonal.
QVMatrix GetScalingMatrix(double a, double b, double c);
// Turns row vectors by angle radians about axis by the right-hand rule; c·I for a zero axis.
QVMatrix GetRotationMatrix(double angle, const QVVector& axis);
// I − 2·n̂n̂ᵀ: reflection in the plane through the origin normal to the vector; I for a zero normal.
QVMatrix GetReflectionMatrix(const QVVector& normal);
