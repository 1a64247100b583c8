// Face deletion: a hole, a pocket with its floor fillet or a pair of rounds taken out of a solid heal
// as the kernel heals them (the volume grows by the feature's), untouched faces keep their tags and
// attributes, roll-back restores the body exactly, and a deletion that cannot heal leaves the body as
// it was. Also the openings closed by faces without surfaces, blend deletion, faces deleted from
// sheets and solids made from faces.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeWedge.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <functional>
#include <set>

#include "BridgeTestSupport.h"
#include "DeleteFixtures.h"
#include "OcctFixtures.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"

namespace kivu::pk {
namespace {

using namespace deletetest;
constexpr double kPi = 3.14159265358979323846;

std::set<Tag> FacesOf(Tag body) {
  const store::Body* b = store::TheSession().Get<store::Body>(body);
  return b ? std::set<Tag>(b->faces.begin(), b->faces.end()) : std::set<Tag>{};
}

PK_ERROR_code_t DeleteFaces(const TagList& faces, int heal, PK_LOGICAL_t local_check, int* n_bodies,
                            PK_local_check_t* first_check) {
  PK_BODY_t* bodies = nullptr;
  PK_local_check_t* checks = nullptr;
  const PK_ERROR_code_t e = PK_FACE_delete(static_cast<int>(faces.size()), faces.data(), heal, local_check,
                                           PK_LOGICAL_false, n_bodies, &bodies, &checks);
  if (e == PK_ERROR_no_errors && first_check) *first_check = checks[0];
  PK_MEMORY_free(bodies);
  PK_MEMORY_free(checks);
  return e;
}

// A feature taken out of a solid, and what the healed body must be.
struct HealCase {
  const char* name;
  std::function<void(Tag& body, TagList& feature, TagList& kept)> make;
  double volume_after;
  size_t faces_after;
};

TEST(DeleteFaces, HealingFillsTheFeatureAndKeepsTheOtherFaces) {
  const double fr = 1.5;
  const std::vector<HealCase> cases = {
      {"through hole",
       [](Tag& body, TagList& feature, TagList& kept) {
         const auto hb = storetest::MakeHoledBlock(10, 5, 2);
         body = hb.body;
         feature = {hb.hole};
         for (Tag f : FacesOf(body))
           if (f != hb.hole) kept.push_back(f);
       },
       20.0 * 20 * 5, 6},
      {"blind pocket with floor fillet",
       [](Tag& body, TagList& feature, TagList& kept) {
         const auto pb = MakePocketBlock(10, 8, 4, 5, 1);
         body = pb.body;
         feature = pb.pocket;
         kept = pb.sides;
         kept.push_back(pb.top);
       },
       20.0 * 20 * 8, 6},
      {"two rounds",
       [fr](Tag& body, TagList& feature, TagList& kept) {
         const auto p = MakeRoundedBlock(10, 20, 30, fr, true);
         body = p.body;
         feature = {p.sides[2], p.sides[4]};
         kept = {p.bottom, p.top, p.sides[0], p.sides[1], p.sides[3], p.sides[5]};
       },
       10.0 * 20 * 30, 6},
  };
  for (const HealCase& c : cases) {
    SCOPED_TRACE(c.name);
    storetest::FreshSession();
    Tag body = 0;
    TagList feature, kept;
    c.make(body, feature, kept);
    ASSERT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
    const double before = Volume(body);
    ASSERT_GT(before, 0.0);
    ASSERT_LT(before, c.volume_after);
    for (size_t i = 0; i < kept.size(); ++i) Name(kept[i], ("kept" + std::to_string(i)).c_str());

    int n = 0;
    PK_local_check_t check = 0;
    ASSERT_EQ(DeleteFaces(feature, PK_FACE_heal_shrink_c, PK_LOGICAL_true, &n, &check), PK_ERROR_no_errors);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(check, PK_local_check_ok_c);
    EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
    EXPECT_NEAR(Volume(body), c.volume_after, 1e-6 * c.volume_after);
    const std::set<Tag> after = FacesOf(body);
    EXPECT_EQ(after.size(), c.faces_after);
    for (Tag f : feature) EXPECT_EQ(store::TheSession().Find(f), nullptr);
    for (size_t i = 0; i < kept.size(); ++i) {
      EXPECT_TRUE(after.count(kept[i])) << "face " << kept[i] << " lost its tag";
      EXPECT_EQ(NameOf(kept[i]), "kept" + std::to_string(i));
    }
  }
}

// ---- Openings rimmed by one whole loop of a face that stays ---------------------------------------
// Parts cut with the kernel's booleans: a block 40 x 40 x 10 on z = 0 with tools along z.
PK_AXIS2_sf_t DeleteTestFrame(double x, double y, double z) {
  PK_AXIS2_sf_t f{};
  f.location = {{x, y, z}};
  f.axis = {{0, 0, 1}};
  f.ref_direction = {{1, 0, 0}};
  return f;
}

// A cylinder tool: radius, from z0 for the height, about (x, y).
struct CylTool {
  double x, y, z0, r, h;
};

Tag CutBlock(const std::vector<CylTool>& cuts, const std::vector<CylTool>& bosses = {}) {
  PK_AXIS2_sf_t base = DeleteTestFrame(0, 0, 0);
  PK_BODY_t block = 0;
  if (PK_BODY_create_solid_block(40, 40, 10, &base, &block) != PK_ERROR_no_errors) return 0;
  auto tools = [](const std::vector<CylTool>& list) {
    std::vector<PK_BODY_t> out;
    for (const CylTool& c : list) {
      PK_AXIS2_sf_t at = DeleteTestFrame(c.x, c.y, c.z0);
      PK_BODY_t t = 0;
      if (PK_BODY_create_solid_cyl(c.r, c.h, &at, &t) == PK_ERROR_no_errors) out.push_back(t);
    }
    return out;
  };
  int n = 0;
  PK_BODY_t* made = nullptr;
  if (!bosses.empty()) {
    const std::vector<PK_BODY_t> b = tools(bosses);
    if (PK_BODY_unite_bodies(block, static_cast<int>(b.size()), b.data(), &n, &made) != PK_ERROR_no_errors) return 0;
    PK_MEMORY_free(made);
  }
  if (!cuts.empty()) {
    const std::vector<PK_BODY_t> c = tools(cuts);
    if (PK_BODY_subtract_bodies(block, static_cast<int>(c.size()), c.data(), &n, &made) != PK_ERROR_no_errors) return 0;
    PK_MEMORY_free(made);
  }
  return block;
}

// The faces of the body whose surface is a cylinder of the radius, or a plane at the height.
TagList CylFaces(Tag body, double r) {
  TagList out;
  for (Tag f : FacesOf(body)) {
    PK_SURF_t surf = 0;
    PK_CLASS_t cls = 0;
    PK_CYL_sf_t cyl{};
    if (PK_FACE_ask_surf(f, &surf) == PK_ERROR_no_errors && PK_ENTITY_ask_class(surf, &cls) == PK_ERROR_no_errors &&
        cls == PK_CLASS_cyl && PK_CYL_ask(surf, &cyl) == PK_ERROR_no_errors && std::fabs(cyl.radius - r) < 1e-9)
      out.push_back(f);
  }
  return out;
}
TagList PlaneFaces(Tag body, double z) {
  TagList out;
  for (Tag f : FacesOf(body)) {
    PK_SURF_t surf = 0;
    PK_CLASS_t cls = 0;
    PK_PLANE_sf_t plane{};
    if (PK_FACE_ask_surf(f, &surf) == PK_ERROR_no_errors && PK_ENTITY_ask_class(surf, &cls) == PK_ERROR_no_errors &&
        cls == PK_CLASS_plane && PK_PLANE_ask(surf, &plane) == PK_ERROR_no_errors &&
        std::fabs(std::fabs(plane.basis_set.axis.coord[2]) - 1.0) < 1e-9 &&
        std::fabs(plane.basis_set.location.coord[2] - z) < 1e-9)
      out.push_back(f);
  }
  return out;
}
int LoopCount(Tag face) {
  const store::Face* f = store::TheSession().Get<store::Face>(face);
  return f ? static_cast<int>(f->loops.size()) : -1;
}

struct OpeningCase {
  const char* name;
  std::vector<CylTool> cuts, bosses;
  std::function<TagList(Tag)> feature;  // the faces to delete
  double volume_after;
  // A face that stays (found before the deletion) and the number of loops it has after it.
  std::function<Tag(Tag)> rimmed;
  int rim_loops_after;
};

// Whether the opening is closed by dropping the rim loop or by the modeller, the body comes out whole,
// as large as without the feature, and every face that stays keeps its tag.
TEST(DeleteFaces, OpeningsCloseWithTheFacesAroundThem) {
  const double block = 40.0 * 40 * 10;
  const auto top = [](Tag b) { return PlaneFaces(b, 10)[0]; };
  const std::vector<OpeningCase> cases = {
      {"blind hole in the top", {{5, 5, 4, 3, 7}}, {},
       [](Tag b) {
         TagList f = CylFaces(b, 3);
         for (Tag p : PlaneFaces(b, 4)) f.push_back(p);
         return f;
       },
       block, top, 1},
      {"two through holes at once", {{5, 5, -1, 3, 12}, {-8, 6, -1, 2, 12}}, {},
       [](Tag b) {
         TagList f = CylFaces(b, 3);
         for (Tag c : CylFaces(b, 2)) f.push_back(c);
         return f;
       },
       block, top, 1},
      // The counterbore's floor keeps its tag and closes over the drilled hole.
      {"drilled hole under a counterbore", {{0, 0, -1, 2, 12}, {0, 0, 6, 5, 5}}, {},
       [](Tag b) { return CylFaces(b, 2); }, block - kPi * 25 * 4,
       [](Tag b) { return PlaneFaces(b, 6)[0]; }, 1},
      {"boss on the top", {}, {{0, 0, 9, 4, 4}},
       [](Tag b) {
         TagList f = CylFaces(b, 4);
         for (Tag p : PlaneFaces(b, 13)) f.push_back(p);
         return f;
       },
       block, top, 1},
      // The hole breaks out through the side: its rim runs over two faces, and the modeller heals it.
      {"hole through the side", {{18, 0, 4, 3, 7}}, {},
       [](Tag b) {
         TagList f = CylFaces(b, 3);
         for (Tag p : PlaneFaces(b, 4)) f.push_back(p);
         return f;
       },
       block, top, 1},
  };
  for (const OpeningCase& c : cases) {
    SCOPED_TRACE(c.name);
    storetest::FreshSession();
    const Tag body = CutBlock(c.cuts, c.bosses);
    ASSERT_NE(body, 0);
    const TagList feature = c.feature(body);
    ASSERT_FALSE(feature.empty());
    const Tag rimmed = c.rimmed(body);
    Name(rimmed, "rimmed");
    std::set<Tag> kept = FacesOf(body);
    for (Tag f : feature) kept.erase(f);
    int n = 0;
    PK_local_check_t check = 0;
    ASSERT_EQ(DeleteFaces(feature, PK_FACE_heal_shrink_c, PK_LOGICAL_true, &n, &check), PK_ERROR_no_errors);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(check, PK_local_check_ok_c);
    EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
    EXPECT_EQ(store::CheckBodyStructure(store::TheSession(), body), "");
    EXPECT_NEAR(Volume(body), c.volume_after, 1e-6 * c.volume_after);
    EXPECT_EQ(FacesOf(body), kept);
    EXPECT_EQ(NameOf(rimmed), "rimmed");
    EXPECT_EQ(LoopCount(rimmed), c.rim_loops_after);
  }
}

// A ring groove round an island flush with the top: the top's rim loop alone does not close the
// opening (the island's face lies inside it). Whatever heals it, the body never comes out unsound.
TEST(DeleteFaces, AGrooveRoundAnIslandIsNotClosedByTheOuterRimAlone) {
  storetest::FreshSession();
  const Tag body = CutBlock({{0, 0, 6, 8, 5}});
  ASSERT_NE(body, 0);
  PK_AXIS2_sf_t at = DeleteTestFrame(0, 0, 6);
  PK_BODY_t island = 0;
  ASSERT_EQ(PK_BODY_create_solid_cyl(4, 4, &at, &island), PK_ERROR_no_errors);
  int n = 0;
  PK_BODY_t* made = nullptr;
  ASSERT_EQ(PK_BODY_unite_bodies(body, 1, &island, &n, &made), PK_ERROR_no_errors);
  PK_MEMORY_free(made);
  ASSERT_EQ(PlaneFaces(body, 10).size(), 2u);
  TagList groove = CylFaces(body, 8);
  for (Tag f : CylFaces(body, 4)) groove.push_back(f);
  for (Tag f : PlaneFaces(body, 6)) groove.push_back(f);
  ASSERT_EQ(groove.size(), 3u);
  const auto before = Snapshot(body);
  PK_local_check_t check = 0;
  const PK_ERROR_code_t e = DeleteFaces(groove, PK_FACE_heal_shrink_c, PK_LOGICAL_true, &n, &check);
  if (e == PK_ERROR_no_errors && check == PK_local_check_ok_c) {
    EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
    EXPECT_NEAR(Volume(body), 40.0 * 40 * 10, 1e-3);
  } else {
    EXPECT_EQ(Snapshot(body), before);
  }
}

TEST(DeleteFaces, RollBackRestoresTheBodyExactly) {
  storetest::FreshSession();
  const auto pb = MakePocketBlock(10, 8, 4, 5, 1);
  Name(pb.top, "top");
  const auto before = Snapshot(pb.body);
  PK_PARTITION_t partition = 0;
  ASSERT_EQ(PK_ENTITY_ask_partition(pb.body, &partition), PK_ERROR_no_errors);
  PK_PMARK_t mark = 0;
  ASSERT_EQ(PK_PARTITION_make_pmark(partition, &mark), PK_ERROR_no_errors);
  const Tag next = store::TheSession().PeekNextTag();
  int n = 0;
  ASSERT_EQ(DeleteFaces(pb.pocket, PK_FACE_heal_shrink_c, PK_LOGICAL_false, &n, nullptr), PK_ERROR_no_errors);
  ASSERT_NE(Snapshot(pb.body), before);
  int n_new = 0, n_mod = 0, n_del = 0;
  PK_ENTITY_t *created = nullptr, *modified = nullptr, *deleted = nullptr;
  ASSERT_EQ(PK_PMARK_goto(mark, &n_new, &created, &n_mod, &modified, &n_del, &deleted), PK_ERROR_no_errors);
  PK_MEMORY_free(created);
  PK_MEMORY_free(modified);
  PK_MEMORY_free(deleted);
  EXPECT_EQ(Snapshot(pb.body), before);
  EXPECT_EQ(store::TheSession().PeekNextTag(), next);
}

// The faults the kernel's check finds in a body (-1 when the check cannot run).
int CheckFaultCount(Tag body) {
  int n = -1;
  PK_check_fault_t* faults = nullptr;
  if (PK_BODY_check(body, nullptr, &n, &faults) != PK_ERROR_no_errors) return -1;
  PK_MEMORY_free(faults);
  return n;
}

// A round between two faces deleted with healing, from the block as made and from its copy on
// B-surfaces (OCCT's NURBS conversion): the faces round it grow over it, the block comes out whole
// and passes the kernel's check with every face inside the block's box (on the copy the grown faces
// lie on longer B-surfaces that run on far beyond the faces), the other faces keep their tags and
// names, and roll-back restores the body exactly.
TEST(DeleteFaces, HealingARoundBetweenBSurfacesGivesASoundBlock) {
  for (const bool nurbs : {false, true}) {
    SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
    storetest::FreshSession();
    const PK_BODY_t body = occttest::RoundedEdgeBlock(nurbs);
    ASSERT_NE(body, 0);
    ASSERT_EQ(CheckFaultCount(body), 0);
    Tag round = 0;
    TagList kept;
    for (Tag f : FacesOf(body)) {
      PK_BOX_t box;
      ASSERT_EQ(PK_TOPOL_find_box(f, &box), PK_ERROR_no_errors);
      if (box.coord[1] > 27.9 && box.coord[2] > 17.9) {
        round = f;
      } else {
        Name(f, ("kept" + std::to_string(kept.size())).c_str());
        kept.push_back(f);
      }
    }
    ASSERT_NE(round, 0);
    ASSERT_EQ(kept.size(), 6u);
    const auto before = Snapshot(body);
    PK_PARTITION_t partition = 0;
    ASSERT_EQ(PK_ENTITY_ask_partition(body, &partition), PK_ERROR_no_errors);
    PK_PMARK_t mark = 0;
    ASSERT_EQ(PK_PARTITION_make_pmark(partition, &mark), PK_ERROR_no_errors);

    int n = 0;
    ASSERT_EQ(DeleteFaces({round}, PK_FACE_heal_shrink_c, PK_LOGICAL_false, &n, nullptr), PK_ERROR_no_errors);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(CheckFaultCount(body), 0);
    EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
    EXPECT_NEAR(Volume(body), 40.0 * 30 * 20, 1e-6 * 40 * 30 * 20);
    const double block[6] = {0, 0, 0, 40, 30, 20};
    for (Tag f : FacesOf(body)) {
      PK_BOX_t box;
      ASSERT_EQ(PK_TOPOL_find_box(f, &box), PK_ERROR_no_errors);
      for (int k = 0; k < 3; ++k) {
        EXPECT_GE(box.coord[k], block[k] - 1e-6) << "face " << f;
        EXPECT_LE(box.coord[k + 3], block[k + 3] + 1e-6) << "face " << f;
      }
    }
    EXPECT_EQ(store::TheSession().Find(round), nullptr);
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(NameOf(kept[i]), "kept" + std::to_string(i));
    ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
    EXPECT_EQ(Snapshot(body), before);
  }
}

TEST(DeleteFaces, ADeletionThatCannotHealLeavesTheBodyAsItWas) {
  storetest::FreshSession();
  // Two rounds that meet take the whole back face: nothing is left to close the back.
  const auto p = MakeRoundedBlock(10, 20, 30, 5, true);
  const auto before = Snapshot(p.body);
  const Tag next = store::TheSession().PeekNextTag();
  ASSERT_EQ(p.sides.size(), 5u);
  int n = 0;
  const PK_ERROR_code_t e = DeleteFaces({p.sides[2], p.sides[3]}, PK_FACE_heal_shrink_c, PK_LOGICAL_true, &n, nullptr);
  EXPECT_EQ(e, PK_ERROR_operation_failed);
  EXPECT_EQ(Snapshot(p.body), before);
  EXPECT_EQ(store::TheSession().PeekNextTag(), next);
}

TEST(DeleteFaces, BadArgumentsGiveTheKernelsCodes) {
  storetest::FreshSession();
  const auto hb = storetest::MakeHoledBlock();
  const auto blk = storetest::MakeBlock();
  const auto before = Snapshot(hb.body);
  struct Case {
    const char* name;
    TagList faces;
    int heal;
    PK_ERROR_code_t code;
  };
  const std::set<Tag> faces = FacesOf(hb.body);
  const TagList all(faces.begin(), faces.end());
  const std::vector<Case> cases = {
      {"no faces", {}, PK_FACE_heal_shrink_c, PK_ERROR_bad_value},
      {"unknown heal action", {hb.hole}, 12345, PK_ERROR_bad_token},
      {"a face twice", {hb.hole, hb.hole}, PK_FACE_heal_shrink_c, PK_ERROR_duplicate_tags},
      {"faces of two bodies", {hb.hole, blk.faces[0]}, PK_FACE_heal_shrink_c, PK_ERROR_not_in_same_body},
      {"not a face", {hb.top_ring}, PK_FACE_heal_shrink_c, PK_ERROR_wrong_entity},
      {"every face", all, PK_FACE_heal_shrink_c, PK_ERROR_operation_failed},
      {"every face, no healing", all, PK_FACE_heal_no_c, PK_ERROR_operation_failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int n = -1;
    EXPECT_EQ(DeleteFaces(c.faces, c.heal, PK_LOGICAL_false, &n, nullptr), c.code);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(Snapshot(hb.body), before);
  }
}

TEST(DeleteFaces, WithoutHealingTheOpeningGetsAFaceWithoutSurface) {
  struct Case {
    const char* name;
    std::function<void(Tag& body, TagList& feature, Tag& kept_face)> make;
    size_t loops, faces, edges;  // of the new face; of the body after
  };
  const std::vector<Case> cases = {
      {"pocket: one opening, the edges inside go",
       [](Tag& body, TagList& feature, Tag& kept) {
         const auto pb = MakePocketBlock(10, 8, 4, 5, 1);
         body = pb.body;
         feature = pb.pocket;
         kept = pb.top;
       },
       1, 7, 13},
      {"through hole: one face, two rims",
       [](Tag& body, TagList& feature, Tag& kept) {
         const auto hb = storetest::MakeHoledBlock(10, 5, 2);
         body = hb.body;
         feature = {hb.hole};
         kept = hb.top;
       },
       2, 7, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storetest::FreshSession();
    store::Session& s = store::TheSession();
    Tag body = 0, kept = 0;
    TagList feature;
    c.make(body, feature, kept);
    const Tag rim = s.Get<store::Fin>(s.Get<store::Loop>(s.Get<store::Face>(feature[0])->loops[0])->first_fin)->edge;
    int n = 0;
    ASSERT_EQ(DeleteFaces(feature, PK_FACE_heal_no_c, PK_LOGICAL_false, &n, nullptr), PK_ERROR_no_errors);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(store::CheckBodyStructure(s, body), "");
    const store::Body* b = s.Get<store::Body>(body);
    ASSERT_EQ(b->faces.size(), c.faces);
    EXPECT_EQ(b->edges.size(), c.edges);
    const store::Face* rubber = s.Get<store::Face>(b->faces.back());
    EXPECT_EQ(rubber->surface, 0);
    EXPECT_EQ(rubber->loops.size(), c.loops);
    // The rim edge stays, now between the kept face and the new face.
    const TagList fins = store::EdgeFins(s, rim);
    ASSERT_EQ(fins.size(), 2u);
    std::set<Tag> faces;
    for (Tag f : fins) faces.insert(s.Get<store::Loop>(s.Get<store::Fin>(f)->loop)->face);
    EXPECT_EQ(faces, (std::set<Tag>{kept, b->faces.back()}));
    for (Tag f : feature) EXPECT_EQ(s.Find(f), nullptr);
  }
}

TEST(DeleteFaces, BlendDeletionGrowsTheNeighboursAndTracksThem) {
  storetest::FreshSession();
  const double fr = 2;
  const auto p = MakeRoundedBlock(10, 20, 30, fr, false);
  const Tag round = p.sides[2];
  PK_FACE_delete_blends_o_t o;
  PK_FACE_delete_blends_o_m(o);
  PK_TOPOL_track_r_t tracking{};
  PK_TOPOL_local_r_t result{};
  ASSERT_EQ(PK_FACE_delete_blends(1, &round, 1e-5, &o, &tracking, &result), PK_ERROR_no_errors);
  EXPECT_EQ(result.status, PK_local_status_ok_c);
  EXPECT_NEAR(Volume(p.body), 10.0 * 20 * 30, 1e-6 * 6000);
  ASSERT_EQ(tracking.n_track_records, 1);
  ASSERT_EQ(tracking.track_records[0].n_original_topols, 1);
  EXPECT_EQ(tracking.track_records[0].original_topols[0], round);
  // The faces either side of the round grew over it.
  const std::set<Tag> grown(tracking.track_records[0].product_topols,
                            tracking.track_records[0].product_topols + tracking.track_records[0].n_product_topols);
  EXPECT_TRUE(grown.count(p.sides[1]) && grown.count(p.sides[3]));
  PK_TOPOL_track_r_f(&tracking);
  PK_TOPOL_local_r_f(&result);

  o.cap_kind = 1;
  EXPECT_EQ(PK_FACE_delete_blends(1, &p.top, 1e-5, &o, nullptr, nullptr), PK_ERROR_bad_option_data);
}

TEST(DeleteFaces, ABlendDeletionThatCannotHealLeavesTheBodyAsItWas) {
  storetest::FreshSession();
  // Two rounds that meet take the whole back face: the neighbours cannot grow to close it.
  const auto p = MakeRoundedBlock(10, 20, 30, 5, true);
  const auto before = Snapshot(p.body);
  const Tag next = store::TheSession().PeekNextTag();
  PK_FACE_delete_blends_o_t o;
  PK_FACE_delete_blends_o_m(o);
  const PK_FACE_t rounds[] = {p.sides[2], p.sides[3]};
  PK_TOPOL_track_r_t tracking{};
  PK_TOPOL_local_r_t result{};
  EXPECT_EQ(PK_FACE_delete_blends(2, rounds, 1e-5, &o, &tracking, &result), PK_ERROR_operation_failed);
  EXPECT_EQ(tracking.n_track_records, 0);
  EXPECT_EQ(Snapshot(p.body), before);
  EXPECT_EQ(store::TheSession().PeekNextTag(), next);
  PK_TOPOL_track_r_f(&tracking);
  PK_TOPOL_local_r_f(&result);
}

TEST(DeleteFaces, FacesDeletedFromASheetLeaveTheOthersAlone) {
  storetest::FreshSession();
  const auto blk = storetest::MakeBlock();
  const PK_FACE_t two[] = {blk.faces[0], blk.faces[2]};  // bottom and front share an edge
  PK_BODY_t sheet = 0;
  ASSERT_EQ(PK_FACE_make_sheet_body(2, two, &sheet), PK_ERROR_no_errors);
  store::Session& s = store::TheSession();
  const TagList faces = s.Get<store::Body>(sheet)->faces;
  ASSERT_EQ(faces.size(), 2u);
  Name(faces[1], "front");
  EXPECT_EQ(PK_FACE_delete_from_sheet(0, nullptr), PK_ERROR_no_errors);
  EXPECT_EQ(PK_FACE_delete_from_sheet_body(blk.faces[1]), PK_ERROR_wrong_entity);  // a face of a solid
  ASSERT_EQ(PK_FACE_delete_from_sheet_body(faces[0]), PK_ERROR_no_errors);
  const store::Body* b = s.Get<store::Body>(sheet);
  ASSERT_EQ(b->faces, TagList{faces[1]});
  EXPECT_EQ(NameOf(faces[1]), "front");
  EXPECT_EQ(b->edges.size(), 4u);
  EXPECT_EQ(store::CheckBodyStructure(s, sheet), "");
  const auto before = Snapshot(sheet);
  EXPECT_EQ(PK_FACE_delete_from_sheet(1, &faces[1]), PK_ERROR_operation_failed);  // the last face
  EXPECT_EQ(Snapshot(sheet), before);
}

TEST(DeleteFaces, SolidsFromFacesCapTheOpenings) {
  struct Case {
    const char* name;
    std::function<void(Tag& body, TagList& faces, double& volume)> make;
    int heal;
  };
  const std::vector<Case> cases = {
      {"hole", [](Tag& body, TagList& faces, double& v) {
         const auto hb = storetest::MakeHoledBlock(10, 5, 2);
         body = hb.body;
         faces = {hb.hole};
         v = kPi * 4 * 5;
       }, PK_FACE_heal_grow_c},
      {"pocket", [](Tag& body, TagList& faces, double& v) {
         const auto pb = MakePocketBlock(10, 8, 4, 5, 1);
         body = pb.body;
         faces = pb.pocket;
         v = 20.0 * 20 * 8 - Volume(pb.body);
       }, PK_FACE_heal_yes_c},
      // A B-surface copy: the drill's wall lies on a surface closed round the axis but not periodic,
      // and the ring edges of the solid made from it start away from that surface's closure.
      {"bsurface blind hole", [](Tag& body, TagList& faces, double& v) {
         const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(40, 30, 20)).Shape();
         const TopoDS_Shape drill = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 15, 12), gp_Dir(0, 0, 1)), 3, 10).Shape();
         body = occttest::ShapeIntoStore(BRepAlgoAPI_Cut(block, drill).Shape(), true);
         for (Tag f : FacesOf(body)) {
           PK_BOX_t box;
           if (PK_TOPOL_find_box(f, &box) == PK_ERROR_no_errors && box.coord[0] > 16.9 && box.coord[3] < 23.1 &&
               box.coord[2] > 11.9)
             faces.push_back(f);
         }
         v = kPi * 9 * 8;
       }, PK_FACE_heal_grow_c},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storetest::FreshSession();
    Tag body = 0;
    TagList faces;
    double volume = 0;
    c.make(body, faces, volume);
    Name(faces[0], "feature");
    const auto before = Snapshot(body);
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    PK_local_check_t* checks = nullptr;
    ASSERT_EQ(PK_FACE_make_solid_bodies(static_cast<int>(faces.size()), faces.data(), c.heal, PK_LOGICAL_true, &n,
                                        &bodies, &checks),
              PK_ERROR_no_errors);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(checks[0], PK_local_check_ok_c);
    EXPECT_NEAR(Volume(bodies[0]), volume, 1e-5 * volume);
    EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), bodies[0]), "");
    PK_BODY_check_o_t check;
    PK_BODY_check_o_m(check);
    int n_faults = -1;
    PK_check_fault_t* faults = nullptr;
    ASSERT_EQ(PK_BODY_check(bodies[0], &check, &n_faults, &faults), PK_ERROR_no_errors);
    EXPECT_EQ(n_faults, 0);
    PK_MEMORY_free(faults);
    EXPECT_EQ(Snapshot(body), before);  // the faces themselves are unchanged
    int named = 0;
    for (Tag f : FacesOf(bodies[0])) named += NameOf(f) == "feature";
    EXPECT_EQ(named, 1);
    PK_MEMORY_free(bodies);
    PK_MEMORY_free(checks);
  }
}

// Faces whose one opening is not planar, for capping with a patch: the wall and floor of a drill
// into a ridge (a rim bent at a right angle, which a patch misses by far more than a ten-thousandth
// of its size, and which is refused at the patch) and of a drill into a cylinder's side (a
// saddle-shaped rim that a patch meets, which makes a valid solid); analytic and B-surface copies.
TEST(DeleteFaces, ASolidFromFacesCapsANonPlanarOpeningOnlyWithAPatchThatMeetsIt) {
  struct Case {
    const char* name;
    bool ridge;
    bool bsurface;
  };
  for (const Case c : {Case{"drill into a ridge", true, false}, Case{"drill into a ridge (B-surface)", true, true},
                       Case{"drill into a cylinder", false, false}, Case{"drill into a cylinder (B-surface)", false, true}}) {
    SCOPED_TRACE(c.name);
    storetest::FreshSession();
    TopoDS_Shape shape;
    if (c.ridge) {
      // A ridge of two faces at a right angle, drilled from above on its crest.
      const TopoDS_Shape roof = BRepPrimAPI_MakeWedge(40.0, 20.0, 30.0, 20.0, 0.0, 20.0, 30.0).Shape();
      const TopoDS_Shape drill = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 8, 15), gp_Dir(0, 1, 0)), 6, 20).Shape();
      shape = BRepAlgoAPI_Cut(roof, drill).Shape();
    } else {
      const TopoDS_Shape rod = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), 20, 40).Shape();
      const TopoDS_Shape drill = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 0, 12), gp_Dir(0, 0, 1)), 3, 10).Shape();
      shape = BRepAlgoAPI_Cut(rod, drill).Shape();
    }
    const Tag body = occttest::ShapeIntoStore(shape, c.bsurface);
    // The drill takes off its cylinder below the rod's surface: the rod less the drilled rod.
    const double removed = c.ridge ? 0.0 : kPi * 20 * 20 * 40 - Volume(body);
    TagList faces;
    for (Tag f : FacesOf(body)) {
      PK_BOX_t box;
      if (PK_TOPOL_find_box(f, &box) != PK_ERROR_no_errors) continue;
      const bool inside = c.ridge ? box.coord[0] > 13.9 && box.coord[3] < 26.1 && box.coord[2] > 8.9 && box.coord[5] < 21.1
                                 : box.coord[0] > 16.9 && box.coord[3] < 23.1 && box.coord[5] < 20.1;
      if (inside) faces.push_back(f);
    }
    ASSERT_EQ(faces.size(), 2u);
    int parts_before = 0;
    PK_PART_t* parts = nullptr;
    PK_SESSION_ask_parts(&parts_before, &parts);
    PK_MEMORY_free(parts);
    int n = -1;
    PK_BODY_t* bodies = nullptr;
    const PK_ERROR_code_t e = PK_FACE_make_solid_bodies(static_cast<int>(faces.size()), faces.data(), PK_FACE_heal_yes_c,
                                                        PK_LOGICAL_true, &n, &bodies, nullptr);
    int parts_after = 0;
    PK_SESSION_ask_parts(&parts_after, &parts);
    PK_MEMORY_free(parts);
    if (c.ridge) {
      EXPECT_EQ(e, PK_ERROR_operation_failed);
      EXPECT_EQ(parts_after, parts_before);
      continue;
    }
    ASSERT_EQ(e, PK_ERROR_no_errors);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(parts_after, parts_before + 1);
    // The patch spans the rim, not the rod's surface: the solid holds the drilled volume less the
    // sliver between the two (the rod's sagitta over the drill is 0.23, the cap 28 in area).
    EXPECT_NEAR(Volume(bodies[0]), removed, 0.02 * removed);
    PK_BODY_check_o_t check;
    PK_BODY_check_o_m(check);
    int n_faults = -1;
    PK_check_fault_t* faults = nullptr;
    ASSERT_EQ(PK_BODY_check(bodies[0], &check, &n_faults, &faults), PK_ERROR_no_errors);
    EXPECT_EQ(n_faults, 0);
    PK_MEMORY_free(faults);
    PK_MEMORY_free(bodies);
  }
}

TEST(DeleteFaces, ASolidFromFacesThatCannotCloseFails) {
  storetest::FreshSession();
  const auto blk = storetest::MakeBlock();
  // Two opposite sides of a block leave openings that no cap closes.
  const PK_FACE_t two[] = {blk.faces[2], blk.faces[3]};
  int parts_before = 0;
  PK_PART_t* parts = nullptr;
  PK_SESSION_ask_parts(&parts_before, &parts);
  PK_MEMORY_free(parts);
  int n = -1;
  PK_BODY_t* bodies = nullptr;
  EXPECT_EQ(PK_FACE_make_solid_bodies(2, two, PK_FACE_heal_grow_c, PK_LOGICAL_true, &n, &bodies, nullptr),
            PK_ERROR_operation_failed);
  EXPECT_EQ(n, -1);
  int parts_after = 0;
  PK_SESSION_ask_parts(&parts_after, &parts);
  PK_MEMORY_free(parts);
  EXPECT_EQ(parts_after, parts_before);
}

}  // namespace
}  // namespace kivu::pk
