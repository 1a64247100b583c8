/*
 * Holds two process-wide slots, one for the turn callback and one for the groove template source,
 * and sends requests through them. An empty callback slot answers 1, which lets the running step
 * go on. The mapper's own callback splits its requests between the progress hook and the template
 * library.
 */
#include "turning/callback/AqvTurnCallback.h"

#include "containers/AQVLinList.h"
#include "featuremodel/AqvProgress.h"
#include "MIL/para/MDL/AqvNotification.h"

namespace {

AqvTurnCallback g_turnCallback = nullptr;
GrooveTemplateSource g_grooveTemplates = nullptr;

}  // namespace

AqvTurnCallback aqv_set_turn_callback(AqvTurnCallback callback) {
    const AqvTurnCallback previous = g_turnCallback;
    g_turnCallback = callback;
    return previous;
}

void aqv_restore_turn_callback(AqvTurnCallback saved) { g_turnCallback = saved; }

int aqv_call_turn_callback(int request, void* argument) {
    return g_turnCallback ? g_turnCallback(request, argument) : 1;
}

void SetGrooveTemplateSource(GrooveTemplateSource source) { g_grooveTemplates = source; }

int aqv_groove_template_library(int request, AQV_Lin_List* templates) {
    if (g_grooveTemplates) return g_grooveTemplates(request, templates);
    if (request == 4 && templates) {
        // The list holds untyped pointers, so the cast is needed for the virtual destructor to
        // run; clearing afterwards leaves no dangling entries.
        for (int i = 0; i < templates->num_entry(); ++i) delete static_cast<AaqvSignature*>((*templates)[i]);
        templates->clear();
    }
    return 1;
}

int aqv_get_groove_templates(int request, AQV_Lin_List* templates) {
    return aqv_groove_template_library(request, templates);
}

int TurnFeatureMapperCallback(int request, void* argument) {
    // For these requests the argument is ignored.
    if (request >= 12 && request <= 15) {
        // The progress events carry no percentage here.
        CMfgProgressRecord record(request + 15, nullptr);
        return aqv_invoke_progress_callback(&record);
    }
    return aqv_get_groove_templates(request, static_cast<AQV_Lin_List*>(argument));
}
