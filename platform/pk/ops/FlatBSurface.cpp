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
  if (n.Dot(gp_Vec(plane.Axis().Direction())) < 0) {
    gp_Ax3 ax = plane.Position();
    ax.ZReverse();
    plane.SetPosition(ax);
  }
  return plane;
}

}  // namespace kivu::pk::ops
