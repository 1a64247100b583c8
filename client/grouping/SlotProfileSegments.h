// Profile segment edits shared by the slot profile extensions of the grouper and of the pocket
// mapper: segment ends, a segment given a new curve and ends, the meeting points of two segments'
// curves, an arc through a point, and the curve kind of a coedge's neighbour.
#pragma once

#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

namespace slotprofile {

// The point's coordinates into a kernel array.
void Coords(const QVPosition& p, double out[3]);
QVPosition Start(const QVProfileSegment* s);
QVPosition End(const QVProfileSegment* s);
// The segment takes the new curve (its old one is deleted) and the new ends; a null curve leaves it.
void Reshape(QVProfileSegment* s, QVCurve curve, const QVPosition& a, const QVPosition& b);
// The meeting points of the two segments' curves; ok 0 when the kernel could not intersect them.
std::vector<QVPosition> Meetings(const QVProfileSegment* a, const QVProfileSegment* b, int& ok);
// An arc of the circle from a to b running through the point, or else the one the other way round.
QVCurve ArcThrough(const QVPosition& centre, const QVVector& axis, double radius, const QVPosition& a,
                   const QVPosition& b, const QVPosition& through);
// 0 line, 1 circle, else the kernel's curve type; the simplified kind when that is a circle.
int NeighbourKind(const QVCoEdge& c);

}  // namespace slotprofile
