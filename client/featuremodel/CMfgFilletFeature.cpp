#include "featuremodel/CMfgFilletFeature.h"

#include "featuremodel/CflRecords.h"
#include "featuremodel/QVObject.h"

CMfgFilletFeature::~CMfgFilletFeature() {
    delete m_pBlend;
    m_pBlend = nullptr;
}

int CMfgFilletFeature::GetKind() {
    if (!m_pBlend) return 0;
    const int t = m_pBlend->GetType();
    return (t == 1 || t == 2) ? t : 0;
}

int CMfgFilletFeature::GetGeometryType() {
    if (!m_pBlend || !m_pBlend->GetGeom()) return 0;
    const int k = m_pBlend->GetGeom()->GetKind();
    return (k >= 1 && k <= 5) ? k : 0;
}

int CMfgFilletFeature::GetAngleType() {
    if (!m_pBlend || !m_pBlend->GetGeom()) return 0;
    const int a = m_pBlend->GetGeom()->GetAngleType();
    return (a == 1 || a == 2) ? a : 0;
}

int CMfgFilletFeature::GetTopologicalType() {
    if (!m_pBlend) return 0;
    const int t = m_pBlend->GetTopologicalType();
    return (t == 1 || t == 2) ? t : 0;
}

int CMfgFilletFeature::GetValueCount() {
    switch (GetGeometryType()) {
        case 1: return 2;
        case 2: return static_cast<const CflVariableEdgeFillet*>(m_pBlend->GetGeom())->GetSampleCount() * 4 + 1;
        case 3: return 1;
        case 4: return 3;
        default: return 0;
    }
}

void CMfgFilletFeature::GetValues(double* values) {
    const int type = GetGeometryType();
    if (type == 0 || type == 5 || !values) return;
    const std::vector<double> v = CflGeomValues(m_pBlend->GetGeom());
    const int n = GetValueCount();
    if (type == 2) {
        values[0] = static_cast<double>((n - 1) / 4);
        for (int i = 1; i < n; ++i) values[i] = v[i - 1];
        return;
    }
    for (int i = 0; i < n; ++i) values[i] = i < static_cast<int>(v.size()) ? v[i] : 0.0;
}

CMfgFilletFeature* CMfgFilletFeature::Clone() {
    if (!m_pBlend) return nullptr;
    CMfgFilletFeature* copy = new CMfgFilletFeature;
    if (CflFeature* blend = cfl_feature_clone(m_pBlend)) copy->SetCflFeature(blend);
    copy->m_nSupport = m_nSupport;
    copy->m_Faces = m_Faces;
    copy->m_SideOne = m_SideOne;
    copy->m_SideTwo = m_SideTwo;
    copy->m_Fourth = m_Fourth;
    return copy;
}

CMfgCflChain::~CMfgCflChain() {
    delete m_pChainObject;
    m_pChainObject = nullptr;
    m_pChain = nullptr;
    while (!m_Members.IsEmpty()) {
        CMfgFeature* member = static_cast<CMfgFeature*>(m_Members.RemoveHead());
        if (!member) continue;
        DropReference(member);
        delete member;
    }
}

void CMfgCflChain::AddMemberFeatures(CMfgPtrList& members) {
    const CMfgPtrList snapshot(members);
    for (CMfgPtrList::POSITION pos = snapshot.GetHeadPosition(); pos;) {
        CMfgFeature* member = static_cast<CMfgFeature*>(snapshot.GetNext(pos));
        m_Members.AddTail(member);
        NoteReference(member);
    }
}

void CMfgCflChain::OnReferencedFeatureDeleted(CMfgFeature* deleted) {
    while (CMfgPtrList::POSITION pos = m_Members.Find(deleted)) {
        m_Members.RemoveAt(pos);
        DropReference(deleted);
    }
    CMfgFeature::OnReferencedFeatureDeleted(deleted);
}

void CMfgCflChain::AttachCflChain(CflChain* chain, QVObject* owner, int kind) {
    m_pChain = chain;
    m_pChainObject = owner;
    m_nChainKind = kind;
}

int CMfgCflChain::GetChainKind() {
    if (!m_pChain) return 0;
    return (m_nChainKind == 1 || m_nChainKind == 2) ? m_nChainKind : 0;
}
