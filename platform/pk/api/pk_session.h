// The session, its frustrum and delta callbacks, entities in general, partitions and partition marks,
// assemblies and instances, transforms.
#pragma once

#include "pk/api/pk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Frustrum ------------------------------------------------------------------------------------
 * The services an application registers before the session starts. Entries use the classic calling
 * form: every argument by address, the last one the fault word the entry sets (0 = done). */
typedef void (*PK_FRU_void_f_t)(int* ifail);
typedef void (*PK_FRU_memory_f_t)(int* nbytes, char** memory, int* ifail);
/* Graphical output: segment type, tag count and tags, geometry count and doubles, line-type count and
 * ints, fault word. */
typedef void (*PK_FRU_go_f_t)(const int* segtyp, const int* ntags, const int* tags, const int* ngeom,
                              const double* geom, const int* nlntp, const int* lntp, int* ifail);
typedef void (*PK_FRU_pixel_f_t)(const int* ntags, const int* tags, const int* npixels,
                                 const double* pixels, int* ifail);
typedef void (*PK_FRU_open_read_f_t)(const int* guise, const int* format, const char* name,
                                     const int* namlen, const int* skiphd, int* strid, int* ifail);
typedef void (*PK_FRU_open_write_f_t)(const int* guise, const int* format, const char* name,
                                      const int* namlen, const char* header, const int* hdrlen,
                                      int* strid, int* ifail);
typedef void (*PK_FRU_close_f_t)(const int* guise, const int* strid, const int* action, int* ifail);
typedef void (*PK_FRU_read_f_t)(const int* guise, const int* strid, const int* nmax, char* buffer,
                                int* nactual, int* ifail);
typedef void (*PK_FRU_write_f_t)(const int* guise, const int* strid, const int* nchars,
                                 const char* buffer, int* ifail);
typedef void (*PK_FRU_seek_f_t)(const int* guise, const int* strid, const int* position, int* ifail);
typedef void (*PK_FRU_tell_f_t)(const int* guise, const int* strid, int* position, int* ifail);
/* Foreign geometry: the layer keeps foreign curves and surfaces as data and never calls these. */
typedef void (*PK_FRU_foreign_f_t)(void);

typedef struct PK_SESSION_frustrum_s {
  PK_FRU_void_f_t fstart;          /* start of the session's use of the frustrum */
  PK_FRU_void_f_t fabort;
  PK_FRU_void_f_t fstop;
  PK_FRU_memory_f_t fmallo;        /* memory */
  PK_FRU_memory_f_t fmfree;
  PK_FRU_go_f_t gosgmt;            /* graphical output: output segment */
  PK_FRU_go_f_t goopsg;            /*                   open segment */
  PK_FRU_go_f_t goclsg;            /*                   close segment */
  PK_FRU_pixel_f_t gopixl;         /* pixel output */
  PK_FRU_pixel_f_t gooppx;
  PK_FRU_pixel_f_t goclpx;
  PK_FRU_open_read_f_t ffoprd;     /* files */
  PK_FRU_open_write_f_t ffopwr;
  PK_FRU_close_f_t ffclos;
  PK_FRU_read_f_t ffread;
  PK_FRU_write_f_t ffwrit;
  PK_FRU_open_read_f_t ffoprb;     /* open for reading with random access */
  PK_FRU_seek_f_t ffseek;
  PK_FRU_tell_f_t fftell;
  PK_FRU_foreign_f_t fgcrcu;       /* foreign geometry */
  PK_FRU_foreign_f_t fgcrsu;
  PK_FRU_foreign_f_t fgevcu;
  PK_FRU_foreign_f_t fgevsu;
  PK_FRU_foreign_f_t fgprcu;
  PK_FRU_foreign_f_t fgprsu;
  PK_FRU_foreign_f_t reserved_1;   /* leave null */
  PK_FRU_foreign_f_t reserved_2;   /* leave null */
} PK_SESSION_frustrum_t;

#define PK_SESSION_frustrum_o_m(f) PK_SESSION_frustrum_clear(&(f))
void PK_SESSION_frustrum_clear(PK_SESSION_frustrum_t* frustrum);

/* Registers the frustrum. Entries left null are served by the layer's own services (memory from the C
 * library, files through the C library); the graphical-output entries are called while rendering. */
PK_ERROR_code_t PK_SESSION_register_frustrum(const PK_SESSION_frustrum_t* frustrum);
PK_ERROR_code_t PK_SESSION_register_frustum(const PK_SESSION_frustrum_t* frustrum);
PK_ERROR_code_t PK_SESSION_ask_frustrum(PK_SESSION_frustrum_t* frustrum);

/* The layer's own file, memory and pixel services, ready to register (graphical output left null). */
void PK_SESSION_frustrum_fill_default(PK_SESSION_frustrum_t* frustrum);

/* ---- Delta callbacks (roll-back data store) -------------------------------------------------------
 * Registered for completeness of the interface; the layer keeps roll-back data itself and never calls
 * them. */
typedef unsigned int PK_DELTA_t;
typedef struct PK_DELTA_frustrum_s {
  PK_ERROR_code_t (*open_for_write_fn)(PK_PMARK_t pmark, PK_DELTA_t* delta);
  PK_ERROR_code_t (*open_for_read_fn)(PK_DELTA_t delta);
  PK_ERROR_code_t (*close_fn)(PK_DELTA_t delta);
  PK_ERROR_code_t (*write_fn)(PK_DELTA_t delta, unsigned n_bytes, const char* bytes);
  PK_ERROR_code_t (*read_fn)(PK_DELTA_t delta, unsigned n_bytes, char* bytes);
  PK_ERROR_code_t (*delete_fn)(PK_DELTA_t delta);
} PK_DELTA_frustrum_t;

PK_ERROR_code_t PK_DELTA_register_callbacks(PK_DELTA_frustrum_t callbacks);
PK_ERROR_code_t PK_DELTA_ask_callbacks(PK_DELTA_frustrum_t* callbacks);

/* A ready in-memory delta store: start it, take its six entries, stop it at the end. */
int PK_DELTA_store_start(void);
void PK_DELTA_store_fill(PK_DELTA_frustrum_t* callbacks);
int PK_DELTA_store_stop(void);

/* ---- Session ------------------------------------------------------------------------------------ */
typedef struct PK_SESSION_start_o_s {
  int o_t_version;           /* 1 */
  const char* journal_file;  /* null: no journal */
  int user_field;            /* 0 */
  PK_LOGICAL_t check_arguments; /* 1: arguments are checked (the layer always checks) */
} PK_SESSION_start_o_t;
#define PK_SESSION_start_o_m(o) \
  ((o).o_t_version = 1, (o).journal_file = 0, (o).user_field = 0, (o).check_arguments = PK_LOGICAL_true)

PK_ERROR_code_t PK_SESSION_start(const PK_SESSION_start_o_t* options);
/* Stops the session: every partition, entity, mark and definition is forgotten. */
PK_ERROR_code_t PK_SESSION_stop(void);
PK_ERROR_code_t PK_SESSION_is_running(PK_LOGICAL_t* running);

/* Every body and assembly of the session: partitions in creation order, parts in creation order.
 * `parts` may be null to ask the count only. */
PK_ERROR_code_t PK_SESSION_ask_parts(int* n_parts, PK_PART_t** parts);
PK_ERROR_code_t PK_SESSION_ask_precision(double* precision);
PK_ERROR_code_t PK_SESSION_ask_angle_precision(double* precision);
PK_ERROR_code_t PK_SESSION_is_rollback_on(PK_LOGICAL_t* is_on);
PK_ERROR_code_t PK_SESSION_ask_curr_partition(PK_PARTITION_t* partition);
PK_ERROR_code_t PK_SESSION_set_check_self_int(PK_LOGICAL_t check_self_int);
PK_ERROR_code_t PK_SESSION_ask_check_self_int(PK_LOGICAL_t* check_self_int);

typedef struct PK_SESSION_kernel_version_s {
  int major_version;
  int minor_version;
  int build;
} PK_SESSION_kernel_version_t;
/* The version of this kernel layer. */
PK_ERROR_code_t PK_SESSION_ask_kernel_version(PK_SESSION_kernel_version_t* version);

/* The ends of entities: the session counts every tag that stops naming an entity (an entity deleted
 * or rolled back, a mark deleted) and keeps the most recent of them, so that a caller holding many
 * tags learns which of them may have gone without asking each. *now gets the count so far. Given
 * `since`, a count an earlier call gave (or 0), *n_ends gets the number of tags that went after it
 * and *ends (when not null; freed with PK_MEMORY_free) those tags, oldest first, a tag that came back
 * and went again once per end. *n_ends is -1 and no tag is given when some of them are no longer kept
 * or a change the count does not follow came since (a partition deleted, the session stopped): the
 * caller then asks its tags one by one. */
PK_ERROR_code_t PK_SESSION_ask_ends(unsigned long long since, unsigned long long* now, int* n_ends,
                                    PK_ENTITY_t** ends);

/* ---- Entities ------------------------------------------------------------------------------------ */
/* Never fails for a bad tag: *is_entity is false for 0, dead and unknown tags. */
PK_ERROR_code_t PK_ENTITY_is(PK_ENTITY_t entity, PK_LOGICAL_t* is_entity);
PK_ERROR_code_t PK_ENTITY_ask_class(PK_ENTITY_t entity, PK_CLASS_t* entity_class);
/* True when `entity` is a live entity of class `entity_class` (abstract classes allowed). */
PK_ERROR_code_t PK_ENTITY_is_of_class(PK_ENTITY_t entity, PK_CLASS_t entity_class, PK_LOGICAL_t* is);
/* The node identifier of an entity within its part (the part file's node id). Parts, partitions,
 * marks and definitions have none: PK_ERROR_wrong_entity. */
PK_ERROR_code_t PK_ENTITY_ask_identifier(PK_ENTITY_t entity, int* identifier);
/* The partition of an entity; 0 for session entities (partitions, definitions). */
PK_ERROR_code_t PK_ENTITY_ask_partition(PK_ENTITY_t entity, PK_PARTITION_t* partition);
/* A copy: of a body or assembly the whole part (topology, geometry, attributes; same order), of
 * geometry a new orphan geometry entity sharing the record. */
PK_ERROR_code_t PK_ENTITY_copy(PK_ENTITY_t entity, PK_ENTITY_t* copy);
/* Deletes parts (with everything in them), orphan geometry, attributes, instances, groups, marks. */
PK_ERROR_code_t PK_ENTITY_delete(int n_entities, const PK_ENTITY_t entities[]);
/* The entity of class `entity_class` (concrete or abstract) with that identifier in the part; 0 when
 * there is none (no error). */
PK_ERROR_code_t PK_PART_find_entity_by_ident(PK_PART_t part, PK_CLASS_t entity_class, int identifier,
                                             PK_ENTITY_t* entity);
PK_ERROR_code_t PK_PART_ask_partition(PK_PART_t part, PK_PARTITION_t* partition);

/* ---- Partitions and marks ------------------------------------------------------------------------ */
PK_ERROR_code_t PK_PARTITION_create_empty(PK_PARTITION_t* partition);
typedef struct PK_PARTITION_delete_o_s {
  int o_t_version;                 /* 1 */
  PK_LOGICAL_t delete_non_empty;   /* false: refuse to delete a partition that holds anything */
} PK_PARTITION_delete_o_t;
#define PK_PARTITION_delete_o_m(o) ((o).o_t_version = 1, (o).delete_non_empty = PK_LOGICAL_false)
PK_ERROR_code_t PK_PARTITION_delete(PK_PARTITION_t partition, const PK_PARTITION_delete_o_t* options);
PK_ERROR_code_t PK_PARTITION_is(PK_ENTITY_t entity, PK_LOGICAL_t* is_partition);
PK_ERROR_code_t PK_PARTITION_set_current(PK_PARTITION_t partition);
PK_ERROR_code_t PK_PARTITION_ask_parts(PK_PARTITION_t partition, int* n_parts, PK_PART_t** parts);
PK_ERROR_code_t PK_PARTITION_ask_pmarks(PK_PARTITION_t partition, int* n_pmarks, PK_PMARK_t** pmarks);
PK_ERROR_code_t PK_PARTITION_make_pmark(PK_PARTITION_t partition, PK_PMARK_t* pmark);
/* Moves a body (with everything in it) into another partition. Instances of the body stay where they
 * are and keep referring to it. */
PK_ERROR_code_t PK_BODY_change_partition(PK_BODY_t body, PK_PARTITION_t partition);

/* Rolls the mark's partition back to the mark. Reports the entities that the roll-back brought back
 * (new), changed back (mod) and removed (del); any output address may be null. Marks made after this
 * one are deleted; this one stays. */
PK_ERROR_code_t PK_PMARK_goto(PK_PMARK_t pmark, int* n_new, PK_ENTITY_t** new_entities, int* n_mod,
                              PK_ENTITY_t** mod_entities, int* n_del, PK_ENTITY_t** del_entities);
/* Deletes marks; reports the marks that were deleted (any output address may be null). */
PK_ERROR_code_t PK_PMARK_delete(int n_pmarks, const PK_PMARK_t pmarks[], int* n_deleted,
                                PK_PMARK_t** deleted);
PK_ERROR_code_t PK_PMARK_is(PK_ENTITY_t entity, PK_LOGICAL_t* is_pmark);
PK_ERROR_code_t PK_PMARK_ask_partition(PK_PMARK_t pmark, PK_PARTITION_t* partition);

/* ---- Assemblies and instances ---------------------------------------------------------------------- */
typedef struct PK_INSTANCE_sf_s {
  PK_ASSEMBLY_t assembly;  /* the assembly that holds the instance */
  PK_TRANSF_t transf;      /* 0 = identity */
  PK_PART_t part;          /* the instanced body or assembly */
} PK_INSTANCE_sf_t;

PK_ERROR_code_t PK_ASSEMBLY_create_empty(PK_ASSEMBLY_t* assembly);
/* The distinct parts instanced in the assembly, in instance order. */
PK_ERROR_code_t PK_ASSEMBLY_ask_parts(PK_ASSEMBLY_t assembly, int* n_parts, PK_PART_t** parts);
PK_ERROR_code_t PK_ASSEMBLY_ask_instances(PK_ASSEMBLY_t assembly, int* n_instances,
                                          PK_INSTANCE_t** instances);
/* A new assembly with one instance per body instanced anywhere below `assembly`, each with the
 * transform of the whole path down to it. */
PK_ERROR_code_t PK_ASSEMBLY_make_level_assembly(PK_ASSEMBLY_t assembly, PK_ASSEMBLY_t* level_assembly);
PK_ERROR_code_t PK_INSTANCE_create(const PK_INSTANCE_sf_t* instance_sf, PK_INSTANCE_t* instance);
PK_ERROR_code_t PK_INSTANCE_ask(PK_INSTANCE_t instance, PK_INSTANCE_sf_t* instance_sf);
PK_ERROR_code_t PK_PART_ask_ref_instances(PK_PART_t part, int* n_instances, PK_INSTANCE_t** instances);

/* ---- Transforms ------------------------------------------------------------------------------------ */
/* matrix[3][0..2] must be 0 and matrix[3][3] positive (1 for rigid transforms). */
PK_ERROR_code_t PK_TRANSF_create(const PK_TRANSF_sf_t* transf_sf, PK_TRANSF_t* transf);
PK_ERROR_code_t PK_TRANSF_ask(PK_TRANSF_t transf, PK_TRANSF_sf_t* transf_sf);
/* The transform that applies `transf` and then `transf_2`. */
PK_ERROR_code_t PK_TRANSF_transform(PK_TRANSF_t transf, PK_TRANSF_t transf_2, PK_TRANSF_t* result);

#ifdef __cplusplus
}
#endif
