// Planar sheets in a half-plane bounded by an axis, for face sets arranged about that axis.
#pragma once

#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// A rectangular sheet in the half-plane bounded by the axis that passes through a point chosen on
// the faces (on a partial revolution, in the middle of the faces' angular range). It reaches twice
// the box diagonal D of the faces along the axis to both sides of the chosen point's foot and 2D
// out from the axis. The sheet made of the faces united sizes the rectangle. true when the section
// sheet was made: the caller then owns both bodies. false for an empty set and when the chosen point
// lies on the axis: every body made is deleted and both outputs read 0.
bool MakeAxialHalfPlaneSheet(const AQVList<int>& faces, const QVVector& axisDirection,
                             const QVPosition& axisPoint, int& sectionSheet, int& unitedSheet);

// A planar sheet bounded by the closed polygon through the n points in order. 1 when a body was
// made; the tag (0 on failure, also for fewer than two points or a normal shorter than QV_RESABS)
// is written in either case.
int MakePolygonSheet(int n, const QVPosition* points, const QVUnitVector& normal, int& body);
