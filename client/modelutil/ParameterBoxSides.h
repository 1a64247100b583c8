// Sides of a surface's parameter box that collapse to a single point of the model (a cone's apex,
// a sphere's poles).
//
// Side code: 0 the side u = u min only, 1 u = u max only, 2 both u sides, 3 v = v min only,
// 4 v = v max only, 5 both v sides, 6 none or not examined.
#pragma once

#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVParBox.h"
#include "geometry/QVParPosition.h"

// 1 when the handle holds no kernel curve.
int IsCurveHandleNull(const QVCurve& curve);
// The periodic flags of the face's surface and its side code; a plane and a cylinder give code 6.
void ClassifySurfaceDegenerateSides(const QVFace& face, int& periodicU, int& periodicV, int& sideCode);
// 1 when the surface point at p lies on a collapsed side that the code names (that side's code
// into *side when given).
int FindDegenerateSideOfPoint(const QVSurface& surface, const int& sideCode, const QVParPosition& p, int* side);
// Where the line through p1 and p2 crosses the named side of the box; x for codes 2, 5 and 6 and
// for a line parallel to the side.
QVParPosition MoveUVPointOntoSide(const QVParPosition& x, const QVParPosition& p1, const QVParPosition& p2,
                                  const int& sideCode, const QVParBox& box);
