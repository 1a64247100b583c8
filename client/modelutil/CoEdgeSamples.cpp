#include "modelutil/CoEdgeSamples.h"

#include <cmath>

#include "MIL/para/MDL/QVFace.h"

int CoEdgeParamRange(const QVCoEdge& coedge, double& start, double& end, QVPosition* startPos, QVPosition* endPos) {
    double t0 = 0.0, t1 = 0.0;
    if (coedge.GetStartEndParamsPos(&t0, &t1, startPos, endPos).GetStatus() != MIL_OK) return 0;
    start = t0;
    end = t1;
    return 1;
}

QVPosition CoEdgePositionAtParam(const QVCoEdge& coedge, double t) { return coedge.GetPosAtParam(t).Value(); }

QVUnitVector CoEdgeFaceNormalAtMid(const QVCoEdge& coedge) { return coedge.GetMidFaceNormal().Value(); }

QVUnitVector CoEdgeFaceNormalAtParam(const QVCoEdge& coedge, double t) {
    return coedge.GetFaceNormalAtParam(t).Value();
}

QVUnitVector GetSampleUVDirection(const CoEdgeSurfaceSample& sample) {
    // Least squares solution of tangent = a Su + b Sv.
    const QVVector su = sample.Surface().du;
    const QVVector sv = sample.Surface().dv;
    const QVVector t = sample.GetTangent();
    const double a11 = su % su, a12 = su % sv, a22 = sv % sv;
    const double det = a11 * a22 - a12 * a12;
    if (!(std::abs(det) > 1e-22)) return QVUnitVector();
    const double r1 = t % su, r2 = t % sv;
    const double a = (r1 * a22 - r2 * a12) / det;
    const double b = (a11 * r2 - a12 * r1) / det;
    return normalise(QVVector(a, b, 0.0));
}
