/*
 * Unwraps the value from each MILEdge answer and drops the status; the MILEdge:: qualifier is
 * needed because the bare name would find the QVEdge method itself.
 */
#include "MIL/para/MDL/QVEdge.h"

QVPosition QVEdge::GetMidPos() const { return MILEdge::GetMidPos().GetValue(); }

QVPosition QVEdge::GetEndPos() const { return MILEdge::GetEndPos().GetValue(); }

int QVEdge::GetCircleParams(QVPosition& centre, QVVector& axis, double& radius) const {
    return MILEdge::GetCircleParams(centre, axis, radius).GetValue();
}

int QVEdge::IsOnEdge(const QVPosition& position) const { return MILEdge::IsOnEdge(position).GetValue(); }

int QVEdge::GetLineParams(QVPosition& point, QVVector& direction) const {
    return MILEdge::GetLineParams(point, direction).GetValue();
}
