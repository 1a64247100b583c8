// The planar outline classifier: a fixed sequence of shape tests over the outer loop of a face.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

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
// and radius (centre to start).
struct OutlineVisit {
    QVCoEdge coedge;
    int kind = 8;
    QVPosition start, end, centre;
    QVUnitVector startTangent, endTangent;
    double radius = 0.0;
    double length = 0.0;
};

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
    visit.length = coedge.GetLength();
    if (visit.kind == 1) {
        visit.centre = centre;
        visit.radius = centre.distance(visit.start);
    }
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

// The first coedge of the first loop, or of the next loop when the first has none.
QVCoEdge OutlineStartCoEdge(int face) {
    const QVLoop loop = GetFaceFirstLoop(QVFace(face));
    if (loop.IsNull()) return QVCoEdge();
    QVCoEdge first = loop.GetFirstCoEdge();
    if (first.IsNull()) first = loop.GetNext().GetFirstCoEdge();
    return first;
}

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

void JoinVisit(OutlineVisit& a, const OutlineVisit& b) {
    a.end = b.end;
    a.endTangent = b.endTangent;
    a.length += b.length;
}

// The walk of the rectangle, U and tee tests: the coedges (over all loops of the face) from the
// start coedge, each followed by its next, lines and arcs only; each run of coedges on one line or
// one circle is one visit, and at most limit visits are taken.
int WalkOutline(int face, int limit, std::vector<OutlineVisit>& visits, std::vector<int>& lines,
                std::vector<int>& arcs) {
    const int n = OutlineEdgeCount(face);
    if (n <= 0) return 0;
    QVCoEdge c = OutlineStartCoEdge(face);
    if (c.IsNull()) return 0;
    visits.clear();
    for (int i = 0; i < n; ++i) {
        OutlineVisit visit;
        if (!ReadOutlineVisit(c, visit) || (visit.kind != 0 && visit.kind != 1)) return 0;
        if (!visits.empty() && VisitContinues(visits.back(), visit))
            JoinVisit(visits.back(), visit);
        else
            visits.push_back(visit);
        // One visit more than the limit may still join the first one below.
        if (static_cast<int>(visits.size()) > limit + 1) return 0;
        c = c.GetNext();
    }
    // The run through the start coedge: the last visit goes before the first.
    if (visits.size() > 1 && VisitContinues(visits.back(), visits.front())) {
        OutlineVisit last = visits.back();
        visits.pop_back();
        JoinVisit(last, visits.front());
        visits.front() = last;
    }
    if (static_cast<int>(visits.size()) > limit) return 0;
    for (size_t i = 0; i < visits.size(); ++i) (visits[i].kind == 0 ? lines : arcs).push_back(static_cast<int>(i));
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
    QVBody sheet = CreateFaceSheetBody(QVFace(face));
    if (!sheet.IsNull()) {
        sheet.GetMassProperties(&centre, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr);
        sheet.DeleteBody();
    }
    return centre;
}

QVUnitVector OutlinePlaneNormal(int face) {
    const MILResult<QVUnitVector> n = GetPlanarFaceNormal(MILFace(face));
    return n.GetStatus() == MIL_OK ? n.GetValue() : QVUnitVector();
}

// The loop whose corners the irregular test reads: the first loop of a one-loop face, the outer
// loop of a face with holes.
QVCoEdge IrregularStartCoEdge(int face, int loops, int& count) {
    if (loops == 1) {
        count = OutlineEdgeCount(face);
        return OutlineStartCoEdge(face);
    }
    const QVLoop outer = QVFace(face).GetOuterLoop();
    count = outer.GetNumEdges();
    return outer.GetFirstCoEdge();
}

// The bounding lengths of an irregular outline into P1 (larger) and P2 (smaller).
void ComputeOutlineBoundingLengths(int face, double P[20]) {
    P[1] = P[2] = 0.0;
    const QVUnitVector N = OutlinePlaneNormal(face);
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
    auto extent = [&outer](const QVVector& axis) {
        std::vector<QVPosition> points;
        const QVUnitVector direction(axis);
        for (int i = 0; i < outer.num_entry(); ++i) {
            QVPosition high, low;
            if (MILCoEdge(outer[i]).GetExtremePoints(direction, high, low).GetStatus() != MIL_OK) continue;
            points.push_back(high);
            points.push_back(low);
        }
        double best = 0.0;
        for (size_t i = 0; i < points.size(); ++i)
            for (size_t j = i + 1; j < points.size(); ++j) best = std::max(best, std::fabs((points[j] - points[i]) % axis));
        return best;
    };
    const double b = extent(u);
    const double c = extent(v);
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

int IsCornerArc(const QVCoEdge& coedge, const QVVector& normal) {
    OutlineVisit arc;
    if (!ReadOutlineVisit(coedge, arc) || arc.kind != 1) return 0;
    const QVVector s = arc.startTangent, e = arc.endTangent;
    if (GetTurnSide(s, e, normal) == 2) return 0;
    const QVVector p = CoEdgePrevious(coedge).GetEndTangent();
    if (GetTurnSide(p, s, normal) == 1) {
        const double d = s % p;
        if (!(std::fabs(d - 1.0) < QV_RESABS || std::fabs(d + 1.0) < QV_RESABS)) return 0;
    }
    const QVVector q = coedge.GetNext().GetStartTangent();
    if (GetTurnSide(e, q, normal) == 1) {
        const double d = q % e;
        if (!(std::fabs(d - 1.0) < QV_RESABS || std::fabs(d + 1.0) < QV_RESABS)) return 0;
    }
    return 1;
}

int IsRoundedRectangleOutline(int face, double& length, double& width, double& corner, double radii[4]) {
    std::vector<OutlineVisit> v;
    std::vector<int> lines, arcs;
    if (!WalkOutline(face, 8, v, lines, arcs) || lines.size() != 4) return 0;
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
        v[i].coedge.GetEdge().GetCircleParams(centre, axis, R);
        const double quarter = 4.0 * v[i].length;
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

int IsObroundOutline(int face, double& length, double& width, double& corner, double* axis, double* centroid) {
    if (OutlineLoopCount(face) != 1) return 0;
    // Each run of edges on one line or one circle is one side or one end: a half-cylinder end wall
    // split in two, as free-form copies keep it, still gives one half circle.
    std::vector<OutlineVisit> v;
    std::vector<int> lineAt, arcAt;
    if (!WalkOutline(face, 4, v, lineAt, arcAt) || v.size() != 4) return 0;
    std::vector<OutlineVisit> lines, arcs;
    for (size_t i = 0; i < v.size(); ++i) {
        const OutlineVisit& a = v[i];
        const OutlineVisit& b = v[(i + 1) % v.size()];
        if (a.kind == b.kind) return 0;
        if (parallel(a.endTangent, b.startTangent) != 1) return 0;
        (a.kind == 0 ? lines : arcs).push_back(a);
    }
    if (lines.size() != 2 || arcs.size() != 2) return 0;
    const double l1 = lines[0].start.distance(lines[0].end);
    const double l2 = lines[1].start.distance(lines[1].end);
    if (l1 > l2 + QV_RESABS || l1 < l2 - QV_RESABS) return 0;
    for (const OutlineVisit& arc : arcs) {
        const double d = arc.startTangent % arc.endTangent;
        if (d < -1.0 - QV_RESABS || d > -1.0 + QV_RESABS) return 0;
    }
    const QVPosition Z1 = arcs[0].centre, Z2 = arcs[1].centre;
    if (axis) {
        const QVUnitVector d = normalise(Z1 - Z2);
        axis[0] = d.x();
        axis[1] = d.y();
        axis[2] = d.z();
    }
    if (centroid) {
        const QVPosition g = OutlineFaceCentroid(face);
        centroid[0] = g.x();
        centroid[1] = g.y();
        centroid[2] = g.z();
    }
    const double R = Z1.distance(arcs[0].start);
    corner = R;
    length = l1 + 2.0 * R;
    width = 2.0 * R;
    return 1;
}

int IsCircleOutline(int face, double& x, double& y, double& z, double& radius) {
    const int n = OutlineEdgeCount(face);
    if (OutlineLoopCount(face) != 1 || n <= 0) return 0;
    QVCoEdge c = GetFaceFirstLoop(QVFace(face)).GetFirstCoEdge();
    QVPosition Z;
    double r = 0.0;
    for (int i = 0; i < n; ++i) {
        OutlineVisit arc;
        if (!ReadOutlineVisit(c, arc) || arc.kind != 1) return 0;
        if (i == 0) {
            Z = arc.centre;
            r = arc.radius;
        } else {
            if (!(std::fabs(arc.radius - r) < QV_RESABS)) return 0;
            for (int k = 0; k < 3; ++k)
                if (!(std::fabs(arc.centre[k] - Z[k]) < QV_RESABS)) return 0;
        }
        c = c.GetNext();
    }
    x = Z.x();
    y = Z.y();
    z = Z.z();
    radius = r;
    return 1;
}

int IsUOutline(int face, double values[8]) {
    for (int i = 0; i < 8; ++i) values[i] = 0.0;
    std::vector<OutlineVisit> v;
    std::vector<int> lines, arcs;
    if (!WalkOutline(face, 8, v, lines, arcs) || lines.size() != 4 || arcs.size() > 4) return 0;
    const int n = static_cast<int>(v.size());
    auto T = [&](int k) { return QVVector(v[lines[((k % 4) + 4) % 4]].startTangent); };
    auto pairParallel = [&](int a, int b) {
        const double angle = OutlineAngle(T(a), T(b));
        return std::fabs(angle) < QV_RESABS || std::fabs(angle - kOutlinePi) < QV_RESABS;
    };
    const bool first = pairParallel(0, 2), second = pairParallel(1, 3);
    if (first == second) return 0;
    int b = first ? 0 : 1;
    for (int i : arcs)
        if (!ArcIsTangentBetweenLines(v, i)) return 0;
    const double alpha = OutlineAngle(T(b), T(b + 1));
    if (alpha < kOutlineHalfPi - QV_RESABS) {
    } else if (alpha < kOutlineHalfPi + QV_RESABS) {
        const double beta = OutlineAngle(T(b), T(b + 3));
        if (!(beta < kOutlineHalfPi - QV_RESABS)) b += 2;
    } else {
        b += 2;
    }
    auto L = [&](int j) -> const OutlineVisit& { return v[lines[(b + j) % 4]]; };
    auto lineIndex = [&](int j) { return lines[(b + j) % 4]; };
    values[0] = L(0).length;
    values[1] = L(0).start.distance(L(0).start.project(L(2).start, L(0).startTangent));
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

int IsTeeOutline(int face, double values[13]) {
    for (int i = 0; i < 13; ++i) values[i] = 0.0;
    std::vector<OutlineVisit> v;
    std::vector<int> lines, arcs;
    if (!WalkOutline(face, 16, v, lines, arcs) || lines.size() != 8 || arcs.size() > 8) return 0;
    const int n = static_cast<int>(v.size());
    const QVUnitVector N = OutlinePlaneNormal(face);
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
    for (int i : arcs)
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

int IsIrregularOutline(int face, double& corner) {
    const QVUnitVector N = OutlinePlaneNormal(face);
    const int loops = OutlineLoopCount(face);
    // A planar face with holes is still described by its outer boundary.
    if (loops < 1 || (loops > 1 && N == QVNullVector)) return 0;
    int n = 0;
    QVCoEdge c = IrregularStartCoEdge(face, loops, n);
    if (c.IsNull() && loops == 1) return 0;
    double best = 0.0;
    for (int i = 0; i < n && !c.IsNull(); ++i) {
        if (IsCornerArc(c, N)) {
            OutlineVisit arc;
            ReadOutlineVisit(c, arc);
            if (best == 0.0) best = arc.radius;
            best = std::min(best, arc.radius);
        }
        c = c.GetNext();
    }
    corner = best;
    return 1;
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
    const int f = *face;
    if (IsRoundedRectangleOutline(f, P[0], P[1], P[2], P + 3)) return 2;
    if (IsObroundOutline(f, P[0], P[1], P[2], P + 3, P + 6)) return 5;
    if (IsCircleOutline(f, P[0], P[1], P[2], P[3])) return 3;
    if (IsUOutline(f, P)) return 6;
    if (IsTeeOutline(f, P)) return 7;
    if (IsIrregularOutline(f, P[0])) {
        ComputeOutlineBoundingLengths(f, P);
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
