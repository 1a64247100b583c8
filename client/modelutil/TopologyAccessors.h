// Convenience queries of the recognizer-level handles: each forwards to one query of the layer
// below (or of the face operations of this module) and drops the status, so a failed query gives
// the origin, the null handle, 0, the empty box, surface kind 5 or curve kind 8. Lists are
// appended to unless said otherwise.
//
// Recognizer-level surface kind of a face: 0 plane, 1 cylinder or cone, 2 sphere, 3 torus,
// 4 free-form (also extrusions and surfaces of revolution), 5 undetermined.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVEntity.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVSurface.h"
#include "MIL/para/MDL/QVVertex.h"
#include "containers/AQVLinList.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// Folds a face kind (0 to 7) into the recognizer-level kind.
int FoldFaceSurfaceKind(int faceKind);
// Curve kinds 0 to 7 pass unchanged; any other value becomes 8.
int FoldCurveKind(int curveKind);

// Edges.
QVPosition GetEdgeStartPos(const QVEdge& edge);
// 2 when both ends were read (each output may be null); else 0 with the outputs untouched.
int GetEdgeEndPoints(const QVEdge& edge, QVPosition* start, QVPosition* end);
QVCoEdge GetEdgeFirstCoEdge(const QVEdge& edge);
QVCurve GetCurveOfEdge(const QVEdge& edge);
QVCurve GetEdgeAttachedCurve(const QVEdge& edge);
int GetEdgeCurveKind(const QVEdge& edge);
void GetEdgeFaces(const QVEdge& edge, QVFace& first, QVFace& second);
QVVertex GetEdgeStartVertex(const QVEdge& edge);
QVVertex GetEdgeEndVertex(const QVEdge& edge);
QVBox GetEdgeBox(const QVEdge& edge);
int GetClosestPointOnEdge(const QVEdge& edge, const QVPosition& point, QVPosition& closest, double* t);
// The faces of every co-edge of the edge, each once; 1.
int CollectEdgeFinFaces(const QVEdge& edge, QVTagList& faces);
int GetEdgeIdentifier(const QVEdge& edge);

// Co-edges.
QVPosition GetCoEdgeStartPos(const QVCoEdge& coedge);
QVPosition GetCoEdgeEndPos(const QVCoEdge& coedge);
QVCoEdge GetPartnerCoEdge(const QVCoEdge& coedge);
// 1 with the samples of 21 farthest along and against the direction.
int GetCoEdgeExtremesAlongDir(const QVCoEdge& coedge, const QVUnitVector& direction, QVPosition& highest,
                              QVPosition& lowest);

// Loops.
int GetLoopTag(const QVLoop& loop);

// Faces.
QVSurface GetSurfaceOfFace(const QVFace& face);
QVBody GetBodyOfFace(const QVFace& face);
QVEntity GetFaceEntity(const QVFace& face);
int GetFaceSurfaceKind(const QVFace& face);
int GetFaceSurfaceKindAndApprox(const QVFace& face, int& kind, int& approximated);
int GetFaceSurfaceData(const QVFace& face, int& kind, int& approximated, QVPosition& point, QVUnitVector& axis,
                       double& first, double& second);
QVLoop GetFaceFirstLoop(const QVFace& face);
int GetFaceLoops(const QVFace& face, QVTagList& loops);
void GetFaceOuterInnerLoops(const QVFace& face, QVTagList* outer, QVTagList* inner);
int GetFaceNumLoops(const QVFace& face);
int GetFaceNumOuterLoops(const QVFace& face);
int GetFaceNumEdges(const QVFace& face);
// The coedges of the face's outer loops (with the loops winding once round a torus) and of its
// inner loops, added uniquely in loop order to the lists given (either may be null). The loops are
// classified once while the shape revision stays (see GetTopologyAnswerCounts).
void GetFaceLoopEdges(const QVFace& face, QVTagList* outer, QVTagList* inner);
// Replaces the caller's list (when given) by the co-edges of all proper loops, outer first.
int GetFaceAllLoopEdges(const QVFace& face, QVTagList* coedges);
int GetFaceVertices(const QVFace& face, QVTagList& vertices);
QVTagList GetSharedEdges(const QVFace& face, const QVFace& other);
QVCoEdge GetCoEdgeBetweenFaces(const QVFace& face, const QVFace& other, QVLoop* loop);
// all receives the faces across the outer loops followed by those across the inner loops,
// repeats kept.
int GetAdjacentFacesByLoop(const QVFace& face, QVTagList& all, QVTagList* outer, QVTagList* inner);
QVBody CreateFaceSheetBody(const QVFace& face);
// A point inside the face (at a corner where no inside point is found), searched once while the
// shape revision stays.
QVPosition GetFaceInnerPoint(const QVFace& face);
// How often the answers above kept at a shape revision were found and taken since the process
// started (for tests and measurements).
struct TopologyAnswerCounts {
    long loopsFound = 0;
    long loopsKept = 0;
    long innerPointsFound = 0;
    long innerPointsKept = 0;
};
TopologyAnswerCounts GetTopologyAnswerCounts();
QVPosition GetFaceInteriorPoint(const QVFace& face);
int FindFaceExtremePos(const QVFace& face, const QVVector& d1, const QVVector& d2, const QVVector& d3,
                       QVPosition& extreme);
int GetFaceUVBox(const QVFace& face, double& uLow, double& uHigh, double& vLow, double& vHigh);
int GetFaceIdentifier(const QVFace& face);
int GetFaceMassCentre(const QVFace& face, QVPosition& centre, double accuracy);
int GetPlanarFaceParams(const QVFace& face, QVPosition& point, QVUnitVector& normal);
int IsPointOnFace(const QVFace& face, const QVPosition& point, int excludeEdges);

// Surfaces and lists.
int GetPlaneSurfaceParams(const QVSurface& surface, QVPosition& point, QVUnitVector& normal);
// 1 when the kernel removed the body's redundant topology, else 0.
int RemoveBodyRedundantTopology(const QVBody& body);
// 1 when found; *index (when given) the position of the first occurrence.
int FindTagInList(const QVTagList& list, int tag, int* index);
int AppendTagList(QVTagList& list, const QVTagList& other);

// Shortcuts of the handles: the value of one layer query without its status.
int GetEdgeEllipseParams(const QVEdge& edge, QVPosition& centre, double& majorRadius, QVVector& majorAxis,
                         double& minorRadius, QVVector& minorAxis);
double GetEdgeStartParam(const QVEdge& edge);
int GetCurveLineParams(const QVCurve& curve, QVPosition& point, QVVector& direction);
QVPosition GetPlaneOrigin(const QVSurface& surface);
// 1 when the handle holds another tag.
int TagDiffers(const MDLTagHandle& handle, int tag);
// Each face into the list of its surface type: planes, cylinders and cones, tori, spheres, others
// (also a failed query).
void SplitFacesBySurfaceType(const QVTagList& faces, QVTagList& planes, QVTagList& cylinders, QVTagList& tori,
                             QVTagList& spheres, QVTagList& others);
