#include "pk/geometry/Numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "pk/geometry/InversionMemo.h"
#include "pk/geometry/SampleMemo.h"

namespace kivu::pk::geom {

double WrapPeriodic(double t, double low, double period) {
  if (!(period > 0.0) || !std::isfinite(t)) return t;
  double r = std::fmod(t - low, period);
  if (r < 0.0) r += period;
  if (r >= period) r -= period;
  return low + r;
}

double IntoRange(const ParamInfo& p, double t) {
  if (p.periodic) return WrapPeriodic(t, p.range.low, p.range.Length());
  return std::clamp(t, p.range.low, p.range.high);
}

Interval SearchWindow(const ParamInfo& p) {
  Interval w = p.range;
  if (!std::isfinite(w.low)) w.low = -kUnboundedWindow;
  if (!std::isfinite(w.high)) w.high = kUnboundedWindow;
  if (w.high < w.low) std::swap(w.low, w.high);
  return w;
}

namespace {

int SampleCount(const Curve& c) {
  switch (c.Kind()) {
    case CurveKind::Line: return 2;
    case CurveKind::Circle:
    case CurveKind::Ellipse: return 16;
    case CurveKind::BCurve: {
      const auto& b = static_cast<const BCurve&>(c);
      return std::clamp(8 * (b.Nurbs().n_knots + 1), 32, 2048);
    }
    case CurveKind::Intersection: {
      const auto& ic = static_cast<const IntersectionCurve&>(c);
      return std::clamp(4 * static_cast<int>(ic.Data().chart.hvec.size()), 32, 4096);
    }
    default: return 96;
  }
}

}  // namespace

bool RefineOnCurve(const Curve& c, const Vec3& p, const Interval& window, bool periodic, double& t) {
  Vec3 d[3];
  double best = t;
  if (!c.Eval(t, 0, d)) return false;
  double bestDist = Distance(d[0], p);
  for (int it = 0; it < 40; ++it) {
    if (!c.Eval(t, 2, d)) break;
    const Vec3 r = d[0] - p;
    const double f = Dot(r, d[1]);
    double fp = Dot(d[1], d[1]) + Dot(r, d[2]);
    if (fp <= 0.0) fp = Dot(d[1], d[1]);
    if (!(fp > 0.0)) break;
    double step = -f / fp;
    const double span = window.Length();
    if (span > 0.0 && std::fabs(step) > 0.25 * span) step = std::copysign(0.25 * span, step);
    double tn = t + step;
    if (!periodic) tn = std::clamp(tn, window.low, window.high);
    Vec3 q[1];
    if (!c.Eval(tn, 0, q)) break;
    const double dist = Distance(q[0], p);
    bool bettered = false;
    if (dist <= bestDist) {
      bettered = dist < bestDist || tn != best;
      bestDist = dist;
      best = tn;
    } else {
      // Damp the step when it overshoots.
      tn = t + 0.5 * (tn - t);
      if (c.Eval(tn, 0, q) && Distance(q[0], p) < bestDist) {
        bestDist = Distance(q[0], p);
        best = tn;
        bettered = true;
      }
    }
    if (std::fabs(tn - t) <= 1e-15 * std::max(1.0, std::fabs(t))) break;
    // Each step starts from the best point so far: a step that found nothing better is taken again
    // exactly as it was, for good.
    if (!bettered) break;
    t = best;
  }
  t = best;
  if (periodic && window.Length() > 0.0) t = WrapPeriodic(t, window.low, window.Length());
  return true;
}

namespace {

// The nearest point of a circle's arc over window to p, in closed form: the angle of p seen from the
// centre in the circle's plane when the arc reaches it, else the nearer end of the arc (the lower on
// a tie, as the samples below find it). Distance falls towards that angle along the circle both ways
// and rises away from it, so nothing else can be nearer. False for what the samples answer: a circle
// without a radius, a periodic search over less than the whole circle.
bool NearestOnCircle(const Circle& c, const Vec3& p, const Interval& window, bool periodic, double& t) {
  const CircleData& d = c.Data();
  const double span = window.Length();
  if (!(d.radius > 0.0) || !(span >= 0.0) || !std::isfinite(span)) return false;
  const bool whole = span >= kTwoPi * (1.0 - 1e-14);
  if (periodic && !whole) return false;
  const Vec3 y = Cross(d.normal, d.x_axis);
  const Vec3 r = p - d.centre;
  const double a = Dot(r, d.x_axis), b = Dot(r, y);
  if (a == 0.0 && b == 0.0) {
    // On the axis every point of the circle is as near.
    t = window.low;
    return true;
  }
  const double angle = WrapPeriodic(std::atan2(b, a), window.low, kTwoPi);
  if (whole || angle <= window.high) {
    t = periodic ? WrapPeriodic(angle, window.low, span) : std::min(angle, window.high);
    return true;
  }
  Vec3 lo[1], hi[1];
  if (!c.Eval(window.low, 0, lo) || !c.Eval(window.high, 0, hi)) return false;
  t = Distance(hi[0], p) < Distance(lo[0], p) ? window.high : window.low;
  return true;
}

}  // namespace

namespace {

// The kept samples of a B-curve over window, evaluated and kept first when they are not.
const CurveSampleMemo::Row& KeptSamples(const Curve& c, const Interval& window, int n) {
  if (const CurveSampleMemo::Row* row = c.Samples().Find(window, n)) return *row;
  CurveSampleMemo::Row& fresh = c.Samples().Start(window, n);
  Vec3 q[1];
  for (int i = 0; i <= n; ++i) {
    const double s = window.low + window.Length() * i / n;
    if (c.Eval(s, 0, q)) {
      fresh.points[static_cast<size_t>(i)] = q[0];
      fresh.ok[static_cast<size_t>(i)] = 1;
    }
  }
  return fresh;
}

}  // namespace

void KeepCurveSamples(const Curve& c, const Interval& window) {
  if (c.Kind() != CurveKind::BCurve || !c.IsEvaluable()) return;
  KeptSamples(c, window, SampleCount(c));
}

bool NearestOnCurve(const Curve& c, const Vec3& p, const Interval& window, bool periodic, double& t) {
  if (!c.IsEvaluable()) return false;
  if (c.Kind() == CurveKind::Circle && NearestOnCircle(static_cast<const Circle&>(c), p, window, periodic, t))
    return true;
  const int n = SampleCount(c);
  double bestT = window.low;
  double bestD = std::numeric_limits<double>::infinity();
  Vec3 q[1];
  if (c.Kind() == CurveKind::BCurve) {
    // The samples of a B-curve over this window are evaluated once and kept with the record; the walk
    // over them is the walk below.
    const CurveSampleMemo::Row* row = &KeptSamples(c, window, n);
    for (int i = 0; i <= n; ++i) {
      if (!row->ok[static_cast<size_t>(i)]) continue;
      const double dd = Distance(row->points[static_cast<size_t>(i)], p);
      if (dd < bestD) {
        bestD = dd;
        bestT = window.low + window.Length() * i / n;
      }
    }
  } else {
    for (int i = 0; i <= n; ++i) {
      const double s = window.low + window.Length() * i / n;
      if (!c.Eval(s, 0, q)) continue;
      const double dd = Distance(q[0], p);
      if (dd < bestD) {
        bestD = dd;
        bestT = s;
      }
    }
  }
  if (!std::isfinite(bestD)) return false;
  // Refine from the best sample and from its neighbours to avoid a wrong local minimum.
  double result = bestT;
  double resultD = std::numeric_limits<double>::infinity();
  const double h = window.Length() / n;
  // A start clamped onto one already taken refines to the same point: it is not run again.
  double taken[3];
  int nTaken = 0;
  for (double start : {bestT, bestT - 0.5 * h, bestT + 0.5 * h}) {
    // A later start replaces the point found only when nearer by more than 1e-15: none can be once
    // the point found is that near.
    if (resultD <= 1e-15) break;
    if (!periodic) start = std::clamp(start, window.low, window.high);
    if (std::find(taken, taken + nTaken, start) != taken + nTaken) continue;
    taken[nTaken++] = start;
    double tt = start;
    if (!RefineOnCurve(c, p, window, periodic, tt)) continue;
    if (c.Eval(tt, 0, q)) {
      const double dd = Distance(q[0], p);
      if (dd < resultD - 1e-15) {
        resultD = dd;
        result = tt;
      }
    }
  }
  if (!std::isfinite(resultD)) return false;
  t = result;
  return true;
}

bool NearestOnCurve(const Curve& c, const Vec3& p, double& t) {
  const ParamInfo pi = c.Param();
  return NearestOnCurve(c, p, SearchWindow(pi), pi.periodic, t);
}

namespace {

// The B-surface evaluations of one inversion, by the exact parameters: the refinements from its
// several starts mostly arrive at the same points and step on from there, and an evaluation is a
// pure function of its parameters, so a kept one is the one computed again. Most asks are for points
// not kept, so the kept evaluations are found through a small hash of their parameters rather than
// by a walk over all of them; when it fills it starts again, which costs evaluations only.
class SecondOrderEvals {
 public:
  explicit SecondOrderEvals(const BSurface* s) : s_(s) { std::memset(slot_, -1, sizeof slot_); }

  bool Eval(double u, double v, Vec3* out) {
    int k = Find(u, v);
    if (k >= 0 && full_[k]) {
      if (ok_[k]) Load(k, out);
      return ok_[k];
    }
    const bool ok = s_->EvalSecondOrder(u, v, out);
    if (k < 0) k = Add(u, v);
    full_[k] = 1;
    ok_[k] = ok;
    if (ok)
      for (int t = 0; t < 9; ++t) d_[k][t][0] = out[t].x, d_[k][t][1] = out[t].y, d_[k][t][2] = out[t].z;
    return ok;
  }

  // The position at (u, v): a kept evaluation's, or the surface's evaluation of the position alone,
  // which gives the same bits as its evaluation with derivatives and fails alike.
  bool Position(double u, double v, Vec3& p) {
    if (const int k = Find(u, v); k >= 0) {
      if (ok_[k]) p = Vec3{d_[k][0][0], d_[k][0][1], d_[k][0][2]};
      return ok_[k];
    }
    const bool ok = s_->Eval(u, v, 0, 0, &p);
    const int k = Add(u, v);
    full_[k] = 0;
    ok_[k] = ok;
    if (ok) d_[k][0][0] = p.x, d_[k][0][1] = p.y, d_[k][0][2] = p.z;
    return ok;
  }

  // Whether the derivatives at (u, v) are kept: Eval gives them without evaluating.
  bool HasFull(double u, double v) const {
    const int k = Find(u, v);
    return k >= 0 && full_[k];
  }

  // Keeps the derivatives at (u, v) as Eval would on evaluating there with this answer: d holds the
  // terms 0, 1, 2, 3, 4 and 6 of the evaluation, the others being 0. Only where none are kept.
  void Seed(double u, double v, bool ok, const Vec3* d) {
    int k = Find(u, v);
    if (k < 0) k = Add(u, v);
    full_[k] = 1;
    ok_[k] = ok;
    if (!ok) return;
    static constexpr int kTerm[6] = {0, 1, 2, 3, 4, 6};
    for (int t = 0; t < 9; ++t) d_[k][t][0] = d_[k][t][1] = d_[k][t][2] = 0.0;
    for (int t = 0; t < 6; ++t) {
      d_[k][kTerm[t]][0] = d[t].x;
      d_[k][kTerm[t]][1] = d[t].y;
      d_[k][kTerm[t]][2] = d[t].z;
    }
  }

  // The position at (u, v) when an evaluation there is kept: the same bits as Eval(u, v, 0, 0) gives.
  bool FindPosition(double u, double v, Vec3& p) const {
    const int k = Find(u, v);
    if (k < 0 || !ok_[k]) return false;
    p = Vec3{d_[k][0][0], d_[k][0][1], d_[k][0][2]};
    return true;
  }

 private:
  static constexpr int kSize = 64;
  static constexpr int kSlots = 128;  // a power of two, at least twice kSize: probes stay short

  // The slot where (u, v) is kept or would be: parameters equal as numbers (0 and -0 alike) share it.
  int SlotOf(double u, double v) const {
    const double cu = u + 0.0, cv = v + 0.0;
    std::uint64_t bu, bv;
    std::memcpy(&bu, &cu, sizeof bu);
    std::memcpy(&bv, &cv, sizeof bv);
    std::uint64_t h = (bu * 0x9e3779b97f4a7c15ull) ^ (bv * 0xc2b2ae3d27d4eb4full);
    h ^= h >> 31;
    int at = static_cast<int>(h & (kSlots - 1));
    while (slot_[at] >= 0 && !(u_[slot_[at]] == u && v_[slot_[at]] == v)) at = (at + 1) & (kSlots - 1);
    return at;
  }
  int Find(double u, double v) const { return slot_[SlotOf(u, v)]; }
  int Add(double u, double v) {
    if (n_ == kSize) {
      std::memset(slot_, -1, sizeof slot_);
      n_ = 0;
    }
    const int k = n_++;
    slot_[SlotOf(u, v)] = static_cast<signed char>(k);
    u_[k] = u;
    v_[k] = v;
    return k;
  }
  void Load(int k, Vec3* out) const {
    for (int t = 0; t < 9; ++t) out[t] = Vec3{d_[k][t][0], d_[k][t][1], d_[k][t][2]};
  }

  // Plain arrays, written before they are read (but the slots): an inversion makes one of these and
  // must not pay for clearing it. An entry holds the derivatives (full) or the position alone.
  const BSurface* s_;
  int n_ = 0;
  signed char slot_[kSlots];
  double u_[kSize], v_[kSize];
  bool ok_[kSize], full_[kSize];
  double d_[kSize][9][3];
};

bool RefineOnSurfaceWith(const Surface& s, const Vec3& p, Vec2& uv, SecondOrderEvals* evals);

}  // namespace

bool RefineOnSurface(const Surface& s, const Vec3& p, Vec2& uv) {
  if (s.Kind() == SurfaceKind::BSurface) {
    SecondOrderEvals evals(static_cast<const BSurface*>(&s));
    return RefineOnSurfaceWith(s, p, uv, &evals);
  }
  return RefineOnSurfaceWith(s, p, uv, nullptr);
}

namespace {

bool RefineOnSurfaceWith(const Surface& s, const Vec3& p, Vec2& uv, SecondOrderEvals* evals) {
  const SurfaceParamInfo pi = s.Param();
  const Interval wu = SearchWindow(pi.u), wv = SearchWindow(pi.v);
  Vec3 d[9];
  Vec3 q[1];
  // A B-surface's position comes out of its evaluation with derivatives to the same bits as out of
  // its evaluation alone, and both fail alike: the points a step arrives at are evaluated for their
  // position alone, and the point it ends at for its derivatives when the next step starts from it.
  // Its steps use the derivatives of total order up to two alone, which it evaluates without the rest.
  const bool reuse = evals != nullptr;
  bool haveD = false;
  if (reuse) {
    if (!evals->Eval(uv.u, uv.v, d)) return false;
    q[0] = d[0];
    haveD = true;
  } else if (!s.Eval(uv.u, uv.v, 0, 0, q)) {
    return false;
  }
  double bestD = Distance(q[0], p);
  Vec2 best = uv;
  // The step from uv depends on uv and bestD alone. Once uv comes back to where it was at an earlier
  // step with nothing better found since, the steps repeat for good and find nothing better: the
  // iteration ends there with the answer it would end with after its last step.
  constexpr int kSeen = 8;
  Vec2 seen[kSeen];
  int seenAt[kSeen];
  int nSeen = 0, bettered = -1;
  for (int it = 0; it < 50; ++it) {
    bool cycle = false;
    for (int k = 0; k < nSeen && !cycle; ++k)
      cycle = seenAt[k] > bettered && seen[k].u == uv.u && seen[k].v == uv.v;
    if (cycle) break;
    seen[it % kSeen] = uv;
    seenAt[it % kSeen] = it;
    nSeen = std::min(nSeen + 1, kSeen);
    if (!haveD && !(reuse ? evals->Eval(uv.u, uv.v, d) : s.Eval(uv.u, uv.v, 2, 2, d))) break;
    haveD = false;
    const Vec3 r = d[0] - p;
    const Vec3& su = d[1];
    const Vec3& sv = d[3];
    const Vec3& suu = d[2];
    const Vec3& suv = d[4];
    const Vec3& svv = d[6];
    const double gu = Dot(r, su), gv = Dot(r, sv);
    double a = Dot(su, su) + Dot(r, suu), b = Dot(su, sv) + Dot(r, suv), cc = Dot(sv, sv) + Dot(r, svv);
    double det = a * cc - b * b;
    if (!(det > 0.0) || a <= 0.0) {
      a = Dot(su, su);
      b = Dot(su, sv);
      cc = Dot(sv, sv);
      det = a * cc - b * b;
    }
    double du, dv;
    if (det > 1e-300) {
      du = -(cc * gu - b * gv) / det;
      dv = -(a * gv - b * gu) / det;
    } else if (a > 1e-300) {
      du = -gu / a;
      dv = 0.0;
    } else if (cc > 1e-300) {
      du = 0.0;
      dv = -gv / cc;
    } else {
      break;
    }
    const double maxU = 0.25 * wu.Length(), maxV = 0.25 * wv.Length();
    if (maxU > 0 && std::fabs(du) > maxU) du = std::copysign(maxU, du);
    if (maxV > 0 && std::fabs(dv) > maxV) dv = std::copysign(maxV, dv);
    Vec2 next{uv.u + du, uv.v + dv};
    if (!pi.u.periodic) next.u = std::clamp(next.u, wu.low, wu.high);
    if (!pi.v.periodic) next.v = std::clamp(next.v, wv.low, wv.high);
    // The point a step arrives at is judged by its position alone: most first arrivals are not
    // nearer and give way to the half step, and the derivatives at the point the step ends at are
    // evaluated at the next step's start (none when the iteration ends there).
    double dist = std::numeric_limits<double>::infinity();
    auto arrive = [&](const Vec2& at) {
      if (reuse ? evals->Position(at.u, at.v, q[0]) : s.Eval(at.u, at.v, 0, 0, q)) dist = Distance(q[0], p);
    };
    arrive(next);
    if (!(dist <= bestD)) {
      next = {uv.u + 0.5 * (next.u - uv.u), uv.v + 0.5 * (next.v - uv.v)};
      arrive(next);
    }
    const bool small = std::fabs(next.u - uv.u) <= 1e-15 * std::max(1.0, std::fabs(uv.u)) &&
                       std::fabs(next.v - uv.v) <= 1e-15 * std::max(1.0, std::fabs(uv.v));
    // A step within twelve digits of where it started that arrives no nearer (nearer by nothing, too)
    // is the rounding of the evaluations at work, not the iteration: from there on the steps wander
    // about the nearest point, or go to and fro between two points equally near, by a few units in the
    // last place, for as long as the iteration is allowed to run. It ends with the best point found.
    const bool settled = std::fabs(next.u - uv.u) <= 1e-12 * std::max(1.0, std::fabs(uv.u)) &&
                         std::fabs(next.v - uv.v) <= 1e-12 * std::max(1.0, std::fabs(uv.v));
    if (settled && !(dist < bestD)) break;
    if (dist <= bestD) {
      // Arriving again at the best point, as near as before, changes nothing the steps depend on.
      if (dist < bestD || next.u != best.u || next.v != best.v) bettered = it;
      bestD = dist;
      best = next;
    }
    uv = next;
    if (small) break;
  }
  uv = best;
  if (pi.u.periodic) uv.u = WrapPeriodic(uv.u, pi.u.range.low, pi.u.range.Length());
  if (pi.v.periodic) uv.v = WrapPeriodic(uv.v, pi.v.range.low, pi.v.range.Length());
  return true;
}

// Blocks of grid points, square but at the grid's last rows and columns.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int kGridBlock = 5;
constexpr int kMaxGridBlocks = 64;

void MakeGridBlocks(Surface::SampleGrid& g) {
  const int nb_u = (g.nu + kGridBlock) / kGridBlock, nb_v = (g.nv + kGridBlock) / kGridBlock;
  g.blocks.clear();
  for (int bi = 0; bi < nb_u; ++bi)
    for (int bj = 0; bj < nb_v; ++bj) {
      Surface::SampleGrid::Block b;
      b.i0 = bi * kGridBlock;
      b.i1 = std::min(b.i0 + kGridBlock, g.nu + 1);
      b.j0 = bj * kGridBlock;
      b.j1 = std::min(b.j0 + kGridBlock, g.nv + 1);
      Vec3 lo{kInfinity, kInfinity, kInfinity}, hi{-kInfinity, -kInfinity, -kInfinity};
      bool any = false, finite = true;
      for (int i = b.i0; i < b.i1; ++i)
        for (int j = b.j0; j < b.j1; ++j) {
          const size_t k = static_cast<size_t>(i) * (g.nv + 1) + j;
          if (!g.ok[k]) continue;
          const Vec3& q = g.points[k];
          finite = finite && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
          lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
          hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
          any = true;
        }
      if (!any) continue;  // nothing to look at
      if (!finite) {
        // Never passed over.
        b.centre = Vec3{};
        b.reach = kInfinity;
        g.blocks.push_back(b);
        continue;
      }
      b.centre = (lo + hi) * 0.5;
      double reach = 0.0, size = std::max({std::fabs(b.centre.x), std::fabs(b.centre.y), std::fabs(b.centre.z)});
      for (int i = b.i0; i < b.i1; ++i)
        for (int j = b.j0; j < b.j1; ++j) {
          const size_t k = static_cast<size_t>(i) * (g.nv + 1) + j;
          if (!g.ok[k]) continue;
          const Vec3& q = g.points[k];
          reach = std::max(reach, Distance(q, b.centre));
          size = std::max({size, std::fabs(q.x), std::fabs(q.y), std::fabs(q.z)});
        }
      b.reach = reach * (1.0 + 1e-9);
      b.size = size;
      g.blocks.push_back(b);
    }
}

}  // namespace

bool NearestOnSurface(const Surface& s, const Vec3& p, Vec2& uv) {
  if (!s.IsEvaluable()) return false;
  const SurfaceParamInfo pi = s.Param();
  const Interval wu = SearchWindow(pi.u), wv = SearchWindow(pi.v);
  const int nu = 24, nv = 24;
  static_assert(((nu + kGridBlock) / kGridBlock) * ((nv + kGridBlock) / kGridBlock) <= kMaxGridBlocks);
  Vec3 q[1];
  // The grid's points are the same for every query on the surface: evaluated once, kept with it.
  const Surface::SampleGrid* grid = s.KeptGrid();
  if (!grid || grid->nu != nu || grid->nv != nv) {
    auto g = std::make_shared<Surface::SampleGrid>();
    g->nu = nu;
    g->nv = nv;
    g->points.resize(static_cast<size_t>(nu + 1) * (nv + 1));
    g->ok.resize(g->points.size(), 0);
    if (s.Kind() == SurfaceKind::BSurface) {
      // A B-surface evaluates its grid a row at a time, to the bits of its points' evaluations.
      std::vector<double> us(nu + 1), vs(nv + 1);
      for (int i = 0; i <= nu; ++i) us[i] = wu.low + wu.Length() * i / nu;
      for (int j = 0; j <= nv; ++j) vs[j] = wv.low + wv.Length() * j / nv;
      static_cast<const BSurface&>(s).EvalGrid(us, vs, g->points.data(), g->ok.data());
    } else {
      for (int i = 0; i <= nu; ++i)
        for (int j = 0; j <= nv; ++j) {
          const size_t k = static_cast<size_t>(i) * (nv + 1) + j;
          g->ok[k] = s.Eval(wu.low + wu.Length() * i / nu, wv.low + wv.Length() * j / nv, 0, 0, &g->points[k]);
        }
    }
    MakeGridBlocks(*g);
    if (s.Kind() == SurfaceKind::BSurface) g->start_slot.assign(5 * g->points.size(), -1);
    s.KeepGrid(g);
    grid = g.get();
  }
  // The grid point nearest p, the first in row order among equally near ones (as a walk of the rows
  // would find it): the blocks from the nearest ball on, until a ball is farther than the point found.
  const int nBlocks = static_cast<int>(grid->blocks.size());
  double low[kMaxGridBlocks];
  int order[kMaxGridBlocks];
  const double pSize = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
  for (int b = 0; b < nBlocks; ++b) {
    const Surface::SampleGrid::Block& blk = grid->blocks[b];
    const double dc = Distance(p, blk.centre);
    // Below the distance of every point of the block as it is computed, with room for the rounding
    // of this distance and of the points'; a block with a point not finite is always looked at.
    double lb = dc * (1.0 - 1e-9) - blk.reach - 1e-12 * (pSize + blk.size + 1.0);
    if (!(lb == lb)) lb = -std::numeric_limits<double>::infinity();
    int at = b;
    while (at > 0 && low[at - 1] > lb) {
      low[at] = low[at - 1];
      order[at] = order[at - 1];
      --at;
    }
    low[at] = lb;
    order[at] = b;
  }
  double bestD = std::numeric_limits<double>::infinity();
  // A point whose squared distance is above the best one's is no nearer (the square root never
  // decreases): its root is not taken unless it could come first among equals.
  double bestSq = std::numeric_limits<double>::infinity();
  size_t bestK = std::numeric_limits<size_t>::max();
  for (int o = 0; o < nBlocks; ++o) {
    if (low[o] > 0.0 && low[o] * (1.0 - 1e-9) > bestD) break;
    const Surface::SampleGrid::Block& blk = grid->blocks[order[o]];
    for (int i = blk.i0; i < blk.i1; ++i)
      for (int j = blk.j0; j < blk.j1; ++j) {
        const size_t k = static_cast<size_t>(i) * (nv + 1) + j;
        if (!grid->ok[k]) continue;
        const Vec3 r = grid->points[k] - p;
        const double sq = Dot(r, r);
        if (sq > bestSq && k > bestK) continue;
        const double d = std::sqrt(sq);
        if (d < bestD || (d == bestD && k < bestK)) {
          bestD = d;
          bestSq = sq;
          bestK = k;
        }
      }
  }
  Vec2 best{wu.low, wv.low};
  if (bestK != std::numeric_limits<size_t>::max()) {
    const int i = static_cast<int>(bestK / (nv + 1)), j = static_cast<int>(bestK % (nv + 1));
    best = Vec2{wu.low + wu.Length() * i / nu, wv.low + wv.Length() * j / nv};
  }
  if (!std::isfinite(bestD)) return false;
  Vec2 result = best;
  double resultD = std::numeric_limits<double>::infinity();
  const double hu = wu.Length() / nu, hv = wv.Length() / nv;
  const Vec2 starts[5] = {best, {best.u - 0.5 * hu, best.v}, {best.u + 0.5 * hu, best.v},
                          {best.u, best.v - 0.5 * hv}, {best.u, best.v + 0.5 * hv}};
  // The refinements from the starts share their B-surface evaluations.
  const BSurface* bs = s.Kind() == SurfaceKind::BSurface ? static_cast<const BSurface*>(&s) : nullptr;
  SecondOrderEvals kept(bs);
  SecondOrderEvals* evals = bs ? &kept : nullptr;
  // A start clamped onto one already taken refines to the same point: it is not run again.
  Vec2 taken[5];
  int nTaken = 0;
  for (const Vec2& start : starts) {
    Vec2 st = start;
    // A later start replaces the point found only when nearer by more than 1e-15: once the point
    // found is that near, none can, and the starts left are not run.
    if (resultD <= 1e-15) break;
    if (!pi.u.periodic) st.u = std::clamp(st.u, wu.low, wu.high);
    if (!pi.v.periodic) st.v = std::clamp(st.v, wv.low, wv.high);
    bool again = false;
    for (int k = 0; k < nTaken && !again; ++k) again = taken[k].u == st.u && taken[k].v == st.v;
    if (again) continue;
    taken[nTaken++] = st;
    if (evals && !grid->start_slot.empty() && !evals->HasFull(st.u, st.v)) {
      // The refinement's first evaluation, at the start: one kept with the grid, or made here and
      // kept there.
      int& slot = grid->start_slot[5 * bestK + static_cast<size_t>(&start - starts)];
      if (slot >= 0) {
        const Surface::SampleGrid::StartEval& e = grid->start_evals[slot];
        evals->Seed(st.u, st.v, e.ok, e.d);
      } else {
        Vec3 d[9];
        Surface::SampleGrid::StartEval e;
        e.ok = evals->Eval(st.u, st.v, d);
        if (e.ok) e = Surface::SampleGrid::StartEval{true, {d[0], d[1], d[2], d[3], d[4], d[6]}};
        slot = static_cast<int>(grid->start_evals.size());
        grid->start_evals.push_back(e);
      }
    }
    if (!RefineOnSurfaceWith(s, p, st, evals)) continue;
    if ((evals && evals->FindPosition(st.u, st.v, q[0])) || s.Eval(st.u, st.v, 0, 0, q)) {
      const double d = Distance(q[0], p);
      if (d < resultD - 1e-15) {
        resultD = d;
        result = st;
      }
    }
  }
  if (!std::isfinite(resultD)) return false;
  uv = result;
  return true;
}

namespace {

// 7-point Gauss-Legendre on [a, b].
bool GaussPiece(const Curve& c, double a, double b, double& out) {
  static const double x[7] = {-0.9491079123427585, -0.7415311855993945, -0.4058451513773972, 0.0,
                              0.4058451513773972,  0.7415311855993945,  0.9491079123427585};
  static const double w[7] = {0.1294849661688697, 0.2797053914892766, 0.3818300505051189, 0.4179591836734694,
                              0.3818300505051189, 0.2797053914892766, 0.1294849661688697};
  const double m = 0.5 * (a + b), h = 0.5 * (b - a);
  double s = 0.0;
  Vec3 d[2];
  for (int i = 0; i < 7; ++i) {
    if (!c.Eval(m + h * x[i], 1, d)) return false;
    s += w[i] * Norm(d[1]);
  }
  out = s * h;
  return true;
}

bool Adaptive(const Curve& c, double a, double b, double whole, int depth, double& out) {
  const double m = 0.5 * (a + b);
  double l = 0, r = 0;
  if (!GaussPiece(c, a, m, l) || !GaussPiece(c, m, b, r)) return false;
  if (depth >= 12 || std::fabs(l + r - whole) <= 1e-12 * std::max(1.0, std::fabs(l + r))) {
    out = l + r;
    return true;
  }
  double l2 = 0, r2 = 0;
  if (!Adaptive(c, a, m, l, depth + 1, l2) || !Adaptive(c, m, b, r, depth + 1, r2)) return false;
  out = l2 + r2;
  return true;
}

// The length over [a, b], a < b, by adaptive Gauss-Legendre quadrature: every knot span of a B-curve
// (the whole interval of another curve) cut into sixteen pieces, each halved until the rule settles.
bool FindLength(const Curve& c, double a, double b, double& length) {
  // Break at B-curve knots so that every piece is smooth.
  std::vector<double> cuts{a};
  if (c.Kind() == CurveKind::BCurve) {
    for (double k : static_cast<const BCurve&>(c).ExpandedKnots())
      if (k > a && k < b && k > cuts.back()) cuts.push_back(k);
  }
  const int pieces = 16;
  std::vector<double> all;
  cuts.push_back(b);
  for (size_t i = 0; i + 1 < cuts.size(); ++i)
    for (int j = 0; j < pieces; ++j) all.push_back(cuts[i] + (cuts[i + 1] - cuts[i]) * j / pieces);
  all.push_back(b);
  double sum = 0.0;
  for (size_t i = 0; i + 1 < all.size(); ++i) {
    double whole = 0, piece = 0;
    if (!GaussPiece(c, all[i], all[i + 1], whole)) return false;
    if (!Adaptive(c, all[i], all[i + 1], whole, 0, piece)) return false;
    sum += piece;
  }
  length = sum;
  return true;
}

}  // namespace

bool CurveLength(const Curve& c, double t1, double t2, double& length) {
  if (!c.IsEvaluable() || !std::isfinite(t1) || !std::isfinite(t2)) return false;
  if (t1 == t2) {
    length = 0.0;
    return true;
  }
  const double sign = t2 < t1 ? -1.0 : 1.0;
  const double a = std::min(t1, t2), b = std::max(t1, t2);
  // Recognition measures the same edges again and again (outline shapes, perimeters, areas).
  InversionMemo<double>& memo = c.Lengths();
  const Vec3 key{a, b, 0.0};
  bool ok = false;
  double found = 0.0;
  if (!memo.Find(key, ok, found)) {
    ok = FindLength(c, a, b, found);
    memo.Keep(key, ok, found);
  }
  if (!ok) return false;
  length = sign * found;
  return true;
}

}  // namespace kivu::pk::geom
