/*
 * Groups blends into trees of chains and sorts them by which rests on which. Blends find each
 * other through a map from first blend face to blend; the neighbour lists that LinkFeatures fills
 * from it drive the growth of leaf chains, so linking has to come first. MergeChains and
 * OrderByDegree keep their working state as temporary marks in the chains' value lists and remove
 * them from the listed chains before returning. Merging wraps its groups in new roots, and
 * TidyRoots afterwards cuts the list back to the roots and deletes the empty ones.
 */
#include "Chamfil/Recognise/CflChainBuilder.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "MIL/para/MDL/MDLVertex.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVTolerance.h"

namespace {

constexpr const char* kMergeMark = "MergeChain";
constexpr const char* kChainDegreeMark = "ChainDegree";
// The fixed radius tolerance of chain merging; it does not follow the unit factor.
constexpr double kChainRadiusTolerance = 0.0001;

// Blends without a constant radius count as 0 and therefore sort behind those that have one.
double CflConstantRadiusOf(const CflFeature* f) {
    const CflGeom* geom = f ? f->GetGeom() : nullptr;
    return geom && geom->GetKind() == 1 ? static_cast<const CflConstEdgeFillet*>(geom)->GetRadius() : 0.0;
}

int CflFirstBlendFaceOf(const CflFeature* f) {
    CflFeatureData* data = f ? f->GetData() : nullptr;
    return data ? data->GetBlendFaces().FirstOrZero() : 0;
}

// The face of the partner coedge; 0 without partner.
int CflFaceOfPartner(int coedge) {
    const MILCoEdge partner = QVCoEdge(coedge).GetPartner();
    if (partner.GetTag() == 0) return 0;
    return QVCoEdge(partner).GetFace().GetTag();
}

// A mark that is not stored counts as not set.
bool CflMarkIsSet(CflChain* chain, const char* name) {
    std::int32_t value = 0;
    return chain->GetValueList()->GetBoolValue(name, &value) && value;
}

// A missing vertex or a failed query gives 0, so it cannot pass the test for more than three
// edges.
int CflVertexEdgeCount(const MDLVertex& vertex) {
    if (vertex.GetTag() == 0) return 0;
    AqvLinkList<int> edges;
    if (!vertex.GetAllEdges(edges).IsOk()) return 0;
    return edges.num_entry();
}

// The blends whose first blend face lies across the coedges given.
template <class Add>
void CflForBlendsAcross(const AQVList<int>& coedges, const std::unordered_map<int, CflFeature*>& onFace, Add add) {
    // A coedge without partner yields face 0, which LinkFeatures keeps out of the map, so it is
    // passed over. The callback runs per coedge: a blend met across two coedges is reported twice.
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const auto found = onFace.find(CflFaceOfPartner(coedges[i]));
        if (found != onFace.end()) add(found->second);
    }
}

}  // namespace

int CompareFeatureRadius(const CflFeature* a, const CflFeature* b) {
    if (!a || !b) return 0;
    return std::fabs(CflConstantRadiusOf(a)) - std::fabs(CflConstantRadiusOf(b)) > QV_RESABS ? 1 : -1;
}

double GetChainRadius(const CflChain* chain) {
    if (!chain) return 0.0;
    const AQVList<CflFeature*> feats = chain->GetFeatures();
    for (int i = 0; i < feats.GetCount(); ++i)
        if (feats[i] && feats[i]->GetGeom() && feats[i]->GetGeom()->GetKind() == 1) return CflConstantRadiusOf(feats[i]);
    return 0.0;
}

int ChainsHaveSameRadius(const CflChain* a, const CflChain* b) {
    const double ra = GetChainRadius(a), rb = GetChainRadius(b);
    if (ra == 0.0 || rb == 0.0) return 0;
    return std::fabs(ra - rb) <= kChainRadiusTolerance ? 1 : 0;
}

// Looks only from a's coedges towards b's faces, so swapping the arguments can change the answer.
// One busy end of the shared edge is enough.
int ChainsMeetAtBusyVertex(const CflChain* a, const CflChain* b) {
    if (!a || !b) return 0;
    const AQVList<int> faces = b->GetBlendFaces();
    const AQVList<CflFeature*> feats = a->GetFeatures();
    for (int i = 0; i < feats.GetCount(); ++i) {
        CflFeatureData* data = feats[i] ? feats[i]->GetData() : nullptr;
        if (!data) continue;
        const AQVList<int>& second = data->GetFifthIdList();
        for (int k = 0; k < second.GetCount(); ++k) {
            if (!faces.Find(CflFaceOfPartner(second[k]))) continue;
            const MILEdge edge = QVCoEdge(second[k]).GetEdge();
            if (CflVertexEdgeCount(edge.GetStartVertex()) > 3 || CflVertexEdgeCount(edge.GetEndVertex()) > 3) return 1;
        }
    }
    return 0;
}

// Without buildLeafChains the chains already in the list are merged and ordered as they are.
// Tidying comes last because merging nests chains under new roots and splitting cycles can empty a
// root.
void CflChainBuilder::BuildChains(AQVList<CflFeature*>& features, AQVList<CflChain*>& chains) const {
    LinkFeatures(features);
    if (m_options.buildLeafChains) MakeLeafChains(features, chains);
    if (m_options.mergeCrossNeighbours || m_options.mergeSecondCrossNeighbours)
        MergeChains(chains, m_options.mergeCrossNeighbours, m_options.mergeSecondCrossNeighbours);
    CflChainOrderer().OrderAndSplitCycles(chains);
    TidyRoots(chains);
}

void CflChainBuilder::TidyRoots(AQVList<CflChain*>& chains) {
    // Only roots stay listed; each is flattened, and a root left without leaf chains goes.
    AQVList<CflChain*> kept;
    for (int i = 0; i < chains.GetCount(); ++i) {
        CflChain* chain = chains[i];
        // A chain with a parent leaves the list but is not deleted, since it lives on under its
        // root.
        if (!chain || chain->GetParent()) continue;
        chain->Flatten();
        if (chain->GetLeafChains().GetCount() == 0) {
            delete chain;
        } else {
            kept.AddUnique(chain);
        }
    }
    chains = kept;
}

void CflChainBuilder::AssignFacesToLeafChains(const AQVList<int>& faces,
                                              const AQVList<CflChain*>& chains) const {
    // The first blend face of each chained blend, with the leaf chains that hold it in list order.
    std::unordered_map<int, std::vector<CflLeafChain*>> chainsOnFace;
    std::unordered_map<const CflLeafChain*, int> order;
    for (int c = 0; c < chains.GetCount(); ++c) {
        if (!chains[c])
            continue;
        const AQVList<CflLeafChain*> leafs = chains[c]->GetLeafChains();
        for (int l = 0; l < leafs.GetCount(); ++l) {
            // The rank is the number of leaf chains met so far; emplace keeps the first rank if a
            // leaf chain turns up again.
            order.emplace(leafs[l], static_cast<int>(order.size()));
            const AQVList<CflFeature*> feats = leafs[l]->GetFeatures();
            for (int f = 0; f < feats.GetCount(); ++f)
                if (const int face = CflFirstBlendFaceOf(feats[f]))
                    chainsOnFace[face].push_back(leafs[l]);
        }
    }
    for (int i = 0; i < faces.GetCount(); ++i) {
        CflLeafChain* target = nullptr;
        const QVLoop outer = QVFace(faces[i]).GetOuterLoop();
        QVTagList coedges;
        // A face without outer loop keeps an empty list and is assigned to no chain.
        if (!outer.IsNull())
            outer.GetCoEdges(coedges);
        for (int k = 0; k < coedges.GetCount(); ++k) {
            const auto found = chainsOnFace.find(CflFaceOfPartner(coedges[k]));
            if (found == chainsOnFace.end())
                continue;
            // The lowest rank wins over the order of the coedges: a face bordering leaf chains of
            // ranks 4 and 1 goes to rank 1, whichever it meets first.
            for (CflLeafChain* leaf : found->second)
                if (!target || order[leaf] < order[target])
                    target = leaf;
        }
        if (target)
            target->AddAssignedFace(faces[i]);
    }
}

void CflChainBuilder::LinkFeatures(AQVList<CflFeature*>& features) const {
    AQVList<CflFeature*> copy = features;
    std::unordered_map<int, CflFeature*> onFace;
    // If two blends name the same first face, emplace keeps the earlier one, and neighbours are
    // linked to that one.
    for (int i = 0; i < copy.GetCount(); ++i)
        if (const int face = CflFirstBlendFaceOf(copy[i])) onFace.emplace(face, copy[i]);
    for (int i = 0; i < copy.GetCount(); ++i) {
        CflFeature* f = copy[i];
        CflFeatureData* data = f ? f->GetData() : nullptr;
        if (!data) continue;
        CflForBlendsAcross(data->GetFourthIdList(), onFace, [f](CflFeature* g) { f->AddCrossNeighbour(g); });
        CflForBlendsAcross(data->GetFifthIdList(), onFace, [f](CflFeature* g) { f->AddSecondCrossNeighbour(g); });
        // Writes both directions at once, so that support and resting lists stay mirror images of
        // each other.
        auto support = [f](CflFeature* g) {
            f->AddSupportFeature(g);
            g->AddRestingFeature(f);
        };
        if (CflSupportUsesFins(data->GetSide1Support())) CflForBlendsAcross(data->GetSide1Edges(), onFace, support);
        if (CflSupportUsesFins(data->GetSide2Support())) CflForBlendsAcross(data->GetSide2Edges(), onFace, support);
    }
    for (int i = 0; i < copy.GetCount(); ++i) {
        if (!copy[i]) continue;
        const AQVList<CflFeature*> support = copy[i]->GetSupportFeatures();
        for (int j = 0; j < support.GetCount(); ++j) {
            for (int k = j + 1; k < support.GetCount(); ++k) {
                CflFeature* g1 = support[j];
                CflFeature* g2 = support[k];
                if (!g1 || !g2 || !g1->GetData() || !g2->GetData()) continue;
                AQVList<int> sides1 = g1->GetData()->GetSide1Faces();
                sides1.AddAllUnique(g1->GetData()->GetSide2Faces());
                bool shared = false;
                // Two blends that carry the same third blend become second cross neighbours if
                // they have a side face in common. Side faces {10, 11} and {11, 12} share 11, so
                // the two are linked both ways.
                for (int s = 0; s < sides1.GetCount() && !shared; ++s)
                    shared = g2->GetData()->GetSide1Faces().Find(sides1[s]) || g2->GetData()->GetSide2Faces().Find(sides1[s]);
                if (!shared) continue;
                g1->AddSecondCrossNeighbour(g2);
                g2->AddSecondCrossNeighbour(g1);
            }
        }
    }
    // The list places an item before the pivot when the comparator of (pivot, item) is negative, so
    // the largest radius comes first.
    copy.Sort(CompareFeatureRadius);
    features = copy;
}

// Grows each leaf chain breadth first over cross neighbours, starting from blends not yet in one.
// Type 2 blends with cross neighbours start no chain; they join at the end. For edge blends A and
// B with a type 2 blend V between them, A and B get separate leaf chains and V is then added to
// both.
void CflChainBuilder::MakeLeafChains(AQVList<CflFeature*>& features, AQVList<CflChain*>& chains) const {
    for (int i = 0; i < features.GetCount(); ++i) {
        CflFeature* f = features[i];
        if (!f || f->GetLeafChain()) continue;
        if (f->GetTopologicalType() == 2 && f->GetCrossNeighbours().GetCount() > 0) continue;
        CflLeafChain* leaf = new CflLeafChain;
        leaf->AddFeature(f);
        AQVList<CflFeature*> walk;
        walk.Append(f);
        for (int w = 0; w < walk.GetCount(); ++w) {
            CflFeature* g = walk[w];
            // Type 2 blends end the walk, so a chain does not spread through them to the blends
            // beyond.
            if (!g || g->GetTopologicalType() == 2) continue;
            if (!g->GetLeafChain()) leaf->AddFeature(g);
            // The list grows while it is walked; adding only new entries keeps a closed ring of
            // blends from looping without end.
            walk.AddAllUnique(g->GetCrossNeighbours());
        }
        CflChain* root = new CflChain;
        root->AddSubChain(leaf);
        chains.Append(root);
    }
    for (int c = 0; c < chains.GetCount(); ++c) {
        if (!chains[c]) continue;
        const AQVList<CflLeafChain*> leafs = chains[c]->GetLeafChains();
        for (int l = 0; l < leafs.GetCount(); ++l) {
            // A copy, so the type 2 blends added below do not bring in their own neighbours.
            const AQVList<CflFeature*> feats = leafs[l]->GetFeatures();
            for (int i = 0; i < feats.GetCount(); ++i) {
                if (!feats[i]) continue;
                const AQVList<CflFeature*> cross = feats[i]->GetCrossNeighbours();
                for (int k = 0; k < cross.GetCount(); ++k)
                    if (cross[k] && cross[k]->GetTopologicalType() == 2) leafs[l]->AddFeature(cross[k]);
            }
        }
    }
}

// Collects groups breadth first from each unmarked seed. A seed that finds no partner is wrapped
// in a new root too, so the resulting list holds new chains only.
void CflChainBuilder::MergeChains(AQVList<CflChain*>& chains, int mergeCross, int mergeSecondCross) const {
    CflChainOrderer().OrderByDegree(chains);
    for (int i = 0; i < chains.GetCount(); ++i)
        if (chains[i]) chains[i]->GetValueList()->SetBoolValue(kMergeMark, 0);
    AQVList<CflChain*> result;
    for (int s = 0; s < chains.GetCount(); ++s) {
        CflChain* seed = chains[s];
        if (!seed || CflMarkIsSet(seed, kMergeMark)) continue;
        seed->GetValueList()->SetBoolValue(kMergeMark, 1);
        AQVList<CflChain*> group;
        group.Append(seed);
        for (int g = 0; g < group.GetCount(); ++g) {
            CflChain* x = group[g];
            if (mergeCross) {
                const AQVList<CflChain*> cross = x->GetCrossNeighbourChains();
                for (int k = 0; k < cross.GetCount(); ++k) {
                    if (!cross[k] || CflMarkIsSet(cross[k], kMergeMark)) continue;
                    // Marked on joining the group, not when visited, so a chain reachable from two
                    // members is not queued twice.
                    cross[k]->GetValueList()->SetBoolValue(kMergeMark, 1);
                    group.Append(cross[k]);
                }
            }
            if (mergeSecondCross) {
                const AQVList<CflChain*> second = x->GetSecondCrossNeighbourChains();
                for (int k = 0; k < second.GetCount(); ++k) {
                    CflChain* y = second[k];
                    if (!y || CflMarkIsSet(y, kMergeMark)) continue;
                    // The vertex test uses the chain being visited, but the radius is held against
                    // the seed so that it cannot drift: from a seed of 1.0, 1.00008 joins while
                    // 1.00016 does not, though it is close to 1.00008.
                    if (!ChainsMeetAtBusyVertex(x, y) && !ChainsHaveSameRadius(seed, y)) continue;
                    y->GetValueList()->SetBoolValue(kMergeMark, 1);
                    group.Append(y);
                }
            }
        }
        CflChain* merged = new CflChain;
        for (int g = 0; g < group.GetCount(); ++g) merged->AddSubChain(group[g]);
        result.Append(merged);
    }
    for (int i = 0; i < chains.GetCount(); ++i)
        if (chains[i]) chains[i]->GetValueList()->RemoveValue(kMergeMark);
    chains = result;
}

// A chain's degree is the number of chains still resting on it, and it is output at 0. If A rests
// on B and B on C, the list C, B, A starts with degrees 1, 1, 0; A goes out and frees B, B frees
// C, and the result is A, B, C.
void CflChainOrderer::OrderByDegree(AQVList<CflChain*>& chains) const {
    for (int i = 0; i < chains.GetCount(); ++i)
        if (chains[i]) chains[i]->GetValueList()->SetLongValue(kChainDegreeMark, chains[i]->GetRestingChains().GetCount());
    AQVList<CflChain*> work = chains;
    AQVList<CflChain*> result;
    while (work.GetCount() > 0) {
        AQVList<CflChain*> next;
        for (int i = 0; i < work.GetCount(); ++i) {
            CflChain* k = work[i];
            std::int64_t degree = 0;
            if (k) k->GetValueList()->GetLongValue(kChainDegreeMark, &degree);
            if (degree != 0) {
                next.Append(k);
                continue;
            }
            result.Append(k);
            if (!k) continue;
            const AQVList<CflChain*> support = k->GetSupportChains();
            for (int s = 0; s < support.GetCount(); ++s) {
                std::int64_t d = 0;
                QVValueList* values = support[s]->GetValueList();
                // Only chains carrying the mark are counted down; a support chain outside the list
                // has none and is left alone.
                if (values->GetLongValue(kChainDegreeMark, &d)) values->SetLongValue(kChainDegreeMark, d - 1);
            }
        }
        // A pass that outputs nothing would repeat forever, so the remaining chains are appended
        // in their present order.
        if (next.GetCount() == work.GetCount()) {
            for (int i = 0; i < work.GetCount(); ++i) result.Append(work[i]);
            break;
        }
        work = next;
    }
    for (int i = 0; i < chains.GetCount(); ++i)
        if (chains[i]) chains[i]->GetValueList()->RemoveValue(kChainDegreeMark);
    chains = result;
}

void CflChainOrderer::OrderAndSplitCycles(AQVList<CflChain*>& chains) const {
    OrderByDegree(chains);
    // Detached chains go into this second list, so the loop over the first one is not disturbed.
    AQVList<CflChain*> working = chains;
    bool changed = false;
    for (int i = 0; i < chains.GetCount(); ++i) {
        CflChain* root = chains[i];
        if (!root) continue;
        const AQVList<CflFeature*> feats = root->GetFeatures();
        for (int f = 0; f < feats.GetCount(); ++f) {
            CflLeafChain* leaf = feats[f] ? feats[f]->GetLeafChain() : nullptr;
            if (!leaf) continue;
            bool closes = false;
            const AQVList<CflFeature*> resting = feats[f]->GetRestingFeatures();
            for (int r = 0; r < resting.GetCount() && !closes; ++r) {
                if (!resting[r] || !resting[r]->GetLeafChain()) continue;
                CflChain* other = resting[r]->GetLeafChain()->GetRoot();
                int at = i + 1;
                // The blend's resting neighbour belongs to another listed root, and this root is
                // itself in that root's resting closure: the two depend on each other, so no order
                // could satisfy both.
                closes = chains.Find(other, &at) && other->GetRestingClosure().Find(root);
            }
            if (!closes) continue;
            leaf->GetRoot()->RemoveSubChain(leaf);
            CflChain* alone = new CflChain;
            alone->AddSubChain(leaf);
            working.Append(alone);
            changed = true;
        }
    }
    if (!changed) return;
    // The new chains were appended at the end and the detachment changed who rests on whom, so the
    // degrees are worked out again.
    OrderByDegree(working);
    chains = working;
}
