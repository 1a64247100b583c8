// Corner edges of pocket candidates: one edge per pair of consecutive rim faces.
#include "BlindTestSupport.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MilFixtures.h"
#include "PocketFixtures.h"
#include "modelutil/TopologyAccessors.h"

namespace blindtest {
namespace {

using CornerEdgesTest = BlindTest;

// Gives the tag of the first edge the two faces share, or 0 when they share none, so the result
// also serves as a condition. Faces that meet along two edges still give only the first.
int SharedEdge(int a, int b) {
    const QVTagList coedges = GetSharedEdges(QVFace(a), QVFace(b));
    return coedges.num_entry() > 0 ? QVCoEdge(coedges[0]).GetEdge().GetTag() : 0;
}

TEST_F(CornerEdgesTest, ConsecutiveWallsGiveTheirCornerEdgesInRimOrder) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        const std::vector<int> rim = PocketWalls(part);
        McPocketRecord candidate;
        // The floor has to be set: a record without floor faces gains no corner edges, as the last
        // test shows.
        candidate.FloorFaces = Ints({PlanarFace(part, kUp, QVPosition(10, 10, 5))});
        candidate.Faces9 = Ints(rim);
        candidate.WallFaces = Ints(rim);
        // The stale entry 99 must be gone afterwards, since the exact comparison below only holds
        // if the list is replaced rather than appended to.
        candidate.CornerEdges = Ints({99});
        McBlindPocketRecognizer recognizer;
        recognizer.FindCornerEdges(&candidate);
        std::vector<int> expected;
        // The index wraps so that the last wall is paired with the first: with four walls, i = 3
        // gives (3 + 1) % 4 = 0.
        for (std::size_t i = 0; i < rim.size(); ++i)
            expected.push_back(SharedEdge(rim[i], rim[(i + 1) % rim.size()]));
        EXPECT_EQ(Items(candidate.CornerEdges), expected);
        EXPECT_EQ(candidate.HasVertexCorner, 0);

        // Opposite walls share neither an edge nor a vertex: their pairs add nothing.
        candidate.Faces9 = Ints({rim[0], rim[2]});
        // The same record is used again, so a count of 0 also shows that the edges of the first
        // call are dropped.
        recognizer.FindCornerEdges(&candidate);
        EXPECT_EQ(candidate.CornerEdges.GetCount(), 0);
    }
}

TEST_F(CornerEdgesTest, RoundedCornersAreRimFacesOfTheirOwn) {
    const Part part = MakePart(Shape::CornerRadii, false);
    const std::vector<int> walls = PocketWalls(part);
    const std::vector<int> rounds = CurvedFaces(part);
    ASSERT_EQ(rounds.size(), 4u);
    // Walls and rounds alternate around the rim: wall, the round it meets next, ...
    std::vector<int> rim;
    for (std::size_t i = 0; i < walls.size(); ++i) {
        rim.push_back(walls[i]);
        // A round is added only if it touches both this wall and the next one, which keeps the rim
        // consecutive. Four walls and four rounds give the 8 faces asserted below, and the closed
        // rim then has 8 pairs.
        for (int r : rounds)
            if (SharedEdge(walls[i], r) && SharedEdge(walls[(i + 1) % walls.size()], r))
                rim.push_back(r);
    }
    ASSERT_EQ(rim.size(), 8u);
    McPocketRecord candidate;
    candidate.FloorFaces = Ints({PlanarFace(part, kUp, QVPosition(10, 10, 5))});
    candidate.Faces9 = Ints(rim);
    candidate.WallFaces = Ints(rim);
    McBlindPocketRecognizer recognizer;
    recognizer.FindCornerEdges(&candidate);
    EXPECT_EQ(candidate.CornerEdges.GetCount(), 8);
}

TEST_F(CornerEdgesTest, SplitNeighboursGiveEachSharedEdgeOnce) {
    // Two half cylinders of one surface meet along two edges: the first pair takes one, the
    // second pair the other.
    const int washer = pockettest::MakeSplitWasher();
    ASSERT_NE(washer, 0);
    Part part;
    part.body = washer;
    part.faces = miltest::FacesOf(washer);
    std::vector<int> outer;
    // The box test keeps the curved faces that reach |y| > 9.9 and leaves out those around the
    // hole.
    for (int f : CurvedFaces(part))
        if (QVFace(f).GetBox().high().y() > 9.9 || QVFace(f).GetBox().low().y() < -9.9)
            outer.push_back(f);
    ASSERT_EQ(outer.size(), 2u);
    const int bottom = PlanarFace(part, QVVector(0, 0, -1), QVPosition(-7, 0, 0));
    ASSERT_NE(bottom, 0);
    McPocketRecord candidate;
    candidate.FloorFaces = Ints({bottom});
    // A rim of two faces gives the pairs (0, 1) and (1, 0), which are the same two faces. Taking
    // the first shared edge each time would list one edge twice.
    candidate.Faces9 = Ints(outer);
    candidate.WallFaces = Ints(outer);
    McBlindPocketRecognizer recognizer;
    recognizer.FindCornerEdges(&candidate);
    // Stops the test here on a wrong count, because the next check reads entries 0 and 1.
    ASSERT_EQ(candidate.CornerEdges.GetCount(), 2);
    EXPECT_NE(candidate.CornerEdges[0], candidate.CornerEdges[1]);
    EXPECT_EQ(candidate.HasVertexCorner, 0);
}

TEST_F(CornerEdgesTest, IrregularRimOrMissingFloorLeavesTheCandidate) {
    const Part part = MakePart(Shape::Sharp, false);
    const std::vector<int> rim = PocketWalls(part);
    McBlindPocketRecognizer recognizer;
    McPocketRecord irregular;
    irregular.FloorFaces = Ints({PlanarFace(part, kUp, QVPosition(10, 10, 5))});
    irregular.Faces9 = Ints(rim);
    // This flag marks the rim as irregular; the list must then keep its 99 instead of being
    // cleared.
    irregular.AuxFlag4 = 1;
    irregular.CornerEdges = Ints({99});
    recognizer.FindCornerEdges(&irregular);
    EXPECT_EQ(Items(irregular.CornerEdges), (std::vector<int>{99}));
    McPocketRecord floorless;
    floorless.Faces9 = Ints(rim);
    recognizer.FindCornerEdges(&floorless);
    EXPECT_EQ(floorless.CornerEdges.GetCount(), 0);
    // A null candidate has no result to compare; the call only has to return.
    recognizer.FindCornerEdges(nullptr);
}

} // namespace
} // namespace blindtest
