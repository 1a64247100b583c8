#include "featuremodel/CMfgFeatureInfo.h"

#include <cstring>

#include "MIL/para/MDL/QVProfileSegment.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTransf.h"
#include "geometry/QVVector.h"

namespace {

double* CopyPoints(int count, const double* points) {
    double* copy = new double[3 * count];
    std::memcpy(copy, points, sizeof(double) * 3 * count);
    return copy;
}

void DeleteSegments(AQVList<QVProfileSegment*>& list) {
    while (list.GetCount() > 0) delete list.Pop();
}

}  // namespace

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
    double* copy = CopyPoints(count, points);
    delete[] m_pPoints;
    m_pPoints = copy;
    m_nPoints = count;
}

int CMfgDrillingFeatureInfo::GetPoints(const double** points) const {
    if (points) *points = m_pPoints;
    return m_nPoints;
}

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
    position = p;
    const QVUnitVector axis = normalise(d);
    a = p * GetRotateTransf(10.0, k, axis);
    b = p * GetRotateTransf(20.0, k, axis);
    return 1;
}

int CMfgDrillingFeatureInfo::GetEnd1ArcPoints(int n, QVPosition& position, QVPosition& a, QVPosition& b) {
    return ArcPoints(n, m_bUseEndOne ? 1 : 0, position, a, b);
}

int CMfgDrillingFeatureInfo::GetEnd2ArcPoints(int n, QVPosition& position, QVPosition& a, QVPosition& b) {
    return ArcPoints(n, m_bUseEndOne ? 0 : 1, position, a, b);
}

CMfgMillingFeatureInfo::~CMfgMillingFeatureInfo() {
    DeleteSegments(m_ProfileOne);
    DeleteSegments(m_ProfileTwo);
    DeleteSegments(m_ProfileThree);
    delete[] m_pName;
    delete[] m_pFaceIdLists;
    delete[] m_pPoints;
    m_pFeature = nullptr;
}

void CMfgMillingFeatureInfo::SetName(const char* name) {
    delete[] m_pName;
    m_pName = nullptr;
    if (!name || !*name) return;
    m_pName = new char[std::strlen(name) + 1];
    std::strcpy(m_pName, name);
}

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
