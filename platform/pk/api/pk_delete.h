// Face deletion with healing, blend deletion, faces deleted from sheets, solids made from faces,
// sewing and imprinting. Plain C declarations: no OCCT, no C++ library headers.
//
// Every operation changes the body in place through the modelling engine and its history: faces,
// edges and vertices it does not touch keep their tags and attributes, it works under partition marks
// (a roll-back restores the body exactly), and a failure leaves the body as it was with nothing new
// left in the session.
#pragma once

#include "pk/api/pk_ops.h"
#include "pk/api/pk_tokens.h"
#include "pk/api/pk_types.h"

typedef int PK_FACE_heal_t;

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Results of local operations ------------------------------------------------------------------ */
#ifndef PK_TOPOL_local_r_defined
#define PK_TOPOL_local_r_defined
typedef struct PK_TOPOL_local_r_s {
  PK_local_status_t status;  /* PK_local_status_ok_c when the operation was carried out */
  int n_topols;              /* the entities the status concerns (none on success) */
  PK_TOPOL_t* topols;
} PK_TOPOL_local_r_t;

/* Releases the array of a local-operation result and empties it (null accepted). */
PK_ERROR_code_t PK_TOPOL_local_r_f(PK_TOPOL_local_r_t* result);
#endif

/* ---- Face deletion --------------------------------------------------------------------------------
 * Deletes faces of one solid body and closes the body again:
 *   PK_FACE_heal_no_c      the openings are closed by faces without surfaces (one per connected set
 *                          of deleted faces), the rest of the body untouched;
 *   PK_FACE_heal_yes_c, PK_FACE_heal_grow_c, PK_FACE_heal_shrink_c
 *                          the faces around each opening are extended until they meet and close it
 *                          (deleting a hole, a pocket or a fillet chain fills it in);
 *   PK_FACE_heal_cap_c     not offered (PK_ERROR_unsupported_operation).
 * With local_check the healed body is checked around the openings: local_checks[0] is
 * PK_local_check_ok_c, or PK_local_check_failed_c / PK_local_check_negated_c (the healed body would be
 * invalid / inside out) and the body is left as it was; without it each result is
 * PK_local_check_no_check_c. With allow_disjoint false a deletion that would leave several pieces fails;
 * with it true every piece is a body (the original body the first). bodies and local_checks are handed
 * out (one entry per body); any of the three outputs may be null.
 * Errors: PK_ERROR_bad_value (no faces), PK_ERROR_duplicate_tags, PK_ERROR_not_in_same_body,
 * PK_ERROR_bad_token (heal action), PK_ERROR_operation_failed (the faces cannot be deleted and the
 * body healed: every face of the body given, or the neighbours do not close the opening). */
PK_ERROR_code_t PK_FACE_delete(int n_faces, const PK_FACE_t faces[], PK_FACE_heal_t heal_action,
                               PK_LOGICAL_t local_check, PK_LOGICAL_t allow_disjoint, int* n_bodies,
                               PK_BODY_t** bodies, PK_local_check_t** local_checks);

/* Blend deletion: the faces (blends of one solid body: fillets and their chains) are deleted and their
 * neighbours extended to meet as they did before blending. The option fields take the values given
 * beside them (other values: PK_ERROR_bad_option_data). tracking (may be null) receives one record
 * (PK_TOPOL_track_create_c): the deleted faces as originals, the faces that grew over them as products.
 * results (may be null) receives PK_local_status_ok_c on success. Errors as for PK_FACE_delete with
 * healing; tolerance must be positive (PK_ERROR_bad_value). */
typedef struct PK_FACE_delete_blends_o_s {
  int o_t_version;           /* 7 */
  int check_loops;           /* PK_check_loops_yes_c */
  int cap_kind;              /* PK_blend_delete_first_c */
  int delete_kind;           /* PK_blend_delete_second_c */
  int n_unblend_edges;       /* 0 */
  const void* reserved_1;    /* null */
  const void* reserved_2;
  const void* reserved_3;
  const void* reserved_4;
  int local_op;              /* PK_local_op_default_c */
  int n_reserved;            /* 0 */
  const void* reserved_5;
  const void* reserved_6;
} PK_FACE_delete_blends_o_t;

void PK_FACE_delete_blends_o_init(PK_FACE_delete_blends_o_t* options);
#define PK_FACE_delete_blends_o_m(o) PK_FACE_delete_blends_o_init(&(o))

PK_ERROR_code_t PK_FACE_delete_blends(int n_faces, const PK_FACE_t faces[], double tolerance,
                                      const PK_FACE_delete_blends_o_t* options, PK_TOPOL_track_r_t* tracking,
                                      PK_TOPOL_local_r_t* results);

/* Faces deleted from a sheet body: each face goes with its loops; edges and vertices that bound no
 * remaining face go too; the sheet's other faces are untouched. An empty list does nothing. Deleting
 * every face of the sheet, or a face of a solid, gives PK_ERROR_operation_failed / PK_ERROR_wrong_entity.
 * PK_FACE_delete_from_sheet_body deletes one face, PK_FACE_delete_from_sheet the faces of one sheet. */
PK_ERROR_code_t PK_FACE_delete_from_sheet_body(PK_FACE_t face);
PK_ERROR_code_t PK_FACE_delete_from_sheet(int n_faces, const PK_FACE_t faces[]);

/* Solids made from copies of the faces (of one body): the copies are joined where they meet and every
 * opening left is closed by a planar cap (PK_FACE_heal_grow_c: openings must be planar) or by a cap on a
 * surface fitted to its boundary (PK_FACE_heal_yes_c). The faces are unchanged; the copies carry the
 * attributes of the faces they were copied from. check_results (one per body) is PK_local_check_ok_c
 * when check is true, else PK_local_check_no_check_c. Any output may be null.
 * Errors: PK_ERROR_bad_value (no faces), PK_ERROR_duplicate_tags, PK_ERROR_not_in_same_body,
 * PK_ERROR_bad_token, PK_ERROR_operation_failed (no valid solid can be made). */
PK_ERROR_code_t PK_FACE_make_solid_bodies(int n_faces, const PK_FACE_t faces[], PK_FACE_heal_t heal_action,
                                          PK_LOGICAL_t check, int* n_bodies, PK_BODY_t** bodies,
                                          PK_local_check_t** check_results);

/* ---- Sewing -----------------------------------------------------------------------------------------
 * Sheet bodies sewn along edges that lie within gap_width of each other. The sewn sheets form one body
 * (a solid when they close up) that keeps the tag of the first sheet used; sheets sewn into it are
 * deleted; sheets that meet no other sheet are left as they were and listed as unsewn. The tags and
 * attributes of the first sheet's faces are kept; the faces of the others keep their attributes.
 * Any output may be null. Errors: PK_ERROR_bad_value (fewer than two bodies, gap not positive),
 * PK_ERROR_wrong_entity (not a sheet), PK_ERROR_duplicate_tags, PK_ERROR_bad_option_data,
 * PK_ERROR_operation_failed (nothing could be sewn). */
typedef struct PK_BODY_sew_bodies_o_s {
  int o_t_version;               /* 7 */
  PK_LOGICAL_t allow_disjoint;   /* false: the bodies must sew into one body */
  PK_LOGICAL_t allow_non_manifold; /* false (true is not offered) */
  PK_LOGICAL_t check_result;     /* false; true: the sewn body must pass the body check */
  int sew_kind;                  /* PK_sew_first_c */
  int gap_kind;                  /* PK_sew_second_c */
  int n_passes;                  /* 0 or 1: one pass */
  const void* reserved;          /* null */
  int report_kind;               /* PK_sew_third_c */
  int orient_kind;               /* PK_sew_fourth_c */
  int merge_kind;                /* PK_sew_last_c */
} PK_BODY_sew_bodies_o_t;

void PK_BODY_sew_bodies_o_init(PK_BODY_sew_bodies_o_t* options);
#define PK_BODY_sew_bodies_o_m(o) PK_BODY_sew_bodies_o_init(&(o))

PK_ERROR_code_t PK_BODY_sew_bodies(int n_bodies, const PK_BODY_t bodies[], double gap_width,
                                   const PK_BODY_sew_bodies_o_t* options, int* n_sewn_bodies,
                                   PK_BODY_t** sewn_bodies, int* n_unsewn_bodies, PK_BODY_t** unsewn_bodies);

/* ---- Imprinting ---------------------------------------------------------------------------------------
 * An imprint splits faces and edges along the curves where something meets them; the bodies keep
 * their shape (and volume), untouched faces and edges their tags and attributes, a split face or edge
 * its tag on one piece. The arrays handed out list, in the body's order, the new edges (those imprinted
 * and the pieces of the edges they split) and the faces the new edges bound (both pieces of a split
 * face, the one that kept the tag first). */
typedef struct PK_imprint_o_s {
  int o_t_version;               /* 3 */
  PK_LOGICAL_t imprint_target;   /* true: the target is imprinted */
  PK_LOGICAL_t imprint_tool;     /* false; true: the tool is imprinted too */
  PK_LOGICAL_t imprint_complete; /* false (accepted) */
  const void* reserved;          /* null */
  int target_edges;              /* PK_imprint_first_c */
  int target_faces;              /* PK_imprint_second_c */
  int tool_edges;                /* PK_imprint_first_c */
  int tool_faces;                /* PK_imprint_second_c */
} PK_imprint_o_t;

void PK_imprint_o_init(PK_imprint_o_t* options);
#define PK_imprint_o_m(o) PK_imprint_o_init(&(o))

/* The four result arrays of an imprint: new edges and split faces of the target, then of the tool. */
typedef struct PK_imprint_r_s {
  int n_target_edges;
  PK_EDGE_t* target_edges;
  int n_tool_edges;
  PK_EDGE_t* tool_edges;
  int n_target_faces;
  PK_FACE_t* target_faces;
  int n_tool_faces;
  PK_FACE_t* tool_faces;
} PK_imprint_r_t;

PK_ERROR_code_t PK_imprint_r_f(PK_imprint_r_t* result);

/* The faces of one body imprinted where the faces of another meet them (and the tool faces where the
 * targets meet them, when asked). Errors: PK_ERROR_bad_value (no faces), PK_ERROR_not_in_same_body,
 * PK_ERROR_operation_failed. */
PK_ERROR_code_t PK_FACE_imprint_faces(int n_targets, const PK_FACE_t targets[], int n_tools, const PK_FACE_t tools[],
                                      const PK_imprint_o_t* options, PK_imprint_r_t* result);
/* The body imprinted where the tool body meets it (the tool too when imprint_tool is set). */
typedef struct PK_BODY_imprint_o_s {
  int o_t_version;               /* 5 */
  PK_LOGICAL_t imprint_target;   /* true */
  PK_LOGICAL_t imprint_tool;     /* false */
  int target_edges;              /* PK_imprint_first_c */
  int target_faces;              /* PK_imprint_second_c */
  int tool_edges;                /* PK_imprint_first_c */
  int tool_faces;                /* PK_imprint_second_c */
  int imprint_kind;              /* PK_imprint_body_last_c */
  PK_LOGICAL_t imprint_complete; /* false (accepted) */
  double tolerance;              /* 0: the session precision */
} PK_BODY_imprint_o_t;

void PK_BODY_imprint_o_init(PK_BODY_imprint_o_t* options);
#define PK_BODY_imprint_o_m(o) PK_BODY_imprint_o_init(&(o))

PK_ERROR_code_t PK_BODY_imprint_body(PK_BODY_t target, PK_BODY_t tool, const PK_BODY_imprint_o_t* options,
                                     PK_imprint_r_t* result);

/* A curve (over the interval) imprinted on the faces of the body it lies on: the new edges and the
 * vertices that ends of them made. Parts of the curve off the body are ignored; a curve that touches
 * no face gives PK_ERROR_operation_failed. Any output may be null. */
PK_ERROR_code_t PK_BODY_imprint_curve(PK_BODY_t body, PK_CURVE_t curve, PK_INTERVAL_t interval, int* n_new_edges,
                                      PK_EDGE_t** new_edges, int* n_new_vertices, PK_VERTEX_t** new_vertices);
/* A curve imprinted on one face: the new edges and the face followed by the pieces split off it. */
PK_ERROR_code_t PK_FACE_imprint_curve(PK_FACE_t face, PK_CURVE_t curve, PK_INTERVAL_t interval, int* n_new_edges,
                                      PK_EDGE_t** new_edges, int* n_new_faces, PK_FACE_t** new_faces);

typedef struct PK_BODY_imprint_cus_normal_o_s {
  int o_t_version;      /* 6 */
  int first_kind;       /* PK_imprint_first_c */
  int second_kind;      /* PK_imprint_normal_second_c */
  int third_kind;       /* PK_imprint_normal_third_c */
  double max_distance;  /* 0: the tolerance decides */
  PK_LOGICAL_t imprint_complete; /* false (accepted) */
  int last_kind;        /* PK_imprint_normal_last_c */
} PK_BODY_imprint_cus_normal_o_t;

void PK_BODY_imprint_cus_normal_o_init(PK_BODY_imprint_cus_normal_o_t* options);
#define PK_BODY_imprint_cus_normal_o_m(o) PK_BODY_imprint_cus_normal_o_init(&(o))

/* Curves (over their intervals) projected along the face normals onto the faces of the body they lie on
 * (within ten times the tolerance, or within max_distance when it is set), and imprinted there. tracking (may be null): one record per curve (PK_TOPOL_track_create_c) with the
 * new edges as products. */
PK_ERROR_code_t PK_BODY_imprint_cus_normal(PK_BODY_t body, int n_curves, const PK_CURVE_t curves[],
                                           const PK_INTERVAL_t intervals[], double tolerance,
                                           const PK_BODY_imprint_cus_normal_o_t* options,
                                           PK_TOPOL_track_r_t* tracking);

/* A point imprinted on an edge: the edge is split there, keeping its tag on the part before the point;
 * new_vertex is the vertex at the point and new_edge the part after it (both may be null). A point off
 * the edge, or at one of its ends, gives PK_ERROR_not_on_geom / PK_ERROR_bad_value. */
PK_ERROR_code_t PK_EDGE_imprint_point(PK_EDGE_t edge, PK_POINT_t point, PK_VERTEX_t* new_vertex, PK_EDGE_t* new_edge);

/* ---- Knitting (old-style routines; arguments by address, ifail 0 on success) ---------------------------
 * CRKNPA: the knitting pattern of the sheet bodies in `list` (a tag list): edges of different sheets
 * that bound one face each and join the same two points within 1e-6 are paired; pattern_edges and
 * pattern_partners receive two new lists (the edge of the earlier sheet in the list, and its partner,
 * pair by pair); unmatched a new list of the other such edges; negate a new list of the sheets (n_negate
 * of them) that must be negated (NEGENT) before knitting so that every sheet faces the way the first
 * does across their shared edges.
 * KNITEN: knits every sheet of the pattern into `body` (type KI_knit_type_c; option 1): the sheets are
 * sewn along the paired edges into `body`, which keeps its tag (a solid when they close up); the other
 * sheets are gone. n_knitted receives the number of pairs, knitted a new list of the knitted edges
 * that remain, body_type the KI_body_* type of the result. A pattern whose sheets do not face one way
 * gives PK_ERROR_operation_failed and changes nothing. */
void CRKNPA(const int* list, int* pattern_edges, int* pattern_partners, int* unmatched, int* n_negate, int* negate,
            int* ifail);
void KNITEN(const int* type, const int* body, const int* pattern_edges, const int* pattern_partners, const int* option,
            int* n_knitted, int* knitted, int* body_type, int* ifail);

/* ---- Drawing bodies edge by edge (old-style routines; arguments by address, ifail 0 on success) -----
 * CRMINO: a new minimal body in the current partition: one face without surface holding one vertex
 * without point.
 * SCRIBE: an edge on the curve from `start` to `end` (positions on the curve within 1e-6) added to a
 * minimal body. It starts at the body's vertex at `start` (on a fresh minimal body its one vertex, which
 * gets the position); it ends at the vertex at `end` when there is one (the chain closes and splits the
 * face), else at a new vertex there. A closed curve with start and end the same position gives a closed
 * edge. The edge runs along the curve from start to end (an open curve whose parameter runs the other
 * way is reversed) and takes the curve over, which must be free geometry of the body's partition.
 * `faces` receives a new tag list (KI_list_tag_c) of the faces the scribe closed (none or one): the new
 * face, whose loop runs the way the chain was drawn.
 * Errors: KI_scribe_not_connected (no vertex at start: scribe the other way round), KI_not_on_curve,
 * PK_ERROR_wrong_entity (not a minimal body, not a curve), PK_ERROR_bad_value (a curve that belongs to
 * a part, the same position at both ends of an open curve, an end vertex the chain cannot reach);
 * a failure changes nothing.
 * CRFASU: a surface for a face without one, bounded by one loop: the plane of the loop, the face
 * facing the way about which the loop runs anticlockwise. On a minimal body the faces left without
 * surface then go (their edges become the sheet's boundary) and the body becomes a sheet. Errors:
 * PK_ERROR_bad_value (the face has a surface or several loops, or its edges have no curves),
 * PK_ERROR_unsupported_operation (the loop is not planar). */
void CRMINO(int* body, int* ifail);
void SCRIBE(const int* body, const int* curve, const double* start, const double* end, int* faces, int* ifail);
void CRFASU(const int* face, int* ifail);

#ifdef __cplusplus
}
#endif
