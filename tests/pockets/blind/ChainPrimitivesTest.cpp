// Wall-chain primitives: face lists of chains, concave steps, greedy face chaining, chain start
// positions, wall coedge alignment, vertex lookups and the two-axis box test.
#include <cfloat>

#include "BlindTestSupport.h"
#include "ChainTestSupport.h"
#include "PocketFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"

namespace blindtest {
namespace {

using ChainPrimitivesTest = BlindTest;

// The coedges of the list whose middle tangent runs along the direction (either way).
AQVList<int> CoEdgesAlong(const AQVList<int>& coedges, const QVVector& direction) {
    AQVList<int> along;
    for (int i = 0; i < coedges.GetCount(); ++i)
        if (parallel(QVCoEdge(coedges[i]).GetMidTangent(), direction) != 0)
            along.Add(coedges[i]);
    return along;
}

int PocketFloor(const Part& part) {
    return PlanarFace(part, kUp, QVPosition(10, 10, 5));
}

TEST_F(ChainPrimitivesTest, FacesAndSideFacesOfTheFloorLoop) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        const int floor = PocketFloor(part);
        const std::vector<int> walls = PocketWalls(part);
        const AQVList<int> loop = OuterCoEdges(floor);
        ASSERT_EQ(loop.GetCount(), 4);
        EXPECT_EQ(Items(GetFacesOfCoEdges(loop)), std::vector<int>{floor});
        // The floor is the chain's own face: the sides are the walls across it.
        const AQVList<int> sides = GetSideFacesOfChain(loop, Ints({floor}));
        EXPECT_EQ(sides.GetCount(), 4);
        for (int w : walls)
            EXPECT_TRUE(sides.Find(w));
        // With both faces of every coedge given, nothing is left.
        AQVList<int> all = Ints(walls);
        all.Add(floor);
        EXPECT_EQ(GetSideFacesOfChain(loop, all).GetCount(), 0);
        EXPECT_EQ(GetFacesOfCoEdges(AQVList<int>()).GetCount(), 0);

        // Lengths: four sides of 10.
        EXPECT_NEAR(GetCoEdgeListLength(loop), 40.0, 1e-6);
        QVTagList tags;
        for (int i = 0; i < loop.GetCount(); ++i)
            tags.push(loop[i]);
        EXPECT_NEAR(GetCoEdgeTagListLength(tags), 40.0, 1e-6);
        EXPECT_EQ(GetCoEdgeListLength(AQVList<int>()), 0.0);

        // Every floor coedge is concave; none is convex.
        QVTagList concave;
        QVTagList convex;
        CollectConcaveOuterCoEdges(QVFace(floor), concave);
        CollectConvexOuterCoEdges(QVFace(floor), convex);
        EXPECT_EQ(concave.num_entry(), 4);
        EXPECT_EQ(convex.num_entry(), 0);
        CollectConcaveOuterCoEdges(QVFace(floor), concave);
        EXPECT_EQ(concave.num_entry(), 4) << "added without repeats";
        CollectConcaveOuterCoEdges(QVFace(), concave);
        EXPECT_EQ(concave.num_entry(), 4);
    }
}

TEST_F(ChainPrimitivesTest, ChainSpanNeedsTwoCoEdgesOffASinglePlane) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part sharp = MakePart(Shape::Sharp, nurbs);
        const AQVList<int> loop = OuterCoEdges(PocketFloor(sharp));
        EXPECT_EQ(IsChainSpanValid(loop), 0) << "all on the planar floor";
        EXPECT_EQ(IsChainSpanValid(Ints({loop[0]})), 0);
        EXPECT_EQ(IsChainSpanValid(AQVList<int>()), 0);
        const AQVList<int> wall = OuterCoEdges(PocketWalls(sharp)[0]);
        EXPECT_EQ(IsChainSpanValid(Ints({loop[0], wall[0]})), 1) << "two faces";
        const Part round = MakePart(Shape::Round, nurbs);
        const std::vector<int> curved = CurvedFaces(round);
        ASSERT_EQ(curved.size(), 1u);
        EXPECT_EQ(IsChainSpanValid(OuterCoEdges(curved[0])), 1) << "one curved face";
    }
}

TEST_F(ChainPrimitivesTest, ConcaveStepsAndCommonEdges) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        const int floor = PocketFloor(part);
        const std::vector<int> w = PocketWalls(part);
        const int top = PlanarFace(part, kUp, QVPosition(2, 2, 10));
        const int side = PlanarFace(part, QVVector(0, -1, 0), QVPosition(10, 0, 5));
        ASSERT_NE(top, 0);
        ASSERT_NE(side, 0);
        struct Case {
            const char* name;
            AQVList<int> faces;
            int sharpStep;
            int concaveCommon;
        };
        const Case cases[] = {
            {"floor and wall", Ints({floor, w[0]}), 1, 1},
            {"neighbouring walls", Ints({w[0], w[1]}), 1, 1},
            {"top and outer side (convex)", Ints({top, side}), 0, 0},
            {"opposite walls share nothing", Ints({w[0], w[2]}), 0, 1},
            {"wall then top (convex rim)", Ints({w[0], top}), 0, 0},
            {"empty", AQVList<int>(), 0, 0},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(HasSharpStepBetweenFaces(c.faces), c.sharpStep) << c.name;
            EXPECT_EQ(HasConcaveCommonEdge(c.faces), c.concaveCommon) << c.name;
        }
        // A chain over the floor's loop then a wall's loop steps across the concave floor edge.
        AQVList<int> chain = Ints({OuterCoEdges(floor)[0], OuterCoEdges(w[1])[0]});
        EXPECT_EQ(HasConcaveStepAlongChain(chain), 1);
        EXPECT_EQ(HasConcaveStepAlongChain(OuterCoEdges(floor)), 0) << "one face";
        EXPECT_EQ(HasConcaveStepAlongChain(AQVList<int>()), 0);
        QVTagList tags;
        tags.push(OuterCoEdges(top)[0]);
        EXPECT_EQ(HasConcaveTagEdge(tags), 0);
        tags.push(OuterCoEdges(floor)[0]);
        EXPECT_EQ(HasConcaveTagEdge(tags), 1);
    }
}

TEST_F(ChainPrimitivesTest, GreedyFaceChainRescansAndStopsAtADeadEnd) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        const int floor = PocketFloor(part);
        const std::vector<int> w = PocketWalls(part);
        AQVList<int> chain = Ints({77});
        AQVList<int> edges;
        // w2 is listed before w1 but touches w0 only after w1 has been reached.
        EXPECT_EQ(ChainFacesByAdjacency(QVFace(w[0]), Ints({w[0], w[2], w[1], w[3]}), chain, edges), 1);
        EXPECT_EQ(Items(chain), (std::vector<int>{w[0], w[1], w[2], w[3]}));
        EXPECT_EQ(Items(edges), (std::vector<int>{pockettest::SharedEdge(w[0], w[1]),
                                                  pockettest::SharedEdge(w[1], w[2]),
                                                  pockettest::SharedEdge(w[2], w[3])}));

        // Only the start face.
        edges.RemoveAll();
        EXPECT_EQ(ChainFacesByAdjacency(QVFace(w[1]), Ints({w[1]}), chain, edges), 1);
        EXPECT_EQ(Items(chain), std::vector<int>{w[1]});
        EXPECT_EQ(edges.GetCount(), 0);

        // From w1 the walk takes the floor first, then w0, and finds no way on to w2, which the
        // order w1, w0, floor, w2 reaches.
        edges.RemoveAll();
        EXPECT_EQ(ChainFacesByAdjacency(QVFace(w[1]), Ints({w[1], floor, w[0], w[2]}), chain, edges), 0);
        EXPECT_EQ(Items(chain), (std::vector<int>{w[1], floor, w[0]}));
        EXPECT_EQ(edges.GetCount(), 2);
        EXPECT_EQ(ChainFacesByAdjacency(QVFace(w[1]), Ints({w[1], w[0], floor, w[2]}), chain, edges), 1);
        EXPECT_EQ(Items(chain), (std::vector<int>{w[1], w[0], floor, w[2]}));

        // Refused inputs leave the chain alone.
        chain = Ints({5});
        EXPECT_EQ(ChainFacesByAdjacency(QVFace(w[0]), Ints({w[1], w[2]}), chain, edges), 0);
        EXPECT_EQ(ChainFacesByAdjacency(QVFace(), Ints({w[1]}), chain, edges), 0);
        EXPECT_EQ(ChainFacesByAdjacency(QVFace(w[0]), AQVList<int>(), chain, edges), 0);
        EXPECT_EQ(Items(chain), std::vector<int>{5});
    }
}

TEST_F(ChainPrimitivesTest, ChainStartPositionTable) {
    const QVPosition p1(1, 0, 0);
    const QVPosition p2(2, 0, 0);
    const AQVList<int> chain = Ints({10, 11, 12});
    struct Case {
        AQVList<int> v1;
        AQVList<int> v2;
        int found;
        double x;
    };
    const Case cases[] = {
        {Ints({3, 11}), Ints({12}), 1, 1.0}, // the first end wins
        {Ints({3}), Ints({4, 12}), 1, 2.0},
        {Ints({3}), Ints({4}), 0, 1.0},
        {AQVList<int>(), AQVList<int>(), 0, 1.0},
    };
    for (const Case& c : cases) {
        int found = -1;
        const QVPosition p = GetChainStartPosition(chain, p1, p2, c.v1, c.v2, found);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(p.x(), c.x);
    }
}

TEST_F(ChainPrimitivesTest, WallCoEdgeAlignment) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        const AQVList<int> loop = OuterCoEdges(PocketFloor(part));
        const QVVector x(1, 0, 0);
        const AQVList<int> alongX = CoEdgesAlong(loop, x);
        const AQVList<int> alongY = CoEdgesAlong(loop, QVVector(0, 1, 0));
        ASSERT_EQ(alongX.GetCount(), 2);
        ASSERT_EQ(alongY.GetCount(), 2);
        // Coedges along x are skipped; of the two along y the first one wins the tie.
        const QVCoEdge best = FindMostAlignedWallCoEdge(loop, x);
        ASSERT_FALSE(best.IsNull());
        EXPECT_EQ(best.GetTag(), alongY[0]);
        EXPECT_TRUE(FindMostAlignedWallCoEdge(alongX, x).IsNull()) << "every coedge runs along x";
        EXPECT_TRUE(FindMostAlignedWallCoEdge(AQVList<int>(), x).IsNull());

        // Orientation follows the in-face normal, whichever sense it starts with.
        QVVector d1 = x;
        QVVector d2 = -x;
        OrientAlongWallCoEdge(best, d1);
        OrientAlongWallCoEdge(best, d2);
        EXPECT_TRUE(d1 == d2);
        EXPECT_GT(GetInFaceNormal(best) % d1, 0.5);
        QVVector d3 = x;
        OrientAlongWallCoEdge(QVCoEdge(), d3);
        EXPECT_TRUE(d3 == x);
        // The in-face normal of a boundary coedge lies in the face: normal to the floor's normal.
        EXPECT_NEAR(GetInFaceNormal(best) % kUp, 0.0, 1e-9);
    }
}

TEST_F(ChainPrimitivesTest, VertexLookupsAtARimCorner) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        const std::vector<int> w = PocketWalls(part);
        const int top = PlanarFace(part, kUp, QVPosition(2, 2, 10));
        // The rim coedge of the top face along the wall y = 5.
        QVCoEdge rim;
        const AQVList<int> topInner = [&] {
            QVTagList inner;
            GetFaceLoopEdges(QVFace(top), nullptr, &inner);
            AQVList<int> list;
            for (int i = 0; i < inner.num_entry(); ++i)
                list.Add(inner[i]);
            return list;
        }();
        for (int i = 0; i < topInner.GetCount(); ++i)
            if (QVCoEdge(topInner[i]).GetAdjacentFace().GetTag() == w[0])
                rim = QVCoEdge(topInner[i]);
        ASSERT_FALSE(rim.IsNull());
        const QVPosition start = GetCoEdgeStartPos(rim);
        const QVPosition end = GetCoEdgeEndPos(rim);
        const QVEdge edge = rim.GetEdge();
        const QVVertex atStart = GetEdgeVertexAt(rim, GetEdgeStartPos(edge));
        EXPECT_EQ(atStart.GetTag(), GetEdgeStartVertex(edge).GetTag());
        EXPECT_EQ(GetEdgeVertexAt(rim, QVPosition(99, 99, 99)).GetTag(), GetEdgeEndVertex(edge).GetTag());
        EXPECT_TRUE(GetEdgeVertexAt(QVCoEdge(), start).IsNull());
        (void)end;

        // At a rim corner three edges meet: two convex rim edges and the concave corner edge.
        AQVList<int> convex;
        CollectConvexEdgeCoEdgesAtVertex(atStart, convex);
        EXPECT_EQ(convex.GetCount(), 2);
        for (int i = 0; i < convex.GetCount(); ++i)
            EXPECT_EQ(QVCoEdge(convex[i]).GetConvexity(), 0);
        CollectConvexEdgeCoEdgesAtVertex(atStart, convex);
        EXPECT_EQ(convex.GetCount(), 2) << "added without repeats";
        CollectConvexEdgeCoEdgesAtVertex(QVVertex(), convex);
        EXPECT_EQ(convex.GetCount(), 2);
    }
}

TEST_F(ChainPrimitivesTest, BoxContainsPositionInTwoAxesTable) {
    const QVBox box(QVPosition(0, 0, 0), QVPosition(1, 2, 3));
    struct Case {
        QVPosition p;
        int inside;
    };
    const Case cases[] = {
        {QVPosition(0.5, 1, 1), 1},         // inside
        {QVPosition(5, 1, 1), 1},           // out in x only
        {QVPosition(0.5, -4, 1), 1},        // out in y only
        {QVPosition(0.5, 1, 9), 1},         // out in z only
        {QVPosition(5, -4, 1), 0},          // out in two
        {QVPosition(5, -4, 9), 0},          // out in three
        {QVPosition(1 + 5e-7, 2 + 5e-7, 9), 1}, // on the faces within 1e-6
        {QVPosition(1 + 1e-5, 2 + 1e-5, 1), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoxContainsPositionInTwoAxes(box, c.p), c.inside)
            << c.p.x() << " " << c.p.y() << " " << c.p.z();
}

} // namespace
} // namespace blindtest
