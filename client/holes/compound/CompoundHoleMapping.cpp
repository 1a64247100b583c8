#include "holes/compound/CompoundHoleMapping.h"

#include <cmath>
#include <cstring>

#include "featuremodel/CMfgCompoundHole.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVTolerance.h"
#include "holes/compound/QVCompoundHole.h"

namespace {

QVCompoundHole* MatchRecordAt(AQV_Lin_List* matches, int i) {
    if (!matches || i < 0 || i >= matches->num_entry()) return nullptr;
    return static_cast<QVCompoundHole*>((*matches)[i]);
}

template <class T>
void SwapHoleMembers(T& a, T& b) {
    T kept = a;
    a = b;
    b = kept;
}

// Turns a hole end for end: axis negated, every end-1 member exchanged with its end-2 member.
void FlipMatchedHole(QVHoleFeature* hole) {
    QVHoleParam* param = hole->GetHoleParam();
    if (param) {
        for (double& c : param->axis) c = -c;
        SwapHoleMembers(param->end1AxisPoint, param->end2AxisPoint);
        SwapHoleMembers(param->end1Extreme, param->end2Extreme);
        SwapHoleMembers(param->end1Other, param->end2Other);
        SwapHoleMembers(param->end1ExtremeOnAxis, param->end2ExtremeOnAxis);
        SwapHoleMembers(param->end1Radius, param->end2Radius);
    }
    SwapHoleMembers(hole->end1BottomFaces, hole->end2BottomFaces);
    SwapHoleMembers(hole->end1Faces, hole->end2Faces);
    SwapHoleMembers(hole->end1CoEdges, hole->end2CoEdges);
    SwapHoleMembers(hole->end1Type, hole->end2Type);
    SwapHoleMembers(hole->end1BottomFace, hole->end2BottomFace);
}

// Reverses a chain completely: direction negated, end points exchanged, holes in reverse order and
// each hole turned end for end.
void ReverseMatchedChain(QVHoleChain* chain) {
    for (double& c : chain->direction) c = -c;
    SwapHoleMembers(chain->origin, chain->axisPosition);
    AQVList<QVHoleFeature*> holes(chain->GetHoles());
    holes.Reverse();
    const int n = holes.GetCount();
    AQVList<QVHoleFeature*> ordered;
    for (int i = 0; i < n; ++i) ordered.Append(holes[i]);
    chain->SetHoles(ordered);
    for (int i = 0; i < n; ++i)
        if (ordered[i]) FlipMatchedHole(ordered[i]);
}

int IsReverseOfChain(const QVVector& record, QVHoleChain* chain) {
    const QVUnitVector d = normalise(record);
    double c[3] = {0, 0, 0};
    chain->GetDirection(c);
    const QVUnitVector u = normalise(QVVector(c[0], c[1], c[2]));
    for (int i = 0; i < 3; ++i)
        if (std::fabs(d[i] + u[i]) > QV_RESABS) return 0;
    return 1;
}

double TwiceConeAngleOfMember(CMfgFeature* compound, int index, double* length) {
    CMfgPtrList members;
    static_cast<CMfgHoleChain*>(compound)->GetHoleFeatures(members);
    int i = 0;
    for (CMfgPtrList::POSITION pos = members.GetHeadPosition(); pos; ++i) {
        auto* member = static_cast<CMfgHoleFeature*>(members.GetNext(pos));
        if (i != index) continue;
        if (!member) break;
        if (length) *length = member->GetDepth();
        return 2.0 * member->GetConeHalfAngle();
    }
    if (length) *length = 0.0;
    return 0.0;
}

}  // namespace

int GetCompoundHoleFeatureType(const char* name) {
    if (!name) return 16;
    if (std::strcmp(name, "HOLECTRBORE") == 0) return 11;
    if (std::strcmp(name, "HOLECTRDRILL") == 0) return 12;
    if (std::strcmp(name, "HOLECTRSUNK") == 0) return 13;
    if (std::strcmp(name, "SIMPLEHOLE") == 0) return 14;
    if (std::strcmp(name, "TAPERHOLE") == 0) return 15;
    return 16;
}

void TrimChainsToMatches(AQVList<QVHoleChain*>& chains, AQV_Lin_List* matches) {
    const int count = chains.GetCount();
    for (int i = 0; i < count; ++i) {
        QVHoleChain* chain = chains[i];
        if (!chain) continue;
        const int n = chain->GetHoleCount();
        QVCompoundHole* record = MatchRecordAt(matches, i);
        const int k = aqv_get_compound_hole_segment_count(record);
        if (k >= n) continue;
        if (record && IsReverseOfChain(record->GetDirection(), chain)) ReverseMatchedChain(chain);
        AQVList<QVHoleFeature*> kept(chain->GetHoles());
        for (int j = 0; j < n - k; ++j) kept.Pop();
        chain->SetHoles(kept);
    }
}

int MapCompoundHoles(CMfgPtrList& made, AQVList<QVHoleChain*>& chains, int count, AQV_Lin_List* matches,
                     CMfgPtrList& features, CMfgChainFeatureMap& chainToFeature, AQVList<QVHoleChain*>& leftOver) {
    TrimChainsToMatches(chains, matches);
    CMfgFeatureFactory factory;
    for (int i = 0; i < count && i < chains.GetCount(); ++i) {
        QVHoleChain* chain = chains[i];
        if (!chain) continue;
        if (chain->GetChainType() == 2) {
            leftOver.AddUnique(chain);
            continue;
        }
        char name[kCompoundHoleNameField] = {0};
        aqv_get_compound_hole_name(MatchRecordAt(matches, i), name, kCompoundHoleNameField);
        CMfgFeature* feature = factory.CreateFeature(GetCompoundHoleFeatureType(name), name);
        if (!feature) continue;
        feature->SetCategory(0);
        made.AddTail(feature);
        auto* compound = static_cast<CMfgHoleChain*>(feature);
        compound->SetHoleChain(chain);
        chainToFeature.SetAt(chain, feature);
        CMfgPtrList members;
        AQVList<QVHoleFeature*>& holes = chain->GetHoles();
        for (int j = 0; j < holes.GetCount(); ++j) {
            auto* member = static_cast<CMfgHoleFeature*>(factory.CreateFeature(1, nullptr));
            if (!member) continue;
            member->SetCategory(0);
            member->SetHoleFeature(holes[j]);
            member->SetParentChain(feature);
            members.AddTail(member);
        }
        compound->AddHoleFeatures(members);
        SetCompoundHoleParameters(feature, matches, i);
        features.AddTail(feature);
    }
    return 1;
}

double GetCompoundHoleParam(QVCompoundHoleParam* head, const char* key) {
    for (QVCompoundHoleParam* node = head; node; node = node->GetNext())
        if (key && node->GetName() && std::strcmp(node->GetName(), key) == 0) return node->GetReal();
    return 0.0;
}

void SetCompoundHoleParameters(CMfgFeature* feature, AQV_Lin_List* matches, int i) {
    QVCompoundHole* record = MatchRecordAt(matches, i);
    if (!feature || !record) return;
    QVCompoundHoleParam* head = record->GetParams();
    switch (feature->GetType()) {
        case 11: SetCounterBoreHoleParameters(static_cast<CMfgCounterBoreHole*>(feature), head); break;
        case 12: SetCounterDrillHoleParameters(static_cast<CMfgCounterDrillHole*>(feature), head); break;
        case 13: SetCounterSunkHoleParameters(static_cast<CMfgCounterSunkHole*>(feature), head); break;
        case 14: SetSimpleHoleParameters(static_cast<CMfgSimpleHole*>(feature), head); break;
        case 15: SetTaperHoleParameters(static_cast<CMfgTaperHole*>(feature), head); break;
        default: break;
    }
}

void SetCounterBoreHoleParameters(CMfgCounterBoreHole* feature, QVCompoundHoleParam* head) {
    feature->SetHoleDiameter(GetCompoundHoleParam(head, "HD"));
    feature->SetHoleDepth(GetCompoundHoleParam(head, "HT"));
    feature->SetBottomAngle(2.0 * GetCompoundHoleParam(head, "AA"));
    feature->SetBottomDepth(GetCompoundHoleParam(head, "AT"));
    feature->SetBoreDiameter(GetCompoundHoleParam(head, "BD"));
    feature->SetBoreDepth(GetCompoundHoleParam(head, "BT"));
}

void SetCounterDrillHoleParameters(CMfgCounterDrillHole* feature, QVCompoundHoleParam* head) {
    feature->SetHoleDiameter(GetCompoundHoleParam(head, "HD"));
    feature->SetHoleDepth(GetCompoundHoleParam(head, "HT"));
    feature->SetBottomAngle(2.0 * GetCompoundHoleParam(head, "AA"));
    feature->SetBottomDepth(GetCompoundHoleParam(head, "AT"));
    feature->SetDrillDiameter(GetCompoundHoleParam(head, "DD"));
    feature->SetDrillDepth(GetCompoundHoleParam(head, "DT"));
    double sinkDepth = 0.0;
    const double sinkAngle = TwiceConeAngleOfMember(feature, 1, &sinkDepth);
    feature->SetSinkAngle(sinkAngle);
    feature->SetSinkDepth(sinkDepth);
}

void SetCounterSunkHoleParameters(CMfgCounterSunkHole* feature, QVCompoundHoleParam* head) {
    feature->SetHoleDiameter(GetCompoundHoleParam(head, "HD"));
    feature->SetHoleDepth(GetCompoundHoleParam(head, "HT"));
    feature->SetBottomAngle(2.0 * GetCompoundHoleParam(head, "AA"));
    feature->SetBottomDepth(GetCompoundHoleParam(head, "AT"));
    feature->SetSinkDiameter(GetCompoundHoleParam(head, "CD"));
    feature->SetSinkDepth(GetCompoundHoleParam(head, "CT"));
    feature->SetSinkAngle(TwiceConeAngleOfMember(feature, 0, nullptr));
}

void SetSimpleHoleParameters(CMfgSimpleHole* feature, QVCompoundHoleParam* head) {
    feature->SetHoleDiameter(GetCompoundHoleParam(head, "HD"));
    feature->SetHoleDepth(GetCompoundHoleParam(head, "HT"));
    feature->SetBottomAngle(2.0 * GetCompoundHoleParam(head, "AA"));
    feature->SetBottomDepth(GetCompoundHoleParam(head, "AT"));
}

void SetTaperHoleParameters(CMfgTaperHole* feature, QVCompoundHoleParam* head) {
    feature->SetDiameter(GetCompoundHoleParam(head, "HD"));
    feature->SetDepth(GetCompoundHoleParam(head, "HT"));
    feature->SetTaperAngle(GetCompoundHoleParam(head, "BA"));
    feature->SetBottomAngle(GetCompoundHoleParam(head, "AA"));
    feature->SetBottomDepth(GetCompoundHoleParam(head, "AT"));
}
