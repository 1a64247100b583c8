// Side vectors of profile co-edges seen along the prism axis y, and turning reversals.
#include <gtest/gtest.h>

#include <cmath>

#include "MilFixtures.h"
#include "modelutil/ProfileSide.h"
#include "modelutil/TopologyAccessors.h"

namespace {

QVCoEdge Fin(int edge, int face) { return QVCoEdge(miltest::FinOf(edge, face)); }

const QVUnitVector kAxis(0, 1, 0);

}  // namespace

TEST(ProfileSide, PlanarSidesCollapsingCoEdgesAndThePreviousSide) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const miltest::Prism split = miltest::MakeSplitBlock();
    const QVCoEdge bottom = Fin(block.bottomEdges[0], block.cap0);
    QVPosition reference(1, 1, 1);
    QVVector side;
    EXPECT_EQ(GetCoEdgeSideDirection(bottom, kAxis, AQVList<int>(), reference, side), 0);
    EXPECT_EQ(reference, QVPosition(0, 0, 0));  // stays the default on a planar face
    const QVVector chord = GetCoEdgeStartPos(bottom) - GetCoEdgeEndPos(bottom);
    EXPECT_NEAR(side % chord, chord.len(), 1e-9);

    // A wall's co-edge along the axis collapses: with nothing walked there is no side.
    const QVCoEdge lateral = Fin(block.lateralEdges[1], block.sides[0]);
    EXPECT_EQ(GetCoEdgeSideDirection(lateral, kAxis, AQVList<int>(), reference, side), 1);
    EXPECT_EQ(side.len(), 0.0);
    // With the co-edge that continues it walked, the side comes from that one.
    const QVCoEdge next = lateral.GetNext();
    AQVList<int> walked;
    walked.Add(next.GetTag());
    EXPECT_EQ(FindConnectedDistinctCoEdge(lateral, kAxis, walked), next);
    EXPECT_EQ(GetCoEdgeSideDirection(lateral, kAxis, walked, reference, side), 0);
    const QVVector nextChord = GetCoEdgeStartPos(next) - GetCoEdgeEndPos(next);
    EXPECT_NEAR(side % nextChord, nextChord.len(), 1e-9);
    // The wall's previous distinct co-edge skips the collapsing lateral one.
    const QVCoEdge wallTop = Fin(block.topEdges[0], block.sides[0]);
    const QVCoEdge previous = FindPreviousDistinctCoEdge(wallTop, kAxis);
    ASSERT_TRUE(previous.IsValid());
    EXPECT_EQ(previous.GetEdge().GetTag(), block.bottomEdges[0]);

    // Halves of one split side continue the same side; a corner does not.
    const QVCoEdge second = Fin(split.bottomEdges[1], split.cap0);
    ASSERT_EQ(GetCoEdgeSideDirection(second, kAxis, AQVList<int>(), reference, side), 0);
    const QVCoEdge before = CoEdgePrevious(second);
    const int collinear = before.GetEdge().GetTag() == split.bottomEdges[0];
    EXPECT_EQ(IsPreviousCoEdgeOnSameSide(second, side, reference, kAxis), collinear);
    const QVCoEdge right = Fin(block.bottomEdges[1], block.cap0);
    GetCoEdgeSideDirection(right, kAxis, AQVList<int>(), reference, side);
    EXPECT_EQ(IsPreviousCoEdgeOnSameSide(right, side, reference, kAxis), 0);
    EXPECT_EQ(IsPreviousCoEdgeOnSameSide(right, QVVector(), reference, kAxis), 0);
}

TEST(ProfileSide, CurvedSidesAndTurningReversal) {
    miltest::StartKernel();
    const miltest::Prism filleted = miltest::MakeFilletedBlock();
    const QVCoEdge bottomArc = Fin(filleted.bottomEdges[2], filleted.sides[2]);
    const QVCoEdge topArc = Fin(filleted.topEdges[2], filleted.sides[2]);
    QVPosition r1, r2;
    QVVector s1, s2;
    ASSERT_EQ(GetCoEdgeSideDirection(bottomArc, kAxis, AQVList<int>(), r1, s1), 0);
    ASSERT_EQ(GetCoEdgeSideDirection(topArc, kAxis, AQVList<int>(), r2, s2), 0);
    // The two arcs run opposite ways round the fillet: opposite side vectors along the axis.
    EXPECT_NEAR(std::fabs(s1.y()), 1.0, 1e-9);
    EXPECT_NEAR(s1.y() + s2.y(), 0.0, 1e-9);

    QVPosition points[11];
    EXPECT_EQ(SampleCoEdgeWithEnd(bottomArc, points), 3);
    EXPECT_EQ(SampleCoEdgeWithoutEnd(bottomArc, points), 2);
    const miltest::Prism split = miltest::MakeSplitBlock();
    const QVCoEdge half1 = Fin(split.bottomEdges[0], split.cap0);
    const QVCoEdge half2 = Fin(split.bottomEdges[1], split.cap0);
    EXPECT_EQ(SampleCoEdgeWithEnd(half1, points), 2);
    const QVCoEdge a = half1.GetNext() == half2 ? half1 : half2;
    EXPECT_EQ(DoesProfileReverseTurning(a, a.GetNext(), kAxis), 0);  // collinear: no turn at all
    // Round the cap of the filleted block the turns keep one sense.
    const QVCoEdge capLine = Fin(filleted.bottomEdges[1], filleted.cap0);
    EXPECT_EQ(DoesProfileReverseTurning(capLine, capLine.GetNext(), kAxis), 0);

    EXPECT_EQ(IsTurningAlong(QVPosition(1, 0, 0), QVPosition(0, 0, 1), QVPosition(-1, 0, 0), QVPosition(0, 0, 0),
                             QVVector(0, -1, 0)),
              1);
    EXPECT_EQ(IsTurningAlong(QVPosition(1, 0, 0), QVPosition(0, 0, 1), QVPosition(-1, 0, 0), QVPosition(0, 0, 0),
                             QVVector(0, 1, 0)),
              0);
    EXPECT_EQ(GetTurningNormal(QVPosition(1, 0, 0), QVPosition(2, 0, 0), QVPosition(3, 0, 0), QVPosition(0, 0, 0)).len(),
              0.0);
}

TEST(ProfileSide, ReversalsCollapsedLoopsAndConvexityGate) {
    miltest::StartKernel();
    // An S of two quarter arcs, (0, 0) about (0, 2) and on about (4, 2) the other way, seen along
    // the axis: the turning sense reverses where they meet. The block's corner turns one way only.
    const miltest::Prism s = miltest::MakePrism(
        {miltest::Arc(0, 0, 0, 2, true), miltest::Arc(2, 2, 4, 2, false), miltest::Line(4, 4)}, 4.0, false);
    const QVCoEdge first = Fin(s.bottomEdges[0], s.sides[0]);
    const QVCoEdge second = Fin(s.bottomEdges[1], s.sides[1]);
    const bool forward = GetCoEdgeEndPos(first) == GetCoEdgeStartPos(second);
    ASSERT_TRUE(forward || GetCoEdgeEndPos(second) == GetCoEdgeStartPos(first));
    EXPECT_EQ(forward ? DoesProfileReverseTurning(first, second, kAxis) : DoesProfileReverseTurning(second, first, kAxis),
              1);
    const miltest::Prism block = miltest::MakeBlockPrism();
    const QVCoEdge corner = Fin(block.bottomEdges[0], block.cap0);
    EXPECT_EQ(DoesProfileReverseTurning(corner, corner.GetNext(), kAxis), 0);

    // A half disc seen along its straight side: the line collapses, so the arc has no previous
    // co-edge that does not, and the walk ends back at the arc.
    const miltest::Prism halfDisc =
        miltest::MakePrism({miltest::Line(0, 0), miltest::Arc(10, 0, 5, 0, true)}, 4.0, true);
    const QVCoEdge arc = Fin(halfDisc.bottomEdges[1], halfDisc.cap0);
    EXPECT_TRUE(FindPreviousDistinctCoEdge(arc, QVUnitVector(1, 0, 0)).IsNull());
    EXPECT_EQ(FindPreviousDistinctCoEdge(arc, kAxis).GetEdge().GetTag(), halfDisc.bottomEdges[0]);

    // The convexity gate of the previous-side test: convex cap edges against the L's concave
    // inner corner.
    const miltest::Prism l = miltest::MakeLBlock();
    const QVEdge convex1(l.bottomEdges[0]), convex2(l.bottomEdges[1]), concave(l.lateralEdges[3]);
    EXPECT_EQ(EdgesHaveSameConvexity(convex1, convex2, QVEdge()), 1);
    EXPECT_EQ(EdgesHaveSameConvexity(convex1, concave, QVEdge()), 0);
    EXPECT_EQ(EdgesHaveSameConvexity(convex1, convex2, concave), 0);
}
