/*
 * Forwards evaluation, parameter lookup and copying to MILSurface, handing back the plain value
 * and dropping the status.
 */
#include "MIL/para/MDL/QVSurface.h"

int QVSurface::Evaluate(double u, double v, QVPosition& position, QVUnitVector& normal) const {
    return MILSurface::Evaluate(u, v, position, normal).GetValue();
}

int QVSurface::GetParam(const QVPosition& position, double uv[2]) const {
    return MILSurface::GetParam(position, uv).GetValue();
}

QVSurface QVSurface::Copy() const { return QVSurface(MILSurface::Copy().GetTag()); }
