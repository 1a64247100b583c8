// Scaling of whole features: each feature's scale factor is set and its stored lengths are
// multiplied through ScaleParameters, together with the islands and chain successors reached from
// it. ScaleParameters multiplies in place, so every walk here keeps the features it has scaled and
// never scales one twice, also where islands, chains and the list reach a feature along several
// paths or a chain runs back into itself.
#pragma once

#include "containers/CMfgPtrList.h"

class CMfgFeature;

// Nothing for a null feature; otherwise sets the factor and scales the feature's parameters, and
// for a pocket, C-axis feature, slot or boss (types 4, 5, 6, 8) also its islands and successors.
void ScaleFeature(CMfgFeature** feature, double factor);
// Every island of the feature (islands of islands included) with the chain behind each, then the
// feature's own chain successors (not their islands); the feature itself is left alone.
void ScaleIslandsAndSuccessors(CMfgFeature* feature, double factor);
// Nothing when the factor lies within QV_RESABS of 0 or of 1. Otherwise every feature of the list,
// with what ScaleFeature reaches from it, and every chain successor of a listed feature is scaled
// exactly once, however many paths reach it.
void ScaleFeatures(CMfgPtrList& features, double factor);
