// Coaxial chain groups: which chains share a record, the end obstruction rays on fixture parts,
// and the merge of through groups.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "HandChains.h"
#include "HoleFixtures.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "holes/coaxial/QVCoaxialChainBuilder.h"

using holefixtures::HoleFixture;
using namespace handchains;

namespace {


std::vector<int> g_coaxEvents;
int g_coaxStopAt = -1;
int RecordCoaxEvent(int code, ...) {
    const int index = code - make_category_error_code(WHL_EVENT_CATEGORY, 0);
    g_coaxEvents.push_back(index);
    return index == g_coaxStopAt ? 0 : 1;
}

struct CoaxEvents {
    explicit CoaxEvents(int stopAt = -1) {
        g_coaxEvents.clear();
        g_coaxStopAt = stopAt;
        aqv_register_notifications(RecordCoaxEvent, nullptr);
    }
    ~CoaxEvents() { aqv_register_notifications(nullptr, nullptr); }
};

struct Records {
    ~Records() { list.DeleteAll(); }
    AQVList<QVCoaxialChainInfo*> list;
};

QVPosition Z(double z) { return QVPosition(0, 0, z * kMm); }

CoaxialChainOptions Across(int across) {
    CoaxialChainOptions options;
    options.AcrossLayers = across;
    return options;
}

TEST(CoaxialChainBuilder, EmptyLayerListAnswersOneWithoutEvents) {
    CoaxEvents events;
    QVCoaxialChainBuilder builder((CoaxialChainOptions()));
    AQVList<QVHoleLayer*> layers;
    Records records;
    EXPECT_EQ(builder.BuildCoaxialChains(layers, records.list), 1);
    EXPECT_EQ(records.list.GetCount(), 0);
    EXPECT_TRUE(g_coaxEvents.empty());
}

// Two blind chains drilled from opposite faces on one axis are never one group.
TEST(CoaxialChainBuilder, OpposedBlindChainsStayApart) {
    HandModel m;
    QVHoleChain* top = m.BareChain(Z(20), Z(15), 1);
    QVHoleChain* bottom = m.BareChain(Z(0), Z(5), 1);
    m.Layer({top, bottom});
    CoaxEvents events;
    QVCoaxialChainBuilder builder((CoaxialChainOptions()));
    Records records;
    AQVList<QVHoleLayer*> layers(m.layers);
    EXPECT_EQ(builder.BuildCoaxialChains(layers, records.list), 0);
    ASSERT_EQ(records.list.GetCount(), 2);
    EXPECT_EQ(records.list[0]->GetCount(), 1);
    EXPECT_EQ((*records.list[0])[0], top);
    EXPECT_EQ((*records.list[1])[0], bottom);
    EXPECT_EQ(records.list[1]->GetDirection(), kUp);
    EXPECT_EQ(records.list[0]->IsMerged(), 0);
    EXPECT_EQ(g_coaxEvents, (std::vector<int>{12, 14, 14, 13}));
}

// A stop reply before the first layer or after a layer ends the step; one after a record only ends
// that record's step, and the layers go on.
TEST(CoaxialChainBuilder, StopRepliesEndTheStepOrOnlyTheRecord) {
    struct Case {
        int stopAt;
        int result;
        int records;
        std::vector<int> events;
    };
    for (const Case& c : {Case{12, 0, 0, {12}}, Case{14, 0, 2, {12, 14, 13, 14, 13}}, Case{13, 0, 1, {12, 14, 13}}}) {
        HandModel m;
        m.Layer({m.BareChain(Z(20), Z(15), 1)});
        m.Layer({m.BareChain(Z(0), Z(5), 1)});
        CoaxEvents events(c.stopAt);
        QVCoaxialChainBuilder builder((CoaxialChainOptions()));
        Records records;
        AQVList<QVHoleLayer*> layers(m.layers);
        EXPECT_EQ(builder.BuildCoaxialChains(layers, records.list), c.result) << c.stopAt;
        EXPECT_EQ(records.list.GetCount(), c.records) << c.stopAt;
        EXPECT_EQ(g_coaxEvents, c.events) << c.stopAt;
    }
}

// Three through chains on one axis that share no neighbour chain: in one layer the outer two make
// a record each and the middle one none; across layers the three make one record.
TEST(CoaxialChainBuilder, UnconnectedChainsOnOneAxis) {
    struct Case {
        int across;
        std::vector<int> sizes;
    };
    for (const Case& c : {Case{0, {1, 1}}, Case{1, {3}}}) {
        HandModel m;
        QVHoleChain* a = m.BareChain(Z(20), Z(14), 3);
        QVHoleChain* b = m.BareChain(Z(12), Z(8), 3);
        QVHoleChain* d = m.BareChain(Z(6), Z(0), 3);
        if (c.across) {
            m.Layer({a});
            m.Layer({b});
            m.Layer({d});
        } else {
            m.Layer({b, a, d});
        }
        QVCoaxialChainBuilder builder(Across(c.across));
        Records records;
        AQVList<QVHoleLayer*> layers(m.layers);
        builder.BuildCoaxialChains(layers, records.list);
        std::vector<int> sizes;
        for (int i = 0; i < records.list.GetCount(); ++i) sizes.push_back(records.list[i]->GetCount());
        EXPECT_EQ(sizes, c.sizes) << "across " << c.across;
        if (!c.across && records.list.GetCount() == 2) {
            EXPECT_EQ((*records.list[0])[0], a);
            EXPECT_EQ((*records.list[1])[0], d);
        } else if (c.across && records.list.GetCount() == 1) {
            EXPECT_EQ((*records.list[0])[0], a);
            EXPECT_EQ((*records.list[0])[2], d);
        }
    }
}

// Chains that share a neighbour chain stay connected; protrusions are never seeds or partners.
TEST(CoaxialChainBuilder, ConnectedRunsAndProtrusions) {
    HandModel m;
    auto holeOf = [&](QVHoleChain* chain) {
        auto* hole = new QVHoleFeature();
        m.holes.Add(hole);
        hole->SetChain(chain);
        AQVList<QVHoleFeature*> holes;
        holes.Add(hole);
        chain->SetHoles(holes);
        return hole;
    };
    QVHoleChain* a = m.BareChain(Z(20), Z(14), 3);
    // A partial-blind chain below, so that the pair is not merged as a through group.
    QVHoleChain* b = m.BareChain(Z(12), Z(8), 4);
    QVHoleChain* boss = m.BareChain(Z(30), Z(24), 3, 2);
    QVHoleChain* cross = m.BareChain(QVPosition(20 * kMm, 0, 13 * kMm), QVPosition(5 * kMm, 0, 13 * kMm), 3);
    // The cross chain ends on both chains of the bore: they share it as a neighbour.
    QVHoleFeature* ha = holeOf(a);
    QVHoleFeature* hb = holeOf(b);
    QVHoleFeature* hc = holeOf(cross);
    HandModel::EndsOn(hc, ha);
    HandModel::EndsOn(hc, hb);
    m.Layer({a, b, boss, cross});
    QVCoaxialChainBuilder builder((CoaxialChainOptions()));
    Records records;
    AQVList<QVHoleLayer*> layers(m.layers);
    builder.BuildCoaxialChains(layers, records.list);
    bool pairFound = false, bossFound = false;
    for (int i = 0; i < records.list.GetCount(); ++i) {
        const QVCoaxialChainInfo& r = *records.list[i];
        if (r.GetCount() == 2 && r[0] == a && r[1] == b) pairFound = true;
        for (int k = 0; k < r.GetCount(); ++k)
            if (r[k] == boss) bossFound = true;
    }
    EXPECT_TRUE(pairFound);
    EXPECT_FALSE(bossFound);
}

// The sample points: the centre first, then boundary points moved into the end plane and inwards
// by 1 mm in model units or 1 % of the radius, whichever is larger; very small holes are lifted.
TEST(CoaxialChainBuilder, EndBoundarySamplesSitJustInsideTheRim) {
    const int body = holefixtures::MakeHoleFixture(HoleFixture::ThroughHole);
    ASSERT_NE(body, 0);
    const std::vector<int> wall = FacesAtRadius(body, QVPosition(), kDown, 4 * kMm);
    ASSERT_EQ(wall.size(), 1u);
    HandModel m;
    QVHoleFeature* hole = m.Hole({wall[0], 2, 2}, Z(20), kDown);
    const AQVList<int> rim(hole->GetEnd2CoEdges());
    ASSERT_GT(rim.GetCount(), 0);
    struct Case {
        double radius;
        double distance;  // from the centre
        double lift;      // along v
    };
    const double r = 4 * kMm;
    for (const Case& c : {Case{0.0, r - 0.001, 0.0}, Case{r, r - 0.001, 0.0}, Case{0.2, r - 0.002, 0.0},
                          Case{0.0005, r - 5e-6, 5e-6}}) {
        QVCoaxialChainBuilder builder;
        std::vector<QVPosition> points(5);
        builder.SampleEndBoundary(rim, Z(20), kUp, 5, points.data(), c.radius);
        EXPECT_EQ(points[0], Z(20));
        for (int i = 1; i < 5; ++i) {
            const QVVector off = points[i] - Z(20);
            EXPECT_NEAR(off % QVVector(kUp), c.lift, 1e-8) << c.radius;
            EXPECT_NEAR(points[i].distance(Z(20) + QVVector(kUp) * (off % QVVector(kUp))), c.distance, 1e-7)
                << c.radius;
        }
    }
    // With one sample only the centre is used.
    QVCoaxialChainBuilder builder;
    QVPosition only(1, 2, 3);
    builder.SampleEndBoundary(rim, Z(20), kUp, 1, &only, 0.0);
    EXPECT_EQ(only, Z(20));
}

class ObstructionOnParts : public ::testing::TestWithParam<bool> {};

// A through hole with free space on both sides keeps its type; a blind hole whose mouth lies
// under an overhang becomes blind obstructed.
TEST_P(ObstructionOnParts, FreeThroughHoleAndBlindHoleUnderOverhang) {
    holefixtures::HoleFixtureOptions options;
    options.nurbs = GetParam();
    const int plate = holefixtures::MakeHoleFixture(HoleFixture::ThroughHole, options);
    const int overhang = holefixtures::MakeHoleFixture(HoleFixture::HoleUnderOverhang, options);
    ASSERT_NE(plate, 0);
    ASSERT_NE(overhang, 0);
    HandModel m;
    const std::vector<int> through = FacesAtRadius(plate, QVPosition(), kDown, 4 * kMm);
    const QVPosition mouth(-8 * kMm, 0, 6 * kMm);
    const std::vector<int> blind = FacesAtRadius(overhang, mouth, kDown, 3 * kMm);
    ASSERT_EQ(through.size(), 1u);
    ASSERT_EQ(blind.size(), 1u);
    QVHoleChain* free = m.Chain({m.Hole({through[0], 2, 2}, Z(20), kDown)}, 3);
    QVHoleChain* covered = m.Chain({m.Hole({blind[0], 1, 2, 1, 0}, mouth, kDown)}, 1);
    QVCoaxialChainBuilder builder((CoaxialChainOptions()));
    AQVList<QVHoleChain*> chains;
    chains.Add(free);
    chains.Add(covered);
    int reversed = 0;
    EXPECT_EQ(builder.ClassifyObstructedEnds(chains, reversed), 1);
    EXPECT_EQ(free->GetChainType(), 3);
    EXPECT_EQ(covered->GetChainType(), 8);
    EXPECT_EQ(reversed, 0);
}

// A through hole that runs into a bore faces the bore's far wall: obstructed at that end. Aimed
// the other way, the blocked end is its origin, so the chain is turned round.
TEST_P(ObstructionOnParts, ThroughHoleFacingAWall) {
    holefixtures::HoleFixtureOptions options;
    options.nurbs = GetParam();
    const int body = holefixtures::MakeHoleFixture(HoleFixture::CrossHoleOnBore, options);
    ASSERT_NE(body, 0);
    const QVPosition side(20 * kMm, 0, 10 * kMm);
    const QVUnitVector inward(-1.0, 0.0, 0.0), outward(1.0, 0.0, 0.0);
    const std::vector<int> cross = FacesAtRadius(body, side, inward, 2 * kMm);
    ASSERT_EQ(cross.size(), 1u);
    struct Case {
        QVUnitVector axis;
        int reversed;
    };
    for (const Case& c : {Case{inward, 0}, Case{outward, 1}}) {
        HandModel m;
        QVHoleChain* chain = m.Chain({m.Hole({cross[0], 2, 2}, side, c.axis)}, 3);
        QVCoaxialChainBuilder builder((CoaxialChainOptions()));
        AQVList<QVHoleChain*> chains;
        chains.Add(chain);
        int reversed = 0;
        builder.ClassifyObstructedEnds(chains, reversed);
        EXPECT_EQ(chain->GetChainType(), 7);
        EXPECT_EQ(reversed, c.reversed);
        double d[3];
        chain->GetDirection(d);
        EXPECT_NEAR(d[0], -1.0, 1e-9) << "the blocked end is the far end";
    }
}

// Across layers, a bore cut by a cross slot is one record of two through chains of one radius;
// nothing blocks the axis between them, so the record stays whole and the chains are merged.
TEST_P(ObstructionOnParts, BoreAcrossASlotIsMergedIntoOneChain) {
    holefixtures::HoleFixtureOptions options;
    options.nurbs = GetParam();
    const int body = holefixtures::MakeHoleFixture(HoleFixture::BoreCrossSlot, options);
    ASSERT_NE(body, 0);
    const std::vector<int> pieces = FacesAtRadius(body, QVPosition(), kDown, 4 * kMm);
    ASSERT_EQ(pieces.size(), 2u);
    HandModel m;
    QVHoleFeature* h1 = m.Hole({pieces[0], 2, 2}, Z(20), kDown);
    QVHoleFeature* h2 = m.Hole({pieces[1], 2, 2}, Z(20), kDown);
    QVHoleChain* c1 = m.Chain({h1}, 3);
    QVHoleChain* c2 = m.Chain({h2}, 3);
    QVHoleLayer* l1 = m.Layer({c1});
    QVHoleLayer* l2 = m.Layer({c2});
    QVCoaxialChainBuilder builder(Across(1));
    Records records;
    AQVList<QVHoleLayer*> layers(m.layers);
    builder.BuildCoaxialChains(layers, records.list);
    ASSERT_EQ(records.list.GetCount(), 1);
    const QVCoaxialChainInfo& record = *records.list[0];
    ASSERT_EQ(record.GetCount(), 1);
    EXPECT_EQ(record.IsMerged(), 1);
    QVHoleChain* keeper = record[0];
    QVHoleChain* gone = keeper == c1 ? c2 : c1;
    m.Forget(gone);  // deleted by the merge
    EXPECT_EQ(keeper->GetHoles().GetCount(), 2);
    EXPECT_EQ(h1->GetChain(), keeper);
    EXPECT_EQ(h2->GetChain(), keeper);
    EXPECT_EQ(l1->GetCount() + l2->GetCount(), 1);
    EXPECT_EQ(keeper->GetChainType(), 3);
}

// Across layers, a group whose common axis is interrupted by material between its chains is split
// there: the blind hole under the overhang and a chain above the overhang on the same axis.
TEST_P(ObstructionOnParts, GroupAcrossTheOverhangIsSplitWhereMaterialInterruptsIt) {
    holefixtures::HoleFixtureOptions options;
    options.nurbs = GetParam();
    const int body = holefixtures::MakeHoleFixture(HoleFixture::HoleUnderOverhang, options);
    ASSERT_NE(body, 0);
    const QVPosition mouth(-8 * kMm, 0, 6 * kMm);
    const std::vector<int> wall = FacesAtRadius(body, mouth, kDown, 3 * kMm);
    ASSERT_EQ(wall.size(), 1u);
    HandModel m;
    QVHoleChain* blind = m.Chain({m.Hole({wall[0], 1, 2, 1, 0}, mouth, kDown)}, 1);
    QVHoleChain* above = m.BareChain(QVPosition(-8 * kMm, 0, 20 * kMm), QVPosition(-8 * kMm, 0, 14 * kMm), 3);
    m.Layer({above});
    m.Layer({blind});
    QVCoaxialChainBuilder builder(Across(1));
    Records records;
    AQVList<QVHoleLayer*> layers(m.layers);
    builder.BuildCoaxialChains(layers, records.list);
    ASSERT_EQ(records.list.GetCount(), 2);
    ASSERT_EQ(records.list[0]->GetCount(), 1);
    ASSERT_EQ(records.list[1]->GetCount(), 1);
    // The chains on the far side of the obstacle along the group's axis come first.
    EXPECT_EQ((*records.list[0])[0], above);
    EXPECT_EQ((*records.list[1])[0], blind);
    EXPECT_EQ(blind->GetChainType(), 8);
}

// An open end on a plane square to the axis through its centre keeps its centre; its second rim
// point is put back on that plane.
TEST_P(ObstructionOnParts, OpenEndIsRefittedToTheExitPlane) {
    holefixtures::HoleFixtureOptions options;
    options.nurbs = GetParam();
    const int body = holefixtures::MakeHoleFixture(HoleFixture::ThroughHole, options);
    ASSERT_NE(body, 0);
    const std::vector<int> wall = FacesAtRadius(body, QVPosition(), kDown, 4 * kMm);
    ASSERT_EQ(wall.size(), 1u);
    HandModel m;
    QVHoleFeature* hole = m.Hole({wall[0], 2, 2}, Z(20), kDown);
    QVHoleChain* chain = m.Chain({hole}, 3);
    QVHoleParam* param = hole->GetHoleParam();
    param->SetEnd1Other(QVPosition(-4 * kMm, 0, 1 * kMm));
    QVCoaxialChainBuilder builder;
    AQVList<QVHoleChain*> chains;
    chains.Add(chain);
    EXPECT_EQ(builder.ProcessOpenHoleEnds(chains), 1);
    QVPosition centre, other;
    param->GetEnd1AxisPoint(centre);
    param->GetEnd1Other(other);
    EXPECT_EQ(centre, Z(0));
    EXPECT_NEAR(other.z(), 0.0, 1e-9);
    EXPECT_NEAR(other.x(), -4 * kMm, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndNurbs, ObstructionOnParts, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Nurbs" : "Analytic"; });

// Groups are split where material interrupts the common axis between their chains.
TEST(CoaxialChainBuilder, SplitAtAPointSeparatesTheChainsOnEitherSide) {
    HandModel m;
    QVHoleChain* a = m.BareChain(Z(20), Z(14), 3);
    QVHoleChain* b = m.BareChain(Z(12), Z(8), 3);
    QVHoleChain* d = m.BareChain(Z(6), Z(0), 3);
    QVCoaxialChainInfo record;
    record.Add(a);
    record.Add(b);
    record.Add(d);
    QVCoaxialChainBuilder builder;
    ChainSortDirection = kDown;
    struct Case {
        double z;
        int ok;
        std::vector<int> sizes;
    };
    for (const Case& c : {Case{13, 1, {2, 1}}, Case{7, 1, {1, 2}}, Case{10, 0, {}}, Case{25, 0, {}}}) {
        Records out;
        EXPECT_EQ(builder.SplitGroupAtPoint(Z(c.z), record, out.list), c.ok) << c.z;
        std::vector<int> sizes;
        for (int i = 0; i < out.list.GetCount(); ++i) sizes.push_back(out.list[i]->GetCount());
        EXPECT_EQ(sizes, c.sizes) << c.z;
    }
}

// The merge needs holes that never widen along one of the two directions.
TEST(CoaxialChainBuilder, HolesNeverWidenAlongTheDirection) {
    HandModel m;
    auto hole = [&](double zTop, double zBottom, double rTop, double rBottom) {
        auto* h = new QVHoleFeature();
        m.holes.Add(h);
        auto* p = new QVHoleConeParam(h);
        p->SetAxis(0, 0, -1);
        p->SetEnd2AxisPoint(Z(zTop));
        p->SetEnd1AxisPoint(Z(zBottom));
        p->SetEnd2Radius(rTop);
        p->SetEnd1Radius(rBottom);
        h->SetHoleParam(p);
        return h;
    };
    struct Case {
        std::vector<double> radii;  // top then bottom radius of each hole, top hole first
        int down;
    };
    for (const Case& c : {Case{{5, 5, 2.5, 2.5}, 1}, Case{{2.5, 2.5, 5, 5}, 0}, Case{{5, 4, 4, 3}, 1},
                          Case{{5, 4, 4.5, 3}, 0}, Case{{4, 5, 3, 3}, 0}}) {
        AQVList<QVHoleFeature*> holes;
        holes.Add(hole(20, 15, c.radii[0] * kMm, c.radii[1] * kMm));
        holes.Add(hole(15, 0, c.radii[2] * kMm, c.radii[3] * kMm));
        QVCoaxialChainBuilder builder;
        EXPECT_EQ(builder.HolesNeverWiden(holes, kDown), c.down) << c.radii[0] << " " << c.radii[2];
    }
}

}  // namespace
