#include "modelutil/CoEdgeSamples.h"

#include <cmath>

#include "MIL/para/MDL/QVFace.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/GeomUtil.h"

int CoEdgeParamRange(const QVCoEdge& coedge, double& start, double& end, QVPosition* startPos, QVPosition* endPos) {
    double t0 = 0.0, t1 = 0.0;
    if (coedge.GetStartEndParamsPos(&t0, &t1, startPos, endPos).GetStatus() != MIL_OK) return 0;
    start = t0;
    end = t1;
    return 1;
}

QVPosition CoEdgePositionAtParam(const QVCoEdge& coedge, double t) { return coedge.GetPosAtParam(t).Value(); }

QVUnitVector CoEdgeTangentAtParam(const QVCoEdge& coedge, double t) {
    const MILResult<QVUnitVector> tangent = coedge.GetTangentAtParam(t);
    return tangent.GetStatus() == MIL_OK ? tangent.Value() : QVUnitVector();
}

QVUnitVector CoEdgeFaceNormalAtMid(const QVCoEdge& coedge) { return coedge.GetMidFaceNormal().Value(); }

QVUnitVector CoEdgeFaceNormalAtParam(const QVCoEdge& coedge, double t) {
    return coedge.GetFaceNormalAtParam(t).Value();
}

QVUnitVector GetSampleUVDirection(const CoEdgeSurfaceSample& sample) {
    // Least squares solution of tangent = a Su + b Sv.
    const QVVector su = sample.Surface().derivatives[0];
    const QVVector sv = sample.Surface().derivatives[1];
    const QVVector t = sample.GetTangent();
    const double a11 = su % su, a12 = su % sv, a22 = sv % sv;
    const double det = a11 * a22 - a12 * a12;
    if (!(std::abs(det) > 1e-22)) return QVUnitVector();
    const double r1 = t % su, r2 = t % sv;
    const double a = (r1 * a22 - r2 * a12) / det;
    const double b = (a11 * r2 - a12 * r1) / det;
    return normalise(QVVector(a, b, 0.0));
}

int SurfaceSampler::Sample(const QVSurface& surface, int order, const QVParPosition& at, SurfaceSample& out) const {
    const int n = order >= 2 ? 2 : 1;
    QVVector d[9];
    QVVector normal;
    QVPosition p;
    if (surface.Evaluate(at.u(), at.v(), n, n, p, d, &normal).GetStatus() != MIL_OK) return 0;
    // Kernel layout: entry i + j (n + 1) holds the derivative of order i in u and j in v.
    out.parPosition = at;
    out.position = p;
    out.normal = normalise(normal);
    out.derivatives[0] = d[1];
    out.derivatives[1] = d[n + 1];
    if (n == 2) {
        out.derivatives[2] = d[2];
        out.derivatives[3] = d[4];
        out.derivatives[4] = d[6];
    }
    out.order = n;
    return 1;
}

int ComputePrincipalCurvatures(const SurfaceSample& sample, PrincipalCurvatures& out) {
    if (sample.order < 2) return 0;
    const QVVector& su = sample.derivatives[0];
    const QVVector& sv = sample.derivatives[1];
    const QVVector n(sample.normal);
    const double e = su % su, f = su % sv, g = sv % sv;
    // Second fundamental form against the normal, negated so that a surface bending away from its
    // normal (a sphere seen from outside) has positive curvature.
    const double l = -(sample.derivatives[2] % n), m = -(sample.derivatives[3] % n), nn = -(sample.derivatives[4] % n);
    const double a = e * g - f * f;
    if (!(a > 1e-24) || n.len() < 0.5) return 0;
    const double b = e * nn + g * l - 2.0 * f * m, c = l * nn - m * m;
    const double mean = b / (2.0 * a);
    const double root = std::sqrt(std::fmax(0.0, mean * mean - c / a));
    const double k1 = mean + root, k2 = mean - root;
    // The direction a Su + b Sv of curvature k solves (L - kE) a + (M - kF) b = 0, or the same row
    // of N and G when the first vanishes.
    auto direction = [&](double k) {
        double x = m - k * f, y = -(l - k * e);
        if (x * x + y * y < 1e-20) {
            x = nn - k * g;
            y = -(m - k * f);
        }
        QVVector d = x * su + y * sv;
        // An umbilic point: every direction is principal.
        if (d.len() < 1e-12) d = su;
        return normalise(d);
    };
    const QVUnitVector d1 = direction(k1);
    QVUnitVector d2 = direction(k2);
    if (root < 1e-12) d2 = normalise(n * QVVector(d1));
    out = PrincipalCurvatures(k1, d1, k2, d2);
    return 1;
}

void SampleCoEdgeAtFraction(const QVCoEdge& coedge, double fraction, CurveSurfaceSample& out) {
    GeomUtil().GetCoEdgeSampleAtFraction(coedge, fraction, out);
}

QVVertex& CopyVertexHandle(QVVertex& to, const QVVertex& from) {
    to = QVVertex(from);
    return to;
}

int IsFaceOuterLoopConvex(const QVFace& face) { return IsOuterLoopConvex(face).GetValue(); }
