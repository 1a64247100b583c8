// The meetings of lines and arcs in a plane's coordinates, which the union of sheets in one plane and
// the split of a plane face both cut their edges by: crossings are handed on, points that only come
// near are doubtful, and a touching within the tolerance is a meeting point or doubtful as the caller
// asks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pk/ops/PlanarSheet2d.h"

namespace kivu::pk::planar_sheet2d_test {
namespace {

using ops::planar_sheet::CircleCircleMeet;
using ops::planar_sheet::Edge2;
using ops::planar_sheet::LineCircleMeet;
using ops::planar_sheet::LinesCross;
using ops::planar_sheet::Norm;
using ops::planar_sheet::P2;

constexpr double kTol = 1e-7;
constexpr double kNear = 4.0 * kTol;
constexpr double kPi = 3.14159265358979323846;

Edge2 Segment(P2 a, P2 b) {
  Edge2 e;
  e.a = a;
  e.b = b;
  e.length = Norm(b - a);
  return e;
}

Edge2 Circle(P2 c, double r) {
  Edge2 e;
  e.arc = e.full = true;
  e.c = c;
  e.r = r;
  e.t0 = 0.0;
  e.sweep = 2.0 * kPi;
  e.a = e.b = c + P2{r, 0.0};
  e.length = r * e.sweep;
  return e;
}

// An anticlockwise arc about c from the angle t0 through `sweep`.
Edge2 Arc(P2 c, double r, double t0, double sweep) {
  Edge2 e;
  e.arc = true;
  e.c = c;
  e.r = r;
  e.t0 = t0;
  e.sweep = sweep;
  e.a = c + P2{std::cos(t0), std::sin(t0)} * r;
  e.b = c + P2{std::cos(t0 + sweep), std::sin(t0 + sweep)} * r;
  e.length = r * sweep;
  return e;
}

struct Meeting {
  std::string name;
  Edge2 x, y;  // a segment and an arc for the line/circle cases, two arcs for the others
  bool touch_meets;
  bool met;                // what the meeting says
  std::vector<P2> points;  // the points handed on, in order
};

// Each case met by `meet`, which is handed the case and the contact to call: every point handed on is
// taken as lying on both edges.
template <class Meet>
void ExpectMeetings(const std::vector<Meeting>& cases, Meet meet) {
  for (const Meeting& m : cases) {
    std::vector<P2> points;
    const bool met = meet(m, [&](P2 p) {
      points.push_back(p);
      return true;
    });
    EXPECT_EQ(met, m.met) << m.name;
    ASSERT_EQ(points.size(), m.points.size()) << m.name;
    for (size_t k = 0; k < points.size(); ++k)
      EXPECT_LT(Norm(points[k] - m.points[k]), 1e-12) << m.name << " point " << k;
  }
}

TEST(PlanarSheet2d, LineCircleMeetings) {
  const Edge2 unit = Circle({0.0, 0.0}, 1.0);
  const double off = 2.0 * kTol;  // beyond the tolerance, inside the doubtful band
  const std::vector<Meeting> cases = {
      {"crossing", Segment({-2.0, 0.0}, {2.0, 0.0}), unit, false, true, {{1.0, 0.0}, {-1.0, 0.0}}},
      {"crossing, union", Segment({-2.0, 0.0}, {2.0, 0.0}), unit, true, true, {{1.0, 0.0}, {-1.0, 0.0}}},
      {"touching", Segment({-2.0, 1.0}, {2.0, 1.0}), unit, true, true, {{0.0, 1.0}}},
      {"touching, split", Segment({-2.0, 1.0}, {2.0, 1.0}), unit, false, false, {}},
      {"nearly touching", Segment({-2.0, 1.0 + off}, {2.0, 1.0 + off}), unit, true, false, {}},
      {"nearly touching, split", Segment({-2.0, 1.0 + off}, {2.0, 1.0 + off}), unit, false, false, {}},
      // The touching point lies on the circle but far off the segment.
      {"nearly touching the carrier", Segment({5.0, 1.0 + off}, {6.0, 1.0 + off}), unit, true, true, {}},
      // ... and on the segment but far off the arc, which runs in the lower half.
      {"nearly touching the circle", Segment({-2.0, 1.0 + off}, {2.0, 1.0 + off}),
       Arc({0.0, 0.0}, 1.0, kPi, 0.5 * kPi), false, true, {}},
      {"apart", Segment({-2.0, 1.5}, {2.0, 1.5}), unit, true, true, {}},
  };
  ExpectMeetings(cases, [](const Meeting& m, auto&& contact) {
    return LineCircleMeet(m.x, m.y, kTol, kNear, m.touch_meets, contact);
  });
  // A point handed on that does not surely lie on both edges makes the meeting doubtful at once.
  int handed = 0;
  EXPECT_FALSE(LineCircleMeet(Segment({-2.0, 0.0}, {2.0, 0.0}), unit, kTol, kNear, true, [&](P2) {
    ++handed;
    return false;
  }));
  EXPECT_EQ(handed, 1);
}

TEST(PlanarSheet2d, CircleCircleMeetings) {
  const Edge2 unit = Circle({0.0, 0.0}, 1.0);
  const double h = std::sqrt(1.0 - 0.75 * 0.75);
  const std::vector<Meeting> cases = {
      {"crossing", unit, Circle({1.5, 0.0}, 1.0), false, true, {{0.75, h}, {0.75, -h}}},
      {"touching outside", unit, Circle({2.0, 0.0}, 1.0), true, true, {{1.0, 0.0}}},
      {"touching outside, split", unit, Circle({2.0, 0.0}, 1.0), false, false, {}},
      {"touching inside", unit, Circle({0.5, 0.0}, 0.5), true, true, {{1.0, 0.0}}},
      {"touching inside, split", unit, Circle({0.5, 0.0}, 0.5), false, false, {}},
      {"touching inside, the larger second", Circle({0.5, 0.0}, 0.5), unit, true, true, {{1.0, 0.0}}},
      {"nearly touching", unit, Circle({2.0 + 2.0 * kTol, 0.0}, 1.0), true, false, {}},
      // The touching point lies on the circles but far off the arc, which runs in the left half.
      {"nearly touching the circle", Arc({0.0, 0.0}, 1.0, 0.5 * kPi, kPi), Circle({2.0 + 2.0 * kTol, 0.0}, 1.0),
       true, true, {}},
      {"one circle", unit, Circle({0.0, 0.0}, 1.0), true, true, {}},
      {"nearly one circle", unit, Circle({2.0 * kTol, 0.0}, 1.0 + kTol), true, false, {}},
      {"apart", unit, Circle({3.0, 0.0}, 1.0), true, true, {}},
      {"one inside the other", unit, Circle({0.1, 0.0}, 0.5), true, true, {}},
  };
  ExpectMeetings(cases, [](const Meeting& m, auto&& contact) {
    return CircleCircleMeet(m.x, m.y, kTol, kNear, m.touch_meets, contact);
  });
}

TEST(PlanarSheet2d, LinesCross) {
  P2 x{7.0, 7.0};
  EXPECT_TRUE(LinesCross(Segment({0.0, 0.0}, {2.0, 2.0}), Segment({0.0, 2.0}, {2.0, 0.0}), x));
  EXPECT_LT(Norm(x - P2{1.0, 1.0}), 1e-15);
  // The carriers cross beyond the segments' ends: still their crossing.
  EXPECT_TRUE(LinesCross(Segment({0.0, 0.0}, {1.0, 0.0}), Segment({3.0, -1.0}, {3.0, 1.0}), x));
  EXPECT_LT(Norm(x - P2{3.0, 0.0}), 1e-15);
  x = {7.0, 7.0};
  EXPECT_FALSE(LinesCross(Segment({0.0, 0.0}, {1.0, 0.0}), Segment({0.0, 1e-3}, {-1.0, 1e-3}), x));
  EXPECT_EQ(x.x, 7.0);
}

}  // namespace
}  // namespace kivu::pk::planar_sheet2d_test
