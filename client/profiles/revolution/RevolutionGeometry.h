// Geometry of faces arranged around an axis: the analytic surface type of a face, free-form,
// extruded and revolved surfaces resolved through the simplified-geometry cache, and the angle an
// arc sweeps about an axis.
#pragma once

#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// Surface type of the face: 0 plane, 1 cylinder or cone, 2 sphere, 3 torus, 4 other, 5 extrusion,
// 6 surface of revolution; 7 when the query fails. Types 4 to 6 are asked again of the
// simplified-geometry cache, whose answer (and success) then stands.
int GetResolvedSurfaceType(int face);

// The angle in [0, 2*pi] that the arc from start to end through middle sweeps about the axis. The
// three points are first projected onto the plane through the axis point normal to the axis; the
// middle argument receives its projection. 0 when an end of the arc lies on the axis.
double GetArcSweepAngle(const QVPosition& start, const QVPosition& end, QVPosition& middle,
                        const QVPosition& axisPoint, const QVVector& axisDirection);

// Appends the co-edges at the two ends, along the axis, of the region of faces that share the
// face's surface, and moves the axis point to the end of that region farthest from it. Each
// boundary co-edge stands at the mean of the feet of its start, middle and end on the axis; the
// two co-edges farthest apart give the ends, and every co-edge at either end is taken (unique).
// A spherical face with a null axis direction gives every boundary co-edge first. A planar face
// gives every boundary co-edge of its coplanar faces, loop by loop, appended plainly, and leaves
// the axis point alone. false with the outputs untouched when the face has no outer loop or more
// than two, or (not planar) when its region has no boundary co-edge.
bool GetFaceEndCoEdges(const QVFace& face, AqvLinkList<int>& coedges, QVPosition& axisPoint,
                       const QVVector& axisDirection);
