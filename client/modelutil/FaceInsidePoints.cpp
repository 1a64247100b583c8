/*
 * Finds a point inside a face by proposing candidates on its surface and returning the first that
 * the face itself accepts. GetPointInsideFace tries points between edge middles before it searches
 * the parameter box, and GetPointInsideFaceAtCorner tries points close to where two edges meet.
 * Candidates are averaged in parameter space and evaluated afterwards, so they lie on the surface
 * even when it is curved, though not necessarily within the face's boundary.
 */
#include "modelutil/FaceInsidePoints.h"

#include <cmath>

#include "containers/AQVLinList.h"
#include "geometry/QVTolerance.h"

namespace {

int Accepts(const MILFace& face, const QVPosition& p) { return face.IsPointOnFace(p, 1).GetValue() == 1; }

QVPosition EvalSurface(const MILSurface& surface, double u, double v) {
    QVPosition p;
    QVUnitVector n;
    surface.Evaluate(u, v, p, n);
    return p;
}

void SurfaceParams(const MILSurface& surface, const QVPosition& p, double uv[2]) {
    // Gives the parameters defined values even if GetParam writes nothing.
    uv[0] = uv[1] = 0.0;
    surface.GetParam(p, uv);
}

int IsClosedEdge(const MILEdge& edge) {
    return edge.GetStartPos().Value() == edge.GetEndPos().Value();
}

}  // namespace

MILResult<QVPosition> GetPointInsideFace(const MILFace& face) {
    if (face.IsNull()) return MILResult<QVPosition>(QVPosition(0.0, 0.0, 0.0), MIL_NOT_APPLICABLE);
    const MILSurface surface = face.GetSurface();
    QVTagList all, edges;
    face.GetEdges(all);
    // An edge without a curve (the apex of a cone) has no middle to take.
    for (int i = 0; i < all.num_entry(); ++i)
        if (!MILEdge(all[i]).GetCurve().IsNull()) edges.push(all[i]);
    const int n = edges.num_entry();
    // Phase 1: between the middles of two edges.
    for (int i = 0; i < n; ++i) {
        const MILEdge ei(edges[i]);
        const QVPosition mi = ei.GetMidPos().Value();
        double uvi[2];
        SurfaceParams(surface, mi, uvi);
        // Index 0 is covered as i. Other pairs are tried in both orders, which can give different
        // points because only the second edge's point is adjusted when that edge is closed.
        for (int j = 1; j < n; ++j) {
            if (j == i) continue;
            const MILEdge ej(edges[j]);
            QVPosition mj = ej.GetMidPos().Value();
            if (IsClosedEdge(ej)) {
                double t = 0.0;
                // The middle of a closed edge depends on where the edge happens to start, so the
                // point nearest to the first edge's middle is used instead.
                ej.GetClosestPointOn(mi, mj, t);
            }
            double uvj[2];
            SurfaceParams(surface, mj, uvj);
            const QVPosition p = EvalSurface(surface, 0.5 * (uvi[0] + uvj[0]), 0.5 * (uvi[1] + uvj[1]));
            if (Accepts(face, p)) return MILResult<QVPosition>(p);
        }
    }
    // Phase 2: border cells of rings about the centre of the parameter box.
    double box[4] = {0.0, 0.0, 0.0, 0.0};
    face.GetUVBounds(box);
    const double du = (box[1] - box[0]) / 10.0;
    const double dv = (box[3] - box[2]) / 10.0;
    const double uc = 0.5 * (box[0] + box[1]);
    const double vc = 0.5 * (box[2] + box[3]);
    for (int k = 0; k <= 5; ++k) {
        for (int i = 0; i <= 2 * k; ++i) {
            for (int j = 0; j <= 2 * k; ++j) {
                // Interior cells belong to smaller rings and were already tried. Ring 0 is the
                // centre alone and ring k adds 8k points, so rings 0 to 5 test 1 + 8 + 16 + 24 +
                // 32 + 40 = 121, the last on the border of the box.
                if (i != 0 && j != 0 && i != 2 * k && j != 2 * k) continue;
                const QVPosition p = EvalSurface(surface, uc - k * du + i * du, vc - k * dv + j * dv);
                if (Accepts(face, p)) return MILResult<QVPosition>(p);
            }
        }
    }
    return MILResult<QVPosition>(QVPosition(0.0, 0.0, 0.0), MIL_NOT_APPLICABLE);
}

QVPosition GetPointNearCorner(const MILEdge& leaving, const MILEdge& arriving, double leavingParam,
                              double arrivingParam, const MILSurface& surface) {
    const double leavingRange = std::fabs(leaving.GetEndParam().Value() - leaving.GetStartParam().Value());
    const double arrivingRange = std::fabs(arriving.GetEndParam().Value() - arriving.GetStartParam().Value());
    // Both edges move by the same parameter amount, sized by the shorter range so that neither
    // overshoots: ranges of 10 and 2 give 0.04.
    const double d = std::fmin(leavingRange, arrivingRange) / 50.0;
    QVPosition a, b;
    QVUnitVector ta, tb;
    // The leaving edge is followed forwards and the arriving edge backwards, so both points move
    // away from the shared corner.
    leaving.GetCurve().EvalAtParam(leavingParam + d, a, ta);
    arriving.GetCurve().EvalAtParam(arrivingParam - d, b, tb);
    double uva[2], uvb[2];
    SurfaceParams(surface, a, uva);
    SurfaceParams(surface, b, uvb);
    return EvalSurface(surface, 0.5 * (uva[0] + uvb[0]), 0.5 * (uva[1] + uvb[1]));
}

QVPosition GetPointInsideFaceAtCorner(const MILFace& face) {
    const MILSurface surface = face.GetSurface();
    QVTagList edges;
    face.GetEdges(edges);
    const int n = edges.num_entry();
    for (int i = 0; i < n; ++i) {
        const MILEdge ei(edges[i]);
        for (int j = 1; j < n; ++j) {
            if (j == i) continue;
            const MILEdge ej(edges[j]);
            QVPosition p;
            if (ei.GetEndPos().Value() == ej.GetStartPos().Value()) {
                // The edge that starts at the corner must be passed first, so the arguments swap
                // places between the two branches.
                p = GetPointNearCorner(ej, ei, ej.GetStartParam().Value(), ei.GetEndParam().Value(), surface);
            } else if (ei.GetStartPos().Value() == ej.GetEndPos().Value()) {
                p = GetPointNearCorner(ei, ej, ei.GetStartParam().Value(), ej.GetEndParam().Value(), surface);
            } else {
                continue;
            }
            if (Accepts(face, p)) return p;
        }
    }
    return QVPosition(0.0, 0.0, 0.0);
}
