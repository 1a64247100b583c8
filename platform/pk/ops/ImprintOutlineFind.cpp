// The outline an imprint can add directly: tool edges that lie wholly inside one face of the target,
// away from its edges, joined into loops.
#include "pk/ops/ImprintSteps.h"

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
  // The normal of a stand-in is that of its B-surface; one whose plane runs the other way round
  // about it (its parameters would run against the face's loops) is not looked at.
  auto normal_of = [&](const TopoDS_Face& face, gp_Pln& plane, gp_Dir& normal) {
    return FaceNormal(face, plane, normal) && (!originals.IsBound(face) || plane.Position().Direct());
  };
  const store::Session& s = store::TheSession();
  const store::Body* tb = s.Get<store::Body>(b);
  if (!tb || tb->body_type != store::BodyType::Sheet || tb->faces.size() != 1) return false;
  TopoDS_Face tool_face;
  int n_tool_faces = 0;
  for (TopExp_Explorer fx(tool, TopAbs_FACE); fx.More(); fx.Next(), ++n_tool_faces) tool_face = TopoDS::Face(fx.Current());
  if (n_tool_faces != 1) return false;
  const Tag tf = mb.TagOf(original(tool_face));
  const store::Face* tfr = s.Get<store::Face>(tf);
  if (!tfr || tfr->loops.empty()) return false;
  gp_Pln tool_plane;
  gp_Dir tool_normal;
  if (!normal_of(tool_face, tool_plane, tool_normal)) return false;
  // Every edge of the tool: a line, a circle, an ellipse or a B-curve between two vertices, or a
  // circle as a ring edge that is a loop of its own, used once by the face; each vertex ends two edges.
  double tol = std::max(BRep_Tool::Tolerance(tool_face), Precision::Confusion());
  std::vector<TopoDS_Edge> tool_edges;
  std::vector<std::vector<TopoDS_Edge>> loop_edges;
  std::vector<std::vector<Tag>> loop_curves;
  std::map<Tag, int> vertex_ends;
  Bnd_Box tool_box;
  std::set<Tag> ring_loops;
  bool b_curves = false;
  for (Tag loop : tfr->loops) {
    loop_edges.emplace_back();
    loop_curves.emplace_back();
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
      b_curves = b_curves || c->cls == PK_CLASS_bcurve;
      if (ring) {
        if (c->cls != PK_CLASS_circle) return false;
        ring_loops.insert(loop);
      } else {
        ++vertex_ends[e->start];
        ++vertex_ends[e->end];
      }
      auto it = mb.edges.find(f->edge);
      if (it == mb.edges.end() || it->second.size() != 1) return false;
      const TopoDS_Edge& oe = it->second[0];
      tol = std::max(tol, BRep_Tool::Tolerance(oe));
      for (TopExp_Explorer vx(oe, TopAbs_VERTEX); vx.More(); vx.Next())
        tol = std::max(tol, BRep_Tool::Tolerance(TopoDS::Vertex(vx.Current())));
      BRepBndLib::Add(oe, tool_box, false);
      tool_edges.push_back(oe);
      loop_edges.back().push_back(oe);
      loop_curves.back().push_back(e->curve);
    }
  }
  for (const auto& [v, ends] : vertex_ends)
    if (ends != 2) return false;
  const double join_tol = 100.0 * tol;
  std::vector<TopoDS_Face> target_faces;
  {
    TopTools_MapOfShape seen;
    for (TopExp_Explorer fx(target, TopAbs_FACE); fx.More(); fx.Next())
      if (seen.Add(fx.Current())) target_faces.push_back(TopoDS::Face(fx.Current()));
  }
  for (const TopoDS_Face& face : target_faces) tol = std::max(tol, BRep_Tool::Tolerance(face));
  // Closer than this to an edge of the target, the splitter or the lying test might see contact.
  const double margin = 100.0 * tol;
  tool_box.Enlarge(margin);
  // A vertex of the target's edges within the margin of a vertex of the tool puts such an edge that
  // close to the outline, which then does not lie away from the target's edges (the search for the
  // host face would find so only later): the outlines that share corners or edges with outlines
  // imprinted before, most of those a projection sheet takes, are told at once, before the tool's
  // loops are looked at.
  {
    std::vector<gp_Pnt> corners;
    for (const TopoDS_Edge& e : tool_edges)
      for (TopExp_Explorer vx(e, TopAbs_VERTEX); vx.More(); vx.Next()) corners.push_back(BRep_Tool::Pnt(TopoDS::Vertex(vx.Current())));
    TopTools_MapOfShape seen_vertices;
    for (const TopoDS_Face& face : target_faces)
      for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next())
        for (TopExp_Explorer vx(ex.Current(), TopAbs_VERTEX); vx.More(); vx.Next()) {
          if (!seen_vertices.Add(vx.Current())) continue;
          const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(vx.Current()));
          if (tool_box.IsOut(p)) continue;
          for (const gp_Pnt& q : corners)
            if (p.Distance(q) < margin) return false;
        }
  }
  // Where the splitter starts each loop: the first vertex of the first edge of its wire.
  for (TopoDS_Iterator wi(tool_face); wi.More(); wi.Next()) {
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
    if (!ff || s.Get<store::Loop>(ff->loop)->face != tf || out.HasStart(ff->loop)) return false;
    out.starts.emplace_back(ff->loop, first_vertex);
  }
  if (out.starts.size() != tfr->loops.size()) return false;
  // Edges next to each other on one curve come back from the splitter as one edge where their
  // vertex bounds nothing else. They are joined here the same way, at the vertex the loop starts at
  // too: the loop then starts with the joined edge's fin, as the splitter's does. Curves that
  // coincide only loosely, and a loop wholly on one curve (which would close into a ring), go to the
  // splitter.
  for (size_t l = 0; l < loop_edges.size(); ++l) {
    if (ring_loops.count(tfr->loops[l])) continue;
    const std::vector<TopoDS_Edge>& edges = loop_edges[l];
    const std::vector<Tag>& curves = loop_curves[l];
    const TagList fins = store::LoopFins(s, tfr->loops[l]);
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
  // The outer loop runs anticlockwise about the face's normal, the inner ones clockwise.
  for (Tag loop : tfr->loops) {
    double area = 0.0;
    if (!LoopArea(s, mb, loop, tool_normal, area) || area == 0.0) return false;
    if (area > 0.0) {
      if (out.outer) return false;
      out.outer = loop;
    } else {
      out.inner.push_back(loop);
    }
  }
  if (!out.outer) return false;

  OperationBudget budget("imprint outline inside a face");
  // The target face that holds a point of the tool's outline inside it.
  const gp_Pnt probe = EdgePointAt(tool_edges.front(), 0.5);
  TopoDS_Face host;
  gp_Pln host_plane;
  gp_Dir host_normal;
  if (!FaceHolding(target_faces, boxes, probe, margin, budget, budget_out, host, host_plane, host_normal)) return false;
  if (originals.IsBound(host) && !host_plane.Position().Direct()) return false;
  if (!host_normal.IsParallel(tool_normal, Precision::Angular())) return false;
  // No edge of any target face comes within the margin of the tool's edges, and each edge of the
  // target near the tool lies outside the tool's outer loop, or on an inner loop of the host face
  // that lies inside it (such a loop moves to the inner piece), or on another face, which then lies
  // inside such a loop. An outline with holes of its own takes no loop of the target inside it: the
  // splitter orders the inner loops of the piece its own way there, and a loop of the target inside
  // one of the outline's holes would go to the piece that hole bounds.
  BRep_Builder bb;
  std::vector<Bnd_Box> tool_edge_boxes;
  for (const TopoDS_Edge& e : tool_edges) {
    Bnd_Box box;
    BRepBndLib::Add(e, box, false);
    box.Enlarge(2.0 * margin);
    tool_edge_boxes.push_back(box);
  }
  // The pieces of the tool's edges' curves with their pole boxes, made when first wanted.
  std::vector<std::optional<bool>> tool_hulls(tool_edges.size());
  std::vector<std::vector<HullPiece>> tool_pieces(tool_edges.size());
  // The classifier that places the target's edges near the tool against its outline, built when the
  // first such edge comes: an outline away from all the target's edges needs none. With holes in the
  // outline, an edge outside the tool's face may still lie in a hole, inside the outer loop: there
  // the outer loop alone decides (the tool's face with that wire only).
  std::unique_ptr<BRepTopAdaptor_FClass2d> outline_class;
  auto outline_state = [&](const gp_Pnt2d& uv) {
    if (!outline_class) {
      TopoDS_Face outline = tool_face;
      if (!out.inner.empty()) {
        outline = TopoDS::Face(tool_face.EmptyCopied());
        for (TopoDS_Iterator wi(tool_face, false, false); wi.More(); wi.Next()) {
          TopoDS_Iterator ei(wi.Value());
          const Tag first_edge = ei.More() ? mb.TagOf(ei.Value()) : 0;
          const TagList fins = first_edge ? store::EdgeFins(s, first_edge) : TagList{};
          if (!fins.empty() && s.Get<store::Fin>(fins.front())->loop == out.outer) bb.Add(outline, wi.Value());
        }
      }
      outline_class = std::make_unique<BRepTopAdaptor_FClass2d>(outline, margin);
    }
    return outline_class->Perform(uv);
  };
  const Tag host_tag = ma.TagOf(original(host));
  const store::Face* host_record = host_tag ? s.Get<store::Face>(host_tag) : nullptr;
  if (!host_record || host_record->loops.empty()) return false;
  // The host's loop of each of its edges (0 for its outer loop), and what was found of each inner loop.
  std::map<Tag, Tag> host_loop_of;
  for (size_t l = 0; l < host_record->loops.size(); ++l)
    for (Tag fin : store::LoopFins(s, host_record->loops[l]))
      host_loop_of[s.Get<store::Fin>(fin)->edge] = l == 0 ? 0 : host_record->loops[l];
  std::map<Tag, int> host_loop_state;  // 1 inside the outline, 2 outside
  auto host_loop_seen = [&](Tag loop, int state) {
    int& st = host_loop_state[loop];
    if (st && st != state) return false;
    st = state;
    return true;
  };
  for (const TopoDS_Face& face : target_faces) {
    if (boxes.Of(face).IsOut(tool_box)) continue;
    TopTools_MapOfShape face_edges;
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
      if (!face_edges.Add(ex.Current())) continue;
      if (budget.Expired()) { budget_out = true; return false; }
      const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
      if (BRep_Tool::Degenerated(edge)) return false;
      Bnd_Box eb;
      BRepBndLib::Add(edge, eb, false);
      if (eb.IsOut(tool_box)) continue;
      // Only the tool's edges whose boxes come within twice the margin of the edge's can come within
      // the margin of it; of those, the ones whose pieces' pole boxes part from the edge's by more
      // than the margin surely stay farther. The distance to the rest alone decides (between
      // B-curves it is dear).
      TopoDS_Compound near_edges;
      bb.MakeCompound(near_edges);
      bool any_near = false;
      std::optional<bool> edge_hulls;
      std::vector<HullPiece> edge_pieces;
      for (size_t k = 0; k < tool_edges.size(); ++k) {
        if (tool_edge_boxes[k].IsOut(eb)) continue;
        if (!edge_hulls) edge_hulls = HullPieces(edge, edge_pieces);
        if (!tool_hulls[k]) tool_hulls[k] = HullPieces(tool_edges[k], tool_pieces[k]);
        if (*edge_hulls && *tool_hulls[k] && HullsApart(tool_pieces[k], edge_pieces, margin)) continue;
        bb.Add(near_edges, tool_edges[k]);
        any_near = true;
      }
      if (any_near) {
        BRepExtrema_DistShapeShape dist(near_edges, edge);
        if (!dist.IsDone() || !(dist.Value() > margin)) return false;
      }
      double u = 0.0, v = 0.0;
      ElSLib::Parameters(tool_plane, EdgePointAt(edge, 0.0), u, v);
      const TopAbs_State state = outline_state(gp_Pnt2d(u, v));
      const Tag edge_tag = ma.TagOf(edge);
      const auto in_host = host_loop_of.find(edge_tag);
      if (state == TopAbs_OUT) {
        if (in_host != host_loop_of.end() && in_host->second && !host_loop_seen(in_host->second, 2)) return false;
        continue;
      }
      if (state != TopAbs_IN || !out.inner.empty() || !edge_tag) return false;
      if (in_host != host_loop_of.end()) {
        if (!in_host->second || !host_loop_seen(in_host->second, 1)) return false;
      }
    }
  }
  for (Tag loop : host_record->loops)
    if (host_loop_state.count(loop) && host_loop_state[loop] == 1) out.enclosed.push_back(loop);
  // Among B-surfaces or B-curves, the splitter's import may give the edges of a loop moving to the
  // inner piece their fins in another order: such outlines go to the splitter.
  if (!out.enclosed.empty() && (!originals.IsEmpty() || b_curves)) return false;
  out.face = host_tag;
  out.tool_face = tf;
  out.flip = host_normal.Dot(tool_normal) < 0.0;
  return out.face != 0 && s.Get<store::Face>(out.face) != nullptr;
}

}  // namespace kivu::pk::ops::imprinting
