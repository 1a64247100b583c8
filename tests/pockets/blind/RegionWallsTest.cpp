// The walls of a bottom region: the region of the floor left open by an overhang gets its edges
// tied to the candidate's walls, to the wall over its cut edge and to blend supports, and takes
// over the candidate's bottom-blend and side data; also the pocket builders' face gathering.
#include <algorithm>
#include <vector>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>

#include "BlindTestSupport.h"
#include "PocketFixtures.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace blindtest {
namespace {

class RegionWallsTest : public BlindTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        BlindTest::SetUp();
        ResetMcPocketPipelineState();
    }
    void TearDown() override {
        if (region != 0)
            QVBody(region).DeleteBody();
        ResetMcPocketPipelineState();
        BlindTest::TearDown();
    }

    // The open half [10, 15] x [5, 15] of the overhang part's floor, with the candidate's record:
    // each outer edge of the floor walled by the face across it.
    void MakeRegion() {
        part = MakeOverhangPocket(GetParam());
        floor = PlanarFace(part, kUp, QVPosition(12, 12, 5));
        slabTop = PlanarFace(part, kUp, QVPosition(7, 10, 8));
        front = PlanarFace(part, QVVector(1, 0, 0), QVPosition(10, 10, 7.5));
        ASSERT_TRUE(floor && slabTop && front);
        AQVList<int> used;
        QVTagList regions = SubtractCoverShadows(QVFace(floor), QVPosition(12, 12, 5), Ints({slabTop}), used, candidate);
        ASSERT_EQ(regions.num_entry(), 1);
        region = regions[0];
        GetFaceLoopEdges(QVFace(floor), &floorLoop, nullptr);
        for (int i = 0; i < floorLoop.num_entry(); ++i) {
            const QVCoEdge c(floorLoop[i]);
            candidate.WallFaceByEdge.SetAt(c.GetEdge().GetTag(), c.GetAdjacentFace().GetTag());
            candidate.WallFaces.AddUnique(c.GetAdjacentFace().GetTag());
        }
        GetBodyOuterCoEdges(QVBody(region), regionLoop);
        ASSERT_EQ(regionLoop.num_entry(), 4);
    }

    Part part;
    int floor = 0, slabTop = 0, front = 0, region = 0;
    QVTagList floorLoop, regionLoop;
    McPocketBottomFaceInfo candidate;
};

TEST_P(RegionWallsTest, EdgesOnCandidateEdgesTakeTheirWallsAndTheCutEdgeTheWallAboveIt) {
    MakeRegion();
    McPocketBottomFaceInfo record;
    int onCandidate = 0;
    QVCoEdge cut;
    for (int i = 0; i < regionLoop.num_entry(); ++i) {
        const QVCoEdge k(regionLoop[i]);
        const QVCoEdge c = FindCoincidentCoEdge(k, floorLoop);
        if (c.IsNull()) {
            cut = k;
            continue;
        }
        ++onCandidate;
        RegisterRegionEdgeOnBottomEdge(c, k, candidate, record);
        int face = 0;
        EXPECT_EQ(LookupRegionEdgeFace(k, record, face), 1);
        EXPECT_EQ(face, c.GetAdjacentFace().GetTag());
        int paired = 0;
        EXPECT_EQ(record.CandidateCoEdgeByRegionCoEdge.Lookup(k.GetTag(), paired), 1);
        EXPECT_EQ(paired, c.GetTag());
    }
    EXPECT_EQ(onCandidate, 3);
    EXPECT_EQ(record.RegionWallEdgeCount, 3);
    EXPECT_EQ(record.WallFaces.GetCount(), 3);
    EXPECT_EQ(record.HasBlendWall, 0);
    ASSERT_FALSE(cut.IsNull());
    EXPECT_NEAR(cut.GetMidPos().x(), 10.0, 1e-6);
    int none = 0;
    EXPECT_EQ(LookupRegionEdgeFace(cut, record, none), 0);
    // The far wall x = 15 lies to the side of the cut edge; the slab's front face hangs above it.
    const int wallRight = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(15, 10, 7));
    RegisterRegionCutEdge(cut, Ints({wallRight}), QVUnitVector(0, 0, 1), record);
    EXPECT_EQ(record.RegionWallEdgeCount, 3);
    RegisterRegionCutEdge(cut, Ints({wallRight, front}), QVUnitVector(0, 0, 1), record);
    EXPECT_EQ(record.RegionWallEdgeCount, 4);
    int above = 0;
    EXPECT_EQ(LookupRegionEdgeFace(cut, record, above), 1);
    EXPECT_EQ(above, front);
    EXPECT_EQ(HasEdgeAbovePosition(QVFace(front), cut.GetMidPos(), QVUnitVector(0, 0, 1)), 1);
    EXPECT_EQ(HasEdgeAbovePosition(QVFace(front), cut.GetMidPos(), QVUnitVector(0, 0, -1)), 0);
    // The coedge after the cut edge may take the cut edge's wall.
    McPocketBottomFaceInfo fresh;
    fresh.RegionWallFaceByEdge.SetAt(cut.GetEdge().GetTag(), front);
    RegisterRegionEdgeFromPrevious(cut.GetNext(), fresh);
    EXPECT_EQ(fresh.RegionWallEdgeCount, 1);
    EXPECT_EQ(Items(fresh.WallFaces), std::vector<int>({front}));
}

struct BlendSizeCase {
    double first, second;
    int uniform;
};

TEST_P(RegionWallsTest, BottomBlendAndSideDataFollowTheRegionEdges) {
    MakeRegion();
    const BlendSizeCase cases[] = {{2.0, 2.00001, 1}, {2.0, 2.001, 0}};
    for (const BlendSizeCase& c : cases) {
        McPocketBottomFaceInfo source = candidate;
        McPocketBottomFaceInfo record;
        std::vector<int> edges;
        for (int i = 0; i < regionLoop.num_entry(); ++i) {
            const QVCoEdge k(regionLoop[i]);
            const QVCoEdge on = FindCoincidentCoEdge(k, floorLoop);
            if (on.IsNull())
                continue;
            RegisterRegionEdgeOnBottomEdge(on, k, source, record);
            edges.push_back(on.GetEdge().GetTag());
        }
        ASSERT_EQ(edges.size(), 3u);
        source.BottomBlendSizeByEdge.SetAt(edges[0], c.first);
        source.BottomBlendSizeByEdge.SetAt(edges[1], c.second);
        source.BottomBlendFaceByEdge.SetAt(edges[1], slabTop);
        source.SideFaceByEdge.SetAt(edges[2], front);
        source.SideFlagByEdge.SetAt(edges[2], 7);
        TransferBottomBlendData(QVFace(floor), QVBody(region), source, record);
        TransferSideFaceData(QVFace(floor), QVBody(region), source, record);
        EXPECT_EQ(record.UniformBottomBlend, c.uniform) << c.second;
        EXPECT_EQ(record.HasBottomBlend, 1);
        EXPECT_EQ(record.BottomBlendSizeByEdge.GetCount(), 2);
        int face = 0, flag = 0;
        EXPECT_EQ(record.BottomBlendFaceByEdge.Lookup(edges[1], face), 1);
        EXPECT_EQ(face, slabTop);
        EXPECT_EQ(record.SideFlagByEdge.Lookup(edges[2], flag), 1);
        EXPECT_EQ(flag, 7);
        EXPECT_EQ(Items(record.SideFaces), std::vector<int>({front}));
    }
    McPocketBottomFaceInfo untouched;
    TransferBottomBlendData(QVFace(), QVBody(region), candidate, untouched);
    EXPECT_EQ(untouched.HasBottomBlend, 0);
}

// The previous region edge runs along a blend between the floor's walls: the edge takes the
// blend's support face on the side not yet among the region's walls; a fillet wall marks the
// region as walled by a blend.
TEST_P(RegionWallsTest, BlendSupportsAndBlendWalls) {
    MakeRegion();
    const std::vector<int> walls = {PlanarFace(part, QVVector(0, 1, 0), QVPosition(12, 5, 6)),
                                    PlanarFace(part, QVVector(0, -1, 0), QVPosition(12, 15, 6))};
    ASSERT_TRUE(walls[0] && walls[1]);
    auto* data = new CflFeatureData();
    data->GetSide1Faces() = Ints({walls[0]});
    data->GetSide2Faces() = Ints({walls[1]});
    RemoveMcPocketCflFaceAttribute(front); // the face was examined and found no blend before
    ASSERT_EQ(AttachMcPocketCflFaceAttribute(front, new CflFeature(1, 1, data, nullptr)), 1);
    const QVCoEdge k(regionLoop[1]);
    const QVCoEdge before = CoEdgePrevious(k);
    const QVCoEdge on = FindCoincidentCoEdge(k, floorLoop);
    struct Case {
        const char* name;
        std::vector<int> regionWalls;
        int expected;
    } cases[] = {
        {"side 1 among the walls", {walls[0]}, walls[1]},
        {"side 2 among the walls", {walls[1]}, walls[0]},
        {"both among the walls", {walls[0], walls[1]}, 0},
    };
    for (const Case& c : cases) {
        McPocketBottomFaceInfo record;
        record.WallFaces = Ints(c.regionWalls);
        record.RegionBlendFaceByEdge.SetAt(before.GetEdge().GetTag(), front);
        RegisterRegionEdgeOnBlendSide(on.IsNull() ? QVCoEdge(floorLoop[0]) : on, k, candidate, record);
        int face = 0;
        record.RegionWallFaceByEdge.Lookup(k.GetEdge().GetTag(), face);
        EXPECT_EQ(face, c.expected) << c.name;
        EXPECT_EQ(record.RegionWallEdgeCount, c.expected ? 1 : 0) << c.name;
    }
    McPocketBottomFaceInfo walled;
    RegisterRegionEdgeFromPrevious(k, walled);
    EXPECT_EQ(walled.RegionWallEdgeCount, 0);
    walled.RegionWallFaceByEdge.SetAt(before.GetEdge().GetTag(), front);
    RegisterRegionEdgeFromPrevious(k, walled);
    EXPECT_EQ(walled.HasBlendWall, 1);
}

TEST_P(RegionWallsTest, FacesAcrossStraightEdgesAndGatheredPocketFaces) {
    const Part sharp = MakePart(Shape::Sharp, GetParam());
    const Part round = MakePart(Shape::Round, GetParam());
    const int sharpFloor = PlanarFace(sharp, kUp, QVPosition(10, 10, 5));
    const int roundFloor = PlanarFace(round, kUp, QVPosition(10, 10, 5));
    ASSERT_TRUE(sharpFloor && roundFloor);
    std::vector<int> walls = PocketWalls(sharp);
    std::vector<int> across = Items(GetFacesAcrossStraightEdges(QVFace(sharpFloor)));
    std::sort(across.begin(), across.end());
    std::sort(walls.begin(), walls.end());
    EXPECT_EQ(across, walls);
    EXPECT_EQ(GetFacesAcrossStraightEdges(QVFace(roundFloor)).GetCount(), 0); // one circle
    EXPECT_EQ(GetFacesAcrossStraightEdges(QVFace()).GetCount(), 0);
    QVMcPocketFeature a, b;
    a.SetFaceList1(Ints({walls[0], walls[1]}));
    a.GetFaceList2() = Ints({walls[2]});
    b.SetFaceList1(Ints({walls[1]}));
    b.GetFaceList7() = Ints({walls[3]});
    AQVList<QVMcPocketFeature*> pockets;
    pockets.Add(&a);
    pockets.Add(nullptr);
    pockets.Add(&b);
    AQVList<int> gathered = Ints({sharpFloor});
    GatherPocketFaceLists(pockets, gathered);
    EXPECT_EQ(Items(gathered), std::vector<int>({sharpFloor, walls[0], walls[1], walls[2], walls[3]}));
}

// The open half of the overhang floor: a run of three edges along the walls, then the cut edge
// under the slab's front face; the whole loop gets walls.
TEST_P(RegionWallsTest, WalkOfTheOpenHalfRegistersEveryEdge) {
    MakeRegion();
    AQVList<QVTagList> starts;
    GetConcaveRunStarts(GetBodyFirstFaceOuterLoop(QVBody(region)), floorLoop, starts);
    ASSERT_EQ(starts.GetCount(), 1);
    McPocketBottomFaceInfo record;
    EXPECT_EQ(AssignRegionWalls(QVFace(floor), QVBody(region), candidate, record), 1);
    EXPECT_EQ(record.RegionWallEdgeCount, 4);
    EXPECT_TRUE(record.WallFaces.Find(front));
    EXPECT_EQ(record.RegionBlendEdgeCount, 0);
    EXPECT_EQ(AssignRegionWalls(QVFace(), QVBody(region), candidate, record), 0);
}

// A region along the candidate's concave edges all round gives one run; one touching a single
// candidate edge gives none and is refused.
TEST_P(RegionWallsTest, RunStartsOfWholeAndIsolatedRegions) {
    MakeRegion();
    QVBody whole = CreateFaceSheetBody(QVFace(floor));
    ASSERT_FALSE(whole.IsNull());
    AQVList<QVTagList> starts;
    GetConcaveRunStarts(GetBodyFirstFaceOuterLoop(whole), floorLoop, starts);
    EXPECT_EQ(starts.GetCount(), 1);
    McPocketBottomFaceInfo record;
    EXPECT_EQ(AssignRegionWalls(QVFace(floor), whole, candidate, record), 1);
    EXPECT_EQ(record.RegionWallEdgeCount, 4);
    whole.DeleteBody();
    const TopoDS_Face patch = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 5), gp_Dir(0, 0, 1)), 11, 14, 5, 8).Face();
    QVBody isolated(pockettest::ToBody(patch, GetParam()));
    ASSERT_FALSE(isolated.IsNull());
    AQVList<QVTagList> none;
    GetConcaveRunStarts(GetBodyFirstFaceOuterLoop(isolated), floorLoop, none);
    EXPECT_EQ(none.GetCount(), 0);
    McPocketBottomFaceInfo refused;
    EXPECT_EQ(AssignRegionWalls(QVFace(floor), isolated, candidate, refused), 0);
    isolated.DeleteBody();
}

INSTANTIATE_TEST_SUITE_P(PlanesAndBSurfaces, RegionWallsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurface" : "Plane"; });

} // namespace
} // namespace blindtest
