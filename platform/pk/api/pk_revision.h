// The session's shape revision, for callers that keep answers made from the kernel's topology and
// geometry. Plain C declarations: no OCCT, no C++ library headers.
#pragma once

#include "pk/api/pk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The shape revision: a number that changes with every change that may reach the topology or the
 * geometry of a part (changes of attributes alone leave it). No number is handed out twice, so a
 * number seen again means the very same shapes: an answer made from them while the revision was a
 * number holds while the revision is that number. Never 0. */
PK_ERROR_code_t PK_SESSION_ask_shape_revision(unsigned long long* revision);

#ifdef __cplusplus
}
#endif
