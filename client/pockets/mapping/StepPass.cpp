// The step pass: feature groups that open in two directions, the inner direction group and the
// replacement of the outer features.
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"

namespace {

QVVector FeatureDirection(CMfgFeature* feature) {
    double dir[3] = {0.0, 0.0, 0.0};
    feature->GetDirection(dir);
    return normalise(QVVector(dir[0], dir[1], dir[2]));
}

// 1 when every record of the list has a side-ring face among the faces.
int EveryRingMeets(const McPocketInfoList& records, const AQVList<int>& faces) {
    for (int i = 0; i < records.GetCount(); ++i) {
        const CMfgMcPocketInfo* record = records[i];
        if (!record)
            continue;
        bool meets = false;
        for (int k = 0; k < record->m_ninthFaces.GetCount() && !meets; ++k)
            if (faces.Find(record->m_ninthFaces[k]))
                meets = true;
        if (!meets)
            return 0;
    }
    return 1;
}

// 1 when some record of the list has a side-ring face among the faces.
int SomeRingMeets(const McPocketInfoList& records, const AQVList<int>& faces) {
    for (int i = 0; i < records.GetCount(); ++i) {
        const CMfgMcPocketInfo* record = records[i];
        if (!record)
            continue;
        for (int k = 0; k < record->m_ninthFaces.GetCount(); ++k)
            if (faces.Find(record->m_ninthFaces[k]))
                return 1;
    }
    return 0;
}

} // namespace

void CMfgMcPocketMapper::SplitSteppedFeatures(CMfgPtrList& features) {
    if (stepPassSwitch == 0)
        return;
    // Only the features of the list at the start are visited.
    const int n = features.GetCount();
    for (int i = 0; i < n; ++i) {
        auto* feature = static_cast<CMfgFeature*>(features.ElementAt(i));
        CMfgMcPocketInfo* record = StepRecordOf(feature);
        if (!record || record->m_pocketIntB == 1 || record->m_pocketIntF == 1)
            continue;
        record->m_stepOpen = 0;
        // The group: the feature ahead of the members that grouping gave it, less the members whose
        // record the pass has handled or a recognizer marked. Members without a record stay.
        CMfgPtrList members, group;
        feature->GetInteractingFeatures(members);
        group.AddTail(feature);
        for (auto pos = members.GetHeadPosition(); pos;) {
            auto* member = static_cast<CMfgFeature*>(members.GetNext(pos));
            if (!member || member == feature || group.Find(member))
                continue;
            const CMfgMcPocketInfo* own = StepRecordOf(member);
            if (own && (own->m_stepOpen == 0 || own->m_pocketIntB == 1 || own->m_pocketIntF == 1))
                continue;
            group.AddTail(member);
        }
        if (group.GetCount() < 2)
            continue;
        CMfgPtrList first, second;
        const int kind = SplitMembersByDirection(group, first, second);
        if (kind == 1)
            continue;
        for (auto pos = group.GetHeadPosition(); pos;)
            MarkStepMemberChain(static_cast<CMfgFeature*>(group.GetNext(pos)));
        if (kind == 3)
            continue;
        McPocketInfoList recordsA, recordsB;
        CollectStepRecords(first, recordsA);
        CollectStepRecords(second, recordsB);
        switch (ChooseInnerGroup(recordsA, recordsB)) {
        case 1:
            RemapWithoutInnerFaces(recordsA, first, recordsB);
            RemapMemberChains(first, recordsA, recordsB);
            break;
        case 2:
            RemapWithoutInnerFaces(recordsB, second, recordsA);
            RemapMemberChains(second, recordsB, recordsA);
            break;
        default:
            RemapWithoutInnerFaces(recordsA, first, recordsB);
            RemapWithoutInnerFaces(recordsB, second, recordsA);
            RemapMemberChains(first, recordsA, recordsB);
            RemapMemberChains(second, recordsB, recordsA);
            break;
        }
    }
    ApplyReplacements(features);
}

int CMfgMcPocketMapper::SplitMembersByDirection(const CMfgPtrList& group, CMfgPtrList& first,
                                                CMfgPtrList& second) {
    QVVector dirA, dirB;
    for (auto pos = group.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(group.GetNext(pos));
        if (!feature)
            continue;
        const QVVector d = FeatureDirection(feature);
        CMfgPtrList* target = &first;
        QVVector* targetDir = &dirA;
        if (!first.IsEmpty() && parallel(d, dirA) != 1) {
            if (!second.IsEmpty() && parallel(d, dirB) != 1)
                return 3;
            target = &second;
            targetDir = &dirB;
        }
        if (target->IsEmpty())
            *targetDir = d;
        target->AddTail(feature);
    }
    return (!first.IsEmpty() && second.IsEmpty()) ? 1 : 2;
}

int CMfgMcPocketMapper::ChooseInnerGroup(const McPocketInfoList& recordsA, const McPocketInfoList& recordsB) {
    AQVList<int> endsA, endsB;
    for (int i = 0; i < recordsA.GetCount(); ++i)
        if (recordsA[i])
            endsA.AddAllUnique(recordsA[i]->m_sefFaces);
    for (int i = 0; i < recordsB.GetCount(); ++i)
        if (recordsB[i])
            endsB.AddAllUnique(recordsB[i]->m_sefFaces);
    int a = EveryRingMeets(recordsA, endsB);
    int b = EveryRingMeets(recordsB, endsA);
    if (a == 1 && b == 0)
        return 1;
    if (b == 1 && a == 0)
        return 2;
    if (a == 0 && b == 0)
        return 0;
    AQVList<int> floorsA, floorsB;
    for (int i = 0; i < recordsA.GetCount(); ++i) {
        if (!recordsA[i])
            continue;
        floorsA.AddAllUnique(recordsA[i]->m_tffFaces);
        floorsA.AddAllUnique(recordsA[i]->m_bffFaces);
    }
    for (int i = 0; i < recordsB.GetCount(); ++i) {
        if (!recordsB[i])
            continue;
        floorsB.AddAllUnique(recordsB[i]->m_tffFaces);
        floorsB.AddAllUnique(recordsB[i]->m_bffFaces);
    }
    if (SomeRingMeets(recordsA, floorsB))
        a = 0;
    if (SomeRingMeets(recordsB, floorsA))
        b = 0;
    if (a == 1 && b == 0)
        return 1;
    if (b == 1 && a == 0)
        return 2;
    return 0;
}

void CMfgMcPocketMapper::ApplyReplacements(CMfgPtrList& features) {
    const int n = features.GetCount();
    AQVList<int> takenCsfs;
    int replaced = 0;
    for (int i = 0; i < n; ++i) {
        void*& slot = features.ElementAt(i);
        auto* feature = static_cast<CMfgFeature*>(slot);
        CMfgFeature* replacement = nullptr;
        if (!feature || !replacementMap.Lookup(feature, replacement) || !replacement)
            continue;
        slot = replacement;
        replacementMap.RemoveKey(feature);
        ++replaced;
        // The replaced feature leaves the list and nothing refers to it any more; its islands
        // that bring faces of their own stay in the list.
        ReattachIslands(feature, takenCsfs, features);
        // Chain members of directions the replacement's chain lacks move over to it; the rest go
        // with the replaced feature.
        CMfgFeature* rest = nullptr;
        feature->GetNextFeature(rest);
        if (rest) {
            feature->SetNextFeature(nullptr);
            AppendFeaturesOfNewDirection(rest, replacement);
            feature->SetNextFeature(rest);
        }
        // The record now belongs to the replacement: it stays in the map under it, so that it is
        // released with the others and no later lookup meets the deleted feature's address.
        CMfgMcPocketInfo* record = nullptr;
        if (recordMap.Lookup(feature, record)) {
            recordMap.RemoveKey(feature);
            CMfgMcPocketInfo* held = nullptr;
            if (record && !recordMap.Lookup(replacement, held))
                recordMap.SetAt(replacement, record);
        }
        delete feature;
    }
    // A replacement whose feature is not in the list (an ancestor or member held elsewhere) has no
    // place to take: it goes, so that no feature is left that nobody owns.
    for (auto pos = replacementMap.GetStartPosition(); pos;) {
        CMfgFeature* key = nullptr;
        CMfgFeature* left = nullptr;
        replacementMap.GetNextAssoc(pos, key, left);
        delete left;
    }
    replacementMap.RemoveAll();
    // The replacements come without relations: grouping runs again over the list.
    if (replaced > 0) {
        CMfgFeatureGrouper grouper;
        grouper.Run(features);
    }
}

void CMfgMcPocketMapper::DropSheetlessChainFeatures(CMfgFeature* feature) {
    if (!feature)
        return;
    CMfgFeature* previous = feature;
    CMfgFeature* current = nullptr;
    previous->GetNextFeature(current);
    while (current) {
        CMfgFeature* next = nullptr;
        current->GetNextFeature(next);
        auto* milling = dynamic_cast<CMfgMillingFeature*>(current);
        if (!milling || milling->GetTopProfileSheet() == 0 || milling->GetBottomProfileSheet() == 0) {
            previous->SetNextFeature(next);
            current->SetNextFeature(nullptr);
            delete current;
        } else {
            previous = current;
        }
        current = next;
    }
}
