/*
 * Decides for the search in GTL::matcher whether a pattern node or arc may take a given host node
 * or arc. Attributes are tested on the candidate alone, relations against the images already
 * placed in the problem, so the answer for the same pair can change as the search goes on. A graph
 * of another kind or a missing record counts as incompatible.
 */
#include "udf/graph/UdfMatcher.h"

namespace {

const udf_graph* AsUdf(const GTL::graph* g) {
    return dynamic_cast<const udf_graph*>(g);
}

// A graph object that does not carry marks reads as unmarked, so skip_candidate then rules nothing
// out.
int MarkOf(const GTL::graph* g, GTL::node n) {
    const auto* marks = dynamic_cast<const UdfNodeMarks*>(g);
    return marks ? marks->GetNodeMark(n) : 0;
}

}  // namespace

// A pattern node without attributes fits every host node.
int UdfMatcher::node_attributes_hold(const udf_node& pattern, const udf_node& host) {
    for (const auto& attrib : pattern.GetAttribs())
        if (!attrib->holds_at_level(host, -1))
            return 0;
    return 1;
}

int UdfMatcher::nodes_compatible(GTL::node u, GTL::node v, GTL::match_problem* problem) {
    const GTL::match_problem* p = problem ? problem : this->problem();
    if (!p)
        return 0;
    const udf_graph* pattern = AsUdf(p->pattern);
    const udf_graph* host = AsUdf(p->host);
    const udf_node* pu = pattern ? pattern->GetNode(u) : nullptr;
    const udf_node* hv = host ? host->GetNode(v) : nullptr;
    if (!pu || !hv)
        return 0;
    if (!node_attributes_hold(*pu, *hv))
        return 0;
    // Without a problem passed in, no placements are consulted and the attributes alone decide.
    if (!problem)
        return 1;
    for (const auto& relation : pu->GetRelations()) {
        // This node may be either end of the relation. While the other end is unplaced its image
        // means nothing, so the relation is passed over.
        const udf_node* partner = relation->parent1() == pu ? relation->parent2() : relation->parent1();
        if (!partner || problem->node_matched[partner->GetKitNode()] == 0)
            continue;
        const udf_node* image = host->GetNode(problem->node_image[partner->GetKitNode()]);
        if (!image || !relation->holds_at_level(*hv, *image, -1))
            return 0;
    }
    return 1;
}

int UdfMatcher::arcs_compatible(GTL::edge e, GTL::edge f, GTL::match_problem* problem) {
    const GTL::match_problem* p = problem ? problem : this->problem();
    if (!p)
        return 0;
    const udf_graph* pattern = AsUdf(p->pattern);
    const udf_graph* host = AsUdf(p->host);
    const udf_arc* pe = pattern ? pattern->GetArc(e) : nullptr;
    const udf_arc* hf = host ? host->GetArc(f) : nullptr;
    if (!pe || !hf)
        return 0;
    for (const auto& attrib : pe->GetAttribs())
        if (!attrib->holds_at_level(*hf, -1))
            return 0;
    if (!problem)
        return 0;
    for (const auto& relation : pe->GetRelations()) {
        // The images are handed over in the order of the pattern's parents: when pe is parent2,
        // the partner's image goes first.
        const bool first = relation->parent1() == pe;
        const udf_arc* partner = first ? relation->parent2() : relation->parent1();
        if (!partner || problem->arc_matched[partner->GetKitEdge()] == 0)
            continue;
        const udf_arc* image = host->GetArc(problem->arc_image[partner->GetKitEdge()]);
        if (!image)
            return 0;
        if (!(first ? relation->holds_at_level(*hf, *image, -1) : relation->holds_at_level(*image, *hf, -1)))
            return 0;
    }
    return 1;
}

int UdfMatcher::skip_candidate(GTL::node u, GTL::node v) {
    const GTL::match_problem* p = problem();
    if (!p)
        return 0;
    // Both marks are needed: a marked pattern node may still take an unmarked host node, and the
    // reverse.
    return MarkOf(p->pattern, u) != 0 && MarkOf(p->host, v) != 0 ? 1 : 0;
}
