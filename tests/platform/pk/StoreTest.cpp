// The B-rep store: tags, classes, copies, deletion, partitions, marks and roll-back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "StoreFixtures.h"
#include "pk/api/pk_attrib.h"
#include "pk/api/pk_revision.h"
#include "pk/api/pk_session.h"
#include "pk/api/pk_topol.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/Surface.h"
#include "pk/store/Builder.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::storetest {
namespace {

TagList Faces(Tag body) {
  int n = 0;
  PK_FACE_t* f = nullptr;
  EXPECT_EQ(PK_BODY_ask_faces(body, &n, &f), PK_ERROR_no_errors);
  return Take(n, f);
}

TagList Edges(Tag body) {
  int n = 0;
  PK_EDGE_t* e = nullptr;
  EXPECT_EQ(PK_BODY_ask_edges(body, &n, &e), PK_ERROR_no_errors);
  return Take(n, e);
}

bool IsEntity(Tag t) {
  PK_LOGICAL_t is = PK_LOGICAL_false;
  EXPECT_EQ(PK_ENTITY_is(t, &is), PK_ERROR_no_errors);
  return is == PK_LOGICAL_true;
}

Tag StringAttdef(const char* name) {
  PK_ATTDEF_t def = 0;
  PK_ATTDEF_find(name, &def);
  if (def) return def;
  const PK_CLASS_t owners[] = {PK_CLASS_body, PK_CLASS_face, PK_CLASS_loop, PK_CLASS_edge, PK_CLASS_vertex};
  const PK_ATTRIB_field_t fields[] = {PK_ATTRIB_field_string_c};
  PK_ATTDEF_sf_t sf{name, PK_ATTDEF_class_06_c, 5, owners, 1, fields};
  EXPECT_EQ(PK_ATTDEF_create(&sf, &def), PK_ERROR_no_errors);
  return def;
}

Tag Label(Tag owner, Tag def, const char* text) {
  PK_ATTRIB_t a = 0;
  EXPECT_EQ(PK_ATTRIB_create_empty(owner, def, &a), PK_ERROR_no_errors);
  EXPECT_EQ(PK_ATTRIB_set_string(a, 0, text), PK_ERROR_no_errors);
  return a;
}

std::string LabelOf(Tag owner, Tag def) {
  PK_ATTRIB_t a = 0;
  PK_LOGICAL_t found = PK_LOGICAL_false;
  if (PK_ENTITY_ask_first_attrib(owner, def, &found, &a) != PK_ERROR_no_errors || !found) return "<none>";
  char* s = nullptr;
  if (PK_ATTRIB_ask_string(a, 0, &s) != PK_ERROR_no_errors || !s) return "<empty>";
  std::string out(s);
  PK_MEMORY_free(s);
  return out;
}

TEST(StoreTags, AllocatedIncreasingAndIdenticallyInAFreshSession) {
  FreshSession();
  const Block first = MakeBlock();
  TagList all = store::PartRecords(store::TheSession(), first.body);
  // Every tag is new, tags of later entities are larger, and nothing got tag 0.
  TagList sorted = all;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
  EXPECT_GT(sorted.front(), 0);
  EXPECT_TRUE(std::is_sorted(first.faces.begin(), first.faces.end()));
  EXPECT_TRUE(std::is_sorted(first.edges.begin(), first.edges.end()));

  FreshSession();
  const Block second = MakeBlock();
  EXPECT_EQ(second.faces, first.faces);
  EXPECT_EQ(second.edges, first.edges);
  EXPECT_EQ(second.vertices, first.vertices);
  EXPECT_EQ(store::PartRecords(store::TheSession(), second.body), all);
}

TEST(StoreTags, ClassesOfEveryKindOfEntity) {
  FreshSession();
  const HoledBlock hb = MakeHoledBlock();
  const TwoInstances ti = MakeTwoInstances();
  PK_PARTITION_t partition = 0;
  ASSERT_EQ(PK_SESSION_ask_curr_partition(&partition), PK_ERROR_no_errors);
  PK_PMARK_t mark = 0;
  ASSERT_EQ(PK_PARTITION_make_pmark(partition, &mark), PK_ERROR_no_errors);
  const store::Face* top = store::TheSession().Get<store::Face>(hb.top);
  const store::Edge* ring = store::TheSession().Get<store::Edge>(hb.top_ring);
  const store::Loop* loop = store::TheSession().Get<store::Loop>(hb.top_outer);
  const store::Edge* line = store::TheSession().Get<store::Edge>(store::TheSession().Get<store::Body>(hb.body)->edges.back());
  PK_INSTANCE_sf_t second{};
  ASSERT_EQ(PK_INSTANCE_ask(ti.second, &second), PK_ERROR_no_errors);
  const struct {
    Tag tag;
    PK_CLASS_t cls;
  } cases[] = {
      {hb.body, PK_CLASS_body},        {store::TheSession().Get<store::Body>(hb.body)->regions[0], PK_CLASS_region},
      {top->back_shell, PK_CLASS_shell}, {hb.top, PK_CLASS_face},
      {hb.top_outer, PK_CLASS_loop},   {loop->first_fin, PK_CLASS_fin},
      {hb.top_ring, PK_CLASS_edge},    {line->start, PK_CLASS_vertex},
      {top->surface, PK_CLASS_plane},  {store::TheSession().Get<store::Face>(hb.hole)->surface, PK_CLASS_cyl},
      {ring->curve, PK_CLASS_circle},  {line->curve, PK_CLASS_line},
      {store::TheSession().Get<store::Vertex>(line->start)->point, PK_CLASS_point},
      {ti.assembly, PK_CLASS_assembly}, {ti.first, PK_CLASS_instance},
      {second.transf, PK_CLASS_transf}, {partition, PK_CLASS_partition},
      {mark, PK_CLASS_pmark},          {StringAttdef("CLS"), PK_CLASS_attdef},
      {Label(hb.top, StringAttdef("CLS"), "x"), PK_CLASS_attrib},
  };
  for (const auto& c : cases) {
    PK_CLASS_t cls = PK_CLASS_null;
    EXPECT_EQ(PK_ENTITY_ask_class(c.tag, &cls), PK_ERROR_no_errors) << c.tag;
    EXPECT_EQ(cls, c.cls) << c.tag;
  }
}

TEST(StoreIdentifiers, UniqueInAPartKeptByCopiesAndFoundByClass) {
  FreshSession();
  const Block blk = MakeBlock();
  std::vector<int> idents;
  for (Tag t : store::PartRecords(store::TheSession(), blk.body)) {
    int id = 0;
    if (PK_ENTITY_ask_identifier(t, &id) == PK_ERROR_no_errors) idents.push_back(id);
  }
  std::sort(idents.begin(), idents.end());
  EXPECT_TRUE(std::adjacent_find(idents.begin(), idents.end()) == idents.end());
  EXPECT_GT(idents.front(), 0);

  int face_id = 0;
  ASSERT_EQ(PK_ENTITY_ask_identifier(blk.faces[3], &face_id), PK_ERROR_no_errors);
  PK_BODY_t copy = 0;
  ASSERT_EQ(PK_ENTITY_copy(blk.body, &copy), PK_ERROR_no_errors);
  const struct {
    PK_PART_t part;
    PK_CLASS_t cls;
    int ident;
    PK_ENTITY_t expected;
  } cases[] = {
      {blk.body, PK_CLASS_face, face_id, blk.faces[3]},
      {blk.body, PK_CLASS_topol, face_id, blk.faces[3]},  // an abstract class matches its members
      {blk.body, PK_CLASS_edge, face_id, 0},              // the identifier belongs to a face
      {blk.body, PK_CLASS_face, 987654, 0},               // no such identifier: no error, no entity
      {copy, PK_CLASS_face, face_id, Faces(copy)[3]},     // a copy keeps the identifiers
  };
  for (const auto& c : cases) {
    PK_ENTITY_t found = -1;
    EXPECT_EQ(PK_PART_find_entity_by_ident(c.part, c.cls, c.ident, &found), PK_ERROR_no_errors);
    EXPECT_EQ(found, c.expected);
  }
  PK_ENTITY_t found = -1;
  EXPECT_EQ(PK_PART_find_entity_by_ident(blk.faces[0], PK_CLASS_face, face_id, &found), PK_ERROR_wrong_entity);
  EXPECT_EQ(found, -1);
  int id = -1;
  const Tag fin = store::TheSession().Get<store::Loop>(store::TheSession().Get<store::Face>(blk.faces[0])->loops[0])->first_fin;
  EXPECT_EQ(PK_ENTITY_ask_identifier(fin, &id), PK_ERROR_wrong_entity);
  EXPECT_EQ(PK_ENTITY_ask_identifier(blk.body, &id), PK_ERROR_wrong_entity);
  EXPECT_EQ(id, -1);
}

TEST(StoreCopy, BodyCopyKeepsOrderTopologyGeometryAndAttributes) {
  FreshSession();
  const HoledBlock hb = MakeHoledBlock();
  const Tag def = StringAttdef("LINK");
  Label(hb.top, def, "top");
  Label(hb.top_ring, def, "ring");
  const TagList source = store::PartRecords(store::TheSession(), hb.body);
  const Tag highest_before = *std::max_element(source.begin(), source.end());

  PK_BODY_t copy = 0;
  ASSERT_EQ(PK_ENTITY_copy(hb.body, &copy), PK_ERROR_no_errors);
  const store::Session& s = store::TheSession();
  const TagList copied = store::PartRecords(s, copy);
  ASSERT_EQ(copied.size(), source.size());
  // The copy's tags are all new and follow the source's store order.
  EXPECT_TRUE(std::is_sorted(copied.begin(), copied.end()));
  EXPECT_GT(copied.front(), highest_before);
  for (std::size_t i = 0; i < source.size(); ++i) {
    const store::Record& a = *s.Find(source[i]);
    const store::Record& b = *s.Find(copied[i]);
    EXPECT_EQ(store::ClassOf(a), store::ClassOf(b)) << i;
    EXPECT_EQ(store::HeaderOf(a).ident, store::HeaderOf(b).ident) << i;
  }
  const TagList faces = Faces(hb.body), copy_faces = Faces(copy);
  ASSERT_EQ(copy_faces.size(), faces.size());
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const store::Face* f = s.Get<store::Face>(faces[i]);
    const store::Face* g = s.Get<store::Face>(copy_faces[i]);
    EXPECT_EQ(f->positive, g->positive);
    EXPECT_EQ(f->loops.size(), g->loops.size());
    EXPECT_NE(f->surface, g->surface);
    // The geometry record itself is shared: it is immutable.
    EXPECT_EQ(s.Get<store::SurfaceEnt>(f->surface)->geom, s.Get<store::SurfaceEnt>(g->surface)->geom);
    EXPECT_EQ(s.Get<store::SurfaceEnt>(g->surface)->owner, copy);
    EXPECT_EQ(g->body, copy);
  }
  // Attributes come along with their text; the copy's face and ring edge carry their own attribute.
  const Tag copy_top = copy_faces[static_cast<std::size_t>(std::find(faces.begin(), faces.end(), hb.top) - faces.begin())];
  EXPECT_EQ(LabelOf(copy_top, def), "top");
  const TagList edges = Edges(hb.body), copy_edges = Edges(copy);
  const Tag copy_ring = copy_edges[static_cast<std::size_t>(std::find(edges.begin(), edges.end(), hb.top_ring) - edges.begin())];
  EXPECT_EQ(LabelOf(copy_ring, def), "ring");
  PK_ATTRIB_t src_attr = 0, copy_attr = 0;
  PK_ENTITY_ask_first_attrib(hb.top, def, nullptr, &src_attr);
  PK_ENTITY_ask_first_attrib(copy_top, def, nullptr, &copy_attr);
  EXPECT_NE(src_attr, copy_attr);
  // Changing the copy's attribute leaves the source's alone.
  PK_ATTRIB_set_string(copy_attr, 0, "changed");
  EXPECT_EQ(LabelOf(hb.top, def), "top");
  EXPECT_EQ(store::CheckBodyStructure(s, copy), "");
}

TEST(StoreCopy, CopyOfAnInstancedBodyIsNotInstanced) {
  FreshSession();
  const TwoInstances ti = MakeTwoInstances();
  PK_BODY_t copy = 0;
  ASSERT_EQ(PK_ENTITY_copy(ti.block, &copy), PK_ERROR_no_errors);
  int n = -1;
  ASSERT_EQ(PK_PART_ask_ref_instances(copy, &n, nullptr), PK_ERROR_no_errors);
  EXPECT_EQ(n, 0);
  ASSERT_EQ(PK_PART_ask_ref_instances(ti.block, &n, nullptr), PK_ERROR_no_errors);
  EXPECT_EQ(n, 2);
}

TEST(StoreCopy, AssemblyCopyInstancesTheSamePartsAndDeletingItLeavesThem) {
  FreshSession();
  const TwoInstances ti = MakeTwoInstances({7, 0, 0});
  PK_ASSEMBLY_t copy = 0;
  ASSERT_EQ(PK_ENTITY_copy(ti.assembly, &copy), PK_ERROR_no_errors);
  int n = 0;
  PK_INSTANCE_t* inst = nullptr;
  ASSERT_EQ(PK_ASSEMBLY_ask_instances(copy, &n, &inst), PK_ERROR_no_errors);
  const TagList copied = Take(n, inst);
  ASSERT_EQ(copied.size(), 2u);
  PK_INSTANCE_sf_t sf{};
  ASSERT_EQ(PK_INSTANCE_ask(copied[1], &sf), PK_ERROR_no_errors);
  EXPECT_EQ(sf.assembly, copy);
  EXPECT_EQ(sf.part, ti.block);
  PK_TRANSF_sf_t m{};
  ASSERT_EQ(PK_TRANSF_ask(sf.transf, &m), PK_ERROR_no_errors);
  EXPECT_EQ(m.matrix[0][3], 7);
  ASSERT_EQ(PK_PART_ask_ref_instances(ti.block, &n, nullptr), PK_ERROR_no_errors);
  EXPECT_EQ(n, 4);

  ASSERT_EQ(PK_ENTITY_delete(1, &ti.assembly), PK_ERROR_no_errors);
  EXPECT_FALSE(IsEntity(ti.first));
  EXPECT_TRUE(IsEntity(ti.block));
  PK_INSTANCE_t* refs = nullptr;
  ASSERT_EQ(PK_PART_ask_ref_instances(ti.block, &n, &refs), PK_ERROR_no_errors);
  EXPECT_EQ(Take(n, refs), copied);
}

TEST(StoreDelete, DeletingABodyKillsEverythingInItAndNothingElse) {
  FreshSession();
  const Block keep = MakeBlock();
  const HoledBlock gone = MakeHoledBlock();
  Label(gone.top, StringAttdef("A"), "x");
  const TagList records = store::PartRecords(store::TheSession(), gone.body);
  ASSERT_EQ(PK_ENTITY_delete(1, &gone.body), PK_ERROR_no_errors);
  for (Tag t : records) EXPECT_FALSE(IsEntity(t)) << t;
  for (Tag t : store::PartRecords(store::TheSession(), keep.body)) EXPECT_TRUE(IsEntity(t)) << t;
  int n = 0;
  PK_PART_t* parts = nullptr;
  ASSERT_EQ(PK_SESSION_ask_parts(&n, &parts), PK_ERROR_no_errors);
  EXPECT_EQ(Take(n, parts), TagList{keep.body});
}

// A part deleted while a thread ends, by an object of the thread's own that outlives the tables the
// thread's walks over parts keep (it was made before them, so it is destroyed after them): the walk of
// that deletion must not read the tables, and the part goes as in any other deletion.
TEST(StoreDelete, APartDeletedAsItsThreadEndsGoesWhole) {
  FreshSession();
  const Block keep = MakeBlock();
  const HoledBlock gone = MakeHoledBlock();
  const TagList records = store::PartRecords(store::TheSession(), gone.body);
  struct DeleteAtExit {
    Tag body = 0;
    ~DeleteAtExit() {
      if (body) store::DeletePart(store::TheSession(), body);
    }
  };
  std::thread worker([&] {
    thread_local DeleteAtExit atExit;
    atExit.body = gone.body;
    store::PartRecords(store::TheSession(), keep.body);  // the thread's walk tables come after it
  });
  worker.join();
  for (Tag t : records) EXPECT_FALSE(IsEntity(t)) << t;
  for (Tag t : store::PartRecords(store::TheSession(), keep.body)) EXPECT_TRUE(IsEntity(t)) << t;
}

TEST(StoreDelete, RefusalsLeaveTheSessionUnchanged) {
  FreshSession();
  const Block blk = MakeBlock();
  const Tag surface = store::TheSession().Get<store::Face>(blk.faces[0])->surface;
  struct Case {
    const char* what;
    std::vector<PK_ENTITY_t> tags;
    PK_ERROR_code_t code;
  };
  const Case cases[] = {
      {"a face is not deleted on its own", {blk.faces[0]}, PK_ERROR_wrong_entity},
      {"a surface in use", {surface}, PK_ERROR_in_use},
      {"the same body twice", {blk.body, blk.body}, PK_ERROR_duplicate_tags},
      {"a dead tag after a live one", {blk.body, 999999}, PK_ERROR_not_an_entity},
      {"tag 0", {0}, PK_ERROR_not_an_entity},
  };
  const TagList before = store::PartRecords(store::TheSession(), blk.body);
  for (const Case& c : cases) {
    EXPECT_EQ(PK_ENTITY_delete(static_cast<int>(c.tags.size()), c.tags.data()), c.code) << c.what;
    EXPECT_EQ(store::PartRecords(store::TheSession(), blk.body), before) << c.what;
  }
  // A tag repeated anywhere in a short or a long list is refused before anything goes.
  std::vector<PK_ENTITY_t> copies(20);
  for (PK_ENTITY_t& c : copies) ASSERT_EQ(PK_ENTITY_copy(surface, &c), PK_ERROR_no_errors);
  for (const std::size_t n : {std::size_t{3}, copies.size()}) {
    std::vector<PK_ENTITY_t> tags(copies.begin(), copies.begin() + static_cast<std::ptrdiff_t>(n));
    tags.push_back(copies[1]);
    EXPECT_EQ(PK_ENTITY_delete(static_cast<int>(tags.size()), tags.data()), PK_ERROR_duplicate_tags) << n;
    for (PK_ENTITY_t c : copies) EXPECT_TRUE(IsEntity(c)) << n;
  }
  EXPECT_EQ(PK_ENTITY_delete(static_cast<int>(copies.size()), copies.data()), PK_ERROR_no_errors);
  for (PK_ENTITY_t c : copies) EXPECT_FALSE(IsEntity(c));
  // Orphan geometry that nothing uses can go.
  PK_ENTITY_t orphan = 0;
  ASSERT_EQ(PK_ENTITY_copy(surface, &orphan), PK_ERROR_no_errors);
  EXPECT_EQ(PK_ENTITY_delete(1, &orphan), PK_ERROR_no_errors);
  EXPECT_FALSE(IsEntity(orphan));
}

TEST(StorePartitions, EntitiesLiveInPartitionsAndMoveBetweenThem) {
  FreshSession();
  PK_PARTITION_t first = 0, second = 0;
  ASSERT_EQ(PK_SESSION_ask_curr_partition(&first), PK_ERROR_no_errors);
  ASSERT_EQ(PK_PARTITION_create_empty(&second), PK_ERROR_no_errors);
  EXPECT_NE(first, second);
  ASSERT_EQ(PK_PARTITION_set_current(second), PK_ERROR_no_errors);
  const Block blk = MakeBlock();  // built in the current partition
  PK_PARTITION_t p = 0;
  ASSERT_EQ(PK_ENTITY_ask_partition(blk.faces[2], &p), PK_ERROR_no_errors);
  EXPECT_EQ(p, second);

  // The current partition and a non-empty one are not deleted unless asked for explicitly.
  PK_PARTITION_delete_o_t opts;
  PK_PARTITION_delete_o_m(opts);
  EXPECT_EQ(PK_PARTITION_delete(second, &opts), PK_ERROR_cant_delete_current);
  ASSERT_EQ(PK_PARTITION_set_current(first), PK_ERROR_no_errors);
  EXPECT_EQ(PK_PARTITION_delete(second, &opts), PK_ERROR_partition_not_empty);

  ASSERT_EQ(PK_BODY_change_partition(blk.body, first), PK_ERROR_no_errors);
  for (Tag t : store::PartRecords(store::TheSession(), blk.body)) {
    ASSERT_EQ(PK_ENTITY_ask_partition(t, &p), PK_ERROR_no_errors);
    EXPECT_EQ(p, first) << t;
  }
  EXPECT_EQ(PK_PARTITION_delete(second, &opts), PK_ERROR_no_errors);
  PK_LOGICAL_t is = PK_LOGICAL_true;
  PK_PARTITION_is(second, &is);
  EXPECT_EQ(is, PK_LOGICAL_false);
  EXPECT_TRUE(IsEntity(blk.body));
}

// Everything a mark must bring back: which tags live, their records, attribute texts and the tag counter.
struct Snapshot {
  TagList live;
  std::vector<store::Record> records;
  Tag next_tag;
};

Snapshot Capture(PK_PARTITION_t partition) {
  Snapshot snap;
  const store::Partition* p = store::TheSession().FindPartition(partition);
  for (const auto& [tag, rec] : p->state.records) snap.live.push_back(tag);
  std::sort(snap.live.begin(), snap.live.end());
  for (Tag t : snap.live) snap.records.push_back(*store::TheSession().Find(t));
  snap.next_tag = store::TheSession().PeekNextTag();
  return snap;
}

TEST(StoreRollback, GotoRestoresTagsRecordsAttributesAndTheTagCounter) {
  FreshSession();
  const HoledBlock hb = MakeHoledBlock();
  const Block other = MakeBlock();
  const Tag def = StringAttdef("ROLL");
  Label(hb.top, def, "before");
  PK_PARTITION_t partition = 0;
  PK_SESSION_ask_curr_partition(&partition);
  PK_PMARK_t mark = 0;
  ASSERT_EQ(PK_PARTITION_make_pmark(partition, &mark), PK_ERROR_no_errors);
  const Snapshot at_mark = Capture(partition);

  // Change everything a trial operation may change: delete a body, make a body, change an attribute,
  // flip a face onto another surface, copy a body.
  ASSERT_EQ(PK_ENTITY_delete(1, &other.body), PK_ERROR_no_errors);
  const Block made = MakeBlock(1, 1, 1);
  PK_ATTRIB_t attr = 0;
  PK_ENTITY_ask_first_attrib(hb.top, def, nullptr, &attr);
  PK_ATTRIB_set_string(attr, 0, "after");
  {
    store::Builder b;
    b.SetFaceSurface(hb.top, store::TheSession().Get<store::Face>(hb.bottom)->surface, false);
  }
  PK_BODY_t copy = 0;
  ASSERT_EQ(PK_ENTITY_copy(hb.body, &copy), PK_ERROR_no_errors);

  int n_new = 0, n_mod = 0, n_del = 0;
  PK_ENTITY_t *news = nullptr, *mods = nullptr, *dels = nullptr;
  ASSERT_EQ(PK_PMARK_goto(mark, &n_new, &news, &n_mod, &mods, &n_del, &dels), PK_ERROR_no_errors);
  const TagList brought_back = Take(n_new, news), changed_back = Take(n_mod, mods), removed = Take(n_del, dels);

  const Snapshot after = Capture(partition);
  EXPECT_EQ(after.live, at_mark.live);
  EXPECT_TRUE(after.records == at_mark.records);
  EXPECT_EQ(after.next_tag, at_mark.next_tag);
  EXPECT_EQ(LabelOf(hb.top, def), "before");
  EXPECT_TRUE(IsEntity(other.body));
  EXPECT_FALSE(IsEntity(made.body));
  EXPECT_FALSE(IsEntity(copy));
  // The report names what came back, what changed back and what went.
  EXPECT_TRUE(std::find(brought_back.begin(), brought_back.end(), other.body) != brought_back.end());
  EXPECT_TRUE(std::find(changed_back.begin(), changed_back.end(), hb.top) != changed_back.end());
  EXPECT_TRUE(std::find(changed_back.begin(), changed_back.end(), attr) != changed_back.end());
  EXPECT_TRUE(std::find(removed.begin(), removed.end(), made.body) != removed.end());
  EXPECT_TRUE(std::find(removed.begin(), removed.end(), copy) != removed.end());
  EXPECT_TRUE(std::find(changed_back.begin(), changed_back.end(), hb.bottom) == changed_back.end());

  // The next entity gets the same tag as it would have got right after the mark.
  const Block again = MakeBlock(1, 1, 1);
  EXPECT_EQ(again.body, made.body);
}

TEST(StoreRollback, MarkStaysForASecondGotoAndLaterMarksGo) {
  FreshSession();
  const Block blk = MakeBlock();
  PK_PARTITION_t partition = 0;
  PK_SESSION_ask_curr_partition(&partition);
  PK_PMARK_t first = 0, second = 0;
  ASSERT_EQ(PK_PARTITION_make_pmark(partition, &first), PK_ERROR_no_errors);
  ASSERT_EQ(PK_ENTITY_delete(1, &blk.body), PK_ERROR_no_errors);
  ASSERT_EQ(PK_PARTITION_make_pmark(partition, &second), PK_ERROR_no_errors);

  ASSERT_EQ(PK_PMARK_goto(first, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
  EXPECT_TRUE(IsEntity(blk.body));
  PK_LOGICAL_t is = PK_LOGICAL_true;
  PK_PMARK_is(second, &is);
  EXPECT_EQ(is, PK_LOGICAL_false);  // made after the mark rolled back to

  ASSERT_EQ(PK_ENTITY_delete(1, &blk.body), PK_ERROR_no_errors);
  ASSERT_EQ(PK_PMARK_goto(first, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
  EXPECT_TRUE(IsEntity(blk.body));

  int n = 0;
  PK_PMARK_t* gone = nullptr;
  ASSERT_EQ(PK_PMARK_delete(1, &first, &n, &gone), PK_ERROR_no_errors);
  EXPECT_EQ(Take(n, gone), TagList{first});
  EXPECT_EQ(PK_PMARK_goto(first, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_not_an_entity);
  EXPECT_EQ(PK_PMARK_goto(blk.body, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_wrong_entity);
}

TEST(StoreRollback, GotoInOnePartitionLeavesAnotherAlone) {
  FreshSession();
  PK_PARTITION_t first = 0, second = 0;
  PK_SESSION_ask_curr_partition(&first);
  PK_PARTITION_create_empty(&second);
  PK_PMARK_t mark = 0;
  ASSERT_EQ(PK_PARTITION_make_pmark(first, &mark), PK_ERROR_no_errors);
  PK_PARTITION_set_current(second);
  const Block elsewhere = MakeBlock();
  PK_PARTITION_set_current(first);
  const Block here = MakeBlock();
  ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
  EXPECT_FALSE(IsEntity(here.body));
  EXPECT_TRUE(IsEntity(elsewhere.body));
  // Tags still alive elsewhere are never handed out again.
  const Block next = MakeBlock();
  const TagList live = store::PartRecords(store::TheSession(), elsewhere.body);
  EXPECT_GT(next.body, *std::max_element(live.begin(), live.end()));
}

TEST(StoreStructure, CheckFindsBrokenRingsAndDanglingReferences) {
  FreshSession();
  const Block blk = MakeBlock();
  store::Session& s = store::TheSession();
  EXPECT_EQ(store::CheckBodyStructure(s, blk.body), "");

  PK_PARTITION_t partition = 0;
  PK_SESSION_ask_curr_partition(&partition);
  PK_PMARK_t mark = 0;
  PK_PARTITION_make_pmark(partition, &mark);
  const Tag loop = s.Get<store::Face>(blk.faces[1])->loops[0];
  const Tag fin = s.Get<store::Loop>(loop)->first_fin;
  // A fin ring that never comes back to its start must not hang a walk.
  s.Mut<store::Fin>(s.Get<store::Fin>(fin)->forward)->forward = s.Get<store::Fin>(fin)->forward;
  EXPECT_NE(store::CheckBodyStructure(s, blk.body), "");
  int n = 0;
  EXPECT_EQ(PK_LOOP_ask_fins(loop, &n, nullptr), PK_ERROR_no_errors);
  EXPECT_LE(n, static_cast<int>(s.PartitionSize(loop)) + 1);
  PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(store::CheckBodyStructure(s, blk.body), "");

  s.Mut<store::Edge>(blk.edges[3])->end = 999999;
  EXPECT_NE(store::CheckBodyStructure(s, blk.body), "");
}

// Caches made from the records hold while the session's revision does: every way of changing the
// records must draw a new one, and reading must not (else the caches are rebuilt at every question).
// The shape revision follows every change but those of attributes alone.
TEST(StoreRevision, EveryKindOfChangeDrawsANewRevisionAndReadingDoesNot) {
  struct Case {
    std::string what;
    bool changes;
    std::function<void(store::Session&, const Block&)> prepare;  // may be empty
    std::function<void(store::Session&, const Block&)> act;
    bool shape_changes = changes;
  };
  // A string attribute on the block's first face, made before the case acts.
  const auto labelled = [](store::Session&, const Block& b) { Label(b.faces[0], StringAttdef("REV"), "one"); };
  const auto firstAttrib = [](store::Session& s, const Block& b) { return s.Get<store::Face>(b.faces[0])->attribs.at(0); };
  const std::vector<Case> cases = {
      {"an attribute put on a face", true, {},
       [](store::Session&, const Block& b) { Label(b.faces[1], StringAttdef("REV"), "two"); }, false},
      {"an attribute put on the body", true, {},
       [](store::Session&, const Block& b) { Label(b.body, StringAttdef("REV"), "body"); }, false},
      {"an attribute's text changed", true, labelled,
       [&](store::Session& s, const Block& b) { PK_ATTRIB_set_string(firstAttrib(s, b), 0, "other"); }, false},
      {"an attribute's record edited", true, labelled,
       [&](store::Session& s, const Block& b) { s.Mut<store::Attrib>(firstAttrib(s, b))->fields.at(0).chars = "x"; },
       false},
      {"an attribute deleted", true, labelled,
       [](store::Session&, const Block& b) {
         EXPECT_EQ(PK_ENTITY_delete_attribs(b.faces[0], StringAttdef("REV"), nullptr), PK_ERROR_no_errors);
       },
       false},
      {"an attribute chain edited", true, labelled,
       [](store::Session& s, const Block& b) { s.EditAttribChain(b.faces[0])->clear(); }, false},
      {"a node identifier drawn", true, {},
       [](store::Session& s, const Block& b) { EXPECT_GT(s.NewIdent(b.body), 0); }, false},
      {"a partition's list of parts changed", true, {},
       [](store::Session& s, const Block&) { s.PartsOf(s.current_partition())->clear(); }},
      {"a partition's list of orphans changed", true, {},
       [](store::Session& s, const Block&) { s.OrphansOf(s.current_partition())->push_back(0); }},
      {"a node identifier asked of what is no part", false, {},
       [](store::Session& s, const Block& b) {
         EXPECT_EQ(s.NewIdent(b.faces[0]), 0);
         EXPECT_EQ(s.EditAttribChain(s.PeekNextTag() + 100), nullptr);
         EXPECT_EQ(s.PartsOf(s.PeekNextTag() + 100), nullptr);
         EXPECT_EQ(s.OrphansOf(b.body), nullptr);
       }},
      {"a record edited", true, {},
       [](store::Session& s, const Block& b) { s.Mut<store::Face>(b.faces[1])->tolerance = 1e-5; }},
      {"a record asked for mutably, left as it was", true, {},
       [](store::Session& s, const Block& b) { s.Edit(b.edges[0]); }},
      {"a record inserted", true, {},
       [](store::Session& s, const Block&) {
         store::PointEnt p;
         p.tag = s.NewTag();
         p.geom = std::make_shared<geom::Point>(Vec3{1, 2, 3});
         s.Add(s.current_partition(), p);
       }},
      {"a record erased", true, {}, [](store::Session& s, const Block& b) { s.Erase(b.vertices[3]); }},
      {"a record moved to another partition", true,
       [](store::Session& s, const Block&) { s.CreatePartition(); },
       [](store::Session& s, const Block& b) { s.MoveRecord(b.faces[0], s.partitions().rbegin()->first); }},
      {"a partition's lists changed", true, {},
       [](store::Session& s, const Block&) { s.FindPartition(s.current_partition())->state.orphans.clear(); }},
      {"a roll-back to a mark", true,
       [](store::Session& s, const Block& b) {
         s.MakeMark(s.current_partition());
         s.Mut<store::Vertex>(b.vertices[0])->tolerance = 1e-4;
       },
       [](store::Session& s, const Block&) { s.GotoMark(s.FindPartition(s.current_partition())->pmarks.back(), nullptr); }},
      {"a partition deleted", true,
       [](store::Session& s, const Block&) { s.CreatePartition(); },
       [](store::Session& s, const Block&) { s.DeletePartition(s.partitions().rbegin()->first); }},
      {"the session stopped", true, {}, [](store::Session& s, const Block&) { s.Stop(); }},
      {"records read", false, {},
       [](store::Session& s, const Block& b) {
         for (Tag t : store::PartRecords(s, b.body)) {
           EXPECT_NE(s.Find(t), nullptr);
           EXPECT_NE(s.PartitionOf(t), 0);
           EXPECT_NE(s.ClassOfTag(t), PK_CLASS_null);
         }
         EXPECT_NE(s.Get<store::Body>(b.body), nullptr);
         const store::Session& cs = s;
         EXPECT_NE(cs.FindPartition(s.current_partition()), nullptr);
       }},
      {"a mark made and deleted", false, {},
       [](store::Session& s, const Block&) { EXPECT_TRUE(s.DeleteMark(s.MakeMark(s.current_partition()))); }},
      {"an edit that finds no record", false, {},
       [](store::Session& s, const Block&) {
         EXPECT_EQ(s.Edit(s.PeekNextTag() + 100), nullptr);
         s.Erase(s.PeekNextTag() + 100);
       }},
  };
  std::set<std::uint64_t> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshSession();
    store::Session& s = store::TheSession();
    const Block blk = MakeBlock();
    if (c.prepare) c.prepare(s, blk);
    const std::uint64_t before = s.revision();
    const std::uint64_t shape_before = s.shape_revision();
    c.act(s, blk);
    EXPECT_EQ(s.shape_revision() != shape_before, c.shape_changes);
    // The interface answers the store's shape revision.
    unsigned long long asked = 0;
    ASSERT_EQ(PK_SESSION_ask_shape_revision(&asked), PK_ERROR_no_errors);
    EXPECT_EQ(asked, s.shape_revision());
    if (c.changes) {
      EXPECT_NE(s.revision(), before);
      // Revisions are never given twice, across restarts of the session too.
      EXPECT_TRUE(seen.insert(before).second);
      EXPECT_TRUE(seen.insert(s.revision()).second);
    } else {
      EXPECT_EQ(s.revision(), before);
    }
  }
  EXPECT_EQ(PK_SESSION_ask_shape_revision(nullptr), PK_ERROR_null_arg_address);
  // Two sessions never share a revision, so a cache cannot take one session's records for another's.
  store::Session a, b;
  EXPECT_NE(a.revision(), b.revision());
  a.Start();
  b.Start();
  EXPECT_NE(a.revision(), b.revision());
  EXPECT_FALSE(seen.count(a.revision()) || seen.count(b.revision()));
}

// Points under tags far above every tag drawn (a caller may choose any tag), each used by a vertex
// under the tag after it: first one further up than the store's tables reach, then ones that make the
// tables grow step by step until they take the first in. `after` is called after each pair.
void AddFarPoints(store::Session& s, Tag body, const std::function<void()>& after = {}) {
  const Tag base = s.PeekNextTag();
  for (Tag at : {base + 150000, base + 60000, base + 120000, base + 200000}) {
    store::PointEnt p;
    p.tag = at;
    p.geom = std::make_shared<geom::Point>(Vec3{1, 2, double(at)});
    s.Add(s.current_partition(), p);
    store::Vertex v;
    v.tag = at + 1;
    v.body = body;
    v.point = at;
    s.Add(s.current_partition(), v);
    if (after) after();
  }
}

// The record a tag names, found by walking every partition's records: what Find must answer.
const store::Record* FoundByWalk(const store::Session& s, Tag t) {
  for (const auto& [ptag, part] : s.partitions())
    if (auto it = part.state.records.find(t); it != part.state.records.end()) return it->second.get();
  return nullptr;
}

// The class a tag names, found by walking the records, partitions, marks and definitions: what
// ClassOfTag and PK_ENTITY_is must answer.
PK_CLASS_t ClassByWalk(const store::Session& s, Tag t) {
  if (t == 0) return PK_CLASS_null;
  if (const store::Record* r = FoundByWalk(s, t)) return store::ClassOf(*r);
  if (s.partitions().count(t)) return PK_CLASS_partition;
  for (const auto& [ptag, part] : s.partitions())
    if (std::find(part.pmarks.begin(), part.pmarks.end(), t) != part.pmarks.end()) return PK_CLASS_pmark;
  if (s.FindAttDef(t)) return PK_CLASS_attdef;
  return PK_CLASS_null;
}

// Find and the class questions keep what they found: after each kind of change, made with every tag
// read just before it (and tags that share a slot of its table with them), they answer as the walk.
TEST(StoreLookup, FindAnswersAsAWalkAfterEveryKindOfChange) {
  struct Case {
    std::string what;
    std::function<void(store::Session&, const Block&)> prepare;  // may be empty
    std::function<void(store::Session&, const Block&)> act;
  };
  const auto lastMark = [](store::Session& s) {
    const store::Session& cs = s;
    return cs.FindPartition(s.current_partition())->pmarks.back();
  };
  const std::vector<Case> cases = {
      {"a record edited while a mark shares it",
       [](store::Session& s, const Block&) { s.MakeMark(s.current_partition()); },
       [](store::Session& s, const Block& b) { s.Mut<store::Face>(b.faces[1])->tolerance = 1e-5; }},
      {"a record inserted under a tag read before", {},
       [](store::Session& s, const Block&) {
         store::PointEnt p;
         p.tag = s.PeekNextTag();
         p.geom = std::make_shared<geom::Point>(Vec3{1, 2, 3});
         s.Add(s.current_partition(), p);
       }},
      {"a record erased", {}, [](store::Session& s, const Block& b) { s.Erase(b.vertices[3]); }},
      {"a record edited, then erased, then one inserted under its tag", {},
       [](store::Session& s, const Block& b) {
         s.Mut<store::Vertex>(b.vertices[2])->tolerance = 1e-5;
         s.Erase(b.vertices[2]);
         store::PointEnt p;
         p.tag = b.vertices[2];
         p.geom = std::make_shared<geom::Point>(Vec3{7, 8, 9});
         s.Add(s.current_partition(), p);
       }},
      {"attributes put on, changed and taken off, an identifier drawn", {},
       [](store::Session& s, const Block& b) {
         const Tag def = StringAttdef("FOUND");
         Label(b.faces[0], def, "one");
         Label(b.body, def, "two");
         PK_ATTRIB_t a = 0;
         PK_ENTITY_ask_first_attrib(b.faces[0], def, nullptr, &a);
         PK_ATTRIB_set_string(a, 0, "changed");
         PK_ENTITY_delete_attribs(b.body, def, nullptr);
         s.EditAttribChain(b.faces[1])->push_back(a);
         s.NewIdent(b.body);
       }},
      {"a curve's class changed and a record replaced whole by one of another type", {},
       [](store::Session& s, const Block& b) {
         const Tag curve = s.Get<store::Edge>(b.edges[0])->curve;
         ASSERT_EQ(s.ClassOfTag(curve), PK_CLASS_line);
         s.Mut<store::CurveEnt>(curve)->cls = PK_CLASS_bcurve;
         store::PointEnt p;
         p.tag = b.vertices[4];
         p.geom = std::make_shared<geom::Point>(Vec3{1, 1, 1});
         *s.Edit(b.vertices[4]) = p;
       }},
      {"a curve edited to no class", {},
       [](store::Session& s, const Block& b) {
         s.Mut<store::CurveEnt>(s.Get<store::Edge>(b.edges[1])->curve)->cls = PK_CLASS_null;
       }},
      {"a partition's lists changed", {},
       [](store::Session& s, const Block&) {
         s.PartsOf(s.current_partition())->push_back(0);
         s.OrphansOf(s.current_partition())->clear();
       }},
      {"a record moved to another partition", [](store::Session& s, const Block&) { s.CreatePartition(); },
       [](store::Session& s, const Block& b) { s.MoveRecord(b.faces[0], s.partitions().rbegin()->first); }},
      {"a record erased through its partition", {},
       [](store::Session& s, const Block& b) {
         s.FindPartition(s.current_partition())->state.records.erase(b.edges[2]);
       }},
      {"a roll-back to a mark over an edit, an insertion and an erasure",
       [](store::Session& s, const Block& b) {
         s.MakeMark(s.current_partition());
         s.Mut<store::Vertex>(b.vertices[0])->tolerance = 1e-4;
         s.Erase(b.vertices[1]);
         store::PointEnt p;
         p.tag = s.NewTag();
         p.geom = std::make_shared<geom::Point>(Vec3{4, 5, 6});
         s.Add(s.current_partition(), p);
       },
       [&](store::Session& s, const Block&) { s.GotoMark(lastMark(s), nullptr); }},
      {"a partition deleted",
       [](store::Session& s, const Block& b) { s.MoveRecord(b.faces[2], s.CreatePartition()); },
       [](store::Session& s, const Block&) { s.DeletePartition(s.partitions().rbegin()->first); }},
      {"records under tags far above the others, then some of them erased or moved",
       [](store::Session& s, const Block& b) { AddFarPoints(s, b.body); },
       [](store::Session& s, const Block&) {
         const Tag far = s.PeekNextTag() - 200002 + 150000;
         s.Erase(far + 1);
         s.MoveRecord(far, s.CreatePartition());
         s.Erase(s.PeekNextTag() - 1);
       }},
      {"parts made and deleted until the table of records starts above the block's tags, one kept among "
       "them, then a roll-back to before them all",
       [](store::Session& s, const Block& b) {
         s.MakeMark(s.current_partition());
         store::DeletePart(s, b.body);
         for (int i = 0; i < 60; ++i) {
           const Block other = MakeBlock();
           if (i != 30) store::DeletePart(s, other.body);
         }
       },
       [&](store::Session& s, const Block&) { s.GotoMark(lastMark(s), nullptr); }},
      {"the session stopped and started again", {},
       [](store::Session& s, const Block&) {
         s.Stop();
         s.Start();
         MakeBlock(1, 2, 3);
       }},
  };
  constexpr Tag kSlots = 1 << 14;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshSession();
    store::Session& s = store::TheSession();
    const Block blk = MakeBlock();
    if (c.prepare) c.prepare(s, blk);
    const Tag last = s.PeekNextTag() + 2;
    const auto isEntity = [](Tag t) {
      PK_LOGICAL_t is = PK_LOGICAL_false;
      EXPECT_EQ(PK_ENTITY_is(t, &is), PK_ERROR_no_errors);
      return is == PK_LOGICAL_true;
    };
    for (Tag t = 1; t < last; ++t) {
      ASSERT_EQ(s.Find(t), FoundByWalk(s, t)) << "tag " << t;
      ASSERT_EQ(s.ClassOfTag(t), ClassByWalk(s, t)) << "tag " << t;
      EXPECT_EQ(s.Find(t + kSlots), FoundByWalk(s, t + kSlots));
      ASSERT_EQ(s.Find(t), FoundByWalk(s, t)) << "tag " << t;
    }
    c.act(s, blk);
    for (Tag t = 1; t < std::max(last, s.PeekNextTag() + 2); ++t) {
      EXPECT_EQ(s.Find(t), FoundByWalk(s, t)) << "tag " << t;
      EXPECT_EQ(s.ClassOfTag(t), ClassByWalk(s, t)) << "tag " << t;
      EXPECT_EQ(isEntity(t), ClassByWalk(s, t) != PK_CLASS_null) << "tag " << t;
      EXPECT_EQ(s.Find(t + kSlots), FoundByWalk(s, t + kSlots)) << "tag " << t + kSlots;
      EXPECT_EQ(s.ClassOfTag(t + kSlots), ClassByWalk(s, t + kSlots)) << "tag " << t + kSlots;
      EXPECT_EQ(s.Find(t), FoundByWalk(s, t)) << "tag " << t << " after its slot's other tag";
    }
  }
}

// The walk the store's reference index stands for: every record of g's partition but g itself.
bool UsedByWalk(const store::Session& s, Tag g) {
  const store::Partition* p = s.FindPartition(s.PartitionOf(g));
  if (!p) return false;
  for (const auto& [tag, rec] : p->state.records) {
    if (tag == g) continue;
    bool used = false;
    std::visit(
        [&](const auto& r) {
          using T = std::decay_t<decltype(r)>;
          if constexpr (std::is_same_v<T, store::Face>) used = r.surface == g;
          else if constexpr (std::is_same_v<T, store::Edge> || std::is_same_v<T, store::Fin>) used = r.curve == g;
          else if constexpr (std::is_same_v<T, store::Vertex>) used = r.point == g;
          else if constexpr (std::is_same_v<T, store::Instance>) used = r.transform == g;
          else if constexpr (std::is_same_v<T, store::CurveEnt> || std::is_same_v<T, store::SurfaceEnt>)
            used = std::find(r.depends_on.begin(), r.depends_on.end(), g) != r.depends_on.end();
        },
        *rec);
    if (used) return true;
  }
  return false;
}

// After each change, the index answers for every geometry entity of the session as the walk does.
void ExpectIndexAsWalk(const std::string& after) {
  SCOPED_TRACE(after);
  const store::Session& s = store::TheSession();
  int geometry = 0, used = 0;
  for (const auto& [ptag, part] : s.partitions())
    for (const auto& [tag, rec] : part.state.records) {
      const PK_CLASS_t cls = store::ClassOf(*rec);
      if (!(std::holds_alternative<store::PointEnt>(*rec) || std::holds_alternative<store::CurveEnt>(*rec) ||
            std::holds_alternative<store::SurfaceEnt>(*rec) || std::holds_alternative<store::TransformEnt>(*rec)))
        continue;
      ++geometry;
      const bool walk = UsedByWalk(s, tag);
      used += walk;
      EXPECT_EQ(s.GeometryInUse(tag), walk) << "geometry " << tag << " of class " << cls;
    }
  EXPECT_GT(geometry, 0);
  EXPECT_GT(used, 0);
}

// Tables indexed by tag follow the records alive, not the tags drawn: parts made, walked, copied and
// deleted one after the other, as a long session recognizes part after part, leave the session's
// tables as large as one part needs (a table that grew with the highest tag drawn would hold every
// tag of the run), and every lookup, walk and copy still answers as it does in a fresh session.
TEST(StoreLookup, TablesByTagStayAsLargeAsThePartsAliveNeed) {
  FreshSession();
  store::Session& s = store::TheSession();
  // One round: a block, the reference index asked about its geometry, a walk and a copy of it, both
  // deleted again.
  const auto round = [&s]() {
    const Block b = MakeBlock();
    const Tag surface = s.Get<store::Face>(b.faces[0])->surface;
    EXPECT_TRUE(s.GeometryInUse(surface));
    const TagList records = store::PartRecords(s, b.body);
    const Tag copy = store::CopyPart(s, b.body);
    EXPECT_EQ(store::PartRecords(s, copy).size(), records.size());
    EXPECT_EQ(store::CheckBodyStructure(s, copy), "");
    store::DeletePart(s, copy);
    store::DeletePart(s, b.body);
    return records.size();
  };
  const Tag start = s.PeekNextTag();
  round();
  const std::size_t perRound = static_cast<std::size_t>(s.PeekNextTag() - start);
  std::size_t largest = 0, largestPages = 0, largestMarks = 0;
  for (int i = 0; i < 400; ++i) {
    round();
    const store::Session::TagTableSizes z = s.TableSizes();
    largest = std::max(largest, z.record_places);
    largestPages = std::max(largestPages, z.reference_pages);
    largestMarks = std::max(largestMarks, z.change_marks);
  }
  ASSERT_GT(static_cast<std::size_t>(s.PeekNextTag()), 300 * perRound);
  EXPECT_LE(largest, 4 * perRound);
  EXPECT_LE(largestPages, 6u);
  EXPECT_LE(largestMarks, 4 * perRound);
  // A part made now has tags far above the first ones: it is found, walked, copied and referred to as
  // in a fresh session, and so is a record under a tag just below the table's start (drawn earlier,
  // inserted now) and one below every tag alive.
  const Block b = MakeBlock();
  store::PointEnt low;
  low.tag = b.body - 3;
  low.geom = std::make_shared<geom::Point>(Vec3{1, 2, 3});
  s.Add(s.current_partition(), low);
  store::PointEnt lowest;
  lowest.tag = 7;
  lowest.geom = std::make_shared<geom::Point>(Vec3{4, 5, 6});
  s.Add(s.current_partition(), lowest);
  for (Tag t = 1; t < s.PeekNextTag() + 2; ++t) {
    ASSERT_EQ(s.Find(t), FoundByWalk(s, t)) << "tag " << t;
    ASSERT_EQ(s.ClassOfTag(t), ClassByWalk(s, t)) << "tag " << t;
  }
  ExpectIndexAsWalk("parts made and deleted one after the other");
  const Tag copy = store::CopyPart(s, b.body);
  EXPECT_EQ(store::PartRecords(s, copy).size(), store::PartRecords(s, b.body).size());
  EXPECT_EQ(store::CheckBodyStructure(s, copy), "");
}

// Work begun while the table of records holds no record starts the table again at its first record,
// wherever the tags drawn before left the table's start: batches of parts, each made and deleted
// whole, as runs of recognition over the same part go, leave the table as large as the largest of
// them needed the first time, when a small batch comes between them (its tags keep the large one
// from starting at the table's start, and the table used to double once the large one reached past
// its end).
TEST(StoreLookup, WorkBegunInAnEmptyTableStartsItAgain) {
  FreshSession();
  store::Session& s = store::TheSession();
  const Tag before = s.PeekNextTag();
  store::DeletePart(s, MakeBlock().body);
  const std::size_t perBlock = static_cast<std::size_t>(s.PeekNextTag() - before);
  const auto batch = [&s](std::size_t blocks) {
    std::vector<Tag> bodies;
    for (std::size_t i = 0; i < blocks; ++i) bodies.push_back(MakeBlock().body);
    for (const Tag body : bodies) store::DeletePart(s, body);
  };
  batch(16);
  const std::size_t places = s.TableSizes().record_places;
  ASSERT_GE(places, 16 * perBlock);
  // The large batch: as many blocks as the table holds from its start.
  const std::size_t large = places / perBlock;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    batch(2);
    batch(large);
    EXPECT_EQ(s.TableSizes().record_places, places);
    EXPECT_EQ(s.TableSizes().records, 0u);
  }
}

// The ends of entities: after each kind of change, every tag that named an entity before it and
// names none after it is among the ends the session gives since the count before the change, or the
// session says it cannot name them (a caller keeping tags then asks each). Changes that end nothing
// give no end, so that a caller is not sent to ask about tags that are still there.
TEST(StoreEnds, EveryEndOfAnEntityIsNamedOrTheSessionSaysItCannot) {
  struct Case {
    std::string what;
    std::function<void(store::Session&, const Block&)> prepare;  // may be empty
    std::function<void(store::Session&, const Block&)> act;
    bool named = true;   // false: the session cannot name the ends
    bool silent = false;  // true: nothing ends, and no end is given
  };
  const auto lastMark = [](store::Session& s) { return std::as_const(s).FindPartition(s.current_partition())->pmarks.back(); };
  const std::vector<Case> cases = {
      {"a record erased", {}, [](store::Session& s, const Block& b) { s.Erase(b.vertices[3]); }},
      {"a body deleted", {}, [](store::Session&, const Block& b) { EXPECT_EQ(PK_ENTITY_delete(1, &b.body), PK_ERROR_no_errors); }},
      {"a roll-back past a body made after the mark",
       [](store::Session& s, const Block&) {
         s.MakeMark(s.current_partition());
         MakeBlock(1, 2, 3);
       },
       [&](store::Session& s, const Block&) { EXPECT_TRUE(s.GotoMark(lastMark(s), nullptr)); }},
      {"a roll-back past a later mark",
       [](store::Session& s, const Block&) {
         s.MakeMark(s.current_partition());
         s.MakeMark(s.current_partition());
       },
       [](store::Session& s, const Block&) {
         const store::Partition* p = std::as_const(s).FindPartition(s.current_partition());
         EXPECT_TRUE(s.GotoMark(p->pmarks.front(), nullptr));
       }},
      {"a mark deleted", [](store::Session& s, const Block&) { s.MakeMark(s.current_partition()); },
       [&](store::Session& s, const Block&) { EXPECT_TRUE(s.DeleteMark(lastMark(s))); }},
      {"a partition deleted", [](store::Session& s, const Block&) { s.CreatePartition(); },
       [](store::Session& s, const Block&) { s.DeletePartition(s.partitions().rbegin()->first); }, false},
      {"a partition handed out mutably", {},
       [](store::Session& s, const Block& b) { s.FindPartition(s.current_partition())->state.records.erase(b.edges[0]); },
       false},
      {"the session stopped", {}, [](store::Session& s, const Block&) { s.Stop(); }, false},
      {"more ends than the session keeps", {},
       [](store::Session& s, const Block&) {
         for (std::size_t i = 0; i <= store::Session::kEndsKept; ++i) EXPECT_TRUE(s.DeleteMark(s.MakeMark(s.current_partition())));
       },
       false},
      // Changes that end nothing for good.
      {"a record inserted and one edited", {},
       [](store::Session& s, const Block& b) {
         MakeBlock(1, 2, 3);
         s.Mut<store::Face>(b.faces[1])->tolerance = 1e-5;
       },
       true, true},
      {"a record moved to another partition", [](store::Session& s, const Block&) { s.CreatePartition(); },
       [](store::Session& s, const Block& b) { s.MoveRecord(b.faces[0], s.partitions().rbegin()->first); }, true,
       true},
      {"a roll-back that brings a deleted body back",
       [](store::Session& s, const Block&) { s.MakeMark(s.current_partition()); },
       [&](store::Session& s, const Block& b) {
         EXPECT_EQ(PK_ENTITY_delete(1, &b.body), PK_ERROR_no_errors);
         const std::uint64_t deleted = s.ends_count();
         EXPECT_TRUE(s.GotoMark(lastMark(s), nullptr));
         EXPECT_EQ(s.ends_count(), deleted);  // what comes back ends nothing
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshSession();
    store::Session& s = store::TheSession();
    const Block blk = MakeBlock();
    if (c.prepare) c.prepare(s, blk);
    const Tag reach = s.PeekNextTag() + 8;
    std::vector<PK_CLASS_t> before;
    for (Tag t = 0; t < reach; ++t) before.push_back(s.ClassOfTag(t));
    const std::uint64_t since = s.ends_count();
    c.act(s, blk);
    TagList ends;
    ASSERT_EQ(s.EndsSince(since, &ends), c.named);
    if (!c.named) {
      // A count taken from now on is good again.
      const std::uint64_t now = s.ends_count();
      TagList none;
      EXPECT_TRUE(s.EndsSince(now, &none));
      EXPECT_TRUE(none.empty());
      continue;
    }
    const std::set<Tag> named(ends.begin(), ends.end());
    int gone = 0;
    for (Tag t = 1; t < reach; ++t) {
      if (before[static_cast<std::size_t>(t)] == PK_CLASS_null || s.ClassOfTag(t) != PK_CLASS_null) continue;
      ++gone;
      EXPECT_TRUE(named.count(t)) << "tag " << t << " went unnamed";
    }
    if (c.silent) {
      EXPECT_EQ(gone, 0);
      EXPECT_TRUE(ends.empty());
    }
    // The interface gives the same tags, or says the same.
    unsigned long long now = 0;
    int n = 0;
    PK_ENTITY_t* tags = nullptr;
    ASSERT_EQ(PK_SESSION_ask_ends(since, &now, &n, &tags), PK_ERROR_no_errors);
    EXPECT_EQ(now, s.ends_count());
    EXPECT_EQ(Take(n, tags), ends);
  }
}

TEST(StoreReferences, GeometryInUseFollowsEveryKindOfChange) {
  FreshSession();
  store::Session& s = store::TheSession();
  const Block blk = MakeBlock();
  const HoledBlock hb = MakeHoledBlock();
  ExpectIndexAsWalk("building");

  // An edit that moves a face onto another face's plane leaves its own plane unused.
  const Tag ownPlane = s.Get<store::Face>(blk.faces[0])->surface;
  s.Mut<store::Face>(blk.faces[0])->surface = s.Get<store::Face>(blk.faces[1])->surface;
  EXPECT_FALSE(s.GeometryInUse(ownPlane));
  ExpectIndexAsWalk("a face given another surface");

  // A record written after the edit that gave it, before the next query.
  store::Face* f = s.Mut<store::Face>(blk.faces[0]);
  store::Edge* e = s.Mut<store::Edge>(blk.edges[0]);
  f->surface = ownPlane;
  const Tag line = e->curve;
  e->curve = 0;
  EXPECT_TRUE(s.GeometryInUse(ownPlane));
  ExpectIndexAsWalk("records written after their edits");

  // Every record of a body written with its references as they were (as a transform writes them),
  // one of them then given another curve, before the next query.
  for (Tag t : store::PartRecords(s, blk.body)) s.Edit(t);
  s.Mut<store::Edge>(blk.edges[2])->curve = line;
  EXPECT_TRUE(s.GeometryInUse(line));
  ExpectIndexAsWalk("a body's records written again, one with another curve");

  // Erased and inserted records; a record erased and inserted again under its tag.
  store::Edge copy = *s.Get<store::Edge>(blk.edges[1]);
  s.Erase(blk.edges[1]);
  ExpectIndexAsWalk("an edge erased");
  copy.curve = line;
  s.Add(s.PartitionOf(blk.body), copy);
  EXPECT_TRUE(s.GeometryInUse(line));
  ExpectIndexAsWalk("the edge inserted again with another curve");

  // Roll-back, then a move of a user into another partition.
  const Tag mark = s.MakeMark(s.current_partition());
  s.Erase(hb.hole);
  ExpectIndexAsWalk("a face erased after a mark");
  ASSERT_TRUE(s.GotoMark(mark, nullptr));
  ExpectIndexAsWalk("the roll-back");
  const Tag other = s.CreatePartition();
  const Tag point = s.Get<store::Vertex>(blk.vertices[2])->point;
  s.MoveRecord(blk.vertices[2], other);
  EXPECT_FALSE(s.GeometryInUse(point));
  ExpectIndexAsWalk("a vertex moved to another partition");
  ASSERT_TRUE(s.DeletePartition(other));
  ExpectIndexAsWalk("that partition deleted");
  // A partition holding a whole body, indexed, then deleted with the body.
  const Tag third = s.CreatePartition();
  const Block gone = MakeBlock(3, 4, 5);
  store::MovePart(s, gone.body, third);
  ExpectIndexAsWalk("a body moved into another partition");
  ASSERT_TRUE(s.DeletePartition(third));
  ExpectIndexAsWalk("the partition deleted with its body");

  // Records changed, added and removed behind the session's back through a partition handed out
  // mutably (each record replaced, as a mark may share it).
  {
    const Tag plane = s.Get<store::Face>(blk.faces[2])->surface;
    const Tag curve = s.Get<store::Edge>(blk.edges[3])->curve;
    const Tag added = s.PeekNextTag() + 7;
    store::Partition* home = s.FindPartition(s.PartitionOf(blk.body));
    ASSERT_NE(home, nullptr);
    std::shared_ptr<store::Record>& face = home->state.records.at(blk.faces[2]);
    store::Record changed = *face;
    std::get<store::Face>(changed).surface = 0;
    face = std::make_shared<store::Record>(changed);
    store::Edge extra = std::get<store::Edge>(*home->state.records.at(blk.edges[4]));
    extra.tag = added;
    extra.curve = curve;
    home->state.records[added] = std::make_shared<store::Record>(extra);
    EXPECT_FALSE(s.GeometryInUse(plane));
    EXPECT_TRUE(s.GeometryInUse(curve));
    ExpectIndexAsWalk("records changed and added behind the session's back");
    home = s.FindPartition(s.PartitionOf(blk.body));
    const std::shared_ptr<store::Record> edge = home->state.records.at(blk.edges[3]);
    home->state.records.erase(added);
    home->state.records.erase(blk.edges[3]);
    EXPECT_FALSE(s.GeometryInUse(curve));
    ExpectIndexAsWalk("records removed behind the session's back");
    home = s.FindPartition(s.PartitionOf(blk.body));
    home->state.records[blk.edges[3]] = edge;
    std::get<store::Face>(*home->state.records.at(blk.faces[2])).surface = plane;
    EXPECT_TRUE(s.GeometryInUse(plane));
    EXPECT_TRUE(s.GeometryInUse(curve));
    ExpectIndexAsWalk("records put back behind the session's back");
  }

  // One surface given to every face of the body, then each face given its own back, the last one
  // none: the surface's users grow past the usual one or two and shrink to none.
  {
    TagList own;
    for (Tag f : blk.faces) own.push_back(s.Get<store::Face>(f)->surface);
    const Tag shared = own[0];
    for (Tag f : blk.faces) s.Mut<store::Face>(f)->surface = shared;
    EXPECT_TRUE(s.GeometryInUse(shared));
    for (std::size_t i = 1; i < own.size(); ++i) EXPECT_FALSE(s.GeometryInUse(own[i])) << "face " << i;
    ExpectIndexAsWalk("one surface given to every face");
    for (std::size_t i = blk.faces.size(); i-- > 0;) {
      s.Mut<store::Face>(blk.faces[i])->surface = i == 0 ? 0 : own[i];
      EXPECT_EQ(s.GeometryInUse(shared), i > 0) << "face " << i << " given its own surface back";
      ExpectIndexAsWalk("face " + std::to_string(i) + " given its own surface back");
    }
    s.Mut<store::Face>(blk.faces[0])->surface = shared;
    EXPECT_TRUE(s.GeometryInUse(shared));
  }

  // Geometry and users under tags far above the rest, then a user of the furthest erased.
  const Tag base = s.PeekNextTag();
  AddFarPoints(s, blk.body, [] { ExpectIndexAsWalk("records under far tags"); });
  EXPECT_TRUE(s.GeometryInUse(base + 150000));
  s.Erase(base + 150001);
  EXPECT_FALSE(s.GeometryInUse(base + 150000));
  ExpectIndexAsWalk("a vertex under a far tag erased");

  // A point beyond every table of tags, used by a vertex beside it and by one under an ordinary tag.
  {
    const Tag high = (Tag{1} << 28) + 5;
    store::PointEnt p;
    p.tag = high;
    p.geom = std::make_shared<geom::Point>(Vec3{3, 2, 1});
    s.Add(s.current_partition(), p);
    store::Vertex v = *s.Get<store::Vertex>(blk.vertices[3]);
    const Tag low = v.tag;
    s.Mut<store::Vertex>(low)->point = high;
    v.tag = high + 1;
    v.attribs.clear();
    s.Add(s.current_partition(), v);
    s.Mut<store::Vertex>(high + 1)->point = high;
    EXPECT_TRUE(s.GeometryInUse(high));
    ExpectIndexAsWalk("a point beyond the tables used twice");
    s.Erase(high + 1);
    EXPECT_TRUE(s.GeometryInUse(high));
    s.Mut<store::Vertex>(low)->point = 0;
    EXPECT_FALSE(s.GeometryInUse(high));
    ExpectIndexAsWalk("both users of the point beyond the tables gone");
  }

  // A restart that hands the same tags to other records.
  FreshSession();
  MakeHoledBlock();
  ExpectIndexAsWalk("a restarted session");
}


// The whole store as a roll-back must bring it back: every partition's records, parts and orphans, the
// partition of every record's tag, and the tag counter.
struct StoreImage {
  std::map<Tag, std::map<Tag, store::Record>> records;
  std::map<Tag, TagList> parts, orphans;
  std::map<Tag, Tag> where;
  Tag next_tag = 0;
};

StoreImage Image() {
  const store::Session& s = store::TheSession();
  StoreImage im;
  for (const auto& [ptag, part] : s.partitions()) {
    auto& records = im.records[ptag];
    for (const auto& [tag, rec] : part.state.records) {
      records.emplace(tag, *rec);
      im.where[tag] = s.PartitionOf(tag);
    }
    im.parts[ptag] = part.state.parts;
    im.orphans[ptag] = part.state.orphans;
  }
  im.next_tag = s.PeekNextTag();
  return im;
}

// The first differences between two images, empty when they are equal.
std::string Differences(const StoreImage& want, const StoreImage& got) {
  std::string out;
  const auto note = [&](const std::string& what) {
    if (out.size() < 600) out += what + "; ";
  };
  if (want.next_tag != got.next_tag)
    note("tag counter " + std::to_string(got.next_tag) + " for " + std::to_string(want.next_tag));
  for (const auto& [ptag, records] : want.records) {
    const std::string in = " in partition " + std::to_string(ptag);
    auto other = got.records.find(ptag);
    if (other == got.records.end()) {
      note("partition " + std::to_string(ptag) + " missing");
      continue;
    }
    for (const auto& [tag, rec] : records) {
      auto it = other->second.find(tag);
      if (it == other->second.end()) note("record " + std::to_string(tag) + " missing" + in);
      else if (!(it->second == rec)) note("record " + std::to_string(tag) + " differs" + in);
    }
    for (const auto& [tag, rec] : other->second)
      if (!records.count(tag)) note("record " + std::to_string(tag) + " left over" + in);
    if (got.parts.at(ptag) != want.parts.at(ptag)) note("parts differ" + in);
    if (got.orphans.at(ptag) != want.orphans.at(ptag)) note("orphans differ" + in);
  }
  if (got.records.size() != want.records.size()) note("other partitions");
  if (got.where != want.where) note("partitions of tags differ");
  return out;
}

// A run of marks, edits, roll-backs and mark deletions on two blocks of the current partition, with a
// second partition beside it.
struct Trial {
  store::Session& s = store::TheSession();
  Tag home = 0, other = 0;  // partitions
  Tag def = 0;              // a string attribute definition
  Block block;
  HoledBlock holed;
  std::map<std::string, Tag> marks;
  std::map<std::string, StoreImage> images;  // the store when each mark was made
  std::map<Tag, TagList> live;               // the marks of each partition, oldest first
  Tag outlives = 0;  // a definition made after a mark: the tag counter stays above it
  Tag made = 0;      // the body a step made
  Tag raw = 0;       // a record put straight into the partition's table
};
using Step = std::function<void(Trial&)>;

Step MarkOn(const std::string& name, bool other = false) {
  return [=](Trial& t) {
    const Tag p = other ? t.other : t.home;
    const Tag m = t.s.MakeMark(p);
    ASSERT_NE(m, 0);
    t.marks[name] = m;
    t.live[p].push_back(m);
    t.images[name] = Image();
    // A mark of the other partition outlives a roll-back of this one's.
    if (other) t.outlives = std::max(t.outlives, m);
  };
}
Step Mark(const std::string& name) { return MarkOn(name); }

void ExpectMarksAsKept(Trial& t) {
  const store::Session& cs = t.s;
  for (Tag p : {t.home, t.other}) EXPECT_EQ(cs.FindPartition(p)->pmarks, t.live[p]) << "partition " << p;
}

Step Goto(const std::string& name) {
  return [=](Trial& t) {
    SCOPED_TRACE("goto " + name);
    const Tag m = t.marks.at(name);
    const Tag p = t.s.FindMark(m)->partition;
    const StoreImage before = Image();
    StoreImage want = t.images.at(name);
    if (t.outlives) want.next_tag = std::max(want.next_tag, t.outlives + 1);
    store::Session::GotoReport report;
    ASSERT_TRUE(t.s.GotoMark(m, &report));
    EXPECT_EQ(Differences(want, Image()), "");

    // The report names, in tag order, what came back, what changed back and what went.
    TagList created, modified, deleted;
    const auto& then = want.records.at(p);
    const auto& now = before.records.at(p);
    for (const auto& [tag, rec] : then) {
      auto it = now.find(tag);
      if (it == now.end()) created.push_back(tag);
      else if (!(it->second == rec)) modified.push_back(tag);
    }
    for (const auto& [tag, rec] : now)
      if (!then.count(tag)) deleted.push_back(tag);
    EXPECT_EQ(report.created, created);
    EXPECT_EQ(report.modified, modified);
    EXPECT_EQ(report.deleted, deleted);

    // Later marks of the partition are gone, the mark itself stays.
    TagList& marks = t.live[p];
    auto self = std::find(marks.begin(), marks.end(), m);
    ASSERT_NE(self, marks.end());
    for (auto it = self + 1; it != marks.end(); ++it) EXPECT_EQ(t.s.ClassOfTag(*it), PK_CLASS_null);
    marks.erase(self + 1, marks.end());
    EXPECT_EQ(t.s.ClassOfTag(m), PK_CLASS_pmark);
    ExpectMarksAsKept(t);

    // What the store keeps of its records follows: lookups and the reference index.
    for (Tag tag = 1; tag < t.s.PeekNextTag() + 2; ++tag) ASSERT_EQ(t.s.Find(tag), FoundByWalk(t.s, tag)) << tag;
    ExpectIndexAsWalk("goto " + name);
  };
}

Step Drop(const std::string& name) {
  return [=](Trial& t) {
    const Tag m = t.marks.at(name);
    const Tag p = t.s.FindMark(m)->partition;
    ASSERT_TRUE(t.s.DeleteMark(m));
    std::erase(t.live[p], m);
    EXPECT_EQ(t.s.ClassOfTag(m), PK_CLASS_null);
    ExpectMarksAsKept(t);
  };
}

TEST(StoreRollback, EveryGotoBringsBackTheWholeStoreAsItWasAtTheMark) {
  const auto firstLabel = [](Trial& t, Tag owner) {
    PK_ATTRIB_t a = 0;
    EXPECT_EQ(PK_ENTITY_ask_first_attrib(owner, t.def, nullptr, &a), PK_ERROR_no_errors);
    return a;
  };
  // The edits a trial operation makes, through the interface and through the store.
  const Step editFace = [](Trial& t) { t.s.Mut<store::Face>(t.block.faces[1])->tolerance += 1e-5; };
  const Step editLeftAlone = [](Trial& t) { ASSERT_NE(t.s.Edit(t.block.edges[0]), nullptr); };
  const Step relabel = [&](Trial& t) {
    EXPECT_EQ(PK_ATTRIB_set_string(firstLabel(t, t.block.faces[0]), 0, "changed"), PK_ERROR_no_errors);
  };
  const Step label = [](Trial& t) { Label(t.block.faces[2], t.def, "new"); };
  const Step unlabel = [](Trial& t) {
    EXPECT_EQ(PK_ENTITY_delete_attribs(t.block.faces[0], t.def, nullptr), PK_ERROR_no_errors);
  };
  const Step deleteBody = [](Trial& t) { ASSERT_EQ(PK_ENTITY_delete(1, &t.holed.body), PK_ERROR_no_errors); };
  const Step makeBody = [](Trial& t) { t.made = MakeBlock(1, 2, 3).body; };
  const Step sameTagsAgain = [](Trial& t) { EXPECT_EQ(MakeBlock(1, 2, 3).body, t.made); };
  const Step copyBody = [](Trial& t) {
    PK_BODY_t copy = 0;
    ASSERT_EQ(PK_ENTITY_copy(t.block.body, &copy), PK_ERROR_no_errors);
  };
  const Step eraseAndReuseTag = [](Trial& t) {
    const Tag v = t.block.vertices[2];
    t.s.Erase(v);
    store::PointEnt p;
    p.tag = v;
    p.geom = std::make_shared<geom::Point>(Vec3{7, 8, 9});
    t.s.Add(t.home, p);
  };
  const Step drawIdent = [](Trial& t) { EXPECT_GT(t.s.NewIdent(t.block.body), 0); };
  const Step addOrphan = [](Trial& t) {
    store::PointEnt p;
    p.tag = t.s.NewTag();
    p.geom = std::make_shared<geom::Point>(Vec3{4, 5, 6});
    t.s.Add(t.home, p);
    t.s.OrphansOf(t.home)->push_back(p.tag);
  };
  const Step moveFaceOut = [](Trial& t) { t.s.MoveRecord(t.block.faces[3], t.other); };
  const Step eraseThroughPartition = [](Trial& t) {
    store::Partition* p = t.s.FindPartition(t.home);
    p->state.records.erase(t.block.edges[3]);
    p->state.orphans.clear();
    p->state.parts.pop_back();
  };
  const Step insertThroughPartition = [](Trial& t) {
    store::PointEnt p;
    p.tag = t.s.NewTag();
    p.geom = std::make_shared<geom::Point>(Vec3{1, 1, 1});
    t.s.FindPartition(t.home)->state.records[p.tag] = std::make_shared<store::Record>(p);
    t.raw = p.tag;
  };
  const Step insertOverIt = [](Trial& t) {
    store::PointEnt p;
    p.tag = t.raw;
    p.geom = std::make_shared<geom::Point>(Vec3{2, 2, 2});
    t.s.Add(t.home, p);
  };
  const Step drawTags = [](Trial& t) {
    for (int i = 0; i < 5000; ++i) t.s.NewTag();
  };
  const Step define = [](Trial& t) { t.outlives = StringAttdef("OUTLIVES"); };

  struct Case {
    std::string what;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"every kind of edit undone by one goto, twice",
       {Mark("a"), editFace, editLeftAlone, relabel, label, unlabel, deleteBody, makeBody, copyBody,
        eraseAndReuseTag, drawIdent, addOrphan, Goto("a"), makeBody, editFace, relabel, Goto("a")}},
      {"nested marks: the newer one, then the older",
       {Mark("a"), editFace, label, Mark("b"), deleteBody, editFace, relabel, Goto("b"), makeBody, Goto("b"),
        Goto("a")}},
      {"an older mark past newer ones, then new edits and a new mark",
       {Mark("a"), makeBody, Mark("b"), editFace, Mark("c"), deleteBody, unlabel, Goto("a"), copyBody,
        Mark("d"), unlabel, editFace, Goto("d"), Goto("a")}},
      {"a mark between two others deleted, then the newer and the older",
       {Mark("a"), editFace, Mark("b"), editFace, label, Mark("c"), deleteBody, eraseAndReuseTag, Drop("b"),
        Goto("c"), Goto("a")}},
      {"a mark between two others deleted, then the older straight away",
       {Mark("a"), label, Mark("b"), relabel, addOrphan, Mark("c"), unlabel, Drop("b"), Goto("a")}},
      {"the newest mark deleted, then the one before it",
       {Mark("a"), editFace, Mark("b"), makeBody, editFace, addOrphan, Drop("b"), Goto("a")}},
      {"the oldest mark deleted, then the newer",
       {Mark("a"), editFace, Mark("b"), deleteBody, label, Drop("a"), Goto("b")}},
      {"a record moved to another partition, whose own mark keeps it",
       {Mark("a"), moveFaceOut, MarkOn("o", true), editFace, Goto("a"), Goto("o"), Goto("a")}},
      {"records changed through the partition itself",
       {Mark("a"), editFace, Mark("b"), eraseThroughPartition, insertThroughPartition, insertOverIt, Goto("b"),
        eraseThroughPartition, Goto("a")}},
      {"a mark that holds every record deleted, then the one before it",
       {Mark("a"), eraseThroughPartition, insertThroughPartition, Mark("b"), editFace,
        insertThroughPartition, eraseThroughPartition, Drop("b"), Goto("a")}},
      {"the same tags after a roll-back",
       {Mark("a"), makeBody, Goto("a"), sameTagsAgain, label, Goto("a"), Mark("b"), copyBody, Drop("b"),
        Goto("a"), sameTagsAgain}},
      {"the tag counter back to the mark's unless something outlives the roll-back",
       {Mark("a"), makeBody, drawTags, Goto("a"), makeBody, define, Goto("a"), drawTags, makeBody, Goto("a")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshSession();
    Trial t;
    t.home = t.s.current_partition();
    t.other = t.s.CreatePartition();
    t.def = StringAttdef("UNDO");
    t.block = MakeBlock();
    t.holed = MakeHoledBlock();
    Label(t.block.faces[0], t.def, "one");
    Label(t.holed.top, t.def, "two");
    for (const Step& step : c.steps) {
      step(t);
      if (::testing::Test::HasFatalFailure()) break;
    }
  }
}

// A part's records as a plain walk finds them, in store order: the part, its regions and shells, its
// faces with their loops and fins, edges and vertices (the chains first), geometry (the chains, then
// what the topology refers to, then what geometry is defined from), groups, then the attributes of
// all of these. What PartRecords must answer.
TagList RecordsByWalk(const store::Session& s, Tag part) {
  TagList out;
  std::set<Tag> seen;
  const auto add = [&](Tag t) {
    if (t && s.Find(t) && seen.insert(t).second) out.push_back(t);
  };
  const auto dependencies = [&] {
    for (std::size_t i = 0; i < out.size(); ++i) {
      const store::Record* r = s.Find(out[i]);
      if (const auto* c = std::get_if<store::CurveEnt>(r)) for (Tag d : c->depends_on) add(d);
      if (const auto* su = std::get_if<store::SurfaceEnt>(r)) for (Tag d : su->depends_on) add(d);
    }
  };
  if (const store::Body* b = s.Get<store::Body>(part)) {
    add(part);
    TagList shells, fins;
    for (Tag r : b->regions) {
      add(r);
      for (Tag sh : s.Get<store::Region>(r)->shells) {
        add(sh);
        shells.push_back(sh);
      }
    }
    for (Tag f : b->faces) {
      add(f);
      for (Tag l : s.Get<store::Face>(f)->loops) {
        add(l);
        for (Tag fin : store::LoopFins(s, l)) {
          add(fin);
          fins.push_back(fin);
        }
      }
    }
    for (Tag e : b->edges) add(e);
    for (Tag f : fins) add(s.Get<store::Fin>(f)->edge);
    for (Tag sh : shells)
      for (Tag e : s.Get<store::Shell>(sh)->wire_edges) add(e);
    const TagList edges(out.begin(), out.end());
    for (Tag v : b->vertices) add(v);
    for (Tag t : edges)
      if (const store::Edge* e = s.Get<store::Edge>(t)) {
        add(e->start);
        add(e->end);
      }
    for (Tag f : fins) add(s.Get<store::Fin>(f)->vertex);
    for (Tag sh : shells) add(s.Get<store::Shell>(sh)->acorn_vertex);
    for (const TagList* chain : {&b->surfaces, &b->curves, &b->points, &b->construction})
      for (Tag g : *chain) add(g);
    const TagList topology(out.begin(), out.end());
    for (Tag t : topology) {
      if (const auto* f = s.Get<store::Face>(t)) add(f->surface);
      if (const auto* e = s.Get<store::Edge>(t)) add(e->curve);
      if (const auto* fin = s.Get<store::Fin>(t)) add(fin->curve);
      if (const auto* v = s.Get<store::Vertex>(t)) add(v->point);
    }
    dependencies();
    for (Tag g : b->groups) add(g);
  } else if (const store::Assembly* a = s.Get<store::Assembly>(part)) {
    add(part);
    for (Tag in : a->sub_instances) {
      add(in);
      add(s.Get<store::Instance>(in)->transform);
    }
    for (Tag g : a->construction) add(g);
    dependencies();
    for (Tag g : a->groups) add(g);
  }
  const TagList owners(out.begin(), out.end());
  for (Tag t : owners)
    for (Tag at : store::HeaderOf(*s.Find(t)).attribs)
      if (s.Get<store::Attrib>(at)) add(at);
  return out;
}

// Copies, deletions and roll-backs of parts of every shape (wireframe and isolated-vertex topology,
// an edge without a curve, geometry defined from other geometry, attributes on topology and geometry,
// an assembly): every part's records are the walk's, and a copy holds each record of its source with
// the tags mapped in store order and nothing else changed.
TEST(StoreCopy, WalksAndCopiesOfEveryShapeOfPartHoldEveryRecord) {
  FreshSession();
  store::Session& s = store::TheSession();
  const Tag def = StringAttdef("WALK");
  const HoledBlock hb = MakeHoledBlock();
  const Cone cone = MakeCone();
  const SheetWithPoint sheet = MakeSheetWithPoint();
  const TwoInstances ti = MakeTwoInstances();
  const Block wired = MakeBlock(2, 3, 4);
  Label(hb.top, def, "face");
  Label(hb.top_ring, def, "edge");
  Label(cone.apex, def, "vertex");
  Label(sheet.body, def, "body");
  // A wireframe edge in a block's shell and a trimmed curve on the cone's rim curve in its chain.
  {
    store::Builder b;
    const Tag v0 = b.Vertex(wired.body, b.Point(wired.body, std::make_shared<geom::Point>(Vec3{0, 0, 50})));
    const Tag v1 = b.Vertex(wired.body, b.Point(wired.body, std::make_shared<geom::Point>(Vec3{1, 0, 50})));
    const auto line = std::make_shared<geom::Line>(geom::LineData{{0, 0, 50}, {1, 0, 0}});
    const Tag wire = b.WireEdge(wired.shell, v0, v1, b.Curve(wired.body, PK_CLASS_line, line));
    Label(wire, def, "wire");
    // The wire's end vertex, its point and its curve left out of the block's chains: the walk reaches
    // them through the topology.
    const Tag end_point = s.Get<store::Vertex>(v1)->point, wire_curve = s.Get<store::Edge>(wire)->curve;
    store::Body* chains = s.Mut<store::Body>(wired.body);
    std::erase(chains->vertices, v1);
    std::erase(chains->points, end_point);
    std::erase(chains->curves, wire_curve);
    const Tag rim = s.Get<store::Edge>(cone.rim)->curve;
    store::CurveEnt trimmed = *s.Get<store::CurveEnt>(rim);
    trimmed.tag = s.NewTag();
    trimmed.cls = PK_CLASS_trcurve;
    trimmed.depends_on = {rim};
    trimmed.attribs.clear();
    s.Add(s.current_partition(), trimmed);
    s.Mut<store::Body>(cone.body)->construction.push_back(trimmed.tag);
  }
  const auto expectAsWalk = [&](const std::string& after) {
    SCOPED_TRACE(after);
    for (const auto& [ptag, partition] : s.partitions())
      for (Tag part : partition.state.parts) EXPECT_EQ(store::PartRecords(s, part), RecordsByWalk(s, part)) << part;
  };
  expectAsWalk("building");

  for (const Tag part : {hb.body, cone.body, sheet.body, wired.body, ti.block, ti.assembly}) {
    SCOPED_TRACE("copy of part " + std::to_string(part));
    const TagList source = RecordsByWalk(s, part);
    const Tag mark = s.MakeMark(s.current_partition());
    const StoreImage before = Image();
    PK_ENTITY_t copy = 0;
    ASSERT_EQ(PK_ENTITY_copy(part, &copy), PK_ERROR_no_errors);
    const TagList copied = RecordsByWalk(s, copy);
    ASSERT_EQ(copied.size(), source.size());
    std::map<Tag, Tag> to;
    for (std::size_t i = 0; i < source.size(); ++i) to[source[i]] = copied[i];
    for (std::size_t i = 0; i < source.size(); ++i) {
      store::Record want = *s.Find(source[i]);
      store::HeaderOf(want).tag = copied[i];
      store::ForEachTagRef(want, [&](Tag& t) {
        if (auto it = to.find(t); it != to.end()) t = it->second;
      });
      if (auto* b = std::get_if<store::Body>(&want)) b->ref_instances.clear();
      if (auto* a = std::get_if<store::Assembly>(&want)) a->ref_instances.clear();
      EXPECT_TRUE(*s.Find(copied[i]) == want) << "record " << source[i] << " copied as " << copied[i];
    }
    expectAsWalk("the copy");
    // The source deleted, then the copy: the walks follow; a roll-back brings back the store whole.
    ASSERT_EQ(PK_ENTITY_delete(1, &part), PK_ERROR_no_errors);
    for (Tag t : source)
      if (!(part == ti.block && t == part)) {
        EXPECT_EQ(s.Find(t), nullptr) << t;
      }
    expectAsWalk("the source deleted");
    ASSERT_EQ(PK_ENTITY_delete(1, &copy), PK_ERROR_no_errors);
    expectAsWalk("the copy deleted");
    ExpectIndexAsWalk("the copy deleted");
    ASSERT_TRUE(s.GotoMark(mark, nullptr));
    EXPECT_EQ(Differences(before, Image()), "");
    expectAsWalk("the roll-back");
    ExpectIndexAsWalk("the roll-back");
    ASSERT_TRUE(s.DeleteMark(mark));
  }
}

}  // namespace
}  // namespace kivu::pk::storetest
