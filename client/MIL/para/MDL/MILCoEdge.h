// MIL handle of a kernel co-edge: neighbours by value and evaluation in the co-edge's own
// direction (positions, unit tangents and the normal of its face).
#pragma once

#include "MIL/para/MDL/MDLCoEdge.h"
#include "MIL/para/MDL/MILCurve.h"

class MILEdge;
class MILFace;
class MILLoop;

class MILCoEdge : public MDLCoEdge {
public:
    MIL_HANDLE_BASICS(MILCoEdge, MDLCoEdge)

    // Next and previous co-edge of the loop and the co-edge across the edge; null on failure.
    MILCoEdge GetNext() const;
    MILCoEdge GetPrevious() const;
    MILCoEdge GetPartner() const;
    MILLoop GetLoop() const;
    MILEdge GetEdge() const;
    // The face of the co-edge's loop.
    MILFace GetFace() const;
    // Position, unit tangent along the co-edge and outward normal of its face at parameter t;
    // each output may be null.
    MILResult<int> EvalAtParam(double t, QVPosition* point, QVUnitVector* tangent, QVUnitVector* normal) const;
    MILResult<int> GetParamInfo(double t, QVPosition* point, QVUnitVector* tangent, QVUnitVector* normal) const {
        return EvalAtParam(t, point, tangent, normal);
    }
    using MDLCoEdge::GetParamInfo;
    // The middle of the co-edge's parameter range, and position and tangent there.
    MILResult<double> GetMidParam() const;
    MILResult<QVPosition> GetMidPos() const;
    MILResult<QVUnitVector> GetMidTangent() const;
};
