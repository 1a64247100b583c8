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

int MayAlignAlongAxis(const QVBox& box, const QVPosition& point, const QVUnitVector& axis, double window) {
    if (box.empty() || !(window > 0.0))
        return 1;
    const QVPosition lo = box.low();
    const QVPosition hi = box.high();
    const QVPosition centre = interpolate(0.5, lo, hi);
    const double half = 0.5 * (hi - lo).len();
    const double radius = half + 0.01 * half + 1e-5;
    const QVVector way = point - centre;
    const QVVector across = way - (way % axis) * axis;
    // Within the ball the way from any of its points to `point` has at least `near` across the axis
    // and at most `far` in all; its sine is at least near / far. A sine of sqrt(2 window) or more
    // leaves the cosine at or below sqrt(1 - 2 window) <= 1 - window.
    const double near = across.len() - radius;
    if (!(near > 0.0))
        return 1;
    const double far = way.len() + radius;
    return near > 1.01 * std::sqrt(2.0 * window) * far ? 0 : 1;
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
    // The length of q is measured only where the closest point is an end of p.
    if (((start.IsOk() && c == start.Value()) || c == end) && q.GetLength() < QV_RESABS) {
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
