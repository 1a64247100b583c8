// The progress layer between the library and the application's progress callback: the callback,
// the continue flag (0 once the application asked to stop), the simple mode and the current
// feature-model manager.
#pragma once

struct CMfgProgressRecord;
class CCorvaneManager;

typedef int (*AqvProgressCallback)(CMfgProgressRecord*);

// Stores the callback and sets the continue flag to 1.
void aqv_set_progress_callback(AqvProgressCallback callback);
void aqv_set_continue_flag(int value);
int aqv_get_continue_flag();
// 1 without a callback; otherwise calls it while the flag is 1, keeps its answer as the flag and
// returns the flag.
int aqv_invoke_progress_callback(CMfgProgressRecord* record);
// Asks the callback (event 1) while the flag is 1; 1 when the application asked to stop.
int aqv_check_user_abort();
void aqv_set_current_manager(CCorvaneManager* manager);
CCorvaneManager* aqv_get_current_manager();
void aqv_begin_simple_progress();
void aqv_end_simple_progress();
