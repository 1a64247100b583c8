// Closed wall-loop pockets: walls and blends across an opening loop, inner loops of floors,
// coplanar faces and the corner edges of consecutive walls.
#include "BlindTestSupport.h"
#include "ChainTestSupport.h"
#include "MIL/para/MDL/QVLoop.h"
#include "PocketFixtures.h"
#include "modelutil/FaceComparisons.h"
#include "pockets/blind/McBlindChains.h"

namespace blindtest {
namespace {

using WallLoopsTest = BlindTest;

// Returns the first inner loop, or a null loop when the face has none, so callers check IsNull
// before reading coedges.
QVLoop InnerLoop(int face) {
    QVTagList inner;
    GetFaceOuterInnerLoops(QVFace(face), nullptr, &inner);
    return inner.num_entry() > 0 ? QVLoop(inner[0]) : QVLoop();
}

// Works on whatever face tag it is given; the test below passes the pocket floor, not a wall.
QVLoop WallOuterLoop(int face) {
    QVTagList outer;
    GetFaceOuterInnerLoops(QVFace(face), &outer, nullptr);
    return outer.num_entry() > 0 ? QVLoop(outer[0]) : QVLoop();
}

TEST_F(WallLoopsTest, WallsAcrossTheOpeningLoopInReverseOrder) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        // The opening spans 5 to 15 in x and y, so (2, 2, 10) picks the top face beside it.
        const int top = PlanarFace(part, kUp, QVPosition(2, 2, 10));
        const QVLoop rim = InnerLoop(top);
        ASSERT_FALSE(rim.IsNull());
        QVTagList coedges;
        rim.GetCoEdges(coedges);
        ASSERT_EQ(coedges.num_entry(), 4);
        // The expected walls are the faces across the coedges, read from last to first: coedges c0
        // to c3 give the neighbours of c3, c2, c1, c0. Comparing whole sequences makes the order
        // part of the contract.
        std::vector<int> reversed;
        for (int i = coedges.num_entry() - 1; i >= 0; --i)
            reversed.push_back(QVCoEdge(coedges[i]).GetAdjacentFace().GetTag());
        AQVList<int> walls;
        EXPECT_EQ(CollectLoopWallFaces(rim, walls), 1);
        EXPECT_EQ(Items(walls), reversed);
        AQVList<CflFeature*> blends;
        CollectLoopBlendFeatures(rim, blends);
        EXPECT_EQ(blends.GetCount(), 0) << "sharp rim";

        // The floor's loop is concave: its first coedge does not resolve, no walls.
        AQVList<int> none;
        // The same list goes into both failing calls, so the count in between shows that the first
        // one entered nothing.
        EXPECT_EQ(CollectLoopWallFaces(WallOuterLoop(PlanarFace(part, kUp, QVPosition(10, 10, 5))), none), 0);
        EXPECT_EQ(none.GetCount(), 0);
        EXPECT_EQ(CollectLoopWallFaces(QVLoop(), none), 0);
    }
}

TEST_F(WallLoopsTest, ChamferedRimReachesTheWallsBeyondTheChamfers) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    McBlindPocketRecognizer recognizer;
    // Each chamfer face has to yield a feature, or the test stops before the rim is walked.
    for (int b : part.blends) {
        CflFeature* chamfer = nullptr;
        ASSERT_EQ(recognizer.GetContext().GetFaceCflFeature(b, chamfer), 1);
    }
    const QVLoop rim = InnerLoop(part.top);
    AQVList<int> walls;
    // The rim borders the chamfers, so the faces directly across its coedges are not the walls;
    // the collector has to step over each chamfer.
    ASSERT_EQ(CollectLoopWallFaces(rim, walls), 1);
    EXPECT_EQ(walls.GetCount(), 4);
    for (int i = 0; i < walls.GetCount(); ++i)
        EXPECT_TRUE(std::find(part.walls.begin(), part.walls.end(), walls[i]) != part.walls.end());
    AQVList<CflFeature*> blends;
    CollectLoopBlendFeatures(rim, blends);
    EXPECT_EQ(blends.GetCount(), 4);
    // Walls in reverse loop order share their corner edges pairwise.
    AQVList<int> edges;
    // This also checks the order of the walls, which the membership test above leaves open: two
    // neighbours in the list without a common edge would make the call return 0.
    EXPECT_EQ(CollectWallCornerEdges(walls, edges), 1);
    EXPECT_EQ(edges.GetCount(), 4);
}

TEST_F(WallLoopsTest, InnerLoopsAndCoplanarFaces) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part sharp = MakePart(Shape::Sharp, nurbs);
        const int floor = PlanarFace(sharp, kUp, QVPosition(10, 10, 5));
        const int top = PlanarFace(sharp, kUp, QVPosition(2, 2, 10));
        EXPECT_EQ(FaceHasInnerLoops(QVFace(top)), 1);
        EXPECT_EQ(FaceHasInnerLoops(QVFace(floor)), 0);
        EXPECT_EQ(FaceHasInnerLoops(QVFace()), 0);
        const Part boss = MakePart(Shape::Boss, nurbs);
        // The boss leaves an inner loop in the floor, where the floor of the sharp pocket has
        // none.
        EXPECT_EQ(FaceHasInnerLoops(QVFace(PlanarFace(boss, kUp, QVPosition(6, 6, 5)))), 1);

        const Part undercut = MakePart(Shape::Undercut, nurbs);
        // This face looks down at z = 5, the height of the sharp floor, but belongs to another
        // body: the comparison goes by geometry, not by shared topology.
        const int ceiling = PlanarFace(undercut, QVVector(0, 0, -1), QVPosition(4, 10, 5));
        ASSERT_NE(ceiling, 0);
        const Part stepped = MakePart(Shape::Stepped, nurbs);
        const int lower = PlanarFace(stepped, kUp, QVPosition(10, 10, 2));
        // A face that was not found has tag 0, and a pair with no face expects 0 too. Without this
        // check the "3 apart" case could pass with nothing compared.
        ASSERT_NE(lower, 0);
        const Part tiny = MakeTinyFeatures();
        // This floor lies at z = 9 against the top at z = 10, which gives the pair 1 apart.
        const int tinyFloor = PlanarFace(tiny, kUp, QVPosition(5.0002, 5.0002, 9));
        ASSERT_NE(tinyFloor, 0);
        const Part round = MakePart(Shape::Round, nurbs);
        struct Case {
            const char* name;
            int a;
            int b;
            int coplanar;
        };
        const Case cases[] = {
            {"a face with itself", floor, floor, 1},
            {"one plane, opposite normals", floor, ceiling, 1},
            {"parallel, 3 apart", floor, lower, 0},
            {"parallel, 1 apart", top, tinyFloor, 0},
            {"not parallel", floor, PocketWalls(sharp)[0], 0},
            {"a cylinder", floor, CurvedFaces(round)[0], 0},
            {"no face", floor, 0, 0},
        };
        // Both argument orders are tried, since the answer must not depend on which face comes
        // first.
        for (const Case& c : cases) {
            EXPECT_EQ(AreFacesCoplanar(QVFace(c.a), QVFace(c.b)), c.coplanar) << c.name;
            EXPECT_EQ(AreFacesCoplanar(QVFace(c.b), QVFace(c.a)), c.coplanar) << c.name;
        }
    }
}

TEST_F(WallLoopsTest, CornerEdgesOfConsecutiveWalls) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        const std::vector<int> w = PocketWalls(part);
        AQVList<int> edges;
        EXPECT_EQ(CollectWallCornerEdges(Ints(w), edges), 1);
        std::vector<int> expected;
        // The modulo closes the ring: with four walls, i = 3 pairs w[3] with w[0].
        for (std::size_t i = 0; i < w.size(); ++i)
            expected.push_back(pockettest::SharedEdge(w[i], w[(i + 1) % w.size()]));
        EXPECT_EQ(Items(edges), expected);
        AQVList<int> none;
        // The wrap-around pairs a single wall with itself, so a list of one fails.
        EXPECT_EQ(CollectWallCornerEdges(Ints({w[0]}), none), 0) << "a face does not border itself";
        EXPECT_EQ(CollectWallCornerEdges(Ints({w[0], w[1], w[3], w[2]}), none), 0) << "w1 and w3 are opposite";
        // An empty wall list succeeds, unlike a null loop in CollectLoopWallFaces, and leaves the
        // edges already in the output list alone.
        EXPECT_EQ(CollectWallCornerEdges(AQVList<int>(), none), 1);
        EXPECT_EQ(none.GetCount(), 1) << "the pair w0, w1 was entered before the failure";
    }
}

} // namespace
} // namespace blindtest
