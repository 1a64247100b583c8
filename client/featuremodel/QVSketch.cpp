#include "featuremodel/QVSketch.h"

#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/CSimGeom.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "featuremodel/QVCurveUtil.h"

namespace {

constexpr double kExact = 1e-8;
constexpr int kPolylinePoints = 9;

// The parameter of the curve's point closest to p; 0 when the kernel finds none.
double ClosestParam(const QVCurve& curve, const QVPosition& p) {
    QVPosition closest;
    double t = 0.0;
    curve.GetClosestPoint(p, closest, &t);
    return t;
}

// Distance from p to the closest point of the curve.
double DistanceToCurve(const QVCurve& curve, const QVPosition& p) {
    QVPosition closest;
    double t = 0.0;
    curve.GetClosestPoint(p, closest, &t);
    return p.distance(closest);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entities.

QVSketchEntity::~QVSketchEntity() {
    if (m_curveTag != 0) {
        // A sketch made during recognition may hold curves of the working partition, which is
        // deleted with everything in it when the run ends: such a curve is gone already.
        QVCurve curve(m_curveTag);
        if (IsCurveEntityLive(curve))
            DeleteCurveEntity(curve);
    }
}

QVSketchPoint& QVSketchPoint::operator=(const QVSketchPoint& other) {
    if (this != &other) m_position = other.m_position;
    return *this;
}

QVSketchLine& QVSketchLine::operator=(const QVSketchLine& other) {
    if (this != &other) SetEnds(other.m_start, other.m_end);
    return *this;
}

void QVSketchLine::GetEnds(QVPosition& start, QVPosition& end) const {
    start = m_start;
    end = m_end;
}

void QVSketchLine::SetEnds(const QVPosition& start, const QVPosition& end) {
    m_start = start;
    m_end = end;
    SetStartPos(start);
    SetEndPos(end);
}

QVSketchCircle::QVSketchCircle(const QVPosition& centre, const QVPosition& start, const QVPosition& end,
                               const QVPosition& mid) {
    SetDefinition(centre, start, end, mid);
}

QVSketchCircle::QVSketchCircle(const QVSketchCircle& other)
    : QVSketchEntity(other), m_centre(other.m_centre), m_start(other.m_start), m_mid(other.m_mid),
      m_end(other.m_end) {}

QVSketchCircle& QVSketchCircle::operator=(const QVSketchCircle& other) {
    if (this != &other) SetDefinition(other.m_centre, other.m_start, other.m_end, other.m_mid);
    return *this;
}

void QVSketchCircle::GetDefinition(QVPosition& centre, QVPosition& start, QVPosition& end, QVPosition& mid) const {
    centre = m_centre;
    start = m_start;
    end = m_end;
    mid = m_mid;
}

void QVSketchCircle::SetDefinition(const QVPosition& centre, const QVPosition& start, const QVPosition& end,
                                   const QVPosition& mid) {
    m_centre = centre;
    m_start = start;
    m_end = end;
    m_mid = mid;
    SetStartPos(start);
    SetEndPos(end);
}

QVSketchEllipse::QVSketchEllipse(const QVPosition& centre, const QVPosition& major, const QVPosition& minor) {
    SetDefinition(centre, major, minor, major, major, minor);
}

QVSketchEllipse::QVSketchEllipse(const QVPosition& centre, const QVPosition& major, const QVPosition& minor,
                                 const QVPosition& start, const QVPosition& end, const QVPosition& mid) {
    SetDefinition(centre, major, minor, start, end, mid);
}

QVSketchEllipse::QVSketchEllipse(const QVSketchEllipse& other)
    : QVSketchEntity(other), m_centre(other.m_centre), m_major(other.m_major), m_minor(other.m_minor),
      m_start(other.m_start), m_end(other.m_end), m_mid(other.m_mid) {}

QVSketchEllipse& QVSketchEllipse::operator=(const QVSketchEllipse& other) {
    if (this != &other)
        SetDefinition(other.m_centre, other.m_major, other.m_minor, other.m_start, other.m_end, other.m_mid);
    return *this;
}

void QVSketchEllipse::GetDefinition(QVPosition& centre, QVPosition& major, QVPosition& minor, QVPosition& start,
                                    QVPosition& end, QVPosition& mid) const {
    centre = m_centre;
    major = m_major;
    minor = m_minor;
    start = m_start;
    end = m_end;
    mid = m_mid;
}

void QVSketchEllipse::SetDefinition(const QVPosition& centre, const QVPosition& major, const QVPosition& minor,
                                    const QVPosition& start, const QVPosition& end, const QVPosition& mid) {
    m_centre = centre;
    m_major = major;
    m_minor = minor;
    m_start = start;
    m_end = end;
    m_mid = mid;
    SetStartPos(start);
    SetEndPos(end);
}

QVSketchSpline::QVSketchSpline(const int* header, const double* knots, const double* vertices) {
    Assign(header, knots, vertices);
}

QVSketchSpline::QVSketchSpline(const int* header, const double* knots, const double* vertices,
                               const QVPosition& start, const QVPosition& end) {
    Assign(header, knots, vertices);
    SetStartPos(start);
    SetEndPos(end);
}

QVSketchSpline::QVSketchSpline(const QVSketchSpline& other) : QVSketchEntity(other) {
    Assign(other.m_header, other.m_knots, other.m_vertices);
}

QVSketchSpline& QVSketchSpline::operator=(const QVSketchSpline& other) {
    if (this != &other) {
        Free();
        Assign(other.m_header, other.m_knots, other.m_vertices);
    }
    return *this;
}

QVSketchSpline::~QVSketchSpline() { Free(); }

void QVSketchSpline::Free() {
    delete[] m_header;
    delete[] m_knots;
    delete[] m_vertices;
    m_header = nullptr;
    m_knots = nullptr;
    m_vertices = nullptr;
}

void QVSketchSpline::Assign(const int* header, const double* knots, const double* vertices) {
    if (!header) return;
    m_header = new int[4];
    std::copy(header, header + 4, m_header);
    const int nk = GetKnotCount();
    const int nv = GetVertexValueCount();
    if (knots && nk > 0) {
        m_knots = new double[nk];
        std::copy(knots, knots + nk, m_knots);
    }
    if (vertices && nv > 0) {
        m_vertices = new double[nv];
        std::copy(vertices, vertices + nv, m_vertices);
    }
}

int QVSketchSpline::GetKnotCount() const { return m_header ? m_header[1] + m_header[2] : 0; }

int QVSketchSpline::GetVertexValueCount() const { return m_header ? m_header[0] * m_header[2] : 0; }

int QVSketchSpline::GetData(int* header, double* knots, double* vertices) const {
    if (!m_header) return 0;
    if (header) std::copy(m_header, m_header + 4, header);
    if (knots && m_knots) std::copy(m_knots, m_knots + GetKnotCount(), knots);
    if (vertices && m_vertices) std::copy(m_vertices, m_vertices + GetVertexValueCount(), vertices);
    return GetVertexValueCount();
}

QVSketchUnknown::QVSketchUnknown(int count, const QVPosition* points) {
    if (count <= 0 || !points) return;
    m_count = count;
    m_points = new double[3 * count];
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k) m_points[3 * i + k] = points[i][k];
}

QVSketchUnknown::QVSketchUnknown(int count, const double* coordinates) { Assign(count, coordinates); }

QVSketchUnknown::QVSketchUnknown(const QVSketchUnknown& other) : QVSketchEntity(other) {
    Assign(other.m_count, other.m_points);
}

QVSketchUnknown& QVSketchUnknown::operator=(const QVSketchUnknown& other) {
    if (this != &other) {
        delete[] m_points;
        m_points = nullptr;
        m_count = 0;
        Assign(other.m_count, other.m_points);
    }
    return *this;
}

QVSketchUnknown::~QVSketchUnknown() { delete[] m_points; }

void QVSketchUnknown::Assign(int count, const double* coordinates) {
    if (count <= 0 || !coordinates) return;
    m_count = count;
    m_points = new double[3 * count];
    std::copy(coordinates, coordinates + 3 * count, m_points);
}

void QVSketchUnknown::GetPoints(double* coordinates) const {
    if (coordinates && m_points) std::copy(m_points, m_points + 3 * m_count, coordinates);
}

// ---------------------------------------------------------------------------------------------
// Sketch.

QVSketch::QVSketch(const QVSketch& other) { *this = other; }

QVSketch& QVSketch::operator=(const QVSketch& other) {
    if (this == &other) return *this;
    Clear();
    const int n = other.m_entities.GetCount();
    for (int i = 0; i < n; ++i) {
        const QVSketchEntity* source = other.m_entities[i];
        if (!source) continue;
        QVSketchEntity* clone = source->Clone();
        if (!clone) continue;
        clone->SetSketch(this);
        if (source->GetCurveTag() != 0) clone->SetCurveTag(QVCurve(source->GetCurveTag()).Copy().GetTag());
        clone->SetStartPos(source->GetStartPos());
        clone->SetEndPos(source->GetEndPos());
        m_entities.Add(clone);
    }
    m_origin = other.m_origin;
    m_normal = other.m_normal;
    m_transform = other.m_transform;
    return *this;
}

QVSketch::~QVSketch() { Clear(); }

void QVSketch::Clear() {
    const int n = m_entities.GetCount();
    for (int i = 0; i < n; ++i) delete m_entities[i];
    m_entities.RemoveAll();
    m_origin = QVPosition();
    m_normal = QVUnitVector();
    m_transform = QVTransf();
}

void QVSketch::SetPlane(const QVPosition& origin, const QVUnitVector& normal) {
    m_origin = origin;
    m_normal = normal;
}

void QVSketch::SetPlaneFromPoints(const QVPosition& p1, const QVPosition& p2, const QVPosition& p3) {
    m_origin = p1;
    m_normal = normalise((p2 - p1) * (p3 - p1));
}

int QVSketch::AddEntity(QVSketchEntity* entity) {
    if (!entity) return 0;
    m_entities.AddUnique(entity);
    entity->SetSketch(this);
    return 1;
}

int QVSketch::RemoveEntity(QVSketchEntity* entity) {
    if (entity && m_entities.Find(entity)) {
        m_entities.Remove(entity);
        delete entity;
    }
    return 1;
}

void QVSketch::GetEntities(AQVList<QVSketchEntity*>& list) const { list.AddAllUnique(m_entities); }

int QVSketch::AddCurve(const QVCurve& curve, const QVPosition& start, const QVPosition& end,
                       const QVPosition& mid, const QVCoEdge* coedge) {
    if (curve.IsNull()) return 0;
    const int kind = GetCurveKind(curve);
    QVSketchEntity* entity = nullptr;
    if (kind == MIL_CURVE_LINE) {
        entity = new QVSketchLine(start, end);
    } else if (kind == MIL_CURVE_CIRCLE) {
        QVPosition centre;
        QVVector axis;
        double radius = 0.0;
        curve.GetCircleParams(centre, axis, radius);
        entity = new QVSketchCircle(centre, start, end, mid);
    } else if (kind == MIL_CURVE_ELLIPSE) {
        QVPosition centre;
        double r1 = 0.0, r2 = 0.0;
        QVVector d1, d2;
        curve.GetEllipseParams(centre, r1, d1, r2, d2);
        entity = new QVSketchEllipse(centre, centre + normalise(d1) * r1, centre + normalise(d2) * r2, start, end,
                                     mid);
    } else if (kind >= MIL_CURVE_INTERSECTION && kind <= MIL_CURVE_FOREIGN) {
        const double t0 = ClosestParam(curve, start);
        const double t1 = ClosestParam(curve, end);
        QVCurve spline(curve.MakeBCurve(t0, t1).GetTag());
        if (spline.IsNull() && kind == MIL_CURVE_BCURVE) spline = curve.Copy();
        if (!spline.IsNull()) {
            int* header = nullptr;
            double* knots = nullptr;
            double* vertices = nullptr;
            if (spline.GetBCurveData(header, knots, vertices).GetStatus() == 0 && header)
                entity = new QVSketchSpline(header, knots, vertices, start, end);
            delete[] header;
            delete[] knots;
            delete[] vertices;
            DeleteCurveEntity(spline);
        }
        if (!entity) {
            if (coedge)
                entity = MakeSketchPolylineFromEdge(coedge->GetEdge(), kPolylinePoints, nullptr);
            else
                entity = MakeSketchPolylineFromCurve(curve, start, end, kPolylinePoints, nullptr);
        }
    } else {
        entity = MakeSketchPolylineFromCurve(curve, start, end, kPolylinePoints, nullptr);
    }
    if (!entity) return 0;
    entity->SetStartPos(start);
    entity->SetEndPos(end);
    entity->SetMidPos(mid);
    entity->SetCurveTag(curve.Copy().GetTag());
    return AddEntity(entity);
}

int QVSketch::AddCurveSpan(const QVCurve& curve, double t0, double t1) {
    const QVPosition start = EvalCurveAt(curve, t0);
    const QVPosition end = EvalCurveAt(curve, t1);
    const QVPosition mid = EvalCurveAt(curve, (t0 + t1) / 2.0);
    return AddCurve(curve, start, end, mid, nullptr);
}

int QVSketch::AddCoEdge(const QVCoEdge& coedge) {
    const QVEdge edge = coedge.GetEdge();
    const QVCurve curve(edge.GetCurve().GetTag());
    const QVPosition start = coedge.GetStartPos().GetValue();
    const QVPosition end = coedge.GetEndPos().GetValue();
    const QVPosition mid = coedge.GetMidPos();
    return AddCurve(curve, start, end, mid, &coedge);
}

int QVSketch::AddFaceBoundary(const QVFace& face) {
    for (MILLoop loop = face.GetFirstLoop(); !loop.IsNull(); loop = loop.GetNext()) {
        AqvLinkList<int> coedges;
        loop.GetCoEdges(coedges);
        for (int i = 0; i < coedges.num_entry(); ++i) AddCoEdge(QVCoEdge(coedges[i]));
    }
    return 1;
}

int QVSketch::AddSimplifiedCurve(const CSimGeomCurve* curve) {
    if (!curve) return 0;
    QVSketchEntity* entity = nullptr;
    switch (curve->GetType()) {
        case 1: {
            QVPosition point, start, end, mid;
            QVUnitVector direction;
            static_cast<const CSimGeomLinearCurve*>(curve)->GetParams(point, direction, start, end, mid);
            entity = new QVSketchLine(start, end);
            break;
        }
        case 2: {
            QVPosition centre, start, end, mid;
            QVVector radius;
            QVUnitVector axis;
            static_cast<const CSimGeomCircularCurve*>(curve)->GetParams(centre, radius, axis, start, end, mid);
            entity = new QVSketchCircle(centre, start, end, mid);
            break;
        }
        case 3: {
            QVPosition c, start, end, mid;
            QVVector m;
            QVUnitVector n;
            double ratio = 0.0;
            static_cast<const CSimGeomEllipticalCurve*>(curve)->GetParams(c, m, n, ratio, start, end, mid);
            const QVPosition major = c + m;
            const QVPosition minor = c + normalise(normalise(m) * n) * (m.len() * ratio);
            const double dot = std::clamp(normalise(m_normal) % normalise(n), -1.0, 1.0);
            if (dot == -1.0) std::swap(start, end);
            entity = new QVSketchEllipse(c, major, minor, start, end, mid);
            break;
        }
        default:
            return 0;
    }
    return AddEntity(entity);
}

int QVSketch::MakeEntityFromCurve(const QVCurve& curve, const QVPosition& start, const QVPosition& end,
                                  const QVPosition& mid, QVSketchEntity*& entity) {
    entity = nullptr;
    QVCurveUtil util;
    QVPosition point;
    QVUnitVector direction;
    if (util.FitLineToCurve(curve, point, direction)) {
        entity = new QVSketchLine(start, end);
        return 1;
    }
    QVPosition centre;
    QVUnitVector normal;
    double radius = 0.0;
    if (util.FitCircleToCurve(curve, centre, normal, radius)) {
        entity = new QVSketchCircle(centre, start, end, mid);
        return 1;
    }
    QVUnitVector major, minor;
    double r1 = 0.0, r2 = 0.0;
    const int fitted = util.FitEllipseToCurve(curve, centre, major, minor, r1, r2);
    if (fitted == 1) entity = new QVSketchEllipse(centre, centre + major * r1, centre + minor * r2, start, end, mid);
    return fitted;
}

int QVSketch::IsEqual(const QVSketch& other) const {
    const int n = m_entities.GetCount();
    const int m = other.m_entities.GetCount();
    if (n != m) return 0;
    if (parallel(m_normal, other.m_normal) == 0) return 0;
    auto same = [](const QVPosition& a, const QVPosition& b) { return POSEQ(a, b, kExact) != 0; };
    for (int i = 0; i < n; ++i) {
        const QVSketchEntity* a = m_entities[i];
        if (!a) continue;
        bool matched = false;
        for (int j = 0; j < m && !matched; ++j) {
            const QVSketchEntity* b = other.m_entities[j];
            if (!b || b->GetType() != a->GetType()) continue;
            switch (a->GetType()) {
                case 1:
                    matched = same(static_cast<const QVSketchPoint*>(a)->GetPosition(),
                                   static_cast<const QVSketchPoint*>(b)->GetPosition());
                    break;
                case 2: {
                    QVPosition s1, e1, s2, e2;
                    static_cast<const QVSketchLine*>(a)->GetEnds(s1, e1);
                    static_cast<const QVSketchLine*>(b)->GetEnds(s2, e2);
                    matched = same(s1, s2) && same(e1, e2);
                    break;
                }
                case 3: {
                    QVPosition p[4], q[4];
                    static_cast<const QVSketchCircle*>(a)->GetDefinition(p[0], p[1], p[2], p[3]);
                    static_cast<const QVSketchCircle*>(b)->GetDefinition(q[0], q[1], q[2], q[3]);
                    matched = same(p[0], q[0]) && same(p[1], q[1]) && same(p[2], q[2]) && same(p[3], q[3]);
                    break;
                }
                case 4: {
                    QVPosition p[6], q[6];
                    static_cast<const QVSketchEllipse*>(a)->GetDefinition(p[0], p[1], p[2], p[3], p[4], p[5]);
                    static_cast<const QVSketchEllipse*>(b)->GetDefinition(q[0], q[1], q[2], q[3], q[4], q[5]);
                    matched = true;
                    for (int k = 0; k < 6; ++k) matched = matched && same(p[k], q[k]);
                    break;
                }
                default:
                    // Splines and polylines are not compared: meeting one settles the test.
                    return 1;
            }
        }
        if (!matched) return 0;
    }
    return 1;
}

int QVSketch::IsCurveOnCircle(const QVCurve& curve, const QVSketchEntity* entity) const {
    if (!entity || entity->GetType() != 3) return 1;
    QVPosition c, start, end, mid;
    static_cast<const QVSketchCircle*>(entity)->GetDefinition(c, start, end, mid);
    const double radius = c.distance(start);
    QVInterval interval;
    GetCurveInterval(curve, interval);
    for (int i = 0; i <= 10; ++i) {
        const QVPosition p = EvalCurveAt(curve, interval.low() + i * (interval.high() - interval.low()) / 10.0);
        const QVPosition q = c + normalise(p - c) * radius;
        if (DistanceToCurve(curve, q) > 0.01 + kExact) return 0;
    }
    return 1;
}

int QVSketch::IsCurveOnEllipse(const QVCurve& curve, const QVSketchEntity* entity) const {
    if (!entity || entity->GetType() != 4) return 1;
    QVPosition c, major, minor, start, end, mid;
    static_cast<const QVSketchEllipse*>(entity)->GetDefinition(c, major, minor, start, end, mid);
    const QVVector U = major - c;
    const QVVector V = minor - c;
    QVInterval interval;
    GetCurveInterval(curve, interval);
    for (int i = 0; i <= 10; ++i) {
        const QVPosition p = EvalCurveAt(curve, interval.low() + i * (interval.high() - interval.low()) / 10.0);
        const QVUnitVector u = normalise(p - c);
        const double a = u % normalise(U);
        const double b = u % normalise(V);
        const QVPosition q = c + U * a + V * b;
        if (DistanceToCurve(curve, q) > 0.1 + kExact) return 0;
    }
    return 1;
}
