// The faces of a target an imprint can reach: faces whose boxes come near the tools, their loops near
// the imprinted edges, edges lying on faces, bodies whose faces lie in one plane, and planes standing in
// for flat B-surface faces.
#include "pk/ops/ImprintSteps.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

KIVU_OCCT_HEADERS_BEGIN
#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepTools.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ElCLib.hxx>
#include <ElSLib.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Precision.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::imprinting {

namespace {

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
}  // namespace

const PlaneFaceClassifier* FaceBoxes::PlaneClassifierOf(const TopoDS_Face& face) {
  if (const std::shared_ptr<PlaneFaceClassifier>* known = classifiers_.Seek(face)) return known->get();
  std::shared_ptr<PlaneFaceClassifier> made;
  const opencascade::handle<Geom_Surface> surface = BRep_Tool::Surface(face);
  if (!surface.IsNull()) {
    const GeomAdaptor_Surface adaptor(surface);
    if (adaptor.GetType() == GeomAbs_Plane) {
      made = std::make_shared<PlaneFaceClassifier>(face, adaptor.Plane());
      if (!made->Usable()) made.reset();
    }
  }
  return classifiers_.Bound(face, made)->get();
}

// The state of `p` (at `uv` in the planar face's parameters) in the face, within `margin`, as
// BRepTopAdaptor_FClass2d gives it, classified against the loops near the point only.
TopAbs_State ClassifyNearLoops(const TopoDS_Face& face, const gp_Pnt& p, double margin, const gp_Pnt2d& uv,
                               FaceBoxes& boxes) {
  // A point clear of the boundary by twice the margin is inside or outside as the classifier that
  // samples the boundary finds it, and the loops left out below, all farther than the margin, are
  // crossed an even number of times by any ray from it.
  if (const PlaneFaceClassifier* exact = boxes.PlaneClassifierOf(face))
    if (const std::optional<TopAbs_State> state = exact->Classify(uv, 2.0 * margin)) return *state;
  Bnd_Box at;
  at.Add(p);
  bool out = false;
  const TopoDS_Face near = NearLoops(face, at, margin, boxes, out);
  return out ? TopAbs_OUT : BRepTopAdaptor_FClass2d(near, margin).Perform(uv);
}
namespace {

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
}  // namespace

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
    std::optional<PlaneFaceClassifier> exact;           // answers points clear of them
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
      // A point clear of the loops by twice the tolerance is answered exactly by the crossings of a
      // ray with them, as the classifier would answer it.
      if (!t.exact) t.exact.emplace(t.near, t.plane);
      if (const std::optional<TopAbs_State> state = t.exact->Classify(gp_Pnt2d(u, v), 2.0 * t.tol))
        return *state == TopAbs_IN;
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
                   TopTools_DataMapOfShapeShape* originals) {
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

}  // namespace kivu::pk::ops::imprinting
