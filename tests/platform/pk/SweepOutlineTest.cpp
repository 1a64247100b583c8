// Outlines seen along a direction: closed loops of lines in the plane through the given point, outer
// boundaries anticlockwise about the direction and holes clockwise, within the outline's resolution.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "StoreFixtures.h"
#include "SweepFixtures.h"

namespace kivu::pk {
namespace {

using namespace sweeptest;

struct Outline {
  std::map<int, double> signed_area;  // per loop, about the view direction
  std::map<int, int> curves;          // per loop
  double max_offset = 0;              // largest distance of a curve end from the outline's plane
  bool closed = true;                 // each curve starts where the one before it in its loop ends
};

Outline Ask(Tag body, const Vec3& view, const Vec3& point) {
  PK_BODY_make_curves_outline_o_t o;
  PK_BODY_make_curves_outline_o_m(o);
  o.point = {{point.x, point.y, point.z}};
  int n = 0;
  PK_CURVE_t* curves = nullptr;
  PK_INTERVAL_t* ivs = nullptr;
  int* idx = nullptr;
  Outline out;
  EXPECT_EQ(PK_BODY_make_curves_outline(1, &body, nullptr, {{view.x, view.y, view.z}}, &o, &n, &curves, &ivs, &idx),
            PK_ERROR_no_errors);
  const Vec3 d = geom::Normalized(view);
  std::map<int, std::vector<std::pair<Vec3, Vec3>>> loops;
  for (int i = 0; i < n; ++i) {
    PK_VECTOR_t a, b;
    EXPECT_EQ(PK_CURVE_eval(curves[i], ivs[i].value[0], 0, &a), PK_ERROR_no_errors);
    EXPECT_EQ(PK_CURVE_eval(curves[i], ivs[i].value[1], 0, &b), PK_ERROR_no_errors);
    const Vec3 pa{a.coord[0], a.coord[1], a.coord[2]}, pb{b.coord[0], b.coord[1], b.coord[2]};
    loops[idx[i]].push_back({pa, pb});
    out.max_offset = std::max(out.max_offset, std::fabs(geom::Dot(pa - point, d)));
  }
  for (const auto& [k, segs] : loops) {
    double area = 0;
    for (size_t i = 0; i < segs.size(); ++i) {
      area += geom::Dot(geom::Cross(segs[i].first - point, segs[i].second - point), d) / 2;
      if (geom::Distance(segs[i].second, segs[(i + 1) % segs.size()].first) > 1e-9) out.closed = false;
    }
    out.signed_area[k] = area;
    out.curves[k] = (int)segs.size();
  }
  PK_MEMORY_free(curves);
  PK_MEMORY_free(ivs);
  PK_MEMORY_free(idx);
  return out;
}

TEST(SweepOutline, BlockFromAboveIsOneRectangleOfFourLines) {
  storetest::FreshSession();
  const Tag block = Block(10, 20, 5);
  const Outline o = Ask(block, {0, 0, -1}, {0, 0, 7});
  ASSERT_EQ(o.signed_area.size(), 1u);
  EXPECT_TRUE(o.closed);
  EXPECT_EQ(o.curves.at(0), 4);
  EXPECT_NEAR(o.signed_area.at(0), 200.0, 200.0 * 5e-3);
  EXPECT_LT(o.max_offset, 1e-9);
}

TEST(SweepOutline, HoledBlockHasAHoleLoopTurningTheOtherWay) {
  storetest::FreshSession();
  const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);  // 20 x 20 with a hole of radius 2
  const Outline o = Ask(hb.body, {0, 0, 1}, {0, 0, 0});
  ASSERT_EQ(o.signed_area.size(), 2u);
  EXPECT_TRUE(o.closed);
  double outer = 0, hole = 0;
  for (const auto& [k, a] : o.signed_area) (a > 0 ? outer : hole) = a;
  EXPECT_NEAR(outer, 400.0, 2.0);
  EXPECT_NEAR(hole, -M_PI * 4, 0.2);
  // Seen from the side the hole does not show.
  EXPECT_EQ(Ask(hb.body, {1, 0, 0}, {0, 0, 0}).signed_area.size(), 1u);
}

// Seen askew, the hole's wall projects into long thin slanted facets and the block's sides into
// strips: the outer outline still covers the block's projected area, 400 cos t + 100 sin t for a
// tilt t about the y axis, and the hole shows through where its top and bottom rims overlap: two
// ellipses, the circles of radius 2 shortened by cos t and set apart by 5 sin t across the view, so
// cos t times the lens of two circles 5 tan t apart.
TEST(SweepOutline, TiltedHoledBlockCoversItsProjectedAreaAndShowsTheHoleThrough) {
  storetest::FreshSession();
  const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);
  const double r = 2.0;
  for (const double degrees : {0.0, 7.0, 15.0, 25.0, 35.0}) {
    SCOPED_TRACE(degrees);
    const double t = degrees * M_PI / 180.0;
    const Outline o = Ask(hb.body, {std::sin(t), 0, std::cos(t)}, {0, 0, -20});
    ASSERT_EQ(o.signed_area.size(), 2u);
    EXPECT_TRUE(o.closed);
    double outer = 0, hole = 0;
    for (const auto& [k, a] : o.signed_area) (a > 0 ? outer : hole) = a;
    EXPECT_NEAR(outer, 400.0 * std::cos(t) + 100.0 * std::sin(t), 2.0);
    const double s = 5.0 * std::tan(t);
    const double lens = 2 * r * r * std::acos(s / (2 * r)) - s / 2 * std::sqrt(4 * r * r - s * s);
    EXPECT_NEAR(hole, -std::cos(t) * lens, 0.3);
  }
  // Tilted beyond the rims' overlap, the hole is hidden and the outline is one loop.
  EXPECT_EQ(Ask(hb.body, {std::sin(0.8), 0, std::cos(0.8)}, {0, 0, -20}).signed_area.size(), 1u);
}

TEST(SweepOutline, BadInputGivesCodes) {
  storetest::FreshSession();
  const Tag block = Block(1, 1, 1);
  int n = 0;
  PK_CURVE_t* c = nullptr;
  PK_INTERVAL_t* iv = nullptr;
  int* idx = nullptr;
  PK_BODY_make_curves_outline_o_t o;
  PK_BODY_make_curves_outline_o_m(o);
  EXPECT_EQ(PK_BODY_make_curves_outline(1, &block, nullptr, {{0, 0, 0}}, &o, &n, &c, &iv, &idx), PK_ERROR_bad_value);
  const PK_BODY_t face = Faces(block)[0];
  EXPECT_EQ(PK_BODY_make_curves_outline(1, &face, nullptr, {{0, 0, 1}}, &o, &n, &c, &iv, &idx), PK_ERROR_wrong_entity);
  o.want_edges = PK_LOGICAL_true;
  EXPECT_EQ(PK_BODY_make_curves_outline(1, &block, nullptr, {{0, 0, 1}}, &o, &n, &c, &iv, &idx),
            PK_ERROR_unsupported_operation);
  EXPECT_EQ(c, nullptr);
}

}  // namespace
}  // namespace kivu::pk
