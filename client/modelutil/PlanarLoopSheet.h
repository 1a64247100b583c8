// A planar sheet body of one face bounded by a closed chain of existing co-edges.
#pragma once

#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVUnitVector.h"

// The chain is given in loop order, each co-edge ending where the next starts (a single closed
// edge without vertices is a chain too). The sheet's face lies on the plane through the chain
// with the given normal and is bounded by copies of the edges' curves, running anticlockwise about
// the normal whichever way the chain ran. The caller owns the body; the null body when the chain
// is empty, uses an edge twice, has an edge without a curve, does not close, or the kernel cannot
// make a sound sheet of it. The co-edges' own body is not changed.
QVBody MakePlanarSheetFromCoEdges(const std::vector<int>& coedges, const QVUnitVector& normal);

// A planar sheet bounded by the edges of the face's loop, with the face's normal (reversed when
// flip is set) as the sheet's normal. out is set to the sheet, or stays null when none is made
// (also for a face that is not planar). 1 when a sheet was made, else 0.
int MakeSheetFromFaceLoop(const QVFace& face, const QVLoop& loop, QVBody& out, int flip);
