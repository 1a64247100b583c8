// Refinements of the features a mill-turn region produced.
#pragma once

#include "containers/CMfgPtrList.h"

// Groups the turned features of the list into turn blocks per location: one block for each
// non-empty location list in the order 1 (with 5 and 6), 2, 7, 8, 3, 4, then the left and right
// face features (types 30, 31), then the features that are not turned. A turned feature whose
// location lies outside 1 to 8 is left out of the list and deleted.
void GroupTurnFeaturesInBlocks(CMfgPtrList& features);
