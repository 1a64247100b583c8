#include "MIL/para/MDL/MILSurface.h"

MILResult<int> MILSurface::EvaluateDerivatives(double u, double v, int uDerivs, int vDerivs, QVPosition& position,
                                               QVVector* derivatives, QVVector* normal) const {
    return MDLSurface::Evaluate(u, v, uDerivs, vDerivs, position, derivatives, normal);
}

MILSurface MILSurface::Copy() const { return MILSurface(MDLSurface::Copy().GetValue().GetTag()); }
