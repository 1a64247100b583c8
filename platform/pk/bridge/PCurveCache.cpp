#include "pk/bridge/PCurveCache.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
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
  for (const CachedPCurve& q : e.pcurves)
    if (Covers(q, p.first, p.last)) return;
  e.pcurves.push_back(std::move(p));
  ++Count();
}

}  // namespace

bool FindPCurve(const opencascade::handle<Geom_Curve>& curve, const opencascade::handle<Geom_Surface>& surface,
                double first, double last, CachedPCurve& out) {
  if (curve.IsNull() || surface.IsNull()) return false;
  auto it = Cache().find(Key{curve.get(), surface.get()});
  if (it == Cache().end()) return false;
  for (const CachedPCurve& p : it->second.pcurves)
    if (Covers(p, first, last)) {
      out = p;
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
                const opencascade::handle<Geom_Surface>& surface) {
  CachedPCurve p;
  if (curve.IsNull() || surface.IsNull() || surface->IsKind(STANDARD_TYPE(Geom_Plane)) || !KeptForm(edge, face, p)) return;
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
