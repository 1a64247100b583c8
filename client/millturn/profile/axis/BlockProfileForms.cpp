/*
 * Reduces the outcome of the two turn-interface entries to an int, so a caller learns whether a
 * profile was made but not why it failed. The functions hold no state, and because the face list
 * goes on by reference, faces that the entry removes are gone from the caller's list as well.
 */
#include "millturn/profile/axis/BlockProfileForms.h"

#include "featuremodel/QVOutcome.h"
#include "millturn/profile/axis/BlockProfileEntries.h"

int BuildTurnAxisProfile(AQVList<int>& faces, const double axisDir[3], const double axisPoint[3], int* outBody,
                         int* outStartCoEdge, AQVOrderedMap<int, int>* edgeFaceMap, AQVList<int>* sideTwoFaces,
                         AQVList<int>* sideOneFaces) {
    return aqv_status_ok(aqv_turn_make_block_profile(faces, axisDir, axisPoint, outBody, outStartCoEdge, edgeFaceMap,
                                                     sideTwoFaces, sideOneFaces, 0));
}

// The length limit comes before the height limit. Both are doubles, so exchanged arguments compile
// without complaint.
int BuildTurnAxisProfileWithValues(AQVList<int>& faces, const double axisDir[3], const double axisPoint[3],
                                   double minStepLength, double minStepHeight, int* outBody, int* outStartCoEdge,
                                   AQVOrderedMap<int, int>* edgeFaceMap, AQVList<int>* sideTwoFaces,
                                   AQVList<int>* sideOneFaces) {
    return aqv_status_ok(aqv_turn_make_simplified_block_profile(faces, axisDir, axisPoint, minStepLength,
                                                                minStepHeight, outBody, outStartCoEdge, edgeFaceMap,
                                                                sideTwoFaces, sideOneFaces, 0));
}
