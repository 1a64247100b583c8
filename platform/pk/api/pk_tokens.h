// Token values of the kernel interface: every named constant that the system's callers pass in option
// records or test in answers, kept in one place. Values are plain ints (the token types below are int),
// so they can be stored in option-record fields, compared with answers and used as case labels.
//
// Class values (PK_CLASS_*), error codes (PK_ERROR_*) and PK_LOGICAL_* live in pk_types.h.
// A token whose value the callers never quote but which the layer needs to answer with (for example the
// body type of a wire body) is marked "layer value": it is chosen to fit the numbering of its group.
#pragma once

typedef int PK_TOKEN_t;
typedef int PK_BODY_type_t;
typedef int PK_LOOP_type_t;
typedef int PK_EDGE_type_vx_t;
typedef int PK_EDGE_type_fins_t;
typedef int PK_PARAM_bound_t;
typedef int PK_PARAM_periodic_t;
typedef int PK_TOPOL_sense_t;
typedef int PK_ENCLOSE_t;
typedef int PK_transmit_format_t;
typedef int PK_check_state_t;
typedef int PK_mass_t;
typedef int PK_range_result_t;
typedef int PK_local_check_t;
typedef int PK_local_status_t;
typedef int PK_ATTDEF_class_t;
typedef int PK_ATTRIB_field_t;
typedef int PK_TOPOL_facet_table_type_t;
typedef int PK_intersect_vector_t;
typedef int PK_intersect_curve_t;
typedef int PK_TOPOL_track_t;
typedef int PK_check_geom_t;
typedef int PK_GO_segment_t;

/* ---- Body types (PK_BODY_ask_type) ------------------------------------------------------------- */
#define PK_BODY_type_minimum_c 5601 /* a body of one vertex and no edges */
#define PK_BODY_type_acorn_c   5602 /* acorn: vertices only */
#define PK_BODY_type_wire_c    5603 /* layer value: wireframe edges, no faces */
#define PK_BODY_type_sheet_c   5604 /* faces, all regions void */
#define PK_BODY_type_solid_c   5605 /* layer value: a manifold solid */
#define PK_BODY_type_general_c 5606 /* mixed dimension or non-manifold */
#define PK_BODY_type_empty_c   5607 /* layer value: no topology at all */

/* ---- Loop types (PK_LOOP_ask_type) ---------------------------------------------------------------
   The callers count a loop as external when its type is wire, outer or one of the four outer variants
   (5402, 5403, 5412, 5414, 5416, 5418); every other type counts as internal. */
#define PK_LOOP_type_vertex_c            5401 /* layer value: an isolated vertex loop */
#define PK_LOOP_type_wire_c              5402 /* loop of a sheet face bounded only by laminar edges */
#define PK_LOOP_type_outer_c             5403 /* the outer boundary of its face */
#define PK_LOOP_type_inner_c             5404 /* layer value: a hole in its face */
#define PK_LOOP_type_winding_c           5405 /* layer value: winds once round a periodic surface */
#define PK_LOOP_type_inner_sing_c        5406 /* layer value: a hole round a surface singularity */
#define PK_LOOP_type_likely_outer_c      5407 /* layer value */
#define PK_LOOP_type_likely_inner_c      5408 /* layer value */
#define PK_LOOP_type_unclear_c           5409 /* layer value */
#define PK_LOOP_type_error_c             5410 /* layer value */
#define PK_LOOP_type_outer_sing_c        5412 /* outer boundary through a surface singularity */
#define PK_LOOP_type_winding_outer_c     5414 /* outer boundary that also winds round a periodic surface */
#define PK_LOOP_type_likely_outer_sing_c 5416 /* outer variant */
#define PK_LOOP_type_outer_unclear_c     5418 /* outer variant */

/* ---- Edge type record (PK_EDGE_ask_type): first field the vertex form, second the fin form ------- */
#define PK_EDGE_type_ring_c      3651 /* no vertices: a closed curve */
#define PK_EDGE_type_open_c      3652 /* layer value: two distinct vertices */
#define PK_EDGE_type_closed_c    3653 /* layer value: both ends at one vertex */
#define PK_EDGE_type_wireframe_c 3661 /* layer value: no faces */
#define PK_EDGE_type_laminar_c   3662 /* layer value: one face */
#define PK_EDGE_type_normal_c    3663 /* layer value: two faces */
#define PK_EDGE_type_general_c   3664 /* layer value: more than two faces */

/* ---- Parameterisation records (PK_CURVE_ask_param, PK_SURF_ask_params) ------------------------- */
#define PK_PARAM_bound_infinite_c 18001 /* layer value: unbounded (a line) */
#define PK_PARAM_bound_open_c     18002 /* layer value */
#define PK_PARAM_bound_closed_c   18003 /* a finite bound that belongs to the range */
#define PK_PARAM_periodic_no_c    18020
#define PK_PARAM_periodic_yes_c   18021
#define PK_PARAM_periodic_seamless_c 18022 /* layer value */

/* ---- Senses of explicit topology (PK_BODY_create_sheet_topology) -------------------------------- */
#define PK_TOPOL_sense_none_c     18540
#define PK_TOPOL_sense_negative_c 18541
#define PK_TOPOL_sense_positive_c 18542

/* ---- Point containment (PK_BODY_contains_vector) ------------------------------------------------ */
#define PK_ENCLOSE_inside_c  5701
#define PK_ENCLOSE_outside_c 5702
#define PK_ENCLOSE_on_c      5703

/* ---- Part files (PK_PART_receive, PK_PART_transmit) -------------------------------------------- */
#define PK_transmit_format_text_c    18220 /* .x_t */
#define PK_transmit_format_binary_c  18221 /* .x_b */
#define PK_transmit_format_neutral_c 18222 /* default of the transmit options: binary, neutral layout */
#define PK_receive_version_latest_c  23440 /* receive option field after the format */
#define PK_receive_attdefs_keep_c    25100 /* receive option field after that */

/* ---- Attribute definitions (PK_ATTDEF_create) ---------------------------------------------------- */
#define PK_ATTDEF_class_01_c 5801 /* layer value */
#define PK_ATTDEF_class_02_c 5802 /* layer value */
#define PK_ATTDEF_class_03_c 5803 /* layer value */
#define PK_ATTDEF_class_04_c 5804 /* layer value */
#define PK_ATTDEF_class_05_c 5805 /* layer value */
#define PK_ATTDEF_class_06_c 5806 /* the class of every definition the system makes */
#define PK_ATTDEF_class_07_c 5807 /* layer value */
#define PK_ATTRIB_field_integer_c    5901 /* layer value */
#define PK_ATTRIB_field_real_c       5902 /* layer value */
#define PK_ATTRIB_field_string_c     5903
#define PK_ATTRIB_field_vector_c     5904 /* layer value */
#define PK_ATTRIB_field_coordinate_c 5905 /* layer value */
#define PK_ATTRIB_field_direction_c  5906 /* layer value */
#define PK_ATTRIB_field_axis_c       5907 /* layer value */
#define PK_ATTRIB_field_tag_c        5908 /* layer value */
#define PK_ATTRIB_field_pointer_c    5909 /* layer value */
#define PK_ATTRIB_field_unicode_c    5910 /* layer value */

/* ---- Check options and fault states (PK_BODY_check, PK_FACE_check, PK_EDGE_check) -------------- */
/* Option values, in the field order of the check option records. */
#define PK_check_geom_yes_c      18284
#define PK_check_bgeom_yes_c     18291
#define PK_check_mesh_no_c       18301 /* the edge check's default */
#define PK_check_mesh_yes_c      18303
#define PK_check_top_geo_yes_c   18311
#define PK_check_size_box_yes_c  18321
#define PK_check_fa_X_yes_c      18331
#define PK_check_loops_yes_c     18341 /* also the first field of the local-operation option records */
#define PK_check_fa_fa_yes_c     18351
#define PK_check_sh_yes_c        18361
#define PK_check_corrupt_yes_c   23651
#define PK_check_nmnl_geom_yes_c 23661
#define PK_check_self_int_yes_c  24720
#define PK_check_tolerances_yes_c 25230
/* The "no" values of the same options. */
#define PK_check_geom_no_c        18280
#define PK_check_bgeom_no_c       18290
#define PK_check_top_geo_no_c     18310
#define PK_check_size_box_no_c    18320
#define PK_check_fa_X_no_c        18330
#define PK_check_loops_no_c       18340
#define PK_check_fa_fa_no_c       18350
#define PK_check_sh_no_c          18360
#define PK_check_corrupt_no_c     23650
#define PK_check_nmnl_geom_no_c   23660
#define PK_check_self_int_no_c    24721
#define PK_check_tolerances_no_c  25231

/* Fault states of a check, as the body-check table of the session object lists them. */
#define PK_ENTITY_state_valid_c          13800 /* layer value: no fault */
#define PK_BODY_state_inside_out_c       13801
#define PK_BODY_state_corrupt_c          13802
#define PK_TOPOL_state_no_geom_c         13803
#define PK_FACE_state_self_int_c         13804
#define PK_GEOM_state_self_int_c         13805
#define PK_GEOM_state_degenerate_c       13806
#define PK_ENTITY_state_invalid_c        13808
#define PK_TOPOL_state_size_box_c        13810
#define PK_TOPOL_state_check_fail_c      13812
#define PK_FACE_state_bad_face_face_c    13816
#define PK_EDGE_state_open_c             13817
#define PK_EDGE_state_bad_vertex_c       13818
#define PK_EDGE_state_reversed_c         13819
#define PK_EDGE_state_bad_spcurve_c      13820
#define PK_EDGE_state_vertices_touch_c   13821
#define PK_FACE_state_bad_vertex_c       13822
#define PK_FACE_state_bad_edge_c         13823
#define PK_FACE_state_bad_edge_order_c   13824
#define PK_FACE_state_no_vtx_at_sing_c   13825
#define PK_FACE_state_bad_loops_c        13826
#define PK_TOPOL_state_not_G1_c          13827
#define PK_REGION_state_bad_shells_c     13828
#define PK_FACE_state_check_fail_c       13829
#define PK_FACE_state_bad_wire_fa_ed_c   13830
#define PK_EDGE_state_bad_wire_ed_ed_c   13831
#define PK_EDGE_state_bad_face_order_c   13832
#define PK_SHELL_state_bad_topol_geom_c  13833
#define PK_SHELL_state_bad_sh_sh_c       13834
#define PK_BODY_state_bad_regions_c      13835
#define PK_BODY_state_invalid_ident_c    13836
#define PK_EDGE_state_open_nmnl_c        13837
#define PK_EDGE_state_bad_vertex_nmnl_c  13838
#define PK_EDGE_state_bad_sp_nmnl_c      13839
#define PK_EDGE_state_reversed_nmnl_c    13840

/* ---- Mass properties (PK_TOPOL_eval_mass_props) -------------------------------------------------
   Option record fields in order: mass, periphery, bound, two logicals, a real, two further tokens. */
#define PK_mass_no_c            14001 /* layer value */
#define PK_mass_mass_c          14002 /* amount and mass */
#define PK_mass_c_of_g_c        14003 /* also the centre of gravity (old-style MASSPR option) */
#define PK_mass_m_of_i_c        14004 /* also the inertia */
#define PK_mass_periphery_no_c  14005
#define PK_mass_periphery_yes_c 14006
#define PK_mass_bound_no_c      14007
#define PK_mass_bound_yes_c     14008 /* layer value */
#define PK_mass_single_c        25083 /* the default of the two last token fields */

/* ---- Distance queries (PK_GEOM_range_vector, PK_TOPOL_range_vector) ----------------------------- */
#define PK_range_opt_no_guess_c   18260 /* option field after the three flag-and-value pairs */
#define PK_range_result_found_c   18270
#define PK_range_result_not_found_c 18271 /* layer value */
#define PK_range_type_closest_c   23760
#define PK_range_bound_ignore_c   24990

/* ---- Intersections (PK_SURF_intersect_*, PK_CURVE_intersect_curve) ---------------------------- */
/* Kinds of intersection points (curve/curve, surface/curve). */
#define PK_intersect_vector_simple_c  18240 /* the curves cross */
#define PK_intersect_vector_tangent_c 18241 /* they touch: tangent directions parallel */
#define PK_intersect_vector_start_c   18242 /* start of a coincident stretch */
#define PK_intersect_vector_end_c     18243 /* end of a coincident stretch */
/* Kinds of surface/surface intersection curves. */
#define PK_intersect_curve_simple_c   18250 /* the surfaces cross along the curve */
#define PK_intersect_curve_tangent_c  18251 /* they touch along the curve */

/* ---- Tracking of topology made by an operation ----------------------------------------------- */
#define PK_TOPOL_track_create_c   17801 /* a new entity made from the originals */
#define PK_TOPOL_track_copy_c     17802 /* a copy of one original */

/* ---- Faceting (PK_TOPOL_facet_2) ---------------------------------------------------------------
   The twenty table-choice flags of the option record ask for the tables in this token order: flag k
   (from 1) asks for the table with token 22449 + k. */
#define PK_TOPOL_facet_type_facet_fin_c      22450
#define PK_TOPOL_facet_type_fin_fin_c        22451 /* layer value */
#define PK_TOPOL_facet_type_fin_vertex_c     22452 /* layer value */
#define PK_TOPOL_facet_type_fin_topol_c      22453 /* layer value */
#define PK_TOPOL_facet_type_fin_data_c       22454
#define PK_TOPOL_facet_type_data_point_idx_c 22455
#define PK_TOPOL_facet_type_data_normal_idx_c 22456
#define PK_TOPOL_facet_type_data_param_idx_c 22457 /* layer value */
#define PK_TOPOL_facet_type_data_deriv_idx_c 22458 /* layer value */
#define PK_TOPOL_facet_type_point_vec_c      22459
#define PK_TOPOL_facet_type_normal_vec_c     22460
#define PK_TOPOL_facet_type_param_uv_c       22461 /* layer value */
#define PK_TOPOL_facet_type_facet_face_c     22464
#define PK_facet_quality_standard_c          23050 /* default of the quality field */
#define PK_facet_quality_improved_c          23051

/* ---- Graphical output codes (rendering through the registered frustrum entries) ---------------- */
#define PK_GO_segment_body_c          2003
#define PK_GO_segment_line_first_c    2006 /* 2006 to 2012 and 2019 to 2021: line output */
#define PK_GO_segment_line_last_c     2012
#define PK_GO_segment_facet_c         2016
#define PK_GO_segment_face_c          2017
#define PK_GO_segment_ignored_1_c     2018
#define PK_GO_segment_line_2_first_c  2019
#define PK_GO_segment_line_2_last_c   2021
#define PK_GO_segment_ignored_2_c     2022
#define PK_GO_line_type_line_c        3001
#define PK_GO_line_type_arc_c         3002
#define PK_GO_line_type_circle_c      3003
#define PK_GO_line_type_ellipse_arc_c 3004
#define PK_GO_line_type_ellipse_c     3005
#define PK_GO_line_type_polyline_c    3006
#define PK_GO_line_type_facet_normals_c 3008
#define PK_GO_line_type_skip_c        1014 /* line-type word 4 that skips a 2006 output */
#define PK_GO_fault_unhandled_c      -1011 /* fault word of an entry that does not handle a segment */
#define PK_TOPOL_attdef_render_count_c 2002 /* attribute-definition argument of the render set-up count */

/* ---- Face deletion, solids from faces, local operations ----------------------------------------- */
#define PK_FACE_heal_no_c        18080 /* leave the holes open (rubber faces without surfaces) */
#define PK_FACE_heal_yes_c       18081 /* heal the holes; the fallback of solid making */
#define PK_FACE_heal_cap_c       18082 /* layer value */
#define PK_FACE_heal_grow_c      18083 /* first choice of solid making from faces */
#define PK_FACE_heal_shrink_c    18084 /* the mode of the system's face deletion */
#define PK_local_check_failed_c  18100 /* a local-check result that the callers treat as failure */
#define PK_local_check_ok_c      18101 /* layer value */
#define PK_local_check_no_check_c 18102 /* layer value */
#define PK_local_check_negated_c 18103 /* a local-check result that the callers treat as failure */
#define PK_local_status_ok_c     21450
#define PK_local_status_ok_tol_c 21451 /* success within tolerance */
#define PK_EDGE_reset_prec_ok_c  17201 /* the edge-precision reset that the callers accept */

/* Further option values, by the record that carries them. */
#define PK_section_keep_both_c      18202 /* PK_BODY_section_with_surf, first field */
#define PK_section_fence_none_c     21811 /* PK_BODY_section_with_surf, after the logicals */
#define PK_sweep_default_c          21830 /* default of the swept-body / spline option field */
#define PK_sweep_alternative_c      21832 /* the value the callers put in its place */
#define PK_spline_start_given_c     21530
#define PK_spline_start_natural_c   21531
#define PK_spline_derivs_none_c     21540
#define PK_spline_derivs_given_c    21541
#define PK_spline_end_periodic_c    18510
#define PK_spline_end_natural_c     18511 /* layer value */
#define PK_spline_end_given_c       18512
#define PK_extend_kind_default_c    22030
#define PK_extend_kind_box_c        22032
#define PK_extend_kind_distance_c   22034
#define PK_approx_default_c         22120
#define PK_outline_default_c        22171
#define PK_outline_second_c         24531
#define PK_replace_first_c          22660
#define PK_replace_second_c         22300
#define PK_replace_third_c          22651
#define PK_replace_last_c           23280
#define PK_blend_delete_first_c     22361
#define PK_blend_delete_second_c    24100
#define PK_local_op_default_c       24330 /* shared field of blend deletion, replacement, edge deletion */
#define PK_bcurve_extend_end_c      22750
#define PK_bcurve_extend_end_start_c 22753
#define PK_bcurve_extend_shape_c    23080
#define PK_bcurve_extend_shape_start_c 23083
#define PK_bcurve_extend_default_c  23450
#define PK_bcurve_extend_alt_c      23452
#define PK_bcurve_extend_status_c   23073
#define PK_imprint_first_c          22780
#define PK_imprint_second_c         22790
#define PK_imprint_body_last_c      24941
#define PK_imprint_normal_second_c  23330
#define PK_imprint_normal_third_c   23430
#define PK_imprint_normal_last_c    23153
#define PK_wire_body_default_c      23460
#define PK_sew_first_c              18073
#define PK_sew_second_c             18076
#define PK_sew_third_c              24190
#define PK_sew_fourth_c             24240
#define PK_sew_last_c               25500

/* ---- Booleans and sections (PK_BODY_boolean_2, PK_BODY_section_with_surf) ------------------------ */
#define PK_boolean_unite_c           15901 /* layer value */
#define PK_boolean_subtract_c        15902 /* layer value */
#define PK_boolean_intersect_c       15903 /* layer value */
#define PK_boolean_result_success_c  15911 /* layer value */
#define PK_boolean_result_empty_c    15912 /* layer value: no body results */
#define PK_boolean_result_unchanged_c 15913 /* layer value: the tools did not meet the target */
#define PK_section_keep_front_c      18200 /* layer value */
#define PK_section_keep_back_c       18201 /* layer value */

/* ---- Old-style routines (six-letter names) ------------------------------------------------------
   Type codes that OUTCUR and OUTSUR answer share their numbers with the curve and surface classes. */
#define KI_curve_line_c         3001
#define KI_curve_circle_c       3002
#define KI_curve_ellipse_c      3003
#define KI_curve_intersection_c 3004 /* intersection curve (PK_CLASS_icurve) */
#define KI_curve_bcurve_c       3005
#define KI_curve_foreign_c      3006 /* foreign-geometry curve (PK_CLASS_fcurve) */
#define KI_curve_cpcurve_c      3007 /* constant-parameter curve (PK_CLASS_cpcurve) */
#define KI_curve_spcurve_c      3008
#define KI_curve_trimmed_c      3009
#define KI_curve_polyline_c     3010
#define KI_surf_plane_c         4001
#define KI_surf_cylinder_c      4002
#define KI_surf_cone_c          4003
#define KI_surf_sphere_c        4004
#define KI_surf_torus_c         4005
#define KI_surf_bsurf_c         4006
#define KI_surf_offset_c        4007 /* layer value */
#define KI_surf_swept_c         4008 /* layer value */
#define KI_surf_spun_c          4009 /* layer value */
#define KI_surf_blend_c         4010 /* layer value */
#define KI_surf_foreign_c       4011 /* layer value */
#define KI_surf_mesh_c          4012 /* layer value */
#define KI_body_solid_c         5601 /* layer value: ENBYTY answer */
#define KI_body_sheet_c         5602 /* ENBYTY answer for a sheet body */
#define KI_body_wire_c          5603 /* layer value: ENBYTY answer */
#define KI_param_transmit_text_c 5663 /* SESTPA parameter before SAVMOD: write text part files */
#define KI_list_tag_c           10003 /* CRLIST list type: a list of tags */
#define KI_orphan_first_c       1001  /* DLORPH type values, in call order */
#define KI_orphan_second_c      6002
#define KI_knit_type_c          15205 /* KNITEN type value */
// Scribing (SCRIBE)
#define KI_scribe_not_connected 941   /* SCRIBE: the start position is at no vertex of the body */
#define KI_offset_state_ok_c    17001 /* OFFABY state of a successful offset */

/* ---- Sweeps, tapers, surface replacement ---------------------------------------------------------- */
#define PK_local_status_failed_c 21452 /* layer value: a local operation that could not be made */
#define PK_TOPOL_track_modify_c  17803 /* layer value: an original changed in place */

/* ---- Local topology edits (edge precision) ---------------------------------------------------------- */
#define PK_EDGE_reset_prec_not_reset_c 17202 /* layer value: the edge stays tolerant */
#define PK_blend_fault_no_fault_c      18391 /* PK_BODY_fix_blends: the blends were made */
#define PK_blend_fault_failed_c        18392 /* layer value: the blends could not be made; body unchanged */
