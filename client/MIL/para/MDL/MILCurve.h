// MIL handle of a kernel curve. The MDL queries are used as they are; the operations below change
// what the caller sees: they drop the MDL status or hand back a curve by value.
#pragma once

#include "MIL/para/MDL/MDLCurve.h"
#include "containers/AQVLinList.h"
#include "geometry/QVTransf.h"

class MILCurve : public MDLCurve {
public:
    MIL_HANDLE_BASICS(MILCurve, MDLCurve)

    // Status always 0: value 1 when the curve is a circle of radius above 1e-8, else 0.
    MILResult<int> GetCircleParams(QVPosition& centre, QVVector& axis, double& radius) const;
    // A new kernel copy; the null curve on failure.
    MILCurve Copy() const;
    // A new curve running the other way; the null curve on failure.
    MILCurve Reverse() const;
    // Status always 0: value 1 when the curve's closest point to p lies within QV_RESABS of it.
    MILResult<int> IsPointOnCurve(const QVPosition& p) const;
    // out := the moved copy, the null curve when the kernel gave none; status 0, value 1.
    MILResult<int> Transform(const QVTransf& transform, MILCurve& out) const;
    using MDLCurve::Transform;
    // Status always 0: the MDL value.
    MILResult<int> IsPeriodic() const;
    // Status always 0; the four outputs are set to 0 first.
    MILResult<int> GetParamRange(double& low, double& high, int& flag1, int& flag2) const;
    // Status always 0: positions over the curve's whole interval (the list's owner deletes them).
    MILResult<int> OutputVectors(AQV_Lin_List& points) const;
    using MDLCurve::OutputVectors;
};
