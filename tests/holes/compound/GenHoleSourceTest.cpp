#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ffeature/confirm/FAtomicHoleFeature.h"
#include "ffeature/topology/GenHoleChain.h"
#include "holes/compound/CompoundHoleShapeTests.h"
#include "holes/compound/QVCompoundHole.h"
#include "holes/compound/WQHoleInfoInterface.h"

namespace {

// An atomic hole along -z whose end circles are given by two points each.
std::unique_ptr<FAtomicHoleFeature> AtomicHole(int id, const QVPosition& p1, const QVPosition& p2, const QVPosition& p3,
                                               const QVPosition& p4, int side = 1) {
    auto hole = std::make_unique<FAtomicHoleFeature>();
    hole->id = id;
    hole->param = new FHoleParam();
    hole->param->side = side;
    hole->param->p1 = p1;
    hole->param->p2 = p2;
    hole->param->p3 = p3;
    hole->param->p4 = p4;
    hole->param->axis = QVVector(0, 0, -1);
    return hole;
}

// A cylinder of the radius between two heights.
std::unique_ptr<FAtomicHoleFeature> AtomicCylinder(int id, double r, double top, double bottom, int side = 1) {
    return AtomicHole(id, {r, 0, top}, {-r, 0, top}, {r, 0, bottom}, {0, r, bottom}, side);
}

}  // namespace

// The axis point is always the wider end (the first end when the radii agree), radius A belongs
// to it and the direction runs towards the other end; an end pair at two heights takes the point
// farther from the consistent end.
TEST(GenHoleSource, SegmentGeometryFromEndPoints) {
    struct Case {
        const char* what;
        std::unique_ptr<FAtomicHoleFeature> hole;
        QVPosition point;
        QVVector direction;
        double radiusA, radiusB, length;
    };
    std::vector<Case> cases;
    cases.push_back({"cylinder", AtomicCylinder(1, 2, 0, -5), {0, 0, 0}, {0, 0, -1}, 2, 2, 5});
    cases.push_back({"cone wider below", AtomicHole(2, {1, 0, 0}, {0, -1, 0}, {3, 0, -4}, {-3, 0, -4}), {0, 0, -4},
                     {0, 0, 1}, 3, 1, 4});
    cases.push_back({"second pair at two heights", AtomicHole(3, {2, 0, 0}, {-2, 0, 0}, {2, 0, -5}, {2, 0, -3}),
                     {0, 0, 0}, {0, 0, -1}, 2, 2, 5});
    WQGenHoleInfoInterface info;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVPosition point;
        QVVector direction;
        double angle = -1, a = 0, b = 0, length = 0;
        ASSERT_EQ(info.GetHoleGeometry(c.hole.get(), point, direction, angle, a, b, length), 1);
        EXPECT_TRUE(point == c.point);
        EXPECT_TRUE(direction == c.direction);
        EXPECT_NEAR(a, c.radiusA, 1e-12);
        EXPECT_NEAR(b, c.radiusB, 1e-12);
        EXPECT_NEAR(length, c.length, 1e-12);
        EXPECT_EQ(angle, 0.0);  // cylinder kind: no cone angle
    }
    QVPosition point;
    QVVector direction;
    double angle = 0, a = 0, b = 0, length = 0;
    FAtomicHoleFeature bare;
    EXPECT_EQ(info.GetHoleGeometry(&bare, point, direction, angle, a, b, length), 0);
    EXPECT_EQ(info.GetHoleGeometry(nullptr, point, direction, angle, a, b, length), 0);
    auto point0 = AtomicHole(4, {3, 0, 0}, {-3, 0, 0}, {0, 0, -2}, {0, 0, -2});
    EXPECT_EQ(info.IsApexCone(point0.get(), 0), 1);
    EXPECT_EQ(info.GetHoleId(point0.get()), 4);
    EXPECT_EQ(info.GetHoleId(nullptr), -1);
}

// Chains along one direction form a group; a boss chain is excluded; a counterbore of atomic holes
// matches the counterbore template through the generic source, and the application templates,
// whose callbacks read recognized holes, are not run over atomic holes.
TEST(GenHoleSource, GroupsExclusionAndMatching) {
    auto bore = AtomicCylinder(1, 6, 0, -4);
    auto drilled = AtomicCylinder(2, 3, -4, -14);
    auto side = AtomicCylinder(3, 2, 0, -3);
    auto boss = AtomicCylinder(4, 2, 0, 3, 2);
    GenHoleChain counterbore, sideways, bossChain;
    counterbore.holes.Append(bore.get());
    counterbore.holes.Append(drilled.get());
    counterbore.index = 0;
    counterbore.axis = QVVector(0, 0, -1);
    sideways.holes.Append(side.get());
    sideways.index = 1;
    sideways.axis = QVVector(1, 0, 0);
    bossChain.holes.Append(boss.get());
    bossChain.index = 2;
    bossChain.axis = QVVector(0, 0, 1);
    AQVList<GenHoleChain*> chains;
    chains.Append(&counterbore);
    chains.Append(&sideways);
    chains.Append(&bossChain);
    EXPECT_EQ(FindGenChainByIndex(1, &chains), &sideways);
    EXPECT_EQ(FindGenChainByIndex(7, &chains), nullptr);
    EXPECT_EQ(GetChainHole(1, &counterbore), drilled.get());
    EXPECT_EQ(GetChainHole(0, nullptr), nullptr);

    WQGenHoleInfoInterface info(&chains);
    std::unique_ptr<AQV_Lin_List> work(info.GetChainList());
    EXPECT_EQ(info.RemoveExcludedChains(work.get()), 1);
    ASSERT_EQ(work->num_entry(), 2);
    work->push(&bossChain);
    AQV_Lin_List group;
    QVVector down(0, 0, -1);
    EXPECT_EQ(info.TakeNextGroup(work.get(), down, &group), 1);
    ASSERT_EQ(group.num_entry(), 2);  // the counterbore and, reversed, the boss
    EXPECT_EQ(group[0], &counterbore);
    EXPECT_EQ(group[1], &bossChain);
    AQV_Lin_List next;
    EXPECT_EQ(info.TakeNextGroup(work.get(), down, &next), 1);  // nothing along: the first chain
    ASSERT_EQ(next.num_entry(), 1);
    EXPECT_EQ(next[0], &sideways);
    EXPECT_EQ(info.TakeNextGroup(work.get(), down, &next), 0);

    AQV_Lin_List* templates = nullptr;
    AddHoleMapperCompoundHoleTemplates(&templates);
    AQV_Lin_List* matches = nullptr;
    // The single cylinder is left: the simple hole template's callbacks read recognized holes only.
    EXPECT_EQ(aqv_match_compound_holes_by_kind(&chains, QVVector(), &matches, templates, 1), 1);
    ASSERT_NE(matches, nullptr);
    auto* first = static_cast<QVCompoundHole*>((*matches)[0]);
    EXPECT_STREQ(first->GetName(), "HOLECTRBORE");
    EXPECT_NEAR(first->GetNumber("BD"), 12, 1e-12);
    EXPECT_NEAR(first->GetNumber("HT"), 10, 1e-12);
    aqv_free_compound_hole_matches(matches);
    aqv_free_compound_hole_templates(&templates);
}
