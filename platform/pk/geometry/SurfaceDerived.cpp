// B-surfaces and the surfaces defined from other geometry: offset, swept, spun and blend surfaces.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "pk/geometry/Numeric.h"
#include "pk/geometry/Nurbs.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/Transform.h"

namespace kivu::pk::geom {

namespace {

// B-surfaces are evaluated here from expanded knots and weighted poles; the other surfaces call
// the curves and surfaces they are built from. Results go into a grid in which derivative (i, j)
// sits at i + (nu + 1) * j. Swept and spun surfaces have closed forms at each order, while offset
// and blended-edge surfaces work out position and first derivatives and hand themselves to a
// differencing helper, which calls their Eval again at lower orders. A blended edge also carries
// its contact parameters from one evaluation to the next as search starts. Transforming builds a
// new record, or gives null when an ingredient cannot be moved.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The cap of 16 is what keeps the 17-entry curve buffers of the swept and spun Eval large enough
// (orders 0 to 16).
bool ArgsOk(double u, double v, int nu, int nv) {
  return nu >= 0 && nv >= 0 && nu <= 16 && nv <= 16 && std::isfinite(u) && std::isfinite(v);
}

// Gives the k-th derivatives of cos t and sin t. Each differentiation is a quarter turn, so they
// repeat with period four: k = 5 takes case 1, -sin t and cos t. The double modulo keeps a
// negative k inside 0 to 3.
void Trig(double t, int k, double& c, double& s) {
  switch (((k % 4) + 4) % 4) {
    case 0: c = std::cos(t); s = std::sin(t); break;
    case 1: c = -std::sin(t); s = std::cos(t); break;
    case 2: c = -std::cos(t); s = -std::sin(t); break;
    default: c = std::sin(t); s = -std::cos(t); break;
  }
}

// The step grows with the parameter so that t - h and t + h stay distinct at large t: 1e-5 at t =
// 0, 0.01 at t = 999.
double Step(double t) { return 1e-5 * (1.0 + std::fabs(t)); }

// Entries of total order >= 2 by central differences of lower orders of s itself; entries (0,0),
// (1,0) and (0,1) must already be in out.
bool HigherByDifferences(const Surface& s, double u, double v, int nu, int nv, Vec3* out) {
  const int W = nu + 1;
  for (int j = 0; j <= nv; ++j)
    for (int i = 0; i <= nu; ++i) {
      // Total orders 0 and 1 come from the caller; differencing them here would ask s for orders
      // below zero or overwrite its better values.
      if (i + j < 2) continue;
      Vec3 lo[64], hi[64];
      if (i >= 1) {
        const double h = Step(u);
        // Entry (i, j) is the u-derivative of entry (i - 1, j). That lower Eval may come back into
        // this function, but its highest total order is one less, so the recursion ends at the
        // first derivatives. For (1, 1) it evaluates orders (0, 1) at u - h and u + h and
        // differences entry 1.
        const int a = i - 1, b = j;
        // lo and hi hold 64 vectors: entry (8, 7) needs 8 * 8 and fits, entry (8, 8) needs 8 * 9 =
        // 72 and fails. By then out may be partly filled.
        if ((a + 1) * (b + 1) > 64) return false;
        if (!s.Eval(u - h, v, a, b, lo) || !s.Eval(u + h, v, a, b, hi)) return false;
        out[i + W * j] = (hi[a + (a + 1) * b] - lo[a + (a + 1) * b]) / (2.0 * h);
      } else {
        const double h = Step(v);
        // Only i = 0 gets here, pure v-derivatives, since there is no u order left to lower.
        const int a = i, b = j - 1;
        if ((a + 1) * (b + 1) > 64) return false;
        if (!s.Eval(u, v - h, a, b, lo) || !s.Eval(u, v + h, a, b, hi)) return false;
        out[i + W * j] = (hi[a + (a + 1) * b] - lo[a + (a + 1) * b]) / (2.0 * h);
      }
    }
  return true;
}

}  // namespace

// ---- B-surface -----------------------------------------------------------------------------------

BSurface::BSurface(NurbsSurfaceData nurbs, std::optional<SurfaceDataRecord> data, char sense)
    : Surface(SurfaceKind::BSurface, sense), nurbs_(std::move(nurbs)), data_(std::move(data)) {
  const auto& n = nurbs_;
  // An early return leaves valid_ false: the record keeps its data, but evaluation and
  // transformation refuse it.
  valid_ = false;
  if (n.u_degree < 1 || n.v_degree < 1 || n.u_degree > 64 || n.v_degree > 64) return;
  if (n.n_u_vertices < n.u_degree + 1 || n.n_v_vertices < n.v_degree + 1) return;
  if (n.vertex_dim != (n.rational ? 4 : 3)) return;
  // Counted in 64 bits, since the product of two int vertex counts can overflow an int.
  const long long count = static_cast<long long>(n.n_u_vertices) * n.n_v_vertices;
  if (static_cast<long long>(n.vertices.size()) < count * n.vertex_dim) return;
  if (!nurbs::ExpandKnots(n.u_knots, n.u_knot_mult, n.n_u_knots, u_expanded_)) return;
  if (!nurbs::ExpandKnots(n.v_knots, n.v_knot_mult, n.n_v_knots, v_expanded_)) return;
  // A knot vector has poles + degree + 1 entries, for example 8 for 4 poles of degree 3. The reads
  // at indices u_degree and n_u_vertices below and in Param rely on this.
  if (static_cast<int>(u_expanded_.size()) != n.n_u_vertices + n.u_degree + 1) return;
  if (static_cast<int>(v_expanded_.size()) != n.n_v_vertices + n.v_degree + 1) return;
  // The domain must have positive length, as it also serves as the period when wrapping. The
  // negated comparison rejects NaN too.
  if (!(u_expanded_[n.n_u_vertices] > u_expanded_[n.u_degree])) return;
  if (!(v_expanded_[n.n_v_vertices] > v_expanded_[n.v_degree])) return;
  for (long long i = 0; i < count * n.vertex_dim; ++i)
    if (!std::isfinite(n.vertices[static_cast<size_t>(i)])) return;
  // Weights must be strictly positive, because Pole, Transformed and rational evaluation divide by
  // them.
  if (n.rational)
    for (long long i = 0; i < count; ++i)
      if (!(n.vertices[static_cast<size_t>(i) * 4 + 3] > 0.0)) return;
  valid_ = true;
}

double BSurface::Weight(int i, int j) const {
  if (!nurbs_.rational) return 1.0;
  return nurbs_.vertices[static_cast<size_t>(VertexIndex(i, j)) * 4 + 3];
}

Vec3 BSurface::Pole(int i, int j) const {
  // Rational vertices are stored multiplied by their weight: (2, 4, 6, 2) is the pole (1, 2, 3) of
  // weight 2. The indices are not checked, so the caller keeps them in range.
  const double* v = &nurbs_.vertices[static_cast<size_t>(VertexIndex(i, j)) * nurbs_.vertex_dim];
  return Vec3{v[0], v[1], v[2]} / Weight(i, j);
}

SurfaceParamInfo BSurface::Param() const {
  SurfaceParamInfo p;
  if (!valid_) return p;
  // The domain runs from the knot at index degree to the one at index n: with cubic knots 0 0 0 0
  // 1 1 1 1 and 4 poles, from entry 3 to entry 4, so 0 to 1.
  p.u.range = {u_expanded_[nurbs_.u_degree], u_expanded_[nurbs_.n_u_vertices]};
  p.v.range = {v_expanded_[nurbs_.v_degree], v_expanded_[nurbs_.n_v_vertices]};
  p.u.periodic = nurbs_.u_periodic;
  p.v.periodic = nurbs_.v_periodic;
  p.u.closed = nurbs_.u_closed || nurbs_.u_periodic;
  p.v.closed = nurbs_.v_closed || nurbs_.v_periodic;
  if (data_) {
    // Only 'D' marks a degenerate end; other letters, the default '?' included, count as finite.
    auto kind = [](char c) { return c == 'D' ? BoundKind::Degenerate : BoundKind::Finite; };
    p.u.bound[0] = kind(data_->original_u_start);
    p.u.bound[1] = kind(data_->original_u_end);
    p.v.bound[0] = kind(data_->original_v_start);
    p.v.bound[1] = kind(data_->original_v_end);
  }
  return p;
}

bool BSurface::Eval(double u, double v, int nu, int nv, Vec3* out) const {
  // The cap lies far above the largest total order ArgsOk lets through (16 + 16), so nothing is
  // cut off.
  return EvalUpTo(u, v, nu, nv, 1 << 20, out);
}

bool BSurface::EvalSecondOrder(double u, double v, Vec3* out) const {
  if (!EvalUpTo(u, v, 2, 2, 2, out)) return false;
  // With three entries per row these are the derivatives (2, 1), (1, 2) and (2, 2), of total order
  // three and four.
  out[5] = out[7] = out[8] = Vec3{};
  return true;
}

void BSurface::EvalGrid(const std::vector<double>& us, const std::vector<double>& vs, Vec3* out,
                        unsigned char* ok) const {
  const auto& n = nurbs_;
  // The parameters as a single evaluation takes them: finite, periodic ones wrapped into the period.
  std::vector<double> gu, gv;
  // The original index of each parameter kept, as non-finite ones are dropped: for us = {0, NaN,
  // 1}, gu is {0, 1} and iu is {0, 2}, so the second evaluated row lands in row 2 of out.
  std::vector<int> iu, iv;
  auto take = [](const std::vector<double>& in, bool periodic, double lo, double hi, std::vector<double>& out,
                 std::vector<int>& index) {
    for (int i = 0; i < static_cast<int>(in.size()); ++i) {
      if (!std::isfinite(in[i])) continue;
      out.push_back(periodic ? WrapPeriodic(in[i], lo, hi - lo) : in[i]);
      index.push_back(i);
    }
  };
  take(us, n.u_periodic, u_expanded_[n.u_degree], u_expanded_[n.n_u_vertices], gu, iu);
  take(vs, n.v_periodic, v_expanded_[n.v_degree], v_expanded_[n.n_v_vertices], gv, iv);
  const size_t nvs = vs.size();
  // Cleared before anything can return; points with a dropped parameter stay 0 and their entries
  // in out are not written.
  std::fill(ok, ok + us.size() * nvs, 0);
  if (!valid_ || gu.empty() || gv.empty()) return;
  std::vector<double> hom(gu.size() * gv.size() * n.vertex_dim);
  nurbs::SurfaceGridInto(u_expanded_, n.u_degree, n.n_u_vertices, v_expanded_, n.v_degree, n.n_v_vertices,
                         n.vertex_dim, n.vertices, gu.data(), static_cast<int>(gu.size()), gv.data(),
                         static_cast<int>(gv.size()), hom.data());
  for (size_t a = 0; a < gu.size(); ++a)
    for (size_t b = 0; b < gv.size(); ++b) {
      const double* h = hom.data() + (a * gv.size() + b) * n.vertex_dim;
      const size_t k = static_cast<size_t>(iu[a]) * nvs + iv[b];
      // The same conversion EvalUpTo ends with, at order zero, so both paths divide by the weight
      // in the same way.
      if (n.rational) nurbs::RationalSurfaceDerivs(h, 4, 0, 0, out + k);
      else out[k] = {h[0], h[1], h[2]};
      ok[k] = 1;
    }
}

bool BSurface::EvalUpTo(double u, double v, int nu, int nv, int maxOrder, Vec3* out) const {
  if (!valid_ || !ArgsOk(u, v, nu, nv)) return false;
  const auto& n = nurbs_;
  // On a periodic domain 0 to 2, u = 2.5 is evaluated at 0.5. Non-periodic parameters go on as
  // given, without clamping to the domain.
  if (n.u_periodic) {
    const double lo = u_expanded_[n.u_degree], hi = u_expanded_[n.n_u_vertices];
    u = WrapPeriodic(u, lo, hi - lo);
  }
  if (n.v_periodic) {
    const double lo = v_expanded_[n.v_degree], hi = v_expanded_[n.n_v_vertices];
    v = WrapPeriodic(v, lo, hi - lo);
  }
  const int count = (nu + 1) * (nv + 1);
  // The homogeneous derivatives on the stack for the usual orders (up to second in each direction).
  double stack[9 * 4];
  std::vector<double> heap;
  double* hom = stack;
  // The stack holds 36 doubles. Orders (3, 2) make 12 vectors: 36 doubles fit when polynomial, 48
  // go to the heap when rational.
  if (static_cast<size_t>(count) * n.vertex_dim > std::size(stack)) {
    heap.resize(static_cast<size_t>(count) * n.vertex_dim);
    hom = heap.data();
  }
  nurbs::SurfaceDerivsInto(u_expanded_, n.u_degree, n.n_u_vertices, v_expanded_, n.v_degree, n.n_v_vertices,
                           n.vertex_dim, n.vertices, u, v, nu, nv, hom, maxOrder);
  if (n.rational) {
    nurbs::RationalSurfaceDerivs(hom, 4, nu, nv, out, maxOrder);
  } else {
    for (int k = 0; k < count; ++k) out[k] = {hom[3 * k], hom[3 * k + 1], hom[3 * k + 2]};
  }
  return true;
}

SurfacePtr BSurface::Transformed(const Transform& tf) const {
  if (!valid_) return nullptr;
  NurbsSurfaceData n = nurbs_;
  const size_t count = static_cast<size_t>(n.n_u_vertices) * n.n_v_vertices;
  for (size_t i = 0; i < count; ++i) {
    double* v = &n.vertices[i * n.vertex_dim];
    const double w = n.rational ? v[3] : 1.0;
    // The map applies to the true pole, so the weight is divided out and multiplied back. Stored
    // (2, 0, 0, 2) is the pole (1, 0, 0); moved by 1 in x it becomes (2, 0, 0), stored as (4, 0,
    // 0, 2). Adding 1 to the stored value would move the pole by only half.
    const Vec3 p = tf.Apply(Vec3{v[0], v[1], v[2]} / w) * w;
    v[0] = p.x;
    v[1] = p.y;
    v[2] = p.z;
  }
  // The constructor repeats its checks, so poles that overflow give a surface that is not valid
  // rather than null.
  auto moved = std::make_shared<BSurface>(std::move(n), data_, Sense());
  // Moved by a similarity, the surface keeps its parameterisation and nearest points: it answers
  // the parameters of its points from those kept for this one.
  if (tf.IsSimilarity(1e-12)) moved->ShareWarmAnswers(*this, tf);
  return moved;
}

// ---- Offset surface ------------------------------------------------------------------------------

bool OffsetSurface::IsEvaluable() const { return d_.surface && d_.surface->IsEvaluable(); }

SurfaceParamInfo OffsetSurface::Param() const { return d_.surface ? d_.surface->Param() : SurfaceParamInfo{}; }

bool OffsetSurface::Eval(double u, double v, int nu, int nv, Vec3* out) const {
  if (!IsEvaluable() || !ArgsOk(u, v, nu, nv)) return false;
  const Surface& b = *d_.surface;
  Vec3 e[9];
  // Second derivatives are fetched even for a position alone, so a base that cannot supply them
  // makes the whole evaluation fail.
  if (!b.Eval(u, v, 2, 2, e)) return false;
  const Vec3 &bu = e[1], &bv = e[3], &buu = e[2], &buv = e[4], &bvv = e[6];
  const Vec3 nn = Cross(bu, bv);
  const double len = Norm(nn);
  Vec3 unit;
  // Where the partials are parallel or vanish, as at a pole, the base's own Normal supplies the
  // direction. dUnit then answers zero, and the first derivatives are those of the base.
  if (len > 1e-300) {
    unit = nn / len;
  } else if (!b.Normal(u, v, unit)) {
    return false;
  }
  // The sign comes from the base's sense, not this surface's: an offset of 2 from a '-' base moves
  // 2 against the natural normal.
  const double d = d_.offset * (b.IsPositive() ? 1.0 : -1.0);
  const int W = nu + 1;
  out[0] = e[0] + unit * d;
  if (nu >= 1 || nv >= 1) {
    auto dUnit = [&](const Vec3& dn) {
      // Derivative of N / |N|: the part of dN along the unit normal only changes the length, so it
      // is removed before dividing.
      return len > 1e-300 ? (dn - unit * Dot(dn, unit)) / len : Vec3{};
    };
    // Product rule on bu x bv, which is why buu, buv and bvv are needed.
    const Vec3 nu1 = dUnit(Cross(buu, bv) + Cross(bu, buv));
    const Vec3 nv1 = dUnit(Cross(buv, bv) + Cross(bu, bvv));
    if (nu >= 1) out[1] = bu + nu1 * d;
    if (nv >= 1) out[W] = bv + nv1 * d;
  }
  return HigherByDifferences(*this, u, v, nu, nv, out);
}

SurfacePtr OffsetSurface::Transformed(const Transform& tf) const {
  // The distance to the base stays constant under a similarity; uneven scaling would break that.
  if (!d_.surface || !tf.IsSimilarity()) return nullptr;
  OffsetSurfaceData d = d_;
  d.surface = d_.surface->Transformed(tf);
  if (!d.surface) return nullptr;
  d.offset = d_.offset * tf.LengthScale();
  return std::make_shared<OffsetSurface>(std::move(d), Sense());
}

// ---- Swept surface -------------------------------------------------------------------------------

bool SweptSurface::IsEvaluable() const { return d_.section && d_.section->IsEvaluable(); }

SurfaceParamInfo SweptSurface::Param() const {
  SurfaceParamInfo p;
  if (d_.section) p.u = d_.section->Param();
  p.v.range = {-kInf, kInf};
  p.v.bound[0] = p.v.bound[1] = BoundKind::Infinite;
  return p;
}

bool SweptSurface::Eval(double u, double v, int nu, int nv, Vec3* out) const {
  if (!IsEvaluable() || !ArgsOk(u, v, nu, nv)) return false;
  Vec3 c[17];
  if (!d_.section->Eval(u, nu, c)) return false;
  const int W = nu + 1;
  for (int j = 0; j <= nv; ++j)
    for (int i = 0; i <= nu; ++i) {
      // C(u) + v D is linear in v, so mixed derivatives and those of order two or more in v
      // vanish; for them r keeps its initial value.
      Vec3 r;
      if (j == 0) {
        r = c[i];
        if (i == 0) r += d_.sweep * v;
      } else if (j == 1 && i == 0) {
        r = d_.sweep;
      }
      out[i + W * j] = r;
    }
  return true;
}

SurfacePtr SweptSurface::Transformed(const Transform& tf) const {
  if (!d_.section) return nullptr;
  SweptSurfaceData d = d_;
  d.section = d_.section->Transformed(tf);
  if (!d.section) return nullptr;
  // The sweep keeps its length and is not normalised, so the same v still reaches the moved point.
  d.sweep = tf.ApplyVector(d_.sweep);
  return std::make_shared<SweptSurface>(std::move(d), Sense());
}

// ---- Spun surface --------------------------------------------------------------------------------

bool SpunSurface::IsEvaluable() const { return d_.profile && d_.profile->IsEvaluable(); }

SurfaceParamInfo SpunSurface::Param() const {
  SurfaceParamInfo p;
  if (d_.profile) p.u = d_.profile->Param();
  // At a point where the profile meets the axis the circle shrinks to a point, so that end is
  // degenerate. The range is then cut there and u can no longer wrap.
  if (d_.start_param) {
    p.u.range.low = *d_.start_param;
    p.u.bound[0] = BoundKind::Degenerate;
    p.u.periodic = false;
  }
  if (d_.end_param) {
    p.u.range.high = *d_.end_param;
    p.u.bound[1] = BoundKind::Degenerate;
    p.u.periodic = false;
  }
  p.v.range = {0.0, kTwoPi};
  p.v.periodic = true;
  p.v.closed = true;
  return p;
}

bool SpunSurface::Eval(double u, double v, int nu, int nv, Vec3* out) const {
  if (!IsEvaluable() || !ArgsOk(u, v, nu, nv)) return false;
  Vec3 c[17];
  if (!d_.profile->Eval(u, nu, c)) return false;
  const Vec3 a = Normalized(d_.axis);
  const int W = nu + 1;
  for (int i = 0; i <= nu; ++i) {
    // z is the projection of the profile point on the axis; base is constant, so derivatives
    // project without it. With base at the origin, axis Z and C = (3, 0, 5), z is (0, 0, 5), w is
    // (3, 0, 0) and aw is (0, 3, 0), so a quarter turn gives (0, 3, 5).
    const Vec3 z = i == 0 ? d_.base + a * Dot(c[0] - d_.base, a) : a * Dot(c[i], a);
    const Vec3 w = c[i] - z;
    const Vec3 aw = Cross(a, w);
    for (int j = 0; j <= nv; ++j) {
      double cv, sv;
      Trig(v, j, cv, sv);
      Vec3 r = w * cv + aw * sv;
      // z does not depend on v, so it drops out of each v-derivative.
      if (j == 0) r += z;
      out[i + W * j] = r;
    }
  }
  return true;
}

SurfacePtr SpunSurface::Transformed(const Transform& tf) const {
  // Uneven scaling could turn the circles into ellipses, which this form cannot express.
  if (!d_.profile || !tf.IsSimilarity()) return nullptr;
  SpunSurfaceData d = d_;
  d.profile = d_.profile->Transformed(tf);
  if (!d.profile) return nullptr;
  d.base = tf.Apply(d_.base);
  d.axis = Normalized(tf.ApplyVector(d_.axis));
  if (d_.start) d.start = tf.Apply(*d_.start);
  if (d_.end) d.end = tf.Apply(*d_.end);
  if (d_.x_axis) d.x_axis = Normalized(tf.ApplyVector(*d_.x_axis));
  return std::make_shared<SpunSurface>(std::move(d), Sense());
}

// ---- Blended edge --------------------------------------------------------------------------------

bool BlendedEdge::IsEvaluable() const {
  return d_.spine && d_.spine->IsEvaluable() && d_.surface[0] && d_.surface[1] &&
         d_.surface[0]->IsEvaluable() && d_.surface[1]->IsEvaluable();
}

SurfaceParamInfo BlendedEdge::Param() const {
  SurfaceParamInfo p;
  if (d_.spine) p.u = d_.spine->Param();
  // An 'L' limit trims the spine at the parameter of its first point. If that point cannot be
  // placed on the spine, the spine's own end stays, but u still stops being periodic.
  if (d_.start && d_.start->type == 'L' && !d_.start->hvec.empty() && d_.spine) {
    double t;
    if (d_.spine->Parameterise(d_.start->hvec[0], t)) p.u.range.low = t;
    p.u.periodic = false;
  }
  if (d_.end && d_.end->type == 'L' && !d_.end->hvec.empty() && d_.spine) {
    double t;
    if (d_.spine->Parameterise(d_.end->hvec[0], t)) p.u.range.high = t;
    p.u.periodic = false;
  }
  p.v.range = {0.0, 1.0};
  return p;
}

// Builds the arc at u: the centre on the spine, the nearest point of each support as contact, x
// towards the first contact, y at right angles to it on the second contact's side, and the angle
// between them.
bool BlendedEdge::Section(double u, Vec3& centre, Vec3& x, Vec3& y, double& angle, double& radius) const {
  Vec3 c[1];
  if (!d_.spine->Eval(u, 0, c)) return false;
  centre = c[0];
  Vec3 contact[2];
  for (int k = 0; k < 2; ++k) {
    const Surface& s = *d_.surface[k];
    const double r = std::fabs(d_.range[k]);
    Vec2 uv = hint_[k];
    bool ok = false;
    Vec3 q[1];
    // A refined hint counts only if its distance from the centre matches the range, within 1e-5
    // for a radius of 10 and 1e-6 for radii up to 1. Otherwise the refinement may have settled on
    // another part of the support, and the full search runs.
    if (hinted_ && RefineOnSurface(s, centre, uv) && s.Eval(uv.u, uv.v, 0, 0, q))
      ok = std::fabs(Distance(q[0], centre) - r) <= 1e-6 * std::max(1.0, r);
    if (!ok) {
      if (!NearestOnSurface(s, centre, uv) || !s.Eval(uv.u, uv.v, 0, 0, q)) return false;
    }
    hint_[k] = uv;
    contact[k] = q[0];
  }
  hinted_ = true;
  // A spine of negative sense swaps the contacts, so v = 0 then lies on surface[1].
  const bool reversed = !d_.spine->IsPositive();
  const Vec3 a = contact[reversed ? 1 : 0] - centre;
  const Vec3 b = contact[reversed ? 0 : 1] - centre;
  // With no range given, the measured distance to the first contact serves as the radius.
  radius = std::fabs(d_.range[0]) > 0.0 ? std::fabs(d_.range[0]) : Norm(a);
  x = Normalized(a);
  const Vec3 bn = Normalized(b);
  // Removing the part along x leaves y on b's side, so the angle falls between 0 and pi.
  // Perpendicular contacts give y = bn and pi / 2.
  y = Normalized(bn - x * Dot(bn, x));
  angle = std::atan2(Dot(bn, y), Dot(bn, x));
  // y has unit length unless b is parallel to x and nothing is left to normalise. The negated test
  // also catches NaN.
  if (!(Norm(y) > 0.5)) {
    // Contacts in line with the centre: a half turn about the spine tangent.
    Vec3 t[2];
    if (!d_.spine->Eval(u, 1, t)) return false;
    y = Normalized(Cross(Normalized(t[1]), x));
    angle = kPi;
  }
  return true;
}

bool BlendedEdge::Eval(double u, double v, int nu, int nv, Vec3* out) const {
  if (!IsEvaluable() || !ArgsOk(u, v, nu, nv)) return false;
  Vec3 c, x, y;
  double angle, radius;
  if (!Section(u, c, x, y, angle, radius)) return false;
  out[0] = c + (x * std::cos(v * angle) + y * std::sin(v * angle)) * radius;
  const int W = nu + 1;
  // The factor angle comes from the chain rule, as v runs from 0 to 1 over the whole arc.
  if (nv >= 1) out[W] = (y * std::cos(v * angle) - x * std::sin(v * angle)) * (radius * angle);
  if (nu >= 1) {
    // Section yields no u-derivative, so the position is differenced. The inner calls ask for
    // orders (0, 0) and so do not recurse further.
    const double h = 1e-6 * (1.0 + std::fabs(u));
    Vec3 lo[1], hi[1];
    if (!Eval(u - h, v, 0, 0, lo) || !Eval(u + h, v, 0, 0, hi)) return false;
    out[1] = (hi[0] - lo[0]) / (2.0 * h);
  }
  return HigherByDifferences(*this, u, v, nu, nv, out);
}

SurfacePtr BlendedEdge::Transformed(const Transform& tf) const {
  if (!tf.IsSimilarity() || !d_.spine || !d_.surface[0] || !d_.surface[1]) return nullptr;
  BlendedEdgeData d = d_;
  d.spine = d_.spine->Transformed(tf);
  d.surface[0] = d_.surface[0]->Transformed(tf);
  d.surface[1] = d_.surface[1]->Transformed(tf);
  if (!d.spine || !d.surface[0] || !d.surface[1]) return nullptr;
  const double s = tf.LengthScale();
  // Ranges are lengths: doubling the model turns a range of 5 into 10, while thumb weights and
  // limit types stay as they are.
  d.range[0] *= s;
  d.range[1] *= s;
  // Param projects these points on the spine, so they must move along with it.
  for (auto* lim : {&d.start, &d.end})
    if (*lim)
      for (auto& p : (*lim)->hvec) p = tf.Apply(p);
  // The search hints are not carried over, so the first evaluation of the new record does a full
  // search on both supports.
  return std::make_shared<BlendedEdge>(std::move(d), Sense());
}

SurfacePtr BlendBound::Transformed(const Transform& tf) const {
  if (!d_.blend) return nullptr;
  // The boundary number is kept, as it only selects a side of the blend.
  BlendBoundData d = d_;
  d.blend = d_.blend->Transformed(tf);
  if (!d.blend) return nullptr;
  return std::make_shared<BlendBound>(std::move(d), Sense());
}

}  // namespace kivu::pk::geom
