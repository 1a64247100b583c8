// Exact mass properties of planar faces and of edge lengths, answered from the store's own geometry
// without giving the body to OCCT. A planar face's area, centre and second moments follow from
// Green's theorem over its loops in the plane's frame: lines and circular and elliptic arcs in closed
// form, B-curves by Gauss-Legendre per knot span with enough points for their degree (checked against
// the span's halves, so that rational spans meet the same accuracy or give up). Faces and edges on
// any other geometry are refused, and the caller measures them with OCCT. Internal to the kernel
// layer; free of OCCT.
#pragma once

#include "pk/geometry/Vec3.h"
#include "pk/store/Store.h"

namespace kivu::pk::ops {

// The moments of a region about a point of it: its amount (area or length), its first moments
// integral (x - origin) and its second moments integral (x - origin)_i (x - origin)_j.
struct RegionMoments {
  geom::Vec3 origin;
  double amount = 0.0;
  geom::Vec3 first;
  double second[3][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
};

// The area moments of a face on a plane whose every fin runs on its edge's curve, a line, circle,
// ellipse or B-curve (or a trimmed curve of one). False for any other face; m is then undefined.
bool PlanarFaceMoments(const store::Session& s, const store::Face& f, RegionMoments& m);

// The area of a face on a cylinder: the cylinder's radius times the area of the face in the
// cylinder's (angle, height) parameters, a loop integral that lines along the axis and circles about
// it give in closed form and any other edge (a cross hole's intersection, a slanted cut) by adaptive
// Gauss-Legendre. False when an edge is tolerant or its integral does not settle.
bool CylinderFaceArea(const store::Session& s, const store::Face& f, double& area);

// The area of a face on a cone, all on one side of the apex: the area in the cone's (angle, distance
// from the axis) parameters, weighted by the distance, a loop integral that the cone's generators and
// circles about its axis give in closed form and any other edge by adaptive Gauss-Legendre. False when
// an edge is tolerant, its integral does not settle or the face reaches both sides of the apex.
bool ConeFaceArea(const store::Session& s, const store::Face& f, double& area);

// The length of an edge on a line, circle, ellipse or B-curve (or a trimmed curve of one): closed
// form on lines and circles, else adaptive Gauss-Legendre. False for any other edge.
bool ExactEdgeLength(const store::Session& s, const store::Edge& e, double& length);

}  // namespace kivu::pk::ops
