// Side-face rings of open pockets: linking coedges, the chain of linked faces around a pocket
// whose walls are split by vertical fillets, the ring's corner edges and the merge's small tests.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <cmath>

#include "BlindTestSupport.h"
#include "ChainTestSupport.h"
#include "MilFixtures.h"
#include "PocketFixtures.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace blindtest {
namespace {

using RingMergeTest = BlindTest;

// The block with the opening [5, 15]^2 cut through it, its vertical corners rounded with radius 2:
// four walls split by four vertical fillets, open at the top and at the bottom.
Part RoundedOpening(bool nurbs) {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape();
    const TopoDS_Shape tool = BRepPrimAPI_MakeBox(gp_Pnt(5, 5, -1), gp_Pnt(15, 15, 12)).Shape();
    BRepFilletAPI_MakeFillet fillet(tool);
    for (TopExp_Explorer it(tool, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge edge = TopoDS::Edge(it.Current());
        const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(edge));
        const gp_Pnt b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
        if (std::fabs(a.X() - b.X()) < 1e-6 && std::fabs(a.Y() - b.Y()) < 1e-6)
            fillet.Add(2.0, edge);
    }
    fillet.Build();
    EXPECT_TRUE(fillet.IsDone());
    Part part;
    part.body = pockettest::ToBody(BRepAlgoAPI_Cut(block, fillet.Shape()).Shape(), nurbs);
    part.faces = miltest::FacesOf(part.body);
    return part;
}

TEST_F(RingMergeTest, LinkedChainRunsRoundTheSplitWalls) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = RoundedOpening(nurbs);
        const std::vector<int> w = PocketWalls(part);
        const std::vector<int> rounds = CurvedFaces(part);
        ASSERT_EQ(rounds.size(), 4u);
        for (int f : w)
            ASSERT_NE(f, 0);
        const QVVector z(0, 0, 1);
        AQVList<int> chain;
        GrowLinkedFaceChain(chain, QVFace(w[0]), z, Ints({w[0]}));
        ASSERT_EQ(chain.GetCount(), 7) << "three walls and four fillets";
        // Walls and fillets alternate, each next to the one before.
        AQVList<int> ring;
        ring.Add(w[0]);
        ring.AddAll(chain);
        for (int i = 0; i < ring.GetCount(); ++i) {
            const bool isRound = std::find(rounds.begin(), rounds.end(), ring[i]) != rounds.end();
            EXPECT_EQ(isRound, i % 2 == 1) << i;
            EXPECT_NE(pockettest::SharedEdge(ring[i], ring[(i + 1) % ring.GetCount()]), 0) << i;
        }
        // The ring closes: its corner edges are the eight vertical edges.
        AQVList<int> edges;
        CollectLongestSharedEdges(edges, ring);
        EXPECT_EQ(edges.GetCount(), 8);
        for (int i = 0; i < edges.GetCount(); ++i) {
            EXPECT_NE(edges[i], 0);
            EXPECT_NEAR(QVEdge(edges[i]).GetLength(), 10.0, 1e-6);
        }
        // Across the axis nothing links; an excluded neighbour stops the growth at once.
        AQVList<int> across;
        GrowLinkedFaceChain(across, QVFace(w[0]), QVVector(1, 0, 0), Ints({w[0]}));
        EXPECT_EQ(across.GetCount(), 0);
        AQVList<int> fenced;
        GrowLinkedFaceChain(fenced, QVFace(w[0]), z, Ints({w[0], rounds[0], rounds[1], rounds[2], rounds[3]}));
        EXPECT_EQ(fenced.GetCount(), 0);
        GrowLinkedFaceChain(fenced, QVFace(), z, AQVList<int>());
        EXPECT_EQ(fenced.GetCount(), 0);
    }
}

TEST_F(RingMergeTest, ConcaveJunctionAtAFloorStopsTheLink) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        // The blind pocket with the same rounded corners: each fillet edge meets the concave floor
        // edge at a sharp junction and so does not link.
        const Part part = MakePart(Shape::CornerRadii, nurbs);
        const std::vector<int> w = PocketWalls(part);
        AQVList<int> chain;
        GrowLinkedFaceChain(chain, QVFace(w[0]), QVVector(0, 0, 1), Ints({w[0]}));
        EXPECT_EQ(chain.GetCount(), 0);
        const std::vector<int> rounds = CurvedFaces(part);
        QVTagList shared = GetSharedEdges(QVFace(w[0]), QVFace(rounds[0]));
        if (shared.num_entry() == 0)
            shared = GetSharedEdges(QVFace(w[0]), QVFace(rounds[1]));
        ASSERT_GT(shared.num_entry(), 0);
        const QVCoEdge c(shared[0]);
        EXPECT_EQ(IsConcaveTangentJunctionBefore(c) || IsConcaveTangentJunctionAfter(c), 1);
        EXPECT_EQ(IsLinkingCoEdge(c, QVCoEdge(), QVVector(0, 0, 1)), 0);
        EXPECT_EQ(IsLinkingCoEdge(QVCoEdge(), QVCoEdge(), QVVector(0, 0, 1)), 0);
    }
}

TEST_F(RingMergeTest, LinkOnTheWrongSideOfTheReferenceIsRefused) {
    const Part part = RoundedOpening(false);
    const std::vector<int> w = PocketWalls(part);
    const std::vector<int> rounds = CurvedFaces(part);
    const QVVector z(0, 0, 1);
    // The fillet next to w0 and its two linking coedges (to w0 and to the next wall).
    int round = 0;
    for (int r : rounds)
        if (pockettest::SharedEdge(w[0], r) && pockettest::SharedEdge(w[1], r))
            round = r;
    ASSERT_NE(round, 0);
    QVCoEdge reference;
    ASSERT_EQ(FindSingleLinkingCoEdge(QVFace(round), QVFace(w[0]), z, reference), 1);
    EXPECT_EQ(reference.GetFace().GetTag(), round);
    // From that reference the next wall lies on the inner side; w0 itself lies behind it.
    QVCoEdge onward = reference;
    EXPECT_EQ(FindSingleLinkingCoEdge(QVFace(w[1]), QVFace(round), z, onward), 1);
    QVCoEdge back = onward;
    EXPECT_EQ(FindSingleLinkingCoEdge(QVFace(round), QVFace(w[1]), z, back), 0) << "folding back";
    EXPECT_EQ(back.GetTag(), onward.GetTag()) << "the reference stays";
    QVCoEdge none;
    EXPECT_EQ(FindSingleLinkingCoEdge(QVFace(w[0]), QVFace(w[2]), z, none), 0) << "no shared coedge";
}

TEST_F(RingMergeTest, PointBetweenTable) {
    const QVPosition a(0, 0, 0);
    const QVPosition b(10, 0, 0);
    struct Case {
        QVPosition x;
        int between;
    };
    const Case cases[] = {
        {QVPosition(5, 0, 0), 1},  {QVPosition(5, 4.9, 0), 1}, {QVPosition(5, 5.1, 0), 0},
        {QVPosition(0, 0, 0), 0},  {QVPosition(10, 0, 0), 0},  {QVPosition(-1, 0, 0), 0},
        {QVPosition(1e-5, 0, 0), 0}, // within the tolerance of a
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPointBetween(c.x, a, b), c.between) << c.x.x() << " " << c.x.y();
}

TEST_F(RingMergeTest, FacesAtALevelAndSharedOpenPockets) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = RoundedOpening(nurbs);
        const std::vector<int> w = PocketWalls(part);
        const int top = PlanarFace(part, kUp, QVPosition(2, 2, 10));
        ASSERT_NE(top, 0);
        AQVList<int> level = Ints({99});
        AQVList<int> other;
        ClassifyFacesAtLevel(QVPosition(10, 10, 10), QVVector(0, 0, 1), Ints({top, w[0]}), level, other);
        EXPECT_EQ(Items(level), std::vector<int>{top});
        EXPECT_EQ(Items(other), std::vector<int>{w[0]});
        AQVList<int> mid;
        AQVList<int> beside;
        ClassifyFacesAtLevel(QVPosition(10, 10, 7), QVVector(0, 0, 1), Ints({top, w[0]}), mid, beside);
        EXPECT_EQ(mid.GetCount(), 0);
        EXPECT_EQ(Items(beside), std::vector<int>{w[0]});
    }
    QVMcPocketFeature merged;
    merged.SetKind(3);
    merged.GetFaceList9() = Ints({1, 2, 3});
    QVMcPocketFeature open1;
    open1.SetKind(7);
    open1.GetFaceList9() = Ints({3, 4});
    QVMcPocketFeature open2;
    open2.SetKind(7);
    open2.GetFaceList9() = Ints({5, 6});
    QVMcPocketFeature blind;
    blind.SetKind(1);
    blind.GetFaceList9() = Ints({1});
    AQVList<QVMcPocketFeature*> pockets;
    pockets.Add(&open1);
    pockets.Add(&open2);
    pockets.Add(&blind);
    pockets.Add(nullptr);
    AQVList<QVMcPocketFeature*> shared;
    shared.Add(&blind);
    CollectSharedOpenPockets(&merged, pockets, shared);
    ASSERT_EQ(shared.GetCount(), 1);
    EXPECT_EQ(shared[0], &open1);
    CollectSharedOpenPockets(nullptr, pockets, shared);
    EXPECT_EQ(shared.GetCount(), 0);
}

// The block with the small pocket [10, 12] x [5.5, 7] down to z = 4: its floor's low corner
// (10, 5.5, 4) lies within the width of the ring wall y = 5 (from x = 7 to 13 at z = 5).
Part SmallPocketBlock() {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape();
    const TopoDS_Shape tool = BRepPrimAPI_MakeBox(gp_Pnt(10, 5.5, 4), gp_Pnt(12, 7, 11)).Shape();
    Part part;
    part.body = pockettest::ToBody(BRepAlgoAPI_Cut(block, tool).Shape(), false);
    part.faces = miltest::FacesOf(part.body);
    return part;
}

TEST_F(RingMergeTest, KindOnePocketBesideTheRingForbidsTheMerge) {
    const Part part = RoundedOpening(false);
    const std::vector<int> w = PocketWalls(part, 5.0);
    AQVList<int> chain;
    GrowLinkedFaceChain(chain, QVFace(w[0]), QVVector(0, 0, 1), Ints({w[0]}));
    ASSERT_EQ(chain.GetCount(), 7);
    QVMcPocketFeature merged;
    merged.SetKind(3);
    merged.SetAxis(QVVector(0, 0, 1));
    merged.GetFaceList9().Add(w[0]);
    merged.GetFaceList9().AddAll(chain);
    // The base line of the wall y = 5 runs across it between its two fillet edges.
    QVPosition p2;
    QVPosition p3;
    GetChainFaceBaseLine(QVFace(w[0]), merged.GetFaceList9(), p2, p3);
    EXPECT_NEAR(p2.y(), 5.0, 1e-6);
    EXPECT_NEAR(p3.y(), 5.0, 1e-6);
    EXPECT_NEAR(std::fabs(p3.x() - p2.x()), 6.0, 1e-6);

    const Part small = SmallPocketBlock();
    const int floor = PlanarFace(small, kUp, QVPosition(11, 6, 4));
    ASSERT_NE(floor, 0);
    const Part sharp = MakePart(Shape::Sharp, false);
    const int wideFloor = PlanarFace(sharp, kUp, QVPosition(10, 10, 5));
    struct Case {
        const char* name;
        std::vector<int> walls;
        std::vector<int> list3;
        int floorFace;
        QVVector axis;
        int allowed;
    };
    const Case cases[] = {
        {"a wall of the ring and a floor across it", {w[0]}, {}, floor, QVVector(0, 0, 1), 0},
        {"the same, axis reversed", {w[0]}, {}, floor, QVVector(0, 0, -1), 0},
        {"a floor whose corners lie off every ring face", {w[0]}, {}, wideFloor, QVVector(0, 0, 1), 1},
        {"no wall of the ring", {w[2] + 100000}, {}, floor, QVVector(0, 0, 1), 1},
        {"another axis", {w[0]}, {}, floor, QVVector(1, 0, 0), 1},
        {"its list 3 holds a ring face", {w[0]}, {w[1]}, floor, QVVector(0, 0, 1), 1},
    };
    for (const Case& c : cases) {
        QVMcPocketFeature blind;
        blind.SetKind(1);
        blind.SetAxis(c.axis);
        blind.GetFaceList1() = Ints(c.walls);
        blind.GetFaceList3() = Ints(c.list3);
        blind.GetFaceList4() = Ints({c.floorFace});
        AQVList<QVMcPocketFeature*> pockets;
        pockets.Add(&blind);
        EXPECT_EQ(IsMergeAllowed(&merged, pockets), c.allowed) << c.name;
        blind.SetKind(7);
        EXPECT_EQ(IsMergeAllowed(&merged, pockets), 1) << c.name << ": only kind-1 pockets forbid";
    }
    EXPECT_EQ(IsMergeAllowed(nullptr, AQVList<QVMcPocketFeature*>()), 0);
    EXPECT_EQ(IsMergeAllowed(&merged, AQVList<QVMcPocketFeature*>()), 1);
}

} // namespace
} // namespace blindtest
