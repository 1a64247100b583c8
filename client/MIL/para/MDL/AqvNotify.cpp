/*
 * Keeps the application's two callbacks in one record shared by the process and forwards each code
 * and data pointer to the first of them.
 */
#include "MIL/para/MDL/AqvNotify.h"

namespace {

struct AqvNotificationHooks {
    AqvNotificationFunc notify = nullptr;
    AqvMessageFunc message = nullptr;
};

AqvNotificationHooks g_hooks;

}  // namespace

void aqv_register_notifications(AqvNotificationFunc notify, AqvMessageFunc message) {
    g_hooks.notify = notify;
    g_hooks.message = message;
}

int aqv_notify_application(int code, void* data) {
    if (!g_hooks.notify) return 1;
    return g_hooks.notify(code, data);
}
