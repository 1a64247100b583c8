// QV handle of a kernel loop.
#pragma once

#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEntity.h"
#include "containers/AQVLinList.h"

class QVBody;
class QVFace;

class QVLoop : public MILLoop {
public:
    MIL_HANDLE_BASICS(QVLoop, MILLoop)
    QVLoop(const MILLoop& other) : MILLoop(other.GetTag()) {}

    // Topology by value; the null handle on failure (GetNext: after the last loop of the face).
    QVCoEdge GetFirstCoEdge() const;
    QVLoop GetNext() const;
    QVFace GetFace() const;
    QVEntity GetEntity() const;
    // Appends the co-edge tags in loop order; returns their number.
    int GetCoEdges(QVTagList& coedges) const;
    // Appends, each once, the faces across the loop's edges.
    void GetAdjacentFaces(QVTagList& faces) const;
    // The number of edges of the loop; 0 on failure.
    int GetNumEdges() const;
    int GetNumCoEdges() const { return GetNumEdges(); }
    // A new array of the loop's co-edges from the first on, each the next of the one before; its
    // length is written to `count`. The caller deletes it with delete[]; null for an empty loop.
    QVCoEdge* GetCoEdgeArray(int& count) const;
    // The loop's face made a sheet and turned about the axis by the angle (radians) into `body`; the
    // null body for an angle within QV_RESABS of 0 or on failure. With *check set, a result that
    // fails the kernel's check is deleted and the null body given.
    void RevolvePlanarLoop(QVBody& body, const QVPosition& axisPoint, const QVUnitVector& axisDirection,
                           double angle, const int* check) const;
};
