// Geometry on topology, edited in the store directly: attaching and detaching surfaces, curves and
// points, a plane fitted to a face's boundary, sheets of explicit topology, and the replacement of face
// surfaces with the edges and vertices that the new surfaces move.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <GeomInt_IntSS.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>

#include "pk/api/pk_sweep.h"
#include "pk/bridge/RecordFromOcct.h"
#include "pk/bridge/ShapeReport.h"
#include "pk/geometry/Convert.h"
#include "pk/geometry/GeomClass.h"
#include "pk/geometry/Numeric.h"
#include "pk/geometry/OcctCache.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/ops/OpsCommon.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::ops {

namespace {

using namespace geom;

store::Session& S() { return store::TheSession(); }

TagList* ChainOf(store::Body& b, PK_CLASS_t cls) {
  if (cls == PK_CLASS_point) return &b.points;
  if (cls > PK_CLASS_curve && cls < PK_CLASS_curve + 100) return &b.curves;
  return &b.surfaces;
}

PK_CLASS_t GeomClass(Tag g) {
  const store::Session& s = S();
  if (s.Get<store::PointEnt>(g)) return PK_CLASS_point;
  if (const store::CurveEnt* c = s.Get<store::CurveEnt>(g)) return c->cls;
  if (const store::SurfaceEnt* f = s.Get<store::SurfaceEnt>(g)) return f->cls;
  return PK_CLASS_null;
}

Tag OwnerOf(Tag g) {
  const store::Session& s = S();
  if (const auto* p = s.Get<store::PointEnt>(g)) return p->owner;
  if (const auto* c = s.Get<store::CurveEnt>(g)) return c->owner;
  if (const auto* f = s.Get<store::SurfaceEnt>(g)) return f->owner;
  return 0;
}

// Makes an orphan geometry entity (and the orphans it depends on) the body's own, keeping its tag.
void TakeOver(Tag body, Tag g) {
  store::Session& s = S();
  if (store::TagList* orphans = s.OrphansOf(s.PartitionOf(g)))
    orphans->erase(std::remove(orphans->begin(), orphans->end(), g), orphans->end());
  store::Body* b = s.Mut<store::Body>(body);
  const int ident = ++b->highest_ident;
  ChainOf(*b, GeomClass(g))->push_back(g);
  TagList deps;
  if (auto* pe = s.Mut<store::PointEnt>(g)) {
    pe->owner = body;
    pe->ident = ident;
  } else if (auto* c = s.Mut<store::CurveEnt>(g)) {
    c->owner = body;
    c->ident = ident;
    deps = c->depends_on;
  } else if (auto* f = s.Mut<store::SurfaceEnt>(g)) {
    f->owner = body;
    f->ident = ident;
    deps = f->depends_on;
  }
  for (Tag d : deps)
    if (d && OwnerOf(d) == 0) TakeOver(body, d);
}

// The entity to attach to topology of `body`: the geometry itself when it is the body's or an orphan
// of the body's partition (taken over), else a copy owned by the body.
Tag Adopt(Tag body, Tag g) {
  store::Session& s = S();
  const Tag owner = OwnerOf(g);
  if (owner == body) return g;
  if (owner == 0 && s.PartitionOf(g) == s.PartitionOf(body)) {
    TakeOver(body, g);
    return g;
  }
  store::Builder b(s, s.PartitionOf(body));
  std::vector<std::pair<Tag, Tag>> copies;
  return CopyGeometryInto(b, body, g, copies);
}

// Whether anything of the body still refers to the geometry entity.
bool InUse(Tag body, Tag g) {
  const store::Session& s = S();
  for (Tag t : store::PartRecords(s, body)) {
    const store::Record* r = s.Find(t);
    if (!r) continue;
    if (const auto* f = std::get_if<store::Face>(r); f && f->surface == g) return true;
    if (const auto* e = std::get_if<store::Edge>(r); e && e->curve == g) return true;
    if (const auto* fi = std::get_if<store::Fin>(r); fi && fi->curve == g) return true;
    if (const auto* v = std::get_if<store::Vertex>(r); v && v->point == g) return true;
    if (const auto* c = std::get_if<store::CurveEnt>(r); c && t != g &&
        std::find(c->depends_on.begin(), c->depends_on.end(), g) != c->depends_on.end())
      return true;
    if (const auto* su = std::get_if<store::SurfaceEnt>(r); su && t != g &&
        std::find(su->depends_on.begin(), su->depends_on.end(), g) != su->depends_on.end())
      return true;
  }
  return false;
}

// Deletes boundary geometry of the body that nothing uses any more (with its attributes), then what it
// depended on in turn.
void DropIfUnused(Tag body, Tag g) {
  store::Session& s = S();
  if (!g || OwnerOf(g) != body || InUse(body, g)) return;
  store::Body* b = s.Mut<store::Body>(body);
  for (TagList* chain : {&b->surfaces, &b->curves, &b->points}) {
    if (std::find(chain->begin(), chain->end(), g) == chain->end()) continue;
    chain->erase(std::remove(chain->begin(), chain->end(), g), chain->end());
    TagList deps;
    if (const auto* c = s.Get<store::CurveEnt>(g)) deps = c->depends_on;
    if (const auto* f = s.Get<store::SurfaceEnt>(g)) deps = f->depends_on;
    const TagList attribs = store::HeaderOf(*s.Find(g)).attribs;
    for (Tag a : attribs)
      if (s.Get<store::Attrib>(a)) store::DeleteAttrib(s, a);
    s.Erase(g);
    for (Tag d : deps) DropIfUnused(body, d);
    return;
  }
}

// Checks a list of topology and matching geometry: all live, of the classes, not repeated.
template <class T>
PK_ERROR_code_t CheckPairs(const char* fn, int n, const PK_ENTITY_t topols[], const PK_ENTITY_t geoms[],
                           PK_CLASS_t geom_class) {
  if (n < 1) return Fail(fn, PK_ERROR_bad_value, 0, "nothing to attach", 1);
  if (!topols || !geoms) return Fail(fn, PK_ERROR_null_arg_address);
  for (int i = 0; i < n; ++i) {
    PK_ERROR_code_t err = 0;
    if (!Lookup<T>(fn, topols[i], &err, 2)) return err;
    if (PK_ERROR_code_t e = CheckEntity(fn, geoms[i], geom_class, nullptr, 3)) return e;
    for (int j = 0; j < i; ++j)
      if (topols[j] == topols[i]) return Fail(fn, PK_ERROR_duplicate_tags, topols[i], nullptr, 2);
  }
  return PK_ERROR_no_errors;
}

// The fin ring's points of a loop, in loop order (each fin's curve sampled without its end).
bool LoopPoints(const store::Session& s, Tag loop, std::vector<Vec3>& out) {
  for (Tag fin : store::LoopFins(s, loop)) {
    const store::Fin* f = s.Get<store::Fin>(fin);
    if (!f->edge) continue;
    CurveUse use;
    std::vector<Vec3> pts;
    if (!FinCurveUse(s, *f, use) || !SampleUse(use, 8, pts)) return false;
    out.insert(out.end(), pts.begin(), pts.end() - 1);
  }
  return true;
}

// Distance of a point from a surface.
double DistanceTo(const Surface& surf, const Vec3& p) {
  Vec2 uv;
  Vec3 q;
  if (!surf.Parameterise(p, uv) || !surf.Eval(uv.u, uv.v, 0, 0, &q)) return HUGE_VAL;
  return Distance(p, q);
}

// ---- Surface replacement ----------------------------------------------------------------------------

struct PlaneEq {
  Vec3 n;
  double d = 0.0;  // n . x = d
};

bool PlaneOf(const Surface* s, PlaneEq& pe) {
  if (!s || s->Kind() != SurfaceKind::Plane) return false;
  const auto& p = static_cast<const Plane&>(*s).Data();
  pe.n = Normalized(p.normal);
  pe.d = Dot(pe.n, p.pvec);
  return true;
}

// The point where three planes meet; false when they do not meet in one point.
bool MeetThree(const PlaneEq& a, const PlaneEq& b, const PlaneEq& c, Vec3& p) {
  const Vec3 bc = Cross(b.n, c.n), ca = Cross(c.n, a.n), ab = Cross(a.n, b.n);
  const double det = Dot(a.n, bc);
  if (std::fabs(det) < 1e-9) return false;
  p = (bc * a.d + ca * b.d + ab * c.d) / det;
  return true;
}

// The surfaces of the faces round a vertex (each once).
std::vector<SurfacePtr> SurfacesAt(const store::Session& s, Tag vertex, const std::map<Tag, SurfacePtr>& replaced) {
  std::vector<SurfacePtr> out;
  std::set<Tag> faces;
  const store::Vertex* v = s.Get<store::Vertex>(vertex);
  const store::Body* b = s.Get<store::Body>(v->body);
  for (Tag e : b->edges) {
    const store::Edge* er = s.Get<store::Edge>(e);
    if (er->start != vertex && er->end != vertex) continue;
    for (Tag fin : store::EdgeFins(s, e)) {
      const Tag face = s.Get<store::Loop>(s.Get<store::Fin>(fin)->loop)->face;
      if (!faces.insert(face).second) continue;
      auto it = replaced.find(face);
      out.push_back(it != replaced.end() ? it->second : SurfaceOfTag(s, s.Get<store::Face>(face)->surface));
    }
  }
  return out;
}

// Whether two surfaces are one: the same record, or planes that coincide.
bool SameSurface(const SurfacePtr& a, const SurfacePtr& b, double tol) {
  if (a == b) return true;
  PlaneEq pa, pb;
  return PlaneOf(a.get(), pa) && PlaneOf(b.get(), pb) && Norm(Cross(pa.n, pb.n)) < 1e-9 &&
         std::fabs(Dot(pa.n, pb.n) * pa.d - pb.d) < tol;
}

// The point where three surfaces meet nearest to p, found from p by stepping to where the three tangent
// planes at the nearest points meet (Newton's method on the distances). False when the tangent planes
// do not meet in one point or the steps do not settle within the bound.
bool MeetThreeSurfaces(const SurfacePtr surfs[3], Vec3& p, double tol) {
  constexpr int kMaxSteps = 60;
  Vec3 x = p;
  for (int step = 0; step < kMaxSteps; ++step) {
    PlaneEq tangent[3];
    double worst = 0.0;
    for (int i = 0; i < 3; ++i) {
      Vec2 uv;
      Vec3 q, n;
      if (!surfs[i]->Parameterise(x, uv) || !surfs[i]->Eval(uv.u, uv.v, 0, 0, &q) || !surfs[i]->Normal(uv.u, uv.v, n))
        return false;
      tangent[i].n = n;
      tangent[i].d = Dot(n, q);
      worst = std::max(worst, Distance(x, q));
    }
    if (worst <= 1e-3 * tol) {
      p = x;
      return true;
    }
    Vec3 next;
    if (!MeetThree(tangent[0], tangent[1], tangent[2], next) || !std::isfinite(Norm(next))) return false;
    x = next;
  }
  for (int i = 0; i < 3; ++i)
    if (DistanceTo(*surfs[i], x) > tol) return false;
  p = x;
  return true;
}

// Distance of a point from a curve.
double DistanceTo(const Curve& c, const Vec3& p) {
  double t = 0.0;
  Vec3 q;
  if (!c.Parameterise(p, t) || !c.Eval(t, 0, &q)) return HUGE_VAL;
  return Distance(p, q);
}

// The curve where two surfaces meet that passes through the edge's ends (both given, or none for a ring
// edge, which needs a closed curve) and lies nearest to `near`, a point of the old edge; it runs the way
// `along` points at `near`. Null when the surfaces do not meet so.
CurvePtr MeetingCurve(const SurfacePtr& a, const SurfacePtr& b, const Vec3* ends, const Vec3& near,
                      const Vec3& along, double tol) {
  const OcctSurfaceCache& ca = OcctSurface(*a);
  const OcctSurfaceCache& cb = OcctSurface(*b);
  if (ca.surface.IsNull() || cb.surface.IsNull()) return nullptr;
  CurvePtr best;
  double best_d = HUGE_VAL;
  try {
    GeomInt_IntSS inter;
    inter.Perform(ca.surface, cb.surface, tol, Standard_True, Standard_False, Standard_False);
    if (!inter.IsDone()) return nullptr;
    for (int i = 1; i <= inter.NbLines(); ++i) {
      opencascade::handle<Geom_Curve> c = inter.Line(i);
      if (c.IsNull()) continue;
      const double f = c->FirstParameter(), l = c->LastParameter();
      if (auto tr = opencascade::handle<Geom_TrimmedCurve>::DownCast(c); !tr.IsNull()) c = tr->BasisCurve();
      bridge::RecordGeom rg;
      const bool converted = std::isfinite(f) && std::isfinite(l) ? bridge::CurveFromOcct(c, f, l, rg)
                                                                  : bridge::CurveFromOcct(c, rg);
      if (!converted || !rg.curve || !rg.depends_on.empty()) continue;
      const CurvePtr cand = rg.curve;
      if (ends) {
        if (DistanceTo(*cand, ends[0]) > tol || DistanceTo(*cand, ends[1]) > tol) continue;
      } else {
        const ParamInfo pi = cand->Param();
        if (!pi.periodic && !pi.closed) continue;
      }
      const double d = DistanceTo(*cand, near);
      if (d < best_d) {
        best_d = d;
        best = cand;
      }
    }
  } catch (const Standard_Failure&) {
    return nullptr;
  }
  if (!best) return nullptr;
  double t = 0.0;
  Vec3 d[2];
  if (!best->Parameterise(near, t) || !best->Eval(t, 1, d)) return nullptr;
  if (Dot(d[1], along) < 0.0) best = MakeReversed(*best);
  return best;
}

// The face of a fin's loop.
Tag FinFace(const store::Session& s, Tag fin) { return s.Get<store::Loop>(s.Get<store::Fin>(fin)->loop)->face; }

// The faces that stay on their own surfaces but meet the replaced faces at an edge or a vertex, and
// whose surfaces are B-surfaces: such a surface ends where the face's patch ends, so the point or curve
// where it meets a new surface may lie beyond it. Each gets a working copy run on beyond its boundary
// by `length`, which carries the face's old part unchanged.
std::map<Tag, SurfacePtr> GrownNeighbours(const store::Session& s, Tag body, const std::map<Tag, SurfacePtr>& replaced,
                                          const std::set<Tag>& verts, double length) {
  std::map<Tag, SurfacePtr> grown;
  for (Tag e : s.Get<store::Body>(body)->edges) {
    const store::Edge* er = s.Get<store::Edge>(e);
    if (!verts.count(er->start) && !verts.count(er->end)) {
      bool bordersReplaced = false;
      for (Tag fin : store::EdgeFins(s, e)) bordersReplaced = bordersReplaced || replaced.count(FinFace(s, fin)) > 0;
      if (!bordersReplaced) continue;
    }
    for (Tag fin : store::EdgeFins(s, e)) {
      const Tag face = FinFace(s, fin);
      if (replaced.count(face) || grown.count(face)) continue;
      const SurfacePtr own = SurfaceOfTag(s, s.Get<store::Face>(face)->surface);
      if (!own || own->Kind() != SurfaceKind::BSurface) continue;
      // A closed direction has no end to run on beyond.
      const BSurface& bs = static_cast<const BSurface&>(*own);
      const double u = bs.Nurbs().u_closed || bs.Nurbs().u_periodic ? 0.0 : length;
      const double v = bs.Nurbs().v_closed || bs.Nurbs().v_periodic ? 0.0 : length;
      const double lengths[4] = {u, v, u, v};
      if (SurfacePtr longer = ExtendedBSurface(bs, lengths)) grown[face] = longer;
    }
  }
  return grown;
}

// Whether the points lie on the surface of the face, within the tolerance.
bool OnSurfaceOf(const store::Session& s, Tag face, const std::vector<Vec3>& points, double tol) {
  const SurfacePtr own = SurfaceOfTag(s, s.Get<store::Face>(face)->surface);
  if (!own) return false;
  for (const Vec3& p : points)
    if (DistanceTo(*own, p) > tol) return false;
  return true;
}

// Moves the edges and vertices of the replaced faces onto their new surfaces. A neighbouring face on a
// B-surface that its moved edges or vertices leave takes the surface run on far enough to hold them.
// False (with nothing of the body's topology changed beyond geometry references) when that cannot be
// done.
bool Refit(Tag body, const std::map<Tag, SurfacePtr>& replaced, double tol, TagList& changed) {
  store::Session& s = S();
  store::Builder b(s, s.PartitionOf(body));
  std::set<Tag> verts, edges;
  // The box of the replaced faces' boundary: how far their edges and vertices may move, roughly.
  Vec3 lo{HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (const auto& [face, surf] : replaced)
    for (Tag loop : s.Get<store::Face>(face)->loops)
      for (Tag fin : store::LoopFins(s, loop)) {
        const store::Fin* f = s.Get<store::Fin>(fin);
        if (f->vertex) verts.insert(f->vertex);
        if (!f->edge) continue;
        edges.insert(f->edge);
        const store::Edge* e = s.Get<store::Edge>(f->edge);
        if (e->start) verts.insert(e->start);
        if (e->end) verts.insert(e->end);
        CurveUse use;
        std::vector<Vec3> pts;
        if (EdgeCurveUse(s, *e, use) && SampleUse(use, 8, pts))
          for (const Vec3& p : pts) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
          }
      }
  const double length = lo.x <= hi.x ? std::max(Distance(lo, hi), 10.0 * tol) : 0.0;
  const std::map<Tag, SurfacePtr> grown = GrownNeighbours(s, body, replaced, verts, length);
  std::map<Tag, SurfacePtr> working = grown;
  for (const auto& [face, surf] : replaced) working[face] = surf;
  // Vertices: kept when on every surface round them, else where the three surfaces round them meet.
  std::set<Tag> moved;
  for (Tag v : verts) {
    Vec3 p;
    if (!VertexPosition(s, v, p)) return false;
    const std::vector<SurfacePtr> around = SurfacesAt(s, v, working);
    bool on_all = true;
    for (const SurfacePtr& sp : around)
      if (!sp || DistanceTo(*sp, p) > tol) on_all = false;
    if (on_all) continue;
    std::vector<SurfacePtr> distinct;
    for (const SurfacePtr& sp : around) {
      if (!sp) return false;
      bool same = false;
      for (const SurfacePtr& q : distinct) same = same || SameSurface(q, sp, tol);
      if (!same) distinct.push_back(sp);
    }
    if (distinct.size() != 3) return false;
    std::vector<PlaneEq> planes(3);
    if (PlaneOf(distinct[0].get(), planes[0]) && PlaneOf(distinct[1].get(), planes[1]) &&
        PlaneOf(distinct[2].get(), planes[2])) {
      if (!MeetThree(planes[0], planes[1], planes[2], p)) return false;
    } else {
      const SurfacePtr three[3] = {distinct[0], distinct[1], distinct[2]};
      if (!MeetThreeSurfaces(three, p, tol)) return false;
    }
    const Tag old_point = s.Get<store::Vertex>(v)->point;
    b.SetVertexPoint(v, b.Point(body, std::make_shared<geom::Point>(p)));
    DropIfUnused(body, old_point);
    moved.insert(v);
    changed.push_back(v);
  }
  // Edges of the faces, and edges at moved vertices: kept when on both faces' surfaces, else the curve
  // where the two surfaces meet.
  std::set<Tag> refitted;
  const store::Body* br = s.Get<store::Body>(body);
  for (Tag e : br->edges) {
    const store::Edge* er = s.Get<store::Edge>(e);
    if (!edges.count(e) && !moved.count(er->start) && !moved.count(er->end)) continue;
    std::vector<SurfacePtr> sides;
    for (Tag fin : store::EdgeFins(s, e)) {
      const Tag face = FinFace(s, fin);
      auto it = working.find(face);
      sides.push_back(it != working.end() ? it->second : SurfaceOfTag(s, s.Get<store::Face>(face)->surface));
    }
    Vec3 a, z;
    const bool has_ends = er->start && VertexPosition(s, er->start, a) && VertexPosition(s, er->end, z);
    bool fits = true;
    CurveUse use;
    std::vector<Vec3> pts;
    if (!EdgeCurveUse(s, *er, use) || !SampleUse(use, 8, pts)) return false;
    if (has_ends && (Distance(pts.front(), a) > tol || Distance(pts.back(), z) > tol)) fits = false;
    for (const SurfacePtr& sp : sides)
      for (const Vec3& p : pts)
        if (!sp || DistanceTo(*sp, p) > tol) fits = false;
    if (fits) {
      // The edge stays, but a fin's own curve lies in the parameters of its face's old surface: the fin
      // runs on the edge's curve from now on.
      for (Tag fin : store::EdgeFins(s, e)) {
        const store::Fin* fr = s.Get<store::Fin>(fin);
        if (!fr->curve || !replaced.count(s.Get<store::Loop>(fr->loop)->face)) continue;
        const Tag fc = fr->curve;
        s.Mut<store::Fin>(fin)->curve = 0;
        DropIfUnused(body, fc);
      }
      continue;
    }
    if (sides.size() != 2 || !sides[0] || !sides[1]) return false;
    if (has_ends != (er->start != 0)) return false;
    PlaneEq p0, p1;
    CurvePtr curve;
    if (has_ends && PlaneOf(sides[0].get(), p0) && PlaneOf(sides[1].get(), p1)) {
      // Two planes: the new edge runs straight between its ends, which must lie on both.
      const Vec3 along = Cross(p0.n, p1.n);
      if (Norm(along) < 1e-9 || Distance(a, z) <= tol) return false;
      for (const Vec3& q : {a, z})
        if (std::fabs(Dot(p0.n, q) - p0.d) > tol || std::fabs(Dot(p1.n, q) - p1.d) > tol) return false;
      curve = std::make_shared<Line>(LineData{a, Normalized(z - a)});
    } else {
      // Any other pair: the curve where the two surfaces meet, through the ends, near the old edge and
      // running its way.
      const Vec3 mid = pts[pts.size() / 2];
      const Vec3 along = pts[pts.size() / 2 + 1] - pts[pts.size() / 2 - 1];
      const Vec3 ends[2] = {a, z};
      curve = MeetingCurve(sides[0], sides[1], has_ends ? ends : nullptr, mid, along, tol);
      if (!curve) return false;
    }
    const Tag old_curve = er->curve;
    const Tag line = b.Curve(body, CurveClass(curve->Kind()), curve);
    b.SetEdgeCurve(e, line);
    for (Tag fin : store::EdgeFins(s, e)) {
      const Tag fc = s.Get<store::Fin>(fin)->curve;
      if (!fc) continue;
      s.Mut<store::Fin>(fin)->curve = 0;
      DropIfUnused(body, fc);
    }
    DropIfUnused(body, old_curve);
    changed.push_back(e);
    refitted.insert(e);
  }
  // The grown neighbours whose moved edges and vertices leave their own surfaces take the longer
  // surface (the face keeps its tag, sense and the parameters of its old part).
  for (const auto& [face, longer] : grown) {
    std::vector<Vec3> points;
    for (Tag loop : s.Get<store::Face>(face)->loops)
      for (Tag fin : store::LoopFins(s, loop)) {
        const store::Fin* f = s.Get<store::Fin>(fin);
        Vec3 p;
        if (f->vertex && moved.count(f->vertex) && VertexPosition(s, f->vertex, p)) points.push_back(p);
        if (!f->edge) continue;
        const store::Edge* e = s.Get<store::Edge>(f->edge);
        for (Tag v : {e->start, e->end})
          if (v && moved.count(v) && VertexPosition(s, v, p)) points.push_back(p);
        if (!refitted.count(f->edge)) continue;
        CurveUse use;
        std::vector<Vec3> pts;
        if (!EdgeCurveUse(s, *e, use) || !SampleUse(use, 8, pts)) return false;
        points.insert(points.end(), pts.begin(), pts.end());
      }
    if (OnSurfaceOf(s, face, points, tol)) continue;
    const store::Face* fr = s.Get<store::Face>(face);
    const Tag old = fr->surface;
    b.SetFaceSurface(face, b.Surface(body, PK_CLASS_bsurf, longer), fr->positive);
    DropIfUnused(body, old);
  }
  return true;
}

}  // namespace

}  // namespace kivu::pk::ops

using namespace kivu::pk;
using namespace kivu::pk::ops;
using kivu::pk::geom::Vec3;

extern "C" {

PK_ERROR_code_t PK_FACE_attach_surfs(int n_faces, const PK_FACE_t faces[], const PK_SURF_t surfs[],
                                     const PK_LOGICAL_t senses[]) {
  static const char* fn = "PK_FACE_attach_surfs";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (PK_ERROR_code_t e = CheckPairs<store::Face>(fn, n_faces, faces, surfs, PK_CLASS_surf)) return e;
    if (!senses) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 4);
    for (int i = 0; i < n_faces; ++i)
      if (S().Get<store::Face>(faces[i])->surface)
        return Fail(fn, PK_ERROR_bad_value, faces[i], "the face has a surface already", 2);
    for (int i = 0; i < n_faces; ++i) {
      const Tag body = S().Get<store::Face>(faces[i])->body;
      store::Builder b(S(), S().PartitionOf(body));
      b.SetFaceSurface(faces[i], Adopt(body, surfs[i]), senses[i] != PK_LOGICAL_false);
    }
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_EDGE_attach_curves(int n_edges, const PK_EDGE_t edges[], const PK_CURVE_t curves[]) {
  static const char* fn = "PK_EDGE_attach_curves";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (PK_ERROR_code_t e = CheckPairs<store::Edge>(fn, n_edges, edges, curves, PK_CLASS_curve)) return e;
    for (int i = 0; i < n_edges; ++i)
      if (S().Get<store::Edge>(edges[i])->curve)
        return Fail(fn, PK_ERROR_bad_value, edges[i], "the edge has a curve already", 2);
    for (int i = 0; i < n_edges; ++i) {
      const Tag body = S().Get<store::Edge>(edges[i])->body;
      store::Builder b(S(), S().PartitionOf(body));
      b.SetEdgeCurve(edges[i], Adopt(body, curves[i]));
    }
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_VERTEX_attach_points(int n_vertices, const PK_VERTEX_t vertices[], const PK_POINT_t points[]) {
  static const char* fn = "PK_VERTEX_attach_points";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (PK_ERROR_code_t e = CheckPairs<store::Vertex>(fn, n_vertices, vertices, points, PK_CLASS_point)) return e;
    for (int i = 0; i < n_vertices; ++i)
      if (S().Get<store::Vertex>(vertices[i])->point)
        return Fail(fn, PK_ERROR_bad_value, vertices[i], "the vertex has a point already", 2);
    for (int i = 0; i < n_vertices; ++i) {
      const Tag body = S().Get<store::Vertex>(vertices[i])->body;
      store::Builder b(S(), S().PartitionOf(body));
      b.SetVertexPoint(vertices[i], Adopt(body, points[i]));
    }
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_TOPOL_detach_geom(int n_topols, const PK_TOPOL_t topols[]) {
  static const char* fn = "PK_TOPOL_detach_geom";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (n_topols < 1) return PK_ERROR_no_errors;
    if (!topols) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
    store::Session& s = S();
    for (int i = 0; i < n_topols; ++i) {
      PK_CLASS_t cls = 0;
      if (PK_ERROR_code_t e = CheckEntity(fn, topols[i], PK_CLASS_topol, &cls, 2)) return e;
      if (cls != PK_CLASS_face && cls != PK_CLASS_edge && cls != PK_CLASS_fin && cls != PK_CLASS_vertex)
        return Fail(fn, PK_ERROR_wrong_entity, topols[i], "only faces, edges, fins and vertices carry geometry", 2);
    }
    for (int i = 0; i < n_topols; ++i) {
      const Tag t = topols[i];
      Tag body = 0, old = 0;
      if (auto* f = s.Mut<store::Face>(t)) { body = f->body; old = f->surface; f->surface = 0; }
      else if (auto* e = s.Mut<store::Edge>(t)) { body = e->body; old = e->curve; e->curve = 0; }
      else if (auto* v = s.Mut<store::Vertex>(t)) { body = v->body; old = v->point; v->point = 0; }
      else if (auto* fi = s.Mut<store::Fin>(t)) {
        old = fi->curve;
        fi->curve = 0;
        if (const store::Edge* e = s.Get<store::Edge>(fi->edge)) body = e->body;
      }
      if (body && old) DropIfUnused(body, old);
    }
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_FACE_attach_surf_fitting(PK_FACE_t face, PK_LOGICAL_t local_check, PK_local_check_t* check_result) {
  static const char* fn = "PK_FACE_attach_surf_fitting";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    PK_ERROR_code_t err = 0;
    const store::Face* f = Lookup<store::Face>(fn, face, &err);
    if (!f) return err;
    store::Session& s = S();
    std::vector<Vec3> pts;
    Vec3 normal;  // Newell's normal of the first loop: the face lies on its left
    for (size_t k = 0; k < f->loops.size(); ++k) {
      std::vector<Vec3> loop;
      if (!LoopPoints(s, f->loops[k], loop)) return Fail(fn, PK_ERROR_missing_geom, face, "an edge of the face has no curve");
      if (k == 0)
        for (size_t i = 0; i < loop.size(); ++i) normal += Cross(loop[i], loop[(i + 1) % loop.size()]);
      pts.insert(pts.end(), loop.begin(), loop.end());
    }
    if (pts.size() < 3 || Norm(normal) < 1e-12)
      return Fail(fn, PK_ERROR_not_on_geom, face, "the boundary of the face spans no plane");
    const Vec3 n = Normalized(normal);
    Vec3 centre;
    for (const Vec3& p : pts) centre += p;
    centre = centre / static_cast<double>(pts.size());
    double spread = 0.0;
    for (const Vec3& p : pts) spread = std::max(spread, Distance(p, centre));
    const double tol = std::max(1e-6, 1e-7 * spread);
    for (const Vec3& p : pts)
      if (std::fabs(Dot(p - centre, n)) > tol) return Fail(fn, PK_ERROR_not_on_geom, face, "the boundary of the face is not planar");
    Vec3 x = pts[0] - centre - n * Dot(pts[0] - centre, n);
    if (Norm(x) < 1e-12) x = std::fabs(n.x) < 0.9 ? Cross(n, Vec3{1, 0, 0}) : Cross(n, Vec3{0, 1, 0});
    const Tag body = f->body;
    const Tag old = f->surface;
    store::Builder b(s, s.PartitionOf(body));
    const Tag plane = b.Surface(body, PK_CLASS_plane, std::make_shared<geom::Plane>(geom::PlaneData{centre, n, Normalized(x)}));
    b.SetFaceSurface(face, plane, true);
    DropIfUnused(body, old);
    if (check_result) *check_result = local_check ? PK_local_check_ok_c : PK_local_check_no_check_c;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_BODY_create_sheet_topology(int n_topols, const PK_CLASS_t classes[], int n_relations,
                                              const int parents[], const int children[],
                                              const PK_TOPOL_sense_t senses[], PK_BODY_t* body,
                                              PK_TOPOL_t** topols) {
  static const char* fn = "PK_BODY_create_sheet_topology";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (n_topols < 1 || n_relations < 0) return Fail(fn, PK_ERROR_bad_value, 0, "no topology", 1);
    if (!classes || !body || (n_relations > 0 && (!parents || !children || !senses)))
      return Fail(fn, PK_ERROR_null_arg_address);
    int shells = 0;
    for (int i = 0; i < n_topols; ++i) {
      const PK_CLASS_t c = classes[i];
      if (c == PK_CLASS_shell) ++shells;
      else if (c != PK_CLASS_face && c != PK_CLASS_loop && c != PK_CLASS_edge && c != PK_CLASS_vertex)
        return Fail(fn, PK_ERROR_bad_value, 0, "a class of the list is not shell, face, loop, edge or vertex", 2);
    }
    if (shells != 1) return Fail(fn, PK_ERROR_bad_value, 0, "the sheet needs exactly one shell", 2);
    // Relations by parent, in the order given.
    std::vector<std::vector<std::pair<int, PK_TOPOL_sense_t>>> kids(static_cast<size_t>(n_topols));
    std::vector<int> parent_of(static_cast<size_t>(n_topols), -1);
    for (int r = 0; r < n_relations; ++r) {
      const int p = parents[r], c = children[r];
      if (p < 0 || p >= n_topols || c < 0 || c >= n_topols)
        return Fail(fn, PK_ERROR_bad_value, 0, "a relation names no entity of the list", 4);
      const PK_TOPOL_sense_t sense = senses[r];
      if (sense != PK_TOPOL_sense_none_c && sense != PK_TOPOL_sense_positive_c && sense != PK_TOPOL_sense_negative_c)
        return Fail(fn, PK_ERROR_bad_token, 0, "unknown sense", 6);
      const PK_CLASS_t pc = classes[p], cc = classes[c];
      const bool ok = (pc == PK_CLASS_shell && cc == PK_CLASS_face) || (pc == PK_CLASS_face && cc == PK_CLASS_loop) ||
                      (pc == PK_CLASS_loop && cc == PK_CLASS_edge) || (pc == PK_CLASS_edge && cc == PK_CLASS_vertex);
      if (!ok) return Fail(fn, PK_ERROR_bad_value, 0, "a relation the classes do not allow", 4);
      if (cc == PK_CLASS_face || cc == PK_CLASS_loop) {
        if (parent_of[c] >= 0) return Fail(fn, PK_ERROR_bad_value, 0, "a face or loop with two parents", 4);
        parent_of[c] = p;
      }
      kids[p].emplace_back(c, sense);
    }
    for (int i = 0; i < n_topols; ++i) {
      if ((classes[i] == PK_CLASS_face || classes[i] == PK_CLASS_loop) && parent_of[i] < 0)
        return Fail(fn, PK_ERROR_bad_value, 0, "a face or loop without a parent", 4);
      if (classes[i] == PK_CLASS_edge && kids[i].size() != 0 && kids[i].size() != 2)
        return Fail(fn, PK_ERROR_bad_value, 0, "an edge has two vertices or none", 4);
      if (classes[i] == PK_CLASS_edge && kids[i].size() == 2 && kids[i][0].first == kids[i][1].first)
        return Fail(fn, PK_ERROR_bad_value, 0, "an edge from a vertex to itself", 4);
    }
    // Every loop must close: each fin ends where the next one starts.
    auto ends = [&](int edge, bool positive, int& from, int& to) {
      if (kids[edge].empty()) { from = to = -1; return; }
      from = kids[edge][positive ? 0 : 1].first;
      to = kids[edge][positive ? 1 : 0].first;
    };
    for (int i = 0; i < n_topols; ++i) {
      if (classes[i] != PK_CLASS_loop) continue;
      const auto& fins = kids[i];
      if (fins.empty()) return Fail(fn, PK_ERROR_bad_value, 0, "a loop without edges", 4);
      for (size_t k = 0; k < fins.size(); ++k) {
        int f0, t0, f1, t1;
        ends(fins[k].first, fins[k].second != PK_TOPOL_sense_negative_c, f0, t0);
        const auto& next = fins[(k + 1) % fins.size()];
        ends(next.first, next.second != PK_TOPOL_sense_negative_c, f1, t1);
        if (t0 != f1 || (t0 < 0 && fins.size() > 1)) return Fail(fn, PK_ERROR_bad_value, 0, "a loop does not close", 4);
      }
    }
    store::Builder b;
    const auto parts = b.SheetBody();
    std::vector<Tag> made(static_cast<size_t>(n_topols), 0);
    for (int i = 0; i < n_topols; ++i)
      if (classes[i] == PK_CLASS_shell) made[i] = parts.shell;
    for (int i = 0; i < n_topols; ++i)
      if (classes[i] == PK_CLASS_vertex) made[i] = b.Vertex(parts.body, 0);
    for (int i = 0; i < n_topols; ++i)
      if (classes[i] == PK_CLASS_edge)
        made[i] = kids[i].empty() ? b.Edge(parts.body, 0, 0, 0)
                                  : b.Edge(parts.body, made[kids[i][0].first], made[kids[i][1].first], 0);
    for (int i = 0; i < n_topols; ++i)
      if (classes[i] == PK_CLASS_face) made[i] = b.Face(parts.body, parts.shell, parts.shell, 0, true);
    for (int i = 0; i < n_topols; ++i)
      if (classes[i] == PK_CLASS_loop) {
        made[i] = b.Loop(made[parent_of[i]]);
        for (const auto& [edge, sense] : kids[i]) b.Fin(made[i], made[edge], sense != PK_TOPOL_sense_negative_c);
      }
    *body = parts.body;
    if (topols) HandOut(made, nullptr, topols);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_FACE_replace_surfs_3(int n_faces, const PK_FACE_t faces[], const PK_SURF_t surfs[],
                                        const PK_LOGICAL_t senses[], double tolerance,
                                        const PK_FACE_replace_surfs_3_o_t* options, PK_FACE_replace_r_t* result) {
  static const char* fn = "PK_FACE_replace_surfs_3";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!result) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 7);
    if (PK_ERROR_code_t e = CheckPairs<store::Face>(fn, n_faces, faces, surfs, PK_CLASS_surf)) return e;
    if (!senses) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 4);
    if (!std::isfinite(tolerance) || tolerance <= 0.0) return Fail(fn, PK_ERROR_bad_value, 0, "the tolerance is not positive", 5);
    PK_FACE_replace_surfs_3_o_t o;
    PK_FACE_replace_surfs_3_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 6, 6)) return e;
      o = *options;
    }
    PK_FACE_replace_surfs_3_o_t d;
    PK_FACE_replace_surfs_3_o_init(&d);
    if ((o.local_check != PK_check_loops_yes_c && o.local_check != PK_check_loops_no_c) ||
        o.geometry_update != d.geometry_update || o.tolerance_mode != d.tolerance_mode ||
        o.edge_update != d.edge_update || o.local_op != d.local_op || o.track_mode != d.track_mode)
      return Fail(fn, PK_ERROR_bad_option_data, 0, "an option value that is not offered", 6);
    store::Session& s = S();
    const Tag body = s.Get<store::Face>(faces[0])->body;
    std::map<Tag, SurfacePtr> replaced;
    for (int i = 0; i < n_faces; ++i) {
      if (s.Get<store::Face>(faces[i])->body != body) return Fail(fn, PK_ERROR_not_in_same_body, faces[i], nullptr, 2);
      PK_ERROR_code_t err = 0;
      auto sp = SurfaceArg(fn, surfs[i], &err, 3);
      if (!sp) return err;
      replaced[faces[i]] = sp;
    }
    const double tol = std::max(tolerance, ops::Precision());
    TagList changed;
    // A replacement that cannot be made is answered by the status, with the body as it was.
    const bool ok = UnderMark(s, s.PartitionOf(body), [&]() -> PK_ERROR_code_t {
      if (!Refit(body, replaced, tol, changed)) return PK_ERROR_operation_failed;
      for (int i = 0; i < n_faces; ++i) {
        store::Builder b(s, s.PartitionOf(body));
        const Tag old = s.Get<store::Face>(faces[i])->surface;
        std::vector<std::pair<Tag, Tag>> copies;
        b.SetFaceSurface(faces[i], CopyGeometryInto(b, body, surfs[i], copies), senses[i] != PK_LOGICAL_false);
        DropIfUnused(body, old);
      }
      if (o.local_check == PK_check_loops_yes_c) {
        const bridge::ShapeReport rep = bridge::ReportBodyShape(s, body);
        if (!rep.status.ok() || !rep.valid) return PK_ERROR_operation_failed;
      }
      return PK_ERROR_no_errors;
    }) == PK_ERROR_no_errors;
    result->status = ok ? PK_local_status_ok_c : PK_local_status_failed_c;
    if (!ok) changed.clear();
    HandOut(changed, &result->n_topols, &result->topols);
    return PK_ERROR_no_errors;
  });
}

}  // extern "C"
