// The steps of the conversion of a body of the store into an OCCT shape (ToShape.cpp): the surfaces
// made ready and each face planned (its loops traced in the surface's parameter plane, a seam asked
// for where loops wind round a closed surface), the edges made with the splits the seams need, the
// p-curves projected, and each face built from its plan. The exporter holds what the steps hand one
// another. Internal to the bridge: includes OCCT headers.
#pragma once

#include <algorithm>
#include <functional>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "pk/bridge/Bridge.h"
#include "pk/bridge/BridgeUtil.h"
#include "pk/bridge/ConversionTally.h"
#include "pk/bridge/PCurveCache.h"
#include "pk/bridge/ShapePasses.h"
#include "pk/bridge/SurfacePoints.h"
#include "pk/geometry/OcctCache.h"
#include "pk/ops/Budget.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/store/PartOps.h"

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_TShape.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>

namespace kivu::pk::bridge::to_shape {

using geom::Vec3;

// Runs `work` (which takes jobs until none is left) on the calling thread and on as many helper threads
// as `threads` allows beyond it, no more than there are jobs beyond the first nor than the machine has
// cores; a helper that cannot be started leaves its share to the others.
template <class Work>
void ShareAmongThreads(Work& work, unsigned threads, size_t jobs) {
  std::vector<std::thread> helpers;
  const unsigned wanted = std::min<unsigned>(threads, std::max(1u, std::thread::hardware_concurrency()));
  const size_t extra = std::min<size_t>(wanted - 1, jobs - 1);
  try {
    for (size_t t = 0; t < extra; ++t) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads share the jobs.
  }
  work();
  for (std::thread& t : helpers) t.join();
}

// An OCCT surface with what the layout needs to know about its parameter plane.
struct OccSurface {
  Handle(Geom_Surface) surf;
  // The projection of points onto the surface (ShapeAnalysis_Surface's, made when first asked for:
  // the layout of most faces, planes above all, never asks, and making one sets up OCCT's whole
  // point-on-surface extremum), with the answers kept from this and earlier conversions. Reset
  // whenever `surf` is replaced or changed. The elementary surfaces are projected in closed form
  // instead, as that projection does on them.
  mutable SurfacePoints points;
  ShapeAnalysis_Surface& Analysis() const { return points.Analysis(); }
  ElementaryUV elementary;
  void SetSurface(const Handle(Geom_Surface)& s) {
    surf = s;
    elementary = ElementaryUV(s);
    points.Reset(s);
  }
  // The parameters of a point near the surface: ShapeAnalysis_Surface's ValueOfUV and NextValueOfUV.
  gp_Pnt2d ValueOfUV(const gp_Pnt& p, double precision) const {
    return elementary.valid() ? elementary(p) : points.ValueOfUV(p, precision);
  }
  gp_Pnt2d NextValueOfUV(const gp_Pnt2d& prev, const gp_Pnt& p, double precision) const {
    return elementary.valid() ? elementary(p) : points.NextValueOfUV(prev, p, precision);
  }
  bool closed[2] = {false, false};
  double period[2] = {0.0, 0.0};
  double lo[2] = {0.0, 0.0}, hi[2] = {0.0, 0.0};
  bool plane = false;
  int normal_sign = 1;  // record natural normal against OCCT's
  // Points where the surface collapses (sphere poles, cone apex): coordinate `fixed` of the parameter
  // plane has `value` there, whatever the other coordinate.
  struct Pole {
    gp_Pnt p;
    int fixed = 1;
    double value = 0.0;
  };
  std::vector<Pole> poles;
  const Pole* PoleAt(const gp_Pnt& q) const {
    for (const Pole& pl : poles)
      if (pl.p.Distance(q) < 1e-7) return &pl;
    return nullptr;
  }
};

// The step across a pole, from `along_in` where a boundary arrives to `along_out` where it leaves, moved
// by whole periods so that the face stays on the left: along the pole line with increasing parameter
// when the face lies above a pole of the v coordinate, decreasing when below (the other way round for
// a pole of the u coordinate).
double AcrossPole(const OccSurface::Pole& pl, double along_in, double along_out, bool face_above, double period);

// One OCCT edge of a store edge: a segment of its curve between two OCCT vertices, along the store edge.
struct Segment {
  TopoDS_Edge edge;   // oriented along the store edge
  gp_Pnt start, end;  // in the store edge's direction
};

// An edge use in a wire of the face being built: a segment, oriented for the face's own sense.
struct Use {
  TopoDS_Edge edge;  // oriented as it runs in the wire
  gp_Pnt start, end;
};

// Points of a loop's boundary in the parameter plane, unwrapped.
struct Trace {
  std::vector<gp_Pnt2d> uv;
  std::vector<gp_Pnt> xyz;
  std::vector<int> fin;   // which fin (index in the loop's use order) each sample lies on
  std::vector<double> t;  // record parameter of each sample on that fin's curve
  std::vector<bool> at_vertex;
  std::vector<bool> pole;
};

// x moved by whole periods into [lo, lo + period) (x itself when the direction is not closed).
inline double Wrap(double x, double lo, double period) {
  if (period <= 0) return x;
  return x - period * std::floor((x - lo) / period);
}

// A point of a loop's boundary to lay out in the parameter plane: where it lies, on which fin (index in
// the loop's use order) and at which parameter of that fin's curve, and whether it is the first or
// the last point of its fin.
struct Sample {
  gp_Pnt p;
  int fin = 0;
  double t = 0.0;
  bool fin_end = false;
};

// Lays the samples of a loop out in the surface's parameter plane, in their order: each point from the
// one before (ShapeAnalysis_Surface's NextValueOfUV, the first by ValueOfUV), each closed direction
// unwrapped along the loop; at a pole only the fixed coordinate is defined, and the other stays where
// the boundary arrived. Asks the surface's projection and nothing else, so loops of faces on surfaces
// of their own may be laid out on several threads at once.
void LayOut(const OccSurface& os, const std::vector<Sample>& samples, Trace& tr);

// Whether every vertex of a wire, or every edge of a shell, occurs an even number of times, internal
// and external ones (and degenerate edges) left out, and there is one at all: BRep_Tool::IsClosed's
// rule for wires and shells, counted in a sorted list instead of the hashed map it sets up (and
// allocates a block for) at every call, once per wire and shell of every conversion, and found with
// the shape iterator (depth first, orientations and locations composed, as OCCT's explorer finds them).
bool ClosedByParity(const TopoDS_Shape& s);
// The same rule over occurrences without a location, given by their TShapes.
bool EvenCounts(std::vector<const TopoDS_TShape*>& items);

// The threads the projections ahead may run on (SetProjectionThreads).
extern std::atomic<int> g_projection_threads;

// The p-curve of a curve over [first, last] on a surface of revolution whose profile lies in a half-plane
// through its axis, made in closed form (ToShapeSpunPCurves.cpp) where the curve is a parallel (exact)
// or a meridian (checked along it): both are lines. Null for other curves and surfaces; `deviation` is
// the largest distance from the curve found along it.
enum class SpunPCurve { kNone, kParallel, kMeridian };
Handle(Geom2d_Curve) PCurveOnSpun(const Handle(Geom_Curve)& c, double first, double last,
                                  const Handle(Geom_Surface)& surface, SpunPCurve& kind, double& deviation);
// The largest distance between the curve and the surface along the p-curve, at `n` points of
// [first, last] (their ends included when `ends`, else the middles of n equal steps).
double Deviation(const Handle(Geom_Curve)& c, double first, double last, const Handle(Geom_Surface)& s,
                 const Handle(Geom2d_Curve)& pc, int n, bool ends);
// The parameters of a point near a surface (found from those of the previous point when `hinted`), and
// the point's distance from the surface there; false where there are none.
using PointInverter =
    std::function<bool(const gp_Pnt& p, bool hinted, const gp_Pnt2d& prev, gp_Pnt2d& uv, double& off)>;
// A p-curve interpolated through at most a few hundred points of the curve inverted, at the curve's own
// parameters: null where none lies within 1e-4 of the curve; `deviation` is its largest distance found.
Handle(Geom2d_Curve) InterpolatedPCurve(const Handle(Geom_Curve)& c, double first, double last,
                                        const Handle(Geom_Surface)& surface, const PointInverter& invert,
                                        double& deviation);

class Exporter {
 public:
  explicit Exporter(const store::Session& s) : s_(s) {}
  Status Run(Tag body, ShapeMap& map);

 private:
  struct FinUse {
    Tag fin = 0;
    Tag edge = 0;
    bool along = true;  // runs along the store edge
  };
  struct LoopPlan {
    std::vector<FinUse> fins;  // in the face's own sense
    Trace trace;
    double winding[2] = {0, 0};
    double area = 0;
    double centre[2] = {0, 0};
    double box_lo[2] = {0, 0}, box_hi[2] = {0, 0};
    std::optional<gp_Pnt> seam_point;
  };
  struct FacePlan {
    Tag face = 0;
    const OccSurface* surf = nullptr;
    bool forward = true;
    std::vector<LoopPlan> loops;
    std::vector<Tag> isolated;  // vertices of isolated loops
    std::vector<Tag> apexes;    // vertices of apex loops
    int dir = -1;               // direction the seam runs across (-1: no seam)
    double seam = 0.0;          // along-coordinate of the seam
    bool natural = false;       // needs the natural boundary
    double natural_lo[2] = {0, 0};
    bool in_range[2] = {false, false};  // laid out within the range of a surface made periodic for it
  };

  Status PrepareSurface(Tag surf, OccSurface*& out);
  Status PlanFace(Tag face, FacePlan& plan);
  bool SampleLoop(const FacePlan& fp, LoopPlan& lp, std::vector<Sample>& out, bool split_at_poles);
  bool TraceLoop(const FacePlan& fp, LoopPlan& lp);
  Status LoopPlans(const store::Face& f, FacePlan& fp);
  void TraceAhead(const store::TagList& faces);
  void RequestSeam(FacePlan& fp);
  // The steps of RequestSeam (ToShapeSeams.cpp).
  struct SeamAxis;
  void PlaceNaturalBounds(FacePlan& fp);
  void KeepWithinRange(FacePlan& fp);
  std::vector<double> SeamCandidates(const FacePlan& fp, SeamAxis& axis, bool per);
  double ChooseSeam(const FacePlan& fp, SeamAxis& axis, bool per, const std::vector<double>& cands);
  void MeetSeam(FacePlan& fp, const SeamAxis& axis);
  void SeamPointInFin(LoopPlan& lp, size_t i, const SeamAxis& axis, double seam);
  bool MakePeriodic(OccSurface& os, int d);
  void StartAt(OccSurface& os, int d, double& at);
  Status BuildEdges();
  void ProjectAhead();
  // The building of one face from its plan (ToShapeFace.cpp).
  class FaceBuild;
  Status BuildFace(FacePlan& fp, TopoDS_Face& out);
  std::vector<Use> LoopUses(const LoopPlan& lp) const;
  bool AddPCurve(const TopoDS_Edge& e, const TopoDS_Face& f, const OccSurface& os, const gp_Pnt2d& start_hint,
                 gp_Pnt2d& start, gp_Pnt2d& end);
  TopoDS_Vertex VertexAt(const gp_Pnt& p, double tol);
  // OCCT's projection of a curve onto a surface (ToShapePCurves.cpp), onto surfaces of revolution,
  // extrusions and offsets as a guarded call under the conversion's projection budget; `cut` is set
  // when the call was given up or refused, or the budget was spent before it.
  Handle(Geom2d_Curve) ProjectGuarded(const Handle(Geom_Curve)& c, double first, double last,
                                      const Handle(Geom_Surface)& surface, double& tol, bool& cut);
  // The budget every guarded projection of the conversion shares, made by the first that needs it.
  ops::OperationBudget& ProjectionBudget();
  // The fallback of a projection that failed or was given up: InterpolatedPCurve over the face's surface
  // (ToShapeSpunPCurves.cpp).
  Handle(Geom2d_Curve) FittedPCurve(const Handle(Geom_Curve)& c, double first, double last, const OccSurface& os,
                                    double& deviation);

  const store::Session& s_;
  BRep_Builder bb_;
  std::unordered_map<Tag, OccSurface> surfaces_;
  std::unordered_set<Tag> surface_users_;            // surfaces given to a face already
  std::vector<std::unique_ptr<OccSurface>> copies_;  // copies for further faces on closed surfaces
  std::unordered_map<Tag, TopoDS_Vertex> vertices_;
  std::unordered_map<Tag, std::vector<Segment>> segments_;
  // Extra vertices wanted on edges: the points where seams end inside them.
  std::unordered_map<Tag, std::vector<gp_Pnt>> splits_;
  std::vector<TopoDS_Vertex> extra_vertices_;
  std::vector<FacePlan> plans_;
  // The closure of wires and shells is told from what the conversion made them of rather than by
  // walking them again: the vertices of every edge made here (it has just these two, forward and
  // reversed, without a location), and the edges each face made here uses forward or reversed
  // (degenerate ones left out, none with a location). A face whose wires are not all made here (a
  // natural boundary) has no entry.
  std::unordered_map<const TopoDS_TShape*, std::pair<const TopoDS_TShape*, const TopoDS_TShape*>> ends_;
  std::unordered_map<const TopoDS_TShape*, std::vector<const TopoDS_TShape*>> face_edges_;
  void Made(const TopoDS_Edge& e, const TopoDS_Vertex& a, const TopoDS_Vertex& b) {
    ends_[e.TShape().get()] = {a.TShape().get(), b.TShape().get()};
  }
  // Projections of edges onto B-surfaces made ahead of the faces' building (ProjectAhead), by the
  // edge and the surface.
  struct Projection {
    Handle(Geom_Curve) curve;
    double first = 0.0, last = 0.0;
    Handle(Geom_Surface) surface;
    Handle(Geom2d_Curve) pcurve;
    double tol = 0.0;
    bool made = false;
  };
  std::map<std::pair<const void*, const void*>, Projection> ahead_;
  std::unique_ptr<ops::OperationBudget> projection_budget_;
  bool projection_refused_ = false;  // an edge got no p-curve because its projection was given up
  ShapeMap* map_ = nullptr;
  size_t edge_uses_ = 0;  // in the faces' wires made here
};

}  // namespace kivu::pk::bridge::to_shape
