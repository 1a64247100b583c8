// Conversions between records: B-curve copies of curves, reversed curves, and the OCCT objects the
// kernel layer hands to OCCT algorithms.
#pragma once

#include <memory>

#include "pk/geometry/Curve.h"
#include "pk/geometry/Surface.h"

namespace kivu::pk::geom {

// A B-curve of the part of `c` over [t1, t2] (t1 < t2): exact for lines, circles, ellipses and
// B-curves (and trimmed curves of those), otherwise an approximation within `tol`. Null when the curve
// cannot be converted; `exact` says which it was.
BCurvePtr MakeBCurve(const Curve& c, double t1, double t2, double tol, bool& exact);

// The same point set run the other way (parameter t of the result is -t of the original for lines,
// circles, ellipses, B-curves and trimmed curves of them). Null when the kind cannot be reversed.
CurvePtr MakeReversed(const Curve& c);

// The point of a record's OCCT object (geometry/OcctCache.h) at the record's own parameters, through the
// parameter map of the cache; false when the record has no OCCT object. Lets code without OCCT headers
// check that the two agree.
bool EvalThroughOcct(const Curve& c, double t, Vec3& p);
bool EvalThroughOcct(const Surface& s, double u, double v, Vec3& p);

}  // namespace kivu::pk::geom
