// A path across a face that first splits target edges where it meets them inside, planned in order and
// added to the store; and the planar split of a sheet of one face.
#include "pk/ops/ImprintPathSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <utility>

KIVU_OCCT_HEADERS_BEGIN
#include <BRepTools_History.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::imprinting {

// The tool vertices at the ends of `edges` (tool edges) lying inside line edges of `target` (faces of
// the body in `ma`), each with its edge; false when there are none, or when one is not sure: a tool
// vertex near a target vertex or near a line without lying on it, or on two lines. A line may be
// split at several vertices, which must keep apart along it: its splits come together, from the one
// farthest along the line to the nearest, so that each split made in turn falls inside the piece
// that keeps the edge's start.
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
  // Each split with how far along its line it lies, and the order its line was first met in.
  struct Found {
    EdgeSplitAt at;
    double along = 0.0;
    size_t line = 0;
  };
  std::vector<Found> found;
  std::vector<Tag> split_lines;
  const store::Body* tb = s.Get<store::Body>(body);
  for (Tag v : tool_vertices) {
    const gp_Pnt p = pos(v);
    if (std::any_of(tb->vertices.begin(), tb->vertices.end(), [&](Tag w) { return pos(w).Distance(p) < kLoneVertexDistance; }))
      continue;
    const LineEdge* on = nullptr;
    double along = 0.0;
    for (const LineEdge& l : lines) {
      const gp_Vec ab(l.a, l.b), ap(l.a, p);
      const double len2 = ab.SquareMagnitude();
      if (!(len2 > 0.0)) continue;
      const double t = std::clamp(ap.Dot(ab) / len2, 0.0, 1.0);
      const double d = l.a.Translated(ab * t).Distance(p);
      if (d >= kLoneVertexDistance) continue;
      if (d > kMergedVertexDistance || on) return false;
      on = &l;
      along = l.a.Distance(p);
    }
    if (!on) continue;
    auto line_at = std::find(split_lines.begin(), split_lines.end(), on->edge);
    const size_t line = static_cast<size_t>(line_at - split_lines.begin());
    if (line_at == split_lines.end()) split_lines.push_back(on->edge);
    // Two splits of one line so near each other that the splitter might merge them: unsure.
    for (const Found& f : found)
      if (f.line == line && std::fabs(f.along - along) < kLoneVertexDistance) return false;
    found.push_back({{on->edge, v}, along, line});
  }
  std::stable_sort(found.begin(), found.end(), [](const Found& x, const Found& y) {
    return x.line != y.line ? x.line < y.line : x.along > y.along;
  });
  for (const Found& f : found) out.push_back(f.at);
  return !out.empty();
}

// Whether the tool edges `edges` left once the splits are made run as one open path: edges along a
// split target edge (lines from a split's vertex to an end of that edge or to another split's vertex
// on it) become the target's own pieces and drop out, and the rest must have two ends. Only a quick
// look before the split is planned in full.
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
      const Tag far_vertex = er->start == at.tool_vertex ? er->end : er->start;
      const gp_Pnt far = pos(far_vertex);
      const store::Edge* te = s.Get<store::Edge>(at.edge);
      piece = piece || far.Distance(pos(te->start)) <= kMergedVertexDistance ||
              far.Distance(pos(te->end)) <= kMergedVertexDistance ||
              std::any_of(splits.begin(), splits.end(), [&](const EdgeSplitAt& o) {
                return o.edge == at.edge && o.tool_vertex == far_vertex;
              });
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

// The order of the new vertices and edges, and which piece of each split edge keeps its tag (the one
// the import meets first on the kept piece's walked loop); false where the plan is not of that sure
// kind: a split edge with a piece in neither new loop or in both, or none in the kept one, a fin on
// a face the import meets before the split one, or a stretch between two split vertices that is no
// one tool line imported as it stands, or that would keep the edge's tag.
bool OrderSplitPath(Tag body, const bridge::ShapeMap& mb, SplitPathPlan& plan) {
  const store::Session& s = store::TheSession();
  const PathAcross& p = plan.path;
  const size_t n = plan.splits.size();
  // The chains of pieces: the splits of one edge come together, the farthest along it first.
  plan.chains.clear();
  for (size_t i = 0; i < n; ++i) {
    if (plan.chains.empty() || plan.chains.back().edge != plan.splits[i].edge)
      plan.chains.push_back({plan.splits[i].edge, {plan.splits[i].edge}, {}, 0, {}, {}, {}});
    SplitPathPlan::Chain& c = plan.chains.back();
    c.pieces.insert(c.pieces.begin() + 1, plan.trial_piece[i]);
    c.vertices.insert(c.vertices.begin(), plan.trial_vertex[i]);
  }
  for (size_t k = 0; k < plan.chains.size(); ++k)
    for (size_t l = k + 1; l < plan.chains.size(); ++l)
      if (plan.chains[k].edge == plan.chains[l].edge) return false;
  auto tool_vertex_of = [&](Tag trial) {
    const auto at = std::find(plan.trial_vertex.begin(), plan.trial_vertex.end(), trial);
    return plan.splits[static_cast<size_t>(at - plan.trial_vertex.begin())].tool_vertex;
  };
  for (SplitPathPlan::Chain& c : plan.chains) {
    const size_t np = c.pieces.size();
    c.tool_edge.assign(np, 0);
    c.tool_against.assign(np, false);
    c.tool_curve.assign(np, bridge::RecordGeom{});
    for (size_t m = 1; m + 1 < np; ++m) {
      const Tag from = tool_vertex_of(c.vertices[m - 1]), to = tool_vertex_of(c.vertices[m]);
      for (const auto& [tag, oes] : mb.edges) {
        const store::Edge* te = s.Get<store::Edge>(tag);
        if (!te || !((te->start == from && te->end == to) || (te->start == to && te->end == from))) continue;
        const store::CurveEnt* ce = te->curve ? s.Get<store::CurveEnt>(te->curve) : nullptr;
        if (c.tool_edge[m] || oes.size() != 1 || !ce || ce->cls != PK_CLASS_line ||
            !ImportedCurve(oes[0], c.tool_curve[m]))
          return false;
        c.tool_edge[m] = tag;
        c.tool_against[m] = te->start == to;
      }
      if (!c.tool_edge[m]) return false;
    }
  }
  auto piece_of = [&](Tag e, size_t& chain) -> int {
    for (chain = 0; chain < plan.chains.size(); ++chain) {
      const auto& pieces = plan.chains[chain].pieces;
      const auto at = std::find(pieces.begin(), pieces.end(), e);
      if (at != pieces.end()) return static_cast<int>(at - pieces.begin());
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
  // Per chain, per piece: 1 met on the kept loop, 2 on the split-off one.
  std::vector<std::vector<int>> met(plan.chains.size());
  for (size_t k = 0; k < plan.chains.size(); ++k) met[k].assign(plan.chains[k].pieces.size(), 0);
  std::vector<bool> has_keeper(plan.chains.size(), false);
  for (const bool kept : {true, false})
    for (const EdgeUse& u : kept ? p.kept_walked : p.split_off) {
      const store::Edge* er = s.Get<store::Edge>(u.edge);
      if (!er) return false;
      if (u.path) {
        meet_edge(p.RunEdge(u.edge));
        for (Tag w : {er->start, er->end}) meet_vertex(w == p.tool_from ? p.from : w == p.tool_to ? p.to : w);
        continue;
      }
      size_t chain = 0;
      const int m = piece_of(u.edge, chain);
      if (m < 0) continue;
      int& seen = met[chain][static_cast<size_t>(m)];
      if (seen) return false;
      seen = kept ? 1 : 2;
      if (kept && !has_keeper[chain]) {
        has_keeper[chain] = true;
        plan.chains[chain].keeper = static_cast<size_t>(m);
      } else {
        meet_edge(u.edge);
      }
      for (Tag w : {er->start, er->end}) meet_vertex(w);
    }
  for (size_t k = 0; k < plan.chains.size(); ++k) {
    if (!has_keeper[k] || plan.chains[k].tool_edge[plan.chains[k].keeper]) return false;
    if (std::count(met[k].begin(), met[k].end(), 0) != 0 || std::count(met[k].begin(), met[k].end(), 2) == 0)
      return false;
  }
  if (plan.vertex_order.size() != p.new_vertices.size() + n) return false;
  if (plan.edge_order.size() != p.new_edges.size() + n) return false;
  // Every other face with a fin on a split edge comes after the split face.
  const TagList& faces = s.Get<store::Body>(body)->faces;
  const auto host_at = std::find(faces.begin(), faces.end(), p.face);
  for (const SplitPathPlan::Chain& c : plan.chains)
    for (Tag fin : store::EdgeFins(s, c.edge)) {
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
  // The split edges as they were, and the ends of each piece.
  const size_t n_chains = plan.chains.size();
  std::vector<store::Edge> split_edges;
  for (const SplitPathPlan::Chain& c : plan.chains) split_edges.push_back(*s.Get<store::Edge>(c.edge));
  auto piece_ends = [&](size_t k, size_t m) {
    const SplitPathPlan::Chain& c = plan.chains[k];
    const store::Edge& old = split_edges[k];
    return std::pair<Tag, Tag>{m == 0 ? old.start : vertex(c.vertices[m - 1]),
                               m + 1 == c.pieces.size() ? old.end : vertex(c.vertices[m])};
  };
  // Each chain's pieces as made here, from the edge's start.
  std::vector<std::vector<Tag>> made(n_chains);
  for (size_t k = 0; k < n_chains; ++k) {
    const SplitPathPlan::Chain& c = plan.chains[k];
    made[k].assign(c.pieces.size(), 0);
    made[k][c.keeper] = c.edge;
    emap[c.pieces[c.keeper]] = c.edge;
  }
  std::set<Tag> new_pieces;
  for (Tag e : plan.edge_order) {
    const auto k = std::find(p.new_edges.begin(), p.new_edges.end(), e);
    if (k != p.new_edges.end()) {
      const store::Edge er = *s.Get<store::Edge>(e);
      const bridge::RecordGeom& rec = p.curves[static_cast<size_t>(k - p.new_edges.begin())];
      const auto run = p.runs.find(e);
      const Tag ne = run == p.runs.end()
                         ? b.Edge(body, vertex(er.start), vertex(er.end), b.Curve(body, rec.cls, rec.curve))
                         : b.Edge(body, vertex(run->second.start), vertex(run->second.end),
                                  b.Curve(body, rec.cls, rec.curve));
      s.Mut<store::Edge>(ne)->tolerance = run == p.runs.end() ? er.tolerance : run->second.tolerance;
      emap[e] = ne;
      continue;
    }
    for (size_t c = 0; c < n_chains; ++c) {
      const auto at = std::find(plan.chains[c].pieces.begin(), plan.chains[c].pieces.end(), e);
      if (at == plan.chains[c].pieces.end()) continue;
      const size_t m = static_cast<size_t>(at - plan.chains[c].pieces.begin());
      const auto [from, to] = piece_ends(c, m);
      const SplitPathPlan::Chain& ch = plan.chains[c];
      Tag ne = 0;
      if (ch.tool_edge[m]) {
        const bridge::RecordGeom& rec = ch.tool_curve[m];
        ne = ch.tool_against[m] ? b.Edge(body, to, from, b.Curve(body, rec.cls, rec.curve))
                                : b.Edge(body, from, to, b.Curve(body, rec.cls, rec.curve));
        s.Mut<store::Edge>(ne)->tolerance = s.Get<store::Edge>(ch.tool_edge[m])->tolerance;
      } else {
        ne = b.Edge(body, from, to, split_edges[c].curve);
        s.Mut<store::Edge>(ne)->tolerance = split_edges[c].tolerance;
      }
      made[c][m] = ne;
      emap[e] = ne;
      new_pieces.insert(ne);
    }
  }
  for (size_t k = 0; k < n_chains; ++k) {
    const auto [from, to] = piece_ends(k, plan.chains[k].keeper);
    s.Mut<store::Edge>(plan.chains[k].edge)->start = from;
    s.Mut<store::Edge>(plan.chains[k].edge)->end = to;
  }
  auto edge_of = [&](Tag e) {
    const auto it = emap.find(e);
    return it == emap.end() ? e : it->second;
  };
  // The other faces' loops through a split edge get fins on the new pieces beside the edge's, in the
  // order the loop runs along them, the loop starting where it started.
  for (size_t k = 0; k < n_chains; ++k) {
    const Tag edge = plan.chains[k].edge;
    for (Tag f : store::EdgeFins(s, edge)) {
      const store::Fin* fr = s.Get<store::Fin>(f);
      const Tag loop = fr->loop;
      if (loop == p.loop) continue;
      const bool positive = fr->positive;
      const Tag first = s.Get<store::Loop>(loop)->first_fin;
      TagList run;  // the fins in the loop's order along the edge
      for (size_t m = 0; m < made[k].size(); ++m)
        run.push_back(made[k][m] == edge ? f : b.Fin(loop, made[k][m], positive != plan.chains[k].tool_against[m]));
      if (!positive) std::reverse(run.begin(), run.end());
      TagList order = store::LoopFins(s, loop);
      order.erase(std::remove_if(order.begin(), order.end(),
                                 [&](Tag x) { return x != f && std::find(run.begin(), run.end(), x) != run.end(); }),
                  order.end());
      auto it = std::find(order.begin(), order.end(), f);
      it = order.erase(it);
      order.insert(it, run.begin(), run.end());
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
  auto is_new = [&](Tag e) { return new_pieces.count(e) != 0; };
  // A use's sense on the edge made for it: a stretch made as the tool's edge may run the other way.
  auto sense = [&](const EdgeUse& u) {
    if (u.path) return u.positive;
    for (const SplitPathPlan::Chain& c : plan.chains)
      for (size_t m = 0; m < c.pieces.size(); ++m)
        if (c.pieces[m] == u.edge) return u.positive != c.tool_against[m];
    return u.positive;
  };
  TagList kept_fins;
  for (const EdgeUse& u : p.kept) {
    if (u.path && p.Absorbed(u.edge)) continue;
    const Tag e = edge_of(u.edge);
    if (u.path || is_new(e)) kept_fins.push_back(b.Fin(p.loop, e, sense(u)));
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
  for (const EdgeUse& u : p.split_off)
    if (!u.path || !p.Absorbed(u.edge)) b.Fin(piece_loop, edge_of(u.edge), sense(u));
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

// The edges imprinted on a sheet of one face in a plane, all curves lying in it, split in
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
