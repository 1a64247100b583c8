/*
 * Keeps one hook and its user data for the process and routes wrapper messages through it. A
 * failure is formatted into a temporary buffer, then goes to the hook or, without one, to standard
 * error.
 */
#include "MIL/para/MDL/MDLMessage.h"

#include <cstdio>
#include <memory>

namespace {

struct MessageHookRecord {
    MILMessageHook hook;
    void* userData;
};

// Zero (no hook) before any wrapper runs: constant-initialised.
MessageHookRecord g_messageHook = {nullptr, nullptr};

}  // namespace

const char* const MIL_TEXT_NOT_AN_ENTITY = "Not an Entity";
const char* const MIL_TEXT_NULL_ENTITY = "Accessing Null Entity";

void SetMessageHook(MILMessageHook hook, void* userData) {
    g_messageHook.hook = hook;
    g_messageHook.userData = userData;
}

void* GetMessageHookData() { return g_messageHook.userData; }

MILMessageHook GetMessageHook() { return g_messageHook.hook; }

int CallMessageHook(int code, void* data) {
    if (!g_messageHook.hook) return 1;
    return g_messageHook.hook(code, data);
}

void ReportMILFailure(const char* message, const char* sourceFile, int line) {
    std::unique_ptr<char[]> buffer(new char[MIL_MESSAGE_BUFFER_SIZE]);
    // The size limit includes the terminating zero, so at most 1999 characters are delivered. Null
    // texts are replaced because %s needs a valid string.
    std::snprintf(buffer.get(), MIL_MESSAGE_BUFFER_SIZE, "MIL : %s\n\t[ File <%s>  Line <%d> ]\n",
                  message ? message : "", sourceFile ? sourceFile : "", line);
    if (g_messageHook.hook) {
        g_messageHook.hook(MIL_MESSAGE_FAILURE_TEXT, buffer.get());
    } else {
        // Flushed at once so that the text is out even if the process ends abruptly afterwards.
        std::fputs(buffer.get(), stderr);
        std::fflush(stderr);
    }
}
