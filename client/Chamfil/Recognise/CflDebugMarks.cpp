#include "Chamfil/Recognise/CflDebugMarks.h"

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MDLEntity.h"
#include "MIL/para/MDL/MILAttrib.h"
#include "MIL/para/MDL/QVCodeCategory.h"

namespace {

MOD_ATTRIB_DEF* g_debugAttribDef = nullptr;

constexpr const char* kDebugMark = "TRX_AQV_DEBUG_ATTRIB";

} // namespace

void CreateDebugAttribDef(int) {
    if (!g_debugAttribDef)
        g_debugAttribDef = CreateModAttribDef("TRX_AQV_DEBUG_ATTRIB_DEF");
}

void ReleaseDebugAttribDef() {
    DeleteModAttribDef(g_debugAttribDef);
}

int IsFaceDebugMarked(int face) {
    if (!g_debugAttribDef || face == 0)
        return 0;
    char* text = GetStringAttrib(MDLEntity(face), g_debugAttribDef);
    const int marked = text ? 1 : 0;
    delete[] text;
    return marked;
}

void MarkForDebug(int entity) {
    if (g_debugAttribDef && entity != 0)
        AttachStringAttrib(kDebugMark, MDLEntity(entity), g_debugAttribDef);
}

void NotifyIfDebugMarked(int face) {
    if (IsFaceDebugMarked(face))
        aqv_notify_application(CodeOf(COMMON_EVENT_CATEGORY, "DEBUG_APPLICATION"), nullptr);
}
