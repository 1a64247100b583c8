// Geometry records through OCCT and back: the record the bridge makes of the OCCT curve or surface a
// record gives OCCT is of the format's kind for it and has the same points and normals at the
// corresponding parameters (cones, offsets, swept and spun surfaces included, whose parameterisations
// differ between the format and OCCT).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "pk/bridge/ShapeReport.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Surface.h"

namespace kivu::pk {
namespace {

using geom::Interval;
using geom::Vec3;
constexpr double kPi = 3.14159265358979323846;

// Makes a B-curve from a flat list of coordinates: three numbers per vertex, or four when
// rational, with x, y and z already multiplied by the weight in fourth place. Knots are distinct
// values, and their multiplicities must add up to vertices + degree + 1, as in 3 + 3 = 3 + 2 + 1.
std::shared_ptr<geom::BCurve> Spline(int degree, std::vector<double> homogeneous, bool rational,
                                     std::vector<double> knots, std::vector<int> mults) {
  geom::NurbsCurveData n;
  n.degree = degree;
  n.rational = rational;
  n.vertex_dim = rational ? 4 : 3;
  // The counts are taken from the lists before these are moved into the record below; afterwards
  // the sizes would no longer be reliable. Twelve numbers at four per vertex give 3 vertices.
  n.n_vertices = static_cast<int>(homogeneous.size()) / n.vertex_dim;
  n.n_knots = static_cast<int>(knots.size());
  n.knot_type = 2;
  n.curve_form = 2;
  n.vertices = std::move(homogeneous);
  n.knots = std::move(knots);
  n.knot_mult = std::move(mults);
  return std::make_shared<geom::BCurve>(n);
}

std::shared_ptr<geom::Cylinder> Cyl() {
  return std::make_shared<geom::Cylinder>(geom::CylinderData{{0, 0, 1}, {0, 1, 0}, 2, {1, 0, 0}});
}

// One record to send through OCCT. The record is made by a function, so it is built when the test
// runs rather than when the cases are registered. The intervals are in the record's own
// parameters, not OCCT's, and back is the class expected on return.
struct SurfaceCase {
  const char* name;
  std::function<std::shared_ptr<const geom::Surface>()> make;
  Interval u, v;
  PK_CLASS_t back;
};

// GoogleTest finds this by argument lookup when it describes a parameter; without it, a failure
// would show the struct's raw bytes.
void PrintTo(const SurfaceCase& c, std::ostream* os) { *os << c.name; }

class BridgeSurfaceTrip : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(BridgeSurfaceTrip, ComesBackAsTheSameSurface) {
  const SurfaceCase& c = GetParam();
  const auto s = c.make();
  const bridge::GeometryTrip t = bridge::SurfaceThroughOcct(*s, c.u, c.v);
  // A failed conversion stops the test here, as the class and errors would mean nothing without a
  // result.
  ASSERT_TRUE(t.status.ok()) << t.status.message;
  EXPECT_EQ(t.cls, c.back);
  EXPECT_LT(t.point_error, 1e-9);
  EXPECT_LT(t.normal_error, 1e-9);
}

// The middle weight of a quarter circle drawn as a rational quadratic, the cosine of 45 degrees.
// At t = 0.5 both x and y come to (0.25 + 0.5 kW) / (0.5 + 0.5 kW) = 0.7071, which lies on the
// unit circle; with a weight of 1 the curve would be a parabola.
const double kW = std::sqrt(0.5);

INSTANTIATE_TEST_SUITE_P(
    Records, BridgeSurfaceTrip,
    ::testing::Values(
        SurfaceCase{"plane",
                    [] {
                      // The two directions must be perpendicular, and they are: 1 - 1 + 0 = 0.
                      // Tilting them off the axes lets a swapped or negated component show up.
                      return std::make_shared<geom::Plane>(
                          geom::PlaneData{{1, 2, 3}, geom::Normalized({1, 1, 1}), geom::Normalized({1, -1, 0})});
                    },
                    {-2, 2},
                    {-2, 2},
                    PK_CLASS_plane},
        SurfaceCase{"cylinder", [] { return Cyl(); }, {0, 2 * kPi}, {-1, 3}, PK_CLASS_cyl},
        SurfaceCase{"cone",
                    [] {
                      // The values 0.5 and sqrt(0.75) are the sine and cosine of a 30 degree half
                      // angle and have to agree, their squares adding up to 1. From radius 1, v =
                      // -1 does not reach the apex, where the normal is undefined.
                      return std::make_shared<geom::Cone>(
                          geom::ConeData{{0, 0, 0}, {0, 0, 1}, 1, 0.5, std::sqrt(0.75), {1, 0, 0}});
                    },
                    {0, 2 * kPi},
                    {-1, 1},
                    PK_CLASS_cone},
        SurfaceCase{"sphere",
                    [] {
                      // The v interval ends at 1.4, short of the poles at about 1.571, where a
                      // whole range of u meets in one point.
                      return std::make_shared<geom::Sphere>(geom::SphereData{{1, 0, 0}, 2, {0, 0, 1}, {1, 0, 0}});
                    },
                    {0, 2 * kPi},
                    {-1.4, 1.4},
                    PK_CLASS_sphere},
        SurfaceCase{"torus",
                    [] {
                      // Both intervals cover a full turn. The major radius exceeds the minor one,
                      // so the surface does not cross itself.
                      return std::make_shared<geom::Torus>(geom::TorusData{{0, 0, 0}, {0, 0, 1}, 3, 1, {1, 0, 0}});
                    },
                    {0, 2 * kPi},
                    {0, 2 * kPi},
                    PK_CLASS_torus},
        SurfaceCase{"rational_bsurf",
                    [] {
                      // A quarter of a unit cylinder: degree 2 (rational) in u, 1 in v; v runs fastest.
                      geom::NurbsSurfaceData n;
                      n.u_degree = 2;
                      n.v_degree = 1;
                      n.n_u_vertices = 3;
                      n.n_v_vertices = 2;
                      n.n_u_knots = n.n_v_knots = 2;
                      n.u_knot_type = n.v_knot_type = 2;
                      n.rational = true;
                      n.vertex_dim = 4;
                      n.surface_form = 2;
                      // Six vertices of four numbers, with coordinates multiplied by the weight:
                      // the third, (kW, kW, 0, kW), stands for the point (1, 1, 0). The pairs
                      // differ in z because v is the straight direction.
                      n.vertices = {1, 0, 0, 1, 1, 0, 1, 1, kW, kW, 0, kW, kW, kW, kW, kW, 0, 1, 0, 1, 0, 1, 1, 1};
                      // Multiplicities are degree + 1 at both ends, 3 in u and 2 in v, so the
                      // patch reaches its corner vertices.
                      n.u_knot_mult = {3, 3};
                      n.v_knot_mult = {2, 2};
                      n.u_knots = n.v_knots = {0.0, 1.0};
                      return std::make_shared<geom::BSurface>(n);
                    },
                    {0, 1},
                    {0, 1},
                    PK_CLASS_bsurf},
        SurfaceCase{"offset_cylinder",
                    [] {
                      // An offset of a cylinder is itself a cylinder, yet the expected class is an
                      // offset: the bridge has to keep the construction and not simplify it.
                      return std::make_shared<geom::OffsetSurface>(geom::OffsetSurfaceData{'U', true, Cyl(), 0.5, 1.0});
                    },
                    {0, 2 * kPi},
                    {-1, 3},
                    PK_CLASS_offset},
        SurfaceCase{"swept_spline",
                    [] {
                      geom::SweptSurfaceData d;
                      d.section = Spline(2, {0, 0, 0, 1, 2, 0, 3, 0, 0}, false, {0, 1}, {3, 3});
                      d.sweep = {0, 0, 2};  // not a unit vector: OCCT's v is twice the record's
                      return std::make_shared<geom::SweptSurface>(d);
                    },
                    {0, 1},
                    {-1, 1},
                    PK_CLASS_swept},
        SurfaceCase{"spun_spline",
                    [] {
                      geom::SpunSurfaceData d;
                      // The profile lies in the plane y = 0, which contains the axis. Its vertices
                      // have x of 1, 2 and 1.5, so the curve stays away from the axis, where the
                      // spun surface would shrink to a point.
                      d.profile = Spline(2, {1, 0, 0, 2, 0, 1, 1.5, 0, 2}, false, {0, 1}, {3, 3});
                      d.base = {0, 0, 0};
                      d.axis = {0, 0, 1};
                      return std::make_shared<geom::SpunSurface>(d);
                    },
                    {0, 1},
                    {0, 2 * kPi},
                    PK_CLASS_spun}),
    [](const ::testing::TestParamInfo<SurfaceCase>& i) { return std::string(i.param.name); });

// The counterpart of the surface cases, with one interval in the record's own parameter.
struct CurveCase {
  const char* name;
  std::function<std::shared_ptr<const geom::Curve>()> make;
  Interval t;
  PK_CLASS_t back;
};

void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

class BridgeCurveTrip : public ::testing::TestWithParam<CurveCase> {};

TEST_P(BridgeCurveTrip, ComesBackAsTheSameCurve) {
  const CurveCase& c = GetParam();
  const auto curve = c.make();
  const bridge::GeometryTrip t = bridge::CurveThroughOcct(*curve, c.t);
  ASSERT_TRUE(t.status.ok()) << t.status.message;
  EXPECT_EQ(t.cls, c.back);
  EXPECT_LT(t.point_error, 1e-9);
  EXPECT_LT(t.normal_error, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Records, BridgeCurveTrip,
    ::testing::Values(
        CurveCase{"line",
                  [] {
                    return std::make_shared<geom::Line>(geom::LineData{{1, 2, 3}, geom::Normalized({1, -1, 2})});
                  },
                  {-5, 5},
                  PK_CLASS_line},
        CurveCase{"circle",
                  [] {
                    // The normal is tilted in the yz plane, so +x remains perpendicular to it and
                    // can serve as the reference direction.
                    return std::make_shared<geom::Circle>(
                        geom::CircleData{{0, 0, 1}, geom::Normalized({0, 1, 1}), {1, 0, 0}, 2});
                  },
                  {0, 2 * kPi},
                  PK_CLASS_circle},
        CurveCase{"ellipse",
                  [] {
                    return std::make_shared<geom::Ellipse>(geom::EllipseData{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 3, 1});
                  },
                  {0, 2 * kPi},
                  PK_CLASS_ellipse},
        CurveCase{"rational_bcurve",
                  [] {
                    // The quarter circle from (1, 0, 0) to (0, 1, 0), with the weighted middle
                    // vertex standing for (1, 1, 0).
                    return Spline(2, {1, 0, 0, 1, kW, kW, 0, kW, 0, 1, 0, 1}, true, {0, 1}, {3, 3});
                  },
                  {0, 1},
                  PK_CLASS_bcurve},
        CurveCase{"trimmed_circle",
                  [] {
                    // The end points are computed from the same angles as the trimming parameters,
                    // 0.5 and 2, so the two descriptions of the range agree. The record comes back
                    // as a plain circle: the trim is not kept as a class of its own, and the
                    // points are compared over the trimmed interval.
                    auto basis = std::make_shared<geom::Circle>(geom::CircleData{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1});
                    return std::make_shared<geom::TrimmedCurve>(geom::TrimmedCurveData{
                        basis, {std::cos(0.5), std::sin(0.5), 0}, {std::cos(2.0), std::sin(2.0), 0}, 0.5, 2.0});
                  },
                  {0.5, 2.0},
                  PK_CLASS_circle}),
    [](const ::testing::TestParamInfo<CurveCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kivu::pk
