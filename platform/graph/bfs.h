// Breadth-first search from a start node over the visible part of a graph: the nodes in the order
// the search reaches them and each one's level (its distance in edges from the start).
#pragma once

#include <vector>

#include "graph/algorithm.h"

namespace GTL {

class bfs : public algorithm {
public:
    void start_node(node n) { m_start = n; }
    node start_node() const { return m_start; }

    // GTL_ERROR when the start node is not a visible node of the graph.
    int check(graph& g) override;
    int run(graph& g) override;
    void reset() override;

    // The reached nodes, the start first; empty before a run.
    const std::vector<node>& order() const { return m_order; }
    // The level of a reached node; -1 for a node the search did not reach.
    int level(node n) const { return m_level[n]; }
    bool reached(node n) const { return m_level[n] >= 0; }

private:
    node m_start;
    std::vector<node> m_order;
    node_map<int> m_level{-1};
};

}  // namespace GTL
