// Shape fitting from sample points, the edge curve builder, and the small numeric routines of the
// surface fitters (cube root, determinants, near-zero tests, quadratic and cubic roots).
//
// The fits decide whether an array of points lies on a plane, a line or a circle within the
// tolerances of CSimGeomCache.h. All fits return 1 when the points fit and 0 when they do not; an
// output written before a later test fails keeps its value.
#pragma once

#include "MIL/para/MDL/CSimGeom.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILSurface.h"
#include "geometry/QVParBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// The distance of the point from the line through axisPoint along the unit direction.
double DistancePointToAxis(const QVPosition& point, const QVPosition& axisPoint, const QVVector& direction);

// Needs more than two points. The plane through point 0, the point farthest from it and the point
// farthest from the line through those two; every point's direction from point 0 must be
// perpendicular to the normal (SimGeomIsZeroAngle). Collinear or coincident points span no plane:
// they answer 0 (the normal output then holds the zero vector).
int FitPlaneToPoints(const QVPosition* points, int n, QVPosition& point, QVUnitVector& normal);
// Needs more than one point. The line through points n/3 and 2n/3 (points 0 and the far end for
// three points or fewer); every point but the last must lie on it. Writes nothing unless it fits.
int FitLineToPoints(const QVPosition* points, int n, QVPosition& point, QVUnitVector& direction);
// Needs more than two points. The circle through point 0, the point farthest from it and the point
// farthest from the line through those two; every point must lie at the radius (SimGeomLengthsEqual)
// in the circle's plane. radiusVector runs from the centre to point 0. Radii above 1e6 fail.
int FitCircleToPoints(const QVPosition* points, int n, QVPosition& centre, QVVector& radiusVector,
                      QVUnitVector& normal);
// The point of the line (p2, d2) nearest the line (p1, d1); 0 (output untouched) for parallel lines.
int ClosestPointOnSecondLine(const QVPosition& p1, const QVPosition& p2, const QVVector& d1, const QVVector& d2,
                             QVPosition& point);
// The axis of points that lie on circles about one axis, from the circles through the triples
// (i, i + m, i + 2m), m = count / 3. When one circle cannot be formed the outputs stay unchanged.
void FitAxisByPointTriples(const QVPosition* points, int count, QVPosition& axisPoint, QVVector& radiusVector,
                           QVUnitVector& axis);
// A new array of 105 positions (delete[], also after a failure) holding the 10 x 10 grid of the
// box's surface points, each moved by `offset` along its unit normal, v outer and u inner; count
// says how many were stored. 0 at the first failed evaluation.
int SampleOffsetFaceGrid(const MILSurface& surface, const QVParBox& box, QVPosition*& points, int& count,
                         double offset);

// Thins a polyline into output (room for n points): each point farther than the tolerance from
// its predecessor in the input is kept, point 0 always; a last point closer than the tolerance to
// point 0 is dropped (the polyline closes on itself). 0 with count 0 for null arrays or n <= 1.
int RemoveRepeatedPoints(const QVPosition* points, int n, QVPosition* output, int& count, double tolerance);
// Keeps the first point of every group of points within the tolerance of it, in input order
// (quadratic in n). 0 with count 0 for null arrays or n <= 1.
int RemoveDuplicatePoints(const QVPosition* points, int n, QVPosition* output, int& count, double tolerance);

// Fits a line and then a circle to 20 samples of the edge: 1 line, 2 circle, 0 nothing (also when
// the edge's interval or middle cannot be had). In mode 1 the fitted record is handed out (the
// caller deletes it); *record is null otherwise.
int BuildSimGeomCurve(const MILEdge& edge, int mode, CSimGeomCurve** record);

// ---------------------------------------------------------------------------------------------
// Numeric routines.
// ---------------------------------------------------------------------------------------------

// Polynomial coefficients from the constant term up: c0 + c1 t + c2 t^2 (+ c3 t^3).
using QuadraticCoefficients = double[3];
using CubicCoefficients = double[4];

// The real cube root (x^0.3333333333333333 with the sign of x).
double CubeRoot(double x);
// m11 m22 - m12 m21 of four doubles row by row.
double Determinant2x2(const double m[4]);
// Nine doubles row by row.
double Determinant3x3(const double m[9]);
// The determinant of n rows of n doubles by elimination with row exchanges at zero pivots; the
// rows are only read. 0 for a null matrix (or a null row, or n <= 0).
double DeterminantNxN(const double* const* rows, int n);
// 1 when strictly inside (-bound, bound).
int IsNearZeroE30(double x);
int IsNearZeroE3(double x);
int IsNearZeroE6(double x);

// Real roots, written to `roots`, their number returned. A zero leading coefficient leaves the
// equation of lower degree, which is solved instead (a linear equation with c1 = 0 has no root).
// Roots of c0 + c1 t + c2 t^2 (room for 2): a near-zero reduced discriminant (|D| < 1e-6) gives
// the double root alone, a negative one none.
int SolveQuadratic(const QuadraticCoefficients c, double* roots);
// As above, the double root when -0.001 < D <= 0, two roots for D > 0, none otherwise.
int SolveQuadraticTolerant(const QuadraticCoefficients c, double* roots);
// Roots of c0 + c1 t + c2 t^2 + c3 t^3 by Cardano's method (room for 3).
int SolveCubic(const CubicCoefficients c, double* roots);
// As above, but a near-zero discriminant puts a simple and a double root in front of the ordinary
// roots, so a value may come twice. Room for 5 roots.
int SolveCubicTolerant(const CubicCoefficients c, double* roots);
