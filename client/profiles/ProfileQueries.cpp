// The point, curve, edge and face queries of the profile builder, and its life cycle.
#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "geometry/QVIntersect3D.h"
#include "geometry/QVInterval.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/ProfileBuilder.h"
#include "profiles/QVFaceUtil.h"

namespace {

// Fixed coincidence tolerance of points and of dot products near 1, never scaled.
constexpr double kProfileQueryEps = 1e-8;
// Rows and points per row of the normal sampling across a co-edge.
constexpr int kFlatSamples = 8;

// The foot of p on the line through the point along the direction.
QVPosition ProjectOnAxis(const QVPosition& p, const QVPosition& axisPoint, const QVVector& axis) {
    // The axis is normalised first so that the dot product below is a length along it. With axis
    // (0,0,2) through the origin and p = (3,0,5) the dot product is 5 and the foot is (0,0,5); the
    // raw vector would give 10 times (0,0,2), a foot at height 20.
    const QVUnitVector u = normalise(axis);
    return axisPoint + u * ((p - axisPoint) % u);
}

}  // namespace

// Compares the feet of every pair of points on the axis and keeps the original points, not the
// feet, of the widest pair. first and second are read as well as written: with fewer than two
// points no pair is tried and the caller's values stay, though they may still be swapped.
int ProfileBuilder::ExtremePointsAlongAxis(int n, const QVPosition* points, const QVVector& axis,
                                           const QVPosition& axisPoint, QVPosition& first, QVPosition& second) const {
    if (!points) return 0;
    double best = -1.0;
    QVPosition firstFoot = ProjectOnAxis(first, axisPoint, axis);
    QVPosition secondFoot = ProjectOnAxis(second, axisPoint, axis);
    for (int j = 0; j < n; ++j) {
        const QVPosition fj = ProjectOnAxis(points[j], axisPoint, axis);
        for (int i = j + 1; i < n; ++i) {
            const QVPosition fi = ProjectOnAxis(points[i], axisPoint, axis);
            const double d = fj.distance(fi);
            // best starts at -1, so the first pair is taken even when its feet coincide. Later
            // pairs must be wider by more than QV_RESABS, so near ties keep the earlier pair.
            // Heights 9, 5, 1 give 4 for (9,5), then 8 for (9,1), and (5,1) is rejected.
            if (d > best + QV_RESABS) {
                best = d;
                first = points[j];
                second = points[i];
                firstFoot = fj;
                secondFoot = fi;
            }
        }
    }
    // The search order follows the array, not the axis. For heights 9, 5, 1 it ends with first at
    // 9 and second at 1, which runs against the axis, so the two are exchanged and second ends up
    // farther along it.
    if (parallel(secondFoot - firstFoot, axis) == -1) {
        const QVPosition t = first;
        first = second;
        second = t;
    }
    return 1;
}

// Builds a by solving a . v = 0 for one component and b as the cross product of v and a, so the
// three are mutually perpendicular. Neither result has unit length. A v with all components below
// QV_RESABS gives 0 and leaves both outputs alone.
int ProfileBuilder::PerpendicularVectors(const QVVector& v, QVVector* a, QVVector* b) const {
    if (!a || !b) return 0;
    int k = -1;
    for (int c = 0; c < 3 && k < 0; ++c) {
        if (std::fabs(v[c]) >= QV_RESABS) k = c;
    }
    if (k < 0) return 0;
    QVVector r(1.0, 1.0, 1.0);
    // Dividing by v[k] needs the pivot chosen above, the first component that is not near zero.
    // For v = (0,2,4), k is 1 and r[1] = -(4 + 0) / 2 = -2, so r = (1,-2,1) and v . r = -4 + 4 =
    // 0.
    r[k] = -(v[(k + 1) % 3] + v[(k + 2) % 3]) / v[k];
    *a = r;
    *b = v * r;
    return 1;
}

// The grid covers the face's parameter box: row i and point j sit at the centres of an 8 x 8
// division of the box, so that every sample is a point of the face's own range (the box edges of
// cones and spheres, where normals degenerate, are not sampled).
int ProfileBuilder::IsFaceFlatAcrossCoEdge(const QVCoEdge& coedge, const QVFace& F, const QVFace& G) const {
    // Null input answers 1, as does a face whose parameter box cannot be read, while a face
    // without a surface answers 0. A result of 1 therefore does not prove that any normals were
    // compared.
    if (coedge.IsNull() || F.IsNull() || G.IsNull()) return 1;
    const QVSurface surface = GetSurfaceOfFace(F);
    if (surface.IsNull()) return 0;
    double uLow = 0.0, uHigh = 0.0, vLow = 0.0, vHigh = 0.0;
    if (!GetFaceUVBox(F, uLow, uHigh, vLow, vHigh)) return 1;
    double mid[2] = {0.0, 0.0}, start[2] = {0.0, 0.0}, end[2] = {0.0, 0.0};
    surface.GetParam(coedge.GetMidPos(), mid);
    surface.GetParam(GetCoEdgeStartPos(coedge), start);
    surface.GetParam(GetCoEdgeEndPos(coedge), end);
    // The co-edge runs along v when u is the same at its start, middle and end. The middle is
    // needed because a closed co-edge has equal ends whichever way it runs. Everything else,
    // slanted co-edges included, is treated as running along u.
    const int alongV = std::fabs(mid[0] - start[0]) < QV_RESABS && std::fabs(mid[0] - end[0]) < QV_RESABS &&
                       std::fabs(start[0] - end[0]) < QV_RESABS;
    // Rows advance along the co-edge; the points of a row go across it.
    const double rowLow = alongV ? vLow : uLow;
    const double rowStep = ((alongV ? vHigh : uHigh) - rowLow) / kFlatSamples;
    const double acrossLow = alongV ? uLow : vLow;
    const double acrossStep = ((alongV ? uHigh : vHigh) - acrossLow) / kFlatSamples;
    for (int row = 0; row < kFlatSamples; ++row) {
        // The half step puts samples at cell centres: a range of 0 to 8 has step 1 and is sampled
        // at 0.5, 1.5 up to 7.5, never at its ends.
        const double r = rowLow + (row + 0.5) * rowStep;
        QVUnitVector reference;
        // Each row gets its own reference normal, so the face may bend from row to row along the
        // co-edge; only bending within a row, across the co-edge, makes the answer 0.
        int haveReference = 0;
        for (int k = 0; k < kFlatSamples; ++k) {
            const double a = acrossLow + (k + 0.5) * acrossStep;
            QVPosition point;
            QVUnitVector normal;
            if (!(alongV ? surface.Evaluate(a, r, point, normal) : surface.Evaluate(r, a, point, normal))) continue;
            // A null normal has no direction to compare and must not become the reference, or its
            // zero dot products would fail the whole row.
            if (normal.len() < 0.5) continue;
            if (!haveReference) {
                reference = normal;
                haveReference = 1;
                continue;
            }
            if (std::fabs((normal % reference) - 1.0) > QV_RESABS) return 0;
        }
    }
    return 1;
}

// Finds the centre where the perpendicular bisectors of the chords p1p2 and p2p3 meet. The outputs
// are written only after that intersection succeeds, so a return of 0 leaves them untouched.
int ProfileBuilder::CircleThroughThreePoints(const QVPosition& p1, const QVPosition& p2, const QVPosition& p3,
                                             QVPosition& centre, QVUnitVector& axis, double& radius) const {
    const QVUnitVector d1 = normalise(p2 - p1);
    const QVUnitVector d2 = normalise(p3 - p2);
    if (d1.len() < 0.5 || d2.len() < 0.5) return 0;  // two points coincide
    // Parallel or opposed chords mean the points lie on one line: no circle passes through them,
    // and the cross product below would give no plane normal.
    if (std::fabs(std::fabs(d1 % d2) - 1.0) <= kProfileQueryEps) return 0;
    const QVUnitVector n = normalise(d1 * d2);
    // Crossing the plane normal with a chord gives the bisector direction within the circle's
    // plane. For (1,0,0), (0,1,0), (-1,0,0) the bisectors start at (0.5,0.5,0) and (-0.5,0.5,0)
    // along (-1,-1,0) and (1,-1,0), before normalising, and meet at the origin, giving radius 1.
    const QVUnitVector b1 = normalise(n * d1);
    const QVUnitVector b2 = normalise(n * d2);
    const QVPosition m1 = (p1 + p2) / 2.0;
    const QVPosition m2 = (p2 + p3) / 2.0;
    QVPosition c;
    if (!QVIntersectLineLine(m1, m2, b1, b2, c)) return 0;
    centre = c;
    axis = normalise(normalise(m2 - c) * normalise(p2 - c));
    radius = (p2 - c).len();
    return 1;
}

// Adds to out without clearing it, leaving out P itself and null tags. Callers that need P among
// the results must add it themselves.
void ProfileBuilder::FindFacesOnSameSurface(const QVFace& P, const QVTagList& faces, QVTagList& out) const {
    if (P.IsNull() || faces.num_entry() == 0) return;
    for (int i = 0; i < faces.num_entry(); ++i) {
        const int f = faces[i];
        if (f == 0 || f == P.GetTag()) continue;
        if (AreFacesOnSameSurfaceEx(P, QVFace(f)) == 1) out.PushUnique(f);
    }
}

// Looks at the faces of P's body that lie on Q's surface, other than Q, and fails at the first
// that shares no edge with P. When there are none the answer is 1.
int ProfileBuilder::SameSurfaceFacesAdjacent(const QVFace& P, const QVFace& Q) const {
    QVTagList bodyFaces;
    GetBodyOfFace(P).GetAllFaces(bodyFaces);
    QVTagList onSurface;
    FindFacesOnSameSurface(Q, bodyFaces, onSurface);
    for (int i = 0; i < onSurface.num_entry(); ++i) {
        // P itself may lie on Q's surface; it is no other face that must meet it.
        if (onSurface[i] == P.GetTag()) continue;
        int convex = 0;
        if (GetSharedEdgeConvexity(P, QVFace(onSurface[i]), convex) == 0) return 0;
    }
    return 1;
}

int ProfileBuilder::FindFacesOfEdge(const QVTagList& faces, const QVEdge& edge, QVTagList& out) const {
    if (edge.IsNull() || faces.num_entry() == 0) return 0;
    for (int i = 0; i < faces.num_entry(); ++i) {
        QVTagList edges;
        GetFaceEdges(MILFace(faces[i]), edges);
        if (!edges.find(edge.GetTag())) continue;
        out.PushUnique(faces[i]);
        const int across = GetEdgeFirstCoEdge(edge).GetAdjacentFace().GetTag();
        if (across && faces.find(across)) out.PushUnique(across);
        return 1;
    }
    return 0;
}

// The first matching edge in list order wins. out is left as it was when no edge holds the point,
// so the caller should pass in a null edge to recognise a miss, as ClosedCurveDirection does.
void ProfileBuilder::FindEdgeAtPoint(const QVPosition& point, const QVTagList& edges, QVEdge& out) const {
    for (int i = 0; i < edges.num_entry(); ++i) {
        if (edges[i] && QVEdge(edges[i]).IsOnEdge(point) == 1) {
            out = QVEdge(edges[i]);
            return;
        }
    }
}

int ProfileBuilder::IsPointOnAnyFace(const QVPosition& point, const QVTagList& faces) const {
    for (int i = 0; i < faces.num_entry(); ++i) {
        if (faces[i] && IsPointOnFace(QVFace(faces[i]), point, 0) == 1) return 1;
    }
    return 0;
}

int ProfileBuilder::IsClosedCurve(const QVCurve& curve) const {
    if (curve.IsNull()) return 0;
    QVInterval range;
    if (!GetCurveInterval(curve, range)) return 0;
    return POSEQ(EvalCurveAt(curve, range.low()), EvalCurveAt(curve, range.high()), kProfileQueryEps) ? 1 : 0;
}

int ProfileBuilder::IsDegenerateCurveSpan(const QVCurve& curve, const QVPosition& a, const QVPosition& b) const {
    if (curve.IsNull()) return 0;
    QVInterval range;
    if (!GetCurveInterval(curve, range, &a, &b)) return 0;
    const double mid = range.mid_pt();
    // The midpoint equals both ends only when the interval has zero length. The comparison is
    // exact, so a very short but non-zero span is not degenerate.
    return mid == range.low() && mid == range.high() ? 1 : 0;
}

int ProfileBuilder::IsPointNearCurve(const QVCurve& curve, const QVPosition& point, double limit) const {
    if (curve.IsNull()) return 0;
    QVPosition closest;
    if (!GetClosestPointOnCurve(curve, point, closest, nullptr)) return 0;
    // Because of the added QV_RESABS, a limit of 0 still accepts a point that lies on the curve
    // within tolerance.
    return point.distance(closest) < limit + QV_RESABS ? 1 : 0;
}

// Fills circle only after all checks pass, so a return of 0 leaves it unchanged. Both radius
// fields receive the same value, and the reference direction points from the centre to the middle
// of the edge.
int ProfileBuilder::GetEdgeCircle(const QVEdge& edge, ProfileEdgeCircle& circle) const {
    if (edge.IsNull()) return 0;
    QVPosition centre;
    QVVector axis;
    double radius = 0.0;
    if (edge.GetCircleParams(centre, axis, radius) != 1 || radius <= kProfileQueryEps) return 0;
    const QVUnitVector unitAxis = normalise(axis);
    if (unitAxis.len() < 0.5) return 0;
    circle.centre = centre;
    circle.radius = radius;
    circle.second = radius;
    circle.axis = unitAxis;
    circle.reference = normalise(edge.GetMidPos() - centre);
    circle.kind = 1;
    return 1;
}

void ProfileBuilder::FindCoaxialCircularEdges(const QVEdge& edge, const QVTagList& faces, QVTagList& out) const {
    if (edge.IsNull() || faces.num_entry() == 0) return;
    ProfileEdgeCircle own;
    if (!GetEdgeCircle(edge, own)) return;
    for (int i = 0; i < faces.num_entry(); ++i) {
        QVTagList edges;
        GetFaceEdges(MILFace(faces[i]), edges);
        for (int k = 0; k < edges.num_entry(); ++k) {
            const int e = edges[k];
            if (e == 0 || e == edge.GetTag()) continue;
            ProfileEdgeCircle other;
            if (!GetEdgeCircle(QVEdge(e), other)) continue;
            // Equal radius is required as well as a common axis, so concentric edges of different
            // size are left out. An edge shared by two of the faces is met twice but stored once.
            if (std::fabs(other.radius - own.radius) > kProfileQueryEps) continue;
            if (IdenticalAxis(own.centre, own.axis, other.centre, other.axis, QV_RESABS)) out.PushUnique(e);
        }
    }
}

// Decides which way round a closed curve leads from A to B, using the faces at the circular edge
// through A as a guide. Every early return leaves code unchanged, so the caller must preset it.
void ProfileBuilder::ClosedCurveDirection(const QVFace& recordFace, const QVEdge& startEdge, const QVCurve& W,
                                          const QVPosition& A, const QVPosition& B, int& code) const {
    if (recordFace.IsNull() || !IsClosedCurve(W)) return;
    QVTagList bodyFaces;
    GetBodyOfFace(recordFace).GetAllFaces(bodyFaces);
    QVTagList sameSurface;
    FindFacesOnSameSurface(recordFace, bodyFaces, sameSurface);
    QVTagList coaxial;
    FindCoaxialCircularEdges(startEdge, sameSurface, coaxial);
    QVEdge throughA;
    FindEdgeAtPoint(A, coaxial, throughA);
    QVTagList holders;
    // throughA is still null when no coaxial edge passes through A; FindFacesOfEdge then returns 0
    // and no direction is chosen.
    if (!FindFacesOfEdge(sameSurface, throughA, holders)) return;
    double tA = 0.0, tB = 0.0;
    if (!GetCurveParamAt(W, A, &tA) || !GetCurveParamAt(W, B, &tB)) return;
    const QVPosition G = EvalCurveAt(W, (tA + tB) / 2.0);
    const int onHolder = IsPointOnAnyFace(G, holders);
    // G lies halfway between the two parameters, so it tests the arc that does not cross the
    // curve's seam. With tA = 1 and tB = 5, G is at 3: on a holder face the code is 1, off them 2.
    // With tA and tB exchanged the same G gives the opposite codes.
    code = (onHolder && tB > tA) || (!onHolder && tB <= tA) ? 1 : 2;
}

// Collects the co-edges each face shares with the set and requires all of them to be convex. The
// reference direction is the chord of P's first common co-edge, and it is enough that either
// face's direction is parallel to it, in either sense.
int ProfileBuilder::FacesAlignedAlongCommonEdge(const QVFace& P, const QVFace& Q, const AQVList<int>& faces) const {
    QVFaceUtil util;
    QVTagList ep, eq;
    util.CollectCommonEdgesWithFace(P.GetTag(), faces, ep);
    util.CollectCommonEdgesWithFace(Q.GetTag(), faces, eq);
    if (ep.num_entry() == 0 || eq.num_entry() == 0) return 0;
    const QVCoEdge first(ep[0]);
    const QVUnitVector d = normalise(GetCoEdgeEndPos(first) - GetCoEdgeStartPos(first));
    const GeomUtil geom;
    if (!geom.AllCoEdgesConvex(ep) || !geom.AllCoEdgesConvex(eq)) return 0;
    QVUnitVector dp, dq;
    int freeForm = 0;
    // GetFaceDirection gives a plane's normal or an axis, so a free-form P or Q ends the test with
    // 0.
    if (!util.GetFaceDirection(P.GetTag(), dp, freeForm) || !util.GetFaceDirection(Q.GetTag(), dq, freeForm)) return 0;
    return parallel(d, dp) != 0 || parallel(d, dq) != 0 ? 1 : 0;
}
