// The store edits behind the local topology operators (api/pk_euler.h). Each checks everything it
// needs before it changes anything, so that a failure (a PK_ERROR_ code) leaves the store as it was;
// on success the body's records fit together again. Entities are named by tag and are known to be
// of the right class (the interface layer has looked them up).
#pragma once

#include <string>

#include "pk/api/pk_types.h"
#include "pk/store/Store.h"

namespace kivu::pk::euler {

using store::Session;
using store::Tag;

PK_ERROR_code_t SplitEdge(Session& s, Tag edge, bool at_start, Tag* new_vertex, Tag* new_edge);
PK_ERROR_code_t MergeEdges(Session& s, Tag vertex, Tag edge);
PK_ERROR_code_t MergeVertices(Session& s, Tag edge, Tag vertex);
PK_ERROR_code_t SplitVertex(Session& s, Tag vertex, Tag fin_1, Tag fin_2, Tag* new_vertex, Tag* new_edge);
PK_ERROR_code_t DeleteVertex(Session& s, Tag vertex);
PK_ERROR_code_t MakeEdgeFace(Session& s, Tag loop, Tag fin_1, Tag fin_2, Tag* new_face, Tag* new_edge);
PK_ERROR_code_t DeleteEdgeWithFace(Session& s, Tag edge, bool sense, bool ring_only);
PK_ERROR_code_t MakeEdge(Session& s, Tag loop, Tag fin, Tag* new_vertex, Tag* new_edge);
PK_ERROR_code_t DeleteMakeLoop(Session& s, Tag edge, bool sense, Tag* new_loop);
PK_ERROR_code_t DeleteMakeEdge(Session& s, Tag loop_1, Tag fin_1, Tag loop_2, Tag fin_2, Tag* new_edge);
// Moves one loop of a face of several loops into a new face beside it (same shell, surface and sense).
PK_ERROR_code_t MakeFaceFromLoop(Session& s, Tag loop, Tag* new_face);
PK_ERROR_code_t Slit(Session& s, Tag edge, bool sense, Tag* new_face, Tag* new_edge);
PK_ERROR_code_t Unslit(Session& s, Tag face, Tag edge);
PK_ERROR_code_t CloseZip(Session& s, Tag edge_1, Tag edge_2);
PK_ERROR_code_t OpenZip(Session& s, Tag edge, Tag fin, Tag* new_vertex, Tag* new_edge);
// Scribing: a minimal body (one void region and shell, one face without surface holding an isolated
// loop at a vertex without point), edges added to it one at a time, and the faces without surface
// dropped once the faces that matter have theirs.
Tag MakeMinimalBody(Session& s, Tag partition);
// A new edge from `start` (a vertex of a loop of a face without surface): to a new vertex when `end`
// is 0; else to `end`, a vertex of the same loop, splitting the face (*new_face the new one). A closed
// edge when start and end are the vertex of an isolated loop. PK_ERROR_bad_value otherwise.
PK_ERROR_code_t ScribeEdge(Session& s, Tag start, Tag end, Tag* new_edge, Tag* new_vertex, Tag* new_face);
// Deletes the faces of the body that have no surface, with the edges and vertices they alone used.
void DropBareFaces(Session& s, Tag body);
// Deletes one edge as PK_EDGE_delete does.
PK_ERROR_code_t DeleteEdge(Session& s, Tag edge);
PK_ERROR_code_t ReverseEdge(Session& s, Tag edge);
// Turns a body inside out: faces and loops reversed, regions' solid and void swapped.
void NegateBody(Session& s, Tag body);
// Deletes geometry of a body's chains that nothing in the body uses; returns how many went.
int DropUnusedGeometry(Session& s, Tag body);

// "" when the fin rings and loops of the body fit together, else what is wrong: every loop of
// every face names the face, its fins run forward round one closed ring through the loop's first
// fin, each names the loop and is the backward neighbour of its forward one; every edge's fins
// form one closed ring through its first fin and each names the edge. Walks end on any corrupt
// ring: none goes further than the partition has records.
std::string CheckFinRings(const Session& s, Tag body);
// Whether the local topology edits check the fin rings and loops of the body after each edit.
// On where NDEBUG is not defined or KIVU_CHECK_INVARIANTS is.
#if !defined(NDEBUG) || defined(KIVU_CHECK_INVARIANTS)
inline constexpr bool kCheckAfterEdits = true;
#else
inline constexpr bool kCheckAfterEdits = false;
#endif

// The vertex a fin starts / ends at (the vertex of an isolated fin; 0 on a ring edge).
Tag FinStart(const Session& s, Tag fin);
Tag FinEnd(const Session& s, Tag fin);
// The edges of the body that have the vertex as an end (a closed edge once).
std::vector<Tag> EdgesAt(const Session& s, Tag vertex);

}  // namespace kivu::pk::euler
