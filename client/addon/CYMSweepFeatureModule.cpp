#include "addon/CYMSweepFeatureModule.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/kvuPARAInterface.h"
#include "addon/CYMHostAccess.h"
#include "addon/CYMPresenterSupport.h"
#include "afx/afxcmn.h"
#include "featuremodel/CMfgSweepFeature.h"
#include "interfaces/IKIVUEnt.h"
#include "interfaces/IKIVUScene.h"

namespace {

const float kSweepLightGreen[4] = {0.5f, 1.0f, 0.5f, 1.0f};

void SweepPaint(IKIVUEnt* entity, const float* color, const float* select, IKIVUEnt* group) {
    if (!entity) return;
    entity->SetColor(color);
    entity->SetHighlightColor(select);
    entity->SetOwnMaterial(1);
    if (group) group->AddMembers(1, &entity);
}

}  // namespace

CYMSweepFeatureModule::~CYMSweepFeatureModule() = default;

std::string CYMSweepFeatureModule::GetStartProfilePath() {
    // Never the current directory nor a folder shared with other users: the user's home folder.
    const char* home = std::getenv("HOME");
    if (!home || !*home) return std::string();
    return (std::filesystem::path(home) / "StartProfile").string();
}

int CYMSweepFeatureModule::SaveStartProfile(CMfgFeature* feature) {
    auto* sweep = dynamic_cast<CMfgSweepFeature*>(feature);
    const int start = sweep ? sweep->GetStartProfile() : 0;
    const std::string path = GetStartProfilePath();
    if (!start || path.empty()) return 0;
    QVTagList bodies;
    bodies.push(start);
    return QVModelOps().TransmitBodies(bodies, path.c_str()) ? 1 : 0;
}

int CYMSweepFeatureModule::GetFeatureNumber(const CMfgFeature* feature) const {
    const auto it = m_numbers.find(feature);
    return it == m_numbers.end() ? 1 : it->second;
}

int CYMSweepFeatureModule::RemoveFeatureDisplay(CMfgFeature* feature, HTREEITEM) {
    // The feature's groups go with its node; the profile sheets and path wires drawn for it are
    // registered under their own kernel tags and are deleted here, so that none outlives the results.
    auto it = m_drawn.find(feature);
    if (it == m_drawn.end()) return 0;
    if (IKIVUScene* scene = ymqv::ActiveScene())
        for (int id : it->second) scene->DeleteEntityById(id, 1);
    m_drawn.erase(it);
    return 1;
}

CDisplay CYMSweepFeatureModule::GetParameters(CMfgFeature* feature, CDisplay display) {
    auto* sweep = dynamic_cast<CMfgSweepFeature*>(feature);
    if (!sweep) return display;
    double start[3], end[3];
    sweep->GetStartPosition(start);
    sweep->GetEndPosition(end);
    char text[512];
    std::snprintf(text, sizeof text,
                  "Feature ID\t%d\nNo. of Path Segments\t%d\nStart Position\t%f %f %f\nEnd Position\t%f %f %f\n",
                  GetFeatureNumber(feature),
                  sweep->GetPathSegments().GetCount(), start[0], start[1], start[2], end[0], end[1], end[2]);
    display.AddLabel(text);
    return display;
}

int CYMSweepFeatureModule::AddFeatureNode(CMfgFeature* feature, HTREEITEM, unsigned) {
    auto* sweep = dynamic_cast<CMfgSweepFeature*>(feature);
    if (!sweep) return 0;
    IKIVUScene* scene = ymqv::ActiveScene();
    CTreeCtrl* tree = ymqv::ActiveTree();
    CYMActivePart part;
    if (!tree || !scene || !CYMGetActivePart(part)) return 0;
    // A "Sweep Features" item removed with the results took its group with it: both are made anew,
    // and the numbering of the new results starts again at 1.
    if (!m_rootItem || !tree->ItemExists(m_rootItem)) {
        m_rootGroup = ymqv::MakeGroup(kYMFeatureGroupId, nullptr, nullptr, nullptr);
        m_rootItem = ymqv::InsertNode("Sweep Features", part.partItem, m_rootGroup, 6, false);
        m_listed = 0;
        m_numbers.clear();
    }
    const int listed = ++m_listed;
    m_numbers[feature] = listed;
    IKIVUEnt* group = ymqv::MakeGroup(kYMFeatureGroupId, reinterpret_cast<void*>(static_cast<std::intptr_t>(listed - 1)),
                                      nullptr, nullptr);
    std::vector<int>& drawn = m_drawn[feature];
    for (const int sheet : {sweep->GetStartProfile(), sweep->GetEndProfile()})
        if (sheet && part.session) {
            SweepPaint(part.session->RenderBodyFaces(sheet, 0, nullptr), kSweepLightGreen, ymqv::kBlue, group);
            drawn.push_back(sheet);
        }
    AQVList<QVProfileSegment*>& segments = sweep->GetPathSegments();
    for (int i = 0; i < segments.GetCount(); ++i) {
        int wire = 0;
        SweepPaint(ymqv::DrawProfileSegment(part.session, segments[i], &wire), ymqv::kBlue, ymqv::kRed, group);
        if (wire) drawn.push_back(wire);
    }
    HTREEITEM item = ymqv::InsertNode(ymqv::Numbered("Sweep Feature", "%d", listed), m_rootItem, group, 2, true);
    if (m_rootGroup && group) m_rootGroup->AddMembers(1, &group);
    if (part.partItem) tree->Expand(part.partItem, TVE_EXPAND);
    if (m_rootItem) tree->SelectItem(m_rootItem);
    scene->ClearLists(0, 1);
    if (m_rootGroup) scene->AddToAuxList(m_rootGroup);
    return item ? 1 : 0;
}
