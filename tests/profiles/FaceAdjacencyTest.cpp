// Neighbours of faces and face sets, and loop co-edges picked by convexity and curve kind.
#include <gtest/gtest.h>

#include <algorithm>

#include "KernelFixtures.h"
#include "ProcessFixtures.h"
#include "RegionFixtures.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"

using processtest::FaceWithNormal;
using processtest::Items;
using processtest::List;

namespace {

// Builds solid bodies and asks one QVFaceUtil which faces border which, across which kinds of
// edge. The tests pick faces by normal, height or curvature, pass their tags to the queries and
// compare the tag lists or counts that come back. Results whose order does not matter are sorted
// on both sides first. The kernel has to be started before a body is made, and the two caches are
// cleared around each test so that no entries carry over. Bodies are deleted at the end of the
// test that made them.
class Adjacency : public ::testing::Test {
protected:
    void SetUp() override {
        mdltest::StartKernel();
        aqv_clear_face_property_cache();
        aqv_clear_entity_list_cache();
    }
    void TearDown() override {
        aqv_clear_face_property_cache();
        aqv_clear_entity_list_cache();
    }
    QVFaceUtil util;
};

// Sorting makes the comparison blind to order but not to repeats: a face listed twice still makes
// the vectors differ.
std::vector<int> SortedItems(const AQVList<int>& list) {
    std::vector<int> v = Items(list);
    std::sort(v.begin(), v.end());
    return v;
}

// Works on a copy, so the caller's vector keeps its order and indices such as walls[0] go on
// naming the same face.
std::vector<int> SortedOf(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Keeps the order and the repeats of the tag list; callers sort the result where order is of no
// interest.
std::vector<int> TagsOf(const QVTagList& tags) {
    std::vector<int> v;
    for (int i = 0; i < tags.num_entry(); ++i) v.push_back(tags[i]);
    return v;
}

// The walls of the pocket (vertical faces above z = 4).
std::vector<int> PocketWalls(int body) {
    std::vector<int> walls;
    for (int f : processtest::Faces(body)) {
        const QVUnitVector n = QVFace(f).GetPlaneNormal();
        // The length test drops faces with a null normal, whose z would also be 0. The height test
        // parts the pocket from the block: its walls start at the floor, z = 5, while the block's
        // own sides start at z = 0.
        if (n.len() > 0.5 && n.z() == 0.0 && QVFace(f).GetBox().low().z() > 4.0) walls.push_back(f);
    }
    return walls;
}

TEST_F(Adjacency, NeighboursOfAPocketWithAHoleThroughItsFloor) {
    // The hole runs from the pocket's floor at z = 5 down to the bottom, so it touches those two
    // faces and neither the walls nor the top.
    const int body = regiontest::CutHole(regiontest::MakeBlockWithPocket(), 1.0);
    const int floor = regiontest::PlaneAtHeight(body, 1.0, 5.0);
    const int top = regiontest::PlaneAtHeight(body, 1.0, 10.0);
    const int bottom = FaceWithNormal(body, 0, 0, -1);
    const std::vector<int> walls = PocketWalls(body);
    const int hole = regiontest::CurvedFaces(body)[0];
    ASSERT_TRUE(floor && top && bottom && hole);
    ASSERT_EQ(walls.size(), 4u);

    // The hole's rim in the floor is convex: with flag 1 its wall is no neighbour of the floor.
    QVTagList floorOnly;
    floorOnly.push(floor);
    QVTagList plain, filtered;
    util.GetFaceSetNeighbours(floorOnly, plain, 0);
    util.GetFaceSetNeighbours(floorOnly, filtered, 1);
    // One vector serves both checks: it holds the four walls for the filtered result, then gains
    // the hole for the plain one.
    std::vector<int> expected = walls;
    EXPECT_EQ(SortedOf(TagsOf(filtered)), SortedOf(expected));
    expected.push_back(hole);
    EXPECT_EQ(SortedOf(TagsOf(plain)), SortedOf(expected));

    AQVList<int> concave;
    util.GetConcaveNeighbours(floor, concave);
    EXPECT_EQ(SortedItems(concave), SortedOf(walls));
    // The floor's square outline gives four concave co-edges. The hole's rim lies on an inner loop
    // and is not counted, and face 0 yields 0.
    EXPECT_EQ(util.CountOuterConcaveCoEdges(floor), 4);
    EXPECT_EQ(util.CountOuterConcaveCoEdges(0), 0);
    AQVList<int> concaveEdges;
    // The return value is 1 although four edges are collected, so the number of edges has to be
    // read from the list.
    EXPECT_EQ(util.GetOuterConcaveEdges(List({floor}), concaveEdges), 1);
    EXPECT_EQ(concaveEdges.GetCount(), 4);
    QVTagList lines;
    util.GetOuterLoopConcaveLineCoEdges(floor, lines);
    EXPECT_EQ(lines.num_entry(), 4);
    QVTagList convexOuter, convexInner;
    // The top is convex along both loops: four edges to the block's sides and four to the pocket's
    // walls. The opposite filter below must therefore find nothing on either loop.
    util.FilterFaceLoopConvexEdges(top, &convexOuter, &convexInner);
    EXPECT_EQ(convexOuter.num_entry(), 4);
    EXPECT_EQ(convexInner.num_entry(), 4);  // the pocket's rim
    QVTagList concaveOuter, concaveInner;
    util.FilterFaceLoopEdgesByConvexity(top, &concaveOuter, &concaveInner);
    EXPECT_EQ(concaveOuter.num_entry() + concaveInner.num_entry(), 0);
    // The floor's one inner loop is the hole's rim, which is convex, hence 0.
    EXPECT_EQ(util.FaceHasNonConvexInnerEdge(floor), 0);
    QVTagList vertices;
    util.GetOuterLoopVertices(floor, vertices);
    EXPECT_EQ(vertices.num_entry(), 4);

    // The hole meets the floor and the bottom along their inner loops, not the other way round.
    EXPECT_EQ(util.DoFacesMeetAtInnerLoop(List({floor}), List({hole})), 1);
    EXPECT_EQ(util.DoFacesMeetAtInnerLoop(List({hole}), List({floor})), 0);
    // The top does have an inner loop, but the pocket's walls lie across it, not the hole.
    EXPECT_EQ(util.DoFacesMeetAtInnerLoop(List({top}), List({hole})), 0);

    AQVList<int> acrossConvex;
    // Of the three candidates just walls[0] has an edge in common with the top; the hole and the
    // floor begin lower down, at z = 5.
    util.GetFacesAcrossConvexCommonEdges(List({top}), List({walls[0], hole, floor}), acrossConvex);
    EXPECT_EQ(Items(acrossConvex), (std::vector<int>{walls[0]}));
    AQVList<int> outerOfTop, outerOfTopFirst;
    // Across the top's outer loop lie the four sides of the block. The pocket's walls border its
    // inner loop and must stay out, and the two methods may list the same faces in different
    // orders.
    util.AddOuterLoopNeighbours(List({top}), outerOfTop);
    util.AddOuterLoopNeighbourFaces(List({top}), outerOfTopFirst);
    EXPECT_EQ(outerOfTop.GetCount(), 4);
    EXPECT_EQ(SortedItems(outerOfTopFirst), SortedItems(outerOfTop));
    EXPECT_FALSE(outerOfTop.Find(walls[0]));
    AQVList<int> adjacent;
    EXPECT_EQ(util.AddAdjacentFaces(List({top}), adjacent), 1);
    // Both loops count here: four block sides and four pocket walls make 8.
    EXPECT_EQ(adjacent.GetCount(), 8);

    EXPECT_EQ(util.AllFacesBorderFace(floor, List({walls[0], walls[1], hole})), 1);
    EXPECT_EQ(util.AllFacesBorderFace(floor, List({walls[0], top})), 0);
    // An empty list gives 0, not the 1 that "all of none" might suggest.
    EXPECT_EQ(util.AllFacesBorderFace(floor, AQVList<int>()), 0);
    EXPECT_EQ(util.TouchesAnyFace(floor, List({top})), 0);
    // One bordering face is enough: the bottom does not touch the floor, walls[2] does.
    EXPECT_EQ(util.TouchesAnyFace(floor, List({bottom, walls[2]})), 1);
    EXPECT_EQ(util.TouchesAnyFace(0, List({top})), 0);
    regiontest::DeleteBody(body);
}

TEST_F(Adjacency, VertexNeighboursAndFloodFill) {
    const int block = processtest::MakeBlock();
    const int px = FaceWithNormal(block, 1, 0, 0);
    const int nx = FaceWithNormal(block, -1, 0, 0);
    AQVList<int> around;
    // At its four corners px meets the top, the bottom and the two y sides. The opposite side
    // shares no corner with it, and the face itself is not reported.
    util.GetFaceVertexNeighbours(px, around);
    EXPECT_EQ(around.GetCount(), 4);
    EXPECT_FALSE(around.Find(nx));
    EXPECT_FALSE(around.Find(px));
    AQVList<int> hood;
    util.GetFaceNeighbourhood(px, hood);
    EXPECT_EQ(SortedItems(hood), SortedItems(around));
    AQVList<int> setHood;
    // The result 2 equals the number of faces passed in, not the size of the neighbourhood. Both
    // faces have the same four neighbours, which are listed once.
    EXPECT_EQ(util.AddFaceSetNeighbourhood(List({px, nx}), setHood), 2);
    EXPECT_EQ(setHood.GetCount(), 4);

    // The second argument is seed and result in one: it starts with px and, with nothing to stop
    // the fill, grows to the six faces of the block.
    AQVList<int> all = List({px});
    util.FloodFillFaces(AQVList<int>(), all);
    EXPECT_EQ(all.GetCount(), 6);
    AQVList<int> fenced = List({px});
    const int top = FaceWithNormal(block, 0, 0, 1), bottom = FaceWithNormal(block, 0, 0, -1);
    const int py = FaceWithNormal(block, 0, 1, 0), ny = FaceWithNormal(block, 0, -1, 0);
    // The first list is a fence. From px the fill can leave just through ny, and from there it
    // reaches nx; the fenced faces are not added.
    util.FloodFillFaces(List({top, bottom, py}), fenced);
    EXPECT_EQ(SortedItems(fenced), SortedOf({px, ny, nx}));

    // The made-up tag 99 shows that the method replaces what the list held instead of adding to
    // it.
    AQVList<int> convex = List({99});
    util.GetConvexOuterNeighbours(px, convex);
    EXPECT_EQ(convex.GetCount(), 4);
    EXPECT_FALSE(convex.Find(99));

    EXPECT_EQ(util.FaceListsShareFace(AQVList<int>(), List({px})), 0);
    EXPECT_EQ(util.FaceListsShareFace(List({px, nx, top}), List({top})), 1);
    AQVList<int> kept;
    util.KeepFacesInList(List({px, px, nx}), List({px}), kept);
    // Filtering keeps repeats: px stands twice in the input and twice in the result.
    EXPECT_EQ(Items(kept), (std::vector<int>{px, px}));

    EXPECT_EQ(util.IsPointOnOuterLoop(top, QVPosition(5, 5, 10)), 1);
    // The centre of the top lies on the face but not on its boundary, so it does not count.
    EXPECT_EQ(util.IsPointOnOuterLoop(top, QVPosition(0, 0, 10)), 0);
    EXPECT_EQ(util.IsPointOnOuterLoop(0, QVPosition(5, 5, 10)), 0);
    EXPECT_EQ(util.AllFaceEdgesStraight(top), 1);
    EXPECT_EQ(util.FaceHasLoopWithRepeatedVertex(top), 0);
    regiontest::DeleteBody(block);
}

// A face's outer boundary over a face of another body: a small block standing on a large one.
TEST_F(Adjacency, OuterBoundaryRunningOverAnotherFace) {
    const int large = processtest::MakeBlock();
    // The small block's base lies in the plane z = 10, well inside the large block's top. The two
    // bodies share no edge, so contact has to be found from position.
    const int small = processtest::Block(0.0, 0.0, 10.0, 2.0, 2.0, 2.0);
    const int base = FaceWithNormal(small, 0, 0, -1);
    const int top = FaceWithNormal(large, 0, 0, 1);
    const int bottom = FaceWithNormal(large, 0, 0, -1);
    EXPECT_EQ(DoesOuterBoundaryTouchFace(base, top), 1);
    EXPECT_EQ(DoesOuterBoundaryTouchFace(base, bottom), 0);
    EXPECT_EQ(DoesOuterBoundaryTouchFace(top, FaceWithNormal(large, 1, 0, 0)), 0);  // neighbours
    AQVList<int> touched;
    // The result 2 comes with a list of one face, so it must not be read as the number of faces
    // touched.
    EXPECT_EQ(util.CollectFacesTouchedByOuterBoundary(base, List({bottom, top}), touched), 2);
    EXPECT_EQ(Items(touched), (std::vector<int>{top}));
    regiontest::DeleteBody(large);
    regiontest::DeleteBody(small);
}

// Smooth seams, ring edges and a face without loops.
TEST_F(Adjacency, SmoothSeamsRingsAndLooplessFaces) {
    const int cylinder = processtest::MakeCylinder();
    const int cap = FaceWithNormal(cylinder, 0, 0, 1);
    const int whole = regiontest::CurvedFaces(cylinder)[0];
    EXPECT_EQ(util.FaceHasLoopWithRepeatedVertex(cap), 0);  // one ring edge without vertices
    EXPECT_EQ(util.AllFaceEdgesStraight(cap), 0);
    QVTagList rimVertices;
    util.GetOuterLoopVertices(cap, rimVertices);
    EXPECT_EQ(rimVertices.num_entry(), 0);
    AQVList<int> aroundWhole;
    util.GetFaceVertexNeighbours(whole, aroundWhole);
    EXPECT_EQ(aroundWhole.GetCount(), 0);  // no vertices at all
    processtest::SplitCylinderSide(cylinder);
    // The curved faces are looked up after the split, since the side is two faces from then on.
    const std::vector<int> halves = regiontest::CurvedFaces(cylinder);
    AQVList<int> tangent;
    // The halves run smoothly into one another at their seams, while the cap meets them at a sharp
    // rim and is left out. The return value 3 is again not the number collected.
    EXPECT_EQ(util.CollectFacesWithTangentOuterEdge(List({cap, halves[0], halves[1]}), tangent), 3);
    EXPECT_EQ(SortedItems(tangent), SortedOf(halves));

    const int sphere = regiontest::MakeSphere();
    const int ball = processtest::Faces(sphere)[0];
    // The three queries share this list, which must still be empty after the last of them.
    AQVList<int> none;
    util.GetFaceVertexNeighbours(ball, none);
    util.GetConcaveNeighbours(ball, none);
    util.AddOuterLoopNeighbourFaces(List({ball}), none);
    EXPECT_EQ(none.GetCount(), 0);
    // Without loops there is no edge to cross, so the fill ends with its seed.
    AQVList<int> flood = List({ball});
    util.FloodFillFaces(AQVList<int>(), flood);
    EXPECT_EQ(flood.GetCount(), 1);
    EXPECT_EQ(util.FaceHasLoopWithRepeatedVertex(ball), 0);
    EXPECT_EQ(util.CountOuterConcaveCoEdges(ball), 0);
    QVTagList noVertices;
    util.GetOuterLoopVertices(ball, noVertices);
    EXPECT_EQ(noVertices.num_entry(), 0);
    regiontest::DeleteBody(sphere);
    regiontest::DeleteBody(cylinder);
}

}  // namespace
