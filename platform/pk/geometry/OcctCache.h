// OCCT objects built lazily from the geometry records, with the map between the record's parameters
// and OCCT's. Only code inside the kernel layer includes this header.
#pragma once

#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>

namespace kivu::pk::geom {

// t_occt = scale * t + offset.
struct OcctParamMap {
  double scale = 1.0;
  double offset = 0.0;
  double ToOcct(double t) const { return scale * t + offset; }
  double FromOcct(double t) const { return (t - offset) / scale; }
};

struct OcctCurveCache {
  bool built = false;
  opencascade::handle<Geom_Curve> curve;      // space curves
  opencascade::handle<Geom2d_Curve> curve2d;  // the parameter-space B-curve of an SP-curve
  OcctParamMap map;
  bool exact = true;  // false when the OCCT curve approximates the record (SP, intersection curves)
};

struct OcctSurfaceCache {
  bool built = false;
  opencascade::handle<Geom_Surface> surface;
  OcctParamMap u, v;
  // `u` and `v` map the record's u and v; when swapped, the record's u is OCCT's V and its v OCCT's U
  // (surfaces of revolution).
  bool swapped = false;
  bool exact = true;
};

}  // namespace kivu::pk::geom

namespace kivu::pk::geom {

class Curve;
class Surface;
class BCurve;
class BSurface;

// The OCCT curve of a record (built on first use and kept in the record); null for curves kept as
// data. `map` gives OCCT's parameter for the record's.
const OcctCurveCache& OcctCurve(const Curve& c);
// The OCCT 2-D curve of a parameter-space B-curve (the b_curve of an SP-curve).
opencascade::handle<Geom2d_Curve> OcctCurve2d(const BCurve& c);
// The OCCT surface of a record; null for surfaces kept as data.
const OcctSurfaceCache& OcctSurface(const Surface& s);

// Makes an OCCT object the one of a record that was converted from it exactly and with the same
// parameters (a B-curve or B-surface read from a non-periodic OCCT B-spline), so that what OCCT works
// out on the object (p-curves) holds for the record too. Nothing happens when the record's object
// exists already or the record is of another kind.
void AdoptOcctCurve(const Curve& c, const opencascade::handle<Geom_Curve>& curve);
void AdoptOcctSurface(const Surface& s, const opencascade::handle<Geom_Surface>& surface);

// Direct conversions of B-splines (no caching).
opencascade::handle<Geom_Curve> ToOcctBSpline(const BCurve& c);
opencascade::handle<Geom_Surface> ToOcctBSpline(const BSurface& s);

}  // namespace kivu::pk::geom
