// The cluster's sheets on its bottom sheet and the placement and face checks they use, on the
// stepped blind pocket (a pocket in the floor of a pocket) and plain blocks, each also as a
// B-surface copy.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MIL/para/MDL/MDLSurface.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVSurface.h"
#include "MIL/para/MDL/QVVertex.h"
#include "PocketTestSupport.h"
#include "ProfilerFixtures.h"
#include "geometry/QVParBox.h"
#include "modelutil/ModelQueryBodies.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "pockets/profiler/McPocketSheetGraph.h"
#include "pockets/profiler/ProfilerSheetGeometry.h"
#include "pk/api/pk.h"
#include "pk/ops/ImprintSections.h"

namespace profilertest {
namespace {

QVBox Square(double low, double high, double z) { return QVBox(QVPosition(low, low, z), QVPosition(high, high, z)); }

QVBox SheetBox(QVUtilSheetFeature* sheet) {
    return sheet && sheet->GetFaces().GetCount() > 0 ? QVFace(sheet->GetFaces()[0]).GetBox() : QVBox();
}

// Two nested rectangular pockets of one axis: both profiles are moved onto the bottom sheet, which
// is cut into three faces; the two inside faces become the pockets' sheets and the rest the top
// sheet at the highest level.
TEST(ClusterSheetsTest, NestedPocketsCutTheBottomSheetIntoTheirSheetsAndTheTopSheet) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Stepped, nurbs);
        ASSERT_NE(part.body, 0);
        const int upper = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
        const int lower = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 2));
        QVMcPocketCluster cluster(QVVector(0, 0, -1));
        QVMcPocketFeature* level0 = FloorPocket(upper, QVPosition(6, 6, 5));
        QVMcPocketFeature* level1 = FloorPocket(lower, QVPosition(10, 10, 2));
        cluster.GetPockets().Add(level0);
        cluster.GetPockets().Add(level1);
        McPocketClusterInfo info;
        info.m_cluster = &cluster;
        info.m_sheetModel = new McPocketSheetModel;

        McPocketProfiler profiler{McPocketRecognitionSettings()};
        profiler.SetBody(QVBody(part.body));
        for (QVMcPocketFeature* p : {level0, level1})
            profiler.MakeLocalProfile(p, part.body, info.m_sheetModel);
        profiler.MakeBottomSheetByPlane(&info);
        ASSERT_EQ(profiler.BuildClusterSheets(&info), 1);

        McPocketSheetModel* model = info.m_sheetModel;
        EXPECT_EQ(model->GetBody().GetNumFaces(), 3);
        ASSERT_EQ(model->m_sheets.GetCount(), 3);
        ASSERT_NE(level0->GetSheetFeature(), nullptr);
        ASSERT_NE(level1->GetSheetFeature(), nullptr);
        EXPECT_EQ(model->m_sheets[0], level0->GetSheetFeature());
        EXPECT_EQ(model->m_sheets[1], level1->GetSheetFeature());
        EXPECT_TRUE(SheetBox(level0->GetSheetFeature()).AreBoxSame(Square(5, 15, 13), 1e-6));
        EXPECT_TRUE(SheetBox(level1->GetSheetFeature()).AreBoxSame(Square(8, 12, 13), 1e-6));
        ASSERT_EQ(model->m_baseSheet, model->m_sheets[2]);
        EXPECT_EQ(model->m_baseSheet->GetGroup(), 2147483647);
        EXPECT_TRUE(SheetBox(model->m_baseSheet).AreBoxSame(model->GetBody().GetBox(), 1e-6));
        EXPECT_EQ(model->m_faceIds.GetCount(), 0);

        // The completion puts the deeper pocket (further along the axis) first at level 0, the
        // pocket around it at level 1, and ties every sheet boundary vertex and edge to the corner
        // edge and wall of its own pocket.
        ASSERT_EQ(profiler.CompleteSheetModel(&info), 1);
        ASSERT_EQ(cluster.GetPockets().GetCount(), 2);
        EXPECT_EQ(cluster.GetPockets()[0], level1);
        EXPECT_EQ(cluster.GetPockets()[1], level0);
        EXPECT_EQ(level1->GetSheetFeature()->GetGroup(), 0);
        EXPECT_EQ(level0->GetSheetFeature()->GetGroup(), 1);
        ASSERT_NE(profiler.GetSheetGraph(), nullptr);
        int level = -1;
        ASSERT_TRUE(profiler.GetSheetGraph()->GetLevelMap().Lookup(level1->GetSheetFeature()->GetFaces()[0], level));
        EXPECT_EQ(level, 0);
        QVMcPocketFeature* owner = nullptr;
        ASSERT_TRUE(model->m_sheetFeatures.Lookup(level0->GetSheetFeature(), owner));
        EXPECT_EQ(owner, level0);
        QVUtilSheetFeature* holder = nullptr;
        ASSERT_TRUE(model->m_faceSheets.Lookup(level1->GetSheetFeature()->GetFaces()[0], holder));
        EXPECT_EQ(holder, level1->GetSheetFeature());

        struct Expected {
            QVMcPocketFeature* pocket;
            QVBox outline;
        };
        const Expected expected[] = {{level0, Square(5, 15, 13)}, {level1, Square(8, 12, 13)}};
        const AQVOrderedMap<int, int>& corners = model->m_faceMaps[McCornerEdgeMap];
        const AQVOrderedMap<int, int>& walls = model->m_faceMaps[McBoundaryFaceMap];
        EXPECT_EQ(corners.GetCount(), 8);
        EXPECT_EQ(walls.GetCount(), 8);
        for (const Expected& e : expected) {
            const int face = e.pocket->GetSheetFeature()->GetFaces()[0];
            for (int edge : OuterEdges(face)) {
                int wall = 0;
                ASSERT_TRUE(walls.Lookup(edge, wall));
                EXPECT_TRUE(e.pocket->GetFaceList9().Find(wall));
                // The wall stands above the sheet edge along the axis.
                const QVPosition mid = QVEdge(edge).GetMidPos();
                const QVBox box = QVFace(wall).GetBox();
                EXPECT_TRUE(box.x_range().low() - 1e-6 <= mid.x() && mid.x() <= box.x_range().high() + 1e-6);
                EXPECT_TRUE(box.y_range().low() - 1e-6 <= mid.y() && mid.y() <= box.y_range().high() + 1e-6);
            }
            QVTagList vertices;
            GetFaceVertices(QVFace(face), vertices);
            for (int i = 0; i < vertices.num_entry(); ++i) {
                const QVPosition at = QVVertex(vertices[i]).GetPoint().Value();
                if (!e.outline.AreBoxSame(e.outline | QVBox(at), 1e-6))
                    continue;
                int corner = 0;
                if (std::fabs(at.x() - e.outline.x_range().low()) > 1e-6 &&
                    std::fabs(at.x() - e.outline.x_range().high()) > 1e-6)
                    continue;
                ASSERT_TRUE(corners.Lookup(vertices[i], corner));
                EXPECT_TRUE(e.pocket->GetEdgeList8().Find(corner));
            }
        }

        // Final profiles: a sheet outside the profile queue is left alone; a queued one becomes
        // the outline of its sheet at its pocket's position, each edge tied to a wall of the
        // pocket and the corners to its corner edges.
        const int before = level1->GetSheetBodyTag();
        EXPECT_EQ(profiler.BuildFinalProfileSheet(level1, model), 1);
        EXPECT_EQ(level1->GetSheetBodyTag(), before);
        model->m_mergedSheets.Add(level1->GetSheetFeature());
        model->m_mergedSheets.Add(level0->GetSheetFeature());
        const struct {
            QVMcPocketFeature* pocket;
            QVBox outline;
        } finals[] = {{level1, QVBox(QVPosition(8, 8, 2), QVPosition(12, 12, 2))},
                      {level0, QVBox(QVPosition(5, 5, 5), QVPosition(15, 15, 5))}};
        for (const auto& f : finals) {
            const AQVList<int> oldWalls = f.pocket->GetFaceList9();
            const AQVList<int> oldCorners = f.pocket->GetEdgeList8();
            ASSERT_EQ(profiler.BuildFinalProfileSheet(f.pocket, model), 1);
            const QVBody final(f.pocket->GetSheetBodyTag());
            ASSERT_FALSE(final.IsNull());
            EXPECT_TRUE(final.GetBox().AreBoxSame(f.outline, 1e-5));
            QVTagList edges;
            final.GetAllEdges(edges);
            ASSERT_EQ(edges.num_entry(), 4);
            EXPECT_EQ(f.pocket->GetEdgeFaceMap().GetCount(), 4);
            for (int i = 0; i < edges.num_entry(); ++i) {
                int wall = 0;
                ASSERT_TRUE(f.pocket->GetEdgeFaceMap().Lookup(edges[i], wall));
                EXPECT_TRUE(oldWalls.Find(wall));
            }
            EXPECT_EQ(f.pocket->GetEdgeList8().GetCount(), 4);
            for (int i = 0; i < f.pocket->GetEdgeList8().GetCount(); ++i)
                EXPECT_TRUE(oldCorners.Find(f.pocket->GetEdgeList8()[i]));
            EXPECT_EQ(f.pocket->GetFaceList9().GetCount(), 4);
            EXPECT_EQ(f.pocket->GetFaceList1().GetCount() + f.pocket->GetFaceList3().GetCount(), 4);
        }
        cluster.GetPockets().RemoveAll();
        delete level0;
        delete level1;
    }
}

// A cluster in which one pocket alone gets a sheet: a pocket bounded by sides only (no walls) has
// its lone sheet dropped and the cluster refused, and the bottom sheet is left uncut; a pocket with
// walls gets its sheet and the rest of the bottom sheet becomes the top sheet. The other pocket is
// a bare level face, which gets no sheet.
TEST(ClusterSheetsTest, LonePocketOfSidesOnlyIsRefusedWithoutCuttingTheBottomSheet) {
    struct Case {
        const char* name;
        bool sidesOnly;
        int result;
        int bottomFaces;
        int sheets;
    };
    const Case cases[] = {{"walls", false, 1, 2, 2}, {"sides only", true, 0, 1, 0}};
    for (bool nurbs : {false, true}) {
        const Part part = blindtest::MakePart(Shape::Stepped, nurbs);
        ASSERT_NE(part.body, 0);
        const int upper = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
        const int lower = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 2));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nurbs ? "B-surface copy, " : "analytic, ") + c.name);
            QVMcPocketCluster cluster(QVVector(0, 0, -1));
            std::unique_ptr<QVMcPocketFeature> level(FloorPocket(upper, QVPosition(6, 6, 5)));
            std::unique_ptr<QVMcPocketFeature> pocket(FloorPocket(lower, QVPosition(10, 10, 2)));
            level->SetKind(4);
            cluster.GetPockets().Add(level.get());
            cluster.GetPockets().Add(pocket.get());
            McPocketClusterInfo info;
            info.m_cluster = &cluster;
            info.m_sheetModel = new McPocketSheetModel;
            McPocketProfiler profiler{McPocketRecognitionSettings()};
            profiler.SetBody(QVBody(part.body));
            profiler.MakeLocalProfile(pocket.get(), part.body, info.m_sheetModel);
            ASSERT_NE(pocket->GetSheetBodyTag(), 0);
            if (c.sidesOnly) {
                pocket->GetFaceList3() = pocket->GetFaceList1();
                pocket->GetFaceList1().RemoveAll();
            }
            profiler.MakeBottomSheetByPlane(&info);
            ASSERT_EQ(info.m_sheetModel->GetBody().GetNumFaces(), 1);
            EXPECT_EQ(profiler.BuildClusterSheets(&info), c.result);
            EXPECT_EQ(info.m_sheetModel->GetBody().GetNumFaces(), c.bottomFaces);
            EXPECT_EQ(info.m_sheetModel->m_sheets.GetCount(), c.sheets);
            EXPECT_EQ(pocket->GetSheetFeature() != nullptr, !c.sidesOnly);
            EXPECT_EQ(level->GetSheetFeature(), nullptr);
            if (!c.sidesOnly && pocket->GetSheetFeature()) {
                EXPECT_TRUE(SheetBox(pocket->GetSheetFeature()).AreBoxSame(Square(8, 12, 13), 1e-6));
            }
            cluster.GetPockets().RemoveAll();
        }
    }
}

// One profiler building the sheets of one cluster after another, with the pocket changed in
// between (walls, a lone support face, walls again), gives each time what a fresh profiler gives:
// what one build of the sheets found out about a pocket is not carried into the next.
TEST(ClusterSheetsTest, EachBuildOfTheSheetsTestsThePocketsAfresh) {
    struct State {
        const char* name;
        bool supportOnly;
        int bottomFaces;
    };
    const State states[] = {{"walls", false, 2}, {"a lone support face", true, 1}, {"walls again", false, 2}};
    struct Outcome {
        int result = -1;
        int bottomFaces = -1;
        int sheets = -1;
    };
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Stepped, nurbs);
        ASSERT_NE(part.body, 0);
        const int upper = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
        const int lower = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 2));
        // The pocket put in the state, profiled when asked, and the cluster's sheets built.
        auto build = [&](McPocketProfiler& profiler, QVMcPocketFeature& level, QVMcPocketFeature& pocket,
                         const State& state, bool profile) {
            pocket.GetFaceList6().RemoveAll();
            if (state.supportOnly)
                pocket.GetFaceList6().Add(upper);
            QVMcPocketCluster cluster(QVVector(0, 0, -1));
            cluster.GetPockets().Add(&level);
            cluster.GetPockets().Add(&pocket);
            McPocketClusterInfo info;
            info.m_cluster = &cluster;
            info.m_sheetModel = new McPocketSheetModel;
            profiler.SetBody(QVBody(part.body));
            if (profile)
                profiler.MakeLocalProfile(&pocket, part.body, info.m_sheetModel);
            profiler.MakeBottomSheetByPlane(&info);
            Outcome out;
            out.result = profiler.BuildClusterSheets(&info);
            out.bottomFaces = info.m_sheetModel->GetBody().GetNumFaces();
            out.sheets = info.m_sheetModel->m_sheets.GetCount();
            cluster.GetPockets().RemoveAll();
            return out;
        };
        McPocketProfiler reused{McPocketRecognitionSettings()};
        std::unique_ptr<QVMcPocketFeature> level(FloorPocket(upper, QVPosition(6, 6, 5)));
        std::unique_ptr<QVMcPocketFeature> pocket(FloorPocket(lower, QVPosition(10, 10, 2)));
        level->SetKind(4);
        bool first = true;
        for (const State& state : states) {
            SCOPED_TRACE(state.name);
            const Outcome got = build(reused, *level, *pocket, state, first);
            first = false;
            McPocketProfiler fresh{McPocketRecognitionSettings()};
            std::unique_ptr<QVMcPocketFeature> freshLevel(FloorPocket(upper, QVPosition(6, 6, 5)));
            std::unique_ptr<QVMcPocketFeature> freshPocket(FloorPocket(lower, QVPosition(10, 10, 2)));
            freshLevel->SetKind(4);
            const Outcome want = build(fresh, *freshLevel, *freshPocket, state, true);
            // Walls cut the bottom sheet; a lone support face keeps the pocket off it.
            EXPECT_EQ(want.bottomFaces, state.bottomFaces);
            EXPECT_EQ(got.result, want.result);
            EXPECT_EQ(got.bottomFaces, want.bottomFaces);
            EXPECT_EQ(got.sheets, want.sheets);
        }
    }
}

// A sheet whose faces fall into two pieces gives them to the neighbouring sheet of lowest level;
// its pocket leaves the cluster but stays alive until the profiler lets go of it.
TEST(ClusterSheetsTest, SplitSheetHandsItsFacesOnAndRetiresItsPocket) {
    const Part part = blindtest::MakePart(Shape::Stepped, false);
    ASSERT_NE(part.body, 0);
    const int upper = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
    const int lower = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 2));
    QVMcPocketCluster cluster(QVVector(0, 0, -1));
    QVMcPocketFeature* level0 = FloorPocket(upper, QVPosition(6, 6, 5));
    QVMcPocketFeature* level1 = FloorPocket(lower, QVPosition(10, 10, 2));
    RelateMcPockets(level1, level0);
    cluster.GetPockets().Add(level0);
    cluster.GetPockets().Add(level1);
    McPocketClusterInfo info;
    info.m_cluster = &cluster;
    info.m_sheetModel = new McPocketSheetModel;
    McPocketRecognitionSettings settings;
    McPocketProfiler profiler(settings);
    profiler.SetBody(QVBody(part.body));
    for (QVMcPocketFeature* p : {level0, level1})
        profiler.MakeLocalProfile(p, part.body, info.m_sheetModel);
    profiler.MakeBottomSheetByPlane(&info);
    ASSERT_EQ(profiler.BuildClusterSheets(&info), 1);
    ASSERT_EQ(profiler.CompleteSheetModel(&info), 1);
    // The inner pocket's sheet takes the top face too: two pieces that touch only the ring.
    QVUtilSheetFeature* inner = level1->GetSheetFeature();
    QVUtilSheetFeature* ring = level0->GetSheetFeature();
    const int innerFace = inner->GetFaces()[0];
    const int topFace = info.m_sheetModel->m_baseSheet->GetFaces()[0];
    inner->GetFaces().Add(topFace);

    ASSERT_EQ(profiler.SplitDisconnectedSheets(&info), 1);
    ASSERT_EQ(cluster.GetPockets().GetCount(), 1);
    EXPECT_EQ(cluster.GetPockets()[0], level0);
    ASSERT_EQ(profiler.GetRetiredPockets().GetCount(), 1);
    EXPECT_EQ(profiler.GetRetiredPockets()[0], level1);
    EXPECT_EQ(level1->GetKind(), 1); // still alive for whoever holds it
    EXPECT_FALSE(info.m_sheetModel->m_sheets.Find(inner));
    EXPECT_TRUE(ring->GetFaces().Find(innerFace));
    QVUtilSheetFeature* holder = nullptr;
    ASSERT_TRUE(info.m_sheetModel->m_faceSheets.Lookup(innerFace, holder));
    EXPECT_EQ(holder, ring);
    int level = -1;
    ASSERT_TRUE(profiler.GetSheetGraph()->GetLevelMap().Lookup(innerFace, level));
    EXPECT_EQ(level, ring->GetGroup());

    profiler.DeleteRetiredPockets();
    EXPECT_EQ(profiler.GetRetiredPockets().GetCount(), 0);
    EXPECT_EQ(level0->GetPrecedingPockets().GetCount(), 0);
    cluster.GetPockets().RemoveAll();
    delete level0;
}

// Profiling all sheets passes over a one-face sheet that its pocket's profile covers exactly and
// queues every other sheet once, however often it is asked.
TEST(ClusterSheetsTest, ProfileAllSheetsQueuesEachSheetOnce) {
    const Part part = blindtest::MakePart(Shape::Stepped, false);
    ASSERT_NE(part.body, 0);
    const int upper = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
    const int lower = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 2));
    QVMcPocketCluster cluster(QVVector(0, 0, -1));
    QVMcPocketFeature* level0 = FloorPocket(upper, QVPosition(6, 6, 5));
    QVMcPocketFeature* level1 = FloorPocket(lower, QVPosition(10, 10, 2));
    cluster.GetPockets().Add(level0);
    cluster.GetPockets().Add(level1);
    McPocketClusterInfo info;
    info.m_cluster = &cluster;
    info.m_sheetModel = new McPocketSheetModel;
    McPocketProfiler profiler{McPocketRecognitionSettings()};
    profiler.SetBody(QVBody(part.body));
    for (QVMcPocketFeature* p : {level0, level1})
        profiler.MakeLocalProfile(p, part.body, info.m_sheetModel);
    profiler.MakeBottomSheetByPlane(&info);
    ASSERT_EQ(profiler.BuildClusterSheets(&info), 1);
    ASSERT_EQ(profiler.CompleteSheetModel(&info), 1);

    profiler.ProfileAllSheets(&info);
    EXPECT_EQ(info.m_sheetModel->m_mergedSheets.GetCount(), 0);
    // The outer pocket's sheet takes the top face too: it is queued, once.
    level0->GetSheetFeature()->GetFaces().Add(info.m_sheetModel->m_baseSheet->GetFaces()[0]);
    profiler.ProfileAllSheets(&info);
    profiler.ProfileAllSheets(&info);
    ASSERT_EQ(info.m_sheetModel->m_mergedSheets.GetCount(), 1);
    EXPECT_EQ(info.m_sheetModel->m_mergedSheets[0], level0->GetSheetFeature());
    cluster.GetPockets().RemoveAll();
    delete level0;
    delete level1;
}

// The edge pick for profiles with inner loops: the face whose edges are all new is chosen; when
// every edge of both faces beside the first new edge is new, the edges tell nothing and no face is
// chosen (a success without a face would give the pocket a sheet on a null face).
TEST(ClusterSheetsTest, EdgePickChoosesNoFaceWhenTheEdgesTellNothing) {
    const Part block = blindtest::MakeBlock();
    ASSERT_NE(block.body, 0);
    const int top = blindtest::PlanarFace(block, kUp, QVPosition(10, 10, 10));
    ASSERT_NE(top, 0);
    McPocketProfiler profiler{McPocketRecognitionSettings()};

    QVTagList topEdges;
    for (int e : OuterEdges(top))
        topEdges.push(e);
    QVFace chosen;
    ASSERT_EQ(profiler.PickImprintedFaceByEdges(topEdges, chosen), 1);
    EXPECT_EQ(chosen.GetTag(), top);

    QVTagList all;
    QVBody(block.body).GetAllEdges(all);
    QVFace none;
    EXPECT_EQ(profiler.PickImprintedFaceByEdges(all, none), 0);
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(profiler.PickImprintedFaceByEdges(QVTagList(), none), 0);
}

// A two-pocket cluster whose first pocket is a through pocket is refused when its opening face
// lies more than ten times its longest corner edge from the second pocket's floor.
TEST(ClusterSheetsTest, PocketsTooFarApartAreRefused) {
    const Part part = blindtest::MakeTinyFeatures();
    ASSERT_NE(part.body, 0);
    const int floor = blindtest::PlanarFace(part, kUp, QVPosition(5.0002, 5.0002, 9));
    const int top = blindtest::PlanarFace(part, kUp, QVPosition(1, 1, 10));
    ASSERT_NE(floor, 0);
    ASSERT_NE(top, 0);
    const std::vector<int> edges = OuterEdges(floor); // 0.0005 long
    const std::vector<int> walls = OuterNeighbours(floor);
    ASSERT_FALSE(walls.empty());
    const int upright = pockettest::SharedEdge(walls[0], walls[1]); // 1 long
    ASSERT_NE(upright, 0);
    struct Case {
        const char* name;
        int corner;
        int result;
    };
    const Case cases[] = {{"opening 1 away, corner edges 0.0005 long", edges[0], 0},
                          {"opening 1 away, corner edges 1 long", upright, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVMcPocketCluster cluster(QVVector(0, 0, -1));
        QVMcPocketFeature through;
        through.SetKind(2);
        through.GetFaceList1().Add(walls[0]);
        through.GetFaceList5().Add(top);
        through.GetEdgeList8().Add(c.corner);
        std::unique_ptr<QVMcPocketFeature> blind(FloorPocket(floor, QVPosition(5.0002, 5.0002, 9)));
        cluster.GetPockets().Add(&through);
        cluster.GetPockets().Add(blind.get());
        McPocketProfiler profiler{McPocketRecognitionSettings()};
        EXPECT_EQ(profiler.CheckPocketGap(&cluster), c.result);
        cluster.GetPockets().RemoveAll();
    }
    McPocketProfiler profiler{McPocketRecognitionSettings()};
    EXPECT_EQ(profiler.CheckPocketGap(nullptr), 1);
}

TEST(ClusterSheetsTest, PlacementProjectionAndFaceSizeChecks) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Sharp, nurbs);
        ASSERT_NE(part.body, 0);
        const int floor = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 5));
        const int top = blindtest::PlanarFace(part, kUp, QVPosition(1, 1, 10));
        QVBody profile = CreateFaceSheetBody(QVFace(floor));
        QVBody cluster = CreateFaceSheetBody(QVFace(top));
        cluster.Transform(GetTranslateTransf(QVVector(3, 4, 6))); // the sheet at z = 16, off across

        // The copy comes to the cluster sheet's level along the direction, either way round.
        for (const QVUnitVector& d : {QVUnitVector(0, 0, 1), QVUnitVector(0, 0, -1)}) {
            QVBody placed;
            ASSERT_EQ(PlacePocketSheetCopy(profile, cluster, d, placed), 1);
            EXPECT_TRUE(placed.GetBox().AreBoxSame(Square(5, 15, 16), 1e-6));
            placed.DeleteBody();
        }
        QVBody none;
        QVBody placed;
        EXPECT_EQ(PlacePocketSheetCopy(none, cluster, QVUnitVector(0, 0, 1), placed), 0);
        EXPECT_TRUE(placed.IsNull());

        // The floor's interior point projected on the sheet's plane.
        std::unique_ptr<QVMcPocketFeature> pocket(FloorPocket(floor, QVPosition(10, 10, 5)));
        QVPosition point(-1, -1, -1);
        ASSERT_EQ(ProjectPocketPointOnSheet(pocket.get(), cluster, point), 1);
        EXPECT_NEAR(point.z(), 16.0, 1e-9);
        EXPECT_EQ(IsPointOnFace(QVFace(floor), QVPosition(point.x(), point.y(), 5.0), 1), 1);
        QVMcPocketFeature empty;
        QVPosition untouched(7, 7, 7);
        EXPECT_EQ(ProjectPocketPointOnSheet(&empty, cluster, untouched), 0);
        EXPECT_EQ(untouched, QVPosition(7, 7, 7));
        const std::vector<int> curved = blindtest::CurvedFaces(blindtest::MakePart(Shape::Round, nurbs));
        ASSERT_FALSE(curved.empty());
        QVBody round = CreateFaceSheetBody(QVFace(curved[0]));
        EXPECT_EQ(ProjectPocketPointOnSheet(pocket.get(), round, untouched), 0);

        // Laid onto a face's plane from either side; equal boxes coincide.
        for (double dz : {-3.0, 4.0}) {
            QVBody moved = profile.Copy();
            moved.Transform(GetTranslateTransf(QVVector(0, 0, dz)));
            MoveBodyOntoFacePlane(moved, QVFace(floor));
            EXPECT_NEAR(moved.GetBox().z_range().low(), 5.0, 1e-6);
            EXPECT_EQ(FacesCoincideByBox(moved.GetFirstFace(), QVFace(floor)), 1);
            moved.DeleteBody();
        }
        EXPECT_EQ(FacesCoincideByBox(QVFace(floor), QVFace(top)), 0);
        EXPECT_EQ(FacesCoincideByBox(QVFace(), QVFace(top)), 0);

        // Size check: the same face stands; a face of another size is cleared; null faces pass.
        QVFace same(floor);
        EXPECT_EQ(CheckSheetFaceSize(QVFace(floor), same), 1);
        EXPECT_EQ(same.GetTag(), floor);
        QVFace bigger(top);
        EXPECT_EQ(CheckSheetFaceSize(QVFace(floor), bigger), 0);
        EXPECT_TRUE(bigger.IsNull());
        QVFace nothing;
        EXPECT_EQ(CheckSheetFaceSize(QVFace(floor), nothing), 1);

        // The point search skips a point on an edge and finds the face that holds it inside.
        QVTagList edges;
        for (int e : OuterEdges(floor))
            edges.push(e);
        QVFace found;
        EXPECT_EQ(FindImprintFaceAtPoint(edges, QVPosition(5, 10, 5), found), 0);
        EXPECT_TRUE(found.IsNull());
        ASSERT_EQ(FindImprintFaceAtPoint(edges, QVPosition(10, 10, 5), found), 1);
        EXPECT_EQ(found.GetTag(), floor);
        profile.DeleteBody();
        cluster.DeleteBody();
        round.DeleteBody();
    }
}

// The reference point on the sheet comes from the floor's interior point as the caller hands it
// (the profiler keeps those of the part's faces for a cluster), asked once per floor; a pocket
// without a floor is measured on its profile sheet as it stands now, never from a point kept for
// an earlier sheet, whose tag a later sheet may take.
TEST(ClusterSheetsTest, ReferencePointTakesTheFloorPointGivenAndMeasuresAProfileSheetAfresh) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Sharp, nurbs);
        ASSERT_NE(part.body, 0);
        const int floor = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 5));
        const int top = blindtest::PlanarFace(part, kUp, QVPosition(1, 1, 10));
        QVBody cluster = CreateFaceSheetBody(QVFace(top));
        cluster.Transform(GetTranslateTransf(QVVector(3, 4, 6))); // the sheet at z = 16

        std::vector<int> asked;
        auto given = [&asked](const QVPosition& at) {
            return [&asked, at](const QVFace& f) {
                asked.push_back(f.GetTag());
                return at;
            };
        };
        std::unique_ptr<QVMcPocketFeature> pocket(FloorPocket(floor, QVPosition(10, 10, 5)));
        QVPosition fresh;
        ASSERT_EQ(ProjectPocketPointOnSheet(pocket.get(), cluster, fresh), 1);
        struct Case {
            const char* name;
            QVPosition floorPoint;
            QVPosition expected;
        };
        const Case cases[] = {
            {"the floor's own interior point", GetFaceInteriorPoint(QVFace(floor)), fresh},
            {"a point kept elsewhere on the floor", QVPosition(12, 8, 5), QVPosition(12, 8, 16)},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            asked.clear();
            QVPosition point;
            ASSERT_EQ(ProjectPocketPointOnSheet(pocket.get(), cluster, point, given(c.floorPoint)), 1);
            EXPECT_EQ(point, c.expected);
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0], floor);
        }

        // No floor: the profile sheet's face, followed when another sheet replaces it (the pocket
        // deletes the sheet it held, so the next may well take its tags).
        QVMcPocketFeature bare;
        const struct {
            double shift;
            double low;
            double high;
        } sheets[] = {{0.0, 5.0, 15.0}, {20.0, 25.0, 35.0}};
        for (const auto& s : sheets) {
            QVBody profile = CreateFaceSheetBody(QVFace(floor));
            profile.Transform(GetTranslateTransf(QVVector(s.shift, 0, 0)));
            bare.SetSheetBodyTag(profile.GetTag());
            asked.clear();
            QVPosition point;
            QVPosition plain;
            ASSERT_EQ(ProjectPocketPointOnSheet(&bare, cluster, point, given(QVPosition(12, 8, 5))), 1);
            ASSERT_EQ(ProjectPocketPointOnSheet(&bare, cluster, plain), 1);
            EXPECT_TRUE(asked.empty());
            EXPECT_EQ(point, plain);
            EXPECT_NEAR(point.z(), 16.0, 1e-9);
            EXPECT_GT(point.x(), s.low);
            EXPECT_LT(point.x(), s.high);
            // Setting the next sheet deletes this one; the last goes with the pocket.
        }
        cluster.DeleteBody();
    }
}

// The nested pockets' sheets on the B-surface copy are those of the analytic part: the same area,
// loops and plane for each pocket's sheet and the top sheet. The profiles moved onto the bottom
// sheet lie in its plane, on the copy on B-surfaces lying exactly in it, so the imprints work out no
// section curve on either part.
TEST(ClusterSheetsTest, BSurfaceCopyGivesTheAnalyticSheetsWithoutSections) {
    struct SheetFigures {
        double area;
        int loops;
        double z;
        double normalZ;
    };
    std::vector<SheetFigures> found[2];
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Stepped, nurbs);
        ASSERT_NE(part.body, 0);
        const int upper = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
        const int lower = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 2));
        QVMcPocketCluster cluster(QVVector(0, 0, -1));
        QVMcPocketFeature* level0 = FloorPocket(upper, QVPosition(6, 6, 5));
        QVMcPocketFeature* level1 = FloorPocket(lower, QVPosition(10, 10, 2));
        cluster.GetPockets().Add(level0);
        cluster.GetPockets().Add(level1);
        McPocketClusterInfo info;
        info.m_cluster = &cluster;
        info.m_sheetModel = new McPocketSheetModel;
        McPocketProfiler profiler{McPocketRecognitionSettings()};
        profiler.SetBody(QVBody(part.body));
        for (QVMcPocketFeature* p : {level0, level1})
            profiler.MakeLocalProfile(p, part.body, info.m_sheetModel);
        profiler.MakeBottomSheetByPlane(&info);
        const long sections = kivu::pk::ops::ImprintSectionRuns();
        ASSERT_EQ(profiler.BuildClusterSheets(&info), 1);
        EXPECT_EQ(kivu::pk::ops::ImprintSectionRuns(), sections);
        ASSERT_EQ(info.m_sheetModel->m_sheets.GetCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QVUtilSheetFeature* sheet = info.m_sheetModel->m_sheets[i];
            ASSERT_EQ(sheet->GetFaces().GetCount(), 1);
            const QVFace face(sheet->GetFaces()[0]);
            QVPosition point;
            QVUnitVector normal;
            ASSERT_EQ(GetPlanarFaceParams(face, point, normal), 1);
            found[nurbs ? 1 : 0].push_back({face.GetArea(0.01), GetFaceNumLoops(face), point.z(), normal.z()});
        }
        cluster.GetPockets().RemoveAll();
        delete level0;
        delete level1;
    }
    ASSERT_EQ(found[0].size(), found[1].size());
    // The pockets' sheets 10 x 10 round the 4 x 4 hole, 4 x 4, and the top sheet round both.
    EXPECT_NEAR(found[0][0].area, 84.0, 1e-3);
    EXPECT_NEAR(found[0][1].area, 16.0, 1e-3);
    for (size_t i = 0; i < found[0].size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(found[1][i].area, found[0][i].area, 1e-6 * found[0][i].area);
        EXPECT_EQ(found[1][i].loops, found[0][i].loops);
        EXPECT_NEAR(found[1][i].z, found[0][i].z, 1e-9);
        EXPECT_NEAR(std::fabs(found[1][i].normalZ), 1.0, 1e-12);
        EXPECT_NEAR(found[1][i].normalZ, found[0][i].normalZ, 1e-12);
    }
}

// The bottom sheet by plane is the piece of the plane (through the pocket's position, moved back
// along the axis) inside the grown body box: the same piece a block imprinted on the whole plane
// cuts out. A plane square to the box gets it without a section; a slanted one by the imprint.
TEST(ClusterSheetsTest, BottomSheetByPlaneIsThePieceOfThePlaneInsideTheGrownBox) {
    struct Case {
        const char* name;
        QVVector axis;
        bool square;
    };
    const Case cases[] = {
        {"down", QVVector(0, 0, -1), true},
        {"up", QVVector(0, 0, 1), true},
        {"along x", QVVector(1, 0, 0), true},
        {"against y", QVVector(0, -1, 0), true},
        {"slanted", QVVector(1, 2, -2), false},
    };
    for (bool nurbs : {false, true}) {
        const Part part = blindtest::MakePart(Shape::Stepped, nurbs);
        ASSERT_NE(part.body, 0);
        const int upper = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nurbs ? "B-surface copy, " : "analytic, ") + c.name);
            const QVUnitVector axis = normalise(c.axis);
            QVMcPocketCluster cluster(c.axis);
            QVMcPocketFeature* pocket = FloorPocket(upper, QVPosition(6, 6, 5));
            cluster.GetPockets().Add(pocket);
            McPocketClusterInfo info;
            info.m_cluster = &cluster;
            info.m_sheetModel = new McPocketSheetModel;
            McPocketProfiler profiler{McPocketRecognitionSettings()};
            profiler.SetBody(QVBody(part.body));
            const long sections = kivu::pk::ops::ImprintSectionRuns();
            profiler.MakeBottomSheetByPlane(&info);
            EXPECT_EQ(kivu::pk::ops::ImprintSectionRuns() == sections, c.square);
            const QVBody made = info.m_sheetModel->GetBody();
            ASSERT_FALSE(made.IsNull());
            ASSERT_EQ(made.GetNumFaces(), 1);

            // The same piece cut out of the whole plane by the imprint of a block.
            QVBox box = profiler.GetBodyBox();
            const double extent = (box % axis).length();
            box.expand(5.0 * extent);
            const QVPosition origin = QVPosition(6, 6, 5) - (profiler.GetSheetOffsetFactor() * extent) * axis;
            QVModelOps ops;
            QVSurface plane;
            ASSERT_EQ(ops.CreatePlane(origin, axis, plane), 1);
            QVParBox range;
            QVBody whole, cut;
            ASSERT_TRUE(MDLSurface(plane.GetTag()).GetUVRange(range).IsOk());
            ASSERT_EQ(ops.MakeSheetFromSurface(plane, range, whole), 1);
            ASSERT_EQ(ModelQueryBox().FindFaceBoundedByBoxImprint(box, whole, cut), 1);
            whole.DeleteBody();

            const QVFace face = made.GetFirstFace(), expected = cut.GetFirstFace();
            QVPosition point;
            QVUnitVector normal;
            ASSERT_EQ(GetPlanarFaceParams(face, point, normal), 1);
            EXPECT_NEAR(std::fabs(normal % axis), 1.0, 1e-12);
            EXPECT_NEAR((point - origin) % axis, 0.0, 1e-9);
            const double area = expected.GetArea(0.01);
            EXPECT_NEAR(face.GetArea(0.01), area, 1e-9 * area);
            EXPECT_EQ(GetFaceNumLoops(face), 1);
            EXPECT_TRUE(face.GetBox().AreBoxSame(expected.GetBox(), 1e-6 * (box.high() - box.low()).len()));
            cut.DeleteBody();
            cluster.GetPockets().RemoveAll();
            delete pocket;
        }
    }
}

// A profile sheet may lie in another partition than the bottom sheet (left there by an earlier
// recognition run). Each pocket's sheet is the same whichever partition either profile sheet lies
// in, in either order of the two nested pockets: also where the outer pocket's outline is imprinted
// round the inner one's already on the bottom sheet, which the kernel could not split a tool of
// another partition along.
TEST(ClusterSheetsTest, ProfileSheetsGiveTheSameSheetsWhicheverPartitionTheyLieIn) {
    struct Case {
        const char* name;
        bool moveInner; // which profile sheets go to another partition
        bool moveOuter;
    } cases[] = {
        {"one partition", false, false},
        {"inner apart", true, false},
        {"outer apart", false, true},
        {"both apart", true, true},
    };
    struct SheetFigures {
        double area;
        int loops;
    };
    PK_PARTITION_t other = 0;
    for (bool nurbs : {false, true}) {
        for (bool innerFirst : {false, true}) {
            // The figures of the inner sheet, the outer sheet and the top sheet in one partition.
            std::vector<SheetFigures> expected;
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(nurbs ? "B-surface copy, " : "analytic, ") +
                             (innerFirst ? "inner first, " : "outer first, ") + c.name);
                const Part part = blindtest::MakePart(Shape::Stepped, nurbs);
                ASSERT_NE(part.body, 0);
                if (other == 0) {
                    ASSERT_EQ(PK_PARTITION_create_empty(&other), PK_ERROR_no_errors);
                }
                const int upper = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
                const int lower = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 2));
                QVMcPocketCluster cluster(QVVector(0, 0, -1));
                QVMcPocketFeature* outer = FloorPocket(upper, QVPosition(6, 6, 5));
                QVMcPocketFeature* inner = FloorPocket(lower, QVPosition(10, 10, 2));
                cluster.GetPockets().Add(innerFirst ? inner : outer);
                cluster.GetPockets().Add(innerFirst ? outer : inner);
                McPocketClusterInfo info;
                info.m_cluster = &cluster;
                info.m_sheetModel = new McPocketSheetModel;
                McPocketProfiler profiler{McPocketRecognitionSettings()};
                profiler.SetBody(QVBody(part.body));
                for (QVMcPocketFeature* p : {outer, inner})
                    profiler.MakeLocalProfile(p, part.body, info.m_sheetModel);
                ASSERT_NE(outer->GetSheetBodyTag(), 0);
                ASSERT_NE(inner->GetSheetBodyTag(), 0);
                if (c.moveInner) {
                    ASSERT_EQ(PK_BODY_change_partition(inner->GetSheetBodyTag(), other), PK_ERROR_no_errors);
                }
                if (c.moveOuter) {
                    ASSERT_EQ(PK_BODY_change_partition(outer->GetSheetBodyTag(), other), PK_ERROR_no_errors);
                }
                profiler.MakeBottomSheetByPlane(&info);
                ASSERT_EQ(profiler.BuildClusterSheets(&info), 1);
                McPocketSheetModel* model = info.m_sheetModel;
                ASSERT_NE(inner->GetSheetFeature(), nullptr);
                ASSERT_NE(outer->GetSheetFeature(), nullptr);
                // The bottom sheet lies below the last pocket of the list: its height follows the order.
                const double z = model->GetBody().GetBox().low().z();
                EXPECT_TRUE(SheetBox(inner->GetSheetFeature()).AreBoxSame(Square(8, 12, z), 1e-6));
                EXPECT_TRUE(SheetBox(outer->GetSheetFeature()).AreBoxSame(Square(5, 15, z), 1e-6));
                EXPECT_EQ(model->GetBody().GetNumFaces(), 3);
                ASSERT_EQ(model->m_sheets.GetCount(), 3);
                ASSERT_EQ(model->m_baseSheet, model->m_sheets[2]);
                std::vector<SheetFigures> found;
                for (QVUtilSheetFeature* sheet :
                     {inner->GetSheetFeature(), outer->GetSheetFeature(), model->m_baseSheet}) {
                    ASSERT_EQ(sheet->GetFaces().GetCount(), 1);
                    const QVFace face(sheet->GetFaces()[0]);
                    found.push_back({face.GetArea(0.01), GetFaceNumLoops(face)});
                }
                // The outer pocket's sheet is its 10 x 10 outline round the inner 4 x 4 one.
                EXPECT_NEAR(found[0].area, 16.0, 1e-3);
                EXPECT_EQ(found[0].loops, 1);
                EXPECT_NEAR(found[1].area, 84.0, 1e-3);
                EXPECT_EQ(found[1].loops, 2);
                if (expected.empty()) {
                    expected = found;
                } else {
                    for (size_t i = 0; i < found.size(); ++i) {
                        SCOPED_TRACE(i);
                        EXPECT_NEAR(found[i].area, expected[i].area, 1e-9 * expected[i].area);
                        EXPECT_EQ(found[i].loops, expected[i].loops);
                    }
                }
                cluster.GetPockets().RemoveAll();
                delete outer;
                delete inner;
            }
        }
    }
    PK_PARTITION_delete_o_t options;
    PK_PARTITION_delete_o_m(options);
    options.delete_non_empty = PK_LOGICAL_true;
    PK_PARTITION_delete(other, &options);
}

} // namespace
} // namespace profilertest
