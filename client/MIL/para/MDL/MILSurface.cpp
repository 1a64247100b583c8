/*
 * Passes surface queries on to the MDL layer and rewraps the surfaces and entities it returns as
 * MIL handles by their tags. A normal at a position is found through its parameters first, and the
 * curvature and plane queries copy a failing status into their own result.
 */
#include "MIL/para/MDL/MILSurface.h"

MILResult<int> MILSurface::EvaluateDerivatives(double u, double v, int uDerivs, int vDerivs, QVPosition& position,
                                               QVVector* derivatives, QVVector* normal) const {
    return MDLSurface::Evaluate(u, v, uDerivs, vDerivs, position, derivatives, normal);
}

MILSurface MILSurface::Copy() const { return MILSurface(MDLSurface::Copy().GetValue().GetTag()); }

MILResult<int> MILSurface::EvaluateFirstDerivatives(double u, double v, QVVector& derivativeU, QVVector& derivativeV,
                                                    QVPosition& position, QVUnitVector& normal) const {
    return MDLSurface::Evaluate(u, v, derivativeU, derivativeV, position, normal);
}

MILEntity MILSurface::GetEntity() const { return MILEntity(MDLSurface::GetEntity().GetValue().GetTag()); }

MILResult<int> MILSurface::GetNormalAtPoint(const QVPosition& position, QVUnitVector& normal) const {
    double uv[2] = {0.0, 0.0};
    GetParam(position, uv);
    QVPosition point;
    return Evaluate(uv[0], uv[1], point, normal);
}

MILResult<double> MILSurface::GetCurvatureAcross(const QVPosition& position, const QVUnitVector& direction) const {
    MILResult<double> result(0.0);
    QVVector d1, d2;
    double k1 = 0.0, k2 = 0.0;
    QVUnitVector normal;
    const MILResult<int> evaluated = EvalAtPoint(position, d1, k1, d2, k2, normal);
    if (evaluated.GetStatus() != MIL_OK) {
        result.SetStatus(evaluated.GetStatus());
        return result;
    }
    // The normal curvature in the tangent direction perpendicular to `direction`.
    const double a = direction % d2;
    const double b = direction % d1;
    // Euler's formula: the perpendicular direction has components a along d1 and b along d2, up to
    // a sign that squaring removes. On a cylinder of radius 10 with k1 = 0.1 around it and k2 = 0
    // along the axis, an axial direction gives a = 1, b = 0 and the result 0.1. The direction must
    // be a unit tangent for this to hold.
    result.SetValue(k1 * a * a + k2 * b * b);
    return result;
}

MILResult<QVPosition> MILSurface::GetPlanePosition() const {
    MILResult<QVPosition> result;
    QVPosition position;
    QVUnitVector normal;
    const MILResult<int> plane = GetPlaneParams(position, normal);
    if (plane.GetStatus() != MIL_OK) {
        result.SetStatus(plane.GetStatus());
        return result;
    }
    result.SetValue(position);
    return result;
}
