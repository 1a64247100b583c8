// Kernel entities made, asked and removed for the layers above in the library's own value types:
// lines, circles, planes, splines and cylinders; identifiers; isoparametric curves; offsets and
// sweeps of bodies; one face written as a part file. Each answers 0 (or does nothing) when the
// kernel refuses, so that no kernel type or status reaches its caller.
#pragma once

#include <vector>

#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// A new whole line through location along the (unit) direction; 0 when the kernel refuses.
int CreateLineEntity(const QVPosition& location, const QVVector& direction);
// A new circle of the frame (unit axis, unit reference direction across it) and radius.
int CreateCircleEntity(const QVPosition& centre, const QVVector& axis, const QVVector& reference, double radius);
// A new plane through location with the unit normal and the unit reference direction across it.
int CreatePlaneEntity(const QVPosition& location, const QVVector& normal, const QVVector& reference);
// A new B-curve interpolating the points in order; 0 when the kernel refuses.
int CreateSplineThrough(const std::vector<QVPosition>& points);
// A new solid cylinder of the radius and height on the frame (unit axis, unit reference direction).
int CreateSolidCylinder(double radius, double height, const QVPosition& location, const QVVector& axis,
                        const QVVector& reference);

// The entity's identifier in its body; 0 for tag 0 and when the kernel cannot tell.
int GetEntityIdentifier(int tag);
// The kernel's major and minor version and build number; 0 (all three 0) when it cannot tell.
int GetKernelVersion(int& major, int& minor, int& build);
// A new isoparametric curve of the surface at the parameter (direction 0: constant u, 1: constant
// v); 0 when none is made (among others where the curve collapses to a point).
int MakeIsoparamCurve(int surface, double value, int direction);
// Deletes the body or orphan geometry when it is still alive.
void DeleteLiveEntity(int tag);
// Offsets every face of the body by the distance in place; 1 when the offset body is sound.
int OffsetBodyFaces(int body, double distance);
// The solid swept from a wire of the edges along the vector (no taper); 0 when there are no edges
// or the wire or the sweep cannot be made. The wire, the rail and its line are deleted either way.
int SweepEdgesToSolid(const std::vector<int>& edges, const QVVector& path);
// Writes a sheet body of this one face to the text part file key + ".x_t" (the key is the caller's
// file name); the sheet body is deleted afterwards. 1 when the file was written.
int SaveFaceAsPart(const QVFace& face, const char* fileName);
