// Sewing: sheets whose edges meet within the gap become one body that keeps the first sheet's tag and
// its faces' tags (a closed set of sheets becomes a solid); the other sheets go, their faces'
// attributes travelling with the faces; sheets that meet nothing are left alone; roll-back brings every
// sheet back; failures change nothing.
#include <gtest/gtest.h>

#include <set>

#include "BridgeTestSupport.h"
#include "DeleteFixtures.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"

namespace kivu::pk {
namespace {

using namespace deletetest;

// One sheet per face of the block (10 x 20 x 30), in face order.
TagList SheetsOfBlock(const storetest::Block& blk) {
  // The returned tags line up with blk.faces, so sheets[i] comes from face i, and the tests below
  // pick sheets by that position.
  TagList sheets;
  for (Tag f : blk.faces) {
    PK_BODY_t sheet = 0;
    EXPECT_EQ(PK_FACE_make_sheet_body(1, &f, &sheet), PK_ERROR_no_errors);
    sheets.push_back(sheet);
  }
  return sheets;
}

// Reads the first entry without checking that it is the only one, which holds here because the
// sheets are made from one face each. On an empty face list at() throws.
Tag OnlyFace(Tag body) { return store::TheSession().Get<store::Body>(body)->faces.at(0); }

TEST(DeleteSew, SixSheetsOfABlockSewIntoASolid) {
  storetest::FreshSession();
  const auto blk = storetest::MakeBlock(10, 20, 30);
  const TagList sheets = SheetsOfBlock(blk);
  // The block goes before the sewing, so the result has to be built from the sheets alone.
  PK_ENTITY_delete(1, &blk.body);
  // Both face tags are read while their sheets still exist. After the sewing sheets[3] is gone and
  // can no longer be asked for its face.
  const Tag first_face = OnlyFace(sheets[0]);
  const Tag named_face = OnlyFace(sheets[3]);
  // One name goes on the sheet that survives and one on a sheet that is absorbed, so both ways an
  // attribute can come through the sewing are covered.
  Name(first_face, "bottom");
  Name(named_face, "back");

  // The unsewn count starts at -1, so the 0 expected below has to be written by the call.
  int n_sewn = 0, n_unsewn = -1;
  PK_BODY_t *sewn = nullptr, *unsewn = nullptr;
  ASSERT_EQ(PK_BODY_sew_bodies(6, sheets.data(), 1e-5, nullptr, &n_sewn, &sewn, &n_unsewn, &unsewn), PK_ERROR_no_errors);
  ASSERT_EQ(n_sewn, 1);
  EXPECT_EQ(sewn[0], sheets[0]);
  EXPECT_EQ(n_unsewn, 0);
  PK_MEMORY_free(sewn);
  PK_MEMORY_free(unsewn);

  store::Session& s = store::TheSession();
  const store::Body* b = s.Get<store::Body>(sheets[0]);
  EXPECT_EQ(b->body_type, store::BodyType::Solid);
  EXPECT_EQ(bridgetest::BodyFaults(s, sheets[0]), "");
  // 10 x 20 x 30 = 6000. The volume would also be off if some faces of the closed body were turned
  // the wrong way.
  EXPECT_NEAR(Volume(sheets[0]), 6000.0, 1e-6);
  EXPECT_EQ(b->faces.size(), 6u);
  // Six rectangles bring 6 x 4 = 24 edges, and each one meets exactly one partner, which leaves
  // 12.
  EXPECT_EQ(b->edges.size(), 12u);
  EXPECT_EQ(NameOf(first_face), "bottom");
  // Starts at 1 because sheets[0] lives on as the solid.
  for (size_t i = 1; i < sheets.size(); ++i) EXPECT_EQ(s.Find(sheets[i]), nullptr);
  // Faces are counted by name instead of looking up named_face, since only the first sheet's faces
  // are held to their tags here. Exactly one match shows that the name was neither lost nor copied
  // to a second face.
  int backs = 0;
  for (Tag f : b->faces) backs += NameOf(f) == "back";
  EXPECT_EQ(backs, 1);
}

TEST(DeleteSew, RollBackBringsEverySheetBack) {
  storetest::FreshSession();
  const auto blk = storetest::MakeBlock(10, 20, 30);
  const TagList sheets = SheetsOfBlock(blk);
  std::vector<std::vector<store::Record>> before;
  for (Tag t : sheets) before.push_back(Snapshot(t));
  PK_PARTITION_t partition = 0;
  PK_ENTITY_ask_partition(sheets[0], &partition);
  PK_PMARK_t mark = 0;
  // The mark has to come after the sheets are made and before they are sewn. Set earlier, going
  // back to it would take the sheets away too.
  ASSERT_EQ(PK_PARTITION_make_pmark(partition, &mark), PK_ERROR_no_errors);
  // All the result pointers are null, so this also checks that the call succeeds when the caller
  // wants no lists back.
  ASSERT_EQ(PK_BODY_sew_bodies(6, sheets.data(), 1e-5, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
  int a = 0, b = 0, c = 0;
  PK_ENTITY_t *x = nullptr, *y = nullptr, *z = nullptr;
  ASSERT_EQ(PK_PMARK_goto(mark, &a, &x, &b, &y, &c, &z), PK_ERROR_no_errors);
  PK_MEMORY_free(x);
  PK_MEMORY_free(y);
  PK_MEMORY_free(z);
  // Sheet 0 has to lose what it gained, while the others have to return from deletion under their
  // old tags. Comparing whole records covers both.
  for (size_t i = 0; i < sheets.size(); ++i) EXPECT_EQ(Snapshot(sheets[i]), before[i]) << "sheet " << i;
}

TEST(DeleteSew, ASheetThatMeetsNothingIsLeftUnsewn) {
  storetest::FreshSession();
  const auto blk = storetest::MakeBlock(10, 20, 30);
  const PK_FACE_t bottom = blk.faces[0], front = blk.faces[2];
  // A unit prism starting at x = 100, while the block ends at x = 10, so its top is far outside
  // the gap of 1e-5.
  const auto far = MakePrism({100, 0, 0}, {{{101, 0, 0}}, {{101, 1, 0}}, {{100, 1, 0}}, {{100, 0, 0}}}, 1);
  PK_BODY_t sheets[3] = {0, 0, 0};
  ASSERT_EQ(PK_FACE_make_sheet_body(1, &bottom, &sheets[0]), PK_ERROR_no_errors);
  // The far sheet sits between the two that meet, so the sewing has to match sheets 0 and 2 past
  // it and not just neighbours in the array.
  ASSERT_EQ(PK_FACE_make_sheet_body(1, &far.top, &sheets[1]), PK_ERROR_no_errors);
  ASSERT_EQ(PK_FACE_make_sheet_body(1, &front, &sheets[2]), PK_ERROR_no_errors);
  const auto far_before = Snapshot(sheets[1]);
  int n_sewn = 0, n_unsewn = 0;
  PK_BODY_t *sewn = nullptr, *unsewn = nullptr;
  ASSERT_EQ(PK_BODY_sew_bodies(3, sheets, 1e-5, nullptr, &n_sewn, &sewn, &n_unsewn, &unsewn), PK_ERROR_no_errors);
  ASSERT_EQ(n_sewn, 1);
  ASSERT_EQ(n_unsewn, 1);
  EXPECT_EQ(sewn[0], sheets[0]);
  EXPECT_EQ(unsewn[0], sheets[1]);
  PK_MEMORY_free(sewn);
  PK_MEMORY_free(unsewn);
  store::Session& s = store::TheSession();
  const store::Body* b = s.Get<store::Body>(sheets[0]);
  EXPECT_EQ(b->body_type, store::BodyType::Sheet);
  EXPECT_EQ(b->faces.size(), 2u);
  EXPECT_EQ(b->edges.size(), 7u);  // the shared edge once
  EXPECT_EQ(store::CheckBodyStructure(s, sheets[0]), "");
  EXPECT_EQ(Snapshot(sheets[1]), far_before);
  EXPECT_EQ(s.Find(sheets[2]), nullptr);
}

TEST(DeleteSew, FailuresChangeNothing) {
  storetest::FreshSession();
  const auto blk = storetest::MakeBlock(10, 20, 30);
  const auto far = MakePrism({100, 0, 0}, {{{101, 0, 0}}, {{101, 1, 0}}, {{100, 1, 0}}, {{100, 0, 0}}}, 1);
  PK_BODY_t apart[2] = {0, 0};
  ASSERT_EQ(PK_FACE_make_sheet_body(1, &blk.faces[1], &apart[0]), PK_ERROR_no_errors);
  ASSERT_EQ(PK_FACE_make_sheet_body(1, &far.top, &apart[1]), PK_ERROR_no_errors);
  // The valid sheet comes first, so the solid is only found if entries after the first are checked
  // as well.
  const PK_BODY_t with_solid[2] = {apart[0], blk.body};
  const PK_BODY_t twice[2] = {apart[0], apart[0]};
  PK_BODY_sew_bodies_o_t bad;
  // The macro fills in the defaults first, which leaves sew_kind as the one field that can cause
  // the refusal.
  PK_BODY_sew_bodies_o_m(bad);
  bad.sew_kind = 1;
  struct Case {
    const char* name;
    int n;
    const PK_BODY_t* bodies;
    double gap;
    const PK_BODY_sew_bodies_o_t* options;
    PK_ERROR_code_t code;
  };
  // The first five cases are refused for their arguments. The last has valid arguments and fails
  // only because the two sheets lie too far apart to meet.
  const std::vector<Case> cases = {
      {"one body", 1, apart, 1e-5, nullptr, PK_ERROR_bad_value},
      {"no gap", 2, apart, 0.0, nullptr, PK_ERROR_bad_value},
      {"a solid", 2, with_solid, 1e-5, nullptr, PK_ERROR_wrong_entity},
      {"a sheet twice", 2, twice, 1e-5, nullptr, PK_ERROR_duplicate_tags},
      {"bad option", 2, apart, 1e-5, &bad, PK_ERROR_bad_option_data},
      {"nothing meets", 2, apart, 1e-5, nullptr, PK_ERROR_operation_failed},
  };
  // Taken once before the loop, so damage done by one case shows up under that case's trace.
  const auto a0 = Snapshot(apart[0]), a1 = Snapshot(apart[1]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An unchanged next tag shows that the failed call used up no tags, which the snapshots of the
    // two sheets alone could not reveal.
    const Tag next = store::TheSession().PeekNextTag();
    int n_sewn = -1;
    EXPECT_EQ(PK_BODY_sew_bodies(c.n, c.bodies, c.gap, c.options, &n_sewn, nullptr, nullptr, nullptr), c.code);
    // The count keeps its starting value, so a failed call must not write even a zero to its
    // results.
    EXPECT_EQ(n_sewn, -1);
    EXPECT_EQ(Snapshot(apart[0]), a0);
    EXPECT_EQ(Snapshot(apart[1]), a1);
    EXPECT_EQ(store::TheSession().PeekNextTag(), next);
  }
}

}  // namespace
}  // namespace kivu::pk

namespace kivu::pk {
namespace {

using namespace deletetest;

// The front of a 10 x 20 x 30 block (y = 0, facing -y) and a face of a prism on the other side of its
// bottom edge: the top of one below (facing +z: the two face one way) or the bottom of one level with it
// (facing -z: they do not).
struct KnitPair {
  PK_BODY_t front = 0, other = 0;
};
KnitPair MakeKnitPair(bool facing_one_way) {
  const auto blk = storetest::MakeBlock(10, 20, 30);
  // Both choices put the prism's face in the plane z = 0: a base at -5 with height 5 has its top
  // there, and a base at 0 has its bottom there. Either face spans x 0 to 10 and y -20 to 0, so it
  // shares the edge from (0, 0, 0) to (10, 0, 0) with the front.
  const double z0 = facing_one_way ? -5 : 0;
  const auto prism = MakePrism({0, -20, z0}, {{{10, -20, z0}}, {{10, 0, z0}}, {{0, 0, z0}}, {{0, -20, z0}}}, 5);
  KnitPair k;
  const PK_FACE_t face = facing_one_way ? prism.top : prism.bottom;
  EXPECT_EQ(PK_FACE_make_sheet_body(1, &blk.faces[2], &k.front), PK_ERROR_no_errors);
  EXPECT_EQ(PK_FACE_make_sheet_body(1, &face, &k.other), PK_ERROR_no_errors);
  return k;
}

// The tags of an old-style list, read one by one until GTTGLI refuses a position past its end.
std::vector<int> ListOf(int list) {
  std::vector<int> out;
  // Positions count from 1. The limit of 1000 only ends the loop should no position ever be
  // refused.
  for (int pos = 1; pos < 1000; ++pos) {
    int one = 0, ifail = 0, count = 1;
    GTTGLI(&list, &pos, &count, &one, &ifail);
    // Any failure counts as the end, so a list that cannot be read at all comes back empty, just
    // like one with no entries.
    if (ifail) break;
    out.push_back(one);
  }
  return out;
}

TEST(DeleteKnit, SheetsThatFaceOneWayKnitAlongTheirCommonEdge) {
  storetest::FreshSession();
  const KnitPair k = MakeKnitPair(true);
  const int tags[2] = {k.front, k.other};
  int list = 0, ifail = 0, type = KI_list_tag_c, one = 1, two = 2;
  CRLIST(&type, &list, &ifail);
  // Writes two tags starting at position 1: the arguments one and two are the start and the count.
  PTTGLI(&list, &one, &two, tags, &ifail);
  ASSERT_EQ(ifail, 0);
  int edges = 0, partners = 0, unmatched = 0, n_negate = -1, negate = 0;
  CRKNPA(&list, &edges, &partners, &unmatched, &n_negate, &negate, &ifail);
  ASSERT_EQ(ifail, 0);
  EXPECT_EQ(n_negate, 0);
  ASSERT_EQ(ListOf(edges).size(), 1u);
  // The two rectangles have 4 + 4 = 8 edges. The common edge takes one from each, which leaves 6
  // without a partner.
  EXPECT_EQ(ListOf(unmatched).size(), 6u);
  int knit_type = KI_knit_type_c, option = 1, n_knitted = 0, knitted = 0, body_type = 0;
  // Only the front is passed as a body. The other sheet is reached through the edge and partner
  // lists that CRKNPA made.
  KNITEN(&knit_type, &k.front, &edges, &partners, &option, &n_knitted, &knitted, &body_type, &ifail);
  ASSERT_EQ(ifail, 0);
  EXPECT_EQ(n_knitted, 1);
  EXPECT_EQ(body_type, KI_body_sheet_c);
  store::Session& s = store::TheSession();
  EXPECT_EQ(s.Get<store::Body>(k.front)->faces.size(), 2u);
  // 8 edges less one for the pair that became a single edge.
  EXPECT_EQ(s.Get<store::Body>(k.front)->edges.size(), 7u);
  EXPECT_EQ(s.Find(k.other), nullptr);
  EXPECT_EQ(store::CheckBodyStructure(s, k.front), "");
}

TEST(DeleteKnit, SheetsFacingApartAreNamedForNegationAndNotKnitted) {
  storetest::FreshSession();
  const KnitPair k = MakeKnitPair(false);
  const int tags[2] = {k.front, k.other};
  int list = 0, ifail = 0, type = KI_list_tag_c, one = 1, two = 2;
  CRLIST(&type, &list, &ifail);
  PTTGLI(&list, &one, &two, tags, &ifail);
  int edges = 0, partners = 0, unmatched = 0, n_negate = 0, negate = 0;
  CRKNPA(&list, &edges, &partners, &unmatched, &n_negate, &negate, &ifail);
  ASSERT_EQ(ifail, 0);
  ASSERT_EQ(n_negate, 1);
  // The second sheet is the one to turn, and the first in the list sets the direction.
  EXPECT_EQ(ListOf(negate), std::vector<int>{k.other});
  // Taken after CRKNPA and before KNITEN, so the comparisons below cover the refused knit alone.
  const auto front = Snapshot(k.front), other = Snapshot(k.other);
  int knit_type = KI_knit_type_c, option = 1, n_knitted = 0, knitted = 0, body_type = 0;
  // The lists go in without the named sheet having been negated, and the knit must refuse them
  // instead of joining faces that point opposite ways.
  KNITEN(&knit_type, &k.front, &edges, &partners, &option, &n_knitted, &knitted, &body_type, &ifail);
  EXPECT_EQ(ifail, PK_ERROR_operation_failed);
  EXPECT_EQ(Snapshot(k.front), front);
  EXPECT_EQ(Snapshot(k.other), other);
  // Everything else stays as in the call before, which failed with another code, so bad_token
  // shows that the type is judged before the sheets' directions.
  int bad_type = 1;
  KNITEN(&bad_type, &k.front, &edges, &partners, &option, &n_knitted, &knitted, &body_type, &ifail);
  EXPECT_EQ(ifail, PK_ERROR_bad_token);
}

}  // namespace
}  // namespace kivu::pk
