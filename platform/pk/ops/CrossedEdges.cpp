// Openings closed by joining again the edge their mouth cuts between two faces that stay (see
// CrossedEdges.h).
#include "pk/ops/CrossedEdges.h"

#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "pk/api/pk_topol.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Point.h"
#include "pk/ops/CoaxialFaces.h"
#include "pk/ops/DeleteSupport.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::ops::deleting {

using geom::Vec3;
using store::Tag;
using store::TagList;

// A stretch of the rim on one face that stays: the fins from `first` to `last` along its loop, the
// opening on their other side.
struct Run {
  Tag loop = 0, first = 0, last = 0;
};

struct CrossedEdgeSite : cut::Opening {
  std::vector<std::pair<Run, Run>> crossings;  // the stretch on the one face, and the one back on the other
};

namespace cut {

const Vec3* PointOf(const store::Session& s, Tag vertex) {
  const store::Vertex* v = vertex ? s.Get<store::Vertex>(vertex) : nullptr;
  const store::PointEnt* p = v && v->point ? s.Get<store::PointEnt>(v->point) : nullptr;
  return p && p->geom ? &p->geom->Pvec() : nullptr;
}

// The vertex at which the fin ends, and the one it starts from, going round its loop.
Tag FinEnd(const store::Fin& fin, const store::Edge& edge) { return fin.positive ? edge.end : edge.start; }
Tag FinStart(const store::Fin& fin, const store::Edge& edge) { return fin.positive ? edge.start : edge.end; }

// Whether two curves are the same line or the same circle within tol.
bool SameCurve(const store::CurveEnt& a, const store::CurveEnt& b, double tol) {
  if (!a.geom || !b.geom || a.cls != b.cls) return false;
  if (a.cls == PK_CLASS_line) {
    const geom::LineData& p = static_cast<const geom::Line*>(a.geom.get())->Data();
    const geom::LineData& q = static_cast<const geom::Line*>(b.geom.get())->Data();
    const Vec3 d = geom::Normalized(p.direction);
    return coaxial::Parallel(d, geom::Normalized(q.direction)) && coaxial::FromAxis(q.pvec, p.pvec, d) <= tol;
  }
  if (a.cls == PK_CLASS_circle) {
    const geom::CircleData& p = static_cast<const geom::Circle*>(a.geom.get())->Data();
    const geom::CircleData& q = static_cast<const geom::Circle*>(b.geom.get())->Data();
    return coaxial::Parallel(p.normal, q.normal) && geom::Norm(p.centre - q.centre) <= tol &&
           std::abs(p.radius - q.radius) <= tol;
  }
  return false;
}

// Whether, going along the curve of e1 from v0 to v1, one meets v2 and then v3 (v3 may be v0 on a
// circle: the curve comes round to it), each further on than the one before: the gap between v1 and
// v2 lies between the two edges, and the joined edge runs from v0 to v3.
bool InOrder(const store::Session& s, const store::CurveEnt& curve, const store::Edge& e1, Tag v0, Tag v1, Tag v2,
             Tag v3, double tol) {
  const Vec3 *p0 = PointOf(s, v0), *p1 = PointOf(s, v1), *p2 = PointOf(s, v2), *p3 = PointOf(s, v3);
  if (!p0 || !p1 || !p2 || !p3) return false;
  double t1 = 0, t2 = 0, t3 = 0;
  if (curve.cls == PK_CLASS_line) {
    if (v3 == v0) return false;
    const Vec3 u = geom::Normalized(*p1 - *p0);
    t1 = geom::Dot(*p1 - *p0, u), t2 = geom::Dot(*p2 - *p0, u), t3 = geom::Dot(*p3 - *p0, u);
  } else {
    const geom::CircleData& c = static_cast<const geom::Circle*>(curve.geom.get())->Data();
    const Vec3 y = geom::Cross(c.normal, c.x_axis);
    auto angle = [&](const Vec3& p) { return std::atan2(geom::Dot(p - c.centre, y), geom::Dot(p - c.centre, c.x_axis)); };
    // The edge runs round the normal as the circle does when its curve's sense is '+', from its start.
    const double way = (v0 == e1.start ? 1.0 : -1.0) * (curve.geom->Sense() == '-' ? -1.0 : 1.0);
    const double a0 = angle(*p0), turn = 2 * std::numbers::pi;
    auto along = [&](const Vec3& p) {
      const double a = std::fmod(way * (angle(p) - a0) + 2 * turn, turn);
      return a * c.radius;
    };
    t1 = along(*p1), t2 = along(*p2), t3 = v3 == v0 ? turn * c.radius : along(*p3);
  }
  return t1 > tol && t2 > t1 + tol && t3 > t2 + tol;
}

// Whether the face lies on a plane, a cylinder, a cone, a sphere or a torus: a surface that holds the
// whole of a line or a circle once it holds a piece of it, so that it runs on across the gap between
// the pieces of a cut edge on it (a B-surface may end, or leave the curve, in the gap).
bool Algebraic(const store::Session& s, Tag face) {
  const store::Face* f = s.Get<store::Face>(face);
  const store::SurfaceEnt* se = f && f->surface ? s.Get<store::SurfaceEnt>(f->surface) : nullptr;
  if (!se || !se->geom) return false;
  switch (se->cls) {
    case PK_CLASS_plane:
    case PK_CLASS_cyl:
    case PK_CLASS_cone:
    case PK_CLASS_sphere:
    case PK_CLASS_torus:
      return true;
    default:
      return false;
  }
}

bool ReadOpening(const store::Session& s, Tag body, const std::unordered_set<Tag>& deleting,
                 const std::unordered_set<Tag>& gone, std::size_t limit, Opening& out,
                 std::map<Tag, std::set<Tag>>& rims, std::set<Tag>* vertices) {
  for (Tag f : out.faces) {
    const store::Face* face = s.Get<store::Face>(f);
    if (!face || face->body != body || face->loops.empty()) return false;
    for (Tag l : face->loops)
      for (Tag fin : store::LoopFins(s, l, limit)) {
        const store::Fin* rec = s.Get<store::Fin>(fin);
        if (!rec || !rec->edge || rec->curve) return false;
        if (!out.edges.insert(rec->edge).second) continue;
        const store::Edge* e = s.Get<store::Edge>(rec->edge);
        if (vertices) {
          if (!e) return false;
          if (e->start) vertices->insert(e->start);
          if (e->end) vertices->insert(e->end);
        }
        const TagList ef = store::EdgeFins(s, rec->edge, limit);
        if (ef.size() == 1) {
          // A cone's apex closing on one vertex lies inside the opening.
          if (!e || !e->start || e->start != e->end) return false;
          continue;
        }
        if (ef.size() != 2) return false;
        for (Tag g : ef) {
          const Tag of = FaceOfLoopFin(g);
          if (!of) return false;
          if (gone.count(of)) continue;
          if (deleting.count(of)) return false;  // another opening of the deletion meets this one
          const store::Fin* grec = s.Get<store::Fin>(g);
          if (!grec || grec->curve) return false;
          rims[grec->loop].insert(g);
          out.rim_fins.insert(g);
        }
      }
  }
  return true;
}

bool InnerLoopGoes(Tag loop, const store::Face& face, Tag face_tag, std::unordered_map<Tag, std::size_t>& dropped) {
  PK_LOOP_type_t type = PK_LOOP_type_error_c;
  if (face.loops.size() < 2 || PK_LOOP_ask_type(loop, &type) != PK_ERROR_no_errors || type != PK_LOOP_type_inner_c)
    return false;
  return ++dropped[face_tag] < face.loops.size();
}

void OpeningGoes(store::Session& s, const Opening& site, std::set<Tag>& gone, std::set<Tag>& geometry,
                 std::set<Tag>& vertices) {
  FacesGo(s, site.faces, gone, geometry);
  for (Tag e : site.edges) {
    const store::Edge* rec = s.Get<store::Edge>(e);
    geometry.insert(rec->curve);
    if (rec->start) vertices.insert(rec->start);
    if (rec->end) vertices.insert(rec->end);
    gone.insert(e);
  }
  gone.insert(site.rim_fins.begin(), site.rim_fins.end());
  for (Tag loop : site.inner_loops) {
    gone.insert(loop);
    std::erase(s.Mut<store::Face>(s.Get<store::Loop>(loop)->face)->loops, loop);
  }
}

void TakeOutWithVertices(store::Session& s, Tag body, std::set<Tag>& gone, std::set<Tag>& geometry,
                         const std::set<Tag>& vertices) {
  std::set<Tag> used;
  for (Tag e : s.Get<store::Body>(body)->edges)
    if (!gone.count(e)) {
      const store::Edge* rec = s.Get<store::Edge>(e);
      used.insert(rec->start);
      used.insert(rec->end);
    }
  std::set<Tag> lost;
  for (Tag v : vertices)
    if (v && !used.count(v) && s.Get<store::Vertex>(v)) {
      lost.insert(v);
      geometry.insert(s.Get<store::Vertex>(v)->point);
    }
  std::erase_if(s.Mut<store::Body>(body)->vertices, [&](Tag v) { return lost.count(v) > 0; });
  gone.insert(lost.begin(), lost.end());
  coaxial::TakeOut(s, body, gone, geometry);
}

}  // namespace cut

bool CrossedEdges::Take(const TagList& site) {
  const store::Session& s = store::TheSession();
  const store::Body* b = s.Get<store::Body>(body_);
  if (!b || site.empty() || !coaxial::OneShell(s, *b)) return false;
  const std::size_t limit = s.PartitionSize(body_) + 1;
  const double tol = std::max(s.precision(), 1e-12);
  const std::unordered_set<Tag> gone(site.begin(), site.end());
  auto deleted = [&](Tag f) { return deleting_.count(f) > 0; };
  auto out = std::make_shared<CrossedEdgeSite>();
  out->faces = site;
  // The site's edges, and the fins across them of the faces that stay, by loop.
  std::map<Tag, std::set<Tag>> rims;  // loop of a face that stays -> its fins along the opening
  if (!cut::ReadOpening(s, body_, deleting_, gone, limit, *out, rims, nullptr)) return false;
  // Each loop along the opening: the whole of an inner loop, or stretches between the pieces of edges
  // the opening cuts.
  std::map<Tag, Run> runs;  // first fin -> its stretch
  const bool read = cut::ReadRimLoops(s, rims, limit, *out,
                                      [&](Tag loop, const TagList& ring, const std::set<Tag>& fins, Tag) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const std::size_t before = (i + ring.size() - 1) % ring.size();
      if (!fins.count(ring[i]) || fins.count(ring[before])) continue;
      Run run{loop, ring[i], ring[i]};
      for (std::size_t j = i; fins.count(ring[j % ring.size()]); ++j) run.last = ring[j % ring.size()];
      runs[run.first] = run;
    }
    return true;
  });
  if (!read) return false;
  // Each stretch on a face A pairs with the one on a face B back across the opening: the fins before
  // and after it in A's loop lie on the two pieces of an edge between A and B, whose fins in B's loop
  // come after and before B's stretch.
  std::set<Tag> paired, ends;
  for (const auto& [first, run] : runs) {
    if (paired.count(first)) continue;
    const store::Fin* head = s.Get<store::Fin>(run.first);
    const store::Fin* tail = s.Get<store::Fin>(run.last);
    if (!head || !tail) return false;
    const Tag a_prev = head->backward, a_next = tail->forward;
    const store::Fin* ap = s.Get<store::Fin>(a_prev);
    const store::Fin* an = s.Get<store::Fin>(a_next);
    if (!ap || !an || !ap->edge || !an->edge) return false;
    const TagList f1 = store::EdgeFins(s, ap->edge, limit), f2 = store::EdgeFins(s, an->edge, limit);
    if (f1.size() != 2 || f2.size() != 2) return false;
    const Tag b_next = f1[0] == a_prev ? f1[1] : f1[0];
    const Tag b_prev = f2[0] == a_next ? f2[1] : f2[0];
    const store::Fin* bn = s.Get<store::Fin>(b_next);
    const store::Fin* bp = s.Get<store::Fin>(b_prev);
    if (!bn || !bp || bn->loop != bp->loop || bn->loop == run.loop || bn->curve || bp->curve || ap->curve || an->curve)
      return false;
    const Tag a_face = s.Get<store::Loop>(run.loop)->face, b_face = FaceOfLoopFin(b_next);
    if (!b_face || b_face == a_face || deleted(b_face) || !cut::Algebraic(s, a_face) || !cut::Algebraic(s, b_face))
      return false;
    const auto back = runs.find(bp->forward);
    if (back == runs.end() || back->second.loop != bn->loop || back->second.last != bn->backward ||
        paired.count(back->first))
      return false;
    // The two pieces of the edge on one line or circle, in order along it with the gap between them.
    const store::Edge* e1 = s.Get<store::Edge>(ap->edge);
    const store::Edge* e2 = s.Get<store::Edge>(an->edge);
    if (!e1 || !e2 || !e1->curve || !e2->curve || e1->tolerance != 0.0 || e2->tolerance != 0.0) return false;
    const store::CurveEnt* c1 = s.Get<store::CurveEnt>(e1->curve);
    const store::CurveEnt* c2 = s.Get<store::CurveEnt>(e2->curve);
    if (!c1 || !c2 || !cut::SameCurve(*c1, *c2, tol)) return false;
    const Tag v1 = cut::FinEnd(*ap, *e1), v2 = cut::FinStart(*an, *e2);
    if (!v1 || !v2 || v1 == v2) return false;
    if (ap->edge == an->edge) {
      // A circle cut once: its one piece runs from the gap's end round to its start.
      if (c1->cls != PK_CLASS_circle) return false;
    } else {
      const Tag v0 = cut::FinStart(*ap, *e1), v3 = cut::FinEnd(*an, *e2);
      if (!v0 || !v3 || !cut::InOrder(s, *c1, *e1, v0, v1, v2, v3, 100 * tol)) return false;
      if (!ends.insert(an->edge).second) return false;
    }
    if (!ends.insert(ap->edge).second) return false;
    ends.insert(v1);
    ends.insert(v2);
    paired.insert(first);
    paired.insert(back->first);
    out->crossings.emplace_back(run, back->second);
  }
  if (out->crossings.empty() || paired.size() != runs.size()) return false;
  // The gap's ends go with the opening: no edge that stays but the cut ones may end there.
  for (Tag e : b->edges) {
    if (out->edges.count(e) || ends.count(e)) continue;
    const store::Edge* rec = s.Get<store::Edge>(e);
    if (!rec || ends.count(rec->start) || ends.count(rec->end)) return false;
  }
  sites_.push_back(std::move(out));
  return true;
}

void CrossedEdges::Apply() {
  store::Session& s = store::TheSession();
  std::set<Tag> gone, geometry, vertices;
  auto mend_first = [&](Tag loop, Tag fin) {
    store::Loop* l = s.Mut<store::Loop>(loop);
    if (gone.count(l->first_fin)) l->first_fin = fin;
  };
  for (const auto& site : sites_) {
    cut::OpeningGoes(s, *site, gone, geometry, vertices);
    // Each crossing, as the closings before it left the loops: the fins round the stretches are found
    // again, since an earlier closing may have joined the edge piece before this one to its own.
    for (const auto& [a, b] : site->crossings) {
      const Tag a_prev = s.Get<store::Fin>(a.first)->backward, a_next = s.Get<store::Fin>(a.last)->forward;
      const Tag b_prev = s.Get<store::Fin>(b.first)->backward, b_next = s.Get<store::Fin>(b.last)->forward;
      const Tag e1 = s.Get<store::Fin>(a_prev)->edge, e2 = s.Get<store::Fin>(a_next)->edge;
      const Tag v1 = cut::FinEnd(*s.Get<store::Fin>(a_prev), *s.Get<store::Edge>(e1));
      vertices.insert(v1);
      if (e1 == e2) {
        // The circle closes into a ring: one fin left in each loop.
        for (const Tag fin : {a_prev, b_prev}) {
          store::Fin* rec = s.Mut<store::Fin>(fin);
          rec->forward = rec->backward = fin;
          mend_first(rec->loop, fin);
        }
        store::Edge* edge = s.Mut<store::Edge>(e1);
        vertices.insert(edge->start);
        vertices.insert(edge->end);
        edge->start = edge->end = 0;
        continue;
      }
      // The piece after the gap goes; the one before runs on to its far end.
      const store::Fin* an = s.Get<store::Fin>(a_next);
      const Tag v2 = cut::FinStart(*an, *s.Get<store::Edge>(e2)), v3 = cut::FinEnd(*an, *s.Get<store::Edge>(e2));
      const Tag a_after = an->forward, b_before = s.Get<store::Fin>(b_prev)->backward;
      gone.insert(a_next);
      gone.insert(b_prev);
      geometry.insert(s.Get<store::Edge>(e2)->curve);
      gone.insert(e2);
      vertices.insert(v2);
      s.Mut<store::Fin>(a_prev)->forward = a_after == a_next ? a_prev : a_after;
      s.Mut<store::Fin>(a_after == a_next ? a_prev : a_after)->backward = a_prev;
      s.Mut<store::Fin>(b_next)->backward = b_before == b_prev ? b_next : b_before;
      s.Mut<store::Fin>(b_before == b_prev ? b_next : b_before)->forward = b_next;
      mend_first(s.Get<store::Fin>(a_prev)->loop, a_prev);
      mend_first(s.Get<store::Fin>(b_next)->loop, b_next);
      store::Edge* edge = s.Mut<store::Edge>(e1);
      (edge->start == v1 ? edge->start : edge->end) = v3;
      // A circle whose pieces are all joined again closes on one vertex: a ring, when nothing else
      // ends there.
      if (edge->start == edge->end) {
        bool alone = true;
        for (Tag e : s.Get<store::Body>(body_)->edges) {
          if (e == e1 || gone.count(e)) continue;
          const store::Edge* other = s.Get<store::Edge>(e);
          alone = alone && other->start != v3 && other->end != v3;
        }
        if (alone) {
          vertices.insert(v3);
          s.Mut<store::Edge>(e1)->start = s.Mut<store::Edge>(e1)->end = 0;
        }
      }
    }
  }
  // The vertices no edge that stays ends at go, with their points.
  cut::TakeOutWithVertices(s, body_, gone, geometry, vertices);
}

}  // namespace kivu::pk::ops::deleting
