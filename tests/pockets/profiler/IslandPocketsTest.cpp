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
#include "profiles/QVFin.h"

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


// A square sheet [lo, hi]^2 at height z, as its own body.
int SquareSheet(double lo, double hi, double z, bool nurbs) {
    return pockettest::ToBody(
        Polygon({gp_Pnt(lo, lo, z), gp_Pnt(hi, lo, z), gp_Pnt(hi, hi, z), gp_Pnt(lo, hi, z)}), nurbs, false);
}

double SheetArea(int body) { return body == 0 ? 0.0 : QVBody(body).GetFirstFace().GetArea(0.1); }

// The boss of the pocket with an island boss as an island: its top [9, 11]^2 at z = 8 its floor, its
// walls its ninth list, and the enclosing pocket holding a square profile [5, 15]^2 at the height
// given.
struct IslandTrim {
    IslandTrim(bool nurbs, double profileHeight) : part(blindtest::MakePart(Shape::Boss, nurbs)), nurbs(nurbs) {
        bossTop = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 8));
        island.SetKind(1);
        island.SetAxis(QVVector(0, 0, -1));
        island.SetReferencePoint(QVVector(10, 10, 8));
        island.GetFaceList4().Add(bossTop);
        for (int f : OuterNeighbours(bossTop))
            island.GetFaceList9().Add(f);
        enclosing.SetKind(1);
        enclosing.SetAxis(QVVector(0, 0, -1));
        enclosing.SetReferencePoint(QVVector(6, 6, 5));
        if (profileHeight >= 0.0)
            enclosing.SetSheetBodyTag(SquareSheet(5, 15, profileHeight, nurbs));
    }
    Part part;
    bool nurbs;
    int bossTop = 0;
    QVMcPocketFeature island;
    QVMcPocketFeature enclosing;
};


// The island's sheet reaches beyond its floor: where the enclosing profile lies within the sweep's
// reach below the floor, the sheet is cut back to the floor's outline; without a profile in reach,
// without a profile or without floors it stays as it is.
TEST(IslandPocketsTest, IslandSheetIsCutBackToItsFloor) {
    struct Case {
        const char* name;
        double profileHeight; // below 0: no profile
        bool floors;
        int trimmed;
        double area; // of the island's sheet after its profile was built
    };
    const Case cases[] = {
        {"profile in reach", 7.0, true, 1, 4.0},
        {"profile out of reach", 0.0, true, 0, 16.0},
        {"no profile", -1.0, true, 0, 16.0},
        {"no floors", 7.0, false, 0, 16.0},
    };
    for (bool nurbs : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nurbs ? "B-surface copy, " : "analytic, ") + c.name);
            IslandTrim t(nurbs, c.profileHeight);
            ASSERT_NE(t.part.body, 0);
            ASSERT_GT(t.bossTop, 0);
            if (!c.floors)
                t.island.GetFaceList4().RemoveAll();
            McPocketProfiler profiler{McPocketRecognitionSettings()};
            const QVBody wide(SquareSheet(8, 12, 8, nurbs));
            ASSERT_FALSE(wide.IsNull());
            QVBody out;
            EXPECT_EQ(profiler.TrimIslandProfile(&t.enclosing, wide, t.island.GetFaceList4(), QVUnitVector(0, 0, -1), out),
                      c.trimmed);
            EXPECT_EQ(out.IsNull(), c.trimmed == 0);
            if (!out.IsNull()) {
                const QVBox box = out.GetBox();
                EXPECT_NEAR(box.x_range().low(), 9.0, 1e-6);
                EXPECT_NEAR(box.x_range().high(), 11.0, 1e-6);
                EXPECT_NEAR(box.y_range().low(), 9.0, 1e-6);
                EXPECT_NEAR(box.y_range().high(), 11.0, 1e-6);
                out.DeleteBody();
            }
            // Built from a boundary round the wide square, the island's sheet is the trimmed one,
            // at the island's height, its edges tied to the boss walls.
            QVTagList loops;
            GetFaceOuterInnerLoops(wide.GetFirstFace(), &loops, nullptr);
            ASSERT_EQ(loops.num_entry(), 1);
            QVTagList coedges;
            QVLoop(loops[0]).GetCoEdges(coedges);
            AQVList<int> boundary;
            for (int i = 0; i < coedges.num_entry(); ++i)
                boundary.Add(coedges[i]);
            profiler.BuildIslandProfile(&t.island, &t.enclosing, boundary);
            ASSERT_NE(t.island.GetSheetBodyTag(), 0);
            EXPECT_NEAR(SheetArea(t.island.GetSheetBodyTag()), c.area, 1e-3);
            EXPECT_NEAR(QVBody(t.island.GetSheetBodyTag()).GetBox().z_range().low(), 8.0, 1e-6);
            EXPECT_EQ(t.island.GetEdgeFaceMap().GetCount(), c.trimmed ? 4 : 0);
            QVBody(wide).DeleteBody();
        }
    }
}

// With an inverted side the convex boundaries of a pocket's walls at one height are collected: round
// the boss walls the top rim (convex, at z = 8), not their foot (concave); none when the side is
// not inverted or when the rim does not lie at one height along the pocket's axis.
TEST(IslandPocketsTest, ConvexBoundariesAtOneHeight) {
    struct Case {
        const char* name;
        int inverted;
        QVVector axis;
        int boundaries;
    };
    const Case cases[] = {
        {"inverted side", 1, QVVector(0, 0, -1), 1},
        {"side not inverted", 0, QVVector(0, 0, -1), 0},
        {"axis across the rim", 1, QVVector(1, 0, 0), 0},
    };
    for (bool nurbs : {false, true}) {
        const Part part = blindtest::MakePart(Shape::Boss, nurbs);
        ASSERT_NE(part.body, 0);
        const int top = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 8));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nurbs ? "B-surface copy, " : "analytic, ") + c.name);
            QVMcPocketFeature pocket;
            pocket.SetAxis(c.axis);
            pocket.SetReferencePoint(QVVector(10, 10, 5));
            for (int f : OuterNeighbours(top))
                pocket.GetFaceList9().Add(f);
            McPocketRecognitionSettings settings;
            settings.SetInvertedSide(c.inverted);
            const McPocketProfiler profiler(settings);
            AQVList<QVBoundary*> out;
            profiler.CollectConvexBoundaries(&pocket, out);
            EXPECT_EQ(out.GetCount(), c.boundaries);
            for (int b = 0; b < out.GetCount(); ++b) {
                EXPECT_EQ(out[b]->GetCount(), 4);
                for (int i = 0; i < out[b]->GetCount(); ++i)
                    EXPECT_NEAR((*out[b])[i]->GetCoEdge().GetMidPos().z(), 8.0, 1e-6);
                DeleteFinLoop(*out[b]);
                delete out[b];
            }
        }
    }
}

// A loop lies at one height when its coedges' middles keep their distance from the plane through
// the pocket's position across its axis, within QV_RESABS.
TEST(IslandPocketsTest, LoopAtConstantHeight) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Boss, nurbs);
        ASSERT_NE(part.body, 0);
        const QVFace top(blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 8)));
        QVTagList loops;
        GetFaceOuterInnerLoops(top, &loops, nullptr);
        ASSERT_EQ(loops.num_entry(), 1);
        QVTagList coedges;
        QVLoop(loops[0]).GetCoEdges(coedges);
        AQVList<int> loop;
        for (int i = 0; i < coedges.num_entry(); ++i)
            loop.Add(coedges[i]);
        QVMcPocketFeature pocket;
        pocket.SetReferencePoint(QVVector(10, 10, 5));
        pocket.SetAxis(QVVector(0, 0, -1));
        EXPECT_EQ(McPocketProfiler::IsLoopAtConstantHeight(&pocket, loop), 1);
        pocket.SetAxis(QVVector(0, 1, 0));
        EXPECT_EQ(McPocketProfiler::IsLoopAtConstantHeight(&pocket, loop), 0);
        AQVList<int> one;
        one.Add(loop[0]);
        EXPECT_EQ(McPocketProfiler::IsLoopAtConstantHeight(&pocket, one), 1);
        EXPECT_EQ(McPocketProfiler::IsLoopAtConstantHeight(nullptr, loop), 0);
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

// The floor test with the interior points kept per face gives the plain test's answer for every
// pair of the boss's upward faces and the underside, in both orders and asked again, so that a
// point kept for one face is never taken for another's.
TEST(IslandPocketsTest, FloorAbovePlaneKeepsEachFacesOwnInteriorPoint) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Boss, nurbs);
        ASSERT_NE(part.body, 0);
        const QVFace faces[] = {QVFace(blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5))),
                                QVFace(blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 8))),
                                QVFace(blindtest::PlanarFace(part, kUp, QVPosition(1, 1, 10))),
                                QVFace(blindtest::PlanarFace(part, QVVector(0, 0, -1), QVPosition(10, 10, 0)))};
        for (const QVFace& f : faces)
            ASSERT_FALSE(f.IsNull());
        McPocketProfiler profiler{McPocketRecognitionSettings()};
        int above = 0;
        for (int round = 0; round < 2; ++round)
            for (const QVFace& a : faces)
                for (const QVFace& b : faces) {
                    const int plain = McPocketProfiler::IsFaceAbovePlane(a, b);
                    EXPECT_EQ(profiler.IsFloorAbovePlane(a, b), plain) << "round " << round;
                    above += plain;
                }
        // Both answers occur in the table.
        EXPECT_GT(above, 0);
        EXPECT_LT(above, 32);
    }
}

} // namespace
} // namespace profilertest
