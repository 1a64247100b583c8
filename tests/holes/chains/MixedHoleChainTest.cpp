// Mixed-type chaining steps, chaining by shared surface and the chain volume type.
#include <gtest/gtest.h>

#include "holes/chains/ChainTestHoles.h"
#include "holes/chains/HoleFaceIndex.h"
#include "holes/chains/QVHoleChainBuilder.h"

using namespace chaintest;

namespace {

// Base for this file's face tags, apart from the 910000 range of the pass tests.
constexpr int kMixedFace = 920000;

HoleLayout OfType(double zLow, double zHigh, int volumeType) {
    HoleLayout s = AlongZ(zLow, zHigh, 1);
    s.volumeType = volumeType;
    return s;
}

}  // namespace

TEST(MixedChains, ChainVolumeTypeFromItsHoles) {
    struct Row {
        std::vector<int> types;
        int before;
        int after;
    };
    // Holes of one type, 1 or 2, pass that type on, and different types give 3. Holes that are all
    // of type 3 leave the chain's value untouched: it goes in as 7 and comes out as 7.
    const Row rows[] = {{{1, 1}, 0, 1}, {{2}, 0, 2}, {{1, 2}, 0, 3}, {{2, 3}, 0, 3}, {{3, 3}, 7, 7}, {{3, 1}, 0, 3}};
    for (const Row& row : rows) {
        Pool pool;
        QVHoleChain* chain = pool.Chain({});
        AQVList<QVHoleFeature*> holes;
        double z = 0;
        for (int t : row.types) {
            holes.Add(pool.Hole(OfType(z, z + 1, t)));
            z += 1;
        }
        chain->SetHoles(holes);
        chain->SetVolumeType(row.before);
        QVHoleChainBuilder builder;
        builder.SetChainVolumeType(chain);
        EXPECT_EQ(row.after, chain->GetVolumeType());
    }
}

TEST(MixedChains, ProtrusionOnlyGroupsNeedTheBossOption) {
    for (int boss = 0; boss <= 1; ++boss) {
        Pool pool;
        QVHoleFeature* a = pool.Hole(OfType(0, 5, 2));
        QVHoleFeature* b = pool.Hole(OfType(5, 10, 2));
        a->AddCoaxialNeighbour(b);
        b->AddCoaxialNeighbour(a);
        AQVList<QVHoleFeature*> holes = HoleList({a, b});
        HoleChainBuilderOptions options;
        options.SetMixedTypeHole(1);
        options.SetBoss(boss);
        QVHoleChainBuilder builder(options);
        AQVList<QVHoleChain*> chains;
        // The answer is 1 with and without the option; the difference shows in the chains handed
        // out.
        ASSERT_EQ(1, builder.BuildMixedChains(holes, chains));
        pool.Adopt(chains);
        if (boss) {
            ASSERT_EQ(1, chains.GetCount());
            EXPECT_EQ(2, chains[0]->GetVolumeType());
            EXPECT_EQ(2, chains[0]->GetHoleCount());
            EXPECT_EQ(chains[0], a->GetChain());
        } else {
            EXPECT_EQ(0, chains.GetCount());
            // The discarded chain is deleted: no hole may still name it, and the given-up holes
            // are unlinked.
            EXPECT_EQ(nullptr, a->GetChain());
            EXPECT_EQ(nullptr, b->GetChain());
            EXPECT_EQ(0, b->GetCoaxialNeighbours().GetCount());
        }
    }
}

TEST(MixedChains, CandidatesAreTheUnchainedCoaxialGroup) {
    Pool pool;
    QVHoleFeature* seed = pool.Hole(OfType(0, 5, 1));
    QVHoleFeature* next = pool.Hole(OfType(5, 10, 2));
    QVHoleFeature* taken = pool.Hole(OfType(10, 15, 1));
    seed->AddCoaxialNeighbour(next);
    next->AddCoaxialNeighbour(seed);
    // Links next to a hole that already has a chain. The walk from seed must stop short of it, or
    // taken would be pulled out of its own chain.
    next->AddCoaxialNeighbour(taken);
    QVHoleChain* other = pool.Chain({taken});
    QVHoleChain* chain = pool.Chain({});
    QVHoleChainBuilder builder;
    // The list goes in with a stale entry. As taken is not in the result, the call replaces the
    // contents and does not append.
    AQVList<QVHoleFeature*> candidates = HoleList({taken});
    ASSERT_EQ(1, builder.CollectChainCandidates(chain, seed, candidates));
    ASSERT_EQ(2, candidates.GetCount());
    EXPECT_EQ(seed, candidates[0]);
    EXPECT_EQ(next, candidates[1]);
    // Collecting also claims the holes: they name the chain from here on, so a search for
    // unchained holes passes them by.
    EXPECT_EQ(chain, next->GetChain());
    EXPECT_EQ(other, taken->GetChain());
    EXPECT_EQ(0, builder.CollectChainCandidates(nullptr, seed, candidates));
}

TEST(MixedChains, MixedChainLedByAProtrusionIsRejected) {
    Pool pool;
    QVHoleFeature* boss = pool.Hole(OfType(0, 5, 2));
    QVHoleFeature* hole = pool.Hole(OfType(5, 10, 1));
    // The first hole leads. Here that is a type 2 hole in a chain of type 3, so the chain is
    // refused and put on the rejected list for the caller.
    QVHoleChain* chain = pool.Chain({boss, hole});
    chain->SetVolumeType(3);
    QVHoleChainBuilder builder;
    AQVList<QVHoleChain*> rejected;
    EXPECT_EQ(0, builder.AcceptMixedChain(chain, rejected));
    ASSERT_EQ(1, rejected.GetCount());
    EXPECT_EQ(chain, rejected[0]);
    // The same two holes with the type 1 hole in front are accepted, and nothing is added to the
    // list.
    QVHoleChain* led = pool.Chain({hole, boss});
    led->SetVolumeType(3);
    AQVList<QVHoleChain*> none;
    EXPECT_EQ(1, builder.AcceptMixedChain(led, none));
    EXPECT_EQ(0, none.GetCount());
}

TEST(MixedChains, OpenBoundaryNeedsAProtrusionStepMark) {
    Pool pool;
    HoleLayout s = OfType(0, 5, 1);
    s.faces = {kMixedFace + 1};
    QVHoleFeature* plain = pool.Hole(s);
    QVHoleChainBuilder builder;
    EXPECT_EQ(0, builder.HasOpenBoundary(pool.Chain({plain})));
    HoleLayout m = OfType(5, 10, 1);
    m.faces = {kMixedFace + 2};
    QVHoleFeature* marked = pool.Hole(m);
    // The mark makes the difference: both holes have one face and volume type 1.
    marked->SetHasProtrusion(1);
    EXPECT_EQ(1, builder.HasOpenBoundary(pool.Chain({marked})));
    // A null chain answers 1, the same as an open one, so the result does not tell the two apart.
    EXPECT_EQ(1, builder.HasOpenBoundary(nullptr));
    EXPECT_EQ(0, IsHoleFaceIndexAttached());
}

TEST(MixedChains, MixedChainEndsReachTheFarthestEnd) {
    Pool pool;
    QVHoleFeature* a = pool.Hole(OfType(0, 5, 1));
    QVHoleFeature* b = pool.Hole(OfType(5, 12, 3));
    // Last in the chain, but its end at 8 lies short of b's 12, so the far point cannot simply be
    // taken from the last hole.
    QVHoleFeature* c = pool.Hole(OfType(4, 8, 2));
    QVHoleChainBuilder builder;
    QVHoleChain* three = pool.Chain({a, b, c});
    ASSERT_EQ(1, builder.SetMixedChainEnds(three));
    QVPosition origin, far;
    three->GetOrigin(origin);
    three->GetAxisPosition(far);
    EXPECT_DOUBLE_EQ(0.0, origin.z());
    EXPECT_DOUBLE_EQ(12.0, far.z());
    // A chain of one hole reaches the hole's own far end, not the coordinate origin.
    HoleLayout high = OfType(20, 30, 3);
    QVHoleChain* one = pool.Chain({pool.Hole(high)});
    ASSERT_EQ(1, builder.SetMixedChainEnds(one));
    one->GetAxisPosition(far);
    EXPECT_DOUBLE_EQ(30.0, far.z());
    EXPECT_EQ(0, builder.SetMixedChainEnds(nullptr));
}

TEST(MixedChains, GroupUnchainedHoles) {
    Pool pool;
    QVHoleFeature* a = pool.Hole(OfType(0, 5, 1));
    QVHoleFeature* b = pool.Hole(OfType(5, 10, 2));
    QVHoleFeature* c = pool.Hole(OfType(20, 25, 1));
    a->AddCoaxialNeighbour(b);
    b->AddCoaxialNeighbour(a);
    AQVList<QVHoleFeature*> holes = HoleList({a, b, c});
    QVHoleChainBuilder builder;
    AQVList<QVHoleChain*> chains;
    // a and b are linked and share a chain; c has no neighbour and gets its own.
    ASSERT_EQ(1, builder.GroupUnchainedHoles(holes, chains));
    pool.Adopt(chains);
    ASSERT_EQ(2, chains.GetCount());
    EXPECT_EQ(2, chains[0]->GetHoleCount());
    EXPECT_EQ(1, chains[0]->GetVolumeType());  // the volume type of the hole that started it
    EXPECT_EQ(chains[0], b->GetChain());
    AQVList<QVHoleChain*> again;
    // The holes now have chains, so nothing new is made, yet the answer is still 1. It is 0 for an
    // empty hole list, so it does not say whether chains were created.
    EXPECT_EQ(1, builder.GroupUnchainedHoles(holes, again));
    EXPECT_EQ(0, again.GetCount());
    AQVList<QVHoleFeature*> empty;
    EXPECT_EQ(0, builder.GroupUnchainedHoles(empty, again));
}

TEST(SurfaceChains, ComparisonByEnd2Radius) {
    Pool pool;
    HoleLayout big = AlongZ(0, 5, 3);
    HoleLayout small = AlongZ(0, 5, 1);
    HoleLayout bossSmall = small;
    bossSmall.volumeType = 2;
    QVHoleFeature* b = pool.Hole(big);
    QVHoleFeature* s = pool.Hole(small);
    QVHoleFeature* p = pool.Hole(bossSmall);
    EXPECT_EQ(1, QVHoleChainBuilder::CompareHolesByEnd2Radius(b, s));
    EXPECT_EQ(-1, QVHoleChainBuilder::CompareHolesByEnd2Radius(s, b));
    // At equal radii the hole of volume type 2 goes ahead.
    EXPECT_EQ(1, QVHoleChainBuilder::CompareHolesByEnd2Radius(p, s));
    EXPECT_EQ(-1, QVHoleChainBuilder::CompareHolesByEnd2Radius(s, p));
    // A hole compared with itself gives -1, so a tie has no 0. That value is the answer for a null
    // first hole, where CompareHolesAlongAxis gives -1.
    EXPECT_EQ(-1, QVHoleChainBuilder::CompareHolesByEnd2Radius(p, p));
    EXPECT_EQ(0, QVHoleChainBuilder::CompareHolesByEnd2Radius(nullptr, s));
}

TEST(SurfaceChains, HolesOwningTheSeedFaceJoinItsChain) {
    Pool pool;
    HoleLayout wide = AlongZ(0, 5, 3);
    wide.faces = {kMixedFace + 1};
    HoleLayout share = AlongZ(0, 5, 2);
    share.faces = {kMixedFace + 2};
    share.end2BottomFaces = {kMixedFace + 1};  // owns the wide hole's face as a bottom face
    HoleLayout apart = AlongZ(20, 25, 1);
    apart.faces = {kMixedFace + 3};
    QVHoleFeature* w = pool.Hole(wide);
    QVHoleFeature* s = pool.Hole(share);
    QVHoleFeature* a = pool.Hole(apart);
    AQVList<QVHoleFeature*> holes = HoleList({a, s, w});
    EventRecorder events;
    QVHoleChainBuilder builder;
    AQVList<QVHoleChain*> chains;
    // Radii 1, 2, 3 go in, and the call sorts the caller's own list to 3, 2, 1. So w seeds the
    // first chain, s joins it through the shared face, and a starts the second.
    ASSERT_EQ(1, builder.BuildSurfaceChains(holes, chains));
    pool.Adopt(chains);
    EXPECT_EQ(w, holes[0]);  // sorted by end-2 radius, largest first
    ASSERT_EQ(2, chains.GetCount());
    EXPECT_EQ(2, chains[0]->GetHoleCount());
    EXPECT_EQ(chains[0], s->GetChain());
    EXPECT_EQ(chains[1], a->GetChain());
    EXPECT_EQ(0, events.Count(3));
    // No face index may stay attached once the call returns.
    EXPECT_EQ(0, IsHoleFaceIndexAttached());
}

TEST(SurfaceChains, AChainWhoseLeadHasNoParametersIsReleased) {
    Pool pool;
    HoleLayout with = AlongZ(0, 5, 3);
    with.faces = {kMixedFace + 5};
    QVHoleFeature* other = pool.Hole(with);
    auto* bare = new QVHoleFeature();  // no parameter record: it keeps its place in the sort
    AQVList<int> faces;
    faces.Add(kMixedFace + 5);
    bare->SetFaces(faces);
    // The bare hole comes first and stays in front, so it leads the chain. The other hole shares
    // its face and would join it, which is why both must end up without a chain.
    AQVList<QVHoleFeature*> holes = HoleList({bare, other});
    QVHoleChainBuilder builder;
    AQVList<QVHoleChain*> chains;
    // Giving up the chain is not a failure of the run: the answer stays 1.
    EXPECT_EQ(1, builder.BuildSurfaceChains(holes, chains));
    pool.Adopt(chains);
    // The chain led by the bare hole is not handed out; it is released and no member names it.
    EXPECT_EQ(0, chains.GetCount());
    EXPECT_EQ(nullptr, bare->GetChain());
    EXPECT_EQ(nullptr, other->GetChain());
    EXPECT_EQ(0, IsHoleFaceIndexAttached());
    // Created outside the pool, so the test deletes it.
    delete bare;
}

TEST(InputPreparation, NarrowHolesAreDeletedAtTheLimit) {
    Pool pool;
    // The limit is half a turn in radians.
    const double minimum = 3.1415926535898;
    struct Row {
        double wrap;
        int kept;
    };
    // The limit has a tolerance: 0.5e-4 below it is kept and 2e-4 below is deleted, so the margin
    // lies between those two.
    const Row rows[] = {{minimum - 0.5e-4, 1}, {minimum - 2e-4, 0}, {minimum, 1}};
    for (const Row& row : rows) {
        HoleLayout s = AlongZ(0, 5, 1);
        s.wrapAngle = row.wrap;
        QVHoleFeature* h = pool.Hole(s);
        AQVList<QVHoleFeature*> holes = HoleList({h});
        // RemoveNarrowHoles deletes what it takes out, so the pool lets go of the hole first; a
        // kept hole stays with the pool.
        if (!row.kept) pool.Forget(h);
        QVHoleChainBuilder builder;
        builder.RemoveNarrowHoles(holes);
        EXPECT_EQ(row.kept, holes.GetCount()) << row.wrap;
    }
}
