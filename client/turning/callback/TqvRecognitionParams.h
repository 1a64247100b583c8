// The turn recognition choices handed from the turn options to the groove recognition of one turn
// region: three pass switches, two tolerances, the groove kinds asked for, the groove limits (each
// a set flag and a value; a limit applies only while set), the turn profile definition file and
// the faces to leave out.
#pragma once

#include <string>

#include "containers/AQVList.h"

class CMfgTurnOptions;

class TqvRecognitionParams {
public:
    TqvRecognitionParams() = default;

    void SetPrePassSwitch(int v) { m_prePass = v; }
    int GetPrePassSwitch() const { return m_prePass; }
    int GetTemplateMatchingSwitch() const { return m_templateMatching; }
    int GetPostPassSwitch() const { return m_postPass; }
    void SetFirstTolerance(double v) { m_firstTolerance = v; }
    double GetFirstTolerance() const { return m_firstTolerance; }
    void SetSecondTolerance(double v) { m_secondTolerance = v; }
    double GetSecondTolerance() const { return m_secondTolerance; }
    int GetExtraSetting() const { return m_extraSetting; }
    void SetGenericGrooves(int v) { m_genericGrooves = v; }
    int GetGenericGrooves() const { return m_genericGrooves; }
    void SetMultipleChildGrooves(int v) { m_multipleChildGrooves = v; }
    int GetMultipleChildGrooves() const { return m_multipleChildGrooves; }
    void SetOnly45DegreeChamfers(int v) { m_only45 = v; }
    int GetOnly45DegreeChamfers() const { return m_only45; }

    void SetGrooveBaseWidth(double v) { m_grooveBaseWidth = {1, v}; }
    int IsGrooveBaseWidthSet() const { return m_grooveBaseWidth.set; }
    double GetGrooveBaseWidth() const { return m_grooveBaseWidth.value; }
    void SetInnerGrooveBaseWidth(double v) { m_innerBaseWidth = {1, v}; }
    int IsInnerGrooveBaseWidthSet() const { return m_innerBaseWidth.set; }
    double GetInnerGrooveBaseWidth() const { return m_innerBaseWidth.value; }
    void SetOuterGrooveBaseWidth(double v) { m_outerBaseWidth = {1, v}; }
    int IsOuterGrooveBaseWidthSet() const { return m_outerBaseWidth.set; }
    double GetOuterGrooveBaseWidth() const { return m_outerBaseWidth.value; }
    void SetFaceGrooveBaseWidth(double v) { m_faceBaseWidth = {1, v}; }
    int IsFaceGrooveBaseWidthSet() const { return m_faceBaseWidth.set; }
    double GetFaceGrooveBaseWidth() const { return m_faceBaseWidth.value; }
    void SetGrooveLeadAngle(double v) { m_leadAngle = {1, v}; }
    int IsGrooveLeadAngleSet() const { return m_leadAngle.set; }
    double GetGrooveLeadAngle() const { return m_leadAngle.value; }

    void SetVeeGrooves(int v) { m_veeGrooves = v; }
    int GetVeeGrooves() const { return m_veeGrooves; }
    void SetMaxVeeGrooveAngle(double v) { m_maxVeeAngle = v; }
    double GetMaxVeeGrooveAngle() const { return m_maxVeeAngle; }
    void SetDovetailGrooves(int v) { m_dovetailGrooves = v; }
    int GetDovetailGrooves() const { return m_dovetailGrooves; }
    void SetContourGrooves(int v) { m_contourGrooves = v; }
    int GetContourGrooves() const { return m_contourGrooves; }
    // A copy of the text; null or empty leaves no path.
    void SetProfileDefinitionPath(const char* path) { m_path = path ? path : ""; }
    // Null when no path is set.
    const char* GetProfileDefinitionPath() const { return m_path.empty() ? nullptr : m_path.c_str(); }
    void SetRadiusGrooves(int v) { m_radiusGrooves = v; }
    int GetRadiusGrooves() const { return m_radiusGrooves; }
    double GetExtraValue() const { return m_extraValue; }
    void SetConcaveSignatureAngle(double v) { m_concaveAngle = v; }
    double GetConcaveSignatureAngle() const { return m_concaveAngle; }
    void SetJoinInnerProfileSegments(int v) { m_joinInner = v; }
    int GetJoinInnerProfileSegments() const { return m_joinInner; }
    // Both take each face once.
    void SetFaces(const AQVList<int>& faces) {
        m_faces.RemoveAll();
        m_faces.AddAllUnique(faces);
    }
    void GetFaces(AQVList<int>& faces) const {
        faces.RemoveAll();
        faces.AddAllUnique(m_faces);
    }

private:
    struct Limit {
        int set;
        double value;
    };
    int m_prePass = 1;
    int m_templateMatching = 1;
    int m_postPass = 1;
    double m_firstTolerance = 0.01;
    double m_secondTolerance = 0.5;
    int m_extraSetting = 1;
    int m_genericGrooves = 1;
    int m_multipleChildGrooves = 1;
    int m_only45 = 0;
    Limit m_grooveBaseWidth{0, 0.0};
    Limit m_innerBaseWidth{0, 1.7976931348623157e308};
    Limit m_outerBaseWidth{0, 1.7976931348623157e308};
    Limit m_faceBaseWidth{0, 1.7976931348623157e308};
    Limit m_leadAngle{0, 0.0};
    int m_veeGrooves = 0;
    double m_maxVeeAngle = 60.0;
    int m_dovetailGrooves = 0;
    int m_contourGrooves = 1;
    std::string m_path;
    int m_radiusGrooves = 0;
    double m_extraValue = 0.0;
    double m_concaveAngle = 0.0;
    int m_joinInner = 0;
    AQVList<int> m_faces;
};

// Fills the record from the turn options as the turn feature mapper does once per run: the pre-pass
// switch on, the tolerances tightened when fillets and chamfers are suppressed, the groove kinds,
// the limits the options mark as set and the profile definition file. The faces are left alone.
void FillRecognitionParams(const CMfgTurnOptions& options, TqvRecognitionParams& params);
