#include "featuremodel/AqvProgress.h"

#include "ffeature/control/AqvNotification.h"

namespace {

struct ProgressState {
    AqvProgressCallback callback = nullptr;
    int continueFlag = 1;
    int simpleMode = 0;
    CCorvaneManager* manager = nullptr;
};

ProgressState g_progress;

}  // namespace

void aqv_set_progress_callback(AqvProgressCallback callback) {
    g_progress.callback = callback;
    g_progress.continueFlag = 1;
}

void aqv_set_continue_flag(int value) { g_progress.continueFlag = value; }
int aqv_get_continue_flag() { return g_progress.continueFlag; }

int aqv_invoke_progress_callback(CMfgProgressRecord* record) {
    if (!g_progress.callback) return 1;
    if (g_progress.continueFlag == 1) {
        if (g_progress.simpleMode) {
            CMfgProgressRecord simple(1, nullptr);
            g_progress.continueFlag = g_progress.callback(&simple);
        } else {
            g_progress.continueFlag = g_progress.callback(record);
        }
    }
    return g_progress.continueFlag;
}

int aqv_check_user_abort() {
    if (g_progress.callback && g_progress.continueFlag == 1) {
        CMfgProgressRecord ask(1, nullptr);
        g_progress.continueFlag = g_progress.callback(&ask);
    }
    return g_progress.continueFlag == 0 ? 1 : 0;
}

void aqv_set_current_manager(CCorvaneManager* manager) { g_progress.manager = manager; }
CCorvaneManager* aqv_get_current_manager() { return g_progress.manager; }
void aqv_begin_simple_progress() { g_progress.simpleMode = 1; }
void aqv_end_simple_progress() { g_progress.simpleMode = 0; }
