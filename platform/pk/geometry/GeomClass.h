// The interface class (PK_CLASS_*) of a curve or surface record.
#pragma once

#include "pk/api/pk_types.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Surface.h"

namespace kivu::pk::geom {

// Maps the kind tag of a curve or surface record to the interface's class code, through one switch
// for curves and one for surfaces. The overloads taking a record read its kind and pass it on, so
// each mapping is written once.
inline PK_CLASS_t CurveClass(CurveKind k) {
  switch (k) {
    case CurveKind::Line: return PK_CLASS_line;
    case CurveKind::Circle: return PK_CLASS_circle;
    case CurveKind::Ellipse: return PK_CLASS_ellipse;
    case CurveKind::BCurve: return PK_CLASS_bcurve;
    case CurveKind::SPCurve: return PK_CLASS_spcurve;
    case CurveKind::Trimmed: return PK_CLASS_trcurve;
    case CurveKind::Intersection: return PK_CLASS_icurve;
    case CurveKind::PE: return PK_CLASS_fcurve;
    case CurveKind::Polyline: return PK_CLASS_polyline;
  }
  // The switch has no default, so a compiler that warns about unhandled enumerators can point out
  // a newly added kind; until it has a case, it comes out as the general curve class.
  return PK_CLASS_curve;
}

inline PK_CLASS_t SurfaceClass(SurfaceKind k) {
  switch (k) {
    case SurfaceKind::Plane: return PK_CLASS_plane;
    case SurfaceKind::Cylinder: return PK_CLASS_cyl;
    case SurfaceKind::Cone: return PK_CLASS_cone;
    case SurfaceKind::Sphere: return PK_CLASS_sphere;
    case SurfaceKind::Torus: return PK_CLASS_torus;
    case SurfaceKind::BSurface: return PK_CLASS_bsurf;
    case SurfaceKind::Offset: return PK_CLASS_offset;
    case SurfaceKind::Swept: return PK_CLASS_swept;
    case SurfaceKind::Spun: return PK_CLASS_spun;
    // Both blend kinds share one class, so the kind cannot be recovered from the class.
    case SurfaceKind::BlendedEdge:
    case SurfaceKind::BlendBound: return PK_CLASS_blendsf;
    case SurfaceKind::PE: return PK_CLASS_fsurf;
    case SurfaceKind::Mesh: return PK_CLASS_mesh;
  }
  return PK_CLASS_surf;
}

inline PK_CLASS_t CurveClass(const Curve& c) { return CurveClass(c.Kind()); }
inline PK_CLASS_t SurfaceClass(const Surface& s) { return SurfaceClass(s.Kind()); }

}  // namespace kivu::pk::geom
