// The pocket mapper's face and edge routines on OCCT pocket parts: an edge map re-keyed on copied
// sheets by mid position, the boundary of a wall ring that touches given faces, convex blends
// trimmed from a face chain, the coedge chain around a wall ring and the coedge ends at faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BlindFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "PocketFixtures.h"
#include "geometry/QVBox.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/FaceEdgeRoutines.h"

namespace {

using blindtest::kUp;
using pockettest::Ints;

// The sharp pocket [5, 15]^2 x [5, 10] in the block [0, 20]^2 x [0, 10].
struct SharpPocket {
    blindtest::Part part;
    // A tag of 0 stands for a face that was not found. Valid looks for it before a test uses the
    // tags.
    int floor = 0, top = 0, bottom = 0, outside = 0;
    std::vector<int> walls; // y = 5, x = 15, y = 15, x = 5: each meets the next
};

// Each planar face is looked up by its outward normal and a point on it. The top is probed at (2,
// 2, 10) because the middle of that plane is the pocket's opening: x and y from 5 to 15 hold no
// material at z = 10.
SharpPocket MakeSharpPocket(bool nurbs) {
    SharpPocket s;
    s.part = blindtest::MakePart(blindtest::Shape::Sharp, nurbs);
    s.floor = blindtest::PlanarFace(s.part, kUp, QVPosition(10, 10, 5));
    s.top = blindtest::PlanarFace(s.part, kUp, QVPosition(2, 2, 10));
    s.bottom = blindtest::PlanarFace(s.part, QVVector(0, 0, -1), QVPosition(10, 10, 0));
    s.outside = blindtest::PlanarFace(s.part, QVVector(0, -1, 0), QVPosition(10, 0, 5));
    s.walls = blindtest::PocketWalls(s.part);
    return s;
}

bool Valid(const SharpPocket& s) {
    if (s.part.body == 0 || s.floor == 0 || s.top == 0 || s.bottom == 0 || s.outside == 0)
        return false;
    return std::none_of(s.walls.begin(), s.walls.end(), [](int w) { return w == 0; });
}

// Copies the list into a vector in the same order, so that a test can compare contents and order
// with one EXPECT_EQ.
std::vector<int> Tags(const QVTagList& list) {
    std::vector<int> tags;
    for (int i = 0; i < list.GetCount(); ++i)
        tags.push_back(list[i]);
    return tags;
}

// The edges of the sheet ordered by mid position (x, then y), so that the edges of two copies of
// one sheet pair up by index.
std::vector<int> EdgesByMid(int sheet) {
    QVTagList edges;
    QVBody(sheet).GetAllEdges(edges);
    std::vector<int> sorted = Tags(edges);
    std::sort(sorted.begin(), sorted.end(), [](int a, int b) {
        const QVPosition ma = QVEdge(a).GetMidPos(), mb = QVEdge(b).GetMidPos();
        // The floor's edges have mid positions (5, 10), (10, 5), (10, 15) and (15, 10), which
        // become indices 0 to 3. The two in the middle share x = 10, so y must decide between
        // them. Without the tolerance, rounding noise in x could swap them in one copy and the
        // indices would no longer pair up.
        if (std::abs(ma.x() - mb.x()) > 1e-6)
            return ma.x() < mb.x();
        return ma.y() < mb.y();
    });
    return sorted;
}

// The table names edges by sheet and index because tags exist only once the sheets are built; the
// loop below turns the names into tags. Coincident edges on different sheets have different tags,
// so position is what links an old edge to a new one.
TEST(FaceEdgeRoutines, AnEdgeMapMovesToTheFreeNewEdgeAtEachOldEdgesMidPosition) {
    // Edges are named {sheet, edge}: sheet 0 is the floor's sheet, 1 to 3 copies of it; edge k of
    // every sheet lies at the same place.
    struct Ref {
        int sheet, edge;
    };
    struct Entry {
        Ref edge;
        int value;
    };
    struct Case {
        const char* name;
        std::vector<Ref> oldEdges, newEdges;
        // An old edge without an entry here takes no new edge. In the fifth case {2, 1} is
        // unmapped, so {1, 1} is still free when {0, 1} comes and gets 30, while {3, 1} at the
        // same place is left with nothing.
        std::vector<Entry> oldMap;
        // The result tells whether the lists could be compared, not whether anything matched: it
        // is 0 for lists of different length or two empty ones, but 1 in the last case, where no
        // edge finds a partner.
        int result;
        // This follows the order of newEdges, not of the old ones. In the third case the copy is
        // listed as 3, 2, 1, 0 and old edge 2 has no entry, so the values 10, 11 and 13 of edges
        // 0, 1 and 3 read 13, 0, 11, 10.
        std::vector<int> expected; // per new edge its value in the new map, 0 for none
    } cases[] = {
        {"counts differ", {{0, 0}, {0, 1}, {0, 2}, {0, 3}}, {{1, 0}, {1, 1}, {1, 2}}, {{{0, 0}, 7}}, 0, {0, 0, 0}},
        {"both empty", {}, {}, {}, 0, {}},
        {"a copy listed the other way round, one old edge unmapped",
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}},
         {{1, 3}, {1, 2}, {1, 1}, {1, 0}},
         {{{0, 0}, 10}, {{0, 1}, 11}, {{0, 3}, 13}},
         1,
         {13, 0, 11, 10}},
        {"two old edges at one place take two new edges there in list order",
         {{0, 2}, {2, 2}},
         {{1, 2}, {3, 2}},
         {{{0, 2}, 20}, {{2, 2}, 22}},
         1,
         {20, 22}},
        {"an unmapped old edge leaves its match free for the next one",
         {{2, 1}, {0, 1}},
         {{1, 1}, {3, 1}},
         {{{0, 1}, 30}},
         1,
         {30, 0}},
        {"edges at other places take nothing", {{0, 0}, {0, 1}}, {{1, 2}, {1, 3}}, {{{0, 0}, 40}, {{0, 1}, 41}}, 1, {0, 0}},
    };
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const SharpPocket s = MakeSharpPocket(nurbs);
        ASSERT_TRUE(Valid(s));
        std::vector<int> sheets = {CreateFaceSheetBody(QVFace(s.floor)).GetTag()};
        ASSERT_NE(sheets[0], 0);
        // Three copies are enough for two old and two new edges at one place, as the fourth case
        // needs with sheets 0 and 2 against 1 and 3.
        for (int i = 0; i < 3; ++i)
            sheets.push_back(QVBody(sheets[0]).Copy().GetTag());
        std::vector<std::vector<int>> edges;
        for (int sheet : sheets) {
            edges.push_back(EdgesByMid(sheet));
            // The table uses edge indices up to 3, so a sheet with another number of edges must
            // stop the test before the lists are filled.
            ASSERT_EQ(edges.back().size(), 4u);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QVTagList oldEdges, newEdges;
            for (const Ref& r : c.oldEdges)
                oldEdges.push(edges[r.sheet][r.edge]);
            for (const Ref& r : c.newEdges)
                newEdges.push(edges[r.sheet][r.edge]);
            // Both maps are new for each case, so the entry count at the end belongs to this one
            // call.
            AQVOrderedMap<int, int> oldMap, newMap;
            for (const Entry& e : c.oldMap)
                oldMap.SetAt(edges[e.edge.sheet][e.edge.edge], e.value);
            EXPECT_EQ(TransferEdgeMapByMidPoint(oldEdges, newEdges, oldMap, newMap), c.result);
            int entries = 0;
            for (size_t j = 0; j < c.newEdges.size(); ++j) {
                // Starting from 0 lets a new edge without an entry compare equal to the 0 in the
                // table, which works because no mapped value is 0.
                int value = 0;
                newMap.Lookup(newEdges[static_cast<int>(j)], value);
                EXPECT_EQ(value, c.expected[j]) << "new edge " << j;
                entries += c.expected[j] != 0 ? 1 : 0;
            }
            // The loop above asks only about the new edges. The count also catches stray entries,
            // such as one still keyed on an old edge.
            EXPECT_EQ(newMap.GetCount(), entries);
        }
        for (int sheet : sheets)
            QVBody(sheet).DeleteBody();
    }
}

// 1 when every edge of the list borders the face.
bool AllEdgesOnFace(const std::vector<int>& edges, int face) {
    for (int e : edges) {
        QVTagList faces;
        CollectEdgeFinFaces(QVEdge(e), faces);
        if (!faces.find(face))
            return false;
    }
    // An empty list counts as failure, otherwise a pick that returned nothing would pass as lying
    // on the face.
    return !edges.empty();
}

// The four walls form an open ring with two boundaries of four edges each, one around the floor at
// z = 5 and one around the rim at z = 10. The faces to touch decide which of them is picked.
TEST(FaceEdgeRoutines, TheWallRingsBoundaryThatTouchesTheFacesIsPicked) {
    constexpr int kEarlier = 123456; // a tag the output held before
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const SharpPocket s = MakeSharpPocket(nurbs);
        ASSERT_TRUE(Valid(s));
        const std::vector<int>& w = s.walls;
        struct Case {
            const char* name;
            // A pick needs a set with two boundaries. The floor alone has one; the walls plus the
            // block's bottom have three, since the bottom shares no edge with the walls and adds
            // its own outline. In the rim case the outside face touches neither boundary and does
            // not disturb the choice made by the top.
            std::vector<int> touch, set;
            int result;
            int onFace; // the face every picked edge borders; 0 when nothing is picked
        } cases[] = {
            {"the floor's boundary", {s.floor}, w, 1, s.floor},
            {"the rim", {s.outside, s.top}, w, 1, s.top},
            {"one boundary", {s.floor}, {s.floor}, 0, 0},
            {"three boundaries", {s.floor}, {w[0], w[1], w[2], w[3], s.bottom}, 0, 0},
            {"no faces to touch", {}, w, 0, 0},
            {"an empty set", {s.floor}, {}, 0, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QVTagList out;
            out.push(kEarlier);
            EXPECT_EQ(PickBoundaryEdgesTouchingFaces(Ints(c.touch), Ints(c.set), out), c.result);
            const std::vector<int> tags = Tags(out);
            ASSERT_FALSE(tags.empty());
            // The tag put in beforehand must still come first: picked edges are appended and the
            // output is not cleared, even when the result is 0.
            EXPECT_EQ(tags[0], kEarlier);
            const std::vector<int> picked(tags.begin() + 1, tags.end());
            if (c.onFace == 0) {
                EXPECT_TRUE(picked.empty());
                continue;
            }
            EXPECT_EQ(picked.size(), 4u);
            EXPECT_TRUE(AllEdgesOnFace(picked, c.onFace));
        }
        // Touching neither boundary picks one of the two whole.
        QVTagList out;
        ASSERT_EQ(PickBoundaryEdgesTouchingFaces(Ints({s.outside}), Ints(w), out), 1);
        const std::vector<int> picked = Tags(out);
        EXPECT_EQ(picked.size(), 4u);
        // Either boundary is accepted, but a mixture of edges from both would fail both checks.
        EXPECT_TRUE(AllEdgesOnFace(picked, s.floor) || AllEdgesOnFace(picked, s.top));
    }
}

// The curved face whose box holds the point.
int CurvedFaceAt(const std::vector<int>& faces, const QVPosition& at) {
    for (int f : faces) {
        // Surface kind 0 is passed over as flat. Otherwise a neighbouring plane whose box holds
        // the point could be returned instead of the blend.
        if (GetFaceSurfaceKind(QVFace(f)) == 0)
            continue;
        const QVBox box = QVFace(f).GetBox();
        bool in = true;
        // The test is on the box, not the surface, so a point beside the round will do: (10, 4.5,
        // 9.5) lies in the box of the top round, which spans y 4 to 5 and z 9 to 10. The first hit
        // in list order wins, so the point should lie in one curved face's box only.
        for (int i = 0; i < 3; ++i)
            in = in && at[i] > box.low()[i] - 1e-6 && at[i] < box.high()[i] + 1e-6;
        if (in)
            return f;
    }
    return 0;
}

TEST(FaceEdgeRoutines, ConvexBlendsAreTrimmedFromTheEndsOfAChainThatDoesNotStartWithAPlane) {
    // The opening through the block with convex rounds of radius 1 along its top and bottom rims,
    // and the pocket whose floor meets its walls through concave fillets.
    const blindtest::Part opening = blindtest::MakeThroughOpening(blindtest::Opening::BlendedRim, false);
    ASSERT_NE(opening.body, 0);
    const int wall = blindtest::PlanarFace(opening, QVVector(0, 1, 0), QVPosition(10, 5, 5));
    const int topRound = CurvedFaceAt(opening.faces, QVPosition(10, 4.5, 9.5));
    const int bottomRound = CurvedFaceAt(opening.faces, QVPosition(10, 4.5, 0.5));
    const pockettest::PocketPart filleted = pockettest::MakeFilletedPocket();
    ASSERT_NE(filleted.body, 0);
    const int pocketWall = blindtest::PlanarFace(blindtest::Part{filleted.body, filleted.faces}, QVVector(0, 1, 0),
                                                 QVPosition(10, 5, 8));
    const int floorFillet = CurvedFaceAt(filleted.blends, QVPosition(10, 5.5, 5.5));
    for (int f : {wall, topRound, bottomRound, pocketWall, floorFillet})
        ASSERT_NE(f, 0);
    struct Case {
        const char* name;
        // Whether the chain starts with a plane is judged on the chain as passed in. With rounds
        // at both ends the last one goes too, although the wall is first once the top round is
        // gone; with the wall first from the start, the last round stays. The final case mixes
        // faces of two bodies, so the faces need not be neighbours.
        std::vector<int> chain, expected;
    } cases[] = {
        {"rounds at both ends", {topRound, wall, bottomRound}, {wall}},
        {"a round first", {topRound, wall}, {wall}},
        {"a chain that starts with a plane keeps its last round", {wall, bottomRound}, {wall, bottomRound}},
        {"a lone round", {topRound}, {}},
        {"an empty chain", {}, {}},
        {"a concave fillet stays, the convex round goes", {floorFillet, pocketWall, topRound},
         {floorFillet, pocketWall}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The routine trims the list in place, so each case works on its own.
        AQVList<int> chain = Ints(c.chain);
        DropEndBlendFaces(chain);
        EXPECT_EQ(pockettest::Items(chain), c.expected);
    }
}

TEST(FaceEdgeRoutines, CoEdgesAreChainedAroundTheWallsUntilAFaceOffersNone) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const SharpPocket s = MakeSharpPocket(nurbs);
        ASSERT_TRUE(Valid(s));
        const std::vector<int>& w = s.walls;
        std::vector<int> atFloor, atRim;
        // Both lists follow the order of the walls, so they serve directly as the expected chains
        // around the floor and along the rim.
        for (int f : w) {
            atFloor.push_back(blindtest::CoEdgeTowards(f, s.floor));
            atRim.push_back(blindtest::CoEdgeTowards(f, s.top));
            ASSERT_NE(atFloor.back(), 0);
            ASSERT_NE(atRim.back(), 0);
        }
        // Of the coedges of the wall x = 15 that meet the start at (15, 5, 5), the one along the
        // floor runs along y, the one up the corner along z.
        const int upTheCorner = blindtest::CoEdgeTowards(w[1], w[0]);
        ASSERT_NE(upTheCorner, 0);
        const QVVector z(0, 0, 1), y(0, 1, 0);
        struct Case {
            const char* name;
            std::vector<int> faces;
            int start;
            // A candidate that runs along this direction is passed over. With z the corner coedge
            // drops out and the walk stays on the floor; with y the floor coedge of the wall x =
            // 15 drops out and the walk turns up the corner.
            QVVector direction;
            std::vector<int> listed; // the output beforehand
            // The start is listed once even if the output held it already, and not at all when
            // there are no faces. The walk stops at the first face that offers no coedge: after y
            // = 5 comes y = 15, which does not meet it, so x = 15 behind it is never reached.
            std::vector<int> expected;
        } cases[] = {
            {"around the floor", w, atFloor[0], z, {}, atFloor},
            {"along the rim", w, atRim[0], z, {}, atRim},
            {"up the corner when the floor's coedge runs along the direction", {w[0], w[1]}, atFloor[0], y, {},
             {atFloor[0], upTheCorner}},
            {"the start listed already", w, atFloor[0], z, {atFloor[0]}, atFloor},
            {"one face", {w[0]}, atFloor[0], z, {}, {atFloor[0]}},
            {"the opposite wall ends the walk", {w[0], w[2], w[1]}, atFloor[0], z, {}, {atFloor[0]}},
            {"no faces", {}, atFloor[0], z, {}, {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QVTagList out;
            for (int t : c.listed)
                out.push(t);
            ChainCoEdgesAcrossFaces(Ints(c.faces), c.direction, QVCoEdge(c.start), out);
            EXPECT_EQ(Tags(out), c.expected);
        }
    }
}

TEST(FaceEdgeRoutines, TwoCoEdgesTouchTheFacesThatMeetTheirEnds) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const SharpPocket s = MakeSharpPocket(nurbs);
        ASSERT_TRUE(Valid(s));
        const std::vector<int>& w = s.walls;
        // The floor and rim coedges of the wall y = 5 end at its four corners. The floor, the top
        // and the walls x = 5 and x = 15 meet those corners; the wall y = 15 and the block's
        // outside do not.
        const int floorSide = blindtest::CoEdgeTowards(w[0], s.floor);
        const int rimSide = blindtest::CoEdgeTowards(w[0], s.top);
        const int farFloorSide = blindtest::CoEdgeTowards(w[2], s.floor);
        struct Case {
            const char* name;
            std::vector<int> coedges, faces;
            // The result is 1 when at least one of exactly two coedges has an end on at least one
            // of the faces. One or three coedges give 0 even though the floor is touched.
            int result;
        } cases[] = {
            {"the floor", {floorSide, rimSide}, {s.floor}, 1},
            {"two floor coedges do not reach the top", {floorSide, farFloorSide}, {s.top}, 0},
            {"only the second coedge reaches the top", {floorSide, rimSide}, {s.top}, 1},
            {"the opposite wall", {floorSide, rimSide}, {w[2]}, 0},
            {"a later face of the list", {floorSide, rimSide}, {s.outside, w[2], w[1]}, 1},
            {"the block's outside", {floorSide, rimSide}, {s.outside}, 0},
            {"no faces", {floorSide, rimSide}, {}, 0},
            {"one coedge", {floorSide}, {s.floor}, 0},
            {"three coedges", {floorSide, rimSide, farFloorSide}, {s.floor}, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(CoEdgeEndsTouchFaces(Ints(c.coedges), Ints(c.faces)), c.result);
        }
    }
}

} // namespace
