/*
 * Builds, draws and reports the shapes of sketches. A shape gets its points either from
 * coordinates through SetPoints or from window points, which kvuScreenMapping unprojects and drops
 * onto the plane of a kvuSketchFrame; Render then issues them in OpenGL in world coordinates.
 * Rubber bands go through a QPainter in window coordinates instead. A box dragged by mouse needs
 * an order of calls: BeginRubberBand copies the base rectangle's corners, and the band and
 * DefineFromScreen build the top from them. A sketch owns its member shapes and deletes them with
 * itself.
 */
#include "host/kvuSketch.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "host/kvuScene.h"

namespace {

void SketchVertex(const Vector3d& p) {
    glVertex3d(p.x, p.y, p.z);
}

// Subtracts from the point its signed distance to the plane, taken along the normal. The normal
// must have unit length, since it enters both the dot product and the scaling. With origin (0,0,2)
// and normal (0,0,1), the point (1,2,5) lies at distance 3 and becomes (1,2,2).
Vector3d SketchOnPlane(const Vector3d& p, const double origin[3], const double normal[3]) {
    const Vector3d n{normal[0], normal[1], normal[2]};
    const Vector3d o{origin[0], origin[1], origin[2]};
    return Subtract(p, Scale(n, Dot(n, Subtract(p, o))));
}

} // namespace

void kvuSketchFrame::SetOrigin(const double p[3]) {
    std::copy(p, p + 3, origin);
}
void kvuSketchFrame::SetXAxis(const double v[3]) {
    std::copy(v, v + 3, x);
}
void kvuSketchFrame::SetYAxis(const double v[3]) {
    std::copy(v, v + 3, y);
}
// The axis is stored as given, without normalizing. OnPlane and TopCorners use z as a unit normal,
// so the caller must pass one.
void kvuSketchFrame::SetZAxis(const double v[3]) {
    std::copy(v, v + 3, z);
}

Vector3d kvuScreenMapping::Unproject(double x, double y) const {
    Vector3d out;
    // OpenGL counts window y from the bottom, hence the flip: in a viewport 600 high, y = 10
    // becomes 590. Window depth 0 is the near end of the depth range.
    gluUnProject(x, viewport[3] - y, 0.0, modelview.data(), projection.data(), viewport, &out.x, &out.y, &out.z);
    return out;
}

QPointF kvuScreenMapping::Project(const Vector3d& p) const {
    double wx = 0, wy = 0, wz = 0;
    gluProject(p.x, p.y, p.z, modelview.data(), projection.data(), viewport, &wx, &wy, &wz);
    return QPointF(wx, viewport[3] - wy);
}

Vector3d kvuScreenMapping::OnPlane(const QPoint& window, const kvuSketchFrame& frame) const {
    return SketchOnPlane(Unproject(window.x(), window.y()), frame.origin, frame.z);
}

// Writes six doubles, the first point and then the second. When it returns 0 the caller's array is
// untouched.
int kvuLine::GetPoints(double* out) const {
    if (!m_defined || !out)
        return 0;
    const double values[6] = {m_points[0].x, m_points[0].y, m_points[0].z, m_points[1].x, m_points[1].y, m_points[1].z};
    std::copy(values, values + 6, out);
    return 1;
}

int kvuLine::SetPoints(const double* v) {
    if (!v)
        return 0;
    m_points[0] = {v[0], v[1], v[2]};
    m_points[1] = {v[3], v[4], v[5]};
    m_defined = 1;
    return 1;
}

int kvuLine::DefineFromScreen(const QPoint& first, const QPoint& second, const kvuSketchFrame& frame,
                              const kvuScreenMapping& mapping) {
    m_points[0] = mapping.OnPlane(first, frame);
    m_points[1] = mapping.OnPlane(second, frame);
    m_defined = 1;
    return 1;
}

void kvuLine::DrawRubberBand(QPainter& painter, const QPoint& point, const kvuSketchFrame&, const kvuScreenMapping&) {
    painter.drawLine(m_anchor, point);
}

void kvuLine::Render(int, const kvuMaterial& material, int names) {
    if (!m_defined)
        return;
    ApplyEntityMaterial(material);
    PushName(names);
    // The width has to be set before glBegin, because OpenGL rejects glLineWidth between glBegin
    // and glEnd.
    glLineWidth(m_highlighted ? 1.5f : 1.0f);
    glBegin(GL_LINES);
    SketchVertex(m_points[0]);
    SketchVertex(m_points[1]);
    glEnd();
    PopName(names);
}

int kvuRectangle::DefineFromScreen(const QPoint& a, const QPoint& b, const kvuSketchFrame& frame,
                                   const kvuScreenMapping& mapping) {
    // The corners run round the rectangle as it appears on the screen: (10,20) and (50,60) give
    // (10,20), (50,20), (50,60), (10,60). Each is taken to the plane separately, so on a tilted
    // plane the shape need not keep right angles.
    const QPoint corners[4] = {a, QPoint(b.x(), a.y()), b, QPoint(a.x(), b.y())};
    for (int i = 0; i < 4; ++i)
        m_points[i] = mapping.OnPlane(corners[i], frame);
    // Render draws an open line strip; repeating the first corner as the fifth point closes the
    // outline.
    m_points[4] = m_points[0];
    m_first = m_points[0];
    m_opposite = m_points[2];
    m_defined = 1;
    return 1;
}

void kvuRectangle::DrawRubberBand(QPainter& painter, const QPoint& point, const kvuSketchFrame&,
                                  const kvuScreenMapping&) {
    // A drag to the left or upwards gives a rectangle of negative size; normalizing swaps its
    // corners.
    painter.drawRect(QRect(m_anchor, point).normalized());
}

void kvuRectangle::Render(int, const kvuMaterial& material, int names) {
    if (!m_defined)
        return;
    ApplyEntityMaterial(material);
    PushName(names);
    glBegin(GL_LINE_STRIP);
    for (const Vector3d& p : m_points)
        SketchVertex(p);
    glEnd();
    PopName(names);
}

// Needs room for nine doubles, where a line or a box writes six.
int kvuCircle::GetPoints(double* out) const {
    if (!m_defined || !out)
        return 0;
    for (int i = 0; i < 3; ++i) {
        out[3 * i] = m_points[i].x;
        out[3 * i + 1] = m_points[i].y;
        out[3 * i + 2] = m_points[i].z;
    }
    return 1;
}

int kvuCircle::SetPoints(const double* v) {
    if (!v)
        return 0;
    for (int i = 0; i < 3; ++i)
        m_points[i] = {v[3 * i], v[3 * i + 1], v[3 * i + 2]};
    m_defined = 1;
    return 1;
}

void kvuCircle::DefineFromThreeScreenPoints(const QPoint points[3], const kvuSketchFrame& frame,
                                            const kvuScreenMapping& mapping) {
    for (int i = 0; i < 3; ++i)
        m_points[i] = mapping.OnPlane(points[i], frame);
    m_defined = 1;
}

void kvuCircle::DrawRubberBand(QPainter& painter, const QPoint& point, const kvuSketchFrame&, const kvuScreenMapping&) {
    painter.drawLine(m_anchor, point);
}

void kvuCircle::Render(int, const kvuMaterial& material, int names) {
    if (!m_defined)
        return;
    ApplyEntityMaterial(material);
    PushName(names);
    glLineWidth(m_highlighted ? 1.5f : 1.0f);
    // One line-segment primitive: the segment from the first to the second point shows.
    glBegin(GL_LINES);
    for (const Vector3d& p : m_points)
        SketchVertex(p);
    glEnd();
    PopName(names);
}

kvuBox::~kvuBox() {
    delete m_base;
}

// Clearing the pointer keeps the destructor from deleting the rectangle a second time.
void kvuBox::DeleteChildren() {
    delete m_base;
    m_base = nullptr;
}

int kvuBox::GetPoints(double* out) const {
    if (!m_defined || !out)
        return 0;
    // The extremes are searched over all eight corners because SetPoints keeps the order it is
    // given: x values 5 and 2 come back as 2 and 5.
    Vector3d lo = m_corners[0], hi = m_corners[0];
    for (const Vector3d& c : m_corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
    }
    const double values[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
    std::copy(values, values + 6, out);
    return 1;
}

int kvuBox::SetPoints(const double* v) {
    if (!v)
        return 0;
    const double x0 = v[0], y0 = v[1], z0 = v[2], x1 = v[3], y1 = v[4], z1 = v[5];
    const Vector3d bottom[4] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}};
    for (int i = 0; i < 4; ++i) {
        m_corners[i] = bottom[i];
        // Corner 4 + i stands over corner i. Render relies on this pairing for the four side
        // edges, and on the order round each face for its loop.
        m_corners[4 + i] = {bottom[i].x, bottom[i].y, z1};
    }
    m_mid = Scale(Add(m_corners[0], m_corners[1]), 0.5);
    m_defined = 1;
    return 1;
}

// Finds the top face for a cursor position without changing the box, so a band can be redrawn at
// will. It reads the bottom corners and m_mid, which must be set first.
std::array<Vector3d, 4> kvuBox::TopCorners(const QPoint& point, const kvuSketchFrame& frame,
                                           const kvuScreenMapping& mapping) const {
    const Vector3d p = mapping.Unproject(point.x(), point.y());
    // The unprojected step of one pixel to the right gives the screen's horizontal direction in
    // world space.
    Vector3d d = Subtract(mapping.Unproject(point.x() + 1, point.y()), p);
    Normalize(d);
    const double pd[3] = {p.x, p.y, p.z}, dd[3] = {d.x, d.y, d.z};
    // Moves m_mid along that direction until it is level with the cursor. With m_mid (0,0,0),
    // cursor point (4,3,0) and direction (1,0,0), the result is (4,0,0).
    const Vector3d h = SketchOnPlane(m_mid, pd, dd);
    const double hh[3] = {h.x, h.y, h.z};
    std::array<Vector3d, 4> top;
    for (int i = 0; i < 4; ++i)
        top[static_cast<std::size_t>(i)] = SketchOnPlane(m_corners[i], hh, frame.z);
    return top;
}

void kvuBox::BeginRubberBand(const QPoint& point, const kvuSketchFrame&, const kvuScreenMapping&) {
    m_anchor = point;
    if (!m_base)
        return;
    // Only the bottom four corners are taken; the top stays as it was until DefineFromScreen. A
    // box without a base keeps its present corners and middle.
    for (int i = 0; i < 4; ++i)
        m_corners[i] = m_base->m_points[i];
    m_mid = Scale(Add(m_corners[0], m_corners[1]), 0.5);
}

int kvuBox::DefineFromScreen(const QPoint&, const QPoint& second, const kvuSketchFrame& frame,
                             const kvuScreenMapping& mapping) {
    const std::array<Vector3d, 4> top = TopCorners(second, frame, mapping);
    for (int i = 0; i < 4; ++i)
        m_corners[4 + i] = top[static_cast<std::size_t>(i)];
    m_defined = 1;
    return 1;
}

void kvuBox::DrawRubberBand(QPainter& painter, const QPoint& point, const kvuSketchFrame& frame,
                            const kvuScreenMapping& mapping) {
    const std::array<Vector3d, 4> top = TopCorners(point, frame, mapping);
    for (int i = 0; i < 4; ++i) {
        const QPointF a = mapping.Project(top[static_cast<std::size_t>(i)]);
        const QPointF b = mapping.Project(top[static_cast<std::size_t>((i + 1) % 4)]);
        painter.drawLine(a, b);
        // The side edge from the top corner down to its bottom corner.
        painter.drawLine(a, mapping.Project(m_corners[i]));
    }
}

// The distance is measured along the line from centroid to corner, not per axis: on a cube, a
// distance of 3 shifts each coordinate by about 1.73.
void kvuBox::Grow(double distance) {
    Vector3d centre;
    for (const Vector3d& c : m_corners)
        centre = Add(centre, Scale(c, 1.0 / 8));
    for (Vector3d& c : m_corners) {
        Vector3d away = Subtract(c, centre);
        Normalize(away);
        c = Add(c, Scale(away, distance));
    }
}

void kvuBox::Render(int, const kvuMaterial& material, int names) {
    if (!m_defined)
        return;
    ApplyEntityMaterial(material);
    PushName(names);
    for (int face = 0; face < 2; ++face) {
        glBegin(GL_LINE_LOOP);
        for (int i = 0; i < 4; ++i)
            SketchVertex(m_corners[4 * face + i]);
        glEnd();
    }
    glBegin(GL_LINES);
    for (int i = 0; i < 4; ++i) {
        SketchVertex(m_corners[i]);
        SketchVertex(m_corners[4 + i]);
    }
    glEnd();
    PopName(names);
}

void kvuSketchPoint::Render(int, const kvuMaterial& material, int names) {
    if (!m_defined)
        return;
    ApplyEntityMaterial(material);
    PushName(names);
    const double s = m_crossHalfSize;
    const Vector3d& p = m_position;
    glBegin(GL_LINES);
    glVertex3d(p.x - s, p.y, p.z);
    glVertex3d(p.x + s, p.y, p.z);
    glVertex3d(p.x, p.y - s, p.z);
    glVertex3d(p.x, p.y + s, p.z);
    glVertex3d(p.x, p.y, p.z - s);
    glVertex3d(p.x, p.y, p.z + s);
    glEnd();
    if (m_sphereRadius > 0) {
        GLUquadric* quadric = gluNewQuadric();
        gluQuadricNormals(quadric, GLU_SMOOTH);
        glPushMatrix();
        // gluSphere draws around the origin, so the matrix is moved to the point and restored
        // afterwards. The sphere is drawn before PopName and so shares the cross's pick name.
        glTranslated(p.x, p.y, p.z);
        gluSphere(quadric, m_sphereRadius, 10, 10);
        glPopMatrix();
        gluDeleteQuadric(quadric);
    }
    PopName(names);
}

kvuSketch::~kvuSketch() {
    for (IKIVUEnt* m : m_members)
        delete static_cast<kvuContainer*>(m);
    // The base class destructor runs next; emptying the list leaves it no pointers to deleted
    // shapes.
    m_members.clear();
}

void kvuSketch::Render(int mode, const kvuMaterial& material, int names) {
    // Each shape is picked by itself, under its own name.
    const kvuMaterial& used = m_ownMaterial ? m_material : material;
    for (IKIVUEnt* m : m_members)
        static_cast<kvuContainer*>(m)->Render(mode, used, names);
}

IKIVUEnt* kvu3DSketch::CreateSketchEntity(int shape, const double* points) {
    const kvuMaterial& material = kvuScene::DefaultMaterial();
    kvuSketchEnt* made = nullptr;
    switch (shape) {
    case 101:
        made = new kvuLine(GetOwnerScene(), 0, material);
        break;
    case 103:
        made = new kvuCircle(GetOwnerScene(), 0, material);
        break;
    case 110:
        made = new kvuBox(GetOwnerScene(), nullptr, 0, material);
        break;
    default:
        return nullptr;
    }
    // The result is not checked: with null points the shape is still added and returned, but stays
    // undefined and draws nothing.
    made->SetPoints(points);
    // AddMembers takes an array of interface pointers, and the address of a kvuSketchEnt pointer
    // does not convert to one. From here the sketch owns the shape, so the caller must not delete
    // the returned pointer while it is a member.
    IKIVUEnt* member = made;
    AddMembers(1, &member);
    return made;
}
