/*
 * Brings the graph around a removed feature into line with the faces and edges the body has now.
 * Tags are the link: a node stays while its face tag is in the body, an arc while the coedge on
 * the node's side is. Nodes without a face go first, with their arcs, so that no new arc can be
 * joined to one of them. The pass over the remaining nodes then sorts each node's arcs into live
 * and stale, measures the face again and walks its coedges to find runs that have no arc yet.
 */
#include "udf/graph/UdfGraphUpdate.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "MIL/para/MDL/QVLoop.h"
#include "modelutil/TopologyAccessors.h"

namespace {

bool Listed(const std::vector<GTL::node>& nodes, GTL::node n) {
    return std::find(nodes.begin(), nodes.end(), n) != nodes.end();
}

// The coedges of the face: those of its outer loops first, then those of its inner loops.
std::vector<QVCoEdge> FaceCoEdgesOuterFirst(const QVFace& face) {
    QVTagList outer, inner;
    GetFaceOuterInnerLoops(face, &outer, &inner);
    std::vector<QVCoEdge> coedges;
    for (const QVTagList* loops : {&outer, &inner})
        for (int l = 0; l < loops->num_entry(); ++l) {
            QVTagList tags;
            QVLoop((*loops)[l]).GetCoEdges(tags);
            for (int i = 0; i < tags.num_entry(); ++i) coedges.emplace_back(tags[i]);
        }
    return coedges;
}

// The coedges of the run of consecutive coedges from c on that share c's face across.
std::vector<int> RunFrom(const QVCoEdge& c) {
    // Coedges a, b, c facing 7, 7, 9 give {a, b} from a. The walk only goes forward, so c has to
    // be the first of its run to get all of it. Meeting c's own tag again ends it on a loop that
    // borders one face all round, and the guard bounds it on a chain that never closes.
    std::vector<int> run{c.GetTag()};
    const int across = FaceAcrossTag(c);
    QVCoEdge n = c.GetNext();
    for (int guard = 0; guard < 100000 && !n.IsNull() && n.GetTag() != c.GetTag() && FaceAcrossTag(n) == across;
         ++guard) {
        run.push_back(n.GetTag());
        n = QVCoEdge(n.GetNext());
    }
    return run;
}

}  // namespace

void UpdatePartGraph(UdfPart* part, const std::vector<GTL::node>& featureNodes, UdfGraphUpdate* update) {
    if (!part || !update) return;
    UdfPartGraph& graph = part->GetGraph();
    // The feature's nodes, then their direct neighbours, each once.
    std::vector<GTL::node> affected = featureNodes, neighbours;
    for (GTL::node n : featureNodes)
        for (GTL::edge e : graph.adj_edges(n)) {
            const GTL::node other = graph.opposite(n, e);
            if (!Listed(featureNodes, other) && !Listed(neighbours, other)) neighbours.push_back(other);
        }
    affected.insert(affected.end(), neighbours.begin(), neighbours.end());
    // The body as it is now.
    QVTagList faceTags, edgeTags;
    part->GetBody().GetAllFaces(faceTags);
    part->GetBody().GetAllEdges(edgeTags);
    std::unordered_set<int> faces, coedges;
    for (int i = 0; i < faceTags.num_entry(); ++i) faces.insert(faceTags[i]);
    for (int i = 0; i < edgeTags.num_entry(); ++i) {
        const QVCoEdge first(QVEdge(edgeTags[i]).GetFirstCoEdge());
        if (first.IsNull()) continue;
        coedges.insert(first.GetTag());
        const QVCoEdge partner(first.GetPartner());
        if (!partner.IsNull()) coedges.insert(partner.GetTag());
    }
    // Covers the whole graph, since a new run can border a face outside the affected nodes.
    std::unordered_map<int, GTL::node> nodeOfFace;
    for (udf_node* node : graph.GetNodes()) nodeOfFace.emplace(node->GetEntry().GetFaceTag(), node->GetKitNode());
    std::vector<GTL::node> kept, gone;
    for (GTL::node n : affected) {
        const udf_node* node = graph.GetNode(n);
        (node && faces.count(node->GetEntry().GetFaceTag()) ? kept : gone).push_back(n);
    }
    for (GTL::node n : gone) {
        udf_node* node = graph.GetNode(n);
        // The key is read from the record, so the entry goes before the record does; left in, it
        // would offer the deleted node as the partner of a new arc below.
        if (node) nodeOfFace.erase(node->GetEntry().GetFaceTag());
        const std::vector<GTL::edge> edges = graph.adj_edges(n);
        for (GTL::edge e : edges) graph.DeleteArcRecord(graph.GetArc(e), 1);
        graph.DeleteNodeRecord(node, 1);
        update->removed.push_back(n);
        graph.del_node(n);
    }
    for (GTL::node n : kept) {
        udf_node* node = graph.GetNode(n);
        const std::vector<QVCoEdge> faceCoEdges = FaceCoEdgesOuterFirst(node->GetFace());
        std::vector<int> liveCoEdges;
        std::vector<GTL::edge> stale;
        std::vector<udf_arc*> live;
        // Stale arcs are only collected here and deleted after the loop, so that the adjacency
        // being walked stays as it is.
        for (GTL::edge e : graph.adj_edges(n)) {
            udf_arc* arc = graph.GetArc(e);
            if (!arc) continue;
            const QVCoEdge side = arc->GetData().ArcSideOfEntry(node->GetEntry()).GetCoEdge();
            if (coedges.count(side.GetTag())) {
                liveCoEdges.push_back(side.GetTag());
                live.push_back(arc);
            } else {
                stale.push_back(e);
            }
        }
        ComputeFaceValues(node->GetEntry());
        for (GTL::edge e : stale) {
            graph.DeleteArcRecord(graph.GetArc(e), 1);
            graph.del_edge(e);
        }
        for (udf_arc* arc : live) arc->GetData().RefreshSideRecords();
        for (const QVCoEdge& c : faceCoEdges) {
            if (std::find(liveCoEdges.begin(), liveCoEdges.end(), c.GetTag()) != liveCoEdges.end()) continue;
            const int across = FaceAcrossTag(c);
            // Only the first coedge of a run goes on: with 5, 5, 8 across, the first and third
            // pass. A loop of a single coedge is its own previous one, which the tag comparison
            // lets through.
            const QVCoEdge previous = CoEdgePrevious(c);
            if (!previous.IsNull() && previous.GetTag() != c.GetTag() && FaceAcrossTag(previous) == across) continue;
            const auto other = nodeOfFace.find(across);
            if (across == 0 || other == nodeOfFace.end() || other->second == n) continue;
            // A run this node already has an arc for (one kept from before, or made from the other
            // side's run) gets no second one.
            const std::vector<int> run = RunFrom(c);
            // One common coedge is enough. Say run {11, 12} has the partners 21 and 22 and gets an
            // arc made from 11: at the other node's turn that arc is live with side 21, so its run
            // {22, 21} is known.
            bool known = false;
            for (int t : run) known = known || std::find(liveCoEdges.begin(), liveCoEdges.end(), t) != liveCoEdges.end();
            if (known) continue;
            udf_node* otherNode = graph.GetNode(other->second);
            udf_arc_data data(c, QVCoEdge(c.GetPartner()), node->GetEntry(), otherNode->GetEntry());
            data.ComputeEdgeValues(0);
            graph.AddArcRecord(graph.new_edge(n, other->second), data);
            // The whole run counts as covered, though the arc is made from its first coedge. A
            // separate run against the same face still gets its own arc, so two nodes can be
            // joined by several.
            liveCoEdges.insert(liveCoEdges.end(), run.begin(), run.end());
        }
        update->updated.push_back(n);
    }
}
