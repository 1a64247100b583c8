// Small readers and writers of the hole records shared by the coaxial, suppression and groove
// steps: positions and directions come out as values, related chains as plain lists, so that the
// steps read the records in one way.
#pragma once

#include "containers/AQVList.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

namespace hra {

inline QVUnitVector ChainDirection(const QVHoleChain* chain) {
    double d[3] = {0, 0, 0};
    chain->GetDirection(d);
    return QVUnitVector(QVVector(d[0], d[1], d[2]));
}
inline void SetChainDirection(QVHoleChain* chain, const QVVector& v) {
    double d[3] = {v.x(), v.y(), v.z()};
    chain->SetDirection(d);
}
inline QVPosition ChainOrigin(const QVHoleChain* chain) {
    QVPosition p;
    chain->GetOrigin(p);
    return p;
}
inline QVPosition ChainAxisPosition(const QVHoleChain* chain) {
    QVPosition p;
    chain->GetAxisPosition(p);
    return p;
}
inline QVUnitVector HoleAxis(const QVHoleParam* param) {
    double a[3] = {0, 0, 0};
    param->GetAxis(a);
    return QVUnitVector(QVVector(a[0], a[1], a[2]));
}
inline QVPosition HoleAxisPoint(const QVHoleParam* param) {
    QVPosition p;
    param->GetAxisPoint(p);
    return p;
}
inline QVPosition End1Point(const QVHoleParam* param) {
    QVPosition p;
    param->GetEnd1AxisPoint(p);
    return p;
}
inline QVPosition End2Point(const QVHoleParam* param) {
    QVPosition p;
    param->GetEnd2AxisPoint(p);
    return p;
}
inline QVPosition End1Extreme(const QVHoleParam* param) {
    QVPosition p;
    param->GetEnd1Extreme(p);
    return p;
}
inline QVPosition End1Other(const QVHoleParam* param) {
    QVPosition p;
    param->GetEnd1Other(p);
    return p;
}
inline QVPosition End2Extreme(const QVHoleParam* param) {
    QVPosition p;
    param->GetEnd2Extreme(p);
    return p;
}
inline QVPosition End2Other(const QVHoleParam* param) {
    QVPosition p;
    param->GetEnd2Other(p);
    return p;
}

// The chains of the holes that the chain's holes end on, that end on them, or that touch them,
// each chain once in the order met (a related hole without a chain gives one null entry).
inline void EndsOnChains(QVHoleChain* chain, AQVList<QVHoleChain*>& out) {
    AQVList<QVHoleChain*>* related = chain->GetEndsOnChains();
    if (related) out.AddAll(*related);
    delete related;
}
inline void EndedOnByChains(QVHoleChain* chain, AQVList<QVHoleChain*>& out) {
    AQVList<QVHoleChain*>* related = chain->GetEndedOnByChains();
    if (related) out.AddAll(*related);
    delete related;
}
inline void AdjacentChains(QVHoleChain* chain, AQVList<QVHoleChain*>& out) {
    AQVList<QVHoleChain*>* related = chain->GetAdjacentChains();
    if (related) out.AddAll(*related);
    delete related;
}

}  // namespace hra
