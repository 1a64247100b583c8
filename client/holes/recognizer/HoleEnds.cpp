// Which boundaries of a hole face (or face set) are the two ends of the hole, where along the axis
// each end lies and which faces it meets there, with the small edge and face tests that the main
// pass and the protrusion test use.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVEntityOps.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVTolerance.h"
#include "holes/recognizer/HoleRecognizerSupport.h"
#include "holes/recognizer/QVHoleRecognizer.h"
#include "modelutil/FaceInsidePoints.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVRegion.h"

int QVHoleRecognizer::IsFaceInList(const QVFace& face, const AQVList<int>& faces) const {
    if (face.IsNull()) return 0;
    for (int i = 0; i < faces.GetCount(); ++i)
        if (faces[i] == face.GetTag()) return 1;
    return 0;
}

// The co-edge comes back both as the result and in `across`. `stepped` tells only that the
// smooth-edge way was taken, for a neighbour of surface kind 3; toroidal candidates get the plain
// partner whatever `stepOverBlend` says.
QVCoEdge QVHoleRecognizer::GetCoEdgeAcross(const QVHoleCandidate& candidate, const QVCoEdge& coedge, int stepOverBlend,
                                           QVCoEdge& across, int& stepped) const {
    stepped = 0;
    if (!stepOverBlend || candidate.faceClass == HFC_TOROIDAL || candidate.faceClass == HFC_TOROIDAL_APPROX) {
        across = GetPartnerCoEdge(coedge);
        return across;
    }
    const QVFace adjacent = coedge.GetAdjacentFace();
    if (!adjacent.IsNull() && GetFaceSurfaceKind(adjacent) == 3) {
        across = GeomUtil().GetCoEdgeAcrossSmoothEdge(coedge, 1, 1);
        stepped = 1;
        return across;
    }
    across = GetPartnerCoEdge(coedge);
    return across;
}

// Boils the edge codes down to rim, bottom and 8. The first two come from the member table
// convexityCodes, so a result must be compared with the table's entries and not with fixed
// numbers. An edge of code 8 without a partner counts as rim.
int QVHoleRecognizer::ReduceEdgeConvexity(const QVCoEdge& coedge, int code) const {
    const int* c = convexityCodes;
    if (code == c[HCR_RIM] || code == c[HCR_RIM_SMOOTH] || code == c[HCR_RIM_OTHER] || code == 4) return c[HCR_RIM];
    if (code == c[HCR_BOTTOM] || code == c[HCR_BOTTOM_SMOOTH] || code == c[HCR_BOTTOM_OTHER]) return c[HCR_BOTTOM];
    if (code == 8 && GetPartnerCoEdge(coedge).IsNull()) return c[HCR_RIM];
    return 8;
}

int QVHoleRecognizer::ReducedConvexity(const QVCoEdge& coedge) const {
    return ReduceEdgeConvexity(coedge, HrEdgeConvexity(coedge));
}

// Each boundary is reduced to one point on the axis, and the two whose points lie farthest apart
// become the ends: of points at 0, 4 and 10, the first and third. End 1 is the one earlier in
// `full`, not the one further along the axis.
int QVHoleRecognizer::ChooseFarthestBoundaries(AQVList<QVBoundary*>& full, QVHoleCandidate& candidate) {
    double radius = 0.0, halfAngle = 0.0;
    QVUnitVector axis;
    QVPosition p;
    GetHoleFaceGeometry(QVFace(candidate.faces.FirstOrZero()), candidate.faceClass, radius, halfAngle, axis, p);
    std::vector<QVPosition> kept;
    for (int i = 0; i < full.GetCount(); ++i) {
        QVPosition best = p;
        double bestDistance = 0.0;
        AQVList<int> tags;
        if (full[i]) GetFinCoEdgeTags(*full[i], tags);
        for (int k = 0; k < tags.GetCount(); ++k) {
            const QVPosition q = QVCoEdge(tags[k]).GetMidPos().project(p, axis);
            const double d = q.distance(p);
            if (d > bestDistance + QV_RESABS) best = q, bestDistance = d;
        }
        kept.push_back(best);
    }
    int bi = -1, bj = -1;
    double best = 0.0;
    for (size_t i = 0; i < kept.size(); ++i)
        for (size_t j = i + 1; j < kept.size(); ++j) {
            const double d = kept[i].distance(kept[j]);
            if (d > best + QV_RESABS) best = d, bi = static_cast<int>(i), bj = static_cast<int>(j);
        }
    candidate.end1CoEdges.RemoveAll();
    candidate.end2CoEdges.RemoveAll();
    // Without two boundaries at different heights there is no pair and the end lists stay empty,
    // while the wrap angle and the return value are the same as with one.
    if (bi >= 0) {
        GetFinCoEdgeTags(*full[bi], candidate.end1CoEdges);
        GetFinCoEdgeTags(*full[bj], candidate.end2CoEdges);
    }
    candidate.wrapAngle = HOLE_FULL_TURN_CLAMP;
    return 1;
}

// A single boundary is taken without measuring. Among several, the one with the greatest extent
// along the axis wins: of 2 and 7, the second. If none of several has co-edges, the candidate is
// left unchanged.
void QVHoleRecognizer::ChoosePartialBoundary(AQVList<QVBoundary*>& boundaries, QVHoleCandidate& candidate) {
    double radius = 0.0, halfAngle = 0.0;
    QVUnitVector axis;
    QVPosition p;
    GetHoleFaceGeometry(QVFace(candidate.faces.FirstOrZero()), candidate.faceClass, radius, halfAngle, axis, p);
    QVBoundary* chosen = nullptr;
    if (boundaries.GetCount() == 1) {
        chosen = boundaries[0];
    } else {
        double best = -1.0;
        for (int i = 0; i < boundaries.GetCount(); ++i) {
            if (!boundaries[i]) continue;
            AQVList<int> tags;
            GetFinCoEdgeTags(*boundaries[i], tags);
            if (tags.GetCount() == 0) continue;
            QVPosition low, high;
            QVCoEdge extreme;
            GetCoEdgesExtremesAlongAxis(tags, axis, low, high, extreme);
            const double extent = low.project(p, axis).distance(high.project(p, axis));
            if (extent > best + 1e-8) best = extent, chosen = boundaries[i];
        }
    }
    if (!chosen) return;
    AQVList<int> tags;
    GetFinCoEdgeTags(*chosen, tags);
    candidate.SetPartialBoundary(tags);
}

// Keeps the highest and lowest points seen so far and the co-edge that carries the highest.
// FindEndExtremes takes the neighbouring face from that co-edge, so ties matter. An empty list or
// a null direction leaves the outputs as the caller set them.
void QVHoleRecognizer::GetCoEdgesExtremesAlongAxis(const AQVList<int>& coedges, const QVUnitVector& direction,
                                                   QVPosition& lowest, QVPosition& highest, QVCoEdge& coedge) const {
    if (coedges.GetCount() == 0 || direction == QVNullUnitVector) return;
    QVPosition h, l;
    HrCoEdgeExtremes(QVCoEdge(coedges[0]), direction, h, l);
    highest = h;
    lowest = l;
    coedge = QVCoEdge(coedges[0]);
    for (int i = 1; i < coedges.GetCount(); ++i) {
        const QVCoEdge k(coedges[i]);
        HrCoEdgeExtremes(k, direction, h, l);
        const QVUnitVector up = normalise(h - highest);
        // At equal height the co-edge running flatter across the direction wins: an arc square to
        // the axis, with tangent part 0, beats a line along the axis, with tangent part 1. The
        // highest point itself stays.
        if (std::fabs(up % direction) < 1e-8) {
            const double current = std::fabs(HrTangentAt(coedge, highest) % direction);
            const double other = std::fabs(HrTangentAt(k, h) % direction);
            if (other < current - QV_RESNOR) coedge = k;
        }
        if (up % direction > 1e-11) highest = h, coedge = k;
        if (normalise(lowest - l) % direction > 1e-11) lowest = l;
    }
}

// Looks outward at either end, along the axis for end 1 and against it for end 2, so `highest` is
// the outermost point in both cases. Without co-edges both points fall back to the axis point and
// `face` isn't set.
void QVHoleRecognizer::FindEndExtremes(QVHoleCandidate& candidate, int end, QVPosition& highest, QVPosition& lowest,
                                       QVFace& face) {
    AQVList<int>& coedges = end == 1 ? candidate.end1CoEdges : candidate.end2CoEdges;
    if (coedges.GetCount() == 0) {
        highest = lowest = end == 1 ? candidate.end1AxisPoint : candidate.end2AxisPoint;
        return;
    }
    const QVUnitVector along = end == 1 ? candidate.axis : -candidate.axis;
    QVCoEdge extreme;
    GetCoEdgesExtremesAlongAxis(coedges, along, lowest, highest, extreme);
    face = extreme.GetAdjacentFace();
    // The face is recorded as the end's bottom only when its radial side fits the volume type; a
    // mixed volume takes it regardless. Otherwise the candidate keeps the bottom face it had,
    // though `face` is still handed back.
    const int s = GetRadialSide(highest, GetFaceNormal(face, highest), candidate.axisPoint, candidate.axis, 0);
    if ((s == -1 && candidate.volumeType == HVT_DEPRESSION) || (s == 1 && candidate.volumeType == HVT_PROTRUSION) ||
        candidate.volumeType == HVT_MIXED)
        (end == 1 ? candidate.end1BottomFace : candidate.end2BottomFace) = face.GetTag();
}

void QVHoleRecognizer::FindEnd1Extremes(QVHoleCandidate& candidate, QVPosition& highest, QVPosition& lowest,
                                        QVFace& face) {
    FindEndExtremes(candidate, 1, highest, lowest, face);
}

void QVHoleRecognizer::FindEnd2Extremes(QVHoleCandidate& candidate, QVPosition& highest, QVPosition& lowest,
                                        QVFace& face) {
    FindEndExtremes(candidate, 2, highest, lowest, face);
}

// Distances are measured from end 2, whose axis point must be set first. Among the bottom edges a
// depression takes the nearest and a protrusion the farthest: with end 1 at 10 and edges at 8 and
// 9, a depression moves to 8 and a protrusion stays at 10.
void QVHoleRecognizer::RefineEnd1AxisPoint(QVHoleCandidate& candidate) {
    if (candidate.volumeType == HVT_MIXED || candidate.end1Kind == 2) return;
    double d = candidate.end1AxisPoint.distance(candidate.end2AxisPoint);
    QVPosition best = candidate.end1AxisPoint;
    for (int i = 0; i < candidate.end1CoEdges.GetCount(); ++i) {
        const QVCoEdge k(candidate.end1CoEdges[i]);
        if (ReducedConvexity(k) != convexityCodes[HCR_BOTTOM]) continue;
        QVPosition h, l;
        HrCoEdgeExtremes(k, candidate.axis, h, l);
        const QVPosition q = l.project(candidate.end2AxisPoint, candidate.axis);
        const double x = q.distance(candidate.end2AxisPoint);
        const int take = candidate.volumeType == HVT_DEPRESSION   ? (x < d - QV_RESABS)
                         : candidate.volumeType == HVT_PROTRUSION ? (x > d + QV_RESABS)
                                                                  : 0;
        if (take) best = q, d = x;
    }
    candidate.end1AxisPoint = best;
}

// Spreads ring by ring until a round adds nothing. Each neighbour is compared with the seed and
// not with the face it touches, so small differences can't add up along the way.
void QVHoleRecognizer::GrowSplitFaces(const QVFace& seed, AQVList<int>& faces) {
    faces.AddUnique(seed.GetTag());
    int grew = 1;
    while (grew) {
        grew = 0;
        AQVList<int> neighbours;
        {
            // The region lives only in this block, so it is gone before `faces` grows; each round
            // builds a new one from the enlarged list.
            QVRegion region(faces, 1);
            region.GetNeighbourFaces(neighbours);
        }
        for (int i = 0; i < neighbours.GetCount(); ++i) {
            if (faces.Find(neighbours[i])) continue;
            if (AreSplitFacesOfOneSurface(seed, QVFace(neighbours[i]))) grew |= faces.AddUnique(neighbours[i]);
        }
    }
}

// Both loops should come in as 0: they are written only when found, and FindEndLoopsByExtremes
// fills only those still 0. A single face simply gives its first two outer loops.
void QVHoleRecognizer::FindEndLoopsOfFaces(const AQVList<int>& faces, int& loop1, int& loop2) {
    if (faces.GetCount() == 0) return;
    if (faces.GetCount() == 1) {
        QVTagList outer;
        GetFaceOuterInnerLoops(QVFace(faces[0]), &outer, nullptr);
        if (outer.GetCount() > 0) loop1 = outer[0];
        if (outer.GetCount() > 1) loop2 = outer[1];
        return;
    }
    AQVList<int> outerLoops;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList outer;
        GetFaceOuterInnerLoops(QVFace(faces[i]), &outer, nullptr);
        for (int k = 0; k < outer.GetCount(); ++k) outerLoops.AddUnique(outer[k]);
    }
    QVRegion region(faces, 1);
    AQVList<int> found;
    AQVList<QVBoundary*>& boundaries = region.GetBoundaryList();
    for (int i = 0; i < boundaries.GetCount(); ++i) {
        if (!boundaries[i] || boundaries[i]->GetCount() == 0) continue;
        // A boundary qualifies when all its fins lie in one loop that is an outer loop of some
        // face. Rings stacked along the axis can give two such boundaries; halves split lengthwise
        // mix the loops of both faces and are left to the extremes.
        int loop = 0, same = 1;
        for (int k = 0; k < boundaries[i]->GetCount() && same; ++k) {
            const QVFin* fin = (*boundaries[i])[k];
            const int l = fin ? fin->GetCoEdge().GetLoop().GetTag() : 0;
            if (k == 0) loop = l;
            else if (l != loop) same = 0;
        }
        if (same && loop && outerLoops.Find(loop)) found.AddUnique(loop);
    }
    if (found.GetCount() == 2) {
        loop1 = found[0];
        loop2 = found[1];
        return;
    }
    FindEndLoopsByExtremes(region, loop1, loop2);
}

// Finds the two outermost points of the face set along the axis of its first face, then the loops
// whose edges carry them. With fewer than two points the loops are left as they came.
void QVHoleRecognizer::FindEndLoopsByExtremes(QVRegion& region, int& loop1, int& loop2) {
    AQVList<int>& faces = region.GetFaceList();
    if (faces.GetCount() == 0) return;
    const QVFace first(faces[0]);
    QVPosition p;
    double radius = 0.0, halfAngle = 0.0;
    QVUnitVector a;
    first.GetConeParams(p, radius, halfAngle, a);
    const QVPosition q = GetPointInsideFace(first).GetValue();
    const QVUnitVector r = normalise(q - q.project(p, a));
    const QVUnitVector d1 = normalise(a * r);
    const QVUnitVector d2 = normalise((-a) * r);
    std::vector<QVPosition> points;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVPosition e;
        if (FindFaceExtremePos(QVFace(faces[i]), a, r, d1, e)) points.push_back(e);
        if (FindFaceExtremePos(QVFace(faces[i]), -a, r, d2, e)) points.push_back(e);
    }
    if (points.size() < 2) return;
    QVPosition e1, e2;
    HrExtremePairAlong(points, a, e1, e2);
    // Each extreme point is used up by its first hit, and the break moves on to the next boundary,
    // so one boundary can supply only one of the two loops.
    int used1 = 0, used2 = 0;
    AQVList<QVBoundary*>& boundaries = region.GetBoundaryList();
    for (int i = 0; i < boundaries.GetCount() && !(loop1 && loop2); ++i) {
        if (!boundaries[i]) continue;
        for (int k = 0; k < boundaries[i]->GetCount(); ++k) {
            const QVFin* fin = (*boundaries[i])[k];
            if (!fin) continue;
            const QVEdge edge = fin->GetCoEdge().GetEdge();
            int hit = 0;
            if (!used1 && edge.IsOnEdge(e1)) used1 = hit = 1;
            else if (!used2 && edge.IsOnEdge(e2)) used2 = hit = 1;
            if (hit) {
                const int loop = fin->GetCoEdge().GetLoop().GetTag();
                if (!loop1) loop1 = loop;
                else if (!loop2) loop2 = loop;
                break;
            }
        }
    }
}

// Tests samples of one face against the underlying surface of the other, whose trimmed limits
// don't matter, so separate pieces can match. A range from 0 to 8 is sampled at 0, 2, 4 and 6. It
// is enough if one of the two orders passes.
int QVHoleRecognizer::AreFacesOnOneSurfaceBySampling(const QVFace& f, const QVFace& g) const {
    const QVFace order[2][2] = {{f, g}, {g, f}};
    for (const auto& pair : order) {
        double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
        GetFaceUVBox(pair[0], u0, u1, v0, v1);
        const double du = (u1 - u0) / 4.0, dv = (v1 - v0) / 4.0;
        if (std::fabs(du) <= QV_RESABS || std::fabs(dv) <= QV_RESABS) continue;
        const QVSurface surface(pair[0].GetSurface().GetTag());
        const QVEntity other(pair[1].GetSurface().GetTag());
        int passes = 1;
        for (double u = u0; u < u1 && passes; u += du)
            for (double v = v0; v < v1 && passes; v += dv) {
                QVPosition point, nearest;
                QVUnitVector normal;
                surface.Evaluate(u, v, point, normal);
                if (!GetClosestPointOnGeometry(other, point, nearest) || !(point.distance(nearest) < QV_RESABS))
                    passes = 0;
            }
        if (passes) return 1;
    }
    return 0;
}

// The co-edge may belong to either side. On surface kind 1 the normal is compared with the
// direction to the axis: at (5, 0) around the origin that is (-1, 0), so a normal of (-1, 0) gives
// 0 and (1, 0) gives 1.
int QVHoleRecognizer::IsProtrudingFaceAcross(const QVFace& face, const QVCoEdge& coedge) const {
    QVFace g = coedge.GetFace();
    if (g == face) g = coedge.GetAdjacentFace();
    const QVPosition q = GetPointInsideFace(g).GetValue();
    const QVUnitVector n = GetFaceNormal(g, q);
    if (GetFaceSurfaceKind(g) != 1) return 1;
    QVPosition p;
    double radius = 0.0, halfAngle = 0.0;
    QVUnitVector a;
    // Through the face, so that a free-form wall answers with its simplified cone.
    g.GetConeParams(p, radius, halfAngle, a);
    const QVUnitVector t = normalise(q.project(p, a) - q);
    return parallel(t, n) == 1 ? 0 : 1;
}

// Takes in neighbours of surface kind 4 that share exactly two co-edges with the list, such as a
// strip between two walls with one edge on each. Neither edge may be a circle or have convexity 0
// or 2.
void QVHoleRecognizer::AddFreeFormFacesBetween(AQVList<int>& faces) const {
    AQVList<int> taken;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList neighbours;
        QVFace(faces[i]).GetOuterLoop().GetAdjacentFaces(neighbours);
        for (int k = 0; k < neighbours.GetCount(); ++k) {
            const int n = neighbours[k];
            if (faces.Find(n) || GetFaceSurfaceKind(QVFace(n)) != 4) continue;
            AQVList<int> shared;
            HrCommonCoEdgesWithFaces(QVFace(n), faces, shared);
            if (shared.GetCount() != 2) continue;
            int ok = 1;
            for (int s = 0; s < 2 && ok; ++s) {
                const QVCoEdge c(shared[s]);
                const int convexity = c.GetConvexity();
                if (c.GetCircleParams(nullptr, nullptr) != 0 || convexity == 0 || convexity == 2) ok = 0;
            }
            if (ok) taken.AddUnique(n);
        }
    }
    // Added only after the loop, so a face taken in this call doesn't count towards the shared
    // edges of the next one.
    faces.AddAllUnique(taken);
}
