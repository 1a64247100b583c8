/*
 * Breadth-first search in which m_order is both the queue and the result: head walks the list
 * while newly reached nodes are appended, and a level below zero marks a node as not yet reached.
 */
#include "graph/bfs.h"

namespace GTL {

int bfs::check(graph& g) {
    return g.contains(m_start) ? GTL_OK : GTL_ERROR;
}

int bfs::run(graph& g) {
    reset();
    if (check(g) != GTL_OK)
        return GTL_ERROR;
    m_order.push_back(m_start);
    m_level[m_start] = 0;
    for (std::size_t head = 0; head < m_order.size(); ++head) {
        const node n = m_order[head];
        const int next = m_level[n] + 1;
        for (const edge e : g.adj_edges(n)) {
            const node m = g.opposite(n, e);
            if (m_level[m] < 0) {
                m_level[m] = next;
                m_order.push_back(m);
            }
        }
    }
    return GTL_OK;
}

void bfs::reset() {
    m_order.clear();
    m_level.clear();
}

}  // namespace GTL
