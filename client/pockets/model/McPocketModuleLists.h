// Module-wide lists of the pocket road: the marks of the pockets not to be profiled, the faces the blind pocket recognizer publishes at the end
// of a run (the profiler's exclusion tests read them), and the one-face work bodies the profiler
// makes of the extension faces, which the pocket mapper deletes when it ends.
#pragma once

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"

// The published faces; empty until a recognizer fills it.
AQVList<int>& McPocketPublishedFaces();
// The work bodies' tags.
QVTagList& McPocketWorkBodies();
// Deletes every live body of the work-body list and empties it.
void DeletePocketWorkBodies();
// Pocket number -> mark; a pocket marked 1 heads no profiled cluster.
AQVOrderedMap<int, int>& PocketSkipMarks();
