// The blocking distance of the rim extent: a face standing on a reprocessed floor across the
// measuring segment, within the chain's flat box, stops the chain's walls at its distance.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include <cmath>

#include "BlindTestSupport.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MilFixtures.h"
#include "PocketFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace blindtest {
namespace {

// The step y < 10 down to z = 4 (its wall y = 10 from z = 4 to 10) with the rib [8, 12] x [5, 10] x
// [4, 7] standing on the floor against the wall.
Part RibAgainstStepWall(bool nurbs) {
    const TopoDS_Shape step = BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape(),
                                              BRepPrimAPI_MakeBox(gp_Pnt(-1, -1, 4), gp_Pnt(21, 10, 11)).Shape())
                                  .Shape();
    const TopoDS_Shape rib = BRepPrimAPI_MakeBox(gp_Pnt(8, 5, 4), gp_Pnt(12, 10, 7)).Shape();
    Part part;
    part.body = pockettest::ToBody(BRepAlgoAPI_Fuse(step, rib).Shape(), nurbs);
    part.faces = miltest::FacesOf(part.body);
    return part;
}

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

// The chain runs over the wall's convex end edge x = 20 and the floor's edge under the wall; the
// rib's face x = 8 faces against the segment along +x and its edge with the wall reaches the
// chain's convex end edge along +x: with the floor reprocessed it stops the walls at 8. Without a
// reprocessed face, without the floor in the chain, or with a segment that ends before the rib,
// nothing blocks.
TEST_P(RimProbesTest, FaceStandingOnAReprocessedFloorBlocksTheWalls) {
    const Part part = RibAgainstStepWall(GetParam());
    m_body = part.body;
    const int floor = PlanarFace(part, kUp, QVPosition(2, 2, 4));
    const int wall = PlanarFace(part, QVVector(0, -1, 0), QVPosition(2, 10, 8));
    const int ribFace = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(8, 7, 5));
    ASSERT_TRUE(floor && wall && ribFace);
    const int wallEnd = CoEdgeNear(wall, QVPosition(20, 10, 7));
    const int foot = CoEdgeNear(floor, QVPosition(4, 10, 4));
    ASSERT_TRUE(wallEnd && foot);
    const AQVList<int> chain = Ints({wallEnd, foot});
    const QVPosition start(0, 0, 4);
    const QVPosition end(20, 0, 4);

    McBlindPocketRecognizer recognizer;
    double distance = 0.0;
    EXPECT_EQ(recognizer.FindOppositeFaceDistance(start, end, chain, distance), 0);
    recognizer.m_reprocessedFaces = Ints({floor});
    ASSERT_EQ(recognizer.FindOppositeFaceDistance(start, end, chain, distance), 1);
    EXPECT_NEAR(distance, 8.0, 1e-6);
    EXPECT_EQ(recognizer.FindOppositeFaceDistance(start, QVPosition(6, 0, 4), chain, distance), 0);
    EXPECT_EQ(recognizer.FindOppositeFaceDistance(start, end, Ints({wallEnd}), distance), 0);
    // Seen along -x from x = 20 the rib's face x = 8 turns away and its face x = 12 blocks, at 8.
    distance = 0.0;
    ASSERT_EQ(recognizer.FindOppositeFaceDistance(end, start, chain, distance), 1);
    EXPECT_NEAR(distance, 8.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(PlanesAndBSurfaces, RimProbesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurfaces" : "Planes"; });

} // namespace
} // namespace blindtest
