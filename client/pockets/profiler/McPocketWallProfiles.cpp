// The profile strategies built from wall and floor geometry and from section planes. Each stores a
// sheet only when the kernel made one, and answers 1 only then, so that the local profile goes on
// to its next strategy whenever a strategy made nothing.
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"

// The wall-floor curve chain of a single cylinder or cone is not built yet: nothing is found.
int McPocketProfiler::MakeSingleSurfaceWallProfile(QVMcPocketFeature* pocket, McPocketSheetModel* model) {
    (void)pocket;
    (void)model;
    return 0;
}

int McPocketProfiler::MakeCurvedWallProfile(QVMcPocketFeature* pocket, McPocketSheetModel* model) {
    (void)pocket;
    (void)model;
    return 0;
}

int McPocketProfiler::MakeUntaperedWallProfile(QVMcPocketFeature* pocket, McPocketSheetModel* model) {
    (void)pocket;
    (void)model;
    return 0;
}

int McPocketProfiler::MakeTwoWallProfile(QVMcPocketFeature* pocket, McPocketSheetModel* model) {
    (void)pocket;
    (void)model;
    return 0;
}
