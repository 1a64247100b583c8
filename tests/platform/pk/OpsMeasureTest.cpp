// Mass properties, point containment and ray picks on fixture bodies with known answers: a block, a
// block with a through hole, a cylinder, a sphere and a cone.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "OpsFixtures.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_ops.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/Surface.h"
#include "pk/store/Store.h"

namespace kivu::pk {
namespace {

using opstest::kPi;
using storetest::FreshSession;

// Each test builds its bodies in a fresh session and compares what the mass property, containment
// and pick calls return with values worked out by hand. Eval and Pick fill the option structures
// with their defaults and change only what a test varies. RaiseTop edits the store's records
// directly, so that one test can ask the same questions before and after a change. Tags are good
// for one test only, since SetUp renews the session.
class OpsMeasure : public ::testing::Test {
 protected:
  void SetUp() override { FreshSession(); }
};

// The zero defaults matter: a test reads amount after refused calls to see that nothing was
// written. The inertia is a 3 x 3 matrix with its diagonal at 0, 4 and 8.
struct Props {
  double amount = 0, mass = 0, periphery = 0;
  PK_VECTOR_t centre{};
  double inertia[9] = {};
};

// Returns the error code rather than asserting on it, so the same helper serves the tests that
// expect a refusal. The periphery is asked for by the option defaults.
PK_ERROR_code_t Eval(std::vector<PK_TOPOL_t> topols, Props& p, PK_mass_t mass = PK_mass_m_of_i_c,
                     double accuracy = 0.999) {
  PK_TOPOL_eval_mass_props_o_t o;
  PK_TOPOL_eval_mass_props_o_m(o);
  o.mass = mass;
  return PK_TOPOL_eval_mass_props(static_cast<int>(topols.size()), topols.data(), accuracy, &o, &p.amount, &p.mass,
                                  &p.centre, p.inertia, &p.periphery);
}

// For a solid the amount is the volume and the periphery is the surface area. The mass is compared
// with the volume too, which holds for a density of 1.
TEST_F(OpsMeasure, MassPropertiesOfSolidsMatchTheirFormulas) {
  struct Case {
    const char* name;
    std::function<PK_BODY_t()> make;
    double volume, area;
    double centre[3];
  };
  const double h = 10, height = 5, r = 2;  // the holed block: [-h, h]^2 x [0, height], hole radius r
  // The area of the holed block is two squares less the hole's discs, four outer walls and the
  // hole's wall: 800 - 8 pi + 400 + 20 pi. The cone of radius 3 and height 4 has a slant of 5,
  // hence pi * 3 * 5 for its side, and its centre lies a quarter of the height above the base, at
  // z = 1.
  const Case cases[] = {
      {"block", [] { return storetest::MakeBlock(10, 20, 30).body; }, 6000, 2200, {5, 10, 15}},
      {"holed block", [&] { return storetest::MakeHoledBlock(h, height, r).body; },
       4 * h * h * height - kPi * r * r * height, 8 * h * h - 2 * kPi * r * r + 8 * h * height + 2 * kPi * r * height,
       {0, 0, height / 2}},
      {"cylinder", [] { return opstest::Cylinder(1.5, 4); }, kPi * 1.5 * 1.5 * 4, 2 * kPi * 1.5 * 1.5 + 2 * kPi * 1.5 * 4,
       {0, 0, 2}},
      {"sphere", [] { return opstest::Sphere(2); }, 4.0 / 3.0 * kPi * 8, 4 * kPi * 4, {0, 0, 0}},
      {"cone", [] { return storetest::MakeCone(3, 4).body; }, kPi * 9 * 4 / 3, kPi * 9 + kPi * 3 * 5, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Props p;
    ASSERT_EQ(Eval({c.make()}, p), 0);
    // Volumes and areas are held to a relative tolerance, the centre to an absolute one because
    // its expected coordinates may be 0.
    EXPECT_NEAR(p.amount, c.volume, 1e-6 * c.volume);
    EXPECT_NEAR(p.mass, c.volume, 1e-6 * c.volume);
    EXPECT_NEAR(p.periphery, c.area, 1e-6 * c.area);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p.centre.coord[i], c.centre[i], 1e-6);
  }
}

// The block's centre is (5, 10, 15), so the reference point shows clearly: the first diagonal term
// is 6000 * 1300 / 12 = 650000 about the centre, but would be 2600000 about the origin.
TEST_F(OpsMeasure, InertiaOfABlockIsAboutItsCentre) {
  Props p;
  ASSERT_EQ(Eval({storetest::MakeBlock(10, 20, 30).body}, p), 0);
  const double m = 6000;
  EXPECT_NEAR(p.inertia[0], m * (20 * 20 + 30 * 30) / 12, 1e-6 * m * 100);
  EXPECT_NEAR(p.inertia[4], m * (10 * 10 + 30 * 30) / 12, 1e-6 * m * 100);
  EXPECT_NEAR(p.inertia[8], m * (10 * 10 + 20 * 20) / 12, 1e-6 * m * 100);
  // About the origin this product of inertia would have the size 6000 * 5 * 10, so a value near
  // zero also confirms the reference point.
  EXPECT_NEAR(p.inertia[1], 0.0, 1e-6 * m);
}

TEST_F(OpsMeasure, FaceAreaAndPerimeterCountEveryLoopOnce) {
  const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);
  PK_TOPOL_eval_mass_props_o_t o;
  PK_TOPOL_eval_mass_props_o_m(o);
  // Stopping at the mass means no centre or inertia is asked for, and null is passed for both.
  o.mass = PK_mass_mass_c;
  double area = 0, mass = 0, periphery = -1;
  ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &hb.top, 0.9, &o, &area, &mass, nullptr, nullptr, &periphery), 0);
  EXPECT_NEAR(area, 400 - 4 * kPi, 1e-6);
  // For a face the amount is its area and the periphery the length of its loops: 4 * 20 for the
  // outer square plus 2 * pi * 2 for the hole.
  EXPECT_NEAR(periphery, 80 + 4 * kPi, 1e-6);
  // The hole's wall: two ring edges bound it; no seam is counted.
  ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &hb.hole, 0.9, &o, &area, &mass, nullptr, nullptr, &periphery), 0);
  EXPECT_NEAR(area, 2 * kPi * 2 * 5, 1e-6);
  // Two circles of 4 pi each. Counting the seam would add its length of 5 for each pass.
  EXPECT_NEAR(periphery, 2 * 2 * kPi * 2, 1e-6);
  // Two faces together: the sum.
  const PK_TOPOL_t both[2] = {hb.top, hb.bottom};
  ASSERT_EQ(PK_TOPOL_eval_mass_props(2, both, 0.9, &o, &area, &mass, nullptr, nullptr, nullptr), 0);
  EXPECT_NEAR(area, 2 * (400 - 4 * kPi), 1e-6);
}

TEST_F(OpsMeasure, MassPropertiesRefuseBadArguments) {
  const storetest::Block b = storetest::MakeBlock();
  // One Props is shared by all the refused calls, so the single check of amount after them covers
  // every one.
  Props p;
  EXPECT_EQ(Eval({b.body}, p, PK_mass_m_of_i_c, 0.0), PK_ERROR_bad_value);
  EXPECT_EQ(Eval({b.body}, p, PK_mass_m_of_i_c, 1.5), PK_ERROR_bad_value);
  EXPECT_EQ(Eval({b.body}, p, 12345), PK_ERROR_bad_option_data);
  // A body and one of its faces cannot be measured in one call, although each is accepted alone.
  EXPECT_EQ(Eval({b.body, b.faces[0]}, p), PK_ERROR_wrong_entity);
  EXPECT_EQ(Eval({b.shell}, p), PK_ERROR_wrong_entity);
  EXPECT_EQ(Eval({424242}, p), PK_ERROR_not_an_entity);
  EXPECT_EQ(p.amount, 0.0);  // untouched on failure
  // The old-style defaults ask for the amount only when the mass is not asked.
  double amount = 0, mass = -1;
  PK_TOPOL_eval_mass_props_o_t o;
  PK_TOPOL_eval_mass_props_o_m(o);
  o.mass = PK_mass_no_c;
  o.periphery = PK_mass_periphery_no_c;
  ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &b.body, 0.99, &o, &amount, &mass, nullptr, nullptr, nullptr), 0);
  EXPECT_NEAR(amount, 6000, 1e-6);
  // The mass was not asked for, so the -1 it started with must survive the call.
  EXPECT_EQ(mass, -1);
}

TEST_F(OpsMeasure, ContainmentNamesTheRegionOrTheBoundaryEntity) {
  const storetest::Block b = storetest::MakeBlock(10, 20, 30);
  PK_REGION_t* regions = nullptr;
  int nr = 0;
  ASSERT_EQ(PK_BODY_ask_regions(b.body, &nr, &regions), 0);
  ASSERT_EQ(nr, 2);
  // The rest of the test relies on this order, the void region first and the solid one second. The
  // tags are copied out before the array is freed.
  const PK_REGION_t void_region = regions[0], solid_region = regions[1];
  PK_MEMORY_free(regions);
  struct Case {
    const char* name;
    PK_VECTOR_t point;
    PK_ENCLOSE_t where;
    PK_TOPOL_t topol;
  };
  // The corner also lies on three faces and three edges, yet the vertex is the entity expected.
  // Inside and outside points name a region instead.
  const Case cases[] = {
      {"inside", {{5, 5, 5}}, PK_ENCLOSE_inside_c, solid_region},
      {"outside", {{-1, 5, 5}}, PK_ENCLOSE_outside_c, void_region},
      {"far outside", {{100, 100, 100}}, PK_ENCLOSE_outside_c, void_region},
      {"on the bottom face", {{5, 5, 0}}, PK_ENCLOSE_on_c, b.faces[0]},
      {"on a corner", {{10, 20, 30}}, PK_ENCLOSE_on_c, b.vertices[7]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PK_ENCLOSE_t where = 0;
    PK_TOPOL_t topol = -1;
    ASSERT_EQ(PK_BODY_contains_vector(b.body, c.point, &where, &topol), 0);
    EXPECT_EQ(where, c.where);
    EXPECT_EQ(topol, c.topol);
  }
  // A point on an edge names an edge of the body that runs through it.
  PK_ENCLOSE_t where = 0;
  PK_TOPOL_t topol = 0;
  ASSERT_EQ(PK_BODY_contains_vector(b.body, PK_VECTOR_t{{5, 0, 0}}, &where, &topol), 0);
  EXPECT_EQ(where, PK_ENCLOSE_on_c);
  PK_CLASS_t cls = 0;
  // The test does not fix which index in the block's edge list this edge has, so it checks the
  // class and then asks the edge itself whether it contains the point.
  ASSERT_EQ(PK_ENTITY_ask_class(topol, &cls), 0);
  EXPECT_EQ(cls, PK_CLASS_edge);
  PK_TOPOL_t on_edge = 0;
  ASSERT_EQ(PK_EDGE_contains_vector(topol, PK_VECTOR_t{{5, 0, 0}}, &on_edge), 0);
  EXPECT_EQ(on_edge, topol);
}

TEST_F(OpsMeasure, ContainmentSeesTheHoleOfAHoledBlock) {
  const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);
  PK_ENCLOSE_t where = 0;
  // The point is on the hole's axis, within the block's outer extents but outside its material.
  ASSERT_EQ(PK_BODY_contains_vector(hb.body, PK_VECTOR_t{{0, 0, 2.5}}, &where, nullptr), 0);
  EXPECT_EQ(where, PK_ENCLOSE_outside_c);
  ASSERT_EQ(PK_BODY_contains_vector(hb.body, PK_VECTOR_t{{5, 5, 2.5}}, &where, nullptr), 0);
  EXPECT_EQ(where, PK_ENCLOSE_inside_c);
  PK_TOPOL_t topol = 0;
  ASSERT_EQ(PK_BODY_contains_vector(hb.body, PK_VECTOR_t{{2, 0, 2.5}}, &where, &topol), 0);
  EXPECT_EQ(where, PK_ENCLOSE_on_c);
  EXPECT_EQ(topol, hb.hole);
  EXPECT_EQ(PK_BODY_contains_vector(hb.top, PK_VECTOR_t{{0, 0, 0}}, &where, nullptr), PK_ERROR_wrong_entity);
}

// Raises the top of a MakeBlock block (its four top corners, their edges and the top plane) to z.
void RaiseTop(const storetest::Block& b, double z) {
  // Only the top's own geometry needs replacing: the side planes and the vertical lines still
  // contain the raised vertices. The corners stored in b keep their old coordinates.
  store::Session& s = store::TheSession();
  for (size_t i = 4; i < 8; ++i) {
    const geom::Vec3 c = b.corners[i];
    s.Mut<store::PointEnt>(s.Get<store::Vertex>(b.vertices[i])->point)->geom =
        std::make_shared<geom::Point>(geom::Vec3{c.x, c.y, z});
  }
  auto is_top = [&](store::Tag v) {
    for (size_t i = 4; i < 8; ++i)
      if (b.vertices[i] == v) return true;
    return false;
  };
  for (store::Tag e : b.edges) {
    const store::Edge* er = s.Get<store::Edge>(e);
    // A vertical edge has just one end among the top vertices and a bottom edge has none, so only
    // the four top edges pass.
    if (!is_top(er->start) || !is_top(er->end)) continue;
    // The unchecked cast relies on every edge of the block lying on a line.
    const auto& line = static_cast<const geom::Line&>(*s.Get<store::CurveEnt>(er->curve)->geom).Data();
    s.Mut<store::CurveEnt>(er->curve)->geom =
        std::make_shared<geom::Line>(geom::LineData{{line.pvec.x, line.pvec.y, z}, line.direction});
  }
  const store::Tag top_plane = s.Get<store::Face>(b.faces[1])->surface;
  s.Mut<store::SurfaceEnt>(top_plane)->geom =
      std::make_shared<geom::Plane>(geom::PlaneData{{0, 0, z}, {0, 0, 1}, {1, 0, 0}});
}

TEST_F(OpsMeasure, AnswersFollowChangesToTheBody) {
  // Answers about one body come from one conversion of it while it stays as it is, and from a new one
  // as soon as any of its records changes.
  const storetest::Block b = storetest::MakeBlock(10, 20, 30);
  PK_ENCLOSE_t where = 0;
  Props p;
  // Asking before the change matters: it gives a conversion of the old body the chance to be
  // reused wrongly afterwards.
  ASSERT_EQ(PK_BODY_contains_vector(b.body, PK_VECTOR_t{{5, 5, 45}}, &where, nullptr), 0);
  EXPECT_EQ(where, PK_ENCLOSE_outside_c);
  ASSERT_EQ(PK_BODY_contains_vector(b.body, PK_VECTOR_t{{5, 5, 60}}, &where, nullptr), 0);
  EXPECT_EQ(where, PK_ENCLOSE_outside_c);
  ASSERT_EQ(Eval({b.body}, p), 0);
  EXPECT_NEAR(p.amount, 6000, 1e-6);
  // The height goes from 30 to 60, so z = 45 moves inside, z = 60 lands on the top face and the
  // volume doubles to 12000.
  RaiseTop(b, 60);
  ASSERT_EQ(PK_BODY_contains_vector(b.body, PK_VECTOR_t{{5, 5, 45}}, &where, nullptr), 0);
  EXPECT_EQ(where, PK_ENCLOSE_inside_c);
  PK_TOPOL_t topol = 0;
  ASSERT_EQ(PK_BODY_contains_vector(b.body, PK_VECTOR_t{{5, 5, 60}}, &where, &topol), 0);
  EXPECT_EQ(where, PK_ENCLOSE_on_c);
  EXPECT_EQ(topol, b.faces[1]);
  ASSERT_EQ(Eval({b.body}, p), 0);
  EXPECT_NEAR(p.amount, 12000, 1e-6);
}

struct Hit {
  PK_TOPOL_t face;
  double distance;
};

// A tf of 0 passes no transform array at all. The hits are copied out before the result is freed,
// and freeing must also reset its pointer to null.
std::vector<Hit> Pick(PK_BODY_t body, PK_VECTOR_t from, PK_VECTOR_t dir, int max_faces = -1, bool sorted = true,
                      PK_TRANSF_t tf = 0) {
  PK_BODY_pick_topols_o_t o;
  PK_BODY_pick_topols_o_m(o);
  o.max_faces = max_faces;
  o.sort_by_distance = sorted ? PK_LOGICAL_true : PK_LOGICAL_false;
  PK_BODY_pick_topols_r_t r{};
  const PK_TRANSF_t tfs[1] = {tf};
  EXPECT_EQ(PK_BODY_pick_topols(1, &body, tf ? tfs : nullptr, 1, &from, &dir, &o, &r), 0);
  std::vector<Hit> out;
  for (int i = 0; i < r.n_faces; ++i) out.push_back({r.faces[i].topol, r.faces[i].distance});
  PK_BODY_pick_topols_r_f(&r);
  EXPECT_EQ(r.faces, nullptr);
  return out;
}

TEST_F(OpsMeasure, RayPicksComeNearestFirstAndIncludeTheStart) {
  const storetest::Block b = storetest::MakeBlock(10, 20, 30);  // faces: bottom, top, ...
  // The direction has length 2 on purpose: the distances expected are true lengths, 10 and 40, not
  // the ray parameters 5 and 20.
  auto hits = Pick(b.body, PK_VECTOR_t{{5, 5, -10}}, PK_VECTOR_t{{0, 0, 2}});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].face, b.faces[0]);
  EXPECT_NEAR(hits[0].distance, 10, 1e-9);
  EXPECT_EQ(hits[1].face, b.faces[1]);
  EXPECT_NEAR(hits[1].distance, 40, 1e-9);
  // From a point on the bottom face: that face at distance 0 comes first, then the top.
  hits = Pick(b.body, PK_VECTOR_t{{5, 5, 0}}, PK_VECTOR_t{{0, 0, 1}}, 2);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_NEAR(hits[0].distance, 0, 1e-9);
  EXPECT_EQ(hits[1].face, b.faces[1]);
  // The nearest one only; nothing behind the start; nothing when the ray misses.
  EXPECT_EQ(Pick(b.body, PK_VECTOR_t{{5, 5, -10}}, PK_VECTOR_t{{0, 0, 1}}, 1).size(), 1u);
  EXPECT_TRUE(Pick(b.body, PK_VECTOR_t{{5, 5, 40}}, PK_VECTOR_t{{0, 0, 1}}).empty());
  EXPECT_TRUE(Pick(b.body, PK_VECTOR_t{{50, 5, -10}}, PK_VECTOR_t{{0, 0, 1}}).empty());
}

TEST_F(OpsMeasure, RayPicksGoThroughHolesAndFollowTransforms) {
  const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);
  EXPECT_TRUE(Pick(hb.body, PK_VECTOR_t{{0, 0, -10}}, PK_VECTOR_t{{0, 0, 1}}).empty());
  // The ray starts at x = -20 and crosses walls at x = -10, -2, 2 and 10, which gives the
  // distances 10, 18, 22 and 30.
  auto hits = Pick(hb.body, PK_VECTOR_t{{-20, 0, 2.5}}, PK_VECTOR_t{{1, 0, 0}});
  ASSERT_EQ(hits.size(), 4u);  // outer wall, hole, hole, outer wall
  EXPECT_EQ(hits[1].face, hb.hole);
  EXPECT_EQ(hits[2].face, hb.hole);
  EXPECT_NEAR(hits[1].distance, 18, 1e-7);
  EXPECT_NEAR(hits[2].distance, 22, 1e-7);

  PK_TRANSF_sf_t sf{};
  for (int i = 0; i < 4; ++i) sf.matrix[i][i] = 1;
  sf.matrix[0][3] = 100;  // moved along x by 100
  PK_TRANSF_t tf = 0;
  ASSERT_EQ(PK_TRANSF_create(&sf, &tf), 0);
  // This ray would also miss the unmoved block, so the pick at x = 105 below is what proves that
  // the transform is applied.
  EXPECT_TRUE(Pick(hb.body, PK_VECTOR_t{{100, 0, -10}}, PK_VECTOR_t{{0, 0, 1}}, -1, true, tf).empty());
  hits = Pick(hb.body, PK_VECTOR_t{{105, 5, -10}}, PK_VECTOR_t{{0, 0, 1}}, -1, true, tf);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].face, hb.bottom);
}

TEST_F(OpsMeasure, RayPicksRefuseWhatTheyCannotDo) {
  const storetest::Block b = storetest::MakeBlock();
  PK_BODY_pick_topols_o_t o;
  PK_BODY_pick_topols_o_m(o);
  o.max_edges = 1;
  PK_VECTOR_t from{{0, 0, -1}}, dir{{0, 0, 1}}, zero{{0, 0, 0}};
  PK_BODY_pick_topols_r_t r{};
  EXPECT_EQ(PK_BODY_pick_topols(1, &b.body, nullptr, 1, &from, &dir, &o, &r), PK_ERROR_unsupported_operation);
  // Resetting the options drops the request for edges, which would otherwise still be there in the
  // calls that test other errors.
  PK_BODY_pick_topols_o_m(o);
  EXPECT_EQ(PK_BODY_pick_topols(1, &b.body, nullptr, 1, &from, &zero, &o, &r), PK_ERROR_bad_value);
  EXPECT_EQ(PK_BODY_pick_topols(1, &b.faces[0], nullptr, 1, &from, &dir, &o, &r), PK_ERROR_wrong_entity);
  // The result started out zeroed and no refused call may leave an array in it, so there is
  // nothing to free.
  EXPECT_EQ(r.faces, nullptr);
}

}  // namespace
}  // namespace kivu::pk
