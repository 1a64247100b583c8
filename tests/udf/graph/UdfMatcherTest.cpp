// The attribute-driven matcher on hand-made graphs: node attributes at their levels and
// tolerances, relations held against placed partners only, arc attributes, and node marks.
#include <gtest/gtest.h>

#include "HandGraphs.h"
#include "udf/graph/UdfMatcher.h"
#include "udf/graph/UdfPrototypes.h"

namespace {

using namespace udfgraphtest;

class UdfMatcherOnHandGraphs : public ::testing::Test {
protected:
    void SetUp() override {
        InitUdfGraphVocabulary();
        // The pattern: a plane (anchor) with two neighbours, a plane facing the other way and a
        // cylinder, joined by a convex arc and a concave one.
        const QVVector z(0, 0, 1);
        p0 = AddNode(pattern, {0, z, {0, 0, 10}, 0, 4});
        p1 = AddNode(pattern, {0, -z, {0, 0, 0}, 0, 4});
        p2 = AddNode(pattern, {2, z, {0, 0, 0}, -1});
        AddArc(pattern, p0, p1, {0, kHalfPi});
        AddArc(pattern, p0, p2, {1, kHalfPi});
        pattern.EvaluateNodeAndArcAttributes();
        pattern.EvaluateRelations();
        // The host: an anchor plane; neighbours by id: a side plane, a cylinder on a convex arc, the
        // opposite plane, a cylinder on a concave arc; and a cone.
        h0 = AddNode(host, {0, z, {0, 0, 10}, 0, 4});
        side = AddNode(host, {0, {1, 0, 0}, {0, 0, 0}, 0, 4});
        wrongArc = AddNode(host, {2, z, {0, 0, 0}, -1});
        opposite = AddNode(host, {0, -z, {0, 0, 0}, 0, 4});
        cylinder = AddNode(host, {2, z, {0, 0, 0}, -1});
        AddArc(host, h0, side, {0, kHalfPi});
        AddArc(host, h0, wrongArc, {0, kHalfPi});
        AddArc(host, h0, opposite, {0, kHalfPi});
        AddArc(host, h0, cylinder, {1, kHalfPi});
    }
    void TearDown() override { TermUdfGraphVocabulary(); }

    // The images of p1 and p2, or -1 each when there is no match.
    std::pair<int, int> Match() {
        GTL::node_map<GTL::node> images;
        images[p0->GetKitNode()] = h0->GetKitNode();
        GTL::match_problem problem(&pattern, &host, pattern.all_nodes(), images, pattern.all_edges(),
                                   GTL::edge_map<GTL::edge>(), {}, {}, GTL::node_map<int>(0), GTL::edge_map<int>(0));
        UdfMatcher matcher(&problem);
        if (!matcher.run(pattern))
            return {-1, -1};
        return {problem.node_image[p1->GetKitNode()].id(), problem.node_image[p2->GetKitNode()].id()};
    }

    MarkedGraph pattern, host;
    udf_node *p0, *p1, *p2;
    udf_node *h0, *side, *wrongArc, *opposite, *cylinder;
};

TEST_F(UdfMatcherOnHandGraphs, AttributesAndRelationsChooseTheImages) {
    // The coaxial relation keeps p1 off the side plane; the arc's convexity keeps p2 off the
    // cylinder on a convex arc.
    EXPECT_EQ(Match(), std::make_pair(opposite->GetId(), cylinder->GetId()));
    // Relations off: the side plane, the first plane in id order, will do for p1.
    pattern.SetCategoryLevel(2, -1, -1);
    EXPECT_EQ(Match(), std::make_pair(side->GetId(), cylinder->GetId()));
    // Convexity at level 0 (any): the first cylinder will do for p2.
    pattern.SetCategoryLevel(5, 0, -1);
    EXPECT_EQ(Match(), std::make_pair(side->GetId(), wrongArc->GetId()));
    // The DTS numbers at level 2 (at least p1's): the side plane has dts1 4 as p1 has; raising
    // p1's stored number to 5 leaves no plane for it.
    for (const auto& a : p1->GetAttribs())
        if (a->kind_number() == 1 && a->is_in_category(4))
            dynamic_cast<udf_value_attrib<udf_node, int>&>(*a).set_value(5);
    pattern.SetCategoryLevel(4, 2, -1);
    EXPECT_EQ(Match(), std::make_pair(-1, -1));
    pattern.SetCategoryLevel(4, 3, -1);
    EXPECT_EQ(Match(), std::make_pair(side->GetId(), wrongArc->GetId()));
}

TEST_F(UdfMatcherOnHandGraphs, NoHostNodeFitsAndMarks) {
    // A surface type nothing in the host has.
    for (const auto& a : p2->GetAttribs())
        if (a->type_id() == 19)
            dynamic_cast<udf_value_attrib<udf_node, int>&>(*a).set_value(4);
    EXPECT_EQ(Match(), std::make_pair(-1, -1));
    // Back to a cylinder; a marked pattern node is never placed on a marked host node.
    for (const auto& a : p2->GetAttribs())
        if (a->type_id() == 19)
            dynamic_cast<udf_value_attrib<udf_node, int>&>(*a).set_value(2);
    host.SetNodeMark(cylinder->GetKitNode(), 1);
    EXPECT_EQ(Match().second, cylinder->GetId());
    pattern.SetNodeMark(p2->GetKitNode(), 1);
    EXPECT_EQ(Match(), std::make_pair(-1, -1));
    // Without a problem, the node test is the attributes alone.
    UdfMatcher bare;
    EXPECT_EQ(UdfMatcher::node_attributes_hold(*p1, *side), 1);
    EXPECT_EQ(UdfMatcher::node_attributes_hold(*p1, *cylinder), 0);
    EXPECT_EQ(bare.nodes_compatible(p1->GetKitNode(), side->GetKitNode(), nullptr), 0);
}

}  // namespace
