// Side vectors of profile co-edges seen along an axis, whether the previous co-edge continues the
// same side, and whether a pair of co-edges reverses its turning.
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

QVPosition ProjectPointOntoPlane(const QVPosition& point, const QVPosition& planePoint, const QVUnitVector& normal);
// The co-edge's middle on a planar face; else the centre of the face's box projected onto the plane
// through the box's low corner with the axis as normal.
QVPosition GetProjectionReferencePoint(const QVCoEdge& coedge, const QVUnitVector& axis);
// The unit normal of (a - r) x (b - r), else of (b - r) x (c - r), else the null vector.
QVUnitVector GetTurningNormal(const QVPosition& a, const QVPosition& b, const QVPosition& c, const QVPosition& r);
// 0 when either turn about r points against v by more than 1e-11.
int IsTurningAlong(const QVPosition& a, const QVPosition& b, const QVPosition& c, const QVPosition& r,
                   const QVVector& v);
// 1 when a and b have one convexity code and c is null or has it too.
int EdgesHaveSameConvexity(const QVEdge& a, const QVEdge& b, const QVEdge& c);

// 0 when a side vector was found, 1 when not.
int GetCoEdgeSideDirection(const QVCoEdge& c, const QVUnitVector& axis, const AQVList<int>& walked,
                           QVPosition& reference, QVVector& side);
int GetPlanarCoEdgeSideDirection(const QVCoEdge& c, const QVUnitVector& axis, const AQVList<int>& walked,
                                 QVPosition& reference, QVVector& side);
int GetCurvedCoEdgeSideDirection(const QVCoEdge& c, const QVUnitVector& axis, const AQVList<int>& walked,
                                 QVPosition& reference, QVVector& side);
int IsPreviousCoEdgeOnSameSide(const QVCoEdge& c, const QVVector& side, const QVPosition& reference,
                               const QVUnitVector& axis);
QVCoEdge FindPreviousDistinctCoEdge(const QVCoEdge& c, const QVUnitVector& axis);
QVCoEdge FindConnectedDistinctCoEdge(const QVCoEdge& c, const QVUnitVector& axis, const AQVList<int>& walked);
int DoesProfileReverseTurning(const QVCoEdge& a, const QVCoEdge& b, const QVUnitVector& axis);
// Line: start, end; circle or ellipse: start, middle, end; else 11 points (the forms without end
// leave the last one out). points must hold 11 positions; the number written.
int SampleCoEdgeWithEnd(const QVCoEdge& coedge, QVPosition* points);
int SampleCoEdgeWithoutEnd(const QVCoEdge& coedge, QVPosition* points);
