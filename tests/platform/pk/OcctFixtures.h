// Small bodies made with OCCT's own builders and brought into the store the way a modelling result
// is (seams removed, faces and edges with the store's geometry), each also as OCCT's NURBS conversion
// of the same shape, where every face lies on a B-surface and every edge on a B-curve.
#pragma once

#include <vector>

#include "pk/api/pk_types.h"

class TopoDS_Shape;

namespace kivu::pk::occttest {

// The shape in the store as a modelling result comes in (as OCCT's NURBS conversion of it when
// `nurbs`); 0 when it cannot be converted.
PK_BODY_t ShapeIntoStore(const TopoDS_Shape& shape, bool nurbs);
// What is left of `a` once `b` is cut from it; a null shape when the cut fails.
TopoDS_Shape CutAway(const TopoDS_Shape& a, const TopoDS_Shape& b);

// The square [0, side]^2 on the plane z = 0 as a sheet of one face (normal +z).
PK_BODY_t SquareSheet(double side, bool nurbs);

// The rectangle [x0, x1] x [y0, y1] on the plane z = 0 as a sheet of one face (normal +z); with a
// bulge, a B-surface instead (always), its boundary in that plane but its middle raised by `bulge`.
PK_BODY_t RectangleSheet(double x0, double y0, double x1, double y1, double bulge, bool nurbs);

// One-face sheets on surfaces of revolution about the z axis through the origin:
// the band of the torus (major radius 5, minor radius 1) between the minor angles pi and 3pi/2 (the
// inner lower quarter, as a fillet at the floor of a hole), over the major angles [u0, u1];
// the cap of the sphere of radius 3 below latitude -pi/4, reaching its pole, over the longitudes
// [u0, u1].
PK_BODY_t TorusBandSheet(double u0, double u1, bool nurbs);
PK_BODY_t SphereCapSheet(double u0, double u1, bool nurbs);

// The wedge of the ball of radius 3 about the origin between the longitudes 0 and `angle` (below 2 pi),
// its spherical face reaching both poles; and the ball's octant x, y, z >= 0, its spherical face a
// three-sided patch reaching the north pole.
PK_BODY_t SphereLune(double angle, bool nurbs);
PK_BODY_t SphereOctant(bool nurbs);

// The solid cylinder of radius 5 from z = 0 to z = 20 about the z axis with a through hole of radius
// 1 along the x axis at z = 10: the hole enters the cylinder's side where its seam lies (x = 5, y = 0).
PK_BODY_t CrossHoledCylinder(bool nurbs);

// The block [-side/2, side/2]^2 x [0, side]: bottom, top, then the sides.
PK_BODY_t CentredBlock(double side, bool nurbs);

// The plate [0, 40] x [0, 30] x [0, 10] with a round through hole of radius 5 about (12, 15) and a
// square one [25, 35] x [10, 20]: its top and bottom faces have an outer loop and two holes.
PK_BODY_t HoledPlate(bool nurbs);

// The block [0, 40] x [0, 30] x [0, 20] with its top edge along x at y = 30 rounded by radius 2.
PK_BODY_t RoundedEdgeBlock(bool nurbs);

// The same block with the three edges at its corner (40, 30, 20) rounded by radius 3: three rounds
// meeting in a corner on a sphere, whose patch reaches the sphere's pole at one of its vertices.
PK_BODY_t RoundedCornerBlock(bool nurbs);

// A one-face sheet on the cone about the z axis of half angle pi/4 and radius 2 at z = 0, from its
// apex (0, 0, -2) up to the circle z = 0, over the angles [u0, u1] about the axis.
PK_BODY_t ConeSectorSheet(double u0, double u1, bool nurbs);

// The solid swept by turning a closed profile in the xz plane by `angle` about the z axis (OCCT's
// revolve): corners (r, z) joined in order and back to the first, the segment into a corner an arc
// through (midR, midZ) when `arc` is set. Arcs in the profile give faces on surfaces of revolution
// of a circle (tori), turned a whole turn their boundary circles run round the turning angle.
struct RevolvedCorner {
  double r, z;
  bool arc = false;
  double midR = 0.0, midZ = 0.0;
};
// With `plane`, the profile lies in the half-plane turned by that angle about the z axis from the xz
// plane's +x half, where the revolve starts.
PK_BODY_t RevolvedProfileSolid(const std::vector<RevolvedCorner>& profile, double angle, bool nurbs,
                               double plane = 0.0);

}  // namespace kivu::pk::occttest
