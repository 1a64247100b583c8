// Rim walks on the walls of parts without a floor: the slot open on one side and the opening
// through the block, with the start faces, wall directions and the chains of rim coedges.
#include <algorithm>
#include <cmath>

#include "BlindTestSupport.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace blindtest {
namespace {

class RimWalkTest : public BlindTest {
protected:
    void SetUp() override {
        BlindTest::SetUp();
        ResetMcPocketPipelineState();
        aqv_mcpocket_initialize();
    }
    void TearDown() override {
        aqv_mcpocket_terminate(0);
        ResetMcPocketPipelineState();
        BlindTest::TearDown();
    }
};

std::vector<int> WalkChainFaces(const AQVList<int>& chain) {
    std::vector<int> faces;
    for (int i = 0; i < chain.GetCount(); ++i)
        faces.push_back(QVCoEdge(chain[i]).GetFace().GetTag());
    return faces;
}

// The height of every coedge of the chain (its midpoint's z).
std::vector<double> WalkChainHeights(const AQVList<int>& chain) {
    std::vector<double> z;
    for (int i = 0; i < chain.GetCount(); ++i)
        z.push_back(QVCoEdge(chain[i]).GetMidPos().z());
    return z;
}

// Each part: the walls the rim runs over, in one of the two walking orders, and whether the rim
// closes on itself.
TEST_F(RimWalkTest, RimRunsOverTheWallsAtOneLevel) {
    struct Case {
        const char* name;
        bool slot;
    } cases[] = {{"slot open on one side", true}, {"opening through the block", false}};
    for (const Case& c : cases) {
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (nurbs ? ", B-surface copy" : ""));
            Reset();
            const Part part = c.slot ? MakeOpenSlot(nurbs) : MakeThroughOpening(Opening::Plain, nurbs);
            // The walls in rim order: y = 5, x = 15, (y = 15,) x = 5.
            std::vector<int> walls = {PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 5, 5)),
                                      PlanarFace(part, QVVector(-1, 0, 0), QVPosition(15, 10, 5))};
            if (!c.slot)
                walls.push_back(PlanarFace(part, QVVector(0, -1, 0), QVPosition(10, 15, 5)));
            walls.push_back(PlanarFace(part, QVVector(1, 0, 0), QVPosition(5, 10, 5)));
            for (int w : walls)
                ASSERT_NE(w, 0);
            McBlindPocketRecognizer recognizer;
            EXPECT_EQ(recognizer.IsRimStartFace(QVFace(walls[0]), 1), 1);
            const QVCoEdge start = recognizer.FindRimStartCoEdge(QVFace(walls[0]));
            ASSERT_FALSE(start.IsNull());
            EXPECT_EQ(start.GetFace().GetTag(), walls[0]);
            QVUnitVector axis;
            ASSERT_EQ(GetWallDirectionAtCoEdge(start, axis, nullptr), 1);
            EXPECT_NE(parallel(axis, kUp), 0);
            AQVList<int> chain;
            ASSERT_EQ(recognizer.WalkRim(start, axis, chain), 1);
            std::vector<int> faces = WalkChainFaces(chain);
            ASSERT_EQ(faces.size(), walls.size());
            // Every wall once, neighbours in the chain are neighbours around the rim.
            std::vector<int> sortedFaces = faces;
            std::vector<int> sortedWalls = walls;
            std::sort(sortedFaces.begin(), sortedFaces.end());
            std::sort(sortedWalls.begin(), sortedWalls.end());
            EXPECT_EQ(sortedFaces, sortedWalls);
            for (std::size_t i = 0; i + 1 < faces.size(); ++i)
                EXPECT_NE(pockettest::SharedEdge(faces[i], faces[i + 1]), 0);
            const std::vector<double> z = WalkChainHeights(chain);
            for (double h : z)
                EXPECT_NEAR(h, z[0], 1e-6);
            EXPECT_NEAR(GetCoEdgeListLength(chain), 40.0, 1e-6); // slot: 10 + 15 + 15; opening: 4 x 10
            // The opposite rim runs at the other level.
            QVCoEdge opposite = start;
            int smooth = 0;
            AQVList<int> other;
            ASSERT_EQ(recognizer.WalkOppositeRim(opposite, axis, other, smooth), 1);
            EXPECT_NE(opposite, start);
            EXPECT_EQ(smooth, 0);
            EXPECT_EQ(other.GetCount(), chain.GetCount());
            EXPECT_NEAR(std::fabs(QVCoEdge(other[0]).GetMidPos().z() - z[0]), 10.0, 1e-6);
        }
    }
}

// Faces that are no walls: the block's top has convex edges only; a chain of one coedge or of one
// planar face is no rim.
TEST_F(RimWalkTest, FacesWithoutConcaveEdgesAndShortChainsAreNoRim) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part slot = MakeOpenSlot(nurbs);
        const Part opening = MakeThroughOpening(Opening::Plain, nurbs);
        McBlindPocketRecognizer recognizer;
        EXPECT_EQ(recognizer.IsRimStartFace(QVFace(PlanarFace(slot, kUp, QVPosition(1, 1, 10))), 1), 0);
        EXPECT_EQ(recognizer.IsRimStartFace(QVFace(PlanarFace(opening, kUp, QVPosition(1, 1, 10))), 1), 0);
        const int wall = PlanarFace(slot, QVVector(0, 1, 0), QVPosition(10, 5, 5));
        QVTagList loop;
        GetFaceLoopEdges(QVFace(wall), &loop, nullptr);
        ASSERT_GE(loop.num_entry(), 2);
        EXPECT_EQ(IsChainSpanValid(Ints({loop[0]})), 0);
        EXPECT_EQ(IsChainSpanValid(Ints({loop[0], loop[1]})), 0);
        const int side = PlanarFace(slot, QVVector(1, 0, 0), QVPosition(5, 10, 5));
        QVTagList sideLoop;
        GetFaceLoopEdges(QVFace(side), &sideLoop, nullptr);
        EXPECT_EQ(IsChainSpanValid(Ints({loop[0], sideLoop[0]})), 1);
    }
}

// Wall directions: a cylinder wall gives its axis, a plane wall the direction of its concave
// corner edges.
TEST_F(RimWalkTest, WallDirections) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part round = MakePart(Shape::Round, nurbs);
        const std::vector<int> curved = CurvedFaces(round);
        ASSERT_EQ(curved.size(), 1u);
        QVTagList loop;
        GetFaceLoopEdges(QVFace(curved[0]), &loop, nullptr);
        ASSERT_GE(loop.num_entry(), 1);
        QVUnitVector d;
        ASSERT_EQ(GetWallDirectionAtCoEdge(QVCoEdge(loop[0]), d, nullptr), 1);
        EXPECT_NE(parallel(d, kUp), 0);
        const Part slot = MakeOpenSlot(nurbs);
        const int wall = PlanarFace(slot, QVVector(0, 1, 0), QVPosition(10, 5, 5));
        QVTagList wallLoop;
        GetFaceLoopEdges(QVFace(wall), &wallLoop, nullptr);
        for (int i = 0; i < wallLoop.num_entry(); ++i) {
            ASSERT_EQ(GetWallDirectionAtCoEdge(QVCoEdge(wallLoop[i]), d, nullptr), 1);
            EXPECT_NE(parallel(d, kUp), 0);
        }
    }
}

// The pass over all faces finds the slot's rim once: one open pocket, and the pass answers 0.
TEST_F(RimWalkTest, RimPocketPassMakesOnePocketPerRim) {
    const Part part = MakeOpenSlot(false);
    McBlindPocketRecognizer recognizer;
    AQVList<QVMcPocketFeature*> features;
    EXPECT_EQ(recognizer.FindWallChainPockets(Ints(part.faces), features), 0);
    ASSERT_EQ(features.GetCount(), 1);
    EXPECT_EQ(features[0]->GetKind(), 7);
    delete features[0];
}

} // namespace
} // namespace blindtest

namespace blindtest {
namespace {

// A wall of another pocket stops the walk unless that pocket lists it as a face the walk may
// cross (its list 2), whose list 7 the walk then keeps.
TEST_F(RimWalkTest, WallsOfOtherPocketsStopTheWalk) {
    for (bool crossable : {false, true}) {
        SCOPED_TRACE(crossable ? "listed in the pocket's list 2" : "a plain wall of the pocket");
        Reset();
        const Part part = MakeOpenSlot(false);
        const int back = PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 5, 5));
        const int right = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(15, 10, 5));
        const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
        QVMcPocketFeature other;
        other.SetKind(1);
        other.SetFaceList1(Ints({right}));
        if (crossable) {
            other.SetFaceList2(Ints({right}));
            other.SetFaceList7(Ints({top}));
        }
        AttachMcPocketFeatureFaceAttribs(&other);
        ASSERT_EQ(GetPocketFeature(right), &other);
        McBlindPocketRecognizer recognizer;
        QVTagList loop;
        GetFaceLoopEdges(QVFace(back), &loop, nullptr);
        int walked = 0;
        for (int i = 0; i < loop.num_entry() && !walked; ++i) {
            const QVCoEdge c(loop[i]);
            if (c.GetConvexity() != 0)
                continue;
            AQVList<int> chain;
            ASSERT_EQ(recognizer.WalkRim(c, QVUnitVector(kUp), chain), 1);
            const std::vector<int> faces = WalkChainFaces(chain);
            EXPECT_EQ(std::find(faces.begin(), faces.end(), right) != faces.end(), crossable);
            EXPECT_EQ(faces.size(), crossable ? 3u : 2u);
            EXPECT_EQ(Items(recognizer.m_scratchFaces), crossable ? std::vector<int>{top} : std::vector<int>{});
            walked = 1;
        }
        EXPECT_EQ(walked, 1);
        RemoveMcPocketFeatureMarks(&other);
    }
}

} // namespace
} // namespace blindtest

namespace blindtest {
namespace {

// On every part of the suite, walks from every coedge end, and the chains they give hold each
// coedge once; the pass over all faces ends.
TEST_F(RimWalkTest, WalksOnEveryPartEndWithoutRepeats) {
    std::vector<Part> parts;
    for (Shape s : {Shape::Sharp, Shape::FloorFillets, Shape::CornerRadii, Shape::Boss, Shape::Round, Shape::Open,
                    Shape::Stepped, Shape::Undercut})
        parts.push_back(MakePart(s, false));
    parts.push_back(MakeRoundedSlot(true));
    parts.push_back(MakeThroughOpening(Opening::BlendedRim, false));
    parts.push_back(MakeOpenPocketRoundedLip(false));
    for (const Part& part : parts) {
        McBlindPocketRecognizer recognizer;
        for (int f : part.faces) {
            QVTagList loop;
            GetFaceLoopEdges(QVFace(f), &loop, nullptr);
            for (int i = 0; i < loop.num_entry(); ++i) {
                for (const QVVector& axis : {kUp, QVVector(1, 0, 0)}) {
                    AQVList<int> chain;
                    if (!recognizer.WalkRim(QVCoEdge(loop[i]), QVUnitVector(axis), chain))
                        continue;
                    std::vector<int> items = Items(chain);
                    std::sort(items.begin(), items.end());
                    EXPECT_TRUE(std::adjacent_find(items.begin(), items.end()) == items.end());
                    EXPECT_EQ(IsChainSpanValid(chain), 1);
                }
            }
        }
        AQVList<QVMcPocketFeature*> features;
        EXPECT_EQ(recognizer.FindWallChainPockets(Ints(part.faces), features), 0);
    }
}

} // namespace
} // namespace blindtest

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>

#include "ChainTestSupport.h"
#include "MilFixtures.h"
#include "PocketFixtures.h"

namespace blindtest {
namespace {

// The block [0, 20]^2 x [0, 10] raised to z = 14 over y > 10, with a six-sided opening through it:
// the walls y = 4, (14, 4)-(16, 10) and (6, 4)-(4, 10) end at the low top, the other three at the
// raised one. The walls above y = 10 rise past the low rim at the corners (16, 10) and (4, 10): seen
// along z, the coedge met first on them runs along the axis.
// With `open` the opening is a slot running out through the side y = 20 instead: its walls above
// y = 10 are the sides x = 16 and x = 4.
Part MakeOpeningUnderStep(bool nurbs, bool open = false) {
    const TopoDS_Shape low = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape();
    const TopoDS_Shape high = BRepPrimAPI_MakeBox(gp_Pnt(0, 10, 10), gp_Pnt(20, 20, 14)).Shape();
    ShapeUpgrade_UnifySameDomain unify(BRepAlgoAPI_Fuse(low, high).Shape());
    unify.Build();
    BRepBuilderAPI_MakePolygon outline;
    const std::vector<gp_Pnt> closed = {gp_Pnt(6, 4, -1),  gp_Pnt(14, 4, -1), gp_Pnt(16, 10, -1),
                                        gp_Pnt(14, 16, -1), gp_Pnt(6, 16, -1), gp_Pnt(4, 10, -1)};
    const std::vector<gp_Pnt> slot = {gp_Pnt(6, 4, -1),   gp_Pnt(14, 4, -1), gp_Pnt(16, 10, -1),
                                      gp_Pnt(16, 25, -1), gp_Pnt(4, 25, -1), gp_Pnt(4, 10, -1)};
    for (const gp_Pnt& p : open ? slot : closed)
        outline.Add(p);
    outline.Close();
    const TopoDS_Shape tool =
        BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(outline.Wire()).Face(), gp_Vec(0, 0, 16)).Shape();
    Part part;
    part.body = pockettest::ToBody(BRepAlgoAPI_Cut(unify.Shape(), tool).Shape(), nurbs);
    part.faces = miltest::FacesOf(part.body);
    return part;
}

// The faces of the chain's coedges, each once, sorted.
std::vector<int> UniqueFaces(const AQVList<int>& chain) {
    const AQVList<int> faces = GetFacesOfCoEdges(chain);
    std::vector<int> out;
    for (int i = 0; i < faces.GetCount(); ++i)
        out.push_back(faces[i]);
    std::sort(out.begin(), out.end());
    return out;
}

// The faces of the part whose box holds the position (the opening's walls by a point inside each).
int FaceThrough(const Part& part, const QVPosition& p) {
    for (int f : part.faces) {
        QVBox box = QVFace(f).GetBox();
        box.expand(1e-6);
        if (box >> p && QVFace(f).GetPlaneNormal() % QVVector(0, 0, 1) == 0.0)
            return f;
    }
    return 0;
}

// Where a wall's rim steps up at a corner, the first coedge on the taller wall runs along the axis:
// the walk takes its chain reference from the coedge it came along and goes on over the taller
// walls, so the chain runs round the whole opening (its six walls), not round the low half alone.
TEST_F(RimWalkTest, WalkGoesOnWhereTheRimStepsUpAtACorner) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        Reset();
        const Part part = MakeOpeningUnderStep(nurbs);
        const std::vector<QVPosition> inside = {QVPosition(10, 4, 5),  QVPosition(15, 7, 5),  QVPosition(15, 13, 5),
                                                QVPosition(10, 16, 5), QVPosition(5, 13, 5), QVPosition(5, 7, 5)};
        std::vector<int> walls;
        for (const QVPosition& p : inside) {
            walls.push_back(FaceThrough(part, p));
            ASSERT_NE(walls.back(), 0);
        }
        McBlindPocketRecognizer recognizer;
        const QVCoEdge start = blindtest::CoEdgeNear(OuterCoEdges(walls[0]), QVPosition(10, 4, 10));
        ASSERT_NEAR(start.GetMidPos().z(), 10.0, 1e-6);
        AQVList<int> chain;
        ASSERT_EQ(recognizer.WalkRim(start, QVUnitVector(kUp), chain), 1);
        std::vector<int> faces = UniqueFaces(chain);
        std::sort(walls.begin(), walls.end());
        EXPECT_EQ(faces, walls);
        int raised = 0;
        for (double z : WalkChainHeights(chain))
            raised += std::fabs(z - 14.0) < 1e-6 ? 1 : 0;
        EXPECT_EQ(raised, 3) << "the rims of the three taller walls";
    }
}

// The slot open at y = 20 under the same step: the walk from the low back wall climbs both corners,
// forward and backward alike, and the chain holds the rims of both taller sides.
TEST_F(RimWalkTest, WalkClimbsTheStepBothWays) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        Reset();
        const Part part = MakeOpeningUnderStep(nurbs, true);
        const std::vector<QVPosition> inside = {QVPosition(10, 4, 5), QVPosition(15, 7, 5), QVPosition(16, 15, 5),
                                                QVPosition(4, 15, 5), QVPosition(5, 7, 5)};
        std::vector<int> walls;
        for (const QVPosition& p : inside) {
            walls.push_back(FaceThrough(part, p));
            ASSERT_NE(walls.back(), 0);
        }
        McBlindPocketRecognizer recognizer;
        const QVCoEdge start = blindtest::CoEdgeNear(OuterCoEdges(walls[0]), QVPosition(10, 4, 10));
        AQVList<int> chain;
        ASSERT_EQ(recognizer.WalkRim(start, QVUnitVector(kUp), chain), 1);
        std::sort(walls.begin(), walls.end());
        EXPECT_EQ(UniqueFaces(chain), walls);
        std::vector<double> sides;
        for (int i = 0; i < chain.GetCount(); ++i) {
            const QVCoEdge c(chain[i]);
            if (std::fabs(c.GetMidPos().z() - 14.0) < 1e-6)
                sides.push_back(c.GetMidPos().x());
        }
        std::sort(sides.begin(), sides.end());
        ASSERT_EQ(sides.size(), 2u) << "the rims of both taller sides";
        EXPECT_NEAR(sides[0], 4.0, 1e-6);
        EXPECT_NEAR(sides[1], 16.0, 1e-6);
    }
}

// An L-shaped chain (the rim of a corner notch through the block): its walls reach from z = 0 to
// z = 10, the ends are the rim coedges at the bottom and at the top of the two walls.
TEST_F(RimWalkTest, ExtentOfAnLShapedChain) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        Reset();
        const Part part = MakeBoxPocket(QVPosition(10, 10, -1), QVPosition(21, 21, 11), nurbs);
        const int alongX = PlanarFace(part, QVVector(0, 1, 0), QVPosition(15, 10, 5));
        const int alongY = PlanarFace(part, QVVector(1, 0, 0), QVPosition(10, 15, 5));
        ASSERT_NE(alongX, 0);
        ASSERT_NE(alongY, 0);
        McBlindPocketRecognizer recognizer;
        const QVCoEdge start = blindtest::CoEdgeNear(OuterCoEdges(alongX), QVPosition(15, 10, 10));
        AQVList<int> chain;
        ASSERT_EQ(recognizer.WalkRim(start, QVUnitVector(kUp), chain), 1);
        ASSERT_EQ(chain.GetCount(), 2);
        const std::vector<int> faces = UniqueFaces(chain);
        EXPECT_EQ(faces, (std::vector<int>{std::min(alongX, alongY), std::max(alongX, alongY)}));
        QVPosition low;
        QVPosition high;
        AQVList<int> lowEnds;
        AQVList<int> highEnds;
        EXPECT_NEAR(recognizer.MeasureChainExtent(chain, QVUnitVector(kUp), low, high, lowEnds, highEnds), 10.0,
                    1e-6);
        EXPECT_NEAR(std::min(low.z(), high.z()), 0.0, 1e-6);
        EXPECT_NEAR(std::max(low.z(), high.z()), 10.0, 1e-6);
        ASSERT_GT(lowEnds.GetCount(), 0);
        ASSERT_GT(highEnds.GetCount(), 0);
        for (const AQVList<int>* ends : {&lowEnds, &highEnds}) {
            const double z = ends == &lowEnds ? low.z() : high.z();
            for (int i = 0; i < ends->GetCount(); ++i)
                EXPECT_NEAR(QVCoEdge((*ends)[i]).GetMidPos().z(), z, 1e-6);
        }
        // Across the walls (along x) the chain has no extent of its own to offer beyond the
        // block: a chain along its own running direction measures nothing.
        EXPECT_LE(recognizer.MeasureChainExtent(AQVList<int>(), QVUnitVector(kUp), low, high, lowEnds, highEnds),
                  0.0);
    }
}

// A chain of the walls' vertical coedges walked along z: none of them gives a chain reference by
// itself nor through the others (all run along the axis), and the walk cannot go on from them
// without one; around each wall the off-axis searches pass the vertical coedge over, both ways, to
// the rim or the bottom coedge. Walked along y round the floor, the sides along y are passed over
// to the far side, both ways.
TEST_F(RimWalkTest, ChainAlongItsOwnDirectionHasNoReference) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        Reset();
        const Part part = MakePart(Shape::Sharp, nurbs);
        AQVList<int> vertical;
        for (int wall : PocketWalls(part)) {
            const AQVList<int> loop = OuterCoEdges(wall);
            for (int i = 0; i < loop.GetCount(); ++i)
                if (parallel(QVCoEdge(loop[i]).GetMidTangent(), kUp) != 0)
                    vertical.Add(loop[i]);
        }
        ASSERT_EQ(vertical.GetCount(), 8);
        for (int i = 0; i < vertical.GetCount(); ++i) {
            const QVCoEdge c(vertical[i]);
            QVPosition point;
            QVVector v;
            EXPECT_EQ(LacksChainDirection(c, kUp, vertical, point, v), 1);
            EXPECT_TRUE(v == QVNullVector);
            EXPECT_EQ(ContinuesWallWalk(c, v, point, QVUnitVector(kUp), 1), 0);
            EXPECT_EQ(ContinuesWallWalk(c, v, point, QVUnitVector(kUp), 0), 0);
            for (const QVCoEdge& found : {FindNextOffAxisCoEdge(c, kUp), FindPreviousOffAxisCoEdge(c, kUp)}) {
                ASSERT_FALSE(found.IsNull());
                EXPECT_EQ(parallel(found.GetMidTangent(), kUp), 0);
                EXPECT_EQ(found.GetFace().GetTag(), c.GetFace().GetTag());
            }
            EXPECT_NE(FindNextOffAxisCoEdge(c, kUp).GetTag(), FindPreviousOffAxisCoEdge(c, kUp).GetTag());
        }
        const AQVList<int> floor = OuterCoEdges(PlanarFace(part, kUp, QVPosition(10, 10, 5)));
        const QVVector y(0, 1, 0);
        const QVCoEdge alongX = blindtest::CoEdgeNear(floor, QVPosition(10, 5, 5));
        for (const QVCoEdge& found : {FindNextOffAxisCoEdge(alongX, y), FindPreviousOffAxisCoEdge(alongX, y)}) {
            ASSERT_FALSE(found.IsNull());
            EXPECT_NEAR(found.GetMidPos().y(), 15.0, 1e-6) << "the far coedge along x";
        }
    }
}

// A wall that another pocket lets the walk cross (its list 2) still ends the chain when the wall's
// opposite side comes near: in the sharp pocket the floor edge lies as far below the rim as the
// wall's sides are long; in the rounded pocket the chain runs over the walls and their corner
// fillets and ends at the fillet before the wall, whose edge to the floor fillet lies opposite its
// rim. Without the other pocket the chain closes round every wall (and fillet).
TEST_F(RimWalkTest, ChainEndsAtACrossableWallWhoseOppositeSideIsNear) {
    struct Case {
        Shape shape;
        std::size_t ring; // faces round the rim
        double oppositeZ; // height of the coedge opposite the rim on the wall
    } cases[] = {{Shape::Sharp, 4, 5.0}, {Shape::FloorFillets, 8, 6.5}};
    for (const Case& c : cases) {
        for (bool nurbs : {false, true}) {
            for (bool marked : {false, true}) {
                SCOPED_TRACE(testing::Message() << (c.shape == Shape::Sharp ? "sharp" : "floor fillets")
                                                << (nurbs ? ", B-surface copy" : "")
                                                << (marked ? ", wall of another pocket" : ""));
                Reset();
                const Part part = MakePart(c.shape, nurbs);
                McPocketRecognitionContext context;
                for (int f : part.faces) {
                    CflFeature* blend = nullptr;
                    context.GetFaceCflFeature(f, blend);
                }
                free_pocket_recognition_context(&context);
                const std::vector<int> w = PocketWalls(part);
                ASSERT_EQ(w.size(), 4u);
                QVMcPocketFeature other;
                other.SetKind(1);
                other.SetFaceList1(Ints({w[1]}));
                other.SetFaceList2(Ints({w[1]}));
                other.SetFaceList7(Ints({PlanarFace(part, kUp, QVPosition(1, 1, 10))}));
                if (marked)
                    AttachMcPocketFeatureFaceAttribs(&other);
                McBlindPocketRecognizer recognizer;
                const QVCoEdge rim = blindtest::CoEdgeNear(OuterCoEdges(w[1]), QVFace(w[1]).GetBox().mid() + QVVector(0, 0, 5));
                const QVCoEdge opposite = recognizer.OppositeRimCoEdge(rim, 1);
                ASSERT_FALSE(opposite.IsNull());
                EXPECT_NEAR(opposite.GetMidPos().z(), c.oppositeZ, 1e-6);
                EXPECT_EQ(IsOppositeCoEdgeNear(rim, opposite), 1);
                EXPECT_EQ(recognizer.IsWallWalkStop(QVFace(w[1]), rim, QVUnitVector(kUp)), marked ? 1 : 0);

                const QVCoEdge start = blindtest::CoEdgeNear(OuterCoEdges(w[0]), QVFace(w[0]).GetBox().mid() + QVVector(0, 0, 5));
                AQVList<int> chain;
                ASSERT_EQ(recognizer.WalkRim(start, QVUnitVector(kUp), chain), 1);
                const std::vector<int> faces = UniqueFaces(chain);
                EXPECT_EQ(std::binary_search(faces.begin(), faces.end(), w[1]), !marked);
                EXPECT_EQ(faces.size(), marked ? c.ring - 1 : c.ring);
                EXPECT_EQ(recognizer.m_scratchFaces.GetCount(), 0) << "a stopped walk keeps no faces of the pocket";
                if (marked)
                    RemoveMcPocketFeatureMarks(&other);
            }
        }
    }
}

} // namespace
} // namespace blindtest
