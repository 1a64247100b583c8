#include "addon/CYMTurnFeatureModule.h"

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/kvuPARAInterface.h"
#include "addon/CYMDoc.h"
#include "addon/CYMHostAccess.h"
#include "addon/CYMPresenterSupport.h"
#include "afx/afxcmn.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "geometry/QVPosition.h"
#include "interfaces/IKIVUEnt.h"
#include "interfaces/IKIVUScene.h"

namespace {

// The group kind of the face-profile association nodes: the recognition module offers no zoom or
// delete entries for them.
constexpr long long kTurnAssociationGroupId = 12;

const char* TurnEndTypeText(int code) {
    switch (code) {
    case 1: return "BLIND";
    case 2: return "DOUBLE BLIND";
    case 3: return "THROUGH";
    case 4: return "PARTIAL BLIND";
    default: return "UNKNOWN";
    }
}

const char* TurnShapeText(int code) {
    switch (code) {
    case 1: return "Square";
    case 2: return "Obround";
    case 3: return "Inclined";
    case 4: return "Contour";
    default: return nullptr;
    }
}

const char* TurnLocationText(int code) {
    switch (code) {
    case 1: return "Outer Diameter";
    case 2: return "Inner Diameter";
    case 7: return "Left";
    case 8: return "Right";
    default: return nullptr;
    }
}

const char* TurnCurveTypeText(int kind) {
    switch (kind) {
    case 0: return "Line";
    case 1: return "Circle";
    case 5: return "Spline";
    default: return "Undefined";
    }
}

// Draws the segment's curve between its ends as a wire of the active part's kernel session object
// and adds the entity to the group; nothing without a curve, a session or a wire.
void TurnDrawSegmentWire(const QVProfileSegment* segment, IKIVUEnt* group) {
    CYMActivePart part;
    if (!segment || !group || !segment->GetCurve() || !CYMGetActivePart(part)) return;
    if (IKIVUEnt* drawn = ymqv::DrawProfileSegment(part.session, segment)) group->AddMembers(1, &drawn);
}

void TurnSegmentRows(const QVProfileSegment* segment, CDisplay& display) {
    if (!segment) return;
    double s[3], e[3];
    segment->GetStartPos(s);
    segment->GetEndPos(e);
    // A segment without a curve is told apart without asking the kernel.
    const int kind = segment->GetCurve() ? GetCurveKind(QVCurve(segment->GetCurve())) : 8;
    display.AddString("Curve Type", TurnCurveTypeText(kind));
    display.AddPosition("Start Pos", s[0], s[1], s[2]);
    display.AddPosition("End Pos", e[0], e[1], e[2]);
}

const QVProfileSegment* TurnSegmentAt(const CYMTurnFeatureModule::SegmentList* list, int index) {
    if (!list || index < 0 || index >= list->GetCount()) return nullptr;
    return (*list)[index];
}

int TurnMembers(CMfgFeature* feature, CMfgPtrList& members) {
    if (auto* endProfile = dynamic_cast<CMfgEndProfileFeature*>(feature)) return endProfile->GetMemberFeatures(members);
    if (auto* grooveProfile = dynamic_cast<CMfgGrooveProfileFeature*>(feature))
        return grooveProfile->GetMemberFeatures(members);
    return 0;
}

void TurnClearAux() {
    if (IKIVUScene* scene = ymqv::ActiveScene()) scene->ClearLists(0, 1);
}

// A bronze feature-kind group of the feature with its faces, under a node labelled with the
// feature's name and the number; the group joins the group of the parent node.
HTREEITEM TurnFeatureItem(CMfgFeature* feature, HTREEITEM parent, unsigned number, int image) {
    IKIVUEnt* group = ymqv::MakeGroup(kYMFeatureGroupId, feature, ymqv::kRed, ymqv::kBronze);
    if (!group) return nullptr;
    HTREEITEM item =
        ymqv::InsertNode(ymqv::Numbered(YMQVModule::GetFeatureName(feature), "%d", number), parent, group, image, true);
    if (IKIVUEnt* parentGroup = ymqv::GroupOfItem(parent)) parentGroup->AddMembers(1, &group);
    ymqv::AddFaces(group, ymqv::FaceTags(feature));
    return item;
}

}  // namespace

CYMTurnFeatureModule::~CYMTurnFeatureModule() = default;

int CYMTurnFeatureModule::RemoveFeatureDisplay(CMfgFeature*, HTREEITEM) { return 0; }

CDisplay CYMTurnFeatureModule::GetParameters(CMfgFeature* feature, CDisplay display) {
    auto* turn = dynamic_cast<CMfgTurnFeature*>(feature);
    if (!turn) return display;
    const int type = turn->GetType();
    double axis[3] = {0, 0, 0};
    turn->GetDirection(axis);
    display.AddPosition("Feature Axis", axis[0], axis[1], axis[2]);
    double turning[3] = {0, 0, 0};
    turn->GetTurningAxis(turning);
    display.AddPosition("Turning Axis", turning[0], turning[1], turning[2]);
    if (auto* groove = type == 24 ? dynamic_cast<CMfgGrooveFeature*>(turn) : nullptr) {
        display.AddDouble("Top Width", groove->GetTopWidth());
        display.AddDouble("Bottom Width", groove->GetBottomWidth());
        display.AddDouble("Height", groove->GetHeight());
        if (groove->GetGrooveKind() == 4) {
            double angle = 0.0;
            groove->GetVeeGrooveAngle(angle);
            display.AddDouble("Vee Groove Angle", angle);
        }
    }
    display.AddDouble("Bottom Radius", turn->GetBottomRadius());
    display.AddDouble("Top Radius", turn->GetTopRadius());
    double top[3] = {0, 0, 0}, bottom[3] = {0, 0, 0};
    turn->GetTopRefPos(top);
    turn->GetBottomRefPos(bottom);
    display.AddPosition("Top Ref Pos", top[0], top[1], top[2]);
    display.AddPosition("Bottom Ref Pos", bottom[0], bottom[1], bottom[2]);
    if (const char* shape = TurnShapeText(turn->GetTurnShape())) display.AddString("Turn Shape", shape);
    if (const char* location = TurnLocationText(turn->GetFeatureLocation()))
        display.AddString("Feature Location", location);
    if (auto* element = dynamic_cast<CMfgElementaryFeature*>(turn)) {
        display.AddString(" Top End Type", TurnEndTypeText(element->GetTopEndType()));
        display.AddString(" Bottom End Type", TurnEndTypeText(element->GetBottomEndType()));
    }
    return display;
}

CDisplay CYMTurnFeatureModule::GetProfileCurveParameters(CMfgFeature* feature, CDisplay display, int segment,
                                                         int ordered) {
    auto* turn = dynamic_cast<CMfgTurnFeature*>(feature);
    if (!turn) return display;
    if (ordered == 1) {
        TurnSegmentRows(TurnSegmentAt(turn->GetOrderedProfile(), segment), display);
    } else {
        SegmentList profile;
        turn->CopyProfile(profile);
        TurnSegmentRows(TurnSegmentAt(&profile, segment), display);
    }
    return display;
}

CDisplay CYMTurnFeatureModule::GetPathProfileParameters(CMfgFeature* feature, CDisplay display, int segment,
                                                        int ordered) {
    auto* grooves = dynamic_cast<CMfgGrooveProfileFeature*>(feature);
    const int type = grooves ? grooves->GetType() : 0;
    if (type != 25 && type != 27) return display;
    // Every path, a stepped groove's too, shows each segment's own start and end.
    if (ordered == 1) {
        TurnSegmentRows(TurnSegmentAt(grooves->GetOrderedPathProfile(), segment), display);
    } else {
        SegmentList path;
        grooves->GetPathProfile(path);
        TurnSegmentRows(TurnSegmentAt(&path, segment), display);
    }
    return display;
}

int CYMTurnFeatureModule::AddFeatureNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) {
    if (!feature || !ymqv::ActiveTree()) return 0;
    HTREEITEM item = TurnFeatureItem(feature, parent, number, 2);
    if (!item) return 0;
    const int type = feature->GetType();
    if (auto* turn = dynamic_cast<CMfgTurnFeature*>(feature)) {
        SegmentList profile;
        turn->CopyProfile(profile);
        AddTurnProfileNode(feature, item, profile, "Profile Curve", 1, 0);
        if (type == 24 && turn->GetOrderedProfile())
            AddOrderedTurnProfileNode(feature, item, turn->GetOrderedProfile(), "Ordered Profile Curve", 1, 0);
    }
    AddParentFeatures(feature, item);
    AddChildFeatures(feature, item);
    if (auto* grooves = type == 25 || type == 27 ? dynamic_cast<CMfgGrooveProfileFeature*>(feature) : nullptr) {
        SegmentList path;
        grooves->GetPathProfile(path);
        AddTurnProfileNode(feature, item, path, "Path Profile", 0, 1);
        if (grooves->GetOrderedPathProfile())
            AddOrderedTurnProfileNode(feature, item, grooves->GetOrderedPathProfile(), "Ordered Path Profile", 0, 1);
    }
    if (type == 22 || type == 23 || type == 25 || type == 26 || type == 27) AddMemberNodes(feature, item);
    TurnClearAux();
    return 1;
}

int CYMTurnFeatureModule::AddTurnProfileNode(CMfgFeature* feature, HTREEITEM item, const SegmentList& segments,
                                             const char* text, int segmentNodes, int pathNodes) {
    if (!feature) return 0;
    // An empty profile gets no node (and so no group that nothing would hold).
    if (segments.GetCount() == 0) return 1;
    IKIVUEnt* group = ymqv::MakeGroup(kYMSubGroupId, feature, ymqv::kRed, ymqv::kRed);
    if (!group) return 1;
    for (int i = 0; i < segments.GetCount(); ++i) TurnDrawSegmentWire(segments[i], group);
    HTREEITEM curveItem = ymqv::InsertNode(text, item, group, 4, true);
    if (IKIVUScene* scene = ymqv::ActiveScene()) scene->AddToAuxList(group);
    if (!curveItem) return 1;
    if (segmentNodes) AddProfileSegmentNodes(feature, curveItem, segments);
    if (pathNodes) AddPathSegmentNodes(feature, curveItem, segments);
    return 1;
}

int CYMTurnFeatureModule::AddOrderedTurnProfileNode(CMfgFeature* feature, HTREEITEM item, const SegmentList* segments,
                                                    const char* text, int segmentNodes, int pathNodes) {
    if (!feature || !segments) return 0;
    if (segments->GetCount() == 0) return 1;
    IKIVUEnt* group = ymqv::MakeGroup(kYMSubGroupId, feature, ymqv::kRed, ymqv::kRed);
    if (!group) return 1;
    for (int i = 0; i < segments->GetCount(); ++i) TurnDrawSegmentWire((*segments)[i], group);
    HTREEITEM curveItem = ymqv::InsertNode(text, item, group, 4, true);
    if (IKIVUScene* scene = ymqv::ActiveScene()) scene->AddToAuxList(group);
    if (!curveItem) return 1;
    if (segmentNodes) AddOrderedProfileSegmentNodes(feature, curveItem, segments);
    if (pathNodes) AddOrderedPathSegmentNodes(feature, curveItem, segments);
    return 1;
}

namespace {

int TurnSegmentNodes(CYMTurnFeatureModule& presenter, CMfgFeature* feature, HTREEITEM item,
                     const CYMTurnFeatureModule::SegmentList& segments, const char* format) {
    for (int i = 0; i < segments.GetCount(); ++i) {
        QVProfileSegment* segment = segments[i];
        if (!segment) continue;
        CYMTurnFeatureModule::SegmentList one;
        one.Append(segment);
        presenter.AddTurnProfileNode(feature, item, one, ymqv::Numbered("", format, i + 1), 0, 0);
    }
    return 1;
}

}  // namespace

int CYMTurnFeatureModule::AddProfileSegmentNodes(CMfgFeature* feature, HTREEITEM item, const SegmentList& segments) {
    return TurnSegmentNodes(*this, feature, item, segments, "Profile Segment  %d");
}

int CYMTurnFeatureModule::AddOrderedProfileSegmentNodes(CMfgFeature* feature, HTREEITEM item,
                                                        const SegmentList* segments) {
    return segments ? TurnSegmentNodes(*this, feature, item, *segments, "Profile Segment  %d") : 0;
}

int CYMTurnFeatureModule::AddPathSegmentNodes(CMfgFeature* feature, HTREEITEM item, const SegmentList& segments) {
    return TurnSegmentNodes(*this, feature, item, segments, "Profile Segment %d");
}

int CYMTurnFeatureModule::AddOrderedPathSegmentNodes(CMfgFeature* feature, HTREEITEM item,
                                                     const SegmentList* segments) {
    return segments ? TurnSegmentNodes(*this, feature, item, *segments, "Profile Segment %d") : 0;
}

int CYMTurnFeatureModule::AddMemberNodes(CMfgFeature* feature, HTREEITEM item) {
    CMfgPtrList members;
    TurnMembers(feature, members);
    unsigned counter = 0;
    for (CMfgPtrList::POSITION pos = members.GetHeadPosition(); pos; ++counter) {
        auto* member = static_cast<CMfgFeature*>(members.GetNext(pos));
        if (!member) continue;
        HTREEITEM memberItem = TurnFeatureItem(member, item, counter, 2);
        if (!memberItem) continue;
        if (auto* turn = dynamic_cast<CMfgTurnFeature*>(member)) {
            SegmentList profile;
            turn->CopyProfile(profile);
            AddTurnProfileNode(member, memberItem, profile, "Profile Curve", 1, 0);
            if (turn->GetOrderedProfile())
                AddOrderedTurnProfileNode(member, memberItem, turn->GetOrderedProfile(), "Ordered Profile Curve", 1, 0);
        }
        AddParentFeatures(member, memberItem);
        AddChildFeatures(member, memberItem);
    }
    TurnClearAux();
    return 1;
}

int CYMTurnFeatureModule::AddSteppedGrooveNode(CMfgFeature* steppedGroove, HTREEITEM parent, unsigned number) {
    if (!steppedGroove || !ymqv::ActiveTree()) return 0;
    IKIVUEnt* group = ymqv::MakeGroup(kYMFeatureGroupId, steppedGroove, ymqv::kRed, ymqv::kBronze);
    if (!group) return 0;
    HTREEITEM item =
        ymqv::InsertNode(ymqv::Numbered(GetFeatureName(steppedGroove), "%d", number), parent, group, 16, true);
    if (IKIVUEnt* parentGroup = ymqv::GroupOfItem(parent)) parentGroup->AddMembers(1, &group);
    AddSteppedGrooveMembers(steppedGroove, item);
    return 1;
}

int CYMTurnFeatureModule::AddSteppedGrooveMembers(CMfgFeature* steppedGroove, HTREEITEM item) {
    CMfgPtrList members;
    TurnMembers(steppedGroove, members);
    unsigned counter = 0;
    for (CMfgPtrList::POSITION pos = members.GetHeadPosition(); pos; ++counter) {
        auto* member = static_cast<CMfgFeature*>(members.GetNext(pos));
        if (member) TurnFeatureItem(member, item, counter, 2);
    }
    TurnClearAux();
    return 1;
}

int CYMTurnFeatureModule::AddFaceProfileAssociation(const AQVOrderedMap<int, void*>& faceProfiles, HTREEITEM parent,
                                                    const CMfgPtrList*) {
    CYMActivePart part;
    CTreeCtrl* tree = ymqv::ActiveTree();
    if (!tree || !CYMGetActivePart(part)) return 0;
    HTREEITEM association = ymqv::InsertNode("Face-Profile Association", parent, nullptr, 4, false);
    int number = 0;
    AQVOrderedMap<int, void*>::POSITION pos = faceProfiles.GetStartPosition();
    while (pos) {
        int face = 0;
        void* segment = nullptr;
        faceProfiles.GetNextAssoc(pos, face, segment);
        AddFaceProfileItems(face, static_cast<QVProfileSegment*>(segment), association, number++);
    }
    TurnClearAux();
    if (part.partItem) tree->Expand(part.partItem, TVE_EXPAND);
    if (parent) tree->Expand(parent, TVE_EXPAND);
    if (part.document) part.document->SetDisplayState(9, 0);
    return 1;
}

int CYMTurnFeatureModule::AddFaceProfileItems(int face, QVProfileSegment* segment, HTREEITEM association, int number) {
    IKIVUScene* scene = ymqv::ActiveScene();
    if (!segment || !scene) return 0;
    IKIVUEnt* profileGroup = ymqv::MakeGroup(kTurnAssociationGroupId, nullptr, ymqv::kRed, ymqv::kRed);
    IKIVUEnt* faceGroup = ymqv::MakeGroup(kTurnAssociationGroupId, nullptr, ymqv::kRed, ymqv::kRed);
    if (!profileGroup || !faceGroup) return 0;
    if (IKIVUEnt* faceEntity = scene->FindEntity(face)) faceGroup->AddMembers(1, &faceEntity);
    TurnDrawSegmentWire(segment, profileGroup);
    ymqv::InsertNode(ymqv::Numbered("face ", "%d", number), association, faceGroup, 4, true);
    ymqv::InsertNode(ymqv::Numbered("profile ", "%d", number), association, profileGroup, 4, true);
    scene->AddToAuxList(faceGroup);
    scene->AddToAuxList(profileGroup);
    return 1;
}
