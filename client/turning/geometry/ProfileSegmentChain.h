// Profile segments put end to end: a loose set of segments ordered into one chain, with straight
// bridges over ends that almost meet, and the test whether two circular or elliptical segments
// overlap.
//
// A chain runs each segment's one end into the next segment's one end; segments are never
// reversed, so a chain may run through a segment from its end to its start.
#pragma once

#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// 1 when an end of the segment touches an end of the chain's first segment (atStart set) or, else,
// of its last one (atEnd set; last may be null). Exact mode: the ends agree within the tolerance
// (POSEQ); gap mode: their distance is below *gap, which must be given.
int SegmentTouchesChainEnds(const QVProfileSegment* segment, const QVProfileSegment* first,
                            const QVProfileSegment* last, int& atStart, int& atEnd, double tolerance, int gapMode,
                            const double* gap);
// When an end of the segment lies within the tolerance of an end of the first (else the last)
// segment, a new line (the caller owns it) from that chain end to the segment's end: 1 with the
// line, the two points and atStart or atEnd set; 0 with nothing made.
int BridgeSegmentToChain(const QVProfileSegment* segment, const QVProfileSegment* first,
                         const QVProfileSegment* last, double tolerance, int& atStart, int& atEnd, QVCurve& line,
                         QVPosition& chainEnd, QVPosition& segmentEnd);
// Orders the list's segments into one chain, growing it at both ends by exact touches, then by ends
// closer than the gap, then by bridge lines over ends within the linear tolerance. Only a chain
// that takes every segment and needed a bridge is written back (the list is refilled in chain
// order with the bridges, which it then owns); otherwise the list stays as it was and the bridges
// made are deleted. A null list, a zero direction, fewer than two segments or a segment listed
// twice leave the list alone.
void ChainProfileSegments(AQVList<QVProfileSegment*>* segments, const QVVector& direction, double gap);
// 1 when the two arcs (circles or ellipses) overlap: the same ends run the same way round, or an
// end of the second lies inside the first; 0 otherwise, and when neither is a circle or an
// ellipse.
int ArcSegmentsOverlap(const QVProfileSegment* first, const QVProfileSegment* second);
// Whether a profile segment on a torus face should run the other way: never.
int ShouldReverseTorusSegment(const QVFace& face, const QVCurve& curve, const QVPosition& start,
                              const QVPosition& end);
