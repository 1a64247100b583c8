#include "Chamfil/Recognise/CflChains.h"

#include "Chamfil/Recognise/CflBlendProbe.h"
#include "Chamfil/Recognise/CflClusters.h"

namespace {

using CflNeighbourGetter = AQVList<CflFeature*> (CflFeature::*)() const;

// The distinct root chains of the leaf chains of the blends in one neighbour list.
AQVList<CflChain*> CflChainNeighbourRoots(const CflChain& chain, CflNeighbourGetter list) {
    AQVList<CflChain*> out;
    const AQVList<CflFeature*> feats = chain.GetFeatures();
    for (int i = 0; i < feats.GetCount(); ++i) {
        if (!feats[i]) continue;
        const AQVList<CflFeature*> near = (feats[i]->*list)();
        for (int k = 0; k < near.GetCount(); ++k)
            if (near[k] && near[k]->GetLeafChain()) out.AddUnique(near[k]->GetLeafChain()->GetRoot());
    }
    out.Remove(const_cast<CflChain&>(chain).GetRoot());
    return out;
}

AQVList<CflLeafChain*> CflLeafNeighbours(const AQVList<CflFeature*>& feats, CflNeighbourGetter list) {
    AQVList<CflLeafChain*> out;
    for (int i = 0; i < feats.GetCount(); ++i) {
        if (!feats[i]) continue;
        const AQVList<CflFeature*> near = (feats[i]->*list)();
        for (int k = 0; k < near.GetCount(); ++k)
            if (near[k] && near[k]->GetLeafChain()) out.AddUnique(near[k]->GetLeafChain());
    }
    return out;
}

AQVList<CflChain*> CflChainClosure(AQVList<CflChain*> out, AQVList<CflChain*> (CflChain::*step)() const) {
    for (int i = 0; i < out.GetCount(); ++i) {
        if (!out[i]) continue;
        const AQVList<CflChain*> more = (out[i]->*step)();
        for (int k = 0; k < more.GetCount(); ++k) out.AddUnique(more[k]);
    }
    return out;
}

// 1 for the side kinds that stand on a support face: spring (1) and spring between blends (4).
bool CflStandsOnSupport(int kind) { return kind == 1 || kind == 4; }

}  // namespace

CflChain::~CflChain() {
    for (int i = 0; i < m_subChains.GetCount(); ++i) {
        CflChain* sub = m_subChains[i];
        if (!sub) continue;
        m_subChains[i] = nullptr;
        sub->m_parent = nullptr;
        delete sub;
    }
    m_subChains.RemoveAll();
    if (m_cluster) m_cluster->DropChain(this);
}

void CflChain::AddSubChain(CflChain* chain) {
    if (!chain || IsLeaf() || chain == this) return;
    // A chain above this one would close a loop in the tree.
    for (CflChain* up = m_parent; up; up = up->m_parent)
        if (up == chain) return;
    // A chain has one owner: it leaves the tree it hung in before.
    if (chain->m_parent && chain->m_parent != this) chain->m_parent->m_subChains.Remove(chain);
    m_subChains.AddUnique(chain);
    chain->m_parent = this;
    m_suppressed = -1;
}

void CflChain::RemoveSubChain(CflChain* chain) {
    if (!chain || chain == this) return;
    m_subChains.Remove(chain);
    chain->m_parent = nullptr;
    for (int i = 0; i < m_subChains.GetCount(); ++i)
        if (m_subChains[i]) m_subChains[i]->RemoveSubChain(chain);
}

CflChain* CflChain::GetRoot() {
    CflChain* root = this;
    while (root->m_parent) root = root->m_parent;
    return root;
}

AQVList<CflLeafChain*> CflChain::GetLeafChains() const {
    AQVList<CflLeafChain*> out;
    for (int i = 0; i < m_subChains.GetCount(); ++i) {
        CflChain* sub = m_subChains[i];
        if (!sub) continue;
        if (sub->IsLeaf()) out.AddUnique(static_cast<CflLeafChain*>(sub));
        out.AddAllUnique(sub->GetLeafChains());
    }
    return out;
}

void CflChain::Flatten() {
    const AQVList<CflLeafChain*> leafs = GetLeafChains();
    for (int i = 0; i < leafs.GetCount(); ++i) RemoveSubChain(leafs[i]);
    AQVList<CflChain*> between = m_subChains;
    m_subChains.RemoveAll();
    for (int i = 0; i < between.GetCount(); ++i) {
        if (!between[i]) continue;
        between[i]->m_parent = nullptr;
        delete between[i];
    }
    for (int i = 0; i < leafs.GetCount(); ++i) AddSubChain(leafs[i]);
}

AQVList<CflFeature*> CflChain::GetFeatures() const {
    AQVList<CflFeature*> out;
    CollectFeatures(out);
    return out;
}

void CflChain::CollectFeatures(AQVList<CflFeature*>& out) const {
    if (IsLeaf()) {
        const AQVList<CflFeature*> own = GetFeatures();
        for (int i = 0; i < own.GetCount(); ++i) out.Append(own[i]);
        return;
    }
    const AQVList<CflLeafChain*> leafs = GetLeafChains();
    for (int i = 0; i < leafs.GetCount(); ++i) {
        const AQVList<CflFeature*> feats = leafs[i]->GetFeatures();
        for (int k = 0; k < feats.GetCount(); ++k) {
            CflFeature* f = feats[k];
            if (f && f->GetTopologicalType() == 2) {
                out.AddUnique(f);
            } else {
                out.Append(f);
            }
        }
    }
}

int CflChain::GetBlendType() const {
    const AQVList<CflFeature*> feats = GetFeatures();
    for (int i = 0; i < feats.GetCount(); ++i)
        if (feats[i]) return feats[i]->GetType();
    return 0;
}

AQVList<int> CflChain::GetBlendFaces() const {
    AQVList<int> out;
    const AQVList<CflFeature*> feats = GetFeatures();
    for (int i = 0; i < feats.GetCount(); ++i) {
        CflFeatureData* data = feats[i] ? feats[i]->GetData() : nullptr;
        if (const int face = data ? data->GetBlendFaces().FirstOrZero() : 0) out.AddUnique(face);
    }
    return out;
}

AQVList<int> CflChain::GetSideFaces() const {
    AQVList<int> out;
    const AQVList<CflFeature*> feats = GetFeatures();
    for (int i = 0; i < feats.GetCount(); ++i) {
        CflFeatureData* data = feats[i] ? feats[i]->GetData() : nullptr;
        if (!data) continue;
        out.AddAllUnique(data->GetSide1Faces());
        out.AddAllUnique(data->GetSide2Faces());
    }
    return out;
}

AQVList<int> CflChain::GetAssignedFaces() const {
    AQVList<int> out;
    const AQVList<CflLeafChain*> leafs = GetLeafChains();
    for (int i = 0; i < leafs.GetCount(); ++i)
        if (leafs[i]) out.AddAllUnique(leafs[i]->GetOwnAssignedFaces());
    return out;
}

AQVList<CflChain*> CflChain::GetRestingChains() const {
    return CflChainNeighbourRoots(*this, &CflFeature::GetRestingFeatures);
}
AQVList<CflChain*> CflChain::GetSupportChains() const {
    return CflChainNeighbourRoots(*this, &CflFeature::GetSupportFeatures);
}
AQVList<CflChain*> CflChain::GetCrossNeighbourChains() const {
    return CflChainNeighbourRoots(*this, &CflFeature::GetCrossNeighbours);
}
AQVList<CflChain*> CflChain::GetSecondCrossNeighbourChains() const {
    return CflChainNeighbourRoots(*this, &CflFeature::GetSecondCrossNeighbours);
}
AQVList<CflChain*> CflChain::GetSupportClosure() const {
    return CflChainClosure(GetSupportChains(), &CflChain::GetSupportChains);
}
AQVList<CflChain*> CflChain::GetRestingClosure() const {
    return CflChainClosure(GetRestingChains(), &CflChain::GetRestingChains);
}

int CflChain::IsSuppressed() const {
    if (m_suppressed != -1) return m_suppressed >= 1 ? 1 : 0;
    const AQVList<CflFeature*> feats = GetFeatures();
    for (int i = 0; i < feats.GetCount(); ++i)
        if (feats[i] && !feats[i]->IsSuppressed()) return 0;
    return 1;
}

void CflChain::SetSuppressed(int value) {
    m_suppressed = value;
    const AQVList<CflFeature*> feats = GetFeatures();
    for (int i = 0; i < feats.GetCount(); ++i)
        if (feats[i]) feats[i]->SetSuppressed(value);
}

int CflChain::IsClearOfRestingBlends() const {
    const AQVList<CflFeature*> feats = GetFeatures();
    for (int i = 0; i < feats.GetCount(); ++i) {
        if (!feats[i]) continue;
        const AQVList<CflFeature*> resting = feats[i]->GetRestingFeatures();
        for (int k = 0; k < resting.GetCount(); ++k)
            if (resting[k] && !feats.Find(resting[k]) && !resting[k]->IsSuppressed()) return 0;
    }
    return 1;
}

int CflChain::IsSuppressible() const {
    const AQVList<CflLeafChain*> leafs = GetLeafChains();
    for (int i = 0; i < leafs.GetCount(); ++i)
        if (leafs[i] && !leafs[i]->IsSuppressible()) return 0;
    return 1;
}

int CflChain::IsCliffChain() const {
    const AQVList<CflLeafChain*> leafs = GetLeafChains();
    for (int i = 0; i < leafs.GetCount(); ++i)
        if (leafs[i] && !leafs[i]->IsCliffChain()) return 0;
    return 1;
}

int CflChain::HasForeignEdge() const {
    const AQVList<CflLeafChain*> leafs = GetLeafChains();
    for (int i = 0; i < leafs.GetCount(); ++i)
        if (leafs[i] && leafs[i]->HasForeignEdge())
            return 1;
    return 0;
}

int CflLeafChain::HasForeignEdge() const {
    for (int i = 0; i < m_features.GetCount(); ++i)
        if (m_features[i] && m_features[i]->GetGeom() && CflBlendProbe(m_features[i]).HasForeignEdge())
            return 1;
    return 0;
}

void CflLeafChain::AddFeature(CflFeature* feature) {
    if (!feature) return;
    m_features.AddUnique(feature);
    feature->SetLeafChain(this);
}

int CflLeafChain::ReplaceFeature(const CflFeature* from, CflFeature* to) {
    if (!to)
        return 0;
    int replaced = 0;
    for (int i = 0; i < m_features.GetCount(); ++i) {
        if (m_features[i] != from)
            continue;
        m_features[i] = to;
        replaced = 1;
    }
    if (replaced)
        to->SetLeafChain(this);
    return replaced;
}

int CflLeafChain::HasFlaggedFeature() const {
    for (int i = 0; i < m_features.GetCount(); ++i)
        if (m_features[i] && m_features[i]->GetData() && m_features[i]->GetData()->IsFlagA()) return 1;
    return 0;
}

int CflLeafChain::HasMixedStateFeature() const {
    for (int i = 0; i < m_features.GetCount(); ++i)
        if (m_features[i] && m_features[i]->GetData() && m_features[i]->GetData()->IsFlagB()) return 1;
    return 0;
}

int CflLeafChain::IsSuppressible() const { return HasMixedStateFeature() || HasFlaggedFeature() ? 0 : 1; }

int CflLeafChain::IsCliffChain() const {
    int result = 0;
    for (int i = 0; i < m_features.GetCount(); ++i) {
        const CflFeature* f = m_features[i];
        if (!f || !f->GetData()) continue;
        const bool s1 = CflStandsOnSupport(f->GetData()->GetSide1Support());
        const bool s2 = CflStandsOnSupport(f->GetData()->GetSide2Support());
        if (s1 && s2 && f->GetTopologicalType() == 1) return 0;
        if (!s1 || !s2) result = 1;
    }
    return result;
}

AQVList<CflLeafChain*> CflLeafChain::GetRestingLeafChains() const {
    return CflLeafNeighbours(m_features, &CflFeature::GetRestingFeatures);
}
AQVList<CflLeafChain*> CflLeafChain::GetSupportLeafChains() const {
    return CflLeafNeighbours(m_features, &CflFeature::GetSupportFeatures);
}
AQVList<CflLeafChain*> CflLeafChain::GetCrossNeighbourLeafChains() const {
    return CflLeafNeighbours(m_features, &CflFeature::GetCrossNeighbours);
}
AQVList<CflLeafChain*> CflLeafChain::GetSecondCrossNeighbourLeafChains() const {
    return CflLeafNeighbours(m_features, &CflFeature::GetSecondCrossNeighbours);
}

void TidyCflChainList(AQVList<CflChain*>& chains) {
    // Only roots stay; a removed chain belongs to its tree and is not deleted.
    for (int i = 0; i < chains.GetCount();) {
        CflChain* chain = chains[i];
        if (chain->GetRoot() != chain) {
            chains.Remove(chain);
            continue;
        }
        ++i;
    }
    AQVList<CflChain*> kept;
    for (int i = 0; i < chains.GetCount(); ++i) {
        CflChain* root = chains[i];
        root->Flatten();
        if (root->GetLeafChains().GetCount() == 0) {
            delete root;
            continue;
        }
        kept.Append(root);
    }
    chains.RemoveAll();
    for (int i = 0; i < kept.GetCount(); ++i) chains.Append(kept[i]);
}

int CollectNeighbourSideFaces(CflFeature* feature, AQVList<int>& faces) {
    if (!feature) return 0;
    AQVList<CflFeature*> work = feature->GetChainNeighbours();
    for (int i = 0; i < work.GetCount(); ++i) {
        CflFeature* g = work[i];
        if (!g) continue;
        CflFeatureData* data = g->GetData();
        if (data && data->GetSide1Faces().GetCount() > 0 && data->GetSide2Faces().GetCount() > 0) {
            faces.AddAllUnique(data->GetSide1Faces());
            faces.AddAllUnique(data->GetSide2Faces());
            return 1;
        }
        work.AddAllUnique(g->GetChainNeighbours());
    }
    return 0;
}
