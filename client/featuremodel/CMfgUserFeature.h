// A match of a user-defined feature template on the part, and a chain of features that continue
// one another. The user feature owns its template name and placement record; the chain owns its
// members.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgFeature.h"

// The transform that carries a template onto the part: two ints and two transforms, each a 3x3
// matrix with a translation, identity when made.
struct CMfgPlacementRecord {
    int first = 0;
    int second = 0;
    double rotation1[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double translation1[3] = {0, 0, 0};
    double rotation2[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double translation2[3] = {0, 0, 0};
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
    CMfgPlacementRecord* GetPlacement() const { return m_pPlacement; }
    // Takes ownership; an earlier record is left to the caller.
    void SetPlacement(CMfgPlacementRecord* placement) { m_pPlacement = placement; }
    int GetSeedFlag() const { return m_bSeed; }
    void SetSeedFlag(int value) { m_bSeed = value; }
    int GetSameSizeFlag() const { return m_bSameSize; }
    void SetSameSizeFlag(int value) { m_bSameSize = value; }
    void SetFaceCorrespondence(const AQVOrderedMap<int, int>& map) { m_Correspondence = map; }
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
    CMfgPlacementRecord* m_pPlacement = nullptr;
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
