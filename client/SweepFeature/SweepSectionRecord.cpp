#include "SweepFeature/SweepSectionRecord.h"

#include "MIL/para/MDL/QVEdge.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVRegion.h"

double QVEdgeRegion::GetLength() const {
    double sum = 0.0;
    for (int i = 0; i < m_edges.GetCount(); ++i) sum += GetEdgeFirstCoEdge(QVEdge(m_edges[i])).GetLength();
    return sum;
}

int CompareEdgeRegionsByLength(QVEdgeRegion* a, QVEdgeRegion* b) {
    if (!a || !b || a->GetEdges().GetCount() != b->GetEdges().GetCount()) return 0;
    return a->GetLength() > b->GetLength() + QV_RESABS ? 1 : 0;
}

void SortEdgeRegions(AQVList<QVEdgeRegion*>& regions) {
    // The list's sort puts an item before the pivot when the comparison of (pivot, item) is
    // negative: an item longer than the pivot goes first.
    regions.Sort([](QVEdgeRegion* pivot, QVEdgeRegion* item) { return -CompareEdgeRegionsByLength(item, pivot); },
                 0, -1);
}

void DeleteEdgeRegions(AQVList<QVEdgeRegion*>& regions) {
    for (int i = 0; i < regions.GetCount(); ++i) delete regions[i];
    regions.RemoveAll();
}

SweepSectionRecord::~SweepSectionRecord() {
    DeleteQVProfile(pathSegments);
    DeleteRegionList(regions);
    DeleteEdgeRegions(edgeRegions);
    for (int i = 0; i < regionEdgeLists.GetCount(); ++i) delete regionEdgeLists[i];
    regionEdgeLists.RemoveAll();
}
