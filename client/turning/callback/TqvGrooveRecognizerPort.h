// What the region worker asks of the groove recognizer of one turned region, and the slot through
// which groove recognition hands its recognizer in when the recognition library starts.
//
// The recognizer itself lives in groove recognition, a module above this one; the region worker
// only drives it: on the mill-turn road it has the turned body of a region made and copies the
// results out, on the profile road it sets the recognizer's frame and options, runs the feature
// passes in order and takes the turned features. Without a recognizer handed in, no region is
// recognized: every road answers 0 and nothing is made.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVTransf.h"

class AQV_Lin_List;
class TqvEdgeElement;

// The inputs of the mill-turn run of a region, in the order the mill-turn profile recognizer takes
// them. Region faces absent: every face of the part; region values absent: none handed on.
struct TqvMillTurnRequest {
    double axisPoint[3] = {0.0, 0.0, 0.0};
    double axisDirection[3] = {0.0, 0.0, 0.0};
    const AQVList<int>* regionFaces = nullptr;
    const int* regionValues = nullptr;  // region index, end-region flag, region count
    int option1 = 0;
    int option2 = 0;
    int option3 = 0;
    double tolerance1 = 0.002;
    double tolerance2 = 0.001;
    int secondFaceSearch = 0;
};

// The recognizer's option values that the region worker sets from the recognition parameters.
struct TqvGrooveOptionValues {
    double cflSize1 = 0.01;
    int signatureOption = 1;
    int genericGrooves = 1;
    double cflSize2 = 0.5;
    int interruptionTestOff = 1;
    int only45DegreeChamfers = 0;
    int generalWidthSet = 0;
    double generalWidth = 0.0;
    int idWidthSet = 0;
    double idWidth = 0.0;
    int odWidthSet = 0;
    double odWidth = 0.0;
    int faceWidthSet = 0;
    double faceWidth = 0.0;
    int inclinedWallSet = 0;
    double inclinedWall = 0.0;
    int veeGrooves = 0;
    double grooveAngle = 60.0;
    int dovetailGrooves = 0;
    int contourGrooves = 1;
    int radiusGrooves = 0;
    const char* profileDefinitionPath = nullptr;  // the recognizer keeps its own copy
    double endBlendRatio = 1.0;
    double nearStraightAngle = 0.0;
};

// One groove recognizer on one body. Feature lists hold the recognizer's groove records; the
// records of the lists handed out belong to the caller (deleted through their virtual destructor).
class TqvGrooveRecognizerPort {
public:
    virtual ~TqvGrooveRecognizerPort() = default;

    // Mill-turn road: 1 when the turned body was made (its tag written) and the results kept.
    virtual int RunMillTurn(const TqvMillTurnRequest& request, int& turnedBody) = 0;
    // Key face -> turned-body face of the last run.
    virtual void GetFaceMap(AQVOrderedMap<int, int>& map) const = 0;
    // A kernel copy of the run's result body (the caller's); 0 when there is none.
    virtual int CopyResultBody() const = 0;
    virtual void GetFeatureFaces(AQVOrderedMap<int, AQVList<int>>& faces) const = 0;
    virtual void GetResultFaces(AQVList<int>& faces) const = 0;

    // Profile road.
    virtual int SetupFrameFromAxis(const double point[3], const double direction[3], const double zAxis[3]) = 0;
    virtual void SetFaceMap(const AQVOrderedMap<int, int>& map) = 0;
    virtual void SetRegionFaces(const AQVList<int>& faces) = 0;
    virtual void SetOptions(const TqvGrooveOptionValues& options) = 0;
    virtual int BuildProfile() = 0;
    virtual void ApplyProfileOptions() = 0;
    virtual void AddUserProfileFeatures(AQV_Lin_List& features) = 0;
    virtual void BuildCandidates(AQV_Lin_List& candidates) = 0;
    // 0 on failure.
    virtual int MatchGrooves(AQV_Lin_List& candidates, AQV_Lin_List& matched) = 0;
    virtual int AddProfileFeatures(AQV_Lin_List& features) = 0;
    virtual void FinishFeatures(AQV_Lin_List& features) = 0;
    // From the profile frame back to the part's.
    virtual QVTransf GetFromProfileTransf() const = 0;
    // The body the recognizer works on (still the recognizer's).
    virtual int GetWorkingBody() const = 0;
    // Face of a profile edge of the turned body -> its edge element (the recognizer's).
    virtual void GetEdgeElements(AQVOrderedMap<int, TqvEdgeElement*>& elements) const = 0;
};

// Makes a recognizer on the body; null when none can be made.
using TqvGrooveRecognizerFactory = TqvGrooveRecognizerPort* (*)(int body);
// The factory that groove recognition hands in at library start (null empties the slot).
void SetGrooveRecognizerFactory(TqvGrooveRecognizerFactory factory);
TqvGrooveRecognizerFactory GetGrooveRecognizerFactory();
// A new recognizer from the factory (the caller's); null without a factory.
TqvGrooveRecognizerPort* MakeGrooveRecognizer(int body);
