// Corner and split steps that the blend-face removal workers share.
#include "Chamfil/Recognise/CflRemoveShared.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/MDLFace.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEulerOps.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVVertex.h"

namespace {

// Neighbours are handed back as tags, so callers can compare them with a coedge's own tag rather
// than compare wrapper objects.
int StepNextTag(int coedge) {
    return QVCoEdge(coedge).MILCoEdge::GetNext().GetTag();
}
int StepPreviousTag(int coedge) {
    return QVCoEdge(coedge).MILCoEdge::GetPrevious().GetTag();
}

} // namespace

// Looks for q directly after or directly before a listed coedge in the loop. The first match ends
// the search, and "after" is tested before "before". A return of 0 leaves all outputs untouched.
int CflFilletRemover::FindSpringNeighbour(const QVCoEdge& q, const QVCoEdge& r, const AQVList<int>& coedges,
                                          MILVertex& farQ, MILVertex& farR, QVPosition& shared,
                                          int& side) const {
    if (q.IsNull() || coedges.GetCount() == 0)
        return 0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const int l = coedges[i];
        if (l == 0)
            continue;
        // q follows the listed coedge, so they share q's start and the far vertices are the end
        // vertices. In the other case q's end is shared and the start vertices are far.
        if (StepNextTag(l) == q.GetTag()) {
            farQ = q.MILCoEdge::GetEndVertex();
            farR = r.MILCoEdge::GetEndVertex();
            shared = q.MILCoEdge::GetStartPos().GetValue();
            side = 1;
            return 1;
        }
        if (StepPreviousTag(l) == q.GetTag()) {
            farQ = q.MILCoEdge::GetStartVertex();
            farR = r.MILCoEdge::GetStartVertex();
            shared = q.MILCoEdge::GetEndPos().GetValue();
            side = 2;
            return 1;
        }
    }
    return 0;
}

// The side codes run opposite to FindSpringNeighbour: 2 when q follows a listed coedge, 1 when it
// precedes one. ReplaceBlendAtJunctionCorner derives its split order from these values, so the two
// conventions must not be mixed.
int CflFilletRemover::FindSpringJunctionVertex(const QVCoEdge& q, const AQVList<int>& coedges,
                                               MILVertex& shared, int& side) const {
    if (q.IsNull() || coedges.GetCount() == 0)
        return 0;
    int found = 0;
    // The loop does not stop at a match, so the last one wins. If q follows the first listed
    // coedge and precedes the third, the result is side 1 with q's end vertex.
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const int l = coedges[i];
        if (l == 0)
            continue;
        if (StepNextTag(l) == q.GetTag()) {
            side = 2;
            shared = q.MILCoEdge::GetStartVertex();
            found = 1;
        } else if (StepPreviousTag(l) == q.GetTag()) {
            side = 1;
            shared = q.MILCoEdge::GetEndVertex();
            found = 1;
        }
    }
    return found;
}

void CflFilletRemover::RepairFaultyFaces(const QVTagList& faces) {
    if (faces.GetCount() == 0)
        return;
    AQVList<int> faulty;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int face = faces[i];
        if (face == 0)
            continue;
        const int clean = MDLFace(face).Check().GetValue();
        const AQVList<int> edges = CflRemovalFaceEdges(face);
        // Any check value but 1 counts as faulty. Edge curves are repaired face by face, while the
        // faces themselves are finished together after the loop.
        if (clean != 1) {
            faulty.AddUnique(face);
            RepairEdgeCurves(edges);
        }
    }
    FinishCreatedFaces(faulty);
}

int CflFilletRemover::MakeSupportPlanes(const QVCoEdge& q1, const QVCoEdge& q2, QVSurface& plane1,
                                        QVSurface& plane2, const QVPosition& corner) const {
    const QVPosition s1 = q1.MILCoEdge::GetStartPos().GetValue(), e1 = q1.MILCoEdge::GetEndPos().GetValue();
    const QVPosition s2 = q2.MILCoEdge::GetStartPos().GetValue(), e2 = q2.MILCoEdge::GetEndPos().GetValue();
    // The cross product is normal to the plane through the corner and both coedge ends. With the
    // corner at the origin and ends (1,0,0) and (1,0,5), it is (0,-5,0), giving the unit normal
    // (0,-1,0). Swapping the ends flips the normal.
    const QVVector n1 = CflRemovalUnit((s1 - corner) * (e1 - corner));
    const QVVector n2 = CflRemovalUnit((s2 - corner) * (e2 - corner));
    // A corner on a coedge's chord gives no plane.
    if (n1.len() < 0.5 || n2.len() < 0.5)
        return 0;
    QVModelOps ops;
    if (!ops.CreatePlane(s2, n2, plane2) || plane2.IsNull())
        return 0;
    if (!ops.CreatePlane(s1, n1, plane1) || plane1.IsNull())
        return 0;
    return 1;
}

// Bends a split edge into two lines, a to corner on e1 and corner to b on e2. Callers read a and b
// before splitting the edge. A return of 0 does not move v back.
int CflFilletRemover::StraightenSplitEdge(const QVEdge& e1, const QVPosition& corner, const MILVertex& v,
                                          const QVEdge& e2, const QVPosition& a, const QVPosition& b,
                                          AQVList<int>& edges) const {
    const QVGeomAttacher attacher;
    if (!attacher.AttachPoint(v, corner))
        return 0;
    QVModelOps ops;
    QVCurve first = ops.CreateLine(a, corner);
    QVCurve second = ops.CreateLine(corner, b);
    if (first.IsNull() || second.IsNull())
        return 0;
    if (!attacher.AttachCurve(e1, first, 1, 1))
        return 0;
    if (!attacher.AttachCurve(e2, second, 1, 1))
        return 0;
    // Both tags are added only once both lines are on, so a failure leaves the list as it was.
    edges.Append(e1.GetTag());
    edges.Append(e2.GetTag());
    return 1;
}

int CflFilletRemover::SplitBlendFace(const QVCoEdge& q, const QVFace& face, QVFace& newFace, int order,
                                     const MILVertex& v1, const MILVertex& v2, QVEdge& newEdge,
                                     const QVSurface& s1, const QVSurface& s2) const {
    if (q.IsNull())
        return 0;
    const QVLoop loop(q.MILCoEdge::GetLoop().GetTag());
    const QVEulerOps euler;
    // The order flag only sets the direction of the new edge: v1 to v2 when set, v2 to v1
    // otherwise. Callers give the sharp edge its line in that same direction.
    const int made = order ? euler.MakeEdgeFace(loop, v1, v2, newEdge, newFace)
                           : euler.MakeEdgeFace(loop, v2, v1, newEdge, newFace);
    if (!made)
        return 0;
    const QVGeomAttacher attacher;
    // The split may leave q on either half, so its face is read again afterwards. The half holding
    // q gets s1 and the other gets s2.
    if (q.GetFace().GetTag() == face.GetTag())
        return attacher.AttachSurface(face, s1, 1) && attacher.AttachSurface(newFace, s2, 1) ? 1 : 0;
    return attacher.AttachSurface(face, s2, 1) && attacher.AttachSurface(newFace, s1, 1) ? 1 : 0;
}

// Adds to the list without clearing it. The curves kept belong to the caller, who removes them
// with DeleteCurves.
void CflFilletRemover::FindCrossingIntersectionCurves(const QVCoEdge& q, const QVCurve& k, const QVSurface& s,
                                                      QVTagList& curves) const {
    if (q.IsNull() || k.IsNull() || s.IsNull())
        return;
    const QVSurface across(q.GetAdjacentFace().MILFace::GetSurface().GetTag());
    if (across.IsNull())
        return;
    QVTagList found;
    CflRemovalIntersectCopies(across, s, found);
    for (int i = 0; i < found.GetCount(); ++i) {
        QVCurve curve(found[i]);
        if (curve.IsNull())
            continue;
        // The crossing test runs on a fresh copy of k, deleted in each round, so the caller's
        // curve stays out of it. If the copy is not valid, the curve counts as not crossing.
        QVCurve kCopy = k.Copy();
        int count = 0;
        QVPosition* points = nullptr;
        const int crosses =
            kCopy.IsValid() && QVGeomUtil().CurveCurveXn(curve, kCopy, count, points) && count > 0;
        delete[] points;
        if (kCopy.IsValid())
            DeleteCurveEntity(kCopy);
        // Curves that do not cross K are of no use to anyone: they go.
        if (crosses)
            curves.PushUnique(curve.GetTag());
        else
            DeleteCurveEntity(curve);
    }
}

// A curve still needed must be copied first, as ReplaceBlendWithOddEnd does with the two it puts
// on the odd end.
void CflFilletRemover::DeleteCurves(const QVTagList& curves) const {
    for (int i = 0; i < curves.GetCount(); ++i) {
        QVCurve curve(curves[i]);
        if (curve.IsValid())
            DeleteCurveEntity(curve);
    }
}

// Returns an array of 100 points that the caller frees with delete[], or null for a null coedge.
QVPosition* CflFilletRemover::SampleCoEdgeOnPlane(const QVCoEdge& coedge, const QVPosition& point,
                                                  const QVUnitVector& normal) const {
    if (coedge.IsNull())
        return nullptr;
    double t0 = 0.0, t1 = 0.0;
    coedge.MILCoEdge::GetStartEndParamsPos(&t0, &t1, nullptr, nullptr);
    QVPosition* samples = new QVPosition[100];
    for (int i = 0; i < 100; ++i) {
        QVPosition p;
        // Dividing by 100 leaves out the end: parameters 0 to 1 give 0, 0.01 and so on up to 0.99.
        // StraightProjectedSpline adds the projected end point as its 101st.
        coedge.MILCoEdge::EvalAtParam(t0 + i * (t1 - t0) / 100.0, &p, nullptr, nullptr);
        // Takes away the distance along the normal, which must have unit length. With point
        // (0,0,2) and normal (0,0,1), p = (3,4,7) is 5 above the plane and becomes (3,4,2).
        samples[i] = p - normal * ((p - point) % normal);
    }
    return samples;
}

// Leaves edge unchanged when nothing matches, so the caller passes a null edge and tests it
// afterwards. With several matches the last one stays.
void CflFilletRemover::FindLoopEdgeAtVertex(const MILVertex& vertex, const QVCoEdge& q,
                                            const AQVList<int>& coedges, QVEdge& edge) const {
    QVTagList edges;
    QVVertex(vertex.GetTag()).GetAllEdges(edges);
    const int own = q.GetEdge().GetTag();
    for (int i = 0; i < edges.GetCount(); ++i) {
        if (edges[i] == 0 || edges[i] == own)
            continue;
        const QVCoEdge first(QVEdge(edges[i]).MILEdge::GetFirstCoEdge().GetTag());
        if (first.IsNull())
            continue;
        // An edge whose first coedge has no partner is passed over, even when that coedge is in
        // the list.
        const QVCoEdge partner(first.GetPartner().GetTag());
        if (partner.IsNull())
            continue;
        if (coedges.Find(first.GetTag()) || coedges.Find(partner.GetTag()))
            edge = QVEdge(edges[i]);
    }
}
