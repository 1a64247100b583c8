// MIL handle of a kernel curve. The MDL queries are used as they are; the operations below change
// what the caller sees: they drop the MDL status or hand back a curve by value.
#pragma once

#include "MIL/para/MDL/MDLCurve.h"

class MILCurve : public MDLCurve {
public:
    MIL_HANDLE_BASICS(MILCurve, MDLCurve)

    // Status always 0: value 1 when the curve is a circle of radius above 1e-8, else 0.
    MILResult<int> GetCircleParams(QVPosition& centre, QVVector& axis, double& radius) const;
    // A new kernel copy; the null curve on failure.
    MILCurve Copy() const;
    // A new curve running the other way; the null curve on failure.
    MILCurve Reverse() const;
};
