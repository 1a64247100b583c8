// The kernel's geometry functions over the store: enquiries and creation of each kind, curve and
// surface evaluation and parameterisation, the geometry of edges, fins and faces, boxes, distances and
// extremes, and the error codes for bad tags, wrong classes, bad values and data-only geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OcctFixtures.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/store/Builder.h"

namespace kivu::pk {
namespace {

constexpr double kPiD = 3.14159265358979323846;

using geom::Vec3;
using storetest::FreshSession;

PK_VECTOR_t Vec(double x, double y, double z) { return PK_VECTOR_t{{x, y, z}}; }
Vec3 V(const PK_VECTOR_t& v) { return {v.coord[0], v.coord[1], v.coord[2]}; }
PK_AXIS2_sf_t Axes(Vec3 loc, Vec3 axis, Vec3 ref) {
  return PK_AXIS2_sf_t{Vec(loc.x, loc.y, loc.z), Vec(axis.x, axis.y, axis.z), Vec(ref.x, ref.y, ref.z)};
}
void ExpectVec(const PK_VECTOR_t& a, Vec3 b, double tol, const std::string& what) {
  EXPECT_LT(geom::Distance(V(a), b), tol) << what << ": (" << a.coord[0] << ", " << a.coord[1] << ", " << a.coord[2]
                                          << ")";
}

class GeomApi : public ::testing::Test {
 protected:
  void SetUp() override { FreshSession(); }
};

PK_CIRCLE_t MakeCircle(Vec3 c, Vec3 n, Vec3 x, double r) {
  PK_CIRCLE_sf_t sf{Axes(c, n, x), r};
  PK_CIRCLE_t t = 0;
  EXPECT_EQ(PK_CIRCLE_create(&sf, &t), PK_ERROR_no_errors);
  return t;
}

// ---- Enquiries and creation -----------------------------------------------------------------------

TEST_F(GeomApi, CreatedGeometryAsksBackNormalised) {
  // Directions are normalised and the reference direction made perpendicular to the axis.
  PK_LINE_sf_t line{PK_AXIS1_sf_t{Vec(1, 2, 3), Vec(0, 0, 4)}};
  PK_LINE_t l = 0;
  ASSERT_EQ(PK_LINE_create(&line, &l), PK_ERROR_no_errors);
  PK_LINE_sf_t la{};
  ASSERT_EQ(PK_LINE_ask(l, &la), PK_ERROR_no_errors);
  ExpectVec(la.basis_set.axis, {0, 0, 1}, 1e-15, "line axis");

  PK_CIRCLE_t c = MakeCircle({0, 0, 0}, {0, 0, 2}, {1, 0, 1}, 2.5);
  PK_CIRCLE_sf_t ca{};
  ASSERT_EQ(PK_CIRCLE_ask(c, &ca), PK_ERROR_no_errors);
  ExpectVec(ca.basis_set.axis, {0, 0, 1}, 1e-15, "circle axis");
  ExpectVec(ca.basis_set.ref_direction, {1, 0, 0}, 1e-15, "circle reference");
  EXPECT_DOUBLE_EQ(ca.radius, 2.5);

  PK_TORUS_sf_t tor{Axes({0, 0, 1}, {0, 1, 0}, {1, 0, 0}), 5.0, 1.0};
  PK_TORUS_t t = 0;
  ASSERT_EQ(PK_TORUS_create(&tor, &t), PK_ERROR_no_errors);
  PK_TORUS_sf_t ta{};
  ASSERT_EQ(PK_TORUS_ask(t, &ta), PK_ERROR_no_errors);
  EXPECT_DOUBLE_EQ(ta.major_radius, 5.0);
  EXPECT_DOUBLE_EQ(ta.minor_radius, 1.0);
  PK_CLASS_t cls = 0;
  ASSERT_EQ(PK_ENTITY_ask_class(t, &cls), PK_ERROR_no_errors);
  EXPECT_EQ(cls, PK_CLASS_torus);
}

TEST_F(GeomApi, ConeOpensAlongTheAxisItReports) {
  PK_CONE_sf_t sf{Axes({0, 0, 0}, {0, 0, 1}, {1, 0, 0}), 1.0, kPiD / 6};
  PK_CONE_t cone = 0;
  ASSERT_EQ(PK_CONE_create(&sf, &cone), PK_ERROR_no_errors);
  PK_CONE_sf_t back{};
  ASSERT_EQ(PK_CONE_ask(cone, &back), PK_ERROR_no_errors);
  ExpectVec(back.basis_set.axis, {0, 0, 1}, 1e-15, "reported axis");
  EXPECT_NEAR(back.semi_angle, kPiD / 6, 1e-15);
  EXPECT_DOUBLE_EQ(back.radius, 1.0);
  // v runs along the reported axis and the radius grows with it.
  PK_VECTOR_t p[1];
  ASSERT_EQ(PK_SURF_eval(cone, PK_UV_t{{0.0, 2.0}}, 0, 0, PK_LOGICAL_false, p), PK_ERROR_no_errors);
  ExpectVec(p[0], {1.0 + 2.0 * std::tan(kPiD / 6), 0, 2}, 1e-14, "cone point");
  // The record underneath holds the format's axis, which is the same one: the radius grows along it.
  const auto* rec = store::TheSession().Get<store::SurfaceEnt>(cone);
  ASSERT_TRUE(rec);
  EXPECT_NEAR(static_cast<const geom::Cone&>(*rec->geom).Data().axis.z, 1.0, 1e-15);
}

TEST_F(GeomApi, EnquiriesReportBadTagsWrongClassesAndMissingOutputs) {
  const PK_CIRCLE_t circle = MakeCircle({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1.0);
  PK_PLANE_sf_t psf{Axes({0, 0, 0}, {0, 0, 1}, {1, 0, 0})};
  PK_PLANE_t plane = 0;
  ASSERT_EQ(PK_PLANE_create(&psf, &plane), PK_ERROR_no_errors);
  struct Call {
    const char* name;
    std::function<PK_ERROR_code_t(PK_ENTITY_t, bool)> call;  // tag, with an output
    PK_ENTITY_t right;
  };
  PK_LINE_sf_t l;
  PK_CIRCLE_sf_t c;
  PK_PLANE_sf_t p;
  PK_CYL_sf_t cy;
  PK_CONE_sf_t co;
  PK_BCURVE_sf_t bc;
  PK_BSURF_sf_t bs;
  PK_INTERVAL_t iv;
  PK_UVBOX_t box;
  const std::vector<Call> calls = {
      {"PK_LINE_ask", [&](PK_ENTITY_t t, bool o) { return PK_LINE_ask(t, o ? &l : nullptr); }, 0},
      {"PK_CIRCLE_ask", [&](PK_ENTITY_t t, bool o) { return PK_CIRCLE_ask(t, o ? &c : nullptr); }, circle},
      {"PK_PLANE_ask", [&](PK_ENTITY_t t, bool o) { return PK_PLANE_ask(t, o ? &p : nullptr); }, plane},
      {"PK_CYL_ask", [&](PK_ENTITY_t t, bool o) { return PK_CYL_ask(t, o ? &cy : nullptr); }, 0},
      {"PK_CONE_ask", [&](PK_ENTITY_t t, bool o) { return PK_CONE_ask(t, o ? &co : nullptr); }, 0},
      {"PK_BCURVE_ask", [&](PK_ENTITY_t t, bool o) { return PK_BCURVE_ask(t, o ? &bc : nullptr); }, 0},
      {"PK_BSURF_ask", [&](PK_ENTITY_t t, bool o) { return PK_BSURF_ask(t, o ? &bs : nullptr); }, 0},
      {"PK_CURVE_ask_interval", [&](PK_ENTITY_t t, bool o) { return PK_CURVE_ask_interval(t, o ? &iv : nullptr); }, circle},
      {"PK_SURF_ask_uvbox", [&](PK_ENTITY_t t, bool o) { return PK_SURF_ask_uvbox(t, o ? &box : nullptr); }, plane},
  };
  for (const Call& k : calls) {
    EXPECT_EQ(k.call(0, true), PK_ERROR_not_an_entity) << k.name << " of tag 0";
    EXPECT_EQ(k.call(987654, true), PK_ERROR_not_an_entity) << k.name << " of a dead tag";
    EXPECT_EQ(k.call(-5, true), PK_ERROR_not_an_entity) << k.name << " of a negative tag";
    // A curve where a surface is wanted, a surface where a curve is wanted, or another kind.
    const PK_ENTITY_t wrong = k.right == plane ? circle : plane;
    EXPECT_EQ(k.call(wrong, true), PK_ERROR_wrong_entity) << k.name;
    if (k.right) {
      EXPECT_EQ(k.call(k.right, false), PK_ERROR_null_arg_address) << k.name;
      EXPECT_EQ(k.call(k.right, true), PK_ERROR_no_errors) << k.name;
    }
  }
  // A failed call leaves its outputs as they were.
  PK_LINE_sf_t untouched{PK_AXIS1_sf_t{Vec(7, 7, 7), Vec(7, 7, 7)}};
  EXPECT_EQ(PK_LINE_ask(circle, &untouched), PK_ERROR_wrong_entity);
  EXPECT_EQ(untouched.basis_set.location.coord[0], 7.0);
}

TEST_F(GeomApi, CreationRejectsDegenerateData) {
  PK_CIRCLE_t out = 0;
  const PK_CIRCLE_sf_t zeroAxis{Axes({0, 0, 0}, {0, 0, 0}, {1, 0, 0}), 1.0};
  const PK_CIRCLE_sf_t refAlongAxis{Axes({0, 0, 0}, {0, 0, 1}, {0, 0, 3}), 1.0};
  const PK_CIRCLE_sf_t zeroRadius{Axes({0, 0, 0}, {0, 0, 1}, {1, 0, 0}), 0.0};
  const PK_CIRCLE_sf_t nanCentre{Axes({NAN, 0, 0}, {0, 0, 1}, {1, 0, 0}), 1.0};
  for (const PK_CIRCLE_sf_t* sf : {&zeroAxis, &refAlongAxis, &zeroRadius, &nanCentre}) {
    EXPECT_EQ(PK_CIRCLE_create(sf, &out), PK_ERROR_bad_value);
    EXPECT_EQ(out, 0);
  }
  const PK_CONE_sf_t flat{Axes({0, 0, 0}, {0, 0, 1}, {1, 0, 0}), 1.0, kPiD / 2};
  EXPECT_EQ(PK_CONE_create(&flat, &out), PK_ERROR_bad_value);
  const PK_LINE_sf_t noDir{PK_AXIS1_sf_t{Vec(0, 0, 0), Vec(0, 0, 0)}};
  EXPECT_EQ(PK_LINE_create(&noDir, &out), PK_ERROR_bad_value);
  EXPECT_EQ(PK_LINE_create(nullptr, &out), PK_ERROR_null_arg_address);
  store::TheSession().Stop();
  const PK_POINT_sf_t pt{Vec(0, 0, 0)};
  EXPECT_EQ(PK_POINT_create(&pt, &out), PK_ERROR_not_started);
}

TEST_F(GeomApi, BCurveAndBSurfaceAnswersAreCallerOwnedArrays) {
  geom::NurbsCurveData n;
  n.degree = 2;
  n.n_vertices = 4;
  n.vertex_dim = 3;
  n.n_knots = 3;
  n.vertices = {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0};
  n.knot_mult = {3, 1, 3, 0};  // padded
  n.knots = {0, 0.5, 1, 0};
  const store::Tag bc = store::Builder().Curve(0, PK_CLASS_bcurve, std::make_shared<geom::BCurve>(n));
  PK_BCURVE_sf_t sf{};
  ASSERT_EQ(PK_BCURVE_ask(bc, &sf), PK_ERROR_no_errors);
  EXPECT_EQ(sf.degree, 2);
  EXPECT_EQ(sf.n_knots, 3);
  EXPECT_EQ(sf.knot_mult[1], 1);
  EXPECT_DOUBLE_EQ(sf.knot[2], 1.0);
  EXPECT_DOUBLE_EQ(sf.vertex[9], 3.0);
  EXPECT_EQ(sf.is_rational, PK_LOGICAL_false);
  PK_MEMORY_free(sf.vertex);
  PK_MEMORY_free(sf.knot_mult);
  PK_MEMORY_free(sf.knot);
}

// ---- Curves -----------------------------------------------------------------------------------------

TEST_F(GeomApi, CurveParameterisationRecords) {
  const PK_CIRCLE_t circle = MakeCircle({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2.0);
  PK_LINE_sf_t lsf{PK_AXIS1_sf_t{Vec(0, 0, 0), Vec(1, 0, 0)}};
  PK_LINE_t line = 0;
  ASSERT_EQ(PK_LINE_create(&lsf, &line), PK_ERROR_no_errors);
  PK_PARAM_sf_t p{};
  ASSERT_EQ(PK_CURVE_ask_param(circle, &p), PK_ERROR_no_errors);
  EXPECT_EQ(p.periodic, PK_PARAM_periodic_yes_c);
  EXPECT_EQ(p.bound[0], PK_PARAM_bound_closed_c);
  EXPECT_DOUBLE_EQ(p.range.value[1], 2 * kPiD);
  ASSERT_EQ(PK_CURVE_ask_param(line, &p), PK_ERROR_no_errors);
  EXPECT_EQ(p.periodic, PK_PARAM_periodic_no_c);
  EXPECT_EQ(p.bound[0], PK_PARAM_bound_infinite_c);
  PK_INTERVAL_t iv{};
  ASSERT_EQ(PK_CURVE_ask_interval(line, &iv), PK_ERROR_no_errors);
  EXPECT_DOUBLE_EQ(iv.value[0], -1e6);
  EXPECT_DOUBLE_EQ(iv.value[1], 1e6);
}

TEST_F(GeomApi, CurveEvaluationLengthsAndIntervals) {
  const PK_CIRCLE_t circle = MakeCircle({1, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2.0);
  PK_VECTOR_t p[3], tan;
  ASSERT_EQ(PK_CURVE_eval_with_tangent(circle, kPiD / 2, 2, p, &tan), PK_ERROR_no_errors);
  ExpectVec(p[0], {1, 2, 0}, 1e-14, "point");
  ExpectVec(p[1], {-2, 0, 0}, 1e-14, "first derivative");
  ExpectVec(p[2], {0, -2, 0}, 1e-14, "second derivative");
  ExpectVec(tan, {-1, 0, 0}, 1e-15, "unit tangent");
  EXPECT_EQ(PK_CURVE_eval(circle, 0.0, -1, p), PK_ERROR_bad_value);
  EXPECT_EQ(PK_CURVE_eval(circle, NAN, 0, p), PK_ERROR_bad_parameter);

  double len = 0;
  PK_INTERVAL_t measured{};
  ASSERT_EQ(PK_CURVE_find_length(circle, PK_INTERVAL_t{{2 * kPiD, 0.0}}, &len, &measured), PK_ERROR_no_errors);
  EXPECT_NEAR(len, 4 * kPiD, 1e-10);
  EXPECT_DOUBLE_EQ(measured.value[0], 0.0);

  // From a start to an end along increasing parameter, across the seam; equal points: a whole turn.
  PK_INTERVAL_t iv{};
  ASSERT_EQ(PK_CURVE_find_vector_interval(circle, Vec(1, -2, 0), Vec(3, 0, 0), &iv), PK_ERROR_no_errors);
  EXPECT_NEAR(iv.value[0], 1.5 * kPiD, 1e-12);
  EXPECT_NEAR(iv.value[1], 2 * kPiD, 1e-12);
  ASSERT_EQ(PK_CURVE_find_vector_interval(circle, Vec(1, 2, 0), Vec(1, 2, 0), &iv), PK_ERROR_no_errors);
  EXPECT_NEAR(iv.value[1] - iv.value[0], 2 * kPiD, 1e-12);
  double t = 0;
  ASSERT_EQ(PK_CURVE_parameterise_vector(circle, Vec(1, -2, 0), &t), PK_ERROR_no_errors);
  EXPECT_NEAR(t, 1.5 * kPiD, 1e-12);
  double ki = 0;
  ASSERT_EQ(PK_CURVE_convert_parm_to_ki(circle, 1.25, &ki), PK_ERROR_no_errors);
  EXPECT_DOUBLE_EQ(ki, 1.25);

  // Reversed copy and B-curve copy.
  PK_CURVE_t rev = 0, bc = 0;
  ASSERT_EQ(PK_CURVE_make_curve_reversed(circle, &rev), PK_ERROR_no_errors);
  ASSERT_EQ(PK_CURVE_eval_with_tangent(rev, -kPiD / 2, 0, p, &tan), PK_ERROR_no_errors);
  ExpectVec(p[0], {1, 2, 0}, 1e-14, "reversed point");
  ExpectVec(tan, {1, 0, 0}, 1e-14, "reversed tangent");
  PK_LOGICAL_t exact = PK_LOGICAL_false;
  ASSERT_EQ(PK_CURVE_make_bcurve(circle, PK_INTERVAL_t{{0.0, kPiD}}, PK_LOGICAL_false, PK_LOGICAL_false, 1e-6, &bc, &exact),
            PK_ERROR_no_errors);
  EXPECT_EQ(exact, PK_LOGICAL_true);
  PK_CLASS_t cls = 0;
  ASSERT_EQ(PK_ENTITY_ask_class(bc, &cls), PK_ERROR_no_errors);
  EXPECT_EQ(cls, PK_CLASS_bcurve);
  EXPECT_EQ(PK_CURVE_make_bcurve(circle, PK_INTERVAL_t{{2.0, 1.0}}, PK_LOGICAL_false, PK_LOGICAL_false, 1e-6, &bc, nullptr),
            PK_ERROR_bad_parameter);

  int n = 0;
  PK_VECTOR_t* pts = nullptr;
  ASSERT_EQ(PK_CURVE_output_vectors(circle, PK_INTERVAL_t{{0.0, kPiD}}, 0, 5e-5, 0.0, 0.0, &n, &pts), PK_ERROR_no_errors);
  ASSERT_GT(n, 2);
  ExpectVec(pts[0], {3, 0, 0}, 1e-14, "first output vector");
  ExpectVec(pts[n - 1], {-1, 0, 0}, 1e-12, "last output vector");
  for (int i = 0; i + 1 < n; ++i) {
    const Vec3 mid = (V(pts[i]) + V(pts[i + 1])) * 0.5;
    EXPECT_LT(2.0 - geom::Distance(mid, {1, 0, 0}), 5e-5);  // sagitta within the chord tolerance
  }
  PK_MEMORY_free(pts);
}

// One Bezier span of a B-curve over [2, 5] through the poles, rational when weights are given.
geom::NurbsCurveData BezierOver2To5(const std::vector<Vec3>& poles, const std::vector<double>& weights) {
  geom::NurbsCurveData n;
  n.degree = static_cast<int>(poles.size()) - 1;
  n.n_vertices = static_cast<int>(poles.size());
  n.rational = !weights.empty();
  n.vertex_dim = n.rational ? 4 : 3;
  n.n_knots = 2;
  n.knot_mult = {n.degree + 1, n.degree + 1};
  n.knots = {2.0, 5.0};
  for (size_t i = 0; i < poles.size(); ++i) {
    const double w = n.rational ? weights[i] : 1.0;
    n.vertices.insert(n.vertices.end(), {w * poles[i].x, w * poles[i].y, w * poles[i].z});
    if (n.rational) n.vertices.push_back(w);
  }
  return n;
}

TEST_F(GeomApi, TangentWhereTheCurveHasNoSpeedIsTheLimitFromInside) {
  // Where poles coincide at an end the first derivative vanishes there; the tangent is the one the
  // curve has just inside that end, along increasing parameter.
  const double r = std::sqrt(0.5);
  struct Case {
    const char* name;
    std::vector<Vec3> poles;
    std::vector<double> weights;
    bool atEnd;
    bool trimmed;  // a trimmed curve over [2.5, 5] of the B-curve
  };
  const Case cases[] = {
      {"quadratic, last two poles coincide", {{0, 0, 0}, {1, 1, 0}, {1, 1, 0}}, {}, true, false},
      {"traced quarter circle: rational quadratic, last two coincide", {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}}, {1, r, 1},
       true, false},
      {"quadratic, first two poles coincide", {{0, 0, 0}, {0, 0, 0}, {1, 2, 0}}, {}, false, false},
      {"rational quadratic, first two coincide", {{3, 1, 0}, {3, 1, 0}, {3, 4, 2}}, {1, r, 1}, false, false},
      {"cubic, last two poles coincide", {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, 1, 0}}, {}, true, false},
      {"rational cubic, last two coincide", {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {2, 1, 0}}, {1, 2, 0.5, 1}, true, false},
      {"cubic, last three poles coincide", {{0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {}, true, false},
      {"cubic, first two poles coincide", {{5, 0, 0}, {5, 0, 0}, {4, 3, 0}, {0, 3, 1}}, {}, false, false},
      {"rational cubic, first three coincide", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {0, 0, 0}}, {2, 1, 1, 3}, false,
       false},
      {"trimmed quadratic ending where its B-curve stops", {{0, 0, 0}, {-1, 2, 0}, {-1, 2, 0}}, {}, true, true},
      {"regular quadratic", {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store::Builder b;
    const auto bcurve = std::make_shared<geom::BCurve>(BezierOver2To5(c.poles, c.weights));
    store::Tag curve = b.Curve(0, PK_CLASS_bcurve, bcurve);
    if (c.trimmed) {
      Vec3 from[1];
      ASSERT_TRUE(bcurve->Eval(2.5, 0, from));
      curve = b.Curve(0, PK_CLASS_trcurve, std::make_shared<geom::TrimmedCurve>(
                                               geom::TrimmedCurveData{bcurve, from[0], c.poles.back(), 2.5, 5.0}));
    }
    const double end = c.atEnd ? 5.0 : 2.0, inside = c.atEnd ? 5.0 - 1e-6 : 2.0 + 1e-6;
    PK_VECTOR_t p[2], tangent, near;
    ASSERT_EQ(PK_CURVE_eval_with_tangent(curve, end, 1, p, &tangent), PK_ERROR_no_errors);
    const bool stationary = geom::Norm(V(p[1])) < 1e-12;
    EXPECT_EQ(stationary, c.name != std::string("regular quadratic"));
    if (!stationary) ExpectVec(tangent, geom::Normalized(V(p[1])), 1e-15, "the first derivative's direction");
    ASSERT_EQ(PK_CURVE_eval_with_tangent(curve, inside, 0, p, &near), PK_ERROR_no_errors);
    EXPECT_NEAR(geom::Norm(V(tangent)), 1.0, 1e-14);
    EXPECT_GT(geom::Dot(V(tangent), V(near)), 1.0 - 1e-8)
        << "(" << tangent.coord[0] << ", " << tangent.coord[1] << ", " << tangent.coord[2] << ")";
  }

  // A curve that stays on one point has no tangent anywhere.
  const store::Tag point = store::Builder().Curve(
      0, PK_CLASS_bcurve, std::make_shared<geom::BCurve>(BezierOver2To5({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {1, r, 1})));
  PK_VECTOR_t p[1], tangent;
  EXPECT_EQ(PK_CURVE_eval_with_tangent(point, 5.0, 0, p, &tangent), PK_ERROR_eval_failure);
  EXPECT_EQ(PK_CURVE_eval(point, 5.0, 0, p), PK_ERROR_no_errors);
}

TEST_F(GeomApi, DataOnlyCurvesAndSurfacesGiveAnUnsupportedError) {
  store::Builder b;
  const store::Tag pe = b.Curve(0, PK_CLASS_fcurve, std::make_shared<geom::PECurve>(geom::PECurveData{}));
  const store::Tag mesh = b.Surface(0, PK_CLASS_mesh, std::make_shared<geom::Mesh>(geom::MeshData{}));
  PK_VECTOR_t p[1];
  PK_INTERVAL_t iv;
  double t;
  EXPECT_EQ(PK_CURVE_eval(pe, 0.0, 0, p), PK_ERROR_unsupported_operation);
  EXPECT_EQ(PK_CURVE_ask_interval(pe, &iv), PK_ERROR_unsupported_operation);
  EXPECT_EQ(PK_CURVE_parameterise_vector(pe, Vec(0, 0, 0), &t), PK_ERROR_unsupported_operation);
  EXPECT_EQ(PK_SURF_eval(mesh, PK_UV_t{{0, 0}}, 0, 0, PK_LOGICAL_false, p), PK_ERROR_unsupported_operation);
  PK_range_result_t res;
  EXPECT_EQ(PK_GEOM_range_vector(pe, Vec(0, 0, 0), nullptr, &res, nullptr), PK_ERROR_unsupported_operation);
}

// ---- Surfaces -----------------------------------------------------------------------------------------

TEST_F(GeomApi, SurfaceDerivativesComeUFastest) {
  PK_CYL_sf_t sf{Axes({0, 0, 0}, {0, 0, 1}, {1, 0, 0}), 2.0};
  PK_CYL_t cyl = 0;
  ASSERT_EQ(PK_CYL_create(&sf, &cyl), PK_ERROR_no_errors);
  PK_VECTOR_t p[6], n;
  // n_u = 2, n_v = 1: entries S, Su, Suu, Sv, Suv, Suuv.
  ASSERT_EQ(PK_SURF_eval_with_normal(cyl, PK_UV_t{{0.0, 3.0}}, 2, 1, PK_LOGICAL_false, p, &n), PK_ERROR_no_errors);
  ExpectVec(p[0], {2, 0, 3}, 1e-15, "S");
  ExpectVec(p[1], {0, 2, 0}, 1e-15, "Su");
  ExpectVec(p[2], {-2, 0, 0}, 1e-15, "Suu");
  ExpectVec(p[3], {0, 0, 1}, 1e-15, "Sv");
  ExpectVec(p[4], {0, 0, 0}, 1e-15, "Suv");
  ExpectVec(n, {1, 0, 0}, 1e-15, "normal Su x Sv");
  EXPECT_EQ(PK_SURF_eval(cyl, PK_UV_t{{0.0, 0.0}}, 1, 1, PK_LOGICAL_true, p), PK_ERROR_unsupported_operation);
  PK_PARAM_sf_t params[2];
  ASSERT_EQ(PK_SURF_ask_params(cyl, params), PK_ERROR_no_errors);
  EXPECT_EQ(params[0].periodic, PK_PARAM_periodic_yes_c);
  EXPECT_EQ(params[1].periodic, PK_PARAM_periodic_no_c);
  PK_UVBOX_t box{};
  ASSERT_EQ(PK_SURF_ask_uvbox(cyl, &box), PK_ERROR_no_errors);
  EXPECT_DOUBLE_EQ(box.param[2], 2 * kPiD);
  EXPECT_DOUBLE_EQ(box.param[1], -1e6);
  PK_UV_t uv{};
  ASSERT_EQ(PK_SURF_parameterise_vector(cyl, Vec(0, -2, 7), &uv), PK_ERROR_no_errors);
  EXPECT_NEAR(uv.param[0], 1.5 * kPiD, 1e-12);
  EXPECT_NEAR(uv.param[1], 7.0, 1e-12);
}

// A grid of positions is the surface's single evaluations to the bit, on each face's surface and its
// B-surface copy (a periodic direction asked beyond its period too), and its bad arguments are
// refused as the single evaluation refuses them.
TEST_F(GeomApi, GridPositionsAreTheSingleEvaluationsToTheBit) {
  struct Case {
    const char* name;
    std::function<PK_BODY_t(bool)> make;
  } cases[] = {{"bulged rectangle", [](bool nurbs) { return occttest::RectangleSheet(0, 0, 6, 4, 1.5, nurbs); }},
               {"torus band", [](bool nurbs) { return occttest::TorusBandSheet(0.0, 2.0, nurbs); }},
               {"cone sector", [](bool nurbs) { return occttest::ConeSectorSheet(0.0, 4.0, nurbs); }}};
  for (bool nurbs : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " on a B-surface" : ""));
      const PK_BODY_t sheet = c.make(nurbs);
      ASSERT_NE(sheet, 0);
      int n = 0;
      PK_FACE_t* faces = nullptr;
      ASSERT_EQ(PK_BODY_ask_faces(sheet, &n, &faces), PK_ERROR_no_errors);
      ASSERT_EQ(n, 1);
      PK_SURF_t surf = 0;
      ASSERT_EQ(PK_FACE_ask_surf(faces[0], &surf), PK_ERROR_no_errors);
      PK_UVBOX_t box{};
      ASSERT_EQ(PK_FACE_find_uvbox(faces[0], &box), PK_ERROR_no_errors);
      PK_MEMORY_free(faces);
      // Seven u values (the last a period beyond the first for a periodic u) and five v values.
      std::vector<double> us, vs;
      for (int i = 0; i < 6; ++i) us.push_back(box.param[0] + (box.param[2] - box.param[0]) * (i + 0.5) / 6);
      us.push_back(us[0] + 2 * kPiD);
      for (int j = 0; j < 5; ++j) vs.push_back(box.param[1] + (box.param[3] - box.param[1]) * (j + 0.25) / 5);
      const int nu = static_cast<int>(us.size()), nv = static_cast<int>(vs.size());
      std::vector<PK_VECTOR_t> grid(static_cast<size_t>(nu) * nv);
      ASSERT_EQ(PK_SURF_eval_grid(surf, nu, us.data(), nv, vs.data(), 0, 0, PK_LOGICAL_false, grid.data()),
                PK_ERROR_no_errors);
      for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
          PK_VECTOR_t alone{};
          ASSERT_EQ(PK_SURF_eval(surf, PK_UV_t{{us[i], vs[j]}}, 0, 0, PK_LOGICAL_false, &alone), PK_ERROR_no_errors);
          EXPECT_EQ(std::memcmp(alone.coord, grid[i + static_cast<size_t>(nu) * j].coord, sizeof alone.coord), 0)
              << "at " << i << ", " << j;
        }
      PK_VECTOR_t one{};
      const double nan = std::nan("");
      EXPECT_EQ(PK_SURF_eval_grid(surf, 1, &nan, 1, vs.data(), 0, 0, PK_LOGICAL_false, &one), PK_ERROR_bad_parameter);
      EXPECT_EQ(PK_SURF_eval_grid(surf, 1, us.data(), 1, vs.data(), 1, 0, PK_LOGICAL_false, &one),
                PK_ERROR_unsupported_operation);
      EXPECT_EQ(PK_SURF_eval_grid(surf, 1, nullptr, 1, vs.data(), 0, 0, PK_LOGICAL_false, &one),
                PK_ERROR_null_arg_address);
      EXPECT_EQ(PK_SURF_eval_grid(surf, 0, nullptr, 0, nullptr, 0, 0, PK_LOGICAL_false, &one), PK_ERROR_no_errors);
    }
}

TEST_F(GeomApi, NormalsComeWithTheSameBitsWhateverTheOrdersAsked) {
  // Asked with a normal and at most the first derivatives, a surface answers the point and the
  // derivatives to the bits it gives without the normal, and the normal to the bits it gives beside
  // the second derivatives; across each face's parameter box, its corners too (the apex of the cone,
  // the pole of the sphere, where the normal is a limit), on the surfaces and their B-surface copies.
  struct Case {
    const char* name;
    std::function<PK_BODY_t(bool)> make;
  } cases[] = {{"square", [](bool nurbs) { return occttest::SquareSheet(4.0, nurbs); }},
               {"bulged rectangle", [](bool nurbs) { return occttest::RectangleSheet(0, 0, 6, 4, 1.5, nurbs); }},
               {"torus band", [](bool nurbs) { return occttest::TorusBandSheet(0.0, 2.0, nurbs); }},
               {"sphere cap", [](bool nurbs) { return occttest::SphereCapSheet(0.0, 2.5, nurbs); }},
               {"cone sector", [](bool nurbs) { return occttest::ConeSectorSheet(0.0, 4.0, nurbs); }}};
  auto same = [](const PK_VECTOR_t& a, const PK_VECTOR_t& b) {
    return std::memcmp(a.coord, b.coord, sizeof a.coord) == 0;
  };
  for (bool nurbs : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " on a B-surface" : ""));
      const PK_BODY_t sheet = c.make(nurbs);
      ASSERT_NE(sheet, 0);
      int n = 0;
      PK_FACE_t* faces = nullptr;
      ASSERT_EQ(PK_BODY_ask_faces(sheet, &n, &faces), PK_ERROR_no_errors);
      ASSERT_EQ(n, 1);
      const PK_FACE_t face = faces[0];
      PK_MEMORY_free(faces);
      PK_SURF_t surf = 0;
      ASSERT_EQ(PK_FACE_ask_surf(face, &surf), PK_ERROR_no_errors);
      PK_CLASS_t cls = 0;
      ASSERT_EQ(PK_ENTITY_ask_class(surf, &cls), PK_ERROR_no_errors);
      if (nurbs) {
        EXPECT_EQ(cls, PK_CLASS_bsurf);
      }
      PK_UVBOX_t box{};
      ASSERT_EQ(PK_FACE_find_uvbox(face, &box), PK_ERROR_no_errors);
      int normals = 0;
      for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
          const PK_UV_t uv{{box.param[0] + (box.param[2] - box.param[0]) * i / 4,
                            box.param[1] + (box.param[3] - box.param[1]) * j / 4}};
          PK_VECTOR_t second[9], reference{};
          const PK_ERROR_code_t general = PK_SURF_eval_with_normal(surf, uv, 2, 2, PK_LOGICAL_false, second, &reference);
          for (int nu = 0; nu <= 1; ++nu)
            for (int nv = 0; nv <= 1; ++nv) {
              SCOPED_TRACE("at " + std::to_string(i) + ", " + std::to_string(j) + " with orders " +
                           std::to_string(nu) + ", " + std::to_string(nv));
              PK_VECTOR_t alone[4], with[4], normal{};
              ASSERT_EQ(PK_SURF_eval(surf, uv, nu, nv, PK_LOGICAL_false, alone), PK_ERROR_no_errors);
              const PK_ERROR_code_t e = PK_SURF_eval_with_normal(surf, uv, nu, nv, PK_LOGICAL_false, with, &normal);
              ASSERT_EQ(e, general);
              if (e != PK_ERROR_no_errors) continue;
              for (int k = 0; k < (nu + 1) * (nv + 1); ++k) EXPECT_TRUE(same(alone[k], with[k])) << "entry " << k;
              EXPECT_TRUE(same(normal, reference));
              ++normals;
            }
        }
      EXPECT_GT(normals, 0);
    }
}

// Evaluations asked again answer as the surface record evaluates: on each face's surface and its
// B-surface copy, every order up to two each way with and without the normal, asked in turn at the
// same parameters (the orders and the normal mixed, so that no answer stands for another), over more
// parameters than a record keeps and then over the first of them again, give the record's own
// evaluation and normal to the bit, and fail where it fails (the apex of the cone, the pole of the
// sphere).
TEST_F(GeomApi, EvaluationsAskedAgainAreTheRecordsOwn) {
  struct Case {
    const char* name;
    std::function<PK_BODY_t(bool)> make;
  } cases[] = {{"bulged rectangle", [](bool nurbs) { return occttest::RectangleSheet(0, 0, 6, 4, 1.5, nurbs); }},
               {"sphere cap", [](bool nurbs) { return occttest::SphereCapSheet(0.0, 2.5, nurbs); }},
               {"cone sector", [](bool nurbs) { return occttest::ConeSectorSheet(0.0, 4.0, nurbs); }}};
  auto same = [](const PK_VECTOR_t& a, const Vec3& b) {
    const double c[3] = {b.x, b.y, b.z};
    return std::memcmp(a.coord, c, sizeof c) == 0;
  };
  // The orders in u and v, and whether the normal is asked.
  const int orders[][3] = {{0, 0, 1}, {1, 1, 1}, {0, 0, 0}, {1, 0, 1}, {0, 1, 0},
                           {2, 1, 1}, {1, 1, 0}, {0, 1, 1}, {1, 2, 0}, {1, 0, 0}};
  for (bool nurbs : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " on a B-surface" : ""));
      const PK_BODY_t sheet = c.make(nurbs);
      ASSERT_NE(sheet, 0);
      int n = 0;
      PK_FACE_t* faces = nullptr;
      ASSERT_EQ(PK_BODY_ask_faces(sheet, &n, &faces), PK_ERROR_no_errors);
      ASSERT_EQ(n, 1);
      const PK_FACE_t face = faces[0];
      PK_MEMORY_free(faces);
      PK_SURF_t surf = 0;
      ASSERT_EQ(PK_FACE_ask_surf(face, &surf), PK_ERROR_no_errors);
      const geom::SurfacePtr record = geom::SurfaceOfTag(store::TheSession(), surf);
      ASSERT_NE(record, nullptr);
      PK_UVBOX_t box{};
      ASSERT_EQ(PK_FACE_find_uvbox(face, &box), PK_ERROR_no_errors);
      const int wide = 26;  // (wide + 1)^2 parameters, more than a record keeps
      auto at = [&](int i, int j) {
        return PK_UV_t{{box.param[0] + (box.param[2] - box.param[0]) * i / wide,
                        box.param[1] + (box.param[3] - box.param[1]) * j / wide}};
      };
      int answers = 0;
      auto ask = [&](int i, int j) {
        const PK_UV_t uv = at(i, j);
        for (const auto& o : orders) {
          const int nu = o[0], nv = o[1];
          const bool withNormal = o[2] != 0;
          SCOPED_TRACE("at " + std::to_string(i) + ", " + std::to_string(j) + " with orders " + std::to_string(nu) +
                       ", " + std::to_string(nv) + (withNormal ? " and the normal" : ""));
          Vec3 d[9], normal;
          const bool evaluates = record->Eval(uv.param[0], uv.param[1], nu, nv, d) &&
                                 (!withNormal || record->Normal(uv.param[0], uv.param[1], normal));
          PK_VECTOR_t p[9], pn{};
          const PK_ERROR_code_t e = withNormal ? PK_SURF_eval_with_normal(surf, uv, nu, nv, PK_LOGICAL_false, p, &pn)
                                               : PK_SURF_eval(surf, uv, nu, nv, PK_LOGICAL_false, p);
          ASSERT_EQ(e == PK_ERROR_no_errors, evaluates);
          if (!evaluates) continue;
          for (int k = 0; k < (nu + 1) * (nv + 1); ++k) EXPECT_TRUE(same(p[k], d[k])) << "entry " << k;
          if (withNormal) {
            EXPECT_TRUE(same(pn, normal));
          }
          ++answers;
        }
      };
      for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i <= 4; ++i)
          for (int j = 0; j <= 4; ++j) ask(i, j);
      for (int i = 0; i <= wide; ++i)
        for (int j = 0; j <= wide; ++j) ask(i, j);
      for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) ask(i, j);
      EXPECT_GT(answers, 0);
    }
}

// The same on curves: on every edge's curve of the holed plate and the rounded corner block and of
// their B-surface copies (lines, circles and their B-curves), the orders up to two with and without
// the tangent, asked in turn at the same parameters, over more parameters than a record keeps and
// then over the first of them again, give the record's own evaluation to the bit, and the tangent
// along its first derivative to the bit; an answer asked again is the answer given first.
TEST_F(GeomApi, CurveEvaluationsAskedAgainAreTheRecordsOwn) {
  auto same = [](const PK_VECTOR_t& a, const Vec3& b) {
    const double c[3] = {b.x, b.y, b.z};
    return std::memcmp(a.coord, c, sizeof c) == 0;
  };
  // The order, and whether the tangent is asked: each order below two asked with the tangent and
  // without it, one way round and the other.
  const int orders[][2] = {{0, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 0}, {2, 0}};
  for (bool nurbs : {false, true})
    for (PK_BODY_t (*make)(bool) : {&occttest::HoledPlate, &occttest::RoundedCornerBlock}) {
      SCOPED_TRACE(nurbs ? "on B-surfaces" : "analytic");
      const PK_BODY_t body = make(nurbs);
      ASSERT_NE(body, 0);
      int n = 0;
      PK_EDGE_t* edges = nullptr;
      ASSERT_EQ(PK_BODY_ask_edges(body, &n, &edges), PK_ERROR_no_errors);
      const std::vector<PK_EDGE_t> all(edges, edges + n);
      PK_MEMORY_free(edges);
      int answers = 0, bcurves = 0;
      for (PK_EDGE_t edge : all) {
        PK_CURVE_t curve = 0;
        PK_INTERVAL_t range{};
        if (PK_EDGE_ask_curve(edge, &curve) != PK_ERROR_no_errors || curve == 0) continue;
        ASSERT_EQ(PK_EDGE_find_interval(edge, &range), PK_ERROR_no_errors);
        const geom::CurvePtr record = geom::CurveOfTag(store::TheSession(), curve);
        ASSERT_NE(record, nullptr);
        if (record->Kind() == geom::CurveKind::BCurve) ++bcurves;
        const int wide = 300;  // wide + 1 parameters, more than a record keeps
        auto at = [&](int i) { return range.value[0] + (range.value[1] - range.value[0]) * i / wide; };
        std::vector<std::vector<PK_VECTOR_t>> first(wide + 1);
        auto ask = [&](int i) {
          const double t = at(i);
          std::vector<PK_VECTOR_t> given;
          for (const auto& o : orders) {
            const int order = o[0];
            const bool withTangent = o[1] != 0;
            SCOPED_TRACE("at " + std::to_string(i) + " with order " + std::to_string(order) +
                         (withTangent ? " and the tangent" : ""));
            Vec3 d[3];
            ASSERT_TRUE(record->Eval(t, order, d));
            PK_VECTOR_t p[3], tangent{};
            ASSERT_EQ(withTangent ? PK_CURVE_eval_with_tangent(curve, t, order, p, &tangent)
                                  : PK_CURVE_eval(curve, t, order, p),
                      PK_ERROR_no_errors);
            for (int k = 0; k <= order; ++k) EXPECT_TRUE(same(p[k], d[k])) << "entry " << k;
            if (withTangent) {
              Vec3 d1[2];
              ASSERT_TRUE(record->Eval(t, 1, d1));
              if (geom::Norm(d1[1]) > 1e-9) {
                EXPECT_TRUE(same(tangent, geom::Normalized(d1[1])));
              }
              given.push_back(tangent);
            }
            given.insert(given.end(), p, p + order + 1);
            ++answers;
          }
          if (first[i].empty()) {
            first[i] = given;
          } else {
            ASSERT_EQ(first[i].size(), given.size());
            for (size_t k = 0; k < given.size(); ++k)
              EXPECT_EQ(std::memcmp(first[i][k].coord, given[k].coord, sizeof given[k].coord), 0) << "vector " << k;
          }
        };
        for (int pass = 0; pass < 2; ++pass)
          for (int i = 0; i <= 6; ++i) ask(i);
        for (int i = 0; i <= wide; ++i) ask(i);
        for (int i = 0; i <= 6; ++i) ask(i);
      }
      EXPECT_GT(answers, 0);
      if (nurbs) {
        EXPECT_GT(bcurves, 0);
      }
    }
}

TEST_F(GeomApi, CurvaturesArePositiveWhereTheSurfaceBendsAwayFromItsNormal) {
  PK_SPHERE_sf_t ssf{Axes({0, 0, 0}, {0, 0, 1}, {1, 0, 0}), 2.0};
  PK_CYL_sf_t csf{Axes({0, 0, 0}, {0, 0, 1}, {1, 0, 0}), 4.0};
  PK_SPHERE_t sph = 0;
  PK_CYL_t cyl = 0;
  ASSERT_EQ(PK_SPHERE_create(&ssf, &sph), PK_ERROR_no_errors);
  ASSERT_EQ(PK_CYL_create(&csf, &cyl), PK_ERROR_no_errors);
  PK_VECTOR_t n, d1, d2;
  double k1 = 0, k2 = 0;
  ASSERT_EQ(PK_SURF_eval_curvature(sph, PK_UV_t{{1.0, 0.4}}, &n, &d1, &d2, &k1, &k2), PK_ERROR_no_errors);
  EXPECT_NEAR(k1, 0.5, 1e-9);
  EXPECT_NEAR(k2, 0.5, 1e-9);
  // At a pole too.
  ASSERT_EQ(PK_SURF_eval_curvature(sph, PK_UV_t{{1.0, kPiD / 2}}, &n, &d1, &d2, &k1, &k2), PK_ERROR_no_errors);
  EXPECT_NEAR(k1, 0.5, 1e-5);
  ExpectVec(n, {0, 0, 1}, 1e-9, "pole normal");

  ASSERT_EQ(PK_SURF_eval_curvature(cyl, PK_UV_t{{0.0, 1.0}}, &n, &d1, &d2, &k1, &k2), PK_ERROR_no_errors);
  EXPECT_NEAR(k1, 0.25, 1e-12);  // round the circumference
  EXPECT_NEAR(k2, 0.0, 1e-12);   // along the axis
  EXPECT_NEAR(std::fabs(d1.coord[1]), 1.0, 1e-12);
  EXPECT_NEAR(std::fabs(d2.coord[2]), 1.0, 1e-12);
  ExpectVec(n, {1, 0, 0}, 1e-15, "outward normal");
  EXPECT_NEAR(geom::Dot(geom::Cross(V(n), V(d1)), V(d2)), 1.0, 1e-12);  // d2 = normal x d1
}

// ---- Topology and its geometry ------------------------------------------------------------------------

TEST_F(GeomApi, EdgeAndFinGeometryRunTheirOwnWay) {
  const storetest::Block blk = storetest::MakeBlock(10, 20, 30);
  // Edges run from their start to their end vertex along the line (sense true); ends and interval
  // in curve order.
  const store::Edge* e0 = store::TheSession().Get<store::Edge>(blk.edges[0]);
  ASSERT_TRUE(e0);
  PK_CURVE_t curve = 0;
  PK_CLASS_t cls = 0;
  PK_VECTOR_t ends[2];
  PK_INTERVAL_t iv{};
  PK_LOGICAL_t sense = PK_LOGICAL_false;
  ASSERT_EQ(PK_EDGE_ask_geometry(blk.edges[0], PK_LOGICAL_true, &curve, &cls, ends, &iv, &sense), PK_ERROR_no_errors);
  EXPECT_EQ(curve, e0->curve);
  EXPECT_EQ(cls, PK_CLASS_line);
  EXPECT_EQ(sense, PK_LOGICAL_true);
  Vec3 start, end;
  ASSERT_TRUE(geom::VertexPosition(store::TheSession(), e0->start, start));
  ASSERT_TRUE(geom::VertexPosition(store::TheSession(), e0->end, end));
  ExpectVec(ends[0], start, 1e-12, "low end");
  ExpectVec(ends[1], end, 1e-12, "high end");
  EXPECT_NEAR(iv.value[1] - iv.value[0], geom::Distance(start, end), 1e-12);
  PK_INTERVAL_t fi{};
  ASSERT_EQ(PK_EDGE_find_interval(blk.edges[0], &fi), PK_ERROR_no_errors);
  EXPECT_EQ(fi.value[0], iv.value[0]);

  // A fin against its edge runs against the curve; the interval stays low < high.
  const store::Tag fin2 = e0->first_fin ? store::TheSession().Get<store::Fin>(e0->first_fin)->other : 0;
  ASSERT_TRUE(fin2);
  ASSERT_EQ(PK_FIN_ask_geometry(fin2, PK_LOGICAL_true, &curve, &cls, ends, &iv, &sense), PK_ERROR_no_errors);
  EXPECT_EQ(sense, PK_LOGICAL_false);
  EXPECT_LT(iv.value[0], iv.value[1]);
  PK_LOGICAL_t orient = PK_LOGICAL_true;
  ASSERT_EQ(PK_FIN_ask_oriented_curve(fin2, &curve, &orient), PK_ERROR_no_errors);
  EXPECT_EQ(orient, PK_LOGICAL_false);
  ASSERT_EQ(PK_EDGE_ask_oriented_curve(blk.edges[0], &curve, &orient), PK_ERROR_no_errors);
  EXPECT_EQ(orient, PK_LOGICAL_true);

  // Wrong classes and null outputs.
  EXPECT_EQ(PK_EDGE_ask_curve(blk.faces[0], &curve), PK_ERROR_wrong_entity);
  EXPECT_EQ(PK_FIN_ask_geometry(blk.edges[0], PK_LOGICAL_false, &curve, &cls, ends, &iv, &sense), PK_ERROR_wrong_entity);
  EXPECT_EQ(PK_EDGE_find_interval(blk.edges[0], nullptr), PK_ERROR_null_arg_address);
}

TEST_F(GeomApi, RingEdgesEdgesWithoutCurvesAndFaceSenses) {
  const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);
  PK_CURVE_t curve = -1;
  PK_CLASS_t cls = -1;
  PK_VECTOR_t ends[2];
  PK_INTERVAL_t iv{};
  PK_LOGICAL_t sense;
  ASSERT_EQ(PK_EDGE_ask_geometry(hb.top_ring, PK_LOGICAL_true, &curve, &cls, ends, &iv, &sense), PK_ERROR_no_errors);
  EXPECT_EQ(cls, PK_CLASS_circle);
  EXPECT_DOUBLE_EQ(iv.value[0], 0.0);
  EXPECT_DOUBLE_EQ(iv.value[1], 2 * kPiD);  // a ring edge: one whole period

  // The hole's face is used against its cylinder.
  PK_SURF_t surf = 0;
  PK_LOGICAL_t orient = PK_LOGICAL_true;
  ASSERT_EQ(PK_FACE_ask_oriented_surf(hb.hole, &surf, &orient), PK_ERROR_no_errors);
  EXPECT_NE(surf, 0);
  EXPECT_EQ(orient, PK_LOGICAL_false);
  ASSERT_EQ(PK_FACE_ask_oriented_surf(hb.top, &surf, &orient), PK_ERROR_no_errors);
  EXPECT_EQ(orient, PK_LOGICAL_true);

  // The cone's apex edge has no curve: curve 0, no error.
  const storetest::Cone cn = storetest::MakeCone(3, 4);
  curve = -1;
  ASSERT_EQ(PK_EDGE_ask_geometry(cn.apex_edge, PK_LOGICAL_true, &curve, &cls, ends, &iv, &sense), PK_ERROR_no_errors);
  EXPECT_EQ(curve, 0);
  EXPECT_EQ(cls, PK_CLASS_null);
  ASSERT_EQ(PK_EDGE_ask_oriented_curve(cn.apex_edge, &curve, &orient), PK_ERROR_no_errors);
  EXPECT_EQ(curve, 0);
  EXPECT_EQ(PK_EDGE_find_interval(cn.apex_edge, &iv), PK_ERROR_missing_geom);
}

// A closed B-curve that is not periodic (the rational quadratic circle of radius 1 about the origin,
// from (1, 0) round to (1, 0) over [0, 4]) meets itself where it starts and ends, and that point has
// both parameters. An edge with one end there runs from its start to its end along the curve
// (against it for a curve of sense '-'), so its interval is the piece between them in that order and
// never the rest of the curve, whichever parameter the point's parameterisation finds; so does the
// vector interval from one point to another along the curve.
TEST_F(GeomApi, AnEdgeEndingWhereAClosedBCurveClosesRunsToThatEnd) {
  const geom::NurbsCurveData n = storetest::ClosedBCircleData({0, 0, 0}, 1.0, 0.0);
  struct Case {
    const char* name;
    char sense;
    Vec3 start, end;
    double low, high;
  };
  const Case cases[] = {
      {"from inside up to the closing point", '+', {-1, 0, 0}, {1, 0, 0}, 2, 4},
      {"from a quarter up to the closing point", '+', {0, 1, 0}, {1, 0, 0}, 1, 4},
      {"from the closing point to inside", '+', {1, 0, 0}, {-1, 0, 0}, 0, 2},
      {"against the curve from inside to the closing point", '-', {-1, 0, 0}, {1, 0, 0}, 0, 2},
      {"against the curve from the closing point to inside", '-', {1, 0, 0}, {-1, 0, 0}, 2, 4},
      {"against the curve from the closing point to a quarter", '-', {1, 0, 0}, {0, 1, 0}, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store::Builder b;
    const auto sheet = b.SheetBody();
    const store::Tag curve =
        b.Curve(sheet.body, PK_CLASS_bcurve, std::make_shared<geom::BCurve>(n, std::nullopt, c.sense));
    auto vertex = [&](const Vec3& p) {
      return b.Vertex(sheet.body, b.Point(sheet.body, std::make_shared<geom::Point>(p)));
    };
    const store::Tag edge = b.Edge(sheet.body, vertex(c.start), vertex(c.end), curve);
    PK_INTERVAL_t iv{};
    ASSERT_EQ(PK_EDGE_find_interval(edge, &iv), PK_ERROR_no_errors);
    EXPECT_NEAR(iv.value[0], c.low, 1e-9);
    EXPECT_NEAR(iv.value[1], c.high, 1e-9);
    if (c.sense != '+') continue;
    ASSERT_EQ(PK_CURVE_find_vector_interval(curve, Vec(c.start.x, c.start.y, 0), Vec(c.end.x, c.end.y, 0), &iv),
              PK_ERROR_no_errors);
    EXPECT_NEAR(iv.value[0], c.low, 1e-9);
    EXPECT_NEAR(iv.value[1], c.high, 1e-9);
  }
}

TEST_F(GeomApi, FaceParameterBoxesFollowTheirBoundaries) {
  const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);
  const storetest::Cone cn = storetest::MakeCone(3, 4);
  struct Expect {
    const char* name;
    store::Tag face;
    double box[4];  // u low, v low, u high, v high
  };
  const Expect table[] = {
      {"top plane", hb.top, {-10, -10, 10, 10}},
      // Bottom plane: normal -z, u along +x, so v = y x ... runs along -y.
      {"bottom plane", hb.bottom, {-10, -10, 10, 10}},
      {"hole band", hb.hole, {0, 0, 2 * kPiD, 5}},
      // The cone side reaches from its rim (v = 0) to the apex (v = -4).
      {"cone side", cn.side, {0, -4, 2 * kPiD, 0}},
  };
  for (const Expect& e : table) {
    PK_UVBOX_t box{};
    ASSERT_EQ(PK_FACE_find_uvbox(e.face, &box), PK_ERROR_no_errors) << e.name;
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(box.param[k], e.box[k], 1e-9) << e.name << " " << k;
  }
  EXPECT_EQ(PK_FACE_find_uvbox(hb.top_ring, nullptr), PK_ERROR_wrong_entity);
}

// A cone face from its apex to a circle over part of a turn: its box holds the sector and stays
// within the cone's extent, however wide the sector (u jumps by the sector's angle at the apex).
TEST_F(GeomApi, BoxOfAConeSectorFromItsApex) {
  const double pi = 3.14159265358979323846;
  struct Case {
    const char* name;
    double u0, u1;
    double lo[3], hi[3];  // the sector's box
  } cases[] = {{"lower half", pi, 2 * pi, {-2, -2, -2}, {2, 0, 0}},
               {"upper half", 0, pi, {-2, 0, -2}, {2, 2, 0}},
               {"quarter", 0, 0.5 * pi, {0, 0, -2}, {2, 2, 0}},
               {"three quarters", 0.5 * pi, 2 * pi, {-2, -2, -2}, {2, 2, 0}}};
  for (bool nurbs : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " on a B-surface" : ""));
      const PK_BODY_t sheet = occttest::ConeSectorSheet(c.u0, c.u1, nurbs);
      ASSERT_NE(sheet, 0);
      int n = 0;
      PK_FACE_t* faces = nullptr;
      ASSERT_EQ(PK_BODY_ask_faces(sheet, &n, &faces), PK_ERROR_no_errors);
      ASSERT_EQ(n, 1);
      const PK_FACE_t face = faces[0];
      PK_MEMORY_free(faces);
      for (PK_TOPOL_t t : {static_cast<PK_TOPOL_t>(face), static_cast<PK_TOPOL_t>(sheet)}) {
        PK_BOX_t box{};
        ASSERT_EQ(PK_TOPOL_find_box(t, &box), PK_ERROR_no_errors);
        for (int k = 0; k < 3; ++k) {
          EXPECT_LE(box.coord[k], c.lo[k] + 1e-6) << k;
          EXPECT_GE(box.coord[k], c.lo[k] - 1e-3) << k;
          EXPECT_GE(box.coord[k + 3], c.hi[k] - 1e-6) << k;
          EXPECT_LE(box.coord[k + 3], c.hi[k] + 1e-3) << k;
        }
      }
    }
}

TEST_F(GeomApi, BoxesHoldTheirTopology) {
  const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);
  struct Expect {
    const char* name;
    store::Tag topol;
    double lo[3], hi[3];
  };
  const Expect table[] = {
      {"body", hb.body, {-10, -10, 0}, {10, 10, 5}},
      {"hole face", hb.hole, {-2, -2, 0}, {2, 2, 5}},
      {"ring edge", hb.top_ring, {-2, -2, 5}, {2, 2, 5}},
      {"top hole loop", hb.top_inner, {-2, -2, 5}, {2, 2, 5}},
  };
  for (const Expect& e : table) {
    PK_BOX_t box{};
    ASSERT_EQ(PK_TOPOL_find_box(e.topol, &box), PK_ERROR_no_errors) << e.name;
    for (int k = 0; k < 3; ++k) {
      EXPECT_LE(box.coord[k], e.lo[k] + 1e-9) << e.name;
      EXPECT_GE(box.coord[k], e.lo[k] - 1e-3) << e.name;
      EXPECT_GE(box.coord[k + 3], e.hi[k] - 1e-9) << e.name;
      EXPECT_LE(box.coord[k + 3], e.hi[k] + 1e-3) << e.name;
    }
  }
  PK_BOX_t box;
  const PK_CIRCLE_t free = MakeCircle({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1.0);
  EXPECT_EQ(PK_TOPOL_find_box(free, &box), PK_ERROR_wrong_entity);
  EXPECT_EQ(PK_TOPOL_find_box(0, &box), PK_ERROR_not_an_entity);
}

TEST_F(GeomApi, NearestPointsAndContainment) {
  const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);
  PK_range_result_t res = 0;
  PK_range_1_r_t r{};
  // Above the top face, inside it: the foot of the perpendicular.
  ASSERT_EQ(PK_TOPOL_range_vector(hb.top, Vec(5, 5, 9), nullptr, &res, &r), PK_ERROR_no_errors);
  EXPECT_EQ(res, PK_range_result_found_c);
  ExpectVec(r.end.vector, {5, 5, 5}, 1e-9, "inside the face");
  EXPECT_EQ(r.end.entity, hb.top);
  // Above the hole: the nearest point of the face is on the hole's rim.
  ASSERT_EQ(PK_TOPOL_range_vector(hb.top, Vec(1, 0, 9), nullptr, &res, &r), PK_ERROR_no_errors);
  ExpectVec(r.end.vector, {2, 0, 5}, 1e-7, "on the rim");
  EXPECT_EQ(r.end.entity, hb.top_ring);
  // With a separation limit nothing is found.
  PK_TOPOL_range_vector_o_t opts;
  PK_TOPOL_range_vector_o_m(opts);
  opts.have_max_separation = PK_LOGICAL_true;
  opts.max_separation = 1.0;
  ASSERT_EQ(PK_TOPOL_range_vector(hb.top, Vec(1, 0, 9), &opts, &res, &r), PK_ERROR_no_errors);
  EXPECT_EQ(res, PK_range_result_not_found_c);
  opts.o_t_version = 99;
  EXPECT_EQ(PK_TOPOL_range_vector(hb.top, Vec(1, 0, 9), &opts, &res, &r), PK_ERROR_bad_option_data);

  // A free curve: the foot of the perpendicular and its parameter.
  PK_LINE_sf_t lsf{PK_AXIS1_sf_t{Vec(0, 0, 0), Vec(1, 0, 0)}};
  PK_LINE_t line = 0;
  ASSERT_EQ(PK_LINE_create(&lsf, &line), PK_ERROR_no_errors);
  PK_GEOM_range_vector_o_t go;
  PK_GEOM_range_vector_o_m(go);
  ASSERT_EQ(PK_GEOM_range_vector(line, Vec(3, 1, 0), &go, &res, &r), PK_ERROR_no_errors);
  EXPECT_EQ(res, PK_range_result_found_c);
  ExpectVec(r.end.vector, {3, 0, 0}, 1e-15, "foot");
  EXPECT_DOUBLE_EQ(r.end.parameters[0], 3.0);
  EXPECT_DOUBLE_EQ(r.distance, 1.0);

  // On the ring edge, at no vertex; off it.
  PK_TOPOL_t on = -1;
  ASSERT_EQ(PK_EDGE_contains_vector(hb.top_ring, Vec(0, 2, 5), &on), PK_ERROR_no_errors);
  EXPECT_EQ(on, hb.top_ring);
  ASSERT_EQ(PK_EDGE_contains_vector(hb.top_ring, Vec(0, 2.001, 5), &on), PK_ERROR_no_errors);
  EXPECT_EQ(on, 0);
  const storetest::Block blk = storetest::MakeBlock(10, 20, 30);
  const store::Edge* e = store::TheSession().Get<store::Edge>(blk.edges[0]);
  Vec3 at;
  ASSERT_TRUE(geom::VertexPosition(store::TheSession(), e->end, at));
  ASSERT_EQ(PK_EDGE_contains_vector(blk.edges[0], Vec(at.x, at.y, at.z), &on), PK_ERROR_no_errors);
  EXPECT_EQ(on, e->end);
}

TEST_F(GeomApi, ExtremesBreakTiesAlongTheFurtherDirections) {
  const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);
  PK_VECTOR_t p;
  PK_TOPOL_t on = 0;
  ASSERT_EQ(PK_BODY_find_extreme(hb.body, Vec(0, 0, 1), Vec(1, 0, 0), Vec(0, 1, 0), &p, &on), PK_ERROR_no_errors);
  ExpectVec(p, {10, 10, 5}, 1e-9, "top, then +x, then +y");
  ASSERT_EQ(PK_FACE_find_extreme(hb.hole, Vec(1, 0, 0), Vec(0, 0, -1), Vec(0, 1, 0), &p, &on), PK_ERROR_no_errors);
  ExpectVec(p, {2, 0, 0}, 1e-7, "the hole's +x line, bottom end");
  EXPECT_EQ(PK_FACE_find_extreme(hb.hole, Vec(0, 0, 0), Vec(0, 0, -1), Vec(0, 1, 0), &p, &on), PK_ERROR_bad_value);
}

TEST_F(GeomApi, ExtremesOfConeAndSphereFacesLieInTheFace) {
  // The furthest point along d of a sheet, against a dense sampling of it: inside the face where the
  // surface's own extreme lies inside, on its boundary where the face leaves that extreme out.
  constexpr double kPi = 3.14159265358979323846;
  struct Case {
    const char* name;
    bool sphere;
    double u0, u1;
    Vec3 d;
  };
  const Case cases[] = {
      {"sphere cap, extreme inside", true, -1.0, 1.0, {1, 0, -2}},
      {"sphere cap, extreme left out", true, 0.5, 2.0, {1, 0, -2}},
      {"sphere cap, towards the pole", true, 0.5, 2.0, {0.1, 0.2, -1}},
      {"cone sector, extreme on the rim", false, -1.0, 1.0, {1, 0, 0.3}},
      {"cone sector, extreme left out", false, 0.5, 2.0, {1, -0.2, 0.1}},
  };
  for (bool nurbs : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " on a B-surface" : ""));
      const PK_BODY_t sheet = c.sphere ? occttest::SphereCapSheet(c.u0, c.u1, nurbs) : occttest::ConeSectorSheet(c.u0, c.u1, nurbs);
      ASSERT_NE(sheet, 0);
      int n = 0;
      PK_FACE_t* faces = nullptr;
      ASSERT_EQ(PK_BODY_ask_faces(sheet, &n, &faces), PK_ERROR_no_errors);
      ASSERT_EQ(n, 1);
      const PK_FACE_t face = faces[0];
      PK_MEMORY_free(faces);
      // The sheet's points: the sphere of radius 3 below latitude -pi/4, the cone r = z + 2 below z = 0.
      auto point = [&](double a, double s) {
        if (c.sphere) {
          const double lat = -kPi / 2 + s * (kPi / 4);
          return Vec3{3 * std::cos(lat) * std::cos(a), 3 * std::cos(lat) * std::sin(a), 3 * std::sin(lat)};
        }
        const double z = -2 + 2 * s;
        return Vec3{(z + 2) * std::cos(a), (z + 2) * std::sin(a), z};
      };
      double best = -1e300;
      const int m = 600;
      for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= m; ++j) best = std::max(best, geom::Dot(point(c.u0 + (c.u1 - c.u0) * i / m, 1.0 * j / m), c.d));
      PK_VECTOR_t p;
      PK_TOPOL_t on = 0;
      ASSERT_EQ(PK_FACE_find_extreme(face, Vec(c.d.x, c.d.y, c.d.z), Vec(0, 0, 1), Vec(0, 1, 0), &p, &on),
                PK_ERROR_no_errors);
      const Vec3 q = V(p);
      EXPECT_NEAR(geom::Dot(q, c.d), best, 1e-4 * geom::Norm(c.d));
      // On the sheet: on its surface, within its angles about the axis and below its rim.
      const double a = std::atan2(q.y, q.x);
      EXPECT_GE(a, c.u0 - 1e-6);
      EXPECT_LE(a, c.u1 + 1e-6);
      if (c.sphere) {
        EXPECT_NEAR(geom::Norm(q), 3.0, 1e-6);
        EXPECT_LE(q.z, -3 * std::sin(kPi / 4) + 1e-6);
      } else {
        EXPECT_NEAR(std::hypot(q.x, q.y), q.z + 2, 1e-6);
        EXPECT_LE(q.z, 1e-9);
      }
    }
}

// The radius of a helix about +Z at the fraction f of its length: constant, growing to half as
// much again at its end, or a barrel whose widest turn lies in the middle.
enum class HelixShape { Cylinder, Cone, Barrel };
double HelixRadius(HelixShape shape, double radius, double f) {
  switch (shape) {
    case HelixShape::Cone: return radius * (1 + 0.5 * f);
    case HelixShape::Barrel: return radius * (1 - 0.3 * (2 * f - 1) * (2 * f - 1));
    default: return radius;
  }
}

// A wire body of one edge along a cubic B-curve through points of a helix about +Z (shape,
// radius, pitch, turns), 32 points a turn; 0 when the kernel refuses. The curve comes back in
// `curve`.
PK_BODY_t HelixWire(HelixShape shape, double radius, double pitch, double turns, PK_BCURVE_t& curve) {
  constexpr double kPi = 3.14159265358979323846;
  const int n = static_cast<int>(std::lround(32 * turns));
  std::vector<PK_VECTOR_t> points;
  for (int i = 0; i <= n; ++i) {
    const double f = 1.0 * i / n, a = 2 * kPi * turns * f, r = HelixRadius(shape, radius, f);
    points.push_back(Vec(r * std::cos(a), r * std::sin(a), pitch * turns * f));
  }
  curve = 0;
  if (PK_BCURVE_create_spline(static_cast<int>(points.size()), points.data(), nullptr, &curve, nullptr) != 0)
    return 0;
  PK_PARAM_sf_t param;
  PK_BODY_t body = 0;
  if (PK_CURVE_ask_param(curve, &param) != 0 || PK_CURVE_make_wire_body(curve, param.range, &body) != 0) return 0;
  return body;
}


TEST_F(GeomApi, ExtremesOfAFaceFollowItsBodyWhenTheBodyMoves) {
  // A face's extremes along the six directions of its box, asked again after its body is turned a
  // quarter about z and moved: each is the moved image of the one before, on analytic faces and their
  // B-surface copies (the points the search visits on the face and its edges are kept between asks).
  const double m[4][4] = {{0, -1, 0, 1}, {1, 0, 0, 2}, {0, 0, 1, 3}, {0, 0, 0, 1}};
  PK_TRANSF_sf_t tsf{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) tsf.matrix[i][j] = m[i][j];
  PK_TRANSF_t tf = 0;
  ASSERT_EQ(PK_TRANSF_create(&tsf, &tf), PK_ERROR_no_errors);
  auto moved = [&](const Vec3& q) {
    return Vec3{m[0][0] * q.x + m[0][1] * q.y + m[0][2] * q.z + m[0][3],
                m[1][0] * q.x + m[1][1] * q.y + m[1][2] * q.z + m[1][3],
                m[2][0] * q.x + m[2][1] * q.y + m[2][2] * q.z + m[2][3]};
  };
  const Vec3 dirs[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (bool nurbs : {false, true})
    for (bool sphere : {false, true}) {
      SCOPED_TRACE(std::string(sphere ? "sphere cap" : "cone sector") + (nurbs ? " on a B-surface" : ""));
      const PK_BODY_t sheet = sphere ? occttest::SphereCapSheet(0.5, 2.0, nurbs) : occttest::ConeSectorSheet(0.5, 2.0, nurbs);
      ASSERT_NE(sheet, 0);
      int n = 0;
      PK_FACE_t* faces = nullptr;
      ASSERT_EQ(PK_BODY_ask_faces(sheet, &n, &faces), PK_ERROR_no_errors);
      ASSERT_EQ(n, 1);
      const PK_FACE_t face = faces[0];
      PK_MEMORY_free(faces);
      Vec3 before[6];
      PK_VECTOR_t p;
      PK_TOPOL_t on = 0;
      for (int k = 0; k < 6; ++k) {
        ASSERT_EQ(PK_FACE_find_extreme(face, Vec(dirs[k].x, dirs[k].y, dirs[k].z), Vec(0, 0, 1), Vec(0, 1, 0), &p, &on),
                  PK_ERROR_no_errors);
        before[k] = V(p);
      }
      ASSERT_EQ(PK_BODY_transform(sheet, tf, 1e-8, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
      for (int k = 0; k < 6; ++k) {
        // The direction turned with the body.
        const Vec3 d{m[0][0] * dirs[k].x + m[0][1] * dirs[k].y, m[1][0] * dirs[k].x + m[1][1] * dirs[k].y, dirs[k].z};
        ASSERT_EQ(PK_FACE_find_extreme(face, Vec(d.x, d.y, d.z), Vec(0, 0, 1), Vec(0, 1, 0), &p, &on),
                  PK_ERROR_no_errors);
        EXPECT_NEAR(geom::Dot(V(p), d), geom::Dot(moved(before[k]), d), 1e-7) << "direction " << k;
      }
    }
}
TEST_F(GeomApi, ExtremesOfHelicalBCurvesMatchADenseSearch) {
  // Long helices of several shapes, pitches and radii, along the axis, against it, across it and
  // obliquely: the extreme lies on the curve and is as far along d as a dense search of the curve
  // with Newton steps finds. Where the extreme is one point (at an end, on the widest turn of a
  // cone or a barrel) it is found to 1e-9; across a cylindrical helix every turn holds a maximum,
  // alike to the spline's waviness, and any of them may be taken.
  struct Helix {
    HelixShape shape;
    double radius, pitch, turns;
  };
  const Helix helices[] = {{HelixShape::Cylinder, 2, 0.5, 1},   {HelixShape::Cylinder, 2, 0.5, 16},
                           {HelixShape::Cylinder, 10, 0.35, 40}, {HelixShape::Cone, 10, 3, 4},
                           {HelixShape::Cone, 0.8, 1.25, 24},    {HelixShape::Barrel, 5, 1, 9},
                           {HelixShape::Barrel, 12, 0.2, 31}};
  const Vec3 directions[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0.6, -0.8, 0}, {1, 1, 0.3}, {-0.2, 0.3, -1}};
  for (const Helix& h : helices) {
    PK_BCURVE_t curve = 0;
    const PK_BODY_t wire = HelixWire(h.shape, h.radius, h.pitch, h.turns, curve);
    ASSERT_NE(wire, 0);
    PK_PARAM_sf_t param;
    ASSERT_EQ(PK_CURVE_ask_param(curve, &param), 0);
    const double t0 = param.range.value[0], t1 = param.range.value[1];
    int n = 0;
    PK_EDGE_t* edges = nullptr;
    ASSERT_EQ(PK_BODY_ask_edges(wire, &n, &edges), PK_ERROR_no_errors);
    ASSERT_EQ(n, 1);
    const PK_EDGE_t edge = edges[0];
    PK_MEMORY_free(edges);
    for (const Vec3& d : directions) {
      SCOPED_TRACE("helix " + std::to_string(static_cast<int>(h.shape)) + " r " + std::to_string(h.radius) +
                   " pitch " + std::to_string(h.pitch) + " turns " + std::to_string(h.turns) + ", d " +
                   std::to_string(d.x) + " " + std::to_string(d.y) + " " + std::to_string(d.z));
      // The dense search: 400 points a turn, each polished by Newton on C'(t).d = 0.
      const int m = static_cast<int>(400 * h.turns);
      double best = -1e300;
      for (int i = 0; i <= m; ++i) {
        double t = t0 + (t1 - t0) * i / m;
        for (int it = 0; it < 20; ++it) {
          PK_VECTOR_t q[3];
          if (PK_CURVE_eval(curve, t, 2, q) != 0) break;
          const double g = geom::Dot(V(q[1]), d), k = geom::Dot(V(q[2]), d);
          if (!(k < 0)) break;
          t = std::clamp(t - g / k, t0, t1);
        }
        PK_VECTOR_t p;
        if (PK_CURVE_eval(curve, t, 0, &p) == 0) best = std::max(best, geom::Dot(V(p), d));
      }
      Vec3 p;
      store::Tag on = 0;
      ASSERT_TRUE(geom::ExtremeOfTopol(store::TheSession(), edge, d, {1, 0, 0}, {0, 1, 0}, p, on));
      const bool one = h.shape != HelixShape::Cylinder || std::fabs(d.z) > 0.5;
      EXPECT_NEAR(geom::Dot(p, d), best, one ? 1e-9 * std::max(1.0, std::fabs(best)) : 1e-3 * h.radius);
      EXPECT_NE(on, 0u);
      // On the curve: within its axial extent, and as near the helix as the spline runs.
      EXPECT_GE(p.z, -1e-9);
      EXPECT_LE(p.z, h.pitch * h.turns + 1e-9);
      const double f = p.z / (h.pitch * h.turns);
      EXPECT_NEAR(std::hypot(p.x, p.y), HelixRadius(h.shape, h.radius, f), 1e-3 * h.radius);
    }
  }
}

TEST_F(GeomApi, VectorsAndTransformedGeometry) {
  PK_VECTOR_t perp;
  ASSERT_EQ(PK_VECTOR_perpendicular(Vec(0, 0, 3), Vec(0, 0, 0), &perp), PK_ERROR_no_errors);
  EXPECT_NEAR(geom::Norm(V(perp)), 1.0, 1e-15);
  EXPECT_NEAR(perp.coord[2], 0.0, 1e-15);
  ASSERT_EQ(PK_VECTOR_perpendicular(Vec(1, 0, 0), Vec(0, 1, 0), &perp), PK_ERROR_no_errors);
  ExpectVec(perp, {0, 0, 1}, 1e-15, "perpendicular to both");
  EXPECT_EQ(PK_VECTOR_perpendicular(Vec(0, 0, 0), Vec(0, 0, 0), &perp), PK_ERROR_bad_value);

  // A quarter turn about z and a shift: the circle's image keeps its parameterisation.
  PK_TRANSF_sf_t tsf{};
  const double m[4][4] = {{0, -1, 0, 1}, {1, 0, 0, 2}, {0, 0, 1, 3}, {0, 0, 0, 1}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) tsf.matrix[i][j] = m[i][j];
  PK_TRANSF_t tf = 0;
  ASSERT_EQ(PK_TRANSF_create(&tsf, &tf), PK_ERROR_no_errors);
  const PK_CIRCLE_t circle = MakeCircle({1, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1.0);
  PK_GEOM_t moved = 0;
  ASSERT_EQ(PK_GEOM_transform(circle, tf, 1e-8, &moved), PK_ERROR_no_errors);
  PK_VECTOR_t p[1];
  ASSERT_EQ(PK_CURVE_eval(moved, 0.0, 0, p), PK_ERROR_no_errors);
  ExpectVec(p[0], {1, 4, 3}, 1e-14, "image of (2, 0, 0)");
  EXPECT_EQ(PK_GEOM_transform(circle, circle, 1e-8, &moved), PK_ERROR_wrong_entity);
}

}  // namespace
}  // namespace kivu::pk
