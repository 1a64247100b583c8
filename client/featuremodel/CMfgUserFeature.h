// A match of a user-defined feature template on the part, and a chain of features that continue
// one another. The user feature owns its template name and placement frame; the chain owns its
// members.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgFeature.h"

// The placement of a user feature: its frame in part coordinates (absolute) and its frame
// relative to the seed instance of its template (relative), each an origin and a row-major 3 x 3
// matrix with a flag that says whether it holds a value. A new record has both flags 0, zero
// origins and identity matrices.
class CMfgFeatureFrame {
public:
    CMfgFeatureFrame() = default;
    CMfgFeatureFrame(const CMfgFeatureFrame&) = default;
    CMfgFeatureFrame& operator=(const CMfgFeatureFrame&) = default;
    ~CMfgFeatureFrame() = default;

    // Copy the values and set the flag; with either argument null the flag is cleared instead
    // (the values stay).
    void SetAbsolute(const double origin[3], const double matrix[9]);
    void SetRelative(const double origin[3], const double matrix[9]);
    // Copy the values out and return 1; 0 (nothing copied) when the output is null or that frame
    // is not set.
    int GetAbsoluteOrigin(double origin[3]) const;
    int GetAbsoluteMatrix(double matrix[9]) const;
    int GetRelativeOrigin(double origin[3]) const;
    int GetRelativeMatrix(double matrix[9]) const;
    int IsAbsoluteSet() const { return m_absoluteSet; }
    int IsRelativeSet() const { return m_relativeSet; }

private:
    int m_absoluteSet = 0;
    int m_relativeSet = 0;
    double m_absoluteOrigin[3] = {0, 0, 0};
    double m_absoluteMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double m_relativeOrigin[3] = {0, 0, 0};
    double m_relativeMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

class CMfgUserFeature : public CMfgFeature {
public:
    // Keeps a copy of the template name; no name for null.
    explicit CMfgUserFeature(const char* templateName);
    ~CMfgUserFeature() override;

    int GetType() override { return 35; }
    // Adds each feature face not yet in the list.
    void GetFaces(AQVList<int>& faces) override { faces.AddAllUnique(m_FeatureFaces); }

    AQVList<int>& GetBaseFaces(AQVList<int>& faces) { return faces.AddAllUnique(m_BaseFaces); }
    void SetBaseFaces(const AQVList<int>& faces) { m_BaseFaces = faces; }
    void SetFeatureFaces(const AQVList<int>& faces) { m_FeatureFaces = faces; }
    // Still owned by the feature; null without a name.
    const char* GetTemplateName() const { return m_pTemplateName; }
    CMfgFeatureFrame* GetFrame() const { return m_pFrame; }
    // Takes ownership; an earlier frame is deleted (setting the frame the feature holds keeps it).
    void SetFrame(CMfgFeatureFrame* frame);
    int GetSeedFlag() const { return m_bSeed; }
    void SetSeedFlag(int value) { m_bSeed = value; }
    int GetSameSizeFlag() const { return m_bSameSize; }
    void SetSameSizeFlag(int value) { m_bSameSize = value; }
    void SetFaceCorrespondence(const AQVOrderedMap<int, int>& map) { m_Correspondence = map; }
    // Replaces the caller's map by a copy of the correspondence (template face to part face).
    void GetFaceCorrespondence(AQVOrderedMap<int, int>& map) const { map = m_Correspondence; }
    // Enters each entry of the correspondence reversed (value as key) into map.
    void GetInverseFaceCorrespondence(AQVOrderedMap<int, int>& map) const;
    // Replace the caller's list by a copy; the number of faces.
    int GetBottomFaces(AQVList<int>& faces) const {
        faces = m_BottomFaces;
        return faces.GetCount();
    }
    int GetContourFaces(AQVList<int>& faces) const {
        faces = m_ContourFaces;
        return faces.GetCount();
    }
    void SetBottomAndContourFaces(const AQVList<int>& bottom, const AQVList<int>& contour) {
        m_BottomFaces = bottom;
        m_ContourFaces = contour;
    }

private:
    AQVList<int> m_BaseFaces;
    AQVList<int> m_FeatureFaces;
    char* m_pTemplateName = nullptr;
    CMfgFeatureFrame* m_pFrame = nullptr;
    int m_bSeed = 0;
    AQVOrderedMap<int, int> m_Correspondence;
    int m_bSameSize = 0;
    AQVList<int> m_BottomFaces;
    AQVList<int> m_ContourFaces;
};

class CMfgFeatureChain : public CMfgFeature {
public:
    CMfgFeatureChain() = default;
    ~CMfgFeatureChain() override;

    int GetType() override { return 47; }
    // Adds, each once, the faces of every member.
    void GetFaces(AQVList<int>& faces) override;

    // Appends the feature unless it is null or a member already.
    void AddFeature(CMfgFeature* feature);
    // Appends the members; the number of members.
    int GetFeatures(CMfgPtrList& list) {
        list.AddTailList(&m_Members);
        return m_Members.GetCount();
    }
    // Replaces the member list (nodes only).
    void SetFeatures(const CMfgPtrList& list);

protected:
    void OnReferencedFeatureDeleted(CMfgFeature* deleted) override;

private:
    CMfgPtrList m_Members;
};
