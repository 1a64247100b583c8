// Geometry records made from OCCT curves and surfaces, in the part-file format's parameterisation.
//
// Every OCCT object is converted to the record the format has for it: planes, cylinders, cones,
// spheres and tori to their analytic records (with the format's frame: Y = axis x X, and for cones the
// axis pointing away from the half in use), B-splines to B-curves and B-surfaces with distinct knots and
// multiplicities, offset surfaces, surfaces of linear extrusion and of revolution to offset, swept and
// spun records over records of their basis. Other OCCT curves (Bezier, conics without a record,
// offset curves) become B-curves. `map` gives OCCT's parameters for the record's where they differ, in
// the same convention as the geometry records' own OCCT objects (geometry/OcctCache.h).
// Internal to the kernel layer: includes OCCT headers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>

#include "pk/api/pk_types.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/OcctCache.h"
#include "pk/geometry/Surface.h"

namespace kivu::pk::bridge {

// (u, v) of an OCCT surface for a record's (u, v), and back.
struct SurfaceParamMap {
  geom::OcctParamMap u, v;
  bool swapped = false;  // OCCT's (u, v) are the record's (v, u)
  void ToOcct(double ru, double rv, double& ou, double& ov) const;
  void FromOcct(double ou, double ov, double& ru, double& rv) const;
  // +1 when the record's natural normal (dR/du x dR/dv) points along OCCT's, -1 when against.
  int NormalSign() const;
};

// A converted curve or surface with the records it is defined from (basis of an offset surface,
// section of a swept surface, profile of a spun surface), which the store keeps as entities too.
struct RecordGeom {
  PK_CLASS_t cls = PK_CLASS_null;
  std::shared_ptr<const geom::Curve> curve;
  std::shared_ptr<const geom::Surface> surface;
  std::vector<RecordGeom> depends_on;
  SurfaceParamMap map;           // surfaces: OCCT's parameters for the record's
  geom::OcctParamMap curve_map;  // curves: OCCT's parameter for the record's
};

// The record of an OCCT curve (located curves must be transformed by the caller). False, with a reason
// in *why, when the curve cannot be represented.
bool CurveFromOcct(const opencascade::handle<Geom_Curve>& c, RecordGeom& out, std::string* why = nullptr);
// As above for the part [t1, t2] in use, which curves without a record (parabolas, offset curves...)
// are converted over.
bool CurveFromOcct(const opencascade::handle<Geom_Curve>& c, double t1, double t2, RecordGeom& out,
                   std::string* why = nullptr);
// The record of an OCCT surface (trimmed surfaces are unwrapped to their basis).
bool SurfaceFromOcct(const opencascade::handle<Geom_Surface>& s, RecordGeom& out, std::string* why = nullptr);

}  // namespace kivu::pk::bridge
