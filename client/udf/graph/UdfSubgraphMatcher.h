// The subgraph matcher: places a pattern graph into a host graph by depth-first backtracking. Every
// open pattern node gets a host node that is not yet taken (unless the pattern node may share), and
// every pattern edge from a newly placed node to an already placed one gets a host edge between
// their images that is not yet taken (unless the edge may share). Which pairs may correspond is left
// to two tests that a subclass supplies.
//
// Candidates for a pattern node are the common neighbours of the images of its placed neighbours,
// generated from the image with the fewest edges: a pattern node is only placed next to a placed
// one, so at least one pattern node must be pre-assigned (or restored from a previous match).
//
// The search stops at the first complete embedding; the next one is found by a new run in
// continuation mode after the caller has copied the images into `previous_image`; it moves the
// last node first, then the one before it (the nodes after a moved node are placed afresh), so that
// successive runs give every embedding once, in order. The images of pre-assigned nodes count as
// taken, so that an embedding never puts two pattern nodes on one host node (unless they share). A run counts its
// work in steps (a candidate tried, an adjacency scanned while candidates are made or edges paired)
// and gives up once `max_steps` are spent: it then answers 0 with `exhausted` set, so that a pattern
// of many alike nodes against a large host cannot search without end.
#pragma once

#include <list>
#include <vector>

#include "graph/algorithm.h"
#include "graph/graph.h"

namespace GTL {

struct match_problem {
    match_problem() = default;
    // All containers are copied. The pattern nodes with an image become matched; the others are
    // the open nodes, placed in the order of the list.
    match_problem(graph* pattern, graph* host, const std::vector<node>& patternNodes,
                  const node_map<node>& nodeImages, const std::vector<edge>& patternEdges,
                  const edge_map<edge>& arcImages, const std::vector<node>& takenNodes,
                  const std::vector<edge>& takenEdges, const node_map<int>& shareableNodes,
                  const edge_map<int>& shareableArcs);

    graph* pattern = nullptr;
    graph* host = nullptr;
    node_map<node> node_image;
    edge_map<edge> arc_image;
    node_map<int> node_matched{0};
    edge_map<int> arc_matched{0};
    std::vector<node> open_nodes;
    std::vector<edge> open_arcs;
    std::vector<node> used_nodes;
    std::vector<edge> used_arcs;
    node_map<int> shareable_nodes{0};
    edge_map<int> shareable_arcs{0};
    int sort_candidates = 1;
    int continue_previous = 0;
    node_map<node> previous_image;

    // The bound on the steps of one run, the steps spent and whether the bound stopped it. The search
    // goes one level deeper per open node, so a pattern of more than `max_depth` open nodes is not
    // searched at all and stops at once with `exhausted` set.
    long long max_steps = 10000000;
    std::size_t max_depth = 10000;
    long long steps = 0;
    int exhausted = 0;
};

class matcher : public algorithm {
public:
    matcher() = default;
    explicit matcher(match_problem* problem) : m_problem(problem) {}
    ~matcher() override = default;

    // The graph argument is not read: the problem names both graphs. 1 when every open node was
    // placed; the images stay in the problem.
    int run(graph& g) override;
    int check(graph&) override { return 1; }
    void reset() override { m_problem = nullptr; }

    virtual int arcs_compatible(edge patternEdge, edge hostEdge, match_problem* problem) = 0;
    virtual int nodes_compatible(node patternNode, node hostNode, match_problem* problem) = 0;
    virtual void on_begin(graph&) {}
    virtual void on_end(int) {}
    virtual void on_candidates(node, const std::vector<node>&) {}
    virtual int skip_candidate(node, node) { return 0; }
    virtual void on_matched(node, node) {}
    virtual void on_unmatched(node) {}

    match_problem* problem() const { return m_problem; }
    void set_problem(match_problem* problem) { m_problem = problem; }

    // The first edge between two host nodes (the null edge when none) and all of them, found by
    // scanning the smaller adjacency.
    static edge edge_between(const graph& g, node a, node b);
    static std::vector<edge> edges_between(const graph& g, node a, node b);

private:
    int place(std::size_t position);
    int place_again(std::size_t position);
    std::vector<node> candidates(node u);
    bool pair_arcs(node u, node v, std::vector<edge>& pattern, std::vector<edge>& host);
    bool used(node n) const { return m_usedNodeCount[n] > 0; }
    bool used(edge e) const { return m_usedEdgeCount[e] > 0; }
    void remove_used(node n);
    void remove_used(edge e);

    match_problem* m_problem = nullptr;
    node_map<int> m_usedNodeCount{0};
    edge_map<int> m_usedEdgeCount{0};
    node_map<int> m_restored{0};  // restored from the previous match and not yet placed again
};

}  // namespace GTL
