// Outlines imprinted inside one face of a coplanar target: the direct road gives the faces, loops
// (each from the same first fin), fins, vertices and new edges the general-fuse splitter gives on the
// same shapes; shapes it cannot decide (touching or crossing the target's edges, holding a hole of
// the target, on a B-surface, with edges the store would join) go the splitter's way.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GC_MakeArcOfEllipse.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/geometry/Point.h"
#include "pk/ops/ImprintPaths.h"
#include "pk/store/PartOps.h"

namespace kivu::pk {
namespace {

using Pts = std::vector<gp_Pnt>;

TopoDS_Wire Polygon(const Pts& pts) {
  BRepBuilderAPI_MakePolygon mk;
  for (const gp_Pnt& p : pts) mk.Add(p);
  mk.Close();
  return mk.Wire();
}

// The rectangle from (x0, y0) to (x1, y1) in the plane z = 0 with its right side a B-curve bulging out
// by d, or a half ellipse of that width.
TopoDS_Wire Bulged(double x0, double y0, double x1, double y1, double d, bool ellipse) {
  const gp_Pnt a(x0, y0, 0), b(x1, y0, 0), c(x1, y1, 0), e(x0, y1, 0);
  TopoDS_Edge side;
  if (ellipse) {
    const double h = (y1 - y0) / 2.0;
    const gp_Elips el(gp_Ax2(gp_Pnt(x1, y0 + h, 0), gp::DZ(), gp::DY()), std::max(h, d), std::min(h, d));
    side = BRepBuilderAPI_MakeEdge(GC_MakeArcOfEllipse(el, b, c, true).Value()).Edge();
  } else {
    TColgp_Array1OfPnt poles(1, 4);
    poles(1) = b;
    poles(2) = gp_Pnt(x1 + d, y0 + (y1 - y0) / 3.0, 0);
    poles(3) = gp_Pnt(x1 + d, y0 + 2.0 * (y1 - y0) / 3.0, 0);
    poles(4) = c;
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0.0;
    knots(2) = 1.0;
    TColStd_Array1OfInteger mults(1, 2);
    mults(1) = mults(2) = 4;
    side = BRepBuilderAPI_MakeEdge(new Geom_BSplineCurve(poles, knots, mults, 3)).Edge();
  }
  BRepBuilderAPI_MakeWire mk;
  mk.Add(BRepBuilderAPI_MakeEdge(a, b).Edge());
  mk.Add(side);
  mk.Add(BRepBuilderAPI_MakeEdge(c, e).Edge());
  mk.Add(BRepBuilderAPI_MakeEdge(e, a).Edge());
  return mk.Wire();
}

// The circle about (x, y) of radius r in the plane z = 0.
TopoDS_Wire Circle(double x, double y, double r) {
  return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(x, y, 0), gp::DZ()), r)).Edge()).Wire();
}

// The obround from (x0, y0) to (x1, y0) with end arcs of radius r, in the plane z = 0.
TopoDS_Wire Obround(double x0, double x1, double y0, double r) {
  const gp_Pnt a(x0, y0 - r, 0), b(x1, y0 - r, 0), c(x1, y0 + r, 0), d(x0, y0 + r, 0);
  BRepBuilderAPI_MakeWire mk;
  mk.Add(BRepBuilderAPI_MakeEdge(a, b).Edge());
  mk.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(b, gp_Pnt(x1 + r, y0, 0), c).Value()).Edge());
  mk.Add(BRepBuilderAPI_MakeEdge(c, d).Edge());
  mk.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(d, gp_Pnt(x0 - r, y0, 0), a).Value()).Edge());
  return mk.Wire();
}

Pts Rect(double x0, double y0, double x1, double y1, bool clockwise = false) {
  Pts p{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  if (clockwise) std::reverse(p.begin(), p.end());
  return p;
}

// A one-face sheet on z = 0 (normal +z, or -z when `down`) bounded by `outer`, with holes.
PK_BODY_t Sheet(const TopoDS_Wire& outer, const std::vector<TopoDS_Wire>& holes, bool down, bool nurbs) {
  const gp_Pln plane(gp_Pnt(0, 0, 0), down ? -gp::DZ() : gp::DZ());
  BRepBuilderAPI_MakeFace mk(plane, outer, true);
  for (const TopoDS_Wire& h : holes) mk.Add(TopoDS::Wire(h.Reversed()));
  TopoDS_Shape shape = mk.Face();
  if (down) shape.Reverse();
  if (nurbs) shape = BRepBuilderAPI_NurbsConvert(shape, true).Shape();
  bridge::FromShapeOptions options;
  store::Tag body = 0;
  return bridge::ShapeToBody(bridgetest::Session(), shape, options, body).ok() ? body : 0;
}

std::string At(store::Tag v) {
  const store::Session& s = bridgetest::Session();
  if (!v) return "(none)";
  const auto p = s.Get<store::PointEnt>(s.Get<store::Vertex>(v)->point)->geom->Pvec();
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.6f %.6f %.6f)", p.x + 0.0, p.y + 0.0, p.z + 0.0);
  return buf;
}

// Edges by their ends, in order.
std::string DescribeEdges(int n, const PK_EDGE_t* edges) {
  const store::Session& s = bridgetest::Session();
  std::string out;
  for (int i = 0; i < n; ++i) {
    const store::Edge* e = s.Get<store::Edge>(edges[i]);
    out += e ? At(e->start) + ">" + At(e->end) + " " : "(not an edge) ";
  }
  return out;
}

// The body with its edges split at the points (each a point of one edge): edges in a row on one
// curve, as the import of a shape would have joined them.
PK_BODY_t SplitAt(PK_BODY_t body, const Pts& points) {
  for (const gp_Pnt& p : points) {
    PK_POINT_sf_t sf;
    sf.position = {{p.X(), p.Y(), p.Z()}};
    PK_POINT_t point = 0;
    EXPECT_EQ(PK_POINT_create(&sf, &point), PK_ERROR_no_errors);
    int n = 0;
    PK_EDGE_t* edges = nullptr;
    PK_BODY_ask_edges(body, &n, &edges);
    int split = 0;
    for (int i = 0; i < n && !split; ++i) {
      PK_VERTEX_t v = 0;
      PK_EDGE_t e = 0;
      split += PK_EDGE_imprint_point(edges[i], point, &v, &e) == PK_ERROR_no_errors;
    }
    PK_MEMORY_free(edges);
    EXPECT_EQ(split, 1) << p.X() << " " << p.Y();
  }
  return body;
}

// The body's faces in order, each with its sense, its loops, and each loop's fins in ring order from
// the loop's first fin, as their sense along the edge and the point they start at (rounded to 1e-6).
std::string Describe(PK_BODY_t body) {
  const store::Session& s = bridgetest::Session();
  std::string out;
  auto at = [](store::Tag v) { return At(v); };
  for (store::Tag f : s.Get<store::Body>(body)->faces) {
    const store::Face* face = s.Get<store::Face>(f);
    out += face->positive ? "face+" : "face-";
    for (store::Tag l : face->loops) {
      std::vector<std::string> starts;
      for (store::Tag fin : store::LoopFins(s, l)) {
        const store::Fin* fr = s.Get<store::Fin>(fin);
        const store::Edge* e = s.Get<store::Edge>(fr->edge);
        starts.push_back((fr->positive ? "+" : "-") + (e->start ? at(fr->positive ? e->start : e->end) : "ring"));
      }
      out += " [";
      for (const std::string& p : starts) out += p;
      out += "]";
    }
    out += "\n";
  }
  return out;
}

struct Imprinted {
  PK_ERROR_code_t error = 0;
  std::string target, tool, new_edges;
  int target_edges = 0, target_faces = 0, tool_edges = 0, tool_faces = 0;
  int faults = 0;
  bool made_directly = false;
};

Imprinted Imprint(const std::function<PK_BODY_t()>& target, const std::function<PK_BODY_t()>& tool, bool direct) {
  const bool was = ops::ImprintDirectPaths();
  ops::ImprintDirectPaths() = direct;
  const long made_before = ops::ImprintsMadeDirectly();
  const PK_BODY_t a = target(), b = tool();
  Imprinted r;
  EXPECT_NE(a, 0);
  EXPECT_NE(b, 0);
  int na = 0, nb = 0;
  PK_FACE_t *fa = nullptr, *fb = nullptr;
  PK_BODY_ask_faces(a, &na, &fa);
  PK_BODY_ask_faces(b, &nb, &fb);
  PK_imprint_o_t o;
  PK_imprint_o_m(o);
  o.imprint_tool = PK_LOGICAL_true;
  PK_imprint_r_t res{};
  r.error = PK_FACE_imprint_faces(na, fa, nb, fb, &o, &res);
  r.made_directly = ops::ImprintsMadeDirectly() > made_before;
  PK_MEMORY_free(fa);
  PK_MEMORY_free(fb);
  r.target = Describe(a);
  r.tool = Describe(b);
  r.new_edges = DescribeEdges(res.n_target_edges, res.target_edges);
  r.target_edges = res.n_target_edges;
  r.target_faces = res.n_target_faces;
  r.tool_edges = res.n_tool_edges;
  r.tool_faces = res.n_tool_faces;
  PK_imprint_r_f(&res);
  int n_faults = 0;
  PK_check_fault_t* faults = nullptr;
  if (PK_BODY_check(a, nullptr, &n_faults, &faults) == PK_ERROR_no_errors) r.faults = n_faults;
  PK_MEMORY_free(faults);
  ops::ImprintDirectPaths() = was;
  return r;
}

struct Case {
  const char* name;
  std::function<PK_BODY_t(bool)> target, tool;
  bool direct;  // taken by the direct road on a plane target
};

// The points from the k-th on.
Pts From(Pts p, int k) {
  std::rotate(p.begin(), p.begin() + k, p.end());
  return p;
}

TEST(ImprintDirect, GivesTheSplittersFacesLoopsAndVertices) {
  auto square = [](bool nurbs) { return Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, nurbs); };
  auto holed = [](bool nurbs) { return Sheet(Polygon(Rect(0, 0, 100, 100)), {Polygon(Rect(40, 40, 60, 60))}, false, nurbs); };
  // A pentagon, a rectangle with one corner cut off.
  const Pts pentagon{{10, 25, 0}, {10, 10, 0}, {35, 10, 0}, {35, 35, 0}, {20, 35, 0}};
  const std::vector<Case> cases = {
      {"rectangle inside", square, [](bool) { return Sheet(Polygon(Rect(10, 10, 30, 20)), {}, false, false); }, true},
      {"rectangle from another corner", square,
       [](bool) { return Sheet(Polygon(From(Rect(10, 10, 30, 20), 2)), {}, false, false); }, true},
      {"rectangle facing down", square, [](bool) { return Sheet(Polygon(Rect(10, 10, 30, 20)), {}, true, false); }, true},
      {"pentagon", square, [&](bool) { return Sheet(Polygon(pentagon), {}, false, false); }, true},
      {"pentagon facing down", square, [&](bool) { return Sheet(Polygon(From(pentagon, 3)), {}, true, false); }, true},
      {"obround of lines and arcs", square, [](bool) { return Sheet(Obround(20, 50, 70, 5), {}, false, false); }, true},
      // Outlines with B-curve edges go to the splitter: made directly, some silhouettes gave faces
      // that OCCT's face unifier never finished merging with their coplanar neighbours.
      {"rectangle with a B-curve side", square,
       [](bool) { return Sheet(Bulged(10, 10, 30, 20, 4, false), {}, false, false); }, false},
      {"rectangle with a half ellipse side", square,
       [](bool) { return Sheet(Bulged(10, 10, 30, 20, 4, true), {}, false, false); }, true},
      {"ring with a hole", square,
       [](bool) { return Sheet(Polygon(Rect(10, 10, 50, 50)), {Polygon(Rect(20, 20, 30, 30))}, false, false); }, true},
      {"ring with a hole from another corner", square,
       [](bool) { return Sheet(Polygon(Rect(10, 10, 50, 50)), {Polygon(From(Rect(20, 20, 30, 30), 1))}, false, false); },
       true},
      {"beside the target's hole", holed, [](bool) { return Sheet(Polygon(Rect(10, 10, 30, 20)), {}, false, false); },
       true},
      {"round the target's hole", holed, [](bool) { return Sheet(Polygon(Rect(30, 30, 70, 70)), {}, false, false); },
       false},
      {"touching the target's edge", square, [](bool) { return Sheet(Polygon(Rect(0, 10, 30, 20)), {}, false, false); },
       false},
      {"crossing the target's edge", square,
       [](bool) { return Sheet(Polygon(Rect(-10, 10, 30, 20)), {}, false, false); }, false},
      {"outside the target", square, [](bool) { return Sheet(Polygon(Rect(110, 10, 130, 20)), {}, false, false); },
       false},
      // The splitter's new edges are joined where they come back into the store: a closed edge
      // becomes a ring, edges in a row on one curve one edge.
      {"circle closed at a vertex", square,
       [](bool) { return SplitAt(Sheet(Circle(50, 50, 10), {}, false, false), {{60, 50, 0}}); }, false},
      {"circle of two half circles", square,
       [](bool) { return SplitAt(Sheet(Circle(50, 50, 10), {}, false, false), {{60, 50, 0}, {40, 50, 0}}); }, false},
      {"hole of two half circles", square,
       [](bool) {
         const PK_BODY_t ring = Sheet(Polygon(Rect(10, 10, 50, 50)), {Circle(30, 30, 5)}, false, false);
         return SplitAt(ring, {{35, 30, 0}, {25, 30, 0}});
       },
       false},
      {"two edges in a row on one line", square,
       [](bool) { return SplitAt(Sheet(Polygon(Rect(10, 10, 30, 20)), {}, false, false), {{20, 10, 0}}); }, false},
  };
  for (const Case& c : cases)
    for (const bool nurbs : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-surface target)" : ""));
      const Imprinted direct = Imprint([&] { return c.target(nurbs); }, [&] { return c.tool(false); }, true);
      const Imprinted split = Imprint([&] { return c.target(nurbs); }, [&] { return c.tool(false); }, false);
      EXPECT_EQ(direct.made_directly, c.direct && !nurbs);
      EXPECT_FALSE(split.made_directly);
      EXPECT_EQ(direct.error, split.error);
      EXPECT_EQ(direct.target, split.target);
      EXPECT_EQ(direct.new_edges, split.new_edges);
      EXPECT_EQ(direct.tool, split.tool);
      EXPECT_EQ(direct.target_edges, split.target_edges);
      EXPECT_EQ(direct.target_faces, split.target_faces);
      EXPECT_EQ(direct.tool_edges, split.tool_edges);
      EXPECT_EQ(direct.tool_faces, split.tool_faces);
      EXPECT_EQ(direct.faults, 0);
    }
}

}  // namespace
}  // namespace kivu::pk
