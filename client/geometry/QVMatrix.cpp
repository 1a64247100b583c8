// 3×3 matrices in the row-vector convention.
#include "geometry/QVMatrix.h"

#include <cmath>

QVMatrix::QVMatrix() { zero(); }

QVMatrix::QVMatrix(const QVVector& row0, const QVVector& row1, const QVVector& row2) {
    const QVVector* rows[3] = {&row0, &row1, &row2};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_a[i][j] = rows[i]->component(j);
}

void QVMatrix::GetData(double data[3][3]) const {
    if (!data)
        return;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            data[i][j] = m_a[i][j];
}

void QVMatrix::SetData(const double data[3][3]) {
    if (!data)
        return;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_a[i][j] = data[i][j];
}

QVMatrix QVMatrix::transpose() const {
    QVMatrix t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t.m_a[i][j] = m_a[j][i];
    return t;
}

QVMatrix& QVMatrix::operator*=(const QVMatrix& other) {
    *this = *this * other;
    return *this;
}

void QVMatrix::zero() {
    for (auto& row : m_a)
        for (double& e : row)
            e = 0.0;
}

QVMatrix operator*(const QVMatrix& a, const QVMatrix& b) {
    QVMatrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.set_element(i, j,
                          a.element(i, 0) * b.element(0, j) + a.element(i, 1) * b.element(1, j) +
                              a.element(i, 2) * b.element(2, j));
    return r;
}

QVVector operator*(const QVMatrix& m, const QVVector& v) {
    QVVector r;
    for (int i = 0; i < 3; ++i)
        r[i] = m.element(i, 0) * v[0] + m.element(i, 1) * v[1] + m.element(i, 2) * v[2];
    return r;
}

QVPosition operator*(const QVMatrix& m, const QVPosition& p) {
    QVPosition r;
    for (int i = 0; i < 3; ++i)
        r[i] = m.element(i, 0) * p[0] + m.element(i, 1) * p[1] + m.element(i, 2) * p[2];
    return r;
}

QVVector operator*(const QVVector& v, const QVMatrix& m) {
    QVVector r;
    for (int i = 0; i < 3; ++i)
        r[i] = v[0] * m.element(0, i) + v[1] * m.element(1, i) + v[2] * m.element(2, i);
    return r;
}

QVPosition operator*(const QVPosition& p, const QVMatrix& m) {
    QVPosition r;
    for (int i = 0; i < 3; ++i)
        r[i] = p[0] * m.element(0, i) + p[1] * m.element(1, i) + p[2] * m.element(2, i);
    return r;
}

QVVector& QVVector::operator*=(const QVMatrix& m) {
    *this = *this * m;
    return *this;
}

QVPosition& QVPosition::operator*=(const QVMatrix& m) {
    *this = *this * m;
    return *this;
}

QVMatrix GetScalingMatrix(double s) { return GetScalingMatrix(s, s, s); }

QVMatrix GetScalingMatrix(double a, double b, double c) {
    QVMatrix m;
    m.set_element(0, 0, a);
    m.set_element(1, 1, b);
    m.set_element(2, 2, c);
    return m;
}

QVMatrix GetRotationMatrix(double angle, const QVVector& axis) {
    QVUnitVector u = normalise(axis);
    double c = std::cos(angle);
    double s = std::sin(angle);
    double k = 1.0 - c;
    QVMatrix m;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            m.set_element(j, i, k * u[j] * u[i]);
    for (int j = 0; j < 3; ++j)
        m.set_element(j, j, m.element(j, j) + c);
    m.set_element(1, 2, m.element(1, 2) + s * u.x());
    m.set_element(2, 1, m.element(2, 1) - s * u.x());
    m.set_element(2, 0, m.element(2, 0) + s * u.y());
    m.set_element(0, 2, m.element(0, 2) - s * u.y());
    m.set_element(0, 1, m.element(0, 1) + s * u.z());
    m.set_element(1, 0, m.element(1, 0) - s * u.z());
    return m;
}

QVMatrix GetReflectionMatrix(const QVVector& normal) {
    QVUnitVector u = normalise(normal);
    QVMatrix m;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            m.set_element(j, i, -2.0 * u[j] * u[i]);
    for (int j = 0; j < 3; ++j)
        m.set_element(j, j, m.element(j, j) + 1.0);
    return m;
}
