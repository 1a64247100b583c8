#include "MIL/para/MDL/MILCurve.h"

MILResult<int> MILCurve::GetCircleParams(QVPosition& centre, QVVector& axis, double& radius) const {
    MILResult<int> result;
    const MILResult<int> circle = MDLCurve::GetCircleParams(centre, axis, radius);
    if (circle.GetStatus() == MIL_OK && circle.GetValue() == 1 && radius > 1e-8) result.SetValue(1);
    return result;
}

MILCurve MILCurve::Copy() const { return MILCurve(MDLCurve::Copy().GetValue().GetTag()); }

MILCurve MILCurve::Reverse() const { return MILCurve(MDLCurve::Reverse().GetValue().GetTag()); }
