// MIL handle of a kernel edge. The MDL queries are used as they are; the operations below hand
// back related entities by value, derive positions, and type the edge's curve as the recognizers
// need it.
#pragma once

#include "MIL/para/MDL/MDLEdge.h"
#include "MIL/para/MDL/MILCurve.h"
#include "MIL/para/MDL/MILEntity.h"
#include "MIL/para/MDL/MILVertex.h"

class MILCoEdge;

class MILEdge : public MDLEdge {
public:
    MIL_HANDLE_BASICS(MILEdge, MDLEdge)

    // The edge as a generic entity handle; the null entity when it is no live entity.
    MILEntity GetEntity() const;
    // The edge's curve; the null curve on failure.
    MILCurve GetCurve() const;
    // The curve of the edge as the kernel's edge-curve query gives it; the null curve on failure.
    MILCurve GetEdgeCurve() const;
    // The edge's first co-edge; the null co-edge on failure.
    MILCoEdge GetFirstCoEdge() const;
    // The edge's own end vertices; the null vertex on failure.
    MILVertex GetStartVertex() const;
    MILVertex GetEndVertex() const;
    // Start and end parameters; the failing status of the end query is passed on.
    MILResult<double> GetStartParam() const;
    MILResult<double> GetEndParam() const;
    // End positions in the edge's direction; the origin on failure.
    MILResult<QVPosition> GetStartPos() const;
    MILResult<QVPosition> GetEndPos() const;
    // The position at the middle of the edge's first co-edge.
    MILResult<QVPosition> GetMidPos() const;
    // The curve type of the edge (codes of MDLCurve); the value is 1 when the type came from the
    // simplified geometry of a free-form edge, 0 when the kernel's type stands. A kernel ellipse
    // stands as it is when ellipseAsIs is set.
    MILResult<int> GetCurveType(int& type, int ellipseAsIs) const;
    // Status 3 (outputs untouched) when the edge is not circular. The parameters of a fitted
    // circle come from the cache: centre, unit axis and radius.
    MILResult<int> GetCircleParams(QVPosition& centre, QVVector& axis, double& radius) const;
    // Status 3 (outputs untouched) when the edge is not straight; a fitted line's point and unit
    // direction come from the cache.
    MILResult<int> GetLineParams(QVPosition& point, QVVector& direction) const;
    // Status 3 unless the edge lies on a kernel ellipse: centre, first radius along direction1,
    // second radius along direction2 = axis x direction1.
    MILResult<int> GetEllipseParams(QVPosition& centre, double& radius1, QVVector& direction1, double& radius2,
                                    QVVector& direction2) const;
    // Every edge is acceptable and none is excluded; no kernel call.
    MILResult<int> IsAcceptable() const;
    int IsExcluded() const;
};
