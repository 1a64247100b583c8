// The meridian of a torus or a surface of revolution that passes over the face's crown, or whose
// face does not keep one radial sense, reaches past the face's extreme point along the axis: its
// range on the face is cut back at that point, so that the profile curve does not double back.
#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVTolerance.h"
#include "millturn/profile/axis/AaqvBlockProfileBuilder.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// The sign of n . g at p, n the face normal and g the unit vector from p to its foot on the axis:
// 1 above 1e-8, -1 below -1e-8, and 0 within 1e-8 of 0, 1 or -1 (also on the axis).
int TowardAxisSign(const QVFace& face, const QVPosition& p, const QVPosition& axisPoint, const QVUnitVector& axis) {
    const QVVector toFoot = p.project(axisPoint, axis) - p;
    if (toFoot.len() < 1e-12) return 0;
    const double d = QVVector(face.GetNormalAtPos(p)) % (toFoot / toFoot.len());
    if (std::fabs(d) < 1e-8 || std::fabs(d - 1.0) < 1e-8 || std::fabs(d + 1.0) < 1e-8) return 0;
    return d > 0.0 ? 1 : -1;
}

// 1 when the face normal at the mid points of the face's boundary coedges points toward the face's
// own axis for some and away from it for others, beyond 1e-8 either way.
int MixedSenseAtBoundary(const QVFace& face, const QVPosition& axisPoint, const QVUnitVector& axis) {
    QVTagList coedges;
    GetFaceAllLoopEdges(face, &coedges);
    int toward = 0, away = 0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVPosition p = QVCoEdge(coedges[i]).GetMidPos();
        const QVVector toFoot = p.project(axisPoint, axis) - p;
        if (toFoot.len() < 1e-12) continue;
        const double d = QVVector(face.GetNormalAtPos(p)) % (toFoot / toFoot.len());
        if (d > 1e-8) toward = 1;
        if (d < -1e-8) away = 1;
    }
    return toward && away ? 1 : 0;
}

}  // namespace

int AaqvBlockProfileBuilder::MeridianNeedsAxisClip(const QVCurve& meridian, const QVFace& face, const double range[2],
                                                   const QVPosition& axisPoint, const QVUnitVector& axis) {
    const double lo = range[0], hi = range[1];
    auto signAt = [&](double t) { return TowardAxisSign(face, EvalCurveAt(meridian, t), axisPoint, axis); };
    const int first = signAt(lo), last = signAt(hi);
    if (first != 0 && last != 0 && first != last) return 1;
    int lead = 0;
    for (int k = 1; k <= 8; ++k) {
        const int s = signAt(lo + k * (hi - lo) / 10.0);
        if (k == 1) {
            lead = s;
        } else if (lead != 0 && s != 0 && s != lead) {
            return 1;
        }
    }
    return 0;
}

void AaqvBlockProfileBuilder::AdjustParamBoxAtAxis(const QVFace& face, int family, const QVCurve& meridian,
                                                   const QVUnitVector& axis, const QVPosition& axisPoint,
                                                   double box[4]) {
    double& lo = family ? box[2] : box[0];
    double& hi = family ? box[3] : box[1];
    const double a = std::fabs(hi - lo) / 100.0;
    const double t = hi > lo + 1e-8 ? lo + a : lo - a;
    const QVPosition p1 = EvalCurveAt(meridian, t);
    const QVPosition p0 = EvalCurveAt(meridian, lo);
    // The face is inward when its normal a step into the range points toward the axis.
    const QVVector toFoot = p1.project(axisPoint, axis) - p1;
    const int inward =
        toFoot.len() > 1e-12 && QVVector(face.GetNormalAtPos(p1)) % (toFoot / toFoot.len()) > 1e-8 ? 1 : 0;
    const QVVector step = p1 - p0;
    const QVVector w = step.len() > 0.0 && (step / step.len()) % QVVector(axis) > 1e-8 ? QVVector(axis)
                                                                                       : -QVVector(axis);
    QVVector d2, d3;
    PerpendicularPair(w, d2, d3);
    QVPosition extreme;
    if (!FindFaceExtremePoint(face, w, d2, d3, &extreme)) return;
    const QVPosition foot = extreme.project(axisPoint, axis);
    const QVPosition inPlane = foot + extreme.distance(foot) * QVVector(1.0, 0.0, 0.0);
    double at = 0.0;
    if (!GetCurveParamAt(meridian, inPlane, &at)) return;
    if (EvalCurveAt(meridian, at).distance(inPlane) >= QV_RESABS) return;
    if (inward)
        lo = at;
    else
        hi = at;
}

int AaqvBlockProfileBuilder::NeedsAxisAdjustment(const QVFace& face, const QVCurve& meridian, int family,
                                                 const double box[4], QVPosition& axisPoint, QVUnitVector& axis) {
    int kind = 7, approximated = 0;
    double r1 = 0.0, r2 = 0.0;
    GetFaceSurfaceParamsEx(MILFace(face.GetTag()), kind, approximated, axisPoint, axis, r1, r2);
    if (kind != 3 && kind != 6) return 0;
    if (MixedSenseAtBoundary(face, axisPoint, axis)) return 1;
    const double range[2] = {family ? box[2] : box[0], family ? box[3] : box[1]};
    return MeridianNeedsAxisClip(meridian, face, range, axisPoint, axis);
}
