// The least edge count of an imprinted sheet: the steps in their order, and the pieces read.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "genmill/QVFaceProjector.h"
#include "genmill/QVLeastEdgeSteps.h"
#include "modelutil/TopologyAccessors.h"

namespace genmill {

using namespace projecting;

namespace {

int CountWith(const QVBody& sheet, const AQVList<int>& projected, KeptPieces* kept) {
    if (sheet.IsNull()) return 0;
    const QVFace sheetFace = sheet.GetFirstFace();
    QVPosition origin;
    QVUnitVector normal;
    if (sheetFace.IsNull() || !GetPlanarFaceParams(sheetFace, origin, normal) || normal == QVNullUnitVector) return 0;
    // A frame of the plane.
    const QVVector n = Vec(normal);
    QVVector e1, e2;
    PlaneFrame(n, e1, e2);
    LeastEdgeCount c(origin, e1, e2, n);
    c.kept = kept;
    c.CollectSegments(sheet, projected);
    c.WidenSegmentDistances();
    c.CollectArcs(sheet, projected);
    c.WidenArcDistances();
    c.CollectCurves(sheet, projected);
    c.JoinSegmentRuns();
    c.ChooseSegments();
    c.JoinArcRuns();
    c.FindArcsSharing();
    c.ChooseArcs();
    c.CutSegments();
    c.CutAtArcCrossings();
    for (const Conic& conic : c.ConicsToCross()) c.CutAtConicCrossings(conic);
    int total = c.CountSegmentRuns();
    total += c.CountArcs();
    // The arcs left out above (one that may share an edge with a piece beside it, or is too short
    // or too flat to be sure of) still give the sheet an edge for every stretch between the points
    // where they are surely split that holds, well inside it, a point of the arc farther than `by`
    // from every other piece (CountLeftOutArc).
    const double by = 2.0 * c.nearest;
    for (int k = 0; k < c.arcCount; ++k)
        if (!c.arcChosen[static_cast<size_t>(k)]) total += c.CountLeftOutArc(k, by);
    total += CountCurvePieces(c.curves, c.segments, c.arcs, 2.0 * c.nearest);
    return total;
}

}  // namespace

int CountLeastImprintedEdges(const QVBody& sheet, const AQVList<int>& projected) {
    return CountWith(sheet, projected, nullptr);
}

namespace projecting {

int CountLeastImprintedEdges(const QVBody& sheet, const AQVList<int>& projected, KeptPieces& kept) {
    return CountWith(sheet, projected, &kept);
}

const KeptPieces::Pieces& KeptPieces::Of(int body, const QVPosition& at, const QVVector& u, const QVVector& v,
                                         const QVVector& normal) {
    const auto same = [](const QVVector& a, const QVVector& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; };
    if (!framed || !(at[0] == origin[0] && at[1] == origin[1] && at[2] == origin[2]) || !same(u, e1) || !same(v, e2) ||
        !same(normal, n)) {
        bodies.clear();
        framed = true;
        origin = at, e1 = u, e2 = v, n = normal;
    }
    const auto found = bodies.find(body);
    if (found != bodies.end()) return found->second;
    Pieces& pieces = bodies[body];
    const QVBody sheet(body);
    CollectPlaneSegments(sheet, origin, e1, e2, n, true, pieces.segments);
    CollectPlaneArcs(sheet, origin, e1, e2, n, true, pieces.arcs);
    CollectPlaneCurves(sheet, origin, e1, e2, n, pieces.curves);
    return pieces;
}

void LeastEdgeCount::CollectSegments(const QVBody& sheet, const AQVList<int>& projected) {
    CollectPlaneSegments(sheet, origin, e1, e2, n, true, segments);
    for (int i = 0; i < projected.GetCount(); ++i) {
        if (!kept) {
            CollectPlaneSegments(QVBody(projected[i]), origin, e1, e2, n, true, segments);
            continue;
        }
        const std::vector<PlaneSegment>& read = kept->Of(projected[i], origin, e1, e2, n).segments;
        segments.insert(segments.end(), read.begin(), read.end());
    }
    count = static_cast<int>(segments.size());
    byLow.resize(segments.size());
    for (int i = 0; i < count; ++i) byLow[static_cast<size_t>(i)] = i;
    std::sort(byLow.begin(), byLow.end(), [&](int x, int y) { return Low(x) < Low(y); });
}

void LeastEdgeCount::WidenSegmentDistances() {
    // Round each segment, a distance well beyond the kernel's tolerances there (the edge's own and
    // those of the edges next to it, and no less than the modeller's confusion distance): points
    // closer than this may become one vertex, edges closer than this one edge. The application's
    // tolerance is no measure here: outlines traced from a mesh have edges shorter than it, and the
    // imprint keeps every one of them.
    own.assign(segments.size(), 0.0);
    largest = 0.0;
    for (int i = 0; i < count; ++i) {
        own[static_cast<size_t>(i)] = 10.0 * std::fmax(1e-7, At(i).precision);
        largest = std::fmax(largest, own[static_cast<size_t>(i)]);
    }
    near = own;
    ForPairs(2.0 * largest, [&](int i, int j) {
        const double oi = own[static_cast<size_t>(i)], oj = own[static_cast<size_t>(j)];
        if (SegmentBoxesApart(At(i), At(j), oi + oj)) return;
        near[static_cast<size_t>(i)] = std::fmax(near[static_cast<size_t>(i)], oj);
        near[static_cast<size_t>(j)] = std::fmax(near[static_cast<size_t>(j)], oi);
    });
}

void LeastEdgeCount::CollectArcs(const QVBody& sheet, const AQVList<int>& projected) {
    // Circular edges: their tolerances widen those of the segments near them, as the segments' own
    // do.
    CollectPlaneArcs(sheet, origin, e1, e2, n, true, arcs);
    for (int i = 0; i < projected.GetCount(); ++i) {
        if (!kept) {
            CollectPlaneArcs(QVBody(projected[i]), origin, e1, e2, n, true, arcs);
            continue;
        }
        const std::vector<PlaneArc>& read = kept->Of(projected[i], origin, e1, e2, n).arcs;
        arcs.insert(arcs.end(), read.begin(), read.end());
    }
    arcCount = static_cast<int>(arcs.size());
    // Segments and arcs in one numbering: segments first, then arcs.
    for (const PlaneSegment& s : segments)
        boxes.push_back({std::fmin(s.ax, s.bx), std::fmax(s.ax, s.bx), std::fmin(s.ay, s.by), std::fmax(s.ay, s.by)});
    for (const PlaneArc& a : arcs) boxes.push_back({a.x0, a.x1, a.y0, a.y1});
    arcOwn.assign(arcs.size(), 0.0);
    for (int k = 0; k < arcCount; ++k) {
        arcOwn[static_cast<size_t>(k)] = 10.0 * std::fmax(1e-7, ArcAt(k).precision);
        largest = std::fmax(largest, arcOwn[static_cast<size_t>(k)]);
    }
    arcNear = arcOwn;
    piecesByLow.resize(boxes.size());
    for (size_t p = 0; p < boxes.size(); ++p) piecesByLow[p] = static_cast<int>(p);
    std::sort(piecesByLow.begin(), piecesByLow.end(), [&](int x, int y) { return boxes[static_cast<size_t>(x)].x0 < boxes[static_cast<size_t>(y)].x0; });
    // From a segment only the arcs after it are visited: where they sit in that order.
    for (size_t p = 0; p < piecesByLow.size(); ++p)
        if (piecesByLow[p] >= count) arcPlaces.push_back(p);
}

void LeastEdgeCount::WidenArcDistances() {
    ForArcPairs(2.0 * largest, [&](int i, int j) {
        const double oi = OwnOf(i), oj = OwnOf(j);
        if (PiecesApart(i, j, oi + oj)) return;
        NearOf(i) = std::fmax(NearOf(i), oj);
        NearOf(j) = std::fmax(NearOf(j), oi);
    });
    nearest = 0.0;
    for (double d : near) nearest = std::fmax(nearest, d);
    for (double d : arcNear) nearest = std::fmax(nearest, d);
}

void LeastEdgeCount::CollectCurves(const QVBody& sheet, const AQVList<int>& projected) {
    // Elliptical and B-curve edges, numbered after the arcs.
    CollectPlaneCurves(sheet, origin, e1, e2, n, curves);
    for (int i = 0; i < projected.GetCount(); ++i) {
        if (!kept) {
            CollectPlaneCurves(QVBody(projected[i]), origin, e1, e2, n, curves);
            continue;
        }
        const std::vector<PlaneCurve>& read = kept->Of(projected[i], origin, e1, e2, n).curves;
        curves.insert(curves.end(), read.begin(), read.end());
    }
    curveBase = count + arcCount;
    // The ends of every piece, ordered along the frame's first axis, with the piece they end.
    for (int i = 0; i < count; ++i) {
        ends.push_back({At(i).ax, At(i).ay, i});
        ends.push_back({At(i).bx, At(i).by, i});
    }
    for (int k = 0; k < arcCount; ++k) {
        const PlaneArc& a = ArcAt(k);
        if (a.full) continue;
        for (const double angle : {a.start, a.start + a.sweep})
            ends.push_back({a.cx + a.radius * std::cos(angle), a.cy + a.radius * std::sin(angle), count + k});
    }
    for (size_t c = 0; c < curves.size(); ++c) {
        if (curves[c].closed) continue;
        ends.push_back({curves[c].sx, curves[c].sy, curveBase + static_cast<int>(c)});
        ends.push_back({curves[c].ex, curves[c].ey, curveBase + static_cast<int>(c)});
    }
    std::sort(ends.begin(), ends.end(), [](const PieceEnd& a, const PieceEnd& b) { return a.x < b.x; });
}

bool LeastEdgeCount::EndsNear(double x, double y, double by, const std::function<bool(int)>& other) const {
    auto it = std::lower_bound(ends.begin(), ends.end(), x - by, [](const PieceEnd& e, double v) { return e.x < v; });
    for (; it != ends.end() && it->x <= x + by; ++it)
        if (std::fabs(it->y - y) <= by && std::hypot(it->x - x, it->y - y) <= by && other(it->piece)) return true;
    return false;
}

void LeastEdgeCount::MiddleOf(int p, double& x, double& y) const {
    if (p < count) {
        x = 0.5 * (At(p).ax + At(p).bx);
        y = 0.5 * (At(p).ay + At(p).by);
        return;
    }
    const PlaneArc& a = ArcAt(p - count);
    x = a.cx + a.radius * std::cos(a.start + 0.5 * a.sweep);
    y = a.cy + a.radius * std::sin(a.start + 0.5 * a.sweep);
}

bool LeastEdgeCount::NearAnEnd(int p, double x, double y, double by) const {
    if (p < count) return std::hypot(x - At(p).ax, y - At(p).ay) <= by || std::hypot(x - At(p).bx, y - At(p).by) <= by;
    const PlaneArc& a = ArcAt(p - count);
    if (a.full) return false;
    for (const double angle : {a.start, a.start + a.sweep})
        if (std::hypot(x - a.cx - a.radius * std::cos(angle), y - a.cy - a.radius * std::sin(angle)) <= by) return true;
    return false;
}

CurveMeeting LeastEdgeCount::Meet(int i, int j, double margin) const {
    if (i < count) return MeetLineCircle(At(i).ax, At(i).ay, At(i).dx, At(i).dy, ArcAt(j - count), margin);
    return MeetCircles(ArcAt(i - count), ArcAt(j - count), margin);
}

double LeastEdgeCount::AlongRun(int i, double along) {
    const PlaneSegment& r = At(runs[static_cast<size_t>(FindRoot(parent, i))][0]);
    const PlaneSegment& s = At(i);
    return (s.ax + along * s.dx - r.ax) * r.dx + (s.ay + along * s.dy - r.ay) * r.dy;
}

bool LeastEdgeCount::WellInside(int p, double x, double y, double margin, double& along) const {
    if (p < count) {
        along = (x - At(p).ax) * At(p).dx + (y - At(p).ay) * At(p).dy;
        return along > margin && along < At(p).length - margin;
    }
    const PlaneArc& a = ArcAt(p - count);
    along = AlongArc(a, std::atan2(y - a.cy, x - a.cx));
    return a.full || (along > margin && along < a.length - margin);
}

}  // namespace projecting
}  // namespace genmill
