#include "pk/ops/PlaneSection.h"

#include <algorithm>
#include <cmath>

namespace kivu::pk::ops {

using namespace geom;

namespace plane_section {

// Grid cells per knot span at first, the number of refinements, and the most grid nodes.
constexpr int kFirstCellsPerSpan = 4;
constexpr int kRefinements = 3;
constexpr long kMostNodes = 20000;
// Below this sine of the angle between the plane and the surface normal the section comes near to
// touching the surface: the tracing leaves it.
constexpr double kLeastCrossingSine = 0.02;
// Spans of one branch, and halvings of one span, at most.
constexpr int kMostSpans = 4000;
constexpr int kMostHalvings = 18;
// Halvings of one grid edge at most, while its side of the plane is shown.
constexpr int kMostEdgeHalvings = 24;

struct Node {
  double f = 0, fu = 0, fv = 0, fuu = 0, fvv = 0;
};

struct SectionPoint {
  Vec2 uv;
  Vec3 p;
  Vec3 t;  // unit tangent of the section, along the branch
};

class Tracer {
 public:
  Tracer(const BSurface& s, const Vec3& o, const Vec3& n, double tol) : s_(s), pi_(s.Param()), o_(o), n_(n), tol_(tol) {}

  std::optional<std::vector<PlaneSectionBranch>> Run();

 private:
  // Parameters brought into the range of a periodic direction.
  Vec2 Wrapped(Vec2 uv) const {
    if (pi_.u.periodic) uv.u = WrapInto(uv.u, pi_.u.range);
    if (pi_.v.periodic) uv.v = WrapInto(uv.v, pi_.v.range);
    return uv;
  }
  static double WrapInto(double t, const Interval& r) {
    const double p = r.Length();
    while (t < r.low) t += p;
    while (t > r.high) t -= p;
    return t;
  }
  // The second parameters moved by whole periods to lie nearest the first.
  Vec2 Beside(const Vec2& from, Vec2 uv) const {
    for (int k = 0; k < 2; ++k) {
      const ParamInfo& d = k == 0 ? pi_.u : pi_.v;
      double& t = k == 0 ? uv.u : uv.v;
      const double f = k == 0 ? from.u : from.v;
      if (!d.periodic) continue;
      const double p = d.range.Length();
      while (t - f > 0.5 * p) t -= p;
      while (f - t > 0.5 * p) t += p;
    }
    return uv;
  }
  bool Eval(Vec2 uv, int n, Vec3* out) const {
    uv = Wrapped(uv);
    return s_.Eval(uv.u, uv.v, n, n, out);
  }
  bool Distance(double u, double v, double& f) const {
    Vec3 p;
    if (!Eval(Vec2{u, v}, 0, &p)) return false;
    f = Dot(n_, p - o_);
    return true;
  }
  bool AllPolesOnOneSide() const;
  // Whether the gradient of f, in cell units, is far from zero and nearly the same at the corners: f
  // then has no critical point in the cell.
  bool GradientSteady(const Node* const c[4], double du, double dv) const;
  // Whether f keeps the side of its ends all along the grid edge from a to b (the edge runs along u
  // or along v): the edge is halved until the second-order bound shows each piece on that side.
  bool EdgeKeepsSide(const Vec2& a, const Node& na, const Vec2& b, const Node& nb, bool alongU) const;
  std::vector<double> SpanKnots(const std::vector<double>& expanded, const Interval& range) const;
  static std::vector<double> Nodes(const std::vector<double>& knots, int perSpan, double shift);
  // 1: every cell decided; 0: some cell undecided; -1: the surface cannot be evaluated or a node lies
  // on the plane.
  int Sample(const std::vector<double>& us, const std::vector<double>& vs);
  bool SolveEdge(const Vec2& a, double fa, const Vec2& b, double fb, Vec2& root) const;
  bool PointAt(const Vec2& uv, SectionPoint& out) const;
  bool OntoSection(Vec2 uv, Vec2& out) const;
  double Deviation(const Vec3& x, Vec2 uv) const;
  bool FitSpan(const SectionPoint& a, const SectionPoint& b, int depth, std::vector<Vec3>& poles,
               std::vector<double>& knots);
  std::shared_ptr<const BCurve> Fit(std::vector<SectionPoint>& points, bool closed);
  std::optional<std::vector<PlaneSectionBranch>> BoundaryInPlane() const;

  const BSurface& s_;
  SurfaceParamInfo pi_;
  Vec3 o_, n_;
  double tol_;
  std::vector<double> us_, vs_;
  std::vector<Node> nodes_;  // (us_.size()) x (vs_.size()), v fastest
  int spans_ = 0;
};

bool Tracer::AllPolesOnOneSide() const {
  const NurbsSurfaceData& d = s_.Nurbs();
  int side = 0;
  for (int i = 0; i < d.n_u_vertices; ++i)
    for (int j = 0; j < d.n_v_vertices; ++j) {
      if (d.rational && !(s_.Weight(i, j) > 0.0)) return false;
      const double f = Dot(n_, s_.Pole(i, j) - o_);
      const int here = f > tol_ ? 1 : (f < -tol_ ? -1 : 0);
      if (here == 0 || (side != 0 && here != side)) return false;
      side = here;
    }
  return side != 0;
}

// A patch on one side of the plane but for one whole boundary row of poles in it (a wall whose edge
// lies on the plane, as CAD exports write them): the section is that boundary, exactly the B-curve of
// the row where the patch is clamped there. No value for any other patch; the sampling cannot decide
// such a patch, as every node of the row lies on the plane.
std::optional<std::vector<PlaneSectionBranch>> Tracer::BoundaryInPlane() const {
  const NurbsSurfaceData& d = s_.Nurbs();
  const int nu = d.n_u_vertices, nv = d.n_v_vertices;
  if (nu < 2 || nv < 2 || d.vertex_dim != (d.rational ? 4 : 3)) return std::nullopt;
  std::vector<signed char> side(static_cast<size_t>(nu) * nv);
  int away = 0;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      if (d.rational && !(s_.Weight(i, j) > 0.0)) return std::nullopt;
      const double f = Dot(n_, s_.Pole(i, j) - o_);
      const int here = f > tol_ ? 1 : (f < -tol_ ? -1 : 0);
      if (here != 0 && away != 0 && here != away) return std::nullopt;
      if (here != 0) away = here;
      side[static_cast<size_t>(i) * nv + j] = static_cast<signed char>(here);
    }
  if (away == 0) return std::nullopt;
  auto rowInPlane = [&](bool alongV, int at) {
    const int n = alongV ? nv : nu;
    for (int k = 0; k < n; ++k)
      if (side[alongV ? static_cast<size_t>(at) * nv + k : static_cast<size_t>(k) * nv + at] != 0) return false;
    return true;
  };
  // The rows at the four ends: u = first, u = last (running along v), v = first, v = last (along u).
  struct Row {
    bool alongV;
    int at;
  };
  std::vector<Row> rows;
  if (!d.u_periodic) {
    if (rowInPlane(true, 0)) rows.push_back({true, 0});
    if (rowInPlane(true, nu - 1)) rows.push_back({true, nu - 1});
  }
  if (!d.v_periodic) {
    if (rowInPlane(false, 0)) rows.push_back({false, 0});
    if (rowInPlane(false, nv - 1)) rows.push_back({false, nv - 1});
  }
  if (rows.size() != 1) return std::nullopt;
  const Row row = rows.front();
  // Every pole in the plane lies on that row.
  int inPlane = 0;
  for (signed char c : side) inPlane += c == 0;
  if (inPlane != (row.alongV ? nv : nu)) return std::nullopt;
  // Clamped across the row, so that its poles are the boundary's own.
  const int degreeAcross = row.alongV ? d.u_degree : d.v_degree;
  const std::vector<int>& multAcross = row.alongV ? d.u_knot_mult : d.v_knot_mult;
  const int nKnotsAcross = row.alongV ? d.n_u_knots : d.n_v_knots;
  if (nKnotsAcross < 2 || static_cast<int>(multAcross.size()) < nKnotsAcross) return std::nullopt;
  if (multAcross[row.at == 0 ? 0 : static_cast<size_t>(nKnotsAcross - 1)] != degreeAcross + 1) return std::nullopt;

  NurbsCurveData c;
  c.degree = row.alongV ? d.v_degree : d.u_degree;
  c.n_vertices = row.alongV ? nv : nu;
  c.vertex_dim = d.vertex_dim;
  c.rational = d.rational;
  c.periodic = row.alongV ? d.v_periodic : d.u_periodic;
  c.closed = row.alongV ? d.v_closed : d.u_closed;
  c.knot_type = row.alongV ? d.v_knot_type : d.u_knot_type;
  c.n_knots = row.alongV ? d.n_v_knots : d.n_u_knots;
  c.knots = row.alongV ? d.v_knots : d.u_knots;
  c.knot_mult = row.alongV ? d.v_knot_mult : d.u_knot_mult;
  for (int k = 0; k < c.n_vertices; ++k) {
    const int index = row.alongV ? s_.VertexIndex(row.at, k) : s_.VertexIndex(k, row.at);
    const double* v = d.vertices.data() + static_cast<size_t>(index) * d.vertex_dim;
    c.vertices.insert(c.vertices.end(), v, v + d.vertex_dim);
  }
  auto curve = std::make_shared<const BCurve>(std::move(c));
  if (!curve->IsValid()) return std::nullopt;
  const ParamInfo pi = curve->Param();
  Vec3 a, b;
  if (!curve->Eval(pi.range.low, 0, &a) || !curve->Eval(pi.range.high, 0, &b)) return std::nullopt;
  const bool closed = pi.periodic || Norm(b - a) <= tol_;
  return std::vector<PlaneSectionBranch>{PlaneSectionBranch{curve, closed}};
}

bool Tracer::GradientSteady(const Node* const c[4], double du, double dv) const {
  double gu = 0, gv = 0;
  for (int k = 0; k < 4; ++k) {
    gu += 0.25 * c[k]->fu * du;
    gv += 0.25 * c[k]->fv * dv;
  }
  double least = 1e300, spread = 0;
  for (int k = 0; k < 4; ++k) {
    least = std::min(least, std::hypot(c[k]->fu * du, c[k]->fv * dv));
    spread = std::max(spread, std::hypot(c[k]->fu * du - gu, c[k]->fv * dv - gv));
  }
  return least > tol_ && spread < 0.5 * least;
}

bool Tracer::EdgeKeepsSide(const Vec2& a, const Node& na, const Vec2& b, const Node& nb, bool alongU) const {
  // g(s) = side * f(a + s (b - a)), s in [0, 1]: positive at both ends. A piece of length h keeps
  // g above its smaller end value less g_max'' h^2 / 8, g'' taken twice its largest value seen.
  const double side = na.f > 0 ? 1.0 : -1.0;
  const double len = alongU ? b.u - a.u : b.v - a.v;
  auto second = [&](double fss) { return 2.0 * std::fabs(fss) * len * len; };
  double bend = std::max(second(alongU ? na.fuu : na.fvv), second(alongU ? nb.fuu : nb.fvv));
  struct Piece {
    double s0, g0, s1, g1;
    int depth;
  };
  Piece stack[kMostEdgeHalvings + 2];
  int top = 0;
  stack[top++] = Piece{0.0, side * na.f, 1.0, side * nb.f, 0};
  while (top > 0) {
    const Piece p = stack[--top];
    const double h = p.s1 - p.s0;
    if (std::min(p.g0, p.g1) > bend * h * h / 8.0 + tol_) continue;
    if (p.depth >= kMostEdgeHalvings) return false;
    const double s = 0.5 * (p.s0 + p.s1);
    Vec3 d[9];
    if (!s_.EvalSecondOrder(a.u + (b.u - a.u) * s, a.v + (b.v - a.v) * s, d)) return false;
    const double g = side * Dot(n_, d[0] - o_);
    if (!(g > tol_)) return false;
    bend = std::max(bend, second(Dot(n_, alongU ? d[2] : d[6])));
    stack[top++] = Piece{s, g, p.s1, p.g1, p.depth + 1};
    stack[top++] = Piece{p.s0, p.g0, s, g, p.depth + 1};
  }
  return true;
}

std::vector<double> Tracer::SpanKnots(const std::vector<double>& expanded, const Interval& range) const {
  std::vector<double> out{range.low};
  for (double k : expanded)
    if (k > out.back() && k < range.high) out.push_back(k);
  out.push_back(range.high);
  return out;
}

std::vector<double> Tracer::Nodes(const std::vector<double>& knots, int perSpan, double shift) {
  std::vector<double> out;
  for (size_t k = 0; k + 1 < knots.size(); ++k) {
    const double a = knots[k], b = knots[k + 1];
    out.push_back(a);
    for (int j = 1; j < perSpan; ++j) out.push_back(a + (b - a) * (j + shift) / perSpan);
  }
  out.push_back(knots.back());
  return out;
}

int Tracer::Sample(const std::vector<double>& us, const std::vector<double>& vs) {
  us_ = us;
  vs_ = vs;
  const size_t nu = us.size(), nv = vs.size();
  nodes_.assign(nu * nv, Node{});
  for (size_t i = 0; i < nu; ++i)
    for (size_t j = 0; j < nv; ++j) {
      Vec3 d[9];
      if (!s_.EvalSecondOrder(us[i], vs[j], d)) return -1;
      Node& m = nodes_[i * nv + j];
      m.f = Dot(n_, d[0] - o_);
      m.fu = Dot(n_, d[1]);
      m.fuu = Dot(n_, d[2]);
      m.fv = Dot(n_, d[3]);
      m.fvv = Dot(n_, d[6]);
      if (std::fabs(m.f) <= tol_) return -1;
    }
  // Each cell: free of the section, or crossed by one arc.
  for (size_t i = 0; i + 1 < nu; ++i)
    for (size_t j = 0; j + 1 < nv; ++j) {
      const Node* c[4] = {&nodes_[i * nv + j], &nodes_[(i + 1) * nv + j], &nodes_[(i + 1) * nv + j + 1],
                          &nodes_[i * nv + j + 1]};
      const double du = us[i + 1] - us[i], dv = vs[j + 1] - vs[j];
      int crossed = 0;
      for (int k = 0; k < 4; ++k)
        if ((c[k]->f > 0) != (c[(k + 1) % 4]->f > 0)) ++crossed;
      if (crossed == 0) {
        // The bilinear interpolant of the corners stays on their side by the least corner distance;
        // f departs from it by at most (du^2 |f_uu| + dv^2 |f_vv|) / 8 (taken twice, for the cell's
        // inside).
        double least = 1e300, muu = 0, mvv = 0;
        for (const Node* k : c) {
          least = std::min(least, std::fabs(k->f));
          muu = std::max(muu, std::fabs(k->fuu));
          mvv = std::max(mvv, std::fabs(k->fvv));
        }
        if (least > 2.0 * (du * du * muu + dv * dv * mvv) / 8.0 + tol_) continue;
        // Near the section (it runs along a grid line, or turns back close to a corner): without a
        // critical point of f in the cell any section there reaches an edge, and each edge is shown
        // free of it by halving.
        const Vec2 at[4] = {{us[i], vs[j]}, {us[i + 1], vs[j]}, {us[i + 1], vs[j + 1]}, {us[i], vs[j + 1]}};
        if (!GradientSteady(c, du, dv)) return 0;
        for (int k = 0; k < 4; ++k)
          if (!EdgeKeepsSide(at[k], *c[k], at[(k + 1) % 4], *c[(k + 1) % 4], k % 2 == 0)) return 0;
      } else if (crossed == 2) {
        // One arc: the gradient, in cell units, far from zero and nearly the same at every corner.
        if (!GradientSteady(c, du, dv)) return 0;
      } else {
        return 0;
      }
    }
  return 1;
}

bool Tracer::SolveEdge(const Vec2& a, double fa, const Vec2& b, double fb, Vec2& root) const {
  // Illinois regula falsi on the edge's parameter s in [0, 1].
  double s0 = 0, s1 = 1, f0 = fa, f1 = fb;
  int kept = 0;
  for (int it = 0; it < 100; ++it) {
    const double s = (s0 * f1 - s1 * f0) / (f1 - f0);
    const Vec2 at{a.u + (b.u - a.u) * s, a.v + (b.v - a.v) * s};
    double f = 0;
    if (!Distance(at.u, at.v, f)) return false;
    if (std::fabs(f) <= 1e-3 * tol_ || s1 - s0 < 1e-15) {
      root = at;
      return true;
    }
    if ((f > 0) == (f1 > 0)) {
      s1 = s;
      f1 = f;
      if (kept == -1) f0 *= 0.5;
      kept = -1;
    } else {
      s0 = s;
      f0 = f;
      if (kept == 1) f1 *= 0.5;
      kept = 1;
    }
  }
  return false;
}

bool Tracer::PointAt(const Vec2& uv, SectionPoint& out) const {
  Vec3 d[4];
  if (!Eval(uv, 1, d)) return false;
  const Vec3 normal = Cross(d[1], d[2]);
  const double size = Norm(normal);
  if (!(size > 0.0)) return false;
  const Vec3 along = Cross(n_, normal / size);
  if (Norm(along) < kLeastCrossingSine) return false;
  out.uv = Wrapped(uv);
  out.p = d[0];
  out.t = Normalized(along);
  return true;
}

bool Tracer::OntoSection(Vec2 uv, Vec2& out) const {
  for (int it = 0; it < 20; ++it) {
    Vec3 d[4];
    if (!Eval(uv, 1, d)) return false;
    const double f = Dot(n_, d[0] - o_), fu = Dot(n_, d[1]), fv = Dot(n_, d[2]);
    if (std::fabs(f) <= 1e-3 * tol_) {
      out = uv;
      return true;
    }
    const double g = fu * fu + fv * fv;
    if (!(g > 0.0)) return false;
    uv.u -= f * fu / g;
    uv.v -= f * fv / g;
  }
  return false;
}

// The distance of x from the surface, found from the parameters uv near its foot. Newton's steps on
// the foot stop once a step moves the foot by less than a thousandth of the tolerance: the distance
// from the last foot is then the distance to within far less than that.
double Tracer::Deviation(const Vec3& x, Vec2 uv) const {
  Vec3 d[4];
  for (int it = 0; it < 6; ++it) {
    if (!Eval(uv, 1, d)) return 1e300;
    const Vec3 r = d[0] - x;
    const double a = Dot(d[1], d[1]), b = Dot(d[1], d[2]), c = Dot(d[2], d[2]);
    const double ru = Dot(d[1], r), rv = Dot(d[2], r);
    const double det = a * c - b * b;
    if (!(det > 0.0)) return 1e300;
    const double du = -(c * ru - b * rv) / det, dv = -(a * rv - b * ru) / det;
    if (Norm(d[1] * du + d[2] * dv) < 1e-3 * tol_) return Norm(r);
    uv.u = pi_.u.periodic ? uv.u + du : std::clamp(uv.u + du, pi_.u.range.low, pi_.u.range.high);
    uv.v = pi_.v.periodic ? uv.v + dv : std::clamp(uv.v + dv, pi_.v.range.low, pi_.v.range.high);
  }
  if (!Eval(uv, 0, d)) return 1e300;
  return Norm(d[0] - x);
}

bool Tracer::FitSpan(const SectionPoint& a, const SectionPoint& b, int depth, std::vector<Vec3>& poles,
                     std::vector<double>& knots) {
  const double chord = Norm(b.p - a.p);
  if (!(chord > 0.0)) return true;
  // Handles of chord / (3 cos^2(phi / 4)), phi the turn of the tangent over the span: the cubic of a
  // circular arc nearest the arc, and close for any smooth plane curve. The span's knot interval is
  // three handles long, so that the curve runs at unit speed at every joint.
  const double turn = std::acos(std::clamp(Dot(a.t, b.t), -1.0, 1.0));
  const double q = std::cos(0.25 * turn);
  const double handle = chord / (3.0 * q * q);
  const Vec3 c1 = a.p + a.t * handle, c2 = b.p - b.t * handle;
  const Vec2 buv = Beside(a.uv, b.uv);
  // The span is checked at its middle first, where it strays most, and the check stops at the first
  // point off the surfaces: the span is halved then anyway.
  double worst = Dot(a.t, b.t) > 0.0 ? 0.0 : 1e300;
  for (double s : {0.5, 0.25, 0.75}) {
    if (worst > 0.5 * tol_) break;
    const double r = 1.0 - s;
    const Vec3 x = a.p * (r * r * r) + c1 * (3 * r * r * s) + c2 * (3 * r * s * s) + b.p * (s * s * s);
    worst = std::max(worst, std::fabs(Dot(n_, x - o_)));
    if (worst > 0.5 * tol_) break;
    const Vec2 guess{a.uv.u + (buv.u - a.uv.u) * s, a.uv.v + (buv.v - a.uv.v) * s};
    worst = std::max(worst, Deviation(x, guess));
  }
  if (worst <= 0.5 * tol_) {
    if (++spans_ > kMostSpans) return false;
    poles.push_back(c1);
    poles.push_back(c2);
    poles.push_back(b.p);
    knots.push_back(knots.back() + 3.0 * handle);
    return true;
  }
  if (depth >= kMostHalvings) return false;
  Vec2 uv;
  SectionPoint m;
  if (!OntoSection(Vec2{0.5 * (a.uv.u + buv.u), 0.5 * (a.uv.v + buv.v)}, uv) || !PointAt(uv, m)) return false;
  if (Dot(m.t, b.p - a.p) < 0.0) m.t = -m.t;
  return FitSpan(a, m, depth + 1, poles, knots) && FitSpan(m, b, depth + 1, poles, knots);
}

std::shared_ptr<const BCurve> Tracer::Fit(std::vector<SectionPoint>& points, bool closed) {
  if (points.size() < 2) return nullptr;
  // Tangents run along the branch.
  for (size_t k = 0; k < points.size(); ++k) {
    const Vec3 ahead = points[std::min(k + 1, points.size() - 1)].p - points[k == 0 ? 0 : k - 1].p;
    if (Dot(points[k].t, ahead) < 0.0) points[k].t = -points[k].t;
  }
  std::vector<Vec3> poles{points.front().p};
  std::vector<double> knots{0.0};
  spans_ = 0;
  for (size_t k = 0; k + 1 < points.size(); ++k)
    if (!FitSpan(points[k], points[k + 1], 0, poles, knots)) return nullptr;
  if (knots.size() < 2) return nullptr;
  if (closed) poles.back() = poles.front();
  NurbsCurveData d;
  d.degree = 3;
  d.n_vertices = static_cast<int>(poles.size());
  d.vertex_dim = 3;
  d.n_knots = static_cast<int>(knots.size());
  d.knot_type = 5;
  d.closed = closed;
  d.curve_form = 2;
  for (const Vec3& p : poles) d.vertices.insert(d.vertices.end(), {p.x, p.y, p.z});
  d.knots = knots;
  d.knot_mult.assign(knots.size(), 3);
  d.knot_mult.front() = d.knot_mult.back() = 4;
  auto curve = std::make_shared<const BCurve>(std::move(d));
  return curve->IsValid() ? curve : nullptr;
}

std::optional<std::vector<PlaneSectionBranch>> Tracer::Run() {
  if (!s_.IsValid()) return std::nullopt;
  std::vector<PlaneSectionBranch> out;
  if (AllPolesOnOneSide()) return out;
  if (auto boundary = BoundaryInPlane()) return boundary;
  if (!std::isfinite(pi_.u.range.Length()) || !std::isfinite(pi_.v.range.Length()) || !(pi_.u.range.Length() > 0) ||
      !(pi_.v.range.Length() > 0))
    return std::nullopt;
  const std::vector<double> uk = SpanKnots(s_.ExpandedUKnots(), pi_.u.range);
  const std::vector<double> vk = SpanKnots(s_.ExpandedVKnots(), pi_.v.range);
  int decided = 0;
  for (int round = 0, per = kFirstCellsPerSpan; round <= kRefinements && decided != 1; ++round, per *= 2) {
    const long count = static_cast<long>((uk.size() - 1) * per + 1) * static_cast<long>((vk.size() - 1) * per + 1);
    if (count > kMostNodes) break;
    // A node on the plane is moved once off the round fractions of the span.
    for (double shift : {0.0, 0.3137}) {
      decided = Sample(Nodes(uk, per, shift), Nodes(vk, per, shift));
      if (decided != -1) break;
    }
    if (decided == -1) return std::nullopt;
  }
  if (decided != 1) return std::nullopt;

  // Crossed edges: along u (i, j) -> (i + 1, j), then along v (i, j) -> (i, j + 1).
  const int nu = static_cast<int>(us_.size()), nv = static_cast<int>(vs_.size());
  auto node = [&](int i, int j) -> const Node& { return nodes_[static_cast<size_t>(i) * nv + j]; };
  const int alongU = (nu - 1) * nv;
  auto uEdge = [&](int i, int j) { return i * nv + j; };
  auto vEdge = [&](int i, int j) { return alongU + i * (nv - 1) + j; };
  const int edges = alongU + nu * (nv - 1);
  std::vector<int> crossing(static_cast<size_t>(edges), -1);
  std::vector<SectionPoint> points;
  std::vector<char> onBoundary;
  auto solve = [&](int id, int i0, int j0, int i1, int j1, bool boundary) {
    const Node &a = node(i0, j0), &b = node(i1, j1);
    if ((a.f > 0) == (b.f > 0)) return true;
    Vec2 root;
    SectionPoint p;
    if (!SolveEdge(Vec2{us_[i0], vs_[j0]}, a.f, Vec2{us_[i1], vs_[j1]}, b.f, root) || !PointAt(root, p)) return false;
    crossing[static_cast<size_t>(id)] = static_cast<int>(points.size());
    points.push_back(p);
    onBoundary.push_back(boundary ? 1 : 0);
    return true;
  };
  // Across the seam of a periodic direction the last grid line is the first: its crossings are
  // the first line's, and lie on no boundary.
  const bool uSeam = pi_.u.periodic, vSeam = pi_.v.periodic;
  for (int i = 0; i + 1 < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      if (vSeam && j == nv - 1) {
        crossing[static_cast<size_t>(uEdge(i, j))] = crossing[static_cast<size_t>(uEdge(i, 0))];
        continue;
      }
      if (!solve(uEdge(i, j), i, j, i + 1, j, !vSeam && (j == 0 || j == nv - 1))) return std::nullopt;
    }
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j + 1 < nv; ++j) {
      if (uSeam && i == nu - 1) {
        crossing[static_cast<size_t>(vEdge(i, j))] = crossing[static_cast<size_t>(vEdge(0, j))];
        continue;
      }
      if (!solve(vEdge(i, j), i, j, i, j + 1, !uSeam && (i == 0 || i == nu - 1))) return std::nullopt;
    }
  if (points.empty()) return out;

  // Each crossed cell joins its two crossings.
  std::vector<std::vector<int>> links(points.size());
  for (int i = 0; i + 1 < nu; ++i)
    for (int j = 0; j + 1 < nv; ++j) {
      int ends[2], k = 0;
      for (int id : {uEdge(i, j), vEdge(i + 1, j), uEdge(i, j + 1), vEdge(i, j)})
        if (crossing[static_cast<size_t>(id)] >= 0 && k < 2) ends[k++] = crossing[static_cast<size_t>(id)];
      if (k != 2) continue;
      links[static_cast<size_t>(ends[0])].push_back(ends[1]);
      links[static_cast<size_t>(ends[1])].push_back(ends[0]);
    }
  for (size_t k = 0; k < points.size(); ++k)
    if (links[k].size() != (onBoundary[k] ? 1u : 2u)) return std::nullopt;

  std::vector<char> used(points.size(), 0);
  auto walk = [&](int start) {
    std::vector<SectionPoint> branch{points[static_cast<size_t>(start)]};
    used[static_cast<size_t>(start)] = 1;
    int previous = -1, at = start;
    for (;;) {
      int next = -1;
      for (int l : links[static_cast<size_t>(at)])
        if (l != previous && (!used[static_cast<size_t>(l)] || (l == start && branch.size() > 2))) next = l;
      if (next < 0) break;
      branch.push_back(points[static_cast<size_t>(next)]);
      if (next == start) break;
      used[static_cast<size_t>(next)] = 1;
      previous = at;
      at = next;
    }
    return branch;
  };
  auto take = [&](std::vector<SectionPoint> branch) {
    const bool closed = Norm(branch.back().p - branch.front().p) <= tol_;
    auto curve = Fit(branch, closed);
    if (!curve) return false;
    out.push_back(PlaneSectionBranch{curve, closed});
    return true;
  };
  for (size_t k = 0; k < points.size(); ++k)
    if (onBoundary[k] && !used[k] && !take(walk(static_cast<int>(k)))) return std::nullopt;
  for (size_t k = 0; k < points.size(); ++k)
    if (!used[k] && !take(walk(static_cast<int>(k)))) return std::nullopt;
  return out;
}

}  // namespace plane_section

std::optional<std::vector<PlaneSectionBranch>> SectionBSurfaceByPlane(const geom::BSurface& surface,
                                                                      const geom::Vec3& origin,
                                                                      const geom::Vec3& normal, double tol) {
  const double size = Norm(normal);
  if (!(size > 0.0) || !(tol > 0.0)) return std::nullopt;
  return plane_section::Tracer(surface, origin, normal / size, tol).Run();
}

}  // namespace kivu::pk::ops
