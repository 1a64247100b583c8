// Measures of parameter-plane polylines (their length in the plane and on the surface, the point at
// a length, the space length of a parameter span) and their simplification to the points where
// they bend by more than a tolerance.
#pragma once

#include "MIL/para/MDL/QVSurface.h"
#include "modelutil/paramplane/LoopUVMaps.h"

double GetUVPolylineLength(const UVPolyline& polyline);
double GetUVPolylineSpaceLength(const QVSurface& surface, const UVPolyline& polyline);
// The space length of the co-edge's first polyline in the map; 0 when it has none.
double GetCoEdgeSpaceLength(const QVCoEdge& coedge, const LoopUVMap& map);
// The point at the parameter-plane length and the direction of the segment holding it; both keep
// the caller's values when the polyline is shorter.
void GetUVPolylinePointAtLength(const UVPolyline& polyline, const double& length, QVPosition& point,
                                QVUnitVector& direction);
double GetSpaceSpanAlongU(const QVSurface& surface, const QVParPosition& at, const QVInterval& span);
double GetSpaceSpanAlongV(const QVSurface& surface, const QVParPosition& at, const QVInterval& span);
int IsUVPolylineStraight(const UVPolyline& polyline, double tolerance);
UVPolyline ThinUVPolyline(const UVPolyline& polyline, double tolerance);
UVPolyline SimplifyUVPolyline(const UVPolyline& polyline, double tolerance);
CoEdgeUVMap SimplifyCoEdgeUVMap(const CoEdgeUVMap& map, const double& tolerance);
// An unchanged copy for the tolerance -1.
LoopUVMap SimplifyLoopUVMap(const LoopUVMap& map, const double& tolerance);
// -1 on a planar face; else a tenth of the parameter-plane length of the co-edge's first polyline,
// at least 10 x QV_RESABS.
double GetUVSimplificationTolerance(const QVCoEdge& coedge, const LoopUVMap& map);
