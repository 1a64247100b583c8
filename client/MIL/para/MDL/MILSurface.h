// MIL handle of a kernel surface. The MDL queries are used as they are; EvaluateDerivatives names
// the evaluation with derivative counts, and Copy hands back a surface by value.
#pragma once

#include "MIL/para/MDL/MDLSurface.h"
#include "MIL/para/MDL/MILEntity.h"

class MILSurface : public MDLSurface {
public:
    MIL_HANDLE_BASICS(MILSurface, MDLSurface)

    // Position, derivatives and normal at (u, v): MDLSurface::Evaluate with derivative counts.
    MILResult<int> EvaluateDerivatives(double u, double v, int uDerivs, int vDerivs, QVPosition& position,
                                       QVVector* derivatives, QVVector* normal) const;
    // The same evaluation under the name the surface-type recognizer's adapter uses.
    MILResult<int> EvaluateWithDerivatives(double u, double v, int uDerivs, int vDerivs, QVPosition& position,
                                           QVVector* derivatives, QVVector* normal) const {
        return EvaluateDerivatives(u, v, uDerivs, vDerivs, position, derivatives, normal);
    }
    // A new kernel copy; the null surface on failure.
    MILSurface Copy() const;
    // The two first partial derivatives with the position and unit normal at (u, v).
    MILResult<int> EvaluateFirstDerivatives(double u, double v, QVVector& derivativeU, QVVector& derivativeV,
                                            QVPosition& position, QVUnitVector& normal) const;
    MILEntity GetEntity() const;
    int IsSenseForward() const { return 1; }
    // The unit normal at the position's (u, v) ((0, 0) when it is off the surface).
    MILResult<int> GetNormalAtPoint(const QVPosition& position, QVUnitVector& normal) const;
    // k1 (t.d2)^2 + k2 (t.d1)^2 at the position: the normal curvature in the tangent direction
    // perpendicular to t; value 0 with the status of a failing evaluation.
    MILResult<double> GetCurvatureAcross(const QVPosition& position, const QVUnitVector& direction) const;
    // The plane's position; the origin with the status of a failing query.
    MILResult<QVPosition> GetPlanePosition() const;
};
