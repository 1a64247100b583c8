// A loop's co-edges mapped into the parameter plane of the face's surface as polylines: each new
// point is shifted by whole periods to lie within half a period of the one before, a point on a
// collapsed side of the parameter box (a cone's apex, a sphere's pole) is extrapolated from two
// nearby points of its co-edge, consecutive co-edges meet exactly, and where a pole makes that
// impossible a gap segment is recorded under the null co-edge.
#pragma once

#include <vector>

#include "MIL/para/MDL/QVLoop.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/paramplane/ParamSpace.h"

// The co-edges of a loop from `first` along the next links until back at `first`; a broken or
// endless chain of links ends the walk.
std::vector<QVCoEdge> WalkLoopFrom(const QVCoEdge& first);

// The loop of `first` as polylines, one entry per co-edge. Flags and pole side are those of the
// loop's face (ClassifySurfaceDegenerateSides).
CoEdgeUVMap BuildCoEdgeUVMap(const QVCoEdge& first, const int* periodicU, const int* periodicV, const int* poleSide);
// Gap entries under the null co-edge where a co-edge ends on a collapsed side and its successor
// starts elsewhere; nothing for pole side 6.
void AddPoleGapSegments(const QVLoop& loop, const int* poleSide, CoEdgeUVMap& map);
// Two parameter positions of the co-edge next to its start (index 0) or its end (any other index),
// a before b in the co-edge's direction; the end's positions are shifted near `previous`.
void GetParPositionsNearCoEdgeEnd(const QVCoEdge& coedge, const int* index, const QVParPosition& previous,
                                  QVParPosition& a, QVParPosition& b);
// Steps of 0.04, 0.08, ... (at most six) from the fraction until the sample leaves the reference
// by QV_POS_EPS; the final fraction, kept within [0, 1], and its sample.
double StepOffCoEdgeStart(const QVCoEdge& coedge, const double* fraction, const QVPosition& reference,
                          CurveSurfaceSample& sample);
double StepOffCoEdgeEnd(const QVCoEdge& coedge, const double* fraction, const QVPosition& reference,
                        CurveSurfaceSample& sample);
// x, or r moved a period toward the named high (1, 4) or low (0, 3) side when x lies more than a
// period from r.
double ShiftParamAtPole(double x, double r, double period, const int* side);
