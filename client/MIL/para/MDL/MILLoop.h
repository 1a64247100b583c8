// MIL handle of a kernel loop: the MDL queries, and neighbours by value.
#pragma once

#include "MIL/para/MDL/MDLLoop.h"
#include "MIL/para/MDL/MILEntity.h"
#include "containers/AQVLinList.h"

class MILCoEdge;
class MILFace;

class MILLoop : public MDLLoop {
public:
    MIL_HANDLE_BASICS(MILLoop, MDLLoop)

    MILFace GetFace() const;
    MILCoEdge GetFirstCoEdge() const;
    // The next loop of the face; the null loop after the last or on failure.
    MILLoop GetNext() const;
    MILEntity GetEntity() const;

    // Value 1 for an outer loop: the kernel's answer, or a loop winding around the axis of a
    // cylindrical or conical face.
    MILResult<int> IsExternal() const;
    // Value 1 when the loop (on a cylindrical or conical face) goes once around the axis.
    MILResult<int> WindsAroundAxis() const;
    // Value 1 for a vertex loop on a face that is no cylinder or cone.
    MILResult<int> IsIgnorableVertexLoop() const;
    // Value 1 with the apex of the loop's conical face.
    MILResult<int> GetConeApex(QVPosition& apex) const;
    // The next loop of the face that is no ignorable vertex loop; the null loop when none.
    MILLoop GetNextSignificant() const;

    // Value 1 for a loop without co-edges, or of one co-edge that is its own neighbour, has no
    // partner and lies on an edge without a curve; 0 (status 0) for the null loop.
    MILResult<int> IsDegenerate() const;
    // The number of edges; 0 for a degenerate loop.
    MILResult<int> GetEdgeCount() const;
    // Appends the co-edges in loop order (each once); value: the edge count.
    MILResult<int> GetCoEdges(AqvLinkList<int>& coedges) const;
    // Appends, each once, the faces across the co-edges; value 1.
    MILResult<int> GetAdjacentFaces(AqvLinkList<int>& faces) const;
    // The sum of the edge lengths; status 7 when it is within QV_RESABS of 0.
    MILResult<double> GetLength() const;
};

// Moves the position along the unit normal onto the plane through point; returns the remaining
// signed distance.
double ProjectPointToPlane(const QVUnitVector& normal, const QVPosition& point, QVPosition& position);
