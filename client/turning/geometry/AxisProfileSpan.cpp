/*
 * Keeps three things in step while a span grows: the end points, the parameter interval and the
 * kind of curve. SetCurve has to come first, because the kind it stores selects the branch in
 * Extend and Contains, and kind 8 makes both return 0.
 */
#include "turning/geometry/AxisProfileSpan.h"

#include "MIL/para/MDL/CurveGeometryQueries.h"

namespace {

constexpr double kFine = 1e-8;
constexpr double kFullTurn = 6.28318530717958;

}  // namespace

void AxisProfileSpan::SetCurve(const QVCurve& curve) {
    m_curve = curve;
    m_curveKind = curve.GetTag() == 0 ? 8 : ::GetCurveKind(curve);
}

int AxisProfileSpan::Extend(const QVPosition& p) {
    if (m_curve.GetTag() == 0 || m_curveKind == 8) return 0;
    const bool high = start.distance(p) > end.distance(p) + kFine;
    double t = 0.0;
    if (!GetCurveParamAt(m_curve, p, &t)) return 1;
    if (m_curveKind == 0) {
        if (high) {
            end = p;
            interval.set_high(t);
        } else {
            start = p;
            interval.set_low(t);
        }
    } else if (m_curveKind == 1) {
        double current = 0.0;
        if (high) {
            // The old end's offset between interval and raw parameter is added to the new one, so
            // end must change afterwards. With high at 6.5 and raw 0.2168, a new raw 0.5 gives
            // 6.7832.
            if (GetCurveParamAt(m_curve, end, &current)) interval.set_high(t + (interval.high() - current));
            end = p;
        } else {
            if (GetCurveParamAt(m_curve, start, &current)) interval.set_low(t + (interval.low() - current));
            start = p;
        }
    }
    return 1;
}

int AxisProfileSpan::Contains(const QVPosition& p) const {
    if (m_curveKind == 0) {
        const double length = start.distance(end);
        // Only distances to the ends are compared, so p is presumed to lie on the line.
        return p.distance(start) < length + kFine && p.distance(end) < length + kFine ? 1 : 0;
    }
    if (m_curveKind == 1) {
        double t = 0.0;
        if (!GetCurveParamAt(m_curve, p, &t)) return 0;
        if (interval.high() > kFullTurn) t += kFullTurn;
        return t > interval.low() + kFine && interval.high() > t + kFine ? 1 : 0;
    }
    return 0;
}

void AxisProfileSpan::DeleteCurve() {
    if (m_curve.GetTag()) DeleteCurveEntity(m_curve);
    m_curveKind = 8;
}
