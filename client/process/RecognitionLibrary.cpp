#include "process/RecognitionLibrary.h"

#include <vector>

#include "MIL/para/MDL/ChamfilAttrib.h"
#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MILEntity.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "ffeature/control/AqvNotification.h"
#include "pk/api/pk.h"

namespace {

// What one start did, so that its end undoes exactly that.
struct StartLevel {
    int pushedName = 0;      // a library name was pushed
    int countedBody = 0;     // counted in the body depth of the face feature definitions
    int ownsDefinitions = 0; // set up the recognition definitions (they were missing)
    int countedChamfil = 0;  // counted one use of the chamfer and fillet definitions
    QVBody body;             // the body the attributes were set up for
};

std::vector<StartLevel>& Levels() {
    static std::vector<StartLevel> levels;
    return levels;
}

int g_bodyDepth = 0;

// The working partition of the outermost start and what it replaced.
struct WorkingPartition {
    PK_PARTITION_t working = 0;  // made by the outermost start; 0 when none was made
    PK_PARTITION_t saved = 0;    // current before it
    PK_PARTITION_t home = 0;     // the body's own partition before it
    PK_BODY_t body = 0;          // the body moved into it
};

WorkingPartition g_partition;

int IsPartition(PK_PARTITION_t partition) {
    PK_LOGICAL_t is = PK_LOGICAL_false;
    return partition != 0 && PK_PARTITION_is(partition, &is) == PK_ERROR_no_errors && is ? 1 : 0;
}

int IsEntity(int tag) {
    PK_LOGICAL_t is = PK_LOGICAL_false;
    return tag != 0 && PK_ENTITY_is(tag, &is) == PK_ERROR_no_errors && is ? 1 : 0;
}

// Moves the body into a new empty partition and makes that current. A kernel failure stops the
// step; whatever it made before is taken back, so that a failed entry leaves the session as it was.
void EnterWorkingPartition(const QVBody& body) {
    g_partition = WorkingPartition{};
    if (!IsEntity(body.GetTag())) return;
    PK_PARTITION_t current = 0;
    if (PK_SESSION_ask_curr_partition(&current) != PK_ERROR_no_errors || !IsPartition(current)) return;
    PK_PARTITION_t home = 0;
    if (PK_ENTITY_ask_partition(body.GetTag(), &home) != PK_ERROR_no_errors || !IsPartition(home)) home = current;
    PK_PARTITION_t working = 0;
    if (PK_PARTITION_create_empty(&working) != PK_ERROR_no_errors || !IsPartition(working)) return;
    PK_PARTITION_delete_o_t options;
    PK_PARTITION_delete_o_m(options);
    if (PK_PARTITION_set_current(working) != PK_ERROR_no_errors) {
        PK_PARTITION_delete(working, &options);
        return;
    }
    if (PK_BODY_change_partition(body.GetTag(), working) != PK_ERROR_no_errors) {
        PK_PARTITION_set_current(current);
        PK_PARTITION_delete(working, &options);
        return;
    }
    g_partition = WorkingPartition{working, current, home, body.GetTag()};
}

// Makes the saved partition current again, moves the body back home and deletes the working
// partition. Bodies the run made and left in it (a feature may keep the sheet or solid it was
// recognized with) move into the saved partition first, so that nothing a caller holds is lost;
// what is left then (trial geometry, partition marks) goes with the partition. Works from what the
// entry recorded, so that an end given another or the null body still restores the session.
void LeaveWorkingPartition() {
    const WorkingPartition p = g_partition;
    g_partition = WorkingPartition{};
    if (!IsPartition(p.working)) return;
    if (IsPartition(p.saved)) PK_PARTITION_set_current(p.saved);
    PK_PARTITION_t current = 0;
    if (PK_SESSION_ask_curr_partition(&current) != PK_ERROR_no_errors || current == p.working) return;
    const PK_PARTITION_t home = IsPartition(p.home) ? p.home : current;
    int n = 0;
    PK_PART_t* parts = nullptr;
    if (PK_PARTITION_ask_parts(p.working, &n, &parts) != PK_ERROR_no_errors) return;
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        const PK_PARTITION_t to = parts[i] == p.body ? home : current;
        if (PK_BODY_change_partition(parts[i], to) != PK_ERROR_no_errors) kept = 1;
    }
    PK_MEMORY_free(parts);
    // A part that cannot leave keeps the partition that holds it rather than be lost.
    if (kept) return;
    PK_PARTITION_delete_o_t options;
    PK_PARTITION_delete_o_m(options);
    options.delete_non_empty = PK_LOGICAL_true;
    PK_PARTITION_delete(p.working, &options);
}

void ReportException() {
    int zero = 0;
    aqv_notify_application(make_category_error_code(COMMON_EVENT_CATEGORY, 6), &zero);
}

void RemovePartLinks(const QVBody& body) {
    if (!body.IsNull() && GetPartLinkAttribDef()) UnlinkBodyFaces(body);
    DeleteAllPartLinks();
}

// The library keeps no information attribute objects: nothing to detach or delete.
void RemoveInforms(const QVBody&) {}

void RemoveChamfils(const QVBody& body) {
    if (!body.IsNull() && GetChamfilAttribDef()) DetachBodyChamfils(body);
    DeleteAllChamfilAttribs();
}

// Undoes what one start did, innermost step first.
void CloseLevel(const StartLevel& level) {
    if (level.ownsDefinitions) {
        RemovePartLinks(level.body);
        RemoveInforms(level.body);
        RemoveChamfils(level.body);
        ReleaseRecognitionAttribDefs();
    }
    // The debug definition goes with the start that set the definitions up.
    if (level.countedChamfil) {
        if (level.ownsDefinitions)
            ReleaseChamfilAttribDefs();
        else
            ReleaseChamfilAttrib();
    }
    if (level.countedBody && --g_bodyDepth == 0) {
        ReleaseFaceFeatureAttrib();
        ReleaseInteractionAttrib();
    }
    if (level.pushedName) PopAttribNamePrefix();
}

}  // namespace

extern "C" int QVInitialize(char* name) {
    if (GetAttribNamePrefix()) return 0;
    PushAttribNamePrefix(name ? name : "");
    return 1;
}

extern "C" int QVUnInitialize() {
    if (!GetAttribNamePrefix()) return 0;
    PopAttribNamePrefix();
    return 1;
}

int aqv_begin_body_recognition(QVBody body, const char* name) {
    StartLevel level;
    const int outermost = Levels().empty() ? 1 : 0;
    try {
        if (outermost) EnterWorkingPartition(body);
        if (name) {
            PushAttribNamePrefix(name);
            level.pushedName = 1;
        }
        if (!body.IsNull()) {
            if (g_bodyDepth == 0) {
                DefineFaceFeatureAttrib(MILEntity(body.GetTag()));
                DefineInteractionAttrib(MILEntity(body.GetTag()));
            }
            ++g_bodyDepth;
            level.countedBody = 1;
            if (name) {
                level.body = body;
                if (!GetPartLinkAttribDef()) {
                    RegisterRecognitionAttribDefs(MILEntity(body.GetTag()));
                    level.ownsDefinitions = 1;
                }
                level.countedChamfil = RegisterChamfilAttribDefs(body.GetTag());
            }
        }
        Levels().push_back(level);
        return 1;
    } catch (...) {
        try {
            CloseLevel(level);
            if (outermost) LeaveWorkingPartition();
        } catch (...) {
        }
        ReportException();
        return 0;
    }
}

int aqv_end_body_recognition(QVBody) {
    if (Levels().empty()) return 0;
    const StartLevel level = Levels().back();
    Levels().pop_back();
    int result = 1;
    try {
        CloseLevel(level);
    } catch (...) {
        result = 0;
    }
    if (Levels().empty()) {
        try {
            LeaveWorkingPartition();
        } catch (...) {
            result = 0;
        }
    }
    if (!result) ReportException();
    return result;
}

int aqv_body_recognition_depth() { return static_cast<int>(Levels().size()); }

int aqv_working_partition() { return g_partition.working; }

int aqv_remove_body_recognition_attribs(QVBody body) {
    RemovePartLinks(body);
    RemoveInforms(body);
    RemoveChamfils(body);
    return 1;
}

int aqv_remove_body_partlink_attribs(QVBody body) {
    RemovePartLinks(body);
    return 1;
}

int aqv_remove_body_inform_attribs(QVBody body) {
    RemoveInforms(body);
    return 1;
}

int aqv_remove_body_chamfil_attribs(QVBody body) {
    RemoveChamfils(body);
    return 1;
}

int aqv_pre_mapping_hook(void*) {
    try {
        return 1;
    } catch (...) {
        ReportException();
        return 0;
    }
}
