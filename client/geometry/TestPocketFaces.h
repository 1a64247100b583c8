// Face-set test of pocket candidates.
//
// Pocket recognizers drop a candidate when the answer is non-zero (together with tests of their
// own). The answer is fixed at 0 (keep) for every face list: the test never drops a pocket, reads
// nothing from the list and has no side effects.
#pragma once

#include "containers/AQVList.h"

int TestPocketFaces(AQVList<int>* faces);
