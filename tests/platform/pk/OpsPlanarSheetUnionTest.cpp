// Unions of sheets lying in one plane, each run with the union computed in the plane and without it
// (OCCT's boolean and the merging of redundant topology after it): the bodies left must be the same
// region with the same boundary (verdict, bodies, the target's tag kept, area, faces, loops, edges,
// vertices and the edges' length), and the road must take exactly the unions it can decide surely.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "PlanarSheetMeasures.h"
#include "PlanarSheetShapes.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/PlanarSheetBoolean.h"

namespace kivu::pk::planar_union_test {
namespace {

using planarsheettest::BCurveTop;
using planarsheettest::Disc;
using planarsheettest::Face;
using planarsheettest::Gear;
using planarsheettest::Knurl;
using planarsheettest::Loosened;
using planarsheettest::Polygon;
using planarsheettest::Rectangle;
using planarsheettest::Sewn;
using planarsheettest::ShortTipGear;

using Make = std::function<TopoDS_Shape()>;

Make Rect(double x0, double y0, double x1, double y1) {
  return [=] { return Face(Rectangle(x0, y0, x1, y1)); };
}
// The rectangle with every edge and vertex at the tolerance `tol`.
Make LooseRect(double x0, double y0, double x1, double y1, double tol) {
  return [=] { return Loosened(Face(Rectangle(x0, y0, x1, y1)), tol, 1, 0); };
}
Make Circle(double x, double y, double r) {
  return [=] { return Face(Disc(x, y, r)); };
}
Make Outline(const TopoDS_Wire& w) {
  return [=] { return TopoDS_Shape(Face(w)); };
}
// A triangle whose tip stands `off` right of (x, y), its base 5 to the left of the tip (or, with
// `side` 1, to the right).
Make Tip(double x, double y, double off, int side = -1) {
  return [=] {
    const double base = x + off + 5.0 * side;
    return TopoDS_Shape(Face(Polygon({gp_Pnt(x + off, y, 0), gp_Pnt(base, y + (side < 0 ? 2 : -2), 0),
                                      gp_Pnt(base, y + (side < 0 ? -2 : 2), 0)})));
  };
}

struct Fixture {
  const char* name;
  Make target;
  std::vector<Make> tools;
  bool taken;  // whether the road computes the union (else OCCT's boolean does)
  int faces;   // faces of the union
  int edges;   // its edges
};

std::vector<Make> Grid(int n, double size) {
  std::vector<Make> squares;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i || j) squares.push_back(Rect(i * size, j * size, (i + 1) * size, (j + 1) * size));
  return squares;
}

const std::vector<Fixture>& Fixtures() {
  static const std::vector<Fixture> fixtures = {
      {"two squares sharing an edge", Rect(0, 0, 10, 10), {Rect(10, 0, 20, 10)}, true, 1, 4},
      {"two squares sharing part of an edge", Rect(0, 0, 10, 10), {Rect(10, 5, 20, 15)}, true, 1, 8},
      {"overlapping rectangles", Rect(0, 0, 40, 40), {Rect(25, 10, 60, 30)}, true, 1, 8},
      {"a square and a disc overlapping", Rect(0, 0, 20, 20), {Circle(20, 10, 6)}, true, 1, 6},
      {"a disc and a square overlapping", Circle(20, 10, 6), {Rect(0, 0, 20, 20)}, true, 1, 6},
      // Apart, but their boxes overlap.
      {"disjoint sheets", Rect(0, 0, 10, 10), {Rect(20, 0, 30, 10), Circle(12, 12, 2.5)}, true, 3, 9},
      {"a union that encloses a hole", Rect(0, 0, 30, 10),
       {Rect(0, 20, 30, 30), Rect(0, 10, 10, 20), Rect(20, 10, 30, 20)}, true, 1, 8},
      {"a sheet inside another", Rect(0, 0, 40, 40), {Rect(10, 10, 30, 30)}, true, 1, 4},
      // The target, touched by nothing, stays as it was, and nothing merges into it.
      {"a sheet around another", Rect(10, 10, 30, 30), {Rect(0, 0, 40, 40)}, true, 2, 8},
      {"a disc inside a square with a hole, touching nothing", [] {
         return Face(Rectangle(0, 0, 40, 40), {Rectangle(10, 10, 30, 30)});
       },
       {Circle(20, 20, 5)}, true, 2, 9},
      {"a square filling another's hole", [] { return Face(Rectangle(0, 0, 40, 40), {Rectangle(10, 10, 30, 30)}); },
       {Rect(10, 10, 30, 30)}, true, 1, 4},
      {"a grid of 5 x 5 squares", Rect(0, 0, 4, 4), Grid(5, 4), true, 1, 4},
      {"two discs overlapping", Circle(0, 0, 5), {Circle(6, 0, 5)}, true, 1, 2},
      {"two discs apart, their boxes overlapping", Circle(0, 0, 5), {Circle(7.5, 7.5, 5)}, true, 2, 2},
      // Refused: the target's vertex stays on the whole circle, where the merging leaves one.
      {"a disc in two halves", [] {
         BRepBuilderAPI_MakeWire w;
         w.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(gp_Pnt(-5, 0, 0), gp_Pnt(0, -5, 0), gp_Pnt(5, 0, 0)).Value())
                   .Edge());
         w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(5, 0, 0), gp_Pnt(-5, 0, 0)).Edge());
         return TopoDS_Shape(Face(w.Wire()));
       },
       {[] {
         BRepBuilderAPI_MakeWire w;
         w.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(gp_Pnt(5, 0, 0), gp_Pnt(0, 5, 0), gp_Pnt(-5, 0, 0)).Value())
                   .Edge());
         w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(-5, 0, 0), gp_Pnt(5, 0, 0)).Edge());
         return TopoDS_Shape(Face(w.Wire()));
       }},
       false, 1, 1},
      {"sheets on the plane facing down", [] { return TopoDS_Shape(Face(Rectangle(0, 0, 10, 10), {}, false, true)); },
       {[] { return TopoDS_Shape(Face(Rectangle(5, 5, 15, 15), {}, false, true)); }}, true, 1, 8},
      // Refused: beside a target face that nothing touches OCCT's merging leaves faces split here.
      {"a target of two faces, the tool over one of them", [] {
         return Sewn({Face(Rectangle(0, 0, 10, 1)), Face(Rectangle(0, 1, 10, 4))});
       },
       {Rect(0, 3.9, 10, 6)}, false, 3, 10},
      {"a target of two faces, the tool over one of them, offset", [] {
         return Sewn({Face(Rectangle(0, 0, 10, 1)), Face(Rectangle(0, 1, 10, 4))});
       },
       {Rect(2, 3.9, 12, 6)}, false, 2, 11},
      // Refused: two faces of the union would share a vertex.
      {"squares touching at a vertex only", Rect(0, 0, 10, 10), {Rect(10, 10, 20, 20)}, false, 2, 8},
      {"sheets facing opposite ways", Rect(0, 0, 10, 10),
       {[] { return TopoDS_Shape(Face(Rectangle(5, 5, 15, 15), {}, false, true)); }}, false, 1, 8},
      {"a B-curve edge", Rect(0, 0, 10, 10), {[] { return TopoDS_Shape(Face(BCurveTop(5, 2, 15, 8, 2))); }}, true,
       1, 7},
      // Outlines of B-curves (gear flanks, knurl ridges) crossed by lines, arcs and other B-curves.
      {"a gear and a square across its teeth", Outline(Gear(0, 0, 8, 10, 12)), {Rect(5, -3, 15, 3)}, true, 1, 48},
      {"a small gear and a square across its teeth", Outline(Gear(0, 0, 0.8, 1, 12)), {Rect(0.5, -0.3, 1.5, 0.3)},
       true, 1, 48},
      {"a large gear and a square across its teeth", Outline(Gear(0, 0, 800, 1000, 30)), {Rect(500, -300, 1500, 300)},
       true, 1, 114},
      {"a gear and a disc across a gap", Outline(Gear(0, 0, 8, 10, 12)), {Circle(9, 0, 2)}, true, 1, 48},
      {"a gear and a disc across every flank", Outline(Gear(0, 0, 8, 10, 12)), {Circle(0, 0, 9)}, true, 1, 48},
      {"a gear and a knurl", Outline(Gear(0, 0, 8, 10, 12)), {Outline(Knurl(6, 0, 8, 9, 0.1))}, true, 1, 39},
      {"a knurl and a gear moved", Outline(Knurl(0, 0, 10, 20, 0.05)), {Outline(Gear(0.5, 0.3, 8, 10, 12))}, true, 1,
       42},
      // One sheet of tight and loose edges: each pair of edges is judged by the looser of their own
      // tolerances, not by the loosest in the sheets. Gears whose short tips hold the tightest
      // tolerance while their roots are loose, knurls of loose and tight ridges.
      {"a gear of short tight tips and a loose square across its teeth",
       Outline(ShortTipGear(0, 0, 8, 10, 12, 2e-5)), {LooseRect(5, -3, 15, 3, 3e-6)}, true, 1, 46},
      {"a gear of 40 tips of 1e-5 and a loose disc across every flank", Outline(ShortTipGear(0, 0, 8, 10, 40, 1e-5)),
       {[] { return Loosened(Face(Disc(0, 0, 9)), 8e-6, 1, 0); }}, true, 1, 160},
      {"a gear of 80 tips of 1e-5, a loose square and a tight disc", Outline(ShortTipGear(0, 0, 8, 10, 80, 1e-5)),
       {LooseRect(5, -3, 15, 3, 6e-6), Circle(-9, 0, 2)}, true, 1, 280},
      {"a gear of loose roots and a square across its teeth",
       [] { return Loosened(Face(Gear(0, 0, 8, 10, 12)), 3e-6, 4, 3); }, {Rect(5, -3, 15, 3)}, true, 1, 48},
      {"a knurl of loose and tight ridges and a gear moved",
       [] { return Loosened(Face(Knurl(0, 0, 10, 20, 0.05)), 6.1e-6, 2, 0); }, {Outline(Gear(0.5, 0.3, 8, 10, 12))},
       true, 1, 42},

      // Near-misses, as OCCT's boolean judges them: a vertex within the sum of its tolerance, the
      // edge's and the confusion distance is put on the edge (the tips within it below), one farther
      // apart stays apart; at the origin and far from it.
      {"a tip 0.5 tolerances inside a side", Rect(0, 0, 10, 10), {Tip(10, 5, -0.5e-7)}, true, 1, 4},
      {"a tip 2 tolerances inside a side", Rect(0, 0, 10, 10), {Tip(10, 5, -2e-7)}, true, 1, 4},
      {"a tip 4 tolerances inside a side", Rect(0, 0, 10, 10), {Tip(10, 5, -4e-7)}, true, 1, 4},
      {"a tip 9 tolerances inside a side", Rect(0, 0, 10, 10), {Tip(10, 5, -9e-7)}, true, 1, 4},
      {"a tip 2 tolerances inside a side far away", Rect(1000, 1000, 1010, 1010), {Tip(1010, 1005, -2e-7)}, true,
       1, 4},
      {"a tip 4 tolerances outside a side far away", Rect(1000, 1000, 1010, 1010), {Tip(1010, 1005, 4e-7, 1)},
       true, 2, 7},
      {"a tip 6 tolerances outside a side", Rect(0, 0, 10, 10), {Tip(10, 5, 6e-7, 1)}, true, 2, 7},
      // Refused: at the sum itself the boolean's rounding decides.
      {"a tip 3 tolerances inside a side", Rect(0, 0, 10, 10), {Tip(10, 5, -3e-7)}, false, 1, 4},
      // Gears whose tips are a few tolerances long: each tip stands between its flanks, judged as they are.
      {"a gear of 40 tips of 5.8e-7 and a square across its teeth", Outline(ShortTipGear(0, 0, 8, 10, 40, 5.8e-7)),
       {Rect(5, -3, 15, 3)}, true, 1, 146},
      {"a gear of 80 tips of 5.8e-7 and a disc across every flank", Outline(ShortTipGear(0, 0, 8, 10, 80, 5.8e-7)),
       {Circle(0, 0, 9)}, true, 1, 320},
      {"a gear of 200 tips of 8e-7 and a square across its teeth", Outline(ShortTipGear(0, 0, 38, 40, 200, 8e-7)),
       {Rect(35, -3, 45, 3)}, true, 1, 786},

      // Refused: a B-curve's crest touching a side, B-curves lying on one another, and a union of more
      // than one face over free curves (their order is OCCT's own).
      {"a knurl inside a disc", Outline(Knurl(0, 0, 10, 20, 0.05)), {Circle(0, 0, 20)}, false, 2, 21},
      {"a B-curve's crest touching a side", [] { return TopoDS_Shape(Face(BCurveTop(0, 0, 10, 5, 1))); },
       {Rect(2, 6, 8, 10)}, false, 1, 8},
      {"a gear and its copy", Outline(Gear(0, 0, 8, 10, 12)), {Outline(Gear(0, 0, 8, 10, 12))}, false, 1, 48},
      {"a disc nearly tangent to a square's side", Rect(0, 0, 20, 10), {Circle(10, 15 + 5e-7, 5)}, false, 1, 5},
      {"a side within the tolerance of another's, not on it", Rect(0, 0, 10, 10), {Rect(5, 2, 10 - 3e-8, 8)}, false,
       1, 4},
      {"a vertex 1e-6 off an edge", Rect(0, 0, 10, 10),
       {[] { return TopoDS_Shape(Face(Polygon({gp_Pnt(10 + 1e-6, 5, 0), gp_Pnt(20, 0, 0), gp_Pnt(20, 10, 0)}))); }},
       true, 2, 7},
  };
  return fixtures;
}

struct Measures {
  PK_ERROR_code_t error = 0;
  int result = 0, bodies = 0;
  bool target_kept = false, tools_gone = true;
  int faces = 0, loops = 0, edges = 0, vertices = 0;
  double area = 0.0, length = 0.0;
};

// The fixture's bodies made afresh and united, with the road on or off (or on and checked against
// the boolean); what the union left.
Measures Unite(const Fixture& fx, bool road, long& taken, bool verify = false) {
  store::Session& s = bridgetest::Session();
  bool &on = ops::PlanarSheetUnions(), &check = ops::PlanarSheetUnionVerify();
  const bool was = on, checked = check;
  on = road;
  check = verify;
  const PK_BODY_t target = planarsheettest::SheetBody(fx.target());
  std::vector<PK_BODY_t> tools;
  for (const Make& t : fx.tools) tools.push_back(planarsheettest::SheetBody(t()));
  PK_BODY_boolean_o_t o;
  PK_BODY_boolean_o_m(o);
  o.function = PK_boolean_unite_c;
  o.allow_disjoint = PK_LOGICAL_true;
  PK_boolean_r_t r{};
  const long before = ops::PlanarSheetUnionsRun();
  Measures m;
  m.error = PK_BODY_boolean_2(target, static_cast<int>(tools.size()), tools.data(), &o, nullptr, &r);
  taken = ops::PlanarSheetUnionsRun() - before;
  on = was;
  check = checked;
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
    for (store::Tag f : b->faces) m.loops += static_cast<int>(s.Get<store::Face>(f)->loops.size());
    const planarsheettest::AreaAndLength a = planarsheettest::MeasureBody(r.bodies[i]);
    m.area += a.area;
    m.length += a.length;
  }
  for (int i = 0; i < r.n_bodies; ++i) PK_ENTITY_delete(1, &r.bodies[i]);
  for (PK_BODY_t t : tools)
    if (s.Get<store::Body>(t)) PK_ENTITY_delete(1, &t);
  PK_boolean_r_f(&r);
  return m;
}

TEST(OpsPlanarSheetUnion, TheRoadGivesTheBooleansRegionAndBoundary) {
  for (const Fixture& fx : Fixtures()) {
    SCOPED_TRACE(fx.name);
    long taken = 0, taken_off = 0;
    const Measures road = Unite(fx, true, taken);
    const Measures occt = Unite(fx, false, taken_off);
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
    EXPECT_NEAR(road.area, occt.area, 1e-9 * std::max(1.0, occt.area));
    EXPECT_NEAR(road.length, occt.length, 1e-9 * std::max(1.0, occt.length));
    // Checked against the boolean, the road still computes the union, and the boolean's body is kept.
    long taken_checked = 0;
    const Measures checked = Unite(fx, true, taken_checked, true);
    EXPECT_EQ(taken_checked, taken);
    EXPECT_EQ(checked.faces, occt.faces);
    EXPECT_EQ(checked.edges, occt.edges);
    EXPECT_EQ(checked.vertices, occt.vertices);
    EXPECT_EQ(checked.length, occt.length);
    if (fx.taken) {
      EXPECT_EQ(road.error, PK_ERROR_no_errors);
      EXPECT_EQ(road.faces, fx.faces);
      EXPECT_EQ(road.edges, fx.edges);
    }
  }
}

}  // namespace
}  // namespace kivu::pk::planar_union_test
