// Co-edge projections, samples, extremes and distances on the prism fixtures.
#include <gtest/gtest.h>

#include <cmath>

#include "MilFixtures.h"
#include "geometry/QVTolerance.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"

namespace {

QVCoEdge Fin(int edge, int face) { return QVCoEdge(miltest::FinOf(edge, face)); }

AQVList<int> Ints(std::initializer_list<int> tags) {
    AQVList<int> out;
    for (int t : tags) out.Add(t);
    return out;
}

QVTagList Tags(std::initializer_list<int> tags) {
    QVTagList out;
    for (int t : tags) out.push(t);
    return out;
}

}  // namespace

TEST(CoEdgeMeasures, ChordDistancesAndBoxes) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const miltest::Prism split = miltest::MakeSplitBlock();
    const QVCoEdge bottom = Fin(block.bottomEdges[0], block.cap0);  // z = 0, x 0..10, y 0
    const QVCoEdge top = Fin(block.bottomEdges[2], block.cap0);     // z = 10
    const QVCoEdge side = Fin(block.bottomEdges[1], block.cap0);    // x = 10
    const QVCoEdge lateral = Fin(block.lateralEdges[0], block.sides[0]);
    struct Case {
        const char* what;
        QVCoEdge a, b;
        double distance;
    } cases[] = {
        {"parallel chords side by side", bottom, top, 10.0},
        {"chords meeting at a corner", bottom, side, 0.0},
        {"a chord with itself", bottom, bottom, 0.0},
        {"skew chords", top, lateral, 10.0},
        {"collinear halves touching", Fin(split.bottomEdges[0], split.cap0), Fin(split.bottomEdges[1], split.cap0), 0.0},
    };
    for (const Case& c : cases) {
        double d = -1;
        CoEdgeSegmentDistance(c.a, c.b, d);
        EXPECT_NEAR(d, c.distance, 1e-9) << c.what;
    }
    double d = -1;
    MinLinearCoEdgeDistance(Ints({bottom.GetTag()}), Ints({top.GetTag(), side.GetTag()}), d);
    EXPECT_NEAR(d, 0.0, 1e-9);
    const miltest::Prism filleted = miltest::MakeFilletedBlock();
    d = -1;
    MinLinearCoEdgeDistance(Ints({Fin(filleted.bottomEdges[2], filleted.cap0).GetTag()}), Ints({top.GetTag()}), d);
    EXPECT_EQ(d, -1);  // no straight pair

    QVBox box(QVPosition(0, 0, -5));
    EXPECT_EQ(AddCoEdgesToBox(Ints({top.GetTag(), side.GetTag()}), box), 2);
    EXPECT_EQ(box.low(), QVPosition(0, 0, -5));
    EXPECT_EQ(box.high(), QVPosition(10, 0, 10));

    double gap = -1;
    EXPECT_EQ(GetCoEdgeVertexGap(bottom, gap), 1);
    EXPECT_NEAR(gap, 0.0, 1e-9);
    EXPECT_EQ(GetCoEdgeOtherVertexGap(QVCoEdge(), gap), 0);
}

TEST(CoEdgeMeasures, SamplesExtremesAndProjections) {
    miltest::StartKernel();
    const GeomUtil util;
    const miltest::Prism filleted = miltest::MakeFilletedBlock();
    const QVCoEdge line = Fin(filleted.bottomEdges[0], filleted.cap0);
    const QVCoEdge arc = Fin(filleted.bottomEdges[2], filleted.cap0);  // radius 2 about (8, 8)

    QVPositionArray linePoints, arcPoints;
    EXPECT_EQ(SampleCoEdgeByLength(line, linePoints), 2);
    const int n = SampleCoEdgeByLength(arc, arcPoints);
    EXPECT_GE(n, 3);
    EXPECT_LE(n, 100);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(arcPoints[i].distance(QVPosition(8, 0, 8)), 2.0, 1e-6);
    }
    EXPECT_EQ(arcPoints[0], GetCoEdgeStartPos(arc));
    EXPECT_EQ(arcPoints[n - 1], GetCoEdgeEndPos(arc));
    // A quarter arc of radius 0.01 is shorter than 300 x QV_RESABS: three points.
    const miltest::Prism tiny = miltest::MakePrism(
        {miltest::Line(0, 0), miltest::Line(10, 0), miltest::Arc(10, 9.99, 9.99, 9.99, true), miltest::Line(9.99, 10),
         miltest::Line(0, 10)},
        4.0, true);
    QVPositionArray tinyPoints;
    EXPECT_EQ(SampleCoEdgeByLength(Fin(tiny.bottomEdges[2], tiny.cap0), tinyPoints), 3);

    int count = 2;
    QVPosition points[2];
    double params[2];
    ASSERT_EQ(SampleCoEdgeEvenly(line, count, points, params), 1);
    EXPECT_EQ(points[0], GetCoEdgeStartPos(line));
    EXPECT_EQ(points[1], GetCoEdgeEndPos(line));
    count = 1;
    EXPECT_EQ(SampleCoEdgeEvenly(line, count, points, params), 0);

    // Along z the arc reaches from z = 8 to z = 10; a line across the direction gives its start twice.
    QVPosition high, low;
    util.GetCoEdgeExtremePoints(arc, QVUnitVector(0, 0, 1), high, low);
    EXPECT_NEAR(high.z(), 10.0, 1e-6);
    EXPECT_NEAR(low.z(), 8.0, 1e-6);
    util.GetCoEdgeExtremePoints(line, QVUnitVector(0, 0, 1), high, low);
    EXPECT_EQ(high, GetCoEdgeStartPos(line));
    EXPECT_EQ(low, GetCoEdgeStartPos(line));
    QVPosition far;
    GetCoEdgeFarthestPointAlong(arc, QVVector(1, 0, 1), QVPosition(0, 0, 0), far, 1e-9);
    EXPECT_NEAR(far.x(), 8 + std::sqrt(2.0), 1e-3);

    // Projections onto the line and onto the arc's circle.
    EXPECT_EQ(util.ProjectPointOnCoEdge(line, QVPosition(3, 0, 5)), QVPosition(3, 0, 0));
    EXPECT_NEAR(util.ProjectPointOnCoEdge(arc, QVPosition(20, 0, 8)).x(), 10.0, 1e-6);
    // A point on the first co-edge still moves on: a best distance of 0 counts as none.
    const QVPosition onLine(4, 0, 0);
    const QVCoEdge side = Fin(filleted.bottomEdges[1], filleted.cap0);  // x = 10
    EXPECT_EQ(util.FindNearestProjectionOnCoEdges(Ints({line.GetTag(), side.GetTag()}), onLine),
              QVPosition(10, 0, 0));

    // Nearest by middle point, farthest from the reference's face plane, same surface kind.
    const QVCoEdge top = Fin(filleted.bottomEdges[3], filleted.cap0);  // z = 10, x 8..0
    EXPECT_EQ(util.FindCoEdgeNearestByMidPoint(line, Tags({top.GetTag(), side.GetTag()})), side);
    EXPECT_TRUE(util.FindCoEdgeNearestByMidPoint(line, QVTagList()).IsNull());
    QVCoEdge result = line;
    util.FindFarthestCoEdgeFromPlane(line, Tags({top.GetTag(), side.GetTag()}), result);
    EXPECT_EQ(result, line);  // every candidate lies in the cap's plane
    const QVCoEdge onTopCap = Fin(filleted.topEdges[0], filleted.cap1);
    util.FindFarthestCoEdgeFromPlane(line, Tags({side.GetTag(), onTopCap.GetTag()}), result);
    EXPECT_EQ(result, onTopCap);

    double distance = 0;
    const QVCoEdge onFillet = Fin(filleted.bottomEdges[2], filleted.sides[2]);
    const QVCoEdge onSide = Fin(filleted.bottomEdges[1], filleted.sides[1]);
    // The reference lies on a plane: the fillet's co-edge is skipped, the planar side's taken.
    EXPECT_EQ(util.FindNearestCoEdgeOnSameSurfaceKind(line, Tags({onFillet.GetTag(), onSide.GetTag()}), &distance,
                                                      nullptr),
              onSide);
    EXPECT_TRUE(util.FindNearestCoEdgeOnSameSurfaceKind(line, Tags({onFillet.GetTag()}), &distance, nullptr).IsNull());
    EXPECT_EQ(distance, -1.0);
}
