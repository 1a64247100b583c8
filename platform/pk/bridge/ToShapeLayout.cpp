// The planning of the faces of a body converted into an OCCT shape: each face's surface made ready,
// its loops sampled and laid out in the surface's parameter plane (unwrapped round closed directions
// and across poles), and the plans of its loops kept; with the rule that tells a built wire or shell
// closed.
#include "pk/bridge/ToShapeSteps.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <BRep_Tool.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

template <class T>
using Handle = opencascade::handle<T>;

namespace kivu::pk::bridge::to_shape {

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

}  // namespace kivu::pk::bridge::to_shape
