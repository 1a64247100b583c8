// The profile sheets of a machining volume: the pocket's own sheet goes to the volume feature as
// a kernel copy with its edge-face map carried over, the top sheet is the wall section at the top
// reference point, both with their shapes; the pocket keeps its sheet. On the block with the sharp
// pocket made with OCCT (also with every face a B-surface).
#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>

#include <vector>

#include "BlindFixtures.h"
#include "PocketFixtures.h"
#include "PocketTestSupport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/mapping/CMfgMcVolMapper.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"

using blindtest::Part;
using blindtest::PlanarFace;
using pockettest::Ints;

namespace {

class VolumeProfiles : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

// The face the map sends the edge to whose mid point lies nearest the position; -1 when none.
int MappedFaceNear(int sheet, const AQVOrderedMap<int, int>& map, const QVPosition& at) {
    QVTagList edges;
    QVBody(sheet).GetAllEdges(edges);
    for (int i = 0; i < edges.GetCount(); ++i) {
        if ((QVEdge(edges[i]).GetMidPos() - at).len() > 1e-6)
            continue;
        int face = -1;
        return map.Lookup(edges[i], face) ? face : -1;
    }
    return -1;
}

} // namespace

TEST_P(VolumeProfiles, PocketSheetCopiedWithItsMapAndTheTopSectionMade) {
    const Part part = blindtest::MakePart(blindtest::Shape::Sharp, GetParam());
    const std::vector<int> walls = blindtest::PocketWalls(part);
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
    const int top = PlanarFace(part, blindtest::kUp, QVPosition(1, 1, 10));
    ASSERT_TRUE(walls[0] && walls[1] && walls[2] && walls[3] && floor && top);
    AQVList<int> ringEdges;
    ASSERT_EQ(CMfgMcPocketMapper::CollectRingEdges(Ints(walls), ringEdges), 1);
    const int blank = pockettest::ToBody(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape(), GetParam());
    ASSERT_NE(blank, 0);

    // The volume pocket: the floor's sheet, each edge mapped to the wall above it.
    auto* pocket = new QVMcPocketFeature;
    pocket->SetKind(6);
    pocket->SetDepth(5.0);
    pocket->SetAxis(QVVector(0, 0, -1));
    pocket->SetReferencePoint(QVVector(10, 10, 5));
    pocket->GetFaceList1() = Ints(walls);
    pocket->GetFaceList4() = Ints({floor});
    pocket->GetFaceList5() = Ints({top});
    pocket->GetFaceList9() = Ints(walls);
    pocket->GetCornerEdges() = ringEdges;
    const int own = CreateFaceSheetBody(QVFace(floor)).GetTag();
    ASSERT_NE(own, 0);
    pocket->GetBodyTagRef() = own;
    const QVPosition mids[4] = {QVPosition(10, 5, 5), QVPosition(15, 10, 5), QVPosition(10, 15, 5),
                                QVPosition(5, 10, 5)};
    {
        QVTagList edges;
        QVBody(own).GetAllEdges(edges);
        for (int i = 0; i < edges.GetCount(); ++i)
            for (int w = 0; w < 4; ++w)
                if ((QVEdge(edges[i]).GetMidPos() - mids[w]).len() < 1e-6)
                    pocket->GetEdgeFaceMap().SetAt(edges[i], walls[w]);
        ASSERT_EQ(pocket->GetEdgeFaceMap().GetCount(), 4);
    }
    auto* cluster = new QVMcPocketCluster(QVVector(0, 0, -1));
    cluster->GetPockets().Append(pocket);
    AQVList<QVMcPocketCluster*> clusters;
    clusters.Append(cluster);

    CMfgMcVolMapper mapper;
    mapper.SetBlank(blank);
    mapper.SetPart(part.body);
    EXPECT_EQ(mapper.MapVolumes(clusters), 1);
    CMfgPtrList& made = mapper.GetMappedFeatures();
    ASSERT_EQ(made.GetCount(), 1);
    auto* volume = static_cast<CMfgMillingFeature*>(made.GetAt(made.GetHeadPosition()));
    const int bottom = volume->GetBottomProfileSheet();
    ASSERT_NE(bottom, 0);
    EXPECT_NE(bottom, own);
    EXPECT_EQ(pocket->GetBodyTagRef(), own);
    AQVOrderedMap<int, int> bottomMap;
    volume->GetBottomProfile(bottomMap);
    EXPECT_EQ(bottomMap.GetCount(), 4);
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(MappedFaceNear(bottom, bottomMap, mids[w]), walls[w]) << w;
    EXPECT_NE(volume->GetBottomShape(), nullptr);
    const int topSheet = volume->GetTopProfileSheet();
    ASSERT_NE(topSheet, 0);
    EXPECT_NEAR(QVBody(topSheet).GetBox().low().z(), 10.0, 1e-6);
    EXPECT_NEAR(QVBody(topSheet).GetFirstFace().GetArea(0.001), 100.0, 1e-3);
    EXPECT_NE(volume->GetTopShape(), nullptr);
    // The volume is the pocket swept over its depth.
    double v = 0.0;
    ASSERT_TRUE(QVBody(volume->GetFeatureSolidBody()).GetVolume(v));
    EXPECT_NEAR(v, 500.0, 1e-3);

    for (auto pos = made.GetHeadPosition(); pos;)
        delete static_cast<CMfgFeature*>(made.GetNext(pos));
    made.RemoveAll();
    aqv_mcpocket_delete_clusters(clusters);
    QVBody(blank).DeleteBody();
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, VolumeProfiles, ::testing::Bool());
