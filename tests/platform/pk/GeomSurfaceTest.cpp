// Surface records: evaluation in the format's (u, v) parameterisation, partial derivatives, natural
// normals, parameterisation round trips, ranges, B-surface vertex order and the derived surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "GeomFlankFixtures.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Numeric.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/geometry/Transform.h"

namespace kivu::pk::geom {
namespace {

constexpr double kPiD = 3.14159265358979323846;

void ExpectNear(const Vec3& a, const Vec3& b, double tol, const std::string& what) {
  EXPECT_LT(Distance(a, b), tol) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                 << b.y << ", " << b.z << ")";
}

// Su, Sv, Suu, Suv, Svv against central differences; the normal against Su x Sv.
void CheckDerivatives(const Surface& s, double u, double v, const std::string& name) {
  Vec3 d[9];
  ASSERT_TRUE(s.Eval(u, v, 2, 2, d)) << name;
  const double h = 1e-5;
  Vec3 a[4], b[4];
  ASSERT_TRUE(s.Eval(u - h, v, 1, 1, a));
  ASSERT_TRUE(s.Eval(u + h, v, 1, 1, b));
  const double su = std::max(1.0, Norm(d[1])), sv = std::max(1.0, Norm(d[3]));
  ExpectNear(d[1], (b[0] - a[0]) / (2 * h), 1e-6 * su, name + " Su");
  ExpectNear(d[2], (b[1] - a[1]) / (2 * h), 1e-5 * su, name + " Suu");
  ExpectNear(d[4], (b[2] - a[2]) / (2 * h), 1e-5 * std::max(su, sv), name + " Suv");
  ASSERT_TRUE(s.Eval(u, v - h, 1, 1, a));
  ASSERT_TRUE(s.Eval(u, v + h, 1, 1, b));
  ExpectNear(d[3], (b[0] - a[0]) / (2 * h), 1e-6 * sv, name + " Sv");
  ExpectNear(d[6], (b[2] - a[2]) / (2 * h), 1e-5 * sv, name + " Svv");
  Vec3 n;
  ASSERT_TRUE(s.Normal(u, v, n)) << name;
  ExpectNear(n, Normalized(Cross(d[1], d[3])), 1e-9, name + " normal");
}

void CheckRoundTrip(const Surface& s, double u, double v, const std::string& name) {
  Vec3 p[1];
  ASSERT_TRUE(s.Eval(u, v, 0, 0, p)) << name;
  Vec2 uv{};
  ASSERT_TRUE(s.Parameterise(p[0], uv)) << name;
  const SurfaceParamInfo pi = s.Param();
  const double du = pi.u.periodic ? std::remainder(uv.u - u, pi.u.range.Length()) : uv.u - u;
  const double dv = pi.v.periodic ? std::remainder(uv.v - v, pi.v.range.Length()) : uv.v - v;
  EXPECT_NEAR(du, 0.0, 1e-7) << name << " u";
  EXPECT_NEAR(dv, 0.0, 1e-7) << name << " v";
  if (pi.u.periodic) {
    EXPECT_GE(uv.u, pi.u.range.low - 1e-12) << name;
    EXPECT_LT(uv.u, pi.u.range.high) << name;
  }
}

std::shared_ptr<BSurface> Biquadratic(bool rational) {
  NurbsSurfaceData n;
  n.u_degree = 2;
  n.v_degree = 2;
  n.n_u_vertices = 3;
  n.n_v_vertices = 4;
  n.n_u_knots = 2;
  n.n_v_knots = 3;
  n.u_knots = {0, 1};
  n.u_knot_mult = {3, 3};
  n.v_knots = {0, 1, 2};
  n.v_knot_mult = {3, 1, 3};
  n.rational = rational;
  n.vertex_dim = rational ? 4 : 3;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) {
      const double w = rational ? 1.0 + 0.25 * ((i + j) % 2) : 1.0;
      const double p[3] = {static_cast<double>(i), static_cast<double>(j), 0.3 * std::sin(i + 2.0 * j)};
      for (int k = 0; k < 3; ++k) n.vertices.push_back(p[k] * w);
      if (rational) n.vertices.push_back(w);
    }
  return std::make_shared<BSurface>(n);
}

struct Case {
  std::string name;
  SurfacePtr surface;
  std::vector<Vec2> params;
};

std::vector<Case> Cases() {
  auto cyl = std::make_shared<Cylinder>(CylinderData{{1, 0, 0}, {0, 0, 1}, 2.0, {0, 1, 0}});
  auto line = std::make_shared<Line>(LineData{{3, 0, 0}, Normalized({1, 0, 1})});
  auto circle = std::make_shared<Circle>(CircleData{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1.5});
  return {
      {"plane", std::make_shared<Plane>(PlaneData{{1, 2, 3}, Normalized({1, 1, 1}), Normalized({1, -1, 0})}),
       {{0, 0}, {2, -3}}},
      {"cylinder", cyl, {{0.3, 1.0}, {5.0, -2.0}}},
      {"cone", std::make_shared<Cone>(ConeData{{0, 0, 0}, {0, 0, 1}, 2.0, 0.6, 0.8, {1, 0, 0}}), {{0.4, 1.0}, {4.0, -1.0}}},
      {"sphere", std::make_shared<Sphere>(SphereData{{0, 1, 0}, 3.0, {0, 0, 1}, {1, 0, 0}}), {{0.5, 0.3}, {4.0, -1.2}}},
      {"torus", std::make_shared<Torus>(TorusData{{0, 0, 0}, {0, 0, 1}, 5.0, 1.0, {1, 0, 0}}), {{0.5, 0.3}, {4.0, -2.5}}},
      {"b-surface", Biquadratic(false), {{0.3, 0.4}, {0.8, 1.6}}},
      {"rational b-surface", Biquadratic(true), {{0.3, 0.4}, {0.8, 1.6}}},
      {"offset cylinder", std::make_shared<OffsetSurface>(OffsetSurfaceData{'U', true, cyl, 0.5, 1.0}), {{0.3, 1.0}, {2.0, 0.0}}},
      {"swept circle", std::make_shared<SweptSurface>(SweptSurfaceData{circle, Normalized({0, 1, 1}), 1.0}),
       {{0.3, 1.0}, {4.0, -2.0}}},
      {"spun line", std::make_shared<SpunSurface>(SpunSurfaceData{line, {0, 0, 0}, {0, 0, 1}, {}, {}, {}, {}, {}, 1.0}),
       {{1.0, 0.5}, {2.0, 5.0}}},
  };
}

TEST(GeomSurface, DerivativesAndNormalsAgreeWithFiniteDifferences) {
  for (const Case& c : Cases())
    for (const Vec2& uv : c.params) CheckDerivatives(*c.surface, uv.u, uv.v, c.name);
}

TEST(GeomSurface, ParameteriseInvertsEvaluation) {
  for (const Case& c : Cases())
    for (const Vec2& uv : c.params) CheckRoundTrip(*c.surface, uv.u, uv.v, c.name);
}

// The natural normal dS/du x dS/dv of each analytic type, from the format's formulas.
TEST(GeomSurface, NaturalNormalsFollowTheFormatsFormulas) {
  Vec3 p[1], n;
  Cylinder cyl(CylinderData{{0, 0, 0}, {0, 0, 1}, 2.0, {1, 0, 0}});
  ASSERT_TRUE(cyl.Eval(0.7, 3.0, 0, 0, p));
  ASSERT_TRUE(cyl.Normal(0.7, 3.0, n));
  EXPECT_GT(Dot(n, {p[0].x, p[0].y, 0}), 0.0) << "cylinder: away from the axis";
  ExpectNear(p[0], {2 * std::cos(0.7), 2 * std::sin(0.7), 3.0}, 1e-14, "cylinder: Y = A x X");

  Sphere sph(SphereData{{0, 0, 0}, 2.0, {0, 0, 1}, {1, 0, 0}});
  ASSERT_TRUE(sph.Eval(1.0, kPiD / 2, 0, 0, p));
  ExpectNear(p[0], {0, 0, 2}, 1e-14, "sphere: pole at v = pi/2");
  ASSERT_TRUE(sph.Normal(1.0, kPiD / 2, n));
  ExpectNear(n, {0, 0, 1}, 1e-12, "sphere: outward at the pole");

  Torus tor(TorusData{{0, 0, 0}, {0, 0, 1}, 5.0, 1.0, {1, 0, 0}});
  ASSERT_TRUE(tor.Eval(0.0, kPiD, 0, 0, p));
  ExpectNear(p[0], {4, 0, 0}, 1e-14, "torus: inner equator");
  ASSERT_TRUE(tor.Normal(0.0, kPiD, n));
  ExpectNear(n, {-1, 0, 0}, 1e-12, "torus: away from the tube's centre");

  // Cone: P + v A + (X cos u + Y sin u)(r + v tan a). The radius grows along A, the apex sits at
  // P - (r / tan a) A, and the natural normal points away from the axis, tilted against A.
  Cone cone(ConeData{{0, 0, 0}, {0, 0, 1}, 3.0, 0.6, 0.8, {1, 0, 0}});
  ExpectNear(cone.Apex(), {0, 0, -4}, 1e-14, "cone apex");
  ASSERT_TRUE(cone.Eval(0.0, -2.0, 0, 0, p));
  ExpectNear(p[0], {1.5, 0, -2}, 1e-14, "cone: half way to the apex");
  ASSERT_TRUE(cone.Eval(kPiD / 2, 1.0, 0, 0, p));
  ExpectNear(p[0], {0, 3.75, 1}, 1e-14, "cone: Y = A x X, wider along A");
  ASSERT_TRUE(cone.Normal(0.0, -2.0, n));
  ExpectNear(n, {0.8, 0, -0.6}, 1e-14, "cone: away from the axis");
  const SurfaceParamInfo cp = cone.Param();
  EXPECT_DOUBLE_EQ(cp.v.range.low, -4.0);
  EXPECT_EQ(cp.v.bound[0], BoundKind::Degenerate);
  EXPECT_EQ(cp.v.bound[1], BoundKind::Infinite);
  // At the apex the normal is the limit from the half in use.
  Vec3 n2;
  ASSERT_TRUE(cone.Normal(0.0, -4.0, n2));
  ExpectNear(n2, n, 1e-12, "cone: normal at the apex");
}

TEST(GeomSurface, RangesAndPeriodicity) {
  struct Expect {
    SurfacePtr s;
    bool up, vp;
    double vlo, vhi;
  };
  const Expect table[] = {
      {std::make_shared<Sphere>(SphereData{{0, 0, 0}, 1.0, {0, 0, 1}, {1, 0, 0}}), true, false, -kPiD / 2, kPiD / 2},
      {std::make_shared<Torus>(TorusData{{0, 0, 0}, {0, 0, 1}, 3.0, 1.0, {1, 0, 0}}), true, true, -kPiD, kPiD},
      // Apple torus (a <= b): only the part where a + b cos v >= 0.
      {std::make_shared<Torus>(TorusData{{0, 0, 0}, {0, 0, 1}, 1.0, 2.0, {1, 0, 0}}), true, false,
       -std::acos(-0.5), std::acos(-0.5)},
      {std::make_shared<Plane>(PlaneData{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}), false, false, -INFINITY, INFINITY},
  };
  for (const Expect& e : table) {
    const SurfaceParamInfo pi = e.s->Param();
    EXPECT_EQ(pi.u.periodic, e.up);
    EXPECT_EQ(pi.v.periodic, e.vp);
    EXPECT_DOUBLE_EQ(pi.v.range.low, e.vlo);
    EXPECT_DOUBLE_EQ(pi.v.range.high, e.vhi);
  }
}

TEST(GeomSurface, BSurfaceVerticesRunWithVFastest) {
  auto b = Biquadratic(false);
  ASSERT_TRUE(b->IsValid());
  EXPECT_EQ(b->VertexIndex(1, 2), 6);
  ExpectNear(b->Pole(2, 3), {2, 3, 0.3 * std::sin(8.0)}, 1e-15, "pole (2, 3)");
  // Clamped corners interpolate the corner vertices: u along the first index, v along the second.
  Vec3 p[1];
  ASSERT_TRUE(b->Eval(1.0, 0.0, 0, 0, p));
  ExpectNear(p[0], b->Pole(2, 0), 1e-14, "corner (u high, v low)");
  ASSERT_TRUE(b->Eval(0.0, 2.0, 0, 0, p));
  ExpectNear(p[0], b->Pole(0, 3), 1e-14, "corner (u low, v high)");
  EXPECT_EQ(b->ExpandedVKnots(), (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));
  // A rational surface divides its homogeneous vertices.
  auto r = Biquadratic(true);
  EXPECT_NEAR(r->Weight(0, 1), 1.25, 1e-15);
  ExpectNear(r->Pole(0, 1), {0, 1, 0.3 * std::sin(2.0)}, 1e-14, "rational pole");
  // Counts that do not fit make the record unevaluable.
  NurbsSurfaceData bad = b->Nurbs();
  bad.n_v_vertices = 5;
  EXPECT_FALSE(BSurface(bad).IsEvaluable());
}

TEST(GeomSurface, BSurfaceSecondOrderEvaluationIsTheFullOnesToTheBit) {
  // Degrees one to three, plain and rational, at knots, ends and between them.
  auto bilinear = [] {
    NurbsSurfaceData n;
    n.u_degree = n.v_degree = 1;
    n.n_u_vertices = n.n_v_vertices = 2;
    n.n_u_knots = n.n_v_knots = 2;
    n.u_knots = n.v_knots = {0, 1};
    n.u_knot_mult = n.v_knot_mult = {2, 2};
    n.vertex_dim = 3;
    n.vertices = {0, 0, 0, 0, 1, 0.1, 1, 0, -0.2, 1, 1, 0.3};
    return std::make_shared<BSurface>(n);
  };
  auto cubic = [](bool rational) {
    NurbsSurfaceData n;
    n.u_degree = 3;
    n.v_degree = 2;
    n.n_u_vertices = 5;
    n.n_v_vertices = 3;
    n.n_u_knots = 3;
    n.n_v_knots = 2;
    n.u_knots = {0, 0.4, 1};
    n.u_knot_mult = {4, 1, 4};
    n.v_knots = {-1, 2};
    n.v_knot_mult = {3, 3};
    n.rational = rational;
    n.vertex_dim = rational ? 4 : 3;
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 3; ++j) {
        const double w = rational ? 0.7 + 0.2 * ((2 * i + j) % 3) : 1.0;
        const double p[3] = {0.5 * i, 1.5 * j, std::cos(i * j + 0.5)};
        for (int k = 0; k < 3; ++k) n.vertices.push_back(p[k] * w);
        if (rational) n.vertices.push_back(w);
      }
    return std::make_shared<BSurface>(n);
  };
  const std::vector<std::shared_ptr<BSurface>> surfaces = {bilinear(), Biquadratic(false), Biquadratic(true),
                                                           cubic(false), cubic(true)};
  for (std::size_t si = 0; si < surfaces.size(); ++si) {
    const BSurface& s = *surfaces[si];
    ASSERT_TRUE(s.IsValid()) << si;
    const SurfaceParamInfo pi = s.Param();
    for (double fu : {0.0, 0.4, 0.5, 0.731, 1.0})
      for (double fv : {0.0, 0.5, 0.25, 1.0}) {
        const double u = pi.u.range.low + fu * pi.u.range.Length(), v = pi.v.range.low + fv * pi.v.range.Length();
        Vec3 full[9], second[9], position[1];
        ASSERT_TRUE(s.Eval(u, v, 2, 2, full));
        ASSERT_TRUE(s.EvalSecondOrder(u, v, second));
        ASSERT_TRUE(s.Eval(u, v, 0, 0, position));
        for (int k : {0, 1, 2, 3, 4, 6}) {
          EXPECT_EQ(second[k].x, full[k].x) << si << " term " << k << " at " << u << ", " << v;
          EXPECT_EQ(second[k].y, full[k].y) << si << " term " << k;
          EXPECT_EQ(second[k].z, full[k].z) << si << " term " << k;
        }
        for (int k : {5, 7, 8}) EXPECT_EQ(Norm(second[k]), 0.0) << si << " term " << k;
        EXPECT_EQ(position[0].x, full[0].x) << si;
        EXPECT_EQ(position[0].y, full[0].y) << si;
        EXPECT_EQ(position[0].z, full[0].z) << si;
      }
    // Third derivatives (past the table's usual orders) against differences of the second.
    Vec3 d[16], a[9], b[9];
    const double u = pi.u.range.low + 0.3 * pi.u.range.Length(), v = pi.v.range.low + 0.6 * pi.v.range.Length();
    const double h = 1e-5;
    ASSERT_TRUE(s.Eval(u, v, 3, 3, d));
    ASSERT_TRUE(s.Eval(u - h, v, 2, 2, a));
    ASSERT_TRUE(s.Eval(u + h, v, 2, 2, b));
    ExpectNear(d[3], (b[2] - a[2]) / (2 * h), 1e-4 * std::max(1.0, Norm(d[3])), "Suuu " + std::to_string(si));
    ExpectNear(d[6], (b[4] - a[4]) / (2 * h), 1e-4 * std::max(1.0, Norm(d[6])), "Suuv " + std::to_string(si));
  }
}

TEST(GeomSurface, BSurfaceGridEvaluationIsThePointsOnesToTheBit) {
  // Plain, rational, periodic and of mixed degrees with an inner knot, on grids that cross knots, run
  // past the ends, and hold parameters that cannot be evaluated.
  auto mixed = [](bool periodic) {
    NurbsSurfaceData n;
    n.u_degree = 3;
    n.v_degree = 1;
    n.n_u_vertices = 5;
    n.n_v_vertices = 4;
    n.n_u_knots = 3;
    n.n_v_knots = 3;
    n.u_knots = {0, 0.4, 1};
    n.u_knot_mult = {4, 1, 4};
    n.v_knots = {-1, 0.5, 2};
    n.v_knot_mult = {2, 2, 2};
    n.u_periodic = periodic;
    n.vertex_dim = 3;
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 4; ++j) {
        const double p[3] = {0.5 * i - 0.1 * j, 1.5 * j, std::cos(i * j + 0.5)};
        n.vertices.insert(n.vertices.end(), p, p + 3);
      }
    return std::make_shared<BSurface>(n);
  };
  auto periodicRational = [] {
    auto b = Biquadratic(true);
    NurbsSurfaceData n = b->Nurbs();
    n.v_periodic = true;
    return std::make_shared<BSurface>(n);
  };
  const std::vector<std::shared_ptr<BSurface>> surfaces = {Biquadratic(false), Biquadratic(true), mixed(false),
                                                           mixed(true), periodicRational()};
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (std::size_t si = 0; si < surfaces.size(); ++si) {
    const BSurface& s = *surfaces[si];
    ASSERT_TRUE(s.IsValid()) << si;
    const SurfaceParamInfo pi = s.Param();
    std::vector<double> us, vs;
    for (int i = -2; i <= 26; ++i) us.push_back(pi.u.range.low + pi.u.range.Length() * i / 24);
    for (int j = -3; j <= 20; ++j) vs.push_back(pi.v.range.low + pi.v.range.Length() * j / 17);
    us.push_back(nan);
    vs.insert(vs.begin() + 3, inf);
    std::vector<Vec3> grid(us.size() * vs.size(), Vec3{7, 7, 7});
    std::vector<unsigned char> ok(grid.size(), 2);
    s.EvalGrid(us, vs, grid.data(), ok.data());
    for (std::size_t i = 0; i < us.size(); ++i)
      for (std::size_t j = 0; j < vs.size(); ++j) {
        const std::size_t k = i * vs.size() + j;
        Vec3 p[1];
        const bool e = s.Eval(us[i], vs[j], 0, 0, p);
        ASSERT_EQ(ok[k] != 0, e) << si << " at " << us[i] << ", " << vs[j];
        ASSERT_LE(ok[k], 1);
        if (!e) continue;
        EXPECT_EQ(std::memcmp(&grid[k], &p[0], sizeof(Vec3)), 0)
            << si << " at " << us[i] << ", " << vs[j] << ": " << grid[k].x - p[0].x << ", " << grid[k].y - p[0].y
            << ", " << grid[k].z - p[0].z;
      }
  }
}

TEST(GeomSurface, BSurfaceInversionAnswersAsOnAFreshRecord) {
  // A record keeps its grid and the evaluations its inversions start from: point after point inverted
  // on one record (on it, off it along its normal, beyond its ends) gives the bits a record that has
  // kept nothing gives for that point alone.
  auto periodic = [] {
    NurbsSurfaceData n = Biquadratic(true)->Nurbs();
    n.u_periodic = true;
    return std::make_shared<BSurface>(n);
  };
  const std::vector<std::shared_ptr<BSurface>> surfaces = {Biquadratic(false), Biquadratic(true), periodic()};
  for (std::size_t si = 0; si < surfaces.size(); ++si) {
    const BSurface& s = *surfaces[si];
    const SurfaceParamInfo pi = s.Param();
    int n = 0;
    for (int i = -1; i <= 9; ++i)
      for (int j = -1; j <= 9; ++j)
        for (double off : {0.0, 0.05, -0.3}) {
          const double u = pi.u.range.low + pi.u.range.Length() * (i + 0.37) / 8;
          const double v = pi.v.range.low + pi.v.range.Length() * (j + 0.61) / 8;
          Vec3 p[1], nrm;
          ASSERT_TRUE(s.Eval(std::clamp(u, pi.u.range.low, pi.u.range.high),
                             std::clamp(v, pi.v.range.low, pi.v.range.high), 0, 0, p));
          ASSERT_TRUE(s.Normal(std::clamp(u, pi.u.range.low, pi.u.range.high),
                               std::clamp(v, pi.v.range.low, pi.v.range.high), nrm));
          const Vec3 q = p[0] + nrm * off + Vec3{u - std::clamp(u, pi.u.range.low, pi.u.range.high), 0, 0};
          Vec2 kept{}, fresh{};
          const bool a = NearestOnSurface(s, q, kept);
          const BSurface alone(s.Nurbs());
          const bool b = NearestOnSurface(alone, q, fresh);
          ASSERT_EQ(a, b) << si << " point " << n;
          EXPECT_EQ(std::memcmp(&kept, &fresh, sizeof(Vec2)), 0)
              << si << " point " << n << ": " << kept.u - fresh.u << ", " << kept.v - fresh.v;
          ++n;
        }
    ASSERT_NE(s.KeptGrid(), nullptr) << si;
    EXPECT_GT(s.KeptGrid()->start_evals.size(), 0u) << si;
  }
}

// A thread's flank as a B-surface: a strip ruled across the thread (u, degree 1) from the root at
// radius 5 to the crest at radius 6, 0.3 further along the axis, swept along a helix of pitch 1 over
// `turns` turns (v, rational quadratic arcs of an eighth of a turn each).
std::shared_ptr<BSurface> HelicalFlank(int turns) { return flanktest::HelicalFlank(5.0, 1.0, 1.0, 0.3, turns); }

TEST(GeomSurface, PolygonsAlongAHelicalFlankKeepToTheirTurn) {
  // Polygons of points on a thread's flank, as a loop's samples follow one another along its edges,
  // over the whole flank: each point's parameters, found from those of the point before, lead back
  // to the point, on flanks of 1, 4 and 16 turns. A coarse search on its own can land a turn away on
  // a flank of many turns.
  for (int turns : {1, 4, 16}) {
    const auto flank = HelicalFlank(turns);
    const SurfaceParamInfo pi = flank->Param();
    for (double u : {0.0, 0.5, 1.0}) {
      Vec2 prev{};
      const int n = 96 * turns;
      for (int k = 0; k <= n; ++k) {
        const double v = pi.v.range.low + pi.v.range.Length() * k / n;
        Vec3 p[1], q[1];
        ASSERT_TRUE(flank->Eval(u, v, 0, 0, p));
        Vec2 uv{};
        ASSERT_TRUE(WarmParameterise(*flank, p[0], k > 0, prev, uv)) << turns << " turns, u " << u << ", point " << k;
        ASSERT_TRUE(flank->Eval(uv.u, uv.v, 0, 0, q));
        EXPECT_LT(Distance(p[0], q[0]), 1e-9) << turns << " turns, u " << u << ", point " << k;
        prev = uv;
      }
    }
  }
}

TEST(GeomSurface, AFlankMovedBySimilarityTakesTheParametersOfItsSource) {
  // A boundary mapped on a flank and on a copy of the flank moved to another frame, one after the
  // other in either order: moved by a similarity the copy answers each point of the moved boundary
  // with its source's parameters, to the bit; stretched it answers as a surface of its own does. The
  // boundary runs along the flank's root side 0.0015 off the flank (a tolerant edge, whose points
  // the refinement from the point before does not reach) and along its middle, on it.
  Transform turned;  // a quarter turn about x, then moved along (3, -2, 7)
  turned.rotation[4] = turned.rotation[8] = 0.0;
  turned.rotation[5] = -1.0;
  turned.rotation[7] = 1.0;
  turned.translation = {3, -2, 7};
  Transform scaled = turned;
  scaled.scale = 2.5;
  Transform stretched;
  stretched.rotation[8] = 1.7;
  const struct {
    const char* name;
    const Transform& tf;
    bool copyFirst;
    bool shared;
  } cases[] = {{"turned", turned, false, true},
               {"turned, copy first", turned, true, true},
               {"scaled", scaled, false, true},
               {"stretched", stretched, false, false}};
  for (int turns : {1, 4, 16}) {
    for (const auto& c : cases) {
      const auto flank = HelicalFlank(turns);
      const SurfacePtr moved = flank->Transformed(c.tf);
      ASSERT_NE(moved, nullptr) << c.name;
      // The moved surface's answers as a surface that shares nothing gives them.
      const BSurface alone(static_cast<const BSurface&>(*moved).Nurbs());
      const SurfaceParamInfo pi = flank->Param();
      std::vector<Vec3> boundary;
      for (double u : {0.0, 0.5}) {
        const int n = 48 * turns;
        for (int k = 0; k <= n; ++k) {
          Vec3 d[4], nrm;
          const double v = pi.v.range.low + pi.v.range.Length() * k / n;
          ASSERT_TRUE(flank->Eval(u, v, 1, 1, d) && flank->Normal(u, v, nrm));
          boundary.push_back(u == 0.0 ? d[0] + nrm * 0.0015 : d[0]);
        }
      }
      auto chain = [](const Surface& s, const std::vector<Vec3>& pts) {
        std::vector<Vec2> uvs;
        Vec2 prev{};
        for (const Vec3& p : pts) {
          Vec2 uv{};
          EXPECT_TRUE(WarmParameterise(s, p, !uvs.empty(), prev, uv));
          uvs.push_back(prev = uv);
        }
        return uvs;
      };
      std::vector<Vec3> movedBoundary;
      for (const Vec3& p : boundary) movedBoundary.push_back(c.tf.Apply(p));
      std::vector<Vec2> onCopy, onSource;
      if (c.copyFirst) onCopy = chain(*moved, movedBoundary);
      onSource = chain(*flank, boundary);
      if (!c.copyFirst) onCopy = chain(*moved, movedBoundary);
      const std::vector<Vec2> expected = c.shared ? onSource : chain(alone, movedBoundary);
      ASSERT_EQ(onCopy.size(), expected.size());
      for (std::size_t k = 0; k < onCopy.size(); ++k)
        EXPECT_EQ(std::memcmp(&onCopy[k], &expected[k], sizeof(Vec2)), 0)
            << c.name << ", " << turns << " turns, point " << k << ": " << onCopy[k].u - expected[k].u << ", "
            << onCopy[k].v - expected[k].v;
      if (c.shared) continue;
      // Stretched, the off-flank points have nearest points of their own.
      int differ = 0;
      for (std::size_t k = 0; k < onCopy.size(); ++k) differ += std::fabs(onCopy[k].v - onSource[k].v) > 1e-9;
      EXPECT_GT(differ, 0) << c.name << ", " << turns << " turns";
    }
  }
}

TEST(GeomSurface, ABoundaryWalkedInPiecesGetsTheAnswersOfOneWalk) {
  // A boundary along a thread's flank, partly 0.0015 off it (a tolerant edge: the refinement from the
  // point before does not reach those points and the search of the whole surface answers, on the
  // wrong turn at times from a cold start), walked whole and in pieces: the pieces' answers, taken
  // where the walk asks the very question they were asked, give the whole walk's answers to the bit,
  // and leave its answers kept. Pieces with a long lead-in, with a short one and with none at all
  // (every piece but the first starts cold at the points it answers for, off the walk).
  const struct {
    const char* name;
    int pieces;
    std::size_t leadIn;
  } layouts[] = {{"two pieces, long lead-in", 2, 96}, {"three pieces, short lead-in", 3, 4},
                 {"five pieces, no lead-in", 5, 0}};
  for (int turns : {1, 4, 16}) {
    const SurfaceParamInfo pi = HelicalFlank(turns)->Param();
    std::vector<Vec3> boundary;
    for (double u : {0.0, 0.5, 1.0}) {
      const int n = 64 * turns;
      for (int k = 0; k <= n; ++k) {
        Vec3 d[4], nrm;
        const double v = pi.v.range.low + pi.v.range.Length() * (u == 0.5 ? n - k : k) / n;
        ASSERT_TRUE(HelicalFlank(turns)->Eval(u, v, 1, 1, d) && HelicalFlank(turns)->Normal(u, v, nrm));
        boundary.push_back(u == 0.0 ? d[0] + nrm * 0.0015 : d[0]);
      }
    }
    std::vector<Vec2> whole;
    std::vector<char> wholeMapped;
    MapBoundaryPoints(*HelicalFlank(turns), boundary, whole, wholeMapped);
    for (const auto& layout : layouts) {
      SCOPED_TRACE(std::string(layout.name) + ", " + std::to_string(turns) + " turns");
      const auto flank = HelicalFlank(turns);
      const SurfacePtr copy = PrivateSurfaceCopy(*flank);
      ASSERT_NE(copy, nullptr);
      const std::size_t n = boundary.size();
      std::vector<BoundaryPiece> pieces(static_cast<std::size_t>(layout.pieces));
      bool offTheWalk = false;
      for (int m = 0; m < layout.pieces; ++m) {
        const std::size_t begin = n * m / layout.pieces, end = n * (m + 1) / layout.pieces;
        MapBoundaryPiece(*copy, boundary, begin > layout.leadIn ? begin - layout.leadIn : 0, begin, end, pieces[m]);
        for (std::size_t k = begin; k < end; ++k)
          offTheWalk = offTheWalk || std::memcmp(&pieces[m].uv[k - pieces[m].first], &whole[k], sizeof(Vec2)) != 0;
      }
      std::vector<Vec2> raw;
      std::vector<char> mapped;
      MapBoundaryPointsFromPieces(*flank, boundary, pieces, raw, mapped);
      ASSERT_EQ(raw.size(), n);
      for (std::size_t k = 0; k < n; ++k) {
        ASSERT_EQ(mapped[k], wholeMapped[k]) << "point " << k;
        EXPECT_EQ(std::memcmp(&raw[k], &whole[k], sizeof(Vec2)), 0)
            << "point " << k << ": " << raw[k].u - whole[k].u << ", " << raw[k].v - whole[k].v;
      }
      // Cold starts put pieces off the walk: those answers were not taken.
      if (layout.leadIn == 0 && turns > 1) {
        EXPECT_TRUE(offTheWalk);
      }
      // The answers kept: the walk again finds them, the point without one before it among them.
      EXPECT_TRUE(WarmAnswerKept(*flank, boundary.front()));
      std::vector<Vec2> again;
      MapBoundaryPoints(*flank, boundary, again, mapped);
      EXPECT_EQ(std::memcmp(again.data(), whole.data(), n * sizeof(Vec2)), 0);
    }
  }
}

TEST(GeomSurface, DerivedSurfacesMatchTheirDefinitions) {
  // A line parallel to the axis spun round it is a cylinder; v turns right-handed about the axis.
  auto line = std::make_shared<Line>(LineData{{2, 0, 0}, {0, 0, 1}});
  SpunSurface spun(SpunSurfaceData{line, {0, 0, 0}, {0, 0, 1}, {}, {}, {}, {}, {}, 1.0});
  Vec3 p[1];
  ASSERT_TRUE(spun.Eval(1.5, kPiD / 2, 0, 0, p));
  ExpectNear(p[0], {0, 2, 1.5}, 1e-14, "spun");

  // Offset along the base's oriented normal: a reversed base offsets inwards.
  auto cylNeg = std::make_shared<Cylinder>(CylinderData{{0, 0, 0}, {0, 0, 1}, 2.0, {1, 0, 0}}, '-');
  OffsetSurface off(OffsetSurfaceData{'U', true, cylNeg, 0.5, 1.0});
  ASSERT_TRUE(off.Eval(0.0, 1.0, 0, 0, p));
  ExpectNear(p[0], {1.5, 0, 1}, 1e-14, "offset of a reversed cylinder");

  // A rolling-ball blend between the planes z = 0 and x = 0 along a spine at (1, y, 1): a quarter
  // cylinder of radius 1 from the first support (v = 0) to the second (v = 1).
  auto floor = std::make_shared<Plane>(PlaneData{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
  auto wall = std::make_shared<Plane>(PlaneData{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  auto spine = std::make_shared<Line>(LineData{{1, 0, 1}, {0, 1, 0}});
  BlendedEdgeData bd;
  bd.surface[0] = floor;
  bd.surface[1] = wall;
  bd.spine = spine;
  bd.range[0] = bd.range[1] = 1.0;
  BlendedEdge blend(bd);
  ASSERT_TRUE(blend.IsEvaluable());
  ASSERT_TRUE(blend.Eval(2.0, 0.0, 0, 0, p));
  ExpectNear(p[0], {1, 2, 0}, 1e-8, "blend v = 0 on the first support");
  ASSERT_TRUE(blend.Eval(2.0, 1.0, 0, 0, p));
  ExpectNear(p[0], {0, 2, 1}, 1e-8, "blend v = 1 on the second support");
  ASSERT_TRUE(blend.Eval(2.0, 0.5, 0, 0, p));
  EXPECT_NEAR(Distance(p[0], {1, 2, 1}), 1.0, 1e-8);
  CheckDerivatives(blend, 2.0, 0.4, "blend");
  CheckRoundTrip(blend, 2.0, 0.4, "blend");

  // Data-only surfaces are kept but not evaluated.
  BlendBound bound(BlendBoundData{0, std::make_shared<BlendedEdge>(bd)});
  EXPECT_FALSE(bound.IsEvaluable());
  EXPECT_FALSE(PESurface(PESurfaceData{}).Eval(0, 0, 0, 0, p));
  EXPECT_FALSE(Mesh(MeshData{}).IsEvaluable());
}

TEST(GeomSurface, TransformedSurfacesMapEveryPoint) {
  // A rigid motion keeps the parameterisation; a uniform scale keeps the point set (lengths along
  // unit-vector directions then change with the scale).
  Transform rigid;
  const double r[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};  // a quarter turn about y
  std::copy(r, r + 9, rigid.rotation);
  rigid.translation = {1, 2, 3};
  Transform scaled = rigid;
  scaled.scale = 0.5;
  for (const Case& c : Cases()) {
    SurfacePtr t = c.surface->Transformed(rigid);
    SurfacePtr ts = c.surface->Transformed(scaled);
    ASSERT_TRUE(t && ts) << c.name;
    for (const Vec2& uv : c.params) {
      Vec3 a[1], b[1];
      ASSERT_TRUE(c.surface->Eval(uv.u, uv.v, 0, 0, a));
      ASSERT_TRUE(t->Eval(uv.u, uv.v, 0, 0, b));
      ExpectNear(b[0], rigid.Apply(a[0]), 1e-9, c.name);
      Vec2 q{};
      const Vec3 image = scaled.Apply(a[0]);
      ASSERT_TRUE(ts->Parameterise(image, q));
      ASSERT_TRUE(ts->Eval(q.u, q.v, 0, 0, b));
      ExpectNear(b[0], image, 1e-9, c.name + " scaled");
    }
  }
}

}  // namespace
}  // namespace kivu::pk::geom
