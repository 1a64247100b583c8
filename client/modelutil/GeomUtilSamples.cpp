#include <cmath>

#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVTolerance.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// The surface at (u, v) with derivatives up to order 2 (v derivatives vary fastest in the
// evaluation array).
SurfaceSample EvaluateSurface(const QVSurface& surface, double u, double v) {
    SurfaceSample s;
    s.parPosition = QVParPosition(u, v);
    if (!SurfaceSampler().Sample(surface, 2, s.parPosition, s)) {
        // The first derivatives alone when the second cannot be had.
        QVUnitVector normal;
        surface.EvaluateFirstDerivatives(u, v, s.derivatives[0], s.derivatives[1], s.position, normal);
        s.normal = normal;
        s.order = 1;
    }
    return s;
}

double ParamAtFraction(const QVCoEdge& coedge, double fraction) {
    double t0 = 0.0, t1 = 0.0;
    CoEdgeParamRange(coedge, t0, t1);
    return t0 + fraction * (t1 - t0);
}

}  // namespace

void GeomUtil::GetCoEdgeSampleAtFraction(const QVCoEdge& coedge, double fraction, CoEdgeSurfaceSample& out) const {
    if (coedge.IsNull()) return;
    const double t = ParamAtFraction(coedge, fraction);
    EdgeSample edge;
    coedge.EvalAtParam(t, &edge.position, &edge.tangent, nullptr);
    double uv[2] = {0.0, 0.0};
    if (coedge.GetSurfaceParam(&t, uv).GetStatus() != MIL_OK) uv[0] = uv[1] = 0.0;
    const QVSurface surface(coedge.GetFace().GetSurface().GetTag());
    const SurfaceSample s = EvaluateSurface(surface, uv[0], uv[1]);
    edge.parameter = uv[0];
    out = CoEdgeSurfaceSample(edge, s);
}

void GeomUtil::GetCoEdgeMidSample(const QVCoEdge& coedge, CoEdgeSurfaceSample& out) const {
    GetCoEdgeSampleAtFraction(coedge, 0.5, out);
}

void GeomUtil::GetCoEdgeSampleOnFace(const QVCoEdge& coedge, double t, const QVFace& face,
                                     CoEdgeSurfaceSample& out) const {
    if (coedge.IsNull()) return;
    EdgeSample edge;
    coedge.EvalAtParam(t, &edge.position, &edge.tangent, nullptr);
    const QVSurface surface(face.GetSurface().GetTag());
    double uv[2] = {0.0, 0.0};
    if (!surface.GetParam(edge.position, uv)) uv[0] = uv[1] = 0.0;
    const SurfaceSample s = EvaluateSurface(surface, uv[0], uv[1]);
    edge.parameter = uv[0];
    out = CoEdgeSurfaceSample(edge, s);
}

void GeomUtil::GetCoEdgeCurvatureSample(const QVCoEdge& coedge, const double* fraction,
                                        CoEdgeCurvatureSample& out) const {
    if (coedge.IsNull()) return;
    const double t = ParamAtFraction(coedge, fraction ? *fraction : 0.5);
    QVPosition p;
    QVUnitVector tangent;
    coedge.EvalAtParam(t, &p, &tangent, nullptr);
    double uv[2] = {0.0, 0.0};
    if (coedge.GetSurfaceParam(&t, uv).GetStatus() != MIL_OK) uv[0] = uv[1] = 0.0;
    const MILFace face = coedge.GetFace();
    QVVector d1, d2;
    double k1 = 0.0, k2 = 0.0;
    QVUnitVector normal;
    face.GetSurface().EvalAtPos(uv[0], uv[1], d1, k1, d2, k2, normal);
    if (face.GetSense().GetValue() == 0) {
        k1 = -k1;
        k2 = -k2;
    }
    out.position = p;
    out.tangent = tangent;
    out.curvature = PrincipalCurvatures(k1, normalise(d1), k2, normalise(d2));
    out.valid = 1;
}

int GeomUtil::IsCoEdgeIsoParametric(const QVCoEdge& coedge, double* value, int* direction, double tolerance) const {
    CoEdgeSurfaceSample s;
    GetCoEdgeMidSample(coedge, s);
    if (!s.IsValid()) return 0;
    const double a = s.GetTangent() % s.GetUnitDerivU();
    const double b = s.GetTangent() % s.GetUnitDerivV();
    auto unit = [tolerance](double x) { return 1.0 - tolerance < std::fabs(x) && std::fabs(x) < 1.0 + tolerance; };
    if (std::fabs(a) < tolerance || unit(b)) {
        if (direction) *direction = 0;
        if (value) *value = s.GetU();
        return 1;
    }
    if (std::fabs(b) < tolerance || unit(a)) {
        if (direction) *direction = 1;
        if (value) *value = s.GetV();
        return 1;
    }
    return 0;
}

double GeomUtil::GetAngleBetweenCoEdgeFaces(const QVCoEdge& a, const QVCoEdge& b) const {
    const QVUnitVector na = CoEdgeFaceNormalAtMid(a);
    QVUnitVector nb = CoEdgeFaceNormalAtMid(b);
    const bool single = a.GetNext() == a || b.GetNext() == b;
    if (single && GetPartnerCoEdge(a) != b) {
        QVPosition closest;
        double t = 0.0;
        if (GetClosestPointOnEdge(QVEdge(b.GetEdge().GetTag()), a.GetMidPos(), closest, &t)) {
            nb = CoEdgeFaceNormalAtParam(b, t);
        }
    }
    double angle = 0.0;
    if (!na.angle(nb, angle)) return 0.0;
    return angle;
}
