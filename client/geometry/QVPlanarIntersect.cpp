// Intersections of segments, circles and arcs in the XY plane.
#include "geometry/QVPlanarIntersect.h"

#include <cmath>
#include <utility>

#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"

namespace {

// The full turn of the arc angles: the stored 15-digit constant, not the exact value.
constexpr double kFullTurn = 6.28318530717958;

// While non-zero, LineArcXn and ArcArcXn report a shared end point at once.
int g_int2dTrivialIntersection = 1;

QVPosition ToPosition(const double* p) { return QVPosition(p[0], p[1], 0.0); }

void Put(double* points, int index, const QVPosition& p) {
    points[2 * index] = p.x();
    points[2 * index + 1] = p.y();
}

void Put(double* points, int index, const double* p) {
    points[2 * index] = p[0];
    points[2 * index + 1] = p[1];
}

// Two planar points are equal when each coordinate differs by less than QV_RESABS.
bool Same(const double* a, const double* b) { return ToPosition(a) == ToPosition(b); }

bool Within(double a, double b, double tol) { return std::fabs(a - b) < tol; }

// Clamps into [-1, 1]; a value that is not a number becomes -1 so that acos stays defined.
double ClampUnit(double c) {
    if (!(c >= -1.0)) return -1.0;
    if (c > 1.0) return 1.0;
    return c;
}

// The vector v turned by angle about the z axis.
QVVector RotateAboutZ(const QVVector& v, double angle) { return v * GetRotateTransf(angle, QVZAxis); }

// The point of the segment at parameter t, coordinate by coordinate (1 - t) p1 + t p2.
QVPosition SegmentPoint(const QVPosition& p1, const QVPosition& p2, double t) {
    return QVPosition((1.0 - t) * p1.x() + t * p2.x(), (1.0 - t) * p1.y() + t * p2.y(), 0.0);
}

// q lies on the segment (s1, s2): within QV_RESABS of its line, and its foot splits the segment's
// length within QV_RESABS.
bool OnSegment(const QVPosition& q, const QVPosition& s1, const QVPosition& s2) {
    const QVPosition foot = q.project(s1, s2 - s1);
    if ((q - foot).len() >= QV_RESABS) return false;
    const double length = (s2 - s1).len();
    return Within((foot - s1).len() + (foot - s2).len(), length, QV_RESABS);
}

// The cases of a segment whose line crosses a circle at two distinct parameters t1 < t2.
// touchCode is the result of the row where the segment lies outside and touches at an end.
int ClassifyChord(double t1, double t2, int touchCode, const QVPosition& p1, const QVPosition& p2, int& count,
                  double* points) {
    const double tol = QV_RESABS;
    const double lo = -tol;
    const double hi = 1.0 + tol;
    auto near0 = [tol](double t) { return std::fabs(t) < tol; };
    auto near1 = [tol](double t) { return std::fabs(t - 1.0) < tol; };
    auto inside = [lo, hi](double t) { return t > lo && t < hi; };
    auto write = [&](int index, double t) { Put(points, index, SegmentPoint(p1, p2, t)); };

    if ((t1 < lo && t2 < lo) || (t1 > hi && t2 > hi)) {
        count = 0;
        return 0;
    }
    if (inside(t1) && inside(t2)) {
        count = 2;
        write(0, t1);
        write(1, t2);
        return 1;
    }
    if ((near1(t1) && t2 > hi) || (t1 < lo && near0(t2))) {
        count = 1;
        write(0, near1(t1) ? t1 : t2);
        return touchCode;
    }
    if (t1 < lo && t2 > hi) {
        count = 0;
        return 4;
    }
    if (near0(t1)) {
        write(0, t1);
        count = 1;
        if (near1(t2)) {
            write(1, t2);
            count = 2;
        }
        return 1;
    }
    if (near1(t2)) {
        write(0, t2);
        count = 1;
        if (near0(t1)) {
            write(1, t1);
            count = 2;
        }
        return 1;
    }
    if (t1 > tol && t1 < 1.0 - tol && t2 > 1.0 - tol) {
        count = 1;
        write(0, t1);
        return 1;
    }
    if (t2 > tol && t2 < 1.0 - tol && t1 < tol) {
        count = 1;
        write(0, t2);
        return 1;
    }
    // Only parameters lying exactly on a tolerance boundary end here: no crossing is reported.
    count = 0;
    return 0;
}

// The cases that CircleCircleXn and CircleCircleXnOld share before their crossing computations.
// Returns the result code, or -1 when the circles cross and the caller computes the points.
// s, rs are the smaller circle, l, rl the larger and d the distance of the centres.
int CircleCircleCases(const double* c1, const double* c2, double r1, double r2, int& count, double* points,
                      int internalTangency, QVPosition& s, QVPosition& l, double& rs, double& rl, double& d) {
    const double tol = QV_RESABS;
    const bool firstIsSmaller = r1 < r2 + tol;
    s = ToPosition(firstIsSmaller ? c1 : c2);
    l = ToPosition(firstIsSmaller ? c2 : c1);
    rs = firstIsSmaller ? r1 : r2;
    rl = firstIsSmaller ? r2 : r1;
    d = (l - s).len();

    if (d < rl - rs - tol) return 4;
    if (d > rs + rl + tol) return 0;
    if (Within(d, rl - rs, tol) && internalTangency == 0) {
        if (d < tol) {
            count = 0;
            return 3;
        }
        const double phi = std::atan2(s.y() - l.y(), s.x() - l.x());
        count = 1;
        Put(points, 0, QVPosition(s.x() + rs * std::cos(phi), s.y() + rs * std::sin(phi), 0.0));
        return 3;
    }
    if (Within(d, rs + rl, tol)) {
        const double phi = std::atan2(l.y() - s.y(), l.x() - s.x());
        count = 1;
        Put(points, 0, QVPosition(s.x() + rs * std::cos(phi), s.y() + rs * std::sin(phi), 0.0));
        return 3;
    }
    if (d < tol && Within(rs, rl, tol)) {
        count = 0;
        return 3;
    }
    return -1;
}

// Keeps, in order, the points of source for which keep(point) holds; returns how many were kept.
template <class Keep>
int KeepPoints(const double* source, int n, double* kept, Keep keep) {
    int k = 0;
    for (int i = 0; i < n && i < 2; ++i) {
        if (keep(source + 2 * i)) {
            Put(kept, k, source + 2 * i);
            ++k;
        }
    }
    return k;
}

void CopyPoints(const double* source, int n, double* points) {
    for (int i = 0; i < 2 * n; ++i) points[i] = source[i];
}

}  // namespace

int LineLineXn(const double* a1, const double* a2, const double* b1, const double* b2, int& count,
               double* points) {
    const double tol = QV_RESABS;
    count = 0;
    const double Ax = a2[0] - a1[0], Ay = a2[1] - a1[1];
    const double Bx = b2[0] - b1[0], By = b2[1] - b1[1];
    const double wx = b1[0] - a1[0], wy = b1[1] - a1[1];
    const double d = Ax * By - Bx * Ay;
    const double nB = wx * Ay - Ax * wy;
    const double nA = wx * By - Bx * wy;

    if (std::fabs(d) < tol && (std::fabs(nB) < tol || std::fabs(nA) < tol)) {
        const QVUnitVector ua = normalise(QVVector(Ax, Ay, 0.0));
        const QVUnitVector ub = normalise(QVVector(Bx, By, 0.0));
        if (std::fabs((ua * ub).z()) > tol) return 0;  // short segments that are not parallel
        if (Same(a1, a2) || Same(b1, b2)) return 0;    // a degenerate segment
        const QVPosition A1 = ToPosition(a1), A2 = ToPosition(a2);
        const QVPosition B1 = ToPosition(b1), B2 = ToPosition(b2);
        const QVPosition ends[4] = {A1, A2, B1, B2};
        QVPosition found[4];
        int n = 0;
        for (const QVPosition& e : ends) {
            if (!OnSegment(e, A1, A2) || !OnSegment(e, B1, B2)) continue;
            bool seen = false;
            for (int k = 0; k < n && !seen; ++k) seen = (found[k] == e) != 0;
            if (!seen) found[n++] = e;
        }
        // The caller's array holds two points; more than two distinct ends (only possible through
        // the tolerance bands at the ends of the common part) are no usable answer.
        if (n == 1) {
            count = 1;
            Put(points, 0, found[0]);
            return 2;
        }
        if (n == 2) {
            count = 2;
            Put(points, 0, found[0]);
            Put(points, 1, found[1]);
            return 5;
        }
        return 0;
    }
    if (std::fabs(d) < tol) return 7;

    if (Same(a1, b1) || Same(a1, b2)) {
        count = 1;
        Put(points, 0, a1);
        return 2;
    }
    if (Same(a2, b1) || Same(a2, b2)) {
        count = 1;
        Put(points, 0, a2);
        return 2;
    }

    const double sB = nB / d;
    const double sA = nA / d;
    const QVPosition A1 = ToPosition(a1), A2 = ToPosition(a2);
    const QVPosition B1 = ToPosition(b1), B2 = ToPosition(b2);
    int result = 1;
    QVPosition X;
    if (sB < -tol || sB > 1.0 + tol || sA < -tol || sA > 1.0 + tol) {
        result = 6;
        X = SegmentPoint(A1, A2, sA);
    } else {
        auto atEnd = [tol](double s) { return std::fabs(s) < tol || std::fabs(s - 1.0) < tol; };
        // Compute the crossing on the segment in whose interior it lies.
        X = (!atEnd(sB) && atEnd(sA)) ? SegmentPoint(B1, B2, sB) : SegmentPoint(A1, A2, sA);
    }
    count = 1;
    Put(points, 0, X);
    return result;
}

int LineCircleXn(const double* p1, const double* p2, const double* centre, double radius, int& count,
                 double* points) {
    const double tol = QV_RESABS;
    const QVPosition P1 = ToPosition(p1), P2 = ToPosition(p2), C = ToPosition(centre);
    const QVVector v = P2 - P1;
    const QVPosition foot = C.project(P1, v);
    QVVector w = foot - C;
    const double a = w.len();
    if (a > radius + tol) return 0;

    // Half-angle of the chord as seen from the centre.
    double cosT, sinT;
    if (Within(a, radius, tol)) {
        cosT = 1.0;
        sinT = 0.0;
    } else if (a < tol) {
        w = QVVector(0.0, 0.0, 1.0) * v;
        cosT = 0.0;
        sinT = 1.0;
    } else {
        cosT = ClampUnit(a / radius);
        sinT = std::sqrt(1.0 - cosT * cosT);
    }
    const double theta = std::atan2(sinT, cosT);
    const QVPosition X1 = C + radius * normalise(RotateAboutZ(w, theta));
    const QVPosition X2 = C + radius * normalise(RotateAboutZ(w, -theta));

    auto parameter = [&](const QVPosition& X) {
        if (std::fabs(v.x()) > tol) return (X.x() - P1.x()) / v.x();
        if (std::fabs(v.y()) > tol) return (X.y() - P1.y()) / v.y();
        return 0.0;
    };
    double t1 = parameter(X1);
    double t2 = parameter(X2);
    if (t1 > t2 + tol) std::swap(t1, t2);

    if (std::fabs(t1 - t2) >= tol) return ClassifyChord(t1, t2, 2, P1, P2, count, points);
    if (t1 > -tol && t1 < 1.0 + tol) {
        count = 1;
        Put(points, 0, SegmentPoint(P1, P2, t1));
        return 3;
    }
    return 0;
}

int LineCircleXnOld(const double* p1, const double* p2, const double* centre, double radius, int& count,
                    double* points) {
    const double tol = QV_RESABS;
    const QVPosition P1 = ToPosition(p1), P2 = ToPosition(p2), C = ToPosition(centre);
    const QVVector v = P2 - P1;
    const QVVector pc = P1 - C;
    double qa = v % v;
    double qb = 2.0 * (pc % v);
    double qc = pc % pc - radius * radius;
    if (std::fabs(qa) > tol && std::fabs(qb) > tol && std::fabs(qc) > tol) {
        const double m = max1(max1(qa, qb), qc);
        qa /= m;
        qb /= m;
        qc /= m;
    }
    double t[2] = {0.0, 0.0};
    const int k = roots(qa, qb, qc, t, count);
    if (k == 0) return 0;
    if (k == 2) {
        if (t[0] > -tol && t[0] < 1.0 + tol) {
            count = 1;
            Put(points, 0, SegmentPoint(P1, P2, t[0]));
            return 3;
        }
        return 0;
    }
    const double lower = t[0] < t[1] ? t[0] : t[1];
    const double upper = t[0] < t[1] ? t[1] : t[0];
    return ClassifyChord(lower, upper, 1, P1, P2, count, points);
}

int CircleCircleXn(const double* c1, const double* c2, double r1, double r2, int& count, double* points,
                   int internalTangency) {
    QVPosition s, l;
    double rs, rl, d;
    const int code = CircleCircleCases(c1, c2, r1, r2, count, points, internalTangency, s, l, rs, rl, d);
    if (code >= 0) return code;

    const double alpha = std::acos(ClampUnit((rs * rs + d * d - rl * rl) / (2.0 * rs * d)));
    const QVVector u = l - s;
    const QVPosition X1 = s + rs * normalise(RotateAboutZ(u, alpha));
    const QVPosition X2 = s + rs * normalise(RotateAboutZ(u, -alpha));
    if (X1 == X2) {
        count = 1;
        Put(points, 0, X1);
        return 3;
    }
    count = 2;
    Put(points, 0, X1);
    Put(points, 1, X2);
    return 1;
}

int CircleCircleXnOld(const double* c1, const double* c2, double r1, double r2, int& count, double* points,
                      int internalTangency) {
    const double tol = QV_RESABS;
    QVPosition s, l;
    double rs, rl, d;
    const int code = CircleCircleCases(c1, c2, r1, r2, count, points, internalTangency, s, l, rs, rl, d);
    if (code >= 0) return code;

    const double beta = std::atan2(l.y() - s.y(), l.x() - s.x()) + kFullTurn;
    // Foot of the crossing chord on the line from s towards l, measured from s.
    const double foot = (rs * rs + d * d - rl * rl) / (2.0 * d);
    const bool otherSide = !(rl < std::sqrt(d * d + rs * rs) - tol);
    double delta = Within(std::fabs(foot), rs, tol) ? 0.0 : std::acos(ClampUnit(std::fabs(foot) / rs));
    if (otherSide) delta = 3.14159265358979 - delta;

    auto wrap = [](double g) {
        while (g >= kFullTurn) g -= kFullTurn;
        while (g < 0.0) g += kFullTurn;
        return g;
    };
    const double g1 = wrap(beta + delta);
    const double g2 = wrap(beta - delta);
    if (Within(g1, g2, tol)) {
        const QVUnitVector away = normalise(s - l);
        count = 1;
        Put(points, 0, s + rs * away);
        return 3;
    }
    count = 2;
    Put(points, 0, QVPosition(s.x() + rs * std::cos(g1), s.y() + rs * std::sin(g1), 0.0));
    Put(points, 1, QVPosition(s.x() + rs * std::cos(g2), s.y() + rs * std::sin(g2), 0.0));
    return 1;
}

int TestPointOnArc(const double* p, const double* start, const double* end, const double* centre,
                   int direction) {
    const double tol = QV_RESNOR;
    const QVPosition P = ToPosition(p), C = ToPosition(centre);
    QVPosition S = ToPosition(start), E = ToPosition(end);
    if (std::fabs((S - C).len() - (P - C).len()) > tol) return 0;
    // A clockwise arc is the counter-clockwise arc from its end to its start.
    if (direction == 1) std::swap(S, E);

    const double as = atan3(S.y() - C.y(), S.x() - C.x());
    double ae = atan3(E.y() - C.y(), E.x() - C.x());
    double ap = atan3(P.y() - C.y(), P.x() - C.x());
    if (as - ae > tol) ae += kFullTurn;
    if (as - ap > tol) ap += kFullTurn;
    if (!(as - tol < ap && ap < ae + tol)) return 0;

    if (std::fabs(ap - ae) < tol) {
        if (ae > ap) return 1;
        return P == E;
    }
    if (std::fabs(ap - as) < tol && ap <= as) return P == S;
    return 1;
}

double atan3(double y, double x) {
    double a = std::atan2(y, x);
    if (a < -QV_RESNOR) a += kFullTurn;
    return a;
}

int LineArcXn(const double* p1, const double* p2, const double* start, const double* end, const double* centre,
              int direction, int& count, double* points) {
    if (g_int2dTrivialIntersection) {
        if (Same(p1, start) || Same(p1, end)) {
            count = 1;
            Put(points, 0, p1);
            return 2;
        }
        if (Same(p2, start) || Same(p2, end)) {
            count = 1;
            Put(points, 0, p2);
            return 2;
        }
    }
    const double r = (ToPosition(start) - ToPosition(centre)).len();
    int n = 0;
    double found[4] = {0.0, 0.0, 0.0, 0.0};
    const int k = LineCircleXn(p1, p2, centre, r, n, found);
    if (k != 1 && k != 2 && k != 3) {
        count = 0;
        return 0;
    }
    double kept[4] = {0.0, 0.0, 0.0, 0.0};
    const int m = KeepPoints(found, n, kept,
                             [&](const double* q) { return TestPointOnArc(q, start, end, centre, direction); });
    count = m;
    CopyPoints(kept, m, points);
    return m == 0 ? 0 : k;
}

int ArcCircleXn(const double* start, const double* end, const double* centre, const double* circleCentre,
                double radius, int direction, int& count, double* points) {
    const double ra = (ToPosition(start) - ToPosition(centre)).len();
    int n = 0;
    double found[4] = {0.0, 0.0, 0.0, 0.0};
    const int k = CircleCircleXn(centre, circleCentre, ra, radius, n, found, 0);
    auto onArc = [&](const double* q) { return TestPointOnArc(q, start, end, centre, direction); };
    if (k == 1) {
        double kept[4];
        const int m = KeepPoints(found, n, kept, onArc);
        count = m;
        if (m == 0) return 0;
        CopyPoints(kept, m, points);
        return 1;
    }
    if (k == 3) {
        if (Same(centre, circleCentre)) {
            // The arc lies on the circle.
            count = 2;
            Put(points, 0, start);
            Put(points, 1, end);
            return 3;
        }
        double kept[4];
        const int m = KeepPoints(found, n, kept, onArc);
        count = m;
        if (m == 0) return 0;
        CopyPoints(kept, m, points);
        return 3;
    }
    return 0;
}

int ArcArcXn(const double* a1, const double* a2, const double* ac, const double* b1, const double* b2,
             const double* bc, int dirA, int dirB, int& count, double* points, int internalTangency) {
    if (g_int2dTrivialIntersection) {
        if (Same(a1, b1) || Same(a1, b2)) {
            count = 1;
            Put(points, 0, a1);
            return 2;
        }
        if (Same(a2, b1) || Same(a2, b2)) {
            count = 1;
            Put(points, 0, a2);
            return 2;
        }
    }
    const double ra = (ToPosition(a1) - ToPosition(ac)).len();
    const double rb = (ToPosition(b1) - ToPosition(bc)).len();
    int n = 0;
    double found[4] = {0.0, 0.0, 0.0, 0.0};
    const int k = CircleCircleXn(ac, bc, ra, rb, n, found, internalTangency);
    auto onA = [&](const double* q) { return TestPointOnArc(q, a1, a2, ac, dirA); };
    auto onB = [&](const double* q) { return TestPointOnArc(q, b1, b2, bc, dirB); };
    auto onBoth = [&](const double* q) { return onA(q) && onB(q); };

    if (k == 1) {
        double kept[4];
        const int m = KeepPoints(found, n, kept, onBoth);
        count = m;
        if (m == 0) return 0;
        CopyPoints(kept, m, points);
        return 1;
    }
    if (k == 3 && Same(ac, bc)) {
        // Both arcs lie on one circle: report the ends of either that lie on the other.
        count = 0;
        if (onB(a1)) Put(points, count++, a1);
        if (onB(a2)) Put(points, count++, a2);
        if (count > 1) return 3;
        if (onA(b1)) Put(points, count++, b1);
        if (count > 1) return 3;
        if (onA(b2)) Put(points, count++, b2);
        return 3;
    }
    if (k == 3) {
        double kept[4];
        const int m = KeepPoints(found, n, kept, onBoth);
        count = m;
        if (m == 0) return 0;
        CopyPoints(kept, m, points);
        return 3;
    }
    return 0;
}

int roots(double a, double b, double c, double* r, int& count) {
    const double e = 0.1 * QV_RESABS;
    if (std::fabs(a) < e) {
        if (std::fabs(b) < e) {
            count = 0;
            return 0;
        }
        // Linear equation: its one root is reported in the first place.
        r[0] = -c / b;
        count = 1;
    }
    if (std::fabs(b) < e && a != 0.0) {
        const double g = -c / a;
        if (g < -QV_RESABS) {
            count = 0;
            return 0;
        }
        if (g > 0.0) {
            count = 2;
            r[0] = std::sqrt(g);
            r[1] = -std::sqrt(g);
        }
    }
    if (std::fabs(c) < e) {
        count = 2;
        r[0] = 0.0;
        if (a != 0.0) r[1] = -b / a;
    }
    const double D = b * b - 4.0 * a * c;
    if (D < -QV_RESABS) {
        count = 0;
        return 0;
    }
    if (a == 0.0) return 0;
    if (std::fabs(D) < e) {
        if (D > 0.0) {
            const double s = std::sqrt(D);
            r[0] = (-b + s) / (2.0 * a);
            r[1] = (-b - s) / (2.0 * a);
            if (std::fabs(r[0] - r[1]) >= e) return 1;
        }
        r[0] = r[1] = -b / (2.0 * a);
        return 2;
    }
    if (D < 0.0) {
        // A discriminant below zero but within the tolerance band of step 4 is a double root;
        // its square root is not taken.
        r[0] = r[1] = -b / (2.0 * a);
        return 2;
    }
    const double s = std::sqrt(D);
    r[0] = (-b + s) / (2.0 * a);
    r[1] = (-b - s) / (2.0 * a);
    return 1;
}

double AngleBetweenVectors(double x1, double y1, double x2, double y2) {
    return std::atan2(y1, x1) - std::atan2(y2, x2);
}

double max1(double a, double b) { return a > b + QV_RESABS ? a : b; }

int IsOnLine(double x1, double y1, double x2, double y2, double px, double py) {
    const double tol = QV_RESABS;
    const double xlo = (x1 < x2 - tol ? x1 : x2) - 1.0;
    const double xhi = (x1 < x2 - tol ? x2 : x1) + 1.0;
    const double ylo = (y1 < y2 - tol ? y1 : y2) - 1.0;
    const double yhi = (y1 < y2 - tol ? y2 : y1) + 1.0;
    if (px <= xlo - tol || px >= xhi + tol || py <= ylo - tol || py >= yhi + tol) return 0;
    const double p1[2] = {x1, y1};
    const double p2[2] = {x2, y2};
    const double centre[2] = {px, py};
    int count = 0;
    double points[4];
    return LineCircleXn(p1, p2, centre, 2.0, count, points) == 1 ? 1 : 0;
}

void SetInt2dTrivialIntersection(int on) { g_int2dTrivialIntersection = on; }

int GetInt2dTrivialIntersection() { return g_int2dTrivialIntersection; }

double GetSignedAreaOfPolygon(int n, const QVPosition* points, const QVUnitVector& normal) {
    if (n <= 2 || points == nullptr) return 0.0;
    QVVector sum;
    for (int i = 0; i < n; ++i) {
        const QVPosition& p = points[i];
        const QVPosition& q = points[(i + 1) % n];
        sum += QVVector(p.x(), p.y(), p.z()) * QVVector(q.x(), q.y(), q.z());
    }
    return (normal % sum) / 2.0;
}
