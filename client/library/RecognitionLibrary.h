// The start of the recognition library. The processes find the family mappers that stand above
// them through their registry, the pocket pipeline its recognizer stages through its own, the
// milling feature getters the parameterizer through their hooks and the feature grouper the
// recognizers through its mapper factory; StartRecognitionLibrary makes all of them known. The
// add-on (KivuClientInit) and the recognition command call it before their first run, so that both
// run the same recognizers with the same parameter computations.
#pragma once

// Registers every family mapper (holes, structural features, machining volumes, core pockets,
// pockets, generic milling, patterns, sweeps), the pocket recognizer stages, the milling
// parameterizer's hooks and the grouping mapper. Calling it again registers the same again.
void StartRecognitionLibrary();
