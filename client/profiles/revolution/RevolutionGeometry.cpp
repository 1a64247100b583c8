#include "profiles/revolution/RevolutionGeometry.h"

#include <algorithm>

#include "MIL/para/MDL/MILFace.h"
#include "geometry/QVTolerance.h"

namespace {

constexpr double kRevTwoPi = 6.28318530717958;

// The unit vector from the point's foot on the axis to the point; null for a point on the axis.
QVUnitVector RevRadialOf(const QVPosition& point, const QVPosition& axisPoint, const QVVector& axisDirection) {
    return normalise(point - point.project(axisPoint, axisDirection));
}

}  // namespace

int GetResolvedSurfaceType(int face) {
    const MILFace handle(face);
    int type = 7;
    int fromCache = 0;
    MILResult<int> result = handle.GetSurfaceType(type, fromCache);
    if (result.IsOk() && (type == 4 || type == 5 || type == 6)) {
        result = handle.GetSimplifiedSurfaceType(type, fromCache);
    }
    return result.IsOk() ? type : 7;
}

double GetArcSweepAngle(const QVPosition& start, const QVPosition& end, QVPosition& middle,
                        const QVPosition& axisPoint, const QVVector& axisDirection) {
    const QVUnitVector normal = normalise(axisDirection);
    const QVPosition s = start.project_on_plane(axisPoint, normal);
    const QVPosition e = end.project_on_plane(axisPoint, normal);
    middle = middle.project_on_plane(axisPoint, normal);

    const QVUnitVector u = RevRadialOf(s, axisPoint, axisDirection);
    const QVUnitVector v = RevRadialOf(e, axisPoint, axisDirection);
    if (u.len() < QV_RESABS || v.len() < QV_RESABS) return 0.0;

    double theta = 0.0;
    u.angle(v, theta);
    const QVUnitVector w = RevRadialOf(middle, axisPoint, axisDirection);
    const double c = std::clamp(w % u, -1.0, 1.0);
    // A middle on the side of the start lies on the shorter of the two arcs between the ends.
    if (c > QV_RESABS) return theta;
    return kRevTwoPi - theta;
}
