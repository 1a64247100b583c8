// Running total of the time the hole suppression step has taken in this process (the modelling
// operations that delete the recognized holes' faces), so that a caller can tell its share of a run.
// The total only grows; take the difference of two readings.
#pragma once

double HoleSuppressionSecondsSoFar();

// Adds one run of the suppression step.
void AddHoleSuppressionSeconds(double seconds);
