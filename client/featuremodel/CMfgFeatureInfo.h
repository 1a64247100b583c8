// Information objects that a feature can carry: passive records of geometry that a machining
// planner fills and reads. A feature owns its info and deletes it with itself.
#pragma once

#include "containers/AQVList.h"

class CMfgFeature;
class QVPosition;
class QVProfileSegment;

class CMfgFeatureInfo {
public:
    CMfgFeatureInfo() = default;
    CMfgFeatureInfo(const CMfgFeatureInfo&) = delete;
    CMfgFeatureInfo& operator=(const CMfgFeatureInfo&) = delete;
    virtual ~CMfgFeatureInfo() = default;

protected:
    // Copies a position or direction of three coordinates.
    static void Copy3(const double* from, double* to) {
        for (int i = 0; i < 3; ++i) to[i] = from[i];
    }
};

// Information of a hole chain.
class CMfgDrillingFeatureInfo : public CMfgFeatureInfo {
public:
    explicit CMfgDrillingFeatureInfo(CMfgFeature* feature) : m_pFeature(feature) {}
    ~CMfgDrillingFeatureInfo() override;

    void SetFirst(const double v[3]) { Copy3(v, m_First); }
    void GetFirst(double v[3]) const { Copy3(m_First, v); }
    void SetSecond(const double v[3]) { Copy3(v, m_Second); }
    void GetSecond(double v[3]) const { Copy3(m_Second, v); }
    void SetGroup(const double a[3], const double b[3], const double c[3]);
    void GetGroup(double a[3], double b[3], double c[3]) const;
    void SetUseEndOne(int value) { m_bUseEndOne = value; }
    int GetUseEndOne() const { return m_bUseEndOne; }
    CMfgFeature* GetFeature() const { return m_pFeature; }

    // Keeps a copy of count points; nothing for a non-positive count or a null array.
    void SetPoints(int count, const double* points);
    // The count; points receives the stored array, still owned by the info.
    int GetPoints(const double** points) const;

    // Segment n (1-based) of the chain: its extreme position at one end and two points of the
    // arc about the chain axis through the segment's upper maximum. 0 when n is out of range.
    int GetEnd1ArcPoints(int n, QVPosition& position, QVPosition& a, QVPosition& b);
    int GetEnd2ArcPoints(int n, QVPosition& position, QVPosition& a, QVPosition& b);

private:
    int ArcPoints(int n, int endOne, QVPosition& position, QVPosition& a, QVPosition& b);

    double m_First[3] = {0, 0, 0};
    double m_Second[3] = {0, 0, 0};
    double m_Group[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    int m_bUseEndOne = 0;
    CMfgFeature* m_pFeature;
    int m_nPoints = 0;
    double* m_pPoints = nullptr;
};

// Information of a core or machining pocket.
class CMfgMillingFeatureInfo : public CMfgFeatureInfo {
public:
    explicit CMfgMillingFeatureInfo(CMfgFeature* feature) : m_pFeature(feature) {}
    ~CMfgMillingFeatureInfo() override;

    // An empty or null text leaves the info without a name.
    void SetName(const char* name);
    const char* GetName() const { return m_pName; }
    CMfgFeature* GetFeature() const { return m_pFeature; }

    void SetPoints(int count, const double* points);
    int GetPoints(const double** points) const;
    // Copies of the caller's lists; nothing for a non-positive count or a null array.
    void SetFaceIdLists(int count, AQVList<int>* lists);
    // Empties faces, then copies list i (1-based); its item count, 0 when out of range.
    int GetFaceIdList(int i, AQVList<int>& faces) const;
    int GetFaceIdListCount() const { return m_nFaceIdLists; }

    void SetFirstGroup(const double a[3], const double b[3], const double c[3]);
    void GetFirstGroup(double a[3], double b[3], double c[3]) const;
    void SetSecondGroup(const double a[3], const double b[3], const double c[3], const double d[3]);
    void GetSecondGroup(double a[3], double b[3], double c[3], double d[3]) const;
    void SetLastTriple(const double v[3]);
    void GetLastTriple(double v[3]) const;
    // The info takes the array over and frees the one it held.
    void SetFirstArray(int count, int* values);
    int GetFirstArray(const int** values) const;
    void SetSecondArray(int count, int* values);
    int GetSecondArray(const int** values) const;
    // Copies of the caller's segment-pointer lists; nothing for a non-positive count or a null array.
    void SetProfileLists(int count, AQVList<QVProfileSegment*>* lists);
    // Empties profile, then copies list i (1-based); its item count, 0 when out of range.
    int GetProfileList(int i, AQVList<QVProfileSegment*>& profile) const;
    int GetProfileListCount() const { return m_nProfileLists; }
    // Adds the face ids not yet in the caller's list; the info's count.
    int GetFaceIds(AQVList<int>& faces) const {
        faces.AddAllUnique(m_FaceIds);
        return m_FaceIds.GetCount();
    }
    // The bottom profile centroid projected onto the axis line through the top profile centroid
    // (point) and that top centroid (top). 0 without a described milling feature.
    int GetProfileAxisPoints(QVPosition& point, QVPosition& top) const;

private:
    AQVList<QVProfileSegment*> m_ProfileOne;  // owned segments
    char* m_pName = nullptr;
    int m_nPoints = 0;
    double* m_pPoints = nullptr;
    AQVList<QVProfileSegment*> m_ProfileTwo, m_ProfileThree;  // owned segments
    CMfgFeature* m_pFeature;
    int m_nFaceIdLists = 0;
    AQVList<int>* m_pFaceIdLists = nullptr;
    double m_FirstGroup[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    double m_SecondGroup[4][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    double m_LastTriple[3] = {0, 0, 0};
    int m_nFirstArray = 0;
    int* m_pFirstArray = nullptr;
    int m_nSecondArray = 0;
    int* m_pSecondArray = nullptr;
    AQVList<QVProfileSegment*> m_ProfileFour, m_ProfileFive;  // segments not owned
    AQVList<int> m_FaceIds;
    int m_nProfileLists = 0;
    AQVList<QVProfileSegment*>* m_pProfileLists = nullptr;
};

// How a feature is set up for machining, as a planner records it: the kind of its mill direction
// (0 unknown, 1 side, 2 co-axial side, 3 face, 4 co-axial face, 5 random) and where it is machined
// (0 unknown, 1 on the turning set-up, 2 on the milling set-up). A feature owns its record.
class CMfgSetupInfo {
public:
    CMfgSetupInfo() = default;
    CMfgSetupInfo(int millDirection, int millLocation) : m_nMillDirection(millDirection), m_nMillLocation(millLocation) {}

    int GetMillDirection() const { return m_nMillDirection; }
    int GetMillLocation() const { return m_nMillLocation; }
    void SetMillDirection(int kind) { m_nMillDirection = kind; }
    void SetMillLocation(int kind) { m_nMillLocation = kind; }

    // The names of the kinds as the parameter rows show them: "Unknown", "Side", "CoAxial Side",
    // "Face", "CoAxial Face", "Random"; "Unknown", "Turn", "Mill". Empty for any other kind.
    static const char* MillDirectionText(int kind) {
        static const char* const names[] = {"Unknown", "Side", "CoAxial Side", "Face", "CoAxial Face", "Random"};
        return kind >= 0 && kind <= 5 ? names[kind] : "";
    }
    static const char* MillLocationText(int kind) {
        static const char* const names[] = {"Unknown", "Turn", "Mill"};
        return kind >= 0 && kind <= 2 ? names[kind] : "";
    }

private:
    int m_nMillDirection = 0;
    int m_nMillLocation = 0;
};
