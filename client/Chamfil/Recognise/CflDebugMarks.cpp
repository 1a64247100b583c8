#include "Chamfil/Recognise/CflDebugMarks.h"

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MDLEntity.h"
#include "MIL/para/MDL/MILAttrib.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/SharedAttribDefs.h"

namespace {

// The definition is the one the library's start of body recognition registers and its end
// releases, so the recognizers see marks exactly while a body recognition is under way.
const MDLAttribDef* DebugDef() { return GetCflDebugAttribDef(); }

constexpr const char* kDebugMark = "TRX_AQV_DEBUG_ATTRIB";

} // namespace

void CreateDebugAttribDef(int entity) { DefineCflDebugAttrib(MILEntity(entity)); }

void ReleaseDebugAttribDef() { ReleaseCflDebugAttrib(); }

int IsFaceDebugMarked(int face) {
    if (!DebugDef() || face == 0)
        return 0;
    char* text = GetStringAttrib(MDLEntity(face), DebugDef());
    const int marked = text ? 1 : 0;
    delete[] text;
    return marked;
}

void MarkForDebug(int entity) {
    if (DebugDef() && entity != 0)
        AttachStringAttrib(kDebugMark, MDLEntity(entity), DebugDef());
}

void NotifyIfDebugMarked(int face) {
    if (IsFaceDebugMarked(face))
        aqv_notify_application(CodeOf(COMMON_EVENT_CATEGORY, "DEBUG_APPLICATION"), nullptr);
}
