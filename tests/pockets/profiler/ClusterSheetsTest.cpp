// The cluster's sheets on its bottom sheet and the placement and face checks they use, on the
// stepped blind pocket (a pocket in the floor of a pocket) and plain blocks, each also as a
// B-surface copy.
#include <memory>

#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "ProfilerFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "pockets/profiler/ProfilerSheetGeometry.h"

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
        cluster.GetPockets().RemoveAll();
        delete level0;
        delete level1;
    }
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

} // namespace
} // namespace profilertest
