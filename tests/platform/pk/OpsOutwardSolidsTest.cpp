// The check of a body a sweep or spin made skips measuring its volume: the check gives what the
// measuring check gives, and a body changed after it was made is measured again, so a body turned
// inside out afterwards is still found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "StoreFixtures.h"
#include "SweepFixtures.h"
#include "pk/api/pk_boolean.h"
#include "pk/ops/OutwardSolids.h"
#include "pk/store/Builder.h"
#include "pk/store/PartOps.h"
#include "pk/store/TagCaches.h"

namespace kivu::pk {
namespace {

using namespace sweeptest;

store::Session& Ses() { return store::TheSession(); }

// The states of the full check's faults, in order.
std::vector<int> CheckStates(Tag body) {
  PK_BODY_check_o_t o;
  PK_BODY_check_o_m(o);
  int n = 0;
  PK_check_fault_t* faults = nullptr;
  EXPECT_EQ(PK_BODY_check(body, &o, &n, &faults), PK_ERROR_no_errors);
  std::vector<int> states;
  for (int i = 0; i < n; ++i) states.push_back(faults[i].state);
  PK_MEMORY_free(faults);
  return states;
}

// The check with the note trusted, then (kept checks forgotten) the check that measures.
std::pair<std::vector<int>, std::vector<int>> TrustedAndMeasured(Tag body) {
  const std::vector<int> trusted = CheckStates(body);
  store::ForgetTagCaches();
  ops::OutwardSolidsTrusted() = false;
  const std::vector<int> measured = CheckStates(body);
  ops::OutwardSolidsTrusted() = true;
  return {trusted, measured};
}

// Every face and fin the other way round: the same solid inside out.
void TurnInsideOut(Tag body) {
  const store::TagList faces = Ses().Get<store::Body>(body)->faces;
  for (Tag f : faces) {
    Ses().Mut<store::Face>(f)->positive = !Ses().Get<store::Face>(f)->positive;
    for (Tag l : Ses().Get<store::Face>(f)->loops) {
      const store::TagList fins = store::LoopFins(Ses(), l);
      for (Tag fin : fins) Ses().Mut<store::Fin>(fin)->positive = !Ses().Get<store::Fin>(fin)->positive;
      store::Builder().SetLoopFins(l, store::TagList(fins.rbegin(), fins.rend()));
    }
  }
}

Tag Spin(const std::vector<Vec3>& profile, Vec3 axis, double angle) {
  const Tag sheet = PolygonSheet(profile);
  PK_AXIS1_sf_t ax;
  ax.location = {{0, 0, 0}};
  ax.axis = {{axis.x, axis.y, axis.z}};
  if (PK_BODY_spin(sheet, &ax, angle, PK_LOGICAL_false, nullptr, nullptr, nullptr, nullptr) != PK_ERROR_no_errors)
    return 0;
  return sheet;
}

Tag Sweep(double dz) {
  const Tag sheet = PolygonSheet({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}});
  if (PK_BODY_sweep(sheet, {{0, 0, dz}}, PK_LOGICAL_false, nullptr, nullptr, nullptr, nullptr) != PK_ERROR_no_errors)
    return 0;
  return sheet;
}

const std::vector<Vec3> kRing = {{5, 0, 0}, {9, 0, 0}, {9, 0, 6}, {5, 0, 6}};

struct Made {
  const char* name;
  std::function<Tag()> make;
};

const std::vector<Made>& MadeBodies() {
  static const std::vector<Made> made = {
      {"grooved shaft", [] { return GroovedShaft(); }},
      {"ring spun a whole turn", [] { return Spin(kRing, {0, 0, 1}, 2 * M_PI); }},
      {"ring spun the other way", [] { return Spin(kRing, {0, 0, -1}, 2 * M_PI); }},
      {"ring spun a quarter turn back", [] { return Spin(kRing, {0, 0, 1}, -M_PI / 2); }},
      {"block swept up", [] { return Sweep(5.0); }},
      {"block swept down", [] { return Sweep(-5.0); }},
  };
  return made;
}

TEST(OutwardSolids, MadeBodyIsCheckedAsTheMeasuringCheckChecksIt) {
  for (const Made& m : MadeBodies()) {
    SCOPED_TRACE(m.name);
    storetest::FreshSession();
    const Tag body = m.make();
    ASSERT_NE(body, 0);
    EXPECT_TRUE(ops::KnownOutwardSolids(Ses(), body));
    const auto [trusted, measured] = TrustedAndMeasured(body);
    EXPECT_EQ(trusted, measured);
    EXPECT_TRUE(trusted.empty());
    // Turned inside out after it was made, the body is measured and found so.
    storetest::FreshSession();
    const Tag turned = m.make();
    TurnInsideOut(turned);
    EXPECT_FALSE(ops::KnownOutwardSolids(Ses(), turned));
    const std::vector<int> states = CheckStates(turned);
    EXPECT_EQ(states, std::vector<int>{PK_BODY_state_inside_out_c});
  }
}

TEST(OutwardSolids, BodyChangedAfterTheSpinIsMeasuredAgain) {
  struct Change {
    const char* name;
    std::function<void(Tag)> apply;
  };
  const std::vector<Change> changes = {
      {"moved",
       [](Tag body) {
         PK_TRANSF_sf_t tsf{};
         for (int i = 0; i < 4; ++i) tsf.matrix[i][i] = 1.0;
         tsf.matrix[0][3] = 3.0;
         PK_TRANSF_t tf = 0;
         ASSERT_EQ(PK_TRANSF_create(&tsf, &tf), PK_ERROR_no_errors);
         ASSERT_EQ(PK_BODY_transform(body, tf, 1e-8, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
       }},
      {"united with a block",
       [](Tag body) {
         const PK_BODY_t block = Block(30, 30, 10);
         PK_BODY_boolean_o_t o;
         PK_BODY_boolean_o_m(o);
         o.function = PK_boolean_unite_c;
         PK_TOPOL_track_r_t tr{};
         PK_boolean_r_t r{};
         ASSERT_EQ(PK_BODY_boolean_2(body, 1, &block, &o, &tr, &r), PK_ERROR_no_errors);
         PK_TOPOL_track_r_f(&tr);
         PK_boolean_r_f(&r);
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    storetest::FreshSession();
    const Tag body = Spin(kRing, {0, 0, 1}, 2 * M_PI);
    ASSERT_NE(body, 0);
    c.apply(body);
    EXPECT_FALSE(ops::KnownOutwardSolids(Ses(), body));
    const auto [trusted, measured] = TrustedAndMeasured(body);
    EXPECT_EQ(trusted, measured);
    // Changed and then turned inside out, it is still found inside out.
    storetest::FreshSession();
    const Tag turned = Spin(kRing, {0, 0, 1}, 2 * M_PI);
    c.apply(turned);
    TurnInsideOut(turned);
    const std::vector<int> states = CheckStates(turned);
    EXPECT_NE(std::find(states.begin(), states.end(), PK_BODY_state_inside_out_c), states.end());
  }
}

}  // namespace
}  // namespace kivu::pk
