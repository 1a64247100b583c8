// Intersections of lines, planes and circles in space, and the coincidence test of two axes.
//
// Lines are a position and a unit direction, planes a position and a unit normal, circles a centre,
// a radius and (where needed) a unit axis. Directions are used as passed: callers hand in unit
// vectors, nothing here normalises them. Every function returns 1 (or a point count) when it found
// a result and 0 otherwise; outputs stay as they were on 0 unless a function says otherwise.
#pragma once

#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"

// The point X where the line (P, u) meets the plane (Q, n). A line along the normal gives the
// projection of P on the plane; 0 when the line is parallel to the plane.
int QVIntersectLinePlane(const QVPosition& P, const QVUnitVector& u, const QVPosition& Q, const QVUnitVector& n,
                         QVPosition& X);

// A point X of the line where the planes (P1, N1) and (P2, N2) meet, and its direction d.
// 0 for parallel planes or a null normal; d may have been written before a later step fails.
int QVIntersectPlanePlane(const QVPosition& P1, const QVPosition& P2, const QVUnitVector& N1,
                          const QVUnitVector& N2, QVPosition& X, QVUnitVector& d);

// The points where the circle (K, r, axis a) crosses the plane (Q, n), written into out[0] and
// out[1], which are first set to the origin: 2 for two crossings, 1 for a touching plane (the point
// written twice), 0 when the circle misses the plane or lies parallel to it.
int QVIntersectCirclePlane(const QVPosition& K, double const& r, const QVUnitVector& a, const QVPosition& Q,
                           const QVUnitVector& n, QVPosition* out);

// The point X where the lines (P1, u1) and (P2, u2) meet; 0 for parallel (also coincident) lines
// and for skew lines.
int QVIntersectLineLine(const QVPosition& P1, const QVPosition& P2, const QVUnitVector& u1,
                        const QVUnitVector& u2, QVPosition& X);

// The points where the line (P, u) crosses the circle (K, r) in a plane that holds the line.
// 1 with count 1 or 2 and a new array of that many positions (the caller frees it with
// RemovePositions); 0 when the line misses the circle, with count and points untouched.
int QVIntersectLineCircle(const QVPosition& P, const QVUnitVector& u, const QVPosition& K, double const& r,
                          int& count, QVPosition*& points);

// 1 when the axes (P1, u1) and (P2, u2) are the same line within tol, in either sense.
int IdenticalAxis(QVPosition P1, QVUnitVector u1, QVPosition P2, QVUnitVector u2, double tol);
