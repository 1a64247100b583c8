#include "pockets/profiler/McPocketSheetGraph.h"

#include "pockets/model/McPocketSheetRecords.h"

void McPocketSheetGraph::Initialise(const QVBody& body, const AQVList<QVUtilSheetFeature*>& sheets) {
    m_body = body;
    m_levels.RemoveAll();
    m_faceSheets.RemoveAll();
    for (int i = 0; i < sheets.GetCount(); ++i) {
        QVUtilSheetFeature* sheet = sheets[i];
        if (!sheet)
            continue;
        for (int k = 0; k < sheet->GetFaces().GetCount(); ++k) {
            m_levels.SetAt(sheet->GetFaces()[k], sheet->GetGroup());
            m_faceSheets.SetAt(sheet->GetFaces()[k], sheet);
        }
    }
}
