// The computations of the milling parameterizer that the milling feature model's own getters ask
// for: the minimum fillet radii and the edge contour. The parameterizer stands above the feature
// model, so the model reaches it through these hooks, which the parameterizers module installs
// when the library starts (RegisterMillingParameterizer). Until then the getters use the plain
// fallbacks below: the smallest constant or vertex fillet radius of the list (-1.0 for none) and
// an empty contour.
#pragma once

#include "containers/AQVList.h"

class CMfgMillingFeature;

struct CMfgMillingParameterHooks {
    double (*minSideFilletRadius)(CMfgMillingFeature* feature) = nullptr;
    double (*minBottomFilletRadius)(CMfgMillingFeature* feature) = nullptr;
    double (*minTopFilletRadius)(CMfgMillingFeature* feature) = nullptr;
    // The edges of the contour where a blind feature opens into the part; ids is left as it was
    // when the feature gets no contour.
    void (*edgeContour)(CMfgMillingFeature* feature, AQVList<int>& ids) = nullptr;
};

// Replaces the installed hooks as a whole; a null entry falls back to the plain computation.
void SetMillingParameterHooks(const CMfgMillingParameterHooks& hooks);
const CMfgMillingParameterHooks& GetMillingParameterHooks();

// The three radii and the contour through the installed hook or its fallback.
double MillingMinSideFilletRadius(CMfgMillingFeature* feature);
double MillingMinBottomFilletRadius(CMfgMillingFeature* feature);
double MillingMinTopFilletRadius(CMfgMillingFeature* feature);
void MillingEdgeContour(CMfgMillingFeature* feature, AQVList<int>& ids);
