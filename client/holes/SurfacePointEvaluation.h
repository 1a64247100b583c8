// Surface points with their partial derivatives, curvature queries on them, and the deletion of
// kernel surfaces named by a tag list.
#pragma once

#include <utility>

#include "MIL/para/MDL/QVSurface.h"
#include "containers/AQVLinList.h"
#include "modelutil/QVSurfacePoint.h"

// Fills the record with the position, normal and derivatives of order 1 (Su, Sv) or 2 (also Suu,
// Svv, Suv) of the surface at (u, v); the derivatives not asked for are zero. Orders other than 1
// and 2 leave the record as it was. A failed evaluation leaves zeros where nothing was written.
void EvaluateSurfacePoint(const QVSurface& surface, int order, const QVParPosition& uv, QVSurfacePoint& point);

// Deletes every surface of the list from the kernel (failures not reported), then empties it.
void DeleteSurfacesAndClear(QVTagList& surfaces);

// Curvature queries on a record evaluated with order 2. With a lower order GetIsoCurvatures
// answers (0, 0), GetPrincipalCurvatures leaves its output untouched and the last two answer 0.
// The signed curvatures of the u and of the v parameter line (positive where the line bends
// against Su x Sv), in that order.
std::pair<double, double> GetIsoCurvatures(const QVSurfacePoint& point);
// The principal curvatures k1 <= k2 with their directions; positive where the surface bends
// away from its normal (a sphere with outward normal has 1/R).
void GetPrincipalCurvatures(const QVSurfacePoint& point, QVPrincipalCurvature& out);
double GetGaussianCurvature(const QVSurfacePoint& point);
double GetMeanCurvature(const QVSurfacePoint& point);
