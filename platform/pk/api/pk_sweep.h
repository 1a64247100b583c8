// Sweeps, spins and tapers of bodies and faces, swept and offset surfaces, surface replacement, the
// attaching and detaching of geometry on topology, sheets of explicit topology and outline curves.
// Plain C declarations: no OCCT, no C++ library headers.
//
// Operations that change a body change it in place: faces, edges and vertices the operation does not
// touch keep their tags and attributes, a face whose geometry changes keeps its tag, and only new
// entities get new tags. On failure the body is left as it was and nothing new stays in the session.
#pragma once

#include "pk/api/pk_ops.h"
#include "pk/api/pk_tokens.h"
#include "pk/api/pk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Sweeps and spins of bodies ------------------------------------------------------------------
 * A sheet body becomes a solid, a wire body a sheet. The body's faces (a sheet) or edges (a wire) are
 * the base of the sweep. Every boundary edge of a sheet (every edge of a wire) makes one lateral face:
 * the laterals are handed out with, for each, its base entity (the edge it was made from; 0 when that
 * edge is no longer part of the body, as after a spin by a whole turn). Both arrays may be asked for
 * by null addresses; they are freed with PK_MEMORY_free.
 * local_check true: the result is checked; when it is not a valid body the body is left as it was, no
 * laterals are handed out and *check_result (may be null) is PK_local_check_failed_c; otherwise
 * PK_local_check_ok_c (PK_local_check_no_check_c without the check).
 * Errors: PK_ERROR_wrong_entity (not a body), PK_ERROR_unsupported_operation (a solid, a sheet of no
 * face or of several faces),
 * PK_ERROR_bad_value (a path of zero length, an angle of 0 or of more than a turn, an axis of zero
 * length), PK_ERROR_operation_failed (the sweep cannot be made, or would be flat: a sheet swept within
 * its own plane). On an error the body is unchanged. */
PK_ERROR_code_t PK_BODY_sweep(PK_BODY_t body, PK_VECTOR_t path, PK_LOGICAL_t local_check, int* n_laterals,
                              PK_TOPOL_t** laterals, PK_TOPOL_t** bases, PK_local_check_t* check_result);

/* Turns the body about the axis by the angle (radians, right-handed about the axis direction; -2 pi to
 * 2 pi). */
PK_ERROR_code_t PK_BODY_spin(PK_BODY_t body, const PK_AXIS1_sf_t* axis, double angle, PK_LOGICAL_t local_check,
                             int* n_laterals, PK_TOPOL_t** laterals, PK_TOPOL_t** bases,
                             PK_local_check_t* check_result);

/* ---- Swept and lofted bodies -----------------------------------------------------------------------
 * New bodies, the profiles and path unchanged. A profile is a wire body (an open wire gives a sheet, a
 * closed planar one a solid) or a sheet body of one face (a solid). */
typedef struct PK_BODY_make_swept_body_o_s {
  int o_t_version;  /* 8 */
  int fit;          /* PK_sweep_default_c or PK_sweep_alternative_c: the profile keeps its angle to the
                       path (the path's own frame) */
} PK_BODY_make_swept_body_o_t;

void PK_BODY_make_swept_body_o_init(PK_BODY_make_swept_body_o_t* options);
#define PK_BODY_make_swept_body_o_m(o) PK_BODY_make_swept_body_o_init(&(o))

typedef struct PK_BODY_made_r_s {
  PK_local_status_t status;  /* PK_local_status_ok_c */
  PK_BODY_t body;
} PK_BODY_made_r_t;

/* The profile swept along the path (a wire body of one chain of edges), from the start of the path's
 * chain; path_vertex: 0 or a vertex of the path (accepted, not otherwise used). Errors:
 * PK_ERROR_wrong_entity, PK_ERROR_unsupported_operation, PK_ERROR_operation_failed. */
PK_ERROR_code_t PK_BODY_make_swept_body(PK_BODY_t profile, PK_BODY_t path, PK_VERTEX_t path_vertex,
                                        const PK_BODY_make_swept_body_o_t* options, PK_BODY_made_r_t* result);

typedef struct PK_BODY_make_lofted_body_o_s {
  int o_t_version;              /* 15 */
  int fit;                      /* PK_sweep_default_c or PK_sweep_alternative_c */
  PK_PARAM_periodic_t periodic; /* PK_PARAM_periodic_no_c (PK_PARAM_periodic_yes_c is not offered) */
  int start_condition;          /* PK_spline_start_natural_c (given: not offered) */
  int start_derivs;             /* PK_spline_derivs_none_c (given: not offered) */
  int n_start_derivs;
  const PK_VECTOR_t* start_derivs_vectors;
  int end_condition;            /* PK_spline_start_natural_c */
  int end_derivs;               /* PK_spline_derivs_none_c */
  int n_end_derivs;
  const PK_VECTOR_t* end_derivs_vectors;
} PK_BODY_make_lofted_body_o_t;

void PK_BODY_make_lofted_body_o_init(PK_BODY_make_lofted_body_o_t* options);
#define PK_BODY_make_lofted_body_o_m(o) PK_BODY_make_lofted_body_o_init(&(o))

/* A body through the profiles in order (at least 2 wire bodies, all open or all closed: a sheet or a
 * solid). start_vertices (may be null): a vertex of each profile or 0; the sections are lined up from
 * the starts of their wires. */
PK_ERROR_code_t PK_BODY_make_lofted_body(int n_profiles, const PK_BODY_t profiles[], const PK_VERTEX_t start_vertices[],
                                         const PK_BODY_make_lofted_body_o_t* options, PK_BODY_made_r_t* result);

/* The surface swept by the curve along the path: C(u) + v path. A line gives a plane, a circle or an
 * ellipse swept along its axis a cylinder (a circle) or a swept surface; other curves a swept surface.
 * The new surface is an orphan of the current partition. PK_ERROR_bad_value when the path has zero
 * length or lies along a line. */
PK_ERROR_code_t PK_CURVE_sweep(PK_CURVE_t curve, PK_VECTOR_t path, PK_SURF_t* swept_surf);

/* ---- Tapers --------------------------------------------------------------------------------------
 * Each face is turned about the line where it meets its neutral plane until it makes the angle with
 * the direction (radians; a positive angle leans the face inward, into the material, so that the body
 * narrows as one moves from the neutral plane along the direction). The neutral plane of a face passes through its reference with the
 * direction as normal: a reference is a vertex, an edge (its mid point), a planar face (a point of
 * it), or 0 (the first vertex of the face). The neighbouring faces are extended or trimmed to meet.
 * tracking (may be null): one PK_TOPOL_track_modify_c record per tapered face.
 * Errors: PK_ERROR_bad_value (no faces, a direction of zero length, an angle of a right angle or more,
 * a tolerance that is not positive), PK_ERROR_not_in_same_body, PK_ERROR_duplicate_tags,
 * PK_ERROR_wrong_entity (a reference that is not a vertex, edge or face), PK_ERROR_operation_failed
 * (the taper cannot be made: the body is unchanged). */
typedef struct PK_FACE_taper_o_s {
  int o_t_version;             /* 1 */
  PK_LOGICAL_t allow_disjoint; /* false; true (faces of separate pieces of the body) is not offered */
  PK_local_check_t local_check; /* PK_check_loops_yes_c: the result is checked and refused when it is
                                   not valid; PK_check_loops_no_c: not checked */
} PK_FACE_taper_o_t;

void PK_FACE_taper_o_init(PK_FACE_taper_o_t* options);
#define PK_FACE_taper_o_m(o) PK_FACE_taper_o_init(&(o))

/* check_result (may be null): PK_local_check_ok_c, or PK_local_check_no_check_c without the check. */
PK_ERROR_code_t PK_FACE_taper(int n_faces, const PK_FACE_t faces[], const PK_TOPOL_t references[],
                              PK_VECTOR1_t direction, double angle, double tolerance,
                              const PK_FACE_taper_o_t* options, PK_TOPOL_track_r_t* tracking,
                              PK_local_check_t* check_result);

/* ---- Offsets and extensions of surfaces ------------------------------------------------------------
 * A new orphan surface at the distance along the surface's normal: planes, cylinders, cones, spheres
 * and tori give surfaces of their own kind, other surfaces an offset surface. PK_ERROR_degenerate when
 * the offset would collapse (a radius of zero or less). */
PK_ERROR_code_t PK_SURF_offset(PK_SURF_t surf, double distance, PK_SURF_t* offset_surf);

/* ---- Thickening and offsets of bodies -------------------------------------------------------------
 * A sheet body becomes a solid: its faces are thickened by `front` along their normals and by `back`
 * against them (each 0 or more, not both 0). With one side 0 the sheet's faces stay where they are
 * (and keep their tags) as one side of the solid.
 * Errors: PK_ERROR_wrong_entity (not a body), PK_ERROR_unsupported_operation (not a sheet),
 * PK_ERROR_bad_value (thicknesses negative or both 0, a tolerance that is not positive),
 * PK_ERROR_operation_failed (the thickening cannot be made: the body is unchanged). */
typedef struct PK_BODY_thicken_o_s {
  int o_t_version;             /* 10 */
} PK_BODY_thicken_o_t;

void PK_BODY_thicken_o_init(PK_BODY_thicken_o_t* options);
#define PK_BODY_thicken_o_m(o) PK_BODY_thicken_o_init(&(o))

typedef struct PK_BODY_thicken_r_s {
  PK_local_status_t status;    /* PK_local_status_ok_c */
  int n_faces;                 /* the faces made by the thickening */
  PK_FACE_t* faces;
} PK_BODY_thicken_r_t;

PK_ERROR_code_t PK_BODY_thicken_3(PK_BODY_t sheet, double front, double back, double tolerance,
                                  const PK_BODY_thicken_o_t* options, PK_BODY_thicken_r_t* result);

/* Extends a B-curve in place beyond one or both of its ends, continuous in position and tangent: each
 * end asked for grows by a straight piece of the given length along the curve's tangent there, run at
 * the curve's speed at that end, so the curve keeps its parameters over its old interval and its
 * interval grows. An end is left as it is with PK_bcurve_extend_end_c; it is extended with
 * PK_bcurve_extend_end_start_c by `value` (>= 0). Both shape tokens and both last-field tokens give
 * this extension. Periodic or closed B-curves, and ends that the knots do not clamp, cannot be
 * extended (PK_ERROR_unsupported_operation); only a curve that no edge or fin uses can be
 * (PK_ERROR_in_use). status (may be null): PK_bcurve_extend_status_c on success. */
typedef struct PK_BCURVE_extend_end_s {
  int extension;  /* PK_bcurve_extend_end_c (default) or PK_bcurve_extend_end_start_c */
  int shape;      /* PK_bcurve_extend_shape_c (default) or PK_bcurve_extend_shape_start_c */
  double value;   /* the length to add at this end */
} PK_BCURVE_extend_end_t;

typedef struct PK_BCURVE_extend_o_s {
  int o_t_version; /* 2 */
  PK_BCURVE_extend_end_t start;
  PK_BCURVE_extend_end_t end;
  int continuity;  /* PK_bcurve_extend_default_c (default) or PK_bcurve_extend_alt_c */
} PK_BCURVE_extend_o_t;

void PK_BCURVE_extend_o_init(PK_BCURVE_extend_o_t* options);
#define PK_BCURVE_extend_o_m(o) PK_BCURVE_extend_o_init(&(o))

PK_ERROR_code_t PK_BCURVE_extend(PK_BCURVE_t bcurve, const PK_BCURVE_extend_o_t* options, int* status);

/* OFFABY: offsets every face of the body by the distance along its normal (a sheet: its faces move;
 * a solid grows or shrinks). The four integers after the distance and the two after the tolerance
 * must be 0 (face lists and checks that are not offered). state receives KI_offset_state_ok_c on
 * success; on failure the body is unchanged and ifail holds the code. */
void OFFABY(const int* body, const double* distance, const int* faces, const int* offsets, const int* keep,
            const int* report, const double* tolerance, const int* check, const int* spare, int* state, int* ifail);

/* Extends the surface in place: PK_extend_kind_box_c until it covers the box, PK_extend_kind_distance_c
 * by the distance on each side (u low, v low, u high, v high), PK_extend_kind_default_c not at all.
 * Planes, cylinders, cones, spheres, tori, swept and spun surfaces reach as far as they can already and
 * are left as they are; B-surfaces grow smoothly at their sides that are not periodic. Only a surface
 * that no face uses can be extended (PK_ERROR_in_use otherwise). status (may be null):
 * PK_local_status_ok_c. */
typedef struct PK_SURF_extend_o_s {
  int o_t_version;              /* 3 */
  int extension_kind;           /* PK_extend_kind_default_c */
  PK_BOX_t extension_box;       /* for PK_extend_kind_box_c */
  double extension_distance[4]; /* for PK_extend_kind_distance_c: u low, v low, u high, v high (>= 0) */
} PK_SURF_extend_o_t;

void PK_SURF_extend_o_init(PK_SURF_extend_o_t* options);
#define PK_SURF_extend_o_m(o) PK_SURF_extend_o_init(&(o))

PK_ERROR_code_t PK_SURF_extend(PK_SURF_t surf, const PK_SURF_extend_o_t* options, PK_local_status_t* status);

/* A new wire body at the distance from a planar wire body, in its plane (normal: the plane's normal).
 * A positive distance offsets towards the left of the reference edge (an edge of the wire; 0: its first
 * edge) as one looks against the normal, i.e. along normal x the edge's direction; corners are rounded.
 * tracking (may be null) is left empty. The new body is handed out alone in `bodies`.
 * Errors: PK_ERROR_wrong_entity (not a wire body, a reference edge of another body), PK_ERROR_bad_value
 * (a zero distance or normal), PK_ERROR_operation_failed (the wire is not planar about the normal or
 * cannot be offset that far). */
typedef struct PK_BODY_offset_planar_wire_o_s {
  int o_t_version;             /* 2 */
} PK_BODY_offset_planar_wire_o_t;

void PK_BODY_offset_planar_wire_o_init(PK_BODY_offset_planar_wire_o_t* options);
#define PK_BODY_offset_planar_wire_o_m(o) PK_BODY_offset_planar_wire_o_init(&(o))

PK_ERROR_code_t PK_BODY_offset_planar_wire(PK_BODY_t wire, double distance, PK_VECTOR1_t normal, PK_EDGE_t ref_edge,
                                           const PK_BODY_offset_planar_wire_o_t* options,
                                           PK_TOPOL_track_r_t* tracking, int* n_bodies, PK_BODY_t** bodies);

/* ---- Surface replacement ---------------------------------------------------------------------------
 * Each face gets the surface (a copy of it, owned by the body), used with the sense (true: the face
 * normal along the surface normal). Edges and vertices that lie on the new surfaces within the
 * tolerance stay as they are (fins of the face drop their own curves, made for the old surface). A
 * vertex that does not moves to the nearby point where the three surfaces round it meet; an edge that
 * does not gets the curve where the surfaces of its two faces meet, through its vertices (a closed
 * curve for a ring edge), the one nearest its old place, running its way. A neighbouring face on a
 * B-surface, whose surface ends where its patch ends, takes its surface run on beyond that end when the
 * edges and vertices that move leave it (the face keeps its tag and sense). The edges and vertices
 * changed are handed out. Where that has no solution (no such point or curve, other than three
 * surfaces at a vertex or two faces at an edge), the result's status is PK_local_status_failed_c and
 * the body is left as it was.
 * The fields take the tokens the callers pass; each holds its default, another value gives
 * PK_ERROR_bad_option_data. */
typedef struct PK_FACE_replace_surfs_3_o_s {
  int o_t_version;                 /* 6 */
  PK_local_check_t local_check;    /* PK_check_loops_yes_c: the result is checked */
  int geometry_update;             /* PK_replace_first_c */
  int tolerance_mode;              /* PK_replace_second_c */
  int edge_update;                 /* PK_replace_third_c */
  int local_op;                    /* PK_local_op_default_c */
  int track_mode;                  /* PK_replace_last_c */
} PK_FACE_replace_surfs_3_o_t;

void PK_FACE_replace_surfs_3_o_init(PK_FACE_replace_surfs_3_o_t* options);
#define PK_FACE_replace_surfs_3_o_m(o) PK_FACE_replace_surfs_3_o_init(&(o))

typedef struct PK_FACE_replace_r_s {
  PK_local_status_t status;  /* PK_local_status_ok_c, PK_local_status_ok_tol_c (an edge or vertex was
                                moved) or PK_local_status_failed_c */
  int n_topols;              /* the edges and vertices whose geometry changed */
  PK_TOPOL_t* topols;
} PK_FACE_replace_r_t;

/* Releases the arrays of a replacement result and empties it (null accepted). */
PK_ERROR_code_t PK_FACE_replace_r_f(PK_FACE_replace_r_t* result);

PK_ERROR_code_t PK_FACE_replace_surfs_3(int n_faces, const PK_FACE_t faces[], const PK_SURF_t surfs[],
                                        const PK_LOGICAL_t senses[], double tolerance,
                                        const PK_FACE_replace_surfs_3_o_t* options, PK_FACE_replace_r_t* result);

/* ---- Attaching and detaching geometry --------------------------------------------------------------
 * The topology must have no geometry of that kind yet (PK_ERROR_bad_value otherwise: detach it first).
 * An orphan of the body's partition is taken over by the body and keeps its tag; geometry of the body
 * itself is shared; geometry of another part is copied into the body. Whether the geometry fits the
 * topology is not checked here: PK_BODY_check tells. */
PK_ERROR_code_t PK_FACE_attach_surfs(int n_faces, const PK_FACE_t faces[], const PK_SURF_t surfs[],
                                     const PK_LOGICAL_t senses[]);
PK_ERROR_code_t PK_EDGE_attach_curves(int n_edges, const PK_EDGE_t edges[], const PK_CURVE_t curves[]);
PK_ERROR_code_t PK_VERTEX_attach_points(int n_vertices, const PK_VERTEX_t vertices[], const PK_POINT_t points[]);

/* A planar face that has no surface gets a plane fitted to its boundary (the plane through its edges;
 * PK_ERROR_not_on_geom when the boundary does not lie in a plane, PK_ERROR_missing_geom when an edge has
 * no curve). The face normal then follows its loops. */
typedef struct PK_FACE_attach_surf_fitting_o_s {
  int o_t_version;             /* 1 */
} PK_FACE_attach_surf_fitting_o_t;

void PK_FACE_attach_surf_fitting_o_init(PK_FACE_attach_surf_fitting_o_t* options);
#define PK_FACE_attach_surf_fitting_o_m(o) PK_FACE_attach_surf_fitting_o_init(&(o))

PK_ERROR_code_t PK_FACE_attach_surf_fitting(PK_FACE_t face, PK_LOGICAL_t local_check,
                                            PK_local_check_t* check_result);

/* Takes the geometry off faces (surfaces), edges and fins (curves) and vertices (points). Geometry no
 * longer used by the body is deleted. Other classes give PK_ERROR_wrong_entity. */
PK_ERROR_code_t PK_TOPOL_detach_geom(int n_topols, const PK_TOPOL_t topols[]);

/* ---- Sheets of explicit topology -------------------------------------------------------------------
 * A sheet body without geometry from a list of entity classes (PK_CLASS_shell, face, loop, edge,
 * vertex) and parent-child relations with senses (PK_TOPOL_sense_*_c): shell -> face, face -> loop,
 * loop -> edge (the fin's sense: positive along the edge), edge -> vertex (start first). Exactly one
 * shell; every loop a closed ring of edges. The new topology's tags are handed out in the order of the
 * classes (topols may be null). Errors: PK_ERROR_bad_value (a bad class, an index out of range, a
 * relation the classes do not allow, an open loop), PK_ERROR_bad_token (a bad sense). */
PK_ERROR_code_t PK_BODY_create_sheet_topology(int n_topols, const PK_CLASS_t classes[], int n_relations,
                                              const int parents[], const int children[],
                                              const PK_TOPOL_sense_t senses[], PK_BODY_t* body,
                                              PK_TOPOL_t** topols);

/* ---- Outlines ---------------------------------------------------------------------------------------
 * The outline of the bodies seen along the direction, in the plane through the options' point with the
 * direction as normal: closed loops of line curves round the area that the bodies cover, each loop
 * anticlockwise about the direction when it bounds that area from outside and clockwise round a hole.
 * Per curve: its tag (an orphan line of the current partition), its interval, and the index of its
 * loop; the curves of one loop come one after the other, in order round it. */
typedef struct PK_BODY_make_curves_outline_o_s {
  int o_t_version;          /* 1 */
  PK_VECTOR_t point;        /* a point of the plane of the outline (the origin) */
  int outline_kind;         /* PK_outline_default_c */
  double tolerance;         /* 1e-5: the largest distance of the outline from the true one is about
                               a thousandth of the bodies' size or this, whichever is larger */
  PK_LOGICAL_t want_edges;  /* false (true is not offered) */
  int method;               /* PK_outline_second_c */
} PK_BODY_make_curves_outline_o_t;

void PK_BODY_make_curves_outline_o_init(PK_BODY_make_curves_outline_o_t* options);
#define PK_BODY_make_curves_outline_o_m(o) PK_BODY_make_curves_outline_o_init(&(o))

/* transfs may be null. Solid and sheet bodies; bodies with no faces give no curves. */
PK_ERROR_code_t PK_BODY_make_curves_outline(int n_bodies, const PK_BODY_t bodies[], const PK_TRANSF_t transfs[],
                                            PK_VECTOR1_t view_direction,
                                            const PK_BODY_make_curves_outline_o_t* options, int* n_curves,
                                            PK_CURVE_t** curves, PK_INTERVAL_t** intervals, int** indices);

/* ---- Projected faces --------------------------------------------------------------------------------
 * The parallel projection of the face along the direction onto the plane through the point with the
 * direction as normal, made exactly from the face's loops, as a new sheet body of one planar face in the
 * current partition whose normal is along the direction: lines project onto lines, circles and ellipses
 * onto ellipses (circles when they face the direction), B-curves onto the B-curves of their projected
 * poles. Edges the face uses twice (seams) and edges that project onto a point are left out; the
 * projected loop that encloses the most is the outer loop, the others holes. Meant for faces whose
 * normals all lie on one side of the plane, where the projection is the region the projected loops
 * bound. Errors: PK_ERROR_not_an_entity / PK_ERROR_wrong_entity (not a face), PK_ERROR_bad_value (a
 * direction without length), PK_ERROR_operation_failed (an edge on a curve of another kind, a conic
 * seen edge on, loops that do not close, meet, cross or lie outside the outer one, the budget spent);
 * on failure nothing is made. */
PK_ERROR_code_t PK_FACE_make_projected_sheet(PK_FACE_t face, PK_VECTOR_t point, PK_VECTOR1_t direction,
                                             PK_BODY_t* sheet);

/* ---- Old-style taper -------------------------------------------------------------------------------
 * TAPFAS: tapers the faces of the old-style tag list (made with CRLIST) about the neutral plane through
 * the point with the direction as normal, by the angle, as PK_FACE_taper does. state receives
 * PK_local_check_ok_c, faces a new list of the tapered faces and n_faces their number. */
void TAPFAS(const int* list, const double* point, const double* direction, const double* angle, int* state,
            int* faces, int* n_faces, int* ifail);

/* ---- Faces from a wire -------------------------------------------------------------------------------
 * Each given wire edge, run in its sense, leads round the closed chain of wire edges it belongs to; the
 * chain becomes the one loop of a new face without a surface (attach one with PK_FACE_attach_surfs),
 * and a body whose wire edges all bound faces becomes a sheet. shared_loop entries must be -1 (a new
 * face for each edge). Errors: PK_ERROR_wrong_entity (not a wire edge), PK_ERROR_not_in_same_body,
 * PK_ERROR_operation_failed (the chain does not close or branches), PK_ERROR_unsupported_operation. */
PK_ERROR_code_t PK_EDGE_make_faces_from_wire(int n_edges, const PK_EDGE_t edges[], const PK_LOGICAL_t senses[],
                                             const int shared_loop[], PK_FACE_t new_faces[]);

/* SWEENT: sweeps every body of the old-style tag list along the vector, as PK_BODY_sweep does with its
 * local check (a sheet becomes a solid, a wire a sheet). n_laterals receives the number of lateral
 * faces (or edges) made and laterals a new tag list of them, body after body. Errors: those of
 * PK_BODY_sweep, PK_ERROR_operation_failed for a result that fails the check, PK_ERROR_bad_value for
 * an empty list; bodies swept before a failing one stay swept. */
void SWEENT(const int* list, const double* vector, int* n_laterals, int* laterals, int* ifail);

#ifdef __cplusplus
}
#endif
