// Sheets lying in one plane, imprinted on one another and combined by booleans: with the p-curves on
// the planes left to OCCT instead of the intersection stage, the bodies come out as they do with the
// stage's own, vertex for vertex and edge for edge (positions, tolerances, curves, fins, faces and
// their areas). The B-surface copies of the same sheets keep the stage's p-curves, and come out as
// they always did.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GProp_GProps.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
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
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/geometry/Point.h"
#include "pk/ops/ImprintPaths.h"
#include "pk/ops/PlanarFuse.h"
#include "pk/ops/PlanarSheetBoolean.h"
#include "pk/store/PartOps.h"

namespace kivu::pk {
namespace {

TopoDS_Wire Rectangle(double x0, double y0, double x1, double y1) {
  return BRepBuilderAPI_MakePolygon(gp_Pnt(x0, y0, 0), gp_Pnt(x1, y0, 0), gp_Pnt(x1, y1, 0), gp_Pnt(x0, y1, 0), true)
      .Wire();
}

TopoDS_Wire Disc(double x, double y, double r) {
  const gp_Circ c(gp_Ax2(gp_Pnt(x, y, 0), gp::DZ()), r);
  return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(c).Edge()).Wire();
}

// From (x0, 0) to (x1, 0) along a circular arc bulging down by `bulge`, up the right side, back
// along a B-curve through three points above, and down the left side.
TopoDS_Wire ArcsAndBCurve(double x0, double x1, double bulge, double top) {
  const double mid = 0.5 * (x0 + x1);
  BRepBuilderAPI_MakeWire w;
  w.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(gp_Pnt(x0, 0, 0), gp_Pnt(mid, -bulge, 0), gp_Pnt(x1, 0, 0)).Value())
            .Edge());
  w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(x1, 0, 0), gp_Pnt(x1, top, 0)).Edge());
  TColgp_Array1OfPnt poles(1, 4);
  poles(1) = gp_Pnt(x1, top, 0);
  poles(2) = gp_Pnt(mid + 0.2 * (x1 - x0), top + 6, 0);
  poles(3) = gp_Pnt(mid - 0.3 * (x1 - x0), top - 3, 0);
  poles(4) = gp_Pnt(x0, top, 0);
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = 0;
  knots(2) = 1;
  TColStd_Array1OfInteger mults(1, 2);
  mults(1) = mults(2) = 4;
  w.Add(BRepBuilderAPI_MakeEdge(Handle(Geom_BSplineCurve)(new Geom_BSplineCurve(poles, knots, mults, 3))).Edge());
  w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(x0, top, 0), gp_Pnt(x0, 0, 0)).Edge());
  return w.Wire();
}

// From `a` along a line to `b`, and back to `a` by the curves through the points of `back` (a
// circular arc through each pair's first point to its second, the last arc ending at `a`, when
// `arcs`; else one B-curve on them as poles).
TopoDS_Wire Cap(const gp_Pnt& a, const gp_Pnt& b, const std::vector<gp_Pnt>& back, bool arcs) {
  BRepBuilderAPI_MakeWire w;
  w.Add(BRepBuilderAPI_MakeEdge(a, b).Edge());
  if (arcs) {
    gp_Pnt from = b;
    for (size_t i = 0; i < back.size(); i += 2) {
      const gp_Pnt to = i + 1 < back.size() ? back[i + 1] : a;
      w.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(from, back[i], to).Value()).Edge());
      from = to;
    }
    if (!from.IsEqual(a, 1e-12)) w.Add(BRepBuilderAPI_MakeEdge(from, a).Edge());
  } else {
    TColgp_Array1OfPnt poles(1, static_cast<int>(back.size()) + 2);
    poles(1) = b;
    for (size_t i = 0; i < back.size(); ++i) poles(static_cast<int>(i) + 2) = back[i];
    poles(poles.Upper()) = a;
    const int degree = std::min(3, poles.Upper() - 1);
    TColStd_Array1OfReal knots(1, poles.Upper() - degree + 1);
    TColStd_Array1OfInteger mults(1, knots.Upper());
    for (int i = 1; i <= knots.Upper(); ++i) {
      knots(i) = i - 1;
      mults(i) = i == 1 || i == knots.Upper() ? degree + 1 : 1;
    }
    w.Add(
        BRepBuilderAPI_MakeEdge(Handle(Geom_BSplineCurve)(new Geom_BSplineCurve(poles, knots, mults, degree))).Edge());
  }
  return w.Wire();
}

// A one-face sheet on z = 0 bounded by `outer` with holes, as a face on a plane or its B-surface copy.
TopoDS_Face Face(const TopoDS_Wire& outer, const std::vector<TopoDS_Wire>& holes, bool nurbs) {
  BRepBuilderAPI_MakeFace mk(gp_Pln(gp::Origin(), gp::DZ()), outer, true);
  for (const TopoDS_Wire& h : holes) mk.Add(TopoDS::Wire(h.Reversed()));
  TopoDS_Shape face = mk.Face();
  if (nurbs) face = BRepBuilderAPI_NurbsConvert(face, true).Shape();
  return TopoDS::Face(face);
}

PK_BODY_t Sheet(const TopoDS_Wire& outer, const std::vector<TopoDS_Wire>& holes, bool nurbs) {
  bridge::FromShapeOptions options;
  store::Tag body = 0;
  EXPECT_TRUE(bridge::ShapeToBody(bridgetest::Session(), Face(outer, holes, nurbs), options, body).ok());
  return body;
}

// The body in full, each entity named by its place in the body: its vertices and edges
// (bridgetest::BodyRecords), then its faces (sense, loops with their fins' edges and senses, area).
std::string Records(PK_BODY_t body) {
  const store::Session& s = bridgetest::Session();
  const store::Body* b = s.Get<store::Body>(body);
  if (!b) return "(no body)\n";
  std::string out = bridgetest::BodyRecords(body);
  for (store::Tag f : b->faces) out += "f" + bridgetest::FaceRecord(s, f, b->edges) + "\n";
  return out;
}

// The target's faces imprinted with all of the tool's (the target alone changed), as the silhouette
// projections imprint each face's sheet on the growing projection sheet.
std::string ImprintFaces(PK_BODY_t target, PK_BODY_t tool) {
  int na = 0, nb = 0;
  PK_FACE_t *fa = nullptr, *fb = nullptr;
  PK_BODY_ask_faces(target, &na, &fa);
  PK_BODY_ask_faces(tool, &nb, &fb);
  PK_imprint_o_t o;
  PK_imprint_o_m(o);
  o.imprint_tool = PK_LOGICAL_false;
  PK_imprint_r_t r{};
  const PK_ERROR_code_t e = PK_FACE_imprint_faces(na, fa, nb, fb, &o, &r);
  PK_MEMORY_free(fa);
  PK_MEMORY_free(fb);
  const std::string out = "imprint " + std::to_string(e) + " new edges " + std::to_string(r.n_target_edges) +
                          " faces " + std::to_string(r.n_target_faces) + "\n";
  PK_imprint_r_f(&r);
  return out;
}

// The target with the tool united or subtracted; the bodies the boolean leaves, each in full.
std::string Combine(PK_BODY_t target, PK_BODY_t tool, PK_boolean_function_t function) {
  PK_BODY_boolean_o_t o;
  PK_BODY_boolean_o_m(o);
  o.function = function;
  PK_boolean_r_t r{};
  const PK_ERROR_code_t e = PK_BODY_boolean_2(target, 1, &tool, &o, nullptr, &r);
  std::string out = "boolean " + std::to_string(e) + " result " + std::to_string(r.result) + " bodies " +
                    std::to_string(r.n_bodies) + "\n";
  for (int i = 0; i < r.n_bodies; ++i) out += Records(r.bodies[i]);
  PK_boolean_r_f(&r);
  return out;
}

struct Scenario {
  const char* name;
  // Makes the sheets (on planes, or their B-surface copies) and runs the operations on them,
  // describing what came out.
  std::function<std::string(bool nurbs)> run;
};

const std::vector<Scenario>& Scenarios() {
  static const std::vector<Scenario> scenarios = {
      // Tools imprinted on a coplanar sheet: only their edges lying in the sheet count, so each
      // reaches the sheet's boundary from inside.
      {"two overlapping squares imprinted",
       [](bool nurbs) {
         const PK_BODY_t a = Sheet(Rectangle(0, 0, 40, 40), {}, nurbs);
         const PK_BODY_t b = Sheet(Rectangle(10, 0, 30, 40), {}, nurbs);
         return ImprintFaces(a, b) + Records(a);
       }},
      {"two overlapping squares united",
       [](bool nurbs) {
         return Combine(Sheet(Rectangle(0, 0, 40, 40), {}, nurbs), Sheet(Rectangle(25, 10, 60, 30), {}, nurbs),
                        PK_boolean_unite_c);
       }},
      {"two overlapping squares subtracted",
       [](bool nurbs) {
         return Combine(Sheet(Rectangle(0, 0, 40, 40), {}, nurbs), Sheet(Rectangle(25, 10, 60, 30), {}, nurbs),
                        PK_boolean_subtract_c);
       }},
      {"a square with a hole imprinted with a disc across the hole's edge",
       [](bool nurbs) {
         // The part of the disc on the sheet: the hole's edge from (35, 20) to (35, 30), and an arc
         // round it.
         const PK_BODY_t a = Sheet(Rectangle(0, 0, 50, 50), {Rectangle(15, 15, 35, 35)}, nurbs);
         const PK_BODY_t b = Sheet(Cap(gp_Pnt(35, 20, 0), gp_Pnt(35, 30, 0), {gp_Pnt(43, 25, 0)}, true), {}, nurbs);
         return ImprintFaces(a, b) + Records(a);
       }},
      {"a square with a hole united with a disc across it",
       [](bool nurbs) {
         return Combine(Sheet(Rectangle(0, 0, 50, 50), {Rectangle(15, 15, 35, 35)}, nurbs),
                        Sheet(Disc(35, 25, 8), {}, nurbs), PK_boolean_unite_c);
       }},
      {"a square with a hole less a disc across it",
       [](bool nurbs) {
         return Combine(Sheet(Rectangle(0, 0, 50, 50), {Rectangle(15, 15, 35, 35)}, nurbs),
                        Sheet(Disc(35, 25, 8), {}, nurbs), PK_boolean_subtract_c);
       }},
      {"arcs from a square's edge imprinted",
       [](bool nurbs) {
         const PK_BODY_t a = Sheet(Rectangle(0, 0, 40, 40), {}, nurbs);
         const PK_BODY_t b = Sheet(
             Cap(gp_Pnt(40, 10, 0), gp_Pnt(40, 30, 0), {gp_Pnt(30, 33, 0), gp_Pnt(22, 24, 0), gp_Pnt(25, 12, 0)}, true),
             {}, nurbs);
         return ImprintFaces(a, b) + Records(a);
       }},
      {"a B-curve from a square's edge imprinted",
       [](bool nurbs) {
         const PK_BODY_t a = Sheet(Rectangle(0, 0, 40, 40), {}, nurbs);
         const PK_BODY_t b = Sheet(
             Cap(gp_Pnt(40, 10, 0), gp_Pnt(40, 30, 0), {gp_Pnt(30, 36, 0), gp_Pnt(15, 20, 0), gp_Pnt(30, 4, 0)}, false),
             {}, nurbs);
         return ImprintFaces(a, b) + Records(a);
       }},
      {"arcs and a B-curve across a square's edge united",
       [](bool nurbs) {
         return Combine(Sheet(Rectangle(0, 0, 40, 40), {}, nurbs), Sheet(ArcsAndBCurve(20, 55, 6, 25), {}, nurbs),
                        PK_boolean_unite_c);
       }},
      {"a sheet imprinted many times",
       [](bool nurbs) {
         const PK_BODY_t a = Sheet(Rectangle(0, 0, 100, 30), {}, nurbs);
         std::string out;
         // Each tool overlaps the one before: rectangles up from the strip's lower edge, and every
         // third an arc down from its upper edge.
         for (int i = 0; i < 8; ++i) {
           const double x = 5 + 11.0 * i;
           const PK_BODY_t b =
               i % 3 == 2
                   ? Sheet(Cap(gp_Pnt(x + 14, 30, 0), gp_Pnt(x - 4, 30, 0), {gp_Pnt(x + 5, 12, 0)}, true), {}, nurbs)
                   : Sheet(Rectangle(x, 0, x + 16, 18 + i), {}, nurbs);
           out += ImprintFaces(a, b);
           PK_ENTITY_delete(1, &b);
         }
         return out + Records(a);
       }},
  };
  return scenarios;
}

// Runs the scenario with the p-curves on planes left to OCCT or made by the intersection stage, the
// imprints' direct roads on or off (off, every imprint goes to the splitter). Unions and subtractions
// of sheets in one plane go to OCCT's boolean here, not to those computed in the plane.
std::string RunWith(const Scenario& sc, bool nurbs, bool leave, bool direct) {
  bridgetest::Session();
  bool &on = ops::PlanarFusesLeavePCurves(), &roads = ops::ImprintDirectPaths(), &unions = ops::PlanarSheetUnions(),
       &subtractions = ops::PlanarSheetSubtractions();
  const bool was = on, roads_were = roads, unions_were = unions, subtractions_were = subtractions;
  on = leave;
  roads = direct;
  unions = false;
  subtractions = false;
  const std::string out = sc.run(nurbs);
  on = was;
  roads = roads_were;
  unions = unions_were;
  subtractions = subtractions_were;
  return out;
}

TEST(OpsPlanarFuse, CoplanarSheetsComeOutAsWithTheStagesPCurves) {
  for (const Scenario& sc : Scenarios())
    for (const bool nurbs : {false, true})
      for (const bool direct : {true, false}) {
        SCOPED_TRACE(std::string(sc.name) + (nurbs ? " (B-surface copy)" : "") + (direct ? "" : ", no direct roads"));
        const long before = ops::PlanarFusesRun();
        const std::string left = RunWith(sc, nurbs, true, direct);
        // The sheets on planes took the road without the stage's p-curves (the splitter's at least
        // when the direct roads are off), their B-surface copies not.
        if (nurbs || !direct) {
          EXPECT_EQ(ops::PlanarFusesRun() > before, !nurbs);
        }
        const long between = ops::PlanarFusesRun();
        const std::string made = RunWith(sc, nurbs, false, direct);
        EXPECT_EQ(ops::PlanarFusesRun(), between);
        EXPECT_EQ(left, made);
        // Every operation did something: no error, the target split by each imprint, each boolean a
        // success that changed the target.
        int operations = 0;
        for (size_t at = left.find("imprint "); at != std::string::npos;
             at = left.find("imprint ", at + 1), ++operations) {
          EXPECT_EQ(left.compare(at, 10, "imprint 0 "), 0) << left.substr(at, 40);
          EXPECT_NE(left.compare(at, 22, "imprint 0 new edges 0 "), 0) << left.substr(at, 40);
        }
        const std::string success = "boolean 0 result " + std::to_string(PK_boolean_result_success_c) + " ";
        for (size_t at = left.find("boolean "); at != std::string::npos;
             at = left.find("boolean ", at + 1), ++operations)
          EXPECT_EQ(left.compare(at, success.size(), success), 0) << left.substr(at, 40);
        EXPECT_GT(operations, 0);
        EXPECT_EQ(left.find("(no body)"), std::string::npos);
      }
}

// The shape-level check on OCCT's own operations: the splitter and the union of coplanar faces give
// the same result shape with the stage's p-curves left out, vertex for vertex (points and
// tolerances) and edge for edge (tolerances and ranges), with the same face areas; and only faces on
// OCCT planes are told to leave them out.
struct ShapeFacts {
  std::vector<std::string> vertices, edges, faces;
};

ShapeFacts Facts(const TopoDS_Shape& shape) {
  ShapeFacts f;
  char buf[200];
  TopTools_IndexedMapOfShape vs, es, fs;
  TopExp::MapShapes(shape, TopAbs_VERTEX, vs);
  TopExp::MapShapes(shape, TopAbs_EDGE, es);
  TopExp::MapShapes(shape, TopAbs_FACE, fs);
  for (int i = 1; i <= vs.Extent(); ++i) {
    const TopoDS_Vertex& v = TopoDS::Vertex(vs(i));
    const gp_Pnt p = BRep_Tool::Pnt(v);
    std::snprintf(buf, sizeof buf, "%.17g %.17g %.17g %.17g", p.X(), p.Y(), p.Z(), BRep_Tool::Tolerance(v));
    f.vertices.push_back(buf);
  }
  for (int i = 1; i <= es.Extent(); ++i) {
    const TopoDS_Edge& e = TopoDS::Edge(es(i));
    double a = 0, b = 0;
    BRep_Tool::Range(e, a, b);
    std::snprintf(buf, sizeof buf, "%.17g %.17g %.17g %d", BRep_Tool::Tolerance(e), a, b,
                  vs.FindIndex(TopExp::FirstVertex(e)));
    f.edges.push_back(buf);
  }
  for (int i = 1; i <= fs.Extent(); ++i) {
    GProp_GProps g;
    BRepGProp::SurfaceProperties(fs(i), g);
    std::snprintf(buf, sizeof buf, "%.12g", g.Mass());
    f.faces.push_back(buf);
  }
  return f;
}

void ExpectSameFacts(const ShapeFacts& a, const ShapeFacts& b) {
  EXPECT_EQ(a.vertices, b.vertices);
  EXPECT_EQ(a.edges, b.edges);
  EXPECT_EQ(a.faces, b.faces);
}

TEST(OpsPlanarFuse, OcctsSplitAndUnionOfCoplanarFacesAreTheSame) {
  struct FaceCase {
    const char* name;
    std::function<TopoDS_Face(bool)> target, tool;
  };
  const std::vector<FaceCase> cases = {
      {"two overlapping squares", [](bool n) { return Face(Rectangle(0, 0, 40, 40), {}, n); },
       [](bool n) { return Face(Rectangle(25, 10, 60, 30), {}, n); }},
      {"a square with a hole and a disc across it",
       [](bool n) { return Face(Rectangle(0, 0, 50, 50), {Rectangle(15, 15, 35, 35)}, n); },
       [](bool n) { return Face(Disc(35, 25, 8), {}, n); }},
      {"arcs and a B-curve", [](bool n) { return Face(Rectangle(0, 0, 40, 40), {}, n); },
       [](bool n) { return Face(ArcsAndBCurve(20, 55, 6, 25), {}, n); }},
  };
  for (const FaceCase& c : cases)
    for (const bool nurbs : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-surface copy)" : ""));
      EXPECT_EQ(ops::AllFacesOnPlanes(c.target(nurbs)), !nurbs);
      EXPECT_EQ(ops::AllFacesOnPlanes(c.tool(nurbs)), !nurbs);
      auto split = [&](bool leave) {
        ops::PlanarFuse<BRepAlgoAPI_Splitter> op;
        TopTools_ListOfShape args, tools;
        args.Append(c.target(nurbs));
        for (TopExp_Explorer ex(c.tool(nurbs), TopAbs_EDGE); ex.More(); ex.Next()) tools.Append(ex.Current());
        op.SetArguments(args);
        op.SetTools(tools);
        op.SetRunParallel(false);
        op.LeavePlanePCurves(leave && ops::AllFacesOnPlanes(c.target(nurbs)) && ops::AllFacesOnPlanes(c.tool(nurbs)));
        op.Build();
        EXPECT_TRUE(op.IsDone());
        return Facts(op.Shape());
      };
      auto unite = [&](bool leave) {
        ops::PlanarFuse<BRepAlgoAPI_Fuse> op;
        TopTools_ListOfShape args, tools;
        args.Append(c.target(nurbs));
        tools.Append(c.tool(nurbs));
        op.SetArguments(args);
        op.SetTools(tools);
        op.SetRunParallel(false);
        op.LeavePlanePCurves(leave && ops::AllFacesOnPlanes(c.target(nurbs)) && ops::AllFacesOnPlanes(c.tool(nurbs)));
        op.Build();
        EXPECT_TRUE(op.IsDone());
        return Facts(op.Shape());
      };
      const ShapeFacts split_left = split(true), split_made = split(false);
      EXPECT_GT(split_left.faces.size(), 1u);
      ExpectSameFacts(split_left, split_made);
      const ShapeFacts united_left = unite(true), united_made = unite(false);
      EXPECT_GT(united_left.faces.size(), 1u);
      ExpectSameFacts(united_left, united_made);
    }
}

TEST(OpsPlanarFuse, OnlyShapesWithFacesAllOnPlanesCount) {
  EXPECT_FALSE(ops::AllFacesOnPlanes(TopoDS_Shape()));
  EXPECT_FALSE(ops::AllFacesOnPlanes(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge()));
  EXPECT_TRUE(ops::AllFacesOnPlanes(Face(Rectangle(0, 0, 1, 1), {}, false)));
  EXPECT_FALSE(ops::AllFacesOnPlanes(Face(Rectangle(0, 0, 1, 1), {}, true)));
}

}  // namespace
}  // namespace kivu::pk
