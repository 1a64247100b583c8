// MIL handle of a kernel edge. The MDL queries are used as they are; the operations below hand
// back related entities by value, derive positions, and type the edge's curve as the recognizers
// need it.
#pragma once

#include "MIL/para/MDL/MDLEdge.h"
#include "MIL/para/MDL/MILCurve.h"
#include "MIL/para/MDL/MILEntity.h"

class MILCoEdge;

class MILEdge : public MDLEdge {
public:
    MIL_HANDLE_BASICS(MILEdge, MDLEdge)

    // The edge as a generic entity handle; the null entity when it is no live entity.
    MILEntity GetEntity() const;
    // The edge's curve; the null curve on failure.
    MILCurve GetCurve() const;
    // The edge's first co-edge; the null co-edge on failure.
    MILCoEdge GetFirstCoEdge() const;
    // End positions in the edge's direction; the origin on failure.
    MILResult<QVPosition> GetStartPos() const;
    MILResult<QVPosition> GetEndPos() const;
    // The position at the middle of the edge's first co-edge.
    MILResult<QVPosition> GetMidPos() const;
    // The curve type of the edge (codes of MDLCurve); the value is 1 when the type came from the
    // simplified geometry of a free-form edge, 0 when the kernel's type stands. A kernel ellipse
    // stands as it is when ellipseAsIs is set.
    MILResult<int> GetCurveType(int& type, int ellipseAsIs) const;
    // Status 3 (outputs untouched) when the edge is not circular.
    MILResult<int> GetCircleParams(QVPosition& centre, QVVector& axis, double& radius) const;
};
