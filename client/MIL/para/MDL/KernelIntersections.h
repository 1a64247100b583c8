// Surface/surface, surface/curve and curve/curve intersections by the kernel, in the library's
// own value types.
#pragma once

#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVSurface.h"
#include "containers/AQVLinList.h"
#include "geometry/QVPosition.h"

// Stateless receiver of the kernel intersections.
class QVGeomUtil {
public:
    QVGeomUtil() = default;
    ~QVGeomUtil() = default;

    // 1 when the kernel call succeeded (also with no curve found); the new result curves, which
    // the caller owns, are appended to the list. 0 for a tag that is no live entity.
    int SurfaceSurfaceXn(const QVSurface& a, const QVSurface& b, QVTagList& curves) const;
    // 1 with count and a new[] array of the points where the curve (over its whole interval)
    // meets the surface; the caller frees it with delete[]. 0 with count 0 when none are found.
    int SurfaceCurveXn(const QVSurface& surface, const QVCurve& curve, int& count, QVPosition*& points) const;
    // 1 with count and a new[] array of the points where the two curves meet; 0 with count and
    // points untouched otherwise.
    int CurveCurveXn(const QVCurve& a, const QVCurve& b, int& count, QVPosition*& points) const;
};
