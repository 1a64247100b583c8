// The status-returning entries of the pattern searches. Each makes the search's algorithm over the
// caller's data, runs it, lets it clean up and returns code 0, the entry's failure code of the
// "Pattern" failure category when the search finds nothing, or the exception code (after one
// AQV_EXCEPTION notification) when anything throws; nothing escapes. The caller owns the results.
#pragma once

#include "featuremodel/QVOutcome.h"
#include "patterns/QVPattern.h"

QVOutcome aqv_pattern_recognize_linear(QVLinearPatternData* data, QVLinearPattern** result);
QVOutcome aqv_pattern_recognize_rectangular(QVRectPatternData* data, QVRectPattern** result);
QVOutcome aqv_pattern_recognize_circular(QVCircPatternData* data, QVCircPattern** result);
// Success without a search when either side is empty; a search that pairs nothing reports
// "LINEAR_PATTERN_RECOGNITION_FAILED", the failure table having no entry of its own for it.
QVOutcome aqv_pattern_recognize_mirror(QVMirrorPatternData* data, QVMirrorPattern** result);
QVOutcome aqv_pattern_recognize_polar(QVPolarPatternData* data, QVPolarPattern** result);

QVOutcome aqv_pattern_recognize_linear_optimal(QVLinearPatternDataOptimal* data, AQVList<QVLinearPattern*>& result);
QVOutcome aqv_pattern_recognize_rectangular_optimal(QVRectPatternDataOptimal* data, AQVList<QVRectPattern*>& result);
QVOutcome aqv_pattern_recognize_circular_optimal(QVCircPatternDataOptimal* data, AQVList<QVCircPattern*>& result);

// The code of the "Pattern" failure entry at index.
int PatternFailureCode(int index);
