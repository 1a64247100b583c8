#include "turning/generator/HalfProfile.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/geometry/TurnAxisGeometry.h"

namespace {

constexpr double kPi = 3.14159265358979;

double Radius(const QVPosition& p) { return std::hypot(p.y(), p.z()); }

// The point turned about the X axis by the angle.
QVPosition Turned(const QVPosition& p, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return QVPosition(p.x(), c * p.y() - s * p.z(), s * p.y() + c * p.z());
}

int OnFace(const QVFace& face, const QVPosition& p, double tolerance) {
    const double d = face.GetDistanceTo(p);
    return d >= 0.0 && d < tolerance ? 1 : 0;
}

// 1 when turning the point a little either way about the axis keeps it on the face.
int StaysOnFaceWhenTurned(const QVFace& face, const QVPosition& p, double tolerance) {
    if (Radius(p) < tolerance) return 0;
    for (double angle : {0.02, -0.02, 0.5 * kPi})
        if (OnFace(face, Turned(p, angle), tolerance)) return 1;
    return 0;
}

// 1 for a face that turning about the X axis maps onto its own surface: a plane square to the
// axis, a cylinder, cone or torus about it, a sphere centred on it; a free-form face when its
// points stay on it as it turns.
int IsFaceOfRevolution(const QVFace& face, const QVPosition& sample, double tolerance) {
    int kind = 7, approximated = 0;
    QVPosition point;
    QVUnitVector axis;
    double first = 0.0, second = 0.0;
    GetFaceSurfaceData(face, kind, approximated, point, axis, first, second);
    const QVUnitVector x(1.0, 0.0, 0.0);
    const QVPosition origin(0.0, 0.0, 0.0);
    switch (kind) {
        case 0: return parallel(face.GetPlaneNormal(), x) != 0 ? 1 : 0;
        case 1:
        case 3: return AreAxesCollinear(x, origin, axis, point);
        case 2: return std::hypot(point.y(), point.z()) < tolerance ? 1 : 0;
        default: return StaysOnFaceWhenTurned(face, sample, tolerance);
    }
}

// The corner (x, r) of a coedge that runs round the axis at one height and one radius.
int CircleCorner(const QVCoEdge& coedge, double tolerance, QVPosition& corner) {
    // A coedge without a curve is a point where the face closes on the axis.
    if (GetCurveOfEdge(coedge.GetEdge()).GetTag() == 0) return 0;
    QVPosition highest, lowest;
    if (!GetCoEdgeExtremesAlongDir(coedge, QVUnitVector(1, 0, 0), highest, lowest)) return 0;
    if (highest.x() - lowest.x() > tolerance) return 0;
    const QVPosition samples[4] = {GetCoEdgeStartPos(coedge), coedge.GetMidPos(), highest, lowest};
    const double r = Radius(samples[0]);
    for (const QVPosition& s : samples)
        if (std::fabs(Radius(s) - r) > tolerance || std::fabs(s.x() - samples[0].x()) > tolerance) return 0;
    corner = QVPosition(samples[0].x(), r, 0.0);
    return 1;
}

void AddCorner(std::vector<QVPosition>& corners, const QVPosition& p, double tolerance) {
    for (const QVPosition& q : corners)
        if (q.distance(p) < tolerance) return;
    corners.push_back(p);
}

// The circle through three points of the XY plane; 0 when they are collinear.
int CircleThrough(const QVPosition& a, const QVPosition& b, const QVPosition& c, QVPosition& centre, double& r) {
    const double d = 2.0 * (a.x() * (b.y() - c.y()) + b.x() * (c.y() - a.y()) + c.x() * (a.y() - b.y()));
    if (std::fabs(d) < 1e-12) return 0;
    const double a2 = a.x() * a.x() + a.y() * a.y(), b2 = b.x() * b.x() + b.y() * b.y(),
                 c2 = c.x() * c.x() + c.y() * c.y();
    const double ux = (a2 * (b.y() - c.y()) + b2 * (c.y() - a.y()) + c2 * (a.y() - b.y())) / d;
    const double uy = (a2 * (c.x() - b.x()) + b2 * (a.x() - c.x()) + c2 * (b.x() - a.x())) / d;
    centre = QVPosition(ux, uy, 0.0);
    r = centre.distance(a);
    return 1;
}

double DistanceToLine(const QVPosition& p, const QVPosition& a, const QVPosition& b) {
    const QVVector ab = b - a;
    const double len = ab.len();
    if (len < 1e-12) return p.distance(a);
    return (QVVector(p - a) * ab).len() / len;
}

HalfProfileSegment Reversed(const HalfProfileSegment& s) {
    HalfProfileSegment r = s;
    std::swap(r.start, r.end);
    return r;
}

// The angle swept from a to b about c through m, signed (counter-clockwise positive).
double ArcSweep(const HalfProfileSegment& s) {
    auto angle = [&](const QVPosition& p) { return std::atan2(p.y() - s.centre.y(), p.x() - s.centre.x()); };
    const double a0 = angle(s.start), am = angle(s.mid), a1 = angle(s.end);
    auto ccw = [](double from, double to) {
        double d = to - from;
        while (d < 0.0) d += 2.0 * kPi;
        while (d >= 2.0 * kPi) d -= 2.0 * kPi;
        return d;
    };
    const double total = ccw(a0, a1);
    return ccw(a0, am) <= total ? total : total - 2.0 * kPi;
}

// The segments' ends in a grid of cells twice the tolerance wide, so that the ends near a point
// are found among the nine cells round it.
class EndIndex {
public:
    explicit EndIndex(double tolerance) : m_cell(std::max(2.0 * tolerance, 1e-12)) {}
    void Add(const QVPosition& p, int segment) { m_cells[Key(Cell(p.x()), Cell(p.y()))].push_back(segment); }
    template <class Visitor>
    void Visit(const QVPosition& p, Visitor visit) const {
        const long long cx = Cell(p.x()), cy = Cell(p.y());
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                const auto it = m_cells.find(Key(cx + dx, cy + dy));
                if (it == m_cells.end()) continue;
                for (int k : it->second) visit(k);
            }
    }

private:
    long long Cell(double v) const { return static_cast<long long>(std::floor(v / m_cell)); }
    static std::pair<long long, long long> Key(long long x, long long y) { return {x, y}; }
    double m_cell;
    std::map<std::pair<long long, long long>, std::vector<int>> m_cells;
};

}  // namespace

int MakeFaceHalfProfileSegment(const QVFace& face, double tolerance, HalfProfileSegment& segment) {
    QVTagList coedges;
    GetFaceAllLoopEdges(face, &coedges);
    // Points of the face: the middles of the coedges that do not run round the axis (seams, the
    // edges of openings) and the face's interior point. Every point of a face of revolution turns
    // into its profile.
    std::vector<QVPosition> samples;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        QVPosition corner;
        const QVCoEdge coedge(coedges[i]);
        if (!CircleCorner(coedge, tolerance, corner) && GetCurveOfEdge(coedge.GetEdge()).GetTag())
            samples.push_back(coedge.GetMidPos());
    }
    const QVPosition inside = GetFaceInteriorPoint(face);
    if (OnFace(face, inside, tolerance)) samples.push_back(inside);
    if (samples.empty()) return 0;
    const QVPosition sample = samples.front();
    if (!IsFaceOfRevolution(face, sample, tolerance)) return 0;
    std::vector<QVPosition> corners;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        QVPosition corner;
        if (CircleCorner(QVCoEdge(coedges[i]), tolerance, corner)) AddCorner(corners, corner, tolerance);
    }
    for (std::size_t i = 0, n = corners.size(); i < n; ++i) {
        const QVPosition foot(corners[i].x(), 0.0, 0.0);
        if (OnFace(face, foot, tolerance)) AddCorner(corners, foot, tolerance);
    }
    if (corners.size() < 2) return 0;
    // The ends are the two corners farthest apart.
    std::size_t bi = 0, bj = 1;
    for (std::size_t i = 0; i < corners.size(); ++i)
        for (std::size_t j = i + 1; j < corners.size(); ++j)
            if (corners[i].distance(corners[j]) > corners[bi].distance(corners[bj])) {
                bi = i;
                bj = j;
            }
    segment = HalfProfileSegment();
    segment.start = corners[bi];
    segment.end = corners[bj];
    segment.face = face.GetTag();
    // The middle: a sample away from both ends.
    segment.mid = interpolate(0.5, segment.start, segment.end);
    for (const QVPosition& p : samples) {
        const QVPosition m(p.x(), Radius(p), 0.0);
        if (m.distance(segment.start) > 10.0 * tolerance && m.distance(segment.end) > 10.0 * tolerance) {
            segment.mid = m;
            break;
        }
    }
    if (DistanceToLine(segment.mid, segment.start, segment.end) > tolerance &&
        CircleThrough(segment.start, segment.mid, segment.end, segment.centre, segment.radius))
        segment.isArc = 1;
    return 1;
}

int BuildHalfProfile(const QVBody& body, double tolerance, std::vector<HalfProfileSegment>& loop) {
    loop.clear();
    std::vector<HalfProfileSegment> pool;
    EndIndex ends(tolerance);
    QVTagList faces;
    body.GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i) {
        HalfProfileSegment s;
        if (!MakeFaceHalfProfileSegment(QVFace(faces[i]), tolerance, s)) continue;
        // Faces split about the axis give one segment between them.
        bool known = false;
        ends.Visit(s.start, [&](int k) {
            const HalfProfileSegment& o = pool[k];
            known = known || (((o.start.distance(s.start) < tolerance && o.end.distance(s.end) < tolerance) ||
                               (o.start.distance(s.end) < tolerance && o.end.distance(s.start) < tolerance)) &&
                              o.mid.distance(s.mid) < 10.0 * s.start.distance(s.end));
        });
        if (known) continue;
        ends.Add(s.start, static_cast<int>(pool.size()));
        ends.Add(s.end, static_cast<int>(pool.size()));
        pool.push_back(s);
    }
    if (pool.empty()) return 0;
    std::vector<char> used(pool.size(), 0);
    std::size_t left = pool.size() - 1;
    used[0] = 1;
    // The unused segment first in the pool with an end at the point; -1 when none.
    auto meeting = [&](const QVPosition& point) {
        int best = -1;
        ends.Visit(point, [&](int k) {
            if (used[k] || (best >= 0 && k > best)) return;
            if (pool[k].start.distance(point) < tolerance || pool[k].end.distance(point) < tolerance) best = k;
        });
        return best;
    };
    loop.push_back(pool.front());
    // Each pass takes one segment that meets the chain's end; the pool bounds the passes.
    for (int next = meeting(loop.back().end); left > 0 && next >= 0; next = meeting(loop.back().end)) {
        const QVPosition tail = loop.back().end;
        loop.push_back(pool[next].start.distance(tail) < tolerance ? pool[next] : Reversed(pool[next]));
        used[next] = 1;
        --left;
    }
    if (left > 0) {
        // The chain may have started in the middle of an open run: grow it backwards too.
        std::vector<HalfProfileSegment> before;
        QVPosition head = loop.front().start;
        for (int previous = meeting(head); left > 0 && previous >= 0; previous = meeting(head)) {
            before.push_back(pool[previous].end.distance(head) < tolerance ? pool[previous] : Reversed(pool[previous]));
            used[previous] = 1;
            --left;
            head = before.back().start;
        }
        if (left > 0) {
            loop.clear();
            return 0;
        }
        loop.insert(loop.begin(), before.rbegin(), before.rend());
    }
    const QVPosition first = loop.front().start, last = loop.back().end;
    if (first.distance(last) >= tolerance) {
        // Only a run that starts and ends on the axis closes along it.
        if (std::fabs(first.y()) >= tolerance || std::fabs(last.y()) >= tolerance) {
            loop.clear();
            return 0;
        }
        HalfProfileSegment axis;
        axis.start = last;
        axis.end = first;
        axis.mid = interpolate(0.5, last, first);
        loop.push_back(axis);
    }
    // Each segment ends where the next starts: the sheet is made from the starts, and the loop's
    // measures must be those of the sheet.
    for (std::size_t i = 0; i < loop.size(); ++i) {
        HalfProfileSegment& s = loop[i];
        s.end = loop[(i + 1) % loop.size()].start;
        if (s.isArc) s.isArc = CircleThrough(s.start, s.mid, s.end, s.centre, s.radius);
    }
    if (HalfProfileSweptVolumeFactor(loop) < 0.0) {
        std::reverse(loop.begin(), loop.end());
        for (HalfProfileSegment& s : loop) s = Reversed(s);
    }
    return 1;
}

double HalfProfileArcSweep(const HalfProfileSegment& arc) { return ArcSweep(arc); }

QVPosition HalfProfileArcPoint(const HalfProfileSegment& arc, double fraction) {
    const double t0 = std::atan2(arc.start.y() - arc.centre.y(), arc.start.x() - arc.centre.x());
    const double t = t0 + fraction * ArcSweep(arc);
    return QVPosition(arc.centre.x() + arc.radius * std::cos(t), arc.centre.y() + arc.radius * std::sin(t), 0.0);
}

double HalfProfileSweptVolumeFactor(const std::vector<HalfProfileSegment>& loop) {
    // Green's theorem: the integral of y over the enclosed area equals the loop integral of
    // -y^2 / 2 dx, with the loop run counter-clockwise.
    double sum = 0.0;
    for (const HalfProfileSegment& s : loop) {
        if (!s.isArc) {
            const double y0 = s.start.y(), y1 = s.end.y();
            sum -= (s.end.x() - s.start.x()) * (y0 * y0 + y0 * y1 + y1 * y1) / 6.0;
            continue;
        }
        // x = cx + r cos t, y = cy + r sin t, integrated with Gauss-Legendre on pieces of the arc:
        // exact to rounding for this smooth integrand.
        const double cy = s.centre.y(), r = s.radius;
        const double t0 = std::atan2(s.start.y() - cy, s.start.x() - s.centre.x());
        const double t1 = t0 + ArcSweep(s);
        const int pieces = 64;
        const double nodes[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                                 0.9061798459386640};
        const double weights[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                                   0.2369268850561891};
        double arc = 0.0;
        for (int k = 0; k < pieces; ++k) {
            const double a = t0 + (t1 - t0) * k / pieces, b = t0 + (t1 - t0) * (k + 1) / pieces;
            for (int g = 0; g < 5; ++g) {
                const double t = 0.5 * (a + b) + 0.5 * (b - a) * nodes[g];
                const double y = cy + r * std::sin(t);
                const double dx = -r * std::sin(t);
                arc += weights[g] * 0.5 * (b - a) * (-0.5 * y * y * dx);
            }
        }
        sum += arc;
    }
    return sum;
}
