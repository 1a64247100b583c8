// The least edge count of an imprinted sheet: the points where the chosen pieces are surely split,
// by segments crossing them or ending on them, by arcs crossing them, and by ellipses and circles
// that segments cross at a shallow angle.
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "genmill/QVLeastEdgeSteps.h"

namespace genmill::projecting {

namespace {

// Where c crosses s or ends on it, as a distance along s, when c crosses well inside itself at a
// clear angle or ends on s's line and is long; false otherwise.
bool MeetsAt(const PlaneSegment& s, const PlaneSegment& c, double both, double& along) {
    double onS = 0, onC = 0;
    if (!CrossingParameters(s, c, onS, onC)) {
        // Also at a small angle where the two surely cross.
        if (!SurelyCross(s, c, 2.0 * both)) return false;
        const double denominator = Cross2(s.dx, s.dy, c.dx, c.dy), qx = c.ax - s.ax, qy = c.ay - s.ay;
        onS = Cross2(qx, qy, c.dx, c.dy) / denominator;
        onC = Cross2(qx, qy, s.dx, s.dy) / denominator;
    }
    if (onC > 2.0 * both && onC < c.length - 2.0 * both) {
        along = onS;
        return true;
    }
    if (!(c.length > 4.0 * both)) return false;
    for (const auto& [x, y] : {std::pair<double, double>(c.ax, c.ay), std::pair<double, double>(c.bx, c.by)}) {
        if (std::fabs(Cross2(s.dx, s.dy, x - s.ax, y - s.ay)) > kSurelyOnePoint) continue;
        along = (x - s.ax) * s.dx + (y - s.ay) * s.dy;
        return true;
    }
    return false;
}

}  // namespace

void LeastEdgeCount::CutSegments() {
    // Each chosen segment is at least one edge, and one more for every point well inside it where a
    // segment crosses it well inside that segment too, or ends on it: a segment leaving the chosen
    // one at a clear angle from an end that lies on it (closer than any imprint tells points apart)
    // is a sheet edge whose vertex there lies inside the edge along the chosen one, which must be
    // split at it. The ending segment must be long enough to stay an edge. On a straight run the
    // points are gathered from all its segments, as distances along the run's first one, with the
    // distance within which they may become one vertex.
    cuts.assign(segments.size(), {});
    spacing = near;
    runPoints.assign(segments.size(), {});
    ForPairs(kSurelyOnePoint, [&](int i, int j) {
        if (SegmentBoxesApart(At(i), At(j), kSurelyOnePoint)) return;
        const int ri = FindRoot(parent, i), rj = FindRoot(parent, j);
        const double both = std::fmax(near[static_cast<size_t>(i)], near[static_cast<size_t>(j)]);
        for (const auto& [s, c, root] : {std::tuple<int, int, int>(i, j, ri), std::tuple<int, int, int>(j, i, rj)}) {
            const bool onRun = straightRun[static_cast<size_t>(root)] && ri != rj;
            if (!chosen[static_cast<size_t>(s)] && !onRun) continue;
            double along = 0;
            if (!MeetsAt(At(s), At(c), both, along)) continue;
            if (chosen[static_cast<size_t>(s)] && along > 2.0 * both && along < At(s).length - 2.0 * both) {
                cuts[static_cast<size_t>(s)].push_back(along);
                spacing[static_cast<size_t>(s)] = std::fmax(spacing[static_cast<size_t>(s)], both);
            }
            if (onRun && along >= 0.0 && along <= At(s).length)
                runPoints[static_cast<size_t>(root)].emplace_back(AlongRun(s, along), both);
        }
    });
}

void LeastEdgeCount::CutAtArcCrossings() {
    // Crossings of arcs with segments and with arcs of other circles, at a clear angle and well
    // inside both.
    arcCuts.assign(arcs.size(), {});
    arcSpacing = arcNear;
    ForArcPairs(0.0, [&](int i, int j) {
        if ((!IsChosen(i) && !IsChosen(j)) || SameArcRun(i, j) || PiecesApart(i, j, 0.0)) return;
        const double both = std::fmax(NearOf(i), NearOf(j));
        const CurveMeeting m = Meet(i, j, 2.0 * both);
        for (int k = 0; k < m.points; ++k) {
            double onI = 0, onJ = 0;
            if (!WellInside(i, m.px[k], m.py[k], 2.0 * both, onI) || !WellInside(j, m.px[k], m.py[k], 2.0 * both, onJ)) continue;
            for (const auto& [p, on] : {std::pair<int, double>(i, onI), std::pair<int, double>(j, onJ)}) {
                if (p < count) {
                    cuts[static_cast<size_t>(p)].push_back(on);
                    spacing[static_cast<size_t>(p)] = std::fmax(spacing[static_cast<size_t>(p)], both);
                } else {
                    arcCuts[static_cast<size_t>(p - count)].push_back(on);
                    arcSpacing[static_cast<size_t>(p - count)] = std::fmax(arcSpacing[static_cast<size_t>(p - count)], both);
                }
            }
        }
    });
}

// Segments crossing an elliptical or a circular edge, also at a shallow angle (chords of an outline
// traced beside an exact one cross its curve at every chord): the ellipses lying in the plane, and
// the arcs left out of the choice. A chosen arc has no segment beside it that does not cross it at a
// clear angle, and those crossings split it and the segments already: only the arcs left out are
// tried.
std::vector<Conic> LeastEdgeCount::ConicsToCross() const {
    std::vector<Conic> conics;
    for (const PlaneCurve& curve : curves) {
        if (curve.kind != MIL_CURVE_ELLIPSE || !(curve.r1 > 0.0) || !(curve.r2 > 0.0)) continue;
        const QVVector a1 = curve.axis1, a2 = curve.axis2;
        if (std::fabs(Dot(a1, n)) > 1e-9 || std::fabs(Dot(a2, n)) > 1e-9) continue;
        const QVVector c3 = Diff(curve.centre, origin);
        conics.push_back({Dot(c3, e1), Dot(c3, e2), Dot(a1, e1), Dot(a1, e2), Dot(a2, e1), Dot(a2, e2), curve.r1, curve.r2,
                          curve.sx, curve.sy, curve.ex, curve.ey, curve.mx, curve.my, curve.x0, curve.x1, curve.y0, curve.y1,
                          curve.precision, curve.closed, -1});
    }
    for (int k = 0; k < arcCount; ++k) {
        if (arcChosen[static_cast<size_t>(k)]) continue;
        const PlaneArc& a = ArcAt(k);
        const double middle = a.start + 0.5 * a.sweep, end = a.start + a.sweep;
        conics.push_back({a.cx, a.cy, 1.0, 0.0, 0.0, 1.0, a.radius, a.radius, a.cx + a.radius * std::cos(a.start),
                          a.cy + a.radius * std::sin(a.start), a.cx + a.radius * std::cos(end), a.cy + a.radius * std::sin(end),
                          a.cx + a.radius * std::cos(middle), a.cy + a.radius * std::sin(middle), a.x0, a.x1, a.y0, a.y1,
                          a.precision, a.full, k});
    }
    return conics;
}

// A crossing is sure where the segment lies well outside the ellipse on one side of it and well
// inside on the other, within the segment, and the point lies within the edge's arc, whose ends lie
// away from the segment. Distances to the ellipse are bounded below by the smaller radius times the
// distance from the unit circle in the ellipse's own coordinates.
void LeastEdgeCount::CutAtConicCrossings(const Conic& curve) {
    const double cx = curve.cx, cy = curve.cy;
    const auto toUnit = [&](double x, double y, double& u, double& v) {
        u = ((x - cx) * curve.u1x + (y - cy) * curve.u1y) / curve.r1;
        v = ((x - cx) * curve.u2x + (y - cy) * curve.u2y) / curve.r2;
    };
    // The edge's arc in the ellipse's own angles.
    double su = 0, sv = 0, eu = 0, ev = 0, mu = 0, mv = 0;
    toUnit(curve.sx, curve.sy, su, sv);
    toUnit(curve.ex, curve.ey, eu, ev);
    toUnit(curve.mx, curve.my, mu, mv);
    const double from = std::atan2(sv, su), to = Turn(std::atan2(ev, eu) - from), middle = Turn(std::atan2(mv, mu) - from);
    const double arcStart = middle < to ? from : from + to, arcSweep = curve.closed ? kTwoPi : (middle < to ? to : kTwoPi - to);
    const double least = std::fmin(curve.r1, curve.r2);
    const double curveOwn = 10.0 * std::fmax(1e-7, curve.precision);
    for (int i = 0; i < count; ++i) {
        const PlaneSegment& seg = At(i);
        if (std::fmax(seg.ax, seg.bx) < curve.x0 || std::fmin(seg.ax, seg.bx) > curve.x1 || std::fmax(seg.ay, seg.by) < curve.y0 ||
            std::fmin(seg.ay, seg.by) > curve.y1)
            continue;
        const double both = std::fmax(near[static_cast<size_t>(i)], curveOwn);
        if (!curve.closed && (SegmentDistance(seg, curve.sx, curve.sy) <= 4.0 * both || SegmentDistance(seg, curve.ex, curve.ey) <= 4.0 * both))
            continue;
        double u0 = 0, v0 = 0, uL = 0, vL = 0;
        toUnit(seg.ax, seg.ay, u0, v0);
        toUnit(seg.bx, seg.by, uL, vL);
        const double du = (uL - u0) / seg.length, dv = (vL - v0) / seg.length;
        const double qa = du * du + dv * dv, qb = 2.0 * (u0 * du + v0 * dv), qc = u0 * u0 + v0 * v0 - 1.0;
        const double disc = qb * qb - 4.0 * qa * qc;
        if (!(qa > 0.0) || !(disc > 0.0)) continue;
        const double root = std::sqrt(disc);
        const double t1 = (-qb - root) / (2.0 * qa), t2 = (-qb + root) / (2.0 * qa);
        // How far outside (positive) or inside the ellipse the segment's point lies, at least.
        const auto side = [&](double t) { return least * (std::hypot(u0 + t * du, v0 + t * dv) - 1.0); };
        const double far = 2.0 * both;
        std::vector<double> sure;
        const bool in1 = t1 > 0.0 && t1 < seg.length, in2 = t2 > 0.0 && t2 < seg.length;
        if (in1 && in2) {
            if (side(0.0) > far && side(seg.length) > far && side(0.5 * (t1 + t2)) < -far) sure = {t1, t2};
        } else if (in1 || in2) {
            const double s0 = side(0.0), sL = side(seg.length);
            if ((s0 > far && sL < -far) || (s0 < -far && sL > far)) sure = {in1 ? t1 : t2};
        }
        for (const double t : sure) {
            double u = u0 + t * du, v = v0 + t * dv;
            if (!curve.closed && Turn(std::atan2(v, u) - arcStart) > arcSweep) continue;
            if (!(t > 2.0 * both && t < seg.length - 2.0 * both)) continue;
            cuts[static_cast<size_t>(i)].push_back(t);
            spacing[static_cast<size_t>(i)] = std::fmax(spacing[static_cast<size_t>(i)], both);
            // The crossing splits an arc as well, well inside it.
            if (curve.arc < 0) continue;
            const PlaneArc& a = ArcAt(curve.arc);
            const double along = AlongArc(a, std::atan2(v, u));
            if (!a.full && !(along > 2.0 * both && along < a.length - 2.0 * both)) continue;
            arcCuts[static_cast<size_t>(curve.arc)].push_back(along);
            arcSpacing[static_cast<size_t>(curve.arc)] = std::fmax(arcSpacing[static_cast<size_t>(curve.arc)], both);
        }
    }
}

}  // namespace genmill::projecting
