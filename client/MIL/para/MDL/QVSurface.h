// QV handle of a kernel surface: the MIL answers without their status.
#pragma once

#include "MIL/para/MDL/MILSurface.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEntity.h"
#include "geometry/QVParPosition.h"

class QVSurface : public MILSurface {
public:
    MIL_HANDLE_BASICS(QVSurface, MILSurface)
    QVSurface(const MILSurface& other) : MILSurface(other.GetTag()) {}

    using MILSurface::Evaluate;
    // 1 when the surface was evaluated at (u, v) (position and unit normal written), else 0.
    int Evaluate(double u, double v, QVPosition& position, QVUnitVector& normal) const;
    // 1 when the position lies on the surface (uv written), else 0 with uv (0, 0).
    int GetParam(const QVPosition& position, double uv[2]) const;
    // A kernel copy (the caller owns it); the null surface on failure.
    QVSurface Copy() const;

    using MILSurface::EvalAtPos;
    using MILSurface::GetType;
    // The recognizers' surface kind (ToSurfaceKind): 5 when the type query fails.
    int GetType() const;
    // Principal directions and curvatures and the unit normal at the parameters of the position.
    int EvalAtPos(const QVPosition& position, QVVector& direction1, double& curvature1, QVVector& direction2,
                  double& curvature2, QVUnitVector& normal) const;
    // Position, (nu + 1) x (nv + 1) derivative vectors (3 doubles each, u order fastest, entry 0 the
    // position; `derivatives` may be null) and normal at (u, v). Negative orders give 0.
    int EvalDerivatives(double u, double v, int nu, int nv, QVPosition& position, double* derivatives,
                        QVVector& normal) const;
    // 1 with the position and unit normal written; 0 with the outputs untouched.
    int EvalPositionAndNormal(const QVParPosition& uv, QVPosition& position, QVUnitVector& normal) const;
    // Position, unit first derivatives and unit normal at (u, v).
    int GetUnitDerivatives(double u, double v, QVPosition& position, QVUnitVector& derivativeU,
                           QVUnitVector& derivativeV, QVUnitVector& normal) const;
    QVEntity GetEntity() const;
    // 1 when both have the same kind and the kernel finds them the same geometry.
    int IsSameGeometry(const QVSurface& other) const;
    // The unit direction of the surface's definition (a plane's normal, an axis); zero on failure.
    QVUnitVector GetDefinitionAxis() const;
    // 1 for a B-surface.
    int IsBSurface() const;
    // The u (direction 0) or v (direction 1) isoparametric curve at the parameter, written to
    // `curve` and returned (the caller owns it); the null curve for another direction or on failure.
    QVCurve MakeIsoparamCurve(QVCurve& curve, int direction, double parameter) const;
    // Deletes the surface; 1 on success.
    int Delete();
    // 1 when the handle holds that tag (with 0: a null test).
    int TagEquals(int tag) const { return GetTag() == tag ? 1 : 0; }
};
