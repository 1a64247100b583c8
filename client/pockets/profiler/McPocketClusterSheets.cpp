// The cluster's sheets on its bottom sheet, the sheet model completion and the final profiles.
// These stages are not built yet: they find nothing, so that a cluster ends with its local
// profiles and its bottom sheet.
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"

int McPocketProfiler::BuildClusterSheets(McPocketClusterInfo* info) {
    (void)info;
    return 0;
}

int McPocketProfiler::CompleteSheetModel(McPocketClusterInfo* info) {
    (void)info;
    return 0;
}

void McPocketProfiler::FinishCluster(McPocketClusterInfo* info) { (void)info; }
