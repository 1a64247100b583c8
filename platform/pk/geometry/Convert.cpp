// B-curve copies and reversed copies of curve records, and the OCCT objects built from records.
#include "pk/geometry/Convert.h"

#include <algorithm>
#include <cmath>

#include <Geom2d_BSplineCurve.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax3.hxx>

#include "pk/geometry/Numeric.h"
#include "pk/geometry/OcctCache.h"

namespace kivu::pk::geom {

namespace {

gp_Pnt Pnt(const Vec3& v) { return gp_Pnt(v.x, v.y, v.z); }
// gp_Dir scales the vector to unit length, so the length of v is lost here, and a vector of nearly
// no length can raise a Standard_Failure. The callers in this file therefore run inside try
// blocks, which is where new calls belong too.
gp_Dir Dir(const Vec3& v) { return gp_Dir(v.x, v.y, v.z); }
Vec3 FromPnt(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }

// The record of an OCCT B-spline curve (made non-periodic first).
BCurvePtr FromOcct(opencascade::handle<Geom_BSplineCurve> b) {
  // A null handle gives a null record, which lets MakeBCurve pass on the result of a failed
  // approximation without a test of its own.
  if (b.IsNull()) return nullptr;
  // The periodic form is opened on a copy, because the handle may be shared and SetNotPeriodic
  // changes knots and poles in place.
  if (b->IsPeriodic()) {
    b = opencascade::handle<Geom_BSplineCurve>::DownCast(b->Copy());
    b->SetNotPeriodic();
  }
  NurbsCurveData n;
  n.degree = b->Degree();
  n.n_vertices = b->NbPoles();
  n.rational = b->IsRational();
  n.vertex_dim = n.rational ? 4 : 3;
  n.n_knots = b->NbKnots();
  n.knot_type = 1;
  n.curve_form = 1;
  n.closed = b->IsClosed();
  // Rational poles are stored multiplied by their weight, with the weight as fourth number: the
  // pole (2, 0, 0) of weight 0.5 becomes 1, 0, 0, 0.5. Non-rational poles take three numbers and
  // no weight.
  for (int i = 1; i <= b->NbPoles(); ++i) {
    const gp_Pnt p = b->Pole(i);
    const double w = n.rational ? b->Weight(i) : 1.0;
    n.vertices.push_back(p.X() * w);
    n.vertices.push_back(p.Y() * w);
    n.vertices.push_back(p.Z() * w);
    if (n.rational) n.vertices.push_back(w);
  }
  for (int i = 1; i <= b->NbKnots(); ++i) {
    n.knots.push_back(b->Knot(i));
    n.knot_mult.push_back(b->Multiplicity(i));
  }
  auto r = std::make_shared<BCurve>(std::move(n));
  // A record that fails its own validity test is dropped, so callers have only null to check for.
  return r->IsValid() ? r : nullptr;
}

// Largest distance between the curve and `b` at points between the approximation parameters.
double Deviation(const Curve& c, const Geom_BSplineCurve& b, double t1, double t2, int n) {
  double worst = 0.0;
  Vec3 q[1];
  // The fit of n steps passes near its own points, so the error is looked for between them. With n
  // = 16 over 0 to 1 the fitted points lie at multiples of 4/64 and these 32 samples at 1/64,
  // 3/64, 5/64 and so on, never on one of them. Both curves are taken at the same t, so a drift in
  // parameter counts as error as well as a drift in shape.
  for (int i = 0; i < 2 * n; ++i) {
    const double t = t1 + (t2 - t1) * (i + 0.5) / (2 * n);
    // A value above any tolerance in use makes the caller reject the fit when the curve cannot be
    // evaluated.
    if (!c.Eval(t, 0, q)) return 1e300;
    worst = std::max(worst, Distance(q[0], FromPnt(b.Value(t))));
  }
  return worst;
}

// A B-spline through points of the curve at its own parameters, refined until within tol.
opencascade::handle<Geom_BSplineCurve> Approximate(const Curve& c, double t1, double t2, double tol) {
  // Nine rounds at most, from 16 steps doubled up to 4096. A round that is not done, raises or
  // misses tol simply leads to the next finer one.
  for (int n = 16; n <= 4096; n *= 2) {
    TColgp_Array1OfPnt pts(1, n + 1);
    TColStd_Array1OfReal par(1, n + 1);
    Vec3 q[1];
    for (int i = 0; i <= n; ++i) {
      const double t = t1 + (t2 - t1) * i / n;
      // A point that cannot be evaluated ends the whole attempt instead of leading to a finer
      // round.
      if (!c.Eval(t, 0, q)) return nullptr;
      pts.SetValue(i + 1, Pnt(q[0]));
      par.SetValue(i + 1, t);
    }
    try {
      // Degree 3 to 8 with C2 continuity. The fit is asked for half of tol, which leaves the other
      // half for the error between the fitted points that Deviation measures.
      GeomAPI_PointsToBSpline fit(pts, par, 3, 8, GeomAbs_C2, tol * 0.5);
      if (!fit.IsDone()) continue;
      opencascade::handle<Geom_BSplineCurve> b = fit.Curve();
      if (Deviation(c, *b, t1, t2, n) <= tol) return b;
    } catch (const Standard_Failure&) {
    }
  }
  return nullptr;
}

// Gives the OCCT curve that has the record's points at the record's own parameters, or null where
// there is none. OcctCurve relies on this when it keeps the result without setting a parameter
// map. It may raise, so it is called inside a try block.
opencascade::handle<Geom_Curve> Analytic(const Curve& c) {
  switch (c.Kind()) {
    case CurveKind::Line: {
      const auto& d = static_cast<const Line&>(c).Data();
      // Geom_Line runs at unit speed, so its parameter agrees with the record's where the record's
      // direction has unit length.
      return new Geom_Line(Pnt(d.pvec), Dir(d.direction));
    }
    case CurveKind::Circle: {
      const auto& d = static_cast<const Circle&>(c).Data();
      // Written as a negated comparison so that a NaN radius is refused along with zero and
      // negative ones.
      if (!(d.radius > 0.0)) return nullptr;
      return new Geom_Circle(gp_Ax2(Pnt(d.centre), Dir(d.normal), Dir(d.x_axis)), d.radius);
    }
    case CurveKind::Ellipse: {
      const auto& d = static_cast<const Ellipse&>(c).Data();
      // Geom_Ellipse needs the major radius to be at least the minor one. The record allows the
      // other order, which OcctCurve handles by turning the axes, while MakeBCurve falls back to
      // an approximation.
      if (!(d.minor_radius > 0.0) || d.major_radius < d.minor_radius) return nullptr;
      return new Geom_Ellipse(gp_Ax2(Pnt(d.centre), Dir(d.normal), Dir(d.x_axis)), d.major_radius, d.minor_radius);
    }
    case CurveKind::BCurve: return ToOcctBSpline(static_cast<const BCurve&>(c));
    default: return nullptr;
  }
}

// Makes a closed B-spline periodic when OCCT's periodic form has the same points over the same range;
// otherwise leaves it as it is (closed, not periodic).
void MakePeriodic(opencascade::handle<Geom_BSplineCurve>& b) {
  if (!b->IsClosed()) return;
  // The periodic form is tried on a copy, so every early return below leaves the caller's curve as
  // it was.
  opencascade::handle<Geom_BSplineCurve> p = opencascade::handle<Geom_BSplineCurve>::DownCast(b->Copy());
  try {
    p->SetPeriodic();
  } catch (const Standard_Failure&) {
    return;
  }
  // Start and period must agree with the closed curve's range, or the record's parameters would
  // point to other places on the periodic form. The allowance grows with the size of the numbers,
  // but is never below 1e-12.
  const double t1 = b->FirstParameter(), t2 = b->LastParameter();
  if (std::fabs(p->FirstParameter() - t1) > 1e-12 * std::max(1.0, std::fabs(t1)) ||
      std::fabs(p->Period() - (t2 - t1)) > 1e-12 * std::max(1.0, t2 - t1))
    return;
  // The size of the curve is judged from its first pole to its middle one, since the first and
  // last poles of a closed clamped curve coincide and would give zero.
  const double tol = 1e-9 * std::max(1.0, b->Pole(1).Distance(b->Pole(b->NbPoles() / 2 + 1)));
  // Seventeen samples strictly inside the range. The odd fraction 0.37 keeps them off the ends and
  // away from evenly placed knots, where a difference could go unseen.
  for (int i = 0; i <= 16; ++i) {
    const double t = t1 + (t2 - t1) * (i + 0.37) / 17;
    if (b->Value(t).Distance(p->Value(t)) > tol) return;
  }
  b = p;
}

// Treats one direction per call. For a surface periodic both ways the second call works on what
// the first one left, so the v test compares against a surface that may already be periodic in u.
void MakePeriodic(opencascade::handle<Geom_BSplineSurface>& b, bool in_u) {
  if (in_u ? !b->IsUClosed() : !b->IsVClosed()) return;
  // Only a clamped direction: OCCT lays faces out on the periodic form of an unclamped one with
  // areas that differ from those of the same face on the closed form.
  if (in_u ? (b->FirstUKnotIndex() != 1 || b->LastUKnotIndex() != b->NbUKnots())
           : (b->FirstVKnotIndex() != 1 || b->LastVKnotIndex() != b->NbVKnots()))
    return;
  opencascade::handle<Geom_BSplineSurface> p = opencascade::handle<Geom_BSplineSurface>::DownCast(b->Copy());
  try {
    in_u ? p->SetUPeriodic() : p->SetVPeriodic();
  } catch (const Standard_Failure&) {
    return;
  }
  double u1, u2, v1, v2, pu1, pu2, pv1, pv2;
  b->Bounds(u1, u2, v1, v2);
  p->Bounds(pu1, pu2, pv1, pv2);
  // The start and end of the chosen direction. The other direction is not compared here, as only
  // the chosen one was changed.
  const double a = in_u ? u1 : v1, z = in_u ? u2 : v2;
  const double period = in_u ? p->UPeriod() : p->VPeriod();
  if (std::fabs((in_u ? pu1 : pv1) - a) > 1e-12 * std::max(1.0, std::fabs(a)) ||
      std::fabs(period - (z - a)) > 1e-12 * std::max(1.0, z - a))
    return;
  const double tol = 1e-9 * std::max(1.0, b->Pole(1, 1).Distance(b->Pole(b->NbUPoles() / 2 + 1, b->NbVPoles() / 2 + 1)));
  // The 81 samples cover both directions, because a wrong periodic form in one direction can show
  // at some positions of the other only.
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 8; ++j) {
      const double u = u1 + (u2 - u1) * (i + 0.37) / 9, v = v1 + (v2 - v1) * (j + 0.41) / 9;
      if (b->Value(u, v).Distance(p->Value(u, v)) > tol) return;
    }
  b = p;
}

}  // namespace

opencascade::handle<Geom_Curve> ToOcctBSpline(const BCurve& c) {
  if (!c.IsValid() || c.Dimension() != 3) return nullptr;
  const NurbsCurveData& n = c.Nurbs();
  try {
    TColgp_Array1OfPnt poles(1, n.n_vertices);
    TColStd_Array1OfReal weights(1, n.n_vertices);
    for (int i = 0; i < n.n_vertices; ++i) {
      // OCCT takes the plain point and its weight apart, unlike the weighted coordinates that
      // FromOcct writes, and counts from 1 where the record counts from 0.
      poles.SetValue(i + 1, Pnt(c.Pole(i)));
      weights.SetValue(i + 1, c.Weight(i));
    }
    TColStd_Array1OfReal knots(1, n.n_knots);
    TColStd_Array1OfInteger mults(1, n.n_knots);
    for (int i = 0; i < n.n_knots; ++i) {
      knots.SetValue(i + 1, n.knots[i]);
      mults.SetValue(i + 1, n.knot_mult[i]);
    }
    // The constructor checks the degree, the knot order and the multiplicities against the number
    // of poles, and raises where they disagree. That ends as a null result here.
    opencascade::handle<Geom_BSplineCurve> b = n.rational ? new Geom_BSplineCurve(poles, weights, knots, mults, n.degree)
                                                          : new Geom_BSplineCurve(poles, knots, mults, n.degree);
    // A periodic record held clamped over its period: OCCT's curve is periodic too, so that edges may
    // run across the ends.
    if (n.periodic) MakePeriodic(b);
    return b;
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

opencascade::handle<Geom_Surface> ToOcctBSpline(const BSurface& s) {
  if (!s.IsValid()) return nullptr;
  const NurbsSurfaceData& n = s.Nurbs();
  try {
    TColgp_Array2OfPnt poles(1, n.n_u_vertices, 1, n.n_v_vertices);
    TColStd_Array2OfReal weights(1, n.n_u_vertices, 1, n.n_v_vertices);
    for (int i = 0; i < n.n_u_vertices; ++i)
      for (int j = 0; j < n.n_v_vertices; ++j) {
        // The first index runs along u and the second along v in both the record and OCCT, so the
        // grid is copied without transposing.
        poles.SetValue(i + 1, j + 1, Pnt(s.Pole(i, j)));
        weights.SetValue(i + 1, j + 1, s.Weight(i, j));
      }
    TColStd_Array1OfReal uk(1, n.n_u_knots), vk(1, n.n_v_knots);
    TColStd_Array1OfInteger um(1, n.n_u_knots), vm(1, n.n_v_knots);
    for (int i = 0; i < n.n_u_knots; ++i) {
      uk.SetValue(i + 1, n.u_knots[i]);
      um.SetValue(i + 1, n.u_knot_mult[i]);
    }
    for (int i = 0; i < n.n_v_knots; ++i) {
      vk.SetValue(i + 1, n.v_knots[i]);
      vm.SetValue(i + 1, n.v_knot_mult[i]);
    }
    opencascade::handle<Geom_BSplineSurface> b =
        n.rational ? new Geom_BSplineSurface(poles, weights, uk, vk, um, vm, n.u_degree, n.v_degree)
                   : new Geom_BSplineSurface(poles, uk, vk, um, vm, n.u_degree, n.v_degree);
    // Periodic directions held clamped over their period are periodic in OCCT as well.
    if (n.u_periodic) MakePeriodic(b, true);
    if (n.v_periodic) MakePeriodic(b, false);
    return b;
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

BCurvePtr MakeBCurve(const Curve& c, double t1, double t2, double tol, bool& exact) {
  exact = false;
  // The negated comparison refuses an empty range, a reversed one and NaN. On a null result exact
  // stays false, so exact alone does not tell a failure from an approximation.
  if (!c.IsEvaluable() || !(t2 > t1) || c.Dimension() != 3) return nullptr;
  if (c.Kind() == CurveKind::Trimmed) {
    const auto& d = static_cast<const TrimmedCurve&>(c).Data();
    // A trimmed curve shares its basis curve's parameters, so t1 and t2 are passed on unchanged.
    // They decide the extent of the result, not the trim's own ends.
    return d.basis_curve ? MakeBCurve(*d.basis_curve, t1, t2, tol, exact) : nullptr;
  }
  if (c.Kind() == CurveKind::Line) {
    Vec3 a[1], b[1];
    if (!c.Eval(t1, 0, a) || !c.Eval(t2, 0, b)) return nullptr;
    NurbsCurveData n;
    n.degree = 1;
    n.n_vertices = 2;
    n.vertex_dim = 3;
    n.n_knots = 2;
    n.curve_form = 3;
    // Two poles with the knots t1 and t2 keep the line's own parameter: over 2 to 5, t = 3 lies a
    // third of the way along. The multiplicity of 2 is the degree plus one, which makes the curve
    // start and end on its poles.
    n.vertices = {a[0].x, a[0].y, a[0].z, b[0].x, b[0].y, b[0].z};
    n.knots = {t1, t2};
    n.knot_mult = {2, 2};
    exact = true;
    return std::make_shared<BCurve>(std::move(n));
  }
  try {
    opencascade::handle<Geom_Curve> g = Analytic(c);
    if (!g.IsNull()) {
      const ParamInfo pi = c.Param();
      opencascade::handle<Geom_BSplineCurve> b;
      if (c.Kind() == CurveKind::BCurve) {
        double a = t1, z = t2;
        if (pi.periodic) {
          // Moves the range by whole periods until its start lies in the base period. With a
          // period from 0 to 1, the range 2.25 to 2.75 has k = 2 and becomes 0.25 to 0.75.
          const double k = std::floor((a - pi.range.low) / pi.range.Length());
          a -= k * pi.range.Length();
          z -= k * pi.range.Length();
        }
        // A range that still runs past the end, such as 0.75 to 1.25 over a period from 0 to 1,
        // leaves b null, and the curve is approximated at the end of the method instead.
        if (a >= pi.range.low - 1e-12 && z <= pi.range.high + 1e-12) {
          b = opencascade::handle<Geom_BSplineCurve>::DownCast(g->Copy());
          // Segment cuts in place and is skipped when the whole range is wanted. The ends are
          // clamped because the test above lets them lie up to 1e-12 outside the range.
          if (a > pi.range.low || z < pi.range.high) b->Segment(std::max(a, pi.range.low), std::min(z, pi.range.high));
        }
      } else {
        // The rational form follows a circle or an ellipse exactly, but not at a steady angle, so
        // inside the range its point at a given parameter may differ from the record's. Here exact
        // speaks of the shape.
        b = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(g, t1, t2));
      }
      if (!b.IsNull()) {
        BCurvePtr r = FromOcct(b);
        if (r) {
          exact = true;
          return r;
        }
      }
    }
  } catch (const Standard_Failure&) {
  }
  // Reached when there is no exact form, when its record was not valid and when OCCT raised. In
  // each case exact is still false.
  return FromOcct(Approximate(c, t1, t2, tol));
}

// The reversed curve has at t the point the original has at -t, so a range from a to b becomes -b
// to -a. Each case keeps this rule, and the trimmed case depends on it for its basis. Null means
// the kind, or a curve it rests on, cannot be reversed.
CurvePtr MakeReversed(const Curve& c) {
  switch (c.Kind()) {
    case CurveKind::Line: {
      LineData d = static_cast<const Line&>(c).Data();
      d.direction = -d.direction;
      return std::make_shared<Line>(d);
    }
    case CurveKind::Circle: {
      CircleData d = static_cast<const Circle&>(c).Data();
      // With the x axis kept, turning the normal over also turns the y axis, the cross product of
      // the two. The point at a quarter turn becomes the original's point at minus a quarter turn,
      // and the start point stays.
      d.normal = -d.normal;
      return std::make_shared<Circle>(d);
    }
    case CurveKind::Ellipse: {
      EllipseData d = static_cast<const Ellipse&>(c).Data();
      d.normal = -d.normal;
      return std::make_shared<Ellipse>(d);
    }
    case CurveKind::BCurve: {
      const auto& b = static_cast<const BCurve&>(c);
      if (!b.IsValid()) return nullptr;
      NurbsCurveData n = b.Nurbs();
      const int dim = n.vertex_dim;
      // The old poles are copied first, because the loop writes over the same array. Each pole
      // moves as a group of dim numbers, so a weight stays with its point.
      std::vector<double> v(n.vertices.begin(), n.vertices.begin() + static_cast<size_t>(n.n_vertices) * dim);
      for (int i = 0; i < n.n_vertices; ++i)
        for (int k = 0; k < dim; ++k) n.vertices[static_cast<size_t>(i) * dim + k] = v[static_cast<size_t>(n.n_vertices - 1 - i) * dim + k];
      std::vector<double> knots(n.knots.begin(), n.knots.begin() + n.n_knots);
      std::vector<int> mults(n.knot_mult.begin(), n.knot_mult.begin() + n.n_knots);
      n.knots.assign(n.n_knots, 0.0);
      n.knot_mult.assign(n.n_knots, 0);
      for (int i = 0; i < n.n_knots; ++i) {
        // Negated and taken from the back, the knots still rise: 0, 1, 3 become -3, -1, 0. The
        // multiplicities are reversed with them so that each stays with its knot.
        n.knots[i] = -knots[n.n_knots - 1 - i];
        n.knot_mult[i] = mults[n.n_knots - 1 - i];
      }
      n.vertices.resize(static_cast<size_t>(n.n_vertices) * dim);
      return std::make_shared<BCurve>(std::move(n), b.CurveData());
    }
    case CurveKind::Trimmed: {
      const auto& d = static_cast<const TrimmedCurve&>(c).Data();
      if (!d.basis_curve) return nullptr;
      CurvePtr basis = MakeReversed(*d.basis_curve);
      if (!basis) return nullptr;
      TrimmedCurveData r;
      r.basis_curve = basis;
      // The ends change places along with the parameters: a trim from 1 to 4 becomes one from -4
      // to -1, and its first point is the old second one.
      r.point_1 = d.point_2;
      r.point_2 = d.point_1;
      r.parm_1 = -d.parm_2;
      r.parm_2 = -d.parm_1;
      return std::make_shared<TrimmedCurve>(std::move(r));
    }
    case CurveKind::SPCurve: {
      const auto& d = static_cast<const SPCurve&>(c).Data();
      if (!d.b_curve) return nullptr;
      CurvePtr b = MakeReversed(*d.b_curve);
      // The cast serves as the test for failure too, since a null reversed curve gives a null
      // result.
      auto bc = std::dynamic_pointer_cast<const BCurve>(b);
      if (!bc) return nullptr;
      SPCurveData r = d;
      r.b_curve = bc;
      // The record was copied whole, so this link would otherwise still lead to a curve of the
      // forward direction.
      r.original = nullptr;
      return std::make_shared<SPCurve>(std::move(r));
    }
    case CurveKind::Intersection: {
      const auto& d = static_cast<const IntersectionCurve&>(c).Data();
      IntersectionData r = d;
      // Exchanging the surfaces turns round the cross product of their normals, so it points along
      // the reversed curve. The chart points and the two end records have to be turned with it.
      std::swap(r.surface[0], r.surface[1]);
      std::reverse(r.chart.hvec.begin(), r.chart.hvec.end());
      std::swap(r.start, r.end);
      const auto& params = static_cast<const IntersectionCurve&>(c).ChartParams();
      // The chart now begins where it used to end: if the last parameter was 5, the reversed chart
      // starts at -5.
      if (!params.empty()) r.chart.base_parameter = -params.back();
      r.intersection_data.reset();
      return std::make_shared<IntersectionCurve>(std::move(r));
    }
    default: return nullptr;
  }
}

// ---- Cached OCCT objects ----------------------------------------------------------------------------

opencascade::handle<Geom2d_Curve> OcctCurve2d(const BCurve& c) {
  OcctCurveCache& cache = c.Cache();
  if (cache.built) return cache.curve2d;
  // Set before the work starts, so a failure is remembered as a null curve and not tried again at
  // each call.
  cache.built = true;
  if (!c.IsValid() || c.Dimension() != 2) return nullptr;
  const NurbsCurveData& n = c.Nurbs();
  try {
    TColgp_Array1OfPnt2d poles(1, n.n_vertices);
    TColStd_Array1OfReal weights(1, n.n_vertices);
    for (int i = 0; i < n.n_vertices; ++i) {
      const Vec3 p = c.Pole(i);
      poles.SetValue(i + 1, gp_Pnt2d(p.x, p.y));
      weights.SetValue(i + 1, c.Weight(i));
    }
    TColStd_Array1OfReal knots(1, n.n_knots);
    TColStd_Array1OfInteger mults(1, n.n_knots);
    for (int i = 0; i < n.n_knots; ++i) {
      knots.SetValue(i + 1, n.knots[i]);
      mults.SetValue(i + 1, n.knot_mult[i]);
    }
    cache.curve2d = n.rational ? new Geom2d_BSplineCurve(poles, weights, knots, mults, n.degree)
                               : new Geom2d_BSplineCurve(poles, knots, mults, n.degree);
  } catch (const Standard_Failure&) {
    cache.curve2d.Nullify();
  }
  return cache.curve2d;
}

// Places a curve the caller already holds in the record's cache, to save building it again.
// Nothing here compares points: the caller must pass the same curve at the same parameters, since
// the map is set to identity and the result marked exact. A cache already filled is left alone.
void AdoptOcctCurve(const Curve& c, const opencascade::handle<Geom_Curve>& curve) {
  OcctCurveCache& cache = c.Cache();
  if (cache.built || curve.IsNull() || c.Kind() != CurveKind::BCurve || c.Dimension() != 3 || !c.IsEvaluable()) return;
  const auto b = opencascade::handle<Geom_BSplineCurve>::DownCast(curve);
  // Periodic curves are not taken over. OcctCurve then builds the curve from the record, where
  // ToOcctBSpline tests the periodic form before using it.
  if (b.IsNull() || b->IsPeriodic()) return;
  cache.built = true;
  // The handle is shared and not copied, so a later change to the caller's curve would change the
  // cached one as well.
  cache.curve = curve;
  cache.map = OcctParamMap{};
  cache.exact = true;
}

// The surface counterpart of AdoptOcctCurve, with the same duty on the caller: the surface must
// match the record in its points and in both parameters, u first.
void AdoptOcctSurface(const Surface& s, const opencascade::handle<Geom_Surface>& surface) {
  OcctSurfaceCache& cache = s.Cache();
  if (cache.built || surface.IsNull() || s.Kind() != SurfaceKind::BSurface || !s.IsEvaluable()) return;
  const auto b = opencascade::handle<Geom_BSplineSurface>::DownCast(surface);
  if (b.IsNull() || b->IsUPeriodic() || b->IsVPeriodic()) return;
  cache.built = true;
  cache.surface = surface;
  cache.u = cache.v = OcctParamMap{};
  cache.swapped = false;
  cache.exact = true;
}

const OcctCurveCache& OcctCurve(const Curve& c) {
  OcctCurveCache& cache = c.Cache();
  if (cache.built) return cache;
  // Marked as built before any work, so every way out below leaves a final answer. Callers must
  // test the curve for null, and must pass record parameters through the map before using them on
  // it.
  cache.built = true;
  if (!c.IsEvaluable() || c.Dimension() != 3) return cache;
  try {
    if (c.Kind() == CurveKind::Trimmed) {
      const auto& d = static_cast<const TrimmedCurve&>(c).Data();
      const OcctCurveCache& basis = OcctCurve(*d.basis_curve);
      if (!basis.curve.IsNull()) {
        const double a = basis.map.ToOcct(std::min(d.parm_1, d.parm_2));
        const double b = basis.map.ToOcct(std::max(d.parm_1, d.parm_2));
        // The trim is laid on the basis curve's cached object, so its bounds are first turned into
        // OCCT's parameters. They are ordered again afterwards, as Geom_TrimmedCurve expects
        // rising bounds along the basis. The basis's map then holds for the trimmed curve too.
        cache.curve = new Geom_TrimmedCurve(basis.curve, std::min(a, b), std::max(a, b));
        cache.map = basis.map;
        cache.exact = basis.exact;
        return cache;
      }
    }
    opencascade::handle<Geom_Curve> g = Analytic(c);
    if (!g.IsNull()) {
      cache.curve = g;
      return cache;
    }
    if (c.Kind() == CurveKind::Ellipse) {
      // Minor radius along the reference direction: OCCT's major axis is the record's Y.
      const auto& d = static_cast<const Ellipse&>(c).Data();
      const Vec3 y = Cross(d.normal, d.x_axis);
      cache.curve = new Geom_Ellipse(gp_Ax2(Pnt(d.centre), Dir(d.normal), Dir(y)), d.minor_radius, d.major_radius);
      // OCCT measures the angle from its major axis, here the record's Y, so the record's angle is
      // a quarter turn ahead. The record's t = 0 becomes -pi/2, where the turned ellipse has its
      // point on the record's X axis.
      cache.map.offset = -kPi / 2;
      return cache;
    }
    // Curves without an OCCT analogue: a B-spline through the curve at its own parameters.
    const ParamInfo pi = c.Param();
    const Interval w = SearchWindow(pi);
    cache.curve = Approximate(c, w.low, w.high, 1e-7);
    cache.exact = false;
  } catch (const Standard_Failure&) {
    cache.curve.Nullify();
  }
  return cache;
}

const OcctSurfaceCache& OcctSurface(const Surface& s) {
  OcctSurfaceCache& cache = s.Cache();
  if (cache.built) return cache;
  cache.built = true;
  if (!s.IsEvaluable()) return cache;
  try {
    switch (s.Kind()) {
      case SurfaceKind::Plane: {
        const auto& d = static_cast<const Plane&>(s).Data();
        cache.surface = new Geom_Plane(gp_Ax3(Pnt(d.pvec), Dir(d.normal), Dir(d.x_axis)));
        return cache;
      }
      case SurfaceKind::Cylinder: {
        const auto& d = static_cast<const Cylinder&>(s).Data();
        cache.surface = new Geom_CylindricalSurface(gp_Ax3(Pnt(d.pvec), Dir(d.axis), Dir(d.x_axis)), d.radius);
        return cache;
      }
      case SurfaceKind::Cone: {
        // OCCT: P + (R + v sin b)(X cos u + Y sin u) + v cos b Z; Z = A, b = a and v_occt = v / cos a
        // give the record's point for the same u.
        const auto& d = static_cast<const Cone&>(s).Data();
        const double a = std::atan2(d.sin_half_angle, d.cos_half_angle);
        cache.surface = new Geom_ConicalSurface(gp_Ax3(Pnt(d.pvec), Dir(d.axis), Dir(d.x_axis)), a, d.radius);
        // For a half angle of 60 degrees the cosine is 0.5 and the record's v = 3 becomes 6 in
        // OCCT, whose height along the axis is 6 * 0.5 = 3 again.
        cache.v.scale = 1.0 / d.cos_half_angle;
        return cache;
      }
      case SurfaceKind::Sphere: {
        const auto& d = static_cast<const Sphere&>(s).Data();
        cache.surface = new Geom_SphericalSurface(gp_Ax3(Pnt(d.centre), Dir(d.axis), Dir(d.x_axis)), d.radius);
        return cache;
      }
      case SurfaceKind::Torus: {
        const auto& d = static_cast<const Torus&>(s).Data();
        // A torus whose major radius is zero or negative leaves the switch and is interpolated
        // through the grid below.
        if (d.major_radius > 0.0) {
          cache.surface =
              new Geom_ToroidalSurface(gp_Ax3(Pnt(d.centre), Dir(d.axis), Dir(d.x_axis)), d.major_radius, d.minor_radius);
          return cache;
        }
        break;
      }
      case SurfaceKind::BSurface:
        cache.surface = ToOcctBSpline(static_cast<const BSurface&>(s));
        return cache;
      case SurfaceKind::Offset: {
        const auto& d = static_cast<const OffsetSurface&>(s).Data();
        const OcctSurfaceCache& base = OcctSurface(*d.surface);
        // Geom_OffsetSurface takes its base's parameters as they are, and this cache keeps
        // identity maps. So the base must have no scale, shift or exchange of its own; a base with
        // any of these goes to the grid.
        if (!base.surface.IsNull() && !base.swapped && base.u.scale == 1.0 && base.v.scale == 1.0 &&
            base.u.offset == 0.0 && base.v.offset == 0.0) {
          // OCCT offsets along the base surface's natural normal. A base whose sense is not
          // positive has the sign turned, so an offset of 2 is passed as -2.
          const double off = d.offset * (d.surface->IsPositive() ? 1.0 : -1.0);
          cache.surface = new Geom_OffsetSurface(base.surface, off);
          cache.exact = base.exact;
          return cache;
        }
        break;
      }
      case SurfaceKind::Swept: {
        const auto& d = static_cast<const SweptSurface&>(s).Data();
        const OcctCurveCache& sec = OcctCurve(*d.section);
        const double len = Norm(d.sweep);
        if (!sec.curve.IsNull() && sec.map.scale == 1.0 && sec.map.offset == 0.0 && len > 0.0) {
          cache.surface = new Geom_SurfaceOfLinearExtrusion(sec.curve, Dir(d.sweep));
          // The extrusion runs along a unit direction, so v is multiplied by the length of the
          // sweep: for a sweep of length 5, v = 0.5 becomes 2.5. The section's map is not carried
          // over, hence the test that it is identity.
          cache.v.scale = len;
          cache.exact = sec.exact;
          return cache;
        }
        break;
      }
      case SurfaceKind::Spun: {
        const auto& d = static_cast<const SpunSurface&>(s).Data();
        const OcctCurveCache& prof = OcctCurve(*d.profile);
        if (!prof.curve.IsNull() && prof.map.scale == 1.0 && prof.map.offset == 0.0) {
          cache.surface = new Geom_SurfaceOfRevolution(prof.curve, gp_Ax1(Pnt(d.base), Dir(d.axis)));
          // OCCT's surface of revolution has the angle first and the profile's parameter second,
          // the record the other way round. Whoever evaluates the surface must exchange the two,
          // as EvalThroughOcct does.
          cache.swapped = true;
          cache.exact = prof.exact;
          return cache;
        }
        break;
      }
      default: break;
    }
    // No OCCT analogue: a B-spline surface through a grid of the record's points at its parameters.
    const SurfaceParamInfo pi = s.Param();
    const Interval wu = SearchWindow(pi.u), wv = SearchWindow(pi.v);
    const int n = 24;
    TColgp_Array2OfPnt pts(1, n + 1, 1, n + 1);
    Vec3 q[1];
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j) {
        // One point of the 625 that cannot be evaluated ends the attempt and leaves the surface
        // null.
        if (!s.Eval(wu.low + wu.Length() * i / n, wv.low + wv.Length() * j / n, 0, 0, q)) return cache;
        pts.SetValue(i + 1, j + 1, Pnt(q[0]));
      }
    GeomAPI_PointsToBSplineSurface fit;
    fit.Interpolate(pts, Approx_IsoParametric);
    if (fit.IsDone()) {
      // Uniform grid parameters: map the knots onto the record's window so that parameters agree at
      // the grid points.
      opencascade::handle<Geom_BSplineSurface> b = fit.Surface();
      auto remap = [](const TColStd_Array1OfReal& k, const Interval& w) {
        TColStd_Array1OfReal out(k.Lower(), k.Upper());
        const double a = k(k.Lower()), z = k(k.Upper());
        // A linear map from the fit's own knot range to the window: knots 0, 0.5, 1 over a window
        // from 2 to 6 become 2, 4, 6. Knot order and spacing ratios are kept, so the shape does
        // not change.
        for (int i = k.Lower(); i <= k.Upper(); ++i) out(i) = w.low + (k(i) - a) / (z - a) * w.Length();
        return out;
      };
      TColStd_Array1OfReal uk(1, b->NbUKnots()), vk(1, b->NbVKnots());
      b->UKnots(uk);
      b->VKnots(vk);
      b->SetUKnots(remap(uk, wu));
      b->SetVKnots(remap(vk, wv));
      cache.surface = b;
    }
    cache.exact = false;
  } catch (const Standard_Failure&) {
    cache.surface.Nullify();
  }
  return cache;
}

bool EvalThroughOcct(const Curve& c, double t, Vec3& p) {
  const OcctCurveCache& cache = OcctCurve(c);
  if (cache.curve.IsNull()) return false;
  try {
    // The point is written only after OCCT has returned a value, so p keeps its old content when
    // the result is false.
    p = FromPnt(cache.curve->Value(cache.map.ToOcct(t)));
    return true;
  } catch (const Standard_Failure&) {
    return false;
  }
}

bool EvalThroughOcct(const Surface& s, double u, double v, Vec3& p) {
  const OcctSurfaceCache& cache = OcctSurface(s);
  if (cache.surface.IsNull()) return false;
  try {
    const double a = cache.u.ToOcct(u), b = cache.v.ToOcct(v);
    // Each parameter goes through its own map first and the two are exchanged afterwards, so the
    // maps always belong to the record's u and v.
    p = FromPnt(cache.swapped ? cache.surface->Value(b, a) : cache.surface->Value(a, b));
    return true;
  } catch (const Standard_Failure&) {
    return false;
  }
}

}  // namespace kivu::pk::geom
