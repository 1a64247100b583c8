// Small conversions and constants shared by the two directions of the bridge. Internal to the kernel layer.
#pragma once

#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <gp_Ax3.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include "pk/geometry/Vec3.h"

namespace kivu::pk::bridge {

// Tolerances of OCCT sub-shapes up to this value are the store's "accurate" (no tolerance recorded).
inline constexpr double kAccurateTolerance = 1e-6;
// The tolerance given to OCCT sub-shapes made for accurate store entities.
inline constexpr double kOcctTolerance = 1e-7;

inline gp_Pnt Pnt(const geom::Vec3& v) { return gp_Pnt(v.x, v.y, v.z); }
inline gp_Vec Vec(const geom::Vec3& v) { return gp_Vec(v.x, v.y, v.z); }
inline gp_Dir Dir(const geom::Vec3& v) { return gp_Dir(v.x, v.y, v.z); }
inline geom::Vec3 V3(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }
inline geom::Vec3 V3(const gp_Vec& p) { return {p.X(), p.Y(), p.Z()}; }
inline geom::Vec3 V3(const gp_Dir& p) { return {p.X(), p.Y(), p.Z()}; }

// Computes what B-splines and Bezier curves and surfaces keep of themselves on first demand (the
// bound of their derivatives behind Resolution), through trimmed and offset curves to their bases:
// the one thing reading them writes. Once computed, geometry that several threads share is only read.
void ComputeKept(const opencascade::handle<Geom_Curve>& c);
void ComputeKept(const opencascade::handle<Geom2d_Curve>& c);
void ComputeKept(const opencascade::handle<Geom_Surface>& s);

// The parameters of points on a plane, cylinder, cone, sphere or torus as OCCT's
// ShapeAnalysis_Surface::ValueOfUV gives them (and NextValueOfUV, which on these surfaces is the same
// question): the surface's closed-form inverse, each periodic parameter moved into the period round
// the middle of the surface's range. The same operations without that class's set-up and the error
// handler it opens at every call. Not `valid` for surfaces of other kinds, which are left to it.
class ElementaryUV {
 public:
  ElementaryUV() = default;
  explicit ElementaryUV(const opencascade::handle<Geom_Surface>& s);
  bool valid() const { return kind_ != Kind::None; }
  gp_Pnt2d operator()(const gp_Pnt& p) const;

 private:
  enum class Kind { None, Plane, Cylinder, Cone, Sphere, Torus };
  Kind kind_ = Kind::None;
  gp_Ax3 position_;
  gp_Trsf to_local_;  // planes and cylinders: into the frame of `position_`, made once
  double a_ = 0.0, b_ = 0.0;         // radius and semi-angle (cone), major and minor radii (torus)
  double u_mid_ = 0.0, v_mid_ = 0.0;  // the middle of the surface's parameter range
};

}  // namespace kivu::pk::bridge
