// Edge convexity as the recognizers read it, with the per-edge cache of the hole and pocket runs,
// and small edge-list queries beside it: connectivity, ordering and extent along a direction,
// collinearity, coincidence, lengths, axes and vertex gaps.
//
// Convexity code of an edge seen from its first coedge (`EdgeConvexity`): 0 convex, 1 concave,
// 2 smooth convex, 3 smooth concave, 4 smooth, 5 folded with concave curvature, 6 folded with
// convex curvature, 7 folded flat, 8 undetermined (no partner coedge, a failed evaluation). Its
// angle lies in [0, 2 pi) for codes 0, 1, 5, 6 and 7 and is 0 for the others.
#pragma once

#include "MIL/para/MDL/MDLVertex.h"
#include "MIL/para/MDL/QVEdge.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"
#include "modelutil/QVSurfacePoint.h"

typedef int EdgeConvexity;

// Stateless: made on the stack, asked, dropped.
class QVEdgeClassifier {
public:
    // The code of the edge from its first coedge, and its angle when asked. With a
    // QVUtilEdgeAttrib on the edge the code and angle are computed once and then read from it (an
    // undetermined code is computed again next time); without one they are computed every time.
    EdgeConvexity GetEdgeConvexityCached(const QVEdge& edge, double* angle = nullptr) const;
    // 2 for codes 0, 2, 5 (convex side), 1 for 1, 3, 6 (concave side), 0 for 4, 7, 8.
    int ClassifyEdgeConvexity(const QVEdge& edge) const;
    // 1 for codes 2, 3 and 4.
    int IsSmoothEdge(const QVEdge& edge) const;

    // Appends connected groups as new heap lists: while more than one edge is left, the first one
    // starts a group that grows at either end by edges sharing a vertex with it. An edge left
    // alone at the end is in no group. Returns 1.
    int GroupConnectedEdges(const AQVList<int>& edges, AQVList<AQVList<int>*>& groups) const;
    // Deletes the lists and empties the list of lists.
    void FreeEdgeGroups(AQVList<AQVList<int>*>& groups) const;
    // By increasing length.
    void SortEdgesByLength(AQVList<int>& edges) const;
    // 1 when an end vertex of the first edge is an end vertex of the second.
    int EdgesShareVertex(const QVEdge& a, const QVEdge& b) const;
    // 0 for an empty list, 1 for one edge; else reorders the list along its first edge's direction
    // from that edge's start, then 1 when consecutive edges share vertices.
    int IsEdgeChainConnected(AQVList<int>& edges) const;
    // Reorders the edges (more than one) by the projections of their middles onto the line through
    // `base` along `direction`; zero tags are dropped.
    void OrderEdgesAlongDirection(const QVPosition& base, const QVVector& direction, AQVList<int>& edges) const;
    // The edge point farthest along the direction (lines: the start wins only when ahead by more
    // than QV_RESABS; other curves: 21 samples). Returns 1.
    int FindEdgeExtremePoint(const QVEdge& edge, const QVVector& direction, const QVPosition& base,
                             QVPosition& extreme) const;
    // 1 when the edge's samples (lines 2, circles and ellipses 3, other kinds of curve 5) all lie at
    // one distance from the plane within QV_RESABS; 0 otherwise, for an unknown curve kind or when
    // the edge's ends cannot be read.
    int IsEdgeParallelToPlane(const QVEdge& edge, const QVPosition& point, const QVVector& normal) const;
    // 1 for fewer than three edges; else 1 when the ends of the non-null edges fit one plane.
    int AreEdgesCoplanar(const AQVList<int>& edges) const;
    // The lowest and highest point of the edges along the direction: of each edge's extreme points
    // both ways (its start for a curve whose axis runs along the direction), the pair lying farthest
    // apart along it, low first. 0 for an empty list, else 1.
    int GetEdgeListExtent(const AQVList<int>& edges, const QVVector& direction, QVPosition& low,
                          QVPosition& high) const;
    // The face in one of whose inner loops the edge lies: 1 with the face, else 0.
    int GetInnerLoopFace(const QVEdge& edge, int& face) const;
    // Start of the first edge and end of the last; nothing for an empty list.
    void GetEdgeListEnds(const AQVList<int>& edges, QVPosition& start, QVPosition& end) const;
    // Lines: 1, output untouched. Circles: their axis. Ellipses: the normal of their plane. Other
    // curves: the normal of the plane the tangents at start, middle and end span, 0 when they span
    // none.
    int GetEdgeAxis(const QVEdge& edge, QVUnitVector& axis) const;
    // The longest edge (a later one only when longer by more than QV_RESABS); untouched for none.
    void GetLongestEdge(const AQVList<int>& edges, int& longest) const;
};

// 1 when every edge is a line along the first one (directions within QV_RESABS, ends within 1e-8
// of its line); 0 for an empty list or a first edge that is no line.
int AreEdgesCollinear(const AQVList<int>& edges);
// The summed length of the non-null edges.
double GetEdgeListLength(const AQVList<int>& edges);
// 1 when both lists have the same count and each edge of the first coincides with a distinct edge
// of the second; 0 otherwise, also for two empty lists.
int SameEdgeSet(const AQVList<int>& first, const AQVList<int>& second);
// 1 when the edges have equal boxes, middles and curve kinds and, beyond lines, circles and
// ellipses, the same ends and nine inner points of the first lying on the second.
int EdgesCoincide(const QVEdge& a, const QVEdge& b);
// The vertex the two edges share (the first edge's start tried first): 1 with it, else 0.
int GetCommonVertex(const QVEdge& a, const QVEdge& b, MDLVertex& vertex);
// The largest distance of the edge's start / end vertex from the curves of the edges at it; 0 for a
// null edge, else 1.
int GetStartVertexGap(const QVEdge& edge, double& gap);
int GetEndVertexGap(const QVEdge& edge, double& gap);

// A point of a curve: its parameter, position and unit direction.
struct CflCurvePoint {
    CflCurvePoint() = default;
    CflCurvePoint(double t, const QVPosition& p, const QVUnitVector& d) : parameter(t), position(p), direction(d) {}
    double parameter = 0.0;
    QVPosition position;
    QVUnitVector direction;
};

// A point of a curve on a surface, with the surface point there; flag 1 once made.
struct CflCurveSurfacePoint {
    CflCurveSurfacePoint() = default;
    CflCurveSurfacePoint(const CflCurvePoint& c, const QVSurfacePoint& s) : flag(1), curve(c), surface(s) {}
    int flag = 0;
    CflCurvePoint curve;
    QVSurfacePoint surface;
};
// The unit vector (x, y, 0) of the dot products of the curve's direction with the unit first
// derivatives of the surface in u and in v.
QVUnitVector GetParamDirectionComponents(const CflCurveSurfacePoint& point);
// 1 when the curve runs more along u than along v (|y| < |x|), else 2; negative when it runs
// against that parameter.
int GetTangentParamDirection(const CflCurveSurfacePoint& point);

// A point with a unit tangent and the principal curvatures there; flag 1 once made. A frame made
// without curvatures holds -1 for both.
struct CflCurvatureFrame {
    CflCurvatureFrame() = default;
    CflCurvatureFrame(const QVPosition& p, const QVUnitVector& t, const QVPrincipalCurvature& k)
        : position(p), tangent(t), curvature(k) {}
    QVPosition position;
    QVUnitVector tangent;
    int flag = 1;
    QVPrincipalCurvature curvature{-1.0, QVUnitVector(), -1.0, QVUnitVector()};
};
// 1 when the tangent runs more along the first principal direction than along the second, else 2.
int GetAlongPrincipalDirection(const CflCurvatureFrame& frame);
// The principal curvature along the tangent, and the other one.
double GetCurvatureAlong(const CflCurvatureFrame& frame);
double GetCurvatureAcross(const CflCurvatureFrame& frame);
