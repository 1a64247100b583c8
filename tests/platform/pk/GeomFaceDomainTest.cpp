// Which side of a face's boundary a parameter point lies on, for points on the parameter lines
// through the boundary's vertices: where the boundary turns back in u (a loop's leftmost and
// rightmost points, which the grids of the box and extreme searches always meet, since those
// vertices bound the face's parameter box), and where it runs on across the line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pk/geometry/Surface.h"
#include "pk/geometry/TopolGeom.h"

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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FaceDomain d = PlaneDomain(c.loops);
    EXPECT_EQ(DomainContains(d, c.point), c.inside);
    EXPECT_EQ(DomainColumn(d, c.point.u).Contains(c.point.v), c.inside);
  }
}

}  // namespace
}  // namespace kivu::pk::geom
