// The tree node of a compound hole.
#include "addon/CYMCompHoleModule.h"
#include "addon/CYMHostAccess.h"
#include "addon/CYMPresenterSupport.h"
#include "featuremodel/CMfgHoleChain.h"
#include "interfaces/IKIVUEnt.h"

CYMCompHoleModule::~CYMCompHoleModule() = default;

int CYMCompHoleModule::RemoveFeatureDisplay(CMfgFeature*, HTREEITEM) { return 0; }

int CYMCompHoleModule::AddFeatureNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) {
    CMfgHoleChain* chain = dynamic_cast<CMfgHoleChain*>(feature);
    // A node needs the feature and a tree to show it in; without them nothing is made.
    if (!chain || !ymqv::ActiveTree()) return 0;
    IKIVUEnt* group = ymqv::MakeGroup(kYMFeatureGroupId, feature, ymqv::kRed, ymqv::kBronze);
    if (!group) return 0;
    HTREEITEM item = ymqv::InsertNode(ymqv::Numbered(GetFeatureName(feature), "%d", number), parent, group, 2, true);
    CMfgPtrList holes;
    chain->GetHoleFeatures(holes);
    for (CMfgPtrList::POSITION pos = holes.GetHeadPosition(); pos;)
        ymqv::AddFaces(group, ymqv::FaceTags(static_cast<CMfgFeature*>(holes.GetNext(pos))));
    if (IKIVUEnt* parentGroup = ymqv::GroupOfItem(parent)) parentGroup->AddMembers(1, &group);
    if (m_setupListing == 0) {
        AddParentFeatures(feature, item);
        AddChildFeatures(feature, item);
        AddInteractingFeatures(feature, item);
    }
    ymqv::AddWireBodyNodes(feature, item, group);
    return 1;
}
