// What the plans of one path and of two paths across a face share: the paths' edges and tolerance, the
// target's faces and its loops as uses, the checks that the paths lie in the host's plane and the
// host's loops are its wires, and the new edges, vertices and curves the pieces get, with the test that
// the splitter's merged vertices keep the target's as they were.
#include "pk/ops/ImprintPathSteps.h"

#include <algorithm>
#include <set>

// Helpers here turn a tool path, given as edge uses with store tags, into the ordered lists from
// which a face's pieces are built. Geometry is read from OCCT shapes looked up by tag in the shape
// maps, and topology from the store's records; nothing here writes to the store. The order of new
// edges comes from walking the kept loop and then the split-off one, and joining runs depends on
// that order. The yes-or-no checks answer false when a case is not certain.
KIVU_OCCT_HEADERS_BEGIN
#include <BOPTools_AlgoTools.hxx>
#include <BRepBndLib.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::imprinting {

void AddPathEdges(const bridge::ShapeMap& mb, const std::vector<EdgeUse>& path, std::vector<TopoDS_Edge>& edges,
                  Bnd_Box& box, double& tol) {
  // Edges are appended in path order, so for a single path starting from an empty list edges[k]
  // belongs to path[k], which the row checks rely on. The tolerance only grows, so the caller's
  // starting value acts as a floor.
  for (const EdgeUse& u : path) {
    const TopoDS_Edge& oe = mb.edges.at(u.edge)[0];
    edges.push_back(oe);
    // The false argument keeps any triangulation out of the box, so it comes from the exact
    // geometry.
    BRepBndLib::Add(oe, box, false);
    tol = std::max(tol, BRep_Tool::MaxTolerance(oe, TopAbs_VERTEX));
    tol = std::max(tol, BRep_Tool::Tolerance(oe));
  }
}

bool RowOnOneCurve(const std::vector<EdgeUse>& path, const std::vector<TopoDS_Edge>& edges, double tol) {
  const store::Session& s = store::TheSession();
  for (size_t k = 0; k + 1 < path.size(); ++k) {
    const Tag c0 = s.Get<store::Edge>(path[k].edge)->curve;
    const Tag c1 = s.Get<store::Edge>(path[k + 1].edge)->curve;
    // The test is deliberately loose, at 100 times the tolerance: a doubtful pair counts as being
    // on one curve.
    if (OnOneCurve(edges[k], edges[k + 1], c0 == c1, 100.0 * tol)) return true;
  }
  return false;
}

bool RowsSurelyJoined(const std::vector<EdgeUse>& path, const std::vector<TopoDS_Edge>& edges, double tol,
                      std::vector<bool>& joined_after) {
  const store::Session& s = store::TheSession();
  // The last entry stays false because no edge follows it, which also ends the final run in
  // JoinPathRuns.
  joined_after.assign(path.size(), false);
  for (size_t k = 0; k + 1 < path.size(); ++k) {
    const bool record = s.Get<store::Edge>(path[k].edge)->curve == s.Get<store::Edge>(path[k + 1].edge)->curve;
    if (!OnOneCurve(edges[k], edges[k + 1], record, 100.0 * tol)) continue;
    // Curves that coincide only loosely may or may not be joined: the splitter decides.
    if (!OnOneCurve(edges[k], edges[k + 1], record, kJoinedCurveTolerance, kJoinedCurveAngle)) return false;
    joined_after[k] = true;
  }
  return true;
}

// Needs new_edges and new_vertices already filled in import order, since that order picks each
// run's surviving edge. With joined_after {true, true, false, false}, edges 0 to 2 form one run
// and edge 3 is left alone.
void JoinPathRuns(const store::Session& s, const std::vector<bool>& joined_after, PathAcross& p) {
  const std::vector<EdgeUse>& path = p.path;
  auto start_of = [&](const EdgeUse& u) {
    const store::Edge* e = s.Get<store::Edge>(u.edge);
    return u.positive ? e->start : e->end;
  };
  auto end_of = [&](const EdgeUse& u) {
    const store::Edge* e = s.Get<store::Edge>(u.edge);
    return u.positive ? e->end : e->start;
  };
  for (size_t a = 0; a < path.size();) {
    size_t b = a;
    while (b + 1 < path.size() && joined_after[b]) ++b;
    if (b > a) {
      // The run's edge: the one the import meets first.
      size_t first = a;
      size_t at = p.new_edges.size();
      double tolerance = 0.0;
      for (size_t k = a; k <= b; ++k) {
        const size_t i = static_cast<size_t>(std::find(p.new_edges.begin(), p.new_edges.end(), path[k].edge) -
                                             p.new_edges.begin());
        // The smallest position in new_edges wins, not the first place along the path.
        if (i < at) {
          at = i;
          first = k;
        }
        tolerance = std::max(tolerance, s.Get<store::Edge>(path[k].edge)->tolerance);
      }
      const Tag keep = path[first].edge;
      PathAcross::Run run;
      // The run takes the surviving edge's own direction. If that edge is used against the path,
      // the run starts at the path end of edge b and ends at the path start of edge a.
      run.start = path[first].positive ? start_of(path[a]) : end_of(path[b]);
      run.end = path[first].positive ? end_of(path[b]) : start_of(path[a]);
      run.tolerance = tolerance;
      p.runs[keep] = run;
      for (size_t k = a; k <= b; ++k) {
        if (k != first) {
          p.joined_into[path[k].edge] = keep;
          std::erase(p.new_edges, path[k].edge);
        }
        // Only vertices between two edges of the run go; its two far ends stay.
        if (k < b) std::erase(p.new_vertices, end_of(path[k]));
      }
    }
    a = b + 1;
  }
}

std::vector<TopoDS_Face> TargetFaces(const TopoDS_Shape& target) {
  std::vector<TopoDS_Face> faces;
  TopTools_MapOfShape seen;
  // The map ignores orientation, so a face met twice is listed once, with the orientation it had
  // first.
  for (TopExp_Explorer fx(target, TopAbs_FACE); fx.More(); fx.Next())
    if (seen.Add(fx.Current())) faces.push_back(TopoDS::Face(fx.Current()));
  return faces;
}

std::vector<EdgeUse> LoopFinUses(const store::Session& s, Tag l) {
  std::vector<EdgeUse> uses;
  for (Tag fin : store::LoopFins(s, l)) {
    const store::Fin* f = s.Get<store::Fin>(fin);
    const store::Edge* e = f->edge ? s.Get<store::Edge>(f->edge) : nullptr;
    // One fin without an edge discards the uses gathered so far, so callers never get a partial
    // loop.
    if (!e) return std::vector<EdgeUse>{};
    EdgeUse u;
    u.edge = f->edge;
    u.positive = f->positive;
    u.from = f->positive ? e->start : e->end;
    u.to = f->positive ? e->end : e->start;
    uses.push_back(u);
  }
  return uses;
}

bool PathInPlane(const std::vector<TopoDS_Edge>& edges, const gp_Pln& plane, double tol) {
  for (const TopoDS_Edge& e : edges)
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0})
      if (plane.Distance(EdgePointAt(e, t)) > tol) return false;
  return true;
}

bool LoopsAreWires(const store::Session& s, const bridge::ShapeMap& ma, const TopoDS_Face& host, Tag face,
                   const store::Face& fr) {
  TagList wire_loops;
  for (TopoDS_Iterator wi(host, false, false); wi.More(); wi.Next()) {
    TopoDS_Iterator ei(wi.Value());
    if (!ei.More()) return false;
    const Tag e = ma.TagOf(ei.Value());
    const TagList fins = e ? store::EdgeFins(s, e) : TagList{};
    Tag l = 0;
    // The wire's first edge identifies its loop: among the edge's fins, the one whose loop belongs
    // to this face gives it.
    for (Tag fin : fins)
      if (s.Get<store::Loop>(s.Get<store::Fin>(fin)->loop)->face == face) l = s.Get<store::Fin>(fin)->loop;
    if (!l || std::find(wire_loops.begin(), wire_loops.end(), l) != wire_loops.end()) return false;
    wire_loops.push_back(l);
  }
  // The loops found are distinct, so equal counts make the match between wires and loops one to
  // one.
  return wire_loops.size() == fr.loops.size();
}

Bnd_Box WalkedBox(const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, const std::vector<EdgeUse>& walked,
                  double margin) {
  Bnd_Box box;
  // Tool and target edges are looked up in separate maps, so the path flag must be right for each
  // use.
  for (const EdgeUse& u : walked) BRepBndLib::Add((u.path ? mb : ma).edges.at(u.edge)[0], box, false);
  box.Enlarge(margin);
  return box;
}

void NewEdgesAndVertices(const store::Session& s, const std::vector<EdgeUse>& kept,
                         const std::vector<EdgeUse>& split_off, const std::set<Tag>& tool_ends,
                         std::vector<Tag>& new_edges, std::vector<Tag>& new_vertices) {
  for (const std::vector<EdgeUse>* c : {&kept, &split_off})
    for (const EdgeUse& u : *c) {
      if (!u.path) continue;
      if (std::find(new_edges.begin(), new_edges.end(), u.edge) == new_edges.end()) new_edges.push_back(u.edge);
      const store::Edge* er = s.Get<store::Edge>(u.edge);
      // Vertices are taken from the edge's start to its end, even where the loop uses it
      // backwards. A path edge appears in both loops, so the searches keep the second meeting from
      // adding it again.
      for (Tag w : {er->start, er->end})
        if (!tool_ends.count(w) && std::find(new_vertices.begin(), new_vertices.end(), w) == new_vertices.end())
          new_vertices.push_back(w);
    }
}

bool ImportedCurves(const store::Session& s, const bridge::ShapeMap& mb, const std::vector<Tag>& new_edges,
                    std::vector<bridge::RecordGeom>& curves) {
  // Curves are appended in step with new_edges, so a later removal by JoinPathRuns would break the
  // pairing. On false, the curves already appended remain.
  for (Tag e : new_edges) {
    const store::CurveEnt* ce = s.Get<store::CurveEnt>(s.Get<store::Edge>(e)->curve);
    bridge::RecordGeom rec;
    if (!ce || !ce->geom || !ce->geom->IsPositive() || !ImportedCurve(mb.edges.at(e)[0], rec)) return false;
    curves.push_back(rec);
  }
  return true;
}

bool MergedVertexKept(const store::Session& s, const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, Tag target_v,
                      Tag tool_v) {
  const TopoDS_Shape tv = ma.ShapeOf(target_v), pv = mb.ShapeOf(tool_v);
  if (tv.IsNull() || pv.IsNull() || tv.ShapeType() != TopAbs_VERTEX || pv.ShapeType() != TopAbs_VERTEX) return false;
  TopTools_ListOfShape both;
  both.Append(tv);
  both.Append(pv);
  TopoDS_Vertex merged;
  BOPTools_AlgoTools::MakeVertex(both, merged);
  if (merged.IsNull()) return false;
  const store::Vertex* vr = s.Get<store::Vertex>(target_v);
  const gp_Pnt m = BRep_Tool::Pnt(merged);
  if (geom::Distance(s.Get<store::PointEnt>(vr->point)->geom->Pvec(), geom::Vec3{m.X(), m.Y(), m.Z()}) > 1e-12)
    return false;
  // The limit is ten times the larger of the record's tolerance and the accurate one: a record at
  // 1e-5, if above that floor, allows a merged tolerance up to 1e-4.
  return !(BRep_Tool::Tolerance(merged) > 10.0 * std::max(vr->tolerance, bridge::kAccurateTolerance));
}

void StartAtFirstFin(const store::Session& s, Tag loop, std::vector<EdgeUse>& kept) {
  const store::Fin* first = s.Get<store::Fin>(s.Get<store::Loop>(loop)->first_fin);
  // Uses compare by edge and sense alone, so the zero vertices do not affect the search.
  const EdgeUse first_use{first->edge, first->positive, false, 0, 0};
  const auto f_at = std::find(kept.begin(), kept.end(), first_use);
  // Rotation keeps the cyclic order: A B C D with first fin C becomes C D A B. If the fin went to
  // the other piece, the loop stays as walked.
  if (f_at != kept.end()) std::rotate(kept.begin(), f_at, kept.end());
}

}  // namespace kivu::pk::ops::imprinting
