// The turn interface's entries over the region worker: the recognition of a region's turned
// features, the turned bodies of a region or of a whole body about an axis, and the release of
// turned features. Each answers a status record (success 0, else a code of the Tqv table: 1405 bad
// arguments, 1406 no turned body, 1400 an exception caught) and never throws. Output tags are
// written only on success; the bodies they name belong to the caller.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "featuremodel/QVOutcome.h"
#include "featuremodel/TurnRegions.h"
#include "turning/callback/TqvRecognitionParams.h"

class TqvFeature;

// The process-wide region worker runs the profile road on the region; its own answer is not
// reported.
QVOutcome aqv_turn_recognize_features(int body, TqvRegion* region, AQVList<TqvFeature*>& features,
                                      const TqvRecognitionParams& params);
QVOutcome aqv_turn_free_features(AQVList<TqvFeature*>& features);
QVOutcome aqv_turn_make_axis_body(int body, const double axisDirection[3], const double axisPoint[3],
                                  int* turnedBody, AQVOrderedMap<int, int>& faceMap, int* resultBody);
QVOutcome aqv_turn_make_region_body(int body, TqvRegion* region, int* turnedBody, AQVOrderedMap<int, int>& faceMap,
                                    int* resultBody);
// The turned body of the region with the part face of each turn face, the part faces of each
// turned feature and (when a list is given) the recognizer's result faces.
QVOutcome aqv_turn_recognize_region(int body, TqvRegion* region, const int* turnFlag, int* turnedBody,
                                    int* resultBody, AQVOrderedMap<int, int>& faceMap,
                                    AQVOrderedMap<int, AQVList<int>>& featureFaces, AQVList<int>* faces,
                                    const int* switch1, const int* switch2, const double* tolerance1,
                                    const double* tolerance2);
