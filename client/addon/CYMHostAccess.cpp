#include "addon/CYMHostAccess.h"

namespace {
IKIVUApp* g_ymHostApp = nullptr;
CYMActivePartAccess g_ymActivePart = nullptr;
}  // namespace

void CYMSetHostApp(IKIVUApp* host) { g_ymHostApp = host; }

IKIVUApp* CYMGetHostApp() { return g_ymHostApp; }

void CYMSetActivePartAccess(CYMActivePartAccess access) { g_ymActivePart = access; }

bool CYMGetActivePart(CYMActivePart& part) { return g_ymActivePart && g_ymActivePart(part); }

CMfgRecognitionOptions* CYMGetActiveOptions() {
    CYMActivePart part;
    return g_ymActivePart && g_ymActivePart(part) ? part.options : nullptr;
}

int* CYMGetActiveGenericMillingFlag() {
    CYMActivePart part;
    return g_ymActivePart && g_ymActivePart(part) ? part.genericMilling : nullptr;
}
