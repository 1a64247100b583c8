// The region worker: drives the groove recognizer of one turned region and hands its results over
// as the turn feature mapper needs them, turned features whose profile edges name turn-body faces,
// a turned body, a result body, a face map and the faces of each turned feature.
//
// Two roads: the mill-turn road (MakeRegionTurnBody, MakeAxisTurnBody, RecognizeRegionFeatures)
// has a recognizer of its own make the turned body and copies the results out; the profile road
// (Run) keeps a recognizer on the turned body of a region, sets its options from the recognition
// parameters, runs its passes and turns the result into turned features. One worker of the profile
// road exists at a time (aqv_turn_create_worker to aqv_turn_release_features).
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "featuremodel/TurnRegions.h"
#include "turning/callback/TqvGrooveRecognizerPort.h"
#include "turning/callback/TqvRecognitionParams.h"

class TqvFeature;

class TqvRegionWorker {
public:
    TqvRegionWorker() = default;
    // Deletes the recognizer, the segments, the result body and the turned body.
    ~TqvRegionWorker();
    TqvRegionWorker(const TqvRegionWorker&) = delete;
    TqvRegionWorker& operator=(const TqvRegionWorker&) = delete;

    // Profile road: 1 when the recognizer's frame was set up (even when nothing was found).
    int Run(int body, TqvRegion* region, AQVList<TqvFeature*>& features, const TqvRecognitionParams* params);
    // 1 when the region's turned body was made (kept in the worker).
    int BuildTurnBody(int body, TqvRegion* region);
    // The recognizer's turned features appended to the list; their count, 0 on failure.
    int CollectFeatures(TqvGrooveRecognizerPort* recognizer, AQVList<TqvFeature*>& features,
                        const TqvRecognitionParams* params);
    // Rewrites the faces of the features' edges and edge elements through the face map.
    void MapFeatureFaces(AQVList<TqvFeature*>& features);

    // Mill-turn road; 1 on success, outputs untouched otherwise.
    int MakeRegionTurnBody(int body, TqvRegion* region, QVBody& turned, AQVOrderedMap<int, int>& map,
                           QVBody& result);
    int MakeAxisTurnBody(int body, const double direction[3], const double point[3], QVBody& turned,
                         AQVOrderedMap<int, int>& map, QVBody& result);
    int RecognizeRegionFeatures(int body, TqvRegion* region, int turnFlag, QVBody& turned, QVBody& result,
                                AQVOrderedMap<int, int>& map, AQVOrderedMap<int, AQVList<int>>& featureFaces,
                                AQVList<int>* faces, int switch1, int switch2, double tolerance1, double tolerance2);

    TqvGrooveRecognizerPort* GetRecogniser() const { return recogniser; }
    void GetFaceMap(AQVOrderedMap<int, int>& map) const { map = faceMap; }
    void GetResultBody(QVBody& body) const { body = resultBody; }
    int GetTurnedBody() const { return turnedBody.GetTag(); }
    const AQVList<QVProfileSegment*>& GetSegments() const { return segments; }

    // Sets up the recognizer's option record from the parameters (defaults without them).
    static TqvGrooveOptionValues OptionsFrom(const TqvRecognitionParams* params);

private:
    // Shared body of the three mill-turn road operations.
    int RunMillTurnRoad(int body, const TqvMillTurnRequest& request, QVBody& turned, AQVOrderedMap<int, int>& map,
                        QVBody& result, AQVOrderedMap<int, AQVList<int>>* featureFaces, AQVList<int>* faces);

    TqvGrooveRecognizerPort* recogniser = nullptr;
    AQVList<QVProfileSegment*> segments;
    QVBody turnedBody;
    QVBody resultBody;
    AQVOrderedMap<int, int> faceMap;
    AQVOrderedMap<int, AQVList<int>> featureFaces;
};

// The process-wide worker of the profile road.
void aqv_turn_create_worker();
TqvRegionWorker* aqv_turn_get_worker();
// Deletes every feature of the list (and empties it), deletes the process-wide worker and removes
// the recognizer's link and feature attribute definitions.
void aqv_turn_release_features(AQVList<TqvFeature*>& features);
