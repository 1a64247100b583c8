// Further operations of the perimeter step's module that its runs do not use: a sense for the
// set-up direction from the largest planar face, a coverage test of body edges, curve lengths,
// parameter boxes of co-edges and their overlaps, and the subtraction of overlapping curves.
#pragma once

#include <vector>

#include "MIL/para/MDL/QVCurve.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"

class QVBody;
class QVCoEdge;
class QVFace;
class QVUnitVector;

// The sense d or -d in which the largest planar face of the body looks (outward normal, areas
// compared beyond 1e-16); d is kept when no planar face looks either way, and on equal areas the
// earlier face, and so d before -d, wins. Nothing for a null body.
void OrientByLargestPlanarFace(const QVBody& body, QVUnitVector& direction);
// 1 when some edge of the body has no face of the list straight along (or against) the direction
// from its middle; 1 for a null body or an empty list.
int AnyEdgeMissesFacesAlong(const AQVList<int>& faces, const QVBody& body, const QVUnitVector& direction);
// Keeps, in order and once each, the faces of the list that both have a neighbour whose co-edges
// along the face all lie on inner loops of that neighbour and are convex or smooth convex (a
// neighbour without such co-edges counts), and pass the projector's face test along the direction
// (IsFaceSeenAlong).
void KeepFacesInNeighbourInnerLoops(AQVList<int>& faces, const QVUnitVector& direction);
// The summed lengths of the curves over their whole parameter intervals, from 0.
double GetCurvesLength(AQVList<int> curves);
// The same over the non-null curves; a list without curves has length 0.
double SumCurveLengths(const AQVList<int>& curves);
// A tenth of the shortest edge of the face's body (a later edge wins when shorter by more than
// 1e-11); 0 when the face has no body or the body no edge.
void GetMinimumEdgeLengthTenth(const QVFace& face, double& length);
// Appends the edge of every co-edge of the face's outer loop, in loop order.
void CollectOuterLoopEdges(const QVFace& face, AQVList<int>& edges);
// The surface parameters of the start, middle and end of the co-edge's edge as four values:
// smallest u, largest u, smallest v, largest v (nothing when the face has no surface).
void GetCoEdgeParamBox(const QVCoEdge& coedge, std::vector<double>& box);
int IsStrictlyBetween(double x, double a, double b);
int EitherStrictlyBetween(double x1, double x2, double a, double b);
// 1 when one of A's u bounds lies strictly between B's, else when one of A's v bounds lies
// strictly between B's; two equal boxes give 0.
int ParamBoxesOverlap(const std::vector<double>& a, const std::vector<double>& b);
int ParamBoxOverlapsAny(const std::vector<double>& box, const std::vector<std::vector<double>>& boxes);
// The edges of the co-edges whose parameter boxes overlap none of those kept before them (the
// first is always kept); each edge once. The face does not change the result.
void CollectEdgesWithSeparateParamBoxes(const QVFace& face, const AQVList<int>& coedges, AQVList<int>& edges);
// 1 when the start, end or middle of the curve lies on a curve of the list.
int CurveTouchesAny(const QVCurve& curve, const AQVList<int>& curves);
// 1 when both ends of p coincide with ends of q.
int CurvesShareEnds(const QVCurve& p, const QVCurve& q);

// How a curve p and another curve q overlap at their ends, within a tolerance.
class QVCurveOverlap {
public:
    QVCurveOverlap(const QVCurve& p, const QVCurve& q, double tolerance);
    // The ends of the part of p that q does not cover; 0 when there is none to tell.
    int GetRemainder(QVPosition& a, QVPosition& b) const;

    QVCurve other, curve;
    QVPosition closestToStart, closestToEnd, closestToOtherStart, closestToOtherEnd;
    int startOnOther = 0, endOnOther = 0, otherStartOnCurve = 0, otherEndOnCurve = 0;
    int withinOther = 0, noEndOnOther = 0, touchingAtEnd = 0;
};

// covered 1 when q covers p; else a new remainder curve (the caller deletes it) when p keeps a part
// outside q, or none.
void SubtractCurve(const QVCurve& p, const QVCurve& q, const double* tolerance, int& covered, QVCurve& remainder);
// Subtracts the curves of the list from p in turn; 1 with a new curve (the caller deletes it) in
// `result` when a remainder is left after the list's last curve.
int SubtractCurves(const QVCurve& p, const AQVList<int>& curves, void* unused, const double* tolerance, QVCurve& result);
