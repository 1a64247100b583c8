/*
 * Forwards each query to the MDL base and repackages the answer, so a kernel failure shows up only
 * as a value or as a null curve, not as a status.
 */
#include "MIL/para/MDL/MILCurve.h"

#include "geometry/QVTolerance.h"

// The outputs go straight to the MDL call, so they can be filled even when the value is 0, as for
// a circle of radius 1e-9.
MILResult<int> MILCurve::GetCircleParams(QVPosition& centre, QVVector& axis, double& radius) const {
    MILResult<int> result;
    const MILResult<int> circle = MDLCurve::GetCircleParams(centre, axis, radius);
    if (circle.GetStatus() == MIL_OK && circle.GetValue() == 1 && radius > 1e-8) result.SetValue(1);
    return result;
}

MILCurve MILCurve::Copy() const { return MILCurve(MDLCurve::Copy().GetValue().GetTag()); }

MILCurve MILCurve::Reverse() const { return MILCurve(MDLCurve::Reverse().GetValue().GetTag()); }

MILResult<int> MILCurve::IsPointOnCurve(const QVPosition& p) const {
    MILResult<int> result;
    QVPosition closest;
    int value = MDLCurve::GetClosestPoint(p, closest, nullptr).GetValue();
    // Only a value of 1 is tested against the distance; a gap of exactly QV_RESABS still counts as
    // on the curve.
    if (value == 1 && p.distance(closest) > QV_RESABS) value = 0;
    result.SetValue(value);
    return result;
}

MILResult<int> MILCurve::Transform(const QVTransf& transform, MILCurve& out) const {
    MILResult<int> result(1);
    // The value is 1 even if this yields the null curve, so callers must test out itself.
    out = MILCurve(MDLCurve::Transform(transform).GetValue().GetTag());
    return result;
}

MILResult<int> MILCurve::IsPeriodic() const { return MILResult<int>(MDLCurve::IsPeriodic().GetValue()); }

MILResult<int> MILCurve::GetParamRange(double& low, double& high, int& flag1, int& flag2) const {
    low = high = 0.0;
    flag1 = flag2 = 0;
    return MILResult<int>(MDLCurve::GetParamRange(low, high, flag1, flag2).GetValue());
}

MILResult<int> MILCurve::OutputVectors(AQV_Lin_List& points) const {
    return MILResult<int>(MDLCurve::OutputVectors(points, nullptr).GetValue());
}
