// The parameters the conversion gives points on elementary surfaces are those of OCCT's point
// projection (ShapeAnalysis_Surface), to the bit: points on the surface all round its periods, on
// its poles, axis and apex, and off it. Surfaces of other kinds are left to that projection.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <GeomConvert.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <gp_Ax3.hxx>

#include "pk/bridge/BridgeUtil.h"

namespace kivu::pk {
namespace {

template <class T>
using Handle = opencascade::handle<T>;

// A frame off the origin and the axes, right- or left-handed.
gp_Ax3 Frame(bool direct) {
  gp_Ax3 a(gp_Pnt(3, -2, 5), gp_Dir(1, 2, 2), gp_Dir(2, -1, 0));
  if (!direct) a.YReverse();
  return a;
}

struct Surface {
  std::string name;
  Handle(Geom_Surface) surface;
};

std::vector<Surface> Elementary() {
  std::vector<Surface> out;
  // On the axes, where points just below the x axis have an angle just below 0, which the projection
  // takes to 0 or to just below 2 pi.
  out.push_back({"cylinder on the axes", new Geom_CylindricalSurface(gp_Ax3(gp::XOY()), 4)});
  for (bool direct : {true, false}) {
    const std::string hand = direct ? "" : " (left-handed)";
    out.push_back({"plane" + hand, new Geom_Plane(Frame(direct))});
    out.push_back({"cylinder" + hand, new Geom_CylindricalSurface(Frame(direct), 4)});
    out.push_back({"cone" + hand, new Geom_ConicalSurface(Frame(direct), 0.5, 3)});
    out.push_back({"sphere" + hand, new Geom_SphericalSurface(Frame(direct), 6)});
    out.push_back({"torus" + hand, new Geom_ToroidalSurface(Frame(direct), 7, 2)});
  }
  return out;
}

// Points at parameters all round the surface (either side of every period's end, at its poles or
// apex) and at distances off it along its normal, the surface's frame origin and a cone's apex.
std::vector<gp_Pnt> Samples(const Handle(Geom_Surface)& s) {
  const double two_pi = 2 * M_PI;
  const std::vector<double> us = {0.0, 1e-13, 0.3, M_PI / 2, M_PI, 4.0, two_pi - 1e-13, two_pi, two_pi + 0.2, -0.4};
  const std::vector<double> vs = {-M_PI / 2, -1.2, -1e-14, 0.0, 0.7, M_PI / 2 - 1e-12, M_PI / 2, 2.5, 5.9, -3.0};
  std::vector<gp_Pnt> out;
  for (double u : us)
    for (double v : vs) {
      gp_Pnt p;
      gp_Vec du, dv;
      s->D1(u, v, p, du, dv);
      out.push_back(p);
      const gp_Vec n = du.Crossed(dv);
      if (n.Magnitude() > 1e-9)
        for (double off : {-0.25, 1e-8, 1.5}) out.push_back(p.Translated(n.Normalized() * off));
    }
  if (const auto e = Handle(Geom_ElementarySurface)::DownCast(s)) out.push_back(e->Position().Location());
  if (const auto cone = Handle(Geom_ConicalSurface)::DownCast(s)) out.push_back(cone->Apex());
  for (double y : {-1e-20, -1e-17, -1e-16, -1e-15, 1e-20}) out.push_back(gp_Pnt(4, y, 1));
  return out;
}

TEST(BridgeSurfaceParameters, ElementarySurfacesGiveOcctsProjection) {
  for (const Surface& c : Elementary()) {
    SCOPED_TRACE(c.name);
    const bridge::ElementaryUV uv(c.surface);
    ASSERT_TRUE(uv.valid());
    ShapeAnalysis_Surface occt(c.surface);
    gp_Pnt2d prev(0.1, 0.2);
    for (const gp_Pnt& p : Samples(c.surface)) {
      const gp_Pnt2d want = occt.ValueOfUV(p, 1e-7);
      const gp_Pnt2d next = occt.NextValueOfUV(prev, p, 1e-7);
      const gp_Pnt2d got = uv(p);
      EXPECT_EQ(got.X(), want.X()) << p.X() << " " << p.Y() << " " << p.Z();
      EXPECT_EQ(got.Y(), want.Y()) << p.X() << " " << p.Y() << " " << p.Z();
      EXPECT_EQ(got.X(), next.X());
      EXPECT_EQ(got.Y(), next.Y());
      prev = want;
    }
  }
}

TEST(BridgeSurfaceParameters, OtherSurfacesAreLeftToOcct) {
  const Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(Frame(true), 4);
  const std::vector<Surface> cases = {
      {"B-surface copy of a cylinder", GeomConvert::SurfaceToBSplineSurface(
                                           new Geom_RectangularTrimmedSurface(cylinder, 0.0, 2.0, -1.0, 3.0))},
      {"trimmed cylinder", new Geom_RectangularTrimmedSurface(cylinder, 0.0, 2.0, -1.0, 3.0)},
      {"surface of revolution",
       new Geom_SurfaceOfRevolution(new Geom_Circle(gp_Ax2(gp_Pnt(5, 0, 0), gp::DY()), 1), gp::OZ())},
      {"none", nullptr},
  };
  for (const Surface& c : cases) EXPECT_FALSE(bridge::ElementaryUV(c.surface).valid()) << c.name;
}

}  // namespace
}  // namespace kivu::pk
