#include "turning/TurnApiForms.h"

#include "featuremodel/TurnRegions.h"
#include "turning/TurnInterface.h"

namespace {

int Ok(const QVOutcome& outcome) { return aqv_status_ok(outcome); }

}  // namespace

int RecognizeTurnBodyFeatures(int body, const double axisDirection[3], const double axisPoint[3], int* turnedBody,
                              AQVOrderedMap<int, int>& faceMap, int* resultBody) {
    return Ok(aqv_turn_make_axis_body(body, axisDirection, axisPoint, turnedBody, faceMap, resultBody));
}

int RecognizeTurnRegionFeatures(int body, TqvRegionInfo* record, int* turnedBody, AQVOrderedMap<int, int>& faceMap,
                                int* resultBody) {
    if (!record || !record->GetRegion()) return 0;
    return Ok(aqv_turn_make_region_body(body, record->GetRegion(), turnedBody, faceMap, resultBody));
}

int RecognizeTurnRegion(int body, TqvRegionInfo* record, const int* turnFlag, int* turnedBody, int* resultBody,
                        AQVOrderedMap<int, int>& faceMap, AQVOrderedMap<int, AQVList<int>>& featureFaces,
                        AQVList<int>* faces, const int* switch1, const int* switch2, const double* tolerance1,
                        const double* tolerance2) {
    if (!record || !record->GetRegion()) return 0;
    return Ok(aqv_turn_recognize_region(body, record->GetRegion(), turnFlag, turnedBody, resultBody, faceMap,
                                        featureFaces, faces, switch1, switch2, tolerance1, tolerance2));
}

int TurnApiPlaceholder(void*, void*, void*) { return 0; }
