// Body, face and edge checks: sound bodies pass with every test switched on; each kind of deliberately
// broken body gives a fault of its state naming the entity at fault (and only when its test is asked);
// the options and the error codes the callers test behave as they expect.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "OpsFixtures.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_consistency.h"
#include "pk/api/pk_ops.h"
#include "pk/bridge/ShapeReport.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/geometry/Transform.h"
#include "pk/store/Builder.h"
#include "pk/store/PartOps.h"
#include "pk/store/Store.h"

namespace kivu::pk {
namespace {

using storetest::FreshSession;
using store::Tag;

store::Session& S() { return store::TheSession(); }

class OpsCheck : public ::testing::Test {
 protected:
  void SetUp() override { FreshSession(); }
};

std::vector<PK_check_fault_t> CheckBody(PK_BODY_t body, const PK_BODY_check_o_t* o = nullptr,
                                        PK_ERROR_code_t expect = 0) {
  int n = -1;
  PK_check_fault_t* faults = nullptr;
  EXPECT_EQ(PK_BODY_check(body, o, &n, &faults), expect);
  std::vector<PK_check_fault_t> out;
  if (expect) return out;
  for (int i = 0; i < n; ++i) out.push_back(faults[i]);
  if (n == 0) {
    EXPECT_EQ(faults, nullptr);
  }
  PK_MEMORY_free(faults);
  return out;
}

std::string Describe(const std::vector<PK_check_fault_t>& f) {
  std::string s;
  for (const auto& x : f)
    s += std::string(CheckStateName(x.state)) + "(" + std::to_string(x.entity_1) + ", " + std::to_string(x.entity_2) + ") ";
  return s.empty() ? "valid" : s;
}

bool Has(const std::vector<PK_check_fault_t>& faults, PK_check_state_t state, Tag e1 = 0) {
  for (const auto& f : faults)
    if (f.state == state && (e1 == 0 || f.entity_1 == e1 || f.entity_2 == e1)) return true;
  return false;
}

TEST_F(OpsCheck, SoundBodiesPassEveryTest) {
  struct Case {
    const char* name;
    std::function<PK_BODY_t()> make;
  };
  const Case cases[] = {
      {"block", [] { return storetest::MakeBlock().body; }},
      {"holed block", [] { return storetest::MakeHoledBlock().body; }},
      {"cone", [] { return storetest::MakeCone().body; }},
      {"cylinder", [] { return opstest::Cylinder(1, 2); }},
      {"sphere", [] { return opstest::Sphere(1); }},
      {"sheet", [] {
         const storetest::HoledBlock hb = storetest::MakeHoledBlock();
         PK_BODY_t sheet = 0;
         EXPECT_EQ(PK_FACE_make_sheet_body(1, &hb.top, &sheet), 0);
         return sheet;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto faults = CheckBody(c.make());
    EXPECT_TRUE(faults.empty()) << Describe(faults);
  }
}

// Turns a sound solid inside out: every face and fin flipped, so that each face still lies on the
// left of its loops but every normal points into the material.
void TurnInsideOut(PK_BODY_t body) {
  const store::Body* b = S().Get<store::Body>(body);
  const store::TagList faces = b->faces;
  for (Tag f : faces) {
    S().Mut<store::Face>(f)->positive = !S().Get<store::Face>(f)->positive;
    for (Tag l : S().Get<store::Face>(f)->loops) {
      const store::TagList fins = store::LoopFins(S(), l);
      for (Tag fin : fins) S().Mut<store::Fin>(fin)->positive = !S().Get<store::Fin>(fin)->positive;
      // The loop runs the other way round: its fins in reverse order.
      store::Builder().SetLoopFins(l, store::TagList(fins.rbegin(), fins.rend()));
    }
  }
}

TEST_F(OpsCheck, BrokenBodiesGiveTheirFaults) {
  struct Case {
    const char* name;
    std::function<PK_BODY_t(Tag& at)> make;  // spoils a sound body; `at` is the entity at fault
    PK_check_state_t state;
  };
  const Case cases[] = {
      {"a vertex off its edges",
       [](Tag& at) {
         const storetest::Block b = storetest::MakeBlock();
         at = b.vertices[0];
         S().Mut<store::PointEnt>(S().Get<store::Vertex>(at)->point)->geom =
             std::make_shared<geom::Point>(geom::Vec3{-1, -1, -1});
         return b.body;
       },
       PK_EDGE_state_bad_vertex_c},
      {"an edge without a curve",
       [](Tag& at) {
         const storetest::Block b = storetest::MakeBlock();
         at = b.edges[3];
         S().Mut<store::Edge>(at)->curve = 0;
         return b.body;
       },
       PK_TOPOL_state_no_geom_c},
      {"a broken fin ring",
       [](Tag& at) {
         const storetest::Block b = storetest::MakeBlock();
         at = b.body;
         const Tag loop = S().Get<store::Face>(b.faces[2])->loops[0];
         S().Mut<store::Fin>(S().Get<store::Loop>(loop)->first_fin)->forward = 0;
         return b.body;
       },
       PK_BODY_state_corrupt_c},
      {"a body outside the size box",
       [](Tag& at) {
         const storetest::Block b = storetest::MakeBlock(2000, 10, 10);
         at = 0;
         return b.body;
       },
       PK_TOPOL_state_size_box_c},
      {"an inside-out solid",
       [](Tag& at) {
         const storetest::Block b = storetest::MakeBlock();
         TurnInsideOut(b.body);
         at = b.body;
         return b.body;
       },
       PK_BODY_state_inside_out_c},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tag at = 0;
    const PK_BODY_t body = c.make(at);
    const auto faults = CheckBody(body);
    EXPECT_TRUE(Has(faults, c.state, at)) << Describe(faults);
  }
}

// Moves the geometry of the faces, of their edges and of their vertices by `shift` along x, so that
// the faces, edges and vertices still fit each other.
void ShiftGeometry(const store::TagList& faces, double shift) {
  geom::Transform tf;
  tf.translation = {shift, 0, 0};
  tf.flag = 1;
  std::set<Tag> surfaces, curves, points;
  for (Tag f : faces) {
    surfaces.insert(S().Get<store::Face>(f)->surface);
    for (Tag l : S().Get<store::Face>(f)->loops)
      for (Tag fin : store::LoopFins(S(), l)) {
        const store::Edge* e = S().Get<store::Edge>(S().Get<store::Fin>(fin)->edge);
        curves.insert(e->curve);
        for (Tag v : {e->start, e->end})
          if (v) points.insert(S().Get<store::Vertex>(v)->point);
      }
  }
  for (Tag t : surfaces) S().Mut<store::SurfaceEnt>(t)->geom = S().Get<store::SurfaceEnt>(t)->geom->Transformed(tf);
  for (Tag t : curves) S().Mut<store::CurveEnt>(t)->geom = S().Get<store::CurveEnt>(t)->geom->Transformed(tf);
  for (Tag t : points) S().Mut<store::PointEnt>(t)->geom = S().Get<store::PointEnt>(t)->geom->Transformed(tf);
}

// A block with a box-shaped cavity, the cavity's geometry then moved by `shift` along x (its faces, edges
// and vertices stay consistent with each other). Gives the block's face on x = 10 and the cavity's faces.
struct CavityBlock {
  PK_BODY_t body = 0;
  Tag outer_x10 = 0;
  store::TagList cavity;
};

CavityBlock MakeCavityBlock(double shift) {
  CavityBlock out;
  const storetest::Block blk = storetest::MakeBlock(10, 20, 30);
  out.body = blk.body;
  EXPECT_TRUE(bridge::SubtractBox(S(), blk.body, {2, 2, 2}, {8, 8, 8}).ok());
  const store::Body* b = S().Get<store::Body>(blk.body);
  out.cavity = S().Get<store::Shell>(S().Get<store::Region>(b->regions[1])->shells[1])->back_faces;
  for (Tag f : blk.faces) {
    double box[6];
    if (geom::TopolBox(S(), f, box) && box[0] > 9.99 && box[3] < 10.01) out.outer_x10 = f;
  }
  ShiftGeometry(out.cavity, shift);
  return out;
}

// Faces that cross each other: a cavity moved half out of its block crosses the block's face on x = 10
// with its four faces along x, and the check names each pair once, in tag order; the same cavity well
// inside the block crosses nothing.
TEST_F(OpsCheck, CrossingFacesAreReportedInPairs) {
  const CavityBlock inside = MakeCavityBlock(0.5);
  ASSERT_EQ(inside.cavity.size(), 6u);
  ASSERT_NE(inside.outer_x10, 0);
  const auto sound = CheckBody(inside.body);
  EXPECT_TRUE(sound.empty()) << Describe(sound);

  FreshSession();
  const CavityBlock across = MakeCavityBlock(5);
  std::set<std::pair<Tag, Tag>> expected;
  for (Tag f : across.cavity) {
    double box[6];
    ASSERT_TRUE(geom::TopolBox(S(), f, box));
    if (box[3] - box[0] > 1) expected.emplace(std::min(f, across.outer_x10), std::max(f, across.outer_x10));
  }
  ASSERT_EQ(expected.size(), 4u);
  const auto faults = CheckBody(across.body);
  std::vector<std::pair<Tag, Tag>> pairs;
  for (const auto& f : faults)
    if (f.state == PK_FACE_state_bad_face_face_c) pairs.emplace_back(f.entity_1, f.entity_2);
  const std::set<std::pair<Tag, Tag>> found(pairs.begin(), pairs.end());
  EXPECT_EQ(found, expected) << Describe(faults);
  EXPECT_TRUE(std::is_sorted(pairs.begin(), pairs.end())) << Describe(faults);
  EXPECT_EQ(pairs.size(), expected.size()) << Describe(faults);
}

// A hole moved across the outer boundary of its block's top and bottom faces: each of those faces has
// loops that cross, and the hole's face crosses the block's side on x = 10.
TEST_F(OpsCheck, CrossingLoopsAreFaultsOfTheirFace) {
  const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);
  ShiftGeometry({hb.hole}, 9);
  const auto faults = CheckBody(hb.body);
  EXPECT_TRUE(Has(faults, PK_FACE_state_bad_loops_c, hb.top)) << Describe(faults);
  EXPECT_TRUE(Has(faults, PK_FACE_state_bad_loops_c, hb.bottom)) << Describe(faults);
  EXPECT_TRUE(Has(faults, PK_FACE_state_bad_face_face_c, hb.hole)) << Describe(faults);
}

TEST_F(OpsCheck, EachTestRunsOnlyWhenAsked) {
  const storetest::Block b = storetest::MakeBlock();
  S().Mut<store::PointEnt>(S().Get<store::Vertex>(b.vertices[0])->point)->geom =
      std::make_shared<geom::Point>(geom::Vec3{-1, -1, -1});
  PK_BODY_check_o_t o;
  PK_BODY_check_o_m(o);
  o.top_geo = PK_check_top_geo_no_c;
  o.loops = PK_check_loops_no_c;
  o.fa_X = PK_check_fa_X_no_c;
  o.fa_fa = PK_check_fa_fa_no_c;
  o.sh = PK_check_sh_no_c;
  EXPECT_TRUE(CheckBody(b.body, &o).empty());
  o.top_geo = PK_check_top_geo_yes_c;
  EXPECT_FALSE(CheckBody(b.body, &o).empty());
}

TEST_F(OpsCheck, FaultCountVersionsAndTokens) {
  // Three vertices off their edges: three faults or more, cut to the count asked.
  const storetest::Block b = storetest::MakeBlock();
  for (int i = 0; i < 3; ++i)
    S().Mut<store::PointEnt>(S().Get<store::Vertex>(b.vertices[i])->point)->geom =
        std::make_shared<geom::Point>(geom::Vec3{-5.0 - i, -5, -5});
  PK_BODY_check_o_t o;
  PK_BODY_check_o_m(o);
  EXPECT_GE(CheckBody(b.body, &o).size(), 3u);
  o.max_faults = 2;
  EXPECT_EQ(CheckBody(b.body, &o).size(), 2u);

  // The version-1 record of the session object: the first nine tests.
  PK_BODY_check_o_t v1{};
  v1.o_t_version = 1;
  v1.max_faults = 10;
  v1.geom = PK_check_geom_yes_c;
  v1.bgeom = PK_check_bgeom_yes_c;
  v1.mesh = PK_check_mesh_yes_c;
  v1.top_geo = PK_check_top_geo_yes_c;
  v1.size_box = PK_check_size_box_yes_c;
  v1.fa_X = PK_check_fa_X_yes_c;
  v1.loops = PK_check_loops_yes_c;
  v1.fa_fa = PK_check_fa_fa_yes_c;
  v1.sh = PK_check_sh_yes_c;
  EXPECT_FALSE(CheckBody(b.body, &v1).empty());
  EXPECT_TRUE(CheckBody(storetest::MakeBlock().body, &v1).empty());

  PK_BODY_check_o_m(o);
  o.geom = 12345;
  CheckBody(b.body, &o, PK_ERROR_bad_option_data);
  PK_BODY_check_o_m(o);
  o.o_t_version = 9;
  CheckBody(b.body, &o, PK_ERROR_bad_option_data);
  CheckBody(b.faces[0], nullptr, PK_ERROR_wrong_entity);
  CheckBody(777777, nullptr, PK_ERROR_not_an_entity);
  // An empty body cannot be checked: one of the two codes the session object tells apart.
  const Tag empty = store::Builder().Body(store::BodyType::Empty);
  CheckBody(empty, nullptr, PK_ERROR_check_not_run);
}

TEST_F(OpsCheck, FaceAndEdgeChecksLookAtTheirOwnEntities) {
  const storetest::Block b = storetest::MakeBlock();
  const Tag moved = b.vertices[0];  // the corner at the origin
  S().Mut<store::PointEnt>(S().Get<store::Vertex>(moved)->point)->geom =
      std::make_shared<geom::Point>(geom::Vec3{-1, -1, -1});
  // Faces and edges at that corner have faults; the top face and an edge far away do not.
  auto face_faults = [](Tag f) {
    PK_FACE_check_o_t o;
    PK_FACE_check_o_m(o);
    int n = -1;
    PK_check_fault_t* faults = nullptr;
    EXPECT_EQ(PK_FACE_check(f, &o, &n, &faults), 0);
    PK_MEMORY_free(faults);
    return n;
  };
  auto edge_faults = [](Tag e) {
    PK_EDGE_check_o_t o;
    PK_EDGE_check_o_m(o);
    int n = -1;
    PK_check_fault_t* faults = nullptr;
    EXPECT_EQ(PK_EDGE_check(e, &o, &n, &faults), 0);
    PK_MEMORY_free(faults);
    return n;
  };
  EXPECT_GT(face_faults(b.faces[0]), 0);  // the bottom face
  EXPECT_EQ(face_faults(b.faces[1]), 0);  // the top face
  int at_corner = 0, elsewhere = 0;
  for (Tag e : b.edges) {
    const store::Edge* er = S().Get<store::Edge>(e);
    (er->start == moved || er->end == moved ? at_corner : elsewhere) += edge_faults(e) > 0 ? 1 : 0;
  }
  EXPECT_EQ(at_corner, 3);
  EXPECT_EQ(elsewhere, 0);
  int n = 0;
  PK_check_fault_t* faults = nullptr;
  EXPECT_EQ(PK_FACE_check(b.edges[0], nullptr, &n, &faults), PK_ERROR_wrong_entity);
  EXPECT_EQ(PK_EDGE_check(b.faces[0], nullptr, &n, &faults), PK_ERROR_wrong_entity);
}

}  // namespace
}  // namespace kivu::pk
