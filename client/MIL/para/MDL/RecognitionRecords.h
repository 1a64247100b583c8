// Small plain records of the recognition runs: the options of user-defined feature recognition,
// the request from which one user-defined feature template is made, and the options of
// structural-feature recognition. The owner creates and destroys them; they are copied as a whole.
#pragma once

#include "containers/AQVList.h"
#include "geometry/QVVector.h"

// The options of user-defined feature recognition. The angles are in degrees.
class UdfControlOptions {
public:
    UdfControlOptions() = default;
    ~UdfControlOptions() {}

    int GetRelaxSurroundingGeometry() const { return m_relaxSurrounding; }
    void SetRelaxSurroundingGeometry(int v) { m_relaxSurrounding = v; }
    int GetRelaxGeometry() const { return m_relaxGeometry; }
    void SetRelaxGeometry(int v) { m_relaxGeometry = v; }
    // The relax-geometry switch together with the third angle.
    void SetRelaxGeometry(int v, double thirdAngle) {
        m_relaxGeometry = v;
        m_thirdAngle = thirdAngle;
    }
    int GetIgnoreInnerLoopPockets() const { return m_ignoreInnerLoopPockets; }
    void SetIgnoreInnerLoopPockets(int v) { m_ignoreInnerLoopPockets = v; }
    int GetRecognizeSameSizeFeatures() const { return m_recognizeSameSize; }
    void SetRecognizeSameSizeFeatures(int v) { m_recognizeSameSize = v; }
    int GetComputeFeatureOrientation() const { return m_computeOrientation; }
    void SetComputeFeatureOrientation(int v) { m_computeOrientation = v; }
    int GetMarkSameSizedSimilarFeatures() const { return m_markSameSized; }
    void SetMarkSameSizedSimilarFeatures(int v) { m_markSameSized = v; }
    double GetFirstAngle() const { return m_firstAngle; }
    void SetFirstAngle(double v) { m_firstAngle = v; }
    double GetSecondAngle() const { return m_secondAngle; }
    void SetSecondAngle(double v) { m_secondAngle = v; }
    double GetThirdAngle() const { return m_thirdAngle; }
    void SetThirdAngle(double v) { m_thirdAngle = v; }

private:
    int m_relaxSurrounding = 0;
    int m_relaxGeometry = 0;
    int m_ignoreInnerLoopPockets = 0;
    int m_recognizeSameSize = 0;
    int m_computeOrientation = 0;
    int m_markSameSized = 0;
    double m_firstAngle = 0.0;
    double m_secondAngle = 0.0;
    double m_thirdAngle = 180.0;
};

// The request for one user-defined feature template.
class UdfTemplateRequest {
public:
    static constexpr int kNameSize = 128;

    UdfTemplateRequest() = default;
    ~UdfTemplateRequest() = default;

    void SetBody(const int* body) { m_body = body ? *body : 0; }
    int GetBody() const { return m_body; }
    // Each replaces the list's items by those of the given list.
    void SetFaces(const AQVList<int>& faces) { Assign(m_faces, faces); }
    void SetFurtherFaces1(const AQVList<int>& faces) { Assign(m_furtherFaces1, faces); }
    void SetFurtherFaces2(const AQVList<int>& faces) { Assign(m_furtherFaces2, faces); }
    const AQVList<int>& GetFaces() const { return m_faces; }
    const AQVList<int>& GetFurtherFaces1() const { return m_furtherFaces1; }
    const AQVList<int>& GetFurtherFaces2() const { return m_furtherFaces2; }
    // Null or empty: the name becomes empty, 0. Shorter than kNameSize: copied, 1. Longer: the
    // name stays as it was, 1.
    int SetName(const char* name);
    const char* GetName() const { return m_name; }
    // Copies the options and marks them set for this request.
    void SetOptions(const UdfControlOptions& options) {
        m_options = options;
        m_optionsSet = 1;
    }
    // 1 with the options copied out when they were set; else 0 and nothing copied.
    int GetOptions(UdfControlOptions& options) const;

private:
    static void Assign(AQVList<int>& to, const AQVList<int>& from);

    int m_body = 0;
    AQVList<int> m_faces, m_furtherFaces1, m_furtherFaces2;
    char m_name[kNameSize] = {};
    UdfControlOptions m_options;
    int m_optionsSet = 0;
};

// The options of structural-feature recognition; a cleared record has every field 0.
class StructuralFeatControlOptions {
public:
    StructuralFeatControlOptions() { Clear(); }
    ~StructuralFeatControlOptions() {}

    void Clear();
    void CopyFrom(const StructuralFeatControlOptions& other) { *this = other; }
    // The set-up direction: the negated normal of the face picked on the option page.
    void SetDirection(double x, double y, double z) {
        m_direction[0] = x;
        m_direction[1] = y;
        m_direction[2] = z;
    }
    void GetDirection(QVVector& direction) const { direction = QVVector(m_direction[0], m_direction[1], m_direction[2]); }
    int GetEndCut() const { return m_endCut; }
    void SetEndCut(int v) { m_endCut = v; }
    int GetLockingFeatures() const { return m_lockingFeatures; }
    void SetLockingFeatures(int v) { m_lockingFeatures = v; }
    int GetEndSlots() const { return m_endSlots; }
    void SetEndSlots(int v) { m_endSlots = v; }

private:
    double m_direction[3];
    int m_endCut;
    int m_lockingFeatures;
    int m_endSlots;
};
