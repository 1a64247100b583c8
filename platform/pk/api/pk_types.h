// Base types of the kernel's C interface: tags, classes, logicals, vectors and boxes, error codes,
// the error-handler registry and the release of memory handed out by the kernel.
// Plain C declarations: no OCCT, no C++ library headers.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Tags ---------------------------------------------------------------------------------------
 * Every entity of the session is named by a 32-bit tag; 0 (PK_ENTITY_null) names nothing. */
typedef int PK_ENTITY_t;
typedef PK_ENTITY_t PK_PARTITION_t;
typedef PK_ENTITY_t PK_PMARK_t;
typedef PK_ENTITY_t PK_PART_t;
typedef PK_PART_t PK_BODY_t;
typedef PK_PART_t PK_ASSEMBLY_t;
typedef PK_ENTITY_t PK_INSTANCE_t;
typedef PK_ENTITY_t PK_TOPOL_t;
typedef PK_TOPOL_t PK_REGION_t;
typedef PK_TOPOL_t PK_SHELL_t;
typedef PK_TOPOL_t PK_FACE_t;
typedef PK_TOPOL_t PK_LOOP_t;
typedef PK_TOPOL_t PK_FIN_t;
typedef PK_TOPOL_t PK_EDGE_t;
typedef PK_TOPOL_t PK_VERTEX_t;
typedef PK_ENTITY_t PK_GEOM_t;
typedef PK_GEOM_t PK_POINT_t;
typedef PK_GEOM_t PK_TRANSF_t;
typedef PK_GEOM_t PK_CURVE_t;
typedef PK_CURVE_t PK_LINE_t;
typedef PK_CURVE_t PK_CIRCLE_t;
typedef PK_CURVE_t PK_ELLIPSE_t;
typedef PK_CURVE_t PK_BCURVE_t;
typedef PK_CURVE_t PK_SPCURVE_t;
typedef PK_CURVE_t PK_TRCURVE_t;
typedef PK_CURVE_t PK_ICURVE_t;
typedef PK_CURVE_t PK_FCURVE_t;
typedef PK_CURVE_t PK_CPCURVE_t;
typedef PK_CURVE_t PK_POLYLINE_t;
typedef PK_GEOM_t PK_SURF_t;
typedef PK_SURF_t PK_PLANE_t;
typedef PK_SURF_t PK_CYL_t;
typedef PK_SURF_t PK_CONE_t;
typedef PK_SURF_t PK_SPHERE_t;
typedef PK_SURF_t PK_TORUS_t;
typedef PK_SURF_t PK_BSURF_t;
typedef PK_SURF_t PK_OFFSET_t;
typedef PK_SURF_t PK_SWEPT_t;
typedef PK_SURF_t PK_SPUN_t;
typedef PK_SURF_t PK_BLENDSF_t;
typedef PK_SURF_t PK_FSURF_t;
typedef PK_SURF_t PK_MESH_t;
typedef PK_ENTITY_t PK_ATTDEF_t;
typedef PK_ENTITY_t PK_ATTRIB_t;
typedef PK_ENTITY_t PK_GROUP_t;

#define PK_ENTITY_null ((PK_ENTITY_t)0)

/* ---- Logicals ----------------------------------------------------------------------------------- */
typedef int PK_LOGICAL_t;
#define PK_LOGICAL_false ((PK_LOGICAL_t)0)
#define PK_LOGICAL_true ((PK_LOGICAL_t)1)

/* ---- Classes ------------------------------------------------------------------------------------
 * The class of an entity (PK_ENTITY_ask_class). Abstract classes (entity, geom, curve, surf, topol,
 * part) are answered by PK_ENTITY_is_... style queries only; every live entity reports a concrete class. */
typedef int PK_CLASS_t;
#define PK_CLASS_null 0
#define PK_CLASS_entity 2000
#define PK_CLASS_partition 2001
#define PK_CLASS_pmark 2002
#define PK_CLASS_attdef 2003
#define PK_CLASS_attrib 2004
#define PK_CLASS_group 2005
#define PK_CLASS_session 2006
#define PK_CLASS_geom 2900
#define PK_CLASS_point 2901
#define PK_CLASS_transf 2902
#define PK_CLASS_lattice 2903
#define PK_CLASS_curve 3000
#define PK_CLASS_line 3001
#define PK_CLASS_circle 3002
#define PK_CLASS_ellipse 3003
#define PK_CLASS_icurve 3004
#define PK_CLASS_bcurve 3005
#define PK_CLASS_fcurve 3006
#define PK_CLASS_cpcurve 3007
#define PK_CLASS_spcurve 3008
#define PK_CLASS_trcurve 3009
#define PK_CLASS_polyline 3010
#define PK_CLASS_surf 4000
#define PK_CLASS_plane 4001
#define PK_CLASS_cyl 4002
#define PK_CLASS_cone 4003
#define PK_CLASS_sphere 4004
#define PK_CLASS_torus 4005
#define PK_CLASS_bsurf 4006
#define PK_CLASS_offset 4007
#define PK_CLASS_swept 4008
#define PK_CLASS_spun 4009
#define PK_CLASS_blendsf 4010
#define PK_CLASS_fsurf 4011
#define PK_CLASS_mesh 4012
#define PK_CLASS_topol 5000
#define PK_CLASS_vertex 5001
#define PK_CLASS_edge 5002
#define PK_CLASS_loop 5003
#define PK_CLASS_face 5004
#define PK_CLASS_shell 5005
#define PK_CLASS_body 5006
#define PK_CLASS_region 5007
#define PK_CLASS_assembly 5008
#define PK_CLASS_instance 5009
#define PK_CLASS_fin 5010
#define PK_CLASS_part 5011

/* ---- Small geometric values --------------------------------------------------------------------- */
typedef struct PK_VECTOR_s {
  double coord[3];
} PK_VECTOR_t;
typedef PK_VECTOR_t PK_VECTOR1_t; /* a unit vector */

typedef struct PK_INTERVAL_s {
  double value[2];
} PK_INTERVAL_t;

typedef struct PK_UV_s {
  double param[2];
} PK_UV_t;

typedef struct PK_UVBOX_s {
  double param[4]; /* u low, v low, u high, v high */
} PK_UVBOX_t;

typedef struct PK_BOX_s {
  double coord[6]; /* x, y, z low, then x, y, z high */
} PK_BOX_t;

typedef struct PK_AXIS1_sf_s {
  PK_VECTOR_t location;
  PK_VECTOR1_t axis;
} PK_AXIS1_sf_t;

typedef struct PK_TRANSF_sf_s {
  double matrix[4][4]; /* x' = M x in homogeneous coordinates: matrix[i][3] the translation,
                          matrix[3] = (0, 0, 0, 1 / scale) */
} PK_TRANSF_sf_t;

typedef struct PK_AXIS2_sf_s {
  PK_VECTOR_t location;
  PK_VECTOR1_t axis;
  PK_VECTOR1_t ref_direction;
} PK_AXIS2_sf_t;

/* ---- Error codes -------------------------------------------------------------------------------- */
typedef int PK_ERROR_code_t;
#define PK_ERROR_no_errors 0
/* arguments */
#define PK_ERROR_not_an_entity 1        /* the tag names no live entity */
#define PK_ERROR_wrong_entity 2         /* the entity is of a class the function does not accept */
#define PK_ERROR_null_arg_address 3     /* a required argument or output address is null */
#define PK_ERROR_bad_option_data 4      /* an option record of an unknown version or with bad fields */
#define PK_ERROR_bad_token 5            /* a token value the function does not know */
#define PK_ERROR_bad_value 6            /* a number out of its range (count, index, tolerance...) */
#define PK_ERROR_unsupported_operation 7 /* a legal request this layer does not carry out */
#define PK_ERROR_duplicate_tags 8       /* the same entity given twice where that is not allowed */
#define PK_ERROR_mixed_partitions 9     /* entities of different partitions given together */
#define PK_ERROR_not_in_same_body 10    /* entities of different bodies given together */
#define PK_ERROR_bad_index 11           /* an index outside its array */
/* session */
#define PK_ERROR_not_started 20         /* no session has been started */
#define PK_ERROR_already_started 21     /* the session is running */
#define PK_ERROR_frustrum_not_registered 22
#define PK_ERROR_memory_full 23
#define PK_ERROR_internal_error 24
/* partitions and marks */
#define PK_ERROR_partition_not_empty 30
#define PK_ERROR_cant_delete_current 31 /* the current partition cannot be deleted */
#define PK_ERROR_bad_pmark 32           /* the mark is not a mark of a live partition */
#define PK_ERROR_rollback_not_on 33
/* attributes */
#define PK_ERROR_attdef_exists 40       /* an attribute definition of that name exists */
#define PK_ERROR_bad_name 41            /* an empty or malformed name */
#define PK_ERROR_bad_owner 42           /* the definition does not allow this owner class */
#define PK_ERROR_bad_field_type 43      /* the field is not of the type asked or set */
#define PK_ERROR_bad_field_number 44    /* no field with that index */
#define PK_ERROR_too_many_attribs 45    /* a single-valued definition already has an attribute there */
/* topology and geometry */
#define PK_ERROR_topol_not_in_body 50
#define PK_ERROR_missing_geom 51        /* an entity that needs geometry has none */
#define PK_ERROR_bad_geometry 52
#define PK_ERROR_eval_failure 53
#define PK_ERROR_bad_parameter 54       /* a parameter outside the entity's range */
#define PK_ERROR_not_on_geom 55         /* a position is not on the curve or surface */
#define PK_ERROR_degenerate 56
#define PK_ERROR_operation_failed 57    /* a modelling operation could not be carried out */
#define PK_ERROR_instanced 58           /* the part is instanced and cannot be changed this way */
#define PK_ERROR_in_assembly 59
#define PK_ERROR_in_use 60              /* the entity is still used by other entities */
#define PK_ERROR_cyclic_assembly 61     /* the instance would make an assembly contain itself */
/* part files */
#define PK_ERROR_file_open_failed 70
#define PK_ERROR_file_read_failed 71
#define PK_ERROR_file_write_failed 72
#define PK_ERROR_bad_file_format 73     /* a wrong header or a file that is not a part file */
#define PK_ERROR_corrupt_file 74        /* node data that cannot be decoded or do not fit together */
#define PK_ERROR_unsupported_schema 75  /* a schema this layer cannot read */
#define PK_ERROR_file_too_large 76      /* counts or sizes beyond the layer's limits */
#define PK_ERROR_no_parts 77            /* the file holds no part */
/* checks */
#define PK_ERROR_check_not_run 907      /* the body cannot be checked in its present state */
#define PK_ERROR_check_failed 5062      /* the check itself broke off */

/* Severity of an error as the handler sees it. */
typedef int PK_ERROR_severity_t;
#define PK_ERROR_none 0
#define PK_ERROR_mild 1     /* the call had no effect; the session is unchanged */
#define PK_ERROR_serious 2  /* the call failed part way; the session may need roll-back */
#define PK_ERROR_fatal 3    /* the session cannot go on */

/* The record handed to a registered error handler when a function fails. */
typedef struct PK_ERROR_sf_s {
  const char* function;         /* name of the PK function that failed, e.g. "PK_FACE_ask_body" */
  PK_ERROR_code_t code;         /* the code the function returns */
  PK_ERROR_severity_t severity;
  PK_ENTITY_t entity;           /* the offending entity, or PK_ENTITY_null */
  int argument_number;          /* 1-based position of the offending argument, 0 when unknown */
  const char* message;          /* a sentence saying what went wrong (never null) */
} PK_ERROR_sf_t;

typedef PK_ERROR_code_t (*PK_ERROR_handler_fn_t)(PK_ERROR_sf_t* error);

/* The error callbacks of the session: the handler is called once per failing function, after the
 * function has left the session as it was (mild) or as far as it got (serious); the function then
 * returns its code whatever the handler answers. No handler: the code is just returned. */
typedef struct PK_ERROR_frustrum_s {
  PK_ERROR_handler_fn_t handler_fn;
} PK_ERROR_frustrum_t;

PK_ERROR_code_t PK_ERROR_register_callbacks(PK_ERROR_frustrum_t callbacks);
PK_ERROR_code_t PK_ERROR_ask_callbacks(PK_ERROR_frustrum_t* callbacks);

/* The last error of the session (code 0 when the last failing call has been cleared). */
typedef struct PK_ERROR_last_s {
  PK_ERROR_code_t code;
  const char* function;
} PK_ERROR_last_t;
PK_ERROR_code_t PK_ERROR_ask_last(PK_ERROR_last_t* last);
PK_ERROR_code_t PK_ERROR_clear_last(void);

/* ---- Memory -------------------------------------------------------------------------------------
 * Every array a function hands out is released with PK_MEMORY_free; null is accepted. */
PK_ERROR_code_t PK_MEMORY_free(void* pointer);

#ifdef __cplusplus
}
#endif
