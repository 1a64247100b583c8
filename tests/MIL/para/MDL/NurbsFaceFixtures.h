// Faces on B-surfaces as real exports carry them: OCCT faces on planes, cylinders, cones, spheres,
// tori, a spun profile and an extruded profile, converted to NURBS (BRepBuilderAPI_NurbsConvert)
// and brought into the store through the bridge as one-face sheets.
//
// Every surface is placed in one tilted frame (`NurbsFrame`): origin (1, -2, 0.5), axis
// normalise(0.3, -0.2, 1). Each function returns the tag of the sheet's face (0 on failure, with a
// test failure recorded).
#pragma once

#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

namespace miltest {

struct NurbsFrame {
    QVPosition origin;
    QVUnitVector axis;   // the frame's Z
    QVUnitVector xAxis;  // the frame's X, across the axis
};
NurbsFrame GetNurbsFrame();

int MakeNurbsPlaneFace();                              // the frame's XY plane, a 4 x 3 patch
int MakeFramePlaneFace();                              // the same patch on an analytic plane
int MakeNurbsCylinderFace(double radius);              // about the axis, 2 radians, height 3
int MakeNurbsConeFace(double radius, double angle);    // radius at the origin, half-angle, 2.5 rad, 3 up
int MakeNurbsSpherePatch(double radius);               // centred at the origin, away from the poles
// The sphere over longitudes 0 .. u1 and latitudes v0 .. v1 (the poles at -pi/2 and pi/2).
int MakeNurbsSphereFace(double radius, double u1, double v0, double v1);
// A whole turn about the axis from angle `start` (the seam there), height 3.
int MakeNurbsCylinderTurn(double radius, double start = 0.0);
int MakeNurbsTorusFace(double major, double minor);    // centred at the origin about the axis
// A cubic profile in the frame's XZ plane (distance from the axis 2 .. 3.5, height 0 .. 3, no
// circle and no line) spun 2 radians about the axis.
int MakeNurbsSpunFace();
// An arc of the ellipse with semi-axes 3 (along X) and 1.5 in the frame's XY plane, extruded 4
// along the axis.
int MakeNurbsExtrudedFace();
// A plate's floor in the frame's XY plane: the rectangle [0, 2 * columns] x [0, 2 * rows] with a
// round hole of radius 0.5 about each point (2i + 1, 2j + 1), on an analytic plane or converted to
// NURBS.
int MakePerforatedPlateFace(int columns, int rows, bool nurbs);
// A planar triangle sheet (0, 0, 0), (2, 0, 0), (2, 1, 0) whose first side is the curve a fillet's
// quarter circle traces edge on: the rational quadratic with poles (0, 0, 0), (2, 0, 0), (2, 0, 0),
// which stops at (2, 0, 0) with no speed. Returns the sheet body's tag.
int MakeTracedSideSheet();

}  // namespace miltest
