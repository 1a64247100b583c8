// MIL handle of a kernel face: the MDL queries, neighbours by value and the face normal at a point.
#pragma once

#include "MIL/para/MDL/MDLFace.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/MILSurface.h"

class MILBody;

class MILFace : public MDLFace {
public:
    MIL_HANDLE_BASICS(MILFace, MDLFace)

    // By value; the null handle when the query failed.
    MILSurface GetSurface() const;
    MILFace GetNext() const;
    MILBody GetBody() const;
    MILLoop GetFirstLoop() const;
    // The face's outward unit normal at a position (of the nearest point of the face when the
    // position is off its surface).
    MILResult<QVUnitVector> GetNormalAtPoint(const QVPosition& position) const;
};
