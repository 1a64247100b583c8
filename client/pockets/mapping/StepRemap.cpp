// The step pass's re-mapping: the outer records of a group that opens in two directions lose the
// faces of the inner records, their wall rings are closed by the inner records' end faces, and
// each changed record is mapped into a new feature that replaces the old one when its floor grew;
// the replaced features' ancestor depressions follow.
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/MDLReport.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgShape.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

// Every occurrence of each of the faces leaves the list.
void RemoveEvery(AQVList<int>& list, const AQVList<int>& faces) {
    for (int i = 0; i < faces.GetCount(); ++i)
        while (list.Remove(faces[i])) {
        }
}

// The faces across the face's loops.
AQVList<int> LoopNeighbours(int face) {
    AQVList<int> out;
    QVTagList all;
    GetAdjacentFacesByLoop(QVFace(face), all, nullptr, nullptr);
    for (int i = 0; i < all.GetCount(); ++i)
        out.AddUnique(all[i]);
    return out;
}

// The ring with consecutive repeats dropped, and its last face when it equals the first.
AQVList<int> DropConsecutiveRepeats(const AQVList<int>& ring) {
    AQVList<int> cycle;
    for (int i = 0; i < ring.GetCount(); ++i)
        if (cycle.GetCount() == 0 || cycle[cycle.GetCount() - 1] != ring[i])
            cycle.Add(ring[i]);
    if (cycle.GetCount() > 1 && cycle[cycle.GetCount() - 1] == cycle[0])
        cycle.Pop();
    return cycle;
}

AQVList<int> DropRepeats(const AQVList<int>& ring) {
    AQVList<int> unique;
    unique.AddAllUnique(ring);
    return unique;
}

int FirstSheetFace(CMfgFeature* feature) {
    auto* milling = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!milling || milling->GetBottomProfileSheet() == 0)
        return 0;
    return QVBody(milling->GetBottomProfileSheet()).GetFirstFace().GetTag();
}

// 1 when the new feature's floor lies within the old floor's box and is larger than it; 1 also
// when the old feature has no floor sheet face to compare with.
int FloorGrew(CMfgFeature* old, CMfgFeature* made) {
    const int oldFace = FirstSheetFace(old);
    if (oldFace == 0)
        return 1;
    const int newFace = FirstSheetFace(made);
    if (newFace == 0)
        return 0;
    const QVBox oldBox = QVFace(oldFace).GetBox();
    const QVBox newBox = QVFace(newFace).GetBox();
    if (!(newBox << oldBox) && !(newBox == oldBox))
        return 0;
    const double oldArea = QVFace(oldFace).GetArea(0.1);
    const double newArea = QVFace(newFace).GetArea(0.1);
    return newArea * 1000000.0 - QV_RESABS > oldArea * 1000000.0 ? 1 : 0;
}

// Sheets and shapes a refused profile completion left on the record go: no feature took them. A
// sheet that the record's pocket holds stays for the pocket to release.
void DropRecordSheets(CMfgMcPocketInfo* record) {
    const int pocketSheet = record->m_pocket ? record->m_pocket->GetBodyTagRef() : 0;
    for (int* sheet : {&record->m_topBody, &record->m_bottomBody}) {
        if (*sheet != 0 && *sheet != pocketSheet && MDLIsEntity(*sheet))
            QVBody(*sheet).DeleteBody();
        *sheet = 0;
    }
    if (record->m_topShape != record->m_bottomShape)
        delete record->m_topShape;
    delete record->m_bottomShape;
    record->m_topShape = nullptr;
    record->m_bottomShape = nullptr;
}

} // namespace

CMfgMcPocketInfo* CMfgMcPocketMapper::StepRecordOf(CMfgFeature* feature) {
    CMfgMcPocketInfo* record = nullptr;
    if (!feature || !recordMap.Lookup(feature, record))
        return nullptr;
    return record;
}

void CMfgMcPocketMapper::CollectStepRecords(const CMfgPtrList& features, McPocketInfoList& records) {
    for (auto pos = features.GetHeadPosition(); pos;)
        if (CMfgMcPocketInfo* record = StepRecordOf(static_cast<CMfgFeature*>(features.GetNext(pos))))
            records.AddUnique(record);
}

void CMfgMcPocketMapper::MarkStepMemberChain(CMfgFeature* feature) {
    // A chain that loops back on itself ends the walk.
    std::vector<CMfgFeature*> seen;
    for (CMfgFeature* f = feature; f && seen.size() < 100000;) {
        for (CMfgFeature* s : seen)
            if (s == f)
                return;
        seen.push_back(f);
        if (auto* milling = dynamic_cast<CMfgMillingFeature*>(f))
            milling->SetStepMemberMark(1);
        CMfgFeature* next = nullptr;
        f->GetNextFeature(next);
        f = next;
    }
}

int CMfgMcPocketMapper::RemapWithoutInnerFaces(const McPocketInfoList& outerRecords, const CMfgPtrList& outerFeatures,
                                               const McPocketInfoList& innerRecords) {
    AQVList<int> innerFaces, innerEnds;
    for (int i = 0; i < innerRecords.GetCount(); ++i) {
        if (!innerRecords[i])
            continue;
        innerRecords[i]->CollectFaces(innerFaces);
        innerEnds.AddAllUnique(innerRecords[i]->m_sefFaces);
    }
    std::vector<AQVList<int>> endNeighbours;
    for (int e = 0; e < innerEnds.GetCount(); ++e)
        endNeighbours.push_back(LoopNeighbours(innerEnds[e]));

    for (int i = 0; i < outerRecords.GetCount(); ++i) {
        CMfgMcPocketInfo* p = outerRecords[i];
        if (!p)
            continue;
        AQVList<int> ssf = p->m_ssfFaces;
        AQVList<int> ring = p->m_ninthFaces;
        const int startLength = ring.GetCount();
        RemoveEvery(ring, innerFaces);
        RemoveEvery(ssf, innerFaces);
        int changed = ring.GetCount() != startLength ? 1 : 0;
        // An inner end face that meets two neighbours of the ring closes the ring between them.
        for (int e = 0; e < innerEnds.GetCount(); ++e) {
            const int end = innerEnds[e];
            for (int k = 0; k < ring.GetCount(); ++k) {
                const int next = ring[(k + 1) % ring.GetCount()];
                if (ring.Find(end) || !endNeighbours[e].Find(ring[k]) || !endNeighbours[e].Find(next))
                    continue;
                ring.InsertAt(end, k + 1);
                ssf.AddUnique(end);
            }
        }
        if (ring.GetCount() != startLength)
            changed = 1;
        if (changed == 0)
            continue;
        const AQVList<int> cycle = DropConsecutiveRepeats(ring);
        const AQVList<int> unique = DropRepeats(ring);
        p->m_ninthFaces = unique;
        p->m_ssfFaces = ssf;
        p->m_closedRing = 0;
        p->m_pocketIntG = 1;

        AQVList<CflFeature*> blends;
        blends.AddAll(p->m_topFillets);
        blends.AddAll(p->m_bottomFillets);
        blends.AddAll(p->m_sideFillets);
        blends.AddAll(p->m_extraFillets);
        ClassifyPocketBlends(blends, p);
        SetRecordDepthAndPositions(p);
        CMfgFeature* made = nullptr;
        CreateMillingFeature(p, &made);
        if (!made)
            continue;
        if (AcceptFeatureChain(made, 0) == 0) {
            delete made;
            continue;
        }
        if (cycle.GetCount() != unique.GetCount())
            p->m_ninthFaces = cycle;
        const int ok = CompleteProfileSheets(p, 1, 0);
        p->m_ninthFaces = unique;
        if (ok != 1) {
            DropRecordSheets(p);
            delete made;
            continue;
        }
        HandOverProfiles(made, p);

        // The feature the record belongs to; the feature at the record's place when none has it.
        CMfgFeature* old = nullptr;
        for (auto pos = outerFeatures.GetHeadPosition(); pos && !old;) {
            auto* f = static_cast<CMfgFeature*>(outerFeatures.GetNext(pos));
            if (f && StepRecordOf(f) == p)
                old = f;
        }
        if (!old && i < outerFeatures.GetCount())
            old = static_cast<CMfgFeature*>(outerFeatures.GetAt(outerFeatures.FindIndex(i)));
        if (!old || FloorGrew(old, made) == 0) {
            delete made;
            continue;
        }
        CMfgFeature* earlier = nullptr;
        if (replacementMap.Lookup(old, earlier)) {
            replacementMap.RemoveKey(old);
            delete earlier;
        }
        replacementMap.SetAt(old, made);
        if (made->GetType() == 6) {
            AddSlotAlternatives(made, p);
            DropSheetlessChainFeatures(made);
        }
    }
    return 1;
}

void CMfgMcPocketMapper::RemapMemberChains(const CMfgPtrList& groupFeatures, McPocketInfoList ownRecords,
                                           McPocketInfoList otherRecords) {
    // The two lists are the caller's copies; the records stay where they are.
    ownRecords.RemoveAll();
    for (auto pos = groupFeatures.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(groupFeatures.GetNext(pos));
        CMfgFeature* replacement = nullptr;
        if (!feature || !replacementMap.Lookup(feature, replacement))
            continue;
        // The feature and its ancestor depressions.
        CMfgPtrList line;
        auto* milling = dynamic_cast<CMfgMillingFeature*>(feature);
        if (milling && feature->GetCategory() == 2 && milling->GetVolumeType() == 1) {
            line.AddTail(feature);
            CMfgPtrList ancestors;
            CMfgFeatureGrouper().CollectDepressionAncestors(feature, ancestors);
            line.AddTailList(&ancestors);
        }
        McPocketInfoList accumulated = otherRecords;
        for (auto at = line.GetHeadPosition(); at;) {
            auto* m = static_cast<CMfgFeature*>(line.GetNext(at));
            // A feature replaced already keeps its replacement until the re-mapping below makes an
            // accepted one in its place: its record has lost the inner faces, so a re-mapping that
            // finds no further faces to drop makes nothing, and dropping the replacement first
            // would lose it.
            CMfgFeature* earlier = nullptr;
            if (!replacementMap.Lookup(m, earlier))
                MarkStepMemberChain(m);
            McPocketInfoList own;
            if (CMfgMcPocketInfo* record = StepRecordOf(m))
                own.Add(record);
            CMfgPtrList members;
            m->GetInteractingFeatures(members);
            CollectStepRecords(members, accumulated);
            CMfgPtrList one;
            one.AddTail(m);
            RemapWithoutInnerFaces(own, one, accumulated);
        }
    }
}
