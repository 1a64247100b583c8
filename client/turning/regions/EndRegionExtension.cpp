// The end region extension of the turn region manager: the first and the last region grow beyond
// their outer section over the turned faces that continue the part from that end, up to a face
// that the axis passes through between the first and the last section.
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/geometry/TurnAxisGeometry.h"
#include "turning/regions/TqvRegionManager.h"

#include <algorithm>

namespace {

// The surface kind of a face, from its simplified geometry when it was approximated.
int SurfaceKind(int face) {
    int kind = 7, approximated = 0;
    GetFaceSurfaceKindAndApprox(QVFace(face), kind, approximated);
    if (approximated) kind = GetFaceSurfaceKind(QVFace(face));
    return kind;
}

AQVList<int> Adjacent(int face) {
    QVTagList all;
    GetAdjacentFacesByLoop(QVFace(face), all, nullptr, nullptr);
    AQVList<int> out;
    for (int i = 0; i < all.GetCount(); ++i) out.Append(all[i]);
    return out;
}

// The coedges of the face's outer loops that have a curve (a face that closes on the axis has a
// coedge without one there, whose middle means nothing).
AQVList<int> OuterCoEdges(int face) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    AQVList<int> out;
    for (int i = 0; i < outer.GetCount(); ++i)
        if (GetCurveOfEdge(QVCoEdge(outer[i]).GetEdge()).GetTag()) out.Append(outer[i]);
    return out;
}

int IsCoaxialRevolution(int face, const QVUnitVector& axis, const QVPosition& axisPoint) {
    int kind = 7, approximated = 0;
    QVPosition point;
    QVUnitVector direction;
    double first = 0.0, second = 0.0;
    GetFaceSurfaceData(QVFace(face), kind, approximated, point, direction, first, second);
    if (kind != 1 && kind != 3) return 0;
    return AreAxesCollinear(axis, axisPoint, direction, point);
}

// The intersections hand their points out as one array (new[]), however many they found.
void FreePositions(QVPosition* points, int) {
    if (points) points->RemovePositions();
}

}  // namespace

// Faces of kind 1 or 3 must share the turning axis; planes must stand square to it. With axis
// (0,0,1) a plane normal (0,0,-1) gives d = -1 and counts, while a side flat with normal (1,0,0)
// gives 0 and does not.
int TqvRegionManager::IsTurnedFace(int face) const {
    const int kind = SurfaceKind(face);
    if (kind == 1 || kind == 3) return IsCoaxialRevolution(face, m_axis, m_axisPoint);
    if (kind != 0) return 0;
    const double d = QVFace(face).GetPlaneNormal() % m_axis;
    return (d > 1.0 - QV_RESABS && d < 1.0 + QV_RESABS) || (d > -1.0 - QV_RESABS && d < QV_RESABS - 1.0) ? 1 : 0;
}

int TqvRegionManager::HasTurnedFace(const AQVList<int>& faces) const {
    for (int i = 0; i < faces.GetCount(); ++i)
        if (IsTurnedFace(faces[i])) return 1;
    return 0;
}

void TqvRegionManager::RemovePlanarFaces(AQVList<int>& faces) {
    // Going backwards keeps the indices still to be tested valid after a removal.
    for (int i = faces.GetCount() - 1; i >= 0; --i) {
        int kind = 7, approximated = 0;
        GetFaceSurfaceKindAndApprox(QVFace(faces[i]), kind, approximated);
        if (kind == 0) faces.remove(i);
    }
}

// Floods the region's faces from a face at e2 and collects those that touch the axial position of
// e1; the result is 1 when a collected face, planes left out, is turned. A collected face is not
// walked further, and 0 comes back when neither face of e2 is in the region.
int TqvRegionManager::HasCurvedEndFaces(int e1, int e2, const AQVList<int>& regionFaces) const {
    QVFace f1, f2;
    GetEdgeFaces(QVEdge(e2), f1, f2);
    int start = 0;
    if (f1.GetTag() && regionFaces.Find(f1.GetTag()))
        start = f1.GetTag();
    else if (f2.GetTag() && regionFaces.Find(f2.GetTag()))
        start = f2.GetTag();
    if (!start) return 0;
    const QVPosition s = QVEdge(e1).GetMidPos().project(m_axisPoint, m_axis);
    AQVList<int> queue, touching;
    queue.Append(start);
    for (int k = 0; k < queue.GetCount(); ++k) {
        const AQVList<int> adjacent = Adjacent(queue[k]);
        for (int a = 0; a < adjacent.GetCount(); ++a) {
            const int r = adjacent[a];
            if (!regionFaces.Find(r) || touching.Find(r)) continue;
            const AQVList<int> coedges = OuterCoEdges(r);
            int touches = 0;
            for (int c = 0; c < coedges.GetCount() && !touches; ++c)
                touches = QVCoEdge(coedges[c]).GetMidPos().project(m_axisPoint, m_axis) == s;
            if (touches)
                touching.Append(r);
            else
                queue.AddUnique(r);
        }
    }
    RemovePlanarFaces(touching);
    return HasTurnedFace(touching);
}

// The reference direction is reversed for region 0, so the two ends are measured in mirror image.
// With axis (0,0,1) through the origin, i = 0 and p (2,0,0), an end plane normal na (0,0,-1) has
// angle 0 and an outer wall normal nb (1,0,0) has +90 degrees, so the result is 2.
int TqvRegionManager::CompareEndFaceNormals(int i, const QVPosition& p, const QVVector& na,
                                            const QVVector& nb) const {
    QVVector d = m_axis;
    if (i == 0) d = -d;
    return CompareDirectionsAboutAxis(d.get_coords(), p.get_coords(), m_axisPoint.get_coords(), na.get_coords(),
                                      nb.get_coords());
}

int TqvRegionManager::ExtendEndRegion(int i, AQVList<int>& out) const {
    const int n = m_sectionCount;
    int endEdge = 0, farEdge = 0;
    if (i == 0) {
        endEdge = m_edges[0];
        farEdge = m_edges[n - 1];
    } else if (n == i + 2 && n != 2) {
        // The last region has index n - 2, because n sections enclose n - 1 regions: with n = 4,
        // region 2 takes edge 3. A region between the two ends goes to the else branch and leaves
        // out untouched.
        endEdge = m_edges[n - 1];
        farEdge = m_edges[0];
    } else {
        return 0;
    }
    QVFace fa, fb;
    GetEdgeFaces(QVEdge(endEdge), fa, fb);
    const QVPosition p = GetEdgeStartPos(QVEdge(endEdge));
    const QVVector na = fa.GetNormalAtPos(p), nb = fb.GetNormalAtPos(p);
    const int c = CompareEndFaceNormals(i, p, na, nb);
    int start = 0, other = 0;
    // The walk starts from the face whose normal has the smaller angle and is kept off the other
    // one, so an end plane is chosen over the outer wall it meets.
    if (c == 1) {
        start = fb.GetTag();
        other = fa.GetTag();
    } else if (c == 2) {
        start = fa.GetTag();
        other = fb.GetTag();
    } else {
        // Equal angles leave the choice to the surface kinds: fa of kind 0 is the start, fa of
        // kind 1 or 3 yields to fb when that is of kind 0, 1 or 3, and other pairings give up.
        const int ka = SurfaceKind(fa.GetTag());
        if (ka == 0) {
            start = fa.GetTag();
            other = fb.GetTag();
        } else if (ka == 1 || ka == 3) {
            const int kb = SurfaceKind(fb.GetTag());
            if (kb != 0 && kb != 1 && kb != 3) return 0;
            start = fb.GetTag();
            other = fa.GetTag();
        } else {
            return 0;
        }
    }
    QVFace s1, s2;
    GetEdgeFaces(QVEdge(farEdge), s1, s2);
    AQVList<int> stop;
    stop.Append(s1.GetTag());
    stop.Append(s2.GetTag());
    WalkEndFaces(i, start, other, stop, out);
    return 1;
}

// Breadth-first walk in which visited is both the queue and the record of faces seen. Neither
// start nor other is written to out here; only turned faces found beyond them are.
void TqvRegionManager::WalkEndFaces(int i, int start, int other, const AQVList<int>& stop,
                                    AQVList<int>& out) const {
    AQVList<int> visited, marked;
    visited.Append(other);
    visited.Append(start);
    // Starting at 1 skips other, which stays in the list only as a barrier.
    for (int k = 1; k < visited.GetCount(); ++k) {
        const AQVList<int> adjacent = Adjacent(visited[k]);
        for (int a = 0; a < adjacent.GetCount(); ++a) {
            const int f = adjacent[a];
            if (visited.Find(f) || marked.Find(f)) continue;
            // A face at the far section ends the search around the current face; faces already
            // queued are still walked.
            if (stop.Find(f)) break;
            if (!IsTurnedFace(f)) continue;
            if (ReachesOppositeEnd(i, f)) {
                marked.Append(f);
                out.AddUnique(f);
            }
            int count = 0;
            QVPosition* points = nullptr;
            GetAxisSegmentCrossings(f, count, points);
            int crossed = 0;
            // The crossings are taken on the whole surface, so each point is checked against the
            // bounded face.
            for (int c = 0; c < count && !crossed; ++c) crossed = IsPointOnFace(QVFace(f), points[c], 0);
            FreePositions(points, count);
            // The face that the axis passes through is added before the break but not queued, so
            // the region takes it in and the walk does not lead on from it.
            out.AddUnique(f);
            if (crossed) break;
            visited.Append(f);
        }
    }
}

int TqvRegionManager::ReachesOppositeEnd(int i, int face) const {
    const int n = m_sectionCount;
    if (i == 0) return FaceReachesSection(SectionPosition(n - 1), 0, face);
    if (i == n - 2) return FaceReachesSection(SectionPosition(0), 1, face);
    return 0;
}

// One coedge middle at or past the reference is enough, with QV_RESABS of slack. With the
// reference at 10 and before 0, a middle at 12 passes and one at 8 does not; before 1 reverses
// that. A face without outer coedges that have a curve gives 0.
int TqvRegionManager::FaceReachesSection(const QVPosition& ref, int before, int face) const {
    const double r = AxialCoordinate(ref);
    const AQVList<int> coedges = OuterCoEdges(face);
    for (int c = 0; c < coedges.GetCount(); ++c) {
        const double x = AxialCoordinate(QVCoEdge(coedges[c]).GetMidPos());
        if (before && x < r + QV_RESABS) return 1;
        if (!before && x > r - QV_RESABS) return 1;
    }
    return 0;
}

int TqvRegionManager::GetAxisSegmentCrossings(int face, int& count, QVPosition*& points) const {
    count = 0;
    points = nullptr;
    if (m_sectionCount < 1) return 0;
    return IntersectFaceWithAxisSegment(SectionPosition(0), SectionPosition(m_sectionCount - 1), face, count, points);
}

// The points array passes to the caller, who must release it even when the count is 0, since the
// filter at the end only lowers the count.
int TqvRegionManager::IntersectFaceWithAxisSegment(const QVPosition& a, const QVPosition& b, int face, int& count,
                                                   QVPosition*& points) const {
    count = 0;
    points = nullptr;
    const QVPosition fa = a.project(m_axisPoint, m_axis), fb = b.project(m_axisPoint, m_axis);
    if (fa.distance(fb) < QV_RESABS) return 0;
    QVModelOps ops;
    QVCurve line = ops.CreateLine(fa, fb);
    if (line.GetTag() == 0) return 0;
    QVGeomUtil util;
    util.SurfaceCurveXn(GetSurfaceOfFace(QVFace(face)), line, count, points);
    // The line is a temporary of this test: it leaves the session with it.
    int lineTag = line.GetTag();
    modelops::DeleteEntity(lineTag);
    // Only crossings between the two feet count.
    int kept = 0;
    // The feet may come in either order, hence the min and max. For feet at 0 and 50 and crossings
    // at -5, 20 and 60, the point at 20 moves to slot 0 and the count becomes 1.
    const double lo = AxialCoordinate(fa), hi = AxialCoordinate(fb);
    for (int i = 0; i < count; ++i) {
        const double x = AxialCoordinate(points[i]);
        if (x >= std::min(lo, hi) - QV_RESABS && x <= std::max(lo, hi) + QV_RESABS) points[kept++] = points[i];
    }
    count = kept;
    return count;
}

int TqvRegionManager::IsFaceFacingOutward(int face) const {
    double d = 0.0;
    RadialDot(face, d);
    // A dot of 0 counts as outward, so a flat end face passes here and fails the inward test.
    return d > -QV_RESABS ? 1 : 0;
}

int TqvRegionManager::IsFaceFacingInward(int face) const {
    double d = 0.0;
    RadialDot(face, d);
    return d < -QV_RESABS ? 1 : 0;
}

int TqvRegionManager::HasOutwardTurnedFace(const AQVList<int>& faces) const {
    for (int i = 0; i < faces.GetCount(); ++i)
        if (IsFaceFacingOutward(faces[i]) && IsCoaxialRevolution(faces[i], m_axis, m_axisPoint)) return 1;
    return 0;
}

// Walks from the inner face over turned neighbours and, unlike WalkEndFaces, puts its starting
// face into out. Faces at or beyond either outer section go to ends, which keeps them from being
// walked or judged again. Without an inner face, out stays as it was.
void TqvRegionManager::ExtendEndRegionFromPoints(const AQVList<int>& regionFaces, AQVList<int>& out) const {
    int outer = 0, inner = 0;
    FindOuterAndInnerFaces(regionFaces, outer, inner);
    if (!inner) return;
    const int n = m_sectionCount;
    const QVPosition first = SectionPosition(0), last = SectionPosition(n - 1);
    AQVList<int> visited, ends;
    visited.Append(inner);
    out.AddUnique(inner);
    for (int k = 0; k < visited.GetCount(); ++k) {
        const int current = visited[k];
        const AQVList<int> adjacent = Adjacent(current);
        for (int a = 0; a < adjacent.GetCount(); ++a) {
            const int f = adjacent[a];
            if (visited.Find(f) || ends.Find(f) || !IsTurnedFace(f)) continue;
            if (IsPlanarFace(QVFace(f)).GetValue()) {
                // A planar face is walked only when another of its loops borders a further turned
                // face: an annulus leads on, a plain end cap does not.
                QVTagList shared = GetSharedEdges(QVFace(f), QVFace(current));
                AQVList<int> sharedLoops;
                for (int s = 0; s < shared.GetCount(); ++s) sharedLoops.AddUnique(QVCoEdge(shared[s]).GetLoop().GetTag());
                QVTagList loops;
                GetFaceLoops(QVFace(f), loops);
                int leads = 0;
                for (int l = 0; l < loops.GetCount() && !leads; ++l) {
                    // A loop shared with the current face only leads back, so the others are
                    // searched. A step between two bores leads from the wider to the narrower
                    // through its inner loop; a bottom with one loop leads nowhere.
                    if (sharedLoops.Find(loops[l])) continue;
                    QVTagList coedges;
                    QVLoop(loops[l]).GetCoEdges(coedges);
                    for (int c = 0; c < coedges.GetCount() && !leads; ++c) {
                        const int across = QVCoEdge(coedges[c]).GetAdjacentFace().GetTag();
                        leads = across && across != current && IsTurnedFace(across);
                    }
                }
                // The face is not recorded, so it can be judged again from another neighbour.
                if (!leads) continue;
            }
            if (FaceReachesSection(first, 1, f) || FaceReachesSection(last, 0, f)) {
                ends.Append(f);
                // A face reaching an end joins the region only when it faces the axis, so an outer
                // wall or an end plane there stays out.
                if (IsFaceFacingInward(f)) out.AddUnique(f);
                continue;
            }
            int count = 0;
            QVPosition* points = nullptr;
            IntersectFaceWithAxisSegment(first, last, f, count, points);
            int crossed = 0;
            for (int c = 0; c < count && !crossed; ++c) crossed = IsPointOnFace(QVFace(f), points[c], 0);
            out.AddUnique(f);
            FreePositions(points, count);
            if (crossed) break;
            visited.Append(f);
        }
    }
}
