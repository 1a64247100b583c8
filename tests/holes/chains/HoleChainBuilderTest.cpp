// Relations between holes, coaxial chaining with its classification, partial-chain removal and the
// chain-list build operation, on hand-built holes.
#include <gtest/gtest.h>

#include "holes/chains/ChainTestHoles.h"
#include "holes/chains/HoleChainOrdering.h"
#include "holes/chains/QVHoleChainBuilder.h"

using namespace chaintest;

namespace {

// Face tags that name no kernel entity: the model queries find nothing for them.
constexpr int kBuilderFace = 900000;

}  // namespace

// The inward table is the outward one with the codes swapped in pairs, 0 with 1, 2 with 3 and 5
// with 6: outward 0, 2, 1 becomes inward 1, 3, 0. Both tables are spelled out in full so that a
// change to either is noticed.
TEST(HoleChainBuilderSetUp, ConvexityTableFollowsTheOutwardSense) {
    QVHoleChainBuilder builder;
    EXPECT_EQ(1, builder.GetOutwardSense());
    const int outward[6] = {0, 2, 1, 3, 5, 6};
    const int inward[6] = {1, 3, 0, 2, 6, 5};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(outward[i], builder.GetConvexityCodes()[i]);
    builder.SetOutwardSense(0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(inward[i], builder.GetConvexityCodes()[i]);
    // 7 is neither sense. After a sense of 0 it leaves the inward table as it stands and must not
    // bring the outward one back.
    builder.SetOutwardSense(7);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(inward[i], builder.GetConvexityCodes()[i]);
    // 9 is a code in neither table, so an entry that ResetConvexityCodes failed to write would
    // show. The result is the outward table although the builder above is set to inward.
    int table[6] = {9, 9, 9, 9, 9, 9};
    ResetConvexityCodes(table);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(outward[i], table[i]);
}

TEST(HoleChainBuilderSetUp, IdentityAndOptionsCopy) {
    // The smallest int is written as a subtraction because 2147483648 does not fit an int; its
    // negation would have a wider type and the braced list would no longer deduce a single type.
    for (int v : {0, 1, -1, 2147483647, -2147483647 - 1}) EXPECT_EQ(v, QVHoleChainBuilder::Identity(v));
    HoleChainBuilderOptions from;
    from.SetPositionTolerance(0.25);
    from.SetAngleTolerance(0.5);
    from.SetPartialHole(0);
    from.SetMinimumWrapAngle(90.0);
    from.SetToleranceFactor(9);
    from.SetMixedTypeHole(1);
    from.SetBoss(0);
    const double direction[3] = {0.0, 1.0, 0.0};
    from.SetDirection(direction, 0);
    from.SetChainBySharedSurface(1);
    from.SetSplitInaccessibleHoleChain(1);
    from.SetCorrectHoleChainAxis(1);
    from.SetFindRecesses(1);
    HoleChainBuilderOptions to;
    QVHoleChainBuilder::CopyOptions(from, to);
    EXPECT_EQ(0.25, to.GetPositionTolerance());
    EXPECT_EQ(0.5, to.GetAngleTolerance());
    EXPECT_EQ(0, to.GetPartialHole());
    // Compared with the source's getter and not with 90, so the check holds whatever unit the
    // angle is kept in.
    EXPECT_EQ(from.GetMinimumWrapAngle(), to.GetMinimumWrapAngle());
    EXPECT_EQ(9, to.GetToleranceFactor());
    EXPECT_EQ(1, to.GetMixedTypeHole());
    EXPECT_EQ(0, to.GetBoss());
    // Starts at 9 so that a getter that writes nothing cannot pass for a copied direction.
    double d[3] = {9, 9, 9};
    to.GetDirection(d);
    EXPECT_EQ(0.0, d[0]);
    EXPECT_EQ(1.0, d[1]);
    EXPECT_EQ(0, to.GetDirectionOnly());
    EXPECT_EQ(1, to.GetChainBySharedSurface());
    EXPECT_EQ(1, to.GetSplitInaccessibleHoleChain());
    EXPECT_EQ(1, to.GetCorrectHoleChainAxis());
    EXPECT_EQ(1, to.GetFindRecesses());
    // The source keeps its options.
    EXPECT_EQ(0.25, from.GetPositionTolerance());
}

TEST(HoleChainBuilderSetUp, OutwardSenseStaysOneWithoutDepressionsOrProtrusions) {
    Pool pool;
    HoleLayout layout = AlongZ(0, 5, 1);
    // Neither a depression (1) nor a protrusion (2), so this hole gives the detection nothing to
    // judge the sense by.
    layout.volumeType = 3;
    layout.faces = {kBuilderFace + 1};
    AQVList<QVHoleFeature*> holes = HoleList({pool.Hole(layout)});
    QVHoleChainBuilder builder;
    // Set to 0 first, so that the 1 expected below has to come from the detection and not from the
    // builder's initial state. The convexity table must follow: its first entry returns from 1 to
    // 0.
    builder.SetOutwardSense(0);
    builder.DetectOutwardSense(holes);
    EXPECT_EQ(1, builder.GetOutwardSense());
    EXPECT_EQ(0, builder.GetConvexityCodes()[0]);
}

TEST(HoleRelations, CoaxialityToleranceShrinksForSmallHoles) {
    // The axes differ by about 0.0007 rad: coaxial with the default tolerance of 0.001, not once
    // holes of radius 0.002 scale it to 0.002 / 4.
    struct Row {
        double radius;
        int coaxial;
    };
    const Row rows[] = {{1.0, 1}, {0.002, 0}};
    for (const Row& row : rows) {
        Pool pool;
        QVHoleFeature* a = pool.Hole(AlongZ(0, 5, row.radius));
        HoleLayout tilted = AlongZ(5, 10, row.radius);
        // AlongZ puts end 2 at the lower z and end 1 at the upper one. Moving end 1 sideways by
        // 0.0035 over a length of 5 tilts the axis by 0.0035 / 5 = 0.0007 rad, which lies between
        // the scaled limit of 0.0005 and the default of 0.001.
        tilted.end1 = QVPosition(0.0035, 0, 10);
        QVHoleFeature* b = pool.Hole(tilted);
        QVHoleChainBuilder builder;
        EXPECT_EQ(row.coaxial, builder.AreCoaxial(a, b)) << row.radius;
    }
    QVHoleChainBuilder builder;
    // A hole without geometry has no axis to compare, so it is not coaxial even with itself. A
    // null hole gives 0 as well.
    QVHoleFeature bare;
    EXPECT_EQ(0, builder.AreCoaxial(&bare, &bare));
    EXPECT_EQ(0, builder.AreCoaxial(nullptr, &bare));
}

TEST(HoleRelations, EndContactsGiveCoaxialOrEndsOnRelations) {
    Pool pool;
    // A counterbore: the floor face belongs to the wide hole and closes the narrow one's end 1.
    HoleLayout drill = AlongZ(0, 8, 2);
    drill.faces = {kBuilderFace + 1};
    drill.end1Faces = {kBuilderFace + 2};
    HoleLayout bore = AlongZ(8, 10, 4);
    bore.faces = {kBuilderFace + 3};
    // The floor is not in bore.faces: the bore is linked to it only through its end 2 lists. The
    // drill's end 1 and the bore's end 2 both lie at z = 8, so the shared face joins two ends on
    // one axis.
    bore.end2BottomFaces = {kBuilderFace + 2};
    bore.end2Faces = {kBuilderFace + 2};
    QVHoleFeature* narrow = pool.Hole(drill);
    QVHoleFeature* wide = pool.Hole(bore);
    // A cross hole along x ending on the drill's wall.
    HoleLayout cross;
    // The drill has radius 2, so x = 2 is a point on its wall. The end face named below is the
    // drill's own face, and the contact has one direction: the cross hole ends on the drill, not
    // the reverse.
    cross.end1 = QVPosition(2, 0, 4);
    cross.end2 = QVPosition(10, 0, 4);
    cross.faces = {kBuilderFace + 4};
    cross.end1Faces = {kBuilderFace + 1};
    QVHoleFeature* side = pool.Hole(cross);
    // A protrusion meeting the drill end to end.
    HoleLayout boss = AlongZ(-3, 0, 2);
    boss.volumeType = 2;
    boss.faces = {kBuilderFace + 5};
    boss.end1Faces = {kBuilderFace + 1};
    QVHoleFeature* stud = pool.Hole(boss);

    AQVList<QVHoleFeature*> holes = HoleList({narrow, wide, side, stud});
    QVHoleChainBuilder builder;
    ASSERT_EQ(1, builder.RelateHoles(holes));
    EXPECT_EQ(1, narrow->GetCoaxialNeighbours().Find(wide));
    EXPECT_EQ(1, wide->GetCoaxialNeighbours().Find(narrow));
    EXPECT_EQ(1, side->GetEndsOn().Find(narrow));
    EXPECT_EQ(1, narrow->GetEndedOnBy().Find(side));
    EXPECT_EQ(0, side->GetCoaxialNeighbours().GetCount());
    // Different volume types meet no relation while mixed-type chaining is off.
    EXPECT_EQ(0, stud->GetEndsOn().GetCount() + stud->GetCoaxialNeighbours().GetCount());
    EXPECT_EQ(0, narrow->GetCoaxialNeighbours().Find(stud));
    // Relating again stores every pair once.
    builder.RelateHoles(holes);
    EXPECT_EQ(1, narrow->GetCoaxialNeighbours().GetCount());
    EXPECT_EQ(1, side->GetEndsOn().GetCount());
}

// Each hole finds the other's own face beyond its end, so neither is the one that ends on the
// other. The axes are perpendicular, one along z and one along x at z = 3, which rules out the
// coaxial relation too.
TEST(HoleRelations, MutualEndFacesOfNonCoaxialHolesGiveNoRelation) {
    Pool pool;
    HoleLayout a = AlongZ(0, 5, 1);
    a.faces = {kBuilderFace + 1};
    a.end1Faces = {kBuilderFace + 2};
    HoleLayout b;
    b.end1 = QVPosition(5, 0, 3);
    b.end2 = QVPosition(0, 0, 3);
    b.faces = {kBuilderFace + 2};
    b.end2Faces = {kBuilderFace + 1};
    QVHoleFeature* ha = pool.Hole(a);
    QVHoleFeature* hb = pool.Hole(b);
    AQVList<QVHoleFeature*> holes = HoleList({ha, hb});
    QVHoleChainBuilder builder;
    builder.RelateHoles(holes);
    EXPECT_EQ(0, ha->GetEndsOn().GetCount() + ha->GetEndedOnBy().GetCount() + ha->GetCoaxialNeighbours().GetCount());
    EXPECT_EQ(0, hb->GetEndsOn().GetCount() + hb->GetEndedOnBy().GetCount());
}

// An end face that is also a bottom face is what pairs a drill with its counterbore. Here both
// lists belong to one hole, and without a check for identity it would become its own neighbour.
TEST(HoleRelations, AHoleIsNeverItsOwnPartner) {
    Pool pool;
    HoleLayout blind = AlongZ(0, 5, 1);
    blind.faces = {kBuilderFace + 1};
    blind.end2BottomFaces = {kBuilderFace + 2};
    blind.end2Faces = {kBuilderFace + 2};  // its own bottom face closes its end
    QVHoleFeature* h = pool.Hole(blind);
    AQVList<QVHoleFeature*> holes = HoleList({h});
    QVHoleChainBuilder builder;
    builder.RelateHoles(holes);
    EXPECT_EQ(0, h->GetCoaxialNeighbours().GetCount());
    EXPECT_EQ(0, h->GetEndsOn().GetCount());
}

TEST(HoleRelations, UnlinkAndAdjacentToEndsOn) {
    Pool pool;
    HoleLayout sa = AlongZ(0, 5, 1);
    sa.end1Faces = {kBuilderFace + 7};
    QVHoleFeature* a = pool.Hole(sa);
    QVHoleFeature* b = pool.Hole(AlongZ(5, 10, 1));
    QVHoleFeature* c = pool.Hole(AlongZ(10, 15, 1));
    a->AddAdjacentHole(b);
    b->AddAdjacentHole(a);
    // Only a is in a chain. The conversion reaches b through a's list of adjacent holes, and it
    // must clear the entry on b's side as well as on a's.
    QVHoleChain* chain = pool.Chain({a});
    (void)chain;
    AQVList<QVHoleChain*> chains;
    chains.Add(chain);
    QVHoleChainBuilder builder;
    EXPECT_EQ(1, builder.ConvertAdjacentToEndOn(chains));
    // No end face of a is a face of b: b ends on a.
    EXPECT_EQ(1, b->GetEndsOn().Find(a));
    EXPECT_EQ(1, a->GetEndedOnBy().Find(b));
    EXPECT_EQ(0, a->GetAdjacentHoles().GetCount());
    EXPECT_EQ(0, b->GetAdjacentHoles().GetCount());

    b->AddCoaxialNeighbour(c);
    c->AddCoaxialNeighbour(b);
    AQVList<QVHoleFeature*> gone = HoleList({b});
    // Unlinking works on the partners: b is taken out of the lists of a and c. The links are
    // one-sided afterwards, since b still names a while a no longer names b.
    builder.UnlinkHoles(gone);
    EXPECT_EQ(0, a->GetEndedOnBy().GetCount());
    EXPECT_EQ(0, c->GetCoaxialNeighbours().GetCount());
    EXPECT_EQ(1, b->GetEndsOn().GetCount());  // its own lists stay
}

TEST(HoleRelations, PartialHolesLeaveTheTargetList) {
    Pool pool;
    HoleLayout partial = AlongZ(0, 5, 1);
    partial.partial = 1;
    QVHoleFeature* p = pool.Hole(partial);
    QVHoleFeature* full = pool.Hole(AlongZ(5, 10, 1));
    AQVList<QVHoleFeature*> source = HoleList({p, full});
    // Holes are examined in the source and taken out of the target, so the target starts as a
    // copy. The source must still hold both holes after the call.
    AQVList<QVHoleFeature*> target(source);
    QVHoleChainBuilder builder;
    EXPECT_EQ(1, builder.RemovePartialHoles(source, target));
    ASSERT_EQ(1, target.GetCount());
    EXPECT_EQ(full, target[0]);
    EXPECT_EQ(2, source.GetCount());
}

// A through hole of one size whose ends tell no entry side runs down Z; one lying across Z runs
// down Y, and one across both down X. Each axis is given both ways.
TEST(CoaxialChains, ThroughHoleOfOneSizeRunsDownZThenYThenX) {
    // The first non-zero component in the order z, y, x decides and has to end up negative. For
    // (0.8, 0.6, 0) z is 0, so y = 0.6 decides and the whole vector is reversed to (-0.8, -0.6,
    // 0), the larger x having no say.
    const struct {
        QVVector axis;
        QVVector expected;
    } cases[] = {
        {QVVector(0, 0, 1), QVVector(0, 0, -1)},
        {QVVector(0.6, 0, 0.8), QVVector(-0.6, 0, -0.8)},
        {QVVector(0, 1, 0), QVVector(0, -1, 0)},
        {QVVector(0.8, 0.6, 0), QVVector(-0.8, -0.6, 0)},
        {QVVector(1, 0, 0), QVVector(-1, 0, 0)},
    };
    for (const auto& c : cases) {
        for (const double sense : {1.0, -1.0}) {
            const QVVector axis = c.axis * sense;
            HoleLayout through;
            through.end2 = QVPosition(1, 2, 3);
            through.end1 = through.end2 + axis * 10.0;
            through.r1 = through.r2 = 2;
            through.end1Type = through.end2Type = 2;
            Pool pool;
            AQVList<QVHoleFeature*> holes;
            holes.Add(pool.Hole(through));
            QVHoleChainBuilder builder;
            AQVList<QVHoleChain*> chains;
            ASSERT_EQ(1, builder.ChainCoaxialHoles(holes, chains));
            // Adopt comes before the next ASSERT, which leaves the test at once on failure and
            // would skip it.
            pool.Adopt(chains);
            ASSERT_EQ(1, chains.GetCount());
            builder.FinishCoaxialChains(chains);
            double d[3];
            chains[0]->GetDirection(d);
            double a[3];
            // The hole's own axis is checked along with the chain's direction, because turning the
            // chain has to turn its holes too.
            holes[0]->GetHoleParam()->GetAxis(a);
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(c.expected[k], d[k], 1e-12) << "axis " << axis[0] << " " << axis[1] << " " << axis[2];
                EXPECT_NEAR(c.expected[k], a[k], 1e-12) << "axis " << axis[0] << " " << axis[1] << " " << axis[2];
            }
            EXPECT_EQ(3, chains[0]->GetChainType());
        }
    }
}

namespace {

// One row of input with the chain expected from it. The start index counts in the order of this
// list, not in the reversed order in which the test passes the holes on.
struct CoaxialCase {
    const char* name;
    std::vector<HoleLayout> holes;  // related to their successor as coaxial neighbours
    // As the cases use it: 1 is blind at one end, 2 blind at both, 3 open at both, and 4 runs
    // between a partial blind end and a through one.
    int chainType;
    int startsAt;  // index of the hole that must start the chain
    double direction;
};

}  // namespace

TEST(CoaxialChains, ChainTypesAndStart) {
    HoleLayout drill = AlongZ(0, 8, 2);
    drill.end2Type = 1;  // closed bottom
    drill.end1Type = 2;
    HoleLayout bore = AlongZ(8, 10, 4);
    bore.end2Type = 1;
    bore.end1Type = 2;  // open top
    HoleLayout through = AlongZ(0, 10, 2);
    through.end1Type = through.end2Type = 2;
    HoleLayout step1 = AlongZ(0, 5, 2);
    step1.end2Type = 2;
    step1.end1Type = 2;
    HoleLayout step2 = AlongZ(5, 10, 4);
    // This blind end lies at the joint, z = 5, and does not make the chain blind. The outer ends
    // are step1's end 2 and step2's end 1, both of type 2, which gives chain type 3.
    step2.end2Type = 1;
    step2.end1Type = 2;
    HoleLayout blindLow = AlongZ(0, 5, 2);
    blindLow.end2Type = 1;
    blindLow.end1Type = 2;
    HoleLayout blindHigh = AlongZ(5, 10, 2);
    blindHigh.end2Type = 2;
    // The outer ends, at z = 0 and z = 10, are both blind while the ends meeting at z = 5 are
    // open, hence chain type 2.
    blindHigh.end1Type = 1;
    HoleLayout partialLow = AlongZ(0, 5, 2);
    // The partial blind end is at z = 0 and the open one at z = 10, so the chain has to start at
    // the upper hole and run down towards the partial end.
    partialLow.end2Type = 3;
    HoleLayout throughHigh = AlongZ(5, 10, 2);
    throughHigh.end1Type = 2;
    const CoaxialCase cases[] = {
        {"blind counterbore", {drill, bore}, 1, 1, -1.0},
        // Ends alike and of one size: the chain runs down Z whichever way its holes point.
        {"plain through hole", {through}, 3, 0, -1.0},
        {"two-step through bore", {step1, step2}, 3, 1, -1.0},
        {"double blind", {blindLow, blindHigh}, 2, 1, -1.0},
        {"partial blind to through", {partialLow, throughHigh}, 4, 1, -1.0},
    };
    for (const CoaxialCase& c : cases) {
        Pool pool;
        AQVList<QVHoleFeature*> holes;
        for (const HoleLayout& s : c.holes) holes.Add(pool.Hole(s));
        for (int i = 0; i + 1 < holes.GetCount(); ++i) {
            // Links are set by hand in both directions, as RelateHoles would store them, so
            // chaining is tested here without any face contact.
            holes[i]->AddCoaxialNeighbour(holes[i + 1]);
            holes[i + 1]->AddCoaxialNeighbour(holes[i]);
        }
        AQVList<QVHoleFeature*> reversedInput;
        for (int i = holes.GetCount() - 1; i >= 0; --i) reversedInput.Add(holes[i]);
        QVHoleChainBuilder builder;
        AQVList<QVHoleChain*> chains;
        ASSERT_EQ(1, builder.ChainCoaxialHoles(reversedInput, chains)) << c.name;
        pool.Adopt(chains);
        ASSERT_EQ(1, chains.GetCount()) << c.name;
        builder.FinishCoaxialChains(chains);
        QVHoleChain* chain = chains[0];
        EXPECT_EQ(c.chainType, chain->GetChainType()) << c.name;
        EXPECT_EQ(holes[c.startsAt], chain->GetHoles()[0]) << c.name;
        EXPECT_DOUBLE_EQ(c.direction, DirZ(chain)) << c.name;
        // Every hole is turned to the chain and names it.
        for (int i = 0; i < chain->GetHoleCount(); ++i) {
            double axis[3];
            chain->GetHoles()[i]->GetHoleParam()->GetAxis(axis);
            EXPECT_DOUBLE_EQ(c.direction, axis[2]) << c.name;
            EXPECT_EQ(chain, chain->GetHoles()[i]->GetChain()) << c.name;
        }
        // The chain runs from its origin (end 2 of the first hole) to its far end.
        QVPosition origin, far;
        chain->GetOrigin(origin);
        chain->GetAxisPosition(far);
        // The % operator is the dot product. For the counterbore the origin is at z = 10 and the
        // far end at 0, so -10 times -1 gives 10; a negative value would mean the chain's end
        // points and its direction disagree.
        EXPECT_GT((far - origin) % QVVector(0, 0, c.direction), 0.0) << c.name;
    }
}

// The inner hole spans z = 2 to 8 within the outer one's 0 to 10, so the first hole reaches
// neither end of the whole. The call still returns 1: an unclassified chain shows in its type of
// 0, not in the return value.
TEST(CoaxialChains, BlindEndsWithTheFirstHoleInsideAnotherStayUnclassified) {
    Pool pool;
    HoleLayout outer = AlongZ(0, 10, 4);
    outer.end1Type = outer.end2Type = 1;
    HoleLayout inner = AlongZ(2, 8, 2);
    inner.end1Type = inner.end2Type = 1;
    QVHoleFeature* in = pool.Hole(inner);
    QVHoleFeature* out = pool.Hole(outer);
    // ClassifyAndOrientChain is given holes only, so they have to name their chain before the call
    // for its type to be set.
    QVHoleChain* chain = pool.Chain({in, out});
    AQVList<QVHoleFeature*> holes = HoleList({in, out});
    QVHoleChainBuilder builder;
    ASSERT_EQ(1, builder.ClassifyAndOrientChain(holes));
    EXPECT_EQ(0, chain->GetChainType());
    AQVList<QVHoleFeature*> empty;
    EXPECT_EQ(0, builder.ClassifyAndOrientChain(empty));
}

TEST(CoaxialChains, ReverseChainMovesEndsAndFlipsHoles) {
    Pool pool;
    QVHoleFeature* a = pool.Hole(AlongZ(0, 5, 2));
    QVHoleFeature* b = pool.Hole(AlongZ(5, 10, 4));
    QVHoleChain* chain = pool.Chain({a, b});
    // The chain needs its end points before it is reversed. The origin starts at z = 0, end 2 of
    // the first hole, and the reversal must move it to z = 10, the far end of b.
    SetChainEndPoints(chain);
    QVHoleChainBuilder builder;
    ASSERT_EQ(1, builder.ReverseChain(chain));
    EXPECT_DOUBLE_EQ(-1.0, DirZ(chain));
    EXPECT_EQ(b, chain->GetHoles()[0]);
    QVPosition origin;
    chain->GetOrigin(origin);
    EXPECT_DOUBLE_EQ(10.0, origin.z());
    double axis[3];
    a->GetHoleParam()->GetAxis(axis);
    EXPECT_DOUBLE_EQ(-1.0, axis[2]);
    EXPECT_EQ(0, builder.ReverseChain(nullptr));
}

TEST(CoaxialChains, PartialChainsAreDroppedAndTheirHolesReleased) {
    struct Row {
        int partialOption;
        double wrapDegrees;
        int dropped;
    };
    // With the option on, the wrap angle decides: 90 degrees is too little and 270 is enough. With
    // the option off even 270 degrees does not save the chain.
    const Row rows[] = {{1, 90, 1}, {1, 270, 0}, {0, 270, 1}};
    for (const Row& row : rows) {
        Pool pool;
        HoleLayout s = AlongZ(0, 5, 1);
        s.partial = 1;
        s.wrapAngle = row.wrapDegrees * 3.141592653589793 / 180.0;
        QVHoleFeature* p = pool.Hole(s);
        QVHoleFeature* other = pool.Hole(AlongZ(5, 10, 1));
        p->AddEndsOn(other);
        other->AddEndedOnBy(p);
        QVHoleChain* chain = pool.Chain({p});
        AQVList<QVHoleChain*> chains;
        chains.Add(chain);
        HoleChainBuilderOptions options;
        options.SetPartialHole(row.partialOption);
        QVHoleChainBuilder builder(options);
        // The pool gives up the chain before the call, as a dropped chain must not be released a
        // second time. The hole p stays with the pool and is read again below.
        if (row.dropped) pool.ForgetChain(chain);
        builder.DropPartialChains(chains);
        EXPECT_EQ(row.dropped ? 0 : 1, chains.GetCount()) << row.wrapDegrees;
        if (row.dropped) {
            EXPECT_EQ(nullptr, p->GetChain());
            EXPECT_EQ(0, other->GetEndedOnBy().GetCount());
        } else {
            EXPECT_EQ(chain, p->GetChain());
        }
    }
}

TEST(ChainBuilds, NarrowHolesAreRemovedFromTheCallersList) {
    Pool pool;
    HoleLayout narrow = AlongZ(0, 5, 1);
    const double minimum = 3.1415926535898;
    // Short of the minimum by 2e-4, which is more than the tolerance, so this hole goes. The other
    // one is short by only 0.5e-4 and stays.
    narrow.wrapAngle = minimum - 2e-4;
    HoleLayout kept = AlongZ(5, 10, 1);
    kept.wrapAngle = minimum - 0.5e-4;  // within QV_RESABS of the minimum
    QVHoleFeature* gone = pool.Hole(narrow);
    QVHoleFeature* stays = pool.Hole(kept);
    AQVList<QVHoleFeature*> holes = HoleList({gone, stays});
    // The narrow hole leaves the caller's list during the build, so the pool lets go of it
    // beforehand. The pointer must not be followed afterwards, and the holes behind it move up in
    // the list.
    pool.Forget(gone);
    QVHoleChainBuilder builder;
    AQVList<QVHoleChain*> chains;
    ASSERT_EQ(1, builder.BuildChains(holes, chains));
    pool.Adopt(chains);
    ASSERT_EQ(1, holes.GetCount());
    EXPECT_EQ(stays, holes[0]);
    ASSERT_EQ(1, chains.GetCount());
    EXPECT_EQ(stays, chains[0]->GetHoles()[0]);
}

TEST(ChainBuilds, EventsAndStopReplies) {
    {
        // The recorder is not passed to the builder: being alive during the build is enough for it
        // to receive events. Each block therefore has its own, so that counts do not carry over.
        EventRecorder events;
        AQVList<QVHoleFeature*> holes;
        AQVList<QVHoleChain*> chains;
        QVHoleChainBuilder builder;
        // An empty list is not a failure: the build returns 1 and still reports one count, which
        // is 0.
        EXPECT_EQ(1, builder.BuildChains(holes, chains));
        EXPECT_EQ(0, chains.GetCount());
        ASSERT_EQ(1u, events.counts.size());
        EXPECT_EQ(0, events.counts[0]);
    }
    {
        Pool pool;
        // Both holes lie on the z axis, but they are 15 apart and share no end face. A common axis
        // alone does not join them, so two chains are expected.
        AQVList<QVHoleFeature*> holes = HoleList({pool.Hole(AlongZ(0, 5, 1)), pool.Hole(AlongZ(20, 25, 1))});
        EventRecorder events;
        AQVList<QVHoleChain*> chains;
        QVHoleChainBuilder builder;
        EXPECT_EQ(1, builder.BuildChains(holes, chains));
        pool.Adopt(chains);
        EXPECT_EQ(2, chains.GetCount());
        EXPECT_EQ(1, events.Count(10));
        EXPECT_EQ(2, events.Count(2));
        EXPECT_EQ(2, events.Count(3));
    }
    {
        Pool pool;
        AQVList<QVHoleFeature*> holes = HoleList({pool.Hole(AlongZ(0, 5, 1)), pool.Hole(AlongZ(20, 25, 1))});
        EventRecorder events;
        events.StopAt(2);
        AQVList<QVHoleChain*> chains;
        QVHoleChainBuilder builder;
        // A stop is not reported as an error, since the return value is still 1. What shows it is
        // the empty chain list, and the first hole must not be left naming a chain that was never
        // handed over.
        EXPECT_EQ(1, builder.BuildChains(holes, chains));
        EXPECT_EQ(0, chains.GetCount());
        EXPECT_EQ(nullptr, holes[0]->GetChain());
    }
}

TEST(ChainBuilds, DepressionAndProtrusionShareAChainOnlyInMixedMode) {
    for (int mixed = 0; mixed <= 1; ++mixed) {
        Pool pool;
        HoleLayout hole = AlongZ(0, 5, 1);
        hole.faces = {kBuilderFace + 1};
        // The ends meet at z = 0 and each hole names the other's own face beyond its end. Such
        // mutual contact relates holes only when they are coaxial, as here, and for different
        // volume types only when mixed mode is on.
        hole.end2Faces = {kBuilderFace + 2};
        HoleLayout boss = AlongZ(-5, 0, 1);
        boss.volumeType = 2;
        boss.faces = {kBuilderFace + 2};
        boss.end1Faces = {kBuilderFace + 1};
        AQVList<QVHoleFeature*> holes = HoleList({pool.Hole(hole), pool.Hole(boss)});
        HoleChainBuilderOptions options;
        options.SetMixedTypeHole(mixed);
        QVHoleChainBuilder builder(options);
        // RelateHoles gets a copy, so that holes[0] is still the depression whatever happens to
        // the list passed in.
        AQVList<QVHoleFeature*> before(holes);
        builder.RelateHoles(before);
        EXPECT_EQ(mixed, holes[0]->GetCoaxialNeighbours().GetCount()) << mixed;
    }
}
