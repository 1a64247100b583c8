#include "pk/bridge/PCurveCache.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include <BRep_Tool.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include "pk/store/TagCaches.h"

namespace kivu::pk::bridge {

namespace {

// Beyond this many p-curves the cache starts again empty: it bounds the geometry it keeps alive.
constexpr size_t kMaxPCurves = 50000;
// Edges looser than this are projected afresh rather than taking a loose p-curve along.
constexpr double kMaxTolerance = 1e-5;

struct Key {
  const Standard_Transient* curve;
  const Standard_Transient* surface;
  bool operator==(const Key&) const = default;
};
struct KeyHash {
  size_t operator()(const Key& k) const {
    return std::hash<const void*>()(k.curve) * 31 + std::hash<const void*>()(k.surface);
  }
};
struct PlanePCurve {
  double first = 0.0, last = 0.0;
  opencascade::handle<Geom2d_Curve> curve;
};
struct Entry {
  opencascade::handle<Geom_Curve> curve;  // keep the keys alive, so that their addresses stay theirs
  opencascade::handle<Geom_Surface> surface;
  std::vector<CachedPCurve> pcurves;
  std::vector<PlanePCurve> on_plane;  // planes: OCCT's projections by the exact range
};

size_t& Count();

std::unordered_map<Key, Entry, KeyHash>& Cache() {
  static std::unordered_map<Key, Entry, KeyHash> cache;
  // The keys are the geometry of the shapes converted: it dies with their parts.
  static const store::TagCacheRegistration registration([] {
    cache.clear();
    Count() = 0;
  });
  return cache;
}
size_t& Count() {
  static size_t n = 0;
  return n;
}

bool Covers(const CachedPCurve& p, double first, double last) {
  const double eps = 1e-9 * std::max({1.0, std::fabs(first), std::fabs(last)});
  return p.first <= first + eps && p.last >= last - eps;
}

Entry& EntryFor(const opencascade::handle<Geom_Curve>& c, const opencascade::handle<Geom_Surface>& s) {
  if (Count() >= kMaxPCurves) ClearPCurves();
  Entry& e = Cache()[Key{c.get(), s.get()}];
  if (e.curve.IsNull()) {
    e.curve = c;
    e.surface = s;
  }
  return e;
}

void Keep(const opencascade::handle<Geom_Curve>& c, const opencascade::handle<Geom_Surface>& s, CachedPCurve p) {
  Entry& e = EntryFor(c, s);
  // A p-curve kept already over the range and bounded in no direction this one is not stands for it.
  for (const CachedPCurve& q : e.pcurves)
    if (Covers(q, p.first, p.last) && (!q.bounded[0] || p.bounded[0]) && (!q.bounded[1] || p.bounded[1])) return;
  e.pcurves.push_back(std::move(p));
  ++Count();
}

// Lines and B-splines: the p-curves whose parts' extent in the parameter plane is told exactly.
bool ExtentKnown(const opencascade::handle<Geom2d_Curve>& pcurve) {
  opencascade::handle<Geom2d_Curve> basis = pcurve;
  if (auto t = opencascade::handle<Geom2d_TrimmedCurve>::DownCast(basis)) basis = t->BasisCurve();
  return !opencascade::handle<Geom2d_Line>::DownCast(basis).IsNull() ||
         !opencascade::handle<Geom2d_BSplineCurve>::DownCast(basis).IsNull();
}

// Whether the part over [first, last] of a p-curve of `curve` bounded in some direction
// (CachedPCurve::bounded) lies inside the surface's parameter range there once moved by whole periods
// of that range, and the move. The part's extent is that of its ends (a line) or of the poles of the
// B-spline cut down to the part, which hold the part within their hull. A part may reach past an end
// of the range by rounding (an edge split where the seam crosses it ends there only so nearly): it is
// taken where its ends, moved, still lie on the curve within the edge's tolerance.
bool PartInside(const CachedPCurve& p, const Geom_Curve& curve, const Geom_Surface& surface, double first, double last,
                gp_Vec2d& shift) {
  opencascade::handle<Geom2d_Curve> basis = p.curve;
  if (auto t = opencascade::handle<Geom2d_TrimmedCurve>::DownCast(basis)) basis = t->BasisCurve();
  double lo[2] = {0, 0}, hi[2] = {0, 0};
  surface.Bounds(lo[0], hi[0], lo[1], hi[1]);
  double low[2] = {HUGE_VAL, HUGE_VAL}, high[2] = {-HUGE_VAL, -HUGE_VAL};
  auto take = [&](const gp_Pnt2d& q) {
    for (int d = 0; d < 2; ++d) {
      low[d] = std::min(low[d], q.Coord(d + 1));
      high[d] = std::max(high[d], q.Coord(d + 1));
    }
  };
  if (!opencascade::handle<Geom2d_Line>::DownCast(basis).IsNull()) {
    take(p.curve->Value(first));
    take(p.curve->Value(last));
  } else if (auto b = opencascade::handle<Geom2d_BSplineCurve>::DownCast(basis)) {
    opencascade::handle<Geom2d_BSplineCurve> part = b;
    if (first > b->FirstParameter() || last < b->LastParameter()) {
      part = opencascade::handle<Geom2d_BSplineCurve>::DownCast(b->Copy());
      try {
        part->Segment(first, last);
      } catch (const Standard_Failure&) {
        return false;
      }
    }
    for (int i = 1; i <= part->NbPoles(); ++i) take(part->Pole(i));
  } else {
    return false;
  }
  shift = gp_Vec2d(0, 0);
  for (int d = 0; d < 2; ++d) {
    if (!p.bounded[d]) continue;
    const double period = hi[d] - lo[d];
    if (!(period > 0) || Precision::IsInfinite(lo[d]) || Precision::IsInfinite(hi[d])) return false;
    const double slack = Precision::PConfusion() * std::max({1.0, std::fabs(lo[d]), std::fabs(hi[d])});
    const double k = std::floor((low[d] - lo[d] + slack) / period);
    if (high[d] - k * period > hi[d] + slack) return false;
    shift.SetCoord(d + 1, -k * period);
  }
  for (double t : {first, last}) {
    const gp_Pnt2d q = p.curve->Value(t).Translated(shift);
    bool outside = false;
    for (int d = 0; d < 2; ++d)
      if (p.bounded[d] && (q.Coord(d + 1) < lo[d] || q.Coord(d + 1) > hi[d])) outside = true;
    if (outside && surface.Value(q.X(), q.Y()).Distance(curve.Value(t)) > p.tolerance) return false;
  }
  return true;
}

}  // namespace

bool FindPCurve(const opencascade::handle<Geom_Curve>& curve, const opencascade::handle<Geom_Surface>& surface,
                double first, double last, CachedPCurve& out) {
  if (curve.IsNull() || surface.IsNull()) return false;
  auto it = Cache().find(Key{curve.get(), surface.get()});
  if (it == Cache().end()) return false;
  for (const CachedPCurve& p : it->second.pcurves) {
    if (!Covers(p, first, last)) continue;
    gp_Vec2d shift(0, 0);
    if ((p.bounded[0] || p.bounded[1]) && !PartInside(p, *curve, *surface, first, last, shift)) continue;
    out = p;
    out.shift = shift;
    return true;
  }
  return false;
}

namespace {

// The p-curve of the edge on the face and the range of the edge's curve it covers, when the edge is
// one whose p-curve is kept: same-parameter and same-range, tight enough, no seam, not degenerate.
bool KeptForm(const TopoDS_Edge& e, const TopoDS_Face& f, CachedPCurve& out) {
  if (!BRep_Tool::SameParameter(e) || !BRep_Tool::SameRange(e) || BRep_Tool::IsClosed(e, f) || BRep_Tool::Degenerated(e))
    return false;
  const double tol = BRep_Tool::Tolerance(e);
  if (!(tol <= kMaxTolerance)) return false;
  double a = 0, b = 0;
  if (BRep_Tool::Curve(e, a, b).IsNull()) return false;
  double pa = 0, pb = 0;
  opencascade::handle<Geom2d_Curve> pc = BRep_Tool::CurveOnSurface(e, f, pa, pb);
  if (pc.IsNull()) return false;
  out = CachedPCurve{pc, std::min(a, b), std::max(a, b), tol};
  return true;
}

}  // namespace

void KeepPCurves(const TopoDS_Shape& shape) {
  if (shape.IsNull()) return;
  for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next()) {
    const TopoDS_Face& f = TopoDS::Face(fx.Current());
    TopLoc_Location floc;
    const opencascade::handle<Geom_Surface>& s = BRep_Tool::Surface(f, floc);
    // Planes need no projection: their p-curves are cheap to make.
    if (s.IsNull() || !floc.IsIdentity() || s->IsKind(STANDARD_TYPE(Geom_Plane))) continue;
    for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
      TopLoc_Location eloc;
      double a = 0, b = 0;
      const opencascade::handle<Geom_Curve>& c = BRep_Tool::Curve(e, eloc, a, b);
      CachedPCurve p;
      if (c.IsNull() || !eloc.IsIdentity() || !KeptForm(e, f, p)) continue;
      Keep(c, s, std::move(p));
    }
  }
}

void KeepPCurve(const TopoDS_Edge& edge, const TopoDS_Face& face, const opencascade::handle<Geom_Curve>& curve,
                const opencascade::handle<Geom_Surface>& surface, bool bounded_u, bool bounded_v) {
  CachedPCurve p;
  if (curve.IsNull() || surface.IsNull() || surface->IsKind(STANDARD_TYPE(Geom_Plane)) || !KeptForm(edge, face, p)) return;
  if ((bounded_u || bounded_v) && !ExtentKnown(p.curve)) return;
  p.bounded[0] = bounded_u;
  p.bounded[1] = bounded_v;
  Keep(curve, surface, std::move(p));
}

bool FindPlanePCurve(const opencascade::handle<Geom_Curve>& curve, const opencascade::handle<Geom_Surface>& plane,
                     double first, double last, opencascade::handle<Geom2d_Curve>& out) {
  if (curve.IsNull() || plane.IsNull()) return false;
  auto it = Cache().find(Key{curve.get(), plane.get()});
  if (it == Cache().end()) return false;
  for (const PlanePCurve& p : it->second.on_plane)
    if (p.first == first && p.last == last) {
      out = p.curve;
      return true;
    }
  return false;
}

void KeepPlanePCurve(const opencascade::handle<Geom_Curve>& curve, const opencascade::handle<Geom_Surface>& plane,
                     double first, double last, const opencascade::handle<Geom2d_Curve>& pcurve) {
  if (curve.IsNull() || plane.IsNull() || pcurve.IsNull()) return;
  Entry& e = EntryFor(curve, plane);
  for (const PlanePCurve& p : e.on_plane)
    if (p.first == first && p.last == last) return;
  e.on_plane.push_back(PlanePCurve{first, last, pcurve});
  ++Count();
}

void ClearPCurves() {
  Cache().clear();
  Count() = 0;
}

size_t CachedPCurveCount() { return Count(); }

}  // namespace kivu::pk::bridge
