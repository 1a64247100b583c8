// Booleans of sheets lying in one plane, each run with the direct road for subtractions that no tool
// edge enters and without it (OCCT's boolean alone): the bodies left must agree record for record
// (verdict, bodies, tags kept, faces and their loops, edges, vertices, areas), and the road must take
// exactly the subtractions it can judge surely.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Trsf.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "PlanarSheetShapes.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/PlanarSheetBoolean.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::planar_sheet_test {
namespace {

using planarsheettest::BCurveTop;
using planarsheettest::Disc;
using planarsheettest::Face;
using planarsheettest::Polygon;
using planarsheettest::Rectangle;
using planarsheettest::Sewn;

// The rectangle [x0, x1] x [0, h] with a half-disc notch of radius r about (xc, 0) in its lower side.
TopoDS_Wire Notched(double x0, double x1, double h, double xc, double r) {
  BRepBuilderAPI_MakeWire w;
  w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(x0, 0, 0), gp_Pnt(xc - r, 0, 0)).Edge());
  w.Add(BRepBuilderAPI_MakeEdge(
            GC_MakeArcOfCircle(gp_Pnt(xc - r, 0, 0), gp_Pnt(xc, r, 0), gp_Pnt(xc + r, 0, 0)).Value())
            .Edge());
  w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(xc + r, 0, 0), gp_Pnt(x1, 0, 0)).Edge());
  w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(x1, 0, 0), gp_Pnt(x1, h, 0)).Edge());
  w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(x1, h, 0), gp_Pnt(x0, h, 0)).Edge());
  w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(x0, h, 0), gp_Pnt(x0, 0, 0)).Edge());
  return w.Wire();
}

// The shape with every edge and vertex given the tolerance `tol` (the face keeps its own).
TopoDS_Shape Loose(const TopoDS_Shape& shape, double tol) {
  BRep_Builder b;
  for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next()) b.UpdateEdge(TopoDS::Edge(ex.Current()), tol);
  for (TopExp_Explorer ex(shape, TopAbs_VERTEX); ex.More(); ex.Next())
    b.UpdateVertex(TopoDS::Vertex(ex.Current()), tol);
  return shape;
}

PK_BODY_t Sheet(const TopoDS_Shape& shape) {
  bridge::FromShapeOptions options;
  store::Tag body = 0;
  EXPECT_TRUE(bridge::ShapeToBody(bridgetest::Session(), shape, options, body).ok());
  return body;
}

// The body in full: whether it is the target (its tag kept), its faces each named by its place among
// the target's faces before the boolean (its tag kept) or "*" (a new face), with its sense, its loops'
// fins (edges by place) and its area; then its vertices and edges.
std::string Records(PK_BODY_t body, const store::TagList& target_faces, PK_BODY_t target) {
  const store::Session& s = bridgetest::Session();
  const store::Body* b = s.Get<store::Body>(body);
  if (!b) return "(no body)\n";
  std::string out = body == target ? "body target\n" : "body new\n";
  for (store::Tag f : b->faces) {
    const auto at = std::find(target_faces.begin(), target_faces.end(), f);
    out += at == target_faces.end() ? "f*" : "f" + std::to_string(at - target_faces.begin());
    out += bridgetest::FaceRecord(s, f, b->edges) + "\n";
  }
  return out + bridgetest::BodyRecords(body);
}

struct Fixture {
  const char* name;
  std::function<TopoDS_Shape()> target;
  std::vector<std::function<TopoDS_Shape()>> tools;
  PK_boolean_function_t function;
  // What the direct road must make of it: nothing (the boolean decides), or the verdict it gives.
  int road;
};

constexpr int kBoolean = 0;
constexpr int kEmpty = PK_boolean_result_empty_c;
constexpr int kUnchanged = PK_boolean_result_unchanged_c;

std::function<TopoDS_Shape()> Rect(double x0, double y0, double x1, double y1) {
  return [=] { return Face(Rectangle(x0, y0, x1, y1)); };
}

const std::vector<Fixture>& Fixtures() {
  static const std::vector<Fixture> fixtures = {
      {"overlapping rectangles united", Rect(0, 0, 40, 40), {Rect(25, 10, 60, 30)}, PK_boolean_unite_c, kBoolean},
      {"overlapping rectangles, the second taken from the first", Rect(0, 0, 40, 40), {Rect(25, 10, 60, 30)},
       PK_boolean_subtract_c, kBoolean},
      {"overlapping rectangles, the first taken from the second", Rect(25, 10, 60, 30), {Rect(0, 0, 40, 40)},
       PK_boolean_subtract_c, kBoolean},
      {"a rectangle united with one inside it", Rect(0, 0, 40, 40), {Rect(10, 10, 30, 30)}, PK_boolean_unite_c,
       kBoolean},
      {"a rectangle taken from one around it", Rect(10, 10, 30, 30), {Rect(0, 0, 40, 40)}, PK_boolean_subtract_c,
       kEmpty},
      {"a rectangle less one inside it, leaving a hole", Rect(0, 0, 40, 40), {Rect(10, 10, 30, 30)},
       PK_boolean_subtract_c, kBoolean},
      {"a rectangle less itself", Rect(0, 0, 40, 20), {Rect(0, 0, 40, 20)}, PK_boolean_subtract_c, kEmpty},
      {"rectangles touching along an edge united", Rect(0, 0, 10, 10), {Rect(10, 0, 20, 10)}, PK_boolean_unite_c,
       kBoolean},
      {"rectangles touching along an edge subtracted", Rect(0, 0, 10, 10), {Rect(10, 0, 20, 10)},
       PK_boolean_subtract_c, kUnchanged},
      {"rectangles touching along part of an edge subtracted", Rect(0, 0, 10, 10), {Rect(10, 5, 20, 15)},
       PK_boolean_subtract_c, kUnchanged},
      {"rectangles touching at a vertex united", Rect(0, 0, 10, 10), {Rect(10, 10, 20, 20)}, PK_boolean_unite_c,
       kBoolean},
      {"rectangles touching at a vertex subtracted", Rect(0, 0, 10, 10), {Rect(10, 10, 20, 20)},
       PK_boolean_subtract_c, kUnchanged},
      {"a rectangle's corner touching another's side subtracted", Rect(0, 0, 10, 10),
       {[] { return Face(Polygon({gp_Pnt(10, 5, 0), gp_Pnt(20, 0, 0), gp_Pnt(20, 10, 0)})); }},
       PK_boolean_subtract_c, kUnchanged},
      {"disjoint rectangles subtracted", Rect(0, 0, 10, 10), {Rect(20, 20, 30, 30)}, PK_boolean_subtract_c,
       kBoolean},
      {"a disc and a square whose boxes overlap, apart, subtracted", [] { return Face(Disc(0, 0, 10)); },
       {Rect(8, 8, 20, 20)}, PK_boolean_subtract_c, kUnchanged},
      {"a disc and a square crossing united", Rect(0, 0, 20, 20), {[] { return Face(Disc(20, 10, 6)); }},
       PK_boolean_unite_c, kBoolean},
      {"a disc and a square crossing subtracted", Rect(0, 0, 20, 20), {[] { return Face(Disc(20, 10, 6)); }},
       PK_boolean_subtract_c, kBoolean},
      {"a square less a disc inside it", Rect(0, 0, 20, 20), {[] { return Face(Disc(10, 10, 6)); }},
       PK_boolean_subtract_c, kBoolean},
      {"a disc less a square around it", [] { return Face(Disc(10, 10, 6)); }, {Rect(0, 0, 20, 20)},
       PK_boolean_subtract_c, kEmpty},
      {"a disc less the disc of its own circle, clockwise on a plane facing down",
       [] { return Face(Disc(10, 10, 6)); }, {[] { return Face(Disc(10, 10, 6, true), {}, false, true); }},
       PK_boolean_subtract_c, kEmpty},
      {"a disc less a square touching it from outside", [] { return Face(Disc(10, 10, 6)); }, {Rect(16, 0, 30, 20)},
       PK_boolean_subtract_c, kUnchanged},
      {"a notched rectangle less the disc of its notch", [] { return Face(Notched(0, 40, 20, 20, 5)); },
       {[] { return Face(Disc(20, 0, 5)); }}, PK_boolean_subtract_c, kUnchanged},
      {"a notched rectangle united with the disc of its notch", [] { return Face(Notched(0, 40, 20, 20, 5)); },
       {[] { return Face(Disc(20, 0, 5)); }}, PK_boolean_unite_c, kBoolean},
      {"a notched rectangle less a rectangle over it", [] { return Face(Notched(0, 40, 20, 20, 5)); },
       {Rect(-5, -10, 45, 20)}, PK_boolean_subtract_c, kEmpty},
      {"a notched rectangle less a disc across the notch", [] { return Face(Notched(0, 40, 20, 20, 5)); },
       {[] { return Face(Disc(24, 3, 3)); }}, PK_boolean_subtract_c, kBoolean},
      {"a square with a hole less a square in the hole", [] { return Face(Rectangle(0, 0, 40, 40), {Rectangle(10, 10, 30, 30)}); },
       {Rect(10, 10, 30, 20)}, PK_boolean_subtract_c, kUnchanged},
      {"a rectangle united with several tools at once", Rect(0, 0, 40, 40),
       {Rect(30, 10, 50, 20), Rect(-10, 10, 5, 30), [] { return Face(Disc(20, 40, 5)); }}, PK_boolean_unite_c,
       kBoolean},
      {"a rectangle less several tools, each outside it", Rect(0, 0, 40, 20),
       {Rect(40, 0, 50, 20), Rect(-10, 20, 50, 30), [] { return Face(Disc(20, -5, 5)); }}, PK_boolean_subtract_c,
       kUnchanged},
      // The tools' common edge runs through the target: the road leaves it to the boolean although the
      // tools cover it together.
      {"a rectangle less two tools covering it together", Rect(0, 0, 20, 10),
       {Rect(-1, -1, 10, 11), Rect(10, -1, 21, 11)}, PK_boolean_subtract_c, kBoolean},
      // One tool of two faces sewn along an edge across the target: that edge lies inside the tool.
      {"a rectangle less a sheet of two faces over it, their common edge across it", Rect(0, 0, 20, 10),
       {[] { return Sewn({Face(Rectangle(-1, -1, 10, 11)), Face(Rectangle(10, -1, 21, 11))}); }},
       PK_boolean_subtract_c, kEmpty},
      {"a rectangle less a sheet of two faces, one over part of it", Rect(0, 0, 20, 10),
       {[] { return Sewn({Face(Rectangle(-1, -1, 10, 11)), Face(Rectangle(-1, 11, 10, 20))}); }},
       PK_boolean_subtract_c, kBoolean},
      {"a rectangle less one along part of its side", Rect(0, 0, 40, 20), {Rect(10, 20, 30, 35)},
       PK_boolean_subtract_c, kUnchanged},
      {"a rectangle less one across its full height", Rect(0, 0, 40, 20), {Rect(10, 0, 30, 20)},
       PK_boolean_subtract_c, kBoolean},
      {"a rectangle less one over its full height and more", Rect(0, 0, 40, 20), {Rect(-5, 0, 45, 20)},
       PK_boolean_subtract_c, kEmpty},
      // Two faces, the tool covering one: a point of the first face alone would say nothing is left.
      {"a sheet of two faces less a rectangle over one of them",
       [] { return Sewn({Face(Rectangle(0, 0, 10, 10)), Face(Rectangle(10, 0, 20, 10))}); },
       {Rect(-1, -1, 10, 11)}, PK_boolean_subtract_c, kBoolean},
      {"a sheet of two faces less a rectangle over both",
       [] { return Sewn({Face(Rectangle(0, 0, 10, 10)), Face(Rectangle(10, 0, 20, 10))}); },
       {Rect(-1, -1, 21, 11)}, PK_boolean_subtract_c, kEmpty},
      // Within the tolerance of the target's side, the tool touches it; a little farther, it is too
      // near to tell and the boolean decides.
      {"rectangles within the tolerance of one another subtracted", Rect(0, 0, 10, 10),
       {Rect(10 + 5e-8, 0, 20, 10)}, PK_boolean_subtract_c, kUnchanged},
      {"rectangles just beyond the tolerance of one another subtracted", Rect(0, 0, 10, 10),
       {Rect(10 + 5e-7, 0, 20, 10)}, PK_boolean_subtract_c, kBoolean},
      {"a rectangle less one reaching just beyond the tolerance into it", Rect(0, 0, 10, 10),
       {Rect(10 - 5e-7, 0, 20, 10)}, PK_boolean_subtract_c, kBoolean},
      {"a rectangle less one of a large tolerance reaching a little into it", Rect(0, 0, 10, 10),
       {[] { return Loose(Face(Rectangle(10 - 1e-5, 0, 20, 10)), 2e-5); }}, PK_boolean_subtract_c, kBoolean},
      {"a disc nearly tangent to a rectangle's side subtracted", Rect(0, 0, 20, 10),
       {[] { return Face(Disc(10, 15 + 5e-7, 5)); }}, PK_boolean_subtract_c, kBoolean},
      {"a rectangle less a B-curve sheet around it", Rect(0, 0, 10, 10), {[] { return Face(BCurveTop(-5, -5, 15, 15, 3)); }},
       PK_boolean_subtract_c, kBoolean},
      {"B-surface copies of a rectangle less one around it",
       [] { return Face(Rectangle(10, 10, 30, 30), {}, true); }, {[] { return Face(Rectangle(0, 0, 40, 40), {}, true); }},
       PK_boolean_subtract_c, kBoolean},
  };
  return fixtures;
}

// The fixture's bodies made afresh and combined, with the road on or off (or on and checked against
// the boolean), and OCCT's boolean with or without its gluing option for sheets in one plane; what
// the boolean left.
std::string Combine(const Fixture& fx, bool road, long& taken, bool verify = false, bool glue = true) {
  bridgetest::Session();
  bool &on = ops::PlanarSheetBooleans(), &check = ops::PlanarSheetBooleanVerify(), &glued = ops::PlanarSheetGlue(),
       &unions = ops::PlanarSheetUnions(), &subtractions = ops::PlanarSheetSubtractions();
  const bool was = on, checked = check, was_glued = glued, was_unions = unions, was_subtractions = subtractions;
  on = road;
  // Unions and subtractions of such sheets are OCCT's boolean's here, with or without the road: those
  // computed in the plane give the same region in another order (OpsPlanarSheetUnionTest,
  // OpsPlanarSheetSubtractionTest).
  unions = false;
  subtractions = false;
  check = verify;
  glued = glue;
  const PK_BODY_t target = Sheet(fx.target());
  std::vector<PK_BODY_t> tools;
  for (const auto& t : fx.tools) tools.push_back(Sheet(t()));
  const store::TagList target_faces = bridgetest::Session().Get<store::Body>(target)->faces;
  PK_BODY_boolean_o_t o;
  PK_BODY_boolean_o_m(o);
  o.function = fx.function;
  PK_boolean_r_t r{};
  const long before = ops::PlanarSheetBooleansRun();
  const PK_ERROR_code_t e =
      PK_BODY_boolean_2(target, static_cast<int>(tools.size()), tools.data(), &o, nullptr, &r);
  taken = ops::PlanarSheetBooleansRun() - before;
  on = was;
  check = checked;
  glued = was_glued;
  unions = was_unions;
  subtractions = was_subtractions;
  std::string out = "boolean " + std::to_string(e) + " result " + std::to_string(r.result) + " bodies " +
                    std::to_string(r.n_bodies) + "\n";
  for (int i = 0; i < r.n_bodies; ++i) out += Records(r.bodies[i], target_faces, target);
  // The tools are used up, and the target too when nothing is left.
  const store::Session& s = bridgetest::Session();
  for (PK_BODY_t t : tools) out += s.Get<store::Body>(t) ? "tool left\n" : "";
  if (!s.Get<store::Body>(target)) out += "target gone\n";
  for (int i = 0; i < r.n_bodies; ++i) PK_ENTITY_delete(1, &r.bodies[i]);
  PK_boolean_r_f(&r);
  return out;
}

TEST(OpsPlanarSheetBoolean, BothRoadsLeaveTheSameBodies) {
  for (const Fixture& fx : Fixtures()) {
    SCOPED_TRACE(fx.name);
    long taken = 0, taken_off = 0;
    const std::string direct = Combine(fx, true, taken);
    const std::string occt = Combine(fx, false, taken_off, false, false);
    EXPECT_EQ(taken_off, 0);
    EXPECT_EQ(taken, fx.road == kBoolean ? 0 : 1);
    EXPECT_EQ(direct, occt);
    // OCCT's boolean with its gluing option, where the sheets lie in one plane, leaves the same.
    EXPECT_EQ(Combine(fx, false, taken_off, false, true), occt);
    // Checked against the boolean, the road still decides, and the boolean's bodies are kept.
    long taken_checked = 0;
    EXPECT_EQ(Combine(fx, true, taken_checked, true), occt);
    EXPECT_EQ(taken_checked, taken);
    ASSERT_EQ(direct.compare(0, 10, "boolean 0 "), 0) << direct;
    if (fx.road != kBoolean) {
      EXPECT_EQ(direct.compare(0, 17 + std::to_string(fx.road).size(),
                               "boolean 0 result " + std::to_string(fx.road)),
                0)
          << direct;
    }
  }
}

// The gluing option is taken for sheets on one plane only: faces on planes facing either way and
// apart by no more than the tolerance, never a plane tilted or farther off, nor a B-surface lying in
// the plane.
TEST(OpsPlanarSheetBoolean, SheetsInOnePlaneTakeTheGluingOption) {
  const auto lifted = [](const TopoDS_Shape& shape, double dz) {
    gp_Trsf t;
    t.SetTranslation(gp_Vec(0, 0, dz));
    return shape.Moved(TopLoc_Location(t));
  };
  const auto tilted = [](const TopoDS_Shape& shape, double angle) {
    gp_Trsf t;
    t.SetRotation(gp::OX(), angle);
    return shape.Moved(TopLoc_Location(t));
  };
  const TopoDS_Shape square = Face(Rectangle(0, 0, 10, 10));
  const struct {
    const char* name;
    TopoDS_Shape tool;
    bool one_plane;
  } cases[] = {
      {"a tool on the target's plane", Face(Rectangle(5, 5, 20, 20)), true},
      {"a tool on the plane facing down", Face(Rectangle(5, 5, 20, 20), {}, false, true), true},
      {"a tool of two faces on the plane", Sewn({Face(Rectangle(0, 10, 10, 20)), Face(Rectangle(10, 10, 20, 20))}),
       true},
      {"a tool within the tolerance of the plane", lifted(Face(Rectangle(5, 5, 20, 20)), 5e-8), true},
      {"a tool on a plane beyond the tolerance", lifted(Face(Rectangle(5, 5, 20, 20)), 5e-7), false},
      {"a tool on a plane tilted a little", tilted(Face(Rectangle(5, 5, 20, 20)), 1e-9), false},
      {"a tool on a B-surface in the plane", Face(Rectangle(5, 5, 20, 20), {}, true), false},
  };
  for (const auto& c : cases) {
    TopTools_ListOfShape tools;
    tools.Append(c.tool);
    EXPECT_EQ(ops::SheetsInOnePlane(square, tools), c.one_plane) << c.name;
    // The other way round too, and with a second tool on the plane.
    TopTools_ListOfShape square_tool;
    square_tool.Append(square);
    EXPECT_EQ(ops::SheetsInOnePlane(c.tool, square_tool), c.one_plane) << c.name;
    tools.Prepend(Face(Rectangle(30, 0, 40, 10)));
    EXPECT_EQ(ops::SheetsInOnePlane(square, tools), c.one_plane) << c.name;
  }
}

// The faces of a target against the tools, one side a face: the two-face sheet half covered has its
// faces on both sides, so no single point of it can stand for the subtraction.
TEST(OpsPlanarSheetBoolean, EachTargetFaceIsJudgedOnItsOwn) {
  const TopoDS_Shape two = Sewn({Face(Rectangle(0, 0, 10, 10)), Face(Rectangle(10, 0, 20, 10))});
  auto sides = [&](const TopoDS_Shape& tool) {
    TopTools_ListOfShape tools;
    tools.Append(tool);
    return ops::PlanarFacesAgainstTools(two, tools);
  };
  EXPECT_EQ(sides(Face(Rectangle(-1, -1, 10, 11))), (std::vector<int>{1, -1}));
  EXPECT_EQ(sides(Face(Rectangle(10, -1, 21, 11))), (std::vector<int>{-1, 1}));
  EXPECT_EQ(sides(Face(Rectangle(-1, -1, 21, 11))), (std::vector<int>{1, 1}));
  EXPECT_EQ(sides(Face(Rectangle(30, 0, 40, 10))), (std::vector<int>{-1, -1}));
  // A tool edge through either face: no answer.
  EXPECT_EQ(sides(Face(Rectangle(5, -1, 15, 11))), std::vector<int>{});
  TopTools_ListOfShape tools;
  tools.Append(Face(Rectangle(-1, -1, 10, 11)));
  EXPECT_EQ(ops::PlanarSubtractionWithoutCrossing(two, tools), ops::PlanarSubtraction::Undecided);
  // The boolean keeps the second face, tag and all: a verdict drawn from the first face's point
  // (nothing left) would have lost it.
  const PK_BODY_t target = Sheet(two), tool = Sheet(tools.First());
  const store::TagList faces = bridgetest::Session().Get<store::Body>(target)->faces;
  PK_BODY_boolean_o_t o;
  PK_BODY_boolean_o_m(o);
  o.function = PK_boolean_subtract_c;
  PK_boolean_r_t r{};
  ASSERT_EQ(PK_BODY_boolean_2(target, 1, &tool, &o, nullptr, &r), PK_ERROR_no_errors);
  EXPECT_EQ(r.result, PK_boolean_result_success_c);
  ASSERT_EQ(r.n_bodies, 1);
  EXPECT_EQ(r.bodies[0], target);
  EXPECT_EQ(bridgetest::Session().Get<store::Body>(target)->faces, store::TagList{faces[1]});
  PK_ENTITY_delete(1, &r.bodies[0]);
  PK_boolean_r_f(&r);
}

}  // namespace
}  // namespace kivu::pk::planar_sheet_test
