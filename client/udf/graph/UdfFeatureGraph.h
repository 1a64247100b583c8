// The graph of a user-defined feature template: the attributed face graph of the faces picked as
// the feature (its feature nodes, marked 1, ids 0 to n-1) and of the faces around them that give it
// its setting (its base nodes, marked 0, the ids after them). Arcs between two base nodes are pruned
// (with the prune flag all of them; without it those that do not end at a vertex of a feature face).
// Unlike a part graph it carries attributes and relations: feature nodes and all arcs hold the
// attributes of the prototype lists that apply, base nodes only relations.
#pragma once

#include <vector>

#include "udf/graph/UdfGraph.h"

class UdfFeatureGraph : public udf_graph, public UdfNodeMarks {
public:
    // An empty graph, to be filled by a reader.
    UdfFeatureGraph() = default;
    UdfFeatureGraph(const std::vector<udf_face_entry>& featureFaces, const std::vector<udf_face_entry>& baseFaces,
                    int prune, int addVertexArcs);

    // The kit nodes marked 1, or 0, in creation order.
    void CollectFeatureNodes(std::vector<GTL::node>& out) const;
    void CollectBaseNodes(std::vector<GTL::node>& out) const;
    // Hides every base node with its edges, remembering them; restores every remembered node, then
    // every remembered edge.
    void HideBaseNodes();
    void RestoreHiddenNodes();
    // The order in which a rule visits the nodes from a start node: from a feature node the feature
    // nodes it reaches through feature nodes, nearest first, then every base node; from a base node
    // what the whole graph reaches. Answers the breadth-first level of the last node reached.
    int FeatureNodeOrder(GTL::node start, std::vector<GTL::node>& out);

    // Attributes and relations from the prototype lists, then base nodes stripped of attributes.
    void EvaluateFeatureGraph();
    // SetArcCategoryLevel on each arc whose first side's edge is listed; nothing for an empty list.
    void SetCategoryLevelOnEdges(const std::vector<int>& edgeTags, int category, int level, double tolerance);
    // Each feature node's DTS attributes recounted with only its own arcs; with the flag 0 also the
    // level of its first attribute of kind number 13 set to 0.
    void RefreshFeatureNodeDts(int flag);

    // The feature graph text: the graph text and the lists of feature and base node ids. Reading fills
    // an empty feature graph and evaluates it; as for the graph text, a text that does not read whole
    // leaves the graph empty and answers 0 with a one-line error.
    void WriteFeatureGraph(std::ostream& out) const;
    int ReadFeatureGraph(std::istream& in, std::string& error);
    void WriteFeatureGraphById(std::ostream& out) const;
    // A plain listing for people: feature and base faces, nodes with their neighbours, arcs.
    void WriteFeatureGraphReport(std::ostream* out) const;

private:
    void PruneBaseArcs(const std::vector<udf_face_entry>& featureFaces, int prune);

    std::vector<GTL::edge> m_hiddenEdges;
    std::vector<GTL::node> m_hiddenNodes;
};
