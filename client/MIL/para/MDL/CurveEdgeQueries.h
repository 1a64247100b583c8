// Curve evaluation and edge geometry operations of the recognizer-level handles over the kernel.
// Each first checks that the handle names a live kernel entity and answers its failure value when
// it does not.
#pragma once

#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVEntity.h"
#include "MIL/para/MDL/QVVertex.h"
#include "geometry/QVInterval.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

QVEntity GetCurveEntity(const QVCurve& curve);
// The unit tangent at t, reversed while global mode switch 3 reads 0; 0 with the output untouched.
int EvalCurveTangent(const QVCurve& curve, double t, QVUnitVector& tangent);
// derivatives[0] the position, [i] the i-th derivative (the first reversed while switch 3 reads 0).
int EvalCurveDerivatives(const QVCurve& curve, double t, int order, QVVector* derivatives);
// Ends and middle of the whole interval (1, 0 and 0.5 on failure).
double GetCurveStartParam(const QVCurve& curve);
double GetCurveEndParam(const QVCurve& curve);
double GetCurveMidParam(const QVCurve& curve);
QVPosition GetCurveStartPos(const QVCurve& curve);
QVPosition GetCurveEndPos(const QVCurve& curve);
QVPosition GetCurveMidPos(const QVCurve& curve);
int IsCurvePeriodic(const QVCurve& curve);
// The point and first radius of the kernel's curve description (a circle's centre and radius).
QVPosition GetCurvePoint(const QVCurve& curve);
double GetCurveRadius(const QVCurve& curve);
// Centre, axis and radius of a circle (each output may be null); the origin, the default vector and
// 0 when the curve is no circle.
void GetCurveCircleData(const QVCurve& curve, QVPosition* centre, QVUnitVector* axis, double* radius);
// A new trimmed curve between the parameters of the two positions (the smaller first).
QVCurve MakeTrimmedCurve(const QVCurve& curve, const QVPosition& first, const QVPosition& second);
QVCurve MakeTrimmedCurveByRef(const QVCurve& curve, const QVPosition* first, const QVPosition* second);
// A new B-curve copy between the parameters; the null curve when from is above to.
QVCurve MakeCurveSegment(const QVCurve& curve, double from, double to);

// 1 when the edge's curve runs in the edge's direction.
int GetEdgeCurveOrientation(const QVEdge& edge);
int GetEdgeInterval(const QVEdge& edge, QVInterval& interval);
int GetEdgePrecision(const QVEdge& edge, double& precision);
int ReverseEdge(const QVEdge& edge);
int PropagateEdgeOrientation(const QVEdge& edge);
// A new vertex at the point imprinted on the edge, splitting it.
int ImprintPointOnEdge(const QVEdge& edge, const QVPosition& point, QVVertex& vertex, QVEdge& newEdge);
// 0 only when the point is off the curve of the edge's first co-edge.
int IsPointOnEdgeCurve(const QVEdge& edge, const QVPosition& point);
// 1 when the kernel types the edge as a ring (a closed curve without vertices).
int MatchesEdgeTypeToken(const QVEdge& edge);
// 1 when the kernel finds the two curves geometrically equal.
int CurvesHaveSameGeometry(const QVCurve& curve, const QVCurve& other);
