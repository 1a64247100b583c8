/*
 * Stores and hands back the geometry records attached to hole and milling features, and computes a
 * few points from the feature behind the record. Fixed triples are copied in and out, while arrays
 * and lists are replaced as a whole by their setters. Getters of raw arrays lend the stored
 * pointer, and getters of lists fill the caller's list from a 1-based index. The point
 * computations read the feature through its back pointer at the time of the call, so the feature
 * must still be alive then.
 */
#include "featuremodel/CMfgFeatureInfo.h"

#include <cstring>

#include "MIL/para/MDL/QVProfileSegment.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTransf.h"
#include "geometry/QVVector.h"

namespace {

// The count is in points, not doubles: 2 points copy 6 doubles. Callers have already ruled out a
// null array and a count below 1.
double* CopyPoints(int count, const double* points) {
    double* copy = new double[3 * count];
    std::memcpy(copy, points, sizeof(double) * 3 * count);
    return copy;
}

// Pops each pointer before deleting it, so the list ends empty and holds no freed segment.
void DeleteSegments(AQVList<QVProfileSegment*>& list) {
    while (list.GetCount() > 0) delete list.Pop();
}

}  // namespace

// The feature owns this record, so the back pointer is only cleared and never deleted.
CMfgDrillingFeatureInfo::~CMfgDrillingFeatureInfo() {
    m_pFeature = nullptr;
    delete[] m_pPoints;
}

void CMfgDrillingFeatureInfo::SetGroup(const double a[3], const double b[3], const double c[3]) {
    Copy3(a, m_Group[0]);
    Copy3(b, m_Group[1]);
    Copy3(c, m_Group[2]);
}

void CMfgDrillingFeatureInfo::GetGroup(double a[3], double b[3], double c[3]) const {
    Copy3(m_Group[0], a);
    Copy3(m_Group[1], b);
    Copy3(m_Group[2], c);
}

void CMfgDrillingFeatureInfo::SetPoints(int count, const double* points) {
    if (count <= 0 || !points) return;
    // The copy is made before the old array goes, so the caller may pass the very array that
    // GetPoints lent out, and a failed allocation leaves the old points in place.
    double* copy = CopyPoints(count, points);
    delete[] m_pPoints;
    m_pPoints = copy;
    m_nPoints = count;
}

// The lent pointer is valid until the next accepted SetPoints or the end of the record.
int CMfgDrillingFeatureInfo::GetPoints(const double** points) const {
    if (points) *points = m_pPoints;
    return m_nPoints;
}

// Takes the extreme position of segment n at the chosen end and turns it by 10.0 and by 20.0 about
// the chain axis through the segment's upper maximum. The three points thus lie on one circle,
// unless the position is on the axis, where they coincide. Besides a bad n, a feature that is not
// a hole chain also gives 0.
int CMfgDrillingFeatureInfo::ArcPoints(int n, int endOne, QVPosition& position, QVPosition& a, QVPosition& b) {
    CMfgHoleChain* chain = dynamic_cast<CMfgHoleChain*>(m_pFeature);
    if (!chain) return 0;
    CMfgPtrList holes;
    chain->GetHoleFeatures(holes);
    if (n < 1 || n > holes.GetCount()) return 0;
    CMfgHoleFeature* segment = dynamic_cast<CMfgHoleFeature*>(static_cast<CMfgFeature*>(holes.ElementAt(n - 1)));
    if (!segment) return 0;
    QVPosition k;
    segment->GetUpperMax(k);
    QVVector d;
    chain->GetAxisDirection(d);
    QVPosition p;
    if (endOne)
        segment->GetMaximumE1(p);
    else
        segment->GetMaximumE2(p);
    // The outputs are first written here, after the last check, so a return of 0 leaves the
    // caller's positions unchanged.
    position = p;
    const QVUnitVector axis = normalise(d);
    a = p * GetRotateTransf(10.0, k, axis);
    b = p * GetRotateTransf(20.0, k, axis);
    return 1;
}

// The flag swaps the ends: when it is set this reads GetMaximumE1, and with the default 0 it reads
// GetMaximumE2. GetEnd2ArcPoints tests it the other way round, so the two calls cover both ends.
int CMfgDrillingFeatureInfo::GetEnd1ArcPoints(int n, QVPosition& position, QVPosition& a, QVPosition& b) {
    return ArcPoints(n, m_bUseEndOne ? 1 : 0, position, a, b);
}

int CMfgDrillingFeatureInfo::GetEnd2ArcPoints(int n, QVPosition& position, QVPosition& a, QVPosition& b) {
    return ArcPoints(n, m_bUseEndOne ? 0 : 1, position, a, b);
}

// Deletes only the segments of the first three profiles. Those of the fourth and fifth belong to
// others.
CMfgMillingFeatureInfo::~CMfgMillingFeatureInfo() {
    DeleteSegments(m_ProfileOne);
    DeleteSegments(m_ProfileTwo);
    DeleteSegments(m_ProfileThree);
    delete[] m_pName;
    delete[] m_pFaceIdLists;
    delete[] m_pPoints;
    delete[] m_pFirstArray;
    delete[] m_pSecondArray;
    delete[] m_pProfileLists;
    m_pFeature = nullptr;
}


void CMfgMillingFeatureInfo::SetFirstGroup(const double a[3], const double b[3], const double c[3]) {
    Copy3(a, m_FirstGroup[0]);
    Copy3(b, m_FirstGroup[1]);
    Copy3(c, m_FirstGroup[2]);
}

void CMfgMillingFeatureInfo::GetFirstGroup(double a[3], double b[3], double c[3]) const {
    Copy3(m_FirstGroup[0], a);
    Copy3(m_FirstGroup[1], b);
    Copy3(m_FirstGroup[2], c);
}

// The first record of the second group is kept last.
void CMfgMillingFeatureInfo::SetSecondGroup(const double a[3], const double b[3], const double c[3],
                                            const double d[3]) {
    Copy3(b, m_SecondGroup[0]);
    Copy3(c, m_SecondGroup[1]);
    Copy3(d, m_SecondGroup[2]);
    Copy3(a, m_SecondGroup[3]);
}

// Undoes the storage order of SetSecondGroup: a comes from row 3 and b, c, d from rows 0 to 2.
// Change the two methods together.
void CMfgMillingFeatureInfo::GetSecondGroup(double a[3], double b[3], double c[3], double d[3]) const {
    Copy3(m_SecondGroup[3], a);
    Copy3(m_SecondGroup[0], b);
    Copy3(m_SecondGroup[1], c);
    Copy3(m_SecondGroup[2], d);
}

void CMfgMillingFeatureInfo::SetLastTriple(const double v[3]) { Copy3(v, m_LastTriple); }
void CMfgMillingFeatureInfo::GetLastTriple(double v[3]) const { Copy3(m_LastTriple, v); }

// The array must come from new[], as it is released with delete[]. Passing the array already held
// only changes the count, and a null array clears the record with count 0 whatever count is given.
void CMfgMillingFeatureInfo::SetFirstArray(int count, int* values) {
    if (values != m_pFirstArray) delete[] m_pFirstArray;
    m_pFirstArray = values;
    m_nFirstArray = values ? count : 0;
}

int CMfgMillingFeatureInfo::GetFirstArray(const int** values) const {
    if (values) *values = m_pFirstArray;
    return m_nFirstArray;
}

// Must not be given the array held as the first one, because the destructor deletes both.
void CMfgMillingFeatureInfo::SetSecondArray(int count, int* values) {
    if (values != m_pSecondArray) delete[] m_pSecondArray;
    m_pSecondArray = values;
    m_nSecondArray = values ? count : 0;
}

int CMfgMillingFeatureInfo::GetSecondArray(const int** values) const {
    if (values) *values = m_pSecondArray;
    return m_nSecondArray;
}

void CMfgMillingFeatureInfo::SetProfileLists(int count, AQVList<QVProfileSegment*>* lists) {
    if (count <= 0 || !lists) return;
    AQVList<QVProfileSegment*>* copy = new AQVList<QVProfileSegment*>[count];
    // Only the segment pointers are copied, so the segments must outlive their use through this
    // record.
    for (int i = 0; i < count; ++i) copy[i] = lists[i];
    delete[] m_pProfileLists;
    m_pProfileLists = copy;
    m_nProfileLists = count;
}

// A return of 0 means either an index out of range or an empty list; GetProfileListCount tells
// them apart.
int CMfgMillingFeatureInfo::GetProfileList(int i, AQVList<QVProfileSegment*>& profile) const {
    profile.RemoveAll();
    if (i < 1 || i > m_nProfileLists) return 0;
    profile = m_pProfileLists[i - 1];
    return profile.GetCount();
}

// With top (0,0,10), bottom (3,0,0) and direction (0,0,2), the dot product is -20 and the squared
// length 4, so along is -5 and the point is (0,0,0).
int CMfgMillingFeatureInfo::GetProfileAxisPoints(QVPosition& point, QVPosition& top) const {
    CMfgMillingFeature* m = dynamic_cast<CMfgMillingFeature*>(m_pFeature);
    if (!m) return 0;
    QVPosition t, b;
    m->GetTopProfilePosition(t);
    m->GetBottomProfilePosition(b);
    double d[3] = {0, 0, 0};
    m->GetDirection(d);
    const QVVector axis(d[0], d[1], d[2]);
    const double length2 = axis % axis;
    top = t;
    // Without a direction there is no axis to project on and the division below would be by zero,
    // so both results are the top centroid.
    if (length2 <= 0.0) {
        point = t;
        return 1;
    }
    // Dividing by the squared length lets the direction have any length other than zero.
    const double along = ((b - t) % axis) / length2;
    point = QVPosition(t.x() + along * d[0], t.y() + along * d[1], t.z() + along * d[2]);
    return 1;
}

// After an empty text GetName returns null, not an empty string.
void CMfgMillingFeatureInfo::SetName(const char* name) {
    delete[] m_pName;
    m_pName = nullptr;
    if (!name || !*name) return;
    m_pName = new char[std::strlen(name) + 1];
    std::strcpy(m_pName, name);
}

// Rejected input keeps the earlier points, so a count of 0 does not clear them.
void CMfgMillingFeatureInfo::SetPoints(int count, const double* points) {
    if (count <= 0 || !points) return;
    double* copy = CopyPoints(count, points);
    delete[] m_pPoints;
    m_pPoints = copy;
    m_nPoints = count;
}

int CMfgMillingFeatureInfo::GetPoints(const double** points) const {
    if (points) *points = m_pPoints;
    return m_nPoints;
}

void CMfgMillingFeatureInfo::SetFaceIdLists(int count, AQVList<int>* lists) {
    if (count <= 0 || !lists) return;
    AQVList<int>* copy = new AQVList<int>[count];
    for (int i = 0; i < count; ++i) copy[i] = lists[i];
    delete[] m_pFaceIdLists;
    m_pFaceIdLists = copy;
    m_nFaceIdLists = count;
}

int CMfgMillingFeatureInfo::GetFaceIdList(int i, AQVList<int>& faces) const {
    faces.RemoveAll();
    if (i < 1 || i > m_nFaceIdLists) return 0;
    faces = m_pFaceIdLists[i - 1];
    return faces.GetCount();
}
