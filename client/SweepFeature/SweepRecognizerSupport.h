// Small topology and geometry helpers shared by the sweep recognizer's sources.
#pragma once

#include <cmath>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"

namespace sweep_detail {

// 1 when x lies strictly within QV_RESABS of r.
int Within(double x, double r);
// 1 for a planar face.
int IsPlanar(int face);
// The co-edges of the outer loops (and of the inner loops) of the face.
QVTagList OuterCoEdges(int face);
QVTagList InnerCoEdges(int face);
// The edges of the face, each once, in loop order.
AQVList<int> FaceEdges(int face);
// The co-edges of `face` whose partner lies on `other`.
AQVList<int> SharedCoEdges(int face, int other);
// The faces across any loop of the face, each once, the face itself excluded.
AQVList<int> AdjacentFaces(int face);
// The faces across the outer loops of the face, each once, the face itself excluded.
AQVList<int> OuterAdjacentFaces(int face);
// 1 when the faces form one piece through shared edges (an empty set is not connected).
int IsConnectedFaceSet(const AQVList<int>& faces);
// The two faces of an edge.
void EdgeFaces(int edge, int& first, int& second);
// Start and end vertex tags of an edge.
int EdgeStartVertex(int edge);
int EdgeEndVertex(int edge);
// 1 when the two edges have a vertex in common.
int EdgesShareVertex(int a, int b);

// The unit tangent of the curve at the parameter of the point (EvalCurveTangent, which follows the
// kernel's sense setting); the default vector when the point has no parameter on the curve.
QVUnitVector CurveTangentAt(const QVCurve& curve, const QVPosition& p);
// The same from the curve's own evaluation (EvalCurveAt).
QVUnitVector CurveEvalTangentAt(const QVCurve& curve, const QVPosition& p);

// Appends the items of `from` that `to` does not hold.
void AddAllUnique(AQVList<int>& to, const AQVList<int>& from);
AQVList<int> ToList(const QVTagList& tags);

}  // namespace sweep_detail
