// The generic kernel entity handle: any entity as an attribute owner.
#pragma once

#include "MIL/para/MDL/MDLHandle.h"

class MDLEntity : public MDLKindHandle<MDLEntity> {
public:
    MDL_HANDLE_BASICS(MDLEntity)
};
