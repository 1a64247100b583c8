// MIL handle of a kernel face: the MDL queries, neighbours by value and the face normal at a point.
#pragma once

#include "MIL/para/MDL/MDLFace.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/MILSurface.h"
#include "containers/AQVLinList.h"

class CSimGeomSurface;

class MILBody;

class MILFace : public MDLFace {
public:
    MIL_HANDLE_BASICS(MILFace, MDLFace)

    // By value; the null handle when the query failed.
    MILSurface GetSurface() const;
    MILFace GetNext() const;
    MILBody GetBody() const;
    MILLoop GetFirstLoop() const;
    MILBody CreateSheetBody() const;
    // The face as a generic entity handle (for attributes).
    MILEntity GetEntity() const;
    // The nearest point of the face; status 3 with the origin when the kernel finds none.
    MILResult<QVPosition> GetClosestPointOn(const QVPosition& p) const;
    // The face's outward unit normal at a position (of the nearest point of the face when the
    // position is off its surface).
    MILResult<QVUnitVector> GetNormalAtPoint(const QVPosition& position) const;

    // Face typing. type: 0 plane, 1 cylinder or cone, 2 sphere, 3 torus, 4 other, 5 extrusion and
    // 6 surface of revolution (only from GetSimplifiedSurfaceType), 7 not determined. A free-form
    // face (kernel type 4) is typed from its simplified-geometry cache entry, made on the first
    // query: by fitting here, by the surface recognizer in GetSimplifiedSurfaceType; fromCache is
    // then 1. Value 1 on success.
    MILResult<int> GetSurfaceType(int& type, int& fromCache) const;
    MILResult<int> GetSimplifiedSurfaceType(int& type, int& fromCache) const;
    // Parameters of the face's type (from the cache for free-form faces); status 3 with the outputs
    // untouched for a face of another type. The plane normal is the face's (reversed when the face
    // runs against its surface); cylinders answer half-angle 0.
    MILResult<int> GetPlaneParams(QVPosition& position, QVUnitVector& normal) const;
    MILResult<int> GetConeParams(QVPosition& position, double& radius, double& halfAngle, QVUnitVector& axis) const;
    MILResult<int> GetTorusParams(QVPosition& centre, double& majorRadius, double& minorRadius,
                                  QVUnitVector& axis) const;
    MILResult<int> GetSphereParams(QVPosition& centre, double& radius) const;
    MILResult<int> GetExtrusionParams(QVUnitVector& direction, double& taperAngle) const;
    // The parameters of a simplified surface (the no-fit text when null) read by MIL type; value 0
    // for a type without parameters.
    MILResult<int> GetSimplifiedParams(const CSimGeomSurface* surface, int type, QVPosition& position,
                                       QVUnitVector& vector, double& first, double& second) const;

    // Appends the edge tags of the outer loop's co-edges in loop order; value: the list's count.
    MILResult<int> GetOuterLoopEdges(AqvLinkList<int>& edges) const;
    // Appends the co-edges of every loop; value: the list's count.
    MILResult<int> GetCoEdges(AqvLinkList<int>& coedges) const;
    // Appends, each once, the faces other than this one across the co-edges of the given loops;
    // value: the out list's count.
    MILResult<int> GetFacesAcrossLoops(const AqvLinkList<int>& loops, AqvLinkList<int>& faces) const;
};
