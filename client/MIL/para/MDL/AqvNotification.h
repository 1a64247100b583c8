// The library's notification channel to the application. One process-wide hook record holds the
// application's notification function, a message function (kept, never called), a callback object
// and the switch that gates the notification function. Recognizers report events and failures
// through aqv_notify_application and, for the codes that ask, go on only when the answer is not 0.
#pragma once

#include <ostream>

#include "MIL/para/MDL/QVCodeCategory.h"

// The application's notification function: the code, then the data pointer as the single
// variable argument.
typedef int (*AqvNotificationFunc)(int code, ...);
typedef void (*AqvMessageFunc)(int, char*);

class QVCallBackInfo {
public:
    explicit QVCallBackInfo(void* data) : data(data) {}
    virtual ~QVCallBackInfo() { data = nullptr; }
    void* GetData() const { return data; }

    void* data;  // not owned
};

struct QVCallBackRecord {
    QVCallBackRecord(int code, QVCallBackInfo* info) : code(code), info(info) {}
    ~QVCallBackRecord() { info = nullptr; }
    void SetInfo(QVCallBackInfo* newInfo) { info = newInfo; }
    int IsOk() const { return code == 0 ? 1 : 0; }
    // The registry entry of the code: {"SUCCESS", null} for 0, {null, null} when unregistered.
    QVCodeEntry GetEntry() const { return LookupCode(code); }
    // The name of the code's category table; null for 0 and unregistered codes.
    const char* GetCategoryName() const;
    void Print(std::ostream& out) const;

    int code;
    QVCallBackInfo* info;  // not owned
};

// Implemented by the application; the library only calls OnNotify.
class CQVCallBackFunc {
public:
    virtual ~CQVCallBackFunc() = default;
    virtual int OnNotify(QVCallBackRecord* record) = 0;
};

// A progress percentage from 0 to 100.
class CMfgCallBackInfo {
public:
    CMfgCallBackInfo() = default;
    virtual ~CMfgCallBackInfo() = default;
    void SetProgress(double value) { progress = value; }
    double GetProgress() const { return progress; }

    double progress = 0.0;
};

// One application-level progress event with an optional owned percentage.
struct CMfgProgressRecord {
    CMfgProgressRecord(int event, CMfgCallBackInfo* info) : event(event), info(info) {}
    void SetCode(int value) { event = value; }
    // Takes ownership; an earlier info is not freed.
    void SetInfo(CMfgCallBackInfo* value) { info = value; }
    void DeleteInfo() {
        delete info;
        info = nullptr;
    }
    int GetEvent() const { return event; }
    CMfgCallBackInfo* GetInfo() const { return info; }

    int event;
    CMfgCallBackInfo* info;  // owned
};

// Stores both functions, replacing what was there (null clears).
void aqv_register_notifications(AqvNotificationFunc notify, AqvMessageFunc message);
// Stores the application's callback object (null clears); not owned.
void aqv_register_callback_object(CQVCallBackFunc* object);
// Sends one notification: the callback object hears it first; the notification function is
// called only while notifications are enabled and the callback object (if any) answered 1.
int aqv_notify_application(int code, void* data);
// Stop and restart nest: notifications are enabled again only when every stop has been matched
// by a restart, so an inner stop/restart pair does not undo an outer stop. A restart without a
// pending stop changes nothing.
void aqv_stop_notify_application();
void aqv_restart_notify_application();
