// A groove inside a hole (type 55): wraps a recognizer groove, which stays the recognizer's.
#pragma once

#include "featuremodel/CMfgFeature.h"

class QVHoleGrooveFeature;
class QVPosition;
class QVProfileSegment;
class QVUnitVector;

class CMfgHoleGrooveFeature : public CMfgFeature {
public:
    CMfgHoleGrooveFeature() : m_pGroove(nullptr) {}
    ~CMfgHoleGrooveFeature() override { m_pGroove = nullptr; }

    int GetType() override { return 55; }
    // Replaces the list with the groove's feature faces.
    void GetFaces(AQVList<int>& faces) override;

    void SetHoleGroove(QVHoleGrooveFeature* groove) { m_pGroove = groove; }
    QVHoleGrooveFeature* GetHoleGroove() const { return m_pGroove; }
    void GetProfile(AQVList<QVProfileSegment*>& profile);
    void GetAxis(QVUnitVector& axis);
    void GetPosition(QVPosition& position);
    void GetFirstFaces(AQVList<int>& faces);
    void GetVirtualFaces(AQVList<int>& faces);
    void GetSketchPlane(QVPosition& point, QVUnitVector& normal);

private:
    QVHoleGrooveFeature* m_pGroove;
};
