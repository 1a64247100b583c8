// The probes of the rim extent: the faces standing on a reprocessed floor across a wall's probe
// stop the wall, at their distance along the probe.
#include <cmath>

#include "BlindTestSupport.h"
#include "MIL/para/MDL/QVLoop.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace blindtest {
namespace {

class RimProbesTest : public BlindTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        BlindTest::SetUp();
        ResetMcPocketPipelineState();
        aqv_mcpocket_initialize();
    }
    void TearDown() override {
        aqv_mcpocket_terminate(m_body);
        ResetMcPocketPipelineState();
        BlindTest::TearDown();
    }
    int m_body = 0;
};

// The coedge of the face's outer loop whose middle is nearest the position.
int CoEdgeNear(int face, const QVPosition& p) {
    QVTagList coedges;
    QVFace(face).GetOuterLoop().GetCoEdges(coedges);
    int best = 0;
    double nearest = 1e30;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVVector d = QVCoEdge(coedges[i]).GetMidPos() - p;
        if (std::sqrt(d % d) < nearest) {
            nearest = std::sqrt(d % d);
            best = coedges[i];
        }
    }
    return best;
}

McRimProbe Probe(const QVPosition& a, const QVPosition& b) {
    McRimProbe probe;
    probe.first = a;
    probe.second = b;
    return probe;
}

// The step with the rib on its floor: the wall x = 5 shows in front of the rib (y < 5), whose end
// face y = 5 stands on the floor across the wall's probe along +y. With the floor reprocessed and
// the chain running over wall and floor, the rib's end stops the wall at 5 from the probe's start;
// with no reprocessed face, or none of them in the chain, nothing blocks.
TEST_P(RimProbesTest, FaceStandingOnAReprocessedFloorBlocksTheWall) {
    const Part part = MakeRibOnStep(GetParam());
    m_body = part.body;
    const int floor = PlanarFace(part, kUp, QVPosition(15, 10, 8));
    const int wall = PlanarFace(part, QVVector(1, 0, 0), QVPosition(5, 2, 9));
    const int ribEnd = PlanarFace(part, QVVector(0, -1, 0), QVPosition(6, 5, 9));
    ASSERT_TRUE(floor && wall && ribEnd);
    const int wallTop = CoEdgeNear(wall, QVPosition(5, 2.5, 10));
    const int wallFoot = CoEdgeNear(floor, QVPosition(5, 2.5, 8));
    ASSERT_TRUE(wallTop && wallFoot);
    const AQVList<int> chain = Ints({wallTop, wallFoot});
    const QVPosition start(5, 0, 10);
    const QVPosition end(5, 20, 10);

    McBlindPocketRecognizer recognizer;
    double distance = 0.0;
    EXPECT_EQ(recognizer.FindBlockingDistance(start, end, chain, distance), 0);
    recognizer.m_reprocessedFaces = Ints({floor});
    ASSERT_EQ(recognizer.FindBlockingDistance(start, end, chain, distance), 1);
    EXPECT_NEAR(distance, 5.0, 1e-6);
    // A probe that ends before the rib does not meet it.
    EXPECT_EQ(recognizer.FindBlockingDistance(start, QVPosition(5, 4, 10), chain, distance), 0);
    // The floor is not a face of the chain: nothing is reprocessed there.
    EXPECT_EQ(recognizer.FindBlockingDistance(start, end, Ints({wallTop}), distance), 0);

    // The probe services on the same faces.
    const McRimProbe probe = Probe(start, end);
    EXPECT_EQ(FacesAgainstProbe(QVFace(ribEnd), probe), 1);
    EXPECT_EQ(FacesAgainstProbe(QVFace(ribEnd), Probe(end, start)), 0);
    EXPECT_EQ(FacesAgainstProbe(QVFace(wall), probe), 0); // parallel to the probe
    double d = 0.0;
    ASSERT_EQ(ProbeDistanceToFace(QVFace(ribEnd), probe, d), 1);
    EXPECT_NEAR(d, 5.0, 1e-6);
    EXPECT_EQ(Items(GetChainConvexCoEdges(QVFace(wall), chain)), (std::vector<int>{wallTop}));
    EXPECT_EQ(GetChainConvexCoEdges(QVFace(floor), chain).GetCount(), 0); // the wall's foot is concave
    EXPECT_FALSE(GetConvexNeighbourFaces(Ints({wall})).Find(ribEnd));
    EXPECT_TRUE(GetConvexNeighbourFaces(Ints({wall})).Find(PlanarFace(part, kUp, QVPosition(2, 10, 10))));
    McRimProbe a, b;
    EXPECT_EQ(MakeBoxProbes(Ints({wall, floor}), probe, a, b), 1); // 2 high against a diagonal of 25
    EXPECT_NEAR(a.Direction().z(), 1.0, 1e-9);
    EXPECT_EQ(MakeBoxProbes(Ints(part.faces), probe, a, b), 0); // the whole block is thin in no axis
}

TEST(RimProbes, ProbeCrossingAndTouching) {
    const McRimProbe probe = Probe(QVPosition(0, 0, 0), QVPosition(0, 10, 0));
    EXPECT_NEAR(probe.Length(), 10.0, 1e-12);
    EXPECT_EQ(probe.MeetsBox(QVBox(QVPosition(3, 4, 3), QVPosition(5, 6, 5))), 1);   // along y only
    EXPECT_EQ(probe.MeetsBox(QVBox(QVPosition(3, 11, 3), QVPosition(5, 12, 5))), 0); // beyond its end
    EXPECT_EQ(probe.MeetsBox(QVBox()), 0);
    EXPECT_EQ(CrossesProbe(QVCoEdge(), probe), 0);
    EXPECT_EQ(TouchesChainInProbe(QVCoEdge(), Ints({1}), probe), 0);
}

INSTANTIATE_TEST_SUITE_P(PlanesAndBSurfaces, RimProbesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurfaces" : "Planes"; });

} // namespace
} // namespace blindtest
