// Bringing a part graph in line with its body after a feature was removed from the body: the
// feature's nodes and their direct neighbours are looked at again. A node whose face is gone goes
// with its arcs; a node whose face stays gets its face values measured again, loses the arcs whose
// edges are gone, keeps (with fresh side records) those whose edges stay, and gets an arc for every
// new run of edges it shares with the face of another node. Faces the removal made have no node
// until the graph is built again.
#pragma once

#include <vector>

#include "udf/graph/UdfGraph.h"

// The changes of one update: the nodes looked at again, a list left empty here, the nodes removed
// (their kit ids, the nodes themselves being gone).
struct UdfGraphUpdate {
    std::vector<GTL::node> updated;
    std::vector<GTL::node> other;
    std::vector<GTL::node> removed;
};

// Does nothing without a part or an update record.
void UpdatePartGraph(UdfPart* part, const std::vector<GTL::node>& featureNodes, UdfGraphUpdate* update);
