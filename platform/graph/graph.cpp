/*
 * Keeps an undirected graph in two record tables indexed by id. Deleting only clears a record's
 * alive flag, so later ids do not shift. Every edge is listed at both ends, once for a loop, in a
 * list of all live edges and in one of visible edges. Hiding and restoring edit only the visible
 * lists, the hidden flags and the counts. A visible edge has two visible ends: new_edge and
 * restore_edge refuse anything else, and hide_node hides the edges before the node.
 */
#include "graph/graph.h"

#include <algorithm>

namespace GTL {

namespace {

// Keeps the list in ascending id order, which the binary search in EraseOne relies on. Putting
// edge 5 back into 2, 7 gives 2, 5, 7.
void InsertSorted(std::vector<edge>& edges, edge e) {
    edges.insert(std::lower_bound(edges.begin(), edges.end(), e), e);
}

// An edge that is not in the list is left alone, so callers may erase a loop once for each end.
void EraseOne(std::vector<edge>& edges, edge e) {
    const auto it = std::lower_bound(edges.begin(), edges.end(), e);
    if (it != edges.end() && *it == e)
        edges.erase(it);
}

}  // namespace

const std::vector<edge> graph::s_noEdges;

// Null for an id out of range or a deleted node; a hidden node still counts as live.
const graph::NodeRecord* graph::live_node(node n) const {
    if (n.id() < 0 || n.id() >= static_cast<int>(m_nodes.size()))
        return nullptr;
    const NodeRecord& r = m_nodes[static_cast<std::size_t>(n.id())];
    return r.alive ? &r : nullptr;
}

graph::NodeRecord* graph::live_node(node n) {
    return const_cast<NodeRecord*>(static_cast<const graph*>(this)->live_node(n));
}

const graph::EdgeRecord* graph::live_edge(edge e) const {
    if (e.id() < 0 || e.id() >= static_cast<int>(m_edges.size()))
        return nullptr;
    const EdgeRecord& r = m_edges[static_cast<std::size_t>(e.id())];
    return r.alive ? &r : nullptr;
}

node graph::new_node() {
    m_nodes.emplace_back();
    ++m_visibleNodes;
    return node(static_cast<int>(m_nodes.size()) - 1);
}

edge graph::new_edge(node source, node target) {
    if (!contains(source) || !contains(target))
        return edge();
    EdgeRecord r;
    r.source = source.id();
    r.target = target.id();
    m_edges.push_back(r);
    const edge e(static_cast<int>(m_edges.size()) - 1);
    // The new edge has the greatest id so far, so appending keeps both lists sorted.
    live_node(source)->all.push_back(e);
    live_node(source)->visible.push_back(e);
    // A loop is entered once, so it adds one to the degree.
    if (target != source) {
        live_node(target)->all.push_back(e);
        live_node(target)->visible.push_back(e);
    }
    ++m_visibleEdges;
    return e;
}

void graph::attach_visible(edge e) {
    const EdgeRecord& r = m_edges[static_cast<std::size_t>(e.id())];
    InsertSorted(m_nodes[static_cast<std::size_t>(r.source)].visible, e);
    if (r.target != r.source)
        InsertSorted(m_nodes[static_cast<std::size_t>(r.target)].visible, e);
}

void graph::detach_visible(edge e) {
    const EdgeRecord& r = m_edges[static_cast<std::size_t>(e.id())];
    EraseOne(m_nodes[static_cast<std::size_t>(r.source)].visible, e);
    EraseOne(m_nodes[static_cast<std::size_t>(r.target)].visible, e);
}

void graph::del_edge(edge e) {
    if (!live_edge(e))
        return;
    EdgeRecord& r = m_edges[static_cast<std::size_t>(e.id())];
    // A hidden edge has already left the visible lists and the count.
    if (!r.hidden) {
        detach_visible(e);
        --m_visibleEdges;
    }
    EraseOne(m_nodes[static_cast<std::size_t>(r.source)].all, e);
    EraseOne(m_nodes[static_cast<std::size_t>(r.target)].all, e);
    r.alive = false;
}

void graph::del_node(node n) {
    NodeRecord* r = live_node(n);
    if (!r)
        return;
    // A copy is needed because del_edge erases from r->all during the loop.
    const std::vector<edge> incident = r->all;
    for (const edge e : incident)
        del_edge(e);
    r = live_node(n);
    if (!r->hidden)
        --m_visibleNodes;
    r->alive = false;
    r->visible.clear();
    r->all.clear();
}

// Ids restart from 0, so a handle kept from before may match a new node or edge.
void graph::clear() {
    m_nodes.clear();
    m_edges.clear();
    m_visibleNodes = 0;
    m_visibleEdges = 0;
}

std::vector<edge> graph::hide_node(node n) {
    std::vector<edge> hidden;
    NodeRecord* r = live_node(n);
    if (!r || r->hidden)
        return hidden;
    // Copied before the loop, since hide_edge shrinks r->visible; the copy is also the answer.
    // Edges hidden earlier are not in it.
    hidden = r->visible;
    for (const edge e : hidden)
        hide_edge(e);
    r->hidden = true;
    --m_visibleNodes;
    return hidden;
}

// Brings back the node alone. The caller then restores the edges that hide_node answered, in that
// order, because restore_edge refuses an edge with a hidden end.
void graph::restore_node(node n) {
    NodeRecord* r = live_node(n);
    if (!r || !r->hidden)
        return;
    r->hidden = false;
    ++m_visibleNodes;
}

void graph::hide_edge(edge e) {
    if (!live_edge(e) || m_edges[static_cast<std::size_t>(e.id())].hidden)
        return;
    detach_visible(e);
    m_edges[static_cast<std::size_t>(e.id())].hidden = true;
    --m_visibleEdges;
}

void graph::restore_edge(edge e) {
    const EdgeRecord* r = live_edge(e);
    if (!r || !r->hidden || !contains(node(r->source)) || !contains(node(r->target)))
        return;
    m_edges[static_cast<std::size_t>(e.id())].hidden = false;
    attach_visible(e);
    ++m_visibleEdges;
}

bool graph::contains(node n) const {
    const NodeRecord* r = live_node(n);
    return r && !r->hidden;
}

bool graph::contains(edge e) const {
    const EdgeRecord* r = live_edge(e);
    return r && !r->hidden;
}

bool graph::is_hidden(node n) const {
    const NodeRecord* r = live_node(n);
    return r && r->hidden;
}

bool graph::is_hidden(edge e) const {
    const EdgeRecord* r = live_edge(e);
    return r && r->hidden;
}

std::vector<node> graph::all_nodes() const {
    std::vector<node> nodes;
    nodes.reserve(static_cast<std::size_t>(m_visibleNodes));
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].alive && !m_nodes[i].hidden)
            nodes.push_back(node(static_cast<int>(i)));
    return nodes;
}

std::vector<edge> graph::all_edges() const {
    std::vector<edge> edges;
    edges.reserve(static_cast<std::size_t>(m_visibleEdges));
    for (std::size_t i = 0; i < m_edges.size(); ++i)
        if (m_edges[i].alive && !m_edges[i].hidden)
            edges.push_back(edge(static_cast<int>(i)));
    return edges;
}

// The reference points into the node's record, so take a copy before changing the graph while
// walking it.
const std::vector<edge>& graph::adj_edges(node n) const {
    const NodeRecord* r = live_node(n);
    return r && !r->hidden ? r->visible : s_noEdges;
}

std::vector<node> graph::adj_nodes(node n) const {
    std::vector<node> nodes;
    for (const edge e : adj_edges(n))
        nodes.push_back(opposite(n, e));
    return nodes;
}

// Hidden edges still answer their ends; only deleted or unknown ones give the null node.
node graph::source(edge e) const {
    const EdgeRecord* r = live_edge(e);
    return r ? node(r->source) : node();
}

node graph::target(edge e) const {
    const EdgeRecord* r = live_edge(e);
    return r ? node(r->target) : node();
}

node graph::opposite(node n, edge e) const {
    const EdgeRecord* r = live_edge(e);
    if (!r)
        return node();
    // For a loop this test matches first and the target is n itself.
    if (r->source == n.id())
        return node(r->target);
    if (r->target == n.id())
        return node(r->source);
    return node();
}

}  // namespace GTL
