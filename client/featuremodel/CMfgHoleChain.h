// A chain of coaxial hole segments (type 2): wraps a recognizer hole chain and owns its segments
// as hole features. Base of the compound hole kinds.
#pragma once

#include "featuremodel/CMfgFeature.h"

class QVHoleChain;
class QVPosition;
class QVVector;

class CMfgHoleChain : public CMfgFeature {
public:
    CMfgHoleChain();
    ~CMfgHoleChain() override;

    int GetType() override { return 2; }
    // Adds the faces of every segment, skipping tags already present; earlier content stays.
    void GetFaces(AQVList<int>& faces) override;

    // The chain feature owns the recognizer chain from now on.
    void SetHoleChain(QVHoleChain* chain) { m_pChain = chain; }
    QVHoleChain* GetHoleChain() const { return m_pChain; }
    // The chain owns the appended segments.
    void AddHoleFeatures(CMfgPtrList& holes);
    void GetHoleFeatures(CMfgPtrList& holes);

    void GetAxisDirection(QVVector& direction);
    // The midpoint of the two end points, scaled.
    void GetAxisPosition(QVPosition& position);
    void GetFirstEndPoint(QVPosition& position);
    void GetSecondEndPoint(QVPosition& position);
    // The recognizer's chain code when it lies in 1 to 10, else 0.
    int GetChainType();
    void GetFirstHoleEnd2Faces(AQVList<int>& faces);
    void GetLastHoleEnd1Faces(AQVList<int>& faces);

protected:
    void OnReferencedFeatureDeleted(CMfgFeature* deleted) override;

private:
    QVHoleChain* m_pChain;
    CMfgPtrList m_Holes;
};
