/*
 * Regroups chains that already exist: it joins roots of equal radius, then corrects the grouping
 * of leaf chains at the vertices where blend edges meet. Leaf chains move between roots, which can
 * leave a root empty on the list or nested under another. Refine therefore ends by ordering the
 * list afresh and handing it to TidyRoots. The vertex step works from the edge tags of the
 * features' edge features, not from their blend faces.
 */
#include "Chamfil/Recognise/CflChainRefiner.h"

#include <map>
#include <unordered_map>
#include <vector>

#include "Chamfil/Recognise/CflChainBuilder.h"
#include "Chamfil/Recognise/CflSuppressor.h"
#include "MIL/para/MDL/MDLVertex.h"
#include "MIL/para/MDL/QVEdge.h"

namespace {

int CflEdgeCountAt(int vertex) {
    AqvLinkList<int> edges;
    if (vertex == 0 || !MDLVertex(vertex).GetAllEdges(edges).IsOk())
        return 0;
    return edges.num_entry();
}

// Takes the leaf chain out of its root and makes it the only sub-chain of a new root on the list.
void CflStandAlone(CflLeafChain* leaf, AQVList<CflChain*>& chains) {
    // A leaf chain that is its own root has nothing to be removed from. The old root stays on the
    // list even if this empties it; TidyRoots deletes it later.
    if (CflChain* root = leaf->GetRoot(); root != leaf)
        root->RemoveSubChain(leaf);
    auto* alone = new CflChain;
    alone->AddSubChain(leaf);
    chains.Append(alone);
}

// Moves the leaf chain from its root under `root`.
void CflMoveUnder(CflLeafChain* leaf, CflChain* root) {
    if (CflChain* old = leaf->GetRoot(); old != leaf)
        old->RemoveSubChain(leaf);
    root->AddSubChain(leaf);
}

} // namespace

void CflChainRefiner::Refine(AQVList<CflChain*>& chains) const {
    if (m_options.joinEqualRadius)
        JoinEqualRadiusChains(chains);
    if (m_options.splitAtVertices)
        SplitAtVertices(chains);
    CflChainOrderer().OrderByDegree(chains);
    CflChainBuilder::TidyRoots(chains);
}

void CflChainRefiner::JoinEqualRadiusChains(AQVList<CflChain*>& chains) const {
    AQVList<CflChain*> result;
    for (int i = 0; i < chains.GetCount(); ++i) {
        CflChain* x = chains[i];
        // A chain joined to an earlier one has a parent by now and drops out of the list here.
        if (!x || x->GetParent())
            continue;
        result.Append(x);
        for (int j = i + 1; j < chains.GetCount(); ++j) {
            CflChain* y = chains[j];
            if (!y || y->GetParent() || y == x || !ChainsHaveSameRadius(x, y))
                continue;
            // Chains of which one rests on the other, directly or through others, stay apart,
            // because under a single root their order could no longer be kept.
            if (x->GetSupportClosure().Find(y) || x->GetRestingClosure().Find(y))
                continue;
            x->AddSubChain(y);
        }
    }
    chains = result;
}

void CflChainRefiner::SplitAtVertices(AQVList<CflChain*>& chains) const {
    // Every feature once, with the edges of its edge features; the vertices of those edges.
    AQVList<CflFeature*> all;
    for (int c = 0; c < chains.GetCount(); ++c) {
        if (!chains[c])
            continue;
        const AQVList<CflFeature*> feats = chains[c]->GetFeatures();
        for (int f = 0; f < feats.GetCount(); ++f)
            if (feats[f])
                all.AddUnique(feats[f]);
    }
    std::unordered_map<int, CflFeature*> featureOfEdge; // the first feature that names the edge
    std::map<int, std::vector<int>> edgesAt;            // vertex -> edges, in the order met
    std::vector<int> vertices;
    for (int f = 0; f < all.GetCount(); ++f) {
        const AQVList<int> edgeTags =
            all[f]->GetEdgeFeatures() ? all[f]->GetEdgeFeatures()->GetEdgeTags() : AQVList<int>();
        for (int r = 0; r < edgeTags.GetCount(); ++r) {
            const int edge = edgeTags[r];
            // An edge belongs to the first feature that names it; a repeated tag is skipped, so
            // its vertices are not recorded again.
            if (edge == 0 || !featureOfEdge.emplace(edge, all[f]).second)
                continue;
            const MDLEdge e(edge);
            for (const MILResult<MDLVertex>& v : {e.GetStartVertex(), e.GetEndVertex()}) {
                const int tag = v.IsOk() ? v.GetValue().GetTag() : 0;
                if (tag == 0)
                    continue;
                // The lookup has to come before the index below, which creates the entry. The
                // separate list keeps the vertices in the order met, where the map would sort them
                // by tag.
                if (edgesAt.find(tag) == edgesAt.end())
                    vertices.push_back(tag);
                edgesAt[tag].push_back(edge);
            }
        }
    }
    auto featuresAt = [&](int vertex) {
        AQVList<CflFeature*> out;
        for (int edge : edgesAt[vertex])
            out.AddUnique(featureOfEdge[edge]);
        return out;
    };

    // A leaf chain that meets more than one other leaf chain at a vertex stands alone.
    for (int v : vertices) {
        const AQVList<CflFeature*> fs = featuresAt(v);
        for (int i = 0; i < fs.GetCount(); ++i) {
            CflLeafChain* leaf = fs[i]->GetLeafChain();
            if (!leaf)
                continue;
            AQVList<CflLeafChain*> met;
            met.Append(leaf);
            const AQVList<CflFeature*> second = fs[i]->GetSecondCrossNeighbours();
            for (int k = 0; k < second.GetCount(); ++k)
                if (second[k] && fs.Find(second[k]) && second[k]->GetLeafChain())
                    met.AddUnique(second[k]->GetLeafChain());
            // The count includes the leaf chain itself: with one other it is 2 and nothing
            // happens, with two others it is 3 and the chain is taken out.
            if (met.GetCount() > 2)
                CflStandAlone(leaf, chains);
        }
    }

    // At a vertex of more than three edges, leaf chains that continue one another share one root.
    for (int v : vertices) {
        // Counts the edges of the body at the vertex, not only the blend edges recorded above. A
        // failed query gives 0 and skips the vertex.
        if (CflEdgeCountAt(v) <= 3)
            continue;
        const AQVList<CflFeature*> fs = featuresAt(v);
        std::vector<CflLeafChain*> ls; // a feature without leaf chain counts as one null entry
        bool nullSeen = false;
        for (int i = 0; i < fs.GetCount(); ++i) {
            CflLeafChain* leaf = fs[i]->GetLeafChain();
            if (!leaf) {
                if (!nullSeen)
                    ls.push_back(nullptr);
                nullSeen = true;
                continue;
            }
            bool known = false;
            for (CflLeafChain* l : ls)
                known = known || l == leaf;
            if (!known)
                ls.push_back(leaf);
        }
        if (ls.size() <= 1)
            continue;
        // One pair of cross neighbours is enough to bring together the leaf chains of the whole
        // vertex.
        bool connected = false;
        for (size_t j = 0; j < ls.size() && !connected; ++j) {
            if (!ls[j])
                continue;
            const AQVList<CflLeafChain*> cross = ls[j]->GetCrossNeighbourLeafChains();
            for (size_t k = j + 1; k < ls.size() && !connected; ++k)
                connected = ls[k] && cross.Find(ls[k]);
        }
        if (connected) {
            CflLeafChain* best = nullptr;
            // The root with the most leaf chains takes in the others, which keeps moves few; on
            // equal counts the earlier one stays. With roots of 2, 5 and 5 the second is chosen.
            for (CflLeafChain* l : ls)
                if (l && (!best || l->GetRoot()->GetLeafChains().GetCount() >
                                       best->GetRoot()->GetLeafChains().GetCount()))
                    best = l;
            CflChain* root = best->GetRoot();
            for (CflLeafChain* l : ls)
                if (l && l->GetRoot() != root)
                    CflMoveUnder(l, root);
            continue;
        }
        for (size_t n = 0; n < ls.size(); ++n) {
            CflLeafChain* ln = ls[n];
            if (!ln)
                continue;
            const AQVList<CflLeafChain*> second = ln->GetSecondCrossNeighbourLeafChains();
            bool split = false;
            for (size_t m = n + 1; m < ls.size(); ++m) {
                CflLeafChain* lm = ls[m];
                if (!lm || lm == ln)
                    continue;
                // Without cross neighbours the pairs decide: second cross neighbours are brought
                // under one root, while a pair that shares a root without being such neighbours
                // makes the earlier leaf chain stand alone.
                if (second.Find(lm)) {
                    if (lm->GetRoot() != ln->GetRoot())
                        CflMoveUnder(lm, ln->GetRoot());
                } else if (lm->GetRoot() == ln->GetRoot()) {
                    split = true;
                    break;
                }
            }
            if (split)
                CflStandAlone(ln, chains);
        }
    }
    // A single chain with vertex blends: the created edges of its edge blends are carried on into
    // the vertex blends that follow them.
    int vertexBlend = 0;
    for (int f = 0; f < all.GetCount(); ++f)
        if (all[f]->GetTopologicalType() == 2)
            vertexBlend = 1;
    // This method only adds to the list, so a count of 1 also means that no leaf chain was set
    // apart above.
    if (chains.GetCount() == 1 && vertexBlend)
        ExtendCreatedEdgesToVertexBlends(all);
}
