// The working record of the residual recognition of one turned region in a mill-turn run: the
// region's axis and faces on a working copy of the part, the faces the axis profile uses, the
// faces no milled feature explains, and the features it takes in, makes, frees and discards.
// It owns its lists, maps and the copy's handle, but neither the listed features nor a body.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/CMfgPtrList.h"

class TurnRegionResidualContext {
public:
    TurnRegionResidualContext() = default;
    TurnRegionResidualContext(const TurnRegionResidualContext&) = delete;
    TurnRegionResidualContext& operator=(const TurnRegionResidualContext&) = delete;
    ~TurnRegionResidualContext() = default;

    double axisDirection[3] = {0.0, 0.0, 0.0};
    double axisPoint[3] = {0.0, 0.0, 0.0};
    AQVList<int> regionFaces;
    AQVList<int> profileFaces;
    AQVList<int> remainingFaces;
    CMfgPtrList inputFeatures;
    CMfgPtrList newFeatures;
    int workingCopy = 0;
    AQVOrderedMap<int, int> copyToPartFaces;
    AQVOrderedMap<int, int> partToCopyFaces;
    CMfgPtrList freedIslands;
    CMfgPtrList discardedFeatures;
};
