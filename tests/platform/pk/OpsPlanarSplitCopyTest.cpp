// The plane split of a sheet along a B-curve that copies a stretch of a circle or a line also
// imprinted: the copy weaves across the curve it copies by up to a few micrometres (as an
// exporter's approximation does), well beyond the edges' tolerances. The two are one edge there:
// the split gives the faces of the exact regions, with no slivers between the copy and the curve.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "PlanarSplitSheets.h"
#include "pk/ops/PlanarFaceSplit.h"

namespace planar_split_copy_test {

using kivu::pk::ops::PlanarFaceSplit;

using planar_split_sheets::Frame;
using planar_split_sheets::SquareSheet;

// A B-curve through points along the stretch t in [0, 1] of a curve of the plane (`along` gives
// the point and the unit normal there, in the plane's coordinates), off it by off sin((n + 1) pi t):
// it crosses the curve n times between its ends, which lie on the curve.
template <class Along>
TopoDS_Edge WeavingCopy(const Frame& f, Along along, double off, int crossings) {
  constexpr int kPoints = 41;
  Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, kPoints);
  for (int k = 0; k < kPoints; ++k) {
    const double t = static_cast<double>(k) / (kPoints - 1);
    double u = 0, v = 0, nu = 0, nv = 0;
    along(t, u, v, nu, nv);
    const double w = (k == 0 || k == kPoints - 1) ? 0.0 : off * std::sin((crossings + 1) * M_PI * t);
    pts->SetValue(k + 1, f.At(u + w * nu, v + w * nv));
  }
  GeomAPI_Interpolate interp(pts, false, 1e-12);
  interp.Perform();
  EXPECT_TRUE(interp.IsDone());
  return BRepBuilderAPI_MakeEdge(Handle(Geom_Curve)(interp.Curve())).Edge();
}

// How far the edge's curve strays from `other` at most (sampled).
double Straying(const TopoDS_Edge& e, const Handle(Geom_Curve)& other) {
  double first = 0, last = 0;
  const Handle(Geom_Curve) c = BRep_Tool::Curve(e, first, last);
  double far = 0.0;
  for (int k = 0; k <= 400; ++k) {
    GeomAPI_ProjectPointOnCurve proj(c->Value(first + (last - first) * k / 400), other);
    if (proj.NbPoints() > 0) far = std::max(far, proj.LowerDistance());
  }
  return far;
}

struct Made {
  bool made = false;
  std::string why;
  std::vector<double> areas;  // sorted
  bool valid = true;
  TopoDS_Shape shape;
  opencascade::handle<BRepTools_History> history;
};

Made SplitOf(const TopoDS_Shell& shell, const std::vector<TopoDS_Edge>& edges) {
  Made m;
  m.made = PlanarFaceSplit(shell, edges, m.shape, m.history, &m.why);
  if (!m.made) return m;
  for (TopExp_Explorer ex(m.shape, TopAbs_FACE); ex.More(); ex.Next()) {
    GProp_GProps g;
    BRepGProp::SurfaceProperties(ex.Current(), g);
    m.areas.push_back(std::abs(g.Mass()));
    m.valid = m.valid && BRepCheck_Analyzer(ex.Current()).IsValid();
  }
  std::sort(m.areas.begin(), m.areas.end());
  return m;
}

// The frames the sheets lie in: at the origin, and far from it on a tilted plane.
std::vector<std::pair<const char*, Frame>> Frames() {
  return {{"at the origin", Frame{gp_Ax3(gp_Pnt(0, 0, 0), gp::DZ(), gp::DX())}},
          {"far off, tilted", Frame{gp_Ax3(gp_Pnt(2.5, -1.75, 0.8), gp_Dir(0.2, -0.3, 1.0), gp_Dir(1.0, 0.0, -0.2))}}};
}

// The disk's stretch the copy runs along: from a0 to a1 (radians from the circle's seam), the seam
// inside it or not.
struct Stretch {
  double a0, a1;
};

// A full circle and an outline of the same disk made of a B-curve copying one stretch of the circle
// and an arc on the rest (a boss's outline traced round a bore, the bore's circle imprinted too):
// the disk and the sheet round it, whatever the copy's straying, crossings, the circle's size and
// where the sheet lies.
TEST(PlanarSplitCopy, ABCurveCopyingACirclesStretchIsThatStretch) {
  int cases = 0;
  for (const auto& [where, frame] : Frames())
    for (const double r : {0.0005, 0.003, 0.024, 0.05})
      for (const Stretch stretch : {Stretch{0.3, 2.2}, Stretch{-0.5, 1.4}})
        for (const double off : {1e-7, 3e-7, 1e-6, 2.6e-6, 5e-6})
          for (const int crossings : {0, 1, 3}) {
            char trace[200];
            std::snprintf(trace, sizeof trace, "%s, radius %g, stretch %g..%g, off %g, %d crossings", where, r,
                          stretch.a0, stretch.a1, off, crossings);
            SCOPED_TRACE(trace);
            const double size = 4.0 * r;
            const TopoDS_Shell sheet = SquareSheet(frame, size);
            const gp_Circ circ(gp_Ax2(frame.axes.Location(), frame.axes.Direction(), frame.axes.XDirection()), r);
            const Handle(Geom_Circle) circle = new Geom_Circle(circ);
            auto along = [&](double t, double& u, double& v, double& nu, double& nv) {
              const double a = stretch.a0 + t * (stretch.a1 - stretch.a0);
              nu = std::cos(a), nv = std::sin(a);
              u = r * nu, v = r * nv;
            };
            const TopoDS_Edge copy = WeavingCopy(frame, along, off, crossings);
            const double straying = Straying(copy, circle);
            ASSERT_LE(straying, 1.05 * off + 1e-9);
            const TopoDS_Edge full = BRepBuilderAPI_MakeEdge(circ).Edge();
            const TopoDS_Edge rest =
                BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(circ, stretch.a1, stretch.a0 + 2.0 * M_PI, true).Value())
                    .Edge();
            const Made m = SplitOf(sheet, {full, copy, rest});
            ASSERT_TRUE(m.made) << m.why;
            EXPECT_TRUE(m.valid);
            const double disk = M_PI * r * r, band = std::max(off, 1e-7) * r * (stretch.a1 - stretch.a0);
            ASSERT_EQ(m.areas.size(), 2u);
            EXPECT_NEAR(m.areas[0], disk, band + 1e-12 * disk);
            EXPECT_NEAR(m.areas[1], size * size - disk, band + 1e-12 * disk);
            ++cases;
          }
  EXPECT_EQ(cases, 2 * 4 * 2 * 5 * 3);
}

// A line across the sheet and a B-curve copying a stretch of it: the two halves of the sheet.
TEST(PlanarSplitCopy, ABCurveCopyingALinesStretchIsThatStretch) {
  for (const auto& [where, frame] : Frames())
    for (const double size : {0.002, 0.02, 0.2})
      for (const double off : {1e-7, 1e-6, 5e-6})
        for (const int crossings : {0, 2, 3}) {
          char trace[200];
          std::snprintf(trace, sizeof trace, "%s, size %g, off %g, %d crossings", where, size, off, crossings);
          SCOPED_TRACE(trace);
          const TopoDS_Shell sheet = SquareSheet(frame, size);
          const double h = 0.5 * size;
          const TopoDS_Edge line = BRepBuilderAPI_MakeEdge(frame.At(-h, 0.1 * h), frame.At(h, 0.1 * h)).Edge();
          auto along = [&](double t, double& u, double& v, double& nu, double& nv) {
            u = -0.6 * h + 1.2 * h * t, v = 0.1 * h;
            nu = 0.0, nv = 1.0;
          };
          const TopoDS_Edge copy = WeavingCopy(frame, along, off, crossings);
          const Made m = SplitOf(sheet, {line, copy});
          ASSERT_TRUE(m.made) << m.why;
          EXPECT_TRUE(m.valid);
          ASSERT_EQ(m.areas.size(), 2u);
          const double band = std::max(off, 1e-7) * 1.2 * h;
          EXPECT_NEAR(m.areas[0], size * size * 0.45, band + 1e-12 * size * size);
          EXPECT_NEAR(m.areas[1], size * size * 0.55, band + 1e-12 * size * size);
        }
}

// What is no copy stays the split it was: a B-curve straying beyond the band from the circle
// bounds a region of its own, and a line ending on a copy
// away from the circle it copies would end loose once the copy is left out: the split is refused.
TEST(PlanarSplitCopy, CurvesThatAreNoCopiesAreNotTakenForOne) {
  const Frame frame{gp_Ax3(gp_Pnt(0, 0, 0), gp::DZ(), gp::DX())};
  const double r = 0.003, size = 4.0 * r;
  const TopoDS_Shell sheet = SquareSheet(frame, size);
  const gp_Circ circ(gp_Ax2(gp::Origin(), gp::DZ(), gp::DX()), r);
  auto along = [&](double t, double& u, double& v, double& nu, double& nv) {
    const double a = 0.3 + 1.9 * t;
    nu = std::cos(a), nv = std::sin(a);
    u = r * nu, v = r * nv;
  };
  const TopoDS_Edge full = BRepBuilderAPI_MakeEdge(circ).Edge();
  const TopoDS_Edge rest = BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(circ, 2.2, 0.3 + 2.0 * M_PI, true).Value()).Edge();
  {
    SCOPED_TRACE("straying beyond the band");
    const TopoDS_Edge copy = WeavingCopy(frame, along, 4e-5, 0);
    const std::vector<TopoDS_Edge> edges = {full, copy, rest};
    const Made m = SplitOf(sheet, edges);
    ASSERT_TRUE(m.made) << m.why;
    EXPECT_TRUE(m.valid);
    // The region between the copy and the circle, 4e-5 sin(pi t) wide along 1.9 r, the disk and
    // the rest of the sheet, each whole.
    const double sliver = 4e-5 * 1.9 * r * 2.0 / M_PI, disk = M_PI * r * r;
    ASSERT_EQ(m.areas.size(), 3u);
    EXPECT_NEAR(m.areas[0], sliver, 0.02 * sliver);
    EXPECT_NEAR(m.areas[1], disk, 1e-9 * disk);
    EXPECT_NEAR(m.areas[2], size * size - disk - sliver, 0.02 * sliver);
  }
  {
    SCOPED_TRACE("a line ending on the copy off the circle");
    const TopoDS_Edge copy = WeavingCopy(frame, along, 5e-6, 0);
    // The copy's middle, 5e-6 outside the circle, and a line from there out to the sheet's edge.
    double first = 0, last = 0;
    const Handle(Geom_Curve) c = BRep_Tool::Curve(copy, first, last);
    const gp_Pnt mid = c->Value(0.5 * (first + last));
    const gp_Dir out(mid.X(), mid.Y(), 0.0);
    const double to_edge = (0.5 * size) / std::max(std::abs(out.X()), std::abs(out.Y()));
    const TopoDS_Edge spoke =
        BRepBuilderAPI_MakeEdge(mid, gp_Pnt(out.X() * to_edge, out.Y() * to_edge, 0.0)).Edge();
    const Made m = SplitOf(sheet, {full, copy, rest, spoke});
    EXPECT_FALSE(m.made);
  }
}

}  // namespace planar_split_copy_test
