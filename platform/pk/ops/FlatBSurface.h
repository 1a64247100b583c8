// Planes in disguise: B-spline surfaces whose poles all lie in one plane, as CAD exports often write
// flat faces.
#pragma once

#include <optional>

#include <Geom_Surface.hxx>
#include <gp_Pln.hxx>

namespace kivu::pk::ops {

// The plane a B-spline surface (or a trimmed one) lies in, its poles within `tol` of it, with the
// normal the surface has at (u, v) and a right-handed frame, so that a face on it keeps its
// orientation on the plane (a plane faces by its x direction crossed with its y direction). Nothing
// for any other surface, or where the surface's normal vanishes at (u, v).
std::optional<gp_Pln> PlaneOfFlatBSpline(const opencascade::handle<Geom_Surface>& surface, double u, double v,
                                         double tol);

}  // namespace kivu::pk::ops
