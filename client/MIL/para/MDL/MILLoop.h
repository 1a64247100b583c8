// MIL handle of a kernel loop: the MDL queries, and neighbours by value.
#pragma once

#include "MIL/para/MDL/MDLLoop.h"

class MILCoEdge;
class MILFace;

class MILLoop : public MDLLoop {
public:
    MIL_HANDLE_BASICS(MILLoop, MDLLoop)

    MILFace GetFace() const;
    MILCoEdge GetFirstCoEdge() const;
    // The next loop of the face; the null loop after the last or on failure.
    MILLoop GetNext() const;
};
