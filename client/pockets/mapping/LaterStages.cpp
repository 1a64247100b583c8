// The operations that the mapping flow calls in the mapper's later stages (blend classes and their
// refinements, profile sheets). Each answers as when it finds
// nothing to change: the records and features keep what the earlier steps gave them.
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"

void CMfgMcPocketMapper::AddVirtualSideTopBlends(CMfgMcPocketInfo*) {}
