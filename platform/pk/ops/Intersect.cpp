// Intersections of curves and surfaces through OCCT's intersectors, answered in the records'
// parameterisations. Results are ordered deterministically: points along the (first) curve, curves by
// their start point.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <Extrema_ExtCC.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomInt_IntSS.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

#include "pk/api/pk_geom.h"
#include "pk/bridge/BridgeUtil.h"
#include "pk/bridge/ExactKey.h"
#include "pk/bridge/RecordFromOcct.h"
#include "pk/geometry/Numeric.h"
#include "pk/geometry/OcctCache.h"
#include "pk/ops/Budget.h"
#include "pk/ops/FlatBSurface.h"
#include "pk/ops/GuardedCall.h"
#include "pk/ops/OpsCommon.h"
#include "pk/ops/PlaneSection.h"
#include "pk/store/TagCaches.h"

namespace kivu::pk::ops {

using namespace geom;

namespace {

// A B-surface whose poles all lie in one plane (within the modelling resolution), as that plane with
// the normal the B-surface has at the middle of its parameters. CAD exports often write flat faces
// so; intersected as planes, they cost what their analytic twins cost instead of a walk over two
// parametric patches.
std::optional<gp_Pln> FlatBSurfacePlane(const Surface& s, const OcctSurfaceCache& sc) {
  if (s.Kind() != SurfaceKind::BSurface || sc.surface.IsNull() ||
      !sc.surface->IsKind(STANDARD_TYPE(Geom_BSplineSurface)))
    return std::nullopt;
  try {
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    sc.surface->Bounds(u0, u1, v0, v1);
    return PlaneOfFlatBSpline(sc.surface, (u0 + u1) / 2, (v0 + v1) / 2, Precision::Confusion());
  } catch (const Standard_Failure&) {
    return std::nullopt;
  }
}

// Cylinders, cones, spheres and tori: the curved surfaces OCCT intersects with a plane in closed form.
bool IsCurvedAnalytic(SurfaceKind k) {
  return k == SurfaceKind::Cylinder || k == SurfaceKind::Cone || k == SurfaceKind::Sphere || k == SurfaceKind::Torus;
}

// Whether every pole of a B-surface lies on a plane within the modelling resolution: the whole
// B-surface then does, its points being weighted means of its poles.
bool PolesOnPlane(const OcctSurfaceCache& sc, const gp_Pln& plane) {
  const auto bs = opencascade::handle<Geom_BSplineSurface>::DownCast(sc.surface);
  if (bs.IsNull()) return false;
  const TColgp_Array2OfPnt& poles = bs->Poles();
  for (int i = poles.LowerRow(); i <= poles.UpperRow(); ++i)
    for (int j = poles.LowerCol(); j <= poles.UpperCol(); ++j)
      if (plane.Distance(poles(i, j)) > Precision::Confusion()) return false;
  return true;
}

// Distances below this count as meeting: ten times the session precision, which absorbs the rounding
// of curves made from positions given to the precision.
double MeetTol() { return 10.0 * ops::Precision(); }

// The size box: the part of space the kernel models in.
constexpr double kSizeBox = 500.0;

// An OCCT curve over the record interval [t0, t1] (record parameters), and the OCCT interval.
struct OcctUse {
  opencascade::handle<Geom_Curve> curve;  // trimmed to the interval
  OcctParamMap map;
  double o0 = 0.0, o1 = 0.0;  // OCCT interval, o0 < o1
};

bool UseOf(const Curve& c, double t0, double t1, OcctUse& u) {
  const OcctCurveCache& cc = OcctCurve(c);
  if (cc.curve.IsNull()) return false;
  u.map = cc.map;
  u.o0 = cc.map.ToOcct(t0);
  u.o1 = cc.map.ToOcct(t1);
  if (u.o1 < u.o0) std::swap(u.o0, u.o1);
  u.curve = new Geom_TrimmedCurve(cc.curve, u.o0, u.o1);
  return true;
}

struct CurveHit {
  Vec3 p;
  double t1 = 0.0, t2 = 0.0;  // record parameters (on the first and second curve / surface u, v)
  double v = 0.0;             // second surface parameter
  PK_intersect_vector_t kind = PK_intersect_vector_simple_c;
};

void SortAndMerge(std::vector<CurveHit>& hits, double tol) {
  std::stable_sort(hits.begin(), hits.end(), [](const CurveHit& a, const CurveHit& b) { return a.t1 < b.t1; });
  std::vector<CurveHit> out;
  for (const CurveHit& h : hits) {
    bool dup = false;
    for (const CurveHit& o : out)
      if (Distance(o.p, h.p) <= tol && o.kind == h.kind) dup = true;
    if (!dup) out.push_back(h);
  }
  hits.swap(out);
}

// The curve's unit tangent at t, also where it has no speed (the limit from inside, as
// PK_CURVE_eval_with_tangent gives it); zero where it has none, which a crossing test takes as tangent.
Vec3 UnitTangent(const Curve& c, double t) {
  Vec3 u;
  return CurveUnitTangent(c, t, &u) ? u : Vec3{};
}

bool Lexicographic(const Vec3& a, const Vec3& b, double tol) {
  for (int i = 0; i < 3; ++i) {
    if (a[i] < b[i] - tol) return true;
    if (a[i] > b[i] + tol) return false;
  }
  return false;
}

// The parameter interval of an infinite OCCT line that lies inside a box.
bool ClipLine(const gp_Lin& l, const double box[6], double& a, double& b) {
  a = -std::numeric_limits<double>::infinity();
  b = std::numeric_limits<double>::infinity();
  const double o[3] = {l.Location().X(), l.Location().Y(), l.Location().Z()};
  const double d[3] = {l.Direction().X(), l.Direction().Y(), l.Direction().Z()};
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-15) {
      if (o[i] < box[i] || o[i] > box[i + 3]) return false;
      continue;
    }
    double s0 = (box[i] - o[i]) / d[i], s1 = (box[i + 3] - o[i]) / d[i];
    if (s0 > s1) std::swap(s0, s1);
    a = std::max(a, s0);
    b = std::min(b, s1);
  }
  return b > a;
}

bool InBox(const Vec3& p, const double box[6], double tol) {
  for (int i = 0; i < 3; ++i)
    if (p[i] < box[i] - tol || p[i] > box[i + 3] + tol) return false;
  return true;
}

bool InUvBox(const PK_UVBOX_t& b, double u, double v, double tol) {
  return u >= b.param[0] - tol && u <= b.param[2] + tol && v >= b.param[1] - tol && v <= b.param[3] + tol;
}

// Record parameters of an OCCT surface point, periodic directions wrapped into the record's range.
void RecordUv(const Surface& s, const OcctSurfaceCache& sc, double ou, double ov, double& u, double& v) {
  bridge::SurfaceParamMap m;
  m.u = sc.u;
  m.v = sc.v;
  m.swapped = sc.swapped;
  m.FromOcct(ou, ov, u, v);
  const SurfaceParamInfo pi = s.Param();
  if (pi.u.periodic) u = WrapPeriodic(u, pi.u.range.low, pi.u.range.Length());
  if (pi.v.periodic) v = WrapPeriodic(v, pi.v.range.low, pi.v.range.Length());
}

bool BoundsOk(const char* fn, const Curve& c, PK_INTERVAL_t b, PK_CURVE_t tag, int arg, double& t0, double& t1,
              PK_ERROR_code_t* err) {
  t0 = b.value[0];
  t1 = b.value[1];
  if (!std::isfinite(t0) || !std::isfinite(t1) || t1 < t0) {
    *err = Fail(fn, PK_ERROR_bad_value, tag, "the bounds are not an interval", arg);
    return false;
  }
  const ParamInfo pi = c.Param();
  const double tol = 1e-9 * std::max({1.0, std::fabs(t0), std::fabs(t1)});
  if (!pi.periodic && (t0 < pi.range.low - tol || t1 > pi.range.high + tol)) {
    *err = Fail(fn, PK_ERROR_bad_value, tag, "the bounds lie outside the curve", arg);
    return false;
  }
  if (pi.periodic && t1 - t0 > pi.range.Length() + tol) {
    *err = Fail(fn, PK_ERROR_bad_value, tag, "the bounds are longer than a period", arg);
    return false;
  }
  return true;
}

// The points, parameters and kinds of the hits, as the interface hands them out.
PK_ERROR_code_t HandOutHits(const std::vector<CurveHit>& hits, int* n_vectors, PK_VECTOR_t** vectors, double** ts_1,
                            double** ts_2, PK_intersect_vector_t** types) {
  std::vector<PK_VECTOR_t> pv;
  std::vector<double> t1v, t2v;
  std::vector<PK_intersect_vector_t> kv;
  for (const CurveHit& h : hits) {
    pv.push_back(ToPk(h.p));
    t1v.push_back(h.t1);
    t2v.push_back(h.t2);
    kv.push_back(h.kind);
  }
  HandOut(pv, n_vectors, vectors);
  HandOut(t1v, nullptr, ts_1);
  HandOut(t2v, nullptr, ts_2);
  HandOut(kv, nullptr, types);
  return PK_ERROR_no_errors;
}

// ---- Curve-curve answers asked before ----------------------------------------------------------------
// The sweep tests of recognition intersect the same iso-curves with the same edge curves again and
// again, each time in new copies of the records, and on B-curves every asking is a global search of
// OCCT's. An answer is a function of what it is worked out from: the two records (evaluated to place
// and classify the points), the OCCT curves handed to the search with their parameter maps, the
// bounds, the box and the tolerance. A question holds all of these bit for bit, so a kept answer is
// the one the search would give again; records or OCCT curves of other kinds are not kept.

using MeetQuestion = bridge::ExactKey;
using MeetQuestionHash = bridge::ExactKeyHash;
using bridge::Put;
using bridge::PutInt;

void Put(std::vector<std::uint64_t>& w, const Vec3& v) {
  for (int i = 0; i < 3; ++i) Put(w, v[i]);
}

// The record's defining fields; false for kinds whose answers are not kept.
bool PutRecord(std::vector<std::uint64_t>& w, const Curve& c) {
  PutInt(w, static_cast<int>(c.Kind()));
  PutInt(w, c.Sense());
  switch (c.Kind()) {
    case CurveKind::Line: {
      const LineData& d = static_cast<const Line&>(c).Data();
      Put(w, d.pvec);
      Put(w, d.direction);
      return true;
    }
    case CurveKind::Circle: {
      const CircleData& d = static_cast<const Circle&>(c).Data();
      Put(w, d.centre);
      Put(w, d.normal);
      Put(w, d.x_axis);
      Put(w, d.radius);
      return true;
    }
    case CurveKind::Ellipse: {
      const EllipseData& d = static_cast<const Ellipse&>(c).Data();
      Put(w, d.centre);
      Put(w, d.normal);
      Put(w, d.x_axis);
      Put(w, d.major_radius);
      Put(w, d.minor_radius);
      return true;
    }
    case CurveKind::BCurve: {
      const NurbsCurveData& n = static_cast<const BCurve&>(c).Nurbs();
      for (const long long i : {n.degree, n.n_vertices, n.vertex_dim, n.n_knots, n.knot_type, n.curve_form})
        PutInt(w, i);
      PutInt(w, (n.periodic ? 1 : 0) | (n.closed ? 2 : 0) | (n.rational ? 4 : 0));
      PutInt(w, static_cast<long long>(n.vertices.size()));
      for (const double v : n.vertices) Put(w, v);
      PutInt(w, static_cast<long long>(n.knot_mult.size()));
      for (const int m : n.knot_mult) PutInt(w, m);
      PutInt(w, static_cast<long long>(n.knots.size()));
      for (const double k : n.knots) Put(w, k);
      return true;
    }
    default:
      return false;
  }
}

// The OCCT curve's defining data; false for types whose answers are not kept.
bool PutOcct(std::vector<std::uint64_t>& w, const opencascade::handle<Geom_Curve>& g) {
  if (g.IsNull()) return false;
  const opencascade::handle<Standard_Type>& type = g->DynamicType();
  if (type == STANDARD_TYPE(Geom_TrimmedCurve)) {
    const auto t = opencascade::handle<Geom_TrimmedCurve>::DownCast(g);
    PutInt(w, 1);
    Put(w, t->FirstParameter());
    Put(w, t->LastParameter());
    return PutOcct(w, t->BasisCurve());
  }
  if (type == STANDARD_TYPE(Geom_Line)) {
    const gp_Ax1& a = opencascade::handle<Geom_Line>::DownCast(g)->Position();
    PutInt(w, 2);
    Put(w, a.Location().XYZ());
    Put(w, a.Direction().XYZ());
    return true;
  }
  const auto put_frame = [&w](const gp_Ax2& a) {
    Put(w, a.Location().XYZ());
    Put(w, a.Direction().XYZ());
    Put(w, a.XDirection().XYZ());
    Put(w, a.YDirection().XYZ());
  };
  if (type == STANDARD_TYPE(Geom_Circle)) {
    const auto c = opencascade::handle<Geom_Circle>::DownCast(g);
    PutInt(w, 3);
    put_frame(c->Position());
    Put(w, c->Radius());
    return true;
  }
  if (type == STANDARD_TYPE(Geom_Ellipse)) {
    const auto e = opencascade::handle<Geom_Ellipse>::DownCast(g);
    PutInt(w, 4);
    put_frame(e->Position());
    Put(w, e->MajorRadius());
    Put(w, e->MinorRadius());
    return true;
  }
  if (type == STANDARD_TYPE(Geom_BSplineCurve)) {
    const auto b = opencascade::handle<Geom_BSplineCurve>::DownCast(g);
    PutInt(w, 5);
    PutInt(w, b->Degree());
    PutInt(w, (b->IsPeriodic() ? 1 : 0) | (b->IsRational() ? 2 : 0));
    PutInt(w, b->NbPoles());
    for (int i = 1; i <= b->NbPoles(); ++i) {
      Put(w, b->Pole(i).XYZ());
      if (b->IsRational()) Put(w, b->Weight(i));
    }
    PutInt(w, b->NbKnots());
    for (int i = 1; i <= b->NbKnots(); ++i) {
      Put(w, b->Knot(i));
      PutInt(w, b->Multiplicity(i));
    }
    return true;
  }
  return false;
}

bool PutUse(std::vector<std::uint64_t>& w, const Curve& c, const OcctUse& u, double t0, double t1) {
  Put(w, t0);
  Put(w, t1);
  Put(w, u.map.scale);
  Put(w, u.map.offset);
  return PutRecord(w, c) && PutOcct(w, u.curve);
}

// The question of intersecting c1 over [a0, a1] with c2 over [b0, b1]; false when it is not kept.
bool AskedAs(const Curve& c1, const OcctUse& u1, double a0, double a1, const Curve& c2, const OcctUse& u2, double b0,
             double b1, const PK_CURVE_intersect_curve_o_t& o, double tol, MeetQuestion& q) {
  q.words.clear();
  Put(q.words, tol);
  PutInt(q.words, o.have_box ? 1 : 0);
  if (o.have_box)
    for (const double x : o.box.coord) Put(q.words, x);
  if (!PutUse(q.words, c1, u1, a0, a1) || !PutUse(q.words, c2, u2, b0, b1)) return false;
  q.Seal();
  return true;
}

// Kept answers over the whole session, up to a bound on their number and on the words of their
// questions (long B-curves make long questions); reaching either empties them.
constexpr size_t kMeetAnswersBound = 1 << 12;
constexpr size_t kMeetWordsBound = size_t{1} << 21;

struct MeetAnswers {
  std::unordered_map<MeetQuestion, std::vector<CurveHit>, MeetQuestionHash> answers;
  size_t words = 0;
  void Clear() {
    answers.clear();
    words = 0;
  }
};

MeetAnswers& KeptMeetAnswers() {
  static MeetAnswers kept;
  static const store::TagCacheRegistration registration([] { kept.Clear(); });
  return kept;
}

}  // namespace

}  // namespace kivu::pk::ops

using namespace kivu::pk;
using namespace kivu::pk::ops;
using kivu::pk::geom::Vec3;

namespace {

// The lines in which a plane parallel to the axis of a cylinder, or through the axis of a cone,
// meets it (either surface may be the plane): a cylinder's rulings at the plane's distance from
// its axis (one when the plane touches it, none when it misses it), a cone's two generators
// through its apex. Empty for any other pair, or when the plane leans to the axis.
std::vector<opencascade::handle<Geom_Curve>> RulingsInPlane(const opencascade::handle<Geom_Surface>& a,
                                                            const opencascade::handle<Geom_Surface>& b, double tol,
                                                            bool& decided) {
  decided = false;
  auto plane = opencascade::handle<Geom_Plane>::DownCast(b);
  opencascade::handle<Geom_Surface> other = a;
  if (plane.IsNull()) {
    plane = opencascade::handle<Geom_Plane>::DownCast(a);
    other = b;
  }
  if (plane.IsNull()) return {};
  const gp_Pln p = plane->Pln();
  const gp_Dir normal = p.Axis().Direction();
  std::vector<opencascade::handle<Geom_Curve>> out;
  if (auto cone = opencascade::handle<Geom_ConicalSurface>::DownCast(other); !cone.IsNull()) {
    const gp_Cone c = cone->Cone();
    const gp_Dir axis = c.Axis().Direction();
    if (std::fabs(axis.Dot(normal)) > 1e-12 || p.Distance(c.Location()) > tol) return {};
    const gp_Dir across = normal.Crossed(axis);
    const double semi = c.SemiAngle();
    for (double side : {1.0, -1.0}) {
      const gp_Vec d = gp_Vec(axis) * std::cos(semi) + gp_Vec(across) * (side * std::sin(semi));
      out.push_back(new Geom_Line(gp_Lin(c.Apex(), gp_Dir(d))));
    }
    decided = true;
    return out;
  }
  if (auto cylinder = opencascade::handle<Geom_CylindricalSurface>::DownCast(other); !cylinder.IsNull()) {
    const gp_Cylinder c = cylinder->Cylinder();
    const gp_Dir axis = c.Axis().Direction();
    if (std::fabs(axis.Dot(normal)) > 1e-12) return {};
    // The foot of the axis on the plane and the distance to it, signed along the normal.
    const gp_Vec off(p.Location(), c.Location());
    const double d = off.Dot(gp_Vec(normal));
    const gp_Pnt foot = c.Location().Translated(gp_Vec(normal) * -d);
    const double r = c.Radius();
    decided = true;
    if (std::fabs(d) > r + tol) return out;
    const gp_Dir across = normal.Crossed(axis);
    if (std::fabs(std::fabs(d) - r) <= tol) {
      out.push_back(new Geom_Line(gp_Lin(foot, axis)));
      return out;
    }
    const double h = std::sqrt(r * r - d * d);
    for (double side : {-1.0, 1.0}) out.push_back(new Geom_Line(gp_Lin(foot.Translated(gp_Vec(across) * (side * h)), axis)));
    return out;
  }
  return {};
}

}  // namespace

extern "C" {

PK_ERROR_code_t PK_CURVE_intersect_curve(PK_CURVE_t curve_1, PK_INTERVAL_t bounds_1, PK_CURVE_t curve_2,
                                         PK_INTERVAL_t bounds_2, const PK_CURVE_intersect_curve_o_t* options,
                                         int* n_vectors, PK_VECTOR_t** vectors, double** ts_1, double** ts_2,
                                         PK_intersect_vector_t** types) {
  static const char* fn = "PK_CURVE_intersect_curve";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!n_vectors) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 6);
    PK_ERROR_code_t err = 0;
    auto c1 = CurveArg(fn, curve_1, &err, 1);
    if (!c1) return err;
    auto c2 = CurveArg(fn, curve_2, &err, 3);
    if (!c2) return err;
    PK_CURVE_intersect_curve_o_t o;
    PK_CURVE_intersect_curve_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 1, 5)) return e;
      o = *options;
    }
    double a0, a1, b0, b1;
    if (!BoundsOk(fn, *c1, bounds_1, curve_1, 2, a0, a1, &err)) return err;
    if (!BoundsOk(fn, *c2, bounds_2, curve_2, 4, b0, b1, &err)) return err;
    OcctUse u1, u2;
    if (!UseOf(*c1, a0, a1, u1) || !UseOf(*c2, b0, b1, u2))
      return Fail(fn, PK_ERROR_unsupported_operation, 0, "a curve cannot be handed to the intersector");
    const double tol = MeetTol();
    MeetQuestion question;
    const bool keep = AskedAs(*c1, u1, a0, a1, *c2, u2, b0, b1, o, tol, question);
    MeetAnswers& kept = KeptMeetAnswers();
    std::vector<CurveHit> hits;
    if (const auto it = keep ? kept.answers.find(question) : kept.answers.end(); it != kept.answers.end()) {
      hits = it->second;
      return HandOutHits(hits, n_vectors, vectors, ts_1, ts_2, types);
    }
    auto add = [&](double o1, double o2, PK_intersect_vector_t kind) {
      CurveHit h;
      h.t1 = u1.map.FromOcct(o1);
      h.t2 = u2.map.FromOcct(o2);
      Vec3 p1, p2;
      if (!c1->Eval(h.t1, 0, &p1) || !c2->Eval(h.t2, 0, &p2) || Distance(p1, p2) > tol) return;
      h.p = (p1 + p2) * 0.5;
      if (o.have_box && !InBox(h.p, o.box.coord, tol)) return;
      if (kind == PK_intersect_vector_simple_c &&
          Norm(Cross(UnitTangent(*c1, h.t1), UnitTangent(*c2, h.t2))) < 1e-6)
        kind = PK_intersect_vector_tangent_c;
      h.kind = kind;
      hits.push_back(h);
    };
    bool parallel = false;
    try {
      GeomAPI_ExtremaCurveCurve ext(u1.curve, u2.curve, u1.o0, u1.o1, u2.o0, u2.o1);
      parallel = ext.Extrema().IsParallel();
      if (!parallel)
        for (int i = 1; i <= ext.NbExtrema(); ++i)
          if (ext.Distance(i) <= tol) {
            double p = 0, q = 0;
            ext.Parameters(i, p, q);
            add(p, q, PK_intersect_vector_simple_c);
          }
    } catch (const Standard_Failure&) {
      // No extrema (for instance curves that cannot meet); the ends are still tried below.
    }
    // Ends of each curve lying on the other: crossings at an end, and the ends of coincident stretches.
    std::vector<CurveHit> ends;
    auto end_on = [&](const OcctUse& from, const OcctUse& to, double o_from, bool first_is_from) {
      const gp_Pnt p = from.curve->Value(o_from);
      GeomAPI_ProjectPointOnCurve proj(p, to.curve, to.o0, to.o1);
      if (proj.NbPoints() == 0 || proj.LowerDistance() > tol) return;
      const double o_to = proj.LowerDistanceParameter();
      if (first_is_from) add(o_from, o_to, PK_intersect_vector_simple_c);
      else add(o_to, o_from, PK_intersect_vector_simple_c);
    };
    const size_t before = hits.size();
    try {
      end_on(u1, u2, u1.o0, true);
      end_on(u1, u2, u1.o1, true);
      end_on(u2, u1, u2.o0, false);
      end_on(u2, u1, u2.o1, false);
    } catch (const Standard_Failure&) {
    }
    if (parallel && hits.size() > before + 1) {
      // A coincident stretch: its two ends, first along the first curve the start.
      std::vector<CurveHit> stretch(hits.begin() + static_cast<long>(before), hits.end());
      hits.resize(before);
      SortAndMerge(stretch, tol);
      if (stretch.size() >= 2) {
        stretch.front().kind = PK_intersect_vector_start_c;
        stretch.back().kind = PK_intersect_vector_end_c;
        hits.push_back(stretch.front());
        hits.push_back(stretch.back());
      } else {
        hits.insert(hits.end(), stretch.begin(), stretch.end());
      }
    }
    SortAndMerge(hits, tol);
    if (keep) {
      if (kept.answers.size() >= kMeetAnswersBound || kept.words + question.words.size() > kMeetWordsBound)
        kept.Clear();
      kept.words += question.words.size();
      kept.answers.emplace(std::move(question), hits);
    }
    return HandOutHits(hits, n_vectors, vectors, ts_1, ts_2, types);
  });
}

PK_ERROR_code_t PK_SURF_intersect_curve(PK_SURF_t surf, PK_CURVE_t curve, PK_INTERVAL_t bounds,
                                        const PK_SURF_intersect_curve_o_t* options, int* n_vectors,
                                        PK_VECTOR_t** vectors, PK_UV_t** uvs, double** ts,
                                        PK_intersect_vector_t** types) {
  static const char* fn = "PK_SURF_intersect_curve";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!n_vectors) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 5);
    PK_ERROR_code_t err = 0;
    auto s = SurfaceArg(fn, surf, &err, 1);
    if (!s) return err;
    auto c = CurveArg(fn, curve, &err, 2);
    if (!c) return err;
    PK_SURF_intersect_curve_o_t o;
    PK_SURF_intersect_curve_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 1, 5)) return e;
      o = *options;
    }
    double t0, t1;
    if (!BoundsOk(fn, *c, bounds, curve, 3, t0, t1, &err)) return err;
    OcctUse u;
    const OcctSurfaceCache& sc = OcctSurface(*s);
    if (!UseOf(*c, t0, t1, u) || sc.surface.IsNull())
      return Fail(fn, PK_ERROR_unsupported_operation, 0, "the geometry cannot be handed to the intersector");
    const double tol = MeetTol();
    std::vector<CurveHit> hits;
    auto add = [&](double ou, double ov, double ow, PK_intersect_vector_t kind) {
      CurveHit h;
      h.t1 = u.map.FromOcct(ow);
      RecordUv(*s, sc, ou, ov, h.t2, h.v);
      Vec3 pc, ps;
      if (!c->Eval(h.t1, 0, &pc) || !s->Eval(h.t2, h.v, 0, 0, &ps) || Distance(pc, ps) > tol) return;
      if (o.have_uvbox && !InUvBox(o.uvbox, h.t2, h.v, 1e-9)) return;
      h.p = pc;
      if (kind == PK_intersect_vector_simple_c) {
        Vec3 n;
        if (s->Normal(h.t2, h.v, n) && std::fabs(Dot(n, UnitTangent(*c, h.t1))) < 1e-6)
          kind = PK_intersect_vector_tangent_c;
      }
      h.kind = kind;
      hits.push_back(h);
    };
    try {
      GeomAPI_IntCS inter(u.curve, sc.surface);
      if (!inter.IsDone()) return Fail(fn, PK_ERROR_operation_failed, 0, "the intersection could not be found");
      for (int i = 1; i <= inter.NbPoints(); ++i) {
        double ou = 0, ov = 0, ow = 0;
        inter.Parameters(i, ou, ov, ow);
        add(ou, ov, ow, PK_intersect_vector_simple_c);
      }
      for (int i = 1; i <= inter.NbSegments(); ++i) {
        double ua = 0, va = 0, ub = 0, vb = 0;
        inter.Parameters(i, ua, va, ub, vb);
        const opencascade::handle<Geom_Curve> seg = inter.Segment(i);
        if (seg.IsNull()) continue;
        // The segment's ends on the curve.
        for (int k = 0; k < 2; ++k) {
          const gp_Pnt p = k == 0 ? seg->Value(seg->FirstParameter()) : seg->Value(seg->LastParameter());
          GeomAPI_ProjectPointOnCurve proj(p, u.curve, u.o0, u.o1);
          if (proj.NbPoints() == 0) continue;
          add(k == 0 ? ua : ub, k == 0 ? va : vb, proj.LowerDistanceParameter(),
              k == 0 ? PK_intersect_vector_start_c : PK_intersect_vector_end_c);
        }
      }
    } catch (const Standard_Failure& f) {
      return Fail(fn, PK_ERROR_operation_failed, 0, f.GetMessageString());
    }
    SortAndMerge(hits, tol);
    std::vector<PK_VECTOR_t> pv;
    std::vector<PK_UV_t> uvv;
    std::vector<double> tv;
    std::vector<PK_intersect_vector_t> kv;
    for (const CurveHit& h : hits) {
      pv.push_back(ToPk(h.p));
      PK_UV_t uv;
      uv.param[0] = h.t2;
      uv.param[1] = h.v;
      uvv.push_back(uv);
      tv.push_back(h.t1);
      kv.push_back(h.kind);
    }
    HandOut(pv, n_vectors, vectors);
    HandOut(uvv, nullptr, uvs);
    HandOut(tv, nullptr, ts);
    HandOut(kv, nullptr, types);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_SURF_intersect_surf(PK_SURF_t surf_1, PK_SURF_t surf_2, const PK_SURF_intersect_surf_o_t* options,
                                       int* n_vectors, PK_VECTOR_t** vectors, int* n_curves, PK_CURVE_t** curves,
                                       PK_INTERVAL_t** bounds, PK_intersect_curve_t** types) {
  static const char* fn = "PK_SURF_intersect_surf";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    PK_ERROR_code_t err = 0;
    auto s1 = SurfaceArg(fn, surf_1, &err, 1);
    if (!s1) return err;
    auto s2 = SurfaceArg(fn, surf_2, &err, 2);
    if (!s2) return err;
    PK_SURF_intersect_surf_o_t o;
    PK_SURF_intersect_surf_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 1, 5)) return e;
      o = *options;
    }
    const OcctSurfaceCache& sc1 = OcctSurface(*s1);
    const OcctSurfaceCache& sc2 = OcctSurface(*s2);
    if (sc1.surface.IsNull() || sc2.surface.IsNull())
      return Fail(fn, PK_ERROR_unsupported_operation, 0, "a surface cannot be handed to the intersector");
    double box[6] = {-kSizeBox, -kSizeBox, -kSizeBox, kSizeBox, kSizeBox, kSizeBox};
    if (o.have_box)
      for (int i = 0; i < 6; ++i) box[i] = o.box.coord[i];
    const double tol = MeetTol();

    struct Found {
      std::shared_ptr<const Curve> curve;
      double t0 = 0, t1 = 0;
      Vec3 start, end;
      PK_intersect_curve_t kind = PK_intersect_curve_simple_c;
    };
    std::vector<Found> found;
    std::vector<Vec3> points;
    auto on_both_uvboxes = [&](const Vec3& p) {
      Vec2 uv;
      if (o.have_uvbox_1 && (!s1->Parameterise(p, uv) || !InUvBox(o.uvbox_1, uv.u, uv.v, 1e-9))) return false;
      if (o.have_uvbox_2 && (!s2->Parameterise(p, uv) || !InUvBox(o.uvbox_2, uv.u, uv.v, 1e-9))) return false;
      return true;
    };
    // A found curve over [t0, t1] of its record, kept when it passes the box and the uv boxes.
    auto take = [&](std::shared_ptr<const Curve> curve, double t0, double t1) {
      Found fd;
      fd.curve = std::move(curve);
      fd.t0 = t0;
      fd.t1 = t1;
      if (fd.t1 < fd.t0) std::swap(fd.t0, fd.t1);
      const ParamInfo pi = fd.curve->Param();
      if (pi.periodic && fd.t1 - fd.t0 >= pi.range.Length() - 1e-9) {
        fd.t0 = pi.range.low;
        fd.t1 = pi.range.high;
      }
      if (!fd.curve->Eval(fd.t0, 0, &fd.start) || !fd.curve->Eval(fd.t1, 0, &fd.end)) return;
      Vec3 mid;
      if (!fd.curve->Eval(0.5 * (fd.t0 + fd.t1), 0, &mid)) return;
      if (o.have_box && !InBox(mid, box, tol) && !InBox(fd.start, box, tol)) return;
      if (!on_both_uvboxes(mid)) return;
      Vec2 uv1, uv2;
      Vec3 n1, n2;
      if (s1->Parameterise(mid, uv1) && s2->Parameterise(mid, uv2) && s1->Normal(uv1.u, uv1.v, n1) &&
          s2->Normal(uv2.u, uv2.v, n2) && Norm(Cross(n1, n2)) < 1e-6)
        fd.kind = PK_intersect_curve_tangent_c;
      found.push_back(std::move(fd));
    };
    // A plane across a B-surface is traced on the B-surface itself, and so is a B-surface across a
    // flat B-surface (CAD exports often write flat faces so), taken as its plane: two parametric
    // patches would otherwise be walked against each other. A section the tracing cannot decide goes
    // to OCCT's intersector.
    std::optional<std::vector<PlaneSectionBranch>> traced;
    {
      Vec3 origin, normal;
      const BSurface* cut = nullptr;
      if (s1->Kind() == SurfaceKind::Plane && s2->Kind() == SurfaceKind::BSurface) {
        const PlaneData& pd = static_cast<const Plane*>(s1.get())->Data();
        origin = pd.pvec;
        normal = pd.normal;
        cut = static_cast<const BSurface*>(s2.get());
      } else if (s2->Kind() == SurfaceKind::Plane && s1->Kind() == SurfaceKind::BSurface) {
        const PlaneData& pd = static_cast<const Plane*>(s2.get())->Data();
        origin = pd.pvec;
        normal = pd.normal;
        cut = static_cast<const BSurface*>(s1.get());
      } else if (s1->Kind() == SurfaceKind::BSurface && s2->Kind() == SurfaceKind::BSurface) {
        const std::optional<gp_Pln> flat1 = FlatBSurfacePlane(*s1, sc1), flat2 = FlatBSurfacePlane(*s2, sc2);
        if (flat1 && flat2 && PolesOnPlane(sc2, *flat1) && PolesOnPlane(sc1, *flat2)) {
          // Flat B-surfaces on one plane touch wherever they overlap and cross nowhere: no section.
          traced.emplace();
        } else {
          for (int side = 0; side < 2 && !cut; ++side) {
            const std::optional<gp_Pln>& flat = side == 0 ? flat1 : flat2;
            if (!flat) continue;
            origin = bridge::V3(flat->Location());
            normal = bridge::V3(flat->Axis().Direction());
            cut = static_cast<const BSurface*>(side == 0 ? s2.get() : s1.get());
          }
        }
      }
      if (cut) traced = SectionBSurfaceByPlane(*cut, origin, normal, tol);
    }
    if (traced) {
      for (const PlaneSectionBranch& b : *traced) {
        const ParamInfo pi = b.curve->Param();
        take(b.curve, pi.range.low, pi.range.high);
      }
    } else {
      try {
        // An analytic surface across a flat B-surface meets it as it meets the B-surface's plane: the
        // pair goes to OCCT's analytic intersector instead of a walk over sampled patches.
        opencascade::handle<Geom_Surface> g1 = sc1.surface, g2 = sc2.surface;
        if (IsCurvedAnalytic(s2->Kind())) {
          if (const std::optional<gp_Pln> flat = FlatBSurfacePlane(*s1, sc1)) g1 = new Geom_Plane(*flat);
        } else if (IsCurvedAnalytic(s1->Kind())) {
          if (const std::optional<gp_Pln> flat = FlatBSurfacePlane(*s2, sc2)) g2 = new Geom_Plane(*flat);
        }
        // OCCT's intersector asks no indicator and may march without end on some pairs (a cone
        // across a plane near tangency): it runs as a guarded call on surfaces it only reads, into
        // an intersector of its own that is dropped when the call is given up.
        struct Meeting {
          opencascade::handle<Geom_Surface> g1, g2;
          GeomInt_IntSS inter;
        };
        // A plane through a cone's axis meets the cone in its two generators through the apex, a
        // plane along a cylinder's axis the cylinder in rulings. OCCT's intersector marches without
        // end on such pairs (through the apex, or along an ellipse of endless length when the plane
        // leans to the axis by a rounding error); every section of a turned part across a coaxial
        // cone or cylinder is one, so the lines are given in closed form.
        bool ruled = false;
        const std::vector<opencascade::handle<Geom_Curve>> generators = RulingsInPlane(g1, g2, tol, ruled);
        auto run = std::make_shared<Meeting>();
        run->g1 = g1;
        run->g2 = g2;
        // Two planes meet in closed form at once: only other pairs pay for the worker thread.
        const auto meet = [run, tol](const Message_ProgressRange&) {
          run->inter.Perform(run->g1, run->g2, tol, Standard_True, Standard_False, Standard_False);
        };
        if (ruled) {
        } else if (!g1->IsKind(STANDARD_TYPE(Geom_Plane)) || !g2->IsKind(STANDARD_TYPE(Geom_Plane))) {
          OperationBudget budget("surface intersection");
          if (RunGuarded(budget, "surface intersection", meet) != GuardedEnd::kFinished)
            return Fail(fn, PK_ERROR_operation_failed, 0, kBudgetSpentMessage);
        } else {
          meet(Message_ProgressRange());
        }
        const GeomInt_IntSS& inter = run->inter;
        if (!ruled && !inter.IsDone())
          return Fail(fn, PK_ERROR_operation_failed, 0, "the intersection could not be found");
        const int lines = ruled ? static_cast<int>(generators.size()) : inter.NbLines();
        for (int i = 1; i <= lines; ++i) {
          opencascade::handle<Geom_Curve> c = ruled ? generators[i - 1] : inter.Line(i);
          if (c.IsNull()) continue;
          double f = c->FirstParameter(), l = c->LastParameter();
          if (auto tr = opencascade::handle<Geom_TrimmedCurve>::DownCast(c); !tr.IsNull()) c = tr->BasisCurve();
          if (auto line = opencascade::handle<Geom_Line>::DownCast(c); !line.IsNull()) {
            double a = 0, b = 0;
            if (!ClipLine(line->Lin(), box, a, b)) continue;
            f = std::max(f, a);
            l = std::min(l, b);
            if (!(l > f)) continue;
          }
          if (!std::isfinite(f) || !std::isfinite(l)) continue;
          bridge::RecordGeom rg;
          if (!bridge::CurveFromOcct(c, f, l, rg) || !rg.curve) continue;
          take(rg.curve, rg.curve_map.FromOcct(f), rg.curve_map.FromOcct(l));
        }
        for (int i = 1; !ruled && i <= inter.NbPoints(); ++i) {
          const Vec3 p = bridge::V3(inter.Point(i));
          if (o.have_box && !InBox(p, box, tol)) continue;
          if (!on_both_uvboxes(p)) continue;
          points.push_back(p);
        }
      } catch (const Standard_Failure& f) {
        return Fail(fn, PK_ERROR_operation_failed, 0, f.GetMessageString());
      }
    }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
      if (Lexicographic(a.start, b.start, 1e-9)) return true;
      if (Lexicographic(b.start, a.start, 1e-9)) return false;
      return Lexicographic(a.end, b.end, 1e-9);
    });
    std::stable_sort(points.begin(), points.end(), [](const Vec3& a, const Vec3& b) { return Lexicographic(a, b, 1e-9); });
    std::vector<PK_CURVE_t> tags;
    std::vector<PK_INTERVAL_t> iv;
    std::vector<PK_intersect_curve_t> kv;
    for (const Found& fd : found) {
      tags.push_back(NewOrphanCurve(fd.curve));
      iv.push_back(PK_INTERVAL_t{{fd.t0, fd.t1}});
      kv.push_back(fd.kind);
    }
    std::vector<PK_VECTOR_t> pv;
    for (const Vec3& p : points) pv.push_back(ToPk(p));
    HandOut(pv, n_vectors, vectors);
    HandOut(tags, n_curves, curves);
    HandOut(iv, nullptr, bounds);
    HandOut(kv, nullptr, types);
    return PK_ERROR_no_errors;
  });
}

}  // extern "C"
