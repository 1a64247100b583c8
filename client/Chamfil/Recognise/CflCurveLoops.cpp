/*
 * Turns loose curves into the boundary of a planar sheet. Each curve is sorted into a line, an arc
 * or a sampled spline; Close then moves segment ends until neighbours meet, and MakeSheet creates
 * the final lines and arcs. Lines and arcs are carried by their points alone, whereas a spline's
 * curve and samples must be kept in step at each change. SetSegments comes first, then Close, then
 * MakeSheet, which does not itself check that the ends meet.
 */
#include "Chamfil/Recognise/CflCurveLoops.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "MIL/para/MDL/MDLCurve.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "containers/AQVLinList.h"
#include "geometry/QVIntersect3D.h"
#include "geometry/QVInterval.h"

namespace {

constexpr double kLoopTolerance = 1e-8;
// A nearly straight curve has a far-off circumcentre; beyond this radius it is not taken for an
// arc.
constexpr double kFarCentre = 1e6;

bool SamePos(const QVPosition& a, const QVPosition& b) {
    return a.ArePosSame(b, kLoopTolerance) != 0;
}

int CurveKind(const QVCurve& curve) {
    int type = 8;
    if (curve.IsNull() || !curve.GetType(type).IsOk())
        return 8;
    return type;
}

QVPosition At(const QVCurve& curve, double t) {
    QVPosition p;
    QVUnitVector tangent;
    curve.EvalAtParam(t, p, tangent);
    return p;
}

int ParamRange(const QVCurve& curve, double& t0, double& t1) {
    int closed = 0, open = 0;
    if (curve.IsNull() || !curve.GetParamRange(t0, t1, closed, open).IsOk())
        return 0;
    if (t0 > t1 + kLoopTolerance)
        std::swap(t0, t1);
    return 1;
}

// The curve is sampled over an ascending interval; for t0 > t1 the result is turned round, so the
// samples still run from t0 to t1. The list holds heap-allocated points, freed here after copying.
std::vector<QVPosition> Sample(const QVCurve& curve, double t0, double t1) {
    std::vector<QVPosition> out;
    if (curve.IsNull())
        return out;
    AQV_Lin_List points;
    const QVInterval range(std::min(t0, t1), std::max(t0, t1));
    curve.OutputVectors(points, &range);
    for (int i = 0; i < points.num_entry(); ++i) {
        auto* p = static_cast<QVPosition*>(points[i]);
        if (p)
            out.push_back(*p);
        delete p;
    }
    if (t0 > t1)
        std::reverse(out.begin(), out.end());
    return out;
}

// Replaces the segment's curve by a spline through the points; 0 when none is made.
int Respline(CurveSegment& seg, const std::vector<QVPosition>& points) {
    const QVCurve spline =
        TheModelOps().CreateSplineThroughPoints(points.data(), static_cast<int>(points.size()));
    if (spline.IsNull())
        return 0;
    // The old kernel curve goes only once its replacement exists, so a failed spline leaves the
    // segment's curve untouched.
    if (!seg.curve.IsNull())
        seg.curve.DeleteCurve();
    seg.curve = spline;
    return 1;
}

} // namespace

// Intersects the perpendicular bisectors of P1P2 and P2P3 in the plane of the points. For (1,0,0),
// (0,1,0), (-1,0,0) the chords are at right angles, n is (0,0,1), the bisectors through
// (0.5,0.5,0) and (-0.5,0.5,0) meet at the origin, and the radius is 1.
int CircleThroughThreePoints(const QVPosition& p1, const QVPosition& p2, const QVPosition& p3,
                             QVPosition& centre, QVUnitVector& normal, double& radius) {
    const QVUnitVector a = normalise(p2 - p1);
    const QVUnitVector b = normalise(p3 - p2);
    const double cosine = a % b;
    if (cosine == 1.0 || cosine == -1.0)
        return 0;
    const QVUnitVector n = normalise(a * b);
    const QVUnitVector b1 = normalise(n * a);
    const QVUnitVector b2 = normalise(n * b);
    if (!QVIntersectLineLine((p1 + p2) / 2.0, (p2 + p3) / 2.0, b1, b2, centre))
        return 0;
    normal = normalise((p1 - centre) * (p2 - centre));
    radius = (p2 - centre).len();
    return 1;
}

int ClassifySegmentCurve(const QVCurve& curve, const QVPosition& start, const QVPosition& middle,
                         const QVPosition& end) {
    const int kind = CurveKind(curve);
    if (kind == 0 || kind == 1)
        return kind;
    double ta = 0.0, tb = 0.0;
    if (!curve.GetParam(start, ta).IsOk() || !curve.GetParam(end, tb).IsOk())
        return kind;
    // A free-form curve whose samples keep one distance from the circumcentre of its start, middle
    // and end is an arc.
    const std::vector<QVPosition> samples = Sample(curve, ta, tb);
    // The comparison below starts at the fourth sample, so three or fewer would pass unchecked.
    if (samples.size() <= 3)
        return kind;
    QVPosition centre;
    QVUnitVector normal;
    double r = 0.0;
    if (!CircleThroughThreePoints(start, middle, end, centre, normal, r))
        return kind;
    r = (middle - centre).len();
    if (r > kFarCentre)
        return kind;
    for (size_t i = 3; i < samples.size(); ++i) {
        const double d = (samples[i] - centre).len();
        // Written as a negated test so that a distance that is not a number also rejects the arc.
        if (!(d - kLoopTolerance < r && r < d + kLoopTolerance))
            return kind;
    }
    return 1;
}

// The three points must be set before classification, which fits its circle through them. valid
// stays 0 when the curve or its range cannot be read.
CurveSegment::CurveSegment(int tag) : curve(tag) {
    double t0 = 0.0, t1 = 0.0;
    if (curve.IsNull() || !ParamRange(curve, t0, t1))
        return;
    start = At(curve, t0);
    end = At(curve, t1);
    middle = At(curve, (t0 + t1) / 2.0);
    kind = ClassifySegmentCurve(curve, start, middle, end);
    isLine = kind == 0 ? 1 : 0;
    isArc = kind == 1 ? 1 : 0;
    if (isLine || isArc) {
        valid = 1;
        return;
    }
    FromSamples(t0, t1);
}

// Unlike the whole-curve constructor, this one sets neither isArc nor middle: a piece of a circle
// with more than two samples becomes a spline, and kind merely records what the kernel reported.
// ta may exceed tb; the segment then runs in descending parameter direction.
CurveSegment::CurveSegment(int tag, double ta, double tb) : curve(tag) {
    if (curve.IsNull())
        return;
    kind = CurveKind(curve);
    double t0 = 0.0, t1 = 0.0;
    if (!ParamRange(curve, t0, t1))
        return;
    start = At(curve, ta);
    end = At(curve, tb);
    FromSamples(ta, tb);
}

void CurveSegment::FromSamples(double t0, double t1) {
    m_samples = Sample(curve, t0, t1);
    if (m_samples.empty())
        return;
    if (m_samples.size() == 2) {
        isLine = 1;
        // Without a curve the segment lives by its two end points; MakeSheet makes the line from
        // them.
        curve = QVCurve();
        m_samples.clear();
        valid = 1;
        return;
    }
    const QVCurve spline =
        TheModelOps().CreateSplineThroughPoints(m_samples.data(), static_cast<int>(m_samples.size()));
    curve = spline;
    valid = spline.IsNull() ? 0 : 1;
}

int CurveSegment::Reverse() {
    if (isArc) {
        QVPosition centre;
        QVUnitVector normal;
        double radius = 0.0;
        if (CircleThroughThreePoints(start, middle, end, centre, normal, radius))
            middle = centre * 2.0 - (middle - QVPosition());
    }
    std::swap(start, end);
    if (!isLine && !isArc && !curve.IsNull()) {
        const QVCurve reversed = curve.GetReversed();
        curve.DeleteCurve();
        curve = reversed;
    }
    // The samples must run the same way as start and end, because Close overwrites the first with
    // start and the last with end.
    std::reverse(m_samples.begin(), m_samples.end());
    return 1;
}

std::vector<QVPosition>& CurveSegment::GetSamples() {
    if (m_samples.empty() && !curve.IsNull()) {
        double ta = -999.999, tb = -999.999;
        if (!curve.GetParam(start, ta).IsOk())
            ta = -999.999;
        if (!curve.GetParam(end, tb).IsOk())
            tb = -999.999;
        m_samples = Sample(curve, ta, tb);
    }
    return m_samples;
}

CurveLoop::~CurveLoop() {
    for (CurveSegment* s : m_segments)
        delete s;
}

void CurveLoop::SetSegments(const std::vector<CurveSegment*>& segments, int closed) {
    m_segments = segments;
    m_closed = closed;
}

int CurveLoop::Close() {
    if (m_segments.empty())
        return 1;
    if (m_segments.size() == 1 && m_segments[0] && !m_segments[0]->isLine && !m_segments[0]->isArc) {
        CurveSegment& seg = *m_segments[0];
        if (SamePos(seg.end, seg.start))
            return 1;
        std::vector<QVPosition>& samples = seg.GetSamples();
        if (samples.empty())
            return 0;
        seg.end = seg.start;
        samples.back() = seg.end;
        return Respline(seg, samples);
    }
    // Each turn settles one segment against both neighbours, the first following the last. The
    // index stays put when a segment is erased, since its successor has slid into that place.
    for (size_t i = 0; i < m_segments.size();) {
        CurveSegment* seg = m_segments[i];
        const size_t n = m_segments.size();
        CurveSegment* prev = m_segments[(i + n - 1) % n];
        CurveSegment* next = m_segments[(i + 1) % n];
        if (!seg || !prev || !next) {
            ++i;
            continue;
        }
        const QVPosition p = seg->start, q = seg->end;
        // b keeps the successor's start from before a possible reversal; it is used only under
        // endGap, which a reversal leaves false.
        const QVPosition b = next->start;
        const bool startGap = !SamePos(prev->end, p);
        bool endGap = false;
        if (SamePos(next->end, q)) {
            next->Reverse();
        } else {
            endGap = !SamePos(b, q);
        }
        if (!startGap && !endGap) {
            ++i;
            continue;
        }
        // A straight segment moves only towards straight neighbours. Next to an arc or spline it
        // stays, and that neighbour snaps to it on its own turn.
        if (seg->isLine) {
            const QVUnitVector dir = normalise(q - p);
            bool removed = false;
            if (startGap && prev->isLine) {
                const QVUnitVector dp = normalise(prev->end - prev->start);
                QVPosition x = prev->end;
                if (!parallel(dir, dp) && !QVIntersectLineLine(p, prev->end, dir, dp, x))
                    x = prev->end;
                if ((seg->start - x).len() > kLoopTolerance) {
                    seg->start = x;
                    if ((seg->start - seg->end).len() < kLoopTolerance) {
                        delete seg;
                        m_segments.erase(m_segments.begin() + static_cast<long>(i));
                        removed = true;
                    }
                }
            }
            // removed is tested first because seg is already deleted when the start side shrank it
            // to nothing.
            if (!removed && endGap && next->isLine) {
                const QVUnitVector dn = normalise(next->end - b);
                QVPosition x = b;
                // Example: a segment along x ending at (9,0,0), followed by one along y starting
                // at (10,1,0), gets the end (10,0,0); on the next turn the follower's start moves
                // there too. Parallel lines use the follower's start instead.
                if (!parallel(dir, dn) && !QVIntersectLineLine(q, b, dir, dn, x))
                    x = b;
                if ((seg->end - x).len() > kLoopTolerance) {
                    seg->end = x;
                    if ((seg->start - seg->end).len() < kLoopTolerance) {
                        delete seg;
                        m_segments.erase(m_segments.begin() + static_cast<long>(i));
                        removed = true;
                    }
                }
            }
            if (!removed)
                ++i;
            continue;
        }
        // Only the ends snap; middle stays, so MakeSheet fits a new circle through the shifted
        // ends and the old middle.
        if (seg->isArc) {
            if (startGap)
                seg->start = prev->end;
            if (endGap)
                seg->end = b;
            ++i;
            continue;
        }
        std::vector<QVPosition>& samples = seg->GetSamples();
        if (samples.empty())
            return 0;
        seg->start = prev->end;
        seg->end = next->start;
        samples.front() = seg->start;
        samples.back() = seg->end;
        if (!Respline(*seg, samples))
            return 0;
        ++i;
    }
    return 1;
}

// curves and corners run in parallel: one tag and three coordinates per segment, so four segments
// give 4 tags and 12 doubles, each corner being the start of its curve. An arc whose points are
// collinear keeps the curve it had.
QVBody CurveLoop::MakeSheet(const QVUnitVector& normal) {
    if (!m_closed || m_segments.empty())
        return QVBody();
    std::vector<int> curves;
    std::vector<double> corners;
    for (CurveSegment* seg : m_segments) {
        if (!seg)
            continue;
        if (seg->isLine) {
            seg->curve = TheModelOps().CreateLine(seg->start, seg->end);
        } else if (seg->isArc) {
            QVPosition centre;
            QVUnitVector axis;
            double radius = 0.0;
            if (CircleThroughThreePoints(seg->start, seg->middle, seg->end, centre, axis, radius))
                seg->curve = TheModelOps().CreateArc(centre, axis, radius, seg->start, seg->end);
        }
        corners.push_back(seg->start.x());
        corners.push_back(seg->start.y());
        corners.push_back(seg->start.z());
        curves.push_back(seg->curve.GetTag());
    }
    return TheModelOps().MakeSheetFromCurves(static_cast<int>(curves.size()), curves.data(), corners.data(),
                                             normal, nullptr, 0.0);
}
