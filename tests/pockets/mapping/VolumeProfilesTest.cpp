// The profile sheets of a machining volume: the pocket's own sheet goes to the volume feature as
// a kernel copy with its edge-face map carried over, the top sheet is the wall section at the top
// reference point, both with their shapes; the pocket keeps its sheet. On the block with the sharp
// pocket made with OCCT (also with every face a B-surface).
#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>

#include <memory>
#include <vector>

#include "BlindFixtures.h"
#include "PocketFixtures.h"
#include "PocketTestSupport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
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
    // The run's records are freed at its end.
    EXPECT_EQ(mapper.GetRecordCount(), 0);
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

// The volume feature comes from the pocket's record: only the walls on the volume's boundary faces
// stay walls, the record's values and face lists go over, and the parameter passes give the draft
// type, sub-type and draft angle back to the record, where they decide how the top sheet is made
// (straight undrafted walls: the bottom sheet moved up).
TEST_P(VolumeProfiles, TheFeatureComesFromTheRecordAndGivesItsDraftBack) {
    const Part part = blindtest::MakePart(blindtest::Shape::Sharp, GetParam());
    const std::vector<int> walls = blindtest::PocketWalls(part);
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
    const int top = PlanarFace(part, blindtest::kUp, QVPosition(1, 1, 10));
    ASSERT_TRUE(walls[0] && walls[1] && walls[2] && walls[3] && floor && top);
    CMfgMcVolMapper mapper;
    EXPECT_EQ(mapper.CreateVolumeFeature(nullptr), nullptr);

    CMfgMcPocketInfo record;
    record.m_csfFaces = Ints({walls[1], walls[2], walls[3]});
    record.m_ssfFaces = Ints({walls[0], top});
    record.m_ninthFaces = Ints(walls);
    record.m_cefFaces = Ints({floor});
    record.m_faceIds5 = Ints({floor});
    record.m_sefFaces = Ints({top});
    record.m_faceIds6 = Ints({top});
    record.m_axis[2] = -1.0;
    record.m_maxDepth = 5.0;
    record.m_endType = 1;
    record.m_volumeType = 1;
    record.m_pocketIntD = 1;
    // Values the passes must overwrite.
    record.m_draftType = 7;
    record.m_subType = 9;
    record.m_draftAngle = 0.3;
    std::unique_ptr<CMfgMillingFeature> feature(mapper.CreateVolumeFeature(&record));
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->GetType(), 7);
    EXPECT_EQ(feature->GetCategory(), 2);
    EXPECT_DOUBLE_EQ(feature->GetMaxDepth(), 5.0);
    EXPECT_EQ(feature->GetEndType(), 1);
    EXPECT_EQ(feature->GetVolumeType(), 1);
    EXPECT_EQ(feature->IsOpenSlotWithIslands(), 1);
    EXPECT_EQ(pockettest::Items(record.m_ssfFaces), std::vector<int>{walls[0]});
    AQVList<int> ssf, csf, cef, sef;
    EXPECT_EQ(pockettest::Items(feature->GetSSFs(ssf)), std::vector<int>{walls[0]});
    EXPECT_EQ(pockettest::Items(feature->GetCSFs(csf)), pockettest::Items(record.m_csfFaces));
    EXPECT_EQ(pockettest::Items(feature->GetCEFs(cef)), std::vector<int>{floor});
    EXPECT_EQ(pockettest::Items(feature->GetSEFs(sef)), std::vector<int>{top});
    EXPECT_EQ(record.m_draftType, feature->GetDraftType());
    EXPECT_EQ(record.m_subType, feature->GetSubType());
    EXPECT_DOUBLE_EQ(record.m_draftAngle, feature->GetDraftAngle());
    EXPECT_EQ(record.m_draftType, 1);
    EXPECT_EQ(record.m_subType, 0);
    EXPECT_NEAR(record.m_draftAngle, 0.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, VolumeProfiles, ::testing::Bool());
