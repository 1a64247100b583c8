// Record collection: one mapping record per pocket feature, its face categories, end and volume
// types, blend classes, refinements and reference positions.
//
// The pocket feature's values are read through the members that the pocket model keeps for them:
// list 8 of the mapper is the pocket's corner-edge list, the C-axis flag its depth flag (HasDepth),
// the through depth its AuxValue, the virtual flag UseBlendLists, the end points AuxVector2 (A) and
// AuxVector1 (B), the extra ids list 10, the second direction SecondDirection, the multiple-face
// flag MultiFaceList4, the through mark SharedWithThrough, the profiler mark AuxFlag7, the profile
// flag AuxFlag6, the depth flag AuxFlag4 and the three recognizer marks AuxFlag8, AuxFlag10 and
// AuxFlag3.
#include "MIL/para/MDL/QVBody.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/PocketIdMarks.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

void SetAxis(CMfgMcPocketInfo* record, const QVVector& axis) {
    record->m_axis[0] = axis.x();
    record->m_axis[1] = axis.y();
    record->m_axis[2] = axis.z();
}

QVVector GetAxis(const CMfgMcPocketInfo* record) {
    return QVVector(record->m_axis[0], record->m_axis[1], record->m_axis[2]);
}

QVPosition ToPosition(const QVVector& v) {
    return QVPosition(v.x(), v.y(), v.z());
}

} // namespace

// Each cluster gets its own working list, so the merge compares only records of the same cluster;
// the survivors are then appended to the result in cluster order. Null clusters are skipped.
void CMfgMcPocketMapper::CollectPocketInfos(AQVList<QVMcPocketCluster*>& clusters,
                                            McPocketInfoList& records) {
    for (int i = 0; i < clusters.GetCount(); ++i) {
        QVMcPocketCluster* cluster = clusters[i];
        if (!cluster)
            continue;
        AQVList<QVMcPocketFeature*> pockets = cluster->GetPockets();
        McPocketInfoList working;
        CollectClusterPocketInfos(pockets, working);
        MergeClusterPocketInfos(working);
        for (int j = 0; j < working.GetCount(); ++j)
            records.Add(working[j]);
        working.RemoveAll();
    }
}

// The steps build on each other: the types copy face lists that the fill has stored, and the
// blend, refinement and sheet steps depend on the blind flag that the types set. The flag starts
// at 0 for each pocket, so one pocket's value never reaches the next.
void CMfgMcPocketMapper::CollectClusterPocketInfos(AQVList<QVMcPocketFeature*>& pocketFeatures,
                                                   McPocketInfoList& records) {
    for (int i = 0; i < pocketFeatures.GetCount(); ++i) {
        QVMcPocketFeature* pocket = pocketFeatures[i];
        if (!pocket)
            continue;
        const int kind = pocket->GetKind();
        int blindFlag = 0;
        auto* record = new CMfgMcPocketInfo;
        FillPocketInfo(kind, pocket, record);
        // For an unsupported kind the record has already been deleted inside the call, so it must
        // be neither used nor deleted again here.
        if (SetPocketInfoTypes(kind, blindFlag, pocket, record) != 1)
            continue;
        AssignPocketBlends(kind, blindFlag, pocket, record);
        RefinePocketInfo(blindFlag, record);
        ReassignWallChamfers(record);
        SetPocketInfoProfileSheets(kind, blindFlag, pocket, record);
        records.Add(record);
    }
}

// Values are copied from the pocket without being judged. Some are provisional: AssignPocketBlends
// may replace the fillet lists, and PlaceSheetPositions reads the sheet and its edge map again.
void CMfgMcPocketMapper::FillPocketInfo(int kind, QVMcPocketFeature* pocket, CMfgMcPocketInfo* record) {
    if (!pocket || !record)
        return;
    // A value of 1 here, or in m_pocketIntE, makes ReleaseUnfitBottomSheet leave the bottom sheet
    // alone.
    record->m_pocketIntA = pocket->GetAuxFlag7();
    record->m_pocketKind = kind;
    if (pocket->GetSharedWithThrough() == 1)
        record->m_featureFlag = 1;
    record->m_virtualBottom = pocket->GetUseBlendLists();
    record->m_pocket = pocket;
    record->m_pocketIntC = pocket->GetAuxFlag6();
    record->m_pocketIntB = pocket->GetAuxFlag8();
    record->m_depthKnown = pocket->GetHasDepth();
    // A known depth is taken over now because SetPocketInfoProfileSheets returns at once for such
    // a record and would not set it later.
    if (record->m_depthKnown != 0)
        record->m_maxDepth = pocket->GetDepth();
    record->m_teeSlot = aqv_get_pocket_id_mark(pocket->GetId());
    record->m_bottomFillets = pocket->GetBottomBlends();
    record->m_topFillets = pocket->GetTopBlends();
    record->m_pocketIntD = pocket->GetAuxFlag4();
    record->m_millTurnFlat = pocket->GetIsMillTurnFlat();
    record->m_closedFilletsA = pocket->GetTeeBlendsA();
    record->m_closedFilletsB = pocket->GetTeeBlendsB();
    FillPocketInfoFaceLists(kind, pocket, record);
    record->m_pocketIntG = pocket->GetMultiFaceList4();
    record->m_bottomEdgeFaceMap = pocket->GetEdgeFaceMap();
    record->m_bottomBody = pocket->GetBodyTagRef();
    record->m_pocketIds = pocket->GetFaceList10();
    record->m_pocketIntE = pocket->GetAuxFlag10();
    record->m_pocketIntF = pocket->GetAuxFlag3();
}

void CMfgMcPocketMapper::FillPocketInfoFaceLists(int kind, QVMcPocketFeature* pocket,
                                                 CMfgMcPocketInfo* record) {
    if (!pocket || !record)
        return;
    record->m_cefFaces = pocket->GetFaceList4();
    // This list joins the pocket's lists 5 and 6. Kinds 2, 3, 5 and 8 need the two ends apart, so
    // SetPocketInfoTypes fetches them singly from the pocket.
    record->m_sefFaces.RemoveAll();
    pocket->AppendFaceLists5And6(record->m_sefFaces);
    record->m_csfFaces = pocket->GetFaceList1();
    record->m_ssfFaces = pocket->GetFaceList3();
    pocket->CollectFaceLists2And7(record->m_vsfFaces);
    record->m_ninthFaces = pocket->GetFaceList9();
    record->m_eighthIds = pocket->GetCornerEdges();
    const QVVector axis = pocket->GetAxis();
    // Kind 4 is stored with its axis reversed: a pocket axis of (0,0,1) becomes (0,0,-1) in the
    // record. Later steps read the record's axis, so they must not reverse it a second time.
    SetAxis(record, kind == 4 ? -axis : axis);
    QVVector second;
    pocket->GetSecondDirection(second);
    record->m_profileVector[0] = second.x();
    record->m_profileVector[1] = second.y();
    record->m_profileVector[2] = second.z();
}

// Owns the fate of the record: a kind outside the cases deletes it and returns 0, while 1 means it
// lives on. The blind flag is changed for kind 7 only.
int CMfgMcPocketMapper::SetPocketInfoTypes(int kind, int& blindFlag, QVMcPocketFeature* pocket,
                                           CMfgMcPocketInfo* record) {
    if (!pocket || !record)
        return 0;
    switch (kind) {
    case 1:
    case 4:
        // Kinds 1 and 4 differ here in the volume type alone; type 2 is what MarkTiedTopFaces
        // later looks for.
        record->m_volumeType = kind == 4 ? 2 : 1;
        record->m_endType = 1;
        record->m_faceIds6 = record->m_sefFaces;
        record->m_faceIds5 = record->m_cefFaces;
        return 1;
    case 2:
    case 3:
    case 5:
    case 8:
        record->m_volumeType = 1;
        record->m_endType = 3;
        record->m_faceIds6 = pocket->GetFaceList6();
        record->m_faceIds5 = pocket->GetFaceList5();
        if (kind == 5)
            record->m_cornerSlot = 1;
        return 1;
    case 7:
        SetSweptPocketInfoTypes(blindFlag, pocket, record);
        return 1;
    // Kind 9 gets its types but no end face lists, so m_faceIds5 and m_faceIds6 are left
    // untouched.
    case 9:
        record->m_volumeType = 1;
        record->m_endType = 6;
        return 1;
    default:
        delete record;
        return 0;
    }
}

// The face list m_cefFaces decides the case. If it has faces, the pocket is typed like kind 1 and
// flagged blind. If it is empty, the end type is 3, and volume type 4 and the sketch follow only
// when the through depth is not zero.
void CMfgMcPocketMapper::SetSweptPocketInfoTypes(int& blindFlag, QVMcPocketFeature* pocket,
                                                 CMfgMcPocketInfo* record) {
    if (!pocket || !record)
        return;
    if (record->m_cefFaces.GetCount() != 0) {
        record->m_volumeType = 1;
        record->m_endType = 1;
        record->m_faceIds6 = record->m_sefFaces;
        record->m_faceIds5 = record->m_cefFaces;
        // This flag sends the blends through ClassifyPocketBlends, skips the non-blind refinements
        // and reverses the direction in PlaceSheetPositions.
        blindFlag = 1;
        return;
    }
    record->m_endType = 3;
    if (pocket->GetAuxValue() != 0.0) {
        record->m_volumeType = 4;
        pocket->GetSketch(record->m_sketch);
    }
}

// Blends come either ready sorted from the pocket or as one list that ClassifyPocketBlends must
// sort. The first holds for a virtual bottom and for a swept pocket that is not blind, the second
// for the rest. Where the lists are taken ready, each fillet list and its face list are set
// together and must stay in step.
void CMfgMcPocketMapper::AssignPocketBlends(int kind, int& blindFlag, QVMcPocketFeature* pocket,
                                            CMfgMcPocketInfo* record) {
    if (!pocket || !record)
        return;
    if (kind != 7) {
        if (record->m_virtualBottom == 1) {
            record->m_bottomFillets = pocket->GetBottomBlends();
            record->m_bffFaces.RemoveAll();
            CollectCflFeatureFaces(record->m_bottomFillets, record->m_bffFaces);
            record->m_sideFillets = pocket->GetSideBlends();
            record->m_sffFaces.RemoveAll();
            CollectCflFeatureFaces(record->m_sideFillets, record->m_sffFaces);
        } else {
            ClassifyPocketBlends(pocket->GetCflFeatures(), record);
            ReclassifyTopFillets(record);
        }
        return;
    }
    // A swept pocket with no through depth gets no blend work, just as SetPocketInfoProfileSheets
    // places no sheet for it.
    if (pocket->GetAuxValue() == 0.0)
        return;
    if (blindFlag == 1) {
        ClassifyPocketBlends(pocket->GetCflFeatures(), record);
        return;
    }
    record->m_sideFillets = pocket->GetCflFeatures();
    record->m_sffFaces.RemoveAll();
    CollectCflFeatureFaces(record->m_sideFillets, record->m_sffFaces);
    record->m_topFillets = pocket->GetTopBlends();
    record->m_tffFaces.RemoveAll();
    CollectCflFeatureFaces(record->m_topFillets, record->m_tffFaces);
    record->m_bottomFillets = pocket->GetBottomBlends();
    record->m_bffFaces.RemoveAll();
    CollectCflFeatureFaces(record->m_bottomFillets, record->m_bffFaces);
}

// A blind swept pocket goes through only the two steps outside the conditions,
// DropUnattachedBlends and AddVirtualSideTopBlends; other records take the full sequence.
void CMfgMcPocketMapper::RefinePocketInfo(int& blindFlag, CMfgMcPocketInfo* record) {
    if (!record)
        return;
    if (blindFlag == 0) {
        AddCornerTopBlends(record);
        ReleaseBottomSideBlends(record);
    }
    DropUnattachedBlends(record);
    if (blindFlag == 0) {
        int removed = 0;
        RemoveWallsBehindBottomBlends(record, removed);
        // Once walls have been removed, the ring edges stored from the pocket no longer match the
        // record, so they are collected afresh from m_ninthFaces. PruneDetachedSideFillets later
        // relies on this list to tell which fillets are attached.
        if (removed) {
            const AQVList<int> ring = record->m_ninthFaces;
            record->m_eighthIds.RemoveAll();
            CollectRingEdges(ring, record->m_eighthIds);
        }
    }
    AddVirtualSideTopBlends(record);
}

// Chooses by kind how depth and reference points are found: kinds 8 and 7 take them from the
// pocket's sheet and through depth, the rest from SetRecordDepthAndPositions. A record whose depth
// is already known is left as it was filled.
void CMfgMcPocketMapper::SetPocketInfoProfileSheets(int kind, int& blindFlag, QVMcPocketFeature* pocket,
                                                    CMfgMcPocketInfo* record) {
    if (!pocket || !record)
        return;
    if (record->m_depthKnown != 0)
        return;
    if (kind == 8) {
        SetThroughProfileSheet(blindFlag, pocket, record);
    } else if (kind == 7) {
        if (pocket->GetAuxValue() != 0.0)
            SetSweptProfileSheet(blindFlag, pocket, record);
    } else {
        SetRecordDepthAndPositions(record);
    }
}

namespace {

// The shared part of the swept and through sheet placement; 1 when the sheet had a first face.
int PlaceSheetPositions(int& blindFlag, QVMcPocketFeature* pocket, CMfgMcPocketInfo* record, bool swept,
                        CMfgMcPocketMapper& mapper) {
    record->m_bottomEdgeFaceMap = pocket->GetEdgeFaceMap();
    record->m_bottomBody = pocket->GetBodyTagRef();
    // For these two kinds the depth is the pocket's through depth, not the value GetDepth gives.
    const double depth = pocket->GetAuxValue();
    record->m_maxDepth = depth;
    QVPosition inner;
    if (record->m_bottomBody != 0) {
        const QVFace first = QVBody(record->m_bottomBody).GetFirstFace();
        if (!first.IsNull())
            inner = GetFaceInnerPoint(first);
    }
    // The record's axis is used, with any reversal already in it. Only a blind swept pocket turns
    // it round here, since no other kind sets the flag.
    QVVector d = GetAxis(record);
    if (blindFlag == 1)
        d = -d;
    record->m_bottomCentroid = inner;
    // The two kinds place the top on opposite sides of the sheet. With the sheet point at the
    // origin, direction (0,0,1) and depth 10, a swept pocket gets its top at (0,0,10) and a
    // through one at (0,0,-10).
    if (swept) {
        record->m_topCentroid = inner + depth * d;
        // Must come after both points are set, because the alignment starts from the stored
        // positions and may overwrite them.
        mapper.AlignProfilePositions(d, pocket, record);
    } else {
        record->m_topCentroid = inner - depth * d;
    }
    return 1;
}

} // namespace

void CMfgMcPocketMapper::SetSweptProfileSheet(int& blindFlag, QVMcPocketFeature* pocket,
                                              CMfgMcPocketInfo* record) {
    if (!pocket || !record)
        return;
    PlaceSheetPositions(blindFlag, pocket, record, true, *this);
}

void CMfgMcPocketMapper::SetThroughProfileSheet(int& blindFlag, QVMcPocketFeature* pocket,
                                                CMfgMcPocketInfo* record) {
    if (!pocket || !record)
        return;
    PlaceSheetPositions(blindFlag, pocket, record, false, *this);
}

// Moves the two reference points to the heights of the pocket's end points. Both change together
// or not at all, and m_maxDepth keeps the through depth even when the distance between them
// becomes another.
void CMfgMcPocketMapper::AlignProfilePositions(const QVVector& direction, QVMcPocketFeature* pocket,
                                               CMfgMcPocketInfo* record) {
    if (!pocket || !record)
        return;
    const QVPosition b = record->m_bottomCentroid;
    const QVPosition t = record->m_topCentroid;
    const QVPosition a1 = ToPosition(pocket->GetAuxVector2());
    const QVPosition a2 = ToPosition(pocket->GetAuxVector1());
    const QVUnitVector n(direction);
    // Projecting along the normal changes only the height, not the place across the direction. For
    // direction (0,0,1), a bottom point (2,3,0) and an end point (9,9,1) give (2,3,1).
    const QVPosition c = b.project_on_plane(a1, n);
    const QVPosition e = t.project_on_plane(a2, n);
    // Nothing is to be done when each reference point already sits on one of the projected points,
    // in whichever order.
    if ((b == c || b == e) && (t == c || t == e))
        return;
    if (parallel(normalise(c - e), direction) == 1) {
        record->m_topCentroid = e;
        record->m_bottomCentroid = c;
    }
}
