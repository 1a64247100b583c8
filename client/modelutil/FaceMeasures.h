// Face analyses of the recognizer-level face handle: concave inner loops, the faces around a loop,
// the nearest co-edge to a point, the centre of the parameter box, the face's loops as an array and
// the B-surface data of its surface.
#pragma once

#include "MIL/para/MDL/KernelGeometryOps.h"  // SaveFaceAsPart
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "containers/AQVLinList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// Appends, without repeats, the inner proper loops whose first co-edge is concave (a boss standing
// on the face, not a hole's convex rim).
void CollectConcaveInnerLoops(const QVFace& face, QVTagList& loops);
// The faces across the loop's co-edges (with throughVertices, the faces of every edge at each
// edge's start vertex), without repeats and without this face in the vertex form; the list's count.
int GetLoopAdjacentFaces(const QVFace& face, const QVLoop& loop, QVTagList& faces, int throughVertices);
// The co-edge whose edge lies nearest the point (the earlier one on a near tie).
QVCoEdge GetNearestCoEdgeOfFace(const QVFace& face, const QVPosition& point);
// The centre of the parameter box with the surface position and normal there; 1, or 0 when the
// box or the surface cannot be read.
int GetFaceUVCentrePoint(const QVFace& face, double& u, double& v, QVPosition& position, QVUnitVector& normal);
int IsUVPointOnFace(const QVFace& face, double u, double v);
// Every loop of the face in kernel order as a new[] array (the caller frees it).
QVLoop* GetFaceLoopArray(const QVFace& face, int& count);
// The B-surface data of the face's surface (only for weighted control points); arrays new[], freed
// by the caller, null on failure.
int GetFaceBSurfParams(const QVFace& face, int& uOrder, int& vOrder, int& uCount, int& vCount, int& uPeriodic,
                       int& vPeriodic, int& vertexDim, int& uKnotCount, double*& uKnots, int& vKnotCount,
                       double*& vKnots, int& poleCount, QVPosition*& poles, double*& weights);
// The extent of the neighbouring face `other` along this planar face's normal, measured from the
// edge they share: its nearest (takeMinimum) or farthest point along the normal (against it across
// a convex edge). 0 unless the shared edge is concave (wantConvex 0) or convex (wantConvex 1).
double GetAdjacentFaceExtent(const QVFace& face, const QVFace& other, int wantConvex, int takeMinimum);
// The first face of a sheet body made from this face and offset by the distance along its normal;
// the null face when the face is no kernel entity or the offset fails (the sheet is deleted then).
// The sheet body belongs to the caller.
QVFace OffsetFaceSheet(const QVFace& face, double distance);
// The solid swept from this planar face along direction x *length: every outer loop swept (a face
// with several keeps the last one's solid), less the inner loops swept the same way. 1 with the
// solid (the caller's) in body; 0 with body null when the face, the direction, the length or the
// face's plane normal is missing, or a sweep or subtraction fails (what was made is deleted).
int SweepFaceToBody(const QVFace& face, const QVVector& direction, const double* length, QVBody& body);
// For a body of exactly one face: a copy of the body (the caller's) and, for each edge of the
// original face's outer loop, the corresponding edge of the copy (the loops matched from the copy's
// co-edge that coincides with the original's first one, walked in step either way round). 0 with
// copy null and the map as it was when the body is null or has not one face, an outer loop is
// missing, the loops differ in length or no co-edge coincides.
int CopySheetWithEdgeMap(const QVBody& sheet, QVBody& copy, AQVOrderedMap<int, int>& edgeMap);
// 1 when the face's surface has B-surface weights, one of them above 1e-8.
int IsFaceSurfaceRational(const QVFace& face);
