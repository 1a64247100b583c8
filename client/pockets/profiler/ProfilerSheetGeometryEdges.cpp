// Edge correspondence along an axis between a sheet's boundary and a pocket's profile sheet.
#include <cmath>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/profiler/ProfilerSheetGeometry.h"

namespace {

int ClosestPointOn(const QVEdge& edge, const QVPosition& p, QVPosition& closest) {
    double t = 0.0;
    return edge.GetClosestPointOn(p, closest, t).IsOk() ? 1 : 0;
}

int IsStraight(const QVEdge& edge) {
    QVPosition point;
    QVVector direction;
    return edge.GetLineParams(point, direction);
}

} // namespace

double AxisAlignment(const QVEdge& p, const QVPosition& point, const QVUnitVector& axis) {
    if (p.IsNull())
        return -1.0;
    QVPosition c;
    if (!ClosestPointOn(p, point, c))
        return -1.0;
    const QVVector offset = point - c;
    const double length = offset.len();
    if (length <= 0.0)
        return -1.0;
    return std::fabs((offset / length) % axis);
}

int IsAlignedAlongAxis(const QVEdge& p, const QVEdge& q, const QVUnitVector& axis, double r) {
    if (p.IsNull() || q.IsNull())
        return 0;
    const double x = AxisAlignment(p, q.GetMidPos(), axis);
    return 1.0 - r < x && x < 1.0 + r ? 1 : 0;
}

int MatchEdgeAlongAxis(const QVEdge& p, const QVEdge& q, const QVUnitVector& axis, double r, QVEdge& substitute) {
    substitute = QVEdge();
    if (p.IsNull() || q.IsNull())
        return 0;
    QVPosition c;
    if (!ClosestPointOn(p, q.GetMidPos(), c) || !IsAlignedAlongAxis(p, q, axis, r))
        return 0;
    const MILResult<QVPosition> start = p.GetStartPos();
    const QVPosition end = p.GetEndPos();
    if (q.GetLength() < QV_RESABS && ((start.IsOk() && c == start.Value()) || c == end)) {
        const QVCoEdge k(p.GetFirstCoEdge().GetTag());
        const QVEdge next(k.GetNext().GetEdge());
        const QVEdge previous(QVCoEdge(k.MILCoEdge::GetPrevious().GetTag()).GetEdge());
        if (IsAlignedAlongAxis(next, q, axis, r) && IsStraight(next) && !IsStraight(p))
            substitute = next;
        else if (IsAlignedAlongAxis(previous, q, axis, r) && IsStraight(previous) && !IsStraight(p))
            substitute = previous;
    }
    return 1;
}
