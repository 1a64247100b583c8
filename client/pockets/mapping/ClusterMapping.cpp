// The top-level mapping flow: records from the clusters, the overlap filter, the create loop and
// the whole-list passes.
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "geometry/QVUnitVector.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "profiles/QVFaceUtil.h"

namespace {

// The CSF list followed by the SFF list, without repeats.
AQVList<int> WallAndSideBlendFaces(const CMfgMcPocketInfo* record) {
    AQVList<int> faces;
    faces.AddAllUnique(record->m_csfFaces);
    faces.AddAllUnique(record->m_sffFaces);
    return faces;
}

// Exchanges the shapes only when both are present; a lone shape stays on its side.
void SwapShapes(CMfgMillingFeature* feature) {
    CMfgShape* top = feature->GetTopShape();
    CMfgShape* bottom = feature->GetBottomShape();
    if (top && bottom) {
        feature->SetTopShape(bottom);
        feature->SetBottomShape(top);
    }
}

} // namespace

// Returns 1 for no clusters and after a full run, and 0 when CreateFeatures fails, which includes
// a record list that is empty. On failure the feature list is cut back to the length it had on
// entry.
int CMfgMcPocketMapper::MapClusters(AQVList<QVMcPocketCluster*>& clusters, CMfgPtrList& features) {
    if (clusters.GetCount() == 0)
        return 1;
    McPocketInfoList records;
    CollectPocketInfos(clusters, records);
    DropOverlappedRecords(records);
    // Marks where this run's features begin: entries before this position belong to the caller and
    // must survive a failure.
    const int start = features.GetCount();
    if (CreateFeatures(records, features) == 0) {
        // Nothing of a failed flow survives it: the records the loop had not reached, the records
        // it kept and the features it appended.
        for (int i = 0; i < records.GetCount(); ++i) {
            CMfgMcPocketInfo* record = records[i];
            CMfgFeature* owner = nullptr;
            // The map is keyed by feature, so finding a record means walking its values. A record
            // found there is left to ReleaseRecordMap instead of being deleted here.
            auto pos = recordMap.GetStartPosition();
            bool kept = false;
            while (pos) {
                CMfgMcPocketInfo* value = nullptr;
                recordMap.GetNextAssoc(pos, owner, value);
                if (value == record)
                    kept = true;
            }
            if (!kept)
                delete record;
        }
        records.RemoveAll();
        ReleaseRecordMap();
        // The features are gathered before their list entries go, since the entries are the only
        // way to reach them here. AddUnique makes sure that a feature listed twice is deleted
        // once.
        AQVList<CMfgFeature*> made;
        int index = 0;
        for (auto pos = features.GetHeadPosition(); pos; ++index) {
            auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
            if (index >= start && feature)
                made.AddUnique(feature);
        }
        // Cutting from the tail leaves the caller's entries untouched: with start 3 and five
        // entries, the last two go. The deletes follow, so the list does not hold a pointer to a
        // deleted feature.
        while (features.GetCount() > start) {
            auto tail = features.GetTailPosition();
            features.RemoveAt(tail);
        }
        for (int i = 0; i < made.GetCount(); ++i)
            delete made[i];
        return 0;
    }
    records.RemoveAll();

    // The grouper and the step split work on the whole list, the caller's earlier entries
    // included, while the parameter pass begins at start. The merged slots are held apart in their
    // own list and join the tail last, so the parameter pass does not visit them.
    CMfgFeatureGrouper grouper;
    grouper.Run(features);
    SplitSteppedFeatures(features);
    CMfgPtrList merged;
    MergeParallelThroughSlots(features, merged);
    ComputeListParameters(features, start);
    ReleaseRecordMap();
    if (!merged.IsEmpty())
        features.AddTailList(&merged);
    return 1;
}

// start is a position counted from the head, so the passes that run before this one must leave the
// earlier entries in front.
void CMfgMcPocketMapper::ComputeListParameters(CMfgPtrList& features, int start) {
    // The grouping and the step pass change features after their creation: every feature this
    // flow appended, and each one chained behind it, gets its draft, machining type and sub-type
    // again from its faces as they now stand.
    CMfgMillingFeatureParameterizer parameterizer;
    CMfgPtrList appended;
    int index = 0;
    for (auto pos = features.GetHeadPosition(); pos; ++index) {
        auto* head = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (index < start)
            continue;
        // Only the heads are collected for the island pass at the end; features chained behind a
        // head are not added.
        appended.AddTail(head);
        CMfgFeature* f = head;
        // The guard bounds the walk, so a chain that loops back on itself still ends after 10000
        // steps.
        for (int guard = 0; f && guard < 10000; ++guard) {
            auto* m = dynamic_cast<CMfgMillingFeature*>(f);
            if (m) {
                parameterizer.ComputeWallDraft(m);
                // Volume type 4 and end type 6 keep the machining type and sub-type they already
                // have; only their draft is computed again.
                if (m->GetVolumeType() != 4 && m->GetEndType() != 6) {
                    parameterizer.ComputeMachiningType(m);
                    parameterizer.ComputeSweepSubType(m);
                }
            }
            CMfgFeature* next = nullptr;
            f->GetNextFeature(next);
            f = next;
        }
    }
    // The grouping has given the open slots their islands: each is deepened to the farthest
    // bounding plane or island top of its region.
    parameterizer.ExtendOpenSlotsWithIslands(appended, 1);
}

// Puts a record in at most one of the two lists. The slot-like test comes first, so a record of
// kind 2 without SSF faces is not marked even if its m_pocketIntE is 1, and the overlap check
// therefore never compares a record with itself.
void CMfgMcPocketMapper::SplitOverlapCandidates(const McPocketInfoList& records, McPocketInfoList& slotLike,
                                                McPocketInfoList& marked) {
    for (int i = 0; i < records.GetCount(); ++i) {
        CMfgMcPocketInfo* record = records[i];
        if (!record)
            continue;
        if (record->m_pocketKind == 2 && record->m_ssfFaces.GetCount() == 0) {
            slotLike.Add(record);
        } else if (record->m_pocketIntE == 1) {
            marked.Add(record);
        }
    }
}

// Of two overlapping records the marked one stays and the slot-like one goes. One shared wall or
// side blend face is enough: a marked record with faces 10 and 11 drops a slot-like one with 11
// and 12.
void CMfgMcPocketMapper::DropOverlappedRecords(McPocketInfoList& records) {
    if (records.GetCount() == 0)
        return;
    McPocketInfoList slotLike, marked, dropped;
    SplitOverlapCandidates(records, slotLike, marked);
    if (slotLike.GetCount() == 0 || marked.GetCount() == 0)
        return;
    QVFaceUtil util;
    for (int i = 0; i < marked.GetCount(); ++i) {
        const AQVList<int> facesM = WallAndSideBlendFaces(marked[i]);
        for (int j = 0; j < slotLike.GetCount(); ++j) {
            CMfgMcPocketInfo* s = slotLike[j];
            // slotLike still holds the dropped records, so one that an earlier marked record has
            // already removed is passed over here.
            if (dropped.Find(s))
                continue;
            AQVList<int> common;
            util.KeepFacesInList(facesM, WallAndSideBlendFaces(s), common);
            if (common.GetCount() == 0)
                continue;
            records.Remove(s);
            dropped.AddUnique(s);
        }
    }
    // The deletion waits until both loops are done, because slotLike keeps pointing at the dropped
    // records and their faces would otherwise be read after the delete.
    DeletePocketInfos(dropped);
}

// Turns each record into a feature or discards it. A discarded record does not fail the run; 0
// comes only from an empty list or a failed local axis step.
int CMfgMcPocketMapper::CreateFeatures(McPocketInfoList& records, CMfgPtrList& features) {
    if (records.GetCount() == 0)
        return 0;
    // The blind recognizer's obstruction lists of this run, read once.
    const int obstruction = g_bottomFaceObstructionSwitch;
    const AQVList<int> obstructed = g_obstructedBottomFaces;
    const AQVList<int> free = g_freeBottomFaces;
    // Records leave the list as the loop settles them, so that what stays behind on a failure
    // is exactly what nobody owns yet.
    while (records.GetCount() > 0) {
        CMfgMcPocketInfo* r = records[0];
        records.remove(0);
        if (!r)
            continue;
        CMfgFeature* feature = nullptr;
        if (CreateRecordFeature(r, feature) == 0) {
            delete r;
            continue;
        }
        // This failure ends the whole run. The current feature and record are in neither the list
        // nor the map yet, so they are deleted here, and the caller clears up the rest.
        if (ApplyLocalAxisToChain(feature) == 0) {
            delete feature;
            delete r;
            return 0;
        }
        if (obstruction == 1 && r->m_pocketIntF == 0)
            CMfgMillingFeature::UpdateObstruction(feature, obstructed, free, 1);
        // Kind 9 skips the acceptance test. For the others a refusal deletes the feature, and the
        // null pointer sends the record to the discard branch below.
        if (r->m_pocketKind != 9 && AcceptFeatureChain(feature, 1) == 0) {
            delete feature;
            feature = nullptr;
        }
        if (!feature) {
            delete r;
            continue;
        }
        if (DropCreatedFeature(feature, r) == 1) {
            delete feature;
            delete r;
            continue;
        }
        // The sheets have to be on the feature before the flip, which exchanges what the feature
        // holds and does not look at the record.
        BuildAndTransferProfileSheets(feature, r);
        if (r->m_endType == 3)
            FlipThroughFeature(feature);
        // From here the map keeps the record reachable through its feature, so the later passes
        // can still use it until ReleaseRecordMap.
        recordMap.SetAt(feature, r);
        features.AddTail(feature);
        CompleteFeatureProfiles(r, feature);
    }
    return 1;
}

// Completes the record's profile sheets and moves them to the feature. A feature that is not a
// milling feature takes nothing, and the record then keeps its sheets.
void CMfgMcPocketMapper::BuildAndTransferProfileSheets(CMfgFeature* feature, CMfgMcPocketInfo* r) {
    auto* milling = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!milling || !r)
        return;
    // The axis class must be stored first, since the sheet completion reads it from the record on
    // the next line.
    StoreAxisClass(r, milling->GetMachiningType());
    CompleteProfileSheets(r, r->m_axisClass, 1);
    // Hands over sheet, shape and edge-face map together, so that the three stay matched; crossed
    // puts the record's top on the feature's bottom and the reverse.
    auto handOver = [&](bool crossed) {
        if (!crossed) {
            milling->SetTopProfileSheet(r->m_topBody);
            milling->SetTopShape(r->m_topShape);
            milling->SetTopEdgeFaceMap(r->m_topEdgeFaceMap);
            milling->SetBottomProfileSheet(r->m_bottomBody);
            milling->SetBottomShape(r->m_bottomShape);
            milling->SetBottomEdgeFaceMap(r->m_bottomEdgeFaceMap);
        } else {
            milling->SetBottomProfileSheet(r->m_topBody);
            milling->SetBottomShape(r->m_topShape);
            milling->SetBottomEdgeFaceMap(r->m_topEdgeFaceMap);
            milling->SetTopProfileSheet(r->m_bottomBody);
            milling->SetTopShape(r->m_bottomShape);
            milling->SetTopEdgeFaceMap(r->m_bottomEdgeFaceMap);
        }
    };
    handOver(r->m_pocketKind == 4 || r->m_pocketIntE == 1);
    if (r->m_volumeType == 4) {
        if (feature->GetType() == 6)
            milling->SetThroughSlotContour(r->m_sketch);
        // The crossed handover sets all six values outright and does not toggle them, so repeating
        // it after a first crossed one changes nothing.
        if (ProfilePositionsAlongAxis(r) == 0)
            handOver(true);
        // Only the feature's volume type changes to 1; the record still says 4.
        if (feature->GetType() == 4) {
            milling->SetVolumeType(1);
            milling->SetSubType(0);
        }
    }
    // A sheet the record took from its pocket now belongs to the feature alone: the pocket lets go
    // of it, so that releasing the clusters does not delete the feature's sheet.
    if (r->m_pocket) {
        // Taken by reference, so that writing 0 reaches the pocket itself.
        int& pocketSheet = r->m_pocket->GetBodyTagRef();
        if (pocketSheet != 0 && (pocketSheet == r->m_topBody || pocketSheet == r->m_bottomBody))
            pocketSheet = 0;
    }
    // The pointers and tags are cleared only after the last possible handover, which still reads
    // them.
    r->m_topBody = 0;
    r->m_bottomBody = 0;
    r->m_topShape = nullptr;
    r->m_bottomShape = nullptr;
}

// Returns 1 when the line from the top to the bottom centroid agrees with the record's axis.
// Otherwise it exchanges the two centroids on the record and returns 0, which tells the caller to
// cross the profiles as well.
int CMfgMcPocketMapper::ProfilePositionsAlongAxis(CMfgMcPocketInfo* r) {
    if (!r)
        return 0;
    const QVVector d = normalise(QVVector(r->m_bottomCentroid.x() - r->m_topCentroid.x(),
                                          r->m_bottomCentroid.y() - r->m_topCentroid.y(),
                                          r->m_bottomCentroid.z() - r->m_topCentroid.z()));
    if (parallel(d, QVVector(r->m_axis[0], r->m_axis[1], r->m_axis[2])) == 1)
        return 1;
    const QVPosition top = r->m_topCentroid;
    r->m_topCentroid = r->m_bottomCentroid;
    r->m_bottomCentroid = top;
    return 0;
}

// Turns the feature end for end: the axis is reversed and everything kept by top and bottom
// changes sides.
void CMfgMcPocketMapper::FlipThroughFeature(CMfgFeature* feature) {
    auto* milling = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!milling)
        return;
    AQVList<int> bff, tff;
    milling->GetBFFs(bff);
    milling->GetTFFs(tff);
    // Only a feature with bottom faces and no top faces is flipped. Afterwards the bottom list is
    // empty, so a second call leaves the feature alone.
    if (bff.GetCount() == 0 || tff.GetCount() != 0)
        return;
    double dir[3] = {0.0, 0.0, 0.0};
    feature->GetDirection(dir);
    const double reversed[3] = {-dir[0], -dir[1], -dir[2]};
    milling->SetAxis(reversed);
    const int top = milling->GetTopProfileSheet();
    milling->SetTopProfileSheet(milling->GetBottomProfileSheet());
    milling->SetBottomProfileSheet(top);
    milling->SetBFFs(tff);
    milling->SetTFFs(bff);
    // Both sides are read before either is written, here and for the maps and face ids below;
    // otherwise the second write would copy back what the first had just stored.
    CMfgPtrList topFillets, bottomFillets;
    milling->GetTopFilletFeatures(topFillets);
    milling->GetBottomFilletFeatures(bottomFillets);
    milling->SetTopFilletFeatures(bottomFillets);
    milling->SetBottomFilletFeatures(topFillets);
    AQVOrderedMap<int, int> topMap, bottomMap;
    milling->GetTopProfile(topMap);
    milling->GetBottomProfile(bottomMap);
    milling->SetTopEdgeFaceMap(bottomMap);
    milling->SetBottomEdgeFaceMap(topMap);
    AQVList<int> ids5, ids6;
    milling->GetFaceIds5(ids5);
    milling->GetFaceIds6(ids6);
    milling->SetFaceIds5(ids6);
    milling->SetFaceIds6(ids5);
    SwapShapes(milling);
    // The draft is measured against the axis that was just reversed, so its sign changes too: 5
    // becomes -5.
    milling->SetDraftAngle(-milling->GetDraftAngle());
}
