// The targets that the two faces along a loop hole's start edge can grow to across the opening:
// points where the start edge's curve, carried on, meets another external face (face targets), and
// an external edge whose curve the start edge's curve runs into (the edge target); ranked so that
// the first is tried first and the rest stay for backtracking.
#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/QVSurface.h"
#include "kerdepen/SOLID/DeleteFaceCurveQueries.h"
#include "kerdepen/SOLID/DeleteFaceHoleOps.h"
#include "kerdepen/SOLID/DeleteFaceTopology.h"
#include "kerdepen/SOLID/QVDeleteFaceProblem.h"
#include "modelutil/FaceComparisons.h"

using namespace deleteface;

namespace {


// The end is taken along the coedge's direction, so two coedges of one edge that run opposite ways
// give different points.
int EndPosition(const QVExternalEdge& e, QVPosition& p) { return VertexPosition(EndVertex(e.coedge), p); }

int OnSurface(int surface, const QVPosition& p, double tolerance) {
    return surface != 0 && SurfaceDistance(surface, p) <= tolerance ? 1 : 0;
}

// The points where a curve meets a surface, or two curves meet.
std::vector<QVPosition> Meet(const QVSurface& surface, const QVCurve& curve) {
    // The intersection call hands back an array that this function must free. It is copied into
    // the vector only on success, and delete[] runs on every path, harmlessly so while the pointer
    // is still null. A curve or surface with tag 0 is not sent to the kernel and gives an empty
    // list, which callers read as "no meeting point".
    int count = 0;
    QVPosition* points = nullptr;
    std::vector<QVPosition> out;
    if (surface.GetTag() && curve.GetTag() && QVGeomUtil().SurfaceCurveXn(surface, curve, count, points))
        out.assign(points, points + count);
    delete[] points;
    return out;
}

std::vector<QVPosition> Meet(const QVCurve& a, const QVCurve& b) {
    int count = 0;
    QVPosition* points = nullptr;
    std::vector<QVPosition> out;
    if (a.GetTag() && b.GetTag() && QVGeomUtil().CurveCurveXn(a, b, count, points)) out.assign(points, points + count);
    delete[] points;
    return out;
}

// Two faces that share one surface tag match at once. Otherwise the surfaces are compared by
// AreFacesOnSameSurface, so faces with separate surface entities can still match.
int SameSurface(const QVFace& a, const QVFace& b) {
    const int sa = FaceSurface(a), sb = FaceSurface(b);
    if (sa != 0 && sa == sb) return 1;
    return AreFacesOnSameSurface(a, b) ? 1 : 0;
}

// The unit tangent of the coedge in the face's parameter plane at its end (atEnd) or start.
int UVTangent(const QVCoEdge& c, int atEnd, QVVector& tangent) {
    const QVSurface s(FaceSurface(QVFace(FaceOf(c))));
    const QVPosition p = atEnd ? c.MILCoEdge::GetEndPos().GetValue() : c.MILCoEdge::GetStartPos().GetValue();
    const QVVector t = atEnd ? QVVector(c.GetEndTangent()) : QVVector(c.GetStartTangent());
    double uv[2] = {0.0, 0.0};
    if (!s.GetParam(p, uv)) return 0;
    QVPosition q;
    QVUnitVector du, dv, n;
    if (!s.GetUnitDerivatives(uv[0], uv[1], q, du, dv, n)) return 0;
    // The tangent is resolved along the unit derivative directions, so the components are lengths
    // along du and dv, not rates of change of the parameters. The third component stays 0, which
    // lets PointInGapCorner take cross products in the plane.
    QVVector d(t % du, t % dv, 0.0);
    // A tangent with almost no part along the surface has no usable direction in the plane, and
    // dividing by its length would blow up.
    if (d.len() <= 1e-12) return 0;
    tangent = d / d.len();
    return 1;
}

// The distance from the point to the box (0 inside it).
double BoxDistance(const QVBox& box, const QVPosition& p) {
    const QVPosition lo = box.low(), hi = box.high();
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        // Each axis adds only the amount by which the point sticks out. With a box from 0 to 10 on
        // each axis and the point (13, 14, 5), the terms are 3, 4 and 0, and the distance is 5.
        const double d = p[i] < lo[i] ? lo[i] - p[i] : p[i] > hi[i] ? p[i] - hi[i] : 0.0;
        sum += d * d;
    }
    return std::sqrt(sum);
}

}  // namespace

// Returns 1 when a should be tried first and -1 when b should. Fewer failed checks outrank any
// distance: 0 failures at distance 9 comes before 1 failure at distance 1. Next, a result on a
// neighbour wins if it is no farther than the other, within QV_RESNOR. Otherwise the sum of both
// distances decides. The sign of a distance plays no part here.
int QVDeleteFaceProblem::CompareOppositeResults(const QVOppositeResult* a, const QVOppositeResult* b) {
    if (!a || !b) return 0;
    if (a->failedChecks != b->failedChecks) return a->failedChecks < b->failedChecks ? 1 : -1;
    if (a->adjacent && std::fabs(a->distance) < std::fabs(b->distance) + QV_RESNOR) return 1;
    if (b->adjacent && std::fabs(a->distance) > std::fabs(b->distance) - QV_RESNOR) return -1;
    return std::fabs(a->faceDistance) + std::fabs(a->distance) <
                   std::fabs(b->faceDistance) + std::fabs(b->distance) + QV_RESNOR
               ? 1
               : -1;
}

// Gathers face and edge targets from the start edge's own hole and, unless sameHoleOnly is set,
// from the other holes that are neither visited nor solved. The ranked results are appended to
// out, whose earlier entries stay in front. Returns 0 when the hole has no start edge or nothing
// was found.
int QVDeleteFaceProblem::FindOppositeResults(QVLoopHole& hole, std::vector<std::unique_ptr<QVOppositeResult>>& out) {
    if (hole.startEdge == nullptr) return 0;
    std::vector<std::unique_ptr<QVOppositeResult>> found;
    // The start edge is always that of the hole being solved, even while another hole is searched.
    // In that case IndexOf does not find it there, and the neighbour logic below switches itself
    // off.
    auto collect = [&](QVLoopHole& in) {
        FindOppositeFacePoints(*hole.startEdge, in, found);
        auto edge = std::make_unique<QVOppositeResult>();
        if (FindOppositeEdge(in, *hole.startEdge, *edge)) found.push_back(std::move(edge));
    };
    collect(hole);
    if (!m_options.sameHoleOnly) {
        for (auto& other : m_loopHoles)
            if (other && other.get() != &hole && !other->visited && !other->solved) collect(*other);
    }
    if (found.empty()) return 0;
    // Equal results compare as 1 in both directions, so the first test alone would put each of
    // them before the other, which std::stable_sort does not allow. The second test turns such a
    // pair into a tie, and ties keep the order in which they were found.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return CompareOppositeResults(a.get(), b.get()) > 0 &&
                                                               CompareOppositeResults(b.get(), a.get()) < 0; });
    for (auto& r : found) out.push_back(std::move(r));
    return 1;
}

// The test crosses sides: the left face of one edge must share a surface with the right face of
// the other, as when two edges run towards each other between the same pair of surfaces. It is not
// symmetric in a and b, since it is the end of b that must lie on the curve of a.
int QVDeleteFaceProblem::CanFaceAcross(const QVExternalEdge* a, const QVExternalEdge* b) const {
    if (!a || !b || !a->leftFace || !a->rightFace || !b->leftFace || !b->rightFace) return 0;
    if (!SameSurface(a->leftFace->face, b->rightFace->face)) return 0;
    if (!SameSurface(a->rightFace->face, b->leftFace->face)) return 0;
    QVCurve curve;
    int sense = 1;
    GetEdgeCurve(EdgeOf(a->coedge), a->isTrail, curve, sense);
    QVPosition end, q;
    if (!EndPosition(*b, end) || !CurveClosest(curve, end, q)) return 0;
    return (q - end).len() <= m_options.pointTolerance ? 1 : 0;
}

// Tells where p lies relative to the end of the edge along its curve: 1 for at the end or ahead of
// it, -1 for behind it, 0 when the point is unusable or a query fails. A trail edge never gives
// -1.
int QVDeleteFaceProblem::SideOfEdgeEnd(const QVExternalEdge& e, const QVPosition& p) const {
    if (e.coedge.GetTag() == 0) return 0;
    QVPosition n, s;
    if (!EndPosition(e, n) || !VertexPosition(StartVertex(e.coedge), s)) return 0;
    const QVVector tn = e.coedge.GetEndTangent();
    QVCurve k;
    int sense = 1;
    GetEdgeCurve(EdgeOf(e.coedge), e.isTrail, k, sense);
    QVPosition q;
    QVVector t;
    double tp = 0.0, tNend = 0.0, ts = 0.0;
    if (!CurveClosest(k, p, q, &tp, &t) || !CurveClosest(k, n, q, &tNend)) return 0;
    // On a closed curve the parameter wraps round, so comparing parameters says nothing about
    // order. The tests that do so are skipped there.
    const int closed = CurveIsClosed(k);
    const bool atN = (p - n).len() <= kCoincident;
    int behind = 0;
    if (!e.isTrail) {
        behind = QVEdge(EdgeOf(e.coedge)).IsOnEdge(p) && !atN ? 1 : 0;
        const int atStart = (p - s).len() <= kCoincident ? 1 : 0;
        int beforeStart = 0;
        if (!closed && CurveClosest(k, s, q, &ts)) {
            // The product is positive when p lies on the start's side of the end, whichever way
            // the curve's parameter runs. With ts = 0 and tNend = 10, tp = 4 gives 10 * 6 and is
            // behind, while tp = 13 gives 10 * -3 and is ahead. With tp = -2 the next line also
            // finds the point to be before the start.
            if ((tNend - ts) * (tNend - tp) > QV_RESNOR && !atN) behind = 1;
            if ((tNend - ts) * (ts - tp) > QV_RESNOR && !atStart) beforeStart = 1;
        }
        if (atStart) {
            const QVCoEdge before = CoEdgePrevious(e.coedge);
            // A point at the very start of the edge is accepted only if the same face lies across
            // this coedge and the one before it.
            if (FaceOf(Partner(e.coedge)) != FaceOf(Partner(before))) return 0;
        }
        if (beforeStart) return 0;
    } else if (!closed) {
        // For a trail the direction comes from tangents: a point with a larger parameter than the
        // end is ahead only if the curve there runs the same way as the coedge's end. With tNend =
        // 3 and matching tangents, tp = 5 is accepted and tp = 1 gives 0.
        const int same = t % tn > 0.0 ? 1 : 0;
        if (!atN) {
            const int ahead = tp - tNend > QV_RESNOR ? 1 : 0;
            if (ahead != same) return 0;
        }
    }
    return behind ? -1 : 1;
}

// Looks for an external edge whose end lies on the start edge's curve and whose faces match
// crosswise, and keeps the one with the smallest signed distance. Failed corner checks do not
// discard it; they only lower its rank in CompareOppositeResults.
int QVDeleteFaceProblem::FindOppositeEdge(QVLoopHole& hole, QVExternalEdge& start, QVOppositeResult& result) const {
    QVPosition p;
    if (start.coedge.GetTag() == 0 || !EndPosition(start, p)) return 0;
    QVExternalEdge* best = nullptr;
    double bestDistance = 0.0;
    QVPosition bestPoint;
    for (auto& x : hole.externalEdges) {
        if (!x || x.get() == &start || x->coedge.GetTag() == 0 || !CanFaceAcross(&start, x.get())) continue;
        QVPosition q;
        if (!EndPosition(*x, q)) continue;
        double d = (q - p).len();
        // Only an answer of -1 makes the distance negative. An answer of 0 does not exclude the
        // edge here, unlike in FindOppositeFacePoints, where it drops the point for a plain start
        // edge.
        if (SideOfEdgeEnd(start, q) < 0) d = -d;
        if (best == nullptr || d < bestDistance) {
            best = x.get();
            bestDistance = d;
            bestPoint = q;
        }
    }
    if (!best) return 0;
    // Clears the result first, because failedChecks is counted up from its initial value below.
    result = QVOppositeResult();
    result.kind = 0;
    // The hole and edge are held as plain pointers, so they must outlive the result.
    result.hole = &hole;
    result.edge = best;
    result.point = bestPoint;
    result.distance = bestDistance;
    const int i = IndexOf(hole, &start), j = IndexOf(hole, best), n = static_cast<int>(hole.externalEdges.size());
    // The edges form a ring, so the first and last are neighbours too: with n = 5, i = 0 and j =
    // 4, the difference 4 plus 1 equals n. A start edge from another hole has no index here and is
    // never adjacent.
    result.adjacent = i >= 0 && (std::abs(i - j) == 1 || std::abs(i - j) + 1 == n) ? 1 : 0;
    if (!start.isTrail) {
        for (const QVExternalFace* f : {start.leftFace, start.rightFace})
            if (f && !PointInGapCorner(*f, bestPoint)) ++result.failedChecks;
    } else if (start.origin && start.origin == best->origin) {
        // Two trails with the same origin were fanned out from one start edge by the same step, so
        // pairing them counts as a failed check.
        ++result.failedChecks;
    }
    return 1;
}

// Tests the point against the face's extent in parameters, not against its real boundary, so a
// point inside a notch or hole of the face can still pass. A face without usable coedges leaves
// the box inverted, and the answer is then 0.
int QVDeleteFaceProblem::PointInFaceBox(const QVFace& face, const QVPosition& point) {
    const QVSurface s(FaceSurface(face));
    double uv[2] = {0.0, 0.0};
    if (s.GetTag() == 0 || !s.GetParam(point, uv)) return 0;
    // The face's parameter box from its vertices and edge midpoints.
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (int c : FaceCoEdges(face)) {
        const QVCoEdge ce(c);
        // End points need no query of their own, as each is the start point of the next coedge in
        // its loop.
        for (const QVPosition& x : {ce.MILCoEdge::GetStartPos().GetValue(), ce.MILCoEdge::GetMidPos().GetValue()}) {
            double w[2] = {0.0, 0.0};
            if (!s.GetParam(x, w)) continue;
            for (int i = 0; i < 2; ++i) {
                lo[i] = std::min(lo[i], w[i]);
                hi[i] = std::max(hi[i], w[i]);
            }
        }
    }
    for (int i = 0; i < 2; ++i)
        if (uv[i] < lo[i] - QV_RESABS || uv[i] > hi[i] + QV_RESABS) return 0;
    return 1;
}

// Checks that x lies on the inner side of both edges that border the gap in face m: the one
// running into the gap and the one leaving it. When a coedge, position, normal or parameter is not
// available the answer is 1, so a check that can't be made never counts against a point.
int QVDeleteFaceProblem::PointInGapCorner(const QVExternalFace& m, const QVPosition& x) const {
    const QVCoEdge a = m.gapStart, b = m.gapEnd;
    if (a.GetTag() == 0 || b.GetTag() == 0) return 1;
    QVPosition aEnd, bStart;
    if (!VertexPosition(EndVertex(a), aEnd) || !VertexPosition(StartVertex(b), bStart)) return 1;
    if ((x - aEnd).len() <= kCoincident || (x - bStart).len() <= kCoincident) return 1;
    // True when x lies on the edge's curve but beyond the edge itself. Such a point just extends
    // that edge, so the side test for it is waived; its result would hang on rounding, with the
    // point straight ahead.
    auto freeEnd = [&](const QVCoEdge& c) {
        if (QVEdge(EdgeOf(c)).IsOnEdge(x)) return 0;
        QVCurve curve;
        int sense = 1;
        GetEdgeCurve(EdgeOf(c), 0, curve, sense);
        return CurveDistance(curve, x) <= kCoincident ? 1 : 0;
    };
    const int fA = freeEnd(a), fB = freeEnd(b);
    const QVSurface s(FaceSurface(m.face));
    QVVector tA, tB, nA, nB, d1, d2, l;
    if (s.GetType() == 0) {
        tA = a.GetEndTangent();
        tB = b.GetStartTangent();
        if (!FaceNormalAt(m.face, aEnd, nA) || !FaceNormalAt(m.face, bStart, nB)) return 1;
        d1 = x - aEnd;
        d2 = bStart - x;
        l = bStart - aEnd;
    } else {
        // For these surfaces the test moves to the parameter plane, where directions are flat
        // vectors and one fixed normal serves both ends. The normal's sign follows the face's
        // sense, so that "left" means the same as it does in the branch above.
        double ux[2], ua[2], ub[2];
        if (!s.GetParam(x, ux) || !s.GetParam(aEnd, ua) || !s.GetParam(bStart, ub)) return 1;
        if (!UVTangent(a, 1, tA) || !UVTangent(b, 0, tB)) return 1;
        auto unit = [](QVVector v) { return v.len() > 1e-300 ? v / v.len() : v; };
        d1 = unit(QVVector(ux[0] - ua[0], ux[1] - ua[1], 0.0));
        d2 = unit(QVVector(ub[0] - ux[0], ub[1] - ux[1], 0.0));
        l = unit(QVVector(ub[0] - ua[0], ub[1] - ua[1], 0.0));
        nA = nB = QVVector(0.0, 0.0, FaceSense(m.face) ? 1.0 : -1.0);
    }
    // The triple product is positive when x lies to the left of the edge's tangent, seen against
    // the normal. With normal (0,0,1) and tangent (1,0,0), d1 = (1,1,0) gives 1 and passes, and d1
    // = (1,-1,0) gives -1. The last term waives the test when the gap's own chord already turns
    // right, since the corner then opens beyond the tangent line.
    const bool sideA = fA || (tA * d1) % nA >= -QV_RESABS || (tA * l) % nA < -QV_RESABS;
    const bool sideB = fB || (d2 * tB) % nB >= -QV_RESABS || (l * tB) % nB < -QV_RESABS;
    return sideA && sideB ? 1 : 0;
}

// For each external face of the hole, tries the methods a to f in turn, each one only while the
// earlier ones have found no points. Every point that survives the distance and side tests becomes
// a result of its own, so one face can give several. Returns 1 if at least one was added to out.
int QVDeleteFaceProblem::FindOppositeFacePoints(QVExternalEdge& e, QVLoopHole& hole,
                                                std::vector<std::unique_ptr<QVOppositeResult>>& out) {
    if (e.coedge.GetTag() == 0 || !e.leftFace || !e.rightFace) return 0;
    const size_t before = out.size();
    QVPosition p;
    if (!EndPosition(e, p)) return 0;
    const QVVector t = e.coedge.GetEndTangent();
    const QVFace faceL = e.leftFace->face, faceR = e.rightFace->face;
    const int sL = FaceSurface(faceL), sR = FaceSurface(faceR);
    const double diagonal = (m_box.high() - m_box.low()).len();
    QVCurve ke;
    int keSense = 1;
    GetEdgeCurve(EdgeOf(e.coedge), e.isTrail, ke, keSense);
    const int n = static_cast<int>(hole.externalEdges.size());
    const int i = IndexOf(hole, &e);
    QVExternalEdge* prevEdge = i >= 0 ? hole.externalEdges[(i + n - 1) % n].get() : nullptr;
    QVExternalEdge* nextEdge = i >= 0 ? hole.externalEdges[(i + 1) % n].get() : nullptr;
    const int nf = static_cast<int>(hole.externalFaces.size());
    // Edge i runs between faces i - 1 and i of the ring, so the next faces beyond are i - 2 and i
    // + 1. With nf = 5 and i = 0 these are faces 3 and 1. The added multiples of nf keep the left
    // operand of % from going negative.
    QVExternalFace* prevFace = i >= 0 && nf ? hole.externalFaces[(i + nf - 2 + 2 * nf) % nf].get() : nullptr;
    QVExternalFace* nextFace = i >= 0 && nf ? hole.externalFaces[(i + 1) % nf].get() : nullptr;
    auto curveOf = [&](const QVExternalEdge* x) {
        QVCurve c;
        int s = 1;
        if (x && x->coedge.GetTag()) GetEdgeCurve(EdgeOf(x->coedge), x->isTrail, c, s);
        return c;
    };
    // The end of the start edge's curve on the side of its end, for a free-form curve built along
    // a smooth edge: the faces meet it tangentially there.
    int tangentEnd = 0;
    QVPosition q0;
    QVVector tq;
    if (e.isoCurve && CurveType(ke) > 2) {
        double low = 0.0, high = 0.0;
        if (CurveInterval(ke, low, high)) {
            // When the coedge and the curve have the same sense, the coedge ends towards the high
            // end of the interval, otherwise towards the low end.
            const double at = CoEdgeSense(e.coedge) == keSense ? high : low;
            tangentEnd = CurveAt(ke, at, q0, &tq);
        }
    }
    // For unit vectors the dot product of surface normal and tangent is the sine of the angle
    // between the tangent and the surface, so a value below this limit counts as tangential.
    const double sinTol = std::sin(m_options.angleTolerance);
    for (int k = 0; k < nf; ++k) {
        QVExternalFace* m = hole.externalFaces[k].get();
        if (!m || m->face.GetTag() == faceL.GetTag() || m->face.GetTag() == faceR.GetTag()) continue;
        // Joining two holes puts one face of the new hole into skipFaces, which keeps it from
        // being chosen as a target there.
        if (std::find(hole.skipFaces.begin(), hole.skipFaces.end(), m) != hole.skipFaces.end()) continue;
        const QVSurface s(FaceSurface(m->face));
        if (s.GetTag() == 0) continue;
        // The start edge's curve runs along its own two faces, so it would lie in a matching
        // surface instead of crossing it at clear points. These flags keep such faces out of the
        // surface intersections.
        const int sameL = i >= 0 && SameSurface(faceL, m->face), sameR = i >= 0 && SameSurface(faceR, m->face);
        const bool isPrev = m == prevFace, isNext = m == nextFace;
        std::vector<QVPosition> points;
        // a. The tangent end of the start edge's curve.
        if (tangentEnd && !sameL && !sameR) {
            QVPosition c;
            QVVector nrm;
            if (SurfaceNormalAt(s.GetTag(), q0, c, nrm) && std::fabs(nrm % tq) < sinTol &&
                (c - q0).len() <= m_options.pointTolerance)
                points.push_back(c);
        }
        // b. Where the start edge's curve meets the curve of the neighbour edge along this face.
        if (points.empty()) {
            const QVExternalEdge* ne = isPrev ? prevEdge : isNext ? nextEdge : nullptr;
            // A face on the same surface as the left or right face is reached through one of its
            // own two bordering edges, k or k + 1, provided that edge is marked sameSurface.
            if (!e.sameSurface) {
                if (sameL && n > 0 && hole.externalEdges[(k + 1) % n]->sameSurface)
                    ne = hole.externalEdges[(k + 1) % n].get();
                else if (sameR && k < n && hole.externalEdges[k]->sameSurface)
                    ne = hole.externalEdges[k].get();
            }
            if (ne) {
                const std::vector<QVPosition> met = Meet(ke, curveOf(ne));
                // One point on all three surfaces is enough to accept the whole set. The others
                // are judged one by one in the loop at the end.
                for (const QVPosition& x : met)
                    if (OnSurface(s.GetTag(), x, m_options.pointTolerance) && OnSurface(sL, x, m_options.pointTolerance) &&
                        OnSurface(sR, x, m_options.pointTolerance)) {
                        points = met;
                        break;
                    }
            }
        }
        // c. Where the start edge's curve meets the face's surface.
        if (points.empty() && !sameL && !sameR) {
            const std::vector<QVPosition> met = Meet(s, ke);
            if (!isPrev && !isNext) {
                points = met;
            } else {
                // For a neighbouring face the meeting point must also lie on the curve of the edge
                // between, or the three faces would not share a corner there.
                const QVCurve neighbour = curveOf(isPrev ? prevEdge : nextEdge);
                for (const QVPosition& x : met)
                    if (CurveDistance(neighbour, x) <= m_options.pointTolerance) {
                        points = met;
                        break;
                    }
            }
        }
        // d, e. Where the neighbour edge's curve meets the start edge's other face.
        auto corner = [&](const QVExternalEdge* ne, int surface) {
            const std::vector<QVPosition> met = Meet(QVSurface(surface), curveOf(ne));
            for (const QVPosition& x : met)
                if (CurveDistance(ke, x) <= m_options.pointTolerance) return met;
            return std::vector<QVPosition>();
        };
        // The previous edge already borders the left face, so its curve is met with the right
        // face's surface, and the next edge's curve with the left one. If the opposite face shares
        // that surface, the curve would lie in it, hence the sameR and sameL tests.
        if (points.empty() && isPrev && !sameR && prevEdge) points = corner(prevEdge, sR);
        if (points.empty() && isNext && !sameL && nextEdge) points = corner(nextEdge, sL);
        // f. The face touches the start edge's end.
        if (points.empty() && !sameL && !sameR) {
            QVPosition c;
            QVVector nrm;
            if (SurfaceNormalAt(s.GetTag(), p, c, nrm) && (c - p).len() <= kCoincident && std::fabs(nrm % t) < sinTol) {
                points.push_back(c);
                QVPosition a, b;
                // The ends of the face's chain are further candidates when they lie on the start
                // edge's curve, as the face may be reached there and not only at the edge's own
                // end.
                if (m->chainStart.GetTag() && VertexPosition(EndVertex(m->chainStart), a) &&
                    CurveDistance(ke, a) <= kCoincident)
                    points.push_back(a);
                if (m->chainEnd.GetTag() && VertexPosition(StartVertex(m->chainEnd), b) &&
                    CurveDistance(ke, b) <= kCoincident)
                    points.push_back(b);
            }
        }
        for (const QVPosition& x : points) {
            double d = (x - p).len();
            // Intersections farther from the edge's end than the diagonal of m_box are dropped,
            // which discards distant hits on extended surfaces.
            if (d > diagonal) continue;
            int failed = 0;
            const int side = SideOfEdgeEnd(e, x);
            // For a plain edge an unusable side ends the matter. For a trail the point stays as a
            // candidate with a failed check, so it ranks behind those that pass everything.
            if (side == 0) {
                if (!e.isTrail) continue;
                d = -d;
                ++failed;
            } else if (side < 0) {
                // The sign is kept for the solving step: SolveOppositeFace passes on whether the
                // distance is at least 0 when it attaches the start edge's curve to the split
                // edge.
                d = -d;
            }
            auto r = std::make_unique<QVOppositeResult>();
            r->kind = 1;
            r->hole = &hole;
            r->face = m;
            r->point = x;
            r->distance = d;
            r->faceDistance = BoxDistance(m->face.GetBox(), x);
            r->adjacent = isPrev || isNext ? 1 : 0;
            r->insideBox = PointInFaceBox(m->face, x);
            if (!PointInGapCorner(*m, x)) ++failed;
            // A plain edge's own two faces must also accept the point, so up to three checks can
            // fail. A trail skips this pair and can reach two: its side and the opposite face's
            // corner.
            if (!e.isTrail)
                for (const QVExternalFace* f : {e.leftFace, e.rightFace})
                    if (!PointInGapCorner(*f, x)) ++failed;
            r->failedChecks = failed;
            out.push_back(std::move(r));
        }
    }
    return out.size() > before ? 1 : 0;
}
