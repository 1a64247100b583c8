// MIL handle of any kernel entity, the owner of attributes.
#pragma once

#include "MIL/para/MDL/MDLEntity.h"

class MILEntity : public MDLEntity {
public:
    MIL_HANDLE_BASICS(MILEntity, MDLEntity)
};
