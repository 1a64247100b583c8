// Boolean forms of the block-profile entries: 1 when the entry's status record is a success, else
// 0, with the arguments passed through unchanged and the bore step left off.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"

// aqv_turn_make_block_profile without the bore subtraction.
int BuildTurnAxisProfile(AQVList<int>& faces, const double axisDir[3], const double axisPoint[3], int* outBody,
                         int* outStartCoEdge, AQVOrderedMap<int, int>* edgeFaceMap, AQVList<int>* sideTwoFaces,
                         AQVList<int>* sideOneFaces);
// aqv_turn_make_simplified_block_profile without the bore subtraction.
int BuildTurnAxisProfileWithValues(AQVList<int>& faces, const double axisDir[3], const double axisPoint[3],
                                   double minStepLength, double minStepHeight, int* outBody, int* outStartCoEdge,
                                   AQVOrderedMap<int, int>* edgeFaceMap, AQVList<int>* sideTwoFaces,
                                   AQVList<int>* sideOneFaces);
