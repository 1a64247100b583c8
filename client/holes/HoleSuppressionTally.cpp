/*
 * Keeps one sum of seconds in a function-local static, so the reader and the adder share it.
 */
#include "holes/HoleSuppressionTally.h"

namespace {

double& HoleSuppressionTotalSeconds() {
    static double total = 0.0;
    return total;
}

}  // namespace

double HoleSuppressionSecondsSoFar() { return HoleSuppressionTotalSeconds(); }

void AddHoleSuppressionSeconds(double seconds) { HoleSuppressionTotalSeconds() += seconds; }
