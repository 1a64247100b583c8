// Relations of positions, coedges and faces to the mill-turn recognizer's class-wide turn axis:
// axial station and radial distance, the comparators that sort tag lists along the axis or by
// radius, the first of two axis points, and the class-wide vertex angle limit of profile vertex
// matching. Tolerances are QV_RESABS unless said otherwise.
#pragma once

#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// The foot of the position on the turn axis.
QVPosition TurnAxisFoot(const QVPosition& p);
// The signed distance along the axis from the foot of the world origin to the position's foot.
double TurnAxialStation(const QVPosition& p);
// The distance of the position from the turn axis.
double TurnRadialDistance(const QVPosition& p);

// 1 when a comes before b (station, or radius, less than b's plus QV_RESABS), else -1; never 0.
int CompareAlongAxis(const QVPosition& a, const QVPosition& b);
int CompareRadialDistance(const QVPosition& a, const QVPosition& b);

// Sort comparators over tags for AQVList<int>::Sort.
int CompareCoEdgesAlongAxis(const int& a, const int& b);
int CompareCoEdgesByRadius(const int& a, const int& b);
int CompareFacesAlongAxis(const int& a, const int& b);

// A copy of a or b: the one first along the axis, the distances measured from the world origin.
QVPosition FirstAlongAxis(const QVPosition& a, const QVPosition& b);

// The class-wide vertex angle limit (degrees) read by profile vertex matching.
void SetVertexAngleLimit(const int* on, const double* limit);
int GetVertexAngleLimitOn();
double GetVertexAngleLimit();
