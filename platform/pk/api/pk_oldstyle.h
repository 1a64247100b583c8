// The old-style routines (six-letter names) that the system calls. Every argument is passed by
// address; the last one, ifail, receives 0 on success. On failure ifail holds the PK_ERROR_ code of
// the matching failure (PK_ERROR_not_an_entity, PK_ERROR_wrong_entity, PK_ERROR_bad_value, ...), or
// KI_not_on_curve (67) when a point does not lie on the curve asked about; the other outputs are then
// left as they were.
//
// Curve and surface descriptions (OUTCUR, OUTSUR) use the type codes KI_curve_* and KI_surf_* of
// pk_tokens.h and fill a data array of at least KI_DESCRIPTION_SIZE doubles:
//   line      [0..2] a point, [3..5] the unit direction
//   circle    [0..2] centre, [3..5] unit axis, [6] radius, [8..10] the direction of parameter 0
//   ellipse   [0..2] centre, [3..5] unit axis, [6] major radius, [7] minor radius, [8..10] major axis
//   plane     [0..2] a point, [3..5] the unit normal, [8..10] the u direction
//   cylinder  [0..2] a point of the axis, [3..5] the unit axis, [6] radius, [7] 0
//   cone      [0..2] a point of the axis, [3..5] the unit axis along which it opens, [6] the radius at
//             that point, [7] the half angle (radians)
//   sphere    [0..2] centre, [3..5] unit axis, [6] radius
//   torus     [0..2] centre, [3..5] unit axis, [6] major radius, [7] minor radius
// Entries a kind does not use are 0; other kinds answer their type code only.
#pragma once

#include "pk/api/pk_tokens.h"
#include "pk/api/pk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define KI_DESCRIPTION_SIZE 16
#define KI_not_on_curve 67

/* ---- Geometry enquiries ---------------------------------------------------------------------------- */
void OUTCUR(const int* curve, int* type, double* data, int* ifail);
void OUTSUR(const int* surf, int* type, double* data, int* ifail);
/* The parameter of a point on a curve; KI_not_on_curve when it is off the curve (session precision). */
void ENPOGC(const double* point, const int* curve, double* t, int* ifail);
/* As ENPOGC, for a curve and a point given the other way round. */
void ENPAPC(const int* curve, const double* point, double* t, int* ifail);
/* *equal = 1 when the two curves or the two surfaces are the same geometry (same kind, same point set
 * and parameterisation within the session precision), else 0. */
void ENEQGE(const int* geom_1, const int* geom_2, int* equal, int* ifail);
/* The box of an entity: low corner (x, y, z) then high corner. */
void ENBXEN(const int* entity, double* box, int* ifail);
/* The body's type: KI_body_solid_c, KI_body_sheet_c or KI_body_wire_c (other bodies answer solid). */
void ENBYTY(const int* body, int* type, int* ifail);

/* ---- Geometry creation ------------------------------------------------------------------------------ */
/* A line through the point along the direction (normalised). */
void CRLICU(const double* point, const double* direction, int* curve, int* ifail);
/* A circle about the axis; its parameter 0 lies along a direction perpendicular to the axis. */
void CRCICU(const double* centre, const double* axis, const double* radius, int* curve, int* ifail);
void CRELCU(const double* centre, const double* axis, const double* major_radius, const double* major_direction,
            const double* minor_radius, int* curve, int* ifail);
/* A plane through the point with the normal. */
void CRPLSU(const double* point, const double* normal, int* surf, int* ifail);
/* A trimmed curve of `curve` between the parameters t1 < t2 (the same numbers as the PK_ parameters). */
void CRTRCU(const int* curve, const double* t1, const double* t2, int* trimmed, int* ifail);
/* A copy of an entity (PK_ENTITY_copy). */
void COPYEN(const int* entity, int* copy, int* ifail);

/* ---- Lists ------------------------------------------------------------------------------------------ */
/* A new list of type KI_list_tag_c; positions count from 1. */
void CRLIST(const int* type, int* list, int* ifail);
/* Puts n tags into the list from position `position` on (replacing or extending). */
void PTTGLI(const int* list, const int* position, const int* n, const int* tags, int* ifail);
/* Reads n tags (or n reals) of the list from position `position` on. */
void GTTGLI(const int* list, const int* position, const int* n, int* tags, int* ifail);
void GTRLLI(const int* list, const int* position, const int* n, double* reals, int* ifail);

/* ---- Mass properties ------------------------------------------------------------------------------- */
/* Mass properties of the faces in `list` with the options (PK_mass_c_of_g_c and below) and accuracy in
 * (0, 1]: five new lists of reals: amount (area), mass (= area), periphery (0, not evaluated), centre
 * of gravity (3 reals) and moment of inertia (9 reals, 0 unless asked). Faces only. */
void MASSPR(const int* list, const int* n_options, const int* options, const double* accuracy, int* amount,
            int* mass, int* periphery, int* centre, int* inertia, int* ifail);

/* ---- Session parameters and saving ------------------------------------------------------------------ */
/* Sets a parameter for the next save of the entity's part: KI_param_transmit_text_c makes SAVMOD
 * write a text part file. */
void SESTPA(const int* entity, const int* parameter, int* ifail);
/* Saves the part of the body as key + ".x_t" (key_length characters of key; 0 is allowed). */
void SAVMOD(const int* body, const int* key_length, const char* key, int* ifail);

/* ---- Solids ----------------------------------------------------------------------------------------- */
/* A block x by y by z whose base is centred at `centre`, z along the axis and x along the global x
 * axis made perpendicular to it (the global y axis when the axis lies along x). */
void CRBXSO(const double* centre, const double* axis, const double* x, const double* y, const double* z, int* body,
            int* ifail);

#ifdef __cplusplus
}
#endif
