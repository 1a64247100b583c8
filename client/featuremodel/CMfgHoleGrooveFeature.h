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
    ~CMfgHoleGrooveFeature() override;

    int GetType() override { return 55; }
    // Replaces the list with the groove's feature faces.
    void GetFaces(AQVList<int>& faces) override;

    void SetHoleGroove(QVHoleGrooveFeature* groove);
    void SetGroove(QVHoleGrooveFeature* groove) { SetHoleGroove(groove); }
    QVHoleGrooveFeature* GetHoleGroove() const { return m_pGroove; }
    void GetProfile(AQVList<QVProfileSegment*>& profile);
    void GetAxis(QVUnitVector& axis);
    void GetPosition(QVPosition& position);
    void GetFirstFaces(AQVList<int>& faces);
    void GetVirtualFaces(AQVList<int>& faces);
    void GetSketchPlane(QVPosition& point, QVUnitVector& normal);

    // Called when the hole library deletes a groove (with its chain, say): every groove feature
    // that presents it forgets it, so that none is left pointing at freed memory.
    static void ForgetHoleGroove(QVHoleGrooveFeature* groove);

private:
    QVHoleGrooveFeature* m_pGroove;
};
