/*
 * Answers a local sweep request without recognizing anything: it hands the working body through,
 * brackets the empty step with a start and an end progress event, and leaves the caller's feature
 * list untouched.
 */
#include "process/CMfgSweepMapper.h"

#include "featuremodel/AqvProgress.h"
#include "ffeature/control/AqvNotification.h"
#include "modelutil/GeometryRecordCaches.h"
#include "profiles/QVFaceUtil.h"

namespace {

// Progress events around one sweep recognition.
constexpr int kSweepStarts = 31;
constexpr int kSweepEnds = 32;

}  // namespace

CMfgSweepMapper::~CMfgSweepMapper() {
    aqv_clear_face_property_cache();
    aqv_clear_entity_list_cache();
    aqv_clear_entity_map_cache();
    aqv_clear_record_cache();
    aqv_clear_array_cache();
}

int CMfgSweepMapper::Map(int*, CMfgPtrList&, int*, CMfgMappingContext*) { return 0; }

int CMfgSweepMapper::MapLocal(AQVList<int>&, int* workBody, CMfgPtrList&, int* outBody, CMfgMappingContext* context) {
    const int body = workBody ? *workBody : 0;
    // Set ahead of every exit, so the caller also gets it when the body is null or the context is
    // missing.
    if (outBody) *outBody = body;
    if (body == 0) return 1;
    if (!context) return 0;
    CMfgProgressRecord starts(kSweepStarts, nullptr);
    if (aqv_invoke_progress_callback(&starts) == 0) return 1;
    // No sweep recognizer: nothing is found.
    CMfgProgressRecord ends(kSweepEnds, nullptr);
    aqv_invoke_progress_callback(&ends);
    return 0;
}
