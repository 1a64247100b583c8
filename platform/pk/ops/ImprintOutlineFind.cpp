// The outline an imprint can add directly: a one-face tool sheet whose loops lie wholly inside one face
// of the target, away from its edges, read loop by loop and judged against the target edges near it.
#include "pk/ops/ImprintOutlineSteps.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

KIVU_OCCT_HEADERS_BEGIN
#include <BRepBndLib.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ElSLib.hxx>
#include <Precision.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Pln.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::imprinting {

namespace {

// The tool's one face and its edges, as the search for an interior outline reads them.
struct ToolOutline {
  TopoDS_Face face;
  Tag tag = 0;
  const store::Face* record = nullptr;
  gp_Pln plane;
  gp_Dir normal;
  double tol = 0.0;  // the largest of the face's, its edges' and their vertices' tolerances
  std::vector<TopoDS_Edge> edges;
  std::vector<std::vector<TopoDS_Edge>> loop_edges;  // per loop of the face, in its fins' order
  std::vector<std::vector<Tag>> loop_curves;
  Bnd_Box box;
  std::set<Tag> ring_loops;
  bool b_curves = false;
};

// Every edge of the tool: a line, a circle, an ellipse or a B-curve between two vertices, or a circle
// as a ring edge that is a loop of its own, used once by the face; each vertex ends two edges. False
// where the tool is not so.
bool ReadToolEdges(const store::Session& s, const bridge::ShapeMap& mb, ToolOutline& t) {
  std::map<Tag, int> vertex_ends;
  for (Tag loop : t.record->loops) {
    t.loop_edges.emplace_back();
    t.loop_curves.emplace_back();
    const TagList fins = store::LoopFins(s, loop);
    for (Tag fin : fins) {
      const store::Fin* f = s.Get<store::Fin>(fin);
      const store::Edge* e = f->edge ? s.Get<store::Edge>(f->edge) : nullptr;
      if (!e || f->curve || !e->curve || store::EdgeFins(s, f->edge).size() != 1) return false;
      const bool ring = !e->start && !e->end;
      if (ring ? fins.size() != 1 : !e->start || !e->end || e->start == e->end) return false;
      const store::CurveEnt* c = s.Get<store::CurveEnt>(e->curve);
      if (!c || (c->cls != PK_CLASS_line && c->cls != PK_CLASS_circle && c->cls != PK_CLASS_ellipse &&
                 c->cls != PK_CLASS_bcurve))
        return false;
      t.b_curves = t.b_curves || c->cls == PK_CLASS_bcurve;
      if (ring) {
        if (c->cls != PK_CLASS_circle) return false;
        t.ring_loops.insert(loop);
      } else {
        ++vertex_ends[e->start];
        ++vertex_ends[e->end];
      }
      auto it = mb.edges.find(f->edge);
      if (it == mb.edges.end() || it->second.size() != 1) return false;
      const TopoDS_Edge& oe = it->second[0];
      t.tol = std::max(t.tol, BRep_Tool::Tolerance(oe));
      for (TopExp_Explorer vx(oe, TopAbs_VERTEX); vx.More(); vx.Next())
        t.tol = std::max(t.tol, BRep_Tool::Tolerance(TopoDS::Vertex(vx.Current())));
      BRepBndLib::Add(oe, t.box, false);
      t.edges.push_back(oe);
      t.loop_edges.back().push_back(oe);
      t.loop_curves.back().push_back(e->curve);
    }
  }
  for (const auto& [v, ends] : vertex_ends)
    if (ends != 2) return false;
  return true;
}

// Whether a vertex of the target's edges lies within the margin of a vertex of the tool: such an edge
// then comes that close to the outline, which does not lie away from the target's edges (the search
// for the host face would find so only later). The outlines that share corners or edges with outlines
// imprinted before, most of those a projection sheet takes, are told at once, before the tool's loops
// are looked at.
bool CornerNearTarget(const ToolOutline& t, const std::vector<TopoDS_Face>& target_faces, double margin) {
  std::vector<gp_Pnt> corners;
  for (const TopoDS_Edge& e : t.edges)
    for (TopExp_Explorer vx(e, TopAbs_VERTEX); vx.More(); vx.Next()) corners.push_back(BRep_Tool::Pnt(TopoDS::Vertex(vx.Current())));
  TopTools_MapOfShape seen_vertices;
  for (const TopoDS_Face& face : target_faces)
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next())
      for (TopExp_Explorer vx(ex.Current(), TopAbs_VERTEX); vx.More(); vx.Next()) {
        if (!seen_vertices.Add(vx.Current())) continue;
        const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(vx.Current()));
        if (t.box.IsOut(p)) continue;
        for (const gp_Pnt& q : corners)
          if (p.Distance(q) < margin) return true;
      }
  return false;
}

// Where the splitter starts each loop: the first vertex of the first edge of its wire.
bool LoopStarts(const store::Session& s, const bridge::ShapeMap& mb, const ToolOutline& t, InteriorOutline& out) {
  for (TopoDS_Iterator wi(t.face); wi.More(); wi.Next()) {
    if (wi.Value().ShapeType() != TopAbs_WIRE) return false;
    TopoDS_Iterator ei(wi.Value());
    if (!ei.More() || ei.Value().ShapeType() != TopAbs_EDGE) return false;
    TopoDS_Iterator vi(ei.Value());
    if (!vi.More() || vi.Value().ShapeType() != TopAbs_VERTEX) return false;
    const Tag first_edge = mb.TagOf(ei.Value());
    const store::Edge* fe = first_edge ? s.Get<store::Edge>(first_edge) : nullptr;
    if (!fe) return false;
    // A ring edge has no vertex in the store: its loop is the edge alone.
    const Tag first_vertex = fe->start ? mb.TagOf(vi.Value()) : 0;
    if (fe->start && first_vertex != fe->start && first_vertex != fe->end) return false;
    const store::Fin* ff = s.Get<store::Fin>(store::EdgeFins(s, first_edge).front());
    if (!ff || s.Get<store::Loop>(ff->loop)->face != t.tag || out.HasStart(ff->loop)) return false;
    out.starts.emplace_back(ff->loop, first_vertex);
  }
  return out.starts.size() == t.record->loops.size();
}

// Edges next to each other on one curve come back from the splitter as one edge where their vertex
// bounds nothing else. They are joined here the same way, at the vertex the loop starts at too: the
// loop then starts with the joined edge's fin, as the splitter's does. Curves that coincide only
// loosely, and a loop wholly on one curve (which would close into a ring), go to the splitter (false).
bool JoinRowsOnOneCurve(const store::Session& s, const ToolOutline& t, double join_tol, InteriorOutline& out) {
  for (size_t l = 0; l < t.loop_edges.size(); ++l) {
    if (t.ring_loops.count(t.record->loops[l])) continue;
    const std::vector<TopoDS_Edge>& edges = t.loop_edges[l];
    const std::vector<Tag>& curves = t.loop_curves[l];
    const TagList fins = store::LoopFins(s, t.record->loops[l]);
    auto end_of = [&](size_t i) {
      const store::Fin* f = s.Get<store::Fin>(fins[i]);
      const store::Edge* e = s.Get<store::Edge>(f->edge);
      return f->positive ? e->end : e->start;
    };
    std::vector<Tag> joined;
    for (size_t i = 0; i < edges.size(); ++i) {
      const size_t j = (i + 1) % edges.size();
      const bool record = curves[i] == curves[j];
      if (!OnOneCurveOrBCurve(edges[i], edges[j], record, join_tol)) continue;
      // Curves that coincide only loosely may or may not be joined: the splitter decides.
      if (!OnOneCurveOrBCurve(edges[i], edges[j], record, kJoinedCurveTolerance, kJoinedCurveAngle)) return false;
      joined.push_back(end_of(i));
    }
    if (joined.empty()) continue;
    if (joined.size() == edges.size()) return false;
    out.joined.insert(out.joined.end(), joined.begin(), joined.end());
  }
  return true;
}

// The outer loop runs anticlockwise about the face's normal, the inner ones clockwise; false where the
// tool has no one outer loop.
bool OuterAndInnerLoops(const store::Session& s, const bridge::ShapeMap& mb, const ToolOutline& t,
                        InteriorOutline& out) {
  for (Tag loop : t.record->loops) {
    double area = 0.0;
    if (!LoopArea(s, mb, loop, t.normal, area) || area == 0.0) return false;
    if (area > 0.0) {
      if (out.outer) return false;
      out.outer = loop;
    } else {
      out.inner.push_back(loop);
    }
  }
  return out.outer != 0;
}

// How the target's edges near the tool are judged against it: no edge of any target face comes within
// the margin of the tool's edges, and each edge of the target near the tool lies outside the tool's
// outer loop, or on an inner loop of the host face that lies inside it (such a loop moves to the inner
// piece), or on another face, which then lies inside such a loop. An outline with holes of its own
// takes no loop of the target inside it: the splitter orders the inner loops of the piece its own way
// there, and a loop of the target inside one of the outline's holes would go to the piece that hole
// bounds.
class TargetEdgesNear {
 public:
  TargetEdgesNear(const store::Session& s, const bridge::ShapeMap& ma, const bridge::ShapeMap& mb,
                  const ToolOutline& t, const InteriorOutline& out, const store::Face& host, double margin)
      : s_(s), ma_(ma), mb_(mb), t_(t), out_(out), margin_(margin), hulls_(t.edges.size()), pieces_(t.edges.size()) {
    for (const TopoDS_Edge& e : t.edges) {
      Bnd_Box box;
      BRepBndLib::Add(e, box, false);
      box.Enlarge(2.0 * margin);
      edge_boxes_.push_back(box);
    }
    // The host's loop of each of its edges (0 for its outer loop).
    for (size_t l = 0; l < host.loops.size(); ++l)
      for (Tag fin : store::LoopFins(s, host.loops[l]))
        host_loop_of_[s.Get<store::Fin>(fin)->edge] = l == 0 ? 0 : host.loops[l];
  }

  // Whether the target edge (whose box is `eb`) keeps away from the tool and lies where it may.
  bool Judge(const TopoDS_Edge& edge, const Bnd_Box& eb) {
    if (!KeepsAway(edge, eb)) return false;
    double u = 0.0, v = 0.0;
    ElSLib::Parameters(t_.plane, EdgePointAt(edge, 0.0), u, v);
    const TopAbs_State state = OutlineState(gp_Pnt2d(u, v));
    const Tag edge_tag = ma_.TagOf(edge);
    const auto in_host = host_loop_of_.find(edge_tag);
    if (state == TopAbs_OUT)
      return in_host == host_loop_of_.end() || !in_host->second || HostLoopSeen(in_host->second, 2);
    if (state != TopAbs_IN || !out_.inner.empty() || !edge_tag) return false;
    return in_host == host_loop_of_.end() || (in_host->second && HostLoopSeen(in_host->second, 1));
  }

  // The host's inner loops found inside the outline, in the host's order.
  void Enclosed(const store::Face& host, TagList& enclosed) {
    for (Tag loop : host.loops)
      if (host_loop_state_.count(loop) && host_loop_state_[loop] == 1) enclosed.push_back(loop);
  }

 private:
  // Only the tool's edges whose boxes come within twice the margin of the edge's can come within the
  // margin of it; of those, the ones whose pieces' pole boxes part from the edge's by more than the
  // margin surely stay farther. The distance to the rest alone decides (between B-curves it is dear).
  bool KeepsAway(const TopoDS_Edge& edge, const Bnd_Box& eb) {
    TopoDS_Compound near_edges;
    bb_.MakeCompound(near_edges);
    bool any_near = false;
    std::optional<bool> edge_hulls;
    std::vector<HullPiece> edge_pieces;
    for (size_t k = 0; k < t_.edges.size(); ++k) {
      if (edge_boxes_[k].IsOut(eb)) continue;
      if (!edge_hulls) edge_hulls = HullPieces(edge, edge_pieces);
      if (!hulls_[k]) hulls_[k] = HullPieces(t_.edges[k], pieces_[k]);
      if (*edge_hulls && *hulls_[k] && HullsApart(pieces_[k], edge_pieces, margin_)) continue;
      bb_.Add(near_edges, t_.edges[k]);
      any_near = true;
    }
    if (!any_near) return true;
    BRepExtrema_DistShapeShape dist(near_edges, edge);
    return dist.IsDone() && dist.Value() > margin_;
  }

  // The classifier that places the target's edges near the tool against its outline, built when the
  // first such edge comes: an outline away from all the target's edges needs none. With holes in the
  // outline, an edge outside the tool's face may still lie in a hole, inside the outer loop: there the
  // outer loop alone decides (the tool's face with that wire only).
  TopAbs_State OutlineState(const gp_Pnt2d& uv) {
    if (!outline_class_) {
      TopoDS_Face outline = t_.face;
      if (!out_.inner.empty()) {
        outline = TopoDS::Face(t_.face.EmptyCopied());
        for (TopoDS_Iterator wi(t_.face, false, false); wi.More(); wi.Next()) {
          TopoDS_Iterator ei(wi.Value());
          const Tag first_edge = ei.More() ? mb_.TagOf(ei.Value()) : 0;
          const TagList fins = first_edge ? store::EdgeFins(s_, first_edge) : TagList{};
          if (!fins.empty() && s_.Get<store::Fin>(fins.front())->loop == out_.outer) bb_.Add(outline, wi.Value());
        }
      }
      outline_class_ = std::make_unique<BRepTopAdaptor_FClass2d>(outline, margin_);
    }
    return outline_class_->Perform(uv);
  }

  // Notes an inner loop of the host as inside (1) or outside (2) the outline; false when it was
  // found on the other side before.
  bool HostLoopSeen(Tag loop, int state) {
    int& st = host_loop_state_[loop];
    if (st && st != state) return false;
    st = state;
    return true;
  }

  const store::Session& s_;
  const bridge::ShapeMap& ma_;
  const bridge::ShapeMap& mb_;
  const ToolOutline& t_;
  const InteriorOutline& out_;
  const double margin_;
  BRep_Builder bb_;
  std::vector<Bnd_Box> edge_boxes_;
  // The pieces of the tool's edges' curves with their pole boxes, made when first wanted.
  std::vector<std::optional<bool>> hulls_;
  std::vector<std::vector<HullPiece>> pieces_;
  std::unique_ptr<BRepTopAdaptor_FClass2d> outline_class_;
  std::map<Tag, Tag> host_loop_of_;
  std::map<Tag, int> host_loop_state_;  // 1 inside the outline, 2 outside
};

}  // namespace

// Whether the tool (faces `tool` of body b) is a one-face sheet whose outline lies inside one face of
// the target (`target`, faces of body a) away from all the target's edges; fills `out` when it is.
// False when the budget ran out (`budget_out` set) as well. Faces of either may lie on B-surfaces
// lying exactly in the plane: those are looked at on their plane stand-ins (`originals` gives each
// stand-in's face), their records staying the B-surfaces'. Adjacent B-curve edges are joined where
// they share one OCCT curve, as the import joins them. Among B-surfaces or B-curves, an outline
// holding a loop of the target goes to the splitter, since its import orders that loop's fins its own
// way; stand-ins whose plane runs against their B-surface's normal are not used.
bool FindInteriorOutline(Tag b, const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, const TopoDS_Shape& target,
                         const TopoDS_Shape& tool, const TopTools_DataMapOfShapeShape& originals, FaceBoxes& boxes,
                         InteriorOutline& out, bool& budget_out) {
  budget_out = false;
  // A face standing in on the plane of a B-surface face, as the face itself.
  auto original = [&](const TopoDS_Shape& face) -> const TopoDS_Shape& {
    return originals.IsBound(face) ? originals.Find(face) : face;
  };
  const store::Session& s = store::TheSession();
  const store::Body* tb = s.Get<store::Body>(b);
  if (!tb || tb->body_type != store::BodyType::Sheet || tb->faces.size() != 1) return false;
  ToolOutline t;
  int n_tool_faces = 0;
  for (TopExp_Explorer fx(tool, TopAbs_FACE); fx.More(); fx.Next(), ++n_tool_faces) t.face = TopoDS::Face(fx.Current());
  if (n_tool_faces != 1) return false;
  t.tag = mb.TagOf(original(t.face));
  t.record = s.Get<store::Face>(t.tag);
  if (!t.record || t.record->loops.empty()) return false;
  // The normal of a stand-in is that of its B-surface; one whose plane runs the other way round
  // about it (its parameters would run against the face's loops) is not looked at.
  if (!FaceNormal(t.face, t.plane, t.normal) || (originals.IsBound(t.face) && !t.plane.Position().Direct()))
    return false;
  t.tol = std::max(BRep_Tool::Tolerance(t.face), Precision::Confusion());
  if (!ReadToolEdges(s, mb, t)) return false;
  const double join_tol = 100.0 * t.tol;
  const std::vector<TopoDS_Face> target_faces = TargetFaces(target);
  double tol = t.tol;
  for (const TopoDS_Face& face : target_faces) tol = std::max(tol, BRep_Tool::Tolerance(face));
  // Closer than this to an edge of the target, the splitter or the lying test might see contact.
  const double margin = 100.0 * tol;
  t.box.Enlarge(margin);
  if (CornerNearTarget(t, target_faces, margin)) return false;
  if (!LoopStarts(s, mb, t, out) || !JoinRowsOnOneCurve(s, t, join_tol, out) || !OuterAndInnerLoops(s, mb, t, out))
    return false;

  OperationBudget budget("imprint outline inside a face");
  // The target face that holds a point of the tool's outline inside it.
  const gp_Pnt probe = EdgePointAt(t.edges.front(), 0.5);
  TopoDS_Face host;
  gp_Pln host_plane;
  gp_Dir host_normal;
  if (!FaceHolding(target_faces, boxes, probe, margin, budget, budget_out, host, host_plane, host_normal)) return false;
  if (originals.IsBound(host) && !host_plane.Position().Direct()) return false;
  if (!host_normal.IsParallel(t.normal, Precision::Angular())) return false;
  const Tag host_tag = ma.TagOf(original(host));
  const store::Face* host_record = host_tag ? s.Get<store::Face>(host_tag) : nullptr;
  if (!host_record || host_record->loops.empty()) return false;
  TargetEdgesNear near(s, ma, mb, t, out, *host_record, margin);
  for (const TopoDS_Face& face : target_faces) {
    if (boxes.Of(face).IsOut(t.box)) continue;
    TopTools_MapOfShape face_edges;
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
      if (!face_edges.Add(ex.Current())) continue;
      if (budget.Expired()) {
        budget_out = true;
        return false;
      }
      const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
      if (BRep_Tool::Degenerated(edge)) return false;
      Bnd_Box eb;
      BRepBndLib::Add(edge, eb, false);
      if (eb.IsOut(t.box)) continue;
      if (!near.Judge(edge, eb)) return false;
    }
  }
  near.Enclosed(*host_record, out.enclosed);
  // Among B-surfaces or B-curves, the splitter's import may give the edges of a loop moving to the
  // inner piece their fins in another order: such outlines go to the splitter.
  if (!out.enclosed.empty() && (!originals.IsEmpty() || t.b_curves)) return false;
  out.face = host_tag;
  out.tool_face = t.tag;
  out.flip = host_normal.Dot(t.normal) < 0.0;
  return out.face != 0 && s.Get<store::Face>(out.face) != nullptr;
}

}  // namespace kivu::pk::ops::imprinting
