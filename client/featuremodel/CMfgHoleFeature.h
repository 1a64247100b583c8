// One hole segment of the feature model (type 1): wraps a recognizer hole segment, which it owns,
// and converts its codes and units. Length and position accessors are scaled by the feature's
// scale factor; directions, angles, codes and tags are not.
#pragma once

#include "containers/CMfgHoleBlendInfo.h"
#include "featuremodel/CMfgFeature.h"

class QVHoleFeature;
class QVPosition;

class CMfgHoleFeature : public CMfgFeature {
public:
    CMfgHoleFeature();
    ~CMfgHoleFeature() override;

    int GetType() override { return 1; }
    // Replaces the list with the first face list, then adds the second and third lists.
    void GetFaces(AQVList<int>& faces) override;
    // The axis of the parameter record; 1 even when there is none (dir untouched then).
    int GetDirection(double dir[3]) override;

    // The feature owns the segment from now on; an earlier one is not freed.
    void SetHoleFeature(QVHoleFeature* hole) { m_pHole = hole; }
    QVHoleFeature* GetHoleFeature() const { return m_pHole; }
    void SetParentChain(CMfgFeature* chain) { m_pParentChain = chain; }
    CMfgFeature* GetParentChain() const { return m_pParentChain; }

    void GetFirstFaces(AQVList<int>& faces);
    void GetSecondFaces(AQVList<int>& faces);
    void GetThirdFaces(AQVList<int>& faces);
    void GetEnd1Faces(AQVList<int>& faces);
    void GetEnd2Faces(AQVList<int>& faces);
    void GetEndFaces(AQVList<int>& faces);

    int GetVolumeType();
    int GetShapeType();
    int GetEnd1Type();
    int GetEnd2Type();
    double GetDepth();
    double GetRadius();
    double GetEnd1Radius();
    double GetEnd2Radius();
    double GetMinorRadius();
    double GetConeHalfAngle();
    double GetWrapAngle();
    void GetAxisPosition(QVPosition& position);
    void GetUpperMax(QVPosition& position);
    void GetLowerMax(QVPosition& position);
    void GetMaximumE1(QVPosition& position);
    void GetMinimumE1(QVPosition& position);
    void GetMaximumE2(QVPosition& position);
    void GetMinimumE2(QVPosition& position);
    void GetTorusPoint1(QVPosition& position);
    void GetTorusPoint2(QVPosition& position);
    void GetTorusPoint3(QVPosition& position);

    void SetEdgeBlendInfo(const CMfgHoleBlendInfo& info) { m_EdgeBlend = info; }
    void GetEdgeBlendInfo(CMfgHoleBlendInfo& info) const { info = m_EdgeBlend; }
    void SetHasEdgeBlendInfo(int value) { m_bHasEdgeBlendInfo = value; }
    int HasEdgeBlendInfo() const { return m_bHasEdgeBlendInfo; }
    void SetInnerSlot(int value) { m_bInnerSlot = value; }
    int IsInnerSlot() const { return m_bInnerSlot; }
    // 1 when the segment is wider than the chain's first segment at its second end.
    void SetWiderFlag(int value) { m_bWider = value; }
    int GetWiderFlag() const { return m_bWider; }

private:
    void GetScaledPosition(const QVPosition* source, QVPosition& position);

    QVHoleFeature* m_pHole;
    CMfgFeature* m_pParentChain;
    int m_bHasEdgeBlendInfo;
    CMfgHoleBlendInfo m_EdgeBlend;
    int m_bInnerSlot;
    int m_bWider = 0;
};
