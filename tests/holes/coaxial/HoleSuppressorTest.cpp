// Hole suppression on fixture parts: the faces of the chains go, the body stays valid, and every
// face that survives keeps its tag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <map>
#include <string>
#include <vector>

#include "HandChains.h"
#include "HoleFixtures.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVFace.h"
#include "holes/coaxial/QVHoleSuppressor.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "pk/ops/BudgetSetting.h"

using holefixtures::HoleFixture;
using namespace handchains;

namespace {


std::vector<int> g_suppressEvents;
int RecordSuppressEvent(int code, ...) {
    g_suppressEvents.push_back(code - make_category_error_code(WHL_EVENT_CATEGORY, 0));
    return 1;
}

struct SuppressEvents {
    SuppressEvents() {
        g_suppressEvents.clear();
        aqv_register_notifications(RecordSuppressEvent, nullptr);
    }
    ~SuppressEvents() { aqv_register_notifications(nullptr, nullptr); }
};

int Body(HoleFixture kind, bool nurbs) {
    holefixtures::HoleFixtureOptions options;
    options.nurbs = nurbs;
    return holefixtures::MakeHoleFixture(kind, options);
}

// Every face of `before` except the deleted ones is still a face of the body, under its old tag.
void ExpectSurvivorsKeepTags(int body, const std::vector<int>& before, const std::vector<int>& deleted) {
    const std::vector<int> after = BodyFaces(body);
    for (int face : before) {
        if (std::find(deleted.begin(), deleted.end(), face) != deleted.end()) continue;
        EXPECT_NE(std::find(after.begin(), after.end(), face), after.end()) << "face " << face << " lost its tag";
    }
    for (int face : deleted) EXPECT_EQ(std::find(after.begin(), after.end(), face), after.end());
}

class SuppressionOnParts : public ::testing::TestWithParam<bool> {};

// A plate with one simple through hole: the whole-body attempt deletes the hole's face.
TEST_P(SuppressionOnParts, ThroughHoleGoesAndThePlateHeals) {
    const int body = Body(HoleFixture::ThroughHole, GetParam());
    ASSERT_NE(body, 0);
    const QVPosition o(0, 0, 0);
    const std::vector<int> wall = FacesAtRadius(body, o, kDown, 4 * kMm);
    ASSERT_EQ(wall.size(), 1u);
    HandModel m;
    QVHoleChain* chain = m.Chain({m.Hole({wall[0], 2, 2}, o, kDown)}, 3);
    m.Layer({chain});
    const std::vector<int> before = BodyFaces(body);
    SuppressEvents events;
    QVHoleSuppressor suppressor(body, HoleSuppressionOptions());
    AQVList<QVHoleLayer*> layers(m.layers);
    EXPECT_EQ(suppressor.SuppressLayers(layers), 1);
    EXPECT_EQ(chain->IsSuppressed(), 1);
    EXPECT_EQ(chain->GetHoles()[0]->IsSuppressed(), 1);
    EXPECT_EQ(BodyFaces(body).size(), before.size() - 1);
    EXPECT_EQ(BodyIsValid(body), 1);
    ExpectSurvivorsKeepTags(body, before, wall);
    EXPECT_EQ(g_suppressEvents, std::vector<int>{9});
}

// A counterbore: the bore, its shoulder and the drill go together.
TEST_P(SuppressionOnParts, CounterboreGoesAsOneLayer) {
    const int body = Body(HoleFixture::Counterbore, GetParam());
    ASSERT_NE(body, 0);
    const QVPosition top(0, 0, 20 * kMm);
    const std::vector<int> bore = FacesAtRadius(body, top, kDown, 5 * kMm);
    const std::vector<int> drill = FacesAtRadius(body, top, kDown, 2.5 * kMm);
    ASSERT_EQ(bore.size(), 1u);
    ASSERT_EQ(drill.size(), 1u);
    HandModel m;
    QVHoleFeature* b = m.Hole({bore[0], 3, 2, 1, 0}, top, kDown);
    QVHoleFeature* d = m.Hole({drill[0], 2, 2}, top, kDown);
    ASSERT_EQ(b->GetEnd1BottomFaces().GetCount(), 1);
    QVHoleChain* chain = m.Chain({b, d}, 3);
    m.Layer({chain});
    const std::vector<int> before = BodyFaces(body);
    QVHoleSuppressor suppressor(body, HoleSuppressionOptions());
    AQVList<QVHoleLayer*> layers(m.layers);
    suppressor.SuppressLayers(layers);
    EXPECT_EQ(chain->IsSuppressed(), 1);
    EXPECT_EQ(BodyIsValid(body), 1);
    EXPECT_EQ(BodyFaces(body).size(), before.size() - 3);
    ExpectSurvivorsKeepTags(body, before, {bore[0], drill[0], b->GetEnd1BottomFaces()[0]});
}

struct CrossHoleModel {
    explicit CrossHoleModel(int body) {
        const QVPosition side(20 * kMm, 0, 10 * kMm);
        const QVUnitVector inward(-1.0, 0.0, 0.0);
        const std::vector<int> bore = FacesAtRadius(body, QVPosition(), kDown, 5 * kMm);
        const std::vector<int> cross = FacesAtRadius(body, side, inward, 2 * kMm);
        if (bore.size() != 1 || cross.size() != 1) return;
        boreFace = bore[0];
        crossFace = cross[0];
        QVHoleFeature* boreHole = m.Hole({boreFace, 2, 2}, QVPosition(), kDown);
        QVHoleFeature* crossHole = m.Hole({crossFace, 2, 2}, side, inward);
        HandModel::EndsOn(crossHole, boreHole);
        boreChain = m.Chain({boreHole}, 3);
        crossChain = m.Chain({crossHole}, 3);
    }
    HandModel m;
    int boreFace = 0, crossFace = 0;
    QVHoleChain* boreChain = nullptr;
    QVHoleChain* crossChain = nullptr;
};

// A chain is marked suppressed exactly when its face has left the body.
void ExpectMarksMatchTheBody(int body, QVHoleChain* chain, int face) {
    const std::vector<int> after = BodyFaces(body);
    const bool present = std::find(after.begin(), after.end(), face) != after.end();
    EXPECT_EQ(chain->IsSuppressed(), present ? 0 : 1);
}

// A cross hole ending on a bore, in one layer: both go in one deletion.
TEST_P(SuppressionOnParts, CrossHoleAndBoreGoTogetherAsALayer) {
    const int body = Body(HoleFixture::CrossHoleOnBore, GetParam());
    ASSERT_NE(body, 0);
    CrossHoleModel x(body);
    ASSERT_NE(x.boreChain, nullptr);
    x.m.Layer({x.crossChain, x.boreChain});
    const std::vector<int> before = BodyFaces(body);
    QVHoleSuppressor suppressor(body, HoleSuppressionOptions());
    AQVList<QVHoleLayer*> layers(x.m.layers);
    suppressor.SuppressLayers(layers);
    EXPECT_EQ(x.crossChain->IsSuppressed(), 1);
    EXPECT_EQ(x.boreChain->IsSuppressed(), 1);
    EXPECT_EQ(BodyIsValid(body), 1);
    ExpectSurvivorsKeepTags(body, before, {x.boreFace, x.crossFace});
}

// Chain by chain, the chain that ends on the bore must go first: the bore alone is refused while
// the cross hole is there. Where the kernel cannot heal a deletion the body stays as it was and the
// chain stays unsuppressed.
TEST_P(SuppressionOnParts, CrossHoleAndBoreGoChainByChainInDependencyOrder) {
    const int body = Body(HoleFixture::CrossHoleOnBore, GetParam());
    ASSERT_NE(body, 0);
    CrossHoleModel x(body);
    ASSERT_NE(x.boreChain, nullptr);
    const std::vector<int> before = BodyFaces(body);
    const int validBefore = BodyIsValid(body);
    QVHoleSuppressor suppressor(body, HoleSuppressionOptions());
    EXPECT_EQ(suppressor.SuppressChain(x.boreChain, 1), 0);
    EXPECT_EQ(BodyFaces(body), before);
    AQVList<QVHoleChain*> chains;
    chains.Add(x.boreChain);
    chains.Add(x.crossChain);
    SuppressEvents events;
    EXPECT_EQ(suppressor.SuppressChains(chains), 1);
    EXPECT_EQ(BodyIsValid(body), validBefore);
    ExpectMarksMatchTheBody(body, x.crossChain, x.crossFace);
    ExpectMarksMatchTheBody(body, x.boreChain, x.boreFace);
    std::vector<int> gone;
    if (x.crossChain->IsSuppressed()) gone.push_back(x.crossFace);
    if (x.boreChain->IsSuppressed()) gone.push_back(x.boreFace);
    ExpectSurvivorsKeepTags(body, before, gone);
    EXPECT_EQ(x.boreChain->IsSuppressed() && !x.crossChain->IsSuppressed(), false);
    // On both copies the kernel heals both deletions.
    EXPECT_EQ(validBefore, 1);
    EXPECT_EQ(chains.GetCount(), 0);
    EXPECT_EQ(x.boreChain->IsSuppressed(), 1);
    EXPECT_EQ(g_suppressEvents, (std::vector<int>{8, 6, 6}));
}

// A layer that cannot go as a whole (one of its chains may not be suppressed) is taken chain by
// chain: the chain that ends on the bore goes in the first scan, the bore in the next.
TEST(HoleSuppressor, LayerThatCannotGoWholeGoesChainByChain) {
    const int body = Body(HoleFixture::CrossHoleOnBore, false);
    ASSERT_NE(body, 0);
    CrossHoleModel x(body);
    ASSERT_NE(x.boreChain, nullptr);
    QVHoleChain* kept = x.m.BareChain(QVPosition(), QVPosition(0, 0, 1 * kMm), 3);
    kept->SetSuppressible(0);
    x.m.Layer({x.boreChain, x.crossChain, kept});
    const std::vector<int> before = BodyFaces(body);
    SuppressEvents events;
    QVHoleSuppressor suppressor(body, HoleSuppressionOptions());
    AQVList<QVHoleLayer*> layers(x.m.layers);
    EXPECT_EQ(suppressor.SuppressLayers(layers), 1);
    EXPECT_EQ(x.crossChain->IsSuppressed(), 1);
    EXPECT_EQ(x.boreChain->IsSuppressed(), 1);
    EXPECT_EQ(kept->IsSuppressed(), 0);
    EXPECT_EQ(BodyIsValid(body), 1);
    ExpectSurvivorsKeepTags(body, before, {x.boreFace, x.crossFace});
    EXPECT_EQ(g_suppressEvents, (std::vector<int>{9, 6, 6, 4}));
}

// The blind hole under the overhang goes with its bottom; the overhang stays.
TEST_P(SuppressionOnParts, BlindHoleUnderOverhangGoes) {
    const int body = Body(HoleFixture::HoleUnderOverhang, GetParam());
    ASSERT_NE(body, 0);
    const QVPosition mouth(-8 * kMm, 0, 6 * kMm);
    const std::vector<int> wall = FacesAtRadius(body, mouth, kDown, 3 * kMm);
    ASSERT_EQ(wall.size(), 1u);
    HandModel m;
    QVHoleFeature* hole = m.Hole({wall[0], 1, 2, 1, 0}, mouth, kDown);
    ASSERT_EQ(hole->GetEnd1BottomFaces().GetCount(), 1);
    QVHoleChain* chain = m.Chain({hole}, 1);
    m.Layer({chain});
    const std::vector<int> before = BodyFaces(body);
    QVHoleSuppressor suppressor(body, HoleSuppressionOptions());
    AQVList<QVHoleLayer*> layers(m.layers);
    suppressor.SuppressLayers(layers);
    EXPECT_EQ(chain->IsSuppressed(), 1);
    EXPECT_EQ(BodyIsValid(body), 1);
    ExpectSurvivorsKeepTags(body, before, {wall[0], hole->GetEnd1BottomFaces()[0]});
}

// The body's volume as the kernel measures it (-1 when it cannot).
double BodyVolume(int body) {
    PK_TOPOL_eval_mass_props_o_t o;
    PK_TOPOL_eval_mass_props_o_init(&o);
    double amount = 0, mass = 0, periphery = 0, inertia[9] = {};
    PK_VECTOR_t centre{};
    if (PK_TOPOL_eval_mass_props(1, &body, 0.999, &o, &amount, &mass, &centre, inertia, &periphery) != PK_ERROR_no_errors)
        return -1.0;
    return amount;
}

// A half hole cut into the side of the block: no face that stays rims its opening, so the kernel's
// healing (OCCT's) closes it. When that healing is cut off by a spent operation budget, every attempt
// (the whole body, the layer, the chain) fails, the suppressor goes on and leaves the body as it
// was: the same faces, sound, the same volume, the chain not suppressed. With the budget ample the
// same chain goes.
TEST_P(SuppressionOnParts, HealingCutOffByTheBudgetLeavesTheBodyAsItWas) {
    const int body = Body(HoleFixture::HalfHoleAtEdge, GetParam());
    ASSERT_NE(body, 0);
    const QVPosition axis(20 * kMm, 0, 0);
    const std::vector<int> wall = FacesAtRadius(body, axis, kDown, 4 * kMm);
    ASSERT_EQ(wall.size(), 1u);
    const std::vector<int> before = BodyFaces(body);
    const double volume = BodyVolume(body);
    ASSERT_GT(volume, 0.0);
    {
        HandModel m;
        QVHoleChain* chain = m.Chain({m.Hole({wall[0], 2, 2}, axis, kDown)}, 3);
        m.Layer({chain});
        const long fired = kivu::pk::ops::OperationBudgetsFired();
        kivu::pk::ops::SetOperationBudgetLog([](const std::string&) {});
        {
            kivu::pk::ops::ScopedOperationBudget spent(1e-9);
            QVHoleSuppressor suppressor(body, HoleSuppressionOptions());
            AQVList<QVHoleLayer*> layers(m.layers);
            EXPECT_EQ(suppressor.SuppressLayers(layers), 1);
        }
        kivu::pk::ops::SetOperationBudgetLog({});
        EXPECT_GT(kivu::pk::ops::OperationBudgetsFired(), fired);
        EXPECT_EQ(chain->IsSuppressed(), 0);
        EXPECT_EQ(BodyFaces(body), before);
        EXPECT_EQ(BodyIsValid(body), 1);
        EXPECT_NEAR(BodyVolume(body), volume, 1e-9 * volume);
    }
    HandModel m;
    QVHoleChain* chain = m.Chain({m.Hole({wall[0], 2, 2}, axis, kDown)}, 3);
    m.Layer({chain});
    QVHoleSuppressor suppressor(body, HoleSuppressionOptions());
    AQVList<QVHoleLayer*> layers(m.layers);
    EXPECT_EQ(suppressor.SuppressLayers(layers), 1);
    EXPECT_EQ(chain->IsSuppressed(), 1);
    EXPECT_EQ(BodyIsValid(body), 1);
    EXPECT_GT(BodyVolume(body), volume);
    EXPECT_LT(BodyFaces(body).size(), before.size());
}

// A deletion the kernel refused is not asked of it again while the body is as it was: with one layer
// of one chain the whole-body and the layer attempts ask for the same faces, so the healing runs (and
// is cut off by the budget) once a suppression run; a later run asks again.
TEST_P(SuppressionOnParts, ARefusedDeletionIsNotAskedAgainOfTheSameBody) {
    const int body = Body(HoleFixture::HalfHoleAtEdge, GetParam());
    ASSERT_NE(body, 0);
    const QVPosition axis(20 * kMm, 0, 0);
    const std::vector<int> wall = FacesAtRadius(body, axis, kDown, 4 * kMm);
    ASSERT_EQ(wall.size(), 1u);
    const std::vector<int> before = BodyFaces(body);
    kivu::pk::ops::SetOperationBudgetLog([](const std::string&) {});
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        HandModel m;
        QVHoleChain* chain = m.Chain({m.Hole({wall[0], 2, 2}, axis, kDown)}, 3);
        m.Layer({chain});
        const long fired = kivu::pk::ops::OperationBudgetsFired();
        kivu::pk::ops::ScopedOperationBudget spent(1e-9);
        QVHoleSuppressor suppressor(body, HoleSuppressionOptions());
        AQVList<QVHoleLayer*> layers(m.layers);
        EXPECT_EQ(suppressor.SuppressLayers(layers), 1);
        EXPECT_EQ(kivu::pk::ops::OperationBudgetsFired() - fired, 1);
        EXPECT_EQ(chain->IsSuppressed(), 0);
        EXPECT_EQ(BodyFaces(body), before);
    }
    kivu::pk::ops::SetOperationBudgetLog({});
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndNurbs, SuppressionOnParts, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Nurbs" : "Analytic"; });

// A deletion that leaves the rest of the body in more face groups than it had is refused and the
// body is untouched; with the void region allowed the group test is skipped.
TEST(HoleSuppressor, RefusesDeletionsThatSplitTheRemainingFaces) {
    const int body = Body(HoleFixture::ThroughHole, false);
    ASSERT_NE(body, 0);
    const std::vector<int> before = BodyFaces(body);
    // Every face but the top and bottom: what remains is two faces that share no edge.
    const std::vector<int> top = FacesAtHeight(body, QVPosition(), kUp, 20 * kMm);
    const std::vector<int> bottom = FacesAtHeight(body, QVPosition(), kUp, 0.0);
    ASSERT_EQ(top.size(), 1u);
    ASSERT_EQ(bottom.size(), 1u);
    AQVList<int> faces;
    for (int f : before)
        if (f != top[0] && f != bottom[0]) faces.Add(f);
    QVHoleSuppressor suppressor(body, HoleSuppressionOptions());
    AQVList<int> copy(faces);
    EXPECT_EQ(suppressor.DeleteHoleFaces(copy, 1), 0);
    EXPECT_EQ(BodyFaces(body), before);
    // The side ring and the hole wall touch only through the top and bottom.
    EXPECT_EQ(CountConnectedFaceGroups(faces), 2);
    AQVList<int> pair;
    pair.Add(top[0]);
    pair.Add(bottom[0]);
    EXPECT_EQ(CountConnectedFaceGroups(pair), 2);
    EXPECT_EQ(CountConnectedFaceGroups(AQVList<int>()), 0);
}

// Faces meet across inner loops as well as outer ones: the top of a plate reaches the wall of a
// blind hole only through the hole's ring in it, so with the top listed first the wall and the
// floor beyond it must still join its group.
TEST_P(SuppressionOnParts, FaceGroupsJoinAcrossInnerLoops) {
    const int body = Body(HoleFixture::BlindFlat, GetParam());
    ASSERT_NE(body, 0);
    const std::vector<int> top = FacesAtHeight(body, QVPosition(), kUp, 20 * kMm);
    const std::vector<int> floor = FacesAtHeight(body, QVPosition(), kUp, 8 * kMm);
    const std::vector<int> wall = FacesAtRadius(body, QVPosition(), kUp, 4 * kMm);
    ASSERT_EQ(top.size(), 1u);
    ASSERT_EQ(floor.size(), 1u);
    ASSERT_EQ(wall.size(), 1u);
    const struct {
        std::vector<int> faces;
        int groups;
    } cases[] = {
        {{top[0], wall[0]}, 1},
        {{top[0], floor[0], wall[0]}, 1},
        {{top[0], floor[0]}, 2},
        {BodyFaces(body), 1},
    };
    for (const auto& c : cases) {
        AQVList<int> faces;
        for (int f : c.faces) faces.Add(f);
        EXPECT_EQ(CountConnectedFaceGroups(faces), c.groups) << faces.GetCount() << " faces";
    }
}

// Faces that no longer belong to the body are passed over; a list left empty counts as done.
TEST(HoleSuppressor, FacesAlreadyGoneCountAsDeleted) {
    const int body = Body(HoleFixture::ThroughHole, false);
    ASSERT_NE(body, 0);
    const std::vector<int> before = BodyFaces(body);
    QVHoleSuppressor suppressor(body, HoleSuppressionOptions());
    AQVList<int> gone;
    gone.Add(987654321);
    EXPECT_EQ(suppressor.DeleteHoleFaces(gone, 1), 1);
    EXPECT_EQ(gone.GetCount(), 0);
    AQVList<int> empty;
    EXPECT_EQ(suppressor.DeleteHoleFaces(empty, 1), 0);
    EXPECT_EQ(BodyFaces(body), before);
}

// With the default options protrusion layers leave the list and the body keeps them.
TEST(HoleSuppressor, ProtrusionLayersAreLeftAloneByDefault) {
    const int body = Body(HoleFixture::CylindricalBoss, false);
    ASSERT_NE(body, 0);
    const QVPosition o(0, 0, 20 * kMm);
    const std::vector<int> wall = FacesAtRadius(body, o, kUp, 5 * kMm);
    ASSERT_EQ(wall.size(), 1u);
    HandModel m;
    QVHoleChain* boss = m.Chain({m.Hole({wall[0], 1, 2}, o, kUp)}, 1, 2);
    m.Layer({boss});
    const std::vector<int> before = BodyFaces(body);
    QVHoleSuppressor suppressor(body, HoleSuppressionOptions());
    AQVList<QVHoleLayer*> layers(m.layers);
    EXPECT_EQ(suppressor.SuppressLayers(layers), 1);
    EXPECT_EQ(layers.GetCount(), 0);
    EXPECT_EQ(boss->IsSuppressed(), 0);
    EXPECT_EQ(BodyFaces(body), before);
}

// A lone through chain whose exit rim is a concave edge is never suppressed.
TEST(HoleSuppressor, ThroughChainOpeningThroughAConcaveEdgeStays) {
    const int body = Body(HoleFixture::HoleUnderOverhang, false);
    ASSERT_NE(body, 0);
    const QVPosition mouth(-8 * kMm, 0, 6 * kMm);
    const std::vector<int> wall = FacesAtRadius(body, mouth, kDown, 3 * kMm);
    ASSERT_EQ(wall.size(), 1u);
    // A concave co-edge of the recess stands in for an exit into a pocket corner.
    int concave = 0;
    for (int face : BodyFaces(body)) {
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(face), &coedges);
        for (int i = 0; i < coedges.num_entry() && !concave; ++i)
            if (QVCoEdge(coedges[i]).GetConvexity() == 1) concave = coedges[i];
    }
    ASSERT_NE(concave, 0);
    HandModel m;
    QVHoleFeature* hole = m.Hole({wall[0], 2, 2}, mouth, kDown);
    AQVList<int> rim;
    rim.Add(concave);
    hole->SetEnd1CoEdges(rim);
    QVHoleChain* chain = m.Chain({hole}, 3);
    m.Layer({chain});
    const std::vector<int> before = BodyFaces(body);
    QVHoleSuppressor suppressor(body, HoleSuppressionOptions());
    AQVList<QVHoleLayer*> layers(m.layers);
    suppressor.SuppressLayers(layers);
    EXPECT_EQ(chain->IsSuppressible(), 0);
    EXPECT_EQ(chain->IsSuppressed(), 0);
    EXPECT_EQ(BodyFaces(body), before);
}

// A layer is taken when no outside edge comes in at a vertex of its face region's boundary: a
// round hole in a plate is, a half hole cut into the side of the block (whose rim meets the
// block's top and bottom edges) is not.
TEST(HoleSuppressor, LayersWithSimpleBoundaries) {
    const int plate = Body(HoleFixture::ThroughHole, false);
    const int edge = Body(HoleFixture::HalfHoleAtEdge, false);
    ASSERT_NE(plate, 0);
    ASSERT_NE(edge, 0);
    const std::vector<int> round = FacesAtRadius(plate, QVPosition(), kDown, 4 * kMm);
    const std::vector<int> half = FacesAtRadius(edge, QVPosition(20 * kMm, 0, 0), kDown, 4 * kMm);
    ASSERT_EQ(round.size(), 1u);
    ASSERT_EQ(half.size(), 1u);
    HandModel m;
    QVHoleLayer* simple = m.Layer({m.Chain({m.Hole({round[0], 2, 2}, QVPosition(), kDown)}, 3)});
    QVHoleLayer* cut = m.Layer({m.Chain({m.Hole({half[0], 2, 2}, QVPosition(20 * kMm, 0, 0), kDown)}, 3)});
    AQVList<QVHoleLayer*> layers(m.layers), out;
    layers.Add(nullptr);
    QVHoleSuppressor suppressor;
    EXPECT_EQ(suppressor.SelectLayersWithSimpleBoundaries(layers, out), 3);
    ASSERT_EQ(out.GetCount(), 1);
    EXPECT_EQ(out[0], simple);
    EXPECT_NE(out[0], cut);
}

// Holes with more than 50 faces at one end are kept out of every deletion.
TEST(HoleSuppressor, HolesWithManyEndFacesAreExcluded) {
    struct Case {
        int end1Faces, end2Faces;
        bool excluded;
    };
    for (const Case& c : {Case{50, 50, false}, Case{51, 0, true}, Case{0, 51, true}}) {
        HandModel m;
        auto* hole = new QVHoleFeature();
        m.holes.Add(hole);
        hole->SetHoleParam(new QVHoleConeParam(hole));
        AQVList<int> own, e1, e2;
        own.Add(7);
        for (int i = 0; i < c.end1Faces; ++i) e1.Add(100 + i);
        for (int i = 0; i < c.end2Faces; ++i) e2.Add(200 + i);
        hole->SetFaces(own);
        hole->SetEnd1Faces(e1);
        hole->SetEnd2Faces(e2);
        auto* chain = new QVHoleChain();
        m.chains.Add(chain);
        AQVList<QVHoleFeature*> holes;
        holes.Add(hole);
        chain->SetHoles(holes);
        QVHoleSuppressor suppressor;
        AQVList<int> excluded;
        suppressor.ExcludedFaces(chain, excluded);
        EXPECT_EQ(excluded.Find(7), c.excluded ? 1 : 0) << c.end1Faces << " / " << c.end2Faces;
    }
}

// The layer faces: a chain that may not be suppressed spoils the layer, suppressed chains add nothing.
TEST(HoleSuppressor, LayerFacesSkipSuppressedChainsAndFailOnUnsuppressible) {
    HandModel m;
    auto makeChain = [&](int face) {
        auto* hole = new QVHoleFeature();
        m.holes.Add(hole);
        AQVList<int> own;
        own.Add(face);
        hole->SetFaces(own);
        auto* chain = new QVHoleChain();
        m.chains.Add(chain);
        AQVList<QVHoleFeature*> holes;
        holes.Add(hole);
        chain->SetHoles(holes);
        return chain;
    };
    QVHoleChain* a = makeChain(11);
    QVHoleChain* b = makeChain(12);
    QVHoleChain* c = makeChain(13);
    b->SetSuppressed(1);
    AQVList<QVHoleChain*> layer;
    layer.Add(a);
    layer.Add(b);
    layer.Add(c);
    AQVList<int> faces;
    EXPECT_EQ(CollectLayerSuppressionFaces(layer, faces, 1), 1);
    EXPECT_EQ(faces.GetCount(), 2);
    EXPECT_EQ(faces.Find(12), 0);
    c->SetSuppressible(0);
    EXPECT_EQ(CollectLayerSuppressionFaces(layer, faces, 1), 0);
    EXPECT_EQ(faces.GetCount(), 0);
}

}  // namespace

namespace {

// Chains tried in turn: a chain that fails is tried again only after another went, and never more
// than kChainAttempts times, however many passes the others take; one that goes leaves the list.
TEST(HoleSuppressor, ChainsThatFailAreTriedABoundedNumberOfTimes) {
    // Five chains that go one a pass (each waits for the one after it in the list), and one whose
    // suppression always fails.
    HandModel m;
    std::vector<QVHoleChain*> ordered;
    for (int i = 0; i < 5; ++i) ordered.push_back(m.BareChain(QVPosition(i * kMm, 0, 0), QVPosition(i * kMm, 0, kMm), 3));
    QVHoleChain* stuck = m.BareChain(QVPosition(0, 9 * kMm, 0), QVPosition(0, 9 * kMm, kMm), 3);
    struct Case {
        const char* name;
        bool stop_after_first;
        int went;
    } cases[] = {{"every pass", false, 5}, {"a listener that stops each pass", true, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AQVList<QVHoleChain*> pending;
        pending.Add(stuck);
        for (QVHoleChain* chain : ordered) pending.Add(chain);
        std::vector<QVHoleChain*> gone;
        std::map<QVHoleChain*, int> tries;
        const auto attempt = [&](QVHoleChain* chain) {
            ++tries[chain];
            if (chain == stuck) return 0;
            const size_t i = static_cast<size_t>(std::find(ordered.begin(), ordered.end(), chain) - ordered.begin());
            const bool next_gone = i + 1 == ordered.size() ||
                                   std::find(gone.begin(), gone.end(), ordered[i + 1]) != gone.end();
            if (!next_gone) return -1;
            gone.push_back(chain);
            return 1;
        };
        const auto went = [&](QVHoleChain*) { return c.stop_after_first ? 0 : 1; };
        EXPECT_EQ(SuppressChainsInTurn(pending, attempt, went), c.went);
        EXPECT_EQ(gone.size(), 5u);
        ASSERT_EQ(pending.GetCount(), 1);
        EXPECT_EQ(pending[0], stuck);
        EXPECT_EQ(tries[stuck], kChainAttempts);
        // Without the bound the failing chain would be tried once a pass, five times.
        EXPECT_EQ(tries[ordered[0]], 5);
    }
}

}  // namespace
