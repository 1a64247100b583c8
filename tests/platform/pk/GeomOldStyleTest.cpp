// The old-style routines: curve and surface descriptions, point-on-curve and equal-geometry
// enquiries, geometry creation, trimmed curves, tag and real lists, face mass properties, copying and
// saving a part; each failure reported through ifail with the outputs left alone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "StoreFixtures.h"
#include "pk/api/pk.h"

namespace kivu::pk {
namespace {

constexpr double kPiD = 3.14159265358979323846;

class GeomOldStyle : public ::testing::Test {
 protected:
  void SetUp() override { storetest::FreshSession(); }
};

TEST_F(GeomOldStyle, DescriptionsOfCurvesAndSurfaces) {
  const double c[3] = {1, 2, 3}, axis[3] = {0, 0, 2}, r = 4.0;
  int circle = 0, ifail = -1;
  CRCICU(c, axis, &r, &circle, &ifail);
  ASSERT_EQ(ifail, 0);
  int type = 0;
  double data[KI_DESCRIPTION_SIZE];
  OUTCUR(&circle, &type, data, &ifail);
  ASSERT_EQ(ifail, 0);
  EXPECT_EQ(type, KI_curve_circle_c);
  EXPECT_DOUBLE_EQ(data[0], 1.0);
  EXPECT_DOUBLE_EQ(data[5], 1.0);  // unit axis
  EXPECT_DOUBLE_EQ(data[6], 4.0);

  // A trimmed curve reports its own type; its basis and interval come from PK_TRCURVE_ask.
  const double t1 = 0.5, t2 = 2.0;
  int trimmed = 0;
  CRTRCU(&circle, &t1, &t2, &trimmed, &ifail);
  ASSERT_EQ(ifail, 0);
  OUTCUR(&trimmed, &type, data, &ifail);
  EXPECT_EQ(type, KI_curve_trimmed_c);
  PK_TRCURVE_sf_t tr{};
  ASSERT_EQ(PK_TRCURVE_ask(trimmed, &tr), PK_ERROR_no_errors);
  EXPECT_EQ(tr.basis_curve, circle);
  EXPECT_DOUBLE_EQ(tr.range.value[0], 0.5);
  EXPECT_DOUBLE_EQ(tr.range.value[1], 2.0);
  CRTRCU(&circle, &t2, &t1, &trimmed, &ifail);
  EXPECT_EQ(ifail, PK_ERROR_bad_parameter);

  // Cone: the axis along which it opens and the half angle; a cylinder answers half angle 0.
  PK_CONE_sf_t csf{PK_AXIS2_sf_t{{{0, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}}, 2.0, kPiD / 8};
  int cone = 0;
  ASSERT_EQ(PK_CONE_create(&csf, &cone), PK_ERROR_no_errors);
  OUTSUR(&cone, &type, data, &ifail);
  ASSERT_EQ(ifail, 0);
  EXPECT_EQ(type, KI_surf_cone_c);
  EXPECT_DOUBLE_EQ(data[5], 1.0);
  EXPECT_DOUBLE_EQ(data[6], 2.0);
  EXPECT_NEAR(data[7], kPiD / 8, 1e-15);

  // Failures leave the outputs alone.
  type = 77;
  OUTSUR(&circle, &type, data, &ifail);
  EXPECT_EQ(ifail, PK_ERROR_wrong_entity);
  EXPECT_EQ(type, 77);
  const int dead = 999999;
  OUTCUR(&dead, &type, data, &ifail);
  EXPECT_EQ(ifail, PK_ERROR_not_an_entity);
}

// A copy of a trimmed curve is whole on its own: it keeps a basis after the original and its basis
// are deleted, and that basis goes with it; deleting a trimmed curve made on the caller's curve
// leaves the caller's curve.
TEST_F(GeomOldStyle, ACopiedTrimmedCurveHasABasisOfItsOwn) {
  const double c[3] = {0, 0, 0}, axis[3] = {0, 0, 1}, r = 2.0, t1 = 0.25, t2 = 1.5;
  int circle = 0, trimmed = 0, ifail = -1;
  CRCICU(c, axis, &r, &circle, &ifail);
  ASSERT_EQ(ifail, 0);
  CRTRCU(&circle, &t1, &t2, &trimmed, &ifail);
  ASSERT_EQ(ifail, 0);
  PK_ENTITY_t copy = 0;
  ASSERT_EQ(PK_ENTITY_copy(trimmed, &copy), PK_ERROR_no_errors);
  PK_TRCURVE_sf_t tr{};
  ASSERT_EQ(PK_TRCURVE_ask(copy, &tr), PK_ERROR_no_errors);
  const PK_CURVE_t copiedBasis = tr.basis_curve;
  EXPECT_NE(copiedBasis, circle);
  EXPECT_DOUBLE_EQ(tr.range.value[0], 0.25);
  EXPECT_DOUBLE_EQ(tr.range.value[1], 1.5);

  ASSERT_EQ(PK_ENTITY_delete(1, &trimmed), PK_ERROR_no_errors);
  PK_LOGICAL_t live = PK_LOGICAL_false;
  ASSERT_EQ(PK_ENTITY_is(circle, &live), PK_ERROR_no_errors);
  EXPECT_EQ(live, PK_LOGICAL_true);  // the caller's curve stays
  ASSERT_EQ(PK_ENTITY_delete(1, &circle), PK_ERROR_no_errors);
  ASSERT_EQ(PK_TRCURVE_ask(copy, &tr), PK_ERROR_no_errors);
  EXPECT_EQ(tr.basis_curve, copiedBasis);
  int type = 0, basisTag = copiedBasis;
  double data[KI_DESCRIPTION_SIZE];
  OUTCUR(&basisTag, &type, data, &ifail);
  ASSERT_EQ(ifail, 0);
  EXPECT_EQ(type, KI_curve_circle_c);

  ASSERT_EQ(PK_ENTITY_delete(1, &copy), PK_ERROR_no_errors);
  ASSERT_EQ(PK_ENTITY_is(copiedBasis, &live), PK_ERROR_no_errors);
  EXPECT_EQ(live, PK_LOGICAL_false);  // the copied basis went with its curve
}

TEST_F(GeomOldStyle, PointOnCurveAndEqualGeometry) {
  const double p[3] = {0, 0, 0}, d[3] = {2, 0, 0};
  int line = 0, ifail = -1;
  CRLICU(p, d, &line, &ifail);
  ASSERT_EQ(ifail, 0);
  const double on[3] = {3, 0, 0}, off[3] = {3, 1e-3, 0};
  double t = -1;
  ENPOGC(on, &line, &t, &ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_DOUBLE_EQ(t, 3.0);
  t = -1;
  ENPOGC(off, &line, &t, &ifail);
  EXPECT_EQ(ifail, KI_not_on_curve);
  EXPECT_EQ(t, -1);

  // Two planes through the same points are the same geometry, whatever their origins.
  const double a[3] = {0, 0, 1}, b[3] = {5, -3, 1}, c[3] = {0, 0, 2}, n[3] = {0, 0, 1};
  int pa = 0, pb = 0, pc = 0;
  CRPLSU(a, n, &pa, &ifail);
  CRPLSU(b, n, &pb, &ifail);
  CRPLSU(c, n, &pc, &ifail);
  ASSERT_EQ(ifail, 0);
  int equal = -1;
  ENEQGE(&pa, &pb, &equal, &ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(equal, 1);
  ENEQGE(&pa, &pc, &equal, &ifail);
  EXPECT_EQ(equal, 0);
  ENEQGE(&pa, &line, &equal, &ifail);
  EXPECT_EQ(equal, 0);
}

TEST_F(GeomOldStyle, ListsAndFaceMassProperties) {
  const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);
  int list = 0, ifail = -1;
  const int bad = 4;
  CRLIST(&bad, &list, &ifail);
  EXPECT_EQ(ifail, PK_ERROR_bad_token);
  const int type = KI_list_tag_c;
  CRLIST(&type, &list, &ifail);
  ASSERT_EQ(ifail, 0);
  const int one = 1, count = 1;
  PTTGLI(&list, &one, &count, &hb.top, &ifail);
  ASSERT_EQ(ifail, 0);
  int back[2] = {0, 0};
  const int two = 2;
  GTTGLI(&list, &one, &two, back, &ifail);
  EXPECT_EQ(ifail, PK_ERROR_bad_index);
  GTTGLI(&list, &one, &count, back, &ifail);
  ASSERT_EQ(ifail, 0);
  EXPECT_EQ(back[0], hb.top);

  // The top face: a 20 x 20 square with a hole of radius 2, centred on the axis at height 5.
  const int opt = PK_mass_c_of_g_c;
  const double accuracy = 0.999;
  int amount = 0, mass = 0, periphery = 0, centre = 0, inertia = 0;
  MASSPR(&list, &one, &opt, &accuracy, &amount, &mass, &periphery, &centre, &inertia, &ifail);
  ASSERT_EQ(ifail, 0);
  double area = 0, c[3] = {9, 9, 9};
  GTRLLI(&amount, &one, &one, &area, &ifail);
  EXPECT_NEAR(area, 400.0 - 4 * kPiD, 0.5);
  const int three = 3;
  GTRLLI(&centre, &one, &three, c, &ifail);
  ASSERT_EQ(ifail, 0);
  EXPECT_NEAR(c[0], 0.0, 1e-3);
  EXPECT_NEAR(c[1], 0.0, 1e-3);
  EXPECT_NEAR(c[2], 5.0, 1e-9);
  // The kernel's measure: the area to six digits, the periphery (outer square and hole) filled too.
  EXPECT_NEAR(area, 400.0 - 4 * kPiD, 1e-6);
  double rim = 0;
  GTRLLI(&periphery, &one, &one, &rim, &ifail);
  ASSERT_EQ(ifail, 0);
  EXPECT_NEAR(rim, 80.0 + 4 * kPiD, 1e-6);
  const int face = hb.bottom;
  const int off_end = 3;
  PTTGLI(&list, &off_end, &count, &face, &ifail);
  EXPECT_EQ(ifail, PK_ERROR_bad_index);
}

TEST_F(GeomOldStyle, CopiesAndSavedParts) {
  const storetest::Block blk = storetest::MakeBlock(1, 2, 3);
  int copy = 0, ifail = -1;
  COPYEN(&blk.body, &copy, &ifail);
  ASSERT_EQ(ifail, 0);
  EXPECT_NE(copy, blk.body);
  int type = 0;
  ENBYTY(&copy, &type, &ifail);
  EXPECT_EQ(type, KI_body_solid_c);
  const storetest::SheetWithPoint sp = storetest::MakeSheetWithPoint();
  ENBYTY(&sp.body, &type, &ifail);
  EXPECT_EQ(type, KI_body_sheet_c);
  ENBYTY(&sp.face, &type, &ifail);
  EXPECT_EQ(ifail, PK_ERROR_wrong_entity);

  const int param = KI_param_transmit_text_c, wrong = 1;
  SESTPA(&blk.body, &wrong, &ifail);
  EXPECT_EQ(ifail, PK_ERROR_bad_token);
  SESTPA(&blk.body, &param, &ifail);
  ASSERT_EQ(ifail, 0);
  const std::string key = ::testing::TempDir() + "geom_saved_" + std::to_string(::getpid());
  const int len = static_cast<int>(key.size());
  SAVMOD(&blk.body, &len, key.c_str(), &ifail);
  ASSERT_EQ(ifail, 0);
  // The file reads back as the same block.
  PK_PART_receive_o_t opts;
  PK_PART_receive_o_m(opts);
  int n = 0;
  PK_PART_t* parts = nullptr;
  ASSERT_EQ(PK_PART_receive(key.c_str(), &opts, &n, &parts), PK_ERROR_no_errors);
  ASSERT_EQ(n, 1);
  int nf = 0;
  ASSERT_EQ(PK_BODY_ask_faces(parts[0], &nf, nullptr), PK_ERROR_no_errors);
  EXPECT_EQ(nf, 6);
  PK_MEMORY_free(parts);
  std::remove((key + ".x_t").c_str());
}

}  // namespace
}  // namespace kivu::pk
