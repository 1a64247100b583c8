/*
 * Turns two hole models, recognized chains and generic chains, into the same chain lists, hole
 * lists and segment values for compound-hole matching. A chain list from GetChainList is thinned
 * by RemoveExcludedChains, TakeNextGroup moves chains from it into a group, and TakeGroupHoles
 * takes one chain off the group per call and unpacks its holes. The geometry, shape and end
 * queries then work on those hole items. The bound source is read only when listing and counting
 * chains; everything else depends on the items passed in. Items travel as untyped pointers that
 * are cast back unchecked, so an item must go back to the same kind of interface that supplied it.
 */
#include "holes/compound/WQHoleInfoInterface.h"

#include <cmath>

#include "featuremodel/QVHoleRecords.h"
#include "ffeature/confirm/FAtomicHoleFeature.h"
#include "ffeature/topology/GenHoleChain.h"
#include "geometry/QVTolerance.h"

// Leaves the array pointer and the count untouched, so a caller may read or free them only after a
// result of 1.
int WQHoleInfoInterface::GetEndCodes(AQV_Lin_List*, void*, int**, int&) { return 0; }

namespace {

// The cone half angle of a segment whose shape is a cone (3, 4); 0 for every other shape.
double WhlSegmentConeAngle(QVHoleFeature* hole) {
    const int shape = hole->GetShape();
    if (shape != 3 && shape != 4) return 0.0;
    auto* cone = dynamic_cast<QVHoleConeParam*>(hole->GetHoleParam());
    // A cone shape whose parameter record is not a cone record gives 0, the same answer as a
    // cylinder.
    return cone ? cone->GetHalfAngle() : 0.0;
}

// An end type as an end code: closed and partly closed ends 1, open ends 0, anything else 8.
int WhlEndTypeCode(int endType) {
    // For example, end types 1 and 3 both give 1, type 2 gives 0 and type 0 gives 8.
    if (endType == 1 || endType == 3) return 1;
    if (endType == 2) return 0;
    return 8;
}

}  // namespace

int WQWhlInfoInterface::SetSource(void* source) {
    // The cast is unchecked: the pointer must really be a list of QVHoleChain pointers. Null
    // unbinds the source.
    m_pChains = static_cast<AQVList<QVHoleChain*>*>(source);
    return 1;
}

AQV_Lin_List* WQWhlInfoInterface::GetChainList() {
    auto* list = new AQV_Lin_List();
    // Without a source the caller still gets a list to own, only an empty one, not null.
    if (!m_pChains) return list;
    const int n = m_pChains->GetCount();
    for (int i = 0; i < n; ++i) list->push((*m_pChains)[i]);
    return list;
}

int WQWhlInfoInterface::GetChainCount() { return m_pChains ? m_pChains->GetCount() : 0; }

int WQWhlInfoInterface::RemoveExcludedChains(AQV_Lin_List* chains) {
    return RemoveChainsWhere(chains, [](void* item) {
        auto* chain = static_cast<QVHoleChain*>(item);
        QVHoleFeature* first = chain && chain->GetHoles().GetCount() > 0 ? chain->GetHoles()[0] : nullptr;
        // The first hole alone decides for the whole chain. A null item answers false as well and
        // so stays in the list.
        return first && first->GetVolumeType() == 2;
    });
}

int WQWhlInfoInterface::GetHoleGeometry(void* item, QVPosition& axisPoint, QVVector& direction, double& angle,
                                        double& radiusA, double& radiusB, double& length) {
    auto* hole = static_cast<QVHoleFeature*>(item);
    // Tested before anything is written, which keeps the outputs unchanged on a result of 0.
    if (!hole || !hole->GetHoleParam()) return 0;
    QVHoleParam* param = hole->GetHoleParam();
    param->GetAxisPoint(axisPoint);
    double axis[3] = {0, 0, 0};
    param->GetAxis(axis);
    direction = QVVector(axis[0], axis[1], axis[2]);
    angle = WhlSegmentConeAngle(hole);
    // The hole's axis runs from its second end to its first, and the interface wants the direction
    // to run from the radius-A end to the radius-B end, so end 2 supplies radius A. Radius A is
    // therefore not necessarily the wider one here.
    radiusA = param->GetEnd2Radius();
    radiusB = param->GetEnd1Radius();
    length = param->GetDepth();
    return 1;
}

int WQWhlInfoInterface::TakeNextGroup(AQV_Lin_List* work, QVVector&, AQV_Lin_List* group) {
    if (!work || !group || work->num_entry() == 0) return 0;
    void* first = (*work)[0];
    work->remove(0);
    // A single chain forms the group; chains sharing a direction are not gathered as they are for
    // the generic source.
    group->push(first);
    return 0;
}

int WQWhlInfoInterface::TakeGroupHoles(AQV_Lin_List* group, AQV_Lin_List* holes, int*, int& kind3, int& chainIndex) {
    if (!group || group->num_entry() == 0) return 0;
    auto* chain = static_cast<QVHoleChain*>((*group)[0]);
    group->remove(0);
    // A null entry is used up and still reports 1, with the hole list, the flag and the index
    // unchanged, so a caller should set those beforehand.
    if (!chain) return 1;
    AQVList<QVHoleFeature*>& members = chain->GetHoles();
    const int n = members.GetCount();
    if (holes)
        for (int i = 0; i < n; ++i) holes->push(members[i]);
    kind3 = chain->GetChainType() == 3 ? 1 : 0;
    chainIndex = chain->GetMatchCode();
    return 1;
}

int WQWhlInfoInterface::GetGroupDirection(AQV_Lin_List* holes, QVVector& direction, const QVVector&, int) {
    if (!holes || holes->num_entry() == 0) return 0;
    auto* first = static_cast<QVHoleFeature*>((*holes)[0]);
    // Only the first hole is consulted; the given direction plays no part, and the output keeps
    // its value when this fails.
    if (!first || !first->GetHoleParam()) return 0;
    double axis[3] = {0, 0, 0};
    first->GetHoleParam()->GetAxis(axis);
    direction = QVVector(axis[0], axis[1], axis[2]);
    return 1;
}

int WQWhlInfoInterface::IsReversibleGroup(AQV_Lin_List* holes) {
    if (!holes || holes->num_entry() == 0) return 0;
    auto* first = static_cast<QVHoleFeature*>((*holes)[0]);
    // The list holds holes and not their chain, so the chain type is reached through the first
    // hole's link back to its chain.
    return first && first->GetChain() && first->GetChain()->GetChainType() == 3 ? 1 : 0;
}

int WQWhlInfoInterface::IsApexCone(void* item, int isLast) {
    QVPosition point;
    QVVector direction;
    double angle = 0, radiusA = 0, radiusB = 0, length = 0;
    if (!GetHoleGeometry(item, point, direction, angle, radiusA, radiusB, length)) return 0;
    if (std::fabs(radiusA) <= 1e-8 || std::fabs(radiusB) <= 1e-8) return 1;
    // The geometry call above has already refused a null item, so the pointer can be used without
    // a test.
    auto* hole = static_cast<QVHoleFeature*>(item);
    // Without a vanishing radius, a segment still counts when it is the last one, narrows towards
    // its first end and has end type 2 there.
    return radiusA > radiusB && isLast == 1 && hole->GetEnd1Type() == 2 ? 1 : 0;
}

int WQWhlInfoInterface::IsSpherical(void* item) {
    auto* hole = static_cast<QVHoleFeature*>(item);
    return hole && (hole->GetShape() == 7 || hole->GetShape() == 8) ? 1 : 0;
}

int WQWhlInfoInterface::IsToroidal(void* item) {
    auto* hole = static_cast<QVHoleFeature*>(item);
    return hole && (hole->GetShape() == 5 || hole->GetShape() == 6) ? 1 : 0;
}

int WQWhlInfoInterface::GetEndCodes(AQV_Lin_List* chains, void* item, int** codes, int& count) {
    // All refusals come before the allocation, so a result of 0 leaves the caller nothing to free.
    if (!chains || chains->num_entry() == 0 || !codes) return 0;
    auto* chain = static_cast<QVHoleChain*>((*chains)[0]);
    auto* hole = static_cast<QVHoleFeature*>(item);
    if (!chain || !hole) return 0;
    double axis[3] = {0, 0, 0};
    if (hole->GetHoleParam()) hole->GetHoleParam()->GetAxis(axis);
    double chainDirection[3] = {0, 0, 0};
    chain->GetDirection(chainDirection);
    const int same = parallel(QVVector(axis[0], axis[1], axis[2]),
                              QVVector(chainDirection[0], chainDirection[1], chainDirection[2])) == 1;
    // A hole's axis runs from its second end towards its first, so read along the chain it is
    // entered at its second end when the two directions agree.
    const int entry = same ? hole->GetEnd2Type() : hole->GetEnd1Type();
    const int exit = same ? hole->GetEnd1Type() : hole->GetEnd2Type();
    int* made = new int[2];
    // With second end type 2 and first end type 1, agreeing directions give the codes 0, 1
    // (entered open, left closed); otherwise the hole is read from its first end and they become
    // 1, 0.
    made[0] = WhlEndTypeCode(entry);
    made[1] = WhlEndTypeCode(exit);
    *codes = made;
    count = 2;
    return 1;
}

// Generic chains

FAtomicHoleFeature* GetChainHole(int position, GenHoleChain* chain) {
    if (!chain || position < 0 || position >= chain->holes.GetCount()) return nullptr;
    return chain->holes[position];
}

GenHoleChain* FindGenChainByIndex(int index, AQVList<GenHoleChain*>* chains) {
    if (!chains) return nullptr;
    // Null entries are skipped, and with duplicate indices the earliest chain wins.
    for (int i = 0; i < chains->GetCount(); ++i)
        if ((*chains)[i] && (*chains)[i]->index == index) return (*chains)[i];
    return nullptr;
}

int WQGenHoleInfoInterface::SetSource(void* source) {
    m_pChains = static_cast<AQVList<GenHoleChain*>*>(source);
    return 1;
}

AQV_Lin_List* WQGenHoleInfoInterface::GetChainList() {
    auto* list = new AQV_Lin_List();
    if (!m_pChains) return list;
    for (int i = 0; i < m_pChains->GetCount(); ++i) list->push((*m_pChains)[i]);
    return list;
}

int WQGenHoleInfoInterface::GetChainCount() { return m_pChains ? m_pChains->GetCount() : 0; }

int WQGenHoleInfoInterface::RemoveExcludedChains(AQV_Lin_List* chains) {
    return RemoveChainsWhere(chains, [](void* item) {
        FAtomicHoleFeature* first = GetChainHole(0, static_cast<GenHoleChain*>(item));
        return first && first->param && first->param->side == 2;
    });
}

namespace {

// Of two candidate points, the one farther from `from` (the first when the distances agree).
int GenFartherIsSecond(const QVPosition& from, const QVPosition& a, const QVPosition& b) {
    // The second point must be farther by more than the tolerance, so rounding noise cannot flip
    // the choice between equally distant points.
    return from.distance(b) > from.distance(a) + QV_RESABS ? 1 : 0;
}

int GenNear(double a, double b) { return std::fabs(a - b) <= QV_RESABS ? 1 : 0; }

}  // namespace

// Points p1 and p2 describe the first end, p3 and p4 the second. Each is projected onto the axis,
// its foot giving the position along the axis and its distance from the foot the radius. A pair
// that agrees in both fixes its end; from a pair that disagrees, the point farther from the other
// end is taken, giving the longest extent.
int WQGenHoleInfoInterface::GetHoleGeometry(void* item, QVPosition& axisPoint, QVVector& direction, double& angle,
                                            double& radiusA, double& radiusB, double& length) {
    auto* hole = static_cast<FAtomicHoleFeature*>(item);
    if (!hole || !hole->param) return 0;
    const FHoleParam& p = *hole->param;
    const int kind = hole->surfaceKind;
    // Surface kinds 3 to 6 take the record's cone angle; every other kind reports 0.
    angle = kind >= 3 && kind <= 6 ? p.coneAngle : 0.0;
    const QVPosition t = p.p1.project(p.axisPoint, p.axis), v = p.p2.project(p.axisPoint, p.axis);
    const QVPosition w = p.p3.project(p.axisPoint, p.axis), u = p.p4.project(p.axisPoint, p.axis);
    const double r1 = t.distance(p.p1), r2 = v.distance(p.p2), r3 = w.distance(p.p3), r4 = u.distance(p.p4);
    const int firstConsistent = GenNear(r1, r2) && t == v;
    const int secondConsistent = GenNear(r3, r4) && w == u;
    QVPosition end1, end2;
    double radius1 = 0, radius2 = 0;
    if (firstConsistent) {
        end1 = t;
        radius1 = t.distance(p.p2);
    }
    if (secondConsistent) {
        end2 = w;
        radius2 = w.distance(p.p4);
    }
    // Example along z: the first pair agrees at z 0 with radius 5, while p3 lies at z 10 and p4 at
    // z 12, both with radius 3. The foot of p4 is farther from the first end, so the second end is
    // z 12 with radius 3 and the length is 12.
    if (firstConsistent && !secondConsistent) {
        const int second = GenFartherIsSecond(end1, w, u);
        end2 = second ? u : w;
        radius2 = second ? u.distance(p.p4) : w.distance(p.p3);
    } else if (!firstConsistent && secondConsistent) {
        const int second = GenFartherIsSecond(end2, t, v);
        end1 = second ? v : t;
        radius1 = second ? v.distance(p.p2) : t.distance(p.p1);
    } else if (!firstConsistent && !secondConsistent) {
        // Neither end is fixed, so the foot of p1 serves as a provisional start. With feet at 0
        // and -1, and at 10 and 12, the second end becomes 12; measured from there -1 is farther
        // than 0, so the first end becomes -1 and the length 13.
        const int secondOfEnd2 = GenFartherIsSecond(t, w, u);
        end2 = secondOfEnd2 ? u : w;
        radius2 = secondOfEnd2 ? u.distance(p.p4) : w.distance(p.p3);
        const int secondOfEnd1 = GenFartherIsSecond(end2, t, v);
        end1 = secondOfEnd1 ? v : t;
        radius1 = secondOfEnd1 ? v.distance(p.p2) : t.distance(p.p1);
    }
    length = end1.distance(end2);
    const QVUnitVector d = normalise(end2 - end1);
    // Radii 3 and 5 swap the ends: the axis point moves to the second end, the direction is
    // reversed and radius A becomes 5. Radii within the tolerance keep the first end, so radius A
    // may be smaller by up to that tolerance.
    if (radius1 < radius2 - QV_RESABS) {
        axisPoint = end2;
        direction = -d;
        radiusA = radius2;
        radiusB = radius1;
    } else {
        axisPoint = end1;
        direction = d;
        radiusA = radius1;
        radiusB = radius2;
    }
    return 1;
}

int WQGenHoleInfoInterface::TakeNextGroup(AQV_Lin_List* work, QVVector& direction, AQV_Lin_List* group) {
    if (!work || !group || work->num_entry() == 0) return 0;
    int moved = 0;
    for (int i = 0; i < work->num_entry();) {
        auto* chain = static_cast<GenHoleChain*>((*work)[i]);
        // The vectors are compared by their difference, not by angle, so the chain axis and the
        // direction must have the same length to match.
        if (chain && ((chain->axis - direction).len() <= QV_RESABS || (chain->axis + direction).len() <= QV_RESABS)) {
            group->push(chain);
            // The next item slides into this position, so the index must not advance.
            work->remove(i);
            moved = 1;
            continue;
        }
        ++i;
    }
    // Taking the first chain when none matches makes the work list shrink on each call, so a loop
    // that runs until it is empty ends. This is also how a null entry leaves the list.
    if (!moved && work->num_entry() > 0) {
        group->push((*work)[0]);
        work->remove(0);
    }
    return 1;
}

int WQGenHoleInfoInterface::TakeGroupHoles(AQV_Lin_List* group, AQV_Lin_List* holes, int*, int& kind3,
                                           int& chainIndex) {
    if (!group || group->num_entry() == 0) return 0;
    auto* chain = static_cast<GenHoleChain*>((*group)[0]);
    group->remove(0);
    // As with recognized chains, a null entry is consumed and reports 1 without touching the
    // outputs.
    if (!chain) return 1;
    if (holes)
        for (int i = 0; i < chain->holes.GetCount(); ++i) holes->push(chain->holes[i]);
    kind3 = chain->kind == 3 ? 1 : 0;
    chainIndex = chain->index;
    return 1;
}

int WQGenHoleInfoInterface::GetHoleId(void* item) {
    // The matcher asks for the ids of a group's items, and the groups of this source hold chains:
    // a chain's id is its index (reading it as a hole would read another type's fields).
    auto* chain = static_cast<GenHoleChain*>(item);
    return chain ? chain->index : -1;
}

int WQGenHoleInfoInterface::GetGroupDirection(AQV_Lin_List* holes, QVVector& direction, const QVVector&, int) {
    if (!holes || holes->num_entry() == 0) return 0;
    auto* first = static_cast<FAtomicHoleFeature*>((*holes)[0]);
    if (!first || !first->param) return 0;
    // This is the axis as recorded, which can run opposite to the direction GetHoleGeometry gives
    // after putting the wider end first.
    direction = first->param->axis;
    return 1;
}

int WQGenHoleInfoInterface::IsApexCone(void* item, int) {
    QVPosition point;
    QVVector direction;
    double angle = 0, radiusA = 0, radiusB = 0, length = 0;
    // The radii are not stored but worked out from the end points, so the full geometry is
    // computed first; an item without a parameter record is no apex cone.
    if (!GetHoleGeometry(item, point, direction, angle, radiusA, radiusB, length)) return 0;
    return std::fabs(radiusA) <= QV_RESABS || std::fabs(radiusB) <= QV_RESABS ? 1 : 0;
}
