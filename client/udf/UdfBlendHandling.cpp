/*
 * Recognizes chamfers and fillets on a part graph, takes the simple ones out of it and later hands
 * them to the features they border. PrepareBlendsForUdf comes first and fills the context;
 * MarkBlendFaces must follow before AttachBlendsToUdfFeatures, which finds blends only through the
 * marks. Ownership moves along this path: a blend belongs to the context until it is attached, and
 * ClearBlendContext deletes what is left together with the chains.
 */
#include "udf/UdfBlendHandling.h"

#include <vector>

#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "MIL/para/MDL/MILFace.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/CoEdgeJunction.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"
#include "udf/UdfFeature.h"

namespace {

int IsPlainSupport(int kind) { return kind == 1 || kind == 4 ? 1 : 0; }

// Counts faces, not shared edges: adjacent tags 5, 0, 5, 9 give 2, since the zero is dropped and
// the repeated 5 counts once.
int DistinctNeighbourCount(int face) {
    QVTagList across;
    GetAdjacentFaces(MILFace(face), across);
    AQVList<int> distinct;
    for (int i = 0; i < across.GetCount(); ++i)
        if (across[i] != 0) distinct.AddUnique(across[i]);
    return distinct.GetCount();
}

void DeleteNode(udf_graph& graph, udf_node* node) {
    // The GTL handle is read before the node's record is deleted, as the last step still needs it.
    // Arc records go first, while their edges can still be found from the node.
    const GTL::node n = node->GetKitNode();
    const std::vector<GTL::edge> arcs = graph.adj_edges(n);
    for (const GTL::edge e : arcs)
        if (udf_arc* arc = graph.GetArc(e)) graph.DeleteArcRecord(arc, 1);
    graph.DeleteNodeRecord(node, 1);
    graph.del_node(n);
}

// Joins the support faces of a simple blend by a new arc; 1 when made.
int JoinSupports(udf_graph& graph, CflFeatureData& data, const std::unordered_map<int, udf_node*>& nodes) {
    // The caller has to make sure that both sides list at least one face, because the first entry
    // is read without a test. Only that first face of each side gets the new arc.
    auto node1 = nodes.find(data.GetSide1Faces()[0]);
    auto node2 = nodes.find(data.GetSide2Faces()[0]);
    if (node1 == nodes.end() || node2 == nodes.end() || data.GetSide1Edges().GetCount() == 0 ||
        data.GetSide2Edges().GetCount() == 0)
        return 0;
    udf_node* n1 = node1->second;
    udf_node* n2 = node2->second;
    QVCoEdge c1(data.GetSide1Edges()[0]), c2(data.GetSide2Edges()[0]);
    const QVCoEdge p(c2.GetPartner());
    const ModelQueryCoEdges junction;
    if (!p.IsNull() && (junction.ClassifyTangentCoEdgeJunction(p, p.GetNext()) == 1 ||
                        junction.ClassifyTangentCoEdgeJunction(CoEdgePrevious(p), p) == 1)) {
        // Coedge and node are swapped together, so that each coedge stays with the node of its own
        // side when the arc is built.
        std::swap(c1, c2);
        std::swap(n1, n2);
    }
    udf_arc_data arc(QVCoEdge(c1.GetPartner()), QVCoEdge(c2.GetPartner()), n1->GetEntry(), n2->GetEntry());
    arc.ComputeEdgeValues(0);
    if (const udf_edge_values* values = arc.GetValues()) {
        // The computed values 2 and 3 are stored on the arc as 0 and 1; other values stay as
        // computed. This must come after ComputeEdgeValues, which supplies them.
        const int convexity = values->convexity;
        if (convexity == 2) arc.SetConvexity(0);
        if (convexity == 3) arc.SetConvexity(1);
    }
    graph.AddArcRecord(graph.new_edge(n1->GetKitNode(), n2->GetKitNode()), arc);
    return 1;
}

}  // namespace

int RecognizeBlendsOnGraph(udf_graph* graph, AQVList<CflFeature*>& blends, AQVList<CflChain*>& chains) {
    if (!graph) return 0;
    AQVList<int> faces;
    for (const udf_node* node : graph->GetNodes()) faces.AddUnique(node->GetFace().GetTag());
    aqv_cfl_recognize_chamfers_fillets(faces, blends, nullptr, nullptr, nullptr);
    aqv_cfl_build_chains(blends, chains, nullptr);
    return 1;
}

int PrepareBlendsForUdf(UdfBlendContext& context, udf_graph* graph, AQVList<int>& removedFaces) {
    AQVList<CflFeature*> blends;
    AQVList<CflChain*> chains;
    RecognizeBlendsOnGraph(graph, blends, chains);
    if (graph) SimplifyGraphAtBlends(graph, chains, removedFaces);
    // The old run is deleted only now, just before the new lists go in. Clearing after the
    // assignment would delete the blends and chains just recognized. With a null graph the context
    // simply ends up empty and the result is still 1.
    ClearBlendContext(context);
    context.blends = blends;
    context.chains = chains;
    return 1;
}

void SimplifyGraphAtBlends(udf_graph* graph, const AQVList<CflChain*>& chains, AQVList<int>& removedFaces) {
    if (!graph) return;
    std::unordered_map<int, udf_node*> nodes;
    for (udf_node* node : graph->GetNodes()) nodes.emplace(node->GetFace().GetTag(), node);
    // Removal waits until every chain has been seen. A support face may itself be a blend face,
    // and its node must still exist when JoinSupports looks it up.
    std::vector<CflFeature*> removal;
    for (int c = 0; c < chains.GetCount(); ++c) {
        if (!chains[c]) continue;
        const AQVList<CflFeature*> members = chains[c]->GetFeatures();
        for (int b = 0; b < members.GetCount(); ++b) {
            CflFeature* blend = members[b];
            CflFeatureData* data = blend ? blend->GetData() : nullptr;
            if (!data) continue;
            // Blends of this type are listed for removal without a new arc and without the support
            // tests below.
            if (blend->GetTopologicalType() == 2) {
                removal.push_back(blend);
                continue;
            }
            if (!IsPlainSupport(data->GetSide1Support()) || !IsPlainSupport(data->GetSide2Support()) ||
                data->GetSide1Faces().GetCount() == 0 || data->GetSide2Faces().GetCount() == 0 ||
                data->GetBlendFaces().GetCount() == 0)
                continue;
            // Counts neighbours that are neither supports nor in the two further face lists. With
            // one face per side and those lists empty, 4 neighbours leave 4 - 1 - 1 = 2 and the
            // blend is joined; 5 leave 3 and it stays untouched.
            const int rest = DistinctNeighbourCount(data->GetBlendFaces()[0]) - data->GetSide1Faces().GetCount() -
                             data->GetSide2Faces().GetCount() - data->GetFourthIdListFaces().GetCount() -
                             data->GetFifthIdListFaces().GetCount();
            if (rest >= 3) continue;
            if (JoinSupports(*graph, *data, nodes)) removal.push_back(blend);
        }
    }
    for (CflFeature* blend : removal) {
        CflFeatureData* data = blend->GetData();
        if (!data || data->GetBlendFaces().GetCount() == 0) continue;
        const int face = data->GetBlendFaces()[0];
        // A blend kept here because of its edge count still has the arc made between its supports,
        // so the graph then holds both the node and the shortcut.
        if (GetFaceNumEdges(QVFace(face)) >= 5) continue;
        const auto it = nodes.find(face);
        if (it == nodes.end()) continue;
        DeleteNode(*graph, it->second);
        // Erasing the entry keeps the deleted node from being reached again if another blend in
        // the list has the same first face.
        nodes.erase(it);
        removedFaces.AddUnique(face);
    }
}

void MarkBlendFaces(UdfBlendContext& context) {
    for (int i = 0; i < context.blends.GetCount(); ++i) {
        CflFeature* blend = context.blends[i];
        CflFeatureData* data = blend ? blend->GetData() : nullptr;
        // Only the first blend face is marked. When two blends share it, the later one in the list
        // wins.
        if (data && data->GetBlendFaces().GetCount() > 0) context.marks[data->GetBlendFaces()[0]] = blend;
    }
}

// Goes by the blends still in the context, so the marks of blends already handed to a feature are
// left in place.
void UnmarkBlendFaces(UdfBlendContext& context) {
    for (int i = 0; i < context.blends.GetCount(); ++i) {
        CflFeature* blend = context.blends[i];
        CflFeatureData* data = blend ? blend->GetData() : nullptr;
        if (data && data->GetBlendFaces().GetCount() > 0) context.marks.erase(data->GetBlendFaces()[0]);
    }
}

CflFeature* FindBlendOfFace(const UdfBlendContext& context, int face) {
    const auto it = context.marks.find(face);
    return it == context.marks.end() ? nullptr : it->second;
}

// Adds to what neighbours already holds and does not clear it. Faces met only across inner loops
// are left out, and a listed face can itself appear when it borders another listed one.
void CollectNeighbourFaces(const AQVList<int>& faces, AQVList<int>& neighbours) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList outer;
        GetFaceOuterInnerLoops(QVFace(faces[i]), &outer, nullptr);
        for (int l = 0; l < outer.GetCount(); ++l) {
            QVTagList across;
            if (outer[l] != 0) QVLoop(outer[l]).GetAdjacentFaces(across);
            for (int k = 0; k < across.GetCount(); ++k)
                if (across[k] != 0) neighbours.AddUnique(across[k]);
        }
    }
}

void AttachBlendsToUdfFeatures(UdfBlendContext& context, const AQVList<UdfFacesetFeature*>& features,
                               const AQVList<int>&) {
    for (int f = 0; f < features.GetCount(); ++f) {
        UdfFacesetFeature* feature = features[f];
        if (!feature) continue;
        AQVList<int> ff, bf, moved;
        feature->GetFeatureFaces(ff);
        feature->GetBaseFaces(bf);
        feature->GetFacesMovedToBase(moved);
        // Faces moved to the base count as base faces from here on, which decides the border test
        // below.
        for (int i = 0; i < moved.GetCount(); ++i) {
            ff.Remove(moved[i]);
            bf.AddUnique(moved[i]);
        }
        AQVList<CflFeature*> attached;
        AQVList<int> walk;
        CollectNeighbourFaces(ff, walk);
        // The walk list grows as blends next to attached ones are met; it holds each face once.
        for (int i = 0; i < walk.GetCount(); ++i) {
            const int e = walk[i];
            CflFeature* blend = FindBlendOfFace(context, e);
            if (!blend) continue;
            // A marked blend that is no longer in the context already belongs to another feature,
            // so this feature works on its own clone and no object gets two owners.
            if (!context.blends.Find(blend)) blend = cfl_feature_clone(blend);
            CflFeatureData* data = blend ? blend->GetData() : nullptr;
            if (!data || data->GetSide1Faces().GetCount() == 0 || data->GetSide2Faces().GetCount() == 0) {
                // Only a clone made just above is in neither list; it has no owner yet and must be
                // deleted before it is dropped.
                if (blend && !context.blends.Find(blend) && !attached.Find(blend)) delete blend;
                continue;
            }
            const int a1 = data->GetSide1Faces()[0], a2 = data->GetSide2Faces()[0];
            // At least one support must be a feature face. A blend between two base faces is
            // refused, as is one with a support outside both lists.
            const int borders = (ff.Find(a1) && ff.Find(a2)) || (ff.Find(a1) && bf.Find(a2)) || (ff.Find(a2) && bf.Find(a1));
            if (!borders) {
                if (!context.blends.Find(blend) && !attached.Find(blend)) delete blend;
                continue;
            }
            // The chains are the context's and go with it.
            blend->SetLeafChain(nullptr);
            attached.AddUnique(blend);
            // From here the feature owns the blend; left in the context, it would be deleted by
            // ClearBlendContext as well. For a clone there is nothing to remove.
            context.blends.Remove(blend);
            AQVList<int> one, next;
            one.Append(e);
            // The blend's face now counts as a feature face, so a neighbouring blend that rests on
            // it can pass the border test too.
            ff.AddUnique(e);
            CollectNeighbourFaces(one, next);
            walk.AddAllUnique(next);
        }
        if (attached.GetCount() > 0) feature->SetBlendFeatures(attached);
    }
}

void ClearBlendContext(UdfBlendContext& context) {
    // The marks are bare pointers to blends, so they are dropped before the blends are deleted.
    context.marks.clear();
    context.chains.DeleteAll();
    context.blends.DeleteAll();
}
