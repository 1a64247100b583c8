// The two rims of a hole face of the generic-hole model: the co-edges that run round the face's
// axis at its two ends.
#pragma once

#include "containers/AQVList.h"

// Fills the two lists (emptied first) with the co-edges of the face's loops that keep one height
// along the face's hole axis, those at the lowest height in rim 1 and those at the highest in rim 2,
// each in loop order. 0, with both lists empty, when the face has no hole axis or no two distinct
// rim heights.
int SplitHoleFaceRims(int face, AQVList<int>& rim1, AQVList<int>& rim2);
