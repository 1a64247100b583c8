// The matcher that places a template's feature graph (the pattern) into a part graph (the host):
// a host node or arc qualifies when every attribute of the pattern's node or arc holds on it at the
// attribute's own level, and every relation whose other end is already placed holds between it and
// that end's image. A marked pattern node (a feature node) is never placed on a marked host node (a
// face that a recognised feature has taken).
#pragma once

#include "udf/graph/UdfGraph.h"
#include "udf/graph/UdfSubgraphMatcher.h"

class UdfMatcher : public GTL::matcher {
public:
    UdfMatcher() = default;
    explicit UdfMatcher(GTL::match_problem* problem) : GTL::matcher(problem) {}

    int nodes_compatible(GTL::node u, GTL::node v, GTL::match_problem* problem) override;
    int arcs_compatible(GTL::edge e, GTL::edge f, GTL::match_problem* problem) override;
    int skip_candidate(GTL::node u, GTL::node v) override;

    // Every attribute of the pattern node holds on the host node at its own level.
    static int node_attributes_hold(const udf_node& pattern, const udf_node& host);
};
