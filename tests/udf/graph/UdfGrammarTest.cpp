// The graph grammar on hand-made graphs: numbering of symbols and rules, the rule's maps and node
// order, the saved-state stack, starting a match, applying a rule, verification with rematching
// after a backtracking rule, the step bound reaching the caller as a refusal, and the faceset
// grammar's choice of its clue node.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "HandGraphs.h"
#include "udf/graph/UdfFacesetGrammar.h"
#include "udf/graph/UdfGrammar.h"
#include "udf/graph/UdfPrototypes.h"

namespace {

using namespace udfgraphtest;

const QVVector kZ(0, 0, 1);

// A feature graph of alike planes: `feature` feature nodes joined as listed, then base nodes.
UdfFeatureGraph* MakeGraph(int feature, int base, const std::vector<std::pair<int, int>>& arcs) {
    auto* g = new UdfFeatureGraph;
    std::vector<udf_node*> nodes;
    for (int i = 0; i < feature + base; ++i) {
        nodes.push_back(AddNode(*g, {0, kZ, {0, 0, 0}, 0, 2}));
        g->SetNodeMark(nodes.back()->GetKitNode(), i < feature ? 1 : 0);
    }
    for (const auto& [a, b] : arcs)
        AddArc(*g, nodes[static_cast<std::size_t>(a)], nodes[static_cast<std::size_t>(b)], {});
    g->EvaluateFeatureGraph();
    return g;
}

GTL::node Node(const udf_graph& g, int index) {
    return g.GetNodes()[static_cast<std::size_t>(index)]->GetKitNode();
}

// A grammar whose acceptance the test chooses.
class TestGrammar : public UdfGrammar {
public:
    int IsAccepted() override {
        ++asked;
        return accept ? accept(CurrentInstance()) : 0;
    }
    std::function<int(const UdfSymbolInstance&)> accept;
    int asked = 0;
};

class UdfGrammarOnHandGraphs : public ::testing::Test {
protected:
    void SetUp() override {
        InitUdfGraphVocabulary();
        part = std::make_unique<UdfPart>(0, 0);
    }
    void TearDown() override {
        part.reset();
        TermUdfGraphVocabulary();
    }

    // A host: a hub with `leaves` alike neighbours.
    void MakeStarHost(int leaves) {
        UdfPartGraph& g = part->GetGraph();
        udf_node* hub = AddNode(g, {0, kZ, {0, 0, 0}, 0, 2});
        for (int i = 0; i < leaves; ++i)
            AddArc(g, hub, AddNode(g, {0, kZ, {0, 0, 0}, 0, 2}), {});
    }

    // Start: one feature node; target: a feature node with one feature neighbour. The rule maps
    // the start node on the first target node and leads to the target symbol.
    UdfRule* AddEdgeGrammar(UdfGrammar& grammar, int backtrack) {
        auto* start = new UdfSymbol(MakeGraph(1, 0, {}));
        auto* target = new UdfSymbol(MakeGraph(2, 0, {{0, 1}}));
        grammar.AddSymbol(start);
        grammar.AddSymbol(target);
        UdfRuleMaps maps(start, target, target);
        maps.start_target_node_map[Node(*start->GetGraph(), 0)] = Node(*target->GetGraph(), 0);
        for (const GTL::node n : target->GetGraph()->all_nodes())
            maps.next_target_node_map[n] = n;
        for (const GTL::edge e : target->GetGraph()->all_edges())
            maps.next_target_arc_map[e] = e;
        auto* rule = new UdfRule(maps, "edge");
        rule->SetBacktrack(backtrack);
        grammar.AddRule(rule);
        return rule;
    }

    // The part node id that the target's second node stands on in the current occurrence.
    static int SecondImage(const UdfGrammar& grammar) {
        const UdfSymbolInstance& i = grammar.CurrentInstance();
        return i.node_map[Node(*i.symbol->GetGraph(), 1)].id();
    }

    std::unique_ptr<UdfPart> part;
};

TEST_F(UdfGrammarOnHandGraphs, NumberingMapsAndNodeOrder) {
    UdfGrammar grammar;
    grammar.AddSymbol(nullptr);
    grammar.AddRule(nullptr);
    // Target: feature chain 0-1-2, feature node 3 apart, base node 4 on node 0.
    auto* start = new UdfSymbol(MakeGraph(1, 0, {}), "clue");
    auto* target = new UdfSymbol(MakeGraph(4, 1, {{0, 1}, {1, 2}, {4, 0}}));
    grammar.AddSymbol(start);
    grammar.AddSymbol(target);
    EXPECT_EQ(start->GetId(), 1);
    EXPECT_EQ(target->GetId(), 2);
    EXPECT_EQ(start->GetName(), "clue");

    const UdfRuleMaps none(start, target, nullptr);
    EXPECT_EQ(none.arc_match_map[target->GetGraph()->all_edges().front()], 0);
    UdfRuleMaps maps(start, target, target);
    for (const GTL::edge e : target->GetGraph()->all_edges()) {
        EXPECT_EQ(maps.arc_match_map[e], 1);
        EXPECT_EQ(maps.arc_rematch_map[e], 0);
    }
    for (const GTL::node n : target->GetGraph()->all_nodes())
        EXPECT_EQ(maps.node_match_map[n], 0);
    // From node 1: its feature neighbours nearest first, then the base node; node 3 is unreachable.
    maps.start_target_node_map[Node(*start->GetGraph(), 0)] = Node(*target->GetGraph(), 1);
    auto* rule = new UdfRule(maps, "grow");
    grammar.AddRule(rule);
    auto* unmapped = new UdfRule(UdfRuleMaps(start, target, target));
    grammar.AddRule(unmapped);
    EXPECT_EQ(rule->GetId(), 1);
    EXPECT_EQ(unmapped->GetId(), 2);
    std::vector<int> order;
    for (const GTL::node n : rule->GetNodeOrder())
        order.push_back(n.id());
    EXPECT_EQ(order, (std::vector<int>{1, 0, 2, 4}));
    EXPECT_TRUE(unmapped->GetNodeOrder().empty());
    EXPECT_EQ(rule->NodeMappedByRule(Node(*start->GetGraph(), 0)).id(), 1);
    EXPECT_EQ(grammar.GetSymbol(2), nullptr);
    EXPECT_EQ(grammar.GetRule(-1), nullptr);
}

TEST_F(UdfGrammarOnHandGraphs, SavedStatesReturnExactlyToTheSavedState) {
    MakeStarHost(3);
    TestGrammar grammar;
    UdfRule* rule = AddEdgeGrammar(grammar, 0);
    EXPECT_EQ(grammar.RestoreState(), 0);
    const GTL::node hub = Node(part->GetGraph(), 0);
    ASSERT_EQ(grammar.Begin(part.get(), hub), 1);
    EXPECT_EQ(grammar.CurrentInstance().part_nodes, std::vector<GTL::node>{hub});
    EXPECT_EQ(grammar.CurrentInstance().node_map[Node(*grammar.GetSymbol(0)->GetGraph(), 0)], hub);
    // An empty stack leaves the state as it was.
    EXPECT_EQ(grammar.RestoreState(), 0);
    EXPECT_EQ(grammar.CurrentInstance().symbol, grammar.GetSymbol(0));

    grammar.SaveState();
    ASSERT_EQ(grammar.ApplyRule(rule), 1);
    const UdfGrammarState applied = grammar.GetState();
    EXPECT_EQ(applied.current.symbol, grammar.GetSymbol(1));
    EXPECT_EQ(applied.previous.symbol, grammar.GetSymbol(0));
    // The rule claims the matched arc but no node: the occurrence keeps its base's nodes.
    EXPECT_EQ(applied.current.part_nodes, std::vector<GTL::node>{hub});
    EXPECT_EQ(applied.current.part_arcs.size(), 1u);
    EXPECT_EQ(SecondImage(grammar), 1);
    // A rule whose start symbol is not the current one does not apply and changes nothing.
    EXPECT_EQ(grammar.ApplyRule(rule), 0);
    EXPECT_EQ(grammar.GetState().last_match.node_map[Node(*grammar.GetSymbol(1)->GetGraph(), 1)].id(), 1);

    // A copy is independent of the state it was taken from.
    UdfGrammarState copy = applied;
    copy.current.part_nodes.push_back(Node(part->GetGraph(), 2));
    copy.current.node_map[Node(*grammar.GetSymbol(1)->GetGraph(), 1)] = Node(part->GetGraph(), 3);
    EXPECT_EQ(applied.current.part_nodes.size(), 1u);
    EXPECT_EQ(applied.current.node_map[Node(*grammar.GetSymbol(1)->GetGraph(), 1)].id(), 1);

    // Back to the state saved before the rule: the start occurrence, exactly.
    ASSERT_EQ(grammar.RestoreState(), 1);
    const UdfGrammarState& back = grammar.GetState();
    EXPECT_EQ(back.current.symbol, grammar.GetSymbol(0));
    EXPECT_EQ(back.previous.symbol, grammar.GetSymbol(0));
    EXPECT_EQ(back.current.part_nodes, std::vector<GTL::node>{hub});
    EXPECT_TRUE(back.current.part_arcs.empty());
    EXPECT_EQ(back.last_match.symbol, nullptr);
    EXPECT_EQ(back.rematching, 0);
    EXPECT_EQ(grammar.GetSavedStateCount(), 0);
    // And the rule applies again from there, to the same match.
    ASSERT_EQ(grammar.ApplyRule(rule), 1);
    EXPECT_EQ(SecondImage(grammar), 1);

    // The generic text: both symbols with their graphs, the rule with its symbols and maps.
    std::ostringstream text;
    grammar.Write(text);
    const std::string t = text.str();
    EXPECT_EQ(t.rfind("<marker_list>\n</marker_list>\n<feature_grammar_symbols>\n<symbol id=\"0\">\n", 0), 0u);
    for (const char* part : {"<symbol id=\"1\">\n", "<rule id=\"0\">\n<name>edge</name>\n<start_symbol>1</start_symbol>\n"
                             "<target_symbol>2</target_symbol>\n<next_symbol>2</next_symbol>\n",
                             "<arc_match_map>\n<map>\n<from>0</from>\n<to>1</to>\n</map>\n</arc_match_map>\n",
                             "<backtrack>0</backtrack>\n</rule>\n</feature_grammar_rules>\n"})
        EXPECT_NE(t.find(part), std::string::npos) << part;
}

TEST_F(UdfGrammarOnHandGraphs, VerifyRematchesAfterABacktrackingRule) {
    MakeStarHost(3);
    const GTL::node hub = Node(part->GetGraph(), 0);
    struct Case {
        int backtrack;
        int acceptedLeaf;  // the part node id that acceptance wants for the second node; 0 none
        int verified;
        int image;
    };
    const Case cases[] = {
        {1, 3, 1, 3},  // tries leaves 1, 2, 3 in turn
        {1, 2, 1, 2},
        {1, 0, 0, -1}, // no leaf is accepted: the saved states run out
        {0, 3, 0, -1}, // nothing saved: the first rejection is final
        {0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.backtrack << " " << c.acceptedLeaf);
        TestGrammar grammar;
        AddEdgeGrammar(grammar, c.backtrack);
        grammar.accept = [&](const UdfSymbolInstance& i) {
            return i.symbol == grammar.GetSymbol(1) && SecondImage(grammar) == c.acceptedLeaf ? 1 : 0;
        };
        ASSERT_EQ(grammar.Begin(part.get(), hub), 1);
        EXPECT_EQ(grammar.Verify(), c.verified);
        EXPECT_EQ(grammar.WasExhausted(), 0);
        if (c.verified) {
            EXPECT_EQ(SecondImage(grammar), c.image);
        }
    }
    // The base grammar accepts nothing.
    UdfGrammar plain;
    AddEdgeGrammar(plain, 1);
    ASSERT_EQ(plain.Begin(part.get(), hub), 1);
    EXPECT_EQ(plain.Verify(), 0);
    // On a node without neighbours the rule cannot apply; the start occurrence is judged as it is.
    udf_node* alone = AddNode(part->GetGraph(), {0, kZ, {0, 0, 0}, 0, 2});
    TestGrammar grammar;
    AddEdgeGrammar(grammar, 0);
    grammar.accept = [](const UdfSymbolInstance&) { return 1; };
    ASSERT_EQ(grammar.Begin(part.get(), alone->GetKitNode()), 1);
    EXPECT_EQ(grammar.Verify(), 1);  // accepted where it stands: no rule applied
    EXPECT_EQ(grammar.CurrentInstance().symbol, grammar.GetSymbol(0));
}

TEST_F(UdfGrammarOnHandGraphs, StartMatchChecksMarksAndAttributes) {
    MakeStarHost(2);
    UdfPartGraph& host = part->GetGraph();
    // A cylinder the start's plane attributes do not hold on.
    udf_node* cylinder = AddNode(host, {2, kZ, {0, 0, 0}, -1});
    TestGrammar grammar;
    EXPECT_EQ(grammar.Begin(part.get(), Node(host, 0)), 0);  // no symbol yet
    AddEdgeGrammar(grammar, 0);
    EXPECT_EQ(grammar.Begin(part.get(), cylinder->GetKitNode()), 0);
    EXPECT_EQ(grammar.Begin(nullptr, Node(host, 0)), 0);
    host.SetNodeMark(Node(host, 0), 1);
    EXPECT_EQ(grammar.Begin(part.get(), Node(host, 0)), 0);
    // A base node as the start symbol's first node may stand on a taken part node.
    TestGrammar onBase;
    onBase.AddSymbol(new UdfSymbol(MakeGraph(0, 1, {})));
    EXPECT_EQ(onBase.Begin(part.get(), Node(host, 0)), 1);
}

TEST_F(UdfGrammarOnHandGraphs, StepBoundReachesTheCallerAsARefusal) {
    // The target: a clique of 9 alike feature nodes; the host a clique of 8. No embedding exists,
    // and proving it takes thousands of steps.
    UdfPartGraph& host = part->GetGraph();
    std::vector<udf_node*> h;
    for (int i = 0; i < 8; ++i)
        h.push_back(AddNode(host, {0, kZ, {0, 0, 0}, 0, 2}));
    for (int i = 0; i < 8; ++i)
        for (int j = i + 1; j < 8; ++j)
            AddArc(host, h[static_cast<std::size_t>(i)], h[static_cast<std::size_t>(j)], {});
    std::vector<std::pair<int, int>> clique;
    for (int i = 0; i < 9; ++i)
        for (int j = i + 1; j < 9; ++j)
            clique.emplace_back(i, j);
    for (const long long bound : {200LL, 100000000LL}) {
        SCOPED_TRACE(bound);
        TestGrammar grammar;
        grammar.accept = [&](const UdfSymbolInstance& i) { return i.symbol == grammar.GetSymbol(1) ? 1 : 0; };
        auto* start = new UdfSymbol(MakeGraph(1, 0, {}));
        auto* target = new UdfSymbol(MakeGraph(9, 0, clique));
        grammar.AddSymbol(start);
        grammar.AddSymbol(target);
        UdfRuleMaps maps(start, target, target);
        maps.start_target_node_map[Node(*start->GetGraph(), 0)] = Node(*target->GetGraph(), 0);
        auto* rule = new UdfRule(maps);
        rule->SetBacktrack(1);
        grammar.AddRule(rule);
        grammar.SetMaxMatchSteps(bound);
        ASSERT_EQ(grammar.Begin(part.get(), h[0]->GetKitNode()), 1);
        EXPECT_EQ(grammar.Verify(), 0);
        // The small bound is a refusal; the large one a proof that there is no match.
        EXPECT_EQ(grammar.WasExhausted(), bound < 1000 ? 1 : 0);
        EXPECT_EQ(grammar.asked, bound < 1000 ? 0 : 1);
    }
}

}  // namespace

namespace {

using namespace udfgraphtest;

// The clue among two feature nodes: each criterion decides only when the ones before it tie.
TEST(UdfFacesetClueNode, FirstDifferingCriterionDecides) {
    struct Values {
        int dts[14];
        int surfaceType;
        double length;
    };
    struct Case {
        const char* what;
        Values first, second;
        int secondNeighbours;  // extra arcs at the second node
        int expected;          // index of the clue
    };
    const Values plain{{0, 4, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, 0, 40};
    auto with = [&](int k, int v) {
        Values x = plain;
        x.dts[k - 1] = v;
        return x;
    };
    Values longer = plain;
    longer.length = 40 + 1e-3;
    Values barely = plain;
    barely.length = 40 + 1e-8;
    Values cylinder = plain;
    cylinder.surfaceType = 2;
    const Case cases[] = {
        {"all tie: the first listed", plain, plain, 0, 0},
        {"more loops", plain, with(8, 1), 0, 1},
        {"more tangent runs", with(8, 1), with(13, 1), 0, 0},
        {"tangent runs", plain, with(13, 1), 0, 1},
        {"more convexity counts", plain, with(1, 1), 0, 1},
        {"higher degree", plain, plain, 1, 1},
        {"fewer convexity changes", with(11, 2), plain, 0, 1},
        {"fewer changes first", plain, with(11, 2), 0, 0},
        {"surface type", plain, cylinder, 0, 1},
        {"longer outer loop", plain, longer, 0, 1},
        {"lengths within the tolerance tie", plain, barely, 0, 0},
    };
    InitUdfGraphVocabulary();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UdfFeatureGraph g;
        std::vector<udf_node*> nodes;
        for (const Values* v : {&c.first, &c.second}) {
            udf_node* n = AddNode(g, {v->surfaceType, kZ, {0, 0, 0}, 0, 0});
            udf_face_values* values = n->GetEntry().GetValues();
            for (int k = 0; k < 14; ++k)
                values->dts[k] = v->dts[k];
            values->outerLoopLength = v->length;
            g.SetNodeMark(n->GetKitNode(), 1);
            nodes.push_back(n);
        }
        AddArc(g, nodes[0], nodes[1], {});
        for (int i = 0; i < c.secondNeighbours; ++i) {
            udf_node* base = AddNode(g, {});
            base->GetEntry().GetValues()->outerLoopLength = 1;
            AddArc(g, nodes[1], base, {});
        }
        EXPECT_EQ(UdfFacesetGrammar::ChooseClueNode(&g, 0), nodes[static_cast<std::size_t>(c.expected)]->GetKitNode());
    }
    UdfFeatureGraph empty;
    EXPECT_TRUE(UdfFacesetGrammar::ChooseClueNode(&empty, 0).is_null());
    EXPECT_TRUE(UdfFacesetGrammar::ChooseClueNode(nullptr, 0).is_null());
    TermUdfGraphVocabulary();
}

}  // namespace
