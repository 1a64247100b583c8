/*
 * Fills a stages record with three callbacks and hands it to the pocket driver. Each callback
 * builds its own worker for a single call, so nothing is kept between stages except what the
 * caller passes in: the sheet list and the visibility record.
 */
#include "pockets/profiler/McPocketSecondGenerationRoad.h"

#include "pockets/pipeline/McPocketSecondGeneration.h"
#include "pockets/profiler/McPocketProfiler2.h"
#include "pockets/profiler/McPocketRecognizer2.h"
#include "pockets/profiler/McPocketSequencer2.h"

void RegisterMcPocketSecondGenerationRoad() {
    McPocketSecondGenerationStages stages;
    stages.recognize = [](const McPocketRecognitionSettings& settings, int body, AQVList<int>& faces,
                          AQVList<McPocketSheetFeature*>& sheets, QVVisibilityRecord*& record) {
        McPocketRecognizer2 recognizer(settings);
        // Recognize takes the body by pointer, so it gets the address of a local copy and a write
        // through it stays inside this call.
        int tag = body;
        return recognizer.Recognize(&tag, faces, sheets, record);
    };
    stages.sequence = [](AQVList<McPocketSheetFeature*>& sheets) {
        McPocketSequencer2 sequencer;
        sequencer.Sequence(sheets);
    };
    stages.profile = [](const McPocketRecognitionSettings& settings, AQVList<McPocketSheetFeature*>& sheets,
                        QVVisibilityRecord*& record, AQVList<QVMcPocketCluster*>& clusters) {
        McPocketProfiler2 profiler(settings);
        profiler.Profile(sheets, &record, clusters);
    };
    RegisterMcPocketSecondGeneration(std::move(stages));
}
