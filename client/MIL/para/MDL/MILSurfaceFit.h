// Analytic surface fitting: whether a face's surface is a plane, a cone, a cylinder, a torus or a
// sphere within the current fitting tolerance (CSimGeomCache.h), by sampling the surface and
// testing the samples.
//
// Every test takes the face's surface and samples it over a parameter box chosen by useFaceBox:
// 0 the surface's own parameter box, otherwise the face's parameter bounds (GetFaceUVRange). The
// standard grid is 10 x 10 points at start + k (end - start) / 9, k = 0..9 (v outer, u inner); the
// interior grid the same with k = 1..8. Fitted radii above 1000 are not accepted. The convexity
// flag is 1 when the surface normal at the samples points away from the axis or centre.
//
// Every test answers 1 when the face fits and 0 otherwise; on 0 the outputs hold whatever the
// test had computed and must not be used. Callers set the tolerance and mode first; the tests
// change nothing.
#pragma once

#include "MIL/para/MDL/CSimGeom.h"
#include "MIL/para/MDL/MILFace.h"
#include "geometry/QVParBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// Result codes of FitSimplifiedSurface: the simplified-surface kind codes.
enum SimGeomFitCode : int {
    SIMGEOM_FIT_NONE = 0,
    SIMGEOM_FIT_PLANE = 1,
    SIMGEOM_FIT_CYLINDER = 2,
    SIMGEOM_FIT_CONE = 3,
    SIMGEOM_FIT_TORUS = 4,
    SIMGEOM_FIT_SPHERE = 5
};

// Tries the plane, the cone, the cylinder, the torus and the sphere, in this order, and returns
// the code of the first that fits (0 when none does). *surface is set to null first; with
// makeObject 1 a fitting test hands out a new record of its kind (the caller deletes it).
int FitSimplifiedSurface(const MILFace& face, int makeObject, CSimGeomSurface** surface, int useFaceBox);

// The plane of the surface's position and normal at the centre of the box.
int FitPlaneToFace(const MILFace& face, QVPosition& position, QVUnitVector& normal, int useFaceBox);
// radiusVector runs from axisPoint to the surface.
int FitCylinderToFace(const MILFace& face, QVPosition& axisPoint, QVVector& radiusVector, QVUnitVector& axis,
                      int& convexFlag, int useFaceBox);
int FitSphereToFace(const MILFace& face, QVPosition& centre, double& radius, int& convexFlag, int useFaceBox);
// axisPoint lies on the axis level with the first sample, radiusVector runs from it to that sample,
// the axis points from the apex towards the sampled region; sine and cosine of the half-angle are
// not negative.
int FitConeToFace(const MILFace& face, QVPosition& axisPoint, QVVector& radiusVector, QVUnitVector& axis,
                  double& sinHalfAngle, double& cosHalfAngle, int& convexFlag, int useFaceBox);
// The major radius comes back negative for a self-intersecting torus whose tube centre circle lies
// inside the face's side of the axis.
int FitTorusToFace(const MILFace& face, QVPosition& centre, QVUnitVector& axis, double& majorRadius,
                   double& minorRadius, int& convexFlag, int useFaceBox);

// The face's parameter bounds as a box (the box is emptied first); 0 when they cannot be had.
int GetFaceUVRange(const MILFace& face, QVParBox& box);
