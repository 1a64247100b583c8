// The paths across a face an imprint can add directly: edge uses along a path from one boundary vertex
// to another, the splitter's loops walked on the host, and the test that a path keeps away from the rest
// of the body.
#include "pk/ops/ImprintPathSteps.h"

#include <algorithm>
#include <map>
#include <set>

KIVU_OCCT_HEADERS_BEGIN
#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Iterator.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::imprinting {

// Twice the signed area of a loop of uses about `normal`, from points along each edge.
double UsesArea(const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, const std::vector<EdgeUse>& uses,
                const gp_Dir& normal, bool& ok) {
  std::vector<gp_Pnt> pts;
  ok = true;
  for (const EdgeUse& u : uses) {
    const bridge::ShapeMap& m = u.path ? mb : ma;
    auto it = m.edges.find(u.edge);
    if (it == m.edges.end() || it->second.size() != 1) { ok = false; return 0.0; }
    for (int k = 0; k < 8; ++k) pts.push_back(EdgePointAt(it->second[0], u.positive ? k / 8.0 : 1.0 - k / 8.0));
  }
  gp_XYZ sum(0, 0, 0);
  for (size_t i = 0; i < pts.size(); ++i) sum += pts[i].XYZ() ^ pts[(i + 1) % pts.size()].XYZ();
  return sum * normal.XYZ();
}

bool FindPathAcross(Tag body, const bridge::ShapeMap& tool_map, const std::vector<TopoDS_Edge>& edges,
                    PathAcross& out) {
  const store::Session& s = store::TheSession();
  // The tool edges: lines, circles or ellipses between two vertices, in one path.
  std::map<Tag, std::vector<Tag>> at;
  std::vector<Tag> tags;
  for (const TopoDS_Edge& oe : edges) {
    const Tag e = tool_map.TagOf(oe);
    const store::Edge* er = e ? s.Get<store::Edge>(e) : nullptr;
    if (!er || !er->curve || !er->start || !er->end || er->start == er->end) return false;
    const store::CurveEnt* c = s.Get<store::CurveEnt>(er->curve);
    if (!c || (c->cls != PK_CLASS_line && c->cls != PK_CLASS_circle && c->cls != PK_CLASS_ellipse)) return false;
    if (std::find(tags.begin(), tags.end(), e) != tags.end()) return false;
    auto it = tool_map.edges.find(e);
    if (it == tool_map.edges.end() || it->second.size() != 1) return false;
    tags.push_back(e);
    at[er->start].push_back(e);
    at[er->end].push_back(e);
  }
  std::vector<Tag> ends;
  for (const auto& [v, es] : at) {
    if (es.size() == 1) ends.push_back(v);
    else if (es.size() != 2) return false;
  }
  if (ends.size() != 2) return false;
  Tag v = ends[0], prev = 0;
  const Tag tool_from = v;
  while (out.path.size() < tags.size()) {
    Tag next = 0;
    for (Tag e : at[v])
      if (e != prev) next = e;
    if (!next) return false;
    const store::Edge* er = s.Get<store::Edge>(next);
    EdgeUse u;
    u.edge = next;
    u.positive = er->start == v;
    u.path = true;
    u.from = v;
    v = u.positive ? er->end : er->start;
    u.to = v;
    out.path.push_back(u);
    prev = next;
  }
  const Tag tool_to = v;
  // The target vertices at the ends: the same points, or points so near that the splitter surely
  // merges the two vertices into one, with no other vertex of the target near.
  const store::Body* tb = s.Get<store::Body>(body);
  auto pos = [&](Tag w) {
    const auto& q = s.Get<store::PointEnt>(s.Get<store::Vertex>(w)->point)->geom->Pvec();
    return gp_Pnt(q.x, q.y, q.z);
  };
  const gp_Pnt p_from = pos(tool_from), p_to = pos(tool_to);
  for (Tag w : tb->vertices) {
    const gp_Pnt q = pos(w);
    for (const auto& [end_at, end] : {std::pair<const gp_Pnt*, Tag*>{&p_from, &out.from}, {&p_to, &out.to}}) {
      const double d = q.Distance(*end_at);
      if (d <= kMergedVertexDistance) {
        if (*end) return false;
        *end = w;
      } else if (d < kLoneVertexDistance) {
        return false;
      }
    }
  }
  if (!out.from || !out.to || out.from == out.to) return false;
  out.path.front().from = out.from;
  out.path.back().to = out.to;
  out.tool_from = tool_from;
  out.tool_to = tool_to;
  return true;
}

// The uses of a path run the other way: last edge first, each reversed.
std::vector<EdgeUse> Reversed(const std::vector<EdgeUse>& path) {
  std::vector<EdgeUse> back;
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    EdgeUse u = *it;
    u.positive = !u.positive;
    std::swap(u.from, u.to);
    back.push_back(u);
  }
  return back;
}

// The host's OCCT edges in the order the splitter explores them; false when one is not in the store
// or has no vertex.
bool HostOcctUses(const TopoDS_Shape& host, const bridge::ShapeMap& ma, std::vector<OcctUse>& out) {
  const store::Session& s = store::TheSession();
  for (TopExp_Explorer ex(host, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
    OcctUse ou;
    ou.use.edge = ma.TagOf(e);
    const store::Edge* er = ou.use.edge ? s.Get<store::Edge>(ou.use.edge) : nullptr;
    if (!er) return false;
    ou.use.positive = e.Orientation() == TopAbs_FORWARD;
    if (!ou.use.positive && e.Orientation() != TopAbs_REVERSED) return false;
    TopoDS_Iterator vi(e);
    if (!vi.More()) return false;
    ou.first = ma.TagOf(vi.Value());
    ou.first_in = vi.Value().Orientation() == TopAbs_REVERSED;
    vi.Next();
    ou.second = vi.More() ? ma.TagOf(vi.Value()) : ou.first;
    ou.use.from = ou.use.positive ? er->start : er->end;
    ou.use.to = ou.use.positive ? er->end : er->start;
    out.push_back(ou);
  }
  return true;
}

// The two loops the splitter walks through a block: the host's uses in `block_input` and the path
// edges in `path`, which split it into the loops `c1` and `c2`. The block's edges are met breadth
// first from the first vertex of its first edge; at each vertex the uses leaving it come in that
// order (a path edge along its direction, then against it), and each loop is walked from the first
// vertex it leaves, starting at the use before that one. False unless that gives two loops.
bool WalkSplitterLoops(const std::vector<OcctUse>& block_input, const std::vector<EdgeUse>& path,
                       const std::vector<EdgeUse>& c1, const std::vector<EdgeUse>& c2,
                       std::vector<std::vector<EdgeUse>>& walked) {
  std::vector<Tag> block_edges;  // store edges (host or tool), each once
  {
    std::map<Tag, std::vector<Tag>> edges_at;  // vertex: edges in input order
    std::vector<Tag> vertex_order;
    auto add = [&](Tag e, Tag v) {
      if (!edges_at.count(v)) vertex_order.push_back(v);
      edges_at[v].push_back(e);
    };
    for (const OcctUse& ou : block_input) {
      add(ou.use.edge, ou.first);
      if (ou.second != ou.first) add(ou.use.edge, ou.second);
    }
    for (const EdgeUse& u : path) {
      add(u.edge, u.positive ? u.from : u.to);
      add(u.edge, u.positive ? u.to : u.from);
    }
    if (vertex_order.empty()) return false;
    std::set<Tag> seen_v{vertex_order.front()}, seen_e;
    std::vector<Tag> layer{vertex_order.front()};
    while (!layer.empty()) {
      std::vector<Tag> next;
      for (Tag v : layer)
        for (Tag e : edges_at[v]) {
          if (!seen_e.insert(e).second) continue;
          block_edges.push_back(e);
          for (const OcctUse& ou : block_input)
            if (ou.use.edge == e)
              for (Tag w : {ou.first, ou.second})
                if (seen_v.insert(w).second) next.push_back(w);
          for (const EdgeUse& u : path)
            if (u.edge == e)
              for (Tag w : {u.positive ? u.from : u.to, u.positive ? u.to : u.from})
                if (seen_v.insert(w).second) next.push_back(w);
        }
      layer = next;
    }
    if (block_edges.size() != block_input.size() + path.size()) return false;
  }
  std::vector<Tag> smart_order;
  std::map<Tag, std::vector<EdgeUse>> outgoing;
  auto meet = [&](Tag v, const EdgeUse& u, bool in) {
    if (std::find(smart_order.begin(), smart_order.end(), v) == smart_order.end()) smart_order.push_back(v);
    if (!in) outgoing[v].push_back(u);
  };
  for (Tag e : block_edges) {
    bool found = false;
    for (const OcctUse& ou : block_input)
      if (ou.use.edge == e) {
        meet(ou.first, ou.use, ou.first_in);
        meet(ou.second, ou.use, !ou.first_in);
        found = true;
      }
    if (found) continue;
    for (const EdgeUse& u : path)
      if (u.edge == e) {
        // The path edge as the splitter makes it: from the tool edge's start to its end, then reversed.
        EdgeUse rev = u;
        rev.positive = !rev.positive;
        std::swap(rev.from, rev.to);
        const Tag ws = u.positive ? u.from : u.to, we = u.positive ? u.to : u.from;
        const EdgeUse along = u.positive ? u : rev;
        const EdgeUse against = u.positive ? rev : u;
        meet(ws, along, false);
        meet(we, along, true);
        meet(ws, against, true);
        meet(we, against, false);
      }
  }
  std::set<std::pair<Tag, bool>> passed;
  for (Tag v : smart_order)
    for (const EdgeUse& u : outgoing[v]) {
      if (passed.count({u.edge, u.positive})) continue;
      const std::vector<EdgeUse>& c = std::find(c1.begin(), c1.end(), u) != c1.end() ? c1 : c2;
      const size_t k = static_cast<size_t>(std::find(c.begin(), c.end(), u) - c.begin());
      if (k == c.size()) return false;
      std::vector<EdgeUse> loop_uses;
      for (size_t j = 0; j < c.size(); ++j) loop_uses.push_back(c[(k + c.size() - 1 + j) % c.size()]);
      for (const EdgeUse& w : c) passed.insert({w.edge, w.positive});
      walked.push_back(loop_uses);
    }
  return walked.size() == 2;
}

// Whether every edge of the body (converted as `ma`) near the path keeps farther than `margin` from
// it, but for edges at the path's ends that are lines at an angle to the path's line there.
bool KeepsAwayFromBody(const bridge::ShapeMap& ma, const PathAcross& p, const std::vector<TopoDS_Edge>& path_edges,
                       const Bnd_Box& path_box, double margin, OperationBudget& budget, bool& budget_out) {
  const store::Session& s = store::TheSession();
  auto is_line = [](const TopoDS_Edge& e) { return BRepAdaptor_Curve(e).GetType() == GeomAbs_Line; };
  auto pos = [&](Tag v) {
    const auto& q = s.Get<store::PointEnt>(s.Get<store::Vertex>(v)->point)->geom->Pvec();
    return gp_Pnt(q.x, q.y, q.z);
  };
  TopTools_MapOfShape seen;
  for (TopExp_Explorer ex(ma.shape, TopAbs_EDGE); ex.More(); ex.Next()) {
    if (!seen.Add(ex.Current())) continue;
    if (budget.Expired()) { budget_out = true; return false; }
    const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
    if (BRep_Tool::Degenerated(edge)) return false;
    Bnd_Box eb;
    BRepBndLib::Add(edge, eb, false);
    if (eb.IsOut(path_box)) continue;
    const Tag et = ma.TagOf(edge);
    const store::Edge* er = et ? s.Get<store::Edge>(et) : nullptr;
    for (size_t k = 0; k < p.path.size(); ++k) {
      Bnd_Box pb;
      BRepBndLib::Add(path_edges[k], pb, false);
      pb.Enlarge(margin);
      if (pb.IsOut(eb)) continue;
      const EdgeUse& u = p.path[k];
      int shared = 0;
      if (er)
        for (Tag pv : {u.from, u.to})
          if (pv == p.from || pv == p.to) shared += (er->start == pv) + (er->end == pv);
      if (shared > 1) return false;
      if (shared == 1) {
        if (!is_line(edge) || !is_line(path_edges[k])) return false;
        const Tag at_v = (er->start == u.from || er->start == u.to) ? er->start : er->end;
        const Tag far_v = at_v == er->start ? er->end : er->start;
        const bool at_from = at_v == u.from;
        const store::Edge* pr = s.Get<store::Edge>(u.edge);
        const Tag tool_at = at_from ? (u.positive ? pr->start : pr->end) : (u.positive ? pr->end : pr->start);
        const Tag tool_far = tool_at == pr->start ? pr->end : pr->start;
        const gp_Vec va(pos(at_v), pos(far_v)), vb(pos(tool_at), pos(tool_far));
        if (va.Magnitude() <= margin || vb.Magnitude() <= margin) return false;
        const gp_Dir da(va), db(vb);
        if (da.IsParallel(db, 1e-6) && da.Dot(db) > 0.0) return false;
        continue;
      }
      BRepExtrema_DistShapeShape dist(edge, path_edges[k]);
      if (!dist.IsDone() || !(dist.Value() > margin)) return false;
    }
  }
  return true;
}

}  // namespace kivu::pk::ops::imprinting
