// Axis-aligned boxes in model space.
#include "geometry/QVBox.h"

#include <algorithm>

namespace {

// The corners in the order the corner-visiting functions take them.
void BoxCorners(const QVBox& box, QVPosition corners[8]) {
    // Each corner differs from the one before it in a single coordinate. The order also settles
    // ties in GetFarthestPointOnBoxAlongDirection.
    QVPosition l = box.low();
    QVPosition h = box.high();
    corners[0] = QVPosition(l.x(), l.y(), l.z());
    corners[1] = QVPosition(h.x(), l.y(), l.z());
    corners[2] = QVPosition(h.x(), h.y(), l.z());
    corners[3] = QVPosition(l.x(), h.y(), l.z());
    corners[4] = QVPosition(l.x(), h.y(), h.z());
    corners[5] = QVPosition(l.x(), l.y(), h.z());
    corners[6] = QVPosition(h.x(), l.y(), h.z());
    corners[7] = QVPosition(h.x(), h.y(), h.z());
}

// Both ends are read from r and not from the changing copy. The range [0, 10] with d = 2 becomes
// [-2, 12]; a negative d moves the ends inwards.
QVInterval Grown(const QVInterval& r, double d) {
    QVInterval g(r);
    g.set_high(r.high() + d);
    g.set_low(r.low() - d);
    return g;
}

} // namespace

QVBox::QVBox(const QVInterval& x, const QVInterval& y, const QVInterval& z) : m_x(x), m_y(y), m_z(z) {}

QVBox::QVBox(const QVPosition& p) : m_x(p.x()), m_y(p.y()), m_z(p.z()) {}

QVBox::QVBox(const QVPosition& a, const QVPosition& b) : m_x(a.x(), b.x()), m_y(a.y(), b.y()), m_z(a.z(), b.z()) {}

QVPosition QVBox::low() const { return QVPosition(m_x.start_pt(), m_y.start_pt(), m_z.start_pt()); }

QVPosition QVBox::high() const { return QVPosition(m_x.end_pt(), m_y.end_pt(), m_z.end_pt()); }

QVPosition QVBox::mid() const { return QVPosition(m_x.mid_pt(), m_y.mid_pt(), m_z.mid_pt()); }

// One empty range is enough, because no point can then satisfy all three axes.
int QVBox::empty() const { return (m_x.empty() || m_y.empty() || m_z.empty()) ? 1 : 0; }

// Joins axis by axis, so the result is again an axis-aligned box and can cover space that belongs
// to neither operand.
QVBox& QVBox::operator|=(const QVBox& b) {
    m_x |= b.m_x;
    m_y |= b.m_y;
    m_z |= b.m_z;
    return *this;
}

// If the ranges have no common part on just one axis, that range alone makes the whole box empty.
QVBox& QVBox::operator&=(const QVBox& b) {
    m_x &= b.m_x;
    m_y &= b.m_y;
    m_z &= b.m_z;
    return *this;
}

QVBox& QVBox::operator+=(const QVVector& v) {
    m_x += v.x();
    m_y += v.y();
    m_z += v.z();
    return *this;
}

QVBox& QVBox::operator-=(const QVVector& v) {
    m_x -= v.x();
    m_y -= v.y();
    m_z -= v.z();
    return *this;
}

// Scales about the coordinate origin and not about the box's centre: an x range of [2, 4] times 2
// becomes [4, 8], so the box moves as well as grows.
QVBox& QVBox::operator*=(double s) {
    m_x *= s;
    m_y *= s;
    m_z *= s;
    return *this;
}

QVBox& QVBox::operator/=(double s) {
    m_x /= s;
    m_y /= s;
    m_z /= s;
    return *this;
}

// Gives the axis-aligned box around the transformed one, treating points as row vectors. Turning x
// and y ranges of [-1, 1] by 45 degrees about z gives about [-1.414, 1.414] on both, so repeated
// rotations keep enlarging the box.
QVBox& QVBox::operator*=(const QVMatrix& m) {
    // Each new range depends on all three old ones, so nothing may be written back until all are
    // computed.
    const QVInterval ranges[3] = {m_x, m_y, m_z};
    QVInterval image[3];
    for (int j = 0; j < 3; ++j)
        image[j] = ranges[0] * m.element(0, j) + ranges[1] * m.element(1, j) + ranges[2] * m.element(2, j);
    m_x = image[0];
    m_y = image[1];
    m_z = image[2];
    return *this;
}

// Two opposite corners fix an axis-aligned box, so the other six need no comparison.
int QVBox::AreBoxSame(const QVBox& other, double t) const {
    return (high().ArePosSame(other.high(), t) && low().ArePosSame(other.low(), t)) ? 1 : 0;
}

// Each face moves by d, so every side length changes by 2d.
void QVBox::offset(double d) {
    m_x = Grown(m_x, d);
    m_y = Grown(m_y, d);
    m_z = Grown(m_z, d);
}

void QVBox::expand(double d) { offset(d); }

void QVBox::offset_along_x(double d) { m_x = Grown(m_x, d); }

void QVBox::offset_along_y(double d) { m_y = Grown(m_y, d); }

void QVBox::offset_along_z(double d) { m_z = Grown(m_z, d); }

// The compound operator works on a temporary copy, which leaves both operands unchanged; the
// result is returned by value because that temporary ends with the statement.
QVBox operator|(const QVBox& a, const QVBox& b) { return QVBox(a) |= b; }

QVBox operator&(const QVBox& a, const QVBox& b) { return QVBox(a) &= b; }

// Boxes overlap only if their ranges do on all three axes. Being an overloaded &&, it evaluates
// both box operands before the call, without the short circuit of the built-in operator.
int operator&&(const QVBox& a, const QVBox& b) {
    return ((a.x_range() && b.x_range()) && (a.y_range() && b.y_range()) && (a.z_range() && b.z_range())) ? 1 : 0;
}

QVBox operator+(const QVBox& box, const QVVector& v) { return QVBox(box) += v; }

QVBox operator+(const QVVector& v, const QVBox& box) { return QVBox(box) += v; }

QVBox operator-(const QVBox& box, const QVVector& v) { return QVBox(box) -= v; }

QVBox operator*(const QVBox& box, double s) { return QVBox(box) *= s; }

QVBox operator*(double s, const QVBox& box) { return QVBox(box) *= s; }

QVBox operator/(const QVBox& box, double s) { return QVBox(box) /= s; }

QVBox operator*(const QVBox& box, const QVMatrix& m) { return QVBox(box) *= m; }

// The container stands on the left of >> and what it contains on the right; the << forms swap the
// operands and forward here.
int operator>>(const QVBox& box, const QVPosition& p) {
    return ((box.x_range() >> p.x()) && (box.y_range() >> p.y()) && (box.z_range() >> p.z())) ? 1 : 0;
}

int operator>>(const QVBox& a, const QVBox& b) {
    return ((a.x_range() >> b.x_range()) && (a.y_range() >> b.y_range()) && (a.z_range() >> b.z_range())) ? 1 : 0;
}

int operator<<(const QVPosition& p, const QVBox& box) { return box >> p; }

int operator<<(const QVBox& a, const QVBox& b) { return b >> a; }

int operator==(const QVBox& a, const QVBox& b) { return (a.high() == b.high() && a.low() == b.low()) ? 1 : 0; }

int operator!=(const QVBox& a, const QVBox& b) { return (a == b) ? 0 : 1; }

// The range of u % p over the points p of the box. For u = (0.6, 0.8, 0), x in [0, 10] and y in
// [0, 5], it is [0, 6] + [0, 4] = [0, 10].
QVInterval operator%(const QVUnitVector& u, const QVBox& box) {
    return box.x_range() * u.x() + box.y_range() * u.y() + box.z_range() * u.z();
}

QVInterval operator%(const QVBox& box, const QVUnitVector& u) { return u % box; }

QVPosition GetFarthestPointOnBoxAlongDirection(const QVBox& box, const QVUnitVector& direction) {
    QVPosition corners[8];
    BoxCorners(box, corners);
    int best = 0;
    double bestProjection = corners[0] % direction;
    for (int i = 1; i < 8; ++i) {
        double projection = corners[i] % direction;
        // The strict comparison keeps the first of equally far corners. Along (0, 0, 1) the four
        // top corners tie and the one with low x and high y is returned.
        if (projection > bestProjection) {
            best = i;
            bestProjection = projection;
        }
    }
    return corners[best];
}

// The projection of a box is spanned by its projected corners, so enclosing those eight encloses
// the whole of it. The result is axis-aligned, and flat only if the plane is at right angles to an
// axis.
QVBox GetProjectedBox(const QVBox& box, const QVPosition& point, const QVUnitVector& normal) {
    QVPosition corners[8];
    BoxCorners(box, corners);
    for (QVPosition& c : corners)
        c = c.project_on_plane(point, normal);
    return CreateBoxFromPoints(corners, 8);
}

QVBox CreateBoxFromPoints(const QVPosition* points, int n) {
    // Without points the result is a box around the default position, not an empty box, so callers
    // cannot detect this case through empty().
    if (!points || n <= 0)
        return QVBox(QVPosition());
    // Starting from the first point, not from a fixed value, keeps the limits right for points of
    // any sign.
    QVPosition lo = points[0];
    QVPosition hi = points[0];
    for (int i = 1; i < n; ++i) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], points[i][k]);
            hi[k] = std::max(hi[k], points[i][k]);
        }
    }
    return QVBox(lo, hi);
}
