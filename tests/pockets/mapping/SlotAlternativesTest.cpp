// The face tests behind the slot alternatives, on pocket parts made with OCCT: wall grouping by
// surface, concave joins between walls, island loops in a floor and side blends that hold on to
// fewer than two walls, and square pairs of concave floor edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "BlindFixtures.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "PocketFixtures.h"
#include "PocketTestSupport.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketCflLookup.h"
#include "pockets/model/McPocketRecognitionSettings.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "profiles/QVFaceUtil.h"

using blindtest::MakePart;
using blindtest::Part;
using blindtest::PlanarFace;
using blindtest::PocketWalls;
using blindtest::Shape;
using pockettest::Ints;

namespace {

// The state being reset lives outside the fixture, so it is cleared on both sides of each test.
// TearDown also runs when an ASSERT ends a test early, so features tied to one test's faces are
// not left for the next.
class SlotAlternativeFaces : public ::testing::Test {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

// Sorting makes a comparison independent of the order in which the mapper appends faces.
// Duplicates are kept, so a face listed twice still fails against a list that names it once.
std::vector<int> Sorted(const AQVList<int>& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(list[i]);
    std::sort(out.begin(), out.end());
    return out;
}

// Sorts inside each group first and then the groups themselves, so neither order matters. The
// groups are just read here: the caller still owns them and deletes them after the comparison.
std::vector<std::vector<int>> SortedGroups(const AQVList<AQVList<int>*>& groups) {
    std::vector<std::vector<int>> out;
    for (int i = 0; i < groups.GetCount(); ++i)
        out.push_back(Sorted(*groups[i]));
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Faces on one surface form a group when they are joined. When the faces of a surface lie apart,
// that surface gives no group at all, while the other faces of the list keep theirs.
TEST_F(SlotAlternativeFaces, WallsGroupBySurfaceAndASplitSurfaceIsDropped) {
    const Part sharp = MakePart(Shape::Sharp, false);
    // A second copy of the same shape gives a floor on the same plane z = 5 but in another body,
    // so the two floors share a surface without sharing an edge.
    const Part other = MakePart(Shape::Sharp, false);
    const int washer = pockettest::MakeSplitWasher();
    ASSERT_NE(washer, 0);
    Part ring;
    ring.body = washer;
    ring.faces = miltest::FacesOf(washer);
    std::vector<int> outerHalves;
    for (int f : blindtest::CurvedFaces(ring))
        if (QVFace(f).GetBox().high().y() > 9.9 || QVFace(f).GetBox().low().y() < -9.9)
            outerHalves.push_back(f);
    // The selection above goes by how far a box reaches in y, so the count is checked before the
    // two faces stand for one split cylinder.
    ASSERT_EQ(outerHalves.size(), 2u);
    const std::vector<int> walls = PocketWalls(sharp);
    const int floorA = PlanarFace(sharp, blindtest::kUp, QVPosition(10, 10, 5));
    const int floorB = PlanarFace(other, blindtest::kUp, QVPosition(10, 10, 5));
    ASSERT_NE(floorA, 0);
    ASSERT_NE(floorB, 0);

    struct Case {
        const char* name;
        std::vector<int> faces;
        std::vector<std::vector<int>> groups;
    };
    // The expected group has to be sorted because SortedGroups returns sorted groups, while
    // outerHalves goes to the mapper in the order found.
    std::vector<int> halves = outerHalves;
    std::sort(halves.begin(), halves.end());
    std::vector<std::vector<int>> single;
    for (int w : walls)
        single.push_back({w});
    std::sort(single.begin(), single.end());
    const Case cases[] = {
        {"four walls on four planes", walls, single},
        {"two halves of one cylinder, joined", outerHalves, {halves}},
        {"one plane in two bodies, apart", {floorA, floorB}, {}},
        {"a lone wall beside the split plane", {floorA, walls[0], floorB}, {{walls[0]}}},
        {"no faces", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AQVList<int> faces = Ints(c.faces);
        AQVList<AQVList<int>*> groups;
        CMfgMcPocketMapper::GroupWallsBySurface(faces, groups);
        // Grouping empties the list it is given, also when a surface is dropped: the two floors
        // apart leave no group and no remaining face. Code that needs the faces afterwards must
        // keep its own copy.
        EXPECT_EQ(faces.GetCount(), 0);
        EXPECT_EQ(SortedGroups(groups), c.groups);
        // The groups are separate lists behind pointers and have to be released in each pass,
        // after SortedGroups has read through them.
        QVFaceUtil().DeleteFaceGroups(groups);
    }
}

// Real and virtual sides count as one set of walls. Each wall needs some partner across a concave
// edge, not a join with all the others: of three walls in a row the first and third do not meet,
// yet both meet the second and the result is 1.
TEST_F(SlotAlternativeFaces, WallsJoinConcaveOnlyWhenEachMeetsAnotherInAConcaveEdge) {
    const Part part = MakePart(Shape::Sharp, false);
    const std::vector<int> walls = PocketWalls(part);
    const int top = PlanarFace(part, blindtest::kUp, QVPosition(2, 2, 10));
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
    ASSERT_NE(top, 0);
    ASSERT_NE(floor, 0);

    struct Case {
        const char* name;
        std::vector<int> csf;
        std::vector<int> vsf;
        int sense;
        int expected;
    };
    // Sense 0 swaps the roles of concave and convex. The wall and the top meet in a convex edge,
    // which gives 0 with sense 1 and 1 with sense 0; the four walls go from 1 to 0. An empty set
    // gives 0 rather than passing for want of a counterexample.
    const Case cases[] = {
        {"the four walls of the pocket", walls, {}, 1, 1},
        {"three walls in a row", {walls[0], walls[1], walls[2]}, {}, 1, 1},
        {"a wall and a virtual side beside it", {walls[0]}, {walls[1]}, 1, 1},
        {"two opposite walls do not meet", {walls[0], walls[2]}, {}, 1, 0},
        {"a wall and the top meet in a convex edge", {walls[0], top}, {}, 1, 0},
        {"the walls with the floor: every join concave", {walls[0], walls[1], floor}, {}, 1, 1},
        {"the four walls, read with the other sense", walls, {}, 0, 0},
        {"the top and a wall, read with the other sense", {walls[0], top}, {}, 0, 1},
        {"no walls", {}, {}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new mapper for each case keeps the body sense of one row from reaching the next.
        CMfgMcPocketMapper mapper;
        mapper.SetBodySense(c.sense);
        CMfgMillingFeature slot;
        slot.SetCSFs(Ints(c.csf));
        slot.SetVSFs(Ints(c.vsf));
        EXPECT_EQ(mapper.WallsJoinConcave(&slot), c.expected);
    }
}

TEST_F(SlotAlternativeFaces, AnIslandIsAnInnerLoopOfEdgesThatFoldInwards) {
    const Part boss = MakePart(Shape::Boss, false);
    const Part sharp = MakePart(Shape::Sharp, false);
    const int bossFloor = PlanarFace(boss, blindtest::kUp, QVPosition(7, 7, 5));
    // This is the top of the block at z = 10, outside the pocket, not the top of the boss. Its
    // inner loop is the rim of the pocket.
    const int bossTop = PlanarFace(boss, blindtest::kUp, QVPosition(2, 2, 10));
    const int sharpFloor = PlanarFace(sharp, blindtest::kUp, QVPosition(10, 10, 5));
    ASSERT_NE(bossFloor, 0);
    ASSERT_NE(bossTop, 0);
    ASSERT_NE(sharpFloor, 0);

    struct Case {
        const char* name;
        std::vector<int> faces;
        int sense;
        int expected;
    };
    // One face with an island is enough, wherever it stands in the list. The sense decides which
    // inner loops count: the convex rim in the block top is no island with sense 1 but is one with
    // sense 0, and the loop round the boss does the reverse.
    const Case cases[] = {
        {"the floor round the boss", {bossFloor}, 1, 1},
        {"the floor round the boss after a plain floor", {sharpFloor, bossFloor}, 1, 1},
        {"a floor without inner loop", {sharpFloor}, 1, 0},
        {"the block top: its inner loop is the convex rim", {bossTop}, 1, 0},
        {"the block top, read with the other sense", {bossTop}, 0, 1},
        {"the floor round the boss, read with the other sense", {bossFloor}, 0, 0},
        {"no faces", {}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgMcPocketMapper mapper;
        mapper.SetBodySense(c.sense);
        EXPECT_EQ(mapper.FloorHasIslandLoop(Ints(c.faces)), c.expected);
    }
}

// The blends are first sorted by their attached features, then passed to the filter with different
// sets of walls. A corner fillet runs between two walls and stays; a floor fillet has the floor on
// one side, so it touches too few walls.
TEST_F(SlotAlternativeFaces, SideBlendsTouchingFewerThanTwoWallsAreDropped) {
    const Part part = MakePart(Shape::FloorFillets, false);
    const std::vector<int> walls = PocketWalls(part);
    for (int w : walls)
        ASSERT_NE(w, 0);
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
    ASSERT_NE(floor, 0);
    McPocketRecognitionSettings settings;
    std::vector<int> corner, floorFillets, vertex;
    for (int f : blindtest::CurvedFaces(part)) {
        CflFeature* blend = nullptr;
        GetFaceCflFeature(settings, f, blend);
        // The feature is dereferenced just below, so a curved face without one must end the test
        // here.
        ASSERT_NE(blend, nullptr);
        // The topological type is asked before the side faces, so a vertex blend is never counted
        // as a floor fillet even if the floor is among its sides.
        if (blend->GetTopologicalType() == 2)
            vertex.push_back(f);
        else if (blend->GetData()->GetSide1Faces().Find(floor) ||
                 blend->GetData()->GetSide2Faces().Find(floor))
            floorFillets.push_back(f);
        else
            corner.push_back(f);
    }
    // Fixes the split that the expected lists rest on: one corner fillet for each of the four
    // pocket corners and one floor fillet for each of the four walls.
    ASSERT_EQ(corner.size(), 4u);
    ASSERT_EQ(floorFillets.size(), 4u);
    std::vector<int> all = corner;
    all.insert(all.end(), floorFillets.begin(), floorFillets.end());
    all.insert(all.end(), vertex.begin(), vertex.end());
    std::vector<int> expectCorner = corner;
    std::sort(expectCorner.begin(), expectCorner.end());

    struct Case {
        const char* name;
        std::vector<int> csf;
        std::vector<int> vsf;
        std::vector<int> blends;
        std::vector<int> kept;
    };
    // With walls[0] alone a corner fillet has at most one of its two walls in the set, so all four
    // go. With no walls the filter does nothing: the four floor fillets, which the first case
    // drops, all stay.
    const Case cases[] = {
        {"corner fillets stay, floor fillets and vertex blends go", walls, {}, all, expectCorner},
        {"walls split between real and virtual sides",
         {walls[0], walls[2]},
         {walls[1], walls[3]},
         all,
         expectCorner},
        {"without the walls beside it a corner fillet goes", {walls[0]}, {}, corner, {}},
        {"no walls: the list is left alone", {}, {}, floorFillets, Sorted(Ints(floorFillets))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgMcPocketMapper mapper;
        CMfgMillingFeature slot;
        slot.SetCSFs(Ints(c.csf));
        slot.SetVSFs(Ints(c.vsf));
        // The filter edits this list in place, so each case starts from a fresh copy.
        AQVList<int> blends = Ints(c.blends);
        mapper.DropLooseSideBlends(&slot, blends);
        EXPECT_EQ(Sorted(blends), c.kept);
    }
}

TEST_F(SlotAlternativeFaces, TheSituationComesFromTheGroupsOfSidesAndWalls) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        // y = 5, x = 15, y = 15, x = 5: neighbours meet along the pocket's corners, opposite
        // walls do not meet.
        const std::vector<int> w = PocketWalls(part);
        const int top = PlanarFace(part, blindtest::kUp, QVPosition(2, 2, 10));
        const int floor = PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
        // The cases below index w[0] to w[3], so the size is checked before the table is built.
        ASSERT_EQ(w.size(), 4u);
        ASSERT_NE(top, 0);
        ASSERT_NE(floor, 0);
        struct Case {
            const char* name;
            std::vector<int> sides, walls, floors, ends;
            int state;
        };
        // What counts is whether the faces in a group meet. Sides w[0], w[2] and walls w[1], w[3]
        // are two opposite pairs and give 4; sides w[0], w[1] and walls w[2], w[3] are two meeting
        // pairs and give 1. The floor and the end matter too: the first case without its floor, or
        // the case of state 3 without its end, falls back to 0.
        const Case cases[] = {
            {"two opposite sides, two opposite walls", {w[0], w[2]}, {w[1], w[3]}, {floor}, {}, 4},
            {"... without the floor", {w[0], w[2]}, {w[1], w[3]}, {}, {}, 0},
            {"walls without sides", {}, {w[1], w[3]}, {floor}, {}, 0},
            {"two sides meeting, two walls meeting", {w[0], w[1]}, {w[2], w[3]}, {floor}, {}, 1},
            {"one side, walls on three planes, an end", {w[0]}, {w[1], w[2], w[3]}, {floor}, {top}, 2},
            {"two opposite sides, one wall, an end", {w[0], w[2]}, {w[1]}, {floor}, {w[3]}, 3},
            {"... without the end", {w[0], w[2]}, {w[1]}, {floor}, {}, 0},
            {"one side, one planar wall", {w[0]}, {w[1]}, {floor}, {}, 5},
            {"one side, two walls apart", {w[0]}, {w[1], w[3]}, {floor}, {}, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            CMfgMcPocketMapper mapper;
            CMfgMcPocketInfo record;
            CMfgMillingFeature slot;
            slot.SetSSFs(Ints(c.sides));
            slot.SetCSFs(Ints(c.walls));
            slot.SetCEFs(Ints(c.floors));
            slot.SetSEFs(Ints(c.ends));
            AQVList<int> extra;
            AQVList<AQVList<int>*> surfaces;
            EXPECT_EQ(mapper.FindSlotAlternativeState(&slot, &record, extra, surfaces), c.state);
            EXPECT_EQ(extra.GetCount(), 0);
            // The surface groups are handed to the caller, so they are released after each case,
            // whatever state was found.
            QVFaceUtil().DeleteFaceGroups(surfaces);
        }
    }
}

// The opposed-wall reading of a slot needs floors without a square pair of concave edges on two
// different floor faces, whichever of their edges make up the pair.
TEST_F(SlotAlternativeFaces, ASquarePairOfConcaveEdgesOnTwoFloorsBarsTheOpposedReading) {
    // The two faces of the bent top meet in one concave edge along y (x = 10), and have no other.
    const Part kink = blindtest::MakeShallowKink();
    // The flat half of the bent top has the normal +z at z = 10, so an exact direction and a point
    // on it are enough to find it.
    const int low = PlanarFace(kink, QVVector(0, 0, 1), QVPosition(5, 10, 10));
    ASSERT_NE(low, 0);
    int high = 0;
    for (int f : kink.faces)
        if (f != low && QVFace(f).GetBox().low().x() > 9.99 && QVFace(f).GetBox().high().z() > 10.01)
            high = f;
    ASSERT_NE(high, 0);
    // The kink part is built once and paired with both forms of the pocket, so the second pass
    // mixes faces of two different forms in one floor list.
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        // The floor of the pocket open through y = 20 meets its walls x = 5 and x = 15 along y and
        // its wall y = 5 along x.
        const Part open = MakePart(Shape::Open, nurbs);
        const int floor = PlanarFace(open, blindtest::kUp, QVPosition(10, 10, 5));
        ASSERT_NE(floor, 0);
        // The floor's first concave edge runs along y, parallel to the kink: only a later edge of
        // the floor stands square to the kink edge.
        QVTagList outer;
        GetFaceLoopEdges(QVFace(floor), &outer, nullptr);
        QVUnitVector first;
        // The vector's length serves as the flag for "not found yet": a unit tangent has length 1,
        // so the loop stops after the first concave coedge.
        for (int c = 0; c < outer.GetCount() && first.len() < 0.5; ++c) {
            const QVCoEdge coedge(outer[c]);
            if (coedge.GetConvexity() == 1 || coedge.GetConvexity() == 3)
                first = coedge.GetMidTangent();
        }
        // The absolute value is needed because the edge may be run through in either direction
        // along y. If the floor's loop began with the edge along x, the cases would no longer show
        // that later edges are looked at.
        ASSERT_NEAR(std::fabs(first.y()), 1.0, 1e-9);

        struct Case {
            const char* name;
            std::vector<int> floors;
            int expected;
        };
        // A result of 0 does not always mean that a square pair was found. The floor and the low
        // face give 0 because the edge at y = 5 runs along x and the kink along y. The low face
        // alone gives 0 because one concave edge is too few, and an empty list gives 0 as well.
        // The floor alone gives 1, although its own edges are square to each other, because they
        // lie on the same face.
        const Case cases[] = {
            {"the floor, then the kink face", {floor, low}, 0},
            {"the kink face, then the floor", {low, floor}, 0},
            {"one floor: its own edges never pair", {floor}, 1},
            {"both kink faces: one edge seen from either side", {low, high}, 1},
            {"a single concave edge", {low}, 0},
            {"no floor", {}, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            CMfgMcPocketMapper mapper;
            CMfgMillingFeature slot;
            slot.SetCEFs(Ints(c.floors));
            EXPECT_EQ(mapper.NoPerpendicularFloorEdges(&slot), c.expected);
        }
    }
}
