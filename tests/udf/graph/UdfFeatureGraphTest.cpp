// The feature graph of a template on the blind pocket block (also as a B-surface copy): marks,
// pruning of arcs between base faces, attributes on feature nodes only, the visiting order from a
// feature or a base node, DTS refresh with only the template's own edges, and node data copied
// between graphs.
#include <gtest/gtest.h>

#include "MIL/para/MDL/QVFace.h"
#include "PipelineParts.h"
#include "udf/graph/UdfFeatureGraph.h"
#include "udf/graph/UdfPrototypes.h"
#include "udf/graph/UdfRecordOps.h"

namespace {

class UdfFeatureGraphOnPocket : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        InitUdfGraphVocabulary();
        part = pipelinetest::MakeBlindPocketBlock(GetParam());
        ASSERT_NE(part.body, 0);
        for (int w : part.pockets[0].walls) {
            const QVBox box = QVFace(w).GetBox();
            if (std::fabs(box.low().x() - 5) < 1e-6 && std::fabs(box.high().x() - 5) < 1e-6)
                wallX = w;
            if (std::fabs(box.low().y() - 5) < 1e-6 && std::fabs(box.high().y() - 5) < 1e-6)
                wallY = w;
        }
        ASSERT_TRUE(wallX && wallY);
    }
    void TearDown() override { TermUdfGraphVocabulary(); }

    static std::vector<udf_face_entry> Entries(const std::vector<int>& tags) {
        std::vector<udf_face_entry> entries;
        for (int t : tags)
            entries.emplace_back(QVFace(t));
        return entries;
    }
    std::vector<int> Ids(const std::vector<GTL::node>& nodes) {
        std::vector<int> ids;
        for (const GTL::node n : nodes)
            ids.push_back(n.id());
        return ids;
    }

    pipelinetest::BlindPocketPart part;
    int wallX = 0, wallY = 0;
};

TEST_P(UdfFeatureGraphOnPocket, PruningKeepsBaseArcsThatEndOnTheFeature) {
    // The floor as the feature; two walls and the top as its setting. The walls' shared corner ends
    // at the floor and stays unless every base arc goes; the rim arcs end away from it and go.
    for (const int prune : {0, 1}) {
        SCOPED_TRACE(prune);
        UdfFeatureGraph g(Entries({part.pockets[0].floor}), Entries({wallX, wallY, part.top}), prune, 0);
        EXPECT_EQ(g.number_of_nodes(), 4);
        EXPECT_EQ(g.number_of_edges(), prune ? 2 : 3);
        EXPECT_EQ(static_cast<int>(g.GetArcs().size()), g.number_of_edges());
        std::vector<GTL::node> feature, base;
        g.CollectFeatureNodes(feature);
        g.CollectBaseNodes(base);
        EXPECT_EQ(Ids(feature), (std::vector<int>{0}));
        EXPECT_EQ(Ids(base), (std::vector<int>{1, 2, 3}));
        // The feature node carries its attributes; base nodes none.
        EXPECT_EQ(g.GetNodes()[0]->GetAttribs().size(), 13u);
        for (const GTL::node n : base)
            EXPECT_TRUE(g.GetNode(n)->GetAttribs().empty());
        for (const udf_arc* arc : g.GetArcs())
            EXPECT_FALSE(arc->GetAttribs().empty());
    }
}

TEST_P(UdfFeatureGraphOnPocket, VisitingOrderAndDtsRefresh) {
    std::vector<int> feature = part.pockets[0].walls;
    feature.push_back(part.pockets[0].floor);
    UdfFeatureGraph g(Entries(feature), Entries({part.top}), 0, 0);
    ASSERT_EQ(g.number_of_nodes(), 6);
    // Walls to floor and to each other, and the top to the walls: 4 + 4 + 4.
    EXPECT_EQ(g.number_of_edges(), 12);
    const GTL::node floor = g.GetNodes()[4]->GetKitNode();
    const GTL::node top = g.GetNodes()[5]->GetKitNode();
    std::vector<GTL::node> order;
    // From the floor: the floor, its four walls, then the base node; the walls lie one level out.
    EXPECT_EQ(g.FeatureNodeOrder(floor, order), 1);
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order.front(), floor);
    EXPECT_EQ(order.back(), top);
    // From the top, a base node: everything, the floor two levels out.
    EXPECT_EQ(g.FeatureNodeOrder(top, order), 2);
    EXPECT_EQ(order.size(), 6u);
    EXPECT_EQ(g.number_of_edges(), 12);  // hidden edges are back

    // The walls' DTS numbers count only the template's edges: all of them are in it, so nothing
    // changes. A template of the floor alone counts none of its edges toward its neighbours.
    g.RefreshFeatureNodeDts(1);
    using IntAttrib = udf_value_attrib<udf_node, int>;
    for (const auto& a : g.GetNode(floor)->GetAttribs())
        EXPECT_EQ(dynamic_cast<const IntAttrib&>(*a).level(), 1) << a->name();
    UdfFeatureGraph alone(Entries({part.pockets[0].floor}), {}, 0, 0);
    udf_node* lone = alone.GetNodes()[0];
    EXPECT_EQ(lone->GetEntry().GetFaceDtsNumber(2), 4);
    alone.RefreshFeatureNodeDts(0);
    EXPECT_EQ(lone->GetEntry().GetFaceDtsNumber(2), 0);
    for (const auto& a : lone->GetAttribs()) {
        const auto& v = dynamic_cast<const IntAttrib&>(*a);
        if (a->kind_number() == 2 && a->is_in_category(4)) {
            EXPECT_EQ(v.value(), 0);
            EXPECT_EQ(v.level(), 2);
        }
        if (a->kind_number() == 13 && a->is_in_category(4)) {
            EXPECT_EQ(v.level(), 0);
        }
    }

    // Copying node data needs the same face: the floor of the big template takes the lone floor's.
    udf_node* big = g.GetNode(floor);
    CopyNodeData(lone, g.GetNode(top));  // another face: nothing
    EXPECT_EQ(g.GetNode(top)->GetAttribs().size(), 0u);
    CopyNodeData(lone, big);
    EXPECT_EQ(big->GetEntry().GetFaceDtsNumber(2), 0);
    ASSERT_EQ(big->GetAttribs().size(), lone->GetAttribs().size());
    EXPECT_EQ(big->GetAttribs()[0]->entity(), big);
    EXPECT_TRUE(big->GetRelations().empty() == lone->GetRelations().empty());
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, UdfFeatureGraphOnPocket, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurface" : "Analytic"; });

}  // namespace
