/*
 * Gives pocket sheets their util sheets, which carry the faces and level index for the sheet
 * graph, and joins the faces of merged sheets. AssignLevelIndices ranks the sheets, MakeUtilSheets
 * builds from those ranks, and MapUtilSheets leads back from util sheet to sheet, so it has to run
 * after them.
 */
#include "pockets/profiler/McPocketProfiler2Sheets.h"

#include <cmath>

#include "geometry/QVTolerance.h"
#include "pockets/model/McPocketOrdering.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/McPocketVisible.h"

AQVOrderedMap<McPocketSheetFeature*, int> AssignLevelIndices(AQVList<McPocketSheetFeature*>& sheets) {
    AQVOrderedMap<McPocketSheetFeature*, int> indices;
    sheets.Sort(CompareSheetFeatures);
    int counter = 0;
    McPocketSheetFeature* previous = nullptr;
    for (int i = 0; i < sheets.GetCount(); ++i) {
        McPocketSheetFeature* sheet = sheets[i];
        if (!sheet)
            continue;
        // Compared with the sheet just before, not with the first of its level: sorted levels 0,
        // 0, 5, 12 give indices 0, 0, 1, 2, while a chain of steps each within tolerance stays on
        // one index.
        if (previous && std::fabs(sheet->m_level - previous->m_level) > QV_RESABS)
            ++counter;
        indices.SetAt(sheet, counter);
        previous = sheet;
    }
    return indices;
}

void MakeUtilSheets(const AQVList<McPocketSheetFeature*>& sheets, AQVList<QVUtilSheetFeature*>& out) {
    // Ranking sorts its argument in place, so a copy is handed over and the util sheets come out
    // in the caller's order.
    AQVList<McPocketSheetFeature*> sorted(sheets);
    const AQVOrderedMap<McPocketSheetFeature*, int> indices = AssignLevelIndices(sorted);
    for (int i = 0; i < sheets.GetCount(); ++i) {
        McPocketSheetFeature* sheet = sheets[i];
        if (!sheet)
            continue;
        auto* util = new QVUtilSheetFeature;
        int index = 0;
        indices.Lookup(sheet, index);
        util->SetGroup(index);
        AQVList<int> faces;
        CollectVisibleFaceFaces(sheet->m_faces, faces);
        AQVList<int> blends;
        CollectVisibleFaceFaces(sheet->m_regionFaces, blends);
        faces.AddAll(blends);
        util->SetFaces(faces);
        if (sheet->m_utilSheet != util)
            delete sheet->m_utilSheet;
        sheet->m_utilSheet = util;
        out.Add(util);
    }
}

AQVOrderedMap<QVUtilSheetFeature*, McPocketSheetFeature*>
MapUtilSheets(const AQVList<McPocketSheetFeature*>& sheets) {
    AQVOrderedMap<QVUtilSheetFeature*, McPocketSheetFeature*> map;
    for (int i = 0; i < sheets.GetCount(); ++i)
        if (sheets[i] && sheets[i]->m_utilSheet)
            map.SetAt(sheets[i]->m_utilSheet, sheets[i]);
    return map;
}

// A sheet of kind 4 neither gives nor takes faces. The source keeps its own lists, and its region
// faces are not carried over.
void MergeSheetFaces(McPocketSheetFeature* target, McPocketSheetFeature* source) {
    if (!target || !source || target->m_kind == 4 || source->m_kind == 4)
        return;
    target->m_faces.AddAll(source->m_faces);
    target->m_neighbourFaces.AddAll(source->m_neighbourFaces);
}
