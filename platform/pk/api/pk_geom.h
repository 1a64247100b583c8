// Curves, surfaces and points: standard-form records, enquiries, evaluation, parameterisation,
// creation, and the queries of topology that answer with geometry (edge and fin curves, face
// surfaces, boxes, distances). Plain C declarations, no OCCT, no C++ library headers; at the end, for
// the kernel's own operations, the curve tangent over a geometry record.
//
// Parameterisations are those of the part-file format: a circle runs from 0 to 2 pi from its
// reference direction anticlockwise about its axis; a plane is P + u X + v (N x X); a cylinder
// P + r (X cos u + Y sin u) + v A; a cone P + v A + (X cos u + Y sin u)(r + v tan a) with A the axis
// reported here (the radius grows along it) and Y = X x A; a sphere C + r cos v (X cos u + Y sin u) +
// r sin v A; a torus C + (R + r cos v)(X cos u + Y sin u) + r sin v A; with Y = A x X unless stated.
// Periodic directions answer parameters in [low, low + period) of their range.
#pragma once

#include "pk/api/pk_tokens.h"
#include "pk/api/pk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Standard forms ------------------------------------------------------------------------------ */
typedef struct PK_POINT_sf_s {
  PK_VECTOR_t position;
} PK_POINT_sf_t;

typedef struct PK_LINE_sf_s {
  PK_AXIS1_sf_t basis_set; /* a point of the line and its direction */
} PK_LINE_sf_t;

typedef struct PK_CIRCLE_sf_s {
  PK_AXIS2_sf_t basis_set; /* centre, axis, direction of parameter 0 */
  double radius;
} PK_CIRCLE_sf_t;

typedef struct PK_ELLIPSE_sf_s {
  PK_AXIS2_sf_t basis_set; /* centre, axis, direction of the first radius */
  double R1;               /* radius along the reference direction */
  double R2;               /* radius along axis x reference direction */
} PK_ELLIPSE_sf_t;

/* B-curves: distinct knots with multiplicities; vertices homogeneous (x w, y w, z w, w) when
 * rational. form, knot_type and self_intersecting hold the format's codes:
 * form 1 unset, 2 arbitrary, 3 polyline, 4 circular arc, 5 elliptic arc, 6 parabolic, 7 hyperbolic;
 * knot_type 1 unset, 2 non-uniform, 3 uniform, 4 quasi-uniform, 5 piecewise Bezier, 6 Bezier ends;
 * self_intersecting 1 unchecked, 2 no, 3 yes, 4 checked by an old version. */
typedef struct PK_BCURVE_sf_s {
  int degree;
  int n_vertices;
  int vertex_dim;
  PK_LOGICAL_t is_rational;
  double* vertex;   /* n_vertices * vertex_dim */
  int form;
  int n_knots;
  int* knot_mult;   /* n_knots */
  double* knot;     /* n_knots */
  int knot_type;
  PK_LOGICAL_t is_periodic;
  PK_LOGICAL_t is_closed;
  int self_intersecting;
} PK_BCURVE_sf_t;

typedef struct PK_TRCURVE_sf_s {
  PK_CURVE_t basis_curve;
  PK_INTERVAL_t range; /* in the basis curve's parameters */
} PK_TRCURVE_sf_t;

typedef struct PK_PLANE_sf_s {
  PK_AXIS2_sf_t basis_set; /* a point, the normal, the u direction */
} PK_PLANE_sf_t;

typedef struct PK_CYL_sf_s {
  PK_AXIS2_sf_t basis_set;
  double radius;
} PK_CYL_sf_t;

typedef struct PK_CONE_sf_s {
  PK_AXIS2_sf_t basis_set; /* a point on the axis, the axis (the cone opens along it), u direction */
  double radius;           /* at the location */
  double semi_angle;       /* radians */
} PK_CONE_sf_t;

typedef struct PK_SPHERE_sf_s {
  PK_AXIS2_sf_t basis_set;
  double radius;
} PK_SPHERE_sf_t;

typedef struct PK_TORUS_sf_s {
  PK_AXIS2_sf_t basis_set;
  double major_radius;
  double minor_radius;
} PK_TORUS_sf_t;

/* B-surfaces: vertices in one array, the v index running fastest: vertex (i, j), i along u and j
 * along v, starts at (i * n_v_vertices + j) * vertex_dim. Codes as for B-curves; form holds the
 * format's surface form (1 unset, 2 arbitrary, 3 planar, ... 11 swept). */
typedef struct PK_BSURF_sf_s {
  int u_degree;
  int v_degree;
  int n_u_vertices;
  int n_v_vertices;
  int vertex_dim;
  PK_LOGICAL_t is_rational;
  double* vertex;
  int form;
  int n_u_knots;
  int n_v_knots;
  int* u_knot_mult;
  int* v_knot_mult;
  double* u_knot;
  double* v_knot;
  int u_knot_type;
  int v_knot_type;
  PK_LOGICAL_t is_u_periodic;
  PK_LOGICAL_t is_v_periodic;
  PK_LOGICAL_t is_u_closed;
  PK_LOGICAL_t is_v_closed;
  int self_intersecting;
} PK_BSURF_sf_t;

/* The parameterisation of a curve, or of one direction of a surface. */
typedef struct PK_PARAM_sf_s {
  PK_INTERVAL_t range;
  PK_PARAM_bound_t bound[2];    /* PK_PARAM_bound_infinite_c or PK_PARAM_bound_closed_c */
  PK_PARAM_periodic_t periodic; /* PK_PARAM_periodic_no_c or PK_PARAM_periodic_yes_c */
  PK_LOGICAL_t is_closed;
} PK_PARAM_sf_t;

/* ---- Points -------------------------------------------------------------------------------------- */
PK_ERROR_code_t PK_POINT_ask(PK_POINT_t point, PK_POINT_sf_t* point_sf);
PK_ERROR_code_t PK_POINT_create(const PK_POINT_sf_t* point_sf, PK_POINT_t* point);

/* ---- Enquiries and creation of each kind --------------------------------------------------------
 * An enquiry on geometry of another kind gives PK_ERROR_wrong_entity. Creation normalises the
 * direction vectors given; a zero direction, a reference direction along the axis or a size out of
 * range gives PK_ERROR_bad_value. The new geometry belongs to no part. */
PK_ERROR_code_t PK_LINE_ask(PK_LINE_t line, PK_LINE_sf_t* line_sf);
PK_ERROR_code_t PK_LINE_create(const PK_LINE_sf_t* line_sf, PK_LINE_t* line);
PK_ERROR_code_t PK_CIRCLE_ask(PK_CIRCLE_t circle, PK_CIRCLE_sf_t* circle_sf);
PK_ERROR_code_t PK_CIRCLE_create(const PK_CIRCLE_sf_t* circle_sf, PK_CIRCLE_t* circle);
PK_ERROR_code_t PK_ELLIPSE_ask(PK_ELLIPSE_t ellipse, PK_ELLIPSE_sf_t* ellipse_sf);
PK_ERROR_code_t PK_ELLIPSE_create(const PK_ELLIPSE_sf_t* ellipse_sf, PK_ELLIPSE_t* ellipse);
/* The vertex, knot_mult and knot arrays are handed out: release them with PK_MEMORY_free. */
PK_ERROR_code_t PK_BCURVE_ask(PK_BCURVE_t bcurve, PK_BCURVE_sf_t* bcurve_sf);
PK_ERROR_code_t PK_TRCURVE_ask(PK_TRCURVE_t trcurve, PK_TRCURVE_sf_t* trcurve_sf);

PK_ERROR_code_t PK_PLANE_ask(PK_PLANE_t plane, PK_PLANE_sf_t* plane_sf);
PK_ERROR_code_t PK_PLANE_create(const PK_PLANE_sf_t* plane_sf, PK_PLANE_t* plane);
PK_ERROR_code_t PK_CYL_ask(PK_CYL_t cyl, PK_CYL_sf_t* cyl_sf);
PK_ERROR_code_t PK_CYL_create(const PK_CYL_sf_t* cyl_sf, PK_CYL_t* cyl);
PK_ERROR_code_t PK_CONE_ask(PK_CONE_t cone, PK_CONE_sf_t* cone_sf);
PK_ERROR_code_t PK_CONE_create(const PK_CONE_sf_t* cone_sf, PK_CONE_t* cone);
PK_ERROR_code_t PK_SPHERE_ask(PK_SPHERE_t sphere, PK_SPHERE_sf_t* sphere_sf);
PK_ERROR_code_t PK_SPHERE_create(const PK_SPHERE_sf_t* sphere_sf, PK_SPHERE_t* sphere);
PK_ERROR_code_t PK_TORUS_ask(PK_TORUS_t torus, PK_TORUS_sf_t* torus_sf);
PK_ERROR_code_t PK_TORUS_create(const PK_TORUS_sf_t* torus_sf, PK_TORUS_t* torus);
/* The vertex, knot multiplicity and knot arrays are handed out: release them with PK_MEMORY_free. */
PK_ERROR_code_t PK_BSURF_ask(PK_BSURF_t bsurf, PK_BSURF_sf_t* bsurf_sf);

/* ---- Curves -----------------------------------------------------------------------------------------
 * Curves kept as data only (foreign and polyline curves) give PK_ERROR_unsupported_operation to every
 * evaluation. */
/* The natural parameter interval; a line answers [-1e6, 1e6] (its parameterisation is unbounded). */
PK_ERROR_code_t PK_CURVE_ask_interval(PK_CURVE_t curve, PK_INTERVAL_t* interval);
PK_ERROR_code_t PK_CURVE_ask_param(PK_CURVE_t curve, PK_PARAM_sf_t* param);
/* Position and derivatives 1..n_derivs at t into p[0..n_derivs]. */
PK_ERROR_code_t PK_CURVE_eval(PK_CURVE_t curve, double t, int n_derivs, PK_VECTOR_t* p);
/* As PK_CURVE_eval, with the unit tangent along increasing t. Where the first derivative vanishes the
 * tangent is the limit of the tangents beside t: those after t, or those before it at the high end of
 * the curve's range, where the curve only arrives (the end of a B-curve whose last poles coincide).
 * A point where the derivatives vanish up to the third has no tangent: PK_ERROR_eval_failure. */
PK_ERROR_code_t PK_CURVE_eval_with_tangent(PK_CURVE_t curve, double t, int n_derivs, PK_VECTOR_t* p,
                                           PK_VECTOR_t* tangent);
/* Length over the interval (its ends in either order); `range` (may be null) receives the interval
 * measured, low end first. */
PK_ERROR_code_t PK_CURVE_find_length(PK_CURVE_t curve, PK_INTERVAL_t interval, double* length,
                                     PK_INTERVAL_t* range);
/* Parameter of a position on the curve (of the nearest point when it is off the curve). */
PK_ERROR_code_t PK_CURVE_parameterise_vector(PK_CURVE_t curve, PK_VECTOR_t vector, double* t);
/* The interval that runs from `start` to `end` along increasing parameter: on a periodic curve the
 * end is taken after the start (a whole period when they coincide). */
PK_ERROR_code_t PK_CURVE_find_vector_interval(PK_CURVE_t curve, PK_VECTOR_t start, PK_VECTOR_t end,
                                              PK_INTERVAL_t* interval);
/* The parameter of the old-style interface for a parameter of this interface (the same number). */
PK_ERROR_code_t PK_CURVE_convert_parm_to_ki(PK_CURVE_t curve, double t, double* ki_t);
/* A new curve, the same point set run the other way. */
PK_ERROR_code_t PK_CURVE_make_curve_reversed(PK_CURVE_t curve, PK_CURVE_t* reversed);
/* A new B-curve of the part of the curve over the interval, within the tolerance (0 = the session
 * precision). The two logicals ask for a cubic and for a non-rational answer; `exact` (may be null)
 * says whether the answer is exact. */
PK_ERROR_code_t PK_CURVE_make_bcurve(PK_CURVE_t curve, PK_INTERVAL_t interval, PK_LOGICAL_t force_cubic,
                                     PK_LOGICAL_t force_non_rational, double tolerance, PK_BCURVE_t* bcurve,
                                     PK_LOGICAL_t* exact);
/* Positions along the curve over the interval, ends included, close enough that the chords stay
 * within chord_tol of the curve (and turn by at most angle_tol when it is positive; max_chord, when
 * positive, bounds the chord length). `ignored` is 0. The array is released with PK_MEMORY_free. */
PK_ERROR_code_t PK_CURVE_output_vectors(PK_CURVE_t curve, PK_INTERVAL_t interval, int ignored,
                                        double chord_tol, double angle_tol, double max_chord, int* n_vectors,
                                        PK_VECTOR_t** vectors);

/* ---- Surfaces ------------------------------------------------------------------------------------- */
/* u then v. */
PK_ERROR_code_t PK_SURF_ask_params(PK_SURF_t surf, PK_PARAM_sf_t params[2]);
/* The parameter box (u low, v low, u high, v high); unbounded directions answer +-1e6. */
PK_ERROR_code_t PK_SURF_ask_uvbox(PK_SURF_t surf, PK_UVBOX_t* uvbox);
/* Position and partial derivatives: p[i + (n_u_derivs + 1) * j] = d^(i+j) S / du^i dv^j, for
 * (n_u_derivs + 1) * (n_v_derivs + 1) vectors. The triangular layout (`triangular` true) is not
 * offered: PK_ERROR_unsupported_operation. */
PK_ERROR_code_t PK_SURF_eval(PK_SURF_t surf, PK_UV_t uv, int n_u_derivs, int n_v_derivs,
                             PK_LOGICAL_t triangular, PK_VECTOR_t* p);
/* The positions at a grid of parameters, p[i + n_u * j] at (u_params[i], v_params[j]), the same to
 * the bit as PK_SURF_eval gives them one by one; the derivatives asked must be 0 (else
 * PK_ERROR_unsupported_operation). A point that does not evaluate fails the call
 * (PK_ERROR_eval_failure); nothing is kept for later evaluations. */
PK_ERROR_code_t PK_SURF_eval_grid(PK_SURF_t surf, int n_u, const double* u_params, int n_v, const double* v_params,
                                  int n_u_derivs, int n_v_derivs, PK_LOGICAL_t triangular, PK_VECTOR_t* p);
/* As PK_SURF_eval, with the unit surface normal dS/du x dS/dv (not the face's). */
PK_ERROR_code_t PK_SURF_eval_with_normal(PK_SURF_t surf, PK_UV_t uv, int n_u_derivs, int n_v_derivs,
                                         PK_LOGICAL_t triangular, PK_VECTOR_t* p, PK_VECTOR_t* normal);
/* Unit normal, principal directions (d1, d2 = normal x d1) and principal curvatures k1 >= k2. A
 * curvature is positive where the surface bends away from its normal (a sphere with its outward
 * normal has 1/r). */
PK_ERROR_code_t PK_SURF_eval_curvature(PK_SURF_t surf, PK_UV_t uv, PK_VECTOR_t* normal,
                                       PK_VECTOR_t* principal_direction_1, PK_VECTOR_t* principal_direction_2,
                                       double* principal_curvature_1, double* principal_curvature_2);
PK_ERROR_code_t PK_SURF_parameterise_vector(PK_SURF_t surf, PK_VECTOR_t vector, PK_UV_t* uv);

/* ---- Topology and its geometry -------------------------------------------------------------------- */
/* The edge's own curve; 0 for an edge without one (tolerant or apex edges). */
PK_ERROR_code_t PK_EDGE_ask_curve(PK_EDGE_t edge, PK_CURVE_t* curve);
/* The curve and whether the edge runs along it (curve 0, orientation false when there is none). */
PK_ERROR_code_t PK_EDGE_ask_oriented_curve(PK_EDGE_t edge, PK_CURVE_t* curve, PK_LOGICAL_t* orientation);
/* Curve, its class, the curve points at the interval's low and high ends, the interval (low < high)
 * and whether the edge runs along the curve. Without want_interval the ends and the interval are
 * left as they are. An edge without a curve answers curve 0 and class PK_CLASS_null. */
PK_ERROR_code_t PK_EDGE_ask_geometry(PK_EDGE_t edge, PK_LOGICAL_t want_interval, PK_CURVE_t* curve,
                                     PK_CLASS_t* curve_class, PK_VECTOR_t* ends, PK_INTERVAL_t* interval,
                                     PK_LOGICAL_t* sense);
/* The interval of the edge's curve that the edge uses, low < high. */
PK_ERROR_code_t PK_EDGE_find_interval(PK_EDGE_t edge, PK_INTERVAL_t* interval);
/* The point of the edge at `vector`: the edge itself, one of its vertices when the point is there, or
 * 0 (no error) when the point is not on the edge within the session precision. */
PK_ERROR_code_t PK_EDGE_contains_vector(PK_EDGE_t edge, PK_VECTOR_t vector, PK_TOPOL_t* topol);
/* As for edges: the fin's own curve when it has one, else its edge's; `sense` says whether the fin
 * runs along that curve. */
PK_ERROR_code_t PK_FIN_ask_geometry(PK_FIN_t fin, PK_LOGICAL_t want_interval, PK_CURVE_t* curve,
                                    PK_CLASS_t* curve_class, PK_VECTOR_t* ends, PK_INTERVAL_t* interval,
                                    PK_LOGICAL_t* sense);
PK_ERROR_code_t PK_FIN_ask_oriented_curve(PK_FIN_t fin, PK_CURVE_t* curve, PK_LOGICAL_t* orientation);
/* The face's surface (0 for a face without one). */
PK_ERROR_code_t PK_FACE_ask_surf(PK_FACE_t face, PK_SURF_t* surf);
/* The surface and whether the face normal is the surface normal. */
PK_ERROR_code_t PK_FACE_ask_oriented_surf(PK_FACE_t face, PK_SURF_t* surf, PK_LOGICAL_t* orientation);
/* The parameter box of the face's boundary on its surface (u low, v low, u high, v high). */
PK_ERROR_code_t PK_FACE_find_uvbox(PK_FACE_t face, PK_UVBOX_t* uvbox);
/* A box holding the body, face, loop, edge or vertex (xmin ymin zmin xmax ymax zmax). */
PK_ERROR_code_t PK_TOPOL_find_box(PK_TOPOL_t topol, PK_BOX_t* box);
/* The point of a face or body furthest along d1, ties broken along d2 then d3. */
PK_ERROR_code_t PK_FACE_find_extreme(PK_FACE_t face, PK_VECTOR_t d1, PK_VECTOR_t d2, PK_VECTOR_t d3,
                                     PK_VECTOR_t* point, PK_TOPOL_t* topol);
PK_ERROR_code_t PK_BODY_find_extreme(PK_BODY_t body, PK_VECTOR_t d1, PK_VECTOR_t d2, PK_VECTOR_t d3,
                                     PK_VECTOR_t* point, PK_TOPOL_t* topol);

/* ---- Distances ------------------------------------------------------------------------------------ */
typedef struct PK_range_end_s {
  PK_VECTOR_t vector;     /* the nearest point */
  PK_ENTITY_t entity;     /* the entity it lies on */
  double parameters[2];   /* its curve parameter (first) or surface parameters */
} PK_range_end_t;

typedef struct PK_range_1_r_s {
  double distance;
  PK_range_end_t end;
} PK_range_1_r_t;

/* Option records, fields in the order the kernel's initialisers fill them. */
typedef struct PK_GEOM_range_vector_o_s {
  int o_t_version;                 /* 2 */
  PK_LOGICAL_t have_tolerance;
  double tolerance;
  PK_LOGICAL_t have_max_separation;
  double max_separation;
  PK_LOGICAL_t have_min_separation;
  double min_separation;
  int opt;                         /* PK_range_opt_no_guess_c */
  double guess_parameters[2];
  PK_VECTOR_t guess_vector;
  int range_type;                  /* PK_range_type_closest_c */
} PK_GEOM_range_vector_o_t;

#define PK_GEOM_range_vector_o_m(o)                                                                   \
  ((o).o_t_version = 2, (o).have_tolerance = PK_LOGICAL_false, (o).tolerance = 0.0,                 \
   (o).have_max_separation = PK_LOGICAL_false, (o).max_separation = 0.0,                             \
   (o).have_min_separation = PK_LOGICAL_false, (o).min_separation = 0.0,                             \
   (o).opt = PK_range_opt_no_guess_c, (o).guess_parameters[0] = 0.0, (o).guess_parameters[1] = 0.0, \
   (o).guess_vector.coord[0] = 0.0, (o).guess_vector.coord[1] = 0.0, (o).guess_vector.coord[2] = 0.0, \
   (o).range_type = PK_range_type_closest_c)

typedef struct PK_TOPOL_range_vector_o_s {
  int o_t_version;                 /* 3 */
  PK_LOGICAL_t have_tolerance;
  double tolerance;
  PK_LOGICAL_t have_max_separation;
  double max_separation;
  PK_LOGICAL_t have_min_separation;
  double min_separation;
  int opt;                         /* PK_range_opt_no_guess_c */
  double guess_parameters[2];
  PK_VECTOR_t guess_vector;
  int range_type;                  /* PK_range_type_closest_c */
  int bound;                       /* PK_range_bound_ignore_c */
} PK_TOPOL_range_vector_o_t;

#define PK_TOPOL_range_vector_o_m(o)                                                                  \
  ((o).o_t_version = 3, (o).have_tolerance = PK_LOGICAL_false, (o).tolerance = 0.0,                 \
   (o).have_max_separation = PK_LOGICAL_false, (o).max_separation = 0.0,                             \
   (o).have_min_separation = PK_LOGICAL_false, (o).min_separation = 0.0,                             \
   (o).opt = PK_range_opt_no_guess_c, (o).guess_parameters[0] = 0.0, (o).guess_parameters[1] = 0.0, \
   (o).guess_vector.coord[0] = 0.0, (o).guess_vector.coord[1] = 0.0, (o).guess_vector.coord[2] = 0.0, \
   (o).range_type = PK_range_type_closest_c, (o).bound = PK_range_bound_ignore_c)

/* The nearest point of a point, curve or surface to `vector` (options may be null: the defaults).
 * result: PK_range_result_found_c with `range` filled, or PK_range_result_not_found_c (when a
 * max_separation is given and nothing is that close). */
PK_ERROR_code_t PK_GEOM_range_vector(PK_GEOM_t geom, PK_VECTOR_t vector, const PK_GEOM_range_vector_o_t* options,
                                     PK_range_result_t* result, PK_range_1_r_t* range);
/* As PK_GEOM_range_vector for an edge, face, loop, vertex or body, bounded by the topology. */
PK_ERROR_code_t PK_TOPOL_range_vector(PK_TOPOL_t topol, PK_VECTOR_t vector, const PK_TOPOL_range_vector_o_t* options,
                                      PK_range_result_t* result, PK_range_1_r_t* range);
/* Whether the foot of `vector` on the face's surface lies within the face's boundary: exactly when
 * PK_TOPOL_range_vector finds the face's nearest point on the face itself, not on one of its edges or
 * vertices, and without the search along the boundary that finds those; *foot (when given) is then
 * that nearest point. */
PK_ERROR_code_t PK_FACE_contains_foot(PK_FACE_t face, PK_VECTOR_t vector, PK_LOGICAL_t* contains, PK_VECTOR_t* foot);

/* ---- Vectors and transforms ----------------------------------------------------------------------- */
/* A unit vector perpendicular to `vector`; when `hint` is neither zero nor parallel to `vector`, the
 * unit vector of vector x hint (perpendicular to both), otherwise one made from the coordinate axis
 * least aligned with `vector`. A zero `vector` gives PK_ERROR_bad_value. */
PK_ERROR_code_t PK_VECTOR_perpendicular(PK_VECTOR_t vector, PK_VECTOR_t hint, PK_VECTOR_t* perpendicular);
/* A new point, curve or surface: `geom` mapped by the transform. `tolerance` is accepted and unused
 * (the mapped geometry is exact). */
PK_ERROR_code_t PK_GEOM_transform(PK_GEOM_t geom, PK_TRANSF_t transf, double tolerance, PK_GEOM_t* transformed);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
namespace kivu::pk {
namespace geom {
class Curve;
struct Vec3;
}  // namespace geom

/* The unit tangent PK_CURVE_eval_with_tangent gives at t, for operations that hold the curve's record:
 * false where the curve cannot be evaluated or has no tangent there. */
bool CurveUnitTangent(const geom::Curve& curve, double t, geom::Vec3* tangent);
}  // namespace kivu::pk
#endif
