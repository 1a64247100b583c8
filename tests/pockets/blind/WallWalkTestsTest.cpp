// The tests that steer the wall-loop walk: off-axis coedges, chain references, parallel concave
// coedges, the nearness bound, blend stops and the floor-side test.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopoDS_Face.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include <cmath>

#include "BlindTestSupport.h"
#include "ChainTestSupport.h"
#include "MilFixtures.h"
#include "PocketFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"

namespace blindtest {
namespace {

using WallWalkTest = BlindTest;

TEST_F(WallWalkTest, OffAxisCoEdgesAroundAWall) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        const int wall = PocketWalls(part)[3]; // x = 5, from z = 5 to 10
        const AQVList<int> loop = OuterCoEdges(wall);
        ASSERT_EQ(loop.GetCount(), 4);
        const QVVector up(0, 0, 1);
        const QVCoEdge bottom = CoEdgeNear(loop, QVPosition(5, 10, 5));
        const QVCoEdge top = CoEdgeNear(loop, QVPosition(5, 10, 10));
        // Around the loop from the bottom coedge the vertical one runs along z and is passed over.
        const QVCoEdge next = FindNextOffAxisCoEdge(bottom, up);
        ASSERT_FALSE(next.IsNull());
        EXPECT_EQ(next.GetTag(), top.GetTag());
        EXPECT_TRUE(FindNextOffAxisCoEdge(QVCoEdge(), up).IsNull());

        // In the walk list (loop order) the vertical coedges are passed over both ways.
        AQVList<int> walk;
        QVCoEdge c = bottom;
        for (int i = 0; i < 4; ++i, c = c.GetNext())
            walk.Add(c.GetTag());
        const QVCoEdge vertical(walk[1]); // after the bottom, before the top
        const QVCoEdge preceding = FindPrecedingOffAxisCoEdge(vertical, up, walk);
        ASSERT_FALSE(preceding.IsNull());
        EXPECT_EQ(preceding.GetTag(), bottom.GetTag());
        const QVCoEdge following = FindFollowingOffAxisCoEdge(vertical, up, walk);
        ASSERT_FALSE(following.IsNull());
        EXPECT_EQ(following.GetTag(), top.GetTag());
        // Nothing before the vertical coedge in a walk that holds only vertical coedges.
        EXPECT_TRUE(FindPrecedingOffAxisCoEdge(vertical, up, Ints({walk[1], walk[3]})).IsNull());
    }
}

TEST_F(WallWalkTest, ChainReferenceOnPlanarAndCurvedWalls) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const QVVector up(0, 0, 1);
        const Part sharp = MakePart(Shape::Sharp, nurbs);
        const AQVList<int> loop = OuterCoEdges(PocketWalls(sharp)[3]);
        const QVCoEdge bottom = CoEdgeNear(loop, QVPosition(5, 10, 5));
        const QVCoEdge vertical = bottom.GetNext();
        QVPosition point(7, 7, 7);
        QVVector v(7, 7, 7);
        // A vertical coedge gives no reference by itself ...
        EXPECT_EQ(LacksChainDirection(vertical, up, Ints({vertical.GetTag()}), point, v), 1);
        EXPECT_TRUE(v == QVNullVector);
        // ... but through the bottom coedge it was reached from: the unit vector along y.
        EXPECT_EQ(LacksChainDirection(vertical, up, Ints({bottom.GetTag(), vertical.GetTag()}), point, v), 0);
        EXPECT_NEAR(v.len(), 1.0, 1e-9);
        EXPECT_NE(parallel(v, QVVector(0, 1, 0)), 0);
        EXPECT_TRUE(point == QVPosition()) << "the planar reference keeps the origin";
        // Walked against the loop's sense the coedges passed come after it: the bottom coedge does
        // not follow the vertical one, the top coedge does, and runs the other way along y.
        QVVector back(7, 7, 7);
        const QVCoEdge top = vertical.GetNext();
        EXPECT_EQ(LacksChainDirection(vertical, up, Ints({bottom.GetTag()}), point, back, 0), 1);
        ASSERT_EQ(LacksChainDirection(vertical, up, Ints({top.GetTag()}), point, back, 0), 0);
        EXPECT_NEAR(QVVector(back) % QVVector(v), -1.0, 1e-9);
        EXPECT_EQ(LacksChainDirection(QVCoEdge(), up, loop, point, v), 1);

        // On the rounded corner at (5, 5): the reference point is the box centre on the plane
        // of the box's low corner, the vector is the axis (either way).
        const Part rounded = MakePart(Shape::CornerRadii, nurbs);
        int corner = 0;
        for (int f : CurvedFaces(rounded))
            if (QVFace(f).GetBox().low().x() < 5.5 && QVFace(f).GetBox().low().y() < 5.5)
                corner = f;
        ASSERT_NE(corner, 0);
        const AQVList<int> wall = OuterCoEdges(corner);
        const QVCoEdge arc = CoEdgeNear(wall, QVPosition(5.6, 5.6, 5));
        EXPECT_EQ(LacksChainDirection(arc, up, wall, point, v), 0);
        EXPECT_NEAR(point.x(), 6.0, 1e-3);
        EXPECT_NEAR(point.y(), 6.0, 1e-3);
        EXPECT_NEAR(point.z(), 5.0, 1e-3);
        EXPECT_NE(parallel(v, up), 0);
    }
}

// The sharp pocket with its far side y = 15 rising by 1e-6 over its length: the two sides along x
// are parallel within the tolerance, but the dot product of their tangents is not exactly 1.
Part NearlySquarePocket(bool nurbs) {
    BRepBuilderAPI_MakePolygon polygon;
    polygon.Add(gp_Pnt(5, 5, 5));
    polygon.Add(gp_Pnt(15, 5, 5));
    polygon.Add(gp_Pnt(15, 15 + 1e-6, 5));
    polygon.Add(gp_Pnt(5, 15, 5));
    polygon.Close();
    const TopoDS_Face section = BRepBuilderAPI_MakeFace(polygon.Wire()).Face();
    const TopoDS_Shape tool = BRepPrimAPI_MakePrism(section, gp_Vec(0, 0, 7)).Shape();
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape();
    BRepAlgoAPI_Cut cut(block, tool);
    Part part;
    part.body = pockettest::ToBody(cut.Shape(), nurbs);
    part.faces = miltest::FacesOf(part.body);
    return part;
}

TEST_F(WallWalkTest, ParallelConcaveCoEdgesWithinTheTolerance) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
        const AQVList<int> loop = OuterCoEdges(floor);
        const QVCoEdge alongX = CoEdgeNear(loop, QVPosition(10, 5, 5));
        QVTagList found;
        CollectParallelConcaveCoEdges(QVFace(floor), alongX, found);
        ASSERT_EQ(found.num_entry(), 2);
        for (int i = 0; i < found.num_entry(); ++i)
            EXPECT_NEAR(std::fabs(QVCoEdge(found[i]).GetMidPos().y() - 10.0), 5.0, 1e-6);
        QVTagList none;
        CollectParallelConcaveCoEdges(QVFace(), alongX, none);
        EXPECT_EQ(none.num_entry(), 0);
    }
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy, nearly square" : "analytic, nearly square");
        const Part part = NearlySquarePocket(nurbs);
        const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
        ASSERT_NE(floor, 0);
        const AQVList<int> loop = OuterCoEdges(floor);
        ASSERT_EQ(loop.GetCount(), 4);
        const QVCoEdge nearSide = CoEdgeNear(loop, QVPosition(10, 5, 5));
        const QVCoEdge farSide = CoEdgeNear(loop, QVPosition(10, 15, 5));
        const double dot = QVVector(nearSide.GetMidTangent()) % QVVector(farSide.GetMidTangent());
        ASSERT_NE(std::fabs(dot), 1.0) << "the fixture's sides are not exactly parallel";
        for (const QVCoEdge& c : {nearSide, farSide}) {
            QVTagList found;
            CollectParallelConcaveCoEdges(QVFace(floor), c, found);
            EXPECT_EQ(found.num_entry(), 2);
            EXPECT_TRUE(found.find(nearSide.GetTag()) && found.find(farSide.GetTag()));
        }
    }
}

TEST_F(WallWalkTest, NearnessBoundOfAnOppositeCoEdge) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        // The open pocket's floor: [5, 15] x [5, 20]; the coedge along x at y = 5 has two
        // neighbours of length 15, so an opposite coedge counts as near up to 15.
        const Part part = MakePart(Shape::Open, nurbs);
        const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
        const AQVList<int> loop = OuterCoEdges(floor);
        ASSERT_EQ(loop.GetCount(), 4);
        const QVCoEdge c = CoEdgeNear(loop, QVPosition(10, 5, 5));
        const QVCoEdge far = CoEdgeNear(loop, QVPosition(10, 20, 5));
        EXPECT_EQ(IsOppositeCoEdgeNear(c, far), 1);
        // The coedge along y (neighbours 10 and 10): the opposite one lies 10 away, the bound.
        const QVCoEdge side = CoEdgeNear(loop, QVPosition(5, 12.5, 5));
        const QVCoEdge other = CoEdgeNear(loop, QVPosition(15, 12.5, 5));
        EXPECT_EQ(IsOppositeCoEdgeNear(side, other), 1);
        EXPECT_EQ(IsOppositeCoEdgeNear(c, QVCoEdge()), 0);
        EXPECT_EQ(IsOppositeCoEdgeNear(QVCoEdge(), c), 0);
    }
    // The floor coedge along x of the sharp pocket (bound 10) and the rim coedge above the far
    // wall, about 11.2 away.
    const Part sharp = MakePart(Shape::Sharp, false);
    const QVCoEdge c = CoEdgeNear(OuterCoEdges(PlanarFace(sharp, kUp, QVPosition(10, 10, 5))), QVPosition(10, 5, 5));
    const int top = PlanarFace(sharp, kUp, QVPosition(2, 2, 10));
    QVTagList inner;
    GetFaceLoopEdges(QVFace(top), nullptr, &inner);
    AQVList<int> rim;
    for (int i = 0; i < inner.num_entry(); ++i)
        rim.Add(inner[i]);
    EXPECT_EQ(IsOppositeCoEdgeNear(c, CoEdgeNear(rim, QVPosition(10, 15, 10))), 0);
    EXPECT_EQ(IsOppositeCoEdgeNear(c, CoEdgeNear(rim, QVPosition(10, 5, 10))), 1);
}

TEST_F(WallWalkTest, BlendStopAndFloorSide) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
        const std::vector<int> w = PocketWalls(part);
        const AQVList<int> loop = OuterCoEdges(w[0]);
        EXPECT_EQ(IsBlendRunBlocked(QVFace(), QVCoEdge(loop[0]), QVCoEdge()), 1);
        EXPECT_EQ(IsBlendRunBlocked(QVFace(w[0]), QVCoEdge(), QVCoEdge()), 1);

        McPocketRecord record;
        record.Axis = QVUnitVector(0, 0, 1);
        EXPECT_EQ(IsFaceAboveFloor(QVFace(w[0]), record), 0) << "no floor face";
        record.FloorFaces = Ints({floor});
        EXPECT_EQ(IsFaceAboveFloor(QVFace(w[0]), record), 1);
        const int bottom = PlanarFace(part, QVVector(0, 0, -1), QVPosition(10, 10, 0));
        ASSERT_NE(bottom, 0);
        EXPECT_EQ(IsFaceAboveFloor(QVFace(bottom), record), 0);
        const int outer = PlanarFace(part, QVVector(0, -1, 0), QVPosition(10, 0, 5));
        EXPECT_EQ(IsFaceAboveFloor(QVFace(outer), record), 0) << "reaches down to z = 0";
        record.Axis = QVUnitVector(0, 0, -1);
        EXPECT_EQ(IsFaceAboveFloor(QVFace(bottom), record), 1);
    }
}

} // namespace
} // namespace blindtest
