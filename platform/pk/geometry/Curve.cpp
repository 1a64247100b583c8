/*
 * Evaluates, inverts and transforms the line, circle, ellipse, B-curve, SP-curve and trimmed-curve
 * records. The analytic kinds use closed formulas and a B-curve its expanded knots, while an
 * SP-curve feeds its 2-D B-curve into a surface and a trimmed curve passes the parameter to its
 * basis. Inversion takes a formula where the kind has one and a nearest-point search otherwise. A
 * transform leaves the source alone and returns a new record of the same sense, or null. The base
 * class creates its memos on first request, so a const call can still write to the record.
 */
#include "pk/geometry/Curve.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "pk/geometry/EvalMemo.h"
#include "pk/geometry/InversionMemo.h"
#include "pk/geometry/SampleMemo.h"
#include "pk/geometry/Numeric.h"
#include "pk/geometry/Nurbs.h"
#include "pk/geometry/OcctCache.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/Transform.h"

namespace kivu::pk::geom {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

ParamInfo Unbounded() {
  ParamInfo p;
  p.range = {-kInf, kInf};
  p.bound[0] = p.bound[1] = BoundKind::Infinite;
  return p;
}

// The range is one whole turn, so its length serves as the period wherever a caller needs one.
ParamInfo FullPeriod() {
  ParamInfo p;
  p.range = {0.0, kTwoPi};
  p.periodic = true;
  p.closed = true;
  return p;
}

// cos and sin of an angle, evaluated once: the derivatives of any order are the same two values with
// their signs and places changed.
struct Trig {
  double c0, s0;
  explicit Trig(double t) : c0(std::cos(t)), s0(std::sin(t)) {}
  // cos and sin differentiated k times.
  void Deriv(int k, double& c, double& s) const {
    // Adding 4 before the second remainder keeps the case in 0..3 for a negative k too. For
    // example k = 5 gives 1, the first derivative (-sin, cos), and k = -1 gives 3, the
    // antiderivative (sin, -cos).
    switch (((k % 4) + 4) % 4) {
      case 0: c = c0; s = s0; break;
      case 1: c = -s0; s = c0; break;
      case 2: c = -c0; s = -s0; break;
      default: c = s0; s = -c0; break;
    }
  }
};

}  // namespace

// Defined here rather than in the header, where the cache and memo types are only forward
// declared.
Curve::~Curve() = default;

// The object is made on the first call and then stays for the life of the curve, so the returned
// reference must not outlive the record. The other memo accessors work the same way.
OcctCurveCache& Curve::Cache() const {
  if (!cache_) cache_ = std::make_shared<OcctCurveCache>();
  return *cache_;
}

InversionMemo<double>& Curve::Inversions() const {
  if (!inversions_) inversions_ = std::make_shared<InversionMemo<double>>();
  return *inversions_;
}

// Held apart from Inversions() although the type is the same: the keys here are interval ends
// packed into a point, and in a shared memo they could be mistaken for a real point with the same
// coordinates.
InversionMemo<double>& Curve::Lengths() const {
  if (!lengths_) lengths_ = std::make_shared<InversionMemo<double>>();
  return *lengths_;
}

CurveSampleMemo& Curve::Samples() const {
  if (!samples_) samples_ = std::make_shared<CurveSampleMemo>();
  return *samples_;
}

CurveEvalMemo& Curve::Evaluations() const {
  if (!evaluations_) evaluations_ = std::make_shared<CurveEvalMemo>();
  return *evaluations_;
}

// Fallback for kinds without an inversion of their own, such as the SP-curve; it searches through
// the virtual Eval and keeps no result.
bool Curve::Parameterise(const Vec3& p, double& t) const { return NearestOnCurve(*this, p, t); }

// ---- Line ----------------------------------------------------------------------------------------

ParamInfo Line::Param() const { return Unbounded(); }

// The caller provides n + 1 entries in out. The position is linear in t, so derivatives from the
// second on are zero.
bool Line::Eval(double t, int n, Vec3* out) const {
  if (n < 0 || !std::isfinite(t)) return false;
  out[0] = d_.pvec + d_.direction * t;
  if (n >= 1) out[1] = d_.direction;
  for (int k = 2; k <= n; ++k) out[k] = {};
  return true;
}

bool Line::Parameterise(const Vec3& p, double& t) const {
  const double dd = Dot(d_.direction, d_.direction);
  // Written as a negated comparison so that a NaN direction is refused along with a zero one.
  if (!(dd > 0.0)) return false;
  // Dividing by the squared length gives the right parameter even for a direction that is not
  // unit: with direction (2,0,0) from the origin, the point (6,0,0) gives 12 / 4 = 3.
  t = Dot(p - d_.pvec, d_.direction) / dd;
  return std::isfinite(t);
}

CurvePtr Line::Transformed(const Transform& tf) const {
  const Vec3 dir = tf.ApplyVector(d_.direction);
  if (!(Norm(dir) > 0.0)) return nullptr;
  // The direction is made unit again, so a scale changes the parameterisation: under a scale of 2
  // the point at t = 3 is found at t = 6. TrimmedCurve::Transformed has to recompute its trims for
  // this reason.
  return std::make_shared<Line>(LineData{tf.Apply(d_.pvec), Normalized(dir)}, Sense());
}

// ---- Circle --------------------------------------------------------------------------------------

ParamInfo Circle::Param() const { return FullPeriod(); }

bool Circle::Eval(double t, int n, Vec3* out) const {
  if (n < 0 || !std::isfinite(t)) return false;
  const Vec3 y = Cross(d_.normal, d_.x_axis);
  const Trig trig(t);
  for (int k = 0; k <= n; ++k) {
    double c, s;
    trig.Deriv(k, c, s);
    out[k] = (d_.x_axis * c + y * s) * d_.radius;
  }
  // The centre is a constant term, so it belongs to the position alone and not to the derivatives.
  out[0] += d_.centre;
  return true;
}

bool Circle::Parameterise(const Vec3& p, double& t) const {
  const Vec3 y = Cross(d_.normal, d_.x_axis);
  const Vec3 r = p - d_.centre;
  const double a = Dot(r, d_.x_axis), b = Dot(r, y);
  // A point on the axis is equally far from the whole circle and gets 0 by convention. Otherwise
  // atan2 answers in -pi..pi and is moved into the range of Param(): a point on the -Y side gives
  // -pi/2, which becomes 3pi/2.
  t = (a == 0.0 && b == 0.0) ? 0.0 : WrapPeriodic(std::atan2(b, a), 0.0, kTwoPi);
  return true;
}

namespace {

// Maps an orthonormal frame (x, y = n x x) so that the image keeps the parameterisation.
bool MapFrame(const Transform& tf, const Vec3& n, const Vec3& x, Vec3& n2, Vec3& x2) {
  const Vec3 y = Cross(n, x);
  const Vec3 xm = Normalized(tf.ApplyVector(x)), ym = Normalized(tf.ApplyVector(y));
  // The normal is rebuilt from the mapped axes, not mapped itself, because Eval derives Y as N x
  // X. Under a mirror z -> -z, x and y stay put and so must the normal +z; mapping it would give
  // -z, flip Y and run the curve backwards.
  n2 = Normalized(Cross(xm, ym));
  x2 = xm;
  // A sound result has length 1, so 0.5 merely separates it from a collapsed frame.
  return Norm(n2) > 0.5;
}

}  // namespace

CurvePtr Circle::Transformed(const Transform& tf) const {
  // Anything but a similarity could turn the circle into an ellipse, which this record cannot
  // hold.
  if (!tf.IsSimilarity()) return nullptr;
  CircleData d = d_;
  if (!MapFrame(tf, d_.normal, d_.x_axis, d.normal, d.x_axis)) return nullptr;
  d.centre = tf.Apply(d_.centre);
  d.radius = d_.radius * tf.LengthScale();
  return std::make_shared<Circle>(d, Sense());
}

// ---- Ellipse -------------------------------------------------------------------------------------

ParamInfo Ellipse::Param() const { return FullPeriod(); }

bool Ellipse::Eval(double t, int n, Vec3* out) const {
  if (n < 0 || !std::isfinite(t)) return false;
  const Vec3 y = Cross(d_.normal, d_.x_axis);
  const Trig trig(t);
  for (int k = 0; k <= n; ++k) {
    double c, s;
    trig.Deriv(k, c, s);
    out[k] = d_.x_axis * (d_.major_radius * c) + y * (d_.minor_radius * s);
  }
  out[0] += d_.centre;
  return true;
}

bool Ellipse::Parameterise(const Vec3& p, double& t) const {
  if (!(d_.major_radius > 0.0) || !(d_.minor_radius > 0.0)) return false;
  const Vec3 y = Cross(d_.normal, d_.x_axis);
  const Vec3 r = p - d_.centre;
  // Dividing by the radii turns the ellipse into a unit circle, where the angle is the parameter.
  // With radii 2 and 1, the point at t = pi/4 is (1.414, 0.707) and becomes (0.707, 0.707), giving
  // pi/4 again; its plain polar angle would be about 26.6 degrees.
  const double a = Dot(r, d_.x_axis) / d_.major_radius, b = Dot(r, y) / d_.minor_radius;
  t = (a == 0.0 && b == 0.0) ? 0.0 : WrapPeriodic(std::atan2(b, a), 0.0, kTwoPi);
  // The angle formula is exact on the ellipse; off it, refine towards the nearest point.
  RefineOnCurve(*this, p, {0.0, kTwoPi}, true, t);
  return true;
}

CurvePtr Ellipse::Transformed(const Transform& tf) const {
  if (!tf.IsSimilarity()) return nullptr;
  EllipseData d = d_;
  if (!MapFrame(tf, d_.normal, d_.x_axis, d.normal, d.x_axis)) return nullptr;
  d.centre = tf.Apply(d_.centre);
  const double s = tf.LengthScale();
  d.major_radius *= s;
  d.minor_radius *= s;
  return std::make_shared<Ellipse>(d, Sense());
}

// ---- B-curve -------------------------------------------------------------------------------------

BCurve::BCurve(NurbsCurveData nurbs, std::optional<CurveDataRecord> data, char sense)
    : Curve(CurveKind::BCurve, sense), nurbs_(std::move(nurbs)), data_(std::move(data)) {
  // Each early return leaves valid_ false. The order matters: the counts are checked before they
  // are used as indices into the vertices and the expanded knots.
  const auto& n = nurbs_;
  valid_ = false;
  if (n.degree < 1 || n.degree > 64 || n.n_vertices < n.degree + 1 || n.n_knots < 2) return;
  // A rational vertex carries its weight as an extra last coordinate, so dimension 4 means 3-D
  // when rational, and dimension 3 means 2-D.
  const int spatial = n.rational ? n.vertex_dim - 1 : n.vertex_dim;
  if (spatial < 2 || spatial > 3) return;
  // Multiplied in 64 bits, since two int counts from bad data could overflow and slip past the
  // size check.
  if (static_cast<long long>(n.vertices.size()) < static_cast<long long>(n.n_vertices) * n.vertex_dim) return;
  if (!nurbs::ExpandKnots(n.knots, n.knot_mult, n.n_knots, expanded_)) return;
  // A cubic with 4 vertices, for example, needs exactly 8 knots counted with multiplicity.
  if (static_cast<int>(expanded_.size()) != n.n_vertices + n.degree + 1) return;
  // These two knots bound the range that Param() reports; an empty range would also leave Eval
  // with a zero period to wrap by.
  if (!(expanded_[n.n_vertices] > expanded_[n.degree])) return;
  for (size_t i = 0; i < static_cast<size_t>(n.n_vertices) * n.vertex_dim; ++i)
    if (!std::isfinite(n.vertices[i])) return;
  // Weights must be strictly positive because Pole() and Transformed() divide by them.
  if (n.rational)
    for (int i = 0; i < n.n_vertices; ++i)
      if (!(n.vertices[static_cast<size_t>(i) * n.vertex_dim + spatial] > 0.0)) return;
  valid_ = true;
}

double BCurve::Weight(int i) const {
  if (!nurbs_.rational) return 1.0;
  return nurbs_.vertices[static_cast<size_t>(i) * nurbs_.vertex_dim + nurbs_.vertex_dim - 1];
}

// Unused coordinates stay 0, so a 2-D pole comes back with z = 0. The index is not checked; i must
// lie in 0..n_vertices - 1.
Vec3 BCurve::Pole(int i) const {
  const int dim = nurbs_.vertex_dim;
  const int spatial = Dimension();
  double c[3] = {0, 0, 0};
  for (int k = 0; k < spatial; ++k) c[k] = nurbs_.vertices[static_cast<size_t>(i) * dim + k];
  const double w = Weight(i);
  return Vec3{c[0], c[1], c[2]} / w;
}

ParamInfo BCurve::Param() const {
  ParamInfo p;
  if (!valid_) return p;
  p.range = {expanded_[nurbs_.degree], expanded_[nurbs_.n_vertices]};
  p.periodic = nurbs_.periodic;
  p.closed = nurbs_.closed || nurbs_.periodic;
  return p;
}

bool BCurve::Eval(double t, int n, Vec3* out) const {
  if (!valid_ || n < 0 || !std::isfinite(t)) return false;
  const auto& nb = nurbs_;
  if (nb.periodic) {
    const double lo = expanded_[nb.degree], hi = expanded_[nb.n_vertices];
    // Only a periodic curve is wrapped; one that is merely closed gets t as given.
    t = WrapPeriodic(t, lo, hi - lo);
  }
  // The homogeneous derivatives on the stack for the usual orders.
  double stack[8 * 4];
  std::vector<double> heap;
  double* hom = stack;
  // The stack array holds 32 values, enough for order 7 with 4-coordinate vertices (8 * 4); one
  // order more moves to the heap.
  if (static_cast<size_t>(n + 1) * nb.vertex_dim > std::size(stack)) {
    heap.resize(static_cast<size_t>(n + 1) * nb.vertex_dim);
    hom = heap.data();
  }
  nurbs::CurveDerivsInto(expanded_, nb.degree, nb.n_vertices, nb.vertex_dim, nb.vertices, t, n, hom);
  if (nb.rational) {
    nurbs::RationalCurveDerivs(hom, nb.vertex_dim, n, out);
  } else {
    for (int k = 0; k <= n; ++k) {
      double c[3] = {0, 0, 0};
      for (int i = 0; i < nb.vertex_dim && i < 3; ++i) c[i] = hom[static_cast<size_t>(k) * nb.vertex_dim + i];
      out[k] = {c[0], c[1], c[2]};
    }
  }
  return true;
}

bool BCurve::Parameterise(const Vec3& p, double& t) const {
  if (!valid_) return false;
  InversionMemo<double>& memo = Inversions();
  bool ok = false;
  if (memo.Find(p, ok, t)) return ok;
  double found = 0.0;
  ok = NearestOnCurve(*this, p, found);
  // Failures are kept as well, so asking again for a point without an answer does not repeat the
  // search.
  memo.Keep(p, ok, found);
  if (ok) t = found;
  return ok;
}

CurvePtr BCurve::Transformed(const Transform& tf) const {
  if (!valid_ || Dimension() != 3) return nullptr;
  NurbsCurveData n = nurbs_;
  const int dim = n.vertex_dim;
  for (int i = 0; i < n.n_vertices; ++i) {
    double* v = &n.vertices[static_cast<size_t>(i) * dim];
    const double w = n.rational ? v[3] : 1.0;
    // Vertices are stored multiplied by their weight, so the point is divided out, mapped and
    // multiplied back. With w = 2, a stored (4,0,0) is the pole (2,0,0); moved by 1 in x it
    // becomes (3,0,0) and is stored as (6,0,0). Mapping the stored values directly would move the
    // pole by only half. The weight itself does not change.
    const Vec3 p = tf.Apply(Vec3{v[0], v[1], v[2]} / w) * w;
    v[0] = p.x;
    v[1] = p.y;
    v[2] = p.z;
  }
  return std::make_shared<BCurve>(std::move(n), data_, Sense());
}

// ---- SP-curve ------------------------------------------------------------------------------------

bool SPCurve::IsEvaluable() const {
  return d_.surface && d_.b_curve && d_.surface->IsEvaluable() && d_.b_curve->IsEvaluable() &&
         d_.b_curve->Dimension() == 2;
}

ParamInfo SPCurve::Param() const { return d_.b_curve ? d_.b_curve->Param() : ParamInfo{}; }

namespace {

// Derivatives of order n > 3 of a curve by central differences of order n - 1.
bool HigherByDifferences(const Curve& c, double t, int n, Vec3* out, int maxExact) {
  std::vector<Vec3> lo(n), hi(n);
  // The step grows with the parameter so that t - h and t + h stay distinct at large t: 1e-4 near
  // zero, 0.005 at t = 50.
  const double h = 1e-4 * std::max(1.0, std::fabs(t));
  for (int k = maxExact + 1; k <= n; ++k) {
    // When c is an SP-curve, asking for order k - 1 above 3 comes back into this function, so each
    // further order doubles the evaluations.
    if (!c.Eval(t - h, k - 1, lo.data()) || !c.Eval(t + h, k - 1, hi.data())) return false;
    out[k] = (hi[k - 1] - lo[k - 1]) / (2.0 * h);
  }
  return true;
}

}  // namespace

bool SPCurve::Eval(double t, int n, Vec3* out) const {
  if (!IsEvaluable() || n < 0) return false;
  // The chain rule is written out up to order 3, which also bounds the fixed arrays below; higher
  // orders are left to differences at the end.
  const int m = std::min(n, 3);
  Vec3 uv[4];
  if (!d_.b_curve->Eval(t, m, uv)) return false;
  Vec3 s[16];  // (m + 1) x (m + 1), index i + (m + 1) j
  if (!d_.surface->Eval(uv[0].x, uv[0].y, m, m, s)) return false;
  const int W = m + 1;
  // S(i, j) is the surface derivative taken i times in u and j times in v.
  auto S = [&](int i, int j) { return s[i + W * j]; };
  out[0] = S(0, 0);
  if (m >= 1) {
    const double u1 = uv[1].x, v1 = uv[1].y;
    out[1] = S(1, 0) * u1 + S(0, 1) * v1;
    if (m >= 2) {
      const double u2 = uv[2].x, v2 = uv[2].y;
      // With u = t and v = t * t at t = 1, the first derivatives are 1 and 2 and the second 0 and
      // 2, so this gives S(2,0) + 4 S(1,1) + 4 S(0,2) + 2 S(0,1).
      out[2] = S(2, 0) * (u1 * u1) + S(1, 1) * (2 * u1 * v1) + S(0, 2) * (v1 * v1) + S(1, 0) * u2 + S(0, 1) * v2;
      if (m >= 3) {
        const double u3 = uv[3].x, v3 = uv[3].y;
        out[3] = S(3, 0) * (u1 * u1 * u1) + S(2, 1) * (3 * u1 * u1 * v1) + S(1, 2) * (3 * u1 * v1 * v1) +
                 S(0, 3) * (v1 * v1 * v1) + S(2, 0) * (3 * u1 * u2) + S(1, 1) * (3 * (u1 * v2 + u2 * v1)) +
                 S(0, 2) * (3 * v1 * v2) + S(1, 0) * u3 + S(0, 1) * v3;
      }
    }
  }
  if (n > 3) return HigherByDifferences(*this, t, n, out, 3);
  return true;
}

CurvePtr SPCurve::Transformed(const Transform& tf) const {
  if (!d_.surface) return nullptr;
  SurfacePtr s = d_.surface->Transformed(tf);
  if (!s) return nullptr;
  SPCurveData d = d_;
  d.surface = std::move(s);
  // A null result here does not stop the transform; the new record then simply has no original.
  if (d_.original) d.original = d_.original->Transformed(tf);
  return std::make_shared<SPCurve>(std::move(d), Sense());
}

// ---- Trimmed curve -------------------------------------------------------------------------------

bool TrimmedCurve::IsEvaluable() const { return d_.basis_curve && d_.basis_curve->IsEvaluable(); }

ParamInfo TrimmedCurve::Param() const {
  ParamInfo p;
  // The trims may be stored in either order: 5 and 2 give the range [2, 5].
  p.range = {std::min(d_.parm_1, d_.parm_2), std::max(d_.parm_1, d_.parm_2)};
  p.closed = Distance(d_.point_1, d_.point_2) <= 1e-8;
  return p;
}

bool TrimmedCurve::Eval(double t, int n, Vec3* out) const {
  if (!IsEvaluable()) return false;
  // The parameter is the basis curve's own and is not clamped to the trims, so a t outside them
  // still evaluates.
  return d_.basis_curve->Eval(t, n, out);
}

bool TrimmedCurve::Parameterise(const Vec3& p, double& t) const {
  if (!IsEvaluable()) return false;
  const ParamInfo pi = Param();
  // Searches the trimmed interval alone, and as non-periodic even on a circle, so that the answer
  // is not taken from the part cut away.
  return NearestOnCurve(*this, p, pi.range, false, t);
}

CurvePtr TrimmedCurve::Transformed(const Transform& tf) const {
  if (!d_.basis_curve) return nullptr;
  CurvePtr basis = d_.basis_curve->Transformed(tf);
  if (!basis) return nullptr;
  TrimmedCurveData d = d_;
  d.basis_curve = basis;
  d.point_1 = tf.Apply(d_.point_1);
  d.point_2 = tf.Apply(d_.point_2);
  // The basis may be parameterised anew (a scaled line); find the trims again from the end points,
  // keeping their order and, on a periodic basis, their distance in whole periods.
  double t1 = d_.parm_1, t2 = d_.parm_2;
  // t1 and t2 are copied into the record only when both inversions succeed, so a half-finished
  // result is not stored.
  if (basis->Parameterise(d.point_1, t1) && basis->Parameterise(d.point_2, t2)) {
    const ParamInfo bp = basis->Param();
    if (bp.periodic) {
      const double period = bp.range.Length();
      const double span = d_.parm_2 - d_.parm_1;
      // Inversion on a periodic basis loses whole turns; the old span restores them, and the
      // remainder keeps just the small difference. For a full circle both ends invert to 0 with a
      // span of 2pi: the remainder of -2pi is 0, so t2 becomes 2pi, not 0. An arc from 6 to 7
      // inverts to 6 and 0.717, and t2 returns to 7.
      t2 = t1 + span + std::remainder((t2 - t1) - span, period);
    }
    d.parm_1 = t1;
    d.parm_2 = t2;
  }
  return std::make_shared<TrimmedCurve>(std::move(d), Sense());
}

}  // namespace kivu::pk::geom
