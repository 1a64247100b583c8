// Boundary-edge tests: face directions, corner-edge convexity, runs of listed loop coedges,
// collinear straight coedges and the boundary edge chosen along a loop.
#include <cmath>

#include "BlindTestSupport.h"
#include "PocketFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"

namespace blindtest {
namespace {

using BoundaryEdgesTest = BlindTest;

// Passes nullptr for the inner loops, so only the coedges of the outer loop come back, in the
// order GetFaceLoopEdges lists them.
QVTagList OuterLoop(int face) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    return outer;
}

// The floor's outer coedges in loop order from its first one.
std::vector<QVCoEdge> LoopOrder(int face) {
    // The tag list supplies just the starting coedge and the count. The face must have an outer
    // loop, because outer[0] is read before the count is used.
    const QVTagList outer = OuterLoop(face);
    std::vector<QVCoEdge> order;
    QVCoEdge c(outer[0]);
    // Following GetNext makes neighbouring indices neighbours on the face. On a four-sided floor
    // c[1] and c[3] therefore touch c[0], while c[2] lies opposite; the expectations below are
    // written in these indices.
    for (int i = 0; i < outer.num_entry(); ++i, c = c.GetNext())
        order.push_back(c);
    return order;
}

TEST_F(BoundaryEdgesTest, FaceDirections) {
    // The same expectations run on the analytic part and on its B-surface copy, so an answer may
    // not depend on how the surfaces are stored.
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part sharp = MakePart(Shape::Sharp, nurbs);
        EXPECT_TRUE(GetFaceDirection(QVFace(PlanarFace(sharp, kUp, QVPosition(10, 10, 5)))) == kUp);
        // Relies on the order of PocketWalls: index 3 has to be the wall facing +x.
        EXPECT_TRUE(GetFaceDirection(QVFace(PocketWalls(sharp)[3])) == QVVector(1, 0, 0));
        const Part round = MakePart(Shape::Round, nurbs);
        // A round wall's direction changes around the axis, so the test fixes no particular
        // vector, only unit length and no z component.
        const QVUnitVector n = GetFaceDirection(QVFace(CurvedFaces(round)[0]));
        EXPECT_NEAR(n.len(), 1.0, 1e-9);
        EXPECT_NEAR(n.z(), 0.0, 1e-6) << "radial on the round wall";
        EXPECT_TRUE(GetFaceDirection(QVFace()) == QVNullVector);
    }
}

TEST_F(BoundaryEdgesTest, CornerEdgeConvexityTable) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part sharp = MakePart(Shape::Sharp, nurbs);
        const std::vector<int> w = PocketWalls(sharp);
        const int corner = pockettest::SharedEdge(w[0], w[1]); // concave
        const int top = PlanarFace(sharp, kUp, QVPosition(2, 2, 10));
        const int rim = pockettest::SharedEdge(top, w[0]); // convex
        // The second convex edge lies on the outside of the block, where the top meets the side y
        // = 0.
        const int outer = pockettest::SharedEdge(top, PlanarFace(sharp, QVVector(0, -1, 0), QVPosition(10, 0, 5)));
        const Part rounded = MakePart(Shape::FloorFillets, nurbs);
        // Zero means not found yet. It is also the condition of the inner loop, so after the first
        // match the remaining faces are passed without reading their coedges.
        int smoothConcave = 0;
        for (int f : CurvedFaces(rounded)) {
            QVTagList loop = OuterLoop(f);
            for (int i = 0; i < loop.num_entry() && !smoothConcave; ++i)
                if (QVCoEdge(loop[i]).GetConvexity() == 3)
                    smoothConcave = QVCoEdge(loop[i]).GetEdge().GetTag();
        }
        // Without a real edge here the last row of the table would list tag 0 and no longer test a
        // smooth edge.
        ASSERT_NE(smoothConcave, 0);
        struct Case {
            const char* name;
            AQVList<int> edges;
            int convex;
        };
        // One concave edge is enough to turn the answer to 0, even beside a convex one, and an
        // empty list counts as convex. The last row mixes edges of two parts, so the edges need
        // not belong to one body.
        const Case cases[] = {
            {"no corner edges", AQVList<int>(), 1},
            {"convex edges", Ints({rim, outer}), 1},
            {"a concave corner", Ints({rim, corner}), 0},
            {"a smooth concave edge", Ints({outer, smoothConcave}), 0},
        };
        for (const Case& c : cases) {
            McPocketRecord record;
            record.CornerEdges = c.edges;
            EXPECT_EQ(AreCornerEdgesConvex(record), c.convex) << c.name;
        }
    }
}

TEST_F(BoundaryEdgesTest, RunsOfListedLoopCoEdges) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part sharp = MakePart(Shape::Sharp, nurbs);
        const std::vector<QVCoEdge> c = LoopOrder(PlanarFace(sharp, kUp, QVPosition(10, 10, 5)));
        // The rows index c[0] to c[3] and count on c[3] being the coedge just before c[0].
        ASSERT_EQ(c.size(), 4u);
        struct Case {
            std::vector<int> listed;
            std::size_t run;
        };
        // The run grows from c[0] both ways: with 3, 0 and 1 listed it takes c[1] ahead and c[3]
        // behind, giving 3. With all four listed it closes on itself and must stop at 4, counting
        // none twice. The empty row still gives 1, since the start is put out whether listed or
        // not.
        const Case cases[] = {
            {{0, 1}, 2},
            {{0, 2}, 1}, // the neighbours are not listed: the coedge alone
            {{3, 0, 1}, 3},
            {{0, 1, 2, 3}, 4},
            {{}, 1},
        };
        for (const Case& k : cases) {
            QVTagList list;
            for (int i : k.listed)
                list.push(c[static_cast<std::size_t>(i)].GetTag());
            QVTagList out;
            CollectChainedCoEdges(c[0], list, out);
            EXPECT_EQ(static_cast<std::size_t>(out.num_entry()), k.run);
            // The start comes first even when the run also reaches backwards, so the output need
            // not begin at the run's end.
            EXPECT_EQ(out[0], c[0].GetTag());
        }
        QVTagList out;
        // A null start gives an empty result although the list is full, unlike the empty list
        // above, which still gives the start.
        CollectChainedCoEdges(QVCoEdge(), OuterLoop(PlanarFace(sharp, kUp, QVPosition(10, 10, 5))), out);
        EXPECT_EQ(out.num_entry(), 0);
    }
}

TEST_F(BoundaryEdgesTest, CollinearStraightCoEdges) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        // The side y = 20 of the open pocket: its top is cut into two straight pieces on one line.
        const Part open = MakePart(Shape::Open, nurbs);
        const int side = PlanarFace(open, QVVector(0, 1, 0), QVPosition(2, 20, 5));
        ASSERT_NE(side, 0);
        const QVTagList loop = OuterLoop(side);
        std::vector<QVCoEdge> tops;
        QVCoEdge vertical;
        for (int i = 0; i < loop.num_entry(); ++i) {
            const QVCoEdge e(loop[i]);
            // Midpoints tell the edges apart: z = 10 picks the pieces along the top, and x = 0
            // below that height picks the vertical edge at the corner of the block.
            const QVPosition m = e.GetMidPos();
            if (std::fabs(m.z() - 10) < 1e-6)
                tops.push_back(e);
            else if (std::fabs(m.x()) < 1e-6)
                vertical = e;
        }
        ASSERT_EQ(tops.size(), 2u);
        ASSERT_FALSE(vertical.IsNull());
        // The pieces are separated by the pocket's opening, so collinear edges need not touch.
        EXPECT_EQ(AreCollinearLineCoEdges(tops[0], tops[1]), 1);
        EXPECT_EQ(AreCoEdgesCollinear(tops[0], tops[1]), 1);
        EXPECT_EQ(AreCoEdgesCollinear(tops[0], vertical), 0);
        EXPECT_EQ(AreCoEdgesCollinear(tops[0], QVCoEdge()), 0);
        // Parallel but on another line: the floor edge below.
        const QVTagList floor = OuterLoop(PlanarFace(open, kUp, QVPosition(10, 10, 5)));
        // Floor edges along x run at z = 5 and the top pieces at z = 10, so equal direction alone
        // must not be enough.
        for (int i = 0; i < floor.num_entry(); ++i)
            if (parallel(QVCoEdge(floor[i]).GetMidTangent(), QVVector(1, 0, 0)) != 0) {
                EXPECT_EQ(AreCoEdgesCollinear(tops[0], QVCoEdge(floor[i])), 0);
            }
        // A circle is never collinear.
        const Part round = MakePart(Shape::Round, nurbs);
        const QVTagList arcs = OuterLoop(CurvedFaces(round)[0]);
        // Each coedge is compared with itself, so place and direction agree and the curve kind
        // alone decides: 1 for kind 0, otherwise 0.
        for (int i = 0; i < arcs.num_entry(); ++i)
            EXPECT_EQ(AreCoEdgesCollinear(QVCoEdge(arcs[i]), QVCoEdge(arcs[i])),
                      GetEdgeCurveKind(QVCoEdge(arcs[i]).GetEdge()) == 0 ? 1 : 0);
    }
}

TEST_F(BoundaryEdgesTest, BoundaryEdgeAlongTheFloorLoop) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part sharp = MakePart(Shape::Sharp, nurbs);
        const int floor = PlanarFace(sharp, kUp, QVPosition(10, 10, 5));
        const std::vector<QVCoEdge> c = LoopOrder(floor);
        const QVTagList loop = OuterLoop(floor);
        // The edge's coedge on the floor, from either of its coedges.
        const QVEdge e0 = c[0].GetEdge();
        EXPECT_EQ(GetEdgeCoEdgeOnListFace(loop, e0).GetTag(), c[0].GetTag());
        const int top = PlanarFace(sharp, kUp, QVPosition(2, 2, 10));
        // This rim edge joins the top and a wall; neither of its coedges is on the floor, so
        // nothing is found.
        EXPECT_TRUE(GetEdgeCoEdgeOnListFace(loop, QVEdge(pockettest::SharedEdge(top, PocketWalls(sharp)[0])))
                        .IsNull());
        EXPECT_TRUE(GetEdgeCoEdgeOnListFace(QVTagList(), e0).IsNull());

        // From c0 the first coedge reached is passed over: the answer is the opposite side.
        const QVCoEdge next = FindNextNonCollinearListCoEdge(loop, c[0]);
        // c[1] is at a right angle to c[0] and would already pass as non-collinear, yet it is
        // skipped. c[2] is parallel to c[0] but on another line, so it counts as non-collinear and
        // is returned.
        ASSERT_FALSE(next.IsNull());
        EXPECT_EQ(next.GetTag(), c[2].GetTag());
        // Listed coedges only: with c1 and c2 left out the walk goes on to c3.
        QVTagList some;
        some.push(c[0].GetTag());
        some.push(c[3].GetTag());
        const QVCoEdge later = FindNextNonCollinearListCoEdge(some, c[0]);
        ASSERT_FALSE(later.IsNull());
        EXPECT_EQ(later.GetTag(), c[3].GetTag());
        QVTagList alone;
        alone.push(c[0].GetTag());
        EXPECT_TRUE(FindNextNonCollinearListCoEdge(alone, c[0]).IsNull()) << "c0 is collinear with itself";
        EXPECT_TRUE(FindNextNonCollinearListCoEdge(QVTagList(), c[0]).IsNull());

        QVEdge chosen;
        // Starting from edge e0 gives the edge of the same coedge c[2] that the walk from c[0]
        // found above.
        EXPECT_EQ(SelectBoundaryEdge(loop, e0, chosen), 1);
        EXPECT_EQ(chosen.GetTag(), c[2].GetEdge().GetTag());
        // With a single listed coedge no starting edge is needed, so a null edge is accepted.
        EXPECT_EQ(SelectBoundaryEdge(alone, QVEdge(), chosen), 1) << "one coedge gives its edge";
        EXPECT_EQ(chosen.GetTag(), e0.GetTag());
        // Four coedges and no starting edge leave nothing to start from. The variable still holds
        // e0's edge from the call before, so the null check that follows shows that a failed call
        // clears it; keep this order.
        EXPECT_EQ(SelectBoundaryEdge(loop, QVEdge(), chosen), 0);
        EXPECT_TRUE(chosen.IsNull());
        EXPECT_EQ(SelectBoundaryEdge(QVTagList(), e0, chosen), 0);
    }
}

TEST_F(BoundaryEdgesTest, ConvexPlanarNeighbours) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        // The open pocket's outer side x = 0 is planar with convex edges only and borders the top.
        const Part open = MakePart(Shape::Open, nurbs);
        const int side = PlanarFace(open, QVVector(-1, 0, 0), QVPosition(0, 10, 5));
        const int top = PlanarFace(open, kUp, QVPosition(2, 10, 10));
        const int floor = PlanarFace(open, kUp, QVPosition(10, 10, 5));
        const int wall = PlanarFace(open, QVVector(1, 0, 0), QVPosition(5, 10, 7));
        // Tag 0 stands for a face that was not found, and a row built on it would not test its
        // named condition.
        ASSERT_TRUE(side != 0 && top != 0 && floor != 0 && wall != 0);
        struct Case {
            const char* name;
            AQVList<int> faces;
            int face;
            int answer;
        };
        // The first row meets all conditions and the others break them. The side x = 0 is kept
        // from the floor by the material up to the wall at x = 5. That wall does border the listed
        // top, but its edge with the floor is concave, so it is refused.
        const Case cases[] = {
            {"a convex neighbour", Ints({top}), side, 1},
            {"not bordering the list", Ints({floor}), side, 0},
            {"a face with a concave edge", Ints({top}), wall, 0},
            {"an empty list", AQVList<int>(), side, 0},
            {"a curved face", Ints({top}), CurvedFaces(MakePart(Shape::Round, nurbs))[0], 0},
        };
        for (const Case& c : cases)
            EXPECT_EQ(IsConvexPlanarNeighbour(c.faces, QVFace(c.face)), c.answer) << c.name;
    }
}

} // namespace
} // namespace blindtest
