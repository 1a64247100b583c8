// The measures of a groove (widths, wall distance, depths, bottom radius), the trimming of end
// chamfers too large to belong to it, and where a line through a point meets a profile edge.
#include <cmath>
#include <cstring>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "millturn/grooves/AaqvContourRim.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/AaqvProfilePlane.h"
#include "modelutil/TopologyAccessors.h"

namespace {

using aaqv::kFineTolerance;
using aaqv::PositionOf;

// Read from the coedge itself, so unlike a position taken from a neighbouring vertex it needs no
// linked neighbour.
QVPosition CoStart(const AaqvEdge* e) { return e->coEdge.GetStartPos().GetValue(); }
QVPosition CoEnd(const AaqvEdge* e) { return e->coEdge.GetEndPos().GetValue(); }

// The angle in [0, pi] between two vectors lies within QV_RESABS of 0 or of pi; false when either
// has no direction.
bool ParallelOrOpposite(const QVVector& a, const QVVector& b) {
    double angle = 0.0;
    if (!a.angle(b, angle)) return false;
    return std::fabs(angle) < QV_RESABS || std::fabs(angle - QV_PI) < QV_RESABS;
}

double SignBeyondTolerance(double v) { return v > QV_RESABS ? 1.0 : v < -QV_RESABS ? -1.0 : 0.0; }

}  // namespace

// Widths are measured along w, at right angles to the opening direction u, and depths along u, so
// m_openingDirection must be set first. If a wall is missing it returns 0 with only the bottom
// width updated.
int AaqvFeature::MeasureGroove() {
    const QVUnitVector u = m_openingDirection;
    const QVUnitVector w = normalise(QVVector(u) * GetRotateTransf(QV_PI_by_2, QVVector(0.0, 0.0, 1.0)));
    const AaqvEdge* B = GetEdge(m_bottomIndex);
    if (!B || IsRadiusGroove())
        m_bottomWidth = 0.0;
    else
        m_bottomWidth = std::fabs((CoEnd(B) - CoStart(B)) % w);
    const AaqvEdge* W1 = GetEdge(m_firstWallIndex);
    const AaqvEdge* W2 = GetEdge(m_lastWallIndex);
    if (!W1 || !W2) return 0;
    if (W1->curveType == 0 && W2->curveType == 0) {
        const QVUnitVector t1 = W1->coEdge.GetStartTangent();
        const QVUnitVector t2 = W2->coEdge.GetEndTangent();
        // Only straight, parallel walls have a distance: that from the start of the first to the
        // line of the last, so walls at x = 0 and x = 8 give 8. In other cases the old value
        // stays.
        if (ParallelOrOpposite(t1, t2)) {
            const QVPosition s = CoStart(W1);
            m_wallDistance = s.distance(s.project(CoEnd(W2), t2));
        }
    }
    QVPosition R1, R2;
    const QVPosition first = PositionOf(GetVertex(0)), last = PositionOf(GetVertex(m_vertexCount - 1));
    if (HasSeparateWalls()) {
        const int b = m_virtualSideIndex;
        // R1 and R2 are the two ends of the open top. The closing point replaces the end on the
        // virtual side; -1 means that ComputeClosingPoint closed the groove at its own end vertex,
        // so both real ends serve.
        if (b == 0 || b == 1) {
            R1 = last;
            R2 = m_closingPoint;
        } else if (m_edgeCount == b + 1 || m_edgeCount == b + 2) {
            R1 = first;
            R2 = m_closingPoint;
        } else if (b == -1) {
            R1 = first;
            R2 = last;
        }
    } else {
        R1 = first;
        R2 = last;
    }
    m_width = std::fabs((R1 - R2) % w);
    QVPosition highest, lowest;
    // Depth counts from the lowest point along u of the bottom, or of the first wall when there is
    // no bottom edge.
    GetCoEdgeExtremesAlongDir((B ? B : W1)->coEdge, u, highest, lowest);
    const double d1 = std::fabs((R1 - lowest) % u), d2 = std::fabs((R2 - lowest) % u);
    // Depths of 5 and 3 give a maximum of 5 and a minimum of 3. Values equal within the tolerance
    // take the second branch.
    if (d1 > d2 + QV_RESABS) {
        m_maxDepth = d1;
        m_minDepth = d2;
    } else {
        m_maxDepth = d2;
        m_minDepth = d1;
    }
    // A straight bottom parallel to x has one y along its whole length, so its start point is
    // enough. Otherwise the radius keeps its earlier value.
    if (B && B->curveType == 0 && ParallelOrOpposite(QVVector(1.0, 0.0, 0.0), B->coEdge.GetStartTangent()))
        m_bottomRadius = CoStart(B).y();
    return 1;
}

// Needs m_maxDepth, so MeasureGroove must have run. With a depth of 4 and a factor of 0.5 the
// limit is 2 plus the tolerance: a straight end chamfer of 2.5 goes, one of 2 stays. The two flags
// are set to 1 but not cleared here, and the measures are not renewed.
void AaqvFeature::TrimOversizedEndBlends(int& trimmedFirst, int& trimmedLast, double& factor) {
    const double limit = m_maxDepth * factor + QV_RESABS;
    AaqvEdge* Q = GetEdge(m_edgeCount - 1);
    AaqvVertex* V = GetVertex(m_vertexCount - 1);
    if (!Q || !V) return;
    // The last wall keeps its index: the removed edge follows it and no edge before it shifts.
    if (Q->isCornerBlend && m_edgeCount - 1 != m_lastWallIndex && Q->curveType == 0 && Q->GetLength() > limit) {
        RemoveEntity(V);
        RemoveEntity(Q);
        trimmedLast = 1;
        m_trimEnd = 0;
        m_trailingExtraEdge = 0;
    }
    // Fetched after the far end has been trimmed, so it reflects the run as it now stands.
    AaqvEdge* S = GetEdge(0);
    if (!S) return;
    AaqvVertex* V0 = GetVertex(0);
    if (S->isCornerBlend && m_firstWallIndex != 0 && S->curveType == 0 && S->GetLength() > limit) {
        RemoveEntity(V0);
        RemoveEntity(S);
        // Removing edge 0 moves the later edges down by one, so a first wall at 1 is now at 0. The
        // reference index is shifted only when it is set.
        --m_firstWallIndex;
        --m_lastWallIndex;
        --m_bottomIndex;
        --m_virtualSideIndex;
        if (m_referenceIndex >= 0) --m_referenceIndex;
        trimmedFirst = 1;
    }
}

// Returns 1 only if the line through P along v crosses the edge more than once and the groove has
// the one name tested below; otherwise out is not written.
int AaqvFeature::FindVirtualType3RimPoint(const QVPosition& P, const QVUnitVector& v, AaqvEdge* edge,
                                          QVPosition& out) {
    if (!edge || edge->coEdge.IsNull()) return 0;
    const QVPosition s = CoStart(edge), e = CoEnd(edge);
    const QVCurve curve = edge->coEdge.GetCurve();
    if (curve.IsNull()) return 0;
    QVCurve copy = curve.Copy();
    if (copy.IsNull()) return 0;
    // Cutting the copy to the edge's ends keeps crossings on the rest of the curve out of the
    // count.
    QVCurve trimmed = MakeTrimmedCurve(copy, s, e);
    QVModelOps ops;
    QVCurve line = trimmed.IsNull() ? QVCurve() : ops.CreateLine(P, P + v);
    int result = 0;
    if (!line.IsNull()) {
        int count = 0;
        QVPosition* points = nullptr;
        QVGeomUtil().CurveCurveXn(line, trimmed, count, points);
        delete[] points;
        if (count > 1 && m_name && std::strcmp(m_name, "OD Virtual Inclined Groove - Type 3") == 0) {
            GetContourRimPointOD(this, edge, out);
            result = 1;
        }
        line.DeleteCurve();
    }
    // The temporary line, trimmed curve and copy are deleted here; the curve belonging to the edge
    // is left alone.
    if (!trimmed.IsNull()) trimmed.DeleteCurve();
    copy.DeleteCurve();
    return result;
}

// The bottom is the arc: edge 0 if that is one, else edge 1. Other groove kinds return 0 and keep
// their index.
int AaqvFeature::SetTangentRadiusBottom() {
    if (!IsTangentRadiusGroove()) return 0;
    const AaqvEdge* first = GetEdge(0);
    m_bottomIndex = first && first->curveType == 1 ? 0 : 1;
    return 1;
}

// Despite its name it accepts hits on either side of P. For a straight edge out may be written
// even when 0 is returned, so the result must be checked first.
int RayHitOnEdge(const QVPosition& P, const QVUnitVector& v, const AaqvEdge* edge, QVPosition& out) {
    if (!edge) return 0;
    if (edge->curveType != 0) return RayHitOnCurvedEdge(P, v, edge, out);
    const QVUnitVector t = edge->coEdge.GetStartTangent();
    double a = 0.0;
    // A line parallel to the edge has no single meeting point, and the division by tan(a) below
    // would break down.
    if (!v.angle(t, a) || std::fabs(a) < QV_RESABS || std::fabs(a - QV_PI) < QV_RESABS) return 0;
    const QVPosition S = CoStart(edge);
    const QVPosition F0 = P.project(S, t);
    const double dist = std::hypot(P.x() - F0.x(), P.y() - F0.y());
    // With P = (0, 10), v = (1, 0) and an edge along y = x, F0 is (5, 5), dist and len are about
    // 7.07, dx and dy are 5, and out becomes (10, 10).
    const double len = dist / std::tan(a);
    double b = 0.0;
    t.angle(QVVector(1.0, 0.0, 0.0), b);
    const double dx = std::fabs(len * std::cos(b)), dy = std::fabs(len * std::sin(b));
    const double sx = SignBeyondTolerance(t.x()), sy = SignBeyondTolerance(t.y());
    out = QVPosition(F0.x() + sx * dx, F0.y() + sy * dy, 0.0);
    // The offset from F0 may point the wrong way along the edge. If the cross product shows out
    // off the line through P, the mirrored point is taken.
    if (!(normalise((P - out) * v) == QVNullVector)) out = QVPosition(F0.x() - sx * dx, F0.y() - sy * dy, 0.0);
    QVPosition closest;
    if (!GetClosestPointOnEdge(edge->coEdge.GetEdge(), out, closest, nullptr)) return 0;
    // The hit was found on the edge's unbounded line; it counts only if the closest point on the
    // edge is that same point.
    return out == closest ? 1 : 0;
}

// Intersects with the whole underlying curve, then keeps the hits that lie on the edge and takes
// the one nearest to P. Without such a hit, out is left unchanged.
int RayHitOnCurvedEdge(const QVPosition& P, const QVUnitVector& v, const AaqvEdge* edge, QVPosition& out) {
    if (!edge || edge->coEdge.IsNull()) return 0;
    const QVEdge kernelEdge = edge->coEdge.GetEdge();
    if (kernelEdge.IsNull()) return 0;
    const QVCurve curve = GetCurveOfEdge(kernelEdge);
    if (curve.IsNull()) return 0;
    QVModelOps ops;
    QVCurve line = ops.CreateLine(P, P + v);
    if (line.IsNull()) return 0;
    int count = 0;
    QVPosition* points = nullptr;
    const int met = QVGeomUtil().CurveCurveXn(line, curve, count, points);
    line.DeleteCurve();
    if (!met) return 0;
    int taken = -1;
    for (int i = 0; i < count; ++i) {
        if (!kernelEdge.IsOnEdge(points[i])) continue;
        // Hits at distances 5 and 3 give the second; a later one must be nearer by more than the
        // tolerance to replace the earlier.
        if (taken < 0 || P.distance(points[i]) < P.distance(points[taken]) - kFineTolerance) taken = i;
    }
    if (taken >= 0) out = points[taken];
    delete[] points;
    return taken >= 0 ? 1 : 0;
}
