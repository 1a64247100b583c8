// Drawing a body edge by edge: curves scribed onto a minimal body close a face, the face gets the plane
// of its loop and the body becomes a sheet that sweeps into a solid; scribes that cannot be made are
// refused with the old-style codes and change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BridgeTestSupport.h"
#include "DeleteFixtures.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Surface.h"
#include "pk/store/Builder.h"

namespace kivu::pk {
namespace {

using geom::Vec3;
using store::Tag;
using store::TagList;

store::Session& S() { return store::TheSession(); }

// Free geometry of the current partition, as a caller's curve copy is.
Tag FreeLine(const Vec3& from, const Vec3& to) {
  store::Builder b;
  return b.Curve(0, PK_CLASS_line, std::make_shared<geom::Line>(geom::LineData{from, geom::Normalized(to - from)}));
}

Tag FreeCircle(const Vec3& centre, const Vec3& axis, double r) {
  store::Builder b;
  return b.Curve(0, PK_CLASS_circle, std::make_shared<geom::Circle>(geom::CircleData{centre, axis, {1, 0, 0}, r}));
}

// Scribes the curve between the positions; answers ifail and the faces the scribe closed.
int Scribe(Tag body, Tag curve, const Vec3& a, const Vec3& b, TagList* closed = nullptr) {
  const double p[3] = {a.x, a.y, a.z}, q[3] = {b.x, b.y, b.z};
  int list = 0, ifail = -1;
  SCRIBE(&body, &curve, p, q, &list, &ifail);
  if (ifail == 0 && closed) {
    // The list's entries one by one, until reading past its end fails.
    closed->clear();
    const int one = 1;
    for (int i = 1; i <= 4; ++i) {
      int t = 0, f = 0;
      GTTGLI(&list, &i, &one, &t, &f);
      if (f != 0) break;
      closed->push_back(t);
    }
  }
  return ifail;
}

Tag NewMinimalBody() {
  int body = 0, ifail = -1;
  CRMINO(&body, &ifail);
  EXPECT_EQ(ifail, 0);
  return body;
}

Vec3 FaceNormal(Tag face) {
  const store::Face* f = S().Get<store::Face>(face);
  const auto* plane = dynamic_cast<const geom::Plane*>(S().Get<store::SurfaceEnt>(f->surface)->geom.get());
  if (!plane) return {};
  return f->positive ? plane->Data().normal : -plane->Data().normal;
}

TEST(DeleteScribe, ASquareDrawnEdgeByEdgeBecomesASheetThatSweeps) {
  storetest::FreshSession();
  const Tag body = NewMinimalBody();
  EXPECT_EQ(S().Get<store::Body>(body)->body_type, store::BodyType::Minimum);
  EXPECT_EQ(store::CheckBodyStructure(S(), body), "");
  const Vec3 c[4] = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
  PK_PMARK_t mark = 0;
  ASSERT_EQ(PK_PARTITION_make_pmark(S().PartitionOf(body), &mark), PK_ERROR_no_errors);
  const auto before = deletetest::Snapshot(body);
  TagList closed;
  ASSERT_EQ(Scribe(body, FreeLine(c[0], c[1]), c[0], c[1], &closed), 0);
  EXPECT_TRUE(closed.empty());
  ASSERT_EQ(Scribe(body, FreeLine(c[1], c[2]), c[1], c[2], &closed), 0);
  // The third side's curve runs from its far corner: scribed from there it starts at no vertex (941),
  // the other way round it is drawn, against its curve.
  const Tag third = FreeLine(c[3], c[2]);
  const Tag next_tag = S().PeekNextTag();
  EXPECT_EQ(Scribe(body, third, c[3], c[2]), KI_scribe_not_connected);
  EXPECT_EQ(S().PeekNextTag(), next_tag) << "a refused scribe makes nothing";
  ASSERT_EQ(Scribe(body, third, c[2], c[3], &closed), 0);
  EXPECT_TRUE(closed.empty());
  EXPECT_EQ(store::CheckBodyStructure(S(), body), "");
  ASSERT_EQ(Scribe(body, FreeLine(c[3], c[0]), c[3], c[0], &closed), 0);
  ASSERT_EQ(closed.size(), 1u);
  const Tag face = closed[0];
  const store::Body* b = S().Get<store::Body>(body);
  EXPECT_EQ(b->faces.size(), 2u);
  EXPECT_EQ(b->edges.size(), 4u);
  EXPECT_EQ(b->vertices.size(), 4u);
  EXPECT_EQ(store::CheckBodyStructure(S(), body), "");
  for (Tag e : b->edges) {
    const store::Edge* ed = S().Get<store::Edge>(e);
    EXPECT_NE(ed->curve, 0);
    EXPECT_EQ(S().Get<store::CurveEnt>(ed->curve)->owner, body);
  }

  int ifail = -1;
  CRFASU(&face, &ifail);
  ASSERT_EQ(ifail, 0);
  b = S().Get<store::Body>(body);
  EXPECT_EQ(b->body_type, store::BodyType::Sheet);
  ASSERT_EQ(b->faces, TagList{face});
  EXPECT_EQ(b->edges.size(), 4u);
  for (Tag e : b->edges) EXPECT_EQ(store::EdgeFins(S(), e).size(), 1u);
  EXPECT_EQ(bridgetest::BodyFaults(S(), body), "");
  // The corners run anticlockwise about +z: the face faces +z.
  const Vec3 n = FaceNormal(face);
  EXPECT_NEAR(n.z, 1.0, 1e-12);
  EXPECT_NEAR(deletetest::Volume(body), 12.0, 1e-6);
  PK_VECTOR_t path{{0, 0, 2}};
  int n_laterals = 0;
  PK_TOPOL_t* laterals = nullptr;
  PK_TOPOL_t* bases = nullptr;
  ASSERT_EQ(PK_BODY_sweep(body, path, PK_LOGICAL_false, &n_laterals, &laterals, &bases, nullptr), PK_ERROR_no_errors);
  PK_MEMORY_free(laterals);
  PK_MEMORY_free(bases);
  EXPECT_EQ(n_laterals, 4);
  EXPECT_NEAR(deletetest::Volume(body), 24.0, 1e-6);

  // A roll-back undoes the drawing as well.
  ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
  EXPECT_TRUE(deletetest::Snapshot(body) == before);
}

TEST(DeleteScribe, AClosedCurveFromItsPointToItselfMakesADisc) {
  storetest::FreshSession();
  const Tag body = NewMinimalBody();
  const Vec3 axis{0, 0, -1};
  const Tag circle = FreeCircle({1, 1, 5}, axis, 2.0);
  TagList closed;
  ASSERT_EQ(Scribe(body, circle, {3, 1, 5}, {3, 1, 5}, &closed), 0);
  ASSERT_EQ(closed.size(), 1u);
  const store::Body* b = S().Get<store::Body>(body);
  ASSERT_EQ(b->edges.size(), 1u);
  const store::Edge* e = S().Get<store::Edge>(b->edges[0]);
  EXPECT_EQ(e->start, e->end);
  EXPECT_EQ(b->vertices.size(), 1u);
  int ifail = -1;
  CRFASU(&closed[0], &ifail);
  ASSERT_EQ(ifail, 0);
  EXPECT_EQ(bridgetest::BodyFaults(S(), body), "");
  EXPECT_NEAR(FaceNormal(closed[0]).z, -1.0, 1e-9) << "the circle runs anticlockwise about its axis";
  EXPECT_NEAR(deletetest::Volume(body), M_PI * 4.0, 1e-5);
}

TEST(DeleteScribe, ScribesThatCannotBeMadeChangeNothing) {
  storetest::FreshSession();
  const auto blk = storetest::MakeBlock();
  const Tag body = NewMinimalBody();
  ASSERT_EQ(Scribe(body, FreeLine({0, 0, 0}, {1, 0, 0}), {0, 0, 0}, {1, 0, 0}), 0);
  const Tag owned = S().Get<store::Edge>(S().Get<store::Body>(body)->edges[0])->curve;
  const Tag line = FreeLine({0, 0, 0}, {0, 1, 0});
  struct Case {
    const char* name;
    Tag body, curve;
    Vec3 a, b;
    int code;
  };
  const Case cases[] = {
      {"off the curve", body, line, {0, 0, 0}, {1, 1, 0}, KI_not_on_curve},
      {"starts at no vertex", body, line, {0, 2, 0}, {0, 3, 0}, KI_scribe_not_connected},
      {"curve of a part", body, owned, {1, 0, 0}, {0.5, 0, 0}, PK_ERROR_bad_value},
      {"both ends at one place of an open curve", body, line, {0, 0, 0}, {0, 0, 0}, PK_ERROR_bad_value},
      {"not a minimal body", blk.body, line, {0, 0, 0}, {0, 1, 0}, PK_ERROR_wrong_entity},
      {"not a curve", body, blk.faces[0], {0, 0, 0}, {0, 1, 0}, PK_ERROR_wrong_entity},
  };
  const auto before = deletetest::Snapshot(body);
  const Tag next_tag = S().PeekNextTag();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Scribe(c.body, c.curve, c.a, c.b), c.code);
  }
  EXPECT_TRUE(deletetest::Snapshot(body) == before);
  EXPECT_EQ(S().PeekNextTag(), next_tag);
  // The face of a block has its surface already; an open chain bounds no face of its own.
  int ifail = -1;
  CRFASU(&blk.faces[0], &ifail);
  EXPECT_EQ(ifail, PK_ERROR_bad_value);
  const Tag bare = S().Get<store::Body>(body)->faces[0];
  CRFASU(&bare, &ifail);
  EXPECT_NE(ifail, 0);
  EXPECT_TRUE(deletetest::Snapshot(body) == before);
  int* null_body = nullptr;
  CRMINO(null_body, &ifail);
  EXPECT_EQ(ifail, PK_ERROR_null_arg_address);
}

}  // namespace
}  // namespace kivu::pk
