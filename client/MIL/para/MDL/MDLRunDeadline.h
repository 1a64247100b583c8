// The deadline of a recognition run (see pk/api/pk_deadline.h), for the recognition layers: a run is
// bracketed by an MDLRunDeadline; a step that only refines what the run found asks
// MDLSkipPastDeadline before it starts and is skipped (and noted) once the deadline is past.
#pragma once

#include <string>
#include <vector>

#include "pk/api/pk_deadline.h"

using MDLRunDeadline = kivu::pk::RunDeadlineScope;
using MDLStoppedStep = kivu::pk::StoppedStep;
// A budget of its own for the face-deletion healing runs of a scope (each stops after it).
using MDLHealingBudget = kivu::pk::ScopedHealingBudget;

// How many kernel budgets fired so far in the process (see pk/api/pk_deadline.h).
inline long MDLKernelBudgetsFired() { return kivu::pk::KernelBudgetsFired(); }

// True (and the step noted as skipped) when the deadline of the run under way is past.
inline bool MDLSkipPastDeadline(const char* step) { return kivu::pk::SkipPastDeadline(step); }

// The steps the last run skipped or cut short, each with its reason.
inline std::vector<MDLStoppedStep> MDLLastRunStoppedSteps() { return kivu::pk::LastRunStoppedSteps(); }

// One line for a person: "hole suppression, perimeter features skipped (the run's deadline of 180 s
// passed)"; empty when the last run skipped nothing.
inline std::string MDLLastRunStoppedText() {
    const std::vector<MDLStoppedStep> stopped = MDLLastRunStoppedSteps();
    std::string steps;
    for (const MDLStoppedStep& s : stopped) steps += (steps.empty() ? "" : ", ") + s.step;
    return steps.empty() ? std::string() : "incomplete: " + steps + " (" + stopped.front().reason + ")";
}
