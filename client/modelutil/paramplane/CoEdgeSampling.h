// Space points along a co-edge, from its start to its end, dense enough that the co-edge's
// polyline in its face's parameter plane keeps the co-edge's shape: two for a line, a count that
// follows the tangent's turning for a circle on a plane, refinement by accumulated turning for
// other curves on a plane, and eleven uniform points (with sharp turns refined on periodic faces)
// otherwise.
//
// Every sampler first empties the list, deleting the positions it held; the list owns the new
// positions.
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"
#include "containers/AQVLinList.h"
#include "geometry/QVPosition.h"

typedef AqvLinkList<QVPosition> QVPositionList;

// Dispatch by mode (a face surface kind): 0 by the edge's curve kind (line, circle, other curve on
// a plane), 1 by the kind of the edge's curve (line, else uniform), any other uniform. Returns the
// number of positions.
int SampleCoEdgePoints(const QVCoEdge& coedge, const int* mode, QVPositionList& points);
// Start and end of a straight edge; nothing for another kind.
void SampleLinearCoEdge(const QVCoEdge& coedge, QVPositionList& points);
// 2 to 11 points, one per 6 degrees of turning, on a planar face only.
void SampleCircularCoEdge(const QVCoEdge& coedge, QVPositionList& points);
// Spans cut where the accumulated turning passes 30 degrees, on a planar face only.
void SampleCurvedCoEdgeOnPlane(const QVCoEdge& coedge, QVPositionList& points);
// Eleven points; steps turning by more than 120 degrees refined on periodic faces.
void SampleCoEdgeUniformly(const QVCoEdge& coedge, QVPositionList& points);
