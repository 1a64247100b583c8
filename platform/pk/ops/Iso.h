// Isoparametric curves of surfaces: the curve of constant u (v running) or of constant v (u running),
// exact for every surface type: lines and circles on the analytic surfaces, B-curves on B-surfaces,
// and curves on the surface (SP-curves along a straight parameter line) elsewhere.
#pragma once

#include <memory>

#include "pk/geometry/Curve.h"
#include "pk/geometry/Surface.h"
#include "pk/store/Store.h"

namespace kivu::pk::ops {

enum class IsoStatus { Ok, Degenerate, BadParameter, Failed };

struct IsoCurve {
  std::shared_ptr<const geom::Curve> curve;
  bool on_surface = false;  // an SP-curve that depends on the surface entity
};

// dir 0: constant u = value, the curve runs with v; dir 1: constant v = value, the curve runs with u.
// Parameters outside a bounded range give BadParameter; periodic ones are wrapped. A curve that
// collapses to a point (a cone's apex, a sphere's pole) gives Degenerate.
IsoStatus MakeIsoCurve(const std::shared_ptr<const geom::Surface>& s, int dir, double value, IsoCurve& out);

// A 2-D straight B-curve from a to b over the parameter interval [t0, t1], for SP-curves.
std::shared_ptr<const geom::BCurve> StraightUvCurve(const geom::Vec2& a, const geom::Vec2& b, double t0, double t1);

}  // namespace kivu::pk::ops
