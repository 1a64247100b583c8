/*
 * Shows milling features such as pockets, slots and bosses in two ways: as rows of parameters and
 * as a branch of tree nodes backed by groups of scene entities. GetParameters drives the text side
 * by the feature's type code. AddFeatureNode drives the tree side: it makes the feature's group
 * and item first, then hangs profiles, interpretations, islands and wire bodies below them, with
 * islands and interpretations calling each other for nested levels. Kernel tags serve as scene
 * identifiers, so faces and bodies are found by tag, and RemoveFeatureDisplay deletes drawn bodies
 * by the same tags.
 */
#include "addon/CYMPocketModule.h"

#include <algorithm>
#include <vector>

#include "MIL/para/MDL/kvuPARAInterface.h"
#include "addon/CYMHostAccess.h"
#include "addon/CYMPerimeterFeatureModule.h"
#include "afx/afxcmn.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgShape.h"
#include "featuremodel/CMfgWallChainFeature.h"
#include "featuremodel/QVSketch.h"
#include "geometry/QVPosition.h"
#include "interfaces/IKIVUApp.h"
#include "interfaces/IKIVUEnt.h"
#include "interfaces/IKIVUScene.h"
#include "interfaces/IKIVUSketchMan.h"
#include "interfaces/IKIVUView.h"

namespace {

// Colours of the pocket family's face groups (RGBA).
const float kPocketMagenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
const float kPocketLightRed[4] = {1.0f, 0.5f, 0.5f, 1.0f};
const float kPocketYellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
const float kPocketBronze[4] = {0.5f, 0.3442f, 0.2044f, 1.0f};
const float kPocketGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
const float kPocketDarkGreen[4] = {0.0f, 0.5f, 0.0f, 1.0f};
const float kPocketNavy[4] = {0.137255f, 0.137255f, 0.556863f, 1.0f};
const float kPocketMaroon[4] = {0.556863f, 0.137255f, 0.419608f, 1.0f};

// In the codes GetParameters uses, these are pocket (4), C-axis (5), slot or groove (6) and boss
// (8). Other types get no face count rows.
bool PocketHasLegend(int type) { return type == 4 || type == 5 || type == 6 || type == 8; }

CMfgFeature* PocketNext(CMfgFeature* feature) {
    // Starts as null, so both a null feature and a feature without a successor end the chain.
    CMfgFeature* next = nullptr;
    if (feature) feature->GetNextFeature(next);
    return next;
}

// The further interpretations behind the feature, in chain order; a chain that comes back on
// itself ends before the first repeat.
std::vector<CMfgFeature*> PocketChain(CMfgFeature* feature) {
    std::vector<CMfgFeature*> chain;
    for (CMfgFeature* g = PocketNext(feature); g && g != feature; g = PocketNext(g)) {
        // The loop test only catches a return to the starting feature. This search catches a loop
        // further on: A, B, C, A and A, B, C, B both give B and C. Without it the second case
        // would never end.
        if (std::find(chain.begin(), chain.end(), g) != chain.end()) break;
        chain.push_back(g);
    }
    return chain;
}

// One face list of the feature by its place in the legend and group tables.
enum PocketFaceList { kSEF, kCEF, kSSF, kCSF, kVSF, kBFF, kTFF, kSFF, kVSFF, kToolFF, kEndFF };

// The feature must not be null, as the getters are called on it unchecked. The list comes back
// empty when the feature has no such faces.
AQVList<int> PocketFaces(CMfgMillingFeature* f, PocketFaceList which) {
    AQVList<int> faces;
    switch (which) {
    case kSEF: f->GetSEFs(faces); break;
    case kCEF: f->GetCEFs(faces); break;
    case kSSF: f->GetSSFs(faces); break;
    case kCSF: f->GetCSFs(faces); break;
    case kVSF: f->GetVSFs(faces); break;
    case kBFF: f->GetBFFs(faces); break;
    case kTFF: f->GetTFFs(faces); break;
    case kSFF: f->GetSFFs(faces); break;
    case kVSFF: f->GetVSFFs(faces); break;
    case kToolFF: f->GetToolFFs(faces); break;
    case kEndFF: f->GetEndFFs(faces); break;
    }
    return faces;
}

void PocketAxisRow(CMfgMillingFeature* f, CDisplay& display) {
    // The row shows zeros unless GetDirection fills the array.
    double dir[3] = {0, 0, 0};
    f->GetDirection(dir);
    display.AddPosition("Axis", dir[0], dir[1], dir[2]);
}

void PocketFilletRows(CMfgMillingFeature* f, CDisplay& display) {
    display.AddDouble("Minimum Side Fillet Radius", f->GetMinSideFilletRadius());
    display.AddDouble("Minimum Bottom Fillet Radius", f->GetMinBottomFilletRadius());
    display.AddDouble("Minimum Top Fillet Radius", f->GetMinTopFilletRadius());
}

// Adds the rows that close the parameter list of nearly every type. C-axis features (type 5) stop
// after the obstruction row and get neither draft nor profile rows.
void PocketTail(CMfgMillingFeature* f, CDisplay& display) {
    display.AddString("Extrusion", f->GetExtrusion() ? "Yes" : "No");
    display.AddString("Machining Type", CYMPocketModule::GetMachiningTypeText(f));
    display.AddString("Is Obstruced", f->GetObstructed() ? "Yes" : "No");
    if (f->GetType() == 5) return;
    if (f->GetDraftType()) {
        display.AddString("Type of Draft", "UNIFORM DRAFT");
        display.AddDouble("Draft Angle", f->GetDraftAngle());
    } else {
        display.AddString("Type of Draft", "NON-UNIFORM DRAFT");
        CMfgPtrList entries;
        f->GetDraftEntries(entries);
        std::vector<double> angles;
        for (CMfgPtrList::POSITION pos = entries.GetHeadPosition(); pos;)
            if (auto* entry = static_cast<CMfgDraftEntry*>(entries.GetNext(pos))) angles.push_back(entry->angle);
        // Sorting puts the smallest angle first and the largest last, so angles of 5, 2 and 3
        // degrees show as a minimum of 2 and a maximum of 5.
        std::sort(angles.begin(), angles.end());
        // Without measured faces both rows show 0.
        display.AddDouble("Min Draft Angle", angles.empty() ? 0.0 : angles.front());
        display.AddDouble("Max Draft Angle", angles.empty() ? 0.0 : angles.back());
    }
    AQVOrderedMap<int, int> map;
    QVPosition bottom(0, 0, 0);
    f->GetBottomProfilePosition(bottom);
    display.AddPosition("Bottom Profile Centroid", bottom.x(), bottom.y(), bottom.z());
    CYMPocketModule::AddShapeRows(f->GetBottomShape(), display);
    f->GetBottomProfile(map);
    display.AddInt("Bottom Edge-Face Map Count", map.GetCount());
    f->GetBottomEdgeEdgeMap(map);
    display.AddInt("Bottom Edge-Edge Map Count", map.GetCount());
    QVPosition top(0, 0, 0);
    f->GetTopProfilePosition(top);
    display.AddPosition("Top Profile Centroid", top.x(), top.y(), top.z());
    CYMPocketModule::AddShapeRows(f->GetTopShape(), display);
    f->GetTopProfile(map);
    display.AddInt("Top Edge-Face Map Count", map.GetCount());
    f->GetTopEdgeEdgeMap(map);
    display.AddInt("Top Edge-Edge Map Count", map.GetCount());
}

// A group of one face list inside the feature group; the faces keep their own colours.
IKIVUEnt* PocketFaceGroup(CMfgFeature* feature, const AQVList<int>& faces, const float* color, const float* select,
                          IKIVUEnt* featureGroup) {
    // MakeGroup takes the selection colour before the normal colour, the reverse of this
    // function's own parameter order.
    IKIVUEnt* group = ymqv::MakeGroup(0, feature, select, color);
    if (!group) return nullptr;
    ymqv::AddFaces(group, faces);
    // Joining the feature's group is optional, so a caller may pass null and still get the face
    // group back.
    if (featureGroup) featureGroup->AddMembers(1, &group);
    return group;
}

// Colours each found face and adds it to the group.
void PocketPaintFaces(IKIVUEnt* group, const AQVList<int>& faces, const float* color, const float* select) {
    // Without a group or a scene nothing is coloured either, so callers may pass on the result of
    // MakeGroup unchecked.
    IKIVUScene* scene = ymqv::ActiveScene();
    if (!group || !scene) return;
    for (int i = 0; i < faces.GetCount(); ++i) {
        IKIVUEnt* entity = scene->FindEntity(faces[i]);
        // A tag that is not in the scene is skipped, so the group can hold fewer members than the
        // list has tags.
        if (!entity) continue;
        // The colours go on the entity itself, not on the group. An entity painted twice keeps the
        // later colours, which makes the order of calls matter.
        entity->SetHighlightColor(select);
        entity->SetColor(color);
        group->AddMembers(1, &entity);
    }
}

// Nests a group under the group of its parent item. A parent item without a group leaves the new
// one unnested.
void PocketJoinParent(HTREEITEM parent, IKIVUEnt* group) {
    IKIVUEnt* parentGroup = ymqv::GroupOfItem(parent);
    if (parentGroup && group) parentGroup->AddMembers(1, &group);
}

}  // namespace

CYMPocketModule::~CYMPocketModule() = default;

CString CYMPocketModule::GetVolumeTypeText(CMfgMillingFeature* f) {
    // A null feature is treated as code 0 and ends in the unknown text, as in the two functions
    // that follow.
    switch (f ? f->GetVolumeType() : 0) {
    case 1: return "DEPRESSION TYPE";
    case 2: return "PROTRUSION TYPE";
    default: return "UNKNOWN TYPE";
    }
}

CString CYMPocketModule::GetEndTypeText(CMfgMillingFeature* f) {
    switch (f ? f->GetEndType() : 0) {
    case 1: return "BLIND TYPE";
    case 2: return "DOUBLE BLIND TYPE";
    case 3: return "THROUGH TYPE";
    case 4: return "PARTIAL BLIND TYPE";
    case 5: return "VIRTUAL BLIND TYPE";
    case 6: return "CLOSED TYPE";
    default: return "UNKNOWN TYPE";
    }
}

// Grooves, slots and bosses all take their type row from here. Code 5 is also what sends a groove
// to the tee rows in GetParameters and gives it a profile curve node.
CString CYMPocketModule::GetSlotTypeText(CMfgMillingFeature* f) {
    switch (f ? f->GetSlotType() : 0) {
    case 1: return "SIDE";
    case 2: return "CORNER";
    case 3: return "VIRTUAL TYPE";
    case 4: return "VIRTUAL CORNER TYPE";
    case 5: return "TEE";
    default: return "UNKNOWN TYPE";
    }
}

CString CYMPocketModule::GetMachiningTypeText(CMfgMillingFeature* f) {
    // Code 0 is a real machining type here, so a null feature is mapped to -1 to reach the empty
    // text.
    switch (f ? f->GetMachiningType() : -1) {
    case 0: return "2p5 D Axis";
    case 1: return "3 D Axis";
    case 2: return "Multi Axis";
    case 3: return "C-Axis";
    default: return "";
    }
}

void CYMPocketModule::AddShapeRows(const CMfgShape* shape, CDisplay& display) {
    // A null shape adds no row at all, while a shape of a class not handled below still adds a row
    // reading UNKNOWN.
    if (!shape) return;
    if (auto* r = dynamic_cast<const CMfgRectangleShape*>(shape)) {
        display.AddString("Shape", "RECTANGLE");
        display.AddDouble("Length", r->GetLength());
        display.AddDouble("Width", r->GetWidth());
        display.AddDouble("Min. Corner Radius", r->GetMinCornerRadius());
        display.AddDouble("Radius1", r->GetRadius1());
        display.AddDouble("Radius2", r->GetRadius2());
        display.AddDouble("Radius3", r->GetRadius3());
        display.AddDouble("Radius4", r->GetRadius4());
    } else if (auto* c = dynamic_cast<const CMfgCircleShape*>(shape)) {
        display.AddString("Shape", "CIRCLE");
        display.AddDouble("Radius", c->GetRadius());
    } else if (auto* o = dynamic_cast<const CMfgObroundShape*>(shape)) {
        display.AddString("Shape", "OBROUND");
        display.AddDouble("Length", o->GetLength());
        display.AddDouble("Width", o->GetWidth());
        display.AddDouble("Corner Radius", o->GetCornerRadius());
    } else if (auto* t = dynamic_cast<const CMfgTeeShape*>(shape)) {
        display.AddString("Shape", "TEE");
        display.AddDouble("Width", t->GetWidth());
        display.AddDouble("Cross Bar Width", t->GetCrossBarWidth());
        display.AddDouble("Depth", t->GetDepth());
        display.AddDouble("Cross Bar Depth", t->GetCrossBarDepth());
        display.AddDouble("Offset", t->GetOffset());
        const double radii[8] = {t->GetRadius1(), t->GetRadius2(), t->GetRadius3(), t->GetRadius4(),
                                 t->GetRadius5(), t->GetRadius6(), t->GetRadius7(), t->GetRadius8()};
        // The array starts at 0 but the labels count from 1, so radii[0] is shown as number 1 and
        // radii[7] as number 8.
        for (int i = 0; i < 8; ++i) display.AddDouble(ymqv::Numbered("Radius", "%d", i + 1), radii[i]);
    } else if (auto* u = dynamic_cast<const CMfgUShape*>(shape)) {
        display.AddString("Shape", "U");
        display.AddDouble("Width", u->GetWidth());
        display.AddDouble("Height", u->GetHeight());
        display.AddDouble("Angle1", u->GetAngle1());
        display.AddDouble("Angle2", u->GetAngle2());
        display.AddDouble("Radius1", u->GetRadius1());
        display.AddDouble("Radius2", u->GetRadius2());
        display.AddDouble("Radius3", u->GetRadius3());
        display.AddDouble("Radius4", u->GetRadius4());
    } else if (auto* g = dynamic_cast<const CMfgIrregularShape*>(shape)) {
        display.AddString("Shape", "IRREGULAR");
        display.AddDouble("Bound Length", g->GetBoundLength());
        display.AddDouble("Bound Width", g->GetBoundWidth());
        display.AddDouble("Min. Corner Radius", g->GetMinCornerRadius());
        display.AddDouble("Channel Width", g->GetChannelWidth());
    } else {
        display.AddString("Shape", "UNKNOWN");
    }
}

void CYMPocketModule::AddFaceLegend(CMfgMillingFeature* f, CDisplay& display) {
    if (!f || !PocketHasLegend(f->GetType())) return;
    static const struct {
        const char* label;
        PocketFaceList list;
    } kLegend[] = {{"SEFs (bronze)", kSEF},         {"CEFs (blue)", kCEF},          {"SSFs (yellow)", kSSF},
                   {"CSFs (red)", kCSF},            {"VSFs (purple)", kVSF},        {"BFFs (light blue)", kBFF},
                   {"TFFs (light red)", kTFF},      {"SFFs (green)", kSFF},         {"VSFFs (dark green)", kVSFF},
                   {"ToolFFs (Navy blue)", kToolFF}, {"EndFFs (Maroon)", kEndFF}};
    // Each row shows how many faces the list holds, not their tags; an empty list gives a row with
    // 0.
    for (const auto& row : kLegend) display.AddInt(row.label, PocketFaces(f, row.list).GetCount());
}

// Takes the place of the general rows and of the common tail for a tee groove: GetParameters
// returns right after this call. That is why the machining type row is added here as well.
void CYMPocketModule::AddTeeGrooveRows(CMfgMillingFeature* f, CDisplay& display) {
    if (!f) return;
    AddFaceLegend(f, display);
    display.AddString("Volume Type", GetVolumeTypeText(f));
    display.AddString("End Type", GetEndTypeText(f));
    double axis[3] = {0, 0, 0};
    f->GetTeeGrooveAxis(axis);
    display.AddPosition("Axis", axis[0], axis[1], axis[2]);
    double centroid[3] = {0, 0, 0};
    // The centroid is asked for only when the end type is 6, CLOSED TYPE. For other end types the
    // row shows 0, 0, 0.
    if (f->GetEndType() == 6) f->GetProfileCurveCentroid(centroid);
    display.AddPosition("Profile Curve Centroid", centroid[0], centroid[1], centroid[2]);
    display.AddDouble("UnderCut width1", f->GetUndercutWidth1());
    display.AddDouble("Height", f->GetTeeHeight());
    display.AddDouble("UnderCut width2", f->GetUndercutWidth2());
    display.AddString("Machining Type", GetMachiningTypeText(f));
    display.AddDouble("Taper Angle", f->GetTaperAngle());
}

// The display comes in by value and goes out as the result, so the caller has to use the returned
// one. A feature that is not a milling feature gives it back with no rows added.
CDisplay CYMPocketModule::GetParameters(CMfgFeature* feature, CDisplay display) {
    CMfgMillingFeature* f = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!f) return display;
    switch (f->GetType()) {
    case 4:
        display.AddString("Feature Type", "POCKET");
        display.AddString("Volume Type", GetVolumeTypeText(f));
        AddFaceLegend(f, display);
        display.AddString("End Type", GetEndTypeText(f));
        display.AddDouble("Maximum Depth", f->GetMaxDepth());
        PocketAxisRow(f, display);
        PocketFilletRows(f, display);
        break;
    case 44:
        display.AddDouble("Maximum Depth", f->GetMaxDepth());
        break;
    case 6: {
        if (f->GetSubType() == 1) {
            display.AddString("Feature Type", "GROOVE");
            display.AddString("Type of Groove", GetSlotTypeText(f));
            if (f->GetSlotType() == 5) {
                AddTeeGrooveRows(f, display);
                // Returning here skips the interpretation count, the fillet rows and the common
                // tail.
                return display;
            }
        } else if (f->GetSubType() == 4) {
            display.AddString("Feature Type", "THROUGH SLOT");
            display.AddString("Type of Slot", "LINEAR PROFILE SWEEP");
        } else {
            display.AddString("Feature Type", "SLOT");
            display.AddString("Type of Slot", GetSlotTypeText(f));
        }
        AddFaceLegend(f, display);
        // The chain holds only the further interpretations, so one is added for the feature
        // itself: a chain of B and C gives 3.
        display.AddInt("Total No. of Interpretations", static_cast<int>(PocketChain(f).size()) + 1);
        display.AddString("Volume Type", GetVolumeTypeText(f));
        display.AddString("End Type", GetEndTypeText(f));
        display.AddDouble("Maximum Depth", f->GetMaxDepth());
        PocketAxisRow(f, display);
        PocketFilletRows(f, display);
        // The row appears only when the flag is set; there is no FALSE row.
        if (f->GetMillTurnFlat()) display.AddString("Is Mill-Turn-Flat", "TRUE");
        break;
    }
    case 8:
        display.AddString("Feature Type", "BOSS");
        display.AddString("Type of Boss", GetSlotTypeText(f));
        AddFaceLegend(f, display);
        display.AddString("Volume Type", GetVolumeTypeText(f));
        display.AddString("End Type", GetEndTypeText(f));
        display.AddDouble("Maximum Depth", f->GetMaxDepth());
        PocketAxisRow(f, display);
        PocketFilletRows(f, display);
        break;
    case 7:
        display.AddString("Volume Type", GetVolumeTypeText(f));
        display.AddString("End Type", GetEndTypeText(f));
        display.AddDouble("Maximum Depth", f->GetMaxDepth());
        PocketAxisRow(f, display);
        break;
    case 5:
        display.AddString("Feature Type", "C-Axis");
        display.AddString("Volume Type", GetVolumeTypeText(f));
        AddFaceLegend(f, display);
        display.AddString("End Type", GetEndTypeText(f));
        display.AddDouble("Maximum Depth", f->GetMaxDepth());
        PocketAxisRow(f, display);
        break;
    case 43:
        display.AddString("Feature Type", "Locking Feature");
        display.AddDouble("Maximum Depth", f->GetMaxDepth());
        break;
    default:
        break;
    }
    // Types without a case of their own get here too and show just the common rows.
    PocketTail(f, display);
    return display;
}

// Returns 1 when a node was added and 0 when it could not be, which covers a feature of another
// class and a missing scene, tree or group. The group and its item come first, because the later
// steps hang their nodes on the item or find the group through it.
int CYMPocketModule::AddFeatureNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) {
    CMfgMillingFeature* f = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!f || !ymqv::ActiveScene() || !ymqv::ActiveTree()) return 0;
    IKIVUEnt* group = ymqv::MakeGroup(kYMSubGroupId, f, ymqv::kRed, ymqv::kTeal);
    if (!group) return 0;
    HTREEITEM item =
        ymqv::InsertNode(ymqv::Numbered(GetFeatureName(f), "%d", number), parent, group, GetFeatureImage(f), true);
    AddProfileNodes(f, item);
    AddProfileCurveNode(f, item);
    // In set-up mode the node is kept short: neither the chained interpretations nor, further
    // down, the related features are added.
    if (!m_setupMode) AddOtherInterpretations(f, item);
    AddModuleInterpretations(f, item);
    // Runs after the profile and interpretation nodes, which may have painted some of the same
    // faces magenta. Faces that belong to the feature end up teal with a red highlight.
    PocketPaintFaces(group, ymqv::FaceTags(f), ymqv::kTeal, ymqv::kRed);
    static const struct {
        PocketFaceList list;
        const float* color;
        const float* select;
    } kGroups[] = {{kCEF, kPocketMagenta, ymqv::kBlue},       {kSSF, kPocketLightRed, kPocketYellow},
                   {kSEF, ymqv::kTeal, kPocketBronze},        {kSFF, ymqv::kTeal, kPocketGreen},
                   {kVSFF, ymqv::kTeal, kPocketDarkGreen},    {kTFF, ymqv::kTeal, kPocketLightRed},
                   {kBFF, ymqv::kTeal, ymqv::kLightBlue},     {kVSF, ymqv::kTeal, kPocketMagenta},
                   {kToolFF, ymqv::kTeal, kPocketNavy},       {kEndFF, ymqv::kTeal, kPocketMaroon}};
    // Each list becomes a group of its own inside the feature's group, even when the list is
    // empty. The faces are not repainted; the two colours of the table go to the group.
    for (const auto& entry : kGroups) {
        IKIVUEnt* faces = PocketFaceGroup(f, PocketFaces(f, entry.list), entry.color, entry.select, group);
        // Only the CEF group is given the tree item as its data.
        if (faces && entry.list == kCEF) faces->SetData2(item);
    }
    PocketJoinParent(parent, group);
    if (!m_setupMode) {
        AddParentFeatures(f, item);
        AddChildFeatures(f, item);
        AddInteractingFeatures(f, item);
        AddConstituentFeatures(f, item);
    }
    // AddIslandNodes looks up the feature's group through the item, so the item must already be
    // linked to its group by now.
    AddIslandNodes(f, item);
    AddWireBodies(f, item, group);
    return 1;
}

// Adds one node for every wire body in the wall chains of the feature, of its interpretations and
// of the islands of each. All nodes sit directly under the same item. Without a scene or a
// modelling session nothing is added.
void CYMPocketModule::AddWireBodies(CMfgFeature* feature, HTREEITEM item, IKIVUEnt* featureGroup) {
    CYMActivePart part;
    IKIVUScene* scene = ymqv::ActiveScene();
    if (!scene || !CYMGetActivePart(part) || !part.session) return;
    // last is passed by reference and changes only when a wire group is made, so an owner without
    // a chain or bodies leaves the earlier value standing.
    auto addChain = [&](CMfgFeature* owner, IKIVUEnt*& last) {
        CMfgWallChainFeature* chain = nullptr;
        if (owner) owner->GetWallChain(chain);
        if (!chain) return;
        AQVList<int> bodies;
        chain->GetBodies(bodies);
        for (int i = 0; i < bodies.GetCount(); ++i) {
            IKIVUEnt* wire = ymqv::MakeGroup(kYMSubGroupId, owner, ymqv::kCyan, ymqv::kRed);
            if (!wire) continue;
            // When the kernel draws nothing, the node is still inserted, with an empty group.
            if (IKIVUEnt* drawn = part.session->RenderBodyEdges(bodies[i], 0, nullptr)) wire->AddMembers(1, &drawn);
            ymqv::InsertNode("Wire Body", item, wire, 9, true);
            if (featureGroup) featureGroup->AddMembers(1, &wire);
            last = wire;
        }
    };
    std::vector<CMfgFeature*> chain = PocketChain(feature);
    // PocketChain leaves out the feature it starts from, so it is put in front to be handled like
    // the others.
    chain.insert(chain.begin(), feature);
    for (CMfgFeature* interpretation : chain) {
        // Reset for each interpretation, so each one that has wires puts exactly one group on the
        // auxiliary list: the last one made. The islands run first, so a wire from the
        // interpretation's own chain takes precedence over theirs.
        IKIVUEnt* last = nullptr;
        CMfgPtrList islands;
        if (auto* milling = dynamic_cast<CMfgMillingFeature*>(interpretation)) milling->GetIslands(islands);
        for (CMfgPtrList::POSITION pos = islands.GetHeadPosition(); pos;)
            addChain(static_cast<CMfgFeature*>(islands.GetNext(pos)), last);
        addChain(interpretation, last);
        if (last) scene->AddToAuxList(last);
    }
}

void CYMPocketModule::AddProfileNodes(CMfgMillingFeature* f, HTREEITEM item) {
    if (!f) return;
    IKIVUScene* scene = ymqv::ActiveScene();
    // Side 0 is the top profile and side 1 the bottom one. A sheet tag of 0 means the feature has
    // no profile on that side, and the side is skipped.
    for (int side = 0; side < 2; ++side) {
        const int sheet = side == 0 ? f->GetTopProfileSheet() : f->GetBottomProfileSheet();
        if (!sheet) continue;
        AQVOrderedMap<int, int> edgeFace, edgeEdge;
        if (side == 0) {
            f->GetTopProfile(edgeFace);
            f->GetTopEdgeEdgeMap(edgeEdge);
        } else {
            f->GetBottomProfile(edgeFace);
            f->GetBottomEdgeEdgeMap(edgeEdge);
        }
        IKIVUEnt* profile = ymqv::MakeGroup(kYMSubGroupId, f, ymqv::kRed, ymqv::kCyan);
        if (!profile) continue;
        HTREEITEM profileItem = ymqv::InsertNode(side == 0 ? "Top Profile" : "Bottom Profile", item, profile, 9, true);
        CYMActivePart part;
        if (CYMGetActivePart(part) && part.session) {
            // A sheet shown under several nodes (the feature, its interpretations, its islands) is
            // drawn once: a second drawing would take over the identifier, and the first body would
            // never be deleted with the feature's display.
            IKIVUEnt* drawn = scene ? scene->FindEntity(sheet) : nullptr;
            // The entity found under the tag is reused only if it is of kind 2; otherwise the
            // sheet is drawn anew.
            if (drawn && !drawn->IsKindOf(2)) drawn = nullptr;
            if (!drawn) drawn = part.session->RenderBodyFaces(sheet, 0, nullptr);
            if (IKIVUEnt* body = drawn) {
                profile->AddMembers(1, &body);
                ymqv::InsertNode("Profile Sheet", profileItem, body, -1, false);
            }
        }
        AQVList<int> faces;
        f->GetProfileSheetFaces(faces);
        // The painted set joins the sheet faces with the faces that this side's edges map to, each
        // face once. With edges 11 and 12 both mapped to face 7 and edge 13 mapped to 0, the loop
        // adds 7 a single time and nothing for 13.
        AQVList<int> unique;
        unique.AddAllUnique(faces);
        AQVOrderedMap<int, int>::POSITION pos = edgeFace.GetStartPosition();
        while (pos) {
            int key = 0, value = 0;
            edgeFace.GetNextAssoc(pos, key, value);
            if (value) unique.AddUnique(value);
        }
        // The two colours appear in opposite order in this call and the next: MakeGroup takes the
        // selection colour first, PocketPaintFaces takes it last.
        IKIVUEnt* faceGroup = ymqv::MakeGroup(0, f, kPocketGreen, kPocketMagenta);
        PocketPaintFaces(faceGroup, unique, kPocketMagenta, kPocketGreen);
        if (faceGroup) profile->AddMembers(1, &faceGroup);
        AddEdgeEdgeMappingNode(edgeEdge, profileItem);
        AddEdgeFaceMappingNode(edgeFace, profileItem);
        if (scene) scene->AddToAuxList(profile);
    }
    // The contour the milling parameterizer finds on the feature; the one stored with it (the
    // reversed interpretation keeps its source's) when it finds none.
    AQVList<int> contour;
    f->ComputeEdgeContour(contour);
    if (contour.GetCount() == 0) f->GetStoredEdgeContour(contour);
    if (contour.GetCount() > 0) {
        IKIVUEnt* outer = ymqv::MakeGroup(kYMFeatureGroupId, f, ymqv::kRed, ymqv::kRed);
        if (outer) {
            IKIVUEnt* inner = ymqv::MakeGroup(0, f, ymqv::kRed, ymqv::kRed);
            // The list holds edges, not faces; the helper colours whatever entity the scene finds
            // under a tag, so it serves for both.
            PocketPaintFaces(inner, contour, ymqv::kRed, ymqv::kRed);
            if (inner) outer->AddMembers(1, &inner);
            ymqv::InsertNode("Edge Contour", item, outer, 9, true);
            if (scene) scene->AddToAuxList(outer);
        }
    }
    // Subtype 4 is the through slot of GetParameters, and only it gets a contour sketch.
    if (f->GetSubType() == 4) {
        QVSketch contourSketch;
        f->GetThroughSlotContour(contourSketch);
        AddSketchNode(f, item, "Through Slot Contour", contourSketch);
    }
}

void CYMPocketModule::AddProfileCurveNode(CMfgMillingFeature* f, HTREEITEM item) {
    // The same three codes that lead GetParameters to the tee groove rows: type 6, subtype 1, slot
    // type 5. Other features get no profile curve node.
    if (!f || f->GetType() != 6 || f->GetSubType() != 1 || f->GetSlotType() != 5) return;
    QVSketch curveSketch;
    f->GetProfileCurve(curveSketch);
    AddSketchNode(f, item, "Profile Curve", curveSketch);
}

void CYMPocketModule::AddSketchNode(CMfgMillingFeature* f, HTREEITEM item, const char* text, const QVSketch& sketch) {
    IKIVUEnt* group = ymqv::MakeGroup(kYMFeatureGroupId, f, ymqv::kRed, ymqv::kRed);
    if (!group) return;
    // The node is inserted before the view is looked up, so without a view or a sketch manager it
    // stays in the tree with an empty group.
    ymqv::InsertNode(text, item, group, 9, true);
    IKIVUApp* host = CYMGetHostApp();
    IKIVUView* view = host ? host->GetActiveView() : nullptr;
    IKIVUSketchMan* manager = view ? view->GetSketchManager() : nullptr;
    if (!manager) return;
    DrawSketch(sketch, manager->Create3DSketch(), group);
    // The redraw makes the view show the sketch just created.
    view->Redraw(0, 0, 1);
}

void CYMPocketModule::DrawSketch(const QVSketch& sketch, IKIVUEnt* drawing, IKIVUEnt* group) {
    // Both are checked before drawing starts, so segments are not drawn into a sketch that no
    // group would hold.
    if (!drawing || !group) return;
    CYMPerimeterFeatureModule::DrawSketch(sketch, drawing);
    group->AddMembers(1, &drawing);
}

void CYMPocketModule::AddModuleInterpretations(CMfgFeature* feature, HTREEITEM item) {
    CMfgPtrList entries;
    if (feature) feature->GetInterpretations(entries);
    if (entries.IsEmpty() || !ymqv::ActiveTree()) return;
    CMfgPtrList::POSITION first = entries.GetHeadPosition();
    // A null head entry suppresses the folder altogether. This peek moves its own position, so the
    // loop below starts again from the head.
    if (!entries.GetNext(first)) return;
    IKIVUEnt* folder = ymqv::MakeGroup(kYMSubGroupId, feature, nullptr, nullptr);
    if (!folder) return;
    HTREEITEM folderItem = ymqv::InsertNode("Module Interpretation", item, folder, 12, false);
    for (CMfgPtrList::POSITION pos = entries.GetHeadPosition(); pos;) {
        auto* entry = static_cast<CMfgFeature*>(entries.GetNext(pos));
        if (!entry) continue;
        const int category = entry->GetCategory();
        // Categories 2 and 3 share a prefix, but the test further down gives profiles, islands and
        // other interpretations to categories 1 and 2 only. A category outside 1 to 3 shows the
        // plain feature name.
        CString text = category == 1 ? "Milling " : category == 2 || category == 3 ? "Advanced Milling " : "";
        text += GetFeatureName(entry);
        IKIVUEnt* group = ymqv::MakeGroup(kYMSubGroupId, entry, ymqv::kRed, ymqv::kTeal);
        if (!group) continue;
        HTREEITEM entryItem = ymqv::InsertNode(text, folderItem, group, GetFeatureImage(entry), true);
        ymqv::AddFaces(group, ymqv::FaceTags(entry));
        auto* milling = dynamic_cast<CMfgMillingFeature*>(entry);
        if (milling && (category == 1 || category == 2)) {
            IKIVUEnt* cef = PocketFaceGroup(entry, PocketFaces(milling, kCEF), ymqv::kTeal, ymqv::kBlue, group);
            if (cef) cef->SetData2(folderItem);
            AddProfileNodes(milling, entryItem);
            AddIslandNodes(milling, entryItem);
            AddOtherInterpretations(milling, entryItem);
        }
        folder->AddMembers(1, &group);
    }
    // The folder is nested under the feature's group last, when its entries are already in it.
    PocketJoinParent(item, folder);
}

// A tag of 0 means there is no curve, and no node is made. Otherwise the node appears even when
// the kernel cannot draw the wire, and the returned group is then empty.
IKIVUEnt* CYMPocketModule::AddSweepCurveNode(int wireBody, CMfgFeature* feature, HTREEITEM item) {
    if (!wireBody) return nullptr;
    IKIVUEnt* group = ymqv::MakeGroup(kYMSubGroupId, feature, kPocketYellow, ymqv::kBlue);
    if (!group) return nullptr;
    CYMActivePart part;
    if (CYMGetActivePart(part) && part.session)
        if (IKIVUEnt* wire = part.session->RenderBodyEdges(wireBody, 0, nullptr)) group->AddMembers(1, &wire);
    ymqv::InsertNode("Sweep Curve", item, group, 4, true);
    if (IKIVUScene* scene = ymqv::ActiveScene()) scene->AddToAuxList(group);
    return group;
}

// Shows the feature's solid body and, nested below it, the body named WIP. Returns 1 when the
// nodes were added. A feature that is not a milling feature or has no solid returns 0 before
// anything is created.
int CYMPocketModule::AddMcVolumeNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) {
    auto* f = dynamic_cast<CMfgMillingFeature*>(feature);
    const int solid = f ? f->GetFeatureSolidBody() : 0;
    if (!solid || !ymqv::ActiveTree()) return 0;
    const CString label = ymqv::Numbered(GetFeatureName(f), "%d", number);
    const int image = GetFeatureImage(f);
    IKIVUEnt* solidGroup = ymqv::MakeGroup(kYMSubGroupId, f, ymqv::kLightBlue, nullptr);
    if (!solidGroup) return 0;
    HTREEITEM solidItem = ymqv::InsertNode(CString("FeatSolid ") + label, parent, solidGroup, image, false);
    IKIVUEnt* wipGroup = ymqv::MakeGroup(kYMSubGroupId, f, ymqv::kRed, nullptr);
    CYMActivePart part;
    // Without a session the nodes are still made, only without drawn bodies in them.
    IKIVUPARAInterface* session = CYMGetActivePart(part) ? part.session : nullptr;
    if (wipGroup) {
        ymqv::InsertNode(CString("WIP after ") + label, solidItem, wipGroup, image, true);
        // The WIP body is optional: a tag of 0 leaves the WIP node in the tree with an empty
        // group.
        if (session && f->GetWipBody())
            if (IKIVUEnt* wip = session->RenderBodyFaces(f->GetWipBody(), 0, nullptr)) wipGroup->AddMembers(1, &wip);
        solidGroup->AddMembers(1, &wipGroup);
    }
    if (session)
        if (IKIVUEnt* drawn = session->RenderBodyFaces(solid, 0, nullptr)) solidGroup->AddMembers(1, &drawn);
    // The group was made without a normal colour; blue is set here, after the bodies have been
    // added.
    solidGroup->SetColor(ymqv::kBlue);
    solidGroup->SetData2(solidItem);
    PocketJoinParent(parent, solidGroup);
    return 1;
}

IKIVUEnt* CYMPocketModule::AddMappingNode(const AQVOrderedMap<int, int>& map, HTREEITEM item, const char* heading,
                                          const char* pair) {
    IKIVUScene* scene = ymqv::ActiveScene();
    // An empty map gives no heading node, which is why callers can pass every map without testing
    // it.
    if (map.GetCount() == 0 || !scene) return nullptr;
    IKIVUEnt* mapping = ymqv::MakeGroup(kYMSubGroupId, nullptr, ymqv::kRed, ymqv::kBlue);
    if (!mapping) return nullptr;
    HTREEITEM mappingItem = ymqv::InsertNode(heading, item, mapping, 9, true);
    AQVOrderedMap<int, int>::POSITION pos = map.GetStartPosition();
    while (pos) {
        int key = 0, value = 0;
        map.GetNextAssoc(pos, key, value);
        IKIVUEnt* first = scene->FindEntity(key);
        IKIVUEnt* second = scene->FindEntity(value);
        // A pair is shown only when both of its entities are in the scene. The position has
        // already moved on, so the loop goes on with the next pair. If no pair qualifies, the
        // heading stays without children.
        if (!first || !second) continue;
        IKIVUEnt* pairGroup = ymqv::MakeGroup(kYMSubGroupId, nullptr, ymqv::kRed, ymqv::kBlue);
        if (!pairGroup) continue;
        IKIVUEnt* members[2] = {first, second};
        // Both entities of a pair share one group, so its node stands for the pair as a unit.
        pairGroup->AddMembers(2, members);
        ymqv::InsertNode(pair, mappingItem, pairGroup, 9, true);
        mapping->AddMembers(1, &pairGroup);
    }
    return mapping;
}

IKIVUEnt* CYMPocketModule::AddEdgeEdgeMappingNode(const AQVOrderedMap<int, int>& map, HTREEITEM item) {
    return AddMappingNode(map, item, "E-E Mapping", "Edge-Edge");
}

IKIVUEnt* CYMPocketModule::AddEdgeFaceMappingNode(const AQVOrderedMap<int, int>& map, HTREEITEM item) {
    return AddMappingNode(map, item, "E-F Mapping", "Edge-Face");
}

void CYMPocketModule::AddIslandNodes(CMfgMillingFeature* f, HTREEITEM item) {
    if (!f) return;
    CMfgPtrList islands;
    f->GetIslands(islands);
    AQVList<int> cefs;
    f->GetCEFs(cefs);
    IKIVUEnt* featureGroup = ymqv::GroupOfItem(item);
    int number = 0;
    // The number rises with each list entry, including those skipped by continue, so a label gives
    // the island's place in the list. If the second of three entries is null, the nodes are
    // numbered 0 and 2.
    for (CMfgPtrList::POSITION pos = islands.GetHeadPosition(); pos; ++number) {
        CMfgFeature* island = static_cast<CMfgFeature*>(islands.GetNext(pos));
        if (!island) continue;
        IKIVUEnt* group = ymqv::MakeGroup(kYMFeatureGroupId, island, ymqv::kRed, ymqv::kLightBlue);
        if (!group) continue;
        const char* word = island->GetType() == 5 ? "CAxis Island " : "Island ";
        HTREEITEM islandItem = ymqv::InsertNode(ymqv::Numbered(word, "%d", number), item, group, 14, true);
        AQVList<int> faces = ymqv::FaceTags(island);
        // Faces that are also CEFs of the surrounding feature are taken out of the island's group.
        // With island faces 5, 6 and 7 and CEFs 7 and 9, the island shows 5 and 6.
        faces.RemoveList(cefs);
        ymqv::AddFaces(group, faces);
        if (featureGroup) featureGroup->AddMembers(1, &group);
        auto* milling = dynamic_cast<CMfgMillingFeature*>(island);
        // An island that is not a milling feature gives null here, and AddProfileNodes then does
        // nothing. The calls below take the island itself, so they run for it as well.
        AddProfileNodes(milling, islandItem);
        AddOtherInterpretations(island, islandItem);
        AddParentFeatures(island, islandItem);
        AddChildFeatures(island, islandItem);
        AddInteractingFeatures(island, islandItem);
    }
}

// Lists the features chained behind this one in a folder, each with its faces, profiles and
// islands. A feature with an empty chain gets no folder.
void CYMPocketModule::AddOtherInterpretations(CMfgFeature* feature, HTREEITEM item) {
    const std::vector<CMfgFeature*> chain = PocketChain(feature);
    CTreeCtrl* tree = ymqv::ActiveTree();
    if (chain.empty() || !tree) return;
    IKIVUEnt* folder = ymqv::MakeGroup(kYMSubGroupId, feature, nullptr, nullptr);
    if (!folder) return;
    HTREEITEM folderItem = ymqv::InsertNode("Other Interpretations", item, folder, 12, false);
    // The names are built from the text the item has in the tree, so the item must carry its final
    // text before this is called.
    const CString base = tree->GetItemText(item);
    char letter = 'B';
    for (CMfgFeature* interpretation : chain) {
        CString text = base;
        text += letter;
        // Letters run from B to Z and then stay at Z, so from the 25th interpretation on the names
        // repeat. An item named Slot 3 gives Slot 3B, Slot 3C and so on.
        if (letter < 'Z') ++letter;
        auto* milling = dynamic_cast<CMfgMillingFeature*>(interpretation);
        // The codes are those of GetMachiningTypeText. Codes 0 and 3 add no suffix, and an
        // interpretation of another class counts as 0.
        const int axis = milling ? milling->GetMachiningType() : 0;
        if (axis == 1) text += " - 3-Axis";
        if (axis == 2) text += " - Multi Axis";
        IKIVUEnt* group = ymqv::MakeGroup(kYMSubGroupId, interpretation, ymqv::kRed, ymqv::kTeal);
        if (!group) continue;
        HTREEITEM interpretationItem =
            ymqv::InsertNode(text, folderItem, group, GetFeatureImage(interpretation), true);
        ymqv::AddFaces(group, ymqv::FaceTags(interpretation));
        if (milling) {
            IKIVUEnt* cef = PocketFaceGroup(interpretation, PocketFaces(milling, kCEF), ymqv::kTeal, ymqv::kBlue, group);
            if (cef) cef->SetData2(interpretationItem);
        }
        folder->AddMembers(1, &group);
        // milling may be null here; both calls return at once in that case.
        AddProfileNodes(milling, interpretationItem);
        AddIslandNodes(milling, interpretationItem);
    }
    PocketJoinParent(item, folder);
}

// Returns 0 on both paths, so the result does not tell whether anything was deleted.
int CYMPocketModule::RemoveFeatureDisplay(CMfgFeature* feature, HTREEITEM) {
    IKIVUScene* scene = ymqv::ActiveScene();
    if (!feature || !scene) return 0;
    // The feature's groups go with its node (the module deletes them); what is deleted here are the
    // bodies registered under their own kernel tags. A feature's address is no identifier.
    if (auto* f = dynamic_cast<CMfgMillingFeature*>(feature)) {
        // Each tag is tested first because 0 stands for a body the feature does not have.
        if (f->GetTopProfileSheet()) scene->DeleteEntityById(f->GetTopProfileSheet(), 1);
        if (f->GetBottomProfileSheet()) scene->DeleteEntityById(f->GetBottomProfileSheet(), 1);
        if (f->GetFeatureSolidBody()) scene->DeleteEntityById(f->GetFeatureSolidBody(), 1);
        if (f->GetWipBody()) scene->DeleteEntityById(f->GetWipBody(), 1);
    }
    return 0;
}
