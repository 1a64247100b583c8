/*
 * Puts loose profile segments into one connected run, adding short lines where ends nearly meet,
 * and tests whether two arc segments overlap. ChainProfileSegments takes segments from a pool and
 * adds them at either end of a chain, using SegmentTouchesChainEnds to find neighbours and
 * BridgeSegmentToChain when no touching one is left. The caller's list is changed only at the very
 * end, so an attempt that fails leaves it as it was.
 */
#include "turning/geometry/ProfileSegmentChain.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MDLCurve.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVTolerance.h"

namespace {

constexpr double kChainFine = 1e-8;
constexpr double kChainFullTurn = 6.28318530717958;

QVPosition SegmentStart(const QVProfileSegment* s) {
    double p[3];
    s->GetStartPos(p);
    return QVPosition(p);
}

QVPosition SegmentEnd(const QVProfileSegment* s) {
    double p[3];
    s->GetEndPos(p);
    return QVPosition(p);
}

int EndsTouch(const QVProfileSegment* segment, const QVProfileSegment* other, double tolerance, int gapMode,
              double gap) {
    const QVPosition a[2] = {SegmentStart(segment), SegmentEnd(segment)};
    const QVPosition b[2] = {other ? SegmentStart(other) : QVPosition(), other ? SegmentEnd(other) : QVPosition()};
    // Any end of one segment may meet any end of the other, so the direction in which a segment
    // was drawn does not matter. In gap mode the distance has to be strictly below the gap.
    for (const QVPosition& p : a)
        for (const QVPosition& q : b)
            if (gapMode ? p.distance(q) < gap : POSEQ(p, q, tolerance) != 0) return 1;
    return 0;
}

// The pair of ends to bridge: the first of (other start, segment start), (other start, segment
// end), (other end, segment start), (other end, segment end) closer than the linear tolerance.
void BridgePair(const QVProfileSegment* segment, const QVProfileSegment* other, QVPosition& chainEnd,
                QVPosition& segmentEnd) {
    const QVPosition o[2] = {SegmentStart(other), SegmentEnd(other)};
    const QVPosition s[2] = {SegmentStart(segment), SegmentEnd(segment)};
    for (const QVPosition& p : o)
        for (const QVPosition& q : s)
            if (p.distance(q) < QV_RESABS) {
                chainEnd = p;
                segmentEnd = q;
                return;
            }
}

int EndsNear(const QVProfileSegment* segment, const QVProfileSegment* other, double tolerance) {
    const QVPosition o[2] = {SegmentStart(other), SegmentEnd(other)};
    const QVPosition s[2] = {SegmentStart(segment), SegmentEnd(segment)};
    for (const QVPosition& p : o)
        for (const QVPosition& q : s)
            if (p.distance(q) <= tolerance) return 1;
    return 0;
}

// The centre and normal of a circle or an ellipse (for an ellipse the second axis crossed with the
// first); the origin and the zero vector for any other curve.
void ArcFrame(const QVProfileSegment* s, int kind, QVPosition& centre, QVVector& normal) {
    centre = QVPosition();
    normal = QVVector(0.0, 0.0, 0.0);
    const QVCurve curve(s->GetCurve());
    if (kind == 1) {
        double radius = 0.0;
        QVVector axis;
        if (curve.GetCircleParams(centre, axis, radius)) normal = axis;
    } else if (kind == 2) {
        double r1 = 0.0, r2 = 0.0;
        QVVector d1, d2;
        if (MDLCurve(curve.GetTag()).GetEllipseParams(centre, r1, d1, r2, d2).GetValue()) normal = d2 * d1;
    }
}

// The angle from a to v about the normal, in [0, 2 pi).
double AngleAbout(const QVVector& a, const QVVector& v, const QVVector& normal) {
    const double la = a.len(), lv = v.len();
    if (la == 0.0 || lv == 0.0) return 0.0;
    // Rounding can push the quotient slightly past 1 or -1, where acos has no result, hence the
    // clamp.
    const double c = std::clamp((a % v) / (la * lv), -1.0, 1.0);
    const double angle = std::acos(c);
    // acos alone gives at most half a turn; the cross product tells on which side v lies. About +Z
    // from (1, 0, 0), the vector (0, -1, 0) has the angle pi/2 and a cross product pointing to -Z,
    // so the result is 3 pi/2.
    return (a * v) % normal < -kChainFine ? kChainFullTurn - angle : angle;
}

}  // namespace

int SegmentTouchesChainEnds(const QVProfileSegment* segment, const QVProfileSegment* first,
                            const QVProfileSegment* last, int& atStart, int& atEnd, double tolerance, int gapMode,
                            const double* gap) {
    atStart = atEnd = 0;
    if (!segment || !first || (gapMode && !gap)) return 0;
    const double g = gap ? *gap : 0.0;
    // The start is tested first and ends the search, so a segment that touches both ends of the
    // chain is reported at the start only.
    if (EndsTouch(segment, first, tolerance, gapMode, g)) {
        atStart = 1;
        return 1;
    }
    if ((last || gapMode) && EndsTouch(segment, last, tolerance, gapMode, g)) {
        atEnd = 1;
        return 1;
    }
    return 0;
}

int BridgeSegmentToChain(const QVProfileSegment* segment, const QVProfileSegment* first,
                         const QVProfileSegment* last, double tolerance, int& atStart, int& atEnd, QVCurve& line,
                         QVPosition& chainEnd, QVPosition& segmentEnd) {
    atStart = atEnd = 0;
    if (!segment || !first || !last) return 0;
    // The flag is remembered here and set only once the line exists, so a failed line leaves both
    // flags at 0.
    int* flag = nullptr;
    const QVProfileSegment* other = nullptr;
    if (EndsNear(segment, first, tolerance)) {
        flag = &atStart;
        other = first;
    } else if (EndsNear(segment, last, tolerance)) {
        flag = &atEnd;
        other = last;
    } else {
        return 0;
    }
    chainEnd = QVPosition();
    segmentEnd = QVPosition();
    BridgePair(segment, other, chainEnd, segmentEnd);
    QVModelOps ops;
    // The line is a new kernel curve that passes to the caller, who has to delete it.
    line = ops.CreateLine(chainEnd, segmentEnd);
    if (line.GetTag() == 0) return 0;
    *flag = 1;
    return 1;
}

void ChainProfileSegments(AQVList<QVProfileSegment*>* segments, const QVVector& direction, double gap) {
    if (!segments || direction.len() == 0.0 || segments->GetCount() < 2) return;
    std::vector<QVProfileSegment*> pool;
    for (int i = 0; i < segments->GetCount(); ++i) {
        QVProfileSegment* s = (*segments)[i];
        // The same pointer twice would place one segment at two spots in the chain, so such a list
        // is left alone.
        if (std::find(pool.begin(), pool.end(), s) != pool.end()) return;
        pool.push_back(s);
    }
    std::size_t total = pool.size();
    std::deque<QVProfileSegment*> chain{pool.front()};
    pool.erase(pool.begin());
    std::vector<QVProfileSegment*> bridges;
    bool progress = true;
    // The loop ends when all segments are placed or when a cycle adds none, which is how separate
    // groups of segments stop it.
    while (chain.size() < total && progress) {
        progress = false;
        // Both ends are fixed for the whole cycle, so a segment added now is not compared with the
        // rest of the pool until the next one.
        QVProfileSegment* first = chain.front();
        QVProfileSegment* last = chain.back();
        const bool several = chain.size() > 1;
        bool start = false, end = false;
        // Exact touches, then touches across the gap: each end grows by one segment at most.
        for (int gapMode = 0; gapMode < 2 && !start && !end; ++gapMode) {
            for (std::size_t i = 0; i < pool.size() && !(start && end); ++i) {
                int atStart = 0, atEnd = 0;
                if (!SegmentTouchesChainEnds(pool[i], first, several ? last : nullptr, atStart, atEnd, kChainFine, gapMode,
                                             &gap))
                    continue;
                if (atStart && !start) {
                    // With a single segment in the chain there is no front or back yet: either of
                    // its ends counts as the start, and the new segment goes behind it.
                    if (several) chain.push_front(pool[i]);
                    else chain.push_back(pool[i]);
                    start = true;
                } else if (atEnd && several && !end) {
                    chain.push_back(pool[i]);
                    end = true;
                } else {
                    continue;
                }
                // The segment that moves into the freed place waits for the next cycle.
                pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        // Bridges over ends within the linear tolerance.
        for (std::size_t i = 0; i < pool.size() && !start && !end; ++i) {
            int atStart = 0, atEnd = 0;
            QVCurve line;
            QVPosition chainEnd, segmentEnd;
            if (!BridgeSegmentToChain(pool[i], first, last, QV_RESABS, atStart, atEnd, line, chainEnd, segmentEnd))
                continue;
            if (atEnd && !several) {
                DeleteCurveEntity(line);
                continue;
            }
            const int lineTag = line.GetTag();
            QVProfileSegment* bridge = new QVProfileSegment(lineTag, chainEnd.get_coords(), segmentEnd.get_coords(), 0);
            DeleteCurveEntity(line);  // the segment holds its own copy
            bridges.push_back(bridge);
            // The bridge will be in the chain too, so the target grows with it: three segments and
            // one bridge make four. Without this the loop would stop one segment early.
            ++total;
            QVProfileSegment* segment = pool[i];
            pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
            if (atStart && several) {
                // The bridge goes in front first and the segment before it, so the chain reads
                // segment, bridge, old first.
                chain.push_front(bridge);
                chain.push_front(segment);
                start = true;
            } else {
                chain.push_back(bridge);
                chain.push_back(segment);
                (atStart ? start : end) = true;
            }
        }
        progress = start || end;
    }
    // The list is rewritten only when all segments were placed and at least one bridge was made,
    // and the bridges then live on in the list. A complete chain without bridges leaves the list
    // in its old order.
    if (chain.size() == total && !bridges.empty()) {
        segments->RemoveAll();
        for (QVProfileSegment* s : chain) segments->Add(s);
        return;
    }
    // These bridges did not get into the caller's list and have no other owner.
    for (QVProfileSegment* b : bridges) delete b;
}

int ArcSegmentsOverlap(const QVProfileSegment* first, const QVProfileSegment* second) {
    if (!first || !second) return 0;
    const int k1 = GetCurveKind(QVCurve(first->GetCurve())), k2 = GetCurveKind(QVCurve(second->GetCurve()));
    auto isArc = [](int k) { return k == 1 || k == 2; };
    if (!isArc(k1) && !isArc(k2)) return 0;
    QVPosition centre, unused;
    QVVector n1, n2;
    ArcFrame(first, k1, centre, n1);
    ArcFrame(second, k2, unused, n2);
    const QVPosition a0 = SegmentStart(first), a1 = SegmentEnd(first), b0 = SegmentStart(second), b1 = SegmentEnd(second);
    const bool opposite = n1 % n2 < -kChainFine;
    // Between the same two ends, equal normals give the same arc, while opposite normals give the
    // two arcs that together make the full circle. A quarter from (1, 0) to (0, 1) and the three
    // quarters the other way round do not overlap.
    if (POSEQ(a0, b0, QV_RESABS) && POSEQ(a1, b1, QV_RESABS)) return opposite ? 0 : 1;
    // With the ends swapped the rule turns round: opposite normals now trace the same arc
    // backwards.
    if (POSEQ(a0, b1, QV_RESABS) && POSEQ(a1, b0, QV_RESABS)) return opposite ? 1 : 0;
    const QVVector a = a0 - centre;
    const double span = AngleAbout(a, a1 - centre, n1);
    // Angles are measured from the start of the first arc about its own normal. If it spans 90
    // degrees and the second runs from 45 to 135, the second's start at 45 falls short of 90 and
    // the arcs overlap.
    return span - kChainFine > AngleAbout(a, b0 - centre, n1) || span - kChainFine > AngleAbout(a, b1 - centre, n1) ? 1 : 0;
}

int ShouldReverseTorusSegment(const QVFace&, const QVCurve&, const QVPosition&, const QVPosition&) { return 0; }
