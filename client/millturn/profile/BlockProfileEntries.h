// The turn interface's block-profile entries that the mill-turn recognizer calls: the stepped
// outline of a set of faces about an axis, as a planar sheet in a half-plane through the axis, made
// by the axis profile builder.
//
// Both return a status record: 0 success; the turn table's "Invalid arguments" for a missing body
// or map output; "Unable to create block profile" when the builder fails; its exception code when
// the builder throws. On success the sheet's tag is in `outBody` (the caller deletes it), the
// coedge where the profile starts in `outStartCoEdge`, each sheet edge's part face in
// `edgeFaceMap`; faces that produced straight steps go to `sideOneFaces`, the other faces the
// builder could not follow to `sideTwoFaces` (each list when given). The axis arrives as two arrays
// of three doubles. The simplified form also merges steps shorter than minStepLength or lower than
// minStepHeight.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "featuremodel/QVOutcome.h"

QVOutcome aqv_turn_make_block_profile(AQVList<int>* faces, const double* axisDir, const double* axisPoint,
                                      int* outBody, int* outStartCoEdge, AQVOrderedMap<int, int>* edgeFaceMap,
                                      AQVList<int>* sideTwoFaces, AQVList<int>* sideOneFaces, int subtractBore);
QVOutcome aqv_turn_make_simplified_block_profile(AQVList<int>* faces, const double* axisDir,
                                                 const double* axisPoint, double minStepLength,
                                                 double minStepHeight, int* outBody, int* outStartCoEdge,
                                                 AQVOrderedMap<int, int>* edgeFaceMap,
                                                 AQVList<int>* sideTwoFaces, AQVList<int>* sideOneFaces,
                                                 int subtractBore);
