// Small geometry of profile segments shared by the recognizer's steps.
#pragma once

#include "MIL/para/MDL/QVProfileSegment.h"
#include "geometry/QVPosition.h"

QVPosition SegmentStart(const QVProfileSegment* segment);
QVPosition SegmentEnd(const QVProfileSegment* segment);
// The point of the segment's curve half-way (in parameter) between its ends.
QVPosition SegmentCurveMiddle(const QVProfileSegment* segment);
// 1 for a segment that runs straight between its ends: a line, or a B-curve (the section of a
// cone or a plane on B-surfaces) whose points at a quarter, half and three quarters of its
// parameter range lie on the chord within 1e-8.
int IsStraightSegment(const QVProfileSegment* segment);
// 1 when the point lies on the segment's curve (within 1e-8) between its ends (ends included).
int IsPointWithinSegment(const QVProfileSegment* segment, const QVPosition& point);
// 1 when the curve middle of either segment lies within the other.
int SegmentsOverlap(const QVProfileSegment* a, const QVProfileSegment* b);
// The length of the segment's curve between its ends (0 when it cannot be measured).
double GetProfileSegmentLength(const QVProfileSegment* segment);
