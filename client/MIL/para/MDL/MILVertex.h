// MIL handle of a kernel vertex.
#pragma once

#include "MIL/para/MDL/MDLVertex.h"

class MILVertex : public MDLVertex {
public:
    MIL_HANDLE_BASICS(MILVertex, MDLVertex)
};
