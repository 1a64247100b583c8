/*
 * Shows perimeter and open-profile features in the result tree and lists their parameters.
 * AddFeatureNode makes the feature's group and node, then draws the outline sheet for a perimeter
 * or the profile sketch for an open profile, and finishes with the group of faces.
 * RemoveFeatureDisplay takes away the outline body of a perimeter by its kernel tag.
 */
#include "addon/CYMPerimeterFeatureModule.h"

#include <cstdint>

#include "MIL/para/MDL/kvuPARAInterface.h"
#include "addon/CYMHostAccess.h"
#include "featuremodel/CMfgPerimeterFeature.h"
#include "featuremodel/QVSketch.h"
#include "interfaces/IKIVUApp.h"
#include "interfaces/IKIVUEnt.h"
#include "interfaces/IKIVUScene.h"
#include "interfaces/IKIVUSketchMan.h"
#include "interfaces/IKIVUView.h"

namespace {

const float kPerimeterLightRed[4] = {1.0f, 0.5f, 0.5f, 1.0f};
const float kPerimeterYellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};

// Both feature classes fill their rows through this one function, which keeps labels and order the
// same for the two.
void PerimeterRows(CDisplay& display, const double dir[3], double depth, double length, double radius) {
    display.AddPosition("SetUp Direction", dir[0], dir[1], dir[2]);
    display.AddDouble("Feature Depth", depth);
    display.AddDouble("Feature Length", length);
    display.AddDouble("Minimum Concave Radius", radius);
}

}  // namespace

CYMPerimeterFeatureModule::~CYMPerimeterFeatureModule() = default;

// The two classes are tried in turn because the getters are called on the concrete type. For other
// features the display comes back without new rows.
CDisplay CYMPerimeterFeatureModule::GetParameters(CMfgFeature* feature, CDisplay display) {
    double dir[3] = {0, 0, 0};
    if (auto* perimeter = dynamic_cast<CMfgPerimeterFeature*>(feature)) {
        perimeter->GetSetUpDirection(dir);
        PerimeterRows(display, dir, perimeter->GetDepth(), perimeter->GetLength(), perimeter->GetMinConcaveRadius());
    } else if (auto* open = dynamic_cast<CMfgOpenProfileFeature*>(feature)) {
        open->GetSetUpDirection(dir);
        PerimeterRows(display, dir, open->GetDepth(), open->GetLength(), open->GetMinConcaveRadius());
    }
    return display;
}

int CYMPerimeterFeatureModule::AddFeatureNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) {
    auto* perimeter = dynamic_cast<CMfgPerimeterFeature*>(feature);
    auto* open = dynamic_cast<CMfgOpenProfileFeature*>(feature);
    // Checked before anything is created, so an unsuitable feature or a missing tree leaves no
    // stray group behind.
    if ((!perimeter && !open) || !ymqv::ActiveTree()) return 0;
    IKIVUEnt* group = ymqv::MakeGroup(kYMFeatureGroupId, feature, ymqv::kRed, ymqv::kRed);
    if (!group) return 0;
    // The feature group stays out of the parent's group.
    HTREEITEM item = ymqv::InsertNode(
        ymqv::Numbered(perimeter ? "Perimeter Feature " : "Open Profile Feature ", "%d", number), parent, group, -1,
        true);
    AQVList<int> faces;
    // The check at the top guarantees that open is set whenever perimeter is null, so the else
    // branch can use it directly.
    if (perimeter) {
        AddOutlineNodes(item, perimeter, group);
        perimeter->GetFaceList(faces);
    } else {
        QVSketch sketch;
        open->GetProfileSketch(sketch);
        DrawOuterProfileSketch(item, open, sketch);
        open->GetFaceList(faces);
    }
    AddFaceGroup(item, group, feature, faces);
    return 1;
}

// Returns 1 for any feature that is not null, whether or not there was something to delete. An
// open profile has no outline body, so nothing is removed for it here.
int CYMPerimeterFeatureModule::RemoveFeatureDisplay(CMfgFeature* feature, HTREEITEM) {
    if (!feature) return 0;
    // The feature's groups go with its node (the module deletes them); the outline body drawn for
    // the feature is registered under its own kernel tag. A feature's address is no identifier.
    auto* perimeter = dynamic_cast<CMfgPerimeterFeature*>(feature);
    IKIVUScene* scene = ymqv::ActiveScene();
    // A profile body of 0 means that the perimeter has no outline, the same test that
    // AddOutlineNodes makes before drawing one.
    if (perimeter && scene && perimeter->GetProfileBody()) scene->DeleteEntityById(perimeter->GetProfileBody(), 1);
    return 1;
}

// Builds a group and node for the outline and hangs the rendered sheet below it. Nothing is added
// for other features or for a perimeter without a profile body.
void CYMPerimeterFeatureModule::AddOutlineNodes(HTREEITEM item, CMfgFeature* feature, IKIVUEnt* featureGroup) {
    auto* perimeter = dynamic_cast<CMfgPerimeterFeature*>(feature);
    const int body = perimeter ? perimeter->GetProfileBody() : 0;
    if (!body) return;
    IKIVUEnt* group = ymqv::MakeGroup(kYMFeatureGroupId, feature, ymqv::kRed, ymqv::kCyan);
    if (!group) return;
    HTREEITEM outline = ymqv::InsertNode("Outline Profile", item, group, 9, true);
    CYMActivePart part;
    // Rendering needs the active part's session. Without it, or if no sheet comes back, the
    // "Outline Profile" node and its group remain, but empty.
    if (CYMGetActivePart(part) && part.session) {
        if (IKIVUEnt* sheet = part.session->RenderBodyFaces(body, 0, nullptr)) {
            group->AddMembers(1, &sheet);
            ymqv::InsertNode("Outline Sheet", outline, sheet, -1, false);
        }
    }
    // Nesting the outline's group in the feature's group ties the sheet to the feature as a whole.
    if (featureGroup) featureGroup->AddMembers(1, &group);
    if (IKIVUScene* scene = ymqv::ActiveScene()) scene->AddToAuxList(group);
}

void CYMPerimeterFeatureModule::AddFaceGroup(HTREEITEM item, IKIVUEnt* featureGroup, CMfgFeature* feature,
                                             const AQVList<int>& faces) {
    if (faces.GetCount() == 0) return;
    IKIVUEnt* group = ymqv::MakeGroup(0, feature, kPerimeterYellow, kPerimeterLightRed);
    if (!group) return;
    // This group gets no node of its own; its second data points to the feature's item instead.
    group->SetData2(item);
    ymqv::AddFaces(group, faces);
    if (featureGroup) featureGroup->AddMembers(1, &group);
}

void CYMPerimeterFeatureModule::DrawOuterProfileSketch(HTREEITEM item, CMfgFeature* feature, const QVSketch& sketch) {
    IKIVUEnt* group = ymqv::MakeGroup(kYMFeatureGroupId, feature, nullptr, nullptr);
    if (!group) return;
    // The node is made before the view is asked for a sketch, so it appears even when there is no
    // view or sketch manager to draw with.
    ymqv::InsertNode("OuterProfileSketch", item, group, 9, true);
    IKIVUApp* host = CYMGetHostApp();
    IKIVUView* view = host ? host->GetActiveView() : nullptr;
    IKIVUSketchMan* manager = view ? view->GetSketchManager() : nullptr;
    IKIVUEnt* drawing = manager ? manager->Create3DSketch() : nullptr;
    if (!drawing) return;
    // The segments are drawn into the 3-D sketch first, then the sketch joins the group, and the
    // redraw comes last so that it shows the finished result.
    DrawSketch(sketch, drawing);
    group->AddMembers(1, &drawing);
    view->Redraw(0, 0, 1);
}
