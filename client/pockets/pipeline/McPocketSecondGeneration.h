// The second-generation pocket runs: pocket sheet features recognized along the set-up direction
// of the settings (one sheet per pocket level, over the face projection along that direction),
// ordered and turned into clusters in the caller's list. The sheet recognizer, its sequencer and
// its profiler live in the modules above and register here; with nothing registered a run finds
// nothing.
//
// Both entries work on the caller's settings themselves, return a status by value and never throw:
// code 0, or the code of "MCPOCKET_ERROR_exception" after any exception (the clusters appended so
// far stay in the caller's list), or the code of "MCPOCKET_RECOGNITION_FAILED_insufficient_data"
// for a tag that names no body. A set-up direction that is no direction (the null vector, or a
// length that is not a number) ends the run at once with code 0 and an empty list. No sheet
// feature and no projection record outlives a run; global mode switch 3 is the settings' body
// sense during the run and 1 after it, exception or not.
#pragma once

#include <functional>

#include "containers/AQVList.h"
#include "featuremodel/QVOutcome.h"
#include "pockets/model/McPocketRecognitionSettings.h"

class McPocketSheetFeature;
class QVMcPocketCluster;
class QVVisibilityRecord;

// The stages of a second-generation run.
struct McPocketSecondGenerationStages {
    // Appends the sheets it recognizes among the faces (the list owns them) and hands out its
    // projection record (the run deletes it); 1 when there is a record with visible faces.
    std::function<int(const McPocketRecognitionSettings&, int body, AQVList<int>& faces,
                      AQVList<McPocketSheetFeature*>& sheets, QVVisibilityRecord*& record)>
        recognize;
    // Relates the sheets and reorders the list.
    std::function<void(AQVList<McPocketSheetFeature*>& sheets)> sequence;
    // Appends the clusters of the sheets to the caller's list.
    std::function<void(const McPocketRecognitionSettings&, AQVList<McPocketSheetFeature*>& sheets,
                       QVVisibilityRecord*& record, AQVList<QVMcPocketCluster*>& clusters)>
        profile;
};

// Replaces the registered stages; empty functions unregister them.
void RegisterMcPocketSecondGeneration(McPocketSecondGenerationStages stages);

// The run over every face of the body, in the body's order.
QVOutcome aqv_mcpocket2_recognize_body(int body, AQVList<QVMcPocketCluster*>& clusters,
                                       McPocketRecognitionSettings& settings);
// The run over the caller's faces (the list itself is handed to the recognizer).
QVOutcome aqv_mcpocket2_recognize_faces(int body, AQVList<int>& faces, AQVList<QVMcPocketCluster*>& clusters,
                                        McPocketRecognitionSettings& settings);

// Deletes every non-null sheet of the list in index order; the list keeps its entries, now null.
// Returns the number of sheets deleted.
int DeleteMcPocketSheetFeatures(AQVList<McPocketSheetFeature*>& sheets);
