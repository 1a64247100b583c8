// MIL handle of a kernel body: the MDL queries, and the body's copy by value.
#pragma once

#include "MIL/para/MDL/MDLBody.h"

class MILBody : public MDLBody {
public:
    MIL_HANDLE_BASICS(MILBody, MDLBody)

    // A kernel copy of the body (the caller owns it); the null body on failure.
    MILBody Copy() const;
};
