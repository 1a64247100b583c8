/*
 * Wraps kernel curve, coedge and surface calls for the closing steps, turning their results into
 * plain values: 0, 1e300, type 9 or a null curve stands for no answer. The curve queries turn a
 * null tag away before asking the kernel. Distance and closedness are built on the nearest-point,
 * interval and evaluation queries, and face normals on surface normals. No state is kept between
 * calls.
 */
#include "kerdepen/SOLID/DeleteFaceCurveQueries.h"

#include <cmath>

#include "MIL/para/MDL/MDLCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "kerdepen/SOLID/DeleteFaceTopology.h"

namespace deleteface {

int CurveClosest(const QVCurve& curve, const QVPosition& p, QVPosition& closest, double* t, QVVector* tangent) {
    if (curve.GetTag() == 0) return 0;
    const MDLCurve c(curve.GetTag());
    double u = 0.0;
    const MILResult<int> r = c.GetClosestPoint(p, closest, &u);
    if (!r.IsOk() || !r.GetValue()) return 0;
    if (t) *t = u;
    // The tangent needs a second evaluation at the parameter just found; if that fails the result
    // is 0 although t may already be set, so go by the return value.
    if (tangent) {
        QVPosition at;
        QVUnitVector d;
        if (!c.EvalAtParam(u, at, d).IsOk()) return 0;
        *tangent = d;
    }
    return 1;
}

double CurveDistance(const QVCurve& curve, const QVPosition& p) {
    QVPosition q;
    // A failed query reads as very far away, so it fails a tolerance test.
    return CurveClosest(curve, p, q) ? (q - p).len() : 1e300;
}

int CurveAt(const QVCurve& curve, double t, QVPosition& point, QVVector* tangent) {
    if (curve.GetTag() == 0) return 0;
    QVUnitVector d;
    if (!MDLCurve(curve.GetTag()).EvalAtParam(t, point, d).IsOk()) return 0;
    if (tangent) *tangent = d;
    return 1;
}

int CurveInterval(const QVCurve& curve, double& low, double& high) {
    if (curve.GetTag() == 0) return 0;
    int closedStart = 0, open = 0;
    return MDLCurve(curve.GetTag()).GetParamRange(low, high, closedStart, open).IsOk() ? 1 : 0;
}

int CurveIsClosed(const QVCurve& curve) {
    double low = 0.0, high = 0.0;
    // Bounds beyond 1e12 count as unbounded: an interval from 0 to 1e13 gives 0 without evaluating
    // its ends.
    if (!CurveInterval(curve, low, high) || std::fabs(low) > 1e12 || std::fabs(high) > 1e12) return 0;
    QVPosition a, b;
    if (!CurveAt(curve, low, a) || !CurveAt(curve, high, b)) return 0;
    return (a - b).len() <= 1e-8 ? 1 : 0;
}

int CurveType(const QVCurve& curve) {
    int type = 9;
    if (curve.GetTag() == 0 || !MDLCurve(curve.GetTag()).GetType(type).IsOk()) return 9;
    return type;
}

QVCurve CopyCurve(const QVCurve& curve) {
    if (curve.GetTag() == 0) return QVCurve();
    const MILResult<MDLCurve> copy = MDLCurve(curve.GetTag()).Copy();
    return copy.IsOk() ? QVCurve(copy.GetValue().GetTag()) : QVCurve();
}

void DeleteCurve(int curve) {
    // Tag 0 is skipped, so the null curve of a failed CopyCurve can be passed.
    if (curve != 0) MDLCurve(curve).DeleteCurve();
}

int CoEdgeSense(const QVCoEdge& coedge) {
    if (coedge.GetTag() == 0) return 1;
    const MILResult<int> s = coedge.MDLCoEdge::GetSense();
    // Only a successful answer of 0 gives 0; a failed query counts as sense 1.
    return s.IsOk() && s.GetValue() == 0 ? 0 : 1;
}

QVCoEdge CoEdgeStartingAt(const QVEdge& edge, int vertex) {
    const QVCoEdge first(edge.GetFirstCoEdge().GetTag());
    // On a closed edge both coedges start at the vertex, so the first one wins.
    return StartVertex(first) == vertex ? first : Partner(first);
}

QVCoEdge CoEdgeEndingAt(const QVEdge& edge, int vertex) {
    const QVCoEdge first(edge.GetFirstCoEdge().GetTag());
    return EndVertex(first) == vertex ? first : Partner(first);
}

int SurfaceNormalAt(int surface, const QVPosition& p, QVPosition& nearest, QVVector& normal) {
    return SurfaceDistance(surface, p, &nearest, &normal) < 1e299 ? 1 : 0;
}

int FaceNormalAt(const QVFace& face, const QVPosition& p, QVVector& normal) {
    QVPosition q;
    if (!SurfaceNormalAt(FaceSurface(face), p, q, normal)) return 0;
    // With face sense 0, a surface normal of (0, 0, 1) becomes (0, 0, -1).
    if (!FaceSense(face)) normal = normal * -1.0;
    return 1;
}

}  // namespace deleteface
