// Edge features from lists of model edges: one edge feature (type 45) per edge with its end
// positions, the set-up direction of each face at the edge and the end types.
#pragma once

#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"

// Appends one edge feature per listed edge (in list order) to `features`; the context is not read.
// 0 for an empty edge list, else 1.
int BuildEdgeFeatures(void* context, const AQVList<int>& edges, CMfgPtrList& features);
