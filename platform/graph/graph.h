// The graph kit: an undirected graph whose nodes and edges are small handles carrying an id.
//
// Ids run from 0 upward in creation order and are never reused, so that maps indexed by id stay
// valid as the graph changes; a deleted node or edge leaves its id unused. The null node and the null
// edge have id -1. Each node keeps its incident edges in the order they were made; hiding a node or an
// edge takes it out of every iteration until it is restored, and restoring puts it back in its place.
#pragma once

#include <cstddef>
#include <vector>

namespace GTL {

class graph;

class node {
public:
    node() = default;
    int id() const { return m_id; }
    bool is_null() const { return m_id < 0; }
    bool operator==(const node& other) const = default;
    auto operator<=>(const node& other) const = default;

private:
    friend class graph;
    explicit node(int id) : m_id(id) {}
    int m_id = -1;
};

class edge {
public:
    edge() = default;
    int id() const { return m_id; }
    bool is_null() const { return m_id < 0; }
    bool operator==(const edge& other) const = default;
    auto operator<=>(const edge& other) const = default;

private:
    friend class graph;
    explicit edge(int id) : m_id(id) {}
    int m_id = -1;
};

// A value per node or edge id. Reading or writing beyond the end first grows the map with the
// default value up to that id; the null handle (id -1) has no entry and reads the default.
template <class Key, class T> class id_map {
public:
    explicit id_map(const T& initial = T()) : m_initial(initial), m_values(1, initial) {}

    T& operator[](const Key& key) {
        if (key.id() < 0) {
            m_scratch = m_initial;
            return m_scratch;
        }
        const auto i = static_cast<std::size_t>(key.id());
        if (i >= m_values.size())
            m_values.resize(i + 1, m_initial);
        return m_values[i];
    }
    T operator[](const Key& key) const {
        const int i = key.id();
        return i >= 0 && static_cast<std::size_t>(i) < m_values.size() ? m_values[static_cast<std::size_t>(i)]
                                                                      : m_initial;
    }
    std::size_t size() const { return m_values.size(); }
    void clear() { m_values.assign(1, m_initial); }

private:
    T m_initial;
    std::vector<T> m_values;
    T m_scratch;
};

template <class T> using node_map = id_map<node, T>;
template <class T> using edge_map = id_map<edge, T>;

class graph {
public:
    graph() = default;
    virtual ~graph() = default;
    graph(const graph&) = delete;
    graph& operator=(const graph&) = delete;

    // The kit's graphs are always undirected; these keep the vocabulary of callers that say so.
    void make_undirected() {}
    bool is_directed() const { return false; }

    node new_node();
    // An edge between two live nodes; the null edge when either is null, deleted or hidden.
    edge new_edge(node source, node target);
    // Deletes a node with its incident edges (hidden ones too).
    void del_node(node n);
    void del_edge(edge e);
    // Deletes every node and edge; ids start again from 0.
    void clear();

    // Hides a node with every visible incident edge; answers the edges it hid, in incidence order.
    std::vector<edge> hide_node(node n);
    void restore_node(node n);
    void hide_edge(edge e);
    // Restores an edge whose two ends are visible; otherwise it stays hidden.
    void restore_edge(edge e);

    bool contains(node n) const;    // live and visible
    bool contains(edge e) const;
    bool is_hidden(node n) const;
    bool is_hidden(edge e) const;

    int number_of_nodes() const { return m_visibleNodes; }
    int number_of_edges() const { return m_visibleEdges; }
    // One past the greatest id ever given, the size a map needs to hold every node or edge.
    int number_of_node_ids() const { return static_cast<int>(m_nodes.size()); }
    int number_of_edge_ids() const { return static_cast<int>(m_edges.size()); }

    // Visible nodes and edges in creation order.
    std::vector<node> all_nodes() const;
    std::vector<edge> all_edges() const;

    // The visible incident edges of a visible node, in creation order; empty for any other node.
    const std::vector<edge>& adj_edges(node n) const;
    int degree(node n) const { return static_cast<int>(adj_edges(n).size()); }
    // The other ends of the incident edges, once per edge.
    std::vector<node> adj_nodes(node n) const;

    node source(edge e) const;
    node target(edge e) const;
    // The end of the edge that is not n (n itself for a loop); the null node when n is no end.
    node opposite(node n, edge e) const;

private:
    struct NodeRecord {
        bool alive = true;
        bool hidden = false;
        std::vector<edge> visible;   // visible incident edges, ascending id
        std::vector<edge> all;       // every live incident edge, ascending id
    };
    struct EdgeRecord {
        int source = -1;
        int target = -1;
        bool alive = true;
        bool hidden = false;
    };

    const NodeRecord* live_node(node n) const;
    NodeRecord* live_node(node n);
    const EdgeRecord* live_edge(edge e) const;
    void attach_visible(edge e);
    void detach_visible(edge e);

    std::vector<NodeRecord> m_nodes;
    std::vector<EdgeRecord> m_edges;
    int m_visibleNodes = 0;
    int m_visibleEdges = 0;
    static const std::vector<edge> s_noEdges;
};

}  // namespace GTL
