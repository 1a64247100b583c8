// Interval arithmetic for bringing parameter ranges of a periodic surface next to each other: the
// signed distance of a value from an interval, the shift aligning two intervals, the number of
// periods in a range, the whole-step counts that make one interval touch another, and the signed
// shift that moves a point onto a segment.
#pragma once

#include "geometry/QVInterval.h"
#include "geometry/QVPosition.h"

// 0 inside J (widened by QV_RESNOR); else the signed move onto J's nearer end.
double SignedDistanceToInterval(const double& value, const QVInterval& j);
double DistanceToInterval(const double& value, const QVInterval& j);
// 1 when an end of I lies in J or I's ends lie on both sides of J.
int IntervalTouches(const QVInterval& i, const QVInterval& j);
double AlignIntervalShift(const QVInterval& i, const QVInterval& j);
// How many lengths of I make the length of J; bounded for lengths that never meet.
double CountIntervalMultiples(const QVInterval& i, const QVInterval& j);
// Two step counts of the step x that bring I to touch J, as a bounded interval; the unbounded
// interval when I jumps over J, the step is not positive, or J lies out of reach.
QVInterval FindShiftSteps(const QVInterval& i, const QVInterval& j, double step);
// Two consecutive period counts (of J's length) that bring I onto J; [0, 1] when I touches J
// already; the unbounded interval when J has no length or lies out of reach.
QVInterval FindPeriodShifts(const QVInterval& i, const QVInterval& j);
int IntervalEndTouches(const QVInterval& i, const QVInterval& j);
double SignedShiftOntoSegment(const QVPosition& p, const QVPosition& a, const QVPosition& b);
double LargerShiftOntoSegment(const QVPosition& p1, const QVPosition& p2, const QVPosition& a, const QVPosition& b);
