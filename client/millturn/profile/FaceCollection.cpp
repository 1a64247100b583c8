// Face collection and pruning of the turned region, and the face ring and inner-loop tests that the
// pruning of stray faces uses.
#include <cmath>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "holes/recognizer/QVHoleRecognizer.h"
#include "millturn/profile/AAQVMillTurn.h"
#include "millturn/profile/TurnedFaceTests.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/geometry/TurnAxisGeometry.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/RecognitionAttribs.h"

// An edge that is null or gives no circle parameters answers 0. For a circle, the axis is
// normalised and then compared with the turn axis together with a point on each, so the position
// of the centre counts as well as the direction.
int AAQVMillTurn::IsCoaxialCircleEdge(const QVEdge& edge) const {
    QVPosition centre;
    QVVector axis;
    double radius = 0.0;
    if (edge.IsNull() || !edge.GetCircleParams(centre, axis, radius)) return 0;
    return AreAxesCollinear(s_axisDirection, s_axisPoint, normalise(axis), centre);
}

// Tags in m_extraCoaxialEdges count only while m_includeNeighbourFaces is set. Code that searches
// m_coaxialEdges directly does not see those extra edges.
int AAQVMillTurn::IsCoaxialEdgeTag(int edge) const {
    if (m_coaxialEdges.Find(edge)) return 1;
    return m_includeNeighbourFaces && m_extraCoaxialEdges.Find(edge) ? 1 : 0;
}

// Walks outward from the seed with m_faces as both the result and the work queue. The given list
// is copied to m_givenFaces even when the seed is null, but nothing is walked then.
void AAQVMillTurn::CollectFaces(const QVFace& seed, const AQVList<int>* faces) {
    if (faces) m_givenFaces = *faces;
    if (seed.IsNull()) return;
    m_faces.AddUnique(seed.GetTag());
    // The walk judges neighbours by the holes recognized on them and changes nothing in the body.
    const ConeFaceEndRadiiMemo measureOnce;
    // GetCount is read again on each turn because the body appends to m_faces. AddUnique ends the
    // walk: a face already listed is not queued twice, even where faces form a closed ring.
    for (int i = 0; i < m_faces.GetCount(); ++i) {
        const QVFace current(m_faces[i]);
        if (current.IsNull()) break;
        AQVList<int> neighbours;
        AcceptNeighbourFaces(current, neighbours, faces);
        for (int k = 0; k < neighbours.GetCount(); ++k) {
            const QVFace neighbour(neighbours[k]);
            const QVCoEdge coedge = GetCoEdgeBetweenFaces(current, neighbour, nullptr);
            const QVEdge edge = coedge.IsNull() ? QVEdge() : coedge.GetEdge();
            // The edge is recorded before the neighbour is added and whether or not that neighbour
            // is already listed, so the circle that closes a ring of faces is kept too.
            if (!edge.IsNull() && IsCoaxialCircleEdge(edge)) m_coaxialEdges.AddUnique(edge.GetTag());
            m_faces.AddUnique(neighbours[k]);
        }
    }
    if (m_includeNeighbourFaces) CollectNeighbourFaces();
}

// The index steps back only if the face really left candidates, so that the caller's ++ lands on
// the face that slid into the gap. Removing the entry at 2 leaves index 1, and the loop goes on at
// 2. This holds for an entry at or before the index.
void AAQVMillTurn::RemovePrunedFace(int face, AQVList<int>& candidates, int& index) {
    if (m_faces.Remove(face)) ClearFaceDeletionMark(QVFace(face));
    if (candidates.Remove(face)) --index;
}

namespace {

// Kind 4 is not final: the face is asked again through GetFaceSurfaceKind, and only a resulting
// kind 0 qualifies.
int IsPrunablePlane(const QVFace& face) {
    int kind = 5;
    int approximated = 0;
    GetFaceSurfaceKindAndApprox(face, kind, approximated);
    if (kind == 4) kind = GetFaceSurfaceKind(face);
    return kind == 0 ? 1 : 0;
}

}  // namespace

// Judges each planar face by how many region faces it shares an edge with. Two or more keep it,
// none leaves it alone, and exactly one leads to the tests on the shared coedge S. A removal
// lowers the count seen by later candidates; earlier ones are not visited again.
void AAQVMillTurn::PruneFaces() {
    AQVList<int> candidates;
    for (int i = 0; i < m_faces.GetCount(); ++i)
        if (IsPrunablePlane(QVFace(m_faces[i]))) candidates.Append(m_faces[i]);
    for (int c = 0; c < candidates.GetCount(); ++c) {
        const int tag = candidates[c];
        const QVFace P(tag);
        int sharing = 0;
        for (int i = 0; i < m_faces.GetCount(); ++i) {
            int convex = 0;
            if (m_faces[i] != tag && GetSharedEdgeConvexity(P, QVFace(m_faces[i]), convex) == 1) ++sharing;
        }
        // Such a face links parts of the region, so it leaves the candidate list but stays in
        // m_faces.
        if (sharing >= 2) {
            candidates.Remove(tag);
            --c;
            continue;
        }
        if (sharing != 1) continue;
        AQVList<int> neighbours;
        AcceptNeighbourFaces(P, neighbours, nullptr);
        if (neighbours.GetCount() == 0) continue;
        const QVFace F0(neighbours[0]);
        int convex = 0;
        GetSharedEdgeConvexity(P, F0, convex);
        const QVCoEdge S = GetCoEdgeBetweenFaces(P, F0, nullptr);
        if (S.IsNull()) continue;
        const int sEdge = S.GetEdge().GetTag();
        // A face joined through a loop that is not its outer one, at an edge that is not convex,
        // goes at once. The edge of S stays in m_coaxialEdges on this path.
        if (!IsOuterLoop(MILLoop(S.GetLoop().GetTag())) && !convex) {
            RemovePrunedFace(tag, candidates, c);
            continue;
        }
        QVTagList outer;
        GetFaceLoopEdges(P, &outer, nullptr);
        int onRegionCircle = 0;
        for (int i = 0; i < outer.GetCount() && !onRegionCircle; ++i)
            if (m_coaxialEdges.Find(QVCoEdge(outer[i]).GetEdge().GetTag())) onRegionCircle = 1;
        // The tests below still run after a removal here, because they also decide whether the
        // edge of S stays in m_coaxialEdges. The flag keeps the face from being removed a second
        // time.
        int removed = 0;
        if (!onRegionCircle) {
            RemovePrunedFace(tag, candidates, c);
            removed = 1;
        }
        // The axis point is dropped onto the plane of P, which gives the centre for the radii
        // below. For a plane square to the turn axis, this is where the axis crosses it.
        const QVPosition A = s_axisPoint.project_on_plane(GetFaceInnerPoint(P), P.GetPlaneNormal());
        // R becomes the larger distance of the two ends of S. With ends at 10 and 12, R is 12, and
        // an outer edge ending at 15 makes the face reach beyond S.
        double R = GetCoEdgeStartPos(S).distance(A);
        const double endDistance = GetCoEdgeEndPos(S).distance(A);
        if (endDistance > R + QV_RESABS) R = endDistance;
        int reachesBeyond = 0;
        for (int i = 0; i < outer.GetCount() && !reachesBeyond; ++i) {
            const QVCoEdge x(outer[i]);
            if (GetCoEdgeStartPos(x).distance(A) > R + QV_RESABS || GetCoEdgeEndPos(x).distance(A) > R + QV_RESABS)
                reachesBeyond = 1;
        }
        if (reachesBeyond && !convex) {
            if (!removed) RemovePrunedFace(tag, candidates, c);
            m_coaxialEdges.Remove(sEdge);
        } else if (!(P.GetBox() >> A)) {
            // The edge is kept while the face across S is still in the region, since that face may
            // need it as its end circle.
            if (!removed) RemovePrunedFace(tag, candidates, c);
            if (!m_faces.Find(S.GetAdjacentFace().GetTag())) m_coaxialEdges.Remove(sEdge);
        }
    }
}

// Looks for faces that hang inside the inner loops of a non-planar region face. Judging uses the
// snapshot W and gathers the rejects in R, so m_faces does not change until every face has been
// examined.
void AAQVMillTurn::PruneStrayFaces() {
    const AQVList<int> W(m_faces);
    AQVList<int> R;
    for (int w = 0; w < W.GetCount(); ++w) {
        const QVFace P(W[w]);
        if (SimplifiedSurfaceType(P) == 0) continue;
        QVTagList innerLoops;
        GetFaceOuterInnerLoops(P, nullptr, &innerLoops);
        if (innerLoops.GetCount() == 0) continue;
        AQVList<int> G;
        CollectInnerLoopFaces(P, W, G);
        // The walk can come back to P itself. It is taken out and appended last, where the q + 1
        // bound exempts it from judgement while it still counts as a neighbour.
        G.Remove(P.GetTag());
        AQVList<int> ordered;
        for (int i = G.GetCount() - 1; i >= 0; --i) ordered.Append(G[i]);
        ordered.Append(P.GetTag());
        for (int q = 0; q + 1 < ordered.GetCount(); ++q) {
            const QVFace Q(ordered[q]);
            QVTagList outerLoops;
            GetFaceOuterInnerLoops(Q, &outerLoops, nullptr);
            int outerCount = 0;
            for (int l = 0; l < outerLoops.GetCount(); ++l) outerCount += QVLoop(outerLoops[l]).GetNumCoEdges();
            QVTagList outer;
            GetFaceLoopEdges(Q, &outer, nullptr);
            AQVList<int> U;
            for (int i = 0; i < outer.GetCount(); ++i)
                if (ordered.Find(QVCoEdge(outer[i]).GetAdjacentFace().GetTag())) U.AddUnique(outer[i]);
            // A face hangs if fewer than two of its coedges meet the group, or if those that do
            // lie on one ring. The first rule spares surface type 0 and faces with a single outer
            // coedge.
            int hangs = 0;
            if (U.GetCount() < 2 && SimplifiedSurfaceType(Q) != 0 && outerCount > 1)
                hangs = 1;
            else if (U.GetCount() > 1 && AreEdgesOnOneRing(Q, U) == 1)
                hangs = 1;
            if (hangs) {
                R.AddUnique(Q.GetTag());
                ordered.Remove(Q.GetTag());
                // Each removal can leave another face hanging, so the scan restarts. In a chain P,
                // Q1, Q2, dropping Q2 may leave Q1 with only its edge to P. Every restart follows
                // a removal, so the loop ends.
                q = -1;
            }
        }
    }
    for (int i = 0; i < R.GetCount(); ++i) m_faces.Remove(R[i]);
    for (int i = 0; i < R.GetCount(); ++i) {
        QVTagList edges;
        GetFaceEdges(QVFace(R[i]), edges);
        for (int k = 0; k < edges.GetCount(); ++k) m_coaxialEdges.Remove(edges[k]);
    }
}

// Grows out while reading it, with neighbours limited to within; the start face itself is not
// looked up there. A face with no accepted neighbour gives 0 and an empty list, not a list of one.
int AAQVMillTurn::CollectConnectedRegionFaces(const QVFace& face, const AQVList<int>& within, AQVList<int>& out) {
    out.RemoveAll();
    if (within.GetCount() == 0 || face.IsNull()) return 0;
    out.Append(face.GetTag());
    for (int i = 0; i < out.GetCount(); ++i) {
        AQVList<int> neighbours;
        AcceptNeighbourFaces(QVFace(out[i]), neighbours, &within);
        for (int k = 0; k < neighbours.GetCount(); ++k) out.AddUnique(neighbours[k]);
    }
    if (out.GetCount() > 1) return 1;
    out.RemoveAll();
    return 0;
}

// Compares each coedge's midpoint with the first by station on the turn axis and by distance from
// it. The surface kind decides which must agree. Midpoints at radius 10 and stations 0 and 5 pass
// for kind 0, but fail for 1, 5, 3 and 6. Fewer than two coedges count as one ring.
int AAQVMillTurn::AreEdgesOnOneRing(const QVFace& face, const AQVList<int>& coedges) const {
    if (face.IsNull() || coedges.GetCount() < 2) return 1;
    const int kind = SimplifiedSurfaceType(face);
    QVPosition m0;
    double rho0 = 0.0;
    double axialOffset = 0.0;
    double radialOffset = 0.0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVPosition M = QVCoEdge(coedges[i]).GetMidPos();
        const QVPosition m = M.project(s_axisPoint, s_axisDirection);
        const double rho = M.distance(m);
        if (i == 0) {
            m0 = m;
            rho0 = rho;
            continue;
        }
        if (std::fabs(axialOffset) < 1e-8) axialOffset = m0.distance(m);
        if (std::fabs(radialOffset) < 1e-8) radialOffset = std::fabs(rho0 - rho);
        if (std::fabs(axialOffset) >= 1e-8 && std::fabs(radialOffset) >= QV_RESABS) break;
    }
    switch (kind) {
    case 0:
        return radialOffset > QV_RESABS ? 0 : 1;
    case 1:
    case 5:
        return axialOffset > 1e-8 ? 0 : 1;
    case 3:
    case 6:
        return radialOffset > QV_RESABS || axialOffset > 1e-8 ? 0 : 1;
    default:
        return 0;
    }
}

// Starts from the faces across the inner loops and spreads through allowed neighbours. Entries
// already in found are kept and walked too.
void AAQVMillTurn::CollectInnerLoopFaces(const QVFace& face, const AQVList<int>& allowed, AQVList<int>& found) {
    if (face.IsNull() || allowed.GetCount() == 0) return;
    QVTagList outerLoops;
    QVTagList innerLoops;
    GetFaceOuterInnerLoops(face, &outerLoops, &innerLoops);
    if (innerLoops.GetCount() == 0) return;
    for (int l = 0; l < innerLoops.GetCount(); ++l) {
        QVTagList coedges;
        QVLoop(innerLoops[l]).GetCoEdges(coedges);
        for (int i = 0; i < coedges.GetCount(); ++i) {
            const int across = QVCoEdge(coedges[i]).GetAdjacentFace().GetTag();
            if (allowed.Find(across)) found.AddUnique(across);
        }
    }
    // Faces across the outer loops stop the spread from running round to the outside of the face.
    // They are tested only during the spread, so one that also touches an inner loop is still
    // collected.
    AQVList<int> barrier;
    for (int l = 0; l < outerLoops.GetCount(); ++l) {
        QVTagList coedges;
        QVLoop(outerLoops[l]).GetCoEdges(coedges);
        for (int i = 0; i < coedges.GetCount(); ++i) barrier.AddUnique(QVCoEdge(coedges[i]).GetAdjacentFace().GetTag());
    }
    for (int k = 0; k < found.GetCount(); ++k) {
        const QVFace current(found[k]);
        if (current.IsNull()) break;
        AQVList<int> neighbours;
        AcceptNeighbourFaces(current, neighbours, nullptr);
        for (int i = 0; i < neighbours.GetCount(); ++i)
            if (!barrier.Find(neighbours[i]) && allowed.Find(neighbours[i])) found.AddUnique(neighbours[i]);
    }
}
