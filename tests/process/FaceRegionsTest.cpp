/*
 * Runs the face-set and region functions on the block of the fixtures, whose faces are looked up
 * by their normals. Groups, surrounding faces and boundaries follow from the edges and vertices
 * that faces share, so small sets of named faces give counts that can be worked out by hand.
 * Regions are compared as pointers, since their identity and order matter and not their content.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ProcessFixtures.h"
#include "process/FaceRegions.h"

using processtest::FaceWithNormal;
using processtest::Items;
using processtest::List;

namespace {

TEST(FaceRegions, FacesGroupIntoSetsThroughSharedEdges) {
    const int block = processtest::MakeBlock();
    const int top = processtest::FaceWithNormal(block, 0, 0, 1);
    const int bottom = processtest::FaceWithNormal(block, 0, 0, -1);
    const int side = processtest::FaceWithNormal(block, 1, 0, 0);
    ASSERT_TRUE(top && bottom && side);
    std::vector<int> all = processtest::Faces(block);
    AQVList<int> everything;
    for (int f : all) everything.Append(f);
    struct Case {
        const char* name;
        AQVList<int> faces;
        int sets;
    } cases[] = {
        {"empty", AQVList<int>(), 0},
        {"one face", List({top}), 1},
        {"two faces across an edge", List({top, side}), 1},
        {"opposite faces", List({top, bottom}), 2},
        {"opposite faces joined by a side", List({top, bottom, side}), 1},
        {"the whole body", everything, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CountConnectedFaceSets(c.faces), c.sets);
    }
    // An empty list answers -1, a value no real area can have, so it cannot be mistaken for a very
    // small face.
    EXPECT_EQ(TotalFaceArea(AQVList<int>()), -1.0);
    EXPECT_NEAR(TotalFaceArea(List({top, side})), 200.0, 1e-6);
}

// Makes the comparison independent of the order in which faces are found. Duplicates stay in, so a
// face reported twice still fails the check.
std::vector<int> Sorted(const AQVList<int>& list) {
    std::vector<int> v = Items(list);
    std::sort(v.begin(), v.end());
    return v;
}

// At each corner of the top two sides meet, and the walk from one to the other is one turn: four
// corners, four turns. Every side touches two of these corners and is still expected once. Top and
// east together have six boundary vertices; the two ends of their shared edge need no turn, which
// leaves four.
TEST(FaceRegions, FacesAroundTheVerticesOfTheBoundary) {
    const int block = processtest::MakeBlock();
    const int top = FaceWithNormal(block, 0, 0, 1);
    const int bottom = FaceWithNormal(block, 0, 0, -1);
    const int east = FaceWithNormal(block, 1, 0, 0);
    const int west = FaceWithNormal(block, -1, 0, 0);
    const int north = FaceWithNormal(block, 0, 1, 0);
    const int south = FaceWithNormal(block, 0, -1, 0);
    AQVList<int> all;
    for (int f : processtest::Faces(block)) all.Append(f);
    struct Case {
        const char* name;
        AQVList<int> faces;
        AQVList<int> around;
        int turns;  // co-edges the walks turn to
    } cases[] = {
        {"one face", List({top}), List({east, west, north, south}), 4},
        // At the ends of the shared edge the walk meets the next fin after one face: no turn.
        {"two faces across an edge", List({top, east}), List({bottom, west, north, south}), 4},
        {"a closed body has no boundary", all, AQVList<int>(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AQVList<int> around;
        int turns = 0;
        // The result is 1 for the closed body too: having no boundary is not a failure.
        EXPECT_EQ(CollectFacesAroundBoundaryVertices(c.faces, &around, [&](int coedge) { turns += coedge != 0; }), 1);
        EXPECT_EQ(Sorted(around), Sorted(c.around));
        EXPECT_EQ(turns, c.turns);
    }
    // Both the output list and the callback can be left out.
    EXPECT_EQ(CollectFacesAroundBoundaryVertices(List({top})), 1);
}

TEST(FaceRegions, RegionsOrderAlongADirectionAndNoneIsLost) {
    const int block = processtest::MakeBlock();
    const int top = FaceWithNormal(block, 0, 0, 1);
    const int bottom = FaceWithNormal(block, 0, 0, -1);
    AQVList<int> all;
    for (int f : processtest::Faces(block)) all.Append(f);
    // The three regions are made once and used by several cases, so the cases' lists hold the same
    // pointers and must not free them.
    QVRegion* upper = new QVRegion(List({top}), 1);
    QVRegion* lower = new QVRegion(List({bottom}), 1);
    QVRegion* closed = new QVRegion(all, 1);  // no boundary, so no place along the line
    const QVPosition origin(0.0, 0.0, 0.0);
    struct Case {
        const char* name;
        std::vector<QVRegion*> in;
        QVVector direction;
        std::vector<QVRegion*> out;
    } cases[] = {
        {"up", {upper, lower}, QVVector(0, 0, 1), {lower, upper}},
        {"down", {lower, upper}, QVVector(0, 0, -1), {upper, lower}},
        {"a region without boundary goes last", {closed, upper, lower}, QVVector(0, 0, 1), {lower, upper, closed}},
        {"a single region stays", {upper}, QVVector(0, 0, -1), {upper}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AQVList<QVRegion*> regions;
        for (QVRegion* r : c.in) regions.Append(r);
        SortRegionsAlongDirection(origin, c.direction, regions);
        std::vector<QVRegion*> got;
        for (int i = 0; i < regions.GetCount(); ++i) got.push_back(regions[i]);
        EXPECT_EQ(got, c.out);
    }
    // Gathers each region exactly once for the release, whatever the cases above did with the
    // pointers.
    AQVList<QVRegion*> owned;
    owned.Append(upper);
    owned.Append(lower);
    owned.Append(closed);
    DeleteRegionList(owned);
}

TEST(FaceRegions, OuterBoundaryOfTheSidesOfABlock) {
    // The four sides of a block are bounded by two equal rings: the largest is the first, and
    // neither spans the box of the region.
    const int block = processtest::MakeBlock();
    QVRegion sides(List({FaceWithNormal(block, 1, 0, 0), FaceWithNormal(block, 0, 1, 0),
                         FaceWithNormal(block, -1, 0, 0), FaceWithNormal(block, 0, -1, 0)}),
                   1);
    // One ring runs around the top and one around the bottom.
    ASSERT_EQ(sides.GetBoundaryList().GetCount(), 2);
    EXPECT_EQ(sides.GetLargestOuterBoundary(), sides.GetBoundaryList()[0]);
    EXPECT_EQ(sides.GetOuterBoundary(), nullptr);
    AQVList<int> edges;
    sides.GetOuterBoundaryEdges(edges);
    // Four edges from each of the two rings, although no single outer boundary was found above.
    EXPECT_EQ(edges.GetCount(), 8);
    AQVList<int> interior;
    sides.GetInteriorEdges(interior);
    // The four upright edges, each between two neighbouring sides. With the eight above they make
    // up the twelve edges of the block.
    EXPECT_EQ(interior.GetCount(), 4);
}

}  // namespace
