#include "pk/ops/PlaneMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace kivu::pk::ops {

namespace {

// The loops are joined into one ring (each hole bridged to the ring that holds it), and ears are cut
// from the ring; a grid over the ring's nodes keeps the search for points inside an ear local.
struct Node {
  int i = 0;
  double x = 0.0, y = 0.0;
  Node* prev = nullptr;
  Node* next = nullptr;
  int ring = 0;  // which ring the node is on once rings are split apart
  bool removed = false;
};

// A uniform grid over the region's box holding ring nodes by the box of their side to the next node
// (sides) or by their position (points), so that the bridge search for a hole looks near the hole only.
class NodeGrid {
 public:
  void Init(double x0, double y0, double x1, double y1, size_t n) {
    x0_ = x0;
    y0_ = y0;
    const int side = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(n) / 4.0)), 1, 1024);
    nx_ = ny_ = side;
    cw_ = std::max(x1 - x0, 1e-300) / nx_;
    ch_ = std::max(y1 - y0, 1e-300) / ny_;
    cells_.assign(static_cast<size_t>(nx_) * static_cast<size_t>(ny_), {});
  }
  int Col(double x) const { return std::clamp(static_cast<int>((x - x0_) / cw_), 0, nx_ - 1); }
  int Row(double y) const { return std::clamp(static_cast<int>((y - y0_) / ch_), 0, ny_ - 1); }
  void Add(Node* p, double xa, double ya, double xb, double yb) {
    for (int r = Row(std::min(ya, yb)); r <= Row(std::max(ya, yb)); ++r)
      for (int c = Col(std::min(xa, xb)); c <= Col(std::max(xa, xb)); ++c) cells_[Cell(c, r)].push_back(p);
  }
  const std::vector<Node*>& At(int c, int r) const { return cells_[Cell(c, r)]; }

 private:
  size_t Cell(int c, int r) const { return static_cast<size_t>(r) * static_cast<size_t>(nx_) + static_cast<size_t>(c); }
  double x0_ = 0.0, y0_ = 0.0, cw_ = 1.0, ch_ = 1.0;
  int nx_ = 1, ny_ = 1;
  std::vector<std::vector<Node*>> cells_;
};

// Positive when a, b, c turn anticlockwise.
double Cross(const Node* a, const Node* b, const Node* c) {
  return (b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x);
}
bool Equals(const Node* a, const Node* b) { return a->x == b->x && a->y == b->y; }

// p inside or on the anticlockwise triangle a, b, c.
bool PointInTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py) {
  return (cx - px) * (ay - py) >= (ax - px) * (cy - py) && (ax - px) * (by - py) >= (bx - px) * (ay - py) &&
         (bx - px) * (cy - py) >= (cx - px) * (by - py);
}

int Sign(double v) { return (v > 0.0) - (v < 0.0); }
bool OnSegment(const Node* p, const Node* q, const Node* r) {
  return q->x <= std::max(p->x, r->x) && q->x >= std::min(p->x, r->x) && q->y <= std::max(p->y, r->y) &&
         q->y >= std::min(p->y, r->y);
}
bool Intersects(const Node* p1, const Node* q1, const Node* p2, const Node* q2) {
  const int o1 = Sign(Cross(p1, q1, p2)), o2 = Sign(Cross(p1, q1, q2));
  const int o3 = Sign(Cross(p2, q2, p1)), o4 = Sign(Cross(p2, q2, q1));
  if (o1 != o2 && o3 != o4) return true;
  if (o1 == 0 && OnSegment(p1, p2, q1)) return true;
  if (o2 == 0 && OnSegment(p1, q2, q1)) return true;
  if (o3 == 0 && OnSegment(p2, p1, q2)) return true;
  if (o4 == 0 && OnSegment(p2, q1, q2)) return true;
  return false;
}

// The diagonal a-b lies inside the ring's corner at a.
bool LocallyInside(const Node* a, const Node* b) {
  if (Cross(a->prev, a, a->next) > 0.0) return Cross(a, b, a->next) <= 0.0 && Cross(a, a->prev, b) <= 0.0;
  return Cross(a, b, a->prev) > 0.0 || Cross(a, a->next, b) > 0.0;
}

class Earcut {
 public:
  explicit Earcut(std::vector<std::array<int, 3>>& out) : out_(out) {}

  bool Run(const std::vector<geom::Vec2>& pts, const std::vector<PlaneLoop>& loops) {
    if (loops.empty()) return false;
    // The outer loop: the one of largest area.
    size_t outer = 0;
    double best = -1.0;
    for (size_t k = 0; k < loops.size(); ++k) {
      const double a = std::fabs(Area(pts, loops[k]));
      if (a > best) {
        best = a;
        outer = k;
      }
    }
    Node* ring = Ring(pts, loops[outer], true);
    if (!ring || ring->next == ring->prev) return false;
    std::vector<Node*> holes;
    for (size_t k = 0; k < loops.size(); ++k) {
      if (k == outer) continue;
      Node* h = Ring(pts, loops[k], false);
      if (!h) return false;
      holes.push_back(Leftmost(h));
    }
    std::sort(holes.begin(), holes.end(), [](const Node* a, const Node* b) {
      return a->x < b->x || (a->x == b->x && a->y < b->y);
    });
    {
      double x0 = pts[0].u, y0 = pts[0].v, x1 = x0, y1 = y0;
      for (const geom::Vec2& q : pts) {
        x0 = std::min(x0, q.u);
        y0 = std::min(y0, q.v);
        x1 = std::max(x1, q.u);
        y1 = std::max(y1, q.v);
      }
      sides_.Init(x0, y0, x1, y1, nodes_.size());
      points_.Init(x0, y0, x1, y1, nodes_.size());
      gridded_ = true;
      Enter(ring);
    }
    for (Node* h : holes) {
      Node* bridge = HoleBridge(h, ring);
      if (!bridge) return false;  // a hole outside the outer loop
      Enter(h);
      Node* back = Split(bridge, h);
      EnterOne(bridge);
      EnterOne(back);
      EnterOne(back->next);
      Filter(back, back->next);
      ring = Filter(bridge, bridge->next);
    }
    Cut(ring, 0);
    return !failed_;
  }

 private:
  static double Area(const std::vector<geom::Vec2>& pts, const PlaneLoop& loop) {
    double a = 0.0;
    for (size_t k = 0; k < loop.size(); ++k) {
      const geom::Vec2& p = pts[static_cast<size_t>(loop[k])];
      const geom::Vec2& q = pts[static_cast<size_t>(loop[(k + 1) % loop.size()])];
      a += p.u * q.v - q.u * p.v;
    }
    return 0.5 * a;
  }

  // Puts a ring's nodes into the grids.
  void EnterOne(Node* p) {
    sides_.Add(p, p->x, p->y, p->next->x, p->next->y);
    points_.Add(p, p->x, p->y, p->x, p->y);
  }
  void Enter(Node* ring) {
    Node* p = ring;
    do {
      EnterOne(p);
      p = p->next;
    } while (p != ring);
  }

  Node* NewNode(int i, double x, double y) {
    nodes_.emplace_back();
    Node* n = &nodes_.back();
    n->i = i;
    n->x = x;
    n->y = y;
    return n;
  }
  Node* Insert(int i, double x, double y, Node* last) {
    Node* p = NewNode(i, x, y);
    if (!last) {
      p->prev = p->next = p;
    } else {
      p->next = last->next;
      p->prev = last;
      last->next->prev = p;
      last->next = p;
    }
    return p;
  }
  static void Remove(Node* p) {
    p->removed = true;
    p->next->prev = p->prev;
    p->prev->next = p->next;
  }

  // A loop as a ring, anticlockwise for the outer loop and clockwise for a hole.
  Node* Ring(const std::vector<geom::Vec2>& pts, const PlaneLoop& loop, bool anticlockwise) {
    if (loop.size() < 3) return nullptr;
    const bool forward = (Area(pts, loop) > 0.0) == anticlockwise;
    Node* last = nullptr;
    const size_t n = loop.size();
    for (size_t k = 0; k < n; ++k) {
      const int i = loop[forward ? k : n - 1 - k];
      const geom::Vec2& q = pts[static_cast<size_t>(i)];
      last = Insert(i, q.u, q.v, last);
    }
    if (last && Equals(last, last->next)) {
      Node* next = last->next;
      Remove(last);
      last = next;
    }
    return last;
  }

  // Drops nodes that repeat their successor's position; no other node is dropped, so every point of
  // every loop stays a corner of the triangles.
  static Node* Filter(Node* start, Node* end) {
    if (!start) return start;
    if (!end) end = start;
    Node* p = start;
    bool again;
    do {
      again = false;
      if (Equals(p, p->next) && p->next != p) {
        Remove(p);
        p = end = p->prev;
        if (p == p->next) break;
        again = true;
      } else {
        p = p->next;
      }
    } while (again || p != end);
    return end;
  }

  static Node* Leftmost(Node* start) {
    Node* p = start;
    Node* left = start;
    do {
      if (p->x < left->x || (p->x == left->x && p->y < left->y)) left = p;
      p = p->next;
    } while (p != start);
    return left;
  }

  static bool SectorContainsSector(const Node* m, const Node* p) {
    return Cross(m->prev, m, p->prev) > 0.0 && Cross(p->next, m, m->next) > 0.0;
  }

  // A ring node that a hole's leftmost node can be joined to without crossing the ring: the nearest
  // ring side to the left of the hole's leftmost node, then the ring point inside the triangle it
  // makes with that side whose angle from the hole is least.
  Node* HoleBridge(Node* hole, Node* outer) const {
    (void)outer;
    const double hx = hole->x, hy = hole->y;
    double qx = -std::numeric_limits<double>::infinity();
    Node* m = nullptr;
    const int row = sides_.Row(hy);
    // Cells from the hole leftwards, until every cell that could hold a nearer crossing is seen.
    for (int c = sides_.Col(hx); c >= 0; --c) {
      for (Node* p : sides_.At(c, row)) {
        if (p->removed) continue;
        if (hy <= p->y && hy >= p->next->y && p->next->y != p->y) {
          const double x = p->x + (hy - p->y) * (p->next->x - p->x) / (p->next->y - p->y);
          if (x <= hx && x > qx) {
            qx = x;
            m = p->x < p->next->x ? p : p->next;
            if (x == hx) return m;
          }
        }
      }
      if (m && c <= sides_.Col(qx)) break;
    }
    if (!m) return nullptr;
    const double mx = m->x, my = m->y;
    double tan_min = std::numeric_limits<double>::infinity();
    const double ylo = std::min(hy, my), yhi = std::max(hy, my);
    Node* best = m;
    for (int r = points_.Row(ylo); r <= points_.Row(yhi); ++r)
      for (int c = points_.Col(mx); c <= points_.Col(hx); ++c)
        for (Node* p : points_.At(c, r)) {
          if (p->removed) continue;
          if (hx >= p->x && p->x >= mx && hx != p->x &&
              PointInTriangle(hy < my ? hx : qx, hy, mx, my, hy < my ? qx : hx, hy, p->x, p->y)) {
            const double tan = std::fabs(hy - p->y) / (hx - p->x);
            if (LocallyInside(p, hole) &&
                (tan < tan_min ||
                 (tan == tan_min && (p->x > best->x || (p->x == best->x && SectorContainsSector(best, p)))))) {
              best = p;
              tan_min = tan;
            }
          }
        }
    return best;
  }

  // Joins a to b by a double diagonal, splitting the ring in two; returns the copy of b.
  Node* Split(Node* a, Node* b) {
    Node* a2 = NewNode(a->i, a->x, a->y);
    Node* b2 = NewNode(b->i, b->x, b->y);
    Node* an = a->next;
    Node* bp = b->prev;
    a->next = b;
    b->prev = a;
    a2->next = an;
    an->prev = a2;
    b2->next = a2;
    a2->prev = b2;
    bp->next = b2;
    b2->prev = bp;
    if (gridded_) {
      points_.Add(a2, a2->x, a2->y, a2->x, a2->y);
      points_.Add(b2, b2->x, b2->y, b2->x, b2->y);
    }
    return b2;
  }

  // A node blocks an ear when it lies in the ear's triangle and is not a convex corner of the ring.
  static bool Blocks(const Node* a, const Node* b, const Node* c, const Node* p) {
    return !(p->x == a->x && p->y == a->y) && PointInTriangle(a->x, a->y, b->x, b->y, c->x, c->y, p->x, p->y) &&
           Cross(p->prev, p, p->next) <= 0.0;
  }

  bool IsEar(const Node* ear) const {
    const Node* a = ear->prev;
    const Node* c = ear->next;
    if (Cross(a, ear, c) <= 0.0) return false;
    const double x0 = std::min({a->x, ear->x, c->x}), x1 = std::max({a->x, ear->x, c->x});
    const double y0 = std::min({a->y, ear->y, c->y}), y1 = std::max({a->y, ear->y, c->y});
    // The ring's nodes in the grid cells under the ear's box.
    for (int r = points_.Row(y0); r <= points_.Row(y1); ++r)
      for (int col = points_.Col(x0); col <= points_.Col(x1); ++col)
        for (const Node* p : points_.At(col, r))
          if (!p->removed && p->ring == active_ && p != a && p != c && p != ear && p->x >= x0 && p->x <= x1 && p->y >= y0 && p->y <= y1 &&
              Blocks(a, ear, c, p))
            return false;
    return true;
  }

  static bool IntersectsRing(const Node* a, const Node* b) {
    const Node* p = a;
    do {
      if (p->i != a->i && p->next->i != a->i && p->i != b->i && p->next->i != b->i && Intersects(p, p->next, a, b))
        return true;
      p = p->next;
    } while (p != a);
    return false;
  }

  static bool MiddleInside(const Node* a, const Node* b) {
    const Node* p = a;
    bool inside = false;
    const double px = 0.5 * (a->x + b->x), py = 0.5 * (a->y + b->y);
    do {
      if (((p->y > py) != (p->next->y > py)) && p->next->y != p->y &&
          (px < (p->next->x - p->x) * (py - p->y) / (p->next->y - p->y) + p->x))
        inside = !inside;
      p = p->next;
    } while (p != a);
    return inside;
  }

  static bool ValidDiagonal(const Node* a, const Node* b) {
    return a->next->i != b->i && a->prev->i != b->i && !IntersectsRing(a, b) && LocallyInside(a, b) &&
           LocallyInside(b, a) && MiddleInside(a, b) && (Cross(a->prev, a, b->prev) != 0.0 || Cross(a, b->prev, b) != 0.0);
  }

  void Cut(Node* ear, int pass) {
    if (!ear || failed_) return;
    Node* stop = ear;
    while (ear->prev != ear->next) {
      Node* prev = ear->prev;
      Node* next = ear->next;
      if (IsEar(ear)) {
        out_.push_back({prev->i, ear->i, next->i});
        Remove(ear);
        ear = next->next;
        stop = next->next;
        continue;
      }
      ear = next;
      if (ear == stop) {
        if (pass == 0) Cut(Filter(ear, nullptr), 1);
        else if (pass == 1) SplitCut(ear);
        else failed_ = true;
        return;
      }
    }
  }

  // Gives the ring's nodes a ring number of their own.
  int Mark(Node* start) {
    const int id = ++rings_;
    Node* p = start;
    do {
      p->ring = id;
      p = p->next;
    } while (p != start);
    return id;
  }

  // No ear left: the ring is split along a diagonal inside it and each part is cut on its own.
  void SplitCut(Node* start) {
    if (++depth_ > 10000) {
      failed_ = true;
      return;
    }
    Node* a = start;
    do {
      for (Node* b = a->next->next; b != a->prev; b = b->next) {
        if (a->i != b->i && ValidDiagonal(a, b)) {
          Node* c = Split(a, b);
          a = Filter(a, a->next);
          c = Filter(c, c->next);
          const int ra = Mark(a), rc = Mark(c);
          active_ = ra;
          Cut(a, 0);
          active_ = rc;
          Cut(c, 0);
          return;
        }
      }
      a = a->next;
    } while (a != start);
    failed_ = true;
  }

  std::vector<std::array<int, 3>>& out_;
  std::deque<Node> nodes_;
  NodeGrid sides_, points_;
  bool gridded_ = false;
  int active_ = 0, rings_ = 0;  // the ring being cut, the last ring number given
  bool failed_ = false;
  int depth_ = 0;
};

// Positive when d lies inside the circle through the anticlockwise a, b, c (beyond rounding).
bool InCircle(const geom::Vec2& a, const geom::Vec2& b, const geom::Vec2& c, const geom::Vec2& d) {
  const double adx = a.u - d.u, ady = a.v - d.v, bdx = b.u - d.u, bdy = b.v - d.v, cdx = c.u - d.u, cdy = c.v - d.v;
  const double al = adx * adx + ady * ady, bl = bdx * bdx + bdy * bdy, cl = cdx * cdx + cdy * cdy;
  const double det = al * (bdx * cdy - cdx * bdy) + bl * (cdx * ady - adx * cdy) + cl * (adx * bdy - bdx * ady);
  const double scale = al + bl + cl;
  return det > 1e-10 * scale * scale;
}

double Cross2(const geom::Vec2& a, const geom::Vec2& b, const geom::Vec2& c) {
  return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
}

// Flips the diagonals of the triangles that are not Delaunay; the loops' sides stay.
void FlipToDelaunay(const std::vector<geom::Vec2>& pts, const std::vector<PlaneLoop>& loops,
                    std::vector<std::array<int, 3>>& tris) {
  const uint64_t n = pts.size();
  auto key = [n](int u, int v) { return static_cast<uint64_t>(u) * n + static_cast<uint64_t>(v); };
  std::unordered_set<uint64_t> fixed;
  for (const PlaneLoop& l : loops)
    for (size_t k = 0; k < l.size(); ++k) {
      const int u = l[k], v = l[(k + 1) % l.size()];
      fixed.insert(key(std::min(u, v), std::max(u, v)));
    }
  // Directed side u -> v: its triangle.
  std::unordered_map<uint64_t, int> side;
  side.reserve(tris.size() * 3);
  for (size_t t = 0; t < tris.size(); ++t)
    for (int k = 0; k < 3; ++k) side[key(tris[t][k], tris[t][(k + 1) % 3])] = static_cast<int>(t);
  std::vector<std::pair<int, int>> stack;
  for (const auto& tri : tris)
    for (int k = 0; k < 3; ++k) {
      const int u = tri[k], v = tri[(k + 1) % 3];
      if (u < v && !fixed.count(key(u, v))) stack.emplace_back(u, v);
    }
  size_t budget = 20 * tris.size() + 100;
  while (!stack.empty() && budget-- > 0) {
    const auto [u, v] = stack.back();
    stack.pop_back();
    auto i1 = side.find(key(u, v)), i2 = side.find(key(v, u));
    if (i1 == side.end() || i2 == side.end()) continue;
    const int t1 = i1->second, t2 = i2->second;
    auto third = [&](int t, int p, int q) {
      for (int k = 0; k < 3; ++k)
        if (tris[t][k] != p && tris[t][k] != q) return tris[t][k];
      return -1;
    };
    // t1 = (u, v, c) and t2 = (v, u, d), both anticlockwise.
    const int c = third(t1, u, v), d = third(t2, u, v);
    if (c < 0 || d < 0 || c == d) continue;
    const geom::Vec2 &pu = pts[u], &pv = pts[v], &pc = pts[c], &pd = pts[d];
    if (!InCircle(pu, pv, pc, pd)) continue;
    if (Cross2(pc, pu, pd) <= 0.0 || Cross2(pc, pd, pv) <= 0.0) continue;  // not convex: no flip
    for (int t : {t1, t2})
      for (int k = 0; k < 3; ++k) side.erase(key(tris[t][k], tris[t][(k + 1) % 3]));
    tris[t1] = {c, u, d};
    tris[t2] = {c, d, v};
    for (int t : {t1, t2})
      for (int k = 0; k < 3; ++k) side[key(tris[t][k], tris[t][(k + 1) % 3])] = t;
    for (auto [p, q] : {std::pair{u, d}, std::pair{d, v}, std::pair{v, c}, std::pair{c, u}})
      if (!fixed.count(key(std::min(p, q), std::max(p, q)))) stack.emplace_back(std::min(p, q), std::max(p, q));
  }
}

}  // namespace

bool TriangulatePlaneLoops(const std::vector<geom::Vec2>& points, const std::vector<PlaneLoop>& loops,
                           std::vector<std::array<int, 3>>& triangles) {
  triangles.clear();
  for (const PlaneLoop& l : loops)
    for (int i : l)
      if (i < 0 || static_cast<size_t>(i) >= points.size()) return false;
  Earcut cut(triangles);
  if (!cut.Run(points, loops)) return false;
  // The triangles must cover the region exactly, and every loop point must be a corner.
  double want = 0.0, outer = 0.0, scale = 0.0;
  for (const PlaneLoop& l : loops) {
    double a = 0.0;
    for (size_t k = 0; k < l.size(); ++k) {
      const geom::Vec2& p = points[static_cast<size_t>(l[k])];
      const geom::Vec2& q = points[static_cast<size_t>(l[(k + 1) % l.size()])];
      a += p.u * q.v - q.u * p.v;
      scale = std::max({scale, std::fabs(p.u), std::fabs(p.v)});
    }
    a = std::fabs(0.5 * a);
    want += a;
    outer = std::max(outer, a);
  }
  want = 2.0 * outer - want;  // the outer area less the holes'
  double got = 0.0;
  std::vector<char> used(points.size(), 0);
  for (const auto& t : triangles) {
    const double a = 0.5 * Cross2(points[t[0]], points[t[1]], points[t[2]]);
    if (!(a > 0.0)) return false;
    got += a;
    for (int i : t) used[static_cast<size_t>(i)] = 1;
  }
  for (const PlaneLoop& l : loops)
    for (int i : l)
      if (!used[static_cast<size_t>(i)]) return false;
  const double span = std::max(scale, std::sqrt(outer));
  if (std::fabs(got - want) > 1e-9 * std::max(outer, span * span)) return false;
  FlipToDelaunay(points, loops, triangles);
  return true;
}

}  // namespace kivu::pk::ops
