// The block-profile entries of the turn interface: the block profile of a set of faces about an
// axis, made by the axis profile builder and reported as an outcome of the "Tqv" table: success 0,
// "Unable to create block profile" when the builder fails, "Invalid arguments" without an output
// body or edge map, "An unknown exception occured in TQV" when the work throws.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "featuremodel/QVOutcome.h"

// faces: faces of one body (faces of undetermined surface kind are removed from the list); the
// axis as direction and point (three doubles each). On success outBody holds the profile sheet,
// outStartCoEdge the coedge that follows its axis edge, edgeFaceMap every sheet edge that comes
// from a part face with that face, and the two lists (either may be null) the faces of meridian
// pieces and of straight steps. With subtractBore the bore profile of the faces that went into
// neither list is cut out of the sheet, the region that the revolved bore leaves in the profile's
// half-plane; the start coedge (0 once its edge is gone) and the map keep only what the cut sheet
// still holds. A failing bore step leaves the first sheet.
QVOutcome aqv_turn_make_block_profile(AQVList<int>& faces, const double axisDir[3], const double axisPoint[3],
                                      int* outBody, int* outStartCoEdge, AQVOrderedMap<int, int>* edgeFaceMap,
                                      AQVList<int>* sideTwoFaces, AQVList<int>* sideOneFaces,
                                      int subtractBore);
// The same, merging steps shorter than minStepLength or lower than minStepHeight into their
// neighbours.
QVOutcome aqv_turn_make_simplified_block_profile(AQVList<int>& faces, const double axisDir[3],
                                                 const double axisPoint[3], double minStepLength,
                                                 double minStepHeight, int* outBody, int* outStartCoEdge,
                                                 AQVOrderedMap<int, int>* edgeFaceMap,
                                                 AQVList<int>* sideTwoFaces, AQVList<int>* sideOneFaces,
                                                 int subtractBore);
