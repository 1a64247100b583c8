// Small geometry helpers shared by the hole recognizer's steps.
#pragma once

#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"

// The edge's convexity code: the one cached on its scratch edge attribute when the edge has one
// (computed once there), else the code of its first co-edge. 8 when it cannot be told.
int HrEdgeConvexity(const QVCoEdge& coedge);
// 1 for the smooth codes 2 to 4.
inline int HrIsSmoothCode(int code) { return code >= 2 && code <= 4 ? 1 : 0; }
// The extreme points of the co-edge along the direction and against it; sampled at 21 parameters
// when the kernel layer's query fails.
void HrCoEdgeExtremes(const QVCoEdge& coedge, const QVUnitVector& direction, QVPosition& highest,
                      QVPosition& lowest);
// The unit tangent of the co-edge's edge curve at the point of it nearest the position.
QVUnitVector HrTangentAt(const QVCoEdge& coedge, const QVPosition& position);
// The two positions lying farthest apart along the direction (first the lower one); 0 for fewer
// than two.
int HrExtremePairAlong(const std::vector<QVPosition>& points, const QVUnitVector& direction, QVPosition& first,
                       QVPosition& second);
// The co-edges of the face on edges that it shares with the other faces of the list.
void HrCommonCoEdgesWithFaces(const QVFace& face, const AQVList<int>& faces, AQVList<int>& out);
// The faces adjacent to the faces of the list and not in it, each once.
void HrNeighbourFacesOfList(const AQVList<int>& faces, AQVList<int>& out);
