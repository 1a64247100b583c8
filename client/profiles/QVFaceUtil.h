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

    // The union of the boxes of the faces; a default (empty) box for an empty set.
    QVBox FaceListBox(const AQVList<int>& faces);
    // Appends every face of the body whose box lies in or overlaps the box; the output's count.
    int GetBodyFacesInBox(int body, const QVBox& box, AQVList<int>& out);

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

// Empty the face property cache, the face co-edge-list cache (deleting its lists) and the face
// point cache.
void aqv_clear_face_property_cache();
void aqv_clear_entity_list_cache();
void aqv_clear_entity_map_cache();
// The face point cache, copied out into the map and replaced by a copy of the map.
void aqv_copy_entity_map_cache(AQVOrderedMap<int, QVPosition>& map);
void aqv_store_entity_map_cache(const AQVOrderedMap<int, QVPosition>& map);
