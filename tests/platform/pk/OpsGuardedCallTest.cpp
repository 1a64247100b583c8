// Guarded kernel calls: a call that never returns on its own is given up a grace second after its
// budget, counted and logged as a budget that fired, and while too many such calls run a call waits
// a bounded time for one of them to end before it is refused; the face deletion's healing given up leaves the body as it was, and the deletion goes through
// again once nothing is stuck; a read that never ends is refused within the run's deadline with one
// line, the session without a new part.
#include <gtest/gtest.h>

#include <Standard_Failure.hxx>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DeleteFixtures.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_deadline.h"
#include "pk/api/pk_part_report.h"
#include "pk/ops/Budget.h"
#include "pk/ops/DeleteSupport.h"
#include "pk/ops/GuardedCall.h"
#include "pk/xt/StepImport.h"

namespace kivu::pk {
namespace {

using namespace deletetest;
namespace fs = std::filesystem;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A hook that holds every guarded call of its kind until released (or the test ends), the way a call
// stuck inside OCCT holds it: it never asks the budget.
class StuckCalls {
 public:
  explicit StuckCalls(std::string kind) : kind_(std::move(kind)), released_(std::make_shared<std::atomic<bool>>(false)) {
    auto released = released_;
    ops::SetGuardedCallHook(kind_, [released] {
      while (!released->load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
  }
  // Lets the held calls go and waits (a little) for the given-up ones to end.
  void Release() {
    released_->store(true);
    ops::SetGuardedCallHook(kind_, {});
    const auto start = std::chrono::steady_clock::now();
    while (ops::AbandonedGuardedCalls() > 0 && SecondsSince(start) < 10.0)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~StuckCalls() { Release(); }

 private:
  std::string kind_;
  std::shared_ptr<std::atomic<bool>> released_;
};

// The budget's log lines, while the test runs.
class LogLines {
 public:
  LogLines() {
    ops::SetOperationBudgetLog([this](const std::string& l) { lines.push_back(l); });
  }
  ~LogLines() { ops::SetOperationBudgetLog({}); }
  std::vector<std::string> lines;
};

constexpr double kBudget = 0.3;
// The time a given-up call may take past its budget and the grace second: the test machine's slack.
constexpr double kSlack = 0.7;

TEST(OpsGuardedCall, CallsThatNeverReturnAreGivenUpAndBoundedInNumber) {
  LogLines log;
  StuckCalls stuck("stuck test call");
  const long fired = ops::OperationBudgetsFired();
  ops::ScopedOperationBudget scoped(kBudget);
  // Each stuck call is given up a grace second after its budget, until kMaxAbandonedCalls run.
  for (int i = 0; i < ops::kMaxAbandonedCalls; ++i) {
    SCOPED_TRACE(i);
    auto result = std::make_shared<int>(0);
    ops::OperationBudget budget("stuck test call");
    const auto start = std::chrono::steady_clock::now();
    const ops::GuardedEnd end =
        ops::RunGuarded(budget, "stuck test call", [result](const Message_ProgressRange&) { *result = 1; });
    const double took = SecondsSince(start);
    EXPECT_EQ(end, ops::GuardedEnd::kCutOff);
    EXPECT_TRUE(budget.Fired());
    EXPECT_GE(took, kBudget + ops::kGuardGraceSeconds - 0.05);
    EXPECT_LT(took, kBudget + ops::kGuardGraceSeconds + kSlack);
    EXPECT_EQ(ops::AbandonedGuardedCalls(), i + 1);
  }
  EXPECT_EQ(ops::OperationBudgetsFired(), fired + ops::kMaxAbandonedCalls);
  ASSERT_EQ(log.lines.size(), static_cast<size_t>(ops::kMaxAbandonedCalls));
  EXPECT_NE(log.lines[0].find("stuck test call"), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[0].find("given up"), std::string::npos) << log.lines[0];

  // While they run, each further guarded call waits for one of them within its own budget (shorter
  // here than the wait for them) and is refused, counted as a budget that fired.
  for (const double most : {kBudget + kSlack, kBudget + kSlack}) {
    ops::OperationBudget budget("another test call");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ops::RunGuarded(budget, "another test call", [](const Message_ProgressRange&) {}),
              ops::GuardedEnd::kRefused);
    EXPECT_LT(SecondsSince(start), most);
    EXPECT_TRUE(budget.Fired());
  }
  EXPECT_EQ(ops::OperationBudgetsFired(), fired + ops::kMaxAbandonedCalls + 2);

  // Once they have ended, calls run again.
  stuck.Release();
  EXPECT_EQ(ops::AbandonedGuardedCalls(), 0);
  auto again = std::make_shared<int>(0);
  ops::OperationBudget budget("stuck test call");
  EXPECT_EQ(ops::RunGuarded(budget, "stuck test call", [again](const Message_ProgressRange&) { *again = 2; }),
            ops::GuardedEnd::kFinished);
  EXPECT_EQ(*again, 2);
  EXPECT_FALSE(budget.Fired());
}

// Calls held one by one, each of its own kind, until opened: a call stuck inside OCCT that ends late,
// or never (until the test ends).
class HeldCalls {
 public:
  explicit HeldCalls(int n) {
    for (int i = 0; i < n; ++i) {
      auto open = std::make_shared<std::atomic<bool>>(false);
      opens_.push_back(open);
      ops::SetGuardedCallHook(Kind(i), [open] {
        while (!open->load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      });
    }
  }
  static std::string Kind(int i) { return "held test call " + std::to_string(i); }
  void Open(int i) { opens_[i]->store(true); }
  // Gives up every held call at once, each on a thread of its own (so the calls fill up together).
  void GiveUpAll() {
    std::vector<std::thread> threads;
    for (int i = 0; i < static_cast<int>(opens_.size()); ++i)
      threads.emplace_back([i] {
        ops::OperationBudget budget("held test call");
        EXPECT_EQ(ops::RunGuarded(budget, Kind(i).c_str(), [](const Message_ProgressRange&) {}),
                  ops::GuardedEnd::kCutOff);
      });
    for (std::thread& t : threads) t.join();
  }
  ~HeldCalls() {
    for (std::size_t i = 0; i < opens_.size(); ++i) {
      opens_[i]->store(true);
      ops::SetGuardedCallHook(Kind(static_cast<int>(i)), {});
    }
    const auto start = std::chrono::steady_clock::now();
    while (ops::AbandonedGuardedCalls() > 0 && SecondsSince(start) < 10.0)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

 private:
  std::vector<std::shared_ptr<std::atomic<bool>>> opens_;
};

// Given-up calls that end late, never, or come in a row: a later call runs while fewer than the most
// of them run, waits for one that ends while it waits, and is refused only after the bounded wait
// when none ends; calls in a row after that are refused at once until one ends, and a new filling
// up waits again. The wait never reaches past the call's own budget.
TEST(OpsGuardedCall, LaterCallsWaitABoundedTimeForGivenUpOnes) {
  constexpr double kFullWait = ops::kFullWaitSeconds;
  struct Case {
    const char* what;
    int given_up;           // calls given up before the later one
    double opened_after;    // when the first of them ends, from the later call's start (< 0: never)
    double later_budget;    // the later call's budget
    ops::GuardedEnd end;    // how the later call ends
    double least, most;     // how long it takes
    int refused_in_a_row;   // calls after it, each refused at once
  };
  const int most = ops::kMaxAbandonedCalls;
  const Case cases[] = {
      {"fewer than the most still run", most - 1, -1, 5.0, ops::GuardedEnd::kFinished, 0.0, 0.1, 0},
      {"one ends late while the call waits", most, 0.5, 5.0, ops::GuardedEnd::kFinished, 0.45, 0.5 + kSlack, 0},
      {"none ends", most, -1, 5.0, ops::GuardedEnd::kRefused, kFullWait - 0.1, kFullWait + kSlack, 3},
      {"none ends before the call's own budget", most, -1, 0.5, ops::GuardedEnd::kRefused, 0.45, 0.5 + kSlack,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(ops::AbandonedGuardedCalls(), 0);
    LogLines log;
    HeldCalls held(c.given_up);
    {
      ops::ScopedOperationBudget scoped(kBudget);
      held.GiveUpAll();
    }
    ASSERT_EQ(ops::AbandonedGuardedCalls(), c.given_up);
    std::thread opener;
    if (c.opened_after >= 0)
      opener = std::thread([&held, after = c.opened_after] {
        std::this_thread::sleep_for(std::chrono::duration<double>(after));
        held.Open(0);
      });
    ops::ScopedOperationBudget scoped(c.later_budget);
    auto ran = std::make_shared<bool>(false);
    ops::OperationBudget budget("later test call");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ops::RunGuarded(budget, "later test call", [ran](const Message_ProgressRange&) { *ran = true; }),
              c.end);
    const double took = SecondsSince(start);
    EXPECT_GE(took, c.least);
    EXPECT_LT(took, c.most);
    EXPECT_EQ(*ran, c.end == ops::GuardedEnd::kFinished);
    EXPECT_EQ(budget.Fired(), c.end != ops::GuardedEnd::kFinished);
    for (int i = 0; i < c.refused_in_a_row; ++i) {
      SCOPED_TRACE(i);
      ops::OperationBudget next("later test call");
      const auto at = std::chrono::steady_clock::now();
      EXPECT_EQ(ops::RunGuarded(next, "later test call", [](const Message_ProgressRange&) {}),
                ops::GuardedEnd::kRefused);
      EXPECT_LT(SecondsSince(at), 0.1);
    }
    if (opener.joinable()) opener.join();
    if (c.refused_in_a_row > 0) {
      // One of them ends: calls run again, and a call given up anew fills them up again, and the
      // next call waits anew before it is refused.
      held.Open(0);
      const auto at = std::chrono::steady_clock::now();
      while (ops::AbandonedGuardedCalls() == most && SecondsSince(at) < 5.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ops::OperationBudget again("later test call");
      EXPECT_EQ(ops::RunGuarded(again, "later test call", [](const Message_ProgressRange&) {}),
                ops::GuardedEnd::kFinished);
      StuckCalls stuck("stuck test call");
      {
        ops::ScopedOperationBudget short_budget(kBudget);
        ops::OperationBudget refill("stuck test call");
        EXPECT_EQ(ops::RunGuarded(refill, "stuck test call", [](const Message_ProgressRange&) {}),
                  ops::GuardedEnd::kCutOff);
      }
      ops::OperationBudget waits("later test call");
      const auto wait_start = std::chrono::steady_clock::now();
      EXPECT_EQ(ops::RunGuarded(waits, "later test call", [](const Message_ProgressRange&) {}),
                ops::GuardedEnd::kRefused);
      EXPECT_GE(SecondsSince(wait_start), kFullWait - 0.1);
      EXPECT_LT(SecondsSince(wait_start), kFullWait + kSlack);
    }
  }
}

TEST(OpsGuardedCall, TheCallsExceptionIsThrownAgainInTheCaller) {
  ops::OperationBudget budget("throwing test call");
  EXPECT_THROW(ops::RunGuarded(budget, "throwing test call",
                               [](const Message_ProgressRange&) { throw Standard_Failure("broken"); }),
               Standard_Failure);
  EXPECT_FALSE(budget.Fired());
}

// The process ends promptly, with its own status, while a given-up call still runs.
TEST(OpsGuardedCallDeathTest, TheProcessExitsWithItsStatusWhileAGivenUpCallRuns) {
  EXPECT_EXIT(
      {
        ops::SetGuardedCallHook("never ending test call", [] {
          for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        ops::ScopedOperationBudget scoped(0.05);
        ops::OperationBudget budget("never ending test call");
        const bool cut = ops::RunGuarded(budget, "never ending test call", [](const Message_ProgressRange&) {}) ==
                         ops::GuardedEnd::kCutOff;
        std::exit(cut ? 3 : 4);
      },
      ::testing::ExitedWithCode(3), "");
}

PK_ERROR_code_t DeleteWithHealing(const TagList& faces) {
  int n = 0;
  PK_BODY_t* bodies = nullptr;
  PK_local_check_t* checks = nullptr;
  const PK_ERROR_code_t e = PK_FACE_delete(static_cast<int>(faces.size()), faces.data(), PK_FACE_heal_shrink_c,
                                           PK_LOGICAL_false, PK_LOGICAL_false, &n, &bodies, &checks);
  PK_MEMORY_free(bodies);
  PK_MEMORY_free(checks);
  return e;
}

// The layer's own closings of a site and OCCT's healing of it both run as guarded calls: either one
// stuck is cut off within its budget and the grace, the body as it was, and the healing is not run
// after a stuck closing.
TEST(OpsGuardedCall, AStuckHealingOrClosingIsCutOffAndTheBodyStaysAsItWas) {
  for (const char* kind : {"face deletion closing", "face deletion healing"}) {
    SCOPED_TRACE(kind);
    storetest::FreshSession();
    // The two rounds of a rounded block: no loop of one face rims their opening, so OCCT's healing
    // closes it.
    const Prism p = MakeRoundedBlock(10, 20, 30, 1.5, true);
    const std::vector<store::Record> before = Snapshot(p.body);
    const double volume = Volume(p.body);
    const Tag next = store::TheSession().PeekNextTag();
    LogLines log;
    const long fired = ops::OperationBudgetsFired();
    const long runs = ops::deleting::FaceHealingRuns();
    {
      StuckCalls stuck(kind);
      ops::ScopedOperationBudget scoped(kBudget);
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(DeleteWithHealing({p.sides[2], p.sides[4]}), PK_ERROR_operation_failed);
      EXPECT_LT(SecondsSince(start), kBudget + ops::kGuardGraceSeconds + kSlack);
      EXPECT_GT(ops::OperationBudgetsFired(), fired);
      EXPECT_EQ(Snapshot(p.body), before);
      EXPECT_NEAR(Volume(p.body), volume, 1e-9 * volume);
      EXPECT_EQ(store::TheSession().PeekNextTag(), next);
    }
    if (std::string(kind) == "face deletion closing") {
      EXPECT_EQ(ops::deleting::FaceHealingRuns(), runs);
    }
    bool said = false;
    for (const std::string& l : log.lines) said = said || l.find(kind) != std::string::npos;
    EXPECT_TRUE(said);
    // Nothing stuck any more: the same deletion goes through.
    EXPECT_EQ(ops::AbandonedGuardedCalls(), 0);
    EXPECT_EQ(DeleteWithHealing({p.sides[2], p.sides[4]}), PK_ERROR_no_errors);
  }
}

// The check's self-interference test stuck: the check ends within the budget and the grace with the
// body reported as not checked ("check failed"), not as sound; once nothing is stuck the block passes.
TEST(OpsGuardedCall, AStuckSelfInterferenceTestEndsTheCheckAsNotChecked) {
  storetest::FreshSession();
  const storetest::Block block = storetest::MakeBlock(10, 20, 30);
  auto faults = [&](std::vector<PK_check_state_t>& states) {
    int n = -1;
    PK_check_fault_t* found = nullptr;
    EXPECT_EQ(PK_BODY_check(block.body, nullptr, &n, &found), PK_ERROR_no_errors);
    for (int i = 0; i < n; ++i) states.push_back(found[i].state);
    PK_MEMORY_free(found);
    return n;
  };
  {
    StuckCalls stuck("self-interference check");
    ops::ScopedOperationBudget scoped(kBudget);
    const auto start = std::chrono::steady_clock::now();
    std::vector<PK_check_state_t> states;
    faults(states);
    EXPECT_LT(SecondsSince(start), kBudget + ops::kGuardGraceSeconds + kSlack);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0], PK_TOPOL_state_check_fail_c);
  }
  std::vector<PK_check_state_t> states;
  EXPECT_EQ(faults(states), 0);
}

// Each guarded kernel operation made to never return: it is cut off within its budget and the grace
// second, fails as a budget that fired does (the bodies as they were, no tag used), and runs to its
// end once nothing is stuck.
TEST(OpsGuardedCall, EachGuardedOperationStuckIsCutOffWithTheBodiesAsTheyWere) {
  struct Case {
    const char* kind;
    // Runs the operation on the block and the tool; `failed` is what its caller sees of a cut-off.
    std::function<PK_ERROR_code_t(Tag block, Tag tool)> run;
    PK_ERROR_code_t failed;
  };
  const auto subtract = [](Tag block, Tag tool) {
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    const PK_ERROR_code_t e = PK_BODY_subtract_bodies(block, 1, &tool, &n, &bodies);
    PK_MEMORY_free(bodies);
    return e;
  };
  const auto merge = [](Tag block, Tag) { return PK_TOPOL_delete_redundant(block); };
  const auto mass = [](Tag block, Tag) {
    PK_TOPOL_eval_mass_props_o_t o;
    PK_TOPOL_eval_mass_props_o_m(o);
    o.mass = PK_mass_mass_c;
    double amount = 0.0, m = 0.0, periphery = 0.0;
    PK_VECTOR_t c{};
    double inertia[9] = {};
    return PK_TOPOL_eval_mass_props(1, &block, 0.99, &o, &amount, &m, &c, inertia, &periphery);
  };
  // The check reports a cut-off as a fault ("check failed"), not as an error.
  const auto check = [](Tag block, Tag) {
    int n = -1;
    PK_check_fault_t* found = nullptr;
    PK_ERROR_code_t e = PK_BODY_check(block, nullptr, &n, &found);
    if (e == PK_ERROR_no_errors && n > 0)
      e = found[0].state == PK_TOPOL_state_check_fail_c ? PK_ERROR_operation_failed : PK_ERROR_internal_error;
    PK_MEMORY_free(found);
    return e;
  };
  const Case cases[] = {
      {"boolean", subtract, PK_ERROR_operation_failed},
      {"merging redundant topology", merge, PK_ERROR_operation_failed},
      {"mass properties", mass, PK_ERROR_operation_failed},
      {"shape check", check, PK_ERROR_operation_failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    storetest::FreshSession();
    const storetest::Block block = storetest::MakeBlock(10, 20, 30);
    const storetest::Block tool = storetest::MakeBlock(5, 5, 40);
    const std::vector<store::Record> block_before = Snapshot(block.body), tool_before = Snapshot(tool.body);
    const Tag next = store::TheSession().PeekNextTag();
    LogLines log;
    const long fired = ops::OperationBudgetsFired();
    {
      StuckCalls stuck(c.kind);
      ops::ScopedOperationBudget scoped(kBudget);
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(c.run(block.body, tool.body), c.failed);
      EXPECT_LT(SecondsSince(start), kBudget + ops::kGuardGraceSeconds + kSlack);
      EXPECT_GT(ops::OperationBudgetsFired(), fired);
      EXPECT_EQ(Snapshot(block.body), block_before);
      EXPECT_EQ(Snapshot(tool.body), tool_before);
      EXPECT_EQ(store::TheSession().PeekNextTag(), next);
    }
    bool said = false;
    for (const std::string& l : log.lines) said = said || l.find(c.kind) != std::string::npos;
    EXPECT_TRUE(said);
    EXPECT_EQ(ops::AbandonedGuardedCalls(), 0);
    EXPECT_EQ(c.run(block.body, tool.body), PK_ERROR_no_errors);
  }
}

// A cylinder across an inclined plane made to never meet: the intersection is cut off within its
// budget and the grace second and fails as a budget that fired; once nothing is stuck it gives the
// ellipse. (A plane along the axis is met in closed form, without the intersector.)
TEST(OpsGuardedCall, ASurfaceIntersectionThatNeverEndsIsCutOff) {
  storetest::FreshSession();
  PK_CYL_sf_t cyl{};
  cyl.basis_set.location = {{0, 0, 0}};
  cyl.basis_set.axis = {{0, 0, 1}};
  cyl.basis_set.ref_direction = {{1, 0, 0}};
  cyl.radius = 2.0;
  PK_PLANE_sf_t plane{};
  plane.basis_set.location = {{0, 0, 0}};
  plane.basis_set.axis = {{0.6, 0, 0.8}};
  plane.basis_set.ref_direction = {{0, 1, 0}};
  PK_CYL_t c = 0;
  PK_PLANE_t p = 0;
  ASSERT_EQ(PK_CYL_create(&cyl, &c), PK_ERROR_no_errors);
  ASSERT_EQ(PK_PLANE_create(&plane, &p), PK_ERROR_no_errors);
  const auto meet = [&](int& lines) {
    int nv = 0;
    PK_VECTOR_t* vectors = nullptr;
    PK_CURVE_t* curves = nullptr;
    PK_INTERVAL_t* bounds = nullptr;
    PK_intersect_curve_t* types = nullptr;
    lines = 0;
    const PK_ERROR_code_t e = PK_SURF_intersect_surf(c, p, nullptr, &nv, &vectors, &lines, &curves, &bounds, &types);
    PK_MEMORY_free(vectors);
    PK_MEMORY_free(curves);
    PK_MEMORY_free(bounds);
    PK_MEMORY_free(types);
    return e;
  };
  int lines = 0;
  const long fired = ops::OperationBudgetsFired();
  {
    StuckCalls stuck("surface intersection");
    ops::ScopedOperationBudget scoped(kBudget);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(meet(lines), PK_ERROR_operation_failed);
    EXPECT_LT(SecondsSince(start), kBudget + ops::kGuardGraceSeconds + kSlack);
    EXPECT_GT(ops::OperationBudgetsFired(), fired);
    EXPECT_EQ(lines, 0);
  }
  EXPECT_EQ(ops::AbandonedGuardedCalls(), 0);
  EXPECT_EQ(meet(lines), PK_ERROR_no_errors);
  EXPECT_EQ(lines, 1);
}

// The same block written as a STEP file and as a part file; each read made to never end is refused
// within the run's deadline and the grace second, with one line, and no part is left behind; once
// nothing is stuck the files read.
TEST(OpsGuardedCall, AReadThatNeverEndsIsRefusedWithinTheRunsDeadline) {
  storetest::FreshSession();
  const storetest::Block block = storetest::MakeBlock(10, 20, 30);
  const fs::path dir = fs::temp_directory_path() / ("kivu_guarded_read_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path step = dir / "block.stp";
  const fs::path part = dir / "block.x_t";
  std::string message;
  ASSERT_EQ(xt::SendStep({block.body}, step.string(), message), PK_ERROR_no_errors) << message;
  ASSERT_TRUE(TransmitPartFile({block.body}, part.string()).ok());
  struct Case {
    const char* kind;
    fs::path file;
  };
  for (const Case& c : {Case{"STEP read", step}, Case{"part-file read", part}}) {
    SCOPED_TRACE(c.kind);
    const Tag next = store::TheSession().PeekNextTag();
    {
      StuckCalls stuck(c.kind);
      SetRunDeadlineSeconds(kBudget);
      std::vector<PK_PART_t> parts;
      const auto start = std::chrono::steady_clock::now();
      const PartFileStatus st = ReceivePartFile(c.file.string(), &parts);
      const double took = SecondsSince(start);
      SetRunDeadlineSeconds(0);
      EXPECT_FALSE(st.ok());
      EXPECT_TRUE(parts.empty());
      EXPECT_LT(took, kBudget + ops::kGuardGraceSeconds + kSlack);
      EXPECT_EQ(st.message.find('\n'), std::string::npos) << st.message;
      EXPECT_NE(st.message.find("did not end within its time limit"), std::string::npos) << st.message;
      EXPECT_EQ(store::TheSession().PeekNextTag(), next);
    }
    std::vector<PK_PART_t> parts;
    EXPECT_TRUE(ReceivePartFile(c.file.string(), &parts).ok());
    EXPECT_EQ(parts.size(), 1u);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kivu::pk
