/*
 * Builds a marked face graph from two face lists, prunes it, evaluates its attributes and gives
 * the node orders that a rule follows. The constructor's steps depend on each other: marking
 * relies on the order of the nodes, pruning on the marks, and evaluation on the arcs that are
 * left. The marks 1 and 0 then decide which nodes are hidden and which keep attributes. Hiding is
 * temporary: the hidden handles wait in two member lists until the graph is restored.
 */
#include "udf/graph/UdfFeatureGraph.h"

#include <unordered_set>

#include "MIL/para/MDL/QVVertex.h"
#include "graph/bfs.h"
#include "modelutil/TopologyAccessors.h"
#include "udf/graph/UdfRecordOps.h"

namespace {

// Whether one of the faces around the vertex is listed.
bool TouchesFaces(const QVVertex& vertex, const std::unordered_set<int>& faces) {
    // Goes through the edges at the vertex and both faces of each, so a listed face counts even
    // when it does not border the edge being tested for pruning.
    QVTagList edges;
    vertex.GetAllEdges(edges);
    for (int i = 0; i < edges.num_entry(); ++i) {
        QVFace first, second;
        GetEdgeFaces(QVEdge(edges[i]), first, second);
        if (faces.count(first.GetTag()) || faces.count(second.GetTag()))
            return true;
    }
    return false;
}

}  // namespace

UdfFeatureGraph::UdfFeatureGraph(const std::vector<udf_face_entry>& featureFaces,
                                 const std::vector<udf_face_entry>& baseFaces, int prune, int addVertexArcs) {
    // Feature faces go in first, since the marking below takes the first nodes as the feature:
    // with 3 feature and 2 base faces, nodes 0 to 2 get mark 1 and nodes 3 and 4 keep 0.
    std::vector<udf_face_entry> faces;
    for (const udf_face_entry& e : featureFaces)
        faces.emplace_back(e.GetFace());
    for (const udf_face_entry& e : baseFaces)
        faces.emplace_back(e.GetFace());
    set_add_vertex_arcs(addVertexArcs);
    BuildFaceGraph(faces);
    ClearNodeMarks(*this);
    const std::vector<udf_node*>& nodes = GetNodes();
    for (std::size_t i = 0; i < nodes.size() && i < featureFaces.size(); ++i)
        SetNodeMark(nodes[i]->GetKitNode(), 1);
    PruneBaseArcs(featureFaces, prune);
    EvaluateFeatureGraph();
}

void UdfFeatureGraph::PruneBaseArcs(const std::vector<udf_face_entry>& featureFaces, int prune) {
    // Arcs are collected before any is deleted, because deleting would disturb the adjacency walk.
    // An arc is met from both its ends, and the id comparison takes it from the lower one.
    std::vector<udf_arc*> between;
    for (const udf_node* node : GetNodes()) {
        const GTL::node n = node->GetKitNode();
        if (GetNodeMark(n))
            continue;
        for (const GTL::edge e : adj_edges(n)) {
            const GTL::node m = opposite(n, e);
            if (!GetNodeMark(m) && n.id() < m.id())
                between.push_back(GetArc(e));
        }
    }
    if (between.empty())
        return;
    std::unordered_set<int> featureTags;
    for (const udf_face_entry& e : featureFaces)
        featureTags.insert(e.GetFaceTag());
    for (udf_arc* arc : between) {
        if (!arc)
            continue;
        const QVEdge edge = arc->GetData().GetEdge();
        const QVVertex start = GetEdgeStartVertex(edge);
        const QVVertex end = GetEdgeEndVertex(edge);
        // A closed edge, whose two ends are one vertex, is dropped even when it touches a feature
        // face.
        const bool keep = prune == 0 && start.GetTag() != end.GetTag() &&
                          (TouchesFaces(start, featureTags) || TouchesFaces(end, featureTags));
        if (keep)
            continue;
        // The kit edge is taken out first, as the record cannot be asked for it once deleted.
        const GTL::edge e = arc->GetKitEdge();
        DeleteArcRecord(arc, 1);
        del_edge(e);
    }
}

void UdfFeatureGraph::CollectFeatureNodes(std::vector<GTL::node>& out) const {
    for (const udf_node* node : GetNodes())
        if (GetNodeMark(node->GetKitNode()) == 1)
            out.push_back(node->GetKitNode());
}

void UdfFeatureGraph::CollectBaseNodes(std::vector<GTL::node>& out) const {
    for (const udf_node* node : GetNodes())
        if (GetNodeMark(node->GetKitNode()) == 0)
            out.push_back(node->GetKitNode());
}

void UdfFeatureGraph::HideBaseNodes() {
    std::vector<GTL::node> base;
    CollectBaseNodes(base);
    for (const GTL::node n : base) {
        // Skipping nodes that are already hidden keeps a second call from remembering them twice.
        if (!contains(n))
            continue;
        const std::vector<GTL::edge> edges = hide_node(n);
        m_hiddenEdges.insert(m_hiddenEdges.end(), edges.begin(), edges.end());
        m_hiddenNodes.push_back(n);
    }
}

// Nodes come back before edges, since an edge needs both its end nodes in the graph.
void UdfFeatureGraph::RestoreHiddenNodes() {
    for (const GTL::node n : m_hiddenNodes)
        restore_node(n);
    for (const GTL::edge e : m_hiddenEdges)
        restore_edge(e);
    m_hiddenNodes.clear();
    m_hiddenEdges.clear();
}

int UdfFeatureGraph::FeatureNodeOrder(GTL::node start, std::vector<GTL::node>& out) {
    out.clear();
    const bool feature = GetNodeMark(start) == 1;
    if (feature)
        HideBaseNodes();
    GTL::bfs search;
    search.start_node(start);
    int level = 0;
    if (search.run(*this) == GTL::algorithm::GTL_OK) {
        out = search.order();
        // Read before the base nodes are appended, so the level from a feature node covers the
        // feature part alone; it stays 0 if the search fails.
        level = search.level(out.back());
    }
    if (feature) {
        RestoreHiddenNodes();
        CollectBaseNodes(out);
    }
    return level;
}

void UdfFeatureGraph::EvaluateFeatureGraph() {
    EvaluateNodeAndArcAttributes();
    EvaluateRelations();
    // Stripping is part of every evaluation, because evaluating again would give the base nodes
    // their attributes back.
    for (udf_node* node : GetNodes())
        if (GetNodeMark(node->GetKitNode()) == 0)
            ClearNodeAttributes(node);
}

void UdfFeatureGraph::SetCategoryLevelOnEdges(const std::vector<int>& edgeTags, int category, int level,
                                              double tolerance) {
    if (edgeTags.empty())
        return;
    const std::unordered_set<int> listed(edgeTags.begin(), edgeTags.end());
    for (udf_arc* arc : GetArcs())
        if (listed.count(arc->GetData().GetEdge().GetTag()))
            SetArcCategoryLevel(*arc, category, level, tolerance);
}

void UdfFeatureGraph::RefreshFeatureNodeDts(int flag) {
    for (udf_node* node : GetNodes()) {
        if (GetNodeMark(node->GetKitNode()) != 1)
            continue;
        RefreshDtsAttributes(*this, node);
        if (flag != 0)
            continue;
        // Only the first attribute of this kind changes; a later one keeps its level.
        for (const auto& attrib : node->GetAttribs())
            if (attrib->kind_number() == 13) {
                attrib->set_level(0);
                break;
            }
    }
}
