/*
 * Backtracking search that gives each open pattern node a host node and each pattern arc between
 * placed nodes a host arc. run prepares the counts of taken nodes and arcs, place handles one open
 * node and recurses to the next, candidates proposes host nodes and pair_arcs finds the arcs for
 * each. The state lives in the match_problem, where the images of a successful run stay as its
 * result. A run can also continue from a previous match, moving the last node first and then
 * earlier ones.
 */
#include "udf/graph/UdfSubgraphMatcher.h"

#include <algorithm>

namespace GTL {

// Pattern nodes and arcs that come with an image are fixed, the others are open. The order of
// patternNodes is the order of placing, and each open node needs a neighbour placed before it: on
// a path A-B-C with A fixed, the order B, C works while C, B finds no candidate for C. Without
// both graphs everything stays empty and run answers 0.
match_problem::match_problem(graph* patternGraph, graph* hostGraph, const std::vector<node>& patternNodes,
                             const node_map<node>& nodeImages, const std::vector<edge>& patternEdges,
                             const edge_map<edge>& arcImages, const std::vector<node>& takenNodes,
                             const std::vector<edge>& takenEdges, const node_map<int>& shareableNodes,
                             const edge_map<int>& shareableArcs)
    : pattern(patternGraph), host(hostGraph), node_image(nodeImages), arc_image(arcImages),
      shareable_nodes(shareableNodes), shareable_arcs(shareableArcs) {
    if (!pattern || !host)
        return;
    for (const node n : pattern->all_nodes())
        node_matched[n] = 0;
    for (const edge e : pattern->all_edges())
        arc_matched[e] = 0;
    used_nodes = takenNodes;
    used_arcs = takenEdges;
    for (const node n : patternNodes) {
        if (!node_image[n].is_null())
            node_matched[n] = 1;
        else
            open_nodes.push_back(n);
    }
    for (const edge e : patternEdges) {
        if (!arc_image[e].is_null())
            arc_matched[e] = 1;
        else
            open_arcs.push_back(e);
    }
}

// Scans the node with the smaller degree. Of several parallel edges the first met is returned, and
// a null edge when there is none.
edge matcher::edge_between(const graph& g, node a, node b) {
    const bool scanA = g.degree(a) < g.degree(b);
    const node from = scanA ? a : b;
    const node to = scanA ? b : a;
    for (const edge e : g.adj_edges(from))
        if (g.opposite(from, e) == to)
            return e;
    return edge();
}

std::vector<edge> matcher::edges_between(const graph& g, node a, node b) {
    const bool scanA = g.degree(a) < g.degree(b);
    const node from = scanA ? a : b;
    const node to = scanA ? b : a;
    std::vector<edge> edges;
    for (const edge e : g.adj_edges(from))
        if (g.opposite(from, e) == to)
            edges.push_back(e);
    return edges;
}

void matcher::remove_used(node n) {
    auto& list = m_problem->used_nodes;
    list.erase(std::remove(list.begin(), list.end(), n), list.end());
    m_usedNodeCount[n] = 0;
}

void matcher::remove_used(edge e) {
    auto& list = m_problem->used_arcs;
    list.erase(std::remove(list.begin(), list.end(), e), list.end());
    m_usedEdgeCount[e] = 0;
}

int matcher::run(graph& g) {
    if (!m_problem || !m_problem->pattern || !m_problem->host)
        return 0;
    match_problem& p = *m_problem;
    p.steps = 0;
    p.exhausted = 0;
    m_usedNodeCount.clear();
    m_usedEdgeCount.clear();
    m_restored.clear();
    for (const node n : p.used_nodes)
        ++m_usedNodeCount[n];
    // The images of the pre-assigned nodes are taken too: no open node may land on them.
    std::vector<int> open(static_cast<std::size_t>(p.pattern->number_of_node_ids()), 0);
    for (const node n : p.open_nodes)
        if (n.id() >= 0 && n.id() < static_cast<int>(open.size()))
            open[static_cast<std::size_t>(n.id())] = 1;
    // Open nodes are left out because their flags may still be set from an earlier run.
    for (const node n : p.pattern->all_nodes())
        if (!open[static_cast<std::size_t>(n.id())] && p.node_matched[n] == 1)
            ++m_usedNodeCount[p.node_image[n]];
    for (const edge e : p.used_arcs)
        ++m_usedEdgeCount[e];

    on_begin(g);
    int found = 0;
    // Too many open nodes count as giving up, which exhausted tells apart from a search that found
    // nothing.
    if (p.open_nodes.size() > p.max_depth) {
        p.exhausted = 1;
    } else if (p.open_nodes.empty()) {
        found = 1;
    } else if (p.continue_previous == 0) {
        found = place(0);
    } else {
        // The restored images count as taken while their nodes keep them, so that a node placed
        // afresh never lands on a host node that another pattern node still holds.
        for (const node m : p.open_nodes) {
            p.node_matched[m] = 1;
            p.node_image[m] = p.previous_image[m];
            ++m_usedNodeCount[p.node_image[m]];
            m_restored[m] = 1;
        }
        // With previous images 4, 7, 9 the first two stay and the last node looks for an id above
        // 9. If that fails, place_again keeps 4 and looks above 7 for the second, then above 4 for
        // the first, placing the later nodes afresh each time.
        const std::size_t last = p.open_nodes.size() - 1;
        p.node_matched[p.open_nodes[last]] = 0;
        found = place(last);
        if (!found && last > 0)
            found = place_again(last - 1);
    }
    on_end(found);
    return found;
}

int matcher::place_again(std::size_t position) {
    // The nodes after the position are placed afresh: none keeps a restored image that would narrow
    // the candidates of the node moved now.
    match_problem& p = *m_problem;
    for (std::size_t i = position + 1; i < p.open_nodes.size(); ++i) {
        const node m = p.open_nodes[i];
        if (m_restored[m] == 1) {
            m_restored[m] = 0;
            // The count taken for the restored image in run is given back, so that the host node
            // is not held by a node that no longer stands on it.
            if (m_usedNodeCount[p.node_image[m]] > 0)
                --m_usedNodeCount[p.node_image[m]];
        }
        p.node_matched[m] = 0;
    }
    if (place(position))
        return 1;
    // Giving up ends the walk back at once; otherwise it goes on to the first open node.
    if (m_problem->exhausted || m_problem->continue_previous == 0 || position == 0)
        return 0;
    return place_again(position - 1);
}

// Answers 1 once every position is filled, leaving all images set; on 0 its own placements have
// been undone.
int matcher::place(std::size_t position) {
    match_problem& p = *m_problem;
    if (position >= p.open_nodes.size())
        return 1;
    const node u = p.open_nodes[position];
    // A node restored from the previous match gives up its image for its own placement.
    if (m_restored[u] == 1) {
        m_restored[u] = 0;
        if (m_usedNodeCount[p.node_image[u]] > 0)
            --m_usedNodeCount[p.node_image[u]];
    }
    const std::vector<node> k = candidates(u);
    on_candidates(u, k);
    for (const node v : k) {
        // The limit is tested only here, while candidates and pair_arcs also add steps, so the
        // count can end above max_steps.
        if (p.steps >= p.max_steps) {
            p.exhausted = 1;
            return 0;
        }
        ++p.steps;
        if (skip_candidate(u, v) || !nodes_compatible(u, v, &p))
            continue;
        // The arcs are chosen before anything is recorded, so a candidate that fails here needs no
        // undoing.
        std::vector<edge> patternEdges, hostEdges;
        if (!pair_arcs(u, v, patternEdges, hostEdges))
            continue;
        // The hooks run before the state changes: on_matched sees the node still without its new
        // image, on_unmatched sees it still placed.
        on_matched(u, v);
        p.node_image[u] = v;
        p.node_matched[u] = 1;
        p.used_nodes.push_back(v);
        ++m_usedNodeCount[v];
        for (std::size_t i = 0; i < patternEdges.size(); ++i) {
            p.arc_image[patternEdges[i]] = hostEdges[i];
            p.arc_matched[patternEdges[i]] = 1;
            p.used_arcs.push_back(hostEdges[i]);
            ++m_usedEdgeCount[hostEdges[i]];
        }
        if (place(position + 1))
            return 1;
        // Undone before the next candidate and also before giving up. The images stay in the maps,
        // so only the matched flags tell whether an image is valid.
        on_unmatched(u);
        p.node_matched[u] = 0;
        remove_used(p.node_image[u]);
        for (const edge e : patternEdges) {
            p.arc_matched[e] = 0;
            remove_used(p.arc_image[e]);
        }
        if (p.exhausted)
            return 0;
    }
    return 0;
}

std::vector<node> matcher::candidates(node u) {
    match_problem& p = *m_problem;
    const graph& pattern = *p.pattern;
    const graph& host = *p.host;
    std::vector<node> placed;
    for (const edge e : pattern.adj_edges(u)) {
        const node w = pattern.opposite(u, e);
        if (p.node_matched[w] == 1)
            placed.push_back(p.node_image[w]);
    }
    // No placed neighbour means nothing to start from, so the node gets no candidates rather than
    // the whole host.
    if (placed.empty())
        return {};
    // A candidate must be adjacent to the images of all placed neighbours, so walking the one with
    // the fewest edges is enough and cheapest.
    node pivot = placed.front();
    for (const node a : placed)
        if (host.degree(a) < host.degree(pivot))
            pivot = a;
    // The cost is charged up front: degree 4 with 3 placed neighbours adds 12 steps.
    p.steps += static_cast<long long>(host.degree(pivot)) * static_cast<long long>(placed.size());
    std::vector<node> b;
    for (const edge e : host.adj_edges(pivot)) {
        const node x = host.opposite(pivot, e);
        bool common = true;
        for (const node a : placed)
            if (a != pivot && edge_between(host, a, x).is_null()) {
                common = false;
                break;
            }
        if (common)
            b.push_back(x);
    }
    if (p.sort_candidates == 1)
        std::stable_sort(b.begin(), b.end(), [](node x, node y) { return x.id() < y.id(); });

    // The previous image is passed only while all open nodes before u stand where they stood; once
    // one has moved, every candidate is new again. The cut takes the first id above the previous
    // one, so it relies on sort_candidates being 1. If no id is higher, the list becomes empty.
    if (p.continue_previous == 1) {
        bool unchanged = true;
        for (const node m : p.open_nodes) {
            if (m == u)
                break;
            if (p.node_image[m] != p.previous_image[m]) {
                unchanged = false;
                break;
            }
        }
        if (unchanged) {
            const int previous = p.previous_image[u].id();
            const auto it = std::find_if(b.begin(), b.end(), [previous](node x) { return x.id() > previous; });
            b.erase(b.begin(), it);
        }
    }

    // With candidates 2, 5, 6, 8 of which 2 and 6 are taken, a shareable node gets 6, 2, 5, 8:
    // taken ones first in reverse, then the free ones in order. Any other node gets 5, 8.
    std::vector<node> shared, free;
    for (const node x : b) {
        if (used(x)) {
            if (p.shareable_nodes[u] != 0)
                shared.push_back(x);
        } else {
            free.push_back(x);
        }
    }
    std::vector<node> result(shared.rbegin(), shared.rend());
    result.insert(result.end(), free.begin(), free.end());
    return result;
}

// Fills two lists in step, the host edge at an index belonging to the pattern edge at the same
// index. Arcs to neighbours not yet placed are passed over; they are paired when that neighbour is
// placed, as u is matched by then.
bool matcher::pair_arcs(node u, node v, std::vector<edge>& patternEdges, std::vector<edge>& hostEdges) {
    match_problem& p = *m_problem;
    const graph& pattern = *p.pattern;
    for (const edge e : pattern.adj_edges(u)) {
        const node w = pattern.opposite(u, e);
        if (p.node_matched[w] != 1)
            continue;
        edge chosen;
        ++p.steps;
        for (const edge f : edges_between(*p.host, v, p.node_image[w])) {
            if (p.shareable_arcs[e] == 0 && used(f))
                continue;
            // Edges chosen in this call are not marked as used until place records them, so they
            // are checked here; even a shareable arc cannot take one a second time for the same
            // node.
            if (std::find(hostEdges.begin(), hostEdges.end(), f) != hostEdges.end())
                continue;
            if (arcs_compatible(e, f, &p)) {
                chosen = f;
                break;
            }
        }
        // One pattern arc without a partner rejects the candidate, and the pairs found so far are
        // dropped.
        if (chosen.is_null()) {
            patternEdges.clear();
            hostEdges.clear();
            return false;
        }
        patternEdges.push_back(e);
        hostEdges.push_back(chosen);
    }
    return true;
}

}  // namespace GTL
