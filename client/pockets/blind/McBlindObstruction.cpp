// Bottom faces split by obstruction: a ray from inside each face along its normal tells whether the
// body covers it, and how near; and the order of the machining-axis groups.
#include "MIL/para/MDL/QVBody.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"

AQVList<int> g_obstructedBottomFaces;
AQVList<int> g_freeBottomFaces;
int g_bottomFaceObstructionSwitch = 0;

int CompareAxisInfos(McPocketAxisInfo* a, McPocketAxisInfo* b) {
    if (!a || !b)
        return 0;
    if (a->Value1 != b->Value1)
        return a->Value1 > b->Value1 ? 1 : -1;
    if (a->Value2 != b->Value2)
        return a->Value2 > b->Value2 ? 1 : -1;
    if (a->Value3 != b->Value3)
        return a->Value3 > b->Value3 ? 1 : -1;
    return -1;
}

void McBlindPocketRecognizer::ClassifyBottomFacesByObstruction(const AQVList<McPocketBottomFace*>& records) {
    const int obstruction = m_settings.GetObstructedFeatures();
    if (obstruction == 0 || records.GetCount() == 0)
        return;
    for (int i = 0; i < records.GetCount(); ++i) {
        McPocketBottomFace* record = records[i];
        // A bottom region made of several faces carries its own sheet body and is not tested.
        if (!record || !record->Body.IsNull() || record->Face.IsNull())
            continue;
        int cached = 0;
        if (g_bottomFaceRayHits.Lookup(record->Face.GetTag(), cached))
            continue;
        if (CastBottomFaceRay(*this, *record))
            m_coveredBottomFaces.AddUnique(record->Face.GetTag());
        else
            m_openBottomFaces.AddUnique(record->Face.GetTag());
    }
    g_obstructedBottomFaces = m_coveredBottomFaces;
    g_freeBottomFaces = m_openBottomFaces;
    g_bottomFaceObstructionSwitch = obstruction;
}
