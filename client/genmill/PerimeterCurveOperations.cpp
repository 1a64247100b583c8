/*
 * Compares, measures and trims curves, and selects faces, edges and directions from a body's
 * geometry. The functions are free and keep no state between calls; answers come back as return
 * values or through reference arguments. SubtractCurves passes what is left of a curve to
 * SubtractCurve once per curve of its list. Each step builds a QVCurveOverlap, whose flags decide
 * between nothing, a copy of the curve and the piece GetRemainder delimits. The parameter box
 * helpers work as a second chain, ending in CollectEdgesWithSeparateParamBoxes.
 */
#include "genmill/PerimeterCurveOperations.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVSurface.h"
#include "containers/AQVLinList.h"
#include "geometry/QVInterval.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"
#include "geometry/QVVector.h"
#include "genmill/QVSilhouette.h"
#include "profiles/QVFaceUtil.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// A null curve, or one whose interval can't be had, counts as length 0, so the sums below carry on
// past it.
double CurveSpanLength(const QVCurve& curve) {
    QVInterval interval;
    if (curve.IsNull() || !GetCurveInterval(curve, interval)) return 0.0;
    return curve.GetLength(interval.low(), interval.high());
}

QVPosition ClosestOnCurveForOverlap(const QVCurve& curve, const QVPosition& p) {
    QVPosition closest = p;
    double t = 0.0;
    GetClosestPointOnCurve(curve, p, closest, &t);
    return closest;
}

}  // namespace

// Tries the direction and its opposite against the planar faces and keeps the sense that matches
// the normal of the largest one. With a null body, or no planar face along either sense, the
// direction stays as given.
void OrientByLargestPlanarFace(const QVBody& body, QVUnitVector& direction) {
    if (body.IsNull()) return;
    QVTagList faces;
    body.GetAllFaces(faces);
    double best = -std::numeric_limits<double>::max();
    QVUnitVector chosen = direction;
    // The given sense comes first and so wins a tie: if both end faces measure 200, the second
    // would have to exceed 200 + 2e-7 to turn the direction round.
    const QVUnitVector senses[2] = {direction, QVUnitVector(-direction[0], -direction[1], -direction[2])};
    for (const QVUnitVector& sense : senses)
        for (int i = 0; i < faces.num_entry(); ++i) {
            const QVFace face(faces[i]);
            if (GetFaceSurfaceKind(face) != 0) continue;
            if (parallel(face.GetPlaneNormal(), sense) != 1) continue;
            const double area = face.GetArea();
            // Areas are integrated: two faces of one size differ by rounding, far above 1e-16.
            if (area > best + std::max(1e-16, 1e-9 * std::fabs(best))) {
                best = area;
                chosen = sense;
            }
        }
    direction = chosen;
}

// Answers 1 as soon as one edge finds no face along the direction. A null body or an empty face
// list also answers 1, while a body without edges gives 0. An edge is judged by its middle point
// alone.
int AnyEdgeMissesFacesAlong(const AQVList<int>& faces, const QVBody& body, const QVUnitVector& direction) {
    if (body.IsNull() || faces.GetCount() == 0) return 1;
    QVTagList edges;
    body.GetAllEdges(edges);
    for (int e = 0; e < edges.num_entry(); ++e) {
        const QVPosition m = QVEdge(edges[e]).GetMidPos();
        int covered = 0;
        for (int f = 0; f < faces.GetCount() && !covered; ++f) {
            const MILResult<QVPosition> found = QVFace(faces[f]).GetClosestPointOn(m);
            if (!found.IsOk()) continue;
            const QVPosition closest = found.GetValue();
            const QVVector v(closest[0] - m[0], closest[1] - m[1], closest[2] - m[2]);
            // Any non-zero answer is accepted here, whereas OrientByLargestPlanarFace insists on 1
            // because there the sense matters.
            if (parallel(v, QVVector(direction[0], direction[1], direction[2])) != 0) covered = 1;
        }
        if (!covered) return 1;
    }
    return 0;
}

// A face stays when at least one neighbour shares only non-concave, non-external-loop co-edges
// with it and the face also passes IsFaceSeenAlong for the direction.
void KeepFacesInNeighbourInnerLoops(AQVList<int>& faces, const QVUnitVector& direction) {
    AQVList<int> kept;
    QVFaceUtil util;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int f = faces[i];
        QVTagList neighbours;
        GetAdjacentFacesByLoop(QVFace(f), neighbours, nullptr, nullptr);
        int qualifies = 0;
        for (int n = 0; n < neighbours.num_entry() && !qualifies; ++n) {
            QVTagList along;
            util.GetCommonCoEdges(neighbours[n], f, along);
            int all = 1;
            for (int c = 0; c < along.num_entry() && all; ++c) {
                const QVCoEdge coedge(along[c]);
                const int convexity = coedge.GetConvexity();
                // One shared co-edge that is in an external loop, or has a convexity other than 0
                // or 2, rules out this neighbour; the next one may still qualify the face.
                all = coedge.GetLoop().IsExternal().GetValue() != 1 && (convexity == 0 || convexity == 2);
            }
            qualifies = all;
        }
        if (!qualifies) continue;
        int flag1 = 0, flag2 = 0, along = 0;
        if (IsFaceSeenAlong(QVFace(f), direction, flag1, flag2, along) == 1) kept.AddUnique(f);
    }
    // The list is replaced only now because the loop above reads it by index.
    faces = kept;
}

double GetCurvesLength(AQVList<int> curves) {
    double total = 0.0;
    for (int i = 0; i < curves.GetCount(); ++i) total += CurveSpanLength(QVCurve(curves[i]));
    return total;
}

double SumCurveLengths(const AQVList<int>& curves) {
    double total = 0.0;
    for (int i = 0; i < curves.GetCount(); ++i)
        if (curves[i] != 0) total += CurveSpanLength(QVCurve(curves[i]));
    return total;
}

// Gives a tenth of the shortest edge of the whole body, not just of this face: edges of 5, 2 and 8
// give 0.2. The length is 0 when there is no body or no edge.
void GetMinimumEdgeLengthTenth(const QVFace& face, double& length) {
    length = 0.0;
    const QVBody body = GetBodyOfFace(face);
    if (body.IsNull()) return;
    QVTagList edges;
    body.GetAllEdges(edges);
    int found = 0;
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVEdge edge(edges[i]);
        if (edge.IsNull()) continue;
        const double l = edge.GetLength();
        // The first edge is taken unconditionally, since no edge could be shorter than the
        // starting 0.
        if (!found || l < length - 1e-11) length = l;
        found = 1;
    }
    length *= 0.1;
}

// Appends to the list without removing repeats, so an edge the loop runs along twice, such as a
// seam, is entered twice.
void CollectOuterLoopEdges(const QVFace& face, AQVList<int>& edges) {
    const QVLoop loop = face.GetOuterLoop();
    if (loop.IsNull()) return;
    QVTagList coedges;
    loop.GetCoEdges(coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) edges.Add(QVCoEdge(coedges[i]).GetEdge().GetTag());
}

// Appends uLow, uHigh, vLow, vHigh, so the box must arrive empty. The ranges come from the start,
// middle and end of the edge only. Without a surface the box stays empty, which ParamBoxesOverlap
// reads as no overlap.
void GetCoEdgeParamBox(const QVCoEdge& coedge, std::vector<double>& box) {
    box.reserve(4);
    const QVSurface surface = GetSurfaceOfFace(coedge.GetFace());
    if (surface.IsNull()) return;
    const QVEdge edge = coedge.GetEdge();
    const QVPosition points[3] = {GetEdgeStartPos(edge), edge.GetMidPos(), edge.GetEndPos()};
    double uLow = 0, uHigh = 0, vLow = 0, vHigh = 0;
    for (int i = 0; i < 3; ++i) {
        double uv[2] = {0, 0};
        surface.GetParam(points[i], uv);
        if (i == 0 || uv[0] < uLow) uLow = uv[0];
        if (i == 0 || uv[0] > uHigh) uHigh = uv[0];
        if (i == 0 || uv[1] < vLow) vLow = uv[1];
        if (i == 0 || uv[1] > vHigh) vHigh = uv[1];
    }
    box.push_back(uLow);
    box.push_back(uHigh);
    box.push_back(vLow);
    box.push_back(vHigh);
}

// The product is negative only when x lies between a and b, whichever of them is larger: x = 2
// with 1 and 4 gives 1 * -2 = -2. At either end it is 0, so ranges that merely touch don't count.
int IsStrictlyBetween(double x, double a, double b) { return (x - a) * (x - b) < -QV_RESABS ? 1 : 0; }

int EitherStrictlyBetween(double x1, double x2, double a, double b) {
    return IsStrictlyBetween(x1, a, b) || IsStrictlyBetween(x2, a, b) ? 1 : 0;
}

int ParamBoxesOverlap(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() < 4 || b.size() < 4) return 0;
    if (EitherStrictlyBetween(a[0], a[1], b[0], b[1])) return 1;
    return EitherStrictlyBetween(a[2], a[3], b[2], b[3]);
}

int ParamBoxOverlapsAny(const std::vector<double>& box, const std::vector<std::vector<double>>& boxes) {
    for (const std::vector<double>& other : boxes)
        if (ParamBoxesOverlap(box, other)) return 1;
    return 0;
}

// Keeps co-edges greedily, so their order matters. With equal v ranges and u ranges 0 to 2, 1 to 3
// and 2.5 to 4, the second is dropped for overlapping the first; the third is kept, because a
// dropped box is not compared again.
void CollectEdgesWithSeparateParamBoxes(const QVFace&, const AQVList<int>& coedges, AQVList<int>& edges) {
    std::vector<std::vector<double>> kept;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        std::vector<double> box;
        GetCoEdgeParamBox(coedge, box);
        if (i > 0 && ParamBoxOverlapsAny(box, kept)) continue;
        edges.AddUnique(coedge.GetEdge().GetTag());
        kept.push_back(box);
    }
}

// Tests the start, end and middle of the curve against each listed curve; a query that fails
// counts as not touching.
int CurveTouchesAny(const QVCurve& curve, const AQVList<int>& curves) {
    if (curves.GetCount() == 0) return 0;
    const QVPosition points[3] = {GetCurveStartPos(curve), GetCurveEndPos(curve), GetCurveMidPos(curve)};
    for (const QVPosition& p : points)
        for (int i = 0; i < curves.GetCount(); ++i) {
            const MILResult<int> on = MILCurve(curves[i]).IsPointOnCurve(p);
            if (on.IsOk() && on.GetValue() == 1) return 1;
        }
    return 0;
}

// The ends may match in either order, so a reversed curve passes. Nothing between the ends is
// compared: a line and an arc over the same two points also answer 1.
int CurvesShareEnds(const QVCurve& p, const QVCurve& q) {
    const QVPosition ps = GetCurveStartPos(p), pe = GetCurveEndPos(p);
    const QVPosition qs = GetCurveStartPos(q), qe = GetCurveEndPos(q);
    const int start = POSEQ(ps, qs, QV_RESABS) || POSEQ(ps, qe, QV_RESABS);
    const int end = POSEQ(pe, qs, QV_RESABS) || POSEQ(pe, qe, QV_RESABS);
    return start && end ? 1 : 0;
}

QVCurveOverlap::QVCurveOverlap(const QVCurve& p, const QVCurve& q, double tolerance) : other(q), curve(p) {
    const QVPosition ps = GetCurveStartPos(p), pe = GetCurveEndPos(p);
    const QVPosition qs = GetCurveStartPos(q), qe = GetCurveEndPos(q);
    closestToStart = ClosestOnCurveForOverlap(q, ps);
    closestToEnd = ClosestOnCurveForOverlap(q, pe);
    closestToOtherStart = ClosestOnCurveForOverlap(p, qs);
    closestToOtherEnd = ClosestOnCurveForOverlap(p, qe);
    startOnOther = ps.distance(closestToStart) < tolerance;
    endOnOther = pe.distance(closestToEnd) < tolerance;
    otherStartOnCurve = qs.distance(closestToOtherStart) < tolerance;
    otherEndOnCurve = qe.distance(closestToOtherEnd) < tolerance;
    withinOther = startOnOther && endOnOther;
    noEndOnOther = !withinOther && !startOnOther && !endOnOther;
    const int endsMeet = POSEQ(qs, ps, tolerance) || POSEQ(qs, pe, tolerance) || POSEQ(qe, ps, tolerance) ||
                         POSEQ(qe, pe, tolerance);
    // Contact at a shared end removes nothing, unless both ends of q lie on p. For p from 0 to 10
    // on a line, q from -5 to 0 only touches, but q from 0 to 4 covers a real piece.
    touchingAtEnd = !withinOther && endsMeet && !(otherStartOnCurve && otherEndOnCurve);
}

// Sets a and b to the ends of the uncovered piece, in the direction of p. For p from 0 to 10 and q
// from -5 to 4, the start of p is covered, so b = 10 and a = 4. Returns 0 when no end of q lies on
// p to cut at.
int QVCurveOverlap::GetRemainder(QVPosition& a, QVPosition& b) const {
    // The point on p of the end of q that lies on it; with both ends of q on p, the one nearer to
    // `reference` (q's start only when nearer by more than QV_RESABS).
    auto inner = [&](const QVPosition& reference, QVPosition& out) {
        if (otherStartOnCurve && otherEndOnCurve) {
            out = reference.distance(closestToOtherStart) < reference.distance(closestToOtherEnd) - QV_RESABS
                      ? closestToOtherStart
                      : closestToOtherEnd;
            return 1;
        }
        if (otherStartOnCurve) {
            out = closestToOtherStart;
            return 1;
        }
        if (otherEndOnCurve) {
            out = closestToOtherEnd;
            return 1;
        }
        return 0;
    };
    if (startOnOther) {
        b = GetCurveEndPos(curve);
        return inner(b, a);
    }
    if (endOnOther) {
        a = GetCurveStartPos(curve);
        return inner(a, b);
    }
    return 0;
}

// Three outcomes: covered is 1 with a null remainder, covered is 0 with a remainder, or both are
// empty when no piece could be delimited. A null tolerance means QV_RESABS.
void SubtractCurve(const QVCurve& p, const QVCurve& q, const double* tolerance, int& covered, QVCurve& remainder) {
    covered = 0;
    remainder = QVCurve();
    const QVCurveOverlap overlap(p, q, tolerance ? *tolerance : QV_RESABS);
    if (overlap.withinOther) {
        covered = 1;
        return;
    }
    if (overlap.touchingAtEnd || overlap.noEndOnOther) {
        // A copy rather than p itself, because SubtractCurves deletes the remainders it collects
        // and must not delete its caller's curve.
        remainder = p.Copy();
        return;
    }
    QVPosition a, b;
    if (overlap.GetRemainder(a, b)) remainder = MakeTrimmedCurve(p, a, b);
}

// Cuts the curves off one after another: 0 to 10 less 0 to 4 leaves 4 to 10, and less 8 to 12
// leaves 4 to 8. Answers 1 only if something remains after the last curve; otherwise, and for an
// empty list, result is left untouched.
int SubtractCurves(const QVCurve& p, const AQVList<int>& curves, void*, const double* tolerance, QVCurve& result) {
    QVCurve current = p;
    int answer = 0;
    int covered = 0;
    std::vector<QVCurve> made;
    for (int i = 0; i < curves.GetCount() && covered == 0; ++i) {
        QVCurve remainder;
        SubtractCurve(current, QVCurve(curves[i]), tolerance, covered, remainder);
        if (covered == 0 && !remainder.IsNull()) {
            current = remainder;
            made.push_back(remainder);
            if (i == curves.GetCount() - 1) {
                // Copied because the remainder itself is deleted below with the other intermediate
                // curves.
                result = remainder.Copy();
                answer = 1;
            }
        } else if (covered == 0) {
            // Nothing of p is left to tell after this curve.
            answer = 0;
            break;
        }
    }
    // Deletion waits until the loop is over, as each remainder is the input of the next
    // subtraction.
    for (QVCurve& c : made) DeleteCurveEntity(c);
    return answer;
}
