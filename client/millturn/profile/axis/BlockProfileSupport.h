// Tolerances and small tests shared by the parts of the axis profile builder.
#pragma once

#include <cmath>

#include "geometry/QVPosition.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"

namespace blockprofile {

// End-point coincidence, on-curve tests and radius equality; no tolerance reset changes it.
inline constexpr double kFine = 1e-8;
// The margin that a sampled face radius carries above the largest sample (QVModelOps's radial extent).
inline constexpr double kSampledRadiusMargin = 1e-4;
// The radius of a bore slab that nothing bounds.
inline constexpr double kNoBore = 1e10;

// 1 when the direction is +Z or -Z, each component within QV_RESABS.
inline int IsAlongZ(const QVVector& v) {
    return std::fabs(v.x()) < QV_RESABS && std::fabs(v.y()) < QV_RESABS &&
                   std::fabs(std::fabs(v.z()) - 1.0) < QV_RESABS
               ? 1
               : 0;
}

// 1 when the point lies on the Z axis (x and y within QV_RESABS of 0).
inline int IsOnZ(const QVPosition& p) {
    return std::fabs(p.x()) < QV_RESABS && std::fabs(p.y()) < QV_RESABS ? 1 : 0;
}

} // namespace blockprofile
