// The extreme points of a coedge along several directions from one sampling of the coedge.
#pragma once

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILResult.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"

// The coedge's start and 21 positions evenly spaced over its parameter range, read once; along each
// of the n directions the highest and lowest of them, a later one taking the place of an earlier
// one only when it lies farther by more than the linear tolerance. The status of the sampling; on a
// failure the outputs are left as they were.
MILResult<int> GetCoEdgeExtremePoints(const MILCoEdge& coedge, int n, const QVUnitVector* directions,
                                      QVPosition* high, QVPosition* low);
