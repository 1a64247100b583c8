/*
 * Sends each milling parameter request either to an installed function or to a plain computation
 * made here. One global set of hooks serves all callers and is looked at anew on each request, so
 * replacing it changes the result of the next call.
 */
#include "featuremodel/MillingParameterHooks.h"

#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgMillingFeature.h"

namespace {

CMfgMillingParameterHooks g_millingParameterHooks;

// The smallest radius among the constant-radius and vertex fillets of the list; -1.0 for none.
double SmallestPlainFilletRadius(const CMfgPtrList& fillets) {
    double best = -1.0;
    for (CMfgPtrList::POSITION pos = fillets.GetHeadPosition(); pos;) {
        CMfgFeature* f = static_cast<CMfgFeature*>(fillets.GetNext(pos));
        CMfgFilletFeature* fillet = dynamic_cast<CMfgFilletFeature*>(f);
        if (!fillet || fillet->GetKind() != 1) continue;
        const int geometry = fillet->GetGeometryType();
        if (geometry != 1 && geometry != 3) continue;
        double values[2] = {0.0, 0.0};
        fillet->GetValues(values);
        // A negative best stands for no radius yet, so negative radii must not get in. Radii 3, -1
        // and 2 give 2; a radius of 0 counts and is then the smallest.
        if (values[0] < 0.0) continue;
        if (best < 0.0 || values[0] < best) best = values[0];
    }
    return best;
}

}  // namespace

void SetMillingParameterHooks(const CMfgMillingParameterHooks& hooks) { g_millingParameterHooks = hooks; }

const CMfgMillingParameterHooks& GetMillingParameterHooks() { return g_millingParameterHooks; }

double MillingMinSideFilletRadius(CMfgMillingFeature* feature) {
    // The hook is asked before the null test, so it receives a null feature as it is; the other
    // two radii work alike.
    if (g_millingParameterHooks.minSideFilletRadius) return g_millingParameterHooks.minSideFilletRadius(feature);
    if (!feature) return -1.0;
    CMfgPtrList fillets;
    feature->GetSideFilletFeatures(fillets);
    return SmallestPlainFilletRadius(fillets);
}

double MillingMinBottomFilletRadius(CMfgMillingFeature* feature) {
    if (g_millingParameterHooks.minBottomFilletRadius) return g_millingParameterHooks.minBottomFilletRadius(feature);
    if (!feature) return -1.0;
    CMfgPtrList fillets;
    feature->GetBottomFilletFeatures(fillets);
    return SmallestPlainFilletRadius(fillets);
}

double MillingMinTopFilletRadius(CMfgMillingFeature* feature) {
    if (g_millingParameterHooks.minTopFilletRadius) return g_millingParameterHooks.minTopFilletRadius(feature);
    if (!feature) return -1.0;
    CMfgPtrList fillets;
    feature->GetTopFilletFeatures(fillets);
    return SmallestPlainFilletRadius(fillets);
}

void MillingEdgeContour(CMfgMillingFeature* feature, AQVList<int>& ids) {
    if (g_millingParameterHooks.edgeContour) {
        g_millingParameterHooks.edgeContour(feature, ids);
        return;
    }
    // Only the fallback empties the list; an installed hook gets ids with its old contents.
    ids.RemoveAll();
}
