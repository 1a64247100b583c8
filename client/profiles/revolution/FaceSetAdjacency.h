// Adjacency questions over lists of face and edge tags: whether a face set is closed off by
// bounding faces, how a strip of faces or a set of edges is put in chain order, whether faces are
// edge-connected, which candidate first borders a face, and the reordering of items that run
// parallel to a list of edges. Two faces are adjacent when one of them has a co-edge whose face
// across is the other. The input lists are never changed; on failure an output list keeps what
// was added before it.
#pragma once

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"

// 1 when every co-edge of every face of the set borders a face of the set, a bounding face or
// runs along a passable edge. With openFaces null the answer is 0 at the first open co-edge;
// otherwise every face with an open co-edge is added to openFaces once, in set order.
int IsFaceSetEnclosed(const AQVList<int>& faceSet, const AQVList<int>& boundingFaces, const AQVList<int>& passableEdges,
                      AQVList<int>* openFaces);

// Orders the faces into a strip from one end (the first face with exactly one neighbour among the
// others, else the last face) by repeatedly taking the first remaining face adjacent to the
// current one. false for an empty list, for a face without any neighbour met before the start,
// and when the ordered list was not empty on entry. Faces that the walk cannot reach stay out.
bool OrderFacesIntoStrip(AQVList<int> faces, AQVList<int>& ordered);

// The index of the first candidate adjacent to the face; false with index untouched when none.
bool FindFirstAdjacentFace(int face, const AqvLinkList<int>& candidates, int& index);

// true when every face is reached from the first through adjacent faces of the list (always for
// fewer than two faces).
bool AreFacesConnected(const AqvLinkList<int>& faces);

// Chains the edges end to end (ends coincide within QV_RESABS), growing the chain at its front and
// back. 1 when every edge joined the chain; 0 for an empty list, a repeated edge or an edge that
// never meets the chain.
int ChainEdgesEndToEnd(const AqvLinkList<int>& edges, AqvLinkList<int>& chain);

// Item i belongs to edge i of edges; adds to out the items in the order of orderedEdges (each
// once). 1 when every item was placed; 0 when the counts differ or an edge of the order is not
// among the edges.
int CollectItemsInEdgeOrder(const AQVList<int>& items, const AqvLinkList<int>& edges,
                            const AqvLinkList<int>& orderedEdges, AQVList<int>& out);

// true when an entry other than -1 equals the value; -1 therefore is never found.
bool IntArrayContains(const int* values, int count, int value);
