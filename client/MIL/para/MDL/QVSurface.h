// QV handle of a kernel surface: the MIL answers without their status.
#pragma once

#include "MIL/para/MDL/MILSurface.h"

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
};
