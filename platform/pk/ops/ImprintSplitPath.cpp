// A path across a face that first splits target edges where it meets them inside, planned in order and
// added to the store; and the planar split of a sheet of one face.
#include "pk/ops/ImprintPathSteps.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

KIVU_OCCT_HEADERS_BEGIN
#include <BRepTools_History.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::imprinting {

// The tool vertices at the ends of `edges` (tool edges) lying inside line edges of `target` (faces of
// the body in `ma`), each with its edge; false when there are none, or when one is not sure: a tool
// vertex near a target vertex or near a line without lying on it, on two lines, or a line split twice.
bool FindEdgeSplits(Tag body, const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, EdgesOnce& target,
                    const std::vector<TopoDS_Edge>& edges, std::vector<EdgeSplitAt>& out) {
  const store::Session& s = store::TheSession();
  auto pos = [&](Tag w) {
    const auto& q = s.Get<store::PointEnt>(s.Get<store::Vertex>(w)->point)->geom->Pvec();
    return gp_Pnt(q.x, q.y, q.z);
  };
  std::vector<Tag> tool_vertices;
  for (const TopoDS_Edge& oe : edges) {
    const Tag e = mb.TagOf(oe);
    const store::Edge* er = e ? s.Get<store::Edge>(e) : nullptr;
    if (!er || !er->start || !er->end) return false;
    for (Tag v : {er->start, er->end})
      if (std::find(tool_vertices.begin(), tool_vertices.end(), v) == tool_vertices.end()) tool_vertices.push_back(v);
  }
  // The target's line edges between two vertices, running along their curves.
  struct LineEdge {
    Tag edge = 0;
    gp_Pnt a, b;
  };
  std::vector<LineEdge> lines;
  for (const TopoDS_Edge& oe : target()) {
    const Tag t = ma.TagOf(oe);
    const store::Edge* er = t ? s.Get<store::Edge>(t) : nullptr;
    if (!er || !er->start || !er->end || er->start == er->end || !er->curve) continue;
    const store::CurveEnt* c = s.Get<store::CurveEnt>(er->curve);
    if (!c || c->cls != PK_CLASS_line || !c->geom || !c->geom->IsPositive()) continue;
    lines.push_back({t, pos(er->start), pos(er->end)});
  }
  const store::Body* tb = s.Get<store::Body>(body);
  for (Tag v : tool_vertices) {
    const gp_Pnt p = pos(v);
    if (std::any_of(tb->vertices.begin(), tb->vertices.end(), [&](Tag w) { return pos(w).Distance(p) < kLoneVertexDistance; }))
      continue;
    Tag on = 0;
    for (const LineEdge& l : lines) {
      const gp_Vec ab(l.a, l.b), ap(l.a, p);
      const double len2 = ab.SquareMagnitude();
      if (!(len2 > 0.0)) continue;
      const double t = std::clamp(ap.Dot(ab) / len2, 0.0, 1.0);
      const double d = l.a.Translated(ab * t).Distance(p);
      if (d >= kLoneVertexDistance) continue;
      if (d > kMergedVertexDistance || on) return false;
      on = l.edge;
    }
    if (!on) continue;
    if (std::any_of(out.begin(), out.end(), [&](const EdgeSplitAt& e) { return e.edge == on; })) return false;
    out.push_back({on, v});
  }
  return !out.empty();
}

// Whether the tool edges `edges` left once the splits are made run as one open path: edges from a
// split's vertex to an end of its target edge along it (lines) become the target's own piece and drop
// out, and the rest must have two ends. Only a quick look before the split is planned in full.
bool OnePathAfterSplits(const bridge::ShapeMap& mb, const std::vector<TopoDS_Edge>& edges,
                        const std::vector<EdgeSplitAt>& splits) {
  const store::Session& s = store::TheSession();
  auto pos = [&](Tag w) {
    const auto& q = s.Get<store::PointEnt>(s.Get<store::Vertex>(w)->point)->geom->Pvec();
    return gp_Pnt(q.x, q.y, q.z);
  };
  std::map<Tag, int> ends;
  for (const TopoDS_Edge& oe : edges) {
    const Tag e = mb.TagOf(oe);
    const store::Edge* er = e ? s.Get<store::Edge>(e) : nullptr;
    if (!er || !er->start || !er->end) return false;
    const store::CurveEnt* c = er->curve ? s.Get<store::CurveEnt>(er->curve) : nullptr;
    bool piece = false;
    for (const EdgeSplitAt& at : splits) {
      if (!c || c->cls != PK_CLASS_line || (er->start != at.tool_vertex && er->end != at.tool_vertex)) continue;
      const gp_Pnt far = pos(er->start == at.tool_vertex ? er->end : er->start);
      const store::Edge* te = s.Get<store::Edge>(at.edge);
      piece = piece || far.Distance(pos(te->start)) <= kMergedVertexDistance ||
              far.Distance(pos(te->end)) <= kMergedVertexDistance;
    }
    if (piece) continue;
    ++ends[er->start];
    ++ends[er->end];
  }
  int open = 0;
  for (const auto& [v, n] : ends) {
    if (n == 1) ++open;
    else if (n != 2) return false;
  }
  return open == 2;
}

// Gives each of `fins` (the fins of an edge just split) a partner fin on `second`, the edge's new
// piece, next to it in its loop: after it when the fin runs along the edge, before it when against.
// Each loop keeps starting where it started (the same ring either way).
void AddPartnerFins(store::Session& s, store::Builder& b, const TagList& fins, Tag second) {
  TagList new_fins;
  for (Tag f : fins) {
    const store::Fin* fr = s.Get<store::Fin>(f);
    const Tag loop = fr->loop;
    const bool positive = fr->positive;
    const Tag nf = b.Fin(loop, second, positive);
    new_fins.push_back(nf);
    TagList order = store::LoopFins(s, loop);
    std::erase(order, nf);
    auto it = std::find(order.begin(), order.end(), f);
    order.insert(positive ? it + 1 : it, nf);
    if (order.front() == nf) std::rotate(order.begin(), order.begin() + 1, order.end());
    b.SetLoopFins(loop, order);
  }
  b.SetEdgeFins(second, new_fins);
}

// Splits the target edge at a new vertex on the tool vertex's point (with its tolerance), to plan a
// path on: the edge keeps its start, the new edge runs on from the new vertex to the old end on the
// same curve record, and each fin of the edge gets a partner fin on the new edge next to it in its
// loop. Returns the new vertex and edge.
std::pair<Tag, Tag> SplitTargetEdge(Tag body, const EdgeSplitAt& at) {
  store::Session& s = store::TheSession();
  store::Builder b(s, s.PartitionOf(body));
  std::vector<std::pair<Tag, Tag>> copies;
  const store::Vertex* tv = s.Get<store::Vertex>(at.tool_vertex);
  const double vertex_tolerance = tv->tolerance;
  const Tag vertex = b.Vertex(body, CopyGeometryInto(b, body, tv->point, copies));
  s.Mut<store::Vertex>(vertex)->tolerance = vertex_tolerance;
  const store::Edge er = *s.Get<store::Edge>(at.edge);
  const Tag second = b.Edge(body, vertex, er.end, er.curve);
  s.Mut<store::Edge>(second)->tolerance = er.tolerance;
  s.Mut<store::Edge>(at.edge)->end = vertex;
  AddPartnerFins(s, b, store::EdgeFins(s, at.edge), second);
  return {vertex, second};
}

// The order of the new vertices and edges, and which piece of each split edge keeps its tag; false
// where the plan is not of that sure kind: a split edge without one piece in each new loop, or with
// a fin on a face the import meets before the split one.
bool OrderSplitPath(Tag body, SplitPathPlan& plan) {
  const store::Session& s = store::TheSession();
  const PathAcross& p = plan.path;
  const size_t n = plan.splits.size();
  plan.keeps_second.assign(n, false);
  std::vector<int> in_kept(n, 0), in_off(n, 0);
  auto split_of = [&](Tag e, bool& second) -> int {
    for (size_t i = 0; i < n; ++i) {
      if (e == plan.splits[i].edge) { second = false; return static_cast<int>(i); }
      if (e == plan.trial_piece[i]) { second = true; return static_cast<int>(i); }
    }
    return -1;
  };
  auto is_new_vertex = [&](Tag v) {
    return std::find(plan.trial_vertex.begin(), plan.trial_vertex.end(), v) != plan.trial_vertex.end() ||
           std::find(p.new_vertices.begin(), p.new_vertices.end(), v) != p.new_vertices.end();
  };
  auto meet_vertex = [&](Tag v) {
    if (is_new_vertex(v) && std::find(plan.vertex_order.begin(), plan.vertex_order.end(), v) == plan.vertex_order.end())
      plan.vertex_order.push_back(v);
  };
  auto meet_edge = [&](Tag e) {
    if (std::find(plan.edge_order.begin(), plan.edge_order.end(), e) == plan.edge_order.end()) plan.edge_order.push_back(e);
  };
  for (const bool kept : {true, false})
    for (const EdgeUse& u : kept ? p.kept_walked : p.split_off) {
      const store::Edge* er = s.Get<store::Edge>(u.edge);
      if (!er) return false;
      if (u.path) {
        meet_edge(u.edge);
        for (Tag w : {er->start, er->end}) meet_vertex(w == p.tool_from ? p.from : w == p.tool_to ? p.to : w);
        continue;
      }
      bool second = false;
      const int i = split_of(u.edge, second);
      if (i < 0) continue;
      if (kept) {
        ++in_kept[static_cast<size_t>(i)];
        plan.keeps_second[static_cast<size_t>(i)] = second;
      } else {
        ++in_off[static_cast<size_t>(i)];
        if (second == plan.keeps_second[static_cast<size_t>(i)]) return false;
        meet_edge(u.edge);
      }
      for (Tag w : {er->start, er->end}) meet_vertex(w);
    }
  for (size_t i = 0; i < n; ++i)
    if (in_kept[i] != 1 || in_off[i] != 1) return false;
  if (plan.vertex_order.size() != p.new_vertices.size() + n) return false;
  if (plan.edge_order.size() != p.new_edges.size() + n) return false;
  // Every other face with a fin on a split edge comes after the split face.
  const TagList& faces = s.Get<store::Body>(body)->faces;
  const auto host_at = std::find(faces.begin(), faces.end(), p.face);
  for (const EdgeSplitAt& at : plan.splits)
    for (Tag fin : store::EdgeFins(s, at.edge)) {
      const Tag f = s.Get<store::Loop>(s.Get<store::Fin>(fin)->loop)->face;
      if (f != p.face && std::find(faces.begin(), host_at, f) != host_at) return false;
    }
  return true;
}

// Makes the planned splits and path in the store, each new vertex and edge in the order the import
// meets it, on the tags the plan's were in place of.
void AddSplitPath(Tag body, const SplitPathPlan& plan, Added& added) {
  store::Session& s = store::TheSession();
  const PathAcross& p = plan.path;
  const TagList edges_before = BodyEdges(body), faces_before = BodyFaces(body);
  const store::Face host = *s.Get<store::Face>(p.face);
  store::Builder b(s, s.PartitionOf(body));
  std::vector<std::pair<Tag, Tag>> copies;
  const size_t n = plan.splits.size();
  // Planned tags to the ones made here: vertices (and the tool's vertices at the path's ends), edges.
  std::map<Tag, Tag> vmap, emap;
  for (Tag v : plan.vertex_order) {
    const auto split_at = std::find(plan.trial_vertex.begin(), plan.trial_vertex.end(), v);
    const Tag from = split_at != plan.trial_vertex.end()
                         ? plan.splits[static_cast<size_t>(split_at - plan.trial_vertex.begin())].tool_vertex
                         : v;
    const store::Vertex* vr = s.Get<store::Vertex>(from);
    const double tolerance = vr->tolerance;
    const Tag nv = b.Vertex(body, CopyGeometryInto(b, body, vr->point, copies));
    s.Mut<store::Vertex>(nv)->tolerance = tolerance;
    vmap[v] = nv;
  }
  auto vertex = [&](Tag v) {
    const auto it = vmap.find(v);
    return it == vmap.end() ? v : it->second;
  };
  vmap[p.tool_from] = vertex(p.from);
  vmap[p.tool_to] = vertex(p.to);
  // The split edges as they were.
  std::vector<store::Edge> split_edges;
  for (const EdgeSplitAt& at : plan.splits) split_edges.push_back(*s.Get<store::Edge>(at.edge));
  std::vector<Tag> new_piece(n, 0);
  for (Tag e : plan.edge_order) {
    const auto k = std::find(p.new_edges.begin(), p.new_edges.end(), e);
    if (k != p.new_edges.end()) {
      const store::Edge er = *s.Get<store::Edge>(e);
      const bridge::RecordGeom& rec = p.curves[static_cast<size_t>(k - p.new_edges.begin())];
      const Tag ne = b.Edge(body, vertex(er.start), vertex(er.end), b.Curve(body, rec.cls, rec.curve));
      s.Mut<store::Edge>(ne)->tolerance = er.tolerance;
      emap[e] = ne;
      continue;
    }
    size_t i = 0;
    while (i < n && e != plan.splits[i].edge && e != plan.trial_piece[i]) ++i;
    const store::Edge& old = split_edges[i];
    const Tag at_v = vertex(plan.trial_vertex[i]);
    const Tag edge = plan.splits[i].edge;
    Tag ne = 0;
    if (plan.keeps_second[i]) {
      ne = b.Edge(body, old.start, at_v, old.curve);
      s.Mut<store::Edge>(edge)->start = at_v;
      emap[edge] = ne;
      emap[plan.trial_piece[i]] = edge;
    } else {
      ne = b.Edge(body, at_v, old.end, old.curve);
      s.Mut<store::Edge>(edge)->end = at_v;
      emap[plan.trial_piece[i]] = ne;
    }
    s.Mut<store::Edge>(ne)->tolerance = old.tolerance;
    new_piece[i] = ne;
  }
  auto edge_of = [&](Tag e) {
    const auto it = emap.find(e);
    return it == emap.end() ? e : it->second;
  };
  // The other faces' loops through a split edge get the new piece's fin beside the edge's, on the
  // side of the split vertex, the loop starting where it started.
  for (size_t i = 0; i < n; ++i) {
    const Tag edge = plan.splits[i].edge;
    for (Tag f : store::EdgeFins(s, edge)) {
      const store::Fin* fr = s.Get<store::Fin>(f);
      const Tag loop = fr->loop;
      if (loop == p.loop) continue;
      const bool positive = fr->positive;
      const Tag first = s.Get<store::Loop>(loop)->first_fin;
      const Tag nf = b.Fin(loop, new_piece[i], positive);
      TagList order = store::LoopFins(s, loop);
      std::erase(order, nf);
      auto it = std::find(order.begin(), order.end(), f);
      order.insert(positive != plan.keeps_second[i] ? it + 1 : it, nf);
      std::rotate(order.begin(), std::find(order.begin(), order.end(), first), order.end());
      b.SetLoopFins(loop, order);
    }
  }
  // The host's fins by use.
  std::map<std::pair<Tag, bool>, Tag> fin_of;
  for (Tag fin : store::LoopFins(s, p.loop)) {
    const store::Fin* f = s.Get<store::Fin>(fin);
    fin_of[{f->edge, f->positive}] = fin;
  }
  auto is_new = [&](Tag e) {
    return std::find(new_piece.begin(), new_piece.end(), e) != new_piece.end();
  };
  TagList kept_fins;
  for (const EdgeUse& u : p.kept) {
    const Tag e = edge_of(u.edge);
    if (u.path || is_new(e)) kept_fins.push_back(b.Fin(p.loop, e, u.positive));
    else kept_fins.push_back(fin_of.at({e, u.positive}));
  }
  // The kept loop starts at the host loop's first fin when it keeps that fin (on a split edge, the
  // fin stays with the piece keeping the edge's tag).
  const auto first_at = std::find(kept_fins.begin(), kept_fins.end(), s.Get<store::Loop>(p.loop)->first_fin);
  if (first_at != kept_fins.end()) std::rotate(kept_fins.begin(), first_at, kept_fins.end());
  b.SetLoopFins(p.loop, kept_fins);
  s.Mut<store::Face>(p.face)->loops = p.kept_loops;
  const Tag piece = b.Face(body, host.back_shell, host.front_shell, host.surface, host.positive);
  s.Mut<store::Face>(piece)->tolerance = host.tolerance;
  const Tag piece_loop = b.Loop(piece);
  for (const EdgeUse& u : p.split_off) b.Fin(piece_loop, edge_of(u.edge), u.positive);
  DropFinsLeftOut(s, b, fin_of, kept_fins);
  // A new edge's fin ring starts at its fin running along it.
  for (Tag e : plan.edge_order) {
    const Tag to = edge_of(e);
    if (!is_new(to) && std::find(p.new_edges.begin(), p.new_edges.end(), e) == p.new_edges.end()) continue;
    PositiveFinsFirst(s, b, to);
  }
  NewEdgesAndFaces(body, edges_before, faces_before, added.edges, added.faces);
  for (Tag v : plan.vertex_order) added.vertices.push_back(vmap.at(v));
  const std::set<Tag> old_faces(faces_before.begin(), faces_before.end());
  for (Tag f : added.faces)
    if (!old_faces.count(f)) added.pieces.push_back(f);
}

// The edges imprinted on a sheet of one face in a plane, all lines and arcs lying in it, split in
// the plane's own coordinates (PlanarFaceSplit) rather than by the splitter, and brought back into
// the body. False when the road does not take them (the splitter then runs); true with `error` set
// by the bringing back. In the verify mode the splitter runs too, the two are compared face by face
// and the splitter's result is the one kept.
bool PlanarSplit(const char* fn, Tag body, const bridge::ShapeMap& map, const std::vector<TopoDS_Edge>& edges,
                 Added& added, PK_ERROR_code_t& error) {
  if (!PlanarFaceSplits()) return false;
  TopoDS_Shape result;
  opencascade::handle<BRepTools_History> h;
  std::string why;
  bool made = false;
  try {
    made = PlanarFaceSplit(map.shape, edges, result, h, &why);
  } catch (const Standard_Failure& e) {
    why = e.GetMessageString();
  }
  if (!made) {
    if (PlanarFaceSplitVerify()) std::fprintf(stderr, "planar face split refused: %s\n", why.c_str());
    return false;
  }
  if (PlanarFaceSplitVerify()) {
    std::shared_ptr<Splitter> splitter;
    if (!BuildSplitter(map.shape, edges, 0.0, splitter) || !splitter->IsDone() || splitter->HasErrors()) return false;
    const std::string diff = CompareFaceSplits(map.shape, *h, *splitter->History());
    if (!diff.empty()) std::fprintf(stderr, "planar face split differs from the splitter's:\n%s", diff.c_str());
    else std::fprintf(stderr, "planar face split agrees\n");
    result = splitter->Shape();
    h = splitter->History();
  }
  error = BringBack(fn, body, map, result, h.get(), added);
  return true;
}

}  // namespace kivu::pk::ops::imprinting
