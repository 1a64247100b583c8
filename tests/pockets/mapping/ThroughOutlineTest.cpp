// The section records of a through record's wall loop: the faces at the loop's open ends are
// passed over and leave the wall and side-face copies; a loop without open ends is taken whole. On
// the slot open through the block's top with rounded rims (also with every face a B-surface).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "BlindFixtures.h"
#include "PocketTestSupport.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "featuremodel/ProfileEdgeRecord.h"
#include "geometry/QVBox.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "profiles/builder/ProfileBuilder.h"

using blindtest::PlanarFace;
using pockettest::Ints;
using pockettest::Items;

namespace {

class ThroughOutline : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

struct RimSlot {
    blindtest::Part part;
    int west = 0, east = 0, left = 0, end = 0;
    int leftRim = 0, rightRim = 0;
};

RimSlot MakeRimSlot(bool nurbs) {
    RimSlot s;
    s.part = blindtest::MakeOpenSlotRoundedRim(nurbs);
    s.west = PlanarFace(s.part, QVVector(-1, 0, 0), QVPosition(0, 10, 5));
    s.east = PlanarFace(s.part, QVVector(1, 0, 0), QVPosition(20, 10, 5));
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

std::vector<int> RecordFaces(const AQV_Lin_List& records) {
    std::vector<int> faces;
    for (int i = 0; i < records.num_entry(); ++i)
        if (auto* r = static_cast<ProfileEdgeRecord*>(records[i]))
            faces.push_back(r->GetTag());
    return faces;
}

} // namespace

TEST_P(ThroughOutline, OpenEndFacesArePassedOverTable) {
    const RimSlot s = MakeRimSlot(GetParam());
    ASSERT_TRUE(s.west && s.east && s.left && s.end && s.leftRim && s.rightRim);
    struct Case {
        const char* name;
        std::vector<int> ring, ssfs;
        std::vector<int> wallsAfter, ssfsAfter;
    };
    const Case cases[] = {
        // Both ends open: the block sides and the rims next to them, and the SSF, are passed over.
        {"open ends", {s.west, s.leftRim, s.end, s.rightRim, s.east}, {s.left}, {s.end}, {}},
        // No round face next to the ends: the whole loop, the copies as they were.
        {"no open end", {s.west, s.end, s.left, s.east}, {s.end}, {s.west, s.end, s.left, s.east}, {s.end}},
    };
    CMfgMcPocketMapper mapper;
    for (const Case& c : cases) {
        CMfgMcPocketInfo record;
        record.m_endType = 3;
        record.m_ninthFaces = Ints(c.ring);
        record.m_ssfFaces = Ints(c.ssfs);
        AQVList<int> walls = record.m_ninthFaces;
        AQVList<int> ssfs = record.m_ssfFaces;
        AQV_Lin_List records;
        mapper.BuildThroughOutline(&record, walls, ssfs, records);
        EXPECT_EQ(Items(walls), c.wallsAfter) << c.name;
        EXPECT_EQ(Items(ssfs), c.ssfsAfter) << c.name;
        // Records only for the faces the outline runs over (on the B-surface copy the profile
        // builder makes none for the end face between the two rims).
        const std::vector<int> faces = RecordFaces(records);
        if (!GetParam() || c.wallsAfter.size() > 1) {
            EXPECT_FALSE(faces.empty()) << c.name;
        }
        for (int f : faces)
            EXPECT_NE(std::find(c.wallsAfter.begin(), c.wallsAfter.end(), f), c.wallsAfter.end()) << c.name;
        // The record's own lists are left alone.
        EXPECT_EQ(Items(record.m_ninthFaces), c.ring) << c.name;
        ProfileBuilder::DeleteSectionRecords(records);
    }
    AQVList<int> walls, ssfs;
    AQV_Lin_List none;
    mapper.BuildThroughOutline(nullptr, walls, ssfs, none);
    EXPECT_EQ(none.num_entry(), 0);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, ThroughOutline, ::testing::Bool());
