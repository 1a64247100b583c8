#include "pk/ops/Iso.h"

#include <algorithm>
#include <cmath>

#include "pk/geometry/Numeric.h"
#include "pk/geometry/Nurbs.h"
#include "pk/ops/OpsCommon.h"

namespace kivu::pk::ops {

using namespace geom;

namespace {

Vec3 Radial(const Vec3& x, const Vec3& y, double a) { return x * std::cos(a) + y * std::sin(a); }

std::shared_ptr<const Curve> MakeLine(const Vec3& p, const Vec3& d) {
  const Vec3 u = Normalized(d);
  if (!(Norm(u) > 0.5)) return nullptr;
  return std::make_shared<Line>(LineData{p, u});
}

std::shared_ptr<const Curve> MakeCircle(const Vec3& c, const Vec3& n, const Vec3& x, double r) {
  return std::make_shared<Circle>(CircleData{c, Normalized(n), Normalized(x), r});
}

// The control points of the B-surface's isoparametric curve: a combination of the rows (dir 0,
// constant u) or columns (dir 1, constant v) of the homogeneous vertex net with the basis functions at
// the fixed parameter.
std::shared_ptr<const Curve> BSurfaceIso(const BSurface& s, int dir, double value) {
  const NurbsSurfaceData& n = s.Nurbs();
  const bool fix_u = dir == 0;
  const int degree = fix_u ? n.u_degree : n.v_degree;
  const int n_fixed = fix_u ? n.n_u_vertices : n.n_v_vertices;
  const int n_run = fix_u ? n.n_v_vertices : n.n_u_vertices;
  const std::vector<double>& knots = fix_u ? s.ExpandedUKnots() : s.ExpandedVKnots();
  const int span = nurbs::FindSpan(knots, degree, n_fixed, value);
  std::vector<double> basis;
  nurbs::BasisDerivs(knots, span, degree, value, 0, basis);
  const int dim = n.vertex_dim;
  NurbsCurveData c;
  c.degree = fix_u ? n.v_degree : n.u_degree;
  c.n_vertices = n_run;
  c.vertex_dim = dim;
  c.rational = n.rational;
  c.periodic = fix_u ? n.v_periodic : n.u_periodic;
  c.closed = fix_u ? n.v_closed : n.u_closed;
  c.knot_type = fix_u ? n.v_knot_type : n.u_knot_type;
  c.n_knots = fix_u ? n.n_v_knots : n.n_u_knots;
  const auto& kn = fix_u ? n.v_knots : n.u_knots;
  const auto& km = fix_u ? n.v_knot_mult : n.u_knot_mult;
  c.knots.assign(kn.begin(), kn.begin() + c.n_knots);
  c.knot_mult.assign(km.begin(), km.begin() + c.n_knots);
  c.vertices.assign(static_cast<size_t>(n_run) * dim, 0.0);
  for (int r = 0; r < n_run; ++r)
    for (int k = 0; k <= degree; ++k) {
      const int f = span - degree + k;
      const int idx = fix_u ? s.VertexIndex(f, r) : s.VertexIndex(r, f);
      for (int d = 0; d < dim; ++d)
        c.vertices[static_cast<size_t>(r) * dim + d] += basis[k] * n.vertices[static_cast<size_t>(idx) * dim + d];
    }
  auto b = std::make_shared<BCurve>(std::move(c));
  if (!b->IsValid()) return nullptr;
  return b;
}

// Whether every sample of the curve over its search window lies at one point.
bool Collapses(const Curve& c) {
  const Interval w = SearchWindow(c.Param());
  Vec3 first, p;
  for (int i = 0; i <= 8; ++i) {
    const double t = w.low + (w.high - w.low) * i / 8.0;
    if (!c.Eval(t, 0, &p)) return false;
    if (i == 0) first = p;
    else if (Distance(first, p) > 10.0 * Precision()) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<const BCurve> StraightUvCurve(const Vec2& a, const Vec2& b, double t0, double t1) {
  NurbsCurveData n;
  n.degree = 1;
  n.n_vertices = 2;
  n.vertex_dim = 2;
  n.n_knots = 2;
  n.vertices = {a.u, a.v, b.u, b.v};
  n.knots = {t0, t1};
  n.knot_mult = {2, 2};
  auto c = std::make_shared<BCurve>(std::move(n));
  return c->IsValid() ? c : nullptr;
}

IsoStatus MakeIsoCurve(const std::shared_ptr<const Surface>& sp, int dir, double value, IsoCurve& out) {
  if (!sp || !sp->IsEvaluable() || !std::isfinite(value)) return IsoStatus::Failed;
  const Surface& s = *sp;
  const SurfaceParamInfo pi = s.Param();
  const ParamInfo& fixed = dir == 0 ? pi.u : pi.v;
  const ParamInfo& running = dir == 0 ? pi.v : pi.u;
  const double tol = 1e-9 * std::max(1.0, std::fabs(value));
  if (fixed.periodic) {
    value = WrapPeriodic(value, fixed.range.low, fixed.range.Length());
  } else {
    if (value < fixed.range.low - tol || value > fixed.range.high + tol) return IsoStatus::BadParameter;
    value = std::clamp(value, fixed.range.low, fixed.range.high);
  }
  // Ends where the surface collapses to a point.
  const bool at_low = std::isfinite(fixed.range.low) && std::fabs(value - fixed.range.low) <= tol;
  const bool at_high = std::isfinite(fixed.range.high) && std::fabs(value - fixed.range.high) <= tol;
  if ((at_low && fixed.bound[0] == BoundKind::Degenerate) || (at_high && fixed.bound[1] == BoundKind::Degenerate))
    return IsoStatus::Degenerate;

  out = IsoCurve{};
  std::shared_ptr<const Curve> c;
  switch (s.Kind()) {
    case SurfaceKind::Plane: {
      const auto& d = static_cast<const Plane&>(s).Data();
      const Vec3 x = Normalized(d.x_axis), y = Cross(Normalized(d.normal), x);
      c = dir == 0 ? MakeLine(d.pvec + x * value, y) : MakeLine(d.pvec + y * value, x);
      break;
    }
    case SurfaceKind::Cylinder: {
      const auto& d = static_cast<const Cylinder&>(s).Data();
      const Vec3 a = Normalized(d.axis), x = Normalized(d.x_axis), y = Cross(a, x);
      if (dir == 0) c = MakeLine(d.pvec + Radial(x, y, value) * d.radius, a);
      else c = MakeCircle(d.pvec + a * value, a, x, d.radius);
      break;
    }
    case SurfaceKind::Cone: {
      const auto& d = static_cast<const Cone&>(s).Data();
      const Vec3 a = Normalized(d.axis), x = Normalized(d.x_axis), y = Cross(a, x);
      const double t = d.cos_half_angle != 0.0 ? d.sin_half_angle / d.cos_half_angle : 0.0;
      if (dir == 0) {
        const Vec3 e = Radial(x, y, value);
        c = MakeLine(d.pvec + e * d.radius, e * t + a);
      } else {
        const double rho = d.radius + value * t;
        if (std::fabs(rho) <= Precision()) return IsoStatus::Degenerate;
        if (rho < 0.0) return IsoStatus::BadParameter;
        c = MakeCircle(d.pvec + a * value, a, x, rho);
      }
      break;
    }
    case SurfaceKind::Sphere: {
      const auto& d = static_cast<const Sphere&>(s).Data();
      const Vec3 a = Normalized(d.axis), x = Normalized(d.x_axis), y = Cross(a, x);
      if (dir == 0) {
        const Vec3 e = Radial(x, y, value);
        c = MakeCircle(d.centre, Cross(e, a), e, d.radius);
      } else {
        const double rho = d.radius * std::cos(value);
        if (std::fabs(rho) <= Precision()) return IsoStatus::Degenerate;
        c = MakeCircle(d.centre + a * (d.radius * std::sin(value)), a, x, rho);
      }
      break;
    }
    case SurfaceKind::Torus: {
      const auto& d = static_cast<const Torus&>(s).Data();
      const Vec3 a = Normalized(d.axis), x = Normalized(d.x_axis), y = Cross(a, x);
      if (dir == 0) {
        const Vec3 e = Radial(x, y, value);
        c = MakeCircle(d.centre + e * d.major_radius, Cross(e, a), e, d.minor_radius);
      } else {
        const double rho = d.major_radius + d.minor_radius * std::cos(value);
        if (std::fabs(rho) <= Precision()) return IsoStatus::Degenerate;
        if (rho < 0.0) return IsoStatus::Failed;
        c = MakeCircle(d.centre + a * (d.minor_radius * std::sin(value)), a, x, rho);
      }
      break;
    }
    case SurfaceKind::BSurface:
      c = BSurfaceIso(static_cast<const BSurface&>(s), dir, value);
      break;
    default: {
      // A curve on the surface along the straight parameter line.
      const Interval w = SearchWindow(running);
      const Vec2 a = dir == 0 ? Vec2{value, w.low} : Vec2{w.low, value};
      const Vec2 b = dir == 0 ? Vec2{value, w.high} : Vec2{w.high, value};
      auto uv = StraightUvCurve(a, b, w.low, w.high);
      if (!uv) return IsoStatus::Failed;
      c = std::make_shared<SPCurve>(SPCurveData{sp, uv, nullptr, std::nullopt});
      out.on_surface = true;
      break;
    }
  }
  if (!c) return IsoStatus::Failed;
  if (Collapses(*c)) return IsoStatus::Degenerate;
  out.curve = std::move(c);
  return IsoStatus::Ok;
}

}  // namespace kivu::pk::ops
