// QV handle of a kernel co-edge: the MIL answers without their status.
#pragma once

#include "MIL/para/MDL/MILCoEdge.h"

class QVCurve;
class QVEdge;
class QVFace;
class QVLoop;

class QVCoEdge : public MILCoEdge {
public:
    MIL_HANDLE_BASICS(QVCoEdge, MILCoEdge)
    QVCoEdge(const MILCoEdge& other) : MILCoEdge(other.GetTag()) {}

    // Position, unit tangent and (when asked) the face's unit normal at t; the tangent and normal
    // stay the zero vector on failure. 1 on success.
    int EvalAtParam(double t, QVPosition* position, QVUnitVector* tangent, QVUnitVector* normal) const;
    // The mean of the start and end parameters.
    double GetMidParam() const;
    // The next co-edge of the loop (the previous one while global mode switch 3 reads 0).
    QVCoEdge GetNext() const;
    // The position and unit tangent at the middle of the co-edge; origin and zero on failure.
    QVPosition GetMidPos() const;
    QVUnitVector GetMidTangent() const;
    QVUnitVector GetStartTangent() const;
    QVUnitVector GetEndTangent() const;

    // Topology by value; the null handle on failure.
    QVLoop GetLoop() const;
    QVFace GetFace() const;
    QVFace GetAdjacentFace() const;
    QVEdge GetEdge() const;
    QVCurve GetCurve() const;

    // Convexity codes (MILEdgeConvexity.h; 8 when unknown) at the middle, start and end; the angle
    // is written when asked for.
    int GetConvexity(double* angle = nullptr) const;
    int GetStartConvexity(double* angle = nullptr) const;
    int GetEndConvexity(double* angle = nullptr) const;
    // 1 when a concave edge meets the edge's end (selector set) or start vertex, 0 when none, 4 when
    // it cannot tell.
    int HasConcaveEdgeAtVertex(int selector) const;
    // The kernel type of the edge's curve (8 without one); a circle's centre and radius are
    // written to the outputs given. No fitting.
    int GetCurveCircleParams(QVPosition* centre, double* radius) const;
    // The same through the edge layer, which types free-form edges through the cache.
    int GetCircleParams(QVPosition* centre, double* radius) const;
    // Fits the edge's curve on every call: 0 line, 1 circle (centre and radius vector written to
    // the outputs given), 8 anything else. Nothing is cached.
    int GetSimpleCurveKind(QVPosition* centre, QVVector* radiusVector) const;
    // The edge's length; 0 for a null edge.
    double GetLength() const;
    // 1 when the two run between the same two points in opposite directions.
    int IsReverseOf(const QVCoEdge& other) const;
    // 1 when the two share an end and their tangents there are parallel (either way).
    int IsTangentTo(const QVCoEdge& other) const;
    // 1 when mode is 0 and both lie in the same loop.
    int IsInSameLoop(const QVCoEdge& other, int mode) const;
    // The normal curvature across the co-edge at t; 0 on failure.
    double GetNormalCurvature(double t) const;
};

// The previous co-edge of the loop (the next one while global mode switch 3 reads 0).
QVCoEdge CoEdgePrevious(const QVCoEdge& coedge);
