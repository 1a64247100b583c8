// Subtractions of sheets lying in one plane, each run with the subtraction computed in the plane and
// without it (OCCT's boolean and the merging of redundant topology after it): the bodies left must be
// the same region with the same boundary (verdict, pieces, the target's tag and its untouched faces'
// tags kept, area, faces, loops, edges, vertices and the edges' length), and the road must take exactly
// the subtractions it can decide surely. The test without crossing is off here, so that the road meets
// the tools that leave the target as it was or take all of it too.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "PlanarSheetMeasures.h"
#include "PlanarSheetShapes.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/PlanarSheetBoolean.h"

namespace kivu::pk::planar_subtraction_test {
namespace {

using planarsheettest::BCurveTop;
using planarsheettest::Disc;
using planarsheettest::Face;
using planarsheettest::Gear;
using planarsheettest::Knurl;
using planarsheettest::Polygon;
using planarsheettest::Rectangle;
using planarsheettest::Sewn;

using Make = std::function<TopoDS_Shape()>;

Make Rect(double x0, double y0, double x1, double y1) {
  return [=] { return Face(Rectangle(x0, y0, x1, y1)); };
}
Make Circle(double x, double y, double r) {
  return [=] { return Face(Disc(x, y, r)); };
}
Make Outline(const TopoDS_Wire& w) {
  return [=] { return TopoDS_Shape(Face(w)); };
}

Make Holed(double x0, double y0, double x1, double y1, double h0, double k0, double h1, double k1) {
  return [=] { return Face(Rectangle(x0, y0, x1, y1), {Rectangle(h0, k0, h1, k1)}); };
}

struct Fixture {
  const char* name;
  Make target;
  std::vector<Make> tools;
  bool taken;  // whether the road computes the subtraction (else OCCT's boolean does)
  int bodies;  // the pieces left
  int faces;   // their faces
  int edges;   // their edges
};

const std::vector<Fixture>& Fixtures() {
  static const std::vector<Fixture> fixtures = {
      {"a square less a smaller one inside: a ring", Rect(0, 0, 30, 30), {Rect(10, 10, 20, 20)}, true, 1, 1, 8},
      {"a square less one across its edge", Rect(0, 0, 30, 30), {Rect(20, 10, 40, 20)}, true, 1, 1, 8},
      {"a square less one across it: two pieces", Rect(0, 0, 30, 30), {Rect(-5, 10, 35, 20)}, true, 2, 2, 8},
      {"a square less one across it: two pieces of other sizes", Rect(0, 0, 30, 30), {Rect(-5, 10, 35, 15)}, true, 2, 2, 8},
      {"a square less one across it: two pieces, the larger first", Rect(0, 0, 30, 30), {Rect(-5, 20, 35, 25)}, true, 2, 2, 8},
      {"a square less a disc inside", Rect(0, 0, 20, 20), {Circle(10, 10, 4)}, true, 1, 1, 5},
      {"a square less a disc across its edge", Rect(0, 0, 20, 20), {Circle(20, 10, 6)}, true, 1, 1, 6},
      {"a square less two discs", Rect(0, 0, 20, 20), {Circle(5, 5, 2), Circle(20, 10, 6)}, true, 1, 1, 7},
      {"a square less a ring: the frame and the middle", Rect(0, 0, 30, 30), {Holed(5, 5, 25, 25, 10, 10, 20, 20)},
       true, 2, 2, 12},
      {"a square less the same square with a hole", Rect(0, 0, 30, 30), {Holed(0, 0, 30, 30, 10, 10, 20, 20)}, true,
       1, 1, 4},
      {"a ring less a square filling its hole and more", Holed(0, 0, 30, 30, 10, 10, 20, 20), {Rect(5, 5, 25, 25)},
       true, 1, 1, 8},
      // Apart, but their boxes overlap: the target stays as it was.
      {"a square less a disc outside it", Rect(0, 0, 10, 10), {Circle(12, 12, 2.5)}, true, 1, 1, 4},
      {"a square less one touching its side from outside", Rect(0, 0, 10, 10), {Rect(10, 2, 20, 8)}, true, 1, 1, 4},
      {"a square less one covering it: nothing", Rect(10, 10, 20, 20), {Rect(0, 0, 30, 30)}, true, 0, 0, 0},
      {"a square less itself: nothing", Rect(0, 0, 10, 10), {Rect(0, 0, 10, 10)}, true, 0, 0, 0},
      {"a target of two faces less one across their common edge", [] {
         return Sewn({Face(Rectangle(0, 0, 10, 10)), Face(Rectangle(10, 0, 20, 10))});
       },
       {Rect(5, 3, 15, 7)}, true, 1, 1, 8},
      {"a target of two faces less a hole in one of them", [] {
         return Sewn({Face(Rectangle(0, 0, 10, 1)), Face(Rectangle(0, 1, 10, 4))});
       },
       {Rect(2, 2, 8, 3)}, true, 1, 2, 11},
      {"a target of two faces less all of one of them", [] {
         return Sewn({Face(Rectangle(0, 0, 10, 1)), Face(Rectangle(0, 1, 10, 4))});
       },
       {Rect(-1, 1, 11, 5)}, true, 1, 1, 4},
      {"sheets on the plane facing down", [] { return TopoDS_Shape(Face(Rectangle(0, 0, 10, 10), {}, false, true)); },
       {[] { return TopoDS_Shape(Face(Rectangle(5, 5, 15, 15), {}, false, true)); }}, true, 1, 1, 6},
      // Refused: what is left would be two faces sharing a vertex only.
      {"a square less two of its quarters, corner to corner", Rect(0, 0, 20, 20),
       {Rect(10, 0, 20, 10), Rect(0, 10, 10, 20)}, false, 0, 0, 0},
      {"sheets facing opposite ways", Rect(0, 0, 10, 10),
       {[] { return TopoDS_Shape(Face(Rectangle(5, 5, 15, 15), {}, false, true)); }}, false, 0, 0, 0},
      {"a B-curve edge", Rect(0, 0, 10, 10), {[] { return TopoDS_Shape(Face(BCurveTop(5, 2, 15, 8, 2))); }}, true,
       1, 1, 7},
      // Outlines of B-curves (gear flanks, knurl ridges) less lines, arcs and other B-curves.
      {"a gear less a bore", Outline(Gear(0, 0, 8, 10, 12)), {Circle(0, 0, 3)}, true, 1, 1, 49},
      {"a gear less a square across its teeth", Outline(Gear(0, 0, 8, 10, 12)), {Rect(5, -3, 15, 3)}, true, 1, 1,
       48},
      {"a small gear less a square across its teeth", Outline(Gear(0, 0, 0.8, 1, 12)), {Rect(0.5, -0.3, 1.5, 0.3)},
       true, 1, 1, 48},
      {"a gear less a knurl", Outline(Gear(0, 0, 8, 10, 12)), {Outline(Knurl(6, 0, 8, 9, 0.1))}, true, 1, 1, 38},
      {"a large gear less a square across its teeth", Outline(Gear(0, 0, 800, 1000, 30)),
       {Rect(500, -200, 1500, 200)}, true, 1, 1, 116},
      // Refused: pieces over free curves, whose order OCCT's boolean keeps its own way.
      {"a large gear less a square cutting off tips", Outline(Gear(0, 0, 800, 1000, 30)),
       {Rect(500, -300, 1500, 300)}, false, 3, 3, 114},
      {"a gear less a disc across every flank: the teeth", Outline(Gear(0, 0, 8, 10, 12)), {Circle(0, 0, 9)}, false,
       12, 12, 48},
      {"a knurl less a gear moved", Outline(Knurl(0, 0, 10, 20, 0.05)), {Outline(Gear(0.5, 0.3, 8, 10, 12))}, false,
       6, 6, 66},
      {"a target of two faces along a B-curve less a square across it", [] {
         const TopoDS_Face lower = Face(BCurveTop(0, 0, 10, 5, 1));
         TopoDS_Edge bow;
         for (TopExp_Explorer ex(lower, TopAbs_EDGE); ex.More(); ex.Next()) {
           double first = 0.0, last = 0.0;
           const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
           if (BRep_Tool::Curve(e, first, last)->DynamicType() == STANDARD_TYPE(Geom_BSplineCurve)) bow = e;
         }
         BRepBuilderAPI_MakeWire w;
         w.Add(TopoDS::Edge(bow.Reversed()));
         w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(10, 5, 0), gp_Pnt(10, 10, 0)).Edge());
         w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 0)).Edge());
         w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 10, 0), gp_Pnt(0, 5, 0)).Edge());
         return Sewn({lower, Face(w.Wire())});
       },
       {Rect(3, 2, 7, 8)}, true, 1, 1, 8},
      // Refused: a B-curve's crest touching a side, and B-curves lying on one another.
      {"a B-curve's crest touching a side", [] { return TopoDS_Shape(Face(BCurveTop(0, 0, 10, 5, 1))); },
       {Rect(2, 6, 8, 10)}, false, 0, 0, 0},
      {"a gear less its copy", Outline(Gear(0, 0, 8, 10, 12)), {Outline(Gear(0, 0, 8, 10, 12))}, false, 0, 0, 0},
      {"a disc nearly tangent to a square's side", Rect(0, 0, 20, 10), {Circle(10, 15 + 5e-7, 5)}, false, 0, 0, 0},
      {"a vertex 1e-6 off an edge", Rect(0, 0, 10, 10),
       {[] { return TopoDS_Shape(Face(Polygon({gp_Pnt(10 - 1e-6, 5, 0), gp_Pnt(20, 0, 0), gp_Pnt(20, 10, 0)}))); }},
       false, 0, 0, 0},
  };
  return fixtures;
}

struct Measures {
  PK_ERROR_code_t error = 0;
  int result = 0, bodies = 0;
  bool target_kept = false, tools_gone = true;
  int faces = 0, loops = 0, edges = 0, vertices = 0;
  int target_faces_kept = 0;  // faces of the result that bear a tag of the target's faces
  std::vector<double> areas;  // of each piece, in order
  double length = 0.0;
};

// The fixture's bodies made afresh and subtracted as pieces, with the road on or off (or on and checked
// against the boolean); what the subtraction left.
Measures Subtract(const Fixture& fx, bool road, long& taken, bool verify = false) {
  store::Session& s = bridgetest::Session();
  bool &on = ops::PlanarSheetSubtractions(), &check = ops::PlanarSheetSubtractionVerify(),
       &direct = ops::PlanarSheetBooleans();
  const bool was = on, checked = check, was_direct = direct;
  on = road;
  check = verify;
  direct = false;
  const PK_BODY_t target = planarsheettest::SheetBody(fx.target());
  const store::TagList target_faces = s.Get<store::Body>(target)->faces;
  const std::set<store::Tag> own(target_faces.begin(), target_faces.end());
  std::vector<PK_BODY_t> tools;
  for (const Make& t : fx.tools) tools.push_back(planarsheettest::SheetBody(t()));
  PK_BODY_boolean_o_t o;
  PK_BODY_boolean_o_m(o);
  o.function = PK_boolean_subtract_c;
  PK_boolean_r_t r{};
  const long before = ops::PlanarSheetSubtractionsRun();
  Measures m;
  m.error = PK_BODY_boolean_2(target, static_cast<int>(tools.size()), tools.data(), &o, nullptr, &r);
  taken = ops::PlanarSheetSubtractionsRun() - before;
  on = was;
  check = checked;
  direct = was_direct;
  m.result = r.result;
  m.bodies = r.n_bodies;
  m.target_kept = r.n_bodies > 0 && r.bodies[0] == target;
  for (PK_BODY_t t : tools) m.tools_gone = m.tools_gone && !s.Get<store::Body>(t);
  for (int i = 0; i < r.n_bodies; ++i) {
    EXPECT_EQ(bridgetest::BodyFaults(s, r.bodies[i]), "") << fx.name;
    const store::Body* b = s.Get<store::Body>(r.bodies[i]);
    m.faces += static_cast<int>(b->faces.size());
    m.edges += static_cast<int>(b->edges.size());
    m.vertices += static_cast<int>(b->vertices.size());
    for (store::Tag f : b->faces) {
      m.loops += static_cast<int>(s.Get<store::Face>(f)->loops.size());
      m.target_faces_kept += own.count(f) ? 1 : 0;
    }
    const planarsheettest::AreaAndLength a = planarsheettest::MeasureBody(r.bodies[i]);
    m.areas.push_back(a.area);
    m.length += a.length;
  }
  for (int i = 0; i < r.n_bodies; ++i) PK_ENTITY_delete(1, &r.bodies[i]);
  for (PK_BODY_t t : tools)
    if (s.Get<store::Body>(t)) PK_ENTITY_delete(1, &t);
  if (s.Get<store::Body>(target)) PK_ENTITY_delete(1, const_cast<PK_BODY_t*>(&target));
  PK_boolean_r_f(&r);
  return m;
}

TEST(OpsPlanarSheetSubtraction, TheRoadGivesTheBooleansPiecesAndBoundary) {
  for (const Fixture& fx : Fixtures()) {
    SCOPED_TRACE(fx.name);
    long taken = 0, taken_off = 0;
    const Measures road = Subtract(fx, true, taken);
    const Measures occt = Subtract(fx, false, taken_off);
    EXPECT_EQ(taken_off, 0);
    EXPECT_EQ(taken, fx.taken ? 1 : 0);
    EXPECT_EQ(road.error, occt.error);
    EXPECT_EQ(road.result, occt.result);
    EXPECT_EQ(road.bodies, occt.bodies);
    EXPECT_EQ(road.target_kept, occt.target_kept);
    EXPECT_EQ(road.tools_gone, occt.tools_gone);
    EXPECT_EQ(road.faces, occt.faces);
    EXPECT_EQ(road.loops, occt.loops);
    EXPECT_EQ(road.edges, occt.edges);
    EXPECT_EQ(road.vertices, occt.vertices);
    EXPECT_EQ(road.target_faces_kept, occt.target_faces_kept);
    ASSERT_EQ(road.areas.size(), occt.areas.size());
    for (size_t i = 0; i < road.areas.size(); ++i)
      EXPECT_NEAR(road.areas[i], occt.areas[i], 1e-9 * std::max(1.0, occt.areas[i]));
    EXPECT_NEAR(road.length, occt.length, 1e-9 * std::max(1.0, occt.length));
    // Checked against the boolean, the road still computes the subtraction, and the boolean's pieces
    // are kept.
    long taken_checked = 0;
    const Measures checked = Subtract(fx, true, taken_checked, true);
    EXPECT_EQ(taken_checked, taken);
    EXPECT_EQ(checked.bodies, occt.bodies);
    EXPECT_EQ(checked.faces, occt.faces);
    EXPECT_EQ(checked.edges, occt.edges);
    EXPECT_EQ(checked.vertices, occt.vertices);
    EXPECT_EQ(checked.length, occt.length);
    if (fx.taken) {
      EXPECT_EQ(road.error, PK_ERROR_no_errors);
      EXPECT_EQ(road.bodies, fx.bodies);
      EXPECT_EQ(road.faces, fx.faces);
      EXPECT_EQ(road.edges, fx.edges);
    }
  }
}

}  // namespace
}  // namespace kivu::pk::planar_subtraction_test
