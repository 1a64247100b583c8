// Intersection curves: the branch of S1 ^ S2 that the chart selects. A point at parameter t is where
// both surfaces meet the plane through the chart chord point of t, orthogonal to the chord.
#include <algorithm>
#include <cmath>
#include <limits>

#include "pk/geometry/Curve.h"
#include "pk/geometry/Numeric.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/Transform.h"

namespace kivu::pk::geom {

namespace {

// Solves the 4x4 system a x = b by Gaussian elimination with partial pivoting.
bool Solve4(double a[4][4], double b[4], double x[4]) {
  for (int c = 0; c < 4; ++c) {
    int piv = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
    // Written as a negation so that a NaN pivot is refused along with a vanishing one. Both a and
    // b are overwritten by the elimination, even when the solve fails.
    if (!(std::fabs(a[piv][c]) > 1e-300)) return false;
    if (piv != c) {
      for (int k = 0; k < 4; ++k) std::swap(a[c][k], a[piv][k]);
      std::swap(b[c], b[piv]);
    }
    for (int r = c + 1; r < 4; ++r) {
      const double f = a[r][c] / a[c][c];
      for (int k = c; k < 4; ++k) a[r][k] -= f * a[c][k];
      b[r] -= f * b[c];
    }
  }
  for (int r = 3; r >= 0; --r) {
    double s = b[r];
    for (int k = r + 1; k < 4; ++k) s -= a[r][k] * x[k];
    x[r] = s / a[r][r];
  }
  return true;
}

// The zero vector stands for a normal that cannot be computed: the cross product taken with it
// vanishes too, and the callers then fall back on chart chords.
Vec3 OrientedNormal(const Surface& s, double u, double v) {
  Vec3 n;
  if (!s.Normal(u, v, n)) return {};
  return s.IsPositive() ? n : -n;
}

}  // namespace

// Charts longer than this are kept as data (a file cannot make the first evaluation take for ever).
constexpr size_t kMaxChartPoints = 200000;

IntersectionCurve::IntersectionCurve(IntersectionData d, char sense)
    : Curve(CurveKind::Intersection, sense), d_(std::move(d)) {}

const std::vector<double>& IntersectionCurve::ChartParams() const {
  Prepare();
  return params_;
}

// Builds the chart points, their surface parameters and the curve parameters on first use; later
// calls return at once. Every public query goes through here before it reads those members.
void IntersectionCurve::Prepare() const {
  if (prepared_) return;
  prepared_ = true;
  points_ = d_.chart.hvec;
  // An emptied chart leaves no parameters and a curve that is not evaluable; d_ still holds all
  // the points.
  if (points_.size() > kMaxChartPoints) points_.clear();
  const size_t n = points_.size();
  if (n >= 2) {
    const LimitData& a = d_.start;
    const LimitData& b = d_.end;
    const bool sameHelp = a.type == 'H' && b.type == 'H' && !a.hvec.empty() && !b.hvec.empty() &&
                          Distance(a.hvec[0], b.hvec[0]) <= 1e-9;
    const bool chartCloses = Distance(points_.front(), points_.back()) <= 1e-9;
    closed_ = sameHelp || chartCloses;
    // A closed curve needs its first point repeated at the end, so that the last chart segment
    // leads back to the start. A chart that already closes must not get it twice: the zero-length
    // segment would stop the parameters increasing.
    if (closed_ && !chartCloses) points_.push_back(points_.front());
  }
  const size_t m = points_.size();
  solvable_ = m >= 2 && d_.surface[0] && d_.surface[1] && d_.surface[0]->IsEvaluable() &&
              d_.surface[1]->IsEvaluable();
  uv_.assign(m, {0, 0, 0, 0});
  // Surface parameters of the chart points: a full search for the first, then refinement from the
  // neighbour.
  std::vector<Vec3> tangents(m);
  if (solvable_) {
    for (size_t i = 0; i < m; ++i) {
      for (int k = 0; k < 2; ++k) {
        Vec2 uv{};
        bool ok;
        if (i == 0) {
          ok = NearestOnSurface(*d_.surface[k], points_[i], uv);
        } else {
          uv = {uv_[i - 1][2 * k], uv_[i - 1][2 * k + 1]};
          ok = RefineOnSurface(*d_.surface[k], points_[i], uv);
          Vec3 q[1];
          // Refinement can settle on a wrong local minimum when neighbouring chart points lie far
          // apart. A foot more than 1e-6 from the chart point is therefore searched for again over
          // the whole surface.
          if (ok && d_.surface[k]->Eval(uv.u, uv.v, 0, 0, q) && Distance(q[0], points_[i]) > 1e-6)
            ok = NearestOnSurface(*d_.surface[k], points_[i], uv);
        }
        if (!ok) solvable_ = false;
        uv_[i][2 * k] = uv.u;
        uv_[i][2 * k + 1] = uv.v;
      }
      tangents[i] = Normalized(Cross(OrientedNormal(*d_.surface[0], uv_[i][0], uv_[i][1]),
                                     OrientedNormal(*d_.surface[1], uv_[i][2], uv_[i][3])));
    }
  }
  // Tangents point along the chart; where the surfaces are tangent, use the chords.
  for (size_t i = 0; i < m; ++i) {
    const Vec3 chord = points_[std::min(i + 1, m - 1)] - points_[i > 0 ? i - 1 : 0];
    // A normalised tangent has length one or, where the normals are parallel or undefined, none,
    // so 0.5 tells the two apart.
    if (!(Norm(tangents[i]) > 0.5)) tangents[i] = Normalized(chord);
    if (Dot(tangents[i], chord) < 0.0) tangents[i] = -tangents[i];
  }
  params_.assign(m, d_.chart.base_parameter);
  double f = d_.chart.base_scale > 0.0 ? d_.chart.base_scale : 1.0;
  for (size_t i = 1; i < m; ++i) {
    const Vec3 prev = points_[i] - points_[i - 1];
    const double c = Norm(prev);
    params_[i] = params_[i - 1] + c * f;
    if (i + 1 < m) {
      const Vec3 next = points_[i + 1] - points_[i];
      const double cn = Norm(next);
      const double cosA = cn > 0.0 ? Dot(tangents[i], next) / cn : 1.0;
      const double cosB = c > 0.0 ? Dot(tangents[i], prev) / c : 1.0;
      // The speed at a chart point is 1 / (f * cosine between tangent and chord), so this factor
      // makes it equal on both sides. With f = 1, cosB = 0.8 and cosA = 1 the next f is 0.8, and
      // the speed is 1.25 either way. Chords nearly square to the tangent, or running against it,
      // leave f as it was.
      if (cosA > 1e-3 && cosB > 1e-3) f = f * cosB / cosA;
    }
  }
  // Segment searches these values and SolveAt divides by their differences, so they must strictly
  // increase; a repeated chart point makes the curve not evaluable.
  for (size_t i = 1; i < m; ++i)
    if (!(params_[i] > params_[i - 1])) solvable_ = false;
}

bool IntersectionCurve::IsEvaluable() const {
  Prepare();
  return solvable_;
}

ParamInfo IntersectionCurve::Param() const {
  Prepare();
  ParamInfo p;
  if (params_.empty()) return p;
  p.range = {params_.front(), params_.back()};
  p.periodic = closed_;
  p.closed = closed_;
  if (!closed_) {
    if (d_.start.type == 'T') p.bound[0] = BoundKind::Degenerate;
    if (d_.end.type == 'T') p.bound[1] = BoundKind::Degenerate;
  }
  return p;
}

// Needs at least two parameters, which solvable_ guarantees. With parameters 0, 1, 3, t = 1 gives
// segment 1, t = 3 is clamped back to segment 1, and t = -5 gives segment 0.
int IntersectionCurve::Segment(double t) const {
  const int m = static_cast<int>(params_.size());
  auto it = std::upper_bound(params_.begin(), params_.end(), t);
  int i = static_cast<int>(it - params_.begin()) - 1;
  return std::clamp(i, 0, m - 2);
}

// Newton iteration on the four surface parameters: three equations make the two surface points
// coincide and the fourth puts the first of them in the plane through q square to the chord.
// Outside the chart's range s leaves 0 to 1 and the end chord is extended.
bool IntersectionCurve::SolveAt(double t, Vec3& x, double uv[4]) const {
  const int i = Segment(t);
  const Vec3 c = points_[i + 1] - points_[i];
  const double dt = params_[i + 1] - params_[i];
  const double s = (t - params_[i]) / dt;
  const Vec3 q = points_[i] + c * s;
  // Start from the interpolated surface parameters (periodic jumps taken the short way).
  for (int k = 0; k < 4; ++k) {
    const double a = uv_[i][k], b = uv_[i + 1][k];
    const ParamInfo pi = (k < 2 ? d_.surface[0] : d_.surface[1])->Param().u;
    const ParamInfo pj = (k < 2 ? d_.surface[0] : d_.surface[1])->Param().v;
    const ParamInfo& dir = (k % 2 == 0) ? pi : pj;
    double diff = b - a;
    // With period 1, going from 0.9 to 0.1 gives -0.8, which becomes 0.2; halfway the start is 1.0
    // rather than 0.5, on the far side of the surface.
    if (dir.periodic) diff = std::remainder(diff, dir.range.Length());
    uv[k] = a + diff * s;
  }
  const Surface& s1 = *d_.surface[0];
  const Surface& s2 = *d_.surface[1];
  const double scale = std::max(1.0, Norm(q));
  Vec3 e1[4], e2[4];
  double best = std::numeric_limits<double>::infinity();
  double bestUv[4] = {uv[0], uv[1], uv[2], uv[3]};
  for (int it = 0; it < 30; ++it) {
    if (!s1.Eval(uv[0], uv[1], 1, 1, e1) || !s2.Eval(uv[2], uv[3], 1, 1, e2)) return false;
    const Vec3 r = e1[0] - e2[0];
    const double g = Dot(e1[0] - q, c);
    // Dividing g by the chord length turns it into a distance from the plane, comparable with the
    // gap between the surfaces.
    const double res = Norm(r) + std::fabs(g) / std::max(Norm(c), 1e-300);
    if (res < best) {
      // Steps are not damped and may make things worse, so the best parameters are remembered and
      // restored after the loop.
      best = res;
      std::copy(uv, uv + 4, bestUv);
    }
    if (res <= 1e-14 * scale) break;
    double a[4][4] = {{e1[1].x, e1[2].x, -e2[1].x, -e2[2].x},
                      {e1[1].y, e1[2].y, -e2[1].y, -e2[2].y},
                      {e1[1].z, e1[2].z, -e2[1].z, -e2[2].z},
                      {Dot(e1[1], c), Dot(e1[2], c), 0.0, 0.0}};
    double b[4] = {-r.x, -r.y, -r.z, -g};
    double step[4];
    // A singular system, as where the surfaces are tangent, ends the iteration without failing:
    // the best point so far may still pass the looser 1e-7 test below.
    if (!Solve4(a, b, step)) break;
    for (int k = 0; k < 4; ++k) uv[k] += step[k];
  }
  std::copy(bestUv, bestUv + 4, uv);
  if (!s1.Eval(uv[0], uv[1], 0, 0, e1) || !s2.Eval(uv[2], uv[3], 0, 0, e2)) return false;
  x = (e1[0] + e2[0]) * 0.5;
  return best <= 1e-7 * scale;
}

bool IntersectionCurve::Eval(double t, int n, Vec3* out) const {
  Prepare();
  if (!solvable_ || n < 0 || !std::isfinite(t)) return false;
  const ParamInfo p = Param();
  if (p.periodic) t = WrapPeriodic(t, p.range.low, p.range.Length());
  double uv[4];
  if (!SolveAt(t, out[0], uv)) return false;
  if (n == 0) return true;
  const int i = Segment(t);
  const double dt = params_[i + 1] - params_[i];
  auto firstDerivative = [&](double tt, const double* uvs, Vec3& d1) {
    const Vec3 tan = Cross(OrientedNormal(*d_.surface[0], uvs[0], uvs[1]),
                           OrientedNormal(*d_.surface[1], uvs[2], uvs[3]));
    const int seg = Segment(tt);
    const Vec3 cc = points_[seg + 1] - points_[seg];
    const double ddt = params_[seg + 1] - params_[seg];
    const double tc = Dot(tan, cc);
    if (Norm(tan) > 1e-12 && std::fabs(tc) > 1e-12 * Norm(tan) * Norm(cc))
      d1 = tan * (Dot(cc, cc) / ddt / tc);
    else
      d1 = cc / ddt;
  };
  firstDerivative(t, uv, out[1]);
  if (n >= 2) {
    // Higher derivatives by central differences of the order below.
    const double h = 1e-4 * dt;
    // Each order evaluates the one below it on both sides, so the cost at least doubles per order.
    // The arrays hold orders 0 to 7, which limits n to 8. Near an open end one side falls outside
    // the range and relies on the extended chord.
    for (int k = 2; k <= n; ++k) {
      Vec3 a[8], b[8];
      if (k - 1 > 7) return false;
      if (!Eval(t - h, k - 1, a) || !Eval(t + h, k - 1, b)) return false;
      out[k] = (b[k - 1] - a[k - 1]) / (2.0 * h);
    }
  }
  return true;
}

bool IntersectionCurve::Parameterise(const Vec3& p, double& t) const {
  Prepare();
  if (!solvable_) return false;
  // Nearest point of the chart polyline as the start, then Newton on the curve itself.
  double best = std::numeric_limits<double>::infinity();
  double start = params_.front();
  for (size_t i = 0; i + 1 < points_.size(); ++i) {
    const Vec3 c = points_[i + 1] - points_[i];
    const double cc = Dot(c, c);
    const double s = cc > 0.0 ? std::clamp(Dot(p - points_[i], c) / cc, 0.0, 1.0) : 0.0;
    const double d = Distance(points_[i] + c * s, p);
    if (d < best) {
      best = d;
      // Interpolating linearly within the segment matches how SolveAt places its plane, so the
      // start is already close to the answer.
      start = params_[i] + s * (params_[i + 1] - params_[i]);
    }
  }
  const ParamInfo pi = Param();
  t = start;
  return RefineOnCurve(*this, p, pi.range, pi.periodic, t);
}

CurvePtr IntersectionCurve::Transformed(const Transform& tf) const {
  IntersectionData d = d_;
  for (int k = 0; k < 2; ++k) {
    if (!d_.surface[k]) return nullptr;
    d.surface[k] = d_.surface[k]->Transformed(tf);
    if (!d.surface[k]) return nullptr;
  }
  for (auto& v : d.chart.hvec) v = tf.Apply(v);
  for (auto& v : d.start.hvec) v = tf.Apply(v);
  for (auto& v : d.end.hvec) v = tf.Apply(v);
  // Parameters are chord lengths times this scale, so dividing keeps them unchanged: at length
  // scale 2 a chord of 3 becomes 6, and a base scale of 1 becomes 0.5, giving 3 again.
  d.chart.base_scale = d_.chart.base_scale / std::max(tf.LengthScale(), 1e-300);
  return std::make_shared<IntersectionCurve>(std::move(d), Sense());
}

}  // namespace kivu::pk::geom
