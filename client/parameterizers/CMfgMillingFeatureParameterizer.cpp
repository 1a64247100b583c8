/*
 * Runs one of the two edge-edge map methods, chosen from the run's options at each call; the
 * destructor lets go of the options pointer without deleting what it points to.
 */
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

