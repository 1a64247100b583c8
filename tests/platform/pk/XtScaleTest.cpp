// Reading part files scales with their size, and solids made by the store builder keep their shells
// through a write and a read.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "StoreFixtures.h"
#include "pk/store/Builder.h"
#include "pk/store/PartOps.h"
#include "pk/store/Store.h"
#include "pk/xt/XtStore.h"

namespace kivu::pk::storetest {
namespace {

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The text of a file holding `copies` copies of a block with a hole (faces of several surface
// classes, ring edges, loops of one fin).
[[maybe_unused]] std::string ReplicatedFile(int copies) {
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

// The shortest of a few reads of `text` (thread CPU time, so that a loaded machine does not count),
// deleting what each read made.
[[maybe_unused]] double ReadSeconds(const std::string& text, int repeats, size_t* parts_read) {
  store::Session& s = store::TheSession();
  double best = 1e30;
  for (int r = 0; r < repeats; ++r) {
    std::vector<Tag> parts;
    const double t0 = ThreadSeconds();
    const xt::XtStatus st = xt::ReceiveBytes(text, parts);
    const double t1 = ThreadSeconds();
    EXPECT_TRUE(st.ok()) << st.message;
    *parts_read = parts.size();
    for (Tag p : parts) store::DeletePart(s, p);
    best = std::min(best, t1 - t0);
  }
  return best;
}

TEST(XtReadScale, EightTimesTheBodiesTakeAboutEightTimesAsLong) {
#ifndef NDEBUG
  GTEST_SKIP() << "timings of an unoptimised build say nothing about the reader's complexity";
#else
  if (!store::TheSession().started()) store::TheSession().Start();
  const std::string four = ReplicatedFile(4), thirty_two = ReplicatedFile(32);
  ASSERT_GT(thirty_two.size(), 6 * four.size());
  size_t parts4 = 0, parts32 = 0;
  ReadSeconds(four, 2, &parts4);  // warm up
  const double t4 = ReadSeconds(four, 7, &parts4);
  const double t32 = ReadSeconds(thirty_two, 3, &parts32);
  EXPECT_EQ(parts4, 4u);
  EXPECT_EQ(parts32, 32u);
  // Linear reading takes 8 x t4; a margin of 3 absorbs caches and noise, not a quadratic step.
  EXPECT_LT(t32, 3.0 * 8.0 * t4) << "4 copies " << t4 * 1e3 << " ms, 32 copies " << t32 * 1e3 << " ms";
#endif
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
