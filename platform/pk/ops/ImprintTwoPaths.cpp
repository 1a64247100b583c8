// Two paths across a face that split it into three, planned and added to the store as the splitter
// would split the face.
#include "pk/ops/ImprintPathSteps.h"

#include <algorithm>
#include <map>
#include <set>

KIVU_OCCT_HEADERS_BEGIN
#include <BOPTools_AlgoTools.hxx>
#include <BRepBndLib.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Precision.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Pln.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::imprinting {

// The tool edges as two paths (each found as FindPathAcross finds one), or false.
bool FindTwoPaths(Tag body, const bridge::ShapeMap& tool_map, const std::vector<TopoDS_Edge>& edges,
                  TwoPathsAcross& out) {
  const store::Session& s = store::TheSession();
  if (edges.size() < 2) return false;
  // The edges in two groups joined at their vertices.
  std::vector<int> group(edges.size(), -1);
  std::vector<std::pair<Tag, Tag>> ends;
  for (const TopoDS_Edge& oe : edges) {
    const Tag e = tool_map.TagOf(oe);
    const store::Edge* er = e ? s.Get<store::Edge>(e) : nullptr;
    if (!er || !er->start || !er->end) return false;
    ends.emplace_back(er->start, er->end);
  }
  int groups = 0;
  for (size_t i = 0; i < edges.size(); ++i) {
    if (group[i] >= 0) continue;
    if (groups == 2) return false;
    group[i] = groups;
    for (bool grew = true; grew;) {
      grew = false;
      for (size_t j = 0; j < edges.size(); ++j) {
        if (group[j] >= 0) continue;
        for (size_t k = 0; k < edges.size(); ++k)
          if (group[k] == groups && (ends[j].first == ends[k].first || ends[j].first == ends[k].second ||
                                     ends[j].second == ends[k].first || ends[j].second == ends[k].second)) {
            group[j] = groups;
            grew = true;
            break;
          }
      }
    }
    ++groups;
  }
  if (groups != 2) return false;
  std::vector<TopoDS_Edge> g0, g1;
  for (size_t i = 0; i < edges.size(); ++i) (group[i] == 0 ? g0 : g1).push_back(edges[i]);
  return FindPathAcross(body, tool_map, g0, out.first) && FindPathAcross(body, tool_map, g1, out.second);
}
namespace {

// The path the other way round: its uses reversed, from its far end.
void Reverse(PathAcross& p) {
  p.path = Reversed(p.path);
  std::swap(p.from, p.to);
  std::swap(p.tool_from, p.tool_to);
}

// The host: the one target face holding a point of each path inside it, the same for both.
bool HostOfBoth(const TopoDS_Shape& target, FaceBoxes& boxes, const std::vector<TopoDS_Edge> (&path_edges)[2],
                double tol, OperationBudget& budget, bool& budget_out, TopoDS_Face& host, gp_Pln& plane,
                gp_Dir& normal) {
  const std::vector<TopoDS_Face> faces = TargetFaces(target);
  for (int i = 0; i < 2; ++i) {
    TopoDS_Face h;
    gp_Pln pl;
    gp_Dir n;
    if (!FaceHolding(faces, boxes, EdgePointAt(path_edges[i].front(), 0.5), 100.0 * tol, budget, budget_out, h, pl, n))
      return false;
    if (h.Orientation() != TopAbs_FORWARD || (i == 1 && !h.IsSame(host))) return false;
    host = h;
    plane = pl;
    normal = n;
  }
  return true;
}

// The host's loops as uses, each a simple loop sharing no vertex with another, no ring edge: the loop
// through each vertex. False where a loop is not so.
bool LoopsByVertex(const store::Session& s, const store::Face& fr, std::map<Tag, Tag>& loop_at) {
  for (Tag l : fr.loops) {
    const std::vector<EdgeUse> uses = LoopFinUses(s, l);
    if (uses.empty()) return false;
    for (const EdgeUse& u : uses) {
      if (!u.from || !u.to || u.from == u.to) return false;
      if (!loop_at.emplace(u.from, l).second) return false;
    }
  }
  return true;
}

// Each path from one of two loops to the other, at four vertices, both from the same loop: the outer
// loop when one is (the paths turned round where they run to it). False where the paths are not so.
bool OrderPaths(const store::Session& s, const bridge::ShapeMap& ma, const gp_Dir& normal,
                std::map<Tag, Tag>& loop_at, TwoPathsAcross& out) {
  for (PathAcross* p : {&out.first, &out.second})
    if (!loop_at.count(p->from) || !loop_at.count(p->to) || loop_at[p->from] == loop_at[p->to]) return false;
  if (loop_at[out.second.from] != loop_at[out.first.from]) Reverse(out.second);
  if (loop_at[out.second.from] != loop_at[out.first.from] || loop_at[out.second.to] != loop_at[out.first.to])
    return false;
  if (out.first.from == out.second.from || out.first.to == out.second.to) return false;
  double a_from = 0.0, a_to = 0.0;
  if (!LoopArea(s, ma, loop_at[out.first.from], normal, a_from) || !LoopArea(s, ma, loop_at[out.first.to], normal, a_to))
    return false;
  if (a_to > 0.0 && a_from < 0.0) {
    Reverse(out.first);
    Reverse(out.second);
  } else if (!(a_from < 0.0 && a_to < 0.0) && !(a_from > 0.0 && a_to < 0.0)) {
    return false;
  }
  return true;
}

// Whether one loop of the face bounds it, the others being holes; `outer_other` says whether that
// loop is another than `from_loop`.
bool OneBoundingLoop(const store::Session& s, const bridge::ShapeMap& ma, const store::Face& fr, Tag from_loop,
                     const gp_Dir& normal, bool& outer_other) {
  int bounding_loops = 0;
  outer_other = false;
  for (Tag l : fr.loops) {
    double area = 0.0;
    if (!LoopArea(s, ma, l, normal, area) || area == 0.0) return false;
    if (area > 0.0) {
      ++bounding_loops;
      outer_other = l != from_loop;
    }
  }
  return bounding_loops == 1;
}

// Whether the two paths keep farther apart than the margin.
bool PathsApart(const std::vector<TopoDS_Edge> (&path_edges)[2], double margin) {
  for (const TopoDS_Edge& e0 : path_edges[0])
    for (const TopoDS_Edge& e1 : path_edges[1]) {
      Bnd_Box b0, b1;
      BRepBndLib::Add(e0, b0, false);
      BRepBndLib::Add(e1, b1, false);
      b0.Enlarge(margin);
      if (b0.IsOut(b1)) continue;
      BRepExtrema_DistShapeShape dist(e0, e1);
      if (!dist.IsDone() || !(dist.Value() > margin)) return false;
    }
  return true;
}

// The uses of a loop from the one leaving `from` up to the one leaving `to`.
std::vector<EdgeUse> RunBetween(const std::vector<EdgeUse>& uses, Tag from, Tag to) {
  size_t i_from = 0;
  for (size_t i = 0; i < uses.size(); ++i)
    if (uses[i].from == from) i_from = i;
  std::vector<EdgeUse> r;
  for (size_t i = i_from; r.empty() || uses[i].from != to; i = (i + 1) % uses.size()) r.push_back(uses[i]);
  return r;
}

// The two loops: along the first host loop (`ouses`) from one path to the other, along the second
// path, along the second host loop (`iuses`) and back along the first path; and the same from the
// second path's end.
void TwoPathCycles(const std::vector<EdgeUse>& ouses, const std::vector<EdgeUse>& iuses, const PathAcross& p1,
                   const PathAcross& p2, std::vector<EdgeUse>& c1, std::vector<EdgeUse>& c2) {
  const std::vector<EdgeUse> back1 = Reversed(p1.path), back2 = Reversed(p2.path);
  c1 = RunBetween(ouses, p1.from, p2.from);
  c2 = RunBetween(ouses, p2.from, p1.from);
  c1.insert(c1.end(), p2.path.begin(), p2.path.end());
  for (const EdgeUse& u : RunBetween(iuses, p2.to, p1.to)) c1.push_back(u);
  c1.insert(c1.end(), back1.begin(), back1.end());
  c2.insert(c2.end(), p1.path.begin(), p1.path.end());
  for (const EdgeUse& u : RunBetween(iuses, p1.to, p2.to)) c2.push_back(u);
  c2.insert(c2.end(), back2.begin(), back2.end());
}

// The splitter's loops, as for one path: its input is the host's OCCT edges of the two loops as it
// explores them, then the paths'.
bool WalkTwoPaths(const bridge::ShapeMap& ma, const TopoDS_Face& host, const std::vector<EdgeUse>& ouses,
                  const std::vector<EdgeUse>& iuses, const TwoPathsAcross& out, const std::vector<EdgeUse>& c1,
                  const std::vector<EdgeUse>& c2, std::vector<std::vector<EdgeUse>>& walked) {
  std::vector<OcctUse> input;
  if (!HostOcctUses(host, ma, input)) return false;
  std::vector<OcctUse> block_input;
  for (const OcctUse& ou : input)
    if (std::find(ouses.begin(), ouses.end(), ou.use) != ouses.end() ||
        std::find(iuses.begin(), iuses.end(), ou.use) != iuses.end())
      block_input.push_back(ou);
  if (block_input.size() != ouses.size() + iuses.size()) return false;
  std::vector<EdgeUse> all_path = out.first.path;
  all_path.insert(all_path.end(), out.second.path.begin(), out.second.path.end());
  return WalkSplitterLoops(block_input, all_path, c1, c2, walked);
}

// Whether the split-off piece holds no other loop of the host than the two the paths join.
bool HoldsNoOtherLoop(const store::Session& s, const bridge::ShapeMap& ma, const store::Face& fr, Tag from_loop,
                      Tag to_loop, const Bnd_Box& off_box) {
  for (Tag l : fr.loops) {
    if (l == from_loop || l == to_loop) continue;
    for (Tag fin : store::LoopFins(s, l)) {
      Bnd_Box eb;
      BRepBndLib::Add(ma.edges.at(s.Get<store::Fin>(fin)->edge)[0], eb, false);
      if (!eb.IsOut(off_box)) return false;
    }
  }
  return true;
}

}  // namespace

bool PlanTwoPathsAcross(const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, const TopoDS_Shape& target,
                        FaceBoxes& boxes, TwoPathsAcross& out, bool& budget_out) {
  budget_out = false;
  const store::Session& s = store::TheSession();
  OperationBudget budget("imprint two paths across a face");
  PathAcross* paths[2] = {&out.first, &out.second};
  std::vector<TopoDS_Edge> path_edges[2];
  Bnd_Box path_box[2];
  double tol = Precision::Confusion();
  for (int i = 0; i < 2; ++i) AddPathEdges(mb, paths[i]->path, path_edges[i], path_box[i], tol);
  for (int i = 0; i < 2; ++i)
    if (RowOnOneCurve(paths[i]->path, path_edges[i], tol)) return false;
  TopoDS_Face host;
  gp_Pln plane;
  gp_Dir normal;
  if (!HostOfBoth(target, boxes, path_edges, tol, budget, budget_out, host, plane, normal)) return false;
  const Tag face = ma.TagOf(host);
  const store::Face* fr = face ? s.Get<store::Face>(face) : nullptr;
  if (!fr) return false;
  std::map<Tag, Tag> loop_at;  // vertex: the host loop through it
  if (!LoopsByVertex(s, *fr, loop_at) || !OrderPaths(s, ma, normal, loop_at, out)) return false;
  const Tag from_loop = loop_at[out.first.from], to_loop = loop_at[out.first.to];
  // The paths' edges again in the order of their uses, which the turns above may have reversed.
  for (int i = 0; i < 2; ++i) {
    path_edges[i].clear();
    for (const EdgeUse& u : paths[i]->path) path_edges[i].push_back(mb.edges.at(u.edge)[0]);
  }
  bool outer_other = false;
  if (!OneBoundingLoop(s, ma, *fr, from_loop, normal, outer_other)) return false;
  tol = std::max(tol, BRep_Tool::Tolerance(host));
  const double margin = 100.0 * tol;
  for (int i = 0; i < 2; ++i) {
    path_box[i].Enlarge(margin);
    if (!PathInPlane(path_edges[i], plane, tol)) return false;
    if (!KeepsAwayFromBody(ma, *paths[i], path_edges[i], path_box[i], margin, budget, budget_out)) return false;
  }
  if (!PathsApart(path_edges, margin)) return false;
  const std::vector<EdgeUse> ouses = LoopFinUses(s, from_loop), iuses = LoopFinUses(s, to_loop);
  const PathAcross &p1 = out.first, &p2 = out.second;
  std::vector<EdgeUse> c1, c2;
  TwoPathCycles(ouses, iuses, p1, p2, c1, c2);
  bool ok1 = false, ok2 = false;
  const double a1 = UsesArea(ma, mb, c1, normal, ok1), a2 = UsesArea(ma, mb, c2, normal, ok2);
  if (!ok1 || !ok2 || a1 == 0.0 || a2 == 0.0) return false;
  std::vector<std::vector<EdgeUse>> walked;
  if (!WalkTwoPaths(ma, host, ouses, iuses, out, c1, c2, walked)) return false;
  // The loops that bound a piece, as for one path: the host's outer loop when the paths run between
  // two holes, and the walked loops that do, in the order walked. The first one's piece is kept.
  std::vector<int> bounding;
  if (outer_other) bounding.push_back(-1);
  for (int w = 0; w < 2; ++w) {
    const double area = UsesArea(ma, mb, walked[static_cast<size_t>(w)], normal, ok1);
    if (!ok1) return false;
    if (area > 0.0) bounding.push_back(w);
  }
  if (bounding.size() != 2 || bounding[1] < 0) return false;
  const size_t off = static_cast<size_t>(bounding[1]), kept_walk = 1 - off;
  if (!LoopsAreWires(s, ma, host, face, *fr)) return false;
  if (!HoldsNoOtherLoop(s, ma, *fr, from_loop, to_loop, WalkedBox(ma, mb, walked[off], margin))) return false;
  out.face = face;
  out.from_loop = from_loop;
  out.to_loop = to_loop;
  out.kept = walked[kept_walk];
  out.split_off = walked[off];
  for (Tag l : fr->loops)
    if (l == from_loop || l == to_loop) {
      out.claimed = l;
      break;
    }
  out.gone = out.claimed == from_loop ? to_loop : from_loop;
  for (Tag l : fr->loops)
    if (l != out.gone) out.kept_loops.push_back(l);
  const std::set<Tag> tool_ends{p1.tool_from, p1.tool_to, p2.tool_from, p2.tool_to};
  NewEdgesAndVertices(s, out.kept, out.split_off, tool_ends, out.new_edges, out.new_vertices);
  if (!ImportedCurves(s, mb, out.new_edges, out.curves)) return false;
  // Each end's merged vertex is the target's as it was (see PlanPathAcross).
  for (const PathAcross* p : paths)
    if (!MergedVertexKept(s, ma, mb, p->from, p->tool_from) || !MergedVertexKept(s, ma, mb, p->to, p->tool_to))
      return false;
  StartAtFirstFin(s, out.claimed, out.kept);
  return true;
}

// Makes the pieces planned by PlanTwoPathsAcross in the store.
void AddTwoPathsAcross(Tag body, const TwoPathsAcross& p, Added& added) {
  store::Session& s = store::TheSession();
  const TagList edges_before = BodyEdges(body), faces_before = BodyFaces(body);
  const store::Face host = *s.Get<store::Face>(p.face);
  store::Builder b(s, s.PartitionOf(body));
  std::vector<std::pair<Tag, Tag>> copies;
  std::map<Tag, Tag> vertex_copy;
  for (Tag v : p.new_vertices) {
    const store::Vertex* vr = s.Get<store::Vertex>(v);
    const double tolerance = vr->tolerance;
    const Tag nv = b.Vertex(body, CopyGeometryInto(b, body, vr->point, copies));
    s.Mut<store::Vertex>(nv)->tolerance = tolerance;
    vertex_copy[v] = nv;
    added.vertices.push_back(nv);
  }
  for (const PathAcross* q : {&p.first, &p.second}) {
    vertex_copy[q->tool_from] = q->from;
    vertex_copy[q->tool_to] = q->to;
  }
  std::map<Tag, Tag> edge_copy;
  for (size_t k = 0; k < p.new_edges.size(); ++k) {
    const Tag e = p.new_edges[k];
    const store::Edge er = *s.Get<store::Edge>(e);
    const Tag curve = b.Curve(body, p.curves[k].cls, p.curves[k].curve);
    const Tag ne = b.Edge(body, vertex_copy.at(er.start), vertex_copy.at(er.end), curve);
    s.Mut<store::Edge>(ne)->tolerance = er.tolerance;
    edge_copy[e] = ne;
  }
  // The claimed loop's fins by use; the other loop's fins all go.
  std::map<std::pair<Tag, bool>, Tag> fin_of, all_fins;
  for (Tag l : {p.claimed, p.gone})
    for (Tag fin : store::LoopFins(s, l)) {
      const store::Fin* f = s.Get<store::Fin>(fin);
      all_fins[{f->edge, f->positive}] = fin;
      if (l == p.claimed) fin_of[{f->edge, f->positive}] = fin;
    }
  TagList kept_fins;
  for (const EdgeUse& u : p.kept) {
    const auto it = u.path ? fin_of.end() : fin_of.find({u.edge, u.positive});
    if (it != fin_of.end()) kept_fins.push_back(it->second);
    else kept_fins.push_back(b.Fin(p.claimed, u.path ? edge_copy.at(u.edge) : u.edge, u.positive));
  }
  b.SetLoopFins(p.claimed, kept_fins);
  s.Mut<store::Face>(p.face)->loops = p.kept_loops;
  const Tag piece = b.Face(body, host.back_shell, host.front_shell, host.surface, host.positive);
  s.Mut<store::Face>(piece)->tolerance = host.tolerance;
  const Tag piece_loop = b.Loop(piece);
  for (const EdgeUse& u : p.split_off) b.Fin(piece_loop, u.path ? edge_copy.at(u.edge) : u.edge, u.positive);
  DropFinsLeftOut(s, b, all_fins, kept_fins);
  s.Erase(p.gone);
  for (const auto& [from, to] : edge_copy) PositiveFinsFirst(s, b, to);
  NewEdgesAndFaces(body, edges_before, faces_before, added.edges, added.faces);
  const std::set<Tag> old_faces(faces_before.begin(), faces_before.end());
  for (Tag f : added.faces)
    if (!old_faces.count(f)) added.pieces.push_back(f);
}

}  // namespace kivu::pk::ops::imprinting
