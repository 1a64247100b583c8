/*
 * Answers the dialogs' and presenters' questions about the host and the active part through two
 * replaceable globals. While a global is null, the request goes to the application object instead.
 * The options and flag getters both build on CYMGetActivePart, so one replaced access redirects
 * them all.
 */
#include "addon/CYMHostAccess.h"

#include "addon/CYMApp.h"
#include "addon/CYMDoc.h"
#include "addon/CYMModule.h"
#include "MIL/para/MDL/kvuPARAInterface.h"
#include "featuremodel/CMfgFeatureManager.h"

namespace {
IKIVUApp* g_ymHostApp = nullptr;
CYMActivePartAccess g_ymActivePart = nullptr;
}  // namespace

// Nothing is written until a module is found, so on false the record keeps what the caller had in
// it.
bool CYMFillActivePartOfApplication(CYMActivePart& part) {
    CYMDoc* document = GetActivePart();
    CYMModule* module = document ? document->GetModule() : nullptr;
    if (!module) return false;
    part.options = module->GetOptions();
    part.genericMilling = module->GetGenericMillingFlag();
    part.container = module->GetManager() ? module->GetManager()->GetContainer() : nullptr;
    part.chainAxes = module->GetChainAxes();
    // The session stays null when the kernel object does not implement the interface, and the call
    // still succeeds. Callers must test it.
    part.session = dynamic_cast<IKIVUPARAInterface*>(document->GetKernel());
    part.partItem = document->GetTreeItem();
    part.document = document;
    return true;
}

void CYMSetHostApp(IKIVUApp* host) { g_ymHostApp = host; }

IKIVUApp* CYMGetHostApp() { return g_ymHostApp ? g_ymHostApp : GetHostApp(); }

void CYMSetActivePartAccess(CYMActivePartAccess access) { g_ymActivePart = access; }

bool CYMGetActivePart(CYMActivePart& part) {
    return g_ymActivePart ? g_ymActivePart(part) : CYMFillActivePartOfApplication(part);
}

CMfgRecognitionOptions* CYMGetActiveOptions() {
    // A new record starts with null members, and a failed fill is turned into null for the caller.
    CYMActivePart part;
    return CYMGetActivePart(part) ? part.options : nullptr;
}

int* CYMGetActiveGenericMillingFlag() {
    CYMActivePart part;
    return CYMGetActivePart(part) ? part.genericMilling : nullptr;
}
