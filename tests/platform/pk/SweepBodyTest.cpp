// Sweeps and spins of sheet and wire bodies: the body changes in place into the swept body, the
// laterals come with the edges they were made from, untouched entities keep their tags and names, a
// roll-back restores the body exactly and bad input gives the kernel's codes with the body unchanged.
#include <gtest/gtest.h>

#include <cmath>

#include "BridgeFixtures.h"
#include "BridgeTestSupport.h"
#include "StoreFixtures.h"
#include "SweepFixtures.h"

namespace kivu::pk {
namespace {

using namespace sweeptest;

struct Laterals {
  TagList faces, bases;
};

Laterals TakeLaterals(int n, PK_TOPOL_t* laterals, PK_TOPOL_t* bases) {
  Laterals l;
  l.faces = storetest::Take(n, laterals);
  l.bases = storetest::Take(n, bases);
  return l;
}

Tag Square() { return PolygonSheet({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}); }

TEST(SweepBody, SheetSweptAlongEitherSideBecomesSolidKeepingItsFaceAndEdges) {
  for (double dz : {5.0, -5.0}) {
    storetest::FreshSession();
    const Tag sheet = Square();
    const Tag face = Faces(sheet)[0];
    Name(face, "base");
    const TagList edges = store::TheSession().Get<store::Body>(sheet)->edges;
    int n = 0;
    PK_TOPOL_t *lat = nullptr, *bas = nullptr;
    PK_local_check_t check = 0;
    ASSERT_EQ(PK_BODY_sweep(sheet, {{0, 0, dz}}, PK_LOGICAL_true, &n, &lat, &bas, &check), PK_ERROR_no_errors);
    const Laterals l = TakeLaterals(n, lat, bas);
    EXPECT_EQ(check, PK_local_check_ok_c);
    const store::Body* b = store::TheSession().Get<store::Body>(sheet);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->body_type, store::BodyType::Solid);
    EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), sheet), "");
    EXPECT_NEAR(Amount(sheet), 60.0, 1e-6) << "dz " << dz;
    EXPECT_EQ(b->faces.size(), 6u);
    EXPECT_EQ(NameOf(face), "base");
    // One lateral per edge of the square, each made from that edge, which is still the body's.
    ASSERT_EQ(l.faces.size(), 4u);
    EXPECT_EQ(l.bases, edges);
    for (Tag f : l.faces) EXPECT_NE(store::TheSession().Get<store::Face>(f), nullptr);
  }
}

TEST(SweepBody, WireSweptBecomesSheetOfOneFacePerEdge) {
  storetest::FreshSession();
  const Tag body = bridgetest::MakeWire();  // a line and a quarter circle
  int n = 0;
  PK_TOPOL_t *lat = nullptr, *bas = nullptr;
  ASSERT_EQ(PK_BODY_sweep(body, {{0, 0, 2}}, PK_LOGICAL_false, &n, &lat, &bas, nullptr), PK_ERROR_no_errors);
  const Laterals l = TakeLaterals(n, lat, bas);
  const store::Body* b = store::TheSession().Get<store::Body>(body);
  EXPECT_EQ(b->body_type, store::BodyType::Sheet);
  EXPECT_EQ(l.faces.size(), 2u);
  EXPECT_EQ(b->faces.size(), 2u);
  EXPECT_NEAR(Amount(body), 2.0 * (1.0 + M_PI / 2.0), 1e-6);
}

TEST(SweepBody, SpinsMakeShaftsAndPartTurns) {
  storetest::FreshSession();
  const Tag shaft = GroovedShaft();
  ASSERT_NE(shaft, 0);
  EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), shaft), "");
  EXPECT_NEAR(Amount(shaft), M_PI * (100 * 35 + 49 * 5), 1e-4);
  // Two end discs, the two outer cylinders either side of the groove, its floor and its two walls.
  EXPECT_EQ(Faces(shaft).size(), 7u);

  // A quarter turn of a square off the axis: a quarter of a square ring.
  storetest::FreshSession();
  const Tag sheet = PolygonSheet({{2, 0, 0}, {4, 0, 0}, {4, 0, 3}, {2, 0, 3}});
  const Tag face = Faces(sheet)[0];
  PK_AXIS1_sf_t axis{{{0, 0, 0}}, {{0, 0, 1}}};
  int n = 0;
  PK_TOPOL_t *lat = nullptr, *bas = nullptr;
  ASSERT_EQ(PK_BODY_spin(sheet, &axis, -M_PI / 2, PK_LOGICAL_true, &n, &lat, &bas, nullptr), PK_ERROR_no_errors);
  const Laterals l = TakeLaterals(n, lat, bas);
  EXPECT_EQ(l.faces.size(), 4u);
  EXPECT_NEAR(Amount(sheet), M_PI / 4 * (16 - 4) * 3, 1e-6);
  EXPECT_NE(store::TheSession().Get<store::Face>(face), nullptr);
  PK_BOX_t box;
  ASSERT_EQ(PK_TOPOL_find_box(sheet, &box), PK_ERROR_no_errors);
  EXPECT_LT(box.coord[1], -3.9);  // turned clockwise about +z: towards -y
}

TEST(SweepBody, RollBackRestoresTheSheetExactly) {
  storetest::FreshSession();
  const Tag sheet = Square();
  Name(Faces(sheet)[0], "base");
  const auto before = Snapshot(sheet);
  PK_PMARK_t mark = 0;
  ASSERT_EQ(PK_PARTITION_make_pmark(store::TheSession().PartitionOf(sheet), &mark), PK_ERROR_no_errors);
  ASSERT_EQ(PK_BODY_sweep(sheet, {{0, 0, 1}}, PK_LOGICAL_true, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
  ASSERT_NE(SameAs(sheet, before), "");
  ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
  EXPECT_EQ(SameAs(sheet, before), "");
}

TEST(SweepBody, BadInputGivesCodesAndLeavesTheBodyUnchanged) {
  storetest::FreshSession();
  const Tag sheet = Square();
  const Tag block = Block(1, 1, 1);
  const auto before = Snapshot(sheet);
  const Tag next = store::TheSession().PeekNextTag();
  PK_AXIS1_sf_t axis{{{0, 0, 0}}, {{0, 0, 1}}};
  PK_AXIS1_sf_t no_axis{{{0, 0, 0}}, {{0, 0, 0}}};
  struct Case {
    const char* what;
    PK_ERROR_code_t got, want;
  };
  const Case cases[] = {
      {"zero path", PK_BODY_sweep(sheet, {{0, 0, 0}}, 0, nullptr, nullptr, nullptr, nullptr), PK_ERROR_bad_value},
      {"not a body", PK_BODY_sweep(Faces(sheet)[0], {{0, 0, 1}}, 0, nullptr, nullptr, nullptr, nullptr),
       PK_ERROR_wrong_entity},
      {"no entity", PK_BODY_sweep(9999, {{0, 0, 1}}, 0, nullptr, nullptr, nullptr, nullptr), PK_ERROR_not_an_entity},
      {"solid", PK_BODY_sweep(block, {{0, 0, 1}}, 0, nullptr, nullptr, nullptr, nullptr),
       PK_ERROR_unsupported_operation},
      {"zero angle", PK_BODY_spin(sheet, &axis, 0.0, 0, nullptr, nullptr, nullptr, nullptr), PK_ERROR_bad_value},
      {"over a turn", PK_BODY_spin(sheet, &axis, 7.0, 0, nullptr, nullptr, nullptr, nullptr), PK_ERROR_bad_value},
      {"no axis", PK_BODY_spin(sheet, &no_axis, 1.0, 0, nullptr, nullptr, nullptr, nullptr), PK_ERROR_bad_value},
      {"null axis", PK_BODY_spin(sheet, nullptr, 1.0, 0, nullptr, nullptr, nullptr, nullptr),
       PK_ERROR_null_arg_address},
      // A sheet in the plane of the path sweeps to nothing.
      {"path in the sheet", PK_BODY_sweep(sheet, {{1, 0, 0}}, 1, nullptr, nullptr, nullptr, nullptr),
       PK_ERROR_operation_failed},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(SameAs(sheet, before), "");
  EXPECT_EQ(store::TheSession().PeekNextTag(), next);
}

TEST(SweepBody, CurveSweepsGiveThePlainestSurface) {
  storetest::FreshSession();
  PK_LINE_sf_t line{{{{0, 0, 0}}, {{1, 0, 0}}}};
  PK_LINE_t l = 0;
  ASSERT_EQ(PK_LINE_create(&line, &l), PK_ERROR_no_errors);
  PK_CIRCLE_sf_t circle;
  circle.basis_set.location = {{0, 0, 0}};
  circle.basis_set.axis = {{0, 0, 1}};
  circle.basis_set.ref_direction = {{1, 0, 0}};
  circle.radius = 2.0;
  PK_CIRCLE_t c = 0;
  ASSERT_EQ(PK_CIRCLE_create(&circle, &c), PK_ERROR_no_errors);
  struct Case {
    PK_CURVE_t curve;
    PK_VECTOR_t path;
    PK_CLASS_t cls;
  };
  const Case cases[] = {{l, {{0, 0, 3}}, PK_CLASS_plane}, {c, {{0, 0, -3}}, PK_CLASS_cyl}, {c, {{1, 0, 3}}, PK_CLASS_swept}};
  for (const Case& k : cases) {
    PK_SURF_t s = 0;
    ASSERT_EQ(PK_CURVE_sweep(k.curve, k.path, &s), PK_ERROR_no_errors);
    PK_CLASS_t cls = 0;
    ASSERT_EQ(PK_ENTITY_ask_class(s, &cls), PK_ERROR_no_errors);
    EXPECT_EQ(cls, k.cls);
    // The curve's start, moved along the path, lies on the surface.
    PK_VECTOR_t p;
    PK_INTERVAL_t iv;
    ASSERT_EQ(PK_CURVE_ask_interval(k.curve, &iv), PK_ERROR_no_errors);
    ASSERT_EQ(PK_CURVE_eval(k.curve, iv.value[0], 0, &p), PK_ERROR_no_errors);
    for (int i = 0; i < 3; ++i) p.coord[i] += 0.5 * k.path.coord[i];
    PK_UV_t uv;
    PK_VECTOR_t q;
    ASSERT_EQ(PK_SURF_parameterise_vector(s, p, &uv), PK_ERROR_no_errors);
    ASSERT_EQ(PK_SURF_eval(s, uv, 0, 0, PK_LOGICAL_false, &q), PK_ERROR_no_errors);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(q.coord[i], p.coord[i], 1e-9);
  }
  PK_SURF_t s = 0;
  EXPECT_EQ(PK_CURVE_sweep(l, {{2, 0, 0}}, &s), PK_ERROR_bad_value);
  EXPECT_EQ(s, 0);
}

// The tags of the live entities from `from` up to the session's next tag.
TagList LiveTagsSince(Tag from) {
  TagList live;
  for (Tag t = from; t < store::TheSession().PeekNextTag(); ++t) {
    PK_LOGICAL_t is = PK_LOGICAL_false;
    if (PK_ENTITY_is(t, &is) == PK_ERROR_no_errors && is) live.push_back(t);
  }
  return live;
}

// An orphan surface defined from copies made with it (a swept surface's section, an offset
// surface's base) takes them along when it is deleted; a curve defined from the caller's surface
// leaves that surface alone, and the surface cannot go while the curve uses it.
TEST(SweepBody, DeletingAnOrphanSurfaceTakesTheCopiesItWasMadeFrom) {
  storetest::FreshSession();
  PK_CIRCLE_sf_t circle;
  circle.basis_set.location = {{0, 0, 0}};
  circle.basis_set.axis = {{0, 0, 1}};
  circle.basis_set.ref_direction = {{1, 0, 0}};
  circle.radius = 2.0;
  PK_CIRCLE_t c = 0;
  ASSERT_EQ(PK_CIRCLE_create(&circle, &c), PK_ERROR_no_errors);
  PK_TORUS_sf_t torus;
  torus.basis_set = circle.basis_set;
  torus.major_radius = 5.0;
  torus.minor_radius = 1.0;
  PK_TORUS_t t = 0;
  ASSERT_EQ(PK_TORUS_create(&torus, &t), PK_ERROR_no_errors);
  const Tag first = store::TheSession().PeekNextTag();

  PK_SURF_t swept = 0;
  ASSERT_EQ(PK_CURVE_sweep(c, {{1, 0, 3}}, &swept), PK_ERROR_no_errors);
  ASSERT_GT(LiveTagsSince(first).size(), 1u);  // the surface and its section
  EXPECT_EQ(PK_ENTITY_delete(1, &swept), PK_ERROR_no_errors);
  EXPECT_EQ(LiveTagsSince(first), TagList{});

  PK_SURF_t offset = 0;
  ASSERT_EQ(PK_SURF_offset(t, 0.5, &offset), PK_ERROR_no_errors);
  PK_CLASS_t cls = 0;
  ASSERT_EQ(PK_ENTITY_ask_class(offset, &cls), PK_ERROR_no_errors);
  ASSERT_EQ(cls, PK_CLASS_offset);
  EXPECT_EQ(PK_ENTITY_delete(1, &offset), PK_ERROR_no_errors);
  EXPECT_EQ(LiveTagsSince(first), TagList{});

  // The isoparametric curve of an orphan swept surface lies on that very surface.
  ASSERT_EQ(PK_CURVE_sweep(c, {{1, 0, 3}}, &swept), PK_ERROR_no_errors);
  const TagList made = LiveTagsSince(first);
  PK_CURVE_t iso = 0;
  ASSERT_EQ(PK_SURF_make_curve_u_isoparam(swept, 0.5, &iso), PK_ERROR_no_errors);
  EXPECT_EQ(PK_ENTITY_delete(1, &swept), PK_ERROR_in_use);
  EXPECT_EQ(PK_ENTITY_delete(1, &iso), PK_ERROR_no_errors);
  EXPECT_EQ(LiveTagsSince(first), made);
  EXPECT_EQ(PK_ENTITY_delete(1, &swept), PK_ERROR_no_errors);
  EXPECT_EQ(LiveTagsSince(first), TagList{});
  // What the surfaces were made from stays.
  for (Tag g : {c, t}) {
    PK_LOGICAL_t is = PK_LOGICAL_false;
    EXPECT_EQ(PK_ENTITY_is(g, &is), PK_ERROR_no_errors);
    EXPECT_TRUE(is) << g;
  }
}

}  // namespace
}  // namespace kivu::pk
