// The tree nodes of hole chains, user-defined compound holes and hole grooves.
#include <cstdio>

#include "addon/CYMHoleModule.h"
#include "addon/CYMHostAccess.h"
#include "addon/CYMPresenterSupport.h"
#include "featuremodel/CMfgCompoundHole.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgHoleGrooveFeature.h"
#include "interfaces/IKIVUEnt.h"
#include "interfaces/IKIVUScene.h"

CYMHoleModule::~CYMHoleModule() = default;

// Ignores both arguments and returns 0, so a caller learns from this presenter that nothing was
// taken out of the tree or the display.
int CYMHoleModule::RemoveFeatureDisplay(CMfgFeature*, HTREEITEM) { return 0; }

// Grooves branch off to their own builder. Chains and compound holes share the path below: make
// the group, insert the node, join the parent's group, then hang holes, relations and wire bodies
// under the new item. The group comes first because the node refers to it and AddChainHoles finds
// it again through the item.
int CYMHoleModule::AddFeatureNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) {
    if (!feature) return 0;
    const int type = feature->GetType();
    if (type == 55) {
        AddHoleGrooveNode(feature, parent, number);
        return 1;
    }
    if (type != 2 && type != 16) return 0;
    IKIVUEnt* group = ymqv::MakeGroup(kYMFeatureGroupId, feature, ymqv::kRed, ymqv::kBronze);
    if (!group) return 0;
    CString name = "HoleChain ";
    // A compound hole shows its own name, with a null name turned into empty text. If the cast
    // fails, the chain label set above stays.
    if (type == 16)
        if (auto* user = dynamic_cast<CMfgUserDefinedCompoundHole*>(feature)) name = user->GetName() ? user->GetName() : "";
    HTREEITEM item = ymqv::InsertNode(ymqv::Numbered(name, "%d", number), parent, group, 2, true);
    if (IKIVUEnt* parentGroup = ymqv::GroupOfItem(parent)) parentGroup->AddMembers(1, &group);
    AddChainHoles(feature, item);
    AddParentFeatures(feature, item);
    AddChildFeatures(feature, item);
    AddInteractingFeatures(feature, item);
    ymqv::AddWireBodyNodes(feature, item, group);
    return 1;
}

// Puts one node per member hole under the chain's item and joins each hole's group to the chain's
// group. A feature that is not a CMfgHoleChain returns at once, before the scene's lists are
// cleared.
void CYMHoleModule::AddChainHoles(CMfgFeature* chain, HTREEITEM item) {
    CMfgHoleChain* holeChain = dynamic_cast<CMfgHoleChain*>(chain);
    if (!holeChain) return;
    IKIVUEnt* chainGroup = ymqv::GroupOfItem(item);
    CMfgPtrList holes;
    holeChain->GetHoleFeatures(holes);
    int count = 0;
    // The count advances in the loop header, so a skipped entry still uses up its number. With a
    // null second entry, three entries give the numbers 0 and 2, which keeps a label equal to the
    // position in the chain.
    for (CMfgPtrList::POSITION pos = holes.GetHeadPosition(); pos; ++count) {
        CMfgHoleFeature* hole = static_cast<CMfgHoleFeature*>(holes.GetNext(pos));
        if (!hole) continue;
        IKIVUEnt* group = ymqv::MakeGroup(kYMFeatureGroupId, hole, ymqv::kRed, ymqv::kBronze);
        if (!group) continue;
        ymqv::AddFaces(group, ymqv::FaceTags(hole));
        const char* label = hole->GetVolumeType() == 1 ? "Hole " : "Boss ";
        ymqv::InsertNode(ymqv::Numbered(label, "%d", count), item, group, 2, true);
        if (chainGroup) chainGroup->AddMembers(1, &group);
        // The relations of a hole go under the chain's item, beside the hole nodes, since the
        // hole's own item is not kept.
        AddParentFeatures(hole, item);
        AddChildFeatures(hole, item);
    }
    if (IKIVUScene* scene = ymqv::ActiveScene()) scene->ClearLists(0, 1);
}

int CYMHoleModule::AddHoleGrooveNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) {
    // The type is tested as well as the class, because this method is public and can be called
    // without AddFeatureNode's check. A null feature ends here too.
    CMfgHoleGrooveFeature* groove = feature && feature->GetType() == 55 ? dynamic_cast<CMfgHoleGrooveFeature*>(feature) : nullptr;
    if (!groove) return 0;
    IKIVUEnt* group = ymqv::MakeGroup(0, feature, ymqv::kRed, ymqv::kBronze);
    if (!group) return 0;
    HTREEITEM item = ymqv::InsertNode(ymqv::Numbered("HoleGroove ", "%d", number), parent, group, -1, true);
    const AQVList<int> faces = ymqv::FaceTags(feature);
    ymqv::AddFaces(group, faces);
    AddFaceListNode(feature, item, faces, "Feature Faces");
    // The virtual faces go in a list node of their own and are not added to the groove's group,
    // which holds the feature faces.
    AQVList<int> virtualFaces;
    groove->GetVirtualFaces(virtualFaces);
    AddFaceListNode(feature, item, virtualFaces, "Virtual Faces");
    AQVList<QVProfileSegment*> profile;
    groove->GetProfile(profile);
    AddProfileNode(feature, item, profile, "Profile");
    AddParentFeatures(feature, item);
    AddChildFeatures(feature, item);
    if (IKIVUEnt* parentGroup = ymqv::GroupOfItem(parent)) parentGroup->AddMembers(1, &group);
    return 1;
}

// An empty list returns 0 and leaves no node, so a groove without virtual faces shows no empty
// heading.
int CYMHoleModule::AddFaceListNode(CMfgFeature* feature, HTREEITEM item, const AQVList<int>& faces, const char* label) {
    if (faces.GetCount() == 0) return 0;
    IKIVUEnt* group = ymqv::MakeGroup(kYMSubGroupId, feature, ymqv::kRed, ymqv::kRed);
    if (!group) return 0;
    ymqv::AddFaces(group, faces);
    ymqv::InsertNode(label, item, group, 4, true);
    if (IKIVUScene* scene = ymqv::ActiveScene()) scene->AddToAuxList(group);
    return 1;
}

// Returns 1 on each path, also when there are no segments or no group could be made, so the result
// does not tell whether a node was added.
int CYMHoleModule::AddProfileNode(CMfgFeature* feature, HTREEITEM item, const AQVList<QVProfileSegment*>& segments,
                                  const char* label) {
    if (segments.GetCount() == 0) return 1;
    IKIVUEnt* group = ymqv::MakeGroup(kYMSubGroupId, feature, ymqv::kRed, ymqv::kRed);
    if (!group) return 1;
    // The segments' wire bodies are drawn by the part's kernel session object.
    CYMActivePart part;
    // Without an active part or its session the node is still inserted, with no drawn members. A
    // segment that yields no entity is left out and the others go on.
    if (CYMGetActivePart(part) && part.session)
        for (int i = 0; i < segments.GetCount(); ++i)
            if (IKIVUEnt* drawn = ymqv::DrawProfileSegment(part.session, segments[i])) group->AddMembers(1, &drawn);
    ymqv::InsertNode(label, item, group, 4, true);
    if (IKIVUScene* scene = ymqv::ActiveScene()) scene->AddToAuxList(group);
    return 1;
}
