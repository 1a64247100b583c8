// The seams of faces on closed surfaces in the conversion of a body into an OCCT shape: the layouts of
// loops on closed B-surfaces worked out ahead on a few threads, a closed B-surface made periodic where
// its periodic form has the same points, and the seam each face with winding loops asks for, with the
// splits of edges it needs.
#include "pk/bridge/ToShapeSteps.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <unordered_map>

#include <Geom_BSplineSurface.hxx>
#include <Standard_Failure.hxx>

template <class T>
using Handle = opencascade::handle<T>;

namespace kivu::pk::bridge::to_shape {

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

// The direction a seam runs across and its parameter along it, with where the points asked for on
// the winding loops' edges lie along it: each is projected once, not again for every candidate
// (nothing changes the points or the surface until the seam is chosen).
struct Exporter::SeamAxis {
  const OccSurface& os;
  int d;
  double P;  // the period along
  std::unordered_map<const gp_Pnt*, double> split_along;

  double Along(const gp_Pnt2d& p) const { return d == 0 ? p.X() : p.Y(); }
  double AlongOf(const gp_Pnt& q) {
    auto [it, fresh] = split_along.try_emplace(&q, 0.0);
    if (fresh) it->second = Along(os.ValueOfUV(q, 1e-7));
    return it->second;
  }
  bool Same(double a, double b) const {
    const double x = Wrap(a - b, -P / 2, P);
    return std::fabs(x) < 1e-7 * std::max(1.0, P);
  }
};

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
    if (outer) {  // an ordinary face inside one period
      KeepWithinRange(fp);
      return;
    }
    PlaceNaturalBounds(fp);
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
  SeamAxis axis{os, d, P, {}};
  const std::vector<double> cands = SeamCandidates(fp, axis, per);
  fp.seam = Wrap(ChooseSeam(fp, axis, per, cands), os.lo[d], P);
  // The periodic form made above starts its range at the seam (a knot there, as its origin): OCCT
  // integrates over the knot spans of the surface's own range, so the face must lie within it.
  if (made_periodic) StartAt(const_cast<OccSurface&>(os), d, fp.seam);
  MeetSeam(fp, axis);
}

// A face inside one period on a surface closed but not periodic in OCCT must lie within the surface's
// range, which its outer loop cannot where it lies across the range's end (a half of a turned B-surface
// body holding the surface's seam). Where the surface has a periodic form with the same points, the face
// is built on that form with its range started in the middle of the gap the outer loop leaves, and the
// face's loops are laid out within the new range.
void Exporter::KeepWithinRange(FacePlan& fp) {
  OccSurface& os = const_cast<OccSurface&>(*fp.surf);
  const LoopPlan* outer = nullptr;
  for (const LoopPlan& lp : fp.loops)
    if (lp.area > 0 && (!outer || lp.area > outer->area)) outer = &lp;
  if (!outer) return;
  for (int d = 0; d < 2; ++d) {
    if (!os.closed[d] || (d == 0 ? os.surf->IsUPeriodic() : os.surf->IsVPeriodic())) continue;
    const double P = os.period[d], eps = 1e-9 * std::max(1.0, P);
    const double width = outer->box_hi[d] - outer->box_lo[d];
    const double lo = Wrap(outer->box_lo[d] + eps, os.lo[d], P) - eps;
    if (lo + width <= os.lo[d] + P + eps || width >= P - eps) continue;
    if (!MakePeriodic(os, d)) continue;
    double start = Wrap(lo + width + 0.5 * (P - width), os.lo[d], P);
    StartAt(os, d, start);
    fp.in_range[d] = true;
  }
}

// A face with no loop bounding it gets the surface's natural bounds, placed so that no hole
// straddles them.
void Exporter::PlaceNaturalBounds(FacePlan& fp) {
  const OccSurface& os = *fp.surf;
  fp.natural = true;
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
}

// Where the seam may run: the surface's own start, vertices of winding loops, points already asked
// for; and where the winding loops leave the seam free (ring edges), the middle of the widest gap
// between the other loops, which keeps the seam out of them.
std::vector<double> Exporter::SeamCandidates(const FacePlan& fp, SeamAxis& axis, bool per) {
  const OccSurface& os = axis.os;
  const int d = axis.d;
  const double P = axis.P;
  std::vector<double> cands;
  if (!per) cands.push_back(os.lo[d]);
  for (const LoopPlan& lp : fp.loops) {
    if (lp.winding[d] == 0) continue;
    for (size_t i = 0; i < lp.trace.uv.size(); ++i)
      if (lp.trace.at_vertex[i] && !lp.trace.pole[i]) {
        const store::Edge* e = s_.Get<store::Edge>(lp.fins[lp.trace.fin[i]].edge);
        if (e && e->start) cands.push_back(axis.Along(lp.trace.uv[i]));
      }
    for (const FinUse& u : lp.fins) {
      auto it = splits_.find(u.edge);
      if (it == splits_.end()) continue;
      for (const gp_Pnt& q : it->second) cands.push_back(axis.AlongOf(q));
    }
  }
  if (per && cands.empty()) cands.push_back(os.lo[d]);
  if (!per) return cands;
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
  return cands;
}

// The candidate that costs least: a winding loop with no vertex or point asked for there costs one, a
// hole the seam would run through a hundred. On a surface not periodic only its start serves.
double Exporter::ChooseSeam(const FacePlan& fp, SeamAxis& axis, bool per, const std::vector<double>& cands) {
  const int d = axis.d;
  double best = cands.front();
  int best_cost = 1 << 30;
  for (double a : cands) {
    if (!per && !axis.Same(a, axis.os.lo[d])) continue;
    int cost = 0;
    for (const LoopPlan& lp : fp.loops) {
      if (lp.winding[d] != 0) {
        bool has = false;
        for (size_t i = 0; i < lp.trace.uv.size() && !has; ++i)
          if (lp.trace.at_vertex[i] && axis.Same(axis.Along(lp.trace.uv[i]), a)) {
            const store::Edge* e = s_.Get<store::Edge>(lp.fins[lp.trace.fin[i]].edge);
            has = e && e->start;
          }
        for (const FinUse& u : lp.fins) {
          auto it = splits_.find(u.edge);
          if (it == splits_.end() || has) continue;
          for (const gp_Pnt& q : it->second)
            if (axis.Same(axis.AlongOf(q), a)) has = true;
        }
        if (!has) cost += 1;
      } else {
        const double lo = Wrap(lp.box_lo[d], a, axis.P);
        if (lo + (lp.box_hi[d] - lp.box_lo[d]) > a + axis.P) cost += 100;
      }
    }
    if (cost < best_cost) {
      best_cost = cost;
      best = a;
    }
  }
  return best;
}

// Where each winding loop meets the seam: a vertex, or a point inside a fin to split its edge at.
void Exporter::MeetSeam(FacePlan& fp, const SeamAxis& axis) {
  for (LoopPlan& lp : fp.loops) {
    if (lp.winding[axis.d] == 0) continue;
    const Trace& tr = lp.trace;
    const size_t n = tr.uv.size();
    for (size_t i = 0; i < n && !lp.seam_point; ++i)
      if (tr.at_vertex[i] && !tr.pole[i] && axis.Same(axis.Along(tr.uv[i]), fp.seam)) {
        const store::Edge* e = s_.Get<store::Edge>(lp.fins[tr.fin[i]].edge);
        if (!e) continue;
        lp.seam_point = tr.xyz[i];
        // A ring whose ends lie on the seam gets its vertex there.
        if (!e->start) splits_[lp.fins[tr.fin[i]].edge].push_back(*lp.seam_point);
      }
    for (size_t i = 0; i + 1 < n && !lp.seam_point; ++i) SeamPointInFin(lp, i, axis, fp.seam);
  }
}

// Where the loop crosses the seam between its samples i and i + 1 when they lie on one fin: found by
// bisection on the fin's curve parameter, and asked for as a split of the fin's edge.
void Exporter::SeamPointInFin(LoopPlan& lp, size_t i, const SeamAxis& axis, double seam) {
  const Trace& tr = lp.trace;
  const OccSurface& os = axis.os;
  const int d = axis.d;
  const double P = axis.P;
  if (tr.fin[i] != tr.fin[i + 1]) return;  // the joint between two fins
  const double a0 = axis.Along(tr.uv[i]), a1 = axis.Along(tr.uv[i + 1]);
  const double target = seam + P * std::ceil((std::min(a0, a1) - seam) / P);
  if (target > std::max(a0, a1)) return;
  const FinUse& u = lp.fins[tr.fin[i]];
  const store::Fin* fin = s_.Get<store::Fin>(u.fin);
  geom::CurveUse use;
  if (!fin || !geom::FinCurveUse(s_, *fin, use)) return;
  double ta = tr.t[i], tb = tr.t[i + 1];
  gp_Pnt2d pa = tr.uv[i];
  const double sa = a0 - target;
  Vec3 q[1];
  for (int it = 0; it < 60; ++it) {
    const double tm = 0.5 * (ta + tb);
    // No double lies between the ends: further steps could only move an end onto the other, which
    // leaves the point taken below where it is.
    if (tm == ta || tm == tb) break;
    if (!use.geom->Eval(tm, 0, q)) break;
    gp_Pnt2d pm = os.NextValueOfUV(pa, Pnt(q[0]), 1e-9);
    double am = axis.Along(pm);
    am += P * std::round((axis.Along(pa) - am) / P);
    pm.SetCoord(d + 1, am);
    if ((am - target) * sa > 0) {
      ta = tm;
      pa = pm;
    } else {
      tb = tm;
    }
  }
  if (!use.geom->Eval(0.5 * (ta + tb), 0, q)) return;
  lp.seam_point = Pnt(q[0]);
  splits_[u.edge].push_back(*lp.seam_point);
}

}  // namespace kivu::pk::bridge::to_shape
