// The switches of the imprint's direct roads and the counts of what they have made.
#include "pk/ops/ImprintPaths.h"
#include "pk/ops/ImprintSections.h"
#include "pk/ops/ImprintOutlineSteps.h"

namespace kivu::pk::ops {

namespace imprinting {

// Nothing here resets these totals, so a caller measuring one operation takes the difference
// between readings before and after it.
long made_directly = 0;
long loops_made_directly = 0;

}  // namespace imprinting

using imprinting::g_local_splits;
using imprinting::g_meetings_side_by_side;
using imprinting::g_section_runs;
using imprinting::loops_made_directly;
using imprinting::made_directly;

// The reference is to a function-local static: assigning through it changes the switch
// process-wide until it is assigned again, so a temporary change must be put back.
bool& ImprintDirectPaths() {
  static bool on = true;
  return on;
}

bool& ImprintLocalSplits() {
  static bool on = true;
  return on;
}

long ImprintsMadeDirectly() { return made_directly; }

long ImprintsSplitLocally() { return g_local_splits.load(); }

bool& ImprintProjectedLoopsDirectly() {
  static bool on = true;
  return on;
}

long ProjectedLoopsMadeDirectly() { return loops_made_directly; }

// In seconds, so the default is 0.2 ms.
double& ThreadedMeetingSeconds() {
  static double seconds = 2e-4;
  return seconds;
}

// One load gives a snapshot, not a running view.
long MeetingsIntersectedSideBySide() { return g_meetings_side_by_side.load(); }

long ImprintSectionRuns() { return g_section_runs.load(); }

}  // namespace kivu::pk::ops
