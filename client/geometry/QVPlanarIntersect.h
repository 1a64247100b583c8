// Intersections of straight segments, full circles and circular arcs in the XY plane, the on-arc
// test, a quadratic solver, planar angles and the signed area of a polygon.
//
// A planar point is an array of two doubles (x, y). A segment runs from its first to its second end
// point with the parameter t from 0 to 1. A circle is a centre and a radius. An arc is a start, an
// end and a centre point with a direction flag: 1 runs clockwise from start to end, any other value
// counter-clockwise; its radius is the distance from the centre to the start point.
//
// Every intersection function returns a result code, writes the number of points found to count
// and the points (x then y) into the caller's array of four doubles:
//   0 no intersection
//   1 proper crossing: one or two points
//   2 the curves touch at an end point: one point
//   3 tangency, coincidence, or one point found by a tangent or coincident case
//   4 one curve lies inside the other (segment inside a circle, smaller circle inside the larger)
//   5 collinear segments overlap: two points, the ends of the common part
//   6 the supporting lines cross outside at least one segment: one point
//   7 parallel distinct lines
// Where a function leaves the count unwritten, it keeps the caller's value; callers set it to 0.
#pragma once

#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"

// Segment A (a1, a2) against segment B (b1, b2): codes 0, 1, 2, 5, 6, 7. Never writes more than
// two points; collinear segments whose tolerance bands keep more than two distinct end points give
// 0 with count 0.
int LineLineXn(const double* a1, const double* a2, const double* b1, const double* b2, int& count,
               double* points);

// Segment (p1, p2) against the circle (centre, radius): codes 0, 1, 2, 3, 4. The points are
// written as points of the segment, in increasing parameter order.
int LineCircleXn(const double* p1, const double* p2, const double* centre, double radius, int& count,
                 double* points);
// The earlier form, solving the quadratic in the segment parameter: codes 0, 1, 3, 4.
int LineCircleXnOld(const double* p1, const double* p2, const double* centre, double radius, int& count,
                    double* points);

// Circle 1 against circle 2: codes 0, 1, 3, 4. With internalTangency 0 an internal tangency is
// reported by its own case; otherwise it goes through the crossing computation.
int CircleCircleXn(const double* c1, const double* c2, double r1, double r2, int& count, double* points,
                   int internalTangency);
// The earlier form, working with angles about the smaller circle's centre.
int CircleCircleXnOld(const double* c1, const double* c2, double r1, double r2, int& count, double* points,
                      int internalTangency);

// Segment against arc: codes 0, 1, 2, 3.
int LineArcXn(const double* p1, const double* p2, const double* start, const double* end, const double* centre,
              int direction, int& count, double* points);
// Arc against full circle: codes 0, 1, 3.
int ArcCircleXn(const double* start, const double* end, const double* centre, const double* circleCentre,
                double radius, int direction, int& count, double* points);
// Arc A against arc B: codes 0, 1, 2, 3.
int ArcArcXn(const double* a1, const double* a2, const double* ac, const double* b1, const double* b2,
             const double* bc, int dirA, int dirB, int& count, double* points, int internalTangency);

// 1 when the point lies on the arc (radially within QV_RESNOR, angularly between its ends).
int TestPointOnArc(const double* p, const double* start, const double* end, const double* centre,
                   int direction);

// atan2(y, x) brought into [-QV_RESNOR, 6.28318530717958).
double atan3(double y, double x);

// Real roots of a x² + b x + c = 0 into r[0], r[1]: 1 two distinct roots, 2 a double root, 0 none.
// The count is written only on some paths; the result is what callers use.
int roots(double a, double b, double c, double* r, int& count);

// atan2(y1, x1) - atan2(y2, x2), not normalised.
double AngleBetweenVectors(double x1, double y1, double x2, double y2);

// a when a > b + QV_RESABS, else b.
double max1(double a, double b);

// 1 when the point passes the widened coordinate ranges of the segment and the segment crosses the
// circle of radius 2 about the point properly.
int IsOnLine(double x1, double y1, double x2, double y2, double px, double py);

// The process-wide switch (initially 1) that makes LineArcXn and ArcArcXn report a shared end point
// at once.
void SetInt2dTrivialIntersection(int on);
int GetInt2dTrivialIntersection();

// The signed area of the closed polygon of n positions about the normal: positive when the polygon
// runs counter-clockwise seen against the normal; 0 for two points or fewer or a missing array.
double GetSignedAreaOfPolygon(int n, const QVPosition* points, const QVUnitVector& normal);
