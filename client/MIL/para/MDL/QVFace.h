// QV handle of a kernel face: the MIL answers without their status.
#pragma once

#include "MIL/para/MDL/MILFace.h"

class QVFace : public MILFace {
public:
    MIL_HANDLE_BASICS(QVFace, MILFace)
    QVFace(const MILFace& other) : MILFace(other.GetTag()) {}

    // The outward unit normal at a position; the zero vector on failure.
    QVUnitVector GetNormalAtPos(const QVPosition& position) const;
    // The outward normal of a planar face; the zero vector when the face is not planar or a query
    // fails.
    QVUnitVector GetPlaneNormal() const;
    // The face's box; the empty box on failure.
    QVBox GetBox() const;
    // The number of inner loops (holes) of the face; 0 on failure.
    int GetNumInnerLoops() const;
    // The next face of the body; the null face after the last or on failure.
    QVFace GetNext() const;
};
