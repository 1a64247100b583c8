// The operations that the mapping flow calls in the mapper's later stages (blend classes and their
// refinements, profile sheets, the created-feature rejection tests). Each answers as when it finds
// nothing to change: the records and features keep what the earlier steps gave them.
#include "featuremodel/CflRecords.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"

void CMfgMcPocketMapper::ClassifyPocketBlends(AQVList<CflFeature*> blends, CMfgMcPocketInfo* record) {
    if (!record) return;
    // Blends in no class are the other blends.
    record->m_otherBlendFaces.RemoveAll();
    record->m_extraFillets.RemoveAll();
    for (int i = 0; i < blends.GetCount(); ++i) {
        CflFeature* blend = blends[i];
        if (!blend || record->m_topFillets.Find(blend) || record->m_bottomFillets.Find(blend) ||
            record->m_sideFillets.Find(blend))
            continue;
        record->m_extraFillets.Add(blend);
        AQVList<CflFeature*> one;
        one.Add(blend);
        CollectCflFeatureFaces(one, record->m_otherBlendFaces);
    }
}

void CMfgMcPocketMapper::AddCornerTopBlends(CMfgMcPocketInfo*) {}
void CMfgMcPocketMapper::ReleaseBottomSideBlends(CMfgMcPocketInfo*) {}
void CMfgMcPocketMapper::DropUnattachedBlends(CMfgMcPocketInfo*) {}
void CMfgMcPocketMapper::RemoveWallsBehindBottomBlends(CMfgMcPocketInfo*, int&) {}
void CMfgMcPocketMapper::AddVirtualSideTopBlends(CMfgMcPocketInfo*) {}
void CMfgMcPocketMapper::CheckThinTopBlends(CMfgMcPocketInfo*) {}
void CMfgMcPocketMapper::ReviewTopBlends(CMfgMcPocketInfo*) {}
void CMfgMcPocketMapper::CompleteFeatureProfiles(CMfgMcPocketInfo*, CMfgFeature*) {}

int CMfgMcPocketMapper::CompleteProfileSheets(CMfgMcPocketInfo* record, int, int) { return record ? 1 : 0; }

void CMfgMcPocketMapper::MakeProfileSheet(CMfgMcPocketInfo* record, const AQVList<int>& faces, int& sheetBody,
                                          AQVOrderedMap<int, int>& edgeFaceMap) {
    sheetBody = 0;
    edgeFaceMap.RemoveAll();
    if (!record || faces.GetCount() == 0 || record->m_cefFaces.GetCount() == 0) return;
    SetRecordDepthAndPositions(record);
}

int CMfgMcPocketMapper::SlotChainRejectTest(CMfgFeature*, CMfgMcPocketInfo*, CMfgPtrList&, int& reject) {
    reject = 0;
    return 1;
}

int CMfgMcPocketMapper::EndFaceEdgeRejectTest(CMfgMcPocketInfo*, int& reject) {
    reject = 0;
    return 1;
}

int CMfgMcPocketMapper::ProjectedEndRejectTest(CMfgMcPocketInfo*, int& reject) {
    reject = 0;
    return 1;
}

int CMfgMcPocketMapper::ChainWallRejectTest(CMfgPtrList&, int& reject) {
    reject = 0;
    return 1;
}
