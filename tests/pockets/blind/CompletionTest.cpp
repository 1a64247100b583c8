// Completion of a blind run (free floor faces, the concave-wall test, the rebuild of pockets on
// extra floor faces), the loop and region builders on the loops of a bottom face, and the axis
// search of pocket acceptance.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "BlindTestSupport.h"
#include "MilFixtures.h"
#include "PocketFixtures.h"
#include "featuremodel/CflRecords.h"
#include "MIL/para/MDL/QVLoop.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "geometry/QVBox.h"
#include "profiles/QVRegion.h"

namespace blindtest {
namespace completion {

std::vector<int> Sorted(const AQVList<int>& list) {
    std::vector<int> items = Items(list);
    std::sort(items.begin(), items.end());
    return items;
}

class CompletionTest : public BlindTest {
protected:
    void TearDown() override {
        Clear();
        BlindTest::TearDown();
    }
    void Clear() {
        for (int i = 0; i < features.GetCount(); ++i)
            delete features[i];
        features.RemoveAll();
    }
    AQVList<QVMcPocketFeature*> features;
};

// A pocket wall faces the axis of its own surface, a boss side faces away from it; planar faces
// pass, an empty list never does.
TEST_F(CompletionTest, CurvedWallsMustFaceTheirAxis) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part round = MakePart(Shape::Round, nurbs);
        const Part boss = MakeRoundBossPocket(nurbs);
        const std::vector<int> wall = CurvedFaces(round);
        const std::vector<int> side = CurvedFaces(boss);
        ASSERT_EQ(wall.size(), 1u);
        ASSERT_EQ(side.size(), 1u);
        const std::vector<int> planes = PocketWalls(MakePart(Shape::Sharp, nurbs));
        struct Case {
            const char* name;
            std::vector<int> faces;
            int concave;
        };
        const Case cases[] = {
            {"pocket wall", wall, 1},
            {"boss side", side, 0},
            {"planar walls", planes, 1},
            {"planar walls and a boss side", {planes[0], side[0]}, 0},
            {"nothing", {}, 0},
        };
        McBlindPocketRecognizer recognizer;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(recognizer.AreCurvedWallsConcave(Ints(c.faces)), c.concave);
        }
    }
}

// Free floor faces: a face without a pocket is free (once, however often it is listed); a face
// whose pocket is not to be replaced keeps it: the pocket's axis across the face's normal, the
// face among its walls only, or no rim to start from.
TEST_F(CompletionTest, FloorFacesWithoutPocketsAreFree) {
    const Part part = MakePart(Shape::Sharp, false);
    const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
    const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
    const std::vector<int> walls = PocketWalls(part);
    QVMcPocketFeature* across = new QVMcPocketFeature();
    across->SetKind(1);
    across->SetAxis(QVVector(1, 0, 0));
    across->SetFaceList4(Ints({floor}));
    AttachPocketFeatureFaceAttribs(across);
    QVMcPocketFeature* along = new QVMcPocketFeature();
    along->SetKind(1);
    along->SetAxis(QVVector(0, 0, -1));
    along->SetFaceList1(Ints({walls[0]}));
    AttachPocketFeatureFaceAttribs(along);
    features.Add(across);
    features.Add(along);
    McBlindPocketRecognizer recognizer;
    AQVList<int> free;
    recognizer.CollectFreeFloorFaces(Ints({top, floor, walls[0], top}), features, free);
    EXPECT_EQ(Items(free), (std::vector<int>{top}));
    EXPECT_EQ(features.GetCount(), 2);
    EXPECT_EQ(GetMcPocketFeatureFaceAttrib(floor)->GetFeature(), across);
    EXPECT_EQ(GetMcPocketFeatureFaceAttrib(walls[0])->GetFeature(), along);
}

// The pocket [5, 15] x [5, 20] x [5, 10] open through the side y = 20, its floor edge along the
// wall y = 5 rounded with radius rx and those along the walls x = 5 and x = 15 with ry.
Part OpenPocketWithFloorFillets(double rx, double ry, bool nurbs) {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape();
    const TopoDS_Shape tool = BRepPrimAPI_MakeBox(gp_Pnt(5, 5, 5), gp_Pnt(15, 25, 12)).Shape();
    BRepFilletAPI_MakeFillet fillet(tool);
    for (TopExp_Explorer it(tool, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge edge = TopoDS::Edge(it.Current());
        const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(edge));
        const gp_Pnt b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
        const bool open = std::fabs(a.Y() - 25) < 1e-6 && std::fabs(b.Y() - 25) < 1e-6;
        if (std::fabs(a.Z() - 5) > 1e-6 || std::fabs(b.Z() - 5) > 1e-6 || open)
            continue;
        fillet.Add(std::fabs(a.Y() - b.Y()) < 1e-6 ? rx : ry, edge);
    }
    fillet.Build();
    Part part;
    if (!fillet.IsDone())
        return part;
    part.body = pockettest::ToBody(BRepAlgoAPI_Cut(block, fillet.Shape()).Shape(), nurbs);
    part.faces = miltest::FacesOf(part.body);
    return part;
}

// A pocket on a floor bounded by fillets of two radii, holding only one of them, is taken out for
// the rebuild from its floor; when the rebuild regrows its faces into other pockets, it stays out.
// Without uneven fillets (the stepped part's upper floor, whose outer loop is all concave) the
// pocket is never taken out.
TEST_F(CompletionTest, ExtraFloorPocketLeavesWhenTheRebuildRegrowsItsFaces) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        Reset();
        const Part part = OpenPocketWithFloorFillets(1.0, 2.0, nurbs);
        ASSERT_NE(part.body, 0);
        const int floor = PlanarFace(part, kUp, QVPosition(10, 12, 5));
        ASSERT_NE(floor, 0);
        McBlindPocketRecognizer recognizer;
        AQVList<CflFeature*> blends;
        for (int f : CurvedFaces(part)) {
            CflFeature* feature = nullptr;
            if (recognizer.GetContext().GetFaceCflFeature(f, feature) == 1 && feature)
                blends.AddUnique(feature);
        }
        ASSERT_GE(blends.GetCount(), 3);
        EXPECT_EQ(IsFilletBoundedPlanarFloor(QVFace(floor), recognizer.GetContext()), 1);
        QVMcPocketFeature* pocket = new QVMcPocketFeature();
        pocket->SetKind(1);
        pocket->SetAxis(QVVector(0, 0, -1));
        pocket->SetFaceList4(Ints({floor}));
        pocket->SetFaceList1(Ints(PocketWalls(part)));
        pocket->GetCflFeatures().Add(cfl_feature_clone(blends[0]));
        AttachPocketFeatureFaceAttribs(pocket);
        features.Add(pocket);
        ASSERT_EQ(NeedsFilletReRecognition(QVFace(floor), pocket), 1);
        const std::vector<int> walls = Items(pocket->GetFaceList1());
        AQVList<McPocketBottomFace*> records;
        AQVList<int> floors = Ints({floor});
        recognizer.RebuildExtraFloorPockets(Ints({floor}), records, floors, features);
        // The rim walks over the freed walls regrow them into a pocket of their own, so the old
        // pocket is gone: no face is claimed by two pockets, and every mark names a pocket of
        // the result.
        EXPECT_FALSE(features.Find(pocket));
        ASSERT_GE(features.GetCount(), 1);
        int claimed = 0;
        for (int w : walls) {
            const McPocketFeatureFaceAttrib* mark = GetMcPocketFeatureFaceAttrib(w);
            if (!mark)
                continue;
            ++claimed;
            EXPECT_TRUE(features.Find(mark->GetFeature()));
        }
        EXPECT_GE(claimed, 1);
        const McPocketFeatureFaceAttrib* floorMark = GetMcPocketFeatureFaceAttrib(floor);
        EXPECT_TRUE(!floorMark || features.Find(floorMark->GetFeature()));
        Clear();
    }
    Reset();
    const Part stepped = MakePart(Shape::Stepped, false);
    const int upper = PlanarFace(stepped, kUp, QVPosition(6, 6, 5));
    ASSERT_NE(upper, 0);
    EXPECT_EQ(IsFilletBoundedPlanarFloor(QVFace(upper), McPocketRecognitionContext()), 0);
}

// Completion runs only with its switch; on these parts it frees the floor faces that carry no
// pocket and leaves every pocket of the run as it was. On the undercut pocket, whose floor gives
// way to the slot, the rim walk over the freed faces adds the kind-7 pocket of the four walls.
TEST_F(CompletionTest, CompletionSwitchKeepsThePocketsOfTheRun) {
    for (Shape shape : {Shape::Stepped, Shape::Undercut, Shape::Boss}) {
        std::vector<std::vector<int>> floors;
        const Part part = MakePart(shape, false);
        for (int complete : {0, 1}) {
            Reset();
            McPocketRecognitionSettings settings;
            settings.SetRecognizeThroughSlots(complete);
            McBlindPocketRecognizer recognizer(settings);
            AQVList<int> faces = Ints(part.faces);
            recognizer.Recognize(&faces, &features);
            std::vector<int> each;
            for (int i = 0; i < features.GetCount(); ++i)
                each.push_back(features[i]->GetFaceList4().GetCount() > 0 ? features[i]->GetFaceList4()[0] : 0);
            floors.push_back(each);
            if (complete && shape == Shape::Undercut) {
                ASSERT_EQ(features.GetCount(), 2);
                EXPECT_EQ(features[1]->GetKind(), 7);
                EXPECT_EQ(features[1]->GetFaceList1().GetCount(), 4);
            }
            Clear();
        }
        ASSERT_GE(floors[1].size(), floors[0].size());
        EXPECT_EQ(std::vector<int>(floors[1].begin(), floors[1].begin() + static_cast<long>(floors[0].size())), floors[0]);
        EXPECT_EQ(floors[1].size(), floors[0].size() + (shape == Shape::Undercut ? 1u : 0u));
    }
}

// A round boss on the floor: the inner loop of one circular coedge gives its kind-4 pocket
// without the split test; the loop is marked, the found flag set, and the open-loop builder
// passes over it.
TEST_F(CompletionTest, RoundBossFromTheFloorsInnerLoop) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakeRoundBossPocket(nurbs);
        const int floor = PlanarFace(part, kUp, QVPosition(6, 6, 5));
        const int top = PlanarFace(part, kUp, QVPosition(10, 10, 8));
        const std::vector<int> side = CurvedFaces(part);
        ASSERT_EQ(side.size(), 1u);
        QVTagList inner;
        GetFaceOuterInnerLoops(QVFace(floor), nullptr, &inner);
        ASSERT_EQ(inner.num_entry(), 1);
        McBlindPocketRecognizer recognizer;
        int found = 0;
        AQVList<QVMcPocketFeature*> made = recognizer.BuildInnerLoopPockets(QVFace(floor), found, 0, 0, 0);
        features.AddAll(made);
        EXPECT_EQ(found, 1);
        ASSERT_EQ(made.GetCount(), 1);
        EXPECT_EQ(made[0]->GetKind(), 4);
        EXPECT_EQ(Items(made[0]->GetFaceList1()), side);
        EXPECT_EQ(Items(made[0]->GetFaceList9()), side);
        EXPECT_EQ(Items(made[0]->GetFaceList4()), (std::vector<int>{top}));
        EXPECT_EQ(Items(made[0]->GetFaceList6()), (std::vector<int>{floor}));
        int mark = 0;
        EXPECT_TRUE(recognizer.m_faceMarks.Lookup(inner[0], mark));
        EXPECT_EQ(mark, 1);
        AQVList<QVMcPocketFeature*> open;
        recognizer.BuildPocketsOnOpenLoops(QVFace(floor), open);
        EXPECT_EQ(open.GetCount(), 0);
        Clear();
    }
}

// The loop pocket's steps on the stepped part's upper floor: the walls behind its inner loop in
// reverse loop order with a corner edge between each two; the deeper floor recorded for them by
// bottom-face analysis is one floor only, so no loop pocket is made.
TEST_F(CompletionTest, LoopPocketNeedsMoreThanOneRecordedFloor) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        Reset();
        const Part part = MakePart(Shape::Stepped, nurbs);
        const int upper = PlanarFace(part, kUp, QVPosition(6, 6, 5));
        const int lower = PlanarFace(part, kUp, QVPosition(10, 10, 2));
        QVTagList inner;
        GetFaceOuterInnerLoops(QVFace(upper), nullptr, &inner);
        ASSERT_EQ(inner.num_entry(), 1);
        McBlindPocketRecognizer recognizer;
        AQVList<int> walls;
        ASSERT_EQ(recognizer.GetLoopWalls(inner[0], walls), 1);
        ASSERT_EQ(walls.GetCount(), 4);
        QVTagList coedges;
        QVLoop(inner[0]).GetCoEdges(coedges);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(walls[i], QVCoEdge(coedges[3 - i]).GetAdjacentFace().GetTag()) << i;
        AQVList<int> corners;
        EXPECT_EQ(recognizer.GetWallCornerEdges(walls, corners), 1);
        EXPECT_EQ(corners.GetCount(), 4);
        AQVList<int> floors;
        AQVList<int> unrecorded(walls);
        EXPECT_EQ(ReplaceFacesByRecordedBottoms(unrecorded, floors), 0);
        McBlindPocketRecognizer work;
        recognizer.AnalyseBottomFaces(Ints({lower}), work);
        EXPECT_EQ(ReplaceFacesByRecordedBottoms(unrecorded, floors), 1);
        EXPECT_EQ(Items(floors), (std::vector<int>{lower}));
        EXPECT_EQ(unrecorded.GetCount(), 0);
        // The deeper floor lies within the walls; the upper floor has the opening as a hole.
        EXPECT_EQ(recognizer.CheckLoopFloors(Ints({lower}), walls), 1);
        EXPECT_EQ(recognizer.CheckLoopFloors(Ints({lower, upper}), walls), 0);
        EXPECT_EQ(recognizer.CheckLoopFloors(AQVList<int>(), walls), 0);
        QVMcPocketFeature* pocket = nullptr;
        EXPECT_EQ(recognizer.BuildLoopPocket(inner[0], pocket), 0);
        EXPECT_EQ(pocket, nullptr);
        recognizer.DeleteBottomFaces(work.m_bottomFaces);
    }
}

// A region of walls is a ring of its own over the face when it has two boundaries that lie apart
// and run along the same faces, all above the face.
TEST_F(CompletionTest, RegionPocketIsARingAboveTheFace) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
        const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
        const std::vector<int> walls = PocketWalls(part);
        struct Case {
            const char* name;
            std::vector<int> region;
            int face;
            int ring;
        };
        const Case cases[] = {
            {"the four walls over the floor", walls, floor, 1},
            {"the four walls under the top", walls, top, 0},
            {"one wall: one boundary", {walls[0]}, floor, 0},
        };
        McBlindPocketRecognizer recognizer;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QVRegion region(Ints(c.region), 1);
            AQVList<int> out;
            EXPECT_EQ(recognizer.AcceptRegionPocket(QVFace(c.face), &region, out), c.ring);
            if (c.ring) {
                EXPECT_EQ(Sorted(out), Sorted(Ints(walls)));
            }
        }
        AQVList<int> none;
        EXPECT_EQ(recognizer.AcceptRegionPocket(QVFace(floor), nullptr, none), 0);
    }
}

// The axis search runs only for C-axis features with a search value: it then gives the axis
// against the floor's normal with the height of the walls as the depth and marks both as given;
// otherwise the candidate keeps no axis and no depth.
TEST_F(CompletionTest, AxisIsSearchedOnlyWhenAsked) {
    const Part part = MakePart(Shape::Sharp, false);
    const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
    struct Case {
        int cAxis, search, given;
    };
    const Case cases[] = {{0, 1, 0}, {1, 0, 0}, {1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cAxis << " " << c.search);
        McPocketRecognitionSettings settings;
        settings.SetCAxisFeatures(c.cAxis);
        McBlindPocketRecognizer recognizer(settings);
        QVTagList outer;
        GetFaceOuterInnerLoops(QVFace(floor), &outer, nullptr);
        QVTagList coedges;
        QVLoop(outer[0]).GetCoEdges(coedges);
        McPocketRecord candidate;
        ASSERT_EQ(recognizer.FillPocketCandidate(floor, coedges, 0, 0, &candidate), 1);
        EXPECT_EQ(recognizer.ComputePocketAxis(&candidate, c.search), 1);
        EXPECT_EQ(candidate.HasDepth, c.given);
        EXPECT_NEAR(candidate.Depth, c.given ? 5.0 : 0.0, 1e-9);
        if (c.given) {
            EXPECT_NEAR(candidate.Axis.z(), -1.0, 1e-9);
        }
    }
}

} // namespace completion
} // namespace blindtest

namespace blindtest {
namespace completion {

// A rim coedge on the floor fillet along the wall y = 5 may step onto the faces the fillet rests
// on (the wall and the floor), not onto the corner blends at its ends.
TEST_F(CompletionTest, BlendSideAcceptsOnlyItsSupportFaces) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::FloorFillets, nurbs);
        const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
        const int wall = PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 5, 8));
        ASSERT_NE(floor, 0);
        ASSERT_NE(wall, 0);
        McBlindPocketRecognizer recognizer;
        int fillet = 0;
        for (int f : CurvedFaces(part)) {
            const QVBox box = QVFace(f).GetBox();
            if (box.low().y() < 5.0 + 1e-6 && box.high().y() < 7.0 && box.high().x() - box.low().x() > 5.0 &&
                box.high().z() < 7.0)
                fillet = f;
        }
        ASSERT_NE(fillet, 0);
        CflFeature* blend = nullptr;
        McPocketRecognitionContext context;
        ASSERT_TRUE(context.GetFaceCflFeature(fillet, blend));
        ASSERT_NE(blend, nullptr);
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(fillet), &coedges);
        int supports = 0;
        int ends = 0;
        for (int i = 0; i < coedges.num_entry(); ++i) {
            const QVCoEdge c(coedges[i]);
            const int beyond = c.GetAdjacentFace().GetTag();
            const int accepted = recognizer.BlendSideAccepts(blend, c);
            if (beyond == floor || beyond == wall) {
                EXPECT_EQ(accepted, 1) << i;
                ++supports;
            } else {
                EXPECT_EQ(accepted, 0) << i;
                ++ends;
            }
        }
        EXPECT_EQ(supports, 2);
        EXPECT_EQ(ends, 2);
        EXPECT_EQ(recognizer.BlendSideAccepts(nullptr, QVCoEdge(coedges[0])), 0);
    }
}

} // namespace completion
} // namespace blindtest
