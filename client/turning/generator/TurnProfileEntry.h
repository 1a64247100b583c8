// The turn interface's entry of the turn profile generator.
#pragma once

#include "featuremodel/QVOutcome.h"
#include "turning/geometry/TurnAxisGeometry.h"

// The half profile sheet and the turned envelope of the part about the axis, as two new bodies the
// caller owns (written only on success). Tqv codes: 1409 for a zero body tag ("Input body is found
// to be NULL"), 1407 for a sheet ("Input part is a surface body, not handled in TQV"), 1406 when the
// generator fails ("Unable to create turn sheet body"), 1400 for an exception inside.
QVOutcome aqv_turn_generate_profile(int body, const double axisDirection[3], const double axisPoint[3],
                                    const TqvTurnProfileSettings& settings, int* profileSheet, int* turnedBody);
