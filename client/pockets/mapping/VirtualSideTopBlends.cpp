// Top blends reached from the virtual side faces of a pocket: a blend across a VSF edge that rises
// from an end face and leads, across the blends, down to the floor or a floor blend is a top blend
// of the pocket.
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "profiles/QVFaceUtil.h"

void CMfgMcPocketMapper::AddVirtualSideTopBlends(CMfgMcPocketInfo* record) {
    if (!record || record->m_vsfFaces.GetCount() == 0)
        return;
    AQVList<int> walls = record->m_csfFaces;
    walls.AddAll(record->m_vsfFaces);
    walls.AddAll(record->m_sffFaces);
    for (int i = 0; i < record->m_sefFaces.GetCount(); ++i)
        for (int j = 0; j < walls.GetCount(); ++j)
            if (GetSharedEdges(QVFace(record->m_sefFaces[i]), QVFace(walls[j])).GetCount() > 0)
                return;
    McPocketRecognitionContext context;
    init_pocket_recognition_context(&context);
    QVFaceUtil util;
    const AQVList<int> vsfs = record->m_vsfFaces;
    for (int i = 0; i < vsfs.GetCount(); ++i) {
        QVTagList outer, inner;
        util.GetFaceOuterInnerEdges(vsfs[i], &outer, &inner);
        for (const QVTagList* loop : {&outer, &inner}) {
            for (int c = 0; c < loop->GetCount(); ++c) {
                const QVCoEdge q((*loop)[c]);
                const int s = q.GetAdjacentFace().GetTag();
                CflFeature* blend = nullptr;
                if (s == 0 || !context.GetFaceCflFeature(s, blend) || !blend)
                    continue;
                if (IsTopBlendOfVirtualSide(q, blend, record) != 1 || record->m_tffFaces.Find(s))
                    continue;
                record->m_tffFaces.Add(s);
                record->m_topFillets.AddUnique(blend);
            }
        }
    }
    free_pocket_recognition_context(&context);
}

int CMfgMcPocketMapper::IsTopBlendOfVirtualSide(QVCoEdge coedge, CflFeature* blend, CMfgMcPocketInfo* record) {
    if (!record || !blend || !blend->GetData())
        return 0;
    CflFeatureData* data = blend->GetData();
    const int partner = GetPartnerCoEdge(coedge).GetTag();
    if (partner == 0 || (!data->GetSide1Edges().Find(partner) && !data->GetSide2Edges().Find(partner)))
        return 0;
    bool fromEnd = false;
    for (const AQVList<int>* side : {&data->GetSide1Faces(), &data->GetSide2Faces()})
        for (int i = 0; i < side->GetCount() && !fromEnd; ++i)
            fromEnd = record->m_sefFaces.Find((*side)[i]) != 0;
    if (!fromEnd)
        return 0;
    McPocketRecognitionContext context;
    init_pocket_recognition_context(&context);
    CflFeature* crossed = nullptr;
    int n = 0;
    const QVCoEdge beyond = context.GetCoEdgeAcrossBlend(coedge, crossed, n);
    free_pocket_recognition_context(&context);
    if (beyond.IsNull())
        return 0;
    const int face = beyond.GetAdjacentFace().GetTag();
    return record->m_cefFaces.Find(face) || record->m_bffFaces.Find(face) ? 1 : 0;
}
