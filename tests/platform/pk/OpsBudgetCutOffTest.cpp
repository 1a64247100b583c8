// Operations cut off by a spent operation budget: each fails as it fails for any failure of OCCT's
// (the kernel's failure code, or the check's "check failed" fault), the budget is counted as fired,
// and every body it was given is left exactly as it was, passes the kernel's check and keeps its
// volume; the same operation succeeds once the budget is ample again (faceting too, whose shape the
// kernel keeps between calls).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "DeleteFixtures.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/ops/Budget.h"

namespace kivu::pk {
namespace {

using namespace deletetest;

// A budget spent before the operation takes its first step.
constexpr double kSpentBudget = 1e-9;

PK_AXIS2_sf_t FrameAt(double x, double y, double z) {
  PK_AXIS2_sf_t f{};
  f.location = {{x, y, z}};
  f.axis = {{0, 0, 1}};
  f.ref_direction = {{1, 0, 0}};
  return f;
}

// An upright cylinder through the top of the block 10 x 20 x 30.
PK_BODY_t PostThroughTop() {
  PK_AXIS2_sf_t at = FrameAt(5, 10, 25);
  PK_BODY_t cyl = 0;
  EXPECT_EQ(PK_BODY_create_solid_cyl(2, 10, &at, &cyl), PK_ERROR_no_errors);
  return cyl;
}

PK_PLANE_t PlaneAtHeight(double z) {
  PK_PLANE_sf_t p{};
  p.basis_set.location.coord[2] = z;
  p.basis_set.axis.coord[2] = 1;
  p.basis_set.ref_direction.coord[0] = 1;
  PK_PLANE_t plane = 0;
  EXPECT_EQ(PK_PLANE_create(&p, &plane), PK_ERROR_no_errors);
  return plane;
}

// The faults of the kernel's check (-1 when it cannot run); `states` receives their states.
int CheckFaults(Tag body, std::vector<PK_check_state_t>* states = nullptr) {
  int n = -1;
  PK_check_fault_t* faults = nullptr;
  if (PK_BODY_check(body, nullptr, &n, &faults) != PK_ERROR_no_errors) return -1;
  for (int i = 0; states && i < n; ++i) states->push_back(faults[i].state);
  PK_MEMORY_free(faults);
  return n;
}

bool IsSolid(Tag body) {
  const store::Body* b = store::TheSession().Get<store::Body>(body);
  return b && b->body_type == store::BodyType::Solid;
}

// One operation: `make` builds the bodies it works on (all of them are watched), `run` runs it and
// answers its code; `cut_off` says whether a code (and what the bodies show) is the operation's
// failure.
struct CutOffCase {
  const char* name;
  std::function<TagList()> make;
  std::function<PK_ERROR_code_t(const TagList&)> run;
  std::function<bool(PK_ERROR_code_t, const TagList&)> cut_off;
};

bool Failed(PK_ERROR_code_t e, const TagList&) { return e == PK_ERROR_operation_failed; }

PK_ERROR_code_t DeleteWithHealing(const TagList& faces, PK_LOGICAL_t local_check) {
  int n = 0;
  PK_BODY_t* bodies = nullptr;
  PK_local_check_t* checks = nullptr;
  const PK_ERROR_code_t e = PK_FACE_delete(static_cast<int>(faces.size()), faces.data(), PK_FACE_heal_shrink_c,
                                           local_check, PK_LOGICAL_false, &n, &bodies, &checks);
  PK_MEMORY_free(bodies);
  PK_MEMORY_free(checks);
  return e;
}

// The two rounds of a rounded block: no loop of one face rims their opening, so OCCT's healing closes it.
TagList RoundedBlockAndRounds() {
  const auto p = MakeRoundedBlock(10, 20, 30, 1.5, true);
  return {p.body, p.sides[2], p.sides[4]};
}

std::vector<CutOffCase> Cases() {
  return {
      {"boolean",
       [] { return TagList{storetest::MakeBlock(10, 20, 30).body, PostThroughTop()}; },
       [](const TagList& b) {
         int n = 0;
         PK_BODY_t* out = nullptr;
         const PK_ERROR_code_t e = PK_BODY_subtract_bodies(b[0], 1, &b[1], &n, &out);
         PK_MEMORY_free(out);
         return e;
       },
       Failed},
      {"section",
       [] { return TagList{storetest::MakeBlock(10, 20, 30).body, PlaneAtHeight(15)}; },
       [](const TagList& b) {
         PK_section_r_t r{};
         const PK_ERROR_code_t e = PK_BODY_section_with_surf(b[0], b[1], nullptr, &r);
         PK_section_r_f(&r);
         return e;
       },
       Failed},
      {"sew",
       [] {
         const auto blk = storetest::MakeBlock(10, 20, 30);
         TagList sheets;
         for (Tag f : blk.faces) {
           PK_BODY_t sheet = 0;
           EXPECT_EQ(PK_FACE_make_sheet_body(1, &f, &sheet), PK_ERROR_no_errors);
           sheets.push_back(sheet);
         }
         PK_ENTITY_delete(1, &blk.body);
         return sheets;
       },
       [](const TagList& b) {
         return PK_BODY_sew_bodies(static_cast<int>(b.size()), b.data(), 1e-5, nullptr, nullptr, nullptr, nullptr,
                                   nullptr);
       },
       Failed},
      {"offset (thickening)",
       [] {
         const auto blk = storetest::MakeBlock(10, 20, 30);
         PK_BODY_t sheet = 0;
         EXPECT_EQ(PK_FACE_make_sheet_body(1, &blk.faces[1], &sheet), PK_ERROR_no_errors);
         PK_ENTITY_delete(1, &blk.body);
         return TagList{sheet};
       },
       [](const TagList& b) {
         PK_BODY_thicken_r_t r{};
         const PK_ERROR_code_t e = PK_BODY_thicken_3(b[0], 2.0, 0.0, 1e-6, nullptr, &r);
         PK_MEMORY_free(r.faces);
         return e;
       },
       Failed},
      {"imprint",
       [] { return TagList{storetest::MakeBlock(10, 20, 30).body, PostThroughTop()}; },
       [](const TagList& b) {
         PK_BODY_imprint_o_t o;
         PK_BODY_imprint_o_m(o);
         PK_imprint_r_t r{};
         const PK_ERROR_code_t e = PK_BODY_imprint_body(b[0], b[1], &o, &r);
         PK_imprint_r_f(&r);
         return e;
       },
       Failed},
      {"check",
       [] { return TagList{storetest::MakeBlock(10, 20, 30).body}; },
       [](const TagList& b) {
         std::vector<PK_check_state_t> states;
         const int n = CheckFaults(b[0], &states);
         // The check runs and says that it could not finish; the code is the check's own.
         if (n < 0) return PK_ERROR_internal_error;
         for (PK_check_state_t s : states)
           if (s == PK_TOPOL_state_check_fail_c) return PK_ERROR_operation_failed;
         return PK_ERROR_no_errors;
       },
       Failed},
      {"mass properties",
       [] { return TagList{storetest::MakeBlock(10, 20, 30).body}; },
       [](const TagList& b) {
         PK_TOPOL_eval_mass_props_o_t o;
         PK_TOPOL_eval_mass_props_o_init(&o);
         double amount = 0, mass = 0, periphery = 0, m[9] = {};
         PK_VECTOR_t c{};
         return PK_TOPOL_eval_mass_props(1, &b[0], 0.999, &o, &amount, &mass, &c, m, &periphery);
       },
       Failed},
      {"faceting",
       [] { return TagList{storetest::MakeHoledBlock(10, 5, 2).body}; },
       [](const TagList& b) {
         PK_TOPOL_facet_2_r_t r{};
         const PK_ERROR_code_t e = PK_TOPOL_facet_2(1, &b[0], nullptr, nullptr, &r);
         PK_TOPOL_facet_2_r_f(&r);
         return e;
       },
       Failed},
      {"face deletion with healing",
       RoundedBlockAndRounds,
       [](const TagList& b) { return DeleteWithHealing({b[1], b[2]}, PK_LOGICAL_false); },
       Failed},
      {"face deletion with healing and local check",
       RoundedBlockAndRounds,
       [](const TagList& b) { return DeleteWithHealing({b[1], b[2]}, PK_LOGICAL_true); },
       Failed},
      {"sweep",
       [] {
         const auto blk = storetest::MakeBlock(10, 20, 30);
         PK_BODY_t sheet = 0;
         EXPECT_EQ(PK_FACE_make_sheet_body(1, &blk.faces[1], &sheet), PK_ERROR_no_errors);
         PK_ENTITY_delete(1, &blk.body);
         return TagList{sheet};
       },
       [](const TagList& b) {
         int n = 0;
         PK_TOPOL_t *laterals = nullptr, *bases = nullptr;
         PK_local_check_t check = 0;
         const PK_ERROR_code_t e = PK_BODY_sweep(b[0], {{0, 0, 5}}, PK_LOGICAL_true, &n, &laterals, &bases, &check);
         PK_MEMORY_free(laterals);
         PK_MEMORY_free(bases);
         return e;
       },
       Failed},
      {"taper",
       [] {
         const auto blk = storetest::MakeBlock(10, 20, 30);
         return TagList{blk.body, blk.faces[0], blk.faces[2], blk.faces[3], blk.faces[4], blk.faces[5]};
       },
       [](const TagList& b) {
         const TagList sides(b.begin() + 2, b.end());
         const TagList refs(sides.size(), b[1]);  // the neutral plane through the bottom
         PK_local_check_t check = 0;
         return PK_FACE_taper(static_cast<int>(sides.size()), sides.data(), refs.data(), {{0, 0, 1}}, 0.1, 1e-3,
                              nullptr, nullptr, &check);
       },
       Failed},
      {"blend deletion",
       RoundedBlockAndRounds,
       [](const TagList& b) {
         PK_TOPOL_track_r_t tracking{};
         PK_TOPOL_local_r_t result{};
         const PK_ERROR_code_t e = PK_FACE_delete_blends(1, &b[1], 1e-5, nullptr, &tracking, &result);
         PK_TOPOL_track_r_f(&tracking);
         PK_TOPOL_local_r_f(&result);
         return e;
       },
       Failed},
      {"solid from faces (sewing the caps)",
       [] {
         const auto hb = storetest::MakeHoledBlock(10, 5, 2);
         return TagList{hb.body, hb.hole};
       },
       [](const TagList& b) {
         int n = 0;
         PK_BODY_t* bodies = nullptr;
         PK_local_check_t* checks = nullptr;
         const PK_ERROR_code_t e =
             PK_FACE_make_solid_bodies(1, &b[1], PK_FACE_heal_grow_c, PK_LOGICAL_true, &n, &bodies, &checks);
         PK_MEMORY_free(bodies);
         PK_MEMORY_free(checks);
         return e;
       },
       Failed},
  };
}

TEST(OpsBudgetCutOff, EveryBoundedOperationFailsCleanlyAndLeavesItsBodiesAsTheyWere) {
  std::vector<std::string> lines;
  ops::SetOperationBudgetLog([&](const std::string& l) { lines.push_back(l); });
  for (const CutOffCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    storetest::FreshSession();
    const TagList given = c.make();
    ASSERT_FALSE(given.empty());
    // The bodies among what the case made (the face deletions also list faces).
    TagList bodies;
    for (Tag t : given)
      if (store::TheSession().Get<store::Body>(t)) bodies.push_back(t);
    std::vector<std::vector<store::Record>> before;
    std::vector<double> volumes;
    for (Tag b : bodies) {
      ASSERT_EQ(CheckFaults(b), 0) << "body " << b;
      before.push_back(Snapshot(b));
      volumes.push_back(IsSolid(b) ? Volume(b) : 0.0);
    }
    const Tag next = store::TheSession().PeekNextTag();

    const long fired = ops::OperationBudgetsFired();
    PK_ERROR_code_t e = PK_ERROR_no_errors;
    {
      ops::ScopedOperationBudget spent(kSpentBudget);
      e = c.run(given);
    }
    EXPECT_TRUE(c.cut_off(e, given)) << "code " << e;
    EXPECT_GT(ops::OperationBudgetsFired(), fired);
    EXPECT_EQ(store::TheSession().PeekNextTag(), next);
    for (size_t i = 0; i < bodies.size(); ++i) {
      EXPECT_EQ(Snapshot(bodies[i]), before[i]) << "body " << bodies[i] << " changed";
      EXPECT_EQ(CheckFaults(bodies[i]), 0) << "body " << bodies[i];
      EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), bodies[i]), "");
      if (IsSolid(bodies[i])) {
        EXPECT_NEAR(Volume(bodies[i]), volumes[i], 1e-9 * volumes[i]);
      }
    }
    // With the budget ample the very same operation goes through.
    EXPECT_EQ(c.run(given), PK_ERROR_no_errors);
  }
  ops::SetOperationBudgetLog({});
  EXPECT_FALSE(lines.empty());
  for (const std::string& l : lines) EXPECT_NE(l.find("operation budget"), std::string::npos) << l;
}

}  // namespace
}  // namespace kivu::pk
