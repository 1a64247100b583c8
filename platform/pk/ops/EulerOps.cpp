#include "pk/ops/EulerOps.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "pk/geometry/Convert.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/GeomClass.h"
#include "pk/store/Builder.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::euler {

using store::Body;
using store::Edge;
using store::Face;
using store::Fin;
using store::Loop;
using store::Shell;
using store::TagList;
using store::Vertex;

namespace {

// Edits of one body's records: making, linking, unlinking and deleting topology.
class Editor {
 public:
  Editor(Session& s, Tag body) : s_(s), body_(body), partition_(s.PartitionOf(body)) {}

  Session& s() { return s_; }
  Body& B() { return *s_.Mut<Body>(body_); }
  Fin& F(Tag t) { return *s_.Mut<Fin>(t); }
  Edge& E(Tag t) { return *s_.Mut<Edge>(t); }
  Loop& L(Tag t) { return *s_.Mut<Loop>(t); }
  Face& Fa(Tag t) { return *s_.Mut<Face>(t); }
  const Fin& cF(Tag t) const { return *s_.Get<Fin>(t); }

  int NextIdent() { return ++B().highest_ident; }

  Tag NewVertex() {
    Vertex v;
    v.tag = s_.NewTag();
    v.body = body_;
    v.ident = NextIdent();
    s_.Add(partition_, v);
    B().vertices.push_back(v.tag);
    return v.tag;
  }

  Tag NewEdge(Tag start, Tag end, double tolerance) {
    Edge e;
    e.tag = s_.NewTag();
    e.body = body_;
    e.start = start;
    e.end = end;
    e.tolerance = tolerance;
    e.ident = NextIdent();
    s_.Add(partition_, e);
    B().edges.push_back(e.tag);
    return e.tag;
  }

  // The end of each edge that lies at `from` moves to `to` (edges turned off a vertex being split).
  void MoveEnds(const std::vector<Tag>& edges, Tag from, Tag to) {
    for (Tag t : edges) {
      Edge& m = E(t);
      if (m.start == from)
        m.start = to;
      else
        m.end = to;
    }
  }

  // A face like `like` (same shells, surface and sense), in the same shell lists.
  Tag NewFaceLike(Tag like) {
    const Face old = *s_.Get<Face>(like);
    Face f;
    f.tag = s_.NewTag();
    f.body = body_;
    f.back_shell = old.back_shell;
    f.front_shell = old.front_shell;
    f.surface = old.surface;
    f.positive = old.positive;
    f.tolerance = old.tolerance;
    f.ident = NextIdent();
    s_.Add(partition_, f);
    B().faces.push_back(f.tag);
    if (old.back_shell) s_.Mut<Shell>(old.back_shell)->back_faces.push_back(f.tag);
    if (old.front_shell) s_.Mut<Shell>(old.front_shell)->front_faces.push_back(f.tag);
    return f.tag;
  }

  Tag NewLoop(Tag face) {
    Loop l;
    l.tag = s_.NewTag();
    l.face = face;
    l.ident = NextIdent();
    s_.Add(partition_, l);
    Fa(face).loops.push_back(l.tag);
    return l.tag;
  }

  // A fin of `edge` (0: an isolated fin at `vertex`) in `loop`, linked to nothing yet.
  Tag NewFin(Tag loop, Tag edge, bool positive, Tag vertex = 0) {
    Fin f;
    f.tag = s_.NewTag();
    f.loop = loop;
    f.forward = f.backward = f.other = f.tag;
    f.positive = positive;
    f.vertex = edge ? 0 : vertex;
    f.ident = 0;
    s_.Add(partition_, f);
    if (edge) RingAdd(edge, f.tag);
    return f.tag;
  }

  // Rewrites a loop's ring to the given fins in order (the first becomes the loop's first fin unless
  // the old first fin is among them).
  void SetRing(Tag loop, const TagList& fins) {
    const std::size_t n = fins.size();
    for (std::size_t i = 0; i < n; ++i) {
      Fin& f = F(fins[i]);
      f.loop = loop;
      f.forward = fins[(i + 1) % n];
      f.backward = fins[(i + n - 1) % n];
    }
    Loop& l = L(loop);
    if (n == 0)
      l.first_fin = 0;
    else if (std::find(fins.begin(), fins.end(), l.first_fin) == fins.end())
      l.first_fin = fins[0];
  }

  // The fin ring of an edge: appending, removing, and keeping a positive fin at its head.
  void RingAdd(Tag edge, Tag fin) {
    Edge& e = E(edge);
    F(fin).edge = edge;
    if (!e.first_fin) {
      e.first_fin = fin;
      F(fin).other = fin;
    } else {
      const TagList ring = store::EdgeFins(s_, edge);
      F(ring.back()).other = fin;
      F(fin).other = e.first_fin;
    }
    NormaliseHead(edge);
  }
  void RingRemove(Tag edge, Tag fin) {
    const TagList ring = store::EdgeFins(s_, edge);
    auto it = std::find(ring.begin(), ring.end(), fin);
    if (it == ring.end()) return;
    Edge& e = E(edge);
    if (ring.size() == 1) {
      e.first_fin = 0;
    } else {
      const std::size_t i = static_cast<std::size_t>(it - ring.begin());
      F(ring[(i + ring.size() - 1) % ring.size()]).other = ring[(i + 1) % ring.size()];
      if (e.first_fin == fin) e.first_fin = ring[(i + 1) % ring.size()];
    }
    F(fin).other = fin;
    NormaliseHead(edge);
  }
  void NormaliseHead(Tag edge) {
    const Edge* e = s_.Get<Edge>(edge);
    if (!e->first_fin || cF(e->first_fin).positive) return;
    for (Tag f : store::EdgeFins(s_, edge))
      if (cF(f).positive) {
        E(edge).first_fin = f;
        return;
      }
  }

  // Deleting records: attributes and group memberships go with them.
  void Kill(Tag t) {
    const store::Record* r = s_.Find(t);
    if (!r) return;
    const TagList attribs = store::HeaderOf(*r).attribs;
    for (Tag a : attribs) store::DeleteAttrib(s_, a);
    for (Tag g : s_.Get<Body>(body_)->groups) {
      const store::Group* grp = s_.Get<store::Group>(g);
      if (grp && std::find(grp->members.begin(), grp->members.end(), t) != grp->members.end())
        std::erase(s_.Mut<store::Group>(g)->members, t);
    }
    s_.Erase(t);
  }
  void KillFin(Tag fin) {
    const Fin& f = cF(fin);
    if (f.edge && s_.Get<Edge>(f.edge)) RingRemove(f.edge, fin);
    Kill(fin);
  }
  void KillEdge(Tag edge) {
    const Edge e = *s_.Get<Edge>(edge);
    std::erase(B().edges, edge);
    if (e.shell)
      if (Shell* sh = s_.Mut<Shell>(e.shell)) std::erase(sh->wire_edges, edge);
    Kill(edge);
    if (e.curve) DropIfUnused(e.curve);
  }
  void KillVertex(Tag vertex) {
    const Tag point = s_.Get<Vertex>(vertex)->point;
    std::erase(B().vertices, vertex);
    Kill(vertex);
    if (point) DropIfUnused(point);
  }
  void KillLoop(Tag loop) {
    const Tag face = s_.Get<Loop>(loop)->face;
    if (s_.Get<Face>(face)) std::erase(Fa(face).loops, loop);
    Kill(loop);
  }
  void KillFace(Tag face) {
    const Face f = *s_.Get<Face>(face);
    std::erase(B().faces, face);
    for (Tag sh : {f.back_shell, f.front_shell})
      if (Shell* shell = sh ? s_.Mut<Shell>(sh) : nullptr) {
        std::erase(shell->back_faces, face);
        std::erase(shell->front_faces, face);
      }
    Kill(face);
    if (f.surface) DropIfUnused(f.surface);
  }

  // Replaces a vertex by another at the ends of every edge of the body.
  void ReplaceVertex(Tag from, Tag to) {
    for (Tag e : s_.Get<Body>(body_)->edges) {
      const Edge* ed = s_.Get<Edge>(e);
      if (ed->start == from || ed->end == from) {
        Edge& m = E(e);
        if (m.start == from) m.start = to;
        if (m.end == from) m.end = to;
      }
    }
  }

  // Geometry of the body's chains that no topology or other geometry of the body uses goes.
  void DropIfUnused(Tag geom) {
    std::vector<Tag> work{geom};
    std::size_t guard = s_.PartitionSize(body_) + 1;
    while (!work.empty() && guard-- > 0) {
      const Tag g = work.back();
      work.pop_back();
      const store::Record* r = s_.Find(g);
      if (!r) continue;
      Tag owner = 0;
      TagList deps;
      if (const auto* c = std::get_if<store::CurveEnt>(r))
        owner = c->owner, deps = c->depends_on;
      else if (const auto* su = std::get_if<store::SurfaceEnt>(r))
        owner = su->owner, deps = su->depends_on;
      else if (const auto* p = std::get_if<store::PointEnt>(r))
        owner = p->owner;
      else
        continue;
      if (owner != body_ || Used(g)) continue;
      Body& b = B();
      for (TagList* chain : {&b.curves, &b.surfaces, &b.points, &b.construction}) std::erase(*chain, g);
      Kill(g);
      for (Tag d : deps) work.push_back(d);
    }
  }

  bool Used(Tag g) const {
    const Body& b = *s_.Get<Body>(body_);
    for (Tag f : b.faces) {
      const Face& face = *s_.Get<Face>(f);
      if (face.surface == g) return true;
      for (Tag l : face.loops)
        for (Tag fin : store::LoopFins(s_, l))
          if (s_.Get<Fin>(fin)->curve == g) return true;
    }
    for (Tag e : b.edges)
      if (s_.Get<Edge>(e)->curve == g) return true;
    for (Tag v : b.vertices)
      if (s_.Get<Vertex>(v)->point == g) return true;
    for (const TagList* chain : {&b.curves, &b.surfaces, &b.construction}) {
      for (Tag c : *chain) {
        if (c == g) continue;
        const store::Record* r = s_.Find(c);
        const TagList* deps = nullptr;
        if (const auto* ce = r ? std::get_if<store::CurveEnt>(r) : nullptr) deps = &ce->depends_on;
        if (const auto* se = r ? std::get_if<store::SurfaceEnt>(r) : nullptr) deps = &se->depends_on;
        if (deps && std::find(deps->begin(), deps->end(), g) != deps->end()) return true;
      }
    }
    return false;
  }

 private:
  Session& s_;
  Tag body_;
  Tag partition_;
};

// The fins of a loop starting at `first` (which must be in it).
TagList RingFrom(const Session& s, Tag first) {
  TagList out;
  const std::size_t limit = s.PartitionSize(first) + 1;
  Tag f = first;
  do {
    out.push_back(f);
    f = s.Get<Fin>(f)->forward;
  } while (f != first && out.size() <= limit);
  return out;
}

// The fins of the loop of `fin` after it, ending just before it (empty for a loop of one fin).
TagList RingAfter(const Session& s, Tag fin) {
  TagList r = RingFrom(s, fin);
  r.erase(r.begin());
  return r;
}

Tag BodyOfEdge(const Session& s, Tag e) {
  return s.Get<Edge>(e)->body;
}
Tag FaceOfFin(const Session& s, Tag fin) {
  return s.Get<Loop>(s.Get<Fin>(fin)->loop)->face;
}

// The two fins of an edge that has exactly two, positive one first; false otherwise.
bool TwoFins(const Session& s, Tag edge, Tag& pos, Tag& neg) {
  const TagList ring = store::EdgeFins(s, edge);
  if (ring.size() != 2) return false;
  const bool p0 = s.Get<Fin>(ring[0])->positive, p1 = s.Get<Fin>(ring[1])->positive;
  if (p0 == p1) return false;
  pos = p0 ? ring[0] : ring[1];
  neg = p0 ? ring[1] : ring[0];
  return true;
}

// True when the vertex has an isolated loop in the body; `loop` receives it.
bool IsolatedLoopAt(const Session& s, Tag body, Tag vertex, Tag* loop) {
  for (Tag f : s.Get<Body>(body)->faces)
    for (Tag l : s.Get<Face>(f)->loops) {
      const Fin* fin = s.Get<Fin>(s.Get<Loop>(l)->first_fin);
      if (fin && !fin->edge && fin->vertex == vertex) {
        if (loop) *loop = l;
        return true;
      }
    }
  return false;
}

}  // namespace

Tag FinStart(const Session& s, Tag fin) {
  const Fin* f = s.Get<Fin>(fin);
  if (!f->edge) return f->vertex;
  const Edge* e = s.Get<Edge>(f->edge);
  return f->positive ? e->start : e->end;
}

Tag FinEnd(const Session& s, Tag fin) {
  const Fin* f = s.Get<Fin>(fin);
  if (!f->edge) return f->vertex;
  const Edge* e = s.Get<Edge>(f->edge);
  return f->positive ? e->end : e->start;
}

std::vector<Tag> EdgesAt(const Session& s, Tag vertex) {
  std::vector<Tag> out;
  const Vertex* v = s.Get<Vertex>(vertex);
  if (!v) return out;
  for (Tag e : s.Get<Body>(v->body)->edges) {
    const Edge* ed = s.Get<Edge>(e);
    if (ed->start == vertex || ed->end == vertex) out.push_back(e);
  }
  return out;
}

// ---- Edges and vertices -------------------------------------------------------------------------------

PK_ERROR_code_t SplitEdge(Session& s, Tag edge, bool at_start, Tag* new_vertex, Tag* new_edge) {
  Editor ed(s, BodyOfEdge(s, edge));
  const Edge old = *s.Get<Edge>(edge);
  const Tag v = ed.NewVertex();
  if (old.start == 0) {
    // A ring edge becomes a closed edge at the new vertex.
    Edge& e = ed.E(edge);
    e.start = e.end = v;
    *new_vertex = v;
    *new_edge = 0;
    return PK_ERROR_no_errors;
  }
  const Tag ne = at_start ? ed.NewEdge(v, old.end, old.tolerance) : ed.NewEdge(old.start, v, old.tolerance);
  if (at_start)
    ed.E(edge).end = v;
  else
    ed.E(edge).start = v;
  if (old.shell) {
    ed.E(ne).shell = old.shell;
    s.Mut<Shell>(old.shell)->wire_edges.push_back(ne);
  }
  for (Tag f : store::EdgeFins(s, edge)) {
    const Fin fin = *s.Get<Fin>(f);
    const Tag nf = ed.NewFin(fin.loop, ne, fin.positive);
    // The new edge's fin follows the old one where the new edge comes second along the fin.
    TagList ring = RingFrom(s, f);
    if (at_start == fin.positive)
      ring.insert(ring.begin() + 1, nf);
    else
      ring.push_back(nf);
    ed.SetRing(fin.loop, ring);
  }
  *new_vertex = v;
  *new_edge = ne;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t MergeEdges(Session& s, Tag vertex, Tag edge) {
  const Edge e = *s.Get<Edge>(edge);
  if (e.start != vertex && e.end != vertex) return PK_ERROR_bad_value;
  const std::vector<Tag> at = EdgesAt(s, vertex);
  Editor ed(s, e.body);
  if (at.size() == 1 && e.start == e.end) {
    // A closed edge alone at its vertex becomes a ring edge: each of its fins must be alone in its loop.
    for (Tag f : store::EdgeFins(s, edge))
      if (s.Get<Fin>(f)->forward != f) return PK_ERROR_bad_value;
    Edge& m = ed.E(edge);
    m.start = m.end = 0;
    ed.KillVertex(vertex);
    return PK_ERROR_no_errors;
  }
  if (at.size() != 2 || e.start == e.end) return PK_ERROR_bad_value;
  const Tag g = at[0] == edge ? at[1] : at[0];
  const Edge ge = *s.Get<Edge>(g);
  if (ge.start == ge.end) return PK_ERROR_bad_value;
  const TagList efins = store::EdgeFins(s, edge), gfins = store::EdgeFins(s, g);
  if (efins.size() != gfins.size()) return PK_ERROR_bad_value;
  if ((e.shell != 0) != (ge.shell != 0)) return PK_ERROR_bad_value;
  // Each fin of the other edge must meet a fin of the kept edge at the vertex, running the same way.
  for (Tag f : gfins) {
    const Fin* fin = s.Get<Fin>(f);
    const bool ends_here = FinEnd(s, f) == vertex;
    const Tag n = ends_here ? fin->forward : fin->backward;
    const Fin* nf = s.Get<Fin>(n);
    if (!nf || nf->edge != edge) return PK_ERROR_bad_value;
    if (ends_here ? FinStart(s, n) != vertex : FinEnd(s, n) != vertex) return PK_ERROR_bad_value;
  }
  const Tag far = ge.start == vertex ? ge.end : ge.start;
  for (Tag f : gfins) {
    const Tag loop = s.Get<Fin>(f)->loop;
    TagList ring = RingAfter(s, f);
    ed.KillFin(f);
    ed.SetRing(loop, ring);
  }
  Edge& m = ed.E(edge);
  if (m.start == vertex)
    m.start = far;
  else
    m.end = far;
  m.tolerance = std::max(m.tolerance, ge.tolerance);
  ed.KillEdge(g);
  ed.KillVertex(vertex);
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t MergeVertices(Session& s, Tag edge, Tag vertex) {
  const Edge e = *s.Get<Edge>(edge);
  if (e.start == 0 || e.start == e.end || (e.start != vertex && e.end != vertex)) return PK_ERROR_bad_value;
  const Tag other = e.start == vertex ? e.end : e.start;
  if (IsolatedLoopAt(s, e.body, other, nullptr)) return PK_ERROR_bad_value;
  Editor ed(s, e.body);
  std::vector<Tag> emptied;
  for (Tag f : store::EdgeFins(s, edge)) {
    const Tag loop = s.Get<Fin>(f)->loop;
    TagList ring = RingAfter(s, f);
    ed.KillFin(f);
    ed.SetRing(loop, ring);
    if (ring.empty()) emptied.push_back(loop);
  }
  // A loop that held only the edge (both its fins) is left as an isolated loop at the vertex.
  std::sort(emptied.begin(), emptied.end());
  emptied.erase(std::unique(emptied.begin(), emptied.end()), emptied.end());
  for (Tag loop : emptied)
    if (!s.Get<Loop>(loop)->first_fin) ed.SetRing(loop, {ed.NewFin(loop, 0, true, vertex)});
  ed.KillEdge(edge);
  ed.ReplaceVertex(other, vertex);
  ed.KillVertex(other);
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t SplitVertex(Session& s, Tag vertex, Tag fin_1, Tag fin_2, Tag* new_vertex, Tag* new_edge) {
  if (FinEnd(s, fin_1) != vertex || FinEnd(s, fin_2) != vertex) return PK_ERROR_bad_value;
  if (!s.Get<Fin>(fin_1)->edge || !s.Get<Fin>(fin_2)->edge) return PK_ERROR_bad_value;
  // Turn round the vertex from fin_1 to fin_2, collecting the edges passed.
  std::vector<Tag> moved;
  const std::size_t limit = s.PartitionSize(vertex) + 1;
  Tag h = fin_1;
  for (std::size_t n = 0;; ++n) {
    if (n > limit) return PK_ERROR_bad_value;
    const Tag g = s.Get<Fin>(h)->forward;
    const Fin* gf = s.Get<Fin>(g);
    if (!gf->edge || FinStart(s, g) != vertex) return PK_ERROR_bad_value;
    const Edge* ge = s.Get<Edge>(gf->edge);
    if (ge->start == ge->end) return PK_ERROR_bad_value;
    if (std::find(moved.begin(), moved.end(), gf->edge) == moved.end()) moved.push_back(gf->edge);
    Tag p = 0, q = 0;
    if (!TwoFins(s, gf->edge, p, q)) return PK_ERROR_bad_value;
    h = p == g ? q : p;
    if (h == fin_2) break;
    if (h == fin_1) return PK_ERROR_bad_value;
  }
  const Edge* e1 = s.Get<Edge>(s.Get<Fin>(fin_1)->edge);
  Editor ed(s, e1->body);
  const Tag nv = ed.NewVertex();
  ed.MoveEnds(moved, vertex, nv);
  const Tag ne = ed.NewEdge(vertex, nv, 0.0);
  const Tag l1 = s.Get<Fin>(fin_1)->loop;
  const Tag p = ed.NewFin(l1, ne, true);
  TagList r1 = RingFrom(s, fin_1);
  r1.insert(r1.begin() + 1, p);
  ed.SetRing(l1, r1);
  const Tag l2 = s.Get<Fin>(fin_2)->loop;
  const Tag n = ed.NewFin(l2, ne, false);
  TagList r2 = RingFrom(s, fin_2);
  r2.insert(r2.begin() + 1, n);
  ed.SetRing(l2, r2);
  *new_vertex = nv;
  *new_edge = ne;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t DeleteVertex(Session& s, Tag vertex) {
  const Tag body = s.Get<Vertex>(vertex)->body;
  const std::vector<Tag> at = EdgesAt(s, vertex);
  Tag loop = 0;
  if (at.empty() && IsolatedLoopAt(s, body, vertex, &loop)) {
    Editor ed(s, body);
    ed.KillFin(s.Get<Loop>(loop)->first_fin);
    ed.KillLoop(loop);
    ed.KillVertex(vertex);
    return PK_ERROR_no_errors;
  }
  if (at.size() != 1) return PK_ERROR_bad_value;
  const Edge* e = s.Get<Edge>(at[0]);
  if (e->start == e->end) return PK_ERROR_bad_value;
  // The free end of a spur: the edge's fins follow each other round the vertex.
  for (Tag f : store::EdgeFins(s, at[0])) {
    const Fin* fin = s.Get<Fin>(f);
    const Tag next = FinEnd(s, f) == vertex ? fin->forward : fin->backward;
    if (s.Get<Fin>(next)->edge != at[0]) return PK_ERROR_bad_value;
  }
  return MergeVertices(s, at[0], e->start == vertex ? e->end : e->start);
}

// ---- Edges and faces --------------------------------------------------------------------------------------

PK_ERROR_code_t MakeEdgeFace(Session& s, Tag loop, Tag fin_1, Tag fin_2, Tag* new_face, Tag* new_edge) {
  const Fin* f1 = s.Get<Fin>(fin_1);
  const Fin* f2 = s.Get<Fin>(fin_2);
  if (f1->loop != loop || f2->loop != loop) return PK_ERROR_bad_value;
  if (!f1->edge || !f2->edge) return PK_ERROR_bad_value;
  const Tag a = FinEnd(s, fin_1), b = FinEnd(s, fin_2);
  if (!a || !b) return PK_ERROR_bad_value;
  const Tag face = s.Get<Loop>(loop)->face;
  Editor ed(s, s.Get<Face>(face)->body);
  // The ring from the fin after fin_1: c1 runs up to fin_2 (from a to b), c2 the rest (from b to a).
  const TagList ring = RingAfter(s, fin_1);
  TagList c1, c2;
  if (fin_1 == fin_2) {
    c1 = ring;
    c1.push_back(fin_1);
  } else {
    auto it = std::find(ring.begin(), ring.end(), fin_2);
    c1.assign(ring.begin(), it + 1);
    c2.assign(it + 1, ring.end());
    c2.push_back(fin_1);
  }
  const Tag ne = ed.NewEdge(a, b, 0.0);
  const Tag nf = ed.NewFaceLike(face);
  const Tag nl = ed.NewLoop(nf);
  const Tag p = ed.NewFin(loop, ne, true);
  const Tag n = ed.NewFin(nl, ne, false);
  c2.push_back(p);
  c1.push_back(n);
  ed.SetRing(loop, c2);
  ed.SetRing(nl, c1);
  *new_face = nf;
  *new_edge = ne;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t DeleteEdgeWithFace(Session& s, Tag edge, bool sense, bool ring_only) {
  const Edge e = *s.Get<Edge>(edge);
  if (ring_only && e.start != 0) return PK_ERROR_bad_value;
  Tag pos = 0, neg = 0;
  if (!TwoFins(s, edge, pos, neg)) return PK_ERROR_bad_value;
  const Tag dead_fin = sense ? pos : neg, kept_fin = sense ? neg : pos;
  const Tag dead = FaceOfFin(s, dead_fin), kept = FaceOfFin(s, kept_fin);
  if (dead == kept) return PK_ERROR_bad_value;
  Editor ed(s, e.body);
  const Tag lk = s.Get<Fin>(kept_fin)->loop, ld = s.Get<Fin>(dead_fin)->loop;
  TagList merged = RingAfter(s, kept_fin);
  const TagList rd = RingAfter(s, dead_fin);
  merged.insert(merged.end(), rd.begin(), rd.end());
  ed.KillFin(kept_fin);
  ed.KillFin(dead_fin);
  ed.SetRing(lk, merged);
  // The dead face's other loops move to the kept face.
  const TagList loops = s.Get<Face>(dead)->loops;
  for (Tag l : loops) {
    if (l == ld) continue;
    ed.L(l).face = kept;
    std::erase(ed.Fa(dead).loops, l);
    ed.Fa(kept).loops.push_back(l);
  }
  ed.KillLoop(ld);
  ed.KillEdge(edge);
  if (merged.empty()) {
    // The loop closed up: a closed edge's vertex that nothing else uses stays as an isolated loop.
    if (e.start && EdgesAt(s, e.start).empty())
      ed.SetRing(lk, {ed.NewFin(lk, 0, true, e.start)});
    else
      ed.KillLoop(lk);
  }
  ed.KillFace(dead);
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t MakeEdge(Session& s, Tag loop, Tag fin, Tag* new_vertex, Tag* new_edge) {
  const Fin* f = s.Get<Fin>(fin);
  if (f->loop != loop) return PK_ERROR_bad_value;
  const Tag a = FinEnd(s, fin);
  if (!a) return PK_ERROR_bad_value;
  const Tag face = s.Get<Loop>(loop)->face;
  Editor ed(s, s.Get<Face>(face)->body);
  const Tag nv = ed.NewVertex();
  const Tag ne = ed.NewEdge(a, nv, 0.0);
  const Tag p = ed.NewFin(loop, ne, true);
  const Tag n = ed.NewFin(loop, ne, false);
  if (!f->edge) {
    ed.KillFin(fin);
    ed.SetRing(loop, {p, n});
  } else {
    TagList ring = RingFrom(s, fin);
    ring.insert(ring.begin() + 1, {p, n});
    ed.SetRing(loop, ring);
  }
  *new_vertex = nv;
  *new_edge = ne;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t DeleteMakeLoop(Session& s, Tag edge, bool sense, Tag* new_loop) {
  const Edge e = *s.Get<Edge>(edge);
  if (e.start == 0 || e.start == e.end) return PK_ERROR_bad_value;
  Tag pos = 0, neg = 0;
  if (!TwoFins(s, edge, pos, neg)) return PK_ERROR_bad_value;
  const Tag loop = s.Get<Fin>(pos)->loop;
  if (s.Get<Fin>(neg)->loop != loop) return PK_ERROR_bad_value;
  // x: the fins after the positive fin (round the edge's end), y: those after the negative fin.
  const TagList ring = RingAfter(s, pos);
  auto it = std::find(ring.begin(), ring.end(), neg);
  const TagList x(ring.begin(), it), y(it + 1, ring.end());
  // A side left without fins keeps its vertex as an isolated loop: nothing else may meet the vertex.
  if (x.empty() && EdgesAt(s, e.end).size() != 1) return PK_ERROR_bad_value;
  if (y.empty() && EdgesAt(s, e.start).size() != 1) return PK_ERROR_bad_value;
  if (x.empty() && y.empty()) return PK_ERROR_bad_value;
  const Tag face = s.Get<Loop>(loop)->face;
  Editor ed(s, e.body);
  ed.KillFin(pos);
  ed.KillFin(neg);
  const Tag nl = ed.NewLoop(face);
  TagList keep = sense ? y : x, give = sense ? x : y;
  const Tag keep_vertex = sense ? e.start : e.end, give_vertex = sense ? e.end : e.start;
  // The isolated vertex keeps its place: detach it from the deleted edge before the edge goes.
  if (keep.empty()) keep.push_back(ed.NewFin(loop, 0, true, keep_vertex));
  if (give.empty()) give.push_back(ed.NewFin(nl, 0, true, give_vertex));
  ed.SetRing(loop, keep);
  ed.SetRing(nl, give);
  ed.KillEdge(edge);
  *new_loop = nl;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t DeleteMakeEdge(Session& s, Tag loop_1, Tag fin_1, Tag loop_2, Tag fin_2, Tag* new_edge) {
  if (loop_1 == loop_2) return PK_ERROR_bad_value;
  const Fin* f1 = s.Get<Fin>(fin_1);
  const Fin* f2 = s.Get<Fin>(fin_2);
  if (f1->loop != loop_1 || f2->loop != loop_2) return PK_ERROR_bad_value;
  const Tag face = s.Get<Loop>(loop_1)->face;
  if (s.Get<Loop>(loop_2)->face != face) return PK_ERROR_bad_value;
  const Tag a = FinEnd(s, fin_1), b = FinEnd(s, fin_2);
  if (!a || !b) return PK_ERROR_bad_value;
  Editor ed(s, s.Get<Face>(face)->body);
  // Each ring from the fin after the given one round to it; an isolated loop contributes nothing.
  auto chain = [&](Tag fin) {
    TagList c;
    if (!s.Get<Fin>(fin)->edge) return c;
    c = RingAfter(s, fin);
    c.push_back(fin);
    return c;
  };
  TagList ring = chain(fin_1);
  const TagList c2 = chain(fin_2);
  const bool iso_1 = !f1->edge, iso_2 = !f2->edge;
  const Tag ne = ed.NewEdge(a, b, 0.0);
  const Tag p = ed.NewFin(loop_1, ne, true);
  const Tag n = ed.NewFin(loop_1, ne, false);
  ring.push_back(p);
  ring.insert(ring.end(), c2.begin(), c2.end());
  ring.push_back(n);
  if (iso_1) ed.KillFin(fin_1);
  if (iso_2) ed.KillFin(fin_2);
  ed.SetRing(loop_1, ring);
  ed.KillLoop(loop_2);
  *new_edge = ne;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t MakeFaceFromLoop(Session& s, Tag loop, Tag* new_face) {
  const Tag face = s.Get<Loop>(loop)->face;
  const Face* f = s.Get<Face>(face);
  if (f->loops.size() < 2) return PK_ERROR_bad_value;
  Editor ed(s, f->body);
  const Tag nf = ed.NewFaceLike(face);
  ed.L(loop).face = nf;
  std::erase(ed.Fa(face).loops, loop);
  ed.Fa(nf).loops.push_back(loop);
  *new_face = nf;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t Slit(Session& s, Tag edge, bool sense, Tag* new_face, Tag* new_edge) {
  const Edge e = *s.Get<Edge>(edge);
  Tag pos = 0, neg = 0;
  if (!TwoFins(s, edge, pos, neg)) return PK_ERROR_bad_value;
  const Tag side_fin = sense ? pos : neg, other_fin = sense ? neg : pos;
  const Tag side_face = FaceOfFin(s, side_fin);
  Editor ed(s, e.body);
  const Tag ne = ed.NewEdge(e.start, e.end, e.tolerance);
  ed.RingRemove(edge, side_fin);
  ed.RingAdd(ne, side_fin);
  const Tag nf = ed.NewFaceLike(side_face);
  const bool a_sense = !s.Get<Fin>(other_fin)->positive, b_sense = !s.Get<Fin>(side_fin)->positive;
  const Tag l1 = ed.NewLoop(nf);
  const Tag a = ed.NewFin(l1, edge, a_sense);
  if (e.start == 0) {
    // A ring edge: the face between the two rings has a loop on each.
    ed.SetRing(l1, {a});
    const Tag l2 = ed.NewLoop(nf);
    ed.SetRing(l2, {ed.NewFin(l2, ne, b_sense)});
  } else {
    ed.SetRing(l1, {a, ed.NewFin(l1, ne, b_sense)});
  }
  *new_face = nf;
  *new_edge = ne;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t Unslit(Session& s, Tag face, Tag edge) {
  const Face* f = s.Get<Face>(face);
  TagList fins;
  for (Tag l : f->loops) {
    const TagList r = store::LoopFins(s, l);
    fins.insert(fins.end(), r.begin(), r.end());
  }
  if (fins.size() != 2) return PK_ERROR_bad_value;
  if (f->loops.size() == 1 && s.Get<Fin>(fins[0])->forward != fins[1]) return PK_ERROR_bad_value;
  const Fin* f0 = s.Get<Fin>(fins[0]);
  const Fin* f1 = s.Get<Fin>(fins[1]);
  if (!f0->edge || !f1->edge) return PK_ERROR_bad_value;
  Tag ag = 0, ax = 0;
  if (f0->edge == edge && f1->edge != edge)
    ag = fins[0], ax = fins[1];
  else if (f1->edge == edge && f0->edge != edge)
    ag = fins[1], ax = fins[0];
  else
    return PK_ERROR_bad_value;
  const Tag x = s.Get<Fin>(ax)->edge;
  const Edge ge = *s.Get<Edge>(edge), xe = *s.Get<Edge>(x);
  const TagList gfins = store::EdgeFins(s, edge), xfins = store::EdgeFins(s, x);
  if (gfins.size() != 2 || xfins.size() != 2) return PK_ERROR_bad_value;
  const bool same = xe.start == ge.start && xe.end == ge.end;
  const bool opposite = xe.start == ge.end && xe.end == ge.start;
  if (!same && !opposite) return PK_ERROR_bad_value;
  if (f->loops.size() == 2 && ge.start != 0) return PK_ERROR_bad_value;
  const Tag ox = xfins[0] == ax ? xfins[1] : xfins[0];
  if (FaceOfFin(s, ox) == face) return PK_ERROR_bad_value;
  Editor ed(s, ge.body);
  const bool ox_positive = s.Get<Fin>(ox)->positive;
  ed.KillFin(ag);
  ed.KillFin(ax);
  ed.RingRemove(x, ox);
  ed.F(ox).positive = same ? ox_positive : !ox_positive;
  ed.RingAdd(edge, ox);
  const TagList loops = s.Get<Face>(face)->loops;
  for (Tag l : loops) ed.KillLoop(l);
  ed.KillFace(face);
  ed.E(edge).tolerance = std::max(ge.tolerance, xe.tolerance);
  ed.KillEdge(x);
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t CloseZip(Session& s, Tag edge_1, Tag edge_2) {
  if (edge_1 == edge_2) return PK_ERROR_bad_value;
  const Edge e1 = *s.Get<Edge>(edge_1), e2 = *s.Get<Edge>(edge_2);
  if (e1.body != e2.body) return PK_ERROR_not_in_same_body;
  if (!e1.start || !e2.start || e1.start == e1.end || e2.start == e2.end) return PK_ERROR_bad_value;
  // Find fins f1 of edge_1 and f2 of edge_2 that follow each other in a loop at a shared vertex.
  Tag f1 = 0, f2 = 0, v = 0;
  for (Tag a : store::EdgeFins(s, edge_1)) {
    const Fin* fa = s.Get<Fin>(a);
    if (s.Get<Fin>(fa->forward)->edge == edge_2)
      f1 = a, f2 = fa->forward, v = FinEnd(s, a);
    else if (s.Get<Fin>(fa->backward)->edge == edge_2)
      f1 = a, f2 = fa->backward, v = FinStart(s, a);
    if (f1) break;
  }
  if (!f1) return PK_ERROR_bad_value;
  const Tag a = e1.start == v ? e1.end : e1.start;
  const Tag b = e2.start == v ? e2.end : e2.start;
  if (a == b) return PK_ERROR_bad_value;
  if (IsolatedLoopAt(s, e1.body, b, nullptr)) return PK_ERROR_bad_value;
  Editor ed(s, e1.body);
  const Tag loop = s.Get<Fin>(f1)->loop;
  TagList ring = RingFrom(s, f1);
  std::erase(ring, f1);
  std::erase(ring, f2);
  ed.KillFin(f1);
  ed.KillFin(f2);
  ed.SetRing(loop, ring);
  // The second edge's other fins move to the first: a fin that ran from v along edge_2 now runs from v
  // along edge_1.
  const bool e1_from_v = e1.start == v;
  for (Tag g : store::EdgeFins(s, edge_2)) {
    const bool from_v = FinStart(s, g) == v;
    ed.RingRemove(edge_2, g);
    ed.F(g).positive = from_v == e1_from_v;
    ed.RingAdd(edge_1, g);
  }
  ed.E(edge_1).tolerance = std::max(e1.tolerance, e2.tolerance);
  ed.KillEdge(edge_2);
  ed.ReplaceVertex(b, a);
  ed.KillVertex(b);
  if (ring.empty()) {
    const Tag face = s.Get<Loop>(loop)->face;
    ed.KillLoop(loop);
    if (s.Get<Face>(face)->loops.empty()) ed.KillFace(face);
  }
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t OpenZip(Session& s, Tag edge, Tag fin, Tag* new_vertex, Tag* new_edge) {
  const Edge e = *s.Get<Edge>(edge);
  const Fin* c = s.Get<Fin>(fin);
  if (!c->edge || !e.start || e.start == e.end) return PK_ERROR_bad_value;
  // The zip opens at the fin's end vertex a, along the edge to its other end v.
  const Tag a = FinEnd(s, fin);
  if (a != e.start && a != e.end) return PK_ERROR_bad_value;
  const Tag v = a == e.start ? e.end : e.start;
  Tag pos = 0, neg = 0;
  if (!TwoFins(s, edge, pos, neg)) return PK_ERROR_bad_value;
  // Turn round a from the fin after `fin` until the edge is met: the edges passed move to the new
  // vertex, and the edge's fin met there moves to the new edge.
  std::vector<Tag> moved;
  const std::size_t limit = s.PartitionSize(a) + 1;
  Tag h = fin, met = 0;
  for (std::size_t n = 0; !met; ++n) {
    if (n > limit) return PK_ERROR_bad_value;
    const Tag g = s.Get<Fin>(h)->forward;
    const Fin* gf = s.Get<Fin>(g);
    if (!gf->edge || FinStart(s, g) != a) return PK_ERROR_bad_value;
    if (gf->edge == edge) {
      met = g;
      break;
    }
    const Edge* ge = s.Get<Edge>(gf->edge);
    if (ge->start == ge->end) return PK_ERROR_bad_value;
    if (std::find(moved.begin(), moved.end(), gf->edge) == moved.end()) moved.push_back(gf->edge);
    Tag p = 0, q = 0;
    if (!TwoFins(s, gf->edge, p, q)) return PK_ERROR_bad_value;
    h = p == g ? q : p;
    if (h == fin) return PK_ERROR_bad_value;
  }
  Editor ed(s, e.body);
  const Tag nv = ed.NewVertex();
  ed.MoveEnds(moved, a, nv);
  // The new edge runs the edge's way: from v when the edge does.
  const bool from_v = e.start == v;
  const Tag ne = from_v ? ed.NewEdge(v, nv, e.tolerance) : ed.NewEdge(nv, v, e.tolerance);
  ed.RingRemove(edge, met);
  ed.F(met).positive = !from_v;  // it runs from the new vertex to v
  ed.RingAdd(ne, met);
  // The slot: back along the edge from a to v, then out along the new edge to the new vertex.
  const Tag loop = c->loop;
  const Tag back = ed.NewFin(loop, edge, !from_v);
  const Tag out = ed.NewFin(loop, ne, from_v);
  TagList ring = RingFrom(s, fin);
  ring.insert(ring.begin() + 1, {back, out});
  ed.SetRing(loop, ring);
  *new_vertex = nv;
  *new_edge = ne;
  return PK_ERROR_no_errors;
}

// ---- Scribing --------------------------------------------------------------------------------------

Tag MakeMinimalBody(Session& s, Tag partition) {
  store::Builder b(s, partition);
  const auto parts = b.SheetBody();
  s.Mut<Body>(parts.body)->body_type = store::BodyType::Minimum;
  const Tag face = b.Face(parts.body, parts.shell, parts.shell, 0, true);
  const Tag vertex = b.Vertex(parts.body, 0);
  b.IsolatedFin(b.Loop(face), vertex);
  return parts.body;
}

PK_ERROR_code_t ScribeEdge(Session& s, Tag start, Tag end, Tag* new_edge, Tag* new_vertex, Tag* new_face) {
  *new_edge = *new_vertex = *new_face = 0;
  const Tag body = s.Get<Vertex>(start)->body;
  // The fin of a loop of a face without surface that ends at the start vertex (or its isolated fin).
  Tag loop = 0, from = 0;
  for (Tag f : s.Get<Body>(body)->faces) {
    if (s.Get<Face>(f)->surface) continue;
    for (Tag l : s.Get<Face>(f)->loops)
      for (Tag fin : store::LoopFins(s, l))
        if (!from && FinEnd(s, fin) == start) loop = l, from = fin;
  }
  if (!from) return PK_ERROR_bad_value;
  if (!end) return MakeEdge(s, loop, from, new_vertex, new_edge);
  if (end == start && !s.Get<Fin>(from)->edge) {
    // A closed curve from the vertex of an isolated loop: a closed edge that splits the face.
    const Tag face = s.Get<Loop>(loop)->face;
    Editor ed(s, body);
    const Tag ne = ed.NewEdge(start, start, 0.0);
    const Tag nf = ed.NewFaceLike(face);
    const Tag nl = ed.NewLoop(nf);
    ed.KillFin(from);
    // The new face's loop runs the way the curve was scribed.
    const Tag p = ed.NewFin(nl, ne, true);
    const Tag n = ed.NewFin(loop, ne, false);
    ed.SetRing(loop, {n});
    ed.SetRing(nl, {p});
    *new_edge = ne;
    *new_face = nf;
    return PK_ERROR_no_errors;
  }
  Tag to = 0;
  for (Tag fin : store::LoopFins(s, loop))
    if (!to && s.Get<Fin>(fin)->edge && FinEnd(s, fin) == end) to = fin;
  if (!to || !s.Get<Fin>(from)->edge) return PK_ERROR_bad_value;
  if (PK_ERROR_code_t e = MakeEdgeFace(s, loop, from, to, new_face, new_edge)) return e;
  // The split leaves the loop that runs with the scribe (the chain up to `from`, then the new edge) in
  // the old face: the two faces, alike but for their loops, trade these loops so that the new face is
  // the one bounded the way the chain was drawn.
  const Tag face = s.Get<Loop>(loop)->face;
  const Tag other = s.Get<Face>(*new_face)->loops.front();
  Editor ed(s, body);
  std::replace(ed.Fa(face).loops.begin(), ed.Fa(face).loops.end(), loop, other);
  ed.Fa(*new_face).loops = {loop};
  ed.L(loop).face = *new_face;
  ed.L(other).face = face;
  return PK_ERROR_no_errors;
}

void DropBareFaces(Session& s, Tag body) {
  Editor ed(s, body);
  const TagList faces = s.Get<Body>(body)->faces;
  for (Tag f : faces) {
    if (s.Get<Face>(f)->surface) continue;
    const TagList loops = s.Get<Face>(f)->loops;
    for (Tag l : loops) {
      for (Tag fin : store::LoopFins(s, l)) {
        const Tag v = s.Get<Fin>(fin)->edge ? 0 : s.Get<Fin>(fin)->vertex;
        ed.KillFin(fin);
        if (v && EdgesAt(s, v).empty()) ed.KillVertex(v);
      }
      ed.KillLoop(l);
    }
    ed.KillFace(f);
  }
  // Edges left without fins (spurs of the dropped faces) go, with vertices left without edges.
  const TagList edges = s.Get<Body>(body)->edges;
  for (Tag e : edges) {
    const Edge* ed_rec = s.Get<Edge>(e);
    if (!ed_rec || ed_rec->first_fin || ed_rec->shell) continue;
    const Tag a = ed_rec->start, b = ed_rec->end;
    ed.KillEdge(e);
    for (Tag v : {a, b})
      if (v && s.Get<Vertex>(v) && EdgesAt(s, v).empty() && !IsolatedLoopAt(s, body, v, nullptr)) ed.KillVertex(v);
  }
}

PK_ERROR_code_t DeleteEdge(Session& s, Tag edge) {
  const Edge e = *s.Get<Edge>(edge);
  const TagList fins = store::EdgeFins(s, edge);
  if (fins.empty()) {
    Editor ed(s, e.body);
    ed.KillEdge(edge);
    for (Tag v : {e.start, e.end})
      if (v && s.Get<Vertex>(v) && EdgesAt(s, v).empty() && !IsolatedLoopAt(s, e.body, v, nullptr)) ed.KillVertex(v);
    return PK_ERROR_no_errors;
  }
  Tag pos = 0, neg = 0;
  if (!TwoFins(s, edge, pos, neg)) return PK_ERROR_bad_value;
  if (s.Get<Fin>(pos)->loop == s.Get<Fin>(neg)->loop) {
    Tag nl = 0;
    return DeleteMakeLoop(s, edge, true, &nl);
  }
  // The face of the second fin goes; the first fin's face takes its place.
  const bool first_positive = s.Get<Fin>(fins[0])->positive;
  return DeleteEdgeWithFace(s, edge, !first_positive, false);
}

PK_ERROR_code_t ReverseEdge(Session& s, Tag edge) {
  const Edge e = *s.Get<Edge>(edge);
  const TagList fins = store::EdgeFins(s, edge);
  // Reversed copies of the curves first, so that nothing changes when one cannot be reversed.
  std::vector<std::pair<Tag, geom::CurvePtr>> reversed;
  std::vector<Tag> curves;
  if (e.curve) curves.push_back(e.curve);
  for (Tag f : fins)
    if (Tag c = s.Get<Fin>(f)->curve) curves.push_back(c);
  for (Tag c : curves) {
    const store::CurveEnt* ce = s.Get<store::CurveEnt>(c);
    if (!ce || !ce->geom || !ce->depends_on.empty()) return PK_ERROR_unsupported_operation;
    geom::CurvePtr r = geom::MakeReversed(*ce->geom);
    if (!r) return PK_ERROR_unsupported_operation;
    reversed.emplace_back(c, r);
  }
  Editor ed(s, e.body);
  auto replacement = [&](Tag old) {
    for (auto& [c, r] : reversed)
      if (c == old) {
        const store::CurveEnt& ce = *s.Get<store::CurveEnt>(c);
        store::CurveEnt n;
        n.tag = s.NewTag();
        n.cls = geom::CurveClass(*r);
        n.owner = ce.owner;
        n.geom = r;
        n.ident = ce.owner == e.body ? ed.NextIdent() : 0;
        s.Add(s.PartitionOf(e.body), n);
        if (ce.owner == e.body) ed.B().curves.push_back(n.tag);
        return n.tag;
      }
    return Tag{0};
  };
  Edge& m = ed.E(edge);
  std::swap(m.start, m.end);
  if (e.curve) ed.E(edge).curve = replacement(e.curve);
  for (Tag f : fins) {
    Fin& fin = ed.F(f);
    fin.positive = !fin.positive;
    if (fin.curve) {
      const Tag nc = replacement(fin.curve);
      ed.F(f).curve = nc;
    }
  }
  ed.NormaliseHead(edge);
  for (Tag c : curves) ed.DropIfUnused(c);
  return PK_ERROR_no_errors;
}

void NegateBody(Session& s, Tag body) {
  Editor ed(s, body);
  const Body b = *s.Get<Body>(body);
  for (Tag r : b.regions) {
    store::Region& reg = *s.Mut<store::Region>(r);
    reg.solid = !reg.solid;
    for (Tag sh : reg.shells) {
      Shell& shell = *s.Mut<Shell>(sh);
      std::swap(shell.back_faces, shell.front_faces);
    }
  }
  for (Tag f : b.faces) {
    Face& face = ed.Fa(f);
    face.positive = !face.positive;
    std::swap(face.back_shell, face.front_shell);
    for (Tag l : TagList(face.loops)) {
      // The loop runs the other way round: each fin crosses its edge the other way.
      for (Tag fin : store::LoopFins(s, l)) {
        Fin& fi = ed.F(fin);
        std::swap(fi.forward, fi.backward);
        if (fi.edge) fi.positive = !fi.positive;
      }
    }
  }
  // Edge rings keep their order and head, so that negating twice gives the very records back.
}

int DropUnusedGeometry(Session& s, Tag body) {
  Editor ed(s, body);
  const Body* b = s.Get<Body>(body);
  TagList all = b->curves;
  all.insert(all.end(), b->surfaces.begin(), b->surfaces.end());
  all.insert(all.end(), b->points.begin(), b->points.end());
  int n = 0;
  for (Tag g : all) {
    if (!s.Find(g)) continue;
    ed.DropIfUnused(g);
    if (!s.Find(g)) ++n;
  }
  return n;
}

std::string CheckFinRings(const Session& s, Tag body) {
  const store::Body* b = s.Get<store::Body>(body);
  if (!b) return "no body " + std::to_string(body);
  const std::size_t limit = s.PartitionSize(body) + 1;
  const auto at = [](const char* what, Tag t) { return std::string(what) + " " + std::to_string(t) + ": "; };
  for (Tag f : b->faces) {
    const store::Face* face = s.Get<store::Face>(f);
    if (!face) return at("face", f) + "not a face";
    for (Tag l : face->loops) {
      const store::Loop* loop = s.Get<store::Loop>(l);
      if (!loop) return at("loop", l) + "not a loop";
      if (loop->face != f) return at("loop", l) + "names face " + std::to_string(loop->face);
      if (!loop->first_fin) return at("loop", l) + "has no fin";
      Tag fin = loop->first_fin;
      std::size_t walked = 0;
      do {
        const store::Fin* here = s.Get<store::Fin>(fin);
        if (!here) return at("loop", l) + "ring reaches " + std::to_string(fin) + ", not a fin";
        if (here->loop != l) return at("fin", fin) + "names loop " + std::to_string(here->loop);
        const store::Fin* next = s.Get<store::Fin>(here->forward);
        if (!next) return at("fin", fin) + "has no forward fin";
        if (next->backward != fin) return at("fin", here->forward) + "does not lead back to " + std::to_string(fin);
        fin = here->forward;
        if (++walked > limit) return at("loop", l) + "fins do not close round the first fin";
      } while (fin != loop->first_fin);
    }
  }
  for (Tag e : b->edges) {
    const store::Edge* edge = s.Get<store::Edge>(e);
    if (!edge) return at("edge", e) + "not an edge";
    if (!edge->first_fin) continue;  // a wireframe edge
    Tag fin = edge->first_fin;
    std::size_t walked = 0;
    do {
      const store::Fin* here = s.Get<store::Fin>(fin);
      if (!here) return at("edge", e) + "ring reaches " + std::to_string(fin) + ", not a fin";
      if (here->edge != e) return at("fin", fin) + "names edge " + std::to_string(here->edge);
      fin = here->other;
      if (++walked > limit) return at("edge", e) + "fins do not close round the first fin";
    } while (fin != edge->first_fin);
  }
  return "";
}

}  // namespace kivu::pk::euler
