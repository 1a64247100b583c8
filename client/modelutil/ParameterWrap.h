// Periodic parameters: shifting a parameter by whole periods next to a reference or into an
// interval, and the strict between test on a periodic direction.
#pragma once

#include "geometry/QVInterval.h"

// x shifted by whole periods to within half a period of the reference. A period that is not
// positive (or not finite) returns x unchanged, and the shifting is bounded: a value too far away to
// reach in a bounded number of periods is brought there arithmetically.
double WrapParameterNear(double x, double reference, double period);
// x shifted by whole interval lengths into the interval widened by QV_RESNOR at both ends;
// unchanged when it lies there already or the interval is shorter than 1e-8.
double WrapParameterIntoInterval(const double& x, const QVInterval& interval);
// 1 when b lies strictly between a and c (margin 1e-11 both sides) and |c - a| < period + 1e-11.
int IsParameterBetween(const double& a, const double& b, const double& c, const double& period);
// 1 when start - QV_RESNOR < x < end + QV_RESNOR.
int IsParameterInInterval(double x, const QVInterval& interval);
