// The through-slot merge pass: parallel through slots that touch become one merged slot.
#include "pockets/mapping/CMfgMcPocketMapper.h"

void CMfgMcPocketMapper::MergeParallelThroughSlots(CMfgPtrList& features, CMfgPtrList& merged) {
    // A merged slot is built from the grouping of touching parallel slots and from the merged-slot
    // sheet of the profile stage; until those stand, no group is merged and the slots stay as they
    // are.
    (void)features;
    (void)merged;
}
