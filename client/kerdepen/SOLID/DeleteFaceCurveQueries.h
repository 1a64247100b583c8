// Curve and surface queries of the face-deletion solver's closing steps: nearest points,
// parameters and tangents of kernel curves, normals and parameters of surfaces, and the two
// coedges of an edge by the vertex they start or end at.
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "geometry/QVPosition.h"

namespace deleteface {

// The fixed coincidence tolerance of the closing steps' point tests.
inline constexpr double kCoincident = 1e-8;

// The nearest point of the curve to p, with its parameter and the curve's unit tangent there: 1,
// or 0 when the kernel has no answer.
int CurveClosest(const QVCurve& curve, const QVPosition& p, QVPosition& closest, double* t = nullptr,
                 QVVector* tangent = nullptr);
// The distance from p to the curve (a large value without an answer).
double CurveDistance(const QVCurve& curve, const QVPosition& p);
// The curve's position and unit tangent at t.
int CurveAt(const QVCurve& curve, double t, QVPosition& point, QVVector* tangent = nullptr);
// The curve's parameter interval (0 when it has none).
int CurveInterval(const QVCurve& curve, double& low, double& high);
// 1 when the ends of the curve's interval meet (within 1e-8).
int CurveIsClosed(const QVCurve& curve);
// The kernel's curve type code (0 line, 1 circle, 2 ellipse, ...; 9 when unknown).
int CurveType(const QVCurve& curve);
// A kernel copy of the curve (the caller owns it); the null curve on failure.
QVCurve CopyCurve(const QVCurve& curve);
void DeleteCurve(int curve);
// The sense of the coedge against its edge (1 with it).
int CoEdgeSense(const QVCoEdge& coedge);
// The coedge of the edge that starts (ends) at the vertex; the partner of the first coedge when
// the first does not.
QVCoEdge CoEdgeStartingAt(const QVEdge& edge, int vertex);
QVCoEdge CoEdgeEndingAt(const QVEdge& edge, int vertex);
// The unit normal of the surface (not of a face) at its point nearest p, and that point.
int SurfaceNormalAt(int surface, const QVPosition& p, QVPosition& nearest, QVVector& normal);
// The face's outward unit normal at its surface point nearest p (the face's sense applied).
int FaceNormalAt(const QVFace& face, const QVPosition& p, QVVector& normal);

}  // namespace deleteface
