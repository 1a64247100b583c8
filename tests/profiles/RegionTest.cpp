/*
 * Checks how solid faces, named by their tags, are grouped into connected regions and which closed
 * loops of fins bound such a region. Faces are picked from a block by their normals, then either
 * grouped by GroupFacesIntoRegions, whose regions go back through DeleteRegionList, or handed
 * straight to a QVRegion. The region's boundary, edge and neighbour lists are compared with counts
 * worked out from the solid's topology. The last test repeats this on a block with a hole, where
 * the flag for inner loops changes the result.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "ProcessFixtures.h"
#include "RegionFixtures.h"
#include "profiles/QVRegion.h"

using processtest::FaceWithNormal;
using processtest::Items;
using processtest::List;

namespace {

// Sorts a copy, so the list keeps its order. It serves checks where membership matters and order
// does not.
std::vector<int> Sorted(const AQVList<int>& list) {
    std::vector<int> v = Items(list);
    std::sort(v.begin(), v.end());
    return v;
}

// Gives the fin count of each boundary in ascending order, so expected sizes must be written
// ascending too, as in {1, 4}. A region without boundaries gives an empty vector.
std::vector<int> BoundarySizes(AQVList<QVBoundary*>& boundaries) {
    std::vector<int> sizes;
    for (int i = 0; i < boundaries.GetCount(); ++i) sizes.push_back(boundaries[i]->GetCount());
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

// The body must stay the first member: members are initialised in declaration order, and each face
// lookup reads it.
struct Block {
    int body = processtest::MakeBlock();
    int top = FaceWithNormal(body, 0, 0, 1);
    int bottom = FaceWithNormal(body, 0, 0, -1);
    int east = FaceWithNormal(body, 1, 0, 0);
    int west = FaceWithNormal(body, -1, 0, 0);
    int north = FaceWithNormal(body, 0, 1, 0);
    int south = FaceWithNormal(body, 0, -1, 0);
};

TEST(Regions, FacesGroupByEdgeConnectionInBreadthFirstOrder) {
    const Block b;
    ASSERT_TRUE(b.top && b.bottom && b.east && b.west && b.north && b.south);
    struct Case {
        const char* name;
        AQVList<int> faces;
        // The expected regions in order of creation, each with its faces in the order they were
        // reached.
        std::vector<std::vector<int>> regions;
    } cases[] = {
        {"empty", AQVList<int>(), {}},
        {"opposite faces", List({b.top, b.bottom}), {{b.top}, {b.bottom}}},
        // top borders east, east borders bottom: one region, grown from top.
        {"joined out of order", List({b.top, b.bottom, b.east}), {{b.top, b.east, b.bottom}}},
        // A repeated face seeds a second region from its second place.
        {"a face listed twice", List({b.top, b.east, b.top}), {{b.top, b.east}, {b.top, b.east}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AQVList<QVRegion*> regions;
        // The call answers 1 for the empty face list as well, with no region made.
        EXPECT_EQ(GroupFacesIntoRegions(c.faces, regions, 1), 1);
        ASSERT_EQ(regions.GetCount(), static_cast<int>(c.regions.size()));
        // Order counts here: from {top, bottom, east} the region is top, east, bottom, because
        // bottom is reached through east.
        for (int i = 0; i < regions.GetCount(); ++i) EXPECT_EQ(Items(regions[i]->GetFaceList()), c.regions[i]);
        DeleteRegionList(regions);
        EXPECT_EQ(regions.GetCount(), 0);
    }
}

TEST(Regions, BoundariesAreTheClosedLoopsAroundTheFaceSet) {
    const Block b;
    AQVList<int> all;
    for (int f : processtest::Faces(b.body)) all.Append(f);
    struct Case {
        const char* name;
        AQVList<int> faces;
        // Fins per loop. Two adjacent faces have 4 + 4 fins and lose the 2 on their shared edge,
        // leaving 6. The four sides have 16, lose 8 on the vertical edges and keep 4 above and 4
        // below.
        std::vector<int> loopSizes;
    } cases[] = {
        {"one face", List({b.top}), {4}},
        {"two faces across an edge", List({b.top, b.east}), {6}},
        {"the four sides: a ring above and below", List({b.east, b.north, b.west, b.south}), {4, 4}},
        {"a closed body", all, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVRegion region(c.faces, 1);
        EXPECT_EQ(BoundarySizes(region.GetBoundaryList()), c.loopSizes);
        // Every boundary is a closed chain of fins on the set's faces whose partners lie outside
        // the set, each fin ending where the next begins.
        for (int i = 0; i < region.GetBoundaryList().GetCount(); ++i) {
            QVBoundary& boundary = *region.GetBoundaryList()[i];
            for (int f = 0; f < boundary.GetCount(); ++f) {
                const MILCoEdge fin(boundary[f]->GetCoEdge().GetTag());
                const MILCoEdge next(boundary[f]->GetNext()->GetCoEdge().GetTag());
                EXPECT_TRUE(c.faces.Find(fin.GetFace().GetTag()));
                // A fin whose partner's face is also in the set would be interior. In the closed
                // body that holds for every fin, hence no loops.
                EXPECT_FALSE(c.faces.Find(fin.GetPartner().GetFace().GetTag()));
                EXPECT_EQ(fin.GetEndVertex().GetTag(), next.GetStartVertex().GetTag());
            }
        }
    }
    QVRegion region(List({b.top, b.east}), 1);
    // 4 + 4 edges, with the shared one counted once.
    EXPECT_EQ(region.GetEdgeList().GetCount(), 7);
    AQVList<int> interior;
    region.GetInteriorEdges(interior);
    ASSERT_EQ(interior.GetCount(), 1);  // the edge the two faces share
    AQVList<int> neighbours;
    region.GetNeighbourFaces(neighbours);
    // North and south each touch both faces of the set but are listed once.
    EXPECT_EQ(Sorted(neighbours), Sorted(List({b.bottom, b.west, b.north, b.south})));
    AQVList<int> onBoundary;
    // The returned 1 is not a count, as the list holds two faces.
    EXPECT_EQ(region.GetBoundaryFaces(onBoundary), 1);
    EXPECT_EQ(Sorted(onBoundary), Sorted(List({b.top, b.east})));
    EXPECT_EQ(region.HasMarkedEdge(), 0);
}

TEST(Regions, InnerLoopsOfAFaceWithAHole) {
    const int body = regiontest::MakeBlockWithHole();
    const int top = FaceWithNormal(body, 0, 0, 1);
    ASSERT_NE(top, 0);
    ASSERT_EQ(regiontest::CurvedFaces(body).size(), 1u);
    const int wall = regiontest::CurvedFaces(body)[0];

    // With the flag 0 the hole's loop in the top is left out, and the four outer fins remain.
    QVRegion outerOnly(List({top}), 0);
    EXPECT_EQ(BoundarySizes(outerOnly.GetBoundaryList()), std::vector<int>({4}));

    QVRegion region(List({top}), 1);
    ASSERT_EQ(region.GetBoundaryList().GetCount(), 2);
    QVBoundary* outer = region.GetOuterBoundary();
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->GetCount(), 4);
    EXPECT_EQ(region.GetLargestOuterBoundary(), outer);
    AQVList<int> neighbours;
    region.GetNeighbourFaces(neighbours);
    // Four sides of the block and the wall of the hole.
    EXPECT_EQ(neighbours.GetCount(), 5);
    EXPECT_TRUE(neighbours.Find(wall));

    region.ComputeInnerBoundaries();
    ASSERT_EQ(region.GetInnerBoundaryList().GetCount(), 1);
    AQVList<int> hole;
    GetFinCoEdgeTags(*region.GetInnerBoundaryList()[0], hole);
    // The hole's fins belong to the top, so the wall is found across each of them.
    for (int i = 0; i < hole.GetCount(); ++i) EXPECT_EQ(MILCoEdge(hole[i]).GetAdjacentFace().GetTag(), wall);
    // Takes the hole loop out of the boundary list, which held two loops and now holds the outer
    // one.
    region.SeparateInnerBoundaries();
    ASSERT_EQ(region.GetBoundaryList().GetCount(), 1);
    EXPECT_EQ(region.GetBoundaryList()[0]->GetCount(), 4);

    // The hole's wall with the top: the two join across the hole loop, an inner loop of the top.
    // With inner loops the hole loop is no boundary any more and the wall's lower circle is; with
    // outer loops only, the wall's upper circle (an outer loop of the wall) bounds the set as well.
    for (int withInnerLoops : {1, 0}) {
        SCOPED_TRACE(withInnerLoops);
        AQVList<QVRegion*> regions;
        GroupFacesIntoRegions(List({top, wall}), regions, withInnerLoops);
        ASSERT_EQ(regions.GetCount(), 1);
        // A circular edge is a loop of a single fin, hence the sizes of 1 beside the top's outer
        // 4.
        EXPECT_EQ(BoundarySizes(regions[0]->GetBoundaryList()),
                  withInnerLoops ? std::vector<int>({1, 4}) : std::vector<int>({1, 1, 4}));
        DeleteRegionList(regions);
    }
    QVRegion withWall(List({top, wall}), 1);
    EXPECT_EQ(withWall.GetBoundaryList().GetCount(), 2);
    // Resetting to the same faces must replace the old contents: two faces and two boundaries, not
    // four of each.
    withWall.ResetFaces(List({top, wall}));
    EXPECT_EQ(withWall.GetFaceList().GetCount(), 2);
    EXPECT_EQ(withWall.GetBoundaryList().GetCount(), 2);
    withWall.ClearBoundaries();
    EXPECT_EQ(withWall.GetBoundaryList().GetCount(), 0);
    EXPECT_EQ(withWall.GetOuterBoundary(), nullptr);
}

}  // namespace
