/*
 * Evaluates, inverts and transforms planes, cylinders, cones, spheres and tori in closed form,
 * with a numeric fallback in the base class for normals and closest points. The closed forms rest
 * on a frame of axis, x axis and their cross product y, so one kind's Eval, Normal and
 * Parameterise must agree on it and on the ranges Param reports. Eval puts the partial of order i
 * in u and j in v at out[i + (nu + 1) * j], a layout the fallback normal reads by fixed index. The
 * base class also creates its caches on first use, from const methods.
 */
#include "pk/geometry/Surface.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pk/geometry/EvalMemo.h"
#include "pk/geometry/InversionMemo.h"
#include "pk/geometry/Numeric.h"
#include "pk/geometry/OcctCache.h"
#include "pk/geometry/Transform.h"
#include "pk/geometry/WarmMemo.h"

namespace kivu::pk::geom {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

ParamInfo UnboundedDir() {
  ParamInfo p;
  p.range = {-kInf, kInf};
  p.bound[0] = p.bound[1] = BoundKind::Infinite;
  return p;
}

// One full turn starting at low. The torus passes -pi for v so that the range matches what atan2
// returns; the u directions keep 0, matching the wrap in the Parameterise methods.
ParamInfo PeriodDir(double low = 0.0) {
  ParamInfo p;
  p.range = {low, low + kTwoPi};
  p.periodic = true;
  p.closed = true;
  return p;
}

// cos and sin of t, differentiated k times.
void Trig(double t, int k, double& c, double& s) {
  // The double modulo brings negative k into 0..3 as well: k = 5 gives 1, and k = -1 gives (-1 +
  // 4) % 4 = 3.
  switch (((k % 4) + 4) % 4) {
    case 0: c = std::cos(t); s = std::sin(t); break;
    case 1: c = -std::sin(t); s = std::cos(t); break;
    case 2: c = -std::cos(t); s = -std::sin(t); break;
    default: c = std::sin(t); s = -std::cos(t); break;
  }
}

// cos and sin of an angle, evaluated once for all the derivatives an evaluation asks for: they are
// the same two values with their signs and places changed.
struct TrigOf {
  double c0, s0;
  explicit TrigOf(double t) : c0(std::cos(t)), s0(std::sin(t)) {}
  void Deriv(int k, double& c, double& s) const {
    // Must keep the same cases as Trig, since Normal goes through Trig and Eval through this type,
    // and the two have to describe the same surface.
    switch (((k % 4) + 4) % 4) {
      case 0: c = c0; s = s0; break;
      case 1: c = -s0; s = c0; break;
      case 2: c = -c0; s = -s0; break;
      default: c = s0; s = -c0; break;
    }
  }
};

// E(u) = X cos u + Y sin u differentiated i times.
Vec3 Radial(const Vec3& x, const Vec3& y, double u, int i) {
  double c, s;
  Trig(u, i, c, s);
  return x * c + y * s;
}

// The same from the cos and sin of u.
Vec3 Radial(const Vec3& x, const Vec3& y, const TrigOf& u, int i) {
  double c, s;
  u.Deriv(i, c, s);
  return x * c + y * s;
}

// Angle of the direction (a, b), a being the cosine part. The zero test fixes the angle at 0 for
// points on an axis; atan2 alone would give pi or -pi when a is a negative zero.
double Angle(double a, double b) { return (a == 0.0 && b == 0.0) ? 0.0 : std::atan2(b, a); }

// Shared precondition of the Eval methods here: orders from 0 to 16 in each direction and finite
// parameters. It is tested before anything is written, so a refused call leaves out untouched.
bool ArgsOk(double u, double v, int nu, int nv) {
  return nu >= 0 && nv >= 0 && nu <= 16 && nv <= 16 && std::isfinite(u) && std::isfinite(v);
}

}  // namespace

Surface::~Surface() = default;

// Hands out an empty cache object on first use; its built flag starts false, so creating it here
// does not convert anything to OCCT.
OcctSurfaceCache& Surface::Cache() const {
  if (!cache_) cache_ = std::make_shared<OcctSurfaceCache>();
  return *cache_;
}

SurfaceEvalMemo& Surface::Evaluations() const {
  if (!evaluations_) evaluations_ = std::make_shared<SurfaceEvalMemo>();
  return *evaluations_;
}

// The call_once flag is shared with ShareWarmAnswers: whichever of the two gets there first
// decides the memo for the life of the surface. The returned reference stays valid because warm_
// is not replaced afterwards.
const WarmMemoUse& Surface::WarmAnswers() const {
  std::call_once(warm_once_, [this] {
    // The lattice of the memo's positions follows the surface's extent: its control points' box for a
    // B-surface (the kind the memo serves), else the unit.
    double size = 1.0, uvSize = 1.0;
    if (kind_ == SurfaceKind::BSurface) {
      const auto& b = static_cast<const BSurface&>(*this);
      const NurbsSurfaceData& n = b.Nurbs();
      for (int i = 0; i < n.n_u_vertices; ++i)
        for (int j = 0; j < n.n_v_vertices; ++j) {
          const Vec3 p = b.Pole(i, j);
          // Largest absolute coordinate over the poles, never below 1: poles reaching x = -250
          // give 250, while a patch within 0.01 of the origin keeps 1.
          size = std::max({size, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        }
      const SurfaceParamInfo pi = Param();
      uvSize = std::max({uvSize, std::fabs(pi.u.range.low), std::fabs(pi.u.range.high), std::fabs(pi.v.range.low),
                         std::fabs(pi.v.range.high)});
    }
    // The object is completed before it is moved into warm_. If building it throws, call_once
    // stays unset and the next caller tries again.
    auto use = std::make_shared<WarmMemoUse>();
    use->memo = std::make_shared<WarmMemo>(size, uvSize);
    warm_ = std::move(use);
  });
  return *warm_;
}

// Makes this surface use the memo of the surface it was transformed from, by storing the map from
// its own space into that memo's frame. It only has an effect before the first WarmAnswers call on
// this surface; later the call_once below does nothing. The source's memo is created here if it
// does not exist yet.
void Surface::ShareWarmAnswers(const Surface& source, const Transform& tf) const {
  // A point x of this surface is tf^-1(x) of the source, tf being x' = (R x + t) s: x_source =
  // A x + b with A = R^-1 / s and b = -R^-1 t. Composed with the source's map into its memo's frame.
  const double* r = tf.rotation;
  const double det = r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) +
                     r[2] * (r[3] * r[7] - r[4] * r[6]);
  // Written as negated comparisons so that a NaN determinant or scale is refused too. Returning
  // here leaves the flag unset, so WarmAnswers later builds a separate memo for this surface.
  if (!(std::fabs(det) > 1e-300) || !(std::fabs(tf.scale) > 1e-300) || !std::isfinite(det)) return;
  // Inverse by cofactors, row by row, divided by the determinant; R is therefore not assumed to be
  // orthogonal.
  const double inv[9] = {(r[4] * r[8] - r[5] * r[7]) / det, (r[2] * r[7] - r[1] * r[8]) / det,
                         (r[1] * r[5] - r[2] * r[4]) / det, (r[5] * r[6] - r[3] * r[8]) / det,
                         (r[0] * r[8] - r[2] * r[6]) / det, (r[2] * r[3] - r[0] * r[5]) / det,
                         (r[3] * r[7] - r[4] * r[6]) / det, (r[1] * r[6] - r[0] * r[7]) / det,
                         (r[0] * r[4] - r[1] * r[3]) / det};
  double a[9];
  for (int k = 0; k < 9; ++k) a[k] = inv[k] / tf.scale;
  const Vec3& t = tf.translation;
  const Vec3 b{-(inv[0] * t.x + inv[1] * t.y + inv[2] * t.z), -(inv[3] * t.x + inv[4] * t.y + inv[5] * t.z),
               -(inv[6] * t.x + inv[7] * t.y + inv[8] * t.z)};
  const WarmMemoUse& from = source.WarmAnswers();
  auto use = std::make_shared<WarmMemoUse>();
  use->memo = from.memo;
  use->identity = false;
  // The new linear part is the source's matrix times A. Because the source's own map is included,
  // a copy of a copy maps straight into the first surface's memo instead of going through a chain.
  const double* m = from.m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      use->m[3 * i + j] = m[3 * i] * a[j] + m[3 * i + 1] * a[3 + j] + m[3 * i + 2] * a[6 + j];
  // The offset b is a point in the source's space, so it takes the source's whole map, translation
  // included, and not just its matrix.
  use->t = from.ToMemoFrame(b);
  std::call_once(warm_once_, [&] { warm_ = std::move(use); });
}

// Fallback for kinds without a closed form. With orders 1 and 1 the four results are the position,
// dS/du, dS/dv and the mixed derivative, in that order.
bool Surface::Normal(double u, double v, Vec3& n) const {
  Vec3 d[4];
  if (!Eval(u, v, 1, 1, d)) return false;
  return NormalFromFirstDerivs(u, v, d, n);
}

// Takes the derivatives in the layout Normal gets from Eval(u, v, 1, 1), so a caller that has them
// already saves an evaluation. All four entries are read, although only the second and third
// affect the result.
bool Surface::NormalFromFirstDerivs(double u, double v, const Vec3* first, Vec3& n) const {
  Vec3 d[4] = {first[0], first[1], first[2], first[3]};
  Vec3 c = Cross(d[1], d[2]);
  const double scale = Norm(d[1]) * Norm(d[2]);
  // The test is relative to the lengths of the two derivatives, so a small patch is not taken for
  // a degenerate one. The second condition covers a vanishing derivative, where both sides would
  // be 0.
  if (Norm(c) > 1e-12 * scale && Norm(c) > 0.0) {
    n = Normalized(c);
    return true;
  }
  // Degenerate point: take the limit from nearby points inside the range.
  const SurfaceParamInfo pi = Param();
  const Interval wu = SearchWindow(pi.u), wv = SearchWindow(pi.v);
  // The step follows the window's length but is at least 1e-7, and falls back to 1e-7 for windows
  // longer than 1000: a length of 50 gives 5e-6, a length of 5000 gives 1e-7.
  const double hu = 1e-7 * std::max(1.0, wu.Length() > 1e3 ? 1.0 : wu.Length());
  const double hv = 1e-7 * std::max(1.0, wv.Length() > 1e3 ? 1.0 : wv.Length());
  // Tries the four diagonal neighbours, bit 0 of k choosing the sign in u and bit 1 the sign in v.
  // At the upper end of a non-periodic v, k = 0 and 1 are clamped back onto the end, and k = 2 is
  // the first to step inside.
  for (int k = 0; k < 4; ++k) {
    double uu = u + ((k & 1) ? -hu : hu);
    double vv = v + ((k & 2) ? -hv : hv);
    if (!pi.u.periodic) uu = std::clamp(uu, wu.low, wu.high);
    if (!pi.v.periodic) vv = std::clamp(vv, wv.low, wv.high);
    if (!Eval(uu, vv, 1, 1, d)) continue;
    c = Cross(d[1], d[2]);
    // Any nonzero length is accepted here, as the cross product is naturally tiny this close to a
    // degenerate point and the relative test could refuse it.
    if (Norm(c) > 0.0) {
      n = Normalized(c);
      return true;
    }
  }
  return false;
}

// B-surfaces keep their answers by point, since their inversion is a numeric search; other kinds
// that reach this method search each time.
bool Surface::Parameterise(const Vec3& p, Vec2& uv) const {
  if (kind_ != SurfaceKind::BSurface) return NearestOnSurface(*this, p, uv);
  if (!inversions_) inversions_ = std::make_shared<InversionMemo<Vec2>>();
  bool ok = false;
  // Failures are kept as well as successes, so a point that could not be inverted is not searched
  // for again.
  if (inversions_->Find(p, ok, uv)) return ok;
  Vec2 found{};
  ok = NearestOnSurface(*this, p, found);
  inversions_->Keep(p, ok, found);
  // The search works on a local value, so uv is not changed when a fresh search fails.
  if (ok) uv = found;
  return ok;
}

// ---- Plane ---------------------------------------------------------------------------------------

SurfaceParamInfo Plane::Param() const { return {UnboundedDir(), UnboundedDir()}; }

// The plane is linear in u and v: only the position and the two first derivatives are set, and the
// remaining orders keep r's initial value.
bool Plane::Eval(double u, double v, int nu, int nv, Vec3* out) const {
  if (!ArgsOk(u, v, nu, nv)) return false;
  const Vec3 y = Cross(d_.normal, d_.x_axis);
  const int W = nu + 1;
  for (int j = 0; j <= nv; ++j)
    for (int i = 0; i <= nu; ++i) {
      Vec3 r;
      if (i == 0 && j == 0) r = d_.pvec + d_.x_axis * u + y * v;
      else if (i == 1 && j == 0) r = d_.x_axis;
      else if (i == 0 && j == 1) r = y;
      out[i + W * j] = r;
    }
  return true;
}

bool Plane::Normal(double, double, Vec3& n) const {
  n = Normalized(d_.normal);
  return true;
}

bool Plane::Parameterise(const Vec3& p, Vec2& uv) const {
  const Vec3 y = Cross(d_.normal, d_.x_axis);
  const Vec3 r = p - d_.pvec;
  uv = {Dot(r, d_.x_axis), Dot(r, y)};
  return true;
}

// The normal is rebuilt from the images of both in-plane axes rather than transformed itself, so
// the new y = normal x x_axis points along the image of the old y even under a reflection. The
// axes are normalised, so u and v stay lengths: a scale of 2 doubles a point's parameters.
SurfacePtr Plane::Transformed(const Transform& tf) const {
  if (!tf.IsSimilarity()) return nullptr;
  const Vec3 y = Cross(d_.normal, d_.x_axis);
  PlaneData d;
  d.pvec = tf.Apply(d_.pvec);
  d.x_axis = Normalized(tf.ApplyVector(d_.x_axis));
  d.normal = Normalized(Cross(d.x_axis, Normalized(tf.ApplyVector(y))));
  return std::make_shared<Plane>(d, Sense());
}

// ---- Cylinder ------------------------------------------------------------------------------------

SurfaceParamInfo Cylinder::Param() const { return {PeriodDir(), UnboundedDir()}; }

// Only j = 0 depends on u, and the base point and axis offset enter the position alone. Since v is
// linear, dS/dv is the axis and mixed or higher v orders keep r's initial value.
bool Cylinder::Eval(double u, double v, int nu, int nv, Vec3* out) const {
  if (!ArgsOk(u, v, nu, nv)) return false;
  const Vec3 y = Cross(d_.axis, d_.x_axis);
  const TrigOf tu(u);
  const int W = nu + 1;
  for (int j = 0; j <= nv; ++j)
    for (int i = 0; i <= nu; ++i) {
      Vec3 r;
      if (j == 0) {
        r = Radial(d_.x_axis, y, tu, i) * d_.radius;
        if (i == 0) r += d_.pvec + d_.axis * v;
      } else if (j == 1 && i == 0) {
        r = d_.axis;
      }
      out[i + W * j] = r;
    }
  return true;
}

// The cross product dS/du x dS/dv is radius * E(u), so a negative radius turns the normal towards
// the axis.
bool Cylinder::Normal(double u, double, Vec3& n) const {
  const Vec3 y = Cross(d_.axis, d_.x_axis);
  n = Radial(d_.x_axis, y, u, 0) * (d_.radius < 0.0 ? -1.0 : 1.0);
  return true;
}

// A point on the axis has no direction around it and gets u = 0 through Angle.
bool Cylinder::Parameterise(const Vec3& p, Vec2& uv) const {
  const Vec3 y = Cross(d_.axis, d_.x_axis);
  const Vec3 r = p - d_.pvec;
  uv = {WrapPeriodic(Angle(Dot(r, d_.x_axis), Dot(r, y)), 0.0, kTwoPi), Dot(r, d_.axis)};
  return true;
}

SurfacePtr Cylinder::Transformed(const Transform& tf) const {
  if (!tf.IsSimilarity()) return nullptr;
  CylinderData d = d_;
  d.pvec = tf.Apply(d_.pvec);
  d.axis = Normalized(tf.ApplyVector(d_.axis));
  d.x_axis = Normalized(tf.ApplyVector(d_.x_axis));
  // The axis is normalised, so the scale has to go into the radius; v, a length along the axis,
  // scales with it.
  d.radius = d_.radius * tf.LengthScale();
  return std::make_shared<Cylinder>(d, Sense());
}

// ---- Cone ----------------------------------------------------------------------------------------

namespace {
// A zero cosine yields 0 instead of a division by zero, and the callers then treat the surface as
// having no apex.
double TanHalf(const ConeData& d) { return d.cos_half_angle != 0.0 ? d.sin_half_angle / d.cos_half_angle : 0.0; }
}  // namespace

// The radius shrinks to 0 at v = -radius / t. With radius 2 and t = 0.5 that is 4 units back along
// the axis from pvec, the same v that Param reports as its bound.
Vec3 Cone::Apex() const {
  const double t = TanHalf(d_);
  if (t == 0.0) return d_.pvec;
  return d_.pvec - d_.axis * (d_.radius / t);
}

SurfaceParamInfo Cone::Param() const {
  SurfaceParamInfo p{PeriodDir(), UnboundedDir()};
  const double t = TanHalf(d_);
  if (t > 0.0) {
    p.v.range.low = -d_.radius / t;
    p.v.bound[0] = BoundKind::Degenerate;
  } else if (t < 0.0) {
    p.v.range.high = -d_.radius / t;
    p.v.bound[1] = BoundKind::Degenerate;
  }
  return p;
}

// The radius at height v is rho = radius + v * t. Differentiating once in v leaves t in its place,
// which is why the mixed derivatives are E's derivatives times t; from the second v order on r
// keeps its initial value.
bool Cone::Eval(double u, double v, int nu, int nv, Vec3* out) const {
  if (!ArgsOk(u, v, nu, nv)) return false;
  const Vec3 y = Cross(d_.axis, d_.x_axis);
  const double t = TanHalf(d_);
  const double rho = d_.radius + v * t;
  const TrigOf tu(u);
  const int W = nu + 1;
  for (int j = 0; j <= nv; ++j)
    for (int i = 0; i <= nu; ++i) {
      Vec3 r;
      const Vec3 e = Radial(d_.x_axis, y, tu, i);
      if (j == 0) {
        r = e * rho;
        if (i == 0) r += d_.pvec + d_.axis * v;
      } else if (j == 1) {
        r = e * t;
        if (i == 0) r += d_.axis;
      }
      out[i + W * j] = r;
    }
  return true;
}

bool Cone::Normal(double u, double v, Vec3& n) const {
  // dS/du x dS/dv = rho (E - tan(a) A): away from the axis where rho > 0; at the apex the limit from
  // the half in use.
  const Vec3 y = Cross(d_.axis, d_.x_axis);
  const double t = TanHalf(d_);
  const double rho = d_.radius + v * t;
  const Vec3 e = Radial(d_.x_axis, y, u, 0);
  const Vec3 w = Normalized(e - d_.axis * t);
  n = rho < 0.0 ? -w : w;
  return true;
}

bool Cone::Parameterise(const Vec3& p, Vec2& uv) const {
  const Vec3 y = Cross(d_.axis, d_.x_axis);
  const double t = TanHalf(d_);
  const Vec3 r = p - d_.pvec;
  const double h = Dot(r, d_.axis);
  const Vec3 radial = r - d_.axis * h;
  const double u = WrapPeriodic(Angle(Dot(radial, d_.x_axis), Dot(radial, y)), 0.0, kTwoPi);
  const Vec3 e = Radial(d_.x_axis, y, u, 0);
  // Nearest point on the generator P + r E + v (tan(a) E + A).
  const Vec3 g = e * t + d_.axis;
  // The generator's direction g is not a unit vector (its squared length is 1 + t * t), hence the
  // division. The clamp below sends points past the apex to it: with radius 2 and t = 0.5, the
  // axis point at height -10 gives -11 / 1.25 = -8.8, clamped to -4.
  double v = Dot(r - e * d_.radius, g) / Dot(g, g);
  const SurfaceParamInfo pi = Param();
  v = std::clamp(v, pi.v.range.low, pi.v.range.high);
  uv = {u, v};
  return true;
}

// The half angle is copied unchanged, as a similarity keeps angles; only the radius takes the
// scale.
SurfacePtr Cone::Transformed(const Transform& tf) const {
  if (!tf.IsSimilarity()) return nullptr;
  ConeData d = d_;
  d.pvec = tf.Apply(d_.pvec);
  d.axis = Normalized(tf.ApplyVector(d_.axis));
  d.x_axis = Normalized(tf.ApplyVector(d_.x_axis));
  d.radius = d_.radius * tf.LengthScale();
  return std::make_shared<Cone>(d, Sense());
}

// ---- Sphere --------------------------------------------------------------------------------------

SurfaceParamInfo Sphere::Param() const {
  SurfaceParamInfo p{PeriodDir(), {}};
  p.v.range = {-kPi / 2, kPi / 2};
  p.v.bound[0] = p.v.bound[1] = BoundKind::Degenerate;
  return p;
}

// The v derivative is taken through cv and sv, then u is applied to E alone. The axis term does
// not depend on u, so it appears only for i = 0, and the centre only in the position.
bool Sphere::Eval(double u, double v, int nu, int nv, Vec3* out) const {
  if (!ArgsOk(u, v, nu, nv)) return false;
  const Vec3 y = Cross(d_.axis, d_.x_axis);
  const TrigOf tu(u), tv(v);
  const int W = nu + 1;
  for (int j = 0; j <= nv; ++j) {
    double cv, sv;
    tv.Deriv(j, cv, sv);
    for (int i = 0; i <= nu; ++i) {
      Vec3 r;
      if (i == 0) {
        r = (Radial(d_.x_axis, y, tu, 0) * cv + d_.axis * sv) * d_.radius;
        if (j == 0) r += d_.centre;
      } else {
        r = Radial(d_.x_axis, y, tu, i) * (cv * d_.radius);
      }
      out[i + W * j] = r;
    }
  }
  return true;
}

// The closed form also holds at the poles, where dS/du vanishes and the cross product used by the
// base class would be 0.
bool Sphere::Normal(double u, double v, Vec3& n) const {
  const Vec3 y = Cross(d_.axis, d_.x_axis);
  n = (Radial(d_.x_axis, y, u, 0) * std::cos(v) + d_.axis * std::sin(v)) * (d_.radius < 0.0 ? -1.0 : 1.0);
  return true;
}

bool Sphere::Parameterise(const Vec3& p, Vec2& uv) const {
  const Vec3 y = Cross(d_.axis, d_.x_axis);
  const Vec3 r = p - d_.centre;
  const double h = Dot(r, d_.axis);
  const Vec3 radial = r - d_.axis * h;
  // The second Angle gets a length as its first argument, so v falls within -pi/2..pi/2 without a
  // clamp. The centre itself gives (0, 0).
  uv = {WrapPeriodic(Angle(Dot(radial, d_.x_axis), Dot(radial, y)), 0.0, kTwoPi), Angle(Norm(radial), h)};
  return true;
}

SurfacePtr Sphere::Transformed(const Transform& tf) const {
  if (!tf.IsSimilarity()) return nullptr;
  SphereData d = d_;
  d.centre = tf.Apply(d_.centre);
  d.axis = Normalized(tf.ApplyVector(d_.axis));
  d.x_axis = Normalized(tf.ApplyVector(d_.x_axis));
  d.radius = d_.radius * tf.LengthScale();
  return std::make_shared<Sphere>(d, Sense());
}

// ---- Torus ---------------------------------------------------------------------------------------

SurfaceParamInfo Torus::Param() const {
  SurfaceParamInfo p{PeriodDir(), PeriodDir(-kPi)};
  const double a = d_.major_radius, b = d_.minor_radius;
  if (b > 0.0 && a <= b) {
    // Apple and lemon tori: the part where a + b cos v >= 0.
    const double v0 = std::acos(std::clamp(-a / b, -1.0, 1.0));
    p.v.range = {-v0, v0};
    p.v.periodic = false;
    p.v.closed = false;
    p.v.bound[0] = p.v.bound[1] = BoundKind::Degenerate;
  }
  return p;
}

bool Torus::Eval(double u, double v, int nu, int nv, Vec3* out) const {
  if (!ArgsOk(u, v, nu, nv)) return false;
  const Vec3 y = Cross(d_.axis, d_.x_axis);
  const double a = d_.major_radius, b = d_.minor_radius;
  const TrigOf tu(u), tv(v);
  const int W = nu + 1;
  for (int j = 0; j <= nv; ++j) {
    double cv, sv;
    tv.Deriv(j, cv, sv);
    for (int i = 0; i <= nu; ++i) {
      const Vec3 e = Radial(d_.x_axis, y, tu, i);
      Vec3 r;
      if (j == 0) {
        r = e * (a + b * cv);
        if (i == 0) r += d_.centre + d_.axis * (b * sv);
      } else {
        // The major radius is constant in v, so it drops out of every v derivative, and only the
        // tube's own circle is left.
        r = e * (b * cv);
        if (i == 0) r += d_.axis * (b * sv);
      }
      out[i + W * j] = r;
    }
  }
  return true;
}

bool Torus::Normal(double u, double v, Vec3& n) const {
  const Vec3 y = Cross(d_.axis, d_.x_axis);
  const double rho = d_.major_radius + d_.minor_radius * std::cos(v);
  // The cross product of the derivatives is rho * b times this direction, so the sign flips when
  // exactly one of the two is negative. At rho = 0 the side with positive rho is used.
  const double sign = (rho < 0.0) != (d_.minor_radius < 0.0) ? -1.0 : 1.0;
  n = (Radial(d_.x_axis, y, u, 0) * std::cos(v) + d_.axis * std::sin(v)) * sign;
  return true;
}

bool Torus::Parameterise(const Vec3& p, Vec2& uv) const {
  const Vec3 y = Cross(d_.axis, d_.x_axis);
  const Vec3 r = p - d_.centre;
  const double h = Dot(r, d_.axis);
  const Vec3 radial = r - d_.axis * h;
  const double u = WrapPeriodic(Angle(Dot(radial, d_.x_axis), Dot(radial, y)), 0.0, kTwoPi);
  // Angle around the tube's centre circle, already in -pi..pi like the periodic range, so it needs
  // no wrap. Only the cut range of apple and lemon tori needs the clamp.
  double v = Angle(Norm(radial) - d_.major_radius, h);
  const SurfaceParamInfo pi = Param();
  if (!pi.v.periodic) v = std::clamp(v, pi.v.range.low, pi.v.range.high);
  uv = {u, v};
  return true;
}

SurfacePtr Torus::Transformed(const Transform& tf) const {
  if (!tf.IsSimilarity()) return nullptr;
  TorusData d = d_;
  const double s = tf.LengthScale();
  d.centre = tf.Apply(d_.centre);
  d.axis = Normalized(tf.ApplyVector(d_.axis));
  d.x_axis = Normalized(tf.ApplyVector(d_.x_axis));
  // Both radii take the same factor, so their ratio, and with it the v range from Param, is kept.
  d.major_radius *= s;
  d.minor_radius *= s;
  return std::make_shared<Torus>(d, Sense());
}

}  // namespace kivu::pk::geom
