// QV handle of a kernel curve: the MIL answers without their status.
#pragma once

#include "MIL/para/MDL/MILCurve.h"

class QVCurve : public MILCurve {
public:
    MIL_HANDLE_BASICS(QVCurve, MILCurve)
    QVCurve(const MILCurve& other) : MILCurve(other.GetTag()) {}

    // A reversed kernel copy (the caller owns it); the null curve on failure.
    QVCurve GetReversed() const;
    // 1 for a circle of radius above 1e-8 (centre, axis and radius written), else 0.
    int GetCircleParams(QVPosition& centre, QVVector& axis, double& radius) const;
    // A kernel copy (the caller owns it); the null curve on failure.
    QVCurve Copy() const;
    // Arc length between the smaller and the larger parameter; 0.0 when equal or on failure.
    double GetLength(double t1, double t2) const;
};
