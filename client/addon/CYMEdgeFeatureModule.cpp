/*
 * Presents one edge feature in two independent ways: AddFeatureNode builds a red group around its
 * edge and hangs it in the tree, and GetParameters appends its values to a display that is passed
 * in and returned by value. Both work out the feature's class for themselves, so neither has to
 * run first.
 */
#include "addon/CYMEdgeFeatureModule.h"

#include "featuremodel/CMfgMillingFeature.h"
#include "interfaces/IKIVUEnt.h"
#include "interfaces/IKIVUScene.h"

CYMEdgeFeatureModule::~CYMEdgeFeatureModule() = default;

const char* CYMEdgeFeatureModule::GetEndTypeText(int type) { return GetEdgeFeatureEndTypeText(type); }

CDisplay CYMEdgeFeatureModule::GetParameters(CMfgFeature* feature, CDisplay display) {
    CMfgEdgeFeature* edge = dynamic_cast<CMfgEdgeFeature*>(feature);
    // The cast gives null for a null feature as well as for another class; in both cases, and for
    // a type other than 45, the caller gets its display back without added rows.
    if (!edge || edge->GetType() != 45) return display;
    double v[3];
    edge->GetSetupDirection1(v);
    display.AddPosition("SetUp Direction 1", v[0], v[1], v[2]);
    edge->GetSetupDirection2(v);
    display.AddPosition("SetUp Direction 2", v[0], v[1], v[2]);
    edge->GetEndPosition1(v);
    display.AddPosition("End Position 1", v[0], v[1], v[2]);
    edge->GetEndPosition2(v);
    display.AddPosition("End Position 2", v[0], v[1], v[2]);
    display.AddString("Feature End1 Type", GetEndTypeText(edge->GetEnd1Type()));
    display.AddString("Feature End2 Type", GetEndTypeText(edge->GetEnd2Type()));
    return display;
}

int CYMEdgeFeatureModule::RemoveFeatureDisplay(CMfgFeature*, HTREEITEM) { return 0; }

int CYMEdgeFeatureModule::AddFeatureNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) {
    CMfgEdgeFeature* edge = dynamic_cast<CMfgEdgeFeature*>(feature);
    if (!edge) return 0;
    IKIVUScene* scene = ymqv::ActiveScene();
    IKIVUEnt* entity = scene ? scene->FindEntity(edge->GetEdge()) : nullptr;
    // Tested before MakeGroup, so an edge missing from the scene, or no active scene at all,
    // leaves no empty group behind.
    if (!entity) return 0;
    IKIVUEnt* group = ymqv::MakeGroup(kYMFeatureGroupId, feature, ymqv::kRed, ymqv::kRed);
    if (!group) return 0;
    group->AddMembers(1, &entity);
    entity->SetHighlightColor(ymqv::kRed);
    entity->SetColor(ymqv::kRed);
    ymqv::InsertNode(ymqv::Numbered("Edge Feature", "%d", number), parent, group, 236, true);
    scene->AddToAuxList(entity);
    return 1;
}
