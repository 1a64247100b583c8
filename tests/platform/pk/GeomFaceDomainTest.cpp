// Which side of a face's boundary a parameter point lies on, for points on the parameter lines
// through the boundary's vertices: where the boundary turns back in u (a loop's leftmost and
// rightmost points, which the grids of the box and extreme searches always meet, since those
// vertices bound the face's parameter box), and where it runs on across the line. And the box of a
// flat face against its domain's boundary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "OcctFixtures.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/store/Builder.h"
#include "pk/store/Store.h"

namespace kivu::pk::geom {
namespace {

// The domain of a face on the plane z = 0 (u along x, v along y) bounded by the loops, each given
// by its corners in order and closed back to its first.
FaceDomain PlaneDomain(const std::vector<std::vector<Vec2>>& loops) {
  FaceDomain d;
  d.surface = std::make_shared<Plane>(PlaneData{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
  d.has_boundary = true;
  for (const auto& corners : loops) {
    std::vector<Vec2> loop = corners;
    loop.push_back(corners.front());
    d.loops.push_back(loop);
    d.winding.push_back(false);
  }
  d.ubox = Interval{-2, 2};
  d.vbox = Interval{-2, 2};
  return d;
}

TEST(FaceDomain, PointsOnTheLinesThroughTheBoundarysVerticesLieOnTheirTrueSide) {
  // Anticlockwise: the face inside. Clockwise: a hole.
  const std::vector<Vec2> diamond{{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  const std::vector<Vec2> square{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
  const std::vector<Vec2> hole{{0, -0.5}, {-0.5, 0}, {0, 0.5}, {0.5, 0}};
  // A loop whose leftmost and rightmost points are corners of a polygon standing for a circle,
  // run from its rightmost point as a closed curve's polyline is.
  std::vector<Vec2> circle;
  for (int k = 0; k < 24; ++k) circle.push_back({1.5 * std::cos(k * M_PI / 12), 1.5 * std::sin(k * M_PI / 12)});
  // A rectangle whose right side leans by an ulp, its corners' u a rounding apart.
  const double right = 1.5, leaning = std::nextafter(right, 2.0);
  const std::vector<Vec2> leaningSide{{-1.5, -1}, {leaning, -1}, {right, 1}, {-1.5, 1}};
  std::vector<Vec2> circleHole(circle.rbegin(), circle.rend());
  for (Vec2& p : circleHole) p = {p.u / 3, p.v / 3};
  struct Case {
    const char* name;
    std::vector<std::vector<Vec2>> loops;
    Vec2 point;
    bool inside;
  } cases[] = {
      {"below the diamond's rightmost corner", {diamond}, {1, -0.5}, false},
      {"above the diamond's rightmost corner", {diamond}, {1, 0.5}, false},
      {"below the diamond's leftmost corner", {diamond}, {-1, -0.5}, false},
      {"above the diamond's leftmost corner", {diamond}, {-1, 0.5}, false},
      {"inside, on the line through the diamond's top and bottom", {diamond}, {0, 0.5}, true},
      {"below the diamond, on that line", {diamond}, {0, -1.5}, false},
      {"beside the hole's rightmost corner, below", {square, hole}, {0.5, -0.25}, true},
      {"beside the hole's rightmost corner, above", {square, hole}, {0.5, 0.25}, true},
      {"beside the hole's leftmost corner, below", {square, hole}, {-0.5, -0.25}, true},
      {"beside the hole's leftmost corner, above", {square, hole}, {-0.5, 0.25}, true},
      {"in the hole, on the line through its top and bottom", {square, hole}, {0, 0.25}, false},
      {"below the circle's rightmost point", {circle}, {1.5, -1}, false},
      {"above the circle's rightmost point", {circle}, {1.5, 1}, false},
      {"below the circle's leftmost point", {circle}, {-1.5, -1}, false},
      {"above the circle's leftmost point", {circle}, {-1.5, 1}, false},
      {"in the ring, beside the round hole's rightmost point", {circle, circleHole}, {0.5, -0.3}, true},
      {"in the ring, beside the round hole's leftmost point", {circle, circleHole}, {-0.5, 0.3}, true},
      {"in the round hole", {circle, circleHole}, {0.25, 0}, false},
      {"above a side leaning by an ulp, on the line through its top", {leaningSide}, {right, 1.5}, false},
      {"below a side leaning by an ulp, on the line through its top", {leaningSide}, {right, -1.5}, false},
      {"inside, on the line through the top of a side leaning by an ulp", {leaningSide}, {right, 0.5}, true},
      {"above a side leaning by an ulp, on the line through its foot", {leaningSide}, {leaning, 1.5}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FaceDomain d = PlaneDomain(c.loops);
    EXPECT_EQ(DomainContains(d, c.point), c.inside);
    EXPECT_EQ(DomainColumn(d, c.point.u).Contains(c.point.v), c.inside);
  }
}

// The domain of a band of a surface of revolution bounded by two whole circles, at heights 0 and h
// along the axis, as the face's domain maps them: each circle a polygon of 32 pieces from its start
// at the turning angle `start` round to its closing point a whole turn on, the lower circle running
// with the turning angle and the upper against it (the face between them on its natural side), or
// both reversed with the face used against its natural side. On the cylinder the turning angle is u
// and the height v; on the spun line v and u, with no loop winding round u.
FaceDomain BandDomain(bool spun, double start, double h, bool reversed) {
  FaceDomain d;
  if (spun) {
    SpunSurfaceData spin;
    spin.profile = std::make_shared<Line>(LineData{{2, 0, 0}, {0, 0, 1}});
    spin.base = {0, 0, 0};
    spin.axis = {0, 0, 1};
    d.surface = std::make_shared<SpunSurface>(spin);
  } else {
    d.surface = std::make_shared<Cylinder>(CylinderData{{0, 0, 0}, {0, 0, 1}, 2, {1, 0, 0}});
  }
  d.has_boundary = true;
  // The spun surface's natural normal points towards the axis, the cylinder's away from it.
  d.along_natural = spun ? reversed : !reversed;
  d.across_v = spun;
  const double P = 2.0 * M_PI;
  for (const auto& [height, up] : {std::pair{0.0, !reversed}, std::pair{h, reversed}}) {
    std::vector<Vec2> loop;
    for (int k = 0; k < 32; ++k) loop.push_back({start + (up ? k : -k) * (P / 32), height});
    loop.push_back({start + (up ? P : -P), height});
    if (spun)
      for (Vec2& q : loop) q = {q.v, q.u};
    d.loops.push_back(loop);
    d.winding.push_back(!spun);
  }
  d.ubox = spun ? Interval{0, h} : Interval{start, start + P};
  d.vbox = spun ? Interval{start, start + P} : Interval{0, h};
  return d;
}

// A face bounded by two whole circles holds the points between them and none beyond, on every line
// of the turning angle. The lines just short of where the circles start (the seam of a revolve's
// circles, whose start parameterises a hair off the surface's own seam, or anywhere round the turn)
// are where the circles' polygons close, and where a line moved round a whole turn onto either end
// of a polygon rounds onto the end of both.
TEST(FaceDomain, ABandBetweenWholeCirclesHoldsNoPointBeyondThemOnAnyLineOfTheTurn) {
  const double P = 2.0 * M_PI;
  for (bool spun : {false, true})
    for (double start : {1e-16, std::nextafter(1.0, 2.0), M_PI, 5.5, 1e-16 + P, -P + 3e-16})
      for (double h : {0.0018, 1.0, 40.0})
        for (bool reversed : {false, true}) {
          SCOPED_TRACE(std::string(spun ? "spun line" : "cylinder") + ", circles from " + std::to_string(start) +
                       ", height " + std::to_string(h) + (reversed ? ", reversed" : ""));
          const FaceDomain d = BandDomain(spun, start, h, reversed);
          // The turning angles of the lines, taken into the surface's period [0, 2 pi).
          const double a = start - P * std::floor(start / P);
          std::vector<double> turns{a, std::nextafter(a, -1.0), a + 0.3, a - 0.3};
          for (int k = 1; k <= 4; ++k) turns.push_back(a - k * 1e-16);
          for (double& t : turns) t -= P * std::floor(t / P);
          for (double turn : turns)
            for (const auto& [height, inside] : {std::pair{-h, false}, std::pair{-1e-3 * h, false},
                                                 std::pair{0.5 * h, true}, std::pair{1.001 * h, false},
                                                 std::pair{10 * h, false}}) {
              SCOPED_TRACE("at turn " + std::to_string(turn) + ", height " + std::to_string(height));
              const Vec2 uv = spun ? Vec2{height, turn} : Vec2{turn, height};
              EXPECT_EQ(DomainContains(d, uv), inside);
              if (!spun) {
                EXPECT_EQ(DomainColumn(d, uv.u).Contains(uv.v), inside);
              }
            }
        }
}

// A sheet of one face on the plane z = 0 with one loop at the point (1, 2, 0): the fin of an isolated
// vertex, or `fins` fins on edges without a curve from that vertex back to itself.
store::Tag PlaneFaceAtAPoint(int fins) {
  store::Builder b;
  const auto parts = b.SheetBody();
  const store::Tag v = b.Vertex(parts.body, b.Point(parts.body, std::make_shared<Point>(Vec3{1, 2, 0})));
  const store::Tag plane =
      b.Surface(parts.body, PK_CLASS_plane, std::make_shared<Plane>(PlaneData{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}));
  const store::Tag face = b.Face(parts.body, parts.shell, parts.shell, plane, true);
  const store::Tag loop = b.Loop(face);
  if (fins == 0) b.IsolatedFin(loop, v);
  for (int k = 0; k < fins; ++k) b.Fin(loop, b.Edge(parts.body, v, v, 0), true);
  return parts.body;
}

// Every point of a face on a plane lies within the box of its boundary, so such a face's box is its
// loops' box. It has a boundary when a loop of its domain has two points or more; a face whose loops
// give fewer (an isolated vertex, one edge without a curve) is the plane's whole interior. The box is
// asked for before the domain is built, as recognition asks; on the B-surface copies, which take the
// road of every curved face, the flat faces' boxes are their loops' boxes too.
TEST(FaceBox, AFlatFaceWithABoundaryIsBoxedByItsLoopsAndOneWithoutByThePlane) {
  struct Case {
    const char* name;
    std::function<store::Tag()> make;
    bool analytic;
    int unbounded;  // flat faces whose domain has no boundary
  } cases[] = {
      {"plate with a round and a square hole", [] { return occttest::HoledPlate(false); }, true, 0},
      {"plate with a round and a square hole, as B-surfaces", [] { return occttest::HoledPlate(true); }, false, 0},
      {"cylinder's end discs, each bounded by one circle", [] { return occttest::CrossHoledCylinder(false); }, true, 0},
      {"cylinder's end discs, as B-surfaces", [] { return occttest::CrossHoledCylinder(true); }, false, 0},
      {"block with a rounded edge", [] { return occttest::RoundedEdgeBlock(false); }, true, 0},
      {"block with a rounded edge, as B-surfaces", [] { return occttest::RoundedEdgeBlock(true); }, false, 0},
      {"store-made block with a ring-edge hole", [] { return storetest::MakeHoledBlock().body; }, true, 0},
      {"square with an isolated point inside", [] { return storetest::MakeSheetWithPoint().body; }, true, 0},
      {"plane with an isolated point only", [] { return PlaneFaceAtAPoint(0); }, true, 1},
      {"plane with one edge without a curve", [] { return PlaneFaceAtAPoint(1); }, true, 1},
      // Two points, both at the vertex: a boundary, if a degenerate one.
      {"plane with two edges without a curve", [] { return PlaneFaceAtAPoint(2); }, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storetest::FreshSession();
    const store::Session& s = store::TheSession();
    const store::Tag body = c.make();
    const store::Body* b = s.Get<store::Body>(body);
    ASSERT_TRUE(b);
    int flat = 0, unbounded = 0;
    for (store::Tag ft : b->faces) {
      const store::Face* f = s.Get<store::Face>(ft);
      ASSERT_TRUE(f);
      double box[6], loops[6] = {HUGE_VAL, HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
      ASSERT_TRUE(TopolBox(s, ft, box));
      for (store::Tag lt : f->loops) {
        double lb[6];
        ASSERT_TRUE(TopolBox(s, lt, lb));
        for (int k = 0; k < 3; ++k) {
          loops[k] = std::min(loops[k], lb[k]);
          loops[k + 3] = std::max(loops[k + 3], lb[k + 3]);
        }
      }
      // The faces of these bodies that lie flat lie square to an axis.
      bool thin = false;
      for (int k = 0; k < 3; ++k) thin = thin || loops[k + 3] - loops[k] < 1e-6;
      FaceDomain d;
      ASSERT_TRUE(BuildFaceDomain(s, *f, d));
      if (!thin || (c.analytic && d.surface->Kind() != SurfaceKind::Plane)) continue;
      ++flat;
      SCOPED_TRACE("face " + std::to_string(ft));
      if (d.has_boundary) {
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(box[k], loops[k], 1e-9 * (1.0 + std::fabs(loops[k])));
      } else {
        ++unbounded;
        double reach = 0.0;
        for (int k = 0; k < 3; ++k) reach = std::max({reach, loops[k] - box[k], box[k + 3] - loops[k + 3]});
        EXPECT_GT(reach, 1e3);
      }
    }
    EXPECT_GT(flat, 0);
    EXPECT_EQ(unbounded, c.unbounded);
  }
}

}  // namespace
}  // namespace kivu::pk::geom
