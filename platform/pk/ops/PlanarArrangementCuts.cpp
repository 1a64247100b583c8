// The first steps of the arrangement of plane faces: the input edges cut where they meet, the spans
// between the cuts with their ends merged into vertices, spans along one another taken once, the
// target faces nothing touches set aside, and every span judged by a point either side of it.
#include "pk/ops/PlanarArrangementSteps.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <IntTools_CommonPrt.hxx>
#include <IntTools_EdgeEdge.hxx>
#include <IntTools_SequenceOfCommonPrts.hxx>
#include <Standard_Failure.hxx>

namespace kivu::pk::ops::planar_sheet::arrangement {

// The input edges with their boxes, and the faces' boxes; false for an edge too short to judge by its
// own tolerance.
bool Arranger::ReadInputs() {
  face_box_.assign(faces_.size(), Box());
  for (size_t f = 0; f < faces_.size(); ++f)
    for (size_t j = 0; j < faces_[f].edges.size(); ++j) {
      const Edge2& e = faces_[f].edges[j];
      if (!(e.length > PairBand(e, e))) return false;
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
// band of all) and judged by the looser of their tolerances.
bool Arranger::CutWhereEdgesMeet() {
  const int n = n_;
  cuts_.assign(n, {});
  for (int i = 0; i < n; ++i) cuts_[i] = {0.0, ins_[i].e->length};
  std::vector<int> by_x(n);
  std::iota(by_x.begin(), by_x.end(), 0);
  std::sort(by_x.begin(), by_x.end(), [&](int a, int b) { return ins_[a].box.x0 < ins_[b].box.x0; });
  for (int ii = 0; ii < n; ++ii) {
    if (ii % 64 == 63 && expired_()) return false;
    const int i = by_x[ii];
    for (int kk = ii + 1; kk < n; ++kk) {
      const int k = by_x[kk];
      if (ins_[k].box.x0 > ins_[i].box.x1 + near_) break;
      if (!ins_[i].box.Meets(ins_[k].box, near_)) continue;
      if (ins_[i].e->free || ins_[k].e->free) {
        if (!MeetFree(i, k)) return false;
        continue;
      }
      const Judge pair(PairTolerance(*ins_[i].e, *ins_[k].e), PairBand(*ins_[i].e, *ins_[k].e));
      if (!pair.Cuts(*ins_[i].e, *ins_[k].e, cuts_[i]) || !pair.Cuts(*ins_[k].e, *ins_[i].e, cuts_[k]))
        return false;
    }
  }
  return true;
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

// Where a free curve meets another edge: the ends of either on the other as for every edge, and
// their crossings as OCCT's intersection of edges finds them, each placed on both edges; stretches
// they share, crossings near an end, or meetings the intersection cannot place are refused. Edges of
// one shape (faces of one body sharing it) lie along one another all through and meet at their ends.
bool Arranger::MeetFree(int i, int k) {
  const Edge2 &e = *ins_[i].e, &g = *ins_[k].e;
  const Judge pair(PairTolerance(e, g), PairBand(e, g));
  const double tol = pair.Tol(), near = pair.Near();
  if (!pair.EndsMeet(e, g, cuts_[i]) || !pair.EndsMeet(g, e, cuts_[k])) return false;
  if (ins_[i].shape == ins_[k].shape || KeptApart(e, g, tol, near)) return true;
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
      if (part.Type() != TopAbs_VERTEX) return false;
      // The crossing from the point of a free curve the intersection found.
      const P2 x = e.free ? e.free->At(e.free->LengthAt(part.VertexParameter1()))
                          : g.free->At(g.free->LengthAt(part.VertexParameter2()));
      bool at_end = false;
      for (const P2 end : ends) at_end = at_end || Norm(x - end) <= near;
      // Ends on the other edge are cut above; ends near it but not on it refused there.
      if (at_end) continue;
      double se = 0.0, sg = 0.0;
      if (!Crossing(e, g, x, tol, se, sg)) return false;
      cuts_[i].push_back(se);
      cuts_[k].push_back(sg);
    }
  } catch (const Standard_Failure&) {
    return false;
  }
  return true;
}

// The pieces between the cuts, and their ends as points, by the edge's own tolerance; false for a
// piece too short to judge.
bool Arranger::CutPieces() {
  first_point_.assign(n_, 0);
  for (int i = 0; i < n_; ++i) {
    const Edge2& e = *ins_[i].e;
    std::vector<double>& c = cuts_[i];
    std::sort(c.begin(), c.end());
    std::vector<double> at;
    for (double x : c) {
      x = std::clamp(x, 0.0, e.length);
      if (at.empty() || x - at.back() > 2.0 * e.tol) {
        if (!at.empty() && x - at.back() <= PairBand(e, e)) return false;  // a piece too short to judge
        at.push_back(x);
      }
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
    if (k == 0) {
      p = {e.a, ins_[i].face, ins_[i].edge, 0};
      vertex = TopExp::FirstVertex(shape, true).TShape().get();
    } else if (k + 1 == at.size()) {
      p = {e.b, ins_[i].face, ins_[i].edge, 1};
      vertex = TopExp::LastVertex(shape, true).TShape().get();
    } else {
      p.at = At(e, at[k]);
    }
    p.tol = e.tol;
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

// Points that are one but for rounding are one vertex; points farther apart but near enough that
// their tolerances may meet (within the band of their edges' tolerances) cannot be told apart. Each
// vertex stands at the first of its points that is an end of an input edge (else its first), with
// the largest tolerance of the edges through it.
bool Arranger::MergePoints() {
  const int np = static_cast<int>(points_.size());
  std::vector<int> parent(np);
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<int> order(np);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return points_[a].at.x < points_[b].at.x; });
  for (int ii = 0; ii < np; ++ii)
    for (int kk = ii + 1; kk < np; ++kk) {
      const int a = order[ii], b = order[kk];
      if (points_[b].at.x - points_[a].at.x > near_) break;
      const double d = Norm(points_[a].at - points_[b].at);
      const double tol = std::max(points_[a].tol, points_[b].tol);
      if (d <= kOnePoint * tol) {
        parent[Find(parent, a)] = Find(parent, b);
      } else if (d <= kPairBand * (points_[a].tol + points_[b].tol)) {
        return false;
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
  std::vector<double> vertex_tol(rep_point.size(), 0.0);
  for (int i = 0; i < np; ++i) vertex_tol[vertex_of_[i]] = std::max(vertex_tol[vertex_of_[i]], points_[i].tol);
  for (int i = 0; i < np; ++i) {
    const int v = vertex_of_[i];
    if (Norm(points_[i].at - points_[rep_point[v]].at) > 2.0 * kOnePoint * vertex_tol[v]) return false;
  }
  for (size_t v = 0; v < rep_point.size(); ++v) {
    out_.vertices.push_back(points_[rep_point[v]]);
    out_.vertices.back().tol = vertex_tol[v];
  }
  nv0_ = static_cast<int>(out_.vertices.size());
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
    if (pc.v0 == pc.v1 && !pc.geom.full) return false;
    pc.mid = At(pc.geom, 0.5 * pc.geom.length);
    const long long key = static_cast<long long>(std::min(pc.v0, pc.v1)) * np + std::max(pc.v0, pc.v1);
    std::vector<int>& same = by_ends[key];
    for (int q : same) {
      const double d = Norm(pieces_[q].mid - pc.mid);
      if (d <= kOnePoint * PairTolerance(pieces_[q].geom, pc.geom)) {
        if (pieces_[q].geom.arc != pc.geom.arc || (pieces_[q].geom.free == nullptr) != (pc.geom.free == nullptr))
          return false;
        pc.rep = q;
        if (ins_[pieces_[q].in].shape != ins_[pc.in].shape) pieces_[q].alongside = true;
        pieces_[q].on_first = pieces_[q].on_first || pc.on_first;
        break;
      }
      if (d <= PairBand(pieces_[q].geom, pc.geom)) return false;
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
    if (!Untouched(t, vertex_mixed, pieces_of, untouched)) return false;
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
// lies clear of every edge, so that the faces' winding numbers about it are sure.
bool Arranger::JudgePieces() {
  for (size_t k = 0; k < unique_.size(); ++k) {
    if (k % 64 == 63 && expired_()) return false;
    if (!JudgePiece(k)) return false;
  }
  return true;
}

// Whether the k-th piece taken once bounds the region, and which way.
bool Arranger::JudgePiece(size_t k) {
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
  if (!(offset > kClearOfPiece * g.tol)) return false;
  for (const double side : {1.0, -1.0}) {
    const P2 p = pc.mid + left * (side * offset);
    for (int w : unique_) {
      const double need = kClearOfOthers * pieces_[w].geom.tol;
      if (w == u || pieces_[w].box.DistanceTo(p) > need) continue;
      if (Distance(pieces_[w].geom, p) <= need) return false;
    }
  }
  // A free piece may bend back towards the point either side of its middle: each must stand off the
  // piece as far as it was set off.
  if (g.free)
    for (const double side : {1.0, -1.0})
      if (Distance(g, pc.mid + left * (side * offset)) < 0.9 * offset) return false;
  bool sure_left = false, sure_right = false;
  const bool in_left = InsideRegion(pc.mid + left * offset, sure_left);
  const bool in_right = InsideRegion(pc.mid - left * offset, sure_right);
  if (!sure_left || !sure_right) return false;
  pc.keep = in_left != in_right;
  pc.forward = in_left;
  pc.inside = pc.mid + left * (in_left ? offset : -offset);
  return true;
}

}  // namespace kivu::pk::ops::planar_sheet::arrangement
