// Guards over the steps of a recognition run: a global mode switch set for the run and given back
// on every way out of it, and the user's stop request latched once it was seen.
#pragma once

#include "featuremodel/AqvProgress.h"
#include "geometry/QVTolerance.h"

// Sets global mode switch `kind` to `value` while it lives; then the switch gets back the value it
// had, when it had one.
class CMfgGlobalModeScope {
public:
    CMfgGlobalModeScope(int kind, int value) : kind(kind), had(GetQVGlobalMode(kind, &previous)) {
        SetQVGlobalMode(kind, value);
    }
    ~CMfgGlobalModeScope() {
        if (had) SetQVGlobalMode(kind, previous);
    }
    CMfgGlobalModeScope(const CMfgGlobalModeScope&) = delete;
    CMfgGlobalModeScope& operator=(const CMfgGlobalModeScope&) = delete;

private:
    int kind;
    int previous = 0;
    int had;
};

// The user's stop request over the steps of one run. Once a check saw it, the run stays stopped
// and later checks answer 1 without asking the application again.
class CMfgAbortLatch {
public:
    // 1 when an earlier check saw the stop request or the application asks to stop now.
    int aborted() {
        if (!stopped) stopped = aqv_check_user_abort() ? 1 : 0;
        return stopped;
    }
    // 1 when an earlier check saw the stop request; the application is not asked.
    int seen() const { return stopped; }

private:
    int stopped = 0;
};
