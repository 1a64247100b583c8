// Free face and edge routines of the pocket mapper over tag lists: re-keying an edge map on the
// edges of a copied body, the one of a face set's two boundaries that touches given faces, blend
// faces trimmed from the ends of a face chain, a chain of coedges across a face chain, and whether
// the ends of two coedges reach given faces. They keep no state.
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVVector.h"

// Fills newMap with the values of oldMap moved from each old edge to the new edge at the same mid
// position (each coordinate within QV_RESABS): old edges in order, each taking the first new edge
// at its mid position that newMap does not hold yet. An old edge without an entry in oldMap takes
// nothing and leaves that new edge free for the old edges after it. 1 when the lists were walked;
// 0 (newMap untouched) when their counts differ or are 0.
int TransferEdgeMapByMidPoint(const QVTagList& oldEdges, const QVTagList& newEdges,
                              const AQVOrderedMap<int, int>& oldMap, AQVOrderedMap<int, int>& newMap);

// Of the two boundaries of the face set (outer loops only), the edges of the one whose first
// edge's first coedge has its face or the face across it among touchFaces, else of the other one,
// appended to outEdges in boundary order. 0 with outEdges unchanged when either list is empty or
// the set has not exactly two boundaries; else 1 when outEdges holds a tag afterwards.
int PickBoundaryEdgesTouchingFaces(const AQVList<int>& touchFaces, const AQVList<int>& setFaces,
                                   QVTagList& outEdges);

// Removes the first and then the last face of the chain when it is a convex blend (its chamfer or
// fillet has sizes of sign class 2) on a surface other than a plane. A chain that begins with a
// plane is left as it is.
void DropEndBlendFaces(AQVList<int>& faces);

// Appends start and then, for each face after the first in order, the first coedge of its outer
// loops that does not run along direction (either sense) and shares an end position with the last
// coedge taken; the walk ends at the first face that offers none. Tags already in outCoEdges are
// not repeated.
void ChainCoEdgesAcrossFaces(AQVList<int> faces, const QVVector& direction, const QVCoEdge& start,
                             QVTagList& outCoEdges);

// 1 when exactly two coedges are given and some face of faces meets a vertex of their edges
// (start and end of the first, then of the second); else 0.
int CoEdgeEndsTouchFaces(const AQVList<int>& coEdges, const AQVList<int>& faces);
