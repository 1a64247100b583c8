// What the MDL wrapper sources share: the live-entity test and failure reporting with the
// source position of the failing call. Each wrapper source defines MDL_SOURCE_FILE, the path of
// its source file as the failure texts name it, before using the macros.
#pragma once

#include <vector>

#include "MIL/para/MDL/MDLMessage.h"
#include "MIL/para/MDL/MILResult.h"
#include "pk/api/pk.h"
#include "pk/api/pk_ops.h"

// 1 when the tag names a live kernel entity.
inline int MDLIsEntity(int tag) {
    PK_LOGICAL_t is = PK_LOGICAL_false;
    if (PK_ENTITY_is(tag, &is) != PK_ERROR_no_errors) return 0;
    return is ? 1 : 0;
}

// The tags that stopped naming a kernel entity after the kernel's count of such ends was *since (a
// count an earlier call left there), appended to *ended oldest first; *since becomes the count now.
// 0, with nothing appended, when the kernel cannot name them all (the caller then asks each of its
// tags whether it still names an entity).
inline int MDLEntityEndsSince(unsigned long long* since, std::vector<int>* ended) {
    unsigned long long now = 0;
    int n = 0;
    PK_ENTITY_t* tags = nullptr;
    if (PK_SESSION_ask_ends(*since, &now, &n, &tags) != PK_ERROR_no_errors) return 0;
    *since = now;
    if (n < 0) return 0;
    ended->insert(ended->end(), tags, tags + n);
    if (tags) PK_MEMORY_free(tags);
    return 1;
}

// The options of the layer's full body check: every check of the record's version 4 on, ten faults at
// most.
inline PK_BODY_check_o_t MDLFullCheckOptions() {
    PK_BODY_check_o_t options;
    PK_BODY_check_o_m(options);
    options.o_t_version = 4;
    options.max_faults = 10;
    options.geom = PK_check_geom_yes_c;
    options.bgeom = PK_check_bgeom_yes_c;
    options.mesh = PK_check_mesh_yes_c;
    options.top_geo = PK_check_top_geo_yes_c;
    options.size_box = PK_check_size_box_yes_c;
    options.fa_X = PK_check_fa_X_yes_c;
    options.loops = PK_check_loops_yes_c;
    options.fa_fa = PK_check_fa_fa_yes_c;
    options.sh = PK_check_sh_yes_c;
    options.corrupt = PK_check_corrupt_yes_c;
    options.nmnl_geom = PK_check_nmnl_geom_yes_c;
    options.self_int = PK_check_self_int_yes_c;
    options.tolerances = PK_check_tolerances_yes_c;
    return options;
}

// Reports `text` as failing at this line and sets the result's status.
#define MDL_FAIL(result, text, status)                     \
    do {                                                   \
        ReportMILFailure((text), MDL_SOURCE_FILE, __LINE__); \
        (result).SetStatus(status);                        \
    } while (0)

// Returns `result` with status 6 and the text "Not an Entity" when `tag` is not a live entity.
#define MDL_REQUIRE_ENTITY(tag, result)                              \
    do {                                                             \
        if (!MDLIsEntity(tag)) {                                     \
            MDL_FAIL(result, MIL_TEXT_NOT_AN_ENTITY, MIL_NOT_AN_ENTITY); \
            return (result);                                         \
        }                                                            \
    } while (0)

// Returns `result` with status 1 and `text` when the kernel call `call` fails.
#define MDL_KERNEL(call, result, text)                       \
    do {                                                     \
        if ((call) != PK_ERROR_no_errors) {                  \
            MDL_FAIL(result, text, MIL_KERNEL_FAILED);       \
            return (result);                                 \
        }                                                    \
    } while (0)

// Returns `result` when the kernel call `call` on the entity `tag` fails: with status 6 and the text
// "Not an Entity" when `tag` is not a live entity, otherwise with status 1 and `text`. The kernel refuses
// a tag that names no live entity, so the test for one is made only once the call has failed.
#define MDL_KERNEL_ON(tag, call, result, text)                             \
    do {                                                                   \
        if ((call) != PK_ERROR_no_errors) {                                \
            if (!MDLIsEntity(tag))                                         \
                MDL_FAIL(result, MIL_TEXT_NOT_AN_ENTITY, MIL_NOT_AN_ENTITY); \
            else                                                           \
                MDL_FAIL(result, text, MIL_KERNEL_FAILED);                 \
            return (result);                                               \
        }                                                                  \
    } while (0)

// The path of a wrapper's source file as its failure texts name it.
#define MDL_SOURCE_PATH(name) "..\\..\\Src\\MIL\\para\\MDL\\" name ".cpp"

#include "geometry/QVPosition.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"

inline PK_VECTOR_t MDLToVector(const QVPosition& p) {
    PK_VECTOR_t v;
    v.coord[0] = p.x();
    v.coord[1] = p.y();
    v.coord[2] = p.z();
    return v;
}

inline PK_VECTOR_t MDLToVector(const QVVector& d) {
    PK_VECTOR_t v;
    v.coord[0] = d.x();
    v.coord[1] = d.y();
    v.coord[2] = d.z();
    return v;
}

inline QVPosition MDLToPosition(const PK_VECTOR_t& v) { return QVPosition(v.coord[0], v.coord[1], v.coord[2]); }

inline QVVector MDLToQVVector(const PK_VECTOR_t& v) { return QVVector(v.coord[0], v.coord[1], v.coord[2]); }

// Global mode switch 3: 0 makes the wrappers report directions reversed.
inline int MDLOrientationMode() {
    int mode = 1;
    GetQVGlobalMode(3, &mode);
    return mode;
}

// Appends n kernel tags to a tag list, then frees the kernel's array.
template <class List>
inline void MDLAppendAndFree(List& list, int n, int* tags) {
    for (int i = 0; i < n; ++i) list.push(tags[i]);
    PK_MEMORY_free(tags);
}
