// Island pockets inside a final profile, on the pocket with an island boss and its B-surface copy:
// the pocket's sheet is the bottom-sheet ring round the boss, cut into two faces, so that the
// boss's outline runs across them; the boss top's pocket becomes the island.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include <memory>
#include <string>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "PocketFixtures.h"
#include "ProfilerFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"

namespace profilertest {
namespace {

TopoDS_Face Polygon(std::initializer_list<gp_Pnt> points) {
    BRepBuilderAPI_MakePolygon polygon;
    for (const gp_Pnt& p : points)
        polygon.Add(p);
    polygon.Close();
    return BRepBuilderAPI_MakeFace(polygon.Wire(), true).Face();
}

// A bottom sheet at z = 16: the ring [5, 15]^2 round the square [9, 11]^2, cut along x = 10 into
// two faces (first in the body), the square, and the frame [0, 20]^2 round the ring.
int SplitRingSheet(bool nurbs) {
    const double z = 16;
    BRepBuilderAPI_Sewing sewing(1e-6);
    sewing.Add(Polygon({gp_Pnt(5, 5, z), gp_Pnt(10, 5, z), gp_Pnt(10, 9, z), gp_Pnt(9, 9, z), gp_Pnt(9, 11, z),
                        gp_Pnt(10, 11, z), gp_Pnt(10, 15, z), gp_Pnt(5, 15, z)}));
    sewing.Add(Polygon({gp_Pnt(10, 5, z), gp_Pnt(15, 5, z), gp_Pnt(15, 15, z), gp_Pnt(10, 15, z),
                        gp_Pnt(10, 11, z), gp_Pnt(11, 11, z), gp_Pnt(11, 9, z), gp_Pnt(10, 9, z)}));
    sewing.Add(Polygon({gp_Pnt(9, 9, z), gp_Pnt(11, 9, z), gp_Pnt(11, 11, z), gp_Pnt(9, 11, z)}));
    {
        BRepBuilderAPI_MakePolygon outer;
        for (const gp_Pnt& p : {gp_Pnt(0, 0, z), gp_Pnt(20, 0, z), gp_Pnt(20, 20, z), gp_Pnt(0, 20, z)})
            outer.Add(p);
        outer.Close();
        BRepBuilderAPI_MakePolygon hole;
        for (const gp_Pnt& p : {gp_Pnt(5, 5, z), gp_Pnt(5, 15, z), gp_Pnt(15, 15, z), gp_Pnt(15, 5, z)})
            hole.Add(p);
        hole.Close();
        BRepBuilderAPI_MakeFace frame(outer.Wire(), true);
        frame.Add(hole.Wire());
        sewing.Add(frame.Face());
    }
    sewing.Perform();
    return pockettest::ToBody(sewing.SewedShape(), nurbs, false);
}

bool OnHole(const QVPosition& p) {
    const bool x = std::fabs(p.x() - 9) < 1e-6 || std::fabs(p.x() - 11) < 1e-6;
    const bool y = std::fabs(p.y() - 9) < 1e-6 || std::fabs(p.y() - 11) < 1e-6;
    return (x && p.y() > 9 - 1e-6 && p.y() < 11 + 1e-6) || (y && p.x() > 9 - 1e-6 && p.x() < 11 + 1e-6);
}

struct IslandCluster {
    IslandCluster(bool nurbs, bool splitSheet) : part(blindtest::MakePart(Shape::Boss, nurbs)) {
        ring = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
        bossTop = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 8));
        outer = new QVMcPocketFeature;
        outer->SetKind(1);
        outer->SetAxis(QVVector(0, 0, -1));
        outer->SetReferencePoint(QVVector(6, 6, 5));
        outer->GetFaceList4().Add(ring);
        outer->GetFaceList1().Add(OuterNeighbours(ring).front());
        outer->SetSheetBodyTag(CreateFaceSheetBody(QVFace(ring)).GetTag());
        boss = new QVMcPocketFeature;
        boss->SetKind(1);
        boss->SetAxis(QVVector(0, 0, -1));
        boss->SetReferencePoint(QVVector(10, 10, 8));
        boss->GetFaceList4().Add(bossTop);
        for (int f : OuterNeighbours(bossTop))
            boss->GetFaceList3().Add(f);
        bossWall = boss->GetFaceList3()[0];

        auto* outerSheet = new QVUtilSheetFeature;
        outerSheet->SetGroup(0);
        const int sheetBody = splitSheet ? SplitRingSheet(nurbs) : CreateFaceSheetBody(QVFace(ring)).GetTag();
        QVTagList faces;
        QVBody(sheetBody).GetAllFaces(faces);
        for (int i = 0; i < faces.num_entry(); ++i) {
            const QVBox box = QVFace(faces[i]).GetBox();
            const bool ringPiece = box.x_range().low() > 4.5 && box.x_range().high() < 15.5 &&
                                   (box.x_range().high() - box.x_range().low()) > 4.5;
            if (splitSheet && !ringPiece)
                continue;
            outerSheet->GetFaces().Add(faces[i]);
            QVTagList edges;
            GetFaceEdges(QVFace(faces[i]), edges);
            for (int k = 0; k < edges.num_entry(); ++k)
                if (OnHole(QVEdge(edges[k]).GetMidPos()))
                    model->m_faceMaps[McBoundaryFaceMap].SetAt(edges[k], bossWall);
        }
        outer->SetSheetFeature(outerSheet);
        auto* bossSheet = new QVUtilSheetFeature;
        bossSheet->SetGroup(1);
        bossSheet->GetFaces().Add(bossTop);
        boss->SetSheetFeature(bossSheet);
        model->m_sheets.Add(outerSheet);
        model->m_sheets.Add(bossSheet);
        model->m_sheetFeatures.SetAt(outerSheet, outer);
        model->m_sheetFeatures.SetAt(bossSheet, boss);
        cluster.GetPockets().Add(outer);
        cluster.GetPockets().Add(boss);
        info.m_cluster = &cluster;
        info.m_sheetModel = model;
    }
    ~IslandCluster() {
        cluster.GetPockets().RemoveAll();
        delete outer;
        delete boss;
    }
    Part part;
    int ring = 0, bossTop = 0, bossWall = 0;
    QVMcPocketFeature* outer = nullptr;
    QVMcPocketFeature* boss = nullptr;
    McPocketSheetModel* model = new McPocketSheetModel; // owned by the info
    QVMcPocketCluster cluster{QVVector(0, 0, -1)};
    McPocketClusterInfo info;
};

// The boss's outline runs across the two faces of the pocket's sheet and along the boss walls:
// the boss top's pocket, the nearest smaller one of the cluster, leaves the sheet model and
// becomes the pocket's island (kind 4, its child) on the pocket's floor, its side faces now its
// walls. Round a hole inside a single face there is no island.
TEST(IslandPocketsTest, BossInsideTheSheetBecomesAnIsland) {
    for (bool nurbs : {false, true}) {
        for (bool split : {true, false}) {
            SCOPED_TRACE(std::string(nurbs ? "B-surface copy" : "analytic") + (split ? ", split ring" : ", one face"));
            IslandCluster c(nurbs, split);
            ASSERT_NE(c.part.body, 0);
            ASSERT_EQ(c.outer->GetSheetFeature()->GetFaces().GetCount(), split ? 2 : 1);
            const std::vector<int> sides = {c.boss->GetFaceList3()[0], c.boss->GetFaceList3()[1]};
            QVUtilSheetFeature* bossSheet = c.boss->GetSheetFeature();
            McPocketRecognitionSettings settings;
            McPocketProfiler profiler(settings);
            EXPECT_EQ(profiler.DeriveIslandPockets(c.outer, &c.info), 1);
            if (!split) {
                EXPECT_EQ(c.boss->GetKind(), 1);
                EXPECT_EQ(c.outer->GetChildPockets().GetCount(), 0);
                EXPECT_TRUE(c.model->m_sheets.Find(bossSheet));
                continue;
            }
            EXPECT_EQ(c.boss->GetKind(), 4);
            ASSERT_EQ(c.outer->GetChildPockets().GetCount(), 1);
            EXPECT_EQ(c.outer->GetChildPockets()[0], c.boss);
            ASSERT_EQ(c.boss->GetParentPockets().GetCount(), 1);
            EXPECT_EQ(c.boss->GetParentPockets()[0], c.outer);
            EXPECT_EQ(c.boss->GetFaceList6().GetCount(), 1);
            EXPECT_TRUE(c.boss->GetFaceList6().Find(c.ring));
            EXPECT_EQ(c.boss->GetFaceList1().GetCount(), 4);
            EXPECT_TRUE(c.boss->GetFaceList1().Find(sides[0]));
            EXPECT_EQ(c.boss->GetFaceList3().GetCount(), 0);
            EXPECT_EQ(c.boss->GetSheetFeature(), nullptr);
            EXPECT_FALSE(c.model->m_sheets.Find(bossSheet));
            EXPECT_EQ(c.outer->GetWallLessMark(), 0);

            // A second island on the same floor merges into the first, which keeps the longer
            // wall list.
            QVMcPocketFeature again;
            again.GetFaceList4().Add(c.bossTop);
            again.GetFaceList1().Add(sides[0]);
            EXPECT_EQ(profiler.MergeWithExistingIsland(c.outer, &again), 1);
            EXPECT_EQ(c.boss->GetFaceList1().GetCount(), 4);
            QVMcPocketFeature elsewhere;
            elsewhere.GetFaceList4().Add(c.ring);
            EXPECT_EQ(profiler.MergeWithExistingIsland(c.outer, &elsewhere), 0);
        }
    }
}

// A face stands above a plane when its inside lies on the plane's outward side.
TEST(IslandPocketsTest, FaceAbovePlane) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Boss, nurbs);
        ASSERT_NE(part.body, 0);
        const QVFace ring(blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5)));
        const QVFace top(blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 8)));
        EXPECT_EQ(McPocketProfiler::IsFaceAbovePlane(top, ring), 1);
        EXPECT_EQ(McPocketProfiler::IsFaceAbovePlane(ring, top), 0);
        EXPECT_EQ(McPocketProfiler::IsFaceAbovePlane(ring, ring), 0);
        EXPECT_EQ(McPocketProfiler::IsFaceAbovePlane(QVFace(), ring), 0);
    }
}

} // namespace
} // namespace profilertest
