// Small conversions and constants shared by the two directions of the bridge. Internal to the kernel layer.
#pragma once

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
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

}  // namespace kivu::pk::bridge
