// Steps that several presenters share.
#pragma once

#include "addon/YMQVModule.h"

namespace ymqv {

// The "Wire Body" nodes of the wall-chain records of a hole chain's member holes, drawn by the
// active part's kernel session object; nothing without one (or without member holes).
void AddWireBodyNodes(CMfgFeature* chain, HTREEITEM item, IKIVUEnt* chainGroup);

}  // namespace ymqv
