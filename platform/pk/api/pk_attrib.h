// Attribute definitions and attributes.
// A definition has a unique name, a class (which says what happens to its attributes when their owner
// is transformed, split, merged or changed), the classes of entity allowed to own its attributes, and
// a list of typed fields. Attributes are always copied with their owner by PK_ENTITY_copy.
#pragma once

#include "pk/api/pk_tokens.h"
#include "pk/api/pk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PK_ATTDEF_sf_s {
  const char* name;                 /* unique in the session, not empty */
  PK_ATTDEF_class_t attdef_class;   /* PK_ATTDEF_class_01_c .. _07_c */
  int n_owner_types;
  const PK_CLASS_t* owner_types;    /* concrete classes: body, face, loop, edge, vertex... */
  int n_fields;
  const PK_ATTRIB_field_t* field_types; /* PK_ATTRIB_field_*_c */
} PK_ATTDEF_sf_t;

PK_ERROR_code_t PK_ATTDEF_create(const PK_ATTDEF_sf_t* attdef_sf, PK_ATTDEF_t* attdef);
/* The definition of that name; 0 when there is none (no error). */
PK_ERROR_code_t PK_ATTDEF_find(const char* name, PK_ATTDEF_t* attdef);
/* The definition's record; its name and arrays are new and freed with PK_MEMORY_free. */
typedef struct PK_ATTDEF_info_s {
  char* name;
  PK_ATTDEF_class_t attdef_class;
  int n_owner_types;
  PK_CLASS_t* owner_types;
  int n_fields;
  PK_ATTRIB_field_t* field_types;
} PK_ATTDEF_info_t;
PK_ERROR_code_t PK_ATTDEF_ask(PK_ATTDEF_t attdef, PK_ATTDEF_info_t* info);
PK_ERROR_code_t PK_ATTDEF_is(PK_ENTITY_t entity, PK_LOGICAL_t* is_attdef);
/* Every definition of the session, in creation order. */
PK_ERROR_code_t PK_SESSION_ask_attdefs(int* n_attdefs, PK_ATTDEF_t** attdefs);

/* An attribute of `attdef` on `owner`, with every field empty. */
PK_ERROR_code_t PK_ATTRIB_create_empty(PK_ENTITY_t owner, PK_ATTDEF_t attdef, PK_ATTRIB_t* attrib);
PK_ERROR_code_t PK_ATTRIB_ask_owner(PK_ATTRIB_t attrib, PK_ENTITY_t* owner);
PK_ERROR_code_t PK_ATTRIB_ask_attdef(PK_ATTRIB_t attrib, PK_ATTDEF_t* attdef);
/* Number of values in a field (characters of a string field). */
PK_ERROR_code_t PK_ATTRIB_ask_field_count(PK_ATTRIB_t attrib, int field_number, int* n_values);

/* Fields are numbered from 0. Setting replaces the field's values; the field's type must match. */
PK_ERROR_code_t PK_ATTRIB_set_string(PK_ATTRIB_t attrib, int field_number, const char* string);
/* A new copy of a string field (freed with PK_MEMORY_free); null for an empty field. */
PK_ERROR_code_t PK_ATTRIB_ask_string(PK_ATTRIB_t attrib, int field_number, char** string);
/* Unicode fields hold UTF-16 code units; n_chars excludes any terminator. */
PK_ERROR_code_t PK_ATTRIB_set_ustring(PK_ATTRIB_t attrib, int field_number, int n_chars,
                                      const unsigned short* chars);
PK_ERROR_code_t PK_ATTRIB_ask_ustring(PK_ATTRIB_t attrib, int field_number, int* n_chars,
                                      unsigned short** chars);
/* Integer fields. */
PK_ERROR_code_t PK_ATTRIB_set_ints(PK_ATTRIB_t attrib, int field_number, int n_values, const int values[]);
PK_ERROR_code_t PK_ATTRIB_ask_ints(PK_ATTRIB_t attrib, int field_number, int* n_values, int** values);
/* Real fields. */
PK_ERROR_code_t PK_ATTRIB_set_doubles(PK_ATTRIB_t attrib, int field_number, int n_values,
                                      const double values[]);
PK_ERROR_code_t PK_ATTRIB_ask_doubles(PK_ATTRIB_t attrib, int field_number, int* n_values,
                                      double** values);
/* Coordinate, vector and direction fields (one PK_VECTOR_t per value). */
PK_ERROR_code_t PK_ATTRIB_set_vectors(PK_ATTRIB_t attrib, int field_number, int n_values,
                                      const PK_VECTOR_t values[]);
PK_ERROR_code_t PK_ATTRIB_ask_vectors(PK_ATTRIB_t attrib, int field_number, int* n_values,
                                      PK_VECTOR_t** values);
/* Axis fields. */
PK_ERROR_code_t PK_ATTRIB_set_axes(PK_ATTRIB_t attrib, int field_number, int n_values,
                                   const PK_AXIS1_sf_t values[]);
PK_ERROR_code_t PK_ATTRIB_ask_axes(PK_ATTRIB_t attrib, int field_number, int* n_values,
                                   PK_AXIS1_sf_t** values);
/* Tag fields. */
PK_ERROR_code_t PK_ATTRIB_set_tags(PK_ATTRIB_t attrib, int field_number, int n_values,
                                   const PK_ENTITY_t values[]);
PK_ERROR_code_t PK_ATTRIB_ask_tags(PK_ATTRIB_t attrib, int field_number, int* n_values,
                                   PK_ENTITY_t** values);
/* Pointer fields: in-process values, kept in a table of the session (never written to part files). */
PK_ERROR_code_t PK_ATTRIB_set_pointers(PK_ATTRIB_t attrib, int field_number, int n_values,
                                       void* const values[]);
PK_ERROR_code_t PK_ATTRIB_ask_pointers(PK_ATTRIB_t attrib, int field_number, int* n_values,
                                       void*** values);

/* The attributes of `attdef` on `entity` in creation order (attdef 0: all attributes). */
PK_ERROR_code_t PK_ENTITY_ask_attribs(PK_ENTITY_t entity, PK_ATTDEF_t attdef, int* n_attribs,
                                      PK_ATTRIB_t** attribs);
/* The first attribute of `attdef` on `entity`; *found false and *attrib 0 when there is none.
 * `found` may be null. */
PK_ERROR_code_t PK_ENTITY_ask_first_attrib(PK_ENTITY_t entity, PK_ATTDEF_t attdef, PK_LOGICAL_t* found,
                                           PK_ATTRIB_t* attrib);
/* Deletes every attribute of `attdef` on `entity` (attdef 0: all); n_deleted may be null. */
PK_ERROR_code_t PK_ENTITY_delete_attribs(PK_ENTITY_t entity, PK_ATTDEF_t attdef, int* n_deleted);

#ifdef __cplusplus
}
#endif
