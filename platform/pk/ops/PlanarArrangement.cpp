#include "pk/ops/PlanarArrangement.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kivu::pk::ops::planar_sheet {

// The sources of the layer are batched into larger units: the helpers keep to a namespace of their own.
namespace arrangement {

// Lines merge through a vertex when their directions agree within OCCT's angular precision, which the
// merging of redundant edges goes by; between it and the doubtful angle the arrangement is refused.
constexpr double kSameDirection = 1e-12;
constexpr double kDoubtfulDirection = 1e-9;
// Circles merge when their centres and radii agree within this, relative to the radius.
constexpr double kSameCircle = 1e-9;
// Points (ends, crossings, middles of pieces) this many tolerances apart or fewer are one point. Only
// points that are one but for rounding: OCCT's boolean joins points within the tolerances too, but
// then moves them and widens their tolerances, which the arrangement does not repeat; points farther
// apart but near enough for their tolerances to meet refuse the arrangement.
constexpr double kOnePoint = 0.01;

struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void Add(P2 p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  bool Meets(const Box& o, double margin) const {
    return o.x0 <= x1 + margin && x0 <= o.x1 + margin && o.y0 <= y1 + margin && y0 <= o.y1 + margin;
  }
  bool Holds(P2 p, double margin) const {
    return p.x >= x0 - margin && p.x <= x1 + margin && p.y >= y0 - margin && p.y <= y1 + margin;
  }
  double DistanceTo(P2 p) const {
    const double dx = std::max({x0 - p.x, 0.0, p.x - x1}), dy = std::max({y0 - p.y, 0.0, p.y - y1});
    return std::hypot(dx, dy);
  }
};

// The box of the edge: its ends, and for an arc the points where it turns through the axes' directions.
Box BoxOf(const Edge2& e) {
  Box b;
  b.Add(e.a);
  b.Add(e.b);
  if (!e.arc) return b;
  for (int k = 0; k < 4; ++k) {
    const double ang = k * 0.5 * 3.14159265358979323846;
    const double from_start = e.sweep > 0.0 ? Turn(ang - e.t0) : Turn(e.t0 - ang);
    if (e.full || from_start <= std::abs(e.sweep)) b.Add(e.c + P2{std::cos(ang), std::sin(ang)} * e.r);
  }
  return b;
}

// The part of e from arc length `from` to `to`.
Edge2 Part(const Edge2& e, double from, double to) {
  Edge2 s = e;
  s.inner = false;
  s.full = e.full && from == 0.0 && to == e.length;
  s.a = from == 0.0 ? e.a : At(e, from);
  s.b = to == e.length ? e.b : At(e, to);
  if (!e.arc) {
    s.length = Norm(s.b - s.a);
    return s;
  }
  const double sense = e.sweep > 0.0 ? 1.0 : -1.0;
  s.t0 = e.t0 + sense * from / e.r;
  s.sweep = sense * (to - from) / e.r;
  s.length = to - from;
  return s;
}

// The edge run the other way.
Edge2 Reversed(const Edge2& e) {
  Edge2 r = e;
  std::swap(r.a, r.b);
  if (e.arc) {
    r.t0 = e.t0 + e.sweep;
    r.sweep = -e.sweep;
  }
  return r;
}

// Whether two edges of a loop meeting at a vertex run on one line or one circle: 1 yes, 0 no, -1 too
// near to tell. Lines are compared by the directions of the input edges they lie on (`x_line`,
// `y_line`, each run as the loop runs): the vertices the pieces end at may stand a tolerance off
// the lines.
int SameCurve(const Edge2& x, const Edge2& y, P2 x_line, P2 y_line, double near) {
  if (x.arc != y.arc) return 0;
  if (!x.arc) {
    const P2 dx = x_line, dy = y_line;
    const double sine = std::abs(Cross(dx, dy));
    if (Dot(dx, dy) <= 0.0) return sine <= kDoubtfulDirection ? -1 : 0;
    if (sine <= kSameDirection) return 1;
    return sine <= kDoubtfulDirection ? -1 : 0;
  }
  const double dc = Norm(x.c - y.c), dr = std::abs(x.r - y.r);
  const double same = kSameCircle * std::max(1.0, x.r);
  if (dc <= same && dr <= same) return (x.sweep > 0.0) == (y.sweep > 0.0) ? 1 : -1;
  return dc <= near && dr <= near ? -1 : 0;
}

struct Piece {
  int in = 0;  // the input edge
  double from = 0.0, to = 0.0;
  Edge2 geom;
  int v0 = -1, v1 = -1;
  Box box;
  P2 mid;
  int rep = -1;       // the piece it runs along, taken in its place; -1 for itself
  bool alongside = false;  // a piece of another edge runs along it
  bool on_first = false;
  bool keep = false, forward = true;
  P2 inside;  // for a kept piece, the point its inside was judged by
};

struct Input {
  int face = 0, edge = 0;
  const Edge2* e = nullptr;
  const void* shape = nullptr;  // the edge's own shape: faces of one body share it
  Box box;
};

int Find(std::vector<int>& parent, int i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

// The union of the faces, or with `subtract` the first `first_faces` less the others.
bool Arrange(const std::vector<Face2>& faces, size_t first_faces, bool subtract, const Judge& judge,
             const std::function<bool()>& expired, Arrangement& out) {
  const double tol = judge.Tol(), near = judge.Near();
  out = Arrangement();
  std::vector<Input> ins;
  std::vector<Box> face_box(faces.size());
  for (size_t f = 0; f < faces.size(); ++f)
    for (size_t j = 0; j < faces[f].edges.size(); ++j) {
      const Edge2& e = faces[f].edges[j];
      if (!(e.length > near)) return false;
      Input in;
      in.face = static_cast<int>(f);
      in.edge = static_cast<int>(j);
      in.e = &e;
      in.shape = faces[f].shapes[j].TShape().get();
      in.box = BoxOf(e);
      face_box[f].x0 = std::min(face_box[f].x0, in.box.x0);
      face_box[f].y0 = std::min(face_box[f].y0, in.box.y0);
      face_box[f].x1 = std::max(face_box[f].x1, in.box.x1);
      face_box[f].y1 = std::max(face_box[f].y1, in.box.y1);
      ins.push_back(in);
    }
  const int n = static_cast<int>(ins.size());
  if (n == 0) return false;

  // Every edge cut where it meets another, pairs found by their boxes swept along x.
  std::vector<std::vector<double>> cuts(n);
  for (int i = 0; i < n; ++i) cuts[i] = {0.0, ins[i].e->length};
  std::vector<int> by_x(n);
  std::iota(by_x.begin(), by_x.end(), 0);
  std::sort(by_x.begin(), by_x.end(), [&](int a, int b) { return ins[a].box.x0 < ins[b].box.x0; });
  for (int ii = 0; ii < n; ++ii) {
    if (ii % 64 == 63 && expired()) return false;
    const int i = by_x[ii];
    for (int kk = ii + 1; kk < n; ++kk) {
      const int k = by_x[kk];
      if (ins[k].box.x0 > ins[i].box.x1 + near) break;
      if (!ins[i].box.Meets(ins[k].box, near)) continue;
      if (!judge.Cuts(*ins[i].e, *ins[k].e, cuts[i]) || !judge.Cuts(*ins[k].e, *ins[i].e, cuts[k])) return false;
    }
  }

  // The pieces between the cuts, and their ends as points.
  std::vector<Piece> pieces;
  std::vector<ArrangedPoint> points;
  std::vector<const void*> point_vertex;  // the input vertex of each point (null where edges cross)
  std::vector<int> first_point(n);  // the point of each edge's start
  for (int i = 0; i < n; ++i) {
    const Edge2& e = *ins[i].e;
    std::vector<double>& c = cuts[i];
    std::sort(c.begin(), c.end());
    std::vector<double> at;
    for (double x : c) {
      x = std::clamp(x, 0.0, e.length);
      if (at.empty() || x - at.back() > 2.0 * tol) {
        if (!at.empty() && x - at.back() <= near) return false;  // a piece too short to judge
        at.push_back(x);
      }
    }
    if (at.back() != e.length) {
      if (at.size() < 2) return false;
      at.back() = e.length;
    }
    first_point[i] = static_cast<int>(points.size());
    for (size_t k = 0; k < at.size(); ++k) {
      ArrangedPoint p;
      const void* vertex = nullptr;
      const TopoDS_Edge& shape = TopoDS::Edge(faces[ins[i].face].shapes[ins[i].edge]);
      if (k == 0) {
        p = {e.a, ins[i].face, ins[i].edge, 0};
        vertex = TopExp::FirstVertex(shape, true).TShape().get();
      } else if (k + 1 == at.size()) {
        p = {e.b, ins[i].face, ins[i].edge, 1};
        vertex = TopExp::LastVertex(shape, true).TShape().get();
      } else {
        p.at = At(e, at[k]);
      }
      points.push_back(p);
      point_vertex.push_back(vertex);
    }
    for (size_t k = 0; k + 1 < at.size(); ++k) {
      Piece pc;
      pc.in = i;
      pc.from = at[k];
      pc.to = at[k + 1];
      pc.geom = Part(e, pc.from, pc.to);
      pc.v0 = first_point[i] + static_cast<int>(k);
      pc.v1 = pc.v0 + 1;
      pc.on_first = static_cast<size_t>(ins[i].face) < first_faces;
      pieces.push_back(pc);
    }
  }

  // Points that are one but for rounding are one vertex; points farther apart but near enough that
  // their tolerances may meet cannot be told apart.
  const int np = static_cast<int>(points.size());
  std::vector<int> parent(np);
  std::iota(parent.begin(), parent.end(), 0);
  {
    std::vector<int> order(np);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return points[a].at.x < points[b].at.x; });
    for (int ii = 0; ii < np; ++ii)
      for (int kk = ii + 1; kk < np; ++kk) {
        const int a = order[ii], b = order[kk];
        if (points[b].at.x - points[a].at.x > near) break;
        const double d = Norm(points[a].at - points[b].at);
        if (d <= kOnePoint * tol) {
          parent[Find(parent, a)] = Find(parent, b);
        } else if (d <= near) {
          return false;
        }
      }
  }
  // Each vertex stands at the first of its points that is an end of an input edge (else its first).
  std::vector<int> vertex_of(np, -1), rep_point;
  for (int i = 0; i < np; ++i) {
    const int r = Find(parent, i);
    if (vertex_of[r] < 0) {
      vertex_of[r] = static_cast<int>(rep_point.size());
      rep_point.push_back(i);
    } else if (points[rep_point[vertex_of[r]]].face < 0 && points[i].face >= 0) {
      rep_point[vertex_of[r]] = i;
    }
  }
  for (int i = 0; i < np; ++i) vertex_of[i] = vertex_of[Find(parent, i)];
  for (int i = 0; i < np; ++i)
    if (Norm(points[i].at - points[rep_point[vertex_of[i]]].at) > 2.0 * kOnePoint * tol) return false;
  for (int r : rep_point) out.vertices.push_back(points[r]);
  const int nv0 = static_cast<int>(out.vertices.size());

  // Pieces along one another (the same two vertices, the same middle) are taken once.
  std::unordered_map<long long, std::vector<int>> by_ends;
  std::vector<int> unique;
  for (int p = 0; p < static_cast<int>(pieces.size()); ++p) {
    Piece& pc = pieces[p];
    pc.v0 = vertex_of[pc.v0];
    pc.v1 = vertex_of[pc.v1];
    if (pc.v0 == pc.v1 && !pc.geom.full) return false;
    pc.mid = At(pc.geom, 0.5 * pc.geom.length);
    const long long key = static_cast<long long>(std::min(pc.v0, pc.v1)) * np + std::max(pc.v0, pc.v1);
    std::vector<int>& same = by_ends[key];
    for (int q : same) {
      const double d = Norm(pieces[q].mid - pc.mid);
      if (d <= kOnePoint * tol) {
        if (pieces[q].geom.arc != pc.geom.arc) return false;
        pc.rep = q;
        if (ins[pieces[q].in].shape != ins[pc.in].shape) pieces[q].alongside = true;
        pieces[q].on_first = pieces[q].on_first || pc.on_first;
        break;
      }
      if (d <= near) return false;
    }
    if (pc.rep >= 0) continue;
    same.push_back(p);
    pc.box = BoxOf(pc.geom);
    unique.push_back(p);
  }

  // A target face that nothing touches (no edge of it split or run along by an edge of another body,
  // no vertex of it shared with another body, no edge of another inside it) is left as it was by
  // OCCT's boolean, and the merging of redundant topology after it takes no part of it: it is a face
  // of the union as it is, and the union's other faces are what the faces cover beyond it.
  std::vector<const void*> vertex_shape(nv0, nullptr);  // the one input vertex each vertex holds
  std::vector<bool> vertex_mixed(nv0, false);
  for (int i = 0; i < np; ++i) {
    const int v = vertex_of[i];
    if (!point_vertex[i] || (vertex_shape[v] && vertex_shape[v] != point_vertex[i])) vertex_mixed[v] = true;
    vertex_shape[v] = point_vertex[i];
  }
  std::vector<int> pieces_of(n, 0);
  for (const Piece& pc : pieces) ++pieces_of[pc.in];
  std::vector<bool> fixed(faces.size(), false);
  std::vector<bool> fixed_vertex(nv0, false);
  std::unordered_set<const void*> fixed_edges;
  for (size_t t = 0; t < first_faces && t < faces.size(); ++t) {
    bool untouched = true;
    std::unordered_set<const void*> own;
    for (const Piece& pc : pieces) {
      if (ins[pc.in].face != static_cast<int>(t)) continue;
      own.insert(ins[pc.in].shape);
      const Piece& along = pc.rep >= 0 ? pieces[pc.rep] : pc;
      untouched = untouched && pieces_of[pc.in] == 1 && !along.alongside && !vertex_mixed[pc.v0] &&
                  !vertex_mixed[pc.v1];
    }
    for (size_t k = 0; k < unique.size() && untouched; ++k) {
      const Piece& pc = pieces[unique[k]];
      if (own.count(ins[pc.in].shape) || !face_box[t].Holds(pc.mid, near)) continue;
      bool sure = false;
      const bool in = Inside(faces[t], pc.mid, sure);
      if (!sure) return false;
      if (in) untouched = false;
    }
    if (!untouched) continue;
    // Nothing touches it: in a subtraction it lies wholly inside a tool, and goes, or wholly outside
    // them, and stays. Its first vertex, off every other edge, tells which.
    if (subtract) {
      const P2 p = faces[t].edges.front().a;
      bool in_tool = false;
      for (size_t f = first_faces; f < faces.size() && !in_tool; ++f) {
        if (!face_box[f].Holds(p, near)) continue;
        if (DistanceToFace(faces[f], p) <= near) return false;
        bool sure = false;
        in_tool = Inside(faces[f], p, sure);
        if (!sure) return false;
      }
      if (in_tool) continue;
    }
    fixed[t] = true;
    for (const Piece& pc : pieces)
      if (ins[pc.in].face == static_cast<int>(t)) {
        fixed_vertex[pc.v0] = fixed_vertex[pc.v1] = true;
        fixed_edges.insert(ins[pc.in].shape);
      }
  }

  // Each piece judged by a point on either side of its middle, as far off it as half the distance from
  // its middle to the nearest other piece: nothing lies between the middle and either point, and each
  // lies clear of every edge, so that the faces' winding numbers about it are sure. The region is what
  // the faces cover beyond the faces left as they were; in a subtraction, what the first faces cover
  // beyond them and beyond the tools, and first faces that overlap one another are not judged.
  const auto inside_region = [&](P2 p, bool& sure) {
    sure = true;
    if (subtract) {
      int covered = 0;
      bool in_fixed = false;
      for (size_t f = 0; f < first_faces; ++f) {
        if (!face_box[f].Holds(p, near)) continue;
        bool s = false;
        const bool in = Inside(faces[f], p, s);
        if (!s || (in && ++covered > 1)) {
          sure = false;
          return false;
        }
        in_fixed = in_fixed || (in && fixed[f]);
      }
      if (covered == 0 || in_fixed) return false;
      for (size_t f = first_faces; f < faces.size(); ++f) {
        if (!face_box[f].Holds(p, near)) continue;
        bool s = false;
        const bool in = Inside(faces[f], p, s);
        if (!s) {
          sure = false;
          return false;
        }
        if (in) return false;
      }
      return true;
    }
    bool covered = false;
    for (size_t f = 0; f < faces.size(); ++f) {
      if (!face_box[f].Holds(p, near) || (covered && !fixed[f])) continue;
      bool s = false;
      const bool in = Inside(faces[f], p, s);
      if (!s) {
        sure = false;
        return false;
      }
      if (in && fixed[f]) return false;
      covered = covered || in;
    }
    return covered;
  };
  for (size_t k = 0; k < unique.size(); ++k) {
    if (k % 64 == 63 && expired()) return false;
    Piece& pc = pieces[unique[k]];
    const int u = unique[k];
    const Edge2& g = pc.geom;
    double d = g.full ? 2.0 * g.r : std::min(Norm(pc.mid - g.a), Norm(pc.mid - g.b));
    if (g.arc) d = std::min(d, g.r);
    for (int w : unique) {
      if (w == u || pieces[w].box.DistanceTo(pc.mid) >= d) continue;
      d = std::min(d, Distance(pieces[w].geom, pc.mid));
    }
    const double offset = 0.5 * d;
    if (!(offset > 5.0 * tol)) return false;
    const P2 t = Tangent(g, 0.5 * g.length), left{-t.y, t.x};
    bool sure_left = false, sure_right = false;
    const bool in_left = inside_region(pc.mid + left * offset, sure_left);
    const bool in_right = inside_region(pc.mid - left * offset, sure_right);
    if (!sure_left || !sure_right) return false;
    pc.keep = in_left != in_right;
    pc.forward = in_left;
    pc.inside = pc.mid + left * (in_left ? offset : -offset);
  }

  // The kept pieces chained into loops: at each vertex one piece arrives and one leaves, or none.
  const int nv = static_cast<int>(out.vertices.size());
  std::vector<int> leaving(nv, -1), arriving(nv, 0);
  for (int u : unique) {
    const Piece& pc = pieces[u];
    if (!pc.keep) continue;
    const int from = pc.forward ? pc.v0 : pc.v1, to = pc.forward ? pc.v1 : pc.v0;
    if (leaving[from] >= 0 || ++arriving[to] > 1) return false;
    leaving[from] = u;
    if (!pc.on_first) out.on_first = false;
  }
  for (int v = 0; v < nv; ++v)
    if ((leaving[v] >= 0) != (arriving[v] == 1)) return false;

  std::vector<std::vector<ArrangedEdge>> loops;
  std::vector<double> loop_area;
  // Per loop, before merging: the input face whose whole edges, run as it runs them, make the loop
  // (-1 for none), its number of edges, and whether any merged.
  std::vector<int> loop_source;
  std::vector<size_t> loop_edges;
  std::vector<bool> loop_merged;
  std::vector<int> loop_of_vertex(nv, -1);
  std::vector<bool> used(pieces.size(), false);
  for (int u : unique) {
    if (!pieces[u].keep || used[u]) continue;
    std::vector<ArrangedEdge> chain;
    for (int cur = u; !used[cur];) {
      used[cur] = true;
      const Piece& pc = pieces[cur];
      ArrangedEdge ae;
      ae.geom = pc.forward ? pc.geom : Reversed(pc.geom);
      ae.v0 = pc.forward ? pc.v0 : pc.v1;
      ae.v1 = pc.forward ? pc.v1 : pc.v0;
      ae.geom.a = out.vertices[ae.v0].at;
      ae.geom.b = out.vertices[ae.v1].at;
      if (!ae.geom.arc) ae.geom.length = Norm(ae.geom.b - ae.geom.a);
      ae.face = ins[pc.in].face;
      ae.edge = ins[pc.in].edge;
      ae.along = pc.forward;
      ae.whole = pc.from == 0.0 && pc.to == ins[pc.in].e->length && !pc.alongside;
      ae.fixed = fixed_edges.count(ins[pc.in].shape) > 0;
      loop_of_vertex[ae.v0] = static_cast<int>(loops.size());
      chain.push_back(ae);
      cur = leaving[ae.v1];
      if (cur < 0) return false;
    }
    if (chain.front().v0 != chain.back().v1) return false;
    int source = chain.front().face;
    for (const ArrangedEdge& ae : chain)
      if (!ae.whole || !ae.along || ae.face != source) source = -1;
    // Merged through the vertices where they run on one curve, from a vertex where they do not; never
    // an edge or at a vertex of a face left as it was, which the merging of redundant topology keeps.
    const auto line_of = [&](const ArrangedEdge& ae) {
      const Edge2& in = faces[ae.face].edges[ae.edge];
      return (in.b - in.a) * ((ae.along ? 1.0 : -1.0) / in.length);
    };
    const auto joinable = [&](const ArrangedEdge& x, const ArrangedEdge& y) {
      if (x.fixed || y.fixed || fixed_vertex[y.v0]) return 0;
      return x.geom.arc || y.geom.arc ? SameCurve(x.geom, y.geom, {}, {}, near)
                                      : SameCurve(x.geom, y.geom, line_of(x), line_of(y), near);
    };
    const size_t m = chain.size();
    size_t start = m;
    for (size_t k = 0; k < m && start == m; ++k) {
      const int same = joinable(chain[(k + m - 1) % m], chain[k]);
      if (same < 0) return false;
      if (same == 0) start = k;
    }
    std::vector<ArrangedEdge> loop;
    if (start == m) {
      // One circle all round: a whole circle.
      if (!chain.front().geom.arc) return false;
      // A vertex of the target on it would keep its tag and stay on the circle, where the merging
      // of redundant topology leaves one vertex of its own choosing.
      for (const ArrangedEdge& ae : chain) {
        const ArrangedPoint& p = out.vertices[ae.v0];
        if (m > 1 && p.face >= 0 && static_cast<size_t>(p.face) < first_faces) return false;
      }
      ArrangedEdge ring = chain.front();
      double sweep = 0.0;
      for (const ArrangedEdge& ae : chain) sweep += ae.geom.sweep;
      if (std::abs(std::abs(sweep) - kTwoPi) > 1e-9) return false;
      ring.geom.sweep = sweep > 0.0 ? kTwoPi : -kTwoPi;
      ring.geom.full = true;
      ring.geom.b = ring.geom.a;
      ring.geom.length = ring.geom.r * kTwoPi;
      ring.v1 = ring.v0;
      ring.whole = m == 1 && chain.front().whole;
      ring.merged = m > 1;
      loop.push_back(ring);
    } else {
      for (size_t k = 0; k < m; ++k) {
        const ArrangedEdge& ae = chain[(start + k) % m];
        if (k > 0 && joinable(loop.back(), ae) == 1) {
          ArrangedEdge& last = loop.back();
          last.geom.b = ae.geom.b;
          last.v1 = ae.v1;
          if (last.geom.arc) {
            last.geom.sweep += ae.geom.sweep;
            last.geom.length = last.geom.r * std::abs(last.geom.sweep);
          } else {
            last.geom.length = Norm(last.geom.b - last.geom.a);
          }
          last.whole = false;
          last.merged = true;
        } else {
          loop.push_back(ae);
        }
      }
    }
    Face2 as_face;
    for (const ArrangedEdge& ae : loop) as_face.edges.push_back(ae.geom);
    const double area = TwiceArea(as_face);
    if (!(std::abs(area) > 0.0)) return false;
    loop_area.push_back(area);
    loop_source.push_back(source);
    loop_edges.push_back(m);
    loop_merged.push_back(loop.size() < m || (loop.size() == 1 && loop.front().merged));
    loops.push_back(std::move(loop));
  }

  // Outer loops run anticlockwise, holes clockwise; each hole goes to the smallest outer loop around it.
  std::vector<Face2> outer_faces;
  std::vector<Box> outer_box;
  std::vector<int> face_of_loop(loops.size(), -1);
  for (size_t l = 0; l < loops.size(); ++l) {
    if (loop_area[l] < 0.0) continue;
    face_of_loop[l] = static_cast<int>(out.faces.size());
    out.faces.emplace_back();
    out.faces.back().loops.push_back(loops[l]);
    out.faces.back().twice_area = loop_area[l];
    outer_faces.emplace_back();
    Box b;
    for (const ArrangedEdge& ae : loops[l]) {
      outer_faces.back().edges.push_back(ae.geom);
      const Box eb = BoxOf(ae.geom);
      b.Add({eb.x0, eb.y0});
      b.Add({eb.x1, eb.y1});
    }
    outer_box.push_back(b);
  }
  // The face around p (a point off every loop): the smallest outer loop holding it; -1 for none.
  const auto face_around = [&](P2 p, bool& sure) {
    int best = -1;
    sure = true;
    for (size_t f = 0; f < outer_faces.size(); ++f) {
      if (!outer_box[f].Holds(p, near)) continue;
      bool s = false;
      const bool in = Inside(outer_faces[f], p, s);
      if (!s) {
        sure = false;
        return -1;
      }
      if (in && (best < 0 || out.faces[f].twice_area < out.faces[best].twice_area)) best = static_cast<int>(f);
    }
    return best;
  };
  for (size_t l = 0; l < loops.size(); ++l) {
    if (loop_area[l] > 0.0) continue;
    bool sure = false;
    const int f = face_around(loops[l].front().geom.a, sure);
    if (!sure || f < 0) return false;
    face_of_loop[l] = f;
    out.faces[f].loops.push_back(loops[l]);
    out.faces[f].twice_area += loop_area[l];
  }
  std::vector<std::vector<int>> loops_of_face(out.faces.size());
  for (size_t l = 0; l < loops.size(); ++l) loops_of_face[face_of_loop[l]].push_back(static_cast<int>(l));

  // The input faces each face is made of: those around the points its boundary was judged by, and
  // those lying inside it, whose first vertex it holds (on its boundary or inside it).
  std::vector<std::vector<bool>> made_of(out.faces.size(), std::vector<bool>(faces.size(), false));
  for (int u : unique) {
    const Piece& pc = pieces[u];
    if (!pc.keep) continue;
    const int fi = face_of_loop[loop_of_vertex[pc.forward ? pc.v0 : pc.v1]];
    for (size_t f = 0; f < (subtract ? first_faces : faces.size()); ++f) {
      if (fixed[f] || made_of[fi][f] || !face_box[f].Holds(pc.inside, near)) continue;
      bool sure = false;
      if (Inside(faces[f], pc.inside, sure)) made_of[fi][f] = true;
      if (!sure) return false;
    }
  }
  // In a subtraction a first face may go wholly, or lie within the result with no boundary piece beside
  // it (among other first faces all round): the latter is not decided here.
  std::vector<bool> went(faces.size(), false);
  for (size_t f = 0; f < faces.size() && subtract; ++f) {
    if (f >= first_faces || fixed[f]) continue;
    bool any = false;
    for (size_t fi = 0; fi < out.faces.size() && !any; ++fi) any = made_of[fi][f];
    if (any) continue;
    std::vector<Face2> tools(faces.begin() + static_cast<long>(first_faces), faces.end());
    bool in_tools = false;
    if (!judge.InsideOf(faces[f], tools, in_tools) || !in_tools) return false;
    went[f] = true;
  }
  for (size_t f = 0; f < faces.size() && !subtract; ++f) {
    if (fixed[f]) continue;
    int fi = -1;
    for (int i = 0; i < n && fi < 0; ++i)
      if (ins[i].face == static_cast<int>(f)) {
        const int v = vertex_of[first_point[i]];
        if (loop_of_vertex[v] >= 0) {
          fi = face_of_loop[loop_of_vertex[v]];
        } else {
          bool sure = false;
          fi = face_around(out.vertices[v].at, sure);
          if (!sure || fi < 0) return false;
          // Not in one of the face's holes: the input face's inside is the union's.
          for (size_t h = 1; h < out.faces[fi].loops.size(); ++h) {
            Face2 hole;
            for (const ArrangedEdge& ae : out.faces[fi].loops[h]) hole.edges.push_back(ae.geom);
            bool s = false;
            if (Inside(hole, out.vertices[v].at, s) || !s) return false;
          }
        }
        break;
      }
    if (fi < 0) return false;
    made_of[fi][f] = true;
  }
  for (size_t fi = 0; fi < out.faces.size(); ++fi) {
    for (size_t f = 0; f < faces.size(); ++f)
      if (made_of[fi][f]) out.faces[fi].sources.push_back(static_cast<int>(f));
    if (out.faces[fi].sources.empty()) return false;
  }

  // A face that is one input face edge for edge, with nothing else in it, is that face.
  for (size_t fi = 0; fi < out.faces.size(); ++fi) {
    ArrangedFace& af = out.faces[fi];
    if (af.sources.size() != 1) continue;
    const int src = af.sources.front();
    size_t count = 0;
    bool same = true;
    for (int l : loops_of_face[fi]) {
      count += loop_edges[l];
      same = same && loop_source[l] == src && (!loop_merged[l] || static_cast<size_t>(src) < first_faces);
    }
    if (same && count == faces[src].edges.size()) af.same_as = src;
  }

  for (size_t t = 0; t < faces.size(); ++t)
    if (went[t]) out.gone.push_back(static_cast<int>(t));
  for (size_t t = 0; t < faces.size(); ++t)
    if (fixed[t]) {
      ArrangedFace af;
      af.sources = {static_cast<int>(t)};
      af.same_as = static_cast<int>(t);
      af.twice_area = std::abs(TwiceArea(faces[t]));
      out.faces.push_back(af);
    }
  return true;
}

}  // namespace arrangement

bool ArrangeUnion(const std::vector<Face2>& faces, size_t first_faces, const Judge& judge,
                  const std::function<bool()>& expired, Arrangement& out) {
  return arrangement::Arrange(faces, first_faces, false, judge, expired, out);
}

bool ArrangeSubtraction(const std::vector<Face2>& faces, size_t first_faces, const Judge& judge,
                        const std::function<bool()>& expired, Arrangement& out) {
  return arrangement::Arrange(faces, first_faces, true, judge, expired, out);
}

}  // namespace kivu::pk::ops::planar_sheet
