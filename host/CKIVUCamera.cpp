/*
 * Keeps one view of a model as two column-major OpenGL matrices and changes them for pan, zoom,
 * rotation and preset views. m_orientation takes model to eye space, normally as a move of
 * m_centre to the origin, a rotation, then a shift by the negative m_distance. The window m_left
 * to m_top with m_near and m_far becomes m_projectionMatrix in ApplyProjection. Fit changes that
 * window without rebuilding the matrix, so Apply or another rebuilding call must follow before
 * points are projected. Apply and LoadOrientation need a current GL context; ProjectPoint and
 * UnprojectPoint use the stored matrices alone.
 */
#include "host/CKIVUCamera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

Vector3d Add(const Vector3d& a, const Vector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3d Subtract(const Vector3d& a, const Vector3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3d Scale(const Vector3d& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(const Vector3d& a, const Vector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3d Cross(const Vector3d& a, const Vector3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The vector must not be zero: its length would be 0 and the components would become NaN.
void Normalize(Vector3d& a) {
    const double l = std::sqrt(Dot(a, a));
    a = Scale(a, 1.0 / l);
}

Vector3d Copy(const Vector3d& a) { return a; }

// Needs a unit normal n. With p = (0,0,1), n = (0,0,1) and q = (3,4,5) the distance is 5 - 1 = 4,
// so the result is (3,4,1).
Vector3d ProjectOntoPlane(const Vector3d& p, const Vector3d& n, const Vector3d& q) {
    return Subtract(q, Scale(n, Dot(n, q) - Dot(n, p)));
}

double SignedDistanceToPlane(const Vector3d& p, const Vector3d& n, const Vector3d& q) {
    return Dot(n, q) - Dot(n, p);
}

// Finds where the line through l along d meets the plane through p. The line must run with the
// normal: when it is nearly parallel or runs against n, r is just l, so callers can't tell a miss
// from a hit at l.
void IntersectLinePlane(const Vector3d& p, const Vector3d& n, const Vector3d& d, const Vector3d& l, Vector3d& r) {
    Vector3d u = d;
    Normalize(u);
    const double h = Dot(n, u);
    // Also false for a zero direction (h is not a number then).
    if (!(h >= 0.0001)) {
        r = l;
        return;
    }
    r = Add(l, Scale(u, Dot(n, Subtract(p, l)) / h));
}

KivuMatrix KivuIdentity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Element (row, c) is stored at c * 4 + row. The product acts on column vectors, so b is applied
// first and a last; the chains below read from right to left.
KivuMatrix KivuMultiply(const KivuMatrix& a, const KivuMatrix& b) {
    KivuMatrix r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[static_cast<std::size_t>(k * 4 + row)] * b[static_cast<std::size_t>(c * 4 + k)];
            r[static_cast<std::size_t>(c * 4 + row)] = s;
        }
    return r;
}

KivuMatrix KivuTranslate(double x, double y, double z) {
    KivuMatrix m = KivuIdentity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// The axis may have any length, and a zero axis gives the identity. Positive angles follow the
// right-hand rule: 90 degrees about z gives the first column (0,1,0), so x turns to y.
KivuMatrix KivuRotate(double degrees, double x, double y, double z) {
    const double l = std::sqrt(x * x + y * y + z * z);
    if (l == 0)
        return KivuIdentity();
    x /= l;
    y /= l;
    z /= l;
    const double a = degrees * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a), t = 1 - c;
    return {x * x * t + c,     y * x * t + z * s, x * z * t - y * s, 0,
            x * y * t - z * s, y * y * t + c,     y * z * t + x * s, 0,
            x * z * t + y * s, y * z * t - x * s, z * z * t + c,     0,
            0,                 0,                 0,                 1};
}

namespace {

KivuMatrix CameraOrtho(double l, double r, double b, double t, double n, double f) {
    KivuMatrix m{};
    m[0] = 2 / (r - l);
    m[5] = 2 / (t - b);
    m[10] = -2 / (f - n);
    m[12] = -(r + l) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[14] = -(f + n) / (f - n);
    m[15] = 1;
    return m;
}

// The -1 in m[11] puts the negated eye z into w, and the later division by w makes distant parts
// smaller. This needs n above 0, which ApplyProjection checks.
KivuMatrix CameraFrustum(double l, double r, double b, double t, double n, double f) {
    KivuMatrix m{};
    m[0] = 2 * n / (r - l);
    m[5] = 2 * n / (t - b);
    m[8] = (r + l) / (r - l);
    m[9] = (t + b) / (t - b);
    m[10] = -(f + n) / (f - n);
    m[11] = -1;
    m[14] = -2 * f * n / (f - n);
    return m;
}

} // namespace

CKIVUCamera::CKIVUCamera() : m_orientation(KivuIdentity()), m_projectionMatrix(KivuIdentity()) {}

// In perspective, a centre at the usual distance of 2 * m_size lies midway between the planes. A
// parallel view has its near plane behind the eye, so geometry there is still drawn.
void CKIVUCamera::NearFar() {
    if (m_projection == Perspective) {
        m_near = m_size;
        m_far = 3 * m_size;
    } else {
        m_near = -4 * m_size;
        m_far = 4 * m_size;
    }
}

// Swaps the old distance and centre inside m_orientation for the current ones while keeping the
// rotation. The outer factors cancel the old shift on the left and the old centre on the right, so
// m_distance and m_centre must be updated before the call.
void CKIVUCamera::Retarget(double oldDistance, const Vector3d& oldCentre) {
    KivuMatrix m = KivuMultiply(KivuTranslate(0, 0, -oldDistance), KivuTranslate(0, 0, m_distance));
    m = KivuMultiply(m, m_orientation);
    m = KivuMultiply(m, KivuTranslate(-m_centre.x, -m_centre.y, -m_centre.z));
    m = KivuMultiply(m, KivuTranslate(oldCentre.x, oldCentre.y, oldCentre.z));
    m_orientation = m;
}

void CKIVUCamera::Fit(const Vector3d& centre, double radius, const int viewport[4], int projection) {
    // The starting view is built with the old centre and distance, because Retarget at the end
    // expects to find exactly those in the matrix.
    if (!m_initialised) {
        KivuMatrix m = KivuTranslate(0, 0, m_distance);
        m = KivuMultiply(m, KivuRotate(30, 1, 0, 0));
        m = KivuMultiply(m, KivuRotate(30, 0, 1, 0));
        m = KivuMultiply(m, KivuTranslate(-m_centre.x, -m_centre.y, -m_centre.z));
        m_orientation = m;
        m_initialised = 1;
    }
    const Vector3d oldCentre = m_centre;
    m_centre = centre;
    for (int i = 0; i < 4; ++i)
        m_viewport[i] = viewport[i];
    m_projection = projection;
    double oldDistance = m_distance;
    // With an unchanged radius the window and distance stay, so a refit to a new centre keeps the
    // user's pan and zoom.
    if (!(radius == m_radius)) {
        m_radius = radius;
        m_left = -radius;
        m_right = radius;
        m_bottom = -radius;
        m_top = radius;
        NearFar();
        oldDistance = m_distance;
        m_distance = -2 * radius;
    }
    Retarget(oldDistance, oldCentre);
}

// Widens the longer side so the model isn't stretched: at 800 x 400, q is 2 and left and right
// double; at 400 x 800, q is 0.5 and bottom and top double. Only local copies are widened, so
// repeated calls don't accumulate. If the window is degenerate, the previous matrix stays.
void CKIVUCamera::ApplyProjection(int width, int height) {
    // A view without width or height (minimized, or not laid out yet) counts as one pixel.
    const double w = width > 0 ? width : 1, h = height > 0 ? height : 1;
    const double q = w / h;
    const bool wide = h < w;
    const double l = wide ? q * m_left : m_left;
    const double r = wide ? q * m_right : m_right;
    const double b = wide ? m_bottom : m_bottom / q;
    const double t = wide ? m_top : m_top / q;
    if (m_projection == Perspective && m_near > 0 && m_far > m_near && r != l && t != b) {
        m_projectionMatrix = CameraFrustum(l, r, b, t, m_near, m_far);
        // The scale is taken along the shorter side, which isn't widened: a height of 400 over a
        // window from -1 to 1 gives 200 pixels per unit. In perspective this holds at the near
        // plane.
        m_pixelsPerUnit = wide ? std::fabs(h / (m_bottom - m_top)) : std::fabs(w / (m_left - m_right));
    } else if (r != l && t != b && m_far != m_near) {
        m_projectionMatrix = CameraOrtho(l, r, b, t, m_near, m_far);
        const double extent = wide ? m_bottom - m_top : m_left - m_right;
        if (std::fabs(extent) > 1e-6)
            m_pixelsPerUnit = std::fabs((wide ? h : w) / extent);
    }
    // The raw size is stored, not the one-pixel substitute, so later users of m_viewport must
    // handle zero themselves.
    m_viewport[0] = 0;
    m_viewport[1] = 0;
    m_viewport[2] = width;
    m_viewport[3] = height;
}

void CKIVUCamera::Apply() {
    ApplyProjection(m_viewport[2], m_viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(m_projectionMatrix.data());
    glMatrixMode(GL_MODELVIEW);
    LoadOrientation();
}

void CKIVUCamera::LoadOrientation() const {
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(m_orientation.data());
}

// Rebuilds the view from m_size, dropping pan, zoom and rotation, but keeps m_centre and the
// projection type. The turn about y acts first, then the tilt about x.
void CKIVUCamera::Reset() {
    const double s = m_size;
    m_left = -s;
    m_right = s;
    m_bottom = -s;
    m_top = s;
    NearFar();
    m_distance = -2 * s;
    KivuMatrix m = KivuTranslate(0, 0, m_distance);
    m = KivuMultiply(m, KivuRotate(30, 1, 0, 0));
    m = KivuMultiply(m, KivuRotate(30, 0, 1, 0));
    m = KivuMultiply(m, KivuTranslate(-m_centre.x, -m_centre.y, -m_centre.z));
    m_orientation = m;
    ApplyProjection(m_viewport[2], m_viewport[3]);
}

void CKIVUCamera::SetProjection(int projection) {
    m_projection = projection;
    NearFar();
    ApplyProjection(m_viewport[2], m_viewport[3]);
}

// Multiplying on the left turns the model about the screen's axes, whatever its present rotation.
// The shifts by m_distance put the pivot at m_centre, which therefore stays still on screen.
void CKIVUCamera::Trackball(int px, int py, int qx, int qy, double k) {
    KivuMatrix m = KivuTranslate(0, 0, m_distance);
    m = KivuMultiply(m, KivuRotate((px - qx) * k, 0, 1, 0));
    m = KivuMultiply(m, KivuRotate((py - qy) * k, 1, 0, 0));
    m = KivuMultiply(m, KivuTranslate(0, 0, -m_distance));
    m_orientation = KivuMultiply(m, m_orientation);
}

void CKIVUCamera::RotateAbout(double degrees, double x, double y, double z) {
    KivuMatrix m = KivuTranslate(0, 0, m_distance);
    m = KivuMultiply(m, KivuRotate(degrees, x, y, z));
    m = KivuMultiply(m, KivuTranslate(0, 0, -m_distance));
    m_orientation = KivuMultiply(m, m_orientation);
}

// Moves the window, not the model: p to the right of q shifts the window left, so the model goes
// right. With m_size 10, 100 pixels are 100 * 10 * 0.003 = 3 units, whatever the zoom.
void CKIVUCamera::Pan(int px, int py, int qx, int qy) {
    const double dx = (px - qx) * m_size * 0.003;
    m_left -= dx;
    m_right -= dx;
    const double dy = (py - qy) * m_size * 0.003;
    m_bottom += dy;
    m_top += dy;
    ApplyProjection(m_viewport[2], m_viewport[3]);
}

void CKIVUCamera::Zoom(int, int py, int, int qy) {
    const double e = (py - qy) * m_size * 0.003;
    // A step that would close or invert the window is dropped: from -1 to 1, e = -1 would leave no
    // width.
    if (m_right + e > m_left - e) {
        m_left -= e;
        m_right += e;
        m_bottom -= e;
        m_top += e;
    }
    ApplyProjection(m_viewport[2], m_viewport[3]);
}

// A factor of 2 halves the window and so doubles the picture. The scaling is about the eye axis,
// not the window's middle: a panned window from 2 to 4 becomes 1 to 2.
void CKIVUCamera::ScaleExtents(double factor) {
    if (factor == 0 || !std::isfinite(factor))
        return;
    m_left /= factor;
    m_right /= factor;
    m_bottom /= factor;
    m_top /= factor;
    ApplyProjection(m_viewport[2], m_viewport[3]);
}

void CKIVUCamera::ZoomWindow(int ax, int ay, int bx, int by) {
    if (m_viewport[2] <= 0 || m_viewport[3] <= 0)
        return;
    const double sx = (m_right - m_left) / m_viewport[2];
    const double sy = (m_top - m_bottom) / m_viewport[3];
    // The corners may come in any order; x0, y0 is the upper left one, as y counts downwards.
    const int x0 = ax < bx ? ax : bx;
    const int y0 = ay < by ? ay : by;
    const int dx = std::abs(ax - bx), dy = std::abs(ay - by);
    const double side = (dx > dy ? dx : dy) * sx;
    if (side <= 0)
        return; // a click without a rectangle would collapse the window
    // The new left and top must be set first, since right and bottom are measured from them. The
    // longer side of the rectangle, converted by sx, makes the new window square.
    m_left += x0 * sx;
    m_top -= y0 * sy;
    m_bottom = m_top - side;
    m_right = m_left + side;
    ApplyProjection(m_viewport[2], m_viewport[3]);
}

// The nine values are the rotation's columns in turn. Distance and centre come from the members,
// so only the rotation changes and the window keeps its pan and zoom.
void CKIVUCamera::SetOrientation(const double r[9]) {
    KivuMatrix m = {r[0], r[1], r[2], 0, r[3], r[4], r[5], 0, r[6], r[7], r[8], 0, 0, 0, m_distance, 1};
    m_orientation = KivuMultiply(m, KivuTranslate(-m_centre.x, -m_centre.y, -m_centre.z));
    ApplyProjection(m_viewport[2], m_viewport[3]);
}

void CKIVUCamera::GetOrientation(double r[9]) const {
    // These indices skip the bottom row of the 4 x 4 matrix, giving the same column order that
    // SetOrientation takes.
    const int at[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int i = 0; i < 9; ++i)
        r[i] = m_orientation[static_cast<std::size_t>(at[i])];
}

// Code 0 resets the whole view, while 1 to 6 replace only the rotation; other codes change nothing
// and return 0. In code 3, row Y is (0,0,1), so the model's z axis points up on screen.
int CKIVUCamera::SetStandardView(int code) {
    // Rows X, Y, Z of each view's rotation; SetOrientation takes them column-wise.
    static const double rows[6][9] = {
        {1, 0, 0, 0, 1, 0, 0, 0, 1},  {1, 0, 0, 0, -1, 0, 0, 0, -1}, {1, 0, 0, 0, 0, 1, 0, -1, 0},
        {1, 0, 0, 0, 0, -1, 0, 1, 0}, {0, 0, 1, 0, 1, 0, -1, 0, 0},  {0, 0, -1, 0, 1, 0, 1, 0, 0}};
    if (code == 0) {
        Reset();
        return 1;
    }
    if (code < 1 || code > 6)
        return 0;
    const double* x = rows[code - 1];
    const double m[9] = {x[0], x[3], x[6], x[1], x[4], x[7], x[2], x[5], x[8]};
    SetOrientation(m);
    return 1;
}

float CKIVUCamera::GetPixelSize() const {
    // Integer division: 1920 x 600 gives 3, so a radius of 30 yields 1.0. A view taller than wide
    // gives 0 and is treated as 1.
    const int q = m_viewport[3] > 0 ? m_viewport[2] / m_viewport[3] : 0;
    return static_cast<float>(m_radius / (10.0 * (q > 0 ? q : 1)));
}

void CKIVUCamera::GetViewWindow(double out[6]) const {
    const double v[6] = {m_left, m_right, m_bottom, m_top, m_near, m_far};
    for (int i = 0; i < 6; ++i)
        out[i] = v[i];
}

// Returns window coordinates with y from the top and depth from 0 at the near plane to 1 at the
// far one. The middle of an 800 x 600 view gives (400, 300).
Vector3d CKIVUCamera::ProjectPoint(const Vector3d& p) const {
    const KivuMatrix mvp = KivuMultiply(m_projectionMatrix, m_orientation);
    double v[4];
    for (int row = 0; row < 4; ++row)
        v[row] = mvp[static_cast<std::size_t>(row)] * p.x + mvp[static_cast<std::size_t>(4 + row)] * p.y +
                 mvp[static_cast<std::size_t>(8 + row)] * p.z + mvp[static_cast<std::size_t>(12 + row)];
    if (v[3] == 0)
        return {};
    const double x = v[0] / v[3], y = v[1] / v[3], z = v[2] / v[3];
    const double wx = m_viewport[0] + (x + 1) * m_viewport[2] / 2;
    const double wy = m_viewport[1] + (y + 1) * m_viewport[3] / 2;
    return {wx, m_viewport[3] - wy, (z + 1) / 2};
}

// Inverse of ProjectPoint, so y is flipped back first. Returns false if the combined matrix can't
// be inverted.
bool CKIVUCamera::UnprojectPoint(const Vector3d& window, Vector3d& model) const {
    const GLint viewport[4] = {m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]};
    return gluUnProject(window.x, m_viewport[3] - window.y, window.z, m_orientation.data(), m_projectionMatrix.data(),
                        viewport, &model.x, &model.y, &model.z) == GL_TRUE;
}

// The direction points into the screen along the view axis and is the same for every window
// position, in perspective too. The point lies on the near plane; window->z is ignored.
void CKIVUCamera::ViewDirection(const Vector3d* window, Vector3d& direction, Vector3d& point) const {
    // The window's own corner and one pixel right and up of it (y from the bottom).
    const int h = m_viewport[3];
    Vector3d o, a, b;
    UnprojectPoint({0, static_cast<double>(h), 0}, o);
    UnprojectPoint({1, static_cast<double>(h), 0}, a);
    UnprojectPoint({0, static_cast<double>(h - 1), 0}, b);
    point = o;
    if (window)
        UnprojectPoint({window->x, window->y, 0}, point);
    Vector3d ax = Subtract(a, o), ay = Subtract(b, o);
    Normalize(ax);
    Normalize(ay);
    // Right cross up points towards the viewer, hence the later change of sign.
    direction = Cross(ax, ay);
    Normalize(direction);
    direction = Scale(direction, -1);
}

// Centres the window again, dropping any pan, and limits how far it can shrink: with m_size 10, h
// = 1 is raised to 2.
void CKIVUCamera::SetHalfExtent(double h) {
    if (h / m_size < 0.2)
        h = 0.2 * m_size;
    m_left = -h;
    m_right = h;
    m_bottom = -h;
    m_top = h;
    ApplyProjection(m_viewport[2], m_viewport[3]);
}

// The array is output only; it receives the viewport after the window has been set to the radius.
void CKIVUCamera::FitRadiusKeepViewport(int viewport[4]) {
    SetHalfExtent(m_radius);
    for (int i = 0; i < 4; ++i)
        viewport[i] = m_viewport[i];
}

// Takes the six values in GetViewWindow's order. The distance follows from the planes: near 10 and
// far 30 give -20. The centre is unchanged, so Retarget only replaces the distance.
void CKIVUCamera::SetViewWindow(const double w[6]) {
    if (m_radius == 0)
        return;
    m_left = w[0];
    m_right = w[1];
    m_bottom = w[2];
    m_top = w[3];
    m_near = w[4];
    m_far = w[5];
    const double oldDistance = m_distance;
    m_distance = m_near - m_far;
    Retarget(oldDistance, m_centre);
    ApplyProjection(m_viewport[2], m_viewport[3]);
}

// The eye must differ from the centre and up must not be parallel to the line of sight, or a zero
// vector would be normalized.
void CKIVUCamera::LookAt(const Vector3d& eye, const Vector3d& centre, const Vector3d& up) {
    // The look-at transform: the rows of its rotation are side, up and back (from the centre to
    // the eye), then the eye moves to the origin.
    Vector3d f = Subtract(centre, eye);
    Normalize(f);
    Vector3d side = Cross(f, up);
    Normalize(side);
    const Vector3d u = Cross(side, f);
    KivuMatrix m = {side.x, u.x, -f.x, 0, side.y, u.y, -f.y, 0, side.z, u.z, -f.z, 0, 0, 0, 0, 1};
    m_orientation = KivuMultiply(m, KivuTranslate(-eye.x, -eye.y, -eye.z));
    m_centre = centre;
    m_distance = m_orientation[14];
}

// Returns the matrix for the two angles without storing it in m_orientation, so the next
// LoadOrientation replaces what is loaded here.
KivuMatrix CKIVUCamera::SetAngles(double a, double b) const {
    KivuMatrix m = KivuTranslate(0, 0, m_distance);
    m = KivuMultiply(m, KivuRotate(a, 1, 0, 0));
    m = KivuMultiply(m, KivuRotate(b, 0, 1, 0));
    m = KivuMultiply(m, KivuTranslate(-m_centre.x, -m_centre.y, -m_centre.z));
    // glGetString returns null without a current context; the matrix is then only computed.
    if (glGetString(GL_VERSION)) {
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(m.data());
    }
    return m;
}
