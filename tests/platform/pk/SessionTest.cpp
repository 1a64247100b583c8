// The session, error reporting, bad tags and wrong classes, assemblies, instances and transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "StoreFixtures.h"
#include "pk/api/pk_attrib.h"
#include "pk/api/pk_session.h"
#include "pk/api/pk_topol.h"

namespace kivu::pk::storetest {
namespace {

// Recorder appends to this list and the first test reads it. It sits at file scope because the
// handler is registered as a plain function pointer, which cannot carry captured state. It
// outlives a single test, so a test that counts entries has to clear it first.
std::vector<std::pair<std::string, PK_ERROR_code_t>> g_reports;

// Builds its own string from e->function, so a record does not depend on how long the error
// structure lives.
PK_ERROR_code_t Recorder(PK_ERROR_sf_t* e) {
  g_reports.emplace_back(e->function, e->code);
  return e->code;
}

// Leaves no trace in g_reports, so an unchanged size shows that Recorder was not the one called.
PK_ERROR_code_t Quiet(PK_ERROR_sf_t*) { return 0; }

TEST(SessionErrors, HandlerHearsEachFailureOnceAndCanBeSwapped) {
  FreshSession();
  const Block blk = MakeBlock();
  g_reports.clear();
  PK_ERROR_frustrum_t mine{Recorder};
  ASSERT_EQ(PK_ERROR_register_callbacks(mine), PK_ERROR_no_errors);
  PK_ERROR_frustrum_t asked{nullptr};
  ASSERT_EQ(PK_ERROR_ask_callbacks(&asked), PK_ERROR_no_errors);
  // The handler read back here is kept in `asked` and later registered again to bring Recorder
  // back.
  EXPECT_EQ(asked.handler_fn, &Recorder);

  PK_BODY_t body = 12345;
  // An edge is a live entity, so the failure is about its class; a tag that names nothing gives
  // PK_ERROR_not_an_entity instead, as with tag 0 below.
  EXPECT_EQ(PK_FACE_ask_body(blk.edges[0], &body), PK_ERROR_wrong_entity);
  EXPECT_EQ(body, 12345);  // untouched on failure
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0].first, "PK_FACE_ask_body");
  EXPECT_EQ(g_reports[0].second, PK_ERROR_wrong_entity);
  // Successful calls report nothing.
  EXPECT_EQ(PK_FACE_ask_body(blk.faces[0], &body), PK_ERROR_no_errors);
  EXPECT_EQ(g_reports.size(), 1u);

  // Swapping in a quiet handler and back, as callers silence the kernel for a while.
  PK_ERROR_frustrum_t quiet{Quiet};
  PK_ERROR_register_callbacks(quiet);
  // Quiet returns 0, yet the call must still return its own error code: what the handler returns
  // does not replace it.
  EXPECT_EQ(PK_FACE_ask_body(0, &body), PK_ERROR_not_an_entity);
  EXPECT_EQ(g_reports.size(), 1u);
  PK_ERROR_register_callbacks(asked);
  EXPECT_EQ(PK_FACE_ask_body(0, &body), PK_ERROR_not_an_entity);
  EXPECT_EQ(g_reports.size(), 2u);
  // A null handler is accepted and means no reporting, while the calls go on returning their
  // codes. It also leaves Recorder unregistered when the test ends.
  PK_ERROR_frustrum_t none{nullptr};
  EXPECT_EQ(PK_ERROR_register_callbacks(none), PK_ERROR_no_errors);
  EXPECT_EQ(PK_FACE_ask_body(0, &body), PK_ERROR_not_an_entity);
  EXPECT_EQ(g_reports.size(), 2u);
}

TEST(SessionErrors, BadTagsAndWrongClassesGiveCodesAndLeaveOutputsAlone) {
  FreshSession();
  const HoledBlock hb = MakeHoledBlock();
  // A tag that was once valid: the face goes when its body is deleted. Nothing is created after
  // the deletion, so the tag cannot come to name a new entity while the queries run.
  PK_ENTITY_t dead = 0;
  {
    const Block b = MakeBlock();
    dead = b.faces[0];
    PK_ENTITY_delete(1, &b.body);
  }
  // Each query writes one tag-sized output; a sentinel shows that failures leave it as it was.
  using Query = std::function<PK_ERROR_code_t(PK_ENTITY_t, int*)>;
  // The lambdas bring functions of different signatures to one shape. Where a function gives a
  // count and a list, the list address is null and the count is the output watched.
  const struct {
    const char* name;
    Query call;
    // Used only to choose a tag of the wrong class: rows that take a body are given the face
    // hb.top, and the others are given hb.body. The assembly row holds 0, which differs from
    // hb.body, so it gets the body too.
    PK_ENTITY_t good_class_example;
  } queries[] = {
      {"PK_FACE_ask_body", [](PK_ENTITY_t t, int* o) { return PK_FACE_ask_body(t, o); }, hb.top},
      {"PK_FACE_ask_first_loop", [](PK_ENTITY_t t, int* o) { return PK_FACE_ask_first_loop(t, o); }, hb.top},
      {"PK_LOOP_ask_face", [](PK_ENTITY_t t, int* o) { return PK_LOOP_ask_face(t, o); }, hb.top_outer},
      {"PK_LOOP_ask_type", [](PK_ENTITY_t t, int* o) { return PK_LOOP_ask_type(t, o); }, hb.top_outer},
      {"PK_EDGE_ask_first_fin", [](PK_ENTITY_t t, int* o) { return PK_EDGE_ask_first_fin(t, o); }, hb.top_ring},
      {"PK_BODY_ask_first_edge", [](PK_ENTITY_t t, int* o) { return PK_BODY_ask_first_edge(t, o); }, hb.body},
      {"PK_BODY_ask_faces", [](PK_ENTITY_t t, int* o) { return PK_BODY_ask_faces(t, o, nullptr); }, hb.body},
      {"PK_EDGE_ask_vertices",
       [](PK_ENTITY_t t, int* o) { return PK_EDGE_ask_vertices(t, reinterpret_cast<PK_VERTEX_t*>(o)); }, hb.top_ring},
      {"PK_ENTITY_ask_class", [](PK_ENTITY_t t, int* o) { return PK_ENTITY_ask_class(t, o); }, hb.top},
      {"PK_ASSEMBLY_ask_instances",
       [](PK_ENTITY_t t, int* o) { return PK_ASSEMBLY_ask_instances(t, o, nullptr); }, 0},
  };
  for (const auto& q : queries) {
    const struct {
      const char* what;
      PK_ENTITY_t tag;
      PK_ERROR_code_t code;
    } bad[] = {{"tag 0", 0, PK_ERROR_not_an_entity},
               {"a deleted entity", dead, PK_ERROR_not_an_entity},
               {"a huge tag", 0x7fffffff, PK_ERROR_not_an_entity},
               {"a negative tag", -5, PK_ERROR_not_an_entity},
               {"an entity of another class", q.good_class_example == hb.body ? hb.top : hb.body,
                std::string(q.name) == "PK_ENTITY_ask_class" ? PK_ERROR_no_errors : PK_ERROR_wrong_entity}};
    for (const auto& b : bad) {
      // Two elements, because PK_EDGE_ask_vertices is handed this address as a vertex array.
      int out[2] = {-77, -77};
      EXPECT_EQ(q.call(b.tag, out), b.code) << q.name << " with " << b.what;
      // PK_ENTITY_ask_class accepts an entity of whatever class, so its last row succeeds and
      // overwrites the sentinel.
      if (b.code != PK_ERROR_no_errors) {
        EXPECT_EQ(out[0], -77) << q.name << " with " << b.what;
      }
    }
  }
  // A missing output address is an error, not a crash.
  EXPECT_EQ(PK_FACE_ask_body(hb.top, nullptr), PK_ERROR_null_arg_address);
  EXPECT_EQ(PK_BODY_ask_faces(hb.body, nullptr, nullptr), PK_ERROR_null_arg_address);
}

TEST(SessionErrors, EntityIsAnswersFalseForAnythingThatIsNotAnEntity) {
  FreshSession();
  const Block blk = MakeBlock();
  for (PK_ENTITY_t t : {0, -1, 0x7fffffff, blk.body + 100000}) {
    // Starts as the opposite of the expected answer, so the check passes only if the call writes
    // the result; the positive case below starts from false for the same reason.
    PK_LOGICAL_t is = PK_LOGICAL_true;
    EXPECT_EQ(PK_ENTITY_is(t, &is), PK_ERROR_no_errors) << t;
    EXPECT_EQ(is, PK_LOGICAL_false) << t;
  }
  PK_LOGICAL_t is = PK_LOGICAL_false;
  EXPECT_EQ(PK_ENTITY_is(blk.faces[3], &is), PK_ERROR_no_errors);
  EXPECT_EQ(is, PK_LOGICAL_true);
}

TEST(SessionState, StartStopPartsAndSettings) {
  // Starting is itself under test here, so the test begins from a stopped session instead of
  // calling FreshSession.
  store::TheSession().Stop();
  PK_SESSION_start_o_t bad;
  PK_SESSION_start_o_m(bad);
  // The macro fills in the other fields first, so the version is the only thing wrong. The refused
  // start must leave the session stopped, or the valid start below would give
  // PK_ERROR_already_started.
  bad.o_t_version = 99;
  EXPECT_EQ(PK_SESSION_start(&bad), PK_ERROR_bad_option_data);
  PK_SESSION_start_o_t opts;
  PK_SESSION_start_o_m(opts);
  ASSERT_EQ(PK_SESSION_start(&opts), PK_ERROR_no_errors);
  EXPECT_EQ(PK_SESSION_start(&opts), PK_ERROR_already_started);

  const Block a = MakeBlock();
  const TwoInstances ti = MakeTwoInstances();
  int n = 0;
  ASSERT_EQ(PK_SESSION_ask_parts(&n, nullptr), PK_ERROR_no_errors);  // count only
  // One body from MakeBlock, plus the block and the assembly from MakeTwoInstances; the two
  // instances are not parts.
  EXPECT_EQ(n, 3);
  PK_PART_t* parts = nullptr;
  ASSERT_EQ(PK_SESSION_ask_parts(&n, &parts), PK_ERROR_no_errors);
  EXPECT_EQ(Take(n, parts), (TagList{a.body, ti.block, ti.assembly}));

  double precision = 0;
  ASSERT_EQ(PK_SESSION_ask_precision(&precision), PK_ERROR_no_errors);
  EXPECT_DOUBLE_EQ(precision, 1e-8);
  PK_LOGICAL_t on = PK_LOGICAL_false;
  ASSERT_EQ(PK_SESSION_is_rollback_on(&on), PK_ERROR_no_errors);
  EXPECT_EQ(on, PK_LOGICAL_true);
  PK_SESSION_kernel_version_t v{-1, -1, -1};
  ASSERT_EQ(PK_SESSION_ask_kernel_version(&v), PK_ERROR_no_errors);
  EXPECT_GE(v.major_version, 0);
  EXPECT_GE(v.build, 1);

  // A frustrum is accepted under both spellings, but only before the session starts.
  PK_SESSION_frustrum_t fru;
  PK_SESSION_frustrum_fill_default(&fru);
  EXPECT_EQ(PK_SESSION_register_frustum(&fru), PK_ERROR_already_started);
  ASSERT_EQ(PK_SESSION_stop(), PK_ERROR_no_errors);
  EXPECT_EQ(PK_SESSION_register_frustrum(&fru), PK_ERROR_no_errors);
  EXPECT_EQ(PK_SESSION_register_frustum(&fru), PK_ERROR_no_errors);
  EXPECT_EQ(PK_SESSION_ask_parts(&n, nullptr), PK_ERROR_not_started);
  ASSERT_EQ(PK_SESSION_start(nullptr), PK_ERROR_no_errors);
  ASSERT_EQ(PK_SESSION_ask_parts(&n, nullptr), PK_ERROR_no_errors);
  // Stopping discarded the three parts made earlier, and a start with null options gives an empty
  // session.
  EXPECT_EQ(n, 0);
}

TEST(SessionAssembly, PartsInstancesAndTransforms) {
  FreshSession();
  const TwoInstances ti = MakeTwoInstances({100, -2, 3});
  int n = 0;
  PK_PART_t* parts = nullptr;
  ASSERT_EQ(PK_ASSEMBLY_ask_parts(ti.assembly, &n, &parts), PK_ERROR_no_errors);
  EXPECT_EQ(Take(n, parts), TagList{ti.block});  // each part once
  PK_INSTANCE_t* inst = nullptr;
  ASSERT_EQ(PK_ASSEMBLY_ask_instances(ti.assembly, &n, &inst), PK_ERROR_no_errors);
  EXPECT_EQ(Take(n, inst), (TagList{ti.first, ti.second}));

  PK_INSTANCE_sf_t first{}, second{};
  ASSERT_EQ(PK_INSTANCE_ask(ti.first, &first), PK_ERROR_no_errors);
  EXPECT_EQ(first.assembly, ti.assembly);
  // Transform 0 stands for no transform: the first instance leaves the block where it is.
  EXPECT_EQ(first.transf, 0);
  EXPECT_EQ(first.part, ti.block);
  ASSERT_EQ(PK_INSTANCE_ask(ti.second, &second), PK_ERROR_no_errors);
  PK_TRANSF_sf_t t{};
  ASSERT_EQ(PK_TRANSF_ask(second.transf, &t), PK_ERROR_no_errors);
  // The matrix is indexed [row][column], with the translation in the last column.
  EXPECT_DOUBLE_EQ(t.matrix[0][3], 100);
  EXPECT_DOUBLE_EQ(t.matrix[1][3], -2);
  EXPECT_DOUBLE_EQ(t.matrix[2][3], 3);
  EXPECT_DOUBLE_EQ(t.matrix[3][3], 1);
  EXPECT_DOUBLE_EQ(t.matrix[3][0], 0);

  // An assembly cannot end up inside itself.
  PK_ASSEMBLY_t outer = 0;
  ASSERT_EQ(PK_ASSEMBLY_create_empty(&outer), PK_ERROR_no_errors);
  PK_INSTANCE_sf_t nest{outer, 0, ti.assembly};
  PK_INSTANCE_t nested = 0;
  ASSERT_EQ(PK_INSTANCE_create(&nest, &nested), PK_ERROR_no_errors);
  // `outer` already contains ti.assembly, so placing `outer` in ti.assembly would close a loop.
  PK_INSTANCE_sf_t loop{ti.assembly, 0, outer};
  PK_INSTANCE_t refused = -9;
  EXPECT_EQ(PK_INSTANCE_create(&loop, &refused), PK_ERROR_cyclic_assembly);
  EXPECT_EQ(refused, -9);

  // Flattening composes the transforms along each path.
  PK_TRANSF_sf_t lift{};
  for (int i = 0; i < 4; ++i) lift.matrix[i][i] = 1.0;
  lift.matrix[2][3] = 50;
  PK_TRANSF_t lift_t = 0;
  ASSERT_EQ(PK_TRANSF_create(&lift, &lift_t), PK_ERROR_no_errors);
  // A second instance of the same assembly in `outer`, this time raised by 50, gives the second
  // path to flatten.
  PK_INSTANCE_sf_t lifted{outer, lift_t, ti.assembly};
  PK_INSTANCE_t lifted_inst = 0;
  ASSERT_EQ(PK_INSTANCE_create(&lifted, &lifted_inst), PK_ERROR_no_errors);
  PK_ASSEMBLY_t level = 0;
  ASSERT_EQ(PK_ASSEMBLY_make_level_assembly(outer, &level), PK_ERROR_no_errors);
  ASSERT_EQ(PK_ASSEMBLY_ask_instances(level, &n, &inst), PK_ERROR_no_errors);
  const TagList flat = Take(n, inst);
  ASSERT_EQ(flat.size(), 4u);  // two paths through `outer`, two instances each
  // The order matters: the unlifted path comes first, and within each path ti.first precedes
  // ti.second. That gives 0 + 0, 0 + 3, 50 + 0 and 50 + 3.
  const double expected_z[] = {0, 3, 50, 53};
  for (std::size_t i = 0; i < flat.size(); ++i) {
    PK_INSTANCE_sf_t sf{};
    ASSERT_EQ(PK_INSTANCE_ask(flat[i], &sf), PK_ERROR_no_errors);
    EXPECT_EQ(sf.part, ti.block);
    double z = 0;
    if (sf.transf) {
      PK_TRANSF_sf_t m{};
      ASSERT_EQ(PK_TRANSF_ask(sf.transf, &m), PK_ERROR_no_errors);
      z = m.matrix[2][3];
    }
    EXPECT_DOUBLE_EQ(z, expected_z[i]) << i;
  }
}

TEST(SessionTransforms, CompositionAndInvalidMatrices) {
  FreshSession();
  // A quarter turn about z, then a shift along x: the point (1, 0, 0) goes to (0, 1, 0), then (5, 1, 0).
  PK_TRANSF_sf_t turn{}, shift{};
  turn.matrix[0][1] = -1;
  turn.matrix[1][0] = 1;
  turn.matrix[2][2] = 1;
  turn.matrix[3][3] = 1;
  for (int i = 0; i < 4; ++i) shift.matrix[i][i] = 1;
  shift.matrix[0][3] = 5;
  PK_TRANSF_t a = 0, b = 0, ab = 0;
  ASSERT_EQ(PK_TRANSF_create(&turn, &a), PK_ERROR_no_errors);
  ASSERT_EQ(PK_TRANSF_create(&shift, &b), PK_ERROR_no_errors);
  // The first argument is applied first. In the opposite order the point would go to (6, 0, 0) and
  // then to (0, 6, 0), so the checks below tell the two apart.
  ASSERT_EQ(PK_TRANSF_transform(a, b, &ab), PK_ERROR_no_errors);
  PK_TRANSF_sf_t m{};
  ASSERT_EQ(PK_TRANSF_ask(ab, &m), PK_ERROR_no_errors);
  const double p[4] = {1, 0, 0, 1};
  double q[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) q[i] += m.matrix[i][j] * p[j];
  // Dividing by q[3] compares the actual point, whatever overall scale the composed matrix
  // carries.
  EXPECT_NEAR(q[0] / q[3], 5, 1e-15);
  EXPECT_NEAR(q[1] / q[3], 1, 1e-15);
  EXPECT_NEAR(q[2] / q[3], 0, 1e-15);

  // Each bad matrix is a copy of `shift`, which was accepted above, with one entry changed, so
  // that entry alone causes the refusal.
  PK_TRANSF_sf_t perspective = shift;
  perspective.matrix[3][0] = 0.5;
  PK_TRANSF_sf_t zero_scale = shift;
  // With the whole bottom row zero, the fourth coordinate of each image is 0 and there is nothing
  // to divide by.
  zero_scale.matrix[3][3] = 0;
  PK_TRANSF_sf_t not_a_number = shift;
  not_a_number.matrix[1][2] = std::nan("");
  for (const PK_TRANSF_sf_t* bad : {&perspective, &zero_scale, &not_a_number}) {
    PK_TRANSF_t t = -3;
    EXPECT_EQ(PK_TRANSF_create(bad, &t), PK_ERROR_bad_value);
    EXPECT_EQ(t, -3);
  }
}

}  // namespace
}  // namespace kivu::pk::storetest
