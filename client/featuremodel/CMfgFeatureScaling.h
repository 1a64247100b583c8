// Scaling of whole features: each feature's scale factor is set and its stored lengths are
// multiplied through ScaleParameters, together with the chain successors reached from it.
#pragma once

#include "containers/CMfgPtrList.h"

class CMfgFeature;

// Nothing for a null feature; otherwise sets the factor and scales the feature's parameters.
// Successors along the feature's chain are scaled by ScaleFeatures, which visits each once.
void ScaleFeature(CMfgFeature** feature, double factor);
// Scales the chain successors of the feature (not the feature itself), each once.
void ScaleIslandsAndSuccessors(CMfgFeature* feature, double factor);
// Nothing when the factor lies within QV_RESABS of 0 or of 1. Otherwise every feature of the list
// and every chain successor reached from one is scaled exactly once, however many paths reach it.
void ScaleFeatures(CMfgPtrList& features, double factor);
