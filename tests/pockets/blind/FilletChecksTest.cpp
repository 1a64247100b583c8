// Fillet-radius checks of floor faces: fillet radii of faces, blends of face lists, uneven floor
// fillets that a pocket does not all hold, concave inner edges, the sheet-edge map and the face
// direction checks.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>

#include "BlindTestSupport.h"
#include "ChainTestSupport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MilFixtures.h"
#include "PocketFixtures.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace blindtest {
namespace {

using FilletChecksTest = BlindTest;

// The sharp pocket whose floor edges are rounded: those along x with radius rx, those along y
// with ry; the vertical corners stay sharp.
Part FloorFilletPocket(double rx, double ry, bool nurbs) {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape();
    const TopoDS_Shape tool = BRepPrimAPI_MakeBox(gp_Pnt(5, 5, 5), gp_Pnt(15, 15, 12)).Shape();
    BRepFilletAPI_MakeFillet fillet(tool);
    for (TopExp_Explorer it(tool, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge edge = TopoDS::Edge(it.Current());
        const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(edge));
        const gp_Pnt b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
        if (std::fabs(a.Z() - 5) > 1e-6 || std::fabs(b.Z() - 5) > 1e-6)
            continue;
        fillet.Add(std::fabs(a.Y() - b.Y()) < 1e-6 ? rx : ry, edge);
    }
    fillet.Build();
    EXPECT_TRUE(fillet.IsDone());
    Part part;
    if (!fillet.IsDone())
        return part;
    part.body = pockettest::ToBody(BRepAlgoAPI_Cut(block, fillet.Shape()).Shape(), nurbs);
    part.faces = miltest::FacesOf(part.body);
    return part;
}

// The blend features of the part's curved faces, recognized through the recognizer's context.
AQVList<CflFeature*> RecognizeBlends(McBlindPocketRecognizer& recognizer, const Part& part) {
    AQVList<CflFeature*> blends;
    for (int f : CurvedFaces(part)) {
        CflFeature* feature = nullptr;
        if (recognizer.GetContext().GetFaceCflFeature(f, feature) == 1 && feature)
            blends.AddUnique(feature);
    }
    return blends;
}

TEST_F(FilletChecksTest, FilletRadiiOfFloorBlends) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        struct Case {
            const char* name;
            double rx;
            double ry;
        };
        const Case cases[] = {{"one radius", 1.5, 1.5}, {"two radii", 1.0, 2.0}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Part part = FloorFilletPocket(c.rx, c.ry, nurbs);
            ASSERT_NE(part.body, 0);
            McBlindPocketRecognizer recognizer;
            const AQVList<CflFeature*> blends = RecognizeBlends(recognizer, part);
            ASSERT_GE(blends.GetCount(), 1);
            int seenX = 0;
            int seenY = 0;
            for (int f : CurvedFaces(part)) {
                double r = -1.0;
                if (!GetFaceFilletRadius(QVFace(f), r))
                    continue;
                // Each floor fillet runs along x (at y near 5 or 15) or along y.
                const QVBox box = QVFace(f).GetBox();
                const bool alongX = box.high().x() - box.low().x() > box.high().y() - box.low().y();
                EXPECT_NEAR(r, alongX ? c.rx : c.ry, 1e-6);
                (alongX ? seenX : seenY) += 1;
            }
            EXPECT_EQ(seenX, 2);
            EXPECT_EQ(seenY, 2);
            double r = -1.0;
            EXPECT_EQ(GetFaceFilletRadius(QVFace(FloorAtFive(part)), r), 0) << "a plane holds no fillet";
            EXPECT_EQ(r, -1.0);
            EXPECT_EQ(GetFaceFilletRadius(QVFace(), r), 0);

            // The blends of the curved faces, each once, then none of the planar floor.
            AQVList<int> curved = Ints(CurvedFaces(part));
            const AQVList<CflFeature*> collected = CollectFaceBlendFeatures(curved, curved);
            EXPECT_EQ(collected.GetCount(), blends.GetCount());
            EXPECT_EQ(CollectFaceBlendFeatures(Ints({FloorAtFive(part)}), AQVList<int>()).GetCount(), 0);
        }
    }
}

TEST_F(FilletChecksTest, ChamferFacesHoldNoFilletRadius) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    McBlindPocketRecognizer recognizer;
    for (int b : part.blends) {
        CflFeature* chamfer = nullptr;
        ASSERT_EQ(recognizer.GetContext().GetFaceCflFeature(b, chamfer), 1);
        double r = -1.0;
        EXPECT_EQ(GetFaceFilletRadius(QVFace(b), r), 0);
    }
}

TEST_F(FilletChecksTest, UnevenFloorFilletsNotHeldByThePocket) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        {
            // One radius all round: never uneven.
            const Part part = FloorFilletPocket(1.5, 1.5, nurbs);
            McBlindPocketRecognizer recognizer;
            RecognizeBlends(recognizer, part);
            EXPECT_EQ(HasUnevenFilletRadii(QVFace(FloorAtFive(part)), AQVList<CflFeature*>()), 0);
        }
        {
            const Part part = FloorFilletPocket(1.0, 2.0, nurbs);
            McBlindPocketRecognizer recognizer;
            const AQVList<CflFeature*> blends = RecognizeBlends(recognizer, part);
            const int floor = FloorAtFive(part);
            ASSERT_NE(floor, 0);
            // Radii 1 and 2 around the floor, the pocket holding none of them or only one.
            EXPECT_EQ(HasUnevenFilletRadii(QVFace(floor), AQVList<CflFeature*>()), 1);
            AQVList<CflFeature*> one;
            one.Add(blends[0]);
            EXPECT_EQ(HasUnevenFilletRadii(QVFace(floor), one), 1);
            // A pocket that holds every fillet around the floor is left as it is.
            AQVList<CflFeature*> all;
            for (int f : CurvedFaces(part)) {
                CflFeature* x = nullptr;
                if (recognizer.GetContext().GetFaceCflFeature(f, x) == 1 && x)
                    all.AddUnique(x);
            }
            EXPECT_EQ(HasUnevenFilletRadii(QVFace(floor), all), 0);
            EXPECT_EQ(HasUnevenFilletRadii(QVFace(), AQVList<CflFeature*>()), 0);
        }
        {
            // Sharp floor edges: no fillet around the floor.
            const Part part = MakePart(Shape::Sharp, nurbs);
            EXPECT_EQ(HasUnevenFilletRadii(QVFace(FloorAtFive(part)), AQVList<CflFeature*>()), 0);
        }
    }
}

TEST_F(FilletChecksTest, ConcaveInnerEdges) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part boss = MakePart(Shape::Boss, nurbs);
        EXPECT_EQ(FaceHasConcaveInnerEdge(QVFace(PlanarFace(boss, kUp, QVPosition(6, 6, 5)))), 1) << "island";
        const Part sharp = MakePart(Shape::Sharp, nurbs);
        EXPECT_EQ(FaceHasConcaveInnerEdge(QVFace(FloorAtFive(sharp))), 0) << "no inner loop";
        // The top face's inner loop (the pocket rim) is convex.
        EXPECT_EQ(FaceHasConcaveInnerEdge(QVFace(PlanarFace(sharp, kUp, QVPosition(2, 2, 10)))), 0);
        EXPECT_EQ(FaceHasConcaveInnerEdge(QVFace()), 0);
    }
}

TEST_F(FilletChecksTest, FaceDirectionChecks) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part round = MakePart(Shape::Round, nurbs);
        const std::vector<int> curved = CurvedFaces(round);
        ASSERT_EQ(curved.size(), 1u);
        const Part sharp = MakePart(Shape::Sharp, nurbs);
        const int wall = PocketWalls(sharp)[3]; // x = 5
        const QVVector z(0, 0, 1);
        const QVVector x(1, 0, 0);
        struct Case {
            const char* name;
            int face;
            QVVector d;
            int axial, axialFlag, wallCheck, wallFlag;
        };
        const Case cases[] = {
            {"cylinder along its axis", curved[0], z, 1, 0, 1, 0},
            {"cylinder across its axis", curved[0], x, 1, 1, 1, 1},
            {"cylinder against its axis", curved[0], -z, 1, 0, 1, 0},
            {"plane containing the direction", wall, z, 0, 1, 1, 0},
            {"plane along its normal", wall, x, 0, 1, 1, 1},
            {"no face", 0, z, 0, 1, 0, 1},
        };
        for (const Case& c : cases) {
            int flag = -1;
            EXPECT_EQ(CheckAxialFaceDirection(QVFace(c.face), c.d, flag), c.axial) << c.name;
            EXPECT_EQ(flag, c.axialFlag) << c.name;
            flag = -1;
            EXPECT_EQ(CheckWallFaceDirection(QVFace(c.face), c.d, flag), c.wallCheck) << c.name;
            EXPECT_EQ(flag, c.wallFlag) << c.name;
        }
    }
}

TEST_F(FilletChecksTest, SheetEdgesMappedThroughModelEdges) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        const int floor = FloorAtFive(part);
        const std::vector<int> walls = PocketWalls(part);
        QVTagList loop;
        GetFaceLoopEdges(QVFace(floor), &loop, nullptr);
        ASSERT_EQ(loop.num_entry(), 4);
        // Model edge -> the wall across it, for three of the four floor edges.
        AQVOrderedMap<int, int> map;
        for (int i = 0; i < 3; ++i)
            map.SetAt(QVCoEdge(loop[i]).GetEdge().GetTag(), QVCoEdge(loop[i]).GetAdjacentFace().GetTag());
        QVMcPocketFeature pocket;
        const QVBody sheet = CreateFaceSheetBody(QVFace(floor));
        ASSERT_FALSE(sheet.IsNull());
        pocket.SetSheetBodyTag(sheet.GetTag());
        pocket.GetEdgeFaceMap().SetAt(12345, 1);
        // Each coedge listed twice: every model edge still maps once.
        QVTagList twice(loop);
        twice.PushAll(loop);
        MapSheetEdgesToFaces(&pocket, twice, map);
        const AQVOrderedMap<int, int>& mapped = pocket.GetEdgeFaceMap();
        EXPECT_EQ(mapped.GetCount(), 3);
        int found = 0;
        EXPECT_FALSE(mapped.Lookup(12345, found)) << "the old map is replaced";
        AqvLinkList<int> sheetEdges;
        QVTagList sheetLoop;
        GetFaceLoopEdges(sheet.GetFirstFace(), &sheetLoop, nullptr);
        for (int i = 0; i < sheetLoop.num_entry(); ++i) {
            const QVEdge e = QVCoEdge(sheetLoop[i]).GetEdge();
            if (!mapped.Lookup(e.GetTag(), found))
                continue;
            // The wall whose floor edge has the same middle.
            const QVPosition middle = e.GetMidPos();
            int expected = 0;
            for (int k = 0; k < 3; ++k)
                if (QVCoEdge(loop[k]).GetEdge().GetMidPos() == middle)
                    expected = QVCoEdge(loop[k]).GetAdjacentFace().GetTag();
            EXPECT_EQ(found, expected);
            EXPECT_TRUE(std::find(walls.begin(), walls.end(), found) != walls.end());
        }
        MapSheetEdgesToFaces(nullptr, loop, map);
    }
}

TEST_F(FilletChecksTest, WallFilletsRecognizedAroundAFace) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        struct Case {
            const char* name;
            double rx;
            double ry;
        };
        const Case cases[] = {{"one radius", 1.5, 1.5}, {"two radii", 1.0, 2.0}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Part part = FloorFilletPocket(c.rx, c.ry, nurbs);
            const int floor = FloorAtFive(part);
            ASSERT_NE(floor, 0);
            // Nothing recognized yet: the floor's smooth edges lead to the fillets, which are
            // recognized and marked.
            EXPECT_EQ(RecognizeWallFillets(QVFace(floor)), 1);
            int marked = 0;
            for (int f : CurvedFaces(part)) {
                double r = 0.0;
                if (GetFaceFilletRadius(QVFace(f), r)) {
                    ++marked;
                    EXPECT_TRUE(std::fabs(r - c.rx) < 1e-6 || std::fabs(r - c.ry) < 1e-6) << r;
                }
            }
            EXPECT_EQ(marked, 4);
            // A second call finds every fillet marked already: nothing new is found.
            EXPECT_EQ(RecognizeWallFillets(QVFace(floor)), 0);
            // A wall meets its neighbours at sharp concave corners: never accepted.
            EXPECT_EQ(RecognizeWallFillets(QVFace(PocketWalls(part)[0])), 0);
        }
        const Part sharp = MakePart(Shape::Sharp, nurbs);
        EXPECT_EQ(RecognizeWallFillets(QVFace(FloorAtFive(sharp))), 0);
        EXPECT_EQ(RecognizeWallFillets(QVFace()), 0);
    }
}

// Re-recognition from a floor: the pocket is rebuilt only when it misses fillets of different
// radii around the floor, and never when its sub-kind or boundary-blend flag says so.
TEST_F(FilletChecksTest, FloorFilletsOfTwoRadiiAskForReRecognition) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        struct Case {
            const char* name;
            double rx, ry;
            int heldFillets; // fillets the pocket holds: 0, 1 or all (-1)
            int subKind, boundaryBlend;
            int expected;
        } cases[] = {{"one radius, none held", 1.5, 1.5, 0, 0, 0, 0},
                     {"two radii, none held", 1.0, 2.0, 0, 0, 0, 1},
                     {"two radii, one held", 1.0, 2.0, 1, 0, 0, 1},
                     {"two radii, all held", 1.0, 2.0, -1, 0, 0, 0},
                     {"two radii, sub-kind 1", 1.0, 2.0, 1, 1, 0, 0},
                     {"two radii, boundary blends", 1.0, 2.0, 1, 0, 1, 0}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Reset();
            const Part part = FloorFilletPocket(c.rx, c.ry, nurbs);
            const int floor = FloorAtFive(part);
            ASSERT_NE(floor, 0);
            McBlindPocketRecognizer recognizer;
            const AQVList<CflFeature*> blends = RecognizeBlends(recognizer, part);
            ASSERT_EQ(blends.GetCount(), 4);
            QVMcPocketFeature pocket;
            const int held = c.heldFillets < 0 ? blends.GetCount() : c.heldFillets;
            for (int k = 0; k < held; ++k)
                pocket.GetCflFeatures().Add(cfl_feature_clone(blends[k]));
            pocket.SetSubKind(c.subKind);
            pocket.SetBoundaryBlendFlag(c.boundaryBlend);
            EXPECT_EQ(NeedsFilletReRecognition(QVFace(floor), &pocket), c.expected);
        }
    }
    EXPECT_EQ(NeedsFilletReRecognition(QVFace(FloorAtFive(MakePart(Shape::Sharp, false))), nullptr), 0);
}

// A floor is taken again only when it is a plane with convex and concave edges, no island, and
// nothing but constant fillets around it.
TEST_F(FilletChecksTest, FilletBoundedPlanarFloors) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        Reset();
        McBlindPocketRecognizer recognizer;
        const Part open = MakePart(Shape::Open, nurbs);
        EXPECT_EQ(IsFilletBoundedPlanarFloor(QVFace(FloorAtFive(open)), recognizer.GetContext()), 1)
            << "sharp concave walls and the convex open side";
        const Part sharp = MakePart(Shape::Sharp, nurbs);
        EXPECT_EQ(IsFilletBoundedPlanarFloor(QVFace(FloorAtFive(sharp)), recognizer.GetContext()), 0)
            << "no convex edge";
        const Part round = MakePart(Shape::Round, nurbs);
        EXPECT_EQ(IsFilletBoundedPlanarFloor(QVFace(CurvedFaces(round)[0]), recognizer.GetContext()), 0)
            << "not a plane";
        // The open side's convex edge rounded: the face across it holds a fillet that the floor's
        // concave resolution does not reach.
        const Part lip = MakeOpenPocketRoundedLip(nurbs);
        RecognizeBlends(recognizer, lip);
        EXPECT_EQ(IsFilletBoundedPlanarFloor(QVFace(FloorAtFive(lip)), recognizer.GetContext()), 0);
    }
    EXPECT_EQ(IsFilletBoundedPlanarFloor(QVFace(), McPocketRecognitionContext()), 0);
}

// Floors of a closed wall loop: bounded by the walls, without islands, coplanar in turn.
TEST_F(FilletChecksTest, FloorFacesOfAWallLoop) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part sharp = MakePart(Shape::Sharp, nurbs);
        const int floor = FloorAtFive(sharp);
        const std::vector<int> walls = PocketWalls(sharp);
        EXPECT_EQ(IsFaceBoundedByWalls(QVFace(floor), Ints(walls)), 1);
        EXPECT_EQ(IsFaceBoundedByWalls(QVFace(floor), Ints({walls[0], walls[1], walls[2]})), 0) << "a wall missing";
        EXPECT_EQ(IsFaceBoundedByWalls(QVFace(), Ints(walls)), 0);
        EXPECT_EQ(IsFaceBoundedByWalls(QVFace(floor), AQVList<int>()), 0);
        EXPECT_EQ(AreValidFloorFaces(Ints({floor}), Ints(walls)), 1);
        EXPECT_EQ(AreValidFloorFaces(AQVList<int>(), Ints(walls)), 0);
        // The open pocket's floor reaches the open side across a convex edge: still bounded.
        const Part open = MakePart(Shape::Open, nurbs);
        const std::vector<int> openWalls = PocketWalls(open);
        AQVList<int> three;
        for (int w : openWalls)
            if (w != 0)
                three.Add(w);
        EXPECT_EQ(IsFaceBoundedByWalls(QVFace(FloorAtFive(open)), three), 1);
        // A floor around an island, and floors at two levels.
        const Part boss = MakePart(Shape::Boss, nurbs);
        EXPECT_EQ(AreValidFloorFaces(Ints({FloorAtFive(boss)}), Ints(PocketWalls(boss))), 0);
        const Part stepped = MakePart(Shape::Stepped, nurbs);
        const int upper = FloorAtFive(stepped);
        const int lower = PlanarFace(stepped, kUp, QVPosition(10, 10, 2));
        ASSERT_TRUE(upper && lower);
        EXPECT_EQ(AreFacesCoplanar(QVFace(upper), QVFace(lower)), 0);
        EXPECT_EQ(AreValidFloorFaces(Ints({upper, lower}), Ints(PocketWalls(stepped))), 0);
    }
}

// A floor without a pocket whose fillets are recognized around it gets its own pocket, filled from
// its outer loop; a floor with sharp edges, or one that has a pocket already, gets none.
TEST_F(FilletChecksTest, SingleFacePocketsOnFilletedFloors) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        Reset();
        const Part part = FloorFilletPocket(1.0, 2.0, nurbs);
        const int floor = FloorAtFive(part);
        ASSERT_NE(floor, 0);
        McBlindPocketRecognizer recognizer;
        AQVList<QVMcPocketFeature*> features;
        EXPECT_EQ(recognizer.MakeSingleFacePockets(Ints({floor}), features), 1);
        ASSERT_EQ(features.GetCount(), 1);
        QVMcPocketFeature* pocket = features[0];
        EXPECT_EQ(pocket->GetKind(), 1);
        EXPECT_EQ(Items(pocket->GetFaceList4()), std::vector<int>{floor});
        std::vector<int> walls = Items(pocket->GetFaceList1());
        std::vector<int> expected = PocketWalls(part);
        std::sort(walls.begin(), walls.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(walls, expected);
        AQVList<QVMcPocketFeature*> again;
        recognizer.MakeSingleFacePockets(Ints({floor}), again);
        EXPECT_EQ(again.GetCount(), 0) << "the floor has its pocket";
        delete pocket;

        const Part sharp = MakePart(Shape::Sharp, nurbs);
        AQVList<QVMcPocketFeature*> none;
        EXPECT_EQ(recognizer.MakeSingleFacePockets(Ints({FloorAtFive(sharp)}), none), 1);
        EXPECT_EQ(none.GetCount(), 0);
    }
}

} // namespace
} // namespace blindtest
