// The kernel's shape revision (see PK_SESSION_ask_shape_revision): a number that stays the same
// exactly while no topology or geometry changes, for caches of answers made from faces, edges and
// their geometry.
#pragma once

#include <cstdint>

#include "pk/api/pk_revision.h"

// The shape revision now; 0 (never a revision) when the kernel cannot tell.
inline std::uint64_t MDLShapeRevision() {
    unsigned long long revision = 0;
    if (PK_SESSION_ask_shape_revision(&revision) != PK_ERROR_no_errors) return 0;
    return revision;
}
