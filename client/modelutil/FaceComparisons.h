// Face-against-face predicates: lying on one surface, coplanarity, sampling one face against the
// other's surface, adjacency or touching, and the convexity of the edge they share.
#pragma once

#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// A plane as a point and a unit normal.
struct QVPlaneDef {
    QVPlaneDef(const QVPosition& p, const QVUnitVector& n) : point(p), normal(n) {}
    QVPosition point;
    QVUnitVector normal;
};
// Normals within 1e-9 of each other and b's point within 1e-6 of a's plane.
int ArePlanesEqual(const QVPlaneDef& a, const QVPlaneDef& b);
// The same point with the normal negated.
QVPlaneDef ReversedPlane(const QVPlaneDef& plane);

// Planes, cylinders, cones, spheres and tori by their parameters; free-form faces by sampling.
int AreFacesOnSameSurface(const QVFace& face, const QVFace& other);
// Also extrusions and surfaces of revolution (coaxial, then by sampling).
int AreFacesOnSameSurfaceEx(const QVFace& face, const QVFace& other);
// 1 when 4 x 4 samples of the face's parameter box all lie on the other face's surface; 0 when the
// face's parameter box cannot be read.
int IsFaceOnSurfaceOf(const QVFace& face, const QVFace& other);
int AreFacesCoplanar(const QVFace& face, const QVFace& other);
// An edge in common, or with vertexFlag set a vertex in common.
int AreFacesAdjacentOrTouching(const QVFace& face, const QVFace& other, int vertexFlag);
// 1 when the face has a co-edge toward the other; convex := 1 for a convex or smooth convex edge,
// 0 for a concave or smooth concave one, unchanged otherwise.
int GetSharedEdgeConvexity(const QVFace& face, const QVFace& other, int& convex);
