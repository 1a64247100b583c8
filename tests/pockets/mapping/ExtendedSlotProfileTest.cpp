// The extended slot profile: the arcs that a pocket's round SSF walls leave on its bottom sheet are
// replaced (a half-cylinder end by its chord, corner rounds by the chords between the walls), the
// edge-face map follows the kept edges, the old sheet goes; records that do not qualify keep their
// profile.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BlindFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "PocketFixtures.h"

namespace slotprofiletest {
namespace {

using blindtest::kUp;

using pockettest::KernelBodyCount;

QVTagList SheetOutline(int sheet) {
    QVTagList outer;
    GetFaceLoopEdges(QVBody(sheet).GetFirstFace(), &outer, nullptr);
    return outer;
}

// A pocket record of kind 1 over the part: the floor as CEF and its sheet copy as bottom sheet,
// each sheet edge mapped to the wall it lies on.
void FillRecord(const blindtest::Part& part, int floor, const std::vector<int>& csf, const std::vector<int>& ssf,
                CMfgMcPocketInfo& record) {
    record.m_pocketKind = 1;
    record.m_volumeType = 1;
    record.m_endType = 1;
    record.m_axis[2] = -1.0;
    record.m_cefFaces.Add(floor);
    for (int f : csf)
        record.m_csfFaces.Add(f);
    for (int f : ssf)
        record.m_ssfFaces.Add(f);
    record.m_bottomBody = CreateFaceSheetBody(QVFace(floor)).GetTag();
    const QVTagList outline = SheetOutline(record.m_bottomBody);
    for (int i = 0; i < outline.GetCount(); ++i) {
        const QVCoEdge c(outline[i]);
        const QVPosition mid = c.GetMidPos();
        for (int f : part.faces)
            if (f != floor && IsPointOnFace(QVFace(f), mid, 0) == 1) {
                record.m_bottomEdgeFaceMap.SetAt(c.GetEdge().GetTag(), f);
                break;
            }
    }
}

int LineCount(const QVTagList& outline) {
    int lines = 0;
    for (int i = 0; i < outline.GetCount(); ++i)
        if (QVCoEdge(outline[i]).GetSimpleCurveKind(nullptr, nullptr) == 0)
            ++lines;
    return lines;
}

void DeleteSheet(int& sheet) {
    if (sheet != 0)
        QVBody(sheet).DeleteBody();
    sheet = 0;
}

TEST(ExtendedSlotProfile, ARoundEndIsClosedByItsChordAndTheMapFollowsTheKeptEdges) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const blindtest::Part part = blindtest::MakeRoundEndSlot(nurbs);
        ASSERT_NE(part.body, 0);
        const int floor = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 5));
        const int y6 = blindtest::PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 6, 7));
        const int y14 = blindtest::PlanarFace(part, QVVector(0, -1, 0), QVPosition(10, 14, 7));
        const int x5 = blindtest::PlanarFace(part, QVVector(1, 0, 0), QVPosition(5, 10, 7));
        const std::vector<int> curved = blindtest::CurvedFaces(part);
        ASSERT_EQ(curved.size(), 1u);
        for (int f : {floor, y6, y14, x5})
            ASSERT_NE(f, 0);
        CMfgMcPocketInfo record;
        FillRecord(part, floor, {y6, x5, y14}, {curved[0]}, record);
        ASSERT_EQ(record.m_bottomEdgeFaceMap.GetCount(), 4);
        const int before = KernelBodyCount();
        CMfgMcPocketMapper mapper;
        ASSERT_EQ(mapper.ExtendSlotProfile(&record), 1);
        // The new sheet replaced the old one, which is gone.
        EXPECT_EQ(KernelBodyCount(), before);
        EXPECT_EQ(record.m_ssfFaces.GetCount(), 0);
        const QVTagList outline = SheetOutline(record.m_bottomBody);
        EXPECT_EQ(outline.GetCount(), 4);
        EXPECT_EQ(LineCount(outline), 4);
        // The three wall edges keep their walls; the chord at x = 15 lies on no wall.
        EXPECT_EQ(record.m_bottomEdgeFaceMap.GetCount(), 3);
        for (int i = 0; i < outline.GetCount(); ++i) {
            const QVCoEdge c(outline[i]);
            const QVPosition mid = c.GetMidPos();
            int face = 0;
            const bool mapped = record.m_bottomEdgeFaceMap.Lookup(c.GetEdge().GetTag(), face);
            if (std::fabs(mid.x() - 15.0) < 1e-6) {
                EXPECT_FALSE(mapped);
                EXPECT_NEAR(mid.y(), 10.0, 1e-6);
            } else {
                EXPECT_TRUE(mapped);
                EXPECT_EQ(IsPointOnFace(QVFace(face), mid, 0), 1);
            }
        }
        DeleteSheet(record.m_bottomBody);
    }
}

TEST(ExtendedSlotProfile, RoundedCornersBetweenTheWallsGiveWayToChords) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const blindtest::Part part = blindtest::MakePart(blindtest::Shape::CornerRadii, nurbs);
        ASSERT_NE(part.body, 0);
        const int floor = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 5));
        const std::vector<int> walls = blindtest::PocketWalls(part);
        const std::vector<int> corners = blindtest::CurvedFaces(part);
        ASSERT_EQ(corners.size(), 4u);
        CMfgMcPocketInfo record;
        FillRecord(part, floor, walls, corners, record);
        CMfgMcPocketMapper mapper;
        ASSERT_EQ(mapper.ExtendSlotProfile(&record), 1);
        const QVTagList outline = SheetOutline(record.m_bottomBody);
        EXPECT_EQ(outline.GetCount(), 8);
        EXPECT_EQ(LineCount(outline), 8);
        EXPECT_EQ(record.m_bottomEdgeFaceMap.GetCount(), 4);
        DeleteSheet(record.m_bottomBody);
    }
}

TEST(ExtendedSlotProfile, RecordsThatDoNotQualifyKeepTheirProfile) {
    const blindtest::Part part = blindtest::MakeRoundEndSlot(false);
    ASSERT_NE(part.body, 0);
    const int floor = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 5));
    const int y6 = blindtest::PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 6, 7));
    const int y14 = blindtest::PlanarFace(part, QVVector(0, -1, 0), QVPosition(10, 14, 7));
    const int x5 = blindtest::PlanarFace(part, QVVector(1, 0, 0), QVPosition(5, 10, 7));
    const int end = blindtest::CurvedFaces(part).at(0);
    const blindtest::Part boss = blindtest::MakeRoundBossPocket(false);
    ASSERT_NE(boss.body, 0);
    const int bossFloor = blindtest::PlanarFace(boss, kUp, QVPosition(6, 6, 5));
    const int bossWall = blindtest::CurvedFaces(boss).at(0);
    struct Case {
        std::string what;
        bool onBoss;
        std::vector<int> csf;
        int pocketKind;
        double draft;
        bool floorListed;
    } cases[] = {
        {"a draft", false, {y6, x5, y14}, 1, 0.01, true},
        {"a pocket kind other than 1", false, {y6, x5, y14}, 2, 0.0, true},
        {"no CEF", false, {y6, x5, y14}, 1, 0.0, false},
        {"fewer than three walls, all planar", false, {y6, y14}, 1, 0.0, true},
        {"a convex round wall", true, {}, 1, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMfgMcPocketInfo record;
        if (c.onBoss)
            FillRecord(boss, bossFloor, blindtest::PocketWalls(boss), {bossWall}, record);
        else
            FillRecord(part, floor, c.csf, {end}, record);
        record.m_pocketKind = c.pocketKind;
        record.m_draftAngle = c.draft;
        if (!c.floorListed)
            record.m_cefFaces.RemoveAll();
        const int sheet = record.m_bottomBody;
        const int mapped = record.m_bottomEdgeFaceMap.GetCount();
        CMfgMcPocketMapper mapper;
        EXPECT_EQ(mapper.ExtendSlotProfile(&record), 0);
        EXPECT_EQ(record.m_bottomBody, sheet);
        EXPECT_EQ(record.m_ssfFaces.GetCount(), 1);
        EXPECT_EQ(record.m_bottomEdgeFaceMap.GetCount(), mapped);
        DeleteSheet(record.m_bottomBody);
    }
}

} // namespace
} // namespace slotprofiletest
