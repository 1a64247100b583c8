// The computations of the milling parameterizer that the milling feature model asks for: the
// minimum fillet radii and the edge contour. A stateless object made on the stack per computation.
#pragma once

#include "containers/AQVList.h"

class CMfgFeature;
class CMfgMillingFeature;

class CMfgMillingFeatureParameterizer {
public:
    // The smallest radius of the side, bottom or top fillet features; -1.0 when there is none.
    double ComputeMinSideFilletRadius(CMfgMillingFeature* feature);
    double ComputeMinBottomFilletRadius(CMfgMillingFeature* feature);
    double ComputeMinTopFilletRadius(CMfgMillingFeature* feature);
    // The ids of the edge contour of a blind feature into ids (emptied first); without bodies.
    void ComputeContour(CMfgFeature* feature, AQVList<int>& ids, AQVList<int>* tags, int makeBodies);
};
