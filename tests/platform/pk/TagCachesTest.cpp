// The caches keyed by tags (loop types, face domains, edge and body boxes, face measures, the OCCT
// shapes of bodies and their p-curves) let go of a part once it is deleted and no other part is left:
// reading and closing part after part does not pile up the geometry of parts long gone. While another
// part lives, or when only geometry is deleted, they keep what they hold; stopping the session empties
// them, since tags start again from 1; a cache whose registration has ended (its statics ending at
// exit) is left alone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OcctFixtures.h"
#include "StoreFixtures.h"
#include "TagLists.h"
#include "pk/api/pk.h"
#include "pk/bridge/PCurveCache.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/ops/ShapeCache.h"
#include "pk/store/PartOps.h"
#include "pk/store/Store.h"
#include "pk/store/TagCaches.h"

namespace kivu::pk {
namespace {

using store::Tag;
using store::TagList;

using taglists::FacesOf;
using taglists::Handed;
using taglists::LoopsOf;

// Watches on the geometry of every record of the body: they expire once nothing holds it any more.
struct GeometryWatch {
  std::vector<std::weak_ptr<const void>> held;
  explicit GeometryWatch(Tag body) {
    const store::Session& s = store::TheSession();
    for (Tag t : store::PartRecords(s, body)) {
      if (const auto* c = s.Get<store::CurveEnt>(t)) held.push_back(c->geom);
      if (const auto* f = s.Get<store::SurfaceEnt>(t)) held.push_back(f->geom);
    }
  }
  int Alive() const {
    int n = 0;
    for (const auto& w : held) n += !w.expired();
    return n;
  }
};

// The shape the last query of the body's shape was answered with.
std::weak_ptr<const bridge::ShapeMap>& ShapeWatch() {
  static std::weak_ptr<const bridge::ShapeMap> watch;
  return watch;
}

// The queries recognition repeats on a body, each filling caches keyed by the body's tags.
struct Query {
  const char* name;
  std::function<void(Tag body)> ask;
};

const std::vector<Query>& Queries() {
  static const std::vector<Query> queries = {
      {"loop types",
       [](Tag body) {
         for (Tag f : FacesOf(body))
           for (Tag l : LoopsOf(f)) {
             PK_LOOP_type_t type = PK_LOOP_type_error_c;
             EXPECT_EQ(PK_LOOP_ask_type(l, &type), PK_ERROR_no_errors);
           }
       }},
      {"face domains and boxes",
       [](Tag body) {
         const store::Session& s = store::TheSession();
         for (Tag f : FacesOf(body)) {
           geom::FaceDomain d;
           EXPECT_TRUE(geom::BuildFaceDomain(s, *s.Get<store::Face>(f), d));
           double box[6];
           EXPECT_TRUE(geom::TopolBox(s, f, box));
         }
         double box[6];
         EXPECT_TRUE(geom::TopolBox(s, body, box));
       }},
      {"face areas",
       [](Tag body) {
         PK_TOPOL_eval_mass_props_o_t options;
         PK_TOPOL_eval_mass_props_o_m(options);
         options.mass = PK_mass_no_c;
         for (Tag f : FacesOf(body)) {
           double amount = 0.0;
           EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &f, 0.99, &options, &amount, nullptr, nullptr, nullptr, nullptr),
                     PK_ERROR_no_errors);
         }
       }},
      {"the body's shape",
       [](Tag body) {
         bridge::Status st;
         const std::shared_ptr<const bridge::ShapeMap> shape = ops::SharedBodyShape(store::TheSession(), body, st);
         EXPECT_NE(shape, nullptr) << st.message;
         ShapeWatch() = shape;
       }},
  };
  return queries;
}

struct Fixture {
  const char* name;
  PK_BODY_t (*make)(bool nurbs);
};

PK_BODY_t RoundedEdge(bool nurbs) { return occttest::RoundedEdgeBlock(nurbs); }
PK_BODY_t CrossHoled(bool nurbs) { return occttest::CrossHoledCylinder(nurbs); }
const Fixture kFixtures[] = {{"rounded-edge block", RoundedEdge}, {"cross-holed cylinder", CrossHoled}};

TEST(TagCaches, TheLastPartDeletedTakesItsGeometryAlong) {
  for (const Fixture& fixture : kFixtures)
    for (bool nurbs : {false, true})
      for (const Query& query : Queries()) {
        SCOPED_TRACE(std::string(fixture.name) + (nurbs ? " on B-surfaces, " : ", ") + query.name);
        storetest::FreshSession();
        const PK_BODY_t body = fixture.make(nurbs);
        ASSERT_NE(body, 0);
        ShapeWatch().reset();
        query.ask(body);
        const GeometryWatch watch(body);
        ASSERT_GT(watch.Alive(), 0);
        PK_BODY_t doomed = body;
        ASSERT_EQ(PK_ENTITY_delete(1, &doomed), PK_ERROR_no_errors);
        EXPECT_EQ(watch.Alive(), 0);
        EXPECT_TRUE(ShapeWatch().expired());
        EXPECT_EQ(bridge::CachedPCurveCount(), 0u);
      }
}

int g_emptied = 0;

TEST(TagCaches, EmptiedOnlyWhenNoPartIsLeftAndWhenTheSessionStops) {
  const store::TagCacheRegistration registration([] { ++g_emptied; });
  storetest::FreshSession();
  const PK_BODY_t first = occttest::CentredBlock(2.0, false);
  const PK_BODY_t second = occttest::CentredBlock(3.0, true);
  Queries()[0].ask(first);
  PK_LINE_sf_t sf;
  sf.basis_set.location = {{0.0, 0.0, 0.0}};
  sf.basis_set.axis = {{0.0, 0.0, 1.0}};
  PK_LINE_t line = 0;
  ASSERT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
  struct Step {
    const char* name;
    std::function<void()> act;
    int emptied;  // times emptied after the step, counted from the start
  } steps[] = {
      {"an orphan line deleted", [&] { ASSERT_EQ(PK_ENTITY_delete(1, &line), PK_ERROR_no_errors); }, 0},
      {"the second part deleted, the first left",
       [&] {
         PK_BODY_t b = second;
         ASSERT_EQ(PK_ENTITY_delete(1, &b), PK_ERROR_no_errors);
       },
       0},
      {"the last part deleted",
       [&] {
         PK_BODY_t b = first;
         ASSERT_EQ(PK_ENTITY_delete(1, &b), PK_ERROR_no_errors);
       },
       1},
      {"a new part deleted with the empty session's first", [&] {
         PK_BODY_t b = occttest::CentredBlock(1.0, false);
         ASSERT_EQ(PK_ENTITY_delete(1, &b), PK_ERROR_no_errors);
       }, 2},
      {"the session stopped with a part in it",
       [&] {
         occttest::CentredBlock(1.0, true);
         ASSERT_EQ(PK_SESSION_stop(), PK_ERROR_no_errors);
         ASSERT_EQ(PK_SESSION_start(nullptr), PK_ERROR_no_errors);
       },
       3},
  };
  const int from = g_emptied;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    EXPECT_EQ(g_emptied - from, step.emptied);
  }
  storetest::FreshSession();
}

TEST(TagCaches, AnEndedRegistrationIsNotCalled) {
  storetest::FreshSession();
  int before = 0;
  {
    const store::TagCacheRegistration registration([] { ++g_emptied; });
    before = g_emptied;
    store::ForgetTagCaches();
    EXPECT_EQ(g_emptied, before + 1);
  }
  store::ForgetTagCaches();
  PK_BODY_t b = occttest::CentredBlock(1.0, false);
  ASSERT_EQ(PK_ENTITY_delete(1, &b), PK_ERROR_no_errors);
  storetest::FreshSession();
  EXPECT_EQ(g_emptied, before + 1);
}

}  // namespace
}  // namespace kivu::pk
