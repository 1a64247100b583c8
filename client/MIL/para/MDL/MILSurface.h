// MIL handle of a kernel surface. The MDL queries are used as they are; EvaluateDerivatives names
// the evaluation with derivative counts, and Copy hands back a surface by value.
#pragma once

#include "MIL/para/MDL/MDLSurface.h"

class MILSurface : public MDLSurface {
public:
    MIL_HANDLE_BASICS(MILSurface, MDLSurface)

    // Position, derivatives and normal at (u, v): MDLSurface::Evaluate with derivative counts.
    MILResult<int> EvaluateDerivatives(double u, double v, int uDerivs, int vDerivs, QVPosition& position,
                                       QVVector* derivatives, QVVector* normal) const;
    // A new kernel copy; the null surface on failure.
    MILSurface Copy() const;
};
