#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "MIL/para/MDL/MILEdgeConvexity.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CurveEdgeGeometry.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"

namespace {

constexpr double kHalfPi = 1.5707963267949;
constexpr double kFullTurn = 6.28318530717958;

QVEdge EdgeOf(const QVCoEdge& c) { return QVEdge(c.GetEdge().GetTag()); }

int TwoOnEdge(const QVCoEdge& from, const QVEdge& edge) {
    const int s = edge.IsOnEdge(GetCoEdgeStartPos(from));
    const int m = edge.IsOnEdge(from.GetMidPos());
    const int e = edge.IsOnEdge(GetCoEdgeEndPos(from));
    return (s && m) || (m && e) || (s && e) ? 1 : 0;
}

double EdgeCurveLength(int coedge) {
    const QVCoEdge c(coedge);
    const QVEdge edge = EdgeOf(c);
    double t0 = 0.0, t1 = 0.0;
    edge.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr);
    return GetCurveOfEdge(edge).GetLength(std::min(t0, t1), std::max(t0, t1));
}

}  // namespace

int GeomUtil::DoCoEdgesOverlap(const QVCoEdge& a, const QVCoEdge& b) const {
    return TwoOnEdge(a, EdgeOf(b)) || TwoOnEdge(b, EdgeOf(a)) ? 1 : 0;
}

int GeomUtil::AreCoEdgesCollinear(const QVCoEdge& a, const QVCoEdge& b) const {
    if (a.IsNull() || b.IsNull()) return 0;
    // Both edges straight, the second's start-to-end direction along or against the first's and its
    // end on the first one's line.
    const QVEdge ea = EdgeOf(a), eb = EdgeOf(b);
    QVPosition pa, pb;
    QVVector da, db;
    if (!ea.GetLineParams(pa, da) || !eb.GetLineParams(pb, db)) return 0;
    QVPosition a0, a1, b0, b1;
    if (GetEdgeEndPoints(ea, &a0, &a1) != 2 || GetEdgeEndPoints(eb, &b0, &b1) != 2) return 0;
    const QVUnitVector ua = normalise(a1 - a0), ub = normalise(b1 - b0);
    const double dot = ua % ub;
    if (!(std::fabs(dot - 1.0) < QV_RESABS || std::fabs(dot + 1.0) < QV_RESABS)) return 0;
    const QVVector off = b1 - a0;
    return (off - ua * (off % ua)).len() < 1e-8 ? 1 : 0;
}

int GeomUtil::IsCoEdgeAlongCurve(const QVCoEdge& a) const {
    // The co-edge's sense along its edge against the orientation of the edge's curve.
    return a.GetSense().GetValue() == GetEdgeCurveOrientation(EdgeOf(a)) ? 1 : 0;
}

int GeomUtil::GetCoEdgeOrientedCurve(const QVCoEdge& a, QVCurve& out) const {
    const QVCurve curve = GetCurveOfEdge(EdgeOf(a));
    // No curve to copy (a null co-edge, an edge without a curve of its own) or a failed copy is no
    // success; the null curve is not handed to the copy, which would report a failure.
    if (curve.IsNull()) {
        out = QVCurve();
        return 0;
    }
    out = IsCoEdgeAlongCurve(a) ? curve.Copy() : curve.GetReversed();
    return out.IsNull() ? 0 : 1;
}

namespace {

// A segment over the curve of `last`'s edge from start to end, its curve turned to run the way
// `last` runs (the stored ends kept).
QVProfileSegment* SegmentOver(const GeomUtil& util, const QVCoEdge& last, const QVPosition& start,
                              const QVPosition& end) {
    const QVCurve curve = GetCurveOfEdge(EdgeOf(last));
    if (curve.IsNull()) return nullptr;
    const double s[3] = {start.x(), start.y(), start.z()};
    const double e[3] = {end.x(), end.y(), end.z()};
    QVProfileSegment* segment = new QVProfileSegment(curve.GetTag(), s, e, 0);
    segment->SetCurveOrientation(PROFILE_ORIENTED);
    if (!util.IsCoEdgeAlongCurve(last)) segment->ReverseProfileCurve(1);
    return segment;
}

}  // namespace

QVProfileSegment* GeomUtil::MakeProfileSegmentFromCoEdge(const QVCoEdge& a) const {
    return SegmentOver(*this, a, GetCoEdgeStartPos(a), GetCoEdgeEndPos(a));
}

QVProfileSegment* GeomUtil::MakeProfileSegmentFromCoEdges(const AQVList<int>& coedges) const {
    const int n = coedges.GetCount();
    if (n < 2) return nullptr;
    const QVCoEdge last(coedges[n - 1]);
    return SegmentOver(*this, last, GetCoEdgeStartPos(QVCoEdge(coedges[0])), GetCoEdgeEndPos(last));
}

void GeomUtil::CollectSmoothCoEdges(const QVTagList& coedges, QVTagList& out) const {
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVEdge edge = EdgeOf(QVCoEdge(coedges[i]));
        const int code = QVCoEdge(edge.GetFirstCoEdge().GetTag()).GetConvexity();
        if (code >= EDGE_SMOOTH_CONVEX && code <= EDGE_SMOOTH_FLAT) out.push(coedges[i]);
    }
}

int GeomUtil::CollectPartnerCoEdges(const AQVList<int>& coedges, AQVList<int>& out) const {
    for (int i = 0; i < coedges.GetCount(); ++i) out.Add(GetPartnerCoEdge(QVCoEdge(coedges[i])).GetTag());
    return coedges.GetCount();
}

void GeomUtil::CollectCoEdgeFaces(const AQVList<int>& coedges, AQVList<int>& out) const {
    for (int i = 0; i < coedges.GetCount(); ++i) out.Add(QVCoEdge(coedges[i]).GetFace().GetTag());
}

int GeomUtil::CollectCoEdgeAdjacentFaces(const AQVList<int>& coedges, AQVList<int>& out) const {
    for (int i = 0; i < coedges.GetCount(); ++i) out.Add(QVCoEdge(coedges[i]).GetAdjacentFace().GetTag());
    return coedges.GetCount();
}

void GeomUtil::SortCoEdgesAlongDirection(const QVPosition& p, const QVVector& d, AQVList<int>& coedges) const {
    if (coedges.GetCount() <= 1) return;
    const QVUnitVector dir = normalise(d);
    std::vector<std::pair<double, int>> keyed;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        if (coedges[i] == 0) continue;
        const QVEdge edge = EdgeOf(QVCoEdge(coedges[i]));
        if (edge.IsNull()) continue;
        keyed.emplace_back((edge.GetMidPos() - p) % dir, coedges[i]);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const std::pair<double, int>& x, const std::pair<double, int>& y) { return x.first < y.first; });
    coedges.RemoveAll();
    for (const auto& k : keyed) coedges.Add(k.second);
}

int CompareCoEdgeLengths(int a, int b) { return EdgeCurveLength(b) > EdgeCurveLength(a) ? -1 : 1; }

void GeomUtil::SortCoEdgesByLength(AQVList<int>& coedges) const {
    if (coedges.GetCount() == 0) return;
    coedges.Sort(CompareCoEdgeLengths);
}

void GeomUtil::SampleCoEdgeOnPlane(const QVCoEdge& a, const QVPosition& planePoint, const QVUnitVector& normal,
                                   int& count, QVPosition*& points) const {
    int n = 1;
    int type = 8;
    GetCurveOfEdge(EdgeOf(a)).GetType(type);
    if (type != 0) {
        const double length = a.GetLength();
        const double step0 = 0.001 * UNIT_CONV_FACTOR;
        // The count follows the length; a length too large for an int array is capped.
        n = length > step0 + QV_RESABS ? static_cast<int>(std::min(length / step0, 1e6)) + 1 : 5;
    }
    count = n + 1;
    points = new QVPosition[n + 1];
    double t0 = 0.0, t1 = 0.0;
    a.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr);
    for (int i = 0; i <= n; ++i) {
        points[i] = a.GetPosAtParam(t0 + i * (t1 - t0) / n).Value().project_on_plane(planePoint, normal);
    }
}

int AreCoEdgesConnected(const AQVList<int>& coedges) {
    const int n = coedges.GetCount();
    if (n <= 1) return 1;
    for (int i = 0; i < n; ++i) {
        const QVCoEdge ci(coedges[i]);
        const QVPosition si = GetCoEdgeStartPos(ci), ei = GetCoEdgeEndPos(ci);
        bool joined = false;
        for (int j = 0; j < n && !joined; ++j) {
            if (j == i) continue;
            const QVCoEdge cj(coedges[j]);
            const QVPosition sj = GetCoEdgeStartPos(cj), ej = GetCoEdgeEndPos(cj);
            joined = si == sj || si == ej || ei == sj || ei == ej;
        }
        if (!joined) return 0;
    }
    return 1;
}

int AllCoEdgesPerpendicular(const AQVList<int>& coedges) {
    for (int i = 0; i < coedges.GetCount(); ++i) {
        double angle = 0.0;
        const int code = QVCoEdge(coedges[i]).GetConvexity(&angle);
        if (code == EDGE_SMOOTH_FLAT) continue;
        if (std::fabs(angle - kHalfPi) < QV_RESABS || std::fabs(kFullTurn - angle - kHalfPi) < QV_RESABS) continue;
        return 0;
    }
    return 1;
}

double GetCoEdgesTotalLength(const AQVList<int>& coedges) {
    QVTagList edges;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        if (coedges[i] == 0) continue;
        const int edge = QVCoEdge(coedges[i]).GetEdge().GetTag();
        if (edge != 0) edges.PushUnique(edge);
    }
    double total = 0.0;
    for (int i = 0; i < edges.num_entry(); ++i) total += QVEdge(edges[i]).GetLength();
    return total;
}
