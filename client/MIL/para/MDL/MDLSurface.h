// MDL handle of a kernel surface: kind and defining data, evaluation, curvature, parameters of a
// position, copy and deletion.
//
// Surface type codes (GetType): 0 plane, 1 cylinder or cone, 2 sphere, 3 torus, 4 any other
// surface; 7 stands in the output until the kernel answers.
//
// While global mode switch 3 reads 0 the normals handed out (and, where stated, the first
// derivatives) are negated; cone and cylinder axes never are.
#pragma once

#include "MIL/para/MDL/MDLEntity.h"
#include "MIL/para/MDL/MDLHandle.h"
#include "MIL/para/MDL/MILResult.h"
#include "geometry/QVParBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

enum MILSurfaceType : int {
    MIL_SURFACE_PLANE = 0,
    MIL_SURFACE_CONE = 1,   // cylinder or cone
    MIL_SURFACE_SPHERE = 2,
    MIL_SURFACE_TORUS = 3,
    MIL_SURFACE_OTHER = 4,
    MIL_SURFACE_EXTRUSION = 5,   // only from the face's simplified-surface typing
    MIL_SURFACE_REVOLUTION = 6,  // only from the face's simplified-surface typing
    MIL_SURFACE_UNKNOWN = 7
};

class MDLSurface : public MDLKindHandle<MDLSurface> {
public:
    MDL_HANDLE_BASICS(MDLSurface)

    MILResult<MDLEntity> GetEntity() const;
    MILResult<MDLSurface> Copy() const;
    MILResult<int> GetType(int* type) const;
    // Status 3 (outputs untouched) when the surface is not of the kind asked about.
    MILResult<int> GetPlaneParams(QVPosition& origin, QVUnitVector& normal) const;
    // Cylinders answer half angle 0.
    MILResult<int> GetConeParams(QVPosition& origin, double& radius, double& halfAngle,
                                 QVUnitVector& axis) const;
    MILResult<int> GetTorusParams(QVPosition& centre, double& majorRadius, double& minorRadius,
                                  QVUnitVector& axis) const;
    MILResult<int> GetSphereParams(QVPosition& centre, double& radius) const;
    // The B-surface's data; the arrays are made with new[] and owned by the caller. Only rational
    // surfaces (vertex dimension 4) hand out arrays (value 1): poles in Cartesian coordinates and
    // one weight per pole; any other surface gives null arrays and value 0.
    MILResult<int> GetBSurfParams(int& uOrder, int& vOrder, int& uVertexCount, int& vVertexCount,
                                  int& uPeriodic, int& vPeriodic, int& vertexDim, int& uKnotCount,
                                  double*& uKnots, int& vKnotCount, double*& vKnots, int& poleCount,
                                  QVPosition*& poles, double*& weights) const;
    // Position, derivatives (an array of (uDerivs + 1) x (vDerivs + 1) vectors in kernel order,
    // entry 0 the position) and normal at (u, v); derivatives and normal may be null.
    MILResult<int> Evaluate(double u, double v, int uDerivs, int vDerivs, QVPosition& position,
                            QVVector* derivatives, QVVector* normal) const;
    MILResult<int> Evaluate(double u, double v, QVPosition& position, QVUnitVector& normal) const;
    // The positions alone at the grid of parameters (us[i], vs[j]) into positions[i + uCount * j],
    // as Evaluate gives them one by one; value 0 with a failure status when a point does not
    // evaluate (where only a normal would not be found, the grid still evaluates).
    MILResult<int> EvaluatePositions(const double* us, int uCount, const double* vs, int vCount,
                                     QVPosition* positions) const;
    // The two first partial derivatives with the position and normal.
    MILResult<int> Evaluate(double u, double v, QVVector& derivativeU, QVVector& derivativeV,
                            QVPosition& position, QVUnitVector& normal) const;
    // Principal directions and curvatures and the normal at (u, v).
    MILResult<int> EvalAtPos(double u, double v, QVVector& direction1, double& curvature1,
                             QVVector& direction2, double& curvature2, QVUnitVector& normal) const;
    // EvalAtPos at the parameters of a position; value 0 with status 0 when it is off the surface.
    MILResult<int> EvalAtPoint(const QVPosition& position, QVVector& direction1, double& curvature1,
                               QVVector& direction2, double& curvature2, QVUnitVector& normal) const;
    // Value 1 when the kernel found the nearest point of the surface.
    MILResult<int> GetClosestPoint(const QVPosition& position, QVPosition& closest) const;
    // uv := (0, 0); value 1 with the parameters when the position lies on the surface.
    MILResult<int> GetParam(const QVPosition& position, double uv[2]) const;
    MILResult<int> GetUVRange(QVParBox& box) const;
    // 1 when the direction is periodic; 0 otherwise and on failure.
    int IsPeriodic_U() const;
    int IsPeriodic_V() const;
    // Deletes the surface; on success the handle becomes null.
    MILResult<int> DeleteSurf();
};
