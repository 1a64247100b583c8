#include "pk/ops/FlatBSurface.h"

#include <GeomLib_IsPlanarSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <gp_Ax3.hxx>
#include <gp_Vec.hxx>

namespace kivu::pk::ops {

std::optional<gp_Pln> PlaneOfFlatBSpline(const opencascade::handle<Geom_Surface>& surface, double u, double v,
                                         double tol) {
  opencascade::handle<Geom_Surface> s = surface;
  if (auto trimmed = opencascade::handle<Geom_RectangularTrimmedSurface>::DownCast(s)) s = trimmed->BasisSurface();
  if (s.IsNull() || !s->IsKind(STANDARD_TYPE(Geom_BSplineSurface))) return std::nullopt;
  const GeomLib_IsPlanarSurface planar(s, tol);
  if (!planar.IsPlanar()) return std::nullopt;
  gp_Pln plane = planar.Plan();
  gp_Pnt p;
  gp_Vec du, dv;
  s->D1(u, v, p, du, dv);
  const gp_Vec n = du.Crossed(dv);
  if (n.Magnitude() < 1e-12) return std::nullopt;
  // The frame is turned to the surface's normal and kept right-handed: a plane's own normal is its
  // x direction crossed with its y direction, and a face put on the plane faces by that one, not by
  // the axis alone.
  gp_Ax3 ax = plane.Position();
  if (n.Dot(gp_Vec(ax.Direction())) < 0) ax.ZReverse();
  if (!ax.Direct()) ax.YReverse();
  plane.SetPosition(ax);
  return plane;
}

}  // namespace kivu::pk::ops
