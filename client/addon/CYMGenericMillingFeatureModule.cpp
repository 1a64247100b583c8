/*
 * Shows generic milling features and milling feature chains as tree nodes with coloured face
 * groups, and lists their counts as parameter rows. AddFeatureNode makes the node and its group,
 * then either hands a chain to AddChainMembers or colours the feature's own faces and adds
 * sub-groups for fillets and C-axis faces. Both paths end by adding child, parent and interacting
 * features below the node concerned. GetParameters works separately from the display and takes a
 * chain's axis from the cache held by the active part, so repeated queries do not recompute it.
 */
#include "addon/CYMGenericMillingFeatureModule.h"

#include "addon/CYMHostAccess.h"
#include "afx/afxcmn.h"
#include "featuremodel/CMfgGenericMillingFeature.h"
#include "featuremodel/CMfgUserFeature.h"
#include "interfaces/IKIVUEnt.h"
#include "interfaces/IKIVUScene.h"

namespace {

bool IsCAxisGenericType(int type) { return type == 52 || type == 53 || type == 54; }

// Accepts null, so callers can pass the result of a failed dynamic_cast and get an empty list.
AQVList<int> GenericSharedFillets(CMfgGenericMillingFeature* feature) {
    AQVList<int> faces;
    if (feature) feature->GetSFFs(faces);
    return faces;
}

// The sub-group gets no tree node of its own; its second data slot holds the item of the feature
// it belongs to. It is created even when faces is empty, and stays unattached when parentGroup is
// null.
void AddGenericSubGroup(IKIVUEnt* parentGroup, CMfgFeature* feature, HTREEITEM item, const float* select,
                        const AQVList<int>& faces) {
    IKIVUEnt* group = ymqv::MakeGroup(0, feature, select, ymqv::kOlive);
    if (!group) return;
    group->SetData2(item);
    ymqv::AddFaces(group, faces);
    if (parentGroup) parentGroup->AddMembers(1, &group);
}

}  // namespace

// Chains are matched by address, so an entry is meaningful only while its chain exists; Clear has
// to run before chains are replaced, or a new one at a reused address would get the old axis.
QVUnitVector CYMChainAxisCache::GetAxis(CMfgFeatureChain* chain) {
    for (const auto& entry : m_axes)
        if (entry.first == chain) return entry.second;
    QVUnitVector axis;
    ++m_computed;
    // A failed computation may have written to axis, so it is reset. The failure is cached too:
    // three requests for a chain without an axis raise m_computed by 1, not 3.
    if (!m_compute || !m_compute(chain, axis)) axis = QVUnitVector();
    m_axes.emplace_back(chain, axis);
    return axis;
}

CYMGenericMillingFeatureModule::~CYMGenericMillingFeatureModule() = default;

// Does no work for any feature and reports 0.
int CYMGenericMillingFeatureModule::RemoveFeatureDisplay(CMfgFeature*, HTREEITEM) { return 0; }

// The rows are added to the by-value copy of display, so the caller must use the returned one. A
// feature that is neither a chain nor generic milling gets it back unchanged.
CDisplay CYMGenericMillingFeatureModule::GetParameters(CMfgFeature* feature, CDisplay display) {
    if (CMfgFeatureChain* chain = dynamic_cast<CMfgFeatureChain*>(feature)) {
        CMfgPtrList members;
        chain->GetFeatures(members);
        // One row per member rather than a total: members with 4 and 6 faces give two "CSFs" rows,
        // 4 and 6.
        for (CMfgPtrList::POSITION pos = members.GetHeadPosition(); pos;)
            display.AddInt("CSFs", ymqv::FaceTags(static_cast<CMfgFeature*>(members.GetNext(pos))).GetCount());
        CYMActivePart part;
        QVUnitVector axis;
        // Without an active part or a cache the axis keeps its default value, and the row is still
        // added.
        if (CYMGetActivePart(part) && part.chainAxes) axis = part.chainAxes->GetAxis(chain);
        display.AddPosition("Chain Axis: ", axis.x(), axis.y(), axis.z());
        return display;
    }
    CMfgGenericMillingFeature* generic = dynamic_cast<CMfgGenericMillingFeature*>(feature);
    if (!generic) return display;
    display.AddInt("CSFs", ymqv::FaceTags(generic).GetCount());
    display.AddInt("SharedFilletFaces", GenericSharedFillets(generic).GetCount());
    if (IsCAxisGenericType(generic->GetType())) {
        AQVList<int> top, bottom, topCoedges, bottomCoedges;
        generic->GetTopFaces(top);
        generic->GetBottomFaces(bottom);
        generic->GetTopCoedges(topCoedges);
        generic->GetBottomCoedges(bottomCoedges);
        display.AddInt("TopFace", top.GetCount());
        display.AddInt("BottomFace", bottom.GetCount());
        display.AddInt("TopCoedges", topCoedges.GetCount());
        display.AddInt("BottomCoedges", bottomCoedges.GetCount());
    }
    return display;
}

int CYMGenericMillingFeatureModule::AddFeatureNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) {
    IKIVUScene* scene = ymqv::ActiveScene();
    if (!feature || !scene || !ymqv::ActiveTree()) return 0;
    IKIVUEnt* group = ymqv::MakeGroup(kYMSubGroupId, feature, ymqv::kRed, ymqv::kOlive);
    if (!group) return 0;
    HTREEITEM item = ymqv::InsertNode(ymqv::Numbered(GetFeatureName(feature), "%d", number), parent, group, -1, true);
    IKIVUEnt* parentGroup = ymqv::GroupOfItem(parent);
    if (!parentGroup) return 0;
    parentGroup->AddMembers(1, &group);
    // Type 47 is handled as a chain: its members carry the faces, so the image, colouring and
    // sub-group steps below are skipped.
    if (feature->GetType() == 47) {
        AddChainMembers(feature, item, number);
        return 1;
    }
    if (CTreeCtrl* tree = ymqv::ActiveTree()) {
        const int image = GetFeatureImage(feature);
        tree->SetItemImage(item, image, image);
    }
    const AQVList<int> faces = ymqv::FaceTags(feature);
    for (int i = 0; i < faces.GetCount(); ++i) {
        IKIVUEnt* entity = scene->FindEntity(faces[i]);
        // A face tag with no entity in the scene is skipped, and the remaining faces are still
        // coloured.
        if (!entity) continue;
        entity->SetHighlightColor(ymqv::kRed);
        entity->SetColor(ymqv::kOlive);
        group->AddMembers(1, &entity);
    }
    CMfgGenericMillingFeature* generic = dynamic_cast<CMfgGenericMillingFeature*>(feature);
    AddGenericSubGroup(group, feature, item, ymqv::kBlue, GenericSharedFillets(generic));
    if (generic && IsCAxisGenericType(feature->GetType())) {
        // Only those top and bottom faces that are faces of the feature.
        AQVList<int> top, bottom, ownTop, ownBottom;
        generic->GetTopFaces(top);
        generic->GetBottomFaces(bottom);
        // With top faces 11 and 12 and feature faces 12 and 13, only 12 goes into the sub-group.
        for (int i = 0; i < top.GetCount(); ++i)
            if (faces.Find(top[i])) ownTop.Append(top[i]);
        for (int i = 0; i < bottom.GetCount(); ++i)
            if (faces.Find(bottom[i])) ownBottom.Append(bottom[i]);
        AddGenericSubGroup(group, feature, item, ymqv::kBlue, ownTop);
        AddGenericSubGroup(group, feature, item, ymqv::kLightBlue, ownBottom);
    }
    AddChildFeatures(feature, item);
    AddParentFeatures(feature, item);
    AddInteractingFeatures(feature, item);
    return 1;
}

// Builds one node and one group per member under the chain's item. The result is 1 even when the
// feature is not a chain, in which case nothing is added.
int CYMGenericMillingFeatureModule::AddChainMembers(CMfgFeature* chain, HTREEITEM item, unsigned number) {
    CMfgFeatureChain* featureChain = dynamic_cast<CMfgFeatureChain*>(chain);
    if (!featureChain) return 1;
    IKIVUEnt* chainGroup = ymqv::GroupOfItem(item);
    CMfgPtrList members;
    featureChain->GetFeatures(members);
    int count = 0;
    for (CMfgPtrList::POSITION pos = members.GetHeadPosition(); pos;) {
        CMfgFeature* member = static_cast<CMfgFeature*>(members.GetNext(pos));
        IKIVUEnt* group = ymqv::MakeGroup(kYMFeatureGroupId, member, ymqv::kRed, ymqv::kOlive);
        if (!group) continue;
        // Counted only once the group exists, so a skipped member leaves no gap in the numbering.
        ++count;
        ymqv::AddFaces(group, ymqv::FaceTags(member));
        // For the second member of chain number 3, the inner call adds " 3_" and the outer one
        // "2", ending the label in " 3_2".
        const CString label = ymqv::Numbered(ymqv::Numbered(GetFeatureName(member), " %d_", number), "%d", count);
        HTREEITEM memberItem = ymqv::InsertNode(label, item, group, 7, true);
        AddGenericSubGroup(group, member, memberItem, ymqv::kBlue,
                           GenericSharedFillets(dynamic_cast<CMfgGenericMillingFeature*>(member)));
        // A missing chain group does not stop the loop; the member still gets its node and faces.
        if (chainGroup) chainGroup->AddMembers(1, &group);
        AddChildFeatures(member, memberItem);
        AddParentFeatures(member, memberItem);
        AddInteractingFeatures(member, memberItem);
    }
    if (IKIVUScene* scene = ymqv::ActiveScene()) scene->ClearLists(0, 1);
    return 1;
}
