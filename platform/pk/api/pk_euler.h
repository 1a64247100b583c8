// Local topology edits: the Euler operators that add or remove one edge, vertex, face or loop at a
// time, edge deletion, edge direction and precision, edge repair, and the old-style merge and orphan
// deletion routines. Each edits the store in place: untouched entities keep their tags and
// attributes, the body's structure stays consistent, a partition-mark roll-back undoes the edit, and
// a failure leaves the body unchanged.
//
// New entities get no geometry unless said otherwise: a new vertex has no point and a new edge no
// curve (the caller attaches them); a new face uses the surface and sense of the face it was split
// from or slit beside.
//
// Sense logicals name the side of an edge by its fins: PK_LOGICAL_true the fin that runs with the
// edge (positive fin), PK_LOGICAL_false the one that runs against it.
//
// Failures: PK_ERROR_not_an_entity / PK_ERROR_wrong_entity for tags that name no entity of the class
// asked; PK_ERROR_null_arg_address for a missing output; PK_ERROR_not_in_same_body for entities of
// different bodies; PK_ERROR_bad_value when the topology around the arguments is not what the
// operator needs (named with each operator); PK_ERROR_unsupported_operation for geometry the layer
// cannot treat.
#pragma once

#include "pk/api/pk_ops.h"
#include "pk/api/pk_tokens.h"
#include "pk/api/pk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Edges and vertices ------------------------------------------------------------------------- */
/* Splits an edge with a new vertex. With at_start true the edge keeps its start vertex and runs to the
 * new vertex, and the new edge runs from the new vertex to the old end; with false the edge keeps its
 * end and the new edge runs from the old start to the new vertex. Each fin of the edge gets a fin of
 * the new edge beside it in its loop. A ring edge gets the new vertex as both ends and no new edge
 * (*new_edge = PK_ENTITY_null). */
PK_ERROR_code_t PK_EDGE_euler_split(PK_EDGE_t edge, PK_LOGICAL_t at_start, PK_VERTEX_t* new_vertex,
                                    PK_EDGE_t* new_edge);
/* The inverse of the split: the vertex joins the given edge and exactly one other; the other edge and
 * the vertex go and the given edge reaches the other edge's far vertex. A vertex whose only edge is
 * the given edge closed at it makes the edge a ring edge. PK_ERROR_bad_value otherwise, or when the
 * two edges do not meet in each of their loops. */
PK_ERROR_code_t PK_VERTEX_euler_merge_edges(PK_VERTEX_t vertex, PK_EDGE_t edge);
/* Deletes an open edge and merges its other vertex into `vertex` (one of its ends). A loop that held
 * only the edge becomes an isolated loop at the vertex. */
PK_ERROR_code_t PK_EDGE_euler_merge_vertices(PK_EDGE_t edge, PK_VERTEX_t vertex);
/* Splits a vertex: both fins end at it; the edges met turning round the vertex from fin_1 to fin_2
 * (the edge after fin_1 up to the edge of fin_2) move to a new vertex, joined to the old one by a new
 * edge from the old vertex to the new. PK_ERROR_bad_value when the turn meets a laminar, wireframe or
 * closed edge, or never reaches fin_2. */
PK_ERROR_code_t PK_VERTEX_euler_split(PK_VERTEX_t vertex, PK_FIN_t fin_1, PK_FIN_t fin_2, PK_VERTEX_t* new_vertex,
                                      PK_EDGE_t* new_edge);
/* Deletes a vertex with nothing but an isolated loop (the loop goes too) or the free end of a spur
 * edge (the edge goes too). PK_ERROR_bad_value for any other vertex. */
PK_ERROR_code_t PK_VERTEX_euler_delete(PK_VERTEX_t vertex);

/* ---- Edges and faces -------------------------------------------------------------------------------- */
/* A new edge from the end vertex of fin_1 to the end vertex of fin_2 (two fins of the loop), splitting
 * the face: the fins after fin_1 up to fin_2 go with the new edge's negative fin into the new face;
 * the face keeps the rest with the positive fin. */
PK_ERROR_code_t PK_LOOP_euler_make_edge_face(PK_LOOP_t loop, PK_FIN_t fin_1, PK_FIN_t fin_2, PK_FACE_t* new_face,
                                             PK_EDGE_t* new_edge);
/* Deletes an edge between two different faces together with the face on the side `sense` names; the
 * other face takes over its loops. PK_ERROR_bad_value unless the edge has two fins in two faces. */
PK_ERROR_code_t PK_EDGE_euler_delete_with_face(PK_EDGE_t edge, PK_LOGICAL_t sense);
/* As PK_EDGE_euler_delete_with_face for a ring edge: the ring's loop in the other face goes too. */
PK_ERROR_code_t PK_EDGE_euler_delete_ring_face(PK_EDGE_t edge, PK_LOGICAL_t sense);
/* A new edge and vertex: the edge runs from the end vertex of the fin (or the vertex of an isolated
 * loop) into the loop's face to a new free vertex, as a spur of the loop. */
PK_ERROR_code_t PK_LOOP_euler_make_edge(PK_LOOP_t loop, PK_FIN_t fin, PK_VERTEX_t* new_vertex, PK_EDGE_t* new_edge);
/* Deletes an edge whose two fins lie in one loop, splitting the loop in two: the new loop holds the
 * fins after the fin `sense` names. PK_ERROR_bad_value unless both fins are in one loop. */
PK_ERROR_code_t PK_EDGE_euler_delete_make_loop(PK_EDGE_t edge, PK_LOGICAL_t sense, PK_LOOP_t* new_loop);
/* Joins two loops of one face by a new edge from the end vertex of fin_1 (of loop_1) to the end vertex
 * of fin_2 (of loop_2); an isolated loop is given with its one fin. loop_2 goes. */
PK_ERROR_code_t PK_LOOP_euler_delete_make_edge(PK_LOOP_t loop_1, PK_FIN_t fin_1, PK_LOOP_t loop_2, PK_FIN_t fin_2,
                                               PK_EDGE_t* new_edge);
/* Moves the loop, one of several of its face, into a new face of the same shell with the face's surface
 * and sense (none for a face without surface): a face that bounds two openings becomes one face per
 * opening. PK_ERROR_bad_value when the loop is its face's only loop. */
PK_ERROR_code_t PK_LOOP_euler_make_face(PK_LOOP_t loop, PK_FACE_t* new_face);
/* Slits an edge between two faces: the fin on the side `sense` names moves to a new edge with the same
 * vertices, and a new face of no area lies between the two edges. */
PK_ERROR_code_t PK_EDGE_euler_slit(PK_EDGE_t edge, PK_LOGICAL_t sense, PK_FACE_t* new_face, PK_EDGE_t* new_edge);
/* The inverse of the slit: the face is bounded by the given edge and one other with the same vertices
 * (one loop of two fins, or two loops of one ring fin each); the face and the other edge go and the
 * given edge takes over the other edge's fin. */
PK_ERROR_code_t PK_FACE_euler_unslit(PK_FACE_t face, PK_EDGE_t edge);
/* Zips two edges that follow each other at a vertex in one loop into the first: the second edge goes,
 * its far vertex merges into the first edge's far vertex, and the first edge takes over its other
 * fins. PK_ERROR_bad_value unless the edges meet so, with different far vertices. */
PK_ERROR_code_t PK_EDGE_euler_close_zip(PK_EDGE_t edge_1, PK_EDGE_t edge_2);
/* The inverse of the zip: opens a slot at the end vertex A of the fin along the edge (one of whose ends
 * is A) to its other end V. A new vertex splits off A and a new edge runs between V and it, the edge's
 * way (from V when the edge runs from V). Turning round A from the fin after `fin`, the edges passed
 * before the edge is met move to the new vertex, and the edge's fin met there moves to the new edge.
 * The fin's loop gets the slot right after the fin: a new fin back along the edge from A to V, then one
 * out along the new edge from V to the new vertex; the fin that followed `fin` starts at the new
 * vertex. PK_EDGE_euler_close_zip with the edge and the new edge undoes it. PK_ERROR_bad_value for a
 * ring or closed edge, a fin that does not end at an end of the edge, or an edge or turn that is not
 * two-finned (laminar, wireframe). */
PK_ERROR_code_t PK_EDGE_euler_open_zip(PK_EDGE_t edge, PK_FIN_t fin, PK_VERTEX_t* new_vertex, PK_EDGE_t* new_edge);

/* ---- Edge deletion ---------------------------------------------------------------------------------- */
typedef struct PK_EDGE_delete_o_s {
  int o_t_version; /* 2 */
  int update;      /* PK_local_op_default_c */
} PK_EDGE_delete_o_t;

void PK_EDGE_delete_o_init(PK_EDGE_delete_o_t* options);

/* Deletes the edges in order: a wireframe edge with the vertices it leaves unused; an edge between two
 * faces with the face of its second fin (the faces merge); an edge with both fins in one loop by
 * splitting the loop. All or none: on a failure every edge is kept. */
PK_ERROR_code_t PK_EDGE_delete(int n_edges, const PK_EDGE_t* edges, const PK_EDGE_delete_o_t* options);

/* ---- Direction and precision ----------------------------------------------------------------------- */
/* Reverses an edge: its ends swap, its fins change sense and its curve (and fin curves) are replaced
 * by reversed copies. PK_ERROR_unsupported_operation for a curve the layer cannot reverse. */
PK_ERROR_code_t PK_EDGE_reverse(PK_EDGE_t edge);
/* Makes the edges of the chain through the edge (vertices with exactly two edges) run the edge's way,
 * reversing those that run against it. */
PK_ERROR_code_t PK_EDGE_propagate_orientation(PK_EDGE_t edge);
/* Sets the precision of an edge: at or below the session precision the edge is accurate, above it the
 * edge is tolerant to that distance. PK_ERROR_bad_value for a precision that is not positive and finite,
 * or an accurate precision for an edge that has fin curves. */
PK_ERROR_code_t PK_EDGE_set_precision(PK_EDGE_t edge, double precision);

typedef int PK_EDGE_reset_prec_t;
/* Makes a tolerant edge accurate when its curve passes its vertices within the session precision and
 * it has no fin curves: *result is PK_EDGE_reset_prec_ok_c (also for an accurate edge), else
 * PK_EDGE_reset_prec_not_reset_c and the edge is unchanged. */
PK_ERROR_code_t PK_EDGE_reset_precision(PK_EDGE_t edge, PK_EDGE_reset_prec_t* result);

typedef struct PK_EDGE_repair_o_s {
  int o_t_version;                 /* 3 */
  PK_LOGICAL_t have_max_tolerance; /* true: edges are made tolerant only up to max_tolerance */
  double max_tolerance;
  PK_LOGICAL_t repair_fin_curves; /* not offered: PK_ERROR_unsupported_operation when true */
  PK_LOGICAL_t reset_precision;   /* true: edges that fit within the session precision become accurate */
} PK_EDGE_repair_o_t;

void PK_EDGE_repair_o_init(PK_EDGE_repair_o_t* options);

/* Repairs edges whose vertices lie off their curve: the edge's tolerance grows to the distance found
 * (within max_tolerance when given). One tracking record (PK_TOPOL_track_modify_c) per edge changed;
 * an edge that cannot be repaired is left as it was and not reported. */
PK_ERROR_code_t PK_EDGE_repair(int n_edges, const PK_EDGE_t* edges, const PK_EDGE_repair_o_t* options,
                               PK_TOPOL_track_r_t* tracking);

/* ---- Constant-radius blends ------------------------------------------------------------------------ */
typedef struct PK_EDGE_set_blend_constant_o_s {
  int o_t_version; /* 1 */
} PK_EDGE_set_blend_constant_o_t;

void PK_EDGE_set_blend_constant_o_init(PK_EDGE_set_blend_constant_o_t* options);

/* Marks edges between two faces for a constant-radius blend (radius > 0); a later mark of an edge
 * replaces an earlier one. Answers the edges marked (wireframe and laminar edges are not). The marks
 * are attributes of the edges (definition "KIVU/BLEND_CONSTANT", one real field: the radius): they go
 * with their edge, and a partition-mark roll-back restores them with the body. */
PK_ERROR_code_t PK_EDGE_set_blend_constant(int n_edges, const PK_EDGE_t* edges, double radius,
                                           const PK_EDGE_set_blend_constant_o_t* options, int* n_blend_edges,
                                           PK_EDGE_t** blend_edges);

typedef int PK_blend_fault_t;

typedef struct PK_BODY_fix_blends_o_s {
  int o_t_version;  /* 1 */
  double angle;     /* pi / 36 */
  double tolerance; /* 1e-5 */
} PK_BODY_fix_blends_o_t;

void PK_BODY_fix_blends_o_init(PK_BODY_fix_blends_o_t* options);

/* Makes the blends marked on the body's edges (faces and edges not touched keep their tags). *fault is
 * PK_blend_fault_no_fault_c when they were made (also when none was marked), with the new blend faces;
 * PK_blend_fault_failed_c when they cannot be made, with the body unchanged and *fault_edge a marked
 * edge. The marks of the body are used up by a fix that succeeds. Any output may be null. */
PK_ERROR_code_t PK_BODY_fix_blends(PK_BODY_t body, const PK_BODY_fix_blends_o_t* options, int* n_blends,
                                   PK_FACE_t** blends, PK_blend_fault_t* fault, PK_EDGE_t* fault_edge);

/* ---- Old-style routines ------------------------------------------------------------------------------ */
/* Merges redundant topology out: an edge between two faces on the same surface with the same sense
 * (the faces merge); a vertex between two edges on the same curve (the edges merge); a body: every such
 * edge, then every such vertex. Entities that are not redundant are left; ifail is still 0. */
void MERGEN(const int* entity, int* ifail);
/* Negates a body: every face and loop is reversed and the regions' solid and void swap (a solid turns
 * inside out, a sheet's faces face the other way). Negating twice gives the body back exactly.
 * PK_ERROR_wrong_entity for anything but a body. */
void NEGENT(const int* body, int* ifail);
/* Deletes geometry of the current partition that nothing uses: KI_orphan_first_c the orphan geometry
 * (owned by no part), KI_orphan_second_c the geometry in bodies' chains that no topology or other
 * geometry uses. */
void DLORPH(const int* type, int* ifail);

#ifdef __cplusplus
}
#endif
