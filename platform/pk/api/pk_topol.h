// Topology queries: bodies, regions, shells, faces, loops, fins, edges, vertices.
// Every list comes in store order (for a received part, the order of the file's chains). Where a
// function takes an array output, it may be null to ask only the count.
#pragma once

#include "pk/api/pk_tokens.h"
#include "pk/api/pk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Bodies ---------------------------------------------------------------------------------------- */
PK_ERROR_code_t PK_BODY_ask_type(PK_BODY_t body, PK_BODY_type_t* body_type);
PK_ERROR_code_t PK_BODY_ask_faces(PK_BODY_t body, int* n_faces, PK_FACE_t** faces);
PK_ERROR_code_t PK_BODY_ask_first_face(PK_BODY_t body, PK_FACE_t* first_face);
PK_ERROR_code_t PK_BODY_ask_edges(PK_BODY_t body, int* n_edges, PK_EDGE_t** edges);
PK_ERROR_code_t PK_BODY_ask_first_edge(PK_BODY_t body, PK_EDGE_t* first_edge);
PK_ERROR_code_t PK_BODY_ask_vertices(PK_BODY_t body, int* n_vertices, PK_VERTEX_t** vertices);
PK_ERROR_code_t PK_BODY_ask_loops(PK_BODY_t body, int* n_loops, PK_LOOP_t** loops);
PK_ERROR_code_t PK_BODY_ask_fins(PK_BODY_t body, int* n_fins, PK_FIN_t** fins);
/* Regions: the first is the infinite void region. */
PK_ERROR_code_t PK_BODY_ask_regions(PK_BODY_t body, int* n_regions, PK_REGION_t** regions);
PK_ERROR_code_t PK_BODY_ask_shells(PK_BODY_t body, int* n_shells, PK_SHELL_t** shells);

/* ---- Regions and shells ------------------------------------------------------------------------------ */
PK_ERROR_code_t PK_REGION_ask_body(PK_REGION_t region, PK_BODY_t* body);
PK_ERROR_code_t PK_REGION_ask_shells(PK_REGION_t region, int* n_shells, PK_SHELL_t** shells);
PK_ERROR_code_t PK_REGION_is_solid(PK_REGION_t region, PK_LOGICAL_t* is_solid);
PK_ERROR_code_t PK_SHELL_ask_body(PK_SHELL_t shell, PK_BODY_t* body);
PK_ERROR_code_t PK_SHELL_ask_region(PK_SHELL_t shell, PK_REGION_t* region);
/* The faces of the shell, each once (back faces first, then front faces not already listed), with
 * each face's orientation: true when the face normal points out of the shell's region. */
PK_ERROR_code_t PK_SHELL_ask_oriented_faces(PK_SHELL_t shell, int* n_faces, PK_FACE_t** faces,
                                            PK_LOGICAL_t** orients);

/* ---- Faces ------------------------------------------------------------------------------------------- */
PK_ERROR_code_t PK_FACE_ask_body(PK_FACE_t face, PK_BODY_t* body);
/* All loops of the face, vertex loops included. */
PK_ERROR_code_t PK_FACE_ask_loops(PK_FACE_t face, int* n_loops, PK_LOOP_t** loops);
PK_ERROR_code_t PK_FACE_ask_first_loop(PK_FACE_t face, PK_LOOP_t* first_loop);
/* The next face of the body (in PK_BODY_ask_faces order); 0 after the last. */
PK_ERROR_code_t PK_FACE_ask_next_in_body(PK_FACE_t face, PK_FACE_t* next_face);
/* The distinct edges of the face, in loop and fin order. */
PK_ERROR_code_t PK_FACE_ask_edges(PK_FACE_t face, int* n_edges, PK_EDGE_t** edges);
/* The distinct vertices of the face, in loop and fin order (vertex loops included). */
PK_ERROR_code_t PK_FACE_ask_vertices(PK_FACE_t face, int* n_vertices, PK_VERTEX_t** vertices);
/* The shells on the back and front side of the face (either may be 0). */
PK_ERROR_code_t PK_FACE_ask_shells(PK_FACE_t face, PK_SHELL_t* back_shell, PK_SHELL_t* front_shell);

/* ---- Loops ------------------------------------------------------------------------------------------- */
/* The loop's type (PK_LOOP_type_*_c). Decided from the geometry: the face lies to the left of its
 * loops, so an anticlockwise loop about the face normal is outer, a clockwise one a hole; a loop that
 * winds round a periodic surface is a winding loop; an isolated loop is a vertex loop. */
PK_ERROR_code_t PK_LOOP_ask_type(PK_LOOP_t loop, PK_LOOP_type_t* loop_type);
/* The fins of the loop in loop order from its first fin; none for a vertex loop. */
PK_ERROR_code_t PK_LOOP_ask_fins(PK_LOOP_t loop, int* n_fins, PK_FIN_t** fins);
PK_ERROR_code_t PK_LOOP_ask_face(PK_LOOP_t loop, PK_FACE_t* face);
/* The loop's first fin; 0 for a vertex loop. */
PK_ERROR_code_t PK_LOOP_ask_first_fin(PK_LOOP_t loop, PK_FIN_t* first_fin);
PK_ERROR_code_t PK_LOOP_ask_next_in_face(PK_LOOP_t loop, PK_LOOP_t* next_loop);
/* The edge of each fin, in fin order (an edge with both fins in the loop appears twice). */
PK_ERROR_code_t PK_LOOP_ask_edges(PK_LOOP_t loop, int* n_edges, PK_EDGE_t** edges);
/* The start vertex of each fin, in fin order; the vertex of a vertex loop. */
PK_ERROR_code_t PK_LOOP_ask_vertices(PK_LOOP_t loop, int* n_vertices, PK_VERTEX_t** vertices);

/* ---- Fins -------------------------------------------------------------------------------------------- */
PK_ERROR_code_t PK_FIN_ask_edge(PK_FIN_t fin, PK_EDGE_t* edge);
PK_ERROR_code_t PK_FIN_ask_loop(PK_FIN_t fin, PK_LOOP_t* loop);
PK_ERROR_code_t PK_FIN_ask_face(PK_FIN_t fin, PK_FACE_t* face);
PK_ERROR_code_t PK_FIN_ask_next_in_loop(PK_FIN_t fin, PK_FIN_t* next_fin);
PK_ERROR_code_t PK_FIN_ask_previous_in_loop(PK_FIN_t fin, PK_FIN_t* previous_fin);
/* The next fin round the edge; the fin itself when the edge has no other fin. */
PK_ERROR_code_t PK_FIN_ask_next_of_edge(PK_FIN_t fin, PK_FIN_t* next_fin);
/* The fin's start and end vertex in the fin's direction (0, 0 on a ring edge). */
PK_ERROR_code_t PK_FIN_ask_vertices(PK_FIN_t fin, PK_VERTEX_t vertices[2]);
/* True when the fin runs in the direction of its edge. */
PK_ERROR_code_t PK_FIN_is_positive(PK_FIN_t fin, PK_LOGICAL_t* is_positive);
PK_ERROR_code_t PK_FIN_is_poistive(PK_FIN_t fin, PK_LOGICAL_t* is_positive);

/* ---- Edges ------------------------------------------------------------------------------------------- */
typedef struct PK_EDGE_type_s {
  PK_EDGE_type_vx_t vertex_type;  /* PK_EDGE_type_ring_c, _open_c, _closed_c */
  PK_EDGE_type_fins_t fins_type;  /* PK_EDGE_type_wireframe_c, _laminar_c, _normal_c, _general_c */
} PK_EDGE_type_t;
PK_ERROR_code_t PK_EDGE_ask_type(PK_EDGE_t edge, PK_EDGE_type_t* edge_type);
/* The edge's fins, round the edge from its first fin. */
PK_ERROR_code_t PK_EDGE_ask_fins(PK_EDGE_t edge, int* n_fins, PK_FIN_t** fins);
PK_ERROR_code_t PK_EDGE_ask_first_fin(PK_EDGE_t edge, PK_FIN_t* first_fin);
/* The face of each fin, in fin order, each face once. */
PK_ERROR_code_t PK_EDGE_ask_faces(PK_EDGE_t edge, int* n_faces, PK_FACE_t** faces);
/* Start and end vertex; both 0 for a ring edge. */
PK_ERROR_code_t PK_EDGE_ask_vertices(PK_EDGE_t edge, PK_VERTEX_t vertices[2]);
PK_ERROR_code_t PK_EDGE_ask_body(PK_EDGE_t edge, PK_BODY_t* body);
/* The edge's tolerance, or the session precision for an accurate edge. */
PK_ERROR_code_t PK_EDGE_ask_precision(PK_EDGE_t edge, double* precision);

/* ---- Vertices ---------------------------------------------------------------------------------------- */
PK_ERROR_code_t PK_VERTEX_ask_point(PK_VERTEX_t vertex, PK_POINT_t* point);
PK_ERROR_code_t PK_VERTEX_ask_body(PK_VERTEX_t vertex, PK_BODY_t* body);
/* The edges that meet at the vertex, each with its sense: true when the edge leaves the vertex (the
 * vertex is its start). An edge that starts and ends there appears twice (leaving, then arriving).
 * Round a manifold vertex the edges come in order about it; `senses` may be null. */
PK_ERROR_code_t PK_VERTEX_ask_oriented_edges(PK_VERTEX_t vertex, int* n_edges, PK_EDGE_t** edges,
                                             PK_LOGICAL_t** senses);
/* The vertex's tolerance, or the session precision for an accurate vertex. */
PK_ERROR_code_t PK_VERTEX_ask_precision(PK_VERTEX_t vertex, double* precision);
/* The distinct faces that meet at the vertex. */
PK_ERROR_code_t PK_VERTEX_ask_faces(PK_VERTEX_t vertex, int* n_faces, PK_FACE_t** faces);

/* ---- Attributes on topology ----------------------------------------------------------------------------- */
/* The entities of `topol` (the topol itself and everything it contains) that carry attributes of
 * `attdef`, in store order. */
PK_ERROR_code_t PK_TOPOL_ask_entities_by_attdef(PK_TOPOL_t topol, PK_ATTDEF_t attdef, int* n_entities,
                                                PK_ENTITY_t** entities);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
namespace kivu::pk {
/* The threads the faces of a body on B-surfaces are prepared on, the caller's included (1 to 4; 1
 * prepares none): the first loop type asked on such a face maps the boundary points of every face of
 * its body onto their surfaces at once, side by side, where the loop types and face domains asked
 * later find them. Gives the setting it replaces. */
int SetFacePreparationThreads(int threads);
/* How many faces were prepared side by side since the session began. */
long PreparedFaceCount();
/* Whether a loop on an open B-surface (neither periodic nor closed, no side collapsed) has its type
 * found the quick way where that is certain (on unless set): its polygon's points each refined from
 * the parameters the points before it point to, without the search of the surface the full
 * classification may make. The types are the same either way. Gives the setting it replaces. */
bool SetQuickLoopTypes(bool on);
/* How many loop types were found the quick way since the session began. */
long QuickLoopTypeCount();
/* The boundary loops of at least this many points (2048 unless set; at least 16) are walked in
 * pieces side by side while their faces are prepared, each piece of half as many points at least,
 * its walk starting a sixteenth as many before the points it answers for. The answers are those of
 * one walk whatever the setting. Gives the setting it replaces. */
int SetPiecedLoopPoints(int points);
}  // namespace kivu::pk
#endif
