#include "pockets/profiler/McPocketSheetInfoOrder.h"

#include <cmath>
#include <tuple>

#include "geometry/QVTolerance.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/McPocketVisible.h"

namespace {

// The sort key of a record; a smaller key comes first.
std::tuple<int, int, int, int, double> InfoKey(const McPocketSheetFeatureInfo* info) {
    if (!info)
        return {1, 1, 1, 3, 0.0};
    const double level = info->m_face ? info->m_face->Level : std::nan("");
    const int wall = info->m_kind == 2 ? 0 : 1;
    const int sunk = info->m_hasLowerNeighbour ? 0 : 1;
    if (std::isnan(level))
        return {0, wall, sunk, 2, 0.0};
    // Levels near 0 form one class, ordered among themselves as equals.
    if (std::fabs(level) < QV_RESABS)
        return {0, wall, sunk, 0, 0.0};
    return {0, wall, sunk, 1, -level};
}

} // namespace

int GetSheetInfoKind(double level) {
    if (std::isnan(level))
        return 0;
    // A level of 0 means that no face covers the visible face; a level within the length resolution
    // of 0 is taken as 0, as the record order takes it.
    return std::fabs(level) < QV_RESABS ? 2 : 1;
}

int CompareSheetInfos(McPocketSheetFeatureInfo* a, McPocketSheetFeatureInfo* b) {
    return InfoKey(b) < InfoKey(a) ? -1 : 1;
}

int CollectSheetInfos(const QVVisibilityRecord* record, const QVUnitVector& direction,
                      AQVList<McPocketSheetFeatureInfo*>& infos) {
    if (!record)
        return 0;
    int added = 0;
    for (int i = 0; i < record->m_visibleFaces.GetCount(); ++i) {
        QVVisibleFace* face = record->m_visibleFaces[i];
        // Mark: the face's covering face is flat along the direction, or it has none.
        if (!face || face->Mark == 0)
            continue;
        const int kind = GetSheetInfoKind(face->Level);
        if (kind == 0)
            continue;
        auto* info = new McPocketSheetFeatureInfo;
        info->m_face = face;
        info->m_kind = kind;
        info->m_direction = direction;
        info->m_hasLowerNeighbour = HasLowerVisibleNeighbour(face);
        infos.Add(info);
        ++added;
    }
    return added;
}
