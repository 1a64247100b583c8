// QV handle of a kernel edge: the MIL answers without their status.
#pragma once

#include "MIL/para/MDL/MILEdge.h"

class QVEdge : public MILEdge {
public:
    MIL_HANDLE_BASICS(QVEdge, MILEdge)
    QVEdge(const MILEdge& other) : MILEdge(other.GetTag()) {}

    // The edge's length; 0 on failure.
    double GetLength() const;
    // The position at the middle of the edge's first co-edge; the origin on failure.
    QVPosition GetMidPos() const;
    // The end position in the edge's direction; the origin on failure.
    QVPosition GetEndPos() const;
    // 1 for a circular edge (centre, axis and radius written), else 0.
    int GetCircleParams(QVPosition& centre, QVVector& axis, double& radius) const;
    // 1 when the position lies on the edge.
    int IsOnEdge(const QVPosition& position) const;
    // 1 for a straight edge (point and direction written), else 0.
    int GetLineParams(QVPosition& point, QVVector& direction) const;
};
