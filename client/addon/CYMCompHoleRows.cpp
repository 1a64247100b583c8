// The "Parameter"/"Value" rows of the five compound-hole kinds.
#include "addon/CYMCompHoleModule.h"

#include <initializer_list>

#include "featuremodel/CMfgCompoundHole.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

namespace {

struct CompHoleRow {
    const char* name;
    double value;
};

void AddCompHoleDims(CDisplay& display, std::initializer_list<CompHoleRow> rows) {
    for (const CompHoleRow& row : rows) display.AddDouble(row.name, row.value);
}

}  // namespace

CDisplay CYMCompHoleModule::GetParameters(CMfgFeature* feature, CDisplay display) {
    CMfgHoleChain* chain = dynamic_cast<CMfgHoleChain*>(feature);
    if (!chain) return display;
    const int type = feature->GetType();
    const char* kind = type == 11   ? "COUNTERBORE HOLE"
                       : type == 12 ? "COUNTERDRILL HOLE"
                       : type == 13 ? "COUNTERSUNK HOLE"
                       : type == 14 ? "SIMPLE HOLE"
                       : type == 15 ? "TAPER HOLE"
                                    : nullptr;
    if (!kind) return display;
    display.AddString("Feature Type", kind);
    QVVector axis(0.0, 0.0, 0.0);
    QVPosition position(0.0, 0.0, 0.0);
    if (chain->GetHoleChain()) {
        chain->GetAxisDirection(axis);
        chain->GetAxisPosition(position);
    }
    display.AddPosition("Axis", axis.x(), axis.y(), axis.z());
    display.AddPosition("Axis Position", position.x(), position.y(), position.z());
    if (auto* h = dynamic_cast<CMfgCounterBoreHole*>(feature)) {
        AddCompHoleDims(display,
                        {{"Hole Diameter", h->GetHoleDiameter()}, {"Hole Depth", h->GetHoleDepth()},
                         {"Bottom Angle", h->GetBottomAngle()}, {"Bottom Depth", h->GetBottomDepth()},
                         {"Bore Diameter", h->GetBoreDiameter()}, {"Bore Depth", h->GetBoreDepth()}});
    } else if (auto* d = dynamic_cast<CMfgCounterDrillHole*>(feature)) {
        AddCompHoleDims(display,
                        {{"Hole Diameter", d->GetHoleDiameter()}, {"Hole Depth", d->GetHoleDepth()},
                         {"Bottom Angle", d->GetBottomAngle()}, {"Bottom Depth", d->GetBottomDepth()},
                         {"Drill Diameter", d->GetDrillDiameter()}, {"Drill Depth", d->GetDrillDepth()},
                         {"Sink Angle", d->GetSinkAngle()}, {"Sink Depth", d->GetSinkDepth()}});
    } else if (auto* s = dynamic_cast<CMfgCounterSunkHole*>(feature)) {
        AddCompHoleDims(display,
                        {{"Hole Diameter", s->GetHoleDiameter()}, {"Hole Depth", s->GetHoleDepth()},
                         {"Bottom Angle", s->GetBottomAngle()}, {"Bottom Depth", s->GetBottomDepth()},
                         {"Sink Diameter", s->GetSinkDiameter()}, {"Sink Angle", s->GetSinkAngle()},
                         {"Sink Depth", s->GetSinkDepth()}});
    } else if (auto* p = dynamic_cast<CMfgSimpleHole*>(feature)) {
        AddCompHoleDims(display,
                        {{"Hole Diameter", p->GetHoleDiameter()}, {"Hole Depth", p->GetHoleDepth()},
                         {"Bottom Angle", p->GetBottomAngle()}, {"Bottom Depth", p->GetBottomDepth()}});
    } else if (auto* t = dynamic_cast<CMfgTaperHole*>(feature)) {
        AddCompHoleDims(display,
                        {{"Diameter", t->GetDiameter()}, {"Depth", t->GetDepth()},
                         {"Bottom Angle", t->GetBottomAngle()}, {"Bottom Depth", t->GetBottomDepth()},
                         {"Taper Angle", t->GetTaperAngle()}});
    }
    return display;
}
