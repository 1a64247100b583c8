// Tests on lists of recognition faces that the choice of a feature volume's base face asks: whether
// a set of floor faces is planar with one normal line and the walls stand along it as pocket walls
// do, and whether a set of walls has one common taper along a direction. Lists hold AQV_FACE
// pointers; null entries are passed over. The lists are only read.
#pragma once

#include "containers/AQVLinList.h"
#include "geometry/QVVector.h"

// 1 when every floor face is present, planar and listed once, the planar normals of the floor
// faces with a face tag all lie on one line (the same or the opposite direction), and the pocket
// wall check passes for the walls along the normal of the first such floor face (every curved
// wall's axis along it; planar walls are not examined); 0 otherwise, also for an empty list.
int CheckWallsAlongFloorNormal(AQV_Lin_List& floors, AQV_Lin_List& walls);

// 1 with the angle in *angle when the walls (each once) have one taper along the direction, every
// wall measured at the same angle (pi/2 less the angle between the direction and the wall's
// outward normal); 0 otherwise, *angle left as it was.
int GetCommonWallTaper(AQV_Lin_List& walls, const QVVector& direction, double* angle);
