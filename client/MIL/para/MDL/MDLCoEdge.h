// MDL handle of a kernel fin (co-edge): the use of an edge by one loop of one face, running the way
// the loop goes round its face.
//
// Co-edge sense: 1 when the fin runs in the direction of its edge. While global mode switch 3
// reads 0 every direction-dependent operation reports the co-edge reversed (start and end
// exchanged, tangent negated, next and previous exchanged); the sense is not affected.
#pragma once

#include "MIL/para/MDL/MDLCurve.h"
#include "MIL/para/MDL/MDLHandle.h"
#include "MIL/para/MDL/MILResult.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class MDLEdge;
class MDLFace;
class MDLLoop;

class MDLCoEdge : public MDLKindHandle<MDLCoEdge> {
public:
    MDL_HANDLE_BASICS(MDLCoEdge)

    // Parameters and positions of the co-edge's ends in its own direction; each may be null.
    MILResult<int> GetStartEndParamsPos(double* startParam, double* endParam, QVPosition* startPos,
                                        QVPosition* endPos) const;
    // Position and unit tangent (along the co-edge) at parameter t; each may be null.
    MILResult<int> GetParamInfo(double t, QVPosition* position, QVUnitVector* tangent) const;
    // The positions at n parameters, the coedge's curve asked for once; on a failure the status
    // and report are those of GetParamInfo at the first parameter that fails.
    MILResult<int> GetPositionsAtParams(const double* t, int n, QVPosition* positions) const;
    MILResult<int> GetSense() const;
    MILResult<MDLCoEdge> GetNext() const;
    MILResult<MDLCoEdge> GetPrevious() const;
    // The other fin of the edge; the null co-edge (status 0) for an edge used by one face only.
    MILResult<MDLCoEdge> GetPartner() const;
    MILResult<MDLLoop> GetLoop() const;
    MILResult<MDLEdge> GetEdge() const;
    MILResult<MDLCurve> GetCurve() const;
    // The face on the other side of the co-edge.
    MILResult<MDLFace> GetAdjacentFace() const;
};
