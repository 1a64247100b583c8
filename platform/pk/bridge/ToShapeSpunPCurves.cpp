// P-curves of edges on surfaces of revolution made without OCCT's projection, which on these surfaces
// approximates a curve by evaluating the surface over and over (a rotation per point) and, on some
// curves, does not end. A surface of revolution of a profile lying in a half-plane through its axis
// has closed-form parameters for any point off the axis: u is the point's angle about the axis from
// the profile's half-plane, v the parameter of the profile's point at the same height and distance
// from the axis. So a parallel (a circle about the axis) has the p-curve v = const, a meridian (the
// profile turned by an angle) the p-curve u = const, and any other curve is inverted at a bounded
// number of its points and interpolated.
#include "pk/bridge/ToShapeSteps.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>

namespace kivu::pk::bridge::to_shape {

namespace {

constexpr double kTwoPi = 6.283185307179586476925;
// Off-plane distance of a profile point (and distance of a point from the axis) below which the
// closed-form parameters are not used.
constexpr double kFlat = 1e-9;
// The samples of an interpolated p-curve: doubled from the first count up to the last, no further.
constexpr int kFirstSamples = 17;
constexpr int kMaxSamples = 513;
// The largest distance from its edge that an interpolated p-curve may keep (the loosest tolerance
// the projection is tried at).
constexpr double kLoosest = 1e-4;

// The frame of a surface of revolution whose profile lies in a half-plane through the axis.
struct SpunFrame {
  Handle(Geom_Surface) surface;
  Handle(Geom_Curve) profile;
  double v1 = 0.0, v2 = 0.0;
  gp_Pnt o;
  gp_Dir z, x, y;  // the axis, the profile's half-plane, and z x x

  bool Make(const Handle(Geom_Surface)& s) {
    Handle(Geom_Surface) basis = s;
    while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(basis)) basis = t->BasisSurface();
    auto rev = Handle(Geom_SurfaceOfRevolution)::DownCast(basis);
    if (rev.IsNull()) return false;
    surface = s;
    profile = rev->BasisCurve();
    v1 = profile->FirstParameter();
    v2 = profile->LastParameter();
    if (!std::isfinite(v1) || !std::isfinite(v2) || !(v2 > v1)) return false;
    o = rev->Axis().Location();
    z = rev->Axis().Direction();
    // The profile's points to test: the poles of a B-curve or Bezier curve (which hold the curve in
    // their hull), sample points of any other (a line or conic, fixed by a few of its points).
    std::vector<gp_Pnt> pts;
    Handle(Geom_Curve) pb = profile;
    while (auto t = Handle(Geom_TrimmedCurve)::DownCast(pb)) pb = t->BasisCurve();
    if (auto bs = Handle(Geom_BSplineCurve)::DownCast(pb)) {
      for (int i = 1; i <= bs->NbPoles(); ++i) pts.push_back(bs->Pole(i));
    } else if (auto bz = Handle(Geom_BezierCurve)::DownCast(pb)) {
      for (int i = 1; i <= bz->NbPoles(); ++i) pts.push_back(bz->Pole(i));
    } else if (pb->IsKind(STANDARD_TYPE(Geom_Conic)) || pb->IsKind(STANDARD_TYPE(Geom_Line))) {
      for (int i = 0; i <= 8; ++i) pts.push_back(profile->Value(v1 + (v2 - v1) * i / 8.0));
    } else {
      return false;
    }
    double far = 0.0;
    gp_XYZ radial_far;
    for (const gp_Pnt& p : pts) {
      gp_XYZ d = p.XYZ() - o.XYZ();
      const gp_XYZ radial = d - z.XYZ() * d.Dot(z.XYZ());
      if (radial.Modulus() > far) {
        far = radial.Modulus();
        radial_far = radial;
      }
    }
    if (!(far > kFlat)) return false;
    x = gp_Dir(radial_far);
    y = z.Crossed(x);
    for (const gp_Pnt& p : pts) {
      const gp_XYZ d = p.XYZ() - o.XYZ();
      if (std::fabs(d.Dot(y.XYZ())) > kFlat || d.Dot(x.XYZ()) < -kFlat) return false;
    }
    return true;
  }

  // The parameters of a point near the surface, u taken within half a turn of `near_u` and v found from
  // `near_v` when `hinted`; false on the axis. `off` is the point's distance from the surface there.
  bool Invert(const gp_Pnt& p, bool hinted, double near_u, double near_v, gp_Pnt2d& uv, double& off) const {
    const gp_XYZ d = p.XYZ() - o.XYZ();
    const double h = d.Dot(z.XYZ()), rx = d.Dot(x.XYZ()), ry = d.Dot(y.XYZ());
    const double rho = std::hypot(rx, ry);
    if (!(rho > kFlat)) return false;
    double u = std::atan2(ry, rx);
    if (hinted) u += kTwoPi * std::round((near_u - u) / kTwoPi);
    const gp_Pnt m(o.XYZ() + z.XYZ() * h + x.XYZ() * rho);
    double v = near_v;
    bool found = false;
    if (hinted) {
      // Newton's steps on (C(v) - m) . C'(v) = 0 from the previous point's v.
      for (int it = 0; it < 12; ++it) {
        gp_Pnt c;
        gp_Vec d1, d2;
        profile->D2(v, c, d1, d2);
        const gp_Vec r(m, c);
        const double f = r.Dot(d1), df = d1.Dot(d1) + r.Dot(d2);
        if (!(df > 0.0)) break;
        const double next = std::clamp(v - f / df, v1, v2);
        const bool still = std::fabs(next - v) <= 1e-14 * std::max(1.0, std::fabs(v));
        v = next;
        if (still) {
          found = true;
          break;
        }
      }
      if (found) off = profile->Value(v).Distance(m);
      found = found && off <= 1e-7;
    }
    if (!found) {
      GeomAPI_ProjectPointOnCurve nearest(m, profile, v1, v2);
      if (nearest.NbPoints() == 0) return false;
      v = nearest.LowerDistanceParameter();
      off = nearest.LowerDistance();
    }
    uv.SetCoord(u, v);
    return true;
  }
};

}  // namespace

double Deviation(const Handle(Geom_Curve)& c, double first, double last, const Handle(Geom_Surface)& s,
                 const Handle(Geom2d_Curve)& pc, int n, bool ends) {
  double worst = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = ends ? first + (last - first) * i / (n - 1) : first + (last - first) * (i + 0.5) / n;
    const gp_Pnt2d uv = pc->Value(t);
    worst = std::max(worst, s->Value(uv.X(), uv.Y()).Distance(c->Value(t)));
  }
  return worst;
}

namespace {

// A circle about the axis: the line v = v0 run in u as the circle turns about the axis.
Handle(Geom2d_Curve) Parallel(const SpunFrame& f, const Handle(Geom_Curve)& c, double first, double last,
                              double& deviation) {
  Handle(Geom_Curve) basis = c;
  while (auto t = Handle(Geom_TrimmedCurve)::DownCast(basis)) basis = t->BasisCurve();
  auto circle = Handle(Geom_Circle)::DownCast(basis);
  if (circle.IsNull()) return nullptr;
  const gp_Ax1 ax = circle->Axis();
  if (!ax.Direction().IsParallel(f.z, 1e-12)) return nullptr;
  if (gp_Lin(f.o, f.z).Distance(ax.Location()) > kFlat) return nullptr;
  gp_Pnt2d uv;
  double off = 0.0;
  if (!f.Invert(c->Value(first), false, 0.0, 0.0, uv, off) || off > 1e-7) return nullptr;
  const double sense = ax.Direction().Dot(f.z) > 0 ? 1.0 : -1.0;
  Handle(Geom2d_Curve) pc = new Geom2d_Line(gp_Pnt2d(uv.X() - sense * first, uv.Y()), gp_Dir2d(sense, 0.0));
  deviation = Deviation(c, first, last, f.surface, pc, 5, true);
  return deviation <= 1e-7 ? pc : nullptr;
}

// The profile turned by an angle, with the profile's own parameter: the line u = angle.
Handle(Geom2d_Curve) Meridian(const SpunFrame& f, const Handle(Geom_Curve)& c, double first, double last,
                              double& deviation) {
  const double slack = 1e-12 * std::max(1.0, f.v2 - f.v1);
  if (first < f.v1 - slack || last > f.v2 + slack) return nullptr;
  gp_Pnt2d uv;
  double off = 0.0;
  bool placed = false;
  for (int i = 0; i <= 4 && !placed; ++i) {
    const double t = first + (last - first) * (2 * i + 1) / 10.0;
    placed = f.Invert(c->Value(t), false, 0.0, 0.0, uv, off);
  }
  if (!placed) return nullptr;
  Handle(Geom2d_Curve) pc = new Geom2d_Line(gp_Pnt2d(uv.X(), 0.0), gp_Dir2d(0.0, 1.0));
  deviation = Deviation(c, first, last, f.surface, pc, 9, true);
  return deviation <= 1e-9 ? pc : nullptr;
}

}  // namespace

namespace {

// The parameters in (first, last) where a B-curve is only continuous (knots of full multiplicity less
// one): a p-curve turns a corner there too, and is fitted piece by piece between them. None when there
// are more than 64 (the curve is then fitted whole).
std::vector<double> Corners(const Handle(Geom_Curve)& c, double first, double last) {
  std::vector<double> out;
  Handle(Geom_Curve) basis = c;
  while (auto t = Handle(Geom_TrimmedCurve)::DownCast(basis)) basis = t->BasisCurve();
  const auto bs = Handle(Geom_BSplineCurve)::DownCast(basis);
  if (bs.IsNull()) return out;
  const double slack = 1e-9 * std::max(1.0, last - first);
  for (int i = 1; i <= bs->NbKnots(); ++i)
    if (bs->Multiplicity(i) >= bs->Degree() && bs->Knot(i) > first + slack && bs->Knot(i) < last - slack)
      out.push_back(bs->Knot(i));
  if (out.size() > 64) out.clear();
  return out;
}

// The cubic interpolating `n` inverted points over [t0, t1], continuing from `prev` when `hinted`.
Handle(Geom2d_BSplineCurve) FitPiece(const Handle(Geom_Curve)& c, double t0, double t1, int n,
                                     const PointInverter& invert, bool hinted, gp_Pnt2d& prev) {
  Handle(TColgp_HArray1OfPnt2d) pts = new TColgp_HArray1OfPnt2d(1, n);
  Handle(TColStd_HArray1OfReal) params = new TColStd_HArray1OfReal(1, n);
  for (int i = 0; i < n; ++i) {
    const double t = i + 1 == n ? t1 : t0 + (t1 - t0) * i / (n - 1);
    gp_Pnt2d uv;
    double off = 0.0;
    if (!invert(c->Value(t), hinted || i > 0, prev, uv, off) || off > kLoosest) return nullptr;
    pts->SetValue(i + 1, uv);
    params->SetValue(i + 1, t);
    prev = uv;
  }
  Geom2dAPI_Interpolate fit(pts, params, Standard_False, 1e-12);
  fit.Perform();
  if (!fit.IsDone() || fit.Curve()->Degree() != 3) return nullptr;
  return fit.Curve();
}

// The pieces joined into one cubic B-curve, continuous at the joins (where each piece's end point is
// the next one's start, the same point inverted once).
Handle(Geom2d_Curve) Joined(const std::vector<Handle(Geom2d_BSplineCurve)>& pieces) {
  if (pieces.size() == 1) return Handle(Geom2d_Curve)(pieces.front());
  std::vector<gp_Pnt2d> poles;
  std::vector<double> knots;
  std::vector<int> mults;
  for (size_t k = 0; k < pieces.size(); ++k) {
    const Handle(Geom2d_BSplineCurve)& p = pieces[k];
    for (int i = k == 0 ? 1 : 2; i <= p->NbPoles(); ++i) poles.push_back(p->Pole(i));
    for (int i = 1; i <= p->NbKnots(); ++i) {
      if (k > 0 && i == 1) continue;
      knots.push_back(p->Knot(i));
      mults.push_back(p->Multiplicity(i));
    }
    if (k + 1 < pieces.size()) mults.back() = 3;
  }
  TColgp_Array1OfPnt2d P(1, static_cast<int>(poles.size()));
  TColStd_Array1OfReal K(1, static_cast<int>(knots.size()));
  TColStd_Array1OfInteger M(1, static_cast<int>(knots.size()));
  for (size_t i = 0; i < poles.size(); ++i) P.SetValue(static_cast<int>(i + 1), poles[i]);
  for (size_t i = 0; i < knots.size(); ++i) {
    K.SetValue(static_cast<int>(i + 1), knots[i]);
    M.SetValue(static_cast<int>(i + 1), mults[i]);
  }
  return new Geom2d_BSplineCurve(P, K, M, 3);
}

}  // namespace

// Samples doubled until the p-curve lies within 1e-7 of the curve between them, up to kMaxSamples (on
// each piece between the curve's corners); the best fit found is kept when it lies within kLoosest.
Handle(Geom2d_Curve) InterpolatedPCurve(const Handle(Geom_Curve)& c, double first, double last,
                                        const Handle(Geom_Surface)& surface, const PointInverter& invert,
                                        double& deviation) {
  Handle(Geom2d_Curve) best;
  double best_dev = 0.0;
  std::vector<double> ends = Corners(c, first, last);
  ends.insert(ends.begin(), first);
  ends.push_back(last);
  try {
    for (int n = kFirstSamples; n <= kMaxSamples; n = 2 * n - 1) {
      std::vector<Handle(Geom2d_BSplineCurve)> pieces;
      gp_Pnt2d prev;
      for (size_t k = 0; k + 1 < ends.size(); ++k) {
        pieces.push_back(FitPiece(c, ends[k], ends[k + 1], n, invert, k > 0, prev));
        if (pieces.back().IsNull()) break;
      }
      if (pieces.back().IsNull()) break;
      const Handle(Geom2d_Curve) pc = Joined(pieces);
      const int m = static_cast<int>(pieces.size()) * (n - 1);
      const double dev = std::max(Deviation(c, first, last, surface, pc, m, false),
                                  Deviation(c, first, last, surface, pc, m + 1, true));
      if (best.IsNull() || dev < best_dev) {
        best = pc;
        best_dev = dev;
      }
      if (dev <= 1e-7) break;
    }
  } catch (const Standard_Failure&) {
  }
  if (best.IsNull() || best_dev > kLoosest) return nullptr;
  deviation = best_dev;
  return best;
}

Handle(Geom2d_Curve) PCurveOnSpun(const Handle(Geom_Curve)& c, double first, double last,
                                  const Handle(Geom_Surface)& surface, SpunPCurve& kind, double& deviation) {
  SpunFrame f;
  kind = SpunPCurve::kNone;
  if (c.IsNull() || !(last > first) || !f.Make(surface)) return nullptr;
  try {
    if (Handle(Geom2d_Curve) pc = Parallel(f, c, first, last, deviation)) {
      kind = SpunPCurve::kParallel;
      return pc;
    }
    if (Handle(Geom2d_Curve) pc = Meridian(f, c, first, last, deviation)) {
      kind = SpunPCurve::kMeridian;
      return pc;
    }
  } catch (const Standard_Failure&) {
  }
  return nullptr;
}

// Points are inverted in closed form on a surface of revolution of a profile in a half-plane, with the
// surface's point projection on any other (its step from the previous point first), u and v moved by
// whole periods next to the previous point's where the surface is closed.
Handle(Geom2d_Curve) Exporter::FittedPCurve(const Handle(Geom_Curve)& c, double first, double last,
                                            const OccSurface& os, double& deviation) {
  if (c.IsNull() || !(last > first)) return nullptr;
  SpunFrame f;
  if (f.Make(os.surf))
    return InterpolatedPCurve(c, first, last, os.surf,
                              [&f](const gp_Pnt& p, bool hinted, const gp_Pnt2d& prev, gp_Pnt2d& uv, double& off) {
                                return f.Invert(p, hinted, prev.X(), prev.Y(), uv, off);
                              },
                              deviation);
  return InterpolatedPCurve(
      c, first, last, os.surf,
      [&os](const gp_Pnt& p, bool hinted, const gp_Pnt2d& prev, gp_Pnt2d& uv, double& off) {
        uv = hinted ? os.NextValueOfUV(prev, p, 1e-7) : os.ValueOfUV(p, 1e-7);
        for (int d = 0; d < 2 && hinted; ++d)
          if (os.closed[d] && os.period[d] > 0.0) {
            const double k = std::round((prev.Coord(d + 1) - uv.Coord(d + 1)) / os.period[d]);
            uv.SetCoord(d + 1, uv.Coord(d + 1) + k * os.period[d]);
          }
        off = os.surf->Value(uv.X(), uv.Y()).Distance(p);
        return std::isfinite(off);
      },
      deviation);
}

}  // namespace kivu::pk::bridge::to_shape
