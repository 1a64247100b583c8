#pragma once

// The end points of a turn profile segment as positions, and the profile edges of a recognized turned
// feature, for the mapper's steps that walk them.

#include "MIL/para/MDL/QVProfileSegment.h"
#include "geometry/QVPosition.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/TqvTurnedProfile.h"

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

// The feature's i-th profile edge, or null when there is none.
inline AaqvEdge* ProfileEdgeOf(const TqvFeature* feature, int i) {
    if (!feature || i < 0 || i >= feature->GetEdgeCount()) return nullptr;
    TqvEdge handle;
    feature->GetEdge(handle, i);
    AaqvEdge* edge = nullptr;
    handle.GetEntity(edge);
    return edge;
}

}  // namespace turnseg
