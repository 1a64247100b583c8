// Booleans of sheets whose edges and vertices carry loose tolerances: OCCT takes entities within
// their tolerances of one another as one, so its results differ from the amounts of their bodies by
// up to the boundary lengths times those tolerances. Such results are sound and must be believed;
// results that no tolerance explains must still be refused.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <ShapeFix_ShapeTolerance.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <string>

#include "BooleanMeasuresFixture.h"
#include "BridgeTestSupport.h"
#include "OcctFixtures.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/BooleanJudge.h"
#include "pk/ops/ResultBodies.h"

namespace kivu::pk {
namespace {

// The rectangle [x0, x1] x [y0, y1] on z = 0 as a face whose edges and vertices have tolerance `tol`.
TopoDS_Shape LooseRectangle(double x0, double y0, double x1, double y1, double tol) {
  TopoDS_Shape face = BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), x0, x1, y0, y1).Shape();
  ShapeFix_ShapeTolerance().SetTolerance(face, tol);
  return face;
}

double Area(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::SurfaceProperties(shape, props);
  return std::abs(props.Mass());
}

double BodyArea(PK_BODY_t body) {
  bridge::ShapeMap map;
  if (!bridge::BodyToShape(bridgetest::Session(), body, map).ok()) return -1.0;
  return Area(map.shape);
}

// Sheets of sides from 0.1 mm to 10 cm with edges of tolerances from 1e-7 to 2e-5, planar and
// B-surface copies, one edge of the tool placed half a tolerance beside an edge of the target: a
// tool that covers the target but for a strip narrower than its tolerance (subtracted, the target
// goes), a tool that reaches into the target by less than the tolerance (subtracted, the target
// stays as it is), a tool across a gap narrower than the tolerance (united, the gap closes). Each
// result lies within the boundary lengths times the tolerance of the amounts without the strip or
// the gap; the kernel gives it without an error.
TEST(OpsBooleanTolerance, SheetsWithLooseEdgesGiveTheirFuzzyResults) {
  struct Case {
    const char* name;
    int function;
    // The tool's box, in sides of the target [0, 1]^2, and how far its first edge lies beyond the
    // given x, in half tolerances (negative: towards smaller x).
    double x0, y0, x1, y1, shift;
    double expected;  // the result's area, in squared sides, without the strip or the gap
  };
  const Case cases[] = {
      {"tool over all but a strip, subtracted", PK_boolean_subtract_c, 0.0, -1.0, 2.0, 2.0, 1.0, 0.0},
      {"tool over the edge by a strip, subtracted", PK_boolean_subtract_c, 1.0, -1.0, 2.0, 2.0, -1.0, 1.0},
      {"tool across a gap, united", PK_boolean_unite_c, 1.0, 0.0, 2.0, 1.0, 1.0, 2.0},
  };
  for (const bool nurbs : {false, true})
    for (const double side : {1e-4, 1e-3, 1e-2, 1e-1})
      for (const double tol : {1e-7, 2.6e-6, 2e-5})
        for (const Case& c : cases) {
          SCOPED_TRACE(std::string(c.name) + " side " + std::to_string(side) + " tolerance " + std::to_string(tol) +
                       (nurbs ? " on B-surfaces" : ""));
          storetest::FreshSession();
          const double d = 0.5 * tol * c.shift;
          const TopoDS_Shape target = LooseRectangle(0.0, 0.0, side, side, tol);
          const TopoDS_Shape tool = LooseRectangle(c.x0 * side + d, c.y0 * side, c.x1 * side, c.y1 * side, tol);
          PK_BODY_t bodies[2] = {occttest::ShapeIntoStore(target, nurbs), occttest::ShapeIntoStore(tool, nurbs)};
          ASSERT_NE(bodies[0], 0);
          ASSERT_NE(bodies[1], 0);
          PK_BODY_boolean_o_t o;
          PK_BODY_boolean_o_m(o);
          o.function = c.function;
          PK_boolean_r_t r{};
          EXPECT_EQ(PK_BODY_boolean_2(bodies[0], 1, bodies + 1, &o, nullptr, &r), PK_ERROR_no_errors);
          double area = 0.0;
          for (int i = 0; i < r.n_bodies; ++i) area += BodyArea(r.bodies[i]);
          // Four sides each of target, tool and result, at the tolerance.
          EXPECT_NEAR(area, c.expected * side * side, 12.0 * 2.0 * side * tol) << "verdict " << r.result;
          PK_boolean_r_f(&r);
        }
}

// The allowance of a body: a sheet's edge lengths times their tolerances (an edge's or its
// vertices', the larger), a solid's face areas times theirs, only near the region given.
TEST(OpsBooleanTolerance, ToleranceBandFollowsEdgeLengthsAndTolerances) {
  TopoDS_Shape face = LooseRectangle(0.0, 0.0, 2e-3, 1e-3, 1e-5);
  EXPECT_NEAR(ops::ToleranceBand(face, false), 6e-3 * 1e-5, 1e-12);
  // One vertex looser than the rest: its two edges take its tolerance.
  TopExp_Explorer ex(face, TopAbs_VERTEX);
  ShapeFix_ShapeTolerance().SetTolerance(ex.Current(), 4e-5);
  const double loose_corner = ops::ToleranceBand(face, false);
  EXPECT_GT(loose_corner, 6e-3 * 1e-5 + 1e-3 * 3e-5 - 1e-12);
  EXPECT_LT(loose_corner, 6e-3 * 4e-5);
  // Far from the region, nothing of the face counts; across it, the edges it meets.
  Bnd_Box far, across;
  far.Update(1.0, 1.0, -1.0, 2.0, 2.0, 1.0);
  across.Update(1.9e-3, -1.0, -1.0, 3e-3, 1.0, 1.0);
  EXPECT_EQ(ops::ToleranceBand(face, false, &far), 0.0);
  const double near = ops::ToleranceBand(face, false, &across);
  EXPECT_GT(near, 0.0);
  EXPECT_LT(near, loose_corner);
  // A solid: its faces' areas times their tolerances; near one end, only the faces there.
  TopoDS_Shape box = BRepPrimAPI_MakeBox(2e-3, 1e-3, 1e-3).Shape();
  ShapeFix_ShapeTolerance().SetTolerance(box, 1e-5);
  EXPECT_NEAR(ops::ToleranceBand(box, true), 10e-6 * 1e-5, 1e-14);
  Bnd_Box end;
  end.Update(1.99e-3, 0.2e-3, 0.2e-3, 3e-3, 0.8e-3, 0.8e-3);
  EXPECT_NEAR(ops::ToleranceBand(box, true, &end), 1e-6 * 1e-5, 1e-14);
}

// The allowance widens the range checks only by the bodies' tolerances: results off by less than
// it are believed, results that miss by more (a target handed back although the tool reached deep
// into it, a union smaller than one of its bodies, a subtraction that removes more than its tool) are
// refused whatever their tolerances.
TEST(OpsBooleanTolerance, AllowanceBelievesFuzzyResultsAndRefusesWrongOnes) {
  using ops::BooleanKind;
  using ops::BooleanVerdict;
  const auto M = [](auto... a) { return opstest::MeasuresOf(a...); };
  struct Case {
    const char* name;
    ops::BooleanMeasures m;
    BooleanVerdict expected, without_allowance;
  };
  // Amounts near those of knurl and gear flanks: faces of 6.6e-8 and 8.9e-5, allowances of 3e-10
  // and 2e-8.
  const double t = 6.5809e-8, a = 3.452e-10, big = 8.884e-5, big_a = 1.8e-8;
  const Case cases[] = {
      {"swallowed but for a strip within tolerance", M(BooleanKind::Subtract, t, 6.738e-8, 0, true, false, 6.5729e-8, a),
       BooleanVerdict::Empty, BooleanVerdict::Wrong},
      {"union short of its target within tolerance", M(BooleanKind::Unite, t, 1e-8, t - 6e-11, false, false, -1, a),
       BooleanVerdict::Changed, BooleanVerdict::Wrong},
      {"union beyond its bodies within tolerance", M(BooleanKind::Unite, big, 5.7e-9, big + 5.7e-9 + 1.6e-9, false,
                                                      false, -1, big_a),
       BooleanVerdict::Changed, BooleanVerdict::Wrong},
      {"cut unchanged, the tool within tolerance of its edge", M(BooleanKind::Subtract, t, 1e-7, t, false, true, 1e-10, a),
       BooleanVerdict::Unchanged, BooleanVerdict::Wrong},
      {"cut unchanged, the tool deep inside", M(BooleanKind::Subtract, t, 1e-7, t, false, true, 0.3 * t, a),
       BooleanVerdict::Wrong, BooleanVerdict::Wrong},
      {"swallowed, half the target outside the tool", M(BooleanKind::Subtract, t, 1e-7, 0, true, false, 0.5 * t, a),
       BooleanVerdict::Wrong, BooleanVerdict::Wrong},
      {"union smaller than its tool", M(BooleanKind::Unite, big, 2 * big, 1.9 * big, false, false, -1, big_a),
       BooleanVerdict::Wrong, BooleanVerdict::Wrong},
      {"union smaller than its target", M(BooleanKind::Unite, big, 3e-6, 0.99 * big, false, false, -1, big_a),
       BooleanVerdict::Wrong, BooleanVerdict::Wrong},
      {"cut removes more than its tool", M(BooleanKind::Subtract, big, 3e-6, big - 1e-5, false, false, -1, big_a),
       BooleanVerdict::Wrong, BooleanVerdict::Wrong},
      {"allowance below the relative floor", M(BooleanKind::Unite, 10, 4, 10 - 5e-6, false, false, -1, 1e-9),
       BooleanVerdict::Changed, BooleanVerdict::Changed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ops::JudgeBoolean(c.m), c.expected) << c.name;
    ops::BooleanMeasures tight = c.m;
    tight.allowance = 0.0;
    EXPECT_EQ(ops::JudgeBoolean(tight), c.without_allowance) << c.name;
    // With no uncertainty in the amounts, a verdict away from the thresholds is firm.
    ops::BooleanMeasures none;
    none.overlap = none.tools_union = 0.0;
    EXPECT_TRUE(ops::BooleanJudgementFirm(c.m, none, 1e-9 * c.m.target)) << c.name;
  }
  // At the edge of the allowance the verdict is not firm.
  ops::BooleanMeasures edge = M(BooleanKind::Unite, big, 3e-6, big - big_a, false, false, -1, big_a);
  ops::BooleanMeasures err;
  err.target = err.result = err.tools = err.largest_tool = 1e-12;
  EXPECT_FALSE(ops::BooleanJudgementFirm(edge, err, 1e-9 * big));
}

}  // namespace
}  // namespace kivu::pk
