// MIL handle of a kernel co-edge: neighbours by value and evaluation in the co-edge's own
// direction (positions, unit tangents and the normal of its face).
#pragma once

#include "MIL/para/MDL/MDLCoEdge.h"
#include "MIL/para/MDL/MILCurve.h"

#include "MIL/para/MDL/MILVertex.h"

class MILEdge;
class MILFace;
class MILLoop;

class MILCoEdge : public MDLCoEdge {
public:
    MIL_HANDLE_BASICS(MILCoEdge, MDLCoEdge)

    // Next and previous co-edge of the loop and the co-edge across the edge; null on failure.
    MILCoEdge GetNext() const;
    MILCoEdge GetPrevious() const;
    MILCoEdge GetPartner() const;
    MILLoop GetLoop() const;
    MILEdge GetEdge() const;
    // The face of the co-edge's loop.
    MILFace GetFace() const;
    // The face across the edge; the null face for a laminar edge or on failure.
    MILFace GetAdjacentFace() const;
    // The co-edge's own curve; the null curve on failure.
    MILCurve GetCurve() const;
    // The end vertices in the co-edge's own direction.
    MILVertex GetStartVertex() const;
    MILVertex GetEndVertex() const;
    // Position, unit tangent along the co-edge and outward normal of its face at parameter t;
    // each output may be null.
    MILResult<int> EvalAtParam(double t, QVPosition* point, QVUnitVector* tangent, QVUnitVector* normal) const;
    MILResult<int> GetParamInfo(double t, QVPosition* point, QVUnitVector* tangent, QVUnitVector* normal) const {
        return EvalAtParam(t, point, tangent, normal);
    }
    using MDLCoEdge::GetParamInfo;
    // The middle of the co-edge's parameter range, and position and tangent there.
    MILResult<double> GetMidParam() const;
    MILResult<QVPosition> GetMidPos() const;
    MILResult<QVUnitVector> GetMidTangent() const;
    // Positions, unit tangents and face normals at the ends, the middle or a parameter; each
    // failing step's status is passed on with the origin or the zero vector.
    MILResult<QVPosition> GetStartPos() const;
    MILResult<QVPosition> GetEndPos() const;
    MILResult<QVUnitVector> GetStartTangent() const;
    MILResult<QVUnitVector> GetEndTangent() const;
    MILResult<QVUnitVector> GetStartFaceNormal() const;
    MILResult<QVUnitVector> GetEndFaceNormal() const;
    MILResult<QVUnitVector> GetMidFaceNormal() const;
    MILResult<QVPosition> GetPosAtParam(double t) const;
    MILResult<QVUnitVector> GetTangentAtParam(double t) const;
    MILResult<QVUnitVector> GetFaceNormalAtParam(double t) const;
    // uv := the (u, v) of the face's surface at the co-edge's position at *t.
    MILResult<int> GetSurfaceParam(const double* t, double* uv) const;
    // The extreme points of 21 samples along the direction: low the farthest back, high the
    // farthest forward (both the start when nothing beats it by QV_RESABS).
    MILResult<int> GetExtremePoints(const QVUnitVector& direction, QVPosition& high, QVPosition& low) const;
    // Status 0: value 1 when *skip is 0 (or skip is null) and both co-edges lie in one loop.
    MILResult<int> IsInSameLoop(const MILCoEdge& other, const int* skip) const;

    // Edge convexity (codes of MILEdgeConvexity.h).
    // The normal curvature of the co-edge's face across the co-edge at t, positive across a
    // convex blend.
    MILResult<double> GetNormalCurvature(double t) const;
    // Classifies the edge at t on this co-edge and tPartner on its partner; code and angle are
    // written only on success.
    MILResult<int> GetConvexityAt(double t, double tPartner, int& code, double& angle) const;
    // Code 8 and angle 0 first; value 0 (status 0) without a partner. Start: this co-edge's start
    // and the partner's end; end: the other way round; middle: both middles, or for a closed
    // co-edge the partner's point nearest this one's middle.
    MILResult<int> GetStartConvexity(int& code, double& angle) const;
    MILResult<int> GetEndConvexity(int& code, double& angle) const;
    MILResult<int> GetMidConvexity(int& code, double& angle) const;
    // answer := 1 when a co-edge of an edge at the edge's end (atEnd) or start vertex is concave
    // (code 1) at its middle, else 0; 4 when the edge or the vertex is null.
    MILResult<int> HasConcaveEdgeAtVertex(int atEnd, int& answer) const;
};
