/*
 * Each file-local hook builds a temporary CMfgMillingFeatureParameterizer, forwards its arguments
 * and lets the object go when the call returns, so the parameterizer has to work without members
 * set by an earlier call. RegisterMillingParameterizer gathers the four function addresses in a
 * local table and hands them over in one call.
 */
#include "parameterizers/MillingParameterizerRegistration.h"

#include "featuremodel/MillingParameterHooks.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"

namespace {

double HookMinSideFilletRadius(CMfgMillingFeature* feature) {
    return CMfgMillingFeatureParameterizer().GetMinSideFilletRadius(feature);
}

double HookMinBottomFilletRadius(CMfgMillingFeature* feature) {
    return CMfgMillingFeatureParameterizer().GetMinBottomFilletRadius(feature);
}

double HookMinTopFilletRadius(CMfgMillingFeature* feature) {
    return CMfgMillingFeatureParameterizer().GetMinTopFilletRadius(feature);
}

void HookEdgeContour(CMfgMillingFeature* feature, AQVList<int>& ids) {
    CMfgMillingFeatureParameterizer().ComputeEdgeContour(feature, ids, nullptr, 0);
}

}  // namespace

void RegisterMillingParameterizer() {
    CMfgMillingParameterHooks hooks;
    hooks.minSideFilletRadius = &HookMinSideFilletRadius;
    hooks.minBottomFilletRadius = &HookMinBottomFilletRadius;
    hooks.minTopFilletRadius = &HookMinTopFilletRadius;
    hooks.edgeContour = &HookEdgeContour;
    SetMillingParameterHooks(hooks);
}
