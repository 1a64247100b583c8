// The OCCT shapes kept for bodies between queries: a body asked about again without a change gets the
// shape it had; every kind of change of its records (an edit, an erasure and insertion under the same
// tag, a roll-back, a restart that gives the same tag to another body, a record the body names coming
// back, a record changed through its partition handed out) gives a shape made from the new records,
// whether the shape was just made or confirmed since by the records' stamps; a change elsewhere in the
// session, or of the body's attributes alone, keeps the shape; and a query over more bodies than the
// cache keeps holds every body's shape to its end.
#include <gtest/gtest.h>

#include <BRep_Tool.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pnt.hxx>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/geometry/Point.h"
#include "pk/ops/ShapeCache.h"
#include "pk/store/Store.h"

namespace kivu::pk {
namespace {

using geom::Vec3;
using store::Tag;
using storetest::Block;
using storetest::FreshSession;
using storetest::MakeBlock;

// Where the body's shape puts a vertex.
Vec3 ShapeVertex(Tag body, Tag vertex) {
  bridge::Status st;
  const bridge::ShapeMap* m = ops::BodyShape(store::TheSession(), body, st);
  EXPECT_NE(m, nullptr) << st.message;
  if (!m) return {};
  const TopoDS_Shape v = m->ShapeOf(vertex);
  EXPECT_FALSE(v.IsNull());
  if (v.IsNull()) return {};
  const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(v));
  return {p.X(), p.Y(), p.Z()};
}

void ExpectAt(const Vec3& got, const Vec3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
  EXPECT_NEAR(got.z, want.z, 1e-9);
}

// Moves the far corner of a block (index 7) by replacing its point's geometry.
void MoveFarCorner(const Block& b, const Vec3& to) {
  const Tag point = store::TheSession().Get<store::Vertex>(b.vertices[7])->point;
  store::TheSession().Mut<store::PointEnt>(point)->geom = std::make_shared<geom::Point>(to);
}

// Marks an entity with a string attribute, as recognition marks faces.
Tag MarkWithLabel(Tag owner) {
  PK_ATTDEF_t def = 0;
  PK_ATTDEF_find("shape cache label", &def);
  if (!def) {
    const PK_CLASS_t owners[] = {PK_CLASS_body, PK_CLASS_face, PK_CLASS_edge};
    const PK_ATTRIB_field_t fields[] = {PK_ATTRIB_field_string_c};
    PK_ATTDEF_sf_t sf{"shape cache label", PK_ATTDEF_class_06_c, 3, owners, 1, fields};
    EXPECT_EQ(PK_ATTDEF_create(&sf, &def), PK_ERROR_no_errors);
  }
  PK_ATTRIB_t a = 0;
  EXPECT_EQ(PK_ATTRIB_create_empty(owner, def, &a), PK_ERROR_no_errors);
  EXPECT_EQ(PK_ATTRIB_set_string(a, 0, "mark"), PK_ERROR_no_errors);
  return a;
}

TEST(ShapeCache, AShapeHoldsWhileItsBodyIsUnchanged) {
  FreshSession();
  store::Session& s = store::TheSession();
  const Block blk = MakeBlock(10, 20, 30);
  const Block other = MakeBlock(1, 2, 3);
  bridge::Status st;
  // Held here, so that a shape made anew can never take the first one's address.
  const std::shared_ptr<const bridge::ShapeMap> held = ops::SharedBodyShape(s, blk.body, st);
  const bridge::ShapeMap* first = held.get();
  ASSERT_NE(first, nullptr) << st.message;
  EXPECT_EQ(ops::BodyShape(s, blk.body, st), first);
  ExpectAt(ShapeVertex(blk.body, blk.vertices[7]), {10, 20, 30});

  // Another body edited: the session's revision moves on, the body's records do not.
  MoveFarCorner(other, {1, 2, 4});
  EXPECT_EQ(ops::BodyShape(s, blk.body, st), first);
  ExpectAt(ShapeVertex(other.body, other.vertices[7]), {1, 2, 4});
  EXPECT_EQ(ops::BodyShape(s, blk.body, st), first);

  // Attributes on the body, its faces and an edge, edited and deleted again: the shape does not show
  // them, and it holds.
  const store::TagList marks = {MarkWithLabel(blk.body), MarkWithLabel(blk.faces[0]), MarkWithLabel(blk.faces[3]),
                         MarkWithLabel(blk.edges[5])};
  EXPECT_EQ(ops::BodyShape(s, blk.body, st), first);
  EXPECT_EQ(PK_ATTRIB_set_string(marks[1], 0, "changed"), PK_ERROR_no_errors);
  EXPECT_EQ(ops::BodyShape(s, blk.body, st), first);
  for (Tag a : marks) EXPECT_EQ(PK_ENTITY_delete(1, &a), PK_ERROR_no_errors);
  EXPECT_EQ(ops::BodyShape(s, blk.body, st), first);
}

TEST(ShapeCache, EveryKindOfChangeGivesAShapeOfTheNewRecords) {
  struct Case {
    std::string what;
    // Changes the records of the block after its shape was made; returns where its far corner is now.
    std::function<Vec3(Block&)> change;
  };
  const std::vector<Case> cases = {
      {"a point edited in place",
       [](Block& b) {
         MoveFarCorner(b, {10, 20, 31});
         return Vec3{10, 20, 31};
       }},
      {"a point erased and inserted again under its tag",
       [](Block& b) {
         store::Session& s = store::TheSession();
         const Tag point = s.Get<store::Vertex>(b.vertices[7])->point;
         store::PointEnt rec = *s.Get<store::PointEnt>(point);
         const Tag partition = s.PartitionOf(point);
         s.Erase(point);
         rec.geom = std::make_shared<geom::Point>(Vec3{11, 20, 30});
         s.Add(partition, rec);
         return Vec3{11, 20, 30};
       }},
      {"a roll-back to a mark made before an edit",
       [](Block& b) {
         store::Session& s = store::TheSession();
         const Tag mark = s.MakeMark(s.current_partition());
         MoveFarCorner(b, {10, 21, 30});
         ExpectAt(ShapeVertex(b.body, b.vertices[7]), {10, 21, 30});
         EXPECT_TRUE(s.GotoMark(mark, nullptr));
         return Vec3{10, 20, 30};
       }},
      {"a point edited beside attributes attached to the body and its faces",
       [](Block& b) {
         MarkWithLabel(b.body);
         for (Tag f : b.faces) MarkWithLabel(f);
         MoveFarCorner(b, {10, 20, 32});
         return Vec3{10, 20, 32};
       }},
      {"the session restarted and the same tags given to a smaller block",
       [](Block& b) {
         const Tag body = b.body;
         FreshSession();
         b = MakeBlock(1, 2, 3);
         EXPECT_EQ(b.body, body);
         return Vec3{1, 2, 3};
       }},
  };
  // Each change made on a shape just made, and on one confirmed since by the records' stamps (another
  // body changed and the body asked about again).
  for (const bool confirmed : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what + (confirmed ? ", the shape confirmed by stamps" : ""));
      FreshSession();
      Block blk = MakeBlock(10, 20, 30);
      ExpectAt(ShapeVertex(blk.body, blk.vertices[7]), {10, 20, 30});
      if (confirmed) {
        const Block other = MakeBlock(1, 2, 3);
        MoveFarCorner(other, {1, 2, 5});
        ExpectAt(ShapeVertex(blk.body, blk.vertices[7]), {10, 20, 30});
      }
      const Vec3 now = c.change(blk);
      ExpectAt(ShapeVertex(blk.body, blk.vertices[7]), now);
    }
}

// A body that names a record the session lacks cannot be converted, and stays so while the record is
// missing whatever else changes; the record inserted under its tag gives a shape of it. So does a
// record changed through its partition handed out, behind the session's back.
TEST(ShapeCache, ARecordMissingOrChangedBehindTheSessionsBackIsSeen) {
  FreshSession();
  store::Session& s = store::TheSession();
  const Block blk = MakeBlock(10, 20, 30);
  const Block other = MakeBlock(1, 2, 3);
  const Tag point = s.Get<store::Vertex>(blk.vertices[7])->point;
  store::PointEnt rec = *s.Get<store::PointEnt>(point);
  const Tag partition = s.PartitionOf(point);
  s.Erase(point);
  bridge::Status st;
  EXPECT_EQ(ops::BodyShape(s, blk.body, st), nullptr);
  MoveFarCorner(other, {1, 2, 4});
  EXPECT_EQ(ops::BodyShape(s, blk.body, st), nullptr);
  rec.geom = std::make_shared<geom::Point>(Vec3{12, 20, 30});
  s.Add(partition, rec);
  ExpectAt(ShapeVertex(blk.body, blk.vertices[7]), {12, 20, 30});

  MoveFarCorner(other, {1, 2, 6});
  ExpectAt(ShapeVertex(blk.body, blk.vertices[7]), {12, 20, 30});
  store::Partition* p = s.FindPartition(partition);
  ASSERT_NE(p, nullptr);
  std::get<store::PointEnt>(*p->state.records.find(point)->second).geom = std::make_shared<geom::Point>(Vec3{13, 20, 30});
  ExpectAt(ShapeVertex(blk.body, blk.vertices[7]), {13, 20, 30});
}

TEST(ShapeCache, MassPropertiesOverMoreBodiesThanTheCacheKeeps) {
  FreshSession();
  // Twelve blocks, one face of each: the cache keeps fewer shapes than that, so the shapes of the
  // first bodies leave it while the evaluation still works on them.
  std::vector<PK_TOPOL_t> tops;
  double want = 0;
  for (int i = 1; i <= 12; ++i) {
    const Block b = MakeBlock(i, 2, 3);
    tops.push_back(b.faces[1]);  // the top face, i x 2
    want += 2.0 * i;
  }
  PK_TOPOL_eval_mass_props_o_t o;
  PK_TOPOL_eval_mass_props_o_m(o);
  o.mass = PK_mass_mass_c;
  double amount = 0, mass = 0, periphery = 0;
  PK_VECTOR_t centre{};
  double inertia[9] = {};
  ASSERT_EQ(PK_TOPOL_eval_mass_props(static_cast<int>(tops.size()), tops.data(), 0.999, &o, &amount, &mass, &centre,
                                     inertia, &periphery),
            PK_ERROR_no_errors);
  EXPECT_NEAR(amount, want, 1e-9 * want);
}

}  // namespace
}  // namespace kivu::pk
