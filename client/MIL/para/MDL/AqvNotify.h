// The library's notification channel to the application: one process-wide hook record holding the
// application's notification function. Recognizers report events and failures through
// aqv_notify_application with a code of the event and error-code registry and a data pointer whose
// meaning belongs to the code.
#pragma once

// The application's notification function: the code, then the data pointer as the one variable
// argument.
typedef int (*AqvNotificationFunc)(int code, ...);
typedef void (*AqvMessageFunc)(int, char*);

// Stores both functions, replacing what was there (null clears).
void aqv_register_notifications(AqvNotificationFunc notify, AqvMessageFunc message);
// Sends one notification: the registered function's answer, or 1 when none is registered.
int aqv_notify_application(int code, void* data);
