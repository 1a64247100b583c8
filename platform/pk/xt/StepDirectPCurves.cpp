// The p-curves of the edges of a STEP file's faces and their checks as OCCT's transfer makes them: the
// deviation of each p-curve from its edge measured, and where it is not small the edge projected onto
// the face afresh; on B-surfaces the checks run ahead on helper threads and are taken in turn.
#include "pk/xt/StepDirectReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_set>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Tool.hxx>
#include <ElCLib.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Interface_Static.hxx>
#include <Precision.hxx>
#include <ShapeAnalysis_Curve.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <ShapeBuild_Edge.hxx>
#include <ShapeExtend_WireData.hxx>
#include <TopAbs.hxx>
#include <TopExp.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

namespace kivu::pk::xt::step_direct {

// Gives the edges of a face their p-curves and then checks them against the 3D curves. AddPCurves
// attaches what the file supplies, and CheckPCurves walks a wire, tidies the parameter ranges and
// hands the edges on to CheckPCurve, which keeps, replaces or removes a p-curve. On B-spline and
// Bezier surfaces the checks can be prepared first: StartCheck files them in `checks_`, sending
// projections to the pool, and Prepared later hands a check out once, to a caller with matching
// inputs. Edges are changed by the calling thread alone. SameCurve compares two curves bit for
// bit, with no tolerance.
bool SameCurve(const Handle(Geom2d_Curve)& a, const Handle(Geom2d_Curve)& b) {
  if (a == b) return true;
  // With the types known to be equal, casting `a` below settles the type of `b` too.
  if (a.IsNull() || b.IsNull() || a->DynamicType() != b->DynamicType()) return false;
  if (const Handle(Geom2d_Line) la = Handle(Geom2d_Line)::DownCast(a)) {
    const Handle(Geom2d_Line) lb = Handle(Geom2d_Line)::DownCast(b);
    return SameBits(la->Location().XY(), lb->Location().XY()) && SameBits(la->Direction().XY(), lb->Direction().XY());
  }
  if (const Handle(Geom2d_Circle) ca = Handle(Geom2d_Circle)::DownCast(a)) {
    const Handle(Geom2d_Circle) cb = Handle(Geom2d_Circle)::DownCast(b);
    // The Y direction is compared as well as X, because two circles can share an X axis and run in
    // opposite senses.
    const gp_Ax22d pa = ca->Position(), pb = cb->Position();
    return SameBits(ca->Radius(), cb->Radius()) && SameBits(pa.Location().XY(), pb.Location().XY()) &&
           SameBits(pa.XDirection().XY(), pb.XDirection().XY()) && SameBits(pa.YDirection().XY(), pb.YDirection().XY());
  }
  // A trimmed curve equals another when the ranges agree and the curves beneath do, which the
  // recursion settles.
  if (const Handle(Geom2d_TrimmedCurve) ta = Handle(Geom2d_TrimmedCurve)::DownCast(a)) {
    const Handle(Geom2d_TrimmedCurve) tb = Handle(Geom2d_TrimmedCurve)::DownCast(b);
    return SameBits(ta->FirstParameter(), tb->FirstParameter()) && SameBits(ta->LastParameter(), tb->LastParameter()) &&
           SameCurve(ta->BasisCurve(), tb->BasisCurve());
  }
  if (const Handle(Geom2d_BSplineCurve) ba = Handle(Geom2d_BSplineCurve)::DownCast(a)) {
    const Handle(Geom2d_BSplineCurve) bb = Handle(Geom2d_BSplineCurve)::DownCast(b);
    // The counts must agree before the loops, which index both curves by the counts of the first.
    if (ba->Degree() != bb->Degree() || ba->IsPeriodic() != bb->IsPeriodic() || ba->IsRational() != bb->IsRational() ||
        ba->NbPoles() != bb->NbPoles() || ba->NbKnots() != bb->NbKnots())
      return false;
    for (int i = 1; i <= ba->NbPoles(); ++i)
      if (!SameBits(ba->Pole(i).XY(), bb->Pole(i).XY()) || !SameBits(ba->Weight(i), bb->Weight(i))) return false;
    for (int i = 1; i <= ba->NbKnots(); ++i)
      if (!SameBits(ba->Knot(i), bb->Knot(i)) || ba->Multiplicity(i) != bb->Multiplicity(i)) return false;
    return true;
  }
  // Kinds of curve not compared above count as different unless both handles are the same object.
  return false;
}

// The edge of 3D curve `c` between its points at `cf` and `cl`, over that range, as a tool to weigh a
// p-curve on.
TopoDS_Edge EdgeOnCurve(const Handle(Geom_Curve)& c, double cf, double cl) {
  BRepBuilderAPI_MakeEdge make(c, c->Value(cf), c->Value(cl), cf, cl);
  // MakeEdge may move the range of a periodic curve into its base period. Setting it again makes
  // the edge run over exactly `cf` to `cl`.
  ShapeBuild_Edge().SetRange3d(make, cf, cl);
  return make.Edge();
}

// Tells whether checks on this surface may be prepared ahead; on other kinds they are made in turn
// by the caller.
bool ChecksAheadOn(const Handle(Geom_Surface)& s) {
  return s->IsKind(STANDARD_TYPE(Geom_BSplineSurface)) || s->IsKind(STANDARD_TYPE(Geom_BezierSurface));
}

// Attaches the file's p-curves for this edge on this surface and returns whether it did. A seam
// needs two, one for each side of the face's closing line; an ordinary edge takes one. False
// leaves the edge without a p-curve from the file.
bool Direct::AddPCurves(const TopoDS_Edge& e, std::uint64_t geometry, std::uint64_t surfaceId, const Handle(Geom_Surface)& surface, bool plane, const TopoDS_Face& f, bool forwardWire, bool sameSense, int uses) {
  const Instance& gi = Inst(geometry);
  if (gi.recordCount != 1 || !IsSurfaceCurve(m_.FirstRecord(gi).type)) return false;
  const Record& sc = m_.FirstRecord(gi);
  const std::vector<std::uint64_t> assoc = RefList(P(sc, 2));
  auto onSurface = [&](std::uint64_t g) {
    const Instance& a = Inst(g);
    return IsSimple(a, "PCURVE") && RefAt(m_.FirstRecord(a), 1) == surfaceId;
  };
  // When several p-curves lie on this surface the last one wins.
  std::uint64_t last = 0;
  for (std::uint64_t g : assoc)
    if (onSurface(g)) last = g;
  const bool two = assoc.size() == 2 && onSurface(assoc[0]) && onSurface(assoc[1]);
  if (two && uses < 2) Refuse("an edge like a seam");
  // A seam is either named as such or recognised by two p-curves on this surface with two uses of
  // the edge. Two such p-curves with a single use have been refused just above.
  const bool seam = m_.FirstRecord(gi).type == "SEAM_CURVE" || (two && uses == 2);
  if (seam) {
    if (plane) Refuse("a seam on a plane");
    auto pcurveAt = [&](std::size_t i) -> std::uint64_t {
      return i < assoc.size() && IsSimple(Inst(assoc[i]), "PCURVE") ? assoc[i] : 0;
    };
    const std::uint64_t p1 = pcurveAt(0), p2 = pcurveAt(1);
    if (!p1 || !p2) return false;
    const Handle(Geom2d_Curve) c1 = PCurve(p1, surface), c2 = PCurve(p2, surface);
    // The edge's own orientation, the wire's and the sense flag are combined, so two reversals
    // cancel out.
    TopAbs_Orientation o = TopAbs::Compose(e.Orientation(), forwardWire ? TopAbs_FORWARD : TopAbs_REVERSED);
    o = TopAbs::Compose(o, sameSense ? TopAbs_FORWARD : TopAbs_REVERSED);
    int forward = ShapeAnalysis_Curve().SelectForwardSeam(c1, c2);
    if (forward == 0) Refuse("a seam whose p-curves do not tell their sides");
    // SelectForwardSeam answers 1 or 2 for the curve of the forward side, and 3 minus that is the
    // other one. If it says 1 and the combined orientation is reversed, `forward` becomes 2 and c2
    // is stored first, the place UpdateEdge keeps for the forward side.
    if (o != TopAbs_FORWARD) forward = 3 - forward;
    if (forward == 1) builder_.UpdateEdge(e, c1, c2, f, 0.);
    else builder_.UpdateEdge(e, c2, c1, f, 0.);
    return true;
  }
  // OCCT works out p-curves on planes when asked, so none is stored for them.
  if (plane || !last) return false;
  // UpdateEdge can raise an edge's tolerance but not lower it, so 0 leaves it as it is.
  builder_.UpdateEdge(e, PCurve(last, surface), f, 0.);
  return true;
}

// Brings the stored range of each p-curve within the curve before CheckPCurve reads it back from
// the edge. PrepareChecks repeats the same steps without touching the edges, so a change to the
// range handling here has to be made there too.
void Direct::CheckPCurves(const TopoDS_Wire& w, const TopoDS_Face& f) {
  const Handle(Geom_Surface) surface = BRep_Tool::Surface(f);
  const Handle(ShapeExtend_WireData) data = new ShapeExtend_WireData(w);
  // The checks started here for this wire alone are finished however the checks below end.
  struct Finish {
    Direct& d;
    bool mine;
    ~Finish() {
      if (mine) d.FinishChecks();
    }
  } finish{*this, !ahead_ && !rehearsing_};
  if (finish.mine) PrepareChecks(*data, f);
  // Shared by the edges of this wire, so that the second use of a seam finds the projection made
  // for the first.
  SeamProjections seams;
  for (int i = 1; i <= data->NbEdges(); ++i) {
    const TopoDS_Edge& e = data->Edge(i);
    Handle(Geom2d_Curve) pc;
    double w1 = 0, w2 = 0;
    // The last argument asks for the range as stored, not swapped for a reversed edge.
    if (!ShapeAnalysis_Edge().PCurve(e, f, pc, w1, w2, false)) continue;
    const double cf = pc->FirstParameter(), cl = pc->LastParameter();
    // A p-curve over an empty range describes no path, so it is dropped and the edge is not
    // checked further.
    if (w1 == w2) {
      ShapeBuild_Edge().RemovePCurve(e, f);
      continue;
    }
    if (w1 < cf) {
      builder_.Range(e, f, cf, w2);
      w1 = cf;
    }
    if (w2 > cl) {
      builder_.Range(e, f, w1, cl);
      w2 = cf;
    }
    if (w1 > w2 && surface->IsUPeriodic()) {
      double u1, u2, v1, v2;
      surface->Bounds(u1, u2, v1, v2);
      // Moves w1 into the base period and w2 to within one period after it. With a period of 2π, 5
      // and 1 become 5 and about 7.28.
      ElCLib::AdjustPeriodic(u1, u2, std::min(std::fabs(w2 - w1) / 2, Precision::PConfusion()), w1, w2);
      builder_.Range(e, f, w1, w2);
    }
    CheckPCurve(e, f, data->IsSeam(i), seams);
  }
}

// Gathers the inputs CheckPCurve will see for this wire and measures them ahead. It has to run
// before the edges are changed, and it changes none itself.
void Direct::PrepareChecks(ShapeExtend_WireData& data, const TopoDS_Face& f) {
  const int threads = std::clamp(g_checkThreads.load(), 1, 4);
  // One thread or one edge leaves nothing to run side by side; the checks are then made in turn.
  if (threads < 2 || data.NbEdges() < 2) return;
  TopLoc_Location where;
  const Handle(Geom_Surface)& surface = BRep_Tool::Surface(f, where);
  if (!ChecksAheadOn(surface)) return;
  // The surface in its final position, used to compare points in space. The check itself takes the
  // surface without its location and the location beside it.
  const Handle(Geom_Surface) located = BRep_Tool::Surface(f);
  const bool unset = Interface_Static::IVal("read.stdsameparameter.mode") != 0;
  std::unordered_set<const TopoDS_TShape*> met;
  std::vector<std::unique_ptr<PCurveCheck>> checks;
  ShapeAnalysis_Edge sae;
  for (int i = 1; i <= data.NbEdges(); ++i) {
    const TopoDS_Edge& e = data.Edge(i);
    // A seam appears twice in the wire with the same underlying shape. Its second use is skipped,
    // because checking the first replaces the p-curves this one would be prepared from.
    if (!met.insert(e.TShape().get()).second) continue;
    Handle(Geom2d_Curve) pc;
    double w1 = 0, w2 = 0;
    if (!sae.PCurve(e, f, pc, w1, w2, false)) continue;
    const double cf = pc->FirstParameter(), cl = pc->LastParameter();
    if (w1 == w2) continue;
    // r1 and r2 follow what CheckPCurves writes to the edge, while w1 and w2 follow its local
    // variables. The prepared inputs need the former, since CheckPCurve reads its range from the
    // edge.
    double r1 = w1, r2 = w2;
    if (w1 < cf) {
      r1 = cf;
      w1 = cf;
    }
    if (w2 > cl) {
      r1 = w1;
      r2 = cl;
      w2 = cf;
    }
    if (w1 > w2 && located->IsUPeriodic()) {
      double u1, u2, v1, v2;
      located->Bounds(u1, u2, v1, v2);
      ElCLib::AdjustPeriodic(u1, u2, std::min(std::fabs(w2 - w1) / 2, Precision::PConfusion()), w1, w2);
      r1 = w1;
      r2 = w2;
    }
    Handle(Geom_Curve) c3d;
    double c1 = 0, c2 = 0;
    sae.Curve3d(e, c3d, c1, c2, Standard_False);
    // CheckPCurve removes a p-curve that does not fit and stops at an edge without a 3D curve, so
    // preparing either would be wasted.
    if (c3d.IsNull() || !PCurveFits(e, pc, r1, r2, located, c3d, c1, c2)) continue;
    auto check = std::make_unique<PCurveCheck>();
    check->what = CheckInputs(e, f, data.IsSeam(i), pc, r1, r2, c3d, c1, c2, surface, where, unset);
    check->what.precision = precision_;
    checks.push_back(std::move(check));
  }
  // The measures are short and made here; only the projections they call for go to the threads,
  // when there are two or more. The checks in turn take the measures either way.
  int projections = 0;
  for (auto& c : checks) {
    Weigh(*c);
    if (!c->failed && c->NeedsProjection()) ++projections;
  }
  for (auto& c : checks) StartCheck(std::move(c), projections >= 2);
}

// Files a check for Prepared and, where there is work for it, queues a job. With `weigh` set the
// job measures first and projects if the measure calls for it; otherwise the caller has measured
// already and the job just projects.
void Direct::StartCheck(std::unique_ptr<PCurveCheck> check, bool project, bool weigh) {
  if (!weigh && (check->failed || !check->NeedsProjection() || !project)) {
    // The size before the push is the index the check is about to get, so the two lines must keep
    // this order.
    checkIndex_.emplace(check->what.curve.get(), checks_.size());
    checks_.push_back(std::move(check));
    return;
  }
  const int threads = std::clamp(g_checkThreads.load(), 1, 4);
  if (!pool_) {
    // The calling thread counts as one of the threads, so 4 threads mean 3 workers. The analyses
    // are indexed by thread, which keeps two jobs from sharing a cache.
    pool_ = std::make_unique<JobPool>(threads - 1);
    analyses_ = std::make_shared<std::vector<SurfaceAnalysisCache>>(threads);
  }
  if (checks_.empty() || checks_.back()->what.surface != check->what.surface) bridge::ComputeKept(check->what.surface);
  // Done on the calling thread before the job is added, as the job reads these curves while other
  // threads may be reading them too.
  bridge::ComputeKept(check->what.curve);
  bridge::ComputeKept(check->what.pcurve);
  if (!check->what.seamPcurve.IsNull()) bridge::ComputeKept(check->what.seamPcurve);
  // `checks_` owns the check through a unique_ptr, so its address stays the same when the vector
  // grows and the job can hold a plain pointer.
  PCurveCheck* c = check.get();
  c->queued = true;
  // The job copies the shared pointer to the analyses, which keeps them alive for as long as it
  // exists.
  jobOf_.emplace(c, pool_->Add([c, weigh, analyses = analyses_](int thread) {
    std::string fault;
    try {
      const bool ran = RunWithFaultGuard(
          [&] {
            if (weigh) c->Weigh();
            if (!weigh || c->NeedsProjection()) c->Project((*analyses)[thread].For(c->what.surface, c->what.where));
          },
          fault);
      // A fault or an exception must not leave the worker. It is recorded on the check, and
      // Prepared then reports that nothing usable was prepared.
      if (!ran) c->failed = true;
    } catch (...) {
      c->failed = true;
    }
  }));
  checkIndex_.emplace(c->what.curve.get(), checks_.size());
  checks_.push_back(std::move(check));
}

// Hands out the filed check made from the same inputs, waiting for its job if it has one. Null
// means the caller must do the check itself.
PCurveCheck* Direct::Prepared(const PCurveCheck::What& what) {
  // Several checks may share a 3D curve, so the pointer narrows the search and Matches decides.
  // The address cannot be reused meanwhile, since a filed check holds a handle to its curve.
  const auto range = checkIndex_.equal_range(what.curve.get());
  for (auto it = range.first; it != range.second; ++it) {
    PCurveCheck& c = *checks_[it->second];
    if (c.taken || !c.what.Matches(what)) continue;
    c.taken = true;
    // The worker writes the results and the `failed` flag, so neither may be read before the job
    // is done.
    if (c.queued) pool_->Wait(jobOf_.at(&c));
    if (c.failed) return nullptr;
    if (c.queued) ++preparedTaken_;
    return &c;
  }
  return nullptr;
}

// Collects what a check depends on, in one place for both the preparing and the checking side, so
// that the two can be matched. The precision is not set here; both callers fill it in afterwards.
PCurveCheck::What Direct::CheckInputs(const TopoDS_Edge& e, const TopoDS_Face& f, bool seam, const Handle(Geom2d_Curve)& pc, double w1, double w2, const Handle(Geom_Curve)& c3d, double cf, double cl, const Handle(Geom_Surface)& surface, const TopLoc_Location& where, bool unsetSameParameter) {
  PCurveCheck::What what;
    what.pcurve = pc;
  what.w1 = w1;
  what.w2 = w2;
  what.seam = seam;
  if (seam) {
    double f1 = 0, l1 = 0;
    // The reversed edge gives the p-curve of the seam's other side. If there is none, or it is the
    // same object as the first, the field is left null.
    if (!ShapeAnalysis_Edge().PCurve(TopoDS::Edge(e.Reversed()), f, what.seamPcurve, f1, l1, Standard_False) ||
        what.seamPcurve == pc)
      what.seamPcurve.Nullify();
  }
  what.curve = c3d;
  what.cf = cf;
  what.cl = cl;
  what.surface = surface;
  what.where = where;
  what.unsetSameParameter = unsetSameParameter;
  return what;
}

// A quick test of whether the p-curve is worth measuring: its extent must be plausible for the
// surface and both its ends must meet the ends of the edge within precision_.
bool Direct::PCurveFits(const TopoDS_Edge& e, const Handle(Geom2d_Curve)& pc, double w1, double w2, const Handle(Geom_Surface)& surface, const Handle(Geom_Curve)& c3d, double cf, double cl) const {
  double uf = 0, ul = 0, vf = 0, vl = 0;
  surface->Bounds(uf, ul, vf, vl);
  const gp_Pnt2d uv1 = pc->Value(w1), uv2 = pc->Value(w2);
  const double du = std::fabs(uv1.X() - uv2.X()), dv = std::fabs(uv1.Y() - uv2.Y());
  // Refuses a p-curve spanning more than 4/3 of the surface's range in either direction. For a U
  // range of 0 to 6 a span of 8 still passes and 8.1 does not.
  if (du / 8. > (ul / 6. - uf / 6.) || dv / 8. > (vl / 6. - vf / 6.)) return false;
  const gp_Pnt p1 = surface->Value(uv1.X(), uv1.Y()), p2 = surface->Value(uv2.X(), uv2.Y());
  // Without a 3D curve the vertices stand in for its ends.
  const gp_Pnt pv1 = c3d.IsNull() ? BRep_Tool::Pnt(TopExp::FirstVertex(e)) : c3d->Value(cf);
  const gp_Pnt pv2 = c3d.IsNull() ? BRep_Tool::Pnt(TopExp::LastVertex(e)) : c3d->Value(cl);
  return pv1.Distance(p1) <= precision_ && pv2.Distance(p2) <= precision_;
}

// Decides the fate of one p-curve. One that does not fit is removed; otherwise its deviation is
// measured and, if that is too large, compared with a fresh projection, and the better of the two
// is stored with its tolerance. In a rehearsal the check is started and the edge stays unchanged.
void Direct::CheckPCurve(const TopoDS_Edge& e, const TopoDS_Face& f, bool seam, SeamProjections& seams) {
  ShapeAnalysis_Edge sae;
  Handle(Geom2d_Curve) pc;
  double w1 = 0, w2 = 0;
  if (!sae.PCurve(e, f, pc, w1, w2, Standard_False)) return;
  TopLoc_Location where;
  const Handle(Geom_Surface)& surface = BRep_Tool::Surface(f, where);
  Handle(Geom_Curve) c3d;
  double cf = 0, cl = 0;
  sae.Curve3d(e, c3d, cf, cl, Standard_False);
  if (!PCurveFits(e, pc, w1, w2, BRep_Tool::Surface(f), c3d, cf, cl)) {
    ShapeBuild_Edge().RemovePCurve(e, f);
    return;
  }
  if (c3d.IsNull()) return;
  const TopoDS_Vertex v1 = TopExp::FirstVertex(e), v2 = TopExp::LastVertex(e);
  PCurveCheck own;
  own.what = CheckInputs(e, f, seam, pc, w1, w2, c3d, cf, cl, surface, where,
                         Interface_Static::IVal("read.stdsameparameter.mode") != 0);
  own.what.precision = precision_;
  if (rehearsing_) {
    // The rehearsal starts the check and leaves the edge as it is; a seam's second use is left to
    // the translation, since the check of its first use changes its p-curves there.
    if (!ChecksAheadOn(surface)) return;
    if (seam) {
      if (std::any_of(seams.begin(), seams.end(), [&](const SeamProjection& p) { return p.edge == e.TShape().get(); }))
        return;
      // Only the shape pointer matters in this entry, as a mark that the seam has been met;
      // nothing reads the empty edge or the zero during a rehearsal.
      seams.push_back({e.TShape().get(), TopoDS_Edge(), 0});
    }
    auto check = std::make_unique<PCurveCheck>();
    check->what = own.what;
    ++rehearsedChecks_;
    // Here the measuring goes to the threads too, so the need for a projection is not yet known
    // and is not counted.
    if (weighAhead_) {
      StartCheck(std::move(check), true, true);
      return;
    }
    Weigh(*check);
    if (!check->failed && check->NeedsProjection()) ++rehearsedProjections_;
    StartCheck(std::move(check));
    // Tested once, when the sample is complete: the rehearsal stops if fewer than a quarter of the
    // checks needed a projection. With a sample of 20, 4 projections stop it (16 < 20) and 5 let
    // it go on.
    if (rehearsedChecks_ == kSampledChecks && 4 * rehearsedProjections_ < rehearsedChecks_) throw RehearsalStopped{};
    return;
  }
  PCurveCheck* check = checks_.empty() ? nullptr : Prepared(own.what);
  // Nothing was prepared for these inputs, or the prepared check failed, so the measure is made
  // here.
  if (!check) {
    own.Weigh();
    check = &own;
  }
  TopoDS_Edge tool = check->tool;
  double tol = check->tol;
  bool sameRange = check->sameRange, sameParameter = check->sameParameter;
  if (check->NeedsProjection()) {
    TopoDS_Edge projected;
    double tolProjected = 0;
    // The first use of a seam has already rewritten its p-curves, so the second takes over the
    // projection kept from then.
    const auto known = std::find_if(seams.begin(), seams.end(),
                                    [&](const SeamProjection& p) { return seam && p.edge == e.TShape().get(); });
    if (known != seams.end()) {
      projected = known->projected;
      tolProjected = known->tolerance;
    } else {
      // A worker may have made the projection already; if not, it is made now.
      if (!check->projectedMade) check->Project(SurfaceAnalysis(f));
      projected = check->projected;
      tolProjected = check->tolProjected;
      if (seam) seams.push_back({e.TShape().get(), projected, tolProjected});
    }
    // The projection wins if it lies closer, say 0.001 against 0.02, or if the measured p-curve
    // does not share the edge's range. Tolerance, flags and tool change together, as they describe
    // the same edge.
    if (tolProjected < tol || !sameRange) {
      sameRange = BRep_Tool::SameRange(projected);
      sameParameter = BRep_Tool::SameParameter(projected);
      tol = tolProjected;
      tool = projected;
    }
  }
  Handle(Geom2d_Curve) seamPc;
  // `pc` and its range are read again, since the tool may now be the projected edge.
  sae.PCurve(tool, f, pc, w1, w2, Standard_False);
  if (seam) {
    double f1 = 0, l1 = 0;
    sae.PCurve(TopoDS::Edge(tool.Reversed()), f, seamPc, f1, l1, Standard_False);
    // UpdateEdge expects the forward side's curve first. On a reversed edge `pc` belongs to the
    // other side, so the two trade places.
    if (e.Orientation() == TopAbs_REVERSED) builder_.UpdateEdge(e, seamPc, pc, f, tol);
    else builder_.UpdateEdge(e, pc, seamPc, f, tol);
  } else {
    builder_.UpdateEdge(e, pc, f, tol);
  }
  // The vertices must be at least as tolerant as the edge they bound; UpdateVertex raises a
  // tolerance and does not lower it.
  builder_.UpdateVertex(v1, tol);
  builder_.UpdateVertex(v2, tol);
  // Follows UpdateEdge because the range belongs to the p-curve just stored.
  builder_.Range(e, f, w1, w2);
  // The flags can be taken away here but not granted: one that is already false stays so, whatever
  // the check found.
  if (BRep_Tool::SameRange(e)) builder_.SameRange(e, sameRange);
  if (BRep_Tool::SameParameter(e)) builder_.SameParameter(e, sameParameter);
}

}  // namespace kivu::pk::xt::step_direct
