#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketRecognitionContext.h"

namespace {

const double kCurvatureEps = 1e-8;
const double kDefaultRadius = 10000.0;
const double kCurvaturePi = 3.14159265358979;

} // namespace

// The result is unsigned: curvatures 0.02 and -0.02 both give 50, and one below QV_RESABS gives
// the fallback.
double CurvatureRadius(double curvature, double fallback) {
    return std::fabs(curvature) < QV_RESABS ? fallback : 1.0 / std::fabs(curvature);
}

// Angles are in radians, and one just short of a full turn counts as small. With limit 0.1, angle
// 6.2 passes, since it is above 4.71 and 6.283 - 6.2 = 0.083.
int IsAngleBelowLimit(double angle, double limit) {
    return limit > angle || (angle > kCurvaturePi + kCurvaturePi / 2.0 && limit > 2.0 * kCurvaturePi - angle)
               ? 1
               : 0;
}

double McPocketRecognitionContext::GetNormalCurvatureAcrossCoEdge(const QVCoEdge& coedge) const {
    const QVFace face = coedge.GetFace();
    const QVPosition p = coedge.GetMidPos();
    const QVUnitVector t = coedge.GetMidTangent();
    const QVUnitVector n = CoEdgeFaceNormalAtMid(coedge);
    // Normal times tangent gives the direction that lies in the face and runs square to the edge.
    const QVVector cross = n * t;
    const QVUnitVector across(cross.x(), cross.y(), cross.z());
    const QVSurface surface = GetSurfaceOfFace(face);
    QVVector d1;
    QVVector d2;
    double k1 = 0.0;
    double k2 = 0.0;
    QVUnitVector normal;
    surface.EvalAtPos(p, d1, k1, d2, k2, normal);
    QVVector major = d2;
    double kMajor = k2;
    double kOther = k1;
    if (std::fabs(k2) < std::fabs(k1)) {
        major = d1;
        kMajor = k1;
        kOther = k2;
    }
    const QVUnitVector unitMajor(major.x(), major.y(), major.z());
    // Rounding could push the cosine slightly past 1, which would make the weight 1 - c * c below
    // negative.
    const double c = std::clamp(across % unitMajor, -1.0, 1.0);
    // Euler's formula for the curvature in a direction between the principal ones. With principal
    // curvatures 0.1 and 0 and a direction 60 degrees from the first, c is 0.5 and k is 0.025.
    double k = c * c * kMajor + (1.0 - c * c) * kOther;
    // The surface's curvature sign is turned for a face of sense 0, so that the signs of two
    // neighbouring faces can be compared.
    if (face.GetSense().GetValue() == 0)
        k = -k;
    return k;
}

int McPocketRecognitionContext::HaveSimilarCurvatureRadii(const QVCoEdge& coedge) const {
    const double r1 = CurvatureRadius(GetNormalCurvatureAcrossCoEdge(coedge), kDefaultRadius);
    const double r2 =
        CurvatureRadius(GetNormalCurvatureAcrossCoEdge(GetPartnerCoEdge(coedge)), kDefaultRadius);
    // Two flat sides count as similar at once, as do any two radii of about 10000 or more.
    if (r1 > kDefaultRadius - kCurvatureEps && r2 > kDefaultRadius - kCurvatureEps)
        return 1;
    // The allowed difference is a tenth of the larger radius: 50 and 54 pass (4 < 5.4), 50 and 60
    // do not (10 > 6). Bending to opposite sides is not noticed here.
    return std::fabs(r1 - r2) < 0.1 * std::max(r1, r2) - kCurvatureEps ? 1 : 0;
}

int McPocketRecognitionContext::HaveSameCurvatureSign(const QVCoEdge& coedge) const {
    const double k1 = GetNormalCurvatureAcrossCoEdge(coedge);
    const double k2 = GetNormalCurvatureAcrossCoEdge(GetPartnerCoEdge(coedge));
    // A flat side agrees with either sign: 0.02 and 0 pass, 0.02 and -0.02 fail.
    return (k1 > -kCurvatureEps && k2 > -kCurvatureEps) || (k1 < kCurvatureEps && k2 < kCurvatureEps) ? 1 : 0;
}

int McPocketRecognitionContext::IsBoxWithinCurvatureRadii(const QVBox& box, const QVFace& face,
                                                          const QVCoEdge& coedge) const {
    const QVPosition p = coedge.GetMidPos();
    QVVector d1;
    QVVector d2;
    double k1 = 0.0;
    double k2 = 0.0;
    QVUnitVector normal;
    GetSurfaceOfFace(face).EvalAtPos(p, d1, k1, d2, k2, normal);
    const double r1 = CurvatureRadius(k1, kDefaultRadius);
    const double r2 = CurvatureRadius(k2, kDefaultRadius);
    // The box's diagonal must be shorter than both principal radii. Flat directions count as
    // 10000, so a larger box fails even on a plane.
    const double l = box.low().distance(box.high());
    return l < r1 && l < r2 ? 1 : 0;
}

int McPocketRecognitionContext::IsNearlyTangentAtCoEdge(const QVCoEdge& coedge) const {
    const QVCoEdge partner = GetPartnerCoEdge(coedge);
    if (partner.IsNull())
        return 0;
    const QVUnitVector a = CoEdgeFaceNormalAtMid(coedge);
    const QVUnitVector b = CoEdgeFaceNormalAtMid(partner);
    double angle = 0.0;
    a.angle(b, angle);
    return IsAngleBelowLimit(angle, 6.0 * QV_DEGREE_TO_RADIAN);
}
