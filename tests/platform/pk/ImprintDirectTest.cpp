// Outlines imprinted inside one face of a coplanar target: the direct road gives the faces, loops
// (each from the same first fin), fins, vertices and new edges the general-fuse splitter gives on the
// same shapes, edges in a row on one curve joined into one as the store joins the splitter's;
// shapes it cannot decide (touching or crossing the target's edges, holding a hole of the target
// inside a hole of the outline or among B-surfaces and B-curves, with edges the store would join
// into a ring) go the splitter's way.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <TopExp_Explorer.hxx>
#include <BRepGProp.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Shell.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopTools_ListOfShape.hxx>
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
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Point.h"
#include "pk/ops/ImprintPaths.h"
#include "pk/ops/PlanarFaceSplit.h"
#include "pk/store/Builder.h"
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
// A one-face sheet; with `merge_edges` false its edges stay as the wire has them, each on a curve
// record of its own, even where two in a row lie on one curve.
PK_BODY_t Sheet(const TopoDS_Wire& outer, const std::vector<TopoDS_Wire>& holes, bool down, bool nurbs,
                bool merge_edges = true) {
  const gp_Pln plane(gp_Pnt(0, 0, 0), down ? -gp::DZ() : gp::DZ());
  BRepBuilderAPI_MakeFace mk(plane, outer, true);
  for (const TopoDS_Wire& h : holes) mk.Add(TopoDS::Wire(h.Reversed()));
  TopoDS_Shape shape = mk.Face();
  if (down) shape.Reverse();
  if (nurbs) shape = BRepBuilderAPI_NurbsConvert(shape, true).Shape();
  bridge::FromShapeOptions options;
  options.merge_edges = merge_edges;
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
// the loop's first fin, as their sense along the edge and the point they start at (rounded to 1e-6), or "."
// and the vertex of a fin with no edge.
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
        if (!e) {
          starts.push_back("." + at(fr->vertex));
          continue;
        }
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
  std::string records;  // the target's vertices and edges in full
  std::string target, tool, new_edges;
  std::string tags;  // the target's faces, edges and vertices: each old (by its place before) or new
  std::string areas;
  int target_edges = 0, target_faces = 0, tool_edges = 0, tool_faces = 0;
  int faults = 0;
  bool made_directly = false;
  bool split_locally = false;
};

// Two imprints of one target and tool by different roads give the same bodies: target and tool,
// their new and kept entities, counts, tags and areas.
void ExpectSameImprint(const Imprinted& a, const Imprinted& b) {
  EXPECT_EQ(a.target, b.target);
  EXPECT_EQ(a.new_edges, b.new_edges);
  EXPECT_EQ(a.tool, b.tool);
  EXPECT_EQ(a.target_edges, b.target_edges);
  EXPECT_EQ(a.target_faces, b.target_faces);
  EXPECT_EQ(a.tool_edges, b.tool_edges);
  EXPECT_EQ(a.tool_faces, b.tool_faces);
  EXPECT_EQ(a.tags, b.tags);
  EXPECT_EQ(a.areas, b.areas);
}

// The target's faces that lie wholly in the plane z = `z`.
std::vector<PK_FACE_t> FacesAt(PK_BODY_t body, double z) {
  const store::Session& s = bridgetest::Session();
  std::vector<PK_FACE_t> out;
  for (store::Tag f : s.Get<store::Body>(body)->faces) {
    bool on = true;
    for (store::Tag l : s.Get<store::Face>(f)->loops)
      for (store::Tag fin : store::LoopFins(s, l)) {
        const store::Edge* e = s.Get<store::Edge>(s.Get<store::Fin>(fin)->edge);
        for (store::Tag v : {e ? e->start : 0, e ? e->end : 0})
          if (v && std::fabs(s.Get<store::PointEnt>(s.Get<store::Vertex>(v)->point)->geom->Pvec().z - z) > 1e-9) on = false;
      }
    if (on) out.push_back(f);
  }
  return out;
}

// The target imprinted with the tool both ways (the target's faces in the plane z = `only_z` alone
// when given, else all), on the direct road when `direct`, by the splitter on the faces near the
// tool's edges when `local`, else on the whole body.
// With `fixtures_direct` the bodies are made on the direct road whatever road imprints them.
Imprinted Imprint(const std::function<PK_BODY_t()>& target, const std::function<PK_BODY_t()>& tool, bool direct,
                  bool local = true, double only_z = NAN, bool fixtures_direct = false) {
  const bool was = ops::ImprintDirectPaths(), was_local = ops::ImprintLocalSplits();
  ops::ImprintDirectPaths() = direct || fixtures_direct;
  ops::ImprintLocalSplits() = local;
  const PK_BODY_t a = target(), b = tool();
  ops::ImprintDirectPaths() = direct;
  // Read after the bodies are made: a fixture may imprint outlines of its own.
  const long made_before = ops::ImprintsMadeDirectly(), local_before = ops::ImprintsSplitLocally();
  Imprinted r;
  EXPECT_NE(a, 0);
  EXPECT_NE(b, 0);
  int na = 0, nb = 0;
  PK_FACE_t *fa = nullptr, *fb = nullptr;
  PK_BODY_ask_faces(a, &na, &fa);
  if (!std::isnan(only_z)) {
    const std::vector<PK_FACE_t> at = FacesAt(a, only_z);
    na = static_cast<int>(at.size());
    std::copy(at.begin(), at.end(), fa);
  }
  PK_BODY_ask_faces(b, &nb, &fb);
  PK_imprint_o_t o;
  PK_imprint_o_m(o);
  o.imprint_tool = PK_LOGICAL_true;
  PK_imprint_r_t res{};
  const store::Session& s = bridgetest::Session();
  const store::Body before = *s.Get<store::Body>(a);
  r.error = PK_FACE_imprint_faces(na, fa, nb, fb, &o, &res);
  const store::Body* after = s.Get<store::Body>(a);
  for (const auto& [now, was] : {std::pair{&after->faces, &before.faces}, std::pair{&after->edges, &before.edges},
                                 std::pair{&after->vertices, &before.vertices}}) {
    for (store::Tag t : *now) {
      const auto it = std::find(was->begin(), was->end(), t);
      r.tags += it == was->end() ? "new " : std::to_string(it - was->begin()) + " ";
    }
    r.tags += "| ";
  }
  for (store::Tag f : after->faces) {
    double area = 0;
    if (bridgetest::FaceArea(f, area)) {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.4f ", area);
      r.areas += buf;
    } else {
      r.areas += "? ";
    }
  }
  r.made_directly = ops::ImprintsMadeDirectly() > made_before;
  r.split_locally = ops::ImprintsSplitLocally() > local_before;
  PK_MEMORY_free(fa);
  PK_MEMORY_free(fb);
  r.target = Describe(a);
  r.records = bridgetest::BodyRecords(a);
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
  ops::ImprintLocalSplits() = was_local;
  return r;
}

struct Case {
  const char* name;
  std::function<PK_BODY_t(bool)> target, tool;
  bool direct;  // taken by the direct road on a plane target
  // Taken by it on a B-surface target too, when taken on a plane target: outlines with B-curve
  // edges, where no loop of the B-surface face moves into the outline (the splitter's import orders
  // their edges' fins otherwise).
  bool on_b_surface = false;
};

// The points from the k-th on.
Pts From(Pts p, int k) {
  std::rotate(p.begin(), p.begin() + k, p.end());
  return p;
}

// Imprints the polygon `outline` on `target(nurbs)` from each of its first two corners, facing up and
// down, on the plane target and its B-surface copy, by the direct road and by the splitter: both give
// the same records and `faces` faces, and the direct road is taken where `direct` says, never on the
// B-surface copy.
void ExpectPolygonGivesTheSplittersRecords(const std::string& name, const Pts& polygon,
                                           const std::function<PK_BODY_t(bool)>& target, bool direct, long faces) {
  for (int from = 0; from < 2; ++from)
    for (const bool down : {false, true})
      for (const bool nurbs : {false, true}) {
        SCOPED_TRACE(name + " from corner " + std::to_string(from) + (down ? ", facing down" : "") +
                     (nurbs ? " (B-surface target)" : ""));
        Pts outline = From(polygon, from);
        if (down) std::reverse(outline.begin(), outline.end());
        auto make_target = [&] { return target(nurbs); };
        auto tool = [&] { return Sheet(Polygon(outline), {}, down, false); };
        const Imprinted with_direct = Imprint(make_target, tool, true);
        const Imprinted split = Imprint(make_target, tool, false, true, NAN, true);
        EXPECT_EQ(with_direct.made_directly, direct && !nurbs);
        EXPECT_FALSE(split.made_directly);
        EXPECT_EQ(with_direct.error, PK_ERROR_no_errors);
        EXPECT_EQ(split.error, PK_ERROR_no_errors);
        ExpectSameImprint(with_direct, split);
        EXPECT_EQ(with_direct.records, split.records);
        EXPECT_EQ(std::count(with_direct.areas.begin(), with_direct.areas.end(), ' '), faces);
        EXPECT_EQ(with_direct.faults, 0);
      }
}

// The target with outlines imprinted on it first, as the pocket sheets lie on a bottom sheet after
// the first pockets.
PK_BODY_t WithOutlines(PK_BODY_t target, const std::vector<PK_BODY_t>& tools) {
  for (PK_BODY_t tool : tools) {
    int na = 0, nb = 0;
    PK_FACE_t *fa = nullptr, *fb = nullptr;
    PK_BODY_ask_faces(target, &na, &fa);
    PK_BODY_ask_faces(tool, &nb, &fb);
    PK_imprint_o_t o;
    PK_imprint_o_m(o);
    PK_imprint_r_t res{};
    EXPECT_EQ(PK_FACE_imprint_faces(na, fa, nb, fb, &o, &res), PK_ERROR_no_errors);
    PK_imprint_r_f(&res);
    PK_MEMORY_free(fa);
    PK_MEMORY_free(fb);
  }
  return target;
}

TEST(ImprintDirect, GivesTheSplittersFacesLoopsAndVertices) {
  auto square = [](bool nurbs) { return Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, nurbs); };
  auto holed = [](bool nurbs) { return Sheet(Polygon(Rect(0, 0, 100, 100)), {Polygon(Rect(40, 40, 60, 60))}, false, nurbs); };
  // The square with three holes: a rectangle, a circle (a ring edge) and a smaller rectangle.
  auto holed3 = [](bool nurbs) {
    return Sheet(Polygon(Rect(0, 0, 100, 100)),
                 {Polygon(Rect(40, 40, 60, 60)), Circle(20, 80, 5), Polygon(Rect(70, 70, 80, 80))}, false, nurbs);
  };
  // The square with a circle imprinted on it: a disc inside a hole of the square's face.
  auto disc = [](bool nurbs) {
    return WithOutlines(Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, nurbs), {Sheet(Circle(50, 50, 5), {}, false, false)});
  };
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
      {"rectangle with a B-curve side", square,
       [](bool) { return Sheet(Bulged(10, 10, 30, 20, 4, false), {}, false, false); }, true, true},
      {"rectangle with a half ellipse side", square,
       [](bool) { return Sheet(Bulged(10, 10, 30, 20, 4, true), {}, false, false); }, true},
      {"ring with a hole", square,
       [](bool) { return Sheet(Polygon(Rect(10, 10, 50, 50)), {Polygon(Rect(20, 20, 30, 30))}, false, false); }, true},
      {"ring with a hole from another corner", square,
       [](bool) { return Sheet(Polygon(Rect(10, 10, 50, 50)), {Polygon(From(Rect(20, 20, 30, 30), 1))}, false, false); },
       true},
      {"beside the target's hole", holed, [](bool) { return Sheet(Polygon(Rect(10, 10, 30, 20)), {}, false, false); },
       true},
      // Holes of the target inside the outline go to the inner piece (and split the tool too).
      {"round the target's hole", holed, [](bool) { return Sheet(Polygon(Rect(30, 30, 70, 70)), {}, false, false); },
       true},
      {"inside the target's hole", holed3, [](bool) { return Sheet(Polygon(Rect(45, 45, 55, 55)), {}, false, false); },
       false},
      {"round the target's hole, facing down", holed,
       [](bool) { return Sheet(Polygon(From(Rect(30, 30, 70, 70), 1)), {}, true, false); }, true},
      {"round two of three holes", holed3, [](bool) { return Sheet(Polygon(Rect(30, 30, 90, 90)), {}, false, false); },
       true},
      {"round a disc in a hole", disc, [](bool) { return Sheet(Obround(40, 60, 50, 15), {}, false, false); }, true},
      // With holes in the outline, the splitter orders the inner piece's loops its own way, and a hole
      // of the target inside a hole of the outline goes to the piece that hole bounds.
      {"ring with a hole round the target's holes", holed3,
       [](bool) { return Sheet(Polygon(Rect(30, 30, 90, 90)), {Polygon(Rect(65, 45, 67, 47))}, false, false); }, false},
      {"ring whose hole holds the target's hole", holed,
       [](bool) { return Sheet(Polygon(Rect(20, 20, 80, 80)), {Polygon(Rect(30, 30, 70, 70))}, false, false); }, false},
      // A circle made as one ring edge is imprinted as a ring.
      {"circle", square, [](bool) { return Sheet(Circle(50, 50, 10), {}, false, false); }, true},
      {"circle facing down", square, [](bool) { return Sheet(Circle(50, 50, 10), {}, true, false); }, true},
      {"circle beside a disc", disc, [](bool) { return Sheet(Circle(20, 20, 10), {}, false, false); }, true},
      {"circle round a disc", disc, [](bool) { return Sheet(Circle(50, 50, 10), {}, false, false); }, true},
      {"annulus of two circles", square, [](bool) { return Sheet(Circle(50, 50, 20), {Circle(50, 50, 10)}, false, false); },
       true},
      {"rectangle with a circular hole", square,
       [](bool) { return Sheet(Polygon(Rect(20, 20, 80, 80)), {Circle(50, 50, 10)}, false, false); }, true},
      // Its side along a stretch of the left edge splits that edge twice: the stretch is the side.
      {"touching the target's edge", square, [](bool) { return Sheet(Polygon(Rect(0, 10, 30, 20)), {}, false, false); },
       true},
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
      // The direct road joins them too.
      {"two edges in a row on one line", square,
       [](bool) { return SplitAt(Sheet(Polygon(Rect(10, 10, 30, 20)), {}, false, false), {{20, 10, 0}}); }, true},
      {"two edges in a row on one line, away from the start", square,
       [](bool) { return SplitAt(Sheet(Polygon(Rect(10, 10, 30, 20)), {}, false, false), {{20, 20, 0}}); }, true},
      {"two edges in a row on one line, facing down", square,
       [](bool) { return SplitAt(Sheet(Polygon(Rect(10, 10, 30, 20)), {}, true, false), {{30, 15, 0}}); }, true},
      {"two edges in a row next to the start, facing down", square,
       [](bool) { return SplitAt(Sheet(Polygon(Rect(10, 10, 30, 20)), {}, true, false), {{20, 20, 0}}); }, true},
      // Joined through the vertex the splitter starts the loop at: the loop starts with the joined
      // edge.
      {"two edges in a row through the start, facing down", square,
       [](bool) { return SplitAt(Sheet(Polygon(Rect(10, 10, 30, 20)), {}, true, false), {{10, 15, 0}}); }, true},
      {"two edges in a row through the start round the target's hole, facing down", holed,
       [](bool) { return SplitAt(Sheet(Polygon(Rect(30, 30, 70, 70)), {}, true, false), {{30, 50, 0}}); }, true},
      {"three edges in a row through the start, facing down", square,
       [](bool) {
         return SplitAt(Sheet(Polygon(Rect(10, 10, 30, 40)), {}, true, false), {{10, 20, 0}, {10, 30, 0}});
       },
       true},
      {"two arcs in a row through the start, facing down", square,
       [](bool) { return SplitAt(Sheet(Obround(20, 50, 70, 5), {}, true, false), {{15, 70, 0}}); }, true},
      {"three edges in a row on one line", square,
       [](bool) { return SplitAt(Sheet(Polygon(Rect(10, 10, 40, 20)), {}, false, false), {{20, 20, 0}, {30, 20, 0}}); },
       true},
      {"two rows on two sides", square,
       [](bool) {
         return SplitAt(Sheet(Polygon(Rect(10, 10, 40, 20)), {}, false, false), {{20, 20, 0}, {40, 15, 0}});
       },
       true},
      {"two arcs in a row", square,
       [](bool) { return SplitAt(Sheet(Obround(20, 50, 70, 5), {}, false, false), {{55, 70, 0}}); }, true},
      {"two edges in a row round the target's hole", holed,
       [](bool) { return SplitAt(Sheet(Polygon(Rect(30, 30, 70, 70)), {}, false, false), {{50, 70, 0}}); }, true},
      {"two edges in a row in a ring's hole", square,
       [](bool) {
         return SplitAt(Sheet(Polygon(Rect(10, 10, 50, 50)), {Polygon(Rect(20, 20, 30, 30))}, false, false),
                        {{25, 30, 0}});
       },
       true},
  };
  for (const Case& c : cases)
    for (const bool nurbs : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-surface target)" : ""));
      const Imprinted direct = Imprint([&] { return c.target(nurbs); }, [&] { return c.tool(false); }, true);
      const Imprinted split = Imprint([&] { return c.target(nurbs); }, [&] { return c.tool(false); }, false);
      EXPECT_EQ(direct.made_directly, c.direct && (!nurbs || c.on_b_surface));
      EXPECT_FALSE(split.made_directly);
      EXPECT_EQ(direct.error, split.error);
      ExpectSameImprint(direct, split);
      // On the same bodies, the two roads make the same records to the last bit.
      const Imprinted same = Imprint([&] { return c.target(nurbs); }, [&] { return c.tool(false); }, false, true, NAN, true);
      EXPECT_EQ(direct.records, same.records);
      EXPECT_EQ(direct.faults, 0);
    }
}

// Outlines on B-surfaces lying in a plane, their edges all B-curves (as in a part converted to
// B-surfaces), imprinted on a plane or a B-surface target: the direct road gives the splitter's
// records to the last bit, or leaves them to it.
TEST(ImprintDirect, BCurveOutlinesGiveTheSplittersRecords) {
  auto square = [](bool nurbs) { return Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, nurbs); };
  auto holed = [](bool nurbs) { return Sheet(Polygon(Rect(0, 0, 100, 100)), {Polygon(Rect(40, 40, 60, 60))}, false, nurbs); };
  // The square with a B-surface copy of a rectangle imprinted on it: a face inside a loop of B-curves.
  auto marked = [](bool nurbs) {
    return WithOutlines(Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, nurbs),
                        {Sheet(Polygon(Rect(10, 10, 30, 40)), {}, false, true)});
  };
  const Pts pentagon{{10, 25, 0}, {10, 10, 0}, {35, 10, 0}, {35, 35, 0}, {20, 35, 0}};
  auto slanted = [](bool nurbs) {
    return Sheet(Polygon(Rect(0, 0, 100, 100)), {Polygon(Pts{{40, 40, 0}, {60, 40, 0}, {40, 60, 0}})}, false, nurbs);
  };
  // The triangle right of the line x + y = 100 + d * sqrt(2), its long side on that line.
  auto beside = [](double d) {
    const double c = 100.0 + d * std::sqrt(2.0);
    return Pts{{c - 70, 70, 0}, {70, c - 70, 0}, {70, 70, 0}};
  };
  // Each tool is made as a B-surface copy (`tool(true)`).
  const std::vector<Case> cases = {
      {"rectangle", square, [](bool n) { return Sheet(Polygon(Rect(10, 10, 30, 20)), {}, false, n); }, true},
      {"rectangle facing down", square, [](bool n) { return Sheet(Polygon(From(Rect(10, 10, 30, 20), 2)), {}, true, n); }, true},
      {"pentagon", square, [&](bool n) { return Sheet(Polygon(pentagon), {}, false, n); }, true},
      {"obround", square, [](bool n) { return Sheet(Obround(20, 50, 70, 5), {}, false, n); }, true},
      {"rectangle with a B-curve side", square, [](bool n) { return Sheet(Bulged(10, 10, 30, 20, 4, false), {}, false, n); },
       true},
      {"ring with a hole", square,
       [](bool n) { return Sheet(Polygon(Rect(10, 10, 50, 50)), {Polygon(Rect(20, 20, 30, 30))}, false, n); }, true},
      {"beside the target's hole", holed, [](bool n) { return Sheet(Polygon(Rect(10, 10, 30, 20)), {}, false, n); }, true},
      // A B-curve bulging towards the target's hole: its poles' box reaches past the hole's edge, the
      // curve itself stops 1 short of it, or within the margin of it.
      {"bulging up to near the target's hole", holed,
       [](bool n) { return Sheet(Bulged(10, 42, 30, 58, 12, false), {}, false, n); }, true},
      {"bulging to within the margin of the target's hole", holed,
       [](bool n) { return Sheet(Bulged(10, 42, 30, 58, (10.0 - 1e-6) / 0.75, false), {}, false, n); }, false},
      // A triangle whose long side runs beside the slanted side of the target's triangular hole
      // (on x + y = 100), 0.01 from it or within the margin of it.
      {"beside the target's slanted hole side", slanted,
       [&](bool n) { return Sheet(Polygon(beside(0.01)), {}, false, n); }, true},
      {"within the margin of the target's slanted hole side", slanted,
       [&](bool n) { return Sheet(Polygon(beside(1e-6)), {}, false, n); }, false},
      {"beside an imprinted outline", marked, [](bool n) { return Sheet(Polygon(Rect(50, 50, 70, 60)), {}, false, n); },
       true},
      // A loop of the target inside the outline goes to the splitter.
      {"round the target's hole", holed, [](bool n) { return Sheet(Polygon(Rect(30, 30, 70, 70)), {}, false, n); }, false},
      {"round an imprinted outline", marked, [](bool n) { return Sheet(Polygon(Rect(5, 5, 50, 50)), {}, false, n); }, false},
      // A circle's copy is one B-curve closed at a vertex, which the import may close into a ring.
      {"circle", square, [](bool n) { return Sheet(Circle(50, 50, 10), {}, false, n); }, false},
      {"touching the target's edge", square, [](bool n) { return Sheet(Polygon(Rect(0, 10, 30, 20)), {}, false, n); },
       false},
      {"two B-curves in a row on one line", square,
       [](bool n) { return SplitAt(Sheet(Polygon(Rect(10, 10, 30, 20)), {}, false, n), {{20, 10, 0}}); }, true},
  };
  for (const Case& c : cases)
    for (const bool nurbs : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-surface target)" : ""));
      const Imprinted direct = Imprint([&] { return c.target(nurbs); }, [&] { return c.tool(true); }, true);
      const Imprinted split = Imprint([&] { return c.target(nurbs); }, [&] { return c.tool(true); }, false);
      EXPECT_EQ(direct.made_directly, c.direct);
      EXPECT_FALSE(split.made_directly);
      EXPECT_EQ(direct.error, split.error);
      ExpectSameImprint(direct, split);
      const Imprinted same = Imprint([&] { return c.target(nurbs); }, [&] { return c.tool(true); }, false, true, NAN, true);
      EXPECT_EQ(direct.records, same.records);
      EXPECT_EQ(direct.faults, 0);
    }
}

// A curve of the layer: a line from a to b, or the circle about a of radius r (then b is unused), or
// the arc of it from angle t0 to t1; with `bcurve` the arc's B-curve copy. With `closed` too the whole
// circle as a closed B-curve that is not periodic, starting and ending at angle t0 (as the B-surface
// copy of a part gives a circle split nowhere else).
struct CurveCase {
  bool circle;
  gp_Pnt a, b;
  double r = 0.0, t0 = 0.0, t1 = 0.0;
  gp_Dir axis = gp::DZ();
  bool bcurve = false;
  bool closed = false;
  // When given, instead the cubic B-curve of these poles (not rational, clamped, uniform knots).
  std::vector<gp_Pnt> poles = {};
  // When given with `circle`, instead the ellipse about a of radii r (along x) and r2, from t0 to t1.
  double r2 = 0.0;
};

// The closed rational quadratic B-curve of the circle about `centre` (in the plane z = centre's)
// starting and ending at angle `from`, over [0, 4].
std::pair<PK_CURVE_t, PK_INTERVAL_t> ClosedBCircle(const gp_Pnt& centre, double r, double from) {
  const geom::NurbsCurveData n = storetest::ClosedBCircleData({centre.X(), centre.Y(), centre.Z()}, r, from);
  store::Builder b(bridgetest::Session());
  return {b.Curve(0, PK_CLASS_bcurve, std::make_shared<geom::BCurve>(n)), {{0.0, 4.0}}};
}

std::pair<PK_CURVE_t, PK_INTERVAL_t> MakeCurve(const CurveCase& c) {
  if (!c.poles.empty()) {
    geom::NurbsCurveData n;
    n.degree = 3;
    n.n_vertices = static_cast<int>(c.poles.size());
    for (const gp_Pnt& p : c.poles) n.vertices.insert(n.vertices.end(), {p.X(), p.Y(), p.Z()});
    n.n_knots = n.n_vertices - 2;
    for (int k = 0; k < n.n_knots; ++k) {
      n.knots.push_back(static_cast<double>(k) / (n.n_knots - 1));
      n.knot_mult.push_back(k == 0 || k + 1 == n.n_knots ? 4 : 1);
    }
    store::Builder b(bridgetest::Session());
    return {b.Curve(0, PK_CLASS_bcurve, std::make_shared<geom::BCurve>(n)), {{0.0, 1.0}}};
  }
  if (c.circle && c.bcurve && c.closed) return ClosedBCircle(c.a, c.r, c.t0);
  if (c.circle && c.r2 > 0.0) {
    PK_ELLIPSE_sf_t sf;
    sf.basis_set.location = {{c.a.X(), c.a.Y(), c.a.Z()}};
    sf.basis_set.axis = {{0.0, 0.0, 1.0}};
    sf.basis_set.ref_direction = {{1.0, 0.0, 0.0}};
    sf.R1 = c.r;
    sf.R2 = c.r2;
    PK_ELLIPSE_t ellipse = 0;
    EXPECT_EQ(PK_ELLIPSE_create(&sf, &ellipse), PK_ERROR_no_errors);
    return {ellipse, {{c.t0, c.t1}}};
  }
  if (!c.circle) {
    PK_LINE_sf_t sf;
    const gp_Vec d(c.a, c.b);
    const gp_Dir dir(d);
    sf.basis_set.location = {{c.a.X(), c.a.Y(), c.a.Z()}};
    sf.basis_set.axis = {{dir.X(), dir.Y(), dir.Z()}};
    PK_LINE_t line = 0;
    EXPECT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
    return {line, {{0.0, d.Magnitude()}}};
  }
  PK_CIRCLE_sf_t sf;
  const gp_Dir ref = std::fabs(c.axis.Z()) > 0.9 ? gp_Dir(gp::DX()) : gp_Dir(gp::DZ());
  const gp_Dir x = gp_Dir(c.axis.Crossed(ref).Crossed(c.axis));
  sf.basis_set.location = {{c.a.X(), c.a.Y(), c.a.Z()}};
  sf.basis_set.axis = {{c.axis.X(), c.axis.Y(), c.axis.Z()}};
  sf.basis_set.ref_direction = {{x.X(), x.Y(), x.Z()}};
  sf.radius = c.r;
  PK_CIRCLE_t circle = 0;
  EXPECT_EQ(PK_CIRCLE_create(&sf, &circle), PK_ERROR_no_errors);
  const PK_INTERVAL_t arc{{c.t0, c.t1 > c.t0 ? c.t1 : 2.0 * M_PI}};
  if (!c.bcurve) return {circle, arc};
  PK_BCURVE_t bc = 0;
  PK_INTERVAL_t range{};
  EXPECT_EQ(PK_CURVE_make_bcurve(circle, arc, PK_LOGICAL_false, PK_LOGICAL_false, 1e-6, &bc, nullptr), PK_ERROR_no_errors);
  EXPECT_EQ(PK_CURVE_ask_interval(bc, &range), PK_ERROR_no_errors);
  return {bc, range};
}

// The curves of the cases with their intervals, in order.
struct MadeCurves {
  std::vector<PK_CURVE_t> curves;
  std::vector<PK_INTERVAL_t> intervals;
};
MadeCurves MakeCurves(const std::vector<CurveCase>& cases) {
  MadeCurves m;
  for (const CurveCase& c : cases) {
    const auto [curve, interval] = MakeCurve(c);
    m.curves.push_back(curve);
    m.intervals.push_back(interval);
  }
  return m;
}

// The plane split of a one-face sheet (PlanarFaceSplit) turned off while in scope: for the tests
// that compare the roads with the splitter's order of faces, loops and fins.
struct PlanarSplitsOff {
  bool was = ops::PlanarFaceSplits();
  PlanarSplitsOff() { ops::PlanarFaceSplits() = false; }
  ~PlanarSplitsOff() { ops::PlanarFaceSplits() = was; }
};

// The normal imprint's options of these tests: curves up to 10 from the sheet are projected.
PK_BODY_imprint_cus_normal_o_t NormalImprintOptions() {
  PK_BODY_imprint_cus_normal_o_t o;
  PK_BODY_imprint_cus_normal_o_m(o);
  o.max_distance = 10.0;
  return o;
}

struct Projected {
  PK_ERROR_code_t error = 0;
  std::string structure;  // the store's structure check of the body: empty when sound
  std::string target, areas;
  int products = 0, faults = 0;
  bool made_directly = false;
  bool split_locally = false;
};

// The curves imprinted on the target along its normal with the given tolerance, on the direct road
// when `direct`.
Projected ProjectOnto(const std::function<PK_BODY_t()>& target, const std::vector<CurveCase>& curves, bool direct,
                      double tolerance = 1e-6) {
  const bool was = ops::ImprintDirectPaths();
  ops::ImprintDirectPaths() = direct;
  const long made_before = ops::ImprintsMadeDirectly();
  const PK_BODY_t body = target();
  MadeCurves made = MakeCurves(curves);
  std::vector<PK_CURVE_t>& cs = made.curves;
  std::vector<PK_INTERVAL_t>& is = made.intervals;
  PK_BODY_imprint_cus_normal_o_t o = NormalImprintOptions();
  PK_TOPOL_track_r_t tracking{};
  Projected r;
  r.error =
      PK_BODY_imprint_cus_normal(body, static_cast<int>(cs.size()), cs.data(), is.data(), tolerance, &o, &tracking);
  r.made_directly = ops::ImprintsMadeDirectly() > made_before;
  if (r.error == PK_ERROR_no_errors && tracking.n_track_records == 1) r.products = tracking.track_records[0].n_product_topols;
  PK_TOPOL_track_r_f(&tracking);
  const store::Session& s = bridgetest::Session();
  // A body whose loops the store cannot hold is not read further.
  r.structure = store::CheckBodyStructure(s, body);
  if (!r.structure.empty()) {
    ops::ImprintDirectPaths() = was;
    return r;
  }
  r.target = Describe(body);
  for (store::Tag f : s.Get<store::Body>(body)->faces) {
    double area = 0;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.4f ", bridgetest::FaceArea(f, area) ? area : -1.0);
    r.areas += buf;
  }
  int n_faults = 0;
  PK_check_fault_t* faults = nullptr;
  if (PK_BODY_check(body, nullptr, &n_faults, &faults) == PK_ERROR_no_errors) r.faults = n_faults;
  PK_MEMORY_free(faults);
  ops::ImprintDirectPaths() = was;
  return r;
}

// Lines and circles above a planar sheet, projected along its normal: projected exactly (a line or a
// circle parallel to the plane moved onto it, a leaning line onto the line between its ends' feet,
// another curve onto the B-curve on its poles' feet), they split the sheet into the faces OCCT's
// projection gives; curves that do not project exactly (closed, too far, partly off the faces,
// crossing a hole, upright, a B-surface sheet) are left to OCCT.
TEST(ImprintDirect, CurvesProjectedOntoAPlaneGiveOcctsFaces) {
  auto square = [](bool nurbs) { return Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, nurbs); };
  auto holed = [](bool nurbs) { return Sheet(Polygon(Rect(0, 0, 100, 100)), {Polygon(Rect(40, 40, 60, 60))}, false, nurbs); };
  auto rect = [](double x0, double y0, double x1, double y1, double z) {
    return std::vector<CurveCase>{{false, {x0, y0, z}, {x1, y0, z}},
                                  {false, {x1, y0, z}, {x1, y1, z}},
                                  {false, {x1, y1, z}, {x0, y1, z}},
                                  {false, {x0, y1, z}, {x0, y0, z}}};
  };
  struct ProjectionCase {
    const char* name;
    std::function<PK_BODY_t(bool)> target;
    std::vector<CurveCase> curves;
    bool exact;
  };
  const std::vector<ProjectionCase> cases = {
      {"rectangle above", square, rect(10, 10, 30, 20, 5), true},
      {"rectangle below", square, rect(10, 10, 30, 20, -5), true},
      {"rectangle in the plane", square, rect(10, 10, 30, 20, 0), true},
      {"rectangle on the edge", square, rect(0, 10, 30, 20, 5), true},
      {"rectangle round the hole", holed, rect(30, 30, 70, 70, 5), true},
      {"arcs about a downward axis", square,
       {{true, {50, 50, 5}, {}, 10, 0, M_PI, -gp::DZ()}, {false, {40, 50, 5}, {60, 50, 5}}}, true},
      {"obround of lines and arcs", square,
       {{false, {20, 40, 3}, {50, 40, 3}},
        {true, {50, 50, 3}, {}, 10, -M_PI / 2, M_PI / 2},
        {false, {50, 60, 3}, {20, 60, 3}},
        {true, {20, 50, 3}, {}, 10, M_PI / 2, 3 * M_PI / 2}},
       true},
      {"chord across the sheet", square, {{false, {0, 30, 5}, {100, 60, 5}}}, true},
      // Left to OCCT.
      {"line partly off the sheet", square, {{false, {-20, 30, 5}, {50, 30, 5}}}, false},
      // Its sample points in the face or on the hole's sides, the line still crosses the hole.
      {"line across the hole", holed, {{false, {0, 50, 5}, {80, 50, 5}}}, false},
      {"line beside the hole", holed, {{false, {0, 30, 5}, {80, 30, 5}}}, true},
      // OCCT keeps a whole circle's vertex; moved, it would come back as a ring.
      {"circle", square, {{true, {50, 50, 5}, {}, 10}}, false},
      // Edges end to end on one curve are joined in the store; OCCT's projections of them are not.
      {"two half circles", square,
       {{true, {50, 50, 5}, {}, 10, 0, M_PI}, {true, {50, 50, 5}, {}, 10, M_PI, 2 * M_PI}}, false},
      {"two lines in a row", square,
       {{false, {10, 10, 5}, {20, 10, 5}}, {false, {20, 10, 5}, {30, 10, 5}}, {false, {30, 10, 5}, {30, 20, 5}},
        {false, {30, 20, 5}, {10, 20, 5}}, {false, {10, 20, 5}, {10, 10, 5}}},
       false},
      // A line OCCT keeps in the plane, running on in one line into a line it approximates by a
      // B-curve: the two stay apart. Where OCCT might keep the second too, or keeps both, they go
      // to OCCT.
      {"line in the plane running on into a leaning line", square,
       {{false, {10, 10, 0}, {20, 10, 0}}, {false, {20, 10, 0}, {30, 10, 3}}, {false, {30, 10, 3}, {30, 20, 3}},
        {false, {30, 20, 3}, {10, 20, 0}}, {false, {10, 20, 0}, {10, 10, 0}}},
       true},
      {"leaning line running on into a line in the plane", square,
       {{false, {10, 10, 3}, {20, 10, 0}}, {false, {20, 10, 0}, {30, 10, 0}}, {false, {30, 10, 0}, {30, 20, 0}},
        {false, {30, 20, 0}, {10, 20, 3}}, {false, {10, 20, 3}, {10, 10, 3}}},
       true},
      {"line in the plane running on into a line above it", square,
       {{false, {10, 10, 0}, {20, 10, 0}}, {false, {20, 10, 5}, {30, 10, 5}}, {false, {30, 10, 5}, {30, 20, 5}},
        {false, {30, 20, 5}, {10, 20, 0}}, {false, {10, 20, 0}, {10, 10, 0}}},
       true},
      {"line in the plane running on into a line barely leaning", square,
       {{false, {10, 10, 0}, {20, 10, 0}}, {false, {20, 10, 0}, {30, 10, 5e-5}}, {false, {30, 10, 5e-5}, {30, 20, 3}},
        {false, {30, 20, 3}, {10, 20, 0}}, {false, {10, 20, 0}, {10, 10, 0}}},
       false},
      {"two lines in a row in the plane", square,
       {{false, {10, 10, 0}, {20, 10, 0}}, {false, {20, 10, 0}, {30, 10, 0}}, {false, {30, 10, 0}, {30, 20, 0}},
        {false, {30, 20, 0}, {10, 20, 0}}, {false, {10, 20, 0}, {10, 10, 0}}},
       false},
      {"arc across the hole's corner", holed, {{true, {50, 50, 5}, {}, 12, 0, M_PI}}, false},
      // Lines leaning to the plane project onto the lines through their ends' feet.
      {"line climbing", square, {{false, {10, 30, 5}, {90, 30, 6}}}, true},
      {"leaning rectangle", square,
       {{false, {10, 10, 2}, {30, 10, 4}},
        {false, {30, 10, 4}, {30, 20, 6}},
        {false, {30, 20, 6}, {10, 20, 3}},
        {false, {10, 20, 3}, {10, 10, 2}}},
       true},
      {"leaning chord from edge to edge", square, {{false, {0, 30, 1}, {100, 60, 8}}}, true},
      {"leaning line to a corner of the hole", holed, {{false, {20, 20, 1}, {40, 40, 7}}}, true},
      {"leaning line round the hole", holed,
       {{false, {30, 30, 1}, {70, 30, 2}},
        {false, {70, 30, 2}, {70, 70, 3}},
        {false, {70, 70, 3}, {30, 70, 4}},
        {false, {30, 70, 4}, {30, 30, 1}}},
       true},
      {"leaning line across the hole", holed, {{false, {0, 50, 1}, {80, 50, 6}}}, false},
      {"leaning line partly off the sheet", square, {{false, {-20, 30, 1}, {50, 30, 6}}}, false},
      {"leaning line reaching too far", square, {{false, {10, 30, 5}, {90, 30, 15}}}, false},
      {"upright line", square, {{false, {10, 30, 1}, {10, 30, 6}}}, false},
      // Other curves project onto the B-curves whose poles are the feet of their own.
      {"half circle about a leaning axis, closed by a line", square,
       {{true, {50, 50, 5}, {}, 10, 0, M_PI, gp_Dir(0, 0.3, 1)}, {false, {40, 50, 5}, {60, 50, 5}}}, true},
      {"half circle about a leaning axis round the hole", holed,
       {{true, {50, 50, 5}, {}, 15, 0, M_PI, gp_Dir(0, 0.3, 1)}, {false, {35, 50, 5}, {65, 50, 5}}}, false},
      {"half circle about a leaning axis to the sheet's edge", square,
       {{true, {50, 10, 5}, {}, 10, M_PI, 2 * M_PI, gp_Dir(0, 0.3, 1)}, {false, {60, 10, 5}, {40, 10, 5}}}, true},
      {"arc about a leaning axis partly off the sheet", square,
       {{true, {95, 50, 5}, {}, 10, -M_PI / 2, M_PI / 2, gp_Dir(0, 0.3, 1)}}, false},
      {"arc about a leaning axis reaching too far", square,
       {{true, {50, 50, 9}, {}, 20, M_PI, 2 * M_PI, gp_Dir(0, 0.3, 1)}}, false},
      // An upright quarter circle whose tangent at one end lies along the normal projects onto a
      // segment whose tangent vanishes at that end: it does not fold there.
      {"upright quarter circle down to the sheet's height, closed by lines", square,
       {{true, {50, 50, 5}, {}, 5, 0, M_PI / 2, gp::DX()},
        {false, {50, 45, 5}, {60, 45, 5}},
        {false, {60, 45, 5}, {60, 50, 10}},
        {false, {60, 50, 10}, {50, 50, 10}}},
       true},
      {"upright quarter circle as a B-curve, closed by lines", square,
       {{true, {50, 50, 5}, {}, 5, 0, M_PI / 2, gp::DX(), true},
        {false, {50, 45, 5}, {60, 45, 5}},
        {false, {60, 45, 5}, {60, 50, 10}},
        {false, {60, 50, 10}, {50, 50, 10}}},
       true},
      {"tilted circle", square, {{true, {50, 50, 5}, {}, 10, 0, 0, gp_Dir(0, 0.1, 1)}}, false},
      {"rectangle too far", square, rect(10, 10, 30, 20, 20), false},
  };
  for (const ProjectionCase& c : cases)
    for (const bool nurbs : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-surface target)" : ""));
      const Projected direct = ProjectOnto([&] { return c.target(nurbs); }, c.curves, true);
      const Projected occt = ProjectOnto([&] { return c.target(nurbs); }, c.curves, false);
      EXPECT_EQ(direct.made_directly, c.exact && !nurbs);
      EXPECT_FALSE(occt.made_directly);
      EXPECT_EQ(direct.structure, "");
      EXPECT_EQ(occt.structure, "");
      EXPECT_EQ(direct.error, occt.error);
      EXPECT_EQ(direct.target, occt.target);
      EXPECT_EQ(direct.areas, occt.areas);
      EXPECT_EQ(direct.products, occt.products);
      EXPECT_EQ(direct.faults, 0);
    }
}

// Curves asked for with no tolerance that lie in the plane of a planar sheet are imprinted where they
// lie: the faces OCCT's projection gives, but ends a few micrometres apart stay apart (OCCT's
// projection makes its curves to 1e-6 and joins them); lines the sheet has, or that are given twice,
// change nothing. On a B-surface sheet, and for a curve off the plane, OCCT projects them as before.
TEST(ImprintDirect, CurvesLyingInThePlaneAreImprintedWhereTheyLie) {
  const PlanarSplitsOff splits_off;
  auto square = [](bool nurbs) { return Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, nurbs); };
  auto holed = [](bool nurbs) { return Sheet(Polygon(Rect(0, 0, 100, 100)), {Polygon(Rect(40, 40, 60, 60))}, false, nurbs); };
  auto rect = [](double x0, double y0, double x1, double y1) {
    return std::vector<CurveCase>{{false, {x0, y0, 0}, {x1, y0, 0}},
                                  {false, {x1, y0, 0}, {x1, y1, 0}},
                                  {false, {x1, y1, 0}, {x0, y1, 0}},
                                  {false, {x0, y1, 0}, {x0, y0, 0}}};
  };
  auto join = [](std::vector<CurveCase> a, const std::vector<CurveCase>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Two rectangles side by side, the second's upper side `rise` above the first's.
  auto steps = [&](double rise) { return join(rect(10, 10, 30, 20), rect(30, 10, 50, 20 + rise)); };
  struct LyingCase {
    const char* name;
    std::function<PK_BODY_t(bool)> target;
    std::vector<CurveCase> curves;
    bool lying;            // imprinted where they lie on the plane sheet
    bool as_occt;          // the faces OCCT's projection gives
    const char* reference;  // when given, the sheet is as with these curves instead
    double rise = 0.0;      // for "steps": how far the second rectangle's side lies above the first's
  };
  const std::vector<LyingCase> cases = {
      {"rectangle", square, rect(10, 10, 30, 20), true, true, nullptr},
      {"rectangle on the sheet's edge", square, rect(0, 10, 30, 20), true, true, nullptr},
      {"rectangle round the hole", holed, rect(30, 30, 70, 70), true, true, nullptr},
      {"circle", square, {{true, {50, 50, 0}, {}, 10}}, true, true, nullptr},
      {"arcs and a line", square,
       {{true, {50, 50, 0}, {}, 10, 0, M_PI}, {false, {40, 50, 0}, {60, 50, 0}}}, true, true, nullptr},
      {"steps 1 mm apart", square, steps(1e-3), true, true, nullptr},
      {"steps 2 micrometres apart", square, steps(2e-6), true, false, "steps", 2e-6},
      {"steps 0.65 micrometres apart", square, steps(6.5e-7), true, false, "steps", 6.5e-7},
      {"a side given twice", square, join(rect(10, 10, 30, 20), {{false, {30, 20, 0}, {30, 10, 0}}}), true, true,
       "rectangle"},
      {"the sheet's own side", square, {{false, {0, 0, 0}, {100, 0, 0}}}, true, true, "nothing"},
      {"a line 1e-5 above", square, {{false, {0, 30, 1e-5}, {100, 30, 1e-5}}}, false, true, nullptr},
  };
  // The curves of the reference rows.
  const std::map<std::string, std::vector<CurveCase>> references = {{"rectangle", rect(10, 10, 30, 20)}};
  for (const LyingCase& c : cases)
    for (const bool nurbs : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-surface target)" : ""));
      const Projected direct = ProjectOnto([&] { return c.target(nurbs); }, c.curves, true, 0.0);
      const Projected occt = ProjectOnto([&] { return c.target(nurbs); }, c.curves, false, 0.0);
      EXPECT_EQ(direct.error, PK_ERROR_no_errors);
      EXPECT_EQ(direct.structure, "");
      EXPECT_EQ(direct.faults, 0);
      // A B-surface sheet is no plane sheet to the kernel's direct roads.
      if (c.lying && !nurbs) {
        EXPECT_TRUE(direct.made_directly);
      }
      if (!c.lying || nurbs) {
        EXPECT_EQ(direct.target, occt.target);
        EXPECT_EQ(direct.areas, occt.areas);
        continue;
      }
      if (c.as_occt) {
        EXPECT_EQ(direct.target, occt.target);
        EXPECT_EQ(direct.areas, occt.areas);
      }
      const std::string ref = c.reference ? c.reference : "";
      if (ref == "steps") {
        // Three faces, the second rectangle's corner a vertex of its own above the first's: OCCT's
        // projection joins the two.
        EXPECT_EQ(direct.areas.size(), occt.areas.size());
        char corner[40];
        std::snprintf(corner, sizeof corner, "(30.000000 %.6f", 20 + c.rise);
        EXPECT_NE(direct.target.find(corner), std::string::npos) << direct.target;
        EXPECT_NE(direct.target.find("(30.000000 20.000000"), std::string::npos) << direct.target;
        EXPECT_EQ(occt.target.find(corner), std::string::npos) << occt.target;
      } else if (!ref.empty()) {
        if (ref == "nothing") {
          EXPECT_EQ(direct.target, Describe(c.target(nurbs)));
          continue;
        }
        const Projected once = ProjectOnto([&] { return c.target(nurbs); }, references.at(ref), true, 0.0);
        EXPECT_EQ(direct.target, once.target);
        EXPECT_EQ(direct.areas, once.areas);
      }
    }
}

// Two circles of radius 3 crossing (about (40, 50) and (44, 50), crossing at (42, 50 -+ sqrt 5)),
// imprinted where they lie on a plane sheet: the whole first circle, and arcs of either that end where
// they cross. On B-curves (the first circle a closed B-curve closing at one crossing, as the B-surface
// copy of a part gives it) the sheet gets the faces it gets on the circles and arcs themselves, of the
// areas these regions have: the closed curve is split at the other crossing into the two pieces
// between, and the piece that runs up to the closing point is that piece, not the rest of the curve.
// As the outlines of two round bosses' tops and of the face round them: the higher top's circle, the
// lower top's arcs and the arcs round both, arcs given twice among them.
TEST(ImprintDirect, CirclesCrossingAtTheEndsOfArcsGiveTheSameFacesOnBCurves) {
  const PlanarSplitsOff splits_off;
  auto square = [] { return Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, false); };
  const double across = std::acos(2.0 / 3.0);  // the crossings' angle on the first circle
  const gp_Pnt o1(40, 50, 0), o2(44, 50, 0);
  // The first circle whole (a closed B-curve from the upper crossing), an arc of it from angle t0 to
  // t1, an arc of the second.
  auto first = [&](bool b) { return CurveCase{true, o1, {}, 3, across, across + 2 * M_PI, gp::DZ(), b, b}; };
  auto arc1 = [&](double t0, double t1, bool b) { return CurveCase{true, o1, {}, 3, t0, t1, gp::DZ(), b}; };
  auto arc2 = [&](double t0, double t1, bool b) { return CurveCase{true, o2, {}, 3, t0, t1, gp::DZ(), b}; };
  const double lens = 18.0 * across - 4.0 * std::sqrt(5.0), disc = 9.0 * M_PI;
  struct Case {
    const char* name;
    std::function<std::vector<CurveCase>(bool)> curves;
    std::vector<double> areas;  // of the faces inside the circles, smallest first
  };
  const Case cases[] = {
      {"a circle and the other's arcs from crossing to crossing",
       [&](bool b) {
         return std::vector<CurveCase>{first(b), arc2(M_PI + across, 3 * M_PI - across, b),
                                       arc2(M_PI - across, M_PI + across, b)};
       },
       {lens, disc - lens, disc - lens}},
      {"the outlines of two crossing tops and of the face round them",
       [&](bool b) {
         return std::vector<CurveCase>{first(b),
                                       arc2(M_PI + across, 3 * M_PI - across, b),
                                       arc1(-across, across, b),
                                       arc1(across, 2 * M_PI - across, b),
                                       arc2(M_PI + across, 3 * M_PI - across, b)};
       },
       {disc - lens, disc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Projected analytic = ProjectOnto(square, c.curves(false), true, 0.0);
    const Projected bcurves = ProjectOnto(square, c.curves(true), true, 0.0);
    for (const Projected* r : {&analytic, &bcurves}) {
      SCOPED_TRACE(r == &analytic ? "circles and arcs" : "B-curves");
      EXPECT_EQ(r->error, PK_ERROR_no_errors);
      EXPECT_EQ(r->structure, "");
      EXPECT_EQ(r->faults, 0);
      std::vector<double> areas;
      std::istringstream in(r->areas);
      for (double a; in >> a;) areas.push_back(a);
      std::sort(areas.begin(), areas.end());
      ASSERT_EQ(areas.size(), c.areas.size() + 1) << r->areas;
      for (size_t i = 0; i < c.areas.size(); ++i) EXPECT_NEAR(areas[i], c.areas[i], 1e-3) << r->areas;
      // The rest of the square round both circles.
      EXPECT_NEAR(areas.back(), 10000.0 - 2.0 * disc + lens, 1e-3) << r->areas;
    }
    EXPECT_EQ(bcurves.areas, analytic.areas);
  }
}

// Arcs standing upright on a planar sheet project onto paths that close or fold back on themselves:
// none is projected directly.
TEST(ImprintDirect, FoldingProjectionsAreNotMadeDirectly) {
  const std::vector<std::pair<const char*, CurveCase>> cases = {
      {"half circle, its ends over one point", {true, {50, 50, 5}, {}, 3, 0, M_PI, gp::DX()}},
      {"three quarters of a circle", {true, {50, 50, 5}, {}, 3, 0, 1.5 * M_PI, gp::DX()}},
      {"quarter circle round its side, its ends apart", {true, {50, 50, 5}, {}, 3, M_PI / 4, 3 * M_PI / 4, gp::DX()}},
  };
  for (const auto& [name, c] : cases) {
    SCOPED_TRACE(name);
    const PK_BODY_t body = Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, false);
    const auto [curve, interval] = MakeCurve(c);
    PK_BODY_imprint_cus_normal_o_t o = NormalImprintOptions();
    const long made_before = ops::ImprintsMadeDirectly();
    PK_BODY_imprint_cus_normal(body, 1, &curve, &interval, 1e-6, &o, nullptr);
    EXPECT_EQ(ops::ImprintsMadeDirectly(), made_before);
  }
}

// Curves whose projection along the normal of a planar sheet folds back on itself or collapses (an
// arc or a circle standing upright, a line along the normal), on either road: the imprint is refused
// with the body as it was, whole and sound, rather than split along a path that bounds nothing.
TEST(ImprintDirect, FoldingProjectionsAreRefusedOnEitherRoad) {
  const std::vector<std::pair<const char*, std::vector<CurveCase>>> cases = {
      {"half circle standing upright", {{true, {50, 50, 5}, {}, 3, 0, M_PI, gp::DX()}}},
      {"three quarters of an upright circle", {{true, {50, 50, 5}, {}, 3, 0, 1.5 * M_PI, gp::DX()}}},
      {"upright quarter circle round its side", {{true, {50, 50, 5}, {}, 3, M_PI / 4, 3 * M_PI / 4, gp::DX()}}},
      {"upright circle", {{true, {50, 50, 5}, {}, 3, 0, 0, gp::DX()}}},
      {"line along the normal", {{false, {10, 30, 1}, {10, 30, 6}}}},
      // Not a conic: the split is made and its result refused.
      {"half circle standing upright as a B-curve", {{true, {50, 50, 5}, {}, 3, 0, M_PI, gp::DX(), true}}},
      {"upright quarter circle round its side as a B-curve",
       {{true, {50, 50, 5}, {}, 3, M_PI / 4, 3 * M_PI / 4, gp::DX(), true}}},
      {"upright half circle beside a good line",
       {{false, {10, 10, 5}, {30, 10, 5}}, {true, {50, 50, 5}, {}, 3, 0, M_PI, gp::DY()}}},
  };
  for (const auto& [name, curves] : cases)
    for (const bool nurbs : {false, true})
      for (const bool direct : {true, false}) {
        SCOPED_TRACE(std::string(name) + (nurbs ? " (B-surface target)" : "") + (direct ? "" : " (OCCT's road)"));
        std::string before;
        const Projected r = ProjectOnto(
            [&] {
              const PK_BODY_t body = Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, nurbs);
              before = Describe(body);
              return body;
            },
            curves, direct);
        EXPECT_EQ(r.error, PK_ERROR_operation_failed);
        EXPECT_FALSE(r.made_directly);
        EXPECT_EQ(r.structure, "");
        EXPECT_EQ(r.target, before);
        EXPECT_EQ(r.products, 0);
        EXPECT_EQ(r.areas, "10000.0000 ");
        EXPECT_EQ(r.faults, 0);
      }
}

// Outlines touching edges of the face they lie in (a side along a part of an edge, on either side of
// an imprinted outline's edge, up to a corner, a corner on an edge) are imprinted by the splitter.
// Outlines touching the target's edges: a side along a stretch of one line edge splits it twice and
// is taken directly; the rest goes to the splitter. Both give the same bodies.
TEST(ImprintDirect, TouchingOutlinesGiveTheSplittersBodies) {
  auto square = [](bool nurbs) { return Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, nurbs); };
  auto holed = [](bool nurbs) { return Sheet(Polygon(Rect(0, 0, 100, 100)), {Polygon(Rect(40, 40, 60, 60))}, false, nurbs); };
  // The square with a rectangle imprinted on it: its right side x = 30 bounds both faces.
  auto marked = [](bool nurbs) {
    return WithOutlines(Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, nurbs),
                        {Sheet(Polygon(Rect(10, 10, 30, 40)), {}, false, false)});
  };
  auto rect = [](double x0, double y0, double x1, double y1, int from = 0, bool down = false) {
    return [=](bool) { return Sheet(Polygon(From(Rect(x0, y0, x1, y1), from)), {}, down, false); };
  };
  const std::vector<Case> cases = {
      {"side on the target's left edge", square, rect(0, 10, 30, 20), true},
      {"side on the bottom edge, facing down", square, rect(10, 0, 30, 20, 2, true), true},
      {"on the edge of the target's hole", holed, rect(60, 45, 70, 55), true},
      {"with a hole, a side on an edge", square,
       [](bool) { return Sheet(Polygon(Rect(0, 10, 40, 50)), {Polygon(Rect(20, 20, 30, 30))}, false, false); }, false},
      {"beside an imprinted outline, on its edge", marked, rect(30, 15, 50, 25), true},
      {"inside an imprinted outline, on its edge", marked, rect(20, 15, 30, 25), false},
      // Its corners inside the bottom and left edges split them, and the rest is a path across.
      {"side up to a corner of the target", square, rect(0, 0, 30, 20), true},
      {"side longer than an imprinted outline's edge", marked, rect(30, 5, 50, 25), false},
      {"two sides on edges", square, rect(0, 10, 100, 20), false},
      {"a corner on an edge", square,
       [](bool) { return Sheet(Polygon({{0, 50, 0}, {20, 40, 0}, {20, 60, 0}}), {}, false, false); }, false},
      {"outside, on the edge", square, rect(-20, 10, 0, 20), false},
  };
  for (const Case& c : cases)
    for (const bool nurbs : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-surface target)" : ""));
      const Imprinted direct = Imprint([&] { return c.target(nurbs); }, [&] { return c.tool(false); }, true);
      const Imprinted split = Imprint([&] { return c.target(nurbs); }, [&] { return c.tool(false); }, false);
      EXPECT_EQ(direct.made_directly, c.direct && !nurbs);
      EXPECT_EQ(direct.error, split.error);
      ExpectSameImprint(direct, split);
      EXPECT_EQ(direct.faults, 0);
    }
}

}  // namespace
}  // namespace kivu::pk

namespace kivu::pk {
namespace {

// Outlines imprinted by the splitter on a face with holes near and far from them: the faces have
// the areas the outline cuts off, whichever holes the tests of lying edges and of the face holding
// the outline look at.
TEST(ImprintDirect, FacesWithHolesKeepTheirAreas) {
  auto holed3 = [](bool nurbs) {
    return Sheet(Polygon(Rect(0, 0, 100, 100)),
                 {Polygon(Rect(40, 40, 60, 60)), Circle(20, 80, 5), Polygon(Rect(70, 70, 80, 80))}, false, nurbs);
  };
  const double disc = M_PI * 25.0;
  struct AreaCase {
    const char* name;
    Pts outline;
    std::vector<double> areas;  // the target's faces, largest first
  };
  const std::vector<AreaCase> cases = {
      {"on the outer edge", Rect(0, 10, 30, 20), {10000 - 400 - disc - 100 - 300, 300}},
      {"on a hole's edge", Rect(60, 45, 70, 55), {10000 - 400 - disc - 100 - 100, 100}},
      {"round a hole", Rect(35, 35, 65, 65), {10000 - disc - 100 - 900, 900 - 400}},
      {"away from the holes", Rect(10, 10, 30, 20), {10000 - 400 - disc - 100 - 200, 200}},
      // Only its right side lies in the face: the rest runs inside the hole.
      {"across a hole", Rect(50, 45, 70, 55), {10000 - 400 - disc - 100}},
  };
  for (const AreaCase& c : cases)
    for (const bool nurbs : {false, true})
      for (const bool direct : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-surface target)" : "") + (direct ? "" : " (splitter)"));
        const Imprinted r = Imprint([&] { return holed3(nurbs); },
                                    [&] { return Sheet(Polygon(c.outline), {}, false, false); }, direct);
        EXPECT_EQ(r.error, PK_ERROR_no_errors);
        std::vector<double> areas;
        for (size_t at = 0, next = 0; at < r.areas.size(); at = next + 1) {
          next = r.areas.find(' ', at);
          if (next == std::string::npos) break;
          areas.push_back(std::stod(r.areas.substr(at, next - at)));
        }
        std::sort(areas.rbegin(), areas.rend());
        ASSERT_EQ(areas.size(), c.areas.size());
        for (size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], c.areas[i], 1e-3);
        EXPECT_EQ(r.faults, 0);
      }
}

}  // namespace
}  // namespace kivu::pk

namespace kivu::pk {
namespace {

// A tool in another partition imprinted both ways: where the tool would be split too (edges of the
// target lie in it) the imprint fails and leaves the target as it was, on either road; where only
// the target is split it succeeds.
TEST(ImprintDirect, AToolOfAnotherPartitionIsNotSplit) {
  auto square = [](bool nurbs) { return Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, nurbs); };
  auto holed = [](bool nurbs) { return Sheet(Polygon(Rect(0, 0, 100, 100)), {Polygon(Rect(40, 40, 60, 60))}, false, nurbs); };
  auto marked = [](bool nurbs) {
    return WithOutlines(Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, nurbs),
                        {Sheet(Polygon(Rect(10, 10, 30, 40)), {}, false, false)});
  };
  auto elsewhere = [](const Pts& outline) {
    return [=](bool) {
      PK_PARTITION_t home = 0, other = 0;
      EXPECT_EQ(PK_SESSION_ask_curr_partition(&home), PK_ERROR_no_errors);
      EXPECT_EQ(PK_PARTITION_create_empty(&other), PK_ERROR_no_errors);
      EXPECT_EQ(PK_PARTITION_set_current(other), PK_ERROR_no_errors);
      const PK_BODY_t tool = Sheet(Polygon(outline), {}, false, false);
      EXPECT_EQ(PK_PARTITION_set_current(home), PK_ERROR_no_errors);
      return tool;
    };
  };
  struct PartitionCase {
    const char* name;
    std::function<PK_BODY_t(bool)> target, tool;
    PK_ERROR_code_t error;
  };
  const std::vector<PartitionCase> cases = {
      {"round the target's hole", holed, elsewhere(Rect(30, 30, 70, 70)), PK_ERROR_mixed_partitions},
      {"round an imprinted outline, a side on the target's edge", marked, elsewhere(Rect(0, 5, 50, 50)),
       PK_ERROR_mixed_partitions},
      // No edge of the target lies in these tools.
      {"a side on the target's edge", square, elsewhere(Rect(0, 10, 30, 20)), PK_ERROR_no_errors},
      {"inside the target", square, elsewhere(Rect(10, 10, 30, 20)), PK_ERROR_no_errors},
  };
  for (const PartitionCase& c : cases)
    for (const bool nurbs : {false, true})
      for (const bool direct : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-surface target)" : "") + (direct ? "" : " (splitter)"));
        std::string before;
        const Imprinted r = Imprint(
            [&] {
              const PK_BODY_t t = c.target(nurbs);
              before = Describe(t);
              return t;
            },
            [&] { return c.tool(nurbs); }, direct);
        EXPECT_EQ(r.error, c.error);
        if (c.error != PK_ERROR_no_errors) {
          EXPECT_EQ(r.target, before);
          EXPECT_EQ(r.target_edges + r.target_faces + r.tool_edges + r.tool_faces, 0);
        } else {
          EXPECT_NE(r.target, before);
        }
        EXPECT_EQ(r.faults, 0);
      }
}

}  // namespace
}  // namespace kivu::pk

namespace kivu::pk {
namespace {

// Outlines that share whole edges of the faces they are imprinted on, alone or with other contact
// (one run of the target's edges from vertex to vertex with the rest of the outline inside the face,
// two runs, part of an edge, a corner on an edge or at a vertex, reaching outside, inside an
// imprinted outline, round one): the commonest contact of the pocket and projection sheets. Both
// roads give the splitter's faces, loops, fins, tags and new edges, and the faces have the areas the
// outline cuts off.
TEST(ImprintDirect, OutlinesSharingWholeEdgesGiveTheSplittersFaces) {
  auto square = [](bool nurbs) { return Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, nurbs); };
  // The square with a rectangle imprinted on it, with a rectangle and a circle, with a small circle.
  auto marked = [](bool nurbs) {
    return WithOutlines(Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, nurbs),
                        {Sheet(Polygon(Rect(10, 10, 30, 40)), {}, false, false)});
  };
  auto marked2 = [](bool nurbs) {
    return WithOutlines(Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, nurbs),
                        {Sheet(Polygon(Rect(10, 10, 30, 40)), {}, false, false), Sheet(Circle(70, 70, 10), {}, false, false)});
  };
  auto dotted = [](bool nurbs) {
    return WithOutlines(Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, nurbs), {Sheet(Circle(50, 20, 5), {}, false, false)});
  };
  // The square with an obround imprinted on it (ends about x = 40 and x = 60, radius 10), and the
  // outline beside its right end, on that arc.
  auto rounded = [](bool nurbs) {
    return WithOutlines(Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, nurbs), {Sheet(Obround(40, 60, 50, 10), {}, false, false)});
  };
  auto on_arc = [](bool) {
    BRepBuilderAPI_MakeWire mk;
    mk.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(60, 40, 0), gp_Pnt(90, 40, 0)).Edge());
    mk.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(90, 40, 0), gp_Pnt(90, 60, 0)).Edge());
    mk.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(90, 60, 0), gp_Pnt(60, 60, 0)).Edge());
    mk.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(gp_Pnt(60, 60, 0), gp_Pnt(70, 50, 0), gp_Pnt(60, 40, 0)).Value()).Edge());
    return Sheet(mk.Wire(), {}, false, false);
  };
  // A pentagon: a square with a roof.
  auto house = [](bool nurbs) {
    return Sheet(Polygon({{0, 0, 0}, {100, 0, 0}, {100, 60, 0}, {50, 100, 0}, {0, 60, 0}}), {}, false, nurbs);
  };
  auto poly = [](const Pts& p, bool down = false) {
    return [=](bool) { return Sheet(Polygon(p), {}, down, false); };
  };
  auto holed = [](bool nurbs) { return Sheet(Polygon(Rect(0, 0, 100, 100)), {Polygon(Rect(40, 40, 60, 60))}, false, nurbs); };
  // Beside the imprinted rectangle's right side: a rectangle closed by a half circle of radius 15.
  auto rounded_beside = [](bool) {
    BRepBuilderAPI_MakeWire mk;
    mk.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(30, 10, 0), gp_Pnt(50, 10, 0)).Edge());
    mk.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(gp_Pnt(50, 10, 0), gp_Pnt(65, 25, 0), gp_Pnt(50, 40, 0)).Value()).Edge());
    mk.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(50, 40, 0), gp_Pnt(30, 40, 0)).Edge());
    mk.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(30, 40, 0), gp_Pnt(30, 10, 0)).Edge());
    return Sheet(mk.Wire(), {}, false, false);
  };
  const double disc = M_PI * 100.0, dot = M_PI * 25.0, half = M_PI * 225.0 / 2.0;
  struct SharingCase {
    Case c;
    std::vector<double> areas;  // the target's faces, largest first
  };
  const std::vector<SharingCase> cases = {
      {{"triangle on the bottom edge", square, poly({{0, 0, 0}, {100, 0, 0}, {50, 30, 0}}), true}, {8500, 1500}},
      {{"triangle on the bottom edge from its apex", square, poly({{50, 30, 0}, {0, 0, 0}, {100, 0, 0}}), true},
       {8500, 1500}},
      {{"triangle on the bottom edge facing down", square, poly({{100, 0, 0}, {0, 0, 0}, {50, 30, 0}}, true), true},
       {8500, 1500}},
      {{"quadrilateral on the right edge", square, poly({{100, 0, 0}, {100, 100, 0}, {70, 80, 0}, {60, 20, 0}}), true},
       {7200, 2800}},
      {{"triangle on two edges of the roof", house, poly({{100, 60, 0}, {50, 100, 0}, {0, 60, 0}}), true}, {6000, 2000}},
      {{"triangle on two edges of the roof, facing down", house, poly({{0, 60, 0}, {50, 100, 0}, {100, 60, 0}}, true),
        true},
       {6000, 2000}},
      {{"beside an imprinted outline, on its whole edge", marked, poly(Rect(30, 10, 50, 40)), true}, {8800, 600, 600}},
      {{"beside an imprinted outline, from another corner", marked, poly(From(Rect(30, 10, 50, 40), 2)), true},
       {8800, 600, 600}},
      {{"beside an imprinted outline, facing down", marked, poly(From(Rect(30, 10, 50, 40), 1), true), true},
       {8800, 600, 600}},
      {{"beside an imprinted outline, on two of its edges", marked,
        poly({{10, 40, 0}, {30, 40, 0}, {30, 10, 0}, {50, 10, 0}, {50, 60, 0}, {10, 60, 0}}), true},
       {8000, 1400, 600}},
      {{"beside an imprinted outline, a circle further off", marked2, poly(Rect(30, 10, 50, 40)), false},
       {8800 - disc, 600, 600, disc}},
      {{"below an imprinted outline, on its whole edge", marked, poly({{10, 10, 0}, {20, 2, 0}, {30, 10, 0}}), true},
       {9320, 600, 80}},
      {{"two runs along the target's outer edges", square,
        poly({{0, 0, 0}, {100, 0, 0}, {60, 50, 0}, {100, 100, 0}, {0, 100, 0}, {40, 50, 0}}), false},
       {6000, 2000, 2000}},
      {{"on part of the bottom edge", square, poly({{10, 0, 0}, {100, 0, 0}, {50, 30, 0}}), true}, {8650, 1350}},
      {{"on the bottom edge, the apex on the top edge", square, poly({{0, 0, 0}, {100, 0, 0}, {50, 100, 0}}), false},
       {5000, 2500, 2500}},
      {{"on the bottom edge, the apex at a corner", square, poly({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}}), true},
       {5000, 5000}},
      // Only edges lying wholly in the target are imprinted: here the bottom one, already its edge.
      {{"on the bottom edge, reaching outside", square, poly({{0, 0, 0}, {100, 0, 0}, {50, 130, 0}}), false}, {10000}},
      {{"inside an imprinted outline, on its whole edge", marked, poly({{10, 10, 0}, {30, 10, 0}, {20, 20, 0}}), true},
       {9400, 500, 100}},
      {{"round an imprinted circle, on the bottom edge", dotted, poly({{0, 0, 0}, {100, 0, 0}, {50, 60, 0}}), false},
       {7000, 3000 - dot, dot}},
      // Paths across a face from one of its vertices to another are made directly: the face's hole
      // stays with the piece that keeps its tag, a leaning path gets the line records the import
      // makes, a path may hold an arc.
      {{"on the top edge of a face with a hole", holed, poly({{100, 100, 0}, {0, 100, 0}, {50, 80, 0}}), true}, {8600, 1000}},
      // Here the piece split off holds the hole, which moves to it.
      {{"on the bottom edge of a face with a hole", holed, poly({{0, 0, 0}, {100, 0, 0}, {50, 20, 0}}), true}, {8600, 1000}},
      {{"below the roof, leaning", house, poly({{100, 60, 0}, {50, 100, 0}, {70, 70, 0}}), true}, {7650, 350}},
      {{"beside an imprinted outline, round on the far side", marked, rounded_beside, true},
       {10000 - 600 - 600 - half, 600 + half, 600}},
      {{"beside an imprinted obround, on its arc", rounded, on_arc, false},
       {10000 - 714.1593 - 442.9204, 714.1593, 442.9204}},
  };
  for (const SharingCase& sc : cases)
    for (const bool nurbs : {false, true}) {
      const Case& c = sc.c;
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-surface target)" : ""));
      const Imprinted direct = Imprint([&] { return c.target(nurbs); }, [&] { return c.tool(false); }, true);
      const Imprinted split = Imprint([&] { return c.target(nurbs); }, [&] { return c.tool(false); }, false);
      EXPECT_EQ(direct.made_directly, c.direct && !nurbs);
      EXPECT_FALSE(split.made_directly);
      EXPECT_EQ(direct.error, PK_ERROR_no_errors);
      EXPECT_EQ(split.error, PK_ERROR_no_errors);
      ExpectSameImprint(direct, split);
      // On the same bodies, the two roads make the same records to the last bit.
      const Imprinted same = Imprint([&] { return c.target(nurbs); }, [&] { return c.tool(false); }, false, true, NAN, true);
      ExpectSameImprint(direct, same);
      EXPECT_EQ(direct.records, same.records);
      std::vector<double> areas;
      for (size_t at = 0, next = 0; at < split.areas.size(); at = next + 1) {
        next = split.areas.find(' ', at);
        if (next == std::string::npos) break;
        areas.push_back(std::stod(split.areas.substr(at, next - at)));
      }
      std::sort(areas.rbegin(), areas.rend());
      ASSERT_EQ(areas.size(), sc.areas.size());
      for (size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], sc.areas[i], 1e-3);
      EXPECT_EQ(direct.faults, 0);
      EXPECT_EQ(split.faults, 0);
    }
}

// Three squares of 100 side by side along x on z = 0, sewn into one sheet along their shared edges;
// or, as `solid`, the box of 300 by 100 by 50 whose top (z = 50) is split into three such squares.
PK_BODY_t Squares(bool solid, bool nurbs) {
  TopoDS_Shape shape;
  if (solid) {
    BRepAlgoAPI_Splitter split;
    TopTools_ListOfShape args, tools;
    args.Append(BRepPrimAPI_MakeBox(300, 100, 50).Shape());
    for (const double x : {100.0, 200.0}) tools.Append(BRepBuilderAPI_MakeEdge(gp_Pnt(x, 0, 50), gp_Pnt(x, 100, 50)).Edge());
    split.SetArguments(args);
    split.SetTools(tools);
    split.Build();
    EXPECT_TRUE(split.IsDone());
    shape = split.Shape();
  } else {
    BRepBuilderAPI_Sewing sew;
    for (const double x : {0.0, 100.0, 200.0})
      sew.Add(BRepBuilderAPI_MakeFace(gp_Pln(gp::Origin(), gp::DZ()), Polygon(Rect(x, 0, x + 100, 100)), true).Face());
    sew.Perform();
    shape = sew.SewedShape();
  }
  if (nurbs) shape = BRepBuilderAPI_NurbsConvert(shape, true).Shape();
  bridge::FromShapeOptions options;
  options.merge_faces = false;
  store::Tag body = 0;
  return bridge::ShapeToBody(bridgetest::Session(), shape, options, body).ok() ? body : 0;
}

// The rectangle's outline on the plane z = `z` as a one-face sheet.
PK_BODY_t SheetAt(double x0, double y0, double x1, double y1, double z) {
  TopoDS_Shape shape = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, z), gp::DZ()),
                                               BRepBuilderAPI_MakePolygon(gp_Pnt(x0, y0, z), gp_Pnt(x1, y0, z),
                                                                          gp_Pnt(x1, y1, z), gp_Pnt(x0, y1, z), true)
                                                   .Wire(),
                                               true)
                           .Face();
  bridge::FromShapeOptions options;
  store::Tag body = 0;
  return bridge::ShapeToBody(bridgetest::Session(), shape, options, body).ok() ? body : 0;
}

TEST(ImprintLocal, SplittingTheFacesNearTheEdgesGivesTheWholeBodysSplit) {
  struct LocalCase {
    const char* name;
    double x0, y0, x1, y1;
    int pieces;  // faces the target has after
  };
  // Tools reaching outside the squares (y < 0) leave their edges there out of the imprint.
  const std::vector<LocalCase> cases = {
      {"an edge inside one face", 20, -10, 50, 50, 3},
      {"an edge ending on a shared edge", 50, -10, 100, 50, 3},
      {"an outline running along a shared edge", 60, 20, 100, 80, 4},
      {"an outline across two faces", 50, 20, 150, 80, 5},
      {"an outline across two faces from an outer edge", 150, 0, 250, 50, 5},
  };
  for (const LocalCase& c : cases)
    for (const bool solid : {false, true})
      for (const bool nurbs : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (solid ? " on a solid" : " on a sheet") + (nurbs ? " (B-surface copy)" : ""));
        const double z = solid ? 50.0 : 0.0;
        auto target = [&] { return Squares(solid, nurbs); };
        auto tool = [&] { return SheetAt(c.x0, c.y0, c.x1, c.y1, z); };
        // The splitter's road alone: an outline along a stretch of a shared edge is made directly.
        const Imprinted local = Imprint(target, tool, false, true, z);
        const Imprinted whole = Imprint(target, tool, false, false, z);
        EXPECT_TRUE(local.split_locally);
        EXPECT_FALSE(whole.split_locally);
        EXPECT_FALSE(local.made_directly);
        EXPECT_EQ(local.error, PK_ERROR_no_errors);
        EXPECT_EQ(whole.error, PK_ERROR_no_errors);
        ExpectSameImprint(local, whole);
        EXPECT_EQ(std::count(local.areas.begin(), local.areas.end(), ' '), c.pieces + (solid ? 5 : 0));
        EXPECT_EQ(local.faults, 0);
      }
}

// The square of 300 side on z = 0 with a square hole (100, 100)-(200, 200), and the hole's square as
// a face of its own, sewn into one sheet: the outer face's box holds the inner face.
PK_BODY_t FramedSquare(bool nurbs) {
  BRepBuilderAPI_Sewing sew;
  const gp_Pln plane(gp::Origin(), gp::DZ());
  BRepBuilderAPI_MakeFace frame(plane, Polygon(Rect(0, 0, 300, 300)), true);
  frame.Add(Polygon(Rect(100, 100, 200, 200, true)));
  sew.Add(frame.Face());
  sew.Add(BRepBuilderAPI_MakeFace(plane, Polygon(Rect(100, 100, 200, 200)), true).Face());
  sew.Perform();
  TopoDS_Shape shape = sew.SewedShape();
  if (nurbs) shape = BRepBuilderAPI_NurbsConvert(shape, true).Shape();
  bridge::FromShapeOptions options;
  options.merge_faces = false;
  store::Tag body = 0;
  return bridge::ShapeToBody(bridgetest::Session(), shape, options, body).ok() ? body : 0;
}

// The triangle on the plane z = `z` as a one-face sheet.
PK_BODY_t TriangleAt(const gp_Pnt2d& a, const gp_Pnt2d& b, const gp_Pnt2d& c, double z) {
  TopoDS_Shape shape =
      BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, z), gp::DZ()),
                              Polygon({{a.X(), a.Y(), z}, {b.X(), b.Y(), z}, {c.X(), c.Y(), z}}), true)
          .Face();
  bridge::FromShapeOptions options;
  store::Tag body = 0;
  return bridge::ShapeToBody(bridgetest::Session(), shape, options, body).ok() ? body : 0;
}

TEST(ImprintDirect, PathsAcrossAFaceOfManyGiveTheSplittersRecords) {
  struct PathCase {
    const char* name;
    gp_Pnt2d a, b, c;   // the triangle: a to b along an edge of the squares, c inside one of them
    bool direct;        // taken by the direct road (on the plane squares)
    bool nurbs = true;  // run on the B-surface copies too
  };
  // Corners a hair off the squares' corners are merged with them by the splitter: the merged vertex
  // is the square's as it was when it moves by no more than the import keeps a point for.
  const std::vector<PathCase> cases = {
      {"in the first square, from a corner it shares", {0, 0}, {100, 0}, {50, 30}, true},
      {"in the middle square, between two corners it shares", {200, 100}, {100, 100}, {150, 70}, true},
      {"from corners off the squares' by 1e-13", {200, 100 + 1e-13}, {100 - 1e-13, 100}, {150, 70}, true},
      {"from a corner off the square's by 1e-12", {0, 1e-12}, {100, 0}, {50, 30}, true},
      {"from a corner off the square's by 1e-10", {0, 1e-10}, {100, 0}, {50, 30}, false},
      // (On the B-surface copies the splitter leaves faults in the body with a corner this far off.)
      {"from a corner off the square's by 3e-9", {3e-9, 0}, {100, 0}, {50, 30}, false, false},
  };
  for (const PathCase& c : cases)
    for (const bool solid : {false, true})
      for (const bool nurbs : {false, true}) {
        if (nurbs && !c.nurbs) continue;
        SCOPED_TRACE(std::string(c.name) + (solid ? " on a solid" : " on a sheet") + (nurbs ? " (B-surface copy)" : ""));
        const double z = solid ? 50.0 : 0.0;
        auto target = [&] { return Squares(solid, nurbs); };
        auto tool = [&] { return TriangleAt(c.a, c.b, c.c, z); };
        const Imprinted direct = Imprint(target, tool, true, true, z);
        const Imprinted split = Imprint(target, tool, false, true, z, true);
        EXPECT_EQ(direct.made_directly, c.direct && !nurbs);
        EXPECT_FALSE(split.made_directly);
        EXPECT_EQ(direct.error, PK_ERROR_no_errors);
        EXPECT_EQ(split.error, PK_ERROR_no_errors);
        ExpectSameImprint(direct, split);
        EXPECT_EQ(direct.records, split.records);
        EXPECT_EQ(std::count(direct.areas.begin(), direct.areas.end(), ' '), 4 + (solid ? 5 : 0));
        EXPECT_EQ(direct.faults, 0);
      }
}

TEST(ImprintDirect, PathsFromPointsInsideEdgesGiveTheSplittersRecords) {
  auto square = [](bool nurbs) { return Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, nurbs); };
  // The square with a rectangle imprinted on it: its sides bound both faces.
  auto marked = [](bool nurbs) {
    return WithOutlines(Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, nurbs),
                        {Sheet(Polygon(Rect(10, 10, 30, 40)), {}, false, false)});
  };
  auto house = [](bool nurbs) {
    return Sheet(Polygon({{0, 0, 0}, {100, 0, 0}, {100, 60, 0}, {50, 100, 0}, {0, 60, 0}}), {}, false, nurbs);
  };
  struct SplitCase {
    const char* name;
    std::function<PK_BODY_t(bool)> target;
    Pts outline;
    bool direct;  // taken by the direct road on a plane target
    int faces;    // the target's faces after
  };
  // Each outline's corners inside the target's edges split them there; its sides along those
  // edges become pieces of them, and the rest runs across one face from vertex to vertex.
  const std::vector<SplitCase> cases = {
      {"on the bottom edge from its left end", square, {{0, 0, 0}, {60, 0, 0}, {30, 40, 0}}, true, 2},
      {"on the bottom edge from its right end", square, {{40, 0, 0}, {100, 0, 0}, {70, 40, 0}}, true, 2},
      {"from inside the bottom edge to the far corner", square, {{50, 0, 0}, {100, 0, 0}, {100, 100, 0}}, true, 2},
      {"on two edges from their common corner", square, {{0, 0, 0}, {60, 0, 0}, {0, 40, 0}}, true, 2},
      {"beside an imprinted outline, up part of its edge", marked, Rect(30, 10, 50, 25), true, 3},
      // The split edges bound the outer face too, which the import meets first: the splitter's.
      {"inside an imprinted outline, on two of its edges", marked, Rect(20, 10, 30, 25), false, 3},
      {"below the roof, on the roof and a wall", house, {{100, 60, 0}, {75, 80, 0}, {100, 30, 0}}, true, 2},
      // A corner off the edge by more than the splitter surely merges, yet near it: the splitter's.
      {"a corner a hair off the bottom edge", square, {{0, 0, 0}, {60, 1e-8, 0}, {30, 40, 0}}, false, 2},
      // A corner inside an edge with the outline's other corners inside the face: it touches the
      // edge there, no path across.
      {"touching the bottom edge at a corner", square, {{50, 0, 0}, {60, 20, 0}, {40, 20, 0}}, false, 2},
  };
  for (const SplitCase& c : cases) ExpectPolygonGivesTheSplittersRecords(c.name, c.outline, c.target, c.direct, c.faces);
}

// The outline of a pocket's sheet flush with the edge x = x0 of a panel: its side from (x0, y0) to
// (x0, y1) along the edge, its far end rounded by two quarter arcs of radius (y1 - y0) / 2 from
// x = x1 on; the side runs from (x0, y1) down.
TopoDS_Wire RoundEnded(double x0, double y0, double x1, double y1) {
  const double r = (y1 - y0) / 2.0;
  const gp_Pnt a(x0, y1, 0), b(x0, y0, 0), c(x1, y0, 0), d(x1 + r, y0 + r, 0), e(x1, y1, 0);
  const gp_Ax2 axis(gp_Pnt(x1, y0 + r, 0), gp::DZ());
  BRepBuilderAPI_MakeWire mk;
  mk.Add(BRepBuilderAPI_MakeEdge(a, b).Edge());
  mk.Add(BRepBuilderAPI_MakeEdge(b, c).Edge());
  mk.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(gp_Circ(axis, r), c, d, true).Value()).Edge());
  mk.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(gp_Circ(axis, r), d, e, true).Value()).Edge());
  mk.Add(BRepBuilderAPI_MakeEdge(e, a).Edge());
  return mk.Wire();
}

// Outlines with a side along a stretch inside one line edge of the target (flush with it, both
// corners inside the edge): the edge is split twice, the stretch becomes the outline's side and the
// rest of the outline a path across the face, as the splitter gives it, on the sheet's outer edges,
// a hole's, an edge two faces share, at several sizes; outlines that only touch an edge, or come a
// hair short of it, stay with the splitter. B-surface targets stay with the splitter too.
TEST(ImprintDirect, OutlinesFlushWithAStretchOfAnEdgeGiveTheSplittersRecords) {
  auto square = [](bool nurbs) { return Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, nurbs); };
  auto holed = [](bool nurbs) { return Sheet(Polygon(Rect(0, 0, 100, 100)), {Polygon(Rect(40, 40, 60, 60))}, false, nurbs); };
  auto marked = [](bool nurbs) {
    return WithOutlines(Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, nurbs),
                        {Sheet(Polygon(Rect(10, 10, 30, 40)), {}, false, false)});
  };
  auto panel = [](bool nurbs) { return Sheet(Polygon(Rect(-0.1551, -0.16, 0.1551, 0.16)), {}, false, nurbs); };
  auto squares = [](bool nurbs) { return Squares(false, nurbs); };
  struct FlushCase {
    const char* name;
    std::function<PK_BODY_t(bool)> target;
    Pts outline;
    bool direct;
    int faces;
  };
  const std::vector<FlushCase> cases = {
      {"a small square on the left edge", square, Rect(0, 40, 0.5, 40.5), true, 2},
      {"a rectangle on the bottom edge", square, Rect(20, 0, 60, 30), true, 2},
      {"nearly the whole bottom edge", square, Rect(1e-3, 0, 100 - 1e-3, 10), true, 2},
      {"a triangle on the top edge", square, {{60, 100, 0}, {35, 80, 0}, {20, 100, 0}}, true, 2},
      {"on the left edge of a hole", holed, Rect(30, 42, 40, 58), true, 2},
      // The edge bounds the outer face too, which the import meets first: the splitter's.
      {"inside an imprinted outline, on its edge", marked, Rect(20, 15, 30, 25), false, 3},
      {"on the edge the first square shares with the second", squares, Rect(60, 20, 100, 80), true, 4},
      {"a panel's slot at its right edge", panel, Rect(0.1531, -0.0583, 0.1551, -0.0553), true, 2},
      // One corner 1e-8 off the edge: the splitter may or may not merge it.
      {"a corner a hair off the edge", square, {{0, 40, 0}, {30, 40, 0}, {30, 50, 0}, {1e-8, 50, 0}}, false, 2},
      // Its corners on the edge's ends: the side is the edge itself, the rest a path across.
      {"a side along the whole edge", square, Rect(0, 0, 100, 20), true, 2},
  };
  for (const FlushCase& c : cases) ExpectPolygonGivesTheSplittersRecords(c.name, c.outline, c.target, c.direct, c.faces);

  // Pockets' outlines with a rounded far end, flush with a panel's edge or with the edge two faces
  // share; and a circle tangent to the edge, which the splitter alone imprints. Outlines with edges
  // split at `split` (two arcs or two lines in a row on one curve, as a pocket's sheet may have them)
  // come back from the splitter with each row joined into one edge; so do outlines whose edges stay
  // `apart`, each on a record of its own, as a sheet copied from a part's face has them.
  struct WireCase {
    const char* name;
    std::function<PK_BODY_t(bool)> target;
    std::function<TopoDS_Wire()> outline;
    bool direct;
    Pts split = {};
    bool apart = false;
  };
  const std::vector<WireCase> wire_cases = {
      {"a rounded slot on the left edge", square, [] { return RoundEnded(0, 30, 20, 40); }, true},
      {"a rounded slot at a panel's scale", panel, [] { return RoundEnded(-0.1551, -0.0583, -0.1531, -0.0553); }, true},
      // In the second square, whose edge the first square, met first by the import, shares.
      {"a rounded slot on a shared edge", squares, [] { return RoundEnded(100, 30, 120, 40); }, false},
      {"a circle tangent to the bottom edge", square, [] { return Circle(50, 10, 10); }, false},
      {"a rounded slot ending in two arcs", square, [] { return RoundEnded(0, 30, 20, 40); }, true, {{25, 35, 0}}},
      {"a rounded slot ending in two arcs at a panel's scale", panel,
       [] { return RoundEnded(-0.1551, -0.0583, -0.1531, -0.0553); }, true, {{-0.1516, -0.0568, 0}}},
      {"a rectangle on the bottom edge with its top in two lines", square, [] { return Polygon(Rect(20, 0, 60, 30)); },
       true, {{40, 30, 0}}},
      {"a rounded slot with its end and a side split", square, [] { return RoundEnded(0, 30, 20, 40); }, true,
       {{25, 35, 0}, {10, 30, 0}}},
      // Its base is the square's bottom edge: a path across from corner to corner.
      {"a triangle on the whole bottom edge with a side in two lines", square,
       [] { return Polygon({{0, 0, 0}, {100, 0, 0}, {50, 30, 0}}); }, true, {{75, 15, 0}}},
      {"a rounded slot ending in two arcs of their own", square, [] { return RoundEnded(0, 30, 20, 40); }, true, {},
       true},
      {"a rounded slot ending in two arcs of their own at a panel's scale", panel,
       [] { return RoundEnded(-0.1551, -0.0583, -0.1531, -0.0553); }, true, {}, true},
  };
  for (const WireCase& c : wire_cases)
    for (const bool down : {false, true})
      for (const bool nurbs : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (down ? ", facing down" : "") + (nurbs ? " (B-surface target)" : ""));
        auto target = [&] { return c.target(nurbs); };
        auto tool = [&] {
          const TopoDS_Wire w = c.outline();
          const PK_BODY_t sheet = SplitAt(Sheet(down ? TopoDS::Wire(w.Reversed()) : w, {}, down, false, !c.apart), c.split);
          if (c.apart) {
            // Each edge on a record of its own, the two arcs too.
            const store::Session& s = bridgetest::Session();
            std::set<store::Tag> curves;
            for (store::Tag e : s.Get<store::Body>(sheet)->edges) curves.insert(s.Get<store::Edge>(e)->curve);
            EXPECT_EQ(curves.size(), 5u);
          }
          return sheet;
        };
        const Imprinted direct = Imprint(target, tool, true);
        const Imprinted split = Imprint(target, tool, false, true, NAN, true);
        EXPECT_EQ(direct.made_directly, c.direct && !nurbs);
        EXPECT_EQ(direct.error, PK_ERROR_no_errors);
        EXPECT_EQ(split.error, PK_ERROR_no_errors);
        ExpectSameImprint(direct, split);
        EXPECT_EQ(direct.records, split.records);
        EXPECT_EQ(direct.faults, 0);
      }
}

TEST(ImprintDirect, TwoPathsFromLoopToLoopGiveTheSplittersRecords) {
  // The square with holes, its outer edges split at the points the tools' corners lie on.
  auto holed = [](bool nurbs, const std::vector<Pts>& holes, const Pts& splits) {
    std::vector<TopoDS_Wire> wires;
    for (const Pts& h : holes) wires.push_back(Polygon(h));
    return SplitAt(Sheet(Polygon(Rect(0, 0, 100, 100)), wires, false, nurbs), splits);
  };
  const Pts hole = Rect(40, 40, 60, 60), below = Rect(45, 10, 55, 20);
  const std::vector<Pts> pair{Rect(20, 40, 40, 60), Rect(60, 40, 80, 60)};
  struct TwoPathCase {
    const char* name;
    std::vector<Pts> holes;
    Pts outline;  // its sides on the target's edges are pieces of them; the other two run across
    Pts splits;   // the points the target's outer edges are split at
    bool direct;  // taken by the direct road on a plane target
  };
  const std::vector<TwoPathCase> cases = {
      // From the outer loop to a hole: two pieces, each with one loop.
      {"below the hole", {hole}, Rect(40, 0, 60, 40), {{40, 0, 0}, {60, 0, 0}}, true},
      {"right of the hole", {hole}, Rect(60, 40, 100, 60), {{100, 40, 0}, {100, 60, 0}}, true},
      {"above the hole", {hole}, Rect(40, 60, 60, 100), {{40, 100, 0}, {60, 100, 0}}, true},
      {"left of the hole", {hole}, Rect(0, 40, 40, 60), {{0, 40, 0}, {0, 60, 0}}, true},
      {"below the hole, widening", {hole}, {{20, 0, 0}, {80, 0, 0}, {60, 40, 0}, {40, 40, 0}}, {{20, 0, 0}, {80, 0, 0}},
       true},
      {"below the hole, sides of two edges", {hole},
       {{40, 0, 0}, {60, 0, 0}, {65, 20, 0}, {60, 40, 0}, {40, 40, 0}, {35, 20, 0}}, {{40, 0, 0}, {60, 0, 0}}, true},
      {"right of the hole, a second hole below it", {hole, below}, Rect(60, 40, 100, 60), {{100, 40, 0}, {100, 60, 0}},
       true},
      // One of the pieces holds the second hole.
      {"below the hole, round the second hole", {hole, below}, Rect(40, 0, 60, 40), {{40, 0, 0}, {60, 0, 0}}, false},
      // Both paths end at one corner of the hole: the loop would pinch there.
      {"two paths to one corner of the hole", {hole}, {{0, 0, 0}, {40, 0, 0}, {40, 40, 0}}, {{40, 0, 0}}, false},
      // Between two holes: the piece between them split off, the holes one loop of the rest.
      {"between two holes", pair, Rect(40, 40, 60, 60), {}, true},
      {"between two holes, widening", {pair[0], Rect(60, 30, 80, 70)}, {{40, 40, 0}, {60, 30, 0}, {60, 70, 0}, {40, 60, 0}},
       {}, true},
      {"between two holes, sides of two edges", pair,
       {{40, 40, 0}, {50, 35, 0}, {60, 40, 0}, {60, 60, 0}, {50, 65, 0}, {40, 60, 0}}, {}, true},
      {"between two holes, a third hole above", {pair[0], pair[1], Rect(45, 75, 55, 85)}, Rect(40, 40, 60, 60), {}, true},
      // The piece between the holes holds a third one.
      {"between two holes, round a third hole", {pair[0], pair[1], Rect(45, 45, 55, 55)}, Rect(40, 40, 60, 60), {},
       false},
  };
  for (const TwoPathCase& c : cases)
    ExpectPolygonGivesTheSplittersRecords(
        c.name, c.outline, [&](bool nurbs) { return holed(nurbs, c.holes, c.splits); }, c.direct, 2);
}

// Outlines with a side along a row of the square's edges, end to end on one line (the edge split at
// points between the side's ends): the splitter finds the side's pieces on those edges and leaves
// them, and the rest of the outline, a path between two vertices of the face, is imprinted directly
// with the splitter's records, holes inside the piece split off moving to it. A side ending inside
// an edge of the row goes to the splitter.
TEST(ImprintDirect, OutlinesAlongRowsOfEdgesGiveTheSplittersRecords) {
  // The square with holes, or the three squares sewn along their shared edges, its edges split.
  auto target_of = [](bool nurbs, bool squares, const std::vector<Pts>& holes, const Pts& splits) {
    if (squares) return SplitAt(Squares(false, nurbs), splits);
    std::vector<TopoDS_Wire> wires;
    for (const Pts& h : holes) wires.push_back(Polygon(h));
    return SplitAt(Sheet(Polygon(Rect(0, 0, 100, 100)), wires, false, nurbs), splits);
  };
  const Pts hole = Rect(40, 40, 60, 60);
  struct RowCase {
    const char* name;
    std::vector<Pts> holes;
    Pts outline;
    Pts splits;   // the points the target's edges are split at
    bool direct;  // taken by the direct road on a plane target
    bool squares = false;
  };
  const std::vector<RowCase> cases = {
      {"a triangle on two edges", {}, {{0, 0, 0}, {100, 0, 0}, {50, 40, 0}}, {{50, 0, 0}}, true},
      {"a triangle on three edges", {}, {{0, 0, 0}, {100, 0, 0}, {50, 40, 0}}, {{30, 0, 0}, {70, 0, 0}}, true},
      {"a quadrilateral on two edges", {}, {{0, 0, 0}, {100, 0, 0}, {60, 40, 0}, {20, 40, 0}}, {{50, 0, 0}}, true},
      {"a triangle between points split off an edge", {}, {{20, 0, 0}, {80, 0, 0}, {50, 40, 0}},
       {{20, 0, 0}, {50, 0, 0}, {80, 0, 0}}, true},
      {"a triangle on two edges of a hole", {hole}, {{40, 40, 0}, {50, 20, 0}, {60, 40, 0}}, {{50, 40, 0}}, true},
      {"a triangle on two edges of a shared edge", {}, {{100, 0, 0}, {100, 100, 0}, {60, 50, 0}}, {{100, 50, 0}}, true,
       true},
      // The rest of the face, round the hole, is the piece split off: the hole moves to it.
      {"a triangle on two edges, a hole beside it", {hole}, {{0, 0, 0}, {100, 0, 0}, {50, 30, 0}}, {{50, 0, 0}}, true},
      // The piece split off holds the hole, or one hole of two (the other inside its box).
      {"a triangle round a hole", {hole}, {{0, 0, 0}, {100, 0, 0}, {50, 80, 0}}, {{50, 0, 0}}, true},
      {"a triangle round one hole, beside another", {hole, Rect(70, 70, 90, 90)}, {{0, 0, 0}, {100, 0, 0}, {50, 80, 0}},
       {{50, 0, 0}}, true},
      // The side ends inside an edge of the row.
      {"a triangle on part of a row", {}, {{0, 0, 0}, {70, 0, 0}, {35, 40, 0}}, {{50, 0, 0}}, false},
  };
  for (const RowCase& c : cases)
    ExpectPolygonGivesTheSplittersRecords(
        c.name, c.outline, [&](bool nurbs) { return target_of(nurbs, c.squares, c.holes, c.splits); }, c.direct,
        c.squares ? 4 : 2);
}

TEST(ImprintLocal, FacesOnlyTheEdgesBoxesReachStayOutOfTheSplit) {
  struct FrameCase {
    const char* name;
    std::function<TopoDS_Wire()> outline;
    bool local;  // the frame is left out of the split
  };
  // Each outline lies in the inner square, inside the frame's box.
  const std::vector<FrameCase> cases = {
      {"a triangle", [] { return Polygon({{120, 120, 0}, {180, 120, 0}, {120, 180, 0}}); }, true},
      {"a circle", [] { return Circle(150, 150, 30); }, true},
      {"a B-curve side", [] { return Bulged(120, 120, 170, 180, 10, false); }, true},
      {"a half ellipse side", [] { return Bulged(120, 120, 170, 180, 10, true); }, true},
      {"a triangle close to the hole's edge", [] { return Polygon({{100.001, 150, 0}, {180, 120, 0}, {180, 180, 0}}); }, true},
      {"a triangle touching the hole's edge", [] { return Polygon({{100, 150, 0}, {180, 120, 0}, {180, 180, 0}}); }, false},
  };
  for (const FrameCase& c : cases)
    for (const bool nurbs : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-surface copy)" : ""));
      auto target = [&] { return FramedSquare(nurbs); };
      auto tool = [&] { return Sheet(c.outline(), {}, false, false); };
      const Imprinted local = Imprint(target, tool, false, true);
      const Imprinted whole = Imprint(target, tool, false, false);
      EXPECT_EQ(local.split_locally, c.local);
      EXPECT_FALSE(whole.split_locally);
      EXPECT_EQ(local.error, PK_ERROR_no_errors);
      EXPECT_EQ(whole.error, PK_ERROR_no_errors);
      ExpectSameImprint(local, whole);
      // The inner square is split along the outline; the frame keeps its area.
      EXPECT_EQ(std::count(local.areas.begin(), local.areas.end(), ' '), 3);
      EXPECT_NE(local.areas.find("80000.0000"), std::string::npos);
      EXPECT_EQ(local.faults, 0);
    }
}

// The square of 300 side on z = 0 with a hole (100, 100)-(200, 200) whose right side bulges out by 30
// (a B-curve, or a half ellipse), the hole as a face of its own, and a square (300, 0)-(400, 100)
// beside the frame, sewn into one sheet.
PK_BODY_t FramedBulge(bool ellipse, bool nurbs) {
  BRepBuilderAPI_Sewing sew;
  const gp_Pln plane(gp::Origin(), gp::DZ());
  const TopoDS_Wire hole = Bulged(100, 100, 200, 200, 30, ellipse);
  BRepBuilderAPI_MakeFace frame(plane, Polygon(Rect(0, 0, 300, 300)), true);
  frame.Add(TopoDS::Wire(hole.Reversed()));
  sew.Add(frame.Face());
  sew.Add(BRepBuilderAPI_MakeFace(plane, hole, true).Face());
  sew.Add(BRepBuilderAPI_MakeFace(plane, Polygon(Rect(300, 0, 400, 100)), true).Face());
  sew.Perform();
  TopoDS_Shape shape = sew.SewedShape();
  if (nurbs) shape = BRepBuilderAPI_NurbsConvert(shape, true).Shape();
  bridge::FromShapeOptions options;
  options.merge_faces = false;
  store::Tag body = 0;
  return bridge::ShapeToBody(bridgetest::Session(), shape, options, body).ok() ? body : 0;
}

TEST(ImprintLocal, FacesReachAsFarAsTheirCurvedEdges) {
  // A triangle in the hole's face beyond the chord of its bulging side: only that side's curve
  // brings the face's box to the triangle.
  for (const bool ellipse : {false, true})
    for (const bool nurbs : {false, true}) {
      SCOPED_TRACE(std::string(ellipse ? "a half ellipse side" : "a B-curve side") + (nurbs ? " (B-surface copy)" : ""));
      auto target = [&] { return FramedBulge(ellipse, nurbs); };
      auto tool = [&] { return Sheet(Polygon({{205, 145, 0}, {215, 150, 0}, {205, 155, 0}}), {}, false, false); };
      const Imprinted local = Imprint(target, tool, false, true);
      const Imprinted whole = Imprint(target, tool, false, false);
      EXPECT_TRUE(local.split_locally);
      EXPECT_EQ(local.error, PK_ERROR_no_errors);
      EXPECT_EQ(whole.error, PK_ERROR_no_errors);
      ExpectSameImprint(local, whole);
      EXPECT_EQ(std::count(local.areas.begin(), local.areas.end(), ' '), 4);
      EXPECT_EQ(local.faults, 0);
    }
}

// The sheet of faces bounded by the outlines, each a face of its own, in the plane z = 0.
PK_BODY_t FacesOf(const std::vector<TopoDS_Wire>& outlines) {
  BRep_Builder bb;
  TopoDS_Compound c;
  bb.MakeCompound(c);
  for (const TopoDS_Wire& w : outlines) bb.Add(c, BRepBuilderAPI_MakeFace(gp_Pln(gp::Origin(), gp::DZ()), w, true).Face());
  bridge::FromShapeOptions options;
  store::Tag body = 0;
  return bridge::ShapeToBody(bridgetest::Session(), c, options, body).ok() ? body : 0;
}

TEST(ImprintLocal, OutlinesRunningOnFromEdgesApartStayApart) {
  struct ChainCase {
    const char* name;
    std::function<std::vector<TopoDS_Wire>()> outlines;
    int pieces;  // faces the target has after
  };
  // The frame's box holds every outline. Its classifier places the first edge of an outline in the
  // hole; the edges running on from it are outside the frame too, but not those of an outline of
  // their own, nor those that reach its boundary.
  const std::vector<ChainCase> cases = {
      {"a triangle in the hole", [] { return std::vector{Polygon({{120, 120, 0}, {180, 120, 0}, {120, 180, 0}})}; }, 4},
      {"a triangle in the hole and one in the frame",
       [] {
         return std::vector{Polygon({{120, 120, 0}, {180, 120, 0}, {120, 180, 0}}),
                            Polygon({{20, 20, 0}, {60, 20, 0}, {20, 60, 0}})};
       },
       5},
      {"a triangle from the hole across its side",
       [] { return std::vector{Polygon({{150, 150, 0}, {260, 140, 0}, {260, 160, 0}})}; }, 5},
  };
  for (const ChainCase& c : cases)
    for (const bool ellipse : {false, true})
      for (const bool nurbs : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (ellipse ? ", a half ellipse side" : ", a B-curve side") +
                     (nurbs ? " (B-surface copy)" : ""));
        auto target = [&] { return FramedBulge(ellipse, nurbs); };
        auto tool = [&] { return FacesOf(c.outlines()); };
        const Imprinted local = Imprint(target, tool, false, true);
        const Imprinted whole = Imprint(target, tool, false, false);
        EXPECT_TRUE(local.split_locally);
        EXPECT_EQ(local.error, PK_ERROR_no_errors);
        EXPECT_EQ(whole.error, PK_ERROR_no_errors);
        ExpectSameImprint(local, whole);
        EXPECT_EQ(std::count(local.areas.begin(), local.areas.end(), ' '), c.pieces);
        EXPECT_EQ(local.faults, 0);
      }
}

}  // namespace
}  // namespace kivu::pk

namespace kivu::pk {
namespace {

// A curve projection along the normal of a planar sheet, by the direct road for a closed loop inside
// one face when `loops_direct`, else by the splitter on the same projected edges: the body's records
// in full, its faces and loops, which of its entities are new, and the product edges' places.
struct LoopImprint {
  PK_ERROR_code_t error = 0;
  std::string records, target, tags, products;
  bool loop_made_directly = false;
};

LoopImprint ImprintLoop(const std::function<PK_BODY_t()>& target, const std::vector<CurveCase>& curves,
                        bool loops_direct) {
  const bool was = ops::ImprintProjectedLoopsDirectly();
  ops::ImprintProjectedLoopsDirectly() = loops_direct;
  const PK_BODY_t body = target();
  MadeCurves made = MakeCurves(curves);
  std::vector<PK_CURVE_t>& cs = made.curves;
  std::vector<PK_INTERVAL_t>& is = made.intervals;
  PK_BODY_imprint_cus_normal_o_t o = NormalImprintOptions();
  PK_TOPOL_track_r_t tracking{};
  const store::Session& s = bridgetest::Session();
  const store::Body before = *s.Get<store::Body>(body);
  const long made_before = ops::ProjectedLoopsMadeDirectly();
  LoopImprint r;
  r.error = PK_BODY_imprint_cus_normal(body, static_cast<int>(cs.size()), cs.data(), is.data(), 1e-6, &o, &tracking);
  r.loop_made_directly = ops::ProjectedLoopsMadeDirectly() > made_before;
  const store::Body* after = s.Get<store::Body>(body);
  for (const auto& [now, was_list] : {std::pair{&after->faces, &before.faces}, std::pair{&after->edges, &before.edges},
                                      std::pair{&after->vertices, &before.vertices}}) {
    for (store::Tag t : *now) {
      const auto it = std::find(was_list->begin(), was_list->end(), t);
      r.tags += it == was_list->end() ? "new " : std::to_string(it - was_list->begin()) + " ";
    }
    r.tags += "| ";
  }
  if (r.error == PK_ERROR_no_errors && tracking.n_track_records == 1) {
    const PK_TOPOL_track_record_t& tr = tracking.track_records[0];
    for (int i = 0; i < tr.n_product_topols; ++i)
      r.products += std::to_string(std::find(after->edges.begin(), after->edges.end(), tr.product_topols[i]) -
                                   after->edges.begin()) + " ";
  }
  PK_TOPOL_track_r_f(&tracking);
  r.records = bridgetest::BodyRecords(body);
  r.target = Describe(body);
  ops::ImprintProjectedLoopsDirectly() = was;
  return r;
}

// Curves whose exact projections onto a plane sheet of one face close one loop inside it, away from
// its edges: the direct road gives the splitter's records to the last bit (merged vertices, edges,
// loops from the same first fin, new tags in the same order, the same product edges), whatever order
// and sense the curves come in and whichever way the sheet faces. Loops it cannot decide (touching
// the face's edge, two loops, across two faces, round a hole, open, crossing themselves, three edges
// at a vertex, on a B-surface sheet) go to the splitter. Where two or more of the edges that meet lie
// on B-curves, their meetings are intersected side by side on helper threads.
TEST(ImprintDirect, ProjectedLoopsInsideAFaceGiveTheSplittersRecords) {
  auto line = [](double x0, double y0, double x1, double y1, double z = 5) {
    return CurveCase{false, {x0, y0, z}, {x1, y1, z}};
  };
  auto arc = [](double x, double y, double r, double t0, double t1, bool bcurve = false) {
    return CurveCase{true, {x, y, 3}, {}, r, t0, t1, gp::DZ(), bcurve};
  };
  const double d = 3e-15;
  const std::vector<CurveCase> rect = {line(10, 10, 30, 10), line(30, 10, 30, 20), line(30, 20, 10, 20),
                                       line(10, 20, 10, 10)};
  const std::vector<CurveCase> obround = {line(20, 40, 50, 40, 3), arc(50, 50, 10, -M_PI / 2, M_PI / 2),
                                          line(50, 60, 20, 60, 3), arc(20, 50, 10, M_PI / 2, 3 * M_PI / 2)};
  const std::vector<CurveCase> b_obround = {line(20, 40, 50, 40, 3), arc(50, 50, 10, -M_PI / 2, M_PI / 2, true),
                                            line(50, 60, 20, 60, 3), arc(20, 50, 10, M_PI / 2, 3 * M_PI / 2, true)};
  struct LoopCase {
    const char* name;
    std::vector<CurveCase> curves;
    bool direct;
    std::function<PK_BODY_t(bool)> target;
  };
  auto square = [](bool down) { return Sheet(Polygon(Rect(0, 0, 100, 100)), {}, down, false); };
  auto b_square = [](bool down) { return Sheet(Polygon(Rect(0, 0, 100, 100)), {}, down, true); };
  auto holed = [](bool down) {
    return Sheet(Polygon(Rect(0, 0, 100, 100)), {Polygon(Rect(40, 40, 60, 60))}, down, false);
  };
  auto squares = [](bool) { return Squares(false, false); };
  std::vector<CurveCase> two = rect;
  for (const CurveCase& c : rect) two.push_back(line(c.a.X() + 50, c.a.Y() + 50, c.b.X() + 50, c.b.Y() + 50));
  const std::vector<LoopCase> cases = {
      {"rectangle", rect, true, square},
      {"rectangle clockwise", {line(10, 10, 10, 20), line(10, 20, 30, 20), line(30, 20, 30, 10), line(30, 10, 10, 10)},
       true, square},
      {"rectangle shuffled, some sides reversed",
       {line(30, 10, 30, 20), line(10, 20, 30, 20), line(10, 10, 30, 10), line(10, 10, 10, 20)}, true, square},
      {"rectangle from its third side, the first reversed",
       {line(10, 20, 30, 20), line(10, 20, 10, 10), line(10, 10, 30, 10), line(30, 10, 30, 20)}, true, square},
      {"rectangle whose sides' ends differ in their last bits",
       {line(10, 10, 30 + d, 10), line(30, 10, 30, 20 + 2 * d), line(30, 20, 10, 20), line(10, 20, 10, 10 - d)}, true,
       square},
      {"triangle of leaning lines", {line(10, 10, 40, 10, 2), line(40, 10, 20, 30, 6), line(20, 30, 10, 10, 3)}, true,
       square},
      {"obround of lines and arcs", obround, true, square},
      {"obround of lines and B-curves", b_obround, true, square},
      {"half circle about a leaning axis, closed by a line",
       {{true, {50, 50, 5}, {}, 10, 0, M_PI, gp_Dir(0, 0.3, 1)}, line(40, 50, 60, 50)}, true, square},
      // Left to the splitter.
      {"rectangle on the face's edge",
       {line(0, 10, 30, 10), line(30, 10, 30, 20), line(30, 20, 0, 20), line(0, 20, 0, 10)}, false, square},
      {"two rectangles", two, false, square},
      {"rectangle across two faces",
       {line(90, 10, 130, 10, 0), line(130, 10, 130, 20, 0), line(130, 20, 90, 20, 0), line(90, 20, 90, 10, 0)}, false,
       squares},
      {"rectangle round the hole",
       {line(30, 30, 70, 30), line(70, 30, 70, 70), line(70, 70, 30, 70), line(30, 70, 30, 30)}, false, holed},
      {"open path", {line(10, 10, 30, 10), line(30, 10, 30, 20), line(30, 20, 10, 20)}, false, square},
      {"bow tie", {line(10, 10, 30, 20), line(30, 20, 30, 10), line(30, 10, 10, 20), line(10, 20, 10, 10)}, false,
       square},
      {"rectangle with a diagonal",
       {line(10, 10, 30, 10), line(30, 10, 30, 20), line(30, 20, 10, 20), line(10, 20, 10, 10), line(10, 10, 30, 20)},
       false, square},
      {"arc crossing the line it runs on from",
       {line(10, 10, 40, 10, 3), arc(32.5, 20, 12.5, M_PI, 2 * M_PI - std::atan2(10.0, 7.5)), line(20, 20, 10, 10, 3)},
       false, square},
      {"B-curve arc crossing the line it runs on from",
       {line(10, 10, 40, 10, 3), arc(32.5, 20, 12.5, M_PI, 2 * M_PI - std::atan2(10.0, 7.5), true),
        line(20, 20, 10, 10, 3)},
       false, square},
      {"B-curve arc crossing the line it runs on to, listed last",
       {line(20, 20, 10, 10, 3), line(10, 10, 40, 10, 3),
        arc(32.5, 20, 12.5, M_PI, 2 * M_PI - std::atan2(10.0, 7.5), true)},
       false, square},
      {"rectangle on a B-surface sheet", rect, false, b_square},
  };
  const double threaded = ops::ThreadedMeetingSeconds();
  const long side_by_side = ops::MeetingsIntersectedSideBySide();
  for (const LoopCase& c : cases)
    for (const bool down : {false, true})
      for (const double threshold : {threaded, 0.0}) {
        SCOPED_TRACE(std::string(c.name) + (down ? " (sheet facing down)" : "") +
                     (threshold == 0.0 ? ", meetings on threads" : ""));
        ops::ThreadedMeetingSeconds() = threshold;
        const LoopImprint direct = ImprintLoop([&] { return c.target(down); }, c.curves, true);
        ops::ThreadedMeetingSeconds() = threaded;
        const LoopImprint split = ImprintLoop([&] { return c.target(down); }, c.curves, false);
        EXPECT_EQ(direct.loop_made_directly, c.direct);
        EXPECT_FALSE(split.loop_made_directly);
        EXPECT_EQ(direct.error, split.error);
        EXPECT_EQ(direct.records, split.records);
        EXPECT_EQ(direct.target, split.target);
        EXPECT_EQ(direct.tags, split.tags);
        EXPECT_EQ(direct.products, split.products);
      }
  // The loops of B-curves and lines had their meetings intersected on threads.
  EXPECT_GT(ops::MeetingsIntersectedSideBySide(), side_by_side);
}


// The body's faces as sets: each face its sense and its loops, each loop its fins from the one that
// starts at the least point (as Describe gives them), loops and faces sorted; with the faces' areas
// sorted, the number of edges and their total length. Two splits that differ only in the order of
// their faces, loops and fins describe alike.
struct SplitSheet {
  std::string faces, areas;
  std::vector<double> area_values;  // sorted, of the faces' shapes
  size_t edges = 0;
  double length = 0.0;
  PK_ERROR_code_t error = PK_ERROR_no_errors;
  int products = 0;
  bool planar = false;  // made in the plane, without the splitter
};

SplitSheet SplitInPlane(const std::function<PK_BODY_t()>& target, const std::vector<CurveCase>& curves, bool planar) {
  const bool was = ops::PlanarFaceSplits();
  ops::PlanarFaceSplits() = planar;
  const long made = ops::PlanarFaceSplitsMade();
  const PK_BODY_t body = target();
  MadeCurves m = MakeCurves(curves);
  PK_BODY_imprint_cus_normal_o_t o = NormalImprintOptions();
  PK_TOPOL_track_r_t tracking{};
  SplitSheet r;
  r.error = PK_BODY_imprint_cus_normal(body, static_cast<int>(m.curves.size()), m.curves.data(), m.intervals.data(),
                                       0.0, &o, &tracking);
  ops::PlanarFaceSplits() = was;
  r.planar = ops::PlanarFaceSplitsMade() > made;
  if (r.error == PK_ERROR_no_errors && tracking.n_track_records == 1) r.products = tracking.track_records[0].n_product_topols;
  PK_TOPOL_track_r_f(&tracking);
  const store::Session& s = bridgetest::Session();
  EXPECT_EQ(store::CheckBodyStructure(s, body), "");
  std::vector<std::string> faces;
  std::vector<double> areas;
  for (store::Tag f : s.Get<store::Body>(body)->faces) {
    const store::Face* face = s.Get<store::Face>(f);
    std::vector<std::string> loops;
    for (store::Tag l : face->loops) {
      std::vector<std::string> fins;
      for (store::Tag fin : store::LoopFins(s, l)) {
        const store::Fin* fr = s.Get<store::Fin>(fin);
        const store::Edge* e = s.Get<store::Edge>(fr->edge);
        fins.push_back(!e ? "." + At(fr->vertex)
                          : (fr->positive ? "+" : "-") + (e->start ? At(fr->positive ? e->start : e->end) : "ring"));
      }
      std::rotate(fins.begin(), std::min_element(fins.begin(), fins.end()), fins.end());
      std::string loop = "[";
      for (const std::string& x : fins) loop += x;
      loops.push_back(loop + "]");
    }
    std::sort(loops.begin(), loops.end());
    std::string one = face->positive ? "face+" : "face-";
    for (const std::string& l : loops) one += " " + l;
    faces.push_back(one);
    double area = 0.0;
    areas.push_back(bridgetest::FaceArea(f, area) ? area : -1.0);
  }
  std::sort(faces.begin(), faces.end());
  std::sort(areas.begin(), areas.end());
  for (const std::string& f : faces) r.faces += f + "\n";
  for (double a : areas) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.6f ", a);
    r.areas += buf;
  }
  bridge::ShapeMap map;
  EXPECT_TRUE(bridge::BodyToShape(s, body, map).ok());
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(map.shape, TopAbs_EDGE, edges);
  r.edges = static_cast<size_t>(edges.Extent());
  for (int k = 1; k <= edges.Extent(); ++k) {
    GProp_GProps g;
    BRepGProp::LinearProperties(edges(k), g);
    r.length += g.Mass();
  }
  for (TopExp_Explorer ex(map.shape, TopAbs_FACE); ex.More(); ex.Next()) {
    GProp_GProps g;
    BRepGProp::SurfaceProperties(ex.Current(), g);
    r.area_values.push_back(std::abs(g.Mass()));
  }
  std::sort(r.area_values.begin(), r.area_values.end());
  return r;
}

// The plane split's sheet is the splitter's: the same faces and loops, areas, edges, lengths and
// tracked products, or the same error.
void ExpectTheSplittersSheet(const SplitSheet& planar, const SplitSheet& splitter) {
  EXPECT_EQ(planar.error, splitter.error);
  EXPECT_EQ(planar.faces, splitter.faces);
  EXPECT_EQ(planar.areas, splitter.areas);
  EXPECT_EQ(planar.edges, splitter.edges);
  EXPECT_NEAR(planar.length, splitter.length, 1e-9 * std::max(1.0, splitter.length));
  EXPECT_EQ(planar.products, splitter.products);
}

// Lines and arcs lying in a plane sheet of one face, imprinted with no tolerance: split in the plane,
// they give the faces the splitter gives (the same loops of the same edges, areas, edge count and
// length, new edges), faces, loops and fins in another order at most. What cannot be judged surely
// (an arc nearly touching an edge, an end a little off an edge) and edges ending loose inside the
// face go to the splitter.
TEST(ImprintPlanar, LinesAndArcsInThePlaneGiveTheSplittersFaces) {
  auto square = [] { return Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, false); };
  auto down = [] { return Sheet(Polygon(Rect(0, 0, 100, 100)), {}, true, false); };
  auto holed = [] { return Sheet(Polygon(Rect(0, 0, 100, 100)), {Polygon(Rect(40, 40, 60, 60))}, false, false); };
  auto round_hole = [] { return Sheet(Polygon(Rect(0, 0, 100, 100)), {Circle(50, 50, 10)}, false, false); };
  auto line = [](double x0, double y0, double x1, double y1) { return CurveCase{false, {x0, y0, 0}, {x1, y1, 0}}; };
  auto arc = [](double x, double y, double r, double t0, double t1, bool bcurve = false) {
    return CurveCase{true, {x, y, 0}, {}, r, t0, t1, gp::DZ(), bcurve};
  };
  std::vector<CurveCase> grid;
  for (double at : {10.0, 30.0, 50.0, 70.0, 90.0}) {
    grid.push_back(line(at, 0, at, 100));
    grid.push_back(line(0, at, 100, at));
  }
  const std::vector<CurveCase> inner = {line(30, 30, 60, 30), line(60, 30, 60, 60), line(60, 60, 30, 60),
                                        line(30, 60, 30, 30)};
  struct PlanarCase {
    const char* name;
    std::function<PK_BODY_t()> target;
    std::vector<CurveCase> curves;
    bool planar;  // split in the plane
  };
  const std::vector<PlanarCase> cases = {
      {"a line across", square, {line(0, 50, 100, 50)}, true},
      {"a line across a sheet facing down", down, {line(0, 50, 100, 50)}, true},
      {"a line across, running on outside", square, {line(-20, 50, 120, 50)}, true},
      {"two lines crossing", square, {line(0, 50, 100, 50), line(50, 0, 50, 100)}, true},
      {"a line ending inside", square, {line(0, 50, 50, 50)}, true},
      {"a line across with a branch ending inside", square, {line(0, 50, 100, 50), line(50, 50, 50, 70)}, true},
      {"a line wholly inside", square, {line(20, 50, 50, 50)}, true},
      {"a line along an edge and one across from it", square, {line(20, 0, 60, 0), line(40, 0, 40, 100)}, true},
      {"lines in a row along an edge, one across", square,
       {line(-10, 0, 30, 0), line(30, 0, 70, 0), line(50, 0, 50, 100)}, true},
      {"a closed square inside", square, inner, true},
      {"a closed square round the hole", holed,
       {line(30, 30, 70, 30), line(70, 30, 70, 70), line(70, 70, 30, 70), line(30, 70, 30, 30)}, true},
      {"a line across the hole", holed, {line(0, 50, 100, 50)}, true},
      {"a line across the round hole", round_hole, {line(0, 50, 100, 50)}, true},
      {"an arc across", square, {arc(50, 0, 30, 0, M_PI)}, true},
      {"a circle inside", square, {arc(50, 50, 20, 0, 0)}, true},
      {"a circle and a line crossing it", square, {arc(50, 50, 20, 0, 0), line(0, 50, 100, 50)}, true},
      {"a grid of five lines each way", square, grid, true},
      {"an arc as a B-curve", square, {arc(50, 0, 30, 0, M_PI, true)}, true},
      {"an arc nearly touching an edge", square, {arc(50, 30.0000002, 30, 0, 0), line(0, 50, 100, 50)}, false},
      {"a line ending 3e-7 off an edge", square, {line(50, 3e-7, 50, 100)}, false},
      {"a line ending 1e-6 off an edge", square, {line(50, 1e-6, 50, 100)}, true},
      {"a line ending 1e-6 off an edge, one across", square, {line(50, 1e-6, 50, 100), line(0, 50, 100, 50)}, true},
  };
  for (const PlanarCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SplitSheet planar = SplitInPlane(c.target, c.curves, true);
    const SplitSheet splitter = SplitInPlane(c.target, c.curves, false);
    EXPECT_EQ(planar.planar, c.planar);
    EXPECT_FALSE(splitter.planar);
    ExpectTheSplittersSheet(planar, splitter);
  }
}


// B-curves lying in the plane (a gear's flanks, a spline outline, arcs as B-curves) are split in the
// plane too, crossing lines, arcs and one another, running out of the face and back, imprinted twice:
// the same faces as the splitter's. A B-curve that only nearly reaches an edge goes to the splitter.
TEST(ImprintPlanar, BCurvesInThePlaneGiveTheSplittersFaces) {
  auto square = [] { return Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, false); };
  auto holed = [] { return Sheet(Polygon(Rect(0, 0, 100, 100)), {Circle(50, 50, 10)}, false, false); };
  auto line = [](double x0, double y0, double x1, double y1) { return CurveCase{false, {x0, y0, 0}, {x1, y1, 0}}; };
  auto barc = [](double x, double y, double r, double t0, double t1) {
    return CurveCase{true, {x, y, 0}, {}, r, t0, t1, gp::DZ(), true};
  };
  auto spline = [](std::vector<gp_Pnt> poles) {
    CurveCase c{false, {}, {}};
    c.poles = std::move(poles);
    return c;
  };
  auto ellipse = [](double x, double y, double r1, double r2, double t0, double t1) {
    CurveCase c{true, {x, y, 0}, {}, r1, t0, t1};
    c.r2 = r2;
    return c;
  };
  // Squares whose right side bulges out as a B-curve, or as a half ellipse.
  auto bulged = [] { return Sheet(Bulged(0, 0, 100, 100, 20, false), {}, false, false); };
  auto half_ellipse = [] { return Sheet(Bulged(0, 0, 100, 100, 20, true), {}, false, false); };
  const CurveCase wave = spline({{0, 50, 0}, {20, 90, 0}, {40, 10, 0}, {60, 90, 0}, {80, 10, 0}, {100, 50, 0}});
  const CurveCase dip = spline({{20, -10, 0}, {35, 40, 0}, {65, 40, 0}, {80, -10, 0}});
  // A tooth: two flanks and a tip as B-curves, closed on the square's bottom edge.
  const std::vector<CurveCase> tooth = {spline({{30, 0, 0}, {33, 10, 0}, {38, 25, 0}, {42, 40, 0}}),
                                        spline({{42, 40, 0}, {47, 45, 0}, {53, 45, 0}, {58, 40, 0}}),
                                        spline({{58, 40, 0}, {62, 25, 0}, {67, 10, 0}, {70, 0, 0}})};
  struct BCase {
    const char* name;
    std::function<PK_BODY_t()> target;
    std::vector<CurveCase> curves;
    bool planar;
  };
  std::vector<CurveCase> crossed = {wave, line(30, 0, 30, 100), line(70, 0, 70, 100), line(0, 45, 100, 45)};
  std::vector<CurveCase> tooth_cut = tooth;
  tooth_cut.push_back(line(0, 20, 100, 20));
  const std::vector<BCase> cases = {
      {"a wavy B-curve across", square, {wave}, true},
      {"a wavy B-curve across, crossed by lines", square, crossed, true},
      {"a wavy B-curve across the round hole", holed, {spline({{0, 52, 0}, {30, 90, 0}, {70, 10, 0}, {100, 48, 0}})}, true},
      {"a B-curve running out of the face and back", square, {dip}, true},
      {"a tooth of B-curves on an edge", square, tooth, true},
      {"a tooth of B-curves cut by a line", square, tooth_cut, true},
      {"B-curve arcs crossing one another", square, {barc(40, 0, 25, 0, M_PI), barc(60, 0, 25, 0, M_PI)}, true},
      {"a B-curve arc imprinted twice", square, {barc(50, 0, 30, 0, M_PI), barc(50, 0, 30, 0, M_PI)}, true},
      {"lines across a B-curve side", bulged, {line(0, 50, 130, 50), line(0, 20, 130, 20), line(50, -10, 50, 110)}, true},
      {"a wavy B-curve across to a B-curve side", bulged, {spline({{0, 30, 0}, {40, 90, 0}, {80, 10, 0}, {130, 60, 0}})}, true},
      {"an arc across a half ellipse side", half_ellipse, {CurveCase{true, {100, 50, 0}, {}, 30, 0, 0}}, true},
      {"a half ellipse across", square, {ellipse(50, 0, 30, 20, 0, M_PI)}, true},
      {"a whole ellipse inside, a line across it", square, {ellipse(50, 50, 30, 20, 0, 2 * M_PI), line(0, 50, 100, 50)}, true},
      // B-curves whose end poles are doubled stop at their ends: straight, as CAD exports give lines.
      {"a straight B-curve stopping at its ends, across", square, {spline({{0, 50, 0}, {0, 50, 0}, {100, 50, 0}, {100, 50, 0}})}, true},
      {"a straight B-curve along a stretch of an edge, a line from it", square,
       {spline({{20, 0, 0}, {20, 0, 0}, {60, 0, 0}, {60, 0, 0}}), line(40, 0, 40, 100)}, true},
      {"a straight B-curve along a stretch of a line across", square,
       {line(0, 50, 60, 50), spline({{40, 50, 0}, {40, 50, 0}, {100, 50, 0}, {100, 50, 0}}), line(50, 0, 50, 100)}, true},
      {"a B-curve arc 3e-7 outside an arc", square, {barc(50, 50, 20.0000003, 0.2, 1.2), CurveCase{true, {50, 50, 0}, {}, 20, 0, 1}}, false},
      {"a B-curve ending 3e-7 off an edge", square, {spline({{0, 30, 0}, {30, 60, 0}, {60, 60, 0}, {100 - 3e-7, 30, 0}})}, false},
  };
  for (const BCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SplitSheet planar = SplitInPlane(c.target, c.curves, true);
    const SplitSheet splitter = SplitInPlane(c.target, c.curves, false);
    EXPECT_EQ(planar.planar, c.planar);
    ExpectTheSplittersSheet(planar, splitter);
  }
}

// Outlines of neighbouring faces projected onto a sheet lie along one another a little apart: an
// edge of one beside an edge of the other, or beside the sheet's own edge, over the whole edge or a
// common stretch of it. Surely within the sum of the edges' tolerances (1e-7 each) and the confusion
// distance, where the splitter's intersection of edges takes two lines as one, they are one edge
// there, split in the plane as the splitter splits them; a little farther, where the splitter's
// growing tolerances decide, they go to the splitter; beyond the doubtful band they stay apart in the
// plane too. On a B-surface plane the splitter splits them all.
TEST(ImprintPlanar, OutlinesNearlyOnOneAnotherGiveTheSplittersFaces) {
  auto rect = [](double x0, double y0, double x1, double y1) {
    const auto line = [](double a, double b, double c, double d) { return CurveCase{false, {a, b, 0}, {c, d, 0}}; };
    return std::vector<CurveCase>{line(x0, y0, x1, y0), line(x1, y0, x1, y1), line(x1, y1, x0, y1),
                                  line(x0, y1, x0, y0)};
  };
  auto join = [](std::vector<CurveCase> a, const std::vector<CurveCase>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Layout {
    const char* name;
    std::function<std::vector<CurveCase>(double)> curves;
    bool corners;  // corners of the two stand as far apart as the lines
  };
  const std::vector<Layout> layouts = {
      {"two outlines side by side", [&](double d) { return join(rect(30, 30, 60, 60), rect(60 + d, 30, 90, 60)); },
       true},
      {"an outline beside a stretch of another",
       [&](double d) { return join(rect(30, 30, 60, 60), rect(60 + d, 40, 80, 50)); }, false},
      {"an outline beside a stretch of the sheet's edge", [&](double d) { return rect(70, 20, 100 - d, 50); }, false},
  };
  struct Apart {
    double d;
    bool planar;          // split in the plane
    bool planar_corners;  // so with corners as far apart
  };
  // Lines within 0.97 of the sum of their tolerances and the confusion distance (3e-7) surely on one
  // another; up to four tolerances doubtful. Corners farther apart than twice the tolerance are
  // joined by that sum, as the splitter joins vertices.
  const std::vector<Apart> aparts = {{0.0, true, true},       {5e-8, true, true},    {1.6e-7, true, true},
                                     {1.75e-7, true, true},   {1.9e-7, true, true},  {2.6e-7, true, true},
                                     {2.95e-7, false, false}, {3e-7, false, false},  {6e-7, true, true},
                                     {2e-6, true, true}};
  for (const bool nurbs : {false, true}) {
    auto square = [nurbs] { return Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, nurbs); };
    for (const Layout& l : layouts)
      for (const Apart& a : aparts) {
        char trace[160];
        std::snprintf(trace, sizeof trace, "%s%s, apart %g", l.name, nurbs ? " on a B-surface" : "", a.d);
        SCOPED_TRACE(trace);
        const SplitSheet planar = SplitInPlane(square, l.curves(a.d), true);
        const SplitSheet splitter = SplitInPlane(square, l.curves(a.d), false);
        EXPECT_EQ(planar.planar, (l.corners ? a.planar_corners : a.planar) && !nurbs);
        ExpectTheSplittersSheet(planar, splitter);
      }
  }
}


// Lines and arcs running on from one another: outlines with rounded corners (several sizes, down to
// a part modelled in metres), a slot, arcs in an S, a line leaving an arc a little off its tangent,
// arcs leaving one end inside one another, a line leaving an arc's end back along its side, a line
// of a polygon traced along an arc touching it or nearly so. Curves tangent where they meet come
// within the doubtful band of one another near the meeting; where they leave the end they share in
// opposite senses they come near one another at that end alone, and are split in the plane. Curves
// leaving one end on one side are put in the order they part in, and split in the plane too. A traced line touching an arc, or nearly, is cut
// where the splitter's intersection of the two finds them touching (here and at the size of a part
// modelled in metres), and split in the plane; one a little farther off, and arcs touching one
// another or nearly, where the rest of the split cannot be judged, go to the splitter; curves that
// surely cross or stay apart are split in the plane. On a B-surface plane all go to the splitter;
// the faces are the splitter's either way.
TEST(ImprintPlanar, CurvesRunningOnFromOneAnotherGiveTheSplittersFaces) {
  auto line = [](double x0, double y0, double x1, double y1) { return CurveCase{false, {x0, y0, 0}, {x1, y1, 0}}; };
  auto arc = [](double x, double y, double r, double t0, double t1) {
    return CurveCase{true, {x, y, 0}, {}, r, t0, t1, gp::DZ(), false};
  };
  const double q = M_PI / 2;
  // A rectangle from (x0, y0) to (x1, y1) with corners of radius r.
  auto rounded = [&](double x0, double y0, double x1, double y1, double r) {
    return std::vector<CurveCase>{line(x0 + r, y0, x1 - r, y0), arc(x1 - r, y0 + r, r, -q, 0),
                                  line(x1, y0 + r, x1, y1 - r), arc(x1 - r, y1 - r, r, 0, q),
                                  line(x1 - r, y1, x0 + r, y1), arc(x0 + r, y1 - r, r, q, 2 * q),
                                  line(x0, y1 - r, x0, y0 + r), arc(x0 + r, y0 + r, r, 2 * q, 3 * q)};
  };
  // A slot of width 10 from x = 30 to x = 70 about y = 50: two semicircles and two lines.
  const std::vector<CurveCase> slot = {line(35, 45, 65, 45), arc(65, 50, 5, -q, q), line(65, 55, 35, 55),
                                       arc(35, 50, 5, q, 3 * q)};
  // An S of two quarter arcs running on from one another, closed by lines.
  const std::vector<CurveCase> s_bend = {arc(30, 50, 10, -q, 0), arc(50, 50, 10, q, 2 * q), line(50, 60, 50, 30),
                                         line(50, 30, 30, 30), line(30, 30, 30, 40)};
  // A quarter arc of radius 10 about (50, 50) from (60, 50) to (50, 60), and a line of length 20 leaving
  // its end `kink` radians off its tangent (turned away from the centre), closed back to (60, 50).
  auto kinked = [&](double kink) {
    const double ex = 50 - 20 * std::cos(kink), ey = 60 + 20 * std::sin(kink);
    return std::vector<CurveCase>{arc(50, 50, 10, 0, q), line(50, 60, ex, ey), line(ex, ey, 60, 50)};
  };
  // A semicircle of radius 10 about (50, 50) over a line along its diameter, and a line of a traced
  // polygon touching its top at (50, 60) from `h` outside (inside when negative).
  auto traced = [&](double h) {
    return std::vector<CurveCase>{arc(50, 50, 10, 0, 2 * q), line(40, 50, 60, 50), line(45, 60 + h, 55, 60 + h)};
  };
  // The same at the size of a part modelled in metres: a semicircle of radius 0.009 and a traced line
  // of length 5e-4 touching its top.
  auto traced_small = [&](double h) {
    return std::vector<CurveCase>{arc(50, 50, 0.009, 0, 2 * q), line(49.991, 50, 50.009, 50),
                                  line(49.99975, 50.009 + h, 50.00025, 50.009 + h)};
  };
  // A semicircle of radius 10 about (50, 50) over its diameter, and below a semicircle of radius 5
  // over its diameter touching its top at (50, 60) from `h` outside (inside when negative).
  auto touching_arcs = [&](double h) {
    return std::vector<CurveCase>{arc(50, 50, 10, 0, 2 * q), line(40, 50, 60, 50), arc(50, 65 + h, 5, 2 * q, 4 * q),
                                  line(45, 65 + h, 55, 65 + h)};
  };
  // Arcs of radius 10 and 5 leaving (40, 50) upwards on one side, inside one another, closed by lines.
  const std::vector<CurveCase> inside = {arc(50, 50, 10, q, 2 * q), arc(45, 50, 5, q, 2 * q), line(45, 55, 50, 60)};
  // A quarter arc of radius 10 ending at (40, 50) running down, and a line leaving that end upwards
  // beside the arc, closed to the arc's start.
  const std::vector<CurveCase> back = {arc(50, 50, 10, q, 2 * q), line(40, 50, 40, 60), line(40, 60, 50, 60)};
  struct RunCase {
    const char* name;
    std::vector<CurveCase> curves;
    bool planar;  // split in the plane
  };
  const std::vector<RunCase> cases = {
      {"a rounded rectangle", rounded(20, 20, 80, 60, 5), true},
      {"a rounded rectangle, corners of 0.5", rounded(20, 20, 80, 60, 0.5), true},
      {"a rounded rectangle, corners of 20", rounded(10, 10, 90, 70, 20), true},
      {"a rounded rectangle of 0.02 by 0.01, corners of 0.0015", rounded(50, 50, 50.02, 50.01, 0.0015), true},
      {"a slot", slot, true},
      {"arcs in an S", s_bend, true},
      {"a line leaving an arc 1e-4 off its tangent", kinked(1e-4), true},
      {"a line leaving an arc 1e-2 off its tangent", kinked(1e-2), true},
      {"arcs inside one another from one end", inside, true},
      {"a line leaving an arc's end back along its side", back, true},
      {"a traced line 1e-5 off an arc", traced(1e-5), true},
      {"a traced line 3e-7 off an arc", traced(3e-7), false},
      {"a traced line 1.6e-7 off an arc", traced(1.6e-7), true},
      {"a traced line touching an arc", traced(0), true},
      {"a traced line 1.6e-7 into an arc", traced(-1.6e-7), true},
      {"a traced line 1e-5 into an arc", traced(-1e-5), true},
      {"a traced line 2.3e-7 off an arc of 0.009", traced_small(2.3e-7), true},
      {"a traced line touching an arc of 0.009", traced_small(0), true},
      {"a traced line 2e-7 into an arc of 0.009", traced_small(-2e-7), true},
      {"an arc 1e-5 off another", touching_arcs(1e-5), true},
      {"an arc 1.6e-7 off another", touching_arcs(1.6e-7), false},
      {"an arc touching another", touching_arcs(0), false},
      {"an arc 1.6e-7 into another", touching_arcs(-1.6e-7), false},
      {"an arc 1e-5 into another", touching_arcs(-1e-5), true},
  };
  for (const bool nurbs : {false, true}) {
    auto square = [nurbs] { return Sheet(Polygon(Rect(0, 0, 100, 100)), {}, false, nurbs); };
    for (const RunCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " on a B-surface" : ""));
      const SplitSheet planar = SplitInPlane(square, c.curves, true);
      const SplitSheet splitter = SplitInPlane(square, c.curves, false);
      EXPECT_EQ(planar.planar, c.planar && !nurbs);
      ExpectTheSplittersSheet(planar, splitter);
    }
  }
}


// The numbers of a list written with spaces between them.
std::vector<double> Numbers(const std::string& list) {
  std::vector<double> out;
  std::istringstream in(list);
  for (double x = 0.0; in >> x;) out.push_back(x);
  return out;
}

// The same as ExpectTheSplittersSheet where the splitter moves vertices it joins: each face's area
// agrees within `area_reach` and the edges' whole length within `length_reach`.
void ExpectTheSplittersSheetWithin(const SplitSheet& planar, const SplitSheet& splitter, double area_reach,
                                   double length_reach) {
  EXPECT_EQ(planar.error, splitter.error);
  EXPECT_EQ(planar.faces, splitter.faces);
  const std::vector<double> planar_areas = Numbers(planar.areas), splitter_areas = Numbers(splitter.areas);
  ASSERT_EQ(planar_areas.size(), splitter_areas.size());
  for (size_t k = 0; k < planar_areas.size(); ++k) EXPECT_NEAR(planar_areas[k], splitter_areas[k], area_reach);
  EXPECT_EQ(planar.edges, splitter.edges);
  EXPECT_NEAR(planar.length, splitter.length, length_reach);
  EXPECT_EQ(planar.products, splitter.products);
}

// Ends a little off the curve they run to, farther than twice the tolerance (1e-7 on every shape here):
// the splitter puts a vertex on an edge, or on another vertex, within the sum of their tolerances and
// the modeller's confusion distance (3e-7 here), and keeps it apart beyond. Ends surely on or surely
// apart by that reach, with nothing else near, are split in the plane; ends at the reach itself, or
// with another curve within the grown vertex's reach, go to the splitter. A line's end on the sheet's
// edge (square to it, and leaning in at 17 degrees), a line's ends on a circle round them and on another line's end, a B-curve's end on the sheet's
// edge, on squares of several sizes, and on a B-surface sheet (all to the splitter); the faces are the
// splitter's.
TEST(ImprintPlanar, EndsNearTheTolerancesReachGiveTheSplittersFaces) {
  auto line = [](double x0, double y0, double x1, double y1) { return CurveCase{false, {x0, y0, 0}, {x1, y1, 0}}; };
  auto circle = [](double x, double y, double r) { return CurveCase{true, {x, y, 0}, {}, r, 0, 0}; };
  auto spline = [](std::vector<gp_Pnt> poles) {
    CurveCase c{false, {}, {}};
    c.poles = std::move(poles);
    return c;
  };
  struct Layout {
    const char* name;
    // The curves on a square of side `s` with the end `d` off what it runs to.
    std::function<std::vector<CurveCase>(double s, double d)> curves;
  };
  const std::vector<Layout> layouts = {
      {"a line ending off the sheet's edge", [&](double s, double d) { return std::vector{line(0.5 * s, d, 0.5 * s, s)}; }},
      {"a line leaning in to off the sheet's edge",
       [&](double s, double d) { return std::vector{line(0.2 * s, d, s, d + 0.248 * s)}; }},
      {"a line ending off the sheet's edge, one across",
       [&](double s, double d) { return std::vector{line(0.5 * s, d, 0.5 * s, s), line(0, 0.6 * s, s, 0.6 * s)}; }},
      {"a line across a circle ending off it", [&](double s, double d) {
         return std::vector{circle(0.5 * s, 0.5 * s, 0.2 * s), line(0.3 * s + d, 0.5 * s, 0.7 * s - d, 0.5 * s)};
       }},
      {"a line ending off another line's end", [&](double s, double d) {
         return std::vector{line(0, 0.5 * s, 0.5 * s, 0.5 * s), line(0.5 * s + d, 0.5 * s, 0.5 * s + d, s)};
       }},
      {"a B-curve ending off the sheet's edge", [&](double s, double d) {
         return std::vector{spline({{0, 0.3 * s, 0}, {0.3 * s, 0.6 * s, 0}, {0.6 * s, 0.6 * s, 0}, {s - d, 0.3 * s, 0}})};
       }},
      // A second line beside, beyond the doubtful band but within the grown vertex's reach: the
      // splitter judges.
      {"two lines side by side ending off the sheet's edge", [&](double s, double d) {
         return std::vector{line(0.5 * s, d, 0.5 * s, s), line(0.5 * s + 5.5e-7, d, 0.5 * s + 5.5e-7, 0.2 * s)};
       }},
  };
  struct Off {
    double d;
    bool planar;  // split in the plane (the last layout: never)
  };
  const std::vector<Off> offs = {{2.2e-7, true}, {2.85e-7, true}, {3e-7, false}, {3.2e-7, true}, {3.6e-7, true}};
  for (const bool nurbs : {false, true})
    for (const double size : {1.0, 100.0})
      for (size_t l = 0; l < layouts.size(); ++l)
        for (const Off& o : offs) {
          auto square = [nurbs, size] { return Sheet(Polygon(Rect(0, 0, size, size)), {}, false, nurbs); };
          char trace[200];
          std::snprintf(trace, sizeof trace, "%s%s, side %g, off %g", layouts[l].name, nurbs ? " on a B-surface" : "",
                        size, o.d);
          SCOPED_TRACE(trace);
          const std::vector<CurveCase> curves = layouts[l].curves(size, o.d);
          const SplitSheet planar = SplitInPlane(square, curves, true);
          const SplitSheet splitter = SplitInPlane(square, curves, false);
          EXPECT_EQ(planar.planar, o.planar && !nurbs && l + 1 < layouts.size());
          // The splitter moves a vertex it puts on another shape, and runs the edges to it; in the
          // plane it stays where it was: the edges' lengths agree within the reach at each of the two
          // ends that moved, the faces' areas within a strip that wide along the square's side.
          ExpectTheSplittersSheetWithin(planar, splitter, 2.0 * 3e-7 * size + 1e-6, 2.0 * 3e-7);
        }
}

// Corners of outlines whose vertices stand near the splitter's reach of one another (the sum of
// their tolerances and the confusion distance, 3e-7 here): the splitter joins two vertices by the
// distance between their points against that sum, as the plane split judges them where neither
// vertex holds other ends a little off it, so only the reach itself (within the rounding) goes to
// the splitter. A line ending off another's end, a line ending off an arc's end, and two corners of
// two lines each (the second corner's lines met first), on squares of several sizes at the origin
// and far from it, and on a B-surface sheet (all to the splitter); the faces are the splitter's.
TEST(ImprintPlanar, VerticesNearTheSplittersReachGiveItsFaces) {
  auto line = [](double x0, double y0, double x1, double y1) { return CurveCase{false, {x0, y0, 0}, {x1, y1, 0}}; };
  auto arc = [](double x, double y, double r, double t0, double t1) { return CurveCase{true, {x, y, 0}, {}, r, t0, t1}; };
  struct Layout {
    const char* name;
    // The curves on the square of side `s` from (x, x), the vertex `d` off the other.
    std::function<std::vector<CurveCase>(double x, double s, double d)> curves;
    // Vertices kept apart go to the splitter: each lies near the other's second curve, just inside
    // it, where the splitter may put it on that edge.
    bool apart_planar = true;
  };
  const std::vector<Layout> layouts = {
      {"a line ending off another line's end", [&](double x, double s, double d) {
         return std::vector{line(x, x + 0.5 * s, x + 0.5 * s, x + 0.5 * s),
                            line(x + 0.5 * s + d, x + 0.5 * s, x + 0.5 * s + d, x + s)};
       }},
      {"a line ending off an arc's end", [&](double x, double s, double d) {
         return std::vector{arc(x + 0.5 * s, x, 0.3 * s, 0.0, 0.5 * M_PI),
                            line(x + 0.5 * s, x + 0.3 * s + d, x, x + 0.3 * s + d)};
       }},
      {"two corners of two lines each", [&](double x, double s, double d) {
         const double cx = x + 0.5 * s, cy = x + 0.5 * s;
         return std::vector{line(cx + d, cy, cx + d, x + s), line(x + s, x + 0.9 * s, cx + d, cy),
                            line(x, cy, cx, cy), line(cx, cy, x + 0.2 * s, x)};
       }, false},
  };
  struct Off {
    double d;
    bool planar;
  };
  // 2.9e-7 and 3.1e-7 are judged surely by the ends alone; between, by the vertices' points.
  const std::vector<Off> offs = {{2.9e-7, true},  {2.95e-7, true}, {2.99e-7, true}, {3e-7, false},
                                 {3.01e-7, true}, {3.05e-7, true}, {3.1e-7, true}};
  for (const bool nurbs : {false, true})
    for (const double size : {0.01, 1.0, 100.0})
      for (const double at : {0.0, 1000.0})
        for (const Layout& layout : layouts)
          for (const Off& o : offs) {
            if (nurbs && (at != 0.0 || size != 1.0)) continue;
            auto square = [=] { return Sheet(Polygon(Rect(at, at, at + size, at + size)), {}, false, nurbs); };
            char trace[200];
            std::snprintf(trace, sizeof trace, "%s%s, side %g at %g, off %g", layout.name,
                          nurbs ? " on a B-surface" : "", size, at, o.d);
            SCOPED_TRACE(trace);
            const std::vector<CurveCase> curves = layout.curves(at, size, o.d);
            const SplitSheet planar = SplitInPlane(square, curves, true);
            const SplitSheet splitter = SplitInPlane(square, curves, false);
            EXPECT_EQ(planar.planar, o.planar && !nurbs && (o.d < 3e-7 || layout.apart_planar));
            // The splitter moves the vertices it joins to a point between them; in the plane they
            // stay: the areas agree within a strip that wide along the square's side, the lengths
            // within it at each end.
            ExpectTheSplittersSheetWithin(planar, splitter, 2.0 * 3e-7 * size + 1e-6, 4.0 * 3e-7);
          }
}

// An end on a curve (within the tolerance, or within the reach of the splitter's vertex) leaving the
// curve at a shallow angle. The splitter meets the two at the end alone, however slowly they part,
// and where their carriers cross just behind the end; heading in to cross the curve, the crossing
// is taken for the end's, and no vertex of its own, near the end or farther. A line and an arc
// leaving a line across the sheet, and a line leaving a circle's top (its carrier nearly touching
// the circle: always the splitter's), at sines of 0.02 to 0.3 either way, 5e-8 to 2.6e-7 off, on
// squares of several sizes and on a B-surface sheet (all to the splitter); the faces are the
// splitter's.
TEST(ImprintPlanar, EndsLeavingACurveAtAShallowAngleGiveTheSplittersFaces) {
  auto line = [](double x0, double y0, double x1, double y1) { return CurveCase{false, {x0, y0, 0}, {x1, y1, 0}}; };
  auto circle = [](double x, double y, double r) { return CurveCase{true, {x, y, 0}, {}, r, 0, 0}; };
  auto arc = [](double x, double y, double r, double t0, double t1) {
    return CurveCase{true, {x, y, 0}, {}, r, t0, t1, gp::DZ(), false};
  };
  struct Layout {
    const char* name;
    // The curves on a square of side `s`, the end `d` off what it leaves, at `angle` away from it
    // (towards it when negative).
    std::function<std::vector<CurveCase>(double s, double d, double angle)> curves;
    bool in_plane;  // split in the plane
  };
  const std::vector<Layout> layouts = {
      {"a line leaving a line", [&](double s, double d, double angle) {
         const double y = 0.5 * s + d;
         return std::vector{line(0, 0.5 * s, s, 0.5 * s), line(0.3 * s, y, s, y + 0.7 * s * std::tan(angle))};
       }, true},
      // An arc of radius 0.3 s turning up from its start to the sheet's top edge.
      {"an arc leaving a line", [&](double s, double d, double angle) {
         const double r = 0.3 * s, cx = 0.3 * s - r * std::sin(angle), cy = 0.5 * s + d + r * std::cos(angle);
         return std::vector{line(0, 0.5 * s, s, 0.5 * s), arc(cx, cy, r, angle - M_PI / 2, std::asin((s - cy) / r))};
       }, true},
      {"a line leaving a circle's top", [&](double s, double d, double angle) {
         const double y = 0.7 * s + d;
         return std::vector{circle(0.5 * s, 0.5 * s, 0.2 * s), line(0.5 * s, y, s, y + 0.5 * s * std::tan(angle))};
       }, false},
  };
  for (const bool nurbs : {false, true})
    for (const double size : {1.0, 100.0})
      for (const Layout& layout : layouts)
        for (const double d : {5e-8, 8e-8, 2.2e-7, 2.6e-7})
          for (const double sine : {0.3, 0.15, 0.08, 0.02, -0.3, -0.15, -0.08, -0.02}) {
            auto square = [nurbs, size] { return Sheet(Polygon(Rect(0, 0, size, size)), {}, false, nurbs); };
            char trace[200];
            std::snprintf(trace, sizeof trace, "%s%s, side %g, off %g, sine %g", layout.name,
                          nurbs ? " on a B-surface" : "", size, d, sine);
            SCOPED_TRACE(trace);
            const std::vector<CurveCase> curves = layout.curves(size, d, std::asin(sine));
            const SplitSheet planar = SplitInPlane(square, curves, true);
            const SplitSheet splitter = SplitInPlane(square, curves, false);
            EXPECT_EQ(planar.planar, layout.in_plane && !nurbs);
            // The splitter moves the vertex it puts on the curve, and runs the edges to it; in the
            // plane it stays where it was: lengths and areas agree within that reach.
            ExpectTheSplittersSheetWithin(planar, splitter, 2.0 * 3e-7 * size + 1e-6, 2.0 * 3e-7);
          }
}

// A curve leaving an end on another at a shallow angle and crossing it again after straying from it:
// a line from just outside a circle heading in along a chord, and an arc from just above a line bowing
// under it and back up across it. The splitter takes the second crossing for the end's where the
// curve strays little (about 7e-7 plus 2.7 times the end's distance off), and keeps it a crossing of
// its own beyond; straying within the reach the crossings are the end's, far beyond it the
// crossing's own, and both are split in the plane; near the switch they go to the splitter. Circles
// of radii 1 mm, 7.5 mm and 0.2 m, ends 0 to 2.9e-7 off, on a B-surface sheet too (all to the
// splitter); the faces are the splitter's.
TEST(ImprintPlanar, CurvesLeavingAnEndAndCrossingBackGiveTheSplittersFaces) {
  auto line = [](double x0, double y0, double x1, double y1) { return CurveCase{false, {x0, y0, 0}, {x1, y1, 0}}; };
  struct Layout {
    const char* name;
    // The curves on a square of side `s` about a circle of radius r, the end d off what it leaves,
    // straying `stray` from it at the farthest.
    std::function<std::vector<CurveCase>(double s, double r, double d, double stray)> curves;
  };
  const std::vector<Layout> layouts = {
      {"a line along a chord of a circle", [&](double s, double r, double d, double stray) {
         // From d outside the circle at 45 degrees, along the tangent turned in so that the line
         // passes r - stray from the centre.
         const double c = 0.5 * s, a = M_PI / 4, t = a - M_PI / 2 - std::acos((r - stray) / (r + d));
         const double x = c + (r + d) * std::cos(a), y = c + (r + d) * std::sin(a);
         return std::vector{CurveCase{true, {c, c, 0}, {}, r, 0, 0},
                            line(x, y, x + 0.45 * s * std::cos(t), y + 0.45 * s * std::sin(t))};
       }},
      {"an arc bowing under a line", [&](double s, double r, double d, double stray) {
         // From d above the line, heading down so that it bows stray under it.
         const double a = -std::acos((r - stray - d) / r), cx = 0.3 * s - r * std::sin(a);
         const double cy = 0.5 * s + d + r * std::cos(a);
         return std::vector{line(0, 0.5 * s, s, 0.5 * s),
                            CurveCase{true, {cx, cy, 0}, {}, r, a - M_PI / 2, -M_PI / 2 + 4.0 * std::abs(a), gp::DZ(), false}};
       }},
  };
  // The chord is split in the plane straying within the reach (3e-7), or beyond 1.1e-6 plus three
  // times the end's distance off.
  const auto in_plane = [](double stray, double d) { return stray < 2.9e-7 || stray > 1.1e-6 + 3.0 * d; };
  for (const bool nurbs : {false, true})
    for (const double r : {0.001, 0.0075, 0.2})
      for (const Layout& layout : layouts)
        for (const double d : {0.0, 1e-7, 2.9e-7})
          for (const double stray : {2e-7, 1e-6, 1.6e-6, 2.2e-6, 5e-6, 2e-5}) {
            // The arc bowing under the line strays at least its end's distance off.
            if (&layout == &layouts[1] && stray <= d) continue;
            const double size = std::max(0.02, 5.0 * r);
            auto square = [nurbs, size] { return Sheet(Polygon(Rect(0, 0, size, size)), {}, false, nurbs); };
            char trace[200];
            std::snprintf(trace, sizeof trace, "%s%s, radius %g, off %g, stray %g", layout.name,
                          nurbs ? " on a B-surface" : "", r, d, stray);
            SCOPED_TRACE(trace);
            const std::vector<CurveCase> curves = layout.curves(size, r, d, stray);
            const SplitSheet planar = SplitInPlane(square, curves, true);
            const SplitSheet splitter = SplitInPlane(square, curves, false);
            if (&layout == &layouts[0]) {
              EXPECT_EQ(planar.planar, in_plane(stray, d) && !nurbs);
            }
            ExpectTheSplittersSheet(planar, splitter);
          }
}

// The comparison the verify mode makes: the plane split of a square sheet along a line across agrees
// with the splitter's on the same shapes, and tells a split along another line, or a split left
// undone, apart from it, face by face.
TEST(ImprintPlanar, TheVerifyComparisonTellsSplitsApart) {
  BRepBuilderAPI_MakeFace mk(gp_Pln(gp_Pnt(0, 0, 0), gp::DZ()), Polygon(Rect(0, 0, 100, 100)), true);
  TopoDS_Shell shell;
  BRep_Builder bb;
  bb.MakeShell(shell);
  bb.Add(shell, mk.Face());
  auto across = [](double y) { return BRepBuilderAPI_MakeEdge(gp_Pnt(0, y, 0), gp_Pnt(100, y, 0)).Edge(); };
  auto split = [&](const std::vector<TopoDS_Edge>& edges, TopoDS_Shape& out) {
    BRepAlgoAPI_Splitter splitter;
    TopTools_ListOfShape args, tools;
    args.Append(shell);
    for (const TopoDS_Edge& e : edges) tools.Append(e);
    splitter.SetArguments(args);
    splitter.SetTools(tools);
    splitter.SetToFillHistory(true);
    splitter.Build();
    EXPECT_TRUE(splitter.IsDone());
    out = splitter.Shape();
    return splitter.History();
  };
  TopoDS_Shape planar;
  opencascade::handle<BRepTools_History> planar_history;
  std::string why;
  ASSERT_TRUE(ops::PlanarFaceSplit(shell, {across(30)}, planar, planar_history, &why)) << why;
  TopoDS_Shape same, other, crossed;
  const opencascade::handle<BRepTools_History> same_history = split({across(30)}, same);
  const opencascade::handle<BRepTools_History> other_history = split({across(60)}, other);
  const opencascade::handle<BRepTools_History> crossed_history =
      split({across(30), BRepBuilderAPI_MakeEdge(gp_Pnt(50, 0, 0), gp_Pnt(50, 100, 0)).Edge()}, crossed);
  BRepTools_History none;
  EXPECT_EQ(ops::CompareFaceSplits(shell, *planar_history, *same_history), "");
  EXPECT_NE(ops::CompareFaceSplits(shell, *planar_history, *other_history), "");
  EXPECT_NE(ops::CompareFaceSplits(shell, *planar_history, *crossed_history), "");
  EXPECT_NE(ops::CompareFaceSplits(shell, *planar_history, none), "");
}

// Outlines touching the face's boundary, or one another, at a single vertex: the region beside them
// has a boundary that comes back to that vertex (a triangle with a corner on an edge of the face or
// of its hole, or in a corner of the face; an outline of a line and an arc, both ending on an edge;
// two triangles corner to corner). Each loop of the splitter's faces goes once through each vertex:
// the region's boundary is cut at the vertex into its loops, and the split in the plane gives the
// splitter's faces and loops, on faces of three sizes and on B-surfaces (those go to the splitter).
// Curves leaving the vertex in one direction (arcs touching the edge and one another there) part in
// the order of how sharply they turn where they part within a short stretch, or where the shorter
// ends well off the other (an arc of a large radius leaving an edge along it); two arcs on the
// largest face run too near the other curve beside the vertex to be judged there, and go to the
// splitter.
TEST(ImprintPlanar, OutlinesTouchingAtAVertexGiveTheSplittersLoops) {
  struct TouchCase {
    const char* name;
    bool holed;
    std::vector<CurveCase> curves;  // on the unit square, scaled to the face
    std::vector<double> planar = {0.01, 1.0, 100.0};  // the sides split in the plane
    std::vector<double> sides = {0.01, 1.0, 100.0};   // the sides made
  };
  auto line = [](double x0, double y0, double x1, double y1) { return CurveCase{false, {x0, y0, 0}, {x1, y1, 0}}; };
  auto arc = [](double x, double y, double r, double t0, double t1) {
    return CurveCase{true, {x, y, 0}, {}, r, t0, t1, gp::DZ(), false};
  };
  auto triangle = [&](double x0, double y0, double x1, double y1, double x2, double y2) {
    return std::vector<CurveCase>{line(x0, y0, x1, y1), line(x1, y1, x2, y2), line(x2, y2, x0, y0)};
  };
  // An arc of radius r leaving (0.5, 0) along the bottom edge, over a length of 0.3, and a line from
  // its end down to the edge (too short to make on the smallest face when the radius is large).
  auto flat = [&](double r) {
    const double t = 0.3 / r, x = 0.5 + r * std::sin(t), y = r - r * std::cos(t);
    return std::vector<CurveCase>{arc(0.5, r, r, -M_PI / 2, -M_PI / 2 + t), line(x, y, x, 0)};
  };
  std::vector<CurveCase> corners = triangle(0.3, 0.3, 0.5, 0.5, 0.3, 0.7);
  for (const CurveCase& c : triangle(0.7, 0.3, 0.7, 0.7, 0.5, 0.5)) corners.push_back(c);
  const std::vector<TouchCase> cases = {
      {"a triangle with a corner on an edge", false, triangle(0.5, 0, 0.7, 0.3, 0.3, 0.3)},
      {"a triangle with a corner in a corner of the face", false, triangle(0, 0, 0.4, 0.2, 0.2, 0.4)},
      {"a triangle with a corner on the hole's edge", true, triangle(0.5, 0.6, 0.7, 0.9, 0.3, 0.9)},
      {"a line and an arc ending on an edge", false,
       {line(0.5, 0, 0.5, 0.4), arc(0.5, 0.2, 0.2, -M_PI / 2, M_PI / 2)}},
      {"two arcs and a line ending on an edge", false,
       {line(0.5, 0, 0.5, 0.4), arc(0.5, 0.2, 0.2, -M_PI / 2, M_PI / 2), arc(0.5, 0.1, 0.1, -M_PI / 2, M_PI / 2)},
       {0.01, 1.0}},
      {"an arc of radius 10 leaving an edge along it, closed down to it", false, flat(10)},
      {"an arc of radius 10000 leaving an edge along it, closed down to it", false, flat(10000), {1.0, 100.0},
       {1.0, 100.0}},
      {"a line across touching a circle where it closes", false,
       {line(0, 0.3, 1, 0.3), arc(0.5, 0.5, 0.2, -M_PI / 2, 1.5 * M_PI)}},
      {"two triangles corner to corner", false, corners},
  };
  for (const bool nurbs : {false, true})
    for (const double size : {0.01, 1.0, 100.0})
      for (const TouchCase& c : cases) {
        if (std::count(c.sides.begin(), c.sides.end(), size) == 0) continue;
        std::vector<CurveCase> cs = c.curves;
        for (CurveCase& k : cs) {
          k.a.SetXYZ(k.a.XYZ() * size);
          k.b.SetXYZ(k.b.XYZ() * size);
          k.r *= size;
        }
        auto target = [&, size = size, nurbs = nurbs] {
          std::vector<TopoDS_Wire> holes;
          if (c.holed) holes.push_back(Polygon(Rect(0.4 * size, 0.4 * size, 0.6 * size, 0.6 * size)));
          return Sheet(Polygon(Rect(0, 0, size, size)), holes, false, nurbs);
        };
        char trace[200];
        std::snprintf(trace, sizeof trace, "%s%s, side %g", c.name, nurbs ? " on a B-surface" : "", size);
        SCOPED_TRACE(trace);
        const SplitSheet planar = SplitInPlane(target, cs, true);
        const SplitSheet splitter = SplitInPlane(target, cs, false);
        EXPECT_EQ(planar.planar, !nurbs && std::count(c.planar.begin(), c.planar.end(), size) > 0);
        ExpectTheSplittersSheet(planar, splitter);
      }
}

// Two outlines sharing a stretch between two points that one draws straight (or as an arc) and the
// other as an arc bulging a little off it: a rectangle below the chord and a region above the arc,
// which bulges up into the region or down into the rectangle; and two arcs over one chord. The
// splitter makes the two one edge, the first given, when their middles stand up to about 6.4e-7
// apart (tolerances 1e-7), far beyond the doubtful band, and keeps the sliver between them a face
// of its own from about 6.5e-7. Up to 7.5e-7 apart they go to the splitter (the nearest for how
// they leave their shared ends too); farther they are split in the plane. On parts
// of two sizes, the arc given before the chord and after it, and on a B-surface sheet (all to the
// splitter); the faces are the splitter's.
TEST(ImprintPlanar, CurvesBetweenTheSamePointsNearlyOnOneAnotherGiveTheSplittersFaces) {
  auto line = [](double x0, double y0, double x1, double y1) { return CurveCase{false, {x0, y0, 0}, {x1, y1, 0}}; };
  // The arc from (x0, y) to (x0 + c, y) whose middle stands `sagitta` above the chord (below when
  // negative).
  auto arc = [](double x0, double y, double c, double sagitta) {
    const double h = std::abs(sagitta), r = (0.25 * c * c + h * h) / (2.0 * h), half = std::asin(0.5 * c / r);
    const bool down = sagitta < 0.0;
    const double mid = down ? -M_PI / 2 : M_PI / 2, cy = down ? y + (r - h) : y - (r - h);
    return CurveCase{true, {x0 + 0.5 * c, cy, 0}, {}, r, mid - half, mid + half, gp::DZ(), false};
  };
  struct Layout {
    const char* name;
    double base;  // the lower outline's top: the chord (0) or an arc of this sagitta
    double sign;  // the upper outline's arc stands this way off the lower one's top
    bool arc_first;
  };
  const std::vector<Layout> layouts = {
      {"an arc bulging up off a line", 0.0, 1.0, false},
      {"an arc bulging down off a line", 0.0, -1.0, false},
      {"an arc bulging up off a line, given first", 0.0, 1.0, true},
      {"an arc bulging up off an arc", 2e-5, 1.0, false},
  };
  // The outlines on a square of side `s`, the chord `c` long.
  const auto curves = [&](const Layout& l, double s, double c, double d) {
    const double x0 = 0.3 * s, x1 = x0 + c, y = 0.5 * s, h = 0.2 * s;
    const CurveCase top = l.base > 0.0 ? arc(x0, y, c, l.base) : line(x0, y, x1, y);
    const CurveCase bulge = arc(x0, y, c, l.base + l.sign * d);
    std::vector<CurveCase> out;
    if (l.arc_first) out.push_back(bulge);
    for (const CurveCase& k : {top, line(x1, y, x1, y - h), line(x1, y - h, x0, y - h), line(x0, y - h, x0, y)})
      out.push_back(k);
    if (!l.arc_first) out.push_back(bulge);
    for (const CurveCase& k : {line(x1, y, x1, y + h), line(x1, y + h, x0, y + h), line(x0, y + h, x0, y)})
      out.push_back(k);
    return out;
  };
  struct Apart {
    double d;
    bool planar;  // split in the plane
  };
  // 4.5e-7 and 6e-7 were split in the plane with the sliver kept, where the splitter joins the two;
  // the splitter joins them up to 6.482e-7 and keeps them apart from 6.484e-7 (the real sheets' arcs
  // and chords stand 3.4e-7, 6.489e-7 and 6.53e-7 to 7.2e-7 apart); nearer the switch they are not
  // judged.
  const std::vector<Apart> aparts = {{1.5e-7, false},   {3.4e-7, true},    {3.95e-7, true},   {4.5e-7, true},
                                     {6e-7, true},      {6.46e-7, true},   {6.478e-7, false}, {6.483e-7, false},
                                     {6.486e-7, false}, {6.489e-7, true},  {6.53e-7, true},   {6.6e-7, true},
                                     {7e-7, true},      {7.2e-7, true},    {8e-7, true},      {1e-6, true},
                                     {3e-6, true}};
  for (const bool nurbs : {false, true})
    for (const auto& [size, chord] : {std::pair{0.01, 1.6e-4}, std::pair{1.0, 0.016}})
      for (const Layout& l : layouts)
        for (const Apart& a : aparts) {
          auto square = [nurbs, size = size] { return Sheet(Polygon(Rect(0, 0, size, size)), {}, false, nurbs); };
          char trace[200];
          std::snprintf(trace, sizeof trace, "%s%s, side %g, apart %g", l.name, nurbs ? " on a B-surface" : "", size,
                        a.d);
          SCOPED_TRACE(trace);
          const std::vector<CurveCase> c = curves(l, size, chord, a.d);
          const SplitSheet planar = SplitInPlane(square, c, true);
          const SplitSheet splitter = SplitInPlane(square, c, false);
          // Two arcs that near one another stay the splitter's to judge up to 7.5e-7.
          EXPECT_EQ(planar.planar, a.planar && !nurbs && (l.base == 0.0 || a.d > 7.5e-7));
          ExpectTheSplittersSheet(planar, splitter);
        }
}


// A split sheet's faces' areas (sorted), its edges and their length, for the test below to hold the
// imprint to the splitter's.
struct SplitCounts {
  std::string areas;
  int faces = 0, edges = 0;
  double length = 0.0;
};
SplitCounts CountsOf(const TopoDS_Shape& shape) {
  SplitCounts c;
  std::vector<double> areas;
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    GProp_GProps g;
    BRepGProp::SurfaceProperties(ex.Current(), g);
    areas.push_back(g.Mass());
  }
  std::sort(areas.begin(), areas.end());
  for (double a : areas) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g ", a);
    c.areas += buf;
  }
  c.faces = static_cast<int>(areas.size());
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(shape, TopAbs_EDGE, edges);
  c.edges = edges.Extent();
  for (int k = 1; k <= edges.Extent(); ++k) {
    GProp_GProps g;
    BRepGProp::LinearProperties(edges(k), g);
    c.length += g.Mass();
  }
  return c;
}

// The cubic B-curve of the poles as MakeCurve makes it (clamped, uniform knots) over [0, 1].
TopoDS_Edge BCurveEdge(const std::vector<gp_Pnt>& poles) {
  const int n = static_cast<int>(poles.size()), n_knots = n - 2;
  TColgp_Array1OfPnt p(1, n);
  for (int i = 0; i < n; ++i) p(i + 1) = poles[static_cast<size_t>(i)];
  TColStd_Array1OfReal knots(1, n_knots);
  TColStd_Array1OfInteger mults(1, n_knots);
  for (int k = 0; k < n_knots; ++k) {
    knots(k + 1) = static_cast<double>(k) / (n_knots - 1);
    mults(k + 1) = k == 0 || k + 1 == n_knots ? 4 : 1;
  }
  return BRepBuilderAPI_MakeEdge(new Geom_BSplineCurve(p, knots, mults, 3)).Edge();
}

// Two outlines sharing a B-curve between them, each outline carrying it as a curve of its own (as
// the projections of two neighbouring faces carry the edge between them): a region below the curve
// and one above it, imprinted in one go on a square. A curve given twice alike is imprinted once; the
// sheet is the one OCCT's splitter makes of every curve given, the copy too (faces, areas, edges,
// length). So it is for a copy run the other way, a copy with a pole a little off, and
// another curve between the same points (all imprinted as given), on squares of three sizes, the
// plane split on and off.
TEST(ImprintPlanar, BCurvesGivenTwiceGiveTheSplittersSheet) {
  for (const double s : {0.01, 1.0, 100.0}) {
    const double x0 = 0.3 * s, x1 = 0.7 * s, y = 0.5 * s, h = 0.2 * s;
    const std::vector<gp_Pnt> bulge = {{x0, y, 0}, {0.4 * s, 0.55 * s, 0}, {0.5 * s, 0.58 * s, 0}, {0.6 * s, 0.52 * s, 0}, {x1, y, 0}};
    std::vector<gp_Pnt> reversed(bulge.rbegin(), bulge.rend()), moved = bulge, other = bulge;
    moved[2].SetY(moved[2].Y() + 1e-9 * s);
    other[2].SetY(other[2].Y() + 0.03 * s);
    struct Copy {
      const char* name;
      std::vector<gp_Pnt> poles;
    };
    const std::vector<Copy> copies = {
        {"the same curve", bulge}, {"run the other way", reversed}, {"a pole a little off", moved}, {"another curve", other}};
    for (const Copy& copy : copies)
      for (const bool planar : {false, true}) {
          char trace[160];
          std::snprintf(trace, sizeof trace, "%s, side %g, plane split %s", copy.name, s, planar ? "on" : "off");
          SCOPED_TRACE(trace);
          auto line = [](double a, double b, double c, double d) { return CurveCase{false, {a, b, 0}, {c, d, 0}}; };
          CurveCase first{false, {}, {}}, second{false, {}, {}};
          first.poles = bulge;
          second.poles = copy.poles;
          const std::vector<CurveCase> curves = {first,
                                                 line(x1, y, x1, y - h),
                                                 line(x1, y - h, x0, y - h),
                                                 line(x0, y - h, x0, y),
                                                 second,
                                                 line(x1, y, x1, y + h),
                                                 line(x1, y + h, x0, y + h),
                                                 line(x0, y + h, x0, y)};
          const bool was = ops::PlanarFaceSplits();
          ops::PlanarFaceSplits() = planar;
          const PK_BODY_t body = Sheet(Polygon(Rect(0, 0, s, s)), {}, false, false);
          MadeCurves m = MakeCurves(curves);
          PK_BODY_imprint_cus_normal_o_t o = NormalImprintOptions();
          PK_TOPOL_track_r_t tracking{};
          const PK_ERROR_code_t e = PK_BODY_imprint_cus_normal(body, static_cast<int>(m.curves.size()), m.curves.data(),
                                                               m.intervals.data(), 0.0, &o, &tracking);
          ops::PlanarFaceSplits() = was;
          PK_TOPOL_track_r_f(&tracking);
          ASSERT_EQ(e, PK_ERROR_no_errors);
          bridge::ShapeMap map;
          ASSERT_TRUE(bridge::BodyToShape(bridgetest::Session(), body, map).ok());
          const SplitCounts imprinted = CountsOf(map.shape);
          // OCCT's splitter on the same square along every curve given.
          const PK_BODY_t fresh = Sheet(Polygon(Rect(0, 0, s, s)), {}, false, false);
          bridge::ShapeMap target;
          ASSERT_TRUE(bridge::BodyToShape(bridgetest::Session(), fresh, target).ok());
          TopTools_ListOfShape args, tools;
          args.Append(target.shape);
          const auto add_line = [&](double a, double b, double c, double d) {
            tools.Append(BRepBuilderAPI_MakeEdge(gp_Pnt(a, b, 0), gp_Pnt(c, d, 0)).Edge());
          };
          tools.Append(BCurveEdge(bulge));
          add_line(x1, y, x1, y - h);
          add_line(x1, y - h, x0, y - h);
          add_line(x0, y - h, x0, y);
          tools.Append(BCurveEdge(copy.poles));
          add_line(x1, y, x1, y + h);
          add_line(x1, y + h, x0, y + h);
          add_line(x0, y + h, x0, y);
          BRepAlgoAPI_Splitter splitter;
          splitter.SetArguments(args);
          splitter.SetTools(tools);
          splitter.Build();
          ASSERT_TRUE(splitter.IsDone());
          const SplitCounts occt = CountsOf(splitter.Shape());
          EXPECT_EQ(imprinted.faces, occt.faces);
          EXPECT_EQ(imprinted.areas, occt.areas);
          EXPECT_EQ(imprinted.edges, occt.edges);
          EXPECT_NEAR(imprinted.length, occt.length, 1e-12 * s);
        }
  }
}

}  // namespace
}  // namespace kivu::pk
namespace kivu::pk {
namespace {

// An outline running beside another nearer than the doubtful band but beyond the splitter's reach
// (the sum of the tolerances and the confusion distance, 3e-7 at the smallest tolerance): the
// splitter finds nothing between them, and the split in the plane gives its faces. The outlines: a
// sector whose arc (or a triangle whose side, a little askew) runs beside the left side of a
// rectangle, `gap` from it at the nearest. Within the reach the two touch, or are left to the splitter;
// an arc is split in the plane from 1.01 times the reach on (3.04e-7), the splitter keeping it apart
// from 3.002e-7 on.
TEST(ImprintPlanar, OutlinesBesideOneAnotherBeyondTheSplittersReachGiveItsFaces) {
  auto line = [](double x0, double y0, double x1, double y1) { return CurveCase{false, {x0, y0, 0}, {x1, y1, 0}}; };
  struct Gap {
    double gap;
    bool planar;
  };
  const std::vector<Gap> gaps = {{2.9e-7, false}, {3.02e-7, false}, {3.04e-7, true}, {3.07e-7, true},
                                 {3.15e-7, true},  {3.25e-7, true},  {3.7e-7, true}};
  for (const bool nurbs : {false, true})
    for (const bool straight : {false, true})
      for (const double size : {0.02, 1.0})
        for (const auto& [r, length] : {std::pair{0.0065, 2.16e-4}, std::pair{0.0025, 1e-3}})
          for (const Gap& g : gaps) {
            const double x0 = 0.5 * size, y0 = 0.3 * size, w = 0.002, h = 0.5 * length;
            const double xa = x0 - g.gap, c = std::cos(M_PI / 4) * r, sn = std::sin(M_PI / 4) * r;
            std::vector<CurveCase> cs;
            if (straight) {
              // The side from its nearest end leaning away by 1e-4 over its length.
              const double lean = 4.0 * length * 1e-4;
              cs = {line(xa, y0 - 2 * length, xa - lean, y0 + 2 * length), line(xa - lean, y0 + 2 * length, xa - w, y0),
                    line(xa - w, y0, xa, y0 - 2 * length)};
            } else {
              cs = {CurveCase{true, {xa - r, y0, 0}, {}, r, -M_PI / 4, M_PI / 4, gp::DZ(), false},
                    line(xa - r + c, y0 + sn, xa - r, y0), line(xa - r, y0, xa - r + c, y0 - sn)};
            }
            for (const CurveCase& k : {line(x0, y0 - h, x0, y0 + h), line(x0, y0 + h, x0 + w, y0 + h),
                                       line(x0 + w, y0 + h, x0 + w, y0 - h), line(x0 + w, y0 - h, x0, y0 - h)})
              cs.push_back(k);
            auto square = [nurbs, size = size] { return Sheet(Polygon(Rect(0, 0, size, size)), {}, false, nurbs); };
            char trace[200];
            std::snprintf(trace, sizeof trace, "%s%s, side %g, radius %g, length %g, gap %g", straight ? "a side" : "an arc",
                          nurbs ? " on a B-surface" : "", size, r, length, g.gap);
            SCOPED_TRACE(trace);
            const SplitSheet planar = SplitInPlane(square, cs, true);
            const SplitSheet splitter = SplitInPlane(square, cs, false);
            if (g.planar) {
              EXPECT_EQ(planar.planar, !nurbs);
            }
            ExpectTheSplittersSheet(planar, splitter);
          }
}

// A line and an arc leaving one vertex in one direction, the arc's tangent there along the line, the
// line ending on a line across that cuts the arc a little farther on, or stops short of it: the line
// and the arc run within the doubtful band of one another beside the vertex and stand `apart` at
// the line's end. The splitter joins them there into one edge, and the two ends into one vertex,
// up to about 4.9e-7 apart, and keeps the sliver between them from 5e-7, on faces of three sizes and
// arcs of two radii; within 7.5e-7 they go to the splitter, farther they are split in the plane. On
// a B-surface sheet all go to the splitter; the faces are the splitter's either way.
TEST(ImprintPlanar, ALineAndAnArcLeavingAVertexAlongOneAnotherGiveTheSplittersFaces) {
  auto line = [](double x0, double y0, double x1, double y1) { return CurveCase{false, {x0, y0, 0}, {x1, y1, 0}}; };
  auto arc = [](double x, double y, double r, double t0, double t1) {
    return CurveCase{true, {x, y, 0}, {}, r, t0, t1, gp::DZ(), false};
  };
  struct Apart {
    double apart;
    bool planar;  // split in the plane
  };
  const std::vector<Apart> aparts = {{2e-7, false},    {4.8e-7, false}, {5e-7, false}, {7e-7, false},
                                     {8e-7, true},     {1.08e-6, true}, {1e-5, true},  {1e-4, true}};
  for (const bool nurbs : {false, true})
    for (const double side : {0.05, 1.0, 20.0})
      for (const double radius : {0.12, 0.3})
        for (const bool across : {true, false})
          for (const Apart& a : aparts) {
            // Up from (x, 0) to the vertex (x, y), on up for `len`; the arc of radius r leaving the
            // vertex upwards, turning left to its top, closed across to the left edge.
            const double r = radius * side, x = 0.5 * side, y = 0.2 * side, len = std::sqrt(2.0 * r * a.apart);
            const std::vector<CurveCase> curves = {
                line(x, 0, x, y), line(x, y, x, y + len), arc(x - r, y, r, 0, M_PI / 2),
                line(across ? 0 : x, y + len, side, y + len), line(x - r, y + r, 0, y + r)};
            auto square = [nurbs, side] { return Sheet(Polygon(Rect(0, 0, side, side)), {}, false, nurbs); };
            char trace[200];
            std::snprintf(trace, sizeof trace, "side %g, radius %g, apart %g, %s%s", side, r, a.apart,
                          across ? "cut across" : "the arc running on", nurbs ? ", on a B-surface" : "");
            SCOPED_TRACE(trace);
            const SplitSheet planar = SplitInPlane(square, curves, true);
            const SplitSheet splitter = SplitInPlane(square, curves, false);
            EXPECT_EQ(planar.planar, a.planar && !nurbs);
            ExpectTheSplittersSheet(planar, splitter);
          }
}

// A line touching an arc where neither ends (the arc's top, the line across it): the two leave the
// touching point in one direction on either side, the arc bending away from the line. Where the
// splitter meets them at that one point the plane split puts the pieces round it in the order they
// part in; where it finds them crossing twice (the line a little inside the circle) the crossings
// are the vertices. The line runs across the sheet, or is the bottom of a notch from the top edge,
// or runs a little way along the arc and bends back across it at both ends (slivers between the
// two, whose areas are far below what the pieces' ends parting at the vertices by the tolerance
// sweep about a far origin). The arc is the top of a half-disc on its chord, run either way. Sides 0.01 to 100, at the
// origin and 30 sides from it, the line 0 to 3e-7 off the arc's top either way, on a B-surface sheet
// too (all to the splitter): the faces are the splitter's.
TEST(ImprintPlanar, ALineTouchingAnArcInsideBothGivesTheSplittersFaces) {
  auto line = [](double x0, double y0, double x1, double y1) { return CurveCase{false, {x0, y0, 0}, {x1, y1, 0}}; };
  auto arc = [](double x, double y, double r, double t0, double t1, bool clockwise) {
    return CurveCase{true, {x, y, 0}, {}, r, t0, t1, clockwise ? -gp::DZ() : gp::DZ(), false};
  };
  struct Off {
    double off;   // of the line from the arc's top, outwards when positive
    bool planar;  // split in the plane
  };
  const std::vector<Off> offs = {{0.0, true}, {5.8e-8, true}, {-5.8e-8, true}, {1.5e-7, true},
                                 {-1.5e-7, true}, {3e-7, false}, {-3e-7, true}};
  enum Layout { kAcross, kNotch, kBendingBack };
  const char* names[] = {"a line across", "a notch", "a line bending back"};
  for (const bool nurbs : {false, true})
    for (const double side : {0.01, 1.0, 100.0})
      for (const bool far : {false, true})
        for (const bool clockwise : {false, true})
          for (const Layout layout : {kAcross, kNotch, kBendingBack})
            for (const Off& o : offs) {
              if (nurbs && (far || clockwise))
                continue;
              const double at = far ? 30.0 * side : 0.0;
              const double r = 0.3 * side, cx = at + 0.5 * side, cy = at + 0.2 * side, y = cy + r + o.off;
              // The top half of the circle, anticlockwise from angle 0 or (about -z) clockwise.
              std::vector<CurveCase> curves = {clockwise ? arc(cx, cy, r, M_PI, 2.0 * M_PI, true) : arc(cx, cy, r, 0, M_PI, false),
                                               line(cx - r, cy, cx + r, cy)};
              if (layout == kNotch) {
                const double x0 = cx - 0.1 * side, x1 = cx + 0.1 * side;
                curves.push_back(line(x0, y, x1, y));
                curves.push_back(line(x0, y, x0, at + side));
                curves.push_back(line(x1, y, x1, at + side));
              } else if (layout == kBendingBack) {
                const double x0 = cx - 0.05 * side, x1 = cx + 0.05 * side;
                curves.push_back(line(x0, y, x1, y));
                curves.push_back(line(x0, y, cx - 0.11 * side, cy));
                curves.push_back(line(x1, y, cx + 0.11 * side, cy));
              } else {
                curves.push_back(line(at, y, at + side, y));
              }
              auto square = [nurbs, side, at] { return Sheet(Polygon(Rect(at, at, at + side, at + side)), {}, false, nurbs); };
              char trace[200];
              std::snprintf(trace, sizeof trace, "side %g at %g, off %g, %s, the arc %s%s", side, at, o.off, names[layout],
                            clockwise ? "clockwise" : "anticlockwise", nurbs ? ", on a B-surface" : "");
              SCOPED_TRACE(trace);
              const SplitSheet planar = SplitInPlane(square, curves, true);
              const SplitSheet splitter = SplitInPlane(square, curves, false);
              EXPECT_EQ(planar.planar, o.planar && !nurbs);
              // The splitter puts the touching vertex where its intersection finds it along the
              // stretch the two run within the tolerance of one another, and the slivers beside it
              // are bounded there: areas agree within that reach.
              ExpectTheSplittersSheetWithin(planar, splitter, 2.0 * 3e-7 * side + 1e-6, 1e-9 * std::max(1.0, splitter.length));
            }
}

// Two lines running nearly opposite one another and crossing at a shallow angle (outlines of two
// neighbouring cells nearly on one another), each from one upright to another: the pieces from the
// crossing lie within the doubtful band of one another near it, but the splitter meets the lines at
// the crossing alone, and their far ends apart. Angles 1e-3 to 1e-6, the crossing in the middle or
// near one end, sides 0.01 to 100, on a B-surface sheet too (all to the splitter); where the far ends
// come within the band of the other line the split is the splitter's to judge.
TEST(ImprintPlanar, LinesCrossingAtAShallowAngleGiveTheSplittersFaces) {
  auto line = [](double x0, double y0, double x1, double y1) { return CurveCase{false, {x0, y0, 0}, {x1, y1, 0}}; };
  for (const bool nurbs : {false, true})
    for (const double side : {0.01, 1.0, 100.0})
      for (const double at : {0.5, 0.3})
        for (const double angle : {1e-3, 1e-4, 1e-5, 1e-6}) {
          // The lines from the upright at 0.22 side to the one at 0.76 side, crossing at x = at side.
          const double x0 = 0.22 * side, x1 = 0.76 * side, xc = at * side, yc = 0.5 * side, t = std::tan(0.5 * angle);
          const std::vector<CurveCase> curves = {
              line(x0, yc - t * (xc - x0), x1, yc + t * (x1 - xc)), line(x1, yc - t * (x1 - xc), x0, yc + t * (xc - x0)),
              line(x0, 0, x0, side), line(x1, 0, x1, side)};
          // The ends' distances from the other line, at the nearer upright and at the farther.
          const double apart = 2.0 * t * std::min(xc - x0, x1 - xc), far = 2.0 * t * std::max(xc - x0, x1 - xc);
          auto square = [nurbs, side] { return Sheet(Polygon(Rect(0, 0, side, side)), {}, false, nurbs); };
          char trace[200];
          std::snprintf(trace, sizeof trace, "side %g, crossing at %g, angle %g, ends %g and %g apart%s", side, at, angle, apart, far,
                        nurbs ? ", on a B-surface" : "");
          SCOPED_TRACE(trace);
          const SplitSheet planar = SplitInPlane(square, curves, true);
          const SplitSheet splitter = SplitInPlane(square, curves, false);
          // Ends within twice the tolerance of the other line are on it, and lines whose ends all are
          // one line; ends farther, within the band, or only one pair of ends on the other line, are
          // the splitter's to judge.
          EXPECT_EQ(planar.planar, !nurbs && (far <= 2e-7 || apart > 4e-7));
          ExpectTheSplittersSheet(planar, splitter);
        }
}

// Two lines crossing at a shallow angle and a third crossing both at a clear angle where they stand
// a little over twice the tolerance apart: the two crossings lie within the sum of their tolerances
// and the confusion distance, one vertex for the splitter too. The plane split gives the faces of the
// exact regions, the two lines one edge from their crossing to that vertex, where they lie within the
// tolerance of one another (the splitter makes that whole stretch one vertex, tolerance and all).
// A little farther apart, within the doubtful band, the crossings are the splitter's to judge.
TEST(ImprintPlanar, CrossingsNearOneAnotherGiveTheSplittersFaces) {
  auto line = [](double x0, double y0, double x1, double y1) { return CurveCase{false, {x0, y0, 0}, {x1, y1, 0}}; };
  for (const bool nurbs : {false, true})
    for (const double side : {0.01, 1.0, 100.0})
      for (const double from : {0.0, -250.0})
        for (const double angle : {6e-3, 1e-3})
          for (const double gap : {2.1e-7, 2.4e-7, 2.85e-7, 3.5e-7}) {
            const double x0 = from + 0.22 * side, x1 = from + 0.76 * side, xc = from + 0.4 * side, yc = 0.5 * side;
            const double t = std::tan(0.5 * angle), xq = xc + gap / (2.0 * t);
            const std::vector<CurveCase> curves = {
                line(x0, yc - t * (xc - x0), x1, yc + t * (x1 - xc)), line(x1, yc - t * (x1 - xc), x0, yc + t * (xc - x0)),
                line(x0, 0, x0, side), line(x1, 0, x1, side), line(xq - 0.05 * side, 0, xq + 0.05 * side, side)};
            auto square = [=] { return Sheet(Polygon(Rect(from, 0, from + side, side)), {}, false, nurbs); };
            char trace[200];
            std::snprintf(trace, sizeof trace, "side %g from %g, angle %g, crossings %g apart%s", side, from, angle, gap,
                          nurbs ? ", on a B-surface" : "");
            SCOPED_TRACE(trace);
            const SplitSheet planar = SplitInPlane(square, curves, true);
            const SplitSheet splitter = SplitInPlane(square, curves, false);
            EXPECT_EQ(planar.planar, !nurbs && gap < 2.9e-7);
            if (!planar.planar) {
              ExpectTheSplittersSheet(planar, splitter);
              continue;
            }
            EXPECT_EQ(planar.error, splitter.error);
            ASSERT_EQ(planar.area_values.size(), 8u);
            EXPECT_EQ(splitter.area_values.size(), 8u);
            // The wedges between the lines: left of their crossing to the upright, and right of the
            // third line to the other upright, less the sliver of the wedge between the crossings.
            auto cross = [&](double sign) {  // the third line's crossing with the line of slope sign t
              // x = xq + 0.1 (y - yc) on the third line, y = yc + sign t (x - xc) on the other.
              const double x = (xq - 0.1 * sign * t * xc) / (1.0 - 0.1 * sign * t);
              return gp_Pnt2d(x, yc + sign * t * (x - xc));
            };
            const gp_Pnt2d p(xc, yc), qa = cross(1.0), qb = cross(-1.0);
            const double sliver = 0.5 * std::abs((qa.X() - p.X()) * (qb.Y() - p.Y()) - (qb.X() - p.X()) * (qa.Y() - p.Y()));
            const double left = t * (xc - x0) * (xc - x0), right = t * (x1 - xc) * (x1 - xc) - sliver;
            // Areas integrated far from the origin round off with the distance.
            const double rounding = 1e-9 * side * (side + std::abs(from));
            double total = 0.0;
            for (double a : planar.area_values) total += a;
            EXPECT_NEAR(total, side * side, rounding);
            EXPECT_NEAR(planar.area_values[0], std::min(left, right), sliver + rounding);
            EXPECT_NEAR(planar.area_values[1], std::max(left, right), sliver + rounding);
            // The splitter's edges and one more: the lines' shared edge from their crossing on.
            EXPECT_EQ(planar.edges, splitter.edges + 1);
          }
}

}  // namespace
}  // namespace kivu::pk
