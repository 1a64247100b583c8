// The "Parameter"/"Value" rows of single holes, hole chains and hole grooves.
#include "addon/CYMHoleModule.h"

#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgHoleGrooveFeature.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

namespace {

// Shared by single holes and chains. A chain without holes passes 0 and so shows UNKNOWN.
const char* HoleVolumeText(int type) { return type == 1 ? "DEPRESSION" : type == 2 ? "PROTRUSION" : "UNKNOWN"; }

// Odd codes are the plain shapes and even codes their spline forms up to 6, with 7 for the sphere.
// AddSingleHoleRows tests the same codes to choose its radius rows, so a change here has to be
// matched there.
const char* HoleKindText(int kind) {
    switch (kind) {
        case 1: return "ATOMIC CYL TYPE";
        case 2: return "ATOMIC SPLINE CYL TYPE";
        case 3: return "ATOMIC CONE TYPE";
        case 4: return "ATOMIC SPLINE CONE TYPE";
        case 5: return "ATOMIC TORUS TYPE";
        case 6: return "ATOMIC SPLINE TORUS TYPE";
        case 7: return "ATOMIC SPHERE TYPE";
        default: return "UNDEFINED";
    }
}

// The codes are those of one hole end and differ from the chain codes below: 4 is PARTIAL BLIND
// TYPE here but THROUGH PARTIAL BLIND TYPE for a chain.
const char* HoleEndText(int type) {
    return type == 3 ? "THROUGH TYPE" : type == 1 ? "BLIND TYPE" : type == 4 ? "PARTIAL BLIND TYPE" : "UNKNOWN TYPE";
}

const char* HoleChainTypeText(int type) {
    static const char* const names[] = {"BLIND TYPE",
                                        "DOUBLE BLIND TYPE",
                                        "THROUGH TYPE",
                                        "THROUGH PARTIAL BLIND TYPE",
                                        "PARTIAL BLIND BLIND TYPE",
                                        "DOUBLE PARTIAL BLIND TYPE",
                                        "THROUGH OBSTRUCTED TYPE",
                                        "BLIND OBSTRUCTED TYPE",
                                        "PARTIAL BLIND OBSTRUCTED TYPE",
                                        "DOUBLE OBSTRUCTED TYPE"};
    // Codes start at 1 and the table at 0: code 3 reads names[2], THROUGH TYPE. Codes 0 and 11
    // fall outside the range test and never reach the table. A new name needs the upper bound
    // raised with it.
    return type >= 1 && type <= 10 ? names[type - 1] : "UNKNOWN TYPE";
}

void AddHolePosition(CDisplay& display, const char* name, const QVPosition& p) {
    display.AddPosition(name, p.x(), p.y(), p.z());
}

// Appends the rows in display order. "Feature Type" is used twice, first for the family and then
// for the shape, so a lookup by row name alone would be ambiguous.
void AddSingleHoleRows(CMfgHoleFeature* hole, CDisplay& display) {
    display.AddString("Feature Type", "HOLE");
    display.AddString("Volume Type", HoleVolumeText(hole->GetVolumeType()));
    const int kind = hole->GetShapeType();
    display.AddString("Feature Type", HoleKindText(kind));
    // The radius rows depend on the shape: codes 1 and 2 show one radius, 5 and 6 the minor
    // radius. A cone, code 3, gets neither and is described by the two extent radii further down.
    if (kind == 1 || kind == 2) display.AddDouble("Radius", hole->GetRadius());
    if (kind == 5 || kind == 6) display.AddDouble("Minor Radius", hole->GetMinorRadius());
    display.AddDouble("Feature Depth", hole->GetDepth());
    double axis[3] = {0.0, 0.0, 0.0};
    hole->GetDirection(axis);
    display.AddPosition("Axis", axis[0], axis[1], axis[2]);
    QVPosition p;
    hole->GetAxisPosition(p);
    AddHolePosition(display, "Axis Position", p);
    display.AddString("End Type 1", HoleEndText(hole->GetEnd1Type()));
    display.AddString("End Type 2", HoleEndText(hole->GetEnd2Type()));
    display.AddDouble("Radius At Extent 1", hole->GetEnd1Radius());
    display.AddDouble("Radius At Extent 2", hole->GetEnd2Radius());
    // Pairs each row name with the getter that fills it, so the table order is the row order. A
    // further point row needs one more entry and no change to the loop.
    struct {
        const char* name;
        void (CMfgHoleFeature::*get)(QVPosition&);
    } const points[] = {{"Maximum E1", &CMfgHoleFeature::GetMaximumE1}, {"Minimum E1", &CMfgHoleFeature::GetMinimumE1},
                        {"Maximum E2", &CMfgHoleFeature::GetMaximumE2}, {"Minimum E2", &CMfgHoleFeature::GetMinimumE2},
                        {"Feature Upper Max", &CMfgHoleFeature::GetUpperMax},
                        {"Feature Lower Max", &CMfgHoleFeature::GetLowerMax}};
    for (const auto& point : points) {
        // A new point for each getter keeps the coordinates of one row from carrying over into the
        // next.
        QVPosition q;
        (hole->*point.get)(q);
        AddHolePosition(display, point.name, q);
    }
    display.AddString("Inner Slot", hole->IsInnerSlot() ? "TRUE" : "FALSE");
}

// Describes the chain by its own type and axis and by its two end holes. The holes in between are
// not listed.
void AddHoleChainRows(CMfgHoleChain* chain, CDisplay& display) {
    CMfgPtrList holes;
    chain->GetHoleFeatures(holes);
    // Head and tail are read only when the list has entries. With a single hole both pointers name
    // the same one, and it supplies both extent rows.
    CMfgHoleFeature* first = holes.IsEmpty() ? nullptr : static_cast<CMfgHoleFeature*>(holes.GetAt(holes.GetHeadPosition()));
    CMfgHoleFeature* last = holes.IsEmpty() ? nullptr : static_cast<CMfgHoleFeature*>(holes.GetAt(holes.GetTailPosition()));
    display.AddString("FeatureType", "HOLECHAIN");
    // A chain without member holes has no volume type to show.
    display.AddString("Volume Type", HoleVolumeText(first ? first->GetVolumeType() : 0));
    display.AddString("Chain Type", HoleChainTypeText(chain->GetChainType()));
    QVVector axis(0.0, 0.0, 0.0);
    chain->GetAxisDirection(axis);
    display.AddPosition("Chain Axis", axis.x(), axis.y(), axis.z());
    // The upper point comes from the tail hole and the lower point from the head hole, so these
    // rows rely on the list running from the lower end to the upper. An empty chain shows neither
    // row.
    if (last) {
        QVPosition p;
        last->GetUpperMax(p);
        AddHolePosition(display, "Feature Upper Max", p);
    }
    if (first) {
        QVPosition p;
        first->GetLowerMax(p);
        AddHolePosition(display, "Feature Lower Max", p);
    }
}

// The label row opens a section: the reference point and normal after it describe the sketch
// plane, while the axis before it belongs to the groove.
void AddHoleGrooveRows(CMfgHoleGrooveFeature* groove, CDisplay& display) {
    display.AddString("Feature Type", "HOLE GROOVE FEATURE");
    QVUnitVector axis;
    groove->GetAxis(axis);
    display.AddPosition("Hole Groove Axis", axis.x(), axis.y(), axis.z());
    display.AddLabel("Profile Sketch Plane");
    QVPosition point;
    QVUnitVector normal;
    groove->GetSketchPlane(point, normal);
    AddHolePosition(display, "Plane Reference Point", point);
    display.AddPosition("Plane Reference Normal", normal.x(), normal.y(), normal.z());
}

}  // namespace

// The display arrives by value and the rows go into that copy, so the caller has to use the
// returned object. The type code picks the branch and the cast must then agree. A null feature, a
// failed cast or another type, such as 16, returns the display with no rows added.
CDisplay CYMHoleModule::GetParameters(CMfgFeature* feature, CDisplay display) {
    if (!feature) return display;
    switch (feature->GetType()) {
        case 1:
            if (CMfgHoleFeature* hole = dynamic_cast<CMfgHoleFeature*>(feature)) AddSingleHoleRows(hole, display);
            break;
        case 2:
            if (CMfgHoleChain* chain = dynamic_cast<CMfgHoleChain*>(feature)) AddHoleChainRows(chain, display);
            break;
        case 55:
            if (CMfgHoleGrooveFeature* groove = dynamic_cast<CMfgHoleGrooveFeature*>(feature))
                AddHoleGrooveRows(groove, display);
            break;
        default: break;
    }
    return display;
}
