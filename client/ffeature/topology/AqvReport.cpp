#include "ffeature/topology/AqvReport.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "MIL/para/MDL/QVCodeCategory.h"
#include "ffeature/control/AqvNotification.h"

namespace {

int CodeOf(const QVCodeCategory& category, const char* name) {
    const int n = category.GetCount();
    for (int i = 0; i < n; ++i) {
        const QVCodeEntry entry = category.GetEntry(i);
        if (entry.name && std::strcmp(entry.name, name) == 0) return make_category_error_code(category, i);
    }
    return -1;
}

}  // namespace

void aqv_format_report(char* buffer, int size, const char* text, const char* file, int line) {
    std::snprintf(buffer, static_cast<size_t>(size), "AQV : %s\n\t[ File <%s>  Line <%d> ]\n", text ? text : "",
                  file ? file : "", line);
}

int aqv_report(const char* text, const char* file, int line) {
    constexpr int kSize = 2000;
    std::unique_ptr<char[]> buffer(new char[kSize]);
    aqv_format_report(buffer.get(), kSize, text, file, line);
    return aqv_notify_application(aqv_common_code("AQV_CALLBACK_MESSAGE"), buffer.get());
}

int aqv_common_code(const char* name) { return CodeOf(COMMON_EVENT_CATEGORY, name); }

int aqv_event_code(const char* name) { return CodeOf(AQV_EVENT_CATEGORY, name); }
