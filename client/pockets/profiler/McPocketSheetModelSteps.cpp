// The sheet model completion and the final profiles of a cluster. These stages are not built yet:
// the completion finds nothing to complete (0), so that a cluster ends with its local profiles,
// its bottom sheet and its pocket and top sheets.
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"

int McPocketProfiler::CompleteSheetModel(McPocketClusterInfo* info) {
    (void)info;
    return 0;
}

void McPocketProfiler::FinishCluster(McPocketClusterInfo* info) { (void)info; }
