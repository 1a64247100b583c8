// The outline builder of milling features.
#include "parameterizers/CMfgOutlineBuilder.h"

#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgMillingFeature.h"

void CMfgOutlineBuilder::AddFilletFaces(const CMfgPtrList& fillets, AQVList<int>& faces) {
    for (CMfgPtrList::POSITION pos = fillets.GetHeadPosition(); pos;) {
        // GetNext moves pos on before any test, so the skips below cannot stall the loop; an entry
        // of another feature type gives null and is passed over.
        auto* fillet = dynamic_cast<CMfgFilletFeature*>(static_cast<CMfgFeature*>(fillets.GetNext(pos)));
        if (!fillet || fillet->GetSupportFlag() == 0) continue;
        AQVList<int> own;
        fillet->GetBlendFaces(own);
        if (own.GetCount() == 0) continue;
        faces.AddAllUnique(own);
        // Reached even when AddAllUnique had nothing to add: with 41 and 42 already listed as side
        // fillet faces and own holding 41, 42, the list stays as it is, yet face 41 still leads to
        // this fillet.
        EnterFillet(own[0], fillet);
    }
}

void CMfgOutlineBuilder::AddBottomFilletFaces(CMfgMillingFeature* feature, AQVList<int>& faces) {
    if (!feature) return;
    CMfgPtrList fillets;
    feature->GetBottomFilletFeatures(fillets);
    AddFilletFaces(fillets, faces);
}

void CMfgOutlineBuilder::AddTopFilletFaces(CMfgMillingFeature* feature, AQVList<int>& faces) {
    if (!feature) return;
    CMfgPtrList fillets;
    feature->GetTopFilletFeatures(fillets);
    AddFilletFaces(fillets, faces);
}

int CMfgOutlineBuilder::CollectOutlineFaces(CMfgMillingFeature* feature, AQVList<int>& faces) {
    if (!feature) return 0;
    // Each getter appends the faces the list does not hold yet.
    feature->GetCSFs(faces);
    // The order counts: the ring is chained from the first face of the list, so a CSF, when there
    // is one and the list came in empty, starts it.
    feature->GetSSFs(faces);
    feature->GetVSFs(faces);
    feature->GetVSFFs(faces);
    feature->GetSFFs(faces);
    AddBottomFilletFaces(feature, faces);
    AddTopFilletFaces(feature, faces);
    return 1;
}

int CMfgOutlineBuilder::BuildOutlines(CMfgFeature* feature) {
    auto* milling = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!milling) return 0;
    AQVList<int> faces;
    // Has to run before BuildFromWalls: it also enters the fillets in the inherited map, without
    // which their faces would be cut by their own surfaces instead of the swept ones.
    CollectOutlineFaces(milling, faces);
    return BuildFromWalls(milling, faces);
}
