// Where a groove opens, whether its shoulders continue on one surface, along which direction its
// open top closes and where that closing line meets the groove's missing side.
#include <cmath>
#include <cstring>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVIntersect3D.h"
#include "geometry/QVPlanarIntersect.h"
#include "geometry/QVTolerance.h"
#include "millturn/grooves/AaqvContourRim.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/AaqvProfilePlane.h"
#include "modelutil/FaceComparisons.h"

namespace {

using aaqv::EdgeAfter;
using aaqv::EdgeBefore;
using aaqv::kFineTolerance;
using aaqv::OnTurningAxis;
using aaqv::PositionOf;

// Both ends come from the neighbouring entities in the profile chain, not from the coedge, so they
// follow the order of the run. The edge must be linked on that side.
QVPosition StartOf(const AaqvEdge* e) { return PositionOf(e->prev); }
QVPosition EndOf(const AaqvEdge* e) { return PositionOf(e->next); }
QVPosition MidOf(const AaqvEdge* e) { return e->coEdge.GetMidPos(); }

// Values strictly within t of each other.
bool Within(double a, double b, double t) { return b - t < a && a < b + t; }

// Only the two end points are compared, so an arc whose ends share the same x also counts as
// radial. A null edge gives false, which lets the callers pass a missing wall or bottom straight
// in.
bool Radial(const AaqvEdge* e) { return e && Within(StartOf(e).x(), EndOf(e).x(), QV_RESABS); }
bool Axial(const AaqvEdge* e) { return e && Within(StartOf(e).y(), EndOf(e).y(), QV_RESABS); }

bool EqualOrOpposite(const QVUnitVector& u, const QVUnitVector& w) { return u == w || u == -w; }

// The distance of a point from the line through P along the unit vector u.
double DistanceFromLine(const QVPosition& p, const QVPosition& P, const QVUnitVector& u) {
    return p.distance(p.project(P, u));
}

// Steps over one corner blend next to the groove: the preceding shoulder first, else the following.
void StepOverCornerBlend(AaqvEdge*& pe, AaqvEdge*& ne) {
    // At most one side moves. If the preceding edge is a blend with no edge before it, both stay
    // as they are. Both pointers must be non-null on entry.
    if (pe->isCornerBlend) {
        if (AaqvEdge* before = EdgeBefore(pe)) pe = before;
    } else if (ne->isCornerBlend) {
        if (AaqvEdge* after = EdgeAfter(ne)) ne = after;
    }
}

}  // namespace

// Takes the normal of the face beside the bottom edge if there is one, else derives the direction
// from the wall tangents. Returns 0 and leaves m_openingDirection as it was when the bottom gives
// no answer and a wall is missing.
int AaqvFeature::ComputeOpeningDirection() {
    if (const AaqvEdge* b = GetEdge(m_bottomIndex)) {
        const QVPosition m = MidOf(b);
        const QVFace f = b->GetAdjacentFace();
        if (!f.IsNull()) {
            const MILResult<QVPosition> closest = f.GetClosestPointOn(m);
            // The normal is taken only if the bottom's midpoint lies on the face to within 1e-6;
            // otherwise the walls decide.
            if (closest.GetStatus() == MIL_OK && closest.GetValue().distance(m) < 1e-6) {
                m_openingDirection = f.GetNormalAtPos(m);
                return 1;
            }
        }
    }
    const AaqvEdge* a = GetEdge(m_firstWallIndex);
    const AaqvEdge* c = GetEdge(m_lastWallIndex);
    if (!a || !c) return 0;
    const QVUnitVector a1 = a->GetProfileTangentAt(a->coEdge.GetStartPos().GetValue());
    const QVUnitVector a2 = a->GetProfileTangentAt(a->coEdge.GetEndPos().GetValue());
    const QVUnitVector c1 = c->GetProfileTangentAt(c->coEdge.GetStartPos().GetValue());
    const QVUnitVector c2 = c->GetProfileTangentAt(c->coEdge.GetEndPos().GetValue());
    QVUnitVector u, w;
    // One edge serves as both walls, so its own start and end tangents stand for going in and
    // coming out.
    if (m_firstWallIndex == m_lastWallIndex) {
        u = a1;
        w = c2;
    } else {
        // Adding the unit tangents at both ends gives a mean direction, which for a straight wall
        // is the wall's own direction.
        u = normalise(a1 + a2);
        w = normalise(c1 + c2);
    }
    // Going in along (0, -1) and coming out along (0, 1) gives (0, 2), so the groove opens along
    // (0, 1).
    m_openingDirection = normalise(w - u);
    return 1;
}

// Returns 1 when the two shoulders do not continue each other, 0 when they do. The answer is kept
// after the first successful evaluation, so edges changed later do not alter it, and a contour
// groove's m_rimOnArcApex is not worked out again through this call.
int AaqvFeature::HasSeparateWalls() {
    if (m_separateWallsKnown) return m_separateWalls;
    if (IsContourGroove()) {
        m_separateWalls = ContourEndsCheck() ? 1 : 0;
        m_separateWallsKnown = 1;
        return m_separateWalls;
    }
    AaqvEdge* pe = PrecedingEdge();
    AaqvEdge* ne = FollowingEdge();
    // This 0 is not remembered, so a later call tries again once the neighbours exist.
    if (!pe || !ne) return 0;
    const QVFace before = pe->GetAdjacentFace(), after = ne->GetAdjacentFace();
    int same = !before.IsNull() && !after.IsNull() && AreFacesOnSameSurface(before, after) ? 1 : 0;
    // A V groove gets a second chance when its faces differ or are missing: the shoulders still
    // count as one if the tangent line at one inner end passes through the other inner end.
    if (!same && IsVGroove()) {
        // EndOf and StartOf below read these two neighbours, so they are checked first.
        if (!pe->next || !pe->next->IsKind(2) || !ne->prev || !ne->prev->IsKind(2)) return 0;
        const QVPosition b = EndOf(pe), c = StartOf(ne);
        const QVUnitVector alongNe = ne->GetProfileTangentAt(c);
        const QVUnitVector alongPe = pe->GetProfileTangentAt(b);
        // With b = (0, 10), c = (5, 10) and alongNe = (1, 0), b projects onto itself, so same
        // becomes 1 and the method returns 0.
        if (b.project(c, alongNe) == b || c.project(b, alongPe) == c) same = 1;
    }
    m_separateWalls = same ? 0 : 1;
    m_separateWallsKnown = 1;
    return m_separateWalls;
}

// Compares the rim points at the two ends of a contour run; non-zero means that they do not match.
// The flag m_rimOnArcApex is cleared before the early returns, so a stale value cannot reach
// ComputeClosingPoint from an earlier check.
int AaqvFeature::ContourEndsCheck() {
    m_rimOnArcApex = 0;
    if (!IsContourGroove()) return 0;
    const AaqvEdge* first = GetEdge(0);
    const AaqvEdge* last = GetEdge(m_edgeCount - 1);
    if (!first || !last) return 0;
    if (first->curveType != 1 && last->curveType != 1) return 0;
    QVPosition P1, P2;
    // A straight end supplies its outer end vertex. An arc has its rim point looked up, and if
    // none is found the ends count as matching.
    if (first->curveType != 1)
        P1 = StartOf(first);
    else if (!GetContourRimPoint(this, first, P1))
        return 0;
    if (last->curveType != 1)
        P2 = EndOf(last);
    else if (!GetContourRimPoint(this, last, P2))
        return 0;
    const QVPosition b = OnTurningAxis(P1), c = OnTurningAxis(P2);
    const double r1 = (P1 - b).len(), r2 = (P2 - c).len();
    // Names starting with OD or ID compare the distances from the turning axis. For equal radii
    // the apex check has the last word.
    if (std::strncmp(m_name, "OD", 2) == 0 || std::strncmp(m_name, "ID", 2) == 0) {
        if (Within(r1, r2, kFineTolerance)) return CheckContourRimApex(this, last, first, r2, r1);
        return 1;
    }
    // Under other names the feet on the turning axis are compared, that is, the positions along
    // the axis and not the radii.
    return POSEQ(b, c, kFineTolerance) ? 0 : 1;
}

// The code returned tells ComputeClosingPoint how to close the open top: 0 along x, 1 along y, 2
// along a shoulder's tangent, 3 at the end vertex without a ray. Code 4, which comes from
// ClassifyVGroove, has no ray either and ends at the same vertex.
int AaqvFeature::ClassifyOrientation() {
    if (IsVGroove()) return ClassifyVGroove();
    if (IsOpenGenericGroove()) return ClassifyShoulders();
    const AaqvEdge* a = GetEdge(m_firstWallIndex);
    const AaqvEdge* c = GetEdge(m_lastWallIndex);
    const AaqvEdge* b = GetEdge(m_bottomIndex);
    // The order of these four tests decides mixed cases: two radial walls win over a radial
    // bottom, and an axial bottom wins over axial walls.
    if (Radial(a) && Radial(c)) return 0;
    if (b && Axial(b)) return 0;
    if (Axial(a) && Axial(c)) return 1;
    if (b && Radial(b)) return 1;
    if (!m_parallelWalls) return 0;
    AaqvEdge* pe = PrecedingEdge();
    AaqvEdge* ne = FollowingEdge();
    if (!pe || !ne) return 0;
    const QVUnitVector u = pe->GetProfileTangentAt(EndOf(pe));
    const QVUnitVector w = ne->GetProfileTangentAt(StartOf(ne));
    // A dot product of 1 means that both shoulders run in the same sense. Opposite directions give
    // -1 and go on to the tests below.
    if (Within(u % w, 1.0, QV_RESABS)) return 2;
    const int s = HasSeparateWalls();
    if (pe->curveType != 0 || ne->curveType != 0) return s == 0 ? 3 : 0;
    StepOverCornerBlend(pe, ne);
    const QVUnitVector up = normalise(EndOf(pe) - StartOf(pe));
    const QVUnitVector wn = normalise(EndOf(ne) - StartOf(ne));
    if (!EqualOrOpposite(up, wn)) return 3;
    // Parallel shoulders on one line close at the end vertex; parallel but offset ones fall
    // through to 0.
    if (Within(DistanceFromLine(MidOf(pe), MidOf(ne), wn), 0.0, QV_RESABS)) return 3;
    return 0;
}

// Extends the shoulder opposite the virtual side and asks whether that line meets the side: 2 if
// it does, 3 if not or if the shoulders are curved or missing.
int AaqvFeature::ClassifyShoulders() {
    AaqvEdge* pe = PrecedingEdge();
    AaqvEdge* ne = FollowingEdge();
    if (!pe || !ne || pe->curveType != 0 || ne->curveType != 0) return 3;
    const AaqvEdge* v = GetEdge(m_virtualSideIndex);
    // Without a virtual side there is nothing for the shoulder line to meet.
    if (!v) return 3;
    QVPosition p;
    QVUnitVector u;
    // When the virtual side stands in for the first wall, the line comes from the shoulder after
    // the groove; for the last wall it comes from the one before.
    if (GetEdge(m_firstWallIndex) == v) {
        p = StartOf(ne);
        u = normalise(EndOf(ne) - StartOf(ne));
    } else if (GetEdge(m_lastWallIndex) == v) {
        p = StartOf(pe);
        u = normalise(EndOf(pe) - StartOf(pe));
    }
    int hit = 0;
    if (v->curveType == 1) {
        QVPosition K;
        QVVector axis;
        double r = 0.0;
        const QVEdge edge = v->coEdge.GetEdge();
        if (!edge.IsNull() && edge.GetCircleParams(K, axis, r)) {
            int count = 0;
            QVPosition* points = nullptr;
            // The full circle is tested, not just the arc, and only the fact of a hit is used.
            hit = QVIntersectLineCircle(p, u, K, r, count, points);
            if (hit && points) points->RemovePositions();
        }
    } else if (v->curveType == 0) {
        QVPosition X;
        hit = QVIntersectLineLine(p, MidOf(v), u, v->coEdge.GetMidTangent(), X);
    }
    return hit ? 2 : 3;
}

// Returns 0, 3 or 4, judged by where the lines of the two shoulders meet. HasSeparateWalls is
// asked first because its answer settles the curved and missing shoulders as well.
int AaqvFeature::ClassifyVGroove() {
    const int s = HasSeparateWalls();
    AaqvEdge* pe = PrecedingEdge();
    AaqvEdge* ne = FollowingEdge();
    if (!pe || !ne || pe->curveType != 0 || ne->curveType != 0) return s == 1 ? 0 : 3;
    StepOverCornerBlend(pe, ne);
    const QVPosition a = StartOf(pe), g0 = EndOf(pe), bS = StartOf(ne), bE = EndOf(ne);
    const QVUnitVector u = normalise(g0 - a), w = normalise(bE - bS);
    // Shoulders along x at y = 10 and y = 12 are 2 apart and give 0; both at y = 10 they share a
    // line and give 3.
    if (EqualOrOpposite(u, w)) return DistanceFromLine(MidOf(pe), MidOf(ne), w) > QV_RESABS ? 0 : 3;
    QVPosition e;
    if (!QVIntersectLineLine(a, bS, u, w, e)) return 3;
    if (s == 1) return 0;
    // g, h and l are the feet on the turning axis of the two inner shoulder ends and of the
    // meeting point e; rg, rh and re are their radii.
    const QVPosition g = OnTurningAxis(g0), h = OnTurningAxis(bS), l = OnTurningAxis(e);
    const double rg = (g0 - g).len(), rh = (bS - h).len(), re = (e - l).len();
    const QVUnitVector o = normalise(l - g), t = normalise(l - h), k = normalise(bS - h);
    const bool od = std::strcmp(m_name, "OD V Groove") == 0;
    const bool id = std::strcmp(m_name, "ID V Groove") == 0;
    // A null o means that e stands over the same axis point as g0. With rg = 20 and re = 18, an OD
    // groove stops here with 3; an ID groove does so when re is the larger.
    if (o == QVNullVector && ((od && re < rg - kFineTolerance) || (id && re > rg + kFineTolerance))) return 3;
    if (k == QVNullVector && ((od && re < rh - kFineTolerance) || (id && re > rh + kFineTolerance))) return 3;
    // Equal directions put l outside the span between g and h. With feet at 0 and 10 along the
    // axis, l at 4 goes on, while l at 14 returns 3.
    if (o == t) return 3;
    // The meeting point must lie on the same side of the turning axis as the shoulder end.
    if (!(normalise(g0 - g) == normalise(e - l))) return 3;
    const AaqvEdge* first = GetEdge(0);
    if (!first) return 3;
    // The outline runs from one inner shoulder end over the end of edge 0 to the other, then back
    // along the axis, enclosing the area between groove and axis.
    const QVPosition outline[5] = {g0, EndOf(first), bS, h, g};
    const int kinds[5] = {0, 0, 0, 0, 0};
    QVModelOps ops;
    QVBody sheet = ops.MakeSheetFromProfile(5, outline, QVUnitVector(0.0, 0.0, 1.0), kinds, nullptr, nullptr);
    if (sheet.IsNull()) return 3;
    int answer = 3;
    const QVFace face = sheet.GetFirstFace();
    if (!face.IsNull()) {
        const MILResult<QVPosition> closest = face.GetClosestPointOn(e);
        if (closest.GetStatus() == MIL_OK) {
            // A distance above the tolerance means that e lies outside the sheet. That gives 4 for
            // OD, while ID needs e inside it; other names keep 3.
            const bool differs = e.distance(closest.GetValue()) > kFineTolerance;
            if ((od && differs) || (id && !differs)) answer = 4;
        }
    }
    // The temporary sheet is deleted here, which is why the checks above set answer and do not
    // return early.
    sheet.DeleteBody();
    return answer;
}

// Returns 1 if the segment from p to r meets the run anywhere but at p or r. The test is planar:
// coordinates are scaled by 1000 for the intersection routines and z is ignored.
int AaqvFeature::ClosingSegmentCrossesRun(const QVPosition& p, const QVPosition& r) const {
    const double s1[2] = {p.x() * 1000.0, p.y() * 1000.0};
    const double s2[2] = {r.x() * 1000.0, r.y() * 1000.0};
    // Scales a hit back before comparing, so (5000, 10000) becomes (5, 10, 0). Since z is set to
    // 0, p and r must lie in that plane to match.
    const auto atEnds = [&](const double* point) {
        const QVPosition q(point[0] * 0.001, point[1] * 0.001, 0.0);
        return q == p || q == r;
    };
    for (int i = 0; i < m_edgeCount; ++i) {
        const AaqvEdge* edge = GetEdge(i);
        if (!edge) continue;
        int count = 0;
        double points[4] = {0, 0, 0, 0};
        if (edge->GetKind() == 3) {
            const QVPosition a = edge->coEdge.GetStartPos().GetValue(), b = edge->coEdge.GetEndPos().GetValue();
            const double b1[2] = {a.x() * 1000.0, a.y() * 1000.0}, b2[2] = {b.x() * 1000.0, b.y() * 1000.0};
            const int code = LineLineXn(s1, s2, b1, b2, count, points);
            if (code == 0 || code == 6 || code == 7) continue;
            if ((code == 1 || code == 2) && atEnds(points)) continue;
            return 1;
        }
        if (edge->GetKind() == 4) {
            QVPosition K;
            double radius = 0.0;
            edge->coEdge.GetCurveCircleParams(&K, &radius);
            const double centre[2] = {K.x() * 1000.0, K.y() * 1000.0};
            const int code = LineCircleXn(s1, s2, centre, radius * 1000.0, count, points);
            if (code == 0 || code == 4) continue;
            if (code == 1 || code == 2) {
                const bool firstAtEnd = atEnds(points);
                // With a single hit there is no second point to test, so it counts as being at an
                // end.
                const bool secondAtEnd = count != 2 || atEnds(points + 2);
                if (firstAtEnd && secondAtEnd) continue;
            }
            return 1;
        }
        // An edge of another kind cannot be tested and is reported as a crossing.
        return 1;
    }
    return 0;
}

// Finds the point that closes the open top, stores it and measures the groove with it. Without
// separate walls no point is sought and the default position is stored. The result goes both to
// out and to the return value.
QVPosition AaqvFeature::ComputeClosingPoint(QVPosition& out, const QVPosition* start) {
    QVPosition q, q2;
    const int E = m_edgeCount, V = m_vertexCount, v = m_virtualSideIndex;
    if (HasSeparateWalls() != 0) {
        AaqvEdge* sv = GetEdge(v);
        QVPosition r;
        int k = 0;
        AaqvEdge* he = nullptr;
        QVUnitVector d;
        // The branches below choose k, the vertex the ray starts from, r, the fallback vertex
        // beside the virtual side, and he, the end edge for the rim search.
        if (IsVGroove()) {
            if (v == m_firstWallIndex) {
                k = V - 1;
                if (v != 0) {
                    r = PositionOf(GetVertex(1));
                    he = GetEdge(0);
                } else {
                    r = PositionOf(GetVertex(0));
                    he = GetEdge(E - 1);
                }
            } else {
                k = 0;
                r = PositionOf(GetVertex(V - 1));
                he = GetEdge(0);
            }
        } else if (v != 0 && v != 1) {
            // The virtual side is the last edge or the last but one: with E = 5 and v = 3 the ray
            // starts at vertex 0 and the fallback is the last vertex.
            if (E == v + 1 || E == v + 2) {
                r = PositionOf(GetVertex(V - 1));
                k = 0;
                he = GetEdge(0);
                if (AaqvVertex* first = GetVertex(0); first && first->prev && first->prev->IsKind(1))
                    d = static_cast<AaqvEdge*>(first->prev)->GetProfileTangentAt(first->GetPosition());
            }
        } else {
            r = PositionOf(GetVertex(0));
            k = V - 1;
            he = GetEdge(E - 1);
            if (AaqvVertex* last = GetVertex(V - 1); last && last->next && last->next->IsKind(1))
                d = -static_cast<AaqvEdge*>(last->next)->GetProfileTangentAt(last->GetPosition());
        }
        const QVPosition p = start ? *start : PositionOf(GetVertex(k));
        // ClassifyShoulders reads m_virtualSideIndex, so the classification must run before that
        // index is set to -1 below.
        const int c = ClassifyOrientation();
        int found = 0;
        switch (c) {
            case 0: {
                const QVUnitVector x(1.0, 0.0, 0.0);
                // If a rim point is found, the ray starts there instead of at p, and q2 is also
                // kept as the second closing point.
                const QVPosition from = FindVirtualType3RimPoint(p, x, he, q2) ? q2 : p;
                found = RayHitOnEdge(from, x, sv, q);
                break;
            }
            case 1: found = RayHitOnEdge(p, QVUnitVector(0.0, 1.0, 0.0), sv, q); break;
            case 2: found = RayHitOnEdge(p, d, sv, q); break;
            case 3:
                found = 1;
                q = r;
                break;
            default: break;
        }
        if (!found || m_rimOnArcApex == 1) q = r;
        if (q == r) {
            // Closed at its own end vertex: valid only when the closing segment stays clear of the run.
            m_virtualSideIndex = -1;
            // On a crossing, q moves off the z = 0 plane of the profile. The widths are
            // unaffected, because with the index at -1 MeasureGroove uses the first and last
            // vertices.
            if (ClosingSegmentCrossesRun(p, r)) q = QVPosition(0.0, 0.0, 10.0);
        } else {
            const int keep = E == 2 && IsVGroove() ? 0 : 1;
            // With v = 1 one edge precedes the virtual side; with E = v + 2 one follows it. If
            // both hold, as for E = 3, only the start flag is set.
            if (v == 1)
                m_trimStart = keep;
            else if (E == v + 2)
                m_trimEnd = keep;
        }
    }
    m_closingPoint = q;
    m_closingPoint2 = q2;
    // Must follow the updates of m_closingPoint and m_virtualSideIndex, since the measures read
    // both.
    MeasureGroove();
    out = q;
    return q;
}
