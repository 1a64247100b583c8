// Curve evaluation and edge geometry operations of the recognizer-level handles: the kernel's own
// (CurveEdgeQueries) and the comparison of two edges' geometry.
#pragma once

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/QVEdge.h"

// Same curve kind, overlapping boxes and the same geometry.
int EdgesHaveSameGeometry(const QVEdge& edge, const QVEdge& other);
