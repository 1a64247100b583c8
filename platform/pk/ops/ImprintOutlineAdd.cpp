// An interior outline added to the store: its edges on their imported curves, the new loops and fins
// as OCCT's splitter would give them, and the face it cuts off.
#include "pk/ops/ImprintOutlineSteps.h"

#include <algorithm>
#include <map>
#include <set>

KIVU_OCCT_HEADERS_BEGIN
#include <BRep_Tool.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::imprinting {

// The curve record the import makes of an OCCT edge's curve (a line, circle or ellipse): false when
// the edge does not run along its curve's parameter or the record would depend on others.
bool ImportedCurve(const TopoDS_Edge& edge, bridge::RecordGeom& rec) {
  if (edge.Orientation() != TopAbs_FORWARD) return false;
  TopLoc_Location loc;
  double a = 0.0, b = 0.0;
  opencascade::handle<Geom_Curve> c = BRep_Tool::Curve(edge, loc, a, b);
  if (c.IsNull()) return false;
  if (!loc.IsIdentity()) {
    const gp_Trsf t = loc.Transformation();
    a = c->TransformedParameter(a, t);
    b = c->TransformedParameter(b, t);
    c = opencascade::handle<Geom_Curve>::DownCast(c->Transformed(t));
  }
  if (!bridge::CurveFromOcct(c, std::min(a, b), std::max(a, b), rec) || !rec.curve || !rec.depends_on.empty() ||
      !rec.curve->IsPositive())
    return false;
  if (rec.curve_map.scale == 1.0 && rec.curve_map.offset == 0.0) geom::AdoptOcctCurve(*rec.curve, c);
  return true;
}

// Puts the fins running along the edge first in its fin ring, the others after in their order.
void PositiveFinsFirst(store::Session& s, store::Builder& b, Tag edge) {
  TagList fins = store::EdgeFins(s, edge);
  std::stable_partition(fins.begin(), fins.end(), [&](Tag f) { return s.Get<store::Fin>(f)->positive; });
  b.SetEdgeFins(edge, fins);
}

// The host loop's fins that the kept loop no longer holds (the split-off piece has fins of its own on
// those edges): each leaves its edge's fin ring and the store.
void DropFinsLeftOut(store::Session& s, store::Builder& b, const std::map<std::pair<Tag, bool>, Tag>& fin_of,
                     const TagList& kept_fins) {
  std::set<Tag> moved;
  for (const auto& [use, fin] : fin_of)
    if (std::find(kept_fins.begin(), kept_fins.end(), fin) == kept_fins.end()) moved.insert(fin);
  for (Tag fin : moved) {
    const Tag e = s.Get<store::Fin>(fin)->edge;
    TagList ring = store::EdgeFins(s, e);
    std::erase(ring, fin);
    b.SetEdgeFins(e, ring);
    s.Erase(fin);
  }
}

// Splits the target face along copies of the tool face's loops (found by FindInteriorOutline): the
// target face keeps its tag and gets the outer loop as a new inner loop; a new face holds the
// outer loop with the inner ones; each inner loop bounds one more new face.
void AddInteriorOutline(Tag body, const bridge::ShapeMap& tool_map, const InteriorOutline& o, Added& added) {
  store::Session& s = store::TheSession();
  const TagList edges_before = BodyEdges(body), faces_before = BodyFaces(body);
  const store::Face host = *s.Get<store::Face>(o.face);
  store::Builder b(s, s.PartitionOf(body));
  std::vector<std::pair<Tag, Tag>> copies;
  std::vector<std::pair<Tag, Tag>> vertex_copies, edge_copies;
  auto vertex = [&](Tag v) -> Tag {
    for (const auto& [from, to] : vertex_copies)
      if (from == v) return to;
    const store::Vertex* vr = s.Get<store::Vertex>(v);
    const double tolerance = vr->tolerance;
    const Tag nv = b.Vertex(body, CopyGeometryInto(b, body, vr->point, copies));
    s.Mut<store::Vertex>(nv)->tolerance = tolerance;
    vertex_copies.emplace_back(v, nv);
    return nv;
  };
  // The tool's edges, for the runs of edges on one curve that become one edge.
  TagList tool_loops{o.outer}, tool_edges;
  tool_loops.insert(tool_loops.end(), o.inner.begin(), o.inner.end());
  for (Tag l : tool_loops)
    for (Tag fin : store::LoopFins(s, l)) tool_edges.push_back(s.Get<store::Fin>(fin)->edge);
  auto is_joined = [&](Tag v) { return v && std::find(o.joined.begin(), o.joined.end(), v) != o.joined.end(); };
  // The copy of a tool edge: of the run of edges it lies in, edges on one curve joined at their
  // vertices, as the splitter's result comes back into the store, from the run's start to its end.
  // The store keeps the curve and the direction of the run's edge met first, which is the one this
  // is first asked for (the new edges are made in the order the import meets them); `with_run` tells
  // for each edge of a run whether it runs the joined edge's way.
  std::map<Tag, bool> with_run;
  auto edge = [&](Tag e) -> Tag {
    for (const auto& [from, to] : edge_copies)
      if (from == e) return to;
    const store::Edge er = *s.Get<store::Edge>(e);
    TagList run{e};
    with_run[e] = true;
    Tag first = er.start, last = er.end;
    double tolerance = er.tolerance;
    auto extend = [&](Tag& end, bool forward) {
      while (is_joined(end)) {
        const auto next = std::find_if(tool_edges.begin(), tool_edges.end(), [&](Tag t) {
          const store::Edge* te = s.Get<store::Edge>(t);
          return std::find(run.begin(), run.end(), t) == run.end() && (te->start == end || te->end == end);
        });
        if (next == tool_edges.end()) break;
        const store::Edge* te = s.Get<store::Edge>(*next);
        run.push_back(*next);
        with_run[*next] = (te->start == end) == forward;
        tolerance = std::max(tolerance, te->tolerance);
        end = te->start == end ? te->end : te->start;
      }
    };
    extend(last, true);
    extend(first, false);
    // The vertices are made start first, as the import meets them (not in the unspecified order of
    // a call's arguments).
    const Tag v0 = er.start ? vertex(first) : 0;
    const Tag v1 = er.start ? vertex(last) : 0;
    // A tool edge of its own gets the curve record the import makes of its OCCT curve.
    Tag curve = 0;
    if (run.size() == 1) {
      const store::CurveEnt* ce = s.Get<store::CurveEnt>(er.curve);
      auto oe = tool_map.edges.find(e);
      bridge::RecordGeom rec;
      if (ce && ce->geom && ce->geom->IsPositive() && oe != tool_map.edges.end() && oe->second.size() == 1 &&
          ImportedCurve(oe->second[0], rec))
        curve = b.Curve(body, rec.cls, rec.curve);
    }
    if (!curve) curve = CopyGeometryInto(b, body, er.curve, copies);
    const Tag ne = b.Edge(body, v0, v1, curve);
    s.Mut<store::Edge>(ne)->tolerance = tolerance;
    for (Tag t : run) edge_copies.emplace_back(t, ne);
    return ne;
  };
  // The tool loop's edges in the order the copy of it walks them (see copy_loop).
  auto walked_uses = [&](Tag tool_loop, bool along) {
    const bool same = along != o.flip;
    std::vector<std::pair<Tag, bool>> uses;  // tool edge, sense along it
    for (Tag fin : store::LoopFins(s, tool_loop)) {
      const store::Fin* f = s.Get<store::Fin>(fin);
      uses.emplace_back(f->edge, same ? f->positive : !f->positive);
    }
    if (!same) std::reverse(uses.begin(), uses.end());
    const Tag start = o.StartOf(tool_loop);
    const auto first = std::find_if(uses.begin(), uses.end(), [&](const std::pair<Tag, bool>& u) {
      const store::Edge* e = s.Get<store::Edge>(u.first);
      return (u.second ? e->end : e->start) == start;
    });
    std::rotate(uses.begin(), first, uses.end());
    return uses;
  };
  // The import makes the vertices as it meets the edges of the splitter's loops (their start, then
  // their end), before the edges on one curve are joined: each vertex is made when the first edge
  // of the tool it bounds is met.
  auto make_vertices = [&](Tag tool_loop, bool along) {
    for (const auto& [e, positive] : walked_uses(tool_loop, along)) {
      const store::Edge* er = s.Get<store::Edge>(e);
      for (Tag v : {er->start, er->end})
        if (v && !is_joined(v)) vertex(v);
    }
  };
  // A loop of `face` along the tool loop (in the target face's sense when `along`), or against it,
  // starting with the fin that ends at the tool loop's start vertex.
  auto copy_loop = [&](Tag face, Tag tool_loop, bool along) {
    const std::vector<std::pair<Tag, bool>> uses = walked_uses(tool_loop, along);
    const Tag loop = b.Loop(face);
    // A run of edges joined into one takes one fin (the runs lie away from the loop's start).
    std::vector<std::pair<Tag, bool>> fins;
    for (const auto& [e, positive] : uses) {
      const Tag ne = edge(e);
      if (fins.empty() || fins.back().first != ne) fins.emplace_back(ne, with_run[e] ? positive : !positive);
    }
    // A run through the fin the loop starts with ends the list too: its fin stays first.
    if (fins.size() > 1 && fins.back().first == fins.front().first) fins.pop_back();
    for (const auto& [ne, positive] : fins) b.Fin(loop, ne, positive);
  };
  auto new_face = [&]() {
    const Tag f = b.Face(body, host.back_shell, host.front_shell, host.surface, host.positive);
    s.Mut<store::Face>(f)->tolerance = host.tolerance;
    return f;
  };
  make_vertices(o.outer, false);
  for (Tag l : o.inner) make_vertices(l, true);
  copy_loop(o.face, o.outer, false);
  const Tag inside = new_face();
  copy_loop(inside, o.outer, true);
  for (Tag l : o.inner) copy_loop(inside, l, true);
  // The host's loops inside the outline move to the inner piece, after its outer loop.
  for (Tag l : o.enclosed) {
    std::erase(s.Mut<store::Face>(o.face)->loops, l);
    s.Mut<store::Loop>(l)->face = inside;
    s.Mut<store::Face>(inside)->loops.push_back(l);
  }
  for (Tag l : o.inner) copy_loop(new_face(), l, false);
  // Each new edge's fin ring starts at its fin running along it.
  for (const auto& [from, to] : edge_copies) {
    PositiveFinsFirst(s, b, to);
  }
  NewEdgesAndFaces(body, edges_before, faces_before, added.edges, added.faces);
  for (const auto& [from, to] : vertex_copies) added.vertices.push_back(to);
  const std::set<Tag> old_faces(faces_before.begin(), faces_before.end());
  for (Tag f : added.faces)
    if (!old_faces.count(f)) added.pieces.push_back(f);
}

}  // namespace kivu::pk::ops::imprinting
