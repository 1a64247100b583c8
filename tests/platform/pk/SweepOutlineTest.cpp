// Outlines seen along a direction: closed loops of lines in the plane through the given point, outer
// boundaries anticlockwise about the direction and holes clockwise, within the outline's resolution.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepMesh_Classifier.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Message_ProgressRange.hxx>
#include <NCollection_Sequence.hxx>
#include <Poly_Triangulation.hxx>
#include <TopLoc_Location.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax3.hxx>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "StoreFixtures.h"
#include "SweepFixtures.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/BudgetSetting.h"
#include "pk/ops/OutlineGrid.h"

namespace kivu::pk {
namespace {

using namespace sweeptest;

struct Outline {
  std::map<int, double> signed_area;  // per loop, about the view direction
  std::map<int, int> curves;          // per loop
  double max_offset = 0;              // largest distance of a curve end from the outline's plane
  bool closed = true;                 // each curve starts where the one before it in its loop ends
  std::vector<Vec3> ends;             // both ends of every curve, in the order given
  Vec3 lo{HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};  // box of the ends
};

// The outline of the bodies, each moved by its transform (none when `transfs` is empty).
Outline Ask(const std::vector<Tag>& bodies, const std::vector<PK_TRANSF_t>& transfs, const Vec3& view,
            const Vec3& point) {
  PK_BODY_make_curves_outline_o_t o;
  PK_BODY_make_curves_outline_o_m(o);
  o.point = {{point.x, point.y, point.z}};
  int n = 0;
  PK_CURVE_t* curves = nullptr;
  PK_INTERVAL_t* ivs = nullptr;
  int* idx = nullptr;
  Outline out;
  EXPECT_EQ(PK_BODY_make_curves_outline(static_cast<int>(bodies.size()), bodies.data(),
                                        transfs.empty() ? nullptr : transfs.data(), {{view.x, view.y, view.z}}, &o, &n,
                                        &curves, &ivs, &idx),
            PK_ERROR_no_errors);
  const Vec3 d = geom::Normalized(view);
  std::map<int, std::vector<std::pair<Vec3, Vec3>>> loops;
  for (int i = 0; i < n; ++i) {
    PK_VECTOR_t a, b;
    EXPECT_EQ(PK_CURVE_eval(curves[i], ivs[i].value[0], 0, &a), PK_ERROR_no_errors);
    EXPECT_EQ(PK_CURVE_eval(curves[i], ivs[i].value[1], 0, &b), PK_ERROR_no_errors);
    const Vec3 pa{a.coord[0], a.coord[1], a.coord[2]}, pb{b.coord[0], b.coord[1], b.coord[2]};
    loops[idx[i]].push_back({pa, pb});
    for (const Vec3& p : {pa, pb}) {
      out.ends.push_back(p);
      out.lo = {std::min(out.lo.x, p.x), std::min(out.lo.y, p.y), std::min(out.lo.z, p.z)};
      out.hi = {std::max(out.hi.x, p.x), std::max(out.hi.y, p.y), std::max(out.hi.z, p.z)};
    }
    out.max_offset = std::max(out.max_offset, std::fabs(geom::Dot(pa - point, d)));
  }
  for (const auto& [k, segs] : loops) {
    double area = 0;
    for (size_t i = 0; i < segs.size(); ++i) {
      area += geom::Dot(geom::Cross(segs[i].first - point, segs[i].second - point), d) / 2;
      if (geom::Distance(segs[i].second, segs[(i + 1) % segs.size()].first) > 1e-9) out.closed = false;
    }
    out.signed_area[k] = area;
    out.curves[k] = (int)segs.size();
  }
  PK_MEMORY_free(curves);
  PK_MEMORY_free(ivs);
  PK_MEMORY_free(idx);
  return out;
}

Outline Ask(Tag body, const Vec3& view, const Vec3& point) { return Ask({body}, {}, view, point); }

// A translation by (x, y, 0).
PK_TRANSF_t Shift(double x, double y) {
  PK_TRANSF_sf_t sf{};
  for (int i = 0; i < 4; ++i) sf.matrix[i][i] = 1;
  sf.matrix[0][3] = x;
  sf.matrix[1][3] = y;
  PK_TRANSF_t tf = 0;
  EXPECT_EQ(PK_TRANSF_create(&sf, &tf), PK_ERROR_no_errors);
  return tf;
}

TEST(SweepOutline, BlockFromAboveIsOneRectangleOfFourLines) {
  storetest::FreshSession();
  const Tag block = Block(10, 20, 5);
  const Outline o = Ask(block, {0, 0, -1}, {0, 0, 7});
  ASSERT_EQ(o.signed_area.size(), 1u);
  EXPECT_TRUE(o.closed);
  EXPECT_EQ(o.curves.at(0), 4);
  EXPECT_NEAR(o.signed_area.at(0), 200.0, 200.0 * 5e-3);
  EXPECT_LT(o.max_offset, 1e-9);
}

TEST(SweepOutline, HoledBlockHasAHoleLoopTurningTheOtherWay) {
  storetest::FreshSession();
  const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);  // 20 x 20 with a hole of radius 2
  const Outline o = Ask(hb.body, {0, 0, 1}, {0, 0, 0});
  ASSERT_EQ(o.signed_area.size(), 2u);
  EXPECT_TRUE(o.closed);
  double outer = 0, hole = 0;
  for (const auto& [k, a] : o.signed_area) (a > 0 ? outer : hole) = a;
  EXPECT_NEAR(outer, 400.0, 2.0);
  EXPECT_NEAR(hole, -M_PI * 4, 0.2);
  // Seen from the side the hole does not show.
  EXPECT_EQ(Ask(hb.body, {1, 0, 0}, {0, 0, 0}).signed_area.size(), 1u);
}

// Seen askew, the hole's wall projects into long thin slanted facets and the block's sides into
// strips: the outer outline still covers the block's projected area, 400 cos t + 100 sin t for a
// tilt t about the y axis, and the hole shows through where its top and bottom rims overlap: two
// ellipses, the circles of radius 2 shortened by cos t and set apart by 5 sin t across the view, so
// cos t times the lens of two circles 5 tan t apart.
TEST(SweepOutline, TiltedHoledBlockCoversItsProjectedAreaAndShowsTheHoleThrough) {
  storetest::FreshSession();
  const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);
  const double r = 2.0;
  for (const double degrees : {0.0, 7.0, 15.0, 25.0, 35.0}) {
    SCOPED_TRACE(degrees);
    const double t = degrees * M_PI / 180.0;
    const Outline o = Ask(hb.body, {std::sin(t), 0, std::cos(t)}, {0, 0, -20});
    ASSERT_EQ(o.signed_area.size(), 2u);
    EXPECT_TRUE(o.closed);
    double outer = 0, hole = 0;
    for (const auto& [k, a] : o.signed_area) (a > 0 ? outer : hole) = a;
    EXPECT_NEAR(outer, 400.0 * std::cos(t) + 100.0 * std::sin(t), 2.0);
    const double s = 5.0 * std::tan(t);
    const double lens = 2 * r * r * std::acos(s / (2 * r)) - s / 2 * std::sqrt(4 * r * r - s * s);
    EXPECT_NEAR(hole, -std::cos(t) * lens, 0.3);
  }
  // Tilted beyond the rims' overlap, the hole is hidden and the outline is one loop.
  EXPECT_EQ(Ask(hb.body, {std::sin(0.8), 0, std::cos(0.8)}, {0, 0, -20}).signed_area.size(), 1u);
}

// Blocks of many widths side by side across the view, with gaps of many widths between them and a
// frame of four overlapping blocks round a square hole: the outline's grid is a thousand cells
// across the row, so the blocks' and the gaps' edges fall at every place within runs of cells, and
// runs of empty and of covered cells of every length lie between them. Each block is one loop of
// its own area, the frame an outer loop and a hole, each within the cells along its boundary, and
// each of them a rectangle of four lines.
TEST(SweepOutline, RowOfBlocksAndAFrameGiveOneLoopEachWithTheirAreas) {
  storetest::FreshSession();
  std::vector<Tag> bodies;
  std::vector<PK_TRANSF_t> shifts;
  std::vector<double> expected;  // the loops' areas, holes negative
  std::vector<double> reach;     // the area of the cells along each loop's boundary
  const double depth = 40.0;     // the blocks' extent along x
  const auto add = [&](double x, double y, double wx, double wy) {
    bodies.push_back(Block(wx, wy, 5));
    shifts.push_back(Shift(x, y + wy / 2));
  };
  // Along y, which the outline's grid runs along cell by cell (the view is along -z).
  double y = 0;
  const double widths[] = {3, 5, 8, 9, 13, 16, 21, 30, 47, 64};
  const double gaps[] = {3, 4, 7, 8, 9, 15, 17, 24, 33, 40};
  for (size_t k = 0; k < std::size(widths); ++k) {
    add(0, y, depth, widths[k]);
    expected.push_back(depth * widths[k]);
    reach.push_back(2 * (depth + widths[k]));
    y += widths[k] + gaps[k];
  }
  // The frame: 100 across with a hole 11 x 13, its sides overlapping at the corners.
  const double f0 = y, side = 100, hole_x = 11, hole_y = 13;
  const double wall_y = (side - hole_y) / 2, wall_x = (side - hole_x) / 2;
  add(0, f0, side, wall_y);
  add(0, f0 + side - wall_y, side, wall_y);
  add(-side / 2 + wall_x / 2, f0, wall_x, side);
  add(side / 2 - wall_x / 2, f0, wall_x, side);
  expected.push_back(side * side);
  reach.push_back(4 * side);
  expected.push_back(-hole_x * hole_y);
  reach.push_back(2 * (hole_x + hole_y));
  y = f0 + side + 20;
  // A last block brings the row to a thousand cells of one unit.
  const double last = 1000 - y;
  add(0, y, depth, last);
  expected.push_back(depth * last);
  reach.push_back(2 * (depth + last));

  const Outline o = Ask(bodies, shifts, {0, 0, -1}, {0, 0, 10});
  EXPECT_TRUE(o.closed);
  std::vector<double> got;
  for (const auto& [k, a] : o.signed_area) {
    got.push_back(a);
    EXPECT_EQ(o.curves.at(k), 4) << "loop " << k << " of area " << a;  // every loop is a rectangle
  }
  ASSERT_EQ(got.size(), expected.size());
  std::vector<size_t> order(expected.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return expected[a] < expected[b]; });
  std::sort(got.begin(), got.end());
  for (size_t k = 0; k < order.size(); ++k) {
    SCOPED_TRACE(expected[order[k]]);
    EXPECT_NEAR(got[k], expected[order[k]], reach[order[k]]);
  }
}

// One curved face as a sheet body, made with OCCT, or the same face with its surface and curves
// turned into B-splines.
Tag CurvedSheet(const TopoDS_Face& face, bool bsurface) {
  const TopoDS_Shape shape = bsurface ? BRepBuilderAPI_NurbsConvert(face, Standard_True).Shape() : TopoDS_Shape(face);
  Tag body = 0;
  EXPECT_TRUE(bridge::ShapeToBody(store::TheSession(), shape, bridge::FromShapeOptions{}, body).ok());
  return body;
}

// The side of a cylinder of radius 5 and height 20 on the z axis.
TopoDS_Face CylinderSide() {
  return BRepBuilderAPI_MakeFace(new Geom_CylindricalSurface(gp_Ax3(), 5.0), 0.0, 2 * M_PI, 0.0, 20.0, 1e-7).Face();
}

// A quarter of a torus of radii 10 and 2 about the z axis, the whole tube round.
TopoDS_Face TorusQuarter() {
  return BRepBuilderAPI_MakeFace(new Geom_ToroidalSurface(gp_Ax3(), 10.0, 2.0), 0.0, M_PI / 2, 0.0, 2 * M_PI, 1e-7)
      .Face();
}

double TotalArea(const Outline& o) {
  double a = 0;
  for (const auto& [k, area] : o.signed_area) a += area;
  return a;
}

// Curved faces whose normals point to both sides of the view: a cylinder seen from the side covers
// its length times its diameter, a torus quarter seen along its axis a quarter of the annulus between
// 8 and 12. Each is one anticlockwise loop covering that area within the cells along its boundary
// (twice the boundary's length times a cell) and the facets' chords, and the B-surface copy of the
// face gives the same outline within that reach.
TEST(SweepOutline, CurvedFacesAndTheirBSurfaceCopiesCoverTheirProjectedArea) {
  struct Case {
    const char* name;
    TopoDS_Face (*face)();
    Vec3 view;
    double area, boundary, extent;
  };
  const Case cases[] = {
      {"cylinder along x", CylinderSide, {1, 0, 0}, 200.0, 60.0, 20.0},
      {"cylinder along y", CylinderSide, {0, -1, 0}, 200.0, 60.0, 20.0},
      {"cylinder askew", CylinderSide, {1, 1, 0}, 200.0, 60.0, 20.0},
      {"torus quarter along its axis", TorusQuarter, {0, 0, 1}, 20.0 * M_PI, 8.0 + 10.0 * M_PI, 12.0},
      {"torus quarter upside down", TorusQuarter, {0, 0, -1}, 20.0 * M_PI, 8.0 + 10.0 * M_PI, 12.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storetest::FreshSession();
    const double reach = 2.0 * c.boundary * c.extent / 1000.0 + 0.5;
    double areas[2] = {0, 0};
    for (const bool bsurface : {false, true}) {
      SCOPED_TRACE(bsurface ? "B-surface copy" : "analytic");
      const Tag sheet = CurvedSheet(c.face(), bsurface);
      const Outline o = Ask(sheet, c.view, {0, 0, 0});
      ASSERT_EQ(o.signed_area.size(), 1u);
      EXPECT_TRUE(o.closed);
      EXPECT_LT(o.max_offset, 1e-9);
      EXPECT_NEAR(o.signed_area.begin()->second, c.area, reach);
      areas[bsurface] = o.signed_area.begin()->second;
    }
    EXPECT_NEAR(areas[0], areas[1], reach);
  }
}

// Tracing a face along one direction, then another, then the first again gives the first outline
// again curve for curve; after the face is moved, its outline is the moved one, not the one traced
// before the move, with the same area within the cells along its boundary.
TEST(SweepOutline, RetracedFaceGivesTheSameLoopsAndAMovedFaceItsNewOutline) {
  for (const bool bsurface : {false, true}) {
    SCOPED_TRACE(bsurface ? "B-surface copy" : "analytic");
    storetest::FreshSession();
    for (TopoDS_Face (*face)() : {CylinderSide, TorusQuarter}) {
      const Tag sheet = CurvedSheet(face(), bsurface);
      const Outline first = Ask(sheet, {1, 0, 0}, {0, 0, 0});
      const Outline across = Ask(sheet, {0, 1, 1}, {0, 0, 0});
      const Outline again = Ask(sheet, {1, 0, 0}, {0, 0, 0});
      ASSERT_FALSE(first.ends.empty());
      EXPECT_FALSE(across.ends.empty());
      ASSERT_EQ(again.ends.size(), first.ends.size());
      for (size_t k = 0; k < first.ends.size(); ++k) {
        EXPECT_EQ(again.ends[k].x, first.ends[k].x);
        EXPECT_EQ(again.ends[k].y, first.ends[k].y);
        EXPECT_EQ(again.ends[k].z, first.ends[k].z);
      }
      // Moved by 7 across the view: the outline moves with it and keeps its area.
      ASSERT_EQ(PK_BODY_transform(sheet, Shift(0, 7), 1e-8, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
      const Outline moved = Ask(sheet, {1, 0, 0}, {0, 0, 0});
      const double cell = std::max(first.hi.y - first.lo.y, first.hi.z - first.lo.z) / 1000.0;
      EXPECT_NEAR(moved.lo.y, first.lo.y + 7.0, 2 * cell);
      EXPECT_NEAR(moved.hi.y, first.hi.y + 7.0, 2 * cell);
      EXPECT_NEAR(moved.lo.z, first.lo.z, 2 * cell);
      EXPECT_NEAR(moved.hi.z, first.hi.z, 2 * cell);
      // The grid lies where the moved outline is, so the cells along the boundary may differ.
      const double boundary = 2 * (first.hi.y - first.lo.y + first.hi.z - first.lo.z);
      EXPECT_NEAR(TotalArea(moved), TotalArea(first), boundary * cell);
    }
  }
}

// Each outline starts from a clear grid: outlines of other shapes, whose grids have other sizes and
// cover other cells, leave nothing behind, so asking again gives the same curves.
TEST(SweepOutline, OutlinesAskedBetweenOthersGiveTheSameCurves) {
  storetest::FreshSession();
  const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);
  const Tag wide = Block(30, 6, 4), tall = Block(5, 40, 3);
  const Vec3 top{0, 0, -1}, askew{0.3, -0.2, -1};
  const Outline first = Ask(hb.body, askew, {0, 0, 0});
  ASSERT_EQ(first.signed_area.size(), 2u);
  for (const auto& [body, view] : std::vector<std::pair<Tag, Vec3>>{{wide, top}, {tall, askew}, {hb.body, top}}) {
    EXPECT_FALSE(Ask(body, view, {0, 0, 0}).ends.empty());
    const Outline again = Ask(hb.body, askew, {0, 0, 0});
    ASSERT_EQ(again.ends.size(), first.ends.size());
    for (size_t k = 0; k < first.ends.size(); ++k) {
      EXPECT_EQ(again.ends[k].x, first.ends[k].x);
      EXPECT_EQ(again.ends[k].y, first.ends[k].y);
      EXPECT_EQ(again.ends[k].z, first.ends[k].z);
    }
  }
}

// Distance from (x, y) to the segment from (ax, ay) to (bx, by).
double ToSegment(double x, double y, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

// Faces curved both ways, and the B-surface copies of curved faces, seen where their normals lie on
// both sides of the view: each outline matches the exact projected region, in area within the cells
// along its boundary and with every corner within two cells of the region's boundary, with one loop
// for each of the region's boundaries (holes turning the other way).
TEST(SweepOutline, OutlinesOfFacesCurvedBothWaysMatchTheirExactProjectedRegions) {
  struct Case {
    const char* name;
    TopoDS_Face (*face)();
    Vec3 view;
    double area, boundary;
    int loops;
    double (*distance)(const Vec3& p);  // from a point of the outline's plane to the region's boundary
  };
  const double r1 = 5 * std::cos(1.2), r2 = 5 * std::cos(0.3);
  static const double kZoneInner = r1, kZoneOuter = r2;
  const Case cases[] = {
      {"hemisphere seen from the side",
       [] { return BRepBuilderAPI_MakeFace(new Geom_SphericalSurface(gp_Ax3(), 5.0), 0.0, 2 * M_PI, 0.0, M_PI / 2, 1e-7).Face(); },
       {1, 0, 0}, 12.5 * M_PI, 10.0 + 5.0 * M_PI, 1,
       [](const Vec3& p) {
         const double arc = p.z >= 0 ? std::fabs(std::hypot(p.y, p.z) - 5) : std::hypot(std::fabs(p.y) - 5, p.z);
         return std::min(arc, ToSegment(p.y, p.z, -5, 0, 5, 0));
       }},
      {"spherical zone seen along its axis, a hole in the middle",
       [] { return BRepBuilderAPI_MakeFace(new Geom_SphericalSurface(gp_Ax3(), 5.0), 0.0, 2 * M_PI, 0.3, 1.2, 1e-7).Face(); },
       {0, 0, 1}, M_PI * (r2 * r2 - r1 * r1), 2 * M_PI * (r1 + r2), 2,
       [](const Vec3& p) {
         const double rho = std::hypot(p.x, p.y);
         return std::min(std::fabs(rho - kZoneInner), std::fabs(rho - kZoneOuter));
       }},
      {"outer band of a torus seen along its axis",
       [] { return BRepBuilderAPI_MakeFace(new Geom_ToroidalSurface(gp_Ax3(), 10.0, 2.0), 0.0, 2 * M_PI, -M_PI / 2, M_PI / 2, 1e-7).Face(); },
       {0, 0, -1}, 44.0 * M_PI, 44.0 * M_PI, 2,
       [](const Vec3& p) {
         const double rho = std::hypot(p.x, p.y);
         return std::min(std::fabs(rho - 10), std::fabs(rho - 12));
       }},
      {"hemisphere with a hole drilled through it, seen from above",
       [] {
         const TopoDS_Face dome = BRepBuilderAPI_MakeFace(new Geom_SphericalSurface(gp_Ax3(), 5.0), 0.0, 2 * M_PI, 0.0, M_PI / 2, 1e-7).Face();
         const TopoDS_Shape drill = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 2.5, -1), gp_Dir(0, 0, 1)), 1.0, 10.0).Shape();
         TopExp_Explorer ex(BRepAlgoAPI_Cut(dome, drill).Shape(), TopAbs_FACE);
         return ex.More() ? TopoDS::Face(ex.Current()) : dome;
       },
       {0, 0, 1}, 24.0 * M_PI, 12.0 * M_PI, 2,
       [](const Vec3& p) { return std::min(std::fabs(std::hypot(p.x, p.y) - 5), std::fabs(std::hypot(p.x, p.y - 2.5) - 1)); }},
      {"torus sector across the seam",
       [] { return BRepBuilderAPI_MakeFace(new Geom_ToroidalSurface(gp_Ax3(), 10.0, 2.0), -M_PI / 4, M_PI / 4, 0.0, 2 * M_PI, 1e-7).Face(); },
       {0, 0, 1}, 20.0 * M_PI, 8.0 + 5.0 * M_PI, 1,
       [](const Vec3& p) {
         const double rho = std::hypot(p.x, p.y), theta = std::atan2(p.y, p.x);
         const double c = std::cos(M_PI / 4), s = std::sin(M_PI / 4);
         double d = std::min(ToSegment(p.x, p.y, 8 * c, 8 * s, 12 * c, 12 * s), ToSegment(p.x, p.y, 8 * c, -8 * s, 12 * c, -12 * s));
         if (std::fabs(theta) <= M_PI / 4) d = std::min({d, std::fabs(rho - 8), std::fabs(rho - 12)});
         return d;
       }},
      {"cylinder side-on", CylinderSide, {1, 0, 0}, 200.0, 60.0, 1,
       [](const Vec3& p) {
         return std::min({ToSegment(p.y, p.z, -5, 0, 5, 0), ToSegment(p.y, p.z, 5, 0, 5, 20), ToSegment(p.y, p.z, 5, 20, -5, 20),
                          ToSegment(p.y, p.z, -5, 20, -5, 0)});
       }},
      // Cut by the plane z = 10 + x / 2, which holds the view: an ellipse bounds the side, and the
      // projection is the trapezoid under the plane's trace.
      {"cylinder cut aslant, side-on",
       [] {
         const gp_Dir normal(-0.5, 0.0, 1.0), x(1.0, 0.0, 0.5);
         const gp_Dir y = normal.Crossed(x);
         const gp_Pnt corner = gp_Pnt(0, 0, 10).Translated(gp_Vec(x) * -50.0 + gp_Vec(y) * -50.0);
         const TopoDS_Shape above = BRepPrimAPI_MakeBox(gp_Ax2(corner, normal, x), 100.0, 100.0, 100.0).Shape();
         TopExp_Explorer ex(BRepAlgoAPI_Cut(CylinderSide(), above).Shape(), TopAbs_FACE);
         return ex.More() ? TopoDS::Face(ex.Current()) : CylinderSide();
       },
       {0, 1, 0}, 100.0, 30.0 + std::sqrt(125.0), 1,
       [](const Vec3& p) {
         return std::min({ToSegment(p.x, p.z, -5, 0, 5, 0), ToSegment(p.x, p.z, 5, 0, 5, 12.5),
                          ToSegment(p.x, p.z, 5, 12.5, -5, 7.5), ToSegment(p.x, p.z, -5, 7.5, -5, 0)});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool bsurface : {false, true}) {
      SCOPED_TRACE(bsurface ? "B-surface copy" : "analytic");
      storetest::FreshSession();
      const Outline o = Ask(CurvedSheet(c.face(), bsurface), c.view, {0, 0, 0});
      ASSERT_EQ(static_cast<int>(o.signed_area.size()), c.loops);
      EXPECT_TRUE(o.closed);
      EXPECT_LT(o.max_offset, 1e-9);
      const double cell = std::max({o.hi.x - o.lo.x, o.hi.y - o.lo.y, o.hi.z - o.lo.z}) / 1000.0;
      int outer = 0;
      for (const auto& [k, a] : o.signed_area) outer += a > 0;
      EXPECT_EQ(outer, 1);
      EXPECT_NEAR(TotalArea(o), c.area, 2.0 * c.boundary * cell);
      double worst = 0;
      for (const Vec3& p : o.ends) worst = std::max(worst, c.distance(p));
      EXPECT_LT(worst, 2.0 * cell);
    }
  }
}

// An outline whose faceting is stopped by a spent budget fails with the kernel's failure code and
// hands out nothing; with the budget ample again the same outline is made.
TEST(SweepOutline, SpentBudgetFailsTheOutlineCleanly) {
  for (const bool bsurface : {false, true}) {
    SCOPED_TRACE(bsurface ? "B-surface copy" : "analytic");
    storetest::FreshSession();
    const Tag sheet = CurvedSheet(TorusQuarter(), bsurface);
    PK_BODY_make_curves_outline_o_t o;
    PK_BODY_make_curves_outline_o_m(o);
    int n = 0;
    PK_CURVE_t* c = nullptr;
    PK_INTERVAL_t* iv = nullptr;
    int* idx = nullptr;
    const long fired = ops::OperationBudgetsFired();
    {
      ops::ScopedOperationBudget spent(1e-9);
      EXPECT_EQ(PK_BODY_make_curves_outline(1, &sheet, nullptr, {{0, 0, 1}}, &o, &n, &c, &iv, &idx), PK_ERROR_operation_failed);
    }
    EXPECT_GT(ops::OperationBudgetsFired(), fired);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(Ask(sheet, {0, 0, 1}, {0, 0, 0}).signed_area.size(), 1u);
  }
}

// ---- Drawing one triangle into the outline's grid ---------------------------------------------------

using ops::outline::Grid;
using ops::outline::P2;

struct Triangle {
  P2 a, b, c;
};

// A grid of nu x nv cells of side h from (u0, v0), nothing drawn (its cells are lent by the caller).
Grid GridOf(double u0, double v0, double h, int nu, int nv) {
  Grid g;
  g.u0 = u0, g.v0 = v0, g.h = h, g.nu = nu, g.nv = nv;
  return g;
}

// The cells whose centres pass the cell test against each edge of the triangle: on the inner side
// of its line, within a relative 1e-12 of the triangle's area, in the drawing's own arithmetic.
// Only cells within two of the triangle's box are tried. The cells and the box of those passing.
struct Passing {
  std::vector<uint64_t> cells;  // as the grid keeps them
  std::vector<int> box;  // i_lo, i_hi, j_lo, j_hi; empty while i_hi < i_lo
};
Passing CellsByTest(const Grid& g, const Triangle& t) {
  const size_t words = static_cast<size_t>(g.RowWords());
  Passing out{std::vector<uint64_t>(words * g.nv, 0), {g.nu, -1, g.nv, -1}};
  std::vector<uint64_t>& cells = out.cells;
  const P2 &a = t.a, &b = t.b, &c = t.c;
  const double area = (b.u - a.u) * (c.v - a.v) - (c.u - a.u) * (b.v - a.v);
  if (std::fabs(area) < 1e-300) return out;
  const double sgn = area > 0 ? 1.0 : -1.0, eps = -1e-12 * std::fabs(area);
  const P2* const from[3] = {&a, &b, &c};
  const P2* const to[3] = {&b, &c, &a};
  auto cell = [&](double x, double x0, int n) { return std::clamp(static_cast<int>(std::floor((x - x0) / g.h)), 0, n - 1); };
  const int i0 = std::max(0, cell(std::min({a.u, b.u, c.u}), g.u0, g.nu) - 2);
  const int i1 = std::min(g.nu - 1, cell(std::max({a.u, b.u, c.u}), g.u0, g.nu) + 2);
  const int j0 = std::max(0, cell(std::min({a.v, b.v, c.v}), g.v0, g.nv) - 2);
  const int j1 = std::min(g.nv - 1, cell(std::max({a.v, b.v, c.v}), g.v0, g.nv) + 2);
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i) {
      const double u = g.u0 + (i + 0.5) * g.h, v = g.v0 + (j + 0.5) * g.h;
      bool in = true;
      for (int e = 0; e < 3 && in; ++e) {
        const P2 &p = *from[e], &q = *to[e];
        in = sgn * ((q.u - p.u) * (v - p.v) - (u - p.u) * (q.v - p.v)) >= eps;
      }
      if (in) {
        cells[j * words + i / 64] |= uint64_t{1} << (i % 64);
        out.box[0] = std::min(out.box[0], i), out.box[1] = std::max(out.box[1], i);
        out.box[2] = std::min(out.box[2], j), out.box[3] = std::max(out.box[3], j);
      }
    }
  return out;
}

// The facets of a face meshed by OCCT, seen along the view, in the plane's coordinates (e1, e2).
std::vector<Triangle> MeshedFacets(const TopoDS_Shape& shape, const gp_Dir& view) {
  BRepMesh_IncrementalMesh mesher(shape, 0.05, Standard_False, 0.2);
  const gp_Dir e1 = std::fabs(view.X()) < 0.9 ? gp_Dir(0, 0, 1).Crossed(view) : gp_Dir(0, 1, 0).Crossed(view);
  const gp_Dir e2 = view.Crossed(e1);
  std::vector<Triangle> out;
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    TopLoc_Location loc;
    const opencascade::handle<Poly_Triangulation> t = BRep_Tool::Triangulation(TopoDS::Face(ex.Current()), loc);
    if (t.IsNull()) continue;
    auto at = [&](int k) {
      const gp_XYZ p = t->Node(k).Transformed(loc.Transformation()).XYZ();
      return P2{p.Dot(e1.XYZ()), p.Dot(e2.XYZ())};
    };
    for (int k = 1; k <= t->NbTriangles(); ++k) {
      int n1 = 0, n2 = 0, n3 = 0;
      t->Triangle(k).Get(n1, n2, n3);
      out.push_back({at(n1), at(n2), at(n3)});
    }
  }
  return out;
}

// A grid of `across` cells along the longer side of the facets' box, two cells of margin round it.
Grid GridAround(const std::vector<Triangle>& tris, int across) {
  double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
  for (const Triangle& t : tris)
    for (const P2& p : {t.a, t.b, t.c}) {
      lo[0] = std::min(lo[0], p.u), hi[0] = std::max(hi[0], p.u);
      lo[1] = std::min(lo[1], p.v), hi[1] = std::max(hi[1], p.v);
    }
  const double h = std::max(hi[0] - lo[0], hi[1] - lo[1]) / across;
  return GridOf(lo[0] - 2 * h, lo[1] - 2 * h, h, static_cast<int>(std::ceil((hi[0] - lo[0]) / h)) + 4,
                static_cast<int>(std::ceil((hi[1] - lo[1]) / h)) + 4);
}

// Drawing a triangle covers the cells that pass the cell test, no more and no fewer, and widens
// the box of the cells drawn to just take them in, whether each run comes from where the edges'
// tests turn or is searched with the test itself, and whether the runs lie along the rows or the
// columns. The facets of a holed block and of curved faces meshed by OCCT (cylinder, cone, torus, a
// long thin fillet), and of the curved faces' B-surface copies, seen across, askew and with faces
// all but edge-on, on a grid of hundreds of cells across; and triangles made to need the search:
// slivers a cell wide across many rows, corners and edges on the cells' centres so that the tests
// turn exactly on a column (on grids of exact and of inexact centres), an edge all but level, a grid
// far from the origin (where the rounding bound is wide), and triangles running off the grid; each
// both ways round, and mirrored across the diagonal on the mirrored grid, so that a triangle drawn
// along the rows is drawn along the columns there and the other way about.
TEST(SweepOutline, DrawnTrianglesCoverTheCellsThatPassTheCellTest) {
  struct Case {
    const char* name;
    Grid grid;
    std::vector<Triangle> triangles;
    bool covers = true;  // some triangle covers a cell
  };
  std::vector<Case> cases;
  const TopoDS_Shape holed = BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(10, 6, 3).Shape(),
                                             BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 3, -1), gp_Dir(0, 0, 1)), 2, 5).Shape())
                                   .Shape();
  const TopoDS_Shape cone =
      BRepBuilderAPI_MakeFace(new Geom_ConicalSurface(gp_Ax3(gp_Pnt(0, 0, -2), gp_Dir(0, 0, 1)), M_PI / 6, 3.0), 0.0, 1.5 * M_PI,
                              0.0, 4.0, 1e-7)
          .Face();
  // A quarter of a cylinder of radius 0.5 and length 20 along x.
  const TopoDS_Shape fillet =
      BRepBuilderAPI_MakeFace(new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), 0.5), 0.0, M_PI / 2, 0.0, 20.0,
                              1e-7)
          .Face();
  // Seen along x, its axis, the fillet is edge-on: its facets cover no cell.
  struct Shape {
    const char* name;
    TopoDS_Shape shape;
    bool edge_on_along_x = false;
  };
  const std::vector<Shape> shapes = {
      {"cylinder", CylinderSide()},
      {"cylinder as a B-surface", BRepBuilderAPI_NurbsConvert(CylinderSide(), Standard_True).Shape()},
      {"torus", TorusQuarter()},
      {"torus as a B-surface", BRepBuilderAPI_NurbsConvert(TorusQuarter(), Standard_True).Shape()},
      {"cone", cone},
      {"cone as a B-surface", BRepBuilderAPI_NurbsConvert(cone, Standard_True).Shape()},
      {"long thin fillet", fillet, true},
      {"long thin fillet as a B-surface", BRepBuilderAPI_NurbsConvert(fillet, Standard_True).Shape(), true},
      {"holed block", holed}};
  for (const auto& [name, shape, edge_on_along_x] : shapes)
    for (const gp_Dir& view : {gp_Dir(1, 0, 0), gp_Dir(0.3, -0.2, 1), gp_Dir(1e-3, 1, 2e-3)}) {
      std::vector<Triangle> tris = MeshedFacets(shape, view);
      ASSERT_FALSE(tris.empty()) << name;
      const Grid grid = GridAround(tris, 400);
      cases.push_back({name, grid, std::move(tris), !(edge_on_along_x && view.X() == 1.0)});
    }
  // On a grid of unit cells from the origin the centres are exact; from -0.35 in cells of 0.1 they
  // are rounded, and a corner put on a computed centre is off the exact one by a rounding.
  for (const auto& [u0, h] : std::vector<std::pair<double, double>>{{0.0, 1.0}, {-0.35, 0.1}}) {
    auto centre = [&](int i, int j) { return P2{u0 + (i + 0.5) * h, u0 + (j + 0.5) * h}; };
    auto at = [&](double i, double j) { return P2{u0 + i * h, u0 + j * h}; };
    // Slivers of almost no area along a line through centres: the cell test's tolerance is then
    // below the rounding of where the tests turn, which lands on either side of the centres.
    auto beside = [&](int i, int j) { return P2{centre(i, j).u + 1e-6 * h, centre(i, j).v}; };
    cases.push_back({"on the centres", GridOf(u0, u0, h, 120, 120),
                     {{centre(3, 2), centre(83, 42), beside(83, 42)},
                      {centre(5, 5), centre(115, 115), beside(115, 115)},
                      {centre(7, 1), centre(10, 118), beside(10, 118)},
                      {centre(3, 2), centre(83, 42), centre(23, 112)},
                      {centre(10, 10), centre(90, 10), centre(10, 90)},
                      {centre(5, 5), centre(6, 115), centre(5, 116)},
                      {centre(100, 3), centre(101, 3), centre(2, 50)},
                      {centre(0, 0), centre(119, 1), centre(60, 119)}}});
    cases.push_back({"slivers", GridOf(u0, u0, h, 120, 120),
                     {{at(10.2, 1.3), at(10.7, 117.2), at(10.4, 117.9)},
                      {at(3.1, 2.2), at(115.3, 60.7), at(115.2, 61.4)},
                      {at(60.5, 1.0), at(60.5, 118.0), at(61.5, 118.0)},
                      {at(1.0, 40.3), at(118.0, 40.3 + 1e-9), at(50.0, 100.0)}}});
  }
  cases.push_back({"far from the origin", GridOf(1e6, -2e6, 1e-3, 300, 300),
                   {{{1e6 + 0.0123, -2e6 + 0.0317}, {1e6 + 0.2811, -2e6 + 0.1504}, {1e6 + 0.1002, -2e6 + 0.2968}}}});
  cases.push_back({"off the grid", GridOf(0.0, 0.0, 1.0, 100, 100),
                   {{{-50.3, -20.1}, {150.2, 30.7}, {40.4, 160.9}}, {{-10.0, 50.5}, {110.0, 50.5}, {50.2, 200.0}}}});

  auto mirrored = [](const P2& p) { return P2{p.v, p.u}; };
  for (const Case& original : cases)
    for (const bool mirror : {false, true}) {
      SCOPED_TRACE(std::string(original.name) + (mirror ? ", mirrored" : ""));
      Case cs = original;
      if (mirror) {
        cs.grid = GridOf(original.grid.v0, original.grid.u0, original.grid.h, original.grid.nv, original.grid.nu);
        for (Triangle& t : cs.triangles) t = {mirrored(t.a), mirrored(t.b), mirrored(t.c)};
      }
      Grid& g = cs.grid;
      std::vector<uint64_t> cells(static_cast<size_t>(g.RowWords()) * g.nv);
      g.cells = cells.data();
      int checked = 0;
      for (const Triangle& t : cs.triangles)
        for (const Triangle& turned : {t, Triangle{t.a, t.c, t.b}}) {
          std::fill(cells.begin(), cells.end(), 0);
          g.i_lo = 0, g.i_hi = -1, g.j_lo = 0, g.j_hi = -1;
          ops::outline::Draw(g, turned.a, turned.b, turned.c);
          const Passing want = CellsByTest(g, turned);
          const bool same = want.cells == cells;
          EXPECT_TRUE(same) << "triangle (" << turned.a.u << ", " << turned.a.v << ") (" << turned.b.u << ", "
                            << turned.b.v << ") (" << turned.c.u << ", " << turned.c.v << ")";
          if (want.box[1] >= 0) {
            EXPECT_EQ(std::vector<int>({g.i_lo, g.i_hi, g.j_lo, g.j_hi}), want.box);
            ++checked;
          } else {
            EXPECT_LT(g.i_hi, g.i_lo);
          }
          if (!same) break;
        }
      EXPECT_EQ(checked > 0, cs.covers);
    }
}

// Drawing many triangles into one grid, one by one or all at once, covers the cells that pass the
// cell test of any of them and gives the box of those cells, whatever was drawn before each:
// triangles that fall wholly on cells covered already change nothing, while one whose box is
// covered but for a cell it covers itself must still be drawn. The facets of OCCT faces whose front and back overlap in the view (a sphere,
// a cylinder seen from the side, a torus quarter seen askew, and their B-surface copies), drawn in
// their order and in the reverse; and on a grid of unit cells, a region covered all but one cell,
// at the first or an inner row and column of the box of a triangle then drawn over it, on either
// side of the words the cells are kept in; each also mirrored across the diagonal, so that the
// triangles drawn along the rows are drawn along the columns and the other way about.
TEST(SweepOutline, TrianglesDrawnOverCoveredCellsCoverTheCellsThatPassAnyCellTest) {
  struct Case {
    std::string name;
    Grid grid;
    std::vector<Triangle> triangles;  // drawn in this order
  };
  std::vector<Case> cases;
  const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(gp_Pnt(1, -2, 3), 5.0).Shape();
  const std::vector<std::pair<const char*, TopoDS_Shape>> shapes = {
      {"sphere", sphere},
      {"sphere as a B-surface", BRepBuilderAPI_NurbsConvert(sphere, Standard_True).Shape()},
      {"cylinder", CylinderSide()},
      {"cylinder as a B-surface", BRepBuilderAPI_NurbsConvert(CylinderSide(), Standard_True).Shape()},
      {"torus", TorusQuarter()},
      {"torus as a B-surface", BRepBuilderAPI_NurbsConvert(TorusQuarter(), Standard_True).Shape()}};
  for (const auto& [name, shape] : shapes)
    for (const gp_Dir& view : {gp_Dir(1, 0, 0), gp_Dir(0.3, -0.2, 1)}) {
      std::vector<Triangle> tris = MeshedFacets(shape, view);
      ASSERT_FALSE(tris.empty()) << name;
      const Grid grid = GridAround(tris, 300);
      cases.push_back({std::string(name) + " in order", grid, tris});
      std::reverse(tris.begin(), tris.end());
      cases.push_back({std::string(name) + " reversed", grid, std::move(tris)});
    }
  // The cells i0 to i1 of rows j0 to j1 of a grid of unit cells from the origin, as two triangles
  // whose corners lie within a cell of the outer centres.
  auto cells = [](int i0, int i1, int j0, int j1) {
    const P2 a{i0 + 0.2, j0 + 0.2}, b{i1 + 0.8, j0 + 0.2}, c{i1 + 0.8, j1 + 0.8}, d{i0 + 0.2, j1 + 0.8};
    return std::vector<Triangle>{{a, b, c}, {a, c, d}};
  };
  // Cells 40 to 160 both ways but (x, y), then a triangle over them that covers (x, y): a small one
  // whose box's first column and row that cell is, or a wide one with the cell inside its box.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{63, 100}, {64, 100}, {127, 64}, {128, 127}, {100, 48}, {100, 152}})
    for (const bool wide : {false, true}) {
      std::vector<Triangle> tris;
      for (const std::vector<Triangle>& part :
           {cells(40, 160, 40, y - 1), cells(40, 160, y + 1, 160), cells(40, x - 1, y, y), cells(x + 1, 160, y, y)})
        tris.insert(tris.end(), part.begin(), part.end());
      if (wide) {
        tris.push_back({{x - 20.3, y - 5.2}, {x + 20.7, y - 4.9}, {x + 0.5, y + 6.1}});
      } else {
        tris.push_back({{x + 0.2, y + 0.2}, {x + 0.9, y + 0.3}, {x + 0.4, y + 0.9}});
      }
      // A triangle wholly on the covered cells.
      tris.push_back({{x - 10.5, y - 7.5}, {x - 2.5, y - 7.5}, {x - 6.5, y - 2.5}});
      cases.push_back({"all but cell " + std::to_string(x) + ", " + std::to_string(y) + (wide ? ", wide" : ", small"),
                       GridOf(0.0, 0.0, 1.0, 200, 200), std::move(tris)});
    }

  auto mirrored = [](const P2& p) { return P2{p.v, p.u}; };
  for (const Case& original : cases)
    for (const bool mirror : {false, true}) {
      SCOPED_TRACE(original.name + (mirror ? ", mirrored" : ""));
      Case cs = original;
      if (mirror) {
        cs.grid = GridOf(original.grid.v0, original.grid.u0, original.grid.h, original.grid.nv, original.grid.nu);
        for (Triangle& t : cs.triangles) t = {mirrored(t.a), mirrored(t.b), mirrored(t.c)};
      }
      Grid& g = cs.grid;
      std::vector<uint64_t> drawn(static_cast<size_t>(g.RowWords()) * g.nv, 0);
      g.cells = drawn.data();
      Passing want{std::vector<uint64_t>(drawn.size(), 0), {g.nu, -1, g.nv, -1}};
      for (const Triangle& t : cs.triangles) {
        ops::outline::Draw(g, t.a, t.b, t.c);
        const Passing one = CellsByTest(g, t);
        for (size_t k = 0; k < drawn.size(); ++k) want.cells[k] |= one.cells[k];
        if (one.box[1] >= 0) {
          want.box[0] = std::min(want.box[0], one.box[0]), want.box[1] = std::max(want.box[1], one.box[1]);
          want.box[2] = std::min(want.box[2], one.box[2]), want.box[3] = std::max(want.box[3], one.box[3]);
        }
      }
      EXPECT_TRUE(want.cells == drawn);
      ASSERT_GE(want.box[1], 0);
      EXPECT_EQ(std::vector<int>({g.i_lo, g.i_hi, g.j_lo, g.j_hi}), want.box);
      // All at once, in the order the drawing of them all takes, on a clear grid.
      std::vector<P2> flat;
      for (const Triangle& t : cs.triangles) flat.insert(flat.end(), {t.a, t.b, t.c});
      std::fill(drawn.begin(), drawn.end(), 0);
      g.i_lo = 0, g.i_hi = -1, g.j_lo = 0, g.j_hi = -1;
      ops::outline::DrawAll(g, flat);
      EXPECT_TRUE(want.cells == drawn);
      EXPECT_EQ(std::vector<int>({g.i_lo, g.i_hi, g.j_lo, g.j_hi}), want.box);
    }
}

// ---- Tracing the covered cells' boundary -------------------------------------------------------------

using Loops = std::vector<std::vector<std::pair<int, int>>>;

// The boundary traced the plain way: every covered cell visited row by row, its uncovered sides
// (below, right, above, left) kept as edges from corner to corner, the covered side on the left, at
// their start corner in the order they came; each loop starting at the first corner by column and
// row that starts an edge, with its first edge, and turning left where two boundaries touch.
Loops PlainTrace(const Grid& g) {
  std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> from;
  for (int j = 0; j < g.nv; ++j)
    for (int i = 0; i < g.nu; ++i) {
      if (!g.At(i, j)) continue;
      if (!g.At(i, j - 1)) from[{i, j}].push_back({i + 1, j});
      if (!g.At(i + 1, j)) from[{i + 1, j}].push_back({i + 1, j + 1});
      if (!g.At(i, j + 1)) from[{i + 1, j + 1}].push_back({i, j + 1});
      if (!g.At(i - 1, j)) from[{i, j + 1}].push_back({i, j});
    }
  auto take = [&](const std::pair<int, int>& corner, size_t k) {
    std::vector<std::pair<int, int>>& out = from.at(corner);
    const std::pair<int, int> next = out[k];
    out.erase(out.begin() + static_cast<long>(k));
    if (out.empty()) from.erase(corner);
    return next;
  };
  Loops loops;
  while (!from.empty()) {
    const std::pair<int, int> start = from.begin()->first;
    std::vector<std::pair<int, int>> loop{start};
    std::pair<int, int> prev = start, at = take(start, 0);
    while (at != start) {
      loop.push_back(at);
      const auto it = from.find(at);
      if (it == from.end()) break;
      size_t pick = 0;
      for (size_t k = 0; k < it->second.size(); ++k) {
        const std::pair<int, int>& next = it->second[k];
        const int du = at.first - prev.first, dv = at.second - prev.second;
        if (du * (next.second - at.second) - dv * (next.first - at.first) > 0) pick = k;
      }
      prev = at;
      at = take(at, pick);
    }
    if (loop.size() >= 4) loops.push_back(loop);
  }
  return loops;
}

// Covers cell (i, j) of the grid and widens the box of the cells drawn.
void CoverCell(Grid& g, int i, int j) {
  g.cells[static_cast<size_t>(j) * g.RowWords() + i / 64] |= uint64_t{1} << (i % 64);
  if (g.i_hi < g.i_lo) {
    g.i_lo = g.i_hi = i, g.j_lo = g.j_hi = j;
  } else {
    g.i_lo = std::min(g.i_lo, i), g.i_hi = std::max(g.i_hi, i);
    g.j_lo = std::min(g.j_lo, j), g.j_hi = std::max(g.j_hi, j);
  }
}

// The tracing gives the plain tracer's loops, corner for corner and in the same order: on cells
// drawn by hand (a lone cell, cells touching at corners only, rings, holes touching at a corner,
// cells on every side of the grid, runs across the words the cells are kept in on grids 63, 64, 65
// and 130 cells wide) and on the facets of OCCT faces drawn into grids of an odd number of cells
// across (a holed block from above and askew, a torus quarter along its axis, a long thin fillet
// seen from the side and askew, and their B-surface copies).
TEST(SweepOutline, TracedLoopsAreThePlainTracersLoops) {
  struct Case {
    std::string name;
    int nu, nv;
    std::vector<std::pair<int, int>> cells;  // drawn by hand, or
    std::vector<Triangle> triangles;          // drawn as facets
    double h = 1, u0 = 0, v0 = 0;
  };
  std::vector<Case> cases;
  // Rows of a picture from the grid's bottom up, '#' a covered cell.
  auto picture = [](const char* name, const std::vector<std::string>& rows) {
    Case c{name, static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), {}, {}};
    for (int j = 0; j < c.nv; ++j)
      for (int i = 0; i < c.nu; ++i)
        if (rows[j][i] == '#') c.cells.push_back({i, j});
    return c;
  };
  cases.push_back(picture("lone cell", {"...", ".#.", "..."}));
  cases.push_back(picture("cells touching at corners", {"#.#.", ".#.#", "#.#.", "...#"}));
  cases.push_back(picture("ring", {"#####", "#...#", "#.#.#", "#...#", "#####"}));
  cases.push_back(picture("holes touching at a corner", {"#####", "#.###", "##.##", "###.#", "#####"}));
  cases.push_back(picture("on every side of the grid", {"##..#", "#....", ".....", "#...#", "##.##"}));
  for (const int nu : {63, 64, 65, 130}) {
    Case c{"runs across words, " + std::to_string(nu) + " wide", nu, 6, {}, {}};
    for (int i = 0; i < nu; ++i) {
      c.cells.push_back({i, 0});                        // the whole bottom row
      if (i % 2 == 0) c.cells.push_back({i, 2});        // every other cell of a row
      if (i >= 60 && i <= 68) c.cells.push_back({i, 4});  // a run over the end of the first word
    }
    for (const int i : {0, 62, 63, 64, nu - 1})  // either side of the words' ends
      if (i < nu) c.cells.push_back({i, 5});
    c.cells.push_back({nu - 1, 3});
    cases.push_back(c);
  }
  const TopoDS_Shape holed = BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(10, 6, 3).Shape(),
                                             BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 3, -1), gp_Dir(0, 0, 1)), 2, 5).Shape())
                                   .Shape();
  const TopoDS_Shape fillet =
      BRepBuilderAPI_MakeFace(new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), 0.5), 0.0, M_PI / 2, 0.0, 20.0,
                              1e-7)
          .Face();
  const gp_Dir above(1e-3, 2e-3, 1);  // all but along z, which MeshedFacets takes no plane for
  const std::vector<std::tuple<const char*, TopoDS_Shape, gp_Dir>> shapes = {
      {"holed block from above", holed, above},
      {"holed block askew", holed, gp_Dir(0.3, -0.2, 1)},
      {"torus quarter along its axis", TorusQuarter(), above},
      {"torus quarter as a B-surface", BRepBuilderAPI_NurbsConvert(TorusQuarter(), Standard_True).Shape(), above},
      {"long thin fillet from the side", fillet, gp_Dir(0, 1, 0)},
      {"long thin fillet askew", fillet, gp_Dir(0.3, -0.2, 1)},
      {"long thin fillet as a B-surface", BRepBuilderAPI_NurbsConvert(fillet, Standard_True).Shape(), gp_Dir(0.3, -0.2, 1)}};
  for (const auto& [name, shape, view] : shapes)
    for (const int across : {151, 333}) {
      std::vector<Triangle> tris = MeshedFacets(shape, view);
      ASSERT_FALSE(tris.empty()) << name;
      const Grid g = GridAround(tris, across);
      cases.push_back({std::string(name) + ", " + std::to_string(across) + " across", g.nu, g.nv, {}, std::move(tris), g.h, g.u0, g.v0});
    }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid g = GridOf(c.u0, c.v0, c.h, c.nu, c.nv);
    std::vector<uint64_t> cells(static_cast<size_t>(g.RowWords()) * g.nv, 0);
    g.cells = cells.data();
    for (const auto& [i, j] : c.cells) CoverCell(g, i, j);
    for (const Triangle& t : c.triangles) ops::outline::Draw(g, t.a, t.b, t.c);
    const Loops want = PlainTrace(g);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(ops::outline::Trace(g), want);
  }
}

// The outline meshes its faces without the mesher's last step (the edges' polygons on the meshes and
// the meshes' measured deflection): every face gets the nodes and triangles of the whole mesher, to
// the bit. Half a cylinder and half a cone frustum bounded by two lines and two arcs, as the faces of
// drilled and countersunk holes split at their seams are, a whole cylinder round its seam, a sliver
// of a cylinder a hundredth of a radian wide, a torus quarter, the B-surface copies of the curved
// faces, and solids whose faces share their edges (a holed block, a cylinder and a cone frustum with
// their caps, a block with a countersink, a cone frustum drilled across so that its side has two
// holes), and a sliver of a cone; each
// with the outline's controls and with the default algorithm's.
TEST(SweepOutline, FacesMeshedForTheOutlineHaveTheWholeMeshersFacets) {
  auto along_x = [](double r, double u1, double length) {
    return TopoDS_Shape(BRepBuilderAPI_MakeFace(new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(0.03, 0.02, 0), gp_Dir(1, 0, 0)), r),
                                                0.0, u1, 0.0, length, 1e-7)
                            .Face());
  };
  auto nurbs = [](const TopoDS_Shape& s) { return BRepBuilderAPI_NurbsConvert(s, Standard_True).Shape(); };
  const std::vector<std::pair<const char*, std::function<TopoDS_Shape()>>> shapes = {
      {"half cylinder", [&] { return along_x(0.0015, M_PI, 0.011); }},
      {"half cylinder as a B-surface", [&] { return nurbs(along_x(0.0015, M_PI, 0.011)); }},
      {"half cone frustum",
       [] {
         return TopoDS_Shape(
             BRepBuilderAPI_MakeFace(new Geom_ConicalSurface(gp_Ax3(gp_Pnt(0, 0, -2), gp_Dir(0, 0, 1)), M_PI / 4, 3.0), 0.0,
                                     M_PI, 0.0, 2.0, 1e-7)
                 .Face());
       }},
      {"whole cylinder", [] { return TopoDS_Shape(CylinderSide()); }},
      {"sliver of a cylinder", [&] { return along_x(5.0, 0.01, 20.0); }},
      {"sliver as a B-surface", [&] { return nurbs(along_x(5.0, 0.01, 20.0)); }},
      {"torus quarter", [] { return TopoDS_Shape(TorusQuarter()); }},
      {"torus quarter as a B-surface", [&] { return nurbs(TorusQuarter()); }},
      {"holed block",
       [] {
         return BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(10, 6, 3).Shape(),
                                BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 3, -1), gp_Dir(0, 0, 1)), 2, 5).Shape())
             .Shape();
       }},
      {"capped cylinder", [] { return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(0, 1, 1)), 2, 7).Shape(); }},
      {"capped cone frustum", [] { return BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(0, 1, 1)), 3, 1, 4).Shape(); }},
      {"countersunk block",
       [] {
         return BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(10, 6, 3).Shape(),
                                BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(5, 3, 1), gp_Dir(0, 0, 1)), 1, 3, 2).Shape())
             .Shape();
       }},
      {"cone frustum drilled across in two places",
       [] {
         const TopoDS_Shape cone = BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 4, 2, 5).Shape();
         const TopoDS_Shape across =
             BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-6, 0, 2), gp_Dir(1, 0, 0)), 0.6, 12).Shape();
         const TopoDS_Shape along =
             BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, -6, 3.5), gp_Dir(0, 1, 0)), 0.4, 12).Shape();
         return BRepAlgoAPI_Cut(BRepAlgoAPI_Cut(cone, across).Shape(), along).Shape();
       }},
      {"sliver of a cone",
       [] {
         const opencascade::handle<Geom_ConicalSurface> cone =
             new Geom_ConicalSurface(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 0.3, 5.0);
         return TopoDS_Shape(BRepBuilderAPI_MakeFace(cone, 0.0, 0.01, 0.0, 20.0, 1e-7).Face());
       }},
      {"cone frustum as a B-surface",
       [&] { return nurbs(BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2, 0.5, 3).Shape()); }},
  };
  for (const auto& [name, make] : shapes)
    for (const bool outline_controls : {true, false}) {
      SCOPED_TRACE(std::string(name) + (outline_controls ? ", the outline's controls" : ", the default controls"));
      const TopoDS_Shape whole = make(), outlined = make();
      Bnd_Box box;
      BRepBndLib::Add(whole, box);
      IMeshTools_Parameters p;
      p.Deflection = std::sqrt(box.SquareExtent()) / (outline_controls ? 2000.0 : 1000.0);
      p.Angle = outline_controls ? 0.2 : 0.5;
      if (outline_controls) p.MeshAlgo = IMeshTools_MeshAlgoType_Delabella;
      BRepMesh_IncrementalMesh(whole, p);
      ops::outline::MeshFaces(outlined, p, Message_ProgressRange());
      TopExp_Explorer a(whole, TopAbs_FACE), b(outlined, TopAbs_FACE);
      int faces = 0;
      for (; a.More() && b.More(); a.Next(), b.Next(), ++faces) {
        TopLoc_Location la, lb;
        const opencascade::handle<Poly_Triangulation> ta = BRep_Tool::Triangulation(TopoDS::Face(a.Current()), la);
        const opencascade::handle<Poly_Triangulation> tb = BRep_Tool::Triangulation(TopoDS::Face(b.Current()), lb);
        ASSERT_FALSE(ta.IsNull());
        ASSERT_FALSE(tb.IsNull());
        ASSERT_EQ(ta->NbNodes(), tb->NbNodes());
        ASSERT_EQ(ta->NbTriangles(), tb->NbTriangles());
        for (int k = 1; k <= ta->NbNodes(); ++k) {
          const gp_Pnt pa = ta->Node(k).Transformed(la.Transformation()), pb = tb->Node(k).Transformed(lb.Transformation());
          ASSERT_TRUE(pa.X() == pb.X() && pa.Y() == pb.Y() && pa.Z() == pb.Z()) << "node " << k;
        }
        for (int k = 1; k <= ta->NbTriangles(); ++k) {
          int a1 = 0, a2 = 0, a3 = 0, b1 = 0, b2 = 0, b3 = 0;
          ta->Triangle(k).Get(a1, a2, a3);
          tb->Triangle(k).Get(b1, b2, b3);
          ASSERT_EQ(std::vector<int>({a1, a2, a3}), std::vector<int>({b1, b2, b3})) << "triangle " << k;
        }
      }
      EXPECT_FALSE(a.More() || b.More());
      EXPECT_GT(faces, 0);
    }
}

// The outline's classifier of surface nodes answers as OCCT's classifier of the same wires, tolerance
// and range does: points on a fine lattice over and past the range and points a fraction of a
// tolerance to a few tolerances off every wire's corners and chord middles, for a square with a hole
// either way round, an L-shaped wire, a wire crossing itself, a wire reaching past the range, and a
// tolerance too small for the shortcut (where it asks OCCT's classifier of every point).
TEST(SweepOutline, WireClassifierGivesTheAnswersOfTheMeshersClassifier) {
  using ops::outline::P2;
  using Wires = std::vector<std::vector<P2>>;
  auto box = [](double u0, double v0, double u1, double v1, bool ccw) {
    std::vector<P2> w = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    if (!ccw) std::reverse(w.begin(), w.end());
    return w;
  };
  struct Case {
    const char* name;
    Wires wires;
    double tol;
    P2 lo, hi;
  };
  const std::vector<Case> cases = {
      {"square with a clockwise hole", {box(0, 0, 3, 2, true), box(1, 0.5, 2, 1.5, false)}, 1e-5, {0, 0}, {3, 2}},
      {"square with an anticlockwise hole", {box(0, 0, 3, 2, true), box(1, 0.5, 2, 1.5, true)}, 1e-5, {0, 0}, {3, 2}},
      {"L-shaped wire", {{{0, 0}, {2, 0}, {2, 0.7}, {0.6, 0.7}, {0.6, 2}, {0, 2}}}, 1e-4, {0, 0}, {2, 2}},
      {"wire crossing itself", {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, 1e-5, {0, 0}, {2, 2}},
      {"wire reaching past the range", {box(-1, -0.5, 4, 2.5, true)}, 1e-5, {0, 0}, {3, 2}},
      {"tolerance too small", {box(0, 0, 3, 2, true), box(1, 0.5, 2, 1.5, false)}, 1e-300, {0, 0}, {3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The wires with points along their sides, as a discretised wire has.
    Wires wires;
    std::vector<std::vector<gp_Pnt2d>> held;
    for (const std::vector<P2>& w : c.wires) {
      std::vector<P2>& pts = wires.emplace_back();
      for (size_t k = 0; k < w.size(); ++k) {
        const P2 a = w[k], b = w[(k + 1) % w.size()];
        for (int m = 0; m < 7; ++m) pts.push_back({a.u + (b.u - a.u) * m / 7, a.v + (b.v - a.v) * m / 7});
      }
      held.emplace_back();
      for (const P2& q : pts) held.back().emplace_back(q.u, q.v);
    }
    const opencascade::handle<BRepMesh_Classifier> exact = new BRepMesh_Classifier;
    for (const std::vector<gp_Pnt2d>& w : held) {
      NCollection_Sequence<const gp_Pnt2d*> seq;
      for (const gp_Pnt2d& q : w) seq.Append(&q);
      exact->RegisterWire(seq, {c.tol, c.tol}, {c.lo.u, c.hi.u}, {c.lo.v, c.hi.v});
    }
    ops::outline::WireClassifier fast(wires, {c.tol, c.tol}, c.lo, c.hi);
    std::vector<P2> points;
    for (int i = -10; i <= 310; ++i)
      for (int j = -10; j <= 210; ++j) points.push_back({i * 0.01 + 0.001, j * 0.01 + 0.0013});
    for (const std::vector<P2>& w : wires)
      for (size_t k = 0; k < w.size(); ++k) {
        const P2 a = w[k], b = w[(k + 1) % w.size()], m{(a.u + b.u) / 2, (a.v + b.v) / 2};
        for (const double off : {0.3, 0.9, 1.5, 3.0, 3.9, 4.2, 8.0})
          for (const P2& d : std::vector<P2>{{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7, 0.7}, {-0.7, 0.7}})
            for (const P2& at : {a, m}) points.push_back({at.u + d.u * off * c.tol, at.v + d.v * off * c.tol});
      }
    int in = 0, out = 0;
    for (const P2& q : points) {
      const bool want = exact->Perform(gp_Pnt2d(q.u, q.v)) == TopAbs_IN;
      ASSERT_EQ(fast.In(q, *exact), want) << q.u << " " << q.v;
      ++(want ? in : out);
    }
    EXPECT_GT(in, 1000);
    EXPECT_GT(out, 1000);
  }
}

TEST(SweepOutline, BadInputGivesCodes) {
  storetest::FreshSession();
  const Tag block = Block(1, 1, 1);
  int n = 0;
  PK_CURVE_t* c = nullptr;
  PK_INTERVAL_t* iv = nullptr;
  int* idx = nullptr;
  PK_BODY_make_curves_outline_o_t o;
  PK_BODY_make_curves_outline_o_m(o);
  EXPECT_EQ(PK_BODY_make_curves_outline(1, &block, nullptr, {{0, 0, 0}}, &o, &n, &c, &iv, &idx), PK_ERROR_bad_value);
  const PK_BODY_t face = Faces(block)[0];
  EXPECT_EQ(PK_BODY_make_curves_outline(1, &face, nullptr, {{0, 0, 1}}, &o, &n, &c, &iv, &idx), PK_ERROR_wrong_entity);
  o.want_edges = PK_LOGICAL_true;
  EXPECT_EQ(PK_BODY_make_curves_outline(1, &block, nullptr, {{0, 0, 1}}, &o, &n, &c, &iv, &idx),
            PK_ERROR_unsupported_operation);
  EXPECT_EQ(c, nullptr);
}

}  // namespace
}  // namespace kivu::pk
