#include "pk/ops/PlanarMass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <mutex>
#include <utility>
#include <vector>

#include "pk/geometry/Curve.h"
#include "pk/geometry/Numeric.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::ops {

namespace {

using geom::Vec3;
using store::Tag;

// ---- Gauss-Legendre rules --------------------------------------------------------------------------

constexpr int kMaxPoints = 64;

struct Rule {
  std::vector<double> x, w;  // nodes and weights on [-1, 1]
};

// The m-point rule, found by Newton's method on the Legendre polynomials.
Rule MakeRule(int m) {
  Rule r;
  r.x.resize(m);
  r.w.resize(m);
  // P_m(z) by the three-term recurrence, and its derivative from P_m and P_(m-1).
  auto legendre = [m](double z, double& p, double& dp) {
    double p0 = 1.0, p1 = z;
    for (int k = 2; k <= m; ++k) {
      const double p2 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p0) / k;
      p0 = p1;
      p1 = p2;
    }
    p = p1;
    dp = m * (z * p1 - p0) / (z * z - 1.0);
  };
  for (int i = 0; i < (m + 1) / 2; ++i) {
    double z = std::cos(geom::kPi * (i + 0.75) / (m + 0.5));
    double p = 0.0, dp = 1.0;
    for (int it = 0; it < 100; ++it) {
      legendre(z, p, dp);
      const double dz = p / dp;
      z -= dz;
      if (std::fabs(dz) < 1e-16) break;
    }
    legendre(z, p, dp);
    const double w = 2.0 / ((1.0 - z * z) * dp * dp);
    r.x[i] = -z;
    r.x[m - 1 - i] = z;
    r.w[i] = r.w[m - 1 - i] = w;
  }
  if (m % 2 == 1) r.x[m / 2] = 0.0;
  return r;
}

// The n-point rule for n clamped to 1..kMaxPoints. Each rule is found the first time it is asked
// for: a run uses a few of them (two points along lines, a few more along B-curves), and finding all
// of them, most of them never used, took a noticeable part of a short command's time.
const Rule& GaussRule(int n) {
  static std::array<Rule, kMaxPoints + 1> rules;
  static std::array<std::once_flag, kMaxPoints + 1> made;
  const int m = std::clamp(n, 1, kMaxPoints);
  std::call_once(made[m], [m] { rules[m] = MakeRule(m); });
  return rules[m];
}

// ---- Green's theorem in the plane's frame ----------------------------------------------------------
// With (s, t) the coordinates in the plane about the frame's origin, each moment over the face is the
// loop integral of F dt with dF/ds the moment's integrand: area s, first moments s^2/2 and s t,
// second moments s^3/3, s t^2 and s^2 t/2.
struct Green {
  double a = 0, s = 0, t = 0, ss = 0, tt = 0, st = 0;
  void Add(const Green& o, double f = 1.0) {
    a += f * o.a, s += f * o.s, t += f * o.t, ss += f * o.ss, tt += f * o.tt, st += f * o.st;
  }
  void Sample(double u, double v, double dv, double w) {
    const double q = w * dv;
    a += q * u;
    s += q * u * u / 2;
    t += q * u * v;
    ss += q * u * u * u / 3;
    tt += q * u * v * v;
    st += q * u * u * v / 2;
  }
};

struct Frame {
  Vec3 o, x, y;  // origin and orthonormal axes of the plane
  double S(const Vec3& p) const { return Dot(p - o, x); }
  double T(const Vec3& p) const { return Dot(p - o, y); }
};

// The rule applied to one piece [a, b] of a curve; `scale` bounds the moments' integrands there (for
// the comparison of a piece with its halves). False when the curve cannot be evaluated.
bool RulePiece(const geom::Curve& c, const Frame& fr, double a, double b, int n, Green& g, double& reach,
               double& chord) {
  const Rule& r = GaussRule(n);
  const double m = 0.5 * (a + b), h = 0.5 * (b - a);
  Vec3 d[2];
  for (int i = 0; i < n; ++i) {
    if (!c.Eval(m + h * r.x[i], 1, d)) return false;
    const double u = fr.S(d[0]), v = fr.T(d[0]);
    const double du = Dot(d[1], fr.x), dv = Dot(d[1], fr.y);
    g.Sample(u, v, dv * h, r.w[i]);
    reach = std::max({reach, std::fabs(u), std::fabs(v)});
    chord += r.w[i] * h * std::hypot(du, dv);
  }
  return std::isfinite(g.a) && std::isfinite(g.ss) && std::isfinite(g.tt) && std::isfinite(g.st);
}

// Whether two estimates of a piece's moments agree to well within the accuracy asked of the whole.
bool Agree(const Green& p, const Green& q, double reach, double chord) {
  const double tol = 1e-12 * chord;
  const double r = std::max(reach, 1e-300);
  return std::fabs(p.a - q.a) <= tol * r && std::fabs(p.s - q.s) <= tol * r * r &&
         std::fabs(p.t - q.t) <= tol * r * r && std::fabs(p.ss - q.ss) <= tol * r * r * r &&
         std::fabs(p.tt - q.tt) <= tol * r * r * r && std::fabs(p.st - q.st) <= tol * r * r * r;
}

// The moments along [a, b] of a smooth piece of a curve: the n-point rule, checked against the rule on
// the two halves and refined where they differ. False when it does not settle.
bool SmoothPiece(const geom::Curve& c, const Frame& fr, double a, double b, int n, int depth, Green& g) {
  Green whole, left, right;
  double reach = 0, chord = 0, unused = 0;
  if (!RulePiece(c, fr, a, b, n, whole, reach, chord)) return false;
  const double m = 0.5 * (a + b);
  if (!RulePiece(c, fr, a, m, n, left, reach, unused) || !RulePiece(c, fr, m, b, n, right, reach, unused))
    return false;
  Green halves = left;
  halves.Add(right);
  if (Agree(whole, halves, reach, chord)) {
    g.Add(halves);
    return true;
  }
  if (depth >= 10) return false;
  return SmoothPiece(c, fr, a, m, n, depth + 1, g) && SmoothPiece(c, fr, m, b, n, depth + 1, g);
}

// ---- Conics in closed form -------------------------------------------------------------------------
// A trigonometric polynomial of degree up to 4 as its complex Fourier coefficients c[k + 4].
using Trig = std::array<std::complex<double>, 9>;

Trig Affine(double c0, double ccos, double csin) {
  Trig p{};
  p[4] = c0;
  p[5] = std::complex<double>(0.5 * ccos, -0.5 * csin);
  p[3] = std::complex<double>(0.5 * ccos, 0.5 * csin);
  return p;
}

Trig Times(const Trig& p, const Trig& q) {
  Trig r{};
  for (int i = 0; i < 9; ++i) {
    if (p[i] == 0.0) continue;
    for (int j = 0; j < 9; ++j) {
      const int k = i + j - 4;
      if (k >= 0 && k < 9) r[k] += p[i] * q[j];
    }
  }
  return r;
}

// The integral of p from a to b.
double Integral(const Trig& p, double a, double b) {
  const double mid = 0.5 * (a + b), h = 0.5 * (b - a);
  std::complex<double> sum = p[4] * (b - a);
  for (int k = -4; k <= 4; ++k) {
    if (k == 0) continue;
    sum += p[k + 4] * std::polar(2.0 * std::sin(k * h) / k, k * mid);
  }
  return sum.real();
}

// C + A cos t + B sin t over [a, b].
Green ConicPiece(const Frame& fr, const Vec3& c, const Vec3& A, const Vec3& B, double a, double b) {
  const Trig u = Affine(fr.S(c), Dot(A, fr.x), Dot(B, fr.x));
  const Trig v = Affine(fr.T(c), Dot(A, fr.y), Dot(B, fr.y));
  const Trig dv = Affine(0.0, Dot(B, fr.y), -Dot(A, fr.y));
  const Trig u_dv = Times(u, dv);
  const Trig uu_dv = Times(u, u_dv);
  const Trig uv_dv = Times(v, u_dv);
  Green g;
  g.a = Integral(u_dv, a, b);
  g.s = Integral(uu_dv, a, b) / 2;
  g.t = Integral(uv_dv, a, b);
  g.ss = Integral(Times(u, uu_dv), a, b) / 3;
  g.tt = Integral(Times(v, uv_dv), a, b);
  g.st = Integral(Times(v, uu_dv), a, b) / 2;
  return g;
}

// ---- Curves ----------------------------------------------------------------------------------------

// The curve that gives a curve its points: a trimmed curve runs on its basis at the same parameters.
const geom::Curve* Carrier(const geom::Curve* c) {
  for (int k = 0; c && c->Kind() == geom::CurveKind::Trimmed && k < 16; ++k)
    c = static_cast<const geom::TrimmedCurve*>(c)->Data().basis_curve.get();
  return c;
}

// The carrier of a fin's curve use, with the use in `use`; null when the fin has no use of a curve
// or its interval is not a finite, ordered one.
const geom::Curve* FinCarrier(const store::Session& s, const store::Fin& fin, geom::CurveUse& use) {
  if (!geom::FinCurveUse(s, fin, use) || !use.geom) return nullptr;
  const double lo = use.interval.low, hi = use.interval.high;
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo <= hi)) return nullptr;
  return Carrier(use.geom.get());
}

// The B-curve's knots strictly inside (a, b), repeated by whole periods for a periodic curve.
std::vector<double> KnotsInside(const geom::BCurve& b, double lo, double hi) {
  std::vector<double> cuts;
  const geom::ParamInfo pi = b.Param();
  const std::vector<double>& knots = b.ExpandedKnots();
  const double P = pi.periodic ? pi.range.Length() : 0.0;
  const double eps = 1e-12 * std::max(1.0, hi - lo);
  int k0 = 0, k1 = 0;
  if (P > 0) {
    k0 = static_cast<int>(std::floor((lo - pi.range.high) / P)) - 1;
    k1 = static_cast<int>(std::ceil((hi - pi.range.low) / P)) + 1;
    if (k1 - k0 > 64) return cuts;
  }
  for (int k = k0; k <= k1; ++k)
    for (double t : knots) {
      const double x = t + k * P;
      if (x > lo + eps && x < hi - eps) cuts.push_back(x);
    }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end(), [&](double x, double y) { return y - x <= eps; }), cuts.end());
  return cuts;
}

// The moments of one fin's curve use, in the fin's direction. False for curves not measured here.
bool AddUse(const geom::CurveUse& use, const Frame& fr, Green& g) {
  const geom::Curve* c = Carrier(use.geom.get());
  if (!c) return false;
  const double lo = use.interval.low, hi = use.interval.high;
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo <= hi)) return false;
  Green piece;
  switch (c->Kind()) {
    case geom::CurveKind::Line: {
      // The integrands are cubic along a line: the two-point rule is exact.
      double reach = 0, chord = 0;
      if (!RulePiece(*c, fr, lo, hi, 2, piece, reach, chord)) return false;
      break;
    }
    case geom::CurveKind::Circle: {
      const geom::CircleData& d = static_cast<const geom::Circle*>(c)->Data();
      const Vec3 x = Normalized(d.x_axis), y = Normalized(Cross(d.normal, d.x_axis));
      piece = ConicPiece(fr, d.centre, x * d.radius, y * d.radius, lo, hi);
      break;
    }
    case geom::CurveKind::Ellipse: {
      const geom::EllipseData& d = static_cast<const geom::Ellipse*>(c)->Data();
      const Vec3 x = Normalized(d.x_axis), y = Normalized(Cross(d.normal, d.x_axis));
      piece = ConicPiece(fr, d.centre, x * d.major_radius, y * d.minor_radius, lo, hi);
      break;
    }
    case geom::CurveKind::BCurve: {
      const auto& b = static_cast<const geom::BCurve&>(*c);
      if (!b.IsValid() || b.Dimension() != 3) return false;
      // Along a polynomial span of degree p the integrands are polynomials of degree 4p - 1 at most,
      // which the 2p-point rule integrates exactly; rational spans take more points and are refined
      // until they settle.
      const int p = std::max(1, b.Nurbs().degree);
      const int n = b.Nurbs().rational ? std::max(2 * p + 4, 10) : 2 * p;
      std::vector<double> cuts = KnotsInside(b, lo, hi);
      cuts.insert(cuts.begin(), lo);
      cuts.push_back(hi);
      for (size_t i = 0; i + 1 < cuts.size(); ++i)
        if (!SmoothPiece(*c, fr, cuts[i], cuts[i + 1], n, 0, piece)) return false;
      break;
    }
    default:
      return false;
  }
  g.Add(piece, use.along ? 1.0 : -1.0);
  return true;
}

// ---- Loop integrals about an axis -------------------------------------------------------------------
// On a cylinder or cone the area is a loop integral of a weight times du, u the angle about the axis.
// Along a curve that is neither a line along the axis nor a circle about it (an intersection with a
// cross hole, a slanted cut) the integral is taken by Gauss-Legendre, checked against the two halves
// and refined where they differ, as for planar faces.

struct AxisFrame {
  Vec3 o, a;  // a point of the axis and its unit direction
};

// The sums of one piece: the weight times du, du itself, and the integral of their sizes (for the
// comparison of a piece with its halves); `vlo` and `vhi` bound the heights along the axis reached.
struct TurnSums {
  double weighted = 0, turn = 0, size = 0, vlo = HUGE_VAL, vhi = -HUGE_VAL;
  void Add(const TurnSums& o) {
    weighted += o.weighted, turn += o.turn, size += o.size;
    vlo = std::min(vlo, o.vlo), vhi = std::max(vhi, o.vhi);
  }
};

// The weight of the loop integral at height v along the axis and distance rho from it.
using TurnWeight = double (*)(double v, double rho, double base);

bool TurnRule(const geom::Curve& c, const AxisFrame& f, TurnWeight weight, double base, double scale, double a,
              double b, int n, TurnSums& s) {
  const Rule& r = GaussRule(n);
  const double m = 0.5 * (a + b), h = 0.5 * (b - a);
  Vec3 d[2];
  for (int i = 0; i < n; ++i) {
    if (!c.Eval(m + h * r.x[i], 1, d)) return false;
    const Vec3 p = d[0] - f.o;
    const double v = Dot(p, f.a);
    const Vec3 q = p - f.a * v, dq = d[1] - f.a * Dot(d[1], f.a);
    const double rho2 = Dot(q, q);
    if (!(rho2 > 0.0)) return false;
    const double du = Dot(f.a, Cross(q, dq)) / rho2 * h * r.w[i];
    const double w = weight(v, std::sqrt(rho2), base);
    s.weighted += w * du;
    s.turn += du;
    s.size += (std::fabs(w) + scale) * std::fabs(du);
    s.vlo = std::min(s.vlo, v), s.vhi = std::max(s.vhi, v);
  }
  return std::isfinite(s.weighted) && std::isfinite(s.turn);
}

// The sums along [a, b]: the rule against the rule on the two halves, refined where they differ by
// more than the piece's share (`tol` per unit of parameter) of the accuracy asked of the whole curve.
bool TurnPiece(const geom::Curve& c, const AxisFrame& f, TurnWeight weight, double base, double scale, double a,
               double b, int n, double tol, int depth, TurnSums& s) {
  TurnSums whole, left, right;
  const double m = 0.5 * (a + b);
  if (!TurnRule(c, f, weight, base, scale, a, b, n, whole) || !TurnRule(c, f, weight, base, scale, a, m, n, left) ||
      !TurnRule(c, f, weight, base, scale, m, b, n, right))
    return false;
  left.Add(right);
  const double share = tol * (b - a);
  if (std::fabs(whole.weighted - left.weighted) <= share && std::fabs(whole.turn - left.turn) * scale <= share) {
    s.Add(left);
    return true;
  }
  if (depth >= 20) return false;
  return TurnPiece(c, f, weight, base, scale, a, m, n, tol, depth + 1, s) &&
         TurnPiece(c, f, weight, base, scale, m, b, n, tol, depth + 1, s);
}

// The sums along a curve use in the fin's direction: per knot span on B-curves, else over the whole
// use. False when a piece does not settle or the curve cannot be evaluated.
bool TurnAlong(const geom::Curve& c, const geom::CurveUse& use, const AxisFrame& f, TurnWeight weight, double base,
               double scale, TurnSums& s) {
  const double lo = use.interval.low, hi = use.interval.high;
  std::vector<double> cuts;
  int n = 16;
  if (c.Kind() == geom::CurveKind::BCurve) {
    const auto& bc = static_cast<const geom::BCurve&>(c);
    if (!bc.IsValid() || bc.Dimension() != 3) return false;
    n = std::max(2 * std::max(1, bc.Nurbs().degree) + 4, 10);
    cuts = KnotsInside(bc, lo, hi);
  }
  cuts.insert(cuts.begin(), lo);
  cuts.push_back(hi);
  // The accuracy asked is a part in 1e12 of the sizes of the integrands over the whole use, as the
  // rule first finds them span by span.
  TurnSums rough;
  for (size_t i = 0; i + 1 < cuts.size(); ++i)
    if (cuts[i + 1] > cuts[i] && !TurnRule(c, f, weight, base, scale, cuts[i], cuts[i + 1], n, rough)) return false;
  if (!(hi > lo)) return true;
  const double tol = 1e-12 * rough.size / (hi - lo);
  TurnSums piece;
  for (size_t i = 0; i + 1 < cuts.size(); ++i)
    if (cuts[i + 1] > cuts[i] && !TurnPiece(c, f, weight, base, scale, cuts[i], cuts[i + 1], n, tol, 0, piece))
      return false;
  const double sense = use.along ? 1.0 : -1.0;
  piece.weighted *= sense;
  piece.turn *= sense;
  s.Add(piece);
  return true;
}

}  // namespace

bool PlanarFaceMoments(const store::Session& s, const store::Face& f, RegionMoments& m) {
  const geom::SurfacePtr surf = geom::SurfaceOfTag(s, f.surface);
  if (!surf || surf->Kind() != geom::SurfaceKind::Plane || f.loops.empty()) return false;
  const geom::PlaneData& pd = static_cast<const geom::Plane&>(*surf).Data();
  const Vec3 n = Normalized(pd.normal);
  Vec3 x = Normalized(pd.x_axis - n * Dot(pd.x_axis, n));
  if (Norm(n) == 0.0 || Norm(x) == 0.0) return false;
  Frame fr{pd.pvec, x, Cross(n, x)};
  std::vector<geom::CurveUse> uses;
  for (Tag l : f.loops)
    for (Tag fin : store::LoopFins(s, l)) {
      const store::Fin* fr_rec = s.Get<store::Fin>(fin);
      if (!fr_rec) return false;
      if (!fr_rec->edge) continue;  // an isolated vertex bounds no area
      // Tolerant edges reach OCCT as curves fitted through their fins' curves: those stay with OCCT.
      const store::Edge* e = s.Get<store::Edge>(fr_rec->edge);
      if (!e || !e->curve || fr_rec->curve) return false;
      geom::CurveUse use;
      if (!geom::FinCurveUse(s, *fr_rec, use) || !use.geom) return false;
      uses.push_back(std::move(use));
    }
  if (uses.empty()) return false;
  // The moments are taken about a point on the boundary, so that a face far from the plane's own
  // point keeps its digits.
  Vec3 start[1];
  if (!uses.front().geom->Eval(uses.front().along ? uses.front().interval.low : uses.front().interval.high, 0,
                               start))
    return false;
  fr.o = start[0] - n * Dot(start[0] - pd.pvec, n);
  Green g;
  for (const geom::CurveUse& use : uses)
    if (!AddUse(use, fr, g)) return false;
  // The loops run one way round the face seen along the plane's normal; which way does not matter.
  if (g.a < 0) {
    Green flipped;
    flipped.Add(g, -1.0);
    g = flipped;
  }
  if (!(g.a > 0.0) || !std::isfinite(g.a)) return false;
  m.origin = fr.o;
  m.amount = g.a;
  m.first = fr.x * g.s + fr.y * g.t;
  const Vec3& X = fr.x;
  const Vec3& Y = fr.y;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      m.second[i][j] = g.ss * X[i] * X[j] + g.tt * Y[i] * Y[j] + g.st * (X[i] * Y[j] + Y[i] * X[j]);
  return true;
}

bool CylinderFaceArea(const store::Session& s, const store::Face& f, double& area) {
  const geom::SurfacePtr surf = geom::SurfaceOfTag(s, f.surface);
  if (!surf || surf->Kind() != geom::SurfaceKind::Cylinder || f.loops.empty()) return false;
  const geom::CylinderData& cd = static_cast<const geom::Cylinder&>(*surf).Data();
  const Vec3 axis = Normalized(cd.axis);
  const double r = std::fabs(cd.radius);
  if (Norm(axis) == 0.0 || !(r > 0.0)) return false;
  constexpr double kTol = 1e-9;
  // In the parameters (u, v) = (angle, height along the axis) the area is the loop integral of -v du:
  // lines along the axis keep u and add nothing, a circle about the axis at height v adds -v times the
  // angle it turns through about the axis, and any other curve adds its integral, taken numerically.
  double sum = 0.0, base = 0.0;
  bool any = false, based = false;
  std::vector<std::pair<const geom::Curve*, geom::CurveUse>> others;
  for (Tag l : f.loops)
    for (Tag fin : store::LoopFins(s, l)) {
      const store::Fin* fr = s.Get<store::Fin>(fin);
      if (!fr) return false;
      if (!fr->edge) continue;
      const store::Edge* e = s.Get<store::Edge>(fr->edge);
      if (!e || !e->curve || fr->curve) return false;
      geom::CurveUse use;
      const geom::Curve* c = FinCarrier(s, *fr, use);
      if (!c) return false;
      const double lo = use.interval.low, hi = use.interval.high;
      any = true;
      if (c->Kind() == geom::CurveKind::Line &&
          Norm(Cross(Normalized(static_cast<const geom::Line*>(c)->Data().direction), axis)) <= kTol)
        continue;
      if (c->Kind() != geom::CurveKind::Circle) {
        others.emplace_back(c, std::move(use));
        continue;
      }
      const geom::CircleData& d = static_cast<const geom::Circle*>(c)->Data();
      const Vec3 n = Normalized(d.normal);
      const Vec3 off = d.centre - cd.pvec;
      const double v = Dot(off, axis);
      if (Norm(Cross(n, axis)) > kTol || Norm(off - axis * v) > kTol * r || std::fabs(std::fabs(d.radius) - r) > kTol * r) {
        others.emplace_back(c, std::move(use));
        continue;
      }
      const double turn = (hi - lo) * (Dot(n, axis) > 0 ? 1.0 : -1.0) * (use.along ? 1.0 : -1.0);
      // Heights are taken from the first circle's: the loops of a face on a cylinder turn through no
      // angle in all, so the sum is the same, without the digits an axis point far away would cost.
      if (!based) base = v, based = true;
      sum -= (v - base) * turn;
    }
  const AxisFrame frame{cd.pvec, axis};
  for (const auto& [c, use] : others) {
    if (!based) {
      Vec3 at[1];
      if (!c->Eval(use.interval.low, 0, at)) return false;
      base = Dot(at[0] - cd.pvec, axis), based = true;
    }
    TurnSums t;
    const TurnWeight height = [](double v, double, double b) { return -(v - b); };
    if (!TurnAlong(*c, use, frame, height, base, r, t)) return false;
    sum += t.weighted;
  }
  area = r * std::fabs(sum);
  return any && std::isfinite(area) && area > 0.0;
}

bool ConeFaceArea(const store::Session& s, const store::Face& f, double& area) {
  const geom::SurfacePtr surf = geom::SurfaceOfTag(s, f.surface);
  if (!surf || surf->Kind() != geom::SurfaceKind::Cone || f.loops.empty()) return false;
  const geom::ConeData& cd = static_cast<const geom::Cone&>(*surf).Data();
  const Vec3 axis = Normalized(cd.axis);
  const double sn = std::fabs(cd.sin_half_angle), cs = std::fabs(cd.cos_half_angle);
  // A cone that is nearly a cylinder would lose the digits of its area in the difference of squared
  // radii below: it goes to OCCT.
  if (Norm(axis) == 0.0 || !(sn >= 1e-3) || !(cs > 0.0)) return false;
  const double tan = cd.sin_half_angle / cd.cos_half_angle;
  const double apex = -cd.radius / tan;  // the apex's height along the axis from the cone's point
  const Vec3 tip = cd.pvec + axis * apex;
  constexpr double kTol = 1e-9;
  // A point at distance rho from the axis lies rho / sin(a) from the apex along the cone, so in the
  // parameters (u, rho) = (angle about the axis, distance from it) the area element is
  // rho / sin(a) du drho, whose loop integral is -rho^2 / (2 sin(a)) du: lines (the cone's generators)
  // keep u and add nothing, a circle about the axis adds -rho^2 / (2 sin(a)) times the angle it turns
  // through, the apex, where rho is 0, adds nothing either, and any other curve adds its integral,
  // taken numerically.
  double sum = 0.0, turned = 0.0, base = 0.0;
  bool any = false, based = false;
  int side = 0;
  std::vector<std::pair<const geom::Curve*, geom::CurveUse>> others;
  for (Tag l : f.loops)
    for (Tag fin : store::LoopFins(s, l)) {
      const store::Fin* fr = s.Get<store::Fin>(fin);
      if (!fr) return false;
      if (!fr->edge) continue;
      const store::Edge* e = s.Get<store::Edge>(fr->edge);
      if (!e || fr->curve) return false;
      if (!e->curve) {
        // The apex, as an edge without a curve from a vertex to itself, adds nothing.
        Vec3 at;
        if (e->start == 0 || e->start != e->end || !geom::VertexPosition(s, e->start, at) ||
            Norm(at - tip) > 1e-6 * std::max(1.0, std::fabs(cd.radius)))
          return false;
        continue;
      }
      geom::CurveUse use;
      const geom::Curve* c = FinCarrier(s, *fr, use);
      if (!c) return false;
      const double lo = use.interval.low, hi = use.interval.high;
      any = true;
      if (c->Kind() == geom::CurveKind::Line &&
          std::fabs(std::fabs(Dot(Normalized(static_cast<const geom::Line*>(c)->Data().direction), axis)) - cs) <= kTol)
        continue;
      if (c->Kind() != geom::CurveKind::Circle) {
        others.emplace_back(c, std::move(use));
        continue;
      }
      const geom::CircleData& d = static_cast<const geom::Circle*>(c)->Data();
      const Vec3 n = Normalized(d.normal);
      const Vec3 off = d.centre - cd.pvec;
      const double v = Dot(off, axis);
      const double rho = std::fabs(d.radius);
      const double scale = std::max(rho, std::fabs(cd.radius));
      if (!(rho > 0.0) || Norm(Cross(n, axis)) > kTol || Norm(off - axis * v) > kTol * scale ||
          std::fabs(rho - std::fabs(cd.radius + v * tan)) > kTol * scale) {
        others.emplace_back(c, std::move(use));
        continue;
      }
      // All of the face on one nappe of the cone.
      const int here = v > apex ? 1 : -1;
      if (side != 0 && here != side) return false;
      side = here;
      const double turn = (hi - lo) * (Dot(n, axis) > 0 ? 1.0 : -1.0) * (use.along ? 1.0 : -1.0);
      // Squared radii are taken less the first circle's, which keeps the digits of a narrow frustum;
      // the first circle's part comes back for the turns that do not cancel (a face round the apex).
      if (!based) base = rho, based = true;
      sum -= (rho - base) * (rho + base) * turn;
      turned += turn;
    }
  const AxisFrame frame{cd.pvec, axis};
  for (const auto& [c, use] : others) {
    if (!based) {
      Vec3 at[1];
      if (!c->Eval(use.interval.low, 0, at)) return false;
      const Vec3 p = at[0] - cd.pvec;
      base = Norm(p - axis * Dot(p, axis)), based = true;
    }
    TurnSums t;
    const TurnWeight squares = [](double, double rho, double b) { return (rho - b) * (rho + b); };
    if (!TurnAlong(*c, use, frame, squares, base, std::max(base * base, 1e-300), t)) return false;
    const int here = t.vlo > apex ? 1 : t.vhi < apex ? -1 : 0;
    if (here == 0 || (side != 0 && here != side)) return false;
    side = here;
    sum -= t.weighted;
    turned += t.turn;
  }
  sum -= base * base * turned;
  area = std::fabs(sum) / (2.0 * sn);
  return any && std::isfinite(area) && area > 0.0;
}

bool ExactEdgeLength(const store::Session& s, const store::Edge& e, double& length) {
  if (!e.curve) return false;
  geom::CurveUse use;
  if (!geom::EdgeCurveUse(s, e, use) || !use.geom) return false;
  const geom::Curve* c = Carrier(use.geom.get());
  if (!c) return false;
  const double lo = use.interval.low, hi = use.interval.high;
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo <= hi)) return false;
  switch (c->Kind()) {
    case geom::CurveKind::Line:
      length = Norm(static_cast<const geom::Line*>(c)->Data().direction) * (hi - lo);
      return true;
    case geom::CurveKind::Circle:
      length = std::fabs(static_cast<const geom::Circle*>(c)->Data().radius) * (hi - lo);
      return true;
    case geom::CurveKind::Ellipse:
    case geom::CurveKind::BCurve:
      if (c->Kind() == geom::CurveKind::BCurve && !static_cast<const geom::BCurve*>(c)->IsValid()) return false;
      return geom::CurveLength(*c, lo, hi, length) && std::isfinite(length);
    default:
      return false;
  }
}

}  // namespace kivu::pk::ops
