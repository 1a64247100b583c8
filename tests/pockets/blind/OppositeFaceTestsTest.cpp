// Opposite-face tests of a measuring segment: projections into the segment, box corners, flat
// box axes, faces facing back, edge boxes reached along the segment and coedges turning against it.
#include <cmath>

#include "BlindTestSupport.h"
#include "ChainTestSupport.h"
#include "PocketFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"

namespace blindtest {
namespace {

using OppositeFaceTest = BlindTest;

TEST_F(OppositeFaceTest, ProjectionIntoASegmentTable) {
    const PositionPair segment(QVPosition(0, 0, 0), QVPosition(10, 0, 0));
    struct Case {
        QVPosition p;
        int inside;
    };
    const Case cases[] = {
        {QVPosition(5, 3, -2), 1},      // beside the middle
        {QVPosition(0, 4, 0), 0},       // onto the start
        {QVPosition(5e-9, 4, 0), 0},    // onto the start within 1e-8
        {QVPosition(10 - 5e-9, 0, 1), 0}, // onto the end within 1e-8
        {QVPosition(1e-6, 1, 1), 1},
        {QVPosition(-1, 0, 0), 0},      // before the start
        {QVPosition(11, 2, 0), 0},      // beyond the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectsInsideSegment(c.p, segment), c.inside) << c.p.x();
    // The swapped pair runs the other way and holds the same points.
    const PositionPair back(QVPosition(0, 0, 0), QVPosition(10, 0, 0), 1);
    EXPECT_EQ(back.GetStart().x(), 10.0);
    EXPECT_TRUE(back.GetDirection() == QVVector(-1, 0, 0));
    for (const Case& c : cases)
        EXPECT_EQ(ProjectsInsideSegment(c.p, back), c.inside) << c.p.x();
}

TEST_F(OppositeFaceTest, FacesAlongASegmentAcrossThePocket) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        const std::vector<int> w = PocketWalls(part); // y = 5, x = 15, y = 15, x = 5
        const PositionPair acrossX(QVPosition(5, 10, 7), QVPosition(15, 10, 7));
        // Box corners: the wall y = 5 spans x 5..15 (both corners at the ends: outside), the floor
        // spans 5..15 too; a segment from 0 to 20 holds both corners of the wall x = 15.
        const PositionPair wide(QVPosition(0, 10, 7), QVPosition(20, 10, 7));
        double distance = -1.0;
        EXPECT_EQ(FaceBoxCornerInsideSegment(QVFace(w[1]), wide, &distance), 1);
        EXPECT_NEAR(distance, 15.0, 1e-6) << "both corners at x = 15: the low one's distance";
        EXPECT_EQ(FaceBoxCornerInsideSegment(QVFace(w[3]), wide, &distance), 1);
        EXPECT_NEAR(distance, 5.0, 1e-6);
        EXPECT_EQ(FaceBoxCornerInsideSegment(QVFace(w[1]), PositionPair(QVPosition(0, 10, 7), QVPosition(14, 10, 7)),
                                             nullptr),
                  0)
            << "beyond the end";
        const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
        distance = -1.0;
        EXPECT_EQ(FaceBoxCornerInsideSegment(QVFace(floor), acrossX, &distance), 0);
        EXPECT_EQ(distance, -1.0) << "not written when outside";
        EXPECT_EQ(FaceBoxCornerInsideSegment(QVFace(), wide, &distance), 0);

        // Facing back: the wall x = 15 faces -x, against a segment running +x; x = 5 does not.
        EXPECT_EQ(FaceOpposesSegment(QVFace(w[1]), acrossX), 1);
        EXPECT_EQ(FaceOpposesSegment(QVFace(w[3]), acrossX), 0);
        EXPECT_EQ(FaceOpposesSegment(QVFace(w[0]), acrossX), 0) << "normal across the segment";
        EXPECT_EQ(FaceOpposesSegment(QVFace(), acrossX), 0);
        // A curved face without a blend attribute passes without a direction test.
        const Part round = MakePart(Shape::Round, nurbs);
        const std::vector<int> curved = CurvedFaces(round);
        ASSERT_EQ(curved.size(), 1u);
        EXPECT_EQ(FaceOpposesSegment(QVFace(curved[0]), acrossX), 1);
        EXPECT_EQ(FaceOpposesSegment(QVFace(curved[0]), PositionPair(QVPosition(15, 10, 7), QVPosition(5, 10, 7))), 1);

        // Convex neighbours of the walls: the top face above each; the floor's loop is concave.
        const int top = PlanarFace(part, kUp, QVPosition(2, 2, 10));
        EXPECT_EQ(Items(GetFacesAcrossConvexEdges(Ints({w[0]}))), std::vector<int>{top});
        EXPECT_EQ(GetFacesAcrossConvexEdges(Ints({floor})).GetCount(), 0);
        const AQVList<int> wallLoop = OuterCoEdges(w[0]);
        const QVCoEdge rim = CoEdgeNear(wallLoop, QVPosition(10, 5, 10));
        EXPECT_EQ(Items(GetFaceConvexCoEdgesInList(QVFace(w[0]), wallLoop)), std::vector<int>{rim.GetTag()});
        EXPECT_EQ(GetFaceConvexCoEdgesInList(QVFace(w[0]), Ints({wallLoop[0] == rim.GetTag() ? wallLoop[1]
                                                                                            : wallLoop[0]}))
                      .GetCount(),
                  0);
    }
}

TEST_F(OppositeFaceTest, FlatBoxAxesTakeTheFirstFlatAxis) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        const std::vector<int> w = PocketWalls(part);
        PositionPair p;
        PositionPair q;
        // The floor loop is flat in z: axes along x and y from the low corner (5, 5, 5).
        const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
        ASSERT_EQ(GetFlatBoxAxes(OuterCoEdges(floor), p, q), 1);
        EXPECT_TRUE(p.GetStart() == QVPosition(5, 5, 5));
        EXPECT_TRUE(p.GetEnd() == QVPosition(15, 5, 5));
        EXPECT_TRUE(q.GetEnd() == QVPosition(5, 15, 5));
        // The wall x = 5 is flat in x: along y and z.
        ASSERT_EQ(GetFlatBoxAxes(OuterCoEdges(w[3]), p, q), 1);
        EXPECT_TRUE(p.GetEnd() == QVPosition(5, 15, 5));
        EXPECT_TRUE(q.GetEnd() == QVPosition(5, 5, 10));
        // One straight coedge along y at x = 5, z = 5 is flat in x and z: x is tested first.
        const QVCoEdge line = CoEdgeNear(OuterCoEdges(floor), QVPosition(5, 10, 5));
        ASSERT_EQ(GetFlatBoxAxes(Ints({line.GetTag()}), p, q), 1);
        EXPECT_TRUE(p.GetEnd() == QVPosition(5, 15, 5));
        EXPECT_TRUE(q.GetEnd() == QVPosition(5, 5, 5));
        // The floor and one wall together fill a 10 x 10 x 5 box: nothing flat.
        AQVList<int> both = OuterCoEdges(floor);
        both.AddAll(OuterCoEdges(w[0]));
        EXPECT_EQ(GetFlatBoxAxes(both, p, q), 0);
        EXPECT_TRUE(p.GetStart() == QVPosition() && p.GetEnd() == QVPosition());
        EXPECT_EQ(GetFlatBoxAxes(AQVList<int>(), p, q), 0);
        const QVBox box = GetCoEdgeListBox(both);
        EXPECT_TRUE(box.low() == QVPosition(5, 5, 5));
        EXPECT_TRUE(box.high() == QVPosition(15, 15, 10));
    }
}

TEST_F(OppositeFaceTest, EdgeBoxesAndCoEdgeEndsAlongTheSegment) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        const std::vector<int> w = PocketWalls(part);
        const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
        const AQVList<int> loop = OuterCoEdges(floor);
        const QVCoEdge alongX = CoEdgeNear(loop, QVPosition(10, 5, 5)); // (5..15, 5, 5)
        const QVEdge edge = alongX.GetEdge();
        struct Case {
            QVPosition p;
            int inside;
        };
        // The box has extent in x only (the kernel's padding across the edge does not count):
        // only x is tested, strictly inside.
        const Case cases[] = {
            {QVPosition(10, 7, 3), 1},
            {QVPosition(10, -40, 90), 1},
            {QVPosition(14.999, 5, 5), 1},
            {QVPosition(15.001, 5, 5), 0},
            {QVPosition(4.999, 5, 5), 0},
            {QVPosition(20, 5, 5), 0},
        };
        for (const Case& c : cases)
            EXPECT_EQ(PositionInsideEdgeBox(edge, c.p), c.inside) << c.p.x() << " " << c.p.y();
        EXPECT_EQ(PositionInsideEdgeBox(QVEdge(), QVPosition(10, 5, 5)), 0);

        // From (10, 9, 5) the nearest point of the edge lies straight along -y.
        const PositionPair alongY(QVPosition(10, 9, 5), QVPosition(10, 2, 5));
        EXPECT_EQ(EdgeFacesAlongSegment(edge, QVPosition(10, 9, 5), alongY), 1);
        EXPECT_EQ(EdgeFacesAlongSegment(edge, QVPosition(10, 9, 5), PositionPair(QVPosition(0, 0, 5),
                                                                                   QVPosition(1, 0, 5))),
                  0);
        // The rim coedge of the wall y = 15 at z = 10 (x from 5 to 15) and the floor edge along x at
        // y = 5: the ends of the rim coedge lie at the ends of the floor edge's box, not inside.
        const QVCoEdge rim = CoEdgeNear(OuterCoEdges(w[2]), QVPosition(10, 15, 10));
        EXPECT_EQ(CoEdgeEndFacesAlongSegment(rim, Ints({alongX.GetTag()}), alongY), 0);
        // The boss's floor coedge at x = 9 ends at (9, 9, 5) and (9, 11, 5), inside the x range of
        // the floor edge at y = 5: from there that edge lies straight along -y.
        const Part boss = MakePart(Shape::Boss, nurbs);
        const int bossFloor = PlanarFace(boss, kUp, QVPosition(6, 6, 5));
        QVTagList inner;
        GetFaceLoopEdges(QVFace(bossFloor), nullptr, &inner);
        AQVList<int> innerList;
        for (int i = 0; i < inner.num_entry(); ++i)
            innerList.Add(inner[i]);
        const QVCoEdge bossSide = CoEdgeNear(innerList, QVPosition(9, 10, 5));
        const QVCoEdge floorEdge = CoEdgeNear(OuterCoEdges(bossFloor), QVPosition(10, 5, 5));
        const PositionPair down(QVPosition(9, 9, 5), QVPosition(9, 0, 5));
        const PositionPair acrossX(QVPosition(0, 9, 5), QVPosition(20, 9, 5));
        EXPECT_EQ(CoEdgeEndFacesAlongSegment(bossSide, Ints({floorEdge.GetTag()}), down), 1);
        EXPECT_EQ(CoEdgeEndFacesAlongSegment(bossSide, Ints({floorEdge.GetTag()}), acrossX), 0);
        EXPECT_EQ(CoEdgeEndFacesAlongSegment(bossSide, AQVList<int>(), down), 0);
        const QVCoEdge sideX15 = CoEdgeNear(loop, QVPosition(15, 10, 5));
        EXPECT_EQ(CoEdgeEndFacesAlongSegment(QVCoEdge(), Ints({sideX15.GetTag()}), acrossX), 0);
    }
}

TEST_F(OppositeFaceTest, CoEdgesTurningAgainstTheSegment) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
        const AQVList<int> loop = OuterCoEdges(floor);
        const QVCoEdge alongX = CoEdgeNear(loop, QVPosition(10, 5, 5));
        // A straight coedge along the segment never turns against it.
        EXPECT_EQ(CoEdgeTurnsAgainstSegment(alongX, PositionPair(QVPosition(0, 0, 0), QVPosition(1, 0, 0))), 0);
        EXPECT_EQ(CoEdgeTurnsAgainstSegment(alongX, PositionPair(QVPosition(1, 0, 0), QVPosition(0, 0, 0))), 0);
        // The floor coedge at y = 5 borders the wall y = 5 (normal +y). Along -y the wall's normal
        // points against the segment; the in-face normal of the floor coedge decides.
        const QVVector w = GetInFaceNormal(alongX);
        ASSERT_GT(std::fabs(w.y()), 0.5);
        const PositionPair minusY(QVPosition(10, 10, 5), QVPosition(10, 0, 5));
        const PositionPair plusY(QVPosition(10, 0, 5), QVPosition(10, 10, 5));
        // Along +y the wall's normal (+y) does not point against the segment: 0 for any coedge.
        EXPECT_EQ(CoEdgeTurnsAgainstSegment(alongX, plusY), 0);
        EXPECT_EQ(CoEdgeTurnsAgainstSegment(alongX, minusY), w.y() > 0 ? 1 : 0);
        EXPECT_EQ(CoEdgeTurnsAgainstSegment(QVCoEdge(), minusY), 0);
    }
}

} // namespace
} // namespace blindtest
