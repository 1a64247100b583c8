// The groove recognizer of a turned region behind the port through which the region worker of turn
// feature mapping drives it. The region worker stands below groove recognition and knows the
// recognizer only through the port; RegisterGrooveRecogniser hands the factory in (the recognition
// library calls it at start).
#pragma once

#include "turning/callback/TqvGrooveRecognizerPort.h"

class AaqvGrooveRecogniser;

class AaqvGrooveRecogniserPort : public TqvGrooveRecognizerPort {
public:
    // A recognizer on the body (its working copy and face links are made at once).
    explicit AaqvGrooveRecogniserPort(int body);
    ~AaqvGrooveRecogniserPort() override;
    AaqvGrooveRecogniserPort(const AaqvGrooveRecogniserPort&) = delete;
    AaqvGrooveRecogniserPort& operator=(const AaqvGrooveRecogniserPort&) = delete;

    int RunMillTurn(const TqvMillTurnRequest& request, int& turnedBody) override;
    void GetFaceMap(AQVOrderedMap<int, int>& map) const override;
    int CopyResultBody() const override;
    void GetFeatureFaces(AQVOrderedMap<int, AQVList<int>>& faces) const override;
    void GetResultFaces(AQVList<int>& faces) const override;

    int SetupFrameFromAxis(const double point[3], const double direction[3], const double zAxis[3]) override;
    void SetFaceMap(const AQVOrderedMap<int, int>& map) override;
    void SetRegionFaces(const AQVList<int>& faces) override;
    void SetOptions(const TqvGrooveOptionValues& options) override;
    int BuildProfile() override;
    void ApplyProfileOptions() override;
    void AddUserProfileFeatures(AQV_Lin_List& features) override;
    void BuildCandidates(AQV_Lin_List& candidates) override;
    int MatchGrooves(AQV_Lin_List& candidates, AQV_Lin_List& matched) override;
    int AddProfileFeatures(AQV_Lin_List& features) override;
    void FinishFeatures(AQV_Lin_List& features) override;
    QVTransf GetFromProfileTransf() const override;
    int GetWorkingBody() const override;
    void GetEdgeElements(AQVOrderedMap<int, TqvEdgeElement*>& elements) const override;

    AaqvGrooveRecogniser& Recogniser() { return *m_recogniser; }

private:
    AaqvGrooveRecogniser* m_recogniser;
};

// The factory of the port: a new adapter on the body, null for body 0.
TqvGrooveRecognizerPort* MakeAaqvGrooveRecogniserPort(int body);
// Hands the factory to the region worker's slot.
void RegisterGrooveRecogniser();
