// A milling feature swept along a path: its path segments (owned), the path's start and end
// positions, and the milling feature's top and bottom profile sheets as start and end profiles.
#pragma once

#include "MIL/para/MDL/QVProfileSegment.h"
#include "featuremodel/CMfgMillingFeature.h"

class CMfgSweepFeature : public CMfgMillingFeature {
public:
    CMfgSweepFeature() = default;
    ~CMfgSweepFeature() override { DeleteQVProfile(m_PathSegments); }

    int GetType() override { return 28; }
    // Scales the start and end positions only.
    void ScaleParameters() override {
        for (int i = 0; i < 3; ++i) {
            m_Start[i] *= m_dScaleFactor;
            m_End[i] *= m_dScaleFactor;
        }
    }

    int GetSweepKind() const { return m_nSweepKind; }
    void SetSweepKind(int kind) { m_nSweepKind = kind; }
    // 2 a cut of one face, 0 a cut of several faces, 3 a boss of one face, 5 a boss of several.
    int GetSweepSubType() const { return m_nSweepSubType; }
    void SetSweepSubType(int type) { m_nSweepSubType = type; }
    // The end face the user picked (working body), 0 for none.
    int GetEndFace() const { return m_nEndFace; }
    void SetEndFace(int face) { m_nEndFace = face; }
    // The feature's own list: read it, never free it.
    AQVList<QVProfileSegment*>& GetPathSegments() { return m_PathSegments; }
    // The feature takes the segments over; the caller's list must not delete them again.
    void SetPathSegments(const AQVList<QVProfileSegment*>& segments) { m_PathSegments.AddAll(segments); }
    void GetStartPosition(double p[3]) const { Copy(m_Start, p); }
    void SetStartPosition(const double p[3]) { Copy(p, m_Start); }
    void GetEndPosition(double p[3]) const { Copy(m_End, p); }
    void SetEndPosition(const double p[3]) { Copy(p, m_End); }
    int GetStartProfile() const { return GetTopProfileSheet(); }
    void SetStartProfile(const int* sheet) {
        if (sheet) SetTopProfileSheet(*sheet);
    }
    int GetEndProfile() const { return GetBottomProfileSheet(); }
    void SetEndProfile(const int* sheet) {
        if (sheet) SetBottomProfileSheet(*sheet);
    }

private:
    static void Copy(const double* from, double* to) {
        for (int i = 0; i < 3; ++i) to[i] = from[i];
    }
    int m_nSweepKind = 0;
    int m_nSweepSubType = 0;
    int m_nEndFace = 0;
    AQVList<QVProfileSegment*> m_PathSegments;
    double m_Start[3] = {0, 0, 0};
    double m_End[3] = {0, 0, 0};
};
