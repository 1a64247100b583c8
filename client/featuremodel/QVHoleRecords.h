// The hole recognizer's result records as the feature model reads them: hole segments with
// their parameter records, coaxial hole chains and grooves inside holes, and the release
// functions of the hole library.
#pragma once

#include "containers/AQVList.h"
#include "featuremodel/QVOutcome.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"

class QVProfileSegment;

class QVHoleParam {
public:
    virtual ~QVHoleParam() = default;
    // The angular extent of the segment about its axis (radians); two pi for a full hole.
    double GetWrapAngle() const { return wrapAngle; }

    double axis[3] = {0, 0, 0};
    QVPosition axisPosition;
    double radius = 0, depth = 0, radiusE1 = 0, radiusE2 = 0, wrapAngle = 0;
    QVPosition upperMax, lowerMax, maximumE1, minimumE1, maximumE2, minimumE2;
    double halfAngle = 0;  // conical segments
};

class QVHoleTorusParam : public QVHoleParam {
public:
    double minorRadius = 0;
    QVPosition point1, point2, point3;
};

class QVHoleFeature {
public:
    virtual ~QVHoleFeature() { delete param; }

    AQVList<int>& GetFaces() { return faces; }
    AQVList<int>& GetEnd1Faces() { return end1Faces; }
    AQVList<int>& GetEnd2Faces() { return end2Faces; }
    QVHoleParam* GetHoleParam() { return param; }
    int GetEnd1Type() const { return end1Type; }
    int GetEnd2Type() const { return end2Type; }

    AQVList<int> faces, secondFaces, thirdFaces, end1Faces, end2Faces;
    // Both ends' faces together, and the further faces of each end.
    AQVList<int> endFaces, end1ExtraFaces, end2ExtraFaces;
    QVHoleParam* param = nullptr;  // owned
    int volumeCode = 0, shapeCode = 0, end1Type = 0, end2Type = 0;
    int end1Value = 0, end2Value = 0;  // per-end values; 0 when unset
};

class QVHoleGrooveFeature {
public:
    virtual ~QVHoleGrooveFeature() = default;

    AQVList<QVProfileSegment*> profile;  // segments not owned by the readers
    QVUnitVector axis;
    QVPosition position;
    AQVList<int> firstFaces, virtualFaces, featureFaces;
    QVPosition planePoint;
    QVUnitVector planeNormal;
};

class QVHoleChain {
public:
    virtual ~QVHoleChain();

    AQVList<QVHoleFeature*>& GetHoles() { return holes; }
    void GetDirection(double dir[3]) const {
        for (int i = 0; i < 3; ++i) dir[i] = direction[i];
    }
    // The two end points: the first from the last segment, the second from the first segment.
    QVPosition GetAxisPosition() const { return firstEnd; }
    QVPosition GetOrigin() const { return secondEnd; }

    AQVList<QVHoleFeature*> holes;  // owned
    double direction[3] = {0, 0, 0};
    QVPosition firstEnd, secondEnd;
    int chainCode = 0;
    // 1 while the chain may be suppressed and mapped; a local hole mapping clears it for chains
    // that touch none of the picked faces.
    int suppressible = 1;
    AQVList<QVHoleGrooveFeature*> grooves;  // owned
};

// Deletes each chain with its segments and grooves, then empties the list.
QVOutcome aqv_delete_hole_chains(AQVList<QVHoleChain*>& chains);
// Deletes every segment and empties the list.
QVOutcome aqv_delete_hole_features(AQVList<QVHoleFeature*>& holes);
