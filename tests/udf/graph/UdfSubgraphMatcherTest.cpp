// The subgraph matcher on graphs made by hand: the first match, the next ones in continuation mode
// (each placement of a symmetric pattern once), no match, a pattern larger than its host, taken and
// shareable host nodes, parallel edges, and the step bound that stops a hostile search.
#include <gtest/gtest.h>

#include <set>

#include "udf/graph/UdfSubgraphMatcher.h"

namespace {

using GTL::edge;
using GTL::graph;
using GTL::node;

// Structure only: every pair may correspond; counts the tests asked.
class StructureMatcher : public GTL::matcher {
public:
    using GTL::matcher::matcher;
    int nodes_compatible(node, node, GTL::match_problem*) override {
        ++tests;
        return 1;
    }
    int arcs_compatible(edge, edge, GTL::match_problem*) override {
        ++tests;
        return 1;
    }
    int tests = 0;
};

std::vector<node> Nodes(graph& g, int n) {
    std::vector<node> nodes;
    for (int i = 0; i < n; ++i)
        nodes.push_back(g.new_node());
    return nodes;
}

void Clique(graph& g, const std::vector<node>& nodes) {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        for (std::size_t j = i + 1; j < nodes.size(); ++j)
            g.new_edge(nodes[i], nodes[j]);
}

GTL::match_problem Problem(graph& pattern, graph& host, const std::vector<std::pair<node, node>>& anchors,
                           const std::vector<node>& taken = {}, const GTL::node_map<int>& shareable = GTL::node_map<int>(0)) {
    GTL::node_map<node> images;
    for (const auto& [p, h] : anchors)
        images[p] = h;
    return GTL::match_problem(&pattern, &host, pattern.all_nodes(), images, pattern.all_edges(), GTL::edge_map<edge>(),
                              taken, {}, shareable, GTL::edge_map<int>(0));
}

// The images of the open nodes, by host id.
std::vector<int> Images(const GTL::match_problem& p) {
    std::vector<int> ids;
    for (const node n : p.open_nodes)
        ids.push_back(p.node_image[n].id());
    return ids;
}

// Every match from the anchors, one run per match in continuation mode.
std::vector<std::vector<int>> AllMatches(graph& pattern, graph& host, const std::vector<std::pair<node, node>>& anchors) {
    std::vector<std::vector<int>> matches;
    GTL::node_map<node> previous;
    for (int round = 0; round < 100; ++round) {
        GTL::match_problem p = Problem(pattern, host, anchors);
        if (round > 0) {
            p.continue_previous = 1;
            p.previous_image = previous;
        }
        StructureMatcher m(&p);
        if (!m.run(pattern))
            break;
        matches.push_back(Images(p));
        previous = p.node_image;
    }
    return matches;
}

TEST(SubgraphMatcher, FirstMatchTakesTheSmallestIds) {
    // A triangle into two triangles joined at host node 0.
    graph pattern, host;
    const std::vector<node> p = Nodes(pattern, 3);
    Clique(pattern, p);
    const std::vector<node> h = Nodes(host, 5);
    Clique(host, {h[0], h[3], h[4]});
    Clique(host, {h[0], h[1], h[2]});
    GTL::match_problem problem = Problem(pattern, host, {{p[0], h[0]}});
    StructureMatcher m(&problem);
    ASSERT_EQ(m.run(pattern), 1);
    EXPECT_EQ(Images(problem), (std::vector<int>{1, 2}));
    for (const edge e : pattern.all_edges())
        EXPECT_EQ(problem.arc_matched[e], 1);
    // The three host edges of the image triangle, each once.
    std::set<int> arcs;
    for (const edge e : pattern.all_edges())
        arcs.insert(problem.arc_image[e].id());
    EXPECT_EQ(arcs, (std::set<int>{3, 4, 5}));
    EXPECT_EQ(problem.exhausted, 0);
}

TEST(SubgraphMatcher, ContinuationGivesEachPlacementOnce) {
    // A symmetric triangle anchored in K4: the two open nodes take each ordered pair of the other
    // three host nodes exactly once, in order.
    graph pattern, host;
    const std::vector<node> p = Nodes(pattern, 3);
    Clique(pattern, p);
    const std::vector<node> h = Nodes(host, 4);
    Clique(host, h);
    const auto matches = AllMatches(pattern, host, {{p[0], h[0]}});
    const std::vector<std::vector<int>> expected = {{1, 2}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 2}};
    EXPECT_EQ(matches, expected);

    // A path of three open nodes along a host cycle of six: two ways round.
    graph path, cycle;
    const std::vector<node> q = Nodes(path, 4);
    for (int i = 0; i < 3; ++i)
        path.new_edge(q[i], q[i + 1]);
    const std::vector<node> c = Nodes(cycle, 6);
    for (int i = 0; i < 6; ++i)
        cycle.new_edge(c[i], c[(i + 1) % 6]);
    EXPECT_EQ(AllMatches(path, cycle, {{q[0], c[0]}}), (std::vector<std::vector<int>>{{1, 2, 3}, {5, 4, 3}}));
}

TEST(SubgraphMatcher, NoMatchAndPatternsLargerThanTheHost) {
    struct Case {
        const char* name;
        int patternNodes;
        bool patternClique;
        int hostNodes;
        bool hostClique;
    };
    const Case cases[] = {
        {"triangle into a path", 3, true, 5, false},
        {"path of five into a path of three", 5, false, 3, false},
        {"K5 into K4", 5, true, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graph pattern, host;
        const std::vector<node> p = Nodes(pattern, c.patternNodes);
        const std::vector<node> h = Nodes(host, c.hostNodes);
        if (c.patternClique)
            Clique(pattern, p);
        else
            for (int i = 0; i + 1 < c.patternNodes; ++i)
                pattern.new_edge(p[i], p[i + 1]);
        if (c.hostClique)
            Clique(host, h);
        else
            for (int i = 0; i + 1 < c.hostNodes; ++i)
                host.new_edge(h[i], h[i + 1]);
        GTL::match_problem problem = Problem(pattern, host, {{p[0], h[0]}});
        StructureMatcher m(&problem);
        EXPECT_EQ(m.run(pattern), 0);
        EXPECT_EQ(problem.exhausted, 0);
        for (const node n : problem.open_nodes)
            EXPECT_EQ(problem.node_matched[n], 0);
        EXPECT_TRUE(problem.used_nodes.empty());
    }
}

TEST(SubgraphMatcher, AnchorsTakenNodesSharingAndParallelEdges) {
    graph pattern, host;
    const std::vector<node> p = Nodes(pattern, 2);
    pattern.new_edge(p[0], p[1]);
    const std::vector<node> h = Nodes(host, 3);
    host.new_edge(h[0], h[1]);
    host.new_edge(h[0], h[2]);

    // Nothing open: a success without a single test.
    {
        GTL::match_problem problem = Problem(pattern, host, {{p[0], h[0]}, {p[1], h[1]}});
        StructureMatcher m(&problem);
        EXPECT_EQ(m.run(pattern), 1);
        EXPECT_EQ(m.tests, 0);
    }
    // No anchor: no candidates.
    {
        GTL::match_problem problem = Problem(pattern, host, {});
        StructureMatcher m(&problem);
        EXPECT_EQ(m.run(pattern), 0);
    }
    // A taken node is no candidate; with sharing it is tried first, and undoing it removes it from
    // the taken list altogether.
    {
        GTL::match_problem problem = Problem(pattern, host, {{p[0], h[0]}}, {h[1]});
        StructureMatcher m(&problem);
        ASSERT_EQ(m.run(pattern), 1);
        EXPECT_EQ(problem.node_image[p[1]], h[2]);
    }
    {
        GTL::node_map<int> shareable(0);
        shareable[p[1]] = 1;
        GTL::match_problem problem = Problem(pattern, host, {{p[0], h[0]}}, {h[2]}, shareable);
        StructureMatcher m(&problem);
        ASSERT_EQ(m.run(pattern), 1);
        EXPECT_EQ(problem.node_image[p[1]], h[2]);
    }
    // Two pattern edges between one pair need two host edges.
    {
        graph twin;
        const std::vector<node> t = Nodes(twin, 2);
        twin.new_edge(t[0], t[1]);
        twin.new_edge(t[0], t[1]);
        GTL::match_problem problem = Problem(twin, host, {{t[0], h[0]}});
        StructureMatcher m(&problem);
        EXPECT_EQ(m.run(twin), 0);
        host.new_edge(h[0], h[2]);
        GTL::match_problem again = Problem(twin, host, {{t[0], h[0]}});
        StructureMatcher m2(&again);
        ASSERT_EQ(m2.run(twin), 1);
        EXPECT_EQ(again.node_image[t[1]], h[2]);
    }
}

TEST(SubgraphMatcher, HostileSearchStopsWithinItsBudgetAndSaysSo) {
    // Thirty alike nodes, all joined, against a host of fifty groups of twenty alike nodes: every
    // group offers 19! partial placements and none completes.
    graph pattern, host;
    const std::vector<node> p = Nodes(pattern, 30);
    Clique(pattern, p);
    const std::vector<node> h = Nodes(host, 1000);
    for (int g = 0; g < 50; ++g)
        Clique(host, std::vector<node>(h.begin() + 20 * g, h.begin() + 20 * (g + 1)));
    GTL::match_problem problem = Problem(pattern, host, {{p[0], h[0]}});
    problem.max_steps = 2000000;
    StructureMatcher m(&problem);
    EXPECT_EQ(m.run(pattern), 0);
    EXPECT_EQ(problem.exhausted, 1);
    // The bound is checked before each candidate, so the overrun is one candidate list's making.
    EXPECT_LT(problem.steps, problem.max_steps + 20 * 30 + 30);
    EXPECT_TRUE(problem.used_nodes.empty());

    // A pattern deeper than the search may go is refused at once rather than overflowing the stack.
    graph longPath, longHost;
    const std::vector<node> lp = Nodes(longPath, 5001);
    const std::vector<node> lh = Nodes(longHost, 5001);
    for (int i = 0; i < 5000; ++i) {
        longPath.new_edge(lp[i], lp[i + 1]);
        longHost.new_edge(lh[i], lh[i + 1]);
    }
    GTL::match_problem deep = Problem(longPath, longHost, {{lp[0], lh[0]}});
    deep.max_depth = 4999;
    StructureMatcher m3(&deep);
    EXPECT_EQ(m3.run(longPath), 0);
    EXPECT_EQ(deep.exhausted, 1);
    EXPECT_EQ(m3.tests, 0);
    GTL::match_problem within = Problem(longPath, longHost, {{lp[0], lh[0]}});
    StructureMatcher m4(&within);
    EXPECT_EQ(m4.run(longPath), 1);

    // The default bound holds too.
    GTL::match_problem fresh = Problem(pattern, host, {{p[0], h[0]}});
    StructureMatcher m2(&fresh);
    EXPECT_EQ(m2.run(pattern), 0);
    EXPECT_EQ(fresh.exhausted, 1);
}

}  // namespace
