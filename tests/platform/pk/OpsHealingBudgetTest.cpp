// The healing budget a caller sets for the face-deletion healing runs of a scope: it stops those runs
// (and only those) after its own seconds, never lets one run past the operation budget, nests, and
// is gone after its scope.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeleteFixtures.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_deadline.h"
#include "pk/ops/Budget.h"

namespace kivu::pk {
namespace {

using namespace deletetest;

constexpr double kSpent = 1e-9;  // spent before the run takes its first step

PK_ERROR_code_t DeleteRounds(const Prism& p) {
  const PK_FACE_t rounds[] = {p.sides[2], p.sides[4]};
  int n = 0;
  PK_BODY_t* bodies = nullptr;
  PK_local_check_t* checks = nullptr;
  const PK_ERROR_code_t e =
      PK_FACE_delete(2, rounds, PK_FACE_heal_shrink_c, PK_LOGICAL_true, PK_LOGICAL_false, &n, &bodies, &checks);
  PK_MEMORY_free(bodies);
  PK_MEMORY_free(checks);
  return e;
}

PK_ERROR_code_t SubtractPost(PK_BODY_t body) {
  PK_AXIS2_sf_t at{};
  at.location = {{5, 10, 25}};
  at.axis = {{0, 0, 1}};
  at.ref_direction = {{1, 0, 0}};
  PK_BODY_t post = 0;
  EXPECT_EQ(PK_BODY_create_solid_cyl(2, 10, &at, &post), PK_ERROR_no_errors);
  int n = 0;
  PK_BODY_t* out = nullptr;
  const PK_ERROR_code_t e = PK_BODY_subtract_bodies(body, 1, &post, &n, &out);
  PK_MEMORY_free(out);
  return e;
}

TEST(OpsHealingBudget, NestsAndIsGoneAfterItsScope) {
  EXPECT_EQ(HealingBudgetSeconds(), 0.0);
  {
    const ScopedHealingBudget outer(2.5);
    EXPECT_EQ(HealingBudgetSeconds(), 2.5);
    {
      const ScopedHealingBudget inner(0.5);
      EXPECT_EQ(HealingBudgetSeconds(), 0.5);
    }
    EXPECT_EQ(HealingBudgetSeconds(), 2.5);
    for (double none : {0.0, -1.0}) {
      const ScopedHealingBudget off(none);
      EXPECT_EQ(HealingBudgetSeconds(), 0.0) << none;
    }
  }
  EXPECT_EQ(HealingBudgetSeconds(), 0.0);
}

// The rounds of a rounded block, which the healing closes: a spent healing budget stops the run (a
// failure that leaves the body as it was, logged as the healing's), leaves a boolean in the same
// scope alone, and cannot stretch a spent operation budget; past its scope the deletion goes through.
TEST(OpsHealingBudget, StopsOnlyTheHealingAndNeverOutlastsTheOperationBudget) {
  std::vector<std::string> lines;
  ops::SetOperationBudgetLog([&](const std::string& l) { lines.push_back(l); });
  struct Case {
    const char* name;
    double healing, operation;  // operation 0: the setting as it is
  };
  const Case cases[] = {{"healing budget spent", kSpent, 0.0}, {"operation budget spent", 600.0, kSpent}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storetest::FreshSession();
    const Prism p = MakeRoundedBlock(10, 20, 30, 1.5, true);
    const std::vector<store::Record> before = Snapshot(p.body);
    lines.clear();
    {
      const ScopedHealingBudget healing(c.healing);
      const ops::ScopedOperationBudget operation(c.operation);
      EXPECT_EQ(DeleteRounds(p), PK_ERROR_operation_failed);
      EXPECT_EQ(Snapshot(p.body), before);
      if (c.operation == 0.0) {
        EXPECT_EQ(SubtractPost(storetest::MakeBlock(10, 20, 30).body), PK_ERROR_no_errors);
      }
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("face deletion healing"), std::string::npos) << lines[0];
    EXPECT_EQ(DeleteRounds(p), PK_ERROR_no_errors);
  }
  ops::SetOperationBudgetLog({});
}

}  // namespace
}  // namespace kivu::pk
