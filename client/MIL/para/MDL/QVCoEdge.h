// QV handle of a kernel co-edge: the MIL answers without their status.
#pragma once

#include "MIL/para/MDL/MILCoEdge.h"

class QVCoEdge : public MILCoEdge {
public:
    MIL_HANDLE_BASICS(QVCoEdge, MILCoEdge)
    QVCoEdge(const MILCoEdge& other) : MILCoEdge(other.GetTag()) {}

    // The next co-edge of the loop (the previous one while global mode switch 3 reads 0).
    QVCoEdge GetNext() const;
    // The position and unit tangent at the middle of the co-edge; origin and zero on failure.
    QVPosition GetMidPos() const;
    QVUnitVector GetMidTangent() const;
};

// The previous co-edge of the loop (the next one while global mode switch 3 reads 0).
QVCoEdge CoEdgePrevious(const QVCoEdge& coedge);
