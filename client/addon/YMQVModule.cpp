/*
 * Shared drawing and tree helpers of the presenters, and the base class with its do-nothing
 * defaults. A node is made in two halves: MakeGroup creates a coloured group in the active scene,
 * and InsertNode stores that group as the data of a new tree item, from which GroupOfItem gets it
 * back. The relation headings build on this: AddRelationHeading collects the related features and
 * calls AddRelatedFeatureNode for each, which labels the feature by its place in the active part's
 * container. The scene and the tree are looked up anew on each call, so a missing one yields null
 * or no action.
 */
#include "addon/YMQVModule.h"

#include <cstdio>

#include "addon/CYMHostAccess.h"
#include "afx/afxcmn.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureContainer.h"
#include "featuremodel/CMfgUserFeature.h"
#include "interfaces/IKIVUApp.h"
#include "interfaces/IKIVUDoc.h"
#include "interfaces/IKIVUEnt.h"
#include "interfaces/IKIVUScene.h"

namespace ymqv {

const float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float kLightBlue[4] = {0.5f, 0.5f, 1.0f, 1.0f};
const float kBronze[4] = {0.7921f, 0.6705f, 0.4378f, 1.0f};
const float kCyan[4] = {0.0f, 1.0f, 1.0f, 1.0f};
const float kTeal[4] = {0.0f, 0.5f, 0.5f, 1.0f};
const float kOlive[4] = {0.4023f, 0.5273f, 0.0234f, 1.0f};
const float kBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// Walks from host to document to view and gives null as soon as one of them is missing; callers
// test for that.
CTreeCtrl* ActiveTree() {
    IKIVUApp* host = CYMGetHostApp();
    IKIVUDoc* document = host ? host->GetActiveDoc() : nullptr;
    CTreeView* view = document ? document->GetTreeView() : nullptr;
    return view ? &view->GetTreeCtrl() : nullptr;
}

IKIVUScene* ActiveScene() {
    IKIVUApp* host = CYMGetHostApp();
    return host ? host->GetActiveScene() : nullptr;
}

// A null colour leaves that colour of the new group unset, so callers pass null for groups that
// need none. The result is null without an active scene or when the group can't be created.
IKIVUEnt* MakeGroup(long long id, void* userData, const float* select, const float* color) {
    IKIVUScene* scene = ActiveScene();
    IKIVUEnt* group = scene ? scene->CreateGroup(0, 0, nullptr, nullptr) : nullptr;
    if (!group) return nullptr;
    group->SetId(id);
    group->SetData(userData);
    if (select) group->SetHighlightColor(select);
    if (color) group->SetColor(color);
    return group;
}

void AddFaces(IKIVUEnt* group, const AQVList<int>& tags) {
    IKIVUScene* scene = ActiveScene();
    if (!group || !scene) return;
    for (int i = 0; i < tags.GetCount(); ++i) {
        // A tag with no entity in the scene is passed over, so the group can end up with fewer
        // members than there are tags.
        IKIVUEnt* entity = scene->FindEntity(tags[i]);
        if (entity) group->AddMembers(1, &entity);
    }
}

AQVList<int> FaceTags(CMfgFeature* feature) {
    AQVList<int> tags;
    if (feature) feature->GetFaces(tags);
    return tags;
}

// A null parent puts the node at the root, and a negative icon leaves the item's image alone. The
// group may be null; the item then carries null data. With giveGroupItem the group also learns its
// item, which makes the link work in both directions.
HTREEITEM InsertNode(const char* label, HTREEITEM parent, IKIVUEnt* group, int icon, bool giveGroupItem) {
    CTreeCtrl* tree = ActiveTree();
    if (!tree) return nullptr;
    HTREEITEM item = tree->InsertItem(label, parent ? parent : TVI_ROOT, TVI_LAST);
    if (!item) return nullptr;
    tree->SetItemData(item, reinterpret_cast<DWORD_PTR>(group));
    if (icon >= 0) tree->SetItemImage(item, icon, icon);
    if (group && giveGroupItem) group->SetData2(item);
    return item;
}

IKIVUEnt* GroupOfItem(HTREEITEM item) {
    CTreeCtrl* tree = ActiveTree();
    if (!tree || !item) return nullptr;
    return reinterpret_cast<IKIVUEnt*>(tree->GetItemData(item));
}

// The format must take exactly one int, as the number is narrowed to int before printing. Only the
// formatted part has to fit the 64 bytes; the label is joined afterwards and may be longer.
CString Numbered(const char* label, const char* format, long long number) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, static_cast<int>(number));
    return CString(label) + buffer;
}

}  // namespace ymqv

YMQVModule::~YMQVModule() = default;

// The defaults show nothing: rows come back as they were given, and 0 reports that no node was
// added.
CDisplay YMQVModule::GetParameters(CMfgFeature*, CDisplay display) { return display; }
int YMQVModule::AddFeatureNode(CMfgFeature*, HTREEITEM, unsigned) { return 0; }
int YMQVModule::AddMcVolumeNode(CMfgFeature*, HTREEITEM, unsigned) { return 0; }
int YMQVModule::RemoveFeatureDisplay(CMfgFeature*, HTREEITEM) { return 0; }
CDisplay YMQVModule::GetProfileCurveParameters(CMfgFeature*, CDisplay display, int, int) { return display; }
CDisplay YMQVModule::GetPathProfileParameters(CMfgFeature*, CDisplay display, int, int) { return display; }
int YMQVModule::AddFaceProfileAssociation(const AQVOrderedMap<int, void*>&, HTREEITEM, const CMfgPtrList*) { return 0; }

namespace {

// The order matters: the value is the index into the headings and icons tables below, so a new
// relation needs an entry in both at the same place.
enum class YMRelation { Parents, Children, Constituents, Interacting };

void AddRelationHeading(YMQVModule& presenter, CMfgFeature* feature, HTREEITEM parent, YMRelation relation) {
    if (!feature) return;
    CMfgPtrList related;
    switch (relation) {
        case YMRelation::Parents: feature->GetParentFeatures(related); break;
        case YMRelation::Children: feature->GetChildFeatures(related); break;
        case YMRelation::Constituents: feature->GetConstituentFeatures(related); break;
        case YMRelation::Interacting: feature->GetInteractingFeatures(related); break;
    }
    // Leaves before the heading is made, so no relation shows up as an empty heading.
    if (related.IsEmpty()) return;
    static const char* const headings[] = {"Parent Features", "Child Features", "Constituent Features",
                                           "Interacting Features"};
    static const int icons[] = {10, 11, 11, 13};
    const int kind = static_cast<int>(relation);
    IKIVUEnt* heading = ymqv::MakeGroup(kYMSubGroupId, feature, nullptr, nullptr);
    HTREEITEM item = ymqv::InsertNode(headings[kind], parent, heading, icons[kind], false);
    if (!item) return;
    for (CMfgPtrList::POSITION pos = related.GetHeadPosition(); pos;) {
        CMfgFeature* shown = static_cast<CMfgFeature*>(related.GetNext(pos));
        const int flag = relation == YMRelation::Constituents ? 1 : 0;
        // A parent that can't be shown is replaced by the first of its own parents that can. The
        // search goes up one level only, and the other relations have no such fallback.
        if (!presenter.AddRelatedFeatureNode(shown, item, flag) && relation == YMRelation::Parents && shown) {
            CMfgPtrList ancestors;
            shown->GetParentFeatures(ancestors);
            for (CMfgPtrList::POSITION a = ancestors.GetHeadPosition(); a;) {
                CMfgFeature* ancestor = static_cast<CMfgFeature*>(ancestors.GetNext(a));
                if (presenter.AddRelatedFeatureNode(ancestor, item, 0)) {
                    shown = ancestor;
                    break;
                }
            }
        }
        // This second group holds just the faces and gets no tree item; it joins the heading's
        // group beside the one that AddRelatedFeatureNode adds.
        IKIVUEnt* faces = ymqv::MakeGroup(0, nullptr, ymqv::kRed, nullptr);
        if (!faces) continue;
        ymqv::AddFaces(faces, ymqv::FaceTags(shown));
        if (heading) heading->AddMembers(1, &faces);
    }
}

}  // namespace

void YMQVModule::AddParentFeatures(CMfgFeature* feature, HTREEITEM parent) {
    AddRelationHeading(*this, feature, parent, YMRelation::Parents);
}
void YMQVModule::AddChildFeatures(CMfgFeature* feature, HTREEITEM parent) {
    AddRelationHeading(*this, feature, parent, YMRelation::Children);
}
void YMQVModule::AddConstituentFeatures(CMfgFeature* feature, HTREEITEM parent) {
    AddRelationHeading(*this, feature, parent, YMRelation::Constituents);
}
void YMQVModule::AddInteractingFeatures(CMfgFeature* feature, HTREEITEM parent) {
    AddRelationHeading(*this, feature, parent, YMRelation::Interacting);
}

// Gives 0 when the feature is null, there is no active part, or the feature is not in the searched
// list. AddRelationHeading relies on that 0 to try a parent's ancestors.
int YMQVModule::AddRelatedFeatureNode(CMfgFeature* feature, HTREEITEM heading, int constituents) {
    if (!feature) return 0;
    CYMActivePart part;
    CMfgFeatureContainer* container = CYMGetActivePart(part) ? part.container : nullptr;
    if (!container) return 0;
    CMfgPtrList list;
    if (constituents == 1)
        container->GetConstituentFeatures(list);
    else
        container->GetAllFeatures(list);
    int position = 0;
    int member = 0;
    // Category 5 skips the search and so can't fail for being absent from the list; its position
    // stays 0, and the label ends in " 0".
    if (feature->GetCategory() != 5) {
        int count = 0;
        bool found = false;
        for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos && !found;) {
            CMfgFeature* item = static_cast<CMfgFeature*>(list.GetNext(pos));
            // Counted before the comparison, so positions start at 1. Null entries count too.
            ++count;
            if (item == feature) {
                // A feature may also sit inside a chain of the list. It then takes the chain's
                // position, plus its own 1-based place within the chain as member.
                found = true;
            } else if (CMfgFeatureChain* chain = item && item->GetType() == 47 ? dynamic_cast<CMfgFeatureChain*>(item) : nullptr) {
                CMfgPtrList members;
                chain->GetFeatures(members);
                int index = 0;
                for (CMfgPtrList::POSITION m = members.GetHeadPosition(); m;) {
                    ++index;
                    if (members.GetNext(m) == feature) {
                        member = index;
                        found = true;
                        break;
                    }
                }
            }
            if (found) position = count;
        }
        if (!found) return 0;
    }
    IKIVUEnt* group = ymqv::MakeGroup(kYMFeatureGroupId, feature, ymqv::kRed, ymqv::kLightBlue);
    const CString name = GetFeatureName(feature);
    CString label;
    // For a name "Hole" at position 3 and member 2, the two nested calls give "Hole 3_ 2". Without
    // a member the number follows the name directly, as in "Hole3"; other categories get a blank,
    // as in "Hole 3", even when found inside a chain.
    if (feature->GetCategory() == 4 && member > 0)
        label = ymqv::Numbered(ymqv::Numbered(name, " %d_", position), " %d", member);
    else if (feature->GetCategory() == 4)
        label = ymqv::Numbered(name, "%d", position);
    else
        label = ymqv::Numbered(name, " %d", position);
    HTREEITEM item = ymqv::InsertNode(label, heading, group, GetFeatureImage(feature), true);
    if (!item) return 0;
    ymqv::AddFaces(group, ymqv::FaceTags(feature));
    // The heading's group is found through its tree item, so the heading must have been inserted
    // with its group as item data.
    if (IKIVUEnt* headingGroup = ymqv::GroupOfItem(heading))
        if (group) headingGroup->AddMembers(1, &group);
    return 1;
}

// An empty face list or a missing scene gives null and no node. Without a parent item or a tree
// the group is still made and filled, and the caller gets it without a node.
IKIVUEnt* YMQVModule::MakeFaceGroup(const YMFaceSetRecord& record) {
    if (record.faces.GetCount() == 0 || !ymqv::ActiveScene()) return nullptr;
    IKIVUEnt* group = ymqv::MakeGroup(kYMUserFaceGroupId, record.userData, record.select, record.color);
    if (!group) return nullptr;
    if (record.parent && ymqv::ActiveTree()) ymqv::InsertNode(record.label, record.parent, group, 9, true);
    ymqv::AddFaces(group, record.faces);
    return group;
}
