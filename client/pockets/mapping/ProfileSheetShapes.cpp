// The profile phase's sheet checks and shapes: the axis class the phase reads, the release of a
// bottom sheet that does not fit its edge-face map, and the outline shapes of the two sheets.
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "profiles/QVFaceUtil.h"

void CMfgMcPocketMapper::StoreAxisClass(CMfgMcPocketInfo* record, int axisClass) {
    if (!record) return;
    record->m_axisClass = axisClass >= 0 && axisClass <= 3 ? axisClass : 4;
}

void CMfgMcPocketMapper::ReleaseUnfitBottomSheet(CMfgMcPocketInfo* record, int keep) {
    // The profiler's mark keeps the sheet as the bottom-sheet step keeps it.
    if (!record || record->m_pocketIntE == 1 || record->m_pocketIntA == 1 || record->m_builtFromFaces == 1) return;
    const int sheet = record->m_bottomBody;
    const int mapped = record->m_bottomEdgeFaceMap.GetCount();
    int edges = 0;
    if (sheet != 0) {
        QVFaceUtil util;
        QVTagList outer, inner;
        util.GetFaceOuterInnerEdges(QVBody(sheet).GetFirstFace().GetTag(), &outer, &inner);
        edges = outer.GetCount() + inner.GetCount();
    }
    const int kind = record->m_pocket ? record->m_pocket->GetKind() : 0;
    const int extend = GetExtendSlotProfileOption();
    // A sheet the recognizer marked as one to keep stays, as the bottom-sheet step keeps it.
    const int unfit = sheet == 0 || (edges != mapped && !(extend == 1 && kind == 1) && record->m_pocketIntC == 0 &&
                                     record->m_pocketIntB == 0);
    if (record->m_tiedTopFaces != 0 || !(keep == 0 || (kind != 7 && unfit))) return;
    record->m_bottomBody = 0;
    record->m_bottomEdgeFaceMap.RemoveAll();
    // The pocket's own sheet stays the pocket's; any other sheet would be left with no owner.
    const int pocketSheet = record->m_pocket ? record->m_pocket->GetSheetBodyTag() : 0;
    if (sheet != 0 && sheet != pocketSheet && sheet != record->m_topBody && MDLIsEntity(sheet))
        QVBody(sheet).DeleteBody();
}

int CMfgMcPocketMapper::MakeBottomShape(CMfgMcPocketInfo* record, int& body) {
    if (!record) return 0;
    body = record->m_bottomBody;
    // A shape the record held from an earlier sheet is replaced, not left behind.
    return MakeSheetShape(body, record->m_bottomShape);
}

int CMfgMcPocketMapper::MakeTopShape(CMfgMcPocketInfo* record, int& body) {
    if (!record) return 0;
    body = record->m_topBody;
    return MakeSheetShape(body, record->m_topShape);
}
