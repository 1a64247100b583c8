// The ring records of a wall section: from the side edge ring when each of its edges is an edge of
// a ring wall, else from the corners of the wall loop; and the sides they take: from the walls'
// normals about the axis, and, in the top section of a pocket with one floor face, from the floor
// normal for the virtual side faces that reach behind the floor's plane. On parts made with OCCT
// (each also with every face a B-surface).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "BlindFixtures.h"
#include "FailureLog.h"
#include "PocketTestSupport.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "featuremodel/ProfileEdgeRecord.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "profiles/builder/ProfileBuilder.h"

using blindtest::Part;
using pockettest::Ints;
using pockettest::SharedEdge;

namespace {

class SectionRecordDirections : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

// The start edges of the records, in record order (0 for a record without one).
std::vector<int> StartEdges(const AQV_Lin_List& records) {
    std::vector<int> edges;
    for (int i = 0; i < records.num_entry(); ++i) {
        int edge = 0;
        if (const auto* r = static_cast<const ProfileEdgeRecord*>(records[i]))
            r->GetStartEdge(edge);
        edges.push_back(edge);
    }
    return edges;
}

// The side direction of the record of the face, null when there is none or it has no direction.
QVVector DirectionOf(const AQV_Lin_List& records, int face) {
    for (int i = 0; i < records.num_entry(); ++i) {
        const auto* r = static_cast<const ProfileEdgeRecord*>(records[i]);
        if (r && r->GetTag() == face && r->GetUseOwnDirection() == 1)
            return QVVector(r->GetDirection());
    }
    return QVVector(0, 0, 0);
}

} // namespace

// The pocket of the block (floor z = 5, opening z = 10, axis -z) with its four walls as a closed
// ring over the corner edges, walked so that each record's first edge follows the wall's top edge;
// two walls are virtual side faces. The floor face given to the record
// is the plane z = 8 of a boss top, above the middles of the walls' corner edges, so that those
// edges lie behind it. Every wall record first takes the side -(z x N) from its normal N about
// the axis; in the top section of a record with one floor face, no multiple-face mark and two
// distinct profile positions, the virtual side records take z x N from the floor normal instead.
TEST_P(SectionRecordDirections, VirtualSidesBehindTheFloorTakeTheFloorSideTable) {
    const Part part = blindtest::MakePart(blindtest::Shape::Boss, GetParam());
    const std::vector<int> w = blindtest::PocketWalls(part, 9.0); // y = 5, x = 15, y = 15, x = 5
    const int bossTop = blindtest::PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 8));
    const int floor = blindtest::PlanarFace(part, blindtest::kUp, QVPosition(6, 6, 5));
    ASSERT_EQ(w.size(), 4u);
    ASSERT_TRUE(w[0] && w[1] && w[2] && w[3] && bossTop && floor);
    const QVPosition top(10, 10, 10), bottom(10, 10, 5);
    struct Case {
        const char* name;
        QVPosition at;
        std::vector<int> cefs;
        int multiple;
        QVPosition topPosition;
        bool floorSide;
    };
    const Case cases[] = {
        {"top section", top, {bossTop}, 0, top, true},
        {"bottom section", bottom, {bossTop}, 0, top, false},
        {"two floor faces", top, {bossTop, floor}, 0, top, false},
        {"multiple-face mark", top, {bossTop}, 1, top, false},
        {"profile positions coincide", bottom, {bossTop}, 0, bottom, false},
        {"floor plane below the walls", top, {floor}, 0, top, false},
    };
    const QVVector z(0, 0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgMcPocketInfo record;
        record.m_ninthFaces = Ints({w[3], w[2], w[1], w[0]});
        record.m_eighthIds =
            Ints({SharedEdge(w[3], w[2]), SharedEdge(w[2], w[1]), SharedEdge(w[1], w[0]), SharedEdge(w[0], w[3])});
        record.m_csfFaces = Ints({w[0], w[1]});
        record.m_vsfFaces = Ints({w[2], w[3]});
        record.m_cefFaces = Ints(c.cefs);
        record.m_pocketIntG = c.multiple;
        record.m_axis[2] = -1.0;
        record.m_endType = 1;
        record.m_volumeType = 1;
        record.m_pocketKind = 1;
        record.m_topCentroid = c.topPosition;
        record.m_bottomCentroid = bottom;
        CMfgMcPocketMapper mapper;
        AQV_Lin_List records;
        ASSERT_EQ(mapper.CollectRingSectionRecords(&record, c.at, QVUnitVector(0, 0, 1), records), 1);
        EXPECT_EQ(records.num_entry(), 4);
        for (int k = 0; k < 4; ++k) {
            const QVVector n = QVFace(w[k]).GetPlaneNormal();
            const bool flipped = c.floorSide && k >= 2;
            const QVVector expected = flipped ? z * n : -(z * n);
            const QVVector got = DirectionOf(records, w[k]);
            EXPECT_NEAR((got - expected).len(), 0.0, 1e-9) << "wall " << k;
        }
        ProfileBuilder::DeleteSectionRecords(records);
    }
}

// The sharp pocket's four walls as a closed ring. An edge ring whose edges all lie on ring walls
// (the corner edges, or the walls' top edges) gives the records: each starts at its ring edge.
// One edge off the walls (the block's outer top edge), an empty entry, a face in place of an edge,
// or the wall of one top edge left out of the ring (a ring of three walls, which takes an edge ring of any length), sends the
// records back to the corners of the wall loop, which start at the corner edges. No case makes the
// kernel layer report a failure.
TEST_P(SectionRecordDirections, EdgeRingOnTheWallsGivesTheRecordsTable) {
    const Part part = blindtest::MakePart(blindtest::Shape::Sharp, GetParam());
    const std::vector<int> w = blindtest::PocketWalls(part); // y = 5, x = 15, y = 15, x = 5
    const int top = blindtest::PlanarFace(part, blindtest::kUp, QVPosition(1, 1, 10));
    const int outside = blindtest::PlanarFace(part, QVVector(-1, 0, 0), QVPosition(0, 10, 5));
    ASSERT_EQ(w.size(), 4u);
    ASSERT_TRUE(w[0] && w[1] && w[2] && w[3] && top && outside);
    const std::vector<int> ring = {w[3], w[2], w[1], w[0]};
    const std::vector<int> corners = {SharedEdge(w[3], w[2]), SharedEdge(w[2], w[1]), SharedEdge(w[1], w[0]),
                                      SharedEdge(w[0], w[3])};
    const std::vector<int> tops = {SharedEdge(w[3], top), SharedEdge(w[2], top), SharedEdge(w[1], top),
                                   SharedEdge(w[0], top)};
    const int offWalls = SharedEdge(outside, top);
    for (int e : corners)
        ASSERT_NE(e, 0);
    for (int e : tops)
        ASSERT_NE(e, 0);
    ASSERT_NE(offWalls, 0);
    struct Case {
        const char* name;
        std::vector<int> walls;
        std::vector<int> edges;
        int axisClass;
        bool fromEdgeRing;
    };
    const Case cases[] = {
        {"corner edges", ring, corners, 1, true},
        {"top edges", ring, tops, 1, true},
        {"one edge off the walls", ring, {tops[0], tops[1], tops[2], offWalls}, 1, false},
        {"an empty entry", ring, {tops[0], tops[1], 0, tops[3]}, 1, false},
        {"a face in place of an edge", ring, {tops[0], tops[1], w[1], tops[3]}, 1, false},
        {"the wall of a top edge left out", {w[3], w[2], w[1]}, tops, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgMcPocketInfo record;
        record.m_ninthFaces = Ints(c.walls);
        record.m_eighthIds = Ints(c.edges);
        record.m_csfFaces = Ints(c.walls);
        record.m_axisClass = c.axisClass;
        record.m_axis[2] = -1.0;
        record.m_endType = 1;
        record.m_volumeType = 1;
        record.m_pocketKind = 1;
        CMfgMcPocketMapper mapper;
        AQV_Lin_List records;
        FailureLog failures;
        ASSERT_EQ(mapper.CollectRingSectionRecords(&record, QVPosition(10, 10, 7), QVUnitVector(0, 0, 1), records), 1);
        EXPECT_TRUE(failures.Messages().empty());
        const std::vector<int> starts = StartEdges(records);
        const std::vector<int>& expected = c.fromEdgeRing ? c.edges : corners;
        EXPECT_FALSE(starts.empty());
        for (int e : starts)
            EXPECT_NE(std::find(expected.begin(), expected.end(), e), expected.end()) << "start edge " << e;
        ProfileBuilder::DeleteSectionRecords(records);
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, SectionRecordDirections, ::testing::Bool());
