// Blend rules of the pocket record: the end coedges of a blend between its floor side and its far
// side, blends between two walls, floor faces that are blend faces, the side-face lists of a record,
// and open pockets whose faces close into a ring around the faces of a new pocket.
#include "MIL/para/MDL/QVCoEdge.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "profiles/QVFaceUtil.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketFeature.h"

// Applies the rules that tie blends and neighbouring open pockets to a pocket record. Most of the
// functions read the two sides of a blend's feature data and compare them with the record's face
// lists. AbsorbOpenPocketsAtFaces goes further: it takes over the faces of existing pockets and
// deletes those pockets.
int CollectBlendEndCoEdges(const McPocketRecord* record, CflFeature* blend, const int* forward, QVTagList& out) {
    if (!record || !blend || record->FloorFaces.GetCount() == 0 || !blend->GetData())
        return 0;
    CflFeatureData* data = blend->GetData();
    const int floor = record->FloorFaces[0];
    // The side that holds the first floor face is the near side; if side 2 does not hold it, side
    // 1 is taken without a check.
    const int swap = data->GetSide2Faces().Find(floor);
    const AQVList<int>& nearSide = swap ? data->GetSide2Edges() : data->GetSide1Edges();
    const AQVList<int>& farSide = swap ? data->GetSide1Edges() : data->GetSide2Edges();
    if (nearSide.GetCount() == 0)
        return 0;
    const int ahead = !forward || *forward != 0;
    const QVCoEdge r(nearSide[0]);
    if (r.IsNull())
        return 0;
    QVTagList found;
    QVCoEdge q = ahead ? r.GetNext() : CoEdgePrevious(r);
    while (!q.IsNull() && q != r && !farSide.Find(q.GetTag())) {
        // Meeting another near-side coedge empties the list, so what remains is the stretch after
        // the last one. With near coedges N1 and N2 and far coedge F, the loop N1-a-N2-b-F gives
        // just b.
        if (nearSide.Find(q.GetTag()))
            found = QVTagList();
        else
            found.PushUnique(q.GetTag());
        q = ahead ? q.GetNext() : CoEdgePrevious(q);
    }
    out.PushAllUnique(found);
    return found.num_entry() > 0 ? 1 : 0;
}

int IsBlendBetweenWallFaces(CflFeature* blend, const McPocketRecord* record) {
    if (!blend || !record || !blend->GetData())
        return 0;
    CflFeatureData* data = blend->GetData();
    if (data->GetSide1Faces().GetCount() == 0 || data->GetSide2Faces().GetCount() == 0)
        return 0;
    const int s1 = data->GetSide1Faces()[0];
    const int s2 = data->GetSide2Faces()[0];
    const int a = record->WallFaces.Find(s1);
    const int b = record->Faces3.Find(s1);
    const int c = record->WallFaces.Find(s2);
    const int d = record->Faces3.Find(s2);
    // The first face of each side decides. One side in WallFaces and the other in Faces3
    // qualifies, as do both in WallFaces, but both in Faces3 alone do not.
    return (a && d) || (b && c) || (a && c) ? 1 : 0;
}

void RemoveFloorBlends(McPocketRecord& record) {
    McPocketRecognitionContext context;
    for (int i = 0; i < record.FloorFaces.GetCount(); ++i) {
        CflFeature* blend = nullptr;
        if (context.GetFaceCflFeature(record.FloorFaces[i], blend) && blend)
            record.Blends.Remove(blend);
    }
    // The context is released by hand, so a return added inside the loop would skip this.
    free_pocket_recognition_context(&context);
}

void AppendSideFaceLists(const McPocketRecord& record, AQVList<int>& first, AQVList<int>& second) {
    first.AddAllUnique(record.Faces5);
    first.AddAllUnique(record.Faces6);
    second.AddAllUnique(record.Faces5);
    second.AddAllUnique(record.Faces6);
}

int AbsorbOpenPocketsAtFaces(AQVList<QVMcPocketFeature*>& pockets, AQVList<int>& faces) {
    // The count is read anew on each pass because faces grows inside the loop; pockets at newly
    // absorbed faces are therefore examined too.
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVMcPocketFeature* pocket = GetPocketFeature(faces[i]);
        if (!pocket || pocket->GetKind() != 7)
            continue;
        AQVList<int> own;
        pocket->CollectFaceLists1And4(own);
        AQVList<int> blendFaces;
        const AQVList<CflFeature*> blends(pocket->GetCflFeatures());
        CollectCflFeatureFaces(blends, blendFaces);
        own.AddAllUnique(blendFaces);
        AQVList<int> ring;
        // A pocket is absorbed if its own faces, blend faces included, cover all faces gathered so
        // far and also pass the ring test. The ring list itself is not used further.
        if (!own.ContainsAll(faces) || !QVFaceUtil().CollectConnectedFaces(own, ring))
            continue;
        faces.AddAllUnique(own);
        // The pointer leaves the list before the pocket is deleted, so the caller's list does not
        // keep a dangling entry.
        pockets.Remove(pocket);
        delete pocket;
    }
    return faces.GetCount();
}
