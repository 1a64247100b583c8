/*
 * Derives values from what a milling feature already stores: the smallest fillet radius along its
 * side, bottom or top, and an outline shape built from a profile sheet. The radius methods copy
 * one fillet list out of the feature and share a single search over it. Recompute writes its shape
 * back into the feature, so the profile sheet must be set before it is called.
 */
#include "featuremodel/CMfgMillingFeatureParameterizer.h"

#include "MIL/para/MDL/MDLBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgMillingFeature.h"

namespace {

// The smallest radius among the constant-radius and vertex fillets of the list; -1.0 for none.
double SmallestRadius(const CMfgPtrList& fillets) {
    // A negative value means no radius found yet, so a radius of 0.0 still counts; radii 3.0, 1.5
    // and 2.0 give 1.5.
    double best = -1.0;
    for (CMfgPtrList::POSITION pos = fillets.GetHeadPosition(); pos;) {
        CMfgFeature* f = static_cast<CMfgFeature*>(fillets.GetNext(pos));
        CMfgFilletFeature* fillet = dynamic_cast<CMfgFilletFeature*>(f);
        if (!fillet || fillet->GetKind() != 1) continue;
        const int geometry = fillet->GetGeometryType();
        if (geometry != 1 && geometry != 3) continue;
        double values[2] = {0.0, 0.0};
        fillet->GetValues(values);
        if (values[0] < 0.0) continue;
        if (best < 0.0 || values[0] < best) best = values[0];
    }
    return best;
}

}  // namespace

double CMfgMillingFeatureParameterizer::ComputeMinSideFilletRadius(CMfgMillingFeature* feature) {
    if (!feature) return -1.0;
    // The getter appends, so the local list must start empty; its fillets still belong to the
    // feature.
    CMfgPtrList fillets;
    feature->GetSideFilletFeatures(fillets);
    return SmallestRadius(fillets);
}

double CMfgMillingFeatureParameterizer::ComputeMinBottomFilletRadius(CMfgMillingFeature* feature) {
    if (!feature) return -1.0;
    CMfgPtrList fillets;
    feature->GetBottomFilletFeatures(fillets);
    return SmallestRadius(fillets);
}

double CMfgMillingFeatureParameterizer::ComputeMinTopFilletRadius(CMfgMillingFeature* feature) {
    if (!feature) return -1.0;
    CMfgPtrList fillets;
    feature->GetTopFilletFeatures(fillets);
    return SmallestRadius(fillets);
}

void CMfgMillingFeatureParameterizer::ComputeContour(CMfgFeature*, AQVList<int>& ids, AQVList<int>*, int) {
    ids.RemoveAll();
}

// Nonzero top selects the top side, otherwise the bottom; returns 1 only when a new shape was
// stored.
int CMfgMillingFeatureParameterizer::Recompute(CMfgFeature* feature, int top) {
    CMfgMillingFeature* m = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!m) return 0;
    // A stored shape came from the mapper's own outline analysis and is kept.
    if ((top ? m->GetTopShape() : m->GetBottomShape()) != nullptr) return 0;
    const int sheet = top ? m->GetTopProfileSheet() : m->GetBottomProfileSheet();
    if (sheet == 0) return 0;
    AqvLinkList<int> faces;
    const MILResult<int> listed = MDLBody(sheet).GetAllFaces(faces);
    // Only the sheet's first face is used for the outline, so an empty face list has to stop here.
    if (listed.GetStatus() != MIL_OK || faces.num_entry() == 0) return 0;
    CMfgShape* shape = nullptr;
    CreateMfgShapeFromFace(QVFace(faces[0]), shape);
    if (!shape) return 0;
    // The feature owns the shape from here on; the setter overwrites no earlier one, since a
    // stored shape returned above.
    if (top)
        m->SetTopShape(shape);
    else
        m->SetBottomShape(shape);
    return 1;
}
