// Boolean forms of the turn interface for callers that only ask whether an operation succeeded:
// each answers 1 when the wrapped entry's status record is a success and 0 otherwise, with the
// arguments passed through unchanged. The region forms take a region record and pass its region;
// a null record (or one without a region) answers 0 without calling the entry.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"

class TqvRegionInfo;

// aqv_turn_make_axis_body: the turned body of the whole body about the axis.
int RecognizeTurnBodyFeatures(int body, const double axisDirection[3], const double axisPoint[3], int* turnedBody,
                              AQVOrderedMap<int, int>& faceMap, int* resultBody);
// aqv_turn_make_region_body: the turned body of the record's region.
int RecognizeTurnRegionFeatures(int body, TqvRegionInfo* record, int* turnedBody, AQVOrderedMap<int, int>& faceMap,
                                int* resultBody);
// aqv_turn_recognize_region on the record's region.
int RecognizeTurnRegion(int body, TqvRegionInfo* record, const int* turnFlag, int* turnedBody, int* resultBody,
                        AQVOrderedMap<int, int>& faceMap, AQVOrderedMap<int, AQVList<int>>& featureFaces,
                        AQVList<int>* faces, const int* switch1, const int* switch2, const double* tolerance1,
                        const double* tolerance2);
// Does nothing; 0.
int TurnApiPlaceholder(void* first, void* second, void* third);
