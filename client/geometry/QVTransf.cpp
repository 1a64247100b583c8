// Rigid motions with a scale, their builders, composition, inverse and the axis alignments.
#include "geometry/QVTransf.h"

#include <cmath>

#include "geometry/QVTolerance.h"

namespace {

QVMatrix Identity() { return GetScalingMatrix(1.0); }

// Relation of two unit directions for the alignment: +1 the same, -1 opposite, 0 neither.
int DirectionState(const QVUnitVector& a, const QVUnitVector& b) {
    if ((a * b).len() < 1e-10) {
        double d = a % b;
        return (d > 0.9999999999 && d < 1.0000000001) ? 1 : -1;
    }
    return 0;
}

} // namespace

QVTransf::QVTransf()
    : m_affine(Identity()), m_translation(), m_scale(1.0), m_rotate(0), m_reflect(0), m_shear(0) {}

QVTransf::QVTransf(const QVMatrix& affine, const QVVector& translation, double scale, int rotate, int reflect,
                   int shear)
    : m_affine(affine), m_translation(translation), m_scale(scale), m_rotate(rotate), m_reflect(reflect),
      m_shear(shear) {}

int QVTransf::operator==(const QVTransf& other) const {
    if (!(m_scale == other.m_scale))
        return 0;
    for (int i = 0; i < 3; ++i) {
        if (!(m_translation[i] == other.m_translation[i]))
            return 0;
        for (int j = 0; j < 3; ++j)
            if (!(m_affine.element(i, j) == other.m_affine.element(i, j)))
                return 0;
    }
    return 1;
}

int QVTransf::operator!=(const QVTransf& other) const { return (*this == other) ? 0 : 1; }

QVTransf& QVTransf::operator*=(const QVTransf& other) {
    *this = *this * other;
    return *this;
}

void QVTransf::set_affine_part(const QVMatrix& m) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_affine.set_element(i, j, m.element(i, j));
}

QVTransf QVTransf::inverse() const {
    // A non-uniformly scaled transform is not inverted.
    if (m_shear)
        return QVTransf();
    QVTransf back(m_affine.transpose(), QVVector(), 1.0 / m_scale, m_rotate, m_reflect, m_shear);
    return GetTranslateTransf(-m_translation) * back;
}

void QVTransf::debug(const char* title, FILE* stream) const {
    if (!stream)
        return;
    if (title)
        std::fputs(title, stream);
    std::fprintf(stream, "\n Affine part : \n");
    for (int i = 0; i < 3; ++i)
        std::fprintf(stream, "%15.6lf %15.6lf %15.6lf\n", m_affine.element(i, 0), m_affine.element(i, 1),
                     m_affine.element(i, 2));
    std::fprintf(stream, "\n Translation part : \n");
    std::fprintf(stream, "%15.6lf %15.6lf %15.6lf\n", m_translation.x(), m_translation.y(), m_translation.z());
    std::fprintf(stream, "\n Scaling part : \n");
    std::fprintf(stream, "%15.6lf\n\n", m_scale);
}

QVTransf GetScaleTransf(double s) { return QVTransf(Identity(), QVVector(), s, 0, 0, 0); }

QVTransf GetScaleTransf(double a, double b, double c) {
    double n = std::sqrt(a * a + b * b + c * c);
    return QVTransf(GetScalingMatrix(a / n, b / n, c / n), QVVector(), n, 0, 0, 1);
}

QVTransf GetRotateTransf(double angle, const QVVector& axis) {
    // A NaN angle counts as not zero.
    int rotate = (angle != 0.0) ? 1 : 0;
    return QVTransf(GetRotationMatrix(angle, axis), QVVector(), 1.0, rotate, 0, 0);
}

QVTransf GetRotateTransf(double angle, const QVPosition& point, const QVUnitVector& axis) {
    QVTransf toPoint = GetTranslateTransf(point - QVPosition());
    return (toPoint.inverse() * GetRotateTransf(angle, static_cast<const QVVector&>(axis))) * toPoint;
}

QVTransf GetReflectTransf(const QVVector& normal) {
    int zeros = (normal.x() == 0.0) + (normal.y() == 0.0) + (normal.z() == 0.0);
    int rotate = zeros >= 2 ? 0 : 1;
    return QVTransf(GetReflectionMatrix(normal), QVVector(), 1.0, rotate, 1, 0);
}

QVTransf GetReflectTransf(const QVPosition& point, const QVUnitVector& normal) {
    QVTransf toPoint = GetTranslateTransf(point - QVPosition());
    return (toPoint.inverse() * GetReflectTransf(static_cast<const QVVector&>(normal))) * toPoint;
}

QVTransf GetTranslateTransf(const QVVector& v) { return QVTransf(Identity(), v, 1.0, 0, 0, 0); }

QVTransf GetCoordinateTransf(const QVPosition& origin, const QVUnitVector& a, const QVUnitVector& b) {
    QVUnitVector w = normalise(b - (b % a) * static_cast<const QVVector&>(a));
    QVMatrix m(a, w, a * w);
    return QVTransf(m, origin - QVPosition(), 1.0, 1, 0, 0);
}

QVTransf GetRestoreTransf(const QVMatrix& affine, const QVVector& translation, double scale, int rotate,
                          int reflect, int shear) {
    return QVTransf(affine, translation, scale, rotate, reflect, shear);
}

QVTransf get_transform_to_xy_plane(const QVUnitVector& n, const QVPosition& P) {
    double a = n.x();
    double b = n.y();
    double c = n.z();
    double d = std::sqrt(b * b + c * c);
    QVTransf r;
    r = r * GetRotateTransf(std::atan2(a, d), QVYAxis);
    if (d > 2.220446049250313e-16)
        r = r * GetRotateTransf(-std::atan2(b / d, c / d), QVXAxis);
    // The matrix Mᵀ takes n onto (0, 0, 1); subtracting P first brings P to the origin, so the plane
    // through P lands on z = 0.
    QVMatrix m = r.get_affine_part().transpose();
    QVVector t = -((P - QVPosition()) * m);
    return QVTransf(m, t, 1.0, r.rotate(), r.reflect(), r.shear());
}

QVPosition operator*(const QVPosition& p, const QVTransf& t) {
    QVPosition r = p * t.get_affine_part();
    r *= t.get_scaling_part();
    r += t.get_translation_part();
    return r;
}

QVPosition operator*(const QVPosition& p, const QVTransf* t) { return t ? p * *t : p; }

QVVector operator*(const QVVector& v, const QVTransf& t) {
    QVVector r = v * t.get_affine_part();
    r *= t.get_scaling_part();
    return r;
}

QVVector operator*(const QVVector& v, const QVTransf* t) { return t ? v * *t : v; }

QVUnitVector operator*(const QVUnitVector& u, const QVTransf& t) {
    return QVUnitVector(static_cast<const QVVector&>(u) * t.get_affine_part());
}

QVPosition& QVPosition::operator*=(const QVTransf& t) {
    *this *= t.get_affine_part();
    *this *= t.get_scaling_part();
    *this += t.get_translation_part();
    return *this;
}

QVVector& QVVector::operator*=(const QVTransf& t) {
    *this *= t.get_affine_part();
    *this *= t.get_scaling_part();
    return *this;
}

QVUnitVector& QVUnitVector::operator*=(const QVTransf& t) {
    QVVector::operator*=(t.get_affine_part());
    return *this;
}

QVTransf operator*(const QVTransf& a, const QVTransf& b) {
    const QVMatrix& bm = b.get_affine_part();
    QVMatrix m = a.get_affine_part() * bm;
    QVVector t = (a.get_translation_part() * bm) * b.get_scaling_part() + b.get_translation_part();
    double s = a.get_scaling_part() * b.get_scaling_part();
    int rotate = (a.rotate() || b.rotate()) ? 1 : 0;
    int reflect = ((a.reflect() != 0) != (b.reflect() != 0)) ? 1 : 0;
    int shear = (a.shear() || b.shear()) ? 1 : 0;
    return QVTransf(m, t, s, rotate, reflect, shear);
}

QVTransf operator*(const QVTransf& a, const QVTransf* b) { return b ? a * *b : a; }

void AlignVectors(const QVPosition& P1, const QVUnitVector& d1, const QVPosition& P2, const QVUnitVector& d2,
                  QVTransf& T, QVTransf& Tinv, int flip) {
    QVVector v = P2 - P1;
    T = QVTransf();
    if (v.len() > 1e-10)
        T = GetTranslateTransf(v);

    int state = DirectionState(d1, d2);
    if (state == 1) {
        Tinv = T.inverse();
        return;
    }

    QVUnitVector axis = normalise(d1 * d2);
    if (state == 0) {
        double angle = 0.0;
        d1.angle(d2, angle, 0);
        QVTransf R = GetRotateTransf(angle, P2, axis);
        QVUnitVector e = d1 * R;
        state = DirectionState(e, d2);
        if (state == 0)
            R = GetRotateTransf(-angle, P2, axis);
        T = T * R;
    }
    if (state == -1 && flip == 1)
        T = T * GetRotateTransf(QV_PI, P2, axis);
    Tinv = T.inverse();
}

namespace {

void AlignToAxis(const QVPosition& P, const QVUnitVector& d, const QVUnitVector& axis, bool onAxis, QVTransf& T,
                 QVTransf& Tinv) {
    if ((d == axis || d == -axis) && onAxis)
        return;
    AlignVectors(P, d, QVPosition(), axis, T, Tinv, 0);
}

inline bool NearZero(double c) { return -QV_RESABS < c && c < QV_RESABS; }

} // namespace

void AlignVectorToZAxis(const QVPosition& P, const QVUnitVector& d, QVTransf& T, QVTransf& Tinv) {
    AlignToAxis(P, d, QVZAxis, NearZero(P.x()) && NearZero(P.y()), T, Tinv);
}

void AlignVectorToXAxis(const QVPosition& P, const QVUnitVector& d, QVTransf& T, QVTransf& Tinv) {
    AlignToAxis(P, d, QVXAxis, NearZero(P.y()) && NearZero(P.z()), T, Tinv);
}

void AlignVectorToYAxis(const QVPosition& P, const QVUnitVector& d, QVTransf& T, QVTransf& Tinv) {
    AlignToAxis(P, d, QVYAxis, NearZero(P.x()) && NearZero(P.z()), T, Tinv);
}
