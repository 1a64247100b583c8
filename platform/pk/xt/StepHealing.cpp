#include "pk/xt/StepHealing.h"
#include "pk/xt/SurfaceAnalysisCache.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <Adaptor3d_CurveOnSurface.hxx>
#include <Bnd_Box.hxx>
#include <BRep_Builder.hxx>
#include <BRep_CurveOnSurface.hxx>
#include <BRep_ListOfCurveRepresentation.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepClass3d_SolidExplorer.hxx>
#include <BRepTools.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_ElementarySurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <gp_Lin.hxx>
#include <IntCurvesFace_Intersector.hxx>
#include <math_BullardGenerator.hxx>
#include <Precision.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <ShapeAnalysis_Shell.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <ShapeAnalysis_Wire.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeConstruct_ProjectCurveOnSurface.hxx>
#include <ShapeExtend.hxx>
#include <ShapeFix_Edge.hxx>
#include <ShapeFix_Face.hxx>
#include <ShapeFix_Wire.hxx>
#include <ShapeProcess_ShapeContext.hxx>
#include <Standard_Failure.hxx>
#include <STEPControl_Controller.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <XSAlgo.hxx>
#include <XSAlgo_AlgoContainer.hxx>

#include "pk/bridge/BridgeUtil.h"
#include "pk/xt/FaultGuard.h"
#include "pk/xt/JobPool.h"

namespace kivu::pk::xt {

namespace {

// The least tolerance the healing gives a sub-shape, as in the reader's resource for STEP.
constexpr double kMinTolerance = 1e-7;

// What OCCT's projection of an edge onto a plane face works from: the edge's curve, placed relative
// to the face's surface, over the edge's range, and the surface.
struct ProjectionSource {
  Handle(Geom_Curve) curve;
  TopLoc_Location placed;
  double first = 0, last = 0;
  Handle(Geom_Surface) surface;

  static ProjectionSource Of(const TopoDS_Edge& edge, const TopoDS_Face& face) {
    ProjectionSource source;
    TopLoc_Location at, curveAt;
    source.surface = BRep_Tool::Surface(face, at);
    source.curve = BRep_Tool::Curve(edge, curveAt, source.first, source.last);
    source.placed = curveAt.Predivided(at);
    return source;
  }
  bool operator==(const ProjectionSource& o) const {
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    return curve == o.curve && surface == o.surface && placed.IsEqual(o.placed) && same(first, o.first) &&
           same(last, o.last);
  }
};

// The p-curves stored before a healing, by address; the handles keep the addresses from being reused.
// Where the p-curves are kept past the healing, each one's source too.
struct StoredPCurves {
  std::vector<Handle(Geom2d_Curve)> curves;
  std::unordered_set<const Geom2d_Curve*> addresses;
  bool withSources = false;
  std::unordered_map<const Geom2d_Curve*, ProjectionSource> sources;
};

}  // namespace

struct KeptPlanePCurves::Store {
  StoredPCurves stored;
  // The shapes healed and the shapes they were healed from, in the order of the healings.
  std::vector<TopoDS_Shape> shapes;
};

namespace {

// Stores on each edge of `face` the p-curve that OCCT would otherwise compute at every ask (the edges
// of plane faces). Edges closed on the face are left as they are.
void StoreFacePCurves(const TopoDS_Face& face, StoredPCurves& stored) {
  BRep_Builder builder;
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
    if (BRep_Tool::Degenerated(edge) || BRep_Tool::IsClosed(edge, face)) continue;
    Standard_Boolean isStored = Standard_True;
    double first = 0, last = 0;
    const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, first, last, &isStored);
    if (pcurve.IsNull() || isStored) continue;
    if (stored.withSources) stored.sources.emplace(pcurve.get(), ProjectionSource::Of(edge, face));
    builder.UpdateEdge(edge, pcurve, face, 0.0);
    stored.curves.push_back(pcurve);
    stored.addresses.insert(pcurve.get());
  }
}

// Stores the plane p-curves of every face of `shape`, face by face until the range's budget is spent.
// A face whose projection fails (an exception, or a fault inside OCCT) keeps the p-curves not yet
// stored unstored: the healing then meets the same failure where it meets it by default.
void StorePlanePCurves(const TopoDS_Shape& shape, const Message_ProgressRange& range, StoredPCurves& stored) {
  std::string fault;
  for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More() && !range.UserBreak(); fx.Next()) {
    const TopoDS_Face& face = TopoDS::Face(fx.Current());
    try {
      RunWithFaultGuard([&] { StoreFacePCurves(face, stored); }, fault);
    } catch (const Standard_Failure&) {
    }
  }
}

// Drops from the edge the p-curves StorePlanePCurves stored. Nothing else of the edge changes.
void DropStoredPCurvesFrom(const TopoDS_Shape& edge, const StoredPCurves& stored) {
  const Handle(BRep_TEdge) tedge = Handle(BRep_TEdge)::DownCast(edge.TShape());
  if (tedge.IsNull()) return;
  BRep_ListOfCurveRepresentation& reps = tedge->ChangeCurves();
  for (BRep_ListIteratorOfListOfCurveRepresentation it(reps); it.More();) {
    const Handle(BRep_CurveOnSurface) on = Handle(BRep_CurveOnSurface)::DownCast(it.Value());
    if (!on.IsNull() && !on->IsCurveOnClosedSurface() && stored.addresses.count(on->PCurve().get()))
      reps.Remove(it);
    else
      it.Next();
  }
}

// Drops from every edge of the shapes the p-curves StorePlanePCurves stored, wherever the healing
// kept them (on the edges it copied too). Nothing else of the edges changes. The p-curves are dropped
// from each edge's data once: a healed shape and the shape it was healed from share most edges.
void DropStoredPCurves(const std::vector<TopoDS_Shape>& shapes, const StoredPCurves& stored) {
  if (stored.addresses.empty()) return;
  std::unordered_set<const TopoDS_TShape*> seen;
  for (const TopoDS_Shape& shape : shapes)
    for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next())
      if (seen.insert(ex.Current().TShape().get()).second) DropStoredPCurvesFrom(ex.Current(), stored);
}

// ---- The light healing --------------------------------------------------------------------------
//
// The store keeps a solid's 3D geometry, topology, orientations and tolerances; the shape's p-curves
// serve the conversions that follow. A solid as the translation makes it needs, for that: the
// p-curves of the edges of its curved faces (the file often has none), the faces whose wires the
// checks below find faulty mended, the solid turned outwards, and edge and vertex tolerances that
// cover the p-curves' deviations. Everything else the full healing does (rebuilding every wire, face
// and shell through its history) leaves a sound solid as it is; a solid whose shell the checks find
// faulty is healed in full.

// Whether a face without a seam edge wraps round its surface in a direction the surface closes in (a
// full cylinder bounded by two circles): its wires' p-curves then span the whole period, and the face
// needs the seam the store and OCCT's tools expect of it.
bool WrapsWithoutSeam(const TopoDS_Face& face) {
  const BRepAdaptor_Surface surface(face, Standard_False);
  const bool u = surface.IsUClosed(), v = surface.IsVClosed();
  if (!u && !v) return false;
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  BRepTools::UVBounds(face, u0, u1, v0, v1);
  const auto spans = [](bool periodic, double period, double first, double last, double low, double high) {
    const double whole = periodic ? period : last - first;
    return high - low >= whole * (1 - 1e-6);
  };
  return (u && spans(surface.IsUPeriodic(), surface.IsUPeriodic() ? surface.UPeriod() : 0, surface.FirstUParameter(),
                     surface.LastUParameter(), u0, u1)) ||
         (v && spans(surface.IsVPeriodic(), surface.IsVPeriodic() ? surface.VPeriod() : 0, surface.FirstVParameter(),
                     surface.LastVParameter(), v0, v1));
}

// What the projection of an edge's curve onto a face's surface works from, as OCCT's fix adding a
// missing p-curve takes it: the edge's curve and its placement, its range, the tolerances of its
// vertices and the precision, and the face's surface and its placement.
struct ProjectionInputs {
  Handle(Geom_Curve) curve;
  TopLoc_Location curveAt;
  double first = 0, last = 0, tolFirst = -1, tolLast = -1, precision = 0;
  Handle(Geom_Surface) surface;
  TopLoc_Location where;

  static ProjectionInputs Of(const TopoDS_Edge& edge, const Handle(Geom_Surface)& surface, const TopLoc_Location& where,
                             double precision) {
    ProjectionInputs in;
    in.curve = BRep_Tool::Curve(edge, in.curveAt, in.first, in.last);
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(edge, v1, v2);
    if (!v1.IsNull()) in.tolFirst = BRep_Tool::Tolerance(v1);
    if (!v2.IsNull()) in.tolLast = BRep_Tool::Tolerance(v2);
    in.precision = precision > 0. ? precision : BRep_Tool::Tolerance(edge);
    in.surface = surface;
    in.where = where;
    return in;
  }
  bool operator==(const ProjectionInputs& o) const {
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    return curve == o.curve && curveAt.IsEqual(o.curveAt) && surface == o.surface && where.IsEqual(o.where) &&
           same(first, o.first) && same(last, o.last) && same(tolFirst, o.tolFirst) && same(tolLast, o.tolLast) &&
           same(precision, o.precision);
  }
};

// A missing p-curve projected ahead of the healing's walk through the faces.
struct AheadProjection {
  const TopoDS_TShape* edge = nullptr;
  ProjectionInputs in;
  Handle(Geom2d_Curve) pcurve;
  bool usable = false;  // the projection ran to its end, gave a p-curve and left the 3D curve as it was
  bool taken = false;   // each is taken once: its p-curve goes to one edge
};

// The missing p-curves of a shape's curved faces, projected side by side on helper threads while the
// healing walks through the faces, and taken by the walk where what the projection worked from is
// still as it was (a face mended on the way may change its edges). The walk projects in turn whatever
// it does not find here. The projections are the pool's jobs, in the order of the walk's faces: the
// walk waits only for the projection it takes, and while that one runs on a helper it runs the next
// ones itself.
struct AheadProjections {
  // What the jobs work on, theirs too: a fault that breaks the walk off leaves the helpers running.
  struct Work {
    std::vector<AheadProjection> projections;  // by job number
    std::vector<SurfaceAnalysisCache> analyses;  // by thread number
  };
  std::shared_ptr<Work> work;
  std::unordered_multimap<const TopoDS_TShape*, std::size_t> byEdge;
  std::unique_ptr<JobPool> pool;
  int taken = 0;  // how many the walk took

  bool Empty() const { return !pool; }

  // The projection for `edge` from `in`, or null; waits for it to be made.
  AheadProjection* Take(const TopoDS_Edge& edge, const ProjectionInputs& in) {
    if (!pool) return nullptr;
    const auto range = byEdge.equal_range(edge.TShape().get());
    for (auto it = range.first; it != range.second; ++it) {
      AheadProjection& p = work->projections[it->second];
      if (p.taken || !(p.in == in)) continue;
      pool->Wait(it->second);
      if (!p.usable) continue;
      p.taken = true;
      return &p;
    }
    return nullptr;
  }

  // Drops the projections no thread has started (the walk takes none after this) and waits for those
  // running.
  void Finish() {
    if (pool) pool->Finish();
  }
};

// The threads the projections ahead run on, the caller's included, and the fewest faces whose
// projections are worth starting helpers for. Each projection onto a B-surface inverts every sample
// of its curve on the surface and costs as much as the walk through many faces: a solid with a few
// faces on B-surfaces has its walk waiting on them with four threads, so they get up to eight. The
// checks made ahead are cheap beside that and keep to four (kMostCheckThreads).
constexpr int kMostAheadThreads = 8;
constexpr int kMostCheckThreads = 4;
std::atomic<int> g_aheadThreads{kMostAheadThreads};
constexpr std::size_t kAheadFaces = 2;

// One projection made ahead, on the analysis of the thread it runs on.
void Project(AheadProjection& p, SurfaceAnalysisCache& analysis) {
  std::string fault;
  try {
    RunWithFaultGuard(
        [&] {
          const Handle(ShapeAnalysis_Surface)& on = analysis.For(p.in.surface, p.in.where);
          Handle(Geom_Curve) c3d = p.in.curve;
          if (!p.in.curveAt.IsIdentity())
            c3d = Handle(Geom_Curve)::DownCast(p.in.curve->Transformed(p.in.curveAt.Transformation()));
          const Handle(ShapeConstruct_ProjectCurveOnSurface) projector = new ShapeConstruct_ProjectCurveOnSurface;
          projector->Init(on, p.in.precision);
          Handle(Geom2d_Curve) c2d;
          projector->Perform(c3d, p.in.first, p.in.last, c2d, p.in.tolFirst, p.in.tolLast);
          p.pcurve = c2d;
          p.usable = !c2d.IsNull() && !projector->Status(ShapeExtend_DONE3);
        },
        fault);
  } catch (...) {
    p.usable = false;
  }
  if (!fault.empty()) {
    // A fault abandons the analysis mid-way: the thread's next projection starts on a fresh one.
    p.usable = false;
    analysis.analysis.Nullify();
  }
}

// Starts projecting ahead, side by side, the p-curves AddMissingPCurves would add to the edges of
// `shape`'s faces on surfaces other than the elementary ones (where a projection is an approximation,
// long beside the closed forms of the elementary surfaces) as the shape is now. Each edge is a job of
// its own, so that the threads share out a face with many edges; a thread's jobs on one surface in a
// row share its analysis, and each projection has a fresh projector, as AddMissingPCurves projects
// them. The edges' and faces' geometry is only read (what B-splines compute on first demand is
// computed beforehand), and no edge is changed: the p-curves are put on the edges by the walk in turn.
// Nothing is projected when fewer than two faces need it.
AheadProjections ProjectAhead(const TopoDS_Shape& shape, double precision) {
  AheadProjections ahead;
  const int threads = std::clamp(g_aheadThreads.load(), 1, kMostAheadThreads);
  if (threads < 2) return ahead;
  std::vector<AheadProjection> projections;
  std::size_t faces = 0;  // the faces with projections to make
  TopTools_MapOfShape seen;
  ShapeAnalysis_Edge edges;
  for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next()) {
    const TopoDS_Face& face = TopoDS::Face(fx.Current());
    if (!seen.Add(face)) continue;
    TopLoc_Location where;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, where);
    if (surface.IsNull() || surface->IsKind(STANDARD_TYPE(Geom_ElementarySurface))) continue;
    const std::size_t begin = projections.size();
    std::unordered_set<const TopoDS_TShape*> met;
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
      if (BRep_Tool::Degenerated(edge) || edges.HasPCurve(edge, face) || !met.insert(edge.TShape().get()).second)
        continue;
      AheadProjection p;
      p.edge = edge.TShape().get();
      p.in = ProjectionInputs::Of(edge, surface, where, precision);
      if (p.in.curve.IsNull()) continue;
      projections.push_back(std::move(p));
    }
    if (projections.size() > begin) ++faces;
  }
  if (faces < kAheadFaces) return ahead;
  for (const AheadProjection& p : projections) bridge::ComputeKept(p.in.curve);
  for (std::size_t i = 0; i < projections.size(); ++i)
    if (i == 0 || projections[i].in.surface != projections[i - 1].in.surface)
      bridge::ComputeKept(projections[i].in.surface);
  ahead.work = std::make_shared<AheadProjections::Work>();
  ahead.work->projections = std::move(projections);
  ahead.work->analyses.resize(static_cast<std::size_t>(threads));
  const std::size_t count = ahead.work->projections.size();
  for (std::size_t i = 0; i < count; ++i) ahead.byEdge.emplace(ahead.work->projections[i].edge, i);
  ahead.pool = std::make_unique<JobPool>(static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads), count)) - 1);
  // A fresh pool numbers its jobs as they are added: job i is projection i.
  for (std::size_t i = 0; i < count; ++i)
    ahead.pool->Add([work = ahead.work, i](int thread) {
      Project(work->projections[i], work->analyses[static_cast<std::size_t>(thread)]);
    });
  return ahead;
}

// Gives every edge of a curved face its p-curve where the file brought none, by the projection the
// full healing makes, and returns those edges. Edges of planes are left to the on-demand projection.
// The projections share one analysis of the face's surface, which keeps what it learns of the
// surface (the grid its point projection starts from, its closures and singularities) from one edge
// to the next; each edge has a projector of its own, which starts, as alone, with no points kept.
// A projection made ahead from what the edge's projection works from now is taken as it is.
std::vector<TopoDS_Edge> AddMissingPCurves(const TopoDS_Face& face, double precision, AheadProjections* ahead) {
  std::vector<TopoDS_Edge> added;
  TopLoc_Location where;
  const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, where);
  if (surface->IsKind(STANDARD_TYPE(Geom_Plane))) return added;
  ShapeAnalysis_Edge edges;
  Handle(ShapeAnalysis_Surface) analysis;
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
    if (BRep_Tool::Degenerated(edge) || edges.HasPCurve(edge, face)) continue;
    if (ahead && !ahead->Empty()) {
      if (const AheadProjection* p = ahead->Take(edge, ProjectionInputs::Of(edge, surface, where, precision))) {
        // What OCCT's fix does with the projection it makes, its curve left as it was.
        BRep_Builder().UpdateEdge(edge, p->pcurve, surface, where, 0.);
        added.push_back(edge);
        ++ahead->taken;
        continue;
      }
    }
    if (analysis.IsNull()) {
      Handle(Geom_Surface) placed = surface;
      if (!where.IsIdentity()) placed = Handle(Geom_Surface)::DownCast(surface->Transformed(where.Transformation()));
      analysis = new ShapeAnalysis_Surface(placed);
    }
    ShapeFix_Edge().FixAddPCurve(edge, face, Standard_False, analysis, precision);
    added.push_back(edge);
  }
  return added;
}

// Takes back the p-curves AddMissingPCurves gave the face's edges: a face to mend is mended from the
// state the file gave it, where the full healing projects each edge knowing its neighbours in the
// wire (a lone projection can go wrong where an edge runs through a pole of the surface).
void DropAddedPCurves(const TopoDS_Face& face, const std::vector<TopoDS_Edge>& added) {
  BRep_Builder builder;
  for (const TopoDS_Edge& edge : added) builder.UpdateEdge(edge, Handle(Geom2d_Curve)(), face, 0.0);
}

// The signed area the wire encloses in the face's parameter plane (positive when it runs round
// anticlockwise): the sum over its edges, each the way the wire runs it, of the integral of
// (u dv - v du) / 2 along the edge's p-curve, taken over chords of samples. The sum needs no order
// of the edges, only a closed wire. `scale` gets the sum of the terms' sizes, against which an area
// is told from none.
double WireArea2d(const TopoDS_Wire& wire, const TopoDS_Face& face, double& scale) {
  constexpr int kSamples = 8;
  double area = 0;
  scale = 0;
  for (TopoDS_Iterator it(wire); it.More(); it.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(it.Value());
    double a = 0, b = 0;
    const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, a, b);
    if (pcurve.IsNull()) continue;
    if (edge.Orientation() == TopAbs_REVERSED) std::swap(a, b);
    gp_Pnt2d last = pcurve->Value(a);
    for (int i = 1; i <= kSamples; ++i) {
      const gp_Pnt2d p = pcurve->Value(a + (b - a) * i / kSamples);
      const double term = last.X() * p.Y() - p.X() * last.Y();
      area += term;
      scale += std::fabs(term);
      last = p;
    }
  }
  scale /= 2;
  return area / 2;
}

// Whether the face's wires run as a bounded face's do: one round its outside anticlockwise, every
// other one (a hole) clockwise, none enclosing no area (a seam whose two p-curves are swapped runs
// the wire back over itself).
bool WiresRunRight(const TopoDS_Face& face) {
  const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
  int outer = 0;
  for (TopoDS_Iterator it(forward); it.More(); it.Next()) {
    double scale = 0;
    const double area = WireArea2d(TopoDS::Wire(it.Value()), forward, scale);
    if (std::fabs(area) <= 1e-6 * scale) return false;
    if (area > 0) ++outer;
  }
  return outer == 1;
}

// Whether the checks find the face needing a mend of its own: a wire out of order, open, with gaps
// (in space or on the surface), small or crossing edges, a lacking or missing degenerated edge; no
// wire at all; a face wrapping round its surface without a seam; or wires running the wrong way.
// The wires are analysed on the face turned forward, as OCCT's face fix takes them: on a reversed
// face OCCT's wire analysis reads a seam's two p-curves the other way round, so that a seam whose
// p-curves are swapped (the wire then jumps a period on the surface at each end of the seam) passes
// and a sound one fails.
bool FaceNeedsMend(const TopoDS_Face& face, double precision) {
  const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
  int wires = 0;
  bool seam = false;
  for (TopoDS_Iterator it(forward); it.More(); it.Next()) {
    if (it.Value().ShapeType() != TopAbs_WIRE) return true;
    ++wires;
    ShapeAnalysis_Wire wire(TopoDS::Wire(it.Value()), forward, precision);
    if (wire.CheckOrder() || wire.CheckConnected() || wire.CheckSmall(precision) || wire.CheckDegenerated() ||
        wire.CheckClosed() || wire.CheckLacking() || wire.CheckGaps2d() || wire.CheckSelfIntersection())
      return true;
    for (TopExp_Explorer ex(it.Value(), TopAbs_EDGE); ex.More() && !seam; ex.Next())
      seam = BRep_Tool::IsClosed(TopoDS::Edge(ex.Current()), face);
  }
  if (wires == 0) return true;
  if (!seam && WrapsWithoutSeam(face)) return true;
  return !WiresRunRight(face);
}

// The checks of FaceNeedsMend made ahead, side by side, for the faces of `shape` in the order the walk
// of HealLightly meets them (each once), where no face misses a p-curve that AddMissingPCurves would
// add: the walk then changes nothing before its first mend, and the check of each face up to there is
// a function of the shape as it is now. Each answer is 1 or 0, or -1 where the check ran into an
// exception or a fault (the walk checks that face in turn); none where the faces are too few to share
// out, a p-curve is missing or a face lies on a surface other than an elementary one, a B-spline or a
// Bezier surface. The checks only read the shape: what B-splines compute on first demand is computed
// beforehand, and each check makes its own analyses of the face's wires and surface.
constexpr std::size_t kFacesCheckedAhead = 8;

std::vector<int> CheckFacesAhead(const TopoDS_Shape& shape, double precision) {
  const int threads = std::clamp(g_aheadThreads.load(), 1, kMostCheckThreads);
  if (threads < 2) return {};
  std::vector<TopoDS_Face> faces;
  TopTools_MapOfShape seen;
  ShapeAnalysis_Edge edges;
  for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next()) {
    const TopoDS_Face& face = TopoDS::Face(fx.Current());
    if (!seen.Add(face)) continue;
    faces.push_back(face);
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face);
    // Surfaces whose evaluation keeps nothing once a B-spline's derivative bound is computed: on
    // others (swept, offset, trimmed surfaces) the checks stay in the walk.
    if (surface.IsNull() || !(surface->IsKind(STANDARD_TYPE(Geom_ElementarySurface)) ||
                              surface->IsKind(STANDARD_TYPE(Geom_BSplineSurface)) ||
                              surface->IsKind(STANDARD_TYPE(Geom_BezierSurface))))
      return {};
    if (surface->IsKind(STANDARD_TYPE(Geom_Plane))) continue;
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
      if (!BRep_Tool::Degenerated(edge) && !edges.HasPCurve(edge, face)) return {};
    }
  }
  if (faces.size() < kFacesCheckedAhead) return {};
  for (const TopoDS_Face& face : faces) {
    bridge::ComputeKept(BRep_Tool::Surface(face));
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
      double first = 0, last = 0;
      if (const Handle(Geom_Curve) c = BRep_Tool::Curve(edge, first, last); !c.IsNull()) bridge::ComputeKept(c);
      for (const TopoDS_Edge& e : {edge, TopoDS::Edge(edge.Reversed())})
        if (const Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(e, face, first, last); !pc.IsNull())
          bridge::ComputeKept(pc);
    }
  }
  std::vector<int> needs(faces.size(), -1);
  JobPool pool(static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads), faces.size())) - 1);
  std::vector<std::size_t> ids;
  ids.reserve(faces.size());
  for (std::size_t k = 0; k < faces.size(); ++k)
    ids.push_back(pool.Add([&faces, &needs, k, precision](int) {
      std::string fault;
      try {
        int need = -1;
        if (RunWithFaultGuard([&] { need = FaceNeedsMend(faces[k], precision) ? 1 : 0; }, fault)) needs[k] = need;
      } catch (...) {
        // Checked in turn, where it throws again.
      }
    }));
  for (std::size_t id : ids) pool.Wait(id);
  pool.Finish();
  return needs;
}

// Mends one face as the full healing would, its replacement recorded in `context`.
void MendFace(const TopoDS_Face& face, double precision, double max_tolerance,
              const Handle(ShapeBuild_ReShape)& context) {
  Handle(ShapeFix_Face) fix = new ShapeFix_Face;
  fix->SetContext(context);
  fix->SetPrecision(precision);
  fix->SetMinTolerance(kMinTolerance);
  fix->SetMaxTolerance(max_tolerance);
  const Handle(ShapeFix_Wire)& wire = fix->FixWireTool();
  wire->ModifyTopologyMode() = Standard_False;
  wire->ModifyGeometryMode() = Standard_True;
  wire->ClosedWireMode() = Standard_True;
  wire->PreferencePCurveMode() = Standard_True;
  wire->FixSameParameterMode() = 0;
  wire->FixTailMode() = 0;
  fix->Init(face);
  fix->Perform();
}

// Whether every shell of `shape` is closed, manifold (no edge on more than two faces) and uses each
// edge once each way.
bool ShellsSound(const TopoDS_Shape& shape) {
  for (TopExp_Explorer sx(shape, TopAbs_SHELL); sx.More(); sx.Next()) {
    ShapeAnalysis_Shell check;
    if (check.CheckOrientedShells(sx.Current(), Standard_True) || check.HasFreeEdges()) return false;
    TopTools_IndexedDataMapOfShapeListOfShape faces_of;
    TopExp::MapShapesAndUniqueAncestors(sx.Current(), TopAbs_EDGE, TopAbs_FACE, faces_of);
    for (int i = 1; i <= faces_of.Extent(); ++i)
      if (faces_of(i).Extent() > 2) return false;
  }
  return true;
}

// The normal of the face at (u, v), the way the face is turned; false where the surface has none.
bool FaceNormalAt(const TopoDS_Face& face, double u, double v, gp_Dir& normal) {
  gp_Pnt p;
  gp_Vec du, dv;
  BRep_Tool::Surface(face)->D1(u, v, p, du, dv);
  gp_Vec n = du.Crossed(dv);
  if (n.Magnitude() <= gp::Resolution()) return false;
  n.Normalize();
  normal.SetXYZ(n.XYZ());
  if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
  return true;
}

// Whether the box a face's geometry gives (without triangulation) is sure to hold every point of the
// face: exact for the elementary surfaces, the poles' hull for B-spline and Bezier ones. The boxes
// of other surfaces come from samples and may miss a bulge.
bool BoxHoldsFace(GeomAbs_SurfaceType type) {
  switch (type) {
    case GeomAbs_Plane:
    case GeomAbs_Cylinder:
    case GeomAbs_Cone:
    case GeomAbs_Sphere:
    case GeomAbs_Torus:
    case GeomAbs_BezierSurface:
    case GeomAbs_BSplineSurface:
      return true;
    default:
      return false;
  }
}

// Whether the solid's shell bounds the infinite side (the solid is inside out), decided as OCCT's
// classification of the point at infinity decides it: from a point inside each face in turn (up to
// ten rounds, the points drawn by the same generator) a line runs against the face's normal, and the
// nearest crossing with the shell tells, by its transition, on which side the start lies. The
// classification builds a face intersector for every face of the solid up front; here a face meets
// a line only where its box does, so the intersectors are built only for the faces a line may
// cross, and the faces that cannot are passed over as the intersection would pass them (no points).
bool InsideOut(const TopoDS_Solid& solid) {
  std::vector<TopoDS_Face> faces;
  for (TopExp_Explorer sx(solid, TopAbs_SHELL); sx.More(); sx.Next())
    for (TopExp_Explorer fx(sx.Current(), TopAbs_FACE); fx.More(); fx.Next()) faces.push_back(TopoDS::Face(fx.Current()));
  if (faces.empty()) return true;  // a solid without faces is the whole space
  // A face that comes twice is intersected as its last occurrence in the solid.
  TopTools_DataMapOfShapeInteger last;
  for (TopExp_Explorer fx(solid, TopAbs_FACE); fx.More(); fx.Next()) last.Bind(fx.Current(), 0);
  std::vector<TopoDS_Face> keyed;
  for (TopExp_Explorer fx(solid, TopAbs_FACE); fx.More(); fx.Next()) {
    last.ChangeFind(fx.Current()) = static_cast<int>(keyed.size());
    keyed.push_back(TopoDS::Face(fx.Current()));
  }
  struct Crossing {
    bool boxed = false;  // whether `box` holds the face
    Bnd_Box box;
    std::unique_ptr<IntCurvesFace_Intersector> intersector;
  };
  std::vector<Crossing> crossings(keyed.size());
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    Crossing& c = crossings[i];
    if (!BoxHoldsFace(BRepAdaptor_Surface(keyed[i], Standard_False).GetType())) continue;
    BRepBndLib::Add(keyed[i], c.box, Standard_False);
    if (c.box.IsVoid() || c.box.IsOpen()) continue;
    c.box.Enlarge(1e-5 + 1e-6 * std::sqrt(c.box.SquareExtent()));
    c.boxed = true;
  }
  math_BullardGenerator random;
  for (int round = 0; round < 10; ++round) {
    for (const TopoDS_Face& face : faces) {
      double param = 0.1 + 0.8 * random.NextReal(), u = 0, v = 0;
      gp_Pnt point;
      gp_Dir normal;
      if (!BRepClass3d_SolidExplorer::FindAPointInTheFace(face, point, u, v, param) ||
          !FaceNormalAt(face, u, v, normal))
        continue;
      const gp_Lin line(point, -normal);
      double parmin = RealLast();
      TopAbs_State state = TopAbs_OUT;
      IntCurveSurface_TransitionOnCurve transition = IntCurveSurface_Tangent;
      for (const TopoDS_Face& other : faces) {
        Crossing& c = crossings[static_cast<std::size_t>(last.Find(other))];
        if (c.boxed && c.box.IsOut(line)) continue;
        if (!c.intersector)
          c.intersector = std::make_unique<IntCurvesFace_Intersector>(keyed[static_cast<std::size_t>(last.Find(other))],
                                                                      Precision::Confusion(), Standard_True,
                                                                      Standard_False);
        IntCurvesFace_Intersector& x = *c.intersector;
        x.Perform(line, -RealLast(), parmin);
        if (!x.IsDone() || x.NbPnt() == 0) continue;
        int nearest = 1;
        for (int i = 2; i <= x.NbPnt(); ++i)
          if (x.WParameter(i) < x.WParameter(nearest)) nearest = i;
        parmin = x.WParameter(nearest);
        state = x.State(nearest);
        transition = x.Transition(nearest);
      }
      if (state == TopAbs_IN) {
        if (transition == IntCurveSurface_Out) return true;
        if (transition == IntCurveSurface_In) return false;
      }
    }
  }
  return false;
}

// The solid with its shell turned outwards (the finite side inside).
TopoDS_Shape OutwardSolid(const TopoDS_Solid& solid) {
  if (!InsideOut(solid)) return solid;
  TopoDS_Solid turned;
  BRep_Builder builder;
  builder.MakeSolid(turned);
  for (TopoDS_Iterator it(solid); it.More(); it.Next()) builder.Add(turned, it.Value().Reversed());
  return turned;
}

// OCCT's same-parameter fix of every edge of `shape` (ShapeFix::SameParameter, not enforced; the
// precision it is given does not reach the edge fixes, which work to each edge's tolerance), without
// its repeats. The fix runs through the edges as the shape's explorer meets them,
// once on each face of an edge at each meeting, and so meets each edge of a shell twice. The second
// meeting of an edge that was same-parameter at the first only measures again the deviations the
// first measured on unchanged curves, against tolerances that have only grown since: it changes
// nothing and is left out. An edge made same-parameter at its first meeting may have been given new
// p-curves there, measured on its first face only after the second face's fix: the first face's fix
// runs again, as before. Then, as OCCT's fix does, the tolerances of the edges of plane faces are
// widened to the distance between each edge's curve and its p-curve. False when the range is broken off.
bool FixSameParameter(const TopoDS_Shape& shape, const Message_ProgressRange& range) {
  TopTools_IndexedDataMapOfShapeListOfShape faces_of;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, faces_of);
  BRep_Builder builder;
  const Handle(ShapeFix_Edge) fix = new ShapeFix_Edge;
  // For each edge met: whether it was same-parameter at its first meeting.
  TopTools_DataMapOfShapeInteger met;
  for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next()) {
    if (range.UserBreak()) return false;
    const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
    const TopTools_ListOfShape* faces = faces_of.Seek(edge);
    if (const int* first = met.Seek(edge)) {
      if (*first == 0 && faces && !faces->IsEmpty()) fix->FixSameParameter(edge, TopoDS::Face(faces->First()));
    } else {
      met.Bind(edge, BRep_Tool::SameParameter(edge) ? 1 : 0);
      if (faces && !faces->IsEmpty())
        for (TopTools_ListIteratorOfListOfShape it(*faces); it.More(); it.Next())
          fix->FixSameParameter(edge, TopoDS::Face(it.Value()));
      else
        fix->FixSameParameter(edge);
    }
    if (!BRep_Tool::SameParameter(edge)) {
      builder.SameRange(edge, Standard_False);
      builder.SameParameter(edge, Standard_False);
    }
  }
  for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next()) {
    if (range.UserBreak()) return false;
    const TopoDS_Face& face = TopoDS::Face(fx.Current());
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(surface);
    if (plane.IsNull()) {
      const Handle(Geom_RectangularTrimmedSurface) trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface);
      if (!trimmed.IsNull()) plane = Handle(Geom_Plane)::DownCast(trimmed->BasisSurface());
      if (plane.IsNull()) continue;
    }
    const Handle(GeomAdaptor_Surface) on = new GeomAdaptor_Surface(plane);
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
      double f = 0, l = 0;
      const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, f, l);
      if (curve.IsNull()) continue;
      const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, f, l);
      if (pcurve.IsNull()) continue;
      const Handle(Geom2dAdaptor_Curve) along = new Geom2dAdaptor_Curve(pcurve, f, l);
      const Adaptor3d_CurveOnSurface projected(along, on);
      const double tol0 = BRep_Tool::Tolerance(edge);
      double tol2 = tol0 * tol0;
      bool changed = false;
      constexpr int kControl = 23;
      for (int i = 0; i < kControl; ++i) {
        const double par = (f * (kControl - 1 - i) + l * i) / (kControl - 1);
        const double dist = curve->Value(par).SquareDistance(projected.Value(par));
        if (tol2 < dist) {
          tol2 = dist;
          changed = true;
        }
      }
      if (!changed) continue;
      const double tol = 1.00005 * std::sqrt(tol2);
      if (tol < tol0) continue;
      builder.UpdateEdge(edge, tol);
      for (TopoDS_Iterator it(edge); it.More(); it.Next()) builder.UpdateVertex(TopoDS::Vertex(it.Value()), tol);
    }
  }
  return true;
}

// The shape is a solid or a compound of solids, each of one shell: what the light healing covers.
bool OneShellSolids(const TopoDS_Shape& shape) {
  if (shape.ShapeType() == TopAbs_SOLID) {
    int shells = 0;
    for (TopoDS_Iterator it(shape); it.More(); it.Next()) {
      if (it.Value().ShapeType() != TopAbs_SHELL) return false;
      ++shells;
    }
    return shells == 1;
  }
  if (shape.ShapeType() != TopAbs_COMPOUND) return false;
  int solids = 0;
  for (TopoDS_Iterator it(shape); it.More(); it.Next()) {
    if (it.Value().ShapeType() != TopAbs_SOLID || !OneShellSolids(it.Value())) return false;
    ++solids;
  }
  return solids > 0;
}

// Whether the next light healing on this thread records its replacements, and of which faces when
// not of the whole shape (see HealingRecord).
thread_local bool t_recordWanted = true;
thread_local const std::vector<TopoDS_Shape>* t_recordFaces = nullptr;

// What a record of the replacements starts from: the shape, or a compound of the faces the record
// is asked for (the record maps each of them and their sub-shapes as it would from the shape).
TopoDS_Shape RecordRoot(const TopoDS_Shape& shape, const std::vector<TopoDS_Shape>* faces) {
  if (!faces) return shape;
  TopoDS_Compound root;
  BRep_Builder builder;
  builder.MakeCompound(root);
  for (const TopoDS_Shape& face : *faces) builder.Add(root, face);
  return root;
}

// The STEP reader's parameters (among them the full healing's resources and sequence), set once in
// the process; OCCT's reader sets them as it is made.
void InitReaderParameters() {
  static std::once_flag once;
  std::call_once(once, [] { STEPControl_Controller::Init(); });
}

// The reader's shape processing: the light healing, or the full one where that does not do (or where
// the full one is asked for), both run on the shape with its plane p-curves stored.
class StoredPlanePCurvesContainer : public XSAlgo_AlgoContainer {
 public:
  StoredPlanePCurvesContainer(StepHealingRoad road, KeptPlanePCurves* kept)
      : road_(road), kept_(kept), keeper_(std::this_thread::get_id()) {}

  TopoDS_Shape ProcessShape(const TopoDS_Shape& shape, const Standard_Real precision, const Standard_Real maxTolerance,
                            const Standard_CString resources, const Standard_CString sequence,
                            Handle(Standard_Transient)& info, const Message_ProgressRange& range,
                            const Standard_Boolean nonManifold) const override {
    const bool recordWanted = t_recordWanted;
    const std::vector<TopoDS_Shape>* const recordFaces = t_recordFaces;
    t_recordWanted = true;
    t_recordFaces = nullptr;
    if (const char* h = std::getenv("KIVU_STEP_HEALING"); shape.IsNull() || (h && std::string(h) == "0")) return shape;
    // Only the caller that asked for the p-curves kept has them kept; a transfer on another thread
    // meeting this processing drops its own, as by default.
    KeptPlanePCurves* const kept = std::this_thread::get_id() == keeper_ ? kept_ : nullptr;
    StoredPCurves stored;
    stored.withSources = kept != nullptr;
    StorePlanePCurves(shape, range, stored);
    TopoDS_Shape result;
    bool light = false;
    if (road_ == StepHealingRoad::light && !nonManifold) {
      Handle(ShapeProcess_ShapeContext) history;
      if (recordWanted) {
        history = new ShapeProcess_ShapeContext(RecordRoot(shape, recordFaces), resources);
        history->SetDetalisation(TopAbs_EDGE);
      }
      try {
        light = HealLightly(shape, precision, maxTolerance, range, history, result).done;
      } catch (const Standard_Failure&) {
        // The full healing below takes the shape.
      }
      if (light) info = history;
    }
    if (!light) {
      // The full healing takes its resources and sequence from the reader's parameters.
      InitReaderParameters();
      result = XSAlgo_AlgoContainer::ProcessShape(shape, precision, maxTolerance, resources, sequence, info, range,
                                                  nonManifold);
    }
    if (kept) {
      // The p-curves stay on both shapes until the caller drops them.
      KeptPlanePCurves::Store& keep = *kept->store;
      keep.stored.curves.insert(keep.stored.curves.end(), stored.curves.begin(), stored.curves.end());
      keep.stored.addresses.insert(stored.addresses.begin(), stored.addresses.end());
      keep.stored.sources.merge(stored.sources);
      keep.shapes.push_back(result);
      if (!result.IsSame(shape)) keep.shapes.push_back(shape);
      return result;
    }
    if (result.IsSame(shape))
      DropStoredPCurves({result}, stored);
    else
      DropStoredPCurves({result, shape}, stored);
    return result;
  }

 private:
  StepHealingRoad road_;
  KeptPlanePCurves* kept_;
  std::thread::id keeper_;
};

}  // namespace

KeptPlanePCurves::KeptPlanePCurves() : store(std::make_unique<Store>()) { store->stored.withSources = true; }
KeptPlanePCurves::~KeptPlanePCurves() = default;

bool KeptPlanePCurves::IsKept(const Handle(Geom2d_Curve)& pcurve) const {
  return !pcurve.IsNull() && store->stored.addresses.count(pcurve.get()) != 0;
}

bool KeptPlanePCurves::IsProjectionNow(const Handle(Geom2d_Curve)& pcurve, const TopoDS_Edge& edge,
                                       const TopoDS_Face& face) const {
  if (pcurve.IsNull()) return false;
  const auto source = store->stored.sources.find(pcurve.get());
  return source != store->stored.sources.end() && source->second == ProjectionSource::Of(edge, face);
}

void KeptPlanePCurves::DropFrom(const TopoDS_Edge& edge) const {
  if (!store->stored.addresses.empty()) DropStoredPCurvesFrom(edge, store->stored);
}

HealingRecord::HealingRecord(bool wanted) : before_(t_recordWanted), beforeFaces_(t_recordFaces) {
  t_recordWanted = wanted;
  t_recordFaces = nullptr;
}
HealingRecord::HealingRecord(const std::vector<TopoDS_Shape>& faces)
    : before_(t_recordWanted), beforeFaces_(t_recordFaces) {
  t_recordWanted = !faces.empty();
  t_recordFaces = faces.empty() ? nullptr : &faces;
}
HealingRecord::~HealingRecord() {
  t_recordWanted = before_;
  t_recordFaces = beforeFaces_;
}

void DropKeptPCurves(KeptPlanePCurves& kept) {
  KeptPlanePCurves::Store& keep = *kept.store;
  DropStoredPCurves(keep.shapes, keep.stored);
  keep.shapes.clear();
}

// Whether the replacements recorded in `context` touch nothing below the faces of `shape` but the
// faces recorded themselves: no wire, edge or vertex of a face not recorded is recorded, and none of
// the sub-shapes of a recorded face's replacement is. The edges and vertices of the faces mended,
// `mended`, are looked at first: where the mends replaced one, it is mostly one that a neighbouring
// face shares, and the answer is taken (false) without a look at every face.
bool NothingReplacedBelowFaces(const TopoDS_Shape& shape, const std::vector<TopoDS_Face>& mended,
                               const Handle(ShapeBuild_ReShape)& context) {
  for (const TopoDS_Face& face : mended)
    for (const TopAbs_ShapeEnum type : {TopAbs_EDGE, TopAbs_VERTEX})
      for (TopExp_Explorer ex(face, type); ex.More(); ex.Next())
        if (context->IsRecorded(ex.Current())) return false;
  TopTools_MapOfShape seen;
  for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next()) {
    if (!seen.Add(fx.Current())) continue;
    const TopoDS_Shape face = context->IsRecorded(fx.Current()) ? context->Value(fx.Current()) : fx.Current();
    if (face.IsNull()) continue;
    for (const TopAbs_ShapeEnum type : {TopAbs_WIRE, TopAbs_EDGE, TopAbs_VERTEX})
      for (TopExp_Explorer ex(face, type); ex.More(); ex.Next())
        if (context->IsRecorded(ex.Current())) return false;
  }
  return true;
}

// The shape with the mended faces put in: where nothing below the faces was replaced but the faces
// themselves, the re-shape need not look inside the faces (which it copies and compares one by one).
TopoDS_Shape ApplyMends(const TopoDS_Shape& shape, const std::vector<TopoDS_Face>& mended,
                        const Handle(ShapeBuild_ReShape)& context) {
  return NothingReplacedBelowFaces(shape, mended, context) ? context->Apply(shape, TopAbs_FACE)
                                                           : context->Apply(shape);
}

LightHealing HealLightly(const TopoDS_Shape& shape, double precision, double max_tolerance,
                         const Message_ProgressRange& range, const Handle(ShapeProcess_ShapeContext)& history,
                         TopoDS_Shape& result) {
  LightHealing did;
  if (shape.IsNull() || !OneShellSolids(shape)) return did;

  const Handle(ShapeBuild_ReShape) context = new ShapeBuild_ReShape;
  AheadProjections ahead = ProjectAhead(shape, precision);
  // The checks made ahead hold for the faces up to the first mend.
  const std::vector<int> checked = ahead.Empty() ? CheckFacesAhead(shape, precision) : std::vector<int>();
  std::size_t walked = 0;
  TopTools_MapOfShape seen;
  std::vector<TopoDS_Face> mended;
  for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next()) {
    if (range.UserBreak()) return LightHealing{};
    const TopoDS_Face& face = TopoDS::Face(fx.Current());
    if (!seen.Add(face)) continue;
    const std::size_t k = walked++;
    const std::vector<TopoDS_Edge> added = AddMissingPCurves(face, precision, &ahead);
    const bool ahead_check = mended.empty() && k < checked.size() && checked[k] >= 0;
    if (ahead_check) ++did.faces_checked_ahead;
    const bool needs = ahead_check ? checked[k] == 1 : FaceNeedsMend(face, precision);
    if (!needs) {
      did.pcurves_added += static_cast<int>(added.size());
      continue;
    }
    DropAddedPCurves(face, added);
    MendFace(face, precision, max_tolerance, context);
    mended.push_back(face);
    ++did.faces_mended;
  }
  TopoDS_Shape healed = did.faces_mended ? ApplyMends(shape, mended, context) : shape;
  // A p-curve taken back from a mended face is gone from the faces that share its edge and its
  // surface (the halves of a split cylinder): they get it again.
  if (did.faces_mended) {
    TopTools_MapOfShape again;
    for (TopExp_Explorer fx(healed, TopAbs_FACE); fx.More(); fx.Next())
      if (again.Add(fx.Current()))
        did.pcurves_added += static_cast<int>(AddMissingPCurves(TopoDS::Face(fx.Current()), precision, &ahead).size());
  }
  ahead.Finish();
  if (!ShellsSound(healed)) return LightHealing{};

  for (TopExp_Explorer sx(healed, TopAbs_SOLID); sx.More(); sx.Next()) {
    const TopoDS_Solid& solid = TopoDS::Solid(sx.Current());
    const TopoDS_Shape outward = OutwardSolid(solid);
    if (outward.IsEqual(solid)) continue;
    context->Replace(solid, outward);
    ++did.solids_turned;
  }
  did.pcurves_ahead = ahead.taken;
  if (did.solids_turned) healed = context->Apply(healed);
  if (range.UserBreak()) return LightHealing{};
  FixSameParameter(healed, range);
  if (range.UserBreak()) return LightHealing{};
  if (!history.IsNull() && (did.faces_mended || did.solids_turned)) history->RecordModification(context);
  result = healed;
  did.done = true;
  return did;
}

int SetLightHealingThreads(int threads) { return g_aheadThreads.exchange(std::clamp(threads, 1, kMostAheadThreads)); }

Handle(XSAlgo_AlgoContainer) StorePlanePCurvesWhileHealing(StepHealingRoad road, KeptPlanePCurves* kept) {
  const Handle(XSAlgo_AlgoContainer) previous = XSAlgo::AlgoContainer();
  XSAlgo::SetAlgoContainer(new StoredPlanePCurvesContainer(road, kept));
  return previous;
}

void RestoreHealing(const Handle(XSAlgo_AlgoContainer)& previous) { XSAlgo::SetAlgoContainer(previous); }

}  // namespace kivu::pk::xt
