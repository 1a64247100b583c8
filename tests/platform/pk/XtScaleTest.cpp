// Files of many bodies read back whole, and solids made by the store builder keep their shells
// through a write and a read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoreFixtures.h"
#include "pk/store/Builder.h"
#include "pk/store/PartOps.h"
#include "pk/store/Store.h"
#include "pk/xt/XtStore.h"

namespace kivu::pk::storetest {
namespace {

// The text of a file holding `copies` copies of a block with a hole (faces of several surface
// classes, ring edges, loops of one fin).
std::string ReplicatedFile(int copies) {
  store::Session& s = store::TheSession();
  const Tag original = MakeHoledBlock().body;
  std::vector<Tag> bodies;
  for (int k = 0; k < copies; ++k) bodies.push_back(store::CopyPart(s, original));
  std::string text;
  const xt::XtStatus st = xt::TransmitBytes(bodies, xt::XtEncoding::Text, xt::XtTransmitOptions{}, text);
  EXPECT_TRUE(st.ok()) << st.message;
  for (Tag b : bodies) store::DeletePart(s, b);
  store::DeletePart(s, original);
  return text;
}

// A file of many copies of one body reads back into as many parts, each as sound as the first. How
// the read time grows with the copies is measured by bench_xt_read (BM_ReadReplicated).
TEST(XtReadScale, ManyCopiesOfABodyReadBackAsManySoundParts) {
  if (!store::TheSession().started()) store::TheSession().Start();
  store::Session& s = store::TheSession();
  const std::string four = ReplicatedFile(4), thirty_two = ReplicatedFile(32);
  ASSERT_GT(thirty_two.size(), 6 * four.size());
  for (const auto& [text, count] : {std::pair<const std::string*, size_t>{&four, 4u}, {&thirty_two, 32u}}) {
    std::vector<Tag> parts;
    const xt::XtStatus st = xt::ReceiveBytes(*text, parts);
    ASSERT_TRUE(st.ok()) << st.message;
    EXPECT_EQ(parts.size(), count);
    for (Tag p : parts) {
      EXPECT_EQ(store::CheckBodyStructure(s, p), "");
      store::DeletePart(s, p);
    }
  }
}

int ShellCount(Tag region) {
  const store::Region* r = store::TheSession().Get<store::Region>(region);
  return r ? static_cast<int>(r->shells.size()) : -1;
}

// A solid built with faces in front of nothing gets its void shell in front of every face, as a
// kernel solid has, and a write and a read give back the same shells (no synthesised extra one).
TEST(StoreSolidBody, VoidShellFrontsEveryFaceAndSurvivesARoundTrip) {
  if (!store::TheSession().started()) store::TheSession().Start();
  store::Session& s = store::TheSession();
  const Block blk = MakeBlock();
  const store::Body& body = *s.Get<store::Body>(blk.body);
  ASSERT_EQ(body.regions.size(), 2u);
  ASSERT_EQ(ShellCount(body.regions[0]), 1);
  const Tag void_shell = s.Get<store::Region>(body.regions[0])->shells[0];
  for (Tag f : blk.faces) {
    EXPECT_EQ(s.Get<store::Face>(f)->back_shell, blk.shell);
    EXPECT_EQ(s.Get<store::Face>(f)->front_shell, void_shell);
  }
  EXPECT_EQ(s.Get<store::Shell>(void_shell)->front_faces, blk.faces);
  EXPECT_EQ(store::CheckBodyStructure(s, blk.body), "");

  std::string text;
  ASSERT_TRUE(xt::TransmitBytes({blk.body}, xt::XtEncoding::Text, xt::XtTransmitOptions{}, text).ok());
  std::vector<Tag> back;
  const xt::XtStatus st = xt::ReceiveBytes(text, back);
  ASSERT_TRUE(st.ok()) << st.message;
  ASSERT_EQ(back.size(), 1u);
  const store::Body* read = s.Get<store::Body>(back[0]);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->regions.size(), 2u);
  EXPECT_EQ(ShellCount(read->regions[0]), 1);
  EXPECT_EQ(ShellCount(read->regions[1]), 1);
  EXPECT_EQ(s.Get<store::Shell>(s.Get<store::Region>(read->regions[0])->shells[0])->front_faces.size(),
            blk.faces.size());
  store::DeletePart(s, back[0]);
  store::DeletePart(s, blk.body);
}

// A caller that makes the void region's shell itself keeps exactly that one shell there.
TEST(StoreSolidBody, CallersOwnVoidShellIsTheOnlyOne) {
  if (!store::TheSession().started()) store::TheSession().Start();
  store::Session& s = store::TheSession();
  store::Builder b;
  const auto parts = b.SolidBody();
  const Tag own = b.Shell(parts.void_region);
  const Tag named = b.Face(parts.body, parts.shell, own, 0, true);
  const Tag unnamed = b.Face(parts.body, parts.shell, 0, 0, true);
  EXPECT_EQ(s.Get<store::Region>(parts.void_region)->shells, (TagList{own}));
  EXPECT_EQ(s.Get<store::Face>(named)->front_shell, own);
  EXPECT_EQ(s.Get<store::Face>(unnamed)->front_shell, 0);
  store::DeletePart(s, parts.body);
}

}  // namespace
}  // namespace kivu::pk::storetest
