/*
 * Builds holes and chains straight from numbers and tags, without a solid model, and records the
 * events that the steps under test send. A layout becomes a hole with a parameter record, and
 * holes are joined into a chain that they point back to. The pool keeps every pointer it made or
 * adopted and deletes it at the end, so whatever a step deletes must be forgotten beforehand. The
 * recorder is registered as the callback object for as long as it lives.
 */
#include "holes/chains/ChainTestHoles.h"

#include <algorithm>

#include "MIL/para/MDL/QVCodeCategory.h"

namespace chaintest {

AQVList<int> Tags(const std::vector<int>& tags) {
    AQVList<int> list;
    for (int t : tags) list.Add(t);
    return list;
}

// Each chain's hole list is emptied before the chain is deleted, so its destruction cannot reach
// the holes, which are deleted once each afterwards.
Pool::~Pool() {
    for (QVHoleChain* c : m_chains) {
        c->SetHoles(AQVList<QVHoleFeature*>());
        delete c;
    }
    for (QVHoleFeature* h : m_holes) delete h;
}

QVHoleFeature* Pool::Hole(const HoleLayout& layout) {
    auto* hole = new QVHoleFeature();
    auto* param = new QVHoleConeParam(hole);
    param->SetEnd1AxisPoint(layout.end1);
    param->SetEnd2AxisPoint(layout.end2);
    param->SetAxisPoint(layout.end2);
    // The two ends must differ, as the axis is the normalised difference. Ends at z = 10 and z = 0
    // give (0, 0, 1).
    const QVVector axis = normalise(layout.end1 - layout.end2);
    param->SetAxis(axis.x(), axis.y(), axis.z());
    param->SetEnd1Radius(layout.r1);
    param->SetEnd2Radius(layout.r2);
    param->SetRadius(std::max(layout.r1, layout.r2));
    param->SetDepth(layout.end1.distance(layout.end2));
    param->SetWrapAngle(layout.wrapAngle);
    param->SetVolumeType(layout.volumeType);
    hole->SetHoleParam(param);
    hole->SetVolumeType(layout.volumeType);
    hole->SetShape(layout.shape);
    hole->SetEnd1Type(layout.end1Type);
    hole->SetEnd2Type(layout.end2Type);
    hole->SetPartial(layout.partial);
    hole->SetFaces(Tags(layout.faces));
    hole->SetEnd1Faces(Tags(layout.end1Faces));
    hole->SetEnd2Faces(Tags(layout.end2Faces));
    hole->SetEnd1BottomFaces(Tags(layout.end1BottomFaces));
    hole->SetEnd2BottomFaces(Tags(layout.end2BottomFaces));
    m_holes.push_back(hole);
    return hole;
}

QVHoleChain* Pool::Chain(std::initializer_list<QVHoleFeature*> holes) {
    auto* chain = new QVHoleChain();
    AQVList<QVHoleFeature*> list;
    for (QVHoleFeature* h : holes) {
        list.Add(h);
        h->SetChain(chain);
    }
    chain->SetHoles(list);
    // The first hole supplies direction and volume type, so it needs a parameter record; an empty
    // chain keeps its defaults.
    if (list.GetCount() > 0) {
        double axis[3];
        list[0]->GetHoleParam()->GetAxis(axis);
        chain->SetDirection(axis);
        chain->SetVolumeType(list[0]->GetVolumeType());
    }
    m_chains.push_back(chain);
    return chain;
}

// A chain already in the pool is not entered again, since a second entry would mean a second
// deletion.
void Pool::Adopt(QVHoleChain* chain) {
    if (chain && std::find(m_chains.begin(), m_chains.end(), chain) == m_chains.end()) m_chains.push_back(chain);
}

void Pool::Adopt(const AQVList<QVHoleChain*>& chains) {
    for (int i = 0; i < chains.GetCount(); ++i) Adopt(chains[i]);
}

// Only drops the pointer from the pool; the hole itself is not touched.
void Pool::Forget(QVHoleFeature* hole) { m_holes.erase(std::remove(m_holes.begin(), m_holes.end(), hole), m_holes.end()); }

void Pool::ForgetChain(QVHoleChain* chain) {
    m_chains.erase(std::remove(m_chains.begin(), m_chains.end(), chain), m_chains.end());
}

// End 1 is at zHigh, so the axis points to +z as long as zHigh is greater than zLow.
HoleLayout AlongZ(double zLow, double zHigh, double radius) {
    HoleLayout s;
    s.end1 = QVPosition(0, 0, zHigh);
    s.end2 = QVPosition(0, 0, zLow);
    s.r1 = s.r2 = radius;
    return s;
}

AQVList<QVHoleFeature*> HoleList(std::initializer_list<QVHoleFeature*> holes) {
    AQVList<QVHoleFeature*> list;
    for (QVHoleFeature* h : holes) list.Add(h);
    return list;
}

double DirZ(QVHoleChain* chain) {
    double d[3];
    chain->GetDirection(d);
    return d[2];
}

EventRecorder::EventRecorder() { aqv_register_callback_object(this); }

EventRecorder::~EventRecorder() { aqv_register_callback_object(nullptr); }

// Events outside the 100 codes of the hole category are answered with 1 and not recorded.
int EventRecorder::OnNotify(QVCallBackRecord* record) {
    const int base = make_category_error_code(WHL_EVENT_CATEGORY, 0);
    const int index = record->code - base;
    if (index < 0 || index >= 100) return 1;
    indices.push_back(index);
    if ((index == 8 || index == 10) && record->info && record->info->GetData())
        counts.push_back(*static_cast<int*>(record->info->GetData()));
    // The index is already recorded here, so the count includes this event: StopAt(8, 2) answers 0
    // to the second event 8 and 1 to all others.
    if (index == m_stopIndex && Count(index) == m_stopOccurrence) return 0;
    return 1;
}

int EventRecorder::Count(int index) const {
    return static_cast<int>(std::count(indices.begin(), indices.end(), index));
}

}  // namespace chaintest
