// Curve records: evaluation in the format's parameterisation, derivatives, parameterisation round
// trips, ranges, B-spline knot expansion, rational curves, SP-curves, trimmed and intersection curves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pk/geometry/Convert.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Numeric.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/Transform.h"

namespace kivu::pk::geom {
namespace {

constexpr double kPiD = 3.14159265358979323846;

void ExpectNear(const Vec3& a, const Vec3& b, double tol, const std::string& what) {
  EXPECT_LT(Distance(a, b), tol) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                 << b.y << ", " << b.z << ")";
}

// Derivatives 1 and 2 against central differences of the order below.
void CheckDerivatives(const Curve& c, double t, const std::string& name) {
  Vec3 d[3];
  ASSERT_TRUE(c.Eval(t, 2, d)) << name;
  const double h = 1e-5;
  Vec3 lo[3], hi[3];
  ASSERT_TRUE(c.Eval(t - h, 1, lo));
  ASSERT_TRUE(c.Eval(t + h, 1, hi));
  const double s = std::max(1.0, Norm(d[1]));
  ExpectNear(d[1], (hi[0] - lo[0]) / (2 * h), 1e-6 * s, name + " first derivative");
  ExpectNear(d[2], (hi[1] - lo[1]) / (2 * h), 1e-5 * std::max(1.0, Norm(d[2])), name + " second derivative");
}

// Parameterising an evaluated point gives the parameter back (modulo the period).
void CheckRoundTrip(const Curve& c, double t, const std::string& name) {
  Vec3 p[1];
  ASSERT_TRUE(c.Eval(t, 0, p)) << name;
  double back = 0;
  ASSERT_TRUE(c.Parameterise(p[0], back)) << name;
  const ParamInfo pi = c.Param();
  if (pi.periodic) {
    EXPECT_GE(back, pi.range.low - 1e-12) << name;
    EXPECT_LT(back, pi.range.high + 1e-12) << name;
    EXPECT_NEAR(std::remainder(back - t, pi.range.Length()), 0.0, 1e-7) << name;
  } else {
    EXPECT_NEAR(back, t, 1e-7) << name;
  }
}

BCurvePtr QuarterCircleNurbs(double r) {
  // Rational quadratic, homogeneous vertices (w x, w y, w z, w).
  const double w = std::sqrt(0.5);
  NurbsCurveData n;
  n.degree = 2;
  n.n_vertices = 3;
  n.vertex_dim = 4;
  n.rational = true;
  n.n_knots = 2;
  n.vertices = {r, 0, 0, 1, r * w, r * w, 0, w, 0, r, 0, 1};
  n.knot_mult = {3, 3};
  n.knots = {0, 1};
  return std::make_shared<BCurve>(n);
}

BCurvePtr CubicBCurve() {
  NurbsCurveData n;
  n.degree = 3;
  n.n_vertices = 6;
  n.vertex_dim = 3;
  n.n_knots = 4;
  n.vertices = {0, 0, 0, 1, 2, 0, 2, -1, 1, 3, 1, 2, 4, 0, 1, 5, 2, 0};
  // Padded beyond n_knots as some writers store them: only the first n_knots entries count.
  n.knot_mult = {4, 1, 1, 4, 0, 0};
  n.knots = {0, 0.5, 1.5, 2, -3.14158e13, -3.14158e13};
  return std::make_shared<BCurve>(n);
}

// A uniform periodic cubic whose last three vertices repeat the first three.
BCurvePtr PeriodicBCurve() {
  NurbsCurveData n;
  n.degree = 3;
  n.n_vertices = 9;
  n.vertex_dim = 3;
  n.periodic = true;
  n.closed = true;
  const double pts[6][3] = {{1, 0, 0}, {0.5, 0.9, 0}, {-0.5, 0.9, 0.2}, {-1, 0, 0}, {-0.5, -0.9, -0.2}, {0.5, -0.9, 0}};
  for (int i = 0; i < 9; ++i)
    for (int k = 0; k < 3; ++k) n.vertices.push_back(pts[i % 6][k]);
  n.n_knots = 13;
  for (int i = 0; i < 13; ++i) {
    n.knots.push_back(i);
    n.knot_mult.push_back(1);
  }
  return std::make_shared<BCurve>(n);
}

struct Case {
  std::string name;
  CurvePtr curve;
  std::vector<double> params;
};

std::vector<Case> Cases() {
  auto cyl = std::make_shared<Cylinder>(CylinderData{{0, 0, 0}, {0, 0, 1}, 2.0, {1, 0, 0}});
  // (u, v) = (t, 0.3 t): a helix on the cylinder.
  NurbsCurveData uv;
  uv.degree = 1;
  uv.n_vertices = 2;
  uv.vertex_dim = 2;
  uv.n_knots = 2;
  uv.vertices = {0, 0, 6, 1.8};
  uv.knot_mult = {2, 2};
  uv.knots = {0, 6};
  auto helix = std::make_shared<SPCurve>(SPCurveData{cyl, std::make_shared<BCurve>(uv), nullptr, std::nullopt});
  auto circle = std::make_shared<Circle>(CircleData{{1, 2, 3}, {0, 0, 1}, {1, 0, 0}, 2.5});
  auto trimmed = std::make_shared<TrimmedCurve>(
      TrimmedCurveData{circle, Vec3{}, Vec3{}, 5.0, 7.0});  // crosses the circle's seam
  return {
      {"line", std::make_shared<Line>(LineData{{1, 2, 3}, Normalized({1, -2, 2})}), {-3.0, 0.0, 4.5}},
      {"circle", circle, {0.0, 1.0, 3.0, 6.0}},
      {"ellipse", std::make_shared<Ellipse>(EllipseData{{0, 0, 1}, Normalized({0, 1, 1}), {1, 0, 0}, 3.0, 1.5}),
       {0.2, 2.0, 4.0, 5.9}},
      {"cubic b-curve", CubicBCurve(), {0.1, 0.7, 1.2, 1.9}},
      {"rational b-curve", QuarterCircleNurbs(2.0), {0.1, 0.5, 0.9}},
      {"periodic b-curve", PeriodicBCurve(), {3.2, 5.5, 8.7}},
      {"sp-curve", helix, {0.5, 2.0, 5.0}},
      {"trimmed circle", trimmed, {5.2, 6.5}},
  };
}

TEST(GeomCurve, DerivativesAgreeWithFiniteDifferences) {
  for (const Case& c : Cases())
    for (double t : c.params) CheckDerivatives(*c.curve, t, c.name);
}

TEST(GeomCurve, ParameteriseInvertsEvaluation) {
  for (const Case& c : Cases())
    for (double t : c.params) CheckRoundTrip(*c.curve, t, c.name);
}

TEST(GeomCurve, CircleAndEllipseFollowTheFormatsParameterisation) {
  // t = 0 at C + r X, increasing anticlockwise about N (Y = N x X).
  Circle c(CircleData{{1, 1, 0}, {0, 0, 1}, {0, 1, 0}, 2.0});
  Vec3 p[1];
  ASSERT_TRUE(c.Eval(0.0, 0, p));
  ExpectNear(p[0], {1, 3, 0}, 1e-14, "t = 0");
  ASSERT_TRUE(c.Eval(kPiD / 2, 0, p));
  ExpectNear(p[0], {-1, 1, 0}, 1e-14, "t = pi/2");  // N x X = z x y = -x
  Ellipse e(EllipseData{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 4.0, 1.0});
  ASSERT_TRUE(e.Eval(kPiD / 2, 0, p));
  ExpectNear(p[0], {0, 1, 0}, 1e-14, "minor axis");
  // A point off the ellipse parameterises to its nearest point.
  double t = 0;
  ASSERT_TRUE(e.Parameterise({5, 0.1, 0}, t));
  EXPECT_NEAR(std::remainder(t, 2 * kPiD), 0.0, 0.05);
  const ParamInfo pi = c.Param();
  EXPECT_TRUE(pi.periodic);
  EXPECT_DOUBLE_EQ(pi.range.low, 0.0);
  EXPECT_DOUBLE_EQ(pi.range.high, 2 * kPiD);
  ASSERT_TRUE(c.Parameterise({1, -1, 0}, t));  // behind the centre: pi, not -pi
  EXPECT_NEAR(t, kPiD, 1e-12);
  ASSERT_TRUE(c.Parameterise({1 + 1e-3, -1, 0}, t));
  EXPECT_GT(t, kPiD);
  EXPECT_LT(t, 2 * kPiD);
}

// The nearest point of a circle's arc, against a dense walk along the arc: inside the arc's angles,
// beyond either end (the nearer end wins), across the parameter's seam, on the axis (any point, inside
// the window), over the whole circle as a periodic search, and on a tilted circle off its plane.
TEST(GeomCurve, NearestPointOfACircleArcIsTheNearestOfADenseWalk) {
  const Circle flat(CircleData{{1, 1, 0}, {0, 0, 1}, {0, 1, 0}, 2.0});
  const Circle tilted(CircleData{{0, 0, 0}, Normalized(Vec3{1, 1, 1}), Normalized(Vec3{1, -1, 0}), 3.0});
  struct Case {
    std::string what;
    const Circle* c;
    Vec3 p;
    Interval window;
    bool periodic;
  };
  const std::vector<Case> cases = {
      {"inside the arc's angles", &flat, {4, 4, 1}, {0.0, kPiD}, false},
      {"beyond the high end", &flat, {1, -5, 0}, {0.0, 0.5 * kPiD}, false},
      {"beyond the low end", &flat, {0.8, 2.0, 1.0}, {0.5 * kPiD, 1.5 * kPiD}, false},
      {"across the seam", &flat, {1, 4, 0}, {5.0, 7.0}, false},
      {"across the seam, nearer its high end", &flat, {-0.2, 2.0, 0}, {5.5, 6.5}, false},
      {"on the axis", &flat, {1, 1, 5}, {1.0, 2.0}, false},
      {"the whole circle, periodic", &flat, {-3, 0, 2}, {0.0, 2 * kPiD}, true},
      {"a tilted circle, off its plane", &tilted, {2, -1, 4}, {0.3, 2.8}, false},
      {"a tilted circle, the whole of it", &tilted, {-2, 5, 1}, {0.0, 2 * kPiD}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double t = -100;
    ASSERT_TRUE(NearestOnCurve(*c.c, c.p, c.window, c.periodic, t));
    EXPECT_GE(t, c.window.low - 1e-12);
    EXPECT_LE(t, c.window.high + 1e-12);
    Vec3 q[1];
    ASSERT_TRUE(c.c->Eval(t, 0, q));
    double walk = 1e300;
    const int n = 200000;
    for (int i = 0; i <= n; ++i) {
      Vec3 w[1];
      ASSERT_TRUE(c.c->Eval(c.window.low + c.window.Length() * i / n, 0, w));
      walk = std::min(walk, Distance(w[0], c.p));
    }
    // No point of the arc is nearer; the walk's spacing bounds how much nearer it may be found.
    EXPECT_LE(Distance(q[0], c.p), walk + 1e-12);
    EXPECT_GE(Distance(q[0], c.p), walk - 1e-8);
  }
}

TEST(GeomCurve, BCurveKnotsExpandFromDistinctKnotsAndMultiplicities) {
  BCurvePtr c = CubicBCurve();
  ASSERT_TRUE(c->IsValid());
  EXPECT_EQ(c->ExpandedKnots(), (std::vector<double>{0, 0, 0, 0, 0.5, 1.5, 2, 2, 2, 2}));
  const ParamInfo pi = c->Param();
  EXPECT_DOUBLE_EQ(pi.range.low, 0.0);
  EXPECT_DOUBLE_EQ(pi.range.high, 2.0);
  // Clamped ends interpolate the end vertices.
  Vec3 p[1];
  ASSERT_TRUE(c->Eval(0.0, 0, p));
  ExpectNear(p[0], {0, 0, 0}, 1e-14, "start");
  ASSERT_TRUE(c->Eval(2.0, 0, p));
  ExpectNear(p[0], {5, 2, 0}, 1e-14, "end");

  // Counts that do not fit keep the record but make it unevaluable, never a crash.
  struct Bad {
    const char* why;
    std::function<void(NurbsCurveData&)> spoil;
  };
  const Bad bad[] = {
      {"knot count", [](NurbsCurveData& n) { n.knot_mult[1] = 2; }},
      {"decreasing knots", [](NurbsCurveData& n) { n.knots[2] = 0.25; }},
      {"too few vertices", [](NurbsCurveData& n) { n.vertices.resize(9); }},
      {"zero multiplicity", [](NurbsCurveData& n) { n.knot_mult[1] = 0; }},
      {"degree", [](NurbsCurveData& n) { n.degree = 0; }},
      {"vertex dimension", [](NurbsCurveData& n) { n.vertex_dim = 5; }},
  };
  for (const Bad& b : bad) {
    NurbsCurveData n = c->Nurbs();
    b.spoil(n);
    BCurve broken(n);
    EXPECT_FALSE(broken.IsValid()) << b.why;
    EXPECT_FALSE(broken.IsEvaluable()) << b.why;
    EXPECT_FALSE(broken.Eval(0.5, 1, p)) << b.why;
  }
}

TEST(GeomCurve, RationalBCurveDividesHomogeneousVertices) {
  BCurvePtr q = QuarterCircleNurbs(2.0);
  ASSERT_TRUE(q->IsValid());
  ExpectNear(q->Pole(1), {2, 2, 0}, 1e-14, "Cartesian pole");
  EXPECT_NEAR(q->Weight(1), std::sqrt(0.5), 1e-15);
  for (double t = 0; t <= 1.0; t += 0.125) {
    Vec3 p[2];
    ASSERT_TRUE(q->Eval(t, 1, p));
    EXPECT_NEAR(Norm(p[0]), 2.0, 1e-13) << t;
    EXPECT_NEAR(Dot(p[0], p[1]), 0.0, 1e-12) << t;  // tangent of a circle
  }
}

TEST(GeomCurve, BCurveHighOrdersKeepTheLowOrdersBits) {
  // Orders past the usual ones (their scratch no longer fits on the stack) give the low orders to the
  // same bits as a low-order evaluation; orders past the degree are 0 on a polynomial curve.
  for (const BCurvePtr& c : {QuarterCircleNurbs(2.0), CubicBCurve(), PeriodicBCurve()}) {
    const ParamInfo pi = c->Param();
    for (double f : {0.0, 0.3, 0.5, 1.0}) {
      const double t = pi.range.low + f * pi.range.Length();
      Vec3 low[3], high[12];
      ASSERT_TRUE(c->Eval(t, 2, low));
      ASSERT_TRUE(c->Eval(t, 11, high));
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(low[k].x, high[k].x) << k << " at " << t;
        EXPECT_EQ(low[k].y, high[k].y) << k << " at " << t;
        EXPECT_EQ(low[k].z, high[k].z) << k << " at " << t;
      }
      if (!c->Nurbs().rational) {
        for (int k = c->Nurbs().degree + 1; k < 12; ++k) {
          EXPECT_EQ(Norm(high[k]), 0.0) << k;
        }
      }
    }
  }
}

TEST(GeomCurve, PeriodicBCurveRepeatsWithItsValidRange) {
  BCurvePtr c = PeriodicBCurve();
  const ParamInfo pi = c->Param();
  EXPECT_TRUE(pi.periodic);
  EXPECT_DOUBLE_EQ(pi.range.low, 3.0);
  EXPECT_DOUBLE_EQ(pi.range.high, 9.0);
  Vec3 a[2], b[2];
  ASSERT_TRUE(c->Eval(3.4, 1, a));
  ASSERT_TRUE(c->Eval(3.4 + 6.0, 1, b));
  ExpectNear(a[0], b[0], 1e-13, "one period on");
  ExpectNear(a[1], b[1], 1e-12, "derivative one period on");
  ASSERT_TRUE(c->Eval(3.0, 1, a));
  ASSERT_TRUE(c->Eval(9.0, 1, b));
  ExpectNear(a[0], b[0], 1e-13, "closes");
  ExpectNear(a[1], b[1], 1e-12, "closes smoothly");
}

TEST(GeomCurve, TrimmedCurveUsesItsBasisParametersAcrossTheSeam) {
  auto circle = std::make_shared<Circle>(CircleData{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1.0});
  TrimmedCurve tc(TrimmedCurveData{circle, {std::cos(5.0), std::sin(5.0), 0}, {std::cos(7.0), std::sin(7.0), 0}, 5.0, 7.0});
  const ParamInfo pi = tc.Param();
  EXPECT_FALSE(pi.periodic);
  EXPECT_DOUBLE_EQ(pi.range.low, 5.0);
  EXPECT_DOUBLE_EQ(pi.range.high, 7.0);
  double t = 0;
  // A point of the trim beyond the seam answers in the trim's range, not the circle's.
  ASSERT_TRUE(tc.Parameterise({std::cos(6.5), std::sin(6.5), 0}, t));
  EXPECT_NEAR(t, 6.5, 1e-9);
}

// Two cylinders crossing at right angles: x^2 + y^2 = 1 (along z) and y^2 + z^2 = 0.5^2 (along x).
// The branch with x > 0 is a closed curve x = sqrt(1 - y^2), z = sqrt(0.25 - y^2) sign.
std::shared_ptr<IntersectionCurve> CrossHole(int n) {
  auto big = std::make_shared<Cylinder>(CylinderData{{0, 0, 0}, {0, 0, 1}, 1.0, {1, 0, 0}});
  auto small = std::make_shared<Cylinder>(CylinderData{{0, 0, 0}, {1, 0, 0}, 0.5, {0, 1, 0}});
  IntersectionData d;
  d.surface[0] = big;
  d.surface[1] = small;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPiD * i / n;
    const double y = 0.5 * std::cos(a), z = 0.5 * std::sin(a);
    d.chart.hvec.push_back({std::sqrt(1 - y * y), y, z});
  }
  d.chart.chart_count = n;
  d.start.type = d.end.type = 'H';
  d.start.hvec = d.end.hvec = {d.chart.hvec.front()};
  return std::make_shared<IntersectionCurve>(std::move(d));
}

TEST(GeomCurve, IntersectionCurveLiesOnBothSurfacesAlongTheirNormalsCross) {
  auto ic = CrossHole(24);
  ASSERT_TRUE(ic->IsEvaluable());
  const ParamInfo pi = ic->Param();
  EXPECT_TRUE(pi.periodic);  // one help point at both ends: a closed branch
  ASSERT_EQ(ic->ChartParams().size(), 25u);
  // The chart points come back at their own parameters.
  for (size_t i = 0; i < 24; i += 5) {
    Vec3 p[1];
    ASSERT_TRUE(ic->Eval(ic->ChartParams()[i], 0, p));
    ExpectNear(p[0], ic->Data().chart.hvec[i], 1e-9, "chart point");
  }
  for (double s : {0.13, 0.41, 0.77}) {
    const double t = pi.range.low + s * pi.range.Length();
    Vec3 d[3];
    ASSERT_TRUE(ic->Eval(t, 2, d));
    EXPECT_NEAR(d[0].x * d[0].x + d[0].y * d[0].y, 1.0, 1e-9) << s;
    EXPECT_NEAR(d[0].y * d[0].y + d[0].z * d[0].z, 0.25, 1e-9) << s;
    // Tangent along n1 x n2 of the two surfaces' normals.
    const Vec3 n1 = Normalized({d[0].x, d[0].y, 0}), n2 = Normalized({0, d[0].y, d[0].z});
    EXPECT_NEAR(std::fabs(Dot(Normalized(d[1]), Normalized(Cross(n1, n2)))), 1.0, 1e-7) << s;
    CheckDerivatives(*ic, t, "intersection");
    CheckRoundTrip(*ic, t, "intersection");
  }
  // Chord parameters: about arc length when base_scale is 1.
  double len = 0;
  ASSERT_TRUE(CurveLength(*ic, pi.range.low, pi.range.high, len));
  EXPECT_NEAR(len / pi.range.Length(), 1.0, 0.02);
}

TEST(GeomCurve, TransformedCircleKeepsItsParameterisation) {
  Circle c(CircleData{{1, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1.0});
  Transform tf;
  // A quarter turn about z, then translation and a uniform scale of 2.
  const double r[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  std::copy(r, r + 9, tf.rotation);
  tf.translation = {0, 0, 5};
  tf.scale = 2.0;
  CurvePtr t = c.Transformed(tf);
  ASSERT_TRUE(t);
  for (double u : {0.0, 1.0, 4.0}) {
    Vec3 a[1], b[1];
    ASSERT_TRUE(c.Eval(u, 0, a));
    ASSERT_TRUE(t->Eval(u, 0, b));
    ExpectNear(b[0], tf.Apply(a[0]), 1e-13, "image point");
  }
  // A shear cannot carry a circle.
  Transform shear;
  shear.rotation[1] = 0.5;
  EXPECT_FALSE(c.Transformed(shear));
}

TEST(GeomCurve, ReversedCurvesRunTheOtherWay) {
  for (const Case& c : Cases()) {
    CurvePtr r = MakeReversed(*c.curve);
    ASSERT_TRUE(r) << c.name;
    for (double t : c.params) {
      Vec3 a[2], b[2];
      ASSERT_TRUE(c.curve->Eval(t, 1, a));
      ASSERT_TRUE(r->Eval(-t, 1, b)) << c.name;
      ExpectNear(b[0], a[0], 1e-9, c.name + " point");
      ExpectNear(b[1], -a[1], 1e-8 * std::max(1.0, Norm(a[1])), c.name + " tangent");
    }
  }
}

TEST(GeomCurve, MakeBCurveIsExactForConicsAndSplines) {
  bool exact = false;
  Circle c(CircleData{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 3.0});
  BCurvePtr b = MakeBCurve(c, 0.5, 2.5, 1e-6, exact);
  ASSERT_TRUE(b);
  EXPECT_TRUE(exact);
  const ParamInfo pi = b->Param();
  for (int i = 0; i <= 10; ++i) {
    Vec3 p[1];
    ASSERT_TRUE(b->Eval(pi.range.low + pi.range.Length() * i / 10, 0, p));
    EXPECT_NEAR(Norm(p[0]), 3.0, 1e-12);
  }
  // A free-form curve (the helix on a cylinder) is approximated within the tolerance.
  const Case helix = Cases()[6];
  b = MakeBCurve(*helix.curve, 0.0, 6.0, 1e-7, exact);
  ASSERT_TRUE(b);
  EXPECT_FALSE(exact);
  for (double t : {0.3, 2.9, 5.7}) {
    Vec3 p[1], q[1];
    ASSERT_TRUE(helix.curve->Eval(t, 0, p));
    ASSERT_TRUE(b->Eval(t, 0, q));
    EXPECT_LT(Distance(p[0], q[0]), 1e-6);
  }
}

// Arc length as a dense rule finds it: every knot span (or the whole interval) cut into sixteen
// pieces, each halved until a 7-point Gauss-Legendre rule and its two halves agree to 1e-12.
double GaussSeven(const Curve& c, double a, double b) {
  static const double x[7] = {-0.9491079123427585, -0.7415311855993945, -0.4058451513773972, 0.0,
                              0.4058451513773972,  0.7415311855993945,  0.9491079123427585};
  static const double w[7] = {0.1294849661688697, 0.2797053914892766, 0.3818300505051189, 0.4179591836734694,
                              0.3818300505051189, 0.2797053914892766, 0.1294849661688697};
  double s = 0.0;
  Vec3 d[2];
  for (int i = 0; i < 7; ++i) {
    EXPECT_TRUE(c.Eval(0.5 * (a + b) + 0.5 * (b - a) * x[i], 1, d));
    s += w[i] * Norm(d[1]);
  }
  return 0.5 * (b - a) * s;
}

double DenseHalving(const Curve& c, double a, double b, double whole, int depth) {
  const double m = 0.5 * (a + b), l = GaussSeven(c, a, m), r = GaussSeven(c, m, b);
  if (depth >= 12 || std::fabs(l + r - whole) <= 1e-12 * std::max(1.0, std::fabs(l + r))) return l + r;
  return DenseHalving(c, a, m, l, depth + 1) + DenseHalving(c, m, b, r, depth + 1);
}

double DenseLength(const Curve& c, double a, double b) {
  std::vector<double> cuts{a};
  if (c.Kind() == CurveKind::BCurve)
    for (double k : static_cast<const BCurve&>(c).ExpandedKnots())
      if (k > a && k < b && k > cuts.back()) cuts.push_back(k);
  cuts.push_back(b);
  double sum = 0.0;
  for (size_t i = 0; i + 1 < cuts.size(); ++i)
    for (int j = 0; j < 16; ++j) {
      const double lo = cuts[i] + (cuts[i + 1] - cuts[i]) * j / 16, hi = cuts[i] + (cuts[i + 1] - cuts[i]) * (j + 1) / 16;
      sum += DenseHalving(c, lo, hi, GaussSeven(c, lo, hi), 0);
    }
  return sum;
}

// A cubic whose control polygon doubles back inside one span: the speed almost vanishes there and
// the curve turns sharply, where a coarse rule would settle too early.
BCurvePtr FoldedCubic() {
  NurbsCurveData n;
  n.degree = 3;
  n.n_vertices = 5;
  n.vertex_dim = 3;
  n.n_knots = 3;
  n.vertices = {0, 0, 0, 4, 1, 0, 0.001, 1.2, 0, 4, 2.3, 0.5, 0, 3, 0};
  n.knot_mult = {4, 1, 4};
  n.knots = {0, 0.8, 1};
  return std::make_shared<BCurve>(n);
}

// Lengths over pieces of each kind of curve, both ways round: those of the dense rule, the known ones
// where the curve has them, and the same bits when asked again (the kept answer).
TEST(GeomCurve, LengthsAreThoseOfTheDenseRule) {
  std::vector<Case> cases = Cases();
  cases.push_back({"folded cubic b-curve", FoldedCubic(), {0.0, 0.35, 0.79, 0.81, 1.0}});
  bool exact = false;
  const Ellipse ellipse(EllipseData{{0, 0, 1}, Normalized({0, 1, 1}), {1, 0, 0}, 3.0, 1.5});
  cases.push_back({"b-curve of an ellipse", MakeBCurve(ellipse, 0.3, 5.1, 1e-9, exact), {0.4, 1.9, 3.3, 5.0}});
  ASSERT_TRUE(cases.back().curve);
  for (const Case& c : cases) {
    const ParamInfo pi = c.curve->Param();
    std::vector<std::pair<double, double>> pieces;
    for (size_t i = 0; i + 1 < c.params.size(); ++i) pieces.push_back({c.params[i], c.params[i + 1]});
    pieces.push_back({c.params.front(), c.params.back()});
    if (std::isfinite(pi.range.low) && std::isfinite(pi.range.high)) pieces.push_back({pi.range.low, pi.range.high});
    for (const auto& [a, b] : pieces) {
      SCOPED_TRACE(c.name + " over [" + std::to_string(a) + ", " + std::to_string(b) + "]");
      const double dense = DenseLength(*c.curve, a, b);
      double len = 0.0, again = 0.0, back = 0.0;
      ASSERT_TRUE(CurveLength(*c.curve, a, b, len));
      EXPECT_NEAR(len, dense, 1e-11 * std::max(1.0, dense));
      ASSERT_TRUE(CurveLength(*c.curve, a, b, again));
      EXPECT_EQ(again, len);
      ASSERT_TRUE(CurveLength(*c.curve, b, a, back));
      EXPECT_EQ(back, -len);
    }
  }
  // Known lengths: a circle's arc, the quarter circle as a rational B-curve, the helix of the
  // SP-curve (speed sqrt(2^2 + 0.3^2) on the cylinder of radius 2).
  const std::vector<Case> known = Cases();
  double len = 0.0;
  ASSERT_TRUE(CurveLength(*known[1].curve, 1.0, 3.0, len));
  EXPECT_NEAR(len, 2.5 * 2.0, 1e-12);
  ASSERT_TRUE(CurveLength(*known[4].curve, 0.0, 1.0, len));
  EXPECT_NEAR(len, 2.0 * kPiD / 2, 1e-12);
  ASSERT_TRUE(CurveLength(*known[6].curve, 0.5, 5.0, len));
  EXPECT_NEAR(len, 4.5 * std::sqrt(4.09), 1e-11);
  ASSERT_TRUE(CurveLength(*known[0].curve, -3.0, 4.5, len));
  EXPECT_NEAR(len, 7.5, 1e-12);
}

TEST(GeomCurve, DataOnlyCurvesCannotBeEvaluated) {
  PECurve pe(PECurveData{});
  PolylineCurve pl(PolylineData{3, false, 0.0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}});
  for (const Curve* c : {static_cast<const Curve*>(&pe), static_cast<const Curve*>(&pl)}) {
    Vec3 p[2];
    EXPECT_FALSE(c->IsEvaluable());
    EXPECT_FALSE(c->Eval(0.0, 1, p));
    double t;
    EXPECT_FALSE(c->Parameterise({0, 0, 0}, t));
  }
}

}  // namespace
}  // namespace kivu::pk::geom
