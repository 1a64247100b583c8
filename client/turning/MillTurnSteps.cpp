// The residual recognition of a turned region's unexplained faces, a step of the mill-turn run.
#include "featuremodel/TurnRegions.h"
#include "turning/CMfgMillTurnProcess.h"
#include "turning/TurnRegionResidualContext.h"

int CMfgMillTurnProcess::RecognizeRegionResidue(TurnRegionResidualContext&, int, CMfgPtrList&, TqvRegionInfo* record,
                                                CMfgPtrList&) {
    if (!record) return 0;
    // The peeling of face sets into sweep bosses is not built: nothing is recognized.
    return 1;
}
