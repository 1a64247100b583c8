// Small stateless operations shared by the co-edge analyses: a reference point of a co-edge, corner
// normals, a plane projection, an edge convexity comparison, the concatenation of point arrays, a
// near-zero angle test, loop co-edge lists of a face, the shift of a periodic parameter range onto
// a value, a length comparison of co-edges for sorting and the surface parameters of a co-edge.
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVSurface.h"
#include "containers/AQVLinList.h"
#include "geometry/QVInterval.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// The periodicity of a face: flags (1 when periodic) and the parameter ranges.
struct FacePeriodicityInfo {
    int periodicU = 0, periodicV = 0;
    QVInterval uRange, vRange;
};

// The co-edge's middle point on a planar face; else the middle of the face's box projected on the
// plane through the box's low corner with normal d.
void GetCoEdgeReferencePoint(const QVCoEdge& coedge, const QVUnitVector& d, QVPosition& point);
// The unit normal of the corner a-o-b, else of b-o-d, else the null vector.
void GetCornerNormal(QVVector& normal, const QVPosition& a, const QVPosition& b, const QVPosition& d,
                     const QVPosition& o);
int AreCornerNormalsAlong(const QVPosition& a, const QVPosition& b, const QVPosition& d, const QVPosition& o,
                          const QVVector& direction);
QVPosition& ProjectPointOnPlane(QVPosition& out, const QVPosition& a, const QVPosition& origin,
                                const QVUnitVector& normal);
// 1 when p and q (and r, when given) have the same convexity code.
int HaveSameConvexity(const QVEdge& p, const QVEdge& q, const QVEdge* r);
// 1 with a new array (delete[] by the caller) of first then second; 0 when either is missing.
int ConcatPositionArrays(int ka, const QVPosition* first, int kb, const QVPosition* second, QVPosition*& out);
int IsAngleNearZero(const double* angle);

void GetFaceLoopEdgeList(const int* allLoops, const QVFace& face, QVTagList& list, QVTagList& inner);
void GetOtherLoopsCoEdges(const QVCoEdge& coedge, const QVFace& face, int n, QVTagList& list);
int AddOppositeCoEdgeOfFourSidedLoop(const QVCoEdge& coedge, int unused, const QVTagList& coedges, QVTagList& out);
int CollectFaceLoopCoEdgesExceptOwn(const QVCoEdge& coedge, const QVFace& face, QVTagList& out, int inner);
void OrientVectorBySenses(QVVector& v, int unused, const int* senses);
// Moves [s, e] with m by whole periods a onto v; unchanged when v lies on it already, when a step
// jumps over v, or when the period is not positive.
void ShiftPeriodicRangeOntoValue(const double* v, double* s, double* e, double* m, double a);
void ShiftCoEdgeParamsOntoPoint(const FacePeriodicityInfo* info, const QVPosition& p, QVPosition& s, QVPosition& m,
                                QVPosition& e);
// For sorting longest first: -1 when the second co-edge is longer, else 1.
int CompareCoEdgeLengthsDescending(int a, int b);
int GetCoEdgeSurfaceParams(const QVSurface& surface, const QVCoEdge& coedge, double start[2], double middle[2],
                           double end[2]);
