// The first steps of the arrangement of plane faces: the input edges cut where they meet, the spans
// between the cuts with their ends merged into vertices, spans along one another taken once, the
// target faces nothing touches set aside, and every span judged by a point either side of it.
#include "pk/ops/PlanarArrangementSteps.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <IntTools_CommonPrt.hxx>
#include <IntTools_EdgeEdge.hxx>
#include <IntTools_SequenceOfCommonPrts.hxx>
#include <Standard_Failure.hxx>

namespace kivu::pk::ops::planar_sheet::arrangement {

// The input edges with their boxes, and the faces' boxes; false for an edge whose ends may be one
// vertex in the boolean.
bool Arranger::ReadInputs() {
  face_box_.assign(faces_.size(), Box());
  for (size_t f = 0; f < faces_.size(); ++f)
    for (size_t j = 0; j < faces_[f].edges.size(); ++j) {
      const Edge2& e = faces_[f].edges[j];
      if (!(e.length > ApartReach(e.tol, e.tol)))
        return Refuse("an edge of length %.3g at tolerance %.3g", e.length, e.tol);
      Input in;
      in.face = static_cast<int>(f);
      in.edge = static_cast<int>(j);
      in.e = &e;
      in.shape = faces_[f].shapes[j].TShape().get();
      in.box = BoxOf(e);
      face_box_[f].x0 = std::min(face_box_[f].x0, in.box.x0);
      face_box_[f].y0 = std::min(face_box_[f].y0, in.box.y0);
      face_box_[f].x1 = std::max(face_box_[f].x1, in.box.x1);
      face_box_[f].y1 = std::max(face_box_[f].y1, in.box.y1);
      ins_.push_back(in);
    }
  n_ = static_cast<int>(ins_.size());
  return n_ != 0;
}

// Every edge cut where it meets another, pairs found by their boxes swept along x (within the widest
// band of all): an end of either on the other where it lies within their reach (kSurelyOn), and
// where they cross.
bool Arranger::CutWhereEdgesMeet() {
  const int n = n_;
  cuts_.assign(n, {});
  for (int i = 0; i < n; ++i) cuts_[i] = {0.0, ins_[i].e->length};
  std::vector<int> by_x(n);
  std::iota(by_x.begin(), by_x.end(), 0);
  std::sort(by_x.begin(), by_x.end(), [&](int a, int b) { return ins_[a].box.x0 < ins_[b].box.x0; });
  // Pairs with a free curve, whose crossings OCCT's intersection of edges finds, are met after every
  // other pair and after the ends are judged against one another, which may refuse the arrangement
  // first at far less cost.
  std::vector<std::pair<int, int>> free_pairs;
  for (int ii = 0; ii < n; ++ii) {
    if (ii % 64 == 63 && expired_()) return false;
    const int i = by_x[ii];
    for (int kk = ii + 1; kk < n; ++kk) {
      const int k = by_x[kk];
      if (ins_[k].box.x0 > ins_[i].box.x1 + near_) break;
      if (!ins_[i].box.Meets(ins_[k].box, near_)) continue;
      if (!EndsOn(i, k)) return RefusePair("an end lies near an edge, neither on it nor apart", i, k);
      if (ins_[i].e->free || ins_[k].e->free) {
        free_pairs.push_back({i, k});
        continue;
      }
      if (!CrossingsOf(i, k)) return RefusePair("edges touch doubtfully", i, k);
    }
  }
  if (!free_pairs.empty() && (!EndsApart() || !MergeBeforeFree())) return false;
  for (size_t p = 0; p < free_pairs.size(); ++p) {
    if (p % 64 == 63 && expired_()) return false;
    const auto [i, k] = free_pairs[p];
    if (!MeetFree(i, k)) return RefusePair("a free curve meets an edge doubtfully", i, k);
  }
  return true;
}

// The pieces and their points as the cuts found so far give them, merged into vertices and then set
// aside: what refuses the arrangement there before the free curves' crossings are found refuses it
// at less cost (or where those crossings would have joined it up, refuses it the sooner, and the
// boolean decides).
bool Arranger::MergeBeforeFree() {
  const std::vector<std::vector<double>> cuts = cuts_;
  const bool merged = CutPieces() && MergePoints();
  cuts_ = cuts;
  pieces_.clear();
  points_.clear();
  point_vertex_.clear();
  first_point_.clear();
  vertex_of_.clear();
  out_.vertices.clear();
  nv0_ = 0;
  return merged;
}

// Whether the ends of the input edges are one another's or surely apart, two by two, as MergePoints
// judges them among every point of the arrangement: the ends are points of it whatever else cuts the
// edges.
bool Arranger::EndsApart() const {
  struct End {
    P2 at;
    double tol;
  };
  std::vector<End> ends;
  double widest = 0.0;
  for (const Input& in : ins_) {
    ends.push_back({in.e->a, in.e->tol_a});
    ends.push_back({in.e->b, in.e->tol_b});
    widest = std::max({widest, in.e->tol_a, in.e->tol_b});
  }
  std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) { return a.at.x < b.at.x; });
  const double reach_x = ApartReach(widest, widest);
  for (size_t a = 0; a < ends.size(); ++a)
    for (size_t b = a + 1; b < ends.size() && ends[b].at.x - ends[a].at.x <= reach_x; ++b) {
      const double d = Norm(ends[a].at - ends[b].at);
      if (!Within(d, OnReach(ends[a].tol, ends[b].tol)) && d <= ApartReach(ends[a].tol, ends[b].tol))
        return Refuse("ends %.3g apart at tolerances %.3g and %.3g, at (%.9g, %.9g)", d, ends[a].tol, ends[b].tol,
                      ends[a].at.x, ends[a].at.y);
    }
  return true;
}

// The ends of edges i and k on one another: an end within the reach of the other's end (their
// vertices' tolerances and the confusion distance) is that end, one within the reach of the other
// edge (the end's vertex's tolerance and the edge's own) cuts it, and one beyond both is apart;
// false for an end neither surely on nor surely apart.
bool Arranger::EndsOn(int i, int k) {
  const auto end_on = [&](P2 p, double tol_p, const Edge2& o, std::vector<double>& cuts) {
    for (int end = 0; end < 2; ++end) {
      const double d = Norm(p - (end == 0 ? o.a : o.b)), tol_end = end == 0 ? o.tol_a : o.tol_b;
      if (Within(d, OnReach(tol_p, tol_end))) return true;
      if (d <= ApartReach(tol_p, tol_end)) return false;
    }
    double s = 0.0, d = 0.0;
    Nearest(o, p, s, d);
    if (Within(d, OnReach(tol_p, o.tol_edge))) {
      cuts.push_back(s);
      return true;
    }
    return d > ApartReach(tol_p, o.tol_edge);
  };
  const Edge2 &e = *ins_[i].e, &g = *ins_[k].e;
  return end_on(e.a, e.tol_a, g, cuts_[k]) && end_on(e.b, e.tol_b, g, cuts_[k]) && end_on(g.a, g.tol_a, e, cuts_[i]) &&
         end_on(g.b, g.tol_b, e, cuts_[i]);
}

// Where the lines and arcs i and k cross, or touch, both edges cut there. A crossing beside an end of
// either is no crossing of the two: segments and arcs crossing at an angle come nearest one another
// at that end, whose meeting the other edge has been judged with the end's own reach; carriers that
// touch are judged by the looser of the two tolerances, as the boolean finds a stretch of them
// within the tolerances beyond it.
bool Arranger::CrossingsOf(int i, int k) {
  const Edge2 &e = *ins_[i].e, &g = *ins_[k].e;
  const double on = OnReach(e.least, g.least);
  const auto contact = [&](P2 x) {
    double se = 0.0, de = 0.0, sg = 0.0, dg = 0.0;
    Nearest(e, x, se, de);
    Nearest(g, x, sg, dg);
    if (Within(de, on) && Within(dg, on)) {
      cuts_[i].push_back(se);
      cuts_[k].push_back(sg);
    }
    return true;
  };
  const double tol = PairTolerance(e, g), near = std::max(tol, PairBand(e, g));
  if (!e.arc && !g.arc) {
    P2 x;
    return !LinesCross(e, g, x) || contact(x);
  }
  if (!e.arc) return LineCircleMeet(e, g, tol, near, true, contact);
  if (!g.arc) return LineCircleMeet(g, e, tol, near, true, contact);
  return CircleCircleMeet(e, g, tol, near, true, contact);
}

namespace {

// The point where the edges e and g cross, from x near it: Newton's steps on the two arc lengths
// until the edges' points agree to rounding; false when they do not come together, or the edges run
// too nearly one way there to place the crossing surely.
bool Crossing(const Edge2& e, const Edge2& g, P2 x, double tol, double& se, double& sg) {
  double d = 0.0;
  Nearest(e, x, se, d);
  Nearest(g, x, sg, d);
  const double scale = std::max({1.0, std::abs(x.x), std::abs(x.y)});
  for (int step = 0; step < 30; ++step) {
    const P2 gap = At(e, se) - At(g, sg);
    const P2 te = Tangent(e, se), tg = Tangent(g, sg);
    // gap + te dse - tg dsg = 0, by Cramer's rule.
    const P2 minus_tg = tg * -1.0, minus_gap = gap * -1.0;
    const double det = Cross(te, minus_tg);
    // Crossing at less than a thousandth of a radian: where they part is not sure.
    if (std::abs(det) < 1e-3) return false;
    if (Norm(gap) <= 1e-15 * scale) break;
    const double dse = Cross(minus_gap, minus_tg) / det, dsg = Cross(te, minus_gap) / det;
    se = std::clamp(se + dse, 0.0, e.length);
    sg = std::clamp(sg + dsg, 0.0, g.length);
  }
  return Norm(At(e, se) - At(g, sg)) <= 1e-3 * tol;
}

// A stretch of an edge: its chord, how far the edge strays from it, and how far its direction turns.
struct Stretch {
  P2 a, b;
  double deviation = 0.0, turn = 0.0;
};

// The edge in stretches: a free curve's between its samples, an arc's of a tenth of a radian each,
// a segment whole.
std::vector<Stretch> StretchesOf(const Edge2& g) {
  std::vector<Stretch> out;
  if (g.free) {
    const std::vector<FreeCurve2::Sample>& s = g.free->Samples();
    for (size_t k = 0; k + 1 < s.size(); ++k) out.push_back({s[k].p, s[k + 1].p, s[k].deviation, s[k].turn});
  } else if (g.arc) {
    const int n = std::max(1, static_cast<int>(std::ceil(std::abs(g.sweep) / 0.1)));
    const double turn = std::abs(g.sweep) / n;
    const double deviation = 1.01 * g.r * (1.0 - std::cos(0.5 * turn)) + 1e-12 * g.r;
    for (int k = 0; k < n; ++k) out.push_back({At(g, g.length * k / n), At(g, g.length * (k + 1) / n), deviation, turn});
  } else {
    out.push_back({g.a, g.b, 0.0, 0.0});
  }
  return out;
}

// The distance between the segments a b and c d.
double SegmentsApart(P2 a, P2 b, P2 c, P2 d) {
  const double d1 = Cross(b - a, c - a), d2 = Cross(b - a, d - a), d3 = Cross(d - c, a - c), d4 = Cross(d - c, b - c);
  if (((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0)) && ((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0)))
    return 0.0;
  const auto to = [](P2 p, P2 x, P2 y) {
    const P2 xy = y - x;
    const double l2 = Dot(xy, xy);
    const double t = l2 > 0.0 ? std::clamp(Dot(p - x, xy) / l2, 0.0, 1.0) : 0.0;
    return Norm(p - (x + xy * t));
  };
  return std::min({to(a, c, d), to(b, c, d), to(c, a, b), to(d, a, b)});
}

// Whether the edges surely meet nowhere but at ends they share: every two stretches apart by more
// than their deviations and the band, but stretches leaving a shared end in directions farther apart
// than their turns, which meet only there.
bool KeptApart(const Edge2& e, const Edge2& g, double tol, double near) {
  const std::vector<Stretch> se = StretchesOf(e), sg = StretchesOf(g);
  const P2 end_e[2] = {e.a, e.b}, end_g[2] = {g.a, g.b};
  const P2 leave_e[2] = {Tangent(e, 0.0), Tangent(e, e.length) * -1.0};
  const P2 leave_g[2] = {Tangent(g, 0.0), Tangent(g, g.length) * -1.0};
  for (const Stretch& x : se)
    for (const Stretch& y : sg) {
      if (SegmentsApart(x.a, x.b, y.a, y.b) > x.deviation + y.deviation + near) continue;
      bool shared_end = false;
      for (int i = 0; i < 2 && !shared_end; ++i)
        for (int k = 0; k < 2 && !shared_end; ++k) {
          if (Norm(end_e[i] - end_g[k]) > 2.0 * tol) continue;
          const bool x_at = Norm(x.a - end_e[i]) <= 2.0 * tol || Norm(x.b - end_e[i]) <= 2.0 * tol;
          const bool y_at = Norm(y.a - end_g[k]) <= 2.0 * tol || Norm(y.b - end_g[k]) <= 2.0 * tol;
          if (!x_at || !y_at) continue;
          const double angle = std::abs(std::atan2(Cross(leave_e[i], leave_g[k]), Dot(leave_e[i], leave_g[k])));
          shared_end = angle > x.turn + y.turn + 0.05;
        }
      if (!shared_end) return false;
    }
  return true;
}

}  // namespace

bool Arranger::RefusePair(const char* why, int i, int k) const {
  if (!ArrangementTrace()) return false;
  const Edge2 &e = *ins_[i].e, &g = *ins_[k].e;
  const auto kind = [](const Edge2& x) { return x.free ? "free" : x.arc ? "arc" : "line"; };
  const double off[4] = {Distance(g, e.a), Distance(g, e.b), Distance(e, g.a), Distance(e, g.b)};
  const double ends = std::min({Norm(e.a - g.a), Norm(e.a - g.b), Norm(e.b - g.a), Norm(e.b - g.b)});
  return Refuse(
      "%s: %s of length %.3g at tolerance %.3g and %s of length %.3g at tolerance %.3g; ends off the other "
      "%.3g %.3g %.3g %.3g, nearest ends %.3g apart, at (%.9g, %.9g)",
      why, kind(e), e.length, e.tol, kind(g), g.length, g.tol, off[0], off[1], off[2], off[3], ends, e.a.x, e.a.y);
}

// Where a free curve meets another edge (their ends on one another judged as for every edge): their
// crossings as OCCT's intersection of edges finds them, each placed on both edges; stretches
// they share, or meetings the intersection cannot place, are refused. Edges of
// one shape (faces of one body sharing it) lie along one another all through and meet at their ends.
bool Arranger::MeetFree(int i, int k) {
  const Edge2 &e = *ins_[i].e, &g = *ins_[k].e;
  const double tol = OnReach(e.least, g.least), near = ApartReach(e.tol, g.tol), band = PairBand(e, g);
  // Edges of one face meet only at the vertices they share (OCCT's boolean intersects no two edges
  // of one argument either).
  if (ins_[i].shape == ins_[k].shape || ins_[i].face == ins_[k].face || KeptApart(e, g, tol, near)) return true;
  const TopoDS_Edge& ei = TopoDS::Edge(faces_[ins_[i].face].shapes[ins_[i].edge]);
  const TopoDS_Edge& ek = TopoDS::Edge(faces_[ins_[k].face].shapes[ins_[k].edge]);
  try {
    IntTools_EdgeEdge ee(ei, ek);
    ee.Perform();
    if (!ee.IsDone()) return false;
    const IntTools_SequenceOfCommonPrts& parts = ee.CommonParts();
    const P2 ends[4] = {e.a, e.b, g.a, g.b};
    for (int c = 1; c <= parts.Length(); ++c) {
      const IntTools_CommonPrt& part = parts(c);
      if (part.Type() != TopAbs_VERTEX) return Refuse("a free curve runs along an edge");
      // The crossing from the point of a free curve the intersection found.
      const P2 x = e.free ? e.free->At(e.free->LengthAt(part.VertexParameter1()))
                          : g.free->At(g.free->LengthAt(part.VertexParameter2()));
      // Ends on the other edge are cut above, ends near it but not on it refused there; a crossing
      // beside an end apart from the other edge is a crossing of their own, placed as any other.
      bool at_end = false;
      for (int c_end = 0; c_end < 4; ++c_end)
        at_end = at_end || (Norm(x - ends[c_end]) <= band && Distance(c_end < 2 ? g : e, ends[c_end]) <= tol);
      if (at_end) continue;
      double se = 0.0, sg = 0.0;
      if (!Crossing(e, g, x, tol, se, sg)) return Refuse("a crossing of a free curve cannot be placed");
      cuts_[i].push_back(se);
      cuts_[k].push_back(sg);
    }
  } catch (const Standard_Failure&) {
    return false;
  }
  return true;
}

// The pieces between the cuts, and their ends as points, cuts within twice the edge's own tolerance
// one; pieces short against the tolerances are judged with the points they end at (MergePoints,
// JudgePieces).
bool Arranger::CutPieces() {
  first_point_.assign(n_, 0);
  for (int i = 0; i < n_; ++i) {
    const Edge2& e = *ins_[i].e;
    std::vector<double>& c = cuts_[i];
    std::sort(c.begin(), c.end());
    std::vector<double> at;
    for (double x : c) {
      x = std::clamp(x, 0.0, e.length);
      if (at.empty() || x - at.back() > 2.0 * e.tol) at.push_back(x);
    }
    if (at.back() != e.length) {
      if (at.size() < 2) return false;
      at.back() = e.length;
    }
    AddPiecesOf(i, at);
  }
  return true;
}

// The points of edge i at the arc lengths `at` (its start and end first and last), and its pieces
// between them.
void Arranger::AddPiecesOf(int i, const std::vector<double>& at) {
  const Edge2& e = *ins_[i].e;
  first_point_[i] = static_cast<int>(points_.size());
  for (size_t k = 0; k < at.size(); ++k) {
    ArrangedPoint p;
    const void* vertex = nullptr;
    const TopoDS_Edge& shape = TopoDS::Edge(faces_[ins_[i].face].shapes[ins_[i].edge]);
    p.least = p.tol = e.tol_edge;
    if (k == 0 || k + 1 == at.size()) {
      const TopoDS_Vertex v = k == 0 ? TopExp::FirstVertex(shape, true) : TopExp::LastVertex(shape, true);
      p.at = k == 0 ? e.a : e.b;
      p.face = ins_[i].face;
      p.edge = ins_[i].edge;
      p.end = k == 0 ? 0 : 1;
      vertex = v.TShape().get();
      p.least = p.tol = k == 0 ? e.tol_a : e.tol_b;
    } else {
      p.at = At(e, at[k]);
    }
    points_.push_back(p);
    point_vertex_.push_back(vertex);
  }
  for (size_t k = 0; k + 1 < at.size(); ++k) {
    Piece pc;
    pc.in = i;
    pc.from = at[k];
    pc.to = at[k + 1];
    pc.geom = Part(e, pc.from, pc.to);
    pc.v0 = first_point_[i] + static_cast<int>(k);
    pc.v1 = pc.v0 + 1;
    pc.on_first = static_cast<size_t>(ins_[i].face) < first_faces_;
    pieces_.push_back(pc);
  }
}

// Points within their reach of one another (kSurelyOn) are one vertex, as the boolean makes them;
// points farther apart but not surely beyond their reach cannot be told apart or together. A vertex
// stands at the first of its points that is an end of an input edge (else its first); points of it
// farther apart than rounding make it a vertex of its own, its tolerance grown to hold them all
// (MergedAlone judges what else it may reach). Every two points of a vertex lie within their reach
// of one another: a chain of points reaching farther is the boolean's to judge.
bool Arranger::MergePoints() {
  const int np = static_cast<int>(points_.size());
  std::vector<int> parent(np);
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<int> order(np);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return points_[a].at.x < points_[b].at.x; });
  double widest = 0.0;
  for (const ArrangedPoint& p : points_) widest = std::max(widest, p.tol);
  const double reach_x = ApartReach(widest, widest);
  for (int ii = 0; ii < np; ++ii)
    for (int kk = ii + 1; kk < np; ++kk) {
      const int a = order[ii], b = order[kk];
      if (points_[b].at.x - points_[a].at.x > reach_x) break;
      const double d = Norm(points_[a].at - points_[b].at);
      if (Within(d, OnReach(points_[a].least, points_[b].least))) {
        parent[Find(parent, a)] = Find(parent, b);
      } else if (d <= ApartReach(points_[a].tol, points_[b].tol)) {
        return Refuse("points %.3g apart at tolerances %.3g and %.3g, at (%.9g, %.9g)", d, points_[a].tol,
                      points_[b].tol, points_[a].at.x, points_[a].at.y);
      }
    }
  std::vector<int> rep_point;
  vertex_of_.assign(np, -1);
  for (int i = 0; i < np; ++i) {
    const int r = Find(parent, i);
    if (vertex_of_[r] < 0) {
      vertex_of_[r] = static_cast<int>(rep_point.size());
      rep_point.push_back(i);
    } else if (points_[rep_point[vertex_of_[r]]].face < 0 && points_[i].face >= 0) {
      rep_point[vertex_of_[r]] = i;
    }
  }
  for (int i = 0; i < np; ++i) vertex_of_[i] = vertex_of_[Find(parent, i)];
  const size_t nv = rep_point.size();
  std::vector<std::vector<int>> members(nv);
  for (int i = 0; i < np; ++i) members[vertex_of_[i]].push_back(i);
  std::vector<double> vertex_tol(nv, 0.0), least(nv, 1e300), grown(nv, 0.0), spread(nv, 0.0);
  std::vector<bool> apart(nv, false);
  for (size_t v = 0; v < nv; ++v) {
    const P2 at = points_[rep_point[v]].at;
    for (size_t x = 0; x < members[v].size(); ++x) {
      const ArrangedPoint& p = points_[members[v][x]];
      vertex_tol[v] = std::max(vertex_tol[v], p.tol);
      least[v] = std::min(least[v], p.least);
      const double off = Norm(p.at - at);
      grown[v] = std::max(grown[v], off + p.tol);
      spread[v] = std::max(spread[v], off);
      apart[v] = apart[v] || off > kOnePoint * p.least;
      for (size_t y = x + 1; y < members[v].size(); ++y) {
        const ArrangedPoint& q = points_[members[v][y]];
        if (!Within(Norm(p.at - q.at), OnReach(p.least, q.least)))
          return Refuse("points joined in a chain reaching beyond their tolerances, at (%.9g, %.9g)", at.x, at.y);
      }
    }
  }
  for (size_t v = 0; v < nv; ++v) {
    out_.vertices.push_back(points_[rep_point[v]]);
    ArrangedPoint& p = out_.vertices.back();
    p.tol = apart[v] ? grown[v] : vertex_tol[v];
    p.least = least[v];
    p.grown = apart[v];
  }
  nv0_ = static_cast<int>(out_.vertices.size());
  // Wherever the boolean stands a grown vertex among its points, and whatever tolerance it gives it
  // to hold them, it reaches no farther from the vertex's point than this.
  std::vector<double> farthest(nv, 0.0);
  for (size_t v = 0; v < nv; ++v) farthest[v] = 3.0 * spread[v] + vertex_tol[v];
  return MergedAlone(grown, farthest);
}

// Whether every vertex made of points apart is clear of what it does not hold: of every input edge
// none of whose points it holds (by the edge's own tolerance; its ends are vertices), and of every
// other vertex, beyond their reach with its tolerance
// grown as far as the boolean may grow it (`farthest`); a vertex a piece joins it to beyond their
// reach with its tolerance as grown here (`grown`).
bool Arranger::MergedAlone(const std::vector<double>& grown, const std::vector<double>& farthest) const {
  const int nv = static_cast<int>(out_.vertices.size());
  const int np = static_cast<int>(points_.size());
  // The vertices a piece joins to each grown vertex: the boolean keeps the edge between two vertices
  // unless their own tolerances reach one another, wherever it stands the grown one.
  std::vector<std::vector<int>> joined(nv);
  for (const Piece& pc : pieces_) {
    const int a = vertex_of_[pc.v0], b = vertex_of_[pc.v1];
    if (out_.vertices[a].grown) joined[a].push_back(b);
    if (out_.vertices[b].grown) joined[b].push_back(a);
  }
  for (int v = 0; v < nv; ++v) {
    const ArrangedPoint& p = out_.vertices[v];
    if (!p.grown) continue;
    for (int w = 0; w < nv; ++w) {
      if (w == v) continue;
      const ArrangedPoint& q = out_.vertices[w];
      const bool by_piece = std::find(joined[v].begin(), joined[v].end(), w) != joined[v].end();
      if (Norm(q.at - p.at) <= ApartReach(by_piece ? grown[v] : farthest[v], q.tol))
        return Refuse("a vertex grown to %.3g reaches another %.3g off at tolerance %.3g, at (%.9g, %.9g)",
                      grown[v], Norm(q.at - p.at), q.tol, p.at.x, p.at.y);
    }
    for (int i = 0; i < n_; ++i) {
      const double clear = ApartReach(farthest[v], ins_[i].e->tol_edge);
      if (!ins_[i].box.Holds(p.at, clear)) continue;
      const int to = i + 1 < n_ ? first_point_[i + 1] : np;
      bool through = false;
      for (int k = first_point_[i]; k < to && !through; ++k) through = vertex_of_[k] == v;
      if (!through && Distance(*ins_[i].e, p.at) <= clear)
        return Refuse("a vertex grown to %.3g (reaching %.3g) is %.3g off an edge of length %.3g at tolerance %.3g, "
                      "at (%.9g, %.9g)",
                      grown[v], farthest[v], Distance(*ins_[i].e, p.at), ins_[i].e->length, ins_[i].e->tol, p.at.x,
                      p.at.y);
    }
  }
  return true;
}

// Pieces along one another (the same two vertices, the same middle) are taken once.
bool Arranger::TakeAlongPiecesOnce() {
  const int np = static_cast<int>(points_.size());
  std::unordered_map<long long, std::vector<int>> by_ends;
  for (int p = 0; p < static_cast<int>(pieces_.size()); ++p) {
    Piece& pc = pieces_[p];
    pc.v0 = vertex_of_[pc.v0];
    pc.v1 = vertex_of_[pc.v1];
    if (pc.v0 == pc.v1 && !pc.geom.full) return Refuse("a piece whose ends are one vertex");
    pc.mid = At(pc.geom, 0.5 * pc.geom.length);
    const long long key = static_cast<long long>(std::min(pc.v0, pc.v1)) * np + std::max(pc.v0, pc.v1);
    std::vector<int>& same = by_ends[key];
    for (int q : same) {
      const double d = Norm(pieces_[q].mid - pc.mid);
      if (d <= kOnePoint * PairTolerance(pieces_[q].geom, pc.geom)) {
        if (pieces_[q].geom.arc != pc.geom.arc || (pieces_[q].geom.free == nullptr) != (pc.geom.free == nullptr))
          return Refuse("pieces of different kinds along one another");
        pc.rep = q;
        if (ins_[pieces_[q].in].shape != ins_[pc.in].shape) pieces_[q].alongside = true;
        pieces_[q].on_first = pieces_[q].on_first || pc.on_first;
        break;
      }
      if (d <= PairBand(pieces_[q].geom, pc.geom)) return Refuse("pieces between two vertices nearly along one another");
    }
    if (pc.rep >= 0) continue;
    same.push_back(p);
    pc.box = BoxOf(pc.geom);
    unique_.push_back(p);
  }
  return true;
}

// Whether target face t is untouched: no edge of it split or run along by an edge of another body,
// no vertex of it shared with another body, no edge of another inside it. False when that cannot be
// told surely.
bool Arranger::Untouched(size_t t, const std::vector<bool>& vertex_mixed, const std::vector<int>& pieces_of,
                         bool& untouched) const {
  untouched = true;
  std::unordered_set<const void*> own;
  for (const Piece& pc : pieces_) {
    if (ins_[pc.in].face != static_cast<int>(t)) continue;
    own.insert(ins_[pc.in].shape);
    const Piece& along = pc.rep >= 0 ? pieces_[pc.rep] : pc;
    untouched = untouched && pieces_of[pc.in] == 1 && !along.alongside && !vertex_mixed[pc.v0] &&
                !vertex_mixed[pc.v1];
  }
  for (size_t k = 0; k < unique_.size() && untouched; ++k) {
    const Piece& pc = pieces_[unique_[k]];
    if (own.count(ins_[pc.in].shape) || !face_box_[t].Holds(pc.mid, near_)) continue;
    bool sure = false;
    const bool in = Inside(faces_[t], pc.mid, sure);
    if (!sure) return false;
    if (in) untouched = false;
  }
  return true;
}

namespace {

// Whether p lies within the doubtful band of some edge of the face, each edge's by its own tolerance
// (a point of the edge's tolerance, at the nearest).
bool WithinBand(const Face2& f, P2 p) {
  for (const Edge2& e : f.edges)
    if (Distance(e, p) <= PairBand(e, e)) return true;
  return false;
}

}  // namespace

// Whether p, off every edge, lies inside one of the tools; false when that cannot be told surely.
bool Arranger::InsideSomeTool(P2 p, bool& in_tool) const {
  in_tool = false;
  for (size_t f = first_faces_; f < faces_.size() && !in_tool; ++f) {
    if (!face_box_[f].Holds(p, near_)) continue;
    if (WithinBand(faces_[f], p)) return false;
    bool sure = false;
    in_tool = Inside(faces_[f], p, sure);
    if (!sure) return false;
  }
  return true;
}

// A target face that nothing touches is left as it was by OCCT's boolean, and the merging of
// redundant topology after it takes no part of it: it is a face of the union as it is, and the
// union's other faces are what the faces cover beyond it.
bool Arranger::SetAsideUntouchedFaces() {
  const int np = static_cast<int>(points_.size());
  std::vector<const void*> vertex_shape(nv0_, nullptr);  // the one input vertex each vertex holds
  std::vector<bool> vertex_mixed(nv0_, false);
  for (int i = 0; i < np; ++i) {
    const int v = vertex_of_[i];
    if (!point_vertex_[i] || (vertex_shape[v] && vertex_shape[v] != point_vertex_[i])) vertex_mixed[v] = true;
    vertex_shape[v] = point_vertex_[i];
  }
  std::vector<int> pieces_of(n_, 0);
  for (const Piece& pc : pieces_) ++pieces_of[pc.in];
  fixed_.assign(faces_.size(), false);
  fixed_vertex_.assign(nv0_, false);
  for (size_t t = 0; t < first_faces_ && t < faces_.size(); ++t) {
    bool untouched = true;
    if (!Untouched(t, vertex_mixed, pieces_of, untouched)) return Refuse("whether a target face is touched");
    if (!untouched) continue;
    // Nothing touches it: in a subtraction it lies wholly inside a tool, and goes, or wholly outside
    // them, and stays. Its first vertex, off every other edge, tells which.
    if (subtract_) {
      bool in_tool = false;
      if (!InsideSomeTool(faces_[t].edges.front().a, in_tool)) return false;
      if (in_tool) continue;
    }
    fixed_[t] = true;
    for (const Piece& pc : pieces_)
      if (ins_[pc.in].face == static_cast<int>(t)) {
        fixed_vertex_[pc.v0] = fixed_vertex_[pc.v1] = true;
        fixed_edges_.insert(ins_[pc.in].shape);
      }
  }
  return true;
}

// Whether p lies in what the first faces cover beyond the faces left as they were and beyond the
// tools; first faces that overlap one another are not judged (`sure` false).
bool Arranger::InsideSubtraction(P2 p, bool& sure) const {
  int covered = 0;
  bool in_fixed = false;
  for (size_t f = 0; f < first_faces_; ++f) {
    if (!face_box_[f].Holds(p, near_)) continue;
    bool s = false;
    const bool in = Inside(faces_[f], p, s);
    if (!s || (in && ++covered > 1)) {
      sure = false;
      return false;
    }
    in_fixed = in_fixed || (in && fixed_[f]);
  }
  if (covered == 0 || in_fixed) return false;
  for (size_t f = first_faces_; f < faces_.size(); ++f) {
    if (!face_box_[f].Holds(p, near_)) continue;
    bool s = false;
    const bool in = Inside(faces_[f], p, s);
    if (!s) {
      sure = false;
      return false;
    }
    if (in) return false;
  }
  return true;
}

// Whether p lies in what the faces cover beyond the faces left as they were.
bool Arranger::InsideUnion(P2 p, bool& sure) const {
  bool covered = false;
  for (size_t f = 0; f < faces_.size(); ++f) {
    if (!face_box_[f].Holds(p, near_) || (covered && !fixed_[f])) continue;
    bool s = false;
    const bool in = Inside(faces_[f], p, s);
    if (!s) {
      sure = false;
      return false;
    }
    if (in && fixed_[f]) return false;
    covered = covered || in;
  }
  return covered;
}

// Whether p lies in the region the arrangement bounds; `sure` false when that cannot be told.
bool Arranger::InsideRegion(P2 p, bool& sure) const {
  sure = true;
  return subtract_ ? InsideSubtraction(p, sure) : InsideUnion(p, sure);
}

// Each piece judged by a point on either side of its middle, as far off it as half the distance from
// its middle to the nearest other piece: nothing lies between the middle and either point, and each
// lies clear of every edge, so that the faces' winding numbers about it are sure. A piece too short,
// or too near its neighbours, for such points takes its judgement from a neighbour (TakeFromNeighbours).
bool Arranger::JudgePieces() {
  std::vector<bool> judged(pieces_.size(), false);
  bool left = false;
  for (size_t k = 0; k < unique_.size(); ++k) {
    if (k % 64 == 63 && expired_()) return false;
    const int judgement = JudgePiece(k);
    if (judgement < 0) {
      const Piece& pc = pieces_[unique_[k]];
      return Refuse("a piece of length %.3g at tolerance %.3g at (%.9g, %.9g) cannot be judged", pc.geom.length,
                    pc.geom.tol, pc.mid.x, pc.mid.y);
    }
    judged[unique_[k]] = judgement > 0;
    left = left || judgement == 0;
  }
  return !left || TakeFromNeighbours(judged);
}

// The pieces left unjudged, each judged as a judged piece it shares a vertex with where only the two
// of them meet: the sides of the two are one on either side of the vertex (no other piece parts them
// there, and none crosses either), so the region's boundary runs on through the vertex from one to the
// other, or along neither. Pieces left with no such neighbour refuse the arrangement.
bool Arranger::TakeFromNeighbours(std::vector<bool> judged) {
  const int nv = static_cast<int>(out_.vertices.size());
  std::vector<std::vector<int>> at(nv);
  for (int u : unique_) {
    at[pieces_[u].v0].push_back(u);
    at[pieces_[u].v1].push_back(u);
  }
  size_t left = 0;
  for (int u : unique_) left += judged[u] ? 0 : 1;
  for (bool progress = true; left > 0 && progress;) {
    if (expired_()) return false;
    progress = false;
    for (int u : unique_) {
      if (judged[u]) continue;
      Piece& pc = pieces_[u];
      for (const int v : {pc.v0, pc.v1}) {
        if (at[v].size() != 2) continue;
        const int w = at[v][0] == u ? at[v][1] : at[v][0];
        if (w == u || !judged[w]) continue;
        const Piece& n = pieces_[w];
        pc.keep = n.keep;
        if (n.keep) {
          // Arriving at v along the neighbour, the boundary leaves it along this piece, and so on.
          const bool arrives = (n.forward ? n.v1 : n.v0) == v;
          pc.forward = arrives ? pc.v0 == v : pc.v1 == v;
          pc.inside = n.inside;
        }
        judged[u] = true;
        --left;
        progress = true;
        break;
      }
    }
  }
  if (left > 0) return Refuse("%zu pieces too near their neighbours to be judged", left);
  return true;
}

// Whether the k-th piece taken once bounds the region, and which way: 1 judged, 0 too near its
// neighbours for points beside it, -1 not surely judged.
int Arranger::JudgePiece(size_t k) {
  Piece& pc = pieces_[unique_[k]];
  const int u = unique_[k];
  const Edge2& g = pc.geom;
  double d = g.full ? 2.0 * g.r : std::min(Norm(pc.mid - g.a), Norm(pc.mid - g.b));
  if (g.arc) d = std::min(d, g.r);
  for (int w : unique_) {
    if (w == u || pieces_[w].box.DistanceTo(pc.mid) >= d) continue;
    d = std::min(d, Distance(pieces_[w].geom, pc.mid));
  }
  const double offset = 0.5 * d;
  const P2 t = Tangent(g, 0.5 * g.length), left{-t.y, t.x};
  // The points stand kClearOfPiece of the piece's tolerance off it, and clear of every other piece by
  // kClearOfOthers of that piece's own: a loose edge near a tight one takes no room from the points
  // of the tight one but its own.
  if (!(offset > kClearOfPiece * g.tol)) return 0;
  for (const double side : {1.0, -1.0}) {
    const P2 p = pc.mid + left * (side * offset);
    for (int w : unique_) {
      const double need = kClearOfOthers * pieces_[w].geom.tol;
      if (w == u || pieces_[w].box.DistanceTo(p) > need) continue;
      if (Distance(pieces_[w].geom, p) <= need) return 0;
    }
  }
  // A free piece may bend back towards the point either side of its middle: each must stand off the
  // piece as far as it was set off.
  if (g.free)
    for (const double side : {1.0, -1.0})
      if (Distance(g, pc.mid + left * (side * offset)) < 0.9 * offset) return 0;
  bool sure_left = false, sure_right = false;
  const bool in_left = InsideRegion(pc.mid + left * offset, sure_left);
  const bool in_right = InsideRegion(pc.mid - left * offset, sure_right);
  if (!sure_left || !sure_right) return -1;
  pc.keep = in_left != in_right;
  pc.forward = in_left;
  pc.inside = pc.mid + left * (in_left ? offset : -offset);
  return 1;
}

}  // namespace kivu::pk::ops::planar_sheet::arrangement
