// Segment construction of the axis profile builder: the axis is cut into stations at the ends of
// every span; each interval between neighbouring stations gets the segment of the span that bounds
// the material there (the farthest from the axis in the outer profile, the nearest in the bore
// profile); segments that continue each other are merged, and with simplification steps that are
// too short or too low join a neighbour.
#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVTolerance.h"
#include "millturn/profile/axis/AaqvBlockProfileBuilder.h"
#include "millturn/profile/axis/BlockProfileSupport.h"
#include "modelutil/TopologyAccessors.h"

using blockprofile::kFine;
using blockprofile::kNoBore;

namespace {

// The slab z0..z1 must fit inside the span, with t allowed at either end: a span 0..10 covers the
// slab 0..4 although both start at 0. Expects z0 below z1 and does not check it.
int Covers(const QVInterval& span, double z0, double z1, double t) {
    return z0 > span.low() - t && z1 < span.high() + t ? 1 : 0;
}

// Tells whether short or low steps are to be joined. Simplification alone is not enough: with both
// minimums at zero there is nothing to join, and the profile keeps its full set of steps.
int MergingOn(int simplify, double minLength, double minHeight) {
    return simplify && (std::fabs(minLength) >= QV_RESABS || std::fabs(minHeight) >= QV_RESABS) ? 1 : 0;
}

// The span lies inside the slab or one of its ends lies strictly inside it.
int TouchesSlab(const QVInterval& span, double z0, double z1) {
    const double lo = span.low(), hi = span.high();
    if (lo > z0 - QV_RESABS && hi < z1 + QV_RESABS)
        return 1;
    if (lo > z0 + QV_RESABS && lo < z1 - QV_RESABS)
        return 1;
    if (hi > z0 + QV_RESABS && hi < z1 - QV_RESABS)
        return 1;
    // Two kinds of span end here: one that only abuts the slab, and one that reaches past it on
    // both sides. The callers therefore test Covers first and use this test to widen the choice
    // while merging.
    return 0;
}

int SameSpot(const QVPosition& a, const QVPosition& b) {
    return a.distance(b) < QV_RESABS ? 1 : 0;
}

} // namespace

// Returns 1 once segments exist and have gone through the closing steps, and 0 for a null outBody,
// no spans, fewer than two stations or no segment at all. The 1 says nothing about the outcome of
// MakeProfileSheet, so a caller has to look at outBody itself.
int AaqvBlockProfileBuilder::BuildSegments(QVBody* outBody) {
    m_scratchTags = QVTagList();
    if (!outBody)
        return 0;
    const int n = 2 * (m_curveSpans.GetCount() + m_faceSpans.GetCount());
    if (n == 0)
        return 0;
    m_stationTol = QV_RESABS;
    std::vector<double> values;
    for (int i = 0; i < m_curveSpans.GetCount(); ++i) {
        const QVInterval& in = m_curveSpans[i].interval;
        // A curve span that lies evenly about z = 0, such as -5..5, switches the station tolerance
        // to kFine. The switch holds for the curve spans that follow, for the thinning of the
        // stations and for CloseProfileToAxis.
        if (std::fabs(std::fabs(in.high()) - std::fabs(in.low())) < QV_RESABS)
            m_stationTol = kFine;
        // A span without axial length, such as a plane face square to the axis, would only add two
        // equal stations, so it is left out here and in the loop over the face spans.
        if (!(std::fabs(in.low() - in.high()) < m_stationTol)) {
            values.push_back(in.low());
            values.push_back(in.high());
        }
    }
    for (int i = 0; i < m_faceSpans.GetCount(); ++i) {
        const QVInterval& in = m_faceSpans[i].interval;
        if (std::fabs(in.low() - in.high()) >= QV_RESABS) {
            values.push_back(in.low());
            values.push_back(in.high());
        }
    }
    if (values.empty())
        return 0;
    // The thinning below compares each value with the last station kept, which works only on
    // ascending values. The last argument is the index of the last element, so the list must not
    // be empty here.
    SortBreakpoints(values, 0, static_cast<int>(values.size()) - 1);
    std::vector<double> stations{values.front()};
    // The comparison is with the last station kept and not with the previous value, so a chain of
    // close values cannot swallow a real step. With a tolerance of 0.1, say, the values 0, 0.06
    // and 0.12 leave the stations 0 and 0.12.
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] - stations.back() >= m_stationTol)
            stations.push_back(values[i]);
    if (stations.size() < 2)
        return 0;
    // Tells, by the tag of a segment's curve, how many further intervals that segment has
    // absorbed. MergeShortSteps needs it when it takes back a segment that spans several stations.
    AQVOrderedMap<int, int> mergeCounts;
    // MergeShortSteps receives cursor by reference and moves it to the right end of the interval
    // it has consumed, so the loop goes on after the merged stations and does not build them
    // twice.
    for (std::size_t cursor = 1; cursor < stations.size(); ++cursor) {
        const double z0 = stations[cursor - 1], z1 = stations[cursor];
        TqvProfileSegmentRecord segment;
        double radius = -1.0;
        int piece = 0;
        // An interval that no span bounds adds no segment, so two segments that follow each other
        // in m_segments need not touch.
        if (!SegmentOver(z0, z1, segment, radius, piece))
            continue;
        // A piece of a real section curve keeps its shape and goes in as it is. Straight steps,
        // which can be widened by measuring a longer interval, go through the step rules.
        if (piece)
            AppendSegment(segment);
        else
            MergeShortSteps(z0, z1, segment, radius, stations, cursor, mergeCounts);
    }
    if (m_segments.GetCount() == 0)
        return 0;
    ConnectSegments();
    CloseProfileToAxis(m_stationTol);
    MakeProfileSheet(outBody);
    m_scratchTags = QVTagList();
    return 1;
}

// Finds the bounding segment in two stages: the face spans give a limit radius and its face, then
// the curve spans compete with that limit. outRadius goes through both stages, so after a curve
// has won by its height it holds the curve's radius. Returns 0 when neither stage finds anything
// that bounds the interval.
int AaqvBlockProfileBuilder::SegmentOver(double z0, double z1, TqvProfileSegmentRecord& segment,
                                         double& outRadius, int& outIsCurvePiece) {
    QVFace face;
    outIsCurvePiece = 0;
    if (m_inner) {
        outRadius = InnerFaceSpanRadius(z0, z1, face);
        return InnerSlabSegment(outRadius, face, z0, z1, &segment, outIsCurvePiece);
    }
    outRadius = OuterFaceSpanRadius(z0, z1, face);
    return OuterSegmentOver(outRadius, face, z0, z1, segment, outIsCurvePiece);
}

// Returns the largest radius of the face spans that count for the slab, or -1 when there is none.
// OuterSegmentOver reads -1 as no limit.
double AaqvBlockProfileBuilder::OuterFaceSpanRadius(double z0, double z1, QVFace& outFace) {
    double result = -1.0;
    const int merging = MergingOn(m_simplify, m_minStepLength, m_minStepHeight);
    for (int i = 0; i < m_faceSpans.GetCount(); ++i) {
        const AaqvBpFaceSpan& span = m_faceSpans[i];
        // While merging, the slab may have grown over several stations, so that no single span
        // covers it any longer. Spans that merely reach into it then count as well.
        const int counts =
            Covers(span.interval, z0, z1, QV_RESABS) || (merging && TouchesSlab(span.interval, z0, z1));
        // The span's stored radius serves as a cheap filter: a face that cannot beat the current
        // result by more than the tolerance is not sampled.
        if (!counts || !(span.radius > result + QV_RESABS))
            continue;
        outFace = span.face;
        if (!m_simplify) {
            result = span.radius;
            continue;
        }
        double sampled = 0.0;
        const int kind = GetFaceSurfaceKind(span.face);
        const int inside = kind == 1 || kind == 3 || kind == 4 ? 0 : 1;
        QVModelOps& ops = TheModelOps();
        const QVPosition o(0, 0, 0), s0(0, 0, z0), s1(0, 0, z1);
        const QVVector z(0, 0, 1);
        // With simplification the radius is measured on the face between z0 and z1. The second
        // call with 128 runs only when the one with 64 fails, and the span's stored radius is used
        // when both fail.
        if (ops.GetFaceMaxRadiusInSegment(span.face, o, z, s0, s1, inside, 64, sampled) ||
            ops.GetFaceMaxRadiusInSegment(span.face, o, z, s0, s1, inside, 128, sampled)) {
            if (sampled > result + kFine)
                result = sampled;
        } else {
            result = span.radius;
        }
    }
    return result;
}

// Picks the curve span that reaches farthest from the axis in the slab and weighs it against the
// face limit r, where r = -1 means no limit. There are three results: a straight bridge between
// raised ends, the curve piece itself, or a line at radius r. r is raised to the curve's height
// when the curve wins by height.
int AaqvBlockProfileBuilder::OuterSegmentOver(double& r, const QVFace& F, double z0, double z1,
                                              TqvProfileSegmentRecord& segment, int& outIsCurvePiece) {
    outIsCurvePiece = 0;
    double t = QV_RESABS;
    double best = -1.0;
    int bestIndex = -1;
    QVPosition bs, be;
    QVInterval bRange;
    AQVList<int> covering, coveringFaces;
    for (int i = 0; i < m_curveSpans.GetCount(); ++i) {
        AaqvBpCurveSpan& span = m_curveSpans[i];
        if (std::fabs(std::fabs(span.interval.high()) - std::fabs(span.interval.low())) < QV_RESABS)
            t = kFine;
        if (!Covers(span.interval, z0, z1, t))
            continue;
        QVPosition pts[3];
        QVInterval range;
        if (!ClipCurveSpan(span, z0, z1, pts, range))
            continue;
        // Spans that can be clipped to the slab are remembered, so that the pass over the shared
        // ends looks at these alone. Their faces serve later as candidates for an edge in common
        // with the limit face.
        covering.Add(i);
        coveringFaces.AddUnique(span.face.GetTag());
        double height =
            std::fabs(pts[0].x() - pts[1].x()) < QV_RESABS ? pts[0].x() : std::max(pts[0].x(), pts[1].x());
        // A curve may bulge between its ends, so its middle point counts when it lies higher: ends
        // at radius 10 and 12 with a middle at 13 give the height 13.
        if (pts[2].x() > std::max(pts[0].x(), pts[1].x()) + kFine)
            height = pts[2].x();
        // A later span has to be higher by more than the tolerance, so among equal spans the first
        // one in the list is kept.
        if (bestIndex < 0 || height > best + QV_RESABS) {
            best = height;
            bestIndex = i;
            bs = pts[0];
            be = pts[1];
            bRange = range;
        }
    }
    if (bestIndex < 0 && r == -1.0)
        return 0;
    if (bestIndex >= 0) {
        // A neighbour span that reaches higher at a shared end raises the piece to a bridge line.
        int raised = 0;
        for (int k = 0; k < covering.GetCount(); ++k) {
            AaqvBpCurveSpan& other = m_curveSpans[covering[k]];
            if (other.face.GetTag() == m_curveSpans[bestIndex].face.GetTag())
                continue;
            QVPosition pts[3];
            QVInterval range;
            if (!ClipCurveSpan(other, z0, z1, pts, range))
                continue;
            // The ends are matched by their z and not by their index, because ClipCurveSpan orders
            // them by curve parameter. If the best piece runs from radius 10 to 12 and another
            // face's span has radius 11 at the first end, that end moves up to 11.
            for (int e = 0; e < 2; ++e) {
                const QVPosition& p = pts[e];
                if (std::fabs(p.z() - bs.z()) < kFine) {
                    if (p.x() > bs.x() + kFine) {
                        bs = p;
                        raised = 1;
                    }
                } else if (std::fabs(p.z() - be.z()) < kFine && p.x() > be.x() + kFine) {
                    be = p;
                    raised = 1;
                }
            }
        }
        // A raised end no longer lies on the curve, so the piece becomes a straight line of class
        // 1. outIsCurvePiece stays 0, which leaves the line open to the step rules.
        if (raised) {
            MakeLineSegment(bs, be, &segment);
            segment.face = F.IsNull() ? m_curveSpans[bestIndex].face : F;
            segment.faceClass = 1;
            return 1;
        }
        int wins = 0;
        double slack = 0.0;
        for (int k = 0; k < m_faceSpans.GetCount(); ++k)
            if (m_faceSpans[k].face.GetTag() == F.GetTag()) slack = std::max(slack, m_faceSpans[k].slack);
        // The curve may stay below the limit by the largest slack of the limit face's spans. With
        // r = 10 and a slack of 0.5, a curve at 9.6 wins at once, while one at 9.4 has to pass the
        // test against the limit face.
        if (best > r - slack - QV_RESABS) {
            wins = 1;
            r = best;
        } else {
            TqvProfileSegmentRecord piece;
            piece.start = bs;
            piece.end = be;
            piece.interval = bRange;
            piece.SetCurve(m_curveSpans[bestIndex].curve);
            // A curve below the limit can still bound the material if the limit face lies within
            // the region under it. r keeps the limit's value in this case.
            wins = AcceptCurveSpanAgainstLimit(m_curveSpans[bestIndex].face, F, r, &piece, coveringFaces);
        }
        if (wins) {
            segment.start = bs;
            segment.end = be;
            segment.interval = bRange;
            segment.face = m_curveSpans[bestIndex].face;
            segment.faceClass = 2;
            segment.SetCurve(m_curveSpans[bestIndex].curve);
            outIsCurvePiece = 1;
            return 1;
        }
    }
    // No curve was taken, so the limit face bounds the slab with a line parallel to the axis at
    // radius r.
    MakeLineSegment(QVPosition(r, 0.0, z0), QVPosition(r, 0.0, z1), &segment);
    segment.face = F;
    segment.faceClass = 1;
    return 1;
}

// Adds the segment, or lengthens the last one when both come from the same face and share an end.
// No joining is done while steps are being merged, so there each call adds exactly one entry;
// MergeShortSteps relies on this when it removes the last entry again. Segments without a face are
// not joined either.
void AaqvBlockProfileBuilder::AppendSegment(TqvProfileSegmentRecord& s) {
    const int count = m_segments.GetCount();
    if (count == 0 || MergingOn(m_simplify, m_minStepLength, m_minStepHeight) ||
        m_segments[count - 1].face.GetTag() != s.face.GetTag() || s.face.IsNull()) {
        m_segments.Add(s);
        return;
    }
    TqvProfileSegmentRecord L = m_segments[count - 1];
    QVPosition* moved = nullptr;
    QVPosition to;
    int toEnd = 0;
    // The shared end of the last segment moves to the far end of the new one: with 0..5 in the
    // list and 5..8 coming in, the end at 5 moves to 8. Either segment may run in either
    // direction, hence the four cases.
    if (SameSpot(s.start, L.end)) {
        moved = &L.end;
        to = s.end;
        toEnd = 1;
    } else if (SameSpot(s.start, L.start)) {
        moved = &L.start;
        to = s.end;
        toEnd = 1;
    } else if (SameSpot(s.end, L.start)) {
        moved = &L.start;
        to = s.start;
    } else if (SameSpot(s.end, L.end)) {
        moved = &L.end;
        to = s.start;
    }
    if (!moved) {
        m_segments.Add(s);
        return;
    }
    const int movedHigh = moved == &L.end ? 1 : 0;
    *moved = to;
    double param = 0.0;
    QVCurve own = L.GetCurve();
    QVCurve theirs = s.GetCurve();
    // On one and the same curve the parameters are comparable, so the far end's parameter is taken
    // over from s. On different curves the point has to be located on the curve that stays; if
    // that fails, the old parameter is kept.
    if (own.GetTag() == theirs.GetTag()) {
        param = toEnd ? s.interval.high() : s.interval.low();
    } else {
        if (!GetCurveParamAt(own, to, &param))
            param = movedHigh ? L.interval.high() : L.interval.low();
        // The new segment's curve is no longer needed after the join. A curve listed in
        // m_spanCurves must stay, because the spans still use it for other slabs.
        if (!FindTagInList(m_spanCurves, theirs.GetTag(), nullptr))
            s.DeleteCurve();
    }
    if (movedHigh)
        L.interval.set_high(param);
    else
        L.interval.set_low(param);
    int closed = 0;
    double period = 0.0;
    GetClosedCurvePeriod(own, closed, period);
    // On a closed curve the moved end may have a parameter from before the seam. Adding the period
    // restores low <= high: low 6.0 and high 0.5 with a period of 6.28 become 6.0..6.78.
    if (closed && L.interval.high() < L.interval.low())
        L.interval.set_high(L.interval.high() + period);
    // L is a copy of the last entry, so the join takes effect only by replacing that entry.
    m_segments.remove(count - 1);
    m_segments.Add(L);
}

// Applies the length rule and then the height rule to a straight step s that was measured over
// z0..z1 with radius r. Each rule first widens the interval over neighbouring stations and then
// measures it afresh with SegmentOver, so the merged step gets the radius of the whole interval
// and not an average. On return cursor stands at the right end of what was consumed.
void AaqvBlockProfileBuilder::MergeShortSteps(double z0, double z1, TqvProfileSegmentRecord& s, double r,
                                              const std::vector<double>& stations, std::size_t& cursor,
                                              AQVOrderedMap<int, int>& mergeCounts) {
    // cursor indexes z1; lo indexes the merged interval's left end.
    std::size_t lo = cursor - 1, hi = cursor;
    // Counts the station intervals taken in beyond the first one, and is stored under the curve's
    // tag when the step is added.
    int extra = 0;
    // Measures an adjoining interval for its radius, its length and whether it is a curve piece.
    // The line made for the probe is deleted at once, since only the numbers are wanted; a span's
    // own curve is left alone.
    auto neighbour = [&](std::size_t a, std::size_t b, double& radius, int& piece, double& length) {
        TqvProfileSegmentRecord probe;
        radius = -1.0;
        piece = 0;
        length = stations[b] - stations[a];
        const int ok = SegmentOver(stations[a], stations[b], probe, radius, piece);
        if (ok && !piece && !FindTagInList(m_spanCurves, probe.GetCurve().GetTag(), nullptr))
            probe.DeleteCurve();
        if (!ok)
            return 0;
        // The bore profile marks a missing limit with kNoBore and the outer one with -1. Both
        // become -1 here, so the rules below need one test for both.
        if (m_inner && radius >= kNoBore)
            radius = -1.0;
        return 1;
    };
    // Takes the last segment out of the list and moves lo back over everything it covered. If it
    // had absorbed 2 further intervals, lo goes back by 3, say from 5 to 2, and extra grows by 3.
    // The count is looked up before the curve is deleted because the curve's tag is its key.
    auto takeLeft = [&]() {
        const int count = m_segments.GetCount();
        if (count == 0 || lo == 0)
            return 0;
        TqvProfileSegmentRecord last = m_segments[count - 1];
        int merged = 0;
        mergeCounts.Lookup(last.GetCurve().GetTag(), merged);
        if (!FindTagInList(m_spanCurves, last.GetCurve().GetTag(), nullptr))
            last.DeleteCurve();
        m_segments.remove(count - 1);
        // The bound by lo keeps the unsigned index from wrapping below zero.
        const std::size_t back = std::min<std::size_t>(lo, static_cast<std::size_t>(merged) + 1);
        lo -= back;
        extra += static_cast<int>(back);
        return 1;
    };
    int extended = 0, appended = 0;
    if (m_simplify && std::fabs(z0 - z1) < m_minStepLength - QV_RESABS) {
        // The step grows one neighbour at a time until it is long enough. With a minimum of 2 and
        // the stations 0, 5, 6, 7, the step 5..6 has a left neighbour of length 5 and a right one
        // of length 1; it takes the right one, and 5..7 is long enough.
        while (stations[hi] - stations[lo] < m_minStepLength - QV_RESABS) {
            double lr = -1.0, rr = -1.0, ll = 0.0, rl = 0.0;
            int lp = 0, rp = 0;
            const int hasLeft = lo > 0 && neighbour(lo - 1, lo, lr, lp, ll);
            const int hasRight = hi + 1 < stations.size() && neighbour(hi, hi + 1, rr, rp, rl);
            const int rightStep = hasRight && !rp && rr != -1.0;
            int goRight = 0, goLeft = 0;
            // Curve pieces and unbounded intervals cannot be joined. When both neighbours are
            // plain steps the shorter one is taken, and the right one on equal length. A plain
            // left neighbour without a plain right one ends the widening.
            if (!hasLeft || lp || lr == -1.0) {
                goRight = rightStep;
            } else if (rightStep) {
                if (ll < rl - QV_RESABS)
                    goLeft = 1;
                else
                    goRight = 1;
            }
            if (goRight) {
                ++hi;
                ++extra;
            } else if (goLeft) {
                if (!takeLeft())
                    break;
            } else {
                break;
            }
            extended = 1;
        }
        // The old segment was measured over z0..z1 alone, so its line is dropped and the wider
        // interval measured. If nothing bounds that interval, no segment is added, but cursor
        // still moves past it.
        if (extended) {
            if (!FindTagInList(m_spanCurves, s.GetCurve().GetTag(), nullptr))
                s.DeleteCurve();
            s = TqvProfileSegmentRecord();
            int piece = 0;
            if (!SegmentOver(stations[lo], stations[hi], s, r, piece)) {
                cursor = hi;
                return;
            }
        }
        mergeCounts.SetAt(s.GetCurve().GetTag(), extra);
        AppendSegment(s);
        appended = 1;
        cursor = hi;
    }
    // The height rule looks at each straight step, including one that the length rule has just
    // added.
    if (m_simplify && m_minStepHeight > QV_RESABS) {
        int heightExtended = 0;
        for (;;) {
            double lr = -1.0, rr = -1.0, ll = 0.0, rl = 0.0;
            int lp = 0, rp = 0;
            // A neighbour qualifies when its radius differs from r by less than the minimum
            // height: with r = 10 and a minimum of 0.5, a step at 10.3 joins and one at 10.6 does
            // not. r is not updated inside the loop, so a long staircase is compared with the step
            // it started from and does not creep away.
            const int left = lo > 0 && neighbour(lo - 1, lo, lr, lp, ll) && !lp && lr != -1.0 &&
                             std::fabs(lr - r) < m_minStepHeight - QV_RESABS;
            const int right = hi + 1 < stations.size() && neighbour(hi, hi + 1, rr, rp, rl) && !rp &&
                              rr != -1.0 && std::fabs(rr - r) < m_minStepHeight - QV_RESABS;
            int goLeft = 0, goRight = 0;
            // With both neighbours in reach, a clearly smaller radius on the left draws the step
            // to the left; otherwise it goes right. With a neighbour on one side alone, only the
            // right one is joined.
            if (left && right) {
                if (lr < rr - QV_RESABS)
                    goLeft = 1;
                else
                    goRight = 1;
            } else if (right) {
                goRight = 1;
            }
            if (!goLeft && !goRight)
                break;
            if (!heightExtended && appended) {
                // The step that the length rule appended is measured again with the merged one.
                const int count = m_segments.GetCount();
                // This has to happen before takeLeft, which would otherwise take the step itself
                // for its left neighbour. The curve is not deleted here because s still refers to
                // it and disposes of it below.
                if (count > 0)
                    m_segments.remove(count - 1);
                appended = 0;
            }
            heightExtended = 1;
            if (goRight) {
                ++hi;
                ++extra;
            } else {
                if (!takeLeft())
                    break;
                // A join to the left ends the search, while joins to the right go on as long as
                // further steps qualify.
                break;
            }
        }
        if (heightExtended) {
            if (!FindTagInList(m_spanCurves, s.GetCurve().GetTag(), nullptr))
                s.DeleteCurve();
            s = TqvProfileSegmentRecord();
            int piece = 0;
            if (SegmentOver(stations[lo], stations[hi], s, r, piece)) {
                mergeCounts.SetAt(s.GetCurve().GetTag(), extra);
                AppendSegment(s);
            }
            cursor = hi;
            return;
        }
    }
    if (!appended)
        AppendSegment(s);
}

// Cuts a curve span to the slab. The first two points are the ends in the order of the curve's
// parameter, not of z, and the third is the point at the middle parameter. Returns 0 when a
// station has no usable crossing, and the callers then ignore the span for this slab.
int AaqvBlockProfileBuilder::ClipCurveSpan(AaqvBpCurveSpan& span, double z0, double z1,
                                           QVPosition outPoints[3], QVInterval& outParamRange) {
    const QVCurve& curve = span.curve;
    const QVPosition P = EvalCurveAt(curve, span.paramRange.low());
    const QVPosition Q = EvalCurveAt(curve, span.paramRange.high());
    const double tol = std::fabs(std::fabs(span.interval.high()) - std::fabs(span.interval.low())) < QV_RESABS
                           ? kFine
                           : QV_RESABS;
    QVPosition ends[2];
    double params[2] = {0.0, 0.0};
    const double zs[2] = {z0, z1};
    for (int k = 0; k < 2; ++k) {
        // A station at an end of the span takes that end and its parameter directly. Stations come
        // from span ends, so this is a common case, and it spares an intersection right at the
        // edge of the range.
        if (std::fabs(P.z() - zs[k]) < tol) {
            ends[k] = P;
            params[k] = span.paramRange.low();
        } else if (std::fabs(Q.z() - zs[k]) < tol) {
            ends[k] = Q;
            params[k] = span.paramRange.high();
        } else if (!CurveCrossingAtZ(curve, span.paramRange, zs[k], ends[k], params[k])) {
            return 0; // no usable crossing: the span does not bound this slab
        }
    }
    // On a curve that runs towards lower z the crossing at z0 has the higher parameter. Points and
    // parameters are swapped together so that the range ascends; outPoints[0] then lies at z1.
    if (!(params[0] < params[1] - tol)) {
        std::swap(ends[0], ends[1]);
        std::swap(params[0], params[1]);
    }
    outPoints[0] = ends[0];
    outPoints[1] = ends[1];
    outPoints[2] = EvalCurveAt(curve, 0.5 * (params[0] + params[1]));
    outParamRange = QVInterval(params[0], params[1]);
    return 1;
}

// Meets the curve with a short line square to the axis at height z and succeeds when exactly one
// crossing counts. The line's length of 1 does not limit the reach, as the kernel treats both
// curves as unbounded.
int AaqvBlockProfileBuilder::CurveCrossingAtZ(const QVCurve& curve, const QVInterval& range, double z,
                                              QVPosition& outPoint, double& outParam) {
    QVCurve line = TheModelOps().CreateLine(QVPosition(0.0, 0.0, z), QVPosition(1.0, 0.0, z));
    if (line.IsNull())
        return 0;
    int count = 0;
    QVPosition* points = nullptr;
    const int met = QVGeomUtil().CurveCurveXn(curve, line, count, points);
    DeleteCurveEntity(line);
    int closed = 0;
    double period = 0.0;
    GetClosedCurvePeriod(curve, closed, period);
    int found = 0;
    // A circle meets the line twice, so up to two crossings are looked at and the range decides
    // between them. A sole crossing is taken without regard to the range.
    if (met && count >= 1 && count <= 2) {
        int counting = 0;
        for (int i = 0; i < count; ++i) {
            double t = 0.0;
            if (!GetCurveParamAt(curve, points[i], &t))
                continue;
            int in = t > range.low() - QV_RESABS && t < range.high() + QV_RESABS;
            // The range of a closed curve may run past its seam, while the point's parameter comes
            // from the base period. With the range 5.5..7.0 and a period of 6.28, a crossing at
            // 0.3 is found at 6.58.
            if (!in && closed && t + period > range.low() - QV_RESABS &&
                t + period < range.high() + QV_RESABS) {
                t += period;
                in = 1;
            }
            if (count == 1 || in) {
                if (in || count == 1) {
                    ++counting;
                    outPoint = points[i];
                    outParam = t;
                }
            }
        }
        // Two crossings inside the range leave open which one bounds the slab, so they count as a
        // failure.
        found = counting == 1 ? 1 : 0;
    }
    delete[] points;
    return found;
}

// ---- Bore profile slabs -------------------------------------------------------------------------

double AaqvBlockProfileBuilder::InnerFaceSpanRadius(double a, double b, QVFace& limitFace) {
    // The bore counterpart of OuterFaceSpanRadius: it seeks the smallest radius and starts from
    // kNoBore, which is also the result when no face span counts.
    double result = kNoBore;
    const int merging = MergingOn(m_simplify, m_minStepLength, m_minStepHeight);
    for (int i = 0; i < m_faceSpans.GetCount(); ++i) {
        const AaqvBpFaceSpan& S = m_faceSpans[i];
        const int covers = Covers(S.interval, a, b, QV_RESABS) || (merging && TouchesSlab(S.interval, a, b));
        if (!covers || !(S.radius < result - QV_RESABS))
            continue;
        limitFace = S.face;
        if (!m_simplify) {
            result = S.radius;
            continue;
        }
        int kind = 7, approximated = 0;
        GetFaceSurfaceKindAndApprox(S.face, kind, approximated);
        const int flag = kind == 1 || kind == 3 || kind == 4 ? 0 : 1;
        double smallest = kNoBore;
        QVModelOps& ops = TheModelOps();
        const QVPosition o(0, 0, 0), s0(0, 0, a), s1(0, 0, b);
        const QVVector z(0, 0, 1);
        // The smallest radius is measured within the slab, with the same second try and the same
        // fallback to the stored radius as in the outer profile.
        if (ops.GetFaceMinRadiusInSegment(S.face, o, z, s0, s1, flag, 64, smallest) ||
            ops.GetFaceMinRadiusInSegment(S.face, o, z, s0, s1, flag, 128, smallest)) {
            if (smallest < result - kFine)
                result = smallest;
        } else {
            result = S.radius;
        }
    }
    return result;
}

// The bore counterpart of OuterSegmentOver: the curve nearest to the axis competes with the limit,
// and limit is lowered to the curve's radius when it wins directly. Returns 0 for a null segment,
// or when there is neither a curve nor a limit below kNoBore.
int AaqvBlockProfileBuilder::InnerSlabSegment(double& limit, const QVFace& limitFace, double a, double b,
                                              TqvProfileSegmentRecord* segment, int& isCurvePiece) {
    if (!segment)
        return 0;
    isCurvePiece = 0;
    double best = kNoBore;
    int bestIndex = -1;
    QVPosition P, Q;
    QVInterval range;
    for (int i = 0; i < m_curveSpans.GetCount(); ++i) {
        AaqvBpCurveSpan& T = m_curveSpans[i];
        if (!Covers(T.interval, a, b, QV_RESABS))
            continue;
        QVPosition pts[3];
        QVInterval r0;
        if (!ClipCurveSpan(T, a, b, pts, r0))
            continue;
        double r = pts[0].x() < pts[1].x() - QV_RESABS ? pts[0].x() : pts[1].x();
        // A curve can dip towards the axis between its ends: ends at radius 10 and 12 with a
        // middle at 9 count as 9.
        if (pts[2].x() < r - kFine)
            r = pts[2].x();
        if (std::fabs(r - best) >= QV_RESABS && r < best) {
            best = r;
            bestIndex = i;
            P = pts[0];
            Q = pts[1];
            range = r0;
        }
    }
    if (bestIndex < 0 && limit >= kNoBore)
        return 0;
    if (bestIndex >= 0) {
        const QVFace F = m_curveSpans[bestIndex].face;
        int clamped = 0;
        // Another face's curve that lies nearer to the axis at a shared end pulls that end
        // inwards: an end at radius 8 moves to 7.5 if the other span has 7.5 at the same z. The
        // piece then leaves its curve and becomes a straight line.
        for (int i = 0; i < m_curveSpans.GetCount(); ++i) {
            AaqvBpCurveSpan& D = m_curveSpans[i];
            if (D.face.GetTag() == F.GetTag() || !Covers(D.interval, a, b, QV_RESABS))
                continue;
            QVPosition pts[3];
            QVInterval r0;
            if (!ClipCurveSpan(D, a, b, pts, r0))
                continue;
            for (int k = 0; k < 2; ++k) {
                const QVPosition& Si = pts[k];
                if (std::fabs(Si.z() - P.z()) < kFine) {
                    if (Si.x() < P.x() - kFine) {
                        P = Si;
                        clamped = 1;
                    }
                } else if (std::fabs(Si.z() - Q.z()) < kFine && Si.x() < Q.x() - kFine) {
                    Q = Si;
                    clamped = 1;
                }
            }
        }
        if (clamped) {
            MakeLineSegment(P, Q, segment);
            segment->face = limitFace.IsNull() ? F : limitFace;
            segment->faceClass = 1;
            return 1;
        }
        int accepted = 0;
        if (best < limit + QV_RESABS) {
            accepted = 1;
            limit = best;
        } else {
            TqvProfileSegmentRecord S;
            S.start = P;
            S.end = Q;
            S.interval = range;
            S.SetCurve(m_curveSpans[bestIndex].curve);
            // No candidate faces are passed, so the decision rests on the scan over the limit
            // face's own edges.
            accepted = AcceptCurveSpanAgainstLimit(F, limitFace, best, &S, AQVList<int>());
        }
        if (accepted) {
            segment->start = P;
            segment->end = Q;
            segment->interval = range;
            segment->face = F;
            segment->faceClass = 2;
            segment->SetCurve(m_curveSpans[bestIndex].curve);
            isCurvePiece = 1;
            return 1;
        }
    }
    MakeLineSegment(QVPosition(limit, 0.0, a), QVPosition(limit, 0.0, b), segment);
    segment->face = limitFace;
    segment->faceClass = 1;
    return 1;
}

// Decides whether a curve piece that lost to the limit by radius may still bound the slab. It
// looks for an edge of the limit face that touches the curve's face and asks
// IsLimitFaceInsideSection about it; one positive answer is enough. Without a limit face the
// answer is 0.
int AaqvBlockProfileBuilder::AcceptCurveSpanAgainstLimit(const QVFace& curveFace, const QVFace& limitFace,
                                                         double, const TqvProfileSegmentRecord* section,
                                                         AQVList<int> candidates) {
    if (!section || limitFace.IsNull())
        return 0;
    // The first candidate that shares an edge with the limit face is the only one asked. If its
    // answer is negative, the scan over all edges below still follows.
    for (int i = 0; i < candidates.GetCount(); ++i) {
        QVLoop loop;
        const QVCoEdge coedge = GetCoEdgeBetweenFaces(QVFace(candidates[i]), limitFace, &loop);
        if (coedge.IsNull())
            continue;
        if (IsLimitFaceInsideSection(coedge, curveFace, limitFace, section))
            return 1;
        break;
    }
    const QVBox box = QVFace(curveFace).GetBox();
    const QVSurface surface = GetSurfaceOfFace(curveFace);
    QVTagList all;
    GetFaceAllLoopEdges(limitFace, &all);
    for (int i = 0; i < all.GetCount(); ++i) {
        QVCoEdge D(all[i]);
        const QVEdge edge = D.GetEdge();
        if (edge.IsNull() || GetEdgeCurveKind(edge) == 8)
            continue; // a pole or apex
        const QVPosition m = edge.GetMidPos();
        // Edges whose middle lies outside the curve face's axial extent cannot belong to the
        // contact, and this test is cheaper than the surface queries.
        if (m.z() < box.z_range().low() - QV_RESABS || m.z() > box.z_range().high() + QV_RESABS)
            continue;
        double uv[2];
        QVPosition s, e;
        GetEdgeEndPoints(edge, &s, &e);
        // Only the success of the three queries matters, for the middle and both ends of the edge;
        // the parameters in uv are overwritten and not used.
        if (surface.IsNull() || !surface.GetParam(m, uv) || !surface.GetParam(s, uv) ||
            !surface.GetParam(e, uv))
            continue;
        if (IsLimitFaceInsideSection(D, curveFace, limitFace, section))
            return 1;
    }
    return 0;
}

int AaqvBlockProfileBuilder::IsLimitFaceInsideSection(const QVCoEdge& coedge, const QVFace&,
                                                      const QVFace& limitFace,
                                                      const TqvProfileSegmentRecord* section) {
    // 8 is none of the codes accepted below, so a query that leaves its code unset counts as a
    // refusal.
    int s = 8, e = 8, m = 8;
    double angle = 0.0;
    if (coedge.IsNull() || coedge.GetEdge().IsNull() || GetEdgeCurveKind(coedge.GetEdge()) == 8)
        return 0;
    const MILCoEdge k(coedge.GetTag());
    k.GetStartConvexity(s, angle);
    k.GetEndConvexity(e, angle);
    k.GetMidConvexity(m, angle);
    int startOk = s == 0 || s == 2, endOk = e == 0 || e == 2;
    int smooth = s == 2 || e == 2;
    // Code 4 at one end is tolerated when the other end and the middle are accepted, but the
    // meeting then counts as smooth. Codes 4, 0, 0 for start, middle and end therefore go on to
    // the region test, 0 at both ends passes without it, and 4 at both ends is refused.
    if (!startOk && endOk && s == 4 && (m == 0 || m == 2))
        startOk = smooth = 1;
    if (!endOk && startOk && e == 4 && (m == 0 || m == 2))
        endOk = smooth = 1;
    // A smooth meeting is not settled by the convexity codes alone: the limit face must also lie
    // inside the region between the axis and the curve piece.
    if (smooth) {
        if (!section)
            return 0;
        if (!IsFaceInsideSectionRegion(limitFace, *section))
            startOk = endOk = 0;
    }
    return startOk && endOk ? 1 : 0;
}

// Builds a flat sheet bounded by the curve piece, the axis and the two radii at the piece's ends,
// and checks sample points of the limit face against it. Returns 0 when a line or the sheet cannot
// be made.
int AaqvBlockProfileBuilder::IsFaceInsideSectionRegion(const QVFace& limitFace,
                                                       const TqvProfileSegmentRecord& section) {
    const QVPosition A = section.start, B = section.end;
    const QVPosition A0(0.0, 0.0, A.z()), B0(0.0, 0.0, B.z());
    QVModelOps& ops = TheModelOps();
    QVCurve lines[3] = {ops.CreateLine(A0, A), ops.CreateLine(B, B0), ops.CreateLine(B0, A0)};
    QVCurve piece = const_cast<TqvProfileSegmentRecord&>(section).GetCurve();
    int inside = 0;
    if (!lines[0].IsNull() && !lines[1].IsNull() && !lines[2].IsNull() && !piece.IsNull()) {
        // The curves have to follow one another round the loop, and each corner is the start of
        // the curve at the same place: A0 to A, the piece to B, B to B0 and back along the axis.
        const int curves[4] = {lines[0].GetTag(), piece.GetTag(), lines[1].GetTag(), lines[2].GetTag()};
        const double corners[12] = {A0.x(), A0.y(), A0.z(), A.x(),  A.y(),  A.z(),
                                    B.x(),  B.y(),  B.z(),  B0.x(), B0.y(), B0.z()};
        QVBody sheet = ops.MakeSheetFromCurves(4, curves, corners, QVUnitVector(0.0, 1.0, 0.0), nullptr, 0.0);
        if (!sheet.IsNull()) {
            inside = 1;
            const QVFace H = sheet.GetFirstFace();
            const QVSurface surface = GetSurfaceOfFace(limitFace);
            double ul = 0, uh = 0, vl = 0, vh = 0;
            if (H.IsNull() || surface.IsNull() || !GetFaceUVBox(limitFace, ul, uh, vl, vh))
                inside = 0;
            // Ten steps from the low end leave out the upper bound: a range 0..5 is sampled at 0,
            // 0.5 and so on up to 4.5.
            const double du = (uh - ul) / 10.0, dv = (vh - vl) / 10.0;
            const QVUnitVector toward = normalise(A - A0);
            // The surface points of the limit face over its parameter box, turned about the axis
            // into the profile half-plane, must lie on the region's sheet.
            for (int i = 0; inside && du > 0.0 && i < 10; ++i) {
                for (int j = 0; inside && dv > 0.0 && j < 10; ++j) {
                    QVPosition X;
                    QVUnitVector n;
                    if (!surface.Evaluate(ul + i * du, vl + j * dv, X, n))
                        continue;
                    const QVPosition Z(0.0, 0.0, X.z());
                    // Points at or beyond the piece's axial ends say nothing about this slab and
                    // are passed over.
                    if (!(A0.z() + QV_RESABS < Z.z() && Z.z() < B0.z() - QV_RESABS))
                        continue;
                    // Keeps the point's height and its distance from the axis and changes just the
                    // angle: with toward along +x, the point (3, 4, 7) becomes (5, 0, 7). One
                    // point off the sheet settles the answer and ends both loops.
                    const QVPosition T = Z + QVVector(toward) * X.distance(Z);
                    if (!IsPointOnFace(H, T, 0))
                        inside = 0;
                }
            }
            sheet.DeleteBody();
        }
    }
    // The three lines were made for this test and go with it, also when no sheet came about. The
    // curve piece belongs to the section and is left alone.
    for (QVCurve& line : lines)
        if (!line.IsNull())
            DeleteCurveEntity(line);
    return inside;
}
