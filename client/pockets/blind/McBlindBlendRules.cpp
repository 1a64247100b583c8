// Blend-face rules of pocket records: blend sides on one surface, chamfers between two side faces
// and their place in the side-face order, the loop edges of blend faces, and the faces that
// belong to pockets already.
#include "Chamfil/Recognise/CflParams.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRunCache.h"
#include "profiles/QVFaceUtil.h"

// Looks the coedge's tag up in the edge list of each side, and the side that holds it must also
// have its faces on one surface. A hit on side 1 that fails the surface test still goes on to side
// 2.
int IsBlendSideOnOneSurface(CflFeature* blend, const QVCoEdge& coedge) {
    CflFeatureData* data = blend ? blend->GetData() : nullptr;
    // An empty side 1 gives 0 even when side 2 has edges.
    if (!data || coedge.IsNull() || data->GetSide1Edges().GetCount() == 0)
        return 0;
    if (data->GetSide1Edges().Find(coedge.GetTag()) && AreFacesOnOneSurface(data->GetSide1Faces()))
        return 1;
    if (data->GetSide2Edges().GetCount() > 0 && data->GetSide2Edges().Find(coedge.GetTag()) &&
        AreFacesOnOneSurface(data->GetSide2Faces()))
        return 1;
    return 0;
}

// The answer rests on the first face of each side. Both output lists are overwritten once the
// record proves to be of type 2, so they can be filled although 0 is returned; for a null record
// or another type they stay as passed in.
int GetChamferSideFacesInList(CflFeature* blend, const AQVList<int>& faces, AQVList<int>& side1,
                              AQVList<int>& side2) {
    CflFeatureData* data = blend ? blend->GetData() : nullptr;
    if (!data || blend->GetType() != 2)
        return 0;
    side1 = data->GetSide1Faces();
    side2 = data->GetSide2Faces();
    if (side1.GetCount() == 0 || side2.GetCount() == 0)
        return 0;
    return faces.Find(side1[0]) && faces.Find(side2[0]) ? 1 : 0;
}

// Treats the order as a ring. With {10, 20, 30} and side faces 10 and 20 the indices are 0 and 1,
// so the face goes in at index 1. With side faces 10 and 30 they are 0 and 2, the two ends, so it
// is appended. Entries that are not neighbours leave the order unchanged.
void InsertFaceBetweenSideFaces(int face, AQVList<int>& order, const AQVList<int>& side1, const AQVList<int>& side2) {
    if (side1.GetCount() == 0 || side2.GetCount() == 0)
        return;
    int i = 0;
    int j = 0;
    order.Find(side1[0], &i);
    order.Find(side2[0], &j);
    const int n = order.GetCount();
    // With two entries this test and the next would both hold; the return keeps the face from
    // being inserted twice.
    if ((i == 0 && n == j + 1) || (j == 0 && n == i + 1)) {
        order.Add(face);
        return;
    }
    if (i - j == 1 || j - i == 1)
        order.InsertAt(face, i > j ? i : j);
}

void CollectFaceEdgesOutsideBlend(CflFeature* blend, const QVFace& face, AQVList<int>& edges, AQVList<int>& fourth) {
    CflFeatureData* data = blend ? blend->GetData() : nullptr;
    if (!data)
        return;
    fourth = data->GetFourthIdList();
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        if (!fourth.Find(outer[i]))
            edges.AddUnique(outer[i]);
    }
}

// Reads the outer loop of the first blend face only, and keeps the entries of convexity code 3
// that are not in the record's fourth list.
void CollectVertexBlendSmoothConcaveCoEdges(CflFeature* blend, AQVList<int>& coedges) {
    CflFeatureData* data = blend ? blend->GetData() : nullptr;
    if (!data || blend->GetTopologicalType() != 2 || data->GetBlendFaces().GetCount() == 0)
        return;
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(QVFace(data->GetBlendFaces()[0]), &outer, nullptr);
    const AQVList<int>& fourth = data->GetFourthIdList();
    for (int i = 0; i < outer.num_entry(); ++i) {
        if (!fourth.Find(outer[i]) && McPocketRunCache::GetCoEdgeConvexity(QVCoEdge(outer[i])) == 3)
            coedges.AddUnique(outer[i]);
    }
}

// Returns the number of records passed in, null entries included, not the number of edges
// collected.
int CollectBlendEdges(const AQVList<CflFeature*>& blends, AQVList<int>& edges) {
    for (int i = 0; i < blends.GetCount(); ++i) {
        CflFeature* blend = blends[i];
        if (!blend)
            continue;
        CollectVertexBlendSmoothConcaveCoEdges(blend, edges);
        if (CflFeatureData* data = blend->GetData()) {
            edges.AddAllUnique(data->GetSide1Edges());
            edges.AddAllUnique(data->GetSide2Edges());
        }
    }
    return blends.GetCount();
}

int RemovePocketAttributedFaces(AQVList<int>& faces) {
    AQVList<int> kept;
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (!GetMcPocketFeatureFaceAttrib(faces[i]))
            kept.Add(faces[i]);
    }
    faces = kept;
    return faces.GetCount();
}

// On success index is the position in second, not in faces or first; on failure it keeps the
// caller's value.
int FindFaceInBothLists(const AQVList<int>& faces, const AQVList<int>& first, const AQVList<int>& second, int& index) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (!first.Find(faces[i]))
            continue;
        int at = index;
        if (second.Find(faces[i], &at)) {
            index = at;
            return 1;
        }
    }
    return 0;
}

// Runs the recognition on one neighbour at a time. Marks set on earlier neighbours stay even when
// a later edge of code 1 turns the result to 0.
int RecognizeWallFillets(const QVFace& face) {
    if (face.IsNull())
        return 0;
    const QVLoop outer = face.GetOuterLoop();
    QVTagList coedges;
    if (!outer.IsNull())
        outer.GetCoEdges(coedges);
    if (coedges.num_entry() == 0)
        return 0;
    // Fillets up to 125 degrees of turn.
    CflFilletParams params;
    init_cfl_fillet_params(&params);
    params.maxAngle = 125.0 * 3.14159265358979 / 180.0;
    int allowed = 1;
    int found = 0;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge q(coedges[i]);
        if (q.IsNull())
            continue;
        const int code = McPocketRunCache::GetCoEdgeConvexity(q);
        if (code == 0 || code == 2)
            continue;
        if (code == 1) {
            allowed = 0;
            break;
        }
        const QVFace across = q.GetAdjacentFace();
        if (across.IsNull())
            continue;
        McPocketCflFaceAttribute* attribute = GetMcPocketCflFaceAttribute(across.GetTag());
        // A neighbour that already has a feature is passed over without setting found, so a face
        // whose neighbours are all marked gives 0.
        if (attribute && attribute->GetFeature())
            continue;
        RemoveMcPocketCflFaceAttribute(across.GetTag());
        AQVList<int> faces;
        faces.Add(across.GetTag());
        AQVList<CflFeature*> fillets;
        aqv_cfl_recognize_fillets(faces, fillets, &params, nullptr);
        // The first neighbour without a fillet ends the walk, but fillets found before it still
        // count.
        if (fillets.GetCount() == 0)
            break;
        MarkMcPocketCflFaces(faces, fillets);
        found = 1;
    }
    return allowed && found ? 1 : 0;
}
