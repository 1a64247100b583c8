// Curve evaluation and edge geometry operations on orphan curves and the prism fixtures.
#include <gtest/gtest.h>

#include <cmath>

#include "KernelFixtures.h"
#include "KernelTagWindow.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILVertex.h"
#include "MilFixtures.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CurveEdgeGeometry.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"

// Checks the curve and edge helpers against live kernel entities: free-standing lines and circles
// first, then edges of prism bodies. Each test starts the kernel and builds its own geometry, so
// none relies on another having run. Besides the plain answers, the tests pin what happens on null
// handles, dead tags and refused input, where outputs often have to keep their old values. Order
// matters where state changes: a global mode is switched and restored, and edges are reversed or
// split after the read-only checks on them.
TEST(CurveEdgeGeometry, CurveParametersDescriptionsAndSegments) {
    mdltest::StartKernel();
    // The line starts at the origin with a unit direction along x, so its parameter equals the x
    // coordinate. The piece trimmed to 2 and 6 therefore has its middle at (2 + 6) / 2 = 4.
    const int line = mdltest::MakeLine(QVPosition(0, 0, 0), QVVector(1, 0, 0));
    const QVCurve span(mdltest::MakeTrimmed(line, 2.0, 6.0));
    const QVCurve circle(mdltest::MakeCircle(QVPosition(1, 2, 3), QVVector(0, 0, 1), 4.0));
    EXPECT_NEAR(GetCurveMidParam(span), 4.0, 1e-12);
    EXPECT_EQ(GetCurveStartPos(span), QVPosition(2, 0, 0));
    EXPECT_EQ(GetCurveEndPos(span), QVPosition(6, 0, 0));
    // Without a live curve there is no error, just a fixed number: 0.5 for the middle of a null
    // curve, 1.0 for the start of a dead one. Both could be real parameters, so a caller has to
    // test the curve itself.
    EXPECT_EQ(GetCurveMidParam(QVCurve()), 0.5);
    EXPECT_EQ(GetCurveStartParam(QVCurve(mdltest::kDeadTag)), 1.0);

    EXPECT_EQ(IsCurvePeriodic(circle), 1);
    EXPECT_EQ(IsCurvePeriodic(QVCurve(line)), 0);
    // For a circle the point returned is the centre, not a point on the curve.
    EXPECT_EQ(GetCurvePoint(circle), QVPosition(1, 2, 3));
    EXPECT_NEAR(GetCurveRadius(circle), 4.0, 1e-12);
    EXPECT_EQ(GetCurveRadius(QVCurve()), 0.0);
    QVPosition centre;
    QVUnitVector axis;
    double radius = -1;
    GetCurveCircleData(circle, &centre, &axis, &radius);
    EXPECT_EQ(centre, QVPosition(1, 2, 3));
    // Whether the axis comes back along +z or -z is left open, hence the absolute value.
    EXPECT_NEAR(std::fabs(axis.z()), 1.0, 1e-12);
    EXPECT_NEAR(radius, 4.0, 1e-12);

    // The tangent follows global mode switch 3; the switch is put back afterwards.
    QVUnitVector along, against;
    ASSERT_EQ(EvalCurveTangent(QVCurve(line), 1.0, along), 1);
    int mode = 1;
    // Saves the current setting, since the mode outlives this test. The code up to the restoring
    // call uses no ASSERT, which could leave the function early and pass the changed mode on to
    // later tests.
    GetQVGlobalMode(3, &mode);
    SetQVGlobalMode(3, 0);
    EvalCurveTangent(QVCurve(line), 1.0, against);
    // Asking for derivatives up to order 1 fills two slots: the position in derivs[0] and the
    // first derivative in derivs[1]. The mode flips the derivative and leaves the position at (1,
    // 0, 0).
    QVVector derivs[2];
    EvalCurveDerivatives(QVCurve(line), 1.0, 1, derivs);
    SetQVGlobalMode(3, mode);
    EXPECT_NEAR(along.x(), 1.0, 1e-12);
    EXPECT_NEAR(against.x(), -1.0, 1e-12);
    EXPECT_NEAR(derivs[1].x(), -1.0, 1e-12);
    EXPECT_EQ(derivs[0], QVPosition(1, 0, 0) - QVPosition(0, 0, 0));
    EXPECT_EQ(EvalCurveTangent(QVCurve(mdltest::kDeadTag), 1.0, along), 0);

    // An interval that runs backwards, from 2 to 1, is refused with a null curve and not
    // reordered.
    EXPECT_TRUE(MakeCurveSegment(circle, 2.0, 1.0).IsNull());
    const QVCurve segment = MakeCurveSegment(circle, 0.0, 1.0);
    ASSERT_TRUE(segment.IsValid());
    EXPECT_NEAR(GetCurveStartPos(segment).distance(QVPosition(1, 2, 3)), 4.0, 1e-6);
    // The positions are given as x = 5, then x = 3, yet the result starts at 3: unlike the segment
    // call above, this one accepts ends in reverse order.
    const QVCurve trimmed = MakeTrimmedCurve(QVCurve(line), QVPosition(5, 0, 0), QVPosition(3, 0, 0));
    ASSERT_TRUE(trimmed.IsValid());
    EXPECT_EQ(GetCurveStartPos(trimmed), QVPosition(3, 0, 0));
    EXPECT_TRUE(MakeTrimmedCurveByRef(QVCurve(line), nullptr, &centre).IsNull());
}

TEST(CurveEdgeGeometry, KindsIntervalsParametersAndDeletion) {
    mdltest::StartKernel();
    const int line = mdltest::MakeLine(QVPosition(0, 0, 0), QVVector(1, 0, 0));
    const QVCurve span(mdltest::MakeTrimmed(line, 2.0, 6.0));
    const int circle = mdltest::MakeCircle(QVPosition(0, 0, 0), QVVector(0, 0, 1), 2.0);
    // A trimmed curve reports the kind of the curve it was cut from: 1 for the circle, 0 for the
    // line. The null curve has the separate answer 8.
    EXPECT_EQ(GetCurveKind(QVCurve(mdltest::MakeTrimmed(circle, 0.0, 1.0))), 1);
    EXPECT_EQ(GetCurveKind(span), 0);
    EXPECT_EQ(GetCurveKind(QVCurve()), 8);

    // Between two positions on the curve; a position 0.001 off it refuses and leaves the interval.
    QVInterval interval(-5.0, -4.0);
    const QVPosition from(3, 0, 0), to(5, 0, 0), off(4, 0.001, 0);
    ASSERT_EQ(GetCurveInterval(span, interval, &from, &to), 1);
    EXPECT_NEAR(interval.start_pt(), 3.0, 1e-9);
    EXPECT_NEAR(interval.end_pt(), 5.0, 1e-9);
    // The successful call left 3 to 5 here, so the interval is set back before the refusal is
    // tried. One good position is not enough: with the second one off the curve, neither end may
    // change.
    interval = QVInterval(-5.0, -4.0);
    EXPECT_EQ(GetCurveInterval(span, interval, &from, &off), 0);
    EXPECT_EQ(interval.start_pt(), -5.0);
    EXPECT_EQ(interval.end_pt(), -4.0);

    double t = -1.0;
    ASSERT_EQ(GetCurveParamAt(span, QVPosition(4, 0, 0), &t), 1);
    EXPECT_NEAR(t, 4.0, 1e-9);
    t = -1.0;
    EXPECT_EQ(GetCurveParamAt(span, off, &t), 0);
    EXPECT_EQ(t, -1.0);

    // Deleting reports success as 1 and leaves no handle to the dead entity; nothing to delete is 0.
    QVCurve segment = MakeCurveSegment(QVCurve(circle), 0.0, 1.0);
    ASSERT_TRUE(segment.IsValid());
    // Kept aside because a successful delete nulls the handle, after which the tag could no longer
    // be asked for.
    const int tag = segment.GetTag();
    EXPECT_EQ(DeleteCurveEntity(segment), 1);
    EXPECT_FALSE(MDLIsEntity(tag));
    EXPECT_TRUE(segment.IsNull());
    // The handle is null by now, so deleting twice is harmless and answers 0.
    EXPECT_EQ(DeleteCurveEntity(segment), 0);
}

TEST(CurveEdgeGeometry, EdgeOperations) {
    miltest::StartKernel();
    const miltest::Prism filleted = miltest::MakeFilletedBlock();
    const QVEdge straight(filleted.bottomEdges[0]);
    const QVEdge arc(filleted.bottomEdges[2]);
    EXPECT_EQ(EdgesHaveSameGeometry(straight, straight), 1);
    EXPECT_EQ(EdgesHaveSameGeometry(straight, arc), 0);
    EXPECT_EQ(EdgesHaveSameGeometry(straight, QVEdge(filleted.topEdges[0])), 0);  // parallel, apart
    double precision = -1;
    EXPECT_EQ(GetEdgePrecision(straight, precision), 1);
    EXPECT_GE(precision, 0.0);
    EXPECT_EQ(GetEdgePrecision(QVEdge(mdltest::kDeadTag), precision), 0);
    QVInterval interval;
    EXPECT_EQ(GetEdgeInterval(straight, interval), 1);
    // The edge is 10 long on a line whose parameter measures length. The absolute value allows for
    // either order of the interval's ends.
    EXPECT_NEAR(std::fabs(interval.end_pt() - interval.start_pt()), 10.0, 1e-9);
    EXPECT_EQ(IsPointOnEdgeCurve(straight, QVPosition(20, 0, 0)), 1);  // on the line beyond the edge
    EXPECT_EQ(IsPointOnEdgeCurve(straight, QVPosition(5, 0, 1)), 0);

    // Reversing the edge swaps its ends; imprinting a point splits it.
    const QVPosition start = GetEdgeStartPos(straight);
    ASSERT_EQ(ReverseEdge(straight), 1);
    EXPECT_NE(GetEdgeStartPos(straight), start);
    EXPECT_EQ(ReverseEdge(QVEdge()), 0);
    QVVertex vertex;
    QVEdge added;
    // The point is given in space, so the reversal just above does not affect where the edge
    // splits: 4 along x on an edge that spans 0 to 10.
    ASSERT_EQ(ImprintPointOnEdge(straight, QVPosition(4, 0, 0), vertex, added), 1);
    EXPECT_EQ(vertex.GetPoint().Value(), QVPosition(4, 0, 0));
    EXPECT_TRUE(added.IsValid());
}

TEST(CurveEdgeGeometry, ImprintingLeavesNoTrialPointBehind) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const QVEdge bottom(block.bottomEdges[0]);
    // Read once before the loop, because the first case splits the edge and moves one of its ends.
    // Both cases thus work from the original ends; the first point lies a quarter of the way
    // along.
    const QVPosition s = GetEdgeStartPos(bottom), e = bottom.GetEndPos();
    struct Case {
        const char* what;
        QVPosition point;
        int imprinted;
    } cases[] = {
        {"inside the edge", s + (e - s) * 0.25, 1},
        {"off the edge", s + QVVector(0, 0, 50), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Together with the second reading after the call, this brackets the tags handed out
        // meanwhile, so whatever the imprint created and left alive can be listed.
        const int first = modelutiltest::NextTag();
        QVVertex vertex;
        QVEdge added;
        ASSERT_EQ(ImprintPointOnEdge(bottom, c.point, vertex, added), c.imprinted);
        const int last = modelutiltest::NextTag();
        // Stays null when nothing is imprinted. No live point has the null tag, so in the refused
        // case any leftover point fails the comparison below.
        PK_POINT_t own = PK_ENTITY_null;
        if (c.imprinted) {
            ASSERT_EQ(PK_VERTEX_ask_point(vertex.GetTag(), &own), PK_ERROR_no_errors);
            EXPECT_EQ(vertex.GetPoint().Value(), c.point);
        }
        // The only point made on the way is the new vertex's own.
        for (const auto& [tag, cls] : modelutiltest::LiveEntitiesBetween(first, last)) {
            // A split also creates entities of other classes, such as the vertex and the new edge;
            // those are expected and passed over.
            if (cls == PK_CLASS_point) {
                EXPECT_EQ(tag, own);
            }
        }
    }
}

TEST(CurveEdgeGeometry, RingEdgesAnswerTheEdgeTypeToken) {
    miltest::StartKernel();
    // A wire of one whole circle has a ring edge; a prism side edge runs between two vertices.
    PK_BODY_t wire = PK_ENTITY_null;
    // One full period of the circle, so the wire closes on itself and its edge has no end
    // vertices.
    const PK_INTERVAL_t turn = {0.0, 2.0 * M_PI};
    ASSERT_EQ(PK_CURVE_make_wire_body(mdltest::MakeCircle(QVPosition(0, 0, 0), QVVector(0, 0, 1), 2.0), turn, &wire),
              PK_ERROR_no_errors);
    const std::vector<int> ring = mdltest::EdgesOf(wire);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(MatchesEdgeTypeToken(QVEdge(ring[0])), 1);
    const miltest::Prism block = miltest::MakeBlockPrism();
    EXPECT_EQ(MatchesEdgeTypeToken(QVEdge(block.bottomEdges[0])), 0);
    // Null and dead edges answer 0 just like an edge with two vertices, so a 0 does not prove that
    // the edge exists.
    EXPECT_EQ(MatchesEdgeTypeToken(QVEdge()), 0);
    EXPECT_EQ(MatchesEdgeTypeToken(QVEdge(mdltest::kDeadTag)), 0);
}
