// Milling feature creation from a finished record: the type code, the category and slot type, and
// the copy of the record's values, face lists and blends onto the feature.
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "process/CMfgProcess.h"
#include "profiles/QVFaceUtil.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

void CMfgMcPocketMapper::CreateMillingFeature(CMfgMcPocketInfo* record, CMfgFeature** feature) {
    if (!record || !feature)
        return;
    const int extended = GetExtendSlotProfileOption() == 1 ? ExtendSlotProfile(record) : 0;
    PrepareFaceCategories(record);
    int code = 0;
    ChooseFeatureTypeCode(record, &code);
    CMfgFeatureFactory factory;
    *feature = factory.CreateFeature(code, nullptr);
    if (!*feature)
        return;
    CMfgMillingFeature* milling = nullptr;
    SetCategoryAndSlotType(record, &code, feature, &milling);
    CopyRecordToFeature(record, &milling);
    if (milling && record->m_cefFaces.GetCount() == 0 && record->m_virtualBottom == 1)
        milling->SetEndType(5);
    if (milling && extended == 1)
        milling->SetBottomProfileSheet(record->m_bottomBody);
}

int CMfgMcPocketMapper::GetExtendSlotProfileOption() {
    CMfgProcess* process =
        m_automaticProcess ? m_automaticProcess : (m_localProcess ? m_localProcess : m_millTurnProcess);
    if (!process)
        return 0;
    CMfgRecognitionOptions options;
    process->GetOptions(options);
    return options.GetExtendSlotProfile();
}

void CMfgMcPocketMapper::ChooseFeatureTypeCode(CMfgMcPocketInfo* record, int* code) {
    if (!record || !code)
        return;
    int wallFlag = 1;
    if (record->m_ssfFaces.GetCount() == 0 && HasSupportedBottomFillet(record) == 1)
        wallFlag = WallsClearOfBlendedEnds(record);
    AQVList<int> walls = record->m_csfFaces;
    for (int i = 0; i < record->m_sffFaces.GetCount(); ++i)
        walls.Add(record->m_sffFaces[i]);

    if (record->m_volumeType == 4) {
        AQVList<int> ring;
        const int closed = walls.GetCount() > 3 && QVFaceUtil().CollectConnectedFaces(walls, ring) == 1;
        *code = closed ? 4 : 6;
    } else if (record->m_volumeType == 2) {
        *code = 8;
    } else if (record->m_ssfFaces.GetCount() != 0 || record->m_depthKnown != 0 || wallFlag == 0 ||
               record->m_builtFromFaces != 0) {
        *code = record->m_depthKnown != 0 ? 5 : 6;
    } else {
        *code = 4;
    }
    if (*code == 6 && IsClosedBlindSlot(record) == 1) {
        *code = 4;
        // The slot becomes a pocket: its SSFs leave the ring, and bottom fillets of sense 2 go.
        record->DropSlotSides();
    }
}

int CMfgMcPocketMapper::HasSupportedBottomFillet(CMfgMcPocketInfo* record) {
    if (!record)
        return 0;
    for (int i = 0; i < record->m_bottomFillets.GetCount(); ++i) {
        CflFeature* fillet = record->m_bottomFillets[i];
        if (fillet && fillet->GetTopologicalType() != 2 && fillet->GetData() &&
            fillet->GetData()->HasSupportOtherThan1Or4())
            return 1;
    }
    return 0;
}

namespace {

// The coedge beyond the blend faces that lie across the coedge; null when no blend face does.
QVCoEdge FaceAcrossBlends(McPocketRecognitionContext& context, const QVCoEdge& coedge) {
    const QVCoEdge partner(coedge.GetPartner());
    CflFeature* blend = nullptr;
    if (partner.IsNull() || !context.GetFaceCflFeature(partner.GetFace().GetTag(), blend) || !blend)
        return QVCoEdge();
    int count = 0;
    CflFeature* crossed = nullptr;
    const QVCoEdge beyond = context.GetCoEdgeAcrossBlend(coedge, crossed, count);
    return crossed ? beyond : QVCoEdge();
}

} // namespace

int CMfgMcPocketMapper::WallsClearOfBlendedEnds(CMfgMcPocketInfo* record) {
    if (!record)
        return 0;
    if (SingleSefBlendsIntoCsfInnerLoop(record) == 1)
        return 1;
    // A wall whose blended edge resolves onto a floor face, from which the blends beside it lead on
    // to an edge that resolves convex, reaches an end face through blends.
    McPocketRecognitionContext context;
    for (int w = 0; w < record->m_csfFaces.GetCount(); ++w) {
        QVTagList outer;
        GetFaceLoopEdges(QVFace(record->m_csfFaces[w]), &outer, nullptr);
        for (int i = 0; i < outer.num_entry(); ++i) {
            QVCoEdge resolved;
            int shape = 0;
            CflFeature* blend = nullptr;
            if (!ResolveBlendedEdgeWithWidth(context, QVCoEdge(outer[i]), resolved, shape, blend, 0, 1) ||
                resolved.IsNull())
                continue;
            const QVCoEdge found = FaceAcrossBlends(context, resolved);
            if (found.IsNull() || !record->m_cefFaces.Find(resolved.GetFace().GetTag()))
                continue;
            QVCoEdge beyond;
            CflFeature* crossed = nullptr;
            int count = 0;
            if (context.ResolveBlendedEdge(found, beyond, crossed, count, 1) == 1)
                return 0;
        }
    }
    return 1;
}

int CMfgMcPocketMapper::IsClosedBlindSlot(CMfgMcPocketInfo* record) {
    if (!record || record->m_pocketIntD == 1 || record->m_endType != 1)
        return 0;
    if (record->m_bffFaces.GetCount() == 0)
        return 0;
    AQVList<int> walls;
    walls.AddAllUnique(record->m_csfFaces);
    walls.AddAllUnique(record->m_vsfFaces);
    walls.AddAllUnique(record->m_sffFaces);
    if (walls.GetCount() < 3)
        return 0;
    AQVList<int> ring;
    return QVFaceUtil().CollectConnectedFaces(walls, ring) == 1 && IsEndRegionConcave(record) == 1 ? 1 : 0;
}

int CMfgMcPocketMapper::IsEndRegionConcave(CMfgMcPocketInfo* record) {
    if (!record || record->m_cefFaces.GetCount() == 0 || record->m_bffFaces.GetCount() == 0)
        return 0;
    AQVList<int> ends = record->m_cefFaces;
    ends.AddAllUnique(record->m_bffFaces);
    QVRegion region(ends, 1);
    QVBoundary* boundary = region.GetLargestOuterBoundary();
    if (!boundary)
        return 0;
    AQVList<int> coedges;
    GetFinCoEdgeTags(*boundary, coedges);
    if (coedges.GetCount() == 0)
        return 0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const int convexity = QVCoEdge(coedges[i]).GetConvexity();
        if (convexity != 1 && convexity != 3)
            return 0;
    }
    return 1;
}

void CMfgMcPocketMapper::SetCategoryAndSlotType(CMfgMcPocketInfo* record, int* code, CMfgFeature** feature,
                                                CMfgMillingFeature** milling) {
    if (!record || !code || !feature || !*feature)
        return;
    (*feature)->SetCategory(2);
    auto* m = dynamic_cast<CMfgMillingFeature*>(*feature);
    if (milling)
        *milling = m;
    if (!m || *code != 6)
        return;
    const int n = record->m_ssfFaces.GetCount();
    if (record->m_endType == 1 && n >= 2) {
        if (n > 2) {
            m->SetSlotType(2);
        } else {
            const QVCoEdge shared =
                GetCoEdgeBetweenFaces(QVFace(record->m_ssfFaces[0]), QVFace(record->m_ssfFaces[1]), nullptr);
            if (!shared.IsNull())
                m->SetSlotType(2);
        }
    } else if (record->m_endType == 3 || record->m_endType == 6) {
        if (record->m_teeSlot == 1) {
            m->SetSlotType(5);
        } else if (record->m_cornerSlot == 1 || record->m_builtFromFaces == 1) {
            m->SetSlotType(2);
        } else if (n == 2 &&
                   !AreFacesOnSameSurface(QVFace(record->m_ssfFaces[0]), QVFace(record->m_ssfFaces[1]))) {
            m->SetSlotType(2);
        }
    }
}

void CMfgMcPocketMapper::CopyRecordToFeature(CMfgMcPocketInfo* record, CMfgMillingFeature** milling) {
    if (!record || !milling || !*milling)
        return;
    CMfgMillingFeature* m = *milling;
    m->SetMaxDepth(record->m_maxDepth);
    m->SetEndType(record->m_endType);
    m->SetVolumeType(record->m_volumeType);
    m->SetOpenSlotWithIslands(record->m_pocketIntD);
    m->SetMillTurnFlat(record->m_millTurnFlat);
    // The feature holds fillet features of its own, each over a copy of the record's blend.
    CMfgMillingFeatureParameterizer parameterizer;
    CMfgPtrList top, bottom, side;
    parameterizer.CreateBlendFeatures(record->m_topFillets, top);
    parameterizer.CreateBlendFeatures(record->m_bottomFillets, bottom);
    parameterizer.CreateBlendFeatures(record->m_sideFillets, side);
    m->SetTopFilletFeatures(top);
    m->SetBottomFilletFeatures(bottom);
    m->SetSideFilletFeatures(side);
    m->SetCSFs(record->m_csfFaces);
    m->SetSSFs(record->m_ssfFaces);
    m->SetCEFs(record->m_cefFaces);
    m->SetSEFs(record->m_sefFaces);
    m->SetVSFs(record->m_vsfFaces);
    m->SetSFFs(record->m_sffFaces);
    m->SetTFFs(record->m_tffFaces);
    m->SetBFFs(record->m_bffFaces);
    m->SetFaceIds5(record->m_faceIds5);
    m->SetFaceIds6(record->m_faceIds6);
    // The axis and depth are the record's own (Record axis, depth and profile positions); the walls
    // give the draft.
    m->SetAxis(record->m_axis);
    // The pocket's second direction, unchanged: a closed feature's end faces are found along it.
    m->SetProfileVector(record->m_profileVector);
    parameterizer.ComputeWallDraft(m);
    if (record->m_volumeType == 4)
        m->SetSubType(4);
    else if (m->GetEndType() != 6) {
        parameterizer.ComputeMachiningType(m);
        // The sub-type (straight extrusion, curved sweep) decides how the top profile sheet is made.
        parameterizer.ComputeSweepSubType(m);
    } else {
        CMfgFeature* feature = m;
        MapClosedPocketFilletLists(record, feature);
    }
    record->m_draftType = m->GetDraftType();
    record->m_subType = m->GetSubType();
    record->m_draftAngle = m->GetDraftAngle();
}
