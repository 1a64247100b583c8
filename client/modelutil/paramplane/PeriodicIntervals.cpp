/*
 * Answers how far, and in which direction, a range or point must move to meet another one.
 * Everything rests on one signed distance that is exactly 0.0 within tolerance, so the other
 * functions can compare with zero directly and read its sign as the direction to move. The step
 * counters build on it by walking the interval's ends towards the target one step at a time, with
 * a cap on the number of steps. An unbounded interval is their answer for no usable count.
 */
#include "modelutil/paramplane/PeriodicIntervals.h"

#include <algorithm>
#include <cmath>

#include "geometry/QVTolerance.h"
#include "modelutil/paramplane/ParamSpace.h"

namespace {

// Whole steps beyond this count mean the target is out of reach for the step given.
constexpr int kMaxSteps = 100000;

QVInterval Unbounded() {
    const double zero = 0.0;
    return QVInterval(INTERVAL_INFINITE, &zero, &zero);
}

QVInterval Moved(const QVInterval& i, double by) { return QVInterval(i.low() + by, i.high() + by); }

double Sign(double x) { return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0); }

}  // namespace

// The sign points from the value to J: for J = [0, 10], -3 gives 3 and 12 gives -2.
double SignedDistanceToInterval(const double& value, const QVInterval& j) {
    if (j.low() - QV_RESNOR < value && value < j.high() + QV_RESNOR) return 0.0;
    return j.low() > value ? j.low() - value : j.high() - value;
}

double DistanceToInterval(const double& value, const QVInterval& j) {
    return std::fabs(SignedDistanceToInterval(value, j));
}

int IntervalTouches(const QVInterval& i, const QVInterval& j) {
    const double s1 = SignedDistanceToInterval(i.low(), j), s2 = SignedDistanceToInterval(i.high(), j);
    return s1 == 0.0 || s2 == 0.0 || (s1 > 0.0 && s2 < 0.0) || (s1 < 0.0 && s2 > 0.0) ? 1 : 0;
}

double AlignIntervalShift(const QVInterval& i, const QVInterval& j) {
    const double a = SignedDistanceToInterval(i.low(), j), b = SignedDistanceToInterval(i.high(), j);
    return std::fabs(a) > std::fabs(b) ? a : b;
}

double CountIntervalMultiples(const QVInterval& i, const QVInterval& j) {
    const double a = i.length(), b = j.length();
    // A length that is zero, not a number or infinite cannot be stepped, so the count falls back
    // to 1.
    if (!(a > 0.0) || !std::isfinite(a) || !std::isfinite(b)) return 1.0;
    double n = 1.0, c = a;
    for (int k = 0; k < kMaxSteps && !(std::fabs(c - b) < QV_RESNOR); ++k) {
        // A length that is no whole multiple makes c swing about b: the nearest count answers.
        if (std::fabs(c - b) < a / 2.0) break;
        n += 1.0;
        c += c - b < 0.0 ? a : -a;
    }
    return n;
}

QVInterval FindShiftSteps(const QVInterval& i, const QVInterval& j, double step) {
    if (!(step > 0.0) || !std::isfinite(step)) return Unbounded();
    double n = 0.0, m = 0.0;
    // Already touching, so 0 is one count and the other is a neighbouring step that still touches,
    // with the negative side tried first. If neither neighbour touches, both counts are 0.
    if (IntervalTouches(i, j)) {
        if (IntervalTouches(Moved(i, -step), j)) {
            m = -1.0;
        } else if (IntervalTouches(Moved(i, step), j)) {
            m = 1.0;
        }
    } else {
        const double a0 = SignedDistanceToInterval(i.low(), j), b0 = SignedDistanceToInterval(i.high(), j);
        // Too many steps away to count: out of reach.
        if (std::max(std::fabs(a0), std::fabs(b0)) / step > kMaxSteps) return Unbounded();
        double lo = i.low(), hi = i.high();
        int k = 0;
        bool landed = false;
        while (k < kMaxSteps) {
            ++k;
            lo += SignedDistanceToInterval(lo, j) > 0.0 ? step : -step;
            hi += SignedDistanceToInterval(hi, j) > 0.0 ? step : -step;
            const double a = SignedDistanceToInterval(lo, j), b = SignedDistanceToInterval(hi, j);
            // For I = [0, 1], J = [5, 6] and step 2, the second step gives [4, 5], which touches.
            // One more gives [6, 7], which touches as well, so the result is [2, 3].
            if (IntervalTouches(QVInterval(lo, hi), j)) {
                landed = true;
                break;
            }
            if (Sign(a) == -Sign(a0) || Sign(b) == -Sign(b0)) break;
        }
        if (!landed) return Unbounded();
        const QVInterval moved(lo, hi);
        if (i.low() > lo) {
            n = -k;
            m = IntervalTouches(Moved(moved, -step), j) ? n - 1.0 : 0.0;
        } else {
            n = k;
            m = IntervalTouches(Moved(moved, step), j) ? n + 1.0 : 0.0;
        }
    }
    return QVInterval(std::min(n, m), std::max(n, m));
}

QVInterval FindPeriodShifts(const QVInterval& i, const QVInterval& j) {
    if (IntervalTouches(i, j)) return QVInterval(0.0, 1.0);
    const double p = j.length();
    if (!(p > 0.0) || !std::isfinite(p)) return Unbounded();
    const double far = std::max(DistanceToInterval(i.low(), j), DistanceToInterval(i.high(), j));
    if (far / p > kMaxSteps) return Unbounded();
    double lo = i.low(), hi = i.high();
    int k = 0;
    while (k < kMaxSteps && SignedDistanceToInterval(lo, j) != 0.0 && SignedDistanceToInterval(hi, j) != 0.0) {
        ++k;
        lo += SignedDistanceToInterval(lo, j) > 0.0 ? p : -p;
        hi += SignedDistanceToInterval(hi, j) > 0.0 ? p : -p;
    }
    if (i.low() > lo) return QVInterval(-k - 1.0, -double(k));
    return QVInterval(double(k), k + 1.0);
}

// Stricter than IntervalTouches: [-5, 15] against [0, 10] gives 0, because neither end lies in J.
int IntervalEndTouches(const QVInterval& i, const QVInterval& j) {
    return DistanceToInterval(i.low(), j) == 0.0 || DistanceToInterval(i.high(), j) == 0.0 ? 1 : 0;
}

double SignedShiftOntoSegment(const QVPosition& p, const QVPosition& a, const QVPosition& b) {
    QVVector u = p - a, w = p - b;
    if (IsVectorWithin(u, QV_RESNOR)) u = QVVector();
    if (IsVectorWithin(w, QV_RESNOR)) w = QVVector();
    // The vectors to the two ends point opposite ways when p is between them, and a snapped end
    // makes the product zero, so both cases need no move.
    if (u % w <= 0.0) return 0.0;
    const QVVector c = b - a;
    const double la = u.len(), lb = w.len();
    // Measures to the nearer end, positive along a to b. On a segment from 0 to 10, a point at 13
    // gives -3 and one at -2 gives 2. The length is the move along the line only if p lies on it.
    if (lb > la) return u % c < 0.0 ? la : -la;
    return w % c < 0.0 ? lb : -lb;
}

double LargerShiftOntoSegment(const QVPosition& p1, const QVPosition& p2, const QVPosition& a, const QVPosition& b) {
    const double s1 = SignedShiftOntoSegment(p1, a, b), s2 = SignedShiftOntoSegment(p2, a, b);
    return std::fabs(s1) > std::fabs(s2) ? s1 : s2;
}
