// Tangent trimming of open profile ends on cylinders and cones: tangent points between circles and
// points in the section plane, and the move of a straight piece's end onto the tangent point that
// lies on the face's edge.
#include <cmath>

#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/MILFace.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

// Largest difference at which two coordinates count as equal in PositionsShareCoordinate.
constexpr double kShareEps = 1e-8;

// The section plane as point and normal, kept together so that the trims can bring centres, ends
// and tangent points into one plane before comparing them.
struct TrimPlane {
    QVPosition point;
    QVUnitVector normal;
    QVPosition Project(const QVPosition& p) const { return p.project_on_plane(point, normal); }
};

int TrimPlaneOf(const QVSurface& plane, TrimPlane& out) {
    if (plane.IsNull()) return 0;
    return GetPlaneSurfaceParams(plane, out.point, out.normal) ? 1 : 0;
}

// The half angle is read but dropped, so a cone is handled as the circle given by its centre and
// radius. Both a clean status and the value 1 are needed; on 0 the outputs must not be used.
int TrimConeOf(const QVFace& face, SectionCircle& circle, QVUnitVector& axis) {
    double halfAngle = 0.0;
    const MILResult<int> cone = face.GetConeParams(circle.centre, circle.radius, halfAngle, axis);
    return cone.GetStatus() == 0 && cone.GetValue() == 1 ? 1 : 0;
}

// Turns v in the plane of coordinate axes a and b and leaves the third coordinate alone. With a =
// 0, b = 1 and a quarter turn, (1, 0, z) becomes (0, 1, z).
void RotateInPlane(QVVector& v, int a, int b, double angle) {
    double c[3] = {v.x(), v.y(), v.z()};
    // Both old values are saved first because each new coordinate needs the two of them.
    const double ca = c[a], cb = c[b];
    c[a] = ca * std::cos(angle) - cb * std::sin(angle);
    c[b] = ca * std::sin(angle) + cb * std::cos(angle);
    v = QVVector(c[0], c[1], c[2]);
}

}  // namespace

// Appends exactly two points, whatever the position of p. The direction from p to the centre is
// turned by plus and minus the tangent angle and cut to the tangent length. The circle's axis is
// not known here, so the turning plane comes from the direction alone and the result is meant for
// a circle and point in one coordinate plane.
void ProfileBuilder::CircleTangentPointsFromPoint(const SectionCircle& circle, const QVPosition& p,
                                                  std::vector<QVPosition>& points) const {
    const QVVector v = circle.centre - p;
    const double vx = std::fabs(v.x()), vy = std::fabs(v.y()), vz = std::fabs(v.z());
    int a = 0, b = 1;
    // The coordinate in which v is smallest is left out of the rotation. For v = (3, 4, 0) that is
    // z, which leaves axes 0 and 1. The tests run in order, and on a tie the later one wins.
    if (vz < vx + QV_RESABS && vz < vy + QV_RESABS) a = 0, b = 1;
    if (vy < vx + QV_RESABS && vy < vz + QV_RESABS) a = 0, b = 2;
    if (vx < vy + QV_RESABS && vx < vz + QV_RESABS) a = 1, b = 2;
    const double d = p.distance(circle.centre);
    const double r = std::fabs(circle.radius);
    // This branch also keeps the square root and the arcsine below within their ranges, since d >
    // r holds after it.
    if (d <= r) {
        // No tangent from on or inside the circle: its nearest point stands for both tangent
        // points (the point itself on the circle, where both tangents meet it).
        const QVPosition nearest = d > 0.0 ? circle.centre + (r / d) * (p - circle.centre) : p;
        points.push_back(nearest);
        points.push_back(nearest);
        return;
    }
    // Point, centre and tangent point form a right angle at the tangent point. With d = 5 and r =
    // 3 the tangent length is 4 and the angle at p is asin(0.6), about 36.9 degrees.
    const double length = std::sqrt(d * d - r * r);
    const double alpha = std::asin(r / d);
    for (const double angle : {alpha, -alpha}) {
        QVVector w = v;
        RotateInPlane(w, a, b, angle);
        const double wl = w.len();
        points.push_back(wl > 0.0 ? p + (length / wl) * w : p);
    }
}

// Appends four points in a fixed order: two on a, seen from the centre of b, then two on b, seen
// from the centre of a. TrimSegmentToCommonTangent relies on the first pair lying on its first
// circle.
void ProfileBuilder::CircleCircleTangentPoints(const SectionCircle& a, const SectionCircle& b,
                                               std::vector<QVPosition>& points) const {
    CircleTangentPointsFromPoint(a, b.centre, points);
    CircleTangentPointsFromPoint(b, a.centre, points);
}

// One matching coordinate is enough: (1, 2, 3) and (4, 2, 9) share y and give 1.
int ProfileBuilder::PositionsShareCoordinate(const QVPosition& a, const QVPosition& b) const {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) <= kShareEps) return 1;
    return 0;
}

// Looks for the edge of the face whose ends are a and b, in either order. The points are first
// moved to their closest positions on the face. When 0 is returned, edge is unchanged.
int ProfileBuilder::FindFaceEdgeBetweenPoints(const QVSurface& plane, const QVFace& face, const QVPosition& a,
                                              const QVPosition& b, QVEdge& edge) const {
    if (face.IsNull()) return 0;
    QVTagList edges;
    face.GetEdges(edges);
    if (edges.num_entry() == 0) return 0;
    const QVPosition na = face.GetClosestPointOn(a).GetValue();
    const QVPosition nb = face.GetClosestPointOn(b).GetValue();
    TrimPlane section;
    const int haveSection = TrimPlaneOf(plane, section);
    // The first pass compares the true edge ends; only if no edge fits does the second compare the
    // ends projected onto the section plane. A direct match therefore wins over a projected one,
    // whatever the order of the edges.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1 && !haveSection) break;
        for (int i = 0; i < edges.num_entry(); ++i) {
            QVPosition s, e;
            if (!GetEdgeEndPoints(QVEdge(edges[i]), &s, &e)) continue;
            if (pass == 1) {
                s = section.Project(s);
                e = section.Project(e);
            }
            if ((s == na && e == nb) || (s == nb && e == na)) {
                edge = QVEdge(edges[i]);
                return 1;
            }
        }
    }
    return 0;
}

// Intersects with the face's surface, not its trimmed area, so a crossing beyond the face's border
// still counts as a hit. A null edge gives 0, which callers read as not clear.
int ProfileBuilder::EdgeMissesFaceSurface(const QVEdge& edge, const QVFace& face) const {
    if (edge.IsNull()) return 0;
    const QVGeomUtil util;
    int count = 0;
    QVPosition* points = nullptr;
    util.SurfaceCurveXn(GetSurfaceOfFace(face), GetCurveOfEdge(edge), count, points);
    // The points are not needed, but the array belongs to this method once the intersection has
    // filled it; delete[] accepts null when there was none.
    delete[] points;
    return count == 0 ? 1 : 0;
}

// Finds the free end of the first segment. Its start is the answer unless another segment touches
// it, in which case the end is returned. If segment 0 runs from A to B and another begins at A,
// the result is B.
int ProfileBuilder::ProfileChainStartPoint(const QVSegmentList* profile, QVPosition& point) const {
    if (!profile || profile->GetCount() == 0 || !(*profile)[0]) return 0;
    const QVPosition s = SegmentStartPos((*profile)[0]);
    const QVPosition e = SegmentEndPos((*profile)[0]);
    point = s;
    for (int i = 1; i < profile->GetCount(); ++i) {
        const QVProfileSegment* other = (*profile)[i];
        if (other && (SegmentStartPos(other) == s || SegmentEndPos(other) == s)) {
            point = e;
            break;
        }
    }
    return 1;
}

// The order of the points decides when several lie on the edge, so the sequence in which the
// tangent points were appended matters.
int ProfileBuilder::FirstPointOnEdge(const QVEdge& edge, const std::vector<QVPosition>& points,
                                     QVPosition& point) const {
    for (const QVPosition& candidate : points) {
        if (edge.IsOnEdge(candidate) == 1) {
            point = candidate;
            return 1;
        }
    }
    return 0;
}

// Moves one end of the piece a-b on face r to a tangent point that lies on r's edge. The ends are
// written only after every test has passed, so a return of 0 leaves them as they were.
int ProfileBuilder::TrimSegmentToCommonTangent(const QVSurface& plane, const QVFace& r, const QVFace& s,
                                               QVPosition& a, QVPosition& b) const {
    TrimPlane section;
    if (r.IsNull() || s.IsNull() || !TrimPlaneOf(plane, section)) return 0;
    SectionCircle cr, cs;
    QVUnitVector ar, as;
    if (!TrimConeOf(r, cr, ar) || !TrimConeOf(s, cs, as)) return 0;
    if (!(ar == as)) {
        cr.centre = section.Project(cr.centre);
        cs.centre = section.Project(cs.centre);
    }
    // With no coordinate in common the method ends with 1 and untouched ends, so a result of 1
    // does not by itself mean that a point moved.
    if (!PositionsShareCoordinate(cr.centre, cs.centre)) return 1;
    QVEdge e;
    if (!FindFaceEdgeBetweenPoints(plane, r, a, b, e)) return 0;
    if (!EdgeMissesFaceSurface(e, s)) return 0;
    std::vector<QVPosition> tangents;
    CircleCircleTangentPoints(cr, cs, tangents);
    const QVPosition eStart = GetEdgeStartPos(e);
    // The edge may lie in a plane parallel to the section plane, and FirstPointOnEdge tests
    // against the real edge. The two points on r's circle are therefore moved to the edge's level
    // first; the pair on the other circle stays where it is.
    for (size_t i = 0; i < 2 && i < tangents.size(); ++i)
        tangents[i] = tangents[i].project_on_plane(eStart, -section.normal);
    QVPosition t;
    if (!FirstPointOnEdge(e, tangents, t)) return 0;
    const QVPosition pa = section.Project(a), pb = section.Project(b), pt = section.Project(t);
    // A tangent point on an existing end would change nothing or collapse the piece.
    if (pt == pa || pt == pb) return 0;
    a = pa;
    b = pb;
    // The end farther from the centre of s is replaced. If a is 2 away and b is 5, b moves to the
    // tangent point; at equal distances a moves.
    if (cs.centre.distance(b) > cs.centre.distance(a)) {
        b = pt;
    } else {
        a = pt;
    }
    return 1;
}

// The same trim with the free end of the profile chain in place of a second circle. Here the
// tangent points stay in the section plane and are tested against the edge from there. The ends
// are again written only on success.
int ProfileBuilder::TrimSegmentToTangentFromChainStart(const QVSurface& plane, const QVSegmentList* profile,
                                                       const QVFace& r, QVPosition& a, QVPosition& b) const {
    TrimPlane section;
    if (r.IsNull() || !profile || profile->GetCount() == 0 || !TrimPlaneOf(plane, section)) return 0;
    QVPosition p;
    if (!ProfileChainStartPoint(profile, p)) return 0;
    SectionCircle cr;
    QVUnitVector ar;
    if (!TrimConeOf(r, cr, ar)) return 0;
    cr.centre = section.Project(cr.centre);
    p = section.Project(p);
    std::vector<QVPosition> tangents;
    CircleTangentPointsFromPoint(cr, p, tangents);
    QVEdge e;
    QVPosition d;
    if (!FindFaceEdgeBetweenPoints(plane, r, a, b, e) || !FirstPointOnEdge(e, tangents, d)) return 0;
    const QVPosition pa = section.Project(a), pb = section.Project(b), pd = section.Project(d);
    if (pd == pa || pd == pb) return 0;
    a = pa;
    b = pb;
    // The end nearer to the chain's free end stays, and the farther one moves to the tangent
    // point.
    if (p.distance(b) > p.distance(a)) {
        b = pd;
    } else {
        a = pd;
    }
    return 1;
}

// Trims the profile's own first segment, seen from a given point p. The new ends are worked out in
// the locals c and d, and the segment is written only at the end, so a return of 0 leaves the
// profile unchanged.
int ProfileBuilder::TrimFirstSegmentToTangentFromPoint(const QVSurface& plane, QVSegmentList* profile,
                                                       const QVFace& r, const QVPosition& p) const {
    TrimPlane section;
    if (r.IsNull() || !profile || profile->GetCount() == 0 || !(*profile)[0] || !TrimPlaneOf(plane, section))
        return 0;
    SectionCircle cr;
    QVUnitVector ar;
    if (!TrimConeOf(r, cr, ar)) return 0;
    cr.centre = section.Project(cr.centre);
    const QVPosition pp = section.Project(p);
    std::vector<QVPosition> tangents;
    CircleTangentPointsFromPoint(cr, pp, tangents);
    QVProfileSegment* first = (*profile)[0];
    QVPosition c = SegmentStartPos(first), d = SegmentEndPos(first);
    QVEdge e;
    QVPosition t;
    if (!FindFaceEdgeBetweenPoints(plane, r, c, d, e) || !FirstPointOnEdge(e, tangents, t)) return 0;
    t = section.Project(t);
    if (pp.distance(d) > pp.distance(c)) {
        d = t;
    } else {
        c = t;
    }
    // A segment of no length is refused before anything is written.
    if (c == d) return 0;
    first->SetStartPos(c.get_coords());
    first->SetEndPos(d.get_coords());
    return 1;
}
