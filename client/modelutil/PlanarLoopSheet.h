// A planar sheet body of one face bounded by the edges of a loop of a planar face.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"

// A planar sheet bounded by copies of the curves of the loop's edges, each turned to run the way
// its co-edge runs and bounded at the co-edges' start points, made by the modelling-operations
// object with the face's plane normal (reversed when flip is set). out is set to the sheet, or to
// the null body when none is made (also for a null loop and a face that is not planar). 1 when a
// sheet was made, else 0. The loop's own body is not changed; the caller owns the sheet. The curves'
// ends are joined within `tolerance`, 0 for the modelling-operations object's default (1e-6).
int MakeSheetFromFaceLoop(const QVFace& face, const QVLoop& loop, QVBody& out, int flip, double tolerance = 0.0);
