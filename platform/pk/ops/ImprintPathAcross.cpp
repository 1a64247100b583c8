// One path across a face, from one of its boundary vertices to another, planned and added to the store
// as the splitter would split the face.
#include "pk/ops/ImprintPathSteps.h"

#include <algorithm>
#include <map>
#include <set>

KIVU_OCCT_HEADERS_BEGIN
#include <BOPTools_AlgoTools.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ElSLib.hxx>
#include <Precision.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Pln.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::imprinting {

namespace {

// The host's loop that holds both ends of the path, each once; 0 where none or more than one does.
Tag LoopWithBothEnds(const store::Session& s, const store::Face& fr, Tag from, Tag to) {
  Tag loop = 0;
  for (Tag l : fr.loops) {
    int n_from = 0, n_to = 0;
    for (Tag fin : store::LoopFins(s, l)) {
      const store::Fin* fi = s.Get<store::Fin>(fin);
      const store::Edge* e = fi->edge ? s.Get<store::Edge>(fi->edge) : nullptr;
      if (!e) continue;
      const Tag v = fi->positive ? e->start : e->end;
      n_from += v == from;
      n_to += v == to;
    }
    if (n_from == 1 && n_to == 1) {
      if (loop) return 0;
      loop = l;
    }
  }
  return loop;
}

// Whether each loop of the host is a simple loop sharing no vertex with another (so that the
// splitter leaves it a loop of its own); a loop other than `loop` may be one ring edge.
bool SimpleLoops(const store::Session& s, const store::Face& fr, Tag loop) {
  std::set<Tag> vertices_seen;
  for (Tag l : fr.loops) {
    const std::vector<EdgeUse> uses = LoopFinUses(s, l);
    if (uses.empty()) return false;
    for (const EdgeUse& u : uses) {
      if (!u.from || !u.to || u.from == u.to) {
        if (l == loop || uses.size() != 1) return false;
        continue;  // a ring edge
      }
      if (!vertices_seen.insert(u.from).second) return false;
    }
  }
  return true;
}

// The two loops the path makes with the two runs of the loop's uses between its ends: c1, the run
// from `from` to `to`, back along the path; c2, the run from `to` to `from`, then the path.
void PathCycles(const std::vector<EdgeUse>& luses, const PathAcross& p, std::vector<EdgeUse>& c1,
                std::vector<EdgeUse>& c2) {
  size_t i_from = 0, i_to = 0;
  for (size_t i = 0; i < luses.size(); ++i) {
    if (luses[i].from == p.from) i_from = i;
    if (luses[i].from == p.to) i_to = i;
  }
  const std::vector<EdgeUse> forward = p.path, backward = Reversed(p.path);
  for (size_t i = i_from; i != i_to; i = (i + 1) % luses.size()) c1.push_back(luses[i]);
  c1.insert(c1.end(), backward.begin(), backward.end());
  for (size_t i = i_to; i != i_from; i = (i + 1) % luses.size()) c2.push_back(luses[i]);
  c2.insert(c2.end(), forward.begin(), forward.end());
}

// The host's loops but `loop`, none of them a ring edge; false where one is.
bool OtherLoops(const store::Session& s, const store::Face& fr, Tag loop, TagList& others) {
  for (Tag l : fr.loops) {
    if (l == loop) continue;
    const std::vector<EdgeUse> uses = LoopFinUses(s, l);
    if (uses.size() == 1 && !uses[0].from) return false;
    others.push_back(l);
  }
  return true;
}

// The walked loops that bound a piece (running anticlockwise about the normal), in the order walked,
// after the host's outer loop when it is one of the other loops (the path runs from a hole); false
// where a loop's area is not sure or two other loops bound.
bool BoundingLoops(const store::Session& s, const bridge::ShapeMap& ma, const TagList& others, const gp_Dir& normal,
                   double w0, double w1, std::vector<int>& bounding) {
  bool outer_other = false;
  for (Tag l : others) {
    double area = 0.0;
    if (!LoopArea(s, ma, l, normal, area) || area == 0.0) return false;
    if (area > 0.0) {
      if (outer_other) return false;
      outer_other = true;
    }
  }
  if (outer_other) bounding.push_back(-1);
  if (w0 > 0.0) bounding.push_back(0);
  if (w1 > 0.0) bounding.push_back(1);
  return true;
}

// The host's other loops that lie inside the split-off loop, added to `enclosed` in the face's order.
// Each lies wholly inside or outside it (it keeps away from the path and meets no other loop): one
// whose box misses the loop's is outside; another, where the split-off loop is all lines, is told by
// one of its vertices farther than the margin from that polygon, and moves to the split-off piece
// when inside (a hole of the host; the splitter puts it there too). False where that is not sure.
bool EnclosedLoops(const store::Session& s, const bridge::ShapeMap& ma, const bridge::ShapeMap& mb,
                   const gp_Pln& plane, const gp_Dir& normal, const std::vector<EdgeUse>& off_loop,
                   const TagList& others, double margin, TagList& enclosed) {
  const Bnd_Box off_box = WalkedBox(ma, mb, off_loop, margin);
  auto vertex_at = [&](Tag v) {
    const auto& q = s.Get<store::PointEnt>(s.Get<store::Vertex>(v)->point)->geom->Pvec();
    double pu = 0, pv = 0;
    ElSLib::Parameters(plane, gp_Pnt(q.x, q.y, q.z), pu, pv);
    return gp_Pnt2d(pu, pv);
  };
  std::vector<gp_Pnt2d> off_polygon;
  bool off_lines = true;
  for (const EdgeUse& u : off_loop) {
    if (BRepAdaptor_Curve((u.path ? mb : ma).edges.at(u.edge)[0]).GetType() != GeomAbs_Line || !u.from) off_lines = false;
    else off_polygon.push_back(vertex_at(u.from));
  }
  for (Tag l : others) {
    bool meets = false;
    for (Tag fin : store::LoopFins(s, l)) {
      Bnd_Box eb;
      BRepBndLib::Add(ma.edges.at(s.Get<store::Fin>(fin)->edge)[0], eb, false);
      meets = meets || !eb.IsOut(off_box);
    }
    if (!meets) continue;
    if (!off_lines || off_polygon.size() < 3) return false;
    const store::Edge* first_edge = s.Get<store::Edge>(s.Get<store::Fin>(s.Get<store::Loop>(l)->first_fin)->edge);
    if (!first_edge || !first_edge->start) return false;
    const gp_Pnt2d q = vertex_at(first_edge->start);
    bool inside = false;
    for (size_t i = 0; i < off_polygon.size(); ++i) {
      const gp_Pnt2d& a = off_polygon[i];
      const gp_Pnt2d& b = off_polygon[(i + 1) % off_polygon.size()];
      const gp_Vec2d ab(a, b), aq(a, q);
      const double t = std::clamp(aq.Dot(ab) / ab.SquareMagnitude(), 0.0, 1.0);
      if (q.Distance(a.Translated(ab * t)) <= margin) return false;
      if ((a.Y() > q.Y()) != (b.Y() > q.Y()) && q.X() < a.X() + (q.Y() - a.Y()) * (b.X() - a.X()) / (b.Y() - a.Y()))
        inside = !inside;
    }
    if (!inside) continue;
    double area = 0.0;
    if (!LoopArea(s, ma, l, normal, area) || !(area < 0.0)) return false;
    enclosed.push_back(l);
  }
  return true;
}

}  // namespace

// The target face the path runs across, whether it keeps away from every other edge, and the loops
// the splitter makes of it (see above). False where any of that is not sure.
bool PlanPathAcross(const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, const TopoDS_Shape& target,
                    FaceBoxes& boxes, PathAcross& out, bool& budget_out) {
  budget_out = false;
  const store::Session& s = store::TheSession();
  OperationBudget budget("imprint a path across a face");
  std::vector<TopoDS_Edge> path_edges;
  Bnd_Box path_box;
  double tol = Precision::Confusion();
  AddPathEdges(mb, out.path, path_edges, path_box, tol);
  std::vector<bool> joined_after;
  if (!RowsSurelyJoined(out.path, path_edges, tol, joined_after)) return false;
  // The host: the one target face that holds a point of the path inside it.
  const gp_Pnt probe = EdgePointAt(path_edges.front(), 0.5);
  TopoDS_Face host;
  gp_Pln plane;
  gp_Dir normal;
  if (!FaceHolding(TargetFaces(target), boxes, probe, 100.0 * tol, budget, budget_out, host, plane, normal)) return false;
  if (host.Orientation() != TopAbs_FORWARD) return false;
  const Tag face = ma.TagOf(host);
  const store::Face* fr = face ? s.Get<store::Face>(face) : nullptr;
  if (!fr) return false;
  const Tag loop = LoopWithBothEnds(s, *fr, out.from, out.to);
  if (!loop) return false;
  tol = std::max(tol, BRep_Tool::Tolerance(host));
  const double margin = 100.0 * tol;
  path_box.Enlarge(margin);
  if (!PathInPlane(path_edges, plane, tol)) return false;
  if (!KeepsAwayFromBody(ma, out, path_edges, path_box, margin, budget, budget_out)) return false;
  if (!SimpleLoops(s, *fr, loop)) return false;
  const std::vector<EdgeUse> luses = LoopFinUses(s, loop);
  std::vector<EdgeUse> c1, c2;
  PathCycles(luses, out, c1, c2);
  bool ok1 = false, ok2 = false;
  const double a1 = UsesArea(ma, mb, c1, normal, ok1), a2 = UsesArea(ma, mb, c2, normal, ok2);
  if (!ok1 || !ok2 || a1 == 0.0 || a2 == 0.0) return false;

  // The splitter's order. Its input: the host's OCCT edges as it explores them, then the path's.
  std::vector<OcctUse> input;
  if (!HostOcctUses(host, ma, input)) return false;
  // Only the loop's own edges and the path's make its block; the other loops are blocks of their own.
  std::vector<OcctUse> block_input;
  for (const OcctUse& ou : input)
    if (std::find(luses.begin(), luses.end(), ou.use) != luses.end()) block_input.push_back(ou);
  if (block_input.size() != luses.size()) return false;
  std::vector<std::vector<EdgeUse>> walked;
  if (!WalkSplitterLoops(block_input, out.path, c1, c2, walked)) return false;
  const double w0 = UsesArea(ma, mb, walked[0], normal, ok1), w1 = UsesArea(ma, mb, walked[1], normal, ok2);
  if (!ok1 || !ok2) return false;
  TagList others;
  if (!OtherLoops(s, *fr, loop, others) || !LoopsAreWires(s, ma, host, face, *fr)) return false;
  std::vector<int> bounding;  // walked index, -1 for the host's outer loop
  if (!BoundingLoops(s, ma, others, normal, w0, w1, bounding) || bounding.size() != 2) return false;
  // The kept piece is the first bounding loop's; the other is split off.
  const int off = bounding[1];
  if (off < 0) return false;
  if (!EnclosedLoops(s, ma, mb, plane, normal, walked[static_cast<size_t>(off)], others, margin, out.enclosed))
    return false;
  const int kept_walk = 1 - off;
  out.face = face;
  out.loop = loop;
  out.kept = walked[static_cast<size_t>(kept_walk)];
  out.split_off = walked[static_cast<size_t>(off)];
  // The kept piece keeps the host's loops in their order, the walked loop in place of the one split,
  // but for those the split-off piece holds.
  out.kept_loops = fr->loops;
  for (Tag l : out.enclosed) std::erase(out.kept_loops, l);
  NewEdgesAndVertices(s, out.kept, out.split_off, {out.tool_from, out.tool_to}, out.new_edges, out.new_vertices);
  JoinPathRuns(s, joined_after, out);
  if (!ImportedCurves(s, mb, out.new_edges, out.curves)) return false;
  if (!MergedVertexKept(s, ma, mb, out.from, out.tool_from) || !MergedVertexKept(s, ma, mb, out.to, out.tool_to))
    return false;
  out.kept_walked = out.kept;
  StartAtFirstFin(s, loop, out.kept);
  return true;
}

// Makes the pieces planned by PlanPathAcross in the store.
void AddPathAcross(Tag body, const PathAcross& p, Added& added) {
  store::Session& s = store::TheSession();
  const TagList edges_before = BodyEdges(body), faces_before = BodyFaces(body);
  const store::Face host = *s.Get<store::Face>(p.face);
  store::Builder b(s, s.PartitionOf(body));
  std::vector<std::pair<Tag, Tag>> copies;
  std::map<Tag, Tag> vertex_copy{{p.path.front().from, p.path.front().from}, {p.path.back().to, p.path.back().to}};
  for (Tag v : p.new_vertices) {
    const store::Vertex* vr = s.Get<store::Vertex>(v);
    const double tolerance = vr->tolerance;
    const Tag nv = b.Vertex(body, CopyGeometryInto(b, body, vr->point, copies));
    s.Mut<store::Vertex>(nv)->tolerance = tolerance;
    vertex_copy[v] = nv;
    added.vertices.push_back(nv);
  }
  // The path's ends are the target's vertices; the tool's vertices there stand for them.
  const Tag tool_from = [&] {
    const EdgeUse& u = p.path.front();
    const store::Edge* er = s.Get<store::Edge>(u.edge);
    return u.positive ? er->start : er->end;
  }();
  const Tag tool_to = [&] {
    const EdgeUse& u = p.path.back();
    const store::Edge* er = s.Get<store::Edge>(u.edge);
    return u.positive ? er->end : er->start;
  }();
  vertex_copy[tool_from] = p.path.front().from;
  vertex_copy[tool_to] = p.path.back().to;
  std::map<Tag, Tag> edge_copy;
  for (size_t k = 0; k < p.new_edges.size(); ++k) {
    const Tag e = p.new_edges[k];
    const store::Edge er = *s.Get<store::Edge>(e);
    const auto run = p.runs.find(e);
    const Tag curve = b.Curve(body, p.curves[k].cls, p.curves[k].curve);
    const Tag ne = run == p.runs.end()
                       ? b.Edge(body, vertex_copy.at(er.start), vertex_copy.at(er.end), curve)
                       : b.Edge(body, vertex_copy.at(run->second.start), vertex_copy.at(run->second.end), curve);
    s.Mut<store::Edge>(ne)->tolerance = run == p.runs.end() ? er.tolerance : run->second.tolerance;
    edge_copy[e] = ne;
  }
  // The host's fins by use.
  std::map<std::pair<Tag, bool>, Tag> fin_of;
  for (Tag fin : store::LoopFins(s, p.loop)) {
    const store::Fin* f = s.Get<store::Fin>(fin);
    fin_of[{f->edge, f->positive}] = fin;
  }
  // The kept piece: the host's loop along the kept walk.
  TagList kept_fins;
  for (const EdgeUse& u : p.kept) {
    if (u.path && p.Absorbed(u.edge)) continue;
    if (u.path) kept_fins.push_back(b.Fin(p.loop, edge_copy.at(u.edge), u.positive));
    else kept_fins.push_back(fin_of.at({u.edge, u.positive}));
  }
  b.SetLoopFins(p.loop, kept_fins);
  s.Mut<store::Face>(p.face)->loops = p.kept_loops;
  // The split-off piece, with fins of its own on the host's edges.
  const Tag piece = b.Face(body, host.back_shell, host.front_shell, host.surface, host.positive);
  s.Mut<store::Face>(piece)->tolerance = host.tolerance;
  const Tag piece_loop = b.Loop(piece);
  for (const EdgeUse& u : p.split_off) {
    if (u.path && p.Absorbed(u.edge)) continue;
    const Tag e = u.path ? edge_copy.at(u.edge) : u.edge;
    b.Fin(piece_loop, e, u.positive);
  }
  // The host's loops inside the split-off piece move to it, after its outer loop.
  for (Tag l : p.enclosed) {
    s.Mut<store::Loop>(l)->face = piece;
    s.Mut<store::Face>(piece)->loops.push_back(l);
  }
  DropFinsLeftOut(s, b, fin_of, kept_fins);
  // A host edge keeps its fin ring, the split-off piece's fin last in it; a new edge's ring starts at
  // its fin running along it.
  for (const auto& [from, to] : edge_copy) {
    PositiveFinsFirst(s, b, to);
  }
  NewEdgesAndFaces(body, edges_before, faces_before, added.edges, added.faces);
  const std::set<Tag> old_faces(faces_before.begin(), faces_before.end());
  for (Tag f : added.faces)
    if (!old_faces.count(f)) added.pieces.push_back(f);
}

}  // namespace kivu::pk::ops::imprinting
