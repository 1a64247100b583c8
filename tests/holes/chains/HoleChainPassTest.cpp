// The split, direction, axis-correction, two-hole orientation and recess passes.
#include <gtest/gtest.h>

#include "holes/chains/ChainTestHoles.h"
#include "holes/chains/HoleChainOrdering.h"
#include "holes/chains/QVHoleLayer.h"
#include "holes/chains/QVHoleChainBuilder.h"

using namespace chaintest;

namespace {

// Face tags here are this base plus a small offset, which keeps them out of the 920000 range of
// the mixed-chain tests.
constexpr int kPassFace = 910000;

HoleLayout Through(double zLow, double zHigh, double radius) {
    // AlongZ puts end 2 at zLow and end 1 at zHigh; with type 2 at both, a chain of such holes
    // classifies as type 3.
    HoleLayout s = AlongZ(zLow, zHigh, radius);
    s.end1Type = s.end2Type = 2;
    return s;
}

// A chain of the holes as a finished coaxial chain would be: sorted along +z, classified and
// turned to its direction.
QVHoleChain* Finished(Pool& pool, QVHoleChainBuilder& builder, std::initializer_list<QVHoleFeature*> holes) {
    QVHoleChain* chain = pool.Chain(holes);
    // The finishing pass takes a list, so the one chain is wrapped; it is changed in place and the
    // caller goes on using the same pointer.
    AQVList<QVHoleChain*> list;
    list.Add(chain);
    builder.FinishCoaxialChains(list);
    return chain;
}

}  // namespace

TEST(HoleChainSplits, TaperSenseAndSplitPoints) {
    Pool pool;
    HoleLayout widening = AlongZ(0, 5, 1);
    widening.r1 = 2;  // wider at its far end
    QVHoleFeature* cone = pool.Hole(widening);
    QVHoleFeature* narrow = pool.Hole(AlongZ(0, 5, 1));
    QVHoleFeature* wide = pool.Hole(AlongZ(5, 10, 2));
    QVHoleFeature* same = pool.Hole(AlongZ(5, 10, 1));
    // The cone has radius 1 at end 2 and 2 at end 1, which gives -1; passing 1 as the first
    // argument turns the sign. A straight hole or a missing record gives 0.
    EXPECT_EQ(-1, GetHoleTaperSense(0, cone->GetHoleParam()));
    EXPECT_EQ(1, GetHoleTaperSense(1, cone->GetHoleParam()));
    EXPECT_EQ(0, GetHoleTaperSense(0, narrow->GetHoleParam()));
    EXPECT_EQ(0, GetHoleTaperSense(0, nullptr));
    QVHoleChainBuilder builder;
    struct Row {
        QVHoleFeature* a;
        QVHoleFeature* b;
        int split;
    };
    // Order matters: going from radius 1 to 2 is a split point, 2 to 1 is not. A cone splits on
    // either side, even after a hole whose radius of 1 equals the cone's own at end 2.
    const Row rows[] = {{narrow, same, 0}, {narrow, wide, 1}, {wide, narrow, 0}, {cone, same, 1}, {same, cone, 1},
                        {narrow, nullptr, 0}};
    for (const Row& row : rows) EXPECT_EQ(row.split, builder.IsSplitPoint(0, row.a, row.b));
}

TEST(HoleChainSplits, ChainsAreCutWhereAToolCannotPass) {
    Pool pool;
    QVHoleChainBuilder builder;
    QVHoleFeature* a = pool.Hole(Through(0, 5, 1));
    QVHoleFeature* b = pool.Hole(Through(5, 10, 1));
    QVHoleChain* even = Finished(pool, builder, {a, b});
    QVHoleFeature* c = pool.Hole(Through(20, 25, 1));
    QVHoleFeature* d = pool.Hole(Through(25, 30, 2));
    // Pooled in the order narrow, wide and given just its end points, so the step from radius 1 up
    // to 2 reaches the split pass as it stands.
    QVHoleChain* stepped = pool.Chain({c, d});
    SetChainEndPoints(stepped);
    AQVList<QVHoleChain*> chains;
    chains.Add(even);
    chains.Add(stepped);
    // The even chain has equal radii and stays whole. The stepped one keeps c, and d moves to a
    // new chain added at the end of the list, so two chains become three.
    ASSERT_EQ(1, builder.SplitInaccessibleChains(chains));
    // The pass allocates the new chain, so the pool takes it over before the first assertion that
    // can leave the test.
    pool.Adopt(chains);
    ASSERT_EQ(3, chains.GetCount());
    EXPECT_EQ(2, even->GetHoleCount());
    EXPECT_EQ(1, stepped->GetHoleCount());
    EXPECT_EQ(c, stepped->GetHoles()[0]);
    EXPECT_EQ(d, chains[2]->GetHoles()[0]);
    EXPECT_EQ(chains[2], d->GetChain());
    AQVList<QVHoleChain*> empty;
    EXPECT_EQ(0, builder.SplitInaccessibleChains(empty));
}

TEST(HoleChainDirection, ChainsAgainstTheSetUpDirection) {
    struct Row {
        const char* name;
        double setup[3];
        int through;
        double chainDir;  // +1 along z, -1 against
        int accessible;
        double resultDir;
    };
    // A chain at right angles to the set-up direction, or blind and against it, is marked
    // inaccessible and keeps its direction. One open at both ends is turned instead, from 1 to -1,
    // and stays accessible. A zero vector sets no restriction.
    const Row rows[] = {
        {"no set-up direction", {0, 0, 0}, 0, 1, 1, 1},
        {"perpendicular", {1, 0, 0}, 0, 1, 0, 1},
        {"blind against", {0, 0, -1}, 0, 1, 0, 1},
        {"through against", {0, 0, -1}, 1, 1, 1, -1},
        {"along", {0, 0, 1}, 0, 1, 1, 1},
    };
    for (const Row& row : rows) {
        Pool pool;
        HoleLayout s = AlongZ(0, 5, 1);
        if (row.through) s.end1Type = s.end2Type = 2;
        QVHoleFeature* h = pool.Hole(s);
        QVHoleChain* chain = pool.Chain({h});
        // No classification step runs here, so the type is set by hand: 3 for two open ends,
        // otherwise 1.
        chain->SetChainType(row.through ? 3 : 1);
        SetChainEndPoints(chain);
        HoleChainBuilderOptions options;
        options.SetDirection(row.setup, 1);
        QVHoleChainBuilder builder(options);
        AQVList<QVHoleChain*> chains;
        chains.Add(chain);
        builder.ApplyDirection(chains);
        EXPECT_EQ(1, chains.GetCount()) << row.name;
        EXPECT_EQ(row.accessible, chain->IsAccessible()) << row.name;
        EXPECT_DOUBLE_EQ(row.resultDir, DirZ(chain)) << row.name;
        EXPECT_EQ(1, chain->GetHoleCount()) << row.name;
    }
}

TEST(HoleChainDirection, ThroughChainIsTurnedAndCutAfterItsReachablePrefix) {
    Pool pool;
    QVHoleChainBuilder builder;
    // Bottom to top: a wide bore and a narrow drill. The chain starts at the wide bore (pointing
    // up); from above only the narrow drill is reachable.
    QVHoleFeature* wide = pool.Hole(Through(0, 5, 3));
    QVHoleFeature* narrow = pool.Hole(Through(5, 10, 1));
    wide->AddCoaxialNeighbour(narrow);
    narrow->AddCoaxialNeighbour(wide);
    // Finished by a builder without a set-up direction, so the chain starts out pointing up.
    QVHoleChain* chain = Finished(pool, builder, {wide, narrow});
    ASSERT_EQ(3, chain->GetChainType());
    ASSERT_DOUBLE_EQ(1.0, DirZ(chain));
    HoleChainBuilderOptions options;
    const double down[3] = {0, 0, -1};
    options.SetDirection(down, 1);
    QVHoleChainBuilder directed(options);
    AQVList<QVHoleChain*> chains;
    chains.Add(chain);
    // The set-up points down and the chain up. Being open at both ends, it is turned to narrow,
    // wide; the step from radius 1 to 3 is then a split point, so the chain is cut after the
    // narrow hole.
    directed.ApplyDirection(chains);
    pool.Adopt(chains);
    ASSERT_EQ(2, chains.GetCount());
    EXPECT_DOUBLE_EQ(-1.0, DirZ(chain));
    ASSERT_EQ(1, chain->GetHoleCount());
    EXPECT_EQ(narrow, chain->GetHoles()[0]);
    EXPECT_EQ(1, chain->IsAccessible());
    EXPECT_EQ(3, chain->GetChainType());
    QVHoleChain* rest = chains[1];
    ASSERT_EQ(1, rest->GetHoleCount());
    EXPECT_EQ(wide, rest->GetHoles()[0]);
    EXPECT_EQ(rest, wide->GetChain());
    // What lies past the cut is not dropped: it gets a chain of its own, marked inaccessible.
    EXPECT_EQ(0, rest->IsAccessible());
}

TEST(HoleChainDirection, TruncatedChainsCarryTheSharedChainTypes) {
    // Start = end 2 type of the first hole, end = end 1 type of the last kept hole.
    struct Row {
        int start, end, type;
    };
    // These rows give the same codes as the ClassifyChainEnds table, so a change to one mapping
    // has to be made in the other.
    const Row rows[] = {{2, 2, 3}, {1, 1, 2}, {3, 3, 6}, {2, 1, 1}, {1, 2, 1}, {2, 3, 4},
                        {3, 2, 4}, {3, 1, 5}, {1, 3, 5}, {0, 2, 0}};
    for (const Row& row : rows) {
        Pool pool;
        HoleLayout first = AlongZ(0, 5, 1);
        first.end2Type = row.start;
        HoleLayout second = AlongZ(5, 10, 1);
        second.end1Type = row.end;
        HoleLayout third = AlongZ(10, 15, 1);
        QVHoleFeature* a = pool.Hole(first);
        QVHoleFeature* b = pool.Hole(second);
        QVHoleFeature* c = pool.Hole(third);
        QVHoleChain* chain = pool.Chain({a, b, c});
        QVHoleChainBuilder builder;
        // The count is the number of holes to keep. With 2, b becomes the last hole, so the end
        // type comes from b's end 1 and the far point is at 10, not at c's 15.
        builder.TruncateChain(chain, 2);
        ASSERT_EQ(2, chain->GetHoleCount());
        EXPECT_EQ(row.type, chain->GetChainType()) << row.start << "," << row.end;
        // The dropped hole is unlinked but not deleted.
        EXPECT_EQ(nullptr, c->GetChain());
        QVPosition far;
        chain->GetAxisPosition(far);
        EXPECT_DOUBLE_EQ(10.0, far.z());
        // Keeping no holes is refused and the chain stays as it is.
        builder.TruncateChain(chain, 0);
        EXPECT_EQ(2, chain->GetHoleCount());
    }
}

TEST(HoleChainAxes, ThroughChainCounterboredFromBothEnds) {
    Pool pool;
    QVHoleChainBuilder builder;
    QVHoleFeature* top = pool.Hole(Through(8, 10, 4));
    QVHoleFeature* drill = pool.Hole(Through(2, 8, 1));
    QVHoleFeature* bottom = pool.Hole(Through(0, 2, 3));
    // From the top the radii run 4, 1, 3: the last step widens again, so a tool coming from above
    // cannot make the bottom hole.
    QVHoleChain* chain = pool.Chain({top, drill, bottom});
    const double down[3] = {0, 0, -1};
    chain->SetDirection(down);
    chain->SetChainType(3);
    // The direction has to be set before this call, because the holes are turned to it; the end
    // points follow, as they depend on which way the holes run.
    AlignHolesWithChain(chain->GetHoles());
    SetChainEndPoints(chain);
    AQVList<QVHoleChain*> chains;
    chains.Add(chain);
    // The chain is cut after the drill, and the bottom hole goes into a new chain that points up,
    // to be worked from below.
    ASSERT_EQ(1, builder.CorrectChainAxes(chains));
    pool.Adopt(chains);
    ASSERT_EQ(2, chains.GetCount());
    ASSERT_EQ(2, chain->GetHoleCount());
    EXPECT_EQ(top, chain->GetHoles()[0]);
    EXPECT_EQ(drill, chain->GetHoles()[1]);
    EXPECT_DOUBLE_EQ(-1.0, DirZ(chain));
    QVHoleChain* opposite = chains[1];
    ASSERT_EQ(1, opposite->GetHoleCount());
    EXPECT_EQ(bottom, opposite->GetHoles()[0]);
    EXPECT_EQ(opposite, bottom->GetChain());
    EXPECT_DOUBLE_EQ(1.0, DirZ(opposite));
    // The cut-off chain is linked to the one it came from; BuildLayers uses such links to keep
    // both in one layer.
    AQVList<QVHoleChain*> linked;
    chain->GetSplitChains(linked);
    ASSERT_EQ(1, linked.GetCount());
    EXPECT_EQ(opposite, linked[0]);
}

TEST(HoleChainAxes, TwoHoleThroughChainsStartAtTheWiderHole) {
    struct Row {
        double r1, r2;
        int insideSecond;
        int reversed;
    };
    // Radii 1 and 3 end to end are reversed so that 3 leads; 3 and 1 already fit. In the last row
    // the second hole spans 2 to 8 inside the first's 0 to 10, and the order stays although the
    // second is wider.
    const Row rows[] = {{1, 3, 0, 1}, {3, 1, 0, 0}, {1, 3, 1, 0}};
    for (const Row& row : rows) {
        Pool pool;
        QVHoleFeature* first = pool.Hole(Through(0, 10, row.r1));
        QVHoleFeature* second = pool.Hole(row.insideSecond ? Through(2, 8, row.r2) : Through(10, 15, row.r2));
        QVHoleChain* chain = pool.Chain({first, second});
        chain->SetChainType(3);
        AQVList<QVHoleChain*> chains;
        chains.Add(chain);
        QVHoleChainBuilder builder;
        builder.OrientTwoHoleThroughChains(chains);
        EXPECT_EQ(row.reversed ? second : first, chain->GetHoles()[0]) << row.r1 << "," << row.r2;
    }
}

TEST(HoleChainRecesses, HolesLyingOnARecessAreRemovedAndDeleted) {
    Pool pool;
    QVHoleChainBuilder builder;
    HoleLayout onRecess = AlongZ(0, 2, 5);
    onRecess.faces = {kPassFace + 1};
    onRecess.end2BottomFaces = {kPassFace + 2};
    HoleLayout partly = AlongZ(2, 4, 4);
    // One tag of the two is in the recess list; the other, 9, is not, and that is enough to keep
    // the hole.
    partly.faces = {kPassFace + 3, kPassFace + 9};
    HoleLayout alone = AlongZ(20, 25, 1);
    alone.faces = {kPassFace + 4};
    QVHoleFeature* gone = pool.Hole(onRecess);
    QVHoleFeature* kept = pool.Hole(partly);
    QVHoleFeature* lonely = pool.Hole(HoleLayout(alone));
    HoleLayout lonelyTwinSpec = alone;
    // This face is listed among the companion faces alone, so the hole's removal shows that those
    // count like the recess faces.
    lonelyTwinSpec.faces = {kPassFace + 5};
    QVHoleFeature* lonelyTwin = pool.Hole(lonelyTwinSpec);
    gone->AddCoaxialNeighbour(kept);
    kept->AddCoaxialNeighbour(gone);
    QVHoleChain* mixedChain = pool.Chain({gone, kept});
    QVHoleChain* loneChain = pool.Chain({lonely, lonelyTwin});
    AQVList<QVHoleLayer*> layers;
    layers.Add(new QVHoleLayer());
    layers.Add(new QVHoleLayer());
    AQVList<QVHoleChain*> first;
    first.Add(mixedChain);
    layers[0]->SetChains(first);
    AQVList<QVHoleChain*> second;
    second.Add(loneChain);
    layers[1]->SetChains(second);
    AQVList<QVHoleFeature*> holes = HoleList({gone, kept, lonely, lonelyTwin});

    auto* recess = new QVRecessFeature();
    recess->SetKind(1);
    recess->SetRecessFaces(Tags({kPassFace + 1, kPassFace + 2, kPassFace + 3, kPassFace + 4}));
    recess->SetCompanionFaces(Tags({kPassFace + 5}));
    AQVList<QVRecessFeature*> recesses;
    recesses.Add(recess);
    // The pass deletes these three holes and loneChain. The pool has to let go of them first, or
    // they would be freed twice.
    pool.Forget(gone);
    pool.Forget(lonely);
    pool.Forget(lonelyTwin);
    pool.ForgetChain(loneChain);
    builder.RemoveRecessHolesFromLayers(recesses, layers, holes);

    // The hole whose faces all lie on the recess is gone from the caller's list and from the
    // relations; its chain is re-finished with the hole that has a face off the recess.
    ASSERT_EQ(1, holes.GetCount());
    EXPECT_EQ(kept, holes[0]);
    EXPECT_EQ(0, kept->GetCoaxialNeighbours().GetCount());
    ASSERT_EQ(1, mixedChain->GetHoleCount());
    EXPECT_EQ(kept, mixedChain->GetHoles()[0]);
    // The layer whose only chain lost all its holes is deleted and taken out of the list.
    ASSERT_EQ(1, layers.GetCount());
    EXPECT_EQ(mixedChain, (*layers[0])[0]);
    // The surviving layer and the recess were allocated here, so the test releases them; the chain
    // and its hole remain with the pool.
    delete layers[0];
    delete recess;
}

TEST(HoleChainRecesses, NoProtrusionChainMeansNoRecessPass) {
    Pool pool;
    QVHoleChain* chain = pool.Chain({pool.Hole(AlongZ(0, 5, 1))});
    AQVList<QVHoleChain*> chains;
    chains.Add(chain);
    AQVList<QVHoleFeature*> holes(chain->GetHoles());
    QVHoleChainBuilder builder;
    // Without a chain of volume type 2 the pass answers 0 and leaves both lists as they were.
    EXPECT_EQ(0, builder.ApplyRecesses(chains, holes));
    EXPECT_EQ(1, chains.GetCount());
    EXPECT_EQ(1, holes.GetCount());
    AQVList<QVHoleChain*> protrusions;
    EXPECT_EQ(1, CollectChainsOfState2(chains, protrusions));
    EXPECT_EQ(0, protrusions.GetCount());
}

// The chains in state 2 are picked in order, over a list or over the layers; the count answered
// is that of the whole list (or of the layers), and a second call adds the same chains again.
TEST(HoleChainRecesses, ChainsOfState2ArePickedInOrder) {
    Pool pool;
    QVHoleChain* a = pool.Chain({pool.Hole(AlongZ(0, 5, 1))});
    QVHoleChain* b = pool.Chain({pool.Hole(AlongZ(10, 15, 1))});
    QVHoleChain* c = pool.Chain({pool.Hole(AlongZ(20, 25, 1))});
    a->SetVolumeType(2);
    b->SetVolumeType(1);
    c->SetVolumeType(2);
    AQVList<QVHoleChain*> chains;
    chains.Add(a);
    // A null entry is counted in the answer but not picked: 4 entries give a and c.
    chains.Add(nullptr);
    chains.Add(b);
    chains.Add(c);
    AQVList<QVHoleChain*> picked;
    EXPECT_EQ(4, CollectChainsOfState2(chains, picked));
    ASSERT_EQ(2, picked.GetCount());
    EXPECT_EQ(a, picked[0]);
    EXPECT_EQ(c, picked[1]);
    EXPECT_EQ(4, CollectChainsOfState2(chains, picked));
    EXPECT_EQ(4, picked.GetCount());

    QVHoleLayer first, second;
    AQVList<QVHoleChain*> one, two;
    one.Add(b);
    one.Add(c);
    two.Add(a);
    first.SetChains(one);
    second.SetChains(two);
    AQVList<QVHoleLayer*> layers;
    layers.Add(&first);
    // Unlike a null chain in a list, a null layer adds nothing to the count: 2 chains and 1 chain
    // give 3.
    layers.Add(nullptr);
    layers.Add(&second);
    AQVList<QVHoleChain*> fromLayers;
    EXPECT_EQ(3, CollectLayerChainsOfState2(layers, fromLayers));
    ASSERT_EQ(2, fromLayers.GetCount());
    EXPECT_EQ(c, fromLayers[0]);
    EXPECT_EQ(a, fromLayers[1]);
    // The layers keep their chains.
    EXPECT_EQ(2, first.GetCount());
    // The layers are local and go out of scope before the pool, so the chains must not keep
    // pointing at them.
    for (QVHoleChain* chain : {a, b, c}) chain->SetLayer(nullptr);
}

TEST(HoleChainRecesses, AChainDeletedByTheRecessPassLeavesNoSplitLink) {
    Pool pool;
    HoleLayout keptSpec = AlongZ(0, 5, 2);
    keptSpec.faces = {kPassFace + 20};
    HoleLayout goneSpec = AlongZ(5, 7, 4);
    goneSpec.faces = {kPassFace + 21};
    QVHoleFeature* kept = pool.Hole(keptSpec);
    QVHoleFeature* gone = pool.Hole(goneSpec);
    QVHoleChain* main = pool.Chain({kept});
    QVHoleChain* split = pool.Chain({gone});
    AQVList<QVHoleChain*> link;
    link.Add(split);
    // The link is a plain pointer to split held by main, so deleting split must also take it out
    // of main.
    main->AddSplitChains(link);
    AQVList<QVHoleChain*> chains;
    chains.Add(main);
    chains.Add(split);
    AQVList<QVHoleFeature*> holes = HoleList({kept, gone});
    AQVList<int> recessFaces = Tags({kPassFace + 21});
    pool.Forget(gone);
    pool.ForgetChain(split);
    QVHoleChainBuilder builder;
    // Tag 21 is the one face of the second hole. Removing that hole empties its chain, so both are
    // deleted and leave their lists; this is why the pool gave them up beforehand.
    EXPECT_EQ(1, builder.RemoveChainHolesOnFaces(chains, recessFaces, holes));
    ASSERT_EQ(1, chains.GetCount());
    EXPECT_EQ(main, chains[0]);
    AQVList<QVHoleChain*> linked;
    main->GetSplitChains(linked);
    EXPECT_EQ(0, linked.GetCount());
    EXPECT_EQ(1, holes.GetCount());
}
