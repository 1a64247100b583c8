// Small geometry for the tests of the modelling-operations object.
#pragma once

#include <vector>

#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

namespace opstest {

// Starts the kernel session when it is not running.
void StartKernel();
// The number of parts (bodies and assemblies) of the session.
int PartCount();
// The tag the kernel hands out next, and the number of live entities whose tags lie between a
// tag noted that way and now: what an operation left behind (as miltest counts them).
int NextTag();
int LiveEntitiesSince(int from);
// Area of a sheet or volume of a solid; -1 on failure.
double Amount(int body);
// Faces and edges of a body in kernel order.
std::vector<int> FacesOf(int body);
std::vector<int> EdgesOf(int body);
// Unit normal of a planar face, face sense applied; zero when not a plane.
QVVector FaceNormal(int face);
// Line and circle curves through the kernel (orphans).
int Line(const QVPosition& a, const QVPosition& b);
int Circle(const QVPosition& centre, const QVVector& axis, double radius);
// A copy of the curve converted to a B-curve over its interval.
int AsBCurve(int curve);
// The edges of a planar wire polygon of line edges through the points (closed); returned in the
// order of the points.
std::vector<int> PolygonEdges(const std::vector<QVPosition>& points, bool closed);
// The same with every line converted to a B-curve, as real exports carry them.
std::vector<int> BCurvePolygonEdges(const std::vector<QVPosition>& points, bool closed);
// A solid block [x0,x1] x [y0,y1] x [z0,z1].
int Block(const QVPosition& lo, const QVPosition& hi);
// A plate [0,20] x [0,10] x [0,2] with a through hole of radius 2 at (10, 5) along z.
int PlateWithHole();
// A solid cylinder about the axis through base, radius and height.
int Cylinder(const QVPosition& base, const QVVector& axis, double radius, double height);

}  // namespace opstest
