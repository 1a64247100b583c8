// Turn regions of a part about an axis, as the add-on's mill-turn commands ask for them: the
// regions and the region records of a caller's list.
#pragma once

#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/QVOutcome.h"

class QVProfileSegment;

// One turned region of a part about an axis: the faces between two consecutive sections of the
// turn profile, the faces straddling a section plane, the faces joined in by region merging, the
// axis and the region's place in its set.
class TqvRegion {
public:
    // A region of no faces, of region type 3 (not classified).
    TqvRegion() = default;
    // A region of the given region type; the faces and the axis are set afterwards.
    explicit TqvRegion(int type) : m_nType(type) {}
    // Copies the faces; region count 0 and region type 3 until the maker sets them.
    TqvRegion(const AQVList<int>& faces, int endFlag) : m_Faces(faces), m_nEndFlag(endFlag) {}
    virtual ~TqvRegion() { m_Faces.RemoveAll(); }

    // Getters of lists copy into the caller's list; setters replace.
    void GetFaces(AQVList<int>& faces) const { faces = m_Faces; }
    void SetFaces(const AQVList<int>& faces) { m_Faces = faces; }
    void GetStraddlingFaces(AQVList<int>& faces) const { faces = m_Straddling; }
    void SetStraddlingFaces(const AQVList<int>& faces) { m_Straddling = faces; }
    void GetJoinedFaces(AQVList<int>& faces) const { faces = m_Joined; }
    void SetJoinedFaces(const AQVList<int>& faces) { m_Joined = faces; }
    int GetEndFlag() const { return m_nEndFlag; }
    void SetEndFlag(const int& flag) { m_nEndFlag = flag; }
    int GetIndex() const { return m_nIndex; }
    void SetIndex(const int& index) { m_nIndex = index; }
    int GetRegionCount() const { return m_nCount; }
    void SetRegionCount(const int& count) { m_nCount = count; }
    void GetAxisDirection(double d[3]) const { Copy3(m_Direction, d); }
    void SetAxisDirection(const double d[3]) { Copy3(d, m_Direction); }
    void GetAxisPosition(double p[3]) const { Copy3(m_Position, p); }
    void SetAxisPosition(const double p[3]) { Copy3(p, m_Position); }
    // 3 until classified; 0 or 2 afterwards.
    int GetRegionType() const { return m_nType; }
    void SetRegionType(int type) { m_nType = type; }
    int GetRegionKind() const { return m_nType; }

private:
    static void Copy3(const double* from, double* to) {
        for (int i = 0; i < 3; ++i) to[i] = from ? from[i] : 0.0;
    }

    AQVList<int> m_Faces;
    AQVList<int> m_Straddling;
    AQVList<int> m_Joined;
    int m_nEndFlag = 0;
    int m_nIndex = 0;
    double m_Direction[3] = {0.0, 0.0, 0.0};
    double m_Position[3] = {0.0, 0.0, 0.0};
    int m_nCount = 0;
    int m_nType = 3;
};

// A record of a caller's region list: the region (owned), the type the user gave it, the
// region's profile segments (owned), the features found in it (not owned) and what the turn
// steps store about it.
class TqvRegionInfo {
public:
    TqvRegionInfo() = default;
    TqvRegionInfo(const TqvRegionInfo&) = delete;
    TqvRegionInfo& operator=(const TqvRegionInfo&) = delete;
    // Deletes the region and the profile segments; the features are only forgotten.
    ~TqvRegionInfo();

    // Takes the region over; an earlier one is freed.
    void SetRegion(TqvRegion* region) {
        if (region != m_pRegion) delete m_pRegion;
        m_pRegion = region;
    }
    TqvRegion* GetRegion() const { return m_pRegion; }
    // 0 mill, 1 turn, 2 mill-turn, 3 turn and C axis mill, 4 turn and C axis/Y axis mill,
    // 5 unknown.
    void SetRegionType(int type) { m_nType = type; }
    int GetRegionType() const { return m_nType; }
    void SetRegionKind(int kind) { m_nType = kind; }
    int GetRegionKind() const { return m_nType; }

    // Appends the region's faces to the list; the list's count afterwards.
    int GetFaces(AQVList<int>& faces) const;
    // The region's axis; the zero vector and the origin without a region.
    void GetAxisDirection(double d[3]) const;
    void GetAxisPosition(double p[3]) const;

    // The out list becomes the segment pointers (still owned by the record).
    AQVList<QVProfileSegment*>& GetProfile(AQVList<QVProfileSegment*>& profile) const {
        profile = m_Profile;
        return profile;
    }
    // Deletes the held segments and takes the given ones over.
    void SetProfile(const AQVList<QVProfileSegment*>& profile);
    // The profile made during a recognition run lives in the run's working partition, which goes
    // with everything in it when the run ends: each such curve is replaced by a copy outside it, so
    // that the record's profile outlives the run. A curve that cannot be copied is deleted and its
    // segment left without one (never a tag of a dead curve). The number of curves replaced.
    int KeepProfilePastRun();

    void AddFeatures(const CMfgPtrList& features) { m_Features.AddTailList(&features); }
    CMfgPtrList& CopyFeatures(CMfgPtrList& features) const {
        if (&features != &m_Features) {
            features.RemoveAll();
            features.AddTailList(&m_Features);
        }
        return features;
    }
    CMfgPtrList& GetFeatureList() { return m_Features; }

    void SetProfileFlag(int flag) { m_nProfileFlag = flag; }
    int GetProfileFlag() const { return m_nProfileFlag; }
    void SetAxisStart(const double p[3]) { Copy3(p, m_AxisStart); }
    void GetAxisStart(double p[3]) const { Copy3(m_AxisStart, p); }
    void SetAxisEnd(const double p[3]) { Copy3(p, m_AxisEnd); }
    void GetAxisEnd(double p[3]) const { Copy3(m_AxisEnd, p); }
    void SetProfileRadius(double r) { m_dProfileRadius = r; }
    double GetProfileRadius(double& r) const { return r = m_dProfileRadius; }
    void SetTurnedRadius(double r) { m_dTurnedRadius = r; }
    double GetTurnedRadius(double& r) const { return r = m_dTurnedRadius; }
    // When set, the mill-turn process maps a region of type 0 or 5 as turned as well.
    TqvRegionInfo& SetForceTurn(int flag) {
        m_nForceTurn = flag;
        return *this;
    }
    int GetForceTurn() const { return m_nForceTurn; }

private:
    static void Copy3(const double* from, double* to) {
        for (int i = 0; i < 3; ++i) to[i] = from ? from[i] : 0.0;
    }

    TqvRegion* m_pRegion = nullptr;
    int m_nType = 5;
    AQVList<QVProfileSegment*> m_Profile;
    CMfgPtrList m_Features;
    int m_nProfileFlag = 0;
    double m_AxisStart[3] = {0.0, 0.0, 0.0};
    double m_AxisEnd[3] = {0.0, 0.0, 0.0};
    double m_dProfileRadius = 0.0;
    double m_dTurnedRadius = 0.0;
    int m_nForceTurn = 0;
};

// Deletes the body; a zero tag gives QV_FAILED. The region entries of the turn interface are in
// turning/regions/TurnRegionEntries.h, over the region manager.
QVOutcome aqv_turn_delete_body(int body);

// A new record that takes over *region, with the region's kind when it is 0, 1 or 2, else 5;
// null for a null region. *region is cleared when taken over.
TqvRegionInfo* MakeTurnRegionInfo(TqvRegion** region);
// Deletes every record of the list and removes all nodes.
void DeleteTurnRegionInfos(CMfgPtrList& records);

// 1 when the body was deleted.
int DeleteTurnBody(int body);
