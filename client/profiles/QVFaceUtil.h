// The face utilities of the region code: a stateless receiver object (make one on the stack per
// call) with the cached per-face queries, regions and chains of face sets, shared co-edges,
// neighbours and loop co-edges, points, areas and parameters, matching and split faces, boxes and
// extents, directions and surface tests, and the growth of a face set along a machining direction.
//
// Per-face answers are kept in process-wide caches keyed by face tag, filled as the recognizers ask
// and emptied as a whole (aqv_clear_*) when a module mapper is destroyed. Each entry also keeps a
// signature of what it was computed from (the face's body, surface, loops, fins, edges and vertex
// positions); when a lookup finds that the face behind the tag has changed, was deleted or its tag
// was handed to another face, the body has changed under the caches and all of them are emptied
// (co-edge lists already handed out stay valid until the next aqv_clear_entity_list_cache). The
// caches are unsynchronized and used only from the recognition thread.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"

// The cached properties of one face. A flag tells whether its value is valid; the surface class 5
// and the simplified type 7 stand both for "cannot be told" and for "not computed", so such a face
// is asked again on every call.
struct QVFaceProperties {
    int hasInnerPoint = 0;
    int hasNormal = 0;
    int hasInnerLoops = 0;
    QVPosition innerPoint;
    int surfaceClass = 5;
    int simplifiedType = 7;
    QVUnitVector normal;
    QVTagList innerLoops;
};

class QVFaceUtil {
public:
    QVFaceUtil() = default;

    // Cached accessors: each computes its value once per face (class 5 and type 7 excepted).
    // A point inside the face.
    QVPosition GetFaceInnerPointCached(int face);
    // The outward unit normal of a planar face; the null vector for any other face.
    QVUnitVector GetFacePlaneNormalCached(int face);
    // Surface class: 0 plane, 1 cylinder or cone, 2 sphere, 3 torus, 4 other, 5 no surface or
    // cannot be told.
    int GetFaceKindCached(int face);
    // Simplified surface type: 0 plane, 1 cylinder or cone, 2 sphere, 3 torus, 4 other,
    // 5 extrusion, 6 surface of revolution, 7 cannot be told.
    int GetFaceSimplifiedTypeCached(int face);
    // A copy of the tags of the face's inner loops.
    QVTagList GetFaceInnerLoopsCached(int face);
    // The surface class, uncached.
    int ComputeFaceSurfaceClass(int face);

    // Appends the co-edge tags of the outer loops and of the inner loops of the face (either
    // output may be null), each loop walked from its first co-edge by next.
    void GetFaceOuterInnerEdges(int face, QVTagList* outer, QVTagList* inner);
    // The co-edges of every loop of the face from the co-edge-list cache, which keeps the list;
    // returns the count. The list is valid until aqv_clear_entity_list_cache.
    int GetFaceCoEdgesCached(int face, const QVTagList*& coedges);

    // The surface class of the face (uncached) and, for planes, cylinders, cones and tori, their
    // parameters: a point (of the plane or the axis), the normal (turned by the face's sense) or
    // the axis, the radius and the half angle (a torus: its major radius; half angle untouched).
    // 1 when the parameters were read, 0 for other classes.
    int GetFaceSurfaceParams(int face, int& surfaceClass, QVPosition& point, QVUnitVector& direction,
                             double& first, double& second);
    // The co-edges of q that border r, scanning the shorter of the two cached co-edge lists.
    void GetCommonCoEdges(int q, int r, QVTagList& out);
    // Adds, once each, the co-edges of the list whose adjacent face is the face.
    void FilterCoEdgesByAdjacentFace(int face, const QVTagList& coedges, QVTagList& out);
    // Add, once each, the co-edges of q bordering each other face of the set; of a bordering b for
    // every a of A and b of B (a != b); of face i bordering face j for every i < j.
    void CollectCommonEdgesWithFace(int q, const AQVList<int>& faces, QVTagList& out);
    void CollectCommonEdgesOfLists(const AQVList<int>& a, const AQVList<int>& b, QVTagList& out);
    void CollectCommonEdgesInList(const AQVList<int>& faces, QVTagList& out);

    // ---- Regions of face sets ----
    // 1 when the set has fewer than two faces or is one connected region.
    int IsFaceSetConnected(const AQVList<int>& faces);
    // The co-edges (edges, in co-edge order, repeats kept) of the outer boundary of the set: its
    // only boundary, or the one whose edge box has the longest diagonal (the first on ties).
    void GetOuterBoundaryCoEdges(const AQVList<int>& faces, AQVList<int>& out, int withInnerLoops);
    void GetOuterBoundaryEdges(const AQVList<int>& faces, AQVList<int>& out, int withInnerLoops);
    // Appends one new face set per connected piece (connected across any loop).
    void SplitIntoConnectedFaceGroups(const AQVList<int>& faces, AQVList<AQVList<int>*>& groups);
    // The number of those pieces, found from the faces across every proper loop at once, without
    // asking each loop whether it is external.
    int CountConnectedFaceGroups(const AQVList<int>& faces);
    // Deletes the inner lists (not the outer list's nodes); returns the number of entries.
    int DeleteFaceGroups(AQVList<AQVList<int>*>& groups);
    // Largest group first.
    void SortFaceGroupsBySize(AQVList<AQVList<int>*>& groups);
    // 1 when the first set is not null and holds more faces than the (not null) second, 0 for a
    // null set, else -1.
    static int CompareFaceGroupSizes(AQVList<int>* const& a, AQVList<int>* const& b);
    // 1 when a walk that always steps to the first new neighbour covers the set and ends next to
    // its first face; chain receives the faces in walking order.
    int CollectConnectedFaces(const AQVList<int>& faces, AQVList<int>& chain);
    // For each face, the co-edge by which it borders the next face of the set (the last the first);
    // returns the number of faces.
    int GetChainCoEdges(const AQVList<int>& faces, QVTagList& out);

    // Groups the faces of a connected set by the loops of its outline seen along the direction;
    // 1 when at least one group was appended. Temporary sheets are deleted on every path.
    int GroupFacesByProjectedLoops(const AQVList<int>& faces, const QVUnitVector& direction,
                                   AQVList<AQVList<int>*>& out);
    // Projects the edges' curves along the planar sheet's normal onto it, reaching as far as
    // maxDistance, and imprints them; 1 when the kernel imprinted them.
    static int ImprintEdgesAlongNormal(const QVBody& sheet, const AQVList<int>& edges, double maxDistance);

    // ---- Neighbours ----
    // Outputs receive each face once unless said otherwise.
    // The faces across any loop of each face; returns the input's size.
    int AddAdjacentFaces(const AQVList<int>& faces, AQVList<int>& out);
    // The faces next to the set and not in it; with flag 1 without those reached only through an
    // inner loop without concave co-edges (the wall of a hole through a floor).
    void GetFaceSetNeighbours(const QVTagList& faces, QVTagList& out, int flag);
    // Grows the set by every face connected to it that is in neither set.
    void FloodFillFaces(const AQVList<int>& barrier, AQVList<int>& faces);
    // The faces across the outer loops of each face (all outer loops; the first outer loop).
    void AddOuterLoopNeighbours(const AQVList<int>& faces, AQVList<int>& out);
    void AddOuterLoopNeighbourFaces(const AQVList<int>& faces, AQVList<int>& out);
    // The faces across the outer loops that meet the face at a concave (1 or 3) co-edge.
    void GetConcaveNeighbours(int face, AQVList<int>& out);
    // Empties out, then the faces across the outer-loop co-edges of code 0.
    void GetConvexOuterNeighbours(int face, AQVList<int>& out);
    // The B faces that meet A at convex (code 0) co-edges.
    void GetFacesAcrossConvexCommonEdges(const AQVList<int>& a, const AQVList<int>& b, AQVList<int>& out);
    // The faces across the outer loops and those touching the face only at a vertex (not those
    // across inner loops).
    void GetFaceVertexNeighbours(int face, AQVList<int>& out);
    // Appends the faces across the outer loops, then adds the vertex neighbours.
    void GetFaceNeighbourhood(int face, AQVList<int>& out);
    int AddFaceSetNeighbourhood(const AQVList<int>& faces, AQVList<int>& out);
    int AddFaceSetVertexNeighbours(const AQVList<int>& faces, AQVList<int>& out);
    int TouchesAnyFace(int face, const AQVList<int>& faces);
    // 1 when every face of a non-empty set borders the face.
    int AllFacesBorderFace(int face, const AQVList<int>& faces);
    // Appends each face of the set that the face's outer boundary runs over without touching it.
    int CollectFacesTouchedByOuterBoundary(int face, const AQVList<int>& faces, AQVList<int>& out);
    // 1 when some face of B borders a face a of A along an inner loop of a.
    int DoFacesMeetAtInnerLoop(const AQVList<int>& a, const AQVList<int>& b);
    int FaceListsShareFace(const AQVList<int>& a, const AQVList<int>& b);
    // Appends each face of A found in B, in A's order (repeats of A kept).
    void KeepFacesInList(const AQVList<int>& a, const AQVList<int>& b, AQVList<int>& out);

    // ---- Loop co-edges, edges and vertices ----
    // Outer and inner loop co-edges whose edge is of the concave (convex) family.
    void FilterFaceLoopEdgesByConvexity(int face, QVTagList* outer, QVTagList* inner);
    void FilterFaceLoopConvexEdges(int face, QVTagList* outer, QVTagList* inner);
    int CountOuterConcaveCoEdges(int face);
    void GetOuterLoopConvexCoEdges(int face, QVTagList& out);
    void GetOuterLoopConcaveLineCoEdges(int face, QVTagList& out);
    void KeepLineCoEdges(const QVTagList& coedges, QVTagList& out);
    // The outer-loop co-edges of code 1 or 3 (their edges); return the input's size.
    int GetOuterConcaveEdges(const AQVList<int>& faces, AQVList<int>& out);
    int GetOuterConcaveCoEdges(const AQVList<int>& faces, QVTagList& out);
    void GetOuterLoopCoEdges(const AQVList<int>& faces, QVTagList& out);
    void GetOuterLoopVertices(int face, QVTagList& out);
    int CollectFacesWithTangentOuterEdge(const AQVList<int>& faces, AQVList<int>& out);
    int FaceHasNonConvexInnerEdge(int face);
    // 1 when a loop passes a vertex twice (a one-edge ring without vertices does not count).
    int FaceHasLoopWithRepeatedVertex(int face);
    int IsPointOnOuterLoop(int face, const QVPosition& point);
    int AllFaceEdgesStraight(int face);

    // ---- Points, areas and parameters ----
    // The mass centre of a curved face; of a planar face with its holes filled. 0 for the null face.
    int GetFaceCentroid(int face, QVPosition& out);
    int GetPlanarFaceCentroidFilled(int face, QVPosition& out);
    // The area inside the outer loop of a planar face, holes included; 0 for other faces.
    double GetPlanarFaceOuterArea(int face);
    // The planar face with the largest area inside its outer loop (the first of equal areas).
    void GetPlanarFaceWithLargestOuterArea(QVFace& out, const AQVList<int>& faces);
    int FindInteriorPoint(int face, QVPosition& out);
    // For a planar face with straight edges: a point between two edge middles inside the outer
    // loop; found is set to 1 when one is found, the outputs are left alone otherwise.
    void FindInteriorPointOfStraightPlanarFace(int face, QVPosition& out, int& found);
    // The sum of the angles seen from the point between the start points of consecutive co-edges.
    double GetWindingAngle(const QVTagList& coedges, const QVPosition& point);
    // (u, v) of the point, moved by one period into the face's box where the surface is closed.
    int AdjustParamsToFaceRange(int face, const QVPosition& point, double& u, double& v);
    // nu curves of constant u and nv of constant v from the low end of the face's box (the high
    // end not reached); the caller owns them. 0 when both counts are 0.
    int MakeFaceIsoCurves(int face, int nu, int nv, QVTagList& uCurves, QVTagList& vCurves);

    // ---- Matching and split faces ----
    // 1 when sheets of the two sets, cleaned of redundant topology, match face by face within
    // each surface type (MatchFaceLists).
    int AreFaceSetsAlike(const AQVList<int>& a, const AQVList<int>& b);
    // 1 when the outer loops (and, with the flag, the inner loops) pair off: equal co-edge counts
    // and loop boxes within 100 x QV_RESABS.
    int DoFaceLoopsMatch(int p, int q, int withInner);
    // The first face of the list that is a split piece of the face's surface next to it; 0 when none.
    int FindSplitFaceInTagList(int face, const QVTagList& faces, int& out);
    int FindSplitFaceInList(int face, const AQVList<int>& faces, int& out);
    // Appends the face, then every other face of the set on its surface, in order.
    void CollectFacesOnSameSurface(int face, const AQVList<int>& faces, AQVList<int>& out);
    // 1 when a curved face lies between two planes that face each other across it: code 1 for two
    // smooth outer-loop co-edges whose planar neighbours' co-edges run opposite (angle within the
    // tolerance of pi), code 2 for a single smooth co-edge; 0 with code 0 when it has none. A
    // planar face gives 0 with the code untouched.
    int FindOpposedPlanarNeighbours(int face, double angleTolerance, int& code);
    // Appends (as new AQVList<int> lists the caller owns) the runs of co-edges where the common
    // boundary of two faces on one surface leaves the line of their shared edges and comes back:
    // q's co-edges of the detour followed by r's. Returns the number of entries of out.
    int GetDetourCoEdgeRuns(int q, int r, AQV_Lin_List& out);
    // The angle the co-edges sweep around the axis (0 to 2 pi) for surface classes 1 and 3.
    double GetAngularSpanAroundAxis(const QVTagList& coedges, const QVVector& axis, const QVPosition& axisPoint,
                                    int surfaceClass);

    // ---- Boxes and extents ----
    // The union of the boxes of the faces; a default (empty) box for an empty set.
    QVBox FaceListBox(const AQVList<int>& faces);
    // Appends every face of the body whose box lies in or overlaps the box; the output's count.
    int GetBodyFacesInBox(int body, const QVBox& box, AQVList<int>& out);

    // The box of the face's six extreme points along the axes; the empty box for the null face.
    QVBox GetFaceExtremeBox(int face);
    QVBox GetFaceExtremeBoxFromPoints(int face);
    // Adds the seeds, then each candidate whose box overlaps the box of a seed.
    void AddFacesTouchingBoxes(const QVTagList& candidates, const AQVList<int>& seeds, AQVList<int>& out);
    // The first face, replaced by each later face whose box contains the chosen one's.
    void GetFaceWithEnclosingBox(const AQVList<int>& faces, int& out);
    // The lowest and the highest point of the set along the direction; 0 for an empty set.
    int GetFaceSetExtentAlongDirection(const AQVList<int>& faces, const QVVector& direction, QVPosition& low,
                                       QVPosition& high);
    // A point of a planar face farthest along the direction from the origin; 0 when not planar.
    int GetFaceExtremePointAlongDirection(int face, const QVVector& direction, const QVPosition& origin,
                                          QVPosition& out);
    // b when b's box has the longer diagonal, else a.
    void PickFaceWithLargerBox(QVFace& out, int a, int b);
    // Smallest box first.
    void SortFacesByBoxSize(AQVList<int>& faces);

    // ---- Directions and surface tests ----
    // The plane normal (kind 0) or the axis (kinds 1 and 3); 1 when found. A free-form face sets
    // freeForm to 1 and gives 0.
    int GetFaceDirection(int face, QVUnitVector& direction, int& freeForm);
    int IsCylindricalFaceConvex(int face);
    int IsFaceCylinder(int face);
    int IsFaceConeOrCylinder(int face);
    int IsFacePlaneCylinderOrExtrusion(int face);
    int AllFacesPlanar(const AQVList<int>& faces);
    int AllFacesConeOrCylinder(const AQVList<int>& faces);
    void CollectPlanarFaces(const AQVList<int>& faces, AQVList<int>& out);
    int FindFirstPlanarFace(const AQVList<int>& faces, int& out);
    // 1 when every edge of the face's first loop meets the neighbouring face at a right angle.
    int AreFirstLoopEdgesPerpendicular(int face);
    // parallel() of the two plane normals; 0 unless both faces are planar.
    int ArePlanarFacesParallel(int a, int b);
    // Adds each planar face of the set parallel to the planar face (either sense); the set's size.
    int CollectParallelPlanarFaces(int face, const AQVList<int>& faces, AQVList<int>& out);
    // 1 when every face has a plane normal parallel to the vector (either sense); 1 when empty.
    int AreFaceNormalsParallelTo(const AQVList<int>& faces, const QVVector& vector);
    // 1 when both are planar with normals between 85 and 95 degrees apart (exclusive, QV_RESABS in).
    int ArePlanarFacesNearlyPerpendicular(int a, int b);
    // 1 when consecutive planar faces of the set lie in one plane within the tolerance.
    int ArePlanarFacesCoplanar(const AQVList<int>& faces, double tolerance);

    // Local face collection along a direction: for each seed not yet in the output, the faces
    // grown from it along the direction, then every body face in or touching the grown set's box
    // enlarged by 1000 x QV_RESABS, added once each. Returns the number of seeds.
    int CollectFacesAlongDirection(int body, const AQVList<int>& seeds, AQVList<int>& out,
                                   const QVUnitVector& direction);
    // Adds the face and, recursively, the outer-loop neighbours that continue the feature along
    // the direction: walls parallel to it reached across edges that are not convex, or convex
    // edges that do not run tangentially into their neighbours.
    void GrowFacesAlongDirection(int face, AQVList<int>& set, const QVUnitVector& direction);
    // 0 with parallel set: a wall parallel to the direction; 0 without: a plane facing along the
    // direction; 1: any other face (also a plane facing against it). parallel is only ever set.
    int ClassifyFaceAgainstDirection(int face, const QVUnitVector& direction, int& parallel);
    // 1 when a co-edge shared by the two faces, or its partner, runs tangentially (junction class 1)
    // into its next or from its previous co-edge.
    int HasTangentJunctionAtSharedEdges(int face, int other);
};

// 1 when p and q share neither an edge nor a vertex, their boxes overlap and the middle or the
// start of an outer-loop co-edge of p lies on q.
int DoesOuterBoundaryTouchFace(int p, int q);
// 1 when the co-edge is one of an inner loop of the face.
int IsCoEdgeOnInnerLoop(int coedge, int face);
// 1 when the sets have equal counts and every face of the first has its own partner in the
// second: the first free face with the same box (100 x QV_RESABS) and matching loops decides,
// for surface type 4 only when it also lies on the same surface.
int MatchFaceLists(const AQVList<int>& faces, const AQVList<int>& others, int surfaceType);
// 1 when every face lies on the first one's surface; 0 for an empty set.
int AreFacesOnOneSurface(const AQVList<int>& faces);
// 1 when p and q have one surface type, lie on one surface and share an edge.
int AreSplitFacesOfOneSurface(int p, int q);
// 1 when the second face's box has the longer diagonal, else -1 (the face-box ordering).
int CompareFaceBoxSizes(const int& a, const int& b);

// Empty the face property cache, the face co-edge-list cache (deleting its lists) and the face
// point cache.
void aqv_clear_face_property_cache();
void aqv_clear_entity_list_cache();
void aqv_clear_entity_map_cache();
// The face point cache, copied out into the map and replaced by a copy of the map.
void aqv_copy_entity_map_cache(AQVOrderedMap<int, QVPosition>& map);
void aqv_store_entity_map_cache(const AQVOrderedMap<int, QVPosition>& map);
