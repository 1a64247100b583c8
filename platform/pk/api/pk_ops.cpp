// The standard initialisers of the option records of faceting, rendering, measurement, picks,
// intersections, creation and checks.
#include "pk/api/pk_ops.h"

namespace {

// Clears the whole record first, so each tolerance starts switched off with value 0, then sets the
// two controls whose default is not zero. Three initialisers share it, so a default changed here
// changes faceting and facet rendering together. It does not test for null; its callers do.
void MeshDefaults(PK_TOPOL_facet_mesh_2_o_t* m) {
  *m = PK_TOPOL_facet_mesh_2_o_t{};
  m->max_facet_sides = 3;
  m->quality = PK_facet_quality_standard_c;
}

}  // namespace

extern "C" {

void PK_TOPOL_facet_mesh_2_o_init(PK_TOPOL_facet_mesh_2_o_t* o) {
  if (o) MeshDefaults(o);
}

void PK_TOPOL_facet_2_o_init(PK_TOPOL_facet_2_o_t* o) {
  if (!o) return;
  *o = PK_TOPOL_facet_2_o_t{};
  o->o_t_version = 18;
  // Must follow the reset of the whole record, which would put max_facet_sides and quality back to
  // 0.
  MeshDefaults(&o->control);
}

void PK_TOPOL_render_facet_o_init(PK_TOPOL_render_facet_o_t* o) {
  if (!o) return;
  *o = PK_TOPOL_render_facet_o_t{};
  o->o_t_version = 12;
  MeshDefaults(&o->control);
  o->render_edges = PK_LOGICAL_false;
}

void PK_TOPOL_render_line_o_init(PK_TOPOL_render_line_o_t* o) {
  if (!o) return;
  *o = PK_TOPOL_render_line_o_t{};
  o->o_t_version = 18;
  o->exact_conics = PK_LOGICAL_true;
}

// No reset here: the fields are assigned one by one, so a field added to the record needs its own
// line or it keeps whatever the caller's memory held.
void PK_TOPOL_eval_mass_props_o_init(PK_TOPOL_eval_mass_props_o_t* o) {
  if (!o) return;
  o->o_t_version = 3;
  o->mass = PK_mass_m_of_i_c;
  o->periphery = PK_mass_periphery_yes_c;
  o->bound = PK_mass_bound_no_c;
  o->use_facets = PK_LOGICAL_false;
  o->is_density = PK_LOGICAL_false;
  // Not used while is_density is false. A caller that switches is_density on must set this too: an
  // amount of 8 would otherwise give a mass of 8 x 0 = 0.
  o->density = 0.0;
  o->single_1 = PK_mass_single_c;
  o->single_2 = PK_mass_single_c;
}

void PK_BODY_pick_topols_o_init(PK_BODY_pick_topols_o_t* o) {
  if (!o) return;
  o->o_t_version = 1;
  // 0 would mean no faces at all, so "all" needs the separate value -1.
  o->max_faces = -1;
  o->max_edges = 0;
  o->max_vertices = 0;
  o->sort_by_distance = PK_LOGICAL_false;
}

void PK_SURF_intersect_surf_o_init(PK_SURF_intersect_surf_o_t* o) {
  if (!o) return;
  *o = PK_SURF_intersect_surf_o_t{};
  // The reset has left have_box and both have_uvbox switches false, so the zeroed boxes do not
  // bound the search.
  o->o_t_version = 1;
}

void PK_SURF_intersect_curve_o_init(PK_SURF_intersect_curve_o_t* o) {
  if (!o) return;
  *o = PK_SURF_intersect_curve_o_t{};
  o->o_t_version = 1;
}

void PK_CURVE_intersect_curve_o_init(PK_CURVE_intersect_curve_o_t* o) {
  if (!o) return;
  *o = PK_CURVE_intersect_curve_o_t{};
  o->o_t_version = 1;
}

void PK_BCURVE_create_spline_o_init(PK_BCURVE_create_spline_o_t* o) {
  if (!o) return;
  o->o_t_version = 3;
  o->fit = PK_sweep_default_c;
  o->periodic = PK_PARAM_periodic_no_c;
  o->start = PK_spline_start_natural_c;
  o->derivs = PK_spline_derivs_none_c;
  o->n_derivs = 0;
  // The record only points at the caller's tangents; with 5 positions and given derivatives,
  // n_derivs must be 5.
  o->derivs_vectors = nullptr;
}

void PK_CURVE_make_approx_o_init(PK_CURVE_make_approx_o_t* o) {
  if (!o) return;
  o->o_t_version = 1;
  o->method = PK_approx_default_c;
  o->tolerance = 1e-5;
}

void PK_BCURVE_make_bsurf_lofted_o_init(PK_BCURVE_make_bsurf_lofted_o_t* o) {
  if (!o) return;
  o->o_t_version = 1;
  o->start_condition = PK_spline_end_natural_c;
  o->end_condition = PK_spline_end_natural_c;
  o->n_start_derivs = 0;
  o->start_derivs = nullptr;
  o->n_end_derivs = 0;
  o->end_derivs = nullptr;
}

void PK_CURVE_make_wire_body_o_init(PK_CURVE_make_wire_body_o_t* o) {
  if (!o) return;
  o->o_t_version = 2;
  o->tolerance = 1e-6;
  o->allow_disjoint = PK_LOGICAL_true;
  o->allow_general = PK_LOGICAL_false;
  o->check = PK_LOGICAL_false;
  o->want_edges = PK_LOGICAL_false;
  o->mode = PK_wire_body_default_c;
}

void PK_EDGE_make_wire_body_o_init(PK_EDGE_make_wire_body_o_t* o) {
  if (!o) return;
  o->o_t_version = 1;
  // Both switches are the reverse of those for wire bodies made from curves, and the tolerance is
  // ten times wider, so the two sets of defaults are not interchangeable.
  o->allow_disjoint = PK_LOGICAL_false;
  o->allow_general = PK_LOGICAL_true;
  o->check = PK_LOGICAL_false;
  o->tolerance = 1e-5;
}

void PK_BODY_check_o_init(PK_BODY_check_o_t* o) {
  if (!o) return;
  o->o_t_version = 4;
  // A body with 12 faults reports 10, so a full count may hide more.
  o->max_faults = 10;
  o->geom = PK_check_geom_yes_c;
  o->bgeom = PK_check_bgeom_yes_c;
  o->mesh = PK_check_mesh_yes_c;
  o->top_geo = PK_check_top_geo_yes_c;
  o->size_box = PK_check_size_box_yes_c;
  o->fa_X = PK_check_fa_X_yes_c;
  o->loops = PK_check_loops_yes_c;
  o->fa_fa = PK_check_fa_fa_yes_c;
  o->sh = PK_check_sh_yes_c;
  // This field and those below it lie beyond sh, so a record marked version 1 does not use them.
  o->corrupt = PK_check_corrupt_yes_c;
  o->nmnl_geom = PK_check_nmnl_geom_yes_c;
  o->self_int = PK_check_self_int_yes_c;
  o->tolerances = PK_check_tolerances_yes_c;
}

void PK_FACE_check_o_init(PK_FACE_check_o_t* o) {
  if (!o) return;
  o->o_t_version = 3;
  o->max_faults = 5;
  o->geom = PK_check_geom_yes_c;
  o->bgeom = PK_check_bgeom_yes_c;
  o->mesh = PK_check_mesh_yes_c;
  o->top_geo = PK_check_top_geo_yes_c;
  o->size_box = PK_check_size_box_yes_c;
  o->fa_X = PK_check_fa_X_yes_c;
  o->corrupt = PK_check_corrupt_yes_c;
  o->nmnl_geom = PK_check_nmnl_geom_yes_c;
  o->tolerances = PK_check_tolerances_yes_c;
}

void PK_EDGE_check_o_init(PK_EDGE_check_o_t* o) {
  if (!o) return;
  o->o_t_version = 3;
  o->max_faults = 5;
  o->geom = PK_check_geom_yes_c;
  o->bgeom = PK_check_bgeom_yes_c;
  // The one check switched off by default among the body, face and edge records.
  o->mesh = PK_check_mesh_no_c;
  o->top_geo = PK_check_top_geo_yes_c;
  o->corrupt = PK_check_corrupt_yes_c;
  o->nmnl_geom = PK_check_nmnl_geom_yes_c;
  o->tolerances = PK_check_tolerances_yes_c;
}

}  // extern "C"
