// The pocket pipeline's entries: module set-up and tear-down, the two pipeline runs (a whole body,
// or faces of a body) and the release of the clusters a run made. A run marks the chamfers and
// fillets of the body, runs the registered pocket recognizers in the order virtual blind, through,
// blind, corner-through, all appending to one feature list, chains the features into clusters in
// the caller's list (each cluster sequenced along its axis) and profiles the clusters, reporting
// its stages to the application as pocket events (null payloads, replies ignored).
//
// The recognizers and the profiler live in the modules above; each registers itself here. A
// stage with nothing registered is passed over, its events still sent. Every entry returns a
// status by value and never throws: code 0, the code of "MCPOCKET_ERROR_exception" after any
// exception, the code of "MCPOCKET_RECOGNITION_FAILED_insufficient_data" for a tag that names no
// body, or the chamfer and fillet stage's own failure code when that stage failed (the run then
// goes on without the blends that stage produced).
//
// Ownership: the clusters appended to the caller's list, and the pocket features inside them, are
// the caller's (aqv_mcpocket_delete_clusters releases them). Pocket features that end in no
// cluster and chamfer or fillet features that no face mark holds are deleted by the run.
// Global mode switch 3 is the run's body sense during a run and 1 after it, exception or not.
// One run at a time, on the caller's thread.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include "containers/AQVList.h"
#include "featuremodel/QVOutcome.h"
#include "pockets/model/McPocketEvents.h"
#include "pockets/model/McPocketRecognitionSettings.h"
#include "pockets/pipeline/McPocketRecognizer.h"

class CflFeature;
class QVMcPocketCluster;
class QVMcPocketFeature;

// 1 (the default): a run with blend handling on removes the chamfer and fillet face marks of the
// body at its end. A caller that reads the marks after the run sets it to 0 just before the run;
// every run sets it back to 1 when it ends, so the choice holds for that one run.
extern int g_removeCflFaceMarks;

// The recognizer stages of a run.
enum class McPocketRecognizerSlot { Through, Blind, CornerThrough };

// Builds a recognizer of a stage from the run's option record. The blind stage of a body run is
// handed the run's chamfer and fillet features (marked, held by the face marks); otherwise null.
using McPocketRecognizerFactory =
    std::function<std::unique_ptr<McPocketRecognizer>(const McPocketRecognitionSettings&, AQVList<CflFeature*>*)>;
// The virtual blind stage (body runs only): the run's chamfer and fillet features and the features.
using McPocketVirtualBlindRun = std::function<int(const McPocketRecognitionSettings&, AQVList<CflFeature*>&,
                                                  AQVList<QVMcPocketFeature*>&)>;
// The profiler: the body tag and the caller's clusters.
using McPocketProfilerRun =
    std::function<int(const McPocketRecognitionSettings&, int, AQVList<QVMcPocketCluster*>&)>;

// Each replaces what the stage had; an empty function unregisters it.
void RegisterMcPocketRecognizer(McPocketRecognizerSlot slot, McPocketRecognizerFactory factory);
void RegisterMcPocketVirtualBlindRecognizer(McPocketVirtualBlindRun run);
void RegisterMcPocketProfiler(McPocketProfilerRun run);

// Set-up: makes the definitions of the chamfer/fillet face, edge, support-face and feature-face
// marks (each only when missing). Set-ups and tear-downs pair up: each user calls set-up once and
// tear-down once.
QVOutcome aqv_mcpocket_initialize();
// Tear-down: removes the chamfer and fillet face marks of the body (tag 0: none; they delete their
// features). The last user's tear-down also deletes the six mark definitions and the sense-flipped
// chamfer and fillet clones; a tear-down while other users remain leaves both in place.
QVOutcome aqv_mcpocket_terminate(int body);
// The caller's list is emptied first (the clusters it held are not deleted); null settings mean
// the defaults; the run works on its own copy.
QVOutcome aqv_mcpocket_recognize_body(int body, AQVList<QVMcPocketCluster*>& clusters,
                                      const McPocketRecognitionSettings* settings);
// The same on the given faces of the body: blends are recognized and marked on the faces whose box
// overlaps a given face's box, the recognizers see the given faces only, no virtual blind stage, and
// the chainer never only sorts.
QVOutcome aqv_mcpocket_recognize_faces(int body, AQVList<int>& faces, AQVList<QVMcPocketCluster*>& clusters,
                                       const McPocketRecognitionSettings* settings);
// Deletes every cluster of the list with its pocket features (null entries skipped), then empties
// the list.
QVOutcome aqv_mcpocket_delete_clusters(AQVList<QVMcPocketCluster*>& clusters);

// The given faces without repeats, then every other listed body face whose box overlaps the box
// of a given face, in body order.
void ExtendFacesByBoxOverlap(const AQVList<int>& bodyFaces, const AQVList<int>& given, AQVList<int>& out);

// Puts the module's process-wide state back as at library start: no registrations, the
// mark-removal switch 1, no set-up users, no definitions, no clones, global mode switch 3 at 1.
void ResetMcPocketPipelineState();

// --- Further drivers: the blind run alone, the body run without profiler, one object's deletion ---
// The blind recognizer alone on the body (pointer to its tag): no chamfer and fillet stage, no
// events, no profiler, switch 3 untouched. Settings that ask for blend handling or through pockets
// end it at once with code 0 and no run; null settings are the defaults with both switched off.
// The features are chained into the caller's list, which is emptied first.
QVOutcome aqv_mcpocket_recognize_blind_pockets(int* body, AQVList<QVMcPocketCluster*>& clusters,
                                               const McPocketRecognitionSettings* settings);
// The body run without the virtual blind, corner-through and profiler stages and without events:
// blends (when asked), through and blind recognizers (the blind one not handed the blends), the
// blend marks removed before chaining (when the removal switch allows), then the chainer.
QVOutcome aqv_mcpocket_chain_body(int body, AQVList<QVMcPocketCluster*>& clusters,
                                  const McPocketRecognitionSettings* settings);
// 1 when the tag names a live body.
int McPocketNamesBody(int tag);

// Deletes the pointed-to object through its virtual destructor and nulls the pointer (nothing for
// a null one): code 0. A destructor that throws gives the exception code; the object's memory is
// freed all the same, so the pointer is nulled then too and never left dangling. A null address
// gives the exception code.
template <class T>
QVOutcome aqv_mcpocket_delete_object(T** object) {
    static_assert(std::has_virtual_destructor_v<T>, "a pocket object is deleted through its virtual destructor");
    QVOutcome status(McPocketErrorCode(MCPOCKET_ERROR_exception));
    if (!object)
        return status;
    T* doomed = *object;
    *object = nullptr;
    try {
        delete doomed;
        status = QVOutcome();
    } catch (...) {
    }
    return status;
}
