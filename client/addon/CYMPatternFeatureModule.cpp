/*
 * Shows hole patterns in the result tree and lists their parameters. AddFeatureNode makes the
 * pattern's own node and hands its item to AddPatternMembers, which lets the hole presenters add
 * the members below it and then adds the relation headings. GetParameters works separately from
 * the tree and picks its rows by the pattern's class.
 */
#include "addon/CYMPatternFeatureModule.h"

#include "addon/CYMCompHoleModule.h"
#include "addon/CYMHoleModule.h"
#include "addon/CYMHostAccess.h"
#include "addon/CYMPresenterSupport.h"
#include "featuremodel/CMfgPatternFeature.h"
#include "geometry/QVTolerance.h"
#include "interfaces/IKIVUEnt.h"
#include "interfaces/IKIVUScene.h"

CYMPatternFeatureModule::~CYMPatternFeatureModule() = default;

// The display is taken by value and returned with the rows appended. A feature that is no pattern,
// or a pattern of none of the three classes below, gives it back unchanged.
CDisplay CYMPatternFeatureModule::GetParameters(CMfgFeature* feature, CDisplay display) {
    auto* pattern = dynamic_cast<CMfgPatternFeature*>(feature);
    if (!pattern) return display;
    double dir[3] = {0, 0, 0};
    if (auto* linear = dynamic_cast<CMfgLinearPatternFeature*>(pattern)) {
        display.AddString("Feature Type", "LINEAR PATTERN");
        display.AddInt("Number of Features", linear->GetMemberCount());
        display.AddDouble("Pitch", linear->GetPitch());
        linear->GetDirection(dir);
        display.AddPosition("Axis", dir[0], dir[1], dir[2]);
    } else if (auto* rect = dynamic_cast<CMfgRectangularPatternFeature*>(pattern)) {
        double pitch1 = 0, pitch2 = 0, axis1[3] = {0, 0, 0}, axis2[3] = {0, 0, 0};
        rect->GetPitches(pitch1, pitch2);
        rect->GetAxes(axis1, axis2);
        display.AddString("Feature Type", "RECTNGULAR PATTERN");
        display.AddInt("Number of Features", rect->GetMemberCount());
        display.AddDouble("Pitch 1", pitch1);
        display.AddDouble("Pitch 2", pitch2);
        display.AddInt("No of Rows", rect->GetRowCount());
        display.AddInt("No of Columns", rect->GetColumnCount());
        display.AddPosition("Axis 1", axis1[0], axis1[1], axis1[2]);
        display.AddPosition("Axis 2", axis2[0], axis2[1], axis2[2]);
    } else if (auto* circular = dynamic_cast<CMfgCircularPatternFeature*>(pattern)) {
        double centre[3] = {0, 0, 0};
        circular->GetCentre(centre);
        circular->GetDirection(dir);
        display.AddString("Feature Type", "CIRCULAR PATTERN");
        display.AddInt("Number of Features", circular->GetMemberCount());
        // The stored pitch is in radians and the row shows degrees: six holes on a full circle,
        // about 1.0472 apart, read as 60.
        display.AddDouble("Angular Pitch (Deg)", circular->GetAngularPitch() * QV_RADIAN_TO_DEGREE);
        display.AddDouble("Radius", circular->GetRadius());
        display.AddPosition("Centre", centre[0], centre[1], centre[2]);
        display.AddPosition("Axis", dir[0], dir[1], dir[2]);
    }
    return display;
}

// Returns 0 only if the group node could not be made. The result of AddPatternMembers is not
// looked at, so a pattern whose members cannot be listed still counts as added.
int CYMPatternFeatureModule::AddFeatureNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) {
    HTREEITEM item = nullptr;
    if (!ymqv::AddFeatureGroupNode(feature, GetFeatureName(feature), parent, number, item)) return 0;
    AddPatternMembers(feature, item, number);
    if (IKIVUScene* scene = ymqv::ActiveScene()) scene->ClearLists(0, 1);
    return 1;
}

int CYMPatternFeatureModule::AddPatternMembers(CMfgFeature* feature, HTREEITEM item, unsigned) {
    auto* pattern = dynamic_cast<CMfgPatternFeature*>(feature);
    CYMActivePart part;
    // The members are shown only while there is an active part with a feature container; without
    // one the pattern's node stays without children.
    if (!pattern || !CYMGetActivePart(part) || !part.container) return 0;
    CMfgPtrList members;
    pattern->GetMembers(members);
    unsigned counter = 0;
    for (CMfgPtrList::POSITION pos = members.GetHeadPosition(); pos;) {
        auto* member = static_cast<CMfgFeature*>(members.GetNext(pos));
        // Counted before the check below, so skipped members use up a number: a hole, a null and a
        // hole are shown as 1 and 3.
        ++counter;
        if (!member || member->GetCategory() != 0) continue;
        // Type 2 goes to the simple hole presenter and any other member of category 0 to the
        // compound hole presenter. The presenters are temporaries that last for the one call.
        if (member->GetType() == 2)
            CYMHoleModule().AddFeatureNode(member, item, counter);
        else
            CYMCompHoleModule().AddFeatureNode(member, item, counter);
    }
    // The relations are those of the pattern, not of its members. Adding them after the loop puts
    // them below the holes.
    AddParentFeatures(feature, item);
    AddChildFeatures(feature, item);
    AddInteractingFeatures(feature, item);
    if (IKIVUScene* scene = ymqv::ActiveScene()) scene->ClearLists(0, 1);
    return 1;
}
