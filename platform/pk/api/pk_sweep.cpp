// The standard initialisers of the option records of tapers, surface replacement, fitted surfaces and
// outlines, and the release of replacement results.
#include "pk/api/pk_sweep.h"

extern "C" {

// Sets each field by name without clearing the record first, so a field added to the struct would
// stay uninitialised until it gets a line here.
void PK_FACE_taper_o_init(PK_FACE_taper_o_t* o) {
  if (!o) return;
  o->o_t_version = 1;
  o->allow_disjoint = PK_LOGICAL_false;
  o->local_check = PK_check_loops_yes_c;
}

void PK_BODY_thicken_o_init(PK_BODY_thicken_o_t* o) {
  if (o) o->o_t_version = 10;
}

void PK_SURF_extend_o_init(PK_SURF_extend_o_t* o) {
  if (!o) return;
  *o = PK_SURF_extend_o_t{};
  // The box and the four distances have no line of their own: the clearing above zeroes them.
  o->o_t_version = 3;
  o->extension_kind = PK_extend_kind_default_c;
}

void PK_BCURVE_extend_o_init(PK_BCURVE_extend_o_t* o) {
  if (!o) return;
  *o = PK_BCURVE_extend_o_t{};
  o->o_t_version = 2;
  // Both ends start as "leave as it is", so setting only a value extends nothing; the caller must
  // change that end's extension token too.
  o->start.extension = o->end.extension = PK_bcurve_extend_end_c;
  o->start.shape = o->end.shape = PK_bcurve_extend_shape_c;
  o->start.value = o->end.value = 0.0;
  o->continuity = PK_bcurve_extend_default_c;
}

void PK_BODY_offset_planar_wire_o_init(PK_BODY_offset_planar_wire_o_t* o) {
  if (o) o->o_t_version = 2;
}

void PK_BODY_make_swept_body_o_init(PK_BODY_make_swept_body_o_t* o) {
  if (!o) return;
  o->o_t_version = 8;
  o->fit = PK_sweep_default_c;
}

void PK_BODY_make_lofted_body_o_init(PK_BODY_make_lofted_body_o_t* o) {
  if (!o) return;
  *o = PK_BODY_make_lofted_body_o_t{};
  // The clearing above leaves both derivative counts 0 and their vector pointers null, which
  // agrees with the "none" tokens below.
  o->o_t_version = 15;
  o->fit = PK_sweep_default_c;
  o->periodic = PK_PARAM_periodic_no_c;
  o->start_condition = PK_spline_start_natural_c;
  o->start_derivs = PK_spline_derivs_none_c;
  o->end_condition = PK_spline_start_natural_c;
  o->end_derivs = PK_spline_derivs_none_c;
}

void PK_FACE_replace_surfs_3_o_init(PK_FACE_replace_surfs_3_o_t* o) {
  if (!o) return;
  o->o_t_version = 6;
  o->local_check = PK_check_loops_yes_c;
  o->geometry_update = PK_replace_first_c;
  o->tolerance_mode = PK_replace_second_c;
  o->edge_update = PK_replace_third_c;
  o->local_op = PK_local_op_default_c;
  o->track_mode = PK_replace_last_c;
}

void PK_FACE_attach_surf_fitting_o_init(PK_FACE_attach_surf_fitting_o_t* o) {
  if (!o) return;
  o->o_t_version = 1;
}

void PK_BODY_make_curves_outline_o_init(PK_BODY_make_curves_outline_o_t* o) {
  if (!o) return;
  o->o_t_version = 1;
  // The outline plane passes through the origin by default: a view direction of (0, 0, 1) gives
  // curves at z = 0.
  o->point.coord[0] = o->point.coord[1] = o->point.coord[2] = 0.0;
  o->outline_kind = PK_outline_default_c;
  // Matters only for bodies smaller than about 0.01; at size 1 the thousandth part, 0.001, is
  // larger and governs.
  o->tolerance = 1e-5;
  o->want_edges = PK_LOGICAL_false;
  o->method = PK_outline_second_c;
}

PK_ERROR_code_t PK_FACE_replace_r_f(PK_FACE_replace_r_t* r) {
  if (!r) return PK_ERROR_no_errors;
  PK_MEMORY_free(r->topols);
  // Clearing pointer and count together leaves no way to the freed array; status keeps its value,
  // and the listed edges and vertices themselves are not deleted.
  r->topols = nullptr;
  r->n_topols = 0;
  return PK_ERROR_no_errors;
}

}  // extern "C"
