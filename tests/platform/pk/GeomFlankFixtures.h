// Thread flanks for the tests. HelicalFlank: a thread's flank as a B-surface, a strip ruled across the thread (u, degree
// 1) from the root helix at radius `root` to the crest helix at radius root + depth, `rise` further
// along the axis, swept along the helix of `pitch` about z over `turns` turns (v, rational quadratic
// arcs of an eighth of a turn each).
#pragma once

#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <memory>
#include <numbers>

#include "pk/geometry/Surface.h"

namespace kivu::pk::geom::flanktest {

// A thread's flank about z: from the root helix at radius `root` (z = pitch * angle / 2 pi) to the
// crest helix at radius root + depth, a third of the pitch further along the axis.
struct Flank {
  double root, depth, pitch;
  double Rise() const { return pitch / 3.0; }
};

// A helix as OCCT interpolates it through 16 points a turn, at the parameters of its angle.
inline Handle(Geom_BSplineCurve) InterpolatedHelix(double radius, double pitch, double rise, int turns) {
  constexpr double kPi = std::numbers::pi;
  const int n = 16 * turns + 1;
  Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, n);
  Handle(TColStd_HArray1OfReal) ts = new TColStd_HArray1OfReal(1, n);
  for (int k = 0; k < n; ++k) {
    const double a = 2 * kPi * k / 16;
    pts->SetValue(k + 1, gp_Pnt(radius * std::cos(a), radius * std::sin(a), pitch * a / (2 * kPi) + rise));
    ts->SetValue(k + 1, a);
  }
  GeomAPI_Interpolate interpolate(pts, ts, Standard_False, 1e-9);
  interpolate.Perform();
  return interpolate.IsDone() ? interpolate.Curve() : Handle(Geom_BSplineCurve)();
}

inline std::shared_ptr<BSurface> HelicalFlank(double root, double depth, double pitch, double rise, int turns) {
  const int spans = 8 * turns;
  NurbsSurfaceData n;
  n.u_degree = 1;
  n.v_degree = 2;
  n.n_u_vertices = 2;
  n.n_v_vertices = 2 * spans + 1;
  n.n_u_knots = 2;
  n.n_v_knots = spans + 1;
  n.u_knots = {0, 1};
  n.u_knot_mult = {2, 2};
  for (int k = 0; k <= spans; ++k) {
    n.v_knots.push_back(static_cast<double>(k) / spans);
    n.v_knot_mult.push_back(k == 0 || k == spans ? 3 : 2);
  }
  n.rational = true;
  n.vertex_dim = 4;
  const double half = std::numbers::pi / 8;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < n.n_v_vertices; ++j) {
      const double angle = half * j, w = j % 2 == 1 ? std::cos(half) : 1.0;
      const double r = (root + depth * i) / w;
      const double p[3] = {r * std::cos(angle), r * std::sin(angle), pitch * angle / (2 * std::numbers::pi) + rise * i};
      for (int k = 0; k < 3; ++k) n.vertices.push_back(p[k] * w);
      n.vertices.push_back(w);
    }
  return std::make_shared<BSurface>(n);
}

}  // namespace kivu::pk::geom::flanktest
