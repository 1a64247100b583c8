// Imprinting: faces split along the curves where another body, other faces or a curve meet them
// (OCCT's section and face splitting, or the general-fuse splitter for curves), and an edge split at a
// point (in the store directly). The body keeps its shape; untouched faces and edges keep their tags
// and attributes, a split one its tag on one piece.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_set>

#include "pk/bridge/BridgeUtil.h"
#include "pk/bridge/RecordFromOcct.h"
#include "pk/geometry/OcctCache.h"
#include "pk/ops/Budget.h"
#include "pk/ops/GuardedCall.h"
#include "pk/ops/DeleteSupport.h"
#include "pk/ops/FlatBSurface.h"
#include "pk/ops/ImprintPaths.h"
#include "pk/ops/ImprintSections.h"
#include "pk/ops/PlanarFaceSplit.h"
#include "pk/ops/PlanarFuse.h"
#include "pk/ops/PlaneProjectedCurve.h"
#include "pk/store/PartOps.h"
#include "pk/xt/FaultGuard.h"
#include "pk/xt/JobPool.h"

KIVU_OCCT_HEADERS_BEGIN
#include <BRepAlgoAPI_Section.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepAlgo_NormalProjection.hxx>
#include <BOPTools_AlgoTools.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BndLib_Add3dCurve.hxx>
#include <BRepBndLib.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_History.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <IntTools_CommonPrt.hxx>
#include <IntTools_EdgeEdge.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <ElCLib.hxx>
#include <ElSLib.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <gp_Pln.hxx>
#include <Precision.hxx>
#include <BRepFeat_SplitShape.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <TopExp.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomConvert.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Iterator.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops {

using namespace deleting;

namespace {

std::atomic<long> g_section_runs{0};
std::atomic<long> g_local_splits{0};

// What an imprint added to one body.
struct Added {
  TagList edges, faces, vertices;
  TagList pieces;  // faces with a new tag: the pieces split off
};

// Splits `faces` (of the body in `map`, all its faces when empty) along the edges of `section`, each
// edge on the face it was found on, and brings the result back into the body.
PK_ERROR_code_t SplitAlong(const char* fn, Tag body, const bridge::ShapeMap& map, const TopTools_MapOfShape& faces,
                           const std::vector<std::pair<TopoDS_Edge, TopoDS_Face>>& cuts, Added& added) {
  if (cuts.empty()) return PK_ERROR_no_errors;
  const TagList edges_before = BodyEdges(body), faces_before = BodyFaces(body);
  const store::Body* b0 = store::TheSession().Get<store::Body>(body);
  const std::set<Tag> vertices_before(b0->vertices.begin(), b0->vertices.end());
  try {
    // The split runs as a guarded call on the caller's own conversion: given up, it keeps the shapes,
    // and the imprint fails without touching them again.
    auto splitting = std::make_shared<BRepFeat_SplitShape>(map.shape);
    BRepFeat_SplitShape& split = *splitting;
    int added_cuts = 0;
    for (const auto& [edge, face] : cuts)
      if (faces.IsEmpty() || faces.Contains(face)) {
        split.Add(edge, face);
        ++added_cuts;
      }
    if (added_cuts == 0) return PK_ERROR_no_errors;
    OperationBudget budget("imprint split");
    BuildGuarded(budget, "imprint split", splitting);
    if (budget.Fired()) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
    if (!split.IsDone()) return Fail(fn, PK_ERROR_operation_failed, body, "the faces could not be split");
    TopTools_ListOfShape arguments;
    arguments.Append(map.shape);
    BRepTools_History history(arguments, split);
    bridge::FromShapeOptions o;
    o.replace = body;
    o.old_map = &map;
    o.history = &history;
    o.merge_faces = false;
    Tag out = 0;
    const bridge::Status st = bridge::ShapeToBody(store::TheSession(), split.Shape(), o, out);
    if (!st.ok()) return Fail(fn, st.code, body, st.message.c_str());
  } catch (const Standard_Failure& e) {
    return Fail(fn, PK_ERROR_operation_failed, body, e.GetMessageString());
  }
  NewEdgesAndFaces(body, edges_before, faces_before, added.edges, added.faces);
  for (Tag v : store::TheSession().Get<store::Body>(body)->vertices)
    if (!vertices_before.count(v)) added.vertices.push_back(v);
  return PK_ERROR_no_errors;
}

// The section edges of `target` (faces of the body in `map`) with `tool`, each with its face.
PK_ERROR_code_t SectionCuts(const char* fn, Tag body, const TopoDS_Shape& target, const TopoDS_Shape& tool,
                            std::vector<std::pair<TopoDS_Edge, TopoDS_Face>>& cuts) {
  g_section_runs.fetch_add(1);
  try {
    // Guarded as the split is.
    auto sectioning = std::make_shared<BRepAlgoAPI_Section>(target, tool, false);
    BRepAlgoAPI_Section& section = *sectioning;
    section.ComputePCurveOn1(true);
    section.Approximation(true);
    section.SetRunParallel(false);
    OperationBudget budget("imprint section");
    BuildGuarded(budget, "imprint section", sectioning);
    if (budget.Fired()) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
    if (!section.IsDone()) return Fail(fn, PK_ERROR_operation_failed, body, "the bodies could not be intersected");
    for (TopExp_Explorer ex(section.Shape(), TopAbs_EDGE); ex.More(); ex.Next()) {
      TopoDS_Shape face;
      if (section.HasAncestorFaceOn1(ex.Current(), face)) cuts.emplace_back(TopoDS::Edge(ex.Current()), TopoDS::Face(face));
    }
  } catch (const Standard_Failure& e) {
    return Fail(fn, PK_ERROR_operation_failed, body, e.GetMessageString());
  }
  return PK_ERROR_no_errors;
}

// The boxes of faces and of their wires as BRepBndLib makes them of the exact geometry, each made
// once: within one imprint the direct paths and the lying edges' test ask about the same faces
// again and again.
class FaceBoxes {
 public:
  const Bnd_Box& Of(const TopoDS_Shape& shape) {
    if (const Bnd_Box* known = boxes_.Seek(shape)) return *known;
    Bnd_Box box;
    BRepBndLib::Add(shape, box, false);
    return *boxes_.Bound(shape, box);
  }

 private:
  NCollection_DataMap<TopoDS_Shape, Bnd_Box, TopTools_ShapeMapHasher> boxes_;
};

// A face (planar, or any face classified in its own parameters) with those of its inner loops left
// out whose box, grown by `margin`, does not meet `near`: every point in `near` lies outside such a
// loop, farther than the margin from its edges, so the loop cannot change how a classifier with that
// tolerance places the point, and a sheet's face round many imprinted outlines is not sampled along
// all of them. The outer loop is the one whose box holds all the others (the face itself when none
// does); `out` is set when `near` misses even the outer loop's grown box: every point in it lies
// outside the face.
TopoDS_Face NearLoops(const TopoDS_Face& face, const Bnd_Box& near, double margin, FaceBoxes& boxes, bool& out) {
  out = false;
  std::vector<std::pair<TopoDS_Shape, Bnd_Box>> wires;
  for (TopoDS_Iterator wi(face, false, false); wi.More(); wi.Next()) {
    if (wi.Value().ShapeType() != TopAbs_WIRE) return face;
    Bnd_Box box = boxes.Of(wi.Value());
    box.Enlarge(margin);
    wires.emplace_back(wi.Value(), box);
  }
  if (wires.size() < 2 || near.IsVoid()) return face;
  auto holds = [](const Bnd_Box& a, const Bnd_Box& b) {
    if (a.IsVoid() || b.IsVoid()) return false;
    double a0, a1, a2, a3, a4, a5, b0, b1, b2, b3, b4, b5;
    a.Get(a0, a1, a2, a3, a4, a5);
    b.Get(b0, b1, b2, b3, b4, b5);
    return a0 <= b0 && a1 <= b1 && a2 <= b2 && a3 >= b3 && a4 >= b4 && a5 >= b5;
  };
  size_t outer = 0;
  for (size_t i = 1; i < wires.size(); ++i)
    if (wires[i].second.SquareExtent() > wires[outer].second.SquareExtent()) outer = i;
  for (size_t i = 0; i < wires.size(); ++i)
    if (i != outer && !holds(wires[outer].second, wires[i].second)) return face;
  if (wires[outer].second.IsOut(near)) {
    out = true;
    return face;
  }
  bool all = true;
  TopoDS_Face kept = TopoDS::Face(face.EmptyCopied());
  BRep_Builder bb;
  for (size_t i = 0; i < wires.size(); ++i) {
    if (i == outer || !wires[i].second.IsOut(near)) bb.Add(kept, wires[i].first);
    else all = false;
  }
  return all ? face : kept;
}

// The state of `p` (at `uv` in the planar face's parameters) in the face, within `margin`, as
// BRepTopAdaptor_FClass2d gives it, classified against the loops near the point only.
TopAbs_State ClassifyNearLoops(const TopoDS_Face& face, const gp_Pnt& p, double margin, const gp_Pnt2d& uv,
                               FaceBoxes& boxes) {
  Bnd_Box at;
  at.Add(p);
  bool out = false;
  const TopoDS_Face near = NearLoops(face, at, margin, boxes, out);
  return out ? TopAbs_OUT : BRepTopAdaptor_FClass2d(near, margin).Perform(uv);
}

// A line segment or a circular arc of a face's boundary, for telling at once that a point lies on it.
struct BoundaryPiece {
  Bnd_Box box;
  bool circle = false;
  gp_Pnt a, b;         // a segment's ends
  gp_Circ arc;         // an arc's circle, over [t0, t1] of its parameter
  double t0 = 0.0, t1 = 0.0;
};

// The lines and circular arcs among the edges of `face`, their boxes grown by `reach` (other curves
// are left out: for them the classifier alone answers).
std::vector<BoundaryPiece> BoundaryPieces(const TopoDS_Face& face, double reach) {
  std::vector<BoundaryPiece> out;
  TopTools_MapOfShape seen;
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
    if (!seen.Add(ex.Current())) continue;
    const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
    if (BRep_Tool::Degenerated(edge)) continue;
    const BRepAdaptor_Curve curve(edge);
    BoundaryPiece piece;
    if (curve.GetType() == GeomAbs_Line) {
      piece.a = curve.Value(curve.FirstParameter());
      piece.b = curve.Value(curve.LastParameter());
    } else if (curve.GetType() == GeomAbs_Circle) {
      piece.circle = true;
      piece.arc = curve.Circle();
      piece.t0 = curve.FirstParameter();
      piece.t1 = curve.LastParameter();
    } else {
      continue;
    }
    BRepBndLib::Add(edge, piece.box, false);
    piece.box.Enlarge(reach);
    out.push_back(piece);
  }
  return out;
}

// Whether `p` lies within `tol` of the piece (at most the reach its box was grown by).
bool NearPiece(const BoundaryPiece& piece, const gp_Pnt& p, double tol) {
  if (piece.box.IsOut(p)) return false;
  if (!piece.circle) {
    const gp_Vec ab(piece.a, piece.b), ap(piece.a, p);
    const double len2 = ab.SquareMagnitude();
    const double t = len2 > 0.0 ? std::clamp(ap.Dot(ab) / len2, 0.0, 1.0) : 0.0;
    return piece.a.Translated(ab * t).Distance(p) <= tol;
  }
  // Off the circle by the distance from its rim; inside the arc when its parameter lies in the
  // edge's range (ends within the tolerance included by the ends' own distance).
  const gp_Circ& c = piece.arc;
  const gp_Vec n(c.Axis().Direction());
  const gp_Vec cp(c.Location(), p);
  const double h = cp.Dot(n);
  const double r = (cp - n * h).Magnitude();
  if (std::hypot(r - c.Radius(), h) > tol) return false;
  const double u = ElCLib::InPeriod(ElCLib::Parameter(c, p), piece.t0, piece.t0 + 2.0 * M_PI);
  if (u <= piece.t1) return true;
  return ElCLib::Value(piece.t0, c).Distance(p) <= tol || ElCLib::Value(piece.t1, c).Distance(p) <= tol;
}

// The edges of `tool` that lie in a face of `target` along their whole length (five points along
// each within ten times the face's tolerance, inside or on the face). A tool lying in the plane of
// the target, as a profile sheet moved onto a bottom sheet does, meets it in no section curve: its
// outline is imprinted through these edges instead. False when the budget ran out.
//
// Each target face is prepared once per call: its box (grown by its tolerance, made for the first
// point that reaches the face in the order below) rejects far points at once, a planar face answers
// distance and parameters from its plane, and its boundary is classified in its own parameters by
// one classifier built on first use. Projection sheets that
// collect many coplanar pieces are imprinted this way over and over, so the per-point cost matters.
bool EdgesLyingOn(const TopoDS_Shape& target, const TopoDS_Shape& tool, FaceBoxes& boxes,
                  std::vector<TopoDS_Edge>& edges) {
  OperationBudget budget("imprint edges in the target's faces");
  struct TargetFace {
    TopoDS_Face face;
    opencascade::handle<Geom_Surface> surface;
    double tol = 0.0;
    std::optional<Bnd_Box> box;
    bool planar = false;
    gp_Pln plane;
    std::unique_ptr<GeomAPI_ProjectPointOnSurf> projector;
    bool near_found = false;
    TopoDS_Face near;                   // the face with only the loops near the tool
    std::vector<BoundaryPiece> pieces;  // the lines and arcs of those loops
    std::unique_ptr<BRepTopAdaptor_FClass2d> boundary;  // classifies against those loops
    int edges = 0;
  };
  std::vector<TargetFace> faces;
  // Every point tried lies on an edge of the tool: the target faces' loops far from all of them
  // are left out of the faces' classifiers.
  Bnd_Box tool_box;
  for (TopExp_Explorer ex(tool, TopAbs_EDGE); ex.More(); ex.Next())
    if (!BRep_Tool::Degenerated(TopoDS::Edge(ex.Current()))) BRepBndLib::Add(ex.Current(), tool_box, false);
  {
    TopTools_MapOfShape seen_faces;
    for (TopExp_Explorer fx(target, TopAbs_FACE); fx.More(); fx.Next()) {
      if (!seen_faces.Add(fx.Current())) continue;
      TargetFace t;
      t.face = TopoDS::Face(fx.Current());
      t.surface = BRep_Tool::Surface(t.face);
      if (t.surface.IsNull()) continue;
      t.tol = 10.0 * BRep_Tool::Tolerance(t.face);
      const GeomAdaptor_Surface adaptor(t.surface);
      if (adaptor.GetType() == GeomAbs_Plane) {
        t.planar = true;
        t.plane = adaptor.Plane();
      }
      for (TopExp_Explorer ex(t.face, TopAbs_EDGE); ex.More(); ex.Next()) ++t.edges;
      faces.push_back(std::move(t));
    }
  }
  // A point lies on the target when it lies on any one of its faces, so the faces are tried from
  // the fewest edges up: a face with many edges (a sheet's outer region round many imprinted
  // outlines) is classified last, only for the points that no smaller face holds, and its
  // classification is the costly one.
  std::stable_sort(faces.begin(), faces.end(),
                   [](const TargetFace& a, const TargetFace& b) { return a.edges < b.edges; });
  auto lies_on = [&](TargetFace& t, const gp_Pnt& p) -> bool {
    if (!t.box) {
      t.box = boxes.Of(t.face);
      t.box->Enlarge(t.tol);
    }
    if (t.box->IsOut(p)) return false;
    double u = 0.0, v = 0.0;
    if (t.planar) {
      if (t.plane.Distance(p) > t.tol) return false;
      ElSLib::Parameters(t.plane, p, u, v);
      if (!t.near_found) {
        bool out = false;
        t.near = NearLoops(t.face, tool_box, t.tol, boxes, out);
        t.pieces = BoundaryPieces(t.near, 0.5 * t.tol);
        t.near_found = true;
      }
      // A point on the boundary (an outline along the edges of outlines imprinted before) is one the
      // classifier would measure against the face's edges exactly, at length, to find it on them:
      // within half its tolerance of a line or an arc of the boundary it is on the face at once.
      for (const BoundaryPiece& piece : t.pieces)
        if (NearPiece(piece, p, 0.5 * t.tol)) return true;
      // The classifier, costly to build (it samples the loops), is built for the first point that
      // needs it: about half the faces a point reaches meet only points on their boundary.
      // In a plane's parameters lengths are lengths, so the face's tolerance holds there too.
      if (!t.boundary) t.boundary = std::make_unique<BRepTopAdaptor_FClass2d>(t.near, t.tol);
      const TopAbs_State state = t.boundary->Perform(gp_Pnt2d(u, v));
      return state == TopAbs_IN || state == TopAbs_ON;
    }
    if (!t.projector) t.projector = std::make_unique<GeomAPI_ProjectPointOnSurf>();
    t.projector->Init(p, t.surface);
    if (!t.projector->IsDone() || t.projector->NbPoints() == 0 || t.projector->LowerDistance() > t.tol) return false;
    t.projector->LowerDistanceParameters(u, v);
    BRepClass_FaceClassifier classifier(t.face, gp_Pnt2d(u, v), t.tol);
    return classifier.State() == TopAbs_IN || classifier.State() == TopAbs_ON;
  };
  TopTools_MapOfShape seen;
  for (TopExp_Explorer ex(tool, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge edge = TopoDS::Edge(ex.Current());
    if (!seen.Add(edge) || BRep_Tool::Degenerated(edge)) continue;
    const BRepAdaptor_Curve curve(edge);
    bool on_all = true;
    for (int k = 0; k <= 4 && on_all; ++k) {
      if (budget.Expired()) return false;
      const gp_Pnt p = curve.Value(curve.FirstParameter() + (curve.LastParameter() - curve.FirstParameter()) * k / 4.0);
      bool on_one = false;
      for (TargetFace& t : faces)
        if ((on_one = lies_on(t, p))) break;
      on_all = on_one;
    }
    if (on_all) edges.push_back(edge);
  }
  return true;
}

// True when every face of both shapes lies on one plane (within the faces' tolerances): two such
// shapes meet in no section curve, so the section is not worked out for them.
bool AllFacesOnOnePlane(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  bool have = false;
  gp_Pln first;
  for (const TopoDS_Shape* shape : {&a, &b}) {
    for (TopExp_Explorer fx(*shape, TopAbs_FACE); fx.More(); fx.Next()) {
      const TopoDS_Face face = TopoDS::Face(fx.Current());
      const opencascade::handle<Geom_Surface> surface = BRep_Tool::Surface(face);
      if (surface.IsNull()) return false;
      const GeomAdaptor_Surface adaptor(surface);
      if (adaptor.GetType() != GeomAbs_Plane) return false;
      const gp_Pln plane = adaptor.Plane();
      if (!have) {
        first = plane;
        have = true;
        continue;
      }
      const double tol = std::max(BRep_Tool::Tolerance(face), Precision::Confusion());
      if (!plane.Axis().IsParallel(first.Axis(), Precision::Angular()) || first.Distance(plane.Location()) > tol)
        return false;
    }
  }
  return have;
}

// The plane a B-surface face lies on exactly (its poles in the plane within the modelling resolution),
// with the normal the B-surface has at the middle of the face's parameters, so that the face keeps
// its orientation on it. False for any other face.
bool ExactPlaneOfBSurfaceFace(const TopoDS_Face& face, gp_Pln& plane) {
  TopLoc_Location loc;
  const opencascade::handle<Geom_Surface> surface = BRep_Tool::Surface(face, loc);
  // Only a B-surface can be a plane in disguise: no other face pays for its parameter box.
  opencascade::handle<Geom_Surface> basis = surface;
  if (auto trimmed = opencascade::handle<Geom_RectangularTrimmedSurface>::DownCast(basis)) basis = trimmed->BasisSurface();
  if (basis.IsNull() || !basis->IsKind(STANDARD_TYPE(Geom_BSplineSurface))) return false;
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  BRepTools::UVBounds(face, u0, u1, v0, v1);
  const std::optional<gp_Pln> flat = PlaneOfFlatBSpline(surface, (u0 + u1) / 2, (v0 + v1) / 2, Precision::Confusion());
  if (!flat) return false;
  plane = *flat;
  if (!loc.IsIdentity()) plane.Transform(loc.Transformation());
  return true;
}

// When every face of both shapes lies in one plane, some of them on B-surfaces that lie exactly in
// it (as every face of a part converted to B-surfaces does), `a_plane` and `b_plane` get the shapes
// again as compounds of their faces with each such face standing on that plane instead: the same
// edges, so that edges found on the stand-ins are the shapes' own. OCCT then answers distances and
// parameters from the plane rather than by projecting points onto the B-surfaces; `originals`, when
// given, gets each stand-in's face. False, and the outputs untouched, otherwise.
bool PlaneStandIns(const TopoDS_Shape& a, const TopoDS_Shape& b, TopoDS_Shape& a_plane, TopoDS_Shape& b_plane,
                   TopTools_DataMapOfShapeShape* originals = nullptr) {
  bool have = false, stood_in = false;
  gp_Pln first;
  TopoDS_Compound out[2];
  TopTools_DataMapOfShapeShape found;
  BRep_Builder builder;
  int k = 0;
  for (const TopoDS_Shape* shape : {&a, &b}) {
    builder.MakeCompound(out[k]);
    TopTools_MapOfShape seen;
    for (TopExp_Explorer fx(*shape, TopAbs_FACE); fx.More(); fx.Next()) {
      if (!seen.Add(fx.Current())) continue;
      const TopoDS_Face face = TopoDS::Face(fx.Current());
      const opencascade::handle<Geom_Surface> surface = BRep_Tool::Surface(face);
      if (surface.IsNull()) return false;
      gp_Pln plane;
      TopoDS_Face stand_in = face;
      const GeomAdaptor_Surface adaptor(surface);
      if (adaptor.GetType() == GeomAbs_Plane) {
        plane = adaptor.Plane();
      } else if (ExactPlaneOfBSurfaceFace(face, plane)) {
        stand_in = TopoDS::Face(face.EmptyCopied());
        stand_in.Location(TopLoc_Location());
        builder.UpdateFace(stand_in, new Geom_Plane(plane), TopLoc_Location(), BRep_Tool::Tolerance(face));
        for (TopoDS_Iterator w(face, false, false); w.More(); w.Next())
          builder.Add(stand_in, w.Value().Moved(face.Location()));
        stood_in = true;
        found.Bind(stand_in, face);
      } else {
        return false;
      }
      if (!have) {
        first = plane;
        have = true;
      } else {
        const double tol = std::max(BRep_Tool::Tolerance(face), Precision::Confusion());
        if (!plane.Axis().IsParallel(first.Axis(), Precision::Angular()) || first.Distance(plane.Location()) > tol)
          return false;
      }
      builder.Add(out[k], stand_in);
    }
    ++k;
  }
  if (!stood_in) return false;
  a_plane = out[0];
  b_plane = out[1];
  if (originals) *originals = found;
  return true;
}

// The edges of a shape, each once as the explorer first meets it and in its order, gathered when
// first asked for: the tests of a target's edges below share them.
class EdgesOnce {
 public:
  explicit EdgesOnce(const TopoDS_Shape& shape) : shape_(shape) {}
  const std::vector<TopoDS_Edge>& operator()() {
    if (!edges_) {
      edges_.emplace();
      TopTools_MapOfShape seen;
      for (TopExp_Explorer ex(shape_, TopAbs_EDGE); ex.More(); ex.Next())
        if (seen.Add(ex.Current())) edges_->push_back(TopoDS::Edge(ex.Current()));
    }
    return *edges_;
  }

 private:
  TopoDS_Shape shape_;
  std::optional<std::vector<TopoDS_Edge>> edges_;
};

// A line segment, or an arc of a circle short of a whole turn, by its ends and its middle.
struct LineOrArc {
  bool circle = false;
  gp_Circ c;
  gp_Pnt a, b, middle;
};

// The edge as a line segment or an arc short of a whole turn; false for any other edge.
bool AsLineOrArc(const TopoDS_Edge& e, LineOrArc& p) {
  if (BRep_Tool::Degenerated(e) || BRep_Tool::IsClosed(e)) return false;
  const BRepAdaptor_Curve c(e);
  if (c.GetType() != GeomAbs_Line && c.GetType() != GeomAbs_Circle) return false;
  p.circle = c.GetType() == GeomAbs_Circle;
  if (p.circle) p.c = c.Circle();
  p.a = c.Value(c.FirstParameter());
  p.b = c.Value(c.LastParameter());
  p.middle = c.Value((c.FirstParameter() + c.LastParameter()) / 2.0);
  return p.a.Distance(p.b) > Precision::Confusion();
}

// Whether two such edges are one: between the same two points (within the modelling resolution), on
// the same line, or on the same circle through the same middle.
bool SameLineOrArc(const LineOrArc& x, const LineOrArc& y) {
  const double tol = Precision::Confusion();
  if (x.circle != y.circle) return false;
  if (!((x.a.Distance(y.a) < tol && x.b.Distance(y.b) < tol) || (x.a.Distance(y.b) < tol && x.b.Distance(y.a) < tol)))
    return false;
  if (!x.circle) return true;
  return x.c.Location().Distance(y.c.Location()) < tol && std::fabs(x.c.Radius() - y.c.Radius()) < tol &&
         x.c.Axis().Direction().IsParallel(y.c.Axis().Direction(), Precision::Angular()) &&
         x.middle.Distance(y.middle) < tol;
}

// The edges of `lying` less those the target has already: a segment of a line, or an arc of a circle
// short of a whole turn, that is one (SameLineOrArc) with an edge of the target. The splitter finds
// such an edge on the target's own and leaves that as it is, so that imprinting it again only costs
// the splitter the search.
std::vector<TopoDS_Edge> WithoutPresentEdges(EdgesOnce& target, const std::vector<TopoDS_Edge>& lying) {
  const double tol = Precision::Confusion();
  // Only a target edge whose ends both lie near the ends of the tool's lines and arcs can be one of
  // them: the ends are first read off the edge's curve, and the edge is looked at in full only then.
  Bnd_Box tool_ends;
  for (const TopoDS_Edge& e : lying) {
    LineOrArc p;
    if (!AsLineOrArc(e, p)) continue;
    tool_ends.Add(p.a);
    tool_ends.Add(p.b);
  }
  if (tool_ends.IsVoid()) return lying;
  tool_ends.Enlarge(2.0 * tol);
  auto may_be_present = [&](const TopoDS_Edge& e) {
    TopLoc_Location loc;
    double first = 0.0, last = 0.0;
    const opencascade::handle<Geom_Curve> curve = BRep_Tool::Curve(e, loc, first, last);
    if (curve.IsNull()) return true;
    const gp_Trsf& to = loc.Transformation();
    return !tool_ends.IsOut(curve->Value(first).Transformed(to)) && !tool_ends.IsOut(curve->Value(last).Transformed(to));
  };
  std::vector<LineOrArc> edges;
  for (const TopoDS_Edge& e : target()) {
    LineOrArc p;
    if (may_be_present(e) && AsLineOrArc(e, p)) edges.push_back(p);
  }
  std::vector<TopoDS_Edge> out;
  for (const TopoDS_Edge& e : lying) {
    LineOrArc p;
    if (!AsLineOrArc(e, p) ||
        std::none_of(edges.begin(), edges.end(), [&](const LineOrArc& t) { return SameLineOrArc(p, t); }))
      out.push_back(e);
  }
  return out;
}

// `edges` with each line segment or arc that is one (SameLineOrArc) with an edge before it left out;
// every other edge kept, in their order. Outlines of neighbouring faces share the edges between them.
std::vector<TopoDS_Edge> WithoutRepeats(const std::vector<TopoDS_Edge>& edges) {
  const double tol = Precision::Confusion();
  // The lines and arcs kept so far, by the lower of their ends' x: only those within the resolution
  // of an edge's can be one with it.
  std::multimap<double, LineOrArc> known;
  std::vector<TopoDS_Edge> out;
  for (const TopoDS_Edge& e : edges) {
    LineOrArc p;
    if (!AsLineOrArc(e, p)) {
      out.push_back(e);
      continue;
    }
    const double key = std::min(p.a.X(), p.b.X());
    bool repeat = false;
    for (auto it = known.lower_bound(key - tol); it != known.end() && it->first <= key + tol && !repeat; ++it)
      repeat = SameLineOrArc(p, it->second);
    if (repeat) continue;
    known.emplace(key, p);
    out.push_back(e);
  }
  return out;
}

// `lying` (tool edges lying in the target's faces) without the lines that run wholly along a row of
// the target's line edges end to end: from a vertex of the target to another, every edge of the row
// and the vertices between on the tool's line (within `kRowDistance`). The splitter finds each piece
// of such a line on the target's own edge and leaves that edge as it is, so that a tool outline
// along part of a face's boundary imprints as the rest of it, a path between two of the face's
// vertices. A line is kept where the splitter could change the row: the line's tolerance exceeds an
// edge's of the row, or the vertex the splitter merges at an end of it moves off the target's by
// more than 1e-12 or needs a much larger tolerance (the import would not keep the target's vertex).
// The same edges when none runs so.
std::vector<TopoDS_Edge> WithoutRowsAlongEdges(EdgesOnce& target, const std::vector<TopoDS_Edge>& lying) {
  constexpr double kRowDistance = 1e-9;
  struct Segment {
    TopoDS_Vertex va, vb;
    gp_Pnt a, b;
    double tolerance = 0.0;
  };
  auto segment = [](const TopoDS_Edge& e, Segment& out) {
    if (BRep_Tool::Degenerated(e) || BRep_Tool::IsClosed(e)) return false;
    const BRepAdaptor_Curve c(e);
    if (c.GetType() != GeomAbs_Line) return false;
    const double t0 = c.FirstParameter(), t1 = c.LastParameter();
    if (!std::isfinite(t0) || !std::isfinite(t1)) return false;
    TopExp::Vertices(e, out.va, out.vb);
    if (out.va.IsNull() || out.vb.IsNull() || out.va.IsSame(out.vb)) return false;
    out.a = BRep_Tool::Pnt(out.va);
    out.b = BRep_Tool::Pnt(out.vb);
    out.tolerance = BRep_Tool::Tolerance(e);
    // The vertices are the curve's ends.
    return out.a.Distance(c.Value(t0)) <= kRowDistance && out.b.Distance(c.Value(t1)) <= kRowDistance &&
           out.a.Distance(out.b) > Precision::Confusion();
  };
  // The tool's lines first: the target's edges are looked at only when both their vertices lie on
  // one of them.
  std::vector<Segment> tool_lines;
  for (const TopoDS_Edge& e : lying) {
    Segment g;
    if (segment(e, g)) tool_lines.push_back(g);
  }
  if (tool_lines.empty()) return lying;
  auto on_tool_line = [&](const gp_Pnt& x, const gp_Pnt& y) {
    for (const Segment& t : tool_lines) {
      const gp_Vec pq(t.a, t.b);
      const double len = pq.Magnitude();
      const gp_Vec d = pq / len;
      bool both = true;
      for (const gp_Pnt* z : {&x, &y}) {
        const gp_Vec pz(t.a, *z);
        const double u = pz.Dot(d);
        both = both && u >= -kRowDistance && u <= len + kRowDistance && pz.Crossed(d).Magnitude() <= kRowDistance;
      }
      if (both) return true;
    }
    return false;
  };
  std::vector<Segment> lines;
  for (const TopoDS_Edge& e : target()) {
    TopoDS_Vertex v0, v1;
    TopExp::Vertices(e, v0, v1);
    if (v0.IsNull() || v1.IsNull() || !on_tool_line(BRep_Tool::Pnt(v0), BRep_Tool::Pnt(v1))) continue;
    Segment g;
    if (segment(e, g)) lines.push_back(g);
  }
  if (lines.empty()) return lying;
  // The vertex the splitter makes of a target vertex and a tool vertex on it is taken as the target's.
  auto merges_into = [](const TopoDS_Vertex& target_v, const TopoDS_Vertex& tool_v) {
    TopTools_ListOfShape both;
    both.Append(target_v);
    both.Append(tool_v);
    TopoDS_Vertex merged;
    BOPTools_AlgoTools::MakeVertex(both, merged);
    return !merged.IsNull() && BRep_Tool::Pnt(merged).Distance(BRep_Tool::Pnt(target_v)) <= 1e-12 &&
           BRep_Tool::Tolerance(merged) <= 10.0 * std::max(BRep_Tool::Tolerance(target_v), bridge::kAccurateTolerance);
  };
  // Whether target line edges lead end to end along the tool line `t`, from its start to its end.
  auto row = [&](const Segment& t) {
    const gp_Vec pq(t.a, t.b);
    const double len = pq.Magnitude();
    const gp_Dir d(pq);
    auto off = [&](const gp_Pnt& x) { return gp_Vec(t.a, x).Crossed(gp_Vec(d)).Magnitude(); };
    gp_Pnt at = t.a;
    TopoDS_Vertex at_v;
    double reached = 0.0;
    for (size_t steps = 0; steps <= lines.size(); ++steps) {
      if (at.Distance(t.b) <= kRowDistance) return steps > 0 && merges_into(at_v, t.vb);
      bool moved = false;
      for (const Segment& g : lines)
        for (const auto& [near, far] : {std::pair{&g.va, &g.vb}, std::pair{&g.vb, &g.va}}) {
          const gp_Pnt pn = BRep_Tool::Pnt(*near), pf = BRep_Tool::Pnt(*far);
          if (moved || pn.Distance(at) > kRowDistance || off(pf) > kRowDistance) continue;
          const double u = gp_Vec(t.a, pf).Dot(gp_Vec(d));
          if (!(u > reached + Precision::Confusion()) || u > len + kRowDistance) continue;
          if (t.tolerance > g.tolerance) return false;
          if (steps == 0 && !merges_into(*near, t.va)) return false;
          at = pf;
          at_v = *far;
          reached = u;
          moved = true;
        }
      if (!moved) return false;
    }
    return false;
  };
  std::vector<TopoDS_Edge> out;
  for (const TopoDS_Edge& e : lying) {
    Segment g;
    if (!segment(e, g) || !row(g)) out.push_back(e);
  }
  return out;
}

// The OCCT edge of a curve over a record interval.
PK_ERROR_code_t CurveEdge(const char* fn, PK_CURVE_t curve, PK_INTERVAL_t interval, TopoDS_Edge& edge) {
  PK_ERROR_code_t err = 0;
  auto c = CurveArg(fn, curve, &err, 2);
  if (!c) return err;
  const double t0 = interval.value[0], t1 = interval.value[1];
  if (!std::isfinite(t0) || !std::isfinite(t1) || !(t1 > t0)) return Fail(fn, PK_ERROR_bad_value, curve, "the interval is empty", 3);
  const geom::OcctCurveCache& oc = geom::OcctCurve(*c);
  if (oc.curve.IsNull()) return Fail(fn, PK_ERROR_unsupported_operation, curve, "the curve cannot be imprinted", 2);
  double a = oc.map.ToOcct(t0), b = oc.map.ToOcct(t1);
  if (a > b) std::swap(a, b);
  try {
    BRepBuilderAPI_MakeEdge me(oc.curve, a, b);
    if (!me.IsDone()) return Fail(fn, PK_ERROR_bad_value, curve, "no edge can be made of the curve over the interval", 3);
    edge = me.Edge();
  } catch (const Standard_Failure& e) {
    return Fail(fn, PK_ERROR_bad_value, curve, e.GetMessageString(), 3);
  }
  return PK_ERROR_no_errors;
}

using Splitter = PlanarFuse<BRepAlgoAPI_Splitter>;

// The general-fuse splitter of `argument` along `edges`, built under the imprint's budget (without
// p-curves of its own on the argument's faces when they all lie on planes); false when the budget ran
// out before it was done. It runs as a guarded call on the caller's own conversion: given up, it
// keeps the shapes, and the imprint fails without touching them again.
bool BuildSplitter(const TopoDS_Shape& argument, const std::vector<TopoDS_Edge>& edges, double fuzzy,
                   std::shared_ptr<Splitter>& made) {
  made = std::make_shared<Splitter>();
  Splitter& splitter = *made;
  TopTools_ListOfShape args, tools;
  args.Append(argument);
  for (const TopoDS_Edge& e : edges) tools.Append(e);
  splitter.SetArguments(args);
  splitter.SetTools(tools);
  if (fuzzy > 0.0) splitter.SetFuzzyValue(fuzzy);
  splitter.SetRunParallel(false);
  splitter.SetToFillHistory(true);
  splitter.LeavePlanePCurves(AllFacesOnPlanes(argument));
  OperationBudget budget("imprint");
  BuildGuarded(budget, "imprint", made);
  return !budget.Fired();
}

// Whether the splitter surely finds nothing of `edge` on the face, although their boxes meet: the
// face lies on a plane (a B-surface too when it lies exactly in one), the edge lies in that plane
// within its tolerance (a line through its ends, a circle or an ellipse through its centre and
// square to the normal, a B-curve through its poles), no box of the face's edges meets the edge's
// box (`edge_box`; the face's edge boxes in `face_edge_boxes`, all grown as by `grown_box`), and a
// point of the edge lies outside the face. The edge then keeps farther from the face's boundary than
// both tolerances everywhere and its projection onto the plane stays on one side of that boundary,
// outside the face: no vertex, edge or face interference of the splitter's can arise with the face.
// Planar sheets round many outlines have large faces whose boxes reach over the small ones beside
// them, which the splitter would otherwise look at and hand back unchanged.
//
// `outside` tells whether a vertex is one of a tool edge already known to lie outside the face and
// away from its boundary in the same way (its box, grown by its vertices' tolerances, misses the
// face's box or every box of its edges). An edge at such a vertex that keeps away from the boundary
// too is outside without being classified: the two edges' ends lie within the vertex's tolerance of
// it, which both boxes keep from the boundary, so the two edges lie on one side of it. An outline's
// edges run on from one another, and the classifier of a face round many outlines is costly.
bool SurelyApartInPlane(const TopoDS_Face& face, const std::vector<Bnd_Box>& face_edge_boxes,
                        const TopoDS_Edge& edge, const Bnd_Box& edge_box,
                        const std::function<bool(const TopoDS_Shape&)>& outside) {
  gp_Pln plane;
  {
    TopLoc_Location loc;
    const opencascade::handle<Geom_Surface> surface = BRep_Tool::Surface(face, loc);
    if (surface.IsNull()) return false;
    if (auto p = opencascade::handle<Geom_Plane>::DownCast(surface)) {
      plane = p->Pln();
      if (!loc.IsIdentity()) plane.Transform(loc.Transformation());
    } else if (!ExactPlaneOfBSurfaceFace(face, plane)) {
      return false;
    }
  }
  for (const Bnd_Box& b : face_edge_boxes)
    if (!b.IsOut(edge_box)) return false;
  // An edge without a curve of its own is left to the splitter.
  double first = 0, last = 0;
  if (BRep_Tool::Degenerated(edge) || BRep_Tool::Curve(edge, first, last).IsNull()) return false;
  const double tol = BRep_Tool::Tolerance(edge);
  const gp_Dir& normal = plane.Axis().Direction();
  BRepAdaptor_Curve curve(edge);
  const double t0 = curve.FirstParameter(), t1 = curve.LastParameter();
  if (!std::isfinite(t0) || !std::isfinite(t1)) return false;
  auto in_plane = [&](const gp_Pnt& p) { return plane.Distance(p) <= tol; };
  switch (curve.GetType()) {
    case GeomAbs_Line:
      if (!in_plane(curve.Value(t0)) || !in_plane(curve.Value(t1))) return false;
      break;
    case GeomAbs_Circle: {
      const gp_Circ c = curve.Circle();
      if (!in_plane(c.Location()) || !c.Axis().Direction().IsParallel(normal, Precision::Angular())) return false;
      break;
    }
    case GeomAbs_Ellipse: {
      const gp_Elips e = curve.Ellipse();
      if (!in_plane(e.Location()) || !e.Axis().Direction().IsParallel(normal, Precision::Angular())) return false;
      break;
    }
    case GeomAbs_BSplineCurve: {
      const opencascade::handle<Geom_BSplineCurve> b = curve.BSpline();
      if (b.IsNull()) return false;
      for (int i = 1; i <= b->NbPoles(); ++i)
        if (!in_plane(b->Pole(i))) return false;
      break;
    }
    default:
      return false;
  }
  // The point's parameters on the face's own surface, for the classifier in those parameters.
  const gp_Pnt mid = curve.Value(0.5 * (t0 + t1));
  GeomAPI_ProjectPointOnSurf onto(mid, BRep_Tool::Surface(face));
  if (!onto.IsDone() || onto.NbPoints() == 0 || onto.LowerDistance() > tol) return false;
  for (TopoDS_Iterator vi(edge, false, false); vi.More(); vi.Next())
    if (outside(vi.Value())) return true;
  double u = 0, v = 0;
  onto.LowerDistanceParameters(u, v);
  BRepClass_FaceClassifier classifier(face, gp_Pnt2d(u, v), Precision::Confusion());
  return classifier.State() == TopAbs_OUT;
}

// Whether `shape` or a shape anywhere inside it (a face's wires, edges and vertices) is one of
// `shapes`, walked child by child: the faces left out of a local split are all looked through.
// `held` holds the shapes' TShapes: only a shape on one of those can be one of them, so the map,
// which hashes each shape's location too, is asked about those alone.
bool HoldsAny(const TopoDS_Shape& shape, const TopTools_MapOfShape& shapes,
              const std::unordered_set<const TopoDS_TShape*>& held) {
  if (held.count(shape.TShape().get()) && shapes.Contains(shape)) return true;
  for (TopoDS_Iterator it(shape); it.More(); it.Next())
    if (HoldsAny(it.Value(), shapes, held)) return true;
  return false;
}

// The splitter's road through only some faces of a sheet or solid: the faces of the body in `map`
// whose boxes meet a tool edge's box (and which that edge does not surely keep away from,
// SurelyApartInPlane) are split alone, as a shell of their own in the body's order and
// orientation, and the body's shape is put together again with each of them replaced by its pieces
// in the order the splitter gives them. A face whose box misses every tool edge is left unsplit by the
// splitter on the whole body too, and so is every edge and vertex of it; the shape made here is the
// one the whole body's split gives. False, with `out` untouched, where that cannot be made sure of:
// the body is not one shell or one solid of one shell, every face takes part anyway, or the split
// changed an edge or vertex that a face left out also uses (then that face would have to be split
// too). Throws what OCCT throws; `fired` is set when the budget ran out.
bool SplitSomeFaces(const bridge::ShapeMap& map, const std::vector<TopoDS_Edge>& edges, double fuzzy,
                    TopoDS_Shape& out, opencascade::handle<BRepTools_History>& history, bool& fired) {
  if (!ImprintLocalSplits()) return false;
  TopoDS_Shape shell = map.shape;
  if (shell.ShapeType() == TopAbs_SOLID) {
    TopoDS_Iterator it(shell);
    if (!it.More()) return false;
    const TopoDS_Shape first = it.Value();
    it.Next();
    if (it.More() || first.ShapeType() != TopAbs_SHELL) return false;
    shell = first;
  }
  if (shell.ShapeType() != TopAbs_SHELL) return false;
  // Boxes grown by the largest tolerance of their vertices besides their own, and by the fuzzy
  // value: wider than the splitter's, which only ever meets shapes within their tolerances.
  auto grown_box = [&](const TopoDS_Shape& sh) {
    Bnd_Box box;
    BRepBndLib::Add(sh, box, false);
    box.SetGap(box.GetGap() + BRep_Tool::MaxTolerance(sh, TopAbs_VERTEX) + fuzzy + Precision::Confusion());
    return box;
  };
  std::vector<Bnd_Box> tool_boxes;
  for (const TopoDS_Edge& e : edges) tool_boxes.push_back(grown_box(e));
  // The box of each edge's curve and the largest tolerance of its vertices, made once for the two
  // faces that share the edge. A face on a plane has the union of its edges' curve boxes for its box,
  // grown by its own tolerance (as BRepBndLib makes it), and an edge without a polygon of its own that
  // same curve box; other faces and edges are boxed by BRepBndLib itself.
  struct EdgeBox {
    Bnd_Box curve;
    double vertex_tolerance = 0.0;
  };
  NCollection_DataMap<TopoDS_Shape, EdgeBox, TopTools_ShapeMapHasher> edge_boxes_made;
  auto edge_box = [&](const TopoDS_Edge& e) -> const EdgeBox& {
    if (const EdgeBox* made = edge_boxes_made.Seek(e)) return *made;
    EdgeBox b;
    BndLib_Add3dCurve::Add(BRepAdaptor_Curve(e), BRep_Tool::Tolerance(e), b.curve);
    // BRep_Tool::MaxTolerance's value, from the edge's vertices at hand rather than an explorer's
    // walk: every face of the body has its box made on every call.
    for (TopoDS_Iterator vi(e, false, false); vi.More(); vi.Next())
      b.vertex_tolerance = std::max(b.vertex_tolerance, BRep_Tool::Tolerance(TopoDS::Vertex(vi.Value())));
    return *edge_boxes_made.Bound(e, b);
  };
  auto grown_edge_box = [&](const TopoDS_Edge& e) {
    TopLoc_Location loc;
    if (!BRep_Tool::Polygon3D(e, loc).IsNull() || !BRep_Tool::IsGeometric(e)) return grown_box(e);
    const EdgeBox& b = edge_box(e);
    Bnd_Box box = b.curve;
    box.SetGap(box.GetGap() + b.vertex_tolerance + fuzzy + Precision::Confusion());
    return box;
  };
  // A face's box from its edges' when it lies on a plane and holds nothing but wires of edges (its
  // vertices then are its edges'), else BRepBndLib's.
  auto grown_face_box = [&](const TopoDS_Face& f) {
    TopLoc_Location loc;
    const opencascade::handle<Geom_Surface> surface = BRep_Tool::Surface(f, loc);
    if (surface.IsNull() || GeomAdaptor_Surface(surface).GetType() != GeomAbs_Plane) return grown_box(f);
    Bnd_Box box;
    double vertex_tolerance = 0.0;
    bool any = false;
    for (TopoDS_Iterator wi(f); wi.More(); wi.Next()) {
      if (wi.Value().ShapeType() != TopAbs_WIRE) return grown_box(f);
      for (TopoDS_Iterator ei(wi.Value()); ei.More(); ei.Next()) {
        if (ei.Value().ShapeType() != TopAbs_EDGE) return grown_box(f);
        const EdgeBox& b = edge_box(TopoDS::Edge(ei.Value()));
        box.Add(b.curve);
        vertex_tolerance = std::max(vertex_tolerance, b.vertex_tolerance);
        any = true;
      }
    }
    if (!any) return grown_box(f);
    box.Enlarge(BRep_Tool::Tolerance(f));
    box.SetGap(box.GetGap() + vertex_tolerance + fuzzy + Precision::Confusion());
    return box;
  };
  // The faces of the shell in order, each with whether it takes part.
  std::vector<std::pair<TopoDS_Shape, bool>> faces;
  TopoDS_Shell part;
  BRep_Builder bb;
  bb.MakeShell(part);
  int taking_part = 0;
  std::vector<size_t> apart;  // the tool edges known to lie apart from the face at hand
  for (TopoDS_Iterator it(shell); it.More(); it.Next()) {
    const TopoDS_Shape& f = it.Value();
    if (f.ShapeType() != TopAbs_FACE) return false;
    const Bnd_Box box = grown_face_box(TopoDS::Face(f));
    bool meets = false;
    std::optional<std::vector<Bnd_Box>> edge_boxes;  // the face's, made when first needed
    apart.clear();
    auto outside = [&](const TopoDS_Shape& vertex) {
      for (size_t j : apart)
        for (TopoDS_Iterator vi(edges[j], false, false); vi.More(); vi.Next())
          if (vi.Value().IsSame(vertex)) return true;
      return false;
    };
    for (size_t k = 0; k < edges.size() && !meets; ++k) {
      if (box.IsOut(tool_boxes[k])) {
        apart.push_back(k);
        continue;
      }
      if (!edge_boxes) {
        edge_boxes.emplace();
        for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next())
          edge_boxes->push_back(grown_edge_box(TopoDS::Edge(ex.Current())));
      }
      meets = !SurelyApartInPlane(TopoDS::Face(f), *edge_boxes, edges[k], tool_boxes[k], outside);
      if (!meets) apart.push_back(k);
    }
    faces.emplace_back(f, meets);
    if (meets) {
      bb.Add(part, f);
      ++taking_part;
    }
  }
  if (taking_part == 0 || taking_part == static_cast<int>(faces.size())) return false;
  std::shared_ptr<Splitter> splitter;
  if (!BuildSplitter(part, edges, fuzzy, splitter)) {
    fired = true;
    return false;
  }
  if (!splitter->IsDone() || splitter->HasErrors()) return false;
  const opencascade::handle<BRepTools_History> h = splitter->History();
  // Edges and vertices of the faces left out must come through unchanged: the few the split changed
  // are looked for among them.
  TopTools_MapOfShape changed;
  std::unordered_set<const TopoDS_TShape*> changed_tshapes;
  for (const TopAbs_ShapeEnum type : {TopAbs_EDGE, TopAbs_VERTEX})
    for (TopExp_Explorer ex(part, type); ex.More(); ex.Next())
      if (h->IsRemoved(ex.Current()) || !h->Modified(ex.Current()).IsEmpty()) {
        changed.Add(ex.Current());
        changed_tshapes.insert(ex.Current().TShape().get());
      }
  if (!changed.IsEmpty())
    for (const auto& [f, meets] : faces)
      if (!meets && HoldsAny(f, changed, changed_tshapes)) return false;
  // The pieces of each face taking part, in the order and orientation of the split shell.
  TopTools_DataMapOfShapeInteger origin;
  std::vector<std::vector<TopoDS_Shape>> pieces(faces.size());
  for (size_t i = 0; i < faces.size(); ++i) {
    if (!faces[i].second) continue;
    const TopoDS_Shape& f = faces[i].first;
    if (h->IsRemoved(f)) return false;
    const TopTools_ListOfShape& images = h->Modified(f);
    if (images.IsEmpty()) origin.Bind(f, static_cast<int>(i));
    for (TopTools_ListOfShape::Iterator m(images); m.More(); m.Next()) origin.Bind(m.Value(), static_cast<int>(i));
  }
  for (TopExp_Explorer ex(splitter->Shape(), TopAbs_FACE); ex.More(); ex.Next()) {
    const int* i = origin.Seek(ex.Current());
    if (!i) return false;
    pieces[static_cast<size_t>(*i)].push_back(ex.Current());
  }
  TopoDS_Shell whole;
  bb.MakeShell(whole);
  for (size_t i = 0; i < faces.size(); ++i) {
    if (!faces[i].second) {
      bb.Add(whole, faces[i].first);
      continue;
    }
    if (pieces[i].empty()) return false;
    for (const TopoDS_Shape& p : pieces[i]) bb.Add(whole, p);
  }
  whole.Closed(BRep_Tool::IsClosed(whole));
  TopoDS_Shape body = whole;
  if (map.shape.ShapeType() == TopAbs_SOLID) {
    TopoDS_Solid solid;
    bb.MakeSolid(solid);
    bb.Add(solid, whole);
    body = solid;
  }
  // As the splitter hands back a split argument: in a compound of its own.
  TopoDS_Compound c;
  bb.MakeCompound(c);
  bb.Add(c, body);
  out = c;
  history = h;
  ++g_local_splits;
  return true;
}

// Brings the result of an imprint on the body (converted as `map`; `history` from its shapes to the
// result's) back into the store, with what it added.
PK_ERROR_code_t BringBack(const char* fn, Tag body, const bridge::ShapeMap& map, const TopoDS_Shape& result,
                          BRepTools_History* history, Added& added) {
  store::Session& s = store::TheSession();
  const store::Body* b0 = s.Get<store::Body>(body);
  const std::unordered_set<Tag> edges_before(b0->edges.begin(), b0->edges.end()),
      faces_before(b0->faces.begin(), b0->faces.end()), vertices_before(b0->vertices.begin(), b0->vertices.end());
  try {
    bridge::FromShapeOptions o;
    o.replace = body;
    o.old_map = &map;
    o.history = history;
    o.merge_faces = false;
    Tag out = 0;
    const bridge::Status st = bridge::ShapeToBody(s, result, o, out);
    if (!st.ok()) return Fail(fn, st.code, body, st.message.c_str());
  } catch (const Standard_Failure& e) {
    return Fail(fn, PK_ERROR_operation_failed, body, e.GetMessageString());
  }
  // The new edges, vertices and faces, and the old faces that hold a new edge (those of the fins in
  // the new edges' rings), each in the body's order.
  const store::Body* b1 = s.Get<store::Body>(body);
  std::unordered_set<Tag> holding;
  for (Tag e : b1->edges) {
    if (edges_before.count(e)) continue;
    added.edges.push_back(e);
    for (Tag fin : store::EdgeFins(s, e))
      if (const store::Fin* f = s.Get<store::Fin>(fin))
        if (const store::Loop* l = s.Get<store::Loop>(f->loop)) holding.insert(l->face);
  }
  for (Tag f : b1->faces)
    if (!faces_before.count(f) || holding.count(f)) added.faces.push_back(f);
  for (Tag v : b1->vertices)
    if (!vertices_before.count(v)) added.vertices.push_back(v);
  for (Tag f : added.faces)
    if (!faces_before.count(f)) added.pieces.push_back(f);
  return PK_ERROR_no_errors;
}

// Edges imprinted on the body (converted as `map`) by the general-fuse splitter: the faces they lie
// on are split, and where they close a loop on a face the face is split into the part inside and the
// rest. Ends of edges within `fuzzy` of each other or of an edge of the face meet there (0: the
// shapes' own tolerances). Where it can (SplitSomeFaces), the splitter works only on the faces near
// the edges; otherwise on the whole body.
PK_ERROR_code_t ImprintEdges(const char* fn, Tag body, const bridge::ShapeMap& map, const std::vector<TopoDS_Edge>& edges,
                             double fuzzy, Added& added) {
  TopoDS_Shape result;
  opencascade::handle<BRepTools_History> h;
  try {
    bool fired = false;
    if (!SplitSomeFaces(map, edges, fuzzy, result, h, fired)) {
      if (fired) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
      std::shared_ptr<Splitter> splitter;
      if (!BuildSplitter(map.shape, edges, fuzzy, splitter))
        return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
      if (!splitter->IsDone() || splitter->HasErrors()) return Fail(fn, PK_ERROR_operation_failed, body, "the curve could not be imprinted");
      h = splitter->History();
      result = splitter->Shape();
    }
  } catch (const Standard_Failure& e) {
    return Fail(fn, PK_ERROR_operation_failed, body, e.GetMessageString());
  }
  return BringBack(fn, body, map, result, h.get(), added);
}

// A curve imprinted on the body by the general-fuse splitter: faces the curve lies on are split.
PK_ERROR_code_t ImprintEdge(const char* fn, Tag body, const TopoDS_Edge& edge, Added& added) {
  bridge::ShapeMap map;
  const bridge::Status st = bridge::BodyToShape(store::TheSession(), body, map);
  if (!st.ok()) return Fail(fn, st.code, body, st.message.c_str());
  return ImprintEdges(fn, body, map, {edge}, 0.0, added);
}

void HandOutResult(const Added& target, const Added& tool, PK_imprint_r_t* r) {
  if (!r) return;
  HandOut(target.edges, &r->n_target_edges, &r->target_edges);
  HandOut(tool.edges, &r->n_tool_edges, &r->tool_edges);
  HandOut(target.faces, &r->n_target_faces, &r->target_faces);
  HandOut(tool.faces, &r->n_tool_faces, &r->tool_faces);
}

bool OnOneCurve(const TopoDS_Edge& a, const TopoDS_Edge& b, bool one_record, double tol, double angle = 1e-6);

// The projection of an open edge along the normal of `plane` as the B-curve whose poles are the feet
// of the edge's curve's poles (its B-curve form over the edge: exact for conics too). False when a
// pole lies farther than `max_distance` from the plane (the curve, inside its poles' hull, then may
// too), or when the projection has no length (a curve along the normal), closes or folds back.
bool ProjectedBCurve(const TopoDS_Edge& edge, const gp_Pln& plane, double max_distance, TopoDS_Edge& projected) {
  double first = 0.0, last = 0.0;
  TopLoc_Location loc;
  opencascade::handle<Geom_Curve> curve = BRep_Tool::Curve(edge, loc, first, last);
  if (curve.IsNull() || !(last > first)) return false;
  if (!loc.IsIdentity()) curve = opencascade::handle<Geom_Curve>::DownCast(curve->Transformed(loc.Transformation()));
  opencascade::handle<Geom_BSplineCurve> b;
  double size = 0.0;
  if (!ProjectBCurveOntoPlane(curve, first, last, plane, max_distance, b, size)) return false;
  const double tol = std::max(BRep_Tool::Tolerance(edge), Precision::Confusion());
  if (!(size > 100.0 * tol)) return false;
  // A curve whose plane holds the normal may fold back on itself in the projection, or close: its
  // projection's tangent turns back somewhere between samples, or its ends meet. An arc seen edge on
  // up to where its tangent lies along the normal projects onto a segment whose tangent vanishes at
  // that end only: it does not fold.
  if (!(b->Value(b->FirstParameter()).Distance(b->Value(b->LastParameter())) > 100.0 * tol)) return false;
  if (TurnsBack(*b, size)) return false;
  BRepBuilderAPI_MakeEdge me(b, b->FirstParameter(), b->LastParameter());
  if (!me.IsDone()) return false;
  projected = TopoDS::Edge(me.Edge().Oriented(edge.Orientation()));
  return true;
}

// The plane all the faces of `body` lie on, when they have one (faces on planes of OCCT's, or with
// `bsurfaces` on B-surfaces lying exactly in a plane too, parallel and within their tolerance of the
// first).
bool OnePlaneOf(const TopoDS_Shape& body, bool bsurfaces, gp_Pln& plane) {
  bool have = false;
  for (TopExp_Explorer fx(body, TopAbs_FACE); fx.More(); fx.Next()) {
    const TopoDS_Face face = TopoDS::Face(fx.Current());
    const opencascade::handle<Geom_Surface> surface = BRep_Tool::Surface(face);
    if (surface.IsNull()) return false;
    const GeomAdaptor_Surface adaptor(surface);
    gp_Pln p;
    if (adaptor.GetType() == GeomAbs_Plane)
      p = adaptor.Plane();
    else if (!bsurfaces || !ExactPlaneOfBSurfaceFace(face, p))
      return false;
    const double tol = std::max(BRep_Tool::Tolerance(face), Precision::Confusion());
    if (!have) {
      plane = p;
      have = true;
    } else if (!p.Axis().IsParallel(plane.Axis(), Precision::Angular()) || plane.Distance(p.Location()) > tol) {
      return false;
    }
  }
  return have;
}

// True when the edge is an arc of a circle or an ellipse whose plane holds the normal of `plane`, and
// its projection along that normal turns back on itself at a point of the arc within `max_distance`
// of the plane. Such an arc projects onto a segment of the line where the two planes meet, at the
// distance R cos(t - phi) along it from the centre's foot: it turns back where t - phi is a multiple
// of pi inside the arc (a whole circle always does). OCCT's projection of it runs forth and
// back over one path, which the splitter cannot make into a face's loop.
bool FoldsInProjection(const TopoDS_Edge& edge, const gp_Pln& plane, double max_distance) {
  const BRepAdaptor_Curve curve(edge);
  gp_Ax2 position;
  double a = 0.0, b = 0.0;
  if (curve.GetType() == GeomAbs_Circle) {
    position = curve.Circle().Position();
    a = b = curve.Circle().Radius();
  } else if (curve.GetType() == GeomAbs_Ellipse) {
    position = curve.Ellipse().Position();
    a = curve.Ellipse().MajorRadius();
    b = curve.Ellipse().MinorRadius();
  } else {
    return false;
  }
  const gp_Dir normal = plane.Axis().Direction();
  if (std::fabs(position.Direction().Dot(normal)) > Precision::Angular()) return false;
  // The line the projection runs along.
  const gp_Vec along = gp_Vec(position.Direction()).Crossed(gp_Vec(normal));
  const double ca = a * gp_Vec(position.XDirection()).Dot(along), cb = b * gp_Vec(position.YDirection()).Dot(along);
  const double phi = std::atan2(cb, ca);
  const double t0 = curve.FirstParameter(), t1 = curve.LastParameter();
  const double margin = Precision::Angular();
  for (double t = phi + std::ceil((t0 + margin - phi) / M_PI) * M_PI; t < t1 - margin; t += M_PI) {
    const double h = gp_Vec(plane.Location(), curve.Value(t)).Dot(gp_Vec(normal));
    if (std::fabs(h) <= max_distance) return true;
  }
  return false;
}

// Counts the loops of the body's faces made of one fin with no edge (a loop about a vertex).
int VertexLoops(const store::Session& s, Tag body) {
  int n = 0;
  for (Tag f : s.Get<store::Body>(body)->faces)
    for (Tag l : s.Get<store::Face>(f)->loops) {
      const store::Loop* loop = s.Get<store::Loop>(l);
      const store::Fin* fin = loop ? s.Get<store::Fin>(loop->first_fin) : nullptr;
      n += fin && !fin->edge;
    }
  return n;
}

// Whether the edge's curve lies in the plane within `within`: a line by its ends, a circle by its
// centre and axis, a B-curve by its poles (the curve lies in their hull); other curves are not
// known to.
bool LiesInPlane(const TopoDS_Edge& edge, const gp_Pln& plane, double within) {
  const gp_Dir normal = plane.Axis().Direction();
  const auto off = [&](const gp_Pnt& p) { return std::fabs(gp_Vec(plane.Location(), p).Dot(gp_Vec(normal))); };
  const BRepAdaptor_Curve curve(edge);
  switch (curve.GetType()) {
    case GeomAbs_Line:
      return off(curve.Value(curve.FirstParameter())) <= within && off(curve.Value(curve.LastParameter())) <= within;
    case GeomAbs_Circle:
      return off(curve.Circle().Location()) <= within &&
             curve.Circle().Axis().Direction().IsParallel(normal, Precision::Angular());
    case GeomAbs_BSplineCurve: {
      const opencascade::handle<Geom_BSplineCurve> b = curve.BSpline();
      for (int i = 1; i <= b->NbPoles(); ++i)
        if (off(b->Pole(i)) > within) return false;
      return true;
    }
    default:
      return false;
  }
}

// The normal projections of curves onto a body whose faces all lie in one plane, made exactly: a line
// parallel to the plane, or a circle about an axis along its normal, projects onto the curve moved
// along the normal; a leaning line onto the line between its ends' feet; any other curve onto the
// B-curve on its poles' feet. True, with the projected edges appended to `projected`, only when every
// edge is open, within `max_distance` of the plane, projects onto a path that neither closes nor
// folds back, on another curve than the edges it meets (but for the lines in a row below), and its
// projection lies in the faces along its whole length, meeting the body's edges at its ends only;
// otherwise false and `projected` untouched, and OCCT projects with the 3D tolerance `tolerance`.
//
// OCCT keeps a line lying within that tolerance of the plane as it is, and approximates one farther
// off by a B-curve, of degree one over the line's parameters with its poles at the ends' feet. Such
// a B-curve meeting a kept line on one line stays an edge of its own in the store, where two lines
// would be joined: there the line standing off the plane is projected onto that B-curve too.
bool ExactPlanarProjections(const TopoDS_Shape& body, const std::vector<TopoDS_Edge>& edges, double max_distance,
                            double tolerance, std::vector<TopoDS_Edge>& projected) {
  gp_Pln plane;
  if (!OnePlaneOf(body, false, plane) || edges.empty()) return false;
  const gp_Dir normal = plane.Axis().Direction();
  std::vector<TopoDS_Edge> moved;
  // For each line, how OCCT surely projects it, from the largest distance of the points it samples
  // along the line: kept as it is when both ends lie within half the tolerance of the plane, or
  // approximated by a B-curve when an end lies a hundred times the tolerance off it (the distance
  // then passes the tolerance on all the line but its last hundredth towards the other end).
  enum class LineFate { kNotSure, kKept, kApproximated };
  std::vector<LineFate> fates;
  auto fate = [&](double h0, double h1) {
    const double farthest = std::max(std::fabs(h0), std::fabs(h1));
    if (farthest <= 0.5 * tolerance) return LineFate::kKept;
    if (farthest > 100.0 * tolerance) return LineFate::kApproximated;
    return LineFate::kNotSure;
  };
  for (const TopoDS_Edge& edge : edges) {
    // A closed curve's projection by OCCT keeps its vertex, where a moved circle would come back as
    // a ring.
    if (BRep_Tool::IsClosed(edge) || TopExp::FirstVertex(edge).IsSame(TopExp::LastVertex(edge))) return false;
    const BRepAdaptor_Curve curve(edge);
    gp_Pnt on;
    if (curve.GetType() == GeomAbs_Line) {
      if (std::fabs(curve.Line().Direction().Dot(normal)) > Precision::Angular()) {
        // A line leaning to the plane projects onto the line through its ends' projections.
        const gp_Pnt ends[2] = {curve.Value(curve.FirstParameter()), curve.Value(curve.LastParameter())};
        gp_Pnt foot[2];
        for (int k = 0; k < 2; ++k) {
          const double h = gp_Vec(plane.Location(), ends[k]).Dot(gp_Vec(normal));
          if (!(std::fabs(h) <= max_distance)) return false;
          foot[k] = ends[k].Translated(gp_Vec(normal) * -h);
        }
        const double tol = std::max(BRep_Tool::Tolerance(edge), Precision::Confusion());
        if (!(foot[0].Distance(foot[1]) > 100.0 * tol)) return false;
        BRepBuilderAPI_MakeEdge me(foot[0], foot[1]);
        if (!me.IsDone()) return false;
        moved.push_back(TopoDS::Edge(me.Edge().Oriented(edge.Orientation())));
        fates.push_back(fate(gp_Vec(plane.Location(), ends[0]).Dot(gp_Vec(normal)),
                             gp_Vec(plane.Location(), ends[1]).Dot(gp_Vec(normal))));
        continue;
      }
      on = curve.Line().Location();
    } else if (curve.GetType() == GeomAbs_Circle &&
               curve.Circle().Axis().Direction().IsParallel(normal, Precision::Angular())) {
      on = curve.Circle().Location();
    } else {
      // Any other curve (a circle about a leaning axis, an ellipse, a B-curve) projects onto the
      // B-curve whose poles are the feet of its own: the projection is affine.
      TopoDS_Edge e;
      if (!ProjectedBCurve(edge, plane, max_distance, e)) return false;
      moved.push_back(e);
      fates.push_back(LineFate::kNotSure);
      continue;
    }
    const double height = gp_Vec(plane.Location(), on).Dot(gp_Vec(normal));
    if (!(std::fabs(height) <= max_distance)) return false;
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(normal) * -height);
    moved.push_back(TopoDS::Edge(BRepBuilderAPI_Transform(edge, shift, true).Shape()));
    fates.push_back(curve.GetType() == GeomAbs_Line ? fate(height, height) : LineFate::kNotSure);
  }
  // Edges end to end on one curve are joined where the result comes back into the store (two half
  // circles into a ring), where OCCT's projections of them stay apart: such edges go to OCCT, but
  // for a line OCCT keeps next to a line it approximates, which is projected onto its B-curve here.
  for (size_t i = 0; i < moved.size(); ++i)
    for (size_t j = i + 1; j < moved.size(); ++j) {
      const double tol = 100.0 * std::max(BRep_Tool::Tolerance(moved[i]), BRep_Tool::Tolerance(moved[j]));
      bool touch = false;
      for (const TopoDS_Vertex& a : {TopExp::FirstVertex(moved[i]), TopExp::LastVertex(moved[i])})
        for (const TopoDS_Vertex& b : {TopExp::FirstVertex(moved[j]), TopExp::LastVertex(moved[j])})
          touch = touch || BRep_Tool::Pnt(a).Distance(BRep_Tool::Pnt(b)) <= tol;
      if (!touch || !OnOneCurve(moved[i], moved[j], false, tol)) continue;
      size_t off = 0;
      if (fates[i] == LineFate::kKept && fates[j] == LineFate::kApproximated)
        off = j;
      else if (fates[i] == LineFate::kApproximated && fates[j] == LineFate::kKept)
        off = i;
      else
        return false;
      if (!ProjectedBCurve(edges[off], plane, max_distance, moved[off])) return false;
    }
  TopoDS_Compound tool;
  BRep_Builder bb;
  bb.MakeCompound(tool);
  for (const TopoDS_Edge& e : moved) bb.Add(tool, e);
  std::vector<TopoDS_Edge> lying;
  FaceBoxes boxes;
  if (!EdgesLyingOn(body, tool, boxes, lying) || lying.size() != moved.size()) return false;
  // Lying in the faces at its sample points, an edge may still cross a hole between them: it meets
  // the body's edges at its ends only.
  // Each is measured against the body's edges whose boxes come within its tolerance of its box only:
  // an edge farther off cannot hold a point that near, and the extrema between curves are costly
  // (between B-curves most of all), so an outline of many edges is not measured against every edge
  // of a large sheet. An edge with no box is measured always.
  std::vector<std::pair<TopoDS_Shape, Bnd_Box>> body_edges;
  TopTools_MapOfShape seen;
  for (TopExp_Explorer ex(body, TopAbs_EDGE); ex.More(); ex.Next())
    if (seen.Add(ex.Current())) {
      Bnd_Box box;
      BRepBndLib::Add(ex.Current(), box, false);
      body_edges.emplace_back(ex.Current(), box);
    }
  OperationBudget budget("projected edges against the body's edges");
  for (const TopoDS_Edge& e : moved) {
    if (budget.Expired()) return false;
    const double tol = 100.0 * BRep_Tool::Tolerance(e);
    Bnd_Box reach;
    BRepBndLib::Add(e, reach, false);
    reach.Enlarge(2.0 * tol);
    TopoDS_Compound near;
    bb.MakeCompound(near);
    bool any = false;
    for (const auto& [edge, box] : body_edges)
      if (box.IsVoid() || reach.IsVoid() || !box.IsOut(reach)) {
        bb.Add(near, edge);
        any = true;
      }
    if (!any) continue;
    BRepExtrema_DistShapeShape dist(e, near);
    if (!dist.IsDone()) return false;
    if (dist.Value() > tol) continue;
    const gp_Pnt ends[2] = {BRep_Tool::Pnt(TopExp::FirstVertex(e)), BRep_Tool::Pnt(TopExp::LastVertex(e))};
    for (int k = 1; k <= dist.NbSolution(); ++k) {
      const gp_Pnt p = dist.PointOnShape1(k);
      if (p.Distance(ends[0]) > tol && p.Distance(ends[1]) > tol) return false;
    }
  }
  projected.insert(projected.end(), moved.begin(), moved.end());
  return true;
}

PK_ERROR_code_t BodyArg(const char* fn, PK_BODY_t body, int arg) {
  PK_ERROR_code_t err = 0;
  if (!Lookup<store::Body>(fn, body, &err, arg)) return err;
  return PK_ERROR_no_errors;
}

// ---- Outlines inside one face, added directly ---------------------------------------------------
//
// A one-face sheet lying in the plane of the target, its outline wholly inside one target face and
// away from every edge of the target, splits that face into the part inside its outer loop (less the
// parts inside its inner loops) and the rest, and no edge of the target lies on it. The splitter
// gives exactly that; here the pieces are made in the store directly, from the sheet's own edges.
// Anything closer than the margin to an edge, on a curve other than a line, a circle or an ellipse
// (made directly, outlines with B-curve edges gave silhouette faces that OCCT's face unifier never
// finished merging with their coplanar neighbours), or not found wholly inside one face goes to the
// splitter; so does an outline with two edges in a row on one curve, or a closed edge: the splitter's
// new edges are joined there when they come back into the store (two half circles become one ring
// edge), and these would not be.
//
// Each new loop starts where the splitter's does: the splitter walks each loop of the outline from
// the first vertex of the first edge of that loop's wire in the sheet's OCCT face, and the loop it
// makes (on either side) begins with the edge that ends at that vertex.

// The points of an OCCT edge from its start to its end in the direction of `forward`.
gp_Pnt EdgePointAt(const TopoDS_Edge& edge, double fraction) {
  const BRepAdaptor_Curve c(edge);
  const double a = c.FirstParameter(), b = c.LastParameter();
  const double t = edge.Orientation() == TopAbs_REVERSED ? b - (b - a) * fraction : a + (b - a) * fraction;
  return c.Value(t);
}

// Twice the area of a face's loop (store fins in order) about the normal, from points along each
// edge: positive for a loop running anticlockwise about the normal.
bool LoopArea(const store::Session& s, const bridge::ShapeMap& map, Tag loop, const gp_Dir& normal, double& area) {
  std::vector<gp_Pnt> pts;
  for (Tag fin : store::LoopFins(s, loop)) {
    const store::Fin* f = s.Get<store::Fin>(fin);
    auto it = map.edges.find(f->edge);
    if (it == map.edges.end() || it->second.size() != 1) return false;
    for (int k = 0; k < 8; ++k) pts.push_back(EdgePointAt(it->second[0], f->positive ? k / 8.0 : 1.0 - k / 8.0));
  }
  if (pts.size() < 3) return false;
  gp_XYZ sum(0, 0, 0);
  for (size_t i = 0; i < pts.size(); ++i) sum += pts[i].XYZ() ^ pts[(i + 1) % pts.size()].XYZ();
  area = sum * normal.XYZ();
  return true;
}

// The normal of a planar OCCT face (the store face's normal, as the bridge orients its faces).
bool FaceNormal(const TopoDS_Face& face, gp_Pln& plane, gp_Dir& normal) {
  const opencascade::handle<Geom_Surface> surface = BRep_Tool::Surface(face);
  if (surface.IsNull()) return false;
  const GeomAdaptor_Surface adaptor(surface);
  if (adaptor.GetType() != GeomAbs_Plane) return false;
  plane = adaptor.Plane();
  normal = plane.Position().XDirection().Crossed(plane.Position().YDirection());
  if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
  return true;
}

// The one planar face of `faces` that holds `probe` inside it (more than `margin` from its loops), with
// its plane and normal. False when a face whose box holds the probe is not planar or has the probe on
// its boundary, when two faces hold it, when none does, or when the budget ran out (`budget_out` set).
//
// The answer does not depend on the order the faces are classified in, so those whose boxes hold the
// probe are classified from the fewest edges up: a sheet's face round many outlines, costly to
// classify, comes last, and often a smaller face has the probe on its boundary or inside it already
// and the answer is known before.
bool FaceHolding(const std::vector<TopoDS_Face>& faces, FaceBoxes& boxes, const gp_Pnt& probe, double margin,
                 OperationBudget& budget, bool& budget_out, TopoDS_Face& host, gp_Pln& host_plane,
                 gp_Dir& host_normal) {
  host.Nullify();
  struct Reached {
    const TopoDS_Face* face;
    gp_Pln plane;
    gp_Dir normal;
    int edges = 0;
  };
  std::vector<Reached> reached;
  for (const TopoDS_Face& face : faces) {
    if (budget.Expired()) {
      budget_out = true;
      return false;
    }
    if (boxes.Of(face).IsOut(probe)) continue;
    Reached r{&face, {}, {}, 0};
    if (!FaceNormal(face, r.plane, r.normal)) return false;
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) ++r.edges;
    reached.push_back(r);
  }
  std::stable_sort(reached.begin(), reached.end(), [](const Reached& a, const Reached& b) { return a.edges < b.edges; });
  for (const Reached& r : reached) {
    if (budget.Expired()) {
      budget_out = true;
      return false;
    }
    double u = 0.0, v = 0.0;
    ElSLib::Parameters(r.plane, probe, u, v);
    const TopAbs_State state = ClassifyNearLoops(*r.face, probe, margin, gp_Pnt2d(u, v), boxes);
    if (state == TopAbs_ON) return false;
    if (state != TopAbs_IN) continue;
    if (!host.IsNull()) return false;
    host = *r.face;
    host_plane = r.plane;
    host_normal = r.normal;
  }
  return !host.IsNull();
}

// What the direct road needs of the tool sheet and the target face it lies in.
struct InteriorOutline {
  Tag face = 0;              // the target face split
  Tag tool_face = 0;
  bool flip = false;         // the tool's normal against the target face's
  Tag outer = 0;             // the tool face's outer loop
  TagList inner;             // its inner loops
  TagList enclosed;          // inner loops of the target face inside the outline, in the face's order
  std::vector<std::pair<Tag, Tag>> starts;  // each tool loop with the vertex its new loops start at
                                            // (0 for a ring edge)
  TagList joined;            // tool vertices between two edges on one curve, left out

  Tag StartOf(Tag loop) const {
    for (const auto& [l, v] : starts)
      if (l == loop) return v;
    return 0;
  }
  bool HasStart(Tag loop) const {
    return std::any_of(starts.begin(), starts.end(), [&](const std::pair<Tag, Tag>& st) { return st.first == loop; });
  }
};

// Within these, separate lines, circles or ellipses in a row are surely joined where a shape comes
// back into the store (it joins within ten times a vertex's tolerance, at least the modelling
// resolution's, and at an angle of 1e-9).
constexpr double kJoinedCurveTolerance = 10.0 * 1e-7;
constexpr double kJoinedCurveAngle = 1e-9;

// Whether two edges next to each other in a loop lie on one curve: one record, or lines, circles or
// ellipses that coincide within `tol` and `angle` (loosely: anything the store import might join).
bool OnOneCurve(const TopoDS_Edge& a, const TopoDS_Edge& b, bool one_record, double tol, double angle) {
  if (one_record) return true;
  const BRepAdaptor_Curve ca(a), cb(b);
  if (ca.GetType() != cb.GetType()) return false;
  if (ca.GetType() == GeomAbs_Line)
    return ca.Line().Direction().IsParallel(cb.Line().Direction(), angle) &&
           ca.Line().Distance(cb.Line().Location()) < tol;
  if (ca.GetType() == GeomAbs_Circle)
    return ca.Circle().Location().Distance(cb.Circle().Location()) < tol &&
           std::fabs(ca.Circle().Radius() - cb.Circle().Radius()) < tol &&
           ca.Circle().Axis().Direction().IsParallel(cb.Circle().Axis().Direction(), angle);
  if (ca.GetType() == GeomAbs_Ellipse) {
    const gp_Elips ea = ca.Ellipse(), eb = cb.Ellipse();
    return ea.Location().Distance(eb.Location()) < tol && std::fabs(ea.MajorRadius() - eb.MajorRadius()) < tol &&
           std::fabs(ea.MinorRadius() - eb.MinorRadius()) < tol &&
           ea.Axis().Direction().IsParallel(eb.Axis().Direction(), angle) &&
           ea.XAxis().Direction().IsParallel(eb.XAxis().Direction(), angle);
  }
  // Other curves are joined only when they are one record.
  return ca.GetType() != GeomAbs_BSplineCurve;
}

// Whether an edge of the faces of body `b` lies on a B-curve: its outlines take the B-curve road.
bool ToolHasBCurveEdges(Tag b) {
  const store::Session& s = store::TheSession();
  const store::Body* body = s.Get<store::Body>(b);
  if (!body) return false;
  for (Tag face : body->faces)
    if (const store::Face* fr = s.Get<store::Face>(face))
      for (Tag loop : fr->loops)
        for (Tag fin : store::LoopFins(s, loop)) {
          const store::Fin* f = s.Get<store::Fin>(fin);
          const store::Edge* e = f && f->edge ? s.Get<store::Edge>(f->edge) : nullptr;
          const store::CurveEnt* c = e && e->curve ? s.Get<store::CurveEnt>(e->curve) : nullptr;
          if (c && c->cls == PK_CLASS_bcurve) return true;
        }
  return false;
}

// Whether two edges next to each other in a loop lie on one curve, B-curves too: B-curve edges on
// one OCCT curve are joined by the import as edges of one record are; other curves as OnOneCurve
// tells.
bool OnOneCurveOrBCurve(const TopoDS_Edge& a, const TopoDS_Edge& b, bool one_record, double tol, double angle = 1e-6) {
  if (!one_record && BRepAdaptor_Curve(a).GetType() == GeomAbs_BSplineCurve) {
    TopLoc_Location la, lb;
    double f = 0.0, l = 0.0;
    const opencascade::handle<Geom_Curve> ga = BRep_Tool::Curve(a, la, f, l), gb = BRep_Tool::Curve(b, lb, f, l);
    return !ga.IsNull() && ga == gb && la.IsEqual(lb);
  }
  return OnOneCurve(a, b, one_record, tol, angle);
}

// A piece of an edge's curve, as a B-curve, between two of its parameters, with the poles that
// shape it there and their box: the piece lies in their convex hull (its points are weighted means
// of those poles, the weights positive), so in the box.
struct HullPiece {
  opencascade::handle<Geom_BSplineCurve> curve;
  gp_Trsf place;  // the edge's location
  double u0 = 0.0, u1 = 0.0;
  std::vector<gp_XYZ> poles;  // placed
  double lo[3] = {0.0, 0.0, 0.0}, hi[3] = {0.0, 0.0, 0.0};

  void Bound(const TColgp_Array1OfPnt& from_poles, int from, int to) {
    poles.clear();
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::numeric_limits<double>::infinity();
      hi[k] = -std::numeric_limits<double>::infinity();
    }
    for (int i = from; i <= to; ++i) {
      const gp_XYZ p = from_poles(i).Transformed(place).XYZ();
      poles.push_back(p);
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], p.Coord(k + 1));
        hi[k] = std::max(hi[k], p.Coord(k + 1));
      }
    }
  }
  double Size() const {
    double d = 0.0;
    for (int k = 0; k < 3; ++k) d += (hi[k] - lo[k]) * (hi[k] - lo[k]);
    return d;
  }
  // No point of one box comes nearer a point of the other than this (squared).
  double SquaredGap(const HullPiece& o) const {
    double d = 0.0;
    for (int k = 0; k < 3; ++k) {
      const double g = std::max({0.0, lo[k] - o.hi[k], o.lo[k] - hi[k]});
      d += g * g;
    }
    return d;
  }
};

// The vector between the nearest points of segments p1 q1 and p2 q2, from the first to the second.
gp_XYZ BetweenSegments(const gp_XYZ& p1, const gp_XYZ& q1, const gp_XYZ& p2, const gp_XYZ& q2) {
  const gp_XYZ d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const double a = d1.Dot(d1), e = d2.Dot(d2), f = d2.Dot(r);
  constexpr double kTiny = 1e-300;
  auto clamp = [](double x) { return std::min(1.0, std::max(0.0, x)); };
  double s = 0.0, t = 0.0;
  if (a > kTiny || e > kTiny) {
    if (a <= kTiny) {
      t = clamp(f / e);
    } else {
      const double c = d1.Dot(r);
      if (e <= kTiny) {
        s = clamp(-c / a);
      } else {
        const double b = d1.Dot(d2), denom = a * e - b * b;
        s = denom > 0.0 ? clamp((b * f - c * e) / denom) : 0.0;
        t = (b * s + f) / e;
        if (t < 0.0) {
          t = 0.0;
          s = clamp(-c / a);
        } else if (t > 1.0) {
          t = 1.0;
          s = clamp((b - c) / a);
        }
      }
    }
  }
  return (p2 + d2 * t) - (p1 + d1 * s);
}

// Whether the convex hulls of two pieces' poles lie farther apart than `gap`: their boxes part by
// more, or their poles do along the line between the nearest points of the chords joining each
// piece's first and last poles (any direction bounds the distance of the hulls from below by how
// far their poles part along it; that one nearly gives it for curves running side by side).
bool HullsPart(const HullPiece& a, const HullPiece& b, double gap) {
  if (a.SquaredGap(b) > gap * gap) return true;
  gp_XYZ w = BetweenSegments(a.poles.front(), a.poles.back(), b.poles.front(), b.poles.back());
  const double length = w.Modulus();
  if (!(length > gap)) return false;
  w /= length;
  double a_max = -std::numeric_limits<double>::infinity(), b_min = std::numeric_limits<double>::infinity();
  for (const gp_XYZ& p : a.poles) a_max = std::max(a_max, w.Dot(p));
  for (const gp_XYZ& q : b.poles) b_min = std::min(b_min, w.Dot(q));
  return b_min - a_max > gap;
}

// The pieces of an edge's curve over its parameter range: one for each knot span of its B-curve
// form (lines, circles and ellipses are trimmed and put in that form exactly; a B-curve is taken as
// it is, each span it has within the edge's range giving a piece). False when the curve has no such
// form.
bool HullPieces(const TopoDS_Edge& edge, std::vector<HullPiece>& pieces) {
  pieces.clear();
  TopLoc_Location loc;
  double f = 0.0, l = 0.0;
  const opencascade::handle<Geom_Curve> curve = BRep_Tool::Curve(edge, loc, f, l);
  if (curve.IsNull() || !(f < l)) return false;
  try {
    opencascade::handle<Geom_Curve> basis = curve;
    while (auto trimmed = opencascade::handle<Geom_TrimmedCurve>::DownCast(basis)) basis = trimmed->BasisCurve();
    opencascade::handle<Geom_BSplineCurve> bs = opencascade::handle<Geom_BSplineCurve>::DownCast(basis);
    if (bs.IsNull()) {
      // Only these are put in B-curve form exactly; others would be approximated.
      const GeomAdaptor_Curve kind(basis);
      if (kind.GetType() != GeomAbs_Line && kind.GetType() != GeomAbs_Circle && kind.GetType() != GeomAbs_Ellipse)
        return false;
      bs = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(basis, f, l));
      if (bs.IsNull()) return false;
      f = bs->FirstParameter();
      l = bs->LastParameter();
    } else if (bs->IsPeriodic()) {
      // The same curve with its knots made plain (exactly), so that its spans can be counted.
      bs = opencascade::handle<Geom_BSplineCurve>::DownCast(bs->Copy());
      bs->SetNotPeriodic();
    }
    const TColgp_Array1OfPnt& poles = bs->Poles();
    const TColStd_Array1OfReal& flat = bs->KnotSequence();
    const int n = bs->NbPoles(), p = bs->Degree();
    if (flat.Length() != n + p + 1) return false;
    // On the span between flat knots k and k + 1 (counted from 1), poles k - p to k shape the curve.
    for (int k = p + 1; k <= n; ++k) {
      const double a = flat(flat.Lower() + k - 1), b = flat(flat.Lower() + k);
      if (!(a < b) || b <= f || a >= l) continue;
      HullPiece piece;
      piece.curve = bs;
      piece.place = loc.Transformation();
      piece.u0 = std::max(a, f);
      piece.u1 = std::min(b, l);
      piece.Bound(poles, poles.Lower() + k - 1 - p, poles.Lower() + k - 1);
      pieces.push_back(piece);
    }
  } catch (const Standard_Failure&) {
    return false;
  }
  return !pieces.empty();
}

// The two halves of a piece, each with the box of the poles of its own part of the curve.
bool SplitPiece(const HullPiece& piece, HullPiece& first, HullPiece& second) {
  const double m = 0.5 * (piece.u0 + piece.u1);
  if (!(piece.u0 < m && m < piece.u1)) return false;
  try {
    for (int half = 0; half < 2; ++half) {
      HullPiece& h = half == 0 ? first : second;
      h.place = piece.place;
      h.u0 = half == 0 ? piece.u0 : m;
      h.u1 = half == 0 ? m : piece.u1;
      h.curve = opencascade::handle<Geom_BSplineCurve>::DownCast(piece.curve->Copy());
      h.curve->Segment(h.u0, h.u1);
      h.Bound(h.curve->Poles(), h.curve->Poles().Lower(), h.curve->Poles().Upper());
    }
  } catch (const Standard_Failure&) {
    return false;
  }
  return true;
}

// Whether the pole hulls of the pieces of two curves show them farther apart than `margin`
// everywhere, the pieces whose hulls come near halved until they part (a few times at most). False when that
// does not settle it: the curves may come that close.
bool HullsApart(const std::vector<HullPiece>& a, const std::vector<HullPiece>& b, double margin) {
  // A little over the margin, so that rounding in the boxes cannot make a distance at the margin
  // look larger.
  const double gap = margin * (1.0 + 1e-6) + 1e-12;
  constexpr int kMaxHalvings = 8;
  constexpr int kMaxPairs = 512;
  struct Pair {
    HullPiece a, b;
    int depth;
  };
  std::vector<Pair> open;
  for (const HullPiece& pa : a)
    for (const HullPiece& pb : b)
      if (!HullsPart(pa, pb, gap)) open.push_back({pa, pb, 0});
  int looked_at = 0;
  while (!open.empty()) {
    if (++looked_at > kMaxPairs) return false;
    const Pair pair = open.back();
    open.pop_back();
    if (pair.depth >= kMaxHalvings) return false;
    // The larger piece is halved.
    const bool split_a = pair.a.Size() >= pair.b.Size();
    HullPiece h0, h1;
    if (!SplitPiece(split_a ? pair.a : pair.b, h0, h1)) return false;
    for (const HullPiece* h : {&h0, &h1}) {
      const HullPiece& pa = split_a ? *h : pair.a;
      const HullPiece& pb = split_a ? pair.b : *h;
      if (!HullsPart(pa, pb, gap)) open.push_back({pa, pb, pair.depth + 1});
    }
  }
  return true;
}

// ---- A closed loop of projected edges inside the face of a one-face plane sheet -----------------
//
// Edges projected onto a sheet of one face on an OCCT plane, bounded by one loop, that close one loop
// of their own inside the face, away from its edges and from each other but where they meet end to
// end, split the face as the general-fuse splitter splits it: the face keeps its loop and takes the
// edges' loop as a hole, and a new face holds the part inside. That result is made here as OCCT
// shapes the way the splitter makes them, and brought into the store the same way:
//  - the two ends that meet become the vertex the splitter merges them into, at the centre of the
//    sphere bounding both ends' spheres;
//  - each edge is copied between its two merged vertices over its own range;
//  - seen from the face's side, the hole's wire runs clockwise and the inner face's anticlockwise;
//    each wire is listed from the edge that ends at the first edge's first vertex (on a reversed
//    face: that starts there), each edge ending where the one listed before it starts;
//  - the piece with the hole comes first, the inner face after, both in the face's sense.
// Ends meet where the splitter merges them, within the sum of their tolerances and the fuzzy value;
// every other end, and every edge but the ones an edge meets, stays ten times as far away; two edges
// that meet are intersected as the splitter intersects them and must touch at those ends only. The
// tolerances stay within OCCT's confusion distance, the merged vertices' within the accuracy the store
// keeps, as the splitter's do.

// Whether two edges lie farther apart than `margin`.
bool Apart(const TopoDS_Edge& a, const TopoDS_Edge& b, double margin) {
  BRepExtrema_DistShapeShape dist(a, b);
  return dist.IsDone() && dist.Value() > margin;
}

// Whether the splitter's intersection of two edges of the loop that meet end to end finds them
// meeting only there: at points within `margin` of those in `meets`, as points, never along a stretch.
bool MeetOnlyAt(const TopoDS_Edge& a, const TopoDS_Edge& b, const std::vector<gp_Pnt>& meets, double fuzzy,
                double margin) {
  IntTools_EdgeEdge ee(a, b);
  ee.SetFuzzyValue(fuzzy);
  ee.Perform();
  if (!ee.IsDone()) return false;
  const BRepAdaptor_Curve c(a);
  const IntTools_SequenceOfCommonPrts& parts = ee.CommonParts();
  for (int k = 1; k <= parts.Length(); ++k) {
    if (parts(k).Type() != TopAbs_VERTEX) return false;
    const gp_Pnt p = c.Value(parts(k).VertexParameter1());
    if (std::none_of(meets.begin(), meets.end(), [&](const gp_Pnt& m) { return p.Distance(m) <= margin; }))
      return false;
  }
  return true;
}

// Whether the intersection of an edge with another is long: an edge on a curve other than a line or a
// circle, which the intersection samples and refines.
bool LongToIntersect(const TopoDS_Edge& e) {
  double a = 0.0, b = 0.0;
  const Handle(Geom_Curve) c = BRep_Tool::Curve(e, a, b);
  if (c.IsNull()) return false;
  Handle(Geom_Curve) basis = c;
  while (const Handle(Geom_TrimmedCurve) t = Handle(Geom_TrimmedCurve)::DownCast(basis)) basis = t->BasisCurve();
  return !basis->IsKind(STANDARD_TYPE(Geom_Line)) && !basis->IsKind(STANDARD_TYPE(Geom_Circle));
}

// The answers of MeetOnlyAt for the pairs of edges (i, j) of a loop that meet, as far as they are
// worked out ahead: where two or more of them are long (an edge on a B-curve), the first long one is
// worked out here and, when it took long enough for threads to pay, the others side by side on helper
// threads. Each answer is a function of the two edges and where they meet alone: the intersections only
// read the edges (what B-splines compute on first demand is computed beforehand), each with adaptors
// of its own. An answer not worked out ahead (as where one ran into an exception or a fault, which the
// one in turn runs into again) is left to be worked out in turn.
struct MeetingPair {
  std::size_t i = 0, j = 0;
  std::vector<gp_Pnt> meets;
};

// The meetings intersected on helper threads so far.
std::atomic<long> g_meetings_side_by_side{0};

struct MeetingAnswers {
  std::vector<char> known, only;
};

MeetingAnswers MeetOnlyAtAhead(const std::vector<TopoDS_Edge>& edges, const std::vector<MeetingPair>& pairs,
                               double fuzzy, double margin) {
  MeetingAnswers a;
  a.known.assign(pairs.size(), 0);
  a.only.assign(pairs.size(), 0);
  std::vector<char> lengthy(edges.size());
  for (std::size_t i = 0; i < edges.size(); ++i) lengthy[i] = LongToIntersect(edges[i]) ? 1 : 0;
  std::vector<std::size_t> long_pairs;
  for (std::size_t k = 0; k < pairs.size(); ++k)
    if (lengthy[pairs[k].i] || lengthy[pairs[k].j]) long_pairs.push_back(k);
  if (long_pairs.size() < 2) return a;
  for (const TopoDS_Edge& e : edges) {
    double f = 0.0, l = 0.0;
    if (const Handle(Geom_Curve) c = BRep_Tool::Curve(e, f, l); !c.IsNull()) bridge::ComputeKept(c);
  }
  // Worked out on the thread it runs on, under the fault guard, as the intersection in turn is.
  auto work = [&](std::size_t k) {
    std::string fault;
    try {
      bool only = false;
      if (xt::RunWithFaultGuard(
              [&] { only = MeetOnlyAt(edges[pairs[k].i], edges[pairs[k].j], pairs[k].meets, fuzzy, margin); }, fault)) {
        a.only[k] = only ? 1 : 0;
        a.known[k] = 1;
      }
    } catch (...) {
      // Worked out in turn, where it fails again.
    }
  };
  const auto start = std::chrono::steady_clock::now();
  work(long_pairs[0]);
  if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < ThreadedMeetingSeconds())
    return a;
  std::vector<std::size_t> rest;
  for (std::size_t k = 0; k < pairs.size(); ++k)
    if (k != long_pairs[0]) rest.push_back(k);
  xt::JobPool pool(static_cast<int>(std::min<std::size_t>(4, rest.size() + 1)) - 1);
  std::vector<std::size_t> ids;
  for (std::size_t k : rest) ids.push_back(pool.Add([&work, k](int) { work(k); }));
  for (std::size_t id : ids) pool.Wait(id);
  pool.Finish();
  g_meetings_side_by_side += static_cast<long>(rest.size());
  return a;
}

// The splitter's result of imprinting `edges` on `sheet` (with `history` from the sheet's shapes), made
// directly when they close such a loop; false, both left as they were, when they do not.
bool LoopInsideSheetFace(const TopoDS_Shape& sheet, const std::vector<TopoDS_Edge>& edges, double fuzzy,
                         TopoDS_Shape& result, BRepTools_History& history) {
  if (sheet.ShapeType() != TopAbs_SHELL || edges.size() < 2 || !AllFacesOnPlanes(sheet)) return false;
  TopoDS_Iterator fi(sheet);
  if (!fi.More() || fi.Value().ShapeType() != TopAbs_FACE) return false;
  const TopoDS_Face face = TopoDS::Face(fi.Value());
  fi.Next();
  if (fi.More()) return false;
  TopoDS_Iterator wi(face);
  if (!wi.More() || wi.Value().ShapeType() != TopAbs_WIRE) return false;
  const TopoDS_Shape wire = wi.Value();
  wi.Next();
  if (wi.More()) return false;
  gp_Pln plane;
  gp_Dir normal;
  if (!FaceNormal(face, plane, normal)) return false;
  std::vector<TopoDS_Edge> sides;
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) sides.push_back(TopoDS::Edge(ex.Current()));
  double tol = BRep_Tool::Tolerance(face);
  for (const TopoDS_Edge& e : sides) tol = std::max(tol, BRep_Tool::Tolerance(e));
  // The edges' ends, two to an edge, each with its vertex.
  const size_t n = edges.size();
  std::vector<TopoDS_Vertex> ends(2 * n);
  std::vector<gp_Pnt> at(2 * n);
  for (size_t i = 0; i < n; ++i) {
    const TopoDS_Edge& e = edges[i];
    if (e.Orientation() != TopAbs_FORWARD || BRep_Tool::Degenerated(e) ||
        BRep_Tool::Tolerance(e) > Precision::Confusion())
      return false;
    ends[2 * i] = TopExp::FirstVertex(e);
    ends[2 * i + 1] = TopExp::LastVertex(e);
    for (size_t k = 2 * i; k < 2 * i + 2; ++k) {
      if (ends[k].IsNull() || BRep_Tool::Tolerance(ends[k]) > Precision::Confusion()) return false;
      at[k] = BRep_Tool::Pnt(ends[k]);
    }
    tol = std::max(tol, BRep_Tool::Tolerance(e));
  }
  tol = std::max(tol, Precision::Confusion());
  // Ten times as far as the splitter looks for contact between two shapes.
  const double margin = 10.0 * (2.0 * tol + fuzzy);
  // Each end meets exactly one end of another edge, and no other end comes near.
  std::vector<size_t> partner(2 * n);
  for (size_t k = 0; k < 2 * n; ++k) {
    int found = 0;
    for (size_t l = 0; l < 2 * n; ++l) {
      if (l == k) continue;
      const double d = at[k].Distance(at[l]);
      if (d <= BRep_Tool::Tolerance(ends[k]) + BRep_Tool::Tolerance(ends[l]) + fuzzy) {
        if (l / 2 == k / 2) return false;
        partner[k] = l;
        ++found;
      } else if (d <= margin) {
        return false;
      }
    }
    if (found != 1) return false;
  }
  // The loop from the first edge along it: each edge with its sense.
  std::vector<std::pair<size_t, bool>> loop{{0, true}};
  for (size_t end = partner[1]; end / 2 != 0; end = partner[end ^ 1]) {
    loop.emplace_back(end / 2, end % 2 == 0);
    if (loop.size() > n) return false;
  }
  if (loop.size() != n) return false;
  // Which way it runs about the plane's normal.
  std::vector<gp_Pnt> pts;
  for (const auto& [i, along] : loop) {
    const BRepAdaptor_Curve c(edges[i]);
    const double a = c.FirstParameter(), b = c.LastParameter();
    for (int k = 0; k < 8; ++k) pts.push_back(c.Value(along ? a + (b - a) * k / 8.0 : b - (b - a) * k / 8.0));
  }
  gp_XYZ sum(0, 0, 0);
  for (size_t i = 0; i < pts.size(); ++i) sum += pts[i].XYZ() ^ pts[(i + 1) % pts.size()].XYZ();
  const double area = sum * normal.XYZ();
  if (!(std::fabs(area) > 0.0)) return false;
  // Anticlockwise from the first edge.
  if (area < 0.0) {
    std::vector<std::pair<size_t, bool>> back{{0, false}};
    for (size_t k = n - 1; k > 0; --k) back.emplace_back(loop[k].first, !loop[k].second);
    loop = back;
  }
  // Away from the face's edges, and from each other but where they meet.
  OperationBudget budget("projected loop inside a face");
  std::vector<Bnd_Box> boxes(n), side_boxes(sides.size());
  for (size_t i = 0; i < n; ++i) {
    BRepBndLib::Add(edges[i], boxes[i], false);
    boxes[i].Enlarge(margin);
  }
  for (size_t j = 0; j < sides.size(); ++j) BRepBndLib::Add(sides[j], side_boxes[j], false);
  std::vector<std::optional<bool>> hulls(n);
  std::vector<std::vector<HullPiece>> pieces(n);
  // The pairs that meet, in the order the checks below come to them, with their answers worked out
  // ahead where that is worth it.
  std::vector<MeetingPair> meeting;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      if (boxes[i].IsOut(boxes[j])) continue;
      MeetingPair pair{i, j, {}};
      for (size_t k = 2 * i; k < 2 * i + 2; ++k)
        if (partner[k] / 2 == j) pair.meets.push_back(at[k]);
      if (!pair.meets.empty()) meeting.push_back(std::move(pair));
    }
  const MeetingAnswers met = MeetOnlyAtAhead(edges, meeting, fuzzy, margin);
  std::size_t nextMeeting = 0;
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < sides.size(); ++j) {
      if (budget.Expired()) return false;
      if (!boxes[i].IsOut(side_boxes[j]) && !Apart(edges[i], sides[j], margin)) return false;
    }
    for (size_t j = i + 1; j < n; ++j) {
      if (budget.Expired()) return false;
      if (boxes[i].IsOut(boxes[j])) continue;
      std::vector<gp_Pnt> meets;
      for (size_t k = 2 * i; k < 2 * i + 2; ++k)
        if (partner[k] / 2 == j) meets.push_back(at[k]);
      // Edges that do not meet are measured only where the pole hulls of their pieces do not show
      // them apart.
      if (!meets.empty()) {
        const bool only = met.known[nextMeeting] ? met.only[nextMeeting] != 0
                                                  : MeetOnlyAt(edges[i], edges[j], meets, fuzzy, margin);
        ++nextMeeting;
        if (!only) return false;
        continue;
      }
      if (!hulls[i]) hulls[i] = HullPieces(edges[i], pieces[i]);
      if (!hulls[j]) hulls[j] = HullPieces(edges[j], pieces[j]);
      if (*hulls[i] && *hulls[j] && HullsApart(pieces[i], pieces[j], margin)) continue;
      if (!Apart(edges[i], edges[j], margin)) return false;
    }
  }
  BRep_Builder bb;
  // The merged vertices, one to each pair of ends.
  std::vector<TopoDS_Vertex> merged(2 * n);
  for (size_t k = 0; k < 2 * n; ++k) {
    if (k > partner[k]) continue;
    TopTools_ListOfShape two;
    two.Append(ends[k]);
    two.Append(ends[partner[k]]);
    gp_Pnt centre;
    double radius = 0.0;
    BRepLib::BoundingVertex(two, centre, radius);
    bb.MakeVertex(merged[k], centre, radius);
    merged[partner[k]] = merged[k];
  }
  std::vector<TopoDS_Edge> copies(n);
  for (size_t i = 0; i < n; ++i) {
    double a = 0.0, b = 0.0;
    BRep_Tool::Range(edges[i], a, b);
    TopoDS_Edge e = edges[i];
    e.EmptyCopy();
    bb.Add(e, merged[2 * i].Oriented(TopAbs_FORWARD));
    bb.Add(e, merged[2 * i + 1].Oriented(TopAbs_REVERSED));
    bb.Range(e, a, b);
    copies[i] = e;
  }
  // A wire along a loop (each edge with its sense, each starting where the one before ends): from the
  // edge ending at the first edge's first vertex, each edge ending where the one listed before starts.
  const bool reversed = face.Orientation() == TopAbs_REVERSED;
  auto wire_of = [&](const std::vector<std::pair<size_t, bool>>& uses) {
    auto first_end = [&](const std::pair<size_t, bool>& u) {
      return u.second != reversed ? 2 * u.first + 1 : 2 * u.first;
    };
    size_t m = 0;
    while (m < n && first_end(uses[m]) != 0 && first_end(uses[m]) != partner[0]) ++m;
    TopoDS_Wire w;
    bb.MakeWire(w);
    for (size_t k = 0; k < n; ++k) {
      const auto& [i, along] = uses[(m + n - k) % n];
      bb.Add(w, copies[i].Oriented(along ? TopAbs_FORWARD : TopAbs_REVERSED));
    }
    return w;
  };
  std::vector<std::pair<size_t, bool>> against;
  for (size_t k = n; k-- > 0;) against.emplace_back(loop[k].first, !loop[k].second);
  TopoDS_Wire outer;
  bb.MakeWire(outer);
  for (TopoDS_Iterator ei(wire); ei.More(); ei.Next()) bb.Add(outer, ei.Value());
  const TopoDS_Wire hole = wire_of(against), inner = wire_of(loop);
  TopoDS_Face kept = TopoDS::Face(face.EmptyCopied()), inside = TopoDS::Face(face.EmptyCopied());
  bb.Add(kept, outer);
  bb.Add(kept, hole);
  bb.Add(inside, inner);
  TopoDS_Shell shell;
  bb.MakeShell(shell);
  bb.Add(shell, kept);
  bb.Add(shell, inside);
  shell.Orientation(sheet.Orientation());
  history.AddModified(face, kept);
  history.AddModified(face, inside);
  result = shell;
  return true;
}

// Whether the tool (faces `tool` of body b) is a one-face sheet whose outline lies inside one face of
// the target (`target`, faces of body a) away from all the target's edges; fills `out` when it is.
// False when the budget ran out (`budget_out` set) as well. Faces of either may lie on B-surfaces
// lying exactly in the plane: those are looked at on their plane stand-ins (`originals` gives each
// stand-in's face), their records staying the B-surfaces'. Adjacent B-curve edges are joined where
// they share one OCCT curve, as the import joins them. Among B-surfaces or B-curves, an outline
// holding a loop of the target goes to the splitter, since its import orders that loop's fins its own
// way; stand-ins whose plane runs against their B-surface's normal are not used.
bool FindInteriorOutline(Tag b, const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, const TopoDS_Shape& target,
                         const TopoDS_Shape& tool, const TopTools_DataMapOfShapeShape& originals, FaceBoxes& boxes,
                         InteriorOutline& out, bool& budget_out) {
  budget_out = false;
  // A face standing in on the plane of a B-surface face, as the face itself.
  auto original = [&](const TopoDS_Shape& face) -> const TopoDS_Shape& {
    return originals.IsBound(face) ? originals.Find(face) : face;
  };
  // The normal of a stand-in is that of its B-surface; one whose plane runs the other way round
  // about it (its parameters would run against the face's loops) is not looked at.
  auto normal_of = [&](const TopoDS_Face& face, gp_Pln& plane, gp_Dir& normal) {
    return FaceNormal(face, plane, normal) && (!originals.IsBound(face) || plane.Position().Direct());
  };
  const store::Session& s = store::TheSession();
  const store::Body* tb = s.Get<store::Body>(b);
  if (!tb || tb->body_type != store::BodyType::Sheet || tb->faces.size() != 1) return false;
  TopoDS_Face tool_face;
  int n_tool_faces = 0;
  for (TopExp_Explorer fx(tool, TopAbs_FACE); fx.More(); fx.Next(), ++n_tool_faces) tool_face = TopoDS::Face(fx.Current());
  if (n_tool_faces != 1) return false;
  const Tag tf = mb.TagOf(original(tool_face));
  const store::Face* tfr = s.Get<store::Face>(tf);
  if (!tfr || tfr->loops.empty()) return false;
  gp_Pln tool_plane;
  gp_Dir tool_normal;
  if (!normal_of(tool_face, tool_plane, tool_normal)) return false;
  // Every edge of the tool: a line, a circle, an ellipse or a B-curve between two vertices, or a
  // circle as a ring edge that is a loop of its own, used once by the face; each vertex ends two edges.
  double tol = std::max(BRep_Tool::Tolerance(tool_face), Precision::Confusion());
  std::vector<TopoDS_Edge> tool_edges;
  std::vector<std::vector<TopoDS_Edge>> loop_edges;
  std::vector<std::vector<Tag>> loop_curves;
  std::map<Tag, int> vertex_ends;
  Bnd_Box tool_box;
  std::set<Tag> ring_loops;
  bool b_curves = false;
  for (Tag loop : tfr->loops) {
    loop_edges.emplace_back();
    loop_curves.emplace_back();
    const TagList fins = store::LoopFins(s, loop);
    for (Tag fin : fins) {
      const store::Fin* f = s.Get<store::Fin>(fin);
      const store::Edge* e = f->edge ? s.Get<store::Edge>(f->edge) : nullptr;
      if (!e || f->curve || !e->curve || store::EdgeFins(s, f->edge).size() != 1) return false;
      const bool ring = !e->start && !e->end;
      if (ring ? fins.size() != 1 : !e->start || !e->end || e->start == e->end) return false;
      const store::CurveEnt* c = s.Get<store::CurveEnt>(e->curve);
      if (!c || (c->cls != PK_CLASS_line && c->cls != PK_CLASS_circle && c->cls != PK_CLASS_ellipse &&
                 c->cls != PK_CLASS_bcurve))
        return false;
      b_curves = b_curves || c->cls == PK_CLASS_bcurve;
      if (ring) {
        if (c->cls != PK_CLASS_circle) return false;
        ring_loops.insert(loop);
      } else {
        ++vertex_ends[e->start];
        ++vertex_ends[e->end];
      }
      auto it = mb.edges.find(f->edge);
      if (it == mb.edges.end() || it->second.size() != 1) return false;
      const TopoDS_Edge& oe = it->second[0];
      tol = std::max(tol, BRep_Tool::Tolerance(oe));
      for (TopExp_Explorer vx(oe, TopAbs_VERTEX); vx.More(); vx.Next())
        tol = std::max(tol, BRep_Tool::Tolerance(TopoDS::Vertex(vx.Current())));
      BRepBndLib::Add(oe, tool_box, false);
      tool_edges.push_back(oe);
      loop_edges.back().push_back(oe);
      loop_curves.back().push_back(e->curve);
    }
  }
  for (const auto& [v, ends] : vertex_ends)
    if (ends != 2) return false;
  const double join_tol = 100.0 * tol;
  std::vector<TopoDS_Face> target_faces;
  {
    TopTools_MapOfShape seen;
    for (TopExp_Explorer fx(target, TopAbs_FACE); fx.More(); fx.Next())
      if (seen.Add(fx.Current())) target_faces.push_back(TopoDS::Face(fx.Current()));
  }
  for (const TopoDS_Face& face : target_faces) tol = std::max(tol, BRep_Tool::Tolerance(face));
  // Closer than this to an edge of the target, the splitter or the lying test might see contact.
  const double margin = 100.0 * tol;
  tool_box.Enlarge(margin);
  // A vertex of the target's edges within the margin of a vertex of the tool puts such an edge that
  // close to the outline, which then does not lie away from the target's edges (the search for the
  // host face would find so only later): the outlines that share corners or edges with outlines
  // imprinted before, most of those a projection sheet takes, are told at once, before the tool's
  // loops are looked at.
  {
    std::vector<gp_Pnt> corners;
    for (const TopoDS_Edge& e : tool_edges)
      for (TopExp_Explorer vx(e, TopAbs_VERTEX); vx.More(); vx.Next()) corners.push_back(BRep_Tool::Pnt(TopoDS::Vertex(vx.Current())));
    TopTools_MapOfShape seen_vertices;
    for (const TopoDS_Face& face : target_faces)
      for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next())
        for (TopExp_Explorer vx(ex.Current(), TopAbs_VERTEX); vx.More(); vx.Next()) {
          if (!seen_vertices.Add(vx.Current())) continue;
          const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(vx.Current()));
          if (tool_box.IsOut(p)) continue;
          for (const gp_Pnt& q : corners)
            if (p.Distance(q) < margin) return false;
        }
  }
  // Where the splitter starts each loop: the first vertex of the first edge of its wire.
  for (TopoDS_Iterator wi(tool_face); wi.More(); wi.Next()) {
    if (wi.Value().ShapeType() != TopAbs_WIRE) return false;
    TopoDS_Iterator ei(wi.Value());
    if (!ei.More() || ei.Value().ShapeType() != TopAbs_EDGE) return false;
    TopoDS_Iterator vi(ei.Value());
    if (!vi.More() || vi.Value().ShapeType() != TopAbs_VERTEX) return false;
    const Tag first_edge = mb.TagOf(ei.Value());
    const store::Edge* fe = first_edge ? s.Get<store::Edge>(first_edge) : nullptr;
    if (!fe) return false;
    // A ring edge has no vertex in the store: its loop is the edge alone.
    const Tag first_vertex = fe->start ? mb.TagOf(vi.Value()) : 0;
    if (fe->start && first_vertex != fe->start && first_vertex != fe->end) return false;
    const store::Fin* ff = s.Get<store::Fin>(store::EdgeFins(s, first_edge).front());
    if (!ff || s.Get<store::Loop>(ff->loop)->face != tf || out.HasStart(ff->loop)) return false;
    out.starts.emplace_back(ff->loop, first_vertex);
  }
  if (out.starts.size() != tfr->loops.size()) return false;
  // Edges next to each other on one curve come back from the splitter as one edge where their
  // vertex bounds nothing else. They are joined here the same way, at the vertex the loop starts at
  // too: the loop then starts with the joined edge's fin, as the splitter's does. Curves that
  // coincide only loosely, and a loop wholly on one curve (which would close into a ring), go to the
  // splitter.
  for (size_t l = 0; l < loop_edges.size(); ++l) {
    if (ring_loops.count(tfr->loops[l])) continue;
    const std::vector<TopoDS_Edge>& edges = loop_edges[l];
    const std::vector<Tag>& curves = loop_curves[l];
    const TagList fins = store::LoopFins(s, tfr->loops[l]);
    auto end_of = [&](size_t i) {
      const store::Fin* f = s.Get<store::Fin>(fins[i]);
      const store::Edge* e = s.Get<store::Edge>(f->edge);
      return f->positive ? e->end : e->start;
    };
    std::vector<Tag> joined;
    for (size_t i = 0; i < edges.size(); ++i) {
      const size_t j = (i + 1) % edges.size();
      const bool record = curves[i] == curves[j];
      if (!OnOneCurveOrBCurve(edges[i], edges[j], record, join_tol)) continue;
      // Curves that coincide only loosely may or may not be joined: the splitter decides.
      if (!OnOneCurveOrBCurve(edges[i], edges[j], record, kJoinedCurveTolerance, kJoinedCurveAngle)) return false;
      joined.push_back(end_of(i));
    }
    if (joined.empty()) continue;
    if (joined.size() == edges.size()) return false;
    out.joined.insert(out.joined.end(), joined.begin(), joined.end());
  }
  // The outer loop runs anticlockwise about the face's normal, the inner ones clockwise.
  for (Tag loop : tfr->loops) {
    double area = 0.0;
    if (!LoopArea(s, mb, loop, tool_normal, area) || area == 0.0) return false;
    if (area > 0.0) {
      if (out.outer) return false;
      out.outer = loop;
    } else {
      out.inner.push_back(loop);
    }
  }
  if (!out.outer) return false;

  OperationBudget budget("imprint outline inside a face");
  // The target face that holds a point of the tool's outline inside it.
  const gp_Pnt probe = EdgePointAt(tool_edges.front(), 0.5);
  TopoDS_Face host;
  gp_Pln host_plane;
  gp_Dir host_normal;
  if (!FaceHolding(target_faces, boxes, probe, margin, budget, budget_out, host, host_plane, host_normal)) return false;
  if (originals.IsBound(host) && !host_plane.Position().Direct()) return false;
  if (!host_normal.IsParallel(tool_normal, Precision::Angular())) return false;
  // No edge of any target face comes within the margin of the tool's edges, and each edge of the
  // target near the tool lies outside the tool's outer loop, or on an inner loop of the host face
  // that lies inside it (such a loop moves to the inner piece), or on another face, which then lies
  // inside such a loop. An outline with holes of its own takes no loop of the target inside it: the
  // splitter orders the inner loops of the piece its own way there, and a loop of the target inside
  // one of the outline's holes would go to the piece that hole bounds.
  BRep_Builder bb;
  std::vector<Bnd_Box> tool_edge_boxes;
  for (const TopoDS_Edge& e : tool_edges) {
    Bnd_Box box;
    BRepBndLib::Add(e, box, false);
    box.Enlarge(2.0 * margin);
    tool_edge_boxes.push_back(box);
  }
  // The pieces of the tool's edges' curves with their pole boxes, made when first wanted.
  std::vector<std::optional<bool>> tool_hulls(tool_edges.size());
  std::vector<std::vector<HullPiece>> tool_pieces(tool_edges.size());
  // The classifier that places the target's edges near the tool against its outline, built when the
  // first such edge comes: an outline away from all the target's edges needs none. With holes in the
  // outline, an edge outside the tool's face may still lie in a hole, inside the outer loop: there
  // the outer loop alone decides (the tool's face with that wire only).
  std::unique_ptr<BRepTopAdaptor_FClass2d> outline_class;
  auto outline_state = [&](const gp_Pnt2d& uv) {
    if (!outline_class) {
      TopoDS_Face outline = tool_face;
      if (!out.inner.empty()) {
        outline = TopoDS::Face(tool_face.EmptyCopied());
        for (TopoDS_Iterator wi(tool_face, false, false); wi.More(); wi.Next()) {
          TopoDS_Iterator ei(wi.Value());
          const Tag first_edge = ei.More() ? mb.TagOf(ei.Value()) : 0;
          const TagList fins = first_edge ? store::EdgeFins(s, first_edge) : TagList{};
          if (!fins.empty() && s.Get<store::Fin>(fins.front())->loop == out.outer) bb.Add(outline, wi.Value());
        }
      }
      outline_class = std::make_unique<BRepTopAdaptor_FClass2d>(outline, margin);
    }
    return outline_class->Perform(uv);
  };
  const Tag host_tag = ma.TagOf(original(host));
  const store::Face* host_record = host_tag ? s.Get<store::Face>(host_tag) : nullptr;
  if (!host_record || host_record->loops.empty()) return false;
  // The host's loop of each of its edges (0 for its outer loop), and what was found of each inner loop.
  std::map<Tag, Tag> host_loop_of;
  for (size_t l = 0; l < host_record->loops.size(); ++l)
    for (Tag fin : store::LoopFins(s, host_record->loops[l]))
      host_loop_of[s.Get<store::Fin>(fin)->edge] = l == 0 ? 0 : host_record->loops[l];
  std::map<Tag, int> host_loop_state;  // 1 inside the outline, 2 outside
  auto host_loop_seen = [&](Tag loop, int state) {
    int& st = host_loop_state[loop];
    if (st && st != state) return false;
    st = state;
    return true;
  };
  for (const TopoDS_Face& face : target_faces) {
    if (boxes.Of(face).IsOut(tool_box)) continue;
    TopTools_MapOfShape face_edges;
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
      if (!face_edges.Add(ex.Current())) continue;
      if (budget.Expired()) { budget_out = true; return false; }
      const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
      if (BRep_Tool::Degenerated(edge)) return false;
      Bnd_Box eb;
      BRepBndLib::Add(edge, eb, false);
      if (eb.IsOut(tool_box)) continue;
      // Only the tool's edges whose boxes come within twice the margin of the edge's can come within
      // the margin of it; of those, the ones whose pieces' pole boxes part from the edge's by more
      // than the margin surely stay farther. The distance to the rest alone decides (between
      // B-curves it is dear).
      TopoDS_Compound near_edges;
      bb.MakeCompound(near_edges);
      bool any_near = false;
      std::optional<bool> edge_hulls;
      std::vector<HullPiece> edge_pieces;
      for (size_t k = 0; k < tool_edges.size(); ++k) {
        if (tool_edge_boxes[k].IsOut(eb)) continue;
        if (!edge_hulls) edge_hulls = HullPieces(edge, edge_pieces);
        if (!tool_hulls[k]) tool_hulls[k] = HullPieces(tool_edges[k], tool_pieces[k]);
        if (*edge_hulls && *tool_hulls[k] && HullsApart(tool_pieces[k], edge_pieces, margin)) continue;
        bb.Add(near_edges, tool_edges[k]);
        any_near = true;
      }
      if (any_near) {
        BRepExtrema_DistShapeShape dist(near_edges, edge);
        if (!dist.IsDone() || !(dist.Value() > margin)) return false;
      }
      double u = 0.0, v = 0.0;
      ElSLib::Parameters(tool_plane, EdgePointAt(edge, 0.0), u, v);
      const TopAbs_State state = outline_state(gp_Pnt2d(u, v));
      const Tag edge_tag = ma.TagOf(edge);
      const auto in_host = host_loop_of.find(edge_tag);
      if (state == TopAbs_OUT) {
        if (in_host != host_loop_of.end() && in_host->second && !host_loop_seen(in_host->second, 2)) return false;
        continue;
      }
      if (state != TopAbs_IN || !out.inner.empty() || !edge_tag) return false;
      if (in_host != host_loop_of.end()) {
        if (!in_host->second || !host_loop_seen(in_host->second, 1)) return false;
      }
    }
  }
  for (Tag loop : host_record->loops)
    if (host_loop_state.count(loop) && host_loop_state[loop] == 1) out.enclosed.push_back(loop);
  // Among B-surfaces or B-curves, the splitter's import may give the edges of a loop moving to the
  // inner piece their fins in another order: such outlines go to the splitter.
  if (!out.enclosed.empty() && (!originals.IsEmpty() || b_curves)) return false;
  out.face = host_tag;
  out.tool_face = tf;
  out.flip = host_normal.Dot(tool_normal) < 0.0;
  return out.face != 0 && s.Get<store::Face>(out.face) != nullptr;
}

// The curve record the import makes of an OCCT edge's curve (a line, circle or ellipse): false when
// the edge does not run along its curve's parameter or the record would depend on others.
bool ImportedCurve(const TopoDS_Edge& edge, bridge::RecordGeom& rec) {
  if (edge.Orientation() != TopAbs_FORWARD) return false;
  TopLoc_Location loc;
  double a = 0.0, b = 0.0;
  opencascade::handle<Geom_Curve> c = BRep_Tool::Curve(edge, loc, a, b);
  if (c.IsNull()) return false;
  if (!loc.IsIdentity()) {
    const gp_Trsf t = loc.Transformation();
    a = c->TransformedParameter(a, t);
    b = c->TransformedParameter(b, t);
    c = opencascade::handle<Geom_Curve>::DownCast(c->Transformed(t));
  }
  if (!bridge::CurveFromOcct(c, std::min(a, b), std::max(a, b), rec) || !rec.curve || !rec.depends_on.empty() ||
      !rec.curve->IsPositive())
    return false;
  if (rec.curve_map.scale == 1.0 && rec.curve_map.offset == 0.0) geom::AdoptOcctCurve(*rec.curve, c);
  return true;
}

// Puts the fins running along the edge first in its fin ring, the others after in their order.
void PositiveFinsFirst(store::Session& s, store::Builder& b, Tag edge) {
  TagList fins = store::EdgeFins(s, edge);
  std::stable_partition(fins.begin(), fins.end(), [&](Tag f) { return s.Get<store::Fin>(f)->positive; });
  b.SetEdgeFins(edge, fins);
}

// The host loop's fins that the kept loop no longer holds (the split-off piece has fins of its own on
// those edges): each leaves its edge's fin ring and the store.
void DropFinsLeftOut(store::Session& s, store::Builder& b, const std::map<std::pair<Tag, bool>, Tag>& fin_of,
                     const TagList& kept_fins) {
  std::set<Tag> moved;
  for (const auto& [use, fin] : fin_of)
    if (std::find(kept_fins.begin(), kept_fins.end(), fin) == kept_fins.end()) moved.insert(fin);
  for (Tag fin : moved) {
    const Tag e = s.Get<store::Fin>(fin)->edge;
    TagList ring = store::EdgeFins(s, e);
    std::erase(ring, fin);
    b.SetEdgeFins(e, ring);
    s.Erase(fin);
  }
}

// Splits the target face along copies of the tool face's loops (found by FindInteriorOutline): the
// target face keeps its tag and gets the outer loop as a new inner loop; a new face holds the
// outer loop with the inner ones; each inner loop bounds one more new face.
void AddInteriorOutline(Tag body, const bridge::ShapeMap& tool_map, const InteriorOutline& o, Added& added) {
  store::Session& s = store::TheSession();
  const TagList edges_before = BodyEdges(body), faces_before = BodyFaces(body);
  const store::Face host = *s.Get<store::Face>(o.face);
  store::Builder b(s, s.PartitionOf(body));
  std::vector<std::pair<Tag, Tag>> copies;
  std::vector<std::pair<Tag, Tag>> vertex_copies, edge_copies;
  auto vertex = [&](Tag v) -> Tag {
    for (const auto& [from, to] : vertex_copies)
      if (from == v) return to;
    const store::Vertex* vr = s.Get<store::Vertex>(v);
    const double tolerance = vr->tolerance;
    const Tag nv = b.Vertex(body, CopyGeometryInto(b, body, vr->point, copies));
    s.Mut<store::Vertex>(nv)->tolerance = tolerance;
    vertex_copies.emplace_back(v, nv);
    return nv;
  };
  // The tool's edges, for the runs of edges on one curve that become one edge.
  TagList tool_loops{o.outer}, tool_edges;
  tool_loops.insert(tool_loops.end(), o.inner.begin(), o.inner.end());
  for (Tag l : tool_loops)
    for (Tag fin : store::LoopFins(s, l)) tool_edges.push_back(s.Get<store::Fin>(fin)->edge);
  auto is_joined = [&](Tag v) { return v && std::find(o.joined.begin(), o.joined.end(), v) != o.joined.end(); };
  // The copy of a tool edge: of the run of edges it lies in, edges on one curve joined at their
  // vertices, as the splitter's result comes back into the store, from the run's start to its end.
  // The store keeps the curve and the direction of the run's edge met first, which is the one this
  // is first asked for (the new edges are made in the order the import meets them); `with_run` tells
  // for each edge of a run whether it runs the joined edge's way.
  std::map<Tag, bool> with_run;
  auto edge = [&](Tag e) -> Tag {
    for (const auto& [from, to] : edge_copies)
      if (from == e) return to;
    const store::Edge er = *s.Get<store::Edge>(e);
    TagList run{e};
    with_run[e] = true;
    Tag first = er.start, last = er.end;
    double tolerance = er.tolerance;
    auto extend = [&](Tag& end, bool forward) {
      while (is_joined(end)) {
        const auto next = std::find_if(tool_edges.begin(), tool_edges.end(), [&](Tag t) {
          const store::Edge* te = s.Get<store::Edge>(t);
          return std::find(run.begin(), run.end(), t) == run.end() && (te->start == end || te->end == end);
        });
        if (next == tool_edges.end()) break;
        const store::Edge* te = s.Get<store::Edge>(*next);
        run.push_back(*next);
        with_run[*next] = (te->start == end) == forward;
        tolerance = std::max(tolerance, te->tolerance);
        end = te->start == end ? te->end : te->start;
      }
    };
    extend(last, true);
    extend(first, false);
    // The vertices are made start first, as the import meets them (not in the unspecified order of
    // a call's arguments).
    const Tag v0 = er.start ? vertex(first) : 0;
    const Tag v1 = er.start ? vertex(last) : 0;
    // A tool edge of its own gets the curve record the import makes of its OCCT curve.
    Tag curve = 0;
    if (run.size() == 1) {
      const store::CurveEnt* ce = s.Get<store::CurveEnt>(er.curve);
      auto oe = tool_map.edges.find(e);
      bridge::RecordGeom rec;
      if (ce && ce->geom && ce->geom->IsPositive() && oe != tool_map.edges.end() && oe->second.size() == 1 &&
          ImportedCurve(oe->second[0], rec))
        curve = b.Curve(body, rec.cls, rec.curve);
    }
    if (!curve) curve = CopyGeometryInto(b, body, er.curve, copies);
    const Tag ne = b.Edge(body, v0, v1, curve);
    s.Mut<store::Edge>(ne)->tolerance = tolerance;
    for (Tag t : run) edge_copies.emplace_back(t, ne);
    return ne;
  };
  // The tool loop's edges in the order the copy of it walks them (see copy_loop).
  auto walked_uses = [&](Tag tool_loop, bool along) {
    const bool same = along != o.flip;
    std::vector<std::pair<Tag, bool>> uses;  // tool edge, sense along it
    for (Tag fin : store::LoopFins(s, tool_loop)) {
      const store::Fin* f = s.Get<store::Fin>(fin);
      uses.emplace_back(f->edge, same ? f->positive : !f->positive);
    }
    if (!same) std::reverse(uses.begin(), uses.end());
    const Tag start = o.StartOf(tool_loop);
    const auto first = std::find_if(uses.begin(), uses.end(), [&](const std::pair<Tag, bool>& u) {
      const store::Edge* e = s.Get<store::Edge>(u.first);
      return (u.second ? e->end : e->start) == start;
    });
    std::rotate(uses.begin(), first, uses.end());
    return uses;
  };
  // The import makes the vertices as it meets the edges of the splitter's loops (their start, then
  // their end), before the edges on one curve are joined: each vertex is made when the first edge
  // of the tool it bounds is met.
  auto make_vertices = [&](Tag tool_loop, bool along) {
    for (const auto& [e, positive] : walked_uses(tool_loop, along)) {
      const store::Edge* er = s.Get<store::Edge>(e);
      for (Tag v : {er->start, er->end})
        if (v && !is_joined(v)) vertex(v);
    }
  };
  // A loop of `face` along the tool loop (in the target face's sense when `along`), or against it,
  // starting with the fin that ends at the tool loop's start vertex.
  auto copy_loop = [&](Tag face, Tag tool_loop, bool along) {
    const std::vector<std::pair<Tag, bool>> uses = walked_uses(tool_loop, along);
    const Tag loop = b.Loop(face);
    // A run of edges joined into one takes one fin (the runs lie away from the loop's start).
    std::vector<std::pair<Tag, bool>> fins;
    for (const auto& [e, positive] : uses) {
      const Tag ne = edge(e);
      if (fins.empty() || fins.back().first != ne) fins.emplace_back(ne, with_run[e] ? positive : !positive);
    }
    // A run through the fin the loop starts with ends the list too: its fin stays first.
    if (fins.size() > 1 && fins.back().first == fins.front().first) fins.pop_back();
    for (const auto& [ne, positive] : fins) b.Fin(loop, ne, positive);
  };
  auto new_face = [&]() {
    const Tag f = b.Face(body, host.back_shell, host.front_shell, host.surface, host.positive);
    s.Mut<store::Face>(f)->tolerance = host.tolerance;
    return f;
  };
  make_vertices(o.outer, false);
  for (Tag l : o.inner) make_vertices(l, true);
  copy_loop(o.face, o.outer, false);
  const Tag inside = new_face();
  copy_loop(inside, o.outer, true);
  for (Tag l : o.inner) copy_loop(inside, l, true);
  // The host's loops inside the outline move to the inner piece, after its outer loop.
  for (Tag l : o.enclosed) {
    std::erase(s.Mut<store::Face>(o.face)->loops, l);
    s.Mut<store::Loop>(l)->face = inside;
    s.Mut<store::Face>(inside)->loops.push_back(l);
  }
  for (Tag l : o.inner) copy_loop(new_face(), l, false);
  // Each new edge's fin ring starts at its fin running along it.
  for (const auto& [from, to] : edge_copies) {
    PositiveFinsFirst(s, b, to);
  }
  NewEdgesAndFaces(body, edges_before, faces_before, added.edges, added.faces);
  for (const auto& [from, to] : vertex_copies) added.vertices.push_back(to);
  const std::set<Tag> old_faces(faces_before.begin(), faces_before.end());
  for (Tag f : added.faces)
    if (!old_faces.count(f)) added.pieces.push_back(f);
}

// ---- A path across one face between two of its vertices, added directly ---------------------------
//
// Tool edges that run as one path inside one planar face of the target, from a vertex of one of its
// loops to another vertex of the same loop and away from every other edge of the body, split that face
// in two. The general-fuse splitter walks the loop's edges and the path (both ways) into two loops the
// way its wire splitter does: the edges' vertices numbered as a breadth-first search from the loop's
// first edge meets them, each walk starting at the first vertex (in that numbering) with an outgoing
// edge not yet walked and following the loop through it; each loop it makes begins with the edge that
// closes the walk. The first loop bounding a region (the face's outer loop when the path runs from a
// hole) keeps the face's tag and its other loops in their order, the walked loop in the split loop's
// place starting at that loop's first fin; the other piece comes last among the faces. New edges and
// vertices are numbered in the order the store import meets them on the two walked loops, and their
// curves are the records the import makes of the tool's OCCT curves. Here the same pieces are made in
// the store directly; paths that might come back otherwise (edges in a row on one curve, which the
// import joins; a piece that would hold another loop of the face; loops sharing vertices or with ring
// edges; corners farther from the target's vertices than the splitter surely merges, or whose merged
// vertex the import would not take back as the target's) go to the splitter.

// One use of an edge in a loop: a store edge (of the target, or a tool edge of the path) with its
// sense, and the vertices it runs between (store tags).
struct EdgeUse {
  Tag edge = 0;
  bool positive = true;
  bool path = false;
  Tag from = 0, to = 0;
  bool operator==(const EdgeUse& o) const { return edge == o.edge && positive == o.positive; }
};

struct PathAcross {
  Tag face = 0;                  // the target face split
  Tag loop = 0;                  // its loop holding both ends
  Tag from = 0, to = 0;          // the target vertices at the path's ends
  std::vector<EdgeUse> path;     // the tool edges from `from` to `to`
  std::vector<EdgeUse> kept, split_off;  // the loops of the two pieces, each from its first fin
  std::vector<EdgeUse> kept_walked;      // the kept piece's loop as the splitter walks it
  TagList kept_loops;            // the kept piece's loops in order
  TagList enclosed;              // the host's loops inside the split-off piece, in the face's order
  std::vector<Tag> new_edges, new_vertices;  // tool edges and vertices in the order they are copied
  Tag tool_from = 0, tool_to = 0;            // the tool's vertices at the path's ends
  std::vector<bridge::RecordGeom> curves;    // the new edges' curves, as the import makes them
};

// A tool vertex this near a target vertex is merged with it by the splitter (into a vertex covering
// both); another target vertex nearer to it than the second distance leaves unsure which it meets.
constexpr double kMergedVertexDistance = 1e-9;
constexpr double kLoneVertexDistance = 1e-6;

// Twice the signed area of a loop of uses about `normal`, from points along each edge.
double UsesArea(const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, const std::vector<EdgeUse>& uses,
                const gp_Dir& normal, bool& ok) {
  std::vector<gp_Pnt> pts;
  ok = true;
  for (const EdgeUse& u : uses) {
    const bridge::ShapeMap& m = u.path ? mb : ma;
    auto it = m.edges.find(u.edge);
    if (it == m.edges.end() || it->second.size() != 1) { ok = false; return 0.0; }
    for (int k = 0; k < 8; ++k) pts.push_back(EdgePointAt(it->second[0], u.positive ? k / 8.0 : 1.0 - k / 8.0));
  }
  gp_XYZ sum(0, 0, 0);
  for (size_t i = 0; i < pts.size(); ++i) sum += pts[i].XYZ() ^ pts[(i + 1) % pts.size()].XYZ();
  return sum * normal.XYZ();
}

bool FindPathAcross(Tag body, const bridge::ShapeMap& tool_map, const std::vector<TopoDS_Edge>& edges,
                    PathAcross& out) {
  const store::Session& s = store::TheSession();
  // The tool edges: lines, circles or ellipses between two vertices, in one path.
  std::map<Tag, std::vector<Tag>> at;
  std::vector<Tag> tags;
  for (const TopoDS_Edge& oe : edges) {
    const Tag e = tool_map.TagOf(oe);
    const store::Edge* er = e ? s.Get<store::Edge>(e) : nullptr;
    if (!er || !er->curve || !er->start || !er->end || er->start == er->end) return false;
    const store::CurveEnt* c = s.Get<store::CurveEnt>(er->curve);
    if (!c || (c->cls != PK_CLASS_line && c->cls != PK_CLASS_circle && c->cls != PK_CLASS_ellipse)) return false;
    if (std::find(tags.begin(), tags.end(), e) != tags.end()) return false;
    auto it = tool_map.edges.find(e);
    if (it == tool_map.edges.end() || it->second.size() != 1) return false;
    tags.push_back(e);
    at[er->start].push_back(e);
    at[er->end].push_back(e);
  }
  std::vector<Tag> ends;
  for (const auto& [v, es] : at) {
    if (es.size() == 1) ends.push_back(v);
    else if (es.size() != 2) return false;
  }
  if (ends.size() != 2) return false;
  Tag v = ends[0], prev = 0;
  const Tag tool_from = v;
  while (out.path.size() < tags.size()) {
    Tag next = 0;
    for (Tag e : at[v])
      if (e != prev) next = e;
    if (!next) return false;
    const store::Edge* er = s.Get<store::Edge>(next);
    EdgeUse u;
    u.edge = next;
    u.positive = er->start == v;
    u.path = true;
    u.from = v;
    v = u.positive ? er->end : er->start;
    u.to = v;
    out.path.push_back(u);
    prev = next;
  }
  const Tag tool_to = v;
  // The target vertices at the ends: the same points, or points so near that the splitter surely
  // merges the two vertices into one, with no other vertex of the target near.
  const store::Body* tb = s.Get<store::Body>(body);
  auto pos = [&](Tag w) {
    const auto& q = s.Get<store::PointEnt>(s.Get<store::Vertex>(w)->point)->geom->Pvec();
    return gp_Pnt(q.x, q.y, q.z);
  };
  const gp_Pnt p_from = pos(tool_from), p_to = pos(tool_to);
  for (Tag w : tb->vertices) {
    const gp_Pnt q = pos(w);
    for (const auto& [end_at, end] : {std::pair<const gp_Pnt*, Tag*>{&p_from, &out.from}, {&p_to, &out.to}}) {
      const double d = q.Distance(*end_at);
      if (d <= kMergedVertexDistance) {
        if (*end) return false;
        *end = w;
      } else if (d < kLoneVertexDistance) {
        return false;
      }
    }
  }
  if (!out.from || !out.to || out.from == out.to) return false;
  out.path.front().from = out.from;
  out.path.back().to = out.to;
  out.tool_from = tool_from;
  out.tool_to = tool_to;
  return true;
}


// The uses of a path run the other way: last edge first, each reversed.
std::vector<EdgeUse> Reversed(const std::vector<EdgeUse>& path) {
  std::vector<EdgeUse> back;
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    EdgeUse u = *it;
    u.positive = !u.positive;
    std::swap(u.from, u.to);
    back.push_back(u);
  }
  return back;
}

// An edge of the host face as the splitter meets it.
struct OcctUse {
  EdgeUse use;
  Tag first = 0, second = 0;  // vertices in the order the edge holds them
  bool first_in = false;      // whether the edge comes into its first vertex
};

// The host's OCCT edges in the order the splitter explores them; false when one is not in the store
// or has no vertex.
bool HostOcctUses(const TopoDS_Shape& host, const bridge::ShapeMap& ma, std::vector<OcctUse>& out) {
  const store::Session& s = store::TheSession();
  for (TopExp_Explorer ex(host, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
    OcctUse ou;
    ou.use.edge = ma.TagOf(e);
    const store::Edge* er = ou.use.edge ? s.Get<store::Edge>(ou.use.edge) : nullptr;
    if (!er) return false;
    ou.use.positive = e.Orientation() == TopAbs_FORWARD;
    if (!ou.use.positive && e.Orientation() != TopAbs_REVERSED) return false;
    TopoDS_Iterator vi(e);
    if (!vi.More()) return false;
    ou.first = ma.TagOf(vi.Value());
    ou.first_in = vi.Value().Orientation() == TopAbs_REVERSED;
    vi.Next();
    ou.second = vi.More() ? ma.TagOf(vi.Value()) : ou.first;
    ou.use.from = ou.use.positive ? er->start : er->end;
    ou.use.to = ou.use.positive ? er->end : er->start;
    out.push_back(ou);
  }
  return true;
}

// The two loops the splitter walks through a block: the host's uses in `block_input` and the path
// edges in `path`, which split it into the loops `c1` and `c2`. The block's edges are met breadth
// first from the first vertex of its first edge; at each vertex the uses leaving it come in that
// order (a path edge along its direction, then against it), and each loop is walked from the first
// vertex it leaves, starting at the use before that one. False unless that gives two loops.
bool WalkSplitterLoops(const std::vector<OcctUse>& block_input, const std::vector<EdgeUse>& path,
                       const std::vector<EdgeUse>& c1, const std::vector<EdgeUse>& c2,
                       std::vector<std::vector<EdgeUse>>& walked) {
  std::vector<Tag> block_edges;  // store edges (host or tool), each once
  {
    std::map<Tag, std::vector<Tag>> edges_at;  // vertex: edges in input order
    std::vector<Tag> vertex_order;
    auto add = [&](Tag e, Tag v) {
      if (!edges_at.count(v)) vertex_order.push_back(v);
      edges_at[v].push_back(e);
    };
    for (const OcctUse& ou : block_input) {
      add(ou.use.edge, ou.first);
      if (ou.second != ou.first) add(ou.use.edge, ou.second);
    }
    for (const EdgeUse& u : path) {
      add(u.edge, u.positive ? u.from : u.to);
      add(u.edge, u.positive ? u.to : u.from);
    }
    if (vertex_order.empty()) return false;
    std::set<Tag> seen_v{vertex_order.front()}, seen_e;
    std::vector<Tag> layer{vertex_order.front()};
    while (!layer.empty()) {
      std::vector<Tag> next;
      for (Tag v : layer)
        for (Tag e : edges_at[v]) {
          if (!seen_e.insert(e).second) continue;
          block_edges.push_back(e);
          for (const OcctUse& ou : block_input)
            if (ou.use.edge == e)
              for (Tag w : {ou.first, ou.second})
                if (seen_v.insert(w).second) next.push_back(w);
          for (const EdgeUse& u : path)
            if (u.edge == e)
              for (Tag w : {u.positive ? u.from : u.to, u.positive ? u.to : u.from})
                if (seen_v.insert(w).second) next.push_back(w);
        }
      layer = next;
    }
    if (block_edges.size() != block_input.size() + path.size()) return false;
  }
  std::vector<Tag> smart_order;
  std::map<Tag, std::vector<EdgeUse>> outgoing;
  auto meet = [&](Tag v, const EdgeUse& u, bool in) {
    if (std::find(smart_order.begin(), smart_order.end(), v) == smart_order.end()) smart_order.push_back(v);
    if (!in) outgoing[v].push_back(u);
  };
  for (Tag e : block_edges) {
    bool found = false;
    for (const OcctUse& ou : block_input)
      if (ou.use.edge == e) {
        meet(ou.first, ou.use, ou.first_in);
        meet(ou.second, ou.use, !ou.first_in);
        found = true;
      }
    if (found) continue;
    for (const EdgeUse& u : path)
      if (u.edge == e) {
        // The path edge as the splitter makes it: from the tool edge's start to its end, then reversed.
        EdgeUse rev = u;
        rev.positive = !rev.positive;
        std::swap(rev.from, rev.to);
        const Tag ws = u.positive ? u.from : u.to, we = u.positive ? u.to : u.from;
        const EdgeUse along = u.positive ? u : rev;
        const EdgeUse against = u.positive ? rev : u;
        meet(ws, along, false);
        meet(we, along, true);
        meet(ws, against, true);
        meet(we, against, false);
      }
  }
  std::set<std::pair<Tag, bool>> passed;
  for (Tag v : smart_order)
    for (const EdgeUse& u : outgoing[v]) {
      if (passed.count({u.edge, u.positive})) continue;
      const std::vector<EdgeUse>& c = std::find(c1.begin(), c1.end(), u) != c1.end() ? c1 : c2;
      const size_t k = static_cast<size_t>(std::find(c.begin(), c.end(), u) - c.begin());
      if (k == c.size()) return false;
      std::vector<EdgeUse> loop_uses;
      for (size_t j = 0; j < c.size(); ++j) loop_uses.push_back(c[(k + c.size() - 1 + j) % c.size()]);
      for (const EdgeUse& w : c) passed.insert({w.edge, w.positive});
      walked.push_back(loop_uses);
    }
  return walked.size() == 2;
}

// Whether every edge of the body (converted as `ma`) near the path keeps farther than `margin` from
// it, but for edges at the path's ends that are lines at an angle to the path's line there.
bool KeepsAwayFromBody(const bridge::ShapeMap& ma, const PathAcross& p, const std::vector<TopoDS_Edge>& path_edges,
                       const Bnd_Box& path_box, double margin, OperationBudget& budget, bool& budget_out) {
  const store::Session& s = store::TheSession();
  auto is_line = [](const TopoDS_Edge& e) { return BRepAdaptor_Curve(e).GetType() == GeomAbs_Line; };
  auto pos = [&](Tag v) {
    const auto& q = s.Get<store::PointEnt>(s.Get<store::Vertex>(v)->point)->geom->Pvec();
    return gp_Pnt(q.x, q.y, q.z);
  };
  TopTools_MapOfShape seen;
  for (TopExp_Explorer ex(ma.shape, TopAbs_EDGE); ex.More(); ex.Next()) {
    if (!seen.Add(ex.Current())) continue;
    if (budget.Expired()) { budget_out = true; return false; }
    const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
    if (BRep_Tool::Degenerated(edge)) return false;
    Bnd_Box eb;
    BRepBndLib::Add(edge, eb, false);
    if (eb.IsOut(path_box)) continue;
    const Tag et = ma.TagOf(edge);
    const store::Edge* er = et ? s.Get<store::Edge>(et) : nullptr;
    for (size_t k = 0; k < p.path.size(); ++k) {
      Bnd_Box pb;
      BRepBndLib::Add(path_edges[k], pb, false);
      pb.Enlarge(margin);
      if (pb.IsOut(eb)) continue;
      const EdgeUse& u = p.path[k];
      int shared = 0;
      if (er)
        for (Tag pv : {u.from, u.to})
          if (pv == p.from || pv == p.to) shared += (er->start == pv) + (er->end == pv);
      if (shared > 1) return false;
      if (shared == 1) {
        if (!is_line(edge) || !is_line(path_edges[k])) return false;
        const Tag at_v = (er->start == u.from || er->start == u.to) ? er->start : er->end;
        const Tag far_v = at_v == er->start ? er->end : er->start;
        const bool at_from = at_v == u.from;
        const store::Edge* pr = s.Get<store::Edge>(u.edge);
        const Tag tool_at = at_from ? (u.positive ? pr->start : pr->end) : (u.positive ? pr->end : pr->start);
        const Tag tool_far = tool_at == pr->start ? pr->end : pr->start;
        const gp_Vec va(pos(at_v), pos(far_v)), vb(pos(tool_at), pos(tool_far));
        if (va.Magnitude() <= margin || vb.Magnitude() <= margin) return false;
        const gp_Dir da(va), db(vb);
        if (da.IsParallel(db, 1e-6) && da.Dot(db) > 0.0) return false;
        continue;
      }
      BRepExtrema_DistShapeShape dist(edge, path_edges[k]);
      if (!dist.IsDone() || !(dist.Value() > margin)) return false;
    }
  }
  return true;
}

// The target face the path runs across, whether it keeps away from every other edge, and the loops
// the splitter makes of it (see above). False where any of that is not sure.
bool PlanPathAcross(const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, const TopoDS_Shape& target,
                    FaceBoxes& boxes, PathAcross& out, bool& budget_out) {
  budget_out = false;
  const store::Session& s = store::TheSession();
  OperationBudget budget("imprint a path across a face");
  // The path's OCCT edges, their box and tolerance.
  std::vector<TopoDS_Edge> path_edges;
  Bnd_Box path_box;
  double tol = Precision::Confusion();
  for (const EdgeUse& u : out.path) {
    const TopoDS_Edge& oe = mb.edges.at(u.edge)[0];
    path_edges.push_back(oe);
    BRepBndLib::Add(oe, path_box, false);
    tol = std::max(tol, BRep_Tool::MaxTolerance(oe, TopAbs_VERTEX));
    tol = std::max(tol, BRep_Tool::Tolerance(oe));
  }
  // Path edges in a row on one curve come back from the splitter joined into one edge: such paths
  // are left to it.
  for (size_t k = 0; k + 1 < out.path.size(); ++k) {
    const Tag c0 = s.Get<store::Edge>(out.path[k].edge)->curve, c1 = s.Get<store::Edge>(out.path[k + 1].edge)->curve;
    if (OnOneCurve(path_edges[k], path_edges[k + 1], c0 == c1, 100.0 * tol)) return false;
  }
  // The host: the one target face that holds a point of the path inside it.
  const gp_Pnt probe = EdgePointAt(path_edges.front(), 0.5);
  TopoDS_Face host;
  gp_Pln plane;
  gp_Dir normal;
  {
    std::vector<TopoDS_Face> faces;
    TopTools_MapOfShape seen;
    for (TopExp_Explorer fx(target, TopAbs_FACE); fx.More(); fx.Next())
      if (seen.Add(fx.Current())) faces.push_back(TopoDS::Face(fx.Current()));
    if (!FaceHolding(faces, boxes, probe, 100.0 * tol, budget, budget_out, host, plane, normal)) return false;
    if (host.Orientation() != TopAbs_FORWARD) return false;
  }
  const Tag face = ma.TagOf(host);
  const store::Face* fr = face ? s.Get<store::Face>(face) : nullptr;
  if (!fr) return false;
  // Its loop that holds both ends, each once.
  Tag loop = 0;
  for (Tag l : fr->loops) {
    int n_from = 0, n_to = 0;
    for (Tag fin : store::LoopFins(s, l)) {
      const store::Fin* fi = s.Get<store::Fin>(fin);
      const store::Edge* e = fi->edge ? s.Get<store::Edge>(fi->edge) : nullptr;
      if (!e) continue;
      const Tag v = fi->positive ? e->start : e->end;
      n_from += v == out.from;
      n_to += v == out.to;
    }
    if (n_from == 1 && n_to == 1) {
      if (loop) return false;
      loop = l;
    }
  }
  if (!loop) return false;
  tol = std::max(tol, BRep_Tool::Tolerance(host));
  const double margin = 100.0 * tol;
  path_box.Enlarge(margin);
  // The path lies in the host's plane.
  for (const TopoDS_Edge& e : path_edges)
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0})
      if (plane.Distance(EdgePointAt(e, t)) > tol) return false;
  if (!KeepsAwayFromBody(ma, out, path_edges, path_box, margin, budget, budget_out)) return false;
  // The loop's uses in order, and the host's other loops: each a simple loop sharing no vertex with
  // another (so that the splitter leaves it a loop of its own).
  auto uses_of = [&](Tag l) {
    std::vector<EdgeUse> uses;
    for (Tag fin : store::LoopFins(s, l)) {
      const store::Fin* f = s.Get<store::Fin>(fin);
      const store::Edge* e = f->edge ? s.Get<store::Edge>(f->edge) : nullptr;
      if (!e) return std::vector<EdgeUse>{};
      EdgeUse u;
      u.edge = f->edge;
      u.positive = f->positive;
      u.from = f->positive ? e->start : e->end;
      u.to = f->positive ? e->end : e->start;
      uses.push_back(u);
    }
    return uses;
  };
  std::set<Tag> vertices_seen;
  for (Tag l : fr->loops) {
    const std::vector<EdgeUse> uses = uses_of(l);
    if (uses.empty()) return false;
    for (const EdgeUse& u : uses) {
      if (!u.from || !u.to || u.from == u.to) {
        if (l == loop || uses.size() != 1) return false;
        continue;  // a ring edge
      }
      if (!vertices_seen.insert(u.from).second) return false;
    }
  }
  const std::vector<EdgeUse> luses = uses_of(loop);
  // The two loops the path makes with the two runs of the loop between its ends.
  size_t i_from = 0, i_to = 0;
  for (size_t i = 0; i < luses.size(); ++i) {
    if (luses[i].from == out.from) i_from = i;
    if (luses[i].from == out.to) i_to = i;
  }
  const std::vector<EdgeUse> forward = out.path, backward = Reversed(out.path);
  // c1: the run from `from` to `to`, back along the path; c2: the run from `to` to `from`, then the path.
  std::vector<EdgeUse> c1, c2;
  for (size_t i = i_from; i != i_to; i = (i + 1) % luses.size()) c1.push_back(luses[i]);
  c1.insert(c1.end(), backward.begin(), backward.end());
  for (size_t i = i_to; i != i_from; i = (i + 1) % luses.size()) c2.push_back(luses[i]);
  c2.insert(c2.end(), forward.begin(), forward.end());
  bool ok1 = false, ok2 = false;
  const double a1 = UsesArea(ma, mb, c1, normal, ok1), a2 = UsesArea(ma, mb, c2, normal, ok2);
  if (!ok1 || !ok2 || a1 == 0.0 || a2 == 0.0) return false;

  // The splitter's order. Its input: the host's OCCT edges as it explores them, then the path's.
  std::vector<OcctUse> input;
  if (!HostOcctUses(host, ma, input)) return false;
  // Only the loop's own edges and the path's make its block; the other loops are blocks of their own.
  std::vector<OcctUse> block_input;
  for (const OcctUse& ou : input)
    if (std::find(luses.begin(), luses.end(), ou.use) != luses.end()) block_input.push_back(ou);
  if (block_input.size() != luses.size()) return false;
  std::vector<std::vector<EdgeUse>> walked;
  if (!WalkSplitterLoops(block_input, out.path, c1, c2, walked)) return false;
  const double w0 = UsesArea(ma, mb, walked[0], normal, ok1), w1 = UsesArea(ma, mb, walked[1], normal, ok2);
  if (!ok1 || !ok2) return false;
  // The host's other loops, none of them a ring edge, each one OCCT wire of the host.
  TagList others;
  for (Tag l : fr->loops) {
    if (l == loop) continue;
    const std::vector<EdgeUse> uses = uses_of(l);
    if (uses.size() == 1 && !uses[0].from) return false;
    others.push_back(l);
  }
  TagList wire_loops;
  for (TopoDS_Iterator wi(host, false, false); wi.More(); wi.Next()) {
    TopoDS_Iterator ei(wi.Value());
    if (!ei.More()) return false;
    const Tag e = ma.TagOf(ei.Value());
    const TagList fins = e ? store::EdgeFins(s, e) : TagList{};
    Tag l = 0;
    for (Tag fin : fins)
      if (s.Get<store::Loop>(s.Get<store::Fin>(fin)->loop)->face == face) l = s.Get<store::Fin>(fin)->loop;
    if (!l || std::find(wire_loops.begin(), wire_loops.end(), l) != wire_loops.end()) return false;
    wire_loops.push_back(l);
  }
  if (wire_loops.size() != fr->loops.size()) return false;
  // The loops that bound a piece (running anticlockwise about the normal): the host's outer loop when
  // the path runs from a hole, and the walked loops that do, in the order walked.
  bool outer_other = false;
  for (Tag l : others) {
    double area = 0.0;
    if (!LoopArea(s, ma, l, normal, area) || area == 0.0) return false;
    if (area > 0.0) {
      if (outer_other) return false;
      outer_other = true;
    }
  }
  std::vector<int> bounding;  // walked index, -1 for the host's outer loop
  if (outer_other) bounding.push_back(-1);
  if (w0 > 0.0) bounding.push_back(0);
  if (w1 > 0.0) bounding.push_back(1);
  if (bounding.size() != 2) return false;
  // The kept piece is the first bounding loop's; the other is split off. Every other loop of the
  // host lies wholly inside or outside the split-off loop (it keeps away from the path and meets no
  // other loop): one whose box misses the loop's is outside; another, where the split-off loop is
  // all lines, is told by one of its vertices farther than the margin from that polygon, and moves
  // to the split-off piece when inside (a hole of the host; the splitter puts it there too).
  const int off = bounding[1];
  if (off < 0) return false;
  Bnd_Box off_box;
  for (const EdgeUse& u : walked[static_cast<size_t>(off)]) BRepBndLib::Add((u.path ? mb : ma).edges.at(u.edge)[0], off_box, false);
  off_box.Enlarge(margin);
  auto vertex_at = [&](Tag v) {
    const auto& q = s.Get<store::PointEnt>(s.Get<store::Vertex>(v)->point)->geom->Pvec();
    double pu = 0, pv = 0;
    ElSLib::Parameters(plane, gp_Pnt(q.x, q.y, q.z), pu, pv);
    return gp_Pnt2d(pu, pv);
  };
  std::vector<gp_Pnt2d> off_polygon;
  bool off_lines = true;
  for (const EdgeUse& u : walked[static_cast<size_t>(off)]) {
    if (BRepAdaptor_Curve((u.path ? mb : ma).edges.at(u.edge)[0]).GetType() != GeomAbs_Line || !u.from) off_lines = false;
    else off_polygon.push_back(vertex_at(u.from));
  }
  for (Tag l : others) {
    bool meets = false;
    for (Tag fin : store::LoopFins(s, l)) {
      Bnd_Box eb;
      BRepBndLib::Add(ma.edges.at(s.Get<store::Fin>(fin)->edge)[0], eb, false);
      meets = meets || !eb.IsOut(off_box);
    }
    if (!meets) continue;
    if (!off_lines || off_polygon.size() < 3) return false;
    const store::Edge* first_edge = s.Get<store::Edge>(s.Get<store::Fin>(s.Get<store::Loop>(l)->first_fin)->edge);
    if (!first_edge || !first_edge->start) return false;
    const gp_Pnt2d q = vertex_at(first_edge->start);
    bool inside = false;
    for (size_t i = 0; i < off_polygon.size(); ++i) {
      const gp_Pnt2d& a = off_polygon[i];
      const gp_Pnt2d& b = off_polygon[(i + 1) % off_polygon.size()];
      const gp_Vec2d ab(a, b), aq(a, q);
      const double t = std::clamp(aq.Dot(ab) / ab.SquareMagnitude(), 0.0, 1.0);
      if (q.Distance(a.Translated(ab * t)) <= margin) return false;
      if ((a.Y() > q.Y()) != (b.Y() > q.Y()) && q.X() < a.X() + (q.Y() - a.Y()) * (b.X() - a.X()) / (b.Y() - a.Y()))
        inside = !inside;
    }
    if (!inside) continue;
    double area = 0.0;
    if (!LoopArea(s, ma, l, normal, area) || !(area < 0.0)) return false;
    out.enclosed.push_back(l);
  }
  const int kept_walk = 1 - off;
  out.face = face;
  out.loop = loop;
  out.kept = walked[static_cast<size_t>(kept_walk)];
  out.split_off = walked[static_cast<size_t>(off)];
  // The kept piece keeps the host's loops in their order, the walked loop in place of the one split,
  // but for those the split-off piece holds.
  out.kept_loops = fr->loops;
  for (Tag l : out.enclosed) std::erase(out.kept_loops, l);
  // New edges and vertices in the order the import meets them: the kept piece's walked loop as
  // the splitter starts it, then the split-off one's.
  for (const std::vector<EdgeUse>* c : {&out.kept, &out.split_off})
    for (const EdgeUse& u : *c) {
      if (!u.path) continue;
      if (std::find(out.new_edges.begin(), out.new_edges.end(), u.edge) == out.new_edges.end()) out.new_edges.push_back(u.edge);
      const store::Edge* er = s.Get<store::Edge>(u.edge);
      for (Tag w : {er->start, er->end})
        if (w != out.tool_from && w != out.tool_to &&
            std::find(out.new_vertices.begin(), out.new_vertices.end(), w) == out.new_vertices.end())
          out.new_vertices.push_back(w);
    }
  for (Tag e : out.new_edges) {
    const store::CurveEnt* ce = s.Get<store::CurveEnt>(s.Get<store::Edge>(e)->curve);
    bridge::RecordGeom rec;
    if (!ce || !ce->geom || !ce->geom->IsPositive() || !ImportedCurve(mb.edges.at(e)[0], rec)) return false;
    out.curves.push_back(rec);
  }
  // The splitter merges each end's target vertex with the tool's into one vertex covering both. The
  // store import keeps the target vertex as it was (its point record and tolerance) when the merged
  // vertex lies within 1e-12 of it and needs no much larger tolerance; otherwise the path goes to the
  // splitter.
  for (const auto& [target_v, tool_v] : {std::pair<Tag, Tag>{out.from, out.tool_from}, {out.to, out.tool_to}}) {
    const TopoDS_Shape tv = ma.ShapeOf(target_v), pv = mb.ShapeOf(tool_v);
    if (tv.IsNull() || pv.IsNull() || tv.ShapeType() != TopAbs_VERTEX || pv.ShapeType() != TopAbs_VERTEX)
      return false;
    TopTools_ListOfShape both;
    both.Append(tv);
    both.Append(pv);
    TopoDS_Vertex merged;
    BOPTools_AlgoTools::MakeVertex(both, merged);
    if (merged.IsNull()) return false;
    const store::Vertex* vr = s.Get<store::Vertex>(target_v);
    const gp_Pnt m = BRep_Tool::Pnt(merged);
    if (geom::Distance(s.Get<store::PointEnt>(vr->point)->geom->Pvec(), geom::Vec3{m.X(), m.Y(), m.Z()}) > 1e-12)
      return false;
    if (BRep_Tool::Tolerance(merged) > 10.0 * std::max(vr->tolerance, bridge::kAccurateTolerance)) return false;
  }
  // The kept walked loop starts at the host loop's first fin when it keeps that fin.
  const store::Fin* first = s.Get<store::Fin>(s.Get<store::Loop>(loop)->first_fin);
  const EdgeUse first_use{first->edge, first->positive, false, 0, 0};
  out.kept_walked = out.kept;
  const auto f_at = std::find(out.kept.begin(), out.kept.end(), first_use);
  if (f_at != out.kept.end()) std::rotate(out.kept.begin(), f_at, out.kept.end());
  return true;
}

// Makes the pieces planned by PlanPathAcross in the store.
void AddPathAcross(Tag body, const PathAcross& p, Added& added) {
  store::Session& s = store::TheSession();
  const TagList edges_before = BodyEdges(body), faces_before = BodyFaces(body);
  const store::Face host = *s.Get<store::Face>(p.face);
  store::Builder b(s, s.PartitionOf(body));
  std::vector<std::pair<Tag, Tag>> copies;
  std::map<Tag, Tag> vertex_copy{{p.path.front().from, p.path.front().from}, {p.path.back().to, p.path.back().to}};
  for (Tag v : p.new_vertices) {
    const store::Vertex* vr = s.Get<store::Vertex>(v);
    const double tolerance = vr->tolerance;
    const Tag nv = b.Vertex(body, CopyGeometryInto(b, body, vr->point, copies));
    s.Mut<store::Vertex>(nv)->tolerance = tolerance;
    vertex_copy[v] = nv;
    added.vertices.push_back(nv);
  }
  // The path's ends are the target's vertices; the tool's vertices there stand for them.
  const Tag tool_from = [&] {
    const EdgeUse& u = p.path.front();
    const store::Edge* er = s.Get<store::Edge>(u.edge);
    return u.positive ? er->start : er->end;
  }();
  const Tag tool_to = [&] {
    const EdgeUse& u = p.path.back();
    const store::Edge* er = s.Get<store::Edge>(u.edge);
    return u.positive ? er->end : er->start;
  }();
  vertex_copy[tool_from] = p.path.front().from;
  vertex_copy[tool_to] = p.path.back().to;
  std::map<Tag, Tag> edge_copy;
  for (size_t k = 0; k < p.new_edges.size(); ++k) {
    const Tag e = p.new_edges[k];
    const store::Edge er = *s.Get<store::Edge>(e);
    const Tag curve = b.Curve(body, p.curves[k].cls, p.curves[k].curve);
    const Tag ne = b.Edge(body, vertex_copy.at(er.start), vertex_copy.at(er.end), curve);
    s.Mut<store::Edge>(ne)->tolerance = er.tolerance;
    edge_copy[e] = ne;
  }
  // The host's fins by use.
  std::map<std::pair<Tag, bool>, Tag> fin_of;
  for (Tag fin : store::LoopFins(s, p.loop)) {
    const store::Fin* f = s.Get<store::Fin>(fin);
    fin_of[{f->edge, f->positive}] = fin;
  }
  // The kept piece: the host's loop along the kept walk.
  TagList kept_fins;
  for (const EdgeUse& u : p.kept) {
    if (u.path) kept_fins.push_back(b.Fin(p.loop, edge_copy.at(u.edge), u.positive));
    else kept_fins.push_back(fin_of.at({u.edge, u.positive}));
  }
  b.SetLoopFins(p.loop, kept_fins);
  s.Mut<store::Face>(p.face)->loops = p.kept_loops;
  // The split-off piece, with fins of its own on the host's edges.
  const Tag piece = b.Face(body, host.back_shell, host.front_shell, host.surface, host.positive);
  s.Mut<store::Face>(piece)->tolerance = host.tolerance;
  const Tag piece_loop = b.Loop(piece);
  for (const EdgeUse& u : p.split_off) {
    const Tag e = u.path ? edge_copy.at(u.edge) : u.edge;
    b.Fin(piece_loop, e, u.positive);
  }
  // The host's loops inside the split-off piece move to it, after its outer loop.
  for (Tag l : p.enclosed) {
    s.Mut<store::Loop>(l)->face = piece;
    s.Mut<store::Face>(piece)->loops.push_back(l);
  }
  DropFinsLeftOut(s, b, fin_of, kept_fins);
  // A host edge keeps its fin ring, the split-off piece's fin last in it; a new edge's ring starts at
  // its fin running along it.
  for (const auto& [from, to] : edge_copy) {
    PositiveFinsFirst(s, b, to);
  }
  NewEdgesAndFaces(body, edges_before, faces_before, added.edges, added.faces);
  const std::set<Tag> old_faces(faces_before.begin(), faces_before.end());
  for (Tag f : added.faces)
    if (!old_faces.count(f)) added.pieces.push_back(f);
}

// ---- Two paths from loop to loop of one face, added directly ----------------------------------------
//
// Tool edges that run as two separate paths inside one planar face of the target, each from a vertex
// of one loop of the face to a vertex of another (the same two loops, four distinct vertices) and away
// from every other edge of the body and from each other, split that face in two: from the outer loop
// to a hole, into two pieces round the hole; between two holes, into the piece between them and the
// rest, whose one loop round both holes takes their place. The splitter walks the two loops the paths
// make as it walks one path's (see above), both host loops and both paths in one block, and the
// pieces are the bounding loops' as there. Of the two host loops, the one first in the face's order
// keeps its tag, its place and its fins on the kept piece, and the walked loop starts at its first
// fin when it keeps that fin; the other loop goes, and the kept piece's uses of its edges get fins of
// their own. The piece split off comes last among the faces and must hold no other loop of the face.

struct TwoPathsAcross {
  Tag face = 0;
  Tag from_loop = 0, to_loop = 0;   // the host's loops the paths run from and to (the outer loop first)
  Tag claimed = 0, gone = 0;        // the one of them that keeps its tag on the kept piece, the other
  PathAcross first, second;         // each from `from_loop` to `to_loop`
  std::vector<EdgeUse> kept, split_off;
  TagList kept_loops;
  std::vector<Tag> new_edges, new_vertices;
  std::vector<bridge::RecordGeom> curves;
};

// The tool edges as two paths (each found as FindPathAcross finds one), or false.
bool FindTwoPaths(Tag body, const bridge::ShapeMap& tool_map, const std::vector<TopoDS_Edge>& edges,
                  TwoPathsAcross& out) {
  const store::Session& s = store::TheSession();
  if (edges.size() < 2) return false;
  // The edges in two groups joined at their vertices.
  std::vector<int> group(edges.size(), -1);
  std::vector<std::pair<Tag, Tag>> ends;
  for (const TopoDS_Edge& oe : edges) {
    const Tag e = tool_map.TagOf(oe);
    const store::Edge* er = e ? s.Get<store::Edge>(e) : nullptr;
    if (!er || !er->start || !er->end) return false;
    ends.emplace_back(er->start, er->end);
  }
  int groups = 0;
  for (size_t i = 0; i < edges.size(); ++i) {
    if (group[i] >= 0) continue;
    if (groups == 2) return false;
    group[i] = groups;
    for (bool grew = true; grew;) {
      grew = false;
      for (size_t j = 0; j < edges.size(); ++j) {
        if (group[j] >= 0) continue;
        for (size_t k = 0; k < edges.size(); ++k)
          if (group[k] == groups && (ends[j].first == ends[k].first || ends[j].first == ends[k].second ||
                                     ends[j].second == ends[k].first || ends[j].second == ends[k].second)) {
            group[j] = groups;
            grew = true;
            break;
          }
      }
    }
    ++groups;
  }
  if (groups != 2) return false;
  std::vector<TopoDS_Edge> g0, g1;
  for (size_t i = 0; i < edges.size(); ++i) (group[i] == 0 ? g0 : g1).push_back(edges[i]);
  return FindPathAcross(body, tool_map, g0, out.first) && FindPathAcross(body, tool_map, g1, out.second);
}

// The path the other way round: its uses reversed, from its far end.
void Reverse(PathAcross& p) {
  p.path = Reversed(p.path);
  std::swap(p.from, p.to);
  std::swap(p.tool_from, p.tool_to);
}

bool PlanTwoPathsAcross(const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, const TopoDS_Shape& target,
                        FaceBoxes& boxes, TwoPathsAcross& out, bool& budget_out) {
  budget_out = false;
  const store::Session& s = store::TheSession();
  OperationBudget budget("imprint two paths across a face");
  PathAcross* paths[2] = {&out.first, &out.second};
  std::vector<TopoDS_Edge> path_edges[2];
  Bnd_Box path_box[2];
  double tol = Precision::Confusion();
  for (int i = 0; i < 2; ++i)
    for (const EdgeUse& u : paths[i]->path) {
      const TopoDS_Edge& oe = mb.edges.at(u.edge)[0];
      path_edges[i].push_back(oe);
      BRepBndLib::Add(oe, path_box[i], false);
      tol = std::max(tol, BRep_Tool::MaxTolerance(oe, TopAbs_VERTEX));
      tol = std::max(tol, BRep_Tool::Tolerance(oe));
    }
  for (int i = 0; i < 2; ++i)
    for (size_t k = 0; k + 1 < paths[i]->path.size(); ++k) {
      const Tag c0 = s.Get<store::Edge>(paths[i]->path[k].edge)->curve;
      const Tag c1 = s.Get<store::Edge>(paths[i]->path[k + 1].edge)->curve;
      if (OnOneCurve(path_edges[i][k], path_edges[i][k + 1], c0 == c1, 100.0 * tol)) return false;
    }
  // The host: the one target face holding a point of each path inside it, the same for both.
  std::vector<TopoDS_Face> faces;
  {
    TopTools_MapOfShape seen;
    for (TopExp_Explorer fx(target, TopAbs_FACE); fx.More(); fx.Next())
      if (seen.Add(fx.Current())) faces.push_back(TopoDS::Face(fx.Current()));
  }
  TopoDS_Face host;
  gp_Pln plane;
  gp_Dir normal;
  for (int i = 0; i < 2; ++i) {
    TopoDS_Face h;
    gp_Pln pl;
    gp_Dir n;
    if (!FaceHolding(faces, boxes, EdgePointAt(path_edges[i].front(), 0.5), 100.0 * tol, budget, budget_out, h, pl, n))
      return false;
    if (h.Orientation() != TopAbs_FORWARD || (i == 1 && !h.IsSame(host))) return false;
    host = h;
    plane = pl;
    normal = n;
  }
  const Tag face = ma.TagOf(host);
  const store::Face* fr = face ? s.Get<store::Face>(face) : nullptr;
  if (!fr) return false;
  // The host's loops as uses, each a simple loop sharing no vertex with another, no ring edge.
  auto uses_of = [&](Tag l) {
    std::vector<EdgeUse> uses;
    for (Tag fin : store::LoopFins(s, l)) {
      const store::Fin* f = s.Get<store::Fin>(fin);
      const store::Edge* e = f->edge ? s.Get<store::Edge>(f->edge) : nullptr;
      if (!e) return std::vector<EdgeUse>{};
      EdgeUse u;
      u.edge = f->edge;
      u.positive = f->positive;
      u.from = f->positive ? e->start : e->end;
      u.to = f->positive ? e->end : e->start;
      uses.push_back(u);
    }
    return uses;
  };
  std::map<Tag, Tag> loop_at;  // vertex: the host loop through it
  for (Tag l : fr->loops) {
    const std::vector<EdgeUse> uses = uses_of(l);
    if (uses.empty()) return false;
    for (const EdgeUse& u : uses) {
      if (!u.from || !u.to || u.from == u.to) return false;
      if (!loop_at.emplace(u.from, l).second) return false;
    }
  }
  // Each path from one of two loops to the other, at four vertices; from the outer loop when one is.
  for (PathAcross* p : paths)
    if (!loop_at.count(p->from) || !loop_at.count(p->to) || loop_at[p->from] == loop_at[p->to]) return false;
  if (loop_at[out.second.from] != loop_at[out.first.from]) Reverse(out.second);
  if (loop_at[out.second.from] != loop_at[out.first.from] || loop_at[out.second.to] != loop_at[out.first.to])
    return false;
  if (out.first.from == out.second.from || out.first.to == out.second.to) return false;
  {
    double a_from = 0.0, a_to = 0.0;
    if (!LoopArea(s, ma, loop_at[out.first.from], normal, a_from) ||
        !LoopArea(s, ma, loop_at[out.first.to], normal, a_to))
      return false;
    if (a_to > 0.0 && a_from < 0.0) {
      Reverse(out.first);
      Reverse(out.second);
    } else if (!(a_from < 0.0 && a_to < 0.0) && !(a_from > 0.0 && a_to < 0.0)) {
      return false;
    }
  }
  const Tag from_loop = loop_at[out.first.from], to_loop = loop_at[out.first.to];
  // The paths' edges again in the order of their uses, which the turns above may have reversed.
  for (int i = 0; i < 2; ++i) {
    path_edges[i].clear();
    for (const EdgeUse& u : paths[i]->path) path_edges[i].push_back(mb.edges.at(u.edge)[0]);
  }
  // One loop of the face bounds it, the others are holes.
  int bounding_loops = 0;
  bool outer_other = false;
  for (Tag l : fr->loops) {
    double area = 0.0;
    if (!LoopArea(s, ma, l, normal, area) || area == 0.0) return false;
    if (area > 0.0) {
      ++bounding_loops;
      outer_other = l != from_loop;
    }
  }
  if (bounding_loops != 1) return false;
  tol = std::max(tol, BRep_Tool::Tolerance(host));
  const double margin = 100.0 * tol;
  for (int i = 0; i < 2; ++i) {
    path_box[i].Enlarge(margin);
    for (const TopoDS_Edge& e : path_edges[i])
      for (double t : {0.0, 0.25, 0.5, 0.75, 1.0})
        if (plane.Distance(EdgePointAt(e, t)) > tol) return false;
    if (!KeepsAwayFromBody(ma, *paths[i], path_edges[i], path_box[i], margin, budget, budget_out)) return false;
  }
  // The paths keep apart.
  for (const TopoDS_Edge& e0 : path_edges[0])
    for (const TopoDS_Edge& e1 : path_edges[1]) {
      Bnd_Box b0, b1;
      BRepBndLib::Add(e0, b0, false);
      BRepBndLib::Add(e1, b1, false);
      b0.Enlarge(margin);
      if (b0.IsOut(b1)) continue;
      BRepExtrema_DistShapeShape dist(e0, e1);
      if (!dist.IsDone() || !(dist.Value() > margin)) return false;
    }
  // The two loops: along the first host loop from one path to the other, along the second path, along
  // the second host loop and back along the first path; and the same from the second path's end.
  const std::vector<EdgeUse> ouses = uses_of(from_loop), iuses = uses_of(to_loop);
  auto run = [](const std::vector<EdgeUse>& uses, Tag from, Tag to) {
    size_t i_from = 0;
    for (size_t i = 0; i < uses.size(); ++i)
      if (uses[i].from == from) i_from = i;
    std::vector<EdgeUse> r;
    for (size_t i = i_from; r.empty() || uses[i].from != to; i = (i + 1) % uses.size()) r.push_back(uses[i]);
    return r;
  };
  const PathAcross &p1 = out.first, &p2 = out.second;
  const std::vector<EdgeUse> back1 = Reversed(p1.path), back2 = Reversed(p2.path);
  std::vector<EdgeUse> c1 = run(ouses, p1.from, p2.from), c2 = run(ouses, p2.from, p1.from);
  c1.insert(c1.end(), p2.path.begin(), p2.path.end());
  for (const EdgeUse& u : run(iuses, p2.to, p1.to)) c1.push_back(u);
  c1.insert(c1.end(), back1.begin(), back1.end());
  c2.insert(c2.end(), p1.path.begin(), p1.path.end());
  for (const EdgeUse& u : run(iuses, p1.to, p2.to)) c2.push_back(u);
  c2.insert(c2.end(), back2.begin(), back2.end());
  bool ok1 = false, ok2 = false;
  const double a1 = UsesArea(ma, mb, c1, normal, ok1), a2 = UsesArea(ma, mb, c2, normal, ok2);
  if (!ok1 || !ok2 || a1 == 0.0 || a2 == 0.0) return false;

  // The splitter's order, as for one path: the host's OCCT edges of the two loops as it explores
  // them, then the paths'.
  std::vector<OcctUse> input;
  if (!HostOcctUses(host, ma, input)) return false;
  std::vector<OcctUse> block_input;
  for (const OcctUse& ou : input)
    if (std::find(ouses.begin(), ouses.end(), ou.use) != ouses.end() ||
        std::find(iuses.begin(), iuses.end(), ou.use) != iuses.end())
      block_input.push_back(ou);
  if (block_input.size() != ouses.size() + iuses.size()) return false;
  std::vector<EdgeUse> all_path = p1.path;
  all_path.insert(all_path.end(), p2.path.begin(), p2.path.end());
  std::vector<std::vector<EdgeUse>> walked;
  if (!WalkSplitterLoops(block_input, all_path, c1, c2, walked)) return false;
  // The loops that bound a piece, as for one path: the host's outer loop when the paths run between
  // two holes, and the walked loops that do, in the order walked. The first one's piece is kept.
  std::vector<int> bounding;
  if (outer_other) bounding.push_back(-1);
  for (int w = 0; w < 2; ++w) {
    const double area = UsesArea(ma, mb, walked[static_cast<size_t>(w)], normal, ok1);
    if (!ok1) return false;
    if (area > 0.0) bounding.push_back(w);
  }
  if (bounding.size() != 2 || bounding[1] < 0) return false;
  const size_t off = static_cast<size_t>(bounding[1]), kept_walk = 1 - off;
  // Each host loop one OCCT wire of the host.
  TagList wire_loops;
  for (TopoDS_Iterator wi(host, false, false); wi.More(); wi.Next()) {
    TopoDS_Iterator ei(wi.Value());
    if (!ei.More()) return false;
    const Tag e = ma.TagOf(ei.Value());
    const TagList fins = e ? store::EdgeFins(s, e) : TagList{};
    Tag l = 0;
    for (Tag fin : fins)
      if (s.Get<store::Loop>(s.Get<store::Fin>(fin)->loop)->face == face) l = s.Get<store::Fin>(fin)->loop;
    if (!l || std::find(wire_loops.begin(), wire_loops.end(), l) != wire_loops.end()) return false;
    wire_loops.push_back(l);
  }
  if (wire_loops.size() != fr->loops.size()) return false;
  // The piece split off holds no other loop of the host.
  Bnd_Box off_box;
  for (const EdgeUse& u : walked[off]) BRepBndLib::Add((u.path ? mb : ma).edges.at(u.edge)[0], off_box, false);
  off_box.Enlarge(margin);
  for (Tag l : fr->loops) {
    if (l == from_loop || l == to_loop) continue;
    for (Tag fin : store::LoopFins(s, l)) {
      Bnd_Box eb;
      BRepBndLib::Add(ma.edges.at(s.Get<store::Fin>(fin)->edge)[0], eb, false);
      if (!eb.IsOut(off_box)) return false;
    }
  }
  out.face = face;
  out.from_loop = from_loop;
  out.to_loop = to_loop;
  out.kept = walked[kept_walk];
  out.split_off = walked[off];
  for (Tag l : fr->loops)
    if (l == from_loop || l == to_loop) {
      out.claimed = l;
      break;
    }
  out.gone = out.claimed == from_loop ? to_loop : from_loop;
  for (Tag l : fr->loops)
    if (l != out.gone) out.kept_loops.push_back(l);
  const std::set<Tag> tool_ends{p1.tool_from, p1.tool_to, p2.tool_from, p2.tool_to};
  for (const std::vector<EdgeUse>* c : {&out.kept, &out.split_off})
    for (const EdgeUse& u : *c) {
      if (!u.path) continue;
      if (std::find(out.new_edges.begin(), out.new_edges.end(), u.edge) == out.new_edges.end()) out.new_edges.push_back(u.edge);
      const store::Edge* er = s.Get<store::Edge>(u.edge);
      for (Tag w : {er->start, er->end})
        if (!tool_ends.count(w) && std::find(out.new_vertices.begin(), out.new_vertices.end(), w) == out.new_vertices.end())
          out.new_vertices.push_back(w);
    }
  for (Tag e : out.new_edges) {
    const store::CurveEnt* ce = s.Get<store::CurveEnt>(s.Get<store::Edge>(e)->curve);
    bridge::RecordGeom rec;
    if (!ce || !ce->geom || !ce->geom->IsPositive() || !ImportedCurve(mb.edges.at(e)[0], rec)) return false;
    out.curves.push_back(rec);
  }
  // Each end's merged vertex is the target's as it was (see PlanPathAcross).
  for (const PathAcross* p : paths)
    for (const auto& [target_v, tool_v] : {std::pair<Tag, Tag>{p->from, p->tool_from}, {p->to, p->tool_to}}) {
      const TopoDS_Shape tv = ma.ShapeOf(target_v), pv = mb.ShapeOf(tool_v);
      if (tv.IsNull() || pv.IsNull() || tv.ShapeType() != TopAbs_VERTEX || pv.ShapeType() != TopAbs_VERTEX)
        return false;
      TopTools_ListOfShape both;
      both.Append(tv);
      both.Append(pv);
      TopoDS_Vertex merged;
      BOPTools_AlgoTools::MakeVertex(both, merged);
      if (merged.IsNull()) return false;
      const store::Vertex* vr = s.Get<store::Vertex>(target_v);
      const gp_Pnt m = BRep_Tool::Pnt(merged);
      if (geom::Distance(s.Get<store::PointEnt>(vr->point)->geom->Pvec(), geom::Vec3{m.X(), m.Y(), m.Z()}) > 1e-12)
        return false;
      if (BRep_Tool::Tolerance(merged) > 10.0 * std::max(vr->tolerance, bridge::kAccurateTolerance)) return false;
    }
  const store::Fin* first = s.Get<store::Fin>(s.Get<store::Loop>(out.claimed)->first_fin);
  const EdgeUse first_use{first->edge, first->positive, false, 0, 0};
  const auto f_at = std::find(out.kept.begin(), out.kept.end(), first_use);
  if (f_at != out.kept.end()) std::rotate(out.kept.begin(), f_at, out.kept.end());
  return true;
}


// Makes the pieces planned by PlanTwoPathsAcross in the store.
void AddTwoPathsAcross(Tag body, const TwoPathsAcross& p, Added& added) {
  store::Session& s = store::TheSession();
  const TagList edges_before = BodyEdges(body), faces_before = BodyFaces(body);
  const store::Face host = *s.Get<store::Face>(p.face);
  store::Builder b(s, s.PartitionOf(body));
  std::vector<std::pair<Tag, Tag>> copies;
  std::map<Tag, Tag> vertex_copy;
  for (Tag v : p.new_vertices) {
    const store::Vertex* vr = s.Get<store::Vertex>(v);
    const double tolerance = vr->tolerance;
    const Tag nv = b.Vertex(body, CopyGeometryInto(b, body, vr->point, copies));
    s.Mut<store::Vertex>(nv)->tolerance = tolerance;
    vertex_copy[v] = nv;
    added.vertices.push_back(nv);
  }
  for (const PathAcross* q : {&p.first, &p.second}) {
    vertex_copy[q->tool_from] = q->from;
    vertex_copy[q->tool_to] = q->to;
  }
  std::map<Tag, Tag> edge_copy;
  for (size_t k = 0; k < p.new_edges.size(); ++k) {
    const Tag e = p.new_edges[k];
    const store::Edge er = *s.Get<store::Edge>(e);
    const Tag curve = b.Curve(body, p.curves[k].cls, p.curves[k].curve);
    const Tag ne = b.Edge(body, vertex_copy.at(er.start), vertex_copy.at(er.end), curve);
    s.Mut<store::Edge>(ne)->tolerance = er.tolerance;
    edge_copy[e] = ne;
  }
  // The claimed loop's fins by use; the other loop's fins all go.
  std::map<std::pair<Tag, bool>, Tag> fin_of, all_fins;
  for (Tag l : {p.claimed, p.gone})
    for (Tag fin : store::LoopFins(s, l)) {
      const store::Fin* f = s.Get<store::Fin>(fin);
      all_fins[{f->edge, f->positive}] = fin;
      if (l == p.claimed) fin_of[{f->edge, f->positive}] = fin;
    }
  TagList kept_fins;
  for (const EdgeUse& u : p.kept) {
    const auto it = u.path ? fin_of.end() : fin_of.find({u.edge, u.positive});
    if (it != fin_of.end()) kept_fins.push_back(it->second);
    else kept_fins.push_back(b.Fin(p.claimed, u.path ? edge_copy.at(u.edge) : u.edge, u.positive));
  }
  b.SetLoopFins(p.claimed, kept_fins);
  s.Mut<store::Face>(p.face)->loops = p.kept_loops;
  const Tag piece = b.Face(body, host.back_shell, host.front_shell, host.surface, host.positive);
  s.Mut<store::Face>(piece)->tolerance = host.tolerance;
  const Tag piece_loop = b.Loop(piece);
  for (const EdgeUse& u : p.split_off) b.Fin(piece_loop, u.path ? edge_copy.at(u.edge) : u.edge, u.positive);
  DropFinsLeftOut(s, b, all_fins, kept_fins);
  s.Erase(p.gone);
  for (const auto& [from, to] : edge_copy) PositiveFinsFirst(s, b, to);
  NewEdgesAndFaces(body, edges_before, faces_before, added.edges, added.faces);
  const std::set<Tag> old_faces(faces_before.begin(), faces_before.end());
  for (Tag f : added.faces)
    if (!old_faces.count(f)) added.pieces.push_back(f);
}

// ---- A target edge split at a tool vertex, then a path across ---------------------------------------
//
// A tool vertex lying inside a line edge of the target (within the distance at which the splitter
// surely merges it with the line, no vertex of the target near) splits that edge: the splitter puts
// the tool's vertex into the edge, and the store import makes of it a new vertex on the tool vertex's
// point, one piece keeping the edge's tag (the one it meets first), the other a new edge on the same
// curve record (the splitter's pieces share the edge's curve). With the edge split so, the tool's
// edges left may run as one path across a face from vertex to vertex (a tool edge along a piece is
// the target's already): such a path is planned as the path road plans it, on the body with its
// edges split for the while, and made in the store in the order the import of the splitter's result
// would make it. Anything else goes to the splitter.

struct EdgeSplitAt {
  Tag edge = 0;         // the target edge
  Tag tool_vertex = 0;  // the tool vertex inside it
};

// The tool vertices at the ends of `edges` (tool edges) lying inside line edges of `target` (faces of
// the body in `ma`), each with its edge; false when there are none, or when one is not sure: a tool
// vertex near a target vertex or near a line without lying on it, on two lines, or a line split twice.
bool FindEdgeSplits(Tag body, const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, EdgesOnce& target,
                    const std::vector<TopoDS_Edge>& edges, std::vector<EdgeSplitAt>& out) {
  const store::Session& s = store::TheSession();
  auto pos = [&](Tag w) {
    const auto& q = s.Get<store::PointEnt>(s.Get<store::Vertex>(w)->point)->geom->Pvec();
    return gp_Pnt(q.x, q.y, q.z);
  };
  std::vector<Tag> tool_vertices;
  for (const TopoDS_Edge& oe : edges) {
    const Tag e = mb.TagOf(oe);
    const store::Edge* er = e ? s.Get<store::Edge>(e) : nullptr;
    if (!er || !er->start || !er->end) return false;
    for (Tag v : {er->start, er->end})
      if (std::find(tool_vertices.begin(), tool_vertices.end(), v) == tool_vertices.end()) tool_vertices.push_back(v);
  }
  // The target's line edges between two vertices, running along their curves.
  struct LineEdge {
    Tag edge = 0;
    gp_Pnt a, b;
  };
  std::vector<LineEdge> lines;
  for (const TopoDS_Edge& oe : target()) {
    const Tag t = ma.TagOf(oe);
    const store::Edge* er = t ? s.Get<store::Edge>(t) : nullptr;
    if (!er || !er->start || !er->end || er->start == er->end || !er->curve) continue;
    const store::CurveEnt* c = s.Get<store::CurveEnt>(er->curve);
    if (!c || c->cls != PK_CLASS_line || !c->geom || !c->geom->IsPositive()) continue;
    lines.push_back({t, pos(er->start), pos(er->end)});
  }
  const store::Body* tb = s.Get<store::Body>(body);
  for (Tag v : tool_vertices) {
    const gp_Pnt p = pos(v);
    if (std::any_of(tb->vertices.begin(), tb->vertices.end(), [&](Tag w) { return pos(w).Distance(p) < kLoneVertexDistance; }))
      continue;
    Tag on = 0;
    for (const LineEdge& l : lines) {
      const gp_Vec ab(l.a, l.b), ap(l.a, p);
      const double len2 = ab.SquareMagnitude();
      if (!(len2 > 0.0)) continue;
      const double t = std::clamp(ap.Dot(ab) / len2, 0.0, 1.0);
      const double d = l.a.Translated(ab * t).Distance(p);
      if (d >= kLoneVertexDistance) continue;
      if (d > kMergedVertexDistance || on) return false;
      on = l.edge;
    }
    if (!on) continue;
    if (std::any_of(out.begin(), out.end(), [&](const EdgeSplitAt& e) { return e.edge == on; })) return false;
    out.push_back({on, v});
  }
  return !out.empty();
}

// Whether the tool edges `edges` left once the splits are made run as one open path: edges from a
// split's vertex to an end of its target edge along it (lines) become the target's own piece and drop
// out, and the rest must have two ends. Only a quick look before the split is planned in full.
bool OnePathAfterSplits(const bridge::ShapeMap& mb, const std::vector<TopoDS_Edge>& edges,
                        const std::vector<EdgeSplitAt>& splits) {
  const store::Session& s = store::TheSession();
  auto pos = [&](Tag w) {
    const auto& q = s.Get<store::PointEnt>(s.Get<store::Vertex>(w)->point)->geom->Pvec();
    return gp_Pnt(q.x, q.y, q.z);
  };
  std::map<Tag, int> ends;
  for (const TopoDS_Edge& oe : edges) {
    const Tag e = mb.TagOf(oe);
    const store::Edge* er = e ? s.Get<store::Edge>(e) : nullptr;
    if (!er || !er->start || !er->end) return false;
    const store::CurveEnt* c = er->curve ? s.Get<store::CurveEnt>(er->curve) : nullptr;
    bool piece = false;
    for (const EdgeSplitAt& at : splits) {
      if (!c || c->cls != PK_CLASS_line || (er->start != at.tool_vertex && er->end != at.tool_vertex)) continue;
      const gp_Pnt far = pos(er->start == at.tool_vertex ? er->end : er->start);
      const store::Edge* te = s.Get<store::Edge>(at.edge);
      piece = piece || far.Distance(pos(te->start)) <= kMergedVertexDistance ||
              far.Distance(pos(te->end)) <= kMergedVertexDistance;
    }
    if (piece) continue;
    ++ends[er->start];
    ++ends[er->end];
  }
  int open = 0;
  for (const auto& [v, n] : ends) {
    if (n == 1) ++open;
    else if (n != 2) return false;
  }
  return open == 2;
}

// Gives each of `fins` (the fins of an edge just split) a partner fin on `second`, the edge's new
// piece, next to it in its loop: after it when the fin runs along the edge, before it when against.
// Each loop keeps starting where it started (the same ring either way).
void AddPartnerFins(store::Session& s, store::Builder& b, const TagList& fins, Tag second) {
  TagList new_fins;
  for (Tag f : fins) {
    const store::Fin* fr = s.Get<store::Fin>(f);
    const Tag loop = fr->loop;
    const bool positive = fr->positive;
    const Tag nf = b.Fin(loop, second, positive);
    new_fins.push_back(nf);
    TagList order = store::LoopFins(s, loop);
    std::erase(order, nf);
    auto it = std::find(order.begin(), order.end(), f);
    order.insert(positive ? it + 1 : it, nf);
    if (order.front() == nf) std::rotate(order.begin(), order.begin() + 1, order.end());
    b.SetLoopFins(loop, order);
  }
  b.SetEdgeFins(second, new_fins);
}

// Splits the target edge at a new vertex on the tool vertex's point (with its tolerance), to plan a
// path on: the edge keeps its start, the new edge runs on from the new vertex to the old end on the
// same curve record, and each fin of the edge gets a partner fin on the new edge next to it in its
// loop. Returns the new vertex and edge.
std::pair<Tag, Tag> SplitTargetEdge(Tag body, const EdgeSplitAt& at) {
  store::Session& s = store::TheSession();
  store::Builder b(s, s.PartitionOf(body));
  std::vector<std::pair<Tag, Tag>> copies;
  const store::Vertex* tv = s.Get<store::Vertex>(at.tool_vertex);
  const double vertex_tolerance = tv->tolerance;
  const Tag vertex = b.Vertex(body, CopyGeometryInto(b, body, tv->point, copies));
  s.Mut<store::Vertex>(vertex)->tolerance = vertex_tolerance;
  const store::Edge er = *s.Get<store::Edge>(at.edge);
  const Tag second = b.Edge(body, vertex, er.end, er.curve);
  s.Mut<store::Edge>(second)->tolerance = er.tolerance;
  s.Mut<store::Edge>(at.edge)->end = vertex;
  AddPartnerFins(s, b, store::EdgeFins(s, at.edge), second);
  return {vertex, second};
}

// A path across a face planned on the body with its target edges split (SplitTargetEdge, then
// rolled back), and what the store import of the splitter's result does with the splits: the import
// meets the new vertices and edges walking the kept piece's loop as the splitter walked it, then the
// split-off piece's, each edge from its start to its end; the piece of a split edge in the kept loop
// keeps the edge's tag.
struct SplitPathPlan {
  std::vector<EdgeSplitAt> splits;
  std::vector<Tag> trial_vertex, trial_piece;  // per split: the vertex and the piece after it, as planned
  std::vector<bool> keeps_second;              // per split: the piece after the vertex keeps the tag
  PathAcross path;                             // on the planned tags
  std::vector<Tag> vertex_order;               // planned vertex tags (split vertices, tool vertices)
  std::vector<Tag> edge_order;                 // tool edges and planned pieces, as met
};

// The order of the new vertices and edges, and which piece of each split edge keeps its tag; false
// where the plan is not of that sure kind: a split edge without one piece in each new loop, or with
// a fin on a face the import meets before the split one.
bool OrderSplitPath(Tag body, SplitPathPlan& plan) {
  const store::Session& s = store::TheSession();
  const PathAcross& p = plan.path;
  const size_t n = plan.splits.size();
  plan.keeps_second.assign(n, false);
  std::vector<int> in_kept(n, 0), in_off(n, 0);
  auto split_of = [&](Tag e, bool& second) -> int {
    for (size_t i = 0; i < n; ++i) {
      if (e == plan.splits[i].edge) { second = false; return static_cast<int>(i); }
      if (e == plan.trial_piece[i]) { second = true; return static_cast<int>(i); }
    }
    return -1;
  };
  auto is_new_vertex = [&](Tag v) {
    return std::find(plan.trial_vertex.begin(), plan.trial_vertex.end(), v) != plan.trial_vertex.end() ||
           std::find(p.new_vertices.begin(), p.new_vertices.end(), v) != p.new_vertices.end();
  };
  auto meet_vertex = [&](Tag v) {
    if (is_new_vertex(v) && std::find(plan.vertex_order.begin(), plan.vertex_order.end(), v) == plan.vertex_order.end())
      plan.vertex_order.push_back(v);
  };
  auto meet_edge = [&](Tag e) {
    if (std::find(plan.edge_order.begin(), plan.edge_order.end(), e) == plan.edge_order.end()) plan.edge_order.push_back(e);
  };
  for (const bool kept : {true, false})
    for (const EdgeUse& u : kept ? p.kept_walked : p.split_off) {
      const store::Edge* er = s.Get<store::Edge>(u.edge);
      if (!er) return false;
      if (u.path) {
        meet_edge(u.edge);
        for (Tag w : {er->start, er->end}) meet_vertex(w == p.tool_from ? p.from : w == p.tool_to ? p.to : w);
        continue;
      }
      bool second = false;
      const int i = split_of(u.edge, second);
      if (i < 0) continue;
      if (kept) {
        ++in_kept[static_cast<size_t>(i)];
        plan.keeps_second[static_cast<size_t>(i)] = second;
      } else {
        ++in_off[static_cast<size_t>(i)];
        if (second == plan.keeps_second[static_cast<size_t>(i)]) return false;
        meet_edge(u.edge);
      }
      for (Tag w : {er->start, er->end}) meet_vertex(w);
    }
  for (size_t i = 0; i < n; ++i)
    if (in_kept[i] != 1 || in_off[i] != 1) return false;
  if (plan.vertex_order.size() != p.new_vertices.size() + n) return false;
  if (plan.edge_order.size() != p.new_edges.size() + n) return false;
  // Every other face with a fin on a split edge comes after the split face.
  const TagList& faces = s.Get<store::Body>(body)->faces;
  const auto host_at = std::find(faces.begin(), faces.end(), p.face);
  for (const EdgeSplitAt& at : plan.splits)
    for (Tag fin : store::EdgeFins(s, at.edge)) {
      const Tag f = s.Get<store::Loop>(s.Get<store::Fin>(fin)->loop)->face;
      if (f != p.face && std::find(faces.begin(), host_at, f) != host_at) return false;
    }
  return true;
}

// Makes the planned splits and path in the store, each new vertex and edge in the order the import
// meets it, on the tags the plan's were in place of.
void AddSplitPath(Tag body, const SplitPathPlan& plan, Added& added) {
  store::Session& s = store::TheSession();
  const PathAcross& p = plan.path;
  const TagList edges_before = BodyEdges(body), faces_before = BodyFaces(body);
  const store::Face host = *s.Get<store::Face>(p.face);
  store::Builder b(s, s.PartitionOf(body));
  std::vector<std::pair<Tag, Tag>> copies;
  const size_t n = plan.splits.size();
  // Planned tags to the ones made here: vertices (and the tool's vertices at the path's ends), edges.
  std::map<Tag, Tag> vmap, emap;
  for (Tag v : plan.vertex_order) {
    const auto split_at = std::find(plan.trial_vertex.begin(), plan.trial_vertex.end(), v);
    const Tag from = split_at != plan.trial_vertex.end()
                         ? plan.splits[static_cast<size_t>(split_at - plan.trial_vertex.begin())].tool_vertex
                         : v;
    const store::Vertex* vr = s.Get<store::Vertex>(from);
    const double tolerance = vr->tolerance;
    const Tag nv = b.Vertex(body, CopyGeometryInto(b, body, vr->point, copies));
    s.Mut<store::Vertex>(nv)->tolerance = tolerance;
    vmap[v] = nv;
  }
  auto vertex = [&](Tag v) {
    const auto it = vmap.find(v);
    return it == vmap.end() ? v : it->second;
  };
  vmap[p.tool_from] = vertex(p.from);
  vmap[p.tool_to] = vertex(p.to);
  // The split edges as they were.
  std::vector<store::Edge> split_edges;
  for (const EdgeSplitAt& at : plan.splits) split_edges.push_back(*s.Get<store::Edge>(at.edge));
  std::vector<Tag> new_piece(n, 0);
  for (Tag e : plan.edge_order) {
    const auto k = std::find(p.new_edges.begin(), p.new_edges.end(), e);
    if (k != p.new_edges.end()) {
      const store::Edge er = *s.Get<store::Edge>(e);
      const bridge::RecordGeom& rec = p.curves[static_cast<size_t>(k - p.new_edges.begin())];
      const Tag ne = b.Edge(body, vertex(er.start), vertex(er.end), b.Curve(body, rec.cls, rec.curve));
      s.Mut<store::Edge>(ne)->tolerance = er.tolerance;
      emap[e] = ne;
      continue;
    }
    size_t i = 0;
    while (i < n && e != plan.splits[i].edge && e != plan.trial_piece[i]) ++i;
    const store::Edge& old = split_edges[i];
    const Tag at_v = vertex(plan.trial_vertex[i]);
    const Tag edge = plan.splits[i].edge;
    Tag ne = 0;
    if (plan.keeps_second[i]) {
      ne = b.Edge(body, old.start, at_v, old.curve);
      s.Mut<store::Edge>(edge)->start = at_v;
      emap[edge] = ne;
      emap[plan.trial_piece[i]] = edge;
    } else {
      ne = b.Edge(body, at_v, old.end, old.curve);
      s.Mut<store::Edge>(edge)->end = at_v;
      emap[plan.trial_piece[i]] = ne;
    }
    s.Mut<store::Edge>(ne)->tolerance = old.tolerance;
    new_piece[i] = ne;
  }
  auto edge_of = [&](Tag e) {
    const auto it = emap.find(e);
    return it == emap.end() ? e : it->second;
  };
  // The other faces' loops through a split edge get the new piece's fin beside the edge's, on the
  // side of the split vertex, the loop starting where it started.
  for (size_t i = 0; i < n; ++i) {
    const Tag edge = plan.splits[i].edge;
    for (Tag f : store::EdgeFins(s, edge)) {
      const store::Fin* fr = s.Get<store::Fin>(f);
      const Tag loop = fr->loop;
      if (loop == p.loop) continue;
      const bool positive = fr->positive;
      const Tag first = s.Get<store::Loop>(loop)->first_fin;
      const Tag nf = b.Fin(loop, new_piece[i], positive);
      TagList order = store::LoopFins(s, loop);
      std::erase(order, nf);
      auto it = std::find(order.begin(), order.end(), f);
      order.insert(positive != plan.keeps_second[i] ? it + 1 : it, nf);
      std::rotate(order.begin(), std::find(order.begin(), order.end(), first), order.end());
      b.SetLoopFins(loop, order);
    }
  }
  // The host's fins by use.
  std::map<std::pair<Tag, bool>, Tag> fin_of;
  for (Tag fin : store::LoopFins(s, p.loop)) {
    const store::Fin* f = s.Get<store::Fin>(fin);
    fin_of[{f->edge, f->positive}] = fin;
  }
  auto is_new = [&](Tag e) {
    return std::find(new_piece.begin(), new_piece.end(), e) != new_piece.end();
  };
  TagList kept_fins;
  for (const EdgeUse& u : p.kept) {
    const Tag e = edge_of(u.edge);
    if (u.path || is_new(e)) kept_fins.push_back(b.Fin(p.loop, e, u.positive));
    else kept_fins.push_back(fin_of.at({e, u.positive}));
  }
  // The kept loop starts at the host loop's first fin when it keeps that fin (on a split edge, the
  // fin stays with the piece keeping the edge's tag).
  const auto first_at = std::find(kept_fins.begin(), kept_fins.end(), s.Get<store::Loop>(p.loop)->first_fin);
  if (first_at != kept_fins.end()) std::rotate(kept_fins.begin(), first_at, kept_fins.end());
  b.SetLoopFins(p.loop, kept_fins);
  s.Mut<store::Face>(p.face)->loops = p.kept_loops;
  const Tag piece = b.Face(body, host.back_shell, host.front_shell, host.surface, host.positive);
  s.Mut<store::Face>(piece)->tolerance = host.tolerance;
  const Tag piece_loop = b.Loop(piece);
  for (const EdgeUse& u : p.split_off) b.Fin(piece_loop, edge_of(u.edge), u.positive);
  DropFinsLeftOut(s, b, fin_of, kept_fins);
  // A new edge's fin ring starts at its fin running along it.
  for (Tag e : plan.edge_order) {
    const Tag to = edge_of(e);
    if (!is_new(to) && std::find(p.new_edges.begin(), p.new_edges.end(), e) == p.new_edges.end()) continue;
    PositiveFinsFirst(s, b, to);
  }
  NewEdgesAndFaces(body, edges_before, faces_before, added.edges, added.faces);
  for (Tag v : plan.vertex_order) added.vertices.push_back(vmap.at(v));
  const std::set<Tag> old_faces(faces_before.begin(), faces_before.end());
  for (Tag f : added.faces)
    if (!old_faces.count(f)) added.pieces.push_back(f);
}

// The edges imprinted on a sheet of one face in a plane, all lines and arcs lying in it, split in
// the plane's own coordinates (PlanarFaceSplit) rather than by the splitter, and brought back into
// the body. False when the road does not take them (the splitter then runs); true with `error` set
// by the bringing back. In the verify mode the splitter runs too, the two are compared face by face
// and the splitter's result is the one kept.
bool PlanarSplit(const char* fn, Tag body, const bridge::ShapeMap& map, const std::vector<TopoDS_Edge>& edges,
                 Added& added, PK_ERROR_code_t& error) {
  if (!PlanarFaceSplits()) return false;
  TopoDS_Shape result;
  opencascade::handle<BRepTools_History> h;
  std::string why;
  bool made = false;
  try {
    made = PlanarFaceSplit(map.shape, edges, result, h, &why);
  } catch (const Standard_Failure& e) {
    why = e.GetMessageString();
  }
  if (!made) {
    if (PlanarFaceSplitVerify()) std::fprintf(stderr, "planar face split refused: %s\n", why.c_str());
    return false;
  }
  if (PlanarFaceSplitVerify()) {
    std::shared_ptr<Splitter> splitter;
    if (!BuildSplitter(map.shape, edges, 0.0, splitter) || !splitter->IsDone() || splitter->HasErrors()) return false;
    const std::string diff = CompareFaceSplits(map.shape, *h, *splitter->History());
    if (!diff.empty()) std::fprintf(stderr, "planar face split differs from the splitter's:\n%s", diff.c_str());
    else std::fprintf(stderr, "planar face split agrees\n");
    result = splitter->Shape();
    h = splitter->History();
  }
  error = BringBack(fn, body, map, result, h.get(), added);
  return true;
}

}  // namespace

bool& ImprintDirectPaths() {
  static bool on = true;
  return on;
}

bool& ImprintLocalSplits() {
  static bool on = true;
  return on;
}

namespace {
long made_directly = 0;
long loops_made_directly = 0;
}  // namespace

long ImprintsMadeDirectly() { return made_directly; }

long ImprintsSplitLocally() { return g_local_splits.load(); }

bool& ImprintProjectedLoopsDirectly() {
  static bool on = true;
  return on;
}

long ProjectedLoopsMadeDirectly() { return loops_made_directly; }

double& ThreadedMeetingSeconds() {
  static double seconds = 2e-4;
  return seconds;
}

long MeetingsIntersectedSideBySide() { return g_meetings_side_by_side.load(); }

namespace {

// Imprints target (faces of body a, all when empty) with tool (faces of body b, all when empty), and
// the tool with the target when both_ways. On failure both bodies are left as they were.
PK_ERROR_code_t ImprintBodies(const char* fn, Tag a, const TagList& a_faces, Tag b, const TagList& b_faces,
                              bool target_too, bool both_ways, Added& on_a, Added& on_b) {
  store::Session& s = store::TheSession();
  if (a == b) return Fail(fn, PK_ERROR_bad_value, a, "a body cannot be imprinted with itself");
  bridge::ShapeMap ma, mb;
  bridge::Status st = bridge::BodyToShape(s, a, ma);
  if (!st.ok()) return Fail(fn, st.code, a, st.message.c_str());
  st = bridge::BodyToShape(s, b, mb);
  if (!st.ok()) return Fail(fn, st.code, b, st.message.c_str());
  auto part = [](const bridge::ShapeMap& m, const TagList& faces, TopTools_MapOfShape& set) -> TopoDS_Shape {
    if (faces.empty()) return m.shape;
    TopoDS_Compound c;
    BRep_Builder bb;
    bb.MakeCompound(c);
    for (Tag f : faces) {
      const TopoDS_Shape sh = m.ShapeOf(f);
      if (sh.IsNull()) continue;
      bb.Add(c, sh);
      set.Add(sh);
    }
    return c;
  };
  TopTools_MapOfShape a_set, b_set;
  const TopoDS_Shape ta = part(ma, a_faces, a_set), tb = part(mb, b_faces, b_set);
  std::vector<std::pair<TopoDS_Edge, TopoDS_Face>> cuts_a, cuts_b;
  std::vector<TopoDS_Edge> lying_a, lying_b;
  // Faces on B-surfaces lying exactly in the plane of all the others are looked at on that plane.
  TopoDS_Shape pa = ta, pb = tb;
  TopTools_DataMapOfShapeShape stood_in;
  // The faces' boxes, made once for all the questions below.
  FaceBoxes boxes;
  const bool coplanar = AllFacesOnOnePlane(ta, tb) || PlaneStandIns(ta, tb, pa, pb, &stood_in);
  if (coplanar && target_too && ImprintDirectPaths()) {
    InteriorOutline outline;
    bool budget_out = false;
    // Outlines of lines and conics are looked at on the faces themselves, outlines with B-curve edges
    // on the plane stand-ins too.
    const bool b_curve_tool = ToolHasBCurveEdges(b);
    const TopTools_DataMapOfShapeShape no_stand_ins;
    if (b_curve_tool ? FindInteriorOutline(b, ma, mb, stood_in.IsEmpty() ? ta : pa, stood_in.IsEmpty() ? tb : pb,
                                           stood_in, boxes, outline, budget_out)
                     : FindInteriorOutline(b, ma, mb, ta, tb, no_stand_ins, boxes, outline, budget_out)) {
      // Loops of the target inside the outline lie in the tool's face: imprinted both ways, the tool
      // is split along them as the splitter's road splits it.
      std::vector<TopoDS_Edge> lying_tool;
      if (both_ways && !outline.enclosed.empty() && !EdgesLyingOn(pb, pa, boxes, lying_tool))
        return Fail(fn, PK_ERROR_operation_failed, b, kBudgetSpentMessage);
      return UnderMark(s, s.PartitionOf(a), [&]() -> PK_ERROR_code_t {
        AddInteriorOutline(a, mb, outline, on_a);
        ++made_directly;
        if (lying_tool.empty()) return PK_ERROR_no_errors;
        if (s.PartitionOf(b) != s.PartitionOf(a))
          return Fail(fn, PK_ERROR_mixed_partitions, b, "the bodies lie in different partitions");
        return ImprintEdges(fn, b, mb, lying_tool, 0.0, on_b);
      });
    }
    if (budget_out) return Fail(fn, PK_ERROR_operation_failed, a, kBudgetSpentMessage);
  }
  if (target_too) {
    if (!coplanar)
      if (PK_ERROR_code_t e = SectionCuts(fn, a, ta, tb, cuts_a)) return e;
    if (cuts_a.empty() && !EdgesLyingOn(pa, pb, boxes, lying_a))
      return Fail(fn, PK_ERROR_operation_failed, a, kBudgetSpentMessage);
  }
  if (both_ways) {
    if (!coplanar)
      if (PK_ERROR_code_t e = SectionCuts(fn, b, tb, ta, cuts_b)) return e;
    if (cuts_b.empty() && !EdgesLyingOn(pb, pa, boxes, lying_b))
      return Fail(fn, PK_ERROR_operation_failed, b, kBudgetSpentMessage);
  }
  // Each body is split either along its section curves or, lying in one plane with the other, along
  // the other's edges that lie in its faces.
  auto split = [&](Tag body, const bridge::ShapeMap& map, const TopTools_MapOfShape& set,
                   const std::vector<std::pair<TopoDS_Edge, TopoDS_Face>>& cuts,
                   const std::vector<TopoDS_Edge>& lying, Added& added) -> PK_ERROR_code_t {
    if (!cuts.empty() || lying.empty()) return SplitAlong(fn, body, map, set, cuts, added);
    if (ImprintDirectPaths()) {
      EdgesOnce body_edges(map.shape);
      const std::vector<TopoDS_Edge> rest = WithoutPresentEdges(body_edges, lying);
      // A path across one face of the target between two of its vertices is added directly.
      if (&map == &ma && !rest.empty()) {
        // Tool lines along rows of the target's edges leave it as it is: the rest is imprinted.
        const std::vector<TopoDS_Edge> across = WithoutRowsAlongEdges(body_edges, rest);
        PathAcross path;
        bool budget_out = false;
        if (FindPathAcross(body, mb, across, path) && PlanPathAcross(ma, mb, pa, boxes, path, budget_out)) {
          AddPathAcross(body, path, added);
          ++made_directly;
          return PK_ERROR_no_errors;
        }
        if (budget_out) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
        // Two paths between two loops of one face.
        TwoPathsAcross two;
        if (FindTwoPaths(body, mb, across, two) && PlanTwoPathsAcross(ma, mb, pa, boxes, two, budget_out)) {
          AddTwoPathsAcross(body, two, added);
          ++made_directly;
          return PK_ERROR_no_errors;
        }
        if (budget_out) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
        // Target edges split at tool vertices lying inside them, then a path across a face: planned
        // on the body with the edges split, then made in the order the splitter's import makes it.
        SplitPathPlan plan;
        if (pa.IsSame(ta) && FindEdgeSplits(body, ma, mb, body_edges, rest, plan.splits) &&
            OnePathAfterSplits(mb, rest, plan.splits)) {
          bool planned = false;
          UnderMark(s, s.PartitionOf(body), [&]() -> PK_ERROR_code_t {
            for (const EdgeSplitAt& at : plan.splits) {
              const auto [v, piece] = SplitTargetEdge(body, at);
              plan.trial_vertex.push_back(v);
              plan.trial_piece.push_back(piece);
            }
            bridge::ShapeMap now;
            if (!bridge::BodyToShape(s, body, now).ok()) return PK_ERROR_operation_failed;
            TopoDS_Shape target = now.shape;
            if (!set.IsEmpty()) {
              TopoDS_Compound c;
              BRep_Builder bb;
              bb.MakeCompound(c);
              for (Tag f : a_faces)
                if (const TopoDS_Shape sh = now.ShapeOf(f); !sh.IsNull()) bb.Add(c, sh);
              target = c;
            }
            EdgesOnce split_edges(now.shape);
            const std::vector<TopoDS_Edge> left = WithoutPresentEdges(split_edges, lying);
            planned = !left.empty() && FindPathAcross(body, mb, left, plan.path) &&
                      PlanPathAcross(now, mb, target, boxes, plan.path, budget_out) && plan.path.enclosed.empty() &&
                      OrderSplitPath(body, plan);
            // Always rolled back: the pieces are made again below in the import's order.
            return PK_ERROR_operation_failed;
          });
          if (planned) {
            AddSplitPath(body, plan, added);
            ++made_directly;
            return PK_ERROR_no_errors;
          }
          if (budget_out) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
        }
      }
      if (rest.empty()) return PK_ERROR_no_errors;
      return ImprintEdges(fn, body, map, rest, 0.0, added);
    }
    return ImprintEdges(fn, body, map, lying, 0.0, added);
  };
  // The tool is split only in the target's partition: with edges to imprint on a tool of another
  // partition the imprint fails before either body is split.
  if (s.PartitionOf(b) != s.PartitionOf(a) && (!cuts_b.empty() || !lying_b.empty()))
    return Fail(fn, PK_ERROR_mixed_partitions, b, "the bodies lie in different partitions");
  return UnderMark(s, s.PartitionOf(a), [&]() -> PK_ERROR_code_t {
    PK_ERROR_code_t e = split(a, ma, a_set, cuts_a, lying_a, on_a);
    if (!e && s.PartitionOf(b) == s.PartitionOf(a)) e = split(b, mb, b_set, cuts_b, lying_b, on_b);
    return e;
  });
}

}  // namespace

long ImprintSectionRuns() { return g_section_runs.load(); }

}  // namespace kivu::pk::ops

using namespace kivu::pk;
using namespace kivu::pk::ops;

extern "C" {

void PK_imprint_o_init(PK_imprint_o_t* o) {
  if (!o) return;
  *o = PK_imprint_o_t{};
  o->o_t_version = 3;
  o->imprint_target = PK_LOGICAL_true;
  o->target_edges = PK_imprint_first_c;
  o->target_faces = PK_imprint_second_c;
  o->tool_edges = PK_imprint_first_c;
  o->tool_faces = PK_imprint_second_c;
}

void PK_BODY_imprint_o_init(PK_BODY_imprint_o_t* o) {
  if (!o) return;
  *o = PK_BODY_imprint_o_t{};
  o->o_t_version = 5;
  o->imprint_target = PK_LOGICAL_true;
  o->target_edges = PK_imprint_first_c;
  o->target_faces = PK_imprint_second_c;
  o->tool_edges = PK_imprint_first_c;
  o->tool_faces = PK_imprint_second_c;
  o->imprint_kind = PK_imprint_body_last_c;
}

void PK_BODY_imprint_cus_normal_o_init(PK_BODY_imprint_cus_normal_o_t* o) {
  if (!o) return;
  *o = PK_BODY_imprint_cus_normal_o_t{};
  o->o_t_version = 6;
  o->first_kind = PK_imprint_first_c;
  o->second_kind = PK_imprint_normal_second_c;
  o->third_kind = PK_imprint_normal_third_c;
  o->last_kind = PK_imprint_normal_last_c;
}

PK_ERROR_code_t PK_imprint_r_f(PK_imprint_r_t* r) {
  if (!r) return PK_ERROR_no_errors;
  PK_MEMORY_free(r->target_edges);
  PK_MEMORY_free(r->tool_edges);
  PK_MEMORY_free(r->target_faces);
  PK_MEMORY_free(r->tool_faces);
  *r = PK_imprint_r_t{};
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_FACE_imprint_faces(int n_targets, const PK_FACE_t targets[], int n_tools, const PK_FACE_t tools[],
                                      const PK_imprint_o_t* options, PK_imprint_r_t* result) {
  static const char* fn = "PK_FACE_imprint_faces";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    PK_imprint_o_t o;
    PK_imprint_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 3, 5)) return e;
      o = *options;
      if (o.target_edges != PK_imprint_first_c || o.target_faces != PK_imprint_second_c ||
          o.tool_edges != PK_imprint_first_c || o.tool_faces != PK_imprint_second_c)
        return Fail(fn, PK_ERROR_bad_option_data, 0, "an option field holds a value that is not offered", 5);
    }
    Tag a = 0, b = 0;
    TagList fa, fb;
    if (PK_ERROR_code_t e = FacesOfOneBody(fn, n_targets, targets, a, fa, 2)) return e;
    if (PK_ERROR_code_t e = FacesOfOneBody(fn, n_tools, tools, b, fb, 4)) return e;
    Added on_a, on_b;
    if (PK_ERROR_code_t e = ImprintBodies(fn, a, fa, b, fb, o.imprint_target, o.imprint_tool, on_a, on_b)) return e;
    HandOutResult(on_a, on_b, result);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_BODY_imprint_body(PK_BODY_t target, PK_BODY_t tool, const PK_BODY_imprint_o_t* options,
                                     PK_imprint_r_t* result) {
  static const char* fn = "PK_BODY_imprint_body";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    PK_BODY_imprint_o_t o;
    PK_BODY_imprint_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 5, 3)) return e;
      o = *options;
      if (o.target_edges != PK_imprint_first_c || o.target_faces != PK_imprint_second_c ||
          o.tool_edges != PK_imprint_first_c || o.tool_faces != PK_imprint_second_c ||
          o.imprint_kind != PK_imprint_body_last_c || !std::isfinite(o.tolerance) || o.tolerance < 0.0)
        return Fail(fn, PK_ERROR_bad_option_data, 0, "an option field holds a value that is not offered", 3);
    }
    if (PK_ERROR_code_t e = BodyArg(fn, target, 1)) return e;
    if (PK_ERROR_code_t e = BodyArg(fn, tool, 2)) return e;
    Added on_a, on_b;
    if (PK_ERROR_code_t e = ImprintBodies(fn, target, {}, tool, {}, o.imprint_target, o.imprint_tool, on_a, on_b)) return e;
    HandOutResult(on_a, on_b, result);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_BODY_imprint_curve(PK_BODY_t body, PK_CURVE_t curve, PK_INTERVAL_t interval, int* n_new_edges,
                                      PK_EDGE_t** new_edges, int* n_new_vertices, PK_VERTEX_t** new_vertices) {
  static const char* fn = "PK_BODY_imprint_curve";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (PK_ERROR_code_t e = BodyArg(fn, body, 1)) return e;
    TopoDS_Edge edge;
    if (PK_ERROR_code_t e = CurveEdge(fn, curve, interval, edge)) return e;
    Added added;
    if (PK_ERROR_code_t e = ImprintEdge(fn, body, edge, added)) return e;
    if (added.edges.empty()) return Fail(fn, PK_ERROR_operation_failed, body, "the curve lies on no face of the body");
    HandOut(added.edges, n_new_edges, new_edges);
    HandOut(added.vertices, n_new_vertices, new_vertices);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_FACE_imprint_curve(PK_FACE_t face, PK_CURVE_t curve, PK_INTERVAL_t interval, int* n_new_edges,
                                      PK_EDGE_t** new_edges, int* n_new_faces, PK_FACE_t** new_faces) {
  static const char* fn = "PK_FACE_imprint_curve";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    PK_ERROR_code_t err = 0;
    const store::Face* f = Lookup<store::Face>(fn, face, &err, 1);
    if (!f) return err;
    const Tag body = f->body;
    TopoDS_Edge edge;
    if (PK_ERROR_code_t e = CurveEdge(fn, curve, interval, edge)) return e;
    Added added;
    if (PK_ERROR_code_t e = ImprintEdge(fn, body, edge, added)) return e;
    if (added.edges.empty()) return Fail(fn, PK_ERROR_operation_failed, face, "the curve does not lie on the face");
    // The face first, then the faces split off it.
    TagList faces;
    if (store::TheSession().Get<store::Face>(face)) faces.push_back(face);
    for (Tag t : added.pieces) faces.push_back(t);
    HandOut(added.edges, n_new_edges, new_edges);
    HandOut(faces, n_new_faces, new_faces);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_BODY_imprint_cus_normal(PK_BODY_t body, int n_curves, const PK_CURVE_t curves[],
                                           const PK_INTERVAL_t intervals[], double tolerance,
                                           const PK_BODY_imprint_cus_normal_o_t* options,
                                           PK_TOPOL_track_r_t* tracking) {
  static const char* fn = "PK_BODY_imprint_cus_normal";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    PK_BODY_imprint_cus_normal_o_t o;
    PK_BODY_imprint_cus_normal_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 6, 6)) return e;
      o = *options;
      if (o.first_kind != PK_imprint_first_c || o.second_kind != PK_imprint_normal_second_c ||
          o.third_kind != PK_imprint_normal_third_c || o.last_kind != PK_imprint_normal_last_c ||
          !std::isfinite(o.max_distance) || o.max_distance < 0.0)
        return Fail(fn, PK_ERROR_bad_option_data, 0, "an option field holds a value that is not offered", 6);
    }
    if (PK_ERROR_code_t e = BodyArg(fn, body, 1)) return e;
    if (n_curves < 1) return Fail(fn, PK_ERROR_bad_value, 0, "no curves given", 2);
    if (!curves || !intervals) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 3);
    if (!std::isfinite(tolerance) || tolerance < 0.0) return Fail(fn, PK_ERROR_bad_value, 0, "the tolerance is negative", 5);
    store::Session& s = store::TheSession();
    std::vector<TopoDS_Edge> edges;
    for (int i = 0; i < n_curves; ++i) {
      TopoDS_Edge e;
      if (PK_ERROR_code_t err = CurveEdge(fn, curves[i], intervals[i], e)) return err;
      edges.push_back(e);
    }
    bridge::ShapeMap map;
    const bridge::Status st = bridge::BodyToShape(s, body, map);
    if (!st.ok()) return Fail(fn, st.code, body, st.message.c_str());
    // The projections of all the curves go to the splitter together, so that curves which meet end to
    // end close their loop on the face; an end within the tolerance of another or of an edge of the
    // face meets it there.
    std::vector<TopoDS_Edge> cuts;
    // The projection takes no progress range: the budget is polled before each curve.
    OperationBudget budget("curve projection");
    const double max_distance = o.max_distance > 0.0 ? o.max_distance : std::max(10.0 * tolerance, 1e-6);
    // On a body in one plane (B-surface faces lying exactly in it too) a conic standing upright in a
    // plane that holds the normal is known to project onto a path that runs back over itself: refused
    // before any projection.
    gp_Pln plane;
    if (OnePlaneOf(map.shape, true, plane))
      for (int i = 0; i < n_curves; ++i)
        if (FoldsInProjection(edges[i], plane, max_distance))
          return Fail(fn, PK_ERROR_operation_failed, body, "the curve's projection turns back on itself");
    const double projection_tolerance = std::max(tolerance, 1e-6);
    // Curves asked for with no tolerance that all lie in the plane of a body in one plane need no
    // projection: they are imprinted where they lie, exactly, as a face imprint imprints the edges
    // of its tool that lie in the target's faces.
    const bool lying = tolerance == 0.0 && ImprintDirectPaths() && OnePlaneOf(map.shape, false, plane) &&
                       std::all_of(edges.begin(), edges.end(),
                                   [&](const TopoDS_Edge& e) { return LiesInPlane(e, plane, Precision::Confusion()); });
    if (lying) {
      // Edges the body has already, and edges given twice, leave the body as it is.
      EdgesOnce body_edges(map.shape);
      cuts = WithoutRepeats(WithoutPresentEdges(body_edges, edges));
      ++made_directly;
      if (cuts.empty()) return PK_ERROR_no_errors;
    }
    const bool exact = !lying && ImprintDirectPaths() &&
                       ExactPlanarProjections(map.shape, edges, max_distance, projection_tolerance, cuts);
    if (exact) ++made_directly;
    try {
      for (int i = 0; i < n_curves && !exact && !lying; ++i) {
        if (budget.Expired()) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
        BRepAlgo_NormalProjection proj(map.shape);
        proj.Add(edges[i]);
        proj.SetParams(projection_tolerance, 1e-2, GeomAbs_C2, 14, 16);
        // Only faces the curve lies on (within the tolerance, or the distance the options allow).
        proj.SetMaxDistance(max_distance);
        proj.Build();
        if (!proj.IsDone()) continue;
        for (TopExp_Explorer ex(proj.Projection(), TopAbs_EDGE); ex.More(); ex.Next()) {
          const TopoDS_Shape& face = proj.Couple(TopoDS::Edge(ex.Current()));
          if (face.IsNull() || face.ShapeType() != TopAbs_FACE) continue;
          cuts.push_back(TopoDS::Edge(ex.Current()));
        }
      }
    } catch (const Standard_Failure& e) {
      return Fail(fn, PK_ERROR_operation_failed, body, e.GetMessageString());
    }
    if (cuts.empty()) return Fail(fn, PK_ERROR_operation_failed, body, "no curve projects onto the body");
    Added added;
    // OCCT's projection of a curve that folds back or collapses can give the splitter a path with no
    // length, which comes back as a loop with no edge, or a body the store cannot hold: the split body
    // is checked before it is kept, and a bad one refused with the body as it was.
    const int vertex_loops = VertexLoops(s, body);
    if (PK_ERROR_code_t e = UnderMark(s, s.PartitionOf(body), [&]() -> PK_ERROR_code_t {
          const double fuzzy = tolerance > ops::Precision() ? tolerance : 0.0;
          PK_ERROR_code_t split_error = PK_ERROR_no_errors;
          TopoDS_Shape loop_result;
          opencascade::handle<BRepTools_History> loop_history = new BRepTools_History;
          if (exact && ImprintProjectedLoopsDirectly() &&
              LoopInsideSheetFace(map.shape, cuts, fuzzy, loop_result, *loop_history)) {
            ++loops_made_directly;
            if (PK_ERROR_code_t err = BringBack(fn, body, map, loop_result, loop_history.get(), added)) return err;
          } else if (fuzzy == 0.0 && PlanarSplit(fn, body, map, cuts, added, split_error)) {
            if (split_error) return split_error;
          } else if (PK_ERROR_code_t err = ImprintEdges(fn, body, map, cuts, fuzzy, added)) {
            return err;
          }
          const std::string why = store::CheckBodyStructure(s, body);
          if (!why.empty()) return Fail(fn, PK_ERROR_operation_failed, body, why.c_str());
          if (VertexLoops(s, body) > vertex_loops)
            return Fail(fn, PK_ERROR_operation_failed, body, "the projection gives a loop with no edge");
          return PK_ERROR_no_errors;
        }))
      return e;
    if (tracking) {
      *tracking = PK_TOPOL_track_r_t{};
      tracking->n_track_records = 1;
      tracking->track_records = AllocArray<PK_TOPOL_track_record_t>(1);
      PK_TOPOL_track_record_t& r = tracking->track_records[0];
      r.track = PK_TOPOL_track_create_c;
      const TagList originals(curves, curves + n_curves);
      HandOut(originals, &r.n_original_topols, &r.original_topols);
      HandOut(added.edges, &r.n_product_topols, &r.product_topols);
    }
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_EDGE_imprint_point(PK_EDGE_t edge, PK_POINT_t point, PK_VERTEX_t* new_vertex, PK_EDGE_t* new_edge) {
  static const char* fn = "PK_EDGE_imprint_point";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    store::Session& s = store::TheSession();
    PK_ERROR_code_t err = 0;
    const store::Edge* e = Lookup<store::Edge>(fn, edge, &err, 1);
    if (!e) return err;
    const store::PointEnt* p = Lookup<store::PointEnt>(fn, point, &err, 2);
    if (!p) return err;
    if (!p->geom) return Fail(fn, PK_ERROR_missing_geom, point, nullptr, 2);
    if (!e->curve) return Fail(fn, PK_ERROR_missing_geom, edge, "the edge has no curve", 1);
    const store::CurveEnt* ce = s.Get<store::CurveEnt>(e->curve);
    if (!ce || !ce->geom || !ce->geom->IsEvaluable()) return Fail(fn, PK_ERROR_missing_geom, edge, "the edge has no curve", 1);
    const TagList fins = store::EdgeFins(s, edge);
    for (Tag f : fins)
      if (s.Get<store::Fin>(f)->curve)
        return Fail(fn, PK_ERROR_unsupported_operation, edge, "tolerant edges are not split here", 1);
    const geom::Vec3 at = p->geom->Pvec();
    const auto& curve = *ce->geom;
    double t = 0.0;
    geom::Vec3 on;
    const double tol = std::max(ops::Precision(), e->tolerance) * 10.0;
    if (!curve.Parameterise(at, t) || !curve.Eval(t, 0, &on) || geom::Distance(on, at) > tol)
      return Fail(fn, PK_ERROR_not_on_geom, point, "the point does not lie on the edge's curve", 2);
    auto position = [&](Tag v) { return s.Get<store::PointEnt>(s.Get<store::Vertex>(v)->point)->geom->Pvec(); };
    if (e->start && (geom::Distance(position(e->start), at) <= tol || geom::Distance(position(e->end), at) <= tol))
      return Fail(fn, PK_ERROR_bad_value, point, "the point is at an end of the edge", 2);
    if (e->start) {
      // The point must lie inside the edge: its parameter between those of the ends, in the edge's
      // direction along the curve.
      double t0 = 0.0, t1 = 0.0;
      if (!curve.Parameterise(position(e->start), t0) || !curve.Parameterise(position(e->end), t1))
        return Fail(fn, PK_ERROR_eval_failure, edge, "the edge's ends are not on its curve", 1);
      if (!curve.IsPositive()) std::swap(t0, t1);
      const geom::ParamInfo pi = curve.Param();
      if (pi.periodic) {
        // Brought into one turn from t0 by whole periods, without stepping (a loop of steps would
        // not end for a period of no length, nor for parameters far from the range).
        const double period = pi.range.Length();
        if (!(period > 0.0) || !std::isfinite(period) || !std::isfinite(t) || !std::isfinite(t0) || !std::isfinite(t1))
          return Fail(fn, PK_ERROR_eval_failure, edge, "the edge's curve has no usable period", 1);
        if (t1 <= t0) t1 += (std::floor((t0 - t1) / period) + 1.0) * period;
        if (t1 <= t0) t1 += period;
        t = t0 + std::fmod(t - t0, period);
        if (t < t0) t += period;
        if (t >= t0 + period) t -= period;
      }
      if (!(t > t0 && t < t1)) return Fail(fn, PK_ERROR_not_on_geom, point, "the point lies on the curve outside the edge", 2);
    }
    const Tag body = e->body;
    store::Builder b(s, s.PartitionOf(body));
    const Tag vertex = b.Vertex(body, b.Point(body, p->geom));
    Tag second = 0;
    if (!e->start) {
      // A ring edge becomes a closed edge starting and ending at the point.
      store::Edge* me = s.Mut<store::Edge>(edge);
      me->start = vertex;
      me->end = vertex;
    } else {
      std::vector<std::pair<Tag, Tag>> copies;
      const Tag old_end = e->end;
      const Tag curve_copy = CopyGeometryInto(b, body, e->curve, copies);
      second = b.Edge(body, vertex, old_end, curve_copy);
      s.Mut<store::Edge>(second)->tolerance = s.Get<store::Edge>(edge)->tolerance;
      s.Mut<store::Edge>(edge)->end = vertex;
      AddPartnerFins(s, b, fins, second);
    }
    if (new_vertex) *new_vertex = vertex;
    if (new_edge) *new_edge = second;
    return PK_ERROR_no_errors;
  });
}

}  // extern "C"
