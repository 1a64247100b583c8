#include "featuremodel/CMfgMillingFeatureParameterizer.h"

#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgMillingFeature.h"

namespace {

// The smallest radius among the constant-radius and vertex fillets of the list; -1.0 for none.
double SmallestRadius(const CMfgPtrList& fillets) {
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
