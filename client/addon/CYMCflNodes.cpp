// The tree nodes of chamfer and fillet chains and of single fillets and chamfers.
#include "addon/CYMCflModule.h"
#include "afx/afxcmn.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "interfaces/IKIVUEnt.h"
#include "interfaces/IKIVUScene.h"

namespace {

// The label and icon of a single fillet or chamfer.
const char* CflMemberLabel(CMfgFilletFeature* blend, int& icon) {
    const int kind = blend ? blend->GetKind() : 0;
    icon = kind == 1 ? 17 : kind == 2 ? 18 : 0;
    return kind == 1 ? "Fillet " : kind == 2 ? "Chamfer " : "";
}

AQVList<int> CflBlendFaces(CMfgFilletFeature* blend) {
    AQVList<int> faces;
    if (blend) blend->GetBlendFaces(faces);
    return faces;
}

}  // namespace

CYMCflModule::~CYMCflModule() = default;

int CYMCflModule::RemoveFeatureDisplay(CMfgFeature* feature, HTREEITEM root) {
    // The module deletes the groups of its top-level nodes; the groups of a chain's member nodes
    // are this presenter's: they go here, before the chain's group that holds them.
    CMfgCflChain* chain = dynamic_cast<CMfgCflChain*>(feature);
    CTreeCtrl* tree = ymqv::ActiveTree();
    IKIVUScene* scene = ymqv::ActiveScene();
    if (!chain || !tree || !scene || !root || !tree->ItemExists(root)) return 0;
    int removed = 0;
    for (HTREEITEM item = tree->GetChildItem(root); item; item = tree->GetNextSiblingItem(item)) {
        IKIVUEnt* chainGroup = ymqv::GroupOfItem(item);
        if (!chainGroup || chainGroup->GetData() != feature) continue;
        for (HTREEITEM child = tree->GetChildItem(item); child; child = tree->GetNextSiblingItem(child)) {
            IKIVUEnt* member = ymqv::GroupOfItem(child);
            if (!member || member == chainGroup) continue;
            chainGroup->RemoveMember(member);
            tree->SetItemData(child, 0);
            scene->DeleteEntity(member);
            ++removed;
        }
    }
    return removed;
}

int CYMCflModule::AddFeatureNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) {
    // A single fillet or chamfer gets a node of its own, like a chain member.
    if (CMfgFilletFeature* blend = dynamic_cast<CMfgFilletFeature*>(feature)) {
        IKIVUEnt* group = ymqv::MakeGroup(kYMFeatureGroupId, blend, ymqv::kRed, ymqv::kLightBlue);
        if (!group) return 0;
        int icon = 0;
        const char* label = CflMemberLabel(blend, icon);
        ymqv::InsertNode(ymqv::Numbered(label, "%d", number), parent, group, icon, true);
        ymqv::AddFaces(group, CflBlendFaces(blend));
        return 1;
    }
    CMfgCflChain* chain = dynamic_cast<CMfgCflChain*>(feature);
    if (!chain) return 0;
    IKIVUEnt* group = ymqv::MakeGroup(0, feature, ymqv::kRed, ymqv::kTeal);
    if (!group) return 0;
    const int kind = chain->GetChainKind();
    const char* label = kind == 1 ? "Fillet Chain " : kind == 2 ? "Chamfer Chain " : "";
    const int icon = kind == 1 ? 17 : kind == 2 ? 18 : 0;
    HTREEITEM item = ymqv::InsertNode(ymqv::Numbered(label, "%d", number), parent, group, icon, true);
    IKIVUScene* scene = ymqv::ActiveScene();
    const AQVList<int> faces = ymqv::FaceTags(feature);
    for (int i = 0; scene && i < faces.GetCount(); ++i) {
        IKIVUEnt* entity = scene->FindEntity(faces[i]);
        if (!entity) continue;
        entity->SetHighlightColor(ymqv::kRed);
        entity->SetColor(ymqv::kTeal);
        // The chain's group is not drawn with the features: its faces show in their own colours.
        entity->SetOwnMaterial(1);
        group->AddMembers(1, &entity);
    }
    AddChainMembers(feature, item);
    return 1;
}

void CYMCflModule::AddChainMembers(CMfgFeature* chain, HTREEITEM item) {
    CMfgCflChain* cflChain = dynamic_cast<CMfgCflChain*>(chain);
    if (!cflChain) return;
    IKIVUEnt* chainGroup = ymqv::GroupOfItem(item);
    CMfgPtrList members;
    cflChain->GetMemberFeatures(members);
    int count = 0;
    for (CMfgPtrList::POSITION pos = members.GetHeadPosition(); pos;) {
        CMfgFilletFeature* member = dynamic_cast<CMfgFilletFeature*>(static_cast<CMfgFeature*>(members.GetNext(pos)));
        ++count;
        if (!member) continue;
        IKIVUEnt* group = ymqv::MakeGroup(kYMFeatureGroupId, member, ymqv::kRed, ymqv::kLightBlue);
        if (!group) continue;
        int icon = 0;
        const char* label = CflMemberLabel(member, icon);
        ymqv::InsertNode(*label ? ymqv::Numbered(label, "%d", count) : CString(), item, group, icon, true);
        ymqv::AddFaces(group, CflBlendFaces(member));
        if (chainGroup) chainGroup->AddMembers(1, &group);
    }
}
