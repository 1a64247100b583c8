// The second-generation pocket road on parts seen along -z: the sheets the recognizer makes of the
// face projection, their bottom-up order, the pockets the profiler makes of them, the refusal of a
// pocket whose walls form a hole, the driver's run leaving no body behind, and the blends of a step
// ending in a vertex fillet (each part also as a B-surface copy).
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVBox.h"
#include "PocketFixtures.h"
#include "PocketTestSupport.h"
#include "ProfilerFixtures.h"
#include "pk/api/pk.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "pockets/pipeline/McPocketSecondGeneration.h"
#include "pockets/profiler/McPocketProfiler2.h"
#include "pockets/profiler/McPocketRecognizer2.h"
#include "pockets/profiler/McPocketSecondGenerationRoad.h"
#include "pockets/profiler/McPocketSequencer2.h"

namespace profilertest {
namespace {

using pockettest::KernelBodyCount;

std::set<int> SetOf(const AQVList<int>& list) {
    std::set<int> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.insert(list[i]);
    return out;
}

std::set<int> SetOf(const std::vector<int>& list) {
    return std::set<int>(list.begin(), list.end());
}

// The cover faces of the sheet's own visible faces.
std::set<int> CoverFaces(const McPocketSheetFeature* sheet) {
    std::set<int> out;
    for (int i = 0; i < sheet->m_faces.GetCount(); ++i)
        for (int k = 0; sheet->m_faces[i] && k < sheet->m_faces[i]->SecondFaces.GetCount(); ++k)
            out.insert(sheet->m_faces[i]->SecondFaces[k]);
    return out;
}

// The block [0, 30] x [0, 20] x [0, 10] with the opening [3, 8] x [5, 15] through it and the blind
// pocket [15, 25] x [5, 15] down to z = 5.
Part MakeThroughAndBlind(bool nurbs) {
    TopoDS_Shape shape = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(30, 20, 10)).Shape();
    shape = BRepAlgoAPI_Cut(shape, BRepPrimAPI_MakeBox(gp_Pnt(3, 5, -1), gp_Pnt(8, 15, 11)).Shape()).Shape();
    shape = BRepAlgoAPI_Cut(shape, BRepPrimAPI_MakeBox(gp_Pnt(15, 5, 5), gp_Pnt(25, 15, 11)).Shape()).Shape();
    Part part;
    part.body = pockettest::ToBody(shape, nurbs);
    if (part.body != 0)
        part.faces = miltest::FacesOf(part.body);
    return part;
}

// The planar face whose plane has the normal and holds the point.
int FaceAt(const Part& part, const QVVector& normal, const QVPosition& point) {
    return blindtest::PlanarFace(part, normal, point);
}

McPocketRecognitionSettings AlongMinusZ() {
    McPocketRecognitionSettings settings;
    settings.SetMachiningDirection(QVVector(0, 0, -1));
    return settings;
}

// One whole run of the three stages on the part, as the driver makes it; the sheets and the
// record stay for the checks and are released with the run.
struct RoadRun {
    AQVList<McPocketSheetFeature*> sheets;
    QVVisibilityRecord* record = nullptr;
    AQVList<QVMcPocketCluster*> clusters;
    int recognized = 0;

    RoadRun(const Part& part, bool profile) {
        McPocketRecognitionSettings settings = AlongMinusZ();
        McPocketRecognizer2 recognizer(settings);
        int body = part.body;
        AQVList<int> faces = pockettest::Ints(part.faces);
        recognized = recognizer.Recognize(&body, faces, sheets, record);
        if (recognized != 1)
            return;
        McPocketSequencer2 sequencer;
        sequencer.Sequence(sheets);
        if (profile) {
            McPocketProfiler2 profiler(settings);
            profiler.Profile(sheets, &record, clusters);
        }
    }
    ~RoadRun() {
        aqv_mcpocket_delete_clusters(clusters);
        DeleteMcPocketSheetFeatures(sheets);
        delete record;
    }
    // The pocket of the cluster whose floor is the face; null when there is none.
    QVMcPocketFeature* PocketOnFloor(int floor) const {
        for (int c = 0; c < clusters.GetCount(); ++c)
            for (int i = 0; i < clusters[c]->GetPockets().GetCount(); ++i)
                if (clusters[c]->GetPockets()[i]->GetFaceList4().Find(floor))
                    return clusters[c]->GetPockets()[i];
        return nullptr;
    }
    int PocketCount() const {
        int n = 0;
        for (int c = 0; c < clusters.GetCount(); ++c)
            n += clusters[c]->GetPockets().GetCount();
        return n;
    }
};

class SecondGenerationRoadTest : public ::testing::Test {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

TEST_F(SecondGenerationRoadTest, AStepInAPocketGivesTwoSheetsBelowTheTopAndTwoPockets) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Stepped, nurbs);
        ASSERT_NE(part.body, 0);
        const int top = FaceAt(part, kUp, QVPosition(2, 2, 10));
        const int step = FaceAt(part, kUp, QVPosition(6, 6, 5));
        const int bottom = FaceAt(part, kUp, QVPosition(10, 10, 2));
        ASSERT_TRUE(top != 0 && step != 0 && bottom != 0);
        const std::vector<int> outerWalls = blindtest::PocketWalls(part, 7.0);
        ASSERT_EQ(outerWalls.size(), 4u);

        RoadRun run(part, true);
        ASSERT_EQ(run.recognized, 1);
        // One level sheet per floor and one for the top, bottom-up: the bottom below the step
        // below the top.
        ASSERT_EQ(run.sheets.GetCount(), 3);
        EXPECT_EQ(CoverFaces(run.sheets[0]), std::set<int>{bottom});
        EXPECT_EQ(CoverFaces(run.sheets[1]), std::set<int>{step});
        EXPECT_EQ(CoverFaces(run.sheets[2]), std::set<int>{top});
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(run.sheets[i]->m_kind, 1);
        EXPECT_NEAR(run.sheets[0]->m_level - run.sheets[1]->m_level, 3.0, 1e-6);
        EXPECT_NEAR(run.sheets[1]->m_level - run.sheets[2]->m_level, 5.0, 1e-6);
        ASSERT_EQ(run.sheets[0]->m_successors.GetCount(), 1);
        EXPECT_EQ(run.sheets[0]->m_successors[0], run.sheets[1]);
        ASSERT_EQ(run.sheets[1]->m_successors.GetCount(), 1);
        EXPECT_EQ(run.sheets[1]->m_successors[0], run.sheets[2]);

        // One cluster: the inner pocket on the bottom, walled by the step's rim, and the outer
        // pocket on the step, walled by the four outer walls; the top makes no pocket.
        ASSERT_EQ(run.clusters.GetCount(), 1);
        EXPECT_EQ(run.PocketCount(), 2);
        const QVMcPocketFeature* inner = run.PocketOnFloor(bottom);
        const QVMcPocketFeature* outer = run.PocketOnFloor(step);
        ASSERT_NE(inner, nullptr);
        ASSERT_NE(outer, nullptr);
        EXPECT_EQ(inner->GetId(), 1);
        EXPECT_EQ(outer->GetId(), 2);
        EXPECT_EQ(SetOf(inner->GetFaceList4()), std::set<int>{bottom});
        EXPECT_EQ(SetOf(inner->GetFaceList1()).size(), 4u);
        for (int i = 0; i < inner->GetFaceList1().GetCount(); ++i)
            EXPECT_EQ(SetOf(outerWalls).count(inner->GetFaceList1()[i]), 0u);
        EXPECT_EQ(SetOf(outer->GetFaceList1()), SetOf(outerWalls));
        // The faces around each opening are those of the sheet above it.
        EXPECT_EQ(SetOf(inner->GetFaceList6()), std::set<int>{step});
        EXPECT_EQ(SetOf(outer->GetFaceList6()), std::set<int>{top});
        // Each floor's origin lies at its own height.
        EXPECT_NEAR(inner->GetReferencePoint().z(), 2.0, 1e-6);
        EXPECT_NEAR(outer->GetReferencePoint().z(), 5.0, 1e-6);
        EXPECT_NEAR(inner->GetAxis().z(), -1.0, 1e-9);
    }
}

// The projection record marks every face and edge of its visible faces and edges with the first
// record in list order that holds it, and its deletion takes the marks off before the projection
// sheet goes, leaving no body behind.
TEST_F(SecondGenerationRoadTest, TheProjectionMarksEachVisibleFaceAndEdgeWithItsFirstRecord) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const Part part = MakeThroughAndBlind(nurbs);
        ASSERT_NE(part.body, 0);
        const int before = KernelBodyCount();
        {
            RoadRun run(part, false);
            ASSERT_EQ(run.recognized, 1);
            ASSERT_NE(run.record, nullptr);
            const AQVList<QVVisibleFace*>& faces = run.record->m_visibleFaces;
            const AQVList<QVVisibleEdge*>& edges = run.record->m_visibleEdges;
            ASSERT_GT(faces.GetCount(), 0);
            ASSERT_GT(edges.GetCount(), 0);
            std::set<int> seen;
            for (int i = 0; i < faces.GetCount(); ++i)
                for (int k = 0; faces[i] && k < faces[i]->Faces.GetCount(); ++k)
                    if (seen.insert(faces[i]->Faces[k]).second) {
                        EXPECT_EQ(GetMcPocketVisibleFace(faces[i]->Faces[k]), faces[i]);
                    }
            EXPECT_FALSE(seen.empty());
            seen.clear();
            for (int i = 0; i < edges.GetCount(); ++i)
                for (int k = 0; edges[i] && k < edges[i]->Edges.GetCount(); ++k)
                    if (seen.insert(edges[i]->Edges[k]).second) {
                        EXPECT_EQ(GetMcPocketVisibleEdge(edges[i]->Edges[k]), edges[i]);
                    }
            EXPECT_FALSE(seen.empty());
            // The part's own faces carry no mark.
            for (int f : part.faces)
                EXPECT_EQ(GetMcPocketVisibleFace(f), nullptr);
        }
        EXPECT_EQ(KernelBodyCount(), before);
    }
}

TEST_F(SecondGenerationRoadTest, AThroughOpeningAndABlindPocketGiveAWallSheetAndALevelSheet) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakeThroughAndBlind(nurbs);
        ASSERT_NE(part.body, 0);
        const int top = FaceAt(part, kUp, QVPosition(1, 1, 10));
        const int floor = FaceAt(part, kUp, QVPosition(20, 10, 5));
        ASSERT_TRUE(top != 0 && floor != 0);
        const std::set<int> openingWalls = {FaceAt(part, QVVector(0, 1, 0), QVPosition(5, 5, 7)),
                                            FaceAt(part, QVVector(0, -1, 0), QVPosition(5, 15, 7)),
                                            FaceAt(part, QVVector(1, 0, 0), QVPosition(3, 10, 7)),
                                            FaceAt(part, QVVector(-1, 0, 0), QVPosition(8, 10, 7))};
        const std::set<int> pocketWalls = {FaceAt(part, QVVector(0, 1, 0), QVPosition(20, 5, 7)),
                                           FaceAt(part, QVVector(0, -1, 0), QVPosition(20, 15, 7)),
                                           FaceAt(part, QVVector(1, 0, 0), QVPosition(15, 10, 7)),
                                           FaceAt(part, QVVector(-1, 0, 0), QVPosition(25, 10, 7))};
        ASSERT_EQ(openingWalls.count(0), 0u);
        ASSERT_EQ(pocketWalls.count(0), 0u);

        RoadRun run(part, true);
        ASSERT_EQ(run.recognized, 1);
        std::vector<const McPocketSheetFeature*> walls, levels;
        for (int i = 0; i < run.sheets.GetCount(); ++i)
            (run.sheets[i]->m_kind == 2 ? walls : levels).push_back(run.sheets[i]);
        // The opening, which nothing covers, is a wall sheet; the floor and the top level sheets.
        ASSERT_EQ(walls.size(), 1u);
        ASSERT_EQ(levels.size(), 2u);
        EXPECT_TRUE(CoverFaces(walls[0]).empty());
        EXPECT_EQ(walls[0]->m_level, 0.0);
        // The opening exits through the bottom face.
        const int bottom = FaceAt(part, QVVector(0, 0, -1), QVPosition(1, 1, 0));
        EXPECT_TRUE(walls[0]->m_faceIds.Find(bottom));

        ASSERT_EQ(run.clusters.GetCount(), 1);
        EXPECT_EQ(run.PocketCount(), 2);
        const QVMcPocketFeature* blind = run.PocketOnFloor(floor);
        ASSERT_NE(blind, nullptr);
        EXPECT_EQ(blind->GetKind(), 1);
        EXPECT_EQ(SetOf(blind->GetFaceList1()), pocketWalls);
        EXPECT_EQ(SetOf(blind->GetFaceList6()), std::set<int>{top});
        QVMcPocketFeature* through = nullptr;
        for (int i = 0; i < run.clusters[0]->GetPockets().GetCount(); ++i)
            if (run.clusters[0]->GetPockets()[i]->GetKind() == 2)
                through = run.clusters[0]->GetPockets()[i];
        ASSERT_NE(through, nullptr);
        // A wall sheet has no floor; its walls are the opening's, list 9 the same faces.
        EXPECT_EQ(through->GetFaceList4().GetCount(), 0);
        EXPECT_EQ(SetOf(through->GetFaceList1()), openingWalls);
        EXPECT_EQ(SetOf(through->GetFaceList9()), openingWalls);
        EXPECT_EQ(through->GetFaceList3().GetCount(), 0);
    }
}

TEST_F(SecondGenerationRoadTest, APocketWhoseWallsFormAHoleIsRefused) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Round, nurbs);
        ASSERT_NE(part.body, 0);
        const int floor = FaceAt(part, kUp, QVPosition(10, 10, 5));
        ASSERT_NE(floor, 0);
        RoadRun run(part, true);
        ASSERT_EQ(run.recognized, 1);
        // The floor is seen as a sheet, but its pocket, walled by the one cylinder, is a hole.
        bool floorSheet = false;
        for (int i = 0; i < run.sheets.GetCount(); ++i)
            floorSheet = floorSheet || CoverFaces(run.sheets[i]) == std::set<int>{floor};
        EXPECT_TRUE(floorSheet);
        ASSERT_EQ(run.clusters.GetCount(), 1);
        EXPECT_EQ(run.PocketOnFloor(floor), nullptr);
    }
    // The square pocket of the same block is kept.
    const Part sharp = blindtest::MakePart(Shape::Sharp, false);
    RoadRun run(sharp, true);
    EXPECT_NE(run.PocketOnFloor(FaceAt(sharp, kUp, QVPosition(10, 10, 5))), nullptr);
}

TEST_F(SecondGenerationRoadTest, TheDriverRunsTheRoadAlongTheDirectionAndLeavesNoBodyBehind) {
    RegisterMcPocketSecondGenerationRoad();
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        // The pockets each part gives: the round one is a hole; the boss stands as an island.
        const struct {
            Shape shape;
            int pockets;
        } cases[] = {{Shape::Stepped, 2}, {Shape::Round, 0}, {Shape::Boss, 2}};
        for (const auto& c : cases) {
            const Part part = blindtest::MakePart(c.shape, nurbs);
            ASSERT_NE(part.body, 0);
            const int before = KernelBodyCount();
            McPocketRecognitionSettings settings = AlongMinusZ();
            AQVList<QVMcPocketCluster*> clusters;
            const QVOutcome outcome = aqv_mcpocket2_recognize_body(part.body, clusters, settings);
            EXPECT_TRUE(outcome.IsOk());
            ASSERT_EQ(clusters.GetCount(), 1);
            EXPECT_EQ(clusters[0]->GetPockets().GetCount(), c.pockets);
            aqv_mcpocket_delete_clusters(clusters);
            EXPECT_EQ(KernelBodyCount(), before);
        }
    }
    // A direction that is no direction finds nothing.
    const Part part = blindtest::MakePart(Shape::Sharp, false);
    McPocketRecognitionSettings none;
    AQVList<QVMcPocketCluster*> clusters;
    aqv_mcpocket2_recognize_body(part.body, clusters, none);
    EXPECT_EQ(clusters.GetCount(), 0);
}

// The closed slot [3, 17] x [7, 13] down to z = 5 in the block [0, 20]^2 x [0, 10], its floor edges
// rounded with radius 1 (the tool's edges at z = 5 filleted).
Part MakeFilletedClosedSlot(bool nurbs) {
    const TopoDS_Shape tool = BRepPrimAPI_MakeBox(gp_Pnt(3, 7, 5), gp_Pnt(17, 13, 11)).Shape();
    BRepFilletAPI_MakeFillet fillet(tool);
    for (TopExp_Explorer e(tool, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
        if (std::fabs(BRep_Tool::Pnt(TopExp::FirstVertex(edge)).Z() - 5) < 1e-9 &&
            std::fabs(BRep_Tool::Pnt(TopExp::LastVertex(edge)).Z() - 5) < 1e-9)
            fillet.Add(1.0, edge);
    }
    fillet.Build();
    Part part;
    if (!fillet.IsDone())
        return part;
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape();
    part.body = pockettest::ToBody(BRepAlgoAPI_Cut(block, fillet.Shape()).Shape(), nurbs);
    if (part.body != 0)
        part.faces = miltest::FacesOf(part.body);
    return part;
}

TEST_F(SecondGenerationRoadTest, GapsBetweenProjectedBlendsJoinTheirFacesAndMakeNoWallSheets) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakeFilletedClosedSlot(nurbs);
        ASSERT_NE(part.body, 0);
        const int top = FaceAt(part, kUp, QVPosition(1, 1, 10));
        const int floor = FaceAt(part, kUp, QVPosition(10, 10, 5));
        ASSERT_TRUE(top != 0 && floor != 0);
        const std::set<int> walls = {FaceAt(part, QVVector(0, 1, 0), QVPosition(10, 7, 8)),
                                     FaceAt(part, QVVector(0, -1, 0), QVPosition(10, 13, 8)),
                                     FaceAt(part, QVVector(1, 0, 0), QVPosition(3, 10, 8)),
                                     FaceAt(part, QVVector(-1, 0, 0), QVPosition(17, 10, 8))};
        ASSERT_EQ(walls.count(0), 0u);

        RoadRun run(part, true);
        ASSERT_EQ(run.recognized, 1);
        ASSERT_NE(run.record, nullptr);
        // The body lies behind every visible face: each has its cover faces, and the regions of
        // the projection sheet all belong to one of them.
        std::set<int> regions;
        for (int i = 0; i < run.record->m_visibleFaces.GetCount(); ++i) {
            const QVVisibleFace* v = run.record->m_visibleFaces[i];
            EXPECT_GT(v->SecondFaces.GetCount(), 0) << "visible face " << i;
            for (int k = 0; k < v->Faces.GetCount(); ++k)
                EXPECT_TRUE(regions.insert(v->Faces[k]).second) << "region in two visible faces";
        }
        // The floor and the top: level sheets only.
        ASSERT_EQ(run.sheets.GetCount(), 2);
        for (int i = 0; i < run.sheets.GetCount(); ++i)
            EXPECT_EQ(run.sheets[i]->m_kind, 1);
        EXPECT_EQ(CoverFaces(run.sheets[0]), std::set<int>{floor});
        EXPECT_EQ(CoverFaces(run.sheets[1]), std::set<int>{top});
        // One pocket, walled by the four walls and topped by the block's top.
        EXPECT_EQ(run.PocketCount(), 1);
        const QVMcPocketFeature* pocket = run.PocketOnFloor(floor);
        ASSERT_NE(pocket, nullptr);
        EXPECT_EQ(SetOf(pocket->GetFaceList1()), walls);
        EXPECT_EQ(SetOf(pocket->GetFaceList6()), std::set<int>{top});
    }
}

// The face of the part whose box is the given one (0 when none or several are).
int FaceWithBox(const Part& part, const QVPosition& low, const QVPosition& high) {
    int found = 0;
    for (int face : part.faces) {
        const QVBox box = QVFace(face).GetBox();
        bool same = true;
        for (int k = 0; k < 3; ++k)
            same = same && std::fabs(box.low()[k] - low[k]) < 1e-5 && std::fabs(box.high()[k] - high[k]) < 1e-5;
        if (!same)
            continue;
        if (found)
            return 0;
        found = face;
    }
    return found;
}

// The blend faces of the pocket's chamfer and fillet features.
std::set<int> BlendFaces(QVMcPocketFeature* pocket) {
    std::set<int> out;
    for (int i = 0; i < pocket->GetCflFeatures().GetCount(); ++i) {
        CflFeature* blend = pocket->GetCflFeatures()[i];
        if (blend && blend->GetData())
            for (int k = 0; k < blend->GetData()->GetBlendFaces().GetCount(); ++k)
                out.insert(blend->GetData()->GetBlendFaces()[k]);
    }
    return out;
}

// The vertex fillet touches the floor only at the floor's corner: the floor sheet still takes it
// as one of its blends, beside the two floor fillets, and the outline beyond them runs along the
// two walls and the upright fillet between them. Left outside the sheet, the vertex fillet would
// come among the walls, and the mapper's wall test refuses a slot with a spherical wall.
TEST_F(SecondGenerationRoadTest, AStepEndingInAVertexFilletTakesTheVertexFilletAsABlendAndNotAsAWall) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        Part part;
        part.body = pockettest::MakeStepEndingInVertexFillet(nurbs);
        ASSERT_NE(part.body, 0);
        part.faces = miltest::FacesOf(part.body);
        const int floor = FaceAt(part, kUp, QVPosition(5, 3, 5));
        const int wallX = FaceAt(part, QVVector(-1, 0, 0), QVPosition(15, 3, 8));
        const int wallY = FaceAt(part, QVVector(0, -1, 0), QVPosition(5, 8, 8));
        const int upright = FaceWithBox(part, QVPosition(14, 7, 6), QVPosition(15, 8, 10));
        const int vertex = FaceWithBox(part, QVPosition(14, 7, 5), QVPosition(15, 8, 6));
        const int filletX = FaceWithBox(part, QVPosition(0, 7, 5), QVPosition(14, 8, 6));
        const int filletY = FaceWithBox(part, QVPosition(14, 0, 5), QVPosition(15, 7, 6));
        ASSERT_TRUE(floor && wallX && wallY && upright && vertex && filletX && filletY);

        RoadRun run(part, true);
        ASSERT_EQ(run.recognized, 1);
        QVMcPocketFeature* pocket = run.PocketOnFloor(floor);
        ASSERT_NE(pocket, nullptr);
        EXPECT_EQ(SetOf(pocket->GetFaceList4()), std::set<int>{floor});
        EXPECT_EQ(SetOf(pocket->GetFaceList1()), (std::set<int>{wallX, wallY, upright}));
        EXPECT_EQ(SetOf(pocket->GetFaceList3()).count(vertex), 0u);
        const std::set<int> blends = BlendFaces(pocket);
        EXPECT_EQ(blends.count(vertex), 1u);
        EXPECT_EQ(blends.count(filletX), 1u);
        EXPECT_EQ(blends.count(filletY), 1u);
    }
}

} // namespace
} // namespace profilertest
