// The operations that the mapping flow calls in the mapper's later stages (blend classes and their
// refinements, profile sheets, the created-feature rejection tests). Each answers as when it finds
// nothing to change: the records and features keep what the earlier steps gave them.
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"

int CMfgMcPocketMapper::SlotChainRejectTest(CMfgFeature*, CMfgMcPocketInfo*, CMfgPtrList&, int& reject) {
    reject = 0;
    return 1;
}

int CMfgMcPocketMapper::EndFaceEdgeRejectTest(CMfgMcPocketInfo*, int& reject) {
    reject = 0;
    return 1;
}

int CMfgMcPocketMapper::ProjectedEndRejectTest(CMfgMcPocketInfo*, int& reject) {
    reject = 0;
    return 1;
}

int CMfgMcPocketMapper::ChainWallRejectTest(CMfgPtrList&, int& reject) {
    reject = 0;
    return 1;
}
