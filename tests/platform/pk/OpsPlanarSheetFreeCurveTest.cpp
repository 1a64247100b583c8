// The free curves of a plane (curves other than lines and circles read through their samples): their
// ends, nearest points, areas and the angles seen from a point, against the curves' own geometry, for
// B-curves (a rational circle, a wavy cubic, a straight cubic that stops at its ends) and an ellipse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pk/ops/PlanarSheetFreeCurve.h"

#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Elips.hxx>

namespace kivu::pk::ops::planar_sheet {
namespace {

Handle(Geom_BSplineCurve) Cubic(const std::vector<gp_Pnt>& p) {
  TColgp_Array1OfPnt poles(1, static_cast<int>(p.size()));
  for (size_t k = 0; k < p.size(); ++k) poles(static_cast<int>(k) + 1) = p[k];
  const int n_knots = static_cast<int>(p.size()) - 2;
  TColStd_Array1OfReal knots(1, n_knots);
  TColStd_Array1OfInteger mults(1, n_knots);
  for (int k = 1; k <= n_knots; ++k) {
    knots(k) = static_cast<double>(k - 1) / (n_knots - 1);
    mults(k) = k == 1 || k == n_knots ? 4 : 1;
  }
  return new Geom_BSplineCurve(poles, knots, mults, 3);
}

struct FreeCase {
  std::string name;
  Handle(Geom_Curve) curve;
  double first, last;
  bool closed;
  double area;  // twice the area the closed curve bounds, signed; unused when open
};

std::vector<FreeCase> Cases() {
  const gp_Ax2 at(gp_Pnt(3, -2, 0), gp::DZ());
  Handle(Geom_BSplineCurve) circle = GeomConvert::CurveToBSplineCurve(new Geom_Circle(at, 5.0));
  Handle(Geom_Ellipse) ellipse = new Geom_Ellipse(gp_Elips(at, 8.0, 0.5));
  Handle(Geom_BSplineCurve) wave = Cubic({{0, 0, 0}, {2, 4, 0}, {4, -4, 0}, {6, 4, 0}, {8, -4, 0}, {10, 0, 0}});
  Handle(Geom_BSplineCurve) straight = Cubic({{0, 1, 0}, {0, 1, 0}, {10, 3, 0}, {10, 3, 0}});
  return {
      {"a rational B-curve circle", circle, circle->FirstParameter(), circle->LastParameter(), true,
       2.0 * M_PI * 25.0},
      {"a thin ellipse", ellipse, 0.0, 2.0 * M_PI, true, 2.0 * M_PI * 8.0 * 0.5},
      {"a wavy cubic", wave, 0.0, 1.0, false, 0.0},
      {"a straight cubic stopping at its ends", straight, 0.0, 1.0, false, 0.0},
  };
}

// Points on the curve, and off it on either side by `by`.
std::vector<gp_Pnt> Probes(const FreeCase& c, double by) {
  std::vector<gp_Pnt> out;
  for (int k = 0; k <= 40; ++k) {
    const double t = c.first + (c.last - c.first) * (k + 0.37) / 41.0;
    gp_Pnt p;
    gp_Vec d;
    c.curve->D1(t, p, d);
    const gp_Vec side = gp_Vec(-d.Y(), d.X(), 0.0).Normalized() * by;
    out.push_back(p);
    out.push_back(p.Translated(side));
    out.push_back(p.Translated(-side));
  }
  return out;
}

TEST(PlanarSheetFreeCurve, EndsNearestPointsAndAreasAreTheCurvesOwn) {
  const Plane2 plane(gp_Ax3(gp::XOY()));
  for (const FreeCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    double off = 0.0;
    const FreeCurve2 f(c.curve, c.first, c.last, plane, off);
    ASSERT_TRUE(f.Made());
    EXPECT_LT(off, 1e-12);
    const gp_Pnt a = c.curve->Value(c.first), b = c.curve->Value(c.last);
    EXPECT_NEAR(Norm(f.At(0.0) - P2{a.X(), a.Y()}), 0.0, 1e-12);
    EXPECT_NEAR(Norm(f.At(f.Length()) - P2{b.X(), b.Y()}), 0.0, 1e-12);
    // Lengths and parameters run together, and back.
    for (double share : {0.1, 0.5, 0.9}) EXPECT_NEAR(f.LengthAt(f.Param(share * f.Length())), share * f.Length(), 1e-9);
    // The nearest point of the whole curve, as OCCT's projection finds it, points far off too.
    for (const double by : {0.0, 1e-6, 0.3}) {
      for (const gp_Pnt& p : Probes(c, by)) {
        GeomAPI_ProjectPointOnCurve proj(p, c.curve, c.first, c.last);
        double exact = std::min(p.Distance(a), p.Distance(b));
        if (proj.NbPoints() > 0) exact = std::min(exact, proj.LowerDistance());
        double u = 0.0, d = 0.0;
        f.Nearest({p.X(), p.Y()}, 0.0, f.Length(), u, d);
        EXPECT_NEAR(d, exact, 1e-9 + 1e-9 * exact) << "off by " << by << " at " << p.X() << " " << p.Y();
        EXPECT_NEAR(Norm(f.At(u) - P2{p.X(), p.Y()}), d, 1e-9);
      }
    }
    // Areas: the closed curve's whole, and an open curve's as the sum of its halves.
    const double whole = f.TwiceArea(0.0, f.Length());
    if (c.closed) {
        EXPECT_NEAR(whole, c.area, 1e-9 * c.area);
    }
    EXPECT_NEAR(f.TwiceArea(0.0, 0.4 * f.Length()) + f.TwiceArea(0.4 * f.Length(), f.Length()), whole,
                1e-9 * (1.0 + std::abs(whole)));
    // The direction at the ends runs along the curve, where it stops there too.
    const P2 leaving = f.At(1e-7 * f.Length()) - f.At(0.0);
    EXPECT_GT(Dot(f.Tangent(0.0), leaving * (1.0 / Norm(leaving))), 0.999);
  }
}

TEST(PlanarSheetFreeCurve, AnglesSeenFromPointsNearAndFarWindWhole) {
  const Plane2 plane(gp_Ax3(gp::XOY()));
  for (const FreeCase& c : Cases()) {
    if (!c.closed) continue;
    SCOPED_TRACE(c.name);
    double off = 0.0;
    const FreeCurve2 f(c.curve, c.first, c.last, plane, off);
    ASSERT_TRUE(f.Made());
    // Points off the curve by a micron or more, either side: inside turns a whole turn (the curves
    // run anticlockwise), outside none; the curve's two parts add up to it.
    for (const double by : {1e-6, 1e-3, 0.02}) {
      const std::vector<gp_Pnt> probes = Probes(c, by);
      for (size_t k = 0; k < probes.size(); k += 3) {
        for (const int side : {1, 2}) {
          const gp_Pnt& p = probes[k + side];
          const P2 q{p.X(), p.Y()};
          const double turn = f.Subtended(q, 0.0, f.Length());
          const double parts = f.Subtended(q, 0.0, 0.3 * f.Length()) + f.Subtended(q, 0.3 * f.Length(), f.Length());
          // The probe on the left of the curve's run is inside.
          const double expected = side == 1 ? 2.0 * M_PI : 0.0;
          EXPECT_NEAR(turn, expected, 1e-6) << "probe " << k / 3 << " off by " << by;
          EXPECT_NEAR(parts, turn, 1e-9);
        }
      }
    }
  }
}

}  // namespace
}  // namespace kivu::pk::ops::planar_sheet
