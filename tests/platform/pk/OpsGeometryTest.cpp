// Intersections of curves and surfaces (points and curves where expected, in a fixed order, as store
// geometry), and curves and surfaces made from others: splines through points, B-curve approximations,
// isoparametric curves, lofted surfaces.
#include <gtest/gtest.h>

#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "OcctFixtures.h"
#include "OpsFixtures.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_ops.h"
#include "pk/bridge/RecordFromOcct.h"
#include "pk/store/Builder.h"
#include "pk/store/TagCaches.h"

namespace kivu::pk {
namespace {

using opstest::kPi;
using storetest::FreshSession;

PK_VECTOR_t Vec(double x, double y, double z) { return PK_VECTOR_t{{x, y, z}}; }
PK_AXIS2_sf_t Axes(PK_VECTOR_t loc, PK_VECTOR_t axis, PK_VECTOR_t ref) { return PK_AXIS2_sf_t{loc, axis, ref}; }
double Dist(const PK_VECTOR_t& a, const PK_VECTOR_t& b) {
  return std::hypot(a.coord[0] - b.coord[0], a.coord[1] - b.coord[1], a.coord[2] - b.coord[2]);
}

class OpsGeometry : public ::testing::Test {
 protected:
  void SetUp() override { FreshSession(); }
};

PK_CURVE_t Line(PK_VECTOR_t p, PK_VECTOR_t d) {
  PK_LINE_sf_t sf{PK_AXIS1_sf_t{p, d}};
  PK_LINE_t l = 0;
  EXPECT_EQ(PK_LINE_create(&sf, &l), 0);
  return l;
}

PK_CURVE_t Circle(PK_VECTOR_t c, double r, PK_VECTOR_t axis = Vec(0, 0, 1), PK_VECTOR_t ref = Vec(1, 0, 0)) {
  PK_CIRCLE_sf_t sf{Axes(c, axis, ref), r};
  PK_CIRCLE_t t = 0;
  EXPECT_EQ(PK_CIRCLE_create(&sf, &t), 0);
  return t;
}

PK_SURF_t Plane(PK_VECTOR_t p, PK_VECTOR_t n, PK_VECTOR_t x) {
  PK_PLANE_sf_t sf{Axes(p, n, x)};
  PK_PLANE_t t = 0;
  EXPECT_EQ(PK_PLANE_create(&sf, &t), 0);
  return t;
}

PK_SURF_t Cyl(double r) {
  PK_CYL_sf_t sf{Axes(Vec(0, 0, 0), Vec(0, 0, 1), Vec(1, 0, 0)), r};
  PK_CYL_t t = 0;
  EXPECT_EQ(PK_CYL_create(&sf, &t), 0);
  return t;
}

PK_SURF_t SphereSurf(double r) {
  PK_SPHERE_sf_t sf{Axes(Vec(0, 0, 0), Vec(0, 0, 1), Vec(1, 0, 0)), r};
  PK_SPHERE_t t = 0;
  EXPECT_EQ(PK_SPHERE_create(&sf, &t), 0);
  return t;
}

PK_VECTOR_t At(PK_CURVE_t c, double t) {
  PK_VECTOR_t p;
  EXPECT_EQ(PK_CURVE_eval(c, t, 0, &p), 0);
  return p;
}

PK_CLASS_t ClassOf(PK_ENTITY_t e) {
  PK_CLASS_t c = 0;
  EXPECT_EQ(PK_ENTITY_ask_class(e, &c), 0);
  return c;
}

struct CCHits {
  std::vector<PK_VECTOR_t> points;
  std::vector<double> t1, t2;
  std::vector<int> kinds;
};

PK_ERROR_code_t CurveCurve(PK_CURVE_t a, PK_INTERVAL_t ia, PK_CURVE_t b, PK_INTERVAL_t ib, CCHits& h,
                           const PK_BOX_t* box = nullptr) {
  PK_CURVE_intersect_curve_o_t o;
  PK_CURVE_intersect_curve_o_m(o);
  if (box) {
    o.have_box = PK_LOGICAL_true;
    o.box = *box;
  }
  int n = -1;
  PK_VECTOR_t* pts = nullptr;
  double *t1 = nullptr, *t2 = nullptr;
  PK_intersect_vector_t* kinds = nullptr;
  const PK_ERROR_code_t e = PK_CURVE_intersect_curve(a, ia, b, ib, &o, &n, &pts, &t1, &t2, &kinds);
  if (e) return e;
  h = CCHits{};
  for (int i = 0; i < n; ++i) {
    h.points.push_back(pts[i]);
    h.t1.push_back(t1[i]);
    h.t2.push_back(t2[i]);
    h.kinds.push_back(kinds[i]);
  }
  if (n == 0) {
    EXPECT_EQ(pts, nullptr);
  }
  for (void* p : {static_cast<void*>(pts), static_cast<void*>(t1), static_cast<void*>(t2), static_cast<void*>(kinds)})
    PK_MEMORY_free(p);
  return 0;
}

TEST_F(OpsGeometry, CurvesMeetWhereExpectedInOrderAlongTheFirst) {
  const PK_INTERVAL_t span{{-10, 10}}, full{{0, 2 * kPi}};
  struct Case {
    const char* name;
    std::function<std::pair<PK_CURVE_t, PK_CURVE_t>()> make;
    PK_INTERVAL_t ia, ib;
    std::vector<PK_VECTOR_t> points;
    std::vector<int> kinds;
  };
  const int simple = PK_intersect_vector_simple_c, tangent = PK_intersect_vector_tangent_c;
  const Case cases[] = {
      {"crossing lines", [] { return std::make_pair(Line(Vec(0, 0, 0), Vec(1, 0, 0)), Line(Vec(3, -1, 0), Vec(0, 1, 0))); },
       span, span, {Vec(3, 0, 0)}, {simple}},
      {"line through a circle",
       [] { return std::make_pair(Line(Vec(0, 0, 0), Vec(-1, 0, 0)), Circle(Vec(0, 0, 0), 2)); }, span, full,
       {Vec(2, 0, 0), Vec(-2, 0, 0)}, {simple, simple}},
      {"line touching a circle",
       [] { return std::make_pair(Line(Vec(0, 2, 0), Vec(1, 0, 0)), Circle(Vec(0, 0, 0), 2)); }, span, full,
       {Vec(0, 2, 0)}, {tangent}},
      {"skew lines", [] { return std::make_pair(Line(Vec(0, 0, 0), Vec(1, 0, 0)), Line(Vec(0, 0, 1), Vec(0, 1, 0))); },
       span, span, {}, {}},
      {"crossing outside the bounds",
       [] { return std::make_pair(Line(Vec(0, 0, 0), Vec(1, 0, 0)), Line(Vec(30, -1, 0), Vec(0, 1, 0))); }, span, span,
       {}, {}},
      {"lines meeting at their ends",
       [] { return std::make_pair(Line(Vec(0, 0, 0), Vec(1, 0, 0)), Line(Vec(10, 0, 0), Vec(0, 1, 0))); },
       PK_INTERVAL_t{{0, 10}}, PK_INTERVAL_t{{0, 5}}, {Vec(10, 0, 0)}, {simple}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [a, b] = c.make();
    CCHits h;
    ASSERT_EQ(CurveCurve(a, c.ia, b, c.ib, h), 0);
    ASSERT_EQ(h.points.size(), c.points.size());
    for (size_t i = 0; i < h.points.size(); ++i) {
      EXPECT_LT(Dist(h.points[i], c.points[i]), 1e-7);
      EXPECT_LT(Dist(At(a, h.t1[i]), c.points[i]), 1e-7);
      EXPECT_LT(Dist(At(b, h.t2[i]), c.points[i]), 1e-7);
      EXPECT_EQ(h.kinds[i], c.kinds[i]);
    }
    for (size_t i = 1; i < h.t1.size(); ++i) EXPECT_LT(h.t1[i - 1], h.t1[i]);
  }
}

TEST_F(OpsGeometry, CoincidentCurvesGiveTheEndsOfTheirCommonStretch) {
  const PK_CURVE_t a = Line(Vec(0, 0, 0), Vec(1, 0, 0));
  const PK_CURVE_t b = Line(Vec(5, 0, 0), Vec(1, 0, 0));
  CCHits h;
  ASSERT_EQ(CurveCurve(a, PK_INTERVAL_t{{0, 10}}, b, PK_INTERVAL_t{{0, 20}}, h), 0);
  ASSERT_EQ(h.points.size(), 2u);
  EXPECT_LT(Dist(h.points[0], Vec(5, 0, 0)), 1e-7);
  EXPECT_LT(Dist(h.points[1], Vec(10, 0, 0)), 1e-7);
  EXPECT_EQ(h.kinds[0], PK_intersect_vector_start_c);
  EXPECT_EQ(h.kinds[1], PK_intersect_vector_end_c);
}

TEST_F(OpsGeometry, CurveIntersectionRefusesBadArguments) {
  const PK_CURVE_t a = Line(Vec(0, 0, 0), Vec(1, 0, 0));
  const PK_SURF_t s = Cyl(1);
  CCHits h;
  EXPECT_EQ(CurveCurve(a, PK_INTERVAL_t{{1, 0}}, a, PK_INTERVAL_t{{0, 1}}, h), PK_ERROR_bad_value);
  EXPECT_EQ(CurveCurve(a, PK_INTERVAL_t{{0, 1}}, s, PK_INTERVAL_t{{0, 1}}, h), PK_ERROR_wrong_entity);
  EXPECT_EQ(CurveCurve(a, PK_INTERVAL_t{{0, 1}}, 0, PK_INTERVAL_t{{0, 1}}, h), PK_ERROR_not_an_entity);
  EXPECT_EQ(CurveCurve(Circle(Vec(0, 0, 0), 1), PK_INTERVAL_t{{0, 7}}, a, PK_INTERVAL_t{{0, 1}}, h), PK_ERROR_bad_value);
}

// The same hits to the last bit: points, parameters on both curves and kinds.
bool SameHits(const CCHits& a, const CCHits& b) {
  const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  if (a.points.size() != b.points.size() || a.kinds != b.kinds) return false;
  for (size_t i = 0; i < a.points.size(); ++i) {
    if (bits(a.t1[i]) != bits(b.t1[i]) || bits(a.t2[i]) != bits(b.t2[i])) return false;
    for (int k = 0; k < 3; ++k)
      if (bits(a.points[i].coord[k]) != bits(b.points[i].coord[k])) return false;
  }
  return true;
}

// Intersections of curves are kept by what they are worked out from: the two curves' geometry, their
// bounds and the box. As recognition asks them, across a side of a block (both its iso-curves, made
// again for every question) against copies of its edges' curves, on the block and on its B-surface
// copy: every question, asked once and again in new records, answers bit for bit as the search does
// when nothing was asked before, also where it differs from the question before it in one thing only
// (the cross curve, the edge, the bounds of either, the box).
TEST_F(OpsGeometry, CurveIntersectionsAskedAgainAnswerAsTheSearchDoes) {
  for (const bool nurbs : {false, true}) {
    SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
    FreshSession();
    const PK_BODY_t block = occttest::CentredBlock(10, nurbs);
    ASSERT_NE(block, 0);
    int nf = 0;
    PK_FACE_t* faces = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(block, &nf, &faces), 0);
    ASSERT_GE(nf, 6);
    const PK_FACE_t side = faces[2];
    std::vector<PK_EDGE_t> edges;
    for (const PK_FACE_t f : {faces[2], faces[3]}) {
      int ne = 0;
      PK_EDGE_t* e = nullptr;
      ASSERT_EQ(PK_FACE_ask_edges(f, &ne, &e), 0);
      edges.insert(edges.end(), e, e + ne);
      PK_MEMORY_free(e);
    }
    PK_MEMORY_free(faces);
    PK_SURF_t surf = 0;
    ASSERT_EQ(PK_FACE_ask_surf(side, &surf), 0);
    EXPECT_EQ(ClassOf(surf), nurbs ? PK_CLASS_bsurf : PK_CLASS_plane);
    PK_UVBOX_t uv;
    ASSERT_EQ(PK_FACE_find_uvbox(side, &uv), 0);
    // A new record of the iso-curve across the side at a third of its parameters, constant u or v.
    const auto cross = [&](int dir) {
      const double value = uv.param[dir] + (uv.param[dir + 2] - uv.param[dir]) / 3;
      PK_CURVE_t c = 0;
      EXPECT_EQ(dir == 0 ? PK_SURF_make_curve_u_isoparam(surf, value, &c) : PK_SURF_make_curve_v_isoparam(surf, value, &c),
                0);
      return c;
    };
    const PK_INTERVAL_t cross_bounds[2] = {{{uv.param[1], uv.param[3]}}, {{uv.param[0], uv.param[2]}}};
    // Boxes below and above a third of the block's height.
    const PK_BOX_t boxes[2] = {{{-10, -10, -1, 10, 10, 4}}, {{-10, -10, 4, 10, 10, 11}}};
    struct Question {
      int dir;
      size_t edge;
      bool half_cross, half_edge;
      int box;  // 0 none, else 1 + the index in boxes
    };
    std::vector<Question> questions;
    for (int dir = 0; dir < 2; ++dir)
      for (size_t e = 0; e < edges.size(); ++e) {
        questions.push_back({dir, e, false, false, 0});
        questions.push_back({dir, e, true, false, 0});
        questions.push_back({dir, e, false, true, 0});
        questions.push_back({dir, e, false, false, 1});
        questions.push_back({dir, e, false, false, 2});
      }
    const auto ask = [&](const Question& q, CCHits& h) {
      PK_CURVE_t edge_curve = 0, copy = 0;
      EXPECT_EQ(PK_EDGE_ask_curve(edges[q.edge], &edge_curve), 0);
      EXPECT_EQ(PK_ENTITY_copy(edge_curve, &copy), 0);
      PK_INTERVAL_t ie;
      EXPECT_EQ(PK_EDGE_find_interval(edges[q.edge], &ie), 0);
      PK_INTERVAL_t ic = cross_bounds[q.dir];
      // The first half of the cross curve, the second half of the edge.
      if (q.half_cross) ic.value[1] = 0.5 * (ic.value[0] + ic.value[1]);
      if (q.half_edge) ie.value[0] = 0.5 * (ie.value[0] + ie.value[1]);
      return CurveCurve(cross(q.dir), ic, copy, ie, h, q.box ? &boxes[q.box - 1] : nullptr);
    };
    std::vector<CCHits> fresh(questions.size());
    int met = 0, missed = 0;
    for (size_t i = 0; i < questions.size(); ++i) {
      store::ForgetTagCaches();
      ASSERT_EQ(ask(questions[i], fresh[i]), 0);
      (fresh[i].points.empty() ? missed : met) += 1;
    }
    // The questions tell their answers apart: some curves meet within the bounds and the box, some not.
    EXPECT_GE(met, 8);
    EXPECT_GE(missed, 8);
    store::ForgetTagCaches();
    for (int round = 0; round < 2; ++round)
      for (size_t i = 0; i < questions.size(); ++i) {
        SCOPED_TRACE("question " + std::to_string(i) + (round ? ", asked again" : ""));
        CCHits h;
        ASSERT_EQ(ask(questions[i], h), 0);
        EXPECT_TRUE(SameHits(h, fresh[i]));
      }
  }
}

TEST_F(OpsGeometry, ACurveMeetsASurfaceAtItsParametersOnBoth) {
  const PK_SURF_t sphere = SphereSurf(2);
  const PK_CURVE_t line = Line(Vec(0, 0, -5), Vec(0, 0, 1));
  PK_SURF_intersect_curve_o_t o;
  PK_SURF_intersect_curve_o_m(o);
  int n = 0;
  PK_VECTOR_t* pts = nullptr;
  PK_UV_t* uvs = nullptr;
  double* ts = nullptr;
  PK_intersect_vector_t* kinds = nullptr;
  ASSERT_EQ(PK_SURF_intersect_curve(sphere, line, PK_INTERVAL_t{{0, 10}}, &o, &n, &pts, &uvs, &ts, &kinds), 0);
  ASSERT_EQ(n, 2);
  EXPECT_LT(Dist(pts[0], Vec(0, 0, -2)), 1e-7);
  EXPECT_LT(Dist(pts[1], Vec(0, 0, 2)), 1e-7);
  EXPECT_NEAR(ts[0], 3, 1e-7);
  EXPECT_NEAR(ts[1], 7, 1e-7);
  EXPECT_NEAR(uvs[0].param[1], -kPi / 2, 1e-6);  // the poles
  EXPECT_NEAR(uvs[1].param[1], kPi / 2, 1e-6);
  for (void* p : {static_cast<void*>(pts), static_cast<void*>(uvs), static_cast<void*>(ts), static_cast<void*>(kinds)})
    PK_MEMORY_free(p);
  // Bounded to the first half: one point; a line that misses: none.
  ASSERT_EQ(PK_SURF_intersect_curve(sphere, line, PK_INTERVAL_t{{0, 5}}, &o, &n, &pts, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(n, 1);
  PK_MEMORY_free(pts);
  const PK_CURVE_t miss = Line(Vec(5, 0, 0), Vec(0, 0, 1));
  ASSERT_EQ(PK_SURF_intersect_curve(sphere, miss, PK_INTERVAL_t{{-9, 9}}, &o, &n, &pts, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(pts, nullptr);
  // A circle lying in the plane: the ends of the stretch; a line across it: one simple point.
  const PK_SURF_t plane = Plane(Vec(0, 0, 0), Vec(0, 0, 1), Vec(1, 0, 0));
  ASSERT_EQ(PK_SURF_intersect_curve(plane, line, PK_INTERVAL_t{{0, 10}}, &o, &n, &pts, &uvs, &ts, &kinds), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(kinds[0], PK_intersect_vector_simple_c);
  EXPECT_NEAR(ts[0], 5, 1e-9);
  for (void* p : {static_cast<void*>(pts), static_cast<void*>(uvs), static_cast<void*>(ts), static_cast<void*>(kinds)})
    PK_MEMORY_free(p);
}

// One Bezier span over [0, 1] that OCCT makes through the poles (rational when weights are given),
// brought into the store as its record.
PK_CURVE_t OcctBezierCurve(const std::vector<PK_VECTOR_t>& poles, const std::vector<double>& weights) {
  const int n = static_cast<int>(poles.size());
  TColgp_Array1OfPnt p(1, n);
  for (int i = 0; i < n; ++i) p.SetValue(i + 1, gp_Pnt(poles[i].coord[0], poles[i].coord[1], poles[i].coord[2]));
  TColStd_Array1OfReal knots(1, 2);
  knots.SetValue(1, 0.0);
  knots.SetValue(2, 1.0);
  TColStd_Array1OfInteger mults(1, 2);
  mults.SetValue(1, n);
  mults.SetValue(2, n);
  opencascade::handle<Geom_BSplineCurve> c;
  if (weights.empty()) {
    c = new Geom_BSplineCurve(p, knots, mults, n - 1);
  } else {
    TColStd_Array1OfReal w(1, n);
    for (int i = 0; i < n; ++i) w.SetValue(i + 1, weights[i]);
    c = new Geom_BSplineCurve(p, w, knots, mults, n - 1);
  }
  bridge::RecordGeom record;
  EXPECT_TRUE(bridge::CurveFromOcct(c, record));
  EXPECT_EQ(record.cls, PK_CLASS_bcurve);
  return record.curve ? store::Builder().Curve(0, record.cls, record.curve) : 0;
}

// B-curves whose last poles coincide stop at their end with no speed (as rational quadratic arcs
// written out as B-curves do). A crossing there is judged by the curve's tangent as it arrives, the
// limit of its tangents from inside, both against a plane and against a line: a curve that runs into
// the plane or across the line there crosses it, one that arrives along it touches it.
TEST_F(OpsGeometry, AtAnEndWithoutSpeedTheCurveCrossesOrTouchesByTheWayItArrives) {
  const double r = std::sqrt(0.5);
  const int simple = PK_intersect_vector_simple_c, tangent = PK_intersect_vector_tangent_c;
  const PK_VECTOR_t x = Vec(1, 0, 0);
  struct Case {
    const char* name;
    std::vector<PK_VECTOR_t> poles;
    std::vector<double> weights;
    PK_VECTOR_t along;  // the line through the end point and the plane's normal at it
    bool plane;
    int kind;
  };
  const Case cases[] = {
      {"rational quadratic into a plane", {Vec(1, 1, 2), Vec(0, 0, 0), Vec(0, 0, 0)}, {1, r, 1}, Vec(0, 0, 1), true,
       simple},
      {"rational quadratic across a line", {Vec(1, 1, 2), Vec(0, 0, 0), Vec(0, 0, 0)}, {1, r, 1}, x, false, simple},
      {"cubic into a plane", {Vec(0, 0, 3), Vec(1, 0, 2), Vec(2, 1, 0), Vec(2, 1, 0)}, {}, Vec(0, 0, 1), true,
       simple},
      {"cubic across a line", {Vec(0, 0, 3), Vec(1, 0, 2), Vec(2, 1, 0), Vec(2, 1, 0)}, {}, x, false, simple},
      {"cubic arriving along a line", {Vec(0, 0, 1), Vec(1, 0, 0), Vec(2, 1, 0), Vec(2, 1, 0)}, {}, Vec(1, 1, 0),
       false, tangent},
      {"cubic arriving across a line", {Vec(0, 0, 1), Vec(1, 0, 0), Vec(2, 1, 0), Vec(2, 1, 0)}, {}, x, false,
       simple},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PK_CURVE_t curve = OcctBezierCurve(c.poles, c.weights);
    ASSERT_NE(curve, 0);
    const PK_VECTOR_t end = c.poles.back();
    PK_VECTOR_t d[2];
    ASSERT_EQ(PK_CURVE_eval(curve, 1.0, 1, d), 0);
    ASSERT_LT(std::hypot(d[1].coord[0], d[1].coord[1], d[1].coord[2]), 1e-9) << "no speed at the end";
    const PK_INTERVAL_t whole{{0, 1}};
    std::vector<double> ts;
    std::vector<int> kinds;
    if (c.plane) {
      const PK_SURF_t plane = Plane(end, c.along, Vec(1, 0, 0));
      PK_SURF_intersect_curve_o_t o;
      PK_SURF_intersect_curve_o_m(o);
      int n = 0;
      PK_VECTOR_t* pts = nullptr;
      double* t = nullptr;
      PK_intersect_vector_t* k = nullptr;
      ASSERT_EQ(PK_SURF_intersect_curve(plane, curve, whole, &o, &n, &pts, nullptr, &t, &k), 0);
      for (int i = 0; i < n; ++i) {
        EXPECT_LT(Dist(pts[i], end), 1e-7);
        ts.push_back(t[i]);
        kinds.push_back(k[i]);
      }
      for (void* p : {static_cast<void*>(pts), static_cast<void*>(t), static_cast<void*>(k)}) PK_MEMORY_free(p);
    } else {
      CCHits h;
      ASSERT_EQ(CurveCurve(curve, whole, Line(end, c.along), PK_INTERVAL_t{{-10, 10}}, h), 0);
      for (const PK_VECTOR_t& p : h.points) EXPECT_LT(Dist(p, end), 1e-7);
      ts = h.t1;
      kinds = h.kinds;
    }
    EXPECT_EQ(kinds.size(), 1u);
    for (size_t i = 0; i < kinds.size(); ++i) {
      EXPECT_NEAR(ts[i], 1.0, 1e-5);
      EXPECT_EQ(kinds[i], c.kind);
    }
  }
}

struct SSCurves {
  std::vector<PK_CURVE_t> curves;
  std::vector<PK_INTERVAL_t> bounds;
  std::vector<int> kinds;
};

PK_ERROR_code_t SurfSurf(PK_SURF_t a, PK_SURF_t b, SSCurves& out) {
  PK_SURF_intersect_surf_o_t o;
  PK_SURF_intersect_surf_o_m(o);
  int np = 0, nc = 0;
  PK_VECTOR_t* pts = nullptr;
  PK_CURVE_t* curves = nullptr;
  PK_INTERVAL_t* bounds = nullptr;
  PK_intersect_curve_t* kinds = nullptr;
  const PK_ERROR_code_t e = PK_SURF_intersect_surf(a, b, &o, &np, &pts, &nc, &curves, &bounds, &kinds);
  if (e) return e;
  out = SSCurves{};
  for (int i = 0; i < nc; ++i) {
    out.curves.push_back(curves[i]);
    out.bounds.push_back(bounds[i]);
    out.kinds.push_back(kinds[i]);
  }
  for (void* p : {static_cast<void*>(pts), static_cast<void*>(curves), static_cast<void*>(bounds), static_cast<void*>(kinds)})
    PK_MEMORY_free(p);
  return 0;
}

TEST_F(OpsGeometry, SurfacesMeetInCurvesOfTheRightKindInAFixedOrder) {
  const PK_SURF_t cyl = Cyl(2);
  // Across the axis: one circle of the cylinder's radius, whole.
  SSCurves c;
  ASSERT_EQ(SurfSurf(cyl, Plane(Vec(0, 0, 3), Vec(0, 0, 1), Vec(1, 0, 0)), c), 0);
  ASSERT_EQ(c.curves.size(), 1u);
  EXPECT_EQ(ClassOf(c.curves[0]), PK_CLASS_circle);
  PK_CIRCLE_sf_t circle;
  ASSERT_EQ(PK_CIRCLE_ask(c.curves[0], &circle), 0);
  EXPECT_NEAR(circle.radius, 2, 1e-9);
  EXPECT_NEAR(circle.basis_set.location.coord[2], 3, 1e-9);
  EXPECT_NEAR(c.bounds[0].value[1] - c.bounds[0].value[0], 2 * kPi, 1e-9);
  EXPECT_EQ(c.kinds[0], PK_intersect_curve_simple_c);

  // Along the axis through it: two lines, the one at lower x first, every run.
  for (int run = 0; run < 2; ++run) {
    SSCurves l;
    ASSERT_EQ(SurfSurf(cyl, Plane(Vec(0, 0, 0), Vec(0, 1, 0), Vec(1, 0, 0)), l), 0);
    ASSERT_EQ(l.curves.size(), 2u);
    for (PK_CURVE_t k : l.curves) EXPECT_EQ(ClassOf(k), PK_CLASS_line);
    const PK_VECTOR_t s0 = At(l.curves[0], l.bounds[0].value[0]);
    const PK_VECTOR_t s1 = At(l.curves[1], l.bounds[1].value[0]);
    EXPECT_NEAR(s0.coord[0], -2, 1e-9);
    EXPECT_NEAR(s1.coord[0], 2, 1e-9);
    // Unbounded lines are bounded by the size box.
    EXPECT_NEAR(std::fabs(s0.coord[2]), 500, 1e-6);
  }
  // Touching along a line: a tangent curve.
  SSCurves t;
  ASSERT_EQ(SurfSurf(cyl, Plane(Vec(2, 0, 0), Vec(1, 0, 0), Vec(0, 1, 0)), t), 0);
  ASSERT_EQ(t.curves.size(), 1u);
  EXPECT_EQ(t.kinds[0], PK_intersect_curve_tangent_c);
  // Apart: nothing, and no error.
  SSCurves none;
  ASSERT_EQ(SurfSurf(cyl, Plane(Vec(5, 0, 0), Vec(1, 0, 0), Vec(0, 1, 0)), none), 0);
  EXPECT_TRUE(none.curves.empty());
  EXPECT_EQ(SurfSurf(cyl, Line(Vec(0, 0, 0), Vec(1, 0, 0)), none), PK_ERROR_wrong_entity);
}

// A plane through a cone's axis, as every section of a turned part cuts its coaxial cones: the two
// generator lines through the apex, each on the cone (its distance from the axis grows with the
// axial distance from the apex by the tangent of the half angle).
TEST_F(OpsGeometry, APlaneThroughAConesAxisMeetsItInTwoGenerators) {
  struct Case {
    double radius, semi;
    PK_VECTOR_t origin, axis, ref, normal;
  } cases[] = {
      {0.003, kPi / 4, Vec(0, 0.0805, 0), Vec(0, 1, 0), Vec(1, 0, 0), Vec(-0.783629, 0, -0.621229)},
      {0.0015, kPi / 4, Vec(0, 0.0005, 0), Vec(0, 1, 0), Vec(1, 0, 0), Vec(1, 0, 0)},
      {2.0, 0.3, Vec(1, 2, 3), Vec(0, 0, 1), Vec(1, 0, 0), Vec(0, 1, 0)},
      {0.5, 1.2, Vec(0, 0, 0), Vec(0, 0, 1), Vec(1, 0, 0), Vec(0.6, 0.8, 0)},
  };
  for (const Case& c : cases) {
    PK_CONE_sf_t sf{Axes(c.origin, c.axis, c.ref), c.radius, c.semi};
    PK_CONE_t cone = 0;
    ASSERT_EQ(PK_CONE_create(&sf, &cone), 0);
    const double n = std::sqrt(c.normal.coord[0] * c.normal.coord[0] + c.normal.coord[1] * c.normal.coord[1] +
                               c.normal.coord[2] * c.normal.coord[2]);
    const PK_VECTOR_t unit = Vec(c.normal.coord[0] / n, c.normal.coord[1] / n, c.normal.coord[2] / n);
    PK_VECTOR_t x = Vec(unit.coord[1] * c.axis.coord[2] - unit.coord[2] * c.axis.coord[1],
                        unit.coord[2] * c.axis.coord[0] - unit.coord[0] * c.axis.coord[2],
                        unit.coord[0] * c.axis.coord[1] - unit.coord[1] * c.axis.coord[0]);
    SSCurves l;
    ASSERT_EQ(SurfSurf(cone, Plane(c.origin, unit, x), l), 0) << c.radius;
    ASSERT_EQ(l.curves.size(), 2u) << c.radius;
    // The apex lies radius / tan(semi) back along the axis from the cone's origin.
    const double back = c.radius / std::tan(c.semi);
    for (size_t k = 0; k < 2; ++k) {
      EXPECT_EQ(ClassOf(l.curves[k]), PK_CLASS_line);
      for (double f : {0.1, 0.5, 0.9}) {
        const double t = l.bounds[k].value[0] + f * (l.bounds[k].value[1] - l.bounds[k].value[0]);
        const PK_VECTOR_t p = At(l.curves[k], t);
        double d[3], along = 0.0;
        for (int i = 0; i < 3; ++i) d[i] = p.coord[i] - c.origin.coord[i];
        for (int i = 0; i < 3; ++i) along += d[i] * c.axis.coord[i];
        double off = 0.0, inPlane = 0.0;
        for (int i = 0; i < 3; ++i) {
          const double r = d[i] - along * c.axis.coord[i];
          off += r * r;
          inPlane += d[i] * unit.coord[i];
        }
        EXPECT_NEAR(std::sqrt(off), std::fabs(along + back) * std::tan(c.semi), 1e-7 * (1 + std::fabs(along)));
        EXPECT_NEAR(inPlane, 0.0, 1e-9);
      }
    }
  }
}

// A plane along a cylinder's axis that leans to it by a rounding error, as a face's analytic copy
// and a section plane do: the rulings at the plane's distance from the axis, one where it touches,
// none where it misses.
TEST_F(OpsGeometry, APlaneAlongACylindersAxisMeetsItInRulings) {
  const PK_SURF_t cyl = Cyl(0.015875);
  const struct {
    double offset;
    size_t lines;
  } cases[] = {{0.0, 2}, {1e-14, 2}, {0.01, 2}, {0.015875, 1}, {0.02, 0}};
  for (const auto& c : cases) {
    SSCurves l;
    ASSERT_EQ(SurfSurf(cyl, Plane(Vec(c.offset, 0, 0), Vec(1, 9.3e-15, 1e-15), Vec(0, 0, 1)), l), 0) << c.offset;
    ASSERT_EQ(l.curves.size(), c.lines) << c.offset;
    for (size_t k = 0; k < l.curves.size(); ++k) {
      EXPECT_EQ(ClassOf(l.curves[k]), PK_CLASS_line);
      const PK_VECTOR_t p = At(l.curves[k], l.bounds[k].value[0]);
      EXPECT_NEAR(std::hypot(p.coord[0], p.coord[1]), 0.015875, 1e-9) << c.offset;
      EXPECT_NEAR(p.coord[0], c.offset, 1e-9) << c.offset;
    }
  }
}

TEST_F(OpsGeometry, SplinesPassThroughTheirPositionsAtTheParametersGiven) {
  const PK_VECTOR_t pts[4] = {Vec(0, 0, 0), Vec(1, 2, 0), Vec(3, 3, 1), Vec(6, 1, 2)};
  for (bool periodic : {false, true}) {
    SCOPED_TRACE(periodic ? "periodic" : "open");
    PK_BCURVE_create_spline_o_t o;
    PK_BCURVE_create_spline_o_m(o);
    o.periodic = periodic ? PK_PARAM_periodic_yes_c : PK_PARAM_periodic_no_c;
    PK_BCURVE_t c = 0;
    double* params = nullptr;
    ASSERT_EQ(PK_BCURVE_create_spline(4, pts, &o, &c, &params), 0);
    EXPECT_EQ(ClassOf(c), PK_CLASS_bcurve);
    for (int i = 0; i < 4; ++i) EXPECT_LT(Dist(At(c, params[i]), pts[i]), 1e-9);
    PK_PARAM_sf_t p;
    ASSERT_EQ(PK_CURVE_ask_param(c, &p), 0);
    EXPECT_EQ(p.periodic != PK_PARAM_periodic_no_c, periodic);
    // A periodic spline closes up over one period, back at its first position.
    if (periodic) {
      EXPECT_LT(Dist(At(c, p.range.value[0]), At(c, p.range.value[1])), 1e-9);
      EXPECT_LT(Dist(At(c, params[0] + (p.range.value[1] - p.range.value[0])), pts[0]), 1e-9);
    }
    PK_MEMORY_free(params);
  }
  const PK_VECTOR_t twice[2] = {Vec(1, 1, 1), Vec(1, 1, 1)};
  PK_BCURVE_t c = 0;
  EXPECT_EQ(PK_BCURVE_create_spline(2, twice, nullptr, &c, nullptr), PK_ERROR_bad_value);
  EXPECT_EQ(PK_BCURVE_create_spline(1, pts, nullptr, &c, nullptr), PK_ERROR_bad_value);
}

TEST_F(OpsGeometry, ApproximationsFollowTheCurveWithinTheTolerance) {
  const PK_CURVE_t circle = Circle(Vec(1, 2, 3), 5);
  PK_CURVE_make_approx_o_t o;
  PK_CURVE_make_approx_o_m(o);
  o.tolerance = 1e-5;
  PK_BCURVE_t b = 0;
  double achieved = -1;
  ASSERT_EQ(PK_CURVE_make_approx(circle, PK_INTERVAL_t{{0.5, 2.0}}, &o, &b, &achieved), 0);
  EXPECT_EQ(ClassOf(b), PK_CLASS_bcurve);
  EXPECT_LE(achieved, 1e-5);
  PK_INTERVAL_t iv;
  ASSERT_EQ(PK_CURVE_ask_interval(b, &iv), 0);
  EXPECT_LT(Dist(At(b, iv.value[0]), At(circle, 0.5)), 1e-5);
  EXPECT_LT(Dist(At(b, iv.value[1]), At(circle, 2.0)), 1e-5);
  EXPECT_EQ(PK_CURVE_make_approx(circle, PK_INTERVAL_t{{0, 9}}, &o, &b, nullptr), PK_ERROR_bad_value);
  o.method = 1;
  EXPECT_EQ(PK_CURVE_make_approx(circle, PK_INTERVAL_t{{0, 1}}, &o, &b, nullptr), PK_ERROR_bad_option_data);
}

// The largest distance from the surface of points along an isoparametric curve.
double OffSurface(PK_SURF_t s, PK_CURVE_t c) {
  PK_INTERVAL_t iv;
  EXPECT_EQ(PK_CURVE_ask_interval(c, &iv), 0);
  // Unbounded curves (lines) are sampled over a stretch that stays on one side of a cone's apex.
  const double a = std::max(iv.value[0], 0.0), b = std::min(iv.value[1], 10.0);
  double worst = 0.0;
  for (int i = 0; i <= 16; ++i) {
    const PK_VECTOR_t p = At(c, a + (b - a) * i / 16.0);
    PK_UV_t uv;
    EXPECT_EQ(PK_SURF_parameterise_vector(s, p, &uv), 0);
    PK_VECTOR_t q;
    EXPECT_EQ(PK_SURF_eval(s, uv, 0, 0, PK_LOGICAL_false, &q), 0);
    worst = std::max(worst, Dist(p, q));
  }
  return worst;
}

TEST_F(OpsGeometry, IsoparametricCurvesLieOnTheirSurfaces) {
  PK_CONE_sf_t cone_sf{Axes(Vec(0, 0, 0), Vec(0, 0, 1), Vec(1, 0, 0)), 1.0, 0.3};
  PK_CONE_t cone = 0;
  ASSERT_EQ(PK_CONE_create(&cone_sf, &cone), 0);
  PK_TORUS_sf_t torus_sf{Axes(Vec(0, 0, 0), Vec(0, 0, 1), Vec(1, 0, 0)), 5.0, 1.0};
  PK_TORUS_t torus = 0;
  ASSERT_EQ(PK_TORUS_create(&torus_sf, &torus), 0);
  struct Case {
    const char* name;
    PK_SURF_t surf;
    int dir;
    double value;
    PK_CLASS_t cls;
  };
  const PK_SURF_t plane = Plane(Vec(1, 1, 1), Vec(0, 0, 1), Vec(1, 0, 0));
  const PK_SURF_t cyl = Cyl(2), sphere = SphereSurf(3);
  const Case cases[] = {
      {"plane u", plane, 0, 2.0, PK_CLASS_line},       {"plane v", plane, 1, -1.0, PK_CLASS_line},
      {"cylinder u", cyl, 0, 1.0, PK_CLASS_line},      {"cylinder v", cyl, 1, 4.0, PK_CLASS_circle},
      {"cone u", cone, 0, 0.5, PK_CLASS_line},         {"cone v", cone, 1, 0.7, PK_CLASS_circle},
      {"sphere meridian", sphere, 0, 2.0, PK_CLASS_circle}, {"sphere parallel", sphere, 1, 0.4, PK_CLASS_circle},
      {"torus u", torus, 0, 1.0, PK_CLASS_circle},     {"torus v", torus, 1, 2.0, PK_CLASS_circle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PK_CURVE_t curve = 0;
    ASSERT_EQ(c.dir == 0 ? PK_SURF_make_curve_u_isoparam(c.surf, c.value, &curve)
                         : PK_SURF_make_curve_v_isoparam(c.surf, c.value, &curve),
              0);
    EXPECT_EQ(ClassOf(curve), c.cls);
    EXPECT_LT(OffSurface(c.surf, curve), 1e-9);
    // It runs through the surface point at the fixed parameter.
    PK_VECTOR_t p;
    PK_UV_t uv;
    uv.param[c.dir] = c.value;
    uv.param[1 - c.dir] = 0.3;
    ASSERT_EQ(PK_SURF_eval(c.surf, uv, 0, 0, PK_LOGICAL_false, &p), 0);
    double t = 0;
    ASSERT_EQ(PK_CURVE_parameterise_vector(curve, p, &t), 0);
    EXPECT_LT(Dist(At(curve, t), p), 1e-9);
  }
  PK_CURVE_t curve = 0;
  EXPECT_EQ(PK_SURF_make_curve_v_isoparam(sphere, kPi / 2, &curve), PK_ERROR_degenerate);
  EXPECT_EQ(PK_SURF_make_curve_v_isoparam(sphere, 2.0, &curve), PK_ERROR_bad_parameter);
  EXPECT_EQ(PK_BSURF_make_bcurve_u_isoparam(cyl, 0.0, &curve), PK_ERROR_wrong_entity);
  EXPECT_EQ(curve, 0);
}

TEST_F(OpsGeometry, LoftedSurfacesAndTheirIsoparametricBCurvesPassThroughTheSections) {
  // Two parallel splines lofted into a B-surface; its isoparametric B-curves lie on it.
  const PK_VECTOR_t a[3] = {Vec(0, 0, 0), Vec(1, 1, 0), Vec(2, 0, 0)};
  const PK_VECTOR_t b[3] = {Vec(0, 0, 3), Vec(1, 2, 3), Vec(2, 0, 3)};
  PK_BCURVE_t sections[2] = {0, 0};
  ASSERT_EQ(PK_BCURVE_create_spline(3, a, nullptr, &sections[0], nullptr), 0);
  ASSERT_EQ(PK_BCURVE_create_spline(3, b, nullptr, &sections[1], nullptr), 0);
  PK_BSURF_t s = 0;
  ASSERT_EQ(PK_BCURVE_make_bsurf_lofted(2, sections, nullptr, &s), 0);
  EXPECT_EQ(ClassOf(s), PK_CLASS_bsurf);
  for (const PK_VECTOR_t& p : {a[0], a[1], a[2], b[0], b[1], b[2]}) {
    PK_UV_t uv;
    ASSERT_EQ(PK_SURF_parameterise_vector(s, p, &uv), 0);
    PK_VECTOR_t q;
    ASSERT_EQ(PK_SURF_eval(s, uv, 0, 0, PK_LOGICAL_false, &q), 0);
    EXPECT_LT(Dist(p, q), 1e-6);
  }
  PK_UVBOX_t box;
  ASSERT_EQ(PK_SURF_ask_uvbox(s, &box), 0);
  for (int dir = 0; dir < 2; ++dir) {
    PK_BCURVE_t iso = 0;
    const double mid = 0.5 * (box.param[dir] + box.param[dir + 2]);
    ASSERT_EQ(dir == 0 ? PK_BSURF_make_bcurve_u_isoparam(s, mid, &iso) : PK_BSURF_make_bcurve_v_isoparam(s, mid, &iso), 0);
    EXPECT_EQ(ClassOf(iso), PK_CLASS_bcurve);
    EXPECT_LT(OffSurface(s, iso), 1e-7);
  }
  PK_BCURVE_make_bsurf_lofted_o_t o;
  PK_BCURVE_make_bsurf_lofted_o_m(o);
  o.start_condition = PK_spline_end_periodic_c;
  EXPECT_EQ(PK_BCURVE_make_bsurf_lofted(2, sections, &o, &s), PK_ERROR_unsupported_operation);
  EXPECT_EQ(PK_BCURVE_make_bsurf_lofted(1, sections, nullptr, &s), PK_ERROR_bad_value);
}

}  // namespace
}  // namespace kivu::pk
