// The second-generation pocket road's stages as this module provides them to the pocket driver.
#pragma once

// Registers the stages built so far with the second-generation driver: the sheet sequencer. The
// sheet recognizer and the sheet profiler are not provided yet, so a run still finds nothing.
void RegisterMcPocketSecondGenerationRoad();
