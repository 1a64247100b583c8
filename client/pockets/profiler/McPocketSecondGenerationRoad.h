// The second-generation pocket road's stages as this module provides them to the pocket driver.
#pragma once

// Registers the recognizer, the sequencer and the profiler of the second-generation road with the
// pocket driver, which runs them when the pocket settings carry a machining direction.
void RegisterMcPocketSecondGenerationRoad();
