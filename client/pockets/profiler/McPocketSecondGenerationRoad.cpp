#include "pockets/profiler/McPocketSecondGenerationRoad.h"

#include "pockets/pipeline/McPocketSecondGeneration.h"
#include "pockets/profiler/McPocketSequencer2.h"

void RegisterMcPocketSecondGenerationRoad() {
    McPocketSecondGenerationStages stages;
    stages.sequence = [](AQVList<McPocketSheetFeature*>& sheets) {
        McPocketSequencer2 sequencer;
        sequencer.Sequence(sheets);
    };
    RegisterMcPocketSecondGeneration(std::move(stages));
}
