#include "Chamfil/Recognise/CflClusters.h"

#include <cstdint>
#include <unordered_set>

#include "Chamfil/Recognise/CflChainBuilder.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "modelutil/TopologyAccessors.h"

namespace {

constexpr const char* kClusteredMark = "Is_Clustered";
constexpr const char* kClusterDegreeMark = "ClusterDegree";

bool CflChainIsClustered(CflChain* chain) {
    std::int32_t value = 0;
    return chain->GetValueList()->GetBoolValue(kClusteredMark, &value) && value;
}

AQVList<CflCluster*> CflNeighbourClusters(const CflCluster& self, AQVList<CflChain*> (CflChain::*step)() const) {
    AQVList<CflCluster*> out;
    const AQVList<CflChain*> chains = self.GetChains();
    for (int i = 0; i < chains.GetCount(); ++i) {
        const AQVList<CflChain*> near = (chains[i]->*step)();
        for (int k = 0; k < near.GetCount(); ++k)
            if (near[k]) out.AddUnique(near[k]->GetCluster());
    }
    out.Remove(const_cast<CflCluster*>(&self));
    return out;
}

bool CflSideIsSimple(int kind, const AQVList<int>& springs) {
    if (kind == 2 || kind == 5) return true;
    return kind == 1 && GetEdgeCurveKind(QVCoEdge(springs[0]).GetEdge()) != 8;
}

}  // namespace

CflClusterOptions* init_cfl_cluster_options(CflClusterOptions* options) {
    if (options) *options = CflClusterOptions();
    return options;
}

CflCluster::~CflCluster() {
    for (int i = 0; i < m_chains.GetCount(); ++i)
        if (m_chains[i] && m_chains[i]->GetCluster() == this) m_chains[i]->SetCluster(nullptr);
    m_chains.RemoveAll();
}

void CflCluster::AddChain(CflChain* chain) {
    if (!chain) return;
    if (chain->GetCluster() && chain->GetCluster() != this) chain->GetCluster()->DropChain(chain);
    m_chains.AddUnique(chain);
    chain->SetCluster(this);
}

AQVList<CflCluster*> CflCluster::GetRestingClusters() const {
    return CflNeighbourClusters(*this, &CflChain::GetRestingChains);
}
AQVList<CflCluster*> CflCluster::GetSupportClusters() const {
    return CflNeighbourClusters(*this, &CflChain::GetSupportChains);
}

int CflClusterBuilder::HasSimpleSides(const CflFeature* feature) {
    CflFeatureData* data = feature ? feature->GetData() : nullptr;
    if (!data) return 0;
    const AQVList<int>& s1 = data->GetSide1Edges();
    const AQVList<int>& s2 = data->GetSide2Edges();
    if (s1.GetCount() == 0 || s2.GetCount() == 0) return 1;
    return CflSideIsSimple(data->GetSide1Support(), s1) && CflSideIsSimple(data->GetSide2Support(), s2) ? 1 : 0;
}

int CflClusterBuilder::BuildClusters(AQVList<CflChain*>& chains, AQVList<CflCluster*>& clusters) const {
    for (int i = 0; i < chains.GetCount(); ++i)
        if (chains[i]) chains[i]->GetValueList()->SetBoolValue(kClusteredMark, 0);
    // Chains given to a cluster of this run. A chain that one group reaches after an earlier
    // cluster took it stays in the earlier one: in two clusters it would be removed twice.
    std::unordered_set<CflChain*> taken;
    int number = 0;
    for (int s = 0; s < chains.GetCount(); ++s) {
        CflChain* seed = chains[s];
        if (!seed || CflChainIsClustered(seed)) continue;
        CflCluster* cluster = new CflCluster;
        cluster->SetNumber(number++);
        seed->GetValueList()->SetBoolValue(kClusteredMark, 1);
        AQVList<CflChain*> group;
        group.Append(seed);
        auto join = [&](CflChain* root) {
            if (!root || taken.count(root)) return;
            root->GetValueList()->SetBoolValue(kClusteredMark, 1);
            group.AddUnique(root);
        };
        for (int g = 0; g < group.GetCount(); ++g) {
            CflChain* q = group[g];
            if (!q) continue;
            const AQVList<CflFeature*> feats = q->GetFeatures();
            for (int i = 0; i < feats.GetCount(); ++i) {
                CflFeature* f = feats[i];
                CflFeatureData* data = f ? f->GetData() : nullptr;
                if (!data) continue;
                const AQVList<CflFeature*> support = f->GetSupportFeatures();
                const bool onBlend = data->GetSide1Support() == 4 || data->GetSide2Support() == 4;
                if (onBlend)
                    for (int k = 0; k < support.GetCount(); ++k)
                        if (support[k] && support[k]->GetLeafChain()) join(support[k]->GetLeafChain()->GetRoot());
                if (!m_clusterAcrossNonSimpleSides) continue;
                if (!onBlend)
                    for (int k = 0; k < support.GetCount(); ++k)
                        if (support[k] && !HasSimpleSides(support[k]) && support[k]->GetLeafChain())
                            join(support[k]->GetLeafChain()->GetRoot());
                if (HasSimpleSides(f)) continue;
                const AQVList<CflFeature*> resting = f->GetRestingFeatures();
                for (int k = 0; k < resting.GetCount(); ++k) {
                    if (!resting[k] || !resting[k]->GetLeafChain()) continue;
                    const AQVList<CflChain*> roots = resting[k]->GetLeafChain()->GetRestingChains();
                    for (int r = 0; r < roots.GetCount(); ++r) join(roots[r]);
                }
            }
        }
        CflChainOrderer().OrderByDegree(group);
        for (int g = 0; g < group.GetCount(); ++g) {
            cluster->AddChain(group[g]);
            taken.insert(group[g]);
        }
        clusters.Append(cluster);
    }
    return chains.GetCount();
}

void CflClusterBuilder::OrderClusters(AQVList<CflCluster*>& clusters) const {
    for (int i = 0; i < clusters.GetCount(); ++i) {
        if (!clusters[i]) continue;
        clusters[i]->GetValueList()->SetLongValue(kClusterDegreeMark, clusters[i]->GetRestingClusters().GetCount());
    }
    AQVList<CflCluster*> work = clusters;
    AQVList<CflCluster*> result;
    while (work.GetCount() > 0) {
        AQVList<CflCluster*> next;
        for (int i = 0; i < work.GetCount(); ++i) {
            CflCluster* k = work[i];
            std::int64_t degree = 0;
            if (k) k->GetValueList()->GetLongValue(kClusterDegreeMark, &degree);
            if (degree != 0) {
                next.Append(k);
                continue;
            }
            result.Append(k);
            if (!k) continue;
            const AQVList<CflCluster*> support = k->GetSupportClusters();
            for (int s = 0; s < support.GetCount(); ++s) {
                if (!support[s]) continue;
                std::int64_t d = 0;
                QVValueList* values = support[s]->GetValueList();
                if (values->GetLongValue(kClusterDegreeMark, &d)) values->SetLongValue(kClusterDegreeMark, d - 1);
            }
        }
        if (next.GetCount() == work.GetCount()) {
            for (int i = 0; i < work.GetCount(); ++i) result.Append(work[i]);
            break;
        }
        work = next;
    }
    for (int i = 0; i < clusters.GetCount(); ++i)
        if (clusters[i]) clusters[i]->GetValueList()->RemoveValue(kClusterDegreeMark);
    clusters = result;
}
