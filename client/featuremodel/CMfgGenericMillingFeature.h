// Generic milling features: bosses, slots and pockets (also those cut around a turning axis) held
// as plain sets of faces and coedges. Getters append the feature's tags to the caller's list;
// setters replace the feature's list by a copy.
#pragma once

#include <vector>

#include "containers/AQVList.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/QVOutcome.h"
#include "geometry/QVVector.h"

class CMfgFeatureChain;

class CMfgGenericMillingFeature : public CMfgFeature {
public:
    CMfgGenericMillingFeature() = default;
    int GetType() override { return 46; }
    // Appends the CSFs (every face of the feature).
    void GetFaces(AQVList<int>& faces) override { faces.AddAll(m_CSFs); }
    void SetCSFs(const AQVList<int>& faces) { m_CSFs = faces; }
    void GetTopFaces(AQVList<int>& faces) { faces.AddAll(m_TopFaces); }
    void SetTopFaces(const AQVList<int>& faces) { m_TopFaces = faces; }
    void GetSplitFaces(AQVList<int>& faces) { faces.AddAll(m_SplitFaces); }
    void SetSplitFaces(const AQVList<int>& faces) { m_SplitFaces = faces; }
    void GetBottomFaces(AQVList<int>& faces) { faces.AddAll(m_BottomFaces); }
    void SetBottomFaces(const AQVList<int>& faces) { m_BottomFaces = faces; }
    void GetTopCoedges(AQVList<int>& coedges) { coedges.AddAll(m_TopCoedges); }
    void SetTopCoedges(const AQVList<int>& coedges) { m_TopCoedges = coedges; }
    void GetBottomCoedges(AQVList<int>& coedges) { coedges.AddAll(m_BottomCoedges); }
    void SetBottomCoedges(const AQVList<int>& coedges) { m_BottomCoedges = coedges; }
    void GetSSFs(AQVList<int>& faces) { faces.AddAll(m_SSFs); }
    void SetSSFs(const AQVList<int>& faces) { m_SSFs = faces; }
    void GetSFFs(AQVList<int>& faces) { faces.AddAll(m_SFFs); }
    void SetSFFs(const AQVList<int>& faces) { m_SFFs = faces; }

    void SetGenericKind(int kind) { m_nGenericKind = kind; }
    int GetGenericKind() const { return m_nGenericKind; }

private:
    AQVList<int> m_CSFs;
    AQVList<int> m_TopFaces;
    AQVList<int> m_SplitFaces;
    AQVList<int> m_BottomFaces;
    AQVList<int> m_TopCoedges;
    AQVList<int> m_BottomCoedges;
    AQVList<int> m_SSFs;
    AQVList<int> m_SFFs;

protected:
    int m_nGenericKind = 0;
};

// Generic kind 1: boss (48); 2: C-axis island (53).
class CMfgGenericBossFeature : public CMfgGenericMillingFeature {
public:
    int GetType() override { return m_nGenericKind == 1 ? 48 : m_nGenericKind == 2 ? 53 : 0; }
};

// Generic kind 1: slot (49); 2: C-axis slot (54).
class CMfgGenericSlotFeature : public CMfgGenericMillingFeature {
public:
    int GetType() override { return m_nGenericKind == 1 ? 49 : m_nGenericKind == 2 ? 54 : 0; }
};

// Generic kind 1: blind pocket (50); 2: through pocket (51); 3: C-axis pocket (52).
class CMfgGenericPocketFeature : public CMfgGenericMillingFeature {
public:
    int GetType() override { return m_nGenericKind >= 1 && m_nGenericKind <= 3 ? 49 + m_nGenericKind : 0; }
};

// One machining axis for a feature (a chain of generic milling features in practice) from the
// tessellation of its faces. A feature without faces gives success and leaves axis alone; a null
// direction gives QV_FAILED and leaves axis alone.
QVOutcome GetFeatureChainAxis(CMfgFeature* feature, QVUnitVector& axis);
// The common axis of a feature chain's faces, as GetFeatureChainAxis finds it; where that finds
// none, the common axis of the chain's cylinders and cones when they are all parallel (a chain of
// holes). A null chain, or one with neither, gives QV_FAILED and leaves axis alone.
QVOutcome ComputeFeatureChainAxis(CMfgFeatureChain* chain, QVUnitVector& axis);

// The access direction from the results of the accessibility check: with probable directions, the
// first one when nothing is ranked, the single ranked one, or the mean of several ranked ones;
// without any, the first ranked of the face-normal candidates, else the first candidate. The null
// vector when there is nothing to choose from.
QVVector ChooseAccessDirection(const std::vector<QVVector>& probable, const std::vector<QVVector>& ranked,
                               const std::vector<QVVector>& candidates);
