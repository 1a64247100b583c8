// A free curve of the plane: its samples, taken where it turns, and the amounts over it (points,
// directions, nearest points, areas, angles seen from a point) evaluated on the curve itself, the
// samples only bounding where to look.
#include "pk/ops/PlanarSheetFreeCurve.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include <Geom_BSplineCurve.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

namespace kivu::pk::ops {

namespace planar_sheet {

namespace {

// A stretch between samples turns by at most this (radians): its chord then holds it within a few
// hundredths of its length, and its nearest point to any point off it is one.
constexpr double kMostTurn = 0.15;
// Stretches allowed in all, and the shortest share of the curve's parameter range one may span.
constexpr size_t kMostStretches = 20000;
constexpr double kLeastShare = 1e-12;
// Samples of a stretch's inside read to bound its turn and deviation, and the margin on the largest
// deviation they show.
constexpr int kInsideSamples = 4;
constexpr double kDeviationMargin = 1.5;

double AngleBetween(P2 a, P2 b) { return std::abs(std::atan2(Cross(a, b), Dot(a, b))); }

// The distance of p from the segment a b.
double SegmentDistance(P2 p, P2 a, P2 b) {
  const P2 ab = b - a;
  const double l2 = Dot(ab, ab);
  const double t = l2 > 0.0 ? std::clamp(Dot(p - a, ab) / l2, 0.0, 1.0) : 0.0;
  return Norm(p - (a + ab * t));
}

// The distance of p from the line through a and b (from a when they are one point).
double LineDistance(P2 p, P2 a, P2 b) {
  const double l = Norm(b - a);
  return l > 0.0 ? std::abs(Cross(b - a, p - a)) / l : Norm(p - a);
}

double ChordAngle(P2 p, P2 a, P2 b) {
  const P2 pa = a - p, pb = b - p;
  return std::atan2(Cross(pa, pb) + 0.0, Dot(pa, pb));
}

// Five-point Gauss-Legendre nodes and weights on [-1, 1].
constexpr double kGaussX[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                               0.9061798459386640};
constexpr double kGaussW[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                               0.2369268850561891};

}  // namespace

FreeCurve2::FreeCurve2(const Handle(Geom_Curve)& curve, double first, double last, const Plane2& plane, double& off)
    : curve_(curve), o_(plane.At({0.0, 0.0}).XYZ()), x_(plane.X()), y_(plane.Y()) {
  if (curve.IsNull() || !(last > first)) return;
  // The stretches start from the curve's own pieces (a B-curve's knots), each halved while it turns
  // too much to bound.
  std::vector<double> starts{first};
  if (const auto bs = Handle(Geom_BSplineCurve)::DownCast(curve); !bs.IsNull()) {
    for (int k = 1; k <= bs->NbKnots(); ++k) {
      const double t = bs->Knot(k);
      if (t > first && t < last) starts.push_back(t);
    }
  } else {
    for (int k = 1; k < 8; ++k) starts.push_back(first + (last - first) * k / 8.0);
  }
  starts.push_back(last);
  const double least = kLeastShare * (last - first);
  first_ = first;
  last_ = last;
  auto direction = [&](double t, P2& p, P2& d) {
    p = Point(t);
    return Direction(t, d);
  };
  for (size_t k = 0; k + 1 < starts.size(); ++k) {
    // Stretches still to judge, the next one last.
    std::vector<std::pair<double, double>> pending{{starts[k + 1], starts[k]}};
    while (!pending.empty()) {
      const auto [t1, t0] = pending.back();
      P2 a, da;
      if (!direction(t0, a, da)) return;
      double turn = 0.0, deviation = 0.0;
      const P2 b = Point(t1);
      for (int m = 1; m <= kInsideSamples + 1; ++m) {
        const double t = t0 + (t1 - t0) * m / (kInsideSamples + 1);
        P2 q, dq;
        if (!direction(t, q, dq)) return;
        turn = std::max(turn, AngleBetween(da, dq));
        if (m <= kInsideSamples) deviation = std::max(deviation, LineDistance(q, a, b));
      }
      if (turn > kMostTurn) {
        if (t1 - t0 < least || samples_.size() + pending.size() > kMostStretches) return;
        const double tm = 0.5 * (t0 + t1);
        pending.back() = {t1, tm};
        pending.push_back({tm, t0});
        continue;
      }
      pending.pop_back();
      Sample s;
      s.t = t0;
      s.p = a;
      s.deviation = kDeviationMargin * deviation;
      s.turn = turn;
      s.u = samples_.empty() ? 0.0 : samples_.back().u + Norm(a - samples_.back().p);
      samples_.push_back(s);
    }
  }
  Sample end;
  end.t = last;
  end.p = Point(last);
  end.u = samples_.back().u + Norm(end.p - samples_.back().p);
  samples_.push_back(end);
  for (size_t k = 0; k + 1 < samples_.size(); ++k)
    if (!(samples_[k + 1].u > samples_[k].u)) return;
  // How far the curve stands off the plane, at its samples and midway between them.
  const gp_XYZ n = x_.Crossed(y_);
  for (size_t k = 0; k + 1 < samples_.size(); ++k)
    for (const double t : {samples_[k].t, 0.5 * (samples_[k].t + samples_[k + 1].t)})
      off = std::max(off, std::abs((curve_->Value(t).XYZ() - o_).Dot(n)));
  off = std::max(off, std::abs((curve_->Value(last).XYZ() - o_).Dot(n)));
  for (const Sample& s : samples_) deviation_ = std::max(deviation_, s.deviation);
  for (const Sample& s : samples_) {
    lo_x_ = std::min(lo_x_, s.p.x), lo_y_ = std::min(lo_y_, s.p.y);
    hi_x_ = std::max(hi_x_, s.p.x), hi_y_ = std::max(hi_y_, s.p.y);
  }
  lo_x_ -= deviation_, lo_y_ -= deviation_, hi_x_ += deviation_, hi_y_ += deviation_;
  made_ = true;
}

bool FreeCurve2::Direction(double t, P2& d) const {
  gp_Pnt c;
  gp_Vec v1, v2, v3;
  curve_->D3(t, c, v1, v2, v3);
  const double range = last_ - first_;
  auto in_plane = [&](const gp_Vec& v) { return P2{v.XYZ().Dot(x_), v.XYZ().Dot(y_)}; };
  const P2 d1 = in_plane(v1), d2 = in_plane(v2) * range, d3 = in_plane(v3) * (range * range);
  const double scale = std::max({Norm(d1), Norm(d2), Norm(d3)});
  if (!(scale > 0.0)) return false;
  d = d1;
  if (!(Norm(d1) > 1e-9 * scale)) {
    // A curve may stop at an end (a B-curve whose end poles are one, say) and leave it all the same:
    // its direction there is that of its first derivative that does not vanish, run into the curve
    // from the start, out of it at the end (the second derivative points back into the curve there).
    const bool start = t <= first_ + 1e-9 * range, end = t >= last_ - 1e-9 * range;
    if (!start && !end) return false;
    if (Norm(d2) > 1e-9 * scale)
      d = start ? d2 : d2 * -1.0;
    else
      d = d3;
  }
  const double n = Norm(d);
  if (!(n > 0.0)) return false;
  d = d * (1.0 / n);
  return true;
}

P2 FreeCurve2::Point(double t) const {
  const gp_XYZ d = curve_->Value(t).XYZ() - o_;
  return {d.Dot(x_), d.Dot(y_)};
}

void FreeCurve2::Derivatives(double t, P2& p, P2& d1, P2& d2) const {
  gp_Pnt c;
  gp_Vec v1, v2;
  curve_->D2(t, c, v1, v2);
  const gp_XYZ d = c.XYZ() - o_;
  p = {d.Dot(x_), d.Dot(y_)};
  d1 = {v1.XYZ().Dot(x_), v1.XYZ().Dot(y_)};
  d2 = {v2.XYZ().Dot(x_), v2.XYZ().Dot(y_)};
}

size_t FreeCurve2::StretchAt(double u) const {
  const auto it = std::upper_bound(samples_.begin(), samples_.end(), u,
                                   [](double v, const Sample& s) { return v < s.u; });
  const size_t k = it == samples_.begin() ? 0 : static_cast<size_t>(it - samples_.begin()) - 1;
  return std::min(k, samples_.size() - 2);
}

double FreeCurve2::Param(double u) const {
  if (u <= 0.0) return samples_.front().t;
  if (u >= Length()) return samples_.back().t;
  const size_t k = StretchAt(u);
  const Sample &a = samples_[k], &b = samples_[k + 1];
  return a.t + (b.t - a.t) * ((u - a.u) / (b.u - a.u));
}

double FreeCurve2::LengthAt(double t) const {
  if (t <= samples_.front().t) return 0.0;
  if (t >= samples_.back().t) return Length();
  const auto it = std::upper_bound(samples_.begin(), samples_.end(), t,
                                   [](double v, const Sample& s) { return v < s.t; });
  const size_t k = std::min(static_cast<size_t>(it - samples_.begin()) - 1, samples_.size() - 2);
  const Sample &a = samples_[k], &b = samples_[k + 1];
  return a.u + (b.u - a.u) * ((t - a.t) / (b.t - a.t));
}

P2 FreeCurve2::At(double u) const {
  if (u <= 0.0) return samples_.front().p;
  if (u >= Length()) return samples_.back().p;
  return Point(Param(u));
}

P2 FreeCurve2::Tangent(double u) const {
  P2 d;
  // Made: every sample, the ends too, has a direction.
  return Direction(Param(u), d) ? d : P2{1.0, 0.0};
}

double FreeCurve2::NearestIn(P2 p, double ta, double tb) const {
  // The squared distance grows where the curve runs away from p: `away` is its sign at t, read with
  // the curve's direction (which a curve stopping at an end keeps there).
  auto away = [&](double t) {
    P2 d;
    if (!Direction(t, d)) return 0.0;
    return Dot(Point(t) - p, d);
  };
  if (away(ta) >= 0.0) return ta;
  if (away(tb) <= 0.0) return tb;
  // The stretch turns by little: the distance has one least value inside, bracketed between a
  // parameter where it falls and one where it grows. Newton's steps on the squared distance, and
  // halvings of the bracket where a step would leave it.
  double lo = ta, hi = tb;
  const P2 sa = Point(ta), ab = Point(tb) - sa;
  const double l2 = Dot(ab, ab);
  double t = ta + (tb - ta) * (l2 > 0.0 ? std::clamp(Dot(p - sa, ab) / l2, 0.01, 0.99) : 0.5);
  for (int it = 0; it < 100; ++it) {
    P2 c, d1, d2;
    Derivatives(t, c, d1, d2);
    const P2 r = c - p;
    const double f = Dot(r, d1);
    if (f == 0.0) return t;
    if (f < 0.0)
      lo = t;
    else
      hi = t;
    const double fp = Dot(d1, d1) + Dot(r, d2);
    double next = fp > 0.0 ? t - f / fp : 0.5 * (lo + hi);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    const bool done = std::abs(next - t) <= 1e-15 * (std::abs(t) + (tb - ta)) || hi - lo <= 1e-15 * (tb - ta);
    t = next;
    if (done) break;
  }
  return t;
}

void FreeCurve2::Nearest(P2 p, double lo, double hi, double& u, double& d) const {
  lo = std::clamp(lo, 0.0, Length());
  hi = std::clamp(hi, lo, Length());
  const P2 a = At(lo), b = At(hi);
  u = lo;
  d = Norm(p - a);
  if (Norm(p - b) < d) {
    u = hi;
    d = Norm(p - b);
  }
  // The stretches that may come nearer than the ends, nearest first by the bound their chords give.
  const size_t k0 = StretchAt(lo), k1 = StretchAt(hi);
  std::vector<std::pair<double, size_t>> near;
  for (size_t k = k0; k <= k1; ++k) {
    const P2 sa = k == k0 ? a : samples_[k].p, sb = k == k1 ? b : samples_[k + 1].p;
    // A clipped stretch strays from its own chord by at most twice the whole one's bound (as below).
    const double bound = SegmentDistance(p, sa, sb) - samples_[k].deviation * (k == k0 || k == k1 ? 2.0 : 1.0);
    if (bound < d) near.push_back({bound, k});
  }
  std::sort(near.begin(), near.end());
  for (const auto& [bound, k] : near) {
    if (bound >= d) break;
    const double ta = k == k0 ? Param(lo) : samples_[k].t, tb = k == k1 ? Param(hi) : samples_[k + 1].t;
    if (!(tb > ta)) continue;
    const double t = NearestIn(p, ta, tb);
    const double dt = Norm(Point(t) - p);
    if (dt < d) {
      d = dt;
      u = std::clamp(LengthAt(t), lo, hi);
    }
  }
}

double FreeCurve2::TwiceArea(double lo, double hi) const {
  lo = std::clamp(lo, 0.0, Length());
  hi = std::clamp(hi, lo, Length());
  if (!(hi > lo)) return 0.0;
  const size_t k0 = StretchAt(lo), k1 = StretchAt(hi);
  double sum = 0.0;
  for (size_t k = k0; k <= k1; ++k) {
    const double ta = k == k0 ? Param(lo) : samples_[k].t, tb = k == k1 ? Param(hi) : samples_[k + 1].t;
    const double mid = 0.5 * (ta + tb), half = 0.5 * (tb - ta);
    for (int g = 0; g < 5; ++g) {
      P2 c, d1, d2;
      Derivatives(mid + half * kGaussX[g], c, d1, d2);
      sum += kGaussW[g] * half * Cross(c, d1);
    }
  }
  return sum;
}

double FreeCurve2::SubtendedStretch(P2 p, double t0, double t1, P2 a, P2 b, double deviation, int depth) const {
  // Off the region between the stretch and its chord, seen from p the two turn alike.
  if (depth >= 48 || SegmentDistance(p, a, b) > 2.0 * deviation) return ChordAngle(p, a, b);
  const double tm = 0.5 * (t0 + t1);
  const P2 m = Point(tm);
  // Each half turns by less than the whole; its deviation is bounded from its middle.
  const double ql = 0.5 * (t0 + tm), qr = 0.5 * (tm + t1);
  const double dl = kDeviationMargin * LineDistance(Point(ql), a, m) + 1e-300;
  const double dr = kDeviationMargin * LineDistance(Point(qr), m, b) + 1e-300;
  return SubtendedStretch(p, t0, tm, a, m, dl, depth + 1) + SubtendedStretch(p, tm, t1, m, b, dr, depth + 1);
}

double FreeCurve2::Subtended(P2 p, double lo, double hi) const {
  lo = std::clamp(lo, 0.0, Length());
  hi = std::clamp(hi, lo, Length());
  if (!(hi > lo)) return 0.0;
  // Seen from outside the curve's box, the stretch and its chord close a loop that does not wind
  // about p: the stretch turns as its chord does.
  if (p.x < lo_x_ || p.x > hi_x_ || p.y < lo_y_ || p.y > hi_y_) return ChordAngle(p, At(lo), At(hi));
  const size_t k0 = StretchAt(lo), k1 = StretchAt(hi);
  double sum = 0.0;
  for (size_t k = k0; k <= k1; ++k) {
    const bool clipped = k == k0 || k == k1;
    const double ta = k == k0 ? Param(lo) : samples_[k].t, tb = k == k1 ? Param(hi) : samples_[k + 1].t;
    const P2 a = k == k0 ? At(lo) : samples_[k].p, b = k == k1 ? At(hi) : samples_[k + 1].p;
    // A clipped stretch lies within its deviation of its own chord too: it is a part of a stretch
    // turning by little, whose sub-chords stray no farther than the whole chord's bound allows.
    const double deviation = samples_[k].deviation * (clipped ? 2.0 : 1.0);
    sum += SubtendedStretch(p, ta, tb, a, b, deviation, 0);
  }
  return sum;
}

P2 FreeAt(const FreeCurve2& c, double u) { return c.At(u); }
P2 FreeTangent(const FreeCurve2& c, double u) { return c.Tangent(u); }
void FreeNearest(const FreeCurve2& c, P2 p, double lo, double hi, double& u, double& d) { c.Nearest(p, lo, hi, u, d); }
double FreeTwiceArea(const FreeCurve2& c, double lo, double hi) { return c.TwiceArea(lo, hi); }
double FreeSubtended(const FreeCurve2& c, P2 p, double lo, double hi) { return c.Subtended(p, lo, hi); }

bool FreeCurveIn(const Handle(Geom_Curve)& curve, const TopLoc_Location& loc, double first, double last,
                 bool reversed, const void* edge, const Plane2& plane, Edge2& out, Bodies2& b) {
  std::shared_ptr<const FreeCurve2> free;
  for (size_t k = 0; k < b.free.size() && !free; ++k)
    if (b.free_of[k].first == edge && b.free_of[k].second == loc) free = b.free[k];
  if (!free) {
    Handle(Geom_Curve) placed = curve;
    if (!loc.IsIdentity()) placed = Handle(Geom_Curve)::DownCast(curve->Transformed(loc.Transformation()));
    auto made = std::make_shared<const FreeCurve2>(placed, first, last, plane, b.off);
    if (!made->Made()) return false;
    free = made;
    b.free.push_back(free);
    b.free_of.push_back({edge, loc});
  }
  out = Edge2();
  out.free = free.get();
  out.length = free->Length();
  out.dir = reversed ? -1.0 : 1.0;
  out.u0 = reversed ? out.length : 0.0;
  out.a = free->At(out.u0);
  out.b = free->At(out.length - out.u0);
  return out.length > 0.0;
}

}  // namespace planar_sheet

}  // namespace kivu::pk::ops
