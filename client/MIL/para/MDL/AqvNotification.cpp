#include "MIL/para/MDL/AqvNotification.h"

namespace {

struct aqv_notification_hooks {
    AqvNotificationFunc notify;
    AqvMessageFunc message;
    CQVCallBackFunc* callbackObject;
    int enabled;
    int stopDepth;  // outstanding stop requests
};

aqv_notification_hooks g_hooks = {nullptr, nullptr, nullptr, 1, 0};

}  // namespace

const char* QVCallBackRecord::GetCategoryName() const {
    const QVCodeCategory* category = GetCategoryOfCode(code);
    return category ? category->GetName() : nullptr;
}

void QVCallBackRecord::Print(std::ostream& out) const {
    if (IsOk())
        out << "CallBack: ok\n";
    else
        out << "CallBack: error number " << code << "\n";
}

void aqv_register_notifications(AqvNotificationFunc notify, AqvMessageFunc message) {
    g_hooks.notify = notify;
    g_hooks.message = message;
}

void aqv_register_callback_object(CQVCallBackFunc* object) { g_hooks.callbackObject = object; }

int aqv_notify_application(int code, void* data) {
    int result = 1;
    if (g_hooks.callbackObject) {
        QVCallBackInfo info(data);
        QVCallBackRecord record(code, &info);
        result = g_hooks.callbackObject->OnNotify(&record);
        record.SetInfo(nullptr);
    }
    if (g_hooks.enabled && g_hooks.notify && result == 1) result = g_hooks.notify(code, data);
    return result;
}

void aqv_stop_notify_application() {
    ++g_hooks.stopDepth;
    g_hooks.enabled = 0;
}

void aqv_restart_notify_application() {
    if (g_hooks.stopDepth > 0) --g_hooks.stopDepth;
    if (g_hooks.stopDepth == 0) g_hooks.enabled = 1;
}
