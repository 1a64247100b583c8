// The break chain on a through drill under a counterbore extracted as one chain (analytic and
// B-surface copies): the chain's solid is cut at the counterbore floor into the counterbore and
// the drill, each piece an AFF of its own with its solid faces mapped, and the chain record is
// consumed; a record that is no chain, or whose solid is missing, stays whole.
#include <gtest/gtest.h>

#include <cmath>

#include "../../MIL/para/MDL/MilFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "SolidFixtures.h"
#include "containers/AQVLinList.h"
#include "ffeature/control/AqvAff.h"
#include "ffeature/topology/AqvGlobals.h"
#include "kerdepen/SOLID/FeatureSolid.h"

namespace solidtest {
namespace {

bool Close(double a, double b) { return std::fabs(a - b) < 1e-4; }

// The one face of the body whose box the picker takes, 0 when there is not exactly one.
int OneFace(int body, const std::function<bool(double, double, double, double, double, double)>& pick) {
    const std::vector<int> faces = FacesWhere(body, pick);
    return faces.size() == 1 ? faces.front() : 0;
}

int AtZ(int body, double z, double halfWidth) {
    return OneFace(body, [=](double x0, double, double z0, double x1, double, double z1) {
        return Close(z0, z) && Close(z1, z) && Close(x1 - x0, 2 * halfWidth);
    });
}

int Wall(int body, double radius) {
    return OneFace(body, [=](double x0, double, double z0, double x1, double, double z1) {
        return Close(x1 - x0, 2 * radius) && !Close(z0, z1);
    });
}

void FreeList(AQV_Lin_List& list) {
    for (int i = 0; i < list.num_entry(); ++i) {
        auto* aff = static_cast<AQV_AFF*>(list[i]);
        aff->FreeContents();
        delete aff;
    }
    list.clear();
}

class BreakChain : public ::testing::TestWithParam<bool> {};

TEST_P(BreakChain, CutsAChainOfTwoFeaturesAtItsJunction) {
    const bool bsurface = GetParam();
    const FeaturePart part = MakeCounterboredHole(bsurface);
    ASSERT_NE(part.body, 0);
    ASSERT_NE(part.base, 0);
    aqv_globals globals;
    // The part's faces with the chain solid's faces they correspond to.
    const int top = AtZ(part.body, 20, 20), bottom = AtZ(part.body, 0, 20);
    const int bore = Wall(part.body, 6), drill = Wall(part.body, 3), floor = AtZ(part.body, 14, 6);
    const int sTop = AtZ(part.base, 20, 6), sBottom = AtZ(part.base, 0, 3);
    const int sBore = Wall(part.base, 6), sDrill = Wall(part.base, 3), sFloor = AtZ(part.base, 14, 6);
    for (int f : {top, bottom, bore, drill, floor, sTop, sBottom, sBore, sDrill, sFloor}) ASSERT_NE(f, 0);

    auto* chain = new AQV_AFF;
    chain->Init(globals.aqv_get_fea_id());
    chain->SetKind(1);
    chain->SetCategory(0);
    chain->SetChainValue(1);
    chain->AddFirstFace(top, sTop, 1);
    chain->AddFirstFace(bore, sBore, 0);
    chain->AddFirstFace(floor, sFloor, 0);
    chain->AddFirstFace(drill, sDrill, 0);
    chain->AddSecondFace(bottom, sBottom, 5);
    chain->AddBlendFace(floor, sFloor, 0);
    chain->solid = part.base;
    const int chainId = chain->id;
    ASSERT_EQ(IsBreakChainCandidate(chain), 1);

    AQV_Lin_List pieces;
    ASSERT_EQ(BreakAffChain(chain, &pieces), 1);
    ASSERT_EQ(pieces.num_entry(), 2);
    auto* bore_piece = static_cast<AQV_AFF*>(pieces[0]);
    auto* drill_piece = static_cast<AQV_AFF*>(pieces[1]);
    const double tolerance = bsurface ? 1e-6 : 1e-9;
    const double boreVolume = M_PI * 36.0 * 6.0, drillVolume = M_PI * 9.0 * 14.0;
    // The counterbore keeps the chain's id; the drill gets a fresh one; both name the chain.
    EXPECT_EQ(bore_piece->id, chainId);
    EXPECT_GT(drill_piece->id, chainId);
    EXPECT_EQ(bore_piece->category, 0);
    EXPECT_EQ(drill_piece->category, 2);
    for (AQV_AFF* piece : {bore_piece, drill_piece}) {
        EXPECT_EQ(piece->chainId, chainId);
        EXPECT_EQ(piece->solidMethod, FSC_BREAK_CHAIN_METHOD);
        ASSERT_NE(piece->solid, 0);
        EXPECT_TRUE(IsValid(piece->solid));
    }
    EXPECT_NEAR(VolumeOf(bore_piece->solid), boreVolume, tolerance * boreVolume);
    EXPECT_NEAR(VolumeOf(drill_piece->solid), drillVolume, tolerance * drillVolume);
    // Each piece's wall entry names a face of its own solid.
    const std::set<int> boreFaces = FaceSet(bore_piece->solid), drillFaces = FaceSet(drill_piece->solid);
    for (AQV_AFF_FACE* e = bore_piece->firstFaces; e; e = e->next)
        if (e->face == bore) {
            EXPECT_TRUE(boreFaces.count(e->otherFace));
        }
    for (AQV_AFF_FACE* e = drill_piece->firstFaces; e; e = e->next)
        if (e->face == drill) {
            EXPECT_TRUE(drillFaces.count(e->otherFace));
        }
    FreeList(pieces);
    QVBody(part.body).DeleteBody();
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, BreakChain, ::testing::Values(false, true));

TEST(BreakChainRefusal, KeepsTheRecordWhole) {
    aqv_globals globals;
    AQV_AFF plain;
    plain.Init(1);
    EXPECT_EQ(IsBreakChainCandidate(&plain), 0);
    EXPECT_EQ(IsBreakChainCandidate(nullptr), 0);
    // A chain without its solid cannot be cut.
    plain.SetChainValue(1);
    AQV_Lin_List out;
    EXPECT_EQ(BreakAffChain(&plain, &out), 0);
    EXPECT_EQ(out.num_entry(), 0);
    EXPECT_EQ(BreakAffChain(nullptr, &out), 0);
    plain.FreeContents();
}

}  // namespace
}  // namespace solidtest
