// The geometric consistency check of a body (see pk_consistency.h). It reads the store's records and
// the geometry records directly, so that it judges the data a reader produced without going through
// the query functions it is meant to vouch for.
#include "pk/api/pk_consistency.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <set>
#include <unordered_set>

#include "pk/api/pk_internal.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/store/PartOps.h"
#include "pk/store/Store.h"

namespace kivu::pk {
namespace {

using geom::Vec2;
using geom::Vec3;
using store::Tag;

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
  char buf[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  return buf;
}

// A curve together with the part of it an edge or fin uses, in the direction of use: the entity runs
// from curve(t0) to curve(t1); t0 > t1 when it runs against the curve's parameter.
struct Span {
  const geom::Curve* curve = nullptr;
  double t0 = 0.0, t1 = 0.0;
};

class Checker {
 public:
  Checker(const store::Session& s, const ConsistencyOptions& opt, ConsistencyReport& rep)
      : s_(s), rep_(rep),
        base_(opt.tolerance > 0.0 ? opt.tolerance : kDefaultConsistencyTolerance),
        samples_(std::clamp(opt.samples, 1, 1000)), max_faults_(std::max(1, opt.max_faults)) {}

  void Run(const store::Body& body) {
    for (Tag e : body.edges) {
      if (Full()) return;
      if (const auto* edge = s_.Get<store::Edge>(e)) CheckEdge(*edge);
    }
    for (Tag f : body.faces) {
      if (Full()) return;
      if (const auto* face = s_.Get<store::Face>(f)) CheckFace(*face);
    }
  }

 private:
  bool Full() const { return static_cast<int>(rep_.faults.size()) >= max_faults_; }

  void Measured(double d) { rep_.max_deviation = std::max(rep_.max_deviation, d); }

  void Fault(PK_check_state_t state, Tag e1, Tag e2, const Vec3& p, double dev, double tol,
             std::string message) {
    if (Full()) return;
    ConsistencyFault f;
    f.state = state;
    f.entity_1 = e1;
    f.entity_2 = e2;
    f.point[0] = p.x;
    f.point[1] = p.y;
    f.point[2] = p.z;
    f.deviation = dev;
    f.tolerance = tol;
    f.message = std::move(message);
    rep_.faults.push_back(std::move(f));
  }

  // ---- Record access --------------------------------------------------------------------------------
  const geom::Curve* CurveOf(Tag t) const {
    const auto* c = t ? s_.Get<store::CurveEnt>(t) : nullptr;
    return c && c->geom && c->geom->IsEvaluable() ? c->geom.get() : nullptr;
  }
  bool HasCurveData(Tag t) const {
    const auto* c = t ? s_.Get<store::CurveEnt>(t) : nullptr;
    return c && c->geom;
  }
  const geom::Surface* SurfaceOf(Tag t) const {
    const auto* sf = t ? s_.Get<store::SurfaceEnt>(t) : nullptr;
    return sf && sf->geom && sf->geom->IsEvaluable() ? sf->geom.get() : nullptr;
  }
  std::optional<Vec3> PointOf(Tag vertex) const {
    const auto* v = vertex ? s_.Get<store::Vertex>(vertex) : nullptr;
    const auto* p = v && v->point ? s_.Get<store::PointEnt>(v->point) : nullptr;
    if (!p || !p->geom) return std::nullopt;
    return p->geom->Pvec();
  }
  double VertexTol(Tag vertex) const {
    const auto* v = vertex ? s_.Get<store::Vertex>(vertex) : nullptr;
    return v ? v->tolerance : 0.0;
  }

  // The fins of a ring (loop: forward links; edge: other links), guarded against broken rings.
  std::vector<Tag> Ring(Tag first, bool loop_ring) const {
    std::vector<Tag> out;
    std::unordered_set<Tag> seen;
    for (Tag f = first; f && seen.insert(f).second;) {
      const auto* fin = s_.Get<store::Fin>(f);
      if (!fin) break;
      out.push_back(f);
      f = loop_ring ? fin->forward : fin->other;
    }
    return out;
  }

  // ---- Distances ----------------------------------------------------------------------------------
  // Distance from p to the curve, or nothing when the curve cannot place p.
  std::optional<double> ToCurve(const geom::Curve& c, const Vec3& p, double* t_out = nullptr) const {
    double t = 0.0;
    Vec3 q;
    if (!c.Parameterise(p, t) || !c.Eval(t, 0, &q)) return std::nullopt;
    if (t_out) *t_out = t;
    return geom::Distance(p, q);
  }
  std::optional<double> ToSurface(const geom::Surface& sf, const Vec3& p, Vec2* uv_out = nullptr) const {
    Vec2 uv;
    Vec3 q;
    if (!sf.Parameterise(p, uv) || !sf.Eval(uv.u, uv.v, 0, 0, &q)) return std::nullopt;
    if (uv_out) *uv_out = uv;
    return geom::Distance(p, q);
  }

  bool Sample(const Span& span, int k, int n, Vec3& p) const {
    const double t = span.t0 + (span.t1 - span.t0) * static_cast<double>(k) / n;
    return span.curve->Eval(t, 0, &p);
  }

  // ---- Spans --------------------------------------------------------------------------------------
  // Does the curve's parameter increase in the direction that entities with curve sense '+' run?
  // A trimmed curve runs from parm_1 to parm_2 whatever their order.
  static bool NaturalRunsForward(const geom::Curve& c) {
    if (c.Kind() == geom::CurveKind::Trimmed) {
      const auto& d = static_cast<const geom::TrimmedCurve&>(c).Data();
      return d.parm_2 >= d.parm_1;
    }
    return true;
  }

  // The span of an entity that runs along `c` (forward = along the curve's direction of use) from
  // `start` to `end` (both absent for a closed ring). For an edge's span (`edge`), an end where a
  // closed curve closes (within the tolerances of the check, the edge and its vertices) is taken at
  // the parameter there that puts the ends in the running order.
  std::optional<Span> SpanOf(const geom::Curve& c, bool forward, const std::optional<Vec3>& start,
                             const std::optional<Vec3>& end, bool ring, const store::Edge* edge = nullptr) const {
    const geom::ParamInfo pi = c.Param();
    const bool increasing = forward == NaturalRunsForward(c);
    Span span{&c, 0.0, 0.0};
    const double lo = pi.range.low, hi = pi.range.high;
    if (ring) {
      if (!std::isfinite(lo) || !std::isfinite(hi)) return std::nullopt;
      span.t0 = increasing ? lo : hi;
      span.t1 = increasing ? hi : lo;
      return span;
    }
    if (!start || !end) return std::nullopt;
    double ta = 0.0, tb = 0.0;
    if (!c.Parameterise(*start, ta) || !c.Parameterise(*end, tb)) return std::nullopt;
    if (edge && pi.closed && !pi.periodic) {
      const double tol = std::max({base_, edge->tolerance, VertexTol(edge->start), VertexTol(edge->end)});
      geom::AtClosingPoint(c, *start, *end, increasing, tol, ta, tb);
    }
    if (pi.periodic && std::isfinite(lo) && std::isfinite(hi) && hi > lo) {
      const double period = hi - lo;
      const double eps = 1e-9 * std::max(1.0, period);
      if (increasing) {
        while (tb <= ta + eps) tb += period;
        while (tb - ta > period + eps) tb -= period;
      } else {
        while (tb >= ta - eps) tb -= period;
        while (ta - tb > period + eps) tb += period;
      }
    }
    span.t0 = ta;
    span.t1 = tb;
    return span;
  }

  // True when a span of a non-periodic curve runs against the direction its sense gives.
  static bool Reversed(const Span& span, bool forward) {
    const bool increasing = forward == NaturalRunsForward(*span.curve);
    return increasing ? span.t1 < span.t0 : span.t1 > span.t0;
  }

  // The edge's own span (along its curve, from its start to its end vertex).
  std::optional<Span> EdgeSpan(const store::Edge& e) const {
    const geom::Curve* c = CurveOf(e.curve);
    if (!c) return std::nullopt;
    const bool ring = e.start == 0 && e.end == 0;
    return SpanOf(*c, c->IsPositive(), PointOf(e.start), PointOf(e.end), ring, &e);
  }

  // The span of a fin's own curve from the fin's start to its end (the fin's direction of walk).
  std::optional<Span> FinCurveSpan(const store::Fin& fin, const store::Edge& e) const {
    const geom::Curve* c = CurveOf(fin.curve);
    if (!c) return std::nullopt;
    const Tag a = fin.positive ? e.start : e.end;
    const Tag b = fin.positive ? e.end : e.start;
    const bool ring = e.start == 0 && e.end == 0;
    if (ring) return SpanOf(*c, c->IsPositive(), std::nullopt, std::nullopt, true);
    auto pa = PointOf(a), pb = PointOf(b);
    if (!pa || !pb) return std::nullopt;
    double ta = 0.0, tb = 0.0;
    if (!c->Parameterise(*pa, ta) || !c->Parameterise(*pb, tb)) return std::nullopt;
    const geom::ParamInfo pi = c->Param();
    if (pi.periodic && std::isfinite(pi.range.Length()) && pi.range.Length() > 0.0 && a == b) {
      tb = ta + pi.range.Length();  // a closed fin on a periodic curve uses one period
    }
    return Span{c, ta, tb};
  }

  // ---- Edges --------------------------------------------------------------------------------------
  void CheckVertexOnCurve(const geom::Curve& c, Tag edge, Tag vertex, double edge_tol, bool fin_curve,
                          Tag fin) {
    auto p = PointOf(vertex);
    if (!p) return;
    const double tol = std::max({base_, edge_tol, VertexTol(vertex)});
    auto d = ToCurve(c, *p);
    if (!d) {
      ++rep_.skipped;
      return;
    }
    ++rep_.vertices_checked;
    Measured(*d);
    if (*d > tol) {
      if (fin_curve) {
        Fault(PK_EDGE_state_bad_spcurve_c, edge, fin, *p, *d, tol,
              Format("the curve of fin %d of edge %d ends %.3g from vertex %d (tolerance %.3g)", fin, edge,
                     *d, vertex, tol));
      } else {
        Fault(PK_EDGE_state_bad_vertex_c, edge, vertex, *p, *d, tol,
              Format("vertex %d lies %.3g from the curve of edge %d (tolerance %.3g)", vertex, *d, edge,
                     tol));
      }
    }
  }

  void CheckEdge(const store::Edge& e) {
    const std::vector<Tag> fins = Ring(e.first_fin, false);
    const double edge_tol = std::max(base_, e.tolerance);

    if (const geom::Curve* c = CurveOf(e.curve)) {
      for (Tag v : {e.start, e.end}) {
        if (v && !(v == e.end && e.end == e.start)) CheckVertexOnCurve(*c, e.tag, v, e.tolerance, false, 0);
      }
      if (Full()) return;
      std::optional<Span> span = EdgeSpan(e);
      if (!span) {
        ++rep_.skipped;
      } else {
        const bool ring = e.start == 0 && e.end == 0;
        if (!ring && !c->Param().periodic && e.start != e.end && Reversed(*span, c->IsPositive())) {
          Vec3 p;
          span->curve->Eval(span->t0, 0, &p);
          Fault(PK_EDGE_state_reversed_c, e.tag, e.curve, p, 0.0, edge_tol,
                Format("edge %d runs against the direction its curve %d and sense give", e.tag, e.curve));
          return;
        }
        for (Tag f : fins) {
          const auto* fin = s_.Get<store::Fin>(f);
          const auto* loop = fin ? s_.Get<store::Loop>(fin->loop) : nullptr;
          const auto* face = loop ? s_.Get<store::Face>(loop->face) : nullptr;
          if (!face) continue;
          CheckSpanOnSurface(*span, *face, e.tag, 0, std::max(edge_tol, face->tolerance));
          if (Full()) return;
        }
      }
    } else if (HasCurveData(e.curve)) {
      ++rep_.skipped;  // a curve kept as data only
    }

    // Fin curves of tolerant edges.
    const geom::Curve* edge_curve = CurveOf(e.curve);
    const geom::Curve* first_fin_curve = nullptr;
    for (Tag f : fins) {
      const auto* fin = s_.Get<store::Fin>(f);
      if (!fin || !fin->curve) continue;
      const geom::Curve* fc = CurveOf(fin->curve);
      if (!fc) {
        ++rep_.skipped;
        continue;
      }
      for (Tag v : {e.start, e.end}) {
        if (v && !(v == e.end && e.end == e.start)) CheckVertexOnCurve(*fc, e.tag, v, e.tolerance, true, f);
      }
      if (Full()) return;
      std::optional<Span> span = FinCurveSpan(*fin, e);
      if (!span) {
        ++rep_.skipped;
        continue;
      }
      const auto* loop = s_.Get<store::Loop>(fin->loop);
      const auto* face = loop ? s_.Get<store::Face>(loop->face) : nullptr;
      if (face) CheckSpanOnSurface(*span, *face, e.tag, f, std::max(edge_tol, face->tolerance));
      if (Full()) return;
      // The fin curve must follow the edge: its curve, or the first other fin curve.
      const geom::Curve* ref = edge_curve ? edge_curve : first_fin_curve;
      if (ref) {
        const double tol = edge_curve ? edge_tol : 2.0 * edge_tol;
        for (int k = 0; k <= samples_ + 1 && !Full(); ++k) {
          Vec3 p;
          if (!Sample(*span, k, samples_ + 1, p)) continue;
          auto d = ToCurve(*ref, p);
          if (!d) {
            ++rep_.skipped;
            continue;
          }
          ++rep_.samples_checked;
          Measured(*d);
          if (*d > tol) {
            Fault(PK_EDGE_state_bad_spcurve_c, e.tag, f, p, *d, tol,
                  Format("the curve of fin %d strays %.3g from %s of edge %d (tolerance %.3g)", f, *d,
                         edge_curve ? "the curve" : "the other fin curve", e.tag, tol));
          }
        }
      }
      if (!first_fin_curve) first_fin_curve = fc;
    }
  }

  // Sample points of a span must lie on the face's surface.
  void CheckSpanOnSurface(const Span& span, const store::Face& face, Tag edge, Tag fin, double tol) {
    const geom::Surface* sf = SurfaceOf(face.surface);
    if (!sf) {
      ++rep_.skipped;
      return;
    }
    for (int k = 0; k <= samples_ + 1 && !Full(); ++k) {
      Vec3 p;
      if (!Sample(span, k, samples_ + 1, p)) {
        ++rep_.skipped;
        continue;
      }
      auto d = ToSurface(*sf, p);
      if (!d) {
        ++rep_.skipped;
        continue;
      }
      ++rep_.samples_checked;
      Measured(*d);
      if (*d > tol) {
        if (fin) {
          Fault(PK_EDGE_state_bad_spcurve_c, edge, fin, p, *d, tol,
                Format("the curve of fin %d of edge %d lies %.3g off the surface of face %d (tolerance %.3g)",
                       fin, edge, *d, face.tag, tol));
        } else {
          Fault(PK_FACE_state_bad_edge_c, face.tag, edge, p, *d, tol,
                Format("the curve of edge %d lies %.3g off the surface of face %d (tolerance %.3g)", edge, *d,
                       face.tag, tol));
        }
      }
    }
  }

  // ---- Faces --------------------------------------------------------------------------------------
  void CheckFace(const store::Face& face) {
    const auto* sent = face.surface ? s_.Get<store::SurfaceEnt>(face.surface) : nullptr;
    if (!sent || !sent->geom) {
      Vec3 origin;
      Fault(PK_TOPOL_state_no_geom_c, face.tag, 0, origin, 0.0, 0.0,
            Format("face %d has no surface", face.tag));
      return;
    }
    const geom::Surface* sf = SurfaceOf(face.surface);
    if (!sf) {
      ++rep_.skipped;
      return;
    }
    // Every vertex of the face on its surface.
    std::set<Tag> vertices;
    for (Tag l : face.loops) {
      const auto* loop = s_.Get<store::Loop>(l);
      if (!loop) continue;
      for (Tag f : Ring(loop->first_fin, true)) {
        const auto* fin = s_.Get<store::Fin>(f);
        if (!fin) continue;
        if (fin->vertex) vertices.insert(fin->vertex);
        if (const auto* e = fin->edge ? s_.Get<store::Edge>(fin->edge) : nullptr) {
          if (e->start) vertices.insert(e->start);
          if (e->end) vertices.insert(e->end);
        }
      }
    }
    for (Tag v : vertices) {
      auto p = PointOf(v);
      if (!p) continue;
      const double tol = std::max({base_, VertexTol(v), face.tolerance});
      auto d = ToSurface(*sf, *p);
      if (!d) {
        ++rep_.skipped;
        continue;
      }
      ++rep_.vertices_checked;
      Measured(*d);
      if (*d > tol) {
        Fault(PK_FACE_state_bad_vertex_c, face.tag, v, *p, *d, tol,
              Format("vertex %d lies %.3g off the surface of face %d (tolerance %.3g)", v, *d, face.tag, tol));
        if (Full()) return;
      }
    }
    CheckOrientation(face, *sf);
  }

  // The points of a fin in its direction of walk (ends included).
  bool FinPoints(const store::Fin& fin, std::vector<Vec3>& out) const {
    const auto* e = fin.edge ? s_.Get<store::Edge>(fin.edge) : nullptr;
    if (!e) return true;  // the fin of an isolated loop adds nothing
    std::optional<Span> span;
    if (fin.curve) {
      span = FinCurveSpan(fin, *e);
      if (span && e->start == 0 && e->end == 0) return false;  // direction of a ring fin curve unknown
    } else if (CurveOf(e->curve)) {
      span = EdgeSpan(*e);
      if (span && !fin.positive) std::swap(span->t0, span->t1);
    } else {
      // An edge without a curve (an apex): its vertices only.
      const Tag a = fin.positive ? e->start : e->end;
      if (auto p = PointOf(a)) out.push_back(*p);
      return true;
    }
    if (!span) return false;
    const int n = samples_ + 1;
    for (int k = 0; k <= n; ++k) {
      Vec3 p;
      if (!Sample(*span, k, n, p)) return false;
      out.push_back(p);
    }
    return true;
  }

  void CheckOrientation(const store::Face& face, const geom::Surface& sf) {
    using K = geom::SurfaceKind;
    const K kind = sf.Kind();
    if (kind == K::Sphere || kind == K::Torus || kind == K::Spun) return;  // complements are faces too
    const geom::SurfaceParamInfo pi = sf.Param();
    // A surface closed in a direction without being periodic in it (a B-surface made from a
    // cylinder) is laid out as a periodic one: a loop round it jumps by the whole range where it
    // crosses the closure, and unwrapped it winds once like a loop round a periodic surface.
    const auto wraps = [](const geom::ParamInfo& p) {
      return (p.periodic || p.closed) && std::isfinite(p.range.Length()) && p.range.Length() > 0.0;
    };
    const bool up = wraps(pi.u);
    const bool vp = wraps(pi.v);
    if (up && vp) return;
    const double pu = up ? pi.u.range.Length() : 0.0;
    const double pv = vp ? pi.v.range.Length() : 0.0;

    struct LoopArea {
      Tag loop = 0;
      int wind_u = 0, wind_v = 0;
      double au = 0.0;  // -integral of v du
      double av = 0.0;  // integral of u dv
    };
    std::vector<LoopArea> areas;
    for (Tag l : face.loops) {
      const auto* loop = s_.Get<store::Loop>(l);
      if (!loop) return;
      std::vector<Vec3> pts;
      for (Tag f : Ring(loop->first_fin, true)) {
        const auto* fin = s_.Get<store::Fin>(f);
        if (!fin) return;
        std::vector<Vec3> fp;
        if (!FinPoints(*fin, fp)) {
          ++rep_.skipped;
          return;
        }
        for (const Vec3& p : fp) {
          if (pts.empty() || geom::Distance(pts.back(), p) > 0.0) pts.push_back(p);
        }
      }
      if (pts.size() < 3) continue;  // a point or a slit: no area of its own
      if (geom::Distance(pts.back(), pts.front()) > 0.0) pts.push_back(pts.front());
      std::vector<Vec2> uv(pts.size());
      for (size_t i = 0; i < pts.size(); ++i) {
        if (!sf.Parameterise(pts[i], uv[i])) {
          ++rep_.skipped;
          return;
        }
        if (i > 0) {
          if (up) uv[i].u += std::round((uv[i - 1].u - uv[i].u) / pu) * pu;
          if (vp) uv[i].v += std::round((uv[i - 1].v - uv[i].v) / pv) * pv;
        }
      }
      LoopArea a;
      a.loop = l;
      const Vec2 gap{uv.back().u - uv.front().u, uv.back().v - uv.front().v};
      const double span_u = up ? pu : 0.0, span_v = vp ? pv : 0.0;
      if (up) a.wind_u = static_cast<int>(std::lround(gap.u / pu));
      if (vp) a.wind_v = static_cast<int>(std::lround(gap.v / pv));
      // The loop must close in parameter space up to whole periods; a loop through a singular point
      // of the parameterisation does not, and then the area is not defined.
      const double res_u = std::fabs(gap.u - a.wind_u * span_u), res_v = std::fabs(gap.v - a.wind_v * span_v);
      double extent = 0.0;
      for (const Vec2& q : uv) extent = std::max({extent, std::fabs(q.u - uv[0].u), std::fabs(q.v - uv[0].v)});
      if (res_u > 1e-6 * std::max(1.0, extent) || res_v > 1e-6 * std::max(1.0, extent)) {
        ++rep_.skipped;
        return;
      }
      for (size_t i = 0; i + 1 < uv.size(); ++i) {
        a.au -= 0.5 * (uv[i].v + uv[i + 1].v) * (uv[i + 1].u - uv[i].u);
        a.av += 0.5 * (uv[i].u + uv[i + 1].u) * (uv[i + 1].v - uv[i].v);
      }
      areas.push_back(a);
    }
    if (areas.empty()) return;
    int total_u = 0, total_v = 0;
    bool any_u = false, any_v = false;
    for (const LoopArea& a : areas) {
      total_u += a.wind_u;
      total_v += a.wind_v;
      any_u = any_u || a.wind_u != 0;
      any_v = any_v || a.wind_v != 0;
    }
    if (any_u && any_v) return;
    double area = 0.0, magnitude = 0.0;
    for (const LoopArea& a : areas) {
      const double part = any_v ? a.av : a.au;
      area += part;
      magnitude += std::fabs(part);
    }
    if (any_u && (total_u != 0 || vp)) return;  // bounded by a singular point, or not decidable
    if (any_v && (total_v != 0 || up)) return;
    if (magnitude <= 0.0) return;
    rep_.loops_checked += static_cast<int>(areas.size());
    const double sigma = (sf.IsPositive() == face.positive) ? 1.0 : -1.0;
    const double eps = 1e-9 * magnitude;
    // The face lies on the left of every loop: its area is positive, every loop that closes in
    // parameter space is a hole (negative) except the one outer loop of a face without winding loops.
    Tag wrong = 0;
    if (sigma * area < -eps) {
      double largest = -1.0;
      for (const LoopArea& a : areas) {
        const double part = std::fabs(any_v ? a.av : a.au);
        if (part > largest) largest = part, wrong = a.loop;
      }
    } else {
      const LoopArea* outer = nullptr;
      for (const LoopArea& a : areas) {
        if (a.wind_u != 0 || a.wind_v != 0) continue;
        if (sigma * (any_v ? a.av : a.au) <= eps) continue;
        if (any_u || any_v || outer) {
          wrong = a.loop;
          break;
        }
        outer = &a;
      }
    }
    if (wrong) {
      Vec3 p;
      Fault(PK_FACE_state_bad_loops_c, face.tag, wrong, p, 0.0, 0.0,
            Format("loop %d of face %d runs the wrong way round for the face's sense and surface normal "
                   "(signed area of the face %.3g of %.3g)",
                   wrong, face.tag, sigma * area, magnitude));
    }
  }

  const store::Session& s_;
  ConsistencyReport& rep_;
  double base_;
  int samples_;
  int max_faults_;
};

}  // namespace

PK_ERROR_code_t CheckBodyConsistency(PK_BODY_t body, const ConsistencyOptions& options,
                                     ConsistencyReport* report) {
  static const char* kFn = "CheckBodyConsistency";
  if (!report) return Fail(kFn, PK_ERROR_null_arg_address, 0, "no report given", 3);
  PK_ERROR_code_t err = 0;
  const auto* b = Lookup<store::Body>(kFn, body, &err);
  if (!b) return err;
  ConsistencyReport rep;
  // Geometry is judged only on sound topology: a broken ring or a reference outside the body is
  // reported as such, and nothing else is looked at.
  const std::string structure = store::CheckBodyStructure(store::TheSession(), body);
  if (!structure.empty()) {
    ConsistencyFault f;
    f.state = PK_BODY_state_corrupt_c;
    f.entity_1 = body;
    f.message = "the topology of body " + std::to_string(body) + " is corrupt: " + structure;
    rep.faults.push_back(std::move(f));
  } else {
    Checker(store::TheSession(), options, rep).Run(*b);
  }
  *report = std::move(rep);
  return PK_ERROR_no_errors;
}

const char* CheckStateName(PK_check_state_t state) {
  struct Entry {
    PK_check_state_t state;
    const char* name;
  };
  static const Entry kNames[] = {
      {PK_ENTITY_state_valid_c, "PK_ENTITY_state_valid_c"},
      {PK_BODY_state_inside_out_c, "PK_BODY_state_inside_out_c"},
      {PK_BODY_state_corrupt_c, "PK_BODY_state_corrupt_c"},
      {PK_TOPOL_state_no_geom_c, "PK_TOPOL_state_no_geom_c"},
      {PK_FACE_state_self_int_c, "PK_FACE_state_self_int_c"},
      {PK_GEOM_state_self_int_c, "PK_GEOM_state_self_int_c"},
      {PK_GEOM_state_degenerate_c, "PK_GEOM_state_degenerate_c"},
      {PK_ENTITY_state_invalid_c, "PK_ENTITY_state_invalid_c"},
      {PK_TOPOL_state_size_box_c, "PK_TOPOL_state_size_box_c"},
      {PK_TOPOL_state_check_fail_c, "PK_TOPOL_state_check_fail_c"},
      {PK_FACE_state_bad_face_face_c, "PK_FACE_state_bad_face_face_c"},
      {PK_EDGE_state_open_c, "PK_EDGE_state_open_c"},
      {PK_EDGE_state_bad_vertex_c, "PK_EDGE_state_bad_vertex_c"},
      {PK_EDGE_state_reversed_c, "PK_EDGE_state_reversed_c"},
      {PK_EDGE_state_bad_spcurve_c, "PK_EDGE_state_bad_spcurve_c"},
      {PK_EDGE_state_vertices_touch_c, "PK_EDGE_state_vertices_touch_c"},
      {PK_FACE_state_bad_vertex_c, "PK_FACE_state_bad_vertex_c"},
      {PK_FACE_state_bad_edge_c, "PK_FACE_state_bad_edge_c"},
      {PK_FACE_state_bad_edge_order_c, "PK_FACE_state_bad_edge_order_c"},
      {PK_FACE_state_no_vtx_at_sing_c, "PK_FACE_state_no_vtx_at_sing_c"},
      {PK_FACE_state_bad_loops_c, "PK_FACE_state_bad_loops_c"},
      {PK_TOPOL_state_not_G1_c, "PK_TOPOL_state_not_G1_c"},
      {PK_REGION_state_bad_shells_c, "PK_REGION_state_bad_shells_c"},
      {PK_FACE_state_check_fail_c, "PK_FACE_state_check_fail_c"},
      {PK_FACE_state_bad_wire_fa_ed_c, "PK_FACE_state_bad_wire_fa_ed_c"},
      {PK_EDGE_state_bad_wire_ed_ed_c, "PK_EDGE_state_bad_wire_ed_ed_c"},
      {PK_EDGE_state_bad_face_order_c, "PK_EDGE_state_bad_face_order_c"},
      {PK_SHELL_state_bad_topol_geom_c, "PK_SHELL_state_bad_topol_geom_c"},
      {PK_SHELL_state_bad_sh_sh_c, "PK_SHELL_state_bad_sh_sh_c"},
      {PK_BODY_state_bad_regions_c, "PK_BODY_state_bad_regions_c"},
      {PK_BODY_state_invalid_ident_c, "PK_BODY_state_invalid_ident_c"},
      {PK_EDGE_state_open_nmnl_c, "PK_EDGE_state_open_nmnl_c"},
      {PK_EDGE_state_bad_vertex_nmnl_c, "PK_EDGE_state_bad_vertex_nmnl_c"},
      {PK_EDGE_state_bad_sp_nmnl_c, "PK_EDGE_state_bad_sp_nmnl_c"},
      {PK_EDGE_state_reversed_nmnl_c, "PK_EDGE_state_reversed_nmnl_c"},
  };
  for (const Entry& e : kNames) {
    if (e.state == state) return e.name;
  }
  return "unknown state";
}

}  // namespace kivu::pk
