// The blend-bounded face pass: faces that already belong to a pocket, whose concave arcs turn
// about the face normal and that border chamfers or fillets, go through the pocket builders once
// more. The new pockets give up walls that only stand behind a blend between two supports facing
// the same way, and replace the pockets whose floors lie among their walls. A replaced pocket is
// deleted, taking its marks off its faces, and the new pockets then mark the faces left free.
#include "MIL/para/MDL/QVEdge.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/QVMcPocketFeature.h"

// Looks at the outer loop only; the null argument leaves the inner loops out. Tags are added to
// what the list already holds, without repeats.
void CollectConcaveArcCoEdges(const QVFace& face, QVTagList& coedges) {
    if (face.IsNull())
        return;
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge coedge(outer[i]);
        const int code = McPocketRunCache::GetCoEdgeConvexity(coedge);
        if ((code == 1 || code == 3) && GetEdgeCurveKind(coedge.GetEdge()) == 1)
            coedges.PushUnique(outer[i]);
    }
}

int AreConcaveArcsAboutNormal(const QVFace& face) {
    if (face.IsNull())
        return 0;
    QVTagList arcs;
    CollectConcaveArcCoEdges(face, arcs);
    // Without this a face with no concave arcs would fall through the loop and count as passing.
    if (arcs.num_entry() == 0)
        return 0;
    const QVUnitVector normal = face.GetPlaneNormal();
    for (int i = 0; i < arcs.num_entry(); ++i) {
        QVPosition centre;
        QVVector axis;
        double radius = 0.0;
        QVCoEdge(arcs[i]).GetEdge().GetCircleParams(centre, axis, radius);
        // One arc with a tilted axis is enough to refuse the whole face.
        if (parallel(axis, normal) == 0)
            return 0;
    }
    return 1;
}

// A neighbour counts only when its feature has data with a non-empty fifth id list. A blend made
// of several faces around this one is listed once. The features are only borrowed: nothing in this
// pass deletes them.
void CollectAdjacentBlendFeatures(const QVFace& face, AQVList<CflFeature*>& blends) {
    if (face.IsNull())
        return;
    McPocketRecognitionContext context;
    QVTagList adjacent;
    GetAdjacentFaces(face, adjacent);
    for (int i = 0; i < adjacent.num_entry(); ++i) {
        CflFeature* blend = nullptr;
        if (context.GetFaceCflFeature(adjacent[i], blend) && blend && blend->GetData() &&
            blend->GetData()->GetFifthIdList().GetCount() > 0)
            blends.AddUnique(blend);
    }
}

// Takes the first co-edge whose neighbour is in either list, so the order of the co-edges decides
// between several matches. Without a match the face is left as passed in, which is why callers
// start with a null face and test for it.
void FindAdjacentFaceIn(const AQVList<int>& coedges, const AQVList<int>& a, const AQVList<int>& b, QVFace& face) {
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const int across = QVCoEdge(coedges[i]).GetAdjacentFace().GetTag();
        if (across != 0 && (a.Find(across) || b.Find(across))) {
            face = QVFace(across);
            return;
        }
    }
}

// Drops the face's pocket mark together with its list entry, so that a released wall no longer
// counts as part of a pocket. Returns 1 only when the face was in the list.
int RemoveFaceFromList(const QVFace& face, AQVList<int>& list) {
    if (face.IsNull() || list.GetCount() == 0 || !list.Find(face.GetTag()))
        return 0;
    list.Remove(face.GetTag());
    RemoveMcPocketFeatureFaceAttrib(face.GetTag());
    return 1;
}

// Both lists are copies, so removals here do not touch the pocket until SetFaceList1 writes the
// walls back. The copy is carried from blend to blend: a wall released for one is no longer found
// for the next.
void ReleaseWallsBehindChamfers(QVMcPocketFeature* pocket, AQVList<int> walls, AQVList<int> floors,
                                const AQVList<CflFeature*>& blends) {
    if (pocket == nullptr)
        return;
    for (int i = 0; i < blends.GetCount(); ++i) {
        CflFeature* blend = blends[i];
        if (blend == nullptr || blend->GetData() == nullptr)
            continue;
        QVFace q, p;
        FindAdjacentFaceIn(blend->GetData()->GetSide1Edges(), walls, floors, q);
        FindAdjacentFaceIn(blend->GetData()->GetSide2Edges(), walls, floors, p);
        if (q.IsNull() || p.IsNull() || GetFaceSurfaceKind(q) != 0 || GetFaceSurfaceKind(p) != 0)
            continue;
        // Only supports facing the same way go on. Two parallel floors at different heights give a
        // product of 1 and pass; a wall at a right angle to a floor gives 0 and is kept.
        if (q.GetPlaneNormal() % p.GetPlaneNormal() <= QV_RESABS)
            continue;
        // The second side is tried only when the first gave up nothing, so one blend releases at
        // most one wall. A support that is a floor is not in the wall list and stays.
        if (RemoveFaceFromList(q, walls) || RemoveFaceFromList(p, walls))
            pocket->SetFaceList1(walls);
    }
}

void McBlindPocketRecognizer::ReleaseChamferedWalls(AQVList<QVMcPocketFeature*>& pockets,
                                                    const AQVList<CflFeature*>& blends) {
    for (int i = 0; i < pockets.GetCount(); ++i) {
        QVMcPocketFeature* pocket = pockets[i];
        // List 1 is handed on as the walls and list 4 as the floors; a pocket lacking either is
        // left as it is.
        if (pocket && pocket->GetKind() == 1 && pocket->GetFaceList1().GetCount() > 0 &&
            pocket->GetFaceList4().GetCount() > 0)
            ReleaseWallsBehindChamfers(pocket, pocket->GetFaceList1(), pocket->GetFaceList4(), blends);
    }
}

// Deletes each pocket whose floors all lie among the walls of one pocket in the other list, and
// returns how many went. With cover walls 11, 12 and 13, a pocket with floor 12 goes, while one
// with floors 12 and 20 stays. Pointers to a deleted pocket held elsewhere become invalid.
int RemoveCoveredBy(AQVList<QVMcPocketFeature*>& pockets, const AQVList<QVMcPocketFeature*>& other) {
    int removed = 0;
    for (int n = 0; n < other.GetCount(); ++n) {
        QVMcPocketFeature* cover = other[n];
        if (cover == nullptr || cover->GetFaceList1().GetCount() == 0)
            continue;
        for (int g = 0; g < pockets.GetCount();) {
            QVMcPocketFeature* pocket = pockets[g];
            // Pockets that are also in the other list are spared, since that list is still being
            // walked and its entries are used afterwards. A pocket without floors is never
            // replaced.
            if (pocket && pocket != cover && !other.Find(pocket) && pocket->GetFaceList4().GetCount() > 0 &&
                cover->GetFaceList1().ContainsAll(pocket->GetFaceList4())) {
                // Taken out of the list before it is deleted, so no dangling pointer stays behind.
                // The index does not advance, because the next pocket has moved into this place.
                pockets.Remove(pocket);
                delete pocket; // takes its marks off its faces
                ++removed;
                continue;
            }
            ++g;
        }
    }
    return removed;
}

namespace {

// The new pockets replace the ones they cover, mark the faces those left free, and join the list.
void AdoptBlendBoundedPockets(McBlindPocketRecognizer& recognizer, AQVList<QVMcPocketFeature*>& result,
                              const AQVList<CflFeature*>& blends, AQVList<QVMcPocketFeature*>& features) {
    if (result.GetCount() == 0)
        return;
    // Walls are released first, because the cover test compares against the wall lists: a face
    // given up here can no longer cause an older pocket to be replaced.
    recognizer.ReleaseChamferedWalls(result, blends);
    // Marking has to wait until the old pockets are deleted, as their deletion frees the faces.
    // When none was replaced, no marks are attached here.
    if (RemoveCoveredBy(features, result) > 0)
        for (int i = 0; i < result.GetCount(); ++i)
            if (result[i])
                AttachPocketFeatureFaceAttribs(result[i]);
    features.AddAllUnique(result);
}

} // namespace

void McBlindPocketRecognizer::RecognizeBlendBoundedFaces(const AQVList<int>& faces,
                                                         AQVList<QVMcPocketFeature*>& features) {
    int found = 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace face(faces[i]);
        // The mark is read anew for each face, since adopting pockets for an earlier face may have
        // deleted the pocket it belonged to or given it a new one.
        McPocketFeatureFaceAttrib* mark = GetMcPocketFeatureFaceAttrib(face.GetTag());
        if (mark == nullptr || mark->GetFeature() == nullptr || !AreConcaveArcsAboutNormal(face))
            continue;
        AQVList<CflFeature*> blends;
        CollectAdjacentBlendFeatures(face, blends);
        if (blends.GetCount() == 0)
            continue;
        // The inner loop pockets are adopted before the outer one is built, so the outer builder
        // runs with their marks and replacements already in place.
        AQVList<QVMcPocketFeature*> inner = BuildInnerLoopPockets(face, found, 0, 0, 0);
        AdoptBlendBoundedPockets(*this, inner, blends, features);
        AQVList<QVMcPocketFeature*> outer = BuildOuterLoopPocket(face, found, 0, 0, 0);
        // The profile flag is set to 0 before adoption, while the list still holds just the new
        // outer pockets; the inner ones do not get this step.
        ClearPocketFlags(outer, 0);
        AdoptBlendBoundedPockets(*this, outer, blends, features);
    }
}

// The profile flag that phase one clears on pockets whose walls fail the axis test.
void McBlindPocketRecognizer::ClearPocketFlags(AQVList<QVMcPocketFeature*>& pockets, int flag) {
    ApplyProfileFlag(pockets, flag);
}
