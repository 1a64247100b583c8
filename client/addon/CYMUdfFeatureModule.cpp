/*
 * Turns a user feature into tree nodes and parameter rows. AddFeatureNode leads: it makes the
 * feature's node, then hangs the face mapping and the face groups under that node's item, so the
 * node has to exist first. Each group reaches the tree as the data of its item. A feature of
 * another class can still get its node and a "Face-Groups" heading, but no mapping, no groups
 * below the heading and no rows.
 */
#include "addon/CYMUdfFeatureModule.h"

#include "addon/CYMPresenterSupport.h"
#include "featuremodel/CMfgUserFeature.h"
#include "interfaces/IKIVUEnt.h"
#include "interfaces/IKIVUScene.h"

CYMUdfFeatureModule::~CYMUdfFeatureModule() = default;

CDisplay CYMUdfFeatureModule::GetParameters(CMfgFeature* feature, CDisplay display) {
    auto* user = dynamic_cast<CMfgUserFeature*>(feature);
    if (!user) return display;
    // A null template name drops only this row; the face count and both flags follow regardless.
    if (user->GetTemplateName()) display.AddString("Template Name", user->GetTemplateName());
    display.AddInt("Feat Faces", ymqv::FaceTags(user).GetCount());
    display.AddString("Seed Feat", user->GetSeedFlag() == 1 ? "YES" : "NO");
    display.AddString("Same Sized Feat", user->GetSameSizeFlag() == 1 ? "YES" : "NO");
    return display;
}

int CYMUdfFeatureModule::AddFeatureNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) {
    HTREEITEM item = nullptr;
    if (!ymqv::AddFeatureGroupNode(feature, GetFeatureName(feature), parent, number, item)) return 0;
    if (auto* user = dynamic_cast<CMfgUserFeature*>(feature)) {
        AQVOrderedMap<int, int> map;
        user->GetFaceCorrespondence(map);
        AddFaceFaceMappingNode(&map, item);
    }
    AddFaceGroupsNode(feature, item);
    if (IKIVUScene* scene = ymqv::ActiveScene()) scene->ClearLists(0, 1);
    return 1;
}

IKIVUEnt* CYMUdfFeatureModule::AddFaceFaceMappingNode(const AQVOrderedMap<int, int>* map, HTREEITEM item) {
    IKIVUScene* scene = ymqv::ActiveScene();
    if (!map || map->GetCount() == 0 || !scene) return nullptr;
    IKIVUEnt* mapping = ymqv::MakeGroup(kYMFeatureGroupId, nullptr, ymqv::kRed, ymqv::kBlue);
    if (!mapping) return nullptr;
    // The heading goes in before the loop because each pair needs its item as parent. It therefore
    // stays, without children, when every entry is skipped below.
    HTREEITEM mappingItem = ymqv::InsertNode("Face-Face Mapping", item, mapping, 9, true);
    AQVOrderedMap<int, int>::POSITION pos = map->GetStartPosition();
    while (pos) {
        int key = 0, value = 0;
        map->GetNextAssoc(pos, key, value);
        IKIVUEnt* first = scene->FindEntity(key);
        IKIVUEnt* second = scene->FindEntity(value);
        // For an entry 12 to 40 with only 40 in the scene, the pair holds one member; with neither
        // found, no pair is made.
        if (!first && !second) continue;
        IKIVUEnt* pair = ymqv::MakeGroup(kYMSubGroupId, nullptr, ymqv::kRed, ymqv::kBlue);
        if (!pair) continue;
        if (first) pair->AddMembers(1, &first);
        if (second) pair->AddMembers(1, &second);
        ymqv::InsertNode("Face-Face", mappingItem, pair, 9, true);
        mapping->AddMembers(1, &pair);
    }
    return mapping;
}

IKIVUEnt* CYMUdfFeatureModule::AddFaceGroupsNode(CMfgFeature* feature, HTREEITEM item) {
    IKIVUEnt* folder = ymqv::MakeGroup(kYMFeatureGroupId, nullptr, nullptr, nullptr);
    HTREEITEM folderItem = ymqv::InsertNode("Face-Groups", item, folder, -1, true);
    auto* user = dynamic_cast<CMfgUserFeature*>(feature);
    if (!user || !folderItem) return folder;
    YMFaceSetRecord record;
    record.parent = folderItem;
    record.color = ymqv::kBronze;
    record.select = ymqv::kRed;
    for (int which = 0; which < 4; ++which) {
        // One record serves all four rounds, so its list is emptied to keep the tags of one group
        // out of the next.
        record.faces.RemoveAll();
        switch (which) {
        case 0: record.label = "Feature Faces"; user->GetFaces(record.faces); break;
        case 1: record.label = "Base Faces"; user->GetBaseFaces(record.faces); break;
        case 2: record.label = "Bottom Faces"; user->GetBottomFaces(record.faces); break;
        default: record.label = "Contour Faces"; user->GetContourFaces(record.faces); break;
        }
        // An empty list makes no node here. The returned group is not added to the folder's group;
        // it is reached through its own tree item.
        MakeFaceGroup(record);
    }
    return folder;
}
