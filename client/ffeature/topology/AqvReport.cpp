/*
 * Builds the report text in a temporary buffer, passes it to the application, and looks up event
 * codes by category and name.
 */
#include "ffeature/topology/AqvReport.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "MIL/para/MDL/QVCodeCategory.h"
#include "ffeature/control/AqvNotification.h"

void aqv_format_report(char* buffer, int size, const char* text, const char* file, int line) {
    // Text beyond the size is cut off, still with a terminating zero.
    std::snprintf(buffer, static_cast<size_t>(size), "AQV : %s\n\t[ File <%s>  Line <%d> ]\n", text ? text : "",
                  file ? file : "", line);
}

int aqv_report(const char* text, const char* file, int line) {
    constexpr int kSize = 2000;
    std::unique_ptr<char[]> buffer(new char[kSize]);
    aqv_format_report(buffer.get(), kSize, text, file, line);
    // The buffer lives only until this call returns.
    return aqv_notify_application(aqv_common_code("AQV_CALLBACK_MESSAGE"), buffer.get());
}

int aqv_common_code(const char* name) { return CodeOf(COMMON_EVENT_CATEGORY, name); }

int aqv_event_code(const char* name) { return CodeOf(AQV_EVENT_CATEGORY, name); }
