/*
 * Keeps a chain of segment pointers together with the cached end points of its first and last
 * segments. An edit at either end changes the list, refreshes that end's pair and then calls
 * UpdateClosed. That call compares the cached points and never looks at the segments, so the pairs
 * must be current before it runs.
 */
#include "millturn/profile/SegmentChain.h"

#include "millturn/profile/SegmentGeometry.h"

SegmentChain::SegmentChain(const SegmentChain& other)
    : chainSegments(other.chainSegments), firstStart(other.firstStart), firstEnd(other.firstEnd),
      lastStart(other.lastStart), lastEnd(other.lastEnd), closed(other.closed) {}

void SegmentChain::Append(QVProfileSegment* segment) {
    if (!segment) return;
    chainSegments.AddUnique(segment);
    lastStart = SegmentStart(segment);
    lastEnd = SegmentEnd(segment);
    if (chainSegments.GetCount() == 1) {
        firstStart = lastEnd;
        firstEnd = lastStart;
    }
    UpdateClosed();
}

void SegmentChain::Prepend(QVProfileSegment* segment) {
    if (!segment) return;
    chainSegments.InsertAt(segment, 0);
    firstStart = SegmentStart(segment);
    firstEnd = SegmentEnd(segment);
    if (chainSegments.GetCount() == 1) {
        lastStart = firstEnd;
        lastEnd = firstStart;
    }
    UpdateClosed();
}

void SegmentChain::Remove(QVProfileSegment* segment) {
    const int n = chainSegments.GetCount();
    if (n == 0) return;
    const int wasFirst = chainSegments[0] == segment;
    // A lone segment counts as the first, so the two flags are never both set and at most one pair
    // is reread.
    const int wasLast = !wasFirst && chainSegments[n - 1] == segment;
    chainSegments.Remove(segment);
    if (!wasFirst && !wasLast) return;
    const int m = chainSegments.GetCount();
    if (m > 0) {
        if (wasFirst) {
            firstStart = SegmentStart(chainSegments[0]);
            firstEnd = SegmentEnd(chainSegments[0]);
        } else {
            lastStart = SegmentStart(chainSegments[m - 1]);
            lastEnd = SegmentEnd(chainSegments[m - 1]);
        }
    }
    UpdateClosed();
}

void SegmentChain::UpdateClosed() {
    // One segment has the same two points in both pairs, and two joined segments share a point, so
    // the comparison below would call either of them closed.
    if (chainSegments.GetCount() < 3) {
        closed = 0;
        return;
    }
    if (firstStart == lastStart || firstStart == lastEnd || firstEnd == lastStart || firstEnd == lastEnd) closed = 1;
}
