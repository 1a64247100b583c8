// The loop of a one-face planar sheet judged in its plane: each edge becomes a segment or an arc in
// the plane's own frame, every pair of edges has its least distance found in closed form (ends,
// crossings of the two curves and the points where the curves face each other square on), the
// pairs that share a vertex away from that vertex, and the signed area comes from Green's formula.
#include "pk/ops/PlanarLoop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "pk/geometry/Curve.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/ops/OpsCommon.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::ops {

namespace {

using store::Tag;

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// Loops longer than this are left to the analysis: the pair test grows with the square.
constexpr std::size_t kMostEdges = 512;
// Two edges meeting at a vertex that turn back on each other by less than this angle may overlap
// near it within tolerance.
constexpr double kLeastOpening = 0.1;

struct P2 {
  double x = 0.0, y = 0.0;
};
P2 operator+(P2 a, P2 b) { return {a.x + b.x, a.y + b.y}; }
P2 operator-(P2 a, P2 b) { return {a.x - b.x, a.y - b.y}; }
P2 operator*(double s, P2 a) { return {s * a.x, s * a.y}; }
double Dot(P2 a, P2 b) { return a.x * b.x + a.y * b.y; }
double Cross(P2 a, P2 b) { return a.x * b.y - a.y * b.x; }
double Len(P2 a) { return std::hypot(a.x, a.y); }

double Wrap(double t) {
  t = std::fmod(t, kTwoPi);
  return t < 0.0 ? t + kTwoPi : t;
}

// A segment from a to b, or an arc of centre c and radius r from angle a0 turning by sweep
// (anticlockwise when positive), in running order.
struct Piece {
  bool arc = false;
  P2 a, b;
  P2 c;
  double r = 0.0, a0 = 0.0, sweep = 0.0;
  double Length() const { return arc ? r * std::fabs(sweep) : Len(b - a); }
  P2 At(double phi) const { return c + P2{r * std::cos(phi), r * std::sin(phi)}; }
  bool Spans(double phi) const {
    const double along = sweep > 0.0 ? Wrap(phi - a0) : Wrap(a0 - phi);
    return along <= std::fabs(sweep);
  }
  P2 StartTangent() const { return arc ? Tangent(a0) : (1.0 / Len(b - a)) * (b - a); }
  P2 EndTangent() const { return arc ? Tangent(a0 + sweep) : (1.0 / Len(b - a)) * (b - a); }

 private:
  P2 Tangent(double phi) const {
    const double s = sweep > 0.0 ? 1.0 : -1.0;
    return {-s * std::sin(phi), s * std::cos(phi)};
  }
};

double Distance(P2 q, const Piece& p) {
  if (!p.arc) {
    const P2 d = p.b - p.a;
    const double t = std::clamp(Dot(q - p.a, d) / Dot(d, d), 0.0, 1.0);
    return Len(q - (p.a + t * d));
  }
  const P2 d = q - p.c;
  const double len = Len(d);
  if (len == 0.0) return p.r;
  if (p.Spans(std::atan2(d.y, d.x))) return std::fabs(len - p.r);
  return std::min(Len(q - p.a), Len(q - p.b));
}

// Where the line through a and b meets the circle (c, r): parameters along a + t (b - a).
int LineCircle(P2 a, P2 b, P2 c, double r, double t[2]) {
  const P2 d = b - a, f = a - c;
  const double A = Dot(d, d), B = 2.0 * Dot(f, d), C = Dot(f, f) - r * r;
  const double disc = B * B - 4.0 * A * C;
  if (disc < 0.0) return 0;
  const double root = std::sqrt(disc);
  t[0] = (-B - root) / (2.0 * A);
  t[1] = (-B + root) / (2.0 * A);
  return 2;
}

// The points of p at which its distance to o can be least: its ends, where it meets o's curve, and
// where a line square to both curves leaves it.
void Candidates(const Piece& p, const Piece& o, std::vector<P2>& out) {
  out.clear();
  out.push_back(p.a);
  out.push_back(p.b);
  auto onSegment = [&](double t) {
    if (t >= 0.0 && t <= 1.0) out.push_back(p.a + t * (p.b - p.a));
  };
  auto onArc = [&](double phi) {
    if (p.Spans(phi)) out.push_back(p.At(phi));
  };
  if (!p.arc && !o.arc) {
    const P2 d = p.b - p.a, e = o.b - o.a;
    const double den = Cross(d, e);
    if (den != 0.0) onSegment(Cross(o.a - p.a, e) / den);
  } else if (!p.arc) {
    const P2 d = p.b - p.a;
    onSegment(Dot(o.c - p.a, d) / Dot(d, d));
    double t[2];
    for (int i = 0, n = LineCircle(p.a, p.b, o.c, o.r, t); i < n; ++i) onSegment(t[i]);
  } else if (!o.arc) {
    const P2 e = o.b - o.a;
    const P2 foot = o.a + (Dot(p.c - o.a, e) / Dot(e, e)) * e;
    const P2 towards = foot - p.c;
    if (Len(towards) > 0.0) {
      const double phi = std::atan2(towards.y, towards.x);
      onArc(phi);
      onArc(phi + kPi);
    }
    double t[2];
    for (int i = 0, n = LineCircle(o.a, o.b, p.c, p.r, t); i < n; ++i) {
      const P2 q = o.a + t[i] * e - p.c;
      onArc(std::atan2(q.y, q.x));
    }
  } else {
    const P2 d = o.c - p.c;
    const double len = Len(d);
    if (len > 0.0) {
      const double phi = std::atan2(d.y, d.x);
      onArc(phi);
      onArc(phi + kPi);
      // Crossings of the two circles.
      const double x = (len * len + p.r * p.r - o.r * o.r) / (2.0 * len);
      const double h2 = p.r * p.r - x * x;
      if (h2 >= 0.0) {
        const double h = std::sqrt(h2);
        const double spread = std::atan2(h, x);
        onArc(phi + spread);
        onArc(phi - spread);
      }
    } else {
      // Concentric: the overlap of the two spans is bounded by the ends of either.
      for (const P2 q : {o.a, o.b}) {
        const P2 v = q - p.c;
        onArc(std::atan2(v.y, v.x));
      }
    }
  }
}

// The least distance between two pieces, leaving out the points of either within reach of any of
// the given vertices.
double Gap(const Piece& p, const Piece& o, const std::vector<P2>& shared, double reach) {
  double gap = std::numeric_limits<double>::infinity();
  std::vector<P2> points;
  for (int side = 0; side < 2; ++side) {
    const Piece& from = side == 0 ? p : o;
    const Piece& to = side == 0 ? o : p;
    Candidates(from, to, points);
    for (const P2& q : points) {
      bool near = false;
      for (const P2& v : shared) near = near || Len(q - v) <= reach;
      if (!near) gap = std::min(gap, Distance(q, to));
    }
  }
  return gap;
}

// A box holding the piece: a segment's ends, or the whole circle of an arc.
struct Box {
  P2 lo, hi;
};
Box BoxOf(const Piece& p) {
  if (p.arc) return {{p.c.x - p.r, p.c.y - p.r}, {p.c.x + p.r, p.c.y + p.r}};
  return {{std::min(p.a.x, p.b.x), std::min(p.a.y, p.b.y)}, {std::max(p.a.x, p.b.x), std::max(p.a.y, p.b.y)}};
}
// Whether the boxes lie farther apart than `by` along x or y, and so the pieces in them too.
bool Apart(const Box& u, const Box& v, double by) {
  return u.lo.x - v.hi.x > by || v.lo.x - u.hi.x > by || u.lo.y - v.hi.y > by || v.lo.y - u.hi.y > by;
}

// Twice the area swept by the piece about the origin (Green's formula).
double TwiceArea(const Piece& p) {
  if (!p.arc) return Cross(p.a, p.b);
  const double a1 = p.a0 + p.sweep;
  return p.r * p.c.x * (std::sin(a1) - std::sin(p.a0)) - p.r * p.c.y * (std::cos(a1) - std::cos(p.a0)) +
         p.r * p.r * p.sweep;
}

}  // namespace

PlanarLoopVerdict JudgePlanarLoopSheet(const store::Session& s, Tag body) {
  constexpr PlanarLoopVerdict undecided = PlanarLoopVerdict::Undecided;
  const store::Body* b = s.Get<store::Body>(body);
  if (!b || b->body_type != store::BodyType::Sheet || b->faces.size() != 1) return undecided;
  const store::Face* face = s.Get<store::Face>(b->faces[0]);
  if (!face || face->loops.size() != 1 || face->surface == 0) return undecided;
  const geom::SurfacePtr surface = geom::SurfaceOfTag(s, face->surface);
  if (!surface || surface->Kind() != geom::SurfaceKind::Plane) return undecided;
  const geom::PlaneData& plane = static_cast<const geom::Plane&>(*surface).Data();
  const geom::Vec3 N = geom::Normalized(plane.normal);
  const geom::Vec3 X = geom::Normalized(plane.x_axis);
  const geom::Vec3 Y = geom::Cross(N, X);
  const store::TagList fins = store::LoopFins(s, face->loops[0], kMostEdges + 1);
  if (fins.empty() || fins.size() > kMostEdges || b->edges.size() != fins.size()) return undecided;

  const double precision = Precision();
  double tolerance = std::max(precision, face->tolerance);
  for (Tag e : b->edges)
    if (const store::Edge* er = s.Get<store::Edge>(e)) tolerance = std::max(tolerance, er->tolerance);
  for (Tag v : b->vertices)
    if (const store::Vertex* vr = s.Get<store::Vertex>(v)) tolerance = std::max(tolerance, vr->tolerance);
  // Nearer than this, OCCT's analysis may see a contact within tolerance: no verdict.
  const double margin = std::max(1000.0 * precision, 100.0 * tolerance);
  const double onPlane = 10.0 * tolerance;

  auto inPlane = [&](const geom::Vec3& p, P2& q) {
    const geom::Vec3 r = p - plane.pvec;
    q = {geom::Dot(r, X), geom::Dot(r, Y)};
    return std::fabs(geom::Dot(r, N)) <= onPlane;
  };

  std::vector<Piece> pieces;
  std::vector<Tag> starts, ends;
  for (Tag f : fins) {
    const store::Fin* fin = s.Get<store::Fin>(f);
    if (!fin || fin->curve != 0 || fin->edge == 0) return undecided;
    const store::Edge* edge = s.Get<store::Edge>(fin->edge);
    geom::CurveUse use;
    if (!edge || !geom::FinCurveUse(s, *fin, use) || !use.geom) return undecided;
    const double t0 = use.along ? use.interval.low : use.interval.high;
    const double t1 = use.along ? use.interval.high : use.interval.low;
    Piece piece;
    geom::Vec3 e0[1], e1[1];
    if (!use.geom->Eval(t0, 0, e0) || !use.geom->Eval(t1, 0, e1)) return undecided;
    if (!inPlane(e0[0], piece.a) || !inPlane(e1[0], piece.b)) return undecided;
    if (use.geom->Kind() == geom::CurveKind::Circle) {
      const geom::CircleData& c = static_cast<const geom::Circle&>(*use.geom).Data();
      if (geom::Norm(geom::Cross(geom::Normalized(c.normal), N)) > 1e-9 || !inPlane(c.centre, piece.c))
        return undecided;
      const double turn = geom::Dot(c.normal, N) > 0.0 ? 1.0 : -1.0;
      const geom::Vec3 x = geom::Normalized(c.x_axis);
      piece.arc = true;
      piece.r = c.radius;
      piece.a0 = std::atan2(geom::Dot(x, Y), geom::Dot(x, X)) + turn * t0;
      piece.sweep = turn * (t1 - t0);
      if (!(piece.r > 10.0 * margin) || std::fabs(piece.sweep) > kTwoPi + 1e-12) return undecided;
      // The ends the arc's own angles give, against the curve's evaluation.
      if (Len(piece.At(piece.a0) - piece.a) > onPlane || Len(piece.At(piece.a0 + piece.sweep) - piece.b) > onPlane)
        return undecided;
    } else if (use.geom->Kind() != geom::CurveKind::Line) {
      return undecided;
    }
    // An edge need not be long beside the margin: a short one is judged by the pair test below like
    // any other. What a short edge puts in doubt is answered there. The vertices at its two ends lie
    // within its length of each other, so the edges either side of it (which share no vertex) come
    // within that length of each other, and a length inside the margin, where OCCT's analysis may
    // find the two within tolerance, leaves the loop undecided. Near its own ends an edge's points
    // are left out of the pair test for up to the margin; an edge longer than twice the margin keeps
    // a stretch between the two left-out ends, so even an edge sharing both its vertices with one
    // other is still measured against it.
    if (!(piece.Length() > 2.0 * margin)) return undecided;
    // The edge's vertices sit on the piece's ends.
    const Tag from = fin->positive ? edge->start : edge->end;
    const Tag to = fin->positive ? edge->end : edge->start;
    for (const auto& [vertex, end] : {std::pair{from, piece.a}, std::pair{to, piece.b}}) {
      if (vertex == 0) continue;
      geom::Vec3 p;
      P2 q;
      if (!geom::VertexPosition(s, vertex, p) || !inPlane(p, q) || Len(q - end) > onPlane) return undecided;
    }
    pieces.push_back(piece);
    starts.push_back(from);
    ends.push_back(to);
  }
  const std::size_t n = pieces.size();

  // Closed: each edge ends at the vertex the next one starts from; a loop of one edge is a whole circle.
  if (n == 1) {
    const Piece& p = pieces[0];
    if (!p.arc || std::fabs(std::fabs(p.sweep) - kTwoPi) > 1e-9 || starts[0] != ends[0]) return undecided;
  } else {
    for (std::size_t i = 0; i < n; ++i)
      if (ends[i] == 0 || ends[i] != starts[(i + 1) % n]) return undecided;
  }

  // Clear of itself: no two edges come within the margin except where they share a vertex, and
  // there they open away from each other.
  // Pairs whose boxes lie farther apart than the margin are clear of each other without measuring.
  bool touches = false;
  std::vector<P2> shared;
  std::vector<Box> boxes;
  boxes.reserve(n);
  for (const Piece& p : pieces) boxes.push_back(BoxOf(p));
  for (std::size_t i = 0; i < n && n > 1; ++i) {
    const Piece& next = pieces[(i + 1) % n];
    if (Dot(pieces[i].EndTangent(), next.StartTangent()) < -std::cos(kLeastOpening)) return undecided;
    for (std::size_t j = i + 1; j < n; ++j) {
      if (Apart(boxes[i], boxes[j], margin)) continue;
      shared.clear();
      if (ends[i] == starts[j]) shared.push_back(pieces[i].b);
      if (ends[j] == starts[i]) shared.push_back(pieces[j].b);
      const double gap = Gap(pieces[i], pieces[j], shared, margin);
      if (gap <= 1e-3 * margin) touches = true;
      else if (gap <= margin) return undecided;
    }
  }
  if (touches) return PlanarLoopVerdict::Unsound;

  // Anticlockwise about the face normal: the face lies on the loop's left. The area is taken about
  // the first vertex, to keep the sum clear of the plane origin's distance.
  double twice = 0.0, perimeter = 0.0;
  const P2 origin = pieces[0].a;
  for (Piece p : pieces) {
    perimeter += p.Length();
    p.a = p.a - origin;
    p.b = p.b - origin;
    p.c = p.c - origin;
    twice += TwiceArea(p);
  }
  const double sigma = surface->IsPositive() == face->positive ? 1.0 : -1.0;
  const double area = 0.5 * sigma * twice;
  if (area < -margin * perimeter) return PlanarLoopVerdict::Unsound;
  if (!(area > margin * perimeter)) return undecided;

  // No vertex comes within the margin of an edge that does not end at it, so that no vertex or edge
  // tolerance reaches another edge. The pair test above measured each edge's start against every
  // edge that does not end there, but left it out against the edges that start at the edge's own
  // end when the two ends lie within the margin of each other (an arc that all but closes).
  for (std::size_t i = 0; i < n && n > 1; ++i) {
    if (Len(pieces[i].b - pieces[i].a) > margin) continue;
    const Box at{pieces[i].a, pieces[i].a};
    for (std::size_t j = 0; j < n; ++j) {
      if (starts[j] == starts[i] || ends[j] == starts[i] || Apart(at, boxes[j], margin)) continue;
      if (Distance(pieces[i].a, pieces[j]) <= margin) return undecided;
    }
  }
  return PlanarLoopVerdict::Sound;
}

}  // namespace kivu::pk::ops
