// A run of connected profile segments as the chain grouping of the face-list profile grows it: the
// segments in chain order with the end points of the first and last segments, kept current as
// segments are added at either end or removed, and a flag for a chain that has closed on itself.
// The chain does not own its segments.
#pragma once

#include "MIL/para/MDL/QVProfileSegment.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"

class SegmentChain {
public:
    // Empty, the four points at the origin, not closed.
    SegmentChain() = default;
    SegmentChain(const SegmentChain& other);
    SegmentChain& operator=(const SegmentChain&) = delete;

    // Adds at the end (not when the chain holds the segment already; its points are still taken as
    // the last pair): the last pair becomes (start, end); the first segment also sets the first pair
    // to (end, start).
    void Append(QVProfileSegment* segment);
    // Inserts at the front: the first pair becomes (start, end); the first segment also sets the
    // last pair to (end, start).
    void Prepend(QVProfileSegment* segment);
    // Removes the segment; when it was the first or the last, that end's pair takes the points of
    // the new end segment (unchanged when the chain became empty). A segment at neither end changes
    // nothing else.
    void Remove(QVProfileSegment* segment);
    // With fewer than 3 segments not closed; with 3 or more closed when an end point of the first
    // pair equals an end point of the last pair (QV_RESABS); otherwise the flag stays.
    void UpdateClosed();

    AQVList<QVProfileSegment*> chainSegments;
    QVPosition firstStart;
    QVPosition firstEnd;
    QVPosition lastStart;
    QVPosition lastEnd;
    int closed = 0;
};
