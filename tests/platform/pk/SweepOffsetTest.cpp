// Thickening of sheets and offsets of bodies: volumes and areas as the distances give them, the sheet's
// face kept on a one-sided thickening, failures with codes and the body unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "BridgeTestSupport.h"
#include "StoreFixtures.h"
#include "SweepFixtures.h"
#include "pk/geometry/Curve.h"
#include "pk/ops/OpsCommon.h"

namespace kivu::pk {
namespace {

using namespace sweeptest;

TEST(SweepOffset, SheetsThickenToEitherOrBothSides) {
  // The front distance goes along the face normal and the back distance against it. With 1 and 2
  // the 4 x 3 square fills z from -2 to 1, a volume of 12 * 3 = 36.
  struct Case {
    double front, back;
    double z_low, z_high;  // the solid's extent; the square faces up (+z)
  };
  for (const Case& c : {Case{0, 2, -2, 0}, Case{1.5, 0, 0, 1.5}, Case{1, 2, -2, 1}}) {
    storetest::FreshSession();
    const Tag sheet = PolygonSheet({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}});
    const Tag face = Faces(sheet)[0];
    Name(face, "sheet");
    PK_BODY_thicken_o_t o;
    PK_BODY_thicken_o_m(o);
    PK_BODY_thicken_r_t r{};
    ASSERT_EQ(PK_BODY_thicken_3(sheet, c.front, c.back, 1e-5, &o, &r), PK_ERROR_no_errors) << c.front << " " << c.back;
    PK_MEMORY_free(r.faces);
    EXPECT_EQ(store::TheSession().Get<store::Body>(sheet)->body_type, store::BodyType::Solid);
    EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), sheet), "");
    EXPECT_NEAR(Amount(sheet), 12.0 * (c.front + c.back), 1e-6);
    PK_BOX_t box;
    ASSERT_EQ(PK_TOPOL_find_box(sheet, &box), PK_ERROR_no_errors);
    EXPECT_NEAR(box.coord[2], c.z_low, 1e-6);
    EXPECT_NEAR(box.coord[5], c.z_high, 1e-6);
    // A one-sided thickening leaves one side of the solid where the sheet was, so the old face
    // must survive there under its tag and name. With both distances set, neither side stays in
    // place and nothing is asked of the old face.
    if (c.front == 0 || c.back == 0) {
      EXPECT_EQ(NameOf(face), "sheet");
    }
  }
}

TEST(SweepOffset, OldStyleOffsetMovesTheSheetAndRefusesWhatItCannotDo) {
  storetest::FreshSession();
  const Tag sheet = PolygonSheet({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}});
  // OFFABY takes every argument by address, so even the constants need variables. ifail starts at
  // -1 so that a call which never wrote it could not pass for success.
  const int zero = 0, one = 1;
  const double d = 0.5, tol = 1e-8;
  int state = 0, ifail = -1;
  OFFABY(&sheet, &d, &zero, &zero, &zero, &zero, &tol, &zero, &zero, &state, &ifail);
  ASSERT_EQ(ifail, 0);
  EXPECT_EQ(state, KI_offset_state_ok_c);
  PK_BOX_t box;
  ASSERT_EQ(PK_TOPOL_find_box(sheet, &box), PK_ERROR_no_errors);
  EXPECT_NEAR(box.coord[2], 0.5, 1e-6);
  EXPECT_NEAR(Amount(sheet), 12.0, 1e-6);

  // Taken after the offset that worked: the refusals below must leave the sheet at z = 0.5, not at
  // its first position.
  const auto before = Snapshot(sheet);
  OFFABY(&sheet, &d, &one, &zero, &zero, &zero, &tol, &zero, &zero, &state, &ifail);
  EXPECT_EQ(ifail, PK_ERROR_unsupported_operation);
  // A face in place of the body: ifail carries the same PK error codes as the newer calls return.
  const int face = Faces(sheet)[0];
  OFFABY(&face, &d, &zero, &zero, &zero, &zero, &tol, &zero, &zero, &state, &ifail);
  EXPECT_EQ(ifail, PK_ERROR_wrong_entity);
  PK_BODY_thicken_r_t r{};
  // Both pairs add up to no thickness at all, 0 + 0 and -1 + 1, and are refused as values before
  // the body matters.
  EXPECT_EQ(PK_BODY_thicken_3(sheet, 0, 0, 1e-5, nullptr, &r), PK_ERROR_bad_value);
  EXPECT_EQ(PK_BODY_thicken_3(sheet, -1, 1, 1e-5, nullptr, &r), PK_ERROR_bad_value);
  const Tag block = Block(1, 1, 1);
  EXPECT_EQ(PK_BODY_thicken_3(block, 1, 0, 1e-5, nullptr, &r), PK_ERROR_unsupported_operation);
  EXPECT_EQ(SameAs(sheet, before), "");
}

}  // namespace
}  // namespace kivu::pk

namespace kivu::pk {
namespace {

// A B-surface over [0, 2] x [0, 1] (x, y), gently curved in x.
PK_SURF_t Patch() {
  // Two splines along x, at y = 0 and y = 1, each rising to z = 0.2 at x = 1, are lofted into one
  // surface. It is straight in y, so (1, y, 0.2) lies on the patch for y from 0 to 1 and on its
  // straight continuation beyond. The checks are EXPECT because gtest's ASSERT macros cannot be
  // used in a function that returns a value.
  PK_BCURVE_t rows[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    const double y = k;
    const PK_VECTOR_t pts[3] = {{{0, y, 0}}, {{1, y, 0.2}}, {{2, y, 0}}};
    EXPECT_EQ(PK_BCURVE_create_spline(3, pts, nullptr, &rows[k], nullptr), PK_ERROR_no_errors);
  }
  PK_BSURF_t surf = 0;
  EXPECT_EQ(PK_BCURVE_make_bsurf_lofted(2, rows, nullptr, &surf), PK_ERROR_no_errors);
  return surf;
}

// How far the point is from the surface.
double Off(PK_SURF_t surf, const PK_VECTOR_t& p) {
  // The point is turned into surface parameters and these are evaluated back to a point; the gap
  // between the two is the result. It is near zero only when the surface really reaches the point.
  // For (1, 1.5, 0.2) the nearest point of the unextended patch is (1, 1, 0.2), 0.5 away.
  PK_UV_t uv;
  PK_VECTOR_t q;
  EXPECT_EQ(PK_SURF_parameterise_vector(surf, p, &uv), PK_ERROR_no_errors);
  EXPECT_EQ(PK_SURF_eval(surf, uv, 0, 0, PK_LOGICAL_false, &q), PK_ERROR_no_errors);
  return std::hypot(q.coord[0] - p.coord[0], q.coord[1] - p.coord[1], q.coord[2] - p.coord[2]);
}

TEST(SweepOffset, SurfacesExtendToTheBoxOrByTheDistance) {
  for (int kind : {PK_extend_kind_box_c, PK_extend_kind_distance_c}) {
    storetest::FreshSession();
    const PK_SURF_t surf = Patch();
    // Beyond the patch along its own rows, one unit past y = 1: the extended surface reaches there.
    const PK_VECTOR_t beyond{{1, 1.5, 0.2}};
    EXPECT_GT(Off(surf, beyond), 0.1);
    PK_SURF_extend_o_t o;
    PK_SURF_extend_o_m(o);
    o.extension_kind = kind;
    // Box and distances are both filled in for either kind, so only extension_kind differs between
    // the two rounds. Each reaches past y = 1.5: the box ends at y = 2, and a distance of 1
    // carries the edge at y = 1 to 2.
    o.extension_box = {{-1, -1, -1, 3, 2, 1}};
    for (double& d : o.extension_distance) d = 1.0;
    PK_local_status_t st = 0;
    ASSERT_EQ(PK_SURF_extend(surf, &o, &st), PK_ERROR_no_errors);
    EXPECT_EQ(st, PK_local_status_ok_c);
    EXPECT_LT(Off(surf, beyond), 1e-6) << kind;
    // The old patch is still part of it.
    EXPECT_LT(Off(surf, {{1, 0.5, 0.2}}), 1e-6);
  }
  storetest::FreshSession();
  const PK_SURF_t surf = Patch();
  PK_SURF_extend_o_t o;
  PK_SURF_extend_o_m(o);
  o.extension_kind = PK_extend_kind_distance_c;
  // One negative distance among the four directions is enough to have the options refused.
  o.extension_distance[2] = -1;
  EXPECT_EQ(PK_SURF_extend(surf, &o, nullptr), PK_ERROR_bad_option_data);
  o.extension_kind = 1;
  EXPECT_EQ(PK_SURF_extend(surf, &o, nullptr), PK_ERROR_bad_option_data);
  // A plane reaches everywhere already: nothing to do.
  const Tag block = Block(1, 1, 1);
  // The kind and the distance spoiled above are made valid again, so the plane is tried with a
  // proper request.
  o.extension_kind = PK_extend_kind_distance_c;
  o.extension_distance[2] = 1;
  const Tag plane = store::TheSession().Get<store::Face>(Faces(block)[0])->surface;
  const auto rec = store::TheSession().Get<store::SurfaceEnt>(plane)->geom;
  EXPECT_EQ(PK_SURF_extend(plane, &o, nullptr), PK_ERROR_no_errors);
  EXPECT_EQ(store::TheSession().Get<store::SurfaceEnt>(plane)->geom, rec);
}

// The edges of a polygon sheet as a wire body (copies, running round the polygon).
Tag PolygonWire(const std::vector<Vec3>& corners) {
  // The sheet is only a means to get connected edges. The wire is made from copies of them, after
  // which the sheet is deleted and the wire is the only body left from this call.
  const Tag sheet = PolygonSheet(corners);
  const TagList edges = store::TheSession().Get<store::Body>(sheet)->edges;
  PK_BODY_t wire = 0;
  EXPECT_EQ(PK_EDGE_make_wire_body((int)edges.size(), edges.data(), nullptr, &wire, nullptr), PK_ERROR_no_errors);
  store::DeletePart(store::TheSession(), sheet);
  return wire;
}

TEST(SweepOffset, PlanarWiresOffsetTowardsTheSideAsked) {
  // Moving the 4 x 4 square inwards by 1 leaves a 2 x 2 square of length 8 whose box starts at x =
  // 1. Moving it outwards by 1 keeps four sides of 4 and rounds each corner with a quarter circle
  // of radius 1, so the length is 16 + 2 pi and the box starts at x = -1.
  struct Case {
    double distance;
    double length;  // of the offset wire
    double low_x;   // the offset's box
  };
  // The square runs anticlockwise about +z: left of its first edge (along +x) is inside.
  for (const Case& c : {Case{1.0, 8.0, 1.0}, Case{-1.0, 16.0 + 2 * M_PI, -1.0}}) {
    storetest::FreshSession();
    const Tag wire = PolygonWire({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    const auto before = Snapshot(wire);
    PK_BODY_offset_planar_wire_o_t o;
    PK_BODY_offset_planar_wire_o_m(o);
    PK_TOPOL_track_r_t track{};
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    ASSERT_EQ(PK_BODY_offset_planar_wire(wire, c.distance, {{0, 0, 1}}, 0, &o, &track, &n, &bodies), PK_ERROR_no_errors);
    const TagList made = storetest::Take(n, bodies);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NEAR(Amount(made[0]), c.length, 1e-6) << c.distance;
    PK_BOX_t box;
    ASSERT_EQ(PK_TOPOL_find_box(made[0], &box), PK_ERROR_no_errors);
    EXPECT_NEAR(box.coord[0], c.low_x, 1e-6);
    EXPECT_EQ(SameAs(wire, before), "");  // the wire itself is not changed
  }
  storetest::FreshSession();
  const Tag wire = PolygonWire({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
  int n = 0;
  PK_BODY_t* bodies = nullptr;
  EXPECT_EQ(PK_BODY_offset_planar_wire(wire, 0.0, {{0, 0, 1}}, 0, nullptr, nullptr, &n, &bodies), PK_ERROR_bad_value);
  EXPECT_EQ(PK_BODY_offset_planar_wire(wire, 3.0, {{0, 0, 1}}, 0, nullptr, nullptr, &n, &bodies),
            PK_ERROR_operation_failed);  // the square has no room inside for that
  // A solid counts as the wrong entity here, whereas PK_BODY_thicken_3 answers
  // unsupported_operation for one.
  const Tag block = Block(1, 1, 1);
  EXPECT_EQ(PK_BODY_offset_planar_wire(block, 1.0, {{0, 0, 1}}, 0, nullptr, nullptr, &n, &bodies), PK_ERROR_wrong_entity);
}

}  // namespace
}  // namespace kivu::pk

namespace kivu::pk {
namespace {

// Sweeping and lofting must arrive at the same block: a 4 x 4 square carried over a height of 5
// has a volume of 80 either way.
TEST(SweepOffset, ProfilesSweptAlongPathsAndLoftedThroughEachOther) {
  storetest::FreshSession();
  // Each call makes a new wire, so no two operations share a section except where the same tag is
  // passed on purpose.
  auto square = [](double z) {
    return PolygonWire({{-2, -2, z}, {2, -2, z}, {2, 2, z}, {-2, 2, z}});
  };
  const Tag profile = square(0);
  // The path: a straight wire up the z axis.
  PK_LINE_sf_t lsf;
  lsf.basis_set.location = {{0, 0, 0}};
  lsf.basis_set.axis = {{0, 0, 1}};
  PK_LINE_t line = 0;
  ASSERT_EQ(PK_LINE_create(&lsf, &line), PK_ERROR_no_errors);
  PK_BODY_t path = 0;
  // The interval is in the line's own parameter, which measures length from its location, so the
  // path runs from z = 0 to z = 5.
  ASSERT_EQ(PK_CURVE_make_wire_body(line, {{0, 5}}, &path), PK_ERROR_no_errors);
  PK_BODY_make_swept_body_o_t so;
  PK_BODY_make_swept_body_o_m(so);
  so.fit = PK_sweep_alternative_c;
  PK_BODY_made_r_t r{};
  ASSERT_EQ(PK_BODY_make_swept_body(profile, path, 0, &so, &r), PK_ERROR_no_errors);
  EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), r.body), "");
  EXPECT_NEAR(Amount(r.body), 80.0, 1e-6);

  const PK_BODY_t sections[2] = {square(0), square(5)};
  PK_BODY_make_lofted_body_o_t lo;
  PK_BODY_make_lofted_body_o_m(lo);
  ASSERT_EQ(PK_BODY_make_lofted_body(2, sections, nullptr, &lo, &r), PK_ERROR_no_errors);
  EXPECT_EQ(store::TheSession().Get<store::Body>(r.body)->body_type, store::BodyType::Solid);
  EXPECT_NEAR(Amount(r.body), 80.0, 1e-6);

  lo.periodic = PK_PARAM_periodic_yes_c;
  EXPECT_EQ(PK_BODY_make_lofted_body(2, sections, nullptr, &lo, &r), PK_ERROR_unsupported_operation);
  // Initialising the options again drops the periodic setting; otherwise the refusals below could
  // come from it instead of from their sections.
  PK_BODY_make_lofted_body_o_m(lo);
  // A closed square and an open straight path do not make sections that can be lofted together.
  const PK_BODY_t mixed[2] = {square(0), path};
  EXPECT_EQ(PK_BODY_make_lofted_body(2, mixed, nullptr, &lo, &r), PK_ERROR_bad_value);
  EXPECT_EQ(PK_BODY_make_lofted_body(1, sections, nullptr, &lo, &r), PK_ERROR_bad_value);
  EXPECT_EQ(PK_BODY_make_swept_body(profile, Block(1, 1, 1), 0, &so, &r), PK_ERROR_wrong_entity);
}

// A B-curve extended at both ends: the old part stays as it was, parameters and all; each end runs on
// straight along its tangent, at the curve's speed there, for the length asked.
TEST(SweepOffset, BCurveExtendsStraightOnAlongItsTangents) {
  storetest::FreshSession();
  PK_CIRCLE_sf_t cf;
  cf.basis_set.location = {{0, 0, 0}};
  cf.basis_set.axis = {{0, 0, 1}};
  cf.basis_set.ref_direction = {{1, 0, 0}};
  cf.radius = 2;
  PK_CIRCLE_t circle = 0;
  ASSERT_EQ(PK_CIRCLE_create(&cf, &circle), PK_ERROR_no_errors);
  // A quarter of the circle of radius 2, turned into a B-curve. Each call gives a new curve,
  // because extending changes the curve in place.
  auto arc = [&]() {
    PK_BCURVE_t bc = 0;
    EXPECT_EQ(PK_CURVE_make_bcurve(circle, PK_INTERVAL_t{{0.0, M_PI / 2}}, PK_LOGICAL_false, PK_LOGICAL_false, 0.0,
                                   &bc, nullptr),
              PK_ERROR_no_errors);
    return bc;
  };
  auto cubic = []() {
    // Four knots at each end make 4 + 4 = 8, as degree 3 with 4 vertices requires (4 + 3 + 1). The
    // range is 0 to 2 rather than 0 to 1, so the start derivative is 3 / 2 * (1, 2, 0) = (1.5, 3,
    // 0), a speed of about 3.35. A length mistaken for a parameter step would therefore show.
    geom::NurbsCurveData n;
    n.degree = 3;
    n.n_vertices = 4;
    n.vertices = {0, 0, 0, 1, 2, 0, 3, 2, 1, 4, 0, 0};
    n.n_knots = 2;
    n.knot_mult = {4, 4};
    n.knots = {0.0, 2.0};
    return ops::NewOrphanCurve(std::make_shared<geom::BCurve>(n));
  };
  struct Case {
    const char* name;
    std::function<PK_BCURVE_t()> make;
  };
  const Case cases[] = {{"exact rational arc", arc}, {"cubic Bezier", cubic}};
  // Fills out[0] with the position and out[1] to out[n] with the derivatives, so the caller's
  // array needs n + 1 entries. A failed ASSERT leaves only this lambda, not the test.
  auto at = [](PK_CURVE_t c, double t, int n, PK_VECTOR_t* out) {
    ASSERT_EQ(PK_CURVE_eval(c, t, n, out), PK_ERROR_no_errors);
  };
  auto distance = [](const PK_VECTOR_t& a, const PK_VECTOR_t& b) {
    return std::sqrt(std::pow(a.coord[0] - b.coord[0], 2) + std::pow(a.coord[1] - b.coord[1], 2) +
                     std::pow(a.coord[2] - b.coord[2], 2));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PK_BCURVE_t bc = c.make();
    ASSERT_NE(bc, 0);
    PK_INTERVAL_t old;
    ASSERT_EQ(PK_CURVE_ask_interval(bc, &old), PK_ERROR_no_errors);
    // All of this has to be read before the extension, which alters bc itself. The samples lie at
    // quarters of the old range and are evaluated later at the same parameters, which proves that
    // the old part was not reparameterised. start and end hold a position and a first derivative.
    PK_VECTOR_t before[5], start[2], end[2];
    for (int i = 0; i < 5; ++i) at(bc, old.value[0] + (old.value[1] - old.value[0]) * i / 4, 0, &before[i]);
    at(bc, old.value[0], 1, start);
    at(bc, old.value[1], 1, end);
    PK_BCURVE_extend_o_t o;
    PK_BCURVE_extend_o_m(o);
    // Different lengths at the two ends would reveal a mix-up between them. The shape is set for
    // the start only; the end keeps what the option macro gives it, and both are expected to run
    // on straight.
    o.start.extension = PK_bcurve_extend_end_start_c;
    o.start.shape = PK_bcurve_extend_shape_start_c;
    o.start.value = 0.25;
    o.end.extension = PK_bcurve_extend_end_start_c;
    o.end.value = 0.5;
    int status = 0;
    ASSERT_EQ(PK_BCURVE_extend(bc, &o, &status), PK_ERROR_no_errors);
    EXPECT_EQ(status, PK_bcurve_extend_status_c);
    PK_INTERVAL_t now;
    ASSERT_EQ(PK_CURVE_ask_interval(bc, &now), PK_ERROR_no_errors);
    EXPECT_LT(now.value[0], old.value[0]);
    EXPECT_GT(now.value[1], old.value[1]);
    for (int i = 0; i < 5; ++i) {
      PK_VECTOR_t p;
      at(bc, old.value[0] + (old.value[1] - old.value[0]) * i / 4, 0, &p);
      EXPECT_LT(distance(p, before[i]), 1e-9) << i;
    }
    // The new ends: the old ones moved along the tangents by the lengths asked.
    struct End {
      // `old` points to a position followed by its derivative. `side` is -1 at the start, where
      // the curve grows against its tangent, and 1 at the end.
      double t, length;
      const PK_VECTOR_t* old;
      double side;
    };
    for (const End& e : {End{now.value[0], 0.25, start, -1.0}, End{now.value[1], 0.5, end, 1.0}}) {
      PK_VECTOR_t p;
      at(bc, e.t, 0, &p);
      // Dividing by the speed makes the tangent a unit vector, so that `length` is a true
      // distance. At the cubic's start the derivative (1.5, 3, 0) and length 0.25 put the new end
      // at about (-0.112, -0.224, 0).
      const double speed = std::sqrt(std::pow(e.old[1].coord[0], 2) + std::pow(e.old[1].coord[1], 2) +
                                     std::pow(e.old[1].coord[2], 2));
      PK_VECTOR_t want;
      for (int k = 0; k < 3; ++k) want.coord[k] = e.old[0].coord[k] + e.side * e.length * e.old[1].coord[k] / speed;
      EXPECT_LT(distance(p, want), 1e-9);
    }
    // Position and tangent run on across each old end.
    for (double t : {old.value[0], old.value[1]}) {
      // The two samples are 2e-7 apart in parameter. At the cubic's end speed of about 3.67 the
      // position moves by some 7e-7, just inside the 1e-6 allowed, so a wider step would need a
      // wider tolerance.
      PK_VECTOR_t below[2], above[2];
      at(bc, t - 1e-7, 1, below);
      at(bc, t + 1e-7, 1, above);
      EXPECT_LT(distance(below[0], above[0]), 1e-6);
      EXPECT_LT(distance(below[1], above[1]), 1e-4);
    }
    // Bad requests change nothing.
    PK_BCURVE_extend_o_t bad = o;
    // Each bad request is a copy of the good one with a single field spoiled, so the code returned
    // can only be due to that field.
    bad.end.value = -1;
    EXPECT_EQ(PK_BCURVE_extend(bc, &bad, &status), PK_ERROR_bad_option_data);
    bad = o;
    bad.start.extension = 7;
    EXPECT_EQ(PK_BCURVE_extend(bc, &bad, &status), PK_ERROR_bad_option_data);
    PK_INTERVAL_t after;
    ASSERT_EQ(PK_CURVE_ask_interval(bc, &after), PK_ERROR_no_errors);
    // Compared exactly: a refused request must not have touched the curve, so not even rounding
    // may differ.
    EXPECT_EQ(after.value[0], now.value[0]);
    EXPECT_EQ(after.value[1], now.value[1]);
  }
  EXPECT_EQ(PK_BCURVE_extend(circle, nullptr, nullptr), PK_ERROR_wrong_entity);
  // The curve of an edge stays as the edge needs it.
  const PK_BCURVE_t used = cubic();
  PK_BODY_t wire = 0;
  ASSERT_EQ(PK_CURVE_make_wire_body(used, PK_INTERVAL_t{{0.0, 2.0}}, &wire), PK_ERROR_no_errors);
  const Tag edge = store::TheSession().Get<store::Body>(wire)->edges.at(0);
  // Read from the edge instead of taking `used`, so the check concerns the curve the edge really
  // refers to.
  const Tag edge_curve = store::TheSession().Get<store::Edge>(edge)->curve;
  PK_BCURVE_extend_o_t o;
  PK_BCURVE_extend_o_m(o);
  o.end.extension = PK_bcurve_extend_end_start_c;
  o.end.value = 1.0;
  // The request itself is valid; it is refused because the edge depends on this curve, while the
  // orphan curves above could be extended.
  EXPECT_EQ(PK_BCURVE_extend(edge_curve, &o, nullptr), PK_ERROR_in_use);
}

}  // namespace
}  // namespace kivu::pk
