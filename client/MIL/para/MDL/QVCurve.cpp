/*
 * Forwards each call to the MILCurve base and keeps only the value or tag; the qualifier stops
 * same-named methods from finding themselves.
 */
#include "MIL/para/MDL/QVCurve.h"

QVCurve QVCurve::GetReversed() const { return QVCurve(MILCurve::Reverse().GetTag()); }

int QVCurve::GetCircleParams(QVPosition& centre, QVVector& axis, double& radius) const {
    return MILCurve::GetCircleParams(centre, axis, radius).GetValue();
}

QVCurve QVCurve::Copy() const { return QVCurve(MILCurve::Copy().GetTag()); }

double QVCurve::GetLength(double t1, double t2) const { return MILCurve::GetLength(t1, t2).GetValue(); }
