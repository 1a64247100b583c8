// The OCCT objects built from geometry records agree with the records at the records' own parameters
// (through the parameter map: the cone's v scale, an ellipse whose minor radius is the larger, the
// swapped parameters of a surface of revolution, approximations of curves and surfaces OCCT lacks).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "pk/geometry/Convert.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Surface.h"

namespace kivu::pk::geom {
namespace {

// Each case evaluates the record directly and through OCCT at the same parameter t and bounds the
// distance between the two points. Samples are given in the record's parameters, so any remapping
// has to happen inside EvalThroughOcct.
TEST(GeomOcct, CurvesAgreeAtTheirOwnParameters) {
  auto circle = std::make_shared<Circle>(CircleData{{1, 2, 3}, {0, 0, 1}, {1, 0, 0}, 2.5});
  auto cyl = std::make_shared<Cylinder>(CylinderData{{0, 0, 0}, {0, 0, 1}, 2.0, {1, 0, 0}});
  // A straight line in the cylinder's (u, v) from (0, 0) to (6, 1.8) over t 0 to 6, so (u, v) =
  // (t, 0.3t): a helix once lifted to the surface. At t = 3.3 it stands at u 3.3, v 0.99.
  NurbsCurveData uv;
  uv.degree = 1;
  uv.n_vertices = 2;
  uv.vertex_dim = 2;
  uv.n_knots = 2;
  uv.vertices = {0, 0, 6, 1.8};
  uv.knot_mult = {2, 2};
  uv.knots = {0, 6};
  // Multiplicities must sum to vertices + degree + 1: here 4 + 1 + 4 = 5 + 3 + 1. The second
  // vertex's weight of 2 makes the curve truly rational, and the samples fall on both sides of the
  // inner knot at 0.5.
  NurbsCurveData cubic;
  cubic.degree = 3;
  cubic.n_vertices = 5;
  cubic.vertex_dim = 4;
  cubic.rational = true;
  cubic.n_knots = 3;
  cubic.vertices = {0, 0, 0, 1, 2, 2, 0, 2, 2, -1, 1, 1, 3, 1, 2, 1, 4, 0, 1, 1};
  cubic.knot_mult = {4, 1, 4};
  cubic.knots = {0, 0.5, 2};
  struct Case {
    std::string name;
    CurvePtr c;
    std::vector<double> ts;
    double tol;
  };
  // OCCT's ellipse needs its major radius no smaller than its minor, so the case with radii 1.0
  // and 2.5 can't pass its axes straight through. The trimmed circle's interval, 5 to 7, crosses
  // the full turn at about 6.283, which puts the sample 6.8 beyond it. Only the sp-curve gets a
  // looser tolerance, 1e-6.
  const std::vector<Case> cases = {
      {"line", std::make_shared<Line>(LineData{{1, 2, 3}, Normalized({1, -2, 2})}), {-3, 0, 4}, 1e-12},
      {"circle", circle, {0.0, 2.0, 6.0}, 1e-12},
      {"ellipse", std::make_shared<Ellipse>(EllipseData{{0, 0, 1}, {0, 0, 1}, {1, 0, 0}, 3.0, 1.5}), {0.2, 4.0}, 1e-12},
      {"ellipse with the larger radius second",
       std::make_shared<Ellipse>(EllipseData{{0, 0, 1}, {0, 0, 1}, {1, 0, 0}, 1.0, 2.5}), {0.2, 2.0, 5.0}, 1e-12},
      {"rational b-curve", std::make_shared<BCurve>(cubic), {0.1, 0.9, 1.7}, 1e-12},
      {"trimmed circle", std::make_shared<TrimmedCurve>(TrimmedCurveData{circle, {}, {}, 5.0, 7.0}), {5.2, 6.8}, 1e-12},
      {"sp-curve",
       std::make_shared<SPCurve>(SPCurveData{cyl, std::make_shared<BCurve>(uv), nullptr, std::nullopt}), {0.5, 3.3, 5.9},
       1e-6},
  };
  for (const Case& k : cases)
    for (double t : k.ts) {
      // One point is room enough because no derivatives are asked for; a higher order would need a
      // larger array.
      Vec3 p[1], q;
      ASSERT_TRUE(k.c->Eval(t, 0, p)) << k.name;
      ASSERT_TRUE(EvalThroughOcct(*k.c, t, q)) << k.name;
      EXPECT_LT(Distance(p[0], q), k.tol) << k.name << " at " << t;
    }
}

// The same comparison for surfaces, at (u, v) pairs.
TEST(GeomOcct, SurfacesAgreeAtTheirOwnParameters) {
  auto cyl = std::make_shared<Cylinder>(CylinderData{{1, 0, 0}, {0, 0, 1}, 2.0, {0, 1, 0}});
  auto line = std::make_shared<Line>(LineData{{3, 0, 0}, Normalized({1, 0, 1})});
  auto circle = std::make_shared<Circle>(CircleData{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1.5});
  // Knot multiplicities again match vertices + degree + 1: 3 + 3 = 3 + 2 + 1 in u and 2 + 2 = 2 +
  // 1 + 1 in v.
  NurbsSurfaceData n;
  n.u_degree = 2;
  n.v_degree = 1;
  n.n_u_vertices = 3;
  n.n_v_vertices = 2;
  n.n_u_knots = 2;
  n.n_v_knots = 2;
  n.u_knots = {0, 1};
  n.u_knot_mult = {3, 3};
  n.v_knots = {0, 2};
  n.v_knot_mult = {2, 2};
  n.vertex_dim = 3;
  n.vertices = {0, 0, 0, 0, 1, 0.5, 1, 0, 1, 1, 1, 0.2, 2, 0, 0, 2, 1, -0.3};
  auto floor = std::make_shared<Plane>(PlaneData{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
  auto wall = std::make_shared<Plane>(PlaneData{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // The spine runs along y at x = 1, z = 1, a distance of 1 from both planes, which is why both
  // ranges are 1.0. Its interval 0 to 4 matches the trimmed ends at y 0 and y 4; moving one
  // without the others would make the record inconsistent.
  BlendedEdgeData bd;
  bd.surface[0] = floor;
  bd.surface[1] = wall;
  bd.spine = std::make_shared<TrimmedCurve>(
      TrimmedCurveData{std::make_shared<Line>(LineData{{1, 0, 1}, {0, 1, 0}}), {1, 0, 1}, {1, 4, 1}, 0.0, 4.0});
  bd.range[0] = bd.range[1] = 1.0;
  struct Case {
    std::string name;
    SurfacePtr s;
    std::vector<Vec2> uvs;
    double tol;
  };
  // The cone's 0.6 and 0.8 must stay a sine and cosine pair (0.36 + 0.64 = 1). The sweep vector
  // has length 2 on purpose to the test's reach: if evaluation and conversion treated that length
  // differently, the points would part at v = 1 and v = -2.
  const std::vector<Case> cases = {
      {"plane", std::make_shared<Plane>(PlaneData{{1, 2, 3}, Normalized({1, 1, 1}), Normalized({1, -1, 0})}),
       {{0, 0}, {2, -3}}, 1e-12},
      {"cylinder", cyl, {{0.3, 1.0}, {5.0, -2.0}}, 1e-12},
      {"cone", std::make_shared<Cone>(ConeData{{0, 0, 0}, {0, 0, 1}, 2.0, 0.6, 0.8, {1, 0, 0}}), {{0.4, 1.0}, {4.0, -1.5}},
       1e-12},
      {"sphere", std::make_shared<Sphere>(SphereData{{0, 1, 0}, 3.0, {0, 0, 1}, {1, 0, 0}}), {{0.5, 0.3}, {4.0, -1.2}}, 1e-12},
      {"torus", std::make_shared<Torus>(TorusData{{0, 0, 0}, {0, 0, 1}, 5.0, 1.0, {1, 0, 0}}), {{0.5, 0.3}, {4.0, -2.5}}, 1e-12},
      {"b-surface", std::make_shared<BSurface>(n), {{0.3, 0.4}, {0.8, 1.6}}, 1e-12},
      {"offset cylinder", std::make_shared<OffsetSurface>(OffsetSurfaceData{'U', true, cyl, 0.5, 1.0}), {{0.3, 1.0}}, 1e-12},
      {"swept circle", std::make_shared<SweptSurface>(SweptSurfaceData{circle, Normalized({0, 1, 1}) * 2.0, 1.0}),
       {{0.3, 1.0}, {4.0, -2.0}}, 1e-12},
      {"spun line", std::make_shared<SpunSurface>(SpunSurfaceData{line, {0, 0, 0}, {0, 0, 1}, {}, {}, {}, {}, {}, 1.0}),
       {{1.0, 0.5}, {2.0, 5.0}}, 1e-12},
      // No OCCT analogue: a surface through a grid of the record's points, agreeing at the grid.
      {"blend", std::make_shared<BlendedEdge>(bd), {{0.0, 0.0}, {2.0, 0.5}, {4.0, 1.0}}, 1e-6},
  };
  for (const Case& k : cases)
    for (const Vec2& uv : k.uvs) {
      // A failed evaluation ends the whole test, so later cases go unchecked; a distance out of
      // tolerance is recorded and the loop goes on.
      Vec3 p[1], q;
      ASSERT_TRUE(k.s->Eval(uv.u, uv.v, 0, 0, p)) << k.name;
      ASSERT_TRUE(EvalThroughOcct(*k.s, uv.u, uv.v, q)) << k.name;
      EXPECT_LT(Distance(p[0], q), k.tol) << k.name << " at (" << uv.u << ", " << uv.v << ")";
    }
}

}  // namespace
}  // namespace kivu::pk::geom
