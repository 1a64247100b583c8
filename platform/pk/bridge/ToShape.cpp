// Body of the store -> OCCT shape.
//
// Faces are laid out in the parameter plane of their OCCT surface. On a surface closed in a direction
// (cylinders, cones, spheres, tori, surfaces of revolution, closed B-surfaces) each loop's trace is
// unwrapped; loops that wind round the surface are paired into OCCT wires joined by a seam along an
// iso-line through a vertex (an edge without a vertex there is split), and a winding loop with no
// partner is closed by a degenerate edge at the pole or apex on its face side. A face with no loop
// that bounds it gets the surface's natural boundary. Everything is built in the surface's own sense
// (material left of every wire) and the face is reversed at the end when the store face's normal is
// against the surface's.
#include <algorithm>
#include "pk/bridge/ConversionTally.h"
#include <atomic>
#include <cmath>
#include <map>
#include <optional>
#include <memory>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_ListIteratorOfListOfCurveRepresentation.hxx>
#include <BRep_CurveRepresentation.hxx>
#include <BRep_Curve3D.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ElSLib.hxx>
#include <Geom2dAdaptor.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_OffsetCurve.hxx>
#include <Geom2d_Conic.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomProjLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Conic.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <ProjLib_ProjectedCurve.hxx>
#include <ShapeAnalysis.hxx>
#include <ShapeAnalysis_Curve.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <Standard_Failure.hxx>
#include <Standard_Real.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopAbs.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeReal.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include "pk/bridge/Bridge.h"
#include "pk/bridge/BridgeUtil.h"
#include "pk/bridge/PCurveCache.h"
#include "pk/bridge/SurfacePoints.h"
#include "pk/geometry/OcctCache.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::bridge {

template <class T>
using Handle = opencascade::handle<T>;

namespace {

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
double AcrossPole(const OccSurface::Pole& pl, double along_in, double along_out, bool face_above, double period) {
  const double sign = (pl.fixed == 1 ? 1.0 : -1.0) * (face_above ? 1.0 : -1.0);
  double step = along_out - along_in;
  if (period > 0) {
    step = sign * step;
    step -= period * std::floor(step / period);
    if (step >= period - 1e-12) step -= period;
    step = sign * step;
  }
  return step;
}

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

double Wrap(double x, double lo, double period) {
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
void LayOut(const OccSurface& os, const std::vector<Sample>& samples, Trace& tr) {
  bool have = false;
  gp_Pnt2d prev;
  const OccSurface::Pole* prev_pole = nullptr;
  tr.uv.reserve(samples.size());
  tr.xyz.reserve(samples.size());
  tr.fin.reserve(samples.size());
  tr.t.reserve(samples.size());
  tr.at_vertex.reserve(samples.size());
  tr.pole.reserve(samples.size());
  for (const Sample& sample : samples) {
    const gp_Pnt& p = sample.p;
    const OccSurface::Pole* pole = os.PoleAt(p);
    gp_Pnt2d uv;
    if (pole && have) {
      uv = prev;
      uv.SetCoord(pole->fixed + 1, pole->value);
    } else {
      uv = have ? os.NextValueOfUV(prev, p, 1e-7) : os.ValueOfUV(p, 1e-7);
      if (have)
        for (int d = 0; d < 2; ++d)
          if (os.closed[d]) {
            double c = uv.Coord(d + 1);
            const double pv = prev.Coord(d + 1);
            if (prev_pole && d == 1 - prev_pole->fixed) {
              const bool above = uv.Coord(prev_pole->fixed + 1) > prev_pole->value;
              c = pv + AcrossPole(*prev_pole, pv, c, above, os.period[d]);
            } else {
              c += os.period[d] * std::round((pv - c) / os.period[d]);
            }
            uv.SetCoord(d + 1, c);
          }
    }
    prev = uv;
    prev_pole = pole;
    have = true;
    tr.uv.push_back(uv);
    tr.xyz.push_back(p);
    tr.fin.push_back(sample.fin);
    tr.t.push_back(sample.t);
    tr.at_vertex.push_back(sample.fin_end || pole);
    tr.pole.push_back(pole != nullptr);
  }
}

// Whether every vertex of a wire, or every edge of a shell, occurs an even number of times, internal
// and external ones (and degenerate edges) left out, and there is one at all: BRep_Tool::IsClosed's
// rule for wires and shells, counted in a sorted list instead of the hashed map it sets up (and
// allocates a block for) at every call, once per wire and shell of every conversion, and found with
// the shape iterator (depth first, orientations and locations composed, as OCCT's explorer finds them).
struct Occurrence {
  const TopoDS_TShape* tshape;
  TopLoc_Location location;
};
void CollectForClosure(const TopoDS_Shape& s, TopAbs_ShapeEnum what, std::vector<Occurrence>& out) {
  for (TopoDS_Iterator it(s); it.More(); it.Next()) {
    const TopoDS_Shape& x = it.Value();
    if (x.ShapeType() == what) {
      if (x.Orientation() == TopAbs_INTERNAL || x.Orientation() == TopAbs_EXTERNAL) continue;
      if (what == TopAbs_EDGE && BRep_Tool::Degenerated(TopoDS::Edge(x))) continue;
      out.push_back(Occurrence{x.TShape().get(), x.Location()});
    } else if (x.ShapeType() < what) {
      CollectForClosure(x, what, out);
    }
  }
}
bool ClosedByParity(const TopoDS_Shape& s) {
  std::vector<Occurrence> items;
  items.reserve(32);
  CollectForClosure(s.Oriented(TopAbs_FORWARD), s.ShapeType() == TopAbs_SHELL ? TopAbs_EDGE : TopAbs_VERTEX, items);
  if (items.empty()) return false;
  std::sort(items.begin(), items.end(), [](const Occurrence& a, const Occurrence& b) {
    return std::less<const void*>()(a.tshape, b.tshape);
  });
  // Within a run on one TShape, the occurrences at each location must pair up.
  std::vector<bool> counted(items.size(), false);
  for (size_t i = 0; i < items.size(); ++i) {
    if (counted[i]) continue;
    size_t n = 0;
    for (size_t j = i; j < items.size() && items[j].tshape == items[i].tshape; ++j)
      if (!counted[j] && items[j].location == items[i].location) {
        counted[j] = true;
        ++n;
      }
    if (n % 2) return false;
  }
  return true;
}

// The same rule over occurrences without a location, given by their TShapes.
bool EvenCounts(std::vector<const TopoDS_TShape*>& items) {
  if (items.empty()) return false;
  std::sort(items.begin(), items.end(), std::less<const void*>());
  for (size_t i = 0; i < items.size();) {
    size_t j = i + 1;
    while (j < items.size() && items[j] == items[i]) ++j;
    if ((j - i) % 2) return false;
    i = j;
  }
  return true;
}

// The passes over a built shape: same-parameter, the p-curves kept, the p-curves on planes; the
// shape has about `edge_uses` edge occurrences in `faces` faces.
void FinishShape(const TopoDS_Shape& shape, size_t edge_uses, size_t faces);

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
  };

  Status PrepareSurface(Tag surf, OccSurface*& out);
  Status PlanFace(Tag face, FacePlan& plan);
  bool SampleLoop(const FacePlan& fp, LoopPlan& lp, std::vector<Sample>& out, bool split_at_poles);
  bool TraceLoop(const FacePlan& fp, LoopPlan& lp);
  Status LoopPlans(const store::Face& f, FacePlan& fp);
  void TraceAhead(const store::TagList& faces);
  void RequestSeam(FacePlan& fp);
  bool MakePeriodic(OccSurface& os, int d);
  void StartAt(OccSurface& os, int d, double& at);
  Status BuildEdges();
  void ProjectAhead();
  Status BuildFace(FacePlan& fp, TopoDS_Face& out);
  std::vector<Use> LoopUses(const LoopPlan& lp) const;
  bool AddPCurve(const TopoDS_Edge& e, const TopoDS_Face& f, const OccSurface& os, const gp_Pnt2d& start_hint,
                 gp_Pnt2d& start, gp_Pnt2d& end);
  TopoDS_Vertex VertexAt(const gp_Pnt& p, double tol);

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
  ShapeMap* map_ = nullptr;
  size_t edge_uses_ = 0;  // in the faces' wires made here
};

Status Exporter::PrepareSurface(Tag surf, OccSurface*& out) {
  if (auto it = surfaces_.find(surf); it != surfaces_.end()) {
    out = &it->second;
    return Status{};
  }
  const store::SurfaceEnt* se = s_.Get<store::SurfaceEnt>(surf);
  if (!se || !se->geom) return Status::Error(PK_ERROR_missing_geom, "a face has no surface");
  const geom::OcctSurfaceCache& c = geom::OcctSurface(*se->geom);
  if (c.surface.IsNull()) return Status::Error(PK_ERROR_bad_geometry, "a face's surface cannot be given to OCCT");
  OccSurface os;
  os.SetSurface(c.surface);
  os.plane = !Handle(Geom_Plane)::DownCast(os.surf).IsNull();
  os.surf->Bounds(os.lo[0], os.hi[0], os.lo[1], os.hi[1]);
  os.closed[0] = os.surf->IsUClosed() || os.surf->IsUPeriodic();
  os.closed[1] = os.surf->IsVClosed() || os.surf->IsVPeriodic();
  for (int d = 0; d < 2; ++d)
    if (os.closed[d]) {
      const bool per = d == 0 ? os.surf->IsUPeriodic() : os.surf->IsVPeriodic();
      os.period[d] = per ? (d == 0 ? os.surf->UPeriod() : os.surf->VPeriod()) : os.hi[d] - os.lo[d];
      if (!(os.period[d] > 0) || Precision::IsInfinite(os.period[d])) os.closed[d] = false;
    }
  int sign = (c.u.scale < 0) == (c.v.scale < 0) ? 1 : -1;
  if (c.swapped) sign = -sign;
  os.normal_sign = sign;
  // A side of the parameter range along which the surface stays at one point: the poles of a sphere,
  // and the collapsed side of a B-surface patch that reaches a pole (such as a sphere's corner patch
  // converted to a B-surface), whether or not the other direction is closed.
  for (int fixed = 0; fixed < 2; ++fixed) {
    const int d = 1 - fixed;
    const double length = os.closed[d] ? os.period[d] : os.hi[d] - os.lo[d];
    if (Precision::IsInfinite(os.lo[d]) || Precision::IsInfinite(length) || !(length > 0)) continue;
    for (double value : {os.lo[fixed], os.hi[fixed]}) {
      if (Precision::IsInfinite(value)) continue;
      auto at = [&](double a) { return fixed == 1 ? os.surf->Value(a, value) : os.surf->Value(value, a); };
      const gp_Pnt p0 = at(os.lo[d]);
      bool collapsed = true;
      for (int k = 1; k <= 3 && collapsed; ++k) collapsed = p0.Distance(at(os.lo[d] + length * k / 3)) < 1e-9;
      if (collapsed) os.poles.push_back({p0, fixed, value});
    }
  }
  if (auto cone = Handle(Geom_ConicalSurface)::DownCast(os.surf))
    os.poles.push_back({cone->Apex(), 1, -cone->RefRadius() / std::sin(cone->SemiAngle())});
  out = &surfaces_.emplace(surf, std::move(os)).first->second;
  map_->geometry[c.surface.get()] = ShapeMap::GeomUse{surf, Handle(Standard_Transient)(c.surface), out->normal_sign};
  return Status{};
}

// The points of the loop's boundary in running order: each fin sampled evenly along its curve, with a
// sample exactly where it passes through a pole of the surface (its edge is asked to be split there
// when `split_at_poles`: OCCT needs a degenerate edge between the halves). A loop on a surface with
// poles is turned to start at a fin that does not start at a pole, where the parameter plane's
// position is defined.
bool Exporter::SampleLoop(const FacePlan& fp, LoopPlan& lp, std::vector<Sample>& out, bool split_at_poles) {
  const OccSurface& os = *fp.surf;
  std::vector<geom::CurveUse> uses(lp.fins.size());
  std::vector<bool> flips(lp.fins.size());
  for (size_t k = 0; k < lp.fins.size(); ++k) {
    const store::Fin* fin = s_.Get<store::Fin>(lp.fins[k].fin);
    if (!fin || !geom::FinCurveUse(s_, *fin, uses[k])) return false;
    flips[k] = lp.fins[k].along != fin->positive;  // the face's own sense runs the fin backwards
  }
  if (!os.poles.empty())
    for (size_t k = 0; k < lp.fins.size(); ++k) {
      const geom::CurveUse& u = uses[k];
      const bool from_low = u.along != flips[k];
      Vec3 q[1];
      if (!u.geom->Eval(from_low ? u.interval.low : u.interval.high, 0, q) || os.PoleAt(Pnt(q[0]))) continue;
      std::rotate(lp.fins.begin(), lp.fins.begin() + static_cast<long>(k), lp.fins.end());
      std::rotate(uses.begin(), uses.begin() + static_cast<long>(k), uses.end());
      std::vector<bool> f2(flips.begin() + static_cast<long>(k), flips.end());
      f2.insert(f2.end(), flips.begin(), flips.begin() + static_cast<long>(k));
      flips = f2;
      break;
    }
  // Room for the samples (a few more where a fin passes through a pole).
  size_t samples = 0;
  for (const geom::CurveUse& use : uses) samples += use.geom->Kind() == geom::CurveKind::Line ? 5 : 25;
  out.clear();
  out.reserve(samples);
  std::vector<double> ts;
  for (size_t k = 0; k < lp.fins.size(); ++k) {
    const geom::CurveUse& use = uses[k];
    const int n = use.geom->Kind() == geom::CurveKind::Line ? 4 : 24;
    // Parameters in running order, with a sample exactly where the fin passes through a pole.
    ts.clear();
    const bool up = use.along != flips[k];
    for (int i = 0; i <= n; ++i)
      ts.push_back(up ? use.interval.low + use.interval.Length() * i / n
                      : use.interval.high - use.interval.Length() * i / n);
    for (const OccSurface::Pole& pl : os.poles) {
      double tp = 0;
      Vec3 q[1];
      const double eps = 1e-9 * std::max(1.0, use.interval.Length());
      if (!use.geom->Parameterise(V3(pl.p), tp)) continue;
      const geom::ParamInfo pi = use.geom->Param();
      if (pi.periodic && pi.range.Length() > 0)
        tp = use.interval.low + Wrap(tp - use.interval.low, 0.0, pi.range.Length());
      if (tp <= use.interval.low + eps || tp >= use.interval.high - eps || !use.geom->Eval(tp, 0, q) ||
          Pnt(q[0]).Distance(pl.p) > 1e-7)
        continue;
      ts.push_back(tp);
      if (!split_at_poles) continue;
      auto& sp = splits_[lp.fins[k].edge];
      if (std::none_of(sp.begin(), sp.end(), [&](const gp_Pnt& x) { return x.Distance(pl.p) < 1e-9; }))
        sp.push_back(pl.p);
    }
    std::sort(ts.begin(), ts.end());
    if (!up) std::reverse(ts.begin(), ts.end());
    for (size_t i = 0; i < ts.size(); ++i) {
      const double t = ts[i];
      Vec3 q[1];
      if (!use.geom->Eval(t, 0, q)) return false;
      out.push_back(Sample{Pnt(q[0]), static_cast<int>(k), t, i == 0 || i + 1 == ts.size()});
    }
  }
  return true;
}

// The loop's boundary in the parameter plane, each closed direction unwrapped along the loop.
bool Exporter::TraceLoop(const FacePlan& fp, LoopPlan& lp) {
  const OccSurface& os = *fp.surf;
  Trace& tr = lp.trace;
  std::vector<Sample> samples;
  if (!SampleLoop(fp, lp, samples, true)) return false;
  LayOut(os, samples, tr);
  if (tr.uv.size() < 2) return false;
  // Closing step back to the first point.
  gp_Pnt2d first = tr.uv.front();
  for (int d = 0; d < 2; ++d) {
    lp.winding[d] = 0;
    if (!os.closed[d]) continue;
    // The last sample's continuation to the start.
    const double last = d == 0 ? tr.uv.back().X() : tr.uv.back().Y();
    double startc = d == 0 ? first.X() : first.Y();
    double wrapped = startc + os.period[d] * std::round((last - startc) / os.period[d]);
    // A loop that starts at a pole (every fin of a lune does) closes across the pole, the way that
    // keeps the face on the left, as its other pole steps do.
    const OccSurface::Pole* pole = tr.pole.front() && tr.uv.size() > 1 ? os.PoleAt(tr.xyz.front()) : nullptr;
    if (pole && d == 1 - pole->fixed && os.PoleAt(tr.xyz.back()) == pole) {
      const bool above = tr.uv[1].Coord(pole->fixed + 1) > pole->value;
      wrapped = last + AcrossPole(*pole, last, startc, above, os.period[d]);
    }
    lp.winding[d] = std::round((wrapped - startc) / os.period[d]);
  }
  // Signed area (with the closing segment), centre and box.
  double area = 0;
  gp_Pnt2d closing = first;
  closing.SetX(first.X() + lp.winding[0] * os.period[0]);
  closing.SetY(first.Y() + lp.winding[1] * os.period[1]);
  std::vector<gp_Pnt2d> ring = tr.uv;
  ring.push_back(closing);
  for (size_t i = 0; i + 1 < ring.size(); ++i) area += ring[i].X() * ring[i + 1].Y() - ring[i + 1].X() * ring[i].Y();
  lp.area = area / 2;
  for (int d = 0; d < 2; ++d) {
    double lo = 1e300, hi = -1e300, sum = 0;
    for (const gp_Pnt2d& p : tr.uv) {
      const double c = d == 0 ? p.X() : p.Y();
      lo = std::min(lo, c);
      hi = std::max(hi, c);
      sum += c;
    }
    lp.box_lo[d] = lo;
    lp.box_hi[d] = hi;
    lp.centre[d] = sum / tr.uv.size();
  }
  return true;
}

Status Exporter::PlanFace(Tag face, FacePlan& fp) {
  const store::Face* f = s_.Get<store::Face>(face);
  fp.face = face;
  OccSurface* os = nullptr;
  Status st = PrepareSurface(f->surface, os);
  if (!st.ok()) return st;
  // OCCT keeps an edge's p-curves per surface: faces sharing a closed surface could need different
  // p-curves for one edge (a period apart), so each further face on it gets its own copy.
  if ((os->closed[0] || os->closed[1]) && !surface_users_.insert(f->surface).second) {
    OccSurface copy = *os;
    copy.SetSurface(Handle(Geom_Surface)::DownCast(os->surf->Copy()));
    copies_.push_back(std::make_unique<OccSurface>(copy));
    os = copies_.back().get();
    map_->geometry[os->surf.get()] =
        ShapeMap::GeomUse{f->surface, Handle(Standard_Transient)(os->surf), os->normal_sign};
  }
  fp.surf = os;
  if (st = LoopPlans(*f, fp); !st.ok()) return st;
  if (os->closed[0] || os->closed[1]) {
    for (LoopPlan& lp : fp.loops)
      if (!TraceLoop(fp, lp))
        return Status::Error(PK_ERROR_bad_geometry, "a loop of a face cannot be laid out on its surface");
    RequestSeam(fp);
  }
  return Status{};
}

// The face's sense on its OCCT surface and its loops, each with its fins in the face's own sense;
// isolated loops and apex loops apart.
Status Exporter::LoopPlans(const store::Face& f, FacePlan& fp) {
  const store::SurfaceEnt* se = s_.Get<store::SurfaceEnt>(f.surface);
  const int sense = se->geom->IsPositive() ? 1 : -1;
  fp.forward = fp.surf->normal_sign * sense * (f.positive ? 1 : -1) > 0;

  for (Tag l : f.loops) {
    const store::TagList fins = store::LoopFins(s_, l);
    if (fins.empty()) continue;
    const store::Fin* first = s_.Get<store::Fin>(fins.front());
    if (!first) return Status::Error(PK_ERROR_bad_value, "a loop has a broken fin ring");
    if (!first->edge) {
      fp.isolated.push_back(first->vertex);
      continue;
    }
    const store::Edge* e0 = s_.Get<store::Edge>(first->edge);
    if (fins.size() == 1 && e0 && !e0->curve && !first->curve && e0->start && e0->start == e0->end) {
      // An apex loop: one fin on an edge without a curve at the apex vertex.
      fp.apexes.push_back(e0->start);
      continue;
    }
    LoopPlan lp;
    for (Tag fin : fins) {
      const store::Fin* fr = s_.Get<store::Fin>(fin);
      if (!fr || !fr->edge) return Status::Error(PK_ERROR_bad_value, "a loop mixes an isolated fin with edges");
      lp.fins.push_back({fin, fr->edge, fr->positive});
    }
    if (!fp.forward) {
      std::reverse(lp.fins.begin(), lp.fins.end());
      for (FinUse& u : lp.fins) u.along = !u.along;
    }
    fp.loops.push_back(std::move(lp));
  }
  return Status{};
}

// The threads the projections ahead may run on (SetProjectionThreads).
std::atomic<int> g_projection_threads{4};

// The layouts of the loops of faces on closed B-surfaces, worked out beforehand on a few threads: on
// B-surface parts a layout's projections of points onto the surface (each, on small surfaces, a search
// over the whole surface) are most of a conversion. Each face is laid out as its planning lays it out
// first, on a projection of its own for the surface as it then stands, and the answers go to the kept
// ones (SurfacePoints), from which the planning takes them: the answers are OCCT's own, and a question
// the planning asks otherwise (of a surface an earlier face's seam changed) goes to OCCT in turn.
// Nothing of the conversion is changed here but the surfaces made ready and the answers kept.
void Exporter::TraceAhead(const store::TagList& faces) {
  const unsigned threads = static_cast<unsigned>(g_projection_threads.load());
  if (threads < 2) return;
  struct Job {
    OccSurface surface;  // a copy of the face's, with a projection of its own
    std::vector<std::vector<Sample>> loops;
    size_t points = 0;
    SurfacePoints::Held held;
  };
  std::vector<std::unique_ptr<Job>> jobs;
  for (Tag face : faces) {
    const store::Face* f = s_.Get<store::Face>(face);
    if (!f) continue;
    OccSurface* os = nullptr;
    if (!PrepareSurface(f->surface, os).ok()) continue;
    if (!(os->closed[0] || os->closed[1]) || !SurfacePoints::Keeps(os->surf)) continue;
    FacePlan plan;
    plan.surf = os;
    if (!LoopPlans(*f, plan).ok()) continue;
    auto job = std::make_unique<Job>();
    job->surface = *os;
    job->surface.points.Reset(os->surf);
    bool sampled = true;
    for (LoopPlan& lp : plan.loops) {
      std::vector<Sample> samples;
      if (!SampleLoop(plan, lp, samples, false) || samples.empty()) {
        sampled = false;
        break;
      }
      // A face laid out before on a surface with the same data (a body converted again) is answered
      // from the kept answers: nothing to work out ahead.
      if (job->loops.empty() && job->surface.points.KnowsFirst(samples.front().p, 1e-7)) {
        sampled = false;
        break;
      }
      job->points += samples.size();
      job->loops.push_back(std::move(samples));
    }
    if (sampled && job->points > 0) jobs.push_back(std::move(job));
  }
  if (jobs.size() < 2) return;
  // The largest first, so that the threads finish together.
  std::stable_sort(jobs.begin(), jobs.end(),
                   [](const std::unique_ptr<Job>& a, const std::unique_ptr<Job>& b) { return a->points > b->points; });
  for (const std::unique_ptr<Job>& job : jobs) {
    ComputeKept(job->surface.surf);
    job->surface.points.Hold(&job->held);
  }
  std::atomic<size_t> next{0};
  auto work = [&]() {
    for (size_t i = next.fetch_add(1); i < jobs.size(); i = next.fetch_add(1)) {
      Job& job = *jobs[i];
      try {
        for (const std::vector<Sample>& samples : job.loops) {
          Trace trace;
          LayOut(job.surface, samples, trace);
        }
      } catch (...) {
        // What the projection worked out before it failed is kept; the planning asks the rest again.
      }
    }
  };
  ShareAmongThreads(work, threads, jobs.size());
  for (const std::unique_ptr<Job>& job : jobs) job->surface.points.KeepHeld();
  AddLaidOutAhead(static_cast<long>(jobs.size()));
}

// Replaces a B-surface closed in direction d and not periodic there by its periodic form
// when that has the same points over the same range (the store's parameterisation is kept). False
// when there is no such form.
bool Exporter::MakePeriodic(OccSurface& os, int d) {
  const Handle(Geom_BSplineSurface) b = Handle(Geom_BSplineSurface)::DownCast(os.surf);
  if (b.IsNull()) return false;
  if (!(d == 0 ? b->IsUClosed() : b->IsVClosed())) return false;
  const Handle(Geom_BSplineSurface) p = Handle(Geom_BSplineSurface)::DownCast(b->Copy());
  try {
    d == 0 ? p->SetUPeriodic() : p->SetVPeriodic();
  } catch (const Standard_Failure&) {
    return false;
  }
  double lo[2], hi[2], plo[2], phi[2];
  b->Bounds(lo[0], hi[0], lo[1], hi[1]);
  p->Bounds(plo[0], phi[0], plo[1], phi[1]);
  const double period = d == 0 ? p->UPeriod() : p->VPeriod();
  if (std::fabs(plo[d] - lo[d]) > 1e-12 * std::max(1.0, std::fabs(lo[d])) ||
      std::fabs(period - (hi[d] - lo[d])) > 1e-12 * std::max(1.0, hi[d] - lo[d]))
    return false;
  const double size = b->Value(lo[0], lo[1]).Distance(b->Value(0.5 * (lo[0] + hi[0]), 0.5 * (lo[1] + hi[1])));
  const double tol = 1e-9 * std::max(1.0, size);
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 8; ++j) {
      const double u = lo[0] + (hi[0] - lo[0]) * (i + 0.37) / 9, v = lo[1] + (hi[1] - lo[1]) * (j + 0.41) / 9;
      if (b->Value(u, v).Distance(p->Value(u, v)) > tol) return false;
    }
  // Geometry that comes back on the periodic form keeps the record of the surface.
  Tag record = 0;
  if (auto it = map_->geometry.find(os.surf.get()); it != map_->geometry.end()) record = it->second.tag;
  if (!record) return false;
  os.SetSurface(p);
  os.period[d] = period;
  map_->geometry[p.get()] = ShapeMap::GeomUse{record, Handle(Standard_Transient)(p), os.normal_sign};
  return true;
}

// Moves the origin of a periodic B-surface (one that MakePeriodic made) in direction d to a knot at
// `at` (inserted when there is none), keeping its points and parameters; `at` becomes that knot.
void Exporter::StartAt(OccSurface& os, int d, double& at) {
  const Handle(Geom_BSplineSurface) b = Handle(Geom_BSplineSurface)::DownCast(os.surf);
  if (b.IsNull()) return;
  // Made on the surface as it stands: where the change below fails halfway the projection goes on
  // with the surface it was made for, and no answer is kept for it or taken from those kept (its data
  // are no longer what they were). Where the change succeeds the surface is set anew.
  os.Analysis();
  os.points.Stop();
  try {
    const double tol = 1e-9 * std::max(1.0, os.period[d]);
    d == 0 ? b->InsertUKnot(at, 1, tol, Standard_True) : b->InsertVKnot(at, 1, tol, Standard_True);
    const int n = d == 0 ? b->NbUKnots() : b->NbVKnots();
    int index = 0;
    for (int i = 1; i <= n && !index; ++i)
      if (std::fabs((d == 0 ? b->UKnot(i) : b->VKnot(i)) - at) <= tol) index = i;
    if (!index) return;
    d == 0 ? b->SetUOrigin(index) : b->SetVOrigin(index);
    at = d == 0 ? b->UKnot(b->FirstUKnotIndex()) : b->VKnot(b->FirstVKnotIndex());
  } catch (const Standard_Failure&) {
    return;
  }
  b->Bounds(os.lo[0], os.hi[0], os.lo[1], os.hi[1]);
  os.SetSurface(b);
}

// Chooses where the seam of a face on a closed surface runs and asks for vertices where it must meet
// winding loops inside an edge.
void Exporter::RequestSeam(FacePlan& fp) {
  const OccSurface& os = *fp.surf;
  bool wind[2] = {false, false};
  for (const LoopPlan& lp : fp.loops)
    for (int d = 0; d < 2; ++d)
      if (lp.winding[d] != 0) wind[d] = true;
  if (wind[0] && wind[1]) return;  // rejected when the face is built
  int d = wind[0] ? 0 : wind[1] ? 1 : -1;
  if (d < 0) {
    bool outer = false;
    for (const LoopPlan& lp : fp.loops)
      if (lp.area > 0) outer = true;
    if (outer) return;  // an ordinary face inside one period
    fp.natural = true;
    // Natural bounds placed so that no hole straddles them.
    for (int k = 0; k < 2; ++k) {
      fp.natural_lo[k] = os.lo[k];
      if (!os.closed[k]) continue;
      const bool per = k == 0 ? os.surf->IsUPeriodic() : os.surf->IsVPeriodic();
      if (!per) continue;
      std::vector<double> cands = {os.lo[k]};
      for (const LoopPlan& lp : fp.loops) cands.push_back(lp.box_hi[k] + 1e-3 * os.period[k]);
      for (double c : cands) {
        bool ok = true;
        for (const LoopPlan& lp : fp.loops) {
          const double lo = Wrap(lp.box_lo[k], c, os.period[k]);
          if (lo + (lp.box_hi[k] - lp.box_lo[k]) > c + os.period[k]) ok = false;
        }
        if (ok) {
          fp.natural_lo[k] = c;
          break;
        }
      }
    }
    return;
  }
  fp.dir = d;
  const double P = os.period[d];
  bool per = d == 0 ? os.surf->IsUPeriodic() : os.surf->IsVPeriodic();
  // On a closed surface that is not periodic in OCCT the seam can only run at the start of the range; a
  // hole that lies across it (as on a closed B-surface whose hole enters at the seam) could not be laid
  // out. Where the surface has a periodic form with the same points over the same range, the face is
  // built on that form and the seam goes where it leaves the holes whole.
  bool made_periodic = false;
  if (!per) {
    bool straddles = false;
    for (const LoopPlan& lp : fp.loops)
      if (lp.winding[d] == 0) {
        const double lo = Wrap(lp.box_lo[d], os.lo[d], P);
        if (lo + (lp.box_hi[d] - lp.box_lo[d]) > os.lo[d] + P + 1e-9 * std::max(1.0, P)) straddles = true;
      }
    if (straddles) per = made_periodic = MakePeriodic(const_cast<OccSurface&>(os), d);
  }
  auto along = [&](const gp_Pnt2d& p) { return d == 0 ? p.X() : p.Y(); };
  // Where the points asked for on the winding loops' edges lie along the seam direction: each is
  // projected once, not again for every candidate (nothing changes the points or the surface until
  // the seam is chosen).
  std::unordered_map<const gp_Pnt*, double> split_along;
  auto along_of = [&](const gp_Pnt& q) {
    auto [it, fresh] = split_along.try_emplace(&q, 0.0);
    if (fresh) it->second = along(os.ValueOfUV(q, 1e-7));
    return it->second;
  };
  auto same = [&](double a, double b) {
    const double x = Wrap(a - b, -P / 2, P);
    return std::fabs(x) < 1e-7 * std::max(1.0, P);
  };
  // Candidates: the surface's own start, vertices of winding loops, points already asked for.
  std::vector<double> cands;
  if (!per) cands.push_back(os.lo[d]);
  for (const LoopPlan& lp : fp.loops) {
    if (lp.winding[d] == 0) continue;
    for (size_t i = 0; i < lp.trace.uv.size(); ++i)
      if (lp.trace.at_vertex[i] && !lp.trace.pole[i]) {
        const store::Edge* e = s_.Get<store::Edge>(lp.fins[lp.trace.fin[i]].edge);
        if (e && e->start) cands.push_back(along(lp.trace.uv[i]));
      }
    for (const FinUse& u : lp.fins) {
      auto it = splits_.find(u.edge);
      if (it == splits_.end()) continue;
      for (const gp_Pnt& q : it->second) cands.push_back(along_of(q));
    }
  }
  if (per && cands.empty()) cands.push_back(os.lo[d]);
  // Where the winding loops leave the seam free (ring edges), the middle of the widest gap between
  // the other loops keeps the seam out of them.
  if (per) {
    std::vector<std::pair<double, double>> spans;
    for (const LoopPlan& lp : fp.loops)
      if (lp.winding[d] == 0) {
        const double lo = Wrap(lp.box_lo[d], os.lo[d], P);
        spans.push_back({lo, lo + (lp.box_hi[d] - lp.box_lo[d])});
      }
    std::sort(spans.begin(), spans.end());
    double best_gap = 0, where = os.lo[d];
    for (size_t i = 0; i < spans.size(); ++i) {
      double reach = spans[i].second;
      for (size_t j = 0; j <= i; ++j) reach = std::max(reach, spans[j].second);
      const double next = i + 1 < spans.size() ? spans[i + 1].first : spans.front().first + P;
      if (next - reach > best_gap) {
        best_gap = next - reach;
        where = reach + (next - reach) / 2;
      }
    }
    if (!spans.empty()) cands.push_back(where);
  }
  double best = cands.front();
  int best_cost = 1 << 30;
  for (double a : cands) {
    if (!per && !same(a, os.lo[d])) continue;
    int cost = 0;
    for (const LoopPlan& lp : fp.loops) {
      if (lp.winding[d] != 0) {
        bool has = false;
        for (size_t i = 0; i < lp.trace.uv.size() && !has; ++i)
          if (lp.trace.at_vertex[i] && same(along(lp.trace.uv[i]), a)) {
            const store::Edge* e = s_.Get<store::Edge>(lp.fins[lp.trace.fin[i]].edge);
            has = e && e->start;
          }
        for (const FinUse& u : lp.fins) {
          auto it = splits_.find(u.edge);
          if (it == splits_.end() || has) continue;
          for (const gp_Pnt& q : it->second)
            if (same(along_of(q), a)) has = true;
        }
        if (!has) cost += 1;
      } else {
        const double lo = Wrap(lp.box_lo[d], a, P);
        if (lo + (lp.box_hi[d] - lp.box_lo[d]) > a + P) cost += 100;
      }
    }
    if (cost < best_cost) {
      best_cost = cost;
      best = a;
    }
  }
  fp.seam = Wrap(best, os.lo[d], P);
  // The periodic form made above starts its range at the seam (a knot there, as its origin): OCCT
  // integrates over the knot spans of the surface's own range, so the face must lie within it.
  if (made_periodic) StartAt(const_cast<OccSurface&>(os), d, fp.seam);
  // Where each winding loop meets the seam: a vertex, or a point inside a fin to split its edge at.
  for (LoopPlan& lp : fp.loops) {
    if (lp.winding[d] == 0) continue;
    const Trace& tr = lp.trace;
    const size_t n = tr.uv.size();
    for (size_t i = 0; i < n && !lp.seam_point; ++i)
      if (tr.at_vertex[i] && !tr.pole[i] && same(along(tr.uv[i]), fp.seam)) {
        const store::Edge* e = s_.Get<store::Edge>(lp.fins[tr.fin[i]].edge);
        if (!e) continue;
        lp.seam_point = tr.xyz[i];
        // A ring whose ends lie on the seam gets its vertex there.
        if (!e->start) splits_[lp.fins[tr.fin[i]].edge].push_back(*lp.seam_point);
      }
    for (size_t i = 0; i + 1 < n && !lp.seam_point; ++i) {
      if (tr.fin[i] != tr.fin[i + 1]) continue;  // the joint between two fins
      const double a0 = along(tr.uv[i]), a1 = along(tr.uv[i + 1]);
      const double target = fp.seam + P * std::ceil((std::min(a0, a1) - fp.seam) / P);
      if (target > std::max(a0, a1)) continue;
      // Bisection on the fin's curve parameter for the point where the loop crosses the seam.
      const FinUse& u = lp.fins[tr.fin[i]];
      const store::Fin* fin = s_.Get<store::Fin>(u.fin);
      geom::CurveUse use;
      if (!fin || !geom::FinCurveUse(s_, *fin, use)) continue;
      double ta = tr.t[i], tb = tr.t[i + 1];
      gp_Pnt2d pa = tr.uv[i];
      const double sa = a0 - target;
      Vec3 q[1];
      for (int it = 0; it < 60; ++it) {
        const double tm = 0.5 * (ta + tb);
        // No double lies between the ends: further steps could only move an end onto the other,
        // which leaves the point taken below where it is.
        if (tm == ta || tm == tb) break;
        if (!use.geom->Eval(tm, 0, q)) break;
        gp_Pnt2d pm = os.NextValueOfUV(pa, Pnt(q[0]), 1e-9);
        double am = along(pm);
        am += P * std::round((along(pa) - am) / P);
        pm.SetCoord(d + 1, am);
        if ((am - target) * sa > 0) {
          ta = tm;
          pa = pm;
        } else {
          tb = tm;
        }
      }
      if (!use.geom->Eval(0.5 * (ta + tb), 0, q)) continue;
      lp.seam_point = Pnt(q[0]);
      splits_[u.edge].push_back(*lp.seam_point);
    }
  }
}

// Curves OCCT holds exactly: lines, conics, B-curves and trimmed curves of them.
bool ExactInOcct(const geom::Curve& c) {
  switch (c.Kind()) {
    case geom::CurveKind::Line:
    case geom::CurveKind::Circle:
    case geom::CurveKind::Ellipse:
    case geom::CurveKind::BCurve:
      return true;
    case geom::CurveKind::Trimmed: {
      const auto& basis = static_cast<const geom::TrimmedCurve&>(c).Data().basis_curve;
      return basis && ExactInOcct(*basis);
    }
    default:
      return false;
  }
}

// A B-spline through points of a curve use, at the curve's own parameters.
Handle(Geom_Curve) Interpolate(const geom::CurveUse& use) {
  const int n = 40;
  Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, n + 1);
  Handle(TColStd_HArray1OfReal) ts = new TColStd_HArray1OfReal(1, n + 1);
  for (int i = 0; i <= n; ++i) {
    const double t = use.interval.low + use.interval.Length() * i / n;
    Vec3 q[1];
    if (!use.geom->Eval(t, 0, q)) return nullptr;
    pts->SetValue(i + 1, Pnt(q[0]));
    ts->SetValue(i + 1, t);
  }
  GeomAPI_Interpolate fit(pts, ts, false, 1e-9);
  fit.Perform();
  if (!fit.IsDone()) return nullptr;
  return Handle(Geom_Curve)(fit.Curve());
}

TopoDS_Vertex Exporter::VertexAt(const gp_Pnt& p, double tol) {
  TopoDS_Vertex v;
  bb_.MakeVertex(v, p, tol);
  extra_vertices_.push_back(v);
  return v;
}

Status Exporter::BuildEdges() {
  const store::Body* b = s_.Get<store::Body>(map_->body);
  vertices_.reserve(b->vertices.size());
  segments_.reserve(b->edges.size());
  // Per edge: split parameters, and the vertices and parameters of its segments' ends.
  std::vector<double> cuts, ts;
  std::vector<TopoDS_Vertex> vs;
  for (Tag vt : b->vertices) {
    const store::Vertex* v = s_.Get<store::Vertex>(vt);
    const store::PointEnt* p = v ? s_.Get<store::PointEnt>(v->point) : nullptr;
    if (!p || !p->geom) return Status::Error(PK_ERROR_missing_geom, "a vertex has no point");
    TopoDS_Vertex ov;
    bb_.MakeVertex(ov, Pnt(p->geom->Pvec()), std::max(v->tolerance, kOcctTolerance));
    vertices_[vt] = ov;
    map_->shapes[vt] = ov;
    map_->tags.Bind(ov, vt);
  }
  for (Tag et : b->edges) {
    const store::Edge* e = s_.Get<store::Edge>(et);
    if (!e) continue;
    if (!e->curve && e->start && e->start == e->end) {
      const store::TagList fins = store::EdgeFins(s_, et);
      bool fin_curve = false;
      for (Tag f : fins)
        if (const store::Fin* fr = s_.Get<store::Fin>(f); fr && fr->curve) fin_curve = true;
      if (!fin_curve) continue;  // an apex edge: made with its face
    }
    Handle(Geom_Curve) curve;
    geom::CurveUse use;
    geom::OcctParamMap cmap;
    if (e->curve) {
      const store::CurveEnt* ce = s_.Get<store::CurveEnt>(e->curve);
      if (!ce || !ce->geom) return Status::Error(PK_ERROR_missing_geom, "an edge has no curve");
      if (!geom::EdgeCurveUse(s_, *e, use))
        return Status::Error(PK_ERROR_bad_geometry, "the part of its curve an edge uses cannot be found");
      if (ExactInOcct(*ce->geom)) {
        const geom::OcctCurveCache& cc = geom::OcctCurve(*ce->geom);
        if (cc.curve.IsNull()) return Status::Error(PK_ERROR_bad_geometry, "an edge's curve cannot be given to OCCT");
        curve = cc.curve;
        cmap = cc.map;
      } else {
        // Intersection and SP-curves: a curve through the part the edge uses, at the record's parameters.
        curve = Interpolate(use);
        if (curve.IsNull()) return Status::Error(PK_ERROR_bad_geometry, "an edge's curve cannot be given to OCCT");
      }
      map_->geometry[curve.get()] = ShapeMap::GeomUse{e->curve, Handle(Standard_Transient)(curve), 1};
    } else {
      // A tolerant edge: a curve through points of its first fin's own curve (an SP-curve, normally),
      // at that curve's parameters; its p-curves are then projected like any other edge's.
      for (Tag f : store::EdgeFins(s_, et)) {
        const store::Fin* fr = s_.Get<store::Fin>(f);
        if (!fr || !fr->curve || !geom::FinCurveUse(s_, *fr, use)) continue;
        if (!fr->positive) use.along = !use.along;
        curve = Interpolate(use);
        if (!curve.IsNull()) break;
      }
      if (curve.IsNull()) return Status::Error(PK_ERROR_missing_geom, "an edge has no curve");
      // A curve of no record: an edge coming back on it unchanged stays tolerant.
      map_->geometry[curve.get()] = ShapeMap::GeomUse{0, Handle(Standard_Transient)(curve), 1};
    }
    double a = cmap.ToOcct(use.interval.low), c = cmap.ToOcct(use.interval.high);
    bool along = use.along;
    if (a > c) {
      std::swap(a, c);
      along = !along;
    }
    const bool ring = !e->start;
    // Split parameters inside the OCCT range, in increasing order.
    cuts.clear();
    const double period = curve->IsPeriodic() ? curve->Period() : 0.0;
    if (const auto wanted = splits_.find(et); wanted != splits_.end())
      for (const gp_Pnt& q : wanted->second) {
        gp_Pnt proj;
        double x = a;
        ShapeAnalysis_Curve().Project(curve, q, 1e-7, proj, x, a, c, false);
        if (period > 0) x = Wrap(x, a, period);
        cuts.push_back(x);
      }
    std::sort(cuts.begin(), cuts.end());
    const double eps = 1e-9 * std::max(1.0, c - a);
    if (ring && !cuts.empty() && period > 0) {
      // The ring's own vertex goes to the first cut. A ring on a closed curve that is not periodic
      // (a closed B-curve) cannot run past its ends: it keeps a vertex at them and is split at the cut.
      const double shift = cuts.front() - a;
      a += shift;
      c += shift;
      cuts.erase(cuts.begin());
    }
    cuts.erase(std::remove_if(cuts.begin(), cuts.end(), [&](double x) { return x <= a + eps || x >= c - eps; }),
               cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end(), [&](double x, double y) { return y - x <= eps; }), cuts.end());
    // Vertices at a, each cut, c (OCCT order).
    const double tol = std::max(e->tolerance, kOcctTolerance);
    vs.clear();
    ts.clear();
    TopoDS_Vertex va, vc;
    if (ring) {
      va = vc = VertexAt(curve->Value(a), tol);
    } else {
      va = vertices_[along ? e->start : e->end];
      vc = vertices_[along ? e->end : e->start];
    }
    vs.push_back(va);
    ts.push_back(a);
    for (double x : cuts) {
      vs.push_back(VertexAt(curve->Value(x), tol));
      ts.push_back(x);
    }
    vs.push_back(vc);
    ts.push_back(c);
    std::vector<Segment> segments;
    segments.reserve(vs.size() - 1);
    for (size_t i = 0; i + 1 < vs.size(); ++i) {
      TopoDS_Edge oe = CurveEdge(curve, ts[i], ts[i + 1], tol);
      bb_.Add(oe, vs[i].Oriented(TopAbs_FORWARD));
      bb_.Add(oe, vs[i + 1].Oriented(TopAbs_REVERSED));
      Made(oe, vs[i], vs[i + 1]);
      Segment p;
      p.edge = oe;
      p.start = curve->Value(ts[i]);
      p.end = curve->Value(ts[i + 1]);
      segments.push_back(p);
    }
    if (!along) {
      std::reverse(segments.begin(), segments.end());
      for (Segment& p : segments) {
        p.edge = TopoDS::Edge(p.edge.Reversed());
        std::swap(p.start, p.end);
      }
    }
    auto& list = map_->edges[et];
    for (const Segment& p : segments) {
      list.push_back(p.edge);
      map_->tags.Bind(p.edge, et);
    }
    segments_[et] = std::move(segments);
  }
  return Status{};
}

std::vector<Use> Exporter::LoopUses(const LoopPlan& lp) const {
  std::vector<Use> uses;
  uses.reserve(lp.fins.size());
  for (const FinUse& u : lp.fins) {
    auto it = segments_.find(u.edge);
    if (it == segments_.end()) continue;
    const std::vector<Segment>& ps = it->second;
    if (u.along) {
      for (const Segment& p : ps) uses.push_back({p.edge, p.start, p.end});
    } else {
      for (auto r = ps.rbegin(); r != ps.rend(); ++r)
        uses.push_back({TopoDS::Edge(r->edge.Reversed()), r->end, r->start});
    }
  }
  return uses;
}

// The p-curve of a B-curve lying on a flat B-surface patch of degree 1 whose poles are an affine
// image of its knot grid (a parallelogram grid, as a B-surface copy of a plane comes): the surface
// is then S(u, v) = O + (u - u0) A + (v - v0) B exactly, and the curve's p-curve is the B-curve of
// the same degree, knots and weights through the poles taken back by that map, with the curve's
// own parameter. Null when the surface or the curve is of another kind, or a pole of the curve lies
// farther than `tol` from the patch's plane; `deviation` is the farthest pole's distance from it.
Handle(Geom2d_Curve) PCurveOnFlatPatch(const Handle(Geom_Curve)& curve, double first, double last,
                                       const Handle(Geom_Surface)& surface, double tol, double& deviation) {
  Handle(Geom_BSplineSurface) bs = Handle(Geom_BSplineSurface)::DownCast(surface);
  Handle(Geom_Curve) basis = curve;
  if (auto t = Handle(Geom_TrimmedCurve)::DownCast(basis)) basis = t->BasisCurve();
  Handle(Geom_BSplineCurve) bc = Handle(Geom_BSplineCurve)::DownCast(basis);
  if (bs.IsNull() || bc.IsNull() || bs->UDegree() != 1 || bs->VDegree() != 1 || bs->IsURational() ||
      bs->IsVRational() || bs->IsUPeriodic() || bs->IsVPeriodic())
    return nullptr;
  // The edge's range within the curve's own: a periodic curve's edge may run past it, and such a
  // p-curve is left to the projection, which gives one over the edge's range.
  const double slack = Precision::PConfusion();
  if (first < bc->FirstParameter() - slack || last > bc->LastParameter() + slack) return nullptr;
  // Degree 1 with simple knots: pole (i, j) is the point at knots (i, j).
  const int nu = bs->NbUPoles(), nv = bs->NbVPoles();
  if (nu < 2 || nv < 2 || bs->NbUKnots() != nu || bs->NbVKnots() != nv) return nullptr;
  const double u0 = bs->UKnot(1), v0 = bs->VKnot(1);
  const gp_XYZ o = bs->Pole(1, 1).XYZ();
  const gp_XYZ a = (bs->Pole(2, 1).XYZ() - o) / (bs->UKnot(2) - u0);
  const gp_XYZ b = (bs->Pole(1, 2).XYZ() - o) / (bs->VKnot(2) - v0);
  const gp_XYZ n = a.Crossed(b);
  const double aa = a.Dot(a), ab = a.Dot(b), bb = b.Dot(b), det = aa * bb - ab * ab;
  if (!(n.Modulus() > 0.0) || !(det > 0.0)) return nullptr;
  const gp_XYZ unit = n / n.Modulus();
  const double exact = 1e-12 * std::max(1.0, o.Modulus() + (bs->Pole(nu, nv).XYZ() - o).Modulus());
  for (int i = 1; i <= nu; ++i)
    for (int j = 1; j <= nv; ++j) {
      const gp_XYZ want = o + a * (bs->UKnot(i) - u0) + b * (bs->VKnot(j) - v0);
      if ((bs->Pole(i, j).XYZ() - want).Modulus() > exact) return nullptr;
    }
  const int np = bc->NbPoles();
  TColgp_Array1OfPnt2d poles(1, np);
  deviation = 0.0;
  for (int k = 1; k <= np; ++k) {
    const gp_XYZ r = bc->Pole(k).XYZ() - o;
    deviation = std::max(deviation, std::fabs(r.Dot(unit)));
    const double ra = r.Dot(a), rb = r.Dot(b);
    poles.SetValue(k, gp_Pnt2d(u0 + (bb * ra - ab * rb) / det, v0 + (aa * rb - ab * ra) / det));
  }
  if (deviation > tol) return nullptr;
  TColStd_Array1OfReal knots(1, bc->NbKnots());
  TColStd_Array1OfInteger mults(1, bc->NbKnots());
  bc->Knots(knots);
  bc->Multiplicities(mults);
  try {
    if (!bc->IsRational()) return new Geom2d_BSplineCurve(poles, knots, mults, bc->Degree(), bc->IsPeriodic());
    TColStd_Array1OfReal weights(1, np);
    bc->Weights(weights);
    return new Geom2d_BSplineCurve(poles, weights, knots, mults, bc->Degree(), bc->IsPeriodic());
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

// OCCT's projection of a curve over [first, last] onto a surface, at `tol` and, where it finds none,
// at looser tolerances: real files carry edges that lie on their faces only to a few 1e-7 (curves and
// B-surfaces fitted by their writer), and the edge then takes on the looser tolerance. Null when
// none is found; `tol` is the last tried.
Handle(Geom2d_Curve) ProjectOnto(const Handle(Geom_Curve)& c, double first, double last, const Handle(Geom_Surface)& surface,
                                 double& tol) {
  Handle(Geom2d_Curve) pc = GeomProjLib::Curve2d(c, first, last, surface, tol);
  for (double looser : {1e-6, 1e-5, 1e-4}) {
    if (!pc.IsNull()) break;
    tol = looser;
    pc = GeomProjLib::Curve2d(c, first, last, surface, tol);
  }
  return pc;
}

// Whether a curve is one whose projection may run beside others: lines, conics and B-splines, trimmed
// or not, hold no state that the projection changes (B-splines once primed).
bool SharableCurve(const Handle(Geom_Curve)& curve) {
  Handle(Geom_Curve) c = curve;
  while (auto t = Handle(Geom_TrimmedCurve)::DownCast(c)) c = t->BasisCurve();
  return !Handle(Geom_BSplineCurve)::DownCast(c).IsNull() || !Handle(Geom_BezierCurve)::DownCast(c).IsNull() ||
         !Handle(Geom_Line)::DownCast(c).IsNull() || !Handle(Geom_Conic)::DownCast(c).IsNull();
}

// The projections the faces' building will make onto B-surfaces, made beforehand on a few threads:
// on B-surface parts they are most of a conversion, each a pure function of its curve, range,
// surface and tolerance, so the p-curves are the ones the building would make itself. Only what the
// building would project is made (not what the p-curve cache or an exact p-curve on a flat patch
// answers); a projection that fails here is left to the building, which makes it again in turn.
void Exporter::ProjectAhead() {
  const unsigned threads = static_cast<unsigned>(g_projection_threads.load());
  if (threads < 2) return;
  std::vector<Projection*> jobs;
  for (const FacePlan& fp : plans_) {
    const OccSurface& os = *fp.surf;
    if (os.plane || Handle(Geom_BSplineSurface)::DownCast(os.surf).IsNull()) continue;
    for (const LoopPlan& lp : fp.loops)
      for (const Use& u : LoopUses(lp)) {
        const auto key = std::make_pair(static_cast<const void*>(u.edge.TShape().get()),
                                        static_cast<const void*>(os.surf.get()));
        if (ahead_.count(key)) continue;
        double first = 0.0, last = 0.0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(u.edge, first, last);
        if (curve.IsNull() || !SharableCurve(curve) || !std::isfinite(first) || !std::isfinite(last) ||
            std::fabs(last - first) < Precision::PConfusion())
          continue;
        CachedPCurve kept;
        double deviation = 0.0;
        if (FindPCurve(curve, os.surf, std::min(first, last), std::max(first, last), kept) ||
            !PCurveOnFlatPatch(curve, first, last, os.surf, 1e-7, deviation).IsNull())
          continue;
        Projection& pr = ahead_[key];
        pr.curve = curve;
        pr.first = first;
        pr.last = last;
        pr.surface = os.surf;
        jobs.push_back(&pr);
      }
  }
  if (jobs.size() < 2) return;
  for (Projection* pr : jobs) {
    ComputeKept(pr->curve);
    ComputeKept(pr->surface);
  }
  std::atomic<size_t> next{0};
  auto work = [&]() {
    for (size_t i = next.fetch_add(1); i < jobs.size(); i = next.fetch_add(1)) {
      Projection& pr = *jobs[i];
      try {
        pr.tol = 1e-7;
        pr.pcurve = ProjectOnto(pr.curve, pr.first, pr.last, pr.surface, pr.tol);
        pr.made = true;
      } catch (...) {
        pr.pcurve.Nullify();
      }
    }
  };
  ShareAmongThreads(work, threads, jobs.size());
}

// Projects an edge onto the face's surface and records the p-curve, moved by whole periods so that it
// starts next to `hint`; gives the p-curve's start and end in the edge's direction of use.
bool Exporter::AddPCurve(const TopoDS_Edge& e, const TopoDS_Face& f, const OccSurface& os, const gp_Pnt2d& hint,
                         gp_Pnt2d& start, gp_Pnt2d& end) {
  double a = 0, b = 0;
  Handle(Geom_Curve) c = BRep_Tool::Curve(e, a, b);
  if (c.IsNull()) return false;
  // An edge whose parameter range is empty or not finite (damaged data) has no p-curve: OCCT's
  // approximation of its projection onto a curved surface never ends.
  if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(b - a) < Precision::PConfusion()) return false;
  double tol = 1e-7;
  // A p-curve kept from an earlier shape with this curve and surface is taken as it is; only a new
  // projection needs OCCT's same-parameter pass.
  CachedPCurve kept;
  bool cached = FindPCurve(c, os.surf, std::min(a, b), std::max(a, b), kept);
  const bool fwd = e.Orientation() == TopAbs_FORWARD;
  // The whole periods that move a p-curve so that it starts next to `hint`.
  auto to_hint = [&](const Handle(Geom2d_Curve)& p) {
    const gp_Pnt2d s0 = p->Value(fwd ? a : b);
    gp_Vec2d shift(0, 0);
    for (int d = 0; d < 2; ++d) {
      if (!os.closed[d]) continue;
      const double have = d == 0 ? s0.X() : s0.Y();
      const double want = d == 0 ? hint.X() : hint.Y();
      shift.SetCoord(d + 1, std::round((want - have) / os.period[d]) * os.period[d]);
    }
    return shift;
  };
  // A kept p-curve that lies on the surface only inside its range (one of a periodic surface, kept under
  // its clamped form) is taken where the layout moves it just as far as that needs.
  if (cached && (kept.bounded[0] || kept.bounded[1])) {
    const gp_Vec2d moved = to_hint(kept.curve);
    for (int d = 0; d < 2; ++d) {
      const double scale = std::max(1.0, os.period[d]);
      if (std::fabs(moved.Coord(d + 1) - kept.shift.Coord(d + 1)) > 1e-9 * scale) cached = false;
    }
  }
  // On a flat B-surface patch the p-curve of a B-curve is exact and needs no projection.
  double deviation = 0.0;
  Handle(Geom2d_Curve) exact;
  if (!cached) exact = PCurveOnFlatPatch(c, a, b, os.surf, 1e-7, deviation);
  if (!exact.IsNull()) tol = std::max(tol, deviation);
  Handle(Geom2d_Curve) pc = cached ? kept.curve : exact;
  if (!cached && pc.IsNull()) {
    auto it = ahead_.find(std::make_pair(static_cast<const void*>(e.TShape().get()),
                                         static_cast<const void*>(os.surf.get())));
    if (it != ahead_.end() && it->second.made && it->second.curve == c && it->second.first == a &&
        it->second.last == b && it->second.surface == os.surf) {
      pc = it->second.pcurve;
      tol = it->second.tol;
      AddProjectedAhead(1);
    } else {
      pc = ProjectOnto(c, a, b, os.surf, tol);
    }
  }
  if (pc.IsNull()) return false;
  if (cached) tol = std::max(tol, kept.tolerance);
  const gp_Vec2d shift = to_hint(pc);
  if (shift.Magnitude() > 0) pc = Handle(Geom2d_Curve)::DownCast(pc->Translated(shift));
  bb_.UpdateEdge(e, pc, f, std::max(tol, BRep_Tool::Tolerance(e)));
  // Only lines and conics in the parameter plane, and the p-curves on flat patches, are exact;
  // approximations get OCCT's same-parameter pass, which also sets the tolerance they need.
  Handle(Geom2d_Curve) basis = pc;
  if (auto t = Handle(Geom2d_TrimmedCurve)::DownCast(basis)) basis = t->BasisCurve();
  if (!cached && exact.IsNull() &&
      (basis.IsNull() || (!basis->IsKind(STANDARD_TYPE(Geom2d_Conic)) && !basis->IsKind(STANDARD_TYPE(Geom2d_Line)))))
    bb_.SameParameter(e, false);
  start = pc->Value(fwd ? a : b);
  end = pc->Value(fwd ? b : a);
  return true;
}

Status Exporter::BuildFace(FacePlan& fp, TopoDS_Face& out) {
  const OccSurface& os = *fp.surf;
  const store::Face* f = s_.Get<store::Face>(fp.face);
  TopoDS_Face face;
  bb_.MakeFace(face, os.surf, kOcctTolerance);
  auto fail = [](const char* m) { return Status::Error(PK_ERROR_bad_geometry, m); };
  const bool layout = os.closed[0] || os.closed[1];

  // A degenerate edge at the pole at the vertex, along the pole line from `from` by `step`.
  auto pole_edge = [&](const OccSurface::Pole& pl, const TopoDS_Vertex& v, const gp_Pnt2d& from, double step) {
    const int d = 1 - pl.fixed;
    TopoDS_Edge de;
    bb_.MakeEdge(de);
    bb_.Degenerated(de, true);
    gp_Pnt2d o = from;
    o.SetCoord(pl.fixed + 1, pl.value);
    gp_Dir2d dir(d == 0 ? (step > 0 ? 1 : -1) : 0, d == 0 ? 0 : (step > 0 ? 1 : -1));
    bb_.UpdateEdge(de, new Geom2d_Line(o, dir), face, kOcctTolerance);
    bb_.Add(de, v.Oriented(TopAbs_FORWARD));
    bb_.Add(de, v.Oriented(TopAbs_REVERSED));
    Made(de, v, v);
    bb_.Range(de, 0.0, std::fabs(step));
    return de;
  };

  // A loop's uses with p-curves starting near `hint`; returns the wire's edges in order. The wire starts
  // with a use that does not leave a pole where there is one, so that every pole on the way gets its
  // degenerate edge (the loops of a face on a closed surface start so already, where their traces
  // start); a loop all of whose uses leave a pole is closed across it at the end.
  auto add_loop = [&](std::vector<Use> uses, gp_Pnt2d hint, std::vector<TopoDS_Edge>& wire,
                      gp_Pnt2d& end) -> bool {
    if (!os.poles.empty()) {
      const auto first = std::find_if(uses.begin(), uses.end(), [&](const Use& u) { return !os.PoleAt(u.start); });
      if (first != uses.end()) std::rotate(uses.begin(), first, uses.end());
    }
    gp_Pnt2d cur = hint;
    gp_Pnt2d first_start, first_end;
    wire.reserve(wire.size() + uses.size() + 1);
    for (size_t i = 0; i < uses.size(); ++i) {
      gp_Pnt2d s, e;
      if (!os.plane) {
        if (!AddPCurve(uses[i].edge, face, os, cur, s, e)) return false;
        // Leaving a pole: a degenerate edge along the pole line from where the boundary arrived.
        const OccSurface::Pole* pl = i > 0 ? os.PoleAt(uses[i].start) : nullptr;
        if (pl) {
          const int d = 1 - pl->fixed;
          const bool above = e.Coord(pl->fixed + 1) > pl->value;
          const double step = AcrossPole(*pl, cur.Coord(d + 1), s.Coord(d + 1), above, os.period[d]);
          gp_Pnt2d want = cur;
          want.SetCoord(d + 1, cur.Coord(d + 1) + step);
          if (!AddPCurve(uses[i].edge, face, os, want, s, e)) return false;
          if (std::fabs(step) > 1e-12) wire.push_back(pole_edge(*pl, TopExp::LastVertex(uses[i - 1].edge, true), cur, step));
        }
        if (i == 0) {
          first_start = s;
          first_end = e;
        }
        cur = e;
      }
      wire.push_back(uses[i].edge);
    }
    // A loop that starts by leaving a pole (every edge of a loop may start at one, as on a sphere's
    // lune) is closed by the degenerate edge there, from where its last edge arrives.
    if (!os.plane && uses.size() > 1)
      if (const OccSurface::Pole* pl = os.PoleAt(uses.front().start)) {
        const int d = 1 - pl->fixed;
        const bool above = first_end.Coord(pl->fixed + 1) > pl->value;
        const double step = AcrossPole(*pl, cur.Coord(d + 1), first_start.Coord(d + 1), above, os.period[d]);
        if (std::fabs(step) > 1e-12) wire.push_back(pole_edge(*pl, TopExp::FirstVertex(uses.front().edge, true), cur, step));
      }
    end = cur;
    return true;
  };
  // The face's edges for its shell's closure (see face_edges_).
  std::vector<const TopoDS_TShape*> face_edges;
  bool face_edges_known = true;
  auto make_wire = [&](const std::vector<TopoDS_Edge>& edges) {
    TopoDS_Wire w;
    bb_.MakeWire(w);
    // The wire's vertex occurrences: both ends of each edge used forward or reversed (an internal or
    // external edge makes its vertices so too, which the closure leaves out).
    std::vector<const TopoDS_TShape*> ends;
    ends.reserve(2 * edges.size());
    edge_uses_ += edges.size();
    bool ends_known = true;
    for (const TopoDS_Edge& e : edges) {
      bb_.Add(w, e);
      if (e.Orientation() != TopAbs_FORWARD && e.Orientation() != TopAbs_REVERSED) continue;
      const auto it = ends_.find(e.TShape().get());
      if (it == ends_.end() || !e.Location().IsIdentity()) {
        ends_known = face_edges_known = false;
        continue;
      }
      ends.push_back(it->second.first);
      ends.push_back(it->second.second);
      if (!BRep_Tool::Degenerated(e)) face_edges.push_back(e.TShape().get());
    }
    w.Closed(ends_known ? EvenCounts(ends) : ClosedByParity(w));
    return w;
  };
  // Where a loop's trace starts in the parameter plane.
  auto start_uv = [&](const LoopPlan& lp) { return lp.trace.uv.empty() ? gp_Pnt2d(0, 0) : lp.trace.uv.front(); };

  if (!layout) {
    for (const LoopPlan& lp : fp.loops) {
      std::vector<TopoDS_Edge> w;
      gp_Pnt2d end;
      if (!add_loop(LoopUses(lp), gp_Pnt2d(0, 0), w, end)) return fail("an edge cannot be projected onto its face");
      bb_.Add(face, make_wire(w));
    }
  } else if (fp.dir < 0 && !fp.natural) {
    // Every loop inside one period: place each near the outer loop.
    const LoopPlan* outer = nullptr;
    for (const LoopPlan& lp : fp.loops)
      if (lp.area > 0 && (!outer || lp.area > outer->area)) outer = &lp;
    // On a surface closed but not periodic in OCCT the face must lie within the surface's range: the
    // outer loop is moved there by whole periods (its trace may start on the other side of the range's
    // start, where a boundary edge lies along it), and the other loops with it.
    double shift[2] = {0, 0};
    for (int d = 0; d < 2; ++d) {
      const bool per = d == 0 ? os.surf->IsUPeriodic() : os.surf->IsVPeriodic();
      if (os.closed[d] && !per && outer)
        shift[d] = -os.period[d] * std::floor((outer->box_lo[d] - os.lo[d] + 1e-9 * os.period[d]) / os.period[d]);
    }
    for (const LoopPlan& lp : fp.loops) {
      gp_Pnt2d hint = start_uv(lp);
      for (int d = 0; d < 2; ++d)
        if (os.closed[d] && outer) {
          const double k = std::round((outer->centre[d] - lp.centre[d]) / os.period[d]);
          hint.SetCoord(d + 1, hint.Coord(d + 1) + k * os.period[d] + shift[d]);
        }
      std::vector<TopoDS_Edge> w;
      gp_Pnt2d end;
      if (!add_loop(LoopUses(lp), hint, w, end)) return fail("an edge cannot be projected onto its face");
      bb_.Add(face, make_wire(w));
    }
  } else if (fp.natural) {
    double lo[2], hi[2];
    for (int d = 0; d < 2; ++d) {
      lo[d] = fp.natural_lo[d];
      hi[d] = os.closed[d] ? lo[d] + os.period[d] : os.hi[d];
      if (Precision::IsInfinite(lo[d]) || Precision::IsInfinite(hi[d]))
        return fail("a face without a bounding loop lies on an unbounded surface");
    }
    BRepBuilderAPI_MakeFace mf(os.surf, lo[0], hi[0], lo[1], hi[1], kOcctTolerance);
    if (!mf.IsDone()) return fail("the natural boundary of a face cannot be made");
    // The natural wire's p-curves belong to the surface, which this face shares.
    for (TopoDS_Iterator it(mf.Face()); it.More(); it.Next())
      if (it.Value().ShapeType() == TopAbs_WIRE) bb_.Add(face, it.Value());
    face_edges_known = false;
    for (const LoopPlan& lp : fp.loops) {
      gp_Pnt2d hint = start_uv(lp);
      for (int d = 0; d < 2; ++d)
        if (os.closed[d]) {
          const double k = std::floor((lp.box_lo[d] - lo[d]) / os.period[d]);
          hint.SetCoord(d + 1, hint.Coord(d + 1) - k * os.period[d]);
        }
      std::vector<TopoDS_Edge> w;
      gp_Pnt2d end;
      if (!add_loop(LoopUses(lp), hint, w, end)) return fail("an edge cannot be projected onto its face");
      bb_.Add(face, make_wire(w));
    }
  } else {
    const int d = fp.dir;
    const int x = 1 - d;  // the direction across the seam
    const double P = os.period[d];
    const double a = fp.seam;
    // Winding loops (real and, where the face reaches a pole or apex, virtual ones) sorted across.
    struct Band {
      const LoopPlan* loop = nullptr;  // null: a pole
      int sigma = 0;                   // +1 when the loop runs along increasing `d`
      int side = 0;                    // +1: the face lies on the larger-`x` side
      double across = 0;
      gp_Pnt pole;
    };
    std::vector<Band> bands;
    for (const LoopPlan& lp : fp.loops) {
      if (lp.winding[d] == 0) continue;
      if (!lp.seam_point) return fail("a winding loop does not meet the seam");
      Band bd;
      bd.loop = &lp;
      bd.sigma = lp.winding[d] > 0 ? 1 : -1;
      bd.side = d == 0 ? bd.sigma : -bd.sigma;
      bd.across = lp.centre[x];
      bands.push_back(bd);
    }
    std::sort(bands.begin(), bands.end(), [](const Band& p, const Band& q) { return p.across < q.across; });
    const bool x_closed = os.closed[x];
    // A pole of the surface on the needed side of the winding loops (a sphere's pole, a cone's apex).
    auto find_pole = [&](bool low, double limit, Band& pole) -> bool {
      for (const OccSurface::Pole& pl : os.poles) {
        if (pl.fixed != x || (low ? pl.value >= limit : pl.value <= limit)) continue;
        pole.loop = nullptr;
        pole.across = pl.value;
        pole.pole = pl.p;
        return true;
      }
      return false;
    };
    if (!bands.empty() && bands.front().side < 0) {
      if (x_closed) {
        Band bd = bands.front();
        bd.across += os.period[x];
        bands.erase(bands.begin());
        bands.push_back(bd);
      } else {
        Band pole;
        if (!find_pole(true, bands.front().across, pole)) return fail("a face reaches an open end of its surface");
        pole.sigma = d == 0 ? 1 : -1;
        pole.side = 1;
        bands.insert(bands.begin(), pole);
      }
    }
    if (!bands.empty() && bands.back().side > 0) {
      Band pole;
      if (!find_pole(false, bands.back().across, pole)) return fail("a face reaches an open end of its surface");
      pole.sigma = d == 0 ? -1 : 1;
      pole.side = -1;
      bands.push_back(pole);
    }
    if (bands.size() % 2) return fail("the winding loops of a face do not pair up");
    // Non-winding loops (holes between bands) placed within [a, a + P].
    for (const LoopPlan& lp : fp.loops) {
      if (lp.winding[d] != 0) continue;
      gp_Pnt2d hint = start_uv(lp);
      const double k = std::floor((lp.box_lo[d] - a) / P);
      hint.SetCoord(d + 1, hint.Coord(d + 1) - k * P);
      std::vector<TopoDS_Edge> w;
      gp_Pnt2d end;
      if (!add_loop(LoopUses(lp), hint, w, end)) return fail("an edge cannot be projected onto its face");
      bb_.Add(face, make_wire(w));
    }
    for (size_t k = 0; k + 1 < bands.size(); k += 2) {
      Band& lower = bands[k];
      Band& upper = bands[k + 1];
      if (lower.side != 1 || upper.side != -1) return fail("the winding loops of a face do not pair up");
      // Each band's uses starting at its seam vertex.
      auto rotated = [&](const Band& bd, std::vector<Use>& uses) -> bool {
        uses = LoopUses(*bd.loop);
        const gp_Pnt sp = *bd.loop->seam_point;
        for (size_t i = 0; i < uses.size(); ++i)
          if (uses[i].start.Distance(sp) < 1e-6) {
            std::rotate(uses.begin(), uses.begin() + static_cast<long>(i), uses.end());
            return true;
          }
        return false;
      };
      const double a_start_lower = lower.sigma > 0 ? a : a + P;
      const double a_up = lower.sigma > 0 ? a + P : a;    // where the seam runs up
      const double a_down = lower.sigma > 0 ? a : a + P;  // where it comes back down
      std::vector<TopoDS_Edge> wire;
      TopoDS_Vertex v_lower, v_upper;
      double c_lower = 0, c_upper = 0;
      auto lay_band = [&](Band& bd, double along_start, TopoDS_Vertex& v, double& c) -> bool {
        if (!bd.loop) {
          // A degenerate edge at the pole, running from along_start by sigma * P.
          TopoDS_Vertex pv;
          bool found = false;
          for (Tag av : fp.apexes) {
            auto it = vertices_.find(av);
            if (it != vertices_.end() && BRep_Tool::Pnt(it->second).Distance(bd.pole) < 1e-6) {
              pv = it->second;
              found = true;
            }
          }
          if (!found) pv = VertexAt(bd.pole, kOcctTolerance);
          TopoDS_Edge de;
          bb_.MakeEdge(de);
          bb_.Degenerated(de, true);
          gp_Pnt2d o(0, 0);
          o.SetCoord(d + 1, along_start);
          o.SetCoord(x + 1, bd.across);
          gp_Dir2d dir(d == 0 ? bd.sigma : 0, d == 0 ? 0 : bd.sigma);
          bb_.UpdateEdge(de, new Geom2d_Line(o, dir), face, kOcctTolerance);
          bb_.Add(de, pv.Oriented(TopAbs_FORWARD));
          bb_.Add(de, pv.Oriented(TopAbs_REVERSED));
          Made(de, pv, pv);
          bb_.Range(de, 0.0, P);
          wire.push_back(de);
          for (Tag av : fp.apexes) {
            auto it = vertices_.find(av);
            if (it == vertices_.end() || !it->second.IsSame(pv)) continue;
            // The apex edge of the store maps to this degenerate edge.
            for (Tag l : f->loops) {
              const store::TagList lf = store::LoopFins(s_, l);
              if (lf.size() != 1) continue;
              const store::Fin* fr = s_.Get<store::Fin>(lf.front());
              if (!fr || !fr->edge) continue;
              const store::Edge* ae = s_.Get<store::Edge>(fr->edge);
              if (ae && !ae->curve && ae->start == av) {
                map_->edges[fr->edge].push_back(de);
                map_->tags.Bind(de, fr->edge);
              }
            }
          }
          v = pv;
          c = bd.across;
          return true;
        }
        std::vector<Use> uses;
        if (!rotated(bd, uses)) return false;
        gp_Pnt2d hint = os.ValueOfUV(uses.front().start, 1e-7);
        hint.SetCoord(d + 1, along_start);
        // Keep the across-coordinate near the band's (periodic across).
        if (os.closed[x]) {
          const double kx = std::round((bd.across - hint.Coord(x + 1)) / os.period[x]);
          hint.SetCoord(x + 1, hint.Coord(x + 1) + kx * os.period[x]);
        }
        gp_Pnt2d end;
        if (!add_loop(uses, hint, wire, end)) return false;
        v = TopExp::FirstVertex(uses.front().edge, true);
        c = hint.Coord(x + 1);
        return true;
      };
      if (!lay_band(lower, a_start_lower, v_lower, c_lower)) return fail("a winding loop cannot be laid out");
      const size_t seam_at = wire.size();
      if (!lay_band(upper, a_up, v_upper, c_upper)) return fail("a winding loop cannot be laid out");
      if (!(c_upper > c_lower)) return fail("the winding loops of a face overlap");
      // The seam: the iso-line at `a` from c_lower up to c_upper.
      Handle(Geom_Curve) iso = d == 0 ? os.surf->UIso(a) : os.surf->VIso(a);
      TopoDS_Edge se;
      bb_.MakeEdge(se, iso, kOcctTolerance);
      bb_.Add(se, v_lower.Oriented(TopAbs_FORWARD));
      bb_.Add(se, v_upper.Oriented(TopAbs_REVERSED));
      Made(se, v_lower, v_upper);
      bb_.Range(se, c_lower, c_upper);
      auto line = [&](double along_value) {
        gp_Pnt2d o(0, 0);
        o.SetCoord(d + 1, along_value);
        gp_Dir2d dir(d == 0 ? 0 : 1, d == 0 ? 1 : 0);
        return Handle(Geom2d_Curve)(new Geom2d_Line(o, dir));
      };
      bb_.UpdateEdge(se, line(a_up), line(a_down), face, kOcctTolerance);
      wire.insert(wire.begin() + static_cast<long>(seam_at), TopoDS::Edge(se.Oriented(TopAbs_FORWARD)));
      wire.push_back(TopoDS::Edge(se.Oriented(TopAbs_REVERSED)));
      bb_.Add(face, make_wire(wire));
    }
  }
  // Isolated loops: internal vertices.
  for (Tag iv : fp.isolated) {
    auto it = vertices_.find(iv);
    if (it == vertices_.end()) continue;
    const gp_Pnt2d uv = os.ValueOfUV(BRep_Tool::Pnt(it->second), 1e-7);
    bb_.UpdateVertex(it->second, uv.X(), uv.Y(), face, BRep_Tool::Tolerance(it->second));
    bb_.Add(face, it->second.Oriented(TopAbs_INTERNAL));
  }
  face.Orientation(fp.forward ? TopAbs_FORWARD : TopAbs_REVERSED);
  if (face_edges_known) face_edges_[face.TShape().get()] = std::move(face_edges);
  out = face;
  return Status{};
}

Status Exporter::Run(Tag body, ShapeMap& map) {
  map = ShapeMap{};
  map_ = &map;
  map.body = body;
  const store::Body* b = s_.Get<store::Body>(body);
  if (!b) return Status::Error(PK_ERROR_wrong_entity, "not a body");

  // Plan every face first: seams decide where edges must be split.
  TraceAhead(b->faces);
  plans_.reserve(b->faces.size());
  for (Tag f : b->faces) {
    if (!s_.Get<store::Face>(f)) continue;
    FacePlan fp;
    Status st = PlanFace(f, fp);
    if (!st.ok()) return st;
    plans_.push_back(std::move(fp));
  }
  Status st = BuildEdges();
  if (!st.ok()) return st;
  ProjectAhead();
  std::unordered_map<Tag, TopoDS_Face> faces;
  faces.reserve(plans_.size());
  for (FacePlan& fp : plans_) {
    TopoDS_Face face;
    st = BuildFace(fp, face);
    if (!st.ok()) return st;
    faces[fp.face] = face;
    map.shapes[fp.face] = face;
    map.tags.Bind(face, fp.face);
  }

  // Shells, solids and the body.
  auto make_shell = [&](Tag shell, bool solid_side) {
    const store::Shell* sh = s_.Get<store::Shell>(shell);
    TopoDS_Shell os;
    bb_.MakeShell(os);
    // The shell's edge occurrences, from the faces' (a face made forward or reversed keeps its edges'
    // uses forward or reversed).
    std::vector<const TopoDS_TShape*> edges;
    bool edges_known = true;
    auto add = [&](const TopoDS_Face& face) {
      bb_.Add(os, face);
      const auto it = face_edges_.find(face.TShape().get());
      if (it == face_edges_.end()) {
        edges_known = false;
        return;
      }
      edges.insert(edges.end(), it->second.begin(), it->second.end());
    };
    for (Tag f : sh->back_faces)
      if (auto it = faces.find(f); it != faces.end()) add(it->second);
    if (!solid_side)
      for (Tag f : sh->front_faces)
        if (std::find(sh->back_faces.begin(), sh->back_faces.end(), f) == sh->back_faces.end())
          if (auto it = faces.find(f); it != faces.end()) add(TopoDS::Face(it->second.Reversed()));
    os.Closed(edges_known ? EvenCounts(edges) : ClosedByParity(os));
    map.shapes[shell] = os;
    map.tags.Bind(os, shell);
    return os;
  };
  std::vector<TopoDS_Shape> parts;
  if (b->body_type == store::BodyType::Solid) {
    for (Tag r : b->regions) {
      const store::Region* reg = s_.Get<store::Region>(r);
      if (!reg || !reg->solid) continue;
      TopoDS_Solid so;
      bb_.MakeSolid(so);
      for (Tag sh : reg->shells) bb_.Add(so, make_shell(sh, true));
      map.shapes[r] = so;
      map.tags.Bind(so, r);
      parts.push_back(so);
    }
  } else {
    for (Tag r : b->regions) {
      const store::Region* reg = s_.Get<store::Region>(r);
      if (!reg) continue;
      for (Tag sh : reg->shells) {
        const store::Shell* shr = s_.Get<store::Shell>(sh);
        if (!shr) continue;
        if (!shr->back_faces.empty() || !shr->front_faces.empty()) parts.push_back(make_shell(sh, false));
        for (Tag e : shr->wire_edges)
          if (auto it = segments_.find(e); it != segments_.end())
            for (const Segment& p : it->second) parts.push_back(p.edge);
      }
    }
  }
  if (parts.size() == 1) {
    map.shape = parts.front();
  } else {
    TopoDS_Compound c;
    bb_.MakeCompound(c);
    for (const TopoDS_Shape& p : parts) bb_.Add(c, p);
    map.shape = c;
  }
  map.tags.Bind(map.shape, body);
  FinishShape(map.shape, edge_uses_, plans_.size());
  return Status{};
}

}  // namespace

TopoDS_Edge CurveEdge(const Handle(Geom_Curve)& curve, double first, double last, double tol) {
  TopoDS_Edge e;
  BRep_Builder().MakeEdge(e);
  const Handle(BRep_TEdge)& te = *reinterpret_cast<const Handle(BRep_TEdge)*>(&e.TShape());
  Handle(BRep_Curve3D) c3d = new BRep_Curve3D(curve, TopLoc_Location());
  c3d->SetRange(first, last);
  te->ChangeCurves().Append(c3d);
  te->UpdateTolerance(tol);
  te->Modified(Standard_True);
  return e;
}

double VertexParameter(const TopoDS_Vertex& v, const TopoDS_Edge& e, const TopoDS_Vertex* vertices, size_t n) {
  const TopAbs_Orientation eo = e.Orientation();
  if (eo == TopAbs_FORWARD || eo == TopAbs_REVERSED) {
    bool found = false, rev = false;
    TopAbs_Orientation at = TopAbs_INTERNAL;
    for (size_t i = 0; i < n; ++i) {
      if (!v.IsSame(vertices[i])) continue;
      // The vertex's orientation in the edge itself (the edge taken forward).
      const TopAbs_Orientation own = eo == TopAbs_REVERSED ? TopAbs::Reverse(vertices[i].Orientation())
                                                           : vertices[i].Orientation();
      if (!found) {
        found = true;
        at = own;
      } else {
        rev = eo == TopAbs_REVERSED;
        if (own == v.Orientation()) at = own;
      }
    }
    if (at == TopAbs_FORWARD || at == TopAbs_REVERSED) {
      double first = 0.0, last = 0.0;
      BRep_Tool::Range(e, first, last);
      return (at == TopAbs_FORWARD) != rev ? first : last;
    }
  }
  return BRep_Tool::Parameter(v, e);
}

namespace {

// The object behind a handle (or pointer) when its class is exactly T, else null: DownCast's answer
// for the OCCT classes asked about here (lines, circles, planes, trimmed curves and surfaces), from
// which no class derives, without its dynamic cast.
template <class T, class B>
const T* Exact(const B* p) {
  return p && p->DynamicType() == STANDARD_TYPE(T) ? static_cast<const T*>(p) : nullptr;
}
template <class T, class B>
const T* Exact(const Handle(B)& h) {
  return Exact<T>(h.get());
}

// Whether a line or circle lies in the plane so closely that the measure below, exact for these
// curves but for rounding, stays far under the edge's tolerance and so cannot raise it. Only the
// distances from the plane are bounded: a line's at its ends, a circle's from its centre and tilt.
bool LiesInPlane(const Handle(Geom_Curve)& c, double first, double last, const gp_Pln& pln, double tol) {
  if (c.IsNull()) return false;
  const Geom_Curve* basis = c.get();
  if (const auto* trimmed = Exact<Geom_TrimmedCurve>(c)) basis = trimmed->BasisCurve().get();
  const gp_XYZ o = pln.Location().XYZ(), n = pln.Axis().Direction().XYZ();
  double off = 0.0, scale = o.Modulus();
  if (const auto* line = Exact<Geom_Line>(basis)) {
    const gp_XYZ p = line->Lin().Location().XYZ(), d = line->Lin().Direction().XYZ();
    const double a = n.Dot(p - o), b = n.Dot(d), reach = std::max(std::fabs(first), std::fabs(last));
    if (!std::isfinite(reach) || std::fabs(b) > 1e-12) return false;
    // A line at a slant to the plane projects with a shorter step: reach * b * b bounds the slip.
    off = std::max(std::fabs(a + first * b), std::fabs(a + last * b)) + reach * b * b;
    scale = std::max(scale, p.Modulus() + reach);
  } else if (const auto* circle = Exact<Geom_Circle>(basis)) {
    const gp_Circ& ci = circle->Circ();
    const gp_XYZ centre = ci.Location().XYZ();
    const double tilt =
        std::hypot(n.Dot(ci.XAxis().Direction().XYZ()), n.Dot(ci.YAxis().Direction().XYZ()));
    if (tilt > 1e-12) return false;
    off = std::fabs(n.Dot(centre - o)) + ci.Radius() * tilt;
    scale = std::max(scale, centre.Modulus() + ci.Radius());
  } else {
    return false;
  }
  return 1.5 * (off + 1e-11 * (1.0 + scale)) < 0.5 * tol;
}

// A planar face's surface as the measure below reads it, found once for all its edges: the surface
// with its location, and the plane itself (the basis of a trimmed surface) when it is one.
struct FacePlane {
  TopLoc_Location loc;  // before `surf`, which is read with it
  Handle(Geom_Surface) surf;
  Handle(Geom_Plane) plane;
  explicit FacePlane(const TopoDS_Face& face) : surf(BRep_Tool::Surface(face, loc)) {
    const Geom_Surface* s = surf.get();
    if (const auto* trimmed = Exact<Geom_RectangularTrimmedSurface>(surf)) s = trimmed->BasisSurface().get();
    if (const auto* p = Exact<Geom_Plane>(s)) plane = p;
  }
};

// The tolerance an edge needs on a planar face where it has no p-curve: its curve projected onto the
// plane and compared with the projection at 24 points, 1.5 times the largest distance, as OCCT's
// same-parameter pass measures it (negative when the edge has a p-curve on the plane, or is a line or
// circle lying in it, which the measure cannot raise).
double ToleranceOnPlane(const TopoDS_Edge& e, const FacePlane& face) {
  const Handle(Geom_Surface)& surf = face.surf;
  const bool plain = face.loc.IsIdentity();
  const TopLoc_Location on_edge =
      plain && e.Location().IsIdentity() ? TopLoc_Location() : face.loc.Predivided(e.Location());
  const Handle(BRep_TEdge)& te = *reinterpret_cast<const Handle(BRep_TEdge)*>(&e.TShape());
  for (BRep_ListIteratorOfListOfCurveRepresentation it(te->Curves()); it.More(); it.Next())
    if (it.Value()->IsCurveOnSurface(surf, on_edge)) return -1.0;
  Handle(Geom_Plane) plane = face.plane;
  TopLoc_Location curve_loc;
  double first = 0, last = 0;
  const Handle(Geom_Curve) c3d = BRep_Tool::Curve(e, curve_loc, first, last);
  if (!plain || !curve_loc.IsIdentity()) curve_loc = face.loc.Predivided(curve_loc);
  if (curve_loc.IsIdentity() && !plane.IsNull() &&
      LiesInPlane(c3d, first, last, plane->Pln(), BRep_Tool::Tolerance(e)))
    return -1.0;
  Handle(GeomAdaptor_Curve) curve = new GeomAdaptor_Curve(c3d);
  if (!curve_loc.IsIdentity())
    plane = Handle(Geom_Plane)::DownCast(plane->Transformed(curve_loc.Transformation()));
  Handle(GeomAdaptor_Surface) on = new GeomAdaptor_Surface(plane);
  const ProjLib_ProjectedCurve projection(on, curve);
  const Handle(Geom2d_Curve) pc = Geom2dAdaptor::MakeCurve(projection);
  const gp_Pln pln = on->Plane();
  constexpr int kSteps = 23;
  double d2 = 0.0;
  for (int i = 0; i <= kSteps; ++i) {
    const double t = (1.0 / kSteps) * i;
    const double u = first * (1.0 - t) + last * t;
    const gp_Pnt p = curve->Value(u);
    const gp_Pnt2d uv = pc->Value(u);
    const gp_Pnt q = ElSLib::Value(uv.X(), uv.Y(), pln);
    double d = p.SquareDistance(q);
    if (d <= Epsilon(std::max(p.XYZ().SquareModulus(), q.XYZ().SquareModulus()))) d = 0.0;
    d2 = std::max(d2, d);
  }
  return 1.5 * std::sqrt(d2);
}

// A tolerance a vertex or edge is to be raised to, kept when it exceeds the one it has.
void RaiseTo(const TopoDS_Shape& sh, double tol, TopTools_DataMapOfShapeReal& raise) {
  const double have = sh.ShapeType() == TopAbs_VERTEX ? BRep_Tool::Tolerance(TopoDS::Vertex(sh))
                                                      : BRep_Tool::Tolerance(TopoDS::Edge(sh));
  if (tol <= have) return;
  if (double* old = raise.ChangeSeek(sh))
    *old = std::max(*old, tol);
  else
    raise.Bind(sh, tol);
}

// The sub-shapes of a shape as TopExp_Explorer finds them (depth first, orientations and locations
// composed), gathered in one walk with the shape iterator, whose stack needs no heap: every edge
// occurrence with the vertices under it, the edges of every face occurrence, and the vertices under
// no edge.
struct ShapeWalk {
  struct FaceUse {
    TopoDS_Face face;
    size_t first = 0, last = 0;  // its edges: edges[first, last)
  };
  std::vector<TopoDS_Edge> edges;
  std::vector<size_t> vertex_begin;  // the vertices of edges[i]: vertices[vertex_begin[i], vertex_begin[i + 1])
  std::vector<TopoDS_Vertex> vertices;
  std::vector<FaceUse> faces;
  std::vector<TopoDS_Vertex> free_vertices;
  // Some face, edge, vertex or curve of an edge carries a location: sub-shapes are then not the same
  // exactly when their TShapes are.
  bool located = false;

  // Room is made first for the edge and face occurrences the caller expects (none when it does not
  // know).
  explicit ShapeWalk(const TopoDS_Shape& shape, size_t edges_expected = 0, size_t faces_expected = 0) {
    edges.reserve(edges_expected);
    vertex_begin.reserve(edges_expected + 1);
    vertices.reserve(2 * edges_expected);
    faces.reserve(faces_expected);
    Visit(shape);
    vertex_begin.push_back(vertices.size());
  }

 private:
  void Visit(const TopoDS_Shape& x) {
    switch (x.ShapeType()) {
      case TopAbs_EDGE: {
        const TopoDS_Edge& e = TopoDS::Edge(x);
        located |= !e.Location().IsIdentity();
        const Handle(BRep_TEdge)& te = *reinterpret_cast<const Handle(BRep_TEdge)*>(&e.TShape());
        if (!te.IsNull())
          for (BRep_ListIteratorOfListOfCurveRepresentation it(te->Curves()); it.More(); it.Next())
            located |= !it.Value()->Location().IsIdentity();
        edges.push_back(e);
        vertex_begin.push_back(vertices.size());
        for (TopoDS_Iterator vx(e); vx.More(); vx.Next()) {
          located |= !vx.Value().Location().IsIdentity();
          vertices.push_back(TopoDS::Vertex(vx.Value()));
        }
        return;
      }
      case TopAbs_VERTEX:
        located |= !x.Location().IsIdentity();
        free_vertices.push_back(TopoDS::Vertex(x));
        return;
      case TopAbs_FACE: {
        located |= !x.Location().IsIdentity();
        const size_t first = edges.size();
        for (TopoDS_Iterator it(x); it.More(); it.Next()) Visit(it.Value());
        faces.push_back(FaceUse{TopoDS::Face(x), first, edges.size()});
        return;
      }
      default:
        for (TopoDS_Iterator it(x); it.More(); it.Next()) Visit(it.Value());
    }
  }
};

// OCCT's harmonisation of tolerances without verification (BRepLib::UpdateTolerances) over a walked
// shape without locations: every edge raised to the tolerances of the faces it bounds, then every
// vertex to the largest tolerance of its edges or, when more, the size of the box round its point and
// the ends of its edges' curves and p-curves at its parameter on each (plus twice the rounding step),
// the vertex and edges taken as they first occur in the shape. Like OCCT's, it updates (and marks
// modified) only the edges and vertices whose tolerance it raises. OCCT finds the edges of each face and
// of each vertex through two indexed maps of the whole shape, hashing every occurrence; here they come
// from the walk and the vertices are told apart by their TShapes.
void HarmoniseTolerances(const ShapeWalk& w) {
  BRep_Builder bb;
  for (const ShapeWalk::FaceUse& f : w.faces) {
    const double tol = BRep_Tool::Tolerance(f.face);
    for (size_t i = f.first; i < f.last; ++i)
      if (tol > BRep_Tool::Tolerance(w.edges[i])) bb.UpdateEdge(w.edges[i], tol);
  }

  // Each vertex as it first occurs, and the occurrences of the edges it bounds, in the walk's order.
  std::vector<const TopoDS_Vertex*> first;
  std::unordered_map<const TopoDS_TShape*, size_t> index;
  index.reserve(w.vertices.size() + w.free_vertices.size());
  std::vector<std::pair<size_t, size_t>> bounds;  // (vertex, edge occurrence)
  bounds.reserve(w.vertices.size());
  for (size_t e = 0; e < w.edges.size(); ++e)
    for (size_t k = w.vertex_begin[e]; k < w.vertex_begin[e + 1]; ++k) {
      const auto [it, added] = index.emplace(w.vertices[k].TShape().get(), first.size());
      if (added) first.push_back(&w.vertices[k]);
      bounds.emplace_back(it->second, e);
    }
  for (const TopoDS_Vertex& v : w.free_vertices)
    if (index.emplace(v.TShape().get(), first.size()).second) first.push_back(&v);
  // Grouped by vertex, keeping the walk's order within each group.
  std::vector<size_t> start(first.size() + 1, 0);
  for (const auto& b : bounds) ++start[b.first + 1];
  for (size_t i = 0; i < first.size(); ++i) start[i + 1] += start[i];
  std::vector<size_t> of_vertex(bounds.size());
  {
    std::vector<size_t> fill(start.begin(), start.end() - 1);
    for (const auto& b : bounds) of_vertex[fill[b.first]++] = b.second;
  }

  constexpr double kBigTolerance = 1.e10;
  std::vector<const TopoDS_TShape*> seen;
  for (size_t v = 0; v < first.size(); ++v) {
    const TopoDS_Vertex& vertex = *first[v];
    double tol = 0.0;
    Bnd_Box box;
    box.Add(BRep_Tool::Pnt(vertex));
    seen.clear();
    for (size_t k = start[v]; k < start[v + 1]; ++k) {
      const TopoDS_Edge& e = w.edges[of_vertex[k]];
      if (std::find(seen.begin(), seen.end(), e.TShape().get()) != seen.end()) continue;
      seen.push_back(e.TShape().get());
      tol = std::max(tol, BRep_Tool::Tolerance(e));
      if (tol > kBigTolerance) continue;
      if (!BRep_Tool::SameRange(e)) continue;
      const size_t ei = of_vertex[k];
      const double par = VertexParameter(vertex, e, &w.vertices[w.vertex_begin[ei]],
                                         w.vertex_begin[ei + 1] - w.vertex_begin[ei]);
      const Handle(BRep_TEdge)& te = *reinterpret_cast<const Handle(BRep_TEdge)*>(&e.TShape());
      for (BRep_ListIteratorOfListOfCurveRepresentation it(te->Curves()); it.More(); it.Next()) {
        const Handle(BRep_CurveRepresentation)& cr = it.Value();
        if (cr->IsCurve3D()) {
          const Handle(Geom_Curve)& c = cr->Curve3D();
          if (!c.IsNull()) box.Add(c->Value(par));
        } else if (cr->IsCurveOnSurface()) {
          const Handle(Geom_Surface)& su = cr->Surface();
          gp_Pnt2d uv = cr->PCurve()->Value(par);
          box.Add(su->Value(uv.X(), uv.Y()));
          if (cr->IsCurveOnClosedSurface()) {
            uv = cr->PCurve2()->Value(par);
            box.Add(su->Value(uv.X(), uv.Y()));
          }
        }
      }
    }
    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    box.Get(x0, y0, z0, x1, y1, z1);
    x1 -= x0;
    y1 -= y0;
    z1 -= z0;
    tol = std::max(tol, std::sqrt(x1 * x1 + y1 * y1 + z1 * z1));
    tol += 2. * Epsilon(tol);
    if (tol > BRep_Tool::Tolerance(vertex)) bb.UpdateVertex(vertex, tol);
  }
}

// OCCT's same-parameter pass over a shape, done in place: every edge not yet same-parameter made so,
// the vertices raised to the tolerances that takes, the edges of planar faces without a p-curve there
// raised to what their projection onto the plane needs, and then the tolerances harmonised over the
// shape. OCCT's own pass over a shape finds the planar faces by laying out every face's parameter
// bounds, which costs more than all the rest on a body of many edges; here the surface alone says it.
// The shape is walked once; a shape with located sub-shapes is explored as OCCT explores it.
void SameParameterShape(const TopoDS_Shape& shape, const ShapeWalk& w) {
  TopTools_DataMapOfShapeReal raise;
  auto same_parameter = [&](const TopoDS_Edge& e) {
    double tol = -1.0;
    BRepLib::SameParameter(e, 1e-7, tol, Standard_True);
    if (tol <= 0.0) return;
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(e, v1, v2);
    if (!v1.IsNull()) RaiseTo(v1, tol, raise);
    if (!v2.IsNull()) RaiseTo(v2, tol, raise);
  };
  auto on_plane = [&](const TopoDS_Face& f) {
    TopLoc_Location loc;
    return GeomAdaptor_Surface(BRep_Tool::Surface(f, loc)).GetType() == GeomAbs_Plane;
  };
  if (w.located) {
    TopTools_MapOfShape done;
    for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next())
      if (done.Add(ex.Current())) same_parameter(TopoDS::Edge(ex.Current()));
    done.Clear();
    for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next()) {
      const TopoDS_Face& f = TopoDS::Face(fx.Current());
      if (!done.Add(f) || !on_plane(f)) continue;
      const FacePlane plane(f);
      for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next()) {
        const double tol = ToleranceOnPlane(TopoDS::Edge(ex.Current()), plane);
        if (tol >= 0.0) RaiseTo(ex.Current(), tol, raise);
      }
    }
  } else {
    std::unordered_set<const TopoDS_TShape*> done;
    done.reserve(w.edges.size());
    for (const TopoDS_Edge& e : w.edges)
      if (done.insert(e.TShape().get()).second) same_parameter(e);
    done.clear();
    for (const ShapeWalk::FaceUse& f : w.faces) {
      if (!done.insert(f.face.TShape().get()).second || !on_plane(f.face)) continue;
      const FacePlane plane(f.face);
      for (size_t i = f.first; i < f.last; ++i) {
        const double tol = ToleranceOnPlane(w.edges[i], plane);
        if (tol >= 0.0) RaiseTo(w.edges[i], tol, raise);
      }
    }
  }
  BRep_Builder bb;
  for (TopTools_DataMapIteratorOfDataMapOfShapeReal it(raise); it.More(); it.Next()) {
    if (it.Key().ShapeType() == TopAbs_VERTEX)
      bb.UpdateVertex(TopoDS::Vertex(it.Key()), it.Value());
    else
      bb.UpdateEdge(TopoDS::Edge(it.Key()), it.Value());
  }
  if (w.located)
    BRepLib::UpdateTolerances(shape);
  else
    HarmoniseTolerances(w);
}

// SameParameterEdges over a walked shape.
void SameParameterWalked(const TopoDS_Shape& shape, const ShapeWalk& w) {
  try {
    SameParameterShape(shape, w);
    return;
  } catch (const Standard_Failure&) {
  }
  BRep_Builder bb;
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(shape, TopAbs_EDGE, edges);
  for (int i = 1; i <= edges.Extent(); ++i) {
    const TopoDS_Edge& e = TopoDS::Edge(edges(i));
    if (BRep_Tool::SameParameter(e)) continue;
    try {
      double vertex_tolerance = -1.0;
      BRepLib::SameParameter(e, 1e-7, vertex_tolerance, true);
      if (vertex_tolerance > 0.0)
        for (TopExp_Explorer vx(e, TopAbs_VERTEX); vx.More(); vx.Next())
          if (BRep_Tool::Tolerance(TopoDS::Vertex(vx.Current())) < vertex_tolerance)
            bb.UpdateVertex(TopoDS::Vertex(vx.Current()), vertex_tolerance);
    } catch (const Standard_Failure&) {
      bb.SameParameter(e, false);
    }
  }
  BRepLib::UpdateTolerances(shape);
}

}  // namespace

void SameParameterEdges(const TopoDS_Shape& shape) { SameParameterWalked(shape, ShapeWalk(shape)); }

namespace {

// Whether the edge (without a location) holds a p-curve on the surface (of a face without one).
bool HasPCurveOn(const TopoDS_Edge& e, const Handle(Geom_Surface)& surf) {
  const Handle(BRep_TEdge)& te = *reinterpret_cast<const Handle(BRep_TEdge)*>(&e.TShape());
  for (BRep_ListIteratorOfListOfCurveRepresentation it(te->Curves()); it.More(); it.Next())
    if (it.Value()->IsCurveOnSurface(surf, TopLoc_Location())) return true;
  return false;
}

// The p-curve of a line on a plane as OCCT's projection onto the plane makes it, computed here
// step by step in the same floating-point operations and order, so that it is the same line to the
// bit: the line is moved along the plane's normal onto the plane (its point pushed along the
// normal, its direction stripped of the normal part and made unit), then read in the plane's frame
// (the point's offsets along the frame's axes, the direction's components along them made unit).
// OCCT's way builds and drops a trimmed curve, two adaptors, a projector and a 3D line for each
// edge, at every conversion. Null where that projection takes another road: a line not lying along
// the plane (its projected direction not of unit length), an empty or unbounded range, which OCCT
// refuses or treats otherwise.
Handle(Geom2d_Curve) LineOnPlane(const Geom_Line& line, const Geom_Plane& plane, double first, double last) {
  if (!(first < last) || Precision::IsInfinite(first) || Precision::IsInfinite(last)) return {};
  const gp_Ax3& frame = plane.Position();
  const gp_XYZ& o = frame.Location().XYZ();
  const gp_XYZ& z = frame.Direction().XYZ();
  const gp_XYZ& xd = frame.XDirection().XYZ();
  const gp_XYZ& yd = frame.YDirection().XYZ();
  const gp_Ax1& axis = line.Position();
  const gp_XYZ& p = axis.Location().XYZ();
  const gp_XYZ& d = axis.Direction().XYZ();
  const auto dot = [](const gp_XYZ& a, const gp_XYZ& b) { return a.X() * b.X() + a.Y() * b.Y() + a.Z() * b.Z(); };
  const double zz = dot(z, z);
  // The direction without its normal part, the normal taken as unit once more for the divisor.
  const double zlen = std::sqrt(zz);
  const gp_XYZ zu(z.X() / zlen, z.Y() / zlen, z.Z() / zlen);
  const double k = dot(d, z) / dot(z, zu);
  const gp_XYZ dv(d.X() - k * z.X(), d.Y() - k * z.Y(), d.Z() - k * z.Z());
  const double dlen = std::sqrt(dot(dv, dv));
  if (!(std::fabs(dlen - 1.0) < Precision::Confusion())) return {};
  const gp_XYZ dn(dv.X() / dlen, dv.Y() / dlen, dv.Z() / dlen);
  // The point pushed along the normal onto the plane.
  const gp_XYZ po(o.X() - p.X(), o.Y() - p.Y(), o.Z() - p.Z());
  const double alpha = dot(po, z) / zz;
  const gp_XYZ q(p.X() + alpha * z.X(), p.Y() + alpha * z.Y(), p.Z() + alpha * z.Z());
  // In the plane's frame.
  const gp_XYZ oq(q.X() - o.X(), q.Y() - o.Y(), q.Z() - o.Z());
  const double du = dot(dn, xd), dw = dot(dn, yd);
  if (!(std::sqrt(du * du + dw * dw) > gp::Resolution())) return {};
  return new Geom2d_Line(gp_Ax2d(gp_Pnt2d(dot(oq, xd), dot(oq, yd)), gp_Dir2d(gp_Vec2d(du, dw))));
}

// AddPlanePCurves over a walked shape: its faces and their edges are those TopExp_Explorer finds,
// in its order.
void AddPlanePCurvesWalked(const ShapeWalk& w) {
  BRep_Builder bb;
  for (const ShapeWalk::FaceUse& f : w.faces) {
    const TopoDS_Face& face = f.face;
    TopLoc_Location face_loc;
    const Handle(Geom_Surface)& surf = BRep_Tool::Surface(face, face_loc);
    // The projections onto a plane of edges without a location repeat at every conversion of the
    // body, for the same curve, plane and range: they are kept and given again as OCCT made them.
    const bool plane = !surf.IsNull() && face_loc.IsIdentity() && surf->IsKind(STANDARD_TYPE(Geom_Plane));
    for (size_t i = f.first; i < f.last; ++i) {
      const TopoDS_Edge& e = w.edges[i];
      TopLoc_Location curve_loc;
      double first = 0, last = 0;
      const Handle(Geom_Curve) curve = plane ? BRep_Tool::Curve(e, curve_loc, first, last) : Handle(Geom_Curve)();
      if (curve.IsNull() || !curve_loc.IsIdentity()) {
        BRepLib::BuildPCurveForEdgeOnPlane(e, face);
        continue;
      }
      if (HasPCurveOn(e, surf)) continue;  // OCCT adds nothing then either
      Handle(Geom2d_Curve) pc;
      if (FindPlanePCurve(curve, surf, first, last, pc)) {
        bb.UpdateEdge(e, pc, face, BRep_Tool::Tolerance(e));
        continue;
      }
      if (curve->DynamicType() == STANDARD_TYPE(Geom_Line)) {
        pc = LineOnPlane(static_cast<const Geom_Line&>(*curve), static_cast<const Geom_Plane&>(*surf), first, last);
        if (!pc.IsNull()) {
          bb.UpdateEdge(e, pc, face, BRep_Tool::Tolerance(e));
          KeepPlanePCurve(curve, surf, first, last, pc);
          continue;
        }
      }
      bool update = false;
      BRepLib::BuildPCurveForEdgeOnPlane(e, face, pc, update);
      if (!update) continue;
      bb.UpdateEdge(e, pc, face, BRep_Tool::Tolerance(e));
      KeepPlanePCurve(curve, surf, first, last, pc);
    }
  }
}

// One walk serves both passes: the same-parameter pass changes tolerances and p-curves, not which
// faces and edges the shape has.
void FinishShape(const TopoDS_Shape& shape, size_t edge_uses, size_t faces) {
  const ShapeWalk w(shape, edge_uses, faces);
  SameParameterWalked(shape, w);
  KeepPCurves(shape);
  // Edges of planar faces carry their p-curve on the plane as OCCT derives it, made once here and
  // after the same-parameter pass (whose tolerances stand on edges without one): otherwise OCCT
  // projects the edge onto the plane again at every question about it (classifiers, the splitter).
  AddPlanePCurvesWalked(w);
}

}  // namespace

void AddPlanePCurves(const TopoDS_Shape& shape) { AddPlanePCurvesWalked(ShapeWalk(shape)); }

void ComputeKept(const Handle(Geom_Curve)& c) {
  double r = 0;
  if (const Handle(Geom_TrimmedCurve) t = Handle(Geom_TrimmedCurve)::DownCast(c)) ComputeKept(t->BasisCurve());
  else if (const Handle(Geom_OffsetCurve) o = Handle(Geom_OffsetCurve)::DownCast(c)) ComputeKept(o->BasisCurve());
  else if (const Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(c)) b->Resolution(1., r);
  else if (const Handle(Geom_BezierCurve) z = Handle(Geom_BezierCurve)::DownCast(c)) z->Resolution(1., r);
}
void ComputeKept(const Handle(Geom2d_Curve)& c) {
  double r = 0;
  if (const Handle(Geom2d_TrimmedCurve) t = Handle(Geom2d_TrimmedCurve)::DownCast(c)) ComputeKept(t->BasisCurve());
  else if (const Handle(Geom2d_OffsetCurve) o = Handle(Geom2d_OffsetCurve)::DownCast(c)) ComputeKept(o->BasisCurve());
  else if (const Handle(Geom2d_BSplineCurve) b = Handle(Geom2d_BSplineCurve)::DownCast(c)) b->Resolution(1., r);
  else if (const Handle(Geom2d_BezierCurve) z = Handle(Geom2d_BezierCurve)::DownCast(c)) z->Resolution(1., r);
}
void ComputeKept(const Handle(Geom_Surface)& s) {
  double u = 0, v = 0;
  if (const Handle(Geom_BSplineSurface) b = Handle(Geom_BSplineSurface)::DownCast(s)) b->Resolution(1., u, v);
  else if (const Handle(Geom_BezierSurface) z = Handle(Geom_BezierSurface)::DownCast(s)) z->Resolution(1., u, v);
}

ElementaryUV::ElementaryUV(const Handle(Geom_Surface)& s) {
  if (s.IsNull()) return;
  const Handle(Standard_Type)& type = s->DynamicType();
  if (type == STANDARD_TYPE(Geom_Plane)) {
    kind_ = Kind::Plane;
    position_ = static_cast<const Geom_Plane&>(*s).Position();
  } else if (type == STANDARD_TYPE(Geom_CylindricalSurface)) {
    const auto& c = static_cast<const Geom_CylindricalSurface&>(*s);
    kind_ = Kind::Cylinder;
    position_ = c.Position();
    a_ = c.Radius();
  } else if (type == STANDARD_TYPE(Geom_ConicalSurface)) {
    const auto& c = static_cast<const Geom_ConicalSurface&>(*s);
    kind_ = Kind::Cone;
    position_ = c.Position();
    a_ = c.RefRadius();
    b_ = c.SemiAngle();
  } else if (type == STANDARD_TYPE(Geom_SphericalSurface)) {
    const auto& c = static_cast<const Geom_SphericalSurface&>(*s);
    kind_ = Kind::Sphere;
    position_ = c.Position();
    a_ = c.Radius();
  } else if (type == STANDARD_TYPE(Geom_ToroidalSurface)) {
    const auto& c = static_cast<const Geom_ToroidalSurface&>(*s);
    kind_ = Kind::Torus;
    position_ = c.Position();
    a_ = c.MajorRadius();
    b_ = c.MinorRadius();
  } else {
    return;
  }
  if (kind_ == Kind::Plane || kind_ == Kind::Cylinder) to_local_.SetTransformation(position_);
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  s->Bounds(u0, u1, v0, v1);
  u_mid_ = 0.5 * (u0 + u1);
  v_mid_ = 0.5 * (v0 + v1);
}

gp_Pnt2d ElementaryUV::operator()(const gp_Pnt& p) const {
  double u = 0, v = 0;
  switch (kind_) {
    case Kind::Plane: {
      // ElSLib::PlaneParameters and CylinderParameters, with the frame's transformation made once.
      const gp_Pnt q = p.Transformed(to_local_);
      return gp_Pnt2d(q.X(), q.Y());
    }
    case Kind::Cylinder: {
      const gp_Pnt q = p.Transformed(to_local_);
      u = std::atan2(q.Y(), q.X());
      if (u < -1.e-16)
        u += M_PI + M_PI;
      else if (u < 0)
        u = 0;
      v = q.Z();
      break;
    }
    case Kind::Cone:
      ElSLib::ConeParameters(position_, a_, b_, p, u, v);
      break;
    case Kind::Sphere:
      ElSLib::SphereParameters(position_, a_, p, u, v);
      break;
    case Kind::Torus:
      ElSLib::TorusParameters(position_, a_, b_, p, u, v);
      v += ShapeAnalysis::AdjustByPeriod(v, v_mid_, 2 * M_PI);
      break;
    case Kind::None:
      return gp_Pnt2d(0, 0);
  }
  u += ShapeAnalysis::AdjustByPeriod(u, u_mid_, 2 * M_PI);
  return gp_Pnt2d(u, v);
}

int SetProjectionThreads(int threads) { return g_projection_threads.exchange(std::clamp(threads, 1, 4)); }

Status BodyToShape(const store::Session& session, Tag body, ShapeMap& map) {
  const ConversionTimer timer(AddToShapeConversion);
  try {
    Exporter ex(session);
    return ex.Run(body, map);
  } catch (const Standard_Failure& f) {
    return Status::Error(PK_ERROR_bad_geometry,
                         std::string("OCCT failed while building the shape: ") + f.GetMessageString());
  } catch (const std::bad_alloc&) {
    return Status::Error(PK_ERROR_memory_full, "out of memory while building the shape");
  } catch (const std::exception& e) {
    return Status::Error(PK_ERROR_internal_error, std::string("the shape could not be built: ") + e.what());
  }
}

}  // namespace kivu::pk::bridge
