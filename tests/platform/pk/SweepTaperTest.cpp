// Tapers of faces through the interface and the old-style routine: the tapered faces keep their tags and
// names and lean by the angle about their neutral plane, the other faces keep theirs, a roll-back
// restores the block exactly, and bad input gives the kernel's codes with the body unchanged.
#include <gtest/gtest.h>

#include <cmath>

#include "BridgeTestSupport.h"
#include "StoreFixtures.h"
#include "SweepFixtures.h"

namespace kivu::pk {
namespace {

using namespace sweeptest;

// Faces of the block of PK_BODY_create_solid_block (10 x 10 x 10, base at z = 0): base, top, then the
// sides at -y, +x, +y, -x.
struct TaperBlock {
  Tag body = 0;
  TagList faces;
};

TaperBlock MakeTaperBlock() {
  TaperBlock b;
  b.body = Block(10, 10, 10);
  b.faces = Faces(b.body);
  for (size_t i = 0; i < b.faces.size(); ++i) Name(b.faces[i], "f" + std::to_string(i));
  return b;
}

// One coordinate of the box of a topology: x, y, z low, then x, y, z high.
double BoxOf(Tag topol, int coord) {
  PK_BOX_t box;
  EXPECT_EQ(PK_TOPOL_find_box(topol, &box), PK_ERROR_no_errors);
  return box.coord[coord];
}

TEST(SweepTaper, FacesLeanAboutTheirNeutralPlaneAndKeepTheirTags) {
  struct Case {
    const char* what;
    double angle;
    bool old_style;
  };
  for (const Case& c : {Case{"inward", 0.1, false}, Case{"outward", -0.1, false}, Case{"old style", -0.1, true}}) {
    storetest::FreshSession();
    const TaperBlock b = MakeTaperBlock();
    const TagList sides(b.faces.begin() + 2, b.faces.end());
    PK_VECTOR1_t up{{0, 0, 1}};
    if (c.old_style) {
      int list = 0, ifail = -1, n = (int)sides.size(), one = 1, type = KI_list_tag_c;
      CRLIST(&type, &list, &ifail);
      PTTGLI(&list, &one, &n, sides.data(), &ifail);
      const double point[3] = {0, 0, 0}, dir[3] = {0, 0, 1};
      int state = 0, faces = 0, count = 0;
      TAPFAS(&list, point, dir, &c.angle, &state, &faces, &count, &ifail);
      ASSERT_EQ(ifail, 0) << c.what;
      EXPECT_EQ(count, 4);
    } else {
      const TagList refs(sides.size(), b.faces[0]);  // a point of the base: the neutral plane is z = 0
      PK_FACE_taper_o_t o;
      PK_FACE_taper_o_m(o);
      PK_TOPOL_track_r_t track{};
      PK_local_check_t check = 0;
      ASSERT_EQ(PK_FACE_taper((int)sides.size(), sides.data(), refs.data(), up, c.angle, 1e-3, &o, &track, &check),
                PK_ERROR_no_errors)
          << c.what;
      EXPECT_EQ(check, PK_local_check_ok_c);
      ASSERT_EQ(track.n_track_records, 4);
      EXPECT_EQ(track.track_records[0].track, PK_TOPOL_track_modify_c);
      EXPECT_EQ(track.track_records[0].product_topols[0], sides[0]);
      PK_TOPOL_track_r_f(&track);
    }
    EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), b.body), "") << c.what;
    EXPECT_EQ(Faces(b.body), b.faces) << c.what;
    for (size_t i = 0; i < b.faces.size(); ++i) EXPECT_EQ(NameOf(b.faces[i]), "f" + std::to_string(i));
    // The base stays 10 x 10; the top shrinks (inward) or grows (outward) by 10 tan(angle) a side.
    const double t = -10 * std::tan(c.angle);
    EXPECT_NEAR(BoxOf(b.faces[0], 3), 5.0, 1e-6) << c.what;
    EXPECT_NEAR(BoxOf(b.faces[1], 3), 5.0 + t, 1e-6) << c.what;
    const double top = (10 + 2 * t) * (10 + 2 * t);
    EXPECT_NEAR(Amount(b.body), 10.0 / 3.0 * (100 + top + std::sqrt(100 * top)), 1e-4) << c.what;
  }
}

TEST(SweepTaper, SweptLoopTaperedAboutItsTopEdges) {
  // The way the feature-volume code uses it: sweep a square, then taper the laterals about the edges of
  // the far cap, looking back along the sweep.
  storetest::FreshSession();
  const Tag body = PolygonSheet({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
  int n = 0;
  PK_TOPOL_t *lat = nullptr, *bas = nullptr;
  ASSERT_EQ(PK_BODY_sweep(body, {{0, 0, 2}}, PK_LOGICAL_true, &n, &lat, &bas, nullptr), PK_ERROR_no_errors);
  const TagList laterals = storetest::Take(n, lat);
  storetest::Take(n, bas);
  const TagList faces = Faces(body);
  Tag cap = 0;
  for (Tag f : faces)
    if (std::find(laterals.begin(), laterals.end(), f) == laterals.end()) cap = f;
  ASSERT_NEAR(BoxOf(cap, 2), 2.0, 1e-6);  // the last face that is no lateral is the far cap
  // The reference of each lateral: its edge on the far cap.
  TagList refs;
  for (Tag f : laterals) {
    PK_EDGE_t common = 0;
    int ne = 0;
    PK_EDGE_t* edges = nullptr;
    ASSERT_EQ(PK_FACE_ask_edges(f, &ne, &edges), PK_ERROR_no_errors);
    for (int i = 0; i < ne; ++i)
      if (std::fabs(BoxOf(edges[i], 2) - 2.0) < 1e-6 && std::fabs(BoxOf(edges[i], 5) - 2.0) < 1e-6) common = edges[i];
    PK_MEMORY_free(edges);
    refs.push_back(common);
  }
  PK_FACE_taper_o_t o;
  PK_FACE_taper_o_m(o);
  o.local_check = PK_check_loops_yes_c;
  ASSERT_EQ(PK_FACE_taper(n, laterals.data(), refs.data(), {{0, 0, -1}}, -0.2, 1e-3, &o, nullptr, nullptr),
            PK_ERROR_no_errors);
  EXPECT_NEAR(BoxOf(cap, 3), 4.0, 1e-6);                 // the cap keeps its size
  EXPECT_NEAR(BoxOf(body, 3), 4.0 + 2 * std::tan(0.2), 1e-6);  // the base grows outward
}

TEST(SweepTaper, RollBackAndFailuresLeaveTheBlockAsItWas) {
  storetest::FreshSession();
  const TaperBlock b = MakeTaperBlock();
  const auto before = Snapshot(b.body);
  PK_PMARK_t mark = 0;
  ASSERT_EQ(PK_PARTITION_make_pmark(store::TheSession().PartitionOf(b.body), &mark), PK_ERROR_no_errors);
  const PK_FACE_t side = b.faces[2];
  const PK_TOPOL_t none = 0;
  const Tag other = Block(1, 1, 1);
  const PK_FACE_t two[2] = {side, Faces(other)[2]};
  const PK_FACE_t twice[2] = {side, side};
  const PK_TOPOL_t refs2[2] = {0, 0};
  PK_FACE_taper_o_t bad_version;
  PK_FACE_taper_o_m(bad_version);
  bad_version.o_t_version = 99;
  struct Case {
    const char* what;
    PK_ERROR_code_t got, want;
  };
  const Case cases[] = {
      {"right angle", PK_FACE_taper(1, &side, &none, {{0, 0, 1}}, M_PI / 2, 1e-3, nullptr, nullptr, nullptr),
       PK_ERROR_bad_value},
      {"no direction", PK_FACE_taper(1, &side, &none, {{0, 0, 0}}, 0.1, 1e-3, nullptr, nullptr, nullptr),
       PK_ERROR_bad_value},
      {"no faces", PK_FACE_taper(0, &side, &none, {{0, 0, 1}}, 0.1, 1e-3, nullptr, nullptr, nullptr), PK_ERROR_bad_value},
      {"two bodies", PK_FACE_taper(2, two, refs2, {{0, 0, 1}}, 0.1, 1e-3, nullptr, nullptr, nullptr),
       PK_ERROR_not_in_same_body},
      {"twice", PK_FACE_taper(2, twice, refs2, {{0, 0, 1}}, 0.1, 1e-3, nullptr, nullptr, nullptr),
       PK_ERROR_duplicate_tags},
      {"bad reference", PK_FACE_taper(1, &side, &b.body, {{0, 0, 1}}, 0.1, 1e-3, nullptr, nullptr, nullptr),
       PK_ERROR_wrong_entity},
      {"bad version", PK_FACE_taper(1, &side, &none, {{0, 0, 1}}, 0.1, 1e-3, &bad_version, nullptr, nullptr),
       PK_ERROR_bad_option_data},
      // A face normal to the direction has no line to turn about: the draft refuses it.
      {"face normal to the direction",
       PK_FACE_taper(1, &b.faces[1], &none, {{0, 0, 1}}, 0.1, 1e-3, nullptr, nullptr, nullptr),
       PK_ERROR_operation_failed},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(SameAs(b.body, before), "");
  store::DeletePart(store::TheSession(), other);

  ASSERT_EQ(PK_FACE_taper(1, &side, &none, {{0, 0, 1}}, 0.1, 1e-3, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
  ASSERT_NE(SameAs(b.body, before), "");
  ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
  EXPECT_EQ(SameAs(b.body, before), "");

  int ifail = 0, list = 424242;
  const double p[3] = {0, 0, 0}, d[3] = {0, 0, 1}, a = 0.1;
  TAPFAS(&list, p, d, &a, nullptr, nullptr, nullptr, &ifail);
  EXPECT_EQ(ifail, PK_ERROR_not_an_entity);
}

}  // namespace
}  // namespace kivu::pk
