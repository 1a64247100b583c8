// The shared face-list routines of the pocket recognizers: blends across a boundary, the direction
// check at a concave wall, lists paired by contact, and the contact tests of a boundary with its
// faces, on pocket parts made with OCCT (also as B-surface copies).
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "PocketFixtures.h"
#include "PocketTestSupport.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketFaceLists.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"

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

// The block [0, 20]^2 x [0, 10] with the step [0, 20] x [10, 20] x [5, 10] cut away: its side face
// x = 0 is the staircase (y, z) (0, 0), (20, 0), (20, 5), (10, 5), (10, 10), (0, 10).
int MakeStepBlock(bool nurbs) {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape();
    const TopoDS_Shape tool = BRepPrimAPI_MakeBox(gp_Pnt(-1, 10, 5), gp_Pnt(21, 21, 11)).Shape();
    return ToBody(BRepAlgoAPI_Cut(block, tool).Shape(), nurbs);
}

// The coedges of the face's outer loop whose middles are the given points, as one run in loop
// order (starting after a coedge left out).
AQVList<int> RunThrough(int face, const std::vector<QVPosition>& middles) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    const int n = outer.num_entry();
    std::vector<bool> in(static_cast<size_t>(n), false);
    for (int i = 0; i < n; ++i)
        for (const QVPosition& m : middles)
            in[static_cast<size_t>(i)] = in[static_cast<size_t>(i)] || QVCoEdge(outer[i]).GetMidPos().distance(m) < 1e-6;
    int from = 0;
    for (int i = 0; i < n; ++i)
        if (in[static_cast<size_t>(i)] && !in[static_cast<size_t>((i + n - 1) % n)])
            from = i;
    AQVList<int> run;
    for (int k = 0; k < n; ++k)
        if (in[static_cast<size_t>((from + k) % n)])
            run.Add(outer[(from + k) % n]);
    return run;
}

void DeleteCurves(const std::vector<int>& tags) {
    for (int tag : tags) {
        QVCurve curve(tag);
        if (tag)
            DeleteCurveEntity(curve);
    }
}

// Curve arrays of coedge chains on the staircase: the whole loop is closed and its curves bound a
// sheet of the face's area (every curve runs along the chain); an open U gets the closing line and
// is consistent; an open step (Z) is closed by a line that turns one way at one end and the other
// way at the other. The profile-map form gives the same, except that a chain starting on a blend
// face is always consistent.
TEST(PocketFaceLists, ProfileCurveArraysOfCoEdgeChains) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const int body = MakeStepBlock(nurbs);
        ASSERT_NE(body, 0);
        const int side = FaceWithNormalAt(body, QVVector(-1, 0, 0), QVPosition(0, 5, 5));
        ASSERT_NE(side, 0);
        QVTagList loop;
        GetFaceLoopEdges(QVFace(side), &loop, nullptr);
        ASSERT_EQ(loop.num_entry(), 6);
        AQVList<int> closed = RunThrough(side, {QVPosition(0, 10, 0), QVPosition(0, 20, 2.5), QVPosition(0, 15, 5),
                                                QVPosition(0, 10, 7.5), QVPosition(0, 5, 10), QVPosition(0, 0, 5)});
        const AQVList<int> u = RunThrough(side, {QVPosition(0, 0, 5), QVPosition(0, 10, 0), QVPosition(0, 20, 2.5)});
        const AQVList<int> z = RunThrough(side, {QVPosition(0, 20, 2.5), QVPosition(0, 15, 5), QVPosition(0, 10, 7.5)});
        ASSERT_EQ(closed.GetCount(), 6);
        ASSERT_EQ(u.GetCount(), 3);
        ASSERT_EQ(z.GetCount(), 3);
        struct Case {
            const char* name;
            AQVList<int> chain;
            int count;
            int expected;
        } cases[] = {{"closed loop", closed, 6, 1}, {"open U", u, 4, 1}, {"open step", z, 4, 0}};
        const GeomUtil util;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::vector<int> tags;
            std::vector<double> coords;
            int count = 0;
            EXPECT_EQ(GetProfileCurvesFromCoEdges(c.chain, tags, coords, count), c.expected);
            ASSERT_EQ(count, c.count);
            ASSERT_EQ(tags.size(), static_cast<size_t>(c.count));
            ASSERT_EQ(coords.size(), static_cast<size_t>(3 * c.count));
            for (int i = 0; i < c.chain.GetCount(); ++i) {
                const QVPosition start = GetCoEdgeStartPos(QVCoEdge(c.chain[i]));
                EXPECT_LT(start.distance(QVPosition(coords[3 * i], coords[3 * i + 1], coords[3 * i + 2])), 1e-9);
                EXPECT_NE(tags[static_cast<size_t>(i)], 0);
            }
            if (c.count > c.chain.GetCount()) {
                const QVPosition end = GetCoEdgeEndPos(QVCoEdge(c.chain[c.chain.GetCount() - 1]));
                const size_t k = 3 * static_cast<size_t>(c.chain.GetCount());
                EXPECT_LT(end.distance(QVPosition(coords[k], coords[k + 1], coords[k + 2])), 1e-9);
            }
            QVBody sheet = TheModelOps().MakeSheetFromCurveList(count, tags.data(), coords.data(), QVUnitVector(-1, 0, 0));
            if (c.expected == 1) {
                ASSERT_FALSE(sheet.IsNull());
                // The staircase and the U's trapezoid (heights 10 and 5 over 20) both hold 150.
                EXPECT_NEAR(sheet.GetFirstFace().GetArea(), 150.0, 1e-6);
            }
            if (!sheet.IsNull())
                sheet.DeleteBody();
            else
                DeleteCurves(tags);

            // The same chain as a profile map of segments over the oriented curves.
            AQVOrderedMap<int, void*> map;
            std::vector<QVProfileSegment*> segments;
            for (int i = 0; i < c.chain.GetCount(); ++i) {
                const QVCoEdge e(c.chain[i]);
                QVCurve curve;
                ASSERT_EQ(util.GetCoEdgeOrientedCurve(e, curve), 1);
                const QVPosition a = GetCoEdgeStartPos(e);
                const QVPosition b = GetCoEdgeEndPos(e);
                const double sa[3] = {a.x(), a.y(), a.z()};
                const double sb[3] = {b.x(), b.y(), b.z()};
                segments.push_back(new QVProfileSegment(curve.GetTag(), sa, sb, 0));
                const QVPosition m = e.GetMidPos();
                const double sm[3] = {m.x(), m.y(), m.z()};
                segments.back()->SetIntermediatePos(sm);
                DeleteCurveEntity(curve);
                map.SetAt(c.chain[i], segments.back());
            }
            EXPECT_EQ(GetProfileCurvesFromSegments(map, tags, coords, count), c.expected);
            EXPECT_EQ(count, c.count);
            DeleteCurves(tags);
            for (QVProfileSegment* segment : segments)
                delete segment;
        }
    }
    // A step outline whose first coedge bounds a pocket blend face: the closure is not judged.
    const PocketPart filleted = MakeFilletedPocket(false);
    ASSERT_NE(filleted.body, 0);
    MarkBlends(filleted.blends);
    const int body = MakeStepBlock(false);
    const int side = FaceWithNormalAt(body, QVVector(-1, 0, 0), QVPosition(0, 5, 5));
    const AQVList<int> z = RunThrough(side, {QVPosition(0, 20, 2.5), QVPosition(0, 15, 5), QVPosition(0, 10, 7.5)});
    ASSERT_EQ(z.GetCount(), 3);
    QVTagList blendLoop;
    GetFaceLoopEdges(QVFace(filleted.blends[0]), &blendLoop, nullptr);
    ASSERT_GT(blendLoop.num_entry(), 0);
    AQVOrderedMap<int, void*> map;
    std::vector<QVProfileSegment*> segments;
    const GeomUtil util;
    for (int i = 0; i < z.GetCount(); ++i) {
        const QVCoEdge e(z[i]);
        QVCurve curve;
        ASSERT_EQ(util.GetCoEdgeOrientedCurve(e, curve), 1);
        const QVPosition a = GetCoEdgeStartPos(e);
        const QVPosition b = GetCoEdgeEndPos(e);
        const double sa[3] = {a.x(), a.y(), a.z()};
        const double sb[3] = {b.x(), b.y(), b.z()};
        segments.push_back(new QVProfileSegment(curve.GetTag(), sa, sb, 0));
        const QVPosition m = e.GetMidPos();
        const double sm[3] = {m.x(), m.y(), m.z()};
        segments.back()->SetIntermediatePos(sm);
        DeleteCurveEntity(curve);
        map.SetAt(i == 0 ? blendLoop[0] : z[i], segments.back());
    }
    std::vector<int> tags;
    std::vector<double> coords;
    int count = 0;
    EXPECT_EQ(GetProfileCurvesFromSegments(map, tags, coords, count), 1);
    EXPECT_EQ(count, 4);
    DeleteCurves(tags);
    for (QVProfileSegment* segment : segments)
        delete segment;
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
    // The blends around the walls are those across their concave edges; the walls hold none.
    const AQVList<int> walls = Ints(filleted.walls);
    AQVList<CflFeature*> around;
    CollectCflFeaturesOfConcaveNeighbours(walls, around);
    // The four floor fillets and the four corner fillets; the vertex blends at the floor corners
    // meet no wall.
    EXPECT_EQ(around.GetCount(), 8);
    for (int i = 0; i < around.GetCount(); ++i)
        EXPECT_TRUE(floorBlends.Find(around[i]));
    AQVList<CflFeature*> own;
    CollectCflFeaturesOfFaces(walls, own);
    EXPECT_EQ(own.GetCount(), 0);
    CollectCflFeaturesOfFaces(Ints(filleted.blends), own);
    EXPECT_EQ(own.GetCount(), floorBlends.GetCount());
    // Across the floor fillets the walls reach the floor alone: one planar face is not enough.
    AQVList<int> beyond;
    EXPECT_EQ(CollectPlanarFacesBeyondBlends(walls, walls, beyond), 0);
    EXPECT_EQ(Items(beyond), (std::vector<int>{filleted.floor}));
    EXPECT_EQ(CollectPlanarFacesBeyondBlends(walls, AQVList<int>(), beyond), 0) << "no excluded faces";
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

// Runs of pockets on the slot: a pocket follows another when their faces touch and their floors
// lie on one surface; the walk stops at the first pocket without a follower. The run merges into
// its first pocket, whose side faces are then collected through shared edges in one pass.
TEST(PocketFaceLists, RunsOfConnectedPocketsMergeIntoTheirFirst) {
    const Slot s = MakeSlot(false);
    ASSERT_TRUE(s.floor && s.wallLow && s.wallHigh && s.topLow && s.topHigh);
    auto make = [](std::vector<int> walls, std::vector<int> floors, std::vector<int> sides) {
        QVMcPocketFeature* p = new QVMcPocketFeature();
        p->SetFaceList1(Ints(walls));
        p->SetFaceList4(Ints(floors));
        p->SetFaceList3(Ints(sides));
        return p;
    };
    QVMcPocketFeature* a = make({s.wallLow}, {s.floor}, {});
    QVMcPocketFeature* b = make({s.topHigh}, {s.floor}, {});                // touches nobody
    QVMcPocketFeature* c = make({s.wallLow, s.wallHigh}, {s.floor}, {s.topLow}); // touches a
    QVMcPocketFeature* d = make({s.wallHigh}, {s.topLow}, {});              // floor on another plane
    {
        AQVList<QVMcPocketFeature*> candidates;
        for (QVMcPocketFeature* p : {a, b, d, c})
            candidates.Add(p);
        AQVList<QVMcPocketFeature*> chain;
        ChainConnectedPockets(candidates, chain);
        ASSERT_EQ(chain.GetCount(), 2);
        EXPECT_EQ(chain[0], a);
        EXPECT_EQ(chain[1], c) << "d shares a wall with c but stands on another plane";
        ASSERT_EQ(candidates.GetCount(), 2);
        EXPECT_TRUE(candidates.Find(b) && candidates.Find(d));
    }
    {
        AQVList<QVMcPocketFeature*> candidates;
        candidates.Add(b);
        AQVList<QVMcPocketFeature*> chain;
        ChainConnectedPockets(candidates, chain);
        EXPECT_EQ(chain.GetCount(), 1);
        EXPECT_EQ(candidates.GetCount(), 0);
    }
    QVMcPocketCluster cluster(QVVector(0, 0, -1));
    cluster.GetPockets().Add(a);
    cluster.GetPockets().Add(c);
    AQVList<QVMcPocketFeature*> run;
    run.Add(a);
    run.Add(c);
    QVMcPocketFeature* lead = nullptr;
    MergePocketRun(run, nullptr, lead);
    EXPECT_EQ(lead, nullptr) << "no cluster: nothing";
    MergePocketRun(run, &cluster, lead);
    ASSERT_EQ(lead, a);
    EXPECT_EQ(a->GetIslandMergeMark(), 1);
    EXPECT_EQ(Items(a->GetFaceList1()), (std::vector<int>{s.wallLow, s.wallHigh}));
    EXPECT_EQ(Items(a->GetFaceList3()), (std::vector<int>{s.topLow}));
    EXPECT_EQ(Items(a->GetFaceList4()), (std::vector<int>{s.floor}));
    EXPECT_FALSE(cluster.GetPockets().Find(c));
    EXPECT_TRUE(cluster.GetPockets().Find(a));
    // From the top face y < 5: the wall y = 5 touches it; the wall y = 15 touches neither of them.
    EXPECT_EQ(Items(a->GetFaceList9()), (std::vector<int>{s.topLow, s.wallLow}));
    cluster.GetPockets().RemoveAll();
    for (QVMcPocketFeature* p : {a, b, c, d})
        delete p;
}

} // namespace
} // namespace pockettest
