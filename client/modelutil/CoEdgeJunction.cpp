/*
 * Tells whether the corner between two neighbouring co-edges is convex (2), concave (1) or
 * undetermined (0). The pair is first put in loop order; a sharp corner is then decided by its
 * tangents and face normal, a tangent one by the classes of the three edges at the vertex.
 */
#include "modelutil/CoEdgeJunction.h"

#include "MIL/para/MDL/MILEdgeConvexity.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"

int ClassifyEdgeConvexity(int code) {
    switch (code) {
        case EDGE_CONVEX:
        case EDGE_SMOOTH_CONVEX:
        case EDGE_FOLDED_CONVEX: return 2;
        case EDGE_CONCAVE:
        case EDGE_SMOOTH_CONCAVE:
        case EDGE_FOLDED_CONCAVE: return 1;
        default: return 0;
    }
}

int TangentJunctionClass(int k1, int k2, int k3) {
    const int convex = (k1 == 2) + (k2 == 2) + (k3 == 2);
    if (convex == 3 || convex == 0) return 2;
    if (convex == 2) return k3;
    // Just one edge is convex here: classes 2, 1, 1 give 2, while 1, 1, 2 give 1.
    return k3 == 2 ? 1 : (k3 == 1 ? 2 : 0);
}

QVUnitVector GetEdgeDirection(const QVCoEdge& coedge) { return coedge.GetEndFaceNormal().Value(); }

int ClassifyTangentCoEdgeJunctionWith(const QVCoEdge& first, const QVCoEdge& second,
                                      const std::function<int(const QVCoEdge&)>& edgeClass) {
    if (first.IsNull() || second.IsNull()) return 0;
    QVCoEdge a, b;
    if (first.GetNext() == second) {
        a = first;
        b = second;
    } else if (CoEdgePrevious(first) == second) {
        a = second;
        b = first;
    } else {
        return 0;
    }
    const QVUnitVector t1 = a.GetEndTangent();
    const QVUnitVector t2 = b.GetStartTangent();
    if (parallel(t1, t2) == 0) {
        const QVUnitVector n = GetEdgeDirection(a);
        // Tangents (1,0,0) then (0,1,0) about normal (0,0,1) give s = 1, a convex corner; the
        // reverse turn gives -1, concave.
        const double s = normalise(t1 * t2) % n;
        return s > QV_RESABS ? 2 : 1;
    }
    // Tangent junction: judged from the three edges at the vertex.
    const QVCoEdge s = CoEdgePrevious(QVCoEdge(a.GetPartner()));
    const QVCoEdge r(QVCoEdge(QVCoEdge(b.GetPartner()).GetNext()).GetPartner());
    // Both walks, from a's partner and from b's, reach the same co-edge only when a single third
    // edge meets the vertex.
    if (s.IsNull() || s != r) return 0;
    const int k1 = edgeClass(a);
    const int k2 = edgeClass(b);
    const int k3 = edgeClass(s);
    return TangentJunctionClass(k1, k2, k3);
}

int ModelQueryCoEdges::ClassifyTangentCoEdgeJunction(const QVCoEdge& first, const QVCoEdge& second) const {
    return ClassifyTangentCoEdgeJunctionWith(
        first, second, [](const QVCoEdge& c) { return ClassifyEdgeConvexity(c.GetConvexity()); });
}
