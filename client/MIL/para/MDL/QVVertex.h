// QV handle of a kernel vertex.
#pragma once

#include "MIL/para/MDL/MILVertex.h"

class QVVertex : public MILVertex {
public:
    MIL_HANDLE_BASICS(QVVertex, MILVertex)
    QVVertex(const MILVertex& other) : MILVertex(other.GetTag()) {}
};
