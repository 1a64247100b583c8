#include <cmath>

#include "MIL/para/MDL/MILEdgeConvexity.h"
#include "MIL/para/MDL/QVEdge.h"
#include "geometry/QVTolerance.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"

namespace {

constexpr double kTenDegrees = 0.17453292519943295;
constexpr double kFullTurn = 6.28318530717958;

int Code(int tag) { return QVCoEdge(tag).GetConvexity(); }

int IsSmoothCode(int code) {
    return code == EDGE_SMOOTH_CONVEX || code == EDGE_SMOOTH_CONCAVE || code == EDGE_SMOOTH_FLAT;
}

// The edge counts as smooth when the convexity at its first co-edge is a smooth code.
int IsSmoothEdge(int coedge) {
    const QVEdge edge(QVCoEdge(coedge).GetEdge().GetTag());
    return IsSmoothCode(QVCoEdge(edge.GetFirstCoEdge().GetTag()).GetConvexity());
}

int KernelCurveType(int coedge) { return QVCoEdge(coedge).GetCurveCircleParams(nullptr, nullptr); }

AQVList<int> ToIntList(const QVTagList& tags) {
    AQVList<int> out;
    for (int i = 0; i < tags.num_entry(); ++i) out.Add(tags[i]);
    return out;
}

QVUnitVector StartToEnd(const QVCoEdge& c) { return normalise(GetCoEdgeEndPos(c) - GetCoEdgeStartPos(c)); }

}  // namespace

int IsAngleNearFlat(double angle) { return angle < kTenDegrees || kFullTurn - angle < kTenDegrees ? 1 : 0; }

int GeomUtil::AnyCoEdgeConvex(const QVTagList& coedges) const {
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const int code = Code(coedges[i]);
        if (code == EDGE_CONVEX || code == EDGE_SMOOTH_CONVEX) return 1;
    }
    return 0;
}

int GeomUtil::AnyCoEdgeConcave(const QVTagList& coedges) const {
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const int code = Code(coedges[i]);
        if (code == EDGE_CONCAVE || code == EDGE_SMOOTH_CONCAVE) return 1;
    }
    return 0;
}

int GeomUtil::AllCoEdgesConvex(const AQVList<int>& coedges) const {
    if (coedges.GetCount() == 0) return 0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        if (Code(coedges[i]) != EDGE_CONVEX) return 0;
    }
    return 1;
}

int GeomUtil::AllCoEdgesConvex(const QVTagList& coedges) const { return AllCoEdgesConvex(ToIntList(coedges)); }

int GeomUtil::AllCoEdgesSmoothConcave(const AQVList<int>& coedges) const {
    if (coedges.GetCount() == 0) return 0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        if (Code(coedges[i]) != EDGE_SMOOTH_CONCAVE) return 0;
    }
    return 1;
}

int GeomUtil::AllCoEdgesSmoothConcave(const QVTagList& coedges) const {
    return AllCoEdgesSmoothConcave(ToIntList(coedges));
}

int GeomUtil::IsCoEdgeConvex(const QVCoEdge& coedge) const {
    if (coedge.IsNull()) return 0;
    const int code = coedge.GetConvexity();
    return code == EDGE_CONVEX || code == EDGE_SMOOTH_CONVEX ? 1 : 0;
}

int GeomUtil::IsCoEdgeConcave(const QVCoEdge& coedge) const {
    if (coedge.IsNull()) return 0;
    const int code = coedge.GetConvexity();
    return code == EDGE_CONCAVE || code == EDGE_SMOOTH_CONCAVE ? 1 : 0;
}

int GeomUtil::IsCoEdgeSmoothOrFlat(const QVCoEdge& coedge) const {
    if (coedge.IsNull()) return 0;
    double angle = 0.0;
    const int code = coedge.GetConvexity(&angle);
    if (IsSmoothCode(code)) return 1;
    return IsAngleNearFlat(angle);
}

int GeomUtil::AllCoEdgesSmooth(const AQVList<int>& coedges) const {
    for (int i = 0; i < coedges.GetCount(); ++i) {
        if (!IsSmoothEdge(coedges[i])) return 0;
    }
    return 1;
}

int GeomUtil::AnyCoEdgeSmooth(const AQVList<int>& coedges) const {
    for (int i = 0; i < coedges.GetCount(); ++i) {
        if (IsSmoothEdge(coedges[i])) return 1;
    }
    return 0;
}

int GeomUtil::AllCoEdgesCircular(const AQVList<int>& coedges) const {
    for (int i = 0; i < coedges.GetCount(); ++i) {
        if (KernelCurveType(coedges[i]) != 1) return 0;
    }
    return 1;
}

int GeomUtil::AllCoEdgesLinear(const AQVList<int>& coedges) const {
    for (int i = 0; i < coedges.GetCount(); ++i) {
        if (KernelCurveType(coedges[i]) != 0) return 0;
    }
    return 1;
}

int GeomUtil::AllCoEdgesLinear(const QVTagList& coedges) const {
    if (coedges.num_entry() == 0) return 0;
    return AllCoEdgesLinear(ToIntList(coedges));
}

int GeomUtil::CoEdgeMidTangentsDiffer(const QVTagList& coedges) const {
    if (coedges.num_entry() == 0) return 0;
    const QVUnitVector reference = QVCoEdge(coedges[0]).GetMidTangent();
    for (int i = 1; i < coedges.num_entry(); ++i) {
        if (QVCoEdge(coedges[i]).GetMidTangent() != reference) return 1;
    }
    return 0;
}

int GeomUtil::AreCoEdgesSameCircle(const QVCoEdge& a, const QVCoEdge& b) const {
    if (a.GetSimpleCurveKind(nullptr, nullptr) != 1 || b.GetSimpleCurveKind(nullptr, nullptr) != 1) return 0;
    QVPosition ca, cb;
    QVVector aa, ab;
    double ra = 0.0, rb = 0.0;
    if (!a.GetEdge().GetCircleParams(ca, aa, ra)) return 0;
    if (!b.GetEdge().GetCircleParams(cb, ab, rb)) return 0;
    return parallel(aa, ab) != 0 && std::fabs(ra - rb) < QV_RESABS && ca == cb ? 1 : 0;
}

int GeomUtil::AnyCoEdgeSameCircle(const QVTagList& coedges) const {
    const int n = coedges.num_entry();
    if (n == 0) return 0;
    const QVCoEdge first(coedges[0]);
    if (n == 1) return first.GetSimpleCurveKind(nullptr, nullptr) == 1 ? 1 : 0;
    for (int i = 1; i < n; ++i) {
        if (AreCoEdgesSameCircle(first, QVCoEdge(coedges[i]))) return 1;
    }
    return 0;
}

int GeomUtil::AnyCoEdgeChordParallel(const QVCoEdge& reference, const QVTagList& coedges) const {
    const QVUnitVector chord = normalise(GetCoEdgeStartPos(reference) - GetCoEdgeEndPos(reference));
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge c(coedges[i]);
        if (parallel(chord, normalise(GetCoEdgeStartPos(c) - GetCoEdgeEndPos(c)))) return 1;
    }
    return 0;
}

int CoEdgesShareEndPoint(const QVCoEdge& a, const QVCoEdge& b) {
    const QVPosition sa = GetCoEdgeStartPos(a), ea = GetCoEdgeEndPos(a);
    const QVPosition sb = GetCoEdgeStartPos(b), eb = GetCoEdgeEndPos(b);
    return sa == sb || sa == eb || ea == sb || ea == eb ? 1 : 0;
}

int AreLinearCoEdgesParallel(const AQVList<int>& coedges) {
    const int n = coedges.GetCount();
    if (n == 0) return 0;
    const QVCoEdge first(coedges[0]);
    if (first.GetSimpleCurveKind(nullptr, nullptr) != 0) return 0;
    const QVUnitVector d0 = StartToEnd(first);
    for (int i = 1; i < n; ++i) {
        const QVCoEdge c(coedges[i]);
        if (c.GetSimpleCurveKind(nullptr, nullptr) != 0) return 0;
        const double p = d0 % StartToEnd(c);
        const bool same = 1.0 - QV_RESABS < p && p < 1.0 + QV_RESABS;
        const bool opposite = -1.0 - QV_RESABS < p && p < QV_RESABS - 1.0;
        if (!same && !opposite) return 0;
    }
    return 1;
}
