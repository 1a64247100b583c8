// Outlines imprinted directly inside one face: the face holding an outline, its normal and loop areas,
// and the loop of edges projected onto a plane sheet of one face that closes inside it.
#include "pk/ops/ImprintOutlineSteps.h"

#include <algorithm>
#include <cmath>
#include <optional>

KIVU_OCCT_HEADERS_BEGIN
#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepLib.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ElSLib.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Pln.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::imprinting {

// ---- Outlines inside one face, added directly ---------------------------------------------------
//
// A one-face sheet lying in the plane of the target, its outline wholly inside one target face and
// away from every edge of the target, splits that face into the part inside its outer loop (less the
// parts inside its inner loops) and the rest, and no edge of the target lies on it. The splitter
// gives exactly that; here the pieces are made in the store directly, from the sheet's own edges.
// Anything closer than the margin to an edge, on a curve other than a line, a circle or an ellipse
// (made directly, outlines with B-curve edges gave silhouette faces that OCCT's face unifier never
// finished merging with their coplanar neighbours), or not found wholly inside one face goes to the
// splitter; so does an outline with two edges in a row on one curve, or a closed edge: the splitter's
// new edges are joined there when they come back into the store (two half circles become one ring
// edge), and these would not be.
//
// Each new loop starts where the splitter's does: the splitter walks each loop of the outline from
// the first vertex of the first edge of that loop's wire in the sheet's OCCT face, and the loop it
// makes (on either side) begins with the edge that ends at that vertex.

// The points of an OCCT edge from its start to its end in the direction of `forward`.
gp_Pnt EdgePointAt(const TopoDS_Edge& edge, double fraction) {
  const BRepAdaptor_Curve c(edge);
  const double a = c.FirstParameter(), b = c.LastParameter();
  const double t = edge.Orientation() == TopAbs_REVERSED ? b - (b - a) * fraction : a + (b - a) * fraction;
  return c.Value(t);
}

// Twice the area of a face's loop (store fins in order) about the normal, from points along each
// edge: positive for a loop running anticlockwise about the normal.
bool LoopArea(const store::Session& s, const bridge::ShapeMap& map, Tag loop, const gp_Dir& normal, double& area) {
  std::vector<gp_Pnt> pts;
  for (Tag fin : store::LoopFins(s, loop)) {
    const store::Fin* f = s.Get<store::Fin>(fin);
    auto it = map.edges.find(f->edge);
    if (it == map.edges.end() || it->second.size() != 1) return false;
    for (int k = 0; k < 8; ++k) pts.push_back(EdgePointAt(it->second[0], f->positive ? k / 8.0 : 1.0 - k / 8.0));
  }
  if (pts.size() < 3) return false;
  gp_XYZ sum(0, 0, 0);
  for (size_t i = 0; i < pts.size(); ++i) sum += pts[i].XYZ() ^ pts[(i + 1) % pts.size()].XYZ();
  area = sum * normal.XYZ();
  return true;
}

// The normal of a planar OCCT face (the store face's normal, as the bridge orients its faces).
bool FaceNormal(const TopoDS_Face& face, gp_Pln& plane, gp_Dir& normal) {
  const opencascade::handle<Geom_Surface> surface = BRep_Tool::Surface(face);
  if (surface.IsNull()) return false;
  const GeomAdaptor_Surface adaptor(surface);
  if (adaptor.GetType() != GeomAbs_Plane) return false;
  plane = adaptor.Plane();
  normal = plane.Position().XDirection().Crossed(plane.Position().YDirection());
  if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
  return true;
}

// The one planar face of `faces` that holds `probe` inside it (more than `margin` from its loops), with
// its plane and normal. False when a face whose box holds the probe is not planar or has the probe on
// its boundary, when two faces hold it, when none does, or when the budget ran out (`budget_out` set).
//
// The answer does not depend on the order the faces are classified in, so those whose boxes hold the
// probe are classified from the fewest edges up: a sheet's face round many outlines, costly to
// classify, comes last, and often a smaller face has the probe on its boundary or inside it already
// and the answer is known before.
bool FaceHolding(const std::vector<TopoDS_Face>& faces, FaceBoxes& boxes, const gp_Pnt& probe, double margin,
                 OperationBudget& budget, bool& budget_out, TopoDS_Face& host, gp_Pln& host_plane,
                 gp_Dir& host_normal) {
  host.Nullify();
  struct Reached {
    const TopoDS_Face* face;
    gp_Pln plane;
    gp_Dir normal;
    int edges = 0;
  };
  std::vector<Reached> reached;
  for (const TopoDS_Face& face : faces) {
    if (budget.Expired()) {
      budget_out = true;
      return false;
    }
    if (boxes.Of(face).IsOut(probe)) continue;
    Reached r{&face, {}, {}, 0};
    if (!FaceNormal(face, r.plane, r.normal)) return false;
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) ++r.edges;
    reached.push_back(r);
  }
  std::stable_sort(reached.begin(), reached.end(), [](const Reached& a, const Reached& b) { return a.edges < b.edges; });
  for (const Reached& r : reached) {
    if (budget.Expired()) {
      budget_out = true;
      return false;
    }
    double u = 0.0, v = 0.0;
    ElSLib::Parameters(r.plane, probe, u, v);
    const TopAbs_State state = ClassifyNearLoops(*r.face, probe, margin, gp_Pnt2d(u, v), boxes);
    if (state == TopAbs_ON) return false;
    if (state != TopAbs_IN) continue;
    if (!host.IsNull()) return false;
    host = *r.face;
    host_plane = r.plane;
    host_normal = r.normal;
  }
  return !host.IsNull();
}

namespace {

// An edge of a loop with its sense: true where the loop runs along it.
using LoopUse = std::pair<size_t, bool>;

// The sheet's one face and that face's one wire; false where the sheet is not so.
bool OneFaceOneWire(const TopoDS_Shape& sheet, TopoDS_Face& face, TopoDS_Shape& wire) {
  TopoDS_Iterator fi(sheet);
  if (!fi.More() || fi.Value().ShapeType() != TopAbs_FACE) return false;
  face = TopoDS::Face(fi.Value());
  fi.Next();
  if (fi.More()) return false;
  TopoDS_Iterator wi(face);
  if (!wi.More() || wi.Value().ShapeType() != TopAbs_WIRE) return false;
  wire = wi.Value();
  wi.Next();
  return !wi.More();
}

// The edges' ends, two to an edge, each with its vertex and point, the tolerance raised to the
// edges'; false where an edge or vertex is not exact and forward.
bool EdgeEnds(const std::vector<TopoDS_Edge>& edges, std::vector<TopoDS_Vertex>& ends, std::vector<gp_Pnt>& at,
              double& tol) {
  const size_t n = edges.size();
  ends.assign(2 * n, TopoDS_Vertex());
  at.assign(2 * n, gp_Pnt());
  for (size_t i = 0; i < n; ++i) {
    const TopoDS_Edge& e = edges[i];
    if (e.Orientation() != TopAbs_FORWARD || BRep_Tool::Degenerated(e) ||
        BRep_Tool::Tolerance(e) > Precision::Confusion())
      return false;
    ends[2 * i] = TopExp::FirstVertex(e);
    ends[2 * i + 1] = TopExp::LastVertex(e);
    for (size_t k = 2 * i; k < 2 * i + 2; ++k) {
      if (ends[k].IsNull() || BRep_Tool::Tolerance(ends[k]) > Precision::Confusion()) return false;
      at[k] = BRep_Tool::Pnt(ends[k]);
    }
    tol = std::max(tol, BRep_Tool::Tolerance(e));
  }
  return true;
}

// Each end meets exactly one end of another edge (its partner), and no other end comes near.
bool EndPartners(const std::vector<TopoDS_Vertex>& ends, const std::vector<gp_Pnt>& at, double fuzzy, double margin,
                 std::vector<size_t>& partner) {
  partner.assign(ends.size(), 0);
  for (size_t k = 0; k < ends.size(); ++k) {
    int found = 0;
    for (size_t l = 0; l < ends.size(); ++l) {
      if (l == k) continue;
      const double d = at[k].Distance(at[l]);
      if (d <= BRep_Tool::Tolerance(ends[k]) + BRep_Tool::Tolerance(ends[l]) + fuzzy) {
        if (l / 2 == k / 2) return false;
        partner[k] = l;
        ++found;
      } else if (d <= margin) {
        return false;
      }
    }
    if (found != 1) return false;
  }
  return true;
}

// The loop from the first edge along it, each edge with its sense, turned to run anticlockwise about
// the normal from the first edge; false where the edges close no one loop round an area.
bool AnticlockwiseLoop(const std::vector<TopoDS_Edge>& edges, const std::vector<size_t>& partner,
                       const gp_Dir& normal, std::vector<LoopUse>& loop) {
  const size_t n = edges.size();
  loop = {{0, true}};
  for (size_t end = partner[1]; end / 2 != 0; end = partner[end ^ 1]) {
    loop.emplace_back(end / 2, end % 2 == 0);
    if (loop.size() > n) return false;
  }
  if (loop.size() != n) return false;
  // Which way it runs about the plane's normal.
  std::vector<gp_Pnt> pts;
  for (const auto& [i, along] : loop) {
    const BRepAdaptor_Curve c(edges[i]);
    const double a = c.FirstParameter(), b = c.LastParameter();
    for (int k = 0; k < 8; ++k) pts.push_back(c.Value(along ? a + (b - a) * k / 8.0 : b - (b - a) * k / 8.0));
  }
  gp_XYZ sum(0, 0, 0);
  for (size_t i = 0; i < pts.size(); ++i) sum += pts[i].XYZ() ^ pts[(i + 1) % pts.size()].XYZ();
  const double area = sum * normal.XYZ();
  if (!(std::fabs(area) > 0.0)) return false;
  if (area < 0.0) {
    std::vector<LoopUse> back{{0, false}};
    for (size_t k = n - 1; k > 0; --k) back.emplace_back(loop[k].first, !loop[k].second);
    loop = back;
  }
  return true;
}

// Whether the edges keep away from the face's edges (`sides`), and from each other but where they
// meet, and meet there only.
bool KeepApart(const std::vector<TopoDS_Edge>& edges, const std::vector<TopoDS_Edge>& sides,
               const std::vector<size_t>& partner, const std::vector<gp_Pnt>& at, double fuzzy, double margin) {
  const size_t n = edges.size();
  OperationBudget budget("projected loop inside a face");
  std::vector<Bnd_Box> boxes(n), side_boxes(sides.size());
  for (size_t i = 0; i < n; ++i) {
    BRepBndLib::Add(edges[i], boxes[i], false);
    boxes[i].Enlarge(margin);
  }
  for (size_t j = 0; j < sides.size(); ++j) BRepBndLib::Add(sides[j], side_boxes[j], false);
  std::vector<std::optional<bool>> hulls(n);
  std::vector<std::vector<HullPiece>> pieces(n);
  // The pairs that meet, in the order the checks below come to them, with their answers worked out
  // ahead where that is worth it.
  std::vector<MeetingPair> meeting;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      if (boxes[i].IsOut(boxes[j])) continue;
      MeetingPair pair{i, j, {}};
      for (size_t k = 2 * i; k < 2 * i + 2; ++k)
        if (partner[k] / 2 == j) pair.meets.push_back(at[k]);
      if (!pair.meets.empty()) meeting.push_back(std::move(pair));
    }
  const MeetingAnswers met = MeetOnlyAtAhead(edges, meeting, fuzzy, margin);
  std::size_t nextMeeting = 0;
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < sides.size(); ++j) {
      if (budget.Expired()) return false;
      if (!boxes[i].IsOut(side_boxes[j]) && !Apart(edges[i], sides[j], margin)) return false;
    }
    for (size_t j = i + 1; j < n; ++j) {
      if (budget.Expired()) return false;
      if (boxes[i].IsOut(boxes[j])) continue;
      std::vector<gp_Pnt> meets;
      for (size_t k = 2 * i; k < 2 * i + 2; ++k)
        if (partner[k] / 2 == j) meets.push_back(at[k]);
      // Edges that do not meet are measured only where the pole hulls of their pieces do not show
      // them apart.
      if (!meets.empty()) {
        const bool only = met.known[nextMeeting] ? met.only[nextMeeting] != 0
                                                  : MeetOnlyAt(edges[i], edges[j], meets, fuzzy, margin);
        ++nextMeeting;
        if (!only) return false;
        continue;
      }
      if (!hulls[i]) hulls[i] = HullPieces(edges[i], pieces[i]);
      if (!hulls[j]) hulls[j] = HullPieces(edges[j], pieces[j]);
      if (*hulls[i] && *hulls[j] && HullsApart(pieces[i], pieces[j], margin)) continue;
      if (!Apart(edges[i], edges[j], margin)) return false;
    }
  }
  return true;
}

// Copies of the edges on merged vertices, one to each pair of ends.
std::vector<TopoDS_Edge> EdgesOnMergedVertices(const std::vector<TopoDS_Edge>& edges,
                                               const std::vector<TopoDS_Vertex>& ends,
                                               const std::vector<size_t>& partner) {
  BRep_Builder bb;
  const size_t n = edges.size();
  std::vector<TopoDS_Vertex> merged(2 * n);
  for (size_t k = 0; k < 2 * n; ++k) {
    if (k > partner[k]) continue;
    TopTools_ListOfShape two;
    two.Append(ends[k]);
    two.Append(ends[partner[k]]);
    gp_Pnt centre;
    double radius = 0.0;
    BRepLib::BoundingVertex(two, centre, radius);
    bb.MakeVertex(merged[k], centre, radius);
    merged[partner[k]] = merged[k];
  }
  std::vector<TopoDS_Edge> copies(n);
  for (size_t i = 0; i < n; ++i) {
    double a = 0.0, b = 0.0;
    BRep_Tool::Range(edges[i], a, b);
    TopoDS_Edge e = edges[i];
    e.EmptyCopy();
    bb.Add(e, merged[2 * i].Oriented(TopAbs_FORWARD));
    bb.Add(e, merged[2 * i + 1].Oriented(TopAbs_REVERSED));
    bb.Range(e, a, b);
    copies[i] = e;
  }
  return copies;
}

// A wire along a loop (each edge with its sense, each starting where the one before ends): from the
// edge ending at the first edge's first vertex, each edge ending where the one listed before starts.
TopoDS_Wire WireAlong(const std::vector<LoopUse>& uses, const std::vector<TopoDS_Edge>& copies,
                      const std::vector<size_t>& partner, bool reversed) {
  const size_t n = copies.size();
  auto first_end = [&](const LoopUse& u) { return u.second != reversed ? 2 * u.first + 1 : 2 * u.first; };
  size_t m = 0;
  while (m < n && first_end(uses[m]) != 0 && first_end(uses[m]) != partner[0]) ++m;
  BRep_Builder bb;
  TopoDS_Wire w;
  bb.MakeWire(w);
  for (size_t k = 0; k < n; ++k) {
    const auto& [i, along] = uses[(m + n - k) % n];
    bb.Add(w, copies[i].Oriented(along ? TopAbs_FORWARD : TopAbs_REVERSED));
  }
  return w;
}

}  // namespace

// The splitter's result of imprinting `edges` on `sheet` (with `history` from the sheet's shapes), made
// directly when they close such a loop; false, both left as they were, when they do not.
bool LoopInsideSheetFace(const TopoDS_Shape& sheet, const std::vector<TopoDS_Edge>& edges, double fuzzy,
                         TopoDS_Shape& result, BRepTools_History& history) {
  if (sheet.ShapeType() != TopAbs_SHELL || edges.size() < 2 || !AllFacesOnPlanes(sheet)) return false;
  TopoDS_Face face;
  TopoDS_Shape wire;
  if (!OneFaceOneWire(sheet, face, wire)) return false;
  gp_Pln plane;
  gp_Dir normal;
  if (!FaceNormal(face, plane, normal)) return false;
  std::vector<TopoDS_Edge> sides;
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) sides.push_back(TopoDS::Edge(ex.Current()));
  double tol = BRep_Tool::Tolerance(face);
  for (const TopoDS_Edge& e : sides) tol = std::max(tol, BRep_Tool::Tolerance(e));
  std::vector<TopoDS_Vertex> ends;
  std::vector<gp_Pnt> at;
  if (!EdgeEnds(edges, ends, at, tol)) return false;
  tol = std::max(tol, Precision::Confusion());
  // Ten times as far as the splitter looks for contact between two shapes.
  const double margin = 10.0 * (2.0 * tol + fuzzy);
  std::vector<size_t> partner;
  std::vector<LoopUse> loop;
  if (!EndPartners(ends, at, fuzzy, margin, partner) || !AnticlockwiseLoop(edges, partner, normal, loop) ||
      !KeepApart(edges, sides, partner, at, fuzzy, margin))
    return false;
  const std::vector<TopoDS_Edge> copies = EdgesOnMergedVertices(edges, ends, partner);
  const bool reversed = face.Orientation() == TopAbs_REVERSED;
  std::vector<LoopUse> against;
  for (size_t k = edges.size(); k-- > 0;) against.emplace_back(loop[k].first, !loop[k].second);
  BRep_Builder bb;
  TopoDS_Wire outer;
  bb.MakeWire(outer);
  for (TopoDS_Iterator ei(wire); ei.More(); ei.Next()) bb.Add(outer, ei.Value());
  const TopoDS_Wire hole = WireAlong(against, copies, partner, reversed), inner = WireAlong(loop, copies, partner, reversed);
  TopoDS_Face kept = TopoDS::Face(face.EmptyCopied()), inside = TopoDS::Face(face.EmptyCopied());
  bb.Add(kept, outer);
  bb.Add(kept, hole);
  bb.Add(inside, inner);
  TopoDS_Shell shell;
  bb.MakeShell(shell);
  bb.Add(shell, kept);
  bb.Add(shell, inside);
  shell.Orientation(sheet.Orientation());
  history.AddModified(face, kept);
  history.AddModified(face, inside);
  result = shell;
  return true;
}

}  // namespace kivu::pk::ops::imprinting
