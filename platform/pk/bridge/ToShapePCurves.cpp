// The p-curves of the edges of a body converted into an OCCT shape: taken from the p-curve cache, made
// exactly on flat B-surface patches and for the parallels and meridians of surfaces of revolution, or
// projected (ahead on a few threads where the surfaces are B-surfaces; under the operation budget onto
// surfaces of revolution, extrusions and offsets, where OCCT's projection may not end), interpolated
// through inverted points where the projection fails, is given up or strays, and moved by whole
// periods next to where the face's layout wants them.
#include "pk/bridge/ToShapeSteps.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <BRep_Tool.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Conic.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomProjLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Conic.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopoDS_Face.hxx>

#include "pk/ops/GuardedCall.h"

template <class T>
using Handle = opencascade::handle<T>;

namespace kivu::pk::bridge::to_shape {

namespace {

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

// Whether OCCT's projection onto the surface is one that may not end: onto surfaces of revolution
// (and the other surfaces OCCT builds from a curve, linear extrusions and offsets) its approximation
// evaluates point after point and on some curves never stops. Projections onto planes, elementary
// surfaces and B-surfaces run on the caller's thread: there they end, and a thread handed each of
// them costs more than most take (a part's conversion took half as long again under load).
bool ProjectionMayNotEnd(const Handle(Geom_Surface)& surface) {
  Handle(Geom_Surface) s = surface;
  while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = t->BasisSurface();
  return s->IsKind(STANDARD_TYPE(Geom_SurfaceOfRevolution)) || s->IsKind(STANDARD_TYPE(Geom_SurfaceOfLinearExtrusion)) ||
         s->IsKind(STANDARD_TYPE(Geom_OffsetSurface));
}

}  // namespace

ops::OperationBudget& Exporter::ProjectionBudget() {
  if (!projection_budget_) projection_budget_ = std::make_unique<ops::OperationBudget>("p-curve projection");
  return *projection_budget_;
}

// The projection runs on a thread of its own and is given up a second after the budget: OCCT's
// approximation asks no indicator, and on some curves on surfaces of revolution it never ends. The
// curve and surface are only read by it, their lazily computed data made beforehand so that the
// caller may go on reading them while a given-up call still runs. Once the budget is spent no further
// projection of the conversion is tried.
Handle(Geom2d_Curve) Exporter::ProjectGuarded(const Handle(Geom_Curve)& c, double first, double last,
                                              const Handle(Geom_Surface)& surface, double& tol, bool& cut) {
  cut = false;
  if (!ProjectionMayNotEnd(surface)) return ProjectOnto(c, first, last, surface, tol);
  ops::OperationBudget& budget = ProjectionBudget();
  if (budget.Fired() || budget.Expired()) {
    cut = true;
    return nullptr;
  }
  ComputeKept(c);
  ComputeKept(surface);
  struct Job {
    Handle(Geom_Curve) curve;
    Handle(Geom_Surface) surface;
    double first, last, tol;
    Handle(Geom2d_Curve) pcurve;
  };
  auto job = std::make_shared<Job>(Job{c, surface, first, last, tol, nullptr});
  const ops::GuardedEnd end = ops::RunGuarded(budget, "p-curve projection", [job](const Message_ProgressRange&) {
    job->pcurve = ProjectOnto(job->curve, job->first, job->last, job->surface, job->tol);
  });
  if (end != ops::GuardedEnd::kFinished) {
    cut = true;
    return nullptr;
  }
  tol = job->tol;
  return job->pcurve;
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
  SpunPCurve spun = SpunPCurve::kNone;
  if (!cached) exact = PCurveOnFlatPatch(c, a, b, os.surf, 1e-7, deviation);
  if (!exact.IsNull()) tol = std::max(tol, deviation);
  Handle(Geom2d_Curve) pc = cached ? kept.curve : exact;
  // A parallel's or a meridian's p-curve on a surface of revolution is a line, made in closed form
  // and checked against the edge: OCCT's projection of a whole circle onto such a surface evaluates
  // it point after point, tens of milliseconds each.
  if (!cached && pc.IsNull()) {
    pc = PCurveOnSpun(c, a, b, os.surf, spun, deviation);
    if (!pc.IsNull()) tol = std::max(tol, deviation);
  }
  if (!cached && pc.IsNull()) {
    bool cut = false;
    auto it = ahead_.find(std::make_pair(static_cast<const void*>(e.TShape().get()),
                                         static_cast<const void*>(os.surf.get())));
    if (it != ahead_.end() && it->second.made && it->second.curve == c && it->second.first == a &&
        it->second.last == b && it->second.surface == os.surf) {
      pc = it->second.pcurve;
      tol = it->second.tol;
      AddProjectedAhead(1);
    } else {
      pc = ProjectGuarded(c, a, b, os.surf, tol, cut);
    }
    // Where OCCT finds none, or was given up, or on a surface of revolution (extrusion, offset) its
    // p-curve strays from the edge by more than ten times the tolerance it was found at (seen on the
    // rims of holes crossing beads turned on a shaft), the p-curve is interpolated through inverted
    // points; the better of the two is kept.
    // On any surface, a projection whose reached tolerance lies far above the loosest asked (the rims
    // of a half of a cross-drilled B-surface hub on the periodic form of its cylinder, at 10 where 1e-4
    // was the loosest) has no p-curve of the edge either, and the fitted one is tried.
    const bool loose = !pc.IsNull() && tol > 1e-4;
    const double strayed = pc.IsNull() || !(loose || ProjectionMayNotEnd(os.surf))
                               ? 0.0
                               : Deviation(c, a, b, os.surf, pc, 17, true);
    if (pc.IsNull() || loose || strayed > std::max(1e-6, 10.0 * tol)) {
      // (A parallel or a meridian has its line already.)
      Handle(Geom2d_Curve) fitted = FittedPCurve(c, a, b, os, deviation);
      if (!fitted.IsNull() && (pc.IsNull() || deviation < strayed)) {
        pc = fitted;
        tol = std::max(1e-7, deviation);
      }
    }
    if (pc.IsNull() && cut) projection_refused_ = true;
  }
  if (pc.IsNull()) return false;
  if (cached) tol = std::max(tol, kept.tolerance);
  const gp_Vec2d shift = to_hint(pc);
  if (shift.Magnitude() > 0) pc = Handle(Geom2d_Curve)::DownCast(pc->Translated(shift));
  bb_.UpdateEdge(e, pc, f, std::max(tol, BRep_Tool::Tolerance(e)));
  // Only lines and conics in the parameter plane and the p-curves on flat patches are exact;
  // approximations (and the lines made on surfaces of revolution) get OCCT's same-parameter pass,
  // which also sets the tolerance they need.
  Handle(Geom2d_Curve) basis = pc;
  if (auto t = Handle(Geom2d_TrimmedCurve)::DownCast(basis)) basis = t->BasisCurve();
  const bool exact_form = spun == SpunPCurve::kNone && !basis.IsNull() &&
                          (basis->IsKind(STANDARD_TYPE(Geom2d_Conic)) || basis->IsKind(STANDARD_TYPE(Geom2d_Line)));
  if (!cached && (spun != SpunPCurve::kNone || (exact.IsNull() && !exact_form)))
    bb_.SameParameter(e, false);
  start = pc->Value(fwd ? a : b);
  end = pc->Value(fwd ? b : a);
  return true;
}

}  // namespace kivu::pk::bridge::to_shape
