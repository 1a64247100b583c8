// The angle through which a set of faces turns about an axis, and the arc that carries it.
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// For every face the arc of its outer loop that sweeps farthest about the axis, extended through
// the neighbouring arcs that border the same face (a face whose region of same-surface faces is a
// full band counts a full turn); faces of one surface side by side about the axis add their
// angles, and the greatest total wins. Writes that face's arc and the total and returns 1. A lone
// toroidal face is measured on the one-loop pieces into which it cuts the plane through the axis
// point normal to the axis; the arc is not written then, since it lies on a work body that is
// deleted before the call returns. Returns 0 when some face gives no arc (the angle then reads
// 2*pi, the arc is untouched), for an empty set, and for a lone face whose type cannot be read or
// whose plane pieces cannot be made (both outputs untouched).
int GetFaceSetRevolutionAngle(AQVList<int> faces, const QVVector& axisDirection, const QVPosition& axisPoint,
                              QVCoEdge& coedge, double& angle);
