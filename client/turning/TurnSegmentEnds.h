#pragma once

// The end points of a turn profile segment as positions, for the mapper's steps that walk segments.

#include "MIL/para/MDL/QVProfileSegment.h"
#include "geometry/QVPosition.h"

namespace turnseg {

inline QVPosition StartOf(const QVProfileSegment* segment) {
    double p[3];
    segment->GetStartPos(p);
    return QVPosition(p);
}

inline QVPosition EndOf(const QVProfileSegment* segment) {
    double p[3];
    segment->GetEndPos(p);
    return QVPosition(p);
}

}  // namespace turnseg
