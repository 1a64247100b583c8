// Face sets for slot readings on slots through a block: neighbours of a wall reached across a corner
// blend, and the faces at the open ends of a through record's wall ring, where the round rim blends
// of a slot decide whether an end is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "BlindFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVBox.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace facesettest {
namespace {

using blindtest::PlanarFace;
using pockettest::Ints;
using pockettest::Items;

class SlotAlternativeFaceSets : public ::testing::Test {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

std::vector<int> Sorted(const AQVList<int>& list) {
    std::vector<int> out = Items(list);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<int> Sorted(std::vector<int> faces) {
    std::sort(faces.begin(), faces.end());
    return faces;
}

TEST_F(SlotAlternativeFaceSets, ACandidateBehindACornerBlendIsANeighbour) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        // The slot [5, 15] x [5, 20] through the block with its two vertical corners rounded.
        const blindtest::Part part = blindtest::MakeRoundedSlot(nurbs);
        ASSERT_NE(part.body, 0);
        const int left = PlanarFace(part, QVVector(1, 0, 0), QVPosition(5, 12, 5));
        const int end = PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 5, 5));
        const int right = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(15, 12, 5));
        const int top = PlanarFace(part, QVVector(0, 0, 1), QVPosition(2, 2, 10));
        ASSERT_NE(left, 0);
        ASSERT_NE(end, 0);
        int corner = 0; // the blend between the left wall and the end wall
        for (int f : blindtest::CurvedFaces(part))
            if (QVFace(f).GetBox().high().x() < 8.0)
                corner = f;
        ASSERT_NE(corner, 0);
        const AQVList<int> wall = Ints({left});
        const AQVList<int> candidates = Ints({end, right, top});
        // Without its blend mark the corner face is an ordinary face and no candidate.
        AQVList<int> plain;
        CMfgMcPocketMapper::CollectNeighbourFaces(wall, candidates, plain);
        EXPECT_EQ(Sorted(plain), Sorted({top}));
        auto* data = new CflFeatureData;
        data->GetBlendFaces().Append(corner);
        data->GetSide1Faces().Append(left);
        data->GetSide2Faces().Append(end);
        auto* blend = new CflFeature(1, 1, data, new CflConstEdgeFillet(2.0, 0));
        ASSERT_EQ(AttachMcPocketCflFaceAttribute(corner, blend), 1);
        // Marked, it is crossed to the end wall behind it; the right wall is not reached.
        AQVList<int> crossed;
        CMfgMcPocketMapper::CollectNeighbourFaces(wall, candidates, crossed);
        EXPECT_EQ(Sorted(crossed), Sorted({top, end}));
        // A blend face that is a candidate itself is crossed while both its supports are of kind 1
        // or 4, and taken when one is of another kind.
        AQVList<int> across;
        CMfgMcPocketMapper::CollectNeighbourFaces(wall, Ints({corner, end}), across);
        EXPECT_EQ(Items(across), (std::vector<int>{end}));
        data->SetSide2Support(2);
        AQVList<int> taken;
        CMfgMcPocketMapper::CollectNeighbourFaces(wall, Ints({corner, end}), taken);
        EXPECT_EQ(Items(taken), (std::vector<int>{corner}));
        AQVList<int> none;
        CMfgMcPocketMapper::CollectNeighbourFaces(wall, AQVList<int>(), none);
        EXPECT_EQ(none.GetCount(), 0);
        RemoveMcPocketCflFaceAttribute(corner); // deletes the blend feature too
    }
}

// The slot [5, 15] x [5, 20] through the block, the top rims of its walls rounded (radius 1): the
// rim blends are convex cylinders bounded by four edges.
struct RimSlot {
    blindtest::Part part;
    int west = 0, east = 0, south = 0, bottom = 0, left = 0, end = 0;
    int leftRim = 0, rightRim = 0;
};

RimSlot MakeRimSlot(bool nurbs) {
    RimSlot s;
    s.part = blindtest::MakeOpenSlotRoundedRim(nurbs);
    s.west = PlanarFace(s.part, QVVector(-1, 0, 0), QVPosition(0, 10, 5));
    s.east = PlanarFace(s.part, QVVector(1, 0, 0), QVPosition(20, 10, 5));
    s.south = PlanarFace(s.part, QVVector(0, -1, 0), QVPosition(10, 0, 5));
    s.bottom = PlanarFace(s.part, QVVector(0, 0, -1), QVPosition(2, 2, 0));
    s.left = PlanarFace(s.part, QVVector(1, 0, 0), QVPosition(5, 12, 5));
    s.end = PlanarFace(s.part, QVVector(0, 1, 0), QVPosition(10, 5, 5));
    for (int f : blindtest::CurvedFaces(s.part)) {
        const QVBox box = QVFace(f).GetBox();
        if (box.high().x() < 5.5 && box.high().y() > 19.0)
            s.leftRim = f;
        if (box.low().x() > 14.5 && box.high().y() > 19.0)
            s.rightRim = f;
    }
    return s;
}

TEST_F(SlotAlternativeFaceSets, OpenEndsComeFromConvexRoundFacesNextToTheRingsEnds) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const RimSlot s = MakeRimSlot(nurbs);
        ASSERT_NE(s.part.body, 0);
        ASSERT_NE(s.leftRim, 0);
        ASSERT_NE(s.rightRim, 0);
        struct Row {
            const char* what;
            std::vector<int> ring, ssfs;
            int result;
            std::vector<int> found;
        };
        const std::vector<Row> rows = {
            // Parallel block sides at both ends, convex rims next to them: both ends are open.
            {"parallel ends", {s.west, s.leftRim, s.end, s.rightRim, s.east}, {s.left}, 1,
             {s.west, s.leftRim, s.east, s.rightRim, s.left}},
            // Square block sides at the ends with four-edged rims next to them: no open end.
            {"square ends", {s.west, s.leftRim, s.end, s.rightRim, s.south}, {s.left}, 0, {}},
            // Round faces only next to one end: that end and the plane next to it.
            {"one round neighbour", {s.west, s.leftRim, s.end, s.left, s.east}, {s.end}, 1,
             {s.west, s.leftRim, s.end}},
            // No round face at all next to the ends.
            {"planar ring", {s.west, s.end, s.left, s.east}, {s.end}, 0, {}},
            // The single side face borders both ends of the ring: the walls are closed.
            {"closed by its side face", {s.west, s.leftRim, s.rightRim, s.east}, {s.bottom}, 0, {}},
            {"short ring", {s.west, s.leftRim, s.east}, {s.left}, 0, {}},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            CMfgMcPocketInfo record;
            record.m_ninthFaces = Ints(row.ring);
            record.m_ssfFaces = Ints(row.ssfs);
            AQVList<int> found;
            EXPECT_EQ(CMfgMcPocketMapper::CollectOpenEndFaces(&record, found), row.result);
            EXPECT_EQ(Items(found), row.found);
        }
        CMfgMcPocketInfo closed;
        closed.m_ninthFaces = Ints({s.west, s.leftRim, s.rightRim, s.east});
        closed.m_ssfFaces.Add(s.bottom);
        EXPECT_EQ(CMfgMcPocketMapper::SideFaceClosesWalls(&closed), 1);
        closed.m_ssfFaces.Add(s.end);
        EXPECT_EQ(CMfgMcPocketMapper::SideFaceClosesWalls(&closed), 0);
    }
}

TEST_F(SlotAlternativeFaceSets, TheFaceOppositeTheFloorLiesAcrossTheFarEdge) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        // The pocket [5, 15]^2 x [5, 10]: walls y = 5, x = 15, y = 15, x = 5.
        const blindtest::Part part = blindtest::MakePart(blindtest::Shape::Sharp, nurbs);
        ASSERT_NE(part.body, 0);
        const std::vector<int> walls = blindtest::PocketWalls(part);
        const int floor = PlanarFace(part, QVVector(0, 0, 1), QVPosition(10, 10, 5));
        const int top = PlanarFace(part, QVVector(0, 0, 1), QVPosition(2, 2, 10));
        ASSERT_NE(floor, 0);
        ASSERT_NE(top, 0);
        CMfgMillingFeature feature;
        // Each wall meets the floor in one edge: the face across its top edge, the block's top, is
        // taken once per wall; a face off the floor gives nothing.
        feature.SetCEFs(Ints({floor}));
        AQVList<int> tops;
        CMfgMcPocketMapper::CollectFacesOppositeFloor(&feature, Ints({walls[0], top, walls[3]}), tops);
        EXPECT_EQ(Items(tops), (std::vector<int>{top, top}));
        // One wall as the floor of the floor face: the wall opposite it.
        feature.SetCEFs(Ints({walls[3]}));
        AQVList<int> opposite;
        CMfgMcPocketMapper::CollectFacesOppositeFloor(&feature, Ints({floor}), opposite);
        EXPECT_EQ(Items(opposite), (std::vector<int>{walls[1]}));
        // Two neighbouring walls: three coedges are left, and the distance is taken from the
        // floor's own plane, which holds them all, so the floor has no opposite face.
        feature.SetCEFs(Ints({walls[3], walls[0]}));
        AQVList<int> across;
        CMfgMcPocketMapper::CollectFacesOppositeFloor(&feature, Ints({floor}), across);
        EXPECT_EQ(across.GetCount(), 0);
    }
}

TEST_F(SlotAlternativeFaceSets, ABottomBlendRunningIntoAnotherBlendIsACornerBlend) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const blindtest::Part part = blindtest::MakePart(blindtest::Shape::Sharp, nurbs);
        ASSERT_NE(part.body, 0);
        const std::vector<int> walls = blindtest::PocketWalls(part);
        const int floor = PlanarFace(part, QVVector(0, 0, 1), QVPosition(10, 10, 5));
        const int top = PlanarFace(part, QVVector(0, 0, 1), QVPosition(2, 2, 10));
        ASSERT_NE(floor, 0);
        // walls[1] stands for a blend face on the wall side.
        auto* beyond = new CflFeatureData;
        beyond->GetBlendFaces().Append(walls[1]);
        ASSERT_EQ(AttachMcPocketCflFaceAttribute(walls[1], new CflFeature(1, 1, beyond, nullptr)), 1);
        struct Row {
            const char* what;
            int blendFace;
            std::vector<int> side1, side2;
            bool corner;
        };
        const std::vector<Row> rows = {
            {"floor, then a blend", walls[0], {floor}, {walls[1]}, true},
            {"a blend, then the floor", walls[0], {walls[1]}, {floor}, true},
            {"floor, then a plain wall", walls[0], {floor}, {walls[2]}, false},
            {"no side wholly on the floor", walls[0], {floor, walls[2]}, {walls[1], walls[3]}, false},
            {"off the floor", top, {floor}, {walls[1]}, false},
            {"a side list empty", walls[0], {floor}, {}, false},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            auto* data = new CflFeatureData;
            data->GetBlendFaces().Append(row.blendFace);
            for (int f : row.side1)
                data->GetSide1Faces().Append(f);
            for (int f : row.side2)
                data->GetSide2Faces().Append(f);
            CflFeature blend(1, 1, data, nullptr);
            CMfgMcPocketInfo record;
            record.m_cefFaces.Add(floor);
            record.m_bottomFillets.Add(nullptr);
            record.m_bottomFillets.Add(&blend);
            AQVList<int> found;
            CMfgMcPocketMapper::CollectCornerBottomBlends(&record, found);
            EXPECT_EQ(Items(found), row.corner ? std::vector<int>{row.blendFace} : std::vector<int>{});
        }
        RemoveMcPocketCflFaceAttribute(walls[1]);
    }
}

} // namespace
} // namespace facesettest
