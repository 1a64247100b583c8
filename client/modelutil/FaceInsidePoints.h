// Points strictly inside a face and off its edges, as the face's point-on-face test with edge
// rejection accepts them.
#pragma once

#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILResult.h"
#include "MIL/para/MDL/MILSurface.h"
#include "geometry/QVPosition.h"

// First the averages (in surface parameters) of the middles of pairs of edges, then the border
// cells of square rings of a 10 x 10 grid over the face's parameter box, widening from its centre.
// Status 3 with the origin when no candidate lies inside.
MILResult<QVPosition> GetPointInsideFace(const MILFace& face);
// A point just inside the first corner where two edges meet; the origin when none is accepted.
QVPosition GetPointInsideFaceAtCorner(const MILFace& face);
// The surface point at the parameter average of the two edges' points one fiftieth of the shorter
// parameter range away from the corner.
QVPosition GetPointNearCorner(const MILEdge& leaving, const MILEdge& arriving, double leavingParam,
                              double arrivingParam, const MILSurface& surface);
