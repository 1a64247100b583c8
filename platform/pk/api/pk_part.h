// Part files: receiving the parts of a text (.x_t) or binary (.x_b) part file into the session, and
// transmitting parts into one.
// Plain C declarations: no OCCT, no C++ library headers.
#pragma once

#include "pk/api/pk_tokens.h"
#include "pk/api/pk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Receive -------------------------------------------------------------------------------------
 * The key names the file without its extension: the layer adds the extension of the format (".x_t"
 * for text, ".x_b" for binary; the upper-case form and the older ".xmt_txt" / ".xmt_bin" are tried
 * next). Every binary variant is recognised from the file itself. */
typedef struct PK_PART_receive_o_s {
  int o_t_version;                     /* 6 */
  PK_transmit_format_t transmit_format; /* PK_transmit_format_text_c (18220) or _binary_c (18221) */
  PK_TOKEN_t receive_version;          /* PK_receive_version_latest_c (23440); 0 is taken as that */
  PK_TOKEN_t attdefs;                  /* PK_receive_attdefs_keep_c (25100): a definition the session
                                          already has under the file's name is kept; 0 is taken as that */
  PK_LOGICAL_t receive_user_fields;    /* false: user fields of the file are not kept */
} PK_PART_receive_o_t;

#define PK_PART_receive_o_m(o)                                                                    \
  ((o).o_t_version = 6, (o).transmit_format = PK_transmit_format_text_c,                       \
   (o).receive_version = PK_receive_version_latest_c, (o).attdefs = PK_receive_attdefs_keep_c, \
   (o).receive_user_fields = PK_LOGICAL_false)

/* Receives every part of the file into the current partition. *parts (freed with PK_MEMORY_free)
 * lists the file's top-level parts in file order: the root body or assembly, or each part of a
 * multi-part file. Bodies instanced by a received assembly become parts of the session too but are
 * reached through the assembly. Tags are allocated in the file's node order.
 * Errors: PK_ERROR_not_started, PK_ERROR_null_arg_address, PK_ERROR_bad_option_data (unknown record
 * version), PK_ERROR_bad_token, PK_ERROR_file_open_failed, PK_ERROR_file_read_failed,
 * PK_ERROR_bad_file_format, PK_ERROR_corrupt_file, PK_ERROR_unsupported_schema,
 * PK_ERROR_file_too_large, PK_ERROR_no_parts; on failure the session is unchanged. */
PK_ERROR_code_t PK_PART_receive(const char* key, const PK_PART_receive_o_t* options, int* n_parts,
                                PK_PART_t** parts);

/* ---- Transmit ------------------------------------------------------------------------------------ */
typedef struct PK_PART_transmit_o_s {
  int o_t_version;                      /* 3 */
  PK_transmit_format_t transmit_format; /* PK_transmit_format_neutral_c (18222, binary); text 18220,
                                           binary in the machine's byte order 18221 */
  PK_LOGICAL_t transmit_user_fields;    /* false */
  int transmit_version;                 /* 0: the layer's layout (a V20-era layout, or a described
                                           current layout where the part needs one) */
} PK_PART_transmit_o_t;

#define PK_PART_transmit_o_m(o)                                                                  \
  ((o).o_t_version = 3, (o).transmit_format = PK_transmit_format_neutral_c,                   \
   (o).transmit_user_fields = PK_LOGICAL_false, (o).transmit_version = 0)

/* Transmits the parts (bodies or assemblies, each once) into one file named key + the format's
 * extension. One part is the file's root; several are listed by a part block in the given order.
 * An assembly brings the parts it instances. Node identifiers are kept; nodes follow the store's
 * order. Errors: PK_ERROR_not_started, PK_ERROR_null_arg_address, PK_ERROR_bad_value (no parts),
 * PK_ERROR_not_an_entity, PK_ERROR_wrong_entity, PK_ERROR_duplicate_tags, PK_ERROR_bad_option_data,
 * PK_ERROR_bad_token, PK_ERROR_file_open_failed, PK_ERROR_file_write_failed. */
PK_ERROR_code_t PK_PART_transmit(int n_parts, const PK_PART_t* parts, const char* key,
                                 const PK_PART_transmit_o_t* options);

#ifdef __cplusplus
}
#endif
