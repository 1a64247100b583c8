// The checks applied to depression candidates once their end faces are known: whether the open
// side of a partial hole is bounded the way a hole segment must be, and whether something stands
// inside the hole (a pin, rib, island or step reaching into its space).
#include <cmath>

#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVIntersect3D.h"
#include "geometry/QVTolerance.h"
#include "holes/recognizer/HoleRecognizerSupport.h"
#include "holes/recognizer/QVHoleRecognizer.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"

namespace {

int HpIsConcaveLike(const int* codes, int code) {
    return code == codes[HCR_BOTTOM] || code == codes[HCR_BOTTOM_SMOOTH] ? 1 : 0;
}

}  // namespace

// Returns 1 when no fin objects, and also for a candidate that is not partial. Only concave-like
// fins are judged: what lies beyond them must be a plane square to the axis, or a face already
// listed as an end face. One failing fin is enough for 0, and so is a partial candidate without a
// boundary. CheckPartialHole and IsPartialBoundaryClean differ only in the two switches they pass.
int QVHoleRecognizer::CheckPartialFins(QVHoleCandidate& candidate, int useBoxTest, int exactParallel) const {
    if (!candidate.isPartialCandidate) return 1;
    if (!candidate.partialBoundary) return 0;
    const AQVList<QVFin*>& fins = *candidate.partialBoundary;
    QVFace single;
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    // A parameter box is meaningful only within one surface's own parameters, so with several
    // faces single stays null and the box test below is skipped.
    if (candidate.faces.GetCount() == 1) {
        single = QVFace(candidate.faces[0]);
        GetFaceUVBox(single, u0, u1, v0, v1);
    }
    for (int i = 0; i < fins.GetCount(); ++i) {
        const QVFin* fin = fins[i];
        if (!fin) continue;
        const QVCoEdge& k = fin->GetCoEdge();
        const QVPosition m = k.GetMidPos();
        // With more than four fins, one whose midpoint lies on none of the four box sides belongs
        // to a notch or cut-out rather than to the face's natural border, and is passed over. For
        // a box of u 0 to 3 and v 0 to 10, midpoint (1.5, 4) is skipped, while (1.5, 10) sits on
        // the v1 side and is checked.
        if (useBoxTest && !single.IsNull() && fins.GetCount() > 4) {
            double uv[2] = {0.0, 0.0};
            QVSurface(single.GetSurface().GetTag()).GetParam(m, uv);
            const int insideU = std::fabs(uv[0] - u0) >= 1e-8 && std::fabs(uv[0] - u1) >= 1e-8;
            const int insideV = std::fabs(uv[1] - v0) >= 1e-8 && std::fabs(uv[1] - v1) >= 1e-8;
            if (insideU && insideV) continue;
        }
        if (!HpIsConcaveLike(convexityCodes, HrEdgeConvexity(k))) continue;
        int stepped = 0;
        const QVFace g = FaceBeyond(candidate, k, stepped);
        if (g.IsNull()) continue;
        // This needs the end face lists, so CollectEndFaces has to run before the check; with
        // empty lists a curved face beyond a concave fin would fail.
        if (GetFaceSurfaceKind(g) != 0) {
            if (!IsFaceInList(g, candidate.end1Faces) && !IsFaceInList(g, candidate.end2Faces)) return 0;
            continue;
        }
        const QVUnitVector n = GetPlaneNormalWithSense(g);
        // Both senses are accepted because the normal of an end plane points along the axis at one
        // end and against it at the other.
        if (exactParallel) {
            if (!(n == candidate.axis) && !(n == -candidate.axis)) return 0;
        } else if (parallel(n, candidate.axis, 0.001) == 0) {
            return 0;
        }
    }
    return 1;
}

// The lenient form: border fins only where the box test applies, and a parallel tolerance of
// 0.001. CommonTail drops the candidate outright when it fails.
int QVHoleRecognizer::CheckPartialHole(QVHoleCandidate& candidate) const { return CheckPartialFins(candidate, 1, 0); }

// The strict form looks at each fin and compares normals with ==, so a candidate that passed
// CheckPartialHole can still fail here. That failure counts as a protrusion, which an option can
// allow, and not as a rejection.
int QVHoleRecognizer::IsPartialBoundaryClean(QVHoleCandidate& candidate) const {
    return CheckPartialFins(candidate, 0, 1);
}

// The end tests may also set interactsWithOther on the candidate, which CommonTail reads
// afterwards. If one of the first two tests already answers 1, the end tests do not run and the
// flag keeps its value.
int QVHoleRecognizer::HasProtrusionInHole(QVHoleCandidate& candidate) const {
    if (HasInnerLoopObstruction(candidate)) return 1;
    if (!IsPartialBoundaryClean(candidate)) return 1;
    return HasEndObstruction(candidate);
}

// Each inner-loop edge of the hole's walls is suspected of being the foot of something standing in
// the hole until one of the exceptions below excuses it. A single edge left over gives 1.
int QVHoleRecognizer::HasInnerLoopObstruction(QVHoleCandidate& candidate) const {
    QVFaceUtil util;
    for (int i = 0; i < candidate.faces.GetCount(); ++i) {
        const QVFace face(candidate.faces[i]);
        QVTagList inner;
        GetFaceLoopEdges(face, nullptr, &inner);
        for (int k = 0; k < inner.GetCount(); ++k) {
            const QVCoEdge c(inner[k]);
            const int code = HrEdgeConvexity(c);
            const QVFace across = c.GetAdjacentFace();
            if (code == 3 && !across.IsNull() && util.GetFaceKindCached(across.GetTag()) == 0) continue;
            // A rim edge is where the wall ends at an opening, such as a cross hole breaking
            // through it, so nothing rises from it into the hole.
            if (ReduceEdgeConvexity(c, code) == convexityCodes[HCR_RIM]) continue;
            if (c.GetLength() < QV_RESABS) continue;
            if (GetEdgeCurveKind(c.GetEdge()) == 0 && GetFaceSurfaceKind(face) != 0 && !across.IsNull() &&
                GetFaceSurfaceKind(across) != 0)
                continue;
            // A cylinder or cone across the edge may lead away from the hole as well as into it.
            // The edge's code alone does not settle that, so the geometry is asked, after the
            // simpler exceptions have failed.
            if (!across.IsNull() && GetFaceSurfaceKind(across) == 1 && !IsProtrudingFaceAcross(face, c)) continue;
            return 1;
        }
    }
    return 0;
}

int QVHoleRecognizer::HasBoundaryObstruction(QVHoleCandidate& candidate) const {
    // The list is copied because the open side is taken out of it below, and the candidate must
    // keep its full set of boundaries.
    AQVList<QVBoundary*> work = candidate.regionBoundaries;
    if (candidate.partialBoundary) {
        AQVList<int> partialTags;
        GetFinCoEdgeTags(*candidate.partialBoundary, partialTags);
        for (int i = 0; i < work.GetCount(); ++i) {
            if (!work[i]) continue;
            AQVList<int> tags;
            GetFinCoEdgeTags(*work[i], tags);
            // The open side is found by its co-edge tags, not by comparing boundary pointers.
            // Leaving the loop right after the removal also means that the shifted indices do no
            // harm.
            if (tags.ContainsAll(partialTags)) {
                work.remove(i);
                break;
            }
        }
    }
    QVFaceUtil util;
    for (int i = 0; i < work.GetCount(); ++i) {
        if (!work[i]) continue;
        AQVList<int> tags;
        GetFinCoEdgeTags(*work[i], tags);
        for (int k = 0; k < tags.GetCount(); ++k) {
            const QVCoEdge c(tags[k]);
            const int code = HrEdgeConvexity(c);
            const QVFace across = c.GetAdjacentFace();
            if (code == 3 && !across.IsNull() && util.GetFaceKindCached(across.GetTag()) == 0) continue;
            if (ReduceEdgeConvexity(c, code) == convexityCodes[HCR_RIM]) continue;
            if (std::fabs(c.GetLength()) <= QV_RESABS) continue;
            return 1;
        }
    }
    return 0;
}

// Looks for obstructions at the ends from the cheapest evidence outwards: a plane met at a concave
// end edge that is not a known bottom face, then edges on the bottom faces, then end faces turned
// away from the axis, and last the floors behind a coaxial cone.
int QVHoleRecognizer::HasEndObstruction(QVHoleCandidate& candidate) const {
    for (int end = 1; end <= 2; ++end) {
        const AQVList<int>& coedges = end == 1 ? candidate.end1CoEdges : candidate.end2CoEdges;
        for (int i = 0; i < coedges.GetCount(); ++i) {
            const QVCoEdge k(coedges[i]);
            int stepped = 0;
            const QVFace b = FaceBeyond(candidate, k, stepped);
            if (b.IsNull() || GetFaceSurfaceKind(b) != 0) continue;
            // Only the sharp bottom code counts here. Smooth concave edges are still examined by
            // HasReversedEndFace, which accepts both codes.
            if (HrEdgeConvexity(k) != convexityCodes[HCR_BOTTOM]) continue;
            if (IsFaceInList(b, candidate.end1BottomFaces) || IsFaceInList(b, candidate.end2BottomFaces)) continue;
            return 1;
        }
    }
    if (HasBottomObstruction(candidate)) return 1;
    if (HasReversedEndFace(candidate)) return 1;
    return HasObstructionBeyondEndCone(candidate);
}

// A closed end may meet its floor through a coaxial cone (a chamfered or countersunk bottom corner)
// instead of a blend; the floor is then not one of the bottom faces, and what stands on it (the island
// inside a ring groove, a pin) would go unseen. For each concave end co-edge whose face across is a
// cylinder or cone on the candidate's axis, the planes square to the axis across that face's other
// edges are looked at: a concave edge of an inner loop of such a plane that lies within the circle
// where the cone meets it is the foot of a protrusion.
int QVHoleRecognizer::HasObstructionBeyondEndCone(QVHoleCandidate& candidate) const {
    for (int end = 1; end <= 2; ++end) {
        const AQVList<int>& coedges = end == 1 ? candidate.end1CoEdges : candidate.end2CoEdges;
        for (int i = 0; i < coedges.GetCount(); ++i) {
            const QVCoEdge k(coedges[i]);
            if (ReducedConvexity(k) != convexityCodes[HCR_BOTTOM]) continue;
            const QVFace cone = k.GetAdjacentFace();
            if (cone.IsNull() || IsFaceInList(cone, candidate.faces) || GetFaceSurfaceKind(cone) != 1) continue;
            QVPosition c1, c2;
            double r1 = 0.0, r2 = 0.0;
            if (!GetConeFaceEndRadii(cone, c1, c2, r1, r2)) continue;
            // Both end centres have to lie on the hole's axis; one alone would let a tilted cone
            // through that merely crosses it.
            if (!IsPointOnAxis(c1, candidate.axisPoint, candidate.axis) ||
                !IsPointOnAxis(c2, candidate.axisPoint, candidate.axis))
                continue;
            QVTagList outer, inner;
            GetFaceLoopEdges(cone, &outer, &inner);
            // One index runs through both loop lists: with 2 outer co-edges and 1 inner, j = 2
            // reads inner[0].
            for (int j = 0; j < outer.GetCount() + inner.GetCount(); ++j) {
                const QVCoEdge c(j < outer.GetCount() ? outer[j] : inner[j - outer.GetCount()]);
                const QVFace floor = c.GetAdjacentFace();
                if (floor.IsNull() || floor == cone || IsFaceInList(floor, candidate.faces) ||
                    GetFaceSurfaceKind(floor) != 0)
                    continue;
                const QVUnitVector n = GetPlaneNormalWithSense(floor);
                if (parallel(n, candidate.axis, options.GetAngleTolerance()) == 0) continue;
                QVPosition planePoint;
                QVUnitVector planeNormal;
                GetPlanarFaceParams(floor, planePoint, planeNormal);
                QVPosition o;
                // The axis serves as the plane's normal too, since the floor has just been found
                // parallel to it within the angle tolerance. The point o is where the axis meets
                // the floor, the centre for the distances below.
                QVIntersectLinePlane(candidate.axisPoint, candidate.axis, planePoint, candidate.axis, o);
                // The shared edge is a circle around the axis when cone and floor are coaxial, so
                // the distance to its midpoint is the radius of that circle.
                const double rim = o.distance(c.GetMidPos());
                QVTagList floorInner;
                GetFaceLoopEdges(floor, nullptr, &floorInner);
                for (int m = 0; m < floorInner.GetCount(); ++m) {
                    const QVCoEdge f(floorInner[m]);
                    if (ReducedConvexity(f) == convexityCodes[HCR_RIM]) continue;
                    // With rim 5, an edge at distance 3 is an obstruction and one at 8 lies
                    // outside the hole's foot. The margin makes an edge exactly on the rim count
                    // as inside.
                    if (o.distance(f.GetMidPos()) <= rim + 1e-8) return 1;
                }
            }
        }
    }
    return 0;
}

// For each bottom face the rim radius is measured first, from the axis to the farthest of the
// hole's own bottom edges on that face. The two tests that follow then look for foreign edges
// within that radius.
int QVHoleRecognizer::HasBottomObstruction(QVHoleCandidate& candidate) const {
    AQVList<int> bottoms;
    bottoms.AddAll(candidate.end1BottomFaces);
    bottoms.AddAll(candidate.end2BottomFaces);
    for (int i = 0; i < bottoms.GetCount(); ++i) {
        const QVFace q(bottoms[i]);
        QVPosition planePoint;
        QVUnitVector planeNormal;
        GetPlanarFaceParams(q, planePoint, planeNormal);
        QVPosition o;
        QVIntersectLinePlane(candidate.axisPoint, candidate.axis, planePoint, candidate.axis, o);
        // A bottom face that owns none of the bottom co-edges keeps r = -1. No distance is that
        // small, so neither test can then report an obstruction.
        double r = -1.0;
        for (int k = 0; k < candidate.bottomCoEdges.GetCount(); ++k) {
            const QVCoEdge c(candidate.bottomCoEdges[k]);
            if (c.GetFace() != q) continue;
            const double d = o.distance(c.GetMidPos());
            if (d > r + 1e-8) r = d;
        }
        if (HasEdgeInsideRim(candidate, q, o, r) || HasInnerLoopInsideRim(candidate, q, o, r)) return 1;
    }
    return 0;
}

// Of the outer loop, only edges that are neither the hole's own bottom edges, nor shared with its
// other faces, nor rim edges can be obstructions, and only when they lie nearer to the axis than
// the rim.
int QVHoleRecognizer::HasEdgeInsideRim(QVHoleCandidate& candidate, const QVFace& q, const QVPosition& o,
                                       double r) const {
    QVTagList outer;
    GetFaceLoopEdges(q, &outer, nullptr);
    const int beyondRim = IsFaceInList(q, candidate.bottomFacesBeyondRim);
    for (int i = 0; i < outer.GetCount(); ++i) {
        const QVCoEdge c(outer[i]);
        if (candidate.bottomCoEdges.Find(c.GetTag())) continue;
        const QVFace across = c.GetAdjacentFace();
        int stepped = 0;
        const QVFace beyond = FaceBeyond(candidate, c, stepped);
        // The face beyond is tested as well as the direct neighbour, so that an edge reaching
        // another hole face through an intermediate face is not mistaken for a foreign one.
        if (IsFaceInList(across, candidate.end1BottomFaces) || IsFaceInList(across, candidate.end2BottomFaces) ||
            IsFaceInList(across, candidate.faces) || IsFaceInList(beyond, candidate.end1BottomFaces) ||
            IsFaceInList(beyond, candidate.end2BottomFaces) || IsFaceInList(beyond, candidate.faces))
            continue;
        if (ReducedConvexity(c) == convexityCodes[HCR_RIM]) continue;
        const double g = o.distance(c.GetMidPos());
        // An outer edge lying on the rim circle passes, as it may be part of the border itself.
        // HasInnerLoopInsideRim uses the opposite margin: with r = 5, an edge at 5 is let through
        // here and reported there.
        if (g <= r - 1e-8) return 1;
        // An edge outside the rim is no obstruction, but on a bottom that reaches past a partial
        // hole's rim it shows another shape nearby. FindBottomFacesBeyondRim must have filled the
        // list by then.
        if (candidate.isPartialCandidate && beyondRim) candidate.interactsWithOther = 1;
    }
    return 0;
}

// An inner loop within the rim is the foot of an island or pin on the bottom. Rim edges are left
// out because they open a further hole in the floor.
int QVHoleRecognizer::HasInnerLoopInsideRim(QVHoleCandidate& candidate, const QVFace& q, const QVPosition& o,
                                            double r) const {
    QVTagList inner;
    GetFaceLoopEdges(q, nullptr, &inner);
    const int beyondRim = IsFaceInList(q, candidate.bottomFacesBeyondRim);
    for (int i = 0; i < inner.GetCount(); ++i) {
        const QVCoEdge c(inner[i]);
        if (ReducedConvexity(c) == convexityCodes[HCR_RIM]) continue;
        const double g = o.distance(c.GetMidPos());
        if (g <= r + 1e-8) return 1;
        if (candidate.isPartialCandidate && beyondRim) candidate.interactsWithOther = 1;
    }
    return 0;
}

// Compares the normal of the face beyond a concave end edge with the direction from the edge to
// the axis. A flat floor gives 0 and a drill-point cone, facing the axis, a positive value; both
// pass. A normal leaning 30 degrees away from the axis gives -0.5, as on a dome rising into the
// hole, and is reported.
int QVHoleRecognizer::HasReversedEndFace(QVHoleCandidate& candidate) const {
    for (int end = 1; end <= 2; ++end) {
        const AQVList<int>& coedges = end == 1 ? candidate.end1CoEdges : candidate.end2CoEdges;
        for (int i = 0; i < coedges.GetCount(); ++i) {
            const QVCoEdge k(coedges[i]);
            if (!HpIsConcaveLike(convexityCodes, HrEdgeConvexity(k))) continue;
            int stepped = 0;
            const QVFace beyond = FaceBeyond(candidate, k, stepped);
            if (beyond.IsNull()) continue;
            const QVPosition m = k.GetMidPos();
            // After a step the edge no longer lies on the face beyond, so the normal is taken at
            // that face's nearest point.
            const QVPosition at = stepped ? beyond.GetClosestPointOn(m).GetValue() : m;
            const QVUnitVector n = GetFaceNormal(beyond, at);
            const QVUnitVector t = normalise(m.project(candidate.axisPoint, candidate.axis) - m);
            if (n % t < -QV_RESABS) return 1;
        }
    }
    return 0;
}
