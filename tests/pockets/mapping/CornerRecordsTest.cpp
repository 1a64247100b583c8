// The section records of an edge loop over a ring of walls, found from the edges' own faces, against
// ProfileBuilder::FindFacesAtEdgeLoopCorners on the same loops: the same records in the same order,
// whether every pair of edges meets on a ring face or the builder's passes over the edges' ends
// decide (an entry that is no edge among them). On pockets made with OCCT (each also with every
// face a B-surface).
#include <gtest/gtest.h>

#include <vector>

#include "BlindFixtures.h"
#include "FailureLog.h"
#include "PocketTestSupport.h"
#include "containers/AQVLinList.h"
#include "featuremodel/ProfileEdgeRecord.h"
#include "pockets/model/McPocketCornerRecords.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "profiles/builder/ProfileBuilder.h"

using blindtest::Part;
using pockettest::Ints;
using pockettest::SharedEdge;

namespace {

// What a record is made of: its face and how each end is fixed.
struct Made {
    int face = 0;
    int startEdge = 0;
    int endEdge = 0;
    bool startPoint = false;
    bool endPoint = false;
    bool operator==(const Made&) const = default;
};

std::vector<Made> Contents(const AQV_Lin_List& records) {
    std::vector<Made> out;
    for (int i = 0; i < records.num_entry(); ++i) {
        const auto* r = static_cast<const ProfileEdgeRecord*>(records[i]);
        Made m;
        m.face = r->GetTag();
        r->GetStartEdge(m.startEdge);
        r->GetEndEdge(m.endEdge);
        QVPosition p;
        m.startPoint = r->GetStartPoint(p) == 1;
        m.endPoint = r->GetEndPoint(p) == 1;
        out.push_back(m);
    }
    return out;
}

class CornerRecords : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

} // namespace

TEST_P(CornerRecords, SameRecordsAsTheBuilderTable) {
    const Part part = blindtest::MakePart(blindtest::Shape::Sharp, GetParam());
    const std::vector<int> w = blindtest::PocketWalls(part); // y = 5, x = 15, y = 15, x = 5
    const int top = blindtest::PlanarFace(part, blindtest::kUp, QVPosition(1, 1, 10));
    const int floor = blindtest::PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
    ASSERT_EQ(w.size(), 4u);
    ASSERT_TRUE(w[0] && w[1] && w[2] && w[3] && top && floor);
    const std::vector<int> ring = {w[3], w[2], w[1], w[0]};
    const std::vector<int> corners = {SharedEdge(w[3], w[2]), SharedEdge(w[2], w[1]), SharedEdge(w[1], w[0]),
                                      SharedEdge(w[0], w[3])};
    const std::vector<int> tops = {SharedEdge(w[3], top), SharedEdge(w[2], top), SharedEdge(w[1], top),
                                   SharedEdge(w[0], top)};
    const std::vector<int> floors = {SharedEdge(w[3], floor), SharedEdge(w[2], floor), SharedEdge(w[1], floor),
                                     SharedEdge(w[0], floor)};
    for (const std::vector<int>* edges : {&corners, &tops, &floors})
        for (int e : *edges)
            ASSERT_NE(e, 0);
    struct Case {
        const char* name;
        std::vector<int> walls;
        std::vector<int> edges;
        int records; // how many the builder makes
    };
    const Case cases[] = {
        {"corner edges", ring, corners, 4},
        {"top edges", ring, tops, 4},
        {"floor edges, the ring the other way", {w[0], w[1], w[2], w[3]}, {floors[3], floors[2], floors[1], floors[0]},
         4},
        {"an empty entry", ring, {tops[0], tops[1], 0, tops[3]}, 2},
        // Declined: pairs the builder matches by the edges' ends, or not at all.
        {"the wall of a top edge left out", {w[3], w[2], w[1]}, tops, 4},
        {"the only common face is the previous pair's", ring, {tops[3], floors[3], corners[3]}, 3},
        {"a face in place of an edge", ring, {tops[0], tops[1], w[1], tops[3]}, 2},
        {"no edges and one face", {w[0]}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AQV_Lin_List fast, slow;
        std::size_t fastFailures = 0, slowFailures = 0;
        {
            FailureLog failures;
            MakeEdgeLoopCornerRecords(Ints(c.edges), Ints(c.walls), fast);
            fastFailures = failures.Messages().size();
        }
        {
            FailureLog failures;
            ProfileBuilder().FindFacesAtEdgeLoopCorners(Ints(c.edges), Ints(c.walls), slow);
            slowFailures = failures.Messages().size();
        }
        EXPECT_EQ(slow.num_entry(), c.records);
        EXPECT_EQ(Contents(fast), Contents(slow));
        // The kernel layer reports what the builder's passes report, and nothing of its own.
        EXPECT_EQ(fastFailures, slowFailures);
        ProfileBuilder::DeleteSectionRecords(fast);
        ProfileBuilder::DeleteSectionRecords(slow);
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, CornerRecords, ::testing::Bool());
