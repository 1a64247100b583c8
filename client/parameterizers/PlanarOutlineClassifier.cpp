// The planar outline classifier: a fixed sequence of shape tests over the outer loop of a face.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "MIL/para/MDL/CoEdgeExtremes.h"
#include "MIL/para/MDL/MDLFace.h"
#include "MIL/para/MDL/MDLLoop.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVOutlineShape.h"

namespace {

constexpr double kOutlinePi = 3.14159265358979;
constexpr double kOutlineHalfPi = 1.5707963267949;

char* CopyOutlineText(const char* text) {
    if (!text) return nullptr;
    const size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

// One coedge of the walk: its kind (0 line, 1 arc), ends, unit tangents and, for an arc, centre
// and radius (centre to start). A visit the walk joins from several coedges lists their places in
// the walk in `parts`, in the order they were joined: the first `wrap` of them form one run and
// the rest, when the run goes on through the start coedge, the first visit's run joined after it.
// A B-curve coedge that lies on a line or a circle is read as that line or arc (`onBCurve`): its
// ends are the coedge's, its tangents, centre, radius and `length` those of the line or arc.
struct OutlineVisit {
    QVCoEdge coedge;
    int kind = 8;
    QVPosition start, end, centre;
    QVUnitVector startTangent, endTangent;
    double radius = 0.0;
    bool onBCurve = false;
    double length = 0.0;
    std::vector<int> parts;
    size_t wrap = 0;
};

// The circle through three points: its centre and the unit normal of their plane (a to b to c
// turning positively about it); 0 when the points lie on one line.
int CircleThroughPoints(const QVPosition& a, const QVPosition& b, const QVPosition& c, QVPosition& centre,
                        QVUnitVector& normal) {
    const QVVector u = a - c, v = b - c;
    const QVVector w = u * v;
    const double ww = w % w;
    if (!(ww > QV_RESNOR * QV_RESNOR)) return 0;
    const QVVector offset = (((u % u) * v - (v % v) * u) * w) / (2.0 * ww);
    centre = c + offset;
    normal = normalise(w);
    return 1;
}

// Samples along a B-curve coedge from its start to its end, both included: more for curves with
// more vertices, so that each span is looked at several times.
int SampleBCurveCoEdge(const QVCoEdge& coedge, std::vector<QVPosition>& points) {
    int vertices = 0;
    int* header = nullptr;
    double* knots = nullptr;
    double* poles = nullptr;
    if (coedge.GetEdge().GetCurve().GetBCurveData(header, knots, poles).GetStatus() == MIL_OK && header)
        vertices = header[2];
    delete[] header;
    delete[] knots;
    delete[] poles;
    const int n = std::max(32, std::min(256, 8 * vertices));
    double t0 = 0.0, t1 = 0.0;
    if (coedge.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr).GetStatus() != MIL_OK) return 0;
    std::vector<double> t(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) t[static_cast<size_t>(i)] = t0 + (t1 - t0) * i / n;
    points.assign(t.size(), QVPosition());
    return coedge.GetPositionsAtParams(t.data(), n + 1, points.data()).GetStatus() == MIL_OK ? 1 : 0;
}

// 1 when the sampled points run from the first to the last along the line through them: each
// within QV_RESABS of it, and each step forward along it, its direction within the angle
// tolerance of the line's (steps too short to have a direction are passed over).
int PointsRunOnLine(const std::vector<QVPosition>& points, QVUnitVector& along) {
    const QVPosition& a = points.front();
    const QVVector chord = points.back() - a;
    if (!(chord.len() > QV_RESABS)) return 0;
    along = normalise(chord);
    for (size_t i = 1; i < points.size(); ++i) {
        const QVVector d = points[i] - a;
        if (!((d - (d % along) * along).len() < QV_RESABS)) return 0;
        const QVVector step = points[i] - points[i - 1];
        if (step.len() > QV_RESNOR && parallel(step, along) != 1) return 0;
    }
    return 1;
}

// 1 when the sampled points run along the circle about the centre in the plane of the normal: each
// within QV_RESABS of the radius (the first point's distance) and of the plane, each step turning
// the positive way about the normal by less than a half turn, square to the radius through its
// middle within the angle tolerance (steps too short to have a direction are passed over).
int PointsRunOnCircle(const std::vector<QVPosition>& points, const QVPosition& centre,
                      const QVUnitVector& normal) {
    const double r = centre.distance(points.front());
    if (!(r > QV_RESABS)) return 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const QVVector d = points[i] - centre;
        if (!(std::fabs(d.len() - r) < QV_RESABS) || !(std::fabs(d % normal) < QV_RESABS)) return 0;
        if (i == 0) continue;
        const QVVector back = points[i - 1] - centre;
        if (!((back * d) % normal > 0.0)) return 0;
        const QVVector step = points[i] - points[i - 1];
        if (step.len() > QV_RESNOR && perpendicular(step, 0.5 * (back + d)) != 1) return 0;
    }
    return 1;
}

// A B-curve coedge whose sampled points run along the line through its ends is that line; one
// whose points run along a circle is that arc: the circle the edge layer gives the edge when its
// points run on it, else the circle through the coedge's ends and its middle point (through three
// points a third apart when the coedge is closed). The visit's ends stay those of the coedge; its
// tangents, centre, radius and length become those of the line or arc. Any other B-curve keeps
// the reading it has.
void ReadBCurveShape(const QVCoEdge& coedge, OutlineVisit& visit) {
    std::vector<QVPosition> points;
    if (!SampleBCurveCoEdge(coedge, points)) return;
    points.front() = visit.start;
    points.back() = visit.end;
    QVUnitVector along;
    if (PointsRunOnLine(points, along)) {
        visit.kind = 0;
        visit.startTangent = visit.endTangent = along;
        visit.onBCurve = true;
        visit.length = visit.start.distance(visit.end);
        return;
    }
    const size_t n = points.size() - 1;
    const bool closed = !(visit.start.distance(visit.end) > QV_RESABS);
    QVPosition centre;
    QVUnitVector normal;
    const int made = closed ? CircleThroughPoints(visit.start, points[n / 3], points[2 * n / 3], centre, normal)
                            : CircleThroughPoints(visit.start, points[n / 2], visit.end, centre, normal);
    if (!made) return;
    if (visit.kind == 1 && PointsRunOnCircle(points, visit.centre, normal))
        centre = visit.centre;
    else if (!PointsRunOnCircle(points, centre, normal))
        return;
    const QVVector s = visit.start - centre, e = visit.end - centre;
    double sweep = std::atan2((s * e) % normal, s % e);
    if (closed || sweep <= 0.0) sweep += 2.0 * kOutlinePi;
    visit.kind = 1;
    visit.centre = centre;
    visit.radius = centre.distance(visit.start);
    visit.startTangent = normalise(normal * s);
    visit.endTangent = normalise(normal * e);
    visit.onBCurve = true;
    visit.length = visit.radius * sweep;
}

int ReadOutlineVisit(const QVCoEdge& coedge, OutlineVisit& visit) {
    if (coedge.IsNull()) return 0;
    visit.coedge = coedge;
    QVPosition centre;
    double r = 0.0;
    visit.kind = coedge.GetCircleParams(&centre, &r);
    const MILResult<QVPosition> s = coedge.GetStartPos();
    const MILResult<QVPosition> e = coedge.GetEndPos();
    if (s.GetStatus() != MIL_OK || e.GetStatus() != MIL_OK) return 0;
    visit.start = s.GetValue();
    visit.end = e.GetValue();
    visit.startTangent = coedge.GetStartTangent();
    visit.endTangent = coedge.GetEndTangent();
    if (visit.kind == 1) {
        visit.centre = centre;
        visit.radius = centre.distance(visit.start);
    }
    if (coedge.GetCurveCircleParams(nullptr, nullptr) == MIL_CURVE_BCURVE) ReadBCurveShape(coedge, visit);
    return 1;
}

int OutlineEdgeCount(int face) {
    const MILResult<int> n = MDLFace(face).GetNumEdges();
    return n.GetStatus() == MIL_OK ? n.GetValue() : 0;
}

int OutlineLoopCount(int face) {
    const MILResult<int> n = CountFaceLoops(MILFace(face));
    return n.GetStatus() == MIL_OK ? n.GetValue() : 0;
}

QVUnitVector OutlinePlaneNormal(int face) {
    const MILResult<QVUnitVector> n = GetPlanarFaceNormal(MILFace(face));
    return n.GetStatus() == MIL_OK ? n.GetValue() : QVUnitVector();
}

// A walk of the rectangle, U and tee tests: 1 in ok when it stayed within its limit of visits,
// with the places of its straight (lines) and arc visits (arcs).
struct OutlineWalk {
    int ok = 0;
    std::vector<OutlineVisit> visits;
    std::vector<int> lines, arcs;
};

class MeasuredOutline;
int WalkOutline(MeasuredOutline& outline, int limit, OutlineWalk& walk);

// The outline of a face as the shape tests read it, each kernel query made once however many
// tests ask: the face's edge and loop counts, its plane normal, the coedges of the walk from the
// start coedge (each followed by its next) with their ends, tangents and circles, read when a test
// first reaches them, and the walks of the rectangle, U and tee tests. A coedge's length, the
// costliest query on free-form edges, is asked only when a test reads the length of a visit.
class MeasuredOutline {
public:
    explicit MeasuredOutline(int face) : m_face(face) {}

    int Face() const { return m_face; }

    int EdgeCount() {
        if (m_edges < 0) m_edges = OutlineEdgeCount(m_face);
        return m_edges;
    }

    int LoopCount() {
        if (m_loops < 0) m_loops = OutlineLoopCount(m_face);
        return m_loops;
    }

    const QVUnitVector& Normal() {
        if (!m_hasNormal) {
            m_normal = OutlinePlaneNormal(m_face);
            m_hasNormal = true;
        }
        return m_normal;
    }

    // 1 when the first loop has a first coedge: the walk then starts there; otherwise it starts at
    // the first coedge of the next loop.
    int FirstLoopStarts() {
        Place(0);
        return m_firstLoopStarts;
    }

    // The place of the walk's coedge at step i among the coedges read (the walk comes back to its
    // start after a loop's coedges, and the steps after that are the same coedges again); -1 when
    // the walk has met a null coedge at or before step i.
    int Place(int i) {
        if (m_chain.empty()) {
            const QVLoop loop = GetFaceFirstLoop(QVFace(m_face));
            QVCoEdge first = loop.IsNull() ? QVCoEdge() : loop.GetFirstCoEdge();
            m_firstLoopStarts = first.IsNull() ? 0 : 1;
            if (first.IsNull() && !loop.IsNull()) first = loop.GetNext().GetFirstCoEdge();
            m_chain.push_back(first);
        }
        while (m_period == 0 && static_cast<int>(m_chain.size()) <= i) {
            if (m_chain.back().IsNull()) return -1;
            const QVCoEdge next = m_chain.back().GetNext();
            if (!next.IsNull() && next.GetTag() == m_chain.front().GetTag())
                m_period = static_cast<int>(m_chain.size());
            else
                m_chain.push_back(next);
        }
        const int at = m_period > 0 ? i % m_period : i;
        return m_chain[static_cast<size_t>(at)].IsNull() ? -1 : at;
    }

    QVCoEdge CoEdgeAt(int i) {
        const int at = Place(i);
        return at < 0 ? QVCoEdge() : m_chain[static_cast<size_t>(at)];
    }

    // The visit of the walk's coedge at step i; null for a null coedge or one whose ends cannot
    // be read.
    const OutlineVisit* Read(int i) {
        const int at = Place(i);
        if (at < 0) return nullptr;
        const size_t k = static_cast<size_t>(at);
        if (m_reads.size() <= k) {
            m_reads.resize(m_chain.size());
            m_readState.resize(m_chain.size(), 0);
        }
        if (m_readState[k] == 0) m_readState[k] = ReadOutlineVisit(m_chain[k], m_reads[k]) ? 1 : 2;
        return m_readState[k] == 1 ? &m_reads[k] : nullptr;
    }

    // The length of the walk's coedge at step i, asked of the kernel once.
    double CoEdgeLength(int i) {
        const int at = Place(i);
        if (at < 0) return 0.0;
        const size_t k = static_cast<size_t>(at);
        if (m_lengths.size() <= k) {
            m_lengths.resize(m_chain.size(), 0.0);
            m_hasLength.resize(m_chain.size(), 0);
        }
        if (!m_hasLength[k]) {
            const OutlineVisit* read = Read(i);
            m_lengths[k] = read && read->onBCurve ? read->length : m_chain[k].GetLength();
            m_hasLength[k] = 1;
        }
        return m_lengths[k];
    }

    // The length of a visit of a walk: the lengths of its coedges summed in the order they were
    // joined, each run on its own before the two runs are added.
    double VisitLength(const OutlineVisit& visit) {
        double first = 0.0, second = 0.0;
        for (size_t j = 0; j < visit.parts.size(); ++j) {
            const double l = CoEdgeLength(visit.parts[j]);
            if (j == 0)
                first = l;
            else if (j < visit.wrap)
                first += l;
            else if (j == visit.wrap)
                second = l;
            else
                second += l;
        }
        return visit.wrap < visit.parts.size() ? first + second : first;
    }

    // The walk with at most limit visits.
    const OutlineWalk& Walk(int limit) {
        for (auto& [l, walk] : m_walks)
            if (l == limit) return walk;
        m_walks.emplace_back(limit, OutlineWalk());
        OutlineWalk& walk = m_walks.back().second;
        walk.ok = WalkOutline(*this, limit, walk);
        return walk;
    }

private:
    int m_face;
    int m_edges = -1;
    int m_loops = -1;
    bool m_hasNormal = false;
    QVUnitVector m_normal;
    int m_firstLoopStarts = 0;
    std::vector<QVCoEdge> m_chain;
    int m_period = 0;
    // A deque, so that the visits handed out stay where they are while later ones are read.
    std::deque<OutlineVisit> m_reads;
    std::vector<char> m_readState;
    std::vector<double> m_lengths;
    std::vector<char> m_hasLength;
    std::vector<std::pair<int, OutlineWalk>> m_walks;
};

// 1 when b runs on from the end of a as the same line (both straight, same direction) or on the
// same circle (same centre and radius, tangent at the join): the two are one side or one arc of the
// outline that the face's edges split, as edges of free-form curves are split where the kernel
// cannot merge them.
int VisitContinues(const OutlineVisit& a, const OutlineVisit& b) {
    if (a.kind != b.kind || !(a.end == b.start)) return 0;
    if (parallel(a.endTangent, b.startTangent) != 1) return 0;
    if (a.kind == 0) return parallel(a.startTangent, b.endTangent) == 1;
    if (a.kind != 1 || !(std::fabs(a.radius - b.radius) < QV_RESABS)) return 0;
    return a.centre.distance(b.centre) < QV_RESABS;
}

// b's run goes on a's; wrap says that b is the first visit put after the last one.
void JoinVisit(OutlineVisit& a, const OutlineVisit& b, bool wrap) {
    a.end = b.end;
    a.endTangent = b.endTangent;
    const size_t before = a.parts.size();
    a.parts.insert(a.parts.end(), b.parts.begin(), b.parts.end());
    a.wrap = wrap ? before : a.parts.size();
}

// The walk of the rectangle, U and tee tests: the coedges (over all loops of the face) from the
// start coedge, each followed by its next, lines and arcs only; each run of coedges on one line or
// one circle is one visit, and at most limit visits are taken.
int WalkOutline(MeasuredOutline& outline, int limit, OutlineWalk& walk) {
    const int n = outline.EdgeCount();
    if (n <= 0) return 0;
    if (outline.Place(0) < 0) return 0;
    std::vector<OutlineVisit>& visits = walk.visits;
    for (int i = 0; i < n; ++i) {
        const OutlineVisit* read = outline.Read(i);
        if (!read || (read->kind != 0 && read->kind != 1)) return 0;
        OutlineVisit visit = *read;
        visit.parts.assign(1, i);
        visit.wrap = 1;
        if (!visits.empty() && VisitContinues(visits.back(), visit))
            JoinVisit(visits.back(), visit, false);
        else
            visits.push_back(std::move(visit));
        // One visit more than the limit may still join the first one below.
        if (static_cast<int>(visits.size()) > limit + 1) return 0;
    }
    // The run through the start coedge: the last visit goes before the first.
    if (visits.size() > 1 && VisitContinues(visits.back(), visits.front())) {
        OutlineVisit last = visits.back();
        visits.pop_back();
        JoinVisit(last, visits.front(), true);
        visits.front() = std::move(last);
    }
    if (static_cast<int>(visits.size()) > limit) return 0;
    for (size_t i = 0; i < visits.size(); ++i)
        (visits[i].kind == 0 ? walk.lines : walk.arcs).push_back(static_cast<int>(i));
    return 1;
}

double OutlineAngle(const QVVector& a, const QVVector& b) {
    double angle = 0.0;
    a.angle(b, angle);
    return angle;
}

double ClampedDot(const QVVector& a, const QVVector& b) { return std::max(-1.0, std::min(1.0, a % b)); }

// Distance from the start of A to the line through the start of B along B's start tangent.
double OutlineLineDistance(const OutlineVisit& a, const OutlineVisit& b) {
    return a.start.distance(a.start.project(b.start, b.startTangent));
}

// An arc between two lines into which it runs tangentially at both ends.
int ArcIsTangentBetweenLines(const std::vector<OutlineVisit>& v, int i) {
    const int n = static_cast<int>(v.size());
    const OutlineVisit& prev = v[(i + n - 1) % n];
    const OutlineVisit& next = v[(i + 1) % n];
    if (prev.kind != 0 || next.kind != 0) return 0;
    return parallel(v[i].startTangent, prev.endTangent) == 1 && parallel(v[i].endTangent, next.startTangent) == 1;
}

QVPosition OutlineFaceCentroid(int face) {
    QVPosition centre;
    // A face that is the whole of a sheet body is measured in that body: a sheet made of the face
    // would be a copy of it, measured the same.
    const QVBody owner = GetBodyOfFace(QVFace(face));
    if (!owner.IsNull() && owner.IsSheet() == 1 && owner.GetNumFaces() == 1 &&
        owner.GetMassProperties(&centre, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr) == 1)
        return centre;
    centre = QVPosition();
    QVBody sheet = CreateFaceSheetBody(QVFace(face));
    if (!sheet.IsNull()) {
        sheet.GetMassProperties(&centre, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr);
        sheet.DeleteBody();
    }
    return centre;
}


// The bounding lengths of an irregular outline into P1 (larger) and P2 (smaller).
void ComputeOutlineBoundingLengths(MeasuredOutline& outline, double P[20]) {
    P[1] = P[2] = 0.0;
    const int face = outline.Face();
    const QVUnitVector N = outline.Normal();
    if (N == QVNullVector) {
        P[0] = 0.0;
        return;
    }
    QVVector u, v;
    if (parallel(N, QVXAxis) != 0) {
        u = QVYAxis;
        v = QVZAxis;
    } else if (parallel(N, QVYAxis) != 0) {
        u = QVXAxis;
        v = QVZAxis;
    } else if (parallel(N, QVZAxis) != 0) {
        u = QVYAxis;
        v = QVXAxis;
    } else {
        // Two in-plane axes at right angles: the extents do not depend on which pair is taken
        // beyond the outline's own orientation in its plane.
        const QVVector reference = std::fabs(N.x()) < 0.9 ? QVVector(1, 0, 0) : QVVector(0, 1, 0);
        u = normalise(N * reference);
        v = normalise(N * u);
    }
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    // Each coedge is sampled once for its extremes along both axes.
    const QVUnitVector axes[2] = {QVUnitVector(u), QVUnitVector(v)};
    std::vector<QVPosition> points[2];
    for (int i = 0; i < outer.num_entry(); ++i) {
        QVPosition high[2], low[2];
        if (GetCoEdgeExtremePoints(MILCoEdge(outer[i]), 2, axes, high, low).GetStatus() != MIL_OK) continue;
        for (int k = 0; k < 2; ++k) {
            points[k].push_back(high[k]);
            points[k].push_back(low[k]);
        }
    }
    auto extent = [](const std::vector<QVPosition>& points, const QVVector& axis) {
        double best = 0.0;
        for (size_t i = 0; i < points.size(); ++i)
            for (size_t j = i + 1; j < points.size(); ++j) best = std::max(best, std::fabs((points[j] - points[i]) % axis));
        return best;
    };
    const double b = extent(points[0], u);
    const double c = extent(points[1], v);
    P[1] = std::max(b, c);
    P[2] = std::min(b, c);
}

struct OutlineKindInfo {
    int kind;
    const char* name;
    std::vector<const char*> parameters;
    std::vector<int> slots;
};

const OutlineKindInfo* FindOutlineKindInfo(int kind) {
    static const OutlineKindInfo kinds[] = {
        {2, "RECTANGLE",
         {"LENGTH", "WIDTH", "CORNER", "FIRST_RADIUS", "SECOND_RADIUS", "THIRD_RADIUS", "FOURTH_RADIUS"},
         {0, 1, 2, 3, 4, 5, 6}},
        {5, "OBROUND", {"LENGTH", "WIDTH", "CORNER"}, {0, 1, 2}},
        {3, "CIRCLE", {"RADIUS"}, {3}},
        {6, "U",
         {"WIDTH", "HEIGHT", "FIRST_ANGLE", "SECOND_ANGLE", "FIRST_RADIUS", "SECOND_RADIUS", "THIRD_RADIUS",
          "FOURTH_RADIUS"},
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {7, "TEE",
         {"WIDTH", "CROSS_BAR_WIDTH", "DEPTH", "CROSS_BAR_DEPTH", "OFFSET", "FIRST_RADIUS", "SECOND_RADIUS",
          "THIRD_RADIUS", "FOURTH_RADIUS", "FIFTH_RADIUS", "SIXTH_RADIUS", "SEVENTH_RADIUS", "EIGHTH_RADIUS"},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {4, "IRREGULAR", {"BOUNDLENGTH", "BOUNDWIDTH", "CORNER"}, {1, 2, 0}},
    };
    for (const OutlineKindInfo& info : kinds)
        if (info.kind == kind) return &info;
    return nullptr;
}

}  // namespace

void QVShapeParameter::SetName(const char* name) {
    delete[] m_name;
    m_name = CopyOutlineText(name);
}

QVOutlineShape::QVOutlineShape(int count) : m_count(count > 0 ? count : 0) {
    if (m_count > 0) m_parameters = new QVShapeParameter[static_cast<size_t>(m_count)];
}

QVOutlineShape::~QVOutlineShape() {
    delete[] m_parameters;
    delete[] m_name;
}

void QVOutlineShape::SetName(const char* name) {
    delete[] m_name;
    m_name = CopyOutlineText(name);
}

int GetTurnSide(const QVVector& a, const QVVector& b, const QVVector& n) {
    const double s = (a * b) % n;
    if (s > QV_RESABS) return 1;
    if (s < -QV_RESABS) return 2;
    return parallel(a, b) != 0 ? 3 : 0;
}

namespace {

// The corner-arc test over a visit already read.
int IsCornerArcVisit(const OutlineVisit& arc, const QVVector& normal) {
    if (arc.kind != 1) return 0;
    const QVVector s = arc.startTangent, e = arc.endTangent;
    if (GetTurnSide(s, e, normal) == 2) return 0;
    const QVVector p = CoEdgePrevious(arc.coedge).GetEndTangent();
    if (GetTurnSide(p, s, normal) == 1) {
        const double d = s % p;
        if (!(std::fabs(d - 1.0) < QV_RESABS || std::fabs(d + 1.0) < QV_RESABS)) return 0;
    }
    const QVVector q = arc.coedge.GetNext().GetStartTangent();
    if (GetTurnSide(e, q, normal) == 1) {
        const double d = q % e;
        if (!(std::fabs(d - 1.0) < QV_RESABS || std::fabs(d + 1.0) < QV_RESABS)) return 0;
    }
    return 1;
}

int RoundedRectangleOutline(MeasuredOutline& outline, double& length, double& width, double& corner,
                            double radii[4]) {
    const OutlineWalk& walk = outline.Walk(8);
    if (!walk.ok || walk.lines.size() != 4) return 0;
    const std::vector<OutlineVisit>& v = walk.visits;
    const std::vector<int>& lines = walk.lines;
    const std::vector<int>& arcs = walk.arcs;
    const int n = static_cast<int>(v.size());
    for (int k = 0; k < 4; ++k)
        if (!(std::fabs(ClampedDot(v[lines[k]].startTangent, v[lines[(k + 1) % 4]].startTangent)) < QV_RESABS))
            return 0;
    for (int i : arcs) {
        const OutlineVisit& prev = v[(i + n - 1) % n];
        const OutlineVisit& next = v[(i + 1) % n];
        if (prev.kind != 0 || next.kind != 0) return 0;
        QVPosition centre;
        QVVector axis;
        double R = 0.0;
        if (v[i].onBCurve)
            R = v[i].radius;
        else
            v[i].coedge.GetEdge().GetCircleParams(centre, axis, R);
        const double quarter = 4.0 * outline.VisitLength(v[i]);
        const int quarterArc = std::fabs(quarter - 2.0 * kOutlinePi * R) < QV_RESABS &&
                               std::acos(ClampedDot(v[i].startTangent, prev.endTangent)) < kOutlineHalfPi / 2 - QV_RESABS &&
                               std::acos(ClampedDot(v[i].endTangent, next.startTangent)) < kOutlineHalfPi / 2 - QV_RESABS;
        if (!quarterArc && !ArcIsTangentBetweenLines(v, i)) return 0;
    }
    double R[4] = {0, 0, 0, 0};
    int slot = 0;
    for (size_t a = 0; a < arcs.size(); ++a) {
        if (a > 0) slot += arcs[a] - arcs[a - 1] - 1;
        if (slot < 0 || slot > 3) return 0;
        R[slot] = v[arcs[a]].radius;
    }
    for (int k = 0; k < 4; ++k) radii[k] = R[k];
    corner = *std::min_element(R, R + 4);
    auto side = [&](int i) {
        double s = v[i].start.distance(v[i].end);
        const OutlineVisit& prev = v[(i + n - 1) % n];
        const OutlineVisit& next = v[(i + 1) % n];
        if (prev.kind == 1) s += prev.radius;
        if (next.kind == 1) s += next.radius;
        return s;
    };
    const double s1 = side(lines[0]), s2 = side(lines[1]);
    length = std::max(s1, s2);
    width = std::min(s1, s2);
    return 1;
}

int ObroundOutline(MeasuredOutline& outline, double& length, double& width, double& corner, double* axis,
                   double* centroid) {
    if (outline.LoopCount() != 1) return 0;
    // Each run of edges on one line or one circle is one side or one end: a half-cylinder end wall
    // split in two, as free-form copies keep it, still gives one half circle.
    const OutlineWalk& walk = outline.Walk(4);
    if (!walk.ok || walk.visits.size() != 4) return 0;
    const std::vector<OutlineVisit>& v = walk.visits;
    std::vector<const OutlineVisit*> lines, arcs;
    for (size_t i = 0; i < v.size(); ++i) {
        const OutlineVisit* a = &v[i];
        const OutlineVisit* b = &v[(i + 1) % v.size()];
        if (a->kind == b->kind) return 0;
        if (parallel(a->endTangent, b->startTangent) != 1) return 0;
        (a->kind == 0 ? lines : arcs).push_back(a);
    }
    if (lines.size() != 2 || arcs.size() != 2) return 0;
    const double l1 = lines[0]->start.distance(lines[0]->end);
    const double l2 = lines[1]->start.distance(lines[1]->end);
    if (l1 > l2 + QV_RESABS || l1 < l2 - QV_RESABS) return 0;
    for (const OutlineVisit* arc : arcs) {
        const double d = arc->startTangent % arc->endTangent;
        if (d < -1.0 - QV_RESABS || d > -1.0 + QV_RESABS) return 0;
    }
    const QVPosition Z1 = arcs[0]->centre, Z2 = arcs[1]->centre;
    if (axis) {
        const QVUnitVector d = normalise(Z1 - Z2);
        axis[0] = d.x();
        axis[1] = d.y();
        axis[2] = d.z();
    }
    if (centroid) {
        const QVPosition g = OutlineFaceCentroid(outline.Face());
        centroid[0] = g.x();
        centroid[1] = g.y();
        centroid[2] = g.z();
    }
    const double R = Z1.distance(arcs[0]->start);
    corner = R;
    length = l1 + 2.0 * R;
    width = 2.0 * R;
    return 1;
}

int CircleOutline(MeasuredOutline& outline, double& x, double& y, double& z, double& radius) {
    const int n = outline.EdgeCount();
    if (outline.LoopCount() != 1 || n <= 0) return 0;
    if (!outline.FirstLoopStarts()) return 0;
    QVPosition Z;
    double r = 0.0;
    for (int i = 0; i < n; ++i) {
        const OutlineVisit* arc = outline.Read(i);
        if (!arc || arc->kind != 1) return 0;
        if (i == 0) {
            Z = arc->centre;
            r = arc->radius;
        } else {
            if (!(std::fabs(arc->radius - r) < QV_RESABS)) return 0;
            for (int k = 0; k < 3; ++k)
                if (!(std::fabs(arc->centre[k] - Z[k]) < QV_RESABS)) return 0;
        }
    }
    x = Z.x();
    y = Z.y();
    z = Z.z();
    radius = r;
    return 1;
}

// 1 when the visit at place i of the walk runs between two arcs.
int LineBetweenArcs(const std::vector<OutlineVisit>& v, int i) {
    const int n = static_cast<int>(v.size());
    return v[(i + n - 1) % n].kind == 1 && v[(i + 1) % n].kind == 1;
}

// The place in the line list of a U outline's floor when its parallel lines (those of the line
// list at pair and pair + 2) are its walls: the one other line that runs between two arcs
// while neither parallel line does; -1 otherwise.
int ChannelFloorLine(const std::vector<OutlineVisit>& v, const std::vector<int>& lines, int pair) {
    if (LineBetweenArcs(v, lines[pair]) || LineBetweenArcs(v, lines[pair + 2])) return -1;
    const int a = LineBetweenArcs(v, lines[pair + 1]), c = LineBetweenArcs(v, lines[(pair + 3) % 4]);
    if (a == c) return -1;
    return a ? pair + 1 : (pair + 3) % 4;
}

int UOutline(MeasuredOutline& outline, double values[8]) {
    for (int i = 0; i < 8; ++i) values[i] = 0.0;
    const OutlineWalk& walk = outline.Walk(8);
    if (!walk.ok || walk.lines.size() != 4 || walk.arcs.size() > 4) return 0;
    const std::vector<OutlineVisit>& v = walk.visits;
    const std::vector<int>& lines = walk.lines;
    const int n = static_cast<int>(v.size());
    auto T = [&](int k) { return QVVector(v[lines[((k % 4) + 4) % 4]].startTangent); };
    auto pairParallel = [&](int a, int b) {
        const double angle = OutlineAngle(T(a), T(b));
        return std::fabs(angle) < QV_RESABS || std::fabs(angle - kOutlinePi) < QV_RESABS;
    };
    const bool first = pairParallel(0, 2), second = pairParallel(1, 3);
    if (first == second) return 0;
    int b = first ? 0 : 1;
    for (int i : walk.arcs)
        if (!ArcIsTangentBetweenLines(v, i)) return 0;
    const double alpha = OutlineAngle(T(b), T(b + 1));
    if (alpha < kOutlineHalfPi - QV_RESABS) {
    } else if (alpha < kOutlineHalfPi + QV_RESABS) {
        const double beta = OutlineAngle(T(b), T(b + 3));
        if (!(beta < kOutlineHalfPi - QV_RESABS)) b += 2;
    } else {
        b += 2;
    }
    // A channel whose walls are parallel and of unequal heights has its parallel pair in the walls
    // and its closing side slanted. Its floor is the side rounded into both walls: then the floor
    // is the base, the width the distance between the walls and the height that of the taller wall
    // over the floor. A sharp-cornered outline gives no sign of its floor and keeps the reading of
    // its parallel sides as floor and top.
    const int channelFloor = ChannelFloorLine(v, lines, first ? 0 : 1);
    if (channelFloor >= 0) b = channelFloor;
    auto L = [&](int j) -> const OutlineVisit& { return v[lines[(b + j) % 4]]; };
    auto lineIndex = [&](int j) { return lines[(b + j) % 4]; };
    if (channelFloor >= 0) {
        values[0] = OutlineLineDistance(L(1), L(3));
        auto over = [&](const QVPosition& p) { return p.distance(p.project(L(0).start, L(0).startTangent)); };
        values[1] = std::max(over(L(1).end), over(L(3).start));
    } else {
        values[0] = outline.VisitLength(L(0));
        values[1] = L(0).start.distance(L(0).start.project(L(2).start, L(0).startTangent));
    }
    values[2] = OutlineAngle(L(1).startTangent, L(0).startTangent);
    values[3] = OutlineAngle(L(3).startTangent, L(0).startTangent);
    auto following = [&](int j) {
        const OutlineVisit& next = v[(lineIndex(j) + 1) % n];
        return next.kind == 1 ? next.radius : 0.0;
    };
    values[4] = following(0);
    values[5] = following(3);
    values[6] = following(2);
    values[7] = following(1);
    return 1;
}

int TeeOutline(MeasuredOutline& outline, double values[13]) {
    for (int i = 0; i < 13; ++i) values[i] = 0.0;
    const OutlineWalk& walk = outline.Walk(16);
    if (!walk.ok || walk.lines.size() != 8 || walk.arcs.size() > 8) return 0;
    const std::vector<OutlineVisit>& v = walk.visits;
    const std::vector<int>& lines = walk.lines;
    const int n = static_cast<int>(v.size());
    const QVUnitVector N = outline.Normal();
    std::string S;
    for (int k = 0; k < 8; ++k) {
        const QVVector a = v[lines[k]].startTangent;
        const QVVector c = v[lines[(k + 1) % 8]].startTangent;
        if (!(std::fabs(OutlineAngle(a, c) - kOutlineHalfPi) < QV_RESABS)) return 0;
        const int side = parallel(N, normalise(a * c));
        if (side == 1) S += 'L';
        if (side == -1) S += 'R';
    }
    if (std::string("RLLLLRLLRLLLLRLL").find(S) == std::string::npos) return 0;
    for (int i : walk.arcs)
        if (!ArcIsTangentBetweenLines(v, i)) return 0;
    const size_t at = (S + S).find("LLLL");
    const int m = (at != std::string::npos && at <= 6) ? static_cast<int>(at) : 7;
    const int e = (m + 2) % 8;
    auto L = [&](int j) -> const OutlineVisit& { return v[lines[(e + j) % 8]]; };
    const QVPosition s2 = L(2).start;
    if (!(s2 == s2.project(L(6).start, L(6).startTangent))) return 0;
    values[0] = OutlineLineDistance(L(3), L(5));
    values[1] = OutlineLineDistance(L(1), L(7));
    values[2] = OutlineLineDistance(L(2), L(4));
    values[3] = OutlineLineDistance(L(0), L(2));
    values[4] = OutlineLineDistance(L(5), L(7));
    for (int j = 0; j < 8; ++j) {
        const OutlineVisit& next = v[(lines[(e + j) % 8] + 1) % n];
        values[5 + j] = next.kind == 1 ? next.radius : 0.0;
    }
    return 1;
}

int IrregularOutline(MeasuredOutline& outline, double& corner) {
    const QVUnitVector N = outline.Normal();
    const int loops = outline.LoopCount();
    // A planar face with holes is still described by its outer boundary.
    if (loops < 1 || (loops > 1 && N == QVNullVector)) return 0;
    double best = 0.0;
    auto take = [&best, &N](const OutlineVisit& arc) {
        if (!IsCornerArcVisit(arc, N)) return;
        if (best == 0.0) best = arc.radius;
        best = std::min(best, arc.radius);
    };
    if (loops == 1) {
        // The corners of the walk's coedges.
        const int n = outline.EdgeCount();
        if (outline.Place(0) < 0) return 0;
        for (int i = 0; i < n && outline.Place(i) >= 0; ++i)
            if (const OutlineVisit* arc = outline.Read(i)) take(*arc);
    } else {
        // The corners of the outer loop.
        const QVLoop outer = QVFace(outline.Face()).GetOuterLoop();
        const int n = outer.GetNumEdges();
        QVCoEdge c = outer.GetFirstCoEdge();
        for (int i = 0; i < n && !c.IsNull(); ++i) {
            OutlineVisit arc;
            if (ReadOutlineVisit(c, arc)) take(arc);
            c = c.GetNext();
        }
    }
    corner = best;
    return 1;
}

}  // namespace

int IsCornerArc(const QVCoEdge& coedge, const QVVector& normal) {
    OutlineVisit arc;
    if (!ReadOutlineVisit(coedge, arc)) return 0;
    return IsCornerArcVisit(arc, normal);
}

int IsRoundedRectangleOutline(int face, double& length, double& width, double& corner, double radii[4]) {
    MeasuredOutline outline(face);
    return RoundedRectangleOutline(outline, length, width, corner, radii);
}

int IsObroundOutline(int face, double& length, double& width, double& corner, double* axis, double* centroid) {
    MeasuredOutline outline(face);
    return ObroundOutline(outline, length, width, corner, axis, centroid);
}

int IsCircleOutline(int face, double& x, double& y, double& z, double& radius) {
    MeasuredOutline outline(face);
    return CircleOutline(outline, x, y, z, radius);
}

int IsUOutline(int face, double values[8]) {
    MeasuredOutline outline(face);
    return UOutline(outline, values);
}

int IsTeeOutline(int face, double values[13]) {
    MeasuredOutline outline(face);
    return TeeOutline(outline, values);
}

int IsIrregularOutline(int face, double& corner) {
    MeasuredOutline outline(face);
    return IrregularOutline(outline, corner);
}

int IsSharpRectangleFace(int face, double& longer, double& shorter) {
    if (OutlineEdgeCount(face) != 4 || OutlineLoopCount(face) != 1) return 0;
    QVCoEdge c = GetFaceFirstLoop(QVFace(face)).GetFirstCoEdge();
    OutlineVisit v[4];
    for (int i = 0; i < 4; ++i) {
        if (!ReadOutlineVisit(c, v[i]) || v[i].kind != 0) return 0;
        c = c.GetNext();
    }
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(ClampedDot(v[i].startTangent, v[(i + 1) % 4].startTangent)) < QV_RESABS)) return 0;
    const double l1 = v[0].start.distance(v[0].end), l2 = v[1].start.distance(v[1].end);
    longer = std::max(l1, l2);
    shorter = std::min(l1, l2);
    return 1;
}

int FindOutlineShapeKind(const int* face, double P[20]) {
    if (!face || *face == 0) return 0;
    // The tests share one measurement of the outline.
    MeasuredOutline outline(*face);
    if (RoundedRectangleOutline(outline, P[0], P[1], P[2], P + 3)) return 2;
    if (ObroundOutline(outline, P[0], P[1], P[2], P + 3, P + 6)) return 5;
    if (CircleOutline(outline, P[0], P[1], P[2], P[3])) return 3;
    if (UOutline(outline, P)) return 6;
    if (TeeOutline(outline, P)) return 7;
    if (IrregularOutline(outline, P[0])) {
        ComputeOutlineBoundingLengths(outline, P);
        return 4;
    }
    return 0;
}

void ClassifyFaceOutline(const int* face, QVOutlineShape*& shape) {
    if (!face || *face == 0) return;
    shape = nullptr;
    double P[20] = {};
    const int kind = FindOutlineShapeKind(face, P);
    const OutlineKindInfo* info = FindOutlineKindInfo(kind);
    if (!info) return;
    auto* made = new QVOutlineShape(static_cast<int>(info->parameters.size()));
    made->SetName(info->name);
    for (size_t i = 0; i < info->parameters.size(); ++i) {
        made->GetParameter(static_cast<int>(i))->SetName(info->parameters[i]);
        made->GetParameter(static_cast<int>(i))->SetValue(P[info->slots[i]]);
    }
    // A circle is placed at its centre; any other outline at the centroid of its face, which the
    // obround test has found already.
    if (kind == 3)
        made->SetLocation(QVPosition(P[0], P[1], P[2]));
    else if (kind == 5)
        made->SetLocation(QVPosition(P[6], P[7], P[8]));
    else
        made->SetLocation(OutlineFaceCentroid(*face));
    if (kind == 5) made->SetDirection(QVPosition(P[3], P[4], P[5]));
    shape = made;
}
