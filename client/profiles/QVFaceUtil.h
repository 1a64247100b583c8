// The face utilities of the region code: a stateless receiver object (make one on the stack per
// call) with the cached per-face queries, the loop co-edges of a face, face-set boxes and the
// growth of a face set along a machining direction.
//
// Per-face answers are kept in process-wide caches keyed by face tag, filled as the recognizers ask
// and emptied as a whole (aqv_clear_*) when a module mapper is destroyed; an entry is never updated
// on its own before that. The caches are unsynchronized and used only from the recognition thread.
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
