// The sheet records of feature-solid creation: the sheets a sheet touches, its edge records by
// edge, and the graph-edge attributes that tie an edge to the edges of a neighbouring sheet.
#include <gtest/gtest.h>

#include <vector>

#include "MIL/para/MDL/MILEntity.h"
#include "MIL/para/MDL/SharedAttribDefs.h"
#include "MIL/para/MDL/MilFixtures.h"
#include "ffeature/topology/SheetRecords.h"
#include "pk/api/pk.h"

namespace {

TEST(SheetRecords, TouchingSheetsAndEdgeRecords) {
    const miltest::Prism block = miltest::MakeBlockPrism();
    SheetRecord a(nullptr, 0), b(nullptr, 0), c(nullptr, 0);
    EXPECT_EQ(a.Touches(&b), 0);
    a.AddTouching(&b);
    EXPECT_EQ(a.Touches(&b), 1);
    EXPECT_EQ(a.Touches(&c), 0);
    EXPECT_EQ(b.Touches(&a), 0);
    EXPECT_EQ(IsNeighbourSheet(&a, &b), 1);

    const int e0 = block.bottomEdges[0], e1 = block.bottomEdges[1];
    auto* first = new SheetEdgeRecord(e0);
    auto* second = new SheetEdgeRecord(e1);
    auto* again = new SheetEdgeRecord(e0);
    a.AddEdge(first);
    a.AddEdge(second);
    a.AddEdge(again);
    EXPECT_EQ(first->sheet, &a);
    EXPECT_EQ(a.FindEdge(e0), first);
    EXPECT_EQ(a.FindEdge(e1), second);
    EXPECT_EQ(a.FindEdge(block.topEdges[0]), nullptr);
    EXPECT_EQ(FindEdgeRecord(&a, e1), second);
    // The edge of a solid lies between two of its faces.
    EXPECT_NE(first->firstFace, 0);
    EXPECT_NE(first->secondFace, 0);
}

class GraphEdges : public ::testing::Test {
protected:
    void SetUp() override {
        block = miltest::MakeBlockPrism();
        DefineGraphEdgeAttrib(MILEntity(block.body));
        definition = GetGraphEdgeAttribDef();
        ASSERT_NE(definition, nullptr);
    }
    void TearDown() override {
        RemoveGraphEdges(block.body);
        ReleaseGraphEdgeAttrib();
    }
    miltest::Prism block;
    MDLAttribDef* definition = nullptr;
    SheetRecord sheet{nullptr, 0}, left{nullptr, 0}, right{nullptr, 0};
};

TEST_F(GraphEdges, EdgeArrayGrowsByFourAndKeepsEachTagOnce) {
    auto* graph = new ATTRIB_GRAPHEDGE(block.bottomEdges[0], definition, &sheet, &left);
    EXPECT_EQ(graph->GetCapacity(), 0);
    EXPECT_EQ(graph->CountEdges(), 0);
    EXPECT_EQ(graph->GetEdge(0), 0);
    for (int tag : {11, 12, 13, 14}) graph->AddEdge(tag);
    EXPECT_EQ(graph->GetCapacity(), 4);
    graph->AddEdge(12);
    EXPECT_EQ(graph->CountEdges(), 4);
    graph->AddEdge(15);
    EXPECT_EQ(graph->GetCapacity(), 8);
    EXPECT_EQ(graph->CountEdges(), 5);
    const std::vector<int> expected = {11, 12, 13, 14, 15, 0, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(graph->GetEdge(i), expected[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(graph->GetEdge(-1), 0);
    EXPECT_EQ(graph->GetEdge(8), 0);

    // A split leaves a new, empty attribute on the other edge with the same sheets.
    graph->Split(block.bottomEdges[1]);
    EXPECT_EQ(graph->GetCapacity(), 0);
    EXPECT_EQ(graph->CountEdges(), 0);
    ATTRIB_GRAPHEDGE* split = FindGraphEdge(block.bottomEdges[1], &left);
    ASSERT_NE(split, nullptr);
    EXPECT_NE(split, graph);
    EXPECT_EQ(split->GetSheet(), &sheet);
    EXPECT_EQ(split->CountEdges(), 0);
}

TEST_F(GraphEdges, FoundByPartnerSheetAndTakenOffTheBody) {
    const int edge = block.bottomEdges[0];
    auto* toLeft = new ATTRIB_GRAPHEDGE(edge, definition, &sheet, &left);
    auto* toRight = new ATTRIB_GRAPHEDGE(edge, definition, &sheet, &right);
    EXPECT_EQ(FindGraphEdge(edge, &left), toLeft);
    EXPECT_EQ(FindGraphEdge(edge, &right), toRight);
    EXPECT_EQ(FindGraphEdge(edge, &sheet), nullptr);
    EXPECT_EQ(FindGraphEdge(987654321, &left), nullptr);
    EXPECT_EQ(FindGraphEdge(0, &left), nullptr);
    AQV_Lin_List partners;
    GetGraphEdgePartners(edge, partners);
    ASSERT_EQ(partners.num_entry(), 2);
    EXPECT_EQ(partners[0], &left);
    EXPECT_EQ(partners[1], &right);
    EXPECT_EQ(HasGraphEdge(edge), 1);
    EXPECT_EQ(HasGraphEdge(block.bottomEdges[1]), 0);

    RemoveGraphEdges(block.body);
    EXPECT_EQ(HasGraphEdge(edge), 0);
    EXPECT_EQ(FindGraphEdge(edge, &left), nullptr);
    int n = 0;
    PK_ATTRIB_t* attribs = nullptr;
    ASSERT_EQ(PK_ENTITY_ask_attribs(edge, definition->GetTag(), &n, &attribs), PK_ERROR_no_errors);
    PK_MEMORY_free(attribs);
    EXPECT_EQ(n, 0);
}

}  // namespace

namespace {

// The edge state follows the face states: an open edge settles with its one face, an edge between
// two faces once both agree, and a 0 on either side decides at once.
TEST(SheetRecords, EdgeStateFollowsTheFaceStates) {
    SheetEdgeRecord open(0), between(0);
    open.firstFace = 1;
    between.firstFace = 1;
    between.secondFace = 2;
    open.SetFirstState(1);
    EXPECT_EQ(open.state, 1);
    between.SetFirstState(1);
    EXPECT_EQ(between.state, 2);
    between.SetSecondState(1);
    EXPECT_EQ(between.state, 1);
    between.SetSecondState(0);
    EXPECT_EQ(between.state, 0);

    SheetEdgeRecord kept(0);
    kept.firstFace = 1;
    kept.secondFace = 2;
    kept.SetFirstState(0);
    EXPECT_EQ(kept.state, 0);
    // Setting the edge's own state to 0 leaves the face states of a two-sided edge as they were.
    SheetEdgeRecord two(0);
    two.firstFace = 1;
    two.secondFace = 2;
    two.SetState(0);
    EXPECT_EQ(two.state, 0);
    EXPECT_EQ(two.firstState, 2);
    EXPECT_EQ(two.secondState, 2);
    two.SetState(1);
    EXPECT_EQ(two.firstState, 1);
    EXPECT_EQ(two.secondState, 1);
}

}  // namespace
