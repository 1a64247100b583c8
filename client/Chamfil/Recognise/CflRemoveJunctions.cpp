// Junction faces between neighbouring fillets of a removal run: a planar slit face along the
// coedge where two blend faces meet, shared by the two records, and closed again afterwards.
#include "Chamfil/Recognise/CflRemoveShared.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEulerOps.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "featuremodel/CflRecords.h"

// Gives a pair of neighbouring blend faces one planar face at their junction and later collapses
// it again. MakeJunctionFaces finds the coedge towards a neighbour, has MakePlanarSlitFace open
// it, and records the new face on both sides through SetSharedFace, so the neighbour's own pass
// can skip that junction. CloseJunctionFaces reads the same maps and therefore has to run
// afterwards. In junctionFaces, 1 marks a face as made, 2 as kept while the neighbour's feature is
// unsuppressed, and 3 as collapsed.
int MakePlanarSlitFace(int coedgeTag) {
    const QVCoEdge coedge(coedgeTag);
    if (coedge.IsNull() || CflRemovalIsPlanar(coedge.GetFace()))
        return 0;
    QVCurve copy = CflRemovalCopyCoEdgeCurve(coedge);
    if (copy.IsNull())
        return 0;
    const QVPosition s = coedge.MILCoEdge::GetStartPos().GetValue();
    const QVPosition e = coedge.MILCoEdge::GetEndPos().GetValue();
    const QVPosition m = coedge.MILCoEdge::GetMidPos().GetValue();
    QVModelOps ops;
    QVSurface plane;
    // The normal is the negated cross product of chord and middle: s (0,0,0), e (2,0,0), m (1,1,0)
    // give (0,0,2), hence (0,0,-1).
    if (!ops.CreatePlane(m, -CflRemovalUnit((e - s) * (m - s)), plane) || plane.IsNull()) {
        DeleteCurveEntity(copy);
        return 0;
    }
    QVFace face;
    QVEdge edge;
    if (!CflRemovalSlitOntoPlane(coedge, plane, face, edge)) {
        DeleteCurveEntity(copy);
        return 0;
    }
    const QVGeomAttacher attacher;
    // Taken before the first attach is given the curve, because the second try needs one to
    // reverse.
    QVCurve spare = copy.Copy();
    int attached = attacher.AttachCurve(edge, copy, 1, 0);
    // An accepted curve can still bound the wrong part of a closed curve; the edge's middle then
    // misses m and the reversed curve is tried.
    if (!attached || !(edge.MILEdge::GetMidPos().GetValue() == m)) {
        QVCurve reversed = spare.IsNull() ? QVCurve() : spare.GetReversed();
        attached = reversed.IsValid() && attacher.AttachCurve(edge, reversed, 1, 0);
        if (!attached && reversed.IsValid())
            DeleteCurveEntity(reversed);
    }
    if (spare.IsValid())
        DeleteCurveEntity(spare);
    return attached ? face.GetTag() : 0;
}

int CflFilletInfo::SetSharedFace(CflFilletInfo* neighbour, int face) {
    if (!neighbour || !sharedFaceByNeighbour.Contains(neighbour))
        return 0;
    sharedFaceByNeighbour.SetAt(neighbour, face);
    junctionFaces.SetAt(face, 1);
    return 1;
}

int CflFilletInfo::FindCoEdgeToFace(int face) const {
    const AQVList<int> loop = CflRemovalLoopCoEdges(QVFace(GetFirstBlendFace()));
    // Face 0 never matches, so a neighbour without a blend face finds no coedge.
    for (int i = 0; i < loop.GetCount(); ++i)
        if (QVCoEdge(loop[i]).GetPartner().GetFace().GetTag() == face && face != 0)
            return loop[i];
    return 0;
}

int CflFilletInfo::MakeJunctionFaces() {
    for (int i = 0; i < neighbours.GetCount(); ++i) {
        CflFilletInfo* neighbour = neighbours[i];
        int shared = 0;
        sharedFaceByNeighbour.Lookup(neighbour, shared);
        if (shared != 0 || !neighbour)
            continue;
        const int coedge = FindCoEdgeToFace(neighbour->GetFirstBlendFace());
        if (coedge == 0)
            return 0;
        const int face = MakePlanarSlitFace(coedge);
        // Faces made for earlier neighbours stay recorded, so a repeated call passes over them.
        if (face == 0)
            return 0;
        sharedFaceByNeighbour.SetAt(neighbour, face);
        junctionFaces.SetAt(face, 1);
        neighbour->SetSharedFace(this, face);
    }
    return 1;
}

int CflFilletInfo::CloseJunctionFaces() {
    for (int i = 0; i < neighbours.GetCount(); ++i) {
        CflFilletInfo* neighbour = neighbours[i];
        int face = 0;
        if (!neighbour || !sharedFaceByNeighbour.Lookup(neighbour, face) || face == 0)
            continue;
        if (!neighbour->IsFeatureSuppressed()) {
            int state = 0;
            junctionFaces.Lookup(face, state);
            if (state != 2 && state != 3)
                junctionFaces.SetAt(face, 2);
            continue;
        }
        if (CollapseFourSidedFace(face))
            junctionFaces.SetAt(face, 3);
    }
    return 1;
}

int CflFilletInfo::IsFeatureSuppressed() const {
    // A record without a feature counts as unsuppressed, which keeps its junction face open.
    return feature && feature->IsSuppressed() ? 1 : 0;
}

AQVList<int>& CflFilletInfo::AddCrossCoEdgesTo(AQVList<int>& list) const {
    list.AddAll(crossCoEdges);
    return list;
}
