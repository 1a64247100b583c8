// Chain ordering along the axis, end classification into chain types, and turning holes to the
// chain direction.
#include <gtest/gtest.h>

#include "holes/chains/ChainTestHoles.h"
#include "holes/chains/HoleChainOrdering.h"

using namespace chaintest;

namespace {

// A nonzero origin reads the chain's start point, zero its far point.
QVPosition Pos(QVHoleChain* c, int origin) {
    QVPosition p;
    if (origin) {
        c->GetOrigin(p);
    } else {
        c->GetAxisPosition(p);
    }
    return p;
}

}  // namespace

// The code does not depend on which end is which: 1 with 2 gives 1 either way round. An end of
// type 0 beside a 2 or 3 gives 0, but 0 at both ends gives 6, the same as 3 at both ends.
TEST(HoleChainTypeTable, EndTypesGiveTheChainTypeCodes) {
    struct Row {
        int start, end, type;
    };
    const Row rows[] = {{2, 2, 3}, {1, 1, 2}, {3, 3, 6}, {0, 0, 6}, {1, 2, 1}, {2, 1, 1}, {1, 3, 5},
                        {3, 1, 5}, {2, 3, 4}, {3, 2, 4}, {0, 2, 0}, {3, 0, 0}};
    for (const Row& row : rows) {
        Pool pool;
        HoleLayout layout = AlongZ(0, 10, 2);
        layout.end2Type = row.start;  // aligned with the chain: end 2 is the start
        layout.end1Type = row.end;
        QVHoleFeature* h = pool.Hole(layout);
        QVHoleChain* chain = pool.Chain({h});
        // 99 is no code in the table, so a match proves that the classification wrote the type,
        // also in the rows that expect 0.
        chain->SetChainType(99);
        AQVList<QVHoleFeature*> holes = HoleList({h});
        ASSERT_EQ(1, ClassifyChainEnds(holes));
        EXPECT_EQ(row.type, chain->GetChainType()) << row.start << "," << row.end;
    }
}

TEST(HoleChainTypeTable, EndTypesAreReadAlongTheChainDirection) {
    Pool pool;
    HoleLayout layout = AlongZ(0, 10, 2);
    layout.end1Type = 2;  // through at its end 1
    layout.end2Type = 1;  // blind at its end 2
    QVHoleFeature* h = pool.Hole(layout);
    QVHoleChain* chain = pool.Chain({h});
    const double down[3] = {0, 0, -1};
    chain->SetDirection(down);  // against the hole: the chain starts at the hole's end 1
    int start = 0, end = 0;
    // The hole's axis runs from end 2 to end 1, here +z, and the chain along -z. The start type is
    // therefore read from end 1 (2) and the end type from end 2 (1).
    ASSERT_EQ(1, GetChainEndTypes(chain, h, h, start, end));
    EXPECT_EQ(2, start);
    EXPECT_EQ(1, end);
    EXPECT_EQ(0, GetChainEndTypes(nullptr, h, h, start, end));
}

// An answer of 1 puts the first argument earlier in the chain, -1 puts it later.
TEST(HoleChainOrdering, ComparisonOfHoles) {
    Pool pool;
    QVHoleFeature* counterbore = pool.Hole(AlongZ(8, 10, 4));
    QVHoleFeature* drill = pool.Hole(AlongZ(0, 8, 2));
    // Its midpoint of 3.5 lies below the drill's 4, so midpoints alone would put it first; the
    // containment rule has to override them.
    QVHoleFeature* inner = pool.Hole(AlongZ(2, 5, 1));  // strictly inside the drill along the axis
    QVHoleFeature* same = pool.Hole(AlongZ(0, 8, 3));   // same length and midpoint as the drill
    QVHoleChain* chain = pool.Chain({counterbore, drill, inner, same});
    (void)chain;
    // Along +z by midpoints: the drill (mid 4) before the counterbore (mid 9).
    EXPECT_EQ(1, CompareHolesAlongAxis(drill, counterbore));
    EXPECT_EQ(-1, CompareHolesAlongAxis(counterbore, drill));
    // A hole that contains a shorter one comes before it.
    EXPECT_EQ(1, CompareHolesAlongAxis(drill, inner));
    EXPECT_EQ(-1, CompareHolesAlongAxis(inner, drill));
    // Coinciding midpoints and lengths: -1 both ways.
    EXPECT_EQ(-1, CompareHolesAlongAxis(drill, same));
    // There is no 0 for a tie, so two such holes have no defined order and code that sorts them
    // must not rely on one.
    EXPECT_EQ(-1, CompareHolesAlongAxis(same, drill));
    EXPECT_EQ(-1, CompareHolesAlongAxis(nullptr, drill));

    AQVList<QVHoleFeature*> list = HoleList({counterbore, inner, drill});
    list.Sort(CompareHolesAlongAxis);
    ASSERT_EQ(3, list.GetCount());
    EXPECT_EQ(drill, list[0]);
    EXPECT_EQ(inner, list[1]);
    EXPECT_EQ(counterbore, list[2]);
}

TEST(HoleChainOrdering, WithinNeedsBothEndsStrictlyInside) {
    Pool pool;
    QVHoleFeature* longHole = pool.Hole(AlongZ(0, 10, 2));
    QVHoleFeature* inside = pool.Hole(AlongZ(2, 8, 3));
    // Shares z = 0 with the long hole, so just its upper end at 5 is strictly inside, which is not
    // enough.
    QVHoleFeature* sharedEnd = pool.Hole(AlongZ(0, 5, 3));
    QVHoleFeature* beyond = pool.Hole(AlongZ(5, 12, 3));
    EXPECT_EQ(1, IsHoleWithin(inside, longHole));
    EXPECT_EQ(0, IsHoleWithin(longHole, inside));
    EXPECT_EQ(0, IsHoleWithin(sharedEnd, longHole));
    EXPECT_EQ(0, IsHoleWithin(beyond, longHole));
    AQVList<QVHoleFeature*> all = HoleList({longHole, sharedEnd, beyond});
    EXPECT_EQ(0, AnyHoleWithinAnother(all));
    all.Add(inside);
    EXPECT_EQ(1, AnyHoleWithinAnother(all));
    // The list holds the hole itself as well. That entry cannot match, since a hole shares both
    // ends with itself, so the answer comes from the long hole.
    EXPECT_EQ(1, IsHoleWithinAny(inside, all));
    AQVList<QVHoleFeature*> none;
    EXPECT_EQ(0, AnyHoleWithinAnother(none));
}

TEST(HoleChainOrdering, AxisDirectionsOfTwoHolesComeFromTheirRecords) {
    Pool pool;
    QVHoleFeature* up = pool.Hole(AlongZ(0, 10, 2));
    QVHoleFeature* down = pool.Hole(AlongZ(10, 20, 3));
    FlipHole(down);
    QVVector own, others;
    ASSERT_TRUE(GetAxisDirections(up, down, own, others));
    EXPECT_TRUE(own == QVVector(0, 0, 1));
    EXPECT_TRUE(others == QVVector(0, 0, -1));
    // A missing hole or record answers false and leaves both outputs as they were.
    QVHoleFeature bare;
    for (auto pair : {std::pair<QVHoleFeature*, QVHoleFeature*>{up, &bare}, {&bare, up}, {nullptr, up}, {up, nullptr}}) {
        // Reset for each pair, so a write made by one failed call cannot hide in the next.
        own = others = QVVector(7, 7, 7);
        EXPECT_FALSE(GetAxisDirections(pair.first, pair.second, own, others));
        EXPECT_TRUE(own == QVVector(7, 7, 7));
        EXPECT_TRUE(others == QVVector(7, 7, 7));
    }
}

// The start is picked by preference 2, then 3, then 1, and equal ends keep the order. Reversing
// swaps the end types but not the chain type, because the codes are symmetric.
TEST(HoleChainOrdering, OrientByEndTypesStartsAtTheThroughEnd) {
    struct Row {
        int start, end, type, reversed;
    };
    const Row rows[] = {{1, 2, 1, 1}, {2, 1, 1, 0}, {1, 3, 5, 1}, {3, 1, 5, 0}, {2, 3, 4, 0}, {3, 2, 4, 1}, {2, 2, 3, 0}};
    for (const Row& row : rows) {
        Pool pool;
        HoleLayout first = AlongZ(0, 5, 2);
        first.end2Type = row.start;
        // The two ends that meet at z = 5 get type 1 in every row and must not influence the
        // result: row {2, 3} gives 4 from the outer ends alone.
        first.end1Type = 1;
        HoleLayout second = AlongZ(5, 10, 1);
        second.end2Type = 1;
        second.end1Type = row.end;
        QVHoleFeature* a = pool.Hole(first);
        QVHoleFeature* b = pool.Hole(second);
        QVHoleChain* chain = pool.Chain({a, b});
        AQVList<QVHoleFeature*> holes = HoleList({a, b});
        OrientChainByEndTypes(holes);
        EXPECT_EQ(row.type, chain->GetChainType()) << row.start << "," << row.end;
        EXPECT_EQ(row.reversed ? b : a, chain->GetHoles()[0]) << row.start << "," << row.end;
        EXPECT_DOUBLE_EQ(row.reversed ? -1.0 : 1.0, DirZ(chain));
    }
}

// The two ends get different radii, types and face counts, so a member that the flip left behind
// shows up as a value on the wrong side.
TEST(HoleChainOrdering, FlipExchangesEveryEndMember) {
    Pool pool;
    HoleLayout layout = AlongZ(0, 10, 2);
    layout.r1 = 3;
    layout.end1Type = 1;
    layout.end2Type = 2;
    layout.end1Faces = {11};
    layout.end2Faces = {12, 13};
    layout.end1BottomFaces = {21};
    QVHoleFeature* h = pool.Hole(layout);
    // The single bottom face is kept apart from the list of bottom faces, so the flip has to move
    // both.
    h->SetEnd1BottomFace(21);
    ASSERT_EQ(1, FlipHole(h));
    QVHoleParam* p = h->GetHoleParam();
    double axis[3];
    p->GetAxis(axis);
    EXPECT_DOUBLE_EQ(-1.0, axis[2]);
    QVPosition e1, e2;
    p->GetEnd1AxisPoint(e1);
    p->GetEnd2AxisPoint(e2);
    EXPECT_DOUBLE_EQ(0.0, e1.z());
    EXPECT_DOUBLE_EQ(10.0, e2.z());
    EXPECT_DOUBLE_EQ(2.0, p->GetEnd1Radius());
    EXPECT_DOUBLE_EQ(3.0, p->GetEnd2Radius());
    EXPECT_EQ(2, h->GetEnd1Type());
    EXPECT_EQ(1, h->GetEnd2Type());
    EXPECT_EQ(2, h->GetEnd1Faces().GetCount());
    EXPECT_EQ(1, h->GetEnd2Faces().GetCount());
    EXPECT_EQ(0, h->GetEnd1BottomFaces().GetCount());
    EXPECT_EQ(1, h->GetEnd2BottomFaces().GetCount());
    int tag = 0;
    EXPECT_EQ(0, h->GetEnd1BottomFace(tag));
    EXPECT_EQ(1, h->GetEnd2BottomFace(tag));
    EXPECT_EQ(21, tag);
    QVHoleFeature bare;
    EXPECT_EQ(0, FlipHole(&bare));
}

TEST(HoleChainOrdering, AlignTurnsHolesToTheChainAndSetsEndPoints) {
    Pool pool;
    QVHoleFeature* a = pool.Hole(AlongZ(0, 5, 2));
    HoleLayout turned = AlongZ(5, 10, 1);
    std::swap(turned.end1, turned.end2);  // axis pointing down
    QVHoleFeature* b = pool.Hole(turned);
    QVHoleChain* chain = pool.Chain({a, b});
    AQVList<QVHoleFeature*> holes = HoleList({a, b});
    // The chain points along +z, so b is flipped. This comes before SetChainEndPoints: with b
    // still turned down, its end 1 would be at z = 5 and not at the chain's far end, 10.
    ASSERT_EQ(1, AlignHolesWithChain(holes));
    double axis[3];
    b->GetHoleParam()->GetAxis(axis);
    EXPECT_DOUBLE_EQ(1.0, axis[2]);
    ASSERT_EQ(1, SetChainEndPoints(chain));
    EXPECT_DOUBLE_EQ(0.0, Pos(chain, 1).z());
    EXPECT_DOUBLE_EQ(10.0, Pos(chain, 0).z());
    // Reverses the hole list and the direction but not the stored points: the origin is still at 0
    // although the chain now begins with b and points down. Code that needs them to agree sets the
    // end points afterwards.
    ASSERT_EQ(1, ReverseChainOrder(chain));
    EXPECT_EQ(b, chain->GetHoles()[0]);
    EXPECT_DOUBLE_EQ(-1.0, DirZ(chain));
    EXPECT_DOUBLE_EQ(0.0, Pos(chain, 1).z());  // end points stay
    EXPECT_EQ(0, ReverseChainOrder(nullptr));
}

TEST(HoleChainOrdering, ReorientSortsAimsAndClassifies) {
    Pool pool;
    HoleLayout low = AlongZ(0, 5, 1);
    low.end2Type = 1;  // blind at the bottom
    low.end1Type = 1;
    HoleLayout high = AlongZ(5, 10, 3);
    high.end2Type = 1;
    high.end1Type = 2;  // open at the top
    QVHoleFeature* a = pool.Hole(low);
    QVHoleFeature* b = pool.Hole(high);
    // The holes go in top first. Sorted along +z they read a, b with end type 1 at the bottom and
    // 2 at the top, so the chain is turned to begin at the type 2 end.
    QVHoleChain* chain = pool.Chain({b, a});
    ReorientChain(chain, QVVector(0, 0, 1));
    // Start at the open top, pointing down, holes turned to the chain.
    EXPECT_EQ(1, chain->GetChainType());
    EXPECT_DOUBLE_EQ(-1.0, DirZ(chain));
    ASSERT_EQ(2, chain->GetHoleCount());
    EXPECT_EQ(b, chain->GetHoles()[0]);
    // Unlike ReverseChainOrder, reorienting leaves end points that agree with the new direction.
    EXPECT_DOUBLE_EQ(10.0, Pos(chain, 1).z());
    EXPECT_DOUBLE_EQ(0.0, Pos(chain, 0).z());
    double axis[3];
    a->GetHoleParam()->GetAxis(axis);
    EXPECT_DOUBLE_EQ(-1.0, axis[2]);
}

TEST(HoleChainOrdering, RelatedHolesByPointer) {
    Pool pool;
    QVHoleFeature* a = pool.Hole(AlongZ(0, 5, 1));
    QVHoleFeature* b = pool.Hole(AlongZ(5, 10, 1));
    QVHoleFeature* c = pool.Hole(AlongZ(10, 15, 1));
    a->AddEndsOn(b);
    b->AddCoaxialNeighbour(c);
    a->AddAdjacentHole(c);
    EXPECT_EQ(1, AreHolesRelated(a, b));
    EXPECT_EQ(1, AreHolesRelated(b, c));
    EXPECT_EQ(0, AreHolesRelated(a, c));  // adjacency is no relation here
    // The relation is read from the first hole's own records. Only a was told that it ends on b,
    // so asking from b finds nothing.
    EXPECT_EQ(0, AreHolesRelated(b, a));
    EXPECT_EQ(0, AreHolesRelated(nullptr, a));
}
