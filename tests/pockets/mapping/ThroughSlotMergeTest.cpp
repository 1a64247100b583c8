// The through-slot merge pass: two pieces of a through slot that a hole cuts in two are grouped and
// give one slot with its own wall loop and bottom sheet; pieces that are not parallel, whose side
// faces do not line up, that lie side by side or share no end face give nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BlindFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "geometry/QVBox.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "PocketFixtures.h"

namespace slotmergetest {
namespace {

using pockettest::Ints;

using pockettest::KernelBodyCount;

// The face of the part on which the point lies (0 when none).
int FaceAt(const blindtest::Part& part, const QVPosition& p) {
    for (int f : part.faces)
        if (IsPointOnFace(QVFace(f), p, 0) == 1)
            return f;
    return 0;
}

struct CrossedSlot {
    blindtest::Part part;
    int x5 = 0, y8L = 0, y12L = 0, y8R = 0, y12R = 0, arcLow = 0, arcHigh = 0, top = 0, bottom = 0, x40low = 0;
};

CrossedSlot MakeCrossedSlot(bool nurbs) {
    CrossedSlot s;
    s.part = blindtest::MakeSlotCrossedByHole(nurbs);
    s.x5 = FaceAt(s.part, QVPosition(5, 10, 5));
    s.y8L = FaceAt(s.part, QVPosition(10, 8, 5));
    s.y12L = FaceAt(s.part, QVPosition(10, 12, 5));
    s.y8R = FaceAt(s.part, QVPosition(30, 8, 5));
    s.y12R = FaceAt(s.part, QVPosition(30, 12, 5));
    s.arcLow = FaceAt(s.part, QVPosition(20, 6, 5));
    s.arcHigh = FaceAt(s.part, QVPosition(20, 14, 5));
    s.top = FaceAt(s.part, QVPosition(2, 2, 10));
    s.bottom = FaceAt(s.part, QVPosition(2, 2, 0));
    s.x40low = FaceAt(s.part, QVPosition(40, 4, 5));
    return s;
}

struct SlotFaces {
    std::vector<int> csf, ssf, sef;
    double axis[3] = {0.0, 0.0, -1.0};
};

CMfgMillingFeature* MakeSlot(const SlotFaces& faces) {
    auto* slot = dynamic_cast<CMfgMillingFeature*>(CMfgFeatureFactory().CreateFeature(6, nullptr));
    slot->SetCSFs(Ints(faces.csf));
    slot->SetSSFs(Ints(faces.ssf));
    slot->SetSEFs(Ints(faces.sef));
    slot->SetEndType(3);
    slot->SetVolumeType(1);
    slot->SetAxis(faces.axis);
    return slot;
}

std::vector<int> Sorted(const AQVList<int>& list) {
    std::vector<int> v = pockettest::Items(list);
    std::sort(v.begin(), v.end());
    return v;
}

void DeleteAll(CMfgPtrList& list) {
    for (auto pos = list.GetHeadPosition(); pos;)
        delete static_cast<CMfgFeature*>(list.GetNext(pos));
    list.RemoveAll();
}

TEST(ThroughSlotMerge, PiecesOfASlotCutByAHoleMergeIntoOneSlotWithItsWallLoopAndBottomSheet) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const CrossedSlot s = MakeCrossedSlot(nurbs);
        ASSERT_NE(s.part.body, 0);
        for (int f : {s.x5, s.y8L, s.y12L, s.y8R, s.y12R, s.arcLow, s.arcHigh, s.top, s.bottom})
            ASSERT_NE(f, 0);
        CMfgMillingFeature* left = MakeSlot({{s.x5, s.y8L, s.y12L}, {s.arcLow, s.arcHigh}, {s.top, s.bottom}});
        CMfgMillingFeature* right = MakeSlot({{s.y8R, s.y12R}, {s.arcLow, s.arcHigh}, {s.top, s.bottom}});
        // The right piece sits behind another feature of the list, as an alternative in its chain.
        CMfgFeature* head = CMfgFeatureFactory().CreateFeature(4, nullptr);
        head->SetNextFeature(right);
        CMfgPtrList features, merged;
        features.AddTail(left);
        features.AddTail(head);

        CMfgMcPocketMapper mapper;
        mapper.MergeParallelThroughSlots(features, merged);
        ASSERT_EQ(merged.GetCount(), 1);
        auto headPos = merged.GetHeadPosition();
        auto* slot = dynamic_cast<CMfgMillingFeature*>(static_cast<CMfgFeature*>(merged.GetNext(headPos)));
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->GetType(), 6);
        EXPECT_EQ(slot->GetEndType(), 3);
        // The hole's walls touch only walls and end faces: they join the walls, so nothing of the
        // merged slot is left as a side face.
        AQVList<int> csf, ssf, ids5, ids6;
        slot->GetCSFs(csf);
        slot->GetSSFs(ssf);
        slot->GetFaceIds5(ids5);
        slot->GetFaceIds6(ids6);
        std::vector<int> walls = {s.x5, s.y8L, s.y12L, s.y8R, s.y12R, s.arcLow, s.arcHigh};
        std::sort(walls.begin(), walls.end());
        EXPECT_EQ(Sorted(csf), walls);
        EXPECT_EQ(ssf.GetCount(), 0);
        // The end faces split by their normals along the direction (down): the top against it.
        EXPECT_EQ(pockettest::Items(ids5), std::vector<int>{s.top});
        EXPECT_EQ(pockettest::Items(ids6), std::vector<int>{s.bottom});
        // The replaced features are the chain heads that hold a piece.
        CMfgPtrList replaced;
        slot->GetConstituentFeaturesCopy(replaced);
        EXPECT_EQ(replaced.GetCount(), 2);
        EXPECT_TRUE(replaced.Find(left));
        EXPECT_TRUE(replaced.Find(head));
        // The bottom sheet follows the seven walls along one end and is closed across the open end:
        // eight edges, seven of them on walls.
        const int sheet = slot->GetBottomProfileSheet();
        ASSERT_NE(sheet, 0);
        const QVFace sheetFace = QVBody(sheet).GetFirstFace();
        QVTagList outer;
        GetFaceLoopEdges(sheetFace, &outer, nullptr);
        EXPECT_EQ(outer.GetCount(), 8);
        AQVOrderedMap<int, int> map;
        slot->GetBottomProfile(map);
        EXPECT_EQ(map.GetCount(), 7);
        const QVPosition inside = GetFaceInteriorPoint(sheetFace);
        EXPECT_GT(inside.y(), 8.0 - 1e-6);
        EXPECT_LT(inside.y(), 12.0 + 1e-6);
        EXPECT_TRUE(std::fabs(inside.z()) < 1e-6 || std::fabs(inside.z() - 10.0) < 1e-6) << inside.z();
        // The pieces stay where they were.
        EXPECT_EQ(features.GetCount(), 2);
        DeleteAll(merged);
        DeleteAll(features);
    }
}

TEST(ThroughSlotMerge, TheWallLoopRunsFromTheFaceBesideTheOpenEndOverEveryWall) {
    const CrossedSlot s = MakeCrossedSlot(false);
    ASSERT_NE(s.part.body, 0);
    CMfgMcPocketInfo record;
    CMfgMcPocketMapper mapper;
    ASSERT_EQ(mapper.FillMergedSlotRecord(&record, Ints({s.x5, s.y8L, s.y12L, s.y8R, s.y12R}),
                                          Ints({s.top, s.bottom}), Ints({s.arcLow, s.arcHigh}),
                                          QVVector(0, 0, -1)),
              1);
    EXPECT_EQ(record.m_ssfFaces.GetCount(), 0);
    EXPECT_EQ(record.m_pocketKind, 2);
    EXPECT_EQ(record.m_endType, 3);
    EXPECT_EQ(record.m_builtFromFaces, 1);
    EXPECT_EQ(pockettest::Items(record.m_ninthFaces),
              (std::vector<int>{s.y8R, s.arcLow, s.y8L, s.x5, s.y12L, s.arcHigh, s.y12R}));
    // The edge between each pair of walls that meet; the open end has none.
    EXPECT_EQ(record.m_eighthIds.GetCount(), 6);

    // An end face that is also a side face refuses the record; an SSF that touches a face that is
    // neither wall nor end face stays a side face.
    CMfgMcPocketInfo refused;
    EXPECT_EQ(mapper.FillMergedSlotRecord(&refused, Ints({s.x5}), Ints({s.top, s.arcLow}), Ints({s.arcLow}),
                                          QVVector(0, 0, -1)),
              0);
    AQVList<int> walls = Ints({s.y8L, s.y8R}), sides = Ints({s.arcLow, s.arcHigh});
    CMfgMcPocketMapper::MoveEnclosedSsfToWalls(Ints({s.top, s.bottom}), walls, sides);
    EXPECT_EQ(pockettest::Items(sides), std::vector<int>{s.arcHigh});
    EXPECT_EQ(pockettest::Items(walls), (std::vector<int>{s.y8L, s.y8R, s.arcLow}));

    // When no wall has exactly one neighbour beside the walls and end faces, the loop stays empty.
    CMfgMcPocketInfo closed;
    closed.m_csfFaces = Ints({s.arcLow});
    closed.m_sefFaces = Ints({s.top, s.bottom});
    AQVList<int> loop;
    CMfgMcPocketMapper::WalkWallLoop(&closed, loop);
    EXPECT_EQ(loop.GetCount(), 0);
}

TEST(ThroughSlotMerge, PiecesThatDoNotLineUpGiveNothing) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const CrossedSlot s = MakeCrossedSlot(nurbs);
        ASSERT_NE(s.part.body, 0);
        const std::vector<int> ends = {s.top, s.bottom}, arcs = {s.arcLow, s.arcHigh};
        SlotFaces tilted{{s.y8R, s.y12R}, arcs, ends};
        tilted.axis[0] = 1.0;
        tilted.axis[2] = 0.0;
        struct Case {
            std::string what;
            SlotFaces left, right;
        } cases[] = {
            {"not parallel", {{s.x5, s.y8L, s.y12L}, arcs, ends}, tilted},
            {"one shared side face each", {{s.x5, s.y8L, s.y12L}, {s.arcLow}, ends}, {{s.y8R, s.y12R}, {s.arcLow}, ends}},
            {"no shared end face", {{s.x5, s.y8L, s.y12L}, arcs, {s.top}}, {{s.y8R, s.y12R}, arcs, {s.bottom}}},
            {"side by side: a shared wall and a shared side face on parallel planes",
             {{s.y8L}, {s.y12L}, ends},
             {{s.y8L}, {s.y12L}, ends}},
            {"side faces that do not border the other's walls",
             {{s.x5}, arcs, ends},
             {{s.y8R, s.y12R}, arcs, ends}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            CMfgPtrList features, merged;
            features.AddTail(MakeSlot(c.left));
            features.AddTail(MakeSlot(c.right));
            CMfgMcPocketMapper mapper;
            mapper.MergeParallelThroughSlots(features, merged);
            EXPECT_EQ(merged.GetCount(), 0);
            DeleteAll(merged);
            DeleteAll(features);
        }
        // A single slot has nothing to merge with.
        CMfgPtrList single, merged;
        single.AddTail(MakeSlot({{s.x5, s.y8L, s.y12L}, arcs, ends}));
        CMfgMcPocketMapper mapper;
        mapper.MergeParallelThroughSlots(single, merged);
        EXPECT_EQ(merged.GetCount(), 0);
        DeleteAll(single);
    }
}

TEST(ThroughSlotMerge, AGroupWhoseMembersShareNoEndFaceIsDissolvedWhole) {
    const CrossedSlot s = MakeCrossedSlot(false);
    ASSERT_NE(s.part.body, 0);
    CMfgMillingFeature* a = MakeSlot({{s.x5}, {}, {s.top}});
    CMfgMillingFeature* b = MakeSlot({{s.y8L}, {}, {s.top, s.bottom}});
    CMfgMillingFeature* c = MakeSlot({{s.y12L}, {}, {s.bottom}});
    CMfgPtrList group;
    group.AddTail(a);
    group.AddTail(b);
    CMfgMcPocketMapper::DissolveGroupWithoutSharedSef(group);
    EXPECT_EQ(group.GetCount(), 2);
    group.AddTail(c);
    CMfgMcPocketMapper::DissolveGroupWithoutSharedSef(group);
    EXPECT_EQ(group.GetCount(), 0);
    delete a;
    delete b;
    delete c;
}

TEST(ThroughSlotMerge, EverySheetTheMergeMakesIsTheMergedSlotsOrDeleted) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const CrossedSlot s = MakeCrossedSlot(nurbs);
        ASSERT_NE(s.part.body, 0);
        const std::vector<int> ends = {s.top, s.bottom}, arcs = {s.arcLow, s.arcHigh};
        struct Case {
            std::string what;
            SlotFaces left, right;
        } cases[] = {
            {"a merged slot", {{s.x5, s.y8L, s.y12L}, arcs, ends}, {{s.y8R, s.y12R}, arcs, ends}},
            {"a shared wall, a short merged slot", {{s.y8L}, {}, ends}, {{s.y8L, s.x5}, {}, ends}},
            {"a shared wall, no wall loop", {{s.y8L}, {}, ends}, {{s.y8L, s.y8R}, {}, ends}},
            // The walls run on into the block's end face x = 40: the sheet closed across from its
            // far corner covers the block's bottom, so it is no section of a slot.
            {"a sheet on an end face", {{s.y8L}, {}, ends}, {{s.y8L, s.arcLow, s.y8R, s.x40low}, {}, ends}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const int before = KernelBodyCount();
            CMfgPtrList features, merged;
            features.AddTail(MakeSlot(c.left));
            features.AddTail(MakeSlot(c.right));
            CMfgMcPocketMapper mapper;
            mapper.MergeParallelThroughSlots(features, merged);
            for (auto pos = merged.GetHeadPosition(); pos;) {
                auto* slot = static_cast<CMfgMillingFeature*>(static_cast<CMfgFeature*>(merged.GetNext(pos)));
                EXPECT_NE(slot->GetBottomProfileSheet(), 0);
            }
            DeleteAll(merged);
            DeleteAll(features);
            EXPECT_EQ(KernelBodyCount(), before);
        }
    }
}

// The merged bottom sheet is made over the chain of coedges across the wall ring; a convex rim
// round at the start of the ring is trimmed from it first, so that the ring with its round gives the
// same sheet as the bare ring, on the rim of the round-free walls.
TEST(ThroughSlotMerge, TheBottomSheetSkipsAConvexRoundAtTheStartOfTheWallRing) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const blindtest::Part part = blindtest::MakeThroughOpening(blindtest::Opening::BlendedRim, nurbs);
        ASSERT_NE(part.body, 0);
        const std::vector<int> walls = blindtest::PocketWalls(part, 5.0);
        ASSERT_EQ(walls.size(), 4u);
        int topRound = 0;
        for (int f : blindtest::CurvedFaces(part)) {
            const QVBox box = QVFace(f).GetBox();
            if (box.low().z() > 8.5 && box.low().y() < 4.5 && box.high().y() < 5.5 && box.low().x() < 10.0 &&
                box.high().x() > 10.0)
                topRound = f;
        }
        ASSERT_NE(topRound, 0);
        for (int w : walls)
            ASSERT_NE(w, 0);
        std::vector<QVBox> sheets;
        for (const std::vector<int>& ring : {walls, std::vector<int>{topRound, walls[0], walls[1], walls[2], walls[3]}}) {
            CMfgMcPocketInfo record;
            record.m_ninthFaces = Ints(ring);
            record.m_axis[2] = 1.0;
            int body = 0;
            CMfgMcPocketMapper().MakeMergedBottomSheet(&record, body);
            ASSERT_NE(body, 0);
            sheets.push_back(QVBody(body).GetBox());
            QVBody(body).DeleteBody();
        }
        for (const QVBox& box : sheets) {
            EXPECT_NEAR(box.low().x(), 5.0, 1e-6);
            EXPECT_NEAR(box.high().x(), 15.0, 1e-6);
            EXPECT_NEAR(box.low().y(), 5.0, 1e-6);
            EXPECT_NEAR(box.high().y(), 15.0, 1e-6);
            EXPECT_NEAR(box.high().z() - box.low().z(), 0.0, 1e-6);
        }
        EXPECT_NEAR(sheets[0].low().z(), sheets[1].low().z(), 1e-6);
    }
}

} // namespace
} // namespace slotmergetest
