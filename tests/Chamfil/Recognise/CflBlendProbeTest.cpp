#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BlendFixtures.h"
#include "CflFixtures.h"
#include "Chamfil/Recognise/CflBlendProbe.h"
#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "MilFixtures.h"
#include "featuremodel/CflRecords.h"
#include "pk/api/pk.h"
#include "pk/api/pk_boolean.h"

namespace {

constexpr double kProbeTestPi = 3.14159265358979323846;

TEST(BlendProbeDepths, FilletAndChamferDepthsOfTheCornerTheyReplaced) {
    struct Case {
        const char* what;
        CflGeom* geom;
        int type;
        double depth;
    } cases[] = {
        {"quarter fillet of radius 2", new CflConstEdgeFillet(2.0, kProbeTestPi / 2), 1,
         2.0 * (std::sqrt(2.0) - 1.0)},
        {"fillet turning a half circle", new CflConstEdgeFillet(2.0, kProbeTestPi), 1, 0.0},
        {"45-degree chamfer of width 2", new CflEdgeChamfer(kProbeTestPi / 4, kProbeTestPi / 4, 2.0), 2, 1.0},
    };
    for (const Case& c : cases) {
        CflFeature blend(c.type, 1, new CflFeatureData, c.geom);
        const CflBlendProbe probe(&blend);
        const double depth = c.type == 1 ? probe.GetFilletDepth(0) : probe.GetChamferDepth();
        EXPECT_NEAR(depth, c.depth, 1e-6) << c.what;
    }
    // A vertex chamfer has no sense of bend, so nothing counts as foreign on it.
    CflFeature vertex(2, 2, new CflFeatureData, new CflVertexChamfer);
    EXPECT_EQ(CflBlendProbe(&vertex).HasForeignEdge(), 0);
    // Without data record nothing is blocked.
    CflFeature bare(1, 1, nullptr, new CflConstEdgeFillet(1.0, 1.0));
    EXPECT_EQ(CflBlendProbe(&bare).HasBlockedBoundary(), 0);
    EXPECT_EQ(CflBlendProbe(&bare).HasForeignEdge(), 0);
}

// The filleted block (corner (10, 10), radius 2, y from 0 to 4) with a small block standing on the
// middle of the fillet, 0.3 proud of it: the fillet face gets a hole with concave edges.
int AddBlockOnFillet(int body) {
    const double n[3] = {1.0 / std::sqrt(2.0), 0.0, 1.0 / std::sqrt(2.0)};
    PK_AXIS2_sf_t frame{};
    for (int i = 0; i < 3; ++i) {
        frame.location.coord[i] = (i == 1 ? 2.0 : 8.0) + 1.8 * n[i];
        frame.axis.coord[i] = n[i];
        frame.ref_direction.coord[i] = i == 1 ? 1.0 : 0.0;
    }
    PK_BODY_t tool = 0;
    if (PK_BODY_create_solid_block(1.0, 0.6, 0.5, &frame, &tool) != PK_ERROR_no_errors)
        return 0;
    PK_BODY_boolean_o_t options;
    PK_BODY_boolean_o_m(options);
    PK_boolean_r_t result{};
    if (PK_BODY_boolean_2(body, 1, &tool, &options, nullptr, &result) != PK_ERROR_no_errors)
        return 0;
    const int united = result.n_bodies == 1 ? result.bodies[0] : 0;
    PK_boolean_r_f(&result);
    return united;
}

class BlendProbe : public ::testing::Test {
protected:
    void SetUp() override { miltest::StartKernel(); }
    void TearDown() override {
        chains.DeleteAll();
        blends.DeleteAll();
    }
    // The fillet of radius 2 that a run on all the body's faces finds, or null. (A whole-body run
    // leaves out faces with concave holes.)
    CflFeature* Fillet(int body) {
        blends.DeleteAll();
        const CflRecognitionFlag givenFacesOnly = 0;
        EXPECT_EQ(aqv_cfl_recognize_fillets(cfltest::FaceList(miltest::FacesOf(body)), blends, nullptr,
                                            &givenFacesOnly)
                      .GetCode(),
                  0);
        for (int i = 0; i < blends.GetCount(); ++i) {
            const CflGeom* g = blends[i]->GetGeom();
            if (g && g->GetKind() == 1 &&
                std::fabs(static_cast<const CflConstEdgeFillet*>(g)->GetRadius() - 2.0) < 1e-6)
                return blends[i];
        }
        return nullptr;
    }
    AQVList<CflFeature*> blends;
    AQVList<CflChain*> chains;
};

TEST_F(BlendProbe, ABlockStandingOnAFilletObstructsIt) {
    for (const bool nurbs : {false, true}) {
        const miltest::Prism plain = miltest::MakeFilletedBlock();
        int body = plain.body;
        if (nurbs)
            body = blendfixtures::NurbsCopyOf(body);
        ASSERT_NE(body, 0) << nurbs;
        // Alone, the fillet's other boundary edges bend its own way: nothing stands in its way.
        CflFeature* fillet = Fillet(body);
        ASSERT_NE(fillet, nullptr) << nurbs;
        EXPECT_EQ(CflBlendProbe(fillet).HasBlockedBoundary(), 0) << nurbs;
        EXPECT_EQ(CflBlendProbe(fillet).HasForeignEdge(), 0) << nurbs;
        ASSERT_EQ(aqv_cfl_build_chains(blends, chains, nullptr).GetCode(), 0);
        ASSERT_EQ(chains.GetCount(), 1);
        EXPECT_EQ(chains[0]->HasForeignEdge(), 0) << nurbs;
        EXPECT_EQ(chains[0]->IsSuppressible(), 1) << nurbs;
        chains.DeleteAll();

        ASSERT_NE(AddBlockOnFillet(body), 0) << nurbs;
        fillet = Fillet(body);
        ASSERT_NE(fillet, nullptr) << nurbs;
        EXPECT_EQ(CflBlendProbe(fillet).HasBlockedBoundary(), 1) << nurbs;
        EXPECT_EQ(CflBlendProbe(fillet).HasForeignEdge(), 1) << nurbs;
        ASSERT_EQ(aqv_cfl_build_chains(blends, chains, nullptr).GetCode(), 0);
        const CflChain* chain = fillet->GetLeafChain() ? fillet->GetLeafChain()->GetRoot() : nullptr;
        ASSERT_NE(chain, nullptr) << nurbs;
        EXPECT_EQ(chain->HasForeignEdge(), 1) << nurbs;
        EXPECT_EQ(chain->IsSuppressible(), 0) << nurbs;
        chains.DeleteAll();
        blends.DeleteAll();
    }
}

// A round turned a whole revolution (round a cylinder's top circle, round a hole's mouth) is a torus
// band whose two rims each wind once round the torus: neither is the band's outer loop, and neither
// is a hole in it. Nothing blocks the round, and its chain may be suppressed.
TEST_F(BlendProbe, TheWindingRimsOfARingRoundAreNoHolesThatBlockIt) {
    using blendfixtures::BlendFixture;
    for (const BlendFixture fixture : {BlendFixture::RingFillet, BlendFixture::RoundedHole})
        for (const bool nurbs : {false, true}) {
            const std::string what = std::string(blendfixtures::BlendFixtureName(fixture)) + (nurbs ? " nurbs" : "");
            const int body = blendfixtures::MakeBlendFixture(fixture, {nurbs});
            ASSERT_NE(body, 0) << what;
            blends.DeleteAll();
            const CflRecognitionFlag givenFacesOnly = 0;
            ASSERT_EQ(aqv_cfl_recognize_fillets(cfltest::FaceList(miltest::FacesOf(body)), blends, nullptr,
                                                &givenFacesOnly)
                          .GetCode(),
                      0)
                << what;
            ASSERT_EQ(blends.GetCount(), 1) << what;
            int loops = 0, holes = 0;
            const QVFace band(cfltest::BlendFaceOf(blends[0]));
            for (MILLoop l = band.GetFirstLoop(); !l.IsNull(); l = l.GetNext()) {
                ++loops;
                holes += l.IsHole().GetValue();
            }
            EXPECT_EQ(loops, 2) << what;
            EXPECT_EQ(holes, 0) << what;
            EXPECT_EQ(CflBlendProbe(blends[0]).HasBlockedBoundary(), 0) << what;
            EXPECT_EQ(blends[0]->GetData()->IsFlagA(), 0) << what;
            ASSERT_EQ(aqv_cfl_build_chains(blends, chains, nullptr).GetCode(), 0) << what;
            ASSERT_EQ(chains.GetCount(), 1) << what;
            EXPECT_EQ(chains[0]->IsSuppressible(), 1) << what;
            chains.DeleteAll();
            blends.DeleteAll();
        }
}

} // namespace
