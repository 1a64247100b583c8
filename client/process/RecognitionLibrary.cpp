/*
 * Keeps a stack of recognition starts so that nested begin and end calls share attribute
 * definitions. aqv_begin_body_recognition notes in a StartLevel which steps it took, and
 * aqv_end_body_recognition pops the latest level and passes it to CloseLevel. The outermost start
 * enters the working partition, and the end that empties the stack leaves it. Separate entry
 * points remove a body's attributes without changing the stack.
 */
#include "process/RecognitionLibrary.h"

#include <vector>

#include "MIL/para/MDL/ChamfilAttrib.h"
#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MILEntity.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "ffeature/control/AqvNotification.h"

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

// Counts the open starts that had a body, while the stack holds all open starts. A start with a
// body and a nested one without give a depth of 1 and a stack size of 2.
int g_bodyDepth = 0;

void ReportException() {
    int zero = 0;
    aqv_notify_application(make_category_error_code(COMMON_EVENT_CATEGORY, 6), &zero);
}

void RemovePartLinks(const QVBody& body) {
    // Unlinking needs both a body and the definition, but the deletion after it takes no body and
    // runs even for a null one.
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
    // Attributes go before their definitions, because the helpers skip the body once the
    // definition lookup returns null.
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
    // Only a counted level lowers the depth. With two bodies open, the first end takes it from 2
    // to 1 and releases nothing; the second reaches 0 and releases both attributes.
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
        if (outermost) TheModelOps().EnterWorkingPartition(body);
        if (name) {
            PushAttribNamePrefix(name);
            // Set after the push has returned, so that the catch block does not pop a name whose
            // push threw.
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
            // The level is not on the stack at this point, so no later end would undo its steps.
            CloseLevel(level);
            if (outermost) TheModelOps().LeaveWorkingPartition(body);
        } catch (...) {
        }
        ReportException();
        return 0;
    }
}

int aqv_end_body_recognition(QVBody body) {
    if (Levels().empty()) return 0;
    // Copied and popped before the clean-up, so a throw in CloseLevel cannot leave the level
    // behind for the next end.
    const StartLevel level = Levels().back();
    Levels().pop_back();
    int result = 1;
    try {
        CloseLevel(level);
    } catch (...) {
        result = 0;
    }
    // Reached even when CloseLevel threw, so a failed clean-up does not keep the working partition
    // entered.
    if (Levels().empty()) {
        try {
            TheModelOps().LeaveWorkingPartition(body);
        } catch (...) {
            result = 0;
        }
    }
    if (!result) ReportException();
    return result;
}

int aqv_body_recognition_depth() { return static_cast<int>(Levels().size()); }

int aqv_working_partition() { return TheModelOps().GetWorkingPartition(); }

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
