// The edges of a coplanar tool an imprint hands the splitter: those the target has already (the same
// segment or arc) left out, each repeated edge once, and rows of edges running along the target's.
#include "pk/ops/ImprintSteps.h"

#include <algorithm>
#include <cmath>
#include <map>

KIVU_OCCT_HEADERS_BEGIN
#include <BOPTools_AlgoTools.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <gp_Circ.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::imprinting {

namespace {

// A line segment, or an arc of a circle short of a whole turn, by its ends and its middle.
struct LineOrArc {
  bool circle = false;
  gp_Circ c;
  gp_Pnt a, b, middle;
};

// The edge as a line segment or an arc short of a whole turn; false for any other edge.
bool AsLineOrArc(const TopoDS_Edge& e, LineOrArc& p) {
  if (BRep_Tool::Degenerated(e) || BRep_Tool::IsClosed(e)) return false;
  const BRepAdaptor_Curve c(e);
  if (c.GetType() != GeomAbs_Line && c.GetType() != GeomAbs_Circle) return false;
  p.circle = c.GetType() == GeomAbs_Circle;
  if (p.circle) p.c = c.Circle();
  p.a = c.Value(c.FirstParameter());
  p.b = c.Value(c.LastParameter());
  p.middle = c.Value((c.FirstParameter() + c.LastParameter()) / 2.0);
  return p.a.Distance(p.b) > Precision::Confusion();
}

// Whether two such edges are one: between the same two points (within the modelling resolution), on
// the same line, or on the same circle through the same middle.
bool SameLineOrArc(const LineOrArc& x, const LineOrArc& y) {
  const double tol = Precision::Confusion();
  if (x.circle != y.circle) return false;
  if (!((x.a.Distance(y.a) < tol && x.b.Distance(y.b) < tol) || (x.a.Distance(y.b) < tol && x.b.Distance(y.a) < tol)))
    return false;
  if (!x.circle) return true;
  return x.c.Location().Distance(y.c.Location()) < tol && std::fabs(x.c.Radius() - y.c.Radius()) < tol &&
         x.c.Axis().Direction().IsParallel(y.c.Axis().Direction(), Precision::Angular()) &&
         x.middle.Distance(y.middle) < tol;
}

// The edge's B-curve, its range and its start when it is a B-curve without a location of its own;
// false for any other edge.
struct BCurveRun {
  opencascade::handle<Geom_BSplineCurve> curve;
  double first = 0.0, last = 0.0;
  gp_Pnt a;
};
bool AsBCurve(const TopoDS_Edge& e, BCurveRun& r) {
  if (BRep_Tool::Degenerated(e)) return false;
  TopLoc_Location loc;
  const opencascade::handle<Geom_Curve> curve = BRep_Tool::Curve(e, loc, r.first, r.last);
  r.curve = opencascade::handle<Geom_BSplineCurve>::DownCast(curve);
  if (r.curve.IsNull() || !loc.IsIdentity()) return false;
  r.a = r.curve->Value(r.first);
  return true;
}

// Whether two B-curve edges are one and the same curve over the same range: the same degree, knots,
// multiplicities, weights and poles, read exactly (outlines of neighbouring faces carry the projection
// of the edge between them twice, made alike), and the same tolerance. The splitter makes the two one
// edge, the first given, its tolerance grown by a part in 1e9 at most.
bool SameBCurve(const BCurveRun& x, const BCurveRun& y, double tx, double ty) {
  const Geom_BSplineCurve &a = *x.curve, &b = *y.curve;
  if (tx != ty || x.first != y.first || x.last != y.last || a.Degree() != b.Degree() || a.NbPoles() != b.NbPoles() ||
      a.NbKnots() != b.NbKnots() || a.IsRational() != b.IsRational() || a.IsPeriodic() != b.IsPeriodic())
    return false;
  for (int i = 1; i <= a.NbKnots(); ++i)
    if (a.Knot(i) != b.Knot(i) || a.Multiplicity(i) != b.Multiplicity(i)) return false;
  for (int i = 1; i <= a.NbPoles(); ++i) {
    const gp_Pnt &p = a.Pole(i), &q = b.Pole(i);
    if (p.X() != q.X() || p.Y() != q.Y() || p.Z() != q.Z() || a.Weight(i) != b.Weight(i)) return false;
  }
  return true;
}
}  // namespace

// The edges of `lying` less those the target has already: a segment of a line, or an arc of a circle
// short of a whole turn, that is one (SameLineOrArc) with an edge of the target. The splitter finds
// such an edge on the target's own and leaves that as it is, so that imprinting it again only costs
// the splitter the search.
std::vector<TopoDS_Edge> WithoutPresentEdges(EdgesOnce& target, const std::vector<TopoDS_Edge>& lying) {
  const double tol = Precision::Confusion();
  // Only a target edge whose ends both lie near the ends of the tool's lines and arcs can be one of
  // them: the ends are first read off the edge's curve, and the edge is looked at in full only then.
  Bnd_Box tool_ends;
  for (const TopoDS_Edge& e : lying) {
    LineOrArc p;
    if (!AsLineOrArc(e, p)) continue;
    tool_ends.Add(p.a);
    tool_ends.Add(p.b);
  }
  if (tool_ends.IsVoid()) return lying;
  tool_ends.Enlarge(2.0 * tol);
  auto may_be_present = [&](const TopoDS_Edge& e) {
    TopLoc_Location loc;
    double first = 0.0, last = 0.0;
    const opencascade::handle<Geom_Curve> curve = BRep_Tool::Curve(e, loc, first, last);
    if (curve.IsNull()) return true;
    const gp_Trsf& to = loc.Transformation();
    return !tool_ends.IsOut(curve->Value(first).Transformed(to)) && !tool_ends.IsOut(curve->Value(last).Transformed(to));
  };
  std::vector<LineOrArc> edges;
  for (const TopoDS_Edge& e : target()) {
    LineOrArc p;
    if (may_be_present(e) && AsLineOrArc(e, p)) edges.push_back(p);
  }
  std::vector<TopoDS_Edge> out;
  for (const TopoDS_Edge& e : lying) {
    LineOrArc p;
    if (!AsLineOrArc(e, p) ||
        std::none_of(edges.begin(), edges.end(), [&](const LineOrArc& t) { return SameLineOrArc(p, t); }))
      out.push_back(e);
  }
  return out;
}

// `edges` with each line segment or arc that is one (SameLineOrArc) with an edge before it left out,
// and each B-curve edge that is the same curve over the same range as one before it (SameBCurve);
// every other edge kept, in their order. Outlines of neighbouring faces share the edges between them.
std::vector<TopoDS_Edge> WithoutRepeats(const std::vector<TopoDS_Edge>& edges) {
  const double tol = Precision::Confusion();
  // The lines and arcs kept so far, by the lower of their ends' x: only those within the resolution
  // of an edge's can be one with it. The B-curves kept so far by their start's x: only those starting
  // at the same point can be the same.
  std::multimap<double, LineOrArc> known;
  std::multimap<double, std::pair<BCurveRun, double>> known_bcurves;
  std::vector<TopoDS_Edge> out;
  for (const TopoDS_Edge& e : edges) {
    LineOrArc p;
    if (!AsLineOrArc(e, p)) {
      BCurveRun r;
      if (AsBCurve(e, r)) {
        const double t = BRep_Tool::Tolerance(e);
        bool repeat = false;
        for (auto [it, end] = known_bcurves.equal_range(r.a.X()); it != end && !repeat; ++it)
          repeat = SameBCurve(r, it->second.first, t, it->second.second);
        if (repeat) continue;
        known_bcurves.emplace(r.a.X(), std::pair{r, t});
      }
      out.push_back(e);
      continue;
    }
    const double key = std::min(p.a.X(), p.b.X());
    bool repeat = false;
    for (auto it = known.lower_bound(key - tol); it != known.end() && it->first <= key + tol && !repeat; ++it)
      repeat = SameLineOrArc(p, it->second);
    if (repeat) continue;
    known.emplace(key, p);
    out.push_back(e);
  }
  return out;
}

// `lying` (tool edges lying in the target's faces) without the lines that run wholly along a row of
// the target's line edges end to end: from a vertex of the target to another, every edge of the row
// and the vertices between on the tool's line (within `kRowDistance`). The splitter finds each piece
// of such a line on the target's own edge and leaves that edge as it is, so that a tool outline
// along part of a face's boundary imprints as the rest of it, a path between two of the face's
// vertices. A line is kept where the splitter could change the row: the line's tolerance exceeds an
// edge's of the row, or the vertex the splitter merges at an end of it moves off the target's by
// more than 1e-12 or needs a much larger tolerance (the import would not keep the target's vertex).
// The same edges when none runs so.
std::vector<TopoDS_Edge> WithoutRowsAlongEdges(EdgesOnce& target, const std::vector<TopoDS_Edge>& lying) {
  constexpr double kRowDistance = 1e-9;
  struct Segment {
    TopoDS_Vertex va, vb;
    gp_Pnt a, b;
    double tolerance = 0.0;
  };
  auto segment = [](const TopoDS_Edge& e, Segment& out) {
    if (BRep_Tool::Degenerated(e) || BRep_Tool::IsClosed(e)) return false;
    const BRepAdaptor_Curve c(e);
    if (c.GetType() != GeomAbs_Line) return false;
    const double t0 = c.FirstParameter(), t1 = c.LastParameter();
    if (!std::isfinite(t0) || !std::isfinite(t1)) return false;
    TopExp::Vertices(e, out.va, out.vb);
    if (out.va.IsNull() || out.vb.IsNull() || out.va.IsSame(out.vb)) return false;
    out.a = BRep_Tool::Pnt(out.va);
    out.b = BRep_Tool::Pnt(out.vb);
    out.tolerance = BRep_Tool::Tolerance(e);
    // The vertices are the curve's ends.
    return out.a.Distance(c.Value(t0)) <= kRowDistance && out.b.Distance(c.Value(t1)) <= kRowDistance &&
           out.a.Distance(out.b) > Precision::Confusion();
  };
  // The tool's lines first: the target's edges are looked at only when both their vertices lie on
  // one of them.
  std::vector<Segment> tool_lines;
  for (const TopoDS_Edge& e : lying) {
    Segment g;
    if (segment(e, g)) tool_lines.push_back(g);
  }
  if (tool_lines.empty()) return lying;
  auto on_tool_line = [&](const gp_Pnt& x, const gp_Pnt& y) {
    for (const Segment& t : tool_lines) {
      const gp_Vec pq(t.a, t.b);
      const double len = pq.Magnitude();
      const gp_Vec d = pq / len;
      bool both = true;
      for (const gp_Pnt* z : {&x, &y}) {
        const gp_Vec pz(t.a, *z);
        const double u = pz.Dot(d);
        both = both && u >= -kRowDistance && u <= len + kRowDistance && pz.Crossed(d).Magnitude() <= kRowDistance;
      }
      if (both) return true;
    }
    return false;
  };
  std::vector<Segment> lines;
  for (const TopoDS_Edge& e : target()) {
    TopoDS_Vertex v0, v1;
    TopExp::Vertices(e, v0, v1);
    if (v0.IsNull() || v1.IsNull() || !on_tool_line(BRep_Tool::Pnt(v0), BRep_Tool::Pnt(v1))) continue;
    Segment g;
    if (segment(e, g)) lines.push_back(g);
  }
  if (lines.empty()) return lying;
  // The vertex the splitter makes of a target vertex and a tool vertex on it is taken as the target's.
  auto merges_into = [](const TopoDS_Vertex& target_v, const TopoDS_Vertex& tool_v) {
    TopTools_ListOfShape both;
    both.Append(target_v);
    both.Append(tool_v);
    TopoDS_Vertex merged;
    BOPTools_AlgoTools::MakeVertex(both, merged);
    return !merged.IsNull() && BRep_Tool::Pnt(merged).Distance(BRep_Tool::Pnt(target_v)) <= 1e-12 &&
           BRep_Tool::Tolerance(merged) <= 10.0 * std::max(BRep_Tool::Tolerance(target_v), bridge::kAccurateTolerance);
  };
  // Whether target line edges lead end to end along the tool line `t`, from its start to its end.
  auto row = [&](const Segment& t) {
    const gp_Vec pq(t.a, t.b);
    const double len = pq.Magnitude();
    const gp_Dir d(pq);
    auto off = [&](const gp_Pnt& x) { return gp_Vec(t.a, x).Crossed(gp_Vec(d)).Magnitude(); };
    gp_Pnt at = t.a;
    TopoDS_Vertex at_v;
    double reached = 0.0;
    for (size_t steps = 0; steps <= lines.size(); ++steps) {
      if (at.Distance(t.b) <= kRowDistance) return steps > 0 && merges_into(at_v, t.vb);
      bool moved = false;
      for (const Segment& g : lines)
        for (const auto& [near, far] : {std::pair{&g.va, &g.vb}, std::pair{&g.vb, &g.va}}) {
          const gp_Pnt pn = BRep_Tool::Pnt(*near), pf = BRep_Tool::Pnt(*far);
          if (moved || pn.Distance(at) > kRowDistance || off(pf) > kRowDistance) continue;
          const double u = gp_Vec(t.a, pf).Dot(gp_Vec(d));
          if (!(u > reached + Precision::Confusion()) || u > len + kRowDistance) continue;
          if (t.tolerance > g.tolerance) return false;
          if (steps == 0 && !merges_into(*near, t.va)) return false;
          at = pf;
          at_v = *far;
          reached = u;
          moved = true;
        }
      if (!moved) return false;
    }
    return false;
  };
  std::vector<TopoDS_Edge> out;
  for (const TopoDS_Edge& e : lying) {
    Segment g;
    if (!segment(e, g) || !row(g)) out.push_back(e);
  }
  return out;
}

}  // namespace kivu::pk::ops::imprinting
