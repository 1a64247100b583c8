// The hole mapper's reshaping of chains before mapping, and the joining of matching coaxial
// pieces, on hand-built holes along Z.
#include <gtest/gtest.h>

#include "HoleFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "featuremodel/QVHoleRecords.h"
#include "holes/chains/ChainTestHoles.h"
#include "holes/chains/QVHoleLayer.h"
#include "holes/coaxial/QVCoaxialChainBuilder.h"
#include "holes/mapping/CMfgHoleMapper.h"
#include "modelutil/TopologyAccessors.h"
#include "process/CMfgAutomaticProcess.h"

using chaintest::AlongZ;
using holefixtures::HoleFixture;
using holefixtures::MakeHoleFixture;
using chaintest::HoleList;
using chaintest::HoleLayout;
using chaintest::Pool;

namespace {

// A mapper linked to an automatic process whose hole options ask for matching coaxial holes.
struct ShapingMapper {
    // Passing 0 switches the joining of matching coaxial holes off. The options are complete
    // before the mapper is linked to the process.
    explicit ShapingMapper(int matching = 1) {
        CMfgRecognitionOptions options;
        HoleRecognitionOptions hole;
        hole.SetMatchingCoaxialHoles(matching);
        options.SetHoleOptions(hole);
        process.SetOptions(options);
        mapper.SetAutomaticProcess(&process);
    }
    // Declared before the mapper, so it is destroyed after it. The mapper holds a pointer to this
    // process and must not outlive it.
    CMfgAutomaticProcess process;
    CMfgHoleMapper mapper;
};

// End 1 lies at zHigh and end 2 at zLow. The tests use end type 1 for a closed end, 2 for an open
// one and 3 for one that is neither.
HoleLayout Piece(double zLow, double zHigh, double r, int end1, int end2, std::vector<int> faces) {
    HoleLayout s = AlongZ(zLow, zHigh, r);
    s.end1Type = end1;
    s.end2Type = end2;
    s.faces = std::move(faces);
    return s;
}

double Z(const QVPosition& p) { return p[2]; }

// Faces of surface kind 1 are kept, in the order the fixture lists them. The merging test needs
// such real faces because the same-surface check asks the kernel about them.
std::vector<int> CylinderFacesOf(int body) {
    std::vector<int> out;
    for (int face : holefixtures::HoleFixtureFaces(body))
        if (GetFaceSurfaceKind(QVFace(face)) == 1) out.push_back(face);
    return out;
}

// The closed end of the bottom hole decides which way the chain runs. Holes with an open end are
// turned to match, and the chain's origin and end are then taken from the holes again.
TEST(HoleChainShaping, HolesOfAMergedChainRunTheChainsWayAndItsEndsAreRefitted) {
    Pool pool;
    ShapingMapper m;
    // A blind bottom hole (closed end 2 at z 0) sets the reference direction +z; a through piece
    // above it that runs -z is turned; a piece with mixed ends (neither closed nor open) that runs
    // -z is left as it is.
    QVHoleFeature* bottom = pool.Hole(Piece(0, 4, 2, 2, 1, {11}));
    HoleLayout upsideDown = Piece(4, 8, 2, 2, 2, {12});
    // Swapping the two ends makes the axis run from z 8 back to z 4, that is along -z, without
    // changing the space the hole takes up.
    std::swap(upsideDown.end1, upsideDown.end2);
    QVHoleFeature* turned = pool.Hole(upsideDown);
    HoleLayout closed = Piece(8, 10, 2, 3, 3, {13});
    std::swap(closed.end1, closed.end2);
    QVHoleFeature* kept = pool.Hole(closed);
    // The holes are given out of order and the chain is set to run -z, so aligning and sorting
    // both have something to correct.
    QVHoleChain* chain = pool.Chain({turned, bottom, kept});
    chain->SetDirection(0, 0, -1);

    EXPECT_EQ(m.mapper.AlignChainHoles(chain), 1);
    EXPECT_NEAR(chain->direction[2], 1.0, 1e-12);
    EXPECT_NEAR(turned->param->axis[2], 1.0, 1e-12);
    // Before the turn end 1 was at z 4. At 8 it shows that the end points moved with the axis.
    EXPECT_NEAR(Z(turned->param->end1AxisPoint), 8.0, 1e-12);
    EXPECT_NEAR(kept->param->axis[2], -1.0, 1e-12) << "a hole without an open end is not turned";
    EXPECT_NEAR(Z(chain->origin), 0.0, 1e-12);
    // The ends span all three holes, from 0 at the bottom to 10 at the top of the hole that was
    // not turned.
    EXPECT_NEAR(Z(chain->axisPosition), 10.0, 1e-12);
    EXPECT_EQ(m.mapper.AlignChainHoles(nullptr), 0);

    // Sorting puts the holes in order of their middles from the origin.
    EXPECT_EQ(m.mapper.AreChainHolesSorted(chain), 0);
    // Measured from the origin at z 0 the middles are 6, 2 and 9 in the given order. Sorting
    // brings them to 2, 6 and 9, so the bottom hole comes first.
    m.mapper.SortChainHoles(chain);
    ASSERT_EQ(chain->GetHoleCount(), 3);
    EXPECT_EQ(chain->holes[0], bottom);
    EXPECT_EQ(chain->holes[1], turned);
    EXPECT_EQ(chain->holes[2], kept);
    EXPECT_EQ(m.mapper.AreChainHolesSorted(chain), 1);
    EXPECT_DOUBLE_EQ(m.mapper.GetChainMinRadius(chain), 2.0);
}

// In the first case the wide hole lies at 10 to 14 and the chain starts at 0, so it is turned to
// start at 14. In the last case the narrow hole ends at z 10, just where the wide one begins, and
// the chain keeps its direction.
TEST(HoleChainShaping, TwoHoleChainsRunFromTheWiderHoleUnlessTheHolesMeetEndToEnd) {
    struct Case {
        const char* name;
        double narrowLow, narrowHigh;  // the narrow hole (r 1); the wide hole (r 3) is 10..14
        double startDirection;
        double expectedDirection;
    } cases[] = {
        {"wide above narrow, chain running up: turned", 0, 8, 1, -1},
        {"wide above narrow, chain running down: kept", 0, 8, -1, -1},
        {"holes sharing an end centre: kept", 0, 10, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pool pool;
        ShapingMapper m;
        QVHoleFeature* narrow = pool.Hole(AlongZ(c.narrowLow, c.narrowHigh, 1));
        QVHoleFeature* wide = pool.Hole(AlongZ(10, 14, 3));
        QVHoleChain* chain = pool.Chain({narrow, wide});
        chain->SetDirection(0, 0, c.startDirection);
        // The origin has to be at the end the chain starts from, and axisPosition at the other. A
        // turn must swap these two along with the direction.
        chain->origin = QVPosition(0, 0, c.startDirection > 0 ? 0 : 14);
        chain->axisPosition = QVPosition(0, 0, c.startDirection > 0 ? 14 : 0);
        AQVList<QVHoleChain*> chains;
        chains.Add(chain);
        // The result is 1 for the kept chains too, so it does not tell whether a chain was turned.
        // The direction and origin are checked for that.
        EXPECT_EQ(m.mapper.OrientTwoHoleChains(chains), 1);
        EXPECT_NEAR(chain->direction[2], c.expectedDirection, 1e-12);
        EXPECT_NEAR(Z(chain->origin), c.expectedDirection > 0 ? 0.0 : 14.0, 1e-12);
    }
}

TEST(HoleChainShaping, ACoaxialGroupBecomesItsFirstChainTakingTheBlindMembersDirection) {
    Pool pool;
    // Matching is off here, so the test looks at the grouping of chains and not at the joining of
    // holes.
    ShapingMapper m(0);
    QVHoleFeature* low = pool.Hole(Piece(0, 5, 2, 2, 2, {21}));
    // End 1 at z 9 is the closed one, so this is the blind member. The first chain is open at both
    // ends and has type 3.
    HoleLayout highSpec = Piece(5, 9, 1.5, 1, 2, {22});
    QVHoleFeature* high = pool.Hole(highSpec);
    QVHoleChain* first = pool.Chain({low});
    first->SetDirection(0, 0, -1);
    first->chainType = 3;
    QVHoleChain* second = pool.Chain({high});
    second->chainType = 1;
    QVCoaxialChainInfo record;
    // The order of adding matters: the first chain of the record is the one that survives and
    // takes over the holes of the others.
    record.Add(first);
    record.Add(second);
    AQVList<QVCoaxialChainInfo*> records;
    records.Add(&record);

    AQVList<QVHoleChain*> result, absorbed;
    m.mapper.CollectCoaxialResultChains(records, result, absorbed);
    ASSERT_EQ(result.GetCount(), 1);
    EXPECT_EQ(result[0], first);
    ASSERT_EQ(absorbed.GetCount(), 1);
    EXPECT_EQ(absorbed[0], second);
    EXPECT_EQ(first->chainType, 1) << "a blind member makes the group blind";
    ASSERT_EQ(first->GetHoleCount(), 2);
    EXPECT_EQ(first->holes[0], low);
    EXPECT_EQ(first->holes[1], high);
    // The hole's back pointer has to follow the move, or it would still name the absorbed chain.
    EXPECT_EQ(high->chain, first);
    // The first chain was set to run -z, so a positive direction shows that it was changed to suit
    // the blind member.
    EXPECT_GT(first->direction[2], 0.0);
    // The hole belongs to the first chain now. The absorbed chain's list is emptied so that it
    // does not refer to the hole any more when the pool cleans up.
    second->holes.RemoveAll();
}

TEST(HoleChainShaping, HolesWithoutChainAreDeletedAndLeaveTheLayers) {
    Pool pool;
    ShapingMapper m;
    QVHoleFeature* kept = pool.Hole(AlongZ(0, 5, 2));
    QVHoleFeature* orphan = pool.Hole(AlongZ(6, 9, 2));
    QVHoleChain* chain = pool.Chain({kept});
    // This chain is known to the layer but is missing from the list of chains passed in, and that
    // makes its hole an orphan.
    QVHoleChain* stale = pool.Chain({orphan});
    QVHoleLayer layer;
    layer.Add(stale);
    AQVList<QVHoleLayer*> layers;
    layers.Add(&layer);
    AQVList<QVHoleChain*> chains;
    chains.Add(chain);
    AQVList<QVHoleFeature*> holes = HoleList({kept, orphan});
    // The mapper deletes the orphan, so the pool must give it up before the call.
    pool.Forget(orphan);
    m.mapper.DropUnchainedHoles(chains, holes, layers);
    ASSERT_EQ(holes.GetCount(), 1);
    EXPECT_EQ(holes[0], kept);
    // The layer still reaches the stale chain, so the deleted hole has to be taken out of it or a
    // dangling pointer would remain.
    EXPECT_EQ(stale->GetHoleCount(), 0);
}

TEST(HoleChainShaping, TheSetUpDirectionLeavesUnreachableChainsOverOnlyWhenGiven) {
    Pool pool;
    for (int given : {0, 1}) {
        SCOPED_TRACE(given);
        ShapingMapper m;
        m.mapper.SetHasSetupDirection(given);
        QVHoleChain* reachable = pool.Chain({pool.Hole(AlongZ(0, 4, 1))});
        QVHoleChain* hidden = pool.Chain({pool.Hole(AlongZ(5, 9, 1))});
        // With this flag at 0 the chain counts as unreachable, but that has an effect only once a
        // set-up direction is given.
        hidden->accessible = 0;
        AQVList<QVHoleChain*> chains, leftovers;
        chains.Add(reachable);
        chains.Add(hidden);
        // Given 0, both chains stay and nothing is left over. Given 1, the hidden chain moves to
        // the leftovers, so none is lost in either pass.
        m.mapper.DropChainsOffSetupDirection(nullptr, chains, leftovers);
        EXPECT_EQ(chains.GetCount(), given ? 1 : 2);
        EXPECT_EQ(leftovers.GetCount(), given ? 1 : 0);
    }
}

TEST(HoleChainShaping, PickedFacesDecideWhichChainsMayBeSuppressed) {
    Pool pool;
    ShapingMapper m;
    HoleLayout touching = AlongZ(0, 4, 1);
    touching.faces = {31};
    touching.end1BottomFaces = {32};
    HoleLayout apart = AlongZ(5, 9, 1);
    apart.faces = {41};
    QVHoleChain* a = pool.Chain({pool.Hole(touching)});
    QVHoleChain* b = pool.Chain({pool.Hole(apart)});
    AQVList<int> picked;
    // Face 32 is a bottom face of the first chain's hole and not one of its side faces, so
    // touching the bottom is enough to keep the chain suppressible.
    picked.Add(32);
    m.mapper.SetPickedFaces(picked);
    AQVList<QVHoleChain*> chains;
    chains.Add(a);
    chains.Add(b);
    m.mapper.ClearChainsOutsidePickedFaces(chains);
    EXPECT_EQ(a->suppressible, 1);
    EXPECT_EQ(b->suppressible, 0);
}

TEST(CoaxialHoleMerging, OnlyPiecesOfOneDepressionSurfaceWithAnOpenPieceMayMerge) {
    Pool pool;
    ShapingMapper m;
    // Face tags are not looked at by the kernel here: pieces without faces never merge, and the
    // same-surface test needs real faces (see the fixture tests); the remaining rules are checked
    // before it.
    QVHoleFeature* a = pool.Hole(Piece(0, 4, 2, 2, 2, {}));
    QVHoleFeature* b = pool.Hole(Piece(4, 8, 2, 2, 2, {}));
    EXPECT_EQ(m.mapper.HolesCanMerge(a, b), 0) << "no faces";
    EXPECT_EQ(m.mapper.HolesCanMerge(a, nullptr), 0);
    HoleLayout boss = Piece(0, 4, 2, 2, 2, {1});
    boss.volumeType = 2;
    EXPECT_EQ(m.mapper.HolesCanMerge(pool.Hole(boss), b), 0) << "a protrusion";
    HoleLayout cone = Piece(0, 4, 2, 2, 2, {1});
    cone.shape = 3;
    HoleLayout cylinder = Piece(4, 8, 2, 2, 2, {2});
    EXPECT_EQ(m.mapper.HolesCanMerge(pool.Hole(cone), pool.Hole(cylinder)), 0) << "shapes differ";
}

// A covers z 0 to 4 and B covers 6 to 10. A keeps its closed end at 0 and takes over B's far end
// at 10, so its depth becomes 10 and spans the gap between them.
TEST(CoaxialHoleMerging, MergingTakesTheFarEndFacesAndRelations) {
    Pool pool;
    ShapingMapper m;
    HoleLayout lower = Piece(0, 4, 2, 2, 1, {1});
    lower.end2BottomFaces = {100};
    lower.end1Faces = {5};
    HoleLayout upper = Piece(6, 10, 2, 2, 2, {2});
    upper.end1Faces = {7};
    upper.end2Faces = {6};
    QVHoleFeature* a = pool.Hole(lower);
    QVHoleFeature* b = pool.Hole(upper);
    QVHoleFeature* neighbour = pool.Hole(AlongZ(12, 14, 1));
    // The neighbour relation is entered on both holes. After the merge it must lead to A from both
    // sides, and the neighbour must no longer know B.
    b->AddCoaxialNeighbour(neighbour);
    neighbour->AddCoaxialNeighbour(b);
    // The value 0 means that there is no bottom face. A starts with 55, so the check below shows
    // that the old value is cleared and not left standing.
    b->end1BottomFace = 0;
    a->end1BottomFace = 55;
    pool.Chain({a, b});

    EXPECT_EQ(m.mapper.MergeHolePair(a, b), 1);
    ASSERT_EQ(a->faces.GetCount(), 2);
    EXPECT_TRUE(a->faces.Find(2));
    // A is open at end 1, so it takes B's end 1: faces, type, and the missing bottom face.
    EXPECT_TRUE(a->end1Faces.Find(7));
    EXPECT_EQ(a->end1Type, 2);
    EXPECT_EQ(a->end1BottomFace, 0) << "B has no bottom face at that end, so A keeps none";
    EXPECT_NEAR(Z(a->param->end1AxisPoint), 10.0, 1e-12);
    EXPECT_NEAR(a->param->depth, 10.0, 1e-12);
    EXPECT_TRUE(a->coaxialNeighbours.Find(neighbour));
    EXPECT_TRUE(neighbour->coaxialNeighbours.Find(a));
    EXPECT_FALSE(neighbour->coaxialNeighbours.Find(b));
}

// Radius, type, faces, bottom faces and the single bottom face change ends together with the axis.
// If one of them stayed behind, the hole would describe a mixture of its two ends.
TEST(CoaxialHoleMerging, ReversingAHoleSwapsItsEndsEntirely) {
    Pool pool;
    ShapingMapper m;
    HoleLayout s = Piece(0, 4, 2, 1, 2, {1});
    // The radius at end 1 is made different from the 2 at end 2, since with equal radii a missing
    // swap would not show.
    s.r1 = 3;
    s.end1Faces = {7};
    s.end2BottomFaces = {8};
    QVHoleFeature* h = pool.Hole(s);
    h->end1BottomFace = 9;
    EXPECT_EQ(m.mapper.ReverseHole(h), 1);
    EXPECT_NEAR(h->param->axis[2], -1.0, 1e-12);
    EXPECT_NEAR(Z(h->param->end1AxisPoint), 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(h->param->end2Radius, 3.0);
    EXPECT_EQ(h->end1Type, 2);
    EXPECT_EQ(h->end2Type, 1);
    EXPECT_TRUE(h->end2Faces.Find(7));
    EXPECT_TRUE(h->end1BottomFaces.Find(8));
    EXPECT_EQ(h->end2BottomFace, 9);
    // End 2 had no bottom face, so after the swap end 1 has none: the 9 is moved and not copied.
    EXPECT_EQ(h->end1BottomFace, 0);
    EXPECT_EQ(m.mapper.ReverseHole(nullptr), 0);
}

TEST(CoaxialHoleMerging, AChainLeftWithoutHoleIsTakenOutOfTheRun) {
    // The piece absorbed was its chain's only hole: the chain is emptied, its ends put at the
    // origin, and the mapper takes it out of the result chains for deletion instead of mapping it.
    Pool pool;
    ShapingMapper m;
    // The two half-cylinder faces of one through hole: pieces of one surface and one radius.
    const std::vector<int> halves = CylinderFacesOf(MakeHoleFixture(HoleFixture::SplitThroughHole));
    ASSERT_EQ(halves.size(), 2u);
    QVHoleFeature* a = pool.Hole(Piece(0, 4, 4, 2, 2, {halves[0]}));
    QVHoleFeature* b = pool.Hole(Piece(4, 8, 4, 2, 2, {halves[1]}));
    QVHoleChain* keeper = pool.Chain({a});
    QVHoleChain* lone = pool.Chain({b});
    // The ends are put away from the origin first, so that the reset to zero below can be seen.
    lone->origin = QVPosition(0, 0, 4);
    lone->axisPosition = QVPosition(0, 0, 8);
    AQVList<QVHoleFeature*> run = HoleList({a, b});
    // Both pieces have radius 4, open ends and a common end at z 4, so they are joined. The first
    // stays in the run and the second leaves both the run and its chain.
    m.mapper.MergeMatchingCoaxialHoles(run);
    ASSERT_EQ(run.GetCount(), 1);
    EXPECT_EQ(lone->GetHoleCount(), 0);
    EXPECT_TRUE(lone->origin == QVPosition(0, 0, 0));
    EXPECT_TRUE(lone->axisPosition == QVPosition(0, 0, 0));
    ASSERT_EQ(m.mapper.GetChainsEmptiedByMerge().GetCount(), 1);

    AQVList<QVHoleChain*> result, absorbed, leftovers;
    result.Add(keeper);
    result.Add(lone);
    // The emptied chain goes from the results to the leftovers, and the mapper's own record of it
    // is cleared so that a later call does not meet it again.
    m.mapper.DropChainsEmptiedByMerge(result, absorbed, leftovers);
    ASSERT_EQ(result.GetCount(), 1);
    EXPECT_EQ(result[0], keeper);
    ASSERT_EQ(leftovers.GetCount(), 1);
    EXPECT_EQ(leftovers[0], lone);
    EXPECT_EQ(m.mapper.GetChainsEmptiedByMerge().GetCount(), 0);
    // The test deletes the chain itself, as the owner of the leftovers would, so the pool must
    // forget it first.
    pool.ForgetChain(lone);
    delete lone;
}

}  // namespace
