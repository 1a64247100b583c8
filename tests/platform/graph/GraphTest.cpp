// The graph kit: ids in creation order that survive deletion, incidence order, opposite ends,
// maps that grow on access, hiding and restoring, and breadth-first levels.
#include <gtest/gtest.h>

#include "graph/bfs.h"
#include "graph/graph.h"

namespace {

using GTL::edge;
using GTL::graph;
using GTL::node;

// Compares plain numbers instead of handles, so a check covers the order of a list as well as its
// members, and a failure prints ids.
std::vector<int> Ids(const std::vector<node>& nodes) {
    std::vector<int> ids;
    for (const node n : nodes)
        ids.push_back(n.id());
    return ids;
}

std::vector<int> Ids(const std::vector<edge>& edges) {
    std::vector<int> ids;
    for (const edge e : edges)
        ids.push_back(e.id());
    return ids;
}

TEST(GraphKit, IdsIncidenceAndEnds) {
    graph g;
    const node a = g.new_node(), b = g.new_node(), c = g.new_node();
    EXPECT_EQ(Ids(std::vector<node>{a, b, c}), (std::vector<int>{0, 1, 2}));
    // ab2 runs against ab between the same two nodes, so every one of the three edges touches b
    // while a has two of them.
    const edge ab = g.new_edge(a, b), bc = g.new_edge(b, c), ab2 = g.new_edge(b, a);
    EXPECT_EQ(Ids(g.adj_edges(b)), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(g.degree(a), 2);
    EXPECT_EQ(g.opposite(a, ab2), b);
    EXPECT_EQ(g.opposite(b, ab2), a);
    // c is at neither end of ab, and the answer is a null node, not an error.
    EXPECT_TRUE(g.opposite(c, ab).is_null());
    EXPECT_EQ(g.source(bc), b);
    EXPECT_EQ(g.target(bc), c);
    // Neighbours are listed once for each edge: ab and ab2 both lead to b, which therefore appears
    // twice.
    EXPECT_EQ(Ids(g.adj_nodes(a)), (std::vector<int>{1, 1}));
    EXPECT_TRUE(g.new_edge(a, node()).is_null());
    EXPECT_EQ(node().id(), -1);
    EXPECT_EQ(edge().id(), -1);

    // Deleting keeps the other ids; new ones continue after the greatest given.
    g.del_node(b);
    EXPECT_EQ(g.number_of_nodes(), 2);
    // All three edges had an end at b, so none outlives it, and the old handle ab has no source
    // any more.
    EXPECT_EQ(g.number_of_edges(), 0);
    EXPECT_EQ(g.degree(a), 0);
    EXPECT_TRUE(g.source(ab).is_null());
    const node d = g.new_node();
    EXPECT_EQ(d.id(), 3);
    // Edge ids go on as node ids do: 0 to 2 were given and are gone, yet the next is 3.
    EXPECT_EQ(g.new_edge(a, d).id(), 3);
    EXPECT_EQ(Ids(g.all_nodes()), (std::vector<int>{0, 2, 3}));
    g.del_node(b);  // twice is harmless
    g.del_edge(ab);
    EXPECT_EQ(g.number_of_edges(), 1);
}

TEST(GraphKit, MapsGrowOnAccess) {
    GTL::node_map<int> marks(7);
    graph g;
    node n;
    for (int i = 0; i < 5; ++i)
        n = g.new_node();
    // The map follows access and not the graph: five nodes exist, but there is one entry until a
    // node is looked up.
    EXPECT_EQ(marks.size(), 1u);
    // n is the last node made, with id 4, so this write grows the map to the five entries 0 to 4.
    // Those passed over take the initial 7.
    marks[n] = 3;
    EXPECT_EQ(marks.size(), 5u);
    EXPECT_EQ(marks[g.all_nodes()[1]], 7);
    // The const reference selects the subscript that cannot grow the map, which gives the initial
    // value for a null node.
    const GTL::node_map<int>& view = marks;
    EXPECT_EQ(view[node()], 7);
    marks[node()] = 9;  // the null node has no entry
    EXPECT_EQ(view[node()], 7);
    GTL::edge_map<edge> images;
    EXPECT_TRUE(images[g.new_edge(n, n)].is_null());
}

TEST(GraphKit, HideAndRestoreGiveBackTheGraph) {
    graph g;
    const node a = g.new_node(), b = g.new_node(), c = g.new_node();
    g.new_edge(a, b);
    const edge bc = g.new_edge(b, c);
    g.new_edge(a, c);
    g.new_edge(b, c);
    // Edge 0 between a and b stays visible. The returned list has to be kept, because it is what
    // the edges are restored from below.
    const std::vector<edge> hidden = g.hide_node(c);
    EXPECT_EQ(Ids(hidden), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(g.number_of_nodes(), 2);
    EXPECT_EQ(g.number_of_edges(), 1);
    EXPECT_EQ(Ids(g.adj_edges(b)), (std::vector<int>{0}));
    EXPECT_EQ(g.degree(c), 0);
    EXPECT_TRUE(g.new_edge(a, c).is_null());
    g.restore_edge(bc);  // its end is still hidden
    EXPECT_TRUE(g.is_hidden(bc));
    // The node comes back before its edges, since an edge with a hidden end stays hidden.
    g.restore_node(c);
    // Restoring runs in reverse, 3, 2, 1, and the incidence lists come out in their former order.
    for (auto it = hidden.rbegin(); it != hidden.rend(); ++it)
        g.restore_edge(*it);
    EXPECT_EQ(Ids(g.adj_edges(b)), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(Ids(g.adj_edges(c)), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(g.number_of_edges(), 4);
    // A hidden node's edges go with it when it is deleted.
    g.hide_node(c);
    g.del_node(c);
    // Deletion is final even for a hidden node: the counts below stay at one edge and two nodes.
    g.restore_node(c);
    EXPECT_EQ(g.number_of_edges(), 1);
    EXPECT_EQ(g.number_of_nodes(), 2);
}

TEST(GraphKit, BreadthFirstLevels) {
    // A path 0-1-2-3 with a chord 0-2 and a node 4 apart.
    graph g;
    std::vector<node> n;
    for (int i = 0; i < 5; ++i)
        n.push_back(g.new_node());
    g.new_edge(n[0], n[1]);
    g.new_edge(n[1], n[2]);
    g.new_edge(n[2], n[3]);
    g.new_edge(n[0], n[2]);
    GTL::bfs search;
    search.start_node(n[0]);
    ASSERT_EQ(search.run(g), GTL::algorithm::GTL_OK);
    EXPECT_EQ(Ids(search.order()), (std::vector<int>{0, 1, 2, 3}));
    // The chord puts node 2 one step from the start instead of two, and so node 3 at level 2.
    EXPECT_EQ(search.level(n[2]), 1);
    EXPECT_EQ(search.level(n[3]), 2);
    EXPECT_FALSE(search.reached(n[4]));
    // With node 2 hidden, nothing leads to node 3. The same search object is run again and must
    // drop its earlier result.
    g.hide_node(n[2]);
    ASSERT_EQ(search.run(g), GTL::algorithm::GTL_OK);
    EXPECT_EQ(Ids(search.order()), (std::vector<int>{0, 1}));
    // A hidden start node makes the run fail, and the order of the previous run is cleared as
    // well.
    search.start_node(n[2]);
    EXPECT_EQ(search.run(g), GTL::algorithm::GTL_ERROR);
    EXPECT_TRUE(search.order().empty());
}

}  // namespace
