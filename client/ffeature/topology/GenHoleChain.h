// A chain of atomic holes of the generic feature model, in chain order, with its index, its kind
// (2 when both end holes are closed at their outer ends, 3 when neither is, 1 otherwise) and its
// axis direction. It does not own its holes.
#pragma once

#include "containers/AQVList.h"
#include "geometry/QVVector.h"

class FAtomicHoleFeature;

class GenHoleChain {
public:
    AQVList<FAtomicHoleFeature*> holes;
    int index = 0;
    int kind = 1;
    QVVector axis;
};
