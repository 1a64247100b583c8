// The fin-ring check of the local topology edits: a sound block and holed block pass, each kind of
// broken ring or loop is named, and where the checks are on an edit that leaves a broken body ends
// the program.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/ops/EulerOps.h"
#include "pk/store/PartOps.h"

namespace kivu::pk {
namespace {

using store::Tag;
using storetest::Block;
using storetest::FreshSession;
using storetest::MakeBlock;

store::Session& S() {
  return store::TheSession();
}

Tag FirstLoop(Tag face) {
  return S().Get<store::Face>(face)->loops.front();
}

// The fins of the first loop of the block's first face, in ring order.
store::TagList FinsOfFirstLoop(const Block& blk) {
  return store::LoopFins(S(), FirstLoop(blk.faces[0]));
}

TEST(EulerInvariants, SoundBodiesPass) {
  FreshSession();
  EXPECT_EQ(euler::CheckFinRings(S(), MakeBlock().body), "");
  EXPECT_EQ(euler::CheckFinRings(S(), storetest::MakeHoledBlock().body), "");
  EXPECT_NE(euler::CheckFinRings(S(), 0), "");
}

TEST(EulerInvariants, EachBrokenRingIsNamed) {
  struct Case {
    const char* name;
    std::function<void(const Block&)> corrupt;
    const char* expected;
  } cases[] = {
      {"a loop names another face",
       [](const Block& blk) { S().Mut<store::Loop>(FirstLoop(blk.faces[0]))->face = blk.faces[1]; }, "names face"},
      {"a fin names another loop",
       [](const Block& blk) { S().Mut<store::Fin>(FinsOfFirstLoop(blk)[1])->loop = FirstLoop(blk.faces[1]); },
       "names loop"},
      {"a backward link skips a fin",
       [](const Block& blk) {
         const store::TagList fins = FinsOfFirstLoop(blk);
         S().Mut<store::Fin>(fins[2])->backward = fins[0];
       },
       "does not lead back"},
      {"a forward link is cut",
       [](const Block& blk) { S().Mut<store::Fin>(FinsOfFirstLoop(blk)[2])->forward = 0; }, "has no forward fin"},
      {"a loop without fins",
       [](const Block& blk) { S().Mut<store::Loop>(FirstLoop(blk.faces[0]))->first_fin = 0; }, "has no fin"},
      {"an edge ring reaches a fin of another edge",
       [](const Block& blk) {
         const Tag fin = S().Get<store::Edge>(blk.edges[0])->first_fin;
         S().Mut<store::Fin>(fin)->other = S().Get<store::Edge>(blk.edges[1])->first_fin;
       },
       "names edge"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshSession();
    const Block blk = MakeBlock();
    c.corrupt(blk);
    EXPECT_NE(euler::CheckFinRings(S(), blk.body).find(c.expected), std::string::npos)
        << euler::CheckFinRings(S(), blk.body);
  }
}

// A loop broken away from the edge being split: the split itself succeeds, the check after it
// does not let the body go on.
TEST(EulerInvariantsDeathTest, AnEditLeavingABrokenBodyEndsTheProgram) {
  if (!euler::kCheckAfterEdits) GTEST_SKIP() << "the checks after edits are off in this build";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        FreshSession();
        const Block blk = MakeBlock();
        // The last face's loop names the first face; the split below does not touch it.
        S().Mut<store::Loop>(FirstLoop(blk.faces.back()))->face = blk.faces[0];
        Tag edge = 0;
        for (Tag e : blk.edges) {
          bool touches = false;
          for (Tag fin : store::EdgeFins(S(), e))
            touches = touches || S().Get<store::Fin>(fin)->loop == FirstLoop(blk.faces.back());
          if (!touches) edge = e;
        }
        PK_VERTEX_t v = 0;
        PK_EDGE_t ne = 0;
        PK_EDGE_euler_split(edge, PK_LOGICAL_false, &v, &ne);
      },
      "invariant broken in PK_EDGE_euler_split: loop");
}

}  // namespace
}  // namespace kivu::pk
