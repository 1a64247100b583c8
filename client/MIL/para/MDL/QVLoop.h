// QV handle of a kernel loop.
#pragma once

#include "MIL/para/MDL/MILLoop.h"

class QVLoop : public MILLoop {
public:
    MIL_HANDLE_BASICS(QVLoop, MILLoop)
    QVLoop(const MILLoop& other) : MILLoop(other.GetTag()) {}
};
