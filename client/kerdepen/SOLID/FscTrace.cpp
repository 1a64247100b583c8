#include "kerdepen/SOLID/FscTrace.h"

#include "MIL/para/MDL/MDLMessage.h"
#include "ffeature/topology/AqvReport.h"

void fsc_trace(const char* text, const char* file, int line) { (void)aqv_report(text, file, line); }

namespace {

// The hook the innermost quiet stretch replaced; the library runs on one thread.
MILMessageHook g_outer = nullptr;

// Drops failure texts and hands every other message to the hook in force before.
int DropFailureTexts(int code, void* data) {
    if (code == MIL_MESSAGE_FAILURE_TEXT) return 0;
    return g_outer ? g_outer(code, data) : 1;
}

}  // namespace

FscQuietRefusals::FscQuietRefusals() : m_hook(GetMessageHook()), m_data(GetMessageHookData()) {
    if (m_hook == &DropFailureTexts) return;  // already quiet: the outer stretch restores
    g_outer = m_hook;
    SetMessageHook(&DropFailureTexts, m_data);
}

FscQuietRefusals::~FscQuietRefusals() {
    if (m_hook == &DropFailureTexts) return;
    SetMessageHook(m_hook, m_data);
    g_outer = nullptr;
}
