// The atomic holes of the generic feature model: one hole segment with its faces, the edge tags of
// its loop extensions and its parameter record (side, the two end circles given by two points
// each, axis and cone angle).
#pragma once

#include <cstdint>

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// Side 1: the faces face the axis (a hole); 2: they face away (a boss). P1, P2 lie on one end
// circle, P3, P4 on the other.
struct FHoleParam {
    int side = 1;
    QVPosition p1, p2, p3, p4;
    QVPosition axisPoint;
    QVVector axis;
    double coneAngle = 0.0;
};

class FAtomicHoleFeature {
public:
    FAtomicHoleFeature() = default;
    FAtomicHoleFeature(const FAtomicHoleFeature&) = delete;
    FAtomicHoleFeature& operator=(const FAtomicHoleFeature&) = delete;
    virtual ~FAtomicHoleFeature() { delete param; }

    // The parameter record's side code, 0 without a record.
    virtual int GetKind() const { return param ? param->side : 0; }
    // A new list of the tags of the loop extensions.
    AQV_Lin_List* GetLoopExtensionCoEdges() const;

    int id = 0;
    int surfaceKind = 1;       // codes as QVHoleFeature::GetShape
    AQVList<int> faces;        // the face nodes' faces, in order
    AQVList<int> loopExtensions;
    FHoleParam* param = nullptr;  // owned
};
