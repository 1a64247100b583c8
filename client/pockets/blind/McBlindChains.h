// Stateless operations of the blind recognizer on wall chains (coedge-id lists in running order),
// on face-id lists and on boxes: the face and side-face lists of a chain, blend splits, lengths,
// concave steps, greedy face chaining, chain start positions and wall coedge alignment; the tests
// that steer the wall-loop walk (off-axis coedges, chain references, blend stops, the floor-side
// test); and the opposite-face tests of a measuring segment along a chain extent.
//
// Lists are filled without repeats, so each keeps the order of first insertion; lists passed in are
// not changed unless said. Null faces or coedges give 0 and null handles; nothing is reported.
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVVertex.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/PositionPair.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class CflFeature;
class McPocketRecord;

// --- Face and chain lists ---------------------------------------------------------------------
// The own face of each coedge, in chain order.
AQVList<int> GetFacesOfCoEdges(const AQVList<int>& coedges);
// Per coedge its own face when not in faces, else the face across it when not in faces.
AQVList<int> GetSideFacesOfChain(const AQVList<int>& coedges, const AQVList<int>& faces);
// The features of the faces that carry a pocket blend attribute; every other face goes to plain.
AQVList<CflFeature*> SplitBlendFaces(const AQVList<int>& faces, AQVList<int>& plain);
// The outer-loop coedges of the face with convexity code 1 or 3 (concave) or 0 or 2 (convex).
void CollectConcaveOuterCoEdges(const QVFace& face, QVTagList& coedges);
void CollectConvexOuterCoEdges(const QVFace& face, QVTagList& coedges);
// The summed lengths of the coedges' edges.
double GetCoEdgeListLength(const AQVList<int>& coedges);
double GetCoEdgeTagListLength(const QVTagList& coedges);
// 1 for at least two coedges that do not all lie on one planar face.
int IsChainSpanValid(const AQVList<int>& coedges);
// 1 when consecutive faces that share a coedge meet at an edge of cached code neither 0 nor 2.
int HasSharpStepBetweenFaces(const AQVList<int>& faces);
// 1 when the cached code of some coedge's edge is 1 or 3.
int HasConcaveTagEdge(const QVTagList& coedges);
// 1 when consecutive faces of the chain share an edge of cached code 1 or 3.
int HasConcaveStepAlongChain(const AQVList<int>& coedges);
// 0 for an empty list or when the faces share edges none of which is concave; else 1 (also for
// faces that share no edge).
int HasConcaveCommonEdge(const AQVList<int>& faces);
// Greedy chain of faces from start through the faces of the list, each step taking the first
// remaining face bordering the current end: the faces reached into chain (emptied first), one edge
// per step into edges. 1 when every face of the list was reached.
int ChainFacesByAdjacency(const QVFace& start, const AQVList<int>& faces, AQVList<int>& chain,
                          AQVList<int>& edges);
// first when a coedge of firstEnd is in the chain, else second when a coedge of secondEnd is, else
// first; found tells whether an end matched.
QVPosition GetChainStartPosition(const AQVList<int>& chain, const QVPosition& first, const QVPosition& second,
                                 const AQVList<int>& firstEnd, const AQVList<int>& secondEnd, int& found);
// normalise(n x t) at the coedge's middle: n the normal of its own face, t its tangent.
QVVector GetInFaceNormal(const QVCoEdge& coedge);
// The coedge not running along the direction whose in-face normal is most aligned with it (the
// first one on ties); null when there is none.
QVCoEdge FindMostAlignedWallCoEdge(const AQVList<int>& coedges, const QVVector& direction);
// Reverses the direction when it points against the coedge's in-face normal.
void OrientAlongWallCoEdge(const QVCoEdge& coedge, QVVector& direction);

// --- Vertices and boxes ---------------------------------------------------------------------
// The start vertex of the coedge's edge when its point equals the position, else the end vertex.
QVVertex GetEdgeVertexAt(const QVCoEdge& coedge, const QVPosition& position);
// The first coedge of every edge at the vertex whose cached code is 0.
void CollectConvexEdgeCoEdgesAtVertex(const QVVertex& vertex, AQVList<int>& coedges);
// 1 when at least two coordinates of the position lie in the box's ranges (within 1e-6).
int BoxContainsPositionInTwoAxes(const QVBox& box, const QVPosition& position);

// --- Wall-loop walking tests ----------------------------------------------------------------
// The nearest coedge before (or after) the coedge in the list, connected end to start (or start
// to end) through the coedges passed over, whose ends project apart along the direction.
QVCoEdge FindPrecedingOffAxisCoEdge(const QVCoEdge& coedge, const QVVector& direction, const AQVList<int>& list);
QVCoEdge FindFollowingOffAxisCoEdge(const QVCoEdge& coedge, const QVVector& direction, const AQVList<int>& list);
// The chain reference of a coedge on a planar (or curved) face: 1 with the unit vector, 0 with it
// null. The planar reference leaves the point at the origin. A coedge along the direction takes
// the reference from the off-axis coedge of the list that precedes it in the walk; with preceding
// 0, for a walk against the loops' sense, from the one that follows it.
int GetPlanarChainDirection(const QVCoEdge& coedge, const QVVector& direction, const AQVList<int>& list,
                            QVPosition& point, QVVector& vector, int preceding = 1);
int GetCurvedChainDirection(const QVCoEdge& coedge, const QVVector& direction, const AQVList<int>& list,
                            QVPosition& point, QVVector& vector, int preceding = 1);
// 0 when a reference was derived (by the face of the coedge), 1 when not.
int LacksChainDirection(const QVCoEdge& coedge, const QVVector& direction, const AQVList<int>& list,
                        QVPosition& point, QVVector& vector, int preceding = 1);
// The first coedge after (before) this one around its loop that does not run along the direction;
// null when the loop comes back to the coedge.
QVCoEdge FindNextOffAxisCoEdge(const QVCoEdge& coedge, const QVVector& direction);
QVCoEdge FindPreviousOffAxisCoEdge(const QVCoEdge& coedge, const QVVector& direction);
// The concave outer-loop coedges of the face whose middle tangent is parallel to the coedge's.
void CollectParallelConcaveCoEdges(const QVFace& face, const QVCoEdge& coedge, QVTagList& out);
// 1 when the other coedge's middle lies within the length bound of the coedge's neighbours.
int IsOppositeCoEdgeNear(const QVCoEdge& coedge, const QVCoEdge& other);
// 1 when the walk at the coedge is blocked by an opposite coedge; 1 too for a null face or coedge.
int IsBlendRunBlocked(const QVFace& face, const QVCoEdge& coedge, const QVCoEdge& previous);
// 1 when no vertex of the face lies below the record's first floor face along its axis.
int IsFaceAboveFloor(const QVFace& face, const McPocketRecord& record);

// --- Opposite-face tests along a chain extent -----------------------------------------------
// 1 when the position projects strictly between the segment's ends (1e-8).
int ProjectsInsideSegment(const QVPosition& position, const PositionPair& segment);
// 1 when the low or high corner of the face's box projects inside the segment; distance (when
// given) the nearer of the two corners' distances from the start.
int FaceBoxCornerInsideSegment(const QVFace& face, const PositionPair& segment, double* distance = nullptr);
// The faces across the convex outer-loop coedges of the faces.
AQVList<int> GetFacesAcrossConvexEdges(const AQVList<int>& faces);
// The box of the coedges' edges.
QVBox GetCoEdgeListBox(const AQVList<int>& coedges);
// Two axis segments from the low corner when the coedges' box is flat along x, y or z.
int GetFlatBoxAxes(const AQVList<int>& coedges, PositionPair& first, PositionPair& second);
// 1 when the face faces against the segment's direction.
int FaceOpposesSegment(const QVFace& face, const PositionPair& segment);
// The face's convex outer-loop coedges that are in the list.
AQVList<int> GetFaceConvexCoEdgesInList(const QVFace& face, const AQVList<int>& coedges);
// 1 when the position lies strictly inside the edge's box along every axis with extent.
int PositionInsideEdgeBox(const QVEdge& edge, const QVPosition& position);
// 1 when the edge's closest point to the position lies along the segment's direction.
int EdgeFacesAlongSegment(const QVEdge& edge, const QVPosition& position, const PositionPair& segment);
// 1 when an end of the coedge lies inside the box of an edge of the list reached along the segment.
int CoEdgeEndFacesAlongSegment(const QVCoEdge& coedge, const AQVList<int>& coedges, const PositionPair& segment);
// 1 when the coedge's in-face normal at its start, middle or end points against the segment.
int CoEdgeTurnsAgainstSegment(const QVCoEdge& coedge, const PositionPair& segment);

// --- Fillet-radius checks -------------------------------------------------------------------
class QVMcPocketFeature;
// 1 with the absolute radius when the face is the face of a constant-edge fillet.
int GetFaceFilletRadius(const QVFace& face, double& radius);
// The blends held by the faces of first, then of second, each once.
AQVList<CflFeature*> CollectFaceBlendFeatures(const AQVList<int>& first, const AQVList<int>& second);
// 1 when an edge of an inner loop of the face is concave (cached code 1 or 3).
int FaceHasConcaveInnerEdge(const QVFace& face);
// 1 when the fillets across the face's smooth concave outer edges have different radii that the
// pocket's blends do not all cover.
int HasUnevenFilletRadii(const QVFace& face, const AQVList<CflFeature*>& pocketBlends);
// The sheet edges of the pocket's body (first face) mapped through the model edges at the same
// middle position to the faces the map gives them; each model edge is used once.
void MapSheetEdgesToFaces(QVMcPocketFeature* pocket, const QVTagList& coedges, const AQVOrderedMap<int, int>& map);
// 1 for a cylinder, cone or extrusion (flag 0 when its axis runs along the direction).
int CheckAxialFaceDirection(const QVFace& face, const QVVector& direction, int& flag);
// The same, and 1 for a plane too (flag 0 when the plane contains the direction).
int CheckWallFaceDirection(const QVFace& face, const QVVector& direction, int& flag);

// --- Boundary-edge tests --------------------------------------------------------------------
// The plane normal of a planar face, else the face normal at a point inside the face.
QVUnitVector GetFaceDirection(const QVFace& face);
// 1 when every corner edge of the record is convex or smooth convex (an empty list gives 1).
int AreCornerEdgesConvex(const McPocketRecord& record);
// The run of consecutive loop coedges through the coedge whose tags are listed (the coedge
// itself always), appended to out.
void CollectChainedCoEdges(const QVCoEdge& coedge, const QVTagList& list, QVTagList& out);
// The edge's coedge on the face of the list's first coedge, or a null coedge.
QVCoEdge GetEdgeCoEdgeOnListFace(const QVTagList& list, const QVEdge& edge);
// 1 when both edges are straight and lie on one line (within the spline tolerance).
int AreCollinearLineCoEdges(const QVCoEdge& a, const QVCoEdge& b);
int AreCoEdgesCollinear(const QVCoEdge& a, const QVCoEdge& b);
// The next coedge of the loop (backwards after a concave tangent junction) that is listed and not
// collinear with the coedge, passing over the first one reached; null when there is none.
QVCoEdge FindNextNonCollinearListCoEdge(const QVTagList& list, const QVCoEdge& coedge);
// 1 with the boundary edge chosen along the loop from the edge, else 0 and a null edge.
int SelectBoundaryEdge(const QVTagList& list, const QVEdge& edge, QVEdge& chosen);

// --- Opposite walls of a wall-chain pocket ---------------------------------------------------
// The two opposite walls of a wall-chain pocket across its chain, the blends along the two wall
// walks, the two wall positions and the width between them.
struct McWallPairRecord {
    AQVList<int> ChainCoEdges;        // the wall walk that shares coedges with the chain
    AQVList<int> OtherCoEdges;        // the other wall walk
    AQVList<int> Walls1;              // walls whose normal points along the axis
    AQVList<int> Walls2;              // walls whose normal points against the axis
    AQVList<int> BlendFaces;          // blend faces next to the faces of both walks
    AQVList<int> ChainFaces;          // faces of the chain's coedges, in chain order
    AQVList<int> ChainSideBlendFaces; // faces of the qualifying blends across ChainCoEdges
    AQVList<int> OtherSideBlendFaces; // the same across OtherCoEdges
    QVUnitVector Axis;
    AQVList<CflFeature*> ChainBlends; // features of BlendFaces
    AQVList<CflFeature*> OtherSideBlends;
    AQVList<CflFeature*> ChainSideBlends;
    QVPosition Position1; // wall point reached farthest along the axis
    QVPosition Position2; // wall point reached farthest against the axis
    double Width = 0.0;
};

// 1 when a blend face lies across an outer coedge of a face of the coedges (faces and features
// appended).
int CollectBlendNeighbours(const AQVList<int>& coedges, AQVList<int>& faces, AQVList<CflFeature*>& blends);
// 1 (and the side blend lists set) when either walk has blends springing from it.
int CollectSideBlends(McWallPairRecord& record);
// The faces across the chain faces' convex outer coedges whose normals point along (plus) or
// against (minus) the axis, then filtered by their normal side.
void CollectWallFacesBySide(const McWallPairRecord& record, AQVList<int>& plus, AQVList<int>& minus);
// Faces leave along when their normal does not point along the direction, against when it does
// not point against it; nothing when either list is empty.
void FilterFacesByNormalSide(AQVList<int>& along, AQVList<int>& against, const QVVector& direction);
// The side-1 then side-2 faces of the blend that are not in the list.
void AddCflSupportFacesNotIn(CflFeature* blend, const AQVList<int>& faces, AQVList<int>& out);
// For the coedges across which a blend face lies: the blend face leaves others and the blend's
// support faces not in faces are appended to out.
void CollectBlendSupportFaces(const AQVList<int>& coedges, const AQVList<int>& faces, AQVList<int>& out,
                              AQVList<int>& others);

// --- Closed wall-loop pockets ----------------------------------------------------------------
class McPocketRecognitionContext;
class QVLoop;
// The faces reached across the loop's coedges through blends, in the reverse of the loop order;
// 1 when every coedge resolved (0 at the first that does not).
int CollectLoopWallFaces(const QVLoop& loop, AQVList<int>& walls);
// The blends crossed from the loop's coedges, each once, up to the first coedge that does not
// resolve.
void CollectLoopBlendFeatures(const QVLoop& loop, AQVList<CflFeature*>& blends);
// 1 when the face has an inner loop.
int FaceHasInnerLoops(const QVFace& face);
// Coplanar floor faces are told by AreFacesCoplanar (modelutil/FaceComparisons.h).
// For each wall and the one after it (the first after the last) the edge they share; 0 at once
// when a pair shares none.
int CollectWallCornerEdges(const AQVList<int>& walls, AQVList<int>& edges);

// --- Side-face rings of open pockets -------------------------------------------------------
// 1 when the coedge before (after) this one is concave and their junction is not of class 1.
int IsConcaveTangentJunctionBefore(const QVCoEdge& coedge);
int IsConcaveTangentJunctionAfter(const QVCoEdge& coedge);
// 1 when the coedge may link two faces of a side-face ring: smooth concave, straight along the
// direction, between outer loops, with no concave junction at either end, on a face without
// concave inner edges, and (with a reference) on the inner side of the reference coedge.
int IsLinkingCoEdge(const QVCoEdge& coedge, const QVCoEdge& reference, const QVVector& direction);
// 1 (and the reference replaced) when exactly one coedge of the candidate shared with the
// current face links them.
int FindSingleLinkingCoEdge(const QVFace& candidate, const QVFace& current, const QVVector& direction,
                            QVCoEdge& reference);
// The faces linked to the start face one after another (without the start face), excluded faces
// left out.
void GrowLinkedFaceChain(AQVList<int>& chain, const QVFace& start, const QVVector& direction,
                         const AQVList<int>& excluded);
// The longest shared edge of each consecutive pair of the ring (the last with the first); 0 for a
// pair that shares none.
void CollectLongestSharedEdges(AQVList<int>& edges, const AQVList<int>& ring);
// 1 when the point lies strictly inside the sphere on the diameter from a to b.
int IsPointBetween(const QVPosition& x, const QVPosition& a, const QVPosition& b);
// The faces whose closest point to the position lies in its plane normal to the direction: those
// with the normal there along the direction into level (cleared first), the others into other.
void ClassifyFacesAtLevel(const QVPosition& position, const QVVector& direction, const AQVList<int>& faces,
                          AQVList<int>& level, AQVList<int>& other);
// The open (kind 7) pockets of the list whose side faces share a face with the merged pocket's.
void CollectSharedOpenPockets(QVMcPocketFeature* merged, const AQVList<QVMcPocketFeature*>& pockets,
                              AQVList<QVMcPocketFeature*>& shared);

// --- Blend-face rules --------------------------------------------------------------------------
// Faces on one surface are told by AreFacesOnOneSurface (profiles/QVFaceUtil.h).
// 1 when the coedge is a side-1 (else side-2) edge of the blend and that side's faces lie on one
// surface.
int IsBlendSideOnOneSurface(CflFeature* blend, const QVCoEdge& coedge);
// 1 when the blend is a chamfer whose first side-1 and side-2 faces are both in the list; the
// side face lists are copied out for a chamfer.
int GetChamferSideFacesInList(CflFeature* blend, const AQVList<int>& faces, AQVList<int>& side1,
                              AQVList<int>& side2);
// The face goes between the first side-1 and side-2 faces of the cyclic order: appended when they
// are the last and the first, inserted at the larger position when they are neighbours.
void InsertFaceBetweenSideFaces(int face, AQVList<int>& order, const AQVList<int>& side1, const AQVList<int>& side2);
// The edges of the face's outer loops without the blend's fourth id list (copied to fourth).
void CollectFaceEdgesOutsideBlend(CflFeature* blend, const QVFace& face, AQVList<int>& edges, AQVList<int>& fourth);
// The smooth concave outer coedges of a vertex blend's face, its fourth id list left out.
void CollectVertexBlendSmoothConcaveCoEdges(CflFeature* blend, AQVList<int>& coedges);
// Per blend its vertex-blend coedges, then its side-1 and side-2 edges; the number of blends.
int CollectBlendEdges(const AQVList<CflFeature*>& blends, AQVList<int>& edges);
// Removes every face that belongs to a pocket; the count left.
int RemovePocketAttributedFaces(AQVList<int>& faces);
// 1 when a face of the list is in first and found in second from index (written back).
int FindFaceInBothLists(const AQVList<int>& faces, const AQVList<int>& first, const AQVList<int>& second, int& index);
// The base line of a ring face: the middle of its first shared coedge with another face of the
// chain, and the middle of the second projected on the line through the first across the face.
void GetChainFaceBaseLine(const QVFace& face, const AQVList<int>& chain, QVPosition& first, QVPosition& second);
// 1 when a corner of a floor face's box of the kind-1 pocket lies across a ring face of the merged
// pocket (their axes parallel).
int IsPocketFloorBetweenChainFaces(QVMcPocketFeature* pocket, QVMcPocketFeature* merged);
// 0 when a kind-1 pocket of the list beside the ring forbids the merge (or without a merged pocket).
int IsMergeAllowed(QVMcPocketFeature* merged, const AQVList<QVMcPocketFeature*>& pockets);

// --- Wall-chain pocket faces -----------------------------------------------------------------
// 1 when the face is planar, every outer-loop coedge of it is convex or smooth convex, and it
// borders a face of the list.
int IsConvexPlanarNeighbour(const AQVList<int>& faces, const QVFace& face);
// Recognizes fillets on the faces across the face's smooth outer coedges that hold no blend yet
// and marks them; 1 when fillets were found and no sharp concave edge was met.
int RecognizeWallFillets(const QVFace& face);
