#include "turning/TurnInterface.h"

#include "MIL/para/MDL/QVCodeCategory.h"
#include "millturn/grooves/TqvTurnedProfile.h"
#include "turning/TqvRegionWorker.h"

namespace {

QVOutcome TqvCode(int index) { return QVOutcome(make_category_error_code(TQV_ERROR_CATEGORY, index)); }

// Runs the work in a catch-all: an exception becomes index 0.
template <class Work>
QVOutcome Guarded(Work work) {
    try {
        return work();
    } catch (...) {
        return TqvCode(0);
    }
}

// Writes both tags on success, else the outputs keep their values and the record says 1406.
QVOutcome TakeBodies(int ok, QVBody& turned, QVBody& result, int* turnedBody, int* resultBody) {
    if (!ok) return TqvCode(6);
    if (turnedBody) *turnedBody = turned.GetTag();
    if (resultBody) *resultBody = result.GetTag();
    return QVOutcome(0);
}

}  // namespace

QVOutcome aqv_turn_recognize_features(int body, TqvRegion* region, AQVList<TqvFeature*>& features,
                                      const TqvRecognitionParams& params) {
    return Guarded([&] {
        aqv_turn_create_worker();
        if (TqvRegionWorker* worker = aqv_turn_get_worker()) worker->Run(body, region, features, &params);
        return QVOutcome(0);
    });
}

QVOutcome aqv_turn_free_features(AQVList<TqvFeature*>& features) {
    return Guarded([&] {
        aqv_turn_release_features(features);
        return QVOutcome(0);
    });
}

QVOutcome aqv_turn_make_axis_body(int body, const double axisDirection[3], const double axisPoint[3],
                                  int* turnedBody, AQVOrderedMap<int, int>& faceMap, int* resultBody) {
    if (!axisDirection || !axisPoint) return TqvCode(5);
    return Guarded([&] {
        TqvRegionWorker worker;
        QVBody turned, result;
        const int ok = worker.MakeAxisTurnBody(body, axisDirection, axisPoint, turned, faceMap, result);
        return TakeBodies(ok, turned, result, turnedBody, resultBody);
    });
}

QVOutcome aqv_turn_make_region_body(int body, TqvRegion* region, int* turnedBody, AQVOrderedMap<int, int>& faceMap,
                                    int* resultBody) {
    if (!region) return TqvCode(5);
    return Guarded([&] {
        TqvRegionWorker worker;
        QVBody turned, result;
        const int ok = worker.MakeRegionTurnBody(body, region, turned, faceMap, result);
        return TakeBodies(ok, turned, result, turnedBody, resultBody);
    });
}

QVOutcome aqv_turn_recognize_region(int body, TqvRegion* region, const int* turnFlag, int* turnedBody,
                                    int* resultBody, AQVOrderedMap<int, int>& faceMap,
                                    AQVOrderedMap<int, AQVList<int>>& featureFaces, AQVList<int>* faces,
                                    const int* switch1, const int* switch2, const double* tolerance1,
                                    const double* tolerance2) {
    if (!region) return TqvCode(5);
    return Guarded([&] {
        TqvRegionWorker worker;
        QVBody turned, result;
        const int ok = worker.RecognizeRegionFeatures(
            body, region, turnFlag ? *turnFlag : 0, turned, result, faceMap, featureFaces, faces,
            switch1 ? *switch1 : 0, switch2 ? *switch2 : 0, tolerance1 ? *tolerance1 : 0.002,
            tolerance2 ? *tolerance2 : 0.001);
        return TakeBodies(ok, turned, result, turnedBody, resultBody);
    });
}
