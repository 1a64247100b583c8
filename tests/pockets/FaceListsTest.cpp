// The shared face-list routines of the pocket recognizers: blends across a boundary, the direction
// check at a concave wall, lists paired by contact, and the contact tests of a boundary with its
// faces, on pocket parts made with OCCT (also as B-surface copies).
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/QVLoop.h"
#include "PocketFixtures.h"
#include "PocketTestSupport.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketFaceLists.h"
#include "pockets/model/McPocketRecognitionContext.h"

namespace pockettest {
namespace {

// The block [0, 20]^3 x [0, 10] with the slot [0, 20] x [5, 15] x [5, 10] along x: floor z = 5,
// walls y = 5 (facing +y) and y = 15 (facing -y), tops z = 10 on either side.
struct Slot {
    int body = 0;
    int floor = 0, wallLow = 0, wallHigh = 0, topLow = 0, topHigh = 0;
};

// The planar face with the normal, on the plane through p, whose inner point lies nearest p.
int FaceWithNormalAt(int body, const QVVector& normal, const QVPosition& p) {
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    int best = 0;
    double nearest = 1e9;
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVFace f(faces[i]);
        if (GetFaceSurfaceKind(f) != 0 || parallel(f.GetPlaneNormal(), normal) != 1)
            continue;
        const QVPosition inside = GetFaceInteriorPoint(f);
        if (std::fabs((p - inside) % normal) < 1e-6 && p.distance(inside) < nearest) {
            nearest = p.distance(inside);
            best = faces[i];
        }
    }
    return best;
}

Slot MakeSlot(bool nurbs) {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape();
    const TopoDS_Shape tool = BRepPrimAPI_MakeBox(gp_Pnt(-1, 5, 5), gp_Pnt(21, 15, 12)).Shape();
    Slot s;
    s.body = ToBody(BRepAlgoAPI_Cut(block, tool).Shape(), nurbs);
    s.floor = FaceWithNormalAt(s.body, QVVector(0, 0, 1), QVPosition(10, 10, 5));
    s.wallLow = FaceWithNormalAt(s.body, QVVector(0, 1, 0), QVPosition(10, 5, 7));
    s.wallHigh = FaceWithNormalAt(s.body, QVVector(0, -1, 0), QVPosition(10, 15, 7));
    s.topLow = FaceWithNormalAt(s.body, QVVector(0, 0, 1), QVPosition(10, 2, 10));
    s.topHigh = FaceWithNormalAt(s.body, QVVector(0, 0, 1), QVPosition(10, 18, 10));
    return s;
}

// The outer-loop coedge of face whose face across is other (0 when none).
int CoEdgeToward(int face, int other) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i)
        if (QVCoEdge(outer[i]).GetAdjacentFace().GetTag() == other)
            return outer[i];
    return 0;
}

AQVList<int> OuterCoEdges(int face) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    AQVList<int> list;
    for (int i = 0; i < outer.num_entry(); ++i)
        list.Add(outer[i]);
    return list;
}

AQVList<int> InnerCoEdges(int face) {
    QVTagList inner;
    GetFaceOuterInnerLoops(QVFace(face), nullptr, &inner);
    AQVList<int> list;
    for (int l = 0; l < inner.num_entry(); ++l) {
        QVTagList coedges;
        QVLoop(inner[l]).GetCoEdges(coedges);
        for (int i = 0; i < coedges.num_entry(); ++i)
            list.Add(coedges[i]);
    }
    return list;
}

// Marks every blend face of the part with its blend feature, as a recognition run does.
void MarkBlends(const std::vector<int>& blends) {
    McPocketRecognitionContext context;
    for (int f : blends) {
        CflFeature* feature = nullptr;
        context.GetFaceCflFeature(f, feature);
    }
    free_pocket_recognition_context(&context);
}

TEST(PocketFaceLists, PairsListsByContactWithTheReference) {
    struct Case {
        const char* name;
        std::vector<int> reference, l, m;
        int expected;
        std::vector<int> first, second;
    } cases[] = {
        {"l shares", {5, 9}, {4, 5}, {6}, 1, {4, 5}, {6}},
        {"m shares", {6}, {4, 5}, {6}, 1, {6}, {4, 5}},
        {"both share: l first", {5, 6}, {4, 5}, {6}, 1, {4, 5}, {6}},
        {"none shares", {7}, {4, 5}, {6}, 0, {}, {}},
        {"m empty", {5, 9}, {4, 5}, {}, 0, {}, {}},
        {"reference empty", {}, {4, 5}, {6}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AQVList<int> first, second;
        EXPECT_EQ(PairFaceListsByContact(Ints(c.reference), Ints(c.l), Ints(c.m), first, second), c.expected);
        EXPECT_EQ(Items(first), c.first);
        EXPECT_EQ(Items(second), c.second);
    }
}

// From the top coedge along the wall y = 5 the walk goes down the wall, across the floor to the
// far wall y = 15, whose normal is -y: a direction along -y is turned round, one along +y stays.
TEST(PocketFaceLists, DirectionIsReversedWhenTheFarWallFacesAlongIt) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Slot s = MakeSlot(nurbs);
        ASSERT_TRUE(s.floor && s.wallLow && s.wallHigh && s.topLow && s.topHigh);
        const int alongLow = CoEdgeToward(s.topLow, s.wallLow);
        const int alongHigh = CoEdgeToward(s.topHigh, s.wallHigh);
        ASSERT_TRUE(alongLow && alongHigh);
        struct Case {
            const char* name;
            std::vector<int> chain;
            QVUnitVector direction;
            int expected;
            QVVector after;
        } cases[] = {
            {"far wall faces along the direction", {alongLow}, QVUnitVector(0, -1, 0), 1, QVVector(0, 1, 0)},
            {"far wall faces against it", {alongLow}, QVUnitVector(0, 1, 0), 0, QVVector(0, 1, 0)},
            {"two faces across the chain", {alongLow, alongHigh}, QVUnitVector(0, -1, 0), 0, QVVector(0, -1, 0)},
            {"empty chain", {}, QVUnitVector(0, -1, 0), 0, QVVector(0, -1, 0)},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QVUnitVector direction = c.direction;
            EXPECT_EQ(ReverseDirectionAtConcaveWall(Ints(c.chain), direction, McPocketRecognitionContext()),
                      c.expected);
            EXPECT_TRUE(QVVector(direction) == c.after);
        }
        // The top face's outer loop has convex edges only: nothing to follow.
        QVUnitVector direction(0, 0, -1);
        EXPECT_EQ(ReverseDirectionAtConcaveWall(Ints({CoEdgeToward(s.wallLow, s.topLow)}), direction,
                                                McPocketRecognitionContext()),
                  0);
    }
}

// Across the floor edges of the filleted pocket lie the floor fillets: their side faces other than
// the known floor are the walls. A chamfered rim seen from the top face gives its chamfers, which
// meet the top at sharp convex edges; concave floor fillets never count as convex blends.
TEST(PocketFaceLists, BlendsAcrossABoundary) {
    const PocketPart filleted = MakeFilletedPocket(false);
    ASSERT_NE(filleted.body, 0);
    MarkBlends(filleted.blends);
    const AQVList<int> floorLoop = OuterCoEdges(filleted.floor);
    AQVList<int> sides;
    CollectBlendSideFaces(floorLoop, Ints({filleted.floor}), sides);
    for (int w : filleted.walls)
        EXPECT_TRUE(sides.Find(w)) << w;
    EXPECT_FALSE(sides.Find(filleted.floor));
    AQVList<int> none;
    CollectBlendSideFaces(floorLoop, AQVList<int>(), none);
    EXPECT_EQ(none.GetCount(), 0) << "no known faces: nothing";
    CollectBlendSideFaces(InnerCoEdges(filleted.floor), Ints({filleted.floor}), none);
    EXPECT_EQ(none.GetCount(), 0);

    AQVList<CflFeature*> floorBlends;
    for (int f : filleted.blends) {
        McPocketCflFaceAttribute* mark = GetMcPocketCflFaceAttribute(f);
        if (mark && mark->GetFeature())
            floorBlends.AddUnique(mark->GetFeature());
    }
    ASSERT_GT(floorBlends.GetCount(), 0);
    AQVList<CflFeature*> features;
    AQVList<int> faces;
    CollectConvexBlendFeatures(floorBlends, floorLoop, features, faces);
    EXPECT_EQ(features.GetCount(), 0) << "smooth concave floor edges";

    const PocketPart chamfered = MakeChamferedRimPocket();
    ASSERT_NE(chamfered.body, 0);
    MarkBlends(chamfered.blends);
    AQVList<CflFeature*> chamfers;
    for (int f : chamfered.blends) {
        McPocketCflFaceAttribute* mark = GetMcPocketCflFaceAttribute(f);
        if (mark && mark->GetFeature())
            chamfers.AddUnique(mark->GetFeature());
    }
    ASSERT_GT(chamfers.GetCount(), 0);
    const AQVList<int> rim = InnerCoEdges(chamfered.top);
    ASSERT_GT(rim.GetCount(), 0);
    CollectConvexBlendFeatures(chamfers, rim, features, faces);
    ASSERT_GT(features.GetCount(), 0);
    for (int i = 0; i < faces.GetCount(); ++i) {
        EXPECT_NE(std::find(chamfered.blends.begin(), chamfered.blends.end(), faces[i]), chamfered.blends.end());
        EXPECT_EQ(GetMcPocketCflFaceAttribute(faces[i])->GetFeature()->GetData()->GetBlendFaces()[0], faces[i]);
    }
    // Each feature once, however many rim coedges lead to it.
    AQVList<CflFeature*> again(features);
    CollectConvexBlendFeatures(chamfers, rim, again, faces);
    EXPECT_EQ(again.GetCount(), features.GetCount());
}

// A through boundary: every wall of the slot touches the boundary of the slot's end at x = 0, and
// every coedge of that boundary has a convex coedge opposite it across its face; the floor's own
// loop reaches concave walls.
TEST(PocketFaceLists, BoundaryContactTests) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Slot s = MakeSlot(nurbs);
        ASSERT_TRUE(s.floor && s.wallLow && s.wallHigh);
        AQVList<int> end;
        for (int f : {s.floor, s.wallLow, s.wallHigh}) {
            const AQVList<int> loop = OuterCoEdges(f);
            for (int i = 0; i < loop.GetCount(); ++i)
                if (QVCoEdge(loop[i]).GetMidPos().x() < 1e-6)
                    end.Add(loop[i]);
        }
        ASSERT_EQ(end.GetCount(), 3);
        EXPECT_EQ(AllFacesTouchCoEdgeList(Ints({s.floor, s.wallLow, s.wallHigh}), end), 1);
        EXPECT_EQ(AllFacesTouchCoEdgeList(Ints({s.floor, s.topLow}), end), 0);
        EXPECT_EQ(AllFacesTouchCoEdgeList(AQVList<int>(), end), 0);
        EXPECT_EQ(AllCoEdgesReachConvexBeyondBlends(end), 1);
        EXPECT_EQ(AllCoEdgesReachConvexBeyondBlends(Ints({CoEdgeToward(s.floor, s.wallLow)})), 0)
            << "the wall y = 15 lies opposite, across a concave edge";
        EXPECT_EQ(AllCoEdgesReachConvexBeyondBlends(AQVList<int>()), 0);
    }
}

} // namespace
} // namespace pockettest
