// MDL handle of a kernel edge: its curve and interval, ends, box and length, the nearest point of
// a position and whether a position lies on it, its co-edges, faces and vertices, its sense
// against its curve and inside a face, and the kernel's validity check.
//
// Edge sense: 1 when the edge runs along its curve. Edge sense in a face: 1 when the co-edge
// through which the face uses the edge runs in the edge's direction.
#pragma once

#include "MIL/para/MDL/MDLCurve.h"
#include "MIL/para/MDL/MDLEntity.h"
#include "MIL/para/MDL/MDLHandle.h"
#include "MIL/para/MDL/MDLVertex.h"
#include "MIL/para/MDL/MILResult.h"
#include "containers/AQVLinList.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class MDLCoEdge;
class MDLFace;

class MDLEdge : public MDLKindHandle<MDLEdge> {
public:
    MDL_HANDLE_BASICS(MDLEdge)

    MILResult<MDLEntity> GetEntity() const;
    // record: start (x, y, z), end (x, y, z), start parameter, end parameter, in the edge's own
    // direction (so the start parameter is the larger when the edge runs against its curve).
    MILResult<int> GetCurveParams(double record[8]) const;
    // The entries of the curve-parameter record; each output may be null.
    MILResult<int> GetStartEndParamsPos(double* startParam, double* endParam, QVPosition* startPos,
                                        QVPosition* endPos) const;
    // Position and unit tangent along the edge at curve parameter t; each output may be null.
    MILResult<int> GetParamInfo(double t, QVPosition* position, QVUnitVector* tangent) const;
    MILResult<QVBox> GetBox() const;
    MILResult<double> GetLength() const;
    // Value 1 with the nearest point of the edge and its parameter; value 0 (outputs untouched)
    // when the kernel finds none.
    MILResult<int> GetClosestPointOn(const QVPosition& p, QVPosition& closest, double& t) const;
    MILResult<int> IsOnEdge(const QVPosition& p) const;
    MILResult<int> EdgeInFaceSense(const MDLFace& face) const;
    MILResult<int> GetSense() const;
    // The edge's curve; the null curve with status 0 when it has none.
    MILResult<MDLCurve> GetCurve() const;
    MILResult<MDLCurve> GetEdgeCurve() const;
    MILResult<MDLCoEdge> GetFirstCoEdge() const;
    // Appends the edge's co-edges; the value is the list's count afterwards.
    MILResult<int> GetAllCoEdges(AqvLinkList<int>& coedges) const;
    // The first face into `first` and the second into `second`, as far as there are such.
    MILResult<int> GetAdjFaces(MDLFace& first, MDLFace& second) const;
    MILResult<MDLVertex> GetStartVertex() const;
    MILResult<MDLVertex> GetEndVertex() const;
    // Value 1 when the kernel's check finds no fault; status 2 for the null handle.
    MILResult<int> Check() const;
};
