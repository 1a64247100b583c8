// Booleans between bodies, redundant topology, sections of a body by a surface, and rigid and other
// transforms of bodies. Plain C declarations: no OCCT, no C++ library headers.
//
// Every operation changes the bodies in place through the modelling engine and its history: faces,
// edges and vertices it does not touch keep their tags and attributes, it works under partition marks
// (a roll-back restores the bodies exactly), and a failure leaves the bodies as they were with nothing
// new left in the session.
#pragma once

#include "pk/api/pk_ops.h"
#include "pk/api/pk_tokens.h"
#include "pk/api/pk_types.h"

typedef int PK_boolean_function_t;
typedef int PK_boolean_result_t;
typedef int PK_section_keep_t;
typedef int PK_section_fence_t;

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Booleans ----------------------------------------------------------------------------------------
 * The target is changed in place and the tools are consumed (deleted) when the boolean succeeds. The
 * result bodies are handed out with the target first: the piece that keeps most of the target's faces
 * keeps the target's tag, further pieces are new bodies in the target's partition. An empty result
 * (a subtract that removes everything, an intersect of bodies that do not meet) deletes the target and
 * the tools and hands out no body; that is no error. Booleans of solids with solids and of sheets with
 * sheets are offered; other mixtures give PK_ERROR_unsupported_operation.
 * Failures (the bodies are left as they were): PK_ERROR_not_an_entity, PK_ERROR_wrong_entity,
 * PK_ERROR_bad_value (no tools, a tool that is the target or given twice), PK_ERROR_mixed_partitions (a
 * tool in another partition than the target), PK_ERROR_operation_failed
 * (the engine failed, or answered with a result that measures wrong: a body that it says it changed but
 * that did not change, a volume outside what the bodies allow, a solid that is not closed). */

typedef struct PK_BODY_boolean_o_s {
  int o_t_version;                 /* 1 */
  PK_boolean_function_t function;  /* PK_boolean_unite_c (default), PK_boolean_subtract_c,
                                      PK_boolean_intersect_c */
  PK_LOGICAL_t allow_disjoint;     /* false: a result in several pieces gives several bodies;
                                      true: one body of several pieces (solid regions or sheets) */
  PK_LOGICAL_t merge_imprinted;    /* true: redundant topology the boolean leaves is merged
                                      (as PK_TOPOL_delete_redundant does) */
  PK_LOGICAL_t check_result;       /* true: solid results are checked to be closed (every result is
                                      checked by measure whatever this says) */
} PK_BODY_boolean_o_t;

void PK_BODY_boolean_o_init(PK_BODY_boolean_o_t* options);
#define PK_BODY_boolean_o_m(o) PK_BODY_boolean_o_init(&(o))

typedef struct PK_boolean_r_s {
  PK_boolean_result_t result;  /* PK_boolean_result_success_c, PK_boolean_result_empty_c (no body
                                  results), PK_boolean_result_unchanged_c (the tools did not meet the
                                  target: the target is as it was, the tools are gone) */
  int n_bodies;
  PK_BODY_t* bodies;           /* the target (when it survives) first */
} PK_boolean_r_t;

/* Releases the array of a boolean result and empties it (null accepted). */
PK_ERROR_code_t PK_boolean_r_f(PK_boolean_r_t* results);

/* The boolean of the target with the tools (together) that the options name. tracking may be null; when
 * given it is emptied (no tracking records are made). */
PK_ERROR_code_t PK_BODY_boolean_2(PK_BODY_t target, int n_tools, const PK_BODY_t tools[],
                                  const PK_BODY_boolean_o_t* options, PK_TOPOL_track_r_t* tracking,
                                  PK_boolean_r_t* results);

/* The three booleans with the default options; the result bodies are handed out as an array (null when
 * none), either output may be null. */
PK_ERROR_code_t PK_BODY_unite_bodies(PK_BODY_t target, int n_tools, const PK_BODY_t tools[], int* n_bodies,
                                     PK_BODY_t** bodies);
PK_ERROR_code_t PK_BODY_subtract_bodies(PK_BODY_t target, int n_tools, const PK_BODY_t tools[], int* n_bodies,
                                        PK_BODY_t** bodies);
PK_ERROR_code_t PK_BODY_intersect_bodies(PK_BODY_t target, int n_tools, const PK_BODY_t tools[], int* n_bodies,
                                         PK_BODY_t** bodies);

/* ---- Redundant topology -------------------------------------------------------------------------------
 * Merges what separates nothing: faces on one surface that meet along edges, edges on one curve that
 * meet at a vertex no other edge uses. Given a body, all of it; given a face, the face with its
 * neighbours on the same surface and the edges of its boundary. Entities that stay keep their tags; a
 * merged face or edge keeps the tag of one of its pieces. A body with nothing redundant is left as it
 * is. */
PK_ERROR_code_t PK_TOPOL_delete_redundant(PK_TOPOL_t topol);

/* The same around several faces of one body at once (each with its neighbours), for callers that know
 * which faces an operation made or changed: only those faces and their neighbours take part, in one
 * pass. No faces: nothing to do. Faces of more than one body: PK_ERROR_bad_value. */
PK_ERROR_code_t PK_FACE_delete_redundant_around(int n_faces, const PK_FACE_t faces[]);

/* ---- Sections -------------------------------------------------------------------------------------------
 * A body cut by a surface (a plane, or any surface that divides the body): the pieces in front of the
 * surface (on the side its normal points to) and those behind it. The body itself becomes the first
 * piece kept (in front when there is one, else behind); further pieces are new bodies. A surface that
 * misses the body leaves it whole, on the side where it lies. */
typedef struct PK_BODY_section_o_s {
  int o_t_version;             /* 4 */
  PK_section_keep_t keep;      /* PK_section_keep_both_c (default), PK_section_keep_front_c,
                                  PK_section_keep_back_c: the pieces not kept are deleted */
  double reserved_1;           /* 0 */
  PK_LOGICAL_t reserved_2;     /* false */
  PK_LOGICAL_t reserved_3;     /* false */
  PK_LOGICAL_t reserved_4;     /* false */
  PK_section_fence_t fence;    /* PK_section_fence_none_c (others are not offered) */
  double tolerance;            /* distance under which the surface counts as meeting the body; 1e-5 */
  double reserved_5;           /* 0 */
  PK_LOGICAL_t reserved_6;     /* false */
  PK_LOGICAL_t reserved_7;     /* false */
} PK_BODY_section_o_t;

void PK_BODY_section_o_init(PK_BODY_section_o_t* options);
#define PK_BODY_section_o_m(o) PK_BODY_section_o_init(&(o))

typedef struct PK_section_r_s {
  int n_front_bodies;       /* the first group: in front of the surface */
  PK_BODY_t* front_bodies;
  int n_back_bodies;        /* the second group: behind it */
  PK_BODY_t* back_bodies;
} PK_section_r_t;

/* Releases the arrays of a section result and empties it (null accepted). */
PK_ERROR_code_t PK_section_r_f(PK_section_r_t* results);

/* Failures (the body is left as it was): PK_ERROR_not_an_entity, PK_ERROR_wrong_entity (not a body, not
 * a surface, a body that is not a solid or sheet), PK_ERROR_bad_option_data, PK_ERROR_null_arg_address,
 * PK_ERROR_operation_failed (the engine could not cut the body). */
PK_ERROR_code_t PK_BODY_section_with_surf(PK_BODY_t body, PK_SURF_t surf, const PK_BODY_section_o_t* options,
                                          PK_section_r_t* results);

/* ---- Transforms -------------------------------------------------------------------------------------------
 * Applies the transform to every geometry record of the body (its boundary and its construction
 * geometry) and to the precisions of its edges and vertices; topology, tags and attributes stay, and
 * attributes follow their definitions' transform actions (kept, deleted, or their positions and
 * directions transformed). A reflection or a general affine transform rebuilds the body through the
 * modelling engine (tags kept by its history). tolerance is accepted for compatibility (the transform is
 * exact). The outputs may be null: *n_replaced is 0 and *replaced null (no topology is replaced), and
 * *check is PK_local_check_ok_c. */
PK_ERROR_code_t PK_BODY_transform(PK_BODY_t body, PK_TRANSF_t transf, double tolerance, int* n_replaced,
                                  PK_TOPOL_t** replaced, PK_local_check_t* check);

#ifdef __cplusplus
}

namespace kivu::pk {

/* A copy of the body cut by two planes at once to the piece behind both (the section of a turned body
 * through its axis, a quarter): what cutting a copy by the first plane, keeping the one piece behind
 * it, and cutting that by the second plane, keeping the one piece behind that, gives. *quarter is that
 * piece as a new body and *decided true when one cut answers both: it gives one piece behind both
 * planes and one behind the first only, sharing a face (so the half behind the first plane is one
 * piece and its part behind the second plane is that piece), keeping the whole body; a body turned
 * about the line where the planes meet is cut by the two half-planes from that line that bound the
 * quarter alone, and one cut answers both when it gives the quarter behind both and one other piece,
 * keeping the whole body. Otherwise
 * (the cut fails or loses part of the body, a piece lies on a plane, other pieces) *decided is false,
 * nothing is made and the caller cuts twice. The body itself is not changed. tolerance as in the
 * section options. *lost (when given) is true when the cut lost part of the body: it merged away
 * features under the tolerance (a shoulder of a few micrometres), which a cut by one plane at the same
 * scale meets too (losing them or leaving slivers of them), so that a caller who can cut the body at a
 * larger scale goes there at once; also when such a turned body comes out of its cut whole. */
PK_ERROR_code_t SectionBehindTwoPlanes(PK_BODY_t body, PK_SURF_t first, PK_SURF_t second, double tolerance,
                                       PK_BODY_t* quarter, bool* decided, bool* lost = nullptr);

}  // namespace kivu::pk
#endif
