// The angle about an axis that a set of faces covers, measured along its boundary loops.
#pragma once

#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// The greatest angle about the axis that one boundary loop of the face set covers (faces on one
// surface are taken together), with the range's start p, end q and a point r in its middle, in the
// plane through the axis point normal to the axis (r is also a work value). A loop of one arc
// counts with its sweep angle; a longer loop with the sum of the signed turns between its points.
// The angle is 0 to 2*pi; at (nearly) 0 or a full turn no middle is computed. 1 when some loop
// gave a range; 0 for an empty set, a null axis direction or a boundary loop without co-edges.
int MeasureLoopAngularRange(const AQVList<int>& faces, double& angle, const QVPosition& axisPoint,
                            const QVVector& axisDirection, QVPosition& p, QVPosition& q, QVPosition& r);

// Runs the measure (its positions discarded) and says whether its range stands: 1 when a range
// was measured and the region of the set does not have exactly two boundary loops, or the angle is
// a full turn within QV_RESABS.
int AcceptLoopAngularRange(const AQVList<int>& faces, const QVPosition& axisPoint, const QVVector& axisDirection,
                           double& angle);

// The middle of the range of the given angle from p to q, with r a point inside the range: p and
// q are exchanged when needed so that the range turns counter-clockwise about the axis from p,
// and r becomes p turned by half the angle, in the plane through the axis point normal to the axis.
void ComputeAngularRangeMiddle(double angle, const QVPosition& axisPoint, const QVVector& axisDirection, QVPosition& p,
                               QVPosition& q, QVPosition& r);

// The angle about the axis that the set covers, measured on the circular edges of its faces' outer
// loops that share the axis: the sweeps of each chain of such arcs joined at vertices are summed,
// and for a set whose region has exactly two boundary loops the angular span of the loops' nearest
// and farthest points counts too; the greatest value wins. p and q become two points of the range
// whose angle matches it and r its middle (r is also a work value); at (nearly) 0 or a full turn no
// middle is computed. 0 for an empty set (only the angle, 0, written), else 1.
int MeasureArcAngularRange(const AQVList<int>& faces, const QVPosition& axisPoint,
                           const QVVector& axisDirection, double& angle, QVPosition& p, QVPosition& q,
                           QVPosition& r);

// The points of the loop's co-edges farthest from and nearest to the axis, among 21 samples per
// co-edge; an empty list leaves both as they came. Always 1.
int GetLoopRadialExtremes(const AQVList<int>& coedges, const QVPosition& axisPoint,
                          const QVVector& axisDirection, QVPosition& farthest, QVPosition& nearest);

// The angle about the axis that the n points span, measured from the point farthest
// counter-clockwise from the first (or the first itself when none lies counter-clockwise). 0
// without writing the span for fewer than two points, a null axis or a point on the axis.
int GetPointsAngularSpan(int n, const QVPosition* points, const QVPosition& axisPoint,
                         const QVVector& axisDirection, double& span);
