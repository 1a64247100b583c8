// The kernel's answers that callers read: faceting and rendering through the graphical-output entries,
// mass properties, point containment, ray picks, intersections, curve, surface and body creation, and
// the body, face and edge checks. Plain C declarations: no OCCT, no C++ library headers.
//
// Functions that measure or intersect (PK_GEOM_range_vector, PK_TOPOL_range_vector,
// PK_*_find_extreme, PK_EDGE_contains_vector, PK_CURVE_output_vectors, PK_CURVE_make_bcurve,
// PK_CURVE_make_curve_reversed) are declared with the geometry functions in pk_geom.h.
#pragma once

#include "pk/api/pk_geom.h"
#include "pk/api/pk_tokens.h"
#include "pk/api/pk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Tracking records ---------------------------------------------------------------------------- */
typedef struct PK_TOPOL_track_record_s {
  PK_TOPOL_track_t track;     /* PK_TOPOL_track_create_c or PK_TOPOL_track_copy_c */
  int n_original_topols;
  PK_TOPOL_t* original_topols;
  int n_product_topols;
  PK_TOPOL_t* product_topols;
} PK_TOPOL_track_record_t;

typedef struct PK_TOPOL_track_r_s {
  int n_track_records;
  PK_TOPOL_track_record_t* track_records;
} PK_TOPOL_track_r_t;

/* Releases the arrays of a tracking record and empties it (null accepted). */
PK_ERROR_code_t PK_TOPOL_track_r_f(PK_TOPOL_track_r_t* tracking);

/* ---- Faceting -------------------------------------------------------------------------------------
 * The mesh controls shared by faceting and facet rendering. Each optional tolerance is a pair: a
 * switch and its value; a tolerance that is off is chosen by the layer from the body's size (a chord
 * distance of a thousandth of its box's diagonal, half a radian per chord). Controls marked "not
 * offered" give PK_ERROR_unsupported_operation when switched on. */
typedef struct PK_TOPOL_facet_mesh_2_o_s {
  int max_facet_sides;                 /* 3: facets are triangles (values above 3 are accepted) */
  PK_LOGICAL_t is_min_facet_width;     /* 1: facets not narrower than this */
  double min_facet_width;
  PK_LOGICAL_t is_max_facet_width;     /* 2: longest facet side (not offered) */
  double max_facet_width;
  PK_LOGICAL_t is_curve_chord_tol;     /* 3: distance of an edge's chords from the edge */
  double curve_chord_tol;
  PK_LOGICAL_t is_curve_chord_max;     /* 4: longest chord along an edge (not offered) */
  double curve_chord_max;
  PK_LOGICAL_t is_curve_chord_ang;     /* 5: angle turned by an edge along one chord (radians) */
  double curve_chord_ang;
  PK_LOGICAL_t is_surface_plane_tol;   /* 6: distance of a facet from its surface (met: faces are
                                          faceted again, finer, where a facet strays further) */
  double surface_plane_tol;
  PK_LOGICAL_t is_surface_plane_ang;   /* 7: angle between surface normals across a facet (radians) */
  double surface_plane_ang;
  PK_LOGICAL_t is_facet_plane_tol;     /* 8: not offered */
  double facet_plane_tol;
  PK_LOGICAL_t is_facet_plane_ang;     /* 9: not offered */
  double facet_plane_ang;
  PK_LOGICAL_t is_local_density_tol;   /* 10: not offered */
  double local_density_tol;
  PK_LOGICAL_t is_local_density_ang;   /* 11: not offered */
  double local_density_ang;
  int quality;                         /* PK_facet_quality_standard_c or PK_facet_quality_improved_c
                                          (finer angles where none is given) */
} PK_TOPOL_facet_mesh_2_o_t;

void PK_TOPOL_facet_mesh_2_o_init(PK_TOPOL_facet_mesh_2_o_t* options);

/* The tables asked for, flag k (from 1) asking for the table with token 22449 + k. The tables:
 *   facet_fin       22450: one (facet, fin) pair per facet side; facet j has the fins 3j, 3j+1, 3j+2
 *                          in order round its outward normal
 *   fin_fin         22451: per fin, the fin of the neighbouring facet along the same side (the other
 *                          face's fin along an edge), -1 where the mesh ends (a laminar edge)
 *   fin_vertex      22452: per fin, the point index at its start
 *   fin_topol       22453: per fin, the edge it lies along, or 0 inside a face
 *   fin_data        22454: per fin, the index of the data (point and normal) at its start
 *   data_point_idx  22455: per data index, its point index
 *   data_normal_idx 22456: per data index, its normal index
 *   data_param_idx  22457: per data index, its parameter index
 *   point_vec       22459: the points; a point along an edge or at a vertex is shared by every face
 *                          there, so the facets of a closed body close up
 *   normal_vec      22460: unit normals, pointing out of the face (the face normal)
 *   param_uv        22461: surface parameters
 *   facet_face      22464: per facet, the face it lies on
 * Derivative tables and the flags 13, 14 and 16 to 20 are not offered: asking for them gives
 * PK_ERROR_unsupported_operation. */
typedef struct PK_TOPOL_facet_choice_2_o_s {
  PK_LOGICAL_t facet_fin;        /* 1 */
  PK_LOGICAL_t fin_fin;          /* 2 */
  PK_LOGICAL_t fin_vertex;       /* 3 */
  PK_LOGICAL_t fin_topol;        /* 4 */
  PK_LOGICAL_t fin_data;         /* 5 */
  PK_LOGICAL_t data_point_idx;   /* 6 */
  PK_LOGICAL_t data_normal_idx;  /* 7 */
  PK_LOGICAL_t data_param_idx;   /* 8 */
  PK_LOGICAL_t data_deriv_idx;   /* 9 */
  PK_LOGICAL_t point_vec;        /* 10 */
  PK_LOGICAL_t normal_vec;       /* 11 */
  PK_LOGICAL_t param_uv;         /* 12 */
  PK_LOGICAL_t table_13;
  PK_LOGICAL_t table_14;
  PK_LOGICAL_t facet_face;       /* 15 */
  PK_LOGICAL_t table_16;
  PK_LOGICAL_t table_17;
  PK_LOGICAL_t table_18;
  PK_LOGICAL_t table_19;
  PK_LOGICAL_t table_20;
} PK_TOPOL_facet_choice_2_o_t;

typedef struct PK_TOPOL_facet_2_o_s {
  int o_t_version;                      /* 18 */
  PK_TOPOL_facet_mesh_2_o_t control;
  PK_TOPOL_facet_choice_2_o_t choice;   /* all off by default */
} PK_TOPOL_facet_2_o_t;

void PK_TOPOL_facet_2_o_init(PK_TOPOL_facet_2_o_t* options);
#define PK_TOPOL_facet_2_o_m(o) PK_TOPOL_facet_2_o_init(&(o))

/* One table of a facet result. Integer tables hold `length` entries in `ints` (facet_fin: `length`
 * pairs, 2 * length ints, facet first); vector tables hold `length` vectors of 3 doubles in `reals`;
 * param_uv holds `length` pairs of 2 doubles. */
typedef struct PK_TOPOL_facet_table_s {
  PK_TOPOL_facet_table_type_t type;  /* the table's token */
  int length;
  int* ints;
  double* reals;
} PK_TOPOL_facet_table_t;

typedef struct PK_TOPOL_facet_2_r_s {
  int number_of_facets;
  int number_of_tables;
  PK_TOPOL_facet_table_t* tables;   /* in token order */
} PK_TOPOL_facet_2_r_t;

/* Facets every face of the given bodies and faces (a body gives the facets of all its faces, in face
 * order). transfs may be null (no transforms); otherwise one transform (or 0) per topology, applied to
 * the answer. Faces without a surface, and bodies without faces, give no facets and no error. */
PK_ERROR_code_t PK_TOPOL_facet_2(int n_topols, const PK_TOPOL_t topols[], const PK_TRANSF_t transfs[],
                                 const PK_TOPOL_facet_2_o_t* options, PK_TOPOL_facet_2_r_t* tables);
/* Releases the tables of a facet result and empties it. */
PK_ERROR_code_t PK_TOPOL_facet_2_r_f(PK_TOPOL_facet_2_r_t* tables);

/* ---- Rendering through the graphical-output entries ------------------------------------------------
 * The entries registered with PK_SESSION_register_frustrum are called in the classic form (segment
 * type, tags, geometry, line-type data, fault word). A fault word other than 0 and
 * PK_GO_fault_unhandled_c (the entry declines that output) makes the rendering stop with
 * PK_ERROR_operation_failed; without registered entries the call fails with
 * PK_ERROR_frustrum_not_registered.
 *
 * render_facet, per body: open 2003 (tag: the body; geometry: its box in view coordinates, as for
 * render_line), then per face open 2017 (tag: the face), one
 * output 2016 per facet, close 2017; then close 2003. A faceted face given alone gets its 2017
 * segment only. A facet output has 6 geometry vectors (18 doubles): the three corner positions, then
 * the three corner normals; line-type data {3008, 1, 3}: facet with vertex normals, 1 facet, 3 corners.
 *
 * render_line, per body: open 2003 with the body's box in view coordinates as geometry (6 doubles, low
 * corner then high), one output 2006 per edge (tag: the edge), close 2003. An edge is given in the form
 * of its curve (line-type word 1), in view coordinates:
 *   3001 line: 2 positions;                        3006 polyline: n positions;
 *   3002 circular arc: centre, axis, radius, start, end (13 doubles); 3003 circle: centre, axis, radius;
 *   3004 elliptical arc: centre, major and minor directions, major and minor radii, start, end (17);
 *   3005 ellipse: centre, major and minor directions, major and minor radii (11).
 * The geometry count is the number of positions for lines and polylines and the number of doubles for
 * the conic forms. Line-type data: {line type, 0, 0, 0}. */
typedef struct PK_TOPOL_render_facet_o_s {
  int o_t_version;                     /* 12 */
  PK_TOPOL_facet_mesh_2_o_t control;   /* the mesh controls, as for faceting */
  PK_LOGICAL_t render_edges;           /* false; true: after a body's faces, its edges as 2006 polylines */
} PK_TOPOL_render_facet_o_t;

void PK_TOPOL_render_facet_o_init(PK_TOPOL_render_facet_o_t* options);
#define PK_TOPOL_render_facet_o_m(o) PK_TOPOL_render_facet_o_init(&(o))

typedef struct PK_TOPOL_render_line_o_s {
  int o_t_version;                     /* 18 */
  PK_LOGICAL_t is_curve_chord_tol;     /* polylines of free-form edges: chord distance */
  double curve_chord_tol;
  PK_LOGICAL_t is_curve_chord_ang;     /* and angle per chord (radians) */
  double curve_chord_ang;
  PK_LOGICAL_t exact_conics;           /* true: lines, circles and ellipses in their own forms;
                                          false: every edge as a polyline */
} PK_TOPOL_render_line_o_t;

void PK_TOPOL_render_line_o_init(PK_TOPOL_render_line_o_t* options);
#define PK_TOPOL_render_line_o_m(o) PK_TOPOL_render_line_o_init(&(o))

/* transfs may be null; view_transf 0 = identity (model coordinates). */
PK_ERROR_code_t PK_TOPOL_render_facet(int n_topols, const PK_TOPOL_t topols[], const PK_TRANSF_t transfs[],
                                      PK_TRANSF_t view_transf, const PK_TOPOL_render_facet_o_t* options);
PK_ERROR_code_t PK_TOPOL_render_line(int n_topols, const PK_TOPOL_t topols[], const PK_TRANSF_t transfs[],
                                     PK_TRANSF_t view_transf, const PK_TOPOL_render_line_o_t* options);

/* ---- Mass properties -------------------------------------------------------------------------------- */
typedef struct PK_TOPOL_eval_mass_props_o_s {
  int o_t_version;      /* 3 */
  PK_mass_t mass;       /* how far to go: PK_mass_no_c (amount only), PK_mass_mass_c (amount and mass),
                           PK_mass_c_of_g_c (also the centre), PK_mass_m_of_i_c (also the inertia) */
  PK_mass_t periphery;  /* PK_mass_periphery_yes_c or PK_mass_periphery_no_c */
  PK_mass_t bound;      /* PK_mass_bound_no_c (PK_mass_bound_yes_c is not offered) */
  PK_LOGICAL_t use_facets;      /* false (true is not offered) */
  PK_LOGICAL_t is_density;      /* false: density 1 */
  double density;               /* used when is_density */
  int single_1;                 /* PK_mass_single_c */
  int single_2;                 /* PK_mass_single_c */
} PK_TOPOL_eval_mass_props_o_t;

void PK_TOPOL_eval_mass_props_o_init(PK_TOPOL_eval_mass_props_o_t* options);
#define PK_TOPOL_eval_mass_props_o_m(o) PK_TOPOL_eval_mass_props_o_init(&(o))

/* Mass properties of the topologies together: bodies, faces or edges (not mixed). The amount is the
 * volume of solid bodies, the area of sheet bodies and faces, the length of wire bodies and edges;
 * mass = amount x density; c_of_g the centre of the amount; m_of_i the 3 x 3 inertia tensor about
 * c_of_g in row order (diagonal: moments, off-diagonal: negated products); periphery the area of a
 * solid's boundary, the length of a sheet's or face's boundary, 0 for edges. accuracy in (0, 1]: the
 * relative accuracy asked (0.999: three digits); the answers are integrated to six digits or better
 * whatever is asked. Outputs not asked for, and null ones, are left alone. */
PK_ERROR_code_t PK_TOPOL_eval_mass_props(int n_topols, const PK_TOPOL_t topols[], double accuracy,
                                         const PK_TOPOL_eval_mass_props_o_t* options, double* amount,
                                         double* mass, PK_VECTOR_t* c_of_g, double m_of_i[9],
                                         double* periphery);

/* ---- Containment and picks ---------------------------------------------------------------------------- */
/* Where the point lies against the body: PK_ENCLOSE_inside_c (topol: the solid region holding it),
 * PK_ENCLOSE_outside_c (topol: the void region), PK_ENCLOSE_on_c (topol: the vertex, else the edge, else
 * the face it is on, within 1e-7). topol may be null. Sheet and wire bodies answer on or outside. */
PK_ERROR_code_t PK_BODY_contains_vector(PK_BODY_t body, PK_VECTOR_t vector, PK_ENCLOSE_t* enclosure,
                                        PK_TOPOL_t* topol);

typedef struct PK_BODY_pick_topols_o_s {
  int o_t_version;               /* 1 */
  int max_faces;                 /* faces reported per ray: -1 all (default), 0 none, n the nearest n */
  int max_edges;                 /* 0: edges are not picked (other values: PK_ERROR_unsupported_operation) */
  int max_vertices;              /* 0: vertices are not picked (likewise) */
  PK_LOGICAL_t sort_by_distance; /* false: hits of a ray in the bodies' face order; true: nearest first */
} PK_BODY_pick_topols_o_t;

void PK_BODY_pick_topols_o_init(PK_BODY_pick_topols_o_t* options);
#define PK_BODY_pick_topols_o_m(o) PK_BODY_pick_topols_o_init(&(o))

typedef struct PK_BODY_pick_topols_hit_s {
  PK_TOPOL_t topol;      /* the face hit */
  PK_BODY_t body;
  int ray;               /* index of the ray */
  PK_VECTOR_t point;     /* where the ray meets the face */
  double distance;       /* from the ray's start along its (unit) direction, not negative */
  PK_UV_t uv;            /* the point's surface parameters */
} PK_BODY_pick_topols_hit_t;

typedef struct PK_BODY_pick_topols_r_s {
  int n_faces;
  PK_BODY_pick_topols_hit_t* faces;   /* ray by ray, in ray order */
  int n_edges;
  PK_BODY_pick_topols_hit_t* edges;   /* always empty */
  int n_vertices;
  PK_BODY_pick_topols_hit_t* vertices;
} PK_BODY_pick_topols_r_t;

/* Fires each ray (start point, direction; the direction need not be unit) at the bodies. Hits behind
 * the start are not reported; a hit at the start (distance within the session precision) is. transfs
 * may be null. */
PK_ERROR_code_t PK_BODY_pick_topols(int n_bodies, const PK_BODY_t bodies[], const PK_TRANSF_t transfs[],
                                    int n_rays, const PK_VECTOR_t ray_points[], const PK_VECTOR_t ray_directions[],
                                    const PK_BODY_pick_topols_o_t* options, PK_BODY_pick_topols_r_t* picked);
PK_ERROR_code_t PK_BODY_pick_topols_r_f(PK_BODY_pick_topols_r_t* picked);

/* ---- Intersections -----------------------------------------------------------------------------------
 * Results are new orphan curves in the current partition and arrays handed out (PK_MEMORY_free). The
 * order is deterministic: points by increasing parameter on the first curve (on the curve for surface
 * and curve), curves by their start point (x, then y, then z). */
typedef struct PK_SURF_intersect_surf_o_s {
  int o_t_version;          /* 1 */
  PK_LOGICAL_t have_box;    /* bound the search to a box */
  PK_BOX_t box;
  PK_LOGICAL_t have_uvbox_1;
  PK_UVBOX_t uvbox_1;
  PK_LOGICAL_t have_uvbox_2;
  PK_UVBOX_t uvbox_2;
} PK_SURF_intersect_surf_o_t;

void PK_SURF_intersect_surf_o_init(PK_SURF_intersect_surf_o_t* options);
#define PK_SURF_intersect_surf_o_m(o) PK_SURF_intersect_surf_o_init(&(o))

/* Isolated points where the surfaces touch, and curves where they meet, each curve with the interval
 * of it that lies in the bounds (lines and unbounded surfaces are bounded by the box, or by the size
 * box) and its kind. Any output array address may be null. */
PK_ERROR_code_t PK_SURF_intersect_surf(PK_SURF_t surf_1, PK_SURF_t surf_2, const PK_SURF_intersect_surf_o_t* options,
                                       int* n_vectors, PK_VECTOR_t** vectors, int* n_curves, PK_CURVE_t** curves,
                                       PK_INTERVAL_t** bounds, PK_intersect_curve_t** types);

typedef struct PK_SURF_intersect_curve_o_s {
  int o_t_version;         /* 1 */
  PK_LOGICAL_t have_uvbox; /* bound the search on the surface */
  PK_UVBOX_t uvbox;
} PK_SURF_intersect_curve_o_t;

void PK_SURF_intersect_curve_o_init(PK_SURF_intersect_curve_o_t* options);
#define PK_SURF_intersect_curve_o_m(o) PK_SURF_intersect_curve_o_init(&(o))

/* Points where the curve, over `bounds`, meets the surface, with their surface and curve parameters
 * and kinds. A curve lying on the surface over a stretch gives its two ends (start, end kinds). */
PK_ERROR_code_t PK_SURF_intersect_curve(PK_SURF_t surf, PK_CURVE_t curve, PK_INTERVAL_t bounds,
                                        const PK_SURF_intersect_curve_o_t* options, int* n_vectors,
                                        PK_VECTOR_t** vectors, PK_UV_t** uvs, double** ts,
                                        PK_intersect_vector_t** types);

typedef struct PK_CURVE_intersect_curve_o_s {
  int o_t_version;        /* 1 */
  PK_LOGICAL_t have_box;  /* bound the search to a box */
  PK_BOX_t box;
  int reserved;           /* 0 */
} PK_CURVE_intersect_curve_o_t;

void PK_CURVE_intersect_curve_o_init(PK_CURVE_intersect_curve_o_t* options);
#define PK_CURVE_intersect_curve_o_m(o) PK_CURVE_intersect_curve_o_init(&(o))

/* Points where the two curves (each over its bounds) meet within the session precision, with the
 * parameters on each and the kinds. Coincident stretches give their two ends. */
PK_ERROR_code_t PK_CURVE_intersect_curve(PK_CURVE_t curve_1, PK_INTERVAL_t bounds_1, PK_CURVE_t curve_2,
                                         PK_INTERVAL_t bounds_2, const PK_CURVE_intersect_curve_o_t* options,
                                         int* n_vectors, PK_VECTOR_t** vectors, double** ts_1, double** ts_2,
                                         PK_intersect_vector_t** types);

/* ---- Curve and surface creation ------------------------------------------------------------------------ */
typedef struct PK_BCURVE_create_spline_o_s {
  int o_t_version;            /* 3 */
  int fit;                    /* PK_sweep_default_c (21830) or PK_sweep_alternative_c (21832): both
                                 interpolate the positions with a cubic, chord-length parameterised */
  int periodic;               /* PK_PARAM_periodic_no_c or PK_PARAM_periodic_yes_c (a closed curve
                                 through the positions, the first not repeated at the end) */
  int start;                  /* PK_spline_start_natural_c or PK_spline_start_given_c */
  int derivs;                 /* PK_spline_derivs_none_c or PK_spline_derivs_given_c */
  int n_derivs;               /* with PK_spline_derivs_given_c: n_positions tangents in `derivs_vectors` */
  const PK_VECTOR_t* derivs_vectors;
} PK_BCURVE_create_spline_o_t;

void PK_BCURVE_create_spline_o_init(PK_BCURVE_create_spline_o_t* options);
#define PK_BCURVE_create_spline_o_m(o) PK_BCURVE_create_spline_o_init(&(o))

/* A cubic B-curve through the positions in order (at least 2, consecutive ones distinct). `params`
 * (may be null) receives the curve parameter of each position, an array handed out. */
PK_ERROR_code_t PK_BCURVE_create_spline(int n_positions, const PK_VECTOR_t positions[],
                                        const PK_BCURVE_create_spline_o_t* options, PK_BCURVE_t* bcurve,
                                        double** params);

typedef struct PK_CURVE_make_approx_o_s {
  int o_t_version;    /* 1 */
  int method;         /* PK_approx_default_c */
  double tolerance;   /* distance of the approximation from the curve; 0 = 1e-5 */
} PK_CURVE_make_approx_o_t;

void PK_CURVE_make_approx_o_init(PK_CURVE_make_approx_o_t* options);
#define PK_CURVE_make_approx_o_m(o) PK_CURVE_make_approx_o_init(&(o))

/* A new B-curve within the tolerance of the curve over the interval, running the same way. `achieved`
 * (may be null) receives the largest distance measured. */
PK_ERROR_code_t PK_CURVE_make_approx(PK_CURVE_t curve, PK_INTERVAL_t interval, const PK_CURVE_make_approx_o_t* options,
                                     PK_BCURVE_t* bcurve, double* achieved);

/* The curve of constant u (v running) or constant v (u running) of a surface, over the surface's range
 * in the running direction: lines and circles on planes, cylinders, cones, spheres and tori, B-curves
 * on B-surfaces, otherwise a curve on the surface. A side that collapses to a point (a cone's apex, a
 * sphere's pole) gives PK_ERROR_degenerate and no curve; a parameter outside the surface's range gives
 * PK_ERROR_bad_parameter. */
PK_ERROR_code_t PK_SURF_make_curve_u_isoparam(PK_SURF_t surf, double u, PK_CURVE_t* curve);
PK_ERROR_code_t PK_SURF_make_curve_v_isoparam(PK_SURF_t surf, double v, PK_CURVE_t* curve);
/* As above for B-surfaces, always answering a B-curve. */
PK_ERROR_code_t PK_BSURF_make_bcurve_u_isoparam(PK_BSURF_t bsurf, double u, PK_BCURVE_t* bcurve);
PK_ERROR_code_t PK_BSURF_make_bcurve_v_isoparam(PK_BSURF_t bsurf, double v, PK_BCURVE_t* bcurve);

typedef struct PK_BCURVE_make_bsurf_lofted_o_s {
  int o_t_version;            /* 1 */
  int start_condition;        /* PK_spline_end_natural_c, PK_spline_end_periodic_c, PK_spline_end_given_c */
  int end_condition;
  int n_start_derivs;         /* with PK_spline_end_given_c: 3 doubles per section curve */
  const double* start_derivs;
  int n_end_derivs;
  const double* end_derivs;
} PK_BCURVE_make_bsurf_lofted_o_t;

void PK_BCURVE_make_bsurf_lofted_o_init(PK_BCURVE_make_bsurf_lofted_o_t* options);
#define PK_BCURVE_make_bsurf_lofted_o_m(o) PK_BCURVE_make_bsurf_lofted_o_init(&(o))

/* A B-surface through the section curves in order (at least 2): u along the sections, v across them.
 * Non-B-curve sections are approximated first. Given derivatives are not offered
 * (PK_ERROR_unsupported_operation). */
PK_ERROR_code_t PK_BCURVE_make_bsurf_lofted(int n_curves, const PK_CURVE_t curves[],
                                            const PK_BCURVE_make_bsurf_lofted_o_t* options, PK_BSURF_t* bsurf);

/* ---- Bodies made from geometry and from faces -------------------------------------------------------------- */
/* A wire body of one edge along the curve over the interval: a ring edge when the interval is a whole
 * period of a closed curve, else an edge between two new vertices. */
PK_ERROR_code_t PK_CURVE_make_wire_body(PK_CURVE_t curve, PK_INTERVAL_t interval, PK_BODY_t* body);

typedef struct PK_CURVE_make_wire_body_o_s {
  int o_t_version;            /* 2 */
  double tolerance;           /* ends closer than this share a vertex; 1e-6 */
  PK_LOGICAL_t allow_disjoint; /* true: the curves may form several chains; false: one chain */
  PK_LOGICAL_t allow_general; /* false: at most two edges meet at a vertex; true: any number */
  PK_LOGICAL_t check;         /* true: also refuse edges that overlap or cross each other */
  PK_LOGICAL_t want_edges;    /* true: hand out the new edges and the curve index of each */
  int mode;                   /* PK_wire_body_default_c */
} PK_CURVE_make_wire_body_o_t;

void PK_CURVE_make_wire_body_o_init(PK_CURVE_make_wire_body_o_t* options);
#define PK_CURVE_make_wire_body_o_m(o) PK_CURVE_make_wire_body_o_init(&(o))

/* A wire body of one edge per curve (over its bounds), ends within the tolerance joined at one vertex.
 * With want_edges the new edges (in curve order) and, per edge, the index of its curve are handed
 * out; otherwise the two array addresses may be null and are set to null. */
PK_ERROR_code_t PK_CURVE_make_wire_body_2(int n_curves, const PK_CURVE_t curves[], const PK_INTERVAL_t bounds[],
                                          const PK_CURVE_make_wire_body_o_t* options, PK_BODY_t* body,
                                          int* n_new_edges, PK_EDGE_t** new_edges, int** edge_index);

typedef struct PK_EDGE_make_wire_body_o_s {
  int o_t_version;           /* 1 */
  PK_LOGICAL_t allow_disjoint; /* false */
  PK_LOGICAL_t allow_general;  /* true */
  PK_LOGICAL_t check;          /* false */
  double tolerance;            /* 1e-5 */
} PK_EDGE_make_wire_body_o_t;

void PK_EDGE_make_wire_body_o_init(PK_EDGE_make_wire_body_o_t* options);
#define PK_EDGE_make_wire_body_o_m(o) PK_EDGE_make_wire_body_o_init(&(o))

/* A wire body of copies of the edges (of any bodies); tracking (may be null) pairs each new edge with
 * its original (PK_TOPOL_track_copy_c). */
PK_ERROR_code_t PK_EDGE_make_wire_body(int n_edges, const PK_EDGE_t edges[], const PK_EDGE_make_wire_body_o_t* options,
                                       PK_BODY_t* body, PK_TOPOL_track_r_t* tracking);

/* A sheet body of copies of the faces (of one body), with all their loops; edges shared by two of the
 * faces stay shared. The copies carry the attributes of the faces, loops, edges, vertices and their
 * geometry. The faces themselves are unchanged. */
PK_ERROR_code_t PK_FACE_make_sheet_body(int n_faces, const PK_FACE_t faces[], PK_BODY_t* body);

/* A sheet body of one face on the surface over the parameter box (u low, v low, u high, v high),
 * bounded by the isoparametric curves of its sides; whole periods give ring edges. */
PK_ERROR_code_t PK_SURF_make_sheet_body(PK_SURF_t surf, PK_UVBOX_t uvbox, PK_BODY_t* body);

/* Solid primitives in the frame of basis_set (location, axis, ref_direction). */
/* A cylinder of the radius from the location along the axis for the height. */
PK_ERROR_code_t PK_BODY_create_solid_cyl(double radius, double height, const PK_AXIS2_sf_t* basis_set,
                                         PK_BODY_t* body);
/* A block x by y by z (along ref_direction, axis x ref_direction, axis) with the centre of its base
 * at the location. */
PK_ERROR_code_t PK_BODY_create_solid_block(double x, double y, double z, const PK_AXIS2_sf_t* basis_set,
                                           PK_BODY_t* body);
/* A sphere of the radius about the location. */
PK_ERROR_code_t PK_BODY_create_solid_sphere(double radius, const PK_AXIS2_sf_t* basis_set, PK_BODY_t* body);

/* ---- Checks ---------------------------------------------------------------------------------------------- */
typedef struct PK_check_fault_s {
  PK_check_state_t state;  /* PK_*_state_*_c */
  PK_ENTITY_t entity_1;    /* the entity at fault */
  PK_ENTITY_t entity_2;    /* the entity it does not fit (for PK_FACE_state_bad_edge_c: the edge), or 0 */
  PK_VECTOR_t point;       /* where the fault was found, when it has a place */
} PK_check_fault_t;

/* Fields in the order of the option records; each token field takes its "yes" or "no" value. A record
 * of version 1 uses the fields up to `sh`; version 4 all. */
typedef struct PK_BODY_check_o_s {
  int o_t_version;         /* 4 */
  int max_faults;          /* stop after this many faults; 0 = no limit */
  PK_check_geom_t geom;            /* PK_check_geom_yes_c: geometry sound (valid, not degenerate) */
  PK_check_geom_t bgeom;           /* PK_check_bgeom_yes_c: B-geometry sound (knots, weights) */
  PK_check_geom_t mesh;            /* PK_check_mesh_yes_c / _no_c: mesh surfaces (accepted) */
  PK_check_geom_t top_geo;         /* PK_check_top_geo_yes_c: geometry fits the topology */
  PK_check_geom_t size_box;        /* PK_check_size_box_yes_c: inside the size box */
  PK_check_geom_t fa_X;            /* PK_check_fa_X_yes_c: faces do not cross themselves */
  PK_check_geom_t loops;           /* PK_check_loops_yes_c: loops sound and nested */
  PK_check_geom_t fa_fa;           /* PK_check_fa_fa_yes_c: faces do not cross each other */
  PK_check_geom_t sh;              /* PK_check_sh_yes_c: shells closed and oriented */
  PK_check_geom_t corrupt;         /* PK_check_corrupt_yes_c: records consistent */
  PK_check_geom_t nmnl_geom;       /* PK_check_nmnl_geom_yes_c (accepted) */
  PK_check_geom_t self_int;        /* PK_check_self_int_yes_c (accepted) */
  PK_check_geom_t tolerances;      /* PK_check_tolerances_yes_c (accepted) */
} PK_BODY_check_o_t;

void PK_BODY_check_o_init(PK_BODY_check_o_t* options);
#define PK_BODY_check_o_m(o) PK_BODY_check_o_init(&(o))

typedef struct PK_FACE_check_o_s {
  int o_t_version;         /* 3 */
  int max_faults;          /* 5 */
  PK_check_geom_t geom;
  PK_check_geom_t bgeom;
  PK_check_geom_t mesh;
  PK_check_geom_t top_geo;
  PK_check_geom_t size_box;
  PK_check_geom_t fa_X;
  PK_check_geom_t corrupt;
  PK_check_geom_t nmnl_geom;
  PK_check_geom_t tolerances;
} PK_FACE_check_o_t;

void PK_FACE_check_o_init(PK_FACE_check_o_t* options);
#define PK_FACE_check_o_m(o) PK_FACE_check_o_init(&(o))

typedef struct PK_EDGE_check_o_s {
  int o_t_version;         /* 3 */
  int max_faults;          /* 5 */
  PK_check_geom_t geom;
  PK_check_geom_t bgeom;
  PK_check_geom_t mesh;    /* PK_check_mesh_no_c */
  PK_check_geom_t top_geo;
  PK_check_geom_t corrupt;
  PK_check_geom_t nmnl_geom;
  PK_check_geom_t tolerances;
} PK_EDGE_check_o_t;

void PK_EDGE_check_o_init(PK_EDGE_check_o_t* options);
#define PK_EDGE_check_o_m(o) PK_EDGE_check_o_init(&(o))

/* The faults found, in the order found (at most max_faults; the array is handed out, null when the
 * entity is valid). PK_ERROR_check_not_run when the body cannot be checked (an empty body),
 * PK_ERROR_check_failed when the check itself broke off. */
PK_ERROR_code_t PK_BODY_check(PK_BODY_t body, const PK_BODY_check_o_t* options, int* n_faults,
                              PK_check_fault_t** faults);
PK_ERROR_code_t PK_FACE_check(PK_FACE_t face, const PK_FACE_check_o_t* options, int* n_faults,
                              PK_check_fault_t** faults);
PK_ERROR_code_t PK_EDGE_check(PK_EDGE_t edge, const PK_EDGE_check_o_t* options, int* n_faults,
                              PK_check_fault_t** faults);

#ifdef __cplusplus
}
#endif
