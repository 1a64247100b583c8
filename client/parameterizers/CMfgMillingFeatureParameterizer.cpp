#include "parameterizers/CMfgMillingFeatureParameterizer.h"

#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgRecognitionOptions.h"

CMfgMillingFeatureParameterizer::~CMfgMillingFeatureParameterizer() { m_pOptions = nullptr; }

void CMfgMillingFeatureParameterizer::ComputeEdgeEdgeMap(CMfgMillingFeature* feature, int top) {
    if (!feature) return;
    const int kind = m_pOptions ? m_pOptions->GetEdgeEdgeMapType() : 0;
    if (kind == 0)
        ComputeEdgeEdgeMapClassI(feature, top);
    else if (kind == 1)
        ComputeEdgeEdgeMapClassII(feature, top);
}

// Both methods follow the walls' boundary edges across the feature's blends with the profile
// builder's section records, which this build does not have yet: the stored maps stay as they are.
void CMfgMillingFeatureParameterizer::ComputeEdgeEdgeMapClassI(CMfgMillingFeature*, int) {}

void CMfgMillingFeatureParameterizer::ComputeEdgeEdgeMapClassII(CMfgMillingFeature*, int) {}
